#pragma once
// The judges of a converted guitar, bass or drum part of a whole song (a band
// song, or a generated humanised part), beside the shared script judge
// (ScriptJudge.h: every note heard at its pitch, no new same-key overlap, no
// spread chord flattened):
//
//   NotesOnTheirVoice   every note of the part's channels sounds on exactly the
//                       song's voice (at that time) or the row's: bank MSB, LSB
//                       and program as a synthesizer selects them (the bank
//                       registers taken by each program change, in file order).
//   ControllersKept     the song's expression (CC 11) events stay, at their
//                       ticks, within what the script's attack step may shift
//                       them by; where the song moves the pitch wheel the
//                       output's wheel is where the song's is.
//   OtherChannelsKept   every other channel of the song sounds as before: its
//                       note-ons, and each key sounding over the same stretches.
//   CreatedNotesOnSilentKeys (ScriptJudge.h) no note the script creates
//                       sounds together with a note of its key on its channel
//                       (a note let up under the sustain pedal still rings).
//   RingingNotesInTune  (ScriptJudge.h) no bend pulls a note the pedal rings
//                       off its pitch.
//   RingsWhereTheInputRang (ScriptJudge.h) a note the input's pedal rings past
//                       its key-up rings as long on the output.
//   ChordsMutedWhole    a guitar's chord (onsets within 1/8 beat) takes one
//                       decision, muted, dead or open.
//   PulseKept           a merging bass, or a guitar bending joined notes into
//                       one, attacks a beat note at least as long as the note
//                       before it; a bass keeps a merged run in one hand
//                       position (within 7 semitones of its head, never back
//                       on a key it left, no step back after a step wider than
//                       a fourth).
//   DrumNotesKept       a drum script keeps every hit but its row's drum note
//                       set, at its start, on its key (a kit's hi-hats on the
//                       opening steps, an expanded brush's snares on its
//                       stroke keys).
//   SongVoicePlaysTheSong (SongVoiceJudge.h) every note on the song's voice is
//                       a note of the song's at its written key and velocity,
//                       within a guitar stroke's spread (1/6 beat) of its
//                       start, ending where the song's does.
//
// The row's voice is the voice of the first algorithm-table row naming the
// script; the conversion targets it as the program's worker does (kind 0 for
// guitars and basses, 6 for drum kits), at the program's resolution of 240.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "BandSongs.h"
#include "FamilyJudge.h"
#include "FilledVoiceTables.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "SongVoiceJudge.h"
#include "data/AlgorithmTable.h"
#include "data/VoiceAddressTable.h"

namespace bandjudge {

using bandsongs::Voice;
using phrasorcoretest::Note;

// The voice of the first algorithm-table row that names the script.
inline Voice RowVoice(const std::string& script) {
    FillVoiceTables();
    for (int row = 0; row < kFirstGroupRow; ++row) {
        if (AlgorithmTable[row].algorithmId.str() != script) continue;
        const LONG index = AlgorithmTable[row].voiceIndex;
        if (index < 0 || index >= kVoiceCount) continue;
        const VoiceAddress& v = VoiceAddressTable[index];
        return {v.bankMsb, v.bankLsb, v.program};
    }
    ADD_FAILURE() << "no algorithm row plays the script " << script;
    return {};
}

// What the worker hands the core for the script's row.
inline scriptharness::Target RowTarget(const std::string& script) {
    const Voice v = RowVoice(script);
    scriptharness::Target t;
    t.bankMsb = BYTE(v.msb);
    t.bankLsb = BYTE(v.lsb);
    t.program = BYTE(v.program);
    t.kind = v.msb == kDrumKitBankMsb ? 6 : 0;
    t.ticks = 240;
    return t;
}

// An output tick in the input song's ticks (0 before the song's start): the
// last song tick written at or before it (scriptjudge::InputTickOf).
inline DWORD InputTick(const scriptharness::Run& run, DWORD outTick) { return scriptjudge::InputTickOf(run, outTick); }

// Whether `voice` is the song's voice of `channel` where an output tick
// stands: at InputTick, or, where the tick falls between two song ticks (the
// file's ticks are finer than the output's, or of another size), at either.
inline bool SongVoiceAround(const scriptharness::Run& run, int channel, DWORD outTick, const Voice& voice) {
    if (voice == bandsongs::VoiceAt(run.in, channel, InputTick(run, outTick))) return true;
    if (long(outTick) < run.shift || run.out.division == 0) return false;
    const WORD inDiv = run.in.division ? run.in.division : 480;
    const uint64_t scaled = (uint64_t(outTick) - uint64_t(run.shift)) * inDiv;
    const DWORD below = DWORD(scaled / run.out.division);
    return scaled % run.out.division != 0 && (voice == bandsongs::VoiceAt(run.in, channel, below) ||
                                              voice == bandsongs::VoiceAt(run.in, channel, below + 1));
}

// Every note of the part's channel and of its strings' channels sounds on the
// row's voice or on the song's voice of the channel at that time (a note the
// engine's coarser tick moved back from the tick where the song sets its
// voice, the part's first note on its set-up's tick among them, is on it).
inline ::testing::AssertionResult NotesOnTheirVoice(const scriptharness::Run& run, int channel, const Voice& row,
                                                    int listed = 3) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    std::vector<int> targets = {channel};
    targets.insert(targets.end(), run.stringChannels.begin(), run.stringChannels.end());
    scriptjudge::Failures failures(listed);
    size_t notes = 0;
    for (int ch : targets) {
        for (const bandsongs::StruckNote& n : bandsongs::StruckNotes(run.out, ch)) {
            ++notes;
            if (n.voice == row) continue;
            if (SongVoiceAround(run, channel, n.time, n.voice)) continue;
            const DWORD at = InputTick(run, n.time);
            const Voice song = bandsongs::VoiceAt(run.in, channel, at);
            std::ostringstream what;
            what << "key " << n.key << " at " << n.time << " (input " << at << ") on channel " << ch << " plays "
                 << n.voice << ": the row's is " << row << ", the song's " << song;
            failures.Add(what.str());
        }
    }
    return failures.Result("notes on a third voice", notes);
}

using familyjudge::ExpressionStepAmount;

// The song's CC 11 events stay (within `amount`), and its bends stay: where
// the song moves the wheel and holds it, the output's wheel on the channel is
// where the song's is once the tick has sounded (a synthesizer's view: a
// centre bend before any other is no event).
inline ::testing::AssertionResult ControllersKept(const scriptharness::Run& run, int channel, int amount,
                                                  int listed = 3) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    scriptjudge::Failures failures(listed);
    // The expression: each song event at its tick, or up to two engine ticks
    // before it (the transfer writes a controller of a note's tick before the
    // note), within `amount` of its value; at each note-on of the part the
    // value in force within `amount` of the song's.
    const std::vector<familyjudge::Level> in11 = familyjudge::Controller(run, run.in, channel, 11);
    std::vector<std::pair<DWORD, int>> out11;
    for (const auto* e : run.out.Of(channel, 0xB0))
        if (e->data1 == 11) out11.push_back({e->time, e->data2});
    const DWORD early = 2 * run.out.division / 480;
    for (const familyjudge::Level& l : in11) {
        const DWORD at = scriptharness::OutputTicks(run, l.time);
        const bool kept = std::any_of(out11.begin(), out11.end(), [&](const std::pair<DWORD, int>& o) {
            return o.first <= at && o.first + early >= at && std::abs(o.second - l.value) <= amount;
        });
        if (!kept)
            failures.Add("the song's expression " + std::to_string(l.value) + " at " + std::to_string(l.time) + " (out " +
                         std::to_string(at) + ") gone");
    }
    for (const Note& n : phrasorcoretest::NotesOf(run.out, channel)) {
        int got = 127;
        for (const auto& o : out11)
            if (o.first <= n.start) got = o.second;
        const int want = familyjudge::InForce(in11, long(InputTick(run, n.start)));
        if (std::abs(got - want) > amount)
            failures.Add("key " + std::to_string(n.key) + " at " + std::to_string(n.start) + " under expression " +
                         std::to_string(got) + ", the song's " + std::to_string(want));
    }
    const std::vector<scriptjudge::ChannelState> in = scriptjudge::DecodeChannel(run.in, channel);
    const std::vector<scriptjudge::ChannelState> out = scriptjudge::DecodeChannel(run.out, channel);
    // A bend the song holds for less than 10 ticks (at 480 a quarter) is a
    // point of a curve, which the transfer may thin: not judged alone.
    const auto bends = run.in.Of(channel, 0xE0);
    const WORD inDiv = run.in.division ? run.in.division : 480;
    for (size_t i = 0; i < bends.size(); ++i) {
        const auto* e = bends[i];
        if (i + 1 < bends.size() && (bends[i + 1]->time - e->time) * 480 < 10u * inDiv) continue;
        const DWORD at = scriptharness::OutputTicks(run, e->time);
        const int want = scriptjudge::StateAt(in, e->time).bend, got = scriptjudge::StateAt(out, at).bend;
        if (want != got)
            failures.Add("the song's bend " + std::to_string(want - 8192) + " at " + std::to_string(e->time) + " (out " +
                         std::to_string(at) + ") is " + std::to_string(got - 8192));
    }
    return failures.Result("song controllers lost", bends.size() + run.in.Of(channel, 0xB0).size());
}

// Where each key of each channel sounds, as a synthesizer plays it (a
// note-off silences every sounding note of its key; controllers 120 and 123
// the channel; a key never let go sounds to the song's last event): per
// (channel, key) the (start, end) of each stretch, the ticks mapped by
// `tick`. The note-offs of one tick come before its note-ons (the tracks of a
// file give no order to the events of one tick).
template <class Tick>
std::map<std::pair<int, int>, std::vector<std::pair<DWORD, DWORD>>> Sounding(const phrasorcoretest::Smf& smf,
                                                                             Tick tick) {
    std::vector<const phrasorcoretest::SmfEvent*> events;
    for (const phrasorcoretest::SmfEvent& e : smf.events)
        if (e.Channel() >= 0) events.push_back(&e);
    std::stable_sort(events.begin(), events.end(), [](const phrasorcoretest::SmfEvent* a, const phrasorcoretest::SmfEvent* b) {
        return std::make_pair(a->time, a->IsNoteOn()) < std::make_pair(b->time, b->IsNoteOn());
    });
    std::map<std::pair<int, int>, std::vector<std::pair<DWORD, DWORD>>> stretches;
    std::map<std::pair<int, int>, DWORD> since;  // the keys sounding, from when
    for (const phrasorcoretest::SmfEvent* e : events) {
        const int ch = e->Channel();
        if (e->IsNoteOn()) {
            since.insert({{ch, e->data1}, tick(e->time)});
        } else if (e->IsNoteOff()) {
            const auto s = since.find({ch, e->data1});
            if (s == since.end()) continue;
            stretches[s->first].push_back({s->second, tick(e->time)});
            since.erase(s);
        } else if (e->Kind() == 0xB0 && (e->data1 == 120 || e->data1 == 123)) {
            for (auto s = since.lower_bound({ch, 0}); s != since.end() && s->first.first == ch;) {
                stretches[s->first].push_back({s->second, tick(e->time)});
                s = since.erase(s);
            }
        }
    }
    const DWORD last = smf.events.empty() ? 0 : smf.events.back().time;
    for (const auto& s : since) stretches[s.first].push_back({s.second, tick(last)});
    return stretches;
}

// Every other channel with notes sounds as in the song: the same note-ons
// (time, key, velocity) and each key sounding over the same stretches.
inline ::testing::AssertionResult OtherChannelsKept(const scriptharness::Run& run, int channel) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    // The other channels pass the engine by: their ticks scaled directly.
    const WORD inDiv = run.in.division ? run.in.division : 480;
    const auto outTick = [&](DWORD t) { return DWORD(uint64_t(t) * run.out.division / inDiv + uint64_t(run.shift)); };
    const auto want = Sounding(run.in, outTick);
    const auto got = Sounding(run.out, [](DWORD t) { return t; });
    for (int ch : phrasorcoretest::ChannelsWithNotes(run.in)) {
        if (ch == channel) continue;
        std::multiset<std::tuple<DWORD, int, int>> in, out;
        for (const Note& n : phrasorcoretest::NotesOf(run.in, ch)) in.insert({outTick(n.start), n.key, n.velocity});
        for (const Note& n : phrasorcoretest::NotesOf(run.out, ch)) out.insert({n.start, n.key, n.velocity});
        if (in != out)
            return ::testing::AssertionFailure() << "channel " << ch + 1 << ": " << out.size() << " note-ons for the song's "
                                                 << in.size() << " or at other ticks, keys or velocities";
        for (auto key = want.lower_bound({ch, 0}); key != want.end() && key->first.first == ch; ++key) {
            const auto g = got.find(key->first);
            if (g != got.end() && g->second == key->second) continue;
            for (size_t i = 0; i < key->second.size(); ++i)
                if (g == got.end() || i >= g->second.size() || g->second[i] != key->second[i])
                    return ::testing::AssertionFailure()
                           << "channel " << ch + 1 << " key " << key->first.second << ": the song sounds it from "
                           << key->second[i].first << " to " << key->second[i].second << ", the output "
                           << (g == got.end() || i >= g->second.size()
                                   ? std::string("not")
                                   : "from " + std::to_string(g->second[i].first) + " to " +
                                         std::to_string(g->second[i].second));
        }
    }
    return ::testing::AssertionSuccess();
}

// Which input notes of a guitar or bass run need not be heard, each by a rule
// a player follows:
// - a note of at most about half a beat tied into a slide note (the slide
//   plays it);
// - a strike whose key the input strikes again on its tick for longer (a
//   strike of no length before the held one: one held note to a
//   synthesizer), where that longer strike is played;
// - a note whose key the input strikes again while it sounds, no later than
//   the lateness after its start, where that strike is played: the later
//   strike carries the key's pitch (a stroke may play a doubled key on either
//   strike, a few ticks late) and is judged for it, also when the engine reads
//   both strikes on one tick (a tick apart in a song of 960 a beat);
// - a note the run deleted by rule: a key from 96 (off a high run, or every
//   such key in a bass), a second note of a key whose other strike nearby is
//   played, a seventh string of a chord of more than six keys.
// A key of a chord whose every strike is deleted otherwise is a lost pitch.
class Excused {
public:
    Excused(const scriptharness::Run& run, int channel, long late, bool guitar) {
        for (size_t i = 0; i < run.droppedInput.size(); ++i) {
            const auto& marks = run.droppedExpressions[i];
            const std::pair<DWORD, int> at = {run.droppedInput[i].start, run.droppedInput[i].key};
            if (std::find(marks.begin(), marks.end(), "CArticExpArrayTie") != marks.end()) ++tied_[at];
            else if (std::find(marks.begin(), marks.end(), "CArticExpDel") != marks.end()) ++deleted_[at];
        }
        for (const Note& n : phrasorcoretest::NotesOf(run.in, channel)) {
            ++struck_[{scriptharness::OutputTicks(run, n.start), n.key}];
            notes_.push_back(n);
        }
        // The rules read the notes as the file pairs them; a note is excused
        // as the judges read it, as a keyboard plays it.
        const std::vector<DWORD> keyUps = scriptjudge::PlayedKeyUps(notes_);
        std::map<std::pair<DWORD, int>, int> seen;
        for (size_t i = 0; i < notes_.size(); ++i) {
            const Note& n = notes_[i];
            const std::pair<DWORD, int> at = {scriptharness::OutputTicks(run, n.start), n.key};
            const int k = seen[at]++;
            // A slide plays quick passing notes only: a note longer than
            // about half a beat tied into one is a lost note, and so is a
            // key from 96 (a guitar row that keeps such keys plays them on
            // the song's own voice, which has no slide).
            const Note played = {n.start, n.key, n.velocity, keyUps[i] - n.start};
            const bool quick = uint64_t(played.length) * 480 <= uint64_t(kQuickMost) * Division(run);
            if ((k < tied_[at] && quick && n.key < 96) || (n.key >= 96 && !guitar)) {
                excused_.insert(Id(played));
                continue;
            }
            const bool allDeleted = deleted_[at] >= struck_[at];
            bool heldBy = false, livingNear = false;
            std::set<int> chord;  // the keys under 96 struck within 1/8 beat
            for (const Note& m : notes_) {
                if (long(m.start) + late < long(n.start)) continue;
                if (long(m.start) > long(n.start) + late) break;
                const std::pair<DWORD, int> mat = {scriptharness::OutputTicks(run, m.start), m.key};
                if (m.key < 96 && std::labs(long(m.start) - long(n.start)) * 480 <= 60L * long(Division(run)))
                    chord.insert(m.key);
                // (A strike a tick later that the engine reads on the same
                // tick is a doubling of the note: it carries the pitch too.)
                // (A strike whose key is struck again on its tick, longer: a
                // strike of no length before the held one is the held note
                // to a synthesizer, and a doubled key's shorter strike lies
                // inside its longer one. A file pairs a note-off with the
                // key's first open note, so the strike of no length can read
                // a tick long when a note of its key still sounds.)
                if (m.key == n.key && m.length > n.length && m.start == n.start &&
                    deleted_[mat] + tied_[mat] < struck_[mat])
                    heldBy = true;
                if (m.key != n.key || (mat == at && m.start <= n.start)) continue;
                const bool living = deleted_[mat] + tied_[mat] < struck_[mat];
                livingNear = livingNear || living;
                if (living && m.start > n.start && m.start < n.start + n.length) heldBy = true;
            }
            if (heldBy || (allDeleted && (n.key >= 96 || livingNear || chord.size() > 6))) excused_.insert(Id(played));
        }
    }
    bool operator()(const Note& n) const { return excused_.count(Id(n)) != 0; }

private:
    static constexpr DWORD kQuickMost = 300;  // ticks at 480 a quarter
    static WORD Division(const scriptharness::Run& run) { return run.in.division ? run.in.division : 480; }
    static std::tuple<DWORD, int, int, DWORD> Id(const Note& n) { return {n.start, n.key, n.velocity, n.length}; }
    std::map<std::pair<DWORD, int>, int> tied_, deleted_, struck_;
    std::vector<Note> notes_;
    std::set<std::tuple<DWORD, int, int, DWORD>> excused_;
};

// The judge of a guitar run: the notes excused above need not be heard; a
// stroke strikes its last string less than 80 ticks late.
inline scriptjudge::Options GuitarOptions(const scriptharness::Run& run, int channel) {
    scriptjudge::Options o;
    o.lateTicks = 80;
    o.listed = 3;
    const Excused excused(run, channel, o.lateTicks * (run.in.division ? run.in.division : 480) / 480, true);
    o.deletedByRule = [excused](const Note& n) { return excused(n); };
    return o;
}

// The judge of a bass run: the notes excused above (every key from 96) need
// not be heard; a note merged into a run's bent note rings at its pitch past
// its key-up as the input's does.
inline scriptjudge::Options BassOptions(const scriptharness::Run& run, int channel) {
    scriptjudge::Options o;
    o.listed = 3;
    o.mergedNotesRing = true;
    const Excused excused(run, channel, o.lateTicks * (run.in.division ? run.in.division : 480) / 480, false);
    o.deletedByRule = [excused](const Note& n) { return excused(n); };
    return o;
}

// The drum hits of the part: every input hit but those of the row's drum
// note set (`erased`) has its output note at its start, on its key, but a
// kit's hi-hats (42, 44, 46) on the opening steps (`stepKey` - 1 ..
// `stepKey` + 5) and an expanded brush's snares (38, 40) on its stroke keys.
inline ::testing::AssertionResult DrumNotesKept(const scriptharness::Run& run, int channel, const std::set<int>& erased,
                                                int stepKey, bool hiHats, bool brushSnares, int listed = 3) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    std::multiset<std::pair<DWORD, int>> paired;
    scriptjudge::Failures failures(listed);
    for (const scriptharness::HarnessNote& n : run.notes) {
        if (!n.fromInput) continue;
        paired.insert({n.in.start, n.in.key});
        const bool hat = n.in.key == 42 || n.in.key == 44 || n.in.key == 46;
        const bool snare = n.in.key == 38 || n.in.key == 40;
        std::ostringstream what;
        if (n.out.start != n.in.start) what << "moved to " << n.out.start;
        else if (hiHats && hat && (n.out.key < stepKey - 1 || n.out.key > stepKey + 5)) what << "on key " << n.out.key;
        else if (!(hiHats && hat) && !(brushSnares && snare) && n.out.key != n.in.key) what << "on key " << n.out.key;
        if (!what.str().empty()) failures.Add("hit " + scriptjudge::Describe(n.in) + " " + what.str());
    }
    const std::vector<Note> input = phrasorcoretest::NotesOf(run.in, channel);
    for (const Note& n : input) {
        if (erased.count(n.key)) continue;
        // The engine rounds a song's ticks to its own, the output's ticks
        // from those: a tick or two off the scaled input tick.
        const DWORD at = scriptharness::OutputTicks(run, n.start), slack = 2 * run.out.division / 480 + 1;
        auto found = paired.lower_bound({at > slack ? at - slack : 0, n.key});
        while (found != paired.end() && (found->second != n.key || found->first + slack < at) && found->first <= at + slack)
            ++found;
        if (found != paired.end() && found->second == n.key && found->first <= at + slack) paired.erase(found);
        else failures.Add("hit " + scriptjudge::Describe(n) + " (input ticks) lost");
    }
    return failures.Result("drum hits changed", input.size());
}

// The mute and dead codes of a guitar script's row (-1: none).
inline std::pair<int, int> MuteAndDeadCodes(const std::string& script) {
    static const std::vector<makescripts::ManifestRow> rows =
        ManifestRowsOf({"nylon", "steel", "twelve", "clean", "amp", "otherGtr"});
    for (const makescripts::ManifestRow& row : rows) {
        if (row.name != script) continue;
        const auto code = [&](const char* role) {
            const auto s = row.switches.find(role);
            return s == row.switches.end() ? -1 : std::atoi(s->second.c_str());
        };
        return {code("mute"), code("dead")};
    }
    return {-1, -1};
}

// A player mutes a chord with the whole hand: the notes of one chord (input
// onsets within 1/8 beat of its first, each sounding when the next starts;
// keys under 96) take one decision, muted, dead or open.
inline ::testing::AssertionResult ChordsMutedWhole(const scriptharness::Run& run, const std::string& script,
                                                   int listed = 3) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    const std::pair<int, int> codes = MuteAndDeadCodes(script);
    const auto decision = [&](LONG code) {
        return code == codes.first ? "muted" : code == codes.second ? "dead" : "open";
    };
    std::vector<const scriptharness::HarnessNote*> notes;
    for (const scriptharness::HarnessNote& n : run.notes)
        if (n.fromInput && n.in.key < 96) notes.push_back(&n);
    std::stable_sort(notes.begin(), notes.end(), [](const auto* a, const auto* b) { return a->in.start < b->in.start; });
    const DWORD window = run.out.division / 8;
    scriptjudge::Failures failures(listed);
    size_t chords = 0;
    for (size_t i = 0; i < notes.size();) {
        size_t j = i + 1;
        while (j < notes.size() && notes[j]->in.start <= notes[i]->in.start + window &&
               notes[j - 1]->in.start + notes[j - 1]->in.length > notes[j]->in.start)
            ++j;
        if (j - i >= 2) {
            ++chords;
            std::set<std::string> taken;
            for (size_t k = i; k < j; ++k) taken.insert(decision(notes[k]->code));
            if (taken.size() > 1) {
                std::ostringstream what;
                what << "chord at " << notes[i]->in.start << ":";
                for (size_t k = i; k < j; ++k) what << " " << notes[k]->in.key << " " << decision(notes[k]->code);
                failures.Add(what.str());
            }
        }
        i = j;
    }
    return failures.Result("chords muted in part", chords);
}

// A merging bass, or a guitar that bends or slides joined notes into one,
// keeps the pulse: a note on a beat (within 1/32 beat) that lasts at least as
// long as the note before it is attacked, not merged into the run before it
// by a bend. A bass's merged run also stays in one hand position: within 7
// semitones of its head, never back on a key it has left (the return to a
// pedal is plucked), and a step wider than a fourth is a slide one way, never
// followed by a step back.
inline ::testing::AssertionResult PulseKept(const scriptharness::Run& run, int channel, bool guitar = false,
                                            int listed = 3) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    const WORD inDiv = run.in.division ? run.in.division : 480;
    const std::vector<std::string> joins =
        guitar ? std::vector<std::string>{"CArticExpArraySlurPb", "CArticExpPitchGtrBend", "CArticExpPitchGtrSlide"}
               : std::vector<std::string>{"CArticExpArraySlurPb"};
    const auto joining = [&](const std::vector<std::string>& marks) {
        return std::any_of(marks.begin(), marks.end(),
                           [&](const std::string& m) { return std::find(joins.begin(), joins.end(), m) != joins.end(); });
    };
    const std::vector<Note> input = scriptjudge::NotesAsPlayedOf(run.in, channel);
    std::multimap<std::pair<DWORD, int>, const Note*> byOut;
    for (const Note& n : input) byOut.insert({{scriptharness::OutputTicks(run, n.start), n.key}, &n});
    // The heads: output notes of input notes that carry a merge.
    std::vector<const scriptharness::HarnessNote*> heads;
    for (const scriptharness::HarnessNote& h : run.notes)
        if (h.fromInput && joining(h.expressions)) heads.push_back(&h);
    scriptjudge::Failures failures(listed);
    size_t merged = 0;
    std::map<const scriptharness::HarnessNote*, std::vector<const Note*>> runs;  // each head's merged notes
    for (size_t i = 0; i < run.droppedInput.size(); ++i) {
        if (!joining(run.droppedExpressions[i])) continue;
        ++merged;
        const Note& out = run.droppedInput[i];
        const auto found = byOut.find({out.start, out.key});
        if (found == byOut.end()) continue;
        const Note& n = *found->second;
        // The note before it on the channel.
        const Note* before = nullptr;
        for (const Note& m : input)
            if (m.start < n.start && (!before || m.start >= before->start)) before = &m;
        const DWORD offBeat = n.start % inDiv, slack = inDiv / 32;
        const bool onBeat = offBeat <= slack || inDiv - offBeat <= slack;
        if (onBeat && before && n.length >= before->length)
            failures.Add("the beat note " + scriptjudge::Describe(n) + " after " + scriptjudge::Describe(*before) +
                         " is merged, not " + (guitar ? "picked" : "plucked"));
        if (guitar) continue;
        // Its head: the last head that starts before it and still sounds.
        const scriptharness::HarnessNote* head = nullptr;
        for (const auto* h : heads)
            if (h->in.start < out.start && h->out.start + h->out.length >= out.start &&
                (!head || h->in.start >= head->in.start))
                head = h;
        if (!head) continue;
        runs[head].push_back(&n);
        if (std::abs(head->in.key - n.key) > 7)
            failures.Add("the merged note " + scriptjudge::Describe(n) + " is " + std::to_string(n.key - head->in.key) +
                         " semitones from its run's head " + std::to_string(head->in.key));
    }
    for (auto& r : runs) {
        std::vector<const Note*>& notes = r.second;
        std::stable_sort(notes.begin(), notes.end(), [](const Note* a, const Note* b) { return a->start < b->start; });
        std::vector<int> keys = {r.first->in.key};
        for (const Note* n : notes) keys.push_back(n->key);
        for (size_t k = 1; k < keys.size(); ++k) {
            const Note& n = *notes[k - 1];
            const int step = keys[k] - keys[k - 1];
            const bool back = keys[k] != keys[k - 1] &&
                              std::find(keys.begin(), keys.begin() + long(k) - 1, keys[k]) != keys.begin() + long(k) - 1;
            // The note after a merged step wider than a fourth, when it
            // follows less than a quarter beat after its end (a key from 96,
            // which the basses delete, is none).
            const Note* after = nullptr;
            for (const Note& m : input)
                if (m.key < 96 && m.start > n.start && (!after || m.start < after->start)) after = &m;
            if (after && after->start >= n.start + n.length + inDiv / 4) after = nullptr;
            const bool wideThenBack = std::abs(step) > 5 && after && (after->key - n.key) * step < 0;
            if (back || wideThenBack)
                failures.Add("the merged note " + scriptjudge::Describe(n) + " of the run from " +
                             std::to_string(r.first->in.key) +
                             (back ? " returns to a key the run left" : " is a slide wider than a fourth stepped back from"));
        }
    }
    return failures.Result("pulse lost to merges", merged);
}

// The engine's error list stays empty, but for the warning that a part's
// strings found no channel of their own, where the song leaves none free of
// channel messages (the strings then stay on the part's channel, as the
// program's documentation says).
inline ::testing::AssertionResult NoEngineErrorButNoFreeChannel(const scriptharness::Run& run) {
    std::set<int> used;
    for (const phrasorcoretest::SmfEvent& e : run.in.events)
        if (e.Channel() >= 0) used.insert(e.Channel());
    scriptharness::Run rest;
    for (const std::string& e : run.errors)
        if (!(used.size() == 16 && e.rfind("CArticCoreMN SetLayer", 0) == 0)) rest.errors.push_back(e);
    return scriptjudge::NoEngineError(rest);
}

// Every judge of a guitar or bass run of `script` (the part on `channel`):
// the engine's error list, the ear (ScriptJudge.h, no note held off the pitch
// the song's bend brings it to, nor off the song's pitch where the song holds
// it bent, among them), the voices, the song's
// controllers, the other channels. The failures' texts; none when it passes.
inline std::vector<std::string> MelodicFaults(const scriptharness::Run& run, int channel, const std::string& script,
                                              bool guitar) {
    if (run.result != 1) return {"not converted: " + run.message};
    const scriptjudge::Options options = guitar ? GuitarOptions(run, channel) : BassOptions(run, channel);
    const scriptharness::Script lines = scriptharness::LibraryScript(script.c_str());
    std::vector<std::string> faults;
    for (const ::testing::AssertionResult& r :
         {NoEngineErrorButNoFreeChannel(run), scriptjudge::NotesHeard(run, channel, options),
          scriptjudge::NoNewOverlaps(run, channel, options), scriptjudge::SpreadsKept(run, channel, options),
          NotesOnTheirVoice(run, channel, RowVoice(script)), ControllersKept(run, channel, ExpressionStepAmount(lines)),
          OtherChannelsKept(run, channel), scriptjudge::CreatedNotesOnSilentKeys(run),
          scriptjudge::RingingNotesInTune(run, channel, options), scriptjudge::RingsWhereTheInputRang(run, channel, options),
          scriptjudge::NoNoteHeldOffPitch(run, channel, false, 3),
          scriptjudge::NoNoteHeldBentOffTheSong(run, channel, false, 3),
          guitar ? ChordsMutedWhole(run, script) : ::testing::AssertionSuccess(), PulseKept(run, channel, guitar),
          songvoicejudge::SongVoicePlaysTheSong(run, channel, RowVoice(script), run.out.division / 6).result})
        if (!r) faults.push_back(r.message());
    return faults;
}

}  // namespace bandjudge
