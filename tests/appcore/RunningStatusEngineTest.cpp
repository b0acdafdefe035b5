// Songs that keep running status across a meta or exclusive event, in the
// real window over the engine's own core: the engine's core alone refuses
// them, the window opens, converts and saves them, every note of the scale
// there (the window hands the engine the song as its own model writes it,
// with the status byte written again after such an event).
#include <gtest/gtest.h>

#include <vector>

#include "app/MainWindow.h"
#include "tests/app/MainWindowConvertWindow.h"
#include "tests/app/MainWindowFolderWindow.h"
#include "tests/appcore/EngineCore.h"

using namespace enginecore;

namespace {

struct RunningStatusWindow : EngineFolder, ConvertWindow {
    RunningStatusWindow() : ConvertWindow(EngineCoreHolder) {}
};

QByteArray EdgeSong(const char* name) {
    QFile f(QString::fromStdString(testpaths::Corpus() + "/smf-edge/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(RunningStatusSong, ASongKeepingRunningStatusAcrossAMetaOrExclusiveEventConvertsInTheWindow) {
    const std::vector<int> scale = {60, 62, 64, 65, 67, 69, 71, 72};
    for (const char* name : {"test-running-status-metaevent.mid", "test-running-status-sysex.mid"}) {
        SCOPED_TRACE(name);
        const QByteArray song = EdgeSong(name);
        ASSERT_FALSE(song.isEmpty());
        RunningStatusWindow w;
        const QString path = w.openSong("scale.mid", song);
        ASSERT_EQ(w.window.currentSongPath(), path);
        EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join("|").toStdString();
        if (!w.row(0).btnAfter->isChecked()) w.switchOn(0);
        const QString output = w.convertSavingAs(path, "scale_vexa.mid");
        EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join("|").toStdString();
        ASSERT_EQ(w.kinds("save"), 1);
        ChannelPlay played;
        ASSERT_TRUE(ReadChannel(FileBytes(output), 0, played));
        EXPECT_EQ(played.bankMsb, 8);  // converted to a Vexa voice
        // The scale's keys in order among the notes played (a script may add its own).
        size_t next = 0;
        for (int key : played.keys)
            if (next < scale.size() && key == scale[next]) ++next;
        EXPECT_EQ(next, scale.size());
    }
}
