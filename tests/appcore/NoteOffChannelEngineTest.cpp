// Songs whose notes end with note-ons of velocity 0, in the real window over
// the engine's own core: a channel that holds only such note-offs has no
// notes, so it is neither switched on nor converted, and its keys are not
// named in the drum box.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <set>
#include <utility>
#include <vector>

#include "app/MainWindow.h"
#include "tests/SmfBuild.h"
#include "tests/app/MainWindowConvertWindow.h"
#include "tests/appcore/EngineCore.h"

using namespace enginecore;

namespace {

struct NoteOffSongWindow : EngineFolder, ConvertWindow {
    NoteOffSongWindow() : ConvertWindow(EngineCoreHolder) {}

    QByteArray written(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool isOn(int ch) {
        bool on = true;
        EXPECT_EQ(selector().IsChannelOn(BYTE(ch), &on), 0);
        return on;
    }
};

struct ChannelNotes {
    BYTE channel;
    BYTE program;
    std::vector<BYTE> keys;  // one note a beat, key after key
    bool sounding;           // false: only note-ons of velocity 0
};

// Format 0 at 480 ticks a quarter: each channel's program at 0, then its keys
// a beat apart from beat 1, as notes of velocity 100 with their note-offs or
// as lone note-ons of velocity 0.
QByteArray NoteOffSong(const std::vector<ChannelNotes>& channels) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, 0, smfbuild::kTempo120});
    for (const ChannelNotes& c : channels) {
        events.push_back({0, 1, {BYTE(0xC0 | c.channel), c.program}});
        DWORD time = 480;
        for (BYTE key : c.keys) {
            if (c.sounding) {
                events.push_back({time, 3, {BYTE(0x90 | c.channel), key, 100}});
                events.push_back({time + 240, 2, {BYTE(0x80 | c.channel), key, 0}});
            } else {
                events.push_back({time, 3, {BYTE(0x90 | c.channel), key, 0}});
            }
            time += 480;
        }
    }
    const smfbuild::Bytes bytes = smfbuild::Format0(std::move(events));
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

}  // namespace

// Strings (program 48) that only end notes, beside a guitar that plays: the
// strings' row is off and the default conversion converts the guitar alone.
TEST(NoteOffChannel, AChannelOfVelocityZeroNoteOnsIsOffAndTheDefaultConversionSucceeds) {
    NoteOffSongWindow w;
    const QByteArray song = NoteOffSong({{0, 48, {60, 64, 67, 72, 60, 64, 67, 72}, false},
                                         {1, 24, {52, 55, 59, 64, 52, 55, 59, 64}, true}});
    const QString path = w.openSong("strings.mid", song);
    ASSERT_EQ(w.window.currentSongPath(), path);
    EXPECT_FALSE(w.isOn(0));
    EXPECT_FALSE(w.row(0).btnAfter->isChecked());
    EXPECT_TRUE(w.isOn(1));
    EXPECT_TRUE(w.row(1).btnAfter->isChecked());

    const QString output = QFileInfo(path).path() + "/strings_vexa.mid";
    w.prompter.pathAnswers = {output};
    w.convertToTheEnd();
    EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join("|").toStdString();
    EXPECT_EQ(w.window.form().lblNowConv->text(), QString("COMPLETE !!"));
    ASSERT_EQ(w.kinds("save"), 1);
    ChannelPlay guitar, strings;
    const QByteArray bytes = w.written(output);
    ASSERT_TRUE(ReadChannel(bytes, 1, guitar));
    ASSERT_TRUE(ReadChannel(bytes, 0, strings));
    EXPECT_EQ(guitar.bankMsb, 8);  // converted to a Vexa voice
    EXPECT_GE(guitar.keys.size(), 8u);  // its script may add notes
    EXPECT_TRUE(strings.keys.empty());
}

// A drum kit that deletes keys 62, 69 and 75: the box names a deleted key
// that a note plays, never one that only note-ons of velocity 0 use.
TEST(NoteOffChannel, TheDrumBoxListsNoKeyThatOnlyVelocityZeroNoteOnsUse) {
    NoteOffSongWindow w;
    const QByteArray song = NoteOffSong({{9, 0, {36, 69, 38}, true}, {9, 0, {62, 75}, false}});
    const QString path = w.openSong("kit.mid", song);
    ASSERT_EQ(w.selector().SetTargetByName(9, QStringLiteral("JazzBrushExpd.(HalfOpen)")), 0);
    if (!w.row(9).btnAfter->isChecked()) w.switchOn(9);
    w.prompter.scrollAnswers = {false};  // declined: nothing converts
    w.window.convert();
    ASSERT_EQ(w.kinds("scroll"), 1);
    const QString text = w.last("scroll")->text;
    EXPECT_TRUE(text.contains("note[A3]")) << text.toStdString();   // key 69
    EXPECT_FALSE(text.contains("note[D3]")) << text.toStdString();  // key 62
    EXPECT_FALSE(text.contains("note[D#4]")) << text.toStdString();  // key 75
    EXPECT_EQ(text.count("note["), 1) << text.toStdString();
    EXPECT_FALSE(w.window.worker()->isRunning());
}
