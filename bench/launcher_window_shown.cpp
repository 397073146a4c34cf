// The launcher's start exactly as Test_Zarent's main does it, ending at the first show.
#include "launcher_first_show.h"
#include "sel_var_u.h"
#include "zplatform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    zp::Setup_Fonts();
    TSel_Var Sel_Var;
    new First_Show_Reporter(&Sel_Var);
    Sel_Var.show();
    return QApplication::exec();
}
