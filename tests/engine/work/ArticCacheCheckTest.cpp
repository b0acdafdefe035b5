// The checked-cache mode (VEXA_CHECK_CACHES, on in ./test.sh's sanitizer
// build): a kept index or table that went stale through an edit that forgot
// to count itself must stop the first query it would mislead, naming it. The
// stale caches are planted by losing one edit count. Without the mode these
// tests are not built.
#include <gtest/gtest.h>

#ifdef VEXA_CHECK_CACHES

#include <functional>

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
    CArticWrkBlk* measBlk = AddBlock(AddTrack(wrk, 0, 0));
    CArticWrkEvnt* sig = AddBeat(measBlk, 0, 0, 3, 2, 1);

    CheckedCacheFixture() { wrk.SetMeasBlk(measBlk); }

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

#endif  // VEXA_CHECK_CACHES
