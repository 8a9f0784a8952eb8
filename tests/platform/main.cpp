// The Qt backend needs an application for fonts, and the window a widget application; it runs
// offscreen, so no display is needed.

#include <gtest/gtest.h>

#include "platform/qt/program_style.h"

#include <QApplication>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    kestrovale::installProgramStyle();
    return RUN_ALL_TESTS();
}
