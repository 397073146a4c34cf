#include "sel_var_u.h"
#include "zplatform.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // While a module runs, its window is the only one shown; the program goes on.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own words in the dialogs (Yes, No) in Russian, as every other text: from the
    // program's folder where Qt is shipped with it (Windows), else from Qt's installation.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ru"), QApplication::applicationDirPath() + QStringLiteral("/translations"))
        || qtTexts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTexts);
    }
    zp::setupFonts();
    zp::setupTranslations();
    TSel_Var Sel_Var;
    Sel_Var.show();
    return QApplication::exec();
}
