// The strings start a loud note a little ahead of its written start, as a
// player starts a slow-speaking stroke ahead of the beat. The earlier start
// must cost the song nothing: where a note cannot move without losing
// something of the song, it stays on its time (and its chord with it). Each
// shape below, through every strings row at divisions 96, 240 and 960, in
// format 0 and format 1 (the part in a track of its own), judged by every
// orchestral judge (OrchJudge.h: a synthesizer with one voice per key and
// channel, the sustain pedal honoured, the bank registers taken at a program
// change):
//
//   - a key struck twice on one tick (a strike of no length, then the held
//     one), alone, in a chord and in a groove line of repeated chords; and a
//     part played at one velocity with such strikes: the held note sounds
//     from its start to its end;
//   - a short loud note whose key was struck 1/4 or 3/8 beat before, the
//     sustain pedal pressed on its tick after its note-on; and a loud note of
//     1/8 beat (longer than its earlier start) whose key was struck 1/4 beat
//     before, the pedal pressed 1/48 beat before its key-up: it rings until
//     the pedal rises;
//   - a quick run falling from above key 96 (which the rows hand to the
//     song's voice) below it, a note every 20, 24 or 30 ticks (1/16 beat or
//     less): the first note after the run sounds on the row's voice, or as
//     the song writes it on the song's.
//
// Beside each shape its sound counterpart, where nothing is lost by moving:
// keys struck once, the pedal pressed before the note and let up at its end,
// the run's next note a sixteenth after it. Those loud notes are still played
// ahead. (Times in 480ths of a beat.)
//
// And, through every choir and every strings row at divisions 240, 480 and
// 960, format 0 and 1: players merged on one channel, a soft chord struck
// every 1/8 beat (each key twice on its tick) and a loud chord of its keys
// and one more 0, 2 or 6 ticks after every fourth of them. No strike is cut:
// every soft strike held and the loud chord sound from their first moment
// (the loud chord's shared keys up to the next soft strike, its third key to
// its end). Beside it the loud chords alone, still sung or played ahead.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "HeldNotes.h"
#include "OrchJudge.h"
#include "ScriptHarness.h"
#include "tests/SmfBuild.h"

namespace playedaheadtest {

using smfbuild::TimedEvent;

// A part and what its judges need: the held notes of keys struck twice, and
// the stretch of the sound counterpart (from, to), whose loud notes must
// still be played ahead.
struct AheadPart {
    std::vector<TimedEvent> events;
    std::vector<heldnotes::HeldNote> held;
    DWORD soundFrom = 0, soundTo = 0;
};

// Chords of `keys` struck every `step` from `at`, `count` times, the key
// `twice` of each struck twice on its tick when `twice` >= 0.
DWORD GrooveChords(AheadPart& p, DWORD at, std::vector<int> keys, int twice, DWORD step, DWORD length, int velocity,
                   int count, const char* what) {
    for (int i = 0; i < count; ++i, at += step) {
        for (int k : keys) smfbuild::AddNotes(p.events, {{at, k, velocity, length}});
        if (twice < 0) continue;
        smfbuild::AddTwiceStruck(p.events, {at, twice, velocity, length}, velocity);
        p.held.push_back({at, twice, length, what});
    }
    return at;
}

// Keys struck twice on their tick, then the same struck once (loud), or a
// part at one velocity (`velocity` for every note).
AheadPart TwiceStruckPart(int velocity) {
    AheadPart p;
    const bool loud = velocity == 0;
    const auto v = [&](int loudOne) { return loud ? loudOne : velocity; };
    DWORD at = 480;
    for (int i = 0; i < 4; ++i, at += 480) {
        smfbuild::AddTwiceStruck(p.events, {at, 67 + i, v(120), 240}, v(110));
        p.held.push_back({at, 67 + i, 240, "struck twice alone"});
    }
    at = GrooveChords(p, at + 480, {60, 64}, 67, 480, 300, v(118), 4, "struck twice in a chord");
    at = GrooveChords(p, at + 480, {62, 69}, 65, 240, 200, v(112), 8, "struck twice in a groove");
    p.soundFrom = at + 480;
    at = p.soundFrom;
    for (int i = 0; i < 4; ++i, at += 480) smfbuild::AddNotes(p.events, {{at, 67 + i, v(120), 240}});
    at = GrooveChords(p, at + 480, {60, 64, 67}, -1, 480, 300, v(118), 4, "");
    at = GrooveChords(p, at + 480, {62, 65, 69}, -1, 240, 200, v(112), 8, "");
    p.soundTo = at;
    return p;
}

// A short loud note whose key was struck `before` ahead, the pedal pressed
// on its tick after its note-on; a loud note of 1/8 beat, the pedal pressed
// 1/48 beat before its key-up (or, as the counterpart, pressed a beat before
// the first strike and let up at the note's end).
AheadPart PedalPart() {
    AheadPart p;
    const auto pedal = [&p](DWORD at, int rank, BYTE value) { p.events.push_back({at, rank, {0xB0, 64, value}}); };
    DWORD at = 480;
    for (int i = 0; i < 4; ++i, at += 1920) {
        const DWORD again = at + (i % 2 ? 120 : 180);
        smfbuild::AddNotes(p.events, {{at, 67 + i, 90, 100}, {again, 67 + i, 120, 24}});
        pedal(again, smfbuild::kNoLengthOffRank, 127);
        pedal(again + 720, smfbuild::kControlRank, 0);
    }
    smfbuild::AddNotes(p.events, {{at, 71, 90, 100}, {at + 120, 71, 120, 60}});
    pedal(at + 170, smfbuild::kControlRank, 127);
    pedal(at + 840, smfbuild::kControlRank, 0);
    at += 1920;
    p.soundFrom = at;
    for (int i = 0; i < 4; ++i, at += 1920) {
        const DWORD again = at + 480 + (i % 2 ? 120 : 180);
        pedal(at, smfbuild::kControlRank, 127);
        smfbuild::AddNotes(p.events, {{at + 480, 67 + i, 90, 100}, {again, 67 + i, 120, 24}});
        pedal(again + 24, smfbuild::kControlRank, 0);
    }
    p.soundTo = at;
    return p;
}

// Runs falling from 105 to 84, a note every `step` (20, 24, 30), then the
// same runs whose first note below 96 comes a sixteenth after the last
// above it.
AheadPart HighRunPart() {
    AheadPart p;
    const int keys[] = {105, 103, 101, 100, 98, 96, 95, 93, 91, 89, 88, 86, 84};
    DWORD at = 480;
    for (bool sound : {false, true}) {
        if (sound) p.soundFrom = at;
        for (DWORD step : {30u, 24u, 20u}) {
            for (int k : keys) {
                if (sound && k == 95) at += 120 - step;
                smfbuild::AddNotes(p.events, {{at, k, k < 93 ? 98 : 100, step - 2}});
                at += step;
            }
            at += 960;
        }
    }
    p.soundTo = at;
    return p;
}

// The song: its set-up (tempo, bank, program) and the part at `division`, in
// one track (format 0) or the part in a track of its own (format 1).
phrasorcoretest::Bytes AheadSong(const AheadPart& part, WORD division, bool format1) {
    const auto scaled = [division](std::vector<TimedEvent> events) {
        for (TimedEvent& e : events) e.time = DWORD(uint64_t(e.time) * division / 480);
        return events;
    };
    const std::vector<TimedEvent> setUp = {{0, smfbuild::kSetUpRank, {0xB0, 0, 0}},
                                           {0, smfbuild::kSetUpRank, {0xB0, 32, 0}},
                                           {0, smfbuild::kSetUpRank, {0xC0, 48}}};
    if (format1) return smfbuild::Format1({scaled(setUp), scaled(part.events)}, {{0, 0, smfbuild::kTempo120}}, division);
    std::vector<TimedEvent> all = setUp;
    all.push_back({0, smfbuild::kSetUpRank, smfbuild::kTempo120});
    all.insert(all.end(), part.events.begin(), part.events.end());
    return smfbuild::Format0(scaled(all), division);
}

// Several players merged on one channel (heldnotes::AddMergedPlayers); the
// counterpart: the same loud chords without the soft strikes.
AheadPart MergedPlayersPart() {
    AheadPart p;
    const DWORD step = 60, loud = 240;
    DWORD at = heldnotes::AddMergedPlayers(p.events, p.held, 480);
    p.soundFrom = at;
    for (int i = 0; i < 4; ++i, at += 4 * step)
        smfbuild::AddNotes(p.events, {{at, 60, 120, loud}, {at, 64, 120, loud}, {at, 67, 120, loud}});
    p.soundTo = at;
    return p;
}

// The part through every row of `families` at each division and format:
// every orchestral judge, the held notes whole (from `late` ticks after
// their start), and (where `soundAhead` says so for the row) some loud note
// of the counterpart played ahead.
void ThroughRows(const AheadPart& part, std::initializer_list<const char*> families, std::initializer_list<WORD> divisions,
                 const std::function<bool(const orchjudge::OrchRow&)>& soundAhead, DWORD late = 80) {
    for (WORD division : divisions)
        for (bool format1 : {false, true}) {
            const phrasorcoretest::Bytes song = AheadSong(part, division, format1);
            std::vector<heldnotes::HeldNote> held = part.held;
            for (heldnotes::HeldNote& h : held) {
                h.start = h.start * division / 480;
                h.length = h.length * division / 480;
            }
            for (const orchjudge::OrchRow& row : orchjudge::OrchRows(families)) {
                SCOPED_TRACE(row.name + " at division " + std::to_string(division) + ", format " + (format1 ? "1" : "0"));
                const scriptharness::Target target = orchjudge::OrchTarget(row);
                const int channel = 0;
                const scriptharness::Run plain =
                    scriptharness::ConvertChannel(song, channel, scriptharness::LibraryScript("Empty"), target, 1);
                const scriptharness::Run run =
                    scriptharness::ConvertChannel(song, channel, scriptharness::LibraryScript(row.name.c_str()), target, 1);
                ASSERT_EQ(run.result, 1) << run.message;
                for (const std::string& fault : orchjudge::OrchFaults(run, plain, channel, row)) ADD_FAILURE() << fault;
                EXPECT_EQ(heldnotes::HeldNotesCut(run, held, late), "");
                if (soundAhead(row)) {
                    EXPECT_GT(orchjudge::NotesPlayedAheadIn(run, part.soundFrom, part.soundTo, division), 0u)
                        << "no loud note of the counterpart played ahead";
                }
            }
        }
}

// The strings' shapes at divisions 96, 240 and 960.
void ThroughEveryStringsRow(const AheadPart& part, const std::function<bool(const orchjudge::OrchRow&)>& soundAhead) {
    ThroughRows(part, {"strings"}, {WORD(96), WORD(240), WORD(960)}, soundAhead);
}

bool EveryRow(const orchjudge::OrchRow&) { return true; }

}  // namespace playedaheadtest

TEST(ScriptPlayedAhead, AKeyStruckTwiceOnItsTickKeepsItsHeldNote) {
    playedaheadtest::ThroughEveryStringsRow(playedaheadtest::TwiceStruckPart(0), playedaheadtest::EveryRow);
}

TEST(ScriptPlayedAhead, AKeyStruckTwiceInAPartAtOneVelocityKeepsItsHeldNote) {
    playedaheadtest::ThroughEveryStringsRow(playedaheadtest::TwiceStruckPart(100), [](const orchjudge::OrchRow&) {
        return false;
    });
}

TEST(ScriptPlayedAhead, ANoteThePedalCatchesOnItsTickRingsUntilThePedalRises) {
    playedaheadtest::ThroughEveryStringsRow(playedaheadtest::PedalPart(), playedaheadtest::EveryRow);
}

TEST(ScriptPlayedAhead, TheNoteAfterARunHandedToTheSongsVoiceIsOnItsVoice) {
    playedaheadtest::ThroughEveryStringsRow(playedaheadtest::HighRunPart(), playedaheadtest::EveryRow);
}

TEST(ScriptPlayedAhead, AChordStruckAmongMergedPlayersKeepsEveryStrike) {
    playedaheadtest::ThroughRows(playedaheadtest::MergedPlayersPart(), {"choir", "strings"},
                                 {WORD(240), WORD(480), WORD(960)}, playedaheadtest::EveryRow, 0);
}
