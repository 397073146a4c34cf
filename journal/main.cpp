// Zarent_Journal: the lecturer's journal of the students' protocols.
#include "command_line.h"
#include "journal_window.h"
#include "zplatform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSettings>

#include <cstdio>
#include <memory>

namespace {

QStringList Arguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Where the settings of the lecturer's journal are kept.
void Name_Application()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Zarent"));
    QCoreApplication::setApplicationName(QStringLiteral("Zarent_Journal"));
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
    if (jr::Is_Command(arguments)) {
        // A command runs in scripts, without a display: a PDF is drawn off screen, the rest
        // needs no drawing at all.
        const bool draws = jr::Command_Draws(arguments);
        if (draws && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        std::unique_ptr<QCoreApplication> app;
        if (draws)
            app = std::make_unique<QGuiApplication>(argc, argv);
        else
            app = std::make_unique<QCoreApplication>(argc, argv);
        Name_Application();
        // The CSV's lines end in CR LF already: nothing may put another CR before LF.
        zp::Binary_Standard_Output();
        QFile out;
        out.open(stdout, QIODevice::WriteOnly);
        return jr::Run_Command(arguments, out, err, QSettings().value(TJournal_Window::Settings_Lecturer).toString());
    }
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform and the like) out of the arguments by now.
    const std::optional<QString> folder = jr::Window_Folder(QCoreApplication::arguments(), err);
    if (!folder)
        return 2;
    Name_Application();
    zp::Setup_Fonts();
    zp::Setup_Translations();
    TJournal_Window window;
    window.show();
    window.Open_Folder(Start_Folder(*folder));
    return app.exec();
}
