// Searched flags on one note, on a range of event numbers and on the notes
// of an array, and their effect on the driver.
#include <gtest/gtest.h>

#include "BuiltinFixture.h"
#include "engine/expressions/ArticExp.h"
#include "engine/loaders/ArticLoadMgr.h"
#include "engine/rules/ArticCreExpMgr.h"
#include "engine/rules/RulSetFixture.h"

using namespace bitest;

namespace {
using SearchedTest = TwoTrackTest;

// Gives the event numbers of the non-null notes flagged in set setNo, in array order; count bounds
// the scan, and null slots are skipped rather than read.
std::vector<ULONG> Searched(CArticWrkEvnt* const* notes, int count, ULONG setNo) {
    std::vector<ULONG> out;
    for (int i = 0; i < count; ++i)
        if (notes[i] && notes[i]->GetSearch(setNo)) out.push_back(notes[i]->GetEvntNo());
    return out;
}
}  // namespace

TEST_F(SearchedTest, OneNoteBySwitchAndSetNumber) {
    struct Case {
        double sw, setNo;
        int result;
        const char* recorded;
        bool flagged;
    };
    // Only a switch of exactly 1 flags; 0.5 and -1 succeed and do nothing. Set numbers -1 and
    // 2000000 fail with 1 and record the number as text.
    const Case cases[] = {
        {0.5, 6, 0, "", false}, {-1, 6, 0, "", false}, {1, 6, 0, "", true},
        {1, -1, 1, "-1", false}, {1, 2e6, 1, "2000000", false},  // beyond what a note holds
    };
    for (const Case& c : cases) {
        // Run on n[7], This().Next must reach n[9], so the flag is looked for there.
        CArticWrkEvnt* target = n[9];
        // Cleared each time so a flag from an earlier case cannot pass for this one.
        target->ClearSearchArray();
        EXPECT_EQ(Run("CArticSrchSetSearched", {Num(c.sw), E(This(), kElmNext), Num(c.setNo)}, n[7]), c.result)
            << c.sw << " " << c.setNo;
        EXPECT_EQ(Recorded(), c.recorded) << c.setNo;
        // Set 6 is read even for the failing cases, showing they flagged nothing.
        EXPECT_EQ(target->GetSearch(6) != 0, c.flagged) << c.sw << " " << c.setNo;
    }
    // The This form takes no set number and flags in kSetNo.
    EXPECT_EQ(Run("CArticSrchSetSearchedThis", {Num(1), E(This())}, n[3]), 0);
    EXPECT_EQ(n[3]->GetSearch(kSetNo), 1);
    // A missing note sets nothing and records nothing.
    EXPECT_EQ(Run("CArticSrchSetSearched", {Num(1), E(Ev(4)), Num(6)}, n[3]), 1);
    EXPECT_EQ(Recorded(), "");
}

TEST_F(SearchedTest, AreaFlagsEveryNoteNumberedBetweenInEitherOrder) {
    // Event numbers 3 to 7 are flagged whichever track holds them.
    EXPECT_EQ(Run("CArticSrchSetSearchedArea", {Num(1), E(Ev(1, n[3])), E(Ev(2, n[7])), Num(5)}, n[1]), 0);
    EXPECT_EQ(Searched(n, 11, 5), (std::vector<ULONG>{3, 4, 5, 6, 7}));  // track 2's 4 and 6 too
    // Swapped ends flag the same notes in set 6.
    EXPECT_EQ(Run("CArticSrchSetSearchedArea", {Num(1), E(Ev(1, n[7])), E(Ev(2, n[3])), Num(6)}, n[1]), 0);
    EXPECT_EQ(Searched(n, 11, 6), Searched(n, 11, 5));
    // Equal ends flag just that one note.
    EXPECT_EQ(Run("CArticSrchSetSearchedAreaThis", {Num(1), E(Ev(1, n[9])), E(Ev(2, n[9]))}, n[1]), 0);
    EXPECT_EQ(Searched(n, 11, kSetNo), (std::vector<ULONG>{9}));
    // A switch of 0 flags nothing across the whole range.
    EXPECT_EQ(Run("CArticSrchSetSearchedArea", {Num(0), E(Ev(1, n[1])), E(Ev(2, n[9])), Num(7)}, n[1]), 0);
    EXPECT_TRUE(Searched(n, 11, 7).empty());
}

TEST_F(SearchedTest, ArrayFlagsItsNotesOnly) {
    // A controller goes into the array alongside notes 2 and 5; it must stay unflagged while they
    // are flagged.
    CArticWrkEvnt* cc = wrktest::AddCc(blk, 40, 100, 7, 90);
    CArticRulDataAry* ary = Ary(1, {cc, n[2], n[5]});
    EXPECT_EQ(Run("CArticSrchSetSearchedAry", {Num(0), Num(8), Var(ary)}, n[1]), 0);
    EXPECT_TRUE(Searched(n, 11, 8).empty());
    EXPECT_EQ(Run("CArticSrchSetSearchedAry", {Num(1), Num(8), Var(ary)}, n[1]), 0);
    EXPECT_EQ(Searched(n, 11, 8), (std::vector<ULONG>{2, 5}));
    EXPECT_EQ(cc->GetSearch(8), 0);
    EXPECT_EQ(Run("CArticSrchSetSearchedAryThis", {Num(1), Var(ary)}, n[1]), 0);
    EXPECT_EQ(Searched(n, 11, kSetNo), (std::vector<ULONG>{2, 5}));
    // A value array is refused and reported.
    EXPECT_EQ(Run("CArticSrchSetSearchedAry", {Num(1), Num(9), Var(VAry(2))}, n[1]), 1);
    EXPECT_EQ(Recorded(), "vary2");
}

// Takes every text handed on and leaves one expression per text.
struct TakeAll : CArticExpReceiver {
    // Appends an empty expression for the event, so the creator's output block gets one entry per
    // text.
    int LoadExpEvnt(CString, ULONG evntNo, CArticExpTrk*, CArticExpBlk* blk) override {
        blk->AddTail(new CArticExpEvnt(blk, evntNo));
        return 0;
    }
};

// Joins a loader and an expression creator over the same work and rules with a receiver that takes
// every text.
struct SearchedRunTest : rultest::RulSetTest {
    CArticExp exp;
    CArticLoadMgr loader{&wrk, &rul};
    CArticCreExpMgr mgr{&wrk, &exp, &rul};
    TakeAll receiver;
};

TEST_F(SearchedRunTest, FlaggedNextNoteIsSkippedByThatSetOnly) {
    CStringList lines;
    Lines({"#set:4", "#func1:CArticSrchSetSearchedThis(1, _thisEvnt.Next)", "#prob:1",
           "#exp1:CArticExpDurAbs(1{_thisEvnt}, 10)", "#set:5", "#prob:1", "#exp1:CArticExpDurAbs(1{_thisEvnt}, 20)"},
          lines);
    ASSERT_EQ(loader.LoadRul(lines), 0);
    wrktest::AddBlock(wrktest::AddTrack(wrk, 0, 0));
    AddNotes({100, 100, 100, 100});
    mgr.SetProcDialog(&receiver);
    ASSERT_EQ(mgr.Create(), 0);
    // Note 0 flags note 1, so set 4 gives note 1 probability 0; note 1's own function then does
    // not flag note 2, which keeps 1, and note 2 flags note 3. Set 5 ignores set 4's flags and
    // stays at 1 throughout.
    const double prob4[] = {1, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(notes[size_t(i)]->GetProb(4), prob4[i]) << i;
        EXPECT_DOUBLE_EQ(notes[size_t(i)]->GetProb(5), 1.0) << i;
    }
}
