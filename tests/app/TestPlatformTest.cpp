// What the window system's platform brings into the test program once a
// window is on screen. The tests hold on any machine only while no OpenGL
// driver and none of a desktop's theme, style or input method plugins is in
// it (main.cpp keeps them out): a driver differs from one graphics card and
// processor to the next, and may leak at exit, crash or hang. The entry on a
// virtual X display runs this too.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QStringList>
#include <QTest>

namespace {

// The files mapped into this process, one entry each.
QStringList MappedFiles() {
    QFile maps("/proc/self/maps");
    QStringList files;
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text)) return files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0) continue;
        const QString file = QString::fromLocal8Bit(line.mid(slash));
        if (!files.contains(file)) files.append(file);
    }
    return files;
}

}  // namespace

TEST(TestPlatformLoads, NoOpenGlDriverNorDesktopPlugin) {
    QLabel window("shown");
    window.resize(200, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(20);
    const QStringList files = MappedFiles();
    ASSERT_FALSE(files.isEmpty()) << "/proc/self/maps could not be read";
    // The platform itself is in, whichever the entry names.
    EXPECT_EQ(files.filter("/plugins/platforms/").size(), 1) << files.filter("/plugins/").join('\n').toStdString();
    struct Kept {
        const char* part;  // of a mapped file's path
        const char* what;
    };
    const Kept kept[] = {
        {"/dri/", "an OpenGL driver"},
        {"libGLX_", "a GLX vendor library"},
        {"libEGL_", "an EGL vendor library"},
        {"/xcbglintegrations/", "the X11 platform's OpenGL integration"},
        {"/plugins/platformthemes/", "a desktop's theme plugin"},
        {"/plugins/styles/", "a style plugin"},
        {"libgtk", "GTK"},
        {"/plugins/platforminputcontexts/libibus", "the input method daemon's plugin"},
        {"/plugins/platforminputcontexts/libfcitx", "the input method daemon's plugin"},
    };
    for (const Kept& k : kept)
        EXPECT_TRUE(files.filter(k.part).isEmpty())
            << QGuiApplication::platformName().toStdString() << " loaded " << k.what << ":\n"
            << files.filter(k.part).join('\n').toStdString();
}
