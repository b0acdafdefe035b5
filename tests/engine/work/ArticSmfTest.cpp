// The engine's SMF reader and writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/work/ArticSmf.h"
#include "SmfFixture.h"
#include "UtilFixture.h"
#include "tests/SmfBuild.h"

using namespace smftest;
using wrktest::Items;
using wrktest::Loose;
using wrktest::OwnedList;
using wrktest::Times;

namespace {

std::vector<INT64> Gates(CArticWrkEvntList& list) {
    std::vector<INT64> gates;
    for (CArticWrkEvnt* e : Items(list)) gates.push_back(e->GetGateTime());
    return gates;
}

struct DivisionCase {
    int division;
    int count;
    std::vector<INT64> times;
};

}  // namespace

// Each track holds count control changes one tick apart. Expected times are the cumulative tick
// count scaled to 480 per quarter and rounded down, not each delta rounded on its own. At division
// 7, ticks 1, 2 and 3 give 480/7 = 68.57, 137.14 and 205.71, so the list reads 68, 137, 205.
// Rounding each delta alone would give 68, 136, 204. Division 96 scales by 5, and division 480
// keeps the ticks.
TEST(ArticSmfRead, DivisionConvertsWithCarriedRemainder) {
    const DivisionCase cases[] = {
        {96, 5, {5, 10, 15, 20, 25}},
        {7, 3, {68, 137, 205}},
        {480, 2, {1, 2}},
    };
    for (const auto& c : cases) {
        Bytes track;
        // Delta 1, control change on the first channel, controller 7, value i.
        for (int i = 0; i < c.count; ++i) track.insert(track.end(), {0x01, 0xB0, 0x07, (unsigned char)i});
        CArticSmf smf;
        ASSERT_EQ(LoadBytes(smf, Smf0(c.division, track)), 1) << c.division;
        // A format-0 file reports kind 1; the format-1 test below expects kind 2.
        EXPECT_EQ(smf.GetKind(), 1);
        EXPECT_EQ(Times(*smf.GetEvntListPtr(1)), c.times) << c.division;
    }
}

// The delta 83 60 is 3 × 128 + 0x60 = 480, so the note's gate is the distance from its on to its
// off. The off itself leaves no entry in the list.
TEST(ArticSmfRead, NotesTakeTheirGatesAndOffsAreNotStored) {
    CArticSmf smf;
    // note-on, then the same key with velocity 0 after 480 ticks (83 60)
    ASSERT_EQ(LoadBytes(smf, Smf0(480, {0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x90, 0x3C, 0x00})), 1);
    CArticWrkEvntList& list = *smf.GetEvntListPtr(1);
    ASSERT_EQ(list.GetCount(), 1);
    CArticWrkEvnt* note = list.GetHead();
    EXPECT_EQ(note->GetStatus(), 0x90);
    EXPECT_EQ(note->GetPost1(), 0x3C);
    EXPECT_EQ(note->GetPost2(), 0x64);
    EXPECT_EQ(note->GetTime(), 0);
    EXPECT_EQ(note->GetGateTime(), 480);

    // an off at delta 0 gives gate 1; a note without off lasts to the track's last event
    ASSERT_EQ(LoadBytes(smf, Smf0(480, {0x00, 0x90, 0x40, 0x50, 0x00, 0x80, 0x40, 0x00, 0x00, 0x91, 0x41, 0x50,
                                        0x81, 0x70, 0xB1, 0x07, 0x64})),
              1);
    // The first note's off comes at delta 0, yet its gate is 1, not 0. The second note (0x91) has
    // no off, so it runs from 0 to the control change at 0x81 0x70 = 240. The control change
    // itself carries gate 0.
    EXPECT_EQ(Gates(*smf.GetEvntListPtr(1)), (std::vector<INT64>{1, 240, 0}));
}

// Two notes of one key overlap. Each off goes to the earliest note of that key still sounding, so
// the off at 200 ends the note at 0 and the off at 300 ends the note at 100. Both gates are 200.
TEST(ArticSmfRead, OverlappingOffsOfOneKeyPairInOrder) {
    CArticSmf smf;
    // on 60 at 0, on 60 at 100, off 60 at 200, off 60 at 300
    ASSERT_EQ(LoadBytes(smf, Smf0(480, {0x00, 0x90, 0x3C, 0x64, 0x64, 0x90, 0x3C, 0x64, 0x64, 0x80, 0x3C, 0x00,
                                        0x64, 0x80, 0x3C, 0x00})),
              1);
    CArticWrkEvntList& list = *smf.GetEvntListPtr(1);
    EXPECT_EQ(Times(list), (std::vector<INT64>{0, 100}));
    EXPECT_EQ(Gates(list), (std::vector<INT64>{200, 200}));
}

// Only events reporting status 0x90 are collected. The last case expects the 0x91 note at 10 among
// them, so notes of the second channel pass this filter too.
TEST(ArticSmfRead, GatesCountFromTheirNoteOnAndPairByChannelAndKey) {
    struct Case {
        const char* what;
        int division;
        Bytes track;
        std::vector<INT64> times, gates;
    };
    const Case cases[] = {
        // at division 7 the note starts at 68 and its off lies at 137, but its
        // gate is one tick converted on its own: 68, not 69
        {"remainders of the note's own span", 7, {0x01, 0x90, 0x3C, 0x64, 0x01, 0x80, 0x3C, 0x00}, {68}, {68}},
        {"an off of another channel or key leaves the note sounding", 480,
         {0x00, 0x90, 0x3C, 0x64, 0x0A, 0x81, 0x3C, 0x00, 0x0A, 0x80, 0x3D, 0x00, 0x0A, 0x80, 0x3C, 0x00}, {0}, {30}},
        {"an off before its note belongs to no note", 480,
         {0x00, 0x80, 0x3C, 0x00, 0x0A, 0x90, 0x3C, 0x64, 0x14, 0x90, 0x3C, 0x00}, {10}, {20}},
        {"notes still sounding at the end last to the track's last event", 480,
         {0x00, 0x90, 0x3C, 0x64, 0x0A, 0x91, 0x3C, 0x64, 0x0A, 0x91, 0x3C, 0x00, 0x0A, 0x90, 0x3E, 0x64, 0x0A, 0xB0,
          0x07, 0x64},
         {0, 10, 30},
         {40, 10, 10}},
    };
    // In the last case, the channel-1 note at 0 and the note 0x3E at 30 never get an off. Both
    // last to the control change at 40, giving gates 40 and 10. The 0x91 note is ended at 20 by
    // its velocity-0 note-on, giving gate 10.
    for (const Case& c : cases) {
        CArticSmf smf;
        ASSERT_EQ(LoadBytes(smf, Smf0(c.division, c.track)), 1) << c.what;
        std::vector<INT64> times, gates;
        for (CArticWrkEvnt* e : Items(*smf.GetEvntListPtr(1)))
            if (e->GetStatus() == 0x90) {
                times.push_back(e->GetTime());
                gates.push_back(e->GetGateTime());
            }
        EXPECT_EQ(times, c.times) << c.what;
        EXPECT_EQ(gates, c.gates) << c.what;
    }
}

// The off of key 60 at 100 (delta 0x5A after 10) is used up by the key-60 note. The key-0 note
// must wait for its own off at 0x81 0x48 = 200 ticks later, at 300, so its gate is 300 − 10 = 290.
TEST(ArticSmfRead, AMatchedOffIsNotTakenAgainByKeyZero) {
    CArticSmf smf;
    // on 60 at 0, on 0 at 10, off 60 at 100, off 0 at 300: the key-0 note
    // must end at 300, not at the off of key 60.
    ASSERT_EQ(LoadBytes(smf, Smf0(480, {0x00, 0x90, 0x3C, 0x64, 0x0A, 0x90, 0x00, 0x64, 0x5A, 0x80, 0x3C, 0x00,
                                        0x81, 0x48, 0x80, 0x00, 0x00})),
              1);
    CArticWrkEvntList& list = *smf.GetEvntListPtr(1);
    EXPECT_EQ(Times(list), (std::vector<INT64>{0, 10}));
    EXPECT_EQ(Gates(list), (std::vector<INT64>{100, 290}));
}

// A meta event does not clear running status. After the text meta at 16, the bare bytes 3C 00 at
// 32 are read as a 0x90 velocity-0 off, which gives the note its gate of 32. Later the bytes 0B 20
// at 32 + 8 = 40 reuse the 0xB0 of the control change before them.
TEST(ArticSmfRead, RunningStatusCarriesAcrossAMetaEvent) {
    CArticSmf smf;
    // on 60; text meta; data bytes 3C 00 read with the note status: the note's off
    ASSERT_EQ(LoadBytes(smf, Smf0(480, {0x00, 0x90, 0x3C, 0x64, 0x10, 0xFF, 0x01, 0x01, 'a', 0x10, 0x3C, 0x00,
                                        0x00, 0xB0, 0x07, 0x10, 0x08, 0x0B, 0x20})),
              1);
    std::vector<CArticWrkEvnt*> items = Items(*smf.GetEvntListPtr(1));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->GetGateTime(), 32);
    EXPECT_EQ(items[1]->GetStatus(), 0xFF);
    EXPECT_EQ(items[1]->GetMetaType(), 0x01);
    EXPECT_EQ(items[1]->GetTime(), 16);
    EXPECT_EQ(items[3]->GetStatus(), 0xB0);  // running status of the control change
    EXPECT_EQ(items[3]->GetPost1(), 0x0B);
    EXPECT_EQ(items[3]->GetPost2(), 0x20);
    EXPECT_EQ(items[3]->GetTime(), 40);
}

// In format 1, the first track's tempo and its end go to list 0 and its note goes to list 1. The
// second track's events join list 1 with times counted from that track's own start. The expected
// counts leave out the second track's name meta (type 0x03) and its end.
TEST(ArticSmfRead, FormatOneKeepsFirstTrackMetaApartAndDropsLaterEnds) {
    Bytes first = Cat(smfbuild::At(0, smfbuild::kTempo120),
                      {0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});
    Bytes second = {0x00, 0xFF, 0x03, 0x01, 'x', 0x00, 0xC0, 0x05, 0x30, 0xFF, 0x01, 0x01, 'y',
                    0x10, 0xB0, 0x0A, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    Bytes file = Cat(Cat(Header(1, 2, 480), Chunk("MTrk", first)), Chunk("MTrk", second));
    CArticSmf smf;
    ASSERT_EQ(LoadBytes(smf, file), 1);
    EXPECT_EQ(smf.GetKind(), 2);
    std::vector<CArticWrkEvnt*> metas = Items(*smf.GetEvntListPtr(0));
    ASSERT_EQ(metas.size(), 2u);  // the tempo and the first track's end
    EXPECT_EQ(metas[0]->GetMetaType(), 0x51);
    EXPECT_EQ(metas[1]->GetMetaType(), 0x2F);
    std::vector<CArticWrkEvnt*> events = Items(*smf.GetEvntListPtr(1));
    ASSERT_EQ(events.size(), 4u);  // note; program, text at 48, control change
    EXPECT_EQ(events[0]->GetStatus(), 0x90);
    EXPECT_EQ(events[0]->GetGateTime(), 96);
    EXPECT_EQ(events[1]->GetStatus(), 0xC0);
    EXPECT_EQ(events[2]->GetMetaType(), 0x01);
    EXPECT_EQ(events[2]->GetTime(), 48);
    EXPECT_EQ(events[3]->GetTime(), 64);  // the second track starts again from 0
}

// Each case must fail with result 0 and leave list 1 empty. Offsets follow the 14-byte header:
// byte 11 is the low byte of the track count, bytes 18 to 21 hold the chunk length (21 its lowest
// byte), and the track data starts at 22.
TEST(ArticSmfRead, BrokenAndRefusedFilesGiveZeroAndNoEvents) {
    const Bytes track = {0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00};
    const Bytes good = Smf0(480, track);
    Bytes longChunk = good;
    // 0x40 = 64 bytes claimed, where the track holds 8.
    longChunk[21] = 0x40;  // the track claims more bytes than the file has
    Bytes cut = good;
    cut.resize(cut.size() - 3);
    Bytes hugeChunk = good;
    // The chunk length's top byte becomes 0xFF.
    hugeChunk[18] = 0xFF;
    Bytes twoTracks = good;
    twoTracks[11] = 2;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"short header", Bytes(good.begin(), good.begin() + 12)},
        {"zq chunks", Cat(Cat(good, Chunk("ZQIH", {1, 2})), Chunk("ZQKM", {3}))},
        {"format 2", Cat(Header(2, 1, 480), Chunk("MTrk", track))},
        {"format 0 with two tracks", twoTracks},
        {"division 0", Smf0(0, track)},
        {"track past the image", longChunk},
        {"truncated file", cut},
        {"oversized chunk", hugeChunk},
        {"format 1 chunk past the image", Cat(Header(1, 2, 480), Chunk("MTrk", track))},
        {"delta runs past the track", Smf0(480, {0x00, 0xB0, 0x07, 0x10, 0x81})},
        {"five-byte delta", Smf0(480, {0x81, 0x81, 0x81, 0x81, 0x01, 0xB0, 0x07, 0x10})},
        {"event cut at the track end", Smf0(480, {0x00, 0x90, 0x3C})},
        {"meta longer than the track", Smf0(480, {0x00, 0xFF, 0x01, 0x20, 'a'})},
        {"sysex longer than the track", Smf0(480, {0x00, 0xF0, 0x7F, 0x01})},
        {"data byte without status", Smf0(480, {0x00, 0x3C, 0x64})},
        {"system status in a track", Smf0(480, {0x00, 0xF2, 0x00, 0x00})},
    };
    for (const auto& c : cases) {
        CArticSmf smf;
        EXPECT_EQ(LoadBytes(smf, c.bytes), 0) << c.name;
        // A failed load must leave no half-read events behind.
        EXPECT_TRUE(smf.GetEvntListPtr(1)->IsEmpty()) << c.name;
    }
    CArticSmf smf;
    // The file without the extra chunks loads, so the failure of the "zq chunks" case comes from
    // those chunks.
    EXPECT_EQ(LoadBytes(smf, good), 1);  // the same file without the ZQ chunks
}

// Index 100 is the last valid list index. The out pointer starts as a bogus non-null value so the
// test can see that index 101 resets it to null.
TEST(ArticSmfRead, ListIndexOutsideTheRangeGivesNothing) {
    CArticSmf smf;
    CArticWrkEvntList* list = reinterpret_cast<CArticWrkEvntList*>(1);
    EXPECT_EQ(smf.GetEvntList(100, &list), 1);
    EXPECT_NE(list, nullptr);
    EXPECT_EQ(smf.GetEvntList(101, &list), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(smf.GetEvntListPtr(1000), nullptr);
    EXPECT_EQ(smf.LoadSmf(nullptr), 0);
}

namespace {

// Writes list and returns the file's bytes.
Bytes Written(OwnedList& events, int* result = nullptr) {
    // The file goes to a temporary path and is read back whole after Close, so each written byte
    // can be checked.
    TempFile file("write.mid");
    CFile f;
    EXPECT_TRUE(f.Open(CString(file.path), CFile::modeWrite | CFile::modeCreate));
    CArticSmf smf;
    int r = smf.SaveSmf(&f, &events.list);
    if (result) *result = r;
    f.Close();
    return file.Read();
}

// Skips the 14-byte header and the 8-byte chunk header, so only the track's event bytes are
// returned. A file shorter than 22 bytes gives an empty body.
Bytes TrackBody(const Bytes& file) {
    return file.size() >= 22 ? Bytes(file.begin() + 22, file.end()) : Bytes();
}

}  // namespace

// Expected layout: header with length 6, format 0, one track, division 0x01E0 = 480, then a
// 13-byte track. The note-on at delta 0 is followed by an off at delta 83 60 = 480. That off uses
// status 0x80 and repeats the note's velocity 0x64. The end-of-track meta closes the track.
TEST(ArticSmfWrite, OneNoteGivesTheExactFile) {
    OwnedList events;
    events.list.AddTail(Loose(0x90, 0, 60, 100, 480));
    int result = 0;
    Bytes file = Written(events, &result);
    EXPECT_EQ(result, 1);
    const Bytes expected = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 13,
                            0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(file, expected);
    EXPECT_EQ(events.list.GetHead()->GetStatus(), 0x90);  // the given list stays as it was
    EXPECT_EQ(events.list.GetCount(), 1);
}

// The 0x10 event becomes four control changes at its time: 0x63 and 0x62 carrying post1 and post2,
// then 0x06 and 0x26 carrying post3 and post4. The 0x40 event writes nothing. The 0x30 event at 20
// writes control 0 with 0x3F at 20, control 0x20 with 0x05 at 25, and program 0x21 at 30.
TEST(ArticSmfWrite, PackedEventsExpandAndUnknownKindsWriteNothing) {
    OwnedList events;
    CArticWrkEvnt* nrpn = Loose(0x10, 0, 1, 2);
    nrpn->SetPost3(3);
    nrpn->SetPost4(4);
    events.list.AddTail(nrpn);
    events.list.AddTail(Loose(0x40, 0, 9, 9));
    CArticWrkEvnt* voice = Loose(0x30, 20, 0x3F, 0x05);
    voice->SetPost3(0x21);
    events.list.AddTail(voice);
    const Bytes expected = {0x00, 0xB0, 0x63, 0x01, 0x00, 0xB0, 0x62, 0x02, 0x00, 0xB0, 0x06, 0x03, 0x00, 0xB0, 0x26,
                            0x04,                                                   // NRPN: 15 bytes after its delta
                            0x14, 0xB0, 0x00, 0x3F, 0x05, 0xB0, 0x20, 0x05, 0x05, 0xC0, 0x21,  // voice at 20, 25, 30
                            0x00, 0xFF, 0x2F, 0x00};
    Bytes file = Written(events);
    EXPECT_EQ(TrackBody(file), expected);
    ASSERT_GE(file.size(), 22u);
    // The chunk length's low byte must match the body actually written (31 bytes).
    EXPECT_EQ(file[21], expected.size());
}

// A gate of 0 still gets an off, at the same tick as its note.
TEST(ArticSmfWrite, ANoteWithoutGateStillGetsItsNoteOff) {
    OwnedList events;
    events.list.AddTail(Loose(0x90, 10, 64, 90, 0));
    const Bytes expected = {0x0A, 0x90, 0x40, 0x5A, 0x00, 0x80, 0x40, 0x5A, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(TrackBody(Written(events)), expected);
}

// Ends: 0 + 100 = 100, 10 + 90 = 100, 20 + 50 = 70. At tick 100, both offs come before the control
// change there. The note that started later (key 62) is turned off first.
TEST(ArticSmfWrite, OffsOfOneTickGoBeforeTheEventsThereLastNoteFirst) {
    OwnedList events;
    events.list.AddTail(Loose(0x90, 0, 60, 100, 100));   // ends at 100
    events.list.AddTail(Loose(0x90, 10, 62, 100, 90));   // ends at 100 too
    events.list.AddTail(Loose(0x90, 20, 64, 100, 50));   // ends at 70, before both
    events.list.AddTail(Loose(0xB0, 100, 7, 1));
    const Bytes expected = {0x00, 0x90, 0x3C, 0x64, 0x0A, 0x90, 0x3E, 0x64, 0x0A, 0x90, 0x40, 0x64,
                            0x32, 0x80, 0x40, 0x64,  // 70
                            0x1E, 0x80, 0x3E, 0x64,  // 100: the later note's off first
                            0x00, 0x80, 0x3C, 0x64, 0x00, 0xB0, 0x07, 0x01, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(TrackBody(Written(events)), expected);
}

// The block's data goes out as an F0 event five ticks before its note: delta 0x5F = 95, then 5
// more to 100. The off follows at 100 + 30 = 130.
TEST(ArticSmfWrite, DataBlockGoesAheadOfItsNote) {
    OwnedList events;
    CArticWrkEvnt* block = Loose(0x60, 100, 62, 70, 30);
    const BYTE data[] = {0x43, 0x10, 0xF7};
    block->SetSys(data, 3);
    events.list.AddTail(block);
    const Bytes expected = {0x5F, 0xF0, 0x03, 0x43, 0x10, 0xF7,  // at 95
                            0x05, 0x90, 0x3E, 0x46,              // the note at 100
                            0x1E, 0x80, 0x3E, 0x46,              // its off at 130
                            0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(TrackBody(Written(events)), expected);
}

// The end of track lands at 1240, where the note at 240 with gate 1000 ends. The program change is
// not checked for post2, and the text meta is not checked for either data byte.
TEST(ArticSmfWrite, RoundTripThroughTheReader) {
    OwnedList events;
    events.list.AddTail(Loose(0xB0, 0, 11, 64));
    events.list.AddTail(Loose(0x90, 0, 60, 100, 240));
    events.list.AddTail(wrktest::LooseBend(120, -4096));
    events.list.AddTail(Loose(0x90, 240, 62, 80, 1000));
    events.list.AddTail(wrktest::LooseText(480, "EOD"));
    events.list.AddTail(Loose(0xC0, 600, 7));
    Bytes file = Written(events);
    CArticSmf smf;
    ASSERT_EQ(LoadBytes(smf, file), 1);
    std::vector<CArticWrkEvnt*> back = Items(*smf.GetEvntListPtr(1));
    ASSERT_EQ(back.size(), 7u);  // the six events and the end of track
    std::vector<CArticWrkEvnt*> orig = Items(events.list);
    for (size_t i = 0; i < orig.size(); ++i) {
        EXPECT_EQ(back[i]->GetStatus(), orig[i]->GetStatus()) << i;
        EXPECT_EQ(back[i]->GetTime(), orig[i]->GetTime()) << i;
        EXPECT_EQ(back[i]->GetGateTime(), orig[i]->GetGateTime()) << i;
        if (orig[i]->GetStatus() != 0xFF) {
            EXPECT_EQ(back[i]->GetPost1(), orig[i]->GetPost1()) << i;
            if (orig[i]->GetStatus() != 0xC0) {
                EXPECT_EQ(back[i]->GetPost2(), orig[i]->GetPost2()) << i;
            }
        }
    }
    EXPECT_EQ(wrktest::Bend(back[2]), -4096);
    const BYTE* text = nullptr;
    ASSERT_EQ(back[4]->GetMeta(nullptr, &text), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), 3), "EOD");
    EXPECT_EQ(back[6]->GetMetaType(), 0x2F);
    EXPECT_EQ(back[6]->GetTime(), 1240);
}

// Each null argument gives 0. ConvDWordToStr puts the most significant byte first.
TEST(ArticSmfWrite, NullArgumentsFail) {
    CArticSmf smf;
    OwnedList events;
    EXPECT_EQ(smf.SaveSmf(nullptr, &events.list), 0);
    TempFile file("null.mid");
    CFile f;
    ASSERT_TRUE(f.Open(CString(file.path), CFile::modeWrite | CFile::modeCreate));
    EXPECT_EQ(smf.SaveSmf(&f, nullptr), 0);
    EXPECT_EQ(CArticSmf::ConvDWordToStr(0x0102030A), CString("\x01\x02\x03\x0A", 4));
}

// Velocity 200 goes out as 0x7F in both the on and the off. The off keeps channel 2 (0x81).
TEST(ArticSmfWrite, OffKeepsTheNoteChannelAndDataBytesStayData) {
    OwnedList events;
    events.list.AddTail(Loose(0x91, 0, 60, 200, 10));  // a velocity no data byte holds
    const Bytes expected = {0x00, 0x91, 0x3C, 0x7F, 0x0A, 0x81, 0x3C, 0x7F, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(TrackBody(Written(events)), expected);
}
