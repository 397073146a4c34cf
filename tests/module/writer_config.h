// The module's runs record through the real writer program beside the test program; this
// points it at a test's own data folder, as the development tree's start script does.
#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Writes "<dir>/zarent.conf" naming dir as the data folder and sets ZARENT_CONFIG to it, so
// that the writer a run starts writes dir/Report.
inline void Use_Data_Folder(const QString &dir)
{
    QFile config(dir + QStringLiteral("/zarent.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("DATA_DIR=" + QFile::encodeName(dir) + '\n');
    config.close();
    qputenv("ZARENT_CONFIG", QFile::encodeName(config.fileName()));
}
