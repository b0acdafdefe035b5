// The user interface tests run inside one QApplication, created before any
// test, on the offscreen platform whatever display the desktop has: a window
// manager places and sizes windows in its own time and keeps them inside its
// screen, so sizes and layouts checked here would depend on the desktop the
// tests are started from. The entries that need a real window system (the
// popup lists on a virtual X display, the screenshot gallery of
// ./test.sh --screens) name their platform in QT_QPA_PLATFORM.
//
// Nor do the tests take in what the desktop would load into a Qt program
// beside its window system: the machine's OpenGL driver (our windows draw
// without it; a driver may leak at exit, crash or hang, depending on the
// graphics card and processor), the theme, style and input method plugins
// the desktop names, its screen scaling, and its session's D-Bus services
// (accessibility, a global menu bar). What the tests check then holds on any
// machine, with the same libraries loaded as on a machine without a desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

namespace {

void KeepTheDesktopOut() {
    // No OpenGL: the offscreen platform would open the desktop's display for
    // it, the X11 platform load the GL driver at its start.
    qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    for (const char* name : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_IM_MODULE", "QT_SCALE_FACTOR",
                             "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
                             "QT_FONT_DPI"})
        qunsetenv(name);
    // The X11 platform picks a GTK or KDE theme from the desktop's name (the
    // offscreen platform has a theme of its own), and asks the session bus for
    // accessibility and a global menu bar: an address no bus listens at keeps
    // both to the plain platform. (Unset, the bus library could start a bus of
    // its own for the display.)
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb")) QApplication::setDesktopSettingsAware(false);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vexa-tests-have-no-session-bus");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    KeepTheDesktopOut();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
