// The checked-cache mode (VEXA_CHECK_CACHES, on in ./test.sh's sanitizer
// build): a kept index or table that went stale through an edit that forgot
// to count itself must stop the first query it would mislead, naming it. The
// stale caches are planted by losing one edit count. Without the mode these
// tests are not built.
#include <gtest/gtest.h>

#ifdef VEXA_CHECK_CACHES

#include <functional>
#include <vector>

#include "engine/work/ArticWrkChordSearch.h"
#include "engine/work/ArticWrkEdits.h"
#include "engine/work/ArticWrkUtil.h"
#include "WorkFixture.h"

using namespace wrktest;

// Three notes on a selected track, numbered in time order, and a measure
// block with a 3/4 signature from the start.
struct CheckedCacheFixture : ::testing::Test {
    CArticWrk wrk;
    CArticWrkTrk* trk = AddTrack(wrk, 1);
    CArticWrkBlk* blk = AddBlock(trk);
    CArticWrkEvnt* n1 = AddNote(blk, 1, 0, 60, 100);
    CArticWrkEvnt* n2 = AddNote(blk, 2, 480, 62, 100);
    CArticWrkEvnt* n3 = AddNote(blk, 3, 960, 64, 100);
    CArticWrkEvnt* bend = AddEvntAt(blk, NewEvnt(blk, 4, 0xE0, 1200, 0, 64));
    CArticWrkEvnt* cc = AddCc(blk, 5, 1300, 11, 64);
    CArticWrkBlk* measBlk = AddBlock(AddTrack(wrk, 0, 0));
    CArticWrkEvnt* sig = AddBeat(measBlk, 0, 0, 3, 2, 1);

    CheckedCacheFixture() { wrk.SetMeasBlk(measBlk); }

    static CArticWrkEvnt* AddEvntAt(CArticWrkBlk* into, CArticWrkEvnt* e) {
        into->Sort(e, 1);
        return e;
    }

    // Asked twice at one edit count: the second answer comes from the kept
    // index or table.
    void Warm(const std::function<void()>& query) {
        query();
        query();
    }
    // Two different note steps at one edit count: the second builds the
    // note index (the first only notes that a query came).
    void WarmNoteIndex() {
        CArticWrkUtil::GetWrkNextNoteEvnt(n3);
        CArticWrkUtil::GetWrkNextNoteEvnt(n2);
    }
    INT64 TimeOfBar3() {
        INT64 time = -1;
        wrk.GetEvntTime(3, 1, 0, &time);
        return time;
    }
};

TEST_F(CheckedCacheFixture, CountedEditsKeepEveryCacheInStep) {
    // The same edits as below, counted: the kept answers follow them.
    WarmNoteIndex();
    EXPECT_EQ(CArticWrkUtil::GetWrkPrevRest(n2), 380);  // n1 ends at 100
    n1->SetGateTime(600);
    WarmNoteIndex();
    EXPECT_EQ(CArticWrkUtil::GetWrkPrevRest(n2), 0);
    n1->SetGateTime(100);
    CArticWrkEvntList area;
    wrk.GetAreaWrkEvntInEvntPosArray(400, 600, 1, &area);
    EXPECT_EQ(area.GetCount(), 1);
    n2->SetTime(2000, 0);
    WarmNoteIndex();
    area.RemoveAll();
    wrk.GetAreaWrkEvntInEvntPosArray(400, 600, 1, &area);
    EXPECT_EQ(area.GetCount(), 0);
    n2->SetTime(480, 0);
    Warm([&] { CArticWrkUtil::GetWrkNextNoteEvnt(n1); });
    WarmNoteIndex();
    n2->SetStatus(0xB0);
    EXPECT_EQ(CArticWrkUtil::GetWrkNextNoteEvnt(n1), n3);
    Warm([&] { TimeOfBar3(); });
    const INT64 in34 = TimeOfBar3();
    sig->SetMetaType(0x59);
    INT64 walked = -1;
    wrk.GetEvntTimeByWalk(3, 1, 0, &walked);
    EXPECT_EQ(TimeOfBar3(), walked);
    EXPECT_NE(walked, in34);  // no signature left: 4/4
    WarmNoteIndex();
    trk->SetSelTrk(0);
    EXPECT_EQ(CArticWrkUtil::GetWrkNextNoteEvnt(n1), nullptr);
}

TEST_F(CheckedCacheFixture, AnUncountedEditAbortsTheQueryItMisleads) {
    const struct {
        const char* planted;
        std::function<void(CheckedCacheFixture&)> warm, edit, ask;
        const char* message;  // names the query
    } kPlants[] = {
        {"a note stops being one (the step asked again)",
         [](CheckedCacheFixture& f) { f.Warm([&] { CArticWrkUtil::GetWrkNextNoteEvnt(f.n1); }); },
         [](CheckedCacheFixture& f) { f.n2->SetStatus(0xB0); },
         [](CheckedCacheFixture& f) { CArticWrkUtil::GetWrkNextNoteEvnt(f.n1); },
         "cache check: StepNumbers \\(the step kept from the last call\\)"},
        {"a note stops being one (the note index built)", [](CheckedCacheFixture& f) { f.WarmNoteIndex(); },
         [](CheckedCacheFixture& f) { f.n2->SetStatus(0xB0); },
         [](CheckedCacheFixture& f) { CArticWrkUtil::GetWrkNextNoteEvnt(f.n1); },
         "cache check: StepNumbers \\(selected notes in number order\\)"},
        {"a note stops being one (a walk over the notes)", [](CheckedCacheFixture& f) { f.WarmNoteIndex(); },
         [](CheckedCacheFixture& f) { f.n2->SetStatus(0xB0); },
         [](CheckedCacheFixture& f) {
             CArticWrkEvntList list;
             CArticWrkUtil::GetWrkHarmoNote(f.n1, 0, &list);
         },
         "cache check: WalkNotes \\(selected notes in number order\\)"},
        {"the time signature stops being one",
         [](CheckedCacheFixture& f) { f.Warm([&] { f.TimeOfBar3(); }); },
         [](CheckedCacheFixture& f) { f.sig->SetMetaType(0x59); },
         [](CheckedCacheFixture& f) { f.TimeOfBar3(); },
         "cache check: GetEvntTime \\(time signature table\\)"},
        {"a note leaves the area", [](CheckedCacheFixture& f) { f.WarmNoteIndex(); },
         [](CheckedCacheFixture& f) { f.n2->SetTime(2000, 0); },
         [](CheckedCacheFixture& f) {
             CArticWrkEvntList list;
             f.wrk.GetAreaWrkEvntInEvntPosArray(400, 600, 1, &list);
         },
         "cache check: ForEachInArea"},
        {"a note ends later (the rest before a note)", [](CheckedCacheFixture& f) { f.WarmNoteIndex(); },
         [](CheckedCacheFixture& f) { f.n1->SetGateTime(2000); },
         [](CheckedCacheFixture& f) { CArticWrkUtil::GetWrkPrevRest(f.n3); },
         "cache check: GetPrevNoteEnd"},
        {"a note moves behind the next (the notes in time order)", [](CheckedCacheFixture& f) { f.WarmNoteIndex(); },
         [](CheckedCacheFixture& f) { f.n2->SetTime(2000, 0); },
         [](CheckedCacheFixture& f) { f.wrk.GetNotesInTimeOrder(); },
         "cache check: GetNotesInTimeOrder"},
        {"the pitch bend stops being one", [](CheckedCacheFixture& f) { f.WarmNoteIndex(); },
         [](CheckedCacheFixture& f) { f.bend->SetStatus(0xD0); },
         [](CheckedCacheFixture& f) {
             CArticWrkEvnt* found = nullptr;
             f.wrk.GetPrevBend(6, 2000, &found);
         },
         "cache check: GetPrevBend"},
        {"the control change becomes another controller", [](CheckedCacheFixture& f) { f.WarmNoteIndex(); },
         [](CheckedCacheFixture& f) { f.cc->SetPost1(7); },
         [](CheckedCacheFixture& f) {
             CArticWrkEvnt* found = nullptr;
             f.wrk.GetPrevCc(6, 11, 2000, &found);
         },
         "cache check: GetPrevCc"},
        {"the track is deselected",
         [](CheckedCacheFixture& f) { f.WarmNoteIndex(); },
         [](CheckedCacheFixture& f) { f.trk->SetSelTrk(0); },
         [](CheckedCacheFixture& f) { f.wrk.GetEvntInEvntPosArray(1, 1); },
         "cache check: GetEvntInEvntPosArray"},
        {"a note leaves the area gathered last",
         [](CheckedCacheFixture& f) { f.Warm([&] { f.wrk.GetAreaNoteGroup(0, 480); }); },
         [](CheckedCacheFixture& f) { f.n2->SetTime(600, 0); },
         [](CheckedCacheFixture& f) { f.wrk.GetAreaNoteGroup(0, 480); },
         "cache check: GetAreaNoteGroup \\(the notes of an area\\)"},
    };
    for (const auto& plant : kPlants) {
        SCOPED_TRACE(plant.planted);
        plant.warm(*this);
        EXPECT_DEATH(
            {
                CArticWrkEdits::SkipNextCount();
                plant.edit(*this);
                plant.ask(*this);
            },
            plant.message);
    }
}

// On work data too large to walk for every query, the walks are spread over
// the queries of a kind: a stale area still stops the run within the queries
// that follow the uncounted edit (a rule set asks once per note).
TEST(CheckedLargeWork, AnUncountedEditStillAbortsALaterQueryOfItsKind) {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    std::vector<CArticWrkEvnt*> notes;
    for (ULONG i = 0; i < 2000; ++i) notes.push_back(AddNote(blk, i, INT64(i) * 120, 60 + int(i % 12), 100));
    CArticWrkUtil::GetWrkNextNoteEvnt(notes[10]);
    CArticWrkUtil::GetWrkNextNoteEvnt(notes[11]);  // builds the note index
    CArticWrkEvntList area;
    ASSERT_EQ(wrk.GetAreaWrkEvntInEvntPosArray(0, 600, 1, &area), 0);
    EXPECT_EQ(area.GetCount(), 6);
    EXPECT_DEATH(
        {
            CArticWrkEdits::SkipNextCount();
            notes[2]->SetTime(100000, 0);
            for (int query = 0; query < 2000 / 128 + 1; ++query) {
                CArticWrkEvntList list;
                wrk.GetAreaWrkEvntInEvntPosArray(0, 600, 1, &list);
            }
        },
        "cache check: ForEachInArea");
}

// A chord kept between calls: asked for its second note at the same edit
// count, the rest of it is handed on unjudged.
TEST(CheckedChordCache, AnUncountedMoveOutOfTheKeptChordAborts) {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    CArticWrkEvnt* root = AddNote(blk, 0, 0, 60);
    CArticWrkEvnt* third = AddNote(blk, 1, 0, 64);
    CArticWrkEvnt* fifth = AddNote(blk, 2, 0, 67);
    AddNote(blk, 3, 480, 72);
    CArticWrkChordSearch search;
    std::vector<CArticWrkEvnt*> got;
    ASSERT_EQ(search.Collect(&wrk, root, 30, 0.5, 1000, &got), 0);
    ASSERT_EQ(got, (std::vector<CArticWrkEvnt*>{root, third, fifth}));
    EXPECT_DEATH(
        {
            CArticWrkEdits::SkipNextCount();
            fifth->SetTime(960, 0);
            search.Collect(&wrk, third, 30, 0.5, 1000, &got);
        },
        "cache check: GetChordEvnt3");
    // Counted, the move leaves the chord.
    fifth->SetTime(960, 0);
    ASSERT_EQ(search.Collect(&wrk, third, 30, 0.5, 1000, &got), 0);
    EXPECT_EQ(got, (std::vector<CArticWrkEvnt*>{third}));
}

// The walks that start at a note of the block (near) find what the walks
// from the list's ends find only while the list is in time order: a bend
// left out of order (at 100, after the events at 500 and 900) stops each of
// them, naming it.
TEST(CheckedNearWalks, AListOutOfTimeOrderAbortsTheWalkFromNear) {
    CArticWrk wrk;
    wrk.ChangeEvntNo(1);
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    CArticWrkEvnt* note = AddNote(blk, 1, 0, 40, 200);
    AddCc(blk, 2, 500, 11, 64);
    AddCc(blk, 3, 900, 11, 70);
    CArticWrkEvnt* stray = NewEvnt(blk, 4, 0xE0, 100, 0, 100);  // a bend of 4608 standing at the tail
    blk->AddTail(stray, 1);
    const POSITION near = blk->LinkedPos(note);
    ASSERT_NE(near, nullptr);
    const struct {
        const char* walk;
        std::function<void()> ask;
        const char* message;
    } kWalks[] = {
        {"clearing a span", [&] { CArticWrkUtil::DelEvntList(blk->GetEvntList(), 0, 200, 0xE0, 0, near); },
         "cache check: DelEvntList \\(the events of a span, found from near\\)"},
        {"the bend in force", [&] { CArticWrkUtil::GetPbLevel(blk->GetEvntList(), 200, near); },
         "cache check: GetPbLevel \\(the bend in force, found from near\\)"},
        {"gathering a span's bends",
         [&] {
             CArticWrkEvntList list;
             CArticWrkUtil::CrePitchOrigEvntList(&wrk, blk, &list, 0, 200, 200, 0xE0, near);
         },
         "cache check: GatherAreaWithEnds \\(the events of a span, found from near\\)"},
        {"placing a bend",
         [&] { blk->Sort(NewEvnt(blk, 5, 0xE0, 300), 1, near); },
         "cache check: CArticWrkBlk::Sort \\(the place found from near\\)"},
    };
    for (const auto& w : kWalks) {
        SCOPED_TRACE(w.walk);
        EXPECT_DEATH(w.ask(), w.message);
    }
}

#endif  // VEXA_CHECK_CACHES
