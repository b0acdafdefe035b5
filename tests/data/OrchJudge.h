#pragma once
// The judges of a converted strings, brass, trumpet, tenor sax, choir or pop
// vocal part of a whole song (a band song, or a generated part), beside the
// shared ones (ScriptJudge.h, FamilyJudge.h, BandJudge.h):
//
//   heard          every input note that the conversion without a script
//                  keeps is heard at its pitch (the song's bend included) from
//                  its start to its middle, in any octave for the choir and the
//                  pop vocal (they fold a part into their range); a note the
//                  voice plays with a bend articulation (scoop, shake, fall,
//                  gliss) sounds that articulation's own pitch and is judged
//                  by the bend under it instead;
//   expression     the song's CC 11 kept (within the attack step's raise; a
//                  fall lowers it over its note by rule); a note played ahead
//                  starts under the song's expression of its written start;
//   overlaps       no same-key overlap the input lacked (and the conversion
//                  without a script lacks: the engine's reading of the song's
//                  ticks is not the script's doing);
//   chords         the notes of one chord (a note starting within 1/16 beat of
//                  the one before; in the strings, sax and choir while every
//                  earlier note of the chord still sounds; one start in the pop
//                  vocal) take one articulation, the strings' tied tremolo
//                  aside (it keeps its code); the sax plays a key struck
//                  twice in a chord (a doubled part) as one note;
//   growl          a part at one velocity growls only on a beat (by position,
//                  never on every long note by its raw velocity);
//   phrase starts  the part's first chord and a chord after a rest of the
//                  families' phrase rest (480 ticks at tempo 120, scaled by
//                  the tempo; judged with a margin) take no legato code;
//   bends          under a note of a bend articulation the output's bend is
//                  flat (the voice plays the bend itself); the song's bends
//                  elsewhere (past such a note's written end, where a strike
//                  of its key played ahead cuts it) stay where the song holds
//                  them; a scoop only where
//                  the song's bend rises into the note across its note-on, and
//                  the note after it at the pitch the song's rise reaches (the
//                  highest bend of the note's first half), however slow; a fall
//                  only on a chord whose own sounding the song's bend falls in
//                  (before the channel's next note-on), never on the one before;
//                  no note held off its pitch where the song's bend brings it
//                  there (ScriptJudge.h NotesHeldOffPitch: a glide through a
//                  held chord, a bend down and back), and every note the song
//                  holds bent heard at the song's pitch (NotesHeldBentOffTheSong:
//                  a next note's bend set a few ticks ahead of it is that
//                  note's), whatever its articulation; a note played ahead
//                  of its written start under the song's bend for it (set on
//                  its tick or ahead of it) from its note-on on
//                  (NotesPlayedAheadAtTheSongsBend);
//   repeats        a chord that repeats a key of the chord before it (that
//                  note sounding up to 1/8 beat before its start, at 480 a
//                  quarter) takes no legato code in the winds and the voices
//                  (they tongue or sing it again; the strings may slur it);
//   strokes        strings: a note of a key struck again 110 ms or more after
//                  the last stroke of that key (slower than about nine strokes
//                  a second at the song's tempo, which a player counts) is
//                  struck at its own time, never tied into a tremolo; the
//                  voices of a double stop struck again take one articulation
//                  (tremolo or not) from their first stroke;
//   controllers    every controller of the song but the expression (judged
//                  above) and the bank select kept as the conversion without a
//                  script keeps it, whatever the script writes on its tick;
//   rings          what the input rings under its sustain pedal past a
//                  note's key-up rings as long on the output (a note played
//                  ahead and let up before the pedal comes down does not);
//   the rest       the engine's error list empty, every note on the song's or
//                  the row's voice (the pop vocal's syllable programs aside),
//                  the other channels unchanged (BandJudge.h), and every note
//                  on the song's voice as the song writes it, within 1/8 beat
//                  of its start (SongVoiceJudge.h).
//
// Ticks: the harness's notes are in the output's ticks; the engine's are 480
// a quarter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "BandJudge.h"
#include "FamilyJudge.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "SongVoiceJudge.h"
#include "platform/Text.h"

namespace orchjudge {

using phrasorcoretest::Note;
using scriptharness::HarnessNote;

// What the judges need of a row: its family and the codes of its
// articulations by role, read from the names of its velocity zones.
struct OrchRow {
    std::string name, family;
    std::set<LONG> legato, scoop, fall, shake, gliss, tremolo, growl;

    bool Folds() const { return family == "choir" || family == "popVocal"; }
    // Whether a chord's later note must start while the earlier notes sound.
    bool ChordWhileSounding() const { return family == "strings" || family == "sax" || family == "debug" || family == "choir"; }
    // The widest onset step of a chord (engine ticks).
    DWORD ChordSpread() const { return family == "popVocal" ? 0 : 30; }
    LONG Class(LONG code) const { return family == "popVocal" && code >= 0 ? code % 50 : code; }
    bool BendArticulation(LONG code) const {
        return scoop.count(code) || fall.count(code) || shake.count(code) || gliss.count(code);
    }
};

inline bool OrchNameHas(const std::string& name, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return name.find(w) != std::string::npos; });
}

inline OrchRow OrchRowOf(const makescripts::ManifestRow& row) {
    OrchRow r;
    r.name = row.name;
    r.family = row.family;
    for (const makescripts::TuneSet& tune : row.tunes) {
        for (const makescripts::Zone& z : tune.zones) {
            if (OrchNameHas(tune.name, {"Legato", "Legarto"})) r.legato.insert(z.code);
            if (OrchNameHas(tune.name, {"Scoop"})) r.scoop.insert(z.code);
            if (OrchNameHas(tune.name, {"Fall"})) r.fall.insert(z.code);
            if (OrchNameHas(tune.name, {"Shake"})) r.shake.insert(z.code);
            if (OrchNameHas(tune.name, {"Gliss"})) r.gliss.insert(z.code);
            if (OrchNameHas(tune.name, {"tremolo"})) r.tremolo.insert(z.code);
            if (OrchNameHas(tune.name, {"Growl"})) r.growl.insert(z.code);
        }
    }
    return r;
}

inline std::vector<OrchRow> OrchRows(std::initializer_list<const char*> families) {
    std::vector<OrchRow> rows;
    for (const makescripts::ManifestRow& row : ManifestRowsOf(families)) rows.push_back(OrchRowOf(row));
    return rows;
}

// What the worker hands the core for the row: its voice, the family's kind
// (the trumpet's kind flag 0), the program's resolution of 240.
inline scriptharness::Target OrchTarget(const OrchRow& row) {
    scriptharness::Target t = bandjudge::RowTarget(row.name);
    t.kind = row.family == "strings" ? 2 : row.family == "brass" || row.family == "trumpet" ? 3
             : row.family == "sax" || row.family == "debug"                             ? 4
                                                                                       : 5;
    t.kindFlag = row.family == "trumpet" ? 0 : 1;
    return t;
}

// Output ticks per engine tick.
inline double OrchScale(const scriptharness::Run& run) { return double(run.out.division) / 480.0; }

// The input notes (paired with their output notes) in chords, as the
// families take a chord: each note starting within the row's spread of the
// note before (and, where the row asks, while every earlier note of the
// chord still sounds).
inline std::vector<std::vector<const HarnessNote*>> OrchChords(const scriptharness::Run& run, const OrchRow& row) {
    std::vector<const HarnessNote*> notes;
    for (const HarnessNote& n : run.notes)
        if (n.fromInput) notes.push_back(&n);
    std::stable_sort(notes.begin(), notes.end(), [](const HarnessNote* a, const HarnessNote* b) {
        return std::make_pair(a->in.start, a->in.key) < std::make_pair(b->in.start, b->in.key);
    });
    const double spread = row.ChordSpread() * OrchScale(run);
    std::vector<std::vector<const HarnessNote*>> chords;
    for (const HarnessNote* n : notes) {
        bool joins = !chords.empty() && double(n->in.start - chords.back().back()->in.start) <= spread;
        if (joins && row.ChordWhileSounding() && n->in.start != chords.back().front()->in.start)
            for (const HarnessNote* m : chords.back()) joins = joins && m->in.start + m->in.length > n->in.start;
        if (!joins) chords.emplace_back();
        chords.back().push_back(n);
    }
    return chords;
}

inline std::string OrchChordText(const std::vector<const HarnessNote*>& chord, const scriptharness::Run& run) {
    std::ostringstream s;
    s << "chord at input " << bandjudge::InputTick(run, chord.front()->in.start) << " (out " << chord.front()->in.start
      << "):";
    for (const HarnessNote* n : chord) s << " " << n->in.key << "=" << n->code;
    return s.str();
}

// The notes of one chord take one articulation (a tied tremolo keeps its own).
inline ::testing::AssertionResult ChordsTakeOneArticulation(const scriptharness::Run& run, const OrchRow& row,
                                                            int listed = 3) {
    scriptjudge::Failures failures(listed);
    size_t chords = 0;
    for (const auto& chord : OrchChords(run, row)) {
        if (chord.size() < 2) continue;
        ++chords;
        std::set<LONG> classes;
        for (const HarnessNote* n : chord)
            if (!row.tremolo.count(n->code)) classes.insert(row.Class(n->code));
        if (classes.size() > 1) failures.Add(OrchChordText(chord, run));
    }
    return failures.Result("chords of more than one articulation", chords);
}

// The sax plays a key struck again within its chord (a doubled part: the
// same line a few ticks later) as one note: of two input notes of one key in
// one chord at most one has an output note.
inline ::testing::AssertionResult RestrikesPlayedOnce(const scriptharness::Run& run, const OrchRow& row, int listed = 3) {
    scriptjudge::Failures failures(listed);
    size_t restrikes = 0;
    for (const auto& chord : OrchChords(run, row)) {
        std::map<int, int> struck;
        for (const HarnessNote* n : chord) ++struck[n->in.key];
        for (const auto& k : struck) {
            if (k.second < 2) continue;
            ++restrikes;
            failures.Add("key " + std::to_string(k.first) + " played " + std::to_string(k.second) + " times in the " +
                         OrchChordText(chord, run));
        }
    }
    return failures.Result("restrikes played apart", restrikes);
}

// A part played at one velocity has no accents: a choice by loudness (the sax
// growl) is made by position, on a beat (within 1/16 beat, as the groove
// moves a note), never by the raw velocity on every long note.
inline ::testing::AssertionResult EvenPartGrowlsByPosition(const scriptharness::Run& run, int channel,
                                                           const OrchRow& row, int listed = 3) {
    std::set<int> velocities;
    for (const Note& n : phrasorcoretest::NotesOf(run.in, channel)) velocities.insert(n.velocity);
    if (row.growl.empty() || velocities.size() != 1) return ::testing::AssertionSuccess();
    const WORD inDiv = run.in.division ? run.in.division : 480;
    scriptjudge::Failures failures(listed);
    size_t growls = 0;
    for (const HarnessNote& n : run.notes) {
        if (!n.fromInput || !row.growl.count(n.code)) continue;
        ++growls;
        const DWORD at = bandjudge::InputTick(run, n.in.start), off = at % inDiv;
        if (std::min(off, inDiv - off) * 16 > inDiv)
            failures.Add("growl on key " + std::to_string(n.in.key) + " at input " + std::to_string(at) +
                         ", off the beat, in a part at one velocity");
    }
    return failures.Result("growls off the beat in a part at one velocity", growls);
}

// The tempo (quarter notes a minute) in force at an input tick.
inline double OrchTempoAt(const phrasorcoretest::Smf& in, DWORD tick) {
    double bpm = 120;
    for (const auto* e : in.Meta(0x51)) {
        if (e->time > tick) break;
        if (e->data.size() >= 3) {
            const double micro = double((e->data[0] << 16) | (e->data[1] << 8) | e->data[2]);
            if (micro > 0) bpm = 60e6 / micro;
        }
    }
    return bpm;
}

// The part's first chord and every chord after a rest of the phrase rest
// (480 ticks at tempo 120, scaled by the tempo at the chord; plus a margin of
// 1/8 beat) take no legato code.
inline ::testing::AssertionResult PhraseStartsNotLegato(const scriptharness::Run& run, int channel, const OrchRow& row,
                                                        int listed = 3) {
    scriptjudge::Failures failures(listed);
    size_t starts = 0;
    // The rest before a chord: from the latest end of the song's earlier
    // notes (every one of them, also those a tie or a merge took), each
    // strike with the key-up the file pairs with it. A key struck again a few
    // ticks before the key-up of its held note (a doubled part's overlapping
    // repeats) is held, as the rows hold it, to its own key-up: the chord
    // after it follows a sounding note, not a rest.
    std::vector<std::pair<DWORD, DWORD>> song;
    for (const Note& n : phrasorcoretest::NotesOf(run.in, channel))
        song.push_back({scriptharness::OutputTicks(run, n.start), scriptharness::OutputTicks(run, n.start + n.length)});
    std::sort(song.begin(), song.end());
    size_t next = 0;
    DWORD lastEnd = 0;
    bool first = true;
    const double scale = OrchScale(run);
    for (const auto& chord : OrchChords(run, row)) {
        const DWORD at = chord.front()->in.start;
        for (; next < song.size() && song[next].first < at; ++next) lastEnd = std::max(lastEnd, song[next].second);
        const double bpm = OrchTempoAt(run.in, bandjudge::InputTick(run, at));
        const double rest = (480.0 * 120.0 / bpm + 60.0) * scale;
        const bool start = first || (at > lastEnd && double(at - lastEnd) >= rest);
        first = false;
        if (!start) continue;
        ++starts;
        const bool legato = std::any_of(chord.begin(), chord.end(), [&](const HarnessNote* n) {
            return row.legato.count(n->code) != 0;
        });
        if (legato) failures.Add("phrase start legato: " + OrchChordText(chord, run));
    }
    return failures.Result("phrase starts", starts);
}

// Under every note of a bend articulation on the part's channel the output's
// bend does not move from its note-on to its end.
inline ::testing::AssertionResult BendFlatUnderBendArticulations(const scriptharness::Run& run, int channel,
                                                                 const OrchRow& row, int listed = 3) {
    const std::vector<scriptjudge::ChannelState> out = scriptjudge::DecodeChannel(run.out, channel);
    scriptjudge::Failures failures(listed);
    size_t judged = 0;
    for (const HarnessNote& n : run.notes) {
        if (n.channel != channel || !row.BendArticulation(n.code)) continue;
        ++judged;
        const int at = scriptjudge::StateAt(out, n.out.start).bend;
        for (const scriptjudge::ChannelState& s : out) {
            if (s.time <= n.out.start || s.time >= n.out.start + n.out.length) continue;
            if (s.bend != at) {
                std::ostringstream what;
                what << "key " << n.out.key << " at " << n.out.start << " (input "
                     << bandjudge::InputTick(run, n.out.start) << "), code " << n.code << ": bend " << at - 8192
                     << " at its note-on, " << s.bend - 8192 << " at " << s.time;
                failures.Add(what.str());
                break;
            }
        }
    }
    return failures.Result("bends moving under a bend articulation", judged);
}

// The output spans (output ticks) of the notes of a bend articulation, each
// to its written end where it sounds shorter (a strike of its key played
// ahead of its time cuts it): the bend under the written note is the
// articulation's, which the voice plays.
inline std::vector<std::pair<DWORD, DWORD>> OrchBendNotes(const scriptharness::Run& run, int channel, const OrchRow& row) {
    std::vector<std::pair<DWORD, DWORD>> spans;
    for (const HarnessNote& n : run.notes) {
        if (n.channel != channel || !row.BendArticulation(n.code)) continue;
        DWORD end = n.out.start + n.out.length;
        if (n.fromInput) end = std::max(end, n.in.start + n.in.length);
        spans.push_back({n.out.start, end});
    }
    return spans;
}

// The song's bends stay outside the notes of a bend articulation: where the
// song moves the wheel and holds it (10 ticks or more at 480 a quarter), the
// output's wheel is where the song's is once the tick has sounded, or, where
// no note of the channel sounds then, by the next note-on.
inline ::testing::AssertionResult SongBendsKeptElsewhere(const scriptharness::Run& run, int channel, const OrchRow& row,
                                                         int listed = 3) {
    const std::vector<scriptjudge::ChannelState> in = scriptjudge::DecodeChannel(run.in, channel);
    const std::vector<scriptjudge::ChannelState> out = scriptjudge::DecodeChannel(run.out, channel);
    const auto spans = OrchBendNotes(run, channel, row);
    const auto bends = run.in.Of(channel, 0xE0);
    const WORD inDiv = run.in.division ? run.in.division : 480;
    scriptjudge::Failures failures(listed);
    for (size_t i = 0; i < bends.size(); ++i) {
        const auto* e = bends[i];
        if (i + 1 < bends.size() && (bends[i + 1]->time - e->time) * 480 < 10u * inDiv) continue;
        const DWORD at = scriptharness::OutputTicks(run, e->time);
        // A bend articulation's note takes the song's bend off itself and puts
        // the level back at its end.
        const bool under = std::any_of(spans.begin(), spans.end(), [&](const std::pair<DWORD, DWORD>& s) {
            return at >= s.first && at <= s.second;
        });
        if (under) continue;
        const int want = scriptjudge::StateAt(in, e->time).bend, got = scriptjudge::StateAt(out, at).bend;
        if (want == got) continue;
        // A wheel moved while no note of the channel sounds is heard from the
        // next note-on: there the output's must be the song's.
        DWORD next = 0;
        bool silent = true;
        for (const HarnessNote& n : run.notes) {
            if (n.channel != channel) continue;
            if (n.out.start < at && n.out.start + n.out.length > at) silent = false;
            if (n.out.start >= at && (next == 0 || n.out.start < next)) next = n.out.start;
        }
        if (silent && next != 0 && scriptjudge::StateAt(in, bandjudge::InputTick(run, next)).bend == want &&
            scriptjudge::StateAt(out, next).bend == want)
            continue;
        failures.Add("the song's bend " + std::to_string(want - 8192) + " at " + std::to_string(e->time) + " (out " +
                     std::to_string(at) + ") is " + std::to_string(got - 8192));
    }
    return failures.Result("song bends lost", bends.size());
}

// A scoop only on the song's scoop: at the note-on the song's bend lies below
// centre and rises after it, within half a beat. A held bend the song lets
// back before the note-on (or on it) is no rise into the note. (The note-on's
// tick and the next: the engine cuts a song's ticks to its own.)
inline ::testing::AssertionResult ScoopsOnASongScoop(const scriptharness::Run& run, int channel, const OrchRow& row,
                                                     int listed = 3) {
    const std::vector<scriptjudge::ChannelState> in = scriptjudge::DecodeChannel(run.in, channel);
    const WORD inDiv = run.in.division ? run.in.division : 480;
    scriptjudge::Failures failures(listed);
    size_t judged = 0;
    for (const HarnessNote& n : run.notes) {
        if (!n.fromInput || n.channel != channel || !row.scoop.count(n.code)) continue;
        ++judged;
        const DWORD start = bandjudge::InputTick(run, n.in.start);
        int lowest = std::min(scriptjudge::StateAt(in, start).bend, scriptjudge::StateAt(in, start + 1).bend);
        bool rises = false;
        for (const scriptjudge::ChannelState& s : in) {
            if (s.time <= start || s.time > start + inDiv / 2) continue;
            rises = rises || s.bend > lowest;
            lowest = std::min(lowest, s.bend);
        }
        const int atOn = std::min(scriptjudge::StateAt(in, start).bend, scriptjudge::StateAt(in, start + 1).bend);
        if (atOn >= 8192 || !rises)
            failures.Add("scoop on key " + std::to_string(n.in.key) + " at input " + std::to_string(start) +
                         ": the song's bend at its note-on " + std::to_string(atOn - 8192) +
                         (rises ? "" : ", no rise after it"));
    }
    return failures.Result("scoops without the song's scoop", judged);
}


// Each chord's notes with a bend articulation, and the channel's next chord
// start after it (input ticks; the song's end when none).
inline DWORD OrchNextChordInput(const scriptharness::Run& run,
                                const std::vector<std::vector<const HarnessNote*>>& chords, size_t i) {
    if (i + 1 < chords.size()) return bandjudge::InputTick(run, chords[i + 1].front()->in.start);
    return ~DWORD(0);
}

// A scoop lands where the song's rise goes: after its note-on the output's
// bend under a scoop note is the highest level the song's bend reaches in
// the note's first half (its rise's end; the centre for a scoop into the
// note's own pitch), within 6 cents, however slowly the song rises; or the
// centre, where the song brings the note to within 1/4 semitone of its pitch
// in its second half (a rise past the pitch and back, a dip rising on to a
// few cents under it).
inline ::testing::AssertionResult ScoopsEndAtTheirPitch(const scriptharness::Run& run, int channel, const OrchRow& row,
                                                        int listed = 3) {
    const std::vector<scriptjudge::ChannelState> in = scriptjudge::DecodeChannel(run.in, channel);
    const std::vector<scriptjudge::ChannelState> out = scriptjudge::DecodeChannel(run.out, channel);
    scriptjudge::Failures failures(listed);
    size_t judged = 0;
    for (const HarnessNote& n : run.notes) {
        if (!n.fromInput || n.channel != channel || !row.scoop.count(n.code)) continue;
        ++judged;
        const DWORD start = bandjudge::InputTick(run, n.in.start), end = bandjudge::InputTick(run, n.in.start + n.in.length);
        const DWORD middle = start + (end - start) / 2;
        double top = scriptjudge::StateAt(in, start + 1).Offset();
        for (const scriptjudge::ChannelState& s : in)
            if (s.time > start + 1 && s.time <= middle) top = std::max(top, s.Offset());
        // A rise that the song brings on to the note's pitch, or back to it,
        // after the middle (within 1/4 semitone of the centre, or across it):
        // the note sounds at its own pitch.
        double low = top, high = top;
        for (const scriptjudge::ChannelState& s : in)
            if (s.time > middle && s.time < end) low = std::min(low, s.Offset()), high = std::max(high, s.Offset());
        const double near = scriptjudge::kAtPitch;
        const bool backToPitch = std::abs(top) > near && low <= near && high >= -near;
        const double got = scriptjudge::StateAt(out, n.out.start + n.out.length / 2).Offset();
        if (std::abs(got - top) > 0.06 && !(backToPitch && std::abs(got) <= 0.06)) {
            std::ostringstream what;
            what << "scoop on key " << n.in.key << " at input " << start << " sounds " << std::lround(got * 100)
                 << " cents off its key, where the song's rise reaches " << std::lround(top * 100);
            failures.Add(what.str());
        }
    }
    return failures.Result("scoops held off the pitch the song rises to", judged);
}

// A fall belongs to the chord whose own sounding the song's bend falls in:
// between a fall chord's note-on and the channel's next note-on the song's
// bend goes a semitone or more below its level at the note-on.
inline ::testing::AssertionResult FallsOnTheFallingNote(const scriptharness::Run& run, int channel, const OrchRow& row,
                                                        int listed = 3) {
    const std::vector<scriptjudge::ChannelState> in = scriptjudge::DecodeChannel(run.in, channel);
    const auto chords = OrchChords(run, row);
    scriptjudge::Failures failures(listed);
    size_t judged = 0;
    for (size_t i = 0; i < chords.size(); ++i) {
        if (std::none_of(chords[i].begin(), chords[i].end(), [&](const HarnessNote* n) {
                return n->channel == channel && row.fall.count(n->code) != 0;
            }))
            continue;
        ++judged;
        const DWORD start = bandjudge::InputTick(run, chords[i].front()->in.start);
        const DWORD next = OrchNextChordInput(run, chords, i);
        const double level = scriptjudge::StateAt(in, start + 1).Offset();
        double lowest = level;
        for (const scriptjudge::ChannelState& s : in)
            if (s.time > start && s.time < next) lowest = std::min(lowest, s.Offset());
        if (lowest > level - 1.0)
            failures.Add("fall on the " + OrchChordText(chords[i], run) + ": the song's bend does not fall before " +
                         (next == ~DWORD(0) ? std::string("the end") : "the next note-on at input " + std::to_string(next)));
    }
    return failures.Result("falls on a note the song does not bend down", judged);
}

// The winds tongue and the voices sing a repeated key anew: a chord that
// holds a key of the chord before it, that note sounding up to 1/8 beat (56
// engine ticks, a margin below the scripts' 60) before its start, takes no
// legato code. (A key that comes back after another, as in a turn, is no
// repeat.)
inline ::testing::AssertionResult RepeatedKeyNeverLegato(const scriptharness::Run& run, const OrchRow& row,
                                                         int listed = 3) {
    if (row.family == "strings" || row.legato.empty()) return ::testing::AssertionSuccess();
    const long within = long(56 * OrchScale(run));
    const auto chords = OrchChords(run, row);
    scriptjudge::Failures failures(listed);
    size_t repeated = 0;
    for (size_t i = 1; i < chords.size(); ++i) {
        const long at = long(chords[i].front()->in.start);
        const bool repeats = std::any_of(chords[i].begin(), chords[i].end(), [&](const HarnessNote* n) {
            return std::any_of(chords[i - 1].begin(), chords[i - 1].end(), [&](const HarnessNote* m) {
                return m->in.key == n->in.key && at - long(m->in.start + m->in.length) <= within;
            });
        });
        if (!repeats) continue;
        ++repeated;
        if (std::any_of(chords[i].begin(), chords[i].end(), [&](const HarnessNote* n) { return row.legato.count(n->code) != 0; }))
            failures.Add("a repeated key legato: " + OrchChordText(chords[i], run));
    }
    return failures.Result("repeated keys legato", repeated);
}

// Strings: a stroke a player counts stays struck. A note whose key was last
// struck 110 ms or more before it (at the song's tempo there: slower than
// about nine strokes a second; a tremolo is ten or more), or never, starts an
// output note of its key at its own time (up to 34 engine ticks ahead, as
// the strings play ahead), not tied into the note before.
inline ::testing::AssertionResult CountedStrokesStayStruck(const scriptharness::Run& run, int channel,
                                                           const OrchRow& row, int listed = 3) {
    if (row.family != "strings") return ::testing::AssertionSuccess();
    const WORD inDiv = run.in.division ? run.in.division : 480;
    std::map<int, std::vector<DWORD>> struck;
    for (const HarnessNote& n : run.notes) struck[n.out.key].push_back(n.out.start);
    const double scale = OrchScale(run);
    std::map<int, DWORD> last;
    scriptjudge::Failures failures(listed);
    size_t judged = 0;
    std::vector<Note> input = phrasorcoretest::NotesOf(run.in, channel);
    std::stable_sort(input.begin(), input.end(), [](const Note& a, const Note& b) { return a.start < b.start; });
    for (const Note& n : input) {
        const auto before = last.find(n.key);
        const bool counted = before == last.end() ||
                             double(n.start - before->second) * 60000.0 / (double(inDiv) * OrchTempoAt(run.in, n.start)) >= 110.0;
        last[n.key] = n.start;
        if (!counted) continue;
        ++judged;
        const long at = long(scriptharness::OutputTicks(run, n.start));
        const auto& starts = struck[n.key];
        if (std::none_of(starts.begin(), starts.end(), [&](DWORD s) {
                return long(s) >= at - long(34 * scale) && long(s) <= at + long(2 * scale);
            }))
            failures.Add("counted stroke " + scriptjudge::Describe(n) + " not struck (out " + std::to_string(at) + ")");
    }
    return failures.Result("counted strokes tied", judged);
}

// Strings: the voices of a double stop that the next chord strikes again
// take one articulation from their first stroke: all tremolo or none (a held
// note beside them, not struck again, keeps its own).
inline ::testing::AssertionResult DoubleStopsTakeOneArticulation(const scriptharness::Run& run, const OrchRow& row,
                                                                 int listed = 3) {
    if (row.family != "strings") return ::testing::AssertionSuccess();
    const auto chords = OrchChords(run, row);
    scriptjudge::Failures failures(listed);
    size_t judged = 0;
    for (size_t i = 0; i + 1 < chords.size(); ++i) {
        std::set<int> again;
        for (const HarnessNote* n : chords[i + 1]) again.insert(n->in.key);
        size_t voices = 0, tremolo = 0;
        for (const HarnessNote* n : chords[i]) {
            if (!again.count(n->in.key)) continue;
            ++voices;
            tremolo += row.tremolo.count(n->code);
        }
        if (voices < 2) continue;
        ++judged;
        if (tremolo != 0 && tremolo != voices) failures.Add("double stop split: " + OrchChordText(chords[i], run));
    }
    return failures.Result("double stops split between tremolo and struck", judged);
}

// Every controller of the song on the part's channel but the expression
// (judged by OrchExpressionKept) and the bank select (the voice's) is kept
// as the conversion without a script (`plain`) keeps it: after each of
// plain's controller ticks the output holds plain's value (the output may
// write it up to two engine ticks ahead), whatever the script writes there.
inline ::testing::AssertionResult EveryControllerKept(const scriptharness::Run& run, const scriptharness::Run& plain,
                                                      int channel, int listed = 3) {
    // The output's events of each controller, in time order.
    std::map<int, std::vector<std::pair<DWORD, int>>> out;
    for (const auto* e : run.out.Of(channel, 0xB0)) out[e->data1].push_back({e->time, e->data2});
    const auto inForce = [&out](int number, DWORD tick) {
        const auto& events = out[number];
        const auto after = std::upper_bound(events.begin(), events.end(), std::make_pair(tick, 128));
        return after == events.begin() ? -1 : std::prev(after)->second;
    };
    const auto plainEvents = plain.out.Of(channel, 0xB0);
    scriptjudge::Failures failures(listed);
    size_t judged = 0;
    for (size_t i = 0; i < plainEvents.size(); ++i) {
        const auto* e = plainEvents[i];
        if (e->data1 == 11 || e->data1 == 0 || e->data1 == 32) continue;
        // The last of plain's events of that controller at that tick.
        bool later = false;
        for (size_t j = i + 1; j < plainEvents.size() && plainEvents[j]->time == e->time; ++j)
            later = later || plainEvents[j]->data1 == e->data1;
        if (later) continue;
        ++judged;
        if (inForce(e->data1, e->time) != e->data2)
            failures.Add("the song's controller " + std::to_string(e->data1) + " = " + std::to_string(e->data2) +
                         " at out " + std::to_string(e->time) + " is " + std::to_string(inForce(e->data1, e->time)));
    }
    return failures.Result("song controllers lost", judged);
}

// The input notes not heard at their pitch that the conversion without a
// script (`plain`) hears, but those the voice plays with a bend articulation.
// A note played ahead (a slow attack, a groove move) may be heard either way:
// with the song's pitches moved ahead with it, or at the song's pitch of each
// moment (the song's bends stay where they are).
inline ::testing::AssertionResult OrchNotesHeard(const scriptharness::Run& run, const scriptharness::Run& plain,
                                                 int channel, const OrchRow& row, int listed = 3) {
    std::set<std::pair<DWORD, int>> plainLost, bent, atTheirTime;
    for (const Note& n : familyjudge::NotesNotHeard(plain, channel, false)) plainLost.insert({n.start, n.key});
    for (const HarnessNote& n : run.notes)
        if (n.fromInput && row.BendArticulation(n.code)) bent.insert({n.in.start, n.in.key});
    for (const Note& n : familyjudge::NotesNotHeard(run, channel, row.Folds(), 0)) atTheirTime.insert({n.start, n.key});
    // Played ahead by up to 30 engine ticks (the strings' earliest start), which
    // the song's ticks may round down: a margin of 4.
    constexpr long kOrchAhead = 34;
    scriptjudge::Failures failures(listed);
    const std::vector<Note> input = phrasorcoretest::NotesOf(run.in, channel);
    for (const Note& n : familyjudge::NotesNotHeard(run, channel, row.Folds(), kOrchAhead)) {
        if (plainLost.count({n.start, n.key}) || !atTheirTime.count({n.start, n.key}) ||
            bent.count({scriptharness::OutputTicks(run, n.start), n.key}))
            continue;
        failures.Add("not heard: input " + scriptjudge::Describe(n) + " (out from " +
                     std::to_string(scriptharness::OutputTicks(run, n.start)) + ")");
    }
    return failures.Result("notes not heard", input.size());
}

// A note played ahead of its written start (a slow attack started early)
// sounds from its note-on at the song's pitch for it: from the output's
// note-on up to the written start, while it sounds, the output's bend is the
// song's bend in force at the written start (within a cent), a bend the song
// sets ahead of the note (or on its tick) included. A note of a bend
// articulation plays its own bend (judged by the bend under it).
inline ::testing::AssertionResult NotesPlayedAheadAtTheSongsBend(const scriptharness::Run& run, int channel,
                                                                 const OrchRow& row, int listed = 3) {
    if (run.result != 1 || run.out.division == 0) return ::testing::AssertionFailure() << "not converted: " << run.message;
    const std::vector<scriptjudge::ChannelState> in = scriptjudge::DecodeChannel(run.in, channel);
    std::map<int, std::vector<scriptjudge::ChannelState>> out;
    scriptjudge::Failures failures(listed);
    size_t ahead = 0;
    for (const HarnessNote& n : run.notes) {
        if (!n.fromInput || n.out.start >= n.in.start || row.BendArticulation(n.code)) continue;
        ++ahead;
        if (!out.count(n.channel)) out[n.channel] = scriptjudge::DecodeChannel(run.out, n.channel);
        const std::vector<scriptjudge::ChannelState>& states = out[n.channel];
        const double want = scriptjudge::BendCentsAt(in, scriptjudge::InputTickOf(run, n.in.start));
        const DWORD until = std::min(n.in.start, n.out.start + n.out.length);
        std::set<DWORD> ticks = {n.out.start};
        scriptjudge::AddStateTimes(states, n.out.start, until, ticks);
        for (DWORD t : ticks) {
            const double heard = scriptjudge::BendCentsAt(states, t);
            if (std::fabs(heard - want) <= 1.0) continue;
            std::ostringstream what;
            what << scriptjudge::Describe(n.out) << " (code " << n.code << ", written at " << n.in.start
                 << ") under a bend of " << heard << " cents at " << t << ", the song's " << want << " for it";
            failures.Add(what.str());
            break;
        }
    }
    return failures.Result("notes played ahead off the song's bend", ahead);
}

// What the input rings under its sustain pedal past a note's key-up rings as
// long on the output (scriptjudge::MissedRings: a note played ahead and let
// up before the pedal comes down no longer rings), but what the conversion
// without a script (`plain`) misses too and a note of a bend articulation
// (it plays its own bend). The voices fold a part by octaves: not judged.
inline ::testing::AssertionResult OrchRingsKept(const scriptharness::Run& run, const scriptharness::Run& plain,
                                                int channel, const OrchRow& row, int listed = 3) {
    if (row.Folds()) return ::testing::AssertionSuccess();
    std::set<std::pair<DWORD, int>> plainMissed, bent;
    for (const scriptjudge::Missed& m : scriptjudge::MissedRings(plain, channel)) plainMissed.insert({m.note.start, m.note.key});
    for (const HarnessNote& n : run.notes)
        if (n.fromInput && row.BendArticulation(n.code)) bent.insert({n.in.start, n.in.key});
    scriptjudge::Failures failures(listed);
    for (const scriptjudge::Missed& m : scriptjudge::MissedRings(run, channel)) {
        if (plainMissed.count({m.note.start, m.note.key}) ||
            bent.count({scriptharness::OutputTicks(run, m.note.start), m.note.key}))
            continue;
        std::ostringstream what;
        what << "input " << scriptjudge::Describe(m.note) << " rings under the pedal but is not heard at pitch "
             << m.pitch << " at out " << m.at;
        failures.Add(what.str());
    }
    return failures.Result("ringing notes not heard", phrasorcoretest::NotesOf(run.in, channel).size());
}

// How many input notes starting from `from` to before `to` (480ths of a beat
// in a song of `division`) the run plays ahead of their written starts.
inline size_t NotesPlayedAheadIn(const scriptharness::Run& run, DWORD from, DWORD to, WORD division) {
    const DWORD outFrom = scriptharness::OutputTicks(run, from * division / 480);
    const DWORD outTo = scriptharness::OutputTicks(run, to * division / 480);
    size_t ahead = 0;
    for (const HarnessNote& n : run.notes)
        if (n.fromInput && n.in.start >= outFrom && n.in.start < outTo && n.out.start < n.in.start) ++ahead;
    return ahead;
}

// The engine's error list empty.
inline ::testing::AssertionResult OrchNoEngineError(const scriptharness::Run& run) {
    if (!run.errors.empty())
        return ::testing::AssertionFailure() << run.errors.size() << " engine errors, the first: "
                                             << Cp932ToUtf8(CString(run.errors.front().c_str()));
    return ::testing::AssertionSuccess();
}

// No same-key overlap the input lacked that the conversion without a script
// (`plain`) lacks too: an overlap the reading of the song's ticks makes by
// itself (a note-off on the tick of the next note-on, at a division the
// engine's ticks cut) is no script's doing.
inline ::testing::AssertionResult OrchNoNewOverlap(const scriptharness::Run& run, const scriptharness::Run& plain) {
    // An overlap by its notes' input keys and starts (output starts for created notes).
    const auto overlapsOf = [](const scriptharness::Run& r) {
        std::map<std::tuple<int, long, long>, std::string> found;
        for (const auto& pair : scriptjudge::OverlappingNotes(r)) {
            const HarnessNote& a = *pair.first;
            const HarnessNote& b = *pair.second;
            if (a.fromInput && b.fromInput && a.in.key == b.in.key &&
                std::max(a.in.start, b.in.start) < std::min(a.in.start + a.in.length, b.in.start + b.in.length))
                continue;
            const long from = a.fromInput ? long(a.in.start) : -1 - long(a.out.start);
            const long to = b.fromInput ? long(b.in.start) : -1 - long(b.out.start);
            found[{b.out.key, from, to}] = "key " + std::to_string(b.out.key) + ": " + scriptjudge::Describe(a.out) +
                                           " and " + scriptjudge::Describe(b.out);
        }
        return found;
    };
    const auto before = overlapsOf(plain);
    scriptjudge::Failures failures(3);
    size_t all = 0;
    for (const auto& o : overlapsOf(run)) {
        ++all;
        if (!before.count(o.first)) failures.Add(o.second);
    }
    return failures.Result("new same-key overlaps", all);
}

// The song's expression (CC 11) kept: each song event at its tick, or up to
// two engine ticks before it (the transfer writes a controller of a note's
// tick before the note), within `amount` (the attack step's raise) of its
// value (an event on a note-on of the part up to 30 engine ticks before it,
// with a note played ahead); at each note-on of the song's notes the value in
// force within `amount` of the song's at the input note's written start (a
// note played ahead starts under the song's level for it, not the one
// before). (A created note, as the sax's key noise under its swell, sounds
// under the expression its rule gives.) A fall lowers the expression over
// its note by rule (from its note-on on a note of half a beat or less): the
// song's events from a fall's note-on to a beat after its end, and a fall
// note's own note-on, are not judged.
inline ::testing::AssertionResult OrchExpressionKept(const scriptharness::Run& run, int channel, const OrchRow& row,
                                                     int amount, int listed = 3) {
    const std::vector<familyjudge::Level> in11 = familyjudge::Controller(run, run.in, channel, 11);
    std::vector<std::pair<DWORD, int>> out11;
    for (const auto* e : run.out.Of(channel, 0xB0))
        if (e->data1 == 11) out11.push_back({e->time, e->data2});
    std::vector<std::pair<DWORD, DWORD>> falls;
    for (const HarnessNote& n : run.notes)
        if (n.channel == channel && row.fall.count(n.code))
            falls.push_back({n.out.start, n.out.start + n.out.length + run.out.division});
    const DWORD early = 2 * run.out.division / 480;
    std::set<DWORD> onsets;
    for (const Note& n : phrasorcoretest::NotesOf(run.in, channel)) onsets.insert(n.start);
    scriptjudge::Failures failures(listed);
    for (const familyjudge::Level& l : in11) {
        const DWORD at = scriptharness::OutputTicks(run, l.time);
        if (std::any_of(falls.begin(), falls.end(),
                        [&](const std::pair<DWORD, DWORD>& f) { return at >= f.first && at <= f.second; }))
            continue;
        // An event on a note-on of the part may come with the note played ahead.
        const DWORD ahead = onsets.count(l.time) ? std::max(early, DWORD(30 * OrchScale(run))) : early;
        const bool kept = std::any_of(out11.begin(), out11.end(), [&](const std::pair<DWORD, int>& o) {
            return o.first <= at && o.first + ahead >= at && std::abs(o.second - l.value) <= amount;
        });
        if (!kept)
            failures.Add("the song's expression " + std::to_string(l.value) + " at " + std::to_string(l.time) + " (out " +
                         std::to_string(at) + ") gone");
    }
    // A note played ahead (a slow attack) takes the expression of its own
    // note-on in the song.
    for (const HarnessNote& n : run.notes) {
        if (n.channel != channel || !n.fromInput || row.fall.count(n.code)) continue;
        int got = 127;
        for (const auto& o : out11)
            if (o.first <= n.out.start) got = o.second;
        const DWORD from = bandjudge::InputTick(run, std::max(n.in.start, n.out.start));
        const int want = familyjudge::InForce(in11, long(from));
        if (std::abs(got - want) > amount)
            failures.Add("key " + std::to_string(n.out.key) + " at " + std::to_string(n.out.start) + " (input " +
                         std::to_string(from) + ") under expression " +
                         std::to_string(got) + ", the song's " + std::to_string(want));
    }
    return failures.Result("the song's expression changed", in11.size() + out11.size());
}

// Every judge of a run of `row` over the part on `channel`, beside the
// conversion without a script (`plain`, to the row's target). The failures'
// texts; none when it passes.
inline std::vector<std::string> OrchFaults(const scriptharness::Run& run, const scriptharness::Run& plain, int channel,
                                           const OrchRow& row) {
    if (run.result != 1) return {"not converted: " + run.message};
    const int amount = bandjudge::ExpressionStepAmount(scriptharness::LibraryScript(row.name.c_str()));
    std::vector<std::string> faults;
    for (const ::testing::AssertionResult& r :
         {OrchNoEngineError(run), OrchNotesHeard(run, plain, channel, row), OrchNoNewOverlap(run, plain),
          OrchExpressionKept(run, channel, row, amount), ChordsTakeOneArticulation(run, row),
          PhraseStartsNotLegato(run, channel, row), BendFlatUnderBendArticulations(run, channel, row),
          SongBendsKeptElsewhere(run, channel, row), NotesPlayedAheadAtTheSongsBend(run, channel, row),
          ScoopsOnASongScoop(run, channel, row),
          ScoopsEndAtTheirPitch(run, channel, row), FallsOnTheFallingNote(run, channel, row),
          scriptjudge::NoNoteHeldOffPitch(run, channel, row.Folds(), 3),
          scriptjudge::NoNoteHeldBentOffTheSong(run, channel, row.Folds(), 3),
          OrchRingsKept(run, plain, channel, row),
          RepeatedKeyNeverLegato(run, row), CountedStrokesStayStruck(run, channel, row),
          DoubleStopsTakeOneArticulation(run, row), EveryControllerKept(run, plain, channel),
          row.family == "sax" || row.family == "debug" ? RestrikesPlayedOnce(run, row) : ::testing::AssertionSuccess(),
          EvenPartGrowlsByPosition(run, channel, row),
          row.family == "popVocal" ? ::testing::AssertionSuccess()
                                   : bandjudge::NotesOnTheirVoice(run, channel, bandjudge::RowVoice(row.name)),
          bandjudge::OtherChannelsKept(run, channel),
          songvoicejudge::SongVoicePlaysTheSong(run, channel, bandjudge::RowVoice(row.name), run.out.division / 8).result})
        if (!r) faults.push_back(r.message());
    return faults;
}

}  // namespace orchjudge
