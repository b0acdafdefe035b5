// The time conversion answers from a table of the measure block's time
// signatures, kept between calls: after each way of editing the block (its
// list, its events, the work data around it) the next answers must be the
// walk's.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "WorkFixture.h"

using namespace wrktest;

namespace {

// A measure block that tries the walk's rules: a signature later in time
// than those after it in the list (in time and in bars), two at one time, one
// whose data cannot be read, tempo changes between them.
struct MeasTableWork {
    CArticWrk wrk;
    CArticWrkBlk* blk = nullptr;
    CArticWrkEvnt* first = nullptr;  // 3/4 from 0
    CArticWrkEvnt* sig68 = nullptr;  // 6/8 at bar 5, never found: before the two at 3840 in the list
    CArticWrkEvnt* sig34 = nullptr;  // 3/4 at bar 3
    CArticWrkEvnt* sig24 = nullptr;  // 2/4 at bar 3: found from 3840 on
    CArticWrkEvnt* text = nullptr;   // a text event with signature-like data
    std::vector<CArticWrkEvnt*> loose;  // taken out of the list: deleted at the end

    MeasTableWork() {
        blk = AddBlock(AddTrack(wrk, 0));
        wrk.SetMeasBlk(blk);
        first = AddBeat(blk, 1, 0, 3, 2, 1);
        AddTempo(240, 500000);
        sig68 = AddBeat(blk, 5, 6720, 6, 3, 5);      // later than the two after it
        sig34 = AddBeat(blk, 2, 3840, 3, 2, 3);
        AddTempo(4000, 400000);
        sig24 = AddBeat(blk, 3, 3840, 2, 2, 3);              // the same time: the later one in the list holds
        blk->AddTail(NewMeta(blk, 4, 4200, 0x58, {0, 2, 24, 8}, 3, 2, 0), 1);  // numerator 0: unreadable
        text = NewMeta(blk, 7, 9000, 0x01, {7, 3, 24, 8}, 8, 1, 0);
        blk->AddTail(text, 1);
        AddTempo(9600, 450000);
    }
    ~MeasTableWork() {
        for (CArticWrkEvnt* e : loose) delete e;
    }
    void AddTempo(INT64 time, ULONG us) {
        blk->AddTail(NewMeta(blk, 0, time, 0x51, {BYTE(us >> 16), BYTE(us >> 8), BYTE(us)}), 0);
    }
    CArticWrkEvnt* NewSig(INT64 time, BYTE numerator, BYTE exp, ULONG meas, ULONG beat = 1, ULONG tick = 0) {
        return NewMeta(blk, 0, time, 0x58, {numerator, exp, 24, 8}, meas, beat, tick);
    }
};

using MeasAnswer = std::tuple<int, ULONG, ULONG, ULONG>;
using TimeAnswer = std::tuple<int, INT64>;

// Every answer of the table against the walk's, over times and positions
// around each event of the block and beyond them; false at the first
// difference (reported).
bool MeasTableAgrees(const CArticWrk& wrk, const std::string& what) {
    std::vector<INT64> times = {-5, -1, 0, 1, 479, 480, 1919, 1920, 100000};
    std::vector<std::tuple<ULONG, ULONG, ULONG>> places = {{1, 1, 0}, {0, 1, 0}, {40, 2, 7}};
    if (CArticWrkBlk* blk = wrk.GetMeasBlk()) {
        for (POSITION p = blk->GetHeadPos(); p;) {
            const CArticWrkEvnt* e = blk->GetNext(p);
            for (INT64 d : {-1, 0, 1, 250}) times.push_back(e->GetTime() + d);
            ULONG m = 0, b = 0, t = 0;
            e->GetMeas(&m, &b, &t);
            for (ULONG dm : {0u, 1u})
                for (ULONG db : {0u, 1u, 2u})
                    for (ULONG tick : {t, t + 1, 0u, 239u}) places.emplace_back(m + dm, b + db, tick);
            if (m > 1) places.emplace_back(m - 1, 4, 479);
        }
    }
    for (INT64 time : times) {
        MeasAnswer kept{}, walked{};
        std::get<0>(kept) = wrk.GetEvntMeas(time, &std::get<1>(kept), &std::get<2>(kept), &std::get<3>(kept));
        std::get<0>(walked) =
            wrk.GetEvntMeasByWalk(time, &std::get<1>(walked), &std::get<2>(walked), &std::get<3>(walked));
        if (kept != walked) {
            ADD_FAILURE() << what << ": bar/beat/tick of time " << time << " " << std::get<1>(kept) << "/"
                          << std::get<2>(kept) << "/" << std::get<3>(kept) << ", the walk "
                          << std::get<1>(walked) << "/" << std::get<2>(walked) << "/" << std::get<3>(walked);
            return false;
        }
    }
    for (const auto& [m, b, t] : places) {
        TimeAnswer kept{}, walked{};
        std::get<0>(kept) = wrk.GetEvntTime(m, b, t, &std::get<1>(kept));
        std::get<0>(walked) = wrk.GetEvntTimeByWalk(m, b, t, &std::get<1>(walked));
        if (kept != walked) {
            ADD_FAILURE() << what << ": time of " << m << "/" << b << "/" << t << " " << std::get<1>(kept)
                          << ", the walk " << std::get<1>(walked);
            return false;
        }
    }
    return true;
}

// The walk's times of a few positions and bar/beat/ticks of a few times, to
// tell that an edit changed what the look-ups must answer.
std::vector<INT64> MeasTableWalkTimes(const CArticWrk& wrk) {
    std::vector<INT64> out;
    for (INT64 time : {-1, 1000, 3000, 3839, 3840, 4500, 5500, 7000, 8500, 9200, 9700, 100000}) {
        ULONG m = 0, b = 0, t = 0;
        wrk.GetEvntMeasByWalk(time, &m, &b, &t);
        out.insert(out.end(), {INT64(m), INT64(b), INT64(t)});
    }
    for (ULONG bar : {1u, 2u, 3u, 4u, 6u, 9u, 40u}) {
        INT64 time = 0;
        wrk.GetEvntTimeByWalk(bar, 2, 5, &time);
        out.push_back(time);
    }
    return out;
}

}  // namespace

TEST(MeasTable, AnswersAsTheWalkOverOrderTiesAndUnreadableSignatures) {
    MeasTableWork w;
    EXPECT_TRUE(MeasTableAgrees(w.wrk, "as built"));
    // The walk's picks, pinned: from 3840 on the later of the two signatures
    // there (2/4), also past the 6/8 at 6720 that comes before them in the list.
    ULONG m = 0, b = 0, t = 0;
    w.wrk.GetEvntMeas(3839, &m, &b, &t);
    EXPECT_EQ(std::make_tuple(m, b, t), std::make_tuple(3ul, 2ul, 479ul));
    w.wrk.GetEvntMeas(3840 + 960, &m, &b, &t);
    EXPECT_EQ(std::make_tuple(m, b, t), std::make_tuple(4ul, 1ul, 0ul));
    w.wrk.GetEvntMeas(8400, &m, &b, &t);
    EXPECT_EQ(std::make_tuple(m, b, t), std::make_tuple(7ul, 2ul, 240ul));
    INT64 time = 0;
    w.wrk.GetEvntTime(6, 1, 0, &time);
    EXPECT_EQ(time, 3840 + 3 * 960);
    // Asked again (from the kept table), the same.
    EXPECT_TRUE(MeasTableAgrees(w.wrk, "asked again"));
}

TEST(MeasTable, EveryEditOfTheMeasureBlockIsSeenByTheNextLookUp) {
    struct Edit {
        const char* name;
        std::function<void(MeasTableWork&)> apply;
    };
    // Each edit changes some answer of the walk.
    const std::vector<Edit> edits = {
        // Through the block.
        {"AddTail", [](MeasTableWork& w) { w.blk->AddTail(w.NewSig(8000, 7, 2, 7), 0); }},
        {"AddHead", [](MeasTableWork& w) { w.blk->AddHead(w.NewSig(-480, 2, 2, 0), 0); }},
        {"Sort", [](MeasTableWork& w) { w.blk->Sort(w.NewSig(5000, 5, 3, 4), 0); }},
        {"SortBefore", [](MeasTableWork& w) { w.blk->SortBefore(w.NewSig(9600, 9, 3, 9), 0); }},
        {"InsertBefore",
         [](MeasTableWork& w) { w.blk->InsertBefore(w.blk->Find(w.text), w.NewSig(9000, 7, 3, 8), 0); }},
        {"InsertAfter",
         [](MeasTableWork& w) { w.blk->InsertAfter(w.blk->GetHeadPos(), w.NewSig(960, 2, 2, 1, 3), 0); }},
        {"Remove by event",
         [](MeasTableWork& w) {
             w.blk->Remove(w.sig24, nullptr);
             w.loose.push_back(w.sig24);
         }},
        {"Remove by place",
         [](MeasTableWork& w) {
             w.blk->Remove(w.blk->Find(w.first));
             w.loose.push_back(w.first);
         }},
        {"RemoveAll",
         [](MeasTableWork& w) {
             for (POSITION p = w.blk->GetHeadPos(); p;) w.loose.push_back(w.blk->GetNext(p));
             w.blk->RemoveAll();
         }},
        {"MoveAfter", [](MeasTableWork& w) { w.blk->MoveAfter(w.blk->GetTailPos(), w.sig68, 0); }},
        {"MoveBefore", [](MeasTableWork& w) { w.blk->MoveBefore(w.blk->GetHeadPos(), w.sig24, 0); }},
        {"SetTime and Move",
         [](MeasTableWork& w) {
             w.sig68->SetTime(5000, 0);
             w.blk->Move(w.sig68);
         }},
        {"ClearEvntList", [](MeasTableWork& w) { w.blk->ClearEvntList(); }},
        // Through the events.
        {"SetTime", [](MeasTableWork& w) { w.sig24->SetTime(7200, 0); }},
        {"SetMeas bar/beat/tick", [](MeasTableWork& w) { w.sig34->SetMeas(4ul, 1ul, 0ul); }},
        {"SetStatus away", [](MeasTableWork& w) { w.sig24->SetStatus(0xF0); }},
        {"SetMetaType away", [](MeasTableWork& w) { w.sig24->SetMetaType(0x59); }},
        {"SetMetaType to a signature", [](MeasTableWork& w) { w.text->SetMetaType(0x58); }},
        {"SetMeta", [](MeasTableWork& w) {
             const BYTE data[] = {12, 3, 24, 8};
             w.sig24->SetMeta(0x58, data, 4);
         }},
        {"CopyGmem", [](MeasTableWork& w) {
             const BYTE data[] = {5, 1, 24, 8};
             w.sig24->CopyGmem(data, 4);
         }},
        {"CreateGmem", [](MeasTableWork& w) { w.sig24->CreateGmem(4); }},
        {"DeleteGmem", [](MeasTableWork& w) { w.sig24->DeleteGmem(); }},
        {"SetSys", [](MeasTableWork& w) {
             const BYTE data[] = {9, 3};
             w.sig24->SetSys(data, 2);
         }},
        {"Set record", [](MeasTableWork& w) {
             _WRK_EVNT r;
             w.sig24->Get(r);
             r.Time = 3000;
             r.Meas = 2;
             w.sig24->Set(r);
         }},
        {"assignment", [](MeasTableWork& w) { *w.sig24 = *w.sig68; }},
        {"CopyForCore", [](MeasTableWork& w) { w.sig24->CopyForCore(*w.first); }},
        // Through the list itself.
        {"list AddTail", [](MeasTableWork& w) { w.blk->GetEvntList()->AddTail(w.NewSig(9500, 3, 3, 9)); }},
        {"list RemoveAt",
         [](MeasTableWork& w) {
             w.blk->GetEvntList()->RemoveAt(w.blk->Find(w.sig24));
             w.loose.push_back(w.sig24);
         }},
        {"list SetAt",
         [](MeasTableWork& w) {
             POSITION p = w.blk->Find(w.sig24);
             w.loose.push_back(w.sig24);
             w.blk->GetEvntList()->SetAt(p, w.NewSig(3840, 7, 2, 3));
         }},
        {"list MoveAfter",
         [](MeasTableWork& w) { w.blk->GetEvntList()->MoveAfter(w.blk->Find(w.sig68), w.blk->GetTailPos()); }},
        {"list RemoveHead", [](MeasTableWork& w) { w.loose.push_back(w.blk->GetEvntList()->RemoveHead()); }},
        {"list swap of two signatures",
         [](MeasTableWork& w) {
             CArticWrkEvntList* list = w.blk->GetEvntList();
             POSITION a = w.blk->Find(w.sig68), b = w.blk->Find(w.sig24);
             list->SetAt(a, w.sig24);
             list->SetAt(b, w.sig68);
         }},
        // Around the block.
        {"SetMeasBlk to another block",
         [](MeasTableWork& w) {
             CArticWrkBlk* other = AddBlock(w.wrk.Get(0));
             AddBeat(other, 20, 0, 3, 3, 1);
             w.wrk.SetMeasBlk(other);
         }},
        {"measure block deleted and another made",
         [](MeasTableWork& w) {
             CArticWrkTrk* trk = w.wrk.Get(0);
             trk->Remove(w.blk, nullptr);
             delete w.blk;
             w.blk = AddBlock(trk);
             w.blk->AddTail(w.NewSig(0, 5, 3, 1), 0);
             w.wrk.SetMeasBlk(w.blk);
         }},
        {"Clear and a new measure block",
         [](MeasTableWork& w) {
             w.wrk.Clear();
             w.blk = AddBlock(AddTrack(w.wrk, 0));
             w.blk->AddTail(w.NewSig(0, 7, 3, 1), 0);
             w.wrk.SetMeasBlk(w.blk);
         }},
        {"assignment of the work data",
         [](MeasTableWork& w) {
             CArticWrk other;
             CArticWrkBlk* blk = AddBlock(AddTrack(other, 0));
             AddBeat(blk, 1, 0, 6, 3, 1);
             other.SetMeasBlk(blk);
             w.wrk = other;
             w.blk = w.wrk.Get(0)->Get(0);
             w.wrk.SetMeasBlk(w.blk);
         }},
    };
    for (const Edit& edit : edits) {
        MeasTableWork w;
        // The table is made by the look-ups before the edit...
        ASSERT_TRUE(MeasTableAgrees(w.wrk, std::string(edit.name) + ", before"));
        const std::vector<INT64> before = MeasTableWalkTimes(w.wrk);
        edit.apply(w);
        EXPECT_NE(MeasTableWalkTimes(w.wrk), before) << edit.name << " changes no answer";
        // ...and must not answer for the block as it was.
        EXPECT_TRUE(MeasTableAgrees(w.wrk, std::string(edit.name) + ", after"));
    }
}

// The table is taken along over events added after the list's last one (a
// measure block being filled) instead of being made again; a signature moved
// in from another block counts no signature edit, so each addition must be
// read, and any other change to the list must stop the table being taken along.
TEST(MeasTable, TakenAlongOverAdditionsAtTheTailOnlyWhenNothingElseChanged) {
    struct TailEdit {
        const char* name;
        bool changes;  // the walk answers otherwise afterwards
        std::function<void(MeasTableWork&, CArticWrkEvnt* spare)> apply;
    };
    const auto tempo = [](MeasTableWork& w, INT64 time) {
        return NewMeta(w.blk, 0, time, 0x51, {0x07, 0xA1, 0x20});
    };
    const std::vector<TailEdit> edits = {
        {"tempo events added at the tail", false,
         [&](MeasTableWork& w, CArticWrkEvnt*) {
             for (INT64 t : {9700, 9800, 9800}) w.blk->AddTail(tempo(w, t), 0);
         }},
        {"a signature of another block added at the tail", true,
         [&](MeasTableWork& w, CArticWrkEvnt* spare) {
             w.blk->AddTail(tempo(w, 9700), 0);
             w.blk->AddTail(spare, 0);
             w.blk->AddTail(tempo(w, 10500), 0);
         }},
        {"a signature of another block put before the tail, an event at the tail", true,
         [&](MeasTableWork& w, CArticWrkEvnt* spare) {
             w.blk->InsertBefore(w.blk->GetTailPos(), spare, 0);
             w.blk->AddTail(tempo(w, 10500), 0);
         }},
        {"a signature taken out, an event in its place and one at the tail", true,
         [&](MeasTableWork& w, CArticWrkEvnt*) {
             POSITION at = w.blk->Find(w.sig24);
             w.blk->InsertAfter(at, tempo(w, 3840), 0);
             w.blk->Remove(at);
             w.loose.push_back(w.sig24);
             w.blk->AddTail(tempo(w, 9700), 0);
         }},
        {"a signature replaced in the list, an event at the tail", true,
         [&](MeasTableWork& w, CArticWrkEvnt*) {
             w.blk->GetEvntList()->SetAt(w.blk->Find(w.sig24), tempo(w, 3840));
             w.loose.push_back(w.sig24);
             w.blk->AddTail(tempo(w, 9700), 0);
         }},
        {"the last event taken out and two added", true,
         [&](MeasTableWork& w, CArticWrkEvnt* spare) {
             w.loose.push_back(w.blk->GetEvntList()->RemoveTail());
             w.blk->AddTail(spare, 0);
             w.blk->AddTail(tempo(w, 10500), 0);
         }},
    };
    for (const TailEdit& edit : edits) {
        MeasTableWork w;
        // A signature in another block, taken out of it before the table is made.
        CArticWrkBlk* other = AddBlock(w.wrk.Get(0), 1);
        CArticWrkEvnt* spare = AddBeat(other, 20, 10000, 5, 2, 9);
        other->Remove(other->Find(spare));
        bool placed = false;
        ASSERT_TRUE(MeasTableAgrees(w.wrk, std::string(edit.name) + ", before"));
        const std::vector<INT64> before = MeasTableWalkTimes(w.wrk);
        edit.apply(w, spare);
        for (POSITION p = w.blk->GetHeadPos(); p;) placed |= w.blk->GetNext(p) == spare;
        if (!placed) w.loose.push_back(spare);
        EXPECT_EQ(MeasTableWalkTimes(w.wrk) != before, edit.changes) << edit.name;
        EXPECT_TRUE(MeasTableAgrees(w.wrk, std::string(edit.name) + ", after"));
    }
}

// A measure block filled event by event in time order, as a song is read
// into the work data, answers every look-up between two additions as the
// walk does: tempo events, signatures made on the way (counted) and one moved
// in from another block (not counted).
TEST(MeasTable, FilledAtItsTailAnswersAsTheWalkAfterEveryAddition) {
    CArticWrk wrk;
    CArticWrkTrk* trk = AddTrack(wrk, 0);
    CArticWrkBlk* blk = AddBlock(trk);
    wrk.SetMeasBlk(blk);
    CArticWrkBlk* other = AddBlock(trk, 1);
    CArticWrkEvnt* moved = AddBeat(other, 1, 250 * 60, 7, 3, 8);  // added at its time below
    other->Remove(other->Find(moved));
    ULONG bar = 1;
    for (int i = 0; i < 600; ++i) {
        const INT64 time = INT64(i) * 60;
        if (i == 250) {
            blk->AddTail(moved, 0);
            bar = 8;
        } else if (i % 200 == 100) {
            bar = ULONG(time / 1920 + 1);
            blk->AddTail(NewMeta(blk, 0, time, 0x58, {3, 2, 24, 8}, bar, 1, 0), 0);
        } else {
            blk->AddTail(NewMeta(blk, 0, time, 0x51, {0x07, 0xA1, BYTE(i)}), 0);
        }
        for (INT64 at : {time - 61, time, time + 1000}) {
            ULONG m = 0, b = 0, t = 0, wm = 0, wb = 0, wt = 0;
            wrk.GetEvntMeas(at, &m, &b, &t);
            wrk.GetEvntMeasByWalk(at, &wm, &wb, &wt);
            ASSERT_EQ(std::make_tuple(m, b, t), std::make_tuple(wm, wb, wt)) << "time " << at << " after " << i;
        }
        INT64 kept = 0, walked = 0;
        wrk.GetEvntTime(bar + 1, 2, 5, &kept);
        wrk.GetEvntTimeByWalk(bar + 1, 2, 5, &walked);
        ASSERT_EQ(kept, walked) << "bar " << bar + 1 << " after " << i;
    }
}

TEST(MeasTable, CopiedWorkDataAnswersFromItsOwnMeasureBlock) {
    MeasTableWork w;
    ASSERT_TRUE(MeasTableAgrees(w.wrk, "the source"));
    CArticWrk copy;
    copy = w.wrk;
    CArticWrkBlk* blk = copy.Get(0)->Get(0);
    copy.SetMeasBlk(blk);
    EXPECT_TRUE(MeasTableAgrees(copy, "the copy"));
    // Editing the copy's block changes the copy's answers, not the source's.
    CArticWrkEvnt* last = nullptr;
    for (POSITION p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        if (e->GetMetaType() == 0x58) last = e;
    }
    ASSERT_NE(last, nullptr);
    last->SetTime(100, 0);
    EXPECT_TRUE(MeasTableAgrees(copy, "the copy, edited"));
    EXPECT_TRUE(MeasTableAgrees(w.wrk, "the source, after the copy's edit"));
}
