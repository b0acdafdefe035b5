// The stretches a converted part plays on the song's own voice: every row
// whose high-note stage hands a run reaching key 96 (C6) to the voice the song
// has on the channel plays the song's notes there as written, at their keys
// and velocities (a guitar's strum may spread a chord), and nothing made for
// the articulated voice (a zone code's loudness, a body tap, an accent's
// muted strum, a key noise, a breath, a folded key) sounds there. The rows
// still hand those runs over.
//
// Needs the CP932 execution character set (ScriptHarness.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BandJudge.h"
#include "ManifestRows.h"
#include "OrchJudge.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "SongVoiceJudge.h"
#include "tests/SmfBuild.h"

namespace songvoicetest {

using phrasorcoretest::Bytes;
using phrasorcoretest::Note;

constexpr int kC6 = 96;
constexpr DWORD kBar = 1920;  // 480ths of a beat, four beats
constexpr int kFlute = 73;
constexpr int kSteelGuitar = 25;
const std::vector<WORD> kDivisions = {96, 192, 480, 960};
// Every division the generated parts take: a tick of 384 a quarter is not a
// whole number of the engine's ticks.
const std::vector<WORD> kEveryDivision = {96, 120, 192, 384, 480, 960};

// A row whose high-note stage hands runs to the song's voice, with what the
// worker hands the core for it.
struct HandingRow {
    std::string name;
    scriptharness::Target target;
    bandsongs::Voice voice;
    bool guitar = false;  // played from a guitar program; its chords may be strummed
    bool folds = false;   // folds a part into its range first (the pop vocal)
};

std::vector<HandingRow> HandingRows(bool guitars) {
    std::vector<HandingRow> rows;
    if (guitars) {
        for (const makescripts::ManifestRow& row :
             ManifestRowsOf({"nylon", "steel", "twelve", "clean", "amp", "otherGtr"}))
            if (row.switches.count("highKey"))
                rows.push_back({row.name, bandjudge::RowTarget(row.name), bandjudge::RowVoice(row.name), true, false});
        return rows;
    }
    for (const makescripts::ManifestRow& row : ManifestRowsOf({"strings", "brass", "trumpet", "sax", "popVocal"})) {
        if (row.family == "strings" && !row.switches.count("highKey")) continue;
        const auto range = row.switches.find("range");
        if (row.family == "popVocal" && (range == row.switches.end() || range->second != "girls")) continue;
        rows.push_back({row.name, orchjudge::OrchTarget(orchjudge::OrchRowOf(row)), bandjudge::RowVoice(row.name), false,
                        row.family == "popVocal"});
    }
    return rows;
}

// A melody on channel 0 (`program`) after a bar's lead-in: quarters climbing
// from 72 to 108 by major thirds and back, three times, and a last 72; each
// note 400 long, the velocities cycling 40 70 100 127 20 110.
Bytes ClimbingMelody(int program, WORD division) {
    std::vector<int> keys;
    for (int round = 0; round < 3; ++round) {
        for (int k = 72; k <= 108; k += 4) keys.push_back(k);
        for (int k = 104; k > 72; k -= 4) keys.push_back(k);
    }
    keys.push_back(72);
    const int velocities[] = {40, 70, 100, 127, 20, 110};
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, BYTE(program)}});
    for (size_t i = 0; i < keys.size(); ++i)
        smfbuild::AddNotes(events, {{DWORD(kBar + 480 * i) * division / 480, keys[i], velocities[i % 6],
                                     DWORD(400) * division / 480}});
    return smfbuild::Format0(std::move(events), division);
}

// A steel guitar's eight bars: odd bars a chord 84 88 91 96 held the whole
// bar (velocity 90); even bars a soft chord 60 64 67 (40) on beat 1 and a
// loud 84 88 91 96 (120) on beat 2 held to the bar's end.
Bytes HeldAndAccentedChords(WORD division) {
    const std::vector<int> high = {84, 88, 91, 96}, low = {60, 64, 67};
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, kSteelGuitar}});
    auto chord = [&](const std::vector<int>& keys, DWORD at, DWORD length, int velocity) {
        for (int k : keys) smfbuild::AddNotes(events, {{at * division / 480, k, velocity, length * division / 480}});
    };
    for (DWORD b = 1; b <= 8; ++b) {
        const DWORD bar = b * kBar;
        if (b % 2 == 1) {
            chord(high, bar, kBar, 90);
        } else {
            chord(low, bar, 480, 40);
            chord(high, bar + 480, kBar - 480, 120);
        }
    }
    return smfbuild::Format0(std::move(events), division);
}

// Short stabs on a steel guitar: in each bar chords reaching 96-100 on beats
// 1, 2 and 3, each written 50/960 beat long (loud, soft, then spread a tick a
// string by hand), and a low chord of a beat on beat 4.
Bytes ShortStabsReachingC6(WORD division) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, kSteelGuitar}});
    const DWORD stab = std::max<DWORD>(1, DWORD(50) * division / 960);
    for (DWORD b = 1; b <= 8; ++b) {
        const DWORD bar = b * kBar * division / 480, beat = division;
        const std::vector<int> high = {79, 84, 88, 96 + int(b % 5)};
        for (DWORD k = 0; k < 3; ++k)
            for (size_t i = 0; i < high.size(); ++i)
                smfbuild::AddNotes(events, {{bar + k * beat + (k == 2 ? DWORD(i) : 0), high[i],
                                             k == 1 ? 45 : 100, stab}});
        for (int key : {48, 55, 60}) smfbuild::AddNotes(events, {{bar + 3 * beat, key, 80, beat}});
    }
    return smfbuild::Format0(std::move(events), division);
}

// A line that leaves a run on the song's voice with notes its family plays
// ahead of their start: in each bar a 98, a loud chord 60 64 67 (the strings
// start an f early), a 100 and a loud 74; in every other bar the chord and
// the 74 come 5 ticks late (a groove pulls them back onto the beat).
Bytes BackFromTheRun(int program, WORD division) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, BYTE(program)}});
    for (DWORD b = 1; b <= 8; ++b) {
        const DWORD bar = b * kBar, late = b % 2 == 0 ? 5 : 0;
        auto note = [&](DWORD at, int key, int velocity) {
            smfbuild::AddNotes(events, {{(bar + at) * division / 480, key, velocity, DWORD(400) * division / 480}});
        };
        note(0, 98, 90);
        for (int k : {60, 64, 67}) note(480 + late, k, 120);
        note(960, 100, 70);
        note(1440 + late, 74, 110);
    }
    return smfbuild::Format0(std::move(events), division);
}

// A guitar's chords strummed by hand from a top note of 102 down to 49, the
// strings 1 or 2 ticks of the song apart whatever its division, each held to
// beat 3, where a single 72 follows: the strum is one chord, played whole on
// the song's voice, and the row's voice is back for the 72.
Bytes HandStrummedChords(WORD division) {
    const std::vector<std::pair<DWORD, int>> strings = {{0, 102}, {1, 65}, {2, 61}, {4, 56}, {5, 53}, {7, 49}};
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, kSteelGuitar}});
    for (DWORD b = 1; b <= 8; ++b) {
        const DWORD bar = b * kBar * division / 480;
        for (const auto& s : strings)
            smfbuild::AddNotes(events, {{bar + s.first, s.second, 90 - int(s.first), DWORD(900) * division / 480}});
        smfbuild::AddNotes(events, {{bar + DWORD(960) * division / 480, 72, 100, DWORD(900) * division / 480}});
    }
    return smfbuild::Format0(std::move(events), division);
}

// The song's voice on channel 0 set at `at` (song ticks): bank MSB `msb`,
// LSB 0 and `program`.
void AddSongVoice(std::vector<smfbuild::TimedEvent>& events, DWORD at, int msb, int program) {
    events.push_back({at, smfbuild::kSetUpRank, {0xB0, 0, BYTE(msb)}});
    events.push_back({at, smfbuild::kSetUpRank, {0xB0, 32, 0}});
    events.push_back({at, smfbuild::kSetUpRank, {0xC0, BYTE(program)}});
}

// A line of (key, step) on channel 0 from `at` (480ths of a beat), each note
// sounding its step less 40, the velocities cycling 40 70 100 127 20 110.
void AddLine(std::vector<smfbuild::TimedEvent>& events, const std::vector<std::pair<int, DWORD>>& line, DWORD at,
             WORD division) {
    const int velocities[] = {40, 70, 100, 127, 20, 110};
    for (size_t i = 0; i < line.size(); ++i) {
        smfbuild::AddNotes(events, {{at * division / 480, line[i].first, velocities[i % 6],
                                     (line[i].second - 40) * division / 480}});
        at += line[i].second;
    }
}

// A run 96 98 100 98 in eighths, 72 76 in quarters, a 96, a 72, the run
// again and 72 76.
const std::vector<std::pair<int, DWORD>> kOpeningLine = {{96, 240}, {98, 240}, {100, 240}, {98, 240}, {72, 480},
                                                         {76, 480}, {96, 480}, {72, 480}, {96, 240}, {98, 240},
                                                         {100, 240}, {98, 240}, {72, 480}, {76, 480}};

// A part that sets its voice where it starts playing: the bank select (0/0)
// and `program` on the tick of its first note, at beat 2 (at tick 0 when
// `setUpAtZero`), then a run 96 98 100 98 in eighths, 72 76 in quarters, a
// 96, a 72, the run again and 72 76; velocities cycling 40 70 100 127 20 110.
Bytes FirstNotesAHighRun(int program, WORD division, bool setUpAtZero = false) {
    const DWORD first = 480, setUp = setUpAtZero ? 0 : first;
    std::vector<smfbuild::TimedEvent> events;
    AddSongVoice(events, setUp * division / 480, 0, program);
    AddLine(events, kOpeningLine, first, division);
    return smfbuild::Format0(std::move(events), division);
}

// A steel guitar that sets its voice on its first chord's tick (beat 2): a
// chord 84 88 91 96 held a bar, a soft chord 60 64 67, then the high chord
// again, twice.
Bytes FirstChordReachingC6(WORD division) {
    std::vector<smfbuild::TimedEvent> events;
    const DWORD first = 480;
    events.push_back({first * division / 480, smfbuild::kSetUpRank, {0xB0, 0, 0}});
    events.push_back({first * division / 480, smfbuild::kSetUpRank, {0xB0, 32, 0}});
    events.push_back({first * division / 480, smfbuild::kSetUpRank, {0xC0, kSteelGuitar}});
    auto chord = [&](const std::vector<int>& keys, DWORD at, DWORD length, int velocity) {
        for (int k : keys) smfbuild::AddNotes(events, {{at * division / 480, k, velocity, length * division / 480}});
    };
    DWORD at = first;
    for (int round = 0; round < 2; ++round) {
        chord({84, 88, 91, 96}, at, kBar - 20, 100);
        chord({60, 64, 67}, at + kBar, 460, 40);
        at += kBar + 480;
    }
    return smfbuild::Format0(std::move(events), division);
}

// Quarters 79 84 91 97 99 97 (velocity 100), a rest of 16 beats, then an 84
// (on a guitar the chord 50 66 74) and a 79: what a script makes ahead of the
// note after the rest (a key noise, a strum's first string) is made for the
// row's voice and must not sound before the voice is back.
Bytes LongRestAfterAHighRun(int program, bool guitar, WORD division) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, BYTE(program)}});
    DWORD at = kBar;
    for (int key : {79, 84, 91, 97, 99, 97}) {
        smfbuild::AddNotes(events, {{at * division / 480, key, 100, DWORD(440) * division / 480}});
        at += 480;
    }
    at += 16 * 480;
    const std::vector<int> after = guitar ? std::vector<int>{50, 66, 74} : std::vector<int>{84};
    for (int key : after) smfbuild::AddNotes(events, {{at * division / 480, key, 100, DWORD(440) * division / 480}});
    smfbuild::AddNotes(events, {{(at + 480) * division / 480, 79, 100, DWORD(440) * division / 480}});
    return smfbuild::Format0(std::move(events), division);
}

// A steel guitar strummed every beat, chords 84 88 91 96 of 3/4 to a whole
// beat, each with strum noises of 2 to 5/960 of a beat on two of its own
// keys and its own tick, louder than the chord (as a recorded part has
// them), written before the chord's strikes in odd bars and after them in
// even bars: each strike on the song's voice ends where the song ends it.
Bytes ChordsWithStrumNoises(WORD division) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, kSteelGuitar}});
    for (DWORD b = 4; b < 20; ++b) {
        const DWORD at = b * division;
        const DWORD held = division * (722 + 29 * (b % 8)) / 960;
        auto noises = [&] {
            for (int k : {84, 91})
                smfbuild::AddNotes(events, {{at, k, 110, std::max<DWORD>(1, division * (2 + b % 4) / 960)}});
        };
        if (b % 2) noises();
        for (int k : {84, 88, 91, 96}) smfbuild::AddNotes(events, {{at, k, 80, held}});
        if (b % 2 == 0) noises();
    }
    return smfbuild::Format0(std::move(events), division);
}

// A steel guitar played on a keyboard, as a recorded part has it (bank
// 121/15, program 25; the pedal let up a tick before each chord and pressed
// again a few ticks after it; each chord's notes a tick or two apart): bar by
// bar a chord on beat 1 (reaching 96 in odd bars, below it in even ones) held
// to beat 3, where one of its keys is let go and struck again on one tick for
// 2-5/960 beat, 5-10/960 beat ahead of a chord reaching 96-103 held
// 722-954/960 beat (in bars 1-4 the key struck again is a key of that chord,
// in bars 5-8 not; loud in odd bars, soft in even ones); then a low chord on
// beat 4. Every tick is at least one of the song's.
Bytes KeyboardReStrikesAheadOfHighChords(WORD division) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xB0, 0, 121}});
    events.push_back({0, smfbuild::kSetUpRank, {0xB0, 32, 15}});
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, kSteelGuitar}});
    const auto ticks = [&](DWORD at960) { return std::max<DWORD>(1, at960 * division / 960); };
    const auto pedal = [&](DWORD chord) {
        events.push_back({chord - 1, smfbuild::kControlRank, {0xB0, 64, 0}});
        events.push_back({chord + ticks(3), smfbuild::kControlRank, {0xB0, 64, 127}});
    };
    for (DWORD b = 1; b <= 8; ++b) {
        const DWORD bar = 4 * b * division, high = bar + 2 * division, low = bar + 3 * division;
        const bool odd = b % 2 == 1, inNext = b <= 4;
        const std::vector<int> first = odd ? std::vector<int>{76, 79, 84, 88, 96} : std::vector<int>{55, 62, 67, 71, 79};
        const int again = inNext ? 79 : first.front();
        const DWORD strikeAt = high - ticks(5 + b % 6), strikeLength = ticks(2 + b % 4);
        for (DWORD c : {bar, high, low}) pedal(c);
        for (size_t i = 0; i < first.size(); ++i) {
            const DWORD at = bar + DWORD(i % 3), velocity = 70 + 4 * DWORD(i);
            const bool struckAgain = first[i] == again;
            smfbuild::AddNotes(events, {{at, first[i], int(velocity), (struckAgain ? strikeAt : high - division / 30) - at}});
            if (struckAgain) smfbuild::AddNotes(events, {{strikeAt, first[i], odd ? 110 : 50, strikeLength}});
        }
        const int top = 96 + int(b * 3 % 8);
        const std::vector<int> chord = {79, 84, 88, top};
        for (size_t i = 0; i < chord.size(); ++i)
            smfbuild::AddNotes(events, {{high + DWORD(i * 2 % 3), chord[i], 80 + 5 * int(i),
                                         DWORD(722 + 29 * (b % 8)) * division / 960}});
        for (int k : {50, 57, 62, 66}) smfbuild::AddNotes(events, {{low + 1, k, 75, DWORD(division) * 15 / 16}});
    }
    return smfbuild::Format0(std::move(events), division);
}

// A flute's line of quarters 72 upwards, every third beat a 96 with an 84
// sung a tick of the engine later (a chord a tick ragged, two chords to the
// pop vocal): the 84's syllable change must not land on the 96's tick.
Bytes RaggedDyadsReachingC6(WORD division) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, kFlute}});
    const DWORD lag = std::max<DWORD>(1, division / 480);
    for (DWORD i = 0; i < 12; ++i) {
        const DWORD at = (480 + 480 * i) * division / 480, length = DWORD(400) * division / 480;
        if (i % 3 == 1) {
            smfbuild::AddNotes(events, {{at, 96, 90, length}});
            smfbuild::AddNotes(events, {{at + lag, 84, 80, length}});
        } else {
            smfbuild::AddNotes(events, {{at, 72 + int(i), 90, length}});
        }
    }
    return smfbuild::Format0(std::move(events), division);
}

// A run 96 98 100 98 in eighths, then 72 and 76 in quarters, from `at`
// (480ths of a beat); velocities cycling 40 70 100 127 20 110.
void AddRunAndTail(std::vector<smfbuild::TimedEvent>& events, DWORD at, WORD division) {
    AddLine(events, {{96, 240}, {98, 240}, {100, 240}, {98, 240}, {72, 480}, {76, 480}}, at, division);
}

// A song that changes the channel's voice between runs reaching 96: program
// 0 (bank 0/0) at tick 0, then three times a run and its tail a bar long, a
// bar apart (from bar 1, or from tick 0 when `atOnce`: the song then gets a
// lead bar); in the bar's rest between the first and second, bank 8/0 with
// the part's `program`, between the second and third program 0 (bank 0/0)
// again.
Bytes VoiceChangesBetweenRuns(int program, WORD division, bool atOnce = false) {
    std::vector<smfbuild::TimedEvent> events;
    AddSongVoice(events, 0, 0, 0);
    const DWORD first = atOnce ? 0 : kBar;
    for (DWORD k = 0; k < 3; ++k) AddRunAndTail(events, first + 2 * kBar * k, division);
    AddSongVoice(events, (first + kBar + 960) * division / 480, 8, program);
    AddSongVoice(events, (first + 3 * kBar + 960) * division / 480, 0, 0);
    return smfbuild::Format0(std::move(events), division);
}

// A part that starts with a run reaching 96 on beat 2 under program 0 (bank
// 0/0, set at tick 0) and has the song set its own voice (bank 8/0 and
// `program`) one tick of the song after that first note: the run's first
// note sounds on program 0, the rest of it on the part's voice; then the
// line of FirstNotesAHighRun from its fifth note on.
Bytes VoiceSetATickAfterTheFirstNote(int program, WORD division) {
    const DWORD first = 480;
    std::vector<smfbuild::TimedEvent> events;
    AddSongVoice(events, 0, 0, 0);
    AddSongVoice(events, first * division / 480 + 1, 8, program);
    AddLine(events, kOpeningLine, first, division);
    return smfbuild::Format0(std::move(events), division);
}

// A brass part's note or chord: start and length (480ths of a beat), keys,
// velocity.
struct BrassHit {
    DWORD at, length;
    std::vector<int> keys;
    int velocity;
};

// A voice the song sets (480ths of a beat; a negative bank: the bank selects
// left out, so the registers set before stand).
struct BrassVoice {
    DWORD at;
    int msb, lsb, program;
};

Bytes BrassPart(const std::vector<BrassHit>& hits, const std::vector<BrassVoice>& voices, WORD division) {
    std::vector<smfbuild::TimedEvent> events;
    for (const BrassVoice& v : voices) {
        const DWORD at = v.at * division / 480;
        if (v.msb >= 0) events.push_back({at, smfbuild::kSetUpRank, {0xB0, 0, BYTE(v.msb)}});
        if (v.lsb >= 0) events.push_back({at, smfbuild::kSetUpRank, {0xB0, 32, BYTE(v.lsb)}});
        events.push_back({at, smfbuild::kSetUpRank, {0xC0, BYTE(v.program)}});
    }
    for (const BrassHit& h : hits)
        for (int k : h.keys)
            smfbuild::AddNotes(events, {{h.at * division / 480, k, h.velocity, h.length * division / 480}});
    return smfbuild::Format0(std::move(events), division);
}

// Three brass parts whose songs change the channel's voice between runs
// reaching 96, each in its own way (on variation banks of the General MIDI
// voices, which no row plays):
// - a trumpet's fanfare (program 56), its second phrase on bank 0/1 program
//   56, its third on the muted trumpet (59) by a program change alone (the
//   bank stays 0/1);
// - a brass section's chords reaching 96 (program 61), then on the synth brass
//   (bank 0/2 program 62), then back on 0/0 program 61;
// - a horn line (program 60) whose song sets bank 0/1 program 61 on the tick of
//   its second run's first note, and program 60 (bank 0/0) between the third
//   and fourth notes of its third run.
Bytes BrassPartWithVoiceChanges(int part, WORD division) {
    std::vector<BrassHit> hits;
    std::vector<BrassVoice> voices;
    switch (part) {
        case 0:
            voices = {{0, 0, 0, 56}, {3 * kBar - 240, 0, 1, 56}, {5 * kBar - 240, -1, -1, 59}};
            for (DWORD phrase = 0; phrase < 3; ++phrase) {
                const DWORD at = kBar + 2 * kBar * phrase;
                hits.push_back({at, 200, {84}, 90});
                hits.push_back({at + 240, 200, {91}, 100});
                hits.push_back({at + 480, 200, {96}, 110});
                hits.push_back({at + 720, 200, {100}, 120});
                hits.push_back({at + 960, 900, {103}, 127});
                hits.push_back({at + kBar, 440, {79}, 80});
                hits.push_back({at + kBar + 480, 900, {84}, 90});
            }
            break;
        case 1:
            voices = {{0, 0, 0, 61}, {2 * kBar + 960, 0, 2, 62}, {4 * kBar + 960, 0, 0, 61}};
            for (DWORD phrase = 0; phrase < 3; ++phrase) {
                const DWORD at = kBar + 2 * kBar * phrase;
                hits.push_back({at, 440, {72, 76, 79}, 100});
                hits.push_back({at + 480, 440, {84, 88, 96}, 110});
                hits.push_back({at + 960, 440, {86, 91, 98}, 115});
                hits.push_back({at + 1440, 900, {76, 79, 84}, 100});
            }
            break;
        default:
            voices = {{0, 0, 0, 60}, {3 * kBar, 0, 1, 61}, {5 * kBar + 600, 0, 0, 60}};
            for (DWORD phrase = 0; phrase < 3; ++phrase) {
                const DWORD at = kBar + 2 * kBar * phrase;
                for (int i = 0; i < 6; ++i) hits.push_back({at + 240 * DWORD(i), 200, {96 + 2 * (i % 3)}, 70 + 8 * i});
                hits.push_back({at + 1440, 900, {77}, 90});
            }
            break;
    }
    return BrassPart(hits, voices, division);
}

// Every voice the song gives `channel` (each program change with the bank
// registers it takes), and 0/0/0 where a note sounds before any.
std::vector<bandsongs::Voice> SongVoices(const phrasorcoretest::Smf& smf, int channel) {
    std::vector<bandsongs::Voice> voices;
    auto add = [&](const bandsongs::Voice& v) {
        if (std::find(voices.begin(), voices.end(), v) == voices.end()) voices.push_back(v);
    };
    for (const bandsongs::StruckNote& n : bandsongs::StruckNotes(smf, channel)) add(n.voice);
    int msb = 0, lsb = 0;
    for (const phrasorcoretest::SmfEvent& e : smf.events) {
        if (e.Channel() != channel) continue;
        if (e.Kind() == 0xB0 && e.data1 == 0) msb = e.data2;
        if (e.Kind() == 0xB0 && e.data1 == 32) lsb = e.data2;
        if (e.Kind() == 0xC0) add({msb, lsb, e.data1});
    }
    return voices;
}

// Every note-on of `channel` struck while the output has the channel on one
// of the song's voices (SongVoices) and not on the row's is on the voice the
// song has in force at it (its input tick, or either where its output tick
// falls between two of the input's); *wrong counts those that are not.
::testing::AssertionResult EachNoteOnTheSongsVoiceAtIt(const scriptharness::Run& run, int channel,
                                                       const bandsongs::Voice& row, size_t* wrong = nullptr) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    const std::vector<bandsongs::Voice> song = SongVoices(run.in, channel);
    scriptjudge::Failures failures(3);
    size_t onSong = 0, off = 0;
    for (const bandsongs::StruckNote& n : bandsongs::StruckNotes(run.out, channel)) {
        if (n.voice == row || std::find(song.begin(), song.end(), n.voice) == song.end()) continue;
        ++onSong;
        if (bandjudge::SongVoiceAround(run, channel, n.time, n.voice)) continue;
        const DWORD at = bandjudge::InputTick(run, n.time);
        const bandsongs::Voice want = bandsongs::VoiceAt(run.in, channel, at);
        ++off;
        std::ostringstream what;
        what << "key " << n.key << " at " << n.time << " (input " << at << ") plays " << n.voice << ", the song's "
             << want;
        failures.Add(what.str());
    }
    if (wrong) *wrong = off;
    return failures.Result("notes on another of the song's voices than the one at them", onSong);
}

// How far from its written start a note may sound (output ticks): a guitar's
// stroke spreads a chord over less than 1/6 beat, other notes move less than
// 1/8 beat (a groove's push, a run at the song's first ticks moved behind its
// program change).
DWORD StrumSpread(const scriptharness::Run& run, const HandingRow& row) {
    return DWORD(run.out.division / (row.guitar ? 6 : 8));
}

// The song's notes from key 96.
size_t HighNotes(const scriptharness::Run& run) {
    size_t n = 0;
    for (const Note& note : phrasorcoretest::NotesOf(run.in, 0)) n += note.key >= kC6 ? 1 : 0;
    return n;
}

// `song(division)` through every row of `rows` under every draw at every
// division: converted, no engine error, and `check(run, row)`.
template <class Song, class Check>
void EveryRowUnderEveryDraw(const std::vector<HandingRow>& rows, const std::vector<WORD>& divisions, Song song,
                            Check check) {
    for (WORD division : divisions) {
        SCOPED_TRACE("division " + std::to_string(division));
        const Bytes bytes = song(division);
        for (const HandingRow& row : rows) {
            SCOPED_TRACE(row.name);
            for (const scriptharness::Draw& draw : scriptharness::kDraws) {
                SCOPED_TRACE(draw.name);
                const scriptharness::Run run = scriptharness::ConvertUnder(bytes, 0, row.name.c_str(), row.target, draw);
                ASSERT_EQ(run.result, 1) << run.message;
                check(run, row);
                EXPECT_TRUE(scriptjudge::NoEngineError(run));
            }
        }
    }
}

// `song(division)` through every row under every draw at every division:
// every note on the song's voice as the song writes it (near its start:
// StrumSpread), every note on the song's or the row's voice,
// no engine error, and the song's notes from 96 handed over (every one of
// them where no range fold comes first, some where one does).
// `noFold`: the song has no note a fold brings to 96 or away from it, so the
// rows that fold hand every note from 96 over too.
// `voiceAtEachNote`: the song changes the channel's voice during the part, and
// every note on one of its voices is on the one in force at it
// (EachNoteOnTheSongsVoiceAtIt), on the rows that fold too.
template <class Song>
void EveryRowPlaysTheSongOnItsVoice(const std::vector<HandingRow>& rows, Song song,
                                    const std::vector<WORD>& divisions = kDivisions, bool noFold = false,
                                    bool voiceAtEachNote = false) {
    EveryRowUnderEveryDraw(rows, divisions, song, [&](const scriptharness::Run& run, const HandingRow& row) {
        const songvoicejudge::SongVoiceNotes seen =
            songvoicejudge::SongVoicePlaysTheSong(run, 0, row.voice, StrumSpread(run, row));
        EXPECT_TRUE(seen.result);
        if (row.folds && !noFold)
            EXPECT_GT(seen.handed, 0u);
        else
            EXPECT_GE(seen.handed, HighNotes(run));
        if (!row.folds) {
            EXPECT_TRUE(bandjudge::NotesOnTheirVoice(run, 0, row.voice));
        }
        if (voiceAtEachNote) {
            EXPECT_TRUE(EachNoteOnTheSongsVoiceAtIt(run, 0, row.voice));
        }
    });
}

}  // namespace songvoicetest

// A guitar melody climbing past 96: its notes from 96 keep their written
// velocities on the song's voice (the zones turned 100 into 52 and a mute's
// 70 into 122 there).
TEST(ScriptSongVoice, AGuitarMelodyPastC6KeepsItsVelocities) {
    const std::vector<songvoicetest::HandingRow> rows = songvoicetest::HandingRows(true);
    ASSERT_EQ(rows.size(), 21u);
    songvoicetest::EveryRowPlaysTheSongOnItsVoice(
        rows, [](WORD division) { return songvoicetest::ClimbingMelody(songvoicetest::kSteelGuitar, division); });
}

// The same melody as a flute's through the strings, brass, trumpet, tenor sax
// and girls' pop-vocal rows: written velocities, no key noise, no folded key
// on the song's voice.
TEST(ScriptSongVoice, AFluteMelodyPastC6KeepsItsVelocitiesKeysAndNoNoise) {
    const std::vector<songvoicetest::HandingRow> rows = songvoicetest::HandingRows(false);
    ASSERT_EQ(rows.size(), 31u);
    songvoicetest::EveryRowPlaysTheSongOnItsVoice(
        rows, [](WORD division) { return songvoicetest::ClimbingMelody(songvoicetest::kFlute, division); });
}

// Chords reaching 96, held a bar and accented after a soft chord: no body tap
// a beat later and no accent's muted strum on the song's voice, every chord
// note at its written velocity.
TEST(ScriptSongVoice, HeldAndAccentedChordsReachingC6GetNoTapOrStrum) {
    const std::vector<songvoicetest::HandingRow> rows = songvoicetest::HandingRows(true);
    ASSERT_EQ(rows.size(), 21u);
    songvoicetest::EveryRowPlaysTheSongOnItsVoice(rows, songvoicetest::HeldAndAccentedChords);
}

// A run left for a note the family plays ahead (a strings' f, a sax's note the
// groove pulls onto the beat): the row's voice is back before that note
// sounds, so its velocity code never plays as loudness on the song's voice.
TEST(ScriptSongVoice, TheRowsVoiceIsBackBeforeANotePlayedAhead) {
    std::vector<songvoicetest::HandingRow> rows;
    for (const songvoicetest::HandingRow& row : songvoicetest::HandingRows(false))
        if (!row.folds) rows.push_back(row);  // the pop vocal folds this line below 96
    ASSERT_EQ(rows.size(), 25u);
    songvoicetest::EveryRowPlaysTheSongOnItsVoice(
        rows, [](WORD division) { return songvoicetest::BackFromTheRun(songvoicetest::kFlute, division); });
}

// A chord strummed by hand up to a 102, at every division: its later
// strings, a tick or two after the 102, play on the song's voice with it at
// their written velocities (the change back to the row's voice fell on the
// tick of the next string, after its note-on at 384 a quarter, and that string
// played its zone code as loudness on the song's voice).
TEST(ScriptSongVoice, AChordStrummedByHandIsOneChordOnTheSongsVoice) {
    const std::vector<songvoicetest::HandingRow> rows = songvoicetest::HandingRows(true);
    ASSERT_EQ(rows.size(), 21u);
    songvoicetest::EveryRowPlaysTheSongOnItsVoice(rows, songvoicetest::HandStrummedChords,
                                                  songvoicetest::kEveryDivision);
}

// A part that sets its voice on its first note's tick and starts with a run
// reaching 96 (a flute's line through the strings, brass, trumpet, sax and
// pop-vocal rows; a guitar's through the guitar rows): the first run is
// handed over like every other, the target voice set before the first note
// notwithstanding; and so it is when the part sets its voice at tick 0.
TEST(ScriptSongVoice, APartsFirstRunIsHandedOverWhereItSetsItsVoice) {
    const std::vector<WORD> divisions = {52, 96, 480};
    for (bool guitars : {false, true}) {
        const int program = guitars ? songvoicetest::kSteelGuitar : songvoicetest::kFlute;
        for (bool atZero : {false, true}) {
            SCOPED_TRACE(atZero ? "voice set at tick 0" : "voice set on the first note's tick");
            songvoicetest::EveryRowPlaysTheSongOnItsVoice(
                songvoicetest::HandingRows(guitars),
                [&](WORD division) { return songvoicetest::FirstNotesAHighRun(program, division, atZero); },
                atZero ? std::vector<WORD>{480} : divisions);
        }
    }
    songvoicetest::EveryRowPlaysTheSongOnItsVoice(songvoicetest::HandingRows(true),
                                                  songvoicetest::FirstChordReachingC6, divisions);
}

// A rest of 16 beats after a run on the song's voice: the key noise and the
// strum's first string a script makes ahead of the next note are made for the
// row's voice, and the voice is back before them.
TEST(ScriptSongVoice, AfterALongRestNothingMadeAheadSoundsOnTheSongsVoice) {
    const std::vector<WORD> divisions = {52, 96, 480};
    for (bool guitars : {false, true}) {
        const int program = guitars ? songvoicetest::kSteelGuitar : songvoicetest::kFlute;
        std::vector<songvoicetest::HandingRow> rows;
        for (const songvoicetest::HandingRow& row : songvoicetest::HandingRows(guitars))
            if (!row.folds) rows.push_back(row);  // the pop vocal folds this line below 96
        songvoicetest::EveryRowPlaysTheSongOnItsVoice(
            rows, [&](WORD division) { return songvoicetest::LongRestAfterAHighRun(program, guitars, division); },
            divisions);
    }
}

// Strum noises of a few 960ths of a beat struck on the keys and tick of a
// chord reaching 96: on the song's voice each strike ends where the song
// ends it (the articulated voice's one string per key gave the loud noise
// the held note's length, and it rang most of a beat).
TEST(ScriptSongVoice, StrumNoisesOnTheSongsVoiceEndWhereTheSongEndsThem) {
    songvoicetest::EveryRowPlaysTheSongOnItsVoice(songvoicetest::HandingRows(true),
                                                  songvoicetest::ChordsWithStrumNoises, {96, 480, 960});
}

// A chord sung a tick ragged from a 96 through the girls' pop-vocal rows:
// the next note's syllable change comes on its own tick, and the 96 is
// sung on the song's voice.
TEST(ScriptSongVoice, APopVocalsSyllableChangeLeavesARunAtTheTickBefore) {
    std::vector<songvoicetest::HandingRow> rows;
    for (const songvoicetest::HandingRow& row : songvoicetest::HandingRows(false))
        if (row.folds) rows.push_back(row);
    ASSERT_EQ(rows.size(), 6u);
    songvoicetest::EveryRowPlaysTheSongOnItsVoice(rows, songvoicetest::RaggedDyadsReachingC6, {480, 960}, true);
}

// A song that changes the channel's voice between runs reaching 96 (program
// 0, then bank 8 with the part's program, then program 0 again), through
// every row that hands runs over, at three divisions (and at once from tick
// 0, where the song gets a lead bar): each run plays on the voice the song
// has at it (every run played on the channel's first voice, program 0).
TEST(ScriptSongVoice, ARunPlaysOnTheVoiceTheSongHasAtIt) {
    const std::vector<WORD> divisions = {52, 96, 480};
    for (bool guitars : {false, true}) {
        const int program = guitars ? songvoicetest::kSteelGuitar : songvoicetest::kFlute;
        songvoicetest::EveryRowPlaysTheSongOnItsVoice(
            songvoicetest::HandingRows(guitars),
            [&](WORD division) { return songvoicetest::VoiceChangesBetweenRuns(program, division); }, divisions,
            false, true);
        SCOPED_TRACE("the first run at once");
        songvoicetest::EveryRowPlaysTheSongOnItsVoice(
            songvoicetest::HandingRows(guitars),
            [&](WORD division) { return songvoicetest::VoiceChangesBetweenRuns(program, division, true); }, {480},
            false, true);
    }
}

// The song sets the part's voice one tick after the part's first note, a
// run reaching 96: the run's first note plays on the voice the song has at
// it, its later notes on the part's voice the song has from that tick on,
// and so do the later runs (every run played on program 0).
TEST(ScriptSongVoice, AVoiceSetATickAfterTheFirstNoteTakesTheRunFromThere) {
    const std::vector<WORD> divisions = {52, 96, 480};
    for (bool guitars : {false, true}) {
        const int program = guitars ? songvoicetest::kSteelGuitar : songvoicetest::kFlute;
        songvoicetest::EveryRowPlaysTheSongOnItsVoice(
            songvoicetest::HandingRows(guitars),
            [&](WORD division) { return songvoicetest::VoiceSetATickAfterTheFirstNote(program, division); },
            divisions, false, true);
    }
}

// Three brass parts whose songs change the channel's voice between runs (and
// on a run's first tick, and inside a run), through the brass and trumpet
// rows: each run plays on the voice the song has at it.
TEST(ScriptSongVoice, BrassPartsChangingVoiceBetweenRunsPlayEachRunOnItsVoice) {
    const std::vector<makescripts::ManifestRow> brass = ManifestRowsOf({"brass", "trumpet"});
    std::vector<songvoicetest::HandingRow> rows;
    for (const songvoicetest::HandingRow& row : songvoicetest::HandingRows(false))
        for (const makescripts::ManifestRow& b : brass)
            if (b.name == row.name) rows.push_back(row);
    ASSERT_EQ(rows.size(), 11u);
    for (int part = 0; part < 3; ++part) {
        SCOPED_TRACE("brass part " + std::to_string(part + 1));
        songvoicetest::EveryRowPlaysTheSongOnItsVoice(
            rows, [&](WORD division) { return songvoicetest::BrassPartWithVoiceChanges(part, division); },
            {52, 96, 480}, false, true);
    }
}

// A steel guitar played on a keyboard whose held keys are let go and struck
// again for a few 960ths of a beat just ahead of chords reaching 96-103, at
// 384 a quarter (a tick of it is no whole number of the engine's ticks) and
// at the other divisions: on the song's voice every strike of those chords,
// the short ones too, is heard at its time and for as long as the song
// sounds it, pedal included; nothing else sounds there.
TEST(ScriptSongVoice, ShortReStrikesAheadOfHighChordsEndAsWritten) {
    ASSERT_EQ(songvoicetest::HandingRows(true).size(), 21u);
    songvoicetest::EveryRowUnderEveryDraw(
        songvoicetest::HandingRows(true), {52, 96, 384, 480, 960}, songvoicetest::KeyboardReStrikesAheadOfHighChords,
        [](const scriptharness::Run& run, const songvoicetest::HandingRow& row) {
            EXPECT_TRUE(songvoicejudge::SongVoicePlaysTheSong(run, 0, row.voice, songvoicetest::StrumSpread(run, row))
                            .result);
            EXPECT_TRUE(songvoicejudge::HighChordStrikesAsWritten(run, 0));
            EXPECT_TRUE(bandjudge::NotesOnTheirVoice(run, 0, row.voice));
        });
}

// Chords reaching 96 written 50/960 beat long, struck, soft and spread by
// hand, on every guitar row that hands them to the song's voice: each strike
// ends where the song ends it (a strum may spread a chord's starts, never its
// lengths).
TEST(ScriptSongVoice, ShortStabsReachingC6EndAsWritten) {
    songvoicetest::EveryRowUnderEveryDraw(
        songvoicetest::HandingRows(true), {96, 384, 960}, songvoicetest::ShortStabsReachingC6,
        [](const scriptharness::Run& run, const songvoicetest::HandingRow&) {
            EXPECT_TRUE(songvoicejudge::HighChordStrikesAsWritten(run, 0));
        });
}
