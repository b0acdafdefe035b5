/*
 * These tests cover the table that maps event numbers to the events of a CArticWrk. They check how
 * the table grows and refuses oversized numbers, how duplicate numbers are rejected or moved, and
 * that the cached registration check agrees with the table. They also cover renumbering in time
 * order and walking the table by number, time, measure and area. Fixtures build a work with tracks
 * and blocks through the WorkFixture helpers, add events that usually register as they are
 * appended, and then query the table. Other tests cover chord and rest searches, list text and the
 * loss of the measure block.
 */
#include <gtest/gtest.h>

#include "services/ArticErr.h"
#include "engine/work/ArticPos.h"
#include "engine/work/ArticWrkUtil.h"
#include "WorkFixture.h"

using namespace wrktest;

// Members are initialised in declaration order, so wrk must stay above trk, and trk above blk:
// each helper call uses the member declared before it.
struct NumberFixture : ::testing::Test {
    CArticWrk wrk;
    CArticWrkTrk* trk = AddTrack(wrk, 1);
    CArticWrkBlk* blk = AddBlock(trk);
    // The size counts slots, not registered events, so it can exceed the number of events by any
    // amount the growth rule leaves over.
    int TableSize() const { return wrk.GetEvntPosArray()->GetSize(); }
};

// The table always holds an even number of slots, at least one more than the highest number.
// Number 5 needs 6 slots, giving 6. Number 6 needs 7, which rounds up to 8.
TEST_F(NumberFixture, TableGrowsInStepsOfTwo) {
    EXPECT_EQ(TableSize(), 2);
    AddNote(blk, 5, 0, 60);
    EXPECT_EQ(TableSize(), 6);
    AddNote(blk, 6, 10, 60);
    EXPECT_EQ(TableSize(), 8);
    EXPECT_EQ(wrk.GetHighEvntNo(), 6u);
    // GrownTableSize(current, number) returns the same size as the live table: index 2 or 3 both
    // need a size of 4, and an empty table with number 0 still gets 2.
    EXPECT_EQ(CArticWrk::GrownTableSize(2, 2), 4);
    EXPECT_EQ(CArticWrk::GrownTableSize(2, 3), 4);
    EXPECT_EQ(CArticWrk::GrownTableSize(0, 0), 2);
}

// A second event with a taken number is refused. The error store receives the error plus a detail
// line, and the first event keeps the record.
TEST_F(NumberFixture, DuplicateNumberFailsOrMovesToAFreeNumber) {
    CArticErr::Clear();
    CArticWrkEvnt* original = AddNote(blk, 5, 0, 60);
    // Added with 0 the event is not registered by AddTail, so SetEvntPos below is the call that
    // meets the duplicate.
    CArticWrkEvnt* dup = NewEvnt(blk, 5, 0x90, 10, 62, 100, 10);
    blk->AddTail(dup, 0);
    EXPECT_EQ(wrk.SetEvntPos(dup), 1);
    EXPECT_EQ(dup->GetErrKind(), 3);  // one message, on the duplicate
    // The error and the duplicate's dump line as its detail.
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);
    CStringList details;
    CArticErr::GetMsgStrList(details);
    EXPECT_EQ(Lines(details), (std::vector<CString>{"w5:1/1/0, Note, D3, 10, 100"}));
    const CString shown = CArticErr::GetErrDlg()->GetAllMsg();
    // The error heads the shown text, so it is found at 0. The reason, the number and the class
    // name may appear anywhere after it.
    EXPECT_EQ(shown.Find("中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄのﾎﾟｼﾞｼｮﾝ配列登録でｴﾗｰが発生した。\r"), 0);
    EXPECT_GE(shown.Find("ｲﾍﾞﾝﾄを多重に登録しようとしています。"), 0);
    EXPECT_GE(shown.Find("ｲﾍﾞﾝﾄ番号 = 5"), 0);
    EXPECT_GE(shown.Find("CArticWrkEvnt"), 0);
    // The refused registration must neither replace the record nor grow the table.
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(5u, 1), original);
    EXPECT_EQ(TableSize(), 6);

    // The refused duplicate sits only in the block's list, so the test unlinks and deletes it,
    // then releases the error store.
    blk->Remove(dup->GetPosEvnt());
    delete dup;
    CArticErr::Delete();
}

// Whether an event is registered answers from a count kept with the table:
// after every kind of change it must agree with a look at every record.
TEST_F(NumberFixture, RegisteredEventsFollowEveryChangeOfTheTable) {
    CArticWrkEvnt* a = AddNote(blk, 1, 0, 60);
    CArticWrkEvnt* b = AddNote(blk, 2, 10, 61);
    CArticWrkEvnt* c = AddNote(blk, 3, 20, 62);
    // The twin shares b's number but was never registered, so only an address comparison tells
    // them apart.
    CArticWrkEvnt* twin = NewEvnt(blk, 2, 0x90, 30, 63, 100, 10);  // b's number, not registered
    blk->AddTail(twin, 0);
    // With a null block this event can still be registered, which tests a record that belongs to
    // no block.
    CArticWrkEvnt* loose = new CArticWrkEvnt(nullptr, 7);  // in no block
    const std::vector<CArticWrkEvnt*> all = {a, b, c, twin, loose};
    // Brute-force reference: an event counts as held only if some slot's record points at its
    // address. IsEvntPos must give the same answer after each change.
    const auto check = [&](const char* step) {
        for (CArticWrkEvnt* e : all) {
            int held = 0;
            const CArticPosArray* table = wrk.GetEvntPosArray();
            for (int i = 0; i < table->GetSize(); ++i)
                if (table->GetAt(i) && table->GetAt(i)->GetWrkEvnt() == e) held = 1;
            EXPECT_EQ(wrk.IsEvntPos(e), held) << step << ", event " << e->GetEvntNo();
        }
    };
    check("registered");
    EXPECT_EQ(wrk.IsEvntPos(twin), 0);
    // ResetEvntPos with an event rewrites the record for that event's number, so b drops out and
    // the twin comes in.
    ASSERT_EQ(wrk.ResetEvntPos(twin), 0);  // number 2's record now holds the twin
    check("record taken over");
    EXPECT_EQ(wrk.IsEvntPos(b), 0);
    ASSERT_EQ(wrk.ResetEvntPos(b), 0);
    check("record given back");
    EXPECT_EQ(wrk.IsEvntPos(b), 1);
    // ResetEvntPos with a bare number empties that slot, leaving c unregistered while its number
    // stays in the table.
    ASSERT_EQ(wrk.ResetEvntPos(3u), 0);  // emptied
    check("record emptied");
    EXPECT_EQ(wrk.IsEvntPos(c), 0);
    ASSERT_EQ(wrk.SetEvntPos(loose), 0);  // a record of no block
    check("free event");
    EXPECT_EQ(wrk.IsEvntPos(loose), 1);
    // DeleteEvntPos removes a's own record, which the next check and the IsEvntPos call must both
    // reflect.
    ASSERT_EQ(wrk.DeleteEvntPos(a), 0);
    check("record deleted");
    EXPECT_EQ(wrk.IsEvntPos(a), 0);
    ASSERT_EQ(wrk.ResetAllEvntPos(), 0);  // deletes the free event's record and the event
    EXPECT_EQ(wrk.IsEvntPos(loose), 0);   // compares the address only
    // After the reset only b remains registered: a's record was deleted, c's emptied, and the
    // twin's given back to b.
    for (CArticWrkEvnt* e : {a, b, c, twin}) EXPECT_EQ(wrk.IsEvntPos(e), e == b ? 1 : 0);
    wrk.Clear();  // the events go with their block: addresses are compared only
    for (CArticWrkEvnt* e : {a, b, c, twin}) EXPECT_EQ(wrk.IsEvntPos(e), 0);
    // Emptied, the work data counts the events registered in it again.
    CArticWrkBlk* again = AddBlock(AddTrack(wrk, 1));
    CArticWrkEvnt* d = AddNote(again, 1, 0, 64);
    EXPECT_EQ(wrk.IsEvntPos(d), 1);
    ASSERT_EQ(wrk.ResetEvntPos(1u), 0);
    EXPECT_EQ(wrk.IsEvntPos(d), 0);
    ASSERT_EQ(wrk.ResetEvntPos(d), 0);
    EXPECT_EQ(wrk.IsEvntPos(d), 1);
}

TEST_F(NumberFixture, ChangeEvntNoTakesTheFirstFreeNumberAboveTheHighest) {
    AddNote(blk, 0, 0, 60);
    AddNote(blk, 5, 10, 61);  // table of 6
    AddNote(blk, 7, 20, 62);  // table of 8, highest 7
    ASSERT_EQ(TableSize(), 8);
    // Bring the highest number back to 5 with 6 and 7 free.
    CArticWrkEvnt* seven = wrk.GetEvntInEvntPosArray(7u, 1);
    // Deleting the event leaves slot 7 empty; until the reset below drops it, the highest number
    // stays 7.
    blk->Remove(seven->GetPosEvnt());
    delete seven;
    wrk.ResetAllEvntPos();  // drops the emptied entry 7
    EXPECT_EQ(wrk.GetHighEvntNo(), 5u);
    // With ChangeEvntNo(1), appending a duplicate moves it to a free number. With 5 highest and
    // slots 6 and 7 free in a table of 8, the duplicate numbered 5 becomes 6.
    wrk.ChangeEvntNo(1);
    CArticWrkEvnt* dup = NewEvnt(blk, 5, 0x90, 30, 65, 100, 10);
    blk->AddTail(dup, 1);
    EXPECT_EQ(dup->GetEvntNo(), 6u);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(6u, 1), dup);
}

TEST_F(NumberFixture, FreeNumbers) {
    EXPECT_EQ(wrk.GetFreeEvntNo(), 1u);  // slot 1 is the only one above the highest (0)
    AddNote(blk, 0, 0, 60);
    AddNote(blk, 1, 0, 61);
    EXPECT_EQ(wrk.GetFreeEvntNo(), 2u);  // every slot above the highest taken: the size
    EXPECT_EQ(wrk.GetFreeEvntNo(1), 2u);
    // A requested number is returned as it stands when it is at or beyond the table size. Here 9
    // exceeds the size of 2.
    EXPECT_EQ(wrk.GetFreeEvntNo(9), 9u);
    AddNote(blk, 3, 0, 62);
    // Number 3 grows the table to 4 with nothing free above 3, so the answer is the size, 4.
    EXPECT_EQ(wrk.GetFreeEvntNo(), 4u);
}

// Deleting an event that holds no record, whether a failed duplicate or a copy, must leave the
// record for its number pointing at the registered original.
TEST_F(NumberFixture, DeletingAFailedDuplicateLeavesTheOriginalReachable) {
    CArticWrkEvnt* original = AddNote(blk, 2, 0, 60);
    CArticWrkEvnt* dup = NewEvnt(blk, 2, 0x90, 10, 62, 100, 10);
    blk->AddTail(dup, 1);  // registration fails
    blk->Remove(dup->GetPosEvnt());
    delete dup;
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(2u, 1), original);
    // Starting from 0, slot 1 is empty, so the next event by number is the original at 2.
    EXPECT_EQ(wrk.GetNextEvntInEvntPosArray(0u, 0), original);

    // An unregistered copy (as event lists make them) behaves the same.
    auto* copy = new CArticWrkEvnt(blk, 2);
    *copy = *original;
    // The copy carries number 2 after assignment, yet deleting it leaves record 2 untouched.
    delete copy;
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(2u, 1), original);
    CArticWrkEvnt* got = nullptr;
    EXPECT_EQ(wrk.GetEvntPos(2u, &got), 0);
    EXPECT_EQ(got, original);

    // Deleting the event itself empties its entry.
    EXPECT_EQ(wrk.DeleteEvnt(original), 0);
    // DeleteEvnt also takes the event out of its block, so both the slot and the block end up
    // empty.
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(2u, 0), nullptr);
    EXPECT_EQ(blk->GetCount(), 0);
}

TEST_F(NumberFixture, RenumberFollowsTimeOrder) {
    CArticWrkTrk* trk2 = AddTrack(wrk, 2);
    CArticWrkBlk* blk2 = AddBlock(trk2);
    AddNote(blk, 10, 0, 67);
    AddNote(blk, 11, 0, 60);
    AddNote(blk2, 12, 0, 50);
    AddCc(blk, 13, 240, 7, 1);
    AddNote(blk2, 14, 120, 70);
    // Renumber orders every block by time. At time 0 the keys 50, 60 and 67 take numbers 0 to 2,
    // the note at 120 takes 3 and the controller at 240 takes 4.
    EXPECT_EQ(wrk.Renumber(), 0);
    // Notes of one time by ascending key, across the tracks.
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(0u, 1)->GetPost1(), 50);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(1u, 1)->GetPost1(), 60);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(2u, 1)->GetPost1(), 67);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(3u, 1)->GetTime(), 120);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(4u, 1)->GetStatus(), 0xB0);
    EXPECT_EQ(wrk.GetHighEvntNo(), 4u);
}

// Renumbering merges every block into time order through an insertion that
// remembers where the last event went: the order must be the one insertion
// after insertion from the tail gives, over blocks whose own lists are out of
// order, with many events of one time (notes of several keys, controllers).
TEST_F(NumberFixture, RenumberMatchesInsertionFromTheTail) {
    std::vector<CArticWrkBlk*> blks{blk, AddBlock(trk), AddBlock(AddTrack(wrk, 2)), AddBlock(AddTrack(wrk, 3))};
    // A fixed seed with a linear congruential step makes each run draw the same events, so a
    // failure repeats.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The result is taken from the bits above 16, reduced modulo n.
        return (seed >> 16) % n;
    };
    ULONG no = 0;
    for (CArticWrkBlk* b : blks) {
        const bool nearlyInOrder = b != blks[2];
        for (int i = 0; i < 60; ++i) {
            // Three blocks advance by 40 every third event with a random extra 40. The third block
            // draws any of 25 multiples of 40 and lands far out of order.
            const INT64 time = nearlyInOrder ? INT64(i / 3) * 40 + INT64(next(2)) * 40 : INT64(next(25)) * 40;
            // Roughly a quarter of the events are controllers; the rest are notes on two status
            // values.
            const BYTE status = next(4) == 0 ? 0xB0 : next(5) == 0 ? 0x91 : 0x90;
            // Appending with 1 registers each event under a fresh, increasing number, so every
            // event is in the table before Renumber.
            b->AddTail(NewEvnt(b, no++, status, time, BYTE(50 + next(6)), 100, 10), 1);
        }
    }
    // The reference order comes from SortByTime applied one event at a time, block after block, in
    // list order.
    CArticWrkEvntList expected;
    for (CArticWrkBlk* b : blks)
        for (POSITION p = b->GetHeadPos(); p;) CArticWrkUtil::SortByTime(&expected, b->GetNext(p));
    ASSERT_EQ(wrk.Renumber(), 0);
    ULONG n = 0;
    // Number n must name the n-th event of the reference list, and the count must match every
    // event created.
    for (POSITION p = expected.GetHeadPosition(); p; ++n) ASSERT_EQ(wrk.GetEvntInEvntPosArray(n, 1), expected.GetNext(p)) << n;
    EXPECT_EQ(n, no);
    // The list holds only pointers; the events stay in their blocks.
    expected.RemoveAll();

    // The insertion on its own, into a list already holding events: in time
    // order it continues from them; out of order every event is put as
    // SortByTime puts it.
    for (const bool startInOrder : {true, false}) {
        // The starting events are either ascending (0, 80, 80, 400) or reversed, so the inserter
        // must cope with a list that does not end at its latest time.
        CArticWrkEvntList mine, theirs;
        std::vector<CArticWrkEvnt*> made;
        const INT64 starts[] = {0, 80, 80, 400};
        for (int i = 0; i < 4; ++i) {
            made.push_back(NewEvnt(blk, 1000 + ULONG(i), 0x90, startInOrder ? starts[i] : starts[3 - i], 60, 100, 10));
            mine.AddTail(made.back());
            theirs.AddTail(made.back());
        }
        // The inserter keeps a place in mine between calls; theirs gets the same events through
        // SortByTime alone for comparison.
        CArticWrkTimeOrderedInsert insert(&mine);
        for (int i = 0; i < 80; ++i) {
            made.push_back(NewEvnt(blk, 2000 + ULONG(i), next(3) ? 0x90 : 0xB0, INT64(next(12)) * 40, BYTE(55 + next(8)), 1, 10));
            insert.Insert(made.back());
            CArticWrkUtil::SortByTime(&theirs, made.back());
        }
        std::vector<CArticWrkEvnt*> a, b;
        for (POSITION p = mine.GetHeadPosition(); p;) a.push_back(mine.GetNext(p));
        for (POSITION p = theirs.GetHeadPosition(); p;) b.push_back(theirs.GetNext(p));
        EXPECT_EQ(a, b) << startInOrder;
        mine.RemoveAll();
        theirs.RemoveAll();
        // These events were never appended to a block, so the test deletes them itself.
        for (CArticWrkEvnt* e : made) delete e;
    }
}

TEST_F(NumberFixture, SortTrkListMakesNumberOrderTimeOrder) {
    // Events placed out of order (as a time edit leaves them).
    const INT64 times[] = {480, 0, 960, 0};
    const BYTE keys[] = {60, 67, 62, 60};
    // Numbers 0 to 3 are given in list order while the times run 480, 0, 960, 0, so number order
    // starts out unlike time order.
    for (ULONG i = 0; i < 4; ++i) blk->AddTail(NewEvnt(blk, i, 0x90, times[i], keys[i], 100, 10), 1);
    CArticWrkEvnt* cc = NewEvnt(blk, 4, 0xB0, 0, 7, 1);
    blk->AddTail(cc, 1);
    // SortTrkList reorders the block by time and reassigns numbers so that numbering follows the
    // new order.
    EXPECT_EQ(wrk.SortTrkList(), 0);
    EXPECT_EQ(Numbers(blk), (std::vector<ULONG>{0, 1, 2, 3, 4}));
    std::vector<INT64> byNumber;
    for (ULONG n = 0; n < 5; ++n) byNumber.push_back(wrk.GetEvntInEvntPosArray(n, 1)->GetTime());
    EXPECT_EQ(byNumber, (std::vector<INT64>{0, 0, 0, 480, 960}));
    // At time 0: 67, 60 and the controller; 60 passes 67 but never the controller.
    EXPECT_EQ(Keys(blk), (std::vector<int>{60, 67, 0, 60, 62}));
    // Every event's stored list position must match the position it now occupies.
    for (POSITION p = blk->GetHeadPos(); p;) {
        POSITION at = p;
        CArticWrkEvnt* e = blk->GetNext(p);
        EXPECT_EQ(e->GetPosEvnt(), at);
    }
}

// Numbers 0..5 on two tracks; track 2 is not selected.
struct NavFixture : ::testing::Test {
    // Times are 0, 0, 240, 480, 960 and 1920 for numbers 0 to 5. Only u2 is on the unselected
    // track.
    CArticWrk wrk;
    CArticWrkTrk* sel = AddTrack(wrk, 1, 1);
    CArticWrkTrk* unsel = AddTrack(wrk, 2, 0);
    CArticWrkBlk* a = AddBlock(sel);
    CArticWrkBlk* b = AddBlock(unsel);
    CArticWrkEvnt* n0 = AddNote(a, 0, 0, 60);
    CArticWrkEvnt* c1 = AddCc(a, 1, 0, 7, 100);
    CArticWrkEvnt* u2 = AddNote(b, 2, 240, 40);
    CArticWrkEvnt* n3 = AddNote(a, 3, 480, 62);
    CArticWrkEvnt* c4 = AddCc(a, 4, 960, 7, 90);
    CArticWrkEvnt* n5 = AddNote(a, 5, 1920, 64);
};

TEST_F(NavFixture, NextAndPreviousByNumber) {
    // The plain walk from 0 returns c1, the next number. The calls that follow skip c1, and the
    // Wrk variants also skip u2.
    EXPECT_EQ(wrk.GetNextEvntInEvntPosArray(0u, 0), c1);
    EXPECT_EQ(wrk.GetNextEvntInEvntPosArray(0u, 1), u2);  // any track
    EXPECT_EQ(wrk.GetWrkNextEvntInEvntPosArray(0u, 1), n3);  // selected tracks only
    EXPECT_EQ(wrk.GetWrkNextEvntInEvntPosArray(0u, 2, 1), n5);
    EXPECT_EQ(wrk.GetWrkNextEvntInEvntPosArray(0u, 0, 1), nullptr);
    EXPECT_EQ(wrk.GetPrevEvntInEvntPosArray(5u, 1), n3);
    EXPECT_EQ(wrk.GetWrkPrevEvntInEvntPosArray(3u, 1), n0);
    EXPECT_EQ(wrk.GetPrevEvntInEvntPosArray(0u, 0), nullptr);
    CArticWrkEvnt* out = nullptr;
    // Past the last number no event exists, so the call returns 0 and leaves out null. The
    // backward walk from 5 returns 1 and gives c4.
    EXPECT_EQ(wrk.GetNextEvntInEvntPosArray(5u, 0, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(wrk.GetWrkPrevEvntInEvntPosArray(5u, 0, &out), 1);
    EXPECT_EQ(out, c4);

    CArticWrkEvntList list;
    // A walk that collects three events from 2 finds 3, 4 and 5 and returns 0. From 3 only 4 and 5
    // remain, so it returns 1 with two, and a count of 0 also returns 1.
    EXPECT_EQ(wrk.GetNextEvntInEvntPosArray(2u, 3, 0, &list), 0);
    EXPECT_EQ(list.GetCount(), 3);
    CArticWrkEvntList two;
    EXPECT_EQ(wrk.GetNextEvntInEvntPosArray(3u, 3, 0, &two), 1);
    EXPECT_EQ(two.GetCount(), 2);
    EXPECT_EQ(wrk.GetNextEvntInEvntPosArray(3u, 0, 0, &two), 1);
}

// A registered event with no block is kept in the table, but walks and lookups with the flag 1
// pass over it.
TEST_F(NavFixture, FreeEventsAreNeverVisited) {
    auto* loose = new CArticWrkEvnt(nullptr, 6);
    loose->SetStatus(0x90);
    EXPECT_EQ(wrk.SetEvntPos(loose), 0);
    EXPECT_EQ(wrk.GetNextEvntInEvntPosArray(5u, 0), nullptr);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(6u, 1), nullptr);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(6u, 0), loose);
    // The reset deletes the blockless event, and the highest number falls back to 5.
    EXPECT_EQ(wrk.ResetAllEvntPos(), 0);  // deletes the free event with its record
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(6u, 0), nullptr);
    EXPECT_EQ(wrk.GetHighEvntNo(), 5u);
}

TEST_F(NavFixture, FirstLastAndBarWalks) {
    EXPECT_EQ(wrk.GetFirstEvntInEvntPosArray(1), n0);
    EXPECT_EQ(wrk.GetLastEvntInEvntPosArray(0), n5);
    CArticWrkEvntList first;
    EXPECT_EQ(wrk.GetFirstEvntInEvntPosArray(3, 1, &first), 0);
    EXPECT_EQ(first.GetTail(), n3);  // any track: 0, 2, 3
    // Without a measure block bar/beat/tick stay at their defaults, so set them.
    n5->SetMeas(2, 1, 0);
    c4->SetMeas(1, 3, 0);
    // With n0 in the default measure, c4 set to bar 1 and n5 to bar 2, the last event of n0's
    // measure is c4, and n5 is alone in its own.
    EXPECT_EQ(wrk.GetLastEvntInEvntPosArray(n0, 0), c4);
    EXPECT_EQ(wrk.GetFirstEvntInEvntPosArray(n5, 1), n5);
    CArticWrkEvntList bar1;
    EXPECT_EQ(wrk.GetSameMeasWrkEvntInEvntPosArray(1, 0, &bar1), 0);
    EXPECT_EQ(bar1.GetCount(), 4);  // 0, 1, 3, 4 (2 is unselected)
    CArticWrkEvntList area;
    // The area from 0 to 480 yields two events, and a start above the end returns 1.
    EXPECT_EQ(wrk.GetAreaWrkEvntInEvntPosArray(0, 480, 1, &area), 0);
    EXPECT_EQ(area.GetCount(), 2);
    EXPECT_EQ(wrk.GetAreaWrkEvntInEvntPosArray(10, 0, 1, &area), 1);
}

TEST_F(NavFixture, NextByTime) {
    EXPECT_EQ(wrk.GetNextTimeInEvntPosArray(INT64(0), 1), n3);  // 2 is on an unselected track
    EXPECT_EQ(wrk.GetWrkNextTimeInEvntPosArray(INT64(0), 1), u2);
    CArticWrkEvnt* out = nullptr;
    // The ULONG and INT64 overloads both search by time: after 960 comes n5 at 1920 with return 1,
    // and after 1920 nothing remains, giving 0.
    EXPECT_EQ(wrk.GetNextTimeInEvntPosArray(ULONG(960), 0, &out), 1);
    EXPECT_EQ(out, n5);
    EXPECT_EQ(wrk.GetNextTimeInEvntPosArray(ULONG(1920), 0, &out), 0);
}

TEST(ArticWrkNav, ChordPartnersNeedMoreOverlapThanTheWindow) {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    CArticWrkEvnt* base = NewEvnt(blk, 0, 0x90, 0, 60, 100, 480);
    blk->AddTail(base, 1);
    CArticWrkEvnt* late = NewEvnt(blk, 1, 0x90, 475, 64, 100, 125);  // overlap 5
    blk->AddTail(late, 1);
    CArticWrkEvnt* full = NewEvnt(blk, 2, 0x90, 0, 67, 100, 480);  // overlap 480
    blk->AddTail(full, 1);
    // base spans 0 to 480, late 475 to 600 and full 0 to 480. With a window of 10, late's overlap
    // of 5 is not enough, so full is returned; with a window of 0 nothing is.
    EXPECT_EQ(wrk.GetWrkNextChordEvntInEvntPosArray(0u, 10), full);
    EXPECT_EQ(wrk.GetWrkNextChordEvntInEvntPosArray(0u, 0), nullptr);

    CArticWrk prev;
    CArticWrkBlk* pb = AddBlock(AddTrack(prev, 1));
    CArticWrkEvnt* wide = NewEvnt(pb, 0, 0x90, 0, 60, 100, 960);   // overlap 480
    CArticWrkEvnt* brief = NewEvnt(pb, 1, 0x90, 0, 62, 100, 485);  // overlap 5
    CArticWrkEvnt* note = NewEvnt(pb, 2, 0x90, 480, 64, 100, 480);
    pb->AddTail(wide, 1);
    pb->AddTail(brief, 1);
    pb->AddTail(note, 1);
    // note spans 480 to 960, wide 0 to 960 and brief 0 to 485. Only wide overlaps by more than 10,
    // until its gate of 100 ends it at 100.
    EXPECT_EQ(prev.GetWrkPrevChordEvntInEvntPosArray(2u, 10), wide);
    wide->SetGateTime(100);
    EXPECT_EQ(prev.GetWrkPrevChordEvntInEvntPosArray(2u, 10), nullptr);
}

TEST(ArticWrkNav, RestBeforeANote) {
    struct Case { std::vector<std::pair<INT64, INT64>> earlier; INT64 rest; };
    // Each case lists earlier notes as time and gate before a note at 960; the expected rest is
    // the gap from the latest end to 960.
    const Case cases[] = {
        {{{0, 240}, {240, 480}}, 240},  // notes 0-240 and 240-720 before 960
        {{{480, 520}}, 0},               // 480-1000 still sounds at 960
        {{}, 0},
    };
    for (const auto& c : cases) {
        CArticWrk wrk;
        CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
        ULONG no = 0;
        for (auto [time, gate] : c.earlier) blk->AddTail(NewEvnt(blk, no++, 0x90, time, 60, 100, gate), 1);
        blk->AddTail(NewEvnt(blk, no, 0x90, 960, 62, 100, 100), 1);
        INT64 rest = -1;
        EXPECT_EQ(wrk.GetWrkPrevRestInEvntPosArray(no, &rest), 0);
        EXPECT_EQ(rest, c.rest);
    }
    CArticWrk empty;
    INT64 rest = 5;
    // A work with no events returns 1 and still sets rest to 0.
    EXPECT_EQ(empty.GetWrkPrevRestInEvntPosArray(0u, &rest), 1);
    EXPECT_EQ(rest, 0);
}

TEST(ArticWrkNav, ListTextNamesRegisteredEvents) {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    CArticWrkEvnt* a = AddNote(blk, 12, 0, 60);
    CArticWrkEvnt* b = AddNote(blk, 13, 10, 60);
    CArticWrkEvnt loose(nullptr, 14);
    CArticWrkEvntList list;
    list.AddTail(a);
    list.AddTail(b);
    list.AddTail(&loose);
    CString text;
    EXPECT_EQ(CArticWrkUtil::GetWrkEvntListParam(&wrk, &list, text), 0);
    EXPECT_EQ(text, "3{:w12,:w13,:w??}");
    CArticWrkEvntList empty;
    CArticWrkUtil::GetWrkEvntListParam(&wrk, &empty, text);
    EXPECT_EQ(text, "0{}");
    CArticWrkEvntList withNull;
    withNull.AddTail(static_cast<CArticWrkEvnt*>(nullptr));
    withNull.AddTail(a);
    CArticWrkUtil::GetWrkEvntListParam(&wrk, &withNull, text);
    // The null entry is counted in the total but produces no item.
    EXPECT_EQ(text, "2{:w12}");
    // Without a work to look numbers up in, the call returns 1.
    EXPECT_EQ(CArticWrkUtil::GetWrkEvntListParam(nullptr, &list, text), 1);
}

TEST_F(NumberFixture, NumbersBeyondTheTableLimitAreRefused) {
    // A number read from a text dump must not make the table grow without bound.
    CArticWrkEvnt* huge = NewEvnt(blk, 2000000000u, 0x90, 0, 60, 100, 10);
    blk->AddTail(huge, 0);
    EXPECT_EQ(wrk.SetEvntPos(huge), 1);
    EXPECT_EQ(TableSize(), 2);
    // 2,000,000,000 is refused and the table stays at 2 slots. 100,000 is accepted and needs
    // 100,001 slots, which rounds up to 100,002.
    CArticWrkEvnt* high = NewEvnt(blk, 100000, 0x90, 0, 61, 100, 10);
    blk->AddTail(high, 0);
    EXPECT_EQ(wrk.SetEvntPos(high), 0);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(100000u, 1), high);
    EXPECT_EQ(TableSize(), 100002);
}

TEST_F(NumberFixture, DeleteEvntPosOnlyRemovesTheEventsOwnRecord) {
    CArticWrkEvnt* original = AddNote(blk, 1, 0, 60);
    CArticWrkEvnt twin(blk, 1);
    // The twin has the original's number but no record of its own, so the call returns 1 and
    // record 1 keeps the original.
    EXPECT_EQ(wrk.DeleteEvntPos(&twin), 1);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(1u, 1), original);
    EXPECT_EQ(wrk.IsEvntPos(&twin), 0);
    EXPECT_EQ(wrk.DeleteEvnt(&twin), 1);  // not in any block
    // Only the event that owns the record empties it.
    EXPECT_EQ(wrk.DeleteEvntPos(original), 0);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(1u, 0), nullptr);
}

TEST(ArticWrkMeasure, DeletingTheMeasureBlockForgetsIt) {
    CArticWrk wrk;
    CArticWrkTrk* trk = AddTrack(wrk, 0);
    CArticWrkBlk* meas = AddBlock(trk);
    wrk.SetMeasBlk(meas);
    AddBeat(meas, 0, 0, 3, 2, 1);
    trk->Remove(meas, nullptr);
    delete meas;
    // Deleting the block that was set as the measure block clears the work's reference to it.
    EXPECT_EQ(wrk.GetMeasBlk(), nullptr);
    INT64 t = 0;
    // Without a measure block, converting bar 2, beat 1, tick 0 to a time fails and returns 1.
    EXPECT_EQ(wrk.GetEvntTime(2, 1, 0, &t), 1);
}
