// The notes of a time area gathered as one group, kept while nothing is
// edited (scripts gather one time's notes for each of them), with its answers
// by key; an edit of any kind makes the next gathering see the edited data.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/work/ArticWrkNoteGroup.h"
#include "WorkFixture.h"

using namespace wrktest;

struct NoteGroupFixture : ::testing::Test {
    CArticWrk wrk;
    CArticWrkTrk* trk = AddTrack(wrk, 1);
    CArticWrkBlk* blk = AddBlock(trk);
    CArticWrkTrk* hiddenTrk = AddTrack(wrk, 2, 0);  // not selected
    CArticWrkBlk* hiddenBlk = AddBlock(hiddenTrk);
    // A chord at 480 (numbers 1-4, keys 64, 60, 67, 60), a note before and after it.
    CArticWrkEvnt* c1 = AddNote(blk, 1, 480, 64);
    CArticWrkEvnt* c2 = AddNote(blk, 2, 480, 60);
    CArticWrkEvnt* c3 = AddNote(blk, 3, 480, 67);
    CArticWrkEvnt* c4 = AddNote(blk, 4, 480, 60);
    CArticWrkEvnt* before = AddNote(blk, 5, 0, 50);
    CArticWrkEvnt* after = AddNote(blk, 6, 960, 55);
    CArticWrkEvnt* hidden = AddNote(hiddenBlk, 7, 480, 40);

    std::vector<ULONG> Numbers(const CArticWrkNoteGroup& g) {
        std::vector<ULONG> out;
        for (const CArticWrkEvnt* e : g.Notes()) out.push_back(e->GetEvntNo());
        return out;
    }
};

TEST_F(NoteGroupFixture, KeyAnswersOfAGroup) {
    const std::shared_ptr<const CArticWrkNoteGroup> g = wrk.GetAreaNoteGroup(480, 480);
    ASSERT_TRUE(g);
    EXPECT_EQ(Numbers(*g), (std::vector<ULONG>{1, 2, 3, 4}));  // 7 lies on an unselected track
    EXPECT_TRUE(g->AllNoteOns());
    EXPECT_TRUE(g->InNumberOrder());
    const struct {
        BYTE lo, hi;
        size_t count;
        int lowest, highest;   // -1: none
        size_t first;          // place of the first note in range (4: none)
        std::vector<ULONG> numbers;
    } kRanges[] = {
        {0, 255, 4, 60, 67, 0, {1, 2, 3, 4}},
        {0, 60, 2, 60, 60, 1, {2, 4}},
        {61, 66, 1, 64, 64, 0, {1}},
        {65, 255, 1, 67, 67, 2, {3}},
        {68, 255, 0, -1, -1, 4, {}},
        {64, 60, 0, -1, -1, 4, {}},  // an empty range
    };
    for (const auto& r : kRanges) {
        SCOPED_TRACE(testing::Message() << int(r.lo) << ".." << int(r.hi));
        EXPECT_EQ(g->CountKeys(r.lo, r.hi), r.count);
        BYTE key = 0;
        EXPECT_EQ(g->LowestKey(r.lo, r.hi, &key), r.lowest >= 0);
        if (r.lowest >= 0) {
            EXPECT_EQ(key, r.lowest);
        }
        EXPECT_EQ(g->HighestKey(r.lo, r.hi, &key), r.highest >= 0);
        if (r.highest >= 0) {
            EXPECT_EQ(key, r.highest);
        }
        EXPECT_EQ(g->FirstWithKey(r.lo, r.hi), r.first);
        std::vector<CArticWrkEvnt*> notes;
        g->NotesWithKeys(r.lo, r.hi, &notes);
        std::vector<ULONG> numbers;
        for (const CArticWrkEvnt* e : notes) numbers.push_back(e->GetEvntNo());
        EXPECT_EQ(numbers, r.numbers);
    }
    // A note out of number order, and one that is not a note-on.
    CArticWrkEvnt* cc = AddCc(blk, 8, 480, 7, 100);
    const CArticWrkNoteGroup mixed({c3, c1, cc});
    EXPECT_FALSE(mixed.InNumberOrder());
    EXPECT_FALSE(mixed.AllNoteOns());
}

TEST_F(NoteGroupFixture, GroupIsKeptUntilAnEdit) {
    const auto first = wrk.GetAreaNoteGroup(480, 480);
    EXPECT_EQ(wrk.GetAreaNoteGroup(480, 480), first);  // the same group, not gathered again
    EXPECT_TRUE(first->Current());
    EXPECT_NE(wrk.GetAreaNoteGroup(0, 480), first);    // another area
    EXPECT_EQ(wrk.GetAreaNoteGroup(479, 478), nullptr);
    const struct {
        const char* edit;
        std::function<void()> apply;
        std::vector<ULONG> numbers;  // at 480 after the edit, worked out by hand
        int lowest;
    } kEdits[] = {
        {"a key changes", [&] { c3->SetPost1(40); }, {1, 2, 3, 4}, 40},
        {"a note moves away", [&] { c1->SetTime(960, 0); }, {2, 3, 4}, 40},
        {"a note moves in", [&] { before->SetTime(480, 0); }, {2, 3, 4, 5}, 40},
        {"a note is created", [&] { AddNote(blk, 9, 480, 30); }, {2, 3, 4, 5, 9}, 30},
        {"a note stops being one", [&] { c2->SetStatus(0xB0); }, {3, 4, 5, 9}, 30},
        {"the hidden track is selected", [&] { hiddenTrk->SetSelTrk(1); }, {3, 4, 5, 7, 9}, 30},
        {"the track is deselected", [&] { trk->SetSelTrk(0); }, {7}, 40},
    };
    std::shared_ptr<const CArticWrkNoteGroup> last = wrk.GetAreaNoteGroup(480, 480);
    for (const auto& e : kEdits) {
        SCOPED_TRACE(e.edit);
        BYTE key = 0;
        ASSERT_TRUE(last->LowestKey(0, 255, &key));  // its index made before the edit
        e.apply();
        EXPECT_FALSE(last->Current());
        const auto now = wrk.GetAreaNoteGroup(480, 480);
        EXPECT_NE(now, last);
        EXPECT_EQ(Numbers(*now), e.numbers);
        EXPECT_TRUE(now->LowestKey(0, 255, &key));
        EXPECT_EQ(key, e.lowest);
        last = now;
    }
}

TEST_F(NoteGroupFixture, GroupNobodyHoldsIsGatheredAgainInPlace) {
    // The group handed out last, released, serves the next gathering: it must
    // answer for the edited data, its key index too.
    const CArticWrkNoteGroup* place = nullptr;
    BYTE key = 0;
    {
        const auto g = wrk.GetAreaNoteGroup(480, 480);
        place = g.get();
        ASSERT_TRUE(g->LowestKey(0, 255, &key));
        EXPECT_EQ(key, 60);
    }
    c2->SetPost1(30);
    c4->SetTime(960, 0);
    const auto again = wrk.GetAreaNoteGroup(480, 480);
    EXPECT_EQ(again.get(), place);
    EXPECT_TRUE(again->Current());
    EXPECT_EQ(Numbers(*again), (std::vector<ULONG>{1, 2, 3}));
    EXPECT_EQ(again->CountKeys(0, 60), 1u);
    ASSERT_TRUE(again->LowestKey(0, 255, &key));
    EXPECT_EQ(key, 30);
    EXPECT_EQ(again->FirstWithKey(61, 255), 0u);
    // Held elsewhere, it is left as it is and a new group is made.
    c1->SetTime(0, 0);
    const auto other = wrk.GetAreaNoteGroup(480, 480);
    EXPECT_NE(other, again);
    EXPECT_EQ(Numbers(*again), (std::vector<ULONG>{1, 2, 3}));
    EXPECT_EQ(Numbers(*other), (std::vector<ULONG>{2, 3}));
}

// A chord large enough for an index of a note-information slot: its answers
// follow the slots written after the index was made, as a pass over the notes
// finds them.
TEST_F(NoteGroupFixture, InfoAnswersFollowTheWrites) {
    std::vector<CArticWrkEvnt*> chord;
    for (int i = 0; i < int(CArticWrkNoteGroup::kInfoIndexFrom); ++i) {
        chord.push_back(AddNote(blk, ULONG(10 + i), 1920, BYTE(30 + i % 12)));
        chord.back()->SetNoteInfo(2, 30 + i % 12);
    }
    const auto g = wrk.GetAreaNoteGroup(1920, 1920);
    ASSERT_EQ(g->Size(), chord.size());
    const auto walked = [&](int slot, LONG lo, LONG hi) {
        std::vector<uint32_t> places;
        for (size_t i = 0; i < chord.size(); ++i)
            if (chord[i]->GetNoteInfo(slot) >= lo && chord[i]->GetNoteInfo(slot) <= hi) places.push_back(uint32_t(i));
        return places;
    };
    CArticWrkEvnt copied;
    copied.SetNoteInfo(2, 35);
    const struct {
        const char* write;
        std::function<void()> apply;
    } kWrites[] = {
        {"none", [] {}},
        {"a note's slot", [&] { chord[5]->SetNoteInfo(2, 31); }},
        {"the same note again", [&] { chord[5]->SetNoteInfo(2, 99); }},
        {"another slot", [&] { chord[6]->SetNoteInfo(7, 12); }},
        {"a slot cleared", [&] { chord[7]->ClearNoteInfo(); }},
        {"a note copied over", [&] { *chord[8] = copied; }},
        {"a note outside the group", [&] { after->SetNoteInfo(2, 31); }},
    };
    const struct {
        int slot;
        LONG lo, hi;
    } kAsked[] = {{2, 31, 31}, {2, 35, 35}, {2, 0, 33}, {2, 40, 1000}, {7, 0, 0}, {7, 12, 12}, {2, 34, 33}};
    for (const auto& w : kWrites) {
        SCOPED_TRACE(w.write);
        w.apply();
        for (const auto& a : kAsked) {
            SCOPED_TRACE(testing::Message() << "slot " << a.slot << " " << a.lo << ".." << a.hi);
            std::vector<uint32_t> places;
            ASSERT_TRUE(g->PlacesWithInfo(a.slot, a.lo, a.hi, &places));
            EXPECT_EQ(places, walked(a.slot, a.lo, a.hi));
        }
    }
    // A small group and a slot outside 0..9 are not answered.
    std::vector<uint32_t> places;
    EXPECT_FALSE(wrk.GetAreaNoteGroup(480, 480)->PlacesWithInfo(2, 0, 100, &places));
    EXPECT_FALSE(wrk.GetAreaNoteGroup(1920, 1920)->PlacesWithInfo(10, 0, 100, &places));
}

// Areas of many notes are answered from the note index's notes by time (a
// run of them) once the index stands: every answer must be the one a walk
// over the area gives, asked in turn, after edits, and for a group held over
// an edit (it keeps the notes it was gathered with).
TEST(NoteGroupRunTest, LargeAreasAnswerAsTheirWalk) {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    CArticWrkBlk* hiddenBlk = AddBlock(AddTrack(wrk, 2, 0));  // not selected
    std::vector<CArticWrkEvnt*> notes;                      // the selected ones, by number and time
    ULONG no = 1;
    for (int i = 0; i < 300; ++i) {
        const INT64 time = 10 * (i / 3);  // three notes a time
        notes.push_back(AddNote(blk, no++, time, BYTE(40 + (i * 7) % 13)));
        if (i % 50 == 0) AddNote(hiddenBlk, no++, time, 90);
    }
    const auto walk = [&](INT64 from, INT64 to) {
        std::vector<CArticWrkEvnt*> out;
        for (CArticWrkEvnt* e : notes)
            if (e->GetTime() >= from && e->GetTime() <= to) out.push_back(e);
        std::sort(out.begin(), out.end(), [](const CArticWrkEvnt* a, const CArticWrkEvnt* b) { return a->GetEvntNo() < b->GetEvntNo(); });
        return out;
    };
    const struct {
        INT64 from, to;
    } kAreas[] = {{0, 2000}, {100, 700}, {500, 500}, {0, 990}, {250, 1000}, {305, 306}};
    const struct {
        BYTE lo, hi;
    } kKeys[] = {{0, 255}, {40, 45}, {46, 52}, {47, 47}, {60, 255}, {52, 46}};
    const auto check = [&](const CArticWrkNoteGroup& g, const std::vector<CArticWrkEvnt*>& walked) {
        for (const auto& k : kKeys) {
            SCOPED_TRACE(testing::Message() << "keys " << int(k.lo) << ".." << int(k.hi));
            std::vector<CArticWrkEvnt*> kept;
            for (CArticWrkEvnt* e : walked)
                if (e->GetPost1() >= k.lo && e->GetPost1() <= k.hi) kept.push_back(e);
            EXPECT_EQ(g.CountKeys(k.lo, k.hi), kept.size());
            const auto first = std::find_if(walked.begin(), walked.end(),
                                            [&](const CArticWrkEvnt* e) { return e->GetPost1() >= k.lo && e->GetPost1() <= k.hi; });
            EXPECT_EQ(g.FirstWithKey(k.lo, k.hi), size_t(first - walked.begin()));
            BYTE key = 0;
            const auto byKey = [](const CArticWrkEvnt* a, const CArticWrkEvnt* b) { return a->GetPost1() < b->GetPost1(); };
            EXPECT_EQ(g.LowestKey(k.lo, k.hi, &key), !kept.empty());
            if (!kept.empty()) {
                EXPECT_EQ(key, (*std::min_element(kept.begin(), kept.end(), byKey))->GetPost1());
            }
            EXPECT_EQ(g.HighestKey(k.lo, k.hi, &key), !kept.empty());
            if (!kept.empty()) {
                EXPECT_EQ(key, (*std::max_element(kept.begin(), kept.end(), byKey))->GetPost1());
            }
            std::vector<CArticWrkEvnt*> listed;
            g.NotesWithKeys(k.lo, k.hi, &listed);
            EXPECT_EQ(listed, kept);
        }
        ASSERT_EQ(g.Size(), walked.size());
        for (size_t i = 0; i < walked.size(); ++i) EXPECT_EQ(g.NoteAt(i), walked[i]);
        EXPECT_TRUE(g.AllNoteOns());
        EXPECT_TRUE(g.InNumberOrder());
        EXPECT_EQ(g.Notes(), walked);
    };
    const struct {
        const char* edit;
        std::function<void()> apply;
    } kEdits[] = {
        {"none", [] {}},
        {"a key changes", [&] { notes[10]->SetPost1(100); }},
        {"a note is created", [&] { notes.push_back(AddNote(blk, no++, 2000, 47)); }},
        {"a note moves before its number", [&] { notes[200]->SetTime(5, 0); }},
    };
    for (const auto& e : kEdits) {
        SCOPED_TRACE(e.edit);
        e.apply();
        for (int round = 0; round < 3; ++round) {
            for (const auto& a : kAreas) {
                SCOPED_TRACE(testing::Message() << "round " << round << ", area " << a.from << ".." << a.to);
                const auto g = wrk.GetAreaNoteGroup(a.from, a.to);
                ASSERT_TRUE(g);
                check(*g, walk(a.from, a.to));
            }
        }
    }
    // A group held over an edit keeps its notes; a new one sees the edit.
    notes[200]->SetTime(670, 0);
    for (int round = 0; round < 3; ++round) wrk.GetAreaNoteGroup(600 + round, 900);
    const auto held = wrk.GetAreaNoteGroup(0, 990);
    const std::vector<CArticWrkEvnt*> before = walk(0, 990);
    ASSERT_EQ(held->Size(), before.size());
    notes[30]->SetTime(1500, 0);
    notes[31]->SetPost1(20);
    EXPECT_EQ(held->Notes(), before);
    EXPECT_EQ(wrk.GetAreaNoteGroup(0, 990)->Notes(), walk(0, 990));
}
