/*
 * Tests the timeline of condition entries that each block keeps: separate lists for tempo, beat,
 * meter, bend range, expression, note and voice, queried by time. Entries are set from events,
 * then asked for the entry in force at a time (the last at or before it), the next one (the first
 * after it) or the previous one (the last before it). Return code 0 means an entry was found or a
 * change was made, and 1 means nothing was found. Further tests cover deleted spans, range shifts,
 * clearing and copying by assignment, and check that the work's number-to-event registrations keep
 * pointing at the real events. The randomized tests replay long edit runs against a std::map model
 * and against unshared twins.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/work/ArticWrkCond.h"
#include "engine/work/ArticWrkEdits.h"
#include "WorkFixture.h"

using namespace wrktest;

// One work with a single track and block; cond is that block's timeline, so edits through it are
// also what the block's own condition queries read.
struct CondFixture : ::testing::Test {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    CArticWrkCond* cond = blk->GetCond();

    // Builds a meta event whose three data bytes differ only in the last one, so tests tell tempo
    // entries apart by data[2], and sorts it into the block's list.
    CArticWrkEvnt* Tempo(ULONG no, INT64 time, BYTE low) {
        CArticWrkEvnt* e = NewMeta(blk, no, time, 0x51, {0x07, 0xA1, low});
        blk->Sort(e, 1);
        return e;
    }
};

// Two tempo entries at time 0: the second replaces the first, so the one entry left has low byte
// 0x21 and number 1; next after -1 finds time 0, and next after 0 finds nothing.
TEST_F(CondFixture, OneEntryPerTimeWithTheLatestContent) {
    ASSERT_NE(cond, nullptr);
    cond->SetEvntTempo(Tempo(0, 0, 0x20));
    cond->SetEvntTempo(Tempo(1, 0, 0x21));
    CArticWrkEvnt* entry = nullptr;
    ASSERT_EQ(cond->GetEvntTempo(0, &entry), 0);
    const BYTE* data = nullptr;
    ASSERT_EQ(entry->GetMeta(nullptr, &data), 3u);
    EXPECT_EQ(data[2], 0x21);
    EXPECT_EQ(entry->GetEvntNo(), 1u);
    EXPECT_EQ(cond->GetNextEvntTempo(-1, &entry), 0);
    EXPECT_EQ(cond->GetNextEvntTempo(0, &entry), 1);
}

// Entries are set out of time order and must still be answered in time order: at 959 the entry at
// 0 is in force, at 960 the entry at 960 is, and before 0 nothing is.
TEST_F(CondFixture, InForceNextAndPrevious) {
    CArticWrkEvnt* t0 = Tempo(0, 0, 0x20);
    CArticWrkEvnt* t960 = Tempo(1, 960, 0x21);
    cond->SetEvntTempo(t960);  // out of order on purpose
    cond->SetEvntTempo(t0);
    // A pointer to the query member lets one loop run in-force, next and previous lookups from the
    // same table.
    struct Case { const char* what; int (CArticWrkCond::*get)(INT64, CArticWrkEvnt**); INT64 time; int rc; INT64 at; };
    const Case cases[] = {
        {"in force 959", &CArticWrkCond::GetEvntTempo, 959, 0, 0},
        {"in force 960", &CArticWrkCond::GetEvntTempo, 960, 0, 960},
        {"in force after all", &CArticWrkCond::GetEvntTempo, 5000, 0, 960},
        {"in force before all", &CArticWrkCond::GetEvntTempo, -1, 1, 0},
        {"next after 960", &CArticWrkCond::GetNextEvntTempo, 960, 1, 0},
        {"next after 0", &CArticWrkCond::GetNextEvntTempo, 0, 0, 960},
        {"previous before 960", &CArticWrkCond::GetPrevEvntTempo, 960, 0, 0},
        {"previous before 0", &CArticWrkCond::GetPrevEvntTempo, 0, 1, 0},
    };
    for (const auto& c : cases) {
        CArticWrkEvnt* entry = nullptr;
        EXPECT_EQ((cond->*c.get)(c.time, &entry), c.rc) << c.what;
        if (c.rc == 0) {
            ASSERT_NE(entry, nullptr) << c.what;
            EXPECT_EQ(entry->GetTime(), c.at) << c.what;
            // The timeline answers with its own entries, never with the events passed in, so the
            // pointers must differ.
            EXPECT_NE(entry, t0);  // entries are private copies
            EXPECT_NE(entry, t960);
        }
    }
}

// The span passed to DelEvntNote includes both ends: of notes at 479, 480, 960 and 961, only 479
// and 961 stay, so 479 is in force at 960 and 961 follows it.
TEST_F(CondFixture, DeletingEntriesKeepsTheRealEventsRegistered) {
    std::vector<CArticWrkEvnt*> notes;
    const INT64 times[] = {479, 480, 960, 961};
    ULONG no = 0;
    for (INT64 t : times) {
        notes.push_back(AddNote(blk, no++, t, 60));
        cond->SetEvntNote(notes.back());
    }
    EXPECT_EQ(cond->DelEvntNote(480, 960), 0);
    CArticWrkEvnt* entry = nullptr;
    ASSERT_EQ(cond->GetEvntNote(960, &entry), 0);
    EXPECT_EQ(entry->GetTime(), 479);
    ASSERT_EQ(cond->GetNextEvntNote(479, &entry), 0);
    EXPECT_EQ(entry->GetTime(), 961);
    // Deleting entries must not unregister the block's events: each number 0 to 3 still yields the
    // original note.
    for (ULONG i = 0; i < 4; ++i) EXPECT_EQ(wrk.GetEvntInEvntPosArray(i, 1), notes[i]) << i;
}

// The block on track 2 holds an entry copied from block 1's note number 0; destroying that block
// must leave number 0 registered and only drop its own note, number 1.
TEST_F(CondFixture, DeletingABlockLeavesOtherBlocksNumbersAlone) {
    CArticWrkEvnt* kept = AddNote(blk, 0, 0, 60);
    CArticWrkTrk* trk2 = AddTrack(wrk, 2);
    auto* doomed = AddBlock(trk2);
    CArticWrkEvnt* gone = AddNote(doomed, 1, 0, 62);
    doomed->SetCondPos(gone);
    doomed->GetCond()->SetEvntNote(kept);  // an entry copied from another block's event
    trk2->Remove(doomed, nullptr);
    delete doomed;
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(0u, 1), kept);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(1u, 0), nullptr);
}

// Bend range entries keep semitones in Post3, and a shift is held within 0..127: 125 + 5 gives
// 127, 1 - 3 gives 0, 12 + 2 gives 14.
TEST_F(CondFixture, PitchBendRangeShiftClamps) {
    struct Case { BYTE start; short shift; BYTE expected; };
    const Case cases[] = {{125, 5, 127}, {1, -3, 0}, {12, 2, 14}};
    for (const auto& c : cases) {
        // A fresh timeline for each case, so shifts from earlier cases do not add up.
        CArticWrkCond timeline(&wrk);
        CArticWrkEvnt range(blk, 0);
        range.SetStatus(0x20);
        range.SetPost3(c.start);
        timeline.SetEvntPbRange(&range);
        // An entry of another status in the range list, at time 10 inside the shifted span 0..100,
        // must keep its Post2 value.
        CArticWrkEvnt other(blk, 1);  // data entry in the same list: left alone
        other.SetStatus(0xB0);
        other.SetPost1(6);
        other.SetPost2(c.start);
        other.SetTime(10, 0);
        timeline.SetEvntPbRange(&other);
        EXPECT_EQ(timeline.ShiftEvntPbRange(0, 100, c.shift), 0);
        CArticWrkEvnt* entry = nullptr;
        ASSERT_EQ(timeline.GetEvntPbRange(0, &entry), 0);
        EXPECT_EQ(entry->GetPost3(), c.expected);
        ASSERT_EQ(timeline.GetEvntPbRange(10, &entry), 0);
        EXPECT_EQ(entry->GetPost2(), c.start);
    }
}

// Assignment copies every list and the work pointer: a copy made with no work reports &wrk
// afterwards, and it still answers the note at 240 after the source is cleared.
TEST_F(CondFixture, AssignmentCopiesEveryList) {
    cond->SetEvntTempo(Tempo(0, 0, 0x20));
    CArticWrkEvnt* note = AddNote(blk, 1, 240, 64);
    cond->SetEvntNote(note);
    CArticWrkCond copy(nullptr);
    copy = *cond;
    EXPECT_EQ(copy.GetWrk(), &wrk);
    CArticWrkEvnt* entry = nullptr;
    EXPECT_EQ(copy.GetEvntTempo(0, &entry), 0);
    EXPECT_EQ(copy.GetEvntNote(300, &entry), 0);
    EXPECT_EQ(entry->GetPost1(), 64);
    cond->Clear();
    EXPECT_EQ(cond->GetEvntNote(300, &entry), 1);
    EXPECT_EQ(copy.GetEvntNote(300, &entry), 0);
}

namespace {

// Every entry of every list, in time order, as text: what a timeline answers.
std::string Answers(CArticWrkCond& timeline) {
    using Next = int (CArticWrkCond::*)(INT64, CArticWrkEvnt**);
    // Walks each list from time -1 with its next query; the loop stops at the first nonzero
    // return, and "| " closes each list, so equal text means equal entries list by list.
    const Next kLists[] = {&CArticWrkCond::GetNextEvntBeat,    &CArticWrkCond::GetNextEvntMeter,
                           &CArticWrkCond::GetNextEvntTempo,   &CArticWrkCond::GetNextEvntPbRange,
                           &CArticWrkCond::GetNextEvntExpr,    &CArticWrkCond::GetNextEvntNote,
                           &CArticWrkCond::GetNextEvntVoice};
    std::string text;
    for (Next next : kLists) {
        CArticWrkEvnt* e = nullptr;
        // Setting t to the found entry's time makes the next call move past it; with one entry per
        // time this visits every entry once.
        for (INT64 t = -1; (timeline.*next)(t, &e) == 0; t = e->GetTime()) {
            const BYTE* data = nullptr;
            const ULONG len = e->GetMeta(nullptr, &data);
            text += std::to_string(e->GetTime()) + ":" + std::to_string(e->GetStatus()) + "/" +
                    std::to_string(e->GetPost1()) + "/" + std::to_string(e->GetPost2()) + "/" +
                    std::to_string(e->GetPost3()) + "/" + std::to_string(e->GetEvntNo());
            // Entries that are not meta give no data, so only their plain fields are written.
            for (ULONG i = 0; i < len && data; ++i) text += "." + std::to_string(data[i]);
            text += " ";
        }
        text += "| ";
    }
    return text;
}

}  // namespace

// The vector owns the events the entries are set from, so they live as long as the fixture.
struct SharedCondFixture : CondFixture {
    std::vector<std::unique_ptr<CArticWrkEvnt>> sources;  // events the entries are copied from

    // Source numbers are chosen by the caller, so a twin filled by another call gets events with
    // the same numbers and the same text.
    CArticWrkEvnt* Source(ULONG no, BYTE status, INT64 time, BYTE post1, BYTE post2, BYTE post3 = 0) {
        sources.emplace_back(NewEvnt(blk, no, status, time, post1, post2));
        sources.back()->SetPost3(post3);
        return sources.back().get();
    }
    CArticWrkEvnt* SourceTempo(ULONG no, INT64 time, BYTE low) {
        sources.emplace_back(NewMeta(blk, no, time, 0x51, {0x07, 0xA1, low}));
        return sources.back().get();
    }
    // The same entries into any timeline.
    void Fill(CArticWrkCond& timeline) {
        // Fill leaves the beat, meter and tempo lists empty until an edit adds a tempo entry.
        timeline.SetEvntNote(Source(1, 0x90, 0, 60, 100));
        timeline.SetEvntNote(Source(2, 0x90, 480, 62, 90));
        timeline.SetEvntNote(Source(3, 0x90, 960, 64, 80));
        timeline.SetEvntExpr(Source(4, 0xB0, 0, 11, 100));
        timeline.SetEvntPbRange(Source(5, 0x20, 0, 0, 0, 2));
        timeline.SetEvntPbRange(Source(6, 0x20, 480, 0, 0, 12));
        timeline.SetEvntVoice(Source(7, 0x30, 0, 1, 2, 3));
    }
};

namespace {

// One change to a timeline.
struct CondEdit {
    const char* what;
    void (*apply)(SharedCondFixture&, CArticWrkCond&);
};

// The edits are applied one after another to the same timeline, so later ones see earlier results:
// the voice entry is set into a timeline that was just cleared.
const CondEdit kCondEdits[] = {
    {"note replaced at its time",
     [](SharedCondFixture& f, CArticWrkCond& c) { c.SetEvntNote(f.Source(8, 0x90, 480, 70, 1)); }},
    {"note added", [](SharedCondFixture& f, CArticWrkCond& c) { c.SetEvntNote(f.Source(9, 0x90, 720, 71, 2)); }},
    {"notes deleted", [](SharedCondFixture&, CArticWrkCond& c) { c.DelEvntNote(400, 800); }},
    {"ranges shifted", [](SharedCondFixture&, CArticWrkCond& c) { c.ShiftEvntPbRange(0, 1000, 3); }},
    {"range edited through its list",
     [](SharedCondFixture&, CArticWrkCond& c) {
         // Writing through the list returned by GetPbRangeList must reach only the edited side,
         // not the timelines sharing its entries.
         CArticWrkEvntList* list = c.GetPbRangeList();
         if (list && !list->IsEmpty()) list->GetHead()->SetPost3(99);
     }},
    {"tempo added",
     [](SharedCondFixture& f, CArticWrkCond& c) { c.SetEvntTempo(f.SourceTempo(10, 240, 0x30)); }},
    {"everything cleared", [](SharedCondFixture&, CArticWrkCond& c) { c.Clear(); }},
    {"voice after clearing",
     [](SharedCondFixture& f, CArticWrkCond& c) { c.SetEvntVoice(f.Source(11, 0x30, 0, 4, 5, 6)); }},
};

}  // namespace

// A copied timeline shares its source's entries until one of the two changes:
// every change on either side is seen by that side only, the same as on a
// twin filled the same way and never shared, also after the source is gone.
TEST_F(SharedCondFixture, CopiesAnswerLikeUnsharedTwinsThroughEveryChange) {
    // First every edit goes to the source, then to the copy; either way the side not edited must
    // keep answering as before.
    for (bool editSource : {true, false}) {
        auto source = std::make_unique<CArticWrkCond>(&wrk);
        CArticWrkCond sourceTwin(&wrk), copy(nullptr), copyTwin(&wrk);
        // The copy is not filled; it gets its entries only by assignment from the source.
        for (CArticWrkCond* c : {source.get(), &sourceTwin, &copyTwin}) Fill(*c);
        copy = *source;
        ASSERT_EQ(Answers(copy), Answers(copyTwin));
        // Further copies share as well: one of the copy that lives on.
        CArticWrkCond second(nullptr);
        // A copy of a copy: its answers are recorded once and must never change while either of
        // the others is edited.
        second = copy;
        const std::string secondAnswers = Answers(second);
        for (const CondEdit& edit : kCondEdits) {
            CArticWrkCond& edited = editSource ? *source : copy;
            edit.apply(*this, edited);
            // The twin gets the same edit through a fresh event with the same number and fields,
            // so both sides should give the same text.
            edit.apply(*this, editSource ? sourceTwin : copyTwin);
            EXPECT_EQ(Answers(*source), Answers(sourceTwin)) << edit.what << (editSource ? " on the source" : " on the copy");
            EXPECT_EQ(Answers(copy), Answers(copyTwin)) << edit.what << (editSource ? " on the source" : " on the copy");
            EXPECT_EQ(Answers(second), secondAnswers) << edit.what;
        }
        // Destroying the source must leave both copies answering unchanged.
        source.reset();
        EXPECT_EQ(Answers(copy), Answers(copyTwin)) << "after the source was destroyed";
        EXPECT_EQ(Answers(second), secondAnswers) << "after the source was destroyed";
    }
}

// Entries keep the real events' registrations alone when the last timeline
// sharing them goes, as they do when a single one goes.
TEST_F(CondFixture, SharedEntriesLeaveTheRealEventsRegistered) {
    // Three timelines share the entry copied from note number 3; a is cleared and all three are
    // destroyed at the end of the block, yet number 3 must still yield the note.
    CArticWrkEvnt* note = AddNote(blk, 3, 0, 60);
    {
        CArticWrkCond a(&wrk), b(nullptr);
        a.SetEvntNote(note);
        b = a;
        CArticWrkCond c(nullptr);
        c = b;
        a.Clear();
    }
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(3u, 1), note);
}

// The expression levels a block answers at any time (in force, next, and
// previous) follow every edit of a long timeline: changes set out of time
// order, replaced at their times, spans deleted, a copy taken midway and
// edited on its own, the answers always those of the changes left.
TEST_F(CondFixture, ExpressionLevelsFollowEveryEditOfALongTimeline) {
    using Levels = std::map<INT64, BYTE>;  // what the timeline should hold
    // Owns every expression event set, so no entry outlives the event it was set from; the event
    // number is the count of changes so far.
    std::vector<std::unique_ptr<CArticWrkEvnt>> changes;
    auto set = [&](CArticWrkCond& c, Levels& levels, INT64 t, BYTE value) {
        changes.emplace_back(NewEvnt(blk, ULONG(changes.size()), 0xB0, t, 11, value));
        c.SetEvntExpr(changes.back().get());
        levels[t] = value;
    };
    // The model erases from lower_bound(from) to upper_bound(to), both ends included, matching
    // what DelEvntExpr removes.
    auto erase = [](CArticWrkCond& c, Levels& levels, INT64 from, INT64 to) {
        c.DelEvntExpr(from, to);
        levels.erase(levels.lower_bound(from), levels.upper_bound(to));
    };
    auto expectAnswers = [](CArticWrkCond& c, const Levels& levels, const std::string& what) {
        // Time -2 is checked because a set between others can land at -1 when the draw is 0.
        for (INT64 t = -2; t <= 1210; t += 1) {
            CArticWrkEvnt* e = nullptr;
            // With levels {0: 5, 3: 9} and t = 3, upper_bound is the end, so 9 is in force and
            // nothing is next; lower_bound(3) points at 3, so the previous entry is at 0.
            const auto after = levels.upper_bound(t);
            const auto from = levels.lower_bound(t);
            const bool inForce = c.GetEvntExpr(t, &e) == 0;
            ASSERT_EQ(inForce, after != levels.begin()) << what << " at " << t;
            if (inForce) {
                ASSERT_EQ(e->GetPost2(), std::prev(after)->second) << what << " in force at " << t;
            }
            const bool next = c.GetNextEvntExpr(t, &e) == 0;
            ASSERT_EQ(next, after != levels.end()) << what << " at " << t;
            if (next) {
                ASSERT_EQ(e->GetTime(), after->first) << what << " next after " << t;
            }
            const bool prev = c.GetPrevEvntExpr(t, &e) == 0;
            ASSERT_EQ(prev, from != levels.begin()) << what << " at " << t;
            if (prev) {
                ASSERT_EQ(e->GetTime(), std::prev(from)->first) << what << " previous before " << t;
            }
        }
    };
    Levels levels, copied;
    CArticWrkCond copy(nullptr);
    unsigned draw = 12345;
    // A fixed seed makes every run draw the same sequence; only the upper bits of each draw are
    // used.
    auto next = [&draw] { return (draw = draw * 1103515245u + 12345u) >> 16; };
    for (int step = 0; step < 400; ++step) {
        const unsigned r = next();
        const std::string what = "step " + std::to_string(step);
        // About 70% of steps set a level at a multiple of 3 in 0..1197, 20% erase a span of up to
        // 40 ticks, and the rest on even steps set between those times.
        if (r % 10 < 7) {
            set(*cond, levels, INT64(next() % 400) * 3, BYTE(r % 128));
        } else if (r % 10 < 9) {
            const INT64 from = INT64(next() % 1200);
            erase(*cond, levels, from, from + INT64(r % 40));
        } else if (step % 2 == 0) {
            set(*cond, levels, INT64(next() % 400) * 3 - 1, BYTE(r % 128));  // between the others
        }
        // From step 200 the copy and its model go on alone; sets only to the copy land at
        // multiples of 3 plus 1, so the original must never show them.
        if (step == 200) {
            copy = *cond;
            copied = levels;
        }
        if (step > 200 && r % 3 == 0) set(copy, copied, INT64(next() % 400) * 3 + 1, BYTE(r % 128));
        // Checks every 20 steps and on each of the last nine; before step 200 both the copy and
        // its model are empty, so every query on it must fail.
        if (step % 20 == 0 || step > 390) {
            expectAnswers(*cond, levels, what);
            expectAnswers(copy, copied, what + " (the copy)");
        }
    }
    // Guards against a draw sequence that leaves too few levels to test much.
    ASSERT_GT(levels.size(), 60u);  // a long timeline was asked
}

namespace {

// A list the timeline keeps as values: the events it is set from and its calls.
struct ValueListKind {
    const char* what;
    // For notes the first data byte is drawn, so more than one note value must be kept.
    BYTE status, number;  // number 0: the event's first data byte varies
    int (CArticWrkCond::*set)(CArticWrkEvnt*);
    int (CArticWrkCond::*del)(INT64, INT64);
    int (CArticWrkCond::*inForce)(INT64, CArticWrkEvnt**);
    int (CArticWrkCond::*next)(INT64, CArticWrkEvnt**);
    int (CArticWrkCond::*prev)(INT64, CArticWrkEvnt**);
    int (CArticWrkCond::*level)(INT64, BYTE*, INT64*) const;
    int (CArticWrkCond::*nextLevel)(INT64, BYTE*, INT64*) const;
};

// Expression events use Post1 11; note events have no fixed number.
const ValueListKind kValueListKinds[] = {
    {"expression", 0xB0, 11, &CArticWrkCond::SetEvntExpr, &CArticWrkCond::DelEvntExpr, &CArticWrkCond::GetEvntExpr,
     &CArticWrkCond::GetNextEvntExpr, &CArticWrkCond::GetPrevEvntExpr, &CArticWrkCond::GetExprLevel,
     &CArticWrkCond::GetNextExprLevel},
    {"note", 0x90, 0, &CArticWrkCond::SetEvntNote, &CArticWrkCond::DelEvntNote, &CArticWrkCond::GetEvntNote,
     &CArticWrkCond::GetNextEvntNote, &CArticWrkCond::GetPrevEvntNote, &CArticWrkCond::GetNoteLevel,
     &CArticWrkCond::GetNextNoteLevel},
};

// What is read of an entry, or of the event it was set from.
std::string EntryText(const CArticWrkEvnt* e) {
    // Post4 and the event number are included, so a list that keeps values must give back every
    // field of the event it was set from.
    return std::to_string(e->GetTime()) + ":" + std::to_string(e->GetStatus()) + "/" + std::to_string(e->GetPost1()) +
           "/" + std::to_string(e->GetPost2()) + "/" + std::to_string(e->GetPost3()) + "/" +
           std::to_string(e->GetPost4()) + "/" + std::to_string(e->GetEvntNo());
}

}  // namespace

// The expression and note lists keep values instead of event copies. Through
// every edit (sets out of time order, replacements at a time, deleted spans,
// a copy taken midway and edited on its own) each answers, as entries, as
// levels and through its block's condition queries, what the events it was
// last set from at each time say.
TEST_F(CondFixture, ValueListsAnswerLikeTheEventsTheyWereSetFrom) {
    for (const ValueListKind& kind : kValueListKinds) {
        // The same block timeline serves both kinds, so it is cleared before each kind.
        cond->Clear();
        using Sources = std::map<INT64, const CArticWrkEvnt*>;  // what a list should hold
        std::vector<std::unique_ptr<CArticWrkEvnt>> events;
        auto set = [&](CArticWrkCond& c, Sources& sources, INT64 t, unsigned r) {
            // Numbers start at 7 and grow with the count of events; Post1 to Post4 come from
            // different bits of the draw, so entries at different times rarely match.
            events.emplace_back(NewEvnt(blk, ULONG(events.size() + 7), kind.status, t,
                                        kind.number ? kind.number : BYTE(r % 128), BYTE((r >> 7) % 128)));
            events.back()->SetPost3(BYTE(r >> 3));
            events.back()->SetPost4(BYTE(r >> 5));
            ASSERT_EQ((c.*kind.set)(events.back().get()), 0);
            sources[t] = events.back().get();
        };
        auto erase = [&](CArticWrkCond& c, Sources& sources, INT64 from, INT64 to) {
            ASSERT_EQ((c.*kind.del)(from, to), 0);
            sources.erase(sources.lower_bound(from), sources.upper_bound(to));
        };
        // Status and Post1 select which list the block's condition queries read; for notes Post1
        // stays 0.
        _WRK_EVNT query;
        query.Status = kind.status;
        query.Post1 = kind.number;
        auto expectAnswers = [&](CArticWrkCond& c, const Sources& sources, const std::string& what) {
            for (INT64 t = -2; t <= 1210; t += 1) {
                const auto after = sources.upper_bound(t);
                const auto from = sources.lower_bound(t);
                const CArticWrkEvnt* inForce = after == sources.begin() ? nullptr : std::prev(after)->second;
                const CArticWrkEvnt* next = after == sources.end() ? nullptr : after->second;
                const CArticWrkEvnt* prev = from == sources.begin() ? nullptr : std::prev(from)->second;
                const std::string at = what + " " + kind.what + " at " + std::to_string(t);
                const std::pair<int (CArticWrkCond::*)(INT64, CArticWrkEvnt**), const CArticWrkEvnt*> asked[] = {
                    {kind.inForce, inForce}, {kind.next, next}, {kind.prev, prev}};
                for (const auto& [get, expected] : asked) {
                    CArticWrkEvnt* e = nullptr;
                    // Each query must succeed exactly when the model has an event, and then give
                    // the text of the event last set at that time.
                    ASSERT_EQ((c.*get)(t, &e), expected ? 0 : 1) << at;
                    if (expected) {
                        ASSERT_EQ(EntryText(e), EntryText(expected)) << at;
                    }
                }
                // Level queries give the Post2 value and the time of the same event; time starts
                // at -5 and is only read on success.
                const std::pair<int (CArticWrkCond::*)(INT64, BYTE*, INT64*) const, const CArticWrkEvnt*> levels[] = {
                    {kind.level, inForce}, {kind.nextLevel, next}};
                for (const auto& [get, expected] : levels) {
                    BYTE value = 0;
                    INT64 time = -5;
                    ASSERT_EQ((c.*get)(t, &value, &time), expected ? 0 : 1) << at;
                    if (expected) {
                        ASSERT_EQ(value, expected->GetPost2()) << at;
                        ASSERT_EQ(time, expected->GetTime()) << at;
                    }
                }
                // The copy belongs to no block, so the block queries are asked only of cond.
                if (&c != cond) continue;
                LONG a = -1, b = -1;
                const int rc = blk->GetCondPos(query, t, &a, &b, nullptr);
                // With no expression in force GetCondPos still returns 0 and 127; with no note in
                // force it returns 1 and zeros.
                if (kind.number) {  // the expression in force, else its default
                    ASSERT_EQ(rc, 0) << at;
                    ASSERT_EQ(a, inForce ? inForce->GetPost2() : 127) << at;
                } else {
                    ASSERT_EQ(rc, inForce ? 0 : 1) << at;
                    ASSERT_EQ(a, inForce ? inForce->GetPost2() : 0) << at;
                    ASSERT_EQ(b, inForce ? LONG(inForce->GetTime()) : 0) << at;
                }
                // With no next entry both outputs come back as 0 along with return code 1.
                ASSERT_EQ(blk->GetNextCondPos(query, t, &a, &b), next ? 0 : 1) << at;
                ASSERT_EQ(a, next ? next->GetPost2() : 0) << at;
                ASSERT_EQ(b, next ? LONG(next->GetTime()) : 0) << at;
            }
        };
        Sources sources, copied;
        CArticWrkCond copy(nullptr);
        unsigned draw = 4321;
        auto nextDraw = [&draw] { return (draw = draw * 1103515245u + 12345u) >> 16; };
        // The copy is taken at step 150; after that some steps also set at multiples of 3 plus 1,
        // or erase a 31-tick span, on the copy only.
        for (int step = 0; step < 300; ++step) {
            const unsigned r = nextDraw();
            const std::string what = "step " + std::to_string(step);
            if (r % 10 < 7) {
                set(*cond, sources, INT64(nextDraw() % 400) * 3, nextDraw());
            } else if (r % 10 < 9) {
                const INT64 from = INT64(nextDraw() % 1200);
                erase(*cond, sources, from, from + INT64(r % 40));
            } else {
                set(*cond, sources, INT64(nextDraw() % 400) * 3 - 1, nextDraw());  // between the others
            }
            if (step == 150) {
                copy = *cond;
                copied = sources;
            }
            if (step > 150 && r % 3 == 0) set(copy, copied, INT64(nextDraw() % 400) * 3 + 1, nextDraw());
            if (step > 150 && r % 7 == 0) erase(copy, copied, INT64(r % 1200), INT64(r % 1200) + 30);
            // Checks every 25 steps and on each of the last four.
            if (step % 25 == 0 || step > 295) {
                expectAnswers(*cond, sources, what);
                expectAnswers(copy, copied, what + " (the copy)");
            }
        }
        ASSERT_GT(sources.size(), 50u) << kind.what;  // a long list was asked
    }
}

// The block's condition queries answer from the values kept: asking them is
// no edit, so the indexes kept for the work data's navigation stay valid.
TEST_F(CondFixture, ConditionQueriesLeaveTheEditCountAlone) {
    // Entries at 0, 480 and 960 in both lists; the expression levels are t / 10, that is 0, 48 and
    // 96.
    std::vector<std::unique_ptr<CArticWrkEvnt>> events;
    for (INT64 t : {0, 480, 960}) {
        events.emplace_back(NewEvnt(blk, ULONG(t), 0xB0, t, 11, BYTE(t / 10)));
        cond->SetEvntExpr(events.back().get());
        events.emplace_back(NewEvnt(blk, ULONG(t + 1), 0x90, t, 60, 90));
        cond->SetEvntNote(events.back().get());
    }
    _WRK_EVNT expression, note;
    expression.Status = 0xB0;
    expression.Post1 = 11;
    note.Status = 0x90;
    // Queries before, at, between and after the entries must leave the edit count where it was.
    const uint64_t before = CArticWrkEdits::Now();
    LONG a = 0, b = 0;
    for (INT64 t : {-1, 0, 500, 2000})
        for (const _WRK_EVNT* r : {&expression, &note}) {
            blk->GetCondPos(*r, t, &a, &b, nullptr);
            blk->GetNextCondPos(*r, t, &a, &b);
        }
    EXPECT_EQ(CArticWrkEdits::Now(), before);
}
