// A song that ends with a few bytes after its last track, in the real window
// over the engine's own core: it opens, converts and saves, and the saved
// file ends where its last track chunk ends. A folder run converts songs
// followed by bytes that form no whole chunk (block padding, a text line, a
// track chunk running past the end of the file) with their counted tracks.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <string>

#include "app/MainWindow.h"
#include "tests/app/MainWindowConvertWindow.h"
#include "tests/app/MainWindowFolderWindow.h"
#include "tests/appcore/EngineCore.h"

using namespace enginecore;

namespace {

struct StrayBytesWindow : EngineFolder, ConvertWindow {
    StrayBytesWindow() : ConvertWindow(EngineCoreHolder) {}
};

struct StrayBytesFolderWindow : EngineFolder, FolderWindow {
    StrayBytesFolderWindow() : FolderWindow(EngineCoreHolder) {}
};

DWORD ChunkU32(const QByteArray& b, int at) {
    return DWORD(uchar(b[at])) << 24 | DWORD(uchar(b[at + 1])) << 16 | DWORD(uchar(b[at + 2])) << 8 | uchar(b[at + 3]);
}

// The chunk identifiers of the file, in order, when its chunks fill it
// exactly; "cut" ends the list where they do not.
std::string ChunkIds(const QByteArray& bytes) {
    std::string ids;
    int at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8 || ChunkU32(bytes, at + 4) > DWORD(bytes.size() - at - 8)) return ids + "cut";
        ids += bytes.mid(at, 4).toStdString() + " ";
        at += 8 + int(ChunkU32(bytes, at + 4));
    }
    return ids;
}

}  // namespace

TEST(StrayBytesSong, ASongEndingInTwoLineEndsOpensConvertsAndSavesEndingAtItsLastTrack) {
    StrayBytesWindow w;
    const QByteArray song = CorpusSong("TheEntertainer.mid");
    ASSERT_EQ(ChunkIds(song), "MThd MTrk MTrk ");
    const QString path = w.openSong("entertainer.mid", song + "\n\n");
    ASSERT_EQ(w.window.currentSongPath(), path);
    EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join("|").toStdString();
    if (!w.row(0).btnAfter->isChecked()) w.switchOn(0);

    const QString output = w.convertSavingAs(path, "entertainer_vexa.mid");
    EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join("|").toStdString();
    EXPECT_EQ(w.window.form().lblNowConv->text(), QString("COMPLETE !!"));
    ASSERT_EQ(w.kinds("save"), 1);
    QFile saved(output);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    const std::string ids = ChunkIds(bytes);
    EXPECT_EQ(ids.substr(0, 5), "MThd ") << ids;
    EXPECT_EQ(ids.substr(ids.size() - 5), "MTrk ") << ids;  // also no "cut"
    ChannelPlay piano;
    ASSERT_TRUE(ReadChannel(bytes, 0, piano));
    EXPECT_FALSE(piano.keys.empty());
    EXPECT_EQ(piano.bankMsb, 8);  // converted to a Vexa voice
}

TEST(StrayBytesSong, AFolderRunConvertsSongsFollowedByBytesThatFormNoWholeChunk) {
    StrayBytesFolderWindow w;
    w.prompter.skipErrorsTicked = true;
    const QByteArray song = GuitarSong();
    ASSERT_EQ(ChunkIds(song), "MThd MTrk MTrk ");
    const QByteArray pastTheEnd("MTrk\0\0\0\x40\0\xFF\x03\x04Na", 14);
    const struct {
        const char* name;
        QByteArray bytes;
    } songs[] = {
        {"a_padded.mid", song + QByteArray(128 - song.size() % 128, '\x1A')},
        {"b_text.mid", song + "Saved by Sequencer 3.1\r\n"},
        {"c_past.mid", song + pastTheEnd},
        {"d_unknown_past.mid", song + QByteArray("XFIH\0\0\0\2\1\2", 10) + pastTheEnd},
    };
    for (const auto& s : songs) {
        const std::string ids = ChunkIds(s.bytes);
        ASSERT_EQ(ids.substr(ids.size() - 3), "cut") << s.name;  // the file ends in no whole chunk
        w.writeSong(s.name, s.bytes);
    }
    w.runFolder();
    // Nothing to log: no "unexpected file.", no conversion error.
    EXPECT_FALSE(QFile::exists(w.songs.filePath("Error.log"))) << w.log().toStdString();
    EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join("|").toStdString();
    for (const auto& s : songs) {
        const QByteArray saved = FileBytes(w.songs.filePath(QFileInfo(s.name).completeBaseName() + "_vexa.mid"));
        EXPECT_EQ(ChunkIds(saved), "MThd MTrk MTrk ") << s.name;
        ChannelPlay nylon;
        ASSERT_TRUE(ReadChannel(saved, 0, nylon)) << s.name;
        EXPECT_EQ(nylon.bankMsb, 8) << s.name;  // converted to a Vexa voice
        EXPECT_EQ(nylon.keys, std::vector<int>{60}) << s.name;
    }
}
