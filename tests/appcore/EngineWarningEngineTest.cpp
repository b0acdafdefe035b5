// The engine's warnings in the real window over the engine's own core: a
// bass part whose strings find no free channel (every channel of the song
// carries a controller) is converted with the warning in one box before the
// save dialog, in the window's words naming the channel and its target, and a
// folder run writes the same words into the file's lines of "Error.log"; the
// same part in a song that leaves channels free shows nothing.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "app/MainWindow.h"
#include "tests/app/EngineWarningCases.h"
#include "tests/app/MainWindowConvertWindow.h"
#include "tests/app/MainWindowFolderWindow.h"
#include "tests/app/SmfSongBuilder.h"
#include "tests/appcore/EngineCore.h"

using namespace enginecore;

namespace {

struct WarningWindow : EngineFolder, ConvertWindow {
    WarningWindow() : ConvertWindow(EngineCoreHolder) {}
};

struct WarningFolderWindow : EngineFolder, FolderWindow {
    WarningFolderWindow() : FolderWindow(EngineCoreHolder) {}
};

constexpr int kBassChannel = 1;

// A finger bass on channel 2 walking over all four strings, and a volume
// controller on each of the first `controlled` channels.
QByteArray BassSong(int controlled) {
    using namespace smfsong;
    CSmf smf;
    MakeSong(smf, 1, 480);
    AddTrack(smf, {Tempo(0, 500000), Eot(0)});
    CTrk& bass = AddTrack(smf, {Prog(0, kBassChannel, 33), Eot(3840)});
    const BYTE keys[] = {28, 33, 38, 43, 40, 45, 50, 55};
    for (int i = 0; i < 8; ++i)
        InsertAll(bass, {Note(DWORD(480 * i), kBassChannel, keys[i]), Note(DWORD(480 * i + 400), kBassChannel, keys[i], 0)});
    CTrk& controllers = AddTrack(smf, {Eot(0)});
    for (int ch = 0; ch < controlled; ++ch) InsertAll(controllers, {Ctrl(0, BYTE(ch), 7, 100)});
    QByteArray bytes;
    EXPECT_GE(smf.ToByteArray(bytes), 0);
    return bytes;
}

// What the window says of the bass part on channel 2 converted to `target`.
QString PartAssignmentWords(const QString& target) {
    return "Channel 2, converted to \"" + target +
           "\": the part's strings found no free channel of their own and play on the part's own channel, which "
           "can make some articulations less exact; free a channel the song plays no notes on by removing its "
           "messages, then convert again.";
}

}  // namespace

TEST(EngineWarnings, APartWithoutFreeChannelsIsConvertedWithTheEnginesWarningInOneBoxBeforeTheDialog) {
    const struct {
        const char* what;
        int controlled;
        bool warned;
    } cases[] = {{"every channel in use", 16, true}, {"channels 1 to 4 in use", 4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WarningWindow w;
        const QString path = w.openSong("bass.mid", BassSong(c.controlled));
        ASSERT_EQ(w.window.currentSongPath(), path);
        if (!w.row(kBassChannel).btnAfter->isChecked()) w.switchOn(kBassChannel);
        const QString target = w.row(kBassChannel).txtAfter->text();
        ASSERT_TRUE(target.contains("Bass")) << target.toStdString();
        const QString output = QFileInfo(path).path() + "/bass_vexa.mid";
        w.prompter.pathAnswers = {output};
        w.convertToTheEnd();
        ASSERT_EQ(w.kinds("save"), 1);
        const QString expected =
            QString::fromLatin1(MainWindow::kEngineWarningsHeading) + "\n" + PartAssignmentWords(target);
        EXPECT_EQ(w.messages(), c.warned ? QStringList{expected} : QStringList())
            << w.messages().join("|").toStdString();
        // Every character is one the fonts of the set-up draw.
        for (const QString& said : w.messages()) EXPECT_TRUE(enginewarnings::DrawnByTheBoxFont(said));
        // The box, when there is one, comes before the save dialog.
        ASSERT_EQ(w.prompter.asked.size(), c.warned ? 2u : 1u);
        EXPECT_EQ(w.prompter.asked.back().kind, QString("save"));
        EXPECT_EQ(w.window.form().lblNowConv->text(), QString("COMPLETE !!"));
        ChannelPlay bass;
        ASSERT_TRUE(ReadChannel(FileBytes(output), kBassChannel, bass));
        EXPECT_FALSE(bass.keys.empty());
        EXPECT_EQ(bass.bankMsb, 8);  // converted to a Vexa voice
    }
}

TEST(EngineWarnings, AFolderRunLogsTheEnginesWarningInTheFilesLines) {
    WarningFolderWindow w;
    w.prompter.skipErrorsTicked = true;
    w.writeSong("a_full.mid", BassSong(16));
    w.writeSong("b_free.mid", BassSong(4));
    QString target;  // as channel 2's row shows it while the first file converts
    QObject::connect(&w.window, &QWidget::windowTitleChanged, [&](const QString& title) {
        if (title.startsWith("a_full.mid")) target = w.row(kBassChannel).txtAfter->text();
    });
    w.runFolder();
    ASSERT_TRUE(target.contains("Bass")) << target.toStdString();
    EXPECT_TRUE(QFile::exists(w.songs.filePath("a_full_vexa.mid")));
    EXPECT_TRUE(QFile::exists(w.songs.filePath("b_free_vexa.mid")));
    EXPECT_EQ(w.logBody().toStdString(), w.entry("a_full.mid", {PartAssignmentWords(target)}).toStdString());
    // "Skip Errors" is ticked: only the box that points to the log, which
    // holds a warning and no error (both songs were converted and written).
    EXPECT_EQ(w.messages(), QStringList{QStringLiteral("finished with warnings: see Error.log")});
}
