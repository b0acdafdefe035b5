#pragma once
// Judges of a converted family part (strings, brass, trumpet, tenor sax, choir,
// pop vocal and the guitars that share their expression step), read from a
// script harness run: the song's expression (CC 11) kept, no same-key overlap
// the input lacked, one articulation code for the notes of one chord, and every
// input note heard at its pitch (by the shared judge's synthesizer). Also a
// small-song builder that adds expression events to a family phrase.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FamilySongs.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "SmfBuild.h"

namespace familyjudge {

using scriptharness::HarnessNote;

// The target a row's family converts to (what the worker hands the core).
inline scriptharness::Target FamilyTarget(const std::string& family) {
    scriptharness::Target t;
    if (family == "strings") {
        t.program = 46;
        t.kind = 2;
    } else if (family == "brass") {
        t.program = 54;
        t.kind = 3;
    } else if (family == "trumpet") {
        t.program = 56;
        t.kind = 3;
        t.kindFlag = 0;
    } else if (family == "sax" || family == "debug") {
        t.program = 58;
        t.kind = 4;
    } else if (family == "choir") {
        t.program = 54;
        t.kind = 5;
    } else if (family == "popVocal") {
        t.program = 100;
        t.kind = 5;
    }
    return t;
}

// The amount a script's attack-and-release step shifts the expression by
// (`none` when it has no such step).
inline int ExpressionStepAmount(const scriptharness::Script& script, int none = 0) {
    static const std::regex step(R"(CArticExpStresContCcNoteCreRel2\(.*,\s*(-?[0-9]+)\)\s*$)");
    bool inStep = false;
    for (const std::string& line : script) {
        if (line.rfind("#name:", 0) == 0) inStep = line == "#name:CaribAttakReleaseTime";
        std::smatch m;
        if (inStep && std::regex_search(line, m, step)) return std::abs(std::stoi(m[1]));
    }
    return none;
}

// A run written by hand (480 a quarter): the input part, the output part on
// channel 0, the input note each output note comes from (-1: none) and, when
// given, each output note's code.
inline scriptharness::Run HandRun(const std::vector<familysongs::SongNote>& in,
                                  const std::vector<familysongs::SongBend>& inBends,
                                  const std::vector<familysongs::SongNote>& out,
                                  const std::vector<familysongs::SongBend>& outBends, const std::vector<int>& from,
                                  const std::vector<LONG>& codes = {}) {
    familysongs::Phrase inPhrase, outPhrase;
    inPhrase.notes = in;
    inPhrase.bends = inBends;
    outPhrase.notes = out;
    outPhrase.bends = outBends;
    scriptharness::Run run;
    run.result = 1;
    run.in = phrasorcoretest::ReadSmf(familysongs::Song(inPhrase));
    run.out = phrasorcoretest::ReadSmf(familysongs::Song(outPhrase));
    for (size_t i = 0; i < out.size(); ++i) {
        HarnessNote h;
        h.out = {out[i].start, out[i].key, out[i].velocity, out[i].length};
        h.channel = 0;
        if (!codes.empty()) h.code = codes[i];
        if (from[i] >= 0) {
            const familysongs::SongNote& n = in[size_t(from[i])];
            h.fromInput = true;
            h.in = {n.start, n.key, n.velocity, n.length};
        }
        run.notes.push_back(h);
    }
    return run;
}

// An expression event of a small song: time (480 per quarter) and value.
struct Level {
    DWORD time;
    int value;
};

// The phrase's song (as familysongs::Song: tempo, voice, a bend range of 12)
// with the expression events on its channel; note-offs, then the expression,
// then note-ons at one tick.
inline smfbuild::Bytes SongWithExpression(const familysongs::Phrase& p, const std::vector<Level>& expression) {
    std::vector<smfbuild::TimedEvent> events = familysongs::Events(p);
    for (const Level& l : expression)
        events.push_back({l.time, smfbuild::kControlRank, {BYTE(0xB0 | (p.channel & 0x0F)), 11, BYTE(l.value)}});
    return smfbuild::Format0(std::move(events), familysongs::kBeat);
}

// A file time of the run's output in the input's ticks (the output may start
// whole bars later and have another resolution): the last song tick written
// at or before it (scriptjudge::InputTickOf); before the song's start, below 0.
inline long InputTicks(const scriptharness::Run& run, DWORD outTime) {
    if (long(outTime) < run.shift) return (long(outTime) - run.shift) * long(run.in.division) / long(run.out.division);
    return long(scriptjudge::InputTickOf(run, outTime));
}

// The controller events `controller` of `channel`, in input ticks, in file order.
inline std::vector<Level> Controller(const scriptharness::Run& run, const phrasorcoretest::Smf& smf, int channel,
                                     int controller) {
    std::vector<Level> out;
    const bool isOut = &smf == &run.out;
    for (const auto* e : smf.Of(channel, 0xB0))
        if (e->data1 == controller) out.push_back({DWORD(isOut ? InputTicks(run, e->time) : long(e->time)), e->data2});
    return out;
}

// The value in force at `time`: the last event at or before it, 127 (the
// expression's default) before the first.
inline int InForce(const std::vector<Level>& events, long time) {
    int value = 127;
    for (const Level& l : events)
        if (long(l.time) <= time) value = l.value;
    return value;
}

// What the expression step may do to the song's expression: every song event
// stays where it is with a value at most `amount` away, and at every note-on
// of the part the value in force is at most `amount` away from the song's.
// Returns the faults found, one a line (empty: none).
inline std::string ExpressionFaults(const scriptharness::Run& run, int channel, int amount) {
    std::ostringstream faults;
    const std::vector<Level> in = Controller(run, run.in, channel, 11);
    const std::vector<Level> out = Controller(run, run.out, channel, 11);
    std::multimap<DWORD, int> outAt;
    for (const Level& l : out) outAt.insert({l.time, l.value});
    for (const Level& l : in) {
        const auto range = outAt.equal_range(l.time);
        bool kept = false;
        for (auto i = range.first; i != range.second; ++i) kept = kept || std::abs(i->second - l.value) <= amount;
        if (!kept) faults << "song event at " << l.time << " (" << l.value << ") gone\n";
    }
    for (const HarnessNote& n : run.notes) {
        if (!n.fromInput) continue;
        const long at = InputTicks(run, n.out.start);
        const int got = InForce(out, at), want = InForce(in, at);
        if (std::abs(got - want) > amount)
            faults << "note " << n.out.key << " at " << at << ": expression " << got << ", song " << want << "\n";
    }
    return faults.str();
}

// Same-key overlaps of the output that the input lacked: two output notes of
// one key on one channel sounding together (scriptjudge::OverlappingNotes)
// where the input notes they come from did not overlap (or one of them is no
// input note). Returns them, one a line.
inline std::string NewSameKeyOverlaps(const scriptharness::Run& run) {
    std::ostringstream faults;
    for (const auto& pair : scriptjudge::OverlappingNotes(run)) {
        const HarnessNote& a = *pair.first;
        const HarnessNote& b = *pair.second;
        const bool inputOverlapped =
            a.fromInput && b.fromInput && a.in.key == b.in.key &&
            std::max(a.in.start, b.in.start) < std::min(a.in.start + a.in.length, b.in.start + b.in.length);
        if (!inputOverlapped) faults << "key " << b.out.key << ": " << a.out << " and " << b.out << "\n";
    }
    return faults.str();
}

// The input notes' chords: notes (of the input) starting within `spread` ticks
// of the chord's previous note (with `whileSounding`, as the strings and the
// sax take a chord, also while every earlier note of it still sounds: a fast
// turn whose notes end as the next starts is no chord). Chords whose notes'
// classes (`classOf` a code) differ are returned, a chord a line.
template <class ClassOf>
std::string SplitChords(const scriptharness::Run& run, DWORD spread, ClassOf classOf, bool whileSounding = false) {
    std::vector<const HarnessNote*> notes;
    for (const HarnessNote& n : run.notes)
        if (n.fromInput) notes.push_back(&n);
    std::stable_sort(notes.begin(), notes.end(),
                     [](const HarnessNote* a, const HarnessNote* b) { return a->in.start < b->in.start; });
    std::ostringstream faults;
    const DWORD k = run.out.division / familysongs::kBeat ? run.out.division / familysongs::kBeat : 1;
    size_t head = 0;
    for (size_t i = 1; i <= notes.size(); ++i) {
        bool joins = i < notes.size() && notes[i]->in.start - notes[i - 1]->in.start <= spread * k;
        for (size_t j = head; joins && whileSounding && j < i; ++j)
            joins = notes[j]->in.start == notes[i]->in.start || notes[j]->in.start + notes[j]->in.length > notes[i]->in.start;
        if (joins) continue;
        for (size_t j = head + 1; j < i; ++j)
            if (classOf(notes[j]->code) != classOf(notes[head]->code)) {
                faults << "chord at " << notes[head]->in.start << ":";
                for (size_t m = head; m < i; ++m) faults << " " << notes[m]->in.key << "=" << notes[m]->code;
                faults << "\n";
                break;
            }
        head = i;
    }
    return faults.str();
}

// The input notes of `channel` (input ticks) not heard at their pitch in the
// run's output, as a synthesizer plays it (the shared judge's decoding: keys,
// bends, the RPN 0 range; the song's own bends are part of the pitch): from the
// note's start plus `late` ticks (480 a quarter; no later than its middle) to
// its middle, on the part's channel or its strings' channels. A note whose
// output starts earlier (by up to `early` ticks: a slow attack played ahead) is
// judged over that window moved earlier by as much. A silence of up to 2 ticks
// before the pitch sounds again (a repeat re-attacked) loses nothing. With
// `octaves` a pitch in another octave counts (choir and vocal ranges fold a part
// by octaves). The shared judge's listening (scriptjudge::MissedNotes) with
// these options; unlike an instrument part's, a later strike of the key does
// not end the window, and the input's own silences excuse nothing.
inline std::vector<phrasorcoretest::Note> NotesNotHeard(const scriptharness::Run& run, int channel, bool octaves,
                                                        long early = 30, long late = 30) {
    if (run.result != 1) return scriptjudge::NotesAsPlayedOf(run.in, channel);
    scriptjudge::Options o;
    o.octaves = octaves;
    o.earlyTicks = early;
    o.lateTicks = late;
    o.reattackTicks = 2;
    o.laterStrikeEnds = false;
    o.inputSilenceExcuses = false;
    std::vector<phrasorcoretest::Note> lost;
    for (const scriptjudge::Missed& m : scriptjudge::MissedNotes(run, channel, o)) lost.push_back(m.note);
    return lost;
}

// The input notes a script loses to the ear: not heard at their pitch in its
// run though heard in `plain`, the same part converted without a script ("Empty":
// what the conversion itself keeps). Returns them, one a line.
inline std::string LostNotes(const scriptharness::Run& run, const scriptharness::Run& plain, int channel, bool octaves) {
    std::set<std::pair<DWORD, int>> plainLost;
    for (const phrasorcoretest::Note& n : NotesNotHeard(plain, channel, false)) plainLost.insert({n.start, n.key});
    std::ostringstream faults;
    for (const phrasorcoretest::Note& n : NotesNotHeard(run, channel, octaves))
        if (!plainLost.count({n.start, n.key})) faults << "not heard: " << n << "\n";
    return faults.str();
}

}  // namespace familyjudge
