/*
 * Checks the CArticWrkUtil queries that find related events in a work: neighbouring notes by
 * string or number order, the controller or note time nearest a point, chord and harmony partners,
 * rests, notes in an area or bar, diatonic neighbours under a key signature, glissando key runs,
 * list search and key sorting. The Queries fixture builds one selected track holding blk and one
 * unselected track holding side. This lets each test show which queries walk only the block, which
 * walk selected tracks in number order and which also see the unselected track. Most queries
 * return 0 or 1 and fill an out parameter, and the tests check both, including what a failure
 * leaves behind. KeySignatures adds a measure block whose key-signature events set the key the
 * diatonic queries use.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/work/ArticWrkUtil.h"
#include "UtilFixture.h"

using namespace wrktest;

namespace {

using QueryEvnts = std::vector<CArticWrkEvnt*>;

}  // namespace

// The last AddTrack argument is 1 for the track the tests treat as selected and 0 for the
// unselected one; blk and side are one block on each.
struct Queries : UtilTest {
    CArticWrkTrk* selected = AddTrack(wrk, 1, 1);
    CArticWrkTrk* unselected = AddTrack(wrk, 2, 0);
    CArticWrkBlk* blk = AddBlock(selected);
    CArticWrkBlk* side = AddBlock(unselected);

    // Sets only the string field of the fingering info, leaving the other three fields at 0, and
    // returns the same event so calls can be chained.
    CArticWrkEvnt* Fingered(CArticWrkEvnt* e, BYTE string) {
        e->SetFngrInfo(0, string, 0, 0);
        return e;
    }
};

TEST_F(Queries, NextAndPreviousNotes) {
    CArticWrkEvnt* a = Fingered(AddNote(blk, 0, 0, 60), 1);
    CArticWrkEvnt* b = Fingered(AddNote(blk, 1, 240, 62), 2);
    CArticWrkEvnt* x = AddNote(side, 2, 300, 50);
    CArticWrkEvnt* c = Fingered(AddNote(blk, 3, 480, 64), 1);
    CArticWrkEvnt* d = Fingered(AddNote(blk, 4, 720, 65), 1);
    struct Case {
        int (*op)(CArticWrkEvnt*, int, CArticWrkEvntList*);
        CArticWrkEvnt* from;
        int n;
        int rc;
        QueryEvnts found;
    };
    // GetNextNote from a skips b, whose string is 2, and x on side. GetWrkNextNote ignores strings
    // and goes by number, skipping only x, while GetAllNextNote also sees x. Asking for no notes,
    // or starting from null, fails.
    const Case cases[] = {
        {CArticWrkUtil::GetNextNote, a, 1, 0, {c}},
        {CArticWrkUtil::GetNextNote, a, 3, 1, {c, d}},  // fewer than asked: what was found stays
        {CArticWrkUtil::GetPrevNote, d, 2, 0, {c, a}},
        {CArticWrkUtil::GetWrkNextNote, a, 1, 0, {b}},
        {CArticWrkUtil::GetWrkNextNote, b, 2, 0, {c, d}},
        {CArticWrkUtil::GetAllNextNote, b, 1, 0, {x}},
        {CArticWrkUtil::GetAllPrevNote, c, 2, 0, {x, b}},
        {CArticWrkUtil::GetWrkPrevNote, d, 5, 1, {c, b, a}},
        {CArticWrkUtil::GetNextNote, a, 0, 1, {}},
        {CArticWrkUtil::GetWrkNextNote, nullptr, 1, 1, {}},
    };
    int i = 0;
    for (const auto& k : cases) {
        CArticWrkEvntList list;
        // Each case gets a fresh list, so Items shows exactly what that call added, even on a
        // failing return.
        EXPECT_EQ(k.op(k.from, k.n, &list), k.rc) << i;
        EXPECT_EQ(Items(list), k.found) << i;
        ++i;
    }
    // A null output list fails.
    EXPECT_EQ(CArticWrkUtil::GetNextNote(a, 1, nullptr), 1);
}

TEST_F(Queries, NumberedAndProbableNeighbours) {
    CArticWrkEvnt* a = AddNote(blk, 0, 0, 60);
    CArticWrkEvnt* b = AddNote(blk, 1, 240, 62);
    CArticWrkEvnt* x = AddNote(side, 2, 300, 50);
    CArticWrkEvnt* c = AddNote(blk, 3, 480, 64);
    b->SetProb(2, 0.0);
    c->SetProb(2, 0.25);
    x->SetProb(2, 0.9);
    // Counting by number over selected tracks, the second note after a is c: b comes first and x
    // is on side. There is no third.
    EXPECT_EQ(CArticWrkUtil::GetWrkNextNumNote(a, 2), c);
    EXPECT_EQ(CArticWrkUtil::GetWrkPrevNumNote(c, 2), a);
    EXPECT_EQ(CArticWrkUtil::GetWrkNextNumNote(a, 3), nullptr);
    // The probability queries skip b, whose slot 2 value is 0.0, and find c at 0.25. Before c only
    // b and a are left, and a has no value set, so nothing is found.
    EXPECT_EQ(CArticWrkUtil::GetNextProbNote(a, 2), c);
    EXPECT_EQ(CArticWrkUtil::GetPrevProbNote(c, 2), nullptr);
    EXPECT_EQ(CArticWrkUtil::GetWrkNextProbNote(a, 2), c);  // x is on an unselected track
    EXPECT_EQ(CArticWrkUtil::GetWrkPrevProbNote(c, 2), nullptr);
    // A slot index of -1 finds nothing.
    EXPECT_EQ(CArticWrkUtil::GetNextProbNote(a, -1), nullptr);
    EXPECT_EQ(CArticWrkUtil::GetWrkNextProbNote(a, -1), nullptr);
}

TEST_F(Queries, ControllerInForceBeforeATime) {
    CArticWrkEvnt* early = AddCc(blk, 0, 0, 11, 10);
    CArticWrkEvnt* note = AddNote(blk, 1, 100, 60);
    CArticWrkEvnt* mid = AddCc(blk, 2, 200, 11, 20);
    AddCc(blk, 3, 250, 7, 20);
    AddCc(blk, 4, 600, 11, 30);
    // The latest cc11 before 500 is mid at 200: the cc11 at 600 is past the time, and the event at
    // 250 is a different controller (7).
    EXPECT_EQ(CArticWrkUtil::GetFrontContCcEvnt(note, 500, 11), mid);
    EXPECT_EQ(CArticWrkUtil::GetFrontContCcEvnt(note, 150, 11), early);  // found below the note
    // The start event itself counts when it is a cc11 before the time.
    EXPECT_EQ(CArticWrkUtil::GetFrontContCcEvnt(mid, 300, 11), mid);
    // With time 0, even the cc11 at 0 is not returned.
    EXPECT_EQ(CArticWrkUtil::GetFrontContCcEvnt(note, 0, 11), nullptr);
    EXPECT_EQ(CArticWrkUtil::GetFrontContCcEvnt(note, 500, 1), nullptr);
    CArticWrkEvnt loose;
    // An event that belongs to no block yields nullptr.
    EXPECT_EQ(CArticWrkUtil::GetFrontContCcEvnt(&loose, 500, 11), nullptr);
}

TEST_F(Queries, ChordPartnersInBlockAndNumberOrder) {
    CArticWrkEvnt* p = AddNote(blk, 0, 0, 60, 480);
    CArticWrkEvnt* q = AddNote(blk, 1, 240, 64, 720);
    CArticWrkEvnt* out = p;
    // p runs 0..480 and q 240..960, overlapping by 240. That passes a threshold of 200 but not one
    // of 240, so the overlap must exceed the threshold.
    EXPECT_EQ(CArticWrkUtil::GetNextChordWrkEvnt(p, 200, &out), 0);
    EXPECT_EQ(out, q);  // overlap 240
    // The block forms report a missing partner with 1 and clear out.
    EXPECT_EQ(CArticWrkUtil::GetNextChordWrkEvnt(p, 240, &out), 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CArticWrkUtil::GetPrevChordWrkEvnt(q, 200, &out), 0);
    EXPECT_EQ(out, p);
    EXPECT_EQ(CArticWrkUtil::GetPrevChordWrkEvnt(q, 240, &out), 1);

    EXPECT_EQ(CArticWrkUtil::GetWrkNextChordWrkEvnt(p, 200, &out), 0);
    EXPECT_EQ(out, q);
    // The Wrk forms report a missing partner as 0 with out cleared; they fail for a start that is
    // not a note, and the block form fails for a null start.
    EXPECT_EQ(CArticWrkUtil::GetWrkNextChordWrkEvnt(p, 240, &out), 0);  // none, yet not a failure
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CArticWrkUtil::GetWrkPrevChordWrkEvnt(q, 200, &out), 0);
    EXPECT_EQ(out, p);
    EXPECT_EQ(CArticWrkUtil::GetWrkPrevChordWrkEvnt(q, 0, &out), 0);
    EXPECT_EQ(out, nullptr);
    CArticWrkEvnt* cc = AddCc(blk, 2, 10, 7, 1);
    EXPECT_EQ(CArticWrkUtil::GetWrkNextChordWrkEvnt(cc, 200, &out), 1);
    EXPECT_EQ(CArticWrkUtil::GetNextChordWrkEvnt(nullptr, 200, &out), 1);
}

TEST_F(Queries, SoundingTogetherAndChordMembership) {
    CArticWrkEvnt* a = AddNote(blk, 0, 100, 60, 480);  // 100 .. 580
    struct Case { INT64 start, gate, window; double ratio; int chord; };
    const Case cases[] = {
        {140, 480, 30, 0.5, 0},   // starts 40 after a: never a partner
        {130, 480, 30, 0.5, 1},   // 30 after: overlap 450 of needed 240
        {80, 480, 30, 0.5, 1},    // earlier than a
        {100, 100, 30, 0.5, 1},   // overlap 100, need 50
        {100, 100, 30, 1.5, 0},   // need 150
        {600, 100, 1000, 0.0, 0}, // no overlap at all
    };
    // A partner must start within the window of a's start, and the needed overlap is the ratio
    // times the shorter gate: for gate 100 and ratio 0.5 that is 50, and for ratio 1.5 it is 150.
    for (const auto& c : cases) {
        CArticWrkEvnt* b = Loose(0x90, c.start, 64, 100, c.gate);
        EXPECT_EQ(CArticWrkUtil::IsChord(a, b, c.window, c.ratio, 1000), c.chord) << c.start << " " << c.ratio;
        delete b;
    }
    CArticWrkEvnt* late = Loose(0x90, 500, 64, 100, 500);  // overlap 80
    // late runs 500..1000 and a runs 100..580, overlapping by 80; a threshold of 79 counts late as
    // a partner, and 80 does not.
    EXPECT_EQ(CArticWrkUtil::GetIsChordWrkEvnt(a, late, 79), 1);
    EXPECT_EQ(CArticWrkUtil::GetIsChordWrkEvnt(a, late, 80), 0);
    // A null partner gives 0.
    EXPECT_EQ(CArticWrkUtil::GetIsChordWrkEvnt(a, nullptr, -1), 0);
    delete late;
}

TEST_F(Queries, ChordCollectionsByNumber) {
    CArticWrkEvnt* e0 = AddNote(blk, 0, 0, 60, 480);
    CArticWrkEvnt* e1 = AddNote(blk, 1, 10, 64, 480);
    AddCc(blk, 2, 15, 7, 1);
    CArticWrkEvnt* e3 = AddNote(blk, 3, 20, 67, 100);
    AddNote(blk, 4, 500, 72, 100);
    CArticWrkEvntList list;
    // e1 starts 10 after e0 and overlaps it almost fully. The cc at 15 is not a note, and the note
    // at 500 starts outside the 30-tick window.
    ASSERT_EQ(CArticWrkUtil::GetChordEvnt(&wrk, &list, e0, 30, 0.5, 1000), 0);
    EXPECT_EQ(Items(list), (QueryEvnts{e1, e0}));  // e3 overlaps 100 of the 240 needed
    CArticWrkEvntList list3;
    ASSERT_EQ(CArticWrkUtil::GetChordEvnt3(&wrk, &list3, e0, 30, 0.5, 1000), 0);
    EXPECT_EQ(Items(list3), (QueryEvnts{e0, e1, e3}));  // pairwise, with the shorter note's share

    CArticWrk another;
    CArticWrkEvntList none;
    // e0 is not in another, so the call fails and leaves none empty; a null list fails as well.
    EXPECT_EQ(CArticWrkUtil::GetChordEvnt(&another, &none, e0, 30, 0.5, 1000), 1);
    EXPECT_EQ(CArticWrkUtil::GetChordEvnt3(&wrk, nullptr, e0, 30, 0.5, 1000), 1);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(Queries, HarmonyDuringANote) {
    CArticWrkEvnt* n1 = AddNote(blk, 0, 0, 40, 600);       // ends inside
    CArticWrkEvnt* evnt = AddNote(blk, 1, 480, 60, 480);   // 480 .. 960
    CArticWrkEvnt* n3 = AddNote(blk, 2, 500, 43, 500);     // covers 580 .. 860
    AddNote(side, 3, 600, 44, 100);                        // unselected
    CArticWrkEvnt* n5 = AddNote(blk, 4, 700, 45, 100);
    AddNote(blk, 5, 900, 46, 100);                         // after the window: ends the walk
    CArticWrkEvntList list;
    list.AddTail(n1);  // emptied first
    // With margin 100 the window is 480 + 100 .. 960 - 100 = 580..860. n1 ends at 600 inside it,
    // n3 and n5 sound in it, the side note is skipped, and the selected note at 900 starts past
    // 860.
    ASSERT_EQ(CArticWrkUtil::GetWrkHarmoNote(evnt, 100, &list), 0);
    EXPECT_EQ(Items(list), (QueryEvnts{n1, evnt, n3, n5}));
    ASSERT_EQ(CArticWrkUtil::GetWrkHarmoNote(evnt, 300, &list), 0);  // margin beyond half the note
    EXPECT_TRUE(list.IsEmpty());
    // A null list fails.
    EXPECT_EQ(CArticWrkUtil::GetWrkHarmoNote(evnt, 0, nullptr), 1);
}

TEST_F(Queries, RestBeforeANote) {
    AddNote(blk, 0, 0, 40, 700);
    AddNote(blk, 1, 600, 41, 300);
    AddNote(side, 2, 800, 42, 150);  // ends 950 on an unselected track
    CArticWrkEvnt* together = AddNote(blk, 3, 960, 43, 2000);
    CArticWrkEvnt* evnt = AddNote(blk, 4, 960, 60, 100);
    // The last selected note before 960 ends at 600 + 300 = 900, so the rest is 60; the side note
    // ending at 950 does not shorten it.
    EXPECT_EQ(CArticWrkUtil::GetPrevRest(evnt), 60);
    EXPECT_EQ(CArticWrkUtil::GetWrkPrevRest(evnt), 60);
    // A note starting at the same time as the queried one is not counted, so together also sees a
    // rest of 60.
    EXPECT_EQ(CArticWrkUtil::GetPrevRest(together), 60);
    AddNote(blk, 5, 500, 44, 500);  // still sounds at 960
    // The note 500..1000 still sounds at 960, so the block form finds no rest.
    EXPECT_EQ(CArticWrkUtil::GetPrevRest(evnt), 0);
    EXPECT_EQ(CArticWrkUtil::GetWrkPrevRest(evnt), 60);  // numbered after the note: not walked
    // A null note gives a rest of 0.
    EXPECT_EQ(CArticWrkUtil::GetPrevRest(nullptr), 0);
}

TEST_F(Queries, NextEventOutsideTheChord) {
    CArticWrkEvnt* evnt = AddNote(blk, 0, 0, 60, 480);
    CArticWrkEvnt* cc1 = AddCc(blk, 1, 200, 7, 1);
    AddNote(blk, 2, 300, 62, 100);
    CArticWrkEvnt* cc2 = AddCc(blk, 3, 400, 7, 1);
    CArticWrkEvnt* late = AddNote(side, 4, 450, 64, 100);
    CArticWrkEvnt* after = AddNote(blk, 5, 500, 65, 100);
    CArticWrkEvnt* out = nullptr;
    // With window 100 and third argument 0 the result is cc2 at 400. With 1 it is the note at 500,
    // passing over the note at 300 and both controllers.
    EXPECT_EQ(CArticWrkUtil::GetNonChordWrkEvnt(evnt, 100, 0, &out), 0);
    EXPECT_EQ(out, cc2);
    EXPECT_EQ(CArticWrkUtil::GetNonChordWrkEvnt(evnt, 100, 1, &out), 0);
    EXPECT_EQ(out, after);
    EXPECT_EQ(CArticWrkUtil::GetNonChordWrkEvnt(evnt, 1000, 0, &out), 0);  // limit held at the start
    EXPECT_EQ(out, cc1);
    EXPECT_EQ(CArticWrkUtil::GetWrkNonChordWrkEvnt(evnt, 100, 1, &out), 0);
    EXPECT_EQ(out, after);  // late is on an unselected track
    // A negative window fails and clears out, and a start that is not a note fails too.
    EXPECT_EQ(CArticWrkUtil::GetNonChordWrkEvnt(evnt, -1000, 0, &out), 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CArticWrkUtil::GetNonChordWrkEvnt(cc1, 0, 0, &out), 1);
    (void)late;
}

TEST_F(Queries, AreasAndMeasures) {
    CArticWrkBlk* measBlk = AddBlock(AddTrack(wrk, 0));
    wrk.SetMeasBlk(measBlk);
    CArticWrkEvnt* n0 = AddNote(blk, 0, 0, 60);
    CArticWrkEvnt* n1 = AddNote(blk, 1, 100, 62);
    AddCc(blk, 2, 150, 7, 1);
    CArticWrkEvnt* n3 = AddNote(blk, 3, 200, 60);
    CArticWrkEvnt* x = AddNote(side, 4, 250, 55);
    CArticWrkEvnt* n5 = AddNote(blk, 5, 2000, 64);
    for (auto* e : {n0, n1, n3, x, n5}) e->SetTime(e->GetTime(), 1);  // bar numbers

    CArticWrkEvntList area;
    // Returns the notes whose times fall in 100..200 with both ends included; the cc at 150 is
    // left out.
    EXPECT_EQ(CArticWrkUtil::GetAreaNote(blk, 100, 200, &area), 0);
    EXPECT_EQ(Items(area), (QueryEvnts{n1, n3}));
    CArticWrkEvntList sameKey;
    // Given n0 and key 60, only other notes with key 60 in 0..300 are returned: n3, not n0 itself.
    EXPECT_EQ(CArticWrkUtil::GetAreaNote(blk, n0, 0, 300, 60, &sameKey), 0);
    EXPECT_EQ(Items(sameKey), (QueryEvnts{n3}));
    // A null block fails.
    EXPECT_EQ(CArticWrkUtil::GetAreaNote(nullptr, 0, 1, &area), 1);

    CArticWrkEvntList around;
    EXPECT_EQ(CArticWrkUtil::GetAreaNoteByEvnt(n3, 100, 300, &around), 0);
    EXPECT_EQ(Items(around), (QueryEvnts{n1, n3, x}));  // every track, in number order

    CArticWrkEvntList bar;
    // From n1 the bar query returns the block notes n0, n1 and n3 in order, leaving out x on side
    // and n5 at 2000.
    EXPECT_EQ(CArticWrkUtil::GetSameMeasNote(n1, &bar), 0);
    EXPECT_EQ(Items(bar), (QueryEvnts{n0, n1, n3}));
    CArticWrkEvntList wrkBar;
    EXPECT_EQ(CArticWrkUtil::GetSameWrkMeasNote(n1, &wrkBar), 0);
    EXPECT_EQ(Items(wrkBar), (QueryEvnts{n0, n1, n3}));
    CArticWrkEvntList bar2;
    // n5 at 2000 is alone in its bar.
    EXPECT_EQ(CArticWrkUtil::GetSameMeasNote(n5, &bar2), 0);
    EXPECT_EQ(Items(bar2), (QueryEvnts{n5}));
    // For a null note the block form returns 0 and the Wrk form returns 1.
    EXPECT_EQ(CArticWrkUtil::GetSameMeasNote(nullptr, &bar2), 0);
    EXPECT_EQ(CArticWrkUtil::GetSameWrkMeasNote(nullptr, &bar2), 1);
}

TEST_F(Queries, NearestNoteTimesByType) {
    OwnedList notes;
    notes.list.AddTail(Loose(0x90, 100, 60, 100, 100));  // 100 .. 200
    notes.list.AddTail(Loose(0x90, 400, 62, 100, 200));  // 400 .. 600
    notes.list.AddTail(Loose(0xB0, 350, 7, 1));
    struct Case { bool on; INT64 time; BYTE type; INT64 result; int found; };
    // The notes run 100..200 and 400..600, and the controller at 350 is never a candidate. For
    // starts, type 0 takes the nearer one (400 is 100 from 300, while 100 is 200 away), and type 1
    // takes the one at or before the time. When nothing lies after 700, type 2 returns the time
    // itself and type 3 returns kWrkNoTime, both with found 0. For ends, type 0 at 300 gives 200,
    // the nearer end.
    const Case cases[] = {
        {true, 300, 0, 400, 1},  {true, 300, 1, 100, 1},  {true, 300, 2, 400, 1},  {true, 300, 3, 400, 1},
        {true, 400, 0, 400, 1},  {true, 400, 10, 100, 1}, {true, 400, 1, 400, 1},  {true, 400, 11, 100, 1},
        {true, 400, 12, 600, 0}, {true, 400, 13, kWrkNoTime, 0}, {true, 700, 2, 700, 0},
        {true, 700, 3, kWrkNoTime, 0}, {true, 50, 1, 50, 0}, {true, 50, 11, 50, 0},
        {false, 300, 0, 200, 1}, {false, 300, 2, 600, 1}, {false, 300, 12, 600, 1}, {false, 600, 12, 600, 0},
        {false, 700, 12, 700, 0}, {false, 300, 3, 300, 0}, {false, 200, 10, 600, 1},
    };
    for (const auto& c : cases) {
        // found starts at 7, so each call must write it; the plain forms must give the same time
        // as the 2 forms.
        int found = 7;
        INT64 t = c.on ? CArticWrkUtil::GetNearNoteOnTime2(&notes.list, c.time, c.type, &found)
                       : CArticWrkUtil::GetNearNoteOffTime2(&notes.list, c.time, c.type, &found);
        EXPECT_EQ(t, c.result) << (c.on ? "on " : "off ") << c.time << " type " << int(c.type);
        EXPECT_EQ(found, c.found) << (c.on ? "on " : "off ") << c.time << " type " << int(c.type);
        EXPECT_EQ(c.on ? CArticWrkUtil::GetNearNoteOnTime(&notes.list, c.time, c.type)
                       : CArticWrkUtil::GetNearNoteOffTime(&notes.list, c.time, c.type),
                  c.result);
    }
    // A tie goes to the candidate nearer the list's tail.
    OwnedList tie;
    tie.list.AddTail(Loose(0x90, 200, 60, 100, 10));
    tie.list.AddTail(Loose(0x90, 400, 62, 100, 10));
    // 200 and 400 are both 100 from 300; 400 is later in the list and wins.
    EXPECT_EQ(CArticWrkUtil::GetNearNoteOnTime(&tie.list, 300, 0), 400);
    int found = 5;
    // A null list returns the time unchanged, with found 0.
    EXPECT_EQ(CArticWrkUtil::GetNearNoteOnTime2(nullptr, 300, 0, &found), 300);
    EXPECT_EQ(found, 0);
}

TEST_F(Queries, NearNoteTimeOfABlockAndTheNextExpressionSetting) {
    AddNote(blk, 0, 100, 60, 100);
    AddNote(blk, 1, 400, 62, 200);
    // Two cc11 settings are registered, at 450 and 800, for mode 101 to find.
    for (INT64 t : {450, 800}) {
        CArticWrkEvnt setting;
        setting.SetStatus(0xB0);
        setting.SetPost1(11);
        setting.SetTime(t, 0);
        ASSERT_EQ(blk->SetCondPos(&setting), 0);
    }
    struct Case { BYTE mode; INT64 time; INT64 result; int found; };
    // Modes 0 and 1 give the note start 400, mode 2 the end 200 of the first note, and mode 4 the
    // end 600 of the second. Mode 101 gives the next cc11 setting after the time, or kWrkNoTime
    // past 800. Mode 99 leaves the time as it was, with found 0.
    const Case cases[] = {
        {0, 300, 400, 1}, {1, 300, 400, 1}, {2, 300, 200, 1}, {4, 300, 600, 1}, {13, 400, kWrkNoTime, 0},
        {99, 300, 300, 0}, {101, 300, 450, 1}, {101, 500, 800, 1}, {101, 900, kWrkNoTime, 0},
    };
    for (const auto& c : cases) {
        INT64 t = c.time;
        int found = 7;
        EXPECT_EQ(CArticWrkUtil::GetNearNoteTime2(blk, c.mode, &t, &found), 0);
        EXPECT_EQ(t, c.result) << int(c.mode) << " at " << c.time;
        EXPECT_EQ(found, c.found) << int(c.mode) << " at " << c.time;
        INT64 plain = c.time;
        EXPECT_EQ(CArticWrkUtil::GetNearNoteTime(blk, c.mode, &plain), 0);
        EXPECT_EQ(plain, c.result);
    }
    // A null block fails and leaves the time untouched.
    INT64 kept = 123;
    EXPECT_EQ(CArticWrkUtil::GetNearNoteTime(nullptr, 0, &kept), 1);
    EXPECT_EQ(kept, 123);
}

// Builds a measure block for key signatures plus a note block; SetUp makes the measure block the
// work's.
struct KeySignatures : UtilTest {
    CArticWrkBlk* measBlk = AddBlock(AddTrack(wrk, 0));
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    void SetUp() override {
        UtilTest::SetUp();
        wrk.SetMeasBlk(measBlk);
    }
    void KeyAt(ULONG no, INT64 time, signed char sf, BYTE minor) {
        // Builds a key-signature meta event (0x59) whose two data bytes are the sharps-or-flats
        // count and the minor flag, then appends it to the measure block and registers it with
        // SetCondPos.
        CArticWrkEvnt* e = NewMeta(measBlk, no, time, 0x59, {BYTE(sf), minor});
        measBlk->AddTail(e, 1);
        ASSERT_EQ(measBlk->SetCondPos(e), 0);
    }
    LONG Neighbour(BYTE mode, INT64 time, BYTE key, int* rc) {
        // Mode 1 asks for the scale note above key and mode 0 for the one below; out starts at -1
        // so that a call writing nothing shows.
        LONG out = -1;
        *rc = CArticWrkUtil::GetDia1Note(&wrk, blk, mode, time, key, 0, 0, 0, &out);
        return out;
    }
};

TEST_F(KeySignatures, DiatonicNeighboursUnderTheKeyInForce) {
    KeyAt(0, 1920, -6, 0);  // G-flat major from bar 2; C major before
    struct Case { INT64 time; BYTE mode, key; LONG out; };
    // Before 1920, C major steps E 64 up to 65 and down to 62, B 71 up to 72, and C 60 down to 59;
    // mode 2 gives 0. In G-flat major, 66 goes to 68 or 65, 71 goes to 73 or 70, and 65 goes up to
    // 66.
    const Case cases[] = {
        {0, 1, 64, 65},    {0, 0, 64, 62},    {0, 1, 71, 72},    {0, 0, 60, 59},  {0, 2, 64, 0},
        {1920, 1, 66, 68}, {1920, 0, 66, 65}, {1920, 1, 71, 73}, {1920, 0, 71, 70}, {1920, 1, 65, 66},
    };
    for (const auto& c : cases) {
        int rc = -1;
        EXPECT_EQ(Neighbour(c.mode, c.time, c.key, &rc), c.out) << c.time << " " << int(c.key);
        EXPECT_EQ(rc, 0);
    }
    EXPECT_TRUE(exp.reports.empty());
}

TEST_F(KeySignatures, AMinorKeyKeepsTheKeyWithAReport) {
    KeyAt(0, 0, 0, 1);  // A minor: sf 0, mi 1
    int rc = -1;
    // In A minor the key comes back unchanged with rc 0, and one report names GetDia1Note and the
    // key.
    EXPECT_EQ(Neighbour(1, 0, 64, &rc), 64);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(exp.reports.size(), 1u);
    EXPECT_EQ(exp.reports[0].phase, "中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ編集時(第１段階)にｴﾗｰが発生しました。");
    EXPECT_EQ(exp.reports[0].reason, "指定したNote番号より1音上のNote番号をGETできませんでした。");
    EXPECT_EQ(exp.reports[0].location, "CArticWrkUtil::GetDia1Note");
    EXPECT_EQ(exp.reports[0].detail, "Note番号 = E3(064)");
    RecordingExp next;
    // SetExpEvnt sends later reports to next, whose reason differs for the downward step.
    CArticWrkUtil::SetExpEvnt(&next);
    rc = -1;
    EXPECT_EQ(Neighbour(0, 0, 64, &rc), 64);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(next.reports.size(), 1u);
    EXPECT_EQ(next.reports[0].reason, "指定したNote番号より1音下のNote番号をGETできませんでした。");
}

TEST_F(KeySignatures, AKeyOffTheScaleKeepsItselfWithAReport) {
    int rc = -1;
    // A key outside the scale returns itself with rc 0 and one report.
    EXPECT_EQ(Neighbour(1, 0, 61, &rc), 61);  // C sharp in C major
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(exp.reports.size(), 1u);
    LONG out = -1;
    CArticWrk noMeasure;
    // A work without a measure block fails with 1 and sets out to 0.
    EXPECT_EQ(CArticWrkUtil::GetDia1Note(&noMeasure, blk, 1, 0, 60, 0, 0, 0, &out), 1);
    EXPECT_EQ(out, 0);
}

TEST(ArticWrkUtilKeys, GlissandoKeyRuns) {
    struct Case { BYTE from, to; int white, toIsWhite, up; int rc; std::vector<int> keys; };
    // Runs go from the first key toward the second but stop before it, keeping keys of the colour
    // asked for. White keys from 60 up to 67 give 60, 62, 64, 65, black keys from 61 up to 70 give
    // 61, 63, 66, 68, and 60 to 62 gives only 60.
    const Case cases[] = {
        {60, 67, 1, 1, 1, 0, {60, 62, 64, 65}},
        {67, 60, 1, 1, 0, 0, {67, 65, 64, 62}},
        {61, 70, 0, 0, 1, 0, {61, 63, 66, 68}},
        {60, 66, 1, 0, 1, 0, {60, 62, 64, 65}},
        {60, 62, 1, 1, 1, 0, {60}},
    };
    for (const auto& c : cases) {
        CObList keys;
        EXPECT_EQ(CArticWrkUtil::GetGlisNoteNum(c.from, c.to, c.white, c.toIsWhite, c.up, &keys), c.rc);
        std::vector<int> got;
        for (POSITION p = keys.GetHeadPosition(); p;) got.push_back(CArticWrkUtil::GetNoteListValue(keys.GetNext(p)));
        EXPECT_EQ(got, c.keys) << int(c.from) << " -> " << int(c.to);
        CArticWrkUtil::DelObList(&keys);
    }
    // A null output list fails.
    EXPECT_EQ(CArticWrkUtil::GetGlisNoteNum(60, 67, 1, 1, 1, nullptr), 1);
}

TEST_F(Queries, LowestAndHighestKeyAndVoice) {
    OwnedList l;
    l.list.AddTail(Loose(0xB0, 0, 1, 2));
    BYTE low = 0, high = 0;
    // A list with no notes fails; once notes are added, the lowest and highest keys come back as
    // 52 and 71.
    EXPECT_EQ(CArticWrkUtil::GetNoteLH(&l.list, &low, &high), 1);
    l.list.AddTail(Loose(0x90, 0, 64));
    l.list.AddTail(Loose(0x90, 0, 52));
    l.list.AddTail(Loose(0x90, 0, 71));
    EXPECT_EQ(CArticWrkUtil::GetNoteLH(&l.list, &low, &high), 0);
    EXPECT_EQ(low, 52);
    EXPECT_EQ(high, 71);

    BYTE msb = 9, lsb = 9, prg = 9;
    // With no voice event before 100, all three outputs are set to 0.
    CArticWrkUtil::GetVoice(blk, 100, &msb, &lsb, &prg);
    EXPECT_EQ(msb + lsb + prg, 0);
    CArticWrkEvnt voice;
    voice.SetStatus(0x30);
    voice.SetTime(50, 0);
    voice.SetPost1(8);
    voice.SetPost2(1);
    voice.SetPost3(25);
    // The event at 50 supplies msb, lsb and program from its Post1, Post2 and Post3.
    ASSERT_EQ(blk->SetCondPos(&voice), 0);
    CArticWrkUtil::GetVoice(blk, 100, &msb, &lsb, &prg);
    EXPECT_EQ(msb, 8);
    EXPECT_EQ(lsb, 1);
    EXPECT_EQ(prg, 25);
}

TEST_F(Queries, SearchAKeyOrATimeAmongNeighbouringEntries) {
    OwnedList l;
    CArticWrkEvnt* a = Loose(0x90, 0, 60);
    CArticWrkEvnt* b = Loose(0x90, 100, 67);
    CArticWrkEvnt* c = Loose(0x90, 200, 70);
    l.list.AddTail(a);
    l.list.AddTail(nullptr);
    l.list.AddTail(b);
    l.list.AddTail(c);
    struct Case { int key; CArticWrkEvnt* at; CArticWrkEvnt* next; };
    // The null entry is skipped. A matching key sets at to that entry and next to nullptr, and a
    // key between two entries sets at to the lower and next to the higher. A key below or above
    // every entry leaves at null, with next at c, the last entry.
    const Case keys[] = {{60, a, nullptr}, {67, b, nullptr}, {62, a, b}, {69, b, c}, {70, c, nullptr}, {75, nullptr, c},
                         {50, nullptr, c}};
    for (const auto& k : keys) {
        CArticWrkEvnt* at = a;
        CArticWrkEvnt* next = a;
        CArticWrkUtil::SearchWrkEvntList(&l.list, BYTE(k.key), &at, &next);
        EXPECT_EQ(at, k.at) << k.key;
        EXPECT_EQ(next, k.next) << k.key;
    }
    struct TimeCase { INT64 time; CArticWrkEvnt* at; CArticWrkEvnt* next; };
    // Times follow the same rule: 50 lies between a and b, and 250 is past every entry.
    const TimeCase times[] = {{100, b, nullptr}, {50, a, b}, {150, b, c}, {250, nullptr, c}};
    for (const auto& k : times) {
        CArticWrkEvnt* at = a;
        CArticWrkEvnt* next = a;
        CArticWrkUtil::SearchWrkEvntList(&l.list, INT64(k.time), &at, &next);
        EXPECT_EQ(at, k.at) << k.time;
        EXPECT_EQ(next, k.next) << k.time;
    }
}

TEST(ArticWrkUtilSort, ByKeyKeepsTheInsertionOrderOfEqualKeys) {
    CArticWrkEvnt a, b, c;
    a.SetPost1(64);
    b.SetPost1(60);
    c.SetPost1(64);
    CArticWrkEvntList up;
    for (auto* e : {&a, &b, &c}) up.AddTail(e);
    // The ascending sort moves b (60) to the front and keeps a before c for their equal 64.
    EXPECT_EQ(CArticWrkUtil::SortByKey(&up, 1), 0);
    EXPECT_EQ(Items(up), (QueryEvnts{&b, &a, &c}));
    CArticWrkEvntList down;
    for (auto* e : {&a, &b, &c}) down.AddTail(e);
    EXPECT_EQ(CArticWrkUtil::SortByKey(&down, 0), 0);
    EXPECT_EQ(Items(down), (QueryEvnts{&c, &a, &b}));  // a later equal key goes first
    // A null list fails, and the three-argument form returns nullptr for a null second argument.
    EXPECT_EQ(CArticWrkUtil::SortByKey(nullptr, 1), 1);
    EXPECT_EQ(CArticWrkUtil::SortByKey(&down, nullptr, 1), nullptr);
}
