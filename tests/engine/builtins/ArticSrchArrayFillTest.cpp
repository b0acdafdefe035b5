// Filling the event array (array variables, measures, neighbours, ranges,
// chords) and tagging the events of an array variable.
#include <gtest/gtest.h>

#include "BuiltinFixture.h"
#include "engine/rules/ArticRulUtil.h"

using namespace bitest;

// Adds only the Notes list type, so each check compares Positions() against note pointers, with
// nullptr where a place holds an event that is not a note.
struct ArrayFillTest : BuiltinTest {
    using Notes = std::vector<CArticWrkEvnt*>;
};

TEST_F(ArrayFillTest, ArrayVariableAppendsEveryEventAndCountsTheUsedLength) {
    CArticWrkEvnt* a = Note(1, 0);
    // The controller sits between the two notes inside the array variable, which shows that a
    // non-note keeps its place in the copy and that Positions() reads it as nullptr.
    CArticWrkEvnt* cc = wrktest::AddCc(blk, 2, 60, 7, 100);
    CArticWrkEvnt* b = Note(3, 120);
    CArticRulDataVal* n = Val(1);
    EXPECT_EQ(Run("CArticSrchPutArrayEvntAry", {Var(Ary(1, {a, cc, b})), Var(n)}, a), 0);
    EXPECT_EQ(n->GetData(), 3.0);
    EXPECT_EQ(Positions(), (Notes{a, nullptr, b}));
    EXPECT_NE(rul.GetRulDataEvnt(1), nullptr);  // the controller's position holds no note
    // Index -1 puts the current note after the last used place, so a lands at index 3 behind b.
    EXPECT_EQ(Run("CArticSrchPutArrayEvnt", {Num(-1), E(This())}, a), 0);
    EXPECT_EQ(Positions(), (Notes{a, nullptr, b, a}));
    // Appending after two notes writes the used length, the measure its count.
    CArticWrkEvnt* c = Note(4, 240);
    rul.ClearRulDataEvntArray();
    rul.SetRulDataEvnt(0, a);
    rul.SetRulDataEvnt(1, b);
    EXPECT_EQ(Run("CArticSrchPutArrayEvntAry", {Var(Ary(1, {a, b, c})), Var(n)}, a), 0);
    // Here the output is the used length, not the number copied: the two places already set plus
    // three appended give 5.
    EXPECT_EQ(n->GetData(), 5.0);
    rul.ClearRulDataEvntArray();
    rul.SetRulDataEvnt(0, a);
    rul.SetRulDataEvnt(1, b);
    Note(5, 1920);  // the next measure
    // The measure built-in answers differently. Its output is 3: the notes a, b and c of a's
    // measure, appended after a and b. The note at 1920 stays out.
    EXPECT_EQ(Run("CArticSrchPutArrayEvntMeas", {E(This()), Var(n)}, a), 0);
    EXPECT_EQ(n->GetData(), 3.0);
    EXPECT_EQ(Positions(), (Notes{a, b, a, b, c}));
}

TEST_F(ArrayFillTest, NeighboursAppendTheNoteAndWhatExists) {
    CArticWrkEvnt* a = Note(1, 0);
    CArticWrkEvnt* b = Note(2, 120);
    CArticWrkEvnt* c = Note(3, 240);
    CArticRulDataVal* size = Val(1);
    // count is how many notes are asked for, the starting note included. size and want are what
    // comes back, and result is 1 when nothing is taken.
    struct Case {
        const char* name;
        CArticWrkEvnt* on;
        double count;
        double size;
        Notes want;
        int result;
    };
    // From b only c follows, so asking for 3 gives 2. A count of 0, or 0.9, which falls short of
    // one note, fails and writes size 0.
    const Case cases[] = {
        {"CArticSrchPutArrayEvntNumNext", a, 3, 3, {a, b, c}, 0},
        {"CArticSrchPutArrayEvntNumNext", b, 3, 2, {b, c}, 0},
        {"CArticSrchPutArrayEvntNumPre", c, 2, 2, {c, b}, 0},
        {"CArticSrchPutArrayEvntNumWrkNext", a, 2, 2, {a, b}, 0},
        {"CArticSrchPutArrayEvntNumWrkPre", c, 9, 3, {c, b, a}, 0},
        {"CArticSrchPutArrayEvntNumNext", a, 1, 1, {a}, 0},
        {"CArticSrchPutArrayEvntNumNext", a, 0, 0, {}, 1},
        {"CArticSrchPutArrayEvntNumWrkNext", a, 0.9, 0, {}, 1},
    };
    for (const Case& k : cases) {
        rul.ClearRulDataEvntArray();
        EXPECT_EQ(Run(k.name, {E(This()), Num(k.count), Var(size)}, k.on), k.result) << k.name << k.count;
        EXPECT_EQ(size->GetData(), k.size) << k.name << k.count;
        EXPECT_EQ(Positions(), k.want) << k.name << k.count;
        // Even the failing counts record no operand, unlike the refused area bounds in the next
        // test.
        EXPECT_EQ(Recorded(), "") << k.name;
    }
}

TEST_F(ArrayFillTest, AreasCheckTheirBoundsAndTakeTheNotesWithin) {
    CArticWrkEvnt* a = Note(1, 0);
    CArticWrkEvnt* b = Note(2, 0, 64);
    CArticWrkEvnt* c = Note(3, 480);
    // The output starts at 7 so each case shows it rewritten: the number of notes taken, or 0 when
    // a bound is refused.
    CArticRulDataVal* n = Val(1, 7.0);
    struct Case {
        const char* name;
        double from, to;
        const char* recorded;
        Notes want;
    };
    const Case cases[] = {
        {"CArticSrchPutArrayEvntArea", 0, 0, "", {a, b}},
        {"CArticSrchPutArrayEvntArea", 1, 480, "", {c}},
        {"CArticSrchPutArrayEvntAreaWrk", 0, 480, "", {a, b, c}},
        {"CArticSrchPutArrayEvntArea", -1, 480, "val2", {}},
        {"CArticSrchPutArrayEvntAreaWrk", 0, -1, "val3", {}},
        {"CArticSrchPutArrayEvntArea", 480, 0, "val3", {}},  // inverted: both reported
    };
    for (const Case& k : cases) {
        rul.ClearRulDataEvntArray();
        const bool ok = k.recorded[0] == 0;
        // The bounds live in variables 2 and 3, so the recorded name, val2 or val3, tells which
        // bound was refused: a from of -1, a to of -1, or a to below the from.
        EXPECT_EQ(Run(k.name, {Var(Val(2, k.from)), Var(Val(3, k.to)), Var(n)}, a), ok ? 0 : 1) << k.from;
        EXPECT_EQ(Recorded(), k.recorded) << k.name << " " << k.from << " " << k.to;
        EXPECT_EQ(n->GetData(), double(k.want.size())) << k.from;
        EXPECT_EQ(Positions(), k.want) << k.from;
    }
}

TEST_F(ArrayFillTest, NoteRangeStandsInForAMissingNoteAndByEventNeedsModeZero) {
    CArticWrkEvnt* a = Note(1, 0);
    CArticWrkEvnt* b = Note(2, 120);
    CArticWrkEvnt* c = Note(3, 240);
    CArticRulDataVal* n = Val(1);
    CArticRulDataEvnt* empty = Ev(1);
    EXPECT_EQ(Run("CArticSrchPutArrayEvntAreaEvnt", {E(empty), E(This())}, b), 1);  // the output missing
    // A variable holding no note stands in for the current note, so the range runs from b to b,
    // and the empty variable is not flagged.
    EXPECT_EQ(Run("CArticSrchPutArrayEvntAreaEvnt", {E(empty), E(This()), Var(n)}, b), 0);
    EXPECT_EQ(Positions(), (Notes{b}));
    EXPECT_EQ(empty->GetErrInfo(), 0);
    // The operands give c first and a second, yet the notes come in time order a, b, c after the b
    // already there. The output 3 counts only this call's notes, not the array length of 4.
    EXPECT_EQ(Run("CArticSrchPutArrayEvntAreaEvnt", {E(Ev(2, c)), E(Ev(3, a)), Var(n)}, b), 0);
    EXPECT_EQ(n->GetData(), 3.0);
    EXPECT_EQ(Positions(), (Notes{b, a, b, c}));
    // With both ends empty there is no note to stand in, so the call fails and writes 0.
    EXPECT_EQ(Run("CArticSrchPutArrayEvntAreaEvnt", {E(empty), E(Ev(4)), Var(n)}, b), 1);
    EXPECT_EQ(n->GetData(), 0.0);

    rul.ClearRulDataEvntArray();
    // In mode 1 the call fails without recording an operand, taking a note or touching the array.
    EXPECT_EQ(Run("CArticSrchPutArrayEvntAreaWrkByEvnt", {E(This()), Num(1), Num(0), Num(960), Var(n)}, b), 1);
    EXPECT_EQ(n->GetData(), 0.0);
    EXPECT_EQ(Recorded(), "");
    EXPECT_EQ(Positions(), Notes{});
    // In mode 0 the bounds -5 and 130 take a at 0 and b at 120, and leave c at 240 out.
    EXPECT_EQ(Run("CArticSrchPutArrayEvntAreaWrkByEvnt", {E(This()), Num(0), Num(-5), Num(130), Var(n)}, b), 0);
    EXPECT_EQ(n->GetData(), 2.0);
    EXPECT_EQ(Positions(), (Notes{a, b}));
}

TEST_F(ArrayFillTest, ChordGatheringByOverlapAndWindow) {
    CArticWrkEvnt* c = Note(1, 0, 60);
    CArticWrkEvnt* e = Note(2, 0, 64);
    CArticWrkEvnt* g = Note(3, 0, 67);
    CArticRulDataVal* size = Val(1);
    // All three notes start at 0. Chord2 lists them as g, e, c, and Chord3 below lists them in the
    // reverse order c, e, g.
    EXPECT_EQ(Run("CArticSrchPutArrayEvntChord2", {E(This()), Num(30), Num(0.5), Num(240), Var(size)}, c), 0);
    EXPECT_EQ(Positions(), (Notes{g, e, c}));
    EXPECT_EQ(size->GetData(), 3.0);
    rul.ClearRulDataEvntArray();
    EXPECT_EQ(Run("CArticSrchPutArrayEvntChord3", {E(This()), Num(30), Num(0.5), Num(240), Var(size)}, c), 0);
    EXPECT_EQ(Positions(), (Notes{c, e, g}));
    // Without a note to start from, the chord call fails and sets size 0.
    EXPECT_EQ(Run("CArticSrchPutArrayEvntChord2", {E(Ev(1)), Num(30), Num(0.5), Num(240), Var(size)}, c), 1);
    EXPECT_EQ(size->GetData(), 0.0);
}

TEST_F(ArrayFillTest, OverlapBelowTheThresholdEndsTheChord) {
    CArticWrkEvnt* ev = Note(1, 0, 60);
    CArticWrkEvnt* x = Note(2, 361, 64);  // overlaps ev by 119 ticks
    CArticWrkEvnt* y = Note(3, 0, 67);
    CArticRulDataVal* size = Val(1);
    // The window of 1000 does not decide here. With 0.5 and 240, an overlap of 119 is too short,
    // and falling short ends the chord, so y is left out too even though it starts with ev.
    EXPECT_EQ(Run("CArticSrchPutArrayEvntChord2", {E(This()), Num(1000), Num(0.5), Num(240), Var(size)}, ev), 0);
    EXPECT_EQ(Positions(), (Notes{ev}));
    x->SetTime(360, 1);  // 120: taken, and the search goes on
    rul.ClearRulDataEvntArray();
    EXPECT_EQ(Run("CArticSrchPutArrayEvntChord2", {E(This()), Num(1000), Num(0.5), Num(240), Var(size)}, ev), 0);
    EXPECT_EQ(Positions(), (Notes{y, x, ev}));
}

TEST_F(ArrayFillTest, ChordWindowLooksBackAndALargeWindowDoesNotWrap) {
    Note(1, 930);
    CArticWrkEvnt* a = Note(2, 940);
    CArticWrkEvnt* ev = Note(3, 1000);
    CArticWrkEvnt* b = Note(4, 1001);
    CArticWrkEvnt* far = Note(5, 1000000);
    CArticRulDataVal* size = Val(1);
    // A negative window looks back 60 ticks from 1000, reaching a at 940 but not the note at 930,
    // and nothing after ev. The earlier note comes first.
    EXPECT_EQ(Run("CArticSrchPutArrayEvntChord", {E(This()), Num(-60), Var(size)}, ev), 0);
    EXPECT_EQ(Positions(), (Notes{a, ev}));
    EXPECT_EQ(size->GetData(), 2.0);
    // Windows at and beyond the int range must still reach forward to the note at 1000000 rather
    // than turning negative.
    for (double window : {2147483647.0, 1e30}) {
        rul.ClearRulDataEvntArray();
        EXPECT_EQ(Run("CArticSrchPutArrayEvntChord", {E(This()), Num(window), Var(size)}, ev), 0);
        EXPECT_EQ(Positions(), (Notes{ev, b, far})) << window;
    }
}

TEST_F(ArrayFillTest, HarmonyTrimsTheNoteAtBothEnds) {
    CArticWrkEvnt* ev = Note(1, 0, 60, 300);
    CArticWrkEvnt* other = Note(2, 100, 64, 100);
    CArticRulDataVal* size = Val(1, 9.0);
    // Trimming 200 from each end of ev's 0..300 leaves no span. That is still a success, with no
    // notes, and size drops from 9 to 0. Trimming 100 leaves 100..200, where other lies.
    EXPECT_EQ(Run("CArticSrchPutArrayEvntHarmo", {E(This()), Num(200), Var(size)}, ev), 0);
    EXPECT_EQ(Positions(), Notes{});
    EXPECT_EQ(size->GetData(), 0.0);
    EXPECT_EQ(Run("CArticSrchPutArrayEvntHarmo", {E(This()), Num(100), Var(size)}, ev), 0);
    EXPECT_EQ(Positions(), (Notes{ev, other}));
    // A negative trim fails and records the value itself, -1.
    EXPECT_EQ(Run("CArticSrchPutArrayEvntHarmo", {E(This()), Num(-1), Var(size)}, ev), 1);
    EXPECT_EQ(Recorded(), "-1");
}

TEST_F(ArrayFillTest, SlotsOfEveryEventOfAnArrayVariable) {
    CArticWrkEvnt* a = Note(1, 0);
    CArticWrkEvnt* cc = wrktest::AddCc(blk, 2, 0, 7, 100);
    CArticRulDataAry* ary = Ary(1, {a, cc});
    // A first operand of 0 leaves the slot alone. With 1, the call writes 5 into slot 2 of every
    // event of the array, the controller included.
    EXPECT_EQ(Run("CArticSrchSetAryNoteInfoType", {Num(0), Var(ary), Num(2), Num(5)}, a), 0);
    EXPECT_EQ(a->GetNoteInfo(2), 0);
    EXPECT_EQ(Run("CArticSrchSetAryNoteInfoType", {Num(1), Var(ary), Num(2), Num(5)}, a), 0);
    EXPECT_EQ(a->GetNoteInfo(2), 5);
    EXPECT_EQ(cc->GetNoteInfo(2), 5);
    // Slot 10, taken from variable 2, is refused, and the record names that variable.
    EXPECT_EQ(Run("CArticSrchSetAryNoteInfoType", {Num(1), Var(ary), Var(Val(2, 10)), Num(6)}, a), 1);
    EXPECT_EQ(Recorded(), "val2");
    struct Case {
        LONG before;
        double bit, b;
        LONG after;
    };
    // Each case is before, bit, value, after. Setting bit 3 of 0 gives 8, clearing it in 15 gives
    // 7, and setting bit 31 of 0 gives the lowest LONG. Bits 32 and -1 leave 15 as it was while
    // the call still returns 0.
    const Case cases[] = {{0, 3, 1, 8}, {15, 3, 0, 7}, {15, 32, 0, 15}, {0, 31, 1, -2147483647 - 1}, {15, -1, 0, 15}};
    for (const Case& k : cases) {
        a->SetNoteInfo(0, k.before);
        EXPECT_EQ(Run("CArticSrchSetAryNoteInfoBitType", {Num(1), Var(ary), Num(0), Num(k.bit), Num(k.b)}, a), 0);
        EXPECT_EQ(a->GetNoteInfo(0), k.after) << k.bit;
    }
}

TEST_F(ArrayFillTest, AppendPastTheIndexLimitIsRefusedWhole) {
    CArticWrkEvnt* a = Note(1, 0);
    CArticWrkEvnt* b = Note(2, 120);
    rul.SetRulDataEvnt(kMaxRulIndex - 1, a);  // one place left below the limit
    const int size = rul.GetRulDataEvntArray()->GetSize();
    CArticRulDataVal* n = Val(1, 5.0);
    // Three more would need places up to kMaxRulIndex + 1, so nothing is appended: the call fails,
    // writes 0, adds an error and leaves the array's size as it was.
    EXPECT_EQ(Run("CArticSrchPutArrayEvntAry", {Var(Ary(1, {a, b, a})), Var(n)}, a), 1);
    EXPECT_EQ(n->GetData(), 0.0);
    EXPECT_FALSE(ErrList::LastContent().IsEmpty());
    EXPECT_EQ(rul.GetRulDataEvntArray()->GetSize(), size);
    EXPECT_EQ(rul.GetRulDataEvnt(kMaxRulIndex), nullptr);
    // One still fits.
    EXPECT_EQ(Run("CArticSrchPutArrayEvntAry", {Var(Ary(1, {b})), Var(n)}, a), 0);
    // The single copy lands at kMaxRulIndex and the output is the used length kMaxRulIndex + 1, so
    // kMaxRulIndex is the last place accepted.
    EXPECT_EQ(n->GetData(), double(kMaxRulIndex) + 1);
    EXPECT_EQ(rul.GetRulDataEvnt(kMaxRulIndex)->GetEvnt(0), b);
}

TEST_F(ArrayFillTest, AnAreaRunAgainTakesOnlyTheNotesOfItsOwnArea) {
    CArticWrkEvnt* a = Note(1, 0);
    CArticWrkEvnt* b = Note(2, 0, 64);
    CArticWrkEvnt* c = Note(3, 480);
    CArticRulDataVal* from = Val(2, 0.0);
    CArticRulDataVal* to = Val(3, 480.0);
    CArticRulDataVal* n = Val(1);
    // One built-in run over and over, as a script runs it note after note
    // (the later runs are answered from the note index).
    CArticSrchEvnt* area = Make("CArticSrchPutArrayEvntAreaWrk", {Var(from), Var(to), Var(n)});
    struct Case {
        double from, to;
        bool clearFirst;
        Notes want;
        double count;
    };
    // Without clearing, 500..600 finds nothing and the output is 0 while c stays. Then 0..0
    // appends a and b after c, and its output of 2 counts only what that run appended.
    const Case cases[] = {
        {0, 480, true, {a, b, c}, 3}, {1, 480, true, {c}, 1},     {500, 600, false, {c}, 0},
        {0, 0, false, {c, a, b}, 2},  {0, 480, true, {a, b, c}, 3}, {480, 480, true, {c}, 1},
    };
    for (const Case& k : cases) {
        if (k.clearFirst) rul.ClearRulDataEvntArray();
        from->SetData(k.from);
        to->SetData(k.to);
        EXPECT_EQ(Run(area, a), 0) << k.from << " " << k.to;
        EXPECT_EQ(n->GetData(), k.count) << k.from << " " << k.to;
        EXPECT_EQ(Positions(), k.want) << k.from << " " << k.to;
    }
}

// An area from and to the same note member reads it once: the notes at that
// time; a variable without a note fails the call and is flagged as two reads
// flag it; a different sign or member is read on its own.
TEST_F(ArrayFillTest, AreaOfOneNoteMemberAnswersAsTwoReads) {
    CArticWrkEvnt* a = Note(1, 0);
    CArticWrkEvnt* b = Note(2, 0, 64);
    CArticWrkEvnt* c = Note(3, 480, 60, 240);
    CArticRulDataVal* n = Val(1, 7.0);
    // Each run empties the array and resets the output to 7, so a 0 afterwards shows that the call
    // wrote it.
    const auto run = [&](CArticRulElm* from, CArticRulElm* to, CArticWrkEvnt* on) {
        rul.ClearRulDataEvntArray();
        n->SetData(7.0);
        return Run("CArticSrchPutArrayEvntAreaWrk", {from, to, Var(n)}, on);
    };
    EXPECT_EQ(run(Member(This(), kElmTime), Member(This(), kElmTime), c), 0);
    EXPECT_EQ(Positions(), (Notes{c}));
    EXPECT_EQ(n->GetData(), 1.0);
    EXPECT_EQ(run(Member(This(), kElmTime), Member(This(), kElmTime), a), 0);
    EXPECT_EQ(Positions(), (Notes{a, b}));
    EXPECT_EQ(n->GetData(), 2.0);
    // The time and the length of c: 480 .. 240 is inverted.
    EXPECT_EQ(run(Member(This(), kElmTime), Member(This(), kElmDur), c), 1);
    EXPECT_EQ(n->GetData(), 0.0);
    EXPECT_EQ(Positions(), Notes{});
    // A minus before the second: 480 .. -480.
    EXPECT_EQ(run(Member(This(), kElmTime), Var(This(), kElmTime, kSignNone, 0), c), 1);
    EXPECT_EQ(n->GetData(), 0.0);
    // The time of the current note's neighbour, from and to: b's area holds a and b.
    CArticRulDataEvnt* prev = Ev(2, b);
    EXPECT_EQ(run(Member(prev, kElmTime), Member(prev, kElmTime), c), 0);
    EXPECT_EQ(Positions(), (Notes{a, b}));
    // A variable without a note: the call fails, and the variable is flagged
    // just as when the two operands name two such variables.
    CArticRulDataEvnt* empty = Ev(3);
    CArticRulDataEvnt* other = Ev(4);
    EXPECT_EQ(run(Member(empty, kElmTime), Member(empty, kElmTime), c), 1);
    EXPECT_EQ(n->GetData(), 0.0);
    EXPECT_EQ(Positions(), Notes{});
    // The flag left when one empty variable is read at both ends becomes the expected value for
    // the two-variable call below. It is reset first so that the next read starts from 0.
    const LONG flagged = empty->GetErrInfo();
    EXPECT_NE(flagged, 0);
    empty->SetErrInfo(0);
    EXPECT_EQ(run(Member(empty, kElmTime), Member(other, kElmTime), c), 1);
    EXPECT_EQ(empty->GetErrInfo(), flagged);
    EXPECT_EQ(other->GetErrInfo(), flagged);
}
