// The program's shared event array: sorts, removals, searches and
// evaluations on small hand-made notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "RulesFixture.h"
#include "engine/rules/ArticRulUtil.h"

// Fixture with one work data, one track and one block on it, and a rule object whose shared event
// array the tests fill by hand; each test builds its own notes through Note.
struct EvntArrayTest : ::testing::Test {
    CArticWrk wrk;
    CArticRul rul{&wrk};
    CArticWrkBlk* blk = wrktest::AddBlock(wrktest::AddTrack(wrk, 1));
    std::vector<CArticWrkEvnt*> n;
    // Event numbers follow the order of the calls: the first note made has number 1, the second 2,
    // and so on. n keeps them in that order so tests can index them.
    CArticWrkEvnt* Note(INT64 time, BYTE key, INT64 gate = 100) {
        n.push_back(wrktest::AddNote(blk, ULONG(n.size() + 1), time, key, gate));
        return n.back();
    }
    std::vector<CArticWrkEvnt*> Held() {
        std::vector<CArticWrkEvnt*> out;
        // Reads from index 0 and stops at the first index with no element, so a gap ends the list.
        // A slot whose element has no note, such as a controller, adds nullptr instead of ending
        // it.
        for (ULONG i = 0; CArticRulDataEvnt* e = rul.GetRulDataEvnt(i); ++i) out.push_back(e->GetEvnt(0));
        return out;
    }
};

TEST_F(EvntArrayTest, SortsDropEmptySlotsAndKeepEqualKeysInOrder) {
    CArticWrkEvnt* a = Note(0, 64);
    CArticWrkEvnt* b = Note(100, 60);
    CArticWrkEvnt* c = Note(200, 64);
    rul.SetRulDataEvnt(0, a);
    rul.SetRulDataEvnt(2, b);
    rul.SetRulDataEvnt(4, c);
    // Slots 1 and 3 are empty, yet the sort reports 3 and Held shows no gap. By key, b (60) comes
    // first, and a and c, both 64, keep the order they were stored in.
    EXPECT_EQ(rul.SortFwdKeyRulDataEvntArray(), 3);
    EXPECT_EQ(Held(), (std::vector<CArticWrkEvnt*>{b, a, c}));
    // Sorting a, c, b in reverse by key puts the two 64s first, still a before c, since ties are
    // not reversed.
    EXPECT_EQ(rul.SortRvsKeyRulDataEvntArray(), 3);
    EXPECT_EQ(Held(), (std::vector<CArticWrkEvnt*>{a, c, b}));
    // From a, c, b with times 0, 200, 100, the reverse time sort gives c (200), b (100), a (0).
    EXPECT_EQ(rul.SortRvsTimeRulDataEvntArray(), 3);
    EXPECT_EQ(Held(), (std::vector<CArticWrkEvnt*>{c, b, a}));
    EXPECT_EQ(rul.SortFwdGenRulDataEvntArray(), 3);  // no fingering: all string 0, order kept
    EXPECT_EQ(Held(), (std::vector<CArticWrkEvnt*>{c, b, a}));
}

TEST_F(EvntArrayTest, RemovalsAndCleanUps) {
    CArticWrkEvnt* a = Note(480, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticWrkEvnt* c = Note(500, 64);
    rul.SetRulDataEvnt(0, a);
    rul.SetRulDataEvnt(1, b);
    rul.SetRulDataEvnt(2, c);
    rul.SetRulDataEvnt(3, a);
    // Slot 3 repeats a, so one of the four elements goes and 3 are left.
    EXPECT_EQ(rul.ClearDupRulDataEvntArray(), 3);
    // a and b share time 480 and c starts at 500. With 0 as the argument, c is the one removed,
    // leaving 2.
    EXPECT_EQ(rul.RmvTimeCmpRulDataEvntArray(0), 2);
    EXPECT_EQ(Held(), (std::vector<CArticWrkEvnt*>{a, b}));
    CArticWrkEvntList drop;
    drop.AddTail(a);
    // Only a is on the list, and the count of 1 is b, which stays.
    EXPECT_EQ(rul.ClearExvRulDataEvntArray(&drop), 1);
    EXPECT_EQ(rul.RmvAttriRulDataEvntArray(5, 0), 0);
    // An index of -1 from the tail lookup shows the array is empty after the attribute removal.
    EXPECT_EQ(rul.GetTailElmNoRulDataEvnt(), -1);
    rul.SetRulDataEvnt(1, b);  // slot 0 empty
    // With b alone in slot 1 behind an empty slot 0, the time check removes nothing and returns 0.
    EXPECT_EQ(rul.RmvTimeCmpRulDataEvntArray(100), 0);
}

TEST_F(EvntArrayTest, SearchesAndEvaluations) {
    CArticWrkEvnt* a = Note(0, 60, 100);
    CArticWrkEvnt* b = Note(150, 64, 100);
    rul.SetRulDataEvnt(0, b);
    rul.SetRulDataEvnt(1, a);
    // found is preset to a non-null note, so the next check shows the search writes nullptr on a
    // miss rather than leaving the old value.
    CArticWrkEvnt* found = a;
    EXPECT_EQ(rul.SearchFwdTimeRulDataEvntArray(7, &found), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(rul.SearchRvsKeyRulDataEvntArray(64, &found), 0);
    // Reverse search by key 64 finds b, the only note with that key.
    EXPECT_EQ(found, b);
    // b starts 50 ticks after a ends.
    EXPECT_EQ(rul.GapTimeRulDataEvntArray(50), 0);
    // a ends at 0 + 100 = 100 and b starts at 150, a gap of 50. A limit of 50 gives 0 and 51 gives
    // 1, so the result turns to 1 only when the limit is above the gap.
    EXPECT_EQ(rul.GapTimeRulDataEvntArray(51), 1);
    EXPECT_EQ(rul.IntervalTimeRulDataEvntArray(150), 0);
    // The onsets are 0 and 150, so the interval is 150; as with the gap, 150 gives 0 and 151 gives
    // 1.
    EXPECT_EQ(rul.IntervalTimeRulDataEvntArray(151), 1);
    EXPECT_EQ(rul.IntervalKeyRulDataEvntArray(4), 0);
    // The keys are 60 and 64, 4 apart. A limit of 4 gives 0, 5 gives 1, and 0 gives 0.
    EXPECT_EQ(rul.IntervalKeyRulDataEvntArray(5), 1);
    EXPECT_EQ(rul.IntervalKeyRulDataEvntArray(0), 0);
    rul.SetRulDataEvnt(0, static_cast<CArticWrkEvnt*>(nullptr));
    // With slot 0 cleared only a is left, and with no pair to measure the check gives 0 even for a
    // wide limit.
    EXPECT_EQ(rul.GapTimeRulDataEvntArray(1000), 0);  // one note
}

TEST_F(EvntArrayTest, ElementsThatLeftTheArrayComeBackWithNothingOfTheirPast) {
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(100, 62);
    CArticWrkEvnt* c = Note(200, 64);
    CArticWrkEvnt* cc = wrktest::AddCc(blk, 9, 300, 7, 100);
    CArticRulSet owner(&rul, &wrk);
    CArticRulDataEvnt base(nullptr, 0, a);
    CArticRulDataEvnt rel(nullptr, 0, &base, kElmAllNext);
    // Every slot derived from a base, tied to a set and numbered apart.
    for (ULONG i = 0; i < 6; ++i) {
        // Storing a derived element copies it into the slot and returns 1. SetRulSet and SetDataNo
        // then mark each copy, so the later checks can tell whether a reused slot still carries
        // them.
        ASSERT_EQ(rul.SetRulDataEvnt(i, &rel), 1);
        rul.GetRulDataEvnt(i)->SetRulSet(&owner);
        rul.GetRulDataEvnt(i)->SetDataNo(100 + i);
    }
    // The derived element resolves to a real note, so the slots are not empty before they are
    // cleared.
    ASSERT_NE(rul.GetRulDataEvnt(5)->GetEvnt(0), nullptr);
    // They leave the array each way there is: a cleared slot, a filter, the whole array.
    rul.SetRulDataEvnt(0u, static_cast<CArticWrkEvnt*>(nullptr));
    // Slots 1 to 5 all resolve to the same note, so duplicates collapse to one element. It moves
    // to index 0 and takes number 0, not its old 101.
    EXPECT_EQ(rul.ClearDupRulDataEvntArray(), 1);
    EXPECT_EQ(rul.GetRulDataEvnt(0)->GetDataNo(), 0u);
    rul.ClearRulDataEvntArray();
    // Direct notes, a controller (a slot without a note) and a gap.
    const std::vector<CArticWrkEvnt*> put = {c, nullptr, cc, a, b, c, a, nullptr, b};
    for (size_t i = 0; i < put.size(); ++i)
        if (put[i]) {
            ASSERT_EQ(rul.SetRulDataEvnt(ULONG(i), put[i]), 1);
        }
    base.SetEvnt(c, 1);  // an element still tied to the base would now move
    for (size_t i = 0; i < put.size(); ++i) {
        CArticRulDataEvnt* elm = rul.GetRulDataEvnt(ULONG(i));
        if (!put[i]) {
            EXPECT_EQ(elm, nullptr) << i;
            continue;
        }
        ASSERT_NE(elm, nullptr) << i;
        // Each reused slot must come back as a plain direct element: no derived source, type 0, no
        // set, and a number equal to its index.
        EXPECT_EQ(elm->GetDataEvnt(), nullptr) << i;
        EXPECT_EQ(elm->GetDataType(), 0) << i;
        EXPECT_EQ(elm->GetRulSet(), nullptr) << i;
        EXPECT_EQ(elm->GetDataNo(), ULONG(i)) << i;
        // The controller slot is present but yields no note. Every other slot yields exactly the
        // note stored.
        EXPECT_EQ(elm->GetEvnt(0), put[i] == cc ? nullptr : put[i]) << i;
    }
    // The copy form too starts from a clean element.
    rul.SetRulDataEvnt(8u, static_cast<CArticWrkEvnt*>(nullptr));
    CArticRulDataEvnt direct(nullptr, 0, b);
    // Storing a direct element by copy into slot 8 also gives a plain element, numbered 8.
    ASSERT_EQ(rul.SetRulDataEvnt(8u, &direct), 1);
    EXPECT_EQ(rul.GetRulDataEvnt(8)->GetDataEvnt(), nullptr);
    EXPECT_EQ(rul.GetRulDataEvnt(8)->GetDataNo(), 8u);
    EXPECT_EQ(rul.GetRulDataEvnt(8)->GetEvnt(0), b);
}

TEST_F(EvntArrayTest, SortsAndPairChecksFollowAStableSortOfTheNotesHeld) {
    // Few distinct keys, times, gates and slot values: many ties.
    for (int i = 0; i < 40; ++i) {
        // Few distinct values give many ties. For example, i = 1 gives time 60, key 62, gate 30
        // and slot-2 value 3.
        CArticWrkEvnt* e = Note(INT64((i * 13) % 7) * 10, BYTE(60 + (i * 7) % 5), INT64((i * 5) % 3) * 10 + 10);
        e->SetNoteInfo(2, (i * 11) % 4);
    }
    // A controller at event number 99, mixed into the array below to check that every sort drops
    // it.
    CArticWrkEvnt* cc = wrktest::AddCc(blk, 99, 5, 7, 100);
    using Sort = int (CArticRul::*)();
    using KeyFn = INT64 (*)(const CArticWrkEvnt*);
    const KeyFn key = [](const CArticWrkEvnt* e) { return INT64(e->GetPost1()); };
    const KeyFn time = [](const CArticWrkEvnt* e) { return e->GetTime(); };
    const KeyFn no = [](const CArticWrkEvnt* e) { return INT64(e->GetEvntNo()); };
    const KeyFn dur = [](const CArticWrkEvnt* e) { return e->GetGateTime(); };
    const KeyFn off = [](const CArticWrkEvnt* e) { return e->GetTime() + e->GetGateTime(); };
    const KeyFn info = [](const CArticWrkEvnt* e) { return INT64(e->GetNoteInfo(2)); };
    struct Case {
        // A null sort pointer picks the slot-2 note-info sorts. Any nonzero noteInfo calls the
        // forward one, 0 the reverse one.
        Sort sort;
        int noteInfo;  // the slot-2 sorts take their slot instead
        bool forward;
        KeyFn of;
    };
    const Case cases[] = {
        {&CArticRul::SortFwdKeyRulDataEvntArray, -1, true, key},
        {&CArticRul::SortRvsKeyRulDataEvntArray, -1, false, key},
        {&CArticRul::SortFwdTimeRulDataEvntArray, -1, true, time},
        {&CArticRul::SortRvsTimeRulDataEvntArray, -1, false, time},
        {&CArticRul::SortFwdNoRulDataEvntArray, -1, true, no},
        {&CArticRul::SortRvsNoRulDataEvntArray, -1, false, no},
        {&CArticRul::SortFwdDurRulDataEvntArray, -1, true, dur},
        {&CArticRul::SortRvsDurRulDataEvntArray, -1, false, dur},
        {&CArticRul::SortFwdOffRulDataEvntArray, -1, true, off},
        {&CArticRul::SortRvsOffRulDataEvntArray, -1, false, off},
        {nullptr, 1, true, info},
        {nullptr, 0, false, info},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        // A scrambled array with gaps, a controller and repeats.
        rul.ClearRulDataEvntArray();
        std::vector<CArticWrkEvnt*> held;
        for (int i = 0; i < 50; ++i) {
            // Picks run from 0 to 44 over 50 slots, so some notes repeat. Picks 40 to 44 leave
            // gaps and 39 stores the controller; for k = 0, i = 3 gives pick 6 and stores n[6].
            const int pick = (i * 17 + int(k)) % 45;
            if (pick >= 40) continue;  // a gap
            CArticWrkEvnt* e = pick == 39 ? cc : n[size_t(pick)];
            rul.SetRulDataEvnt(ULONG(i), e);
            // The controller is kept out of the expected list because the sorts drop it and leave
            // only notes.
            if (e != cc) held.push_back(e);
        }
        std::vector<CArticWrkEvnt*> want = held;
        // A stable sort keeps slot order among ties, so every sort must be stable. The reverse
        // sorts compare with >, so ties stay in slot order rather than being reversed.
        std::stable_sort(want.begin(), want.end(), [&](const CArticWrkEvnt* x, const CArticWrkEvnt* y) {
            return c.forward ? c.of(x) < c.of(y) : c.of(x) > c.of(y);
        });
        int count = 0;
        if (c.sort)
            count = (rul.*c.sort)();
        else
            count = c.noteInfo ? rul.SortFwdNoteInfoRulDataEvntArray(2) : rul.SortRvsNoteInfoRulDataEvntArray(2);
        // The count is the number of notes held, with gaps and the controller not counted, and
        // repeats counted each time.
        EXPECT_EQ(count, int(want.size())) << k;
        EXPECT_EQ(Held(), want) << k;
    }
    // The pair checks walk the notes in (time, key) order.
    std::vector<CArticWrkEvnt*> byTime = Held();
    // Ordering by time, then by key, gives the neighbours the interval check compares. widest is
    // the largest onset step between them.
    std::stable_sort(byTime.begin(), byTime.end(), [](const CArticWrkEvnt* x, const CArticWrkEvnt* y) {
        return x->GetTime() < y->GetTime() || (x->GetTime() == y->GetTime() && x->GetPost1() < y->GetPost1());
    });
    INT64 widest = 0;
    for (size_t i = 1; i < byTime.size(); ++i)
        widest = std::max(widest, byTime[i]->GetTime() - byTime[i - 1]->GetTime());
    ASSERT_GT(widest, 0);
    // As with two notes, the check gives 0 for a limit equal to the widest step and 1 only for one
    // above it.
    EXPECT_EQ(rul.IntervalTimeRulDataEvntArray(ULONG(widest)), 0);
    EXPECT_EQ(rul.IntervalTimeRulDataEvntArray(ULONG(widest + 1)), 1);
}

TEST_F(EvntArrayTest, FillingInPlaceLeavesWhatClearingAndSettingEachSlotLeaves) {
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(100, 62);
    CArticWrkEvnt* c = Note(200, 64);
    CArticWrkEvnt* cc = wrktest::AddCc(blk, 9, 300, 7, 100);
    CArticRulSet owner(&rul, &wrk);
    CArticRulDataEvnt base(nullptr, 0, a);
    CArticRulDataEvnt rel(nullptr, 0, &base, kElmAllNext);
    CArticRul ref{&wrk};
    // The array before: every slot derived, tied to a set, numbered apart, with gaps.
    const auto dirty = [&](CArticRul& r, int size) {
        r.ClearRulDataEvntArray();
        for (int i = 0; i < size; ++i) {
            // Every third slot (2, 5, 8, ...) is left empty so the old array has gaps.
            if (i % 3 == 2) continue;
            ASSERT_EQ(r.SetRulDataEvnt(ULONG(i), &rel), 1);
            r.GetRulDataEvnt(ULONG(i))->SetRulSet(&owner);
            r.GetRulDataEvnt(ULONG(i))->SetDataNo(100 + ULONG(i));
        }
    };
    struct Case {
        int before;
        std::vector<CArticWrkEvnt*> notes;
    };
    const std::vector<Case> cases = {
        {9, {c, nullptr, cc, a}},           // shrinks
        {2, {a, b, nullptr, c, cc, a, b}},  // grows past the old elements
        {6, {b, a, c, nullptr, a, b}},      // same size, a gap where an element was
        {4, {}},                            // empties
        {0, {nullptr, a}},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& t = cases[k];
        dirty(rul, t.before);
        dirty(ref, t.before);
        // The returned count is the length of the list, null entries and controllers included: the
        // first case returns 4.
        EXPECT_EQ(rul.FillRulDataEvnt(t.notes), int(t.notes.size())) << k;
        ref.ClearRulDataEvntArray();
        // SetSize gives the reference the list's length before the slots are stored, the size
        // FillRulDataEvnt is expected to leave.
        ref.GetRulDataEvntArray()->SetSize(int(t.notes.size()));
        for (size_t i = 0; i < t.notes.size(); ++i) ref.SetRulDataEvnt(ULONG(i), t.notes[i]);
        ASSERT_EQ(rul.GetRulDataEvntArray()->GetSize(), ref.GetRulDataEvntArray()->GetSize()) << k;
        base.SetEvnt(c, 1);  // an element still tied to the base would now move
        for (int i = 0; i < ref.GetRulDataEvntArray()->GetSize(); ++i) {
            CArticRulDataEvnt* got = rul.GetRulDataEvnt(ULONG(i));
            CArticRulDataEvnt* want = ref.GetRulDataEvnt(ULONG(i));
            // Empty and filled slots must match one for one; after that, each filled slot must be
            // plain and numbered by its index, whatever the old array held there.
            ASSERT_EQ(got == nullptr, want == nullptr) << k << " " << i;
            if (!want) continue;
            EXPECT_EQ(got->GetEvnt(0), want->GetEvnt(0)) << k << " " << i;
            EXPECT_EQ(got->GetDataEvnt(), nullptr) << k << " " << i;
            EXPECT_EQ(got->GetDataType(), 0) << k << " " << i;
            EXPECT_EQ(got->GetRulSet(), nullptr) << k << " " << i;
            EXPECT_EQ(got->GetDataNo(), ULONG(i)) << k << " " << i;
        }
        // Puts the base back on a so that the next case's dirty array derives the same note as
        // before.
        base.SetEvnt(a, 1);
        // The tail index must also agree, for example -1 after the case that empties the array.
        EXPECT_EQ(rul.GetTailElmNoRulDataEvnt(), ref.GetTailElmNoRulDataEvnt()) << k;
    }
}

TEST_F(EvntArrayTest, StoringARunLeavesWhatStoringEachSlotLeaves) {
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(100, 62);
    CArticWrkEvnt* c = Note(200, 64);
    CArticWrkEvnt* cc = wrktest::AddCc(blk, 9, 300, 7, 100);
    CArticRulDataEvnt base(nullptr, 0, a);
    CArticRulDataEvnt rel(nullptr, 0, &base, kElmAllNext);
    CArticRul ref{&wrk};
    // The array before: notes up to `held`, then derived elements without a
    // note (the base has no next note) and gaps up to `size`.
    const auto before = [&](CArticRul& r, int held, int size) {
        r.ClearRulDataEvntArray();
        // With the base on c, the derived copies find no next note.
        base.SetEvnt(c, 1);
        for (int i = 0; i < size; ++i) {
            if (i < held) {
                ASSERT_EQ(r.SetRulDataEvnt(ULONG(i), n[size_t(i) % 3]), 1);
            } else if (i % 2 == 0) {
                ASSERT_EQ(r.SetRulDataEvnt(ULONG(i), &rel), 1);
            }
        }
    };
    struct Case {
        int held, size;
        ULONG first;
        std::vector<CArticWrkEvnt*> notes;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, {a, b, c, a, b, c, a}},     // grows twice from empty
        {2, 9, 2, {c, nullptr, cc, a}},       // over elements left past the last note
        {3, 3, 7, {b, a}},                    // past the end: a gap, then the stores
        {4, 5, 4, {a, b, c, a, b, c, a, b}},  // from the last slot on
        {1, 12, 1, {nullptr, nullptr, b}},    // empties slots, stores inside the array
        {2, 2, 2, {}},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& t = cases[k];
        before(rul, t.held, t.size);
        before(ref, t.held, t.size);
        // The run returns the count it was given, null entries included.
        EXPECT_EQ(rul.SetRulDataEvntRun(t.first, t.notes.data(), int(t.notes.size())), int(t.notes.size())) << k;
        for (size_t i = 0; i < t.notes.size(); ++i) ASSERT_EQ(ref.SetRulDataEvnt(t.first + ULONG(i), t.notes[i]), 1);
        ASSERT_EQ(rul.GetRulDataEvntArray()->GetSize(), ref.GetRulDataEvntArray()->GetSize()) << k;
        // Only slots outside the run still hold derived copies. Moving the base makes them resolve
        // to b in both arrays, so they must be untouched in both.
        base.SetEvnt(a, 1);  // the derived elements now find b
        for (int i = 0; i < ref.GetRulDataEvntArray()->GetSize(); ++i) {
            CArticRulDataEvnt* got = rul.GetRulDataEvnt(ULONG(i));
            CArticRulDataEvnt* want = ref.GetRulDataEvnt(ULONG(i));
            ASSERT_EQ(got == nullptr, want == nullptr) << k << " " << i;
            if (!want) continue;
            EXPECT_EQ(got->GetEvnt(0), want->GetEvnt(0)) << k << " " << i;
            // Unlike the fill test, derived data is compared with the reference and not with null,
            // since slots the run does not reach keep their derived source.
            EXPECT_EQ(got->GetDataEvnt(), want->GetDataEvnt()) << k << " " << i;
            EXPECT_EQ(got->GetDataType(), want->GetDataType()) << k << " " << i;
            EXPECT_EQ(got->GetDataNo(), want->GetDataNo()) << k << " " << i;
        }
        EXPECT_EQ(rul.GetTailElmNoRulDataEvnt(), ref.GetTailElmNoRulDataEvnt()) << k;
    }
    // A run reaching past the limit stores up to it and reports the first
    // index refused, as the stores one by one do.
    rultest::ErrList errors;
    rul.ClearRulDataEvntArray();
    const std::vector<CArticWrkEvnt*> three = {a, b, c};
    // Stores at kMaxRulIndex - 1, kMaxRulIndex and kMaxRulIndex + 1. The last is refused and adds
    // the messages counted next.
    for (ULONG i = 0; i < 3; ++i) ref.SetRulDataEvnt(kMaxRulIndex - 1 + i, three[i]);
    const int oneByOne = CArticErr::GetMsgCount();
    ASSERT_GT(oneByOne, 0);
    // Returns 2, the slots at kMaxRulIndex - 1 and kMaxRulIndex that were stored. The message
    // count doubling shows the run adds as many messages as the three single stores did.
    EXPECT_EQ(rul.SetRulDataEvntRun(kMaxRulIndex - 1, three.data(), 3), 2);
    EXPECT_EQ(CArticErr::GetMsgCount(), 2 * oneByOne);
    // The tail is at kMaxRulIndex, the last index accepted.
    EXPECT_EQ(rul.GetTailElmNoRulDataEvnt(), int(kMaxRulIndex));
}

TEST_F(EvntArrayTest, ASortOfAnArrayInOrderLeavesWhatARebuildLeaves) {
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(100, 62);
    CArticWrkEvnt* c = Note(200, 64);
    CArticWrkEvnt* d = Note(300, 65);
    CArticWrkEvnt* e = Note(400, 67);
    CArticWrkEvnt* f = Note(500, 69);
    CArticWrkEvnt* cc = wrktest::AddCc(blk, 9, 300, 7, 100);
    CArticRulSet owner(&rul, &wrk);
    CArticRulDataEvnt base(nullptr, 0, a);
    // The copies made of rel resolve to b, the note after a.
    CArticRulDataEvnt rel(nullptr, 0, &base, kElmAllNext);  // finds b
    const std::vector<CArticWrkEvnt*> six = {a, b, c, d, e, f};
    // Each array holds notes in time order; all but the first differ from
    // what a rebuild makes of them, in one way each.
    struct Case {
        const char* what;
        std::function<void()> make;
        std::vector<CArticWrkEvnt*> sorted;
    };
    const std::vector<Case> cases = {
        {"rebuilt", [&] { rul.SetRulDataEvntRun(0, six.data(), 6); }, six},
        {"empty slots past the notes", [&] {
             rul.SetRulDataEvntRun(0, six.data(), 6);
             rul.SetRulDataEvnt(11u, a);
             // Storing at 11 and clearing it grows the array to 12 with empty slots past the
             // notes. The sort must trim it back to the six notes.
             rul.SetRulDataEvnt(11u, static_cast<CArticWrkEvnt*>(nullptr));
         }, six},
        {"a gap", [&] {
             rul.SetRulDataEvnt(0u, a);
             rul.SetRulDataEvnt(2u, b);
         }, {a, b}},
        {"a controller", [&] {
             rul.SetRulDataEvnt(0u, a);
             rul.SetRulDataEvnt(1u, cc);
             rul.SetRulDataEvnt(2u, c);
         }, {a, c}},
        {"a derived element", [&] {
             rul.SetRulDataEvnt(0u, a);
             rul.SetRulDataEvnt(1u, &rel);
             rul.SetRulDataEvnt(2u, c);
         }, {a, b, c}},
        {"an element tied to a set", [&] {
             rul.SetRulDataEvntRun(0, six.data(), 3);
             // Marking one element with a set is a difference the sort must still clear, even
             // though the notes are already in time order.
             rul.GetRulDataEvnt(1)->SetRulSet(&owner);
         }, {a, b, c}},
        {"an element numbered apart", [&] {
             rul.SetRulDataEvntRun(0, six.data(), 3);
             rul.GetRulDataEvnt(2)->SetDataNo(7);
         }, {a, b, c}},
    };
    for (const Case& t : cases) {
        rul.ClearRulDataEvntArray();
        t.make();
        // An array already in order is still rebuilt: the count and the result must equal storing
        // the sorted notes one by one into an empty array.
        EXPECT_EQ(rul.SortFwdTimeRulDataEvntArray(), int(t.sorted.size())) << t.what;
        // What a rebuild leaves: the notes stored one by one into an emptied array.
        CArticRul ref{&wrk};
        for (size_t i = 0; i < t.sorted.size(); ++i) ref.SetRulDataEvnt(ULONG(i), t.sorted[i]);
        ASSERT_EQ(rul.GetRulDataEvntArray()->GetSize(), ref.GetRulDataEvntArray()->GetSize()) << t.what;
        for (int i = 0; i < ref.GetRulDataEvntArray()->GetSize(); ++i) {
            CArticRulDataEvnt* got = rul.GetRulDataEvnt(ULONG(i));
            CArticRulDataEvnt* want = ref.GetRulDataEvnt(ULONG(i));
            ASSERT_EQ(got == nullptr, want == nullptr) << t.what << " " << i;
            if (!want) continue;
            EXPECT_EQ(got->GetEvnt(0), want->GetEvnt(0)) << t.what << " " << i;
            EXPECT_EQ(got->GetDataEvnt(), nullptr) << t.what << " " << i;
            EXPECT_EQ(got->GetRulSet(), nullptr) << t.what << " " << i;
            EXPECT_EQ(got->GetDataNo(), ULONG(i)) << t.what << " " << i;
        }
    }
    // Out of order by the sort's key, an array in time order is sorted.
    rul.ClearRulDataEvntArray();
    rul.SetRulDataEvntRun(0, six.data(), 6);
    EXPECT_EQ(rul.SortRvsTimeRulDataEvntArray(), 6);
    // The same time-ordered array is turned round by the reverse sort.
    EXPECT_EQ(Held(), (std::vector<CArticWrkEvnt*>{f, e, d, c, b, a}));
}

TEST_F(EvntArrayTest, FilteringInPlaceLeavesWhatFillingWithTheKeptNotesLeaves) {
    // Keys are 60 + (i * 5) % 8, so n[0] to n[7] have keys 60, 65, 62, 67, 64, 61, 66, 63 and
    // times 0 to 70 in steps of 10.
    for (int i = 0; i < 8; ++i) Note(INT64(i) * 10, BYTE(60 + (i * 5) % 8));
    CArticWrkEvnt* cc = wrktest::AddCc(blk, 99, 5, 7, 100);
    CArticRulSet owner(&rul, &wrk);
    CArticRulDataEvnt base(nullptr, 0, n[2]);
    CArticRulDataEvnt rel(nullptr, 0, &base, kElmAllNext);  // finds n[3]
    CArticRul ref{&wrk};
    // Notes, gaps, a controller, a derived element and elements tied to a
    // set and numbered apart, in both programs alike.
    const auto before = [&](CArticRul& r) {
        r.ClearRulDataEvntArray();
        for (int i = 0; i < 14; ++i) {
            // Slots 4 and 9 stay empty, slot 6 holds the controller and slot 8 the derived copy.
            // The other slots hold n[i % 8], each tied to the set and numbered 50 + i.
            if (i % 5 == 4) continue;  // a gap
            if (i == 6) {
                r.SetRulDataEvnt(ULONG(i), cc);
            } else if (i == 8) {
                r.SetRulDataEvnt(ULONG(i), &rel);
            } else {
                r.SetRulDataEvnt(ULONG(i), n[size_t(i) % n.size()]);
                r.GetRulDataEvnt(ULONG(i))->SetRulSet(&owner);
                r.GetRulDataEvnt(ULONG(i))->SetDataNo(50 + ULONG(i));
            }
        }
    };
    struct Case {
        const char* what;
        std::function<bool(const CArticWrkEvnt*)> keep;
    };
    const Case cases[] = {
        {"all", [](const CArticWrkEvnt*) { return true; }},
        {"none", [](const CArticWrkEvnt*) { return false; }},
        {"keys up to 63", [](const CArticWrkEvnt* e) { return e->GetPost1() <= 63; }},
        {"times from 30", [](const CArticWrkEvnt* e) { return e->GetTime() >= 30; }},
    };
    for (const Case& t : cases) {
        before(rul);
        before(ref);
        const int kept = rul.FilterRulDataEvnt(t.keep);
        std::vector<CArticWrkEvnt*> want;
        for (int i = 0; i < ref.GetRulDataEvntArray()->GetSize(); ++i) {
            CArticRulDataEvnt* elm = ref.GetRulDataEvnt(ULONG(i));
            CArticWrkEvnt* note = elm ? elm->GetEvnt(0) : nullptr;
            // The expected notes skip gaps and the controller but include the note the derived
            // copy resolves to. For keys up to 63 that gives n0, n2, n5, n7, n2, n5: six notes.
            if (note && note != cc && t.keep(note)) want.push_back(note);
        }
        // The reference is built by filling a second array with the kept notes, so filtering must
        // leave exactly what a fill leaves.
        ASSERT_EQ(ref.FillRulDataEvnt(want), int(want.size())) << t.what;
        EXPECT_EQ(kept, int(want.size())) << t.what;
        ASSERT_EQ(rul.GetRulDataEvntArray()->GetSize(), ref.GetRulDataEvntArray()->GetSize()) << t.what;
        base.SetEvnt(n[5], 1);  // an element still derived would now move
        for (int i = 0; i < ref.GetRulDataEvntArray()->GetSize(); ++i) {
            CArticRulDataEvnt* got = rul.GetRulDataEvnt(ULONG(i));
            // Filtering leaves no gaps: each index holds a plain element with the next kept note.
            ASSERT_NE(got, nullptr) << t.what << " " << i;
            EXPECT_EQ(got->GetEvnt(0), want[size_t(i)]) << t.what << " " << i;
            EXPECT_EQ(got->GetDataEvnt(), nullptr) << t.what << " " << i;
            EXPECT_EQ(got->GetRulSet(), nullptr) << t.what << " " << i;
            EXPECT_EQ(got->GetDataNo(), ULONG(i)) << t.what << " " << i;
        }
        // Puts the base back on n[2] so the next case's copies again find n[3].
        base.SetEvnt(n[2], 1);
    }
}
