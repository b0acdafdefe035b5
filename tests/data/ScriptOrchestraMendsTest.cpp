// Small parts that showed faults of the strings, brass, trumpet, sax and
// voice scripts, each judged by every orchestral judge (OrchJudge.h) over
// every row named (or every row of its families) and two seeds, beside what
// the case itself asks:
//
//   - a slow scoop (a bend from 1 to 3 semitones down rising to the centre
//     over 90 to 180 ticks, at bend range 2 and 12): after the scoop the note
//     sounds at its own pitch;
//   - a pickup of 1/6, 1/4 and 1/2 beat before a note whose tail falls: the
//     fall is the falling note's, never the pickup's;
//   - repeated notes on one key at tempo 72 and 160 in sixteenths, sixteenth
//     triplets and thirty-seconds: strokes slower than ten a second stay
//     struck, faster ones become one tremolo note;
//   - a double stop struck as tremolo under a held note: both voices tremolo
//     from the first stroke, the held note not;
//   - a staccato riff of pairs on one key, and repeated sixteenths, triplets
//     and thirty-seconds on one key: never legato on a wind or voice row;
//   - a fade-in's volume (CC 7) on the ticks where a script writes its
//     expression, and the choir's expression set on a note-on it plays
//     ahead: every song controller kept, the song's volume in force after
//     each of its changes, the song's expression at the note's written
//     start;
//   - a fade-in's volume in a step every other tick, among which the notes a
//     script plays early land: the song's volume after each of its steps;
//   - a fade-in's volume from the song's start into a first note on each beat
//     of the bar: the song does not go a bar later for a note played early.
//
// 480 ticks a quarter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FamilySongs.h"
#include "OrchJudge.h"
#include "ScriptHarness.h"
#include "tests/SmfBuild.h"

namespace {

using familysongs::SongBend;
using familysongs::SongNote;
using orchjudge::OrchRow;

struct OrchMendController {
    DWORD time;
    int number, value;
};

// What a case asks beyond the judges: the failure's text, empty when it holds.
using OrchMendCheck = std::function<std::string(const scriptharness::Run&, const OrchRow&)>;

struct OrchMendCase {
    std::string what;
    std::vector<const char*> families;
    std::vector<const char*> rows;  // the rows of those families to run; none: every row
    BYTE program;
    int bpm, range;
    std::vector<SongNote> notes;
    std::vector<SongBend> bends;
    std::vector<OrchMendController> controllers;
    OrchMendCheck check;
};

// The song of a case: the phrase's set-up with the case's tempo and bend
// range, its bends, controllers and notes.
phrasorcoretest::Bytes OrchMendSong(const OrchMendCase& c) {
    familysongs::Phrase p;
    p.notes = c.notes;
    p.bends = c.bends;
    p.program = c.program;
    p.bpm = c.bpm;
    std::vector<smfbuild::TimedEvent> events = familysongs::Events(p);
    for (smfbuild::TimedEvent& e : events)
        if (e.bytes.size() == 3 && e.bytes[0] == 0xB0 && e.bytes[1] == 6) e.bytes[2] = BYTE(c.range);
    for (const OrchMendController& cc : c.controllers)
        events.push_back({cc.time, smfbuild::kControlRank, {0xB0, BYTE(cc.number), BYTE(cc.value)}});
    return smfbuild::Format0(events, familysongs::kBeat);
}

// The output note of the input note of `key` at `at`, and its code's text.
std::string OrchMendNoteText(const scriptharness::HarnessNote* n, int key, DWORD at) {
    if (!n) return "no output note of key " + std::to_string(key) + " at " + std::to_string(at);
    return "key " + std::to_string(key) + " at " + std::to_string(at) + " code " + std::to_string(n->code);
}

// Bends from `semitones` below the centre, 10 ticks before `at`, rising in
// even steps to the centre `rise` ticks after `at`.
std::vector<SongBend> OrchMendScoop(DWORD at, int range, int semitones, DWORD rise) {
    const double unit = 8192.0 / range;
    std::vector<SongBend> bends = {{at - 10, int(-semitones * unit)}};
    for (int i = 1; i <= 8; ++i) bends.push_back({at + rise * DWORD(i) / 8, int(-semitones * unit * (8 - i) / 8)});
    return bends;
}

// The note of `key` at `at` played with the row's scoop (where the row has
// one) and, from its note-on on, at its own pitch.
OrchMendCheck OrchMendScoopAtPitch(DWORD at, int key) {
    return [at, key](const scriptharness::Run& run, const OrchRow& row) -> std::string {
        const scriptharness::HarnessNote* n = scriptharness::OutputOf(run, at, key);
        if (!n) return OrchMendNoteText(n, key, at);
        if (!row.scoop.empty() && !row.scoop.count(n->code)) return "no scoop: " + OrchMendNoteText(n, key, at);
        const auto out = scriptjudge::DecodeChannel(run.out, n->channel);
        for (const scriptjudge::ChannelState& s : out)
            if (s.time > n->out.start && s.time < n->out.start + n->out.length && std::abs(s.Offset()) > 0.02)
                return "scoop held " + std::to_string(std::lround(s.Offset() * 100)) + " cents off at out " +
                       std::to_string(s.time) + ": " + OrchMendNoteText(n, key, at);
        if (std::abs(scriptjudge::StateAt(out, n->out.start + 1).Offset()) > 0.02) return "scoop held off at its note-on";
        return "";
    };
}

// The pickup of key 60 at `pickup` plays no fall; the note of key 62 at
// `at` falls (on every row with a fall).
OrchMendCheck OrchMendFallNotPickup(DWORD pickup, DWORD at) {
    return [pickup, at](const scriptharness::Run& run, const OrchRow& row) -> std::string {
        const scriptharness::HarnessNote* p = scriptharness::OutputOf(run, pickup, 60);
        const scriptharness::HarnessNote* n = scriptharness::OutputOf(run, at, 62);
        if (!p || !n) return OrchMendNoteText(p, 60, pickup) + ", " + OrchMendNoteText(n, 62, at);
        if (row.fall.count(p->code)) return "the pickup falls: " + OrchMendNoteText(p, 60, pickup);
        if (!row.fall.empty() && !row.fall.count(n->code)) return "the falling note lost its fall: " + OrchMendNoteText(n, 62, at);
        return "";
    };
}

// `count` strokes of key 67 every `every` ticks from 960, detached.
std::vector<SongNote> OrchMendStrokes(int count, DWORD every, std::vector<SongNote> notes = {{0, 400, 55, 80}}) {
    for (int i = 0; i < count; ++i)
        notes.push_back({960 + DWORD(i) * every, every - std::min<DWORD>(every / 4, 10), 67, 60 + 4 * (i % 3)});
    return notes;
}

// Counted strokes (`struck`): each has its own output note at its start;
// else the first is a tremolo note lasting to the last stroke's end.
OrchMendCheck OrchMendStrokesPlayed(int count, DWORD every, bool struck) {
    return [count, every, struck](const scriptharness::Run& run, const OrchRow& row) -> std::string {
        const DWORD length = every - std::min<DWORD>(every / 4, 10);
        if (struck) {
            for (int i = 0; i < count; ++i) {
                const DWORD at = 960 + DWORD(i) * every;
                const scriptharness::HarnessNote* n = scriptharness::OutputOf(run, at, 67);
                if (!n || n->out.length > scriptharness::OutputTicks(run, at + length) - n->out.start)
                    return "a counted stroke tied or lost: " + OrchMendNoteText(n, 67, at);
            }
            return "";
        }
        const scriptharness::HarnessNote* n = scriptharness::OutputOf(run, 960, 67);
        if (!n || !row.tremolo.count(n->code)) return "no tremolo: " + OrchMendNoteText(n, 67, 960);
        const DWORD end = scriptharness::OutputTicks(run, 960 + DWORD(count - 1) * every + length);
        if (n->out.start + n->out.length != end) return "the tremolo ends at " + std::to_string(n->out.start + n->out.length);
        return "";
    };
}

// Both voices of the double stop at 960 tremolo from their first stroke,
// the held note of key 48 not.
OrchMendCheck OrchMendDoubleStop() {
    return [](const scriptharness::Run& run, const OrchRow& row) -> std::string {
        const scriptharness::HarnessNote* low = scriptharness::OutputOf(run, 960, 72);
        const scriptharness::HarnessNote* high = scriptharness::OutputOf(run, 960, 76);
        const scriptharness::HarnessNote* held = scriptharness::OutputOf(run, 960, 48);
        if (!low || !high || !held || !row.tremolo.count(low->code) || !row.tremolo.count(high->code) ||
            row.tremolo.count(held->code))
            return "double stop " + OrchMendNoteText(low, 72, 960) + ", " + OrchMendNoteText(high, 76, 960) +
                   ", held " + OrchMendNoteText(held, 48, 960);
        return "";
    };
}

// The song's expression at each note's written start is in force at its
// output start (within the attack step's raise).
OrchMendCheck OrchMendExpressionAtStarts(int from) {
    return [from](const scriptharness::Run& run, const OrchRow& row) -> std::string {
        const int amount = bandjudge::ExpressionStepAmount(scriptharness::LibraryScript(row.name.c_str()));
        const auto in11 = familyjudge::Controller(run, run.in, 0, 11);
        const auto out11 = familyjudge::Controller(run, run.out, 0, 11);
        for (const scriptharness::HarnessNote& n : run.notes) {
            if (!n.fromInput || n.in.start < scriptharness::OutputTicks(run, DWORD(from))) continue;
            const int want = familyjudge::InForce(in11, long(bandjudge::InputTick(run, n.in.start)));
            const int got = familyjudge::InForce(out11, long(bandjudge::InputTick(run, n.out.start)));
            if (std::abs(want - got) > amount)
                return "key " + std::to_string(n.in.key) + " starts under expression " + std::to_string(got) +
                       ", the song's " + std::to_string(want);
        }
        return "";
    };
}

// The song's volume (controller 7) exactly as the song sets it: after each
// of the song's changes (the last of its tick) the output holds the song's
// value, whatever the script writes on or beside that tick.
std::string OrchMendVolumeAsTheSong(const scriptharness::Run& run) {
    const auto in7 = familyjudge::Controller(run, run.in, 0, 7);
    const auto out7 = familyjudge::Controller(run, run.out, 0, 7);
    for (size_t i = 0; i < in7.size(); ++i) {
        if (i + 1 < in7.size() && in7[i + 1].time == in7[i].time) continue;
        const int got = familyjudge::InForce(out7, long(in7[i].time));
        if (got != in7[i].value)
            return "the song's volume " + std::to_string(in7[i].value) + " at " + std::to_string(in7[i].time) +
                   " is " + std::to_string(got);
    }
    return "";
}

// Both checks, the first fault found.
OrchMendCheck OrchMendBoth(OrchMendCheck first, OrchMendCheck second) {
    return [first, second](const scriptharness::Run& run, const OrchRow& row) -> std::string {
        const std::string fault = first(run, row);
        return fault.empty() ? second(run, row) : fault;
    };
}

std::vector<OrchMendCase> OrchMendCases() {
    std::vector<OrchMendCase> cases;
    // 1. Slow scoops into key 67 at 960 (a note before and after), depth x rise time.
    for (int range : {2, 12})
        for (const std::pair<int, DWORD>& scoop : {std::pair<int, DWORD>{1, 90}, {2, 120}, {3, 180}}) {
            if (scoop.first > range) continue;
            cases.push_back({"a scoop of " + std::to_string(scoop.first) + " semitones over " +
                                 std::to_string(scoop.second) + " ticks, bend range " + std::to_string(range),
                             {"brass"},
                             {"57", "08_00_56", "08_01_56", "08_03_57"},
                             61,
                             120,
                             range,
                             {{0, 400, 60, 90}, {960, 480, 67, 90}, {1920, 400, 65, 90}},
                             OrchMendScoop(960, range, scoop.first, scoop.second),
                             {},
                             OrchMendScoopAtPitch(960, 67)});
        }
    // 2. A pickup of key 60 before a half-beat key 62 whose tail falls 5
    // semitones (held down to the next note's reset), within half a beat of
    // the pickup's end.
    for (DWORD pickup : {80u, 120u, 240u}) {
        const double semi = 8192.0 / 12;
        std::vector<SongBend> fall;
        for (int i = 1; i <= 6; ++i) fall.push_back({960 + 150 + DWORD(i) * 15, int(-5 * semi * i / 6)});
        fall.push_back({1915, 0});
        cases.push_back({"a pickup of " + std::to_string(pickup) + " ticks before a falling note",
                         {"brass", "trumpet", "sax"},
                         {},
                         61,
                         120,
                         12,
                         {{0, 400, 55, 90}, {960 - pickup, pickup, 60, 90}, {960, 240, 62, 90}, {1920, 400, 64, 90}},
                         fall,
                         {},
                         OrchMendFallNotPickup(960 - pickup, 960)});
    }
    // 3. Twelve strokes on one key: sixteenths, sixteenth triplets, thirty-seconds.
    for (int bpm : {72, 160})
        for (DWORD every : {120u, 80u, 60u}) {
            // Strokes a second: 8 x tempo / 60 at 120 ticks.
            const bool struck = 480.0 / every * bpm / 60.0 < 10.0;
            cases.push_back({"strokes every " + std::to_string(every) + " ticks at tempo " + std::to_string(bpm),
                             {"strings"},
                             {},
                             48,
                             bpm,
                             12,
                             OrchMendStrokes(12, every),
                             {},
                             {},
                             OrchMendStrokesPlayed(12, every, struck)});
        }
    // 4. A double stop 72/76 struck as tremolo (sixteen thirty-seconds) under a held 48.
    {
        std::vector<SongNote> notes = {{0, 400, 55, 80}, {960, 16 * 60, 48, 80}};
        for (int i = 0; i < 16; ++i)
            for (int key : {72, 76}) notes.push_back({960 + DWORD(i) * 60, 50, key, 80});
        cases.push_back({"a tremolo double stop under a held note", {"strings"}, {}, 48, 120, 12, notes, {}, {},
                         OrchMendDoubleStop()});
    }
    // 5. A staccato horn riff of pairs on one key, 0.09 beat apart; then
    // repeated sixteenths, triplets, thirty-seconds and quarters on one key, joined.
    {
        std::vector<SongNote> notes;
        DWORD at = 0;
        for (int key : {58, 56, 58, 56}) {
            notes.push_back({at, 100, key, 96});
            notes.push_back({at + 143, 100, key, 96});
            at += 480;
        }
        for (DWORD every : {120u, 80u, 60u, 480u}) {
            for (int i = 0; i < 6; ++i) notes.push_back({at + DWORD(i) * every, every - 10, 62, 90});
            at += 6 * every + 480;
        }
        cases.push_back({"repeated keys in pairs and runs", {"brass", "trumpet", "sax", "choir", "popVocal"}, {}, 61,
                         120, 12, notes, {}, {}, nullptr});
    }
    // 6. A fade-in's volume from tick 0, on every note-on and on the ticks
    // where the scripts raise the expression before a chord's attack (5
    // ticks before it, 10 in the choir), and the expression set on each
    // note-on.
    {
        std::vector<SongNote> notes = {{0, 400, 55, 90}};
        std::vector<OrchMendController> controllers = {{0, 7, 2}, {0, 11, 92}};
        for (int i = 0; i < 6; ++i) {
            const DWORD at = 480 + DWORD(i) * 480;
            notes.push_back({at, 400, 60 + 2 * (i % 3), 90});
            controllers.push_back({at - 10, 7, 10 + 20 * i});
            controllers.push_back({at - 5, 7, 15 + 20 * i});
            controllers.push_back({at, 7, 20 + 20 * i});
            controllers.push_back({at, 11, i % 2 ? 92 : 127});
        }
        cases.push_back({"a fade-in's volume and the expression on each note-on",
                         {"strings", "brass", "trumpet", "sax", "choir", "popVocal"}, {}, 61, 120, 12, notes, {},
                         controllers,
                         OrchMendBoth(OrchMendExpressionAtStarts(480),
                                      [](const scriptharness::Run& run, const OrchRow&) {
                                          return OrchMendVolumeAsTheSong(run);
                                      })});
    }
    // 7. A fade-in's volume in a step every other tick under a phrase of
    // joined and detached notes, some of them a half beat apart: the notes a
    // script moves early land among the fade's steps (the choir's first note
    // too, ahead of the fade's step on its written start).
    {
        std::vector<SongNote> notes;
        DWORD at = 480;
        for (int i = 0; i < 8; ++i) {
            notes.push_back({at, i % 2 ? 470u : 300u, 60 + 2 * (i % 4), 70 + 6 * i});
            at += i % 3 == 2 ? 240 : 480;
        }
        std::vector<OrchMendController> controllers;
        for (DWORD t = 1, value = 0; t < at; t += 2, value = (value + 1) % 128)
            controllers.push_back({t, 7, int(value)});
        cases.push_back({"a fade-in's volume in a step every other tick",
                         {"strings", "brass", "trumpet", "sax", "choir", "popVocal"}, {}, 61, 120, 12, notes, {},
                         controllers, [](const scriptharness::Run& run, const OrchRow&) {
                             return OrchMendVolumeAsTheSong(run);
                         }});
    }
    // 8. The song's volume faded in from its start in a step every 10 ticks
    // (beats 1 and 3) or 20 (beats 2 and 4) up to a beat past the part's
    // first note, on beat 1 (of the second bar), 2, 3 or 4: a note played
    // ahead of its written start (the choir plays every note so) leaves the
    // song where it is (the first note no later than its written start, the
    // song's volume after each of its steps).
    for (DWORD first : {1920u, 480u, 960u, 1440u}) {
        const DWORD step = first % 960 ? 20 : 10;
        std::vector<SongNote> notes;
        for (int i = 0; i < 6; ++i) notes.push_back({first + DWORD(i) * 480, 400, 60 + 2 * (i % 3), 80});
        std::vector<OrchMendController> controllers;
        for (DWORD t = 0, value = 0; t <= first + 480; t += step, value = std::min<DWORD>(value + 2, 127))
            controllers.push_back({t, 7, int(value)});
        cases.push_back({"a fade-in from the song's start every " + std::to_string(step) +
                             " ticks into a first note at " + std::to_string(first),
                         {"choir"}, {}, 61, 120, 12, notes, {}, controllers,
                         [first](const scriptharness::Run& run, const OrchRow&) -> std::string {
                             const auto onsets = run.out.Of(0, 0x90);
                             const DWORD written = scriptharness::OutputTicks(run, first);
                             if (onsets.empty() || onsets.front()->time > written)
                                 return "the first note comes after its written start " + std::to_string(written);
                             return OrchMendVolumeAsTheSong(run);
                         }});
    }
    return cases;
}

}  // namespace

TEST(ScriptOrchestraMends, SmallPartsSoundAsTheSongPlays) {
    for (const OrchMendCase& c : OrchMendCases()) {
        const phrasorcoretest::Bytes song = OrchMendSong(c);
        for (const char* family : c.families)
            for (const OrchRow& row : orchjudge::OrchRows({family})) {
                if (!c.rows.empty() && std::none_of(c.rows.begin(), c.rows.end(),
                                                    [&](const char* name) { return row.name == name; }))
                    continue;
                const scriptharness::Target target = orchjudge::OrchTarget(row);
                for (uint32_t seed : {1u, 2u}) {
                    SCOPED_TRACE(c.what + ", " + row.name + " seed " + std::to_string(seed));
                    const scriptharness::Run plain =
                        scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript("Empty"), target, seed);
                    const scriptharness::Run run = scriptharness::ConvertChannel(
                        song, 0, scriptharness::LibraryScript(row.name.c_str()), target, seed);
                    ASSERT_EQ(run.result, 1) << run.message;
                    for (const std::string& fault : orchjudge::OrchFaults(run, plain, 0, row)) ADD_FAILURE() << fault;
                    if (c.check) {
                        const std::string fault = c.check(run, row);
                        EXPECT_TRUE(fault.empty()) << fault;
                    }
                }
            }
    }
}
