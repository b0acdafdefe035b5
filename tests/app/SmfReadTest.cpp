// Reading SMF bytes into the song model: what it accepts, what it refuses
// (with the nested failure code that names the failing steps), and what it
// keeps of a song it refuses.
#include <gtest/gtest.h>

#include "SmfTestBytes.h"
#include "app/SmfCodes.h"
#include "tests/SmfBuild.h"

using namespace smfmodel;

namespace {

int Load(CSmf& smf, const Bytes& bytes) { return smf.FromByteArray(ToQt(bytes)); }

// 16 gaps of 0x0FFFFFFF reach 0xFFFFFFF0; one more passes 32 bits.
Bytes LongGaps(int count) {
    Bytes events;
    for (int i = 0; i < count; ++i) events = Cat({events, {0xFF, 0xFF, 0xFF, 0x7F, 0xB0, 0x07, 0x64}});
    return events;
}

struct LoadCase {
    const char* what;
    Bytes bytes;
    int code;  // expected result of FromByteArray
};

struct LoadWriteCase {
    const char* what;
    Bytes bytes;
    int code;       // expected result of FromByteArray
    Bytes written;  // the song written back when it opens
};

// Loads the case's bytes and, when they open, writes the song back.
void ExpectLoadsAndWritesBack(const LoadWriteCase& c) {
    SCOPED_TRACE(c.what);
    CSmf smf;
    const int rc = Load(smf, c.bytes);
    EXPECT_EQ(rc, c.code) << std::hex << "got 0x" << rc;
    if (rc != 0) return;
    QByteArray out;
    ASSERT_EQ(smf.ToByteArray(out), 0);
    EXPECT_EQ(FromQt(out), c.written);
}

}  // namespace

TEST(SmfModelRead, RefusedFilesGiveTheCodeOfEveryFailingStep) {
    // Codes worked out from the step numbers, outermost step in the lowest digit:
    // FromByteArray 2 (parse) <- parse 5/6/7/8/9/10 <- chunk <- events <- event.
    const Bytes oneOfTwo = Cat({Header(0, 2, 480), Chunk("MTrk", kEot)});
    const LoadCase cases[] = {
        {"empty", {}, int(0x80000012)},
        {"three stray bytes before the header's second track",
         Cat({Header(0, 2, 480), Chunk("MTrk", kEot), {0x4D, 0x54, 0x68}}), int(0x80000252)},
        {"header of length 7", Cat({Text("MThd"), U32(7), {0, 0, 0, 1, 1, 0xE0, 0}}), int(0x80000362)},
        {"header cut short", Cat({Text("MThd"), U32(6), {0, 0, 0, 1}}), int(0x80000362)},
        {"division 0", Cat({Header(0, 1, 0), Chunk("MTrk", kEot)}), int(0x80000462)},
        {"track of length 0", Cat({Header(0, 1, 480), Text("MTrk"), U32(0)}), int(0x80002572)},
        {"note-on cut after its key", Cat({Header(0, 1, 480), Chunk("MTrk", {0x00, 0x90, 0x3C})}), int(0x80027572)},
        {"five-byte delta time", Song({0x81, 0x80, 0x80, 0x80, 0x00, 0xB0, 0x07, 0x64}), int(0x80023572)},
        {"running time past 32 bits", Song(LongGaps(17)), int(0x80003572)},
        {"data byte 0x90 where a key belongs", Song({0x00, 0x90, 0x90, 0x40, 0x00, 0xFF, 0x2F, 0x00}), int(0x80067572)},
        {"data byte 0x80 as a controller value", Song({0x00, 0xB0, 0x07, 0x80, 0x00, 0xFF, 0x2F, 0x00}), int(0x80068572)},
        {"data byte 0xFF as a program", Song({0x00, 0xC0, 0xFF, 0x00, 0xFF, 0x2F, 0x00}), int(0x80069572)},
        {"data byte before any status", Song({0x00, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}), int(0x8000A572)},
        {"system common status", Song({0x00, 0xF1, 0x00, 0x00, 0xFF, 0x2F, 0x00}), int(0x8000A572)},
        {"exclusive data past the end", Song({0x00, 0xF0, 0x05, 0x01, 0x02}), int(0x80036572)},
        {"meta data past the end", Song({0x00, 0xFF, 0x01, 0x09, 0x41}), int(0x80045572)},
        {"meta length of five bytes", Song({0x00, 0xFF, 0x01, 0x81, 0x80, 0x80, 0x80, 0x00}), int(0x80035572)},
        {"track length past the data", Cat({Header(0, 1, 480), Text("MTrk"), U32(100), kEot}), int(0x80023572)},
        {"track length of 0xFFFFFFFF", Cat({Header(0, 1, 480), Text("MTrk"), U32(0xFFFFFFFF), kEot}),
         int(0x80023572)},
        {"last event running past its chunk",
         Cat({Header(0, 1, 480), Chunk("MTrk", {0x00, 0x90, 0x3C}), {0x40, 0x00, 0x00, 0x00}}), int(0x8000B572)},
        // Chunks before the header's last track: after it, a chunk that the
        // data does not hold is no part of the song.
        {"unknown chunk past the data", Cat({oneOfTwo, Text("abcd"), U32(9), {1, 2, 3}}), int(0x80000382)},
        {"listed chunk past the data", Cat({oneOfTwo, Text("RIFF"), U32(0xFFFFFFF0), {1}}), int(0x80000392)},
        {"unknown chunk without its length", Cat({Header(0, 2, 480), Chunk("MTrk", kEot), Text("abcd"), {0, 0}}),
         int(0x80000282)},
        {"ZQIH body past the data", Cat({oneOfTwo, Text("ZQIH"), U32(5), {1, 2}}), int(0x800003A2)},
        {"ZQKM body past the data", Cat({oneOfTwo, Text("ZQKM"), U32(0x80000000), {1}}), int(0x800003B2)},
    };
    for (const LoadCase& c : cases) {
        CSmf smf;
        EXPECT_EQ(Load(smf, c.bytes), c.code) << c.what << std::hex << " got 0x" << Load(smf, c.bytes);
    }
}

// Once the header and as many track chunks as it counts are read, fewer than
// 8 bytes (too few for a chunk's identifier and length) are no part of the
// song, nor is a chunk head whose length runs past the data; a counted track
// cut short is still refused.
TEST(SmfModelRead, StrayBytesAfterTheCountedTracksAreIgnored) {
    const Bytes tempo = smfbuild::TempoTrack();
    const Bytes note = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    const Bytes two = Cat({Header(1, 2, 480), Chunk("MTrk", tempo), Chunk("MTrk", note)});
    const Bytes cutTrack = Cat({Header(1, 2, 480), Chunk("MTrk", kEot), {'M', 'T', 'r', 'k', 0x00, 0x00, 0x00}});
    const LoadWriteCase cases[] = {
        {"no stray byte", two, 0, two},
        {"one stray byte", Cat({two, {0x00}}), 0, two},
        {"two line ends", Cat({two, {'\n', '\n'}}), 0, two},
        {"seven stray bytes", Cat({two, {'M', 'T', 'r', 'k', 0x00, 0x00, 0x00}}), 0, two},
        {"the header after the track", Cat({Chunk("MTrk", kEot), Header(0, 1, 480), {'\r', '\n'}}), 0, Song(kEot)},
        {"eight stray bytes: a chunk running past the data", Cat({two, Text("\n\n\n\n\n\n\n\n")}), 0, two},
        {"the last track chunk cut by a byte", Bytes(two.begin(), two.end() - 1), int(0x80035572), {}},
        {"the second track chunk cut to 7 bytes", cutTrack, int(0x80000472), {}},
        {"the header cut after its format", Bytes(two.begin(), two.begin() + 10), int(0x80000362), {}},
        {"the header cut in its length", Bytes(two.begin(), two.begin() + 6), int(0x80000262), {}},
        {"no header: two bytes after a track", Cat({Chunk("MTrk", kEot), {'\n', '\n'}}), int(0x80000252), {}},
    };
    for (const LoadWriteCase& c : cases) ExpectLoadsAndWritesBack(c);
}

// Some sequencers append a private track after the tracks the header counts.
// Once the counted tracks are read, a further track chunk is skipped by its
// length, unread, like a chunk of an unknown kind: it neither refuses the song
// nor joins it. A counted track is read as ever, and a header that counts no
// track gives no count to stop at.
TEST(SmfModelRead, TrackChunksAfterTheCountedOnesAreSkipped) {
    const Bytes tempo = smfbuild::TempoTrack();
    const Bytes note = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    const Bytes tracks = Cat({Chunk("MTrk", tempo), Chunk("MTrk", note)});
    const Bytes two = Cat({Header(1, 2, 480), tracks});
    // A meta event, then a data byte where a status belongs.
    const Bytes broken = Chunk("MTrk", {0x00, 0xFF, 0x7F, 0x02, 0x24, 0x24, 0x00, 0x11, 0x00, 0xFF, 0x2F, 0x00});
    const Bytes named = Chunk("MTrk", {0x00, 0xFF, 0x03, 0x02, 0x53, 0x51, 0x00, 0xFF, 0x2F, 0x00});
    const Bytes zqih = Chunk("ZQIH", {1, 2, 3});
    const LoadWriteCase cases[] = {
        {"a broken track after the counted two", Cat({two, broken}), 0, two},
        {"a valid track after the counted two", Cat({two, named}), 0, two},
        {"two extra tracks, then stray bytes", Cat({two, named, broken, {'\n', '\n'}}), 0, two},
        {"a broken extra track before a ZQ chunk", Cat({two, broken, zqih}), 0, Cat({two, zqih})},
        // The writer counts the tracks it writes.
        {"a header counting three tracks of two", Cat({Header(1, 3, 480), tracks}), 0, two},
        {"a header counting no track", Cat({Header(1, 0, 480), tracks, named}), 0,
         Cat({Header(1, 3, 480), tracks, named})},
        {"the broken track counted as the third", Cat({Header(1, 3, 480), tracks, broken}), int(0x8000A572), {}},
        {"the broken track counted as the second", Cat({Header(1, 2, 480), Chunk("MTrk", tempo), broken}),
         int(0x8000A572), {}},
        {"the second counted track cut", Cat({Header(1, 2, 480), Chunk("MTrk", tempo), Text("MTrk"), U32(12),
                                               Bytes(note.begin(), note.begin() + 6)}),
         int(0x80027572), {}},
        {"an extra track running past the data", Cat({two, Text("MTrk"), U32(100), {0x00, 0xFF}}), 0, two},
    };
    for (const LoadWriteCase& c : cases) ExpectLoadsAndWritesBack(c);
}

// What follows the counted tracks is read only where it forms whole chunks;
// other SMF readers (and the engine's own) open these songs with their
// counted tracks, and so does the song model. A counted track cut short or
// malformed still refuses the song.
TEST(SmfModelRead, BytesAfterTheCountedTracksThatFormNoWholeChunkAreIgnored) {
    const Bytes tempo = smfbuild::TempoTrack();
    const Bytes note = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    const Bytes two = Cat({Header(1, 2, 480), Chunk("MTrk", tempo), Chunk("MTrk", note)});
    // Padded with 0x1A to the next 128-byte block, as a block-wise copy leaves it.
    const Bytes padded = Cat({two, Bytes(128 - two.size() % 128, 0x1A)});
    const Bytes pastTheEnd = Cat({Text("MTrk"), U32(0x40), {0x00, 0xFF, 0x03, 0x04, 'N', 'a'}});
    const Bytes zqih = Chunk("ZQIH", {1, 2, 3});
    const Bytes cutSecond = Cat({Header(1, 2, 480), Chunk("MTrk", tempo), Text("MTrk"), U32(12),
                                 Bytes(note.begin(), note.begin() + 6)});
    const LoadWriteCase cases[] = {
        {"padded with 0x1A to a 128-byte block", padded, 0, two},
        {"a text line after the tracks", Cat({two, Text("Saved by Sequencer 3.1\r\n")}), 0, two},
        {"a track chunk running past the end of the file", Cat({two, pastTheEnd}), 0, two},
        {"an unknown chunk, then a track chunk running past the end", Cat({two, Chunk("XFIH", {1, 2}), pastTheEnd}),
         0, two},
        {"a ZQ chunk, then block padding", Cat({two, zqih, Bytes(40, 0x1A)}), 0, Cat({two, zqih})},
        {"a ZQ chunk cut short", Cat({two, Text("ZQIH"), U32(9), {1, 2}}), 0, two},
        {"the second counted track cut, then padding", Cat({cutSecond, Bytes(64, 0x1A)}), int(0x8000B572), {}},
        {"the second counted track running past the end", Cat({Header(1, 2, 480), Chunk("MTrk", tempo), pastTheEnd}),
         int(0x80045572), {}},
        {"a malformed counted track, then a text line",
         Cat({Header(1, 2, 480), Chunk("MTrk", tempo), Chunk("MTrk", {0x00, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}),
              Text("Saved by Sequencer 3.1\r\n")}),
         int(0x8000A572), {}},
    };
    for (const LoadWriteCase& c : cases) ExpectLoadsAndWritesBack(c);
}

// Two songs joined into one file: the second song's header follows the first
// song's counted tracks. The tracks were read with the first header, and other
// readers (the engine's too) take that header: a header chunk after the
// counted tracks is skipped like any chunk there, however it is written, and
// the song keeps its first header's format, track count and division. A
// header before the tracks are all read still replaces an earlier one.
TEST(SmfModelRead, AHeaderAfterTheCountedTracksIsNoPartOfTheSong) {
    const Bytes tempo = smfbuild::TempoTrack();
    const Bytes note = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    const Bytes tracks = Cat({Chunk("MTrk", tempo), Chunk("MTrk", note)});
    const Bytes two = Cat({Header(1, 2, 480), tracks});
    const Bytes other = Chunk("MTrk", {0x00, 0xFF, 0x03, 0x02, 0x53, 0x51, 0x00, 0xFF, 0x2F, 0x00});
    const LoadWriteCase cases[] = {
        {"a header of division 96 after the two", Cat({two, Header(1, 2, 96)}), 0, two},
        {"a header of format 0 after the two", Cat({two, Header(0, 1, 480)}), 0, two},
        {"a header of division 96, then its track", Cat({two, Header(1, 1, 96), other}), 0, two},
        {"a header of format 0, then its track", Cat({two, Header(0, 1, 96), other}), 0, two},
        {"a header counting three, then a third track", Cat({two, Header(1, 3, 480), other}), 0, two},
        {"a header of length 7 after the two", Cat({two, Text("MThd"), U32(7), {0, 0, 0, 1, 0, 0x60, 0}}), 0, two},
        {"a header of division 0 after the two", Cat({two, Header(1, 2, 0)}), 0, two},
        {"a header, then a ZQ chunk", Cat({two, Header(0, 1, 96), Chunk("ZQIH", {1, 2, 3})}), 0,
         Cat({two, Chunk("ZQIH", {1, 2, 3})})},
        // A header that counts no track has read all its tracks once it has
        // read one (its later tracks are read all the same).
        {"a header after the tracks of a header counting none", Cat({Header(1, 0, 480), tracks, Header(0, 1, 96), other}),
         0, Cat({Header(1, 3, 480), tracks, other})},
        // Before the counted tracks are read, the later header wins.
        {"two headers before the tracks", Cat({Header(0, 1, 96), Header(1, 2, 480), tracks}), 0, two},
        {"a header between the counted tracks", Cat({Header(1, 2, 96), Chunk("MTrk", tempo), Header(1, 2, 480),
                                                     Chunk("MTrk", note)}),
         0, two},
        {"the only header after the track", Cat({Chunk("MTrk", note), Header(1, 1, 96)}), 0,
         Cat({Header(1, 1, 96), Chunk("MTrk", note)})},
        {"a header of length 7 between the counted tracks",
         Cat({Header(1, 2, 480), Chunk("MTrk", tempo), Text("MThd"), U32(7), {0, 0, 0, 1, 0, 0x60, 0}, Chunk("MTrk", note)}),
         int(0x80000362), {}},
    };
    for (const LoadWriteCase& c : cases) ExpectLoadsAndWritesBack(c);
}

TEST(SmfModelRead, ARefusedTrackKeepsWhatWasReadAndGetsAnEndOfTrack) {
    CSmf smf;
    const Bytes bytes = Cat({Header(0, 1, 480), Chunk("MTrk", {0x00, 0xB0, 0x07, 0x64, 0x10, 0x90, 0x3C})});
    ASSERT_EQ(Load(smf, bytes), int(0x80027572));
    ASSERT_EQ(smf.GetTracks().size(), 1u);
    EXPECT_EQ(Describe(*smf.GetTracks()[0]), "0 b0/0 7 64\n10 ff.2f\n");
}

TEST(SmfModelRead, AcceptedSongsKeepTheirEventsInTimeOrder) {
    struct Case {
        const char* what;
        Bytes events;
        const char* expected;
    };
    const Case cases[] = {
        {"end of track at the end is kept at its time", {0x00, 0x90, 0x3C, 0x40, 0x20, 0xFF, 0x2F, 0x00},
         "0 90/0 3c 40\n20 ff.2f\n"},
        {"a track without one gets it at its last event's time", {0x00, 0x90, 0x3C, 0x40, 0x10, 0x80, 0x3C, 0x00},
         "0 90/0 3c 40\n10 80/0 3c 0\n10 ff.2f\n"},
        {"one in the middle is dropped, what follows kept",
         {0x00, 0x90, 0x3C, 0x40, 0x05, 0xFF, 0x2F, 0x00, 0x10, 0x80, 0x3C, 0x00},
         "0 90/0 3c 40\n15 80/0 3c 0\n15 ff.2f\n"},
        {"running status survives a meta event",
         {0x00, 0x91, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 0x41, 0x10, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00},
         "0 90/1 3c 40\n0 ff.1: 41\n10 90/1 3c 0\n10 ff.2f\n"},
        {"running status survives an exclusive event",
         {0x00, 0xB2, 0x07, 0x64, 0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0x0A, 0x40, 0x00, 0xFF, 0x2F, 0x00},
         "0 b0/2 7 64\n0 f0: 7e f7\n0 b0/2 a 40\n0 ff.2f\n"},
        {"one-byte messages, escape and pitch bend",
         {0x00, 0xC3, 0x05, 0x00, 0xD3, 0x7F, 0x81, 0x00, 0xE3, 0x00, 0x40, 0x00, 0xF7, 0x01, 0x55, 0x00, 0xFF, 0x2F, 0x00},
         "0 c0/3 5 0\n0 d0/3 7f 0\n80 e0/3 0 40\n80 f7: 55\n80 ff.2f\n"},
        {"a note-on of velocity 0 stays a note-on", {0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00},
         "0 90/0 3c 40\n60 90/0 3c 0\n60 ff.2f\n"},
        {"four-byte delta times", {0xFF, 0xFF, 0xFF, 0x7F, 0xB0, 0x07, 0x64, 0x00, 0xFF, 0x2F, 0x00},
         "fffffff b0/0 7 64\nfffffff ff.2f\n"},
    };
    for (const Case& c : cases) {
        CSmf smf;
        ASSERT_EQ(Load(smf, Song(c.events)), 0) << c.what;
        ASSERT_EQ(smf.GetTracks().size(), 1u) << c.what;
        EXPECT_EQ(Describe(*smf.GetTracks()[0]), c.expected) << c.what;
    }
}

TEST(SmfModelRead, TheLongestRunningTimeStillLoads) {
    CSmf smf;
    ASSERT_EQ(Load(smf, Song(LongGaps(16))), 0);
    EXPECT_EQ(smf.GetTracks()[0]->GetEvents().back()->GetTime(), 0xFFFFFFF0u);
}

TEST(SmfModelRead, ChunksAroundTheTracks) {
    const Bytes zqih = {1, 2, 3};
    const Bytes zqkm = {9, 8};
    // A header anywhere (a later one wins), skipped chunks of any identifier,
    // the ZQ bodies kept.
    const Bytes bytes = Cat({Chunk("abcd", {1, 2, 3, 4, 5, 6, 7, 8}), Header(1, 5, 96), Chunk("MTrk", kEot),
                             Chunk("RIFF", {0}), Chunk("ZQIH", zqih), Header(1, 2, 960), Chunk("ZQKM", zqkm),
                             Chunk("MTrk", {0x00, 0xB0, 0x07, 0x64, 0x00, 0xFF, 0x2F, 0x00})});
    CSmf smf;
    ASSERT_EQ(Load(smf, bytes), 0);
    EXPECT_EQ(smf.GetHead().Format, 1);
    EXPECT_EQ(smf.GetHead().TrackCount, 2);
    EXPECT_EQ(smf.GetHead().Division, 960);
    ASSERT_EQ(smf.GetTracks().size(), 2u);
    EXPECT_EQ(Describe(*smf.GetTracks()[1]), "0 b0/0 7 64\n0 ff.2f\n");
    EXPECT_EQ(smf.GetZqihBody(), zqih);
    EXPECT_EQ(smf.GetZqkmBody(), zqkm);
}

TEST(SmfModelRead, AFileWithoutHeaderIsFormat0AtDivision480) {
    CSmf smf;
    ASSERT_EQ(Load(smf, Cat({Header(1, 1, 96), Chunk("MTrk", kEot)})), 0);
    ASSERT_EQ(Load(smf, Chunk("MTrk", kEot)), 0);
    EXPECT_EQ(smf.GetHead().Format, 0);
    EXPECT_EQ(smf.GetHead().TrackCount, 0);
    EXPECT_EQ(smf.GetHead().Division, 480);
    EXPECT_EQ(smf.GetTracks().size(), 1u);
}

TEST(SmfModelRead, LoadingReplacesTheWholeSong) {
    CSmf smf;
    ASSERT_EQ(Load(smf, Cat({Header(1, 2, 96), Chunk("MTrk", kEot), Chunk("MTrk", kEot),
                             Chunk("ZQKM", {1})})),
              0);
    ASSERT_EQ(Load(smf, Song(kEot)), 0);
    EXPECT_EQ(smf.GetTracks().size(), 1u);
    EXPECT_TRUE(smf.GetZqkmBody().empty());
    EXPECT_EQ(smf.GetHead().Division, 480);
}
