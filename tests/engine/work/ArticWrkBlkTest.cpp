/*
 * Checks how a block keeps its events: sorting by time and note key, moving and removing events,
 * clearing the list, start and end times, reading the condition values in force at a time, the
 * position array, the block's text line, and copying into another block. Each test builds its
 * events through the fixture helpers and then reads back list order, keys, event numbers and the
 * work's number-to-event registry. An event is sorted into the list before SetCondPos or
 * SetCondPosMulti records it as a condition, and GetCondPos then reports the value in force at a
 * time.
 */
#include <gtest/gtest.h>

#include "engine/work/ArticPos.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrkCond.h"
#include "WorkFixture.h"

using namespace wrktest;

// Members are initialised in declaration order, so the track exists before the block is added to
// it; each test gets a fresh work.
struct BlockFixture : ::testing::Test {
    CArticWrk wrk;
    CArticWrkTrk* trk = AddTrack(wrk, 1);
    CArticWrkBlk* blk = AddBlock(trk);
};

// The controller arrives last in the first block and lands after the notes; in the second block it
// arrives first, and the later notes may not pass back over it.
TEST_F(BlockFixture, SortPlacesNotesOfOneTimeByKeyButNeverBeforeANonNote) {
    AddNote(blk, 0, 0, 64);
    AddNote(blk, 1, 0, 60);
    AddNote(blk, 2, 0, 67);
    AddCc(blk, 3, 0, 7, 100);
    EXPECT_EQ(Keys(blk), (std::vector<int>{60, 64, 67, 0}));

    CArticWrkBlk* other = AddBlock(trk, 1);
    AddCc(other, 10, 0, 7, 100);
    AddNote(other, 11, 0, 64);
    AddNote(other, 12, 0, 60);
    AddNote(other, 13, 0, 67);
    EXPECT_EQ(Keys(other), (std::vector<int>{0, 60, 64, 67}));
}

// The two key-60 notes at time 0 keep their arrival order, and note 3 at 240 goes ahead of note 2
// at 480: time decides before key.
TEST_F(BlockFixture, SortKeepsInsertionOrderOfEqualKeysAndAppendsLaterEvents) {
    AddNote(blk, 0, 0, 60);
    AddNote(blk, 1, 0, 60);
    AddNote(blk, 2, 480, 50);
    AddNote(blk, 3, 240, 70);
    EXPECT_EQ(Numbers(blk), (std::vector<ULONG>{0, 1, 3, 2}));
    // Every insertion recorded the event's list position.
    for (POSITION p = blk->GetHeadPos(); p;) {
        // GetNext advances p, so the node is saved first and compared with the position stored in
        // the event it returned.
        POSITION at = p;
        EXPECT_EQ(blk->GetNext(p)->GetPosEvnt(), at);
    }
}

TEST_F(BlockFixture, SortBeforeGoesAheadOfItsOwnTime) {
    // Controllers 0 to 3 at times 0, 480, 480 and 960, appended without sorting.
    for (ULONG i = 0; i < 4; ++i) blk->AddTail(NewEvnt(blk, i, 0xB0, i == 0 ? 0 : (i == 3 ? 960 : 480)), 1);
    CArticWrkEvnt* e = NewEvnt(blk, 9, 0xB0, 480);
    // Event 9 at 480 goes ahead of events 1 and 2 of the same time, so it takes index 1.
    POSITION pos = blk->SortBefore(e, 1);
    EXPECT_EQ(pos, blk->GetPos(1));
    EXPECT_EQ(Numbers(blk), (std::vector<ULONG>{0, 9, 1, 2, 3}));
}

TEST_F(BlockFixture, MoveReplacesAnEventAfterItsTimeWithoutKeyRule) {
    AddNote(blk, 0, 0, 60);
    CArticWrkEvnt* moved = AddNote(blk, 1, 100, 50);
    AddNote(blk, 2, 480, 70);
    // Moving note 1 from 100 to 480 puts it after note 2 of that time even though its key 50 is
    // lower than 70.
    moved->SetTime(480, 0);
    ASSERT_NE(blk->Move(moved), nullptr);
    EXPECT_EQ(Numbers(blk), (std::vector<ULONG>{0, 2, 1}));
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(1u, 1), moved);
}

TEST_F(BlockFixture, RemoveUnlinksWithoutDeleting) {
    CArticWrkEvnt* a = AddNote(blk, 0, 0, 60);
    AddNote(blk, 1, 10, 61);
    // The event leaves the list and loses its stored position but is not freed, so the test
    // deletes it itself.
    blk->Remove(a, nullptr);
    EXPECT_EQ(blk->GetCount(), 1);
    EXPECT_EQ(a->GetPosEvnt(), nullptr);
    EXPECT_EQ(blk->Move(a), nullptr);  // no list position: nothing to move
    delete a;
}

TEST_F(BlockFixture, ClearEvntListFreesEveryNumberAndLeavesAnEmptyUsableList) {
    // Keys cycle 60 to 64 so that the events are not all equal.
    for (ULONG i = 0; i < 300; ++i) AddNote(blk, i, INT64(i) * 10, 60 + int(i % 5));  // several node blocks
    CArticWrkEvntList* list = blk->GetEvntList();
    const uint32_t edits = list->GetEdits();
    blk->ClearEvntList();
    EXPECT_EQ(blk->GetEvntList(), list);  // the block keeps its own list
    EXPECT_EQ(blk->GetCount(), 0);
    EXPECT_EQ(blk->GetHeadPos(), nullptr);
    EXPECT_EQ(blk->GetTailPos(), nullptr);
    EXPECT_NE(list->GetEdits(), edits);  // a kept look-up over the list sees the change
    // No number from 0 to 299 is still registered after clearing.
    for (ULONG i = 0; i < 300; ++i) EXPECT_EQ(wrk.GetEvntInEvntPosArray(i, 0), nullptr) << i;
    // The emptied list takes new events.
    CArticWrkEvnt* again = AddNote(blk, 307, 480, 62);
    AddNote(blk, 308, 0, 60);
    // Note 308 at time 0 sorts ahead of note 307 at 480.
    EXPECT_EQ(Numbers(blk), (std::vector<ULONG>{308, 307}));
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(307u, 1), again);
    EXPECT_EQ(again->GetPosEvnt(), blk->GetTailPos());
}

TEST_F(BlockFixture, StartAndEndTime) {
    // An empty block reports kNoTime as start but 0 as end.
    EXPECT_EQ(blk->GetStartTime(), kNoTime);
    EXPECT_EQ(blk->GetEndTime(), 0);
    AddNote(blk, 0, 100, 60, 50);
    AddCc(blk, 1, 400, 7, 1);
    EXPECT_EQ(blk->GetStartTime(), 100);
    EXPECT_EQ(blk->GetEndTime(), 400);
    // The end covers a note's length: 380 + 100 = 480 passes the controller at 400.
    AddNote(blk, 2, 380, 60, 100);
    EXPECT_EQ(blk->GetEndTime(), 480);
    EXPECT_EQ(blk->HaveNote(), 1);
}

// With no condition recorded, a zero return comes with a default, while 1 means there is nothing
// to report.
TEST_F(BlockFixture, ConditionValuesWithNothingInForce) {
    _WRK_EVNT r;
    LONG a = -1, b = -1, c = -1;
    r.Status = 0x20;  // pitch-bend range
    EXPECT_EQ(blk->GetCondPos(r, 0, &a, &b, &c), 0);
    EXPECT_EQ(a, 2);
    r.Status = 0x90;
    a = b = -1;
    EXPECT_EQ(blk->GetCondPos(r, 0, &a, &b, &c), 1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    r.Status = 0xFF;
    r.MetaType = 0x58;
    EXPECT_EQ(blk->GetCondPos(r, 0, &a, &b, &c), 0);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 480);
    r.MetaType = 0x05;
    EXPECT_EQ(blk->GetCondPos(r, 0, &a, &b, &c), 1);
    r.Status = 0xB0;
    r.Post1 = 11;
    EXPECT_EQ(blk->GetCondPos(r, 0, &a, &b, &c), 0);
    EXPECT_EQ(a, 127);
}

TEST_F(BlockFixture, ConditionValuesInForce) {
    // Tempo without a time signature in force: 120 even with a tempo entry.
    CArticWrkEvnt* tempo = NewMeta(blk, 0, 0, 0x51, {0x07, 0xA1, 0x20});  // 500000 us per quarter
    blk->Sort(tempo, 1);
    EXPECT_EQ(blk->SetCondPos(tempo), 0);
    _WRK_EVNT tempoRec;
    tempoRec.Status = 0xFF;
    tempoRec.MetaType = 0x51;
    LONG a = 0, b = 0, c = 0;
    EXPECT_EQ(blk->GetCondPos(tempoRec, 100, &a, &b, &c), 0);
    EXPECT_EQ(a, 120);

    // Denominator power 3 gives eighths, so the beat is half of 480 ticks: 240.
    CArticWrkEvnt* beat = NewMeta(blk, 1, 0, 0x58, {6, 3, 12, 8});  // 6/8
    blk->Sort(beat, 1);
    blk->SetCondPos(beat);
    _WRK_EVNT beatRec;
    beatRec.Status = 0xFF;
    beatRec.MetaType = 0x58;
    EXPECT_EQ(blk->GetCondPos(beatRec, 100, &a, &b, &c), 0);
    EXPECT_EQ(a, 6);
    EXPECT_EQ(b, 240);
    // The tempo is now read with the 240-tick beat of the signature in force.
    BYTE tempoData[3] = {0x07, 0xA1, 0x20};
    WORD perEighth = 0, perQuarter = 0;
    // The two beat lengths must give different tempos, or the next check could not tell which beat
    // the block used.
    CArticUtil::GetTempo(tempoData, 240, &perEighth);
    CArticUtil::GetTempo(tempoData, 480, &perQuarter);
    ASSERT_NE(perEighth, perQuarter);
    EXPECT_EQ(blk->GetCondPos(tempoRec, 100, &a, &b, &c), 0);
    EXPECT_EQ(a, perEighth);

    // A range set by RPN 0/0, by data entry after RPN 0/0 and by a KV part parameter.
    _WRK_EVNT range;
    range.Status = 0x20;
    // An RPN 0/0 event carrying range 12 in Post3.
    CArticWrkEvnt* rpn = NewEvnt(blk, 2, 0x20, 480, 0, 0);
    rpn->SetPost3(12);
    blk->Sort(rpn, 1);
    blk->SetCondPos(rpn);
    // Controller 6 (data entry) with value 7 at 960.
    CArticWrkEvnt* dataEntry = NewEvnt(blk, 3, 0xB0, 960, 6, 7);
    blk->Sort(dataEntry, 1);
    EXPECT_EQ(blk->SetCondPosMulti(dataEntry, 0, 1), 0);  // another RPN selected: no entry
    EXPECT_EQ(blk->GetCondPos(range, 960, &a, &b, &c), 0);
    EXPECT_EQ(a, 12);
    blk->SetCondPosMulti(dataEntry, 0, 0);
    EXPECT_EQ(blk->GetCondPos(range, 960, &a, &b, &c), 0);
    EXPECT_EQ(a, 7);
    const BYTE kv[] = {0x43, 0x10, 0x4C, 0x08, 0x00, 0x23, 0x4C, 0xF7};
    CArticWrkEvnt* sys = NewEvnt(blk, 4, 0xF0, 1440);
    sys->SetSys(kv, sizeof kv);
    blk->Sort(sys, 1);
    blk->SetCondPosMulti(sys, 0x7F, 0x7F);
    // The range read at 1500 is 0x4C - 64 = 12, taken from the system-exclusive event at 1440
    // rather than the data entry's 7.
    EXPECT_EQ(blk->GetCondPos(range, 1500, &a, &b, &c), 0);
    EXPECT_EQ(a, 0x4C - 64);

    // The last note and the next one.
    CArticWrkEvnt* n1 = AddNote(blk, 5, 100, 60, 10, 90);
    CArticWrkEvnt* n2 = AddNote(blk, 6, 700, 62, 10, 80);
    blk->SetCondPos(n1);
    blk->SetCondPos(n2);
    _WRK_EVNT noteRec;
    noteRec.Status = 0x90;
    // At 500 the last note is the one at 100 and the next is the one at 700.
    EXPECT_EQ(blk->GetCondPos(noteRec, 500, &a, &b, &c), 0);
    EXPECT_EQ(a, 90);
    EXPECT_EQ(b, 100);
    EXPECT_EQ(blk->GetNextCondPos(noteRec, 500, &a, &b), 0);
    EXPECT_EQ(a, 80);
    EXPECT_EQ(b, 700);
    // At 700 there is no later note, so a nonzero return comes with both outputs zeroed.
    EXPECT_NE(blk->GetNextCondPos(noteRec, 700, &a, &b), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

TEST_F(BlockFixture, ShortOrZeroSignatureDataIsNotUsed) {
    _WRK_EVNT beatRec;
    beatRec.Status = 0xFF;
    beatRec.MetaType = 0x58;
    // A zero numerator leaves the default 4/4 with a 480-tick beat in force.
    CArticWrkEvnt* zero = NewMeta(blk, 0, 0, 0x58, {0, 2, 24, 8});
    blk->Sort(zero, 1);
    blk->SetCondPos(zero);
    LONG a = 0, b = 0, c = 0;
    EXPECT_EQ(blk->GetCondPos(beatRec, 0, &a, &b, &c), 0);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 480);
    CArticWrkEvnt* tempo = NewMeta(blk, 1, 0, 0x51, {0x07});  // one byte of three
    blk->Sort(tempo, 1);
    blk->SetCondPos(tempo);
    _WRK_EVNT tempoRec;
    tempoRec.Status = 0xFF;
    tempoRec.MetaType = 0x51;
    EXPECT_EQ(blk->GetCondPos(tempoRec, 0, &a, &b, &c), 0);
    EXPECT_EQ(a, 120);
}

TEST_F(BlockFixture, PositionArrayGrowsInStepsOfTwo) {
    auto* t1 = reinterpret_cast<POSITION>(uintptr_t(0x1000));
    auto* b1 = reinterpret_cast<POSITION>(uintptr_t(0x2000));
    EXPECT_EQ(blk->GetPosArray()->GetSize(), 2);
    // Recording the same pair twice keeps a single record.
    blk->SetPos(t1, b1);
    blk->SetPos(t1, b1);
    EXPECT_EQ(blk->IsPos(t1, b1), 1);
    int records = 0;
    for (int i = 0; i < blk->GetPosArray()->GetSize(); ++i) records += blk->GetPosArray()->GetAt(i) != nullptr;
    EXPECT_EQ(records, 1);
    // Index 5 needs six slots and index 6 needs eight: the array grows to the next even size.
    blk->SetPos(5, t1, nullptr);
    EXPECT_EQ(blk->GetPosArray()->GetSize(), 6);
    blk->SetPos(6, t1, nullptr);
    EXPECT_EQ(blk->GetPosArray()->GetSize(), 8);
    POSITION trkPos = nullptr, blkPos = b1;
    EXPECT_EQ(blk->GetPos(5, &trkPos, &blkPos), 1);
    EXPECT_EQ(trkPos, t1);
    EXPECT_EQ(blkPos, nullptr);
}

TEST_F(BlockFixture, BlockLine) {
    CArticWrkBlk named(trk, 3);
    named.SetPartMode(2);
    named.SetBlkName("Bass");
    named.SetPos(0, reinterpret_cast<POSITION>(uintptr_t(0x1a2b)), nullptr);
    CStringList list;
    EXPECT_EQ(named.GetStrList(list, 0, 0), 0);
    // The recorded position is printed as eight hex digits.
    EXPECT_EQ(list.GetHead(), "BLK:3, DrumS1, name=\"Bass\", posTrk0=0x00001a2b");
}

TEST_F(BlockFixture, CopiesRegisterTheirEventsAndTheTimeline) {
    CArticWrkEvnt* note = AddNote(blk, 0, 0, 60);
    blk->SetCondPos(note);
    blk->SetPos(reinterpret_cast<POSITION>(uintptr_t(8)), nullptr);

    CArticWrkTrk* trk2 = AddTrack(wrk, 2);
    CArticWrkBlk* fresh = AddBlock(trk2);
    // The block is on another track, but event number 0 is already taken in the work, so the copy
    // gets 1, is linked from the original, carries the position record, and its note condition is
    // found.
    fresh->CopyBlkByNewEvntNo(*blk, 1);
    ASSERT_EQ(fresh->GetCount(), 1);
    CArticWrkEvnt* copy = fresh->Get(0);
    EXPECT_EQ(copy->GetEvntNo(), 1u);  // number 0 is taken
    EXPECT_EQ(note->GetSeqWrkEvnt(), copy);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(1u, 1), copy);
    EXPECT_EQ(fresh->IsPos(reinterpret_cast<POSITION>(uintptr_t(8)), nullptr), 1);
    CArticWrkEvnt* entry = nullptr;
    EXPECT_EQ(fresh->GetCond()->GetEvntNote(0, &entry), 0);
}
