// The work-data text dump read back into work data, and the bar/beat/tick
// and note-list readers that the expression readers share with it.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "services/ArticErr.h"
#include "engine/loaders/ArticLoadMgr.h"
#include "engine/work/ArticFngrInfo.h"
#include "engine/work/ArticPos.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkEvnt.h"
#include "engine/work/ArticWrkTrk.h"

// Feeds text dump lines through CArticLoadMgr::LoadWrk into one CArticWrk, then checks the tracks,
// blocks and events that were built, along with the loader's bar/beat/tick parser, its
// position-array setters and its two note-list readers. The fixture owns the work object and a
// loader bound to it. Dump wraps its lines in a CStringList and returns the loader's result, where
// zero means every line was read. Events are found by number through the work's event position
// table. The error store is cleared before each test and deleted after it.
struct DumpReader : ::testing::Test {
    DumpReader() { CArticErr::Clear(); }
    ~DumpReader() override {
        wrk.ResetAllEvntPos();  // frees the events of new-note lists, which no block owns
        CArticErr::Delete();
    }
    CArticWrk wrk;
    // Every Dump in a test reads into this same work object, and a later Dump replaces what it
    // held rather than adding to it.
    CArticLoadMgr loader{&wrk, nullptr};

    // Returns LoadWrk's result as is: 0 on success, 1 for an empty list or a loader without a work
    // object, and nonzero when any line was refused.
    int Dump(std::initializer_list<const char*> lines) {
        CStringList list;
        for (const char* l : lines) list.AddTail(CString(l));
        return loader.LoadWrk(list);
    }
    CArticWrkTrk* Trk(int i) { return wrk.Get(i); }
    CArticWrkBlk* Blk(int t, int b) { return Trk(t) ? Trk(t)->Get(b) : nullptr; }
    // Asks the position table with second argument 0; this yields null for numbers never
    // registered or removed again after a refused read.
    CArticWrkEvnt* Evnt(ULONG no) { return wrk.GetEvntInEvntPosArray(no, 0); }
    // Copies exactly the length GetMeta reports, so a comparison sees the whole payload; an event
    // with no data pointer gives an empty vector.
    static std::vector<BYTE> MetaData(const CArticWrkEvnt* e) {
        const BYTE* data = nullptr;
        const ULONG len = e->GetMeta(nullptr, &data);
        return data ? std::vector<BYTE>(data, data + len) : std::vector<BYTE>();
    }
    // A list the caller owns, as the expression readers hand it over.
    struct OwnedList {
        // A refused read deletes this list and sets the pointer to null; Count then reports -1,
        // and the destructor's delete of null does nothing.
        CArticWrkEvntList* list = new CArticWrkEvntList();
        ~OwnedList() { delete list; }
        int Count() const { return list ? list->GetCount() : -1; }
        // Valid only while list is non-null and i is below Count.
        CArticWrkEvnt* At(int i) const { return list->GetAt(list->FindIndex(i)); }
    };
};

// Each head is read alone into an empty work. A written channel is stored one lower (ch1 gives 0,
// ch16 gives 15), and ch0 is refused. With no ch item, ch is left at ULONG(-2); with no port item,
// port is left at ULONG(-1). When ch appears twice, the first one counts (ch2 before ch5 gives 1).
TEST_F(DumpReader, TrackHeads) {
    struct Case {
        const char* line;
        bool ok;
        ULONG ch, port;
    };
    const Case kCases[] = {
        {"TRK:1,ch0", false, 0, 0},
        {"TRK:1,ch1", true, 0, ULONG(-1)},
        {"TRK:1", true, ULONG(-2), ULONG(-1)},
        {"TRK:1, port3, ch2, ch5", true, 1, 3},
        {"TRK:1,ch16,port0", true, 15, 0},
        {"TRK:1,port-1", false, 0, 0},
        {"TRK:1,name,ch3", true, 2, ULONG(-1)},  // unknown items are skipped, two are looked at
        {"TRK:-1", false, 0, 0},
        {"TRK:", false, 0, 0},
        {"TRK1", false, 0, 0},
    };
    for (const Case& c : kCases) {
        const int r = Dump({c.line});
        EXPECT_EQ(r == 0, c.ok) << c.line;
        // A refused head must leave no track behind, so nothing half-built survives.
        if (!c.ok) {
            EXPECT_EQ(wrk.GetCount(), 0) << c.line;
            continue;
        }
        ASSERT_EQ(wrk.GetCount(), 1) << c.line;
        EXPECT_EQ(Trk(0)->GetTrkNo(), 1u) << c.line;
        EXPECT_EQ(Trk(0)->GetCh(), c.ch) << c.line;
        EXPECT_EQ(Trk(0)->GetPort(), c.port) << c.line;
    }
}

TEST_F(DumpReader, BlockHeads) {
    EXPECT_NE(Dump({"BLK:3"}), 0);  // no track yet
    EXPECT_EQ(wrk.GetCount(), 0);
    // BLK:3x alone is refused, yet the same number followed by a part item is taken below; a
    // refused head adds no block to the track.
    EXPECT_NE(Dump({"TRK:1", "BLK:3x"}), 0);
    EXPECT_EQ(Trk(0)->GetCount(), 0);

    ASSERT_EQ(Dump({"TRK:1", "BLK:3x,Drum", "BLK:4, name=\"Lead  A\", DrumS4", "BLK:5,name=x,Normal",
                    "BLK:0,posTrk4000000000=0x10,posBlk-1=0x20,posTrk0=0x0804a0b0"}),
              0);
    ASSERT_EQ(Trk(0)->GetCount(), 4);
    EXPECT_EQ(Blk(0, 0)->GetBlkNo(), 3u);
    // The part item Drum reads as mode 1 and DrumS4 as mode 5.
    EXPECT_EQ(Blk(0, 0)->GetPartMode(), 1);
    EXPECT_EQ(Blk(0, 1)->GetPartMode(), 5);
    EXPECT_EQ(std::string(Blk(0, 1)->GetBlkName().str()), "Lead  A");  // blanks inside quotes stay
    EXPECT_EQ(Blk(0, 2)->GetBlkName().GetLength(), 0);  // an unquoted name is no name
    // Positions of another song are never taken, however they are written.
    EXPECT_EQ(Blk(0, 3)->GetBlkNo(), 0u);
    EXPECT_EQ(Blk(0, 3)->GetPosArray()->GetSize(), 0);
}

TEST_F(DumpReader, EventLinesAndBodies) {
    struct Case {
        const char* line;
        bool ok;
    };
    const Case kCases[] = {
        {"w5:1/1/0,Note,C3,120", true},   {"w5:1/1/0,Cc,7,100", false},  {"w5:1/1/0,Note,C3", false},
        {"w5:1/1/0,Note,C3,-1", false},   {"w5:1/1/0,Note,X9,120", false}, {"w5:1/2,Note,C3,120", false},
        {"w5x:1/1/0,Note,C3,120", false}, {"w-5:1/1/0,Note,C3,120", false}, {"w5:1/1/0,Bogus,1,1", false},
        {"w5:1/1/0,Beat,240,6", true},    {"w5:1/1/0,Beat,240:6", true},   {"w5:1/1/0,Beat,240", false},
        {"w5:1/1/0,Beat,70000,6", false}, {"w5:1/1/0,Beat,240,256", false}, {"w5:1/1/0,Meter,-3", true},
        {"w5:1/1/0,Meter,128", false},    {"w5:1/1/0,Meter", false},
    };
    // Each line follows a fresh track and block head. An accepted line must put exactly one event
    // in the block and register it as number 5; a refused line must do neither.
    for (const Case& c : kCases) {
        EXPECT_EQ(Dump({"TRK:1", "BLK:0", c.line}) == 0, c.ok) << c.line;
        EXPECT_EQ(Blk(0, 0)->GetCount(), c.ok ? 1 : 0) << c.line;
        EXPECT_EQ(Evnt(5) != nullptr, c.ok) << c.line;
    }

    ASSERT_EQ(Dump({"TRK:1", "BLK:0", "w5:2/3/40,Note,C3,120", "w6:1/1/0,Beat,240,6", "w7:1/1/0,Beat,240:6",
                    "w8:1/1/0,Meter,-3,extra"}),
              0);
    CArticWrkEvnt* note = Evnt(5);
    ASSERT_TRUE(note);
    // C3 reads as note number 60. The note gets status 0x90, a second byte of 64 that the line
    // does not give, and the written gate of 120.
    EXPECT_EQ(note->GetStatus(), 0x90);
    EXPECT_EQ(note->GetPost1(), 60);
    EXPECT_EQ(note->GetPost2(), 64);
    EXPECT_EQ(note->GetGateTime(), 120);
    ULONG bar = 0, beat = 0, tick = 0;
    note->GetMeas(&bar, &beat, &tick);
    EXPECT_EQ(std::vector<ULONG>({bar, beat, tick}), std::vector<ULONG>({2, 3, 40}));
    // Time signatures: numerator, then the denominator as a power of two.
    EXPECT_EQ(Evnt(6)->GetMetaType(), 0x58);
    EXPECT_EQ(MetaData(Evnt(6))[0], 6);
    EXPECT_EQ(MetaData(Evnt(6))[1], 3);  // eighths: a beat of 240 ticks
    EXPECT_EQ(MetaData(Evnt(7))[0], 6);
    EXPECT_EQ(MetaData(Evnt(7))[1], 2);  // the beat length was skipped: quarters
    // Meter -3 is kept as its two's-complement byte 0xFD followed by 0, and the trailing extra
    // item is ignored.
    EXPECT_EQ(MetaData(Evnt(8)), (std::vector<BYTE>{0xFD, 0}));
}

TEST_F(DumpReader, LinesAreReportedSkippedAndTheRestRead) {
    // No lines at all returns 1. Lines starting with a semicolon are skipped and record no error
    // message.
    EXPECT_EQ(Dump({}), 1);
    EXPECT_EQ(Dump({";TRK:1", "; anything at all"}), 0);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);

    // The blank line and w2:junk are refused, but reading goes on, so w1 and w3 still land in the
    // block; blanks around the colon and the commas of w1 are tolerated.
    EXPECT_NE(Dump({"TRK:1", "", "BLK:0", "w1 : 1/1/0, Note, D3, 10", "w2:junk", "w3:1/1/0,Note,E3,10"}), 0);
    ASSERT_EQ(Blk(0, 0)->GetCount(), 2);
    EXPECT_EQ(Evnt(1)->GetPost1(), 62);
    EXPECT_EQ(Evnt(3)->GetPost1(), 64);
    // Two faulty lines: each an error with its line as a detail line.
    CStringList details;
    CArticErr::GetMsgStrList(details);
    ASSERT_EQ(details.GetCount(), 1);  // the empty line has no text to repeat
    EXPECT_EQ(std::string(details.GetHead().str()), "w2:junk");
    BYTE kind = 0;
    CString content, cls, method, detail;
    // The stored error names LoadWrk of CArticLoadMgr as where it was raised.
    CArticErr::Get(kind, content, cls, method, detail);
    EXPECT_EQ(std::string(method.str()), "LoadWrk");
    EXPECT_EQ(std::string(cls.str()), "CArticLoadMgr");

    // Each dump replaces what the work data held.
    ASSERT_EQ(Dump({"TRK:2"}), 0);
    EXPECT_EQ(wrk.GetCount(), 1);
    EXPECT_EQ(Evnt(1), nullptr);
    // A loader with no work object refuses any dump with 1.
    CArticLoadMgr unbound(nullptr, nullptr);
    CStringList lines;
    lines.AddTail(CString("TRK:1"));
    EXPECT_EQ(unbound.LoadWrk(lines), 1);
}

TEST_F(DumpReader, MeasureBlockAndFingering) {
    // Block 0 of track 0 is the measure block, and its Beat events set the bar length. Its notes
    // get no fingering info. The note in track 1 block 0 gets GetGen 0, and the one in track 2
    // block 5 gets GetGen 1.
    ASSERT_EQ(Dump({"TRK:0", "BLK:0", "w1:1/1/0,Beat,480,3", "w2:1/1/0,Note,C3,10", "TRK:0", "BLK:0",
                    "TRK:1", "BLK:0", "w3:1/1/0,Note,C3,10", "TRK:2", "BLK:5", "w4:2/1/0,Note,C3,10"}),
              0);
    EXPECT_EQ(wrk.GetMeasBlk(), Blk(0, 0));  // the second block 0 of track 0 does not replace it
    EXPECT_EQ(Evnt(2)->GetFngrInfo(), nullptr);
    ASSERT_TRUE(Evnt(3)->GetFngrInfo());
    EXPECT_EQ(Evnt(3)->GetFngrInfo()->GetGen(), 0);
    ASSERT_TRUE(Evnt(4)->GetFngrInfo());
    EXPECT_EQ(Evnt(4)->GetFngrInfo()->GetGen(), 1);
    // Bar 2 of a 3/4 measure block starts three quarters in.
    EXPECT_EQ(Evnt(4)->GetTime(), 3 * 480);

    // A refused line of the measure block leaves nothing there.
    EXPECT_NE(Dump({"TRK:0", "BLK:0", "w1:1/1/0,Beat,480,3", "w2:2/1/0,Beat,480", "w3:3/1/0,Note,C3,x"}), 0);
    // Only w1 stays in the measure block: w2 lacks its beat count and w3 has a letter for its
    // gate, and neither of them is registered.
    EXPECT_EQ(wrk.GetMeasBlk(), Blk(0, 0));
    EXPECT_EQ(Blk(0, 0)->GetCount(), 1);
    EXPECT_EQ(Evnt(2), nullptr);
    EXPECT_EQ(Evnt(3), nullptr);
}

TEST_F(DumpReader, BarBeatTick) {
    struct Case {
        const char* item;
        bool ok;
        ULONG bar, beat, tick;
    };
    // Empty parts between slashes are skipped, and the first three numbers become bar, beat and
    // tick, with later ones dropped. 1/2/ reads tick 0, but 1/2 is refused, so the slash after the
    // beat is needed. A negative or letter-suffixed part is refused.
    const Case kCases[] = {
        {"1/2/", true, 1, 2, 0},     {"1/2", false, 0, 0, 0},      {"1//2/3", true, 1, 2, 3},
        {"/1/2/3", true, 1, 2, 3},   {"1/2/3/9", true, 1, 2, 3},   {"", false, 0, 0, 0},
        {"1/-2/3", false, 0, 0, 0},  {"1/2x/3", false, 0, 0, 0},   {"12/3/479", true, 12, 3, 479},
        {"1", false, 0, 0, 0},       {"//", false, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        CExString item(c.item);
        // The outputs start at 99, so a value the parser did not write would show.
        ULONG bar = 99, beat = 99, tick = 99;
        EXPECT_EQ(loader.GetMeas(item, &bar, &beat, &tick) == 0, c.ok) << c.item;
        if (c.ok) {
            EXPECT_EQ(std::vector<ULONG>({bar, beat, tick}), std::vector<ULONG>({c.bar, c.beat, c.tick})) << c.item;
        }
    }
    // What was read before the failing part stays stored.
    CExString item("7/x/1");
    ULONG bar = 0, beat = 5, tick = 5;
    EXPECT_NE(loader.GetMeas(item, &bar, &beat, &tick), 0);
    EXPECT_EQ(bar, 7u);
}

// SetPosTrk grows the array to an even size that covers the index (index 2 gives size 4) and sets
// the track half of that entry. SetPosBlk does the same for the block half, making the entry if it
// is missing.
TEST_F(DumpReader, PositionArrayHelpers) {
    CArticPosArray positions;
    int a = 0, b = 0, c = 0;
    auto* pa = reinterpret_cast<POSITION>(&a);
    auto* pb = reinterpret_cast<POSITION>(&b);
    auto* pc = reinterpret_cast<POSITION>(&c);
    loader.SetPosTrk(&positions, 2, pa);
    EXPECT_EQ(positions.GetSize(), 4);  // grown by an even count
    loader.SetPosBlk(&positions, 2, pb);
    loader.SetPosBlk(&positions, 0, pc);
    // An index past kMaxPosIndex, a null position and a null array each leave the array as it was.
    loader.SetPosTrk(&positions, CArticLoadMgr::kMaxPosIndex + 1, pa);
    loader.SetPosTrk(&positions, 1, nullptr);
    loader.SetPosTrk(nullptr, 1, pa);
    EXPECT_EQ(positions.GetSize(), 4);
    ASSERT_TRUE(positions.GetAt(2));
    EXPECT_EQ(positions.GetAt(2)->GetTrk(), pa);
    EXPECT_EQ(positions.GetAt(2)->GetBlk(), pb);
    EXPECT_EQ(positions.GetAt(0)->GetTrk(), nullptr);
    EXPECT_EQ(positions.GetAt(0)->GetBlk(), pc);
    // Index 1 only received a null position, so no entry was made there.
    EXPECT_EQ(positions.GetAt(1), nullptr);
    loader.ClearPosArray(&positions);
    EXPECT_EQ(positions.GetSize(), 0);
}

// LoadWrkEvntList reads up to count w-numbers from a brace list, and each must name an already
// registered event. It appends those events to the caller's list and leaves rest from the closing
// brace on. A count of 0 reads nothing.
TEST_F(DumpReader, NoteListsOfExistingEvents) {
    ASSERT_EQ(Dump({"TRK:1", "BLK:0", "w1:1/1/0,Note,C3,10", "w2:1/2/0,Note,D3,10"}), 0);
    {
        OwnedList l;
        CExString rest("{w1,w2}");
        EXPECT_EQ(loader.LoadWrkEvntList(rest, 0, &l.list), 0);
        EXPECT_EQ(l.Count(), 0);
        EXPECT_EQ(std::string(rest.str()), "{w1,w2}");  // nothing consumed
    }
    {
        OwnedList l;
        CExString rest("{w1,w2})");
        ASSERT_EQ(loader.LoadWrkEvntList(rest, 2, &l.list), 0);
        ASSERT_EQ(l.Count(), 2);
        EXPECT_EQ(l.At(0), Evnt(1));
        EXPECT_EQ(l.At(1), Evnt(2));
        // Reading stops at the closing brace, leaving "})" for the caller.
        EXPECT_EQ(std::string(rest.str()), "})");
    }
    struct Case {
        const char* rest;
        ULONG count;
        int entries;  // -1: refused
    };
    // Count is an upper bound: {w2} with 5 yields one entry, and {w1,w2,w1} with 2 stops after two
    // entries. An extra w before the number is accepted. Unknown, unprefixed or negative numbers,
    // an empty list, and a brace that ends the text are all refused.
    const Case kCases[] = {
        {"{w1,w2}", 2, -1},  {"{w2})", 5, 1},    {"{w1,w2,w1})", 2, 2}, {"{ww2})", 1, 1},
        {"{w9})", 1, -1},    {"{x1})", 1, -1},   {"{w-1})", 1, -1},     {"{})", 1, -1},
        {"{w2}", 1, -1},
    };
    for (const Case& c : kCases) {
        OwnedList l;
        CExString rest(c.rest);
        EXPECT_EQ(loader.LoadWrkEvntList(rest, c.count, &l.list) == 0, c.entries >= 0) << c.rest;
        EXPECT_EQ(l.Count(), c.entries) << c.rest;  // a refused list is deleted and its pointer cleared
    }
}

// LoadWrkEvntList2 instead makes a new event for each number, registers it under that number with
// no owner block, and adds it to the caller's list.
TEST_F(DumpReader, NoteListsOfNewEvents) {
    ASSERT_EQ(Dump({"TRK:1", "BLK:0", "w1:1/1/0,Note,C3,10"}), 0);
    {
        OwnedList l;
        CExString rest("{w20,w21})");
        ASSERT_EQ(loader.LoadWrkEvntList2(rest, 2, &l.list), 0);
        ASSERT_EQ(l.Count(), 2);
        EXPECT_EQ(l.At(0)->GetEvntNo(), 20u);
        EXPECT_EQ(l.At(0)->GetOwner(), nullptr);
        EXPECT_EQ(Evnt(20), l.At(0));  // registered, in no block
        EXPECT_EQ(Evnt(21), l.At(1));
        // The new event is found only with second argument 0.
        EXPECT_EQ(wrk.GetEvntInEvntPosArray(20, 1), nullptr);
    }
    struct Case {
        const char* rest;
        ULONG count;
    };
    // Each fails at its last entry: a placed event, a number taken by a new
    // event, one the table cannot hold, or the end of the text.
    const Case kRefused[] = {{"{w30,w1})", 2}, {"{w30,w20})", 2}, {"{w30,w30})", 2},
                             {"{w30,w99999999})", 2}, {"{w30,w31}", 2}};
    // On refusal, the list is deleted and its pointer nulled, and the events already made for it
    // are unregistered. Event 20 from the earlier accepted list stays.
    for (const Case& c : kRefused) {
        OwnedList l;
        CExString rest(c.rest);
        EXPECT_NE(loader.LoadWrkEvntList2(rest, c.count, &l.list), 0) << c.rest;
        EXPECT_EQ(l.list, nullptr) << c.rest;
        EXPECT_EQ(Evnt(30), nullptr) << c.rest;  // the event made first is gone again
        EXPECT_EQ(Evnt(31), nullptr) << c.rest;
        ASSERT_TRUE(Evnt(20)) << c.rest;
        EXPECT_EQ(Evnt(20)->GetEvntNo(), 20u) << c.rest;
    }
    // No new-list event went into the block, which still holds only w1.
    EXPECT_EQ(Blk(0, 0)->GetCount(), 1);
}
