// The navigation's note queries answer from an index once the work data has
// stood still between two of them; every edit that moves, creates, deletes,
// renumbers or hides a note must make them answer for the edited data.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/work/ArticWrkUtil.h"
#include "WorkFixture.h"

using namespace wrktest;

struct IndexFixture : ::testing::Test {
    CArticWrk wrk;
    CArticWrkTrk* trk = AddTrack(wrk, 1);
    CArticWrkBlk* blk = AddBlock(trk);
    CArticWrkTrk* other = AddTrack(wrk, 2, 0);  // not selected
    CArticWrkBlk* otherBlk = AddBlock(other);
    // Numbers deliberately out of time order: 4 @0, 1 @100, 3 @200, 0 @300, 2 @480.
    CArticWrkEvnt* n4 = AddNote(blk, 4, 0, 60, 50);
    CArticWrkEvnt* n1 = AddNote(blk, 1, 100, 62, 50);
    CArticWrkEvnt* n3 = AddNote(blk, 3, 200, 64, 50);
    CArticWrkEvnt* n0 = AddNote(blk, 0, 300, 65, 50);
    CArticWrkEvnt* n2 = AddNote(blk, 2, 480, 67, 50);
    CArticWrkEvnt* hidden = AddNote(otherBlk, 5, 150, 70, 50);

    // The numbers of the notes the area query finds in [from, to], asked
    // twice so that the second answer comes from the index.
    std::vector<ULONG> Area(INT64 from, INT64 to) {
        std::vector<ULONG> first, second;
        for (auto* numbers : {&first, &second}) {
            CArticWrkEvntList list;
            EXPECT_EQ(wrk.GetAreaWrkEvntInEvntPosArray(from, to, 1, &list), 0);
            for (POSITION p = list.GetHeadPosition(); p;) numbers->push_back(list.GetNext(p)->GetEvntNo());
        }
        EXPECT_EQ(first, second);
        return second;
    }
    // The rest before a note, asked twice for the same reason.
    INT64 Rest(CArticWrkEvnt* note) {
        const INT64 first = CArticWrkUtil::GetWrkPrevRest(note);
        EXPECT_EQ(CArticWrkUtil::GetWrkPrevRest(note), first);
        return first;
    }
};

TEST_F(IndexFixture, AreaNotesComeInNumberOrder) {
    EXPECT_EQ(Area(0, 300), (std::vector<ULONG>{0, 1, 3, 4}));  // 5 lies on an unselected track
    EXPECT_EQ(Area(100, 200), (std::vector<ULONG>{1, 3}));
    EXPECT_EQ(Area(301, 479), (std::vector<ULONG>{}));
    EXPECT_EQ(Area(480, 480), (std::vector<ULONG>{2}));
}

TEST_F(IndexFixture, AreaFollowsEveryEdit) {
    const struct {
        const char* edit;
        std::function<void()> apply;
        std::vector<ULONG> area;  // [100, 300] after the edit, worked out by hand
    } kEdits[] = {
        {"a note moves into the area", [&] { n2->SetTime(250, 0); }, {0, 1, 2, 3}},
        {"a note moves out of it", [&] { n1->SetTime(900, 0); }, {0, 2, 3}},
        {"a note is deleted", [&] { CArticWrkUtil::DelEvnt(n3); }, {0, 2}},
        {"a note is created", [&] { AddNote(blk, 7, 120, 72, 50); }, {0, 2, 7}},
        {"a note stops being one", [&] { n0->SetStatus(0xB0); }, {2, 7}},
        {"the hidden track is selected", [&] { other->SetSelTrk(1); }, {2, 5, 7}},
        {"the first track is deselected", [&] { trk->SetSelTrk(0); }, {5}},
    };
    EXPECT_EQ(Area(100, 300), (std::vector<ULONG>{0, 1, 3}));
    for (const auto& e : kEdits) {
        SCOPED_TRACE(e.edit);
        e.apply();
        EXPECT_EQ(Area(100, 300), e.area);
    }
}

TEST_F(IndexFixture, RestBeforeANoteFollowsEveryEdit) {
    // Before n0 (@300) come the selected notes numbered below 0: none.
    EXPECT_EQ(Rest(n0), 0);
    // Before n3 (@200): 0 @300 (later, ignored), 1 @100-150, 2 @480 (later): rest 50.
    EXPECT_EQ(Rest(n3), 50);
    // Before n4 (@0): all start later.
    EXPECT_EQ(Rest(n4), 0);
    // Before n2 (@480): 0 ends at 350, 1 at 150: rest 130.
    EXPECT_EQ(Rest(n2), 130);
    n1->SetGateTime(400);  // now ends at 500: sounding when n2 starts
    EXPECT_EQ(Rest(n2), 0);
    EXPECT_EQ(Rest(n3), 0);
    n1->SetTime(0, 0);  // ends at 400
    EXPECT_EQ(Rest(n2), 80);
    EXPECT_EQ(Rest(n3), 0);
    CArticWrkUtil::DelEvnt(n1);
    EXPECT_EQ(Rest(n2), 130);  // 0 ends at 350
    EXPECT_EQ(Rest(n3), 0);    // nothing starts before it any more
    // The note's own track need not be selected; the notes before it must.
    EXPECT_EQ(Rest(hidden), 100);  // after n4, which ends at 50
    trk->SetSelTrk(0);
    EXPECT_EQ(Rest(hidden), 0);
}

// A song-sized run of notes whose numbers follow their times, but for a few
// swapped pairs: the queries agree with a walk over every note.
TEST(ArticWrkNoteIndex, AgreesWithAWalkOverEveryNote) {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    std::vector<CArticWrkEvnt*> notes;
    for (ULONG i = 0; i < 400; ++i) {
        const ULONG no = (i % 37 == 5) ? i + 1 : (i % 37 == 6) ? i - 1 : i;
        notes.push_back(AddNote(blk, no, INT64(i) * 60, BYTE(40 + i % 30), (i % 11 == 0) ? 400 : 50));
    }
    for (int round = 0; round < 2; ++round) {
        for (CArticWrkEvnt* note : notes) {
            INT64 walked = 0;
            bool found = false, sounding = false;
            for (CArticWrkEvnt* q : notes) {
                if (q->GetEvntNo() >= note->GetEvntNo() || q->GetTime() >= note->GetTime()) continue;
                const INT64 gap = note->GetTime() - (q->GetTime() + q->GetGateTime());
                sounding = sounding || gap < 0;
                if (!found || gap < walked) walked = gap;
                found = true;
            }
            ASSERT_EQ(CArticWrkUtil::GetWrkPrevRest(note), sounding || !found ? 0 : walked) << note->GetEvntNo();
        }
        for (INT64 from = 0; from < 24000; from += 997) {
            CArticWrkEvntList list;
            ASSERT_EQ(wrk.GetAreaWrkEvntInEvntPosArray(from, from + 1500, 1, &list), 0);
            std::vector<ULONG> expected, got;
            for (CArticWrkEvnt* q : notes)
                if (q->GetTime() >= from && q->GetTime() <= from + 1500) expected.push_back(q->GetEvntNo());
            std::sort(expected.begin(), expected.end());
            for (POSITION p = list.GetHeadPosition(); p;) got.push_back(list.GetNext(p)->GetEvntNo());
            ASSERT_EQ(got, expected) << from;
        }
        if (round == 0) notes[150]->SetGateTime(3000);  // the second round after an edit
    }
}

// Rests, chord partners and the bend before a note over a song-sized run: the
// queries agree with the partner and bend definitions applied to every note,
// before and after an edit.
TEST(ArticWrkNoteIndex, ChordPartnersAndBendsAgreeWithTheirDefinitions) {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    CArticWrkBlk* bendBlk = AddBlock(AddTrack(wrk, 2, 0));  // bends count on any track
    std::vector<CArticWrkEvnt*> notes, bends;
    ULONG no = 0;
    for (int i = 0; i < 300; ++i) {
        // Pairs of notes at one time every third step, a long note now and then.
        const INT64 time = INT64(i / 2) * 120 + ((i % 3 == 0) ? 0 : (i % 2) * 60);
        const INT64 gate = (i % 17 == 0) ? 900 : 100 + (i % 5) * 20;
        notes.push_back(AddNote(blk, no++, time, BYTE(40 + i % 30), gate));
        if (i % 23 == 4) {
            CArticWrkEvnt* bend = NewEvnt(bendBlk, no++, 0xE0, time, BYTE(i % 128), 64);
            bendBlk->AddTail(bend, 1);
            bends.push_back(bend);
        }
    }
    const INT64 len = 30;
    const auto end = [](const CArticWrkEvnt* e) { return e->GetTime() + e->GetGateTime(); };
    // Each round after one more edit: none, a longer note, a bend moved early.
    const std::function<void()> kEdits[] = {[] {}, [&] { notes[100]->SetGateTime(2000); },
                                            [&] { bends[2]->SetTime(0, 0); }};
    for (const auto& edit : kEdits) {
        edit();
        for (CArticWrkEvnt* note : notes) {
            const INT64 start = note->GetTime(), stop = end(note);
            CArticWrkEvnt* next = nullptr;
            CArticWrkEvnt* prev = nullptr;
            for (CArticWrkEvnt* q : notes) {  // ascending numbers
                if (!next && q->GetEvntNo() > note->GetEvntNo() && q->GetTime() >= start && q->GetTime() <= stop &&
                    std::min(end(q), stop) - q->GetTime() > len)
                    next = q;
                if (q->GetEvntNo() < note->GetEvntNo() && q->GetTime() <= start && end(q) >= start &&
                    std::min(end(q), stop) - start > len)
                    prev = q;  // the last one is the highest number
            }
            INT64 rest = 0;
            bool found = false, sounding = false;
            for (CArticWrkEvnt* q : notes) {
                if (q->GetEvntNo() >= note->GetEvntNo() || q->GetTime() >= start) continue;
                sounding = sounding || end(q) > start;
                if (!found || start - end(q) < rest) rest = start - end(q);
                found = true;
            }
            ASSERT_EQ(CArticWrkUtil::GetWrkPrevRest(note), sounding || !found ? 0 : rest) << note->GetEvntNo();
            CArticWrkEvnt* got = nullptr;
            ASSERT_EQ(CArticWrkUtil::GetWrkNextChordWrkEvnt(note, len, &got), 0);
            ASSERT_EQ(got, next) << note->GetEvntNo();
            ASSERT_EQ(CArticWrkUtil::GetWrkPrevChordWrkEvnt(note, len, &got), 0);
            ASSERT_EQ(got, prev) << note->GetEvntNo();
            // Up the numbers from the note while events start before it, the
            // last bend met; else the highest-numbered bend below it that
            // starts by then.
            const CArticWrkEvnt* bend = nullptr;
            for (ULONG k = note->GetEvntNo() + 1; k < no; ++k) {
                CArticWrkEvnt* e = wrk.GetEvntInEvntPosArray(k, 1);
                if (e->GetTime() >= start) break;
                if (e->GetStatus() == 0xE0) bend = e;
            }
            if (!bend)
                for (CArticWrkEvnt* b : bends)
                    if (b->GetEvntNo() < note->GetEvntNo() && b->GetTime() <= start) bend = b;
            const short level = bend ? short(bend->GetPost1() | (bend->GetPost2() << 7)) - 8192 : 0;
            ASSERT_EQ(CArticWrkUtil::GetPbLevel(note, start, 0), level) << note->GetEvntNo();
        }
    }
}

// The controller in force before a time as a rule asks it at a note: found
// up the numbers from the note, else down from it; asked twice per state so
// that the second answer comes from the index, after edits that change a
// controller's time, number or status.
TEST(ArticWrkNoteIndex, ControllerBeforeATimeFollowsEveryEdit) {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    std::vector<CArticWrkEvnt*> notes, ccs;
    ULONG no = 0;
    for (int i = 0; i < 60; ++i) {
        const INT64 time = INT64(i) * 120;
        notes.push_back(AddNote(blk, no++, time, BYTE(60 + i % 12), 100));
        if (i % 7 == 3) ccs.push_back(AddCc(blk, no++, time + 30, i % 2 ? 11 : 7, BYTE(i)));
    }
    // The definition: up the numbers while events start before `time`, the
    // last controller met; else the highest-numbered one below that starts before it.
    const auto expected = [&](CArticWrkEvnt* note, INT64 time, BYTE number) -> CArticWrkEvnt* {
        const auto isCc = [number](const CArticWrkEvnt* e) { return e->GetStatus() == 0xB0 && e->GetPost1() == number; };
        CArticWrkEvnt* up = nullptr;
        for (ULONG k = note->GetEvntNo() + 1; k < no; ++k) {
            CArticWrkEvnt* e = wrk.GetEvntInEvntPosArray(k, 1);
            if (!e) continue;
            if (e->GetTime() >= time) break;
            if (isCc(e)) up = e;
        }
        if (up) return up;
        for (ULONG k = note->GetEvntNo(); k-- > 0;) {
            CArticWrkEvnt* e = wrk.GetEvntInEvntPosArray(k, 1);
            if (e && isCc(e) && e->GetTime() < time) return e;
        }
        return nullptr;
    };
    const std::function<void()> kEdits[] = {
        [] {},
        [&] { ccs[1]->SetPost1(11); },  // a 7 becomes an 11
        [&] { ccs[5]->SetTime(ccs[5]->GetTime() + 900, 0); },  // out of time order
        [&] { ccs[5]->SetTime(ccs[5]->GetTime() - 900, 0); },
        [&] { ccs[0]->SetStatus(0xA0); },  // no controller any more
    };
    for (const auto& edit : kEdits) {
        edit();
        for (CArticWrkEvnt* note : notes) {
            for (INT64 delta : {INT64(-200), INT64(0), INT64(31), INT64(500)}) {
                for (BYTE number : {BYTE(7), BYTE(11)}) {
                    const INT64 time = note->GetTime() + delta;
                    CArticWrkEvnt* want = expected(note, time, number);
                    for (int ask = 0; ask < 2; ++ask)
                        ASSERT_EQ(CArticWrkUtil::GetFrontContCcEvnt(note, time, number), want)
                            << "note " << note->GetEvntNo() << " time " << time << " cc " << int(number);
                }
            }
        }
    }
}

// The table's slots resolve from the index while it holds: a change of a
// record must be seen at once.
TEST(ArticWrkNoteIndex, TableSlotsFollowEveryChangeOfARecord) {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    std::vector<CArticWrkEvnt*> notes;
    for (ULONG no = 0; no < 6; ++no) notes.push_back(AddNote(blk, no, INT64(no) * 100, BYTE(60 + no), 50));
    CArticWrkEvnt* twin = NewEvnt(blk, 2, 0x90, 250, 70, 100, 10);  // number 2 again, not registered
    blk->AddTail(twin, 0);
    const auto indexed = [&] {
        // Two note queries over one state build the index.
        CArticWrkUtil::GetWrkPrevRest(notes[5]);
        CArticWrkUtil::GetWrkPrevRest(notes[5]);
    };
    indexed();
    for (ULONG no = 0; no < 6; ++no) EXPECT_EQ(wrk.GetEvntInEvntPosArray(no, 1), notes[no]) << no;
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(6u, 1), nullptr);
    ASSERT_EQ(wrk.ResetEvntPos(twin), 0);  // slot 2 now holds the twin
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(2u, 1), twin);
    indexed();
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(2u, 1), twin);
    ASSERT_EQ(wrk.ResetEvntPos(3u), 0);  // slot 3 emptied
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(3u, 1), nullptr);
    indexed();
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(3u, 1), nullptr);
    ASSERT_EQ(wrk.ResetEvntPos(notes[3]), 0);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(3u, 1), notes[3]);
}

// The neighbour queries (the note before or after a note by number on the
// selected tracks, the n-th one, the next ones as a list, and the table walks
// over selected tracks) step through the index while it holds: asked twice
// per state, they agree with the numbers of the events themselves after each
// edit that adds, removes, re-kinds or hides a note.
TEST(ArticWrkNoteIndex, NeighboursFollowEveryEdit) {
    CArticWrk wrk;
    CArticWrkTrk* trk = AddTrack(wrk, 1);
    CArticWrkBlk* blk = AddBlock(trk);
    CArticWrkTrk* other = AddTrack(wrk, 2, 0);  // not selected
    CArticWrkBlk* otherBlk = AddBlock(other);
    std::vector<CArticWrkEvnt*> live;
    ULONG no = 0;
    for (int i = 0; i < 40; ++i) {
        live.push_back(AddNote(i % 5 == 3 ? otherBlk : blk, no++, INT64(i) * 60, BYTE(50 + i % 20), 50));
        if (i % 4 == 1) live.push_back(AddCc(blk, no++, INT64(i) * 60 + 10, 7, BYTE(i)));
    }
    // By the definition: the count-th event of status 0x90 on a selected
    // track from the event's number in direction dir.
    const auto expected = [&](const CArticWrkEvnt* from, int dir, int count) -> CArticWrkEvnt* {
        std::vector<CArticWrkEvnt*> notes;
        for (CArticWrkEvnt* e : live)
            if (e->GetStatus() == 0x90 && e->GetOwner()->GetOwner()->GetSelTrk()) notes.push_back(e);
        std::sort(notes.begin(), notes.end(),
                  [](const CArticWrkEvnt* a, const CArticWrkEvnt* b) { return a->GetEvntNo() < b->GetEvntNo(); });
        if (dir < 0) std::reverse(notes.begin(), notes.end());
        int seen = 0;
        for (CArticWrkEvnt* e : notes) {
            const bool beyond = dir > 0 ? e->GetEvntNo() > from->GetEvntNo() : e->GetEvntNo() < from->GetEvntNo();
            if (beyond && ++seen == count) return e;
        }
        return nullptr;
    };
    CArticWrkEvnt* removed = live[7];
    const struct {
        const char* edit;
        std::function<void()> apply;
    } kEdits[] = {
        {"none", [] {}},
        {"a note stops being one", [&] { live[4]->SetStatus(0xA0); }},
        {"a controller becomes a note", [&] { live[2]->SetStatus(0x90); }},
        {"a note is deleted",
         [&] {
             live.erase(std::find(live.begin(), live.end(), removed));
             CArticWrkUtil::DelEvnt(removed);
         }},
        {"a note is created", [&] { live.push_back(AddNote(blk, no++, 30, 90, 50)); }},
        {"the hidden track is selected", [&] { other->SetSelTrk(1); }},
        {"the first track is deselected", [&] { trk->SetSelTrk(0); }},
    };
    for (const auto& edit : kEdits) {
        SCOPED_TRACE(edit.edit);
        edit.apply();
        for (int ask = 0; ask < 2; ++ask) {
            for (CArticWrkEvnt* e : live) {
                ASSERT_EQ(CArticWrkUtil::GetWrkPrevNoteEvnt(e), expected(e, -1, 1)) << e->GetEvntNo();
                ASSERT_EQ(CArticWrkUtil::GetWrkNextNoteEvnt(e), expected(e, +1, 1)) << e->GetEvntNo();
                ASSERT_EQ(CArticWrkUtil::GetWrkNextNumNote(e, 3), expected(e, +1, 3)) << e->GetEvntNo();
                ASSERT_EQ(CArticWrkUtil::GetWrkPrevNumNote(e, 2), expected(e, -1, 2)) << e->GetEvntNo();
                CArticWrkEvntList next;
                CArticWrkUtil::GetWrkNextNote(e, 2, &next);
                std::vector<CArticWrkEvnt*> got;
                for (POSITION p = next.GetHeadPosition(); p;) got.push_back(next.GetNext(p));
                std::vector<CArticWrkEvnt*> want;
                for (int k = 1; k <= 2 && expected(e, +1, k); ++k) want.push_back(expected(e, +1, k));
                ASSERT_EQ(got, want) << e->GetEvntNo();
                // The table walk over selected tracks: notes of any status 0x9n.
                ASSERT_EQ(wrk.GetWrkPrevEvntInEvntPosArray(e->GetEvntNo(), 1), expected(e, -1, 1)) << e->GetEvntNo();
                ASSERT_EQ(wrk.GetWrkNextEvntInEvntPosArray(e->GetEvntNo(), 2, 1), expected(e, +1, 2))
                    << e->GetEvntNo();
            }
        }
    }
}

// Lookups alone build the index once they have walked the table long enough
// at one state; an edit after that must be seen by the next lookup, and a
// short walk after an edit answers for the edited data.
TEST(ArticWrkNoteIndex, TableSlotsIndexedByLookupsFollowEdits) {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    std::vector<CArticWrkEvnt*> notes;
    for (ULONG no = 0; no < 50; ++no) notes.push_back(AddNote(blk, no, INT64(no) * 100, BYTE(40 + no), 50));
    const auto walkAll = [&] {
        for (int round = 0; round < 3; ++round)
            for (ULONG no = 0; no < 50; ++no) ASSERT_EQ(wrk.GetEvntInEvntPosArray(no, 1), notes[no]) << no;
    };
    walkAll();
    ASSERT_EQ(wrk.ResetEvntPos(7u), 0);  // slot 7 emptied
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(7u, 1), nullptr);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(8u, 1), notes[8]);
    ASSERT_EQ(wrk.ResetEvntPos(notes[7]), 0);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(7u, 1), notes[7]);
    walkAll();
    CArticWrkUtil::DelEvnt(notes[20]);  // its record stays, its event leaves the block
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(20u, 1), nullptr);
    CArticWrkEvnt* added = AddNote(blk, 60, 9000, 90, 50);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(60u, 1), added);
    for (int round = 0; round < 3; ++round)
        for (ULONG no = 0; no < 62; ++no)
            ASSERT_EQ(wrk.GetEvntInEvntPosArray(no, 1), no == 60 ? added : no < 50 && no != 20 ? notes[no] : nullptr)
                << no;
}

// The same neighbour step asked again from the same note is answered as kept
// only while nothing was edited: each edit below changes the answer between
// two askings of the same step.
TEST(ArticWrkNoteIndex, RepeatedNeighbourStepsFollowEdits) {
    CArticWrk wrk;
    CArticWrkTrk* trk = AddTrack(wrk, 1);
    CArticWrkBlk* blk = AddBlock(trk);
    CArticWrkTrk* other = AddTrack(wrk, 2, 0);  // not selected
    CArticWrkBlk* otherBlk = AddBlock(other);
    std::vector<CArticWrkEvnt*> n;
    for (ULONG no = 0; no < 6; ++no) n.push_back(AddNote(blk, no, INT64(no) * 100, BYTE(60 + no), 50));
    CArticWrkEvnt* hidden = AddNote(otherBlk, 6, 650, 70, 50);
    const auto a = [&] { return CArticWrkUtil::GetWrkPrevNoteEvnt(n[4]); };
    const auto b = [&] { return CArticWrkUtil::GetWrkNextNumNote(n[0], 2); };
    const auto c = [&] { return CArticWrkUtil::GetNextNoteEvnt(n[5]); };
    const std::function<CArticWrkEvnt*()> kinds[] = {a, b, c};
    // Each step twice in a row, in an order that turns from one state to the
    // next so that the step asked last before an edit is asked first after it.
    int round = 0;
    const auto steps = [&] {
        std::vector<CArticWrkEvnt*> got(3);
        const int start = (2 * round) % 3;
        CArticWrkEvnt* first = kinds[start]();
        for (int k = 0; k < 3; ++k) {
            const int kind = (start + k) % 3;
            got[size_t(kind)] = k == 0 ? first : kinds[kind]();
            EXPECT_EQ(kinds[kind](), got[size_t(kind)]) << kind;
        }
        ++round;
        return got;
    };
    using Steps = std::vector<CArticWrkEvnt*>;
    EXPECT_EQ(steps(), (Steps{n[3], n[2], hidden}));
    n[3]->SetStatus(0xA0);
    EXPECT_EQ(steps(), (Steps{n[2], n[2], hidden}));
    n[2]->SetStatus(0xB0);
    EXPECT_EQ(steps(), (Steps{n[1], n[4], hidden}));
    hidden->SetStatus(0x80);
    EXPECT_EQ(steps(), (Steps{n[1], n[4], nullptr}));
    n[3]->SetStatus(0x90);
    EXPECT_EQ(steps(), (Steps{n[3], n[3], nullptr}));
    trk->SetSelTrk(0);
    EXPECT_EQ(steps(), (Steps{nullptr, nullptr, nullptr}));
    trk->SetSelTrk(1);
    CArticWrkUtil::DelEvnt(n[3]);
    EXPECT_EQ(steps(), (Steps{n[1], n[4], nullptr}));
}

// A step from a note whose number lies between, before or past the numbers
// the table holds (an unregistered note, numbers with gaps) finds the same
// note whether the walk over the numbers answers (first asking) or the index
// (the askings after it): a step down from past the table finds the last
// note, not nothing. After the table grows the steps follow the new numbers.
TEST(ArticWrkNoteIndex, StepsFromNumbersOffTheTable) {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    CArticWrkEvnt* n2 = AddNote(blk, 2, 0, 60, 50);
    CArticWrkEvnt* n5 = AddNote(blk, 5, 100, 62, 50);
    CArticWrkEvnt* n9 = AddNote(blk, 9, 200, 64, 50);
    CArticWrkEvnt* loose = NewEvnt(blk, 40, 0x90, 300, 66, 100, 50);  // past the table, not registered
    blk->Sort(loose, 0);
    CArticWrkEvnt* zero = NewEvnt(blk, 0, 0x90, 400, 67, 100, 50);  // number 0, not registered
    blk->Sort(zero, 0);
    ASSERT_LT(wrk.GetEvntPosArray()->GetSize(), 40);
    struct Case {
        CArticWrkEvnt* from;
        int dir, count;
        CArticWrkEvnt* want;
    };
    const auto check = [&](const std::vector<Case>& cases) {
        for (int ask = 0; ask < 3; ++ask) {
            for (const Case& c : cases) {
                CArticWrkEvnt* got = c.dir > 0 ? CArticWrkUtil::GetWrkNextNumNote(c.from, c.count)
                                               : CArticWrkUtil::GetWrkPrevNumNote(c.from, c.count);
                ASSERT_EQ(got, c.want) << "from " << c.from->GetEvntNo() << " dir " << c.dir << " count " << c.count
                                       << " ask " << ask;
            }
        }
    };
    check({
        {loose, -1, 1, n9}, {loose, -1, 3, n2}, {loose, -1, 4, nullptr}, {loose, +1, 1, nullptr},
        {zero, +1, 1, n2},  {zero, +1, 3, n9},  {zero, +1, 4, nullptr},  {zero, -1, 1, nullptr},
        {n5, -1, 1, n2},    {n5, +1, 1, n9},    {n5, +1, 2, nullptr},    {n2, -1, 1, nullptr},
    });
    // Registering the loose note grows the table past it.
    ASSERT_EQ(wrk.SetEvntPos(loose), 0);
    CArticWrkEvnt* n12 = AddNote(blk, 12, 500, 68, 50);
    check({
        {loose, -1, 1, n12}, {loose, -1, 2, n9}, {loose, +1, 1, nullptr}, {n9, +1, 1, n12},
        {n9, +1, 2, loose}, {zero, +1, 5, loose}, {n12, -1, 1, n9}, {n12, +1, 1, loose},
    });
}

// The area query over chords (several notes at one time) asked in the orders
// the rule sets ask it: one note after the other, the same note again, back a
// few notes, far jumps both ways, and areas before the first and past the
// last note; every answer agrees with a look at every note.
TEST(ArticWrkNoteIndex, AreaAskedInAnyOrderAgreesWithEveryNote) {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    std::vector<CArticWrkEvnt*> notes;
    for (ULONG i = 0; i < 300; ++i) {
        const INT64 time = 100 + INT64(i / 3) * 120 + (i % 7 == 0 ? 30 : 0);  // chords of three, some spread
        notes.push_back(AddNote(blk, i, time, BYTE(40 + i % 30), 50));
    }
    const auto check = [&](INT64 from, INT64 to) {
        std::vector<ULONG> expected, got;
        for (CArticWrkEvnt* q : notes)
            if (q->GetTime() >= from && q->GetTime() <= to) expected.push_back(q->GetEvntNo());
        CArticWrkEvntList list;
        ASSERT_EQ(wrk.GetAreaWrkEvntInEvntPosArray(from, to, 1, &list), 0);
        for (POSITION p = list.GetHeadPosition(); p;) got.push_back(list.GetNext(p)->GetEvntNo());
        ASSERT_EQ(got, expected) << from << ".." << to;
    };
    std::vector<std::pair<INT64, INT64>> areas;
    for (CArticWrkEvnt* n : notes) {
        const INT64 t = n->GetTime();
        areas.push_back({t, t});
        areas.push_back({t > 480 ? t - 480 : 0, t + 60});
        areas.push_back({t, t});
    }
    const INT64 last = notes.back()->GetTime();
    for (INT64 t : {INT64(0), last + 1, INT64(50), last, INT64(100), last + 1000, INT64(0), INT64(6000), INT64(130),
                    INT64(12000), INT64(2000)})
        areas.push_back({t, t + 200});
    for (int round = 0; round < 2; ++round) {
        for (const auto& a : areas) check(a.first, a.second);
        for (size_t k = areas.size(); k-- > 0;) check(areas[k].first, areas[k].second);
        notes[40]->SetTime(9000, 0);  // the second round over an edited index
        notes[41]->SetTime(90, 0);
    }
}

// The controller in force before a time asked at the notes of a chord: the
// walk up the numbers crosses the chord's notes while they start before the
// time, so the index answers it by searching the slots' times. Each query is
// asked twice per state (the second from the index), before and after edits
// that change a controller's number and break the slots' time order.
TEST(ArticWrkNoteIndex, ControllerBeforeATimeInAChord) {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    CArticWrkEvnt* early = AddCc(blk, 0, 0, 11, 10);
    CArticWrkEvnt* c1 = AddNote(blk, 1, 480, 60);
    CArticWrkEvnt* c2 = AddNote(blk, 2, 480, 62);
    CArticWrkEvnt* inChord = AddCc(blk, 3, 480, 11, 30);
    CArticWrkEvnt* c4 = AddNote(blk, 4, 480, 64);
    CArticWrkEvnt* c5 = AddNote(blk, 5, 480, 65);
    CArticWrkEvnt* cc7 = AddCc(blk, 6, 480, 7, 70);
    CArticWrkEvnt* after = AddNote(blk, 7, 960, 67);
    CArticWrkEvnt* late = AddCc(blk, 8, 960, 11, 90);
    struct Ask {
        CArticWrkEvnt* note;
        INT64 time;
        BYTE number;
        CArticWrkEvnt* want;  // worked out by hand from the walks up and down the numbers
    };
    const auto check = [](const std::vector<Ask>& asks) {
        for (const Ask& a : asks)
            for (int twice = 0; twice < 2; ++twice)
                EXPECT_EQ(CArticWrkUtil::GetFrontContCcEvnt(a.note, a.time, a.number), a.want)
                    << "note " << a.note->GetEvntNo() << " time " << a.time << " cc " << int(a.number);
    };
    check({
        {c1, 481, 11, inChord},  // up across the chord to the change inside it
        {c4, 481, 11, inChord},  // none above before 481: down to it
        {c1, 480, 11, early},    // the chord itself starts at 480: down
        {c5, 961, 11, late},     // across the chord and the next note
        {c1, 481, 7, cc7},
        {after, 481, 7, cc7},
        {c1, 0, 11, nullptr},    // nothing before 0
        {c2, 960, 7, cc7},
    });
    inChord->SetPost1(7);
    check({
        {c1, 481, 11, early},
        {c4, 481, 11, early},
        {c1, 481, 7, cc7},       // the last of the two 7s up the numbers
        {c5, 961, 11, late},
    });
    // A chord note moved later: the slots' times fall, and the walk up from
    // c1 stops at it.
    c2->SetTime(2000, 0);
    blk->Move(c2);
    check({
        {c1, 481, 11, early},
        {c1, 481, 7, nullptr},   // stops at c2; below c1 only the 11
        {c4, 481, 7, cc7},
        {c5, 961, 11, late},
    });
}

#ifdef VEXA_CHECK_CACHES
#include "engine/work/ArticWrkEdits.h"

// In the checked-cache mode a stale index of the controllers (an edit of a
// controller's number that forgot to count itself) aborts the query it
// would mislead.
TEST(ArticWrkNoteIndexChecked, AStaleControllerIndexAbortsTheQuery) {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    CArticWrkEvnt* note = AddNote(blk, 0, 480, 60);
    AddNote(blk, 1, 480, 64);
    CArticWrkEvnt* cc = AddCc(blk, 2, 480, 11, 5);
    ASSERT_EQ(CArticWrkUtil::GetFrontContCcEvnt(note, 481, 11), cc);
    ASSERT_EQ(CArticWrkUtil::GetFrontContCcEvnt(note, 481, 11), cc);  // from the index
    EXPECT_DEATH(
        {
            CArticWrkEdits::SkipNextCount();
            cc->SetPost1(7);
            CArticWrkUtil::GetFrontContCcEvnt(note, 481, 11);
        },
        "cache check: GetFrontContCcEvnt \\(control changes up the numbers\\)");
}
#endif  // VEXA_CHECK_CACHES
