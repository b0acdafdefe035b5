// Filling a block event by event puts every event where the block's own
// Sort puts it (a note passes back over the notes of its time with higher
// keys, never over another event of its time), also after the block was
// edited by other means between two placings.
#include <gtest/gtest.h>

#include <vector>

#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkUtil.h"
#include "WorkFixture.h"

using namespace wrktest;

namespace {

// One step of a fill: an event placed by the fill ('f') or by the block's
// Sort ('s'), or the event of a number deleted ('d').
struct FillStep {
    char how;
    ULONG no;
    BYTE status;
    INT64 time;
    BYTE key;
};

struct FillCase {
    const char* name;
    std::vector<FillStep> steps;
    std::vector<ULONG> order;  // the numbers in list order, worked out by hand
};

const FillCase kFillCases[] = {
    {"a chord arriving key after key, round after round",
     {{'f', 0, 0xC0, 0, 0},
      {'f', 1, 0x90, 480, 30}, {'f', 2, 0x90, 480, 31}, {'f', 3, 0x90, 480, 32},
      {'f', 4, 0x90, 480, 30}, {'f', 5, 0x90, 480, 31}, {'f', 6, 0x90, 480, 32}, {'f', 7, 0x90, 480, 30}},
     {0, 1, 4, 7, 2, 5, 3, 6}},
    {"a controller inside the chord: later notes stay after it",
     {{'f', 1, 0x90, 480, 62}, {'f', 2, 0x90, 480, 60}, {'f', 3, 0xB0, 480, 7},
      {'f', 4, 0x90, 480, 61}, {'f', 5, 0x90, 480, 59}, {'f', 6, 0x90, 480, 63}},
     {2, 1, 3, 5, 4, 6}},
    {"a later chord first, then notes of an earlier time",
     {{'f', 1, 0x90, 960, 50}, {'f', 2, 0x90, 960, 40}, {'f', 3, 0x90, 480, 45},
      {'f', 4, 0x90, 480, 44}, {'f', 5, 0x90, 960, 45}},
     {4, 3, 2, 5, 1}},
    {"note-ons of any channel are notes, other statuses are not",
     {{'f', 1, 0x91, 480, 64}, {'f', 2, 0x90, 480, 60}, {'f', 3, 0xA0, 480, 10}, {'f', 4, 0x90, 480, 50}},
     {2, 1, 3, 4}},
    {"the chord's notes deleted and placed by Sort between two placings",
     {{'f', 1, 0x90, 480, 60}, {'f', 2, 0x90, 480, 62}, {'f', 3, 0x90, 480, 64},
      {'d', 2, 0, 0, 0}, {'f', 4, 0x90, 480, 62},
      {'s', 5, 0x90, 480, 63}, {'f', 6, 0x90, 480, 63},
      {'d', 3, 0, 0, 0}, {'f', 7, 0x90, 480, 65}, {'f', 8, 0x90, 480, 61}},
     {1, 8, 4, 5, 6, 7}},
};

}  // namespace

TEST(ArticWrkBlkFill, PlacesEveryEventWhereSortDoes) {
    for (const FillCase& c : kFillCases) {
        SCOPED_TRACE(c.name);
        CArticWrk wrk;
        CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
        CArticWrkBlkFill fill;
        std::vector<CArticWrkEvnt*> byNo(16, nullptr);
        for (const FillStep& s : c.steps) {
            if (s.how == 'd') {
                ASSERT_EQ(CArticWrkUtil::DelEvnt(byNo[s.no]), 0);
                continue;
            }
            CArticWrkEvnt* e = NewEvnt(blk, s.no, s.status, s.time, s.key, 100);
            byNo[s.no] = e;
            const POSITION at = s.how == 'f' ? fill.Sort(blk, e, 1) : blk->Sort(e, 1);
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(e->GetPosEvnt(), at);
            EXPECT_EQ(wrk.GetEvntInEvntPosArray(s.no, 1), e);  // registered
        }
        EXPECT_EQ(Numbers(blk), c.order);
    }
}

// Two blocks filled by turns: each keeps its own notes.
TEST(ArticWrkBlkFill, KeepsTheNotesOfEachBlockApart) {
    CArticWrk wrk;
    CArticWrkBlk* a = AddBlock(AddTrack(wrk, 1));
    CArticWrkBlk* b = AddBlock(AddTrack(wrk, 2));
    CArticWrkBlkFill fill;
    const BYTE keys[] = {64, 60, 67, 62, 60};
    for (ULONG i = 0; i < 5; ++i) {
        fill.Sort(a, NewEvnt(a, i, 0x90, 0, keys[i], 100), 1);
        fill.Sort(b, NewEvnt(b, 10 + i, 0x90, 0, BYTE(127 - keys[i]), 100), 1);
    }
    EXPECT_EQ(Keys(a), (std::vector<int>{60, 60, 62, 64, 67}));
    EXPECT_EQ(Numbers(a), (std::vector<ULONG>{1, 4, 3, 0, 2}));
    EXPECT_EQ(Keys(b), (std::vector<int>{60, 63, 65, 67, 67}));
    EXPECT_EQ(Numbers(b), (std::vector<ULONG>{12, 10, 13, 11, 14}));
}

#ifdef VEXA_CHECK_CACHES
// A note of the kept run that changes its key in place breaks the fill's
// contract: the checked-cache mode stops the next placing.
TEST(ArticWrkBlkFillChecked, AKeyChangedInPlaceAbortsTheNextPlacing) {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    CArticWrkBlkFill fill;
    fill.Sort(blk, NewEvnt(blk, 0, 0x90, 480, 60, 100), 1);
    CArticWrkEvnt* moved = NewEvnt(blk, 1, 0x90, 480, 64, 100);
    fill.Sort(blk, moved, 1);
    EXPECT_DEATH(
        {
            moved->SetPost1(50);
            fill.Sort(blk, NewEvnt(blk, 2, 0x90, 480, 55, 100), 1);
        },
        "cache check: CArticWrkBlkFill::Sort");
}
#endif  // VEXA_CHECK_CACHES
