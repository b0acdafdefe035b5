// The time-ordered list of all events that renumbering builds: it must be the
// list CArticWrkUtil::SortByTime makes when every event is placed in turn.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/work/ArticWrkUtil.h"
#include "engine/work/WorkFixture.h"

namespace {

// Every event of the work data placed with SortByTime, tracks, blocks and
// events in list order: the step-by-step list.
std::vector<CArticWrkEvnt*> PlacedOneByOne(const CArticWrk& wrk) {
    CArticWrkEvntList list;
    for (POSITION tp = wrk.GetHeadPos(); tp;) {
        CArticWrkTrk* trk = wrk.GetNext(tp);
        for (POSITION bp = trk->GetHeadPos(); bp;) {
            CArticWrkBlk* blk = trk->GetNext(bp);
            for (POSITION ep = blk->GetHeadPos(); ep;) CArticWrkUtil::SortByTime(&list, blk->GetNext(ep));
        }
    }
    std::vector<CArticWrkEvnt*> out;
    for (POSITION p = list.GetHeadPosition(); p;) out.push_back(list.GetNext(p));
    return out;
}

// Renumbers the work data: the events in the order of their new numbers.
std::vector<CArticWrkEvnt*> Renumbered(CArticWrk& wrk, size_t count) {
    EXPECT_EQ(wrk.Renumber(), 0);
    std::vector<CArticWrkEvnt*> out(count, nullptr);
    for (POSITION tp = wrk.GetHeadPos(); tp;) {
        CArticWrkTrk* trk = wrk.GetNext(tp);
        for (POSITION bp = trk->GetHeadPos(); bp;) {
            CArticWrkBlk* blk = trk->GetNext(bp);
            for (POSITION ep = blk->GetHeadPos(); ep;) {
                CArticWrkEvnt* e = blk->GetNext(ep);
                if (e->GetEvntNo() < count) out[e->GetEvntNo()] = e;
            }
        }
    }
    return out;
}

// Tracks of one or two blocks whose events sit in their lists in any order:
// few times, so that many share one; notes of few keys, controllers and metas.
void FillRandomly(CArticWrk& wrk, unsigned seed) {
    std::mt19937 random(seed);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    ULONG no = 0;
    for (ULONG t = 0; t < 4; ++t) {
        CArticWrkTrk* trk = wrktest::AddTrack(wrk, t);
        for (int b = 0, blocks = 1 + pick(2); b < blocks; ++b) {
            CArticWrkBlk* blk = wrktest::AddBlock(trk, ULONG(b));
            for (int i = 0, n = pick(40); i < n; ++i) {
                static const BYTE kStatus[] = {0x90, 0x90, 0x90, 0xB0, 0xE0, 0xFF};
                const BYTE status = kStatus[pick(6)];
                CArticWrkEvnt* e = wrktest::NewEvnt(blk, no++, status, INT64(pick(12)) * 120, BYTE(60 + pick(4)));
                // In time order mostly, now and then out of it.
                if (pick(5) == 0) blk->AddHead(e, 0);
                else blk->AddTail(e, 0);
            }
        }
    }
}

TEST(ArticWrkTimeOrder, RenumberingFollowsTheListOfPlacingEachEventInTurn) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        CArticWrk wrk;
        FillRandomly(wrk, seed);
        const std::vector<CArticWrkEvnt*> expected = PlacedOneByOne(wrk);
        EXPECT_EQ(Renumbered(wrk, expected.size()), expected) << "seed " << seed;
    }
}

// One time, notes and others: a note goes behind the last note of a lower key
// or the last other event, searching from the end of its time.
TEST(ArticWrkTimeOrder, EventsOfOneTimeKeepTheOrderOfPlacingThemInTurn) {
    CArticWrk wrk;
    CArticWrkBlk* first = wrktest::AddBlock(wrktest::AddTrack(wrk, 0));
    CArticWrkBlk* second = wrktest::AddBlock(wrktest::AddTrack(wrk, 1));
    first->AddTail(wrktest::NewEvnt(first, 0, 0x90, 480, 64), 0);
    first->AddTail(wrktest::NewEvnt(first, 1, 0xB0, 480, 7), 0);
    first->AddTail(wrktest::NewEvnt(first, 2, 0x90, 480, 60), 0);
    first->AddTail(wrktest::NewEvnt(first, 3, 0x90, 960, 60), 0);
    second->AddTail(wrktest::NewEvnt(second, 4, 0x90, 480, 62), 0);
    second->AddTail(wrktest::NewEvnt(second, 5, 0x90, 480, 59), 0);
    second->AddTail(wrktest::NewEvnt(second, 6, 0xFF, 480, 0), 0);
    second->AddTail(wrktest::NewEvnt(second, 7, 0x90, 0, 70), 0);
    std::vector<ULONG> before;
    for (CArticWrkEvnt* e : PlacedOneByOne(wrk)) before.push_back(e->GetEvntNo());
    EXPECT_EQ(before, (std::vector<ULONG>{7, 0, 1, 5, 2, 4, 6, 3}));
    const std::vector<CArticWrkEvnt*> expected = PlacedOneByOne(wrk);
    EXPECT_EQ(Renumbered(wrk, expected.size()), expected);
}

}  // namespace
