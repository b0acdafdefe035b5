// A note played ahead of its written start sounds from its first moment at
// the song's pitch for it, where the song changes its bend on the note's tick
// or sets it a little ahead of it (as a song sets a next note's bend).
//
// The strings start a loud note (spiccato, forte) a little ahead of its
// written start, as a player starts a slow-speaking stroke ahead of the beat:
// every strings row, at divisions 96, 240, 480 and 960 and bend ranges 2 and
// 12, over one line of (times in 480ths of a beat, velocities 60 to 127, the
// channel's spread):
//
//   - scoops: detached notes struck with the bend 2 semitones down set on
//     their tick, rising to the centre over 1/8 beat, and one set 0.6
//     semitone down and held;
//   - steps: a spiccato line of sixteenths, each note's bend a new level set
//     on its tick;
//   - a held bend reset on the next note: a note held 1 1/2 semitones up, the
//     next loud note's bend back to the centre 0, 10, 20 and 30 ticks ahead;
//   - chords struck on a bend change: three-note chords spread by hand (0 to
//     4 ticks), the bend changed on the head's tick or on a later note's;
//   - legato: joined notes, the loud ones a jump of velocity above the note
//     before (forte), each struck on a bend change;
//   - long notes after a rest, struck on a bend change.
//
// The tenor sax and the basses draw a note played a few ticks late back onto
// the beat's grid (their groove): every sax and bass row, at divisions 96,
// 480 and 960 and bend ranges 2 and 12, over eighths struck 5 ticks after
// the grid on a bend change, and spread dyads whose later note is struck on
// a bend change.
//
// Judged by every orchestral judge (OrchJudge.h), NotesPlayedAheadAtTheSongsBend
// among them (the basses by that judge and the engine's error list). And
// notes whose bend does not change (a level the song sends again on their
// tick) are still played ahead.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BandJudge.h"
#include "FamilySongs.h"
#include "ManifestRows.h"
#include "OrchJudge.h"
#include "ScriptHarness.h"
#include "tests/SmfBuild.h"

namespace {

using familysongs::SongBend;
using familysongs::SongNote;

// A bend of `semitones` at bend range `range`, as the wheel's value.
int WheelFor(double semitones, int range) {
    const double v = semitones / range * 8192.0;
    return v >= 8191.0 ? 8191 : v <= -8192.0 ? -8192 : int(v);
}

struct BendStartLine {
    std::vector<SongNote> notes;
    std::vector<SongBend> bends;
    DWORD steadyFrom = 0, steadyTo = 0;  // the notes whose bend does not change
};

// The line at bend range `range` (480ths of a beat).
BendStartLine BendStartNotes(int range) {
    BendStartLine l;
    const auto bend = [&](DWORD at, double semitones) { l.bends.push_back({at, WheelFor(semitones, range)}); };
    DWORD at = 480;
    // Scoops: detached notes, the bend 2 semitones down on their tick rising
    // to the centre over 1/8 beat; the last set 0.6 semitone down and held.
    const int scoopVelocity[] = {127, 110, 120, 100};
    for (int i = 0; i < 4; ++i, at += 480) {
        l.notes.push_back({at, 240, 67 + 2 * i, scoopVelocity[i]});
        bend(at, -2.0);
        for (int step = 1; step <= 4; ++step) bend(at + DWORD(step) * 15, -2.0 * (4 - step) / 4);
    }
    l.notes.push_back({at, 240, 74, 127});
    bend(at, -0.6);
    at += 960;
    bend(at - 240, 0.0);
    // Steps: a spiccato line of sixteenths, each struck on a new level.
    const double steps[] = {1.0, -0.6, 0.5, 0.0, -1.0, 0.3, 1.0, 0.0};
    for (int i = 0; i < 8; ++i, at += 120) {
        l.notes.push_back({at, 90, 72 + (i % 3), i % 2 ? 96 : 127});
        bend(at, steps[i]);
    }
    at += 960;
    // A held bend reset on the next note, 0 to 30 ticks ahead of it.
    for (DWORD ahead : {0u, 10u, 20u, 30u}) {
        bend(at - 20, 1.5);
        l.notes.push_back({at, 960, 64, 80});
        const DWORD next = at + 960 + 40;
        bend(next - ahead, 0.0);
        l.notes.push_back({next, 240, 69, 127});
        at = next + 960;
    }
    // Chords spread by hand, the bend changed on the head's tick or a later note's.
    const double chordBends[] = {1.0, -1.0, 0.5, 0.0};
    for (int i = 0; i < 4; ++i, at += 480) {
        const DWORD spread = DWORD(i % 3) * 2;
        l.notes.push_back({at, 200, 60, 120});
        l.notes.push_back({at + spread, 200, 64, 118});
        l.notes.push_back({at + 2 * spread, 200, 67, 122});
        bend(at + (i % 2 ? spread : 0), chordBends[i]);
    }
    at += 960;
    // Legato: joined notes, every other one a jump of velocity louder.
    for (int i = 0; i < 6; ++i) {
        const bool loud = i % 2 == 1;
        l.notes.push_back({at, 240, 62 + i, loud ? 124 : 64});
        if (loud) bend(at, i == 3 ? -1.0 : 0.7);
        at += 240;
    }
    bend(at + 240, 0.0);
    at += 960;
    // Long notes after a rest, struck on a bend change.
    for (double b : {-1.0, 0.8}) {
        l.notes.push_back({at, 1440, 65, 127});
        bend(at, b);
        at += 1440 + 960;
    }
    bend(at - 480, 0.0);
    // Steady: a spiccato line whose level the song sends again on each note.
    l.steadyFrom = at;
    for (int i = 0; i < 8; ++i, at += 120) {
        l.notes.push_back({at, 90, 76 - (i % 3), i % 2 ? 100 : 127});
        bend(at, 0.0);
    }
    l.steadyTo = at;
    return l;
}

phrasorcoretest::Bytes BendStartSong(const BendStartLine& line, int range, WORD division) {
    familysongs::Phrase p;
    p.notes = line.notes;
    p.bends = line.bends;
    std::vector<smfbuild::TimedEvent> events = familysongs::Events(p);
    for (smfbuild::TimedEvent& e : events) {
        if (e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0xB0 && e.bytes[1] == 6) e.bytes[2] = BYTE(range);
        e.time = DWORD(uint64_t(e.time) * division / 480);
    }
    return smfbuild::Format0(events, division);
}

// Eighths struck 5 ticks after the grid (a tick at 96 a quarter), each on a
// bend change; spread dyads (5 and 10 ticks after the grid) whose later note
// is struck on a bend change; then eighths on a level the song sends again on
// each note (480ths of a beat).
BendStartLine GrooveNotes(int range, int low) {
    BendStartLine l;
    const auto bend = [&](DWORD at, double semitones) { l.bends.push_back({at, WheelFor(semitones, range)}); };
    DWORD at = 480;
    const double levels[] = {1.0, -1.0, 0.5, 0.0, -0.6, 1.0, 0.0, -1.0};
    for (int i = 0; i < 8; ++i, at += 240) {
        l.notes.push_back({at + 5, 200, low + (i * 5) % 12, i % 2 ? 90 : 110});
        bend(at + 5, levels[i]);
    }
    at += 480;
    for (int i = 0; i < 4; ++i, at += 480) {
        l.notes.push_back({at + 5, 400, low, 100});
        l.notes.push_back({at + 10, 400, low + 7, 100});
        bend(at + 10, i % 2 ? -1.0 : 1.0);
    }
    bend(at, 0.0);
    at += 480;
    l.steadyFrom = at;
    for (int i = 0; i < 8; ++i, at += 240) {
        l.notes.push_back({at + 5, 200, low + (i * 7) % 12, i % 2 ? 90 : 110});
        bend(at + 5, 0.0);
    }
    l.steadyTo = at;
    return l;
}

}  // namespace

TEST(ScriptBendStart, AStringsLoudNoteStartsAtTheSongsBendForIt) {
    for (int range : {2, 12}) {
        const BendStartLine line = BendStartNotes(range);
        for (WORD division : {WORD(96), WORD(240), WORD(480), WORD(960)}) {
            const phrasorcoretest::Bytes song = BendStartSong(line, range, division);
            for (const orchjudge::OrchRow& row : orchjudge::OrchRows({"strings"})) {
                SCOPED_TRACE(row.name + " at division " + std::to_string(division) + ", bend range " +
                             std::to_string(range));
                const scriptharness::Target target = orchjudge::OrchTarget(row);
                const scriptharness::Run plain =
                    scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript("Empty"), target, 1);
                const scriptharness::Run run =
                    scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript(row.name.c_str()), target, 1);
                ASSERT_EQ(run.result, 1) << run.message;
                for (const std::string& fault : orchjudge::OrchFaults(run, plain, 0, row)) ADD_FAILURE() << fault;
                // The steady line still starts ahead: a level sent again is no change.
                EXPECT_GT(orchjudge::NotesPlayedAheadIn(run, line.steadyFrom, line.steadyTo, division), 0u)
                    << "no note of the steady line played ahead";
            }
        }
    }
}

TEST(ScriptBendStart, TheGrooveMovesNoNoteOffTheSongsBend) {
    // The sax rows judged as orchestral rows, the basses by the start judge
    // and the engine's error list (their own slides bend their strings).
    struct GrooveRow {
        std::string name;
        bool sax;
        orchjudge::OrchRow row;
    };
    std::vector<GrooveRow> rows;
    for (const orchjudge::OrchRow& row : orchjudge::OrchRows({"sax"})) rows.push_back({row.name, true, row});
    for (const makescripts::ManifestRow& m : ManifestRowsOf({"acBass", "elBass", "pickBass", "fretless"}))
        rows.push_back({m.name, false, {}});
    for (int range : {2, 12})
        for (WORD division : {WORD(96), WORD(480), WORD(960)})
            for (const GrooveRow& r : rows) {
                const BendStartLine line = GrooveNotes(range, r.sax ? 55 : 36);
                const phrasorcoretest::Bytes song = BendStartSong(line, range, division);
                SCOPED_TRACE(r.name + " at division " + std::to_string(division) + ", bend range " +
                             std::to_string(range));
                const scriptharness::Target target = r.sax ? orchjudge::OrchTarget(r.row) : bandjudge::RowTarget(r.name);
                const scriptharness::Run run =
                    scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript(r.name.c_str()), target, 1);
                ASSERT_EQ(run.result, 1) << run.message;
                if (r.sax) {
                    const scriptharness::Run plain =
                        scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript("Empty"), target, 1);
                    for (const std::string& fault : orchjudge::OrchFaults(run, plain, 0, r.row)) ADD_FAILURE() << fault;
                } else {
                    EXPECT_TRUE(orchjudge::NotesPlayedAheadAtTheSongsBend(run, 0, r.row));
                    EXPECT_TRUE(scriptjudge::NoEngineError(run));
                }
                EXPECT_GT(orchjudge::NotesPlayedAheadIn(run, line.steadyFrom, line.steadyTo, division), 0u)
                    << "no note of the steady line drawn back onto the grid";
            }
}
