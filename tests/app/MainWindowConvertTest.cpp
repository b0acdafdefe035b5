// Converting and saving in the real window (offscreen, fake core, Brune2):
// the drum-note question, the drum-setup clean-up, the ticks, the busy state
// and the animation, the messages, the proposed name, the save dialog, the
// format change and the write.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPixmap>

#include "app/ConvertThread.h"
#include "app/EngineText.h"
#include "app/SmfAnalysis.h"
#include "app/SongFile.h"
#include "data/VoiceAddressTable.h"
#include "tests/app/EngineWarningCases.h"
#include "tests/app/MainWindowConvertWindow.h"
#include "tests/app/SmfSongBuilder.h"

using namespace smfsong;

namespace {

// A song of `format` (0: one track) with the events given on channel tracks.
QByteArray ConvertSong(std::initializer_list<EventPtr> events, WORD format = 1) {
    // Builds an SMF at 480 ticks per quarter. Format 1 gets a first track holding only a tempo and
    // its end, so the events land on a second track, while format 0 puts them in the only track.
    // The event track ends at tick 1920, four quarters at 480 ticks.
    CSmf smf;
    MakeSong(smf, format, 480);
    if (format == 1) AddTrack(smf, {Tempo(0, 500000), Eot(0)});
    CTrk& track = AddTrack(smf, {Eot(1920)});
    InsertAll(track, events);
    QByteArray bytes;
    // A negative result fails the calling test, and the bytes are returned anyway.
    EXPECT_GE(smf.ToByteArray(bytes), 0);
    return bytes;
}

QByteArray PianoTune(WORD format = 1) {
    // The usual one-channel song: two Note events on key 60 of channel 0, at ticks 480 and 960,
    // the second with a trailing 0.
    return ConvertSong({Note(480, 0, 60), Note(960, 0, 60, 0)}, format);
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // A file that is missing or can't be opened reads as empty, so comparisons such as left(4)
    // against "MThd" simply fail.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The header's format field of SMF bytes.
int HeaderFormat(const QByteArray& bytes) {
    // An SMF header is "MThd", a four-byte length, then the format as a big-endian 16-bit value at
    // bytes 8 and 9; bytes 00 01 give 1. Anything shorter than ten bytes gives -1, which matches
    // no expected format.
    return bytes.size() < 10 ? -1 : (int(uchar(bytes[8])) << 8) | int(uchar(bytes[9]));
}

bool RowsHidden(const SongWindow& w) {
    // The state after a run ends or its save is cancelled: for all 16 channels the after button,
    // after text and program name are hidden, and so is the convert button. isVisibleTo is
    // relative to the window, so this holds in the offscreen run too.
    for (int ch = 0; ch < 16; ++ch) {
        const auto& r = w.row(ch);
        if (r.btnAfter->isVisibleTo(&w.window) || r.txtAfter->isVisibleTo(&w.window) ||
            r.txtProgName->isVisibleTo(&w.window))
            return false;
    }
    return !w.window.form().btnConvert->isVisibleTo(&w.window);
}

}  // namespace

TEST(MainWindowConvert, WithoutASongNothingHappens) {
    ConvertWindow w;
    // With no song loaded, convert must return without any question, worker start, core call or
    // busy state.
    w.window.convert();
    QTest::qWait(50);
    EXPECT_TRUE(w.prompter.asked.empty());
    EXPECT_FALSE(w.window.worker()->isRunning());
    EXPECT_EQ(w.core().CountOf("Convert"), 0);
    EXPECT_FALSE(w.busy());
    EXPECT_FALSE(w.window.isWindowModified());
}

TEST(MainWindowConvert, DrumNotesTheKitDeletesAreAskedAboutAndCancelLeavesTheWindowUsable) {
    ConvertWindow w;
    DrumNoteSet rock;
    // Key 22 is in the rock kit's deletion set and key 36 is not, as the asserts below check, so
    // exactly one drum note leads to the question.
    w.openSong("drums.mid", ConvertSong({Note(480, 9, 22), Note(600, 9, 22, 0), Note(720, 9, 36), Note(900, 9, 36, 0)}));
    w.setRockKit();
    ASSERT_EQ(w.selector().GetDrumNoteSet(9, &rock), 0);
    ASSERT_TRUE(rock.Contains(22));
    ASSERT_FALSE(rock.Contains(36));
    QString program, drum;
    // The question names the program and drum voice through the selector, so the expected text is
    // built from the same names rather than fixed strings.
    ASSERT_EQ(w.selector().GetProgramName(127, 0, 0, &program), 0);
    ASSERT_EQ(w.selector().GetDrumVoiceName(127, 0, 0, 22, &drum), 0);
    ASSERT_FALSE(program.isEmpty());
    ASSERT_FALSE(drum.isEmpty());

    // The first scroll question is answered false, which cancels before the worker starts.
    w.prompter.scrollAnswers = {false};
    w.window.convert();
    ASSERT_EQ(w.kinds("scroll"), 1);
    const auto* asked = w.last("scroll");
    EXPECT_EQ(asked->title, QString("Phrasor"));
    // The text lists each affected channel 1-based (index 9 shows as ch10) with its program name,
    // then each deleted note with its drum voice name; every line ends with CRLF.
    EXPECT_EQ(asked->text, "Some Note will be deleted in this process. continue or not?\r\n" + QString("\r\nch10 : 127-0-1 : ") +
                               program + "\r\n" + "note[A#-1] : " + drum + "\r\n");
    QTest::qWait(50);
    EXPECT_FALSE(w.window.worker()->isRunning());
    EXPECT_EQ(w.core().CountOf("Convert"), 0);
    EXPECT_FALSE(w.busy());
    EXPECT_FALSE(w.window.isWindowModified());
    // After the cancel the convert button and Open stay usable, so the same song can be converted
    // again.
    EXPECT_TRUE(w.window.form().btnConvert->isVisibleTo(&w.window));
    EXPECT_TRUE(w.window.form().actionOpen->isEnabled());

    // Continue converts the same song.
    w.prompter.pathAnswers = {QString()};
    // A second run asks again, so two scroll questions in all; the empty path answer then cancels
    // the save dialog.
    w.convertToTheEnd();
    EXPECT_EQ(w.kinds("scroll"), 2);
    EXPECT_GE(w.core().CountOf("Convert"), 1);
}

TEST(MainWindowConvert, NotesTheKitKeepsAskNothing) {
    ConvertWindow w;
    w.openSong("kept.mid", ConvertSong({Note(480, 9, 36), Note(600, 9, 36, 0), Note(720, 9, 38), Note(900, 9, 38, 0)}));
    w.setRockKit();
    w.prompter.pathAnswers = {QString()};
    w.convertToTheEnd();
    // Keys 36 and 38 are both outside the deletion set, so no scroll question and exactly one core
    // Convert call.
    EXPECT_EQ(w.kinds("scroll"), 0);
    EXPECT_EQ(w.core().CountOf("Convert"), 1);
}

TEST(MainWindowConvert, DrumSetupEditsOfThePartModesSetupAreRemovedBeforeTheRun) {
    // The four drum setups' edits of note 36, and the channel's own NRPN edit.
    const auto setup = [](int n) {
        // setup(n) gives the hex of the nth Sysex event of the song below; the four events differ
        // only in their fourth byte, so setup(2) is 43104c32240040f7.
        return QByteArray::fromHex(QByteArray("43104c3") + QByteArray::number(n) + "240040f7");
    };
    // Each part mode 0..5 is set on channel 9 through KvPart and read back from the selector
    // before the run.
    for (int mode = 0; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        ConvertWindow w;
        w.openSong("setup.mid", ConvertSong({KvOn(0), KvPart(0, 9, 0x07, BYTE(mode)),
                                             Sysex(0, {0x43, 0x10, 0x4C, 0x30, 0x24, 0x00, 0x40, 0xF7}),
                                             Sysex(0, {0x43, 0x10, 0x4C, 0x31, 0x24, 0x00, 0x40, 0xF7}),
                                             Sysex(0, {0x43, 0x10, 0x4C, 0x32, 0x24, 0x00, 0x40, 0xF7}),
                                             Sysex(0, {0x43, 0x10, 0x4C, 0x33, 0x24, 0x00, 0x40, 0xF7}),
                                             Ctrl(0, 9, 99, 24), Ctrl(0, 9, 98, 36), Ctrl(0, 9, 6, 64),
                                             Note(480, 9, 36), Note(600, 9, 36, 0)}));
        w.setRockKit();
        BYTE partMode = 0xFF;
        ASSERT_EQ(w.selector().GetPartMode(9, &partMode), 0);
        ASSERT_EQ(partMode, mode);
        w.prompter.pathAnswers = {QString()};
        w.convertToTheEnd();
        ASSERT_EQ(w.core().m_Converts.size(), 1u);
        const QByteArray& input = w.core().m_Converts.front().input;
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(input.contains(setup(n)), mode < 2 || n != mode - 2) << "setup " << n;
        // The data entry of the drum-note NRPN (06 40).
        EXPECT_EQ(input.contains(QByteArray::fromHex("0640")), mode < 2) << "the NRPN edit";
    }
}

TEST(MainWindowConvert, TheBeatResolutionGivesTheTicks) {
    struct Case {
        int index, ticks;
    };
    // Three indexes of the beat resolution list and the ticks the core must receive: 4 gives 240,
    // 7 gives 480, 14 gives 2880.
    for (const Case c : {Case{4, 240}, Case{14, 2880}, Case{7, 480}}) {
        SCOPED_TRACE(c.index);
        ConvertWindow w;
        w.openSong("ticks.mid", PianoTune());
        w.switchOn(0);
        // setBeatResolution is called by name through the meta-object system, so it must stay
        // invokable; the read-back checks the index was taken.
        ASSERT_TRUE(QMetaObject::invokeMethod(&w.window, "setBeatResolution", Q_ARG(int, c.index)));
        ASSERT_EQ(w.window.beatResolutionIndex(), c.index);
        w.prompter.pathAnswers = {QString()};
        w.convertToTheEnd();
        ASSERT_EQ(w.core().m_Converts.size(), 1u);
        EXPECT_EQ(w.core().m_Converts.front().resolution, c.ticks);
    }
    // The window keeps its index in 0..14; the table answers 240 outside.
    for (int index : {-1, 15}) EXPECT_EQ(BeatResolutionTicks(index), 240) << index;
}

TEST(MainWindowConvert, WhileTheWorkerRunsTheWindowIsBusyAndAnimated) {
    ConvertWindow w;
    w.openSong("busy.mid", PianoTune());
    w.switchOn(0);
    // Long enough for the 30 frames to wrap even when a loaded machine (the
    // sanitizer run beside the other test programs) delays the frame timer.
    w.core().m_ConvertDelayMs = 3500;
    bool completeAtSave = false;
    // onAsk runs when the prompter is asked, and the only question here is the save dialog, so it
    // records the labels at that moment: COMPLETE !! shown and the movie hidden.
    w.prompter.onAsk = [&] {
        completeAtSave = w.window.form().lblNowConv->isVisibleTo(&w.window) &&
                         w.window.form().lblNowConv->text() == QString("COMPLETE !!") &&
                         !w.window.form().lblConvMovie->isVisibleTo(&w.window);
    };
    w.prompter.pathAnswers = {QString()};
    w.window.convert();
    const Ui::MainWindow& ui = w.window.form();
    // Right after convert returns, with no wait, the window must already be busy: drops refused,
    // buttons hidden, every menu and window action disabled, and the modified flag set.
    EXPECT_TRUE(w.busy());
    EXPECT_FALSE(w.window.acceptDrops());
    EXPECT_FALSE(ui.btnConvert->isVisibleTo(&w.window));
    EXPECT_FALSE(ui.btnExit->isVisibleTo(&w.window));
    for (QMenu* menu : {ui.menuFile, ui.menuPreference, ui.menuHelp})
        for (QAction* action : menu->actions()) EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    for (QAction* action : w.window.actions()) EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_TRUE(w.window.isWindowModified());

    // The frames, watched while the worker runs: 1, 2, ... 30, 1, ...
    std::vector<int> frames;
    bool picturesMatch = true;
    QElapsedTimer clock;
    clock.start();
    // Polls every 5 ms until both the worker and the movie have stopped; frame 0, a repeat of the
    // last frame, or a stopped movie are skipped, so each recorded entry is a new frame shown
    // while running.
    while (w.window.worker()->isRunning() || w.window.isMovieRunning()) {
        QTest::qWait(5);
        const int frame = w.window.movieFrame();
        if (frame == 0 || (!frames.empty() && frames.back() == frame) || !w.window.isMovieRunning()) continue;
        frames.push_back(frame);
        EXPECT_EQ(ui.lblNowConv->text(), QString("NOW CONVERTING..."));
        EXPECT_TRUE(ui.lblConvMovie->isVisibleTo(&w.window));
        const QImage shown = ui.lblConvMovie->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
        // Each frame is compared with the resource image named by its two-digit number, so frame 7
        // loads MovieFrame07.bmp; both sides go to RGB32 so pixel format differences don't count.
        const QImage expected =
            QImage(QString(":/res/Movie/MovieFrame%1.bmp").arg(frame, 2, 10, QChar('0'))).convertToFormat(QImage::Format_RGB32);
        picturesMatch = picturesMatch && !expected.isNull() && shown == expected;
        // A guard so a movie that never stops can't hold the test past 20 seconds.
        if (clock.elapsed() > 20000) break;
    }
    const qint64 elapsed = clock.elapsed();
    EXPECT_TRUE(picturesMatch);
    ASSERT_GE(frames.size(), 10u);
    int wraps = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        // The step is taken modulo 30, so the wrap from 30 to 1 counts as (1 - 30 + 30) % 30 = 1,
        // while a repeated or backward frame falls outside 1..3.
        const int step = (frames[i] - frames[i - 1] + 30) % 30;
        EXPECT_GE(step, 1) << i;
        EXPECT_LE(step, 3) << i;  // a busy moment may hide a frame from the watcher, not from the timer
        // A wrap is any step down, as from 30 to 1; at least one is required, which the 3500 ms
        // delay leaves time for.
        wraps += frames[i] < frames[i - 1];
    }
    EXPECT_GE(wraps, 1);
    // No frame number above 30 may appear; and at one frame per 50 ms the 30 frames before a wrap
    // take 1500 ms, the least time the watch can have lasted.
    EXPECT_LE(*std::max_element(frames.begin(), frames.end()), 30);
    // About one frame every 50 ms.
    EXPECT_GE(elapsed, 1500);

    // The busy state ends only after the save dialog, so this waits up to 5 s before checking the
    // restored window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.busy(); }, 5000));
    EXPECT_TRUE(completeAtSave);
    EXPECT_TRUE(w.window.acceptDrops());
    EXPECT_TRUE(ui.btnExit->isVisibleTo(&w.window));
    EXPECT_TRUE(ui.actionOpen->isEnabled());
    EXPECT_TRUE(ui.lblNowConv->isVisibleTo(&w.window));
    EXPECT_EQ(ui.lblNowConv->text(), QString("COMPLETE !!"));
}

TEST(MainWindowConvert, ARunThatConvertedNothingShowsItsMessagesNotComplete) {
    ConvertWindow w;
    w.openSong("fails.mid", PianoTune());
    w.switchOn(0);
    // m_FailAll makes every channel fail, so nothing is converted.
    w.core().m_FailAll = true;
    bool labelHiddenAtMessage = false;
    w.prompter.onAsk = [&] { labelHiddenAtMessage = !w.window.form().lblNowConv->isVisibleTo(&w.window); };
    w.convertToTheEnd();
    // Both lines come in one message joined by a newline: the conversion error, then the
    // no-process-channel line.
    EXPECT_EQ(w.messages(), QStringList{QString(ConvertThread::kConversionError) + "\n" +
                                        QString(ConvertThread::kNoProcessChannel)});
    EXPECT_TRUE(labelHiddenAtMessage);
    EXPECT_FALSE(w.window.form().lblNowConv->isVisibleTo(&w.window));
    // With nothing converted, no save dialog opens and the window stays unmodified.
    EXPECT_EQ(w.kinds("save"), 0);
    EXPECT_FALSE(w.window.isWindowModified());
    EXPECT_TRUE(RowsHidden(w));
}

TEST(MainWindowConvert, TheProposedNameKeepsTheSuffixAndInnerDots) {
    struct Case {
        const char* song;
        const char* proposal;
    };
    // The tag goes before the last suffix only: dots in the base name or in a folder are not
    // suffixes, and a name with no suffix gets no trailing dot.
    const Case cases[] = {
        {"/songs/tune.MID", "/songs/tune_vexa.MID"},
        {"/songs/My.Song.mid", "/songs/My.Song_vexa.mid"},
        {"/songs/x", "/songs/x_vexa"},  // not "x_vexa."
        {"/a.b/x", "/a.b/x_vexa"},
    };
    for (const Case& c : cases) EXPECT_EQ(MainWindow::proposeOutputName(c.song), QString(c.proposal)) << c.song;
}

TEST(MainWindowSave, TheDialogProposesTheNameWithTheSongsFilterAndTheChosenFilterSetsTheFormat) {
    const QStringList filters = MainWindow::saveFilters();
    // The order matters: the preselected and chosen values in the cases index this list.
    ASSERT_EQ(filters, (QStringList{"Standard MIDI File format0(*.mid)", "Standard MIDI File format1(*.mid)",
                                    "ZQ File(*.mid)"}));
    struct Case {
        const char* what;
        WORD format;
        bool zq;
        int preselected;  // index of the filter
        int chosen;       // -1: the preselected one
        int written;      // header format of the file written
    };
    // The preselected filter follows the song (format 0, format 1 or ZQ), and a chosen filter
    // decides the header format written; the ZQ song is written as format 0 with its ZQ chunks.
    const Case cases[] = {
        {"format 0 kept", 0, false, 0, -1, 0},
        {"format 0 saved as format 1", 0, false, 0, 1, 1},
        {"format 1 kept", 1, false, 1, -1, 1},
        {"format 1 saved as format 0", 1, false, 1, 0, 0},
        {"a ZQ song", 0, true, 2, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConvertWindow w;
        CSmf smf;
        ASSERT_EQ(smf.FromByteArray(PianoTune(c.format)), 0);
        if (c.zq) {
            // MakeZqChunks turns the format 0 tune into the ZQ song; the written file is checked
            // for ZQIH below.
            ASSERT_EQ(smf.MakeZqChunks(), 0);
        }
        QByteArray bytes;
        ASSERT_GE(smf.ToByteArray(bytes), 0);
        const QString song = w.openSong("tune.MID", bytes);
        w.switchOn(0);
        const QString proposal = QFileInfo(song).path() + "/tune_vexa.MID";
        w.prompter.pathAnswers = {proposal};
        // With no filter answer the preselected filter stands, as the cases' -1 marks.
        if (c.chosen >= 0) w.prompter.filterAnswers = {filters[c.chosen]};
        w.convertToTheEnd();
        ASSERT_EQ(w.kinds("save"), 1);
        const auto* asked = w.last("save");
        EXPECT_EQ(asked->title, QString("MIDI file"));
        EXPECT_EQ(asked->path, proposal);
        // The dialog gets every filter joined by ";;", the Qt filter separator.
        EXPECT_EQ(asked->filter, filters.join(";;"));
        EXPECT_EQ(asked->selectedFilter, filters[c.preselected]);
        const QByteArray written = ReadAll(proposal);
        EXPECT_EQ(HeaderFormat(written), c.written);
        CSmf back;
        // The written file must parse back as an SMF, not merely carry the right header.
        EXPECT_EQ(back.FromByteArray(written), 0);
        if (c.zq) {
            EXPECT_TRUE(written.contains("ZQIH"));
        }
        EXPECT_TRUE(w.messages().isEmpty());
        EXPECT_FALSE(w.window.isWindowModified());
        EXPECT_TRUE(RowsHidden(w));
        // Saving under another name leaves the window's song path on the opened song.
        EXPECT_EQ(w.window.currentSongPath(), song);
    }
}

TEST(MainWindowSave, TheMessagesComeInOneBoxBeforeTheDialog) {
    ConvertWindow w;
    w.openSong("two.mid", ConvertSong({Note(480, 0, 60), Note(960, 0, 60, 0), Note(480, 1, 60), Note(960, 1, 60, 0),
                                       Note(480, 2, 60), Note(960, 2, 60, 0)}));
    for (int ch : {0, 1, 2}) w.switchOn(ch);
    // Channels 1 and 2 fail and channel 0 converts, so there are two error lines and still a save.
    w.core().m_FailChannels = {1, 2};
    w.prompter.pathAnswers = {QString()};
    w.convertToTheEnd();
    // Exactly two prompts: one warning box holding both errors, then the save dialog, never one
    // box per channel.
    ASSERT_EQ(w.prompter.asked.size(), 2u);
    EXPECT_EQ(w.prompter.asked[0].kind, QString("message"));
    EXPECT_EQ(w.prompter.asked[0].icon, QMessageBox::Warning);
    EXPECT_EQ(w.prompter.asked[0].title, QString("Phrasor"));
    EXPECT_EQ(w.prompter.asked[0].text,
              QString(ConvertThread::kConversionError) + "\n" + QString(ConvertThread::kConversionError));
    EXPECT_EQ(w.prompter.asked[1].kind, QString("save"));
}

TEST(MainWindowSave, TheEnginesWarningsFollowInTheSameBoxAndTheSongIsStillSaved) {
    ConvertWindow w;
    const QString song = w.openSong("warned.mid", ConvertSong({Note(480, 0, 60), Note(960, 0, 60, 0), Note(480, 1, 60),
                                                               Note(960, 1, 60, 0), Note(480, 2, 60), Note(960, 2, 60, 0)}));
    for (int ch : {0, 1, 2}) w.switchOn(ch);
    w.core().m_FailChannels = {1};
    // The engine's song-lock warning on channel 1, a text without words on channel 3.
    CString lock;
    // ToEngineText turns the warning text into the engine's text form and must succeed; the result
    // is what the core reports for channel index 0.
    ASSERT_TRUE(ToEngineText(enginewarnings::kSongLockText, &lock));
    // m_Shows maps channel indexes to the texts the core reports, so indexes 0 and 2 appear as
    // Channel 1 and Channel 3 in the box.
    w.core().m_Shows = {{0, {lock.c_str()}}, {2, {"\xCA\xDF\xB0\xC4\x82\xCC"}}};
    // The rows are cleared before the box shows: the targets are named as the rows showed them.
    const QString first = w.row(0).txtAfter->text(), third = w.row(2).txtAfter->text();
    ASSERT_FALSE(first.isEmpty());
    const QString output = QFileInfo(song).path() + "/warned_vexa.mid";
    w.prompter.pathAnswers = {output};
    w.convertToTheEnd();
    ASSERT_EQ(w.prompter.asked.size(), 2u);
    EXPECT_EQ(w.prompter.asked[0].kind, QString("message"));
    EXPECT_EQ(w.prompter.asked[0].icon, QMessageBox::Warning);
    // The box starts with the conversion error of the failing channel, then a blank line and the
    // engine warnings, one sentence per channel naming the target its row showed before the run.
    EXPECT_EQ(w.prompter.asked[0].text.toStdString(),
              ("Conversion Error!!\n\nWarnings from the conversion engine:\nChannel 1, converted to \"" + first +
               "\": the song could not be locked for the conversion's changes, so some or all of them are missing "
               "from this channel; close other programs to free memory, then convert again.\nChannel 3, converted to "
               "\"" + third + "\": the conversion engine gave a warning this program has no words for; listen to this "
               "channel in the saved song, and if it sounds wrong, convert again.")
                  .toStdString());
    EXPECT_TRUE(enginewarnings::DrawnByTheBoxFont(w.prompter.asked[0].text));
    EXPECT_EQ(w.prompter.asked[1].kind, QString("save"));
    // The warnings don't stop the save: the output starts with the SMF header tag.
    EXPECT_EQ(ReadAll(output).left(4), QByteArray("MThd"));
    EXPECT_FALSE(w.window.isWindowModified());
}

TEST(MainWindowSave, ACancelledDialogWritesNothingAndTheNextOpenAsksToSave) {
    ConvertWindow w;
    const QString song = w.openSong("keep.mid", PianoTune());
    w.switchOn(0);
    w.prompter.pathAnswers = {QString()};
    w.convertToTheEnd();
    EXPECT_EQ(w.kinds("save"), 1);
    // The cancelled dialog leaves only the opened song in the folder, while the modified flag
    // keeps the result pending.
    EXPECT_EQ(QDir(w.songs.path()).entryList(QDir::Files), QStringList{"keep.mid"});
    EXPECT_TRUE(w.window.isWindowModified());
    EXPECT_TRUE(RowsHidden(w));
    // The path still names the song, but no song is loaded: Alt+C does nothing.
    w.prompter.asked.clear();
    // Triggering the Convert action shows that convert needs a loaded song, not just a path: no
    // prompt, and still one Convert call.
    w.window.form().actionConvert->trigger();
    QTest::qWait(50);
    EXPECT_TRUE(w.prompter.asked.empty());
    EXPECT_EQ(w.core().CountOf("Convert"), 1);
    EXPECT_FALSE(w.busy());

    // Cancel keeps the window as it is; Yes offers the same result again.
    w.prompter.asked.clear();
    // Because the window is modified, opening asks "Save document?"; Cancel stops the open and the
    // rows stay hidden.
    w.prompter.buttonAnswers = {QMessageBox::Cancel};
    w.window.openFile(song);
    EXPECT_EQ(w.messages(), QStringList{"Save document?"});
    EXPECT_TRUE(RowsHidden(w));
    const QString output = w.songs.filePath("keep_vexa.mid");
    // Yes runs the save dialog first and writes the pending result to the answered path; then the
    // open goes ahead, so the rows show again.
    w.prompter.buttonAnswers = {QMessageBox::Yes};
    w.prompter.pathAnswers = {output};
    w.window.openFile(song);
    EXPECT_EQ(w.kinds("save"), 1);
    EXPECT_EQ(w.last("save")->path, output);
    EXPECT_EQ(ReadAll(output).left(4), QByteArray("MThd"));
    EXPECT_FALSE(w.window.isWindowModified());
    EXPECT_FALSE(RowsHidden(w));  // the song opened after the save
}

TEST(MainWindowSave, AFailedWriteIsReportedKeepsTheModifiedFlagAndTheOldFile) {
    ConvertWindow w;
    w.openSong("fail.mid", PianoTune());
    w.switchOn(0);
    // An output that is a folder.
    const QString folder = w.songs.filePath("out.mid");
    // A folder named out.mid makes the write to that path fail.
    ASSERT_TRUE(QDir(w.songs.path()).mkdir("out.mid"));
    w.prompter.pathAnswers = {folder};
    w.convertToTheEnd();
    EXPECT_EQ(w.messages(), QStringList{"\"" + folder + "\" write error."});
    EXPECT_TRUE(w.window.isWindowModified());
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // An existing output whose write fails keeps its bytes.
    const QString old = w.writeSong("old.mid", QByteArray("the old bytes"));
    // The writer puts five bytes on the device and reports -1; the test requires old.mid to still
    // hold its old bytes afterwards.
    w.window.setSongFileWrite([](QIODevice& device, const QByteArray& bytes) {
        device.write(bytes.left(5));
        return qint64(-1);
    });
    w.prompter.asked.clear();
    // The window is modified again, so opening asks whether to save first; No drops the pending
    // result.
    w.prompter.buttonAnswers = {QMessageBox::No};
    w.openSong("fail.mid", PianoTune());
    w.switchOn(0);
    w.prompter.asked.clear();
    w.prompter.pathAnswers = {old};
    w.convertToTheEnd();
    EXPECT_EQ(w.messages(), QStringList{"\"" + old + "\" write error."});
    EXPECT_EQ(ReadAll(old), QByteArray("the old bytes"));
    EXPECT_TRUE(w.window.isWindowModified());
}

TEST(SongFileWrite, WritesWholeFilesAndLeavesTheOldOneOnFailure) {
    QTemporaryDir dir;
    const QString path = dir.filePath("song.mid");
    // Returns 0 on a full write, and the file then holds exactly the bytes given.
    EXPECT_EQ(WriteSongFile(path, QByteArray("new song")), 0);
    EXPECT_EQ(ReadAll(path), QByteArray("new song"));
    struct Case {
        const char* what;
        SongFileWrite write;
        int result;
    };
    // Three writers fail in different ways, -1, fewer bytes than given, and zero; each must give
    // the same code and leave the earlier file untouched, even when bytes reached the device.
    const Case cases[] = {
        {"failed write", [](QIODevice&, const QByteArray&) { return qint64(-1); }, int(0x80000002)},
        {"short write", [](QIODevice& d, const QByteArray& b) { return d.write(b.left(3)); }, int(0x80000002)},
        {"nothing written", [](QIODevice&, const QByteArray&) { return qint64(0); }, int(0x80000002)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteSongFile(path, QByteArray("other bytes"), c.write), c.result) << c.what;
        EXPECT_EQ(ReadAll(path), QByteArray("new song")) << c.what;
    }
    // A directory as the path gives a different code from a failed write.
    EXPECT_EQ(WriteSongFile(dir.path(), QByteArray("x")), int(0x80000001));
    // Empty bytes count as a failed write and keep the old file.
    EXPECT_EQ(WriteSongFile(path, QByteArray()), int(0x80000002));
    EXPECT_EQ(ReadAll(path), QByteArray("new song"));
}

TEST(MainWindowConvert, ADrumChannelSwitchedOffIsNeitherAskedAboutNorCleaned) {
    ConvertWindow w;
    w.openSong("off.mid", ConvertSong({KvOn(0), Sysex(0, {0x43, 0x10, 0x4C, 0x30, 0x24, 0x00, 0x40, 0xF7}),
                                       Note(480, 9, 22), Note(600, 9, 22, 0), Note(480, 0, 60), Note(960, 0, 60, 0)}));
    w.setRockKit();
    // Clicking channel 9's after button switches it off, as the assert below confirms.
    QTest::mouseClick(w.row(9).btnAfter, Qt::LeftButton);
    bool on = true;
    ASSERT_EQ(w.selector().IsChannelOn(9, &on), 0);
    ASSERT_FALSE(on);
    w.switchOn(0);
    w.prompter.pathAnswers = {QString()};
    w.convertToTheEnd();
    // With channel 9 off there is no scroll question though key 22 is in the rock kit, and its
    // setup Sysex stays in the core's input.
    EXPECT_EQ(w.kinds("scroll"), 0);
    ASSERT_EQ(w.core().m_Converts.size(), 1u);
    EXPECT_TRUE(w.core().m_Converts.front().input.contains(QByteArray::fromHex("43104c30240040f7")));
}
