#include "zplatform.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    zp::setupFonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
