#include "zplatform.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Test discovery runs the program without the tests' environment: stay headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings go to a folder of the tests' own, never the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zarent-Test"));
    QCoreApplication::setApplicationName(QStringLiteral("Zarent_Journal_Test"));
    zp::Setup_Fonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
