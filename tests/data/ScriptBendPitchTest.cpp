// Notes the song's bend brings to their pitch, played by every strings,
// brass, trumpet and sax row: where the song's bend passes through or comes
// back to a held note's pitch, no script holds that note at one level of the
// bend for its whole length (scriptjudge::NotesHeldOffPitch), whichever bend
// articulation the note takes; each run also passes every orchestral judge
// (OrchJudge.h). The shapes, each at divisions 52, 96 and 480 (times below in
// 480ths of a beat) under three seeds:
//
//   - a glide: the chord 74 80 held 16 beats while the bend (range 12) sweeps
//     from +4314 down through the centre to -5174 in 20 steps;
//   - scoops from below: 70 65 70, each struck with the bend (range 12) at
//     -1181 set on its tick, rising to the centre over 1/8 beat from 1/6
//     beat after it;
//   - a sung line dipping into each note: the bend (range 2) falls to -8192
//     over the 1/4 beat before each note and rises to about the centre over
//     the 1/8 beat after its note-on;
//   - a scoop past the pitch: a note of 2 beats scooped into from 2
//     semitones down (range 12) up to a semitone above its pitch, back to its
//     pitch 1/4 beat after its middle;
//   - a bend down and back: a note of 3 1/2 beats that the bend (range 12)
//     takes 2 semitones down and back to its pitch four times, struck while
//     it is down.
//
// Then every melodic script (strings, brass, trumpet, sax, choir, pop vocal,
// guitars and basses), at divisions 96, 480 and 960 under two seeds, over
// notes the song holds bent or brings back to within 1/4 semitone of their
// pitch: every note heard at the song's pitch or its own
// (scriptjudge::NotesHeldBentOffTheSong, NotesHeldOffPitch), and every judge
// of its family passed (OrchJudge.h, BandJudge.h MelodicFaults; the basses by
// the pitch judges and the engine's error list):
//
//   - held bent notes: pairs of a note held under a bend of 1.5 to 2
//     semitones up or down (range 2) and a next note, starting 0 to 79 ticks
//     after it ends, whose bend the other way is set 5 to 30 ticks ahead of
//     it (while the held note has ended or is about to end);
//   - the line dipping into each note, rising back to 16 cents below its
//     pitch (-640 at range 2) instead of the centre, 1/8 beat after its
//     note-on as above, or to half a semitone below by then and on to 16
//     cents below 5/8 beat after it (past the note's middle);
//   - sung notes of 2 beats dipping far: scooped into from -8192 up to 0.73,
//     1 and 1.31 semitones below their pitch (range 2), held there past the
//     middle, and rising to 12 to 24 cents below it for their last 3/4 beat.
//
// And the choir: a line of notes each held bent with its bend set a few
// ticks ahead of it is sung on as one phrase (no note let drop).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BandJudge.h"
#include "FamilySongs.h"
#include "ManifestRows.h"
#include "OrchJudge.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace {

using familysongs::SongBend;
using familysongs::SongNote;

struct BendPitchShape {
    std::string what;
    int range;
    std::vector<SongNote> notes;
    std::vector<SongBend> bends;
};

// The line dipping into each note (range 2), rising back after each note-on
// in three steps of 1/32 beat to -2048 and a last one to `back` at `lastAt`.
BendPitchShape DipsBackTo(const std::string& what, int back, DWORD lastAt) {
    BendPitchShape dips{what, 2, {}, {}};
    const int keys[] = {79, 83, 86, 90, 86, 83};
    for (int i = 0; i < 6; ++i) {
        const DWORD at = 480 + DWORD(i) * 480;
        dips.notes.push_back({at, 470, keys[i], 90});
        for (int step = 1; step <= 4; ++step) dips.bends.push_back({at - 120 + DWORD(step) * 30, -2048 * step});
        for (int step = 1; step <= 4; ++step)
            dips.bends.push_back({at + (step == 4 ? lastAt : DWORD(step) * 15), step == 4 ? back : -2048 * (4 - step)});
    }
    return dips;
}

std::vector<BendPitchShape> BendPitchShapes() {
    std::vector<BendPitchShape> shapes;
    {
        BendPitchShape glide{"a glide through a held chord", 12, {{480, 7680, 74, 90}, {480, 7680, 80, 90}}, {}};
        for (int i = 0; i < 20; ++i) glide.bends.push_back({480 + DWORD(i) * 384, 4314 - i * (4314 + 5174) / 19});
        glide.bends.push_back({8400, 0});
        shapes.push_back(glide);
    }
    {
        BendPitchShape scoops{"scoops from below", 12, {}, {}};
        const int keys[] = {70, 65, 70};
        for (int i = 0; i < 3; ++i) {
            const DWORD at = 480 + DWORD(i) * 480;
            scoops.notes.push_back({at, 440, keys[i], 90});
            scoops.bends.push_back({at, -1181});
            for (int step = 1; step <= 4; ++step) scoops.bends.push_back({at + 80 + DWORD(step) * 15, -1181 * (4 - step) / 4});
        }
        shapes.push_back(scoops);
    }
    shapes.push_back(DipsBackTo("a line dipping into each note", -20, 60));
    {
        BendPitchShape down{"a bend down and back four times", 12, {{480, 1680, 67, 90}, {2400, 440, 69, 90}}, {}};
        // Each turn down by its tick (the first on the note-on), held 1/4 beat,
        // and back by 3/8 beat after it.
        for (int turn = 0; turn < 4; ++turn) {
            const DWORD at = 480 + DWORD(turn) * 400;
            for (int step = 1; step <= 3; ++step) down.bends.push_back({at - 90 + DWORD(step) * 30, -1365 * step / 3});
            for (int step = 1; step <= 3; ++step) down.bends.push_back({at + 90 + DWORD(step) * 30, -1365 * (3 - step) / 3});
        }
        shapes.push_back(down);
    }
    {
        // A scoop from 2 semitones down rising a semitone past the note's
        // pitch, held there past the note's middle and back to the pitch for
        // its last 3/4 beat.
        BendPitchShape past{"a scoop past the pitch and back", 12, {{480, 960, 67, 90}, {1680, 440, 65, 90}}, {}};
        past.bends.push_back({470, -1365});
        for (int step = 1; step <= 4; ++step) past.bends.push_back({480 + DWORD(step) * 15, -1365 + 2048 * step / 4});
        past.bends.push_back({1080, 0});
        shapes.push_back(past);
    }
    return shapes;
}

// The shape's song at `division`: the phrase's set-up with the shape's bend
// range, its times scaled from 480ths of a beat.
phrasorcoretest::Bytes BendPitchSong(const BendPitchShape& shape, WORD division) {
    familysongs::Phrase p;
    p.notes = shape.notes;
    p.bends = shape.bends;
    p.program = 61;
    std::vector<smfbuild::TimedEvent> events = familysongs::Events(p);
    for (smfbuild::TimedEvent& e : events) {
        if (e.bytes.size() == 3 && e.bytes[0] == 0xB0 && e.bytes[1] == 6) e.bytes[2] = BYTE(shape.range);
        e.time = DWORD(uint64_t(e.time) * division / 480);
    }
    return smfbuild::Format0(events, division);
}

// Pairs of a held bent note and a next note whose bend is set ahead of it
// (range 2), one pair every few beats, the bend centred in the rests.
BendPitchShape HeldBentPairs() {
    BendPitchShape s{"held bent notes, each next note's bend set ahead of it", 2, {}, {}};
    const struct {
        int held, next;         // the held note's bend, the next note's
        DWORD ahead, gap, length;  // the next bend before the next note; the gap; the held note's length
        int heldKey, nextKey;
    } pairs[] = {
        {8191, -8192, 30, 0, 480, 62, 60},   {6144, -8000, 5, 40, 480, 64, 65},  {7000, -8192, 20, 79, 440, 60, 62},
        {8191, -8100, 10, 5, 560, 67, 64},   {-6144, 8191, 15, 30, 480, 59, 62}, {-8192, 8000, 30, 60, 960, 65, 64},
        {6500, -8192, 25, 0, 240, 62, 64},   {-7000, 8191, 8, 70, 400, 64, 60},
    };
    DWORD at = 480;
    for (const auto& p : pairs) {
        s.bends.push_back({at - 20, p.held});
        s.notes.push_back({at, p.length, p.heldKey, 90});
        const DWORD next = at + p.length + p.gap;
        s.bends.push_back({next - p.ahead, p.next});
        s.notes.push_back({next, 480, p.nextKey, 90});
        s.bends.push_back({next + 720, 0});
        at = next + 1440;
    }
    return s;
}

// Sung notes of 2 beats dipping far (range 2): down to -8192 over the 1/4 beat
// before each note-on, scooped up to `level` by 1/12 beat after it, held
// there to 1/4 beat past the middle and rising to `back` over 1/8 beat.
BendPitchShape SungDipsBack() {
    BendPitchShape s{"sung notes dipping far and back within 1/4 semitone", 2, {}, {}};
    const struct {
        int key, level, back;
    } notes[] = {{74, -5366, -1000}, {71, -4096, -750}, {76, -3000, -500}};
    DWORD at = 480;
    for (const auto& n : notes) {
        for (int step = 1; step <= 4; ++step) s.bends.push_back({at - 120 + DWORD(step) * 30, -2048 * step});
        s.notes.push_back({at, 960, n.key, 90});
        s.bends.push_back({at + 20, (n.level - 8192) / 2});
        s.bends.push_back({at + 40, n.level});
        for (int step = 1; step <= 3; ++step)
            s.bends.push_back({at + 600 + DWORD(step) * 20, n.level + (n.back - n.level) * step / 3});
        at += 1920;
    }
    return s;
}

// A melodic script and how it is judged: an orchestral row (OrchJudge.h) or
// a guitar or bass script (BandJudge.h).
struct MelodicScript {
    std::string name, family;
    bool orchestral, guitar;
    orchjudge::OrchRow row;
};

std::vector<MelodicScript> EveryMelodicScript() {
    std::vector<MelodicScript> scripts;
    for (const orchjudge::OrchRow& row : orchjudge::OrchRows({"strings", "brass", "trumpet", "sax", "choir", "popVocal"}))
        scripts.push_back({row.name, row.family, true, false, row});
    for (const makescripts::ManifestRow& m : ManifestRowsOf({"nylon", "steel", "twelve", "clean", "amp", "otherGtr"}))
        scripts.push_back({m.name, m.family, false, true, {}});
    for (const makescripts::ManifestRow& m : ManifestRowsOf({"acBass", "elBass", "pickBass", "fretless"}))
        scripts.push_back({m.name, m.family, false, false, {}});
    return scripts;
}

// One shape through every melodic script at divisions 96, 480 and 960 under
// two seeds: each run's faults reported; the scripts that hold a note off the
// song's pitch or its own, and how many such notes, counted.
void EveryMelodicScriptPlaysAtPitch(const BendPitchShape& shape) {
    std::set<std::string> faulted;
    size_t runs = 0, notes = 0;
    for (WORD division : {WORD(96), WORD(480), WORD(960)}) {
        const phrasorcoretest::Bytes song = BendPitchSong(shape, division);
        for (const MelodicScript& script : EveryMelodicScript()) {
            const scriptharness::Target target =
                script.orchestral ? orchjudge::OrchTarget(script.row) : bandjudge::RowTarget(script.name);
            const bool folds = script.orchestral && script.row.Folds();
            for (uint32_t seed : {1u, 2u}) {
                SCOPED_TRACE(shape.what + " at division " + std::to_string(division) + ", " + script.name + " seed " +
                             std::to_string(seed));
                const scriptharness::Run run = scriptharness::ConvertChannel(
                    song, 0, scriptharness::LibraryScript(script.name.c_str()), target, seed);
                ASSERT_EQ(run.result, 1) << run.message;
                ++runs;
                const size_t off = scriptjudge::NotesHeldOffPitch(run, 0, folds).size() +
                                   scriptjudge::NotesHeldBentOffTheSong(run, 0, folds).size();
                if (off) faulted.insert(script.name);
                notes += off;
                if (script.orchestral) {
                    const scriptharness::Run plain =
                        scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript("Empty"), target, seed);
                    for (const std::string& fault : orchjudge::OrchFaults(run, plain, 0, script.row)) ADD_FAILURE() << fault;
                } else if (script.guitar) {
                    for (const std::string& fault : bandjudge::MelodicFaults(run, 0, script.name, true))
                        ADD_FAILURE() << fault;
                } else {
                    // A bass plays its strings on channels of their own and
                    // copies the song's bend there, where the controller judge
                    // (which reads the part's channel) does not look: the
                    // engine's error list and the pitch judges.
                    EXPECT_TRUE(scriptjudge::NoEngineError(run));
                    EXPECT_TRUE(scriptjudge::NoNoteHeldOffPitch(run, 0, false, 3));
                    EXPECT_TRUE(scriptjudge::NoNoteHeldBentOffTheSong(run, 0, false, 3));
                }
            }
        }
    }
    std::ostringstream names;
    for (const std::string& name : faulted) names << " " << name;
    EXPECT_TRUE(faulted.empty()) << shape.what << ": " << notes << " notes off the song's pitch in " << runs
                                 << " runs, on " << faulted.size() << " scripts:" << names.str();
}

}  // namespace

TEST(ScriptBendPitch, ANoteHeldBentKeepsTheSongsPitchOnEveryMelodicScript) {
    EveryMelodicScriptPlaysAtPitch(HeldBentPairs());
}

TEST(ScriptBendPitch, ADipBackWithinAQuarterSemitoneSoundsAtPitchOnEveryMelodicScript) {
    EveryMelodicScriptPlaysAtPitch(DipsBackTo("a line dipping into each note and back to 16 cents below", -640, 60));
    EveryMelodicScriptPlaysAtPitch(
        DipsBackTo("a line dipping into each note, back to 16 cents below past its middle", -640, 300));
    EveryMelodicScriptPlaysAtPitch(SungDipsBack());
}

TEST(ScriptBendPitch, NoNoteHeldOffThePitchTheSongBringsItTo) {
    size_t runs = 0, faultedRuns = 0, faultedNotes = 0;
    for (const BendPitchShape& shape : BendPitchShapes())
        for (WORD division : {WORD(52), WORD(96), WORD(480)}) {
            const phrasorcoretest::Bytes song = BendPitchSong(shape, division);
            for (const orchjudge::OrchRow& row : orchjudge::OrchRows({"strings", "brass", "trumpet", "sax"})) {
                const scriptharness::Target target = orchjudge::OrchTarget(row);
                for (uint32_t seed : {1u, 2u, 3u}) {
                    SCOPED_TRACE(shape.what + " at division " + std::to_string(division) + ", " + row.name + " seed " +
                                 std::to_string(seed));
                    const scriptharness::Run plain =
                        scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript("Empty"), target, seed);
                    const scriptharness::Run run = scriptharness::ConvertChannel(
                        song, 0, scriptharness::LibraryScript(row.name.c_str()), target, seed);
                    ASSERT_EQ(run.result, 1) << run.message;
                    ++runs;
                    const size_t held = scriptjudge::NotesHeldOffPitch(run, 0).size();
                    faultedRuns += held ? 1 : 0;
                    faultedNotes += held;
                    for (const std::string& fault : orchjudge::OrchFaults(run, plain, 0, row)) ADD_FAILURE() << fault;
                }
            }
        }
    EXPECT_EQ(faultedRuns, 0u) << faultedNotes << " notes held off their pitch in " << faultedRuns << " of " << runs
                               << " runs";
}

// The choir hears a note let drop (a phrase ends there) where the song's bend
// falls after the note's middle to more than 3.5 semitones below centre; the
// next note's bend set a few ticks ahead of it is no such fall. A line of
// notes joined a few ticks apart, each held bent 4 semitones up or down
// (range 12) with its bend set 20 ticks ahead of it, is sung as the same line
// with one bend held through it: every note takes the same code in both.
TEST(ScriptBendPitch, TheChoirSingsOnFromANoteHeldBentIntoTheNextNotesBend) {
    BendPitchShape turning{"bends turning", 12, {}, {}}, held{"one bend", 12, {}, {}};
    const int keys[] = {60, 62, 64, 65, 67, 65};
    for (int i = 0; i < 6; ++i) {
        const DWORD at = 480 + DWORD(i) * 500;
        turning.notes.push_back({at, 480, keys[i], 90});
        held.notes.push_back({at, 480, keys[i], 90});
        turning.bends.push_back({at - 20, i % 2 ? -2731 : 2731});
    }
    held.bends.push_back({460, 2731});
    for (const orchjudge::OrchRow& row : orchjudge::OrchRows({"choir"}))
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(row.name + " seed " + std::to_string(seed));
            const scriptharness::Target target = orchjudge::OrchTarget(row);
            const scriptharness::Script script = scriptharness::LibraryScript(row.name.c_str());
            const scriptharness::Run a = scriptharness::ConvertChannel(BendPitchSong(turning, 480), 0, script, target, seed);
            const scriptharness::Run b = scriptharness::ConvertChannel(BendPitchSong(held, 480), 0, script, target, seed);
            ASSERT_EQ(a.result, 1) << a.message;
            ASSERT_EQ(b.result, 1) << b.message;
            std::map<std::pair<DWORD, int>, LONG> codes;
            for (const scriptharness::HarnessNote& n : b.notes)
                if (n.fromInput) codes[{n.in.start, n.in.key}] = n.code;
            for (const scriptharness::HarnessNote& n : a.notes) {
                if (!n.fromInput) continue;
                const LONG same = codes[{n.in.start, n.in.key}];
                EXPECT_EQ(n.code, same) << "key " << n.in.key << " at " << n.in.start;
            }
        }
}
