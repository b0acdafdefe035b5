// The index of a note run's note information by key: selections of a slice
// of the run, a range of keys and a filter by a slot's values and a bit,
// asked and narrowed while the notes' slots are written, answer exactly as a
// walk over the notes did when each filter ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/work/ArticWrkInfoLog.h"
#include "engine/work/ArticWrkNoteGroup.h"
#include "engine/work/ArticWrkRunInfo.h"
#include "WorkFixture.h"

using namespace wrktest;

namespace {

using RunFilter = CArticWrkRunInfo::Filter;
using RunNotes = std::vector<CArticWrkEvnt*>;

constexpr int kStartSlot = 0, kFlagSlot = 9, kDropBit = 26;

RunFilter ValuesIn(int slot, LONG lo, LONG hi) {
    RunFilter f;
    f.valueSlot = slot;
    f.lo = lo;
    f.hi = hi;
    return f;
}

RunFilter BitIs(int slot, int bit, bool set) {
    RunFilter f;
    f.bitSlot = slot;
    f.bit = bit;
    f.set = set;
    return f;
}

bool BitOf(const CArticWrkEvnt* e, int slot, int bit) { return ((uint32_t(e->GetNoteInfo(slot)) >> bit) & 1u) != 0; }

}  // namespace

// A small generator of its own, so that every platform draws the same steps.
struct RunInfoDraw {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int Below(int n) { return int(Next() % uint32_t(n)); }
};

// A part of 3 keys (60, 62, 64, drawn note by note), 160 notes 4 ticks apart
// in number order, made into a run by hand; slot 0 holds each note's time,
// some notes bit 26 of slot 9.
struct RunInfoFixture : ::testing::Test {
    CArticWrk wrk;
    CArticWrkTrk* trk = AddTrack(wrk, 1);
    CArticWrkBlk* blk = AddBlock(trk);
    CArticWrkNoteRun run;
    RunInfoDraw draw{12345};

    void SetUp() override {
        const BYTE keys[] = {60, 62, 64};
        for (ULONG i = 0; i < 160; ++i) {
            CArticWrkEvnt* e = AddNote(blk, i + 1, INT64(480 + 4 * i), keys[draw.Below(3)]);
            e->SetNoteInfo(kStartSlot, LONG(480 + 4 * i));
            if (draw.Below(5) == 0) e->SetNoteInfo(kFlagSlot, LONG(1) << kDropBit);
            run.byKey[e->GetPost1()].push_back(uint32_t(run.notes.size()));
            run.notes.push_back(e);
        }
        for (BYTE k : keys) run.keys.push_back(k);
    }
    CArticWrkRunInfo& Info() { return CArticWrkRunInfo::Of(run); }

    // What a walk over notes[begin..end) keeps of the keys lo..hi and the filter, by the slots as they are now.
    RunNotes Walk(size_t begin, size_t end, BYTE lo, BYTE hi, const RunFilter& f) const {
        RunNotes kept;
        for (size_t p = begin; p < end; ++p) {
            CArticWrkEvnt* e = run.notes[p];
            if (e->GetPost1() < lo || e->GetPost1() > hi) continue;
            if (f.valueSlot >= 0 && (e->GetNoteInfo(f.valueSlot) < f.lo || e->GetNoteInfo(f.valueSlot) > f.hi)) continue;
            if (f.bitSlot >= 0 && BitOf(e, f.bitSlot, f.bit) != f.set) continue;
            kept.push_back(e);
        }
        return kept;
    }
    // The same of a list of notes.
    static RunNotes Keep(const RunNotes& notes, const RunFilter& f) {
        RunNotes kept;
        for (CArticWrkEvnt* e : notes) {
            if (f.valueSlot >= 0 && (e->GetNoteInfo(f.valueSlot) < f.lo || e->GetNoteInfo(f.valueSlot) > f.hi)) continue;
            if (f.bitSlot >= 0 && BitOf(e, f.bitSlot, f.bit) != f.set) continue;
            kept.push_back(e);
        }
        return kept;
    }
    // A selection of the slice, keys and filter, the index made at once.
    std::unique_ptr<CArticWrkRunInfo::Selection> Select(size_t begin, size_t end, BYTE lo, BYTE hi, const RunFilter& f) {
        CArticWrkRunInfo& info = Info();
        info.Walked(run.notes.size());
        if (!info.Prepare(f) || !info.CanSelect(begin, end, lo, hi, f)) return nullptr;
        return info.Select(begin, end, lo, hi, f);
    }
    // Every answer of a selection against the notes it must hold.
    static void ExpectHolds(CArticWrkRunInfo::Selection& s, const RunNotes& expected, const std::string& label) {
        if (!s.Follow()) {
            EXPECT_EQ(s.ListedNotes(), expected) << label << " (listed)";
            return;
        }
        EXPECT_EQ(s.Count(), expected.size()) << label;
        EXPECT_EQ(s.First(), expected.empty() ? nullptr : expected.front()) << label;
        RunNotes notes;
        s.Notes(&notes);
        EXPECT_EQ(notes, expected) << label;
        if (s.InOrderBy(kStartSlot)) {
            EXPECT_TRUE(std::is_sorted(expected.begin(), expected.end(), [](const CArticWrkEvnt* a, const CArticWrkEvnt* b) {
                return a->GetNoteInfo(kStartSlot) < b->GetNoteInfo(kStartSlot);
            })) << label;
        }
    }
};

// The questions of a held note's same-key search: one key's notes of a
// slice, those whose start lies in a range, those without the bit; the
// ranges at the slice's and the values' edges.
TEST_F(RunInfoFixture, SelectionsAnswerAsTheirWalk) {
    const LONG firstStart = 480, lastStart = 480 + 4 * 159;
    const struct {
        size_t begin, end;
        BYTE lo, hi;
        LONG from, to;  // slot 0's range
    } kCases[] = {
        {0, 160, 60, 60, firstStart + 1, lastStart - 1},
        {0, 160, 0, 255, firstStart, lastStart},
        {0, 160, 62, 64, firstStart, firstStart},       // only the first note's value
        {0, 160, 64, 64, lastStart, lastStart + 100},   // from the last value up
        {10, 11, 0, 255, 0, 100000},                    // one note
        {37, 121, 61, 63, 600, 900},
        {37, 121, 65, 255, firstStart, lastStart},      // no key of the run
        {0, 160, 60, 64, 900, 600},                     // an empty range
        {159, 160, 0, 255, lastStart, lastStart},
    };
    for (const auto& c : kCases) {
        for (int bit = -1; bit <= 1; ++bit) {
            const std::string label = std::to_string(c.begin) + ".." + std::to_string(c.end) + " keys " +
                                      std::to_string(c.lo) + ".." + std::to_string(c.hi) + " bit " + std::to_string(bit);
            RunFilter f = ValuesIn(kStartSlot, c.from, c.to);
            if (bit >= 0) {
                ASSERT_TRUE(f.Add(BitIs(kFlagSlot, kDropBit, bit == 1))) << label;
            }
            std::unique_ptr<CArticWrkRunInfo::Selection> s = Select(c.begin, c.end, c.lo, c.hi, f);
            ASSERT_TRUE(s) << label;
            ExpectHolds(*s, Walk(c.begin, c.end, c.lo, c.hi, f), label);
        }
    }
}

// Selections made, narrowed and asked among writes of slot 0 (in and out
// of order along a key, ties), of the bit, of other bits and slots, and
// whole notes cleared: each holds the notes its filters kept when they
// ran, answered from the index while it can, listed when a write changes
// them or the key's values stop rising in its slice.
TEST_F(RunInfoFixture, SelectionsHoldWhatTheirFiltersKeptAcrossWrites) {
    struct Held {
        std::unique_ptr<CArticWrkRunInfo::Selection> selection;
        RunNotes expected;
    };
    Held held[2];
    int answeredByIndex = 0, listed = 0, selections = 0;
    for (int step = 0; step < 4000; ++step) {
        const std::string label = "step " + std::to_string(step);
        // Mostly a note a selection holds, or one next to those it holds.
        CArticWrkEvnt* note = run.notes[size_t(draw.Below(int(run.notes.size())))];
        const Held& near = held[draw.Below(2)];
        if (draw.Below(3) && !near.expected.empty()) {
            const CArticWrkEvnt* e = near.expected[draw.Below(2) ? 0 : near.expected.size() - 1];
            const size_t at = size_t(std::find(run.notes.begin(), run.notes.end(), e) - run.notes.begin());
            note = run.notes[std::min(run.notes.size() - 1, at + size_t(draw.Below(4)) - std::min<size_t>(at, 1))];
        }
        switch (draw.Below(10)) {
            case 0:  // a start moved a little around the note's time (ties with the next note of its key)
                note->SetNoteInfo(kStartSlot, LONG(note->GetTime()) + 2 * (draw.Below(3) - 1));
                break;
            case 1:  // a start moved far (out of order along its key), or back to the note's time
                note->SetNoteInfo(kStartSlot, draw.Below(4) ? LONG(note->GetTime()) : LONG(400 + draw.Below(800)));
                break;
            case 2:  // the bit
                note->SetNoteInfo(kFlagSlot, note->GetNoteInfo(kFlagSlot) ^ (LONG(1) << kDropBit));
                break;
            case 3:  // another bit of its slot, another slot
                note->SetNoteInfo(kFlagSlot, note->GetNoteInfo(kFlagSlot) ^ (LONG(1) << 13));
                note->SetNoteInfo(1, draw.Below(100));
                break;
            case 4:
                if (draw.Below(8) == 0) note->ClearNoteInfo();
                break;
            case 5: {  // a new selection
                Held& h = held[draw.Below(2)];
                const size_t begin = size_t(draw.Below(120)), end = begin + 1 + size_t(draw.Below(int(160 - begin)));
                const BYTE lo = draw.Below(3) ? BYTE(60 + 2 * draw.Below(3)) : BYTE(0);
                const BYTE hi = draw.Below(3) ? lo : BYTE(255);
                const LONG from = run.notes[begin]->GetNoteInfo(kStartSlot) + draw.Below(3) - 1;
                RunFilter f = ValuesIn(kStartSlot, from, from + draw.Below(400));
                if (draw.Below(4) == 0) f = BitIs(kFlagSlot, kDropBit, false);
                if (draw.Below(2)) f.Add(BitIs(kFlagSlot, kDropBit, draw.Below(4) == 0));
                h.selection.reset();
                h.selection = Select(begin, end, lo, hi, f);
                h.expected = Walk(begin, end, lo, hi, f);
                if (h.selection) ++selections;
                break;
            }
            case 6: {  // a selection narrowed by a range or the bit
                Held& h = held[draw.Below(2)];
                if (!h.selection) break;
                const RunFilter add = draw.Below(2) ? BitIs(kFlagSlot, kDropBit, false)
                                                    : ValuesIn(kStartSlot, LONG(400 + draw.Below(500)), LONG(700 + draw.Below(500)));
                if (!h.selection->Follow() || !h.selection->Narrow(add)) {
                    h.selection->List();
                    EXPECT_EQ(h.selection->ListedNotes(), h.expected) << label;
                    h.expected = Keep(h.selection->ListedNotes(), add);
                    h.selection->ListedNotes() = h.expected;
                } else {
                    h.expected = Keep(h.expected, add);
                }
                break;
            }
            case 7:  // another slot's values indexed in place of slot 0's
                if (draw.Below(6) == 0) {
                    Info().Walked(run.notes.size());
                    ASSERT_TRUE(Info().Prepare(ValuesIn(1, 0, 50))) << label;
                }
                break;
            case 8:  // the starts put back to the times now and then
                if (draw.Below(3) == 0) {
                    for (CArticWrkEvnt* e : run.notes)
                        if (std::abs(e->GetNoteInfo(kStartSlot) - LONG(e->GetTime())) > 2) e->SetNoteInfo(kStartSlot, LONG(e->GetTime()));
                }
                break;
            default:
                break;
        }
        for (Held& h : held) {
            if (!h.selection) continue;
            const bool wasListed = h.selection->Listed();
            ExpectHolds(*h.selection, h.expected, label);
            if (h.selection->Listed()) {
                listed += wasListed ? 0 : 1;
            } else {
                ++answeredByIndex;
            }
        }
    }
    // Most new selections answered from the index, and both kinds of answer were given many times.
    EXPECT_GT(selections, 300);
    EXPECT_GT(answeredByIndex, 1000);
    EXPECT_GT(listed, 20);
}

// More writes than the log keeps: every selection is listed with the notes
// its filters kept, and later selections answer from the slots indexed again.
TEST_F(RunInfoFixture, WritesPastTheLogListSelectionsAsTheyWere) {
    RunFilter f = ValuesIn(kStartSlot, 600, 900);
    ASSERT_TRUE(f.Add(BitIs(kFlagSlot, kDropBit, false)));
    std::unique_ptr<CArticWrkRunInfo::Selection> s = Select(0, 160, 60, 64, f);
    ASSERT_TRUE(s);
    const RunNotes kept = Walk(0, 160, 60, 64, f);
    // A note that passed no longer does; then more writes than are kept.
    kept.front()->SetNoteInfo(kFlagSlot, LONG(1) << kDropBit);
    for (int i = 0; i < (1 << 20) + 10; ++i) run.notes[size_t(i) % 160]->SetNoteInfo(5, i);
    EXPECT_FALSE(s->Follow());
    EXPECT_EQ(s->ListedNotes(), kept);
    std::unique_ptr<CArticWrkRunInfo::Selection> again = Select(0, 160, 60, 64, f);
    ASSERT_TRUE(again);
    ExpectHolds(*again, Walk(0, 160, 60, 64, f), "again");
}

// The index is made only once the walks it would have saved add up to the
// run's length, and only while each key's values rise where it is asked.
TEST_F(RunInfoFixture, IndexedOnlyWhenItPaysAndAnswers) {
    CArticWrkRunInfo& info = Info();
    const RunFilter f = ValuesIn(kStartSlot, 0, 100000);
    EXPECT_FALSE(info.Prepare(f));
    info.Walked(run.notes.size() - 1);
    EXPECT_FALSE(info.Prepare(f));
    info.Walked(1);
    EXPECT_TRUE(info.Prepare(f));
    EXPECT_TRUE(info.CanSelect(0, 160, 0, 255, f));
    // A bit asks for its own indexing.
    RunFilter withBit = f;
    ASSERT_TRUE(withBit.Add(BitIs(kFlagSlot, kDropBit, false)));
    EXPECT_FALSE(info.Prepare(withBit));
    EXPECT_FALSE(info.CanSelect(0, 160, 0, 255, withBit));
    // Key 60's notes out of order at one place: slices across it are walked.
    RunNotes of60;
    for (uint32_t p : run.byKey[60]) of60.push_back(run.notes[p]);
    ASSERT_GE(of60.size(), 4u);
    of60[2]->SetNoteInfo(kStartSlot, of60[1]->GetNoteInfo(kStartSlot) - 1);
    EXPECT_FALSE(info.CanSelect(0, 160, 60, 60, f));
    EXPECT_TRUE(info.CanSelect(0, 160, 62, 64, f));
    EXPECT_TRUE(info.CanSelect(run.byKey[60][2], 160, 60, 60, f));
    EXPECT_FALSE(info.CanSelect(run.byKey[60][1], 160, 60, 60, f));
    // Filters by two slots' values, or by a bit both set and clear, do not combine.
    RunFilter two = f;
    EXPECT_FALSE(two.Add(ValuesIn(1, 0, 10)));
    RunFilter both = BitIs(kFlagSlot, kDropBit, true);
    EXPECT_FALSE(both.Add(BitIs(kFlagSlot, kDropBit, false)));
    EXPECT_FALSE(both.Add(BitIs(kFlagSlot, 13, true)));
}
