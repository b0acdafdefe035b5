// The notes of one time gathered into the event array and then counted,
// filtered by key, bounded, sorted by number and read, as the guitar scripts
// do for every note of a chord; the array held as one gathered group must read
// exactly as the notes appended one by one, also after the work data changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BuiltinFixture.h"
#include "engine/work/ArticWrkEdits.h"
#include "engine/work/ArticWrkInfoLog.h"
#include "engine/work/ArticWrkNoteGroup.h"

using namespace bitest;

namespace {

// One call of a sequence: the built-in, its number inputs, its result and
// the value of its one output (_val1).
struct GroupStep {
    const char* name;
    std::vector<double> in;
    int result;
    double out;
};

}  // namespace

// Five notes at 480 (numbers 1-5, keys 64, 60, 67, 60, 72; 2 and 4 hold 7
// in note-information slot 2), one at 0 and one at 960; the current note is
// number 1.
struct ArrayGroupTest : BuiltinTest {
    using Notes = std::vector<CArticWrkEvnt*>;
    CArticWrkEvnt* n[8] = {};
    void SetUp() override {
        BuiltinTest::SetUp();
        const BYTE keys[] = {64, 60, 67, 60, 72};
        for (ULONG no = 1; no <= 5; ++no) n[no] = Note(no, 480, keys[no - 1]);
        n[6] = Note(6, 0, 50);
        n[7] = Note(7, 960, 55);
        n[2]->SetNoteInfo(2, 7);
        n[4]->SetNoteInfo(2, 7);
        set->SetWrkEvnt(n[1]);
    }
    // Runs the steps from an empty array, each checked; the label names the sequence.
    void RunSteps(const std::string& label, const std::vector<GroupStep>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            const GroupStep& s = steps[i];
            double value = 0.0;
            EXPECT_EQ(RunValue(s.name, s.in, &value), s.result) << label << " step " << i << " " << s.name;
            EXPECT_EQ(value, s.out) << label << " step " << i << " " << s.name;
        }
    }
    // The note GetArrayEvnt(idx) reads.
    CArticWrkEvnt* At(double idx) {
        CArticRulDataEvnt* out = Ev(1);
        EXPECT_EQ(Run("CArticSrchGetArrayEvnt", {Num(idx), E(out)}), 0) << idx;
        return out->GetEvnt(0);
    }
    int ArraySize() { return rul.GetRulDataEvntArray()->GetSize(); }
};

TEST_F(ArrayGroupTest, GatheredTimeReadsAsTheNotesAppendedOneByOne) {
    const char* kArea = "CArticSrchPutArrayEvntAreaWrk";
    const char* kRmv = "CArticSrchRmvArrayEvntType";
    const char* kRng = "CArticSrchEvaArrayEvntRng";
    const char* kSort = "CArticSrchSortArrayEvntType";
    struct Case {
        const char* label;
        std::vector<GroupStep> steps;
        std::vector<double> reads;  // GetArrayEvnt indexes
        Notes readNotes;            // what they read
        Notes positions;            // the array afterwards
        int size;                   // its length: the appends grow it in steps of 5, a filter makes it exact
    };
    const Case cases[] = {
        {"gathered", {{kArea, {480, 480}, 0, 5}}, {0, 4, 5}, {n[1], n[5], nullptr}, {n[1], n[2], n[3], n[4], n[5]}, 5},
        {"low keys",
         {{kArea, {480, 480}, 0, 5}, {kRmv, {9, 63}, 0, 2}, {kRng, {0}, 0, 60}, {kRng, {1}, 0, 60}},
         {0, 1, 2},
         {n[2], n[4], nullptr},
         {n[2], n[4]},
         2},
        {"a key range",
         {{kArea, {480, 480}, 0, 5}, {kRmv, {8, 64}, 0, 3}, {kRmv, {9, 67}, 0, 2}, {kRng, {0}, 0, 67}, {kRng, {1}, 0, 64}},
         {0, 1},
         {n[1], n[3]},
         {n[1], n[3]},
         2},
        {"no key left",
         {{kArea, {480, 480}, 0, 5}, {kRmv, {8, 100}, 0, 0}, {kRng, {0}, 1, 0}},
         {0},
         {nullptr},
         {},
         0},
        {"filtered then sorted by number",
         {{kArea, {480, 480}, 0, 5}, {kRmv, {9, 63}, 0, 2}, {kSort, {4}, 0, 2}},
         {0, 1},
         {n[2], n[4]},
         {n[2], n[4]},
         5},
        {"sorted by number", {{kArea, {480, 480}, 0, 5}, {kSort, {4}, 0, 5}}, {0, 4}, {n[1], n[5]},
         {n[1], n[2], n[3], n[4], n[5]}, 5},
        {"sorted by key",
         {{kArea, {480, 480}, 0, 5}, {kSort, {0}, 0, 5}},
         {0, 4},
         {n[2], n[5]},
         {n[2], n[4], n[1], n[3], n[5]},
         5},
        {"gathered twice", {{kArea, {480, 480}, 0, 5}, {kArea, {480, 480}, 0, 5}}, {5},
         {n[1]}, {n[1], n[2], n[3], n[4], n[5], n[1], n[2], n[3], n[4], n[5]}, 10},
        {"the whole part",
         {{kArea, {0, 960}, 0, 7}, {kRmv, {9, 59}, 0, 2}, {kRng, {1}, 0, 50}},
         {0, 1},
         {n[6], n[7]},
         {n[6], n[7]},
         2},
        {"velocity filter", {{kArea, {480, 480}, 0, 5}, {kRmv, {6, 100}, 0, 5}}, {3}, {n[4]},
         {n[1], n[2], n[3], n[4], n[5]}, 5},
        {"note information",
         {{kArea, {480, 480}, 0, 5}, {"CArticSrchRmvArrayEvntNoteInfoType", {2, 3, 7}, 0, 2}, {kRng, {0}, 0, 60}},
         {1, 2},
         {n[4], nullptr},
         {n[2], n[4]},
         2},
        {"a key range, then note information",
         {{kArea, {480, 480}, 0, 5}, {kRmv, {9, 64}, 0, 3}, {"CArticSrchRmvArrayEvntNoteInfoType", {2, 2, 7}, 0, 1}},
         {0},
         {n[1]},
         {n[1]},
         1},
        // A filter by note information or a pass keeps the group's kept
        // notes: filters, sorts and reads after it.
        {"a bit, then note information, sorted by it",
         {{kArea, {480, 480}, 0, 5},
          {"CArticSrchRmvArrayEvntNoteInfoBitType", {2, 1, 1}, 0, 3},
          {"CArticSrchRmvArrayEvntNoteInfoType", {2, 1, 0}, 0, 3},
          {"CArticSrchSortArrayEvntNoteInfoType", {0, 2}, 0, 3}},
         {0, 2, 3},
         {n[1], n[5], nullptr},
         {n[1], n[3], n[5]},
         5},
        {"note information, then a bit that keeps none",
         {{kArea, {480, 480}, 0, 5},
          {"CArticSrchRmvArrayEvntNoteInfoType", {2, 3, 7}, 0, 2},
          {"CArticSrchRmvArrayEvntNoteInfoBitType", {2, 0, 1}, 0, 0}},
         {0},
         {nullptr},
         {},
         0},
        {"a bit, then sorted out of its order",
         {{kArea, {480, 480}, 0, 5}, {"CArticSrchRmvArrayEvntNoteInfoBitType", {2, 1, 1}, 0, 3}, {kSort, {1}, 0, 3}},
         {0, 2},
         {n[5], n[1]},
         {n[5], n[3], n[1]},
         5},
        {"a bit, then a key filter and a bound",
         {{kArea, {480, 480}, 0, 5},
          {"CArticSrchRmvArrayEvntNoteInfoBitType", {2, 0, 0}, 0, 2},
          {kRmv, {8, 60}, 0, 2},
          {kRng, {0}, 0, 60}},
         {1},
         {n[4]},
         {n[2], n[4]},
         2},
    };
    for (const Case& k : cases) {
        rul.ClearRulDataEvntArray();
        RunSteps(k.label, k.steps);
        for (size_t i = 0; i < k.reads.size(); ++i) EXPECT_EQ(At(k.reads[i]), k.readNotes[i]) << k.label << " read " << i;
        EXPECT_EQ(Positions(), k.positions) << k.label;
        EXPECT_EQ(ArraySize(), k.size) << k.label;
    }
}

TEST_F(ArrayGroupTest, ChordThreeOfAnEmptyArrayReadsAsItsNotesAppended) {
    double size = 0.0;
    // One script line asked note after note of one chord, each time into an
    // emptied array.
    CArticRulDataVal* out = Val(1);
    CArticSrchEvnt* line = Make("CArticSrchPutArrayEvntChord3", {E(This()), Num(0), Num(0), Num(0), Var(out)});
    const struct {
        int head;
        double size;
        Notes positions;
        int length;  // the appends grow the array in steps of 5
    } kHeads[] = {
        {1, 6, {n[1], n[2], n[3], n[4], n[5], n[6]}, 10},
        {2, 5, {n[2], n[3], n[4], n[5], n[6]}, 5},
        {3, 4, {n[3], n[4], n[5], n[6]}, 5},
    };
    for (const auto& h : kHeads) {
        rul.ClearRulDataEvntArray();
        EXPECT_EQ(Run(line, n[h.head]), 0) << h.head;
        EXPECT_EQ(out->GetData(), h.size) << h.head;
        EXPECT_EQ(At(0), n[h.head]) << h.head;
        EXPECT_EQ(At(h.size), nullptr) << h.head;
        EXPECT_EQ(Positions(), h.positions) << h.head;
        EXPECT_EQ(ArraySize(), h.length) << h.head;
    }
    rul.ClearRulDataEvntArray();
    EXPECT_EQ(Run(line, n[4]), 0);
    EXPECT_EQ(RunValue("CArticSrchRmvArrayEvntType", {9, 60}, &size), 0);
    EXPECT_EQ(size, 2.0);
    EXPECT_EQ(Positions(), (Notes{n[4], n[6]}));
    rul.ClearRulDataEvntArray();
    EXPECT_EQ(RunValue("CArticSrchPutArrayEvntChord3", {kThis, 0, 0, 0}, &size, n[2]), 0);
    // 2-5, and 6: it starts before them and still sounds at their start; 7 starts later.
    EXPECT_EQ(size, 5.0);
    EXPECT_EQ(At(4), n[6]);
    EXPECT_EQ(RunValue("CArticSrchRmvArrayEvntType", {8, 61}, &size), 0);
    EXPECT_EQ(size, 2.0);
    EXPECT_EQ(Positions(), (Notes{n[3], n[5]}));
    // Appended after what the array holds.
    EXPECT_EQ(RunValue("CArticSrchPutArrayEvntChord3", {kThis, 0, 0, 0}, &size, n[4]), 0);
    EXPECT_EQ(size, 5.0);
    EXPECT_EQ(Positions(), (Notes{n[3], n[5], n[4], n[5], n[6]}));
}

TEST_F(ArrayGroupTest, EditsBetweenTheCallsAreSeen) {
    double v = 0.0;
    const std::vector<double> time = {480, 480};
    // A key changed after the gathering (and a first look at its keys): the
    // filter and the bounds read the new key.
    EXPECT_EQ(RunValue("CArticSrchPutArrayEvntAreaWrk", time, &v), 0);
    EXPECT_EQ(RunValue("CArticSrchEvaArrayEvntRng", {1}, &v), 0);
    EXPECT_EQ(v, 60.0);
    n[3]->SetPost1(59);
    EXPECT_EQ(RunValue("CArticSrchRmvArrayEvntType", {9, 60}, &v), 0);
    EXPECT_EQ(v, 3.0);  // 60, 59, 60
    EXPECT_EQ(RunValue("CArticSrchEvaArrayEvntRng", {1}, &v), 0);
    EXPECT_EQ(v, 59.0);
    // The same time gathered again after an edit: a note moved away and one added.
    rul.ClearRulDataEvntArray();
    EXPECT_EQ(RunValue("CArticSrchPutArrayEvntAreaWrk", time, &v), 0);
    EXPECT_EQ(v, 5.0);
    n[5]->SetTime(960, 1);
    CArticWrkEvnt* added = Note(8, 480, 40);
    rul.ClearRulDataEvntArray();
    EXPECT_EQ(RunValue("CArticSrchPutArrayEvntAreaWrk", time, &v), 0);
    EXPECT_EQ(v, 5.0);
    EXPECT_EQ(RunValue("CArticSrchEvaArrayEvntRng", {1}, &v), 0);
    EXPECT_EQ(v, 40.0);
    EXPECT_EQ(Positions(), (Notes{n[1], n[2], n[3], n[4], added}));
    // A note kept by a filter stays when its key changes afterwards (the array
    // holds notes, not a condition), and a bound reads its new key.
    rul.ClearRulDataEvntArray();
    EXPECT_EQ(RunValue("CArticSrchPutArrayEvntAreaWrk", time, &v), 0);
    EXPECT_EQ(RunValue("CArticSrchRmvArrayEvntType", {9, 59}, &v), 0);
    EXPECT_EQ(v, 2.0);  // 59 and 40
    n[3]->SetPost1(70);
    EXPECT_EQ(RunValue("CArticSrchEvaArrayEvntRng", {0}, &v), 0);
    EXPECT_EQ(v, 70.0);
    EXPECT_EQ(At(1), added);
    EXPECT_EQ(Positions(), (Notes{n[3], added}));
}

// A chord large enough for the group's index of a note-information slot,
// filtered by the slot's values note after note while the script writes the
// slots: every filter keeps what a pass over the notes keeps.
TEST_F(ArrayGroupTest, BigChordFilteredByNoteInformationAsItIsWritten) {
    Notes chord;
    for (ULONG i = 0; i < ULONG(CArticWrkNoteGroup::kInfoIndexFrom) + 6; ++i) {
        chord.push_back(Note(10 + i, 1920, BYTE(40 + i % 10)));
        chord.back()->SetNoteInfo(2, 40 + LONG(i % 10));
    }
    const auto passing = [&](int kind, LONG v) {
        Notes kept;
        for (CArticWrkEvnt* e : chord) {
            const LONG s = e->GetNoteInfo(2);
            if (kind == 0 ? s >= v : kind == 1 ? s <= v : kind == 2 ? s != v : s == v) kept.push_back(e);
        }
        return kept;
    };
    const struct {
        const char* write;
        std::function<void()> apply;
        int kind;
        LONG v;
    } kSteps[] = {
        {"none", [] {}, 3, 42},
        {"one note moved to the asked value", [&] { chord[0]->SetNoteInfo(2, 42); }, 3, 42},
        {"a note moved away from it", [&] { chord[2]->SetNoteInfo(2, 90); }, 3, 42},
        {"the same note again", [&] { chord[2]->SetNoteInfo(2, 42); }, 3, 42},
        {"at or above", [&] { chord[9]->SetNoteInfo(2, 100); }, 0, 49},
        {"at or below", [&] { chord[3]->ClearNoteInfo(); }, 1, 41},
        {"not equal (a pass)", [&] { chord[4]->SetNoteInfo(2, 45); }, 2, 45},
        {"another slot written", [&] { chord[5]->SetNoteInfo(7, 12); }, 3, 45},
    };
    for (const auto& s : kSteps) {
        SCOPED_TRACE(s.write);
        s.apply();
        rul.ClearRulDataEvntArray();
        double v = 0.0;
        EXPECT_EQ(RunValue("CArticSrchPutArrayEvntAreaWrk", {1920, 1920}, &v), 0);
        EXPECT_EQ(v, double(chord.size()));
        EXPECT_EQ(RunValue("CArticSrchRmvArrayEvntNoteInfoType", {2, double(s.kind), double(s.v)}, &v), 0);
        const Notes expected = passing(s.kind, s.v);
        EXPECT_EQ(v, double(expected.size()));
        EXPECT_EQ(Positions(), expected);
        EXPECT_EQ(ArraySize(), int(expected.size()));
    }
}

#ifdef VEXA_CHECK_CACHES
// In the checked-cache mode a note-information write that forgot to record
// itself stops the held group's next answer from its index of the slot.
TEST_F(ArrayGroupTest, UnrecordedNoteInformationWriteAbortsTheHeldGroupsAnswer) {
    Notes chord;
    for (ULONG i = 0; i < ULONG(CArticWrkNoteGroup::kInfoIndexFrom); ++i) {
        chord.push_back(Note(10 + i, 1920, BYTE(40 + i % 10)));
        chord.back()->SetNoteInfo(2, 40 + LONG(i % 10));
    }
    double v = 0.0;
    // The slot's first question is answered by a pass, the second makes the index.
    for (int ask = 0; ask < 2; ++ask) {
        rul.ClearRulDataEvntArray();
        EXPECT_EQ(RunValue("CArticSrchPutArrayEvntAreaWrk", {1920, 1920}, &v), 0);
        EXPECT_EQ(RunValue("CArticSrchRmvArrayEvntNoteInfoType", {2, 3, 42}, &v), 0);
    }
    EXPECT_DEATH(
        {
            CArticWrkInfoLog::SkipNextRecord();
            chord[0]->SetNoteInfo(2, 42);
            rul.ClearRulDataEvntArray();
            RunValue("CArticSrchPutArrayEvntAreaWrk", {1920, 1920}, &v);
            RunValue("CArticSrchRmvArrayEvntNoteInfoType", {2, 3, 42}, &v);
        },
        "cache check: KeepHeldInfo");
}

// In the checked-cache mode a key edit that forgot to count itself stops the
// first answer a held group gives from its keys.
TEST_F(ArrayGroupTest, UncountedKeyEditAbortsTheHeldGroupsAnswer) {
    const struct {
        const char* ask;
        double kind, limit;  // RmvArrayEvntType's (EvaArrayEvntRng's kind alone when limit < 0)
        const char* message;
    } kAsks[] = {
        {"CArticSrchRmvArrayEvntType", 9, 60, "cache check: KeepHeldKeys"},
        {"CArticSrchEvaArrayEvntRng", 1, -1, "cache check: HeldKeyBound"},
    };
    for (const auto& a : kAsks) {
        SCOPED_TRACE(a.ask);
        rul.ClearRulDataEvntArray();
        double v = 0.0;
        EXPECT_EQ(RunValue("CArticSrchPutArrayEvntAreaWrk", {480, 480}, &v), 0);
        EXPECT_EQ(RunValue("CArticSrchEvaArrayEvntRng", {0}, &v), 0);  // the group's keys looked at
        EXPECT_DEATH(
            {
                CArticWrkEdits::SkipNextCount();
                n[3]->SetPost1(59);
                std::vector<double> in{a.kind};
                if (a.limit >= 0) in.push_back(a.limit);
                RunValue(a.ask, in, &v);
            },
            a.message);
    }
}
#endif  // VEXA_CHECK_CACHES
