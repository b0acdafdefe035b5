// The user interface tests run inside one QApplication, created before any
// test, on the offscreen platform whatever display the desktop has: a window
// manager places and sizes windows in its own time and keeps them inside its
// screen, so sizes and layouts checked here would depend on the desktop the
// tests are started from. The entries that need a real window system (the
// popup lists on a virtual X display, the screenshot gallery of
// ./test.sh --screens) name their platform in QT_QPA_PLATFORM.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
