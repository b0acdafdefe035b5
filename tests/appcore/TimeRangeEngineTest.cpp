// The songs at the edge of the engine's times that the window opens, through
// the window and the engine's own core: channel 0 converted on its
// recommended target and saved, every note of the song still starting at
// its place. (The window's refusals are tested with the fake core.)
#include <gtest/gtest.h>

#include <QFileInfo>
#include <set>
#include <vector>

#include "app/MainWindow.h"
#include "tests/TimeRangeSongs.h"
#include "tests/app/MainWindowConvertWindow.h"
#include "tests/appcore/EngineCore.h"

using namespace enginecore;

namespace {

struct TimeRangeWindow : EngineFolder, ConvertWindow {
    TimeRangeWindow() : ConvertWindow(EngineCoreHolder) {}
};

// Every note of the input starts a note of the output (the script may add
// notes of its own), in the output's ticks (or one less) and moved by the same whole bars
// (0 to 8 of 4/4) for all.
::testing::AssertionResult EveryNoteStartsInPlace(const QByteArray& in, const QByteArray& out) {
    WORD inDivision = 0, outDivision = 0;
    std::vector<TimedKey> before, after;
    if (!ReadNotes(in, 0, inDivision, before) || !ReadNotes(out, 0, outDivision, after) || !inDivision)
        return ::testing::AssertionFailure() << "a song does not read";
    std::set<DWORD> starts;
    for (const TimedKey& n : after) starts.insert(n.time);
    for (DWORD bars = 0; bars <= 8; ++bars) {
        bool all = true;
        for (const TimedKey& n : before) {
            // The engine counts half the output's ticks: an odd time loses one.
            const DWORD at = DWORD(uint64_t(n.time) * outDivision / inDivision) + bars * 4 * outDivision;
            const auto found = starts.lower_bound(at - 1);
            all = all && found != starts.end() && *found <= at;
        }
        if (all) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << before.size() << " input notes, " << after.size()
                                         << " output notes: an input note's start is missing";
}

}  // namespace

TEST(TimeRangeEngine, SongsJustInsideTheRangeConvertAndSaveWithTheirNotesInPlace) {
    int opened = 0;
    for (const timerange::RangeSong& song : timerange::RangeSongs()) {
        if (!song.opens) continue;
        ++opened;
        SCOPED_TRACE(song.what);
        TimeRangeWindow w;
        const QByteArray bytes(reinterpret_cast<const char*>(song.bytes.data()), int(song.bytes.size()));
        const QString path = w.openSong("range.mid", bytes);
        w.switchOn(0);
        const QString output = QFileInfo(path).path() + "/range_vexa.mid";
        w.prompter.pathAnswers = {output};
        w.convertToTheEnd();
        EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join("|").toStdString();
        EXPECT_EQ(w.window.form().lblNowConv->text(), QString("COMPLETE !!"));
        ASSERT_EQ(w.kinds("save"), 1);
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(EveryNoteStartsInPlace(bytes, file.readAll()));
    }
    EXPECT_EQ(opened, 3);
}
