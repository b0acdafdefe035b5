// Pitch-bend operations: value and level encoding, the range as the block's
// own events set it, the bend in force by event number, area queries, the
// library merge, and the packed parameter events that carry the range.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ContFixture.h"

using namespace wrktest;

TEST(ArticWrkUtilBendValues, EncodingRoundTrips) {
    struct Case { short value; BYTE post1, post2; };
    const Case cases[] = {{-8192, 0, 0}, {0, 0, 64}, {8191, 127, 127}, {1, 1, 64}, {-1, 127, 63}};
    for (const auto& c : cases) {
        _WRK_EVNT r;
        CArticWrkUtil::SetPitchBend(r, c.value);
        EXPECT_EQ(r.Post1, c.post1) << c.value;
        EXPECT_EQ(r.Post2, c.post2) << c.value;
        EXPECT_EQ(CArticWrkUtil::GetPitchBend(r), c.value);
    }
    struct LevelCase { short level; BYTE post2, post3; };
    const LevelCase levels[] = {{-10, 0xFF, 0xF6}, {300, 1, 44}, {127, 0, 127}, {-32768, 0x80, 0}};
    for (const auto& c : levels) {
        _WRK_EVNT r;
        CArticWrkUtil::SetEvntLevel(r, c.level);
        EXPECT_EQ(r.Post2, c.post2) << c.level;
        EXPECT_EQ(r.Post3, c.post3) << c.level;
        EXPECT_EQ(CArticWrkUtil::GetEvntLevel(r), c.level);
    }
}

TEST_F(ContTest, RangeAsTheBlocksOwnEventsSetIt) {
    EXPECT_EQ(CArticWrkUtil::GetPbRangeWrk(blk, 1000), 2);
    PutCc(0, 101, 0);
    PutCc(0, 100, 0);
    PutCc(10, 6, 12);
    EXPECT_EQ(CArticWrkUtil::GetPbRangeWrk(blk, 9), 2);
    EXPECT_EQ(CArticWrkUtil::GetPbRangeWrk(blk, 10), 12);
    // An NRPN selection in between makes the data entry no range.
    PutCc(20, 99, 1);
    PutCc(30, 6, 7);
    EXPECT_EQ(CArticWrkUtil::GetPbRangeWrk(blk, 30), 12);
    // A packed RPN 0/0 and a KV part parameter 0x23 set it too.
    CArticWrkEvnt* rpn = NewEvnt(blk, nextNo++, 0x20, 40);
    rpn->SetPost3(5);
    Put(rpn);
    EXPECT_EQ(CArticWrkUtil::GetPbRangeWrk(blk, 40), 5);
    CArticWrkEvnt* sys = NewEvnt(blk, nextNo++, 0xF0, 50);
    const BYTE kv[] = {0x43, 0x10, 0x4C, 0x08, 0x00, 0x23, 64 + 3, 0xF7};
    sys->SetSys(kv, sizeof kv);
    Put(sys);
    EXPECT_EQ(CArticWrkUtil::GetPbRangeWrk(rpn, 60), 3);
}

// The range asked at each note of a chord, as the rule run asks it: the
// second query over one state reads the block's range events kept by the
// first, and every kind of edit between queries is seen: a data entry's
// value changed (not counted as an edit: read at each query), a selection
// that becomes another controller, an entry that moves, a packed entry
// added, and a list that falls out of time order (the walk answers).
TEST_F(ContTest, RangeAtTheNotesOfAChordFollowsEveryEdit) {
    PutCc(0, 101, 0);
    PutCc(0, 100, 0);
    CArticWrkEvnt* entry = PutCc(10, 6, 12);
    for (int i = 0; i < 40; ++i) PutNote(480, BYTE(40 + i), 240);
    PutCc(600, 99, 1);
    PutCc(610, 6, 7);  // an NRPN's data: no range
    PutCc(620, 101, 0);
    CArticWrkEvnt* late = PutCc(700, 6, 4);
    struct Ask {
        INT64 time;
        short range;  // worked out by hand from the events in force
    };
    const auto check = [&](const char* state, std::vector<Ask> asks) {
        SCOPED_TRACE(state);
        for (int twice = 0; twice < 2; ++twice)
            for (const Ask& a : asks) EXPECT_EQ(CArticWrkUtil::GetPbRangeWrk(blk, a.time), a.range) << a.time;
    };
    check("as put", {{5, 2}, {10, 12}, {480, 12}, {610, 12}, {699, 12}, {700, 4}});
    entry->SetPost2(24);
    check("the entry's value changed", {{10, 24}, {480, 24}, {700, 4}});
    late->SetPost1(7);  // a volume change now
    check("the late entry is another controller", {{480, 24}, {700, 24}});
    entry->SetTime(500, 0);
    blk->Move(entry);
    check("the entry moved past the chord", {{480, 2}, {500, 24}, {700, 24}});
    CArticWrkEvnt* packed = NewEvnt(blk, nextNo++, 0x20, 490);
    packed->SetPost3(5);
    Put(packed);
    check("a packed entry added in between", {{480, 2}, {490, 5}, {500, 24}});
    CArticWrkEvnt* early = NewEvnt(blk, nextNo++, 0x20, 100);
    early->SetPost3(9);
    blk->AddTail(early, 1);  // out of time order: the walk stops at the first later event
    check("the list out of time order", {{480, 2}, {490, 5}, {2000, 9}});
}

// The bend and controller queries asked at the notes of a chord walk up and
// down the numbers across the chord; while the note index holds, the events
// those walks meet are found in it. Each query is asked twice per state (the
// second from the index), before and after edits that change a controller's
// number and put a bend's time out of the numbers' order (the walks answer).
TEST_F(ContTest, BendsAndControllersAroundAChordFollowEveryEdit) {
    CArticWrkEvnt* b0 = PutBendNo(0, 0, 100);
    CArticWrkEvnt* c0 = AddCc(blk, 1, 0, 11, 10);
    CArticWrkEvnt* n2 = AddNote(blk, 2, 480, 60);
    CArticWrkEvnt* bIn = PutBendNo(3, 480, 200);
    CArticWrkEvnt* n4 = AddNote(blk, 4, 480, 62);
    CArticWrkEvnt* cIn = AddCc(blk, 5, 480, 11, 20);
    CArticWrkEvnt* n6 = AddNote(blk, 6, 480, 64);
    CArticWrkEvnt* bLate = PutBendNo(7, 600, 300);
    CArticWrkEvnt* cLate = AddCc(blk, 8, 600, 11, 30);
    CArticWrkEvnt* n9 = AddNote(blk, 9, 960, 67);
    using Events = std::vector<CArticWrkEvnt*>;
    const auto listed = [](const CArticWrkEvntList& list) {
        Events out;
        for (POSITION p = list.GetHeadPosition(); p;) out.push_back(list.GetNext(p));
        return out;
    };
    const auto bends = [&](CArticWrkEvnt* at, INT64 t1, INT64 t2) {
        CArticWrkEvntList list;
        EXPECT_EQ(CArticWrkUtil::GetAreaPb(at, t1, t2, &list), 0);
        return listed(list);
    };
    const auto ccs = [&](CArticWrkEvnt* at, INT64 t1, INT64 t2) {
        CArticWrkEvntList list;
        EXPECT_EQ(CArticWrkUtil::GetAreaCc(at, t1, t2, 11, &list), 0);
        return listed(list);
    };
    const auto bendExists = [&](CArticWrkEvnt* at, INT64 t1, INT64 t2) {
        int exist = -1;
        EXPECT_EQ(CArticWrkUtil::GetAreaPbExist(at, t1, t2, &exist), 0);
        return exist;
    };
    // Values worked out by hand from the walks (those found down the numbers
    // lead the lists).
    for (int twice = 0; twice < 2; ++twice) {
        SCOPED_TRACE("as put");
        EXPECT_EQ(bends(n4, 480, 600), (Events{bIn, bLate}));
        EXPECT_EQ(bends(n2, 0, 480), (Events{b0, bIn}));
        EXPECT_EQ(bends(n9, 481, 2000), (Events{bLate}));
        EXPECT_EQ(bendExists(n6, 0, 479), 1);  // b0, found down past the chord
        EXPECT_EQ(bendExists(n6, 481, 599), 0);
        EXPECT_EQ(ccs(n2, 480, 480), (Events{cIn}));
        EXPECT_EQ(ccs(n6, 0, 600), (Events{c0, cIn, cLate}));
        EXPECT_EQ(CArticWrkUtil::GetPbLevel(n2, 481, 0), 200);  // up across the chord
        EXPECT_EQ(CArticWrkUtil::GetPbLevel(n6, 481, 0), 200);  // down to it
        EXPECT_EQ(CArticWrkUtil::GetPbLevel(n2, 480, 0), 100);
        EXPECT_EQ(CArticWrkUtil::GetPbLevel(n4, 700, 0), 300);
    }
    cIn->SetPost1(7);
    for (int twice = 0; twice < 2; ++twice) {
        SCOPED_TRACE("a controller of another number");
        EXPECT_EQ(ccs(n2, 480, 480), (Events{}));
        EXPECT_EQ(ccs(n6, 0, 600), (Events{c0, cLate}));
    }
    bLate->SetTime(400, 0);  // its number now out of time order
    for (int twice = 0; twice < 2; ++twice) {
        SCOPED_TRACE("a bend out of the numbers' time order");
        EXPECT_EQ(bends(n4, 480, 600), (Events{bIn}));
        EXPECT_EQ(CArticWrkUtil::GetPbLevel(n4, 700, 0), 300);
        EXPECT_EQ(CArticWrkUtil::GetPbLevel(n6, 481, 0), 300);
    }
}

TEST_F(ContTest, BendInForceFollowsEventNumbers) {
    CArticWrkEvnt* note = NewEvnt(blk, 5, 0x90, 0, 60, 100, 960);
    Put(note);
    PutBendNo(3, 240, 700);
    PutBendNo(8, 480, 1000);
    // The bend at exactly 480 follows the note by number and does not count.
    EXPECT_EQ(CArticWrkUtil::GetPbLevel(note, 480, 0), 700);
    EXPECT_EQ(CArticWrkUtil::GetPbLevel(note, 481, 0), 1000);
    // In cents at range 2: 700 / 8192 x 2 x 100 = 17.09.
    EXPECT_EQ(CArticWrkUtil::GetPbLevel(note, 480, 1), 17);
    EXPECT_EQ(CArticWrkUtil::GetPbLevel(note, 100, 0), 0);
    EXPECT_EQ(CArticWrkUtil::GetPbLevel(blk->GetEvntList(), 480), 1000);
    EXPECT_EQ(CArticWrkUtil::GetPbLevel(blk->GetEvntList(), 479), 700);
}

TEST_F(ContTest, BendAreaQueries) {
    CArticWrkEvnt* note = PutNote(0, 60, 960);
    PutBend(100, 500);
    PutBend(200, 1000);
    PutBend(300, 0);
    int direction = -1, exist = -1;
    EXPECT_EQ(CArticWrkUtil::GetAreaPbNonSycle(note, 0, 480, &direction), 0);
    EXPECT_EQ(direction, 0);
    EXPECT_EQ(CArticWrkUtil::GetAreaPbNonSycle(note, 0, 250, &direction), 0);
    EXPECT_EQ(direction, 1);
    EXPECT_EQ(CArticWrkUtil::GetAreaPbNonSycle(note, 400, 480, &direction), 0);
    EXPECT_EQ(direction, 3);
    double max = 0, min = 0;
    EXPECT_EQ(CArticWrkUtil::GetAreaPbMaxMin(note, 150, 480, &exist, &max, &min), 0);
    EXPECT_EQ(exist, 1);
    EXPECT_DOUBLE_EQ(max, 1000.0 / 8192.0 * 2.0);
    EXPECT_DOUBLE_EQ(min, 0.0);
    EXPECT_EQ(CArticWrkUtil::GetAreaPbExist(note, 400, 480, &exist), 0);
    EXPECT_EQ(exist, 0);
    EXPECT_EQ(CArticWrkUtil::GetAreaPbExist(note, 150, 480, &exist), 0);
    EXPECT_EQ(exist, 1);
    EXPECT_EQ(CArticWrkUtil::GetAreaPb(nullptr, 0, 1, nullptr), 1);
}

// Over a song without bends the area query answers from the note index
// while it stands built; a bend placed after that (an edit) must be found,
// and so must one that the rebuilt index holds, or the asking note itself.
TEST_F(ContTest, BendAreaFollowsEditsOverTheNoteIndex) {
    CArticWrkEvnt* note = PutNote(0, 60, 960);
    PutNote(240, 62, 960);
    const auto buildIndex = [&] {
        // A note query asked twice over unchanged data builds the index.
        for (int i = 0; i < 2; ++i) CArticWrkUtil::GetWrkPrevRest(note);
        ASSERT_TRUE(wrk.GetSelectedNotesBuilt() != nullptr);
    };
    const auto exists = [&](CArticWrkEvnt* from, INT64 t1, INT64 t2) {
        int exist = -1;
        EXPECT_EQ(CArticWrkUtil::GetAreaPbExist(from, t1, t2, &exist), 0);
        return exist;
    };
    buildIndex();
    EXPECT_TRUE(wrk.ResolvesNoBend());
    EXPECT_EQ(exists(note, 0, 480), 0);
    CArticWrkEvnt* bend = PutBend(100, 500);
    EXPECT_FALSE(wrk.ResolvesNoBend());
    EXPECT_EQ(exists(note, 0, 480), 1);
    EXPECT_EQ(exists(note, 200, 480), 0);
    buildIndex();
    EXPECT_EQ(exists(note, 0, 480), 1);
    CArticWrkUtil::DelEvnt(bend);
    buildIndex();
    EXPECT_EQ(exists(note, 0, 480), 0);
    // A bend of the block that the table does not hold asks about itself.
    CArticWrkEvnt* loose = NewEvnt(blk, 77, 0xE0, 300);
    blk->Sort(loose, 0);
    buildIndex();
    ASSERT_TRUE(wrk.ResolvesNoBend());
    EXPECT_EQ(exists(loose, 0, 480), 1);
    EXPECT_EQ(exists(loose, 400, 480), 0);
    EXPECT_EQ(exists(note, 0, 480), 0);
}

TEST_F(ContTest, BendShiftDeleteAndLibraryMerge) {
    CArticWrkEvnt* a = PutBend(0, 100);
    CArticWrkEvnt* b = PutBend(240, 200);
    CArticWrkEvntList exist, lib;
    exist.AddTail(a);
    exist.AddTail(b);
    lib.AddTail(LooseBend(0, 50));
    lib.AddTail(LooseBend(120, 30));
    lib.AddTail(LooseBend(480, -40));
    ASSERT_EQ(CArticWrkUtil::AddPbEvnt(&wrk, blk, &exist, &lib), 0);
    lib.RemoveAll();
    EXPECT_EQ(Bends(), (Points{{0, 150}, {120, 130}, {240, 230}, {480, -40}}));
    EXPECT_TRUE(AllRegistered());

    ASSERT_EQ(CArticWrkUtil::ShiftPbEvnt(blk->GetEvntList(), 100, 300, 8100), 0);
    EXPECT_EQ(Bends(), (Points{{0, 150}, {120, 8191}, {240, 8191}, {480, -40}}));
    ASSERT_EQ(CArticWrkUtil::DelPbTimeArea(blk->GetEvntList(), 100, 240), 0);
    EXPECT_EQ(Bends(), (Points{{0, 150}, {480, -40}}));
    EXPECT_TRUE(AllRegistered());
}

TEST_F(ContTest, SemitonesAndCentsInBendUnits) {
    EXPECT_EQ(CArticWrkUtil::GetPitchAdd(&wrk, blk, 1, 0, 100), 4096);
    EXPECT_EQ(CArticWrkUtil::GetPitchAdd(&wrk, blk, 1, 0, 300), 8191);
    EXPECT_EQ(CArticWrkUtil::GetPitchAdd(&wrk, blk, 0, 0, -9000), -8192);
    EXPECT_EQ(CArticWrkUtil::GetPitchSft(blk, 0, 1), 4096);
    EXPECT_EQ(CArticWrkUtil::GetPitchSft(blk, 0, -2), -8192);
    RangeAt(0, 12);
    EXPECT_EQ(CArticWrkUtil::GetPitchSft(blk, 0, 1), 683);
    EXPECT_EQ(CArticWrkUtil::GetPitchAdd(&wrk, blk, 1, 0, 100), 683);
    RangeAt(0, 0);
    EXPECT_EQ(CArticWrkUtil::GetPitchSft(blk, 0, 1), 0);
}

TEST_F(ContTest, PackedRangeIsTheRangeTheBendOperationsSee) {
    EXPECT_EQ(CArticWrkUtil::CrePackedTime(&wrk, blk, kWrkNoTime, 0x20, 0, 0, 12), 0);
    EXPECT_EQ(blk->GetCount(), 0);
    ASSERT_EQ(CArticWrkUtil::CrePackedTime(&wrk, blk, 960, 0x20, 0, 0, 12), 0);
    EXPECT_EQ(CArticWrkUtil::GetPbRange(blk, 959), 2);
    EXPECT_EQ(CArticWrkUtil::GetPbRange(blk, 960), 12);
    EXPECT_EQ(CArticWrkUtil::GetPbRange(blk, 5000), 12);
    // One semitone is now 8191 / 12 bend units.
    ASSERT_EQ(CArticWrkUtil::CrePbTime(&wrk, blk, 1000, 1, 0), 0);
    EXPECT_EQ(Bends(), (Points{{1000, 683}}));

    // Deleting an NRPN leaves the timeline; deleting the RPN 0/0 clears it there too.
    ASSERT_EQ(CArticWrkUtil::CrePackedTime(&wrk, blk, 960, 0x10, 0, 0, 40), 0);
    ASSERT_EQ(CArticWrkUtil::DelPackedTime(blk, 960, 0x10, 0, 0), 0);
    EXPECT_EQ(CArticWrkUtil::GetPbRange(blk, 960), 12);
    ASSERT_EQ(CArticWrkUtil::DelPackedTime(blk, 960, 0x20, 0, 0), 0);
    EXPECT_EQ(CArticWrkUtil::GetPbRange(blk, 960), 2);
    EXPECT_EQ(blk->GetCount(), 1);
    EXPECT_EQ(CArticWrkUtil::DelPackedTime(static_cast<CArticWrkBlk*>(nullptr), 960, 0x20, 0, 0), 1);
    EXPECT_EQ(OnlyReport(), "CArticWrkUtil::DelPackedTime");
}

TEST_F(ContTest, PackedValuesInForceAndAreaDeletion) {
    ASSERT_EQ(CArticWrkUtil::CrePackedTime(&wrk, blk, 100, 0x10, 1, 8, 30), 0);
    ASSERT_EQ(CArticWrkUtil::CrePackedTime(&wrk, blk, 200, 0x10, 1, 8, 50), 0);
    ASSERT_EQ(CArticWrkUtil::CrePackedTime(&wrk, blk, 200, 0x10, 1, 9, 70), 0);
    CArticWrkEvntList* list = blk->GetEvntList();
    EXPECT_EQ(CArticWrkUtil::GetFrontPackedVal(list, 200, 0x10, 1, 8), 30);
    EXPECT_EQ(CArticWrkUtil::GetFrontPackedVal(list, 201, 0x10, 1, 8), 50);
    EXPECT_EQ(CArticWrkUtil::GetFrontPackedVal(list, 100, 0x10, 1, 8), 64);  // the parameter's default
    ASSERT_EQ(CArticWrkUtil::DelPackedTimeArea(blk, 0, 200, 0x10, 1, 8), 0);
    ASSERT_EQ(blk->GetCount(), 1);
    EXPECT_EQ(blk->Get(0)->GetPost2(), 9);

    ASSERT_EQ(CArticWrkUtil::CrePackedTime(&wrk, blk, 300, 0x20, 0, 0, 4), 0);
    ASSERT_EQ(CArticWrkUtil::CrePackedTime(&wrk, blk, 600, 0x20, 0, 0, 6), 0);
    ASSERT_EQ(CArticWrkUtil::DelPackedTimeArea(blk, 500, 700, 0x20, 0, 0), 0);
    EXPECT_EQ(CArticWrkUtil::GetPbRange(blk, 700), 4);
    EXPECT_EQ(CArticWrkUtil::DelPackedTimeArea(static_cast<CArticWrkBlk*>(nullptr), 0, 1, 0x20, 0, 0), 1);
    EXPECT_TRUE(AllRegistered());
}

#ifdef VEXA_CHECK_CACHES
#include "engine/work/ArticWrkEdits.h"

// In the checked-cache mode a controller that becomes a data entry without
// counting the edit (so the kept range events miss it) stops the next query.
TEST_F(ContTest, AStaleRangeEventListAbortsTheQuery) {
    PutCc(0, 101, 0);
    PutCc(0, 100, 0);
    CArticWrkEvnt* volume = PutCc(10, 7, 12);
    ASSERT_EQ(CArticWrkUtil::GetPbRangeWrk(blk, 480), 2);
    ASSERT_EQ(CArticWrkUtil::GetPbRangeWrk(blk, 480), 2);  // from the kept events
    EXPECT_DEATH(
        {
            CArticWrkEdits::SkipNextCount();
            volume->SetPost1(6);
            CArticWrkUtil::GetPbRangeWrk(blk, 480);
        },
        "cache check: GetPbRangeWrk \\(the events that can set the range\\)");
}

// A note that becomes a bend without counting the edit leaves the index of
// the bends stale: the area and level queries across the chord abort.
TEST_F(ContTest, AStaleBendIndexAbortsTheQueriesAcrossAChord) {
    const struct {
        const char* query;
        std::function<void(CArticWrkEvnt*)> ask;
        const char* message;
    } kAsks[] = {
        {"bends in an area",
         [](CArticWrkEvnt* at) {
             CArticWrkEvntList list;
             CArticWrkUtil::GetAreaPb(at, 0, 960, &list);
         },
         "cache check: VisitArea \\(the events met up and down the numbers\\)"},
        {"the bend in force", [](CArticWrkEvnt* at) { CArticWrkUtil::GetPbLevel(at, 481, 0); },
         "cache check: GetPbLevel \\(the bends up the numbers\\)"},
    };
    PutBendNo(0, 0, 100);
    std::vector<CArticWrkEvnt*> chord;
    for (ULONG no = 1; no <= 6; ++no) chord.push_back(AddNote(blk, no, 480, BYTE(60 + no)));
    for (const auto& a : kAsks) {
        SCOPED_TRACE(a.query);
        a.ask(chord[0]);
        a.ask(chord[0]);  // the index built
        EXPECT_DEATH(
            {
                CArticWrkEdits::SkipNextCount();
                chord[3]->SetStatus(0xE0);
                a.ask(chord[0]);
            },
            a.message);
    }
}
#endif  // VEXA_CHECK_CACHES
