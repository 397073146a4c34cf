#include "sel_var_u.h"
#include "zplatform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // While a module runs, its window is the only one shown; the program goes on.
    QApplication::setQuitOnLastWindowClosed(false);
    zp::Setup_Fonts();
    zp::Setup_Translations();
    TSel_Var Sel_Var;
    Sel_Var.show();
    return QApplication::exec();
}
