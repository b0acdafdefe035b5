// A song followed by a private track that the header does not count and that
// does not parse (a meta event, then a data byte where a status belongs), in
// the real window over the engine's own core: it opens, converts and saves
// with its counted tracks, alone and in a folder run; so does a song whose
// header counts more tracks than it holds, and one followed by a second
// song's header.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "app/MainWindow.h"
#include "tests/app/MainWindowConvertWindow.h"
#include "tests/app/MainWindowFolderWindow.h"
#include "tests/appcore/EngineCore.h"

using namespace enginecore;

namespace {

struct ExtraTrackWindow : EngineFolder, ConvertWindow {
    ExtraTrackWindow() : ConvertWindow(EngineCoreHolder) {}
};

struct ExtraTrackFolderWindow : EngineFolder, FolderWindow {
    ExtraTrackFolderWindow() : FolderWindow(EngineCoreHolder) {}
};

// The nylon guitar song (a tempo track and the guitar's track) and the
// private track after them.
QByteArray SongWithBrokenExtraTrack() {
    static const unsigned char kExtra[] = {'M',  'T',  'r',  'k',  0x00, 0x00, 0x00, 0x0C, 0x00, 0xFF,
                                           0x7F, 0x02, 0x24, 0x24, 0x00, 0x11, 0x00, 0xFF, 0x2F, 0x00};
    return GuitarSong() + QByteArray(reinterpret_cast<const char*>(kExtra), int(sizeof kExtra));
}

// The header's track count and the number of track chunks of a saved song.
struct TrackChunks {
    int counted = -1;
    int chunks = 0;
};

TrackChunks CountTrackChunks(const QByteArray& bytes) {
    auto u32 = [&bytes](int at) {
        return (DWORD(uchar(bytes[at])) << 24) | (DWORD(uchar(bytes[at + 1])) << 16) |
               (DWORD(uchar(bytes[at + 2])) << 8) | DWORD(uchar(bytes[at + 3]));
    };
    TrackChunks found;
    for (int at = 0; bytes.size() - at >= 8 && u32(at + 4) <= DWORD(bytes.size() - at - 8); at += 8 + int(u32(at + 4))) {
        if (bytes.mid(at, 4) == "MThd" && u32(at + 4) >= 6) found.counted = (uchar(bytes[at + 10]) << 8) | uchar(bytes[at + 11]);
        if (bytes.mid(at, 4) == "MTrk") ++found.chunks;
    }
    return found;
}

}  // namespace

// The song with the broken track after its two, and the song alone with a
// header that counts four tracks: both open, convert and save with two.
TEST(ExtraTrackSong, ABrokenTrackAfterTheCountedOnesOpensConvertsAndSavesTheCountedTracks) {
    QByteArray overCounted = GuitarSong();
    ASSERT_EQ(overCounted.mid(10, 2), QByteArray("\0\2", 2));
    overCounted[11] = 4;
    const struct {
        const char* what;
        QByteArray song;
    } cases[] = {{"a broken track after the counted two", SongWithBrokenExtraTrack()},
                 {"a header counting four of two tracks", overCounted}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExtraTrackWindow w;
        const QString path = w.openSong("private.mid", c.song);
        ASSERT_EQ(w.window.currentSongPath(), path);
        EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join("|").toStdString();
        ASSERT_TRUE(w.row(0).btnAfter->isChecked());  // the recommended nylon guitar

        const QString output = QFileInfo(path).path() + "/private_vexa.mid";
        w.prompter.pathAnswers = {output};
        w.convertToTheEnd();
        EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join("|").toStdString();
        ASSERT_EQ(w.kinds("save"), 1);
        const QByteArray bytes = FileBytes(output);
        const TrackChunks saved = CountTrackChunks(bytes);
        EXPECT_EQ(saved.counted, 2);
        EXPECT_EQ(saved.chunks, 2);
        ChannelPlay nylon;
        ASSERT_TRUE(ReadChannel(bytes, 0, nylon));
        EXPECT_EQ(nylon.bankMsb, 8);  // converted to a Vexa voice
        EXPECT_EQ(nylon.keys, std::vector<int>{60});
    }
}

TEST(ExtraTrackSong, AFolderRunConvertsTheSongAndLogsNothing) {
    ExtraTrackFolderWindow w;
    w.writeSong("private.mid", SongWithBrokenExtraTrack());
    w.runFolder();
    EXPECT_FALSE(QFile::exists(w.songs.filePath("Error.log"))) << w.log().toStdString();
    EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join("|").toStdString();
    const QByteArray bytes = FileBytes(w.songs.filePath("private_vexa.mid"));
    const TrackChunks saved = CountTrackChunks(bytes);
    EXPECT_EQ(saved.counted, 2);
    EXPECT_EQ(saved.chunks, 2);
    ChannelPlay nylon;
    ASSERT_TRUE(ReadChannel(bytes, 0, nylon));
    EXPECT_EQ(nylon.bankMsb, 8);
}

// Two songs joined into one file: a second header (another division, or
// format 0) and its track after the guitar song's two. A folder run converts
// each with the first header, over the engine's own core, and writes what it
// writes for the guitar song alone (the guitar script's chance fixed, so that
// only the songs can tell the outputs apart).
TEST(ExtraTrackSong, AJoinedSongConvertsAsItsFirstSongAlone) {
    const FixedDraws draws;
    ExtraTrackFolderWindow w;
    w.prompter.skipErrorsTicked = true;
    const QByteArray song = GuitarSong();
    ASSERT_EQ(CountTrackChunks(song).counted, 2);
    const QByteArray track("MTrk\0\0\0\x0B\0\xC0\x18\0\x90\x3C\x40\0\xFF\x2F\0", 19);
    const QByteArray division96("MThd\0\0\0\6\0\1\0\1\0\x60", 14);
    const QByteArray format0("MThd\0\0\0\6\0\0\0\1\1\xE0", 14);
    w.writeSong("a_alone.mid", song);
    w.writeSong("b_division96.mid", song + division96 + track);
    w.writeSong("c_format0.mid", song + format0 + track);
    w.runFolder();
    EXPECT_FALSE(QFile::exists(w.songs.filePath("Error.log"))) << w.log().toStdString();
    EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join("|").toStdString();
    const QByteArray alone = FileBytes(w.songs.filePath("a_alone_vexa.mid"));
    ChannelPlay nylon;
    ASSERT_TRUE(ReadChannel(alone, 0, nylon));
    EXPECT_EQ(nylon.bankMsb, 8);  // converted to a Vexa voice
    for (const char* name : {"b_division96_vexa.mid", "c_format0_vexa.mid"})
        EXPECT_EQ(FileBytes(w.songs.filePath(name)).toHex().toStdString(), alone.toHex().toStdString()) << name;
}
