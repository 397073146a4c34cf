// Zarent_Journal: the lecturer's journal of the students' protocols.
#include "command_line.h"
#include "journal_window.h"
#include "zplatform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <cstdio>

namespace {

QStringList Arguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The folder given, else "Report" of the working folder when there is one, else the one
// opened last.
QString Start_Folder(const QString &given)
{
    if (!given.isEmpty())
        return given;
    if (QDir(QStringLiteral("Report")).exists())
        return QStringLiteral("Report");
    const QString last = QSettings().value(QStringLiteral("folder")).toString();
    return !last.isEmpty() && QDir(last).exists() ? last : QStringLiteral("Report");
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList arguments = Arguments(argc, argv);
    QFile err;
    err.open(stderr, QIODevice::WriteOnly);
    if (jr::Wants_Verify(arguments)) {
        QCoreApplication app(argc, argv);
        QFile out;
        out.open(stdout, QIODevice::WriteOnly);
        return jr::Verify_Command(arguments, out, err);
    }
    if (jr::Wants_Csv(arguments)) {
        QCoreApplication app(argc, argv);
        // The CSV's lines end in CR LF already: nothing may put another CR before LF.
        zp::Binary_Standard_Output();
        QFile out;
        out.open(stdout, QIODevice::WriteOnly);
        return jr::Csv_Command(arguments, out, err);
    }
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform and the like) out of the arguments by now.
    const std::optional<QString> folder = jr::Window_Folder(QCoreApplication::arguments(), err);
    if (!folder)
        return 2;
    QCoreApplication::setOrganizationName(QStringLiteral("Zarent"));
    QCoreApplication::setApplicationName(QStringLiteral("Zarent_Journal"));
    zp::Setup_Fonts();
    TJournal_Window window;
    window.show();
    window.Open_Folder(Start_Folder(*folder));
    return app.exec();
}
