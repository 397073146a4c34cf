#include "zplatform.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char *argv[])
{
    // Listing the tests needs the application too; without a display it runs headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zp::Setup_Fonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
