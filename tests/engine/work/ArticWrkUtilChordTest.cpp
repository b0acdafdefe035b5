// The notes that form a chord with every note taken before them
// (CArticWrkUtil::GetChordEvnt3, CArticWrkChordSearch), judged against the
// definition worked member by member, over groups that start at one tick,
// with the work data edited between the searches as the scripts edit it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/work/ArticWrkChordSearch.h"
#include "engine/work/ArticWrkUtil.h"
#include "platform/Numbers.h"
#include "ContFixture.h"
#include "UtilFixture.h"

namespace {

using ChordNotes = std::vector<CArticWrkEvnt*>;

// The chord by its definition: ev, then each following note (by number, over
// all tracks, other events passed over) that IsChord accepts against every
// note taken so far; the first that fails, or a number without an event,
// ends it.
ChordNotes DefinedChord(const CArticWrk& wrk, CArticWrkEvnt* ev, double window, double ratio, double cap) {
    ChordNotes taken{ev};
    for (ULONG n = ev->GetEvntNo() + 1;; ++n) {
        CArticWrkEvnt* q = wrk.GetEvntInEvntPosArray(n, 1);
        if (!q) break;
        if (q->GetStatus() != 0x90) continue;
        bool all = true;
        for (CArticWrkEvnt* m : taken)
            all = all && CArticWrkUtil::IsChord(m, q, DoubleToInt64(window), ratio, DoubleToInt64(cap)) != 0;
        if (!all) break;
        taken.push_back(q);
    }
    return taken;
}

struct ChordArgs {
    double window, ratio, cap;
};

// The arguments the scripts pass (0, 0, 0) and others that make the need,
// the window and the cap matter, with values at the edges of the arithmetic.
const ChordArgs kChordArgs[] = {
    {0, 0, 0},
    {30, 0.5, 1000},
    {30, 0.5, 240},
    {0, 1.0, 100000},
    {-10, 0.5, 1000},               // a window that looks back: only earlier notes
    {1000, -0.5, 1000},             // a negative share: any overlap will do
    {30, std::nan(""), 1000},       // the need is not a number
    {30, 1e300, 1000},              // the need overflows
    {30, 0.5, -5},                  // a negative cap
    {9.0e18, 0.5, 1000},            // a window too large to sum with a time
    {-1.0e19, 0.5, 1000},           // a window that does not fit in 64 bits
    {30, 0.25, 1e30},
};

}  // namespace

class ChordGroupTest : public wrktest::UtilTest {
public:
    // Takes the event out of the work data: its number is left without one.
    void Delete(CArticWrkEvnt* e) { wrk.DeleteEvnt(e); }

protected:
    CArticWrkTrk* own = wrktest::AddTrack(wrk, 1, 1);
    CArticWrkTrk* other = wrktest::AddTrack(wrk, 2, 0);
    CArticWrkBlk* blk = wrktest::AddBlock(own);
    CArticWrkBlk* side = wrktest::AddBlock(other);

    // Both ways of asking give the defined chord of ev for every row of
    // arguments; the list form also keeps what the list held and counts it.
    void ExpectDefinedChords(CArticWrkEvnt* ev, const std::string& what) {
        for (const ChordArgs& a : kChordArgs) {
            const ChordNotes want = DefinedChord(wrk, ev, a.window, a.ratio, a.cap);
            const std::string where = what + " window " + std::to_string(a.window) + " ratio " +
                                      std::to_string(a.ratio) + " cap " + std::to_string(a.cap);
            ChordNotes got{nullptr, ev};  // stale contents go
            EXPECT_EQ(CArticWrkChordSearch().Collect(&wrk, ev, a.window, a.ratio, a.cap, &got), 0) << where;
            EXPECT_EQ(got, want) << where;
            CArticWrkEvntList list;
            EXPECT_EQ(CArticWrkUtil::GetChordEvnt3(&wrk, &list, ev, a.window, a.ratio, a.cap), 0) << where;
            EXPECT_EQ(wrktest::Items(list), want) << where;
        }
    }
};

TEST_F(ChordGroupTest, EveryNoteOfAMixedGroupGetsTheDefinedChord) {
    // Numbers in time order; 10 is missing, so the search never reaches 11.
    ChordNotes notes = {
        wrktest::AddNote(blk, 1, 0, 60, 480),
        wrktest::AddNote(blk, 2, 0, 64, 100),   // short: the least end, the least need
        wrktest::AddNote(side, 4, 0, 50, 400),  // an unselected track counts too
        wrktest::AddNote(blk, 5, 10, 67, 480),
        wrktest::AddNote(blk, 6, 60, 72, 480),
        wrktest::AddNote(blk, 7, 60, 74, 0),    // never sounds
        wrktest::AddNote(blk, 8, 60, 76, 480),
        wrktest::AddNote(blk, 9, 90, 79, 300),
        wrktest::AddNote(blk, 11, 90, 81, 480),
    };
    wrktest::AddCc(blk, 3, 0, 7, 100);  // passed over
    for (CArticWrkEvnt* ev : notes) ExpectDefinedChords(ev, "note " + std::to_string(ev->GetEvntNo()));

    // Worked by hand: with a share of 0.5, the 400-tick note needs 200 of the
    // first note and 50 of the 100-tick one; it overlaps them by 400 and 100.
    // The note at 10 is within the window; the notes at 60 are not.
    ChordNotes got;
    ASSERT_EQ(CArticWrkChordSearch().Collect(&wrk, notes[0], 30, 0.5, 1000, &got), 0);
    EXPECT_EQ(got, (ChordNotes{notes[0], notes[1], notes[2], notes[3]}));
    // The scripts' arguments: a chord is every note starting at the first's tick while all sound.
    ASSERT_EQ(CArticWrkChordSearch().Collect(&wrk, notes[4], 0, 0, 0, &got), 0);
    EXPECT_EQ(got, (ChordNotes{notes[4]}));  // the silent note at the same tick ends it
    ASSERT_EQ(CArticWrkChordSearch().Collect(&wrk, notes[5], 0, 0, 0, &got), 0);
    EXPECT_EQ(got, (ChordNotes{notes[5]}));  // nothing sounds with a silent note
    // The note at 90 overlaps the one at 60 by 300 of the 150 needed; number 10 has no event.
    ASSERT_EQ(CArticWrkChordSearch().Collect(&wrk, notes[6], 30, 0.5, 1000, &got), 0);
    EXPECT_EQ(got, (ChordNotes{notes[6], notes[7]}));
}

TEST_F(ChordGroupTest, SearchesFollowEditsMadeBetweenThem) {
    // A chord of six notes at one tick (numbers 1-6), asked for note by note
    // as a script line asks (one search kept across the calls), the work data
    // edited between two calls where the second asks for the second note of
    // the chord found first: an answer kept from before the edit is wrong.
    ChordNotes n;
    for (ULONG i = 0; i < 6; ++i) n.push_back(wrktest::AddNote(blk, i + 1, 480, BYTE(40 + i), 480));
    CArticWrkChordSearch search;
    ChordNotes got;
    ASSERT_EQ(search.Collect(&wrk, n[0], 0, 0, 0, &got), 0);
    EXPECT_EQ(got, n);
    ASSERT_EQ(search.Collect(&wrk, n[1], 0, 0, 0, &got), 0);
    EXPECT_EQ(got, ChordNotes(n.begin() + 1, n.end()));

    struct Edit {
        const char* what;
        size_t before;  // the note asked for before the edit
        void (*apply)(ChordGroupTest&, ChordNotes&);
        size_t after;  // the note asked for after it, the second of the chord of `before`
        std::vector<size_t> chord;  // its chord with (0, 0, 0), worked by hand
    };
    const Edit edits[] = {
        {"the fourth note falls silent", 0, [](ChordGroupTest&, ChordNotes& c) { c[3]->SetGateTime(0); }, 1, {1, 2}},
        {"it sounds again, shorter", 1, [](ChordGroupTest&, ChordNotes& c) { c[3]->SetGateTime(10); }, 2,
         {2, 3, 4, 5}},
        {"the fifth note starts a tick later", 2, [](ChordGroupTest&, ChordNotes& c) { c[4]->SetTime(481, 1); }, 3,
         {3}},
        {"it comes back", 2, [](ChordGroupTest&, ChordNotes& c) { c[4]->SetTime(480, 1); }, 3, {3, 4, 5}},
        {"the third note becomes a controller", 0, [](ChordGroupTest&, ChordNotes& c) { c[2]->SetStatus(0xB0); },
         1, {1, 3, 4, 5}},
        {"the fourth note leaves the work data", 0,
         [](ChordGroupTest& t, ChordNotes& c) {
             t.Delete(c[3]);
             c[3] = nullptr;
         },
         1, {1}},
    };
    for (const Edit& e : edits) {
        ASSERT_EQ(search.Collect(&wrk, n[e.before], 0, 0, 0, &got), 0) << e.what;
        ASSERT_GE(got.size(), 2u) << e.what;
        ASSERT_EQ(got[1], n[e.after]) << e.what;
        e.apply(*this, n);
        ChordNotes want;
        for (size_t i : e.chord) want.push_back(n[i]);
        ASSERT_EQ(search.Collect(&wrk, n[e.after], 0, 0, 0, &got), 0) << e.what;
        EXPECT_EQ(got, want) << e.what;
        EXPECT_EQ(got, DefinedChord(wrk, n[e.after], 0, 0, 0)) << e.what;
        ExpectDefinedChords(n[e.after], e.what);
    }
}

TEST_F(ChordGroupTest, ASearchKeptAcrossCallsGivesTheDefinedChords) {
    ChordNotes notes = {
        wrktest::AddNote(blk, 1, 0, 60, 480),   wrktest::AddNote(blk, 2, 0, 64, 100),
        wrktest::AddNote(side, 4, 0, 50, 400),  wrktest::AddNote(blk, 5, 10, 67, 480),
        wrktest::AddNote(blk, 6, 60, 72, 480),  wrktest::AddNote(blk, 7, 60, 74, 0),
        wrktest::AddNote(blk, 8, 60, 76, 480),  wrktest::AddNote(blk, 9, 90, 79, 300),
        wrktest::AddNote(blk, 11, 90, 81, 480),
    };
    wrktest::AddCc(blk, 3, 0, 7, 100);
    CArticWrkChordSearch search;
    ChordNotes got;
    // In number order (the way a script walks), then backwards, each chord
    // followed by the chord of its second note; the arguments change between rows.
    for (const ChordArgs& a : kChordArgs) {
        std::vector<CArticWrkEvnt*> order(notes.begin(), notes.end());
        order.insert(order.end(), notes.rbegin(), notes.rend());
        for (CArticWrkEvnt* ev : order) {
            ASSERT_EQ(search.Collect(&wrk, ev, a.window, a.ratio, a.cap, &got), 0);
            EXPECT_EQ(got, DefinedChord(wrk, ev, a.window, a.ratio, a.cap))
                << ev->GetEvntNo() << " window " << a.window << " ratio " << a.ratio << " cap " << a.cap;
            if (got.size() < 2) continue;
            // One step on, to the chord's second note: what the search keeps.
            CArticWrkEvnt* second = got[1];
            ASSERT_EQ(search.Collect(&wrk, second, a.window, a.ratio, a.cap, &got), 0);
            EXPECT_EQ(got, DefinedChord(wrk, second, a.window, a.ratio, a.cap)) << second->GetEvntNo();
        }
    }
}

TEST_F(ChordGroupTest, TheNoteThatEndedAChordIsJudgedAgainWithoutItsHead) {
    // With a window of 300: the note at 200 starts after the first note has
    // ended, so it ends the first chord, but it sounds with the second note.
    CArticWrkEvnt* a = wrktest::AddNote(blk, 1, 0, 60, 100);
    CArticWrkEvnt* b = wrktest::AddNote(blk, 2, 0, 64, 480);
    CArticWrkEvnt* c = wrktest::AddNote(blk, 3, 200, 67, 480);
    CArticWrkChordSearch search;
    ChordNotes got;
    ASSERT_EQ(search.Collect(&wrk, a, 300, 0, 0, &got), 0);
    EXPECT_EQ(got, (ChordNotes{a, b}));
    ASSERT_EQ(search.Collect(&wrk, b, 300, 0, 0, &got), 0);
    EXPECT_EQ(got, (ChordNotes{b, c}));
    // The same arguments but another window: nothing is kept from the last search.
    ASSERT_EQ(search.Collect(&wrk, a, 300, 0, 0, &got), 0);
    ASSERT_EQ(search.Collect(&wrk, b, 100, 0, 0, &got), 0);
    EXPECT_EQ(got, (ChordNotes{b}));
}

TEST_F(ChordGroupTest, NoSearchForAnEventOfAnotherWorkData) {
    CArticWrkEvnt* ev = wrktest::AddNote(blk, 1, 0, 60, 480);
    CArticWrk another;
    ChordNotes got{ev};
    CArticWrkChordSearch search;
    EXPECT_EQ(search.Collect(&wrk, ev, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(search.Collect(&another, ev, 0, 0, 0, &got), 1);
    EXPECT_EQ(search.Collect(&wrk, nullptr, 0, 0, 0, &got), 1);
    EXPECT_EQ(search.Collect(nullptr, ev, 0, 0, 0, &got), 1);
}

// The bend queries a script asks at every note of a chord, with no bend in
// the work data (answered without walking the chord) and after one is added.
class ChordBendTest : public wrktest::ContTest {
public:
    void Delete(CArticWrkEvnt* e) { wrk.DeleteEvnt(e); }
};

TEST_F(ChordBendTest, BendQueriesAtEveryNoteOfAChordFollowABendAddedAndTakenAway) {
    std::vector<CArticWrkEvnt*> chord;
    for (int i = 0; i < 40; ++i) chord.push_back(PutNote(480, BYTE(30 + i), 480));
    struct Answer {
        short level;  // GetPbLevel(note, 600)
        int exist;    // GetAreaPbMaxMin(note, 200, 960)
        double max, min;
    };
    const auto expectAll = [&](const Answer& want, const char* what) {
        for (CArticWrkEvnt* note : chord) {
            EXPECT_EQ(CArticWrkUtil::GetPbLevel(note, 600, 0), want.level) << what;
            int exist = -1;
            double max = -99, min = 99;
            EXPECT_EQ(CArticWrkUtil::GetAreaPbMaxMin(note, 200, 960, &exist, &max, &min), 0) << what;
            EXPECT_EQ(exist, want.exist) << what;
            EXPECT_DOUBLE_EQ(max, want.max) << what;
            EXPECT_DOUBLE_EQ(min, want.min) << what;
        }
    };
    wrk.GetNotesInTimeOrder();
    wrk.GetNotesInTimeOrder();  // the data stood still between two queries: indexed
    ASSERT_TRUE(wrk.ResolvesNoBend());
    expectAll({0, 0, 0.0, 0.0}, "no bend");
    // A bend at 240, numbered after the chord: the walk up from each note meets it.
    CArticWrkEvnt* bend = PutBend(240, 4096);
    const double semitones = 4096.0 / 8192.0 * double(CArticWrkUtil::GetPbRangeWrk(blk, 240));
    expectAll({4096, 1, semitones, 0.0}, "a bend added");
    wrk.GetNotesInTimeOrder();
    wrk.GetNotesInTimeOrder();
    EXPECT_FALSE(wrk.ResolvesNoBend());
    expectAll({4096, 1, semitones, 0.0}, "a bend added, indexed");
    Delete(bend);
    expectAll({0, 0, 0.0, 0.0}, "the bend taken away");
}

// A chord asked note by note (one search kept across the calls) whose walk
// was ended by a later note: that note stays out while it fails against a
// note still in the chord, and joins once the notes it failed against are
// the heads of chords asked before (window 30, share 0.5, cap 1000).
TEST_F(ChordGroupTest, TheNoteThatEndedAChordJoinsWhenItsBlockersAreGone) {
    const struct {
        const char* name;
        std::vector<std::pair<INT64, INT64>> notes;  // time, gate; numbered from 1
        std::vector<std::vector<size_t>> chords;     // asked for each note in turn, worked by hand
    } kCases[] = {
        // The note at 100 starts outside the window of every chord note.
        {"a later note fails against the whole chord",
         {{0, 480}, {0, 480}, {0, 480}, {0, 480}, {100, 480}},
         {{0, 1, 2, 3}, {1, 2, 3}, {2, 3}, {3}, {4}}},
        // The note at 40 is outside the head's window only.
        {"a note that fails against the head alone",
         {{0, 480}, {20, 480}, {20, 480}, {40, 480}},
         {{0, 1, 2}, {1, 2, 3}, {2, 3}, {3}}},
    };
    ULONG no = 1;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        CArticWrkBlk* own = wrktest::AddBlock(blk->GetOwner(), no);
        ChordNotes n;
        for (const auto& [time, gate] : c.notes) n.push_back(wrktest::AddNote(own, no++, time, 60, gate));
        CArticWrkChordSearch search;
        for (size_t i = 0; i < n.size(); ++i) {
            ChordNotes got, want;
            for (size_t k : c.chords[i]) want.push_back(n[k]);
            ASSERT_EQ(search.Collect(&wrk, n[i], 30, 0.5, 1000, &got), 0);
            EXPECT_EQ(got, want) << "asked for note " << i;
        }
        no += 10;  // a number without an event ends the next case's walks
    }
}
