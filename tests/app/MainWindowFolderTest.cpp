// Converting a whole folder in the real window (offscreen, fake core that
// gives its input back, Brune2): the order and titles, the overwrite
// question, "Skip Errors", cancel between files and "Error.log".
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>

#include "app/ConvertThread.h"
#include "app/EngineText.h"
#include "tests/TimeRangeSongs.h"
#include "tests/app/EngineWarningCases.h"
#include "tests/app/MainWindowFolderWindow.h"
#include "tests/app/SmfSongBuilder.h"

using namespace smfsong;

namespace {

// Shown as the closing box when the run's log holds any error;
// TheClosingBoxTellsErrorsFromWarnings expects the last box of every run to be this or
// kWarningsOnly.
const QString kSomeError = QStringLiteral("Some error occurred. Please confirm in Error.log file.");
// Shown as the closing box when the log holds only warnings of songs that were converted and
// written.
const QString kWarningsOnly = QStringLiteral("finished with warnings: see Error.log");

}  // namespace

// A clean run has no closing box and no log, so the prompter's record holds just the folder choice
// and the confirmation.
TEST(MainWindowFolder, ACleanRunWritesEveryOutputInNameOrderWithoutLogOrBox) {
    FolderWindow w;
    // The names are written in an order other than the one expected in the titles, so the test can
    // tell that the run sorts the files itself; notes.txt is not a song and must get no title,
    // conversion or output.
    for (const char* name : {"b.mid", "A.mid", "c.MID"}) w.writeSong(name, GuitarSong());
    w.writeSong("notes.txt", "text");
    w.runFolder();
    EXPECT_EQ(w.kinds(), (QStringList{"folder", "confirm"}));
    // Each title holds the file's name, its place in the run and the run's total, which is three
    // because the text file is not counted.
    EXPECT_EQ(w.titles, (QStringList{"A.mid[*] (1/3) - Phrasor V2.1", "b.mid[*] (2/3) - Phrasor V2.1",
                                     "c.MID[*] (3/3) - Phrasor V2.1"}));
    // One entry per converted file: the Cancel button was visible each time.
    EXPECT_EQ(w.cancelShown, (QList<bool>{true, true, true}));
    EXPECT_EQ(w.core().CountOf("Convert"), 3);
    // The output name keeps the input's extension as it was, so c.MID gives c_vexa.MID.
    for (const char* name : {"A_vexa.mid", "b_vexa.mid", "c_vexa.MID"})
        EXPECT_EQ(FileBytes(w.songs.filePath(name)).left(4), QByteArray("MThd")) << name;
    EXPECT_FALSE(QFileInfo::exists(w.songs.filePath("Error.log")));
    // After the run the window is usable again: Cancel is hidden, Exit is shown and drops are
    // accepted.
    EXPECT_FALSE(w.window.form().btnCancel->isVisibleTo(&w.window));
    EXPECT_TRUE(w.window.form().btnExit->isVisibleTo(&w.window));
    EXPECT_TRUE(w.window.acceptDrops());
}

// Two runs on one window: a folder with no song gets no confirmation at all, and a declined
// confirmation converts nothing.
TEST(MainWindowFolder, NothingHappensWithoutSongsOrWhenTheConfirmationIsDeclined) {
    FolderWindow w;
    w.writeSong("notes.txt", "text");
    w.runFolder();
    EXPECT_EQ(w.kinds(), QStringList{"folder"});
    w.writeSong("a.mid", GuitarSong());
    // Cleared so that the second run's questions are counted on their own.
    w.prompter.asked.clear();
    w.prompter.confirmAnswers = {false};
    w.runFolder();
    EXPECT_EQ(w.kinds(), (QStringList{"folder", "confirm"}));
    EXPECT_EQ(w.core().CountOf("Convert"), 0);
    // Neither run left an output or an Error.log behind.
    EXPECT_EQ(QDir(w.songs.path()).entryList(QDir::Files), (QStringList{"a.mid", "notes.txt"}));
}

TEST(MainWindowFolder, CancelDuringTheThirdOfFiveSavesItAndLogsCanceled) {
    FolderWindow w;
    for (const char* name : {"s1.mid", "s2.mid", "s3.mid", "s4.mid", "s5.mid"}) w.writeSong(name, GuitarSong());
    // Each conversion takes 100 ms, so the cancel issued as the title shows "(3/5)" arrives while
    // the third file is still converting.
    w.core().m_ConvertDelayMs = 100;
    w.cancelAt = "(3/5)";
    w.runFolder();
    // The third file was already under way: it is converted and saved, while files 4 and 5 never
    // start.
    EXPECT_EQ(w.core().CountOf("Convert"), 3);
    for (const char* name : {"s1_vexa.mid", "s2_vexa.mid", "s3_vexa.mid"})
        EXPECT_TRUE(QFileInfo::exists(w.songs.filePath(name))) << name;
    for (const char* name : {"s4_vexa.mid", "s5_vexa.mid"}) EXPECT_FALSE(QFileInfo::exists(w.songs.filePath(name))) << name;
    // A cancel writes only its own line to the log; the finished files have no entries.
    EXPECT_EQ(w.logBody(), QString("\r\n>>> Canceled.\r\n"));
    EXPECT_FALSE(w.kinds().contains("message"));  // nothing went wrong: no box
}

TEST(MainWindowFolder, AskedRunLogsTheGsSongTheReplacementAndTheFailedChannel) {
    FolderWindow w;
    // a_gs holds a GS reset, which brings up the GS question; the old c_vexa.mid brings up the
    // overwrite box for c.
    w.writeSong("a_gs.mid", GuitarSong({GsReset(0)}));
    w.writeSong("c.mid", GuitarSong());
    w.writeSong("c_vexa.mid", "old output");
    w.writeSong("e.mid", GuitarSong());
    // a_gs: the GS question (OK); c: the overwrite box (Yes).
    w.prompter.buttonAnswers = {QMessageBox::Ok, QMessageBox::Yes};
    bool failNow = false;
    int closedDuringRun = 0;
    // Looks at the entry the prompter has just recorded.
    w.prompter.onAsk = [&] {
        // The window cannot be closed from one of the run's boxes.
        const auto& asked = w.prompter.asked.back();
        // close() gives true only if the window closed; summed over every box but the closing one,
        // the count must stay zero.
        if (asked.kind == "message" && !asked.text.startsWith("Some error")) closedDuringRun += w.window.close();
        // Once the overwrite box of c was answered, e's channel fails.
        if (w.prompter.asked.back().text.contains("already exists")) failNow = true;
    };
    QObject::connect(&w.window, &QWidget::windowTitleChanged, [&](const QString& title) {
        // Channel 0 is made to fail only when e's title comes up after the overwrite, so a_gs and
        // c convert normally.
        if (failNow && title.startsWith("e.mid")) w.core().m_FailChannels = {0};
    });
    w.runFolder();
    EXPECT_EQ(closedDuringRun, 0);
    // Four boxes: the GS question, the overwrite box, e's conversion error and the closing box.
    EXPECT_EQ(w.kinds().count("message"), 4);
    EXPECT_TRUE(w.window.isVisible());
    QStringList texts = w.messages();
    ASSERT_EQ(texts.size(), 4) << texts.join("|").toStdString();
    EXPECT_TRUE(texts[0].startsWith("This file may be GS song."));
    EXPECT_EQ(texts[1], "\"" + w.songs.filePath("c_vexa.mid") + "\" already exists. Do you want to replace it ?");
    EXPECT_EQ(texts[2], QString("Conversion Error!!\nThere is no process channel"));
    EXPECT_EQ(texts[3], kSomeError);
    // Kinds run folder, confirm, then the GS message at index 2, so the first message from index 3
    // onward is the overwrite box.
    const auto& box = w.prompter.asked[size_t(w.kinds().indexOf("message", 3))];
    // The overwrite box offers Yes, Yes to All, Save, No and Cancel.
    EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::Save | QMessageBox::No |
                               QMessageBox::Cancel);
    // The replaced output now holds a converted song, not the old text.
    EXPECT_EQ(FileBytes(w.songs.filePath("c_vexa.mid")).left(4), QByteArray("MThd"));
    EXPECT_TRUE(QFileInfo::exists(w.songs.filePath("a_gs_vexa.mid")));
    EXPECT_FALSE(QFileInfo::exists(w.songs.filePath("e_vexa.mid")));
    // c_vexa.mid was in the list before it was replaced: the new output is
    // taken too.
    EXPECT_TRUE(QFileInfo::exists(w.songs.filePath("c_vexa_vexa.mid")));
    // Four files ran: a_gs, c, c_vexa and e.
    EXPECT_EQ(w.titles.size(), 4);
    // c_vexa.mid converted cleanly and has no entry; the three others are logged in name order,
    // each with its own lines.
    EXPECT_EQ(w.logBody().toStdString(),
              ("\r\n>>> " + w.path("a_gs.mid") +
                  "\r\n    Warning : This file may be GS song.\r\n"
                  "        This application does not work well for GS song.\r\n" +
                  w.entry("c.mid", {"The file \"" + w.songs.filePath("c_vexa.mid") + "\" was replaced."}) +
                  w.entry("e.mid", {"Conversion Error!!", "There is no process channel"}))
                  .toStdString());
}

TEST(MainWindowFolder, TheEnginesWarningsAreShownAndLoggedInTheirFilesLines) {
    FolderWindow w;
    for (const char* name : {"a.mid", "b.mid", "c.mid"}) w.writeSong(name, GuitarSong());
    CString assignment, lock;
    ASSERT_TRUE(ToEngineText(enginewarnings::kPartAssignmentText, &assignment));
    ASSERT_TRUE(ToEngineText(enginewarnings::kSongLockText, &lock));
    const std::string unknown = "\xCA\xDF\xB0\xC4\x82\xCC";  // CP932 of the half-width "part" and "no"
    QString target;  // as channel 1's row shows it while the file converts
    QObject::connect(&w.window, &QWidget::windowTitleChanged, [&](const QString& title) {
        // Cleared at every title change so that only a and c report warnings and b converts clean.
        w.core().m_Shows.clear();
        // All three songs are the same, so the row shows the same target for each one; the value
        // is kept for building the expected texts.
        target = w.row(0).txtAfter->text();
        // Channel 0 of a reports one warning the program has words for and one it has none for.
        if (title.startsWith("a.mid")) w.core().m_Shows = {{0, {assignment.c_str(), unknown}}};
        if (title.startsWith("c.mid")) w.core().m_Shows = {{0, {lock.c_str()}}};
    });
    w.runFolder();
    ASSERT_FALSE(target.isEmpty());
    const QString channel = "Channel 1, converted to \"" + target + "\": ";
    const QString assigned = channel +
                             "the part's strings found no free channel of their own and play on the part's own "
                             "channel, which can make some articulations less exact; free a channel the song plays "
                             "no notes on by removing its messages, then convert again.";
    const QString withoutWords = channel +
                                 "the conversion engine gave a warning this program has no words for; listen to this "
                                 "channel in the saved song, and if it sounds wrong, convert again.";
    const QString locked = channel +
                           "the song could not be locked for the conversion's changes, so some or all of them are "
                           "missing from this channel; close other programs to free memory, then convert again.";
    const QString heading = "Warnings from the conversion engine:\n";
    // One box per file that warned, its warnings joined by newlines under the heading, then the
    // warnings-only closing box; b, without warnings, gets no box.
    EXPECT_EQ(w.messages(), (QStringList{heading + assigned + "\n" + withoutWords, heading + locked, kWarningsOnly}));
    for (const char* name : {"a_vexa.mid", "b_vexa.mid", "c_vexa.mid"})
        EXPECT_TRUE(QFileInfo::exists(w.songs.filePath(name))) << name;
    // The log has the same words; the engine's own text follows only where the program has none.
    EXPECT_EQ(w.logBody().toStdString(),
              (w.entry("a.mid", {assigned, withoutWords + QStringLiteral(" (The engine's own text: ﾊﾟｰﾄの)")}) +
               w.entry("c.mid", {locked}))
                  .toStdString());
}

// The box at the end of a run says whether "Error.log" holds errors (a song
// refused, a file or channel not converted, a file not written, the run
// stopped) or only warnings of songs that were converted and written. The
// log itself is the same either way.
TEST(MainWindowFolder, TheClosingBoxTellsErrorsFromWarnings) {
    CString lock;
    ASSERT_TRUE(ToEngineText(enginewarnings::kSongLockText, &lock));
    // One way a run can go: the setup applied to a fresh window, a line its log must hold, and
    // whether the closing box must report errors.
    struct Case {
        const char* what;
        std::function<void(FolderWindow&)> setUp;
        const char* logged;  // a line the log holds
        bool errors;
    };
    // Channel 0 reports the lock warning for each song converted.
    const auto lockWarning = [&](FolderWindow& w) { w.core().m_Shows = {{0, {lock.c_str()}}}; };
    // An earlier output for a.mid, so that a's save meets the overwrite box.
    const auto oldOutput = [](FolderWindow& w) { w.writeSong("a_vexa.mid", GuitarSong({Note(1200, 0, 62)})); };
    // The first three cases leave only warnings; each of the others leaves at least one error,
    // including two where a warning comes first and must not hide the error.
    const Case cases[] = {
        {"an engine warning", lockWarning, "could not be locked", false},
        {"an output replaced", [&](FolderWindow& w) { oldOutput(w); w.prompter.buttonAnswers = {QMessageBox::Yes}; },
         "\" was replaced.", false},
        {"a GS song accepted",
         [](FolderWindow& w) {
             // gs.mid sorts after a.mid and b.mid, so the GS question comes last.
             w.writeSong("gs.mid", GuitarSong({GsReset(0)}));
             w.prompter.buttonAnswers = {QMessageBox::Ok};
         },
         "This file may be GS song.", false},
        {"an unreadable file", [](FolderWindow& w) { w.writeSong("bad.mid", "not a song"); }, "unexpected file.", true},
        {"a channel not converted", [](FolderWindow& w) { w.core().m_FailChannels = {0}; }, "Conversion Error!!", true},
        {"a write error",
         [](FolderWindow& w) { w.window.setSongFileWrite([](QIODevice&, const QByteArray&) { return qint64(-1); }); },
         "\" write error.", true},
        {"a GS song refused",
         [](FolderWindow& w) {
             w.writeSong("gs.mid", GuitarSong({GsReset(0)}));
             // Refusing the GS question counts as an error.
             w.prompter.buttonAnswers = {QMessageBox::No};
         },
         "canceled GS file.", true},
        {"a replacement declined", [&](FolderWindow& w) { oldOutput(w); w.prompter.buttonAnswers = {QMessageBox::No}; },
         "\" was canceled.", true},
        {"an engine warning, then an unreadable file",
         [&](FolderWindow& w) {
             // The warning from a comes first and the unreadable bad.mid follows, so the run ends
             // with errors.
             lockWarning(w);
             w.writeSong("bad.mid", "not a song");
         },
         "unexpected file.", true},
        {"an engine warning, then the run stopped",
         [&](FolderWindow& w) {
             lockWarning(w);
             // The 100 ms delay gives the cancel time to arrive while a.mid is converting.
             w.core().m_ConvertDelayMs = 100;
             w.cancelAt = "a.mid";
         },
         ">>> Canceled.", true},
    };
    // Each case gets a window of its own with the same two songs, so no state passes from one case
    // to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FolderWindow w;
        w.writeSong("a.mid", GuitarSong());
        w.writeSong("b.mid", GuitarSong());
        c.setUp(w);
        w.runFolder();
        // The last question of every run is the closing box.
        ASSERT_FALSE(w.prompter.asked.empty());
        const auto& box = w.prompter.asked.back();
        EXPECT_EQ(box.kind, QString("message"));
        EXPECT_EQ(box.title, QString("Phrasor"));
        EXPECT_EQ(box.text, c.errors ? kSomeError : kWarningsOnly);
        EXPECT_TRUE(w.logBody().contains(c.logged)) << w.log().toStdString();
        // Only the warning cases promise that both outputs were written.
        if (!c.errors) {
            for (const char* name : {"a_vexa.mid", "b_vexa.mid"})
                EXPECT_TRUE(QFileInfo::exists(w.songs.filePath(name))) << name;
        }
    }
}

TEST(MainWindowFolder, SkipErrorsOverwritesWithoutAskingAndLogsEachReplacement) {
    FolderWindow w;
    // With Skip Errors ticked, the GS, drum and overwrite questions are all skipped.
    w.prompter.skipErrorsTicked = true;
    w.writeSong("a_gs.mid", GuitarSong({GsReset(0)}));
    w.writeSong("b.mid", GuitarSong());
    // A kit that deletes note 22 on channel 10, chosen once the song is shown.
    w.writeSong("drums.mid", GuitarSong({Note(480, 9, 22), Note(600, 9, 22, 0)}));
    // The drum kit is chosen only when drums.mid comes up, so the other songs keep their own
    // targets.
    QObject::connect(&w.window, &QWidget::windowTitleChanged, [&](const QString& title) {
        if (!title.startsWith("drums.mid")) return;
        EXPECT_EQ(w.window.channelSelector()->SetTargetByName(9, "RockDrumKit(HalfOpen)"), 0);
        EXPECT_EQ(w.window.channelSelector()->SetChannelOn(9, true), 0);
    });
    // The old outputs differ from what a conversion writes, so a replacement shows in the bytes.
    const QByteArray old = GuitarSong({Note(1200, 0, 62)});
    w.writeSong("a_gs_vexa.mid", old);
    w.writeSong("b_vexa.mid", old);
    w.runFolder();
    EXPECT_EQ(w.kinds(), (QStringList{"folder", "confirm", "message"}));  // no GS, drum or overwrite question
    // Only warnings were logged, so the closing box is the warnings-only one.
    EXPECT_EQ(w.messages(), QStringList{kWarningsOnly});  // every song converted and written
    EXPECT_TRUE(QFileInfo::exists(w.songs.filePath("drums_vexa.mid")));
    // Both old outputs were overwritten without a question being asked.
    for (const char* name : {"a_gs_vexa.mid", "b_vexa.mid"}) EXPECT_NE(FileBytes(w.songs.filePath(name)), old) << name;
    const QString log = w.logBody();
    for (const char* name : {"a_gs_vexa.mid", "b_vexa.mid"})
        EXPECT_TRUE(log.contains("    Warning : The file \"" + w.songs.filePath(name) + "\" was replaced.\r\n")) << name;
    EXPECT_TRUE(log.contains("    Warning : This file may be GS song.\r\n"));
    // The earlier outputs are songs too: they are converted again.
    EXPECT_TRUE(QFileInfo::exists(w.songs.filePath("a_gs_vexa_vexa.mid")));
    EXPECT_TRUE(QFileInfo::exists(w.songs.filePath("b_vexa_vexa.mid")));
}

// "No" and "&Rename" answer for one file only: file 4 has no output yet and
// is written without a question or a dialog.
TEST(MainWindowFolder, NoAndRenameApplyToOneFile) {
    struct Case {
        QMessageBox::StandardButton answer;
        int saveDialogs;
    };
    // No must write nothing for f2, while Save, the rename button, must open one save dialog and
    // write to the path given there.
    for (const Case& c : {Case{QMessageBox::No, 0}, Case{QMessageBox::Save, 1}}) {
        FolderWindow w;
        for (const char* name : {"f1.mid", "f2.mid", "f3.mid", "f4.mid"}) w.writeSong(name, GuitarSong());
        // Only f2 has an earlier output, so only f2 brings up the overwrite box.
        w.writeSong("f2_vexa.mid", "old output");
        w.prompter.buttonAnswers = {c.answer};
        const QString renamed = w.songs.filePath("renamed.out");
        w.prompter.pathAnswers = {renamed};  // the save dialog after "&Rename"
        w.runFolder();
        EXPECT_EQ(w.kinds().count("save"), c.saveDialogs);
        // Both answers leave f2's own output unwritten, and the run ends with the errors box.
        EXPECT_EQ(w.messages().count(kSomeError), 1);
        // Neither answer touches the old output.
        EXPECT_EQ(FileBytes(w.songs.filePath("f2_vexa.mid")), QByteArray("old output"));
        EXPECT_EQ(QFileInfo::exists(renamed), c.answer == QMessageBox::Save);
        // The answer held only for f2: f1, f3 and f4 are written as usual.
        for (const char* name : {"f1_vexa.mid", "f3_vexa.mid", "f4_vexa.mid"})
            EXPECT_EQ(FileBytes(w.songs.filePath(name)).left(4), QByteArray("MThd")) << name;
        if (c.answer == QMessageBox::No) {
            EXPECT_TRUE(w.logBody().contains(
                w.entry("f2.mid", {"Replacing \"" + w.songs.filePath("f2_vexa.mid") + "\" was canceled."})));
        }
    }
}

TEST(MainWindowFolder, FiftyUnreadableFilesAreLoggedInTheChosenFolder) {
    FolderWindow w;
    // The last song read lies elsewhere: the log still goes to the chosen folder.
    QTemporaryDir other;
    QFile song(other.filePath("elsewhere.mid"));
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    song.write(GuitarSong());
    song.close();
    // Opens a song in another folder so the window's current song lies outside the folder being
    // converted.
    w.window.openFile(song.fileName());
    ASSERT_EQ(w.window.currentSongPath(), song.fileName());
    QString expected;
    for (int n = 0; n < 50; ++n) {
        // Two-digit, zero-padded names (bad00 to bad49) keep name order the same as n, so the
        // expected log follows the run's order.
        const QString name = QString("bad%1.mid").arg(n, 2, 10, QLatin1Char('0'));
        w.writeSong(name, "not a song");
        expected += w.entry(name, {"unexpected file."});
    }
    w.runFolder();
    EXPECT_EQ(w.logBody(), expected);
    // The log does not follow the last song opened into its folder.
    EXPECT_FALSE(QFileInfo::exists(other.filePath("Error.log")));
    EXPECT_EQ(w.messages().last(), kSomeError);
    // Unreadable files never reach the core.
    EXPECT_EQ(w.core().CountOf("Convert"), 0);
}

// A folder run refuses the songs the engine cannot time as the window does
// (tests/TimeRangeSongs.h): each is logged as unexpected; the others are
// read and checked and reach the conversion (where their piano channel is
// off: no channel to process).
TEST(MainWindowFolder, SongsTheEngineCannotTimeAreLoggedAsUnexpected) {
    FolderWindow w;
    QString expected;
    const std::vector<timerange::RangeSong> songs = timerange::RangeSongs();
    for (size_t n = 0; n < songs.size(); ++n) {
        const QString name = QString("range%1.mid").arg(int(n), 2, 10, QLatin1Char('0'));
        // Copies the song's byte vector into a QByteArray for writing.
        w.writeSong(name, QByteArray(reinterpret_cast<const char*>(songs[n].bytes.data()), int(songs[n].bytes.size())));
        // A song that can be read reaches the conversion and fails there for want of a channel;
        // one that cannot be read is logged as unexpected.
        expected += w.entry(name, {songs[n].opens ? "There is no process channel" : "unexpected file."});
    }
    w.runFolder();
    EXPECT_EQ(w.logBody().toStdString(), expected.toStdString());
    // Neither kind reaches the core's Convert.
    EXPECT_EQ(w.core().CountOf("Convert"), 0);
}

TEST(MainWindowFolder, ALogThatCannotBeWrittenIsShownInTheBox) {
    FolderWindow w;
    w.writeSong("bad.mid", "not a song");
    // A folder named Error.log makes writing the log fail.
    ASSERT_TRUE(QDir(w.songs.path()).mkdir("Error.log"));
    w.runFolder();
    ASSERT_EQ(w.messages().size(), 1);
    const QString shown = w.messages().front();
    // With no file to write to, the box shows the whole log, from its header line to bad.mid's
    // entry.
    EXPECT_TRUE(shown.startsWith("*** Phrasor V2.1.0 <")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(w.entry("bad.mid", {"unexpected file."}))) << shown.toStdString();
    // The folder is left as it was.
    EXPECT_TRUE(QFileInfo(w.songs.filePath("Error.log")).isDir());
}

TEST(MainWindowFolder, AChannelWhoseVoiceChangesAfterItsFirstNoteIsLeftAsItWas) {
    FolderWindow w;
    // Channel 0 plays program 40 after its first note; channel 1 keeps one voice.
    w.writeSong("two.mid", GuitarSong({Prog(600, 0, 40), Prog(0, 1, 24), Note(480, 1, 64), Note(960, 1, 64, 0)}));
    w.runFolder();
    // Leaving a channel unconverted is neither an error nor a warning: no box and no log.
    EXPECT_EQ(w.kinds(), (QStringList{"folder", "confirm"}));
    std::vector<int> converted;
    // Gathers the channel of each Convert call made to the core.
    for (const auto& call : w.core().m_Converts) converted.push_back(call.channel);
    EXPECT_EQ(converted, std::vector<int>{1});
    EXPECT_TRUE(QFileInfo::exists(w.songs.filePath("two_vexa.mid")));
    EXPECT_FALSE(QFileInfo::exists(w.songs.filePath("Error.log")));
}
