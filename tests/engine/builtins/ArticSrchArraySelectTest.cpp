// The same-key search a guitar script makes for every note of a part: the
// notes sounding around it, those of its key, those starting while it
// sounds (note-information slot 0) and not marked deleted (bit 26 of slot
// 9), sorted by their start, the first read. With many notes of one key
// held at once the held group answers from its run's index of the slots;
// every count, the first note and the array must be what the walk over the
// notes gave, also when the slots are written between the calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BuiltinFixture.h"
#include "engine/rules/ArticRulUtil.h"
#include "engine/work/ArticWrkInfoLog.h"
#include "engine/work/ArticWrkNoteGroup.h"
#include "engine/work/ArticWrkRunInfo.h"

using namespace bitest;

namespace {

constexpr int kHeldStart = 0, kHeldLength = 1, kHeldFlags = 9, kHeldDropped = 26, kHeldShortened = 13;

bool HeldDropped(const CArticWrkEvnt* e) { return ((uint32_t(e->GetNoteInfo(kHeldFlags)) >> kHeldDropped) & 1u) != 0; }

}  // namespace

// The generator of the writes between the calls (its own, the same everywhere).
struct HeldDraw {
    uint32_t state;
    int Below(int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % uint32_t(n));
    }
};

// 150 notes 4 ticks apart from 480, numbered in time order, all sounding
// until after the last one starts: most of key 52, some of 50 and 55.
// Slot 0 holds each note's start, slot 1 its length; every seventh note is
// marked deleted.
struct HeldSearchTest : BuiltinTest {
    std::vector<CArticWrkEvnt*> notes;
    HeldDraw draw{777};

    void SetUp() override {
        BuiltinTest::SetUp();
        for (ULONG i = 0; i < 150; ++i) {
            const BYTE key = i % 5 == 3 ? 50 : i % 11 == 4 ? 55 : 52;
            const INT64 time = 480 + 4 * INT64(i), gate = 800 - 4 * INT64(i);
            CArticWrkEvnt* e = Note(i + 1, time, key, gate);
            e->SetNoteInfo(kHeldStart, LONG(time));
            e->SetNoteInfo(kHeldLength, LONG(gate));
            if (i % 7 == 2) e->SetNoteInfo(kHeldFlags, LONG(1) << kHeldDropped);
            notes.push_back(e);
        }
    }
    // A write of the kind the other rule sets make, now and then.
    void MaybeWrite() {
        CArticWrkEvnt* e = notes[size_t(draw.Below(int(notes.size())))];
        switch (draw.Below(8)) {
            case 0: e->SetNoteInfo(kHeldStart, e->GetNoteInfo(kHeldStart) + draw.Below(7) - 3); break;
            case 1: e->SetNoteInfo(kHeldFlags, e->GetNoteInfo(kHeldFlags) ^ (LONG(1) << kHeldDropped)); break;
            case 2: e->SetNoteInfo(kHeldFlags, e->GetNoteInfo(kHeldFlags) ^ (LONG(1) << kHeldShortened)); break;
            default: break;
        }
    }
    // Runs one built-in with the number inputs, then maybe a write: its one output.
    double Call(const char* name, const std::vector<double>& in, CArticWrkEvnt* on, const std::string& label) {
        double v = 0.0;
        EXPECT_EQ(RunValue(name, in, &v, on), 0) << label << " " << name;
        MaybeWrite();
        return v;
    }
    template <class Keep>
    static std::vector<CArticWrkEvnt*> Kept(const std::vector<CArticWrkEvnt*>& from, const Keep& keep) {
        std::vector<CArticWrkEvnt*> out;
        std::copy_if(from.begin(), from.end(), std::back_inserter(out), keep);
        return out;
    }

    // The search for note c, each answer checked against the walk at the time of its call.
    void Search(CArticWrkEvnt* c, bool settle, const std::string& label) {
        const LONG start = c->GetNoteInfo(kHeldStart), length = c->GetNoteInfo(kHeldLength);
        const INT64 from = std::max<INT64>(0, c->GetTime() - 20), to = INT64(start) + length + 20;
        const BYTE key = c->GetPost1();
        rul.ClearRulDataEvntArray();
        std::vector<CArticWrkEvnt*> model =
            Kept(notes, [&](const CArticWrkEvnt* e) { return e->GetTime() >= from && e->GetTime() <= to; });
        EXPECT_EQ(Call("CArticSrchPutArrayEvntAreaWrk", {double(from), double(to)}, c, label), double(model.size())) << label;
        model = Kept(model, [&](const CArticWrkEvnt* e) { return e->GetPost1() >= key; });
        EXPECT_EQ(Call("CArticSrchRmvArrayEvntType", {8, double(key)}, c, label), double(model.size())) << label;
        model = Kept(model, [&](const CArticWrkEvnt* e) { return e->GetPost1() <= key; });
        EXPECT_EQ(Call("CArticSrchRmvArrayEvntType", {9, double(key)}, c, label), double(model.size())) << label;
        const LONG lo = start + 1, hi = start + length - 1;
        model = Kept(model, [&](const CArticWrkEvnt* e) { return e->GetNoteInfo(kHeldStart) >= lo; });
        EXPECT_EQ(Call("CArticSrchRmvArrayEvntNoteInfoType", {kHeldStart, 0, double(lo)}, c, label), double(model.size()))
            << label;
        model = Kept(model, [&](const CArticWrkEvnt* e) { return e->GetNoteInfo(kHeldStart) <= hi; });
        EXPECT_EQ(Call("CArticSrchRmvArrayEvntNoteInfoType", {kHeldStart, 1, double(hi)}, c, label), double(model.size()))
            << label;
        model = Kept(model, [&](const CArticWrkEvnt* e) { return !HeldDropped(e); });
        EXPECT_EQ(Call("CArticSrchRmvArrayEvntNoteInfoBitType", {kHeldFlags, kHeldDropped, 1}, c, label),
                  double(model.size()))
            << label;
        if (model.empty()) return;
        std::stable_sort(model.begin(), model.end(), [](const CArticWrkEvnt* a, const CArticWrkEvnt* b) {
            return a->GetNoteInfo(kHeldStart) < b->GetNoteInfo(kHeldStart);
        });
        EXPECT_EQ(Call("CArticSrchSortArrayEvntNoteInfoType", {0, kHeldStart}, c, label), double(model.size())) << label;
        CArticRulDataEvnt* out = Ev(1);
        EXPECT_EQ(Run("CArticSrchGetArrayEvnt", {Num(0), E(out)}, c), 0) << label;
        EXPECT_EQ(out->GetEvnt(0), model.front()) << label;
        // The note shortened to the first start as the script does.
        c->SetNoteInfo(kHeldLength, std::clamp(model.front()->GetNoteInfo(kHeldStart) - start, LONG(1), std::max(length, LONG(1))));
        c->SetNoteInfo(kHeldFlags, c->GetNoteInfo(kHeldFlags) | (LONG(1) << kHeldShortened));
        if (!settle) return;
        EXPECT_EQ(Positions(), model) << label;
        EXPECT_EQ(rul.GetRulDataEvntArray()->GetSize(),
                  CArticRulUtil::GrownSize(CArticRulUtil::GrownSize(0, 0), ULONG(model.size() - 1)))
            << label;
    }
};

TEST_F(HeldSearchTest, EveryAnswerIsTheWalksAmongWrites) {
    for (int pass = 0; pass < 3; ++pass)
        for (size_t i = 0; i < notes.size(); ++i)
            Search(notes[i], i % 9 == 0, "pass " + std::to_string(pass) + " note " + std::to_string(i));
    // The searches went through the index of both slots.
    const std::shared_ptr<const CArticWrkNoteGroup> group = wrk.GetAreaNoteGroup(480, 2000);
    ASSERT_TRUE(group && group->Run());
    ASSERT_TRUE(group->Run()->info);
    EXPECT_EQ(group->Run()->info->ValueSlot(), kHeldStart);
    EXPECT_EQ(group->Run()->info->BitSlot(), kHeldFlags);
}

#ifdef VEXA_CHECK_CACHES
// In the checked-cache mode a note-information write that forgot to record
// itself stops the next answer a held selection gives from its run's index.
TEST_F(HeldSearchTest, UnrecordedWriteAbortsTheSelectionsAnswer) {
    // The first half searched: the index is made; notes 75 and 80 are of key 52.
    for (size_t i = 0; i < 75; ++i) Search(notes[i], false, "note " + std::to_string(i));
    EXPECT_DEATH(
        {
            CArticWrkInfoLog::SkipNextRecord();
            notes[80]->SetNoteInfo(kHeldStart, 100000);  // out of every range, and of its key's order
            Search(notes[75], false, "after the unrecorded write");
        },
        "cache check: [A-Za-z]+ \\(a held");
}
#endif
