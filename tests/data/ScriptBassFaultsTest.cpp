// Faults of the bass scripts on small parts built in code, each case run over
// every row it concerns and judged by ear (ScriptJudge.h, bends decoded as a
// synthesizer plays them):
//   - a merged run's bend must be back at the centre when a note that is not
//     merged into the run starts: a note struck while the run's last note
//     still sounds is heard at its own pitch from its start; the run bends by
//     the range the channel plays (also one the song sets itself);
//   - a stop (a created dead note) never starts on a key that sounds on its
//     channel;
//   - a merge keeps the pulse: a note on a beat at least as long as the note
//     before it is plucked, and a merged run bends at most a fifth (7
//     semitones) from its first key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace bassfault {

using phrasorcoretest::Bytes;
using phrasorcoretest::Note;
using scriptharness::HarnessNote;
using SongNote = smfbuild::SongNote;

// A bass row: its name and whether it merges joined notes into one bent note
// (no joined code).
struct BassFaultRow {
    std::string name;
    bool merges = false;
};

std::vector<BassFaultRow> BassFaultRows() {
    std::vector<BassFaultRow> rows;
    for (const makescripts::ManifestRow& m : ManifestRowsOf({"acBass", "elBass", "pickBass", "fretless"})) {
        const bool joinedCode = std::any_of(m.switches.begin(), m.switches.end(),
                                            [](const std::pair<std::string, std::string>& s) { return s.first == "joined"; });
        rows.push_back({m.name, !joinedCode});
    }
    return rows;
}

struct BassFaultCase {
    const char* name;
    WORD division;  // ticks per beat of the song
    std::vector<SongNote> notes;
    bool mergingRowsOnly;  // a case of the merges: the rows that merge joined notes
    int songRange = 0;     // the bend range the song sets itself (RPN 0), semitones; 0: none
};

// The cases, in ticks of their song (a 4/4 bar of four beats).
const BassFaultCase kBassFaultCases[] = {
    // A legato step merges, its last note sounds 60 ticks into the next root
    // on the downbeat: the root is struck while the run still sounds.
    {"a semitone run ending 60 ticks into a new root (960 a beat)", 960,
     {{6720, 32, 90, 500}, {7200, 33, 90, 560}, {7680, 34, 90, 960}}, true},
    {"a whole-tone run ending 40 ticks into a held root", 480,
     {{960, 32, 90, 240}, {1440, 28, 90, 240}, {1680, 30, 90, 280}, {1920, 33, 90, 960}}, true},
    // A run's last note shorter than the shortest length the scripts give (a
    // one-tick grace) ending right at the next note, and one whose next note
    // starts at its middle (sixteenths and a 4-tick grace at 96 a beat).
    {"a run ending in a one-tick grace before the beat (960 a beat)", 960,
     {{6240, 38, 90, 272}, {6480, 37, 90, 240}, {6716, 39, 90, 1}, {6720, 38, 90, 960}}, true},
    {"a run ending in a grace the next note starts at the middle of (96 a beat)", 96,
     {{3120, 38, 90, 24}, {3144, 37, 90, 24}, {3166, 33, 90, 4}, {3168, 34, 90, 96}}, true},
    // A step struck at the middle of the note before (they overlap by half a
    // note): the note before is heard at its pitch to its middle.
    {"a step struck at the middle of the note before", 480, {{2400, 36, 90, 240}, {2520, 33, 90, 240}}, true},
    // A fifth slurred on a string under the song's own bend range of 12
    // semitones: the range the run bends by is the one the channel plays.
    {"a fifth slurred under the song's own bend range of 12", 480,
     {{2040, 34, 90, 120}, {2160, 41, 90, 120}, {2400, 36, 90, 480}}, true, 12},
    // A key doubled on one tick, one of the two short: the stop after the
    // short one must not start while the long one sounds (the first: a
    // one-tick dyad struck with a held note of its key).
    {"a one-tick dyad struck with a held note of its key (960 a beat)", 960,
     {{960, 56, 90, 1920}, {960, 56, 90, 1}, {960, 55, 90, 1}, {3840, 52, 90, 960}}, false},
    {"the same key twice on one tick, short and long", 480,
     {{480, 45, 90, 960}, {480, 45, 90, 30}, {1920, 40, 90, 480}}, false},
    {"the same key twice on one tick, long and short", 480,
     {{480, 45, 90, 30}, {480, 45, 90, 960}, {1920, 40, 90, 480}}, false},
    // A shuffle: the beat notes (beats 2-4) each after an off-beat pickup a
    // fifth below, and a bar of it again.
    {"a shuffle's beat notes after pickups a fifth below", 480,
     {{1920, 33, 90, 320}, {2240, 26, 90, 160}, {2400, 33, 90, 320}, {2720, 26, 90, 160},
      {2880, 33, 90, 320}, {3200, 26, 90, 160}, {3360, 33, 90, 320}, {3680, 26, 90, 160},
      {3840, 33, 90, 320}, {4160, 26, 90, 160}, {4320, 33, 90, 320}, {4640, 26, 90, 160}},
     true},
    // Beat notes as songs write them: 13 ticks early after a pickup (1/32 of
    // a beat is 15 ticks), and an eighth as long as the one before, whose
    // ticks round to one fewer at 480 a beat (256 a beat).
    {"a beat note 13 ticks early after a pickup", 480, {{3112, 31, 100, 118}, {3347, 34, 100, 245}}, true},
    {"equal eighths at 256 a beat, the second on the beat", 256, {{7850, 41, 127, 42}, {7936, 42, 127, 42}}, true},
    // Sixteenths off the beat: an arpeggio a fifth and an octave up, a line
    // falling a third and a fifth.
    {"an arpeggio Bb-F-Bb in sixteenths", 480, {{2040, 34, 90, 120}, {2160, 41, 90, 120}, {2280, 46, 90, 120}}, true},
    {"a falling line 55-51-44 in sixteenths", 480, {{2040, 55, 90, 120}, {2160, 51, 90, 120}, {2280, 44, 90, 120}}, true},
};

// Channel 0 of `song` through the bass row, for its target at 240 ticks.
scriptharness::Run ConvertBassSong(const Bytes& song, const std::string& row, const scriptharness::Draw& draw) {
    scriptharness::Target target;
    target.ticks = 240;
    target.program = 26;
    return scriptharness::ConvertUnder(song, 0, row.c_str(), target, draw);
}

scriptharness::Run ConvertBassFault(const BassFaultCase& c, const std::string& row, const scriptharness::Draw& draw) {
    std::vector<smfbuild::TimedEvent> events;
    if (c.songRange)
        for (const Bytes& rpn : {Bytes{101, 0}, Bytes{100, 0}, Bytes{6, BYTE(c.songRange)}, Bytes{38, 0}})
            events.push_back({0, smfbuild::kSetUpRank, {0xB0, rpn[0], rpn[1]}});
    smfbuild::AddNotes(events, c.notes, 0, 64);
    return ConvertBassSong(smfbuild::Format0(std::move(events), c.division), row, draw);
}

std::vector<int> BassFaultChannels(const scriptharness::Run& run) {
    std::vector<int> channels = {0};
    channels.insert(channels.end(), run.stringChannels.begin(), run.stringChannels.end());
    return channels;
}

// Every played note is heard at its input pitch at its note-on.
::testing::AssertionResult BassFaultHeardFromStart(const scriptharness::Run& run) {
    std::vector<std::string> faults;
    for (int ch : BassFaultChannels(run))
        for (const std::string& f : scriptjudge::NotesOffPitch(run, ch)) faults.push_back(f);
    if (faults.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult r = ::testing::AssertionFailure();
    for (const std::string& f : faults) r << "\n  " << f;
    return r;
}

// No created note starts while a note of its key sounds on its channel.
::testing::AssertionResult BassFaultStopsOnSilentKeys(const scriptharness::Run& run) {
    for (const HarnessNote& c : run.notes) {
        if (c.fromInput) continue;
        for (const HarnessNote& n : run.notes)
            if (&n != &c && n.channel == c.channel && n.out.key == c.out.key && n.out.start <= c.out.start &&
                n.out.start + n.out.length > c.out.start)
                return ::testing::AssertionFailure() << "the created " << c.out << " starts under " << n.out << " on channel "
                                                     << c.channel;
    }
    return ::testing::AssertionSuccess();
}

// Every input note on a beat (within 1/32 of a beat) that lasts at least as
// long as the note before it has an output note of its own (it is plucked,
// not bent into).
::testing::AssertionResult BassFaultBeatsPlucked(const scriptharness::Run& run) {
    const std::vector<Note> input = phrasorcoretest::NotesOf(run.in, 0);
    const DWORD beat = run.in.division, slack = beat / 32;
    for (size_t i = 1; i < input.size(); ++i) {
        const Note& n = input[i];
        const DWORD off = n.start % beat;
        if ((off > slack && beat - off > slack) || n.length < input[i - 1].length) continue;
        if (!scriptharness::OutputOf(run, n.start, n.key))
            return ::testing::AssertionFailure() << "the beat note " << n << " is bent into from " << input[i - 1];
    }
    return ::testing::AssertionSuccess();
}

// No output note is bent more than 7 semitones while it sounds (within the
// rounding of a bend step).
::testing::AssertionResult BassFaultRunsWithinAFifth(const scriptharness::Run& run) {
    for (int ch : BassFaultChannels(run)) {
        const std::vector<scriptjudge::ChannelState> states = scriptjudge::DecodeChannel(run.out, ch);
        for (const HarnessNote& n : run.notes) {
            if (n.channel != ch) continue;
            for (const scriptjudge::ChannelState& s : states)
                if (s.time >= n.out.start && s.time < n.out.start + n.out.length && std::fabs(s.Offset()) > 7.05)
                    return ::testing::AssertionFailure() << n.out << " bent by " << s.Offset() << " semitones at " << s.time;
        }
    }
    return ::testing::AssertionSuccess();
}

scriptjudge::Options BassFaultJudge() {
    scriptjudge::Options o;
    o.deletedByRule = [](const Note& n) { return n.key >= 96; };
    return o;
}

}  // namespace bassfault

namespace {

using namespace bassfault;

// Each case over every row it concerns, under a seed and both forced draws:
// heard at its pitch by the judge and from its note-on, no stop on a sounding
// key, the beats plucked, no run bent beyond a fifth, no engine error. A
// failing case names its rows and its first fault.
TEST(ScriptBass, FaultCasesOfMergesAndStops) {
    const std::vector<BassFaultRow> rows = BassFaultRows();
    ASSERT_FALSE(rows.empty());
    using Check = ::testing::AssertionResult (*)(const scriptharness::Run&);
    const Check checks[] = {BassFaultHeardFromStart, BassFaultStopsOnSilentKeys, BassFaultBeatsPlucked,
                            BassFaultRunsWithinAFifth, scriptjudge::NoEngineError};
    for (const BassFaultCase& c : kBassFaultCases) {
        std::string failing, first;
        for (const BassFaultRow& row : rows) {
            if (c.mergingRowsOnly && !row.merges) continue;
            for (const scriptharness::Draw& draw : {scriptharness::kDraws[0], scriptharness::kDraws[3], scriptharness::kDraws[4]}) {
                const scriptharness::Run run = ConvertBassFault(c, row.name, draw);
                ASSERT_EQ(run.result, 1) << c.name << ", row " << row.name << ": " << run.message;
                ::testing::AssertionResult ok = scriptjudge::Judge(run, 0, BassFaultJudge());
                for (Check check : checks)
                    if (ok) ok = check(run);
                if (ok) continue;
                if (first.empty()) first = std::string("row ") + row.name + ", " + draw.name + ": " + ok.message();
                failing += " " + row.name;
                break;
            }
        }
        EXPECT_TRUE(failing.empty()) << c.name << ": fails on" << failing << "\n  first: " << first;
    }
}

}  // namespace

namespace {

// A bass note (480 a beat) let go before a rest, the sustain pedal going
// down `pedalAfter` ticks after its key-up and rising a beat later. The dead
// note that stops the string after the key-up (30 ticks before a rest) is
// not made where the pedal goes down while it would sound: the pedal would
// ring it on. Where the pedal goes down after it, it still stops the string.
struct BassStopPedalCase {
    DWORD pedalAfter;
    bool stops;
};
const BassStopPedalCase kBassStopPedalCases[] = {{0, false},  {4, false}, {10, false},
                                                 {25, false}, {60, true}, {200, true}};

TEST(ScriptBass, NoStopSoundsWhereThePedalGoesDown) {
    const std::vector<BassFaultRow> rows = BassFaultRows();
    ASSERT_FALSE(rows.empty());
    const DWORD keyUp = 880;
    for (const BassStopPedalCase& c : kBassStopPedalCases) {
        const std::string what = "the pedal down " + std::to_string(c.pedalAfter) + " ticks after the key-up";
        std::vector<smfbuild::TimedEvent> events = {{keyUp + c.pedalAfter, smfbuild::kControlRank, {0xB0, 64, 127}},
                                                    {keyUp + c.pedalAfter + 480, smfbuild::kControlRank, {0xB0, 64, 0}}};
        smfbuild::AddNotes(events, {{480, 40, 90, keyUp - 480}, {2400, 33, 90, 480}}, 0, 64);
        const Bytes song = smfbuild::Format0(std::move(events), 480);
        std::string failing;
        for (const BassFaultRow& row : rows) {
            const scriptharness::Run run = ConvertBassSong(song, row.name, scriptharness::kDraws[0]);
            ASSERT_EQ(run.result, 1) << what << ", row " << row.name << ": " << run.message;
            const DWORD end = scriptharness::OutputTicks(run, keyUp);
            const DWORD pedal = scriptharness::OutputTicks(run, keyUp + c.pedalAfter);
            int stops = 0;
            for (const HarnessNote& n : run.notes) {
                if (n.fromInput || n.out.key != 40 || n.out.start != end) continue;
                ++stops;
                if (n.out.start + n.out.length > pedal)
                    failing += " " + row.name + " (a stop to " + std::to_string(n.out.start + n.out.length) + ")";
            }
            if (stops != (c.stops ? 1 : 0)) failing += " " + row.name + " (" + std::to_string(stops) + " stops)";
        }
        EXPECT_TRUE(failing.empty()) << what << ": fails on" << failing;
    }
}

}  // namespace
