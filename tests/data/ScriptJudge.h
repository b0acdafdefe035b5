#pragma once
// The script judge: does a converted part sound at least as good as its input?
// It listens to the output the way a synthesizer plays it and compares with the
// input part, whatever the script did on the way (merges, bends, strings on
// channels of their own, created notes). Three checks:
//
//   NotesHeard     every input note of the part (but those the caller names as
//                  deleted by rule) is heard at its pitch, within half a
//                  semitone, from its start (plus `lateTicks`) to its middle
//                  (a note shorter than twice `lateTicks` at its middle only,
//                  or, rung on by the pedal, at the middle of its sound up to
//                  `lateTicks` after its start) (or to `lateTicks` before the
//                  input strikes its key again) on
//                  one of the target channels: the part's own and the channels
//                  its strings took (`Run::stringChannels`). Only where the
//                  input itself sounds the note: what the input silences (a
//                  doubled key cut by the shorter note's off) may stay silent.
//                  A note still held when the input strikes its key again
//                  within `lateTicks` is heard in that strike.
//                  (Options change how it listens: octaves, slow attacks
//                  played ahead, re-attacks; MissedNotes lists what it misses.)
//   NoNewOverlaps  no two notes of one key overlap on a target channel unless
//                  the input has an overlap of that key within a beat of it.
//   SpreadsKept    a chord the input spreads (onsets at most `spreadTicks` apart,
//                  not all on one tick, each note still sounding when the next
//                  starts) does not come out with all its notes on one tick.
//
// `Judge` runs all three. Beside them, judges of the harness's pairing of each
// output note with its input note: EveryNoteAccountedFor (no input note lost
// but by a deletion or join, no output note but those created),
// NoSameKeyOverlap (no two notes of one key sounding together on a channel),
// NotesOffPitch (each paired note at its input note's pitch at the note-on)
// and NoEngineError. Use:
//
//   const scriptharness::Run run = scriptharness::ConvertChannel(song, ch, script, target, seed);
//   EXPECT_TRUE(scriptjudge::Judge(run, ch));                        // nothing deleted by rule
//   scriptjudge::Options o;
//   o.deletedByRule = [](const phrasorcoretest::Note& n) { return n.key >= 96; };
//   EXPECT_TRUE(scriptjudge::Judge(run, ch, o));
//
// The synthesizer: per channel, note-on and note-off per key in file order (a
// note-off silences every sounding note of its key, as most synthesizers do, so
// an overlap that cuts a note is heard as silence), the sustain pedal
// (controller 64 at 64 or more: a key let up while it is down sounds on until
// it rises, or until the key is struck again), pitch bend 0..16383 around
// 8192, the bend range by RPN 0 (controllers 101/100 = 0/0, then data entry 6 in
// semitones and 38 in cents; 2 semitones until set; a data entry after an NRPN
// or another RPN is not the range), controller 121 recentres the bend, lifts
// the pedal and deselects the parameter, 120 and 123 silence the channel. The
// input part is decoded the same way, so a song's own bends and pedal are part
// of what is to be heard.
//
// Beside them, the judges of notes that ring under the pedal past their
// key-up (ringing on the output channel the note came out on, until the pedal
// rises or the input strikes its key again):
//   CreatedNotesOnSilentKeys  no created note strikes a key that still rings;
//   RingingNotesInTune        no bend moves a ringing note off its pitch (but
//                             the note the bend joins into);
//   RingsWhereTheInputRang    what the input rings under its pedal the output
//                             rings too (but the notes deleted or joined by rule).
// And NoNoteHeldOffPitch: where the song's bend brings a sounding note to its
// pitch and holds it near there, the output sounds it at its pitch or at the
// song's (no level of the song's bend held on after the song leaves it); and
// NoNoteHeldBentOffTheSong: a note the song holds bent sounds at the song's
// pitch (neither at its written key nor at another level). A listener hears a
// pitch within 1/4 semitone (kAtPitch) as that pitch.
// The song's notes are read as a keyboard plays them (NotesAsPlayedOf): one
// voice per key, a strike of a held key ends the held note there.
// Ticks: input ticks in the engine's 480 a quarter (cut to whole ticks, as
// the engine reads a song), then in the output's division, + `Run::shift`;
// an output tick is read back as the last song tick written at or before it
// (InputTickOf).
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ScriptHarness.h"
#include "platform/Text.h"

namespace scriptjudge {

using phrasorcoretest::Note;
using phrasorcoretest::Smf;

struct Options {
    // Input notes (input ticks) the script deletes by rule; they need not be heard.
    // A rule that depends on a note's neighbours (a chord voiced down to six
    // strings) can capture the input part: NotesAsPlayedOf(run.in, ch).
    std::function<bool(const Note&)> deletedByRule;
    // How late (input ticks at 480 a quarter, scaled to the song) an output may
    // start a note: a groove or strum moves onsets. The check begins there (or at
    // the middle, for a note shorter than twice that).
    long lateTicks = 30;
    // The widest onset step (input ticks at 480 a quarter) of a spread chord.
    long spreadTicks = 40;
    // How many failures a result lists.
    int listed = 5;
    // How NotesHeard listens, beside the lateness. The defaults judge a part
    // by its own instrument; a voice family (FamilyJudge.h) folds the part by
    // octaves and plays slow attacks ahead.
    // - A pitch in another octave counts.
    bool octaves = false;
    // - An output note that starts up to this much earlier (input ticks at 480
    //   a quarter) than its input note is judged over a window moved as much.
    long earlyTicks = 0;
    // - A silence of up to this much (same ticks) before the pitch sounds again
    //   (a repeat re-attacked) loses nothing.
    long reattackTicks = 0;
    // - A later strike of the note's key within it ends the note's window the
    //   lateness before that strike.
    bool laterStrikeEnds = true;
    // - Where the input itself does not sound the note's pitch (a doubled key
    //   cut by the shorter note's off), the output need not either.
    bool inputSilenceExcuses = true;
    // What rings past a key-up (RingsWhereTheInputRang): a note merged into a
    // run's bent note (a bass's slide or hammer-on) leaves its pitch by rule
    // only while its key is down; let up under the pedal, it rings at its
    // pitch as the input's does (the run's bend must not move on under it).
    bool mergedNotesRing = false;
};

// The state of one channel from a tick on.
struct ChannelState {
    DWORD time = 0;
    std::bitset<128> sounding;
    std::bitset<128> down;  // the keys struck and not yet let up
    bool pedal = false;     // the sustain pedal is down
    int bend = 8192;
    double range = 2.0;  // semitones for a full bend
    double Offset() const { return double(bend - 8192) / 8192.0 * range; }
};

// A channel's states in time order: one after the last event of each tick
// where something changed (the first state at tick 0 is the initial one).
inline std::vector<ChannelState> DecodeChannel(const Smf& smf, int channel) {
    std::vector<ChannelState> states(1);
    ChannelState s;
    int rpnMsb = 127, rpnLsb = 127;
    bool nrpn = false;
    double semis = 2.0, cents = 0.0;
    for (const auto& e : smf.events) {
        if (e.Channel() != channel) continue;
        const BYTE kind = e.Kind();
        if (kind == 0x90 && e.data2 != 0) {
            s.sounding.set(e.data1);
            s.down.set(e.data1);
        } else if (e.IsNoteOff()) {
            s.down.reset(e.data1);
            if (!s.pedal) s.sounding.reset(e.data1);
        } else if (kind == 0xE0) {
            s.bend = e.Bend();
        } else if (kind == 0xB0) {
            switch (e.data1) {
                case 101: rpnMsb = e.data2; nrpn = false; break;
                case 100: rpnLsb = e.data2; nrpn = false; break;
                case 99: case 98: nrpn = true; break;
                case 6:
                    if (!nrpn && rpnMsb == 0 && rpnLsb == 0) semis = e.data2, cents = 0;
                    break;
                case 38:
                    if (!nrpn && rpnMsb == 0 && rpnLsb == 0) cents = e.data2;
                    break;
                case 64:
                    s.pedal = e.data2 >= 64;
                    if (!s.pedal) s.sounding &= s.down;
                    break;
                case 121:
                    s.bend = 8192;
                    rpnMsb = rpnLsb = 127;
                    nrpn = false;
                    s.pedal = false;
                    s.sounding &= s.down;
                    break;
                case 120: case 123: s.sounding.reset(); break;
                default: break;
            }
            s.range = semis + cents / 100.0;
        } else {
            continue;
        }
        s.time = e.time;
        if (states.back().time == e.time) states.back() = s;
        else states.push_back(s);
    }
    return states;
}

// The state in force at `tick`.
inline const ChannelState& StateAt(const std::vector<ChannelState>& states, DWORD tick) {
    auto it = std::upper_bound(states.begin(), states.end(), tick,
                               [](DWORD t, const ChannelState& s) { return t < s.time; });
    return it == states.begin() ? states.front() : *(it - 1);
}

// Whether a channel state sounds `pitch` within half a semitone; with
// `octaves`, in any octave (a part folded into a voice's range).
inline bool Hears(const ChannelState& s, double pitch, bool octaves = false) {
    if (s.sounding.none()) return false;
    for (int k = 0; k < 128; ++k) {
        if (!s.sounding.test(size_t(k))) continue;
        double off = k + s.Offset() - pitch;
        if (octaves) off = std::remainder(off, 12.0);
        if (std::fabs(off) <= 0.5 + 1e-9) return true;
    }
    return false;
}

// When each key-up of a channel stops sounding: at the key-up itself, or, when
// the sustain pedal is down as the key is let up, where the pedal rises
// (controller 64 under 64, or 121) or the channel is silenced (120, 123); a
// pedal that never rises holds the key to the song's last event. A strike of
// the key in the meantime takes the sound over: the caller cuts there, at the
// strikes it counts.
class Releases {
public:
    Releases(const Smf& smf, int channel) {
        std::vector<std::pair<int, DWORD>> held;  // keys let up under the pedal, not yet released
        bool pedal = false;
        const auto release = [&](DWORD at) {
            for (const auto& h : held) Extend(h, at);
            held.clear();
        };
        for (const auto& e : smf.events) {
            if (e.Channel() != channel) continue;
            if (e.IsNoteOff()) {
                if (pedal) held.push_back({e.data1, e.time});
                Extend({e.data1, e.time}, e.time);
            } else if (e.Kind() == 0xB0 && e.data1 == 64) {
                pedal = e.data2 >= 64;
                if (!pedal) release(e.time);
            } else if (e.Kind() == 0xB0 && e.data1 == 121) {
                pedal = false;
                release(e.time);
            } else if (e.Kind() == 0xB0 && (e.data1 == 120 || e.data1 == 123)) {
                release(e.time);
            }
        }
        release(smf.events.empty() ? 0 : smf.events.back().time);
    }
    // Where the key-up of `key` at `tick` stops sounding (`tick` when the
    // channel lets no key up there).
    DWORD End(int key, DWORD tick) const {
        const auto found = ends_.find({key, tick});
        return found == ends_.end() ? tick : std::max(tick, found->second);
    }

private:
    void Extend(const std::pair<int, DWORD>& keyUp, DWORD at) {
        DWORD& end = ends_[keyUp];
        end = std::max(end, at);
    }
    std::map<std::pair<int, DWORD>, DWORD> ends_;  // (key, key-up tick) -> end of its sound
};

// Where a note that starts at `start` and is let up at `keyUp` stops ringing:
// its release, cut at the first of `strikes` (starts of its key, in order)
// after its start, but never before its key-up.
inline DWORD RingEnd(const Releases& releases, int key, DWORD start, DWORD keyUp, const std::vector<DWORD>& strikes) {
    DWORD end = releases.End(key, keyUp);
    const auto next = std::upper_bound(strikes.begin(), strikes.end(), start);
    if (next != strikes.end()) end = std::min(end, *next);
    return std::max(end, keyUp);
}

// The times of the states strictly between `from` and `to` (states in time order).
inline void AddStateTimes(const std::vector<ChannelState>& states, DWORD from, DWORD to, std::set<DWORD>& ticks) {
    auto it = std::upper_bound(states.begin(), states.end(), from,
                               [](DWORD t, const ChannelState& s) { return t < s.time; });
    for (; it != states.end() && it->time < to; ++it) ticks.insert(it->time);
}

// The bend in cents in force once every event up to `tick` (inclusive) has sounded.
inline double BendCentsAt(const std::vector<ChannelState>& states, DWORD tick) {
    return StateAt(states, tick).Offset() * 100.0;
}

// The song tick an output tick stands for (0 before the song's start): the
// last song tick the conversion writes at or before it
// (scriptharness::OutputTicks), so the song's state there is what the output
// has been given by then. The engine's tick cuts a song tick down: an event
// on an odd tick of a song at 192 or 384 a quarter comes out up to an engine
// tick before the tick's exact place, and is read back on its own tick, not
// on the one before.
inline DWORD InputTickOf(const scriptharness::Run& run, DWORD outTick) {
    if (long(outTick) < run.shift || run.out.division == 0) return 0;
    const WORD inDiv = run.in.division ? run.in.division : 480;
    DWORD tick = DWORD((uint64_t(outTick) - uint64_t(run.shift)) * inDiv / run.out.division);
    while (scriptharness::OutputTicks(run, tick + 1) <= outTick) ++tick;
    return tick;
}

// Where a keyboard lets go each of `notes` (one channel's notes as a file
// pairs them, first in, first out), in their order: at its own key-up, or
// before it at the next strike of its key (which takes its voice over) or at
// the key-up of a note of its key struck before it and still held (which
// silences the key). Strikes of one key on one tick (players doubling a key)
// keep their own key-ups: where the shorter silences the longer, the song's
// own silence is heard.
inline std::vector<DWORD> PlayedKeyUps(const std::vector<Note>& notes) {
    std::map<int, std::vector<size_t>> byKey;
    for (size_t i = 0; i < notes.size(); ++i) byKey[notes[i].key].push_back(i);
    std::vector<DWORD> keyUps(notes.size());
    for (auto& key : byKey) {
        std::vector<size_t>& order = key.second;
        std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return notes[x].start < notes[y].start; });
        std::multiset<DWORD> held;  // the key-ups of the notes struck on earlier ticks
        for (size_t first = 0; first < order.size();) {
            const DWORD start = notes[order[first]].start;
            size_t last = first;
            while (last < order.size() && notes[order[last]].start == start) ++last;
            while (!held.empty() && *held.begin() <= start) held.erase(held.begin());
            DWORD cut = last < order.size() ? notes[order[last]].start : DWORD(-1);
            if (!held.empty()) cut = std::min(cut, *held.begin());
            for (size_t j = first; j < last; ++j) {
                const Note& n = notes[order[j]];
                keyUps[order[j]] = std::min(n.start + n.length, cut);
                held.insert(n.start + n.length);
            }
            first = last;
        }
    }
    return keyUps;
}

// The channel's notes as a keyboard plays them: those of NotesOf (the same
// starts, keys and velocities), each let go where PlayedKeyUps says, in
// (start, key) order. A key struck again while it is held ends the held note
// there, and the key-up the file pairs with the held note ends the new one: a
// note played half a beat reads half a beat, not up to the key-up the file
// pairs with it.
inline std::vector<Note> NotesAsPlayedOf(const Smf& smf, int channel) {
    std::vector<Note> notes = phrasorcoretest::NotesOf(smf, channel);
    const std::vector<DWORD> keyUps = PlayedKeyUps(notes);
    for (size_t i = 0; i < notes.size(); ++i) notes[i].length = keyUps[i] - notes[i].start;
    std::stable_sort(notes.begin(), notes.end());
    return notes;
}

// What a run is judged on: the part's notes and both sides decoded.
struct Listening {
    const scriptharness::Run& run;
    int channel;
    std::vector<int> targets;
    std::vector<Note> input;  // the part's input notes (input ticks)
    std::vector<ChannelState> inputStates;
    std::map<int, std::vector<ChannelState>> outputStates;
    Listening(const scriptharness::Run& r, int ch) : run(r), channel(ch) {
        targets.push_back(ch);
        targets.insert(targets.end(), r.stringChannels.begin(), r.stringChannels.end());
        input = NotesAsPlayedOf(r.in, ch);
        inputStates = DecodeChannel(r.in, ch);
        for (int t : targets) outputStates[t] = DecodeChannel(r.out, t);
    }
    DWORD Out(DWORD inTicks) const { return scriptharness::OutputTicks(run, inTicks); }
    long InTicks(long at480) const { return at480 * (run.in.division ? run.in.division : 480) / 480; }
};

class Failures {
public:
    explicit Failures(int listed) : listed_(listed) {}
    void Add(const std::string& what) {
        if (count_++ < listed_) text_ << "\n  " << what;
    }
    ::testing::AssertionResult Result(const char* check, size_t of) const {
        if (count_ == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << check << ": " << count_ << " of " << of << text_.str();
    }

private:
    int listed_;
    int count_ = 0;
    std::ostringstream text_;
};

inline std::string Describe(const Note& n) {
    std::ostringstream s;
    s << n;
    return s.str();
}

// The expression classes that take an input note off the output by rule: a
// deletion, or a join into the note before (a bass merge slurs by bend steps;
// a guitar also ties a slide run and bends or slides into the joined note).
inline const std::vector<std::string> kBassTakers = {"CArticExpDel", "CArticExpArraySlurPb"};
inline const std::vector<std::string> kGuitarTakers = {"CArticExpDel", "CArticExpArrayTie", "CArticExpPitchGtrBend",
                                                       "CArticExpPitchGtrSlide", "CArticExpArraySlurPb"};

// The expression classes that join the next note into a note by bending or
// sliding it there: the note they sit on leaves its pitch by rule.
inline const std::vector<std::string> kJoiners = {"CArticExpPitchGtrBend", "CArticExpPitchGtrSlide",
                                                  "CArticExpArraySlurPb"};

inline bool AnyOf(const std::vector<std::string>& marks, const std::vector<std::string>& classes) {
    return std::any_of(marks.begin(), marks.end(), [&](const std::string& m) {
        return std::find(classes.begin(), classes.end(), m) != classes.end();
    });
}

// The input notes (output start, key) that a rule run deleted or joined into
// another note, or joins the next note into: they leave their pitch, or the
// output, by rule. With `mergedKept`, a note merged into a run's bent note
// (dropped by CArticExpArraySlurPb alone) is not among them.
inline std::set<std::pair<DWORD, int>> TakenOrJoined(const scriptharness::Run& run, bool mergedKept = false) {
    std::set<std::pair<DWORD, int>> byRule;
    for (size_t i = 0; i < run.droppedInput.size(); ++i) {
        const std::vector<std::string>& marks = run.droppedExpressions[i];
        const bool merged = std::all_of(marks.begin(), marks.end(), [](const std::string& m) {
            return m != "CArticExpDel" && m != "CArticExpArrayTie" && m != "CArticExpPitchGtrBend" &&
                   m != "CArticExpPitchGtrSlide";
        });
        if (AnyOf(marks, kGuitarTakers) && !(mergedKept && merged))
            byRule.insert({run.droppedInput[i].start, run.droppedInput[i].key});
    }
    for (const scriptharness::HarnessNote& h : run.notes)
        if (h.fromInput && AnyOf(h.expressions, kJoiners)) byRule.insert({h.in.start, h.in.key});
    return byRule;
}

// An input note the ear misses: the note (input ticks), the first output tick
// where its pitch is not heard, and that pitch (the key and the song's bend).
struct Missed {
    Note note;
    DWORD at;
    double pitch;
};

// The input notes of the part (but those deleted by rule) not heard at their
// pitch from their start (plus the allowed lateness) to their middle, as the
// options say; each with where it is first missed.
inline std::vector<Missed> MissedNotes(const scriptharness::Run& run, int channel, const Options& o = {}) {
    std::vector<Missed> missed;
    const Listening l(run, channel);
    const DWORD earlyOut = l.Out(DWORD(l.InTicks(o.earlyTicks))) - l.Out(0);
    const DWORD reattack = l.Out(DWORD(l.InTicks(o.reattackTicks))) - l.Out(0);
    std::map<std::pair<DWORD, int>, DWORD> outStart;  // (input start, key) in output ticks -> output start
    for (const scriptharness::HarnessNote& h : run.notes)
        if (h.fromInput) outStart.insert({{h.in.start, h.in.key}, h.out.start});
    // How long each note sounds in the input: to its key-up, or, let up under
    // the pedal, until the pedal rises or its key is struck again.
    const Releases releases(run.in, channel);
    std::map<int, std::vector<DWORD>> strikes;
    for (const Note& n : l.input) strikes[n.key].push_back(n.start);
    for (auto& s : strikes) std::sort(s.second.begin(), s.second.end());
    const std::set<std::pair<DWORD, int>> byRule = TakenOrJoined(run);
    // Where the file lets go each strike (start, key): the latest key-up it
    // pairs with a note struck there.
    std::map<std::pair<DWORD, int>, DWORD> written;
    for (const Note& n : phrasorcoretest::NotesOf(run.in, channel)) {
        DWORD& keyUp = written[{n.start, n.key}];
        keyUp = std::max(keyUp, n.start + n.length);
    }
    const DWORD late = DWORD(l.InTicks(o.lateTicks));
    for (const Note& n : l.input) {
        if (o.deletedByRule && o.deletedByRule(n)) continue;
        // A note still held when its key is struck again within the lateness
        // after its start (a key doubled a few ticks apart) is heard in that
        // strike: the strike carries its pitch and is judged for it.
        const auto next = std::upper_bound(strikes[n.key].begin(), strikes[n.key].end(), n.start);
        if (next != strikes[n.key].end() && *next - n.start <= late && n.start + n.length == *next &&
            written[{n.start, n.key}] > *next && std::any_of(l.input.begin(), l.input.end(), [&](const Note& m) {
                return m.start == *next && m.key == n.key && !(o.deletedByRule && o.deletedByRule(m));
            }))
            continue;
        // Heard up to its middle. A note shorter than twice the lateness is
        // heard at its middle only; one the pedal rings on (but a note joined
        // to another by rule) is heard at the middle of its sound, at most the
        // lateness after its start: struck late in a stroke, it is heard when
        // it comes. A later strike of the key inside the note takes over its
        // sound: the note must be heard until shortly (the lateness) before it.
        DWORD sounds = n.length;
        const DWORD twiceLate = 2 * DWORD(l.InTicks(o.lateTicks));
        if (n.length < twiceLate && !byRule.count({l.Out(n.start), n.key}))
            sounds = std::min(RingEnd(releases, n.key, n.start, n.start + n.length, strikes[n.key]) - n.start, twiceLate);
        DWORD until = n.start + sounds / 2;
        if (o.laterStrikeEnds)
            for (const Note& m : l.input)
                if (m.key == n.key && m.start > n.start && m.start <= until)
                    until = std::max(n.start, m.start - std::min(m.start, DWORD(l.InTicks(o.lateTicks))));
        const DWORD start = l.Out(n.start), middle = l.Out(until);
        // A slow attack played ahead: the window moves earlier by as much.
        DWORD ahead = 0;
        const auto paired = outStart.find({start, n.key});
        if (paired != outStart.end() && paired->second < start && start - paired->second <= earlyOut)
            ahead = start - paired->second;
        const DWORD to = middle - std::min(ahead, middle);
        const DWORD from = std::min(l.Out(n.start + DWORD(l.InTicks(o.lateTicks))), middle) - std::min(ahead, middle);
        // The ticks where anything heard may change, on either side.
        std::set<DWORD> ticks = {from};
        for (const auto& cs : l.outputStates)
            for (const ChannelState& s : cs.second)
                if (s.time > from && s.time <= to) ticks.insert(s.time);
        for (const ChannelState& s : l.inputStates) {
            const DWORD t = l.Out(s.time);
            if (t >= ahead && t - ahead > from && t - ahead <= to) ticks.insert(t - ahead);
        }
        for (DWORD t : ticks) {
            // The input's own pitch of the note then (its key and the song's bend).
            const ChannelState& inState = StateAt(l.inputStates, std::max(InputTickOf(run, t + ahead), n.start));
            const double pitch = n.key + inState.Offset();
            if (o.inputSilenceExcuses && !Hears(inState, pitch)) continue;
            bool heard = false;
            for (const auto& cs : l.outputStates)
                heard = heard || Hears(StateAt(cs.second, t), pitch, o.octaves) ||
                        (reattack > 0 && Hears(StateAt(cs.second, t + reattack), pitch, o.octaves));
            if (!heard) {
                missed.push_back({n, t, pitch});
                break;
            }
        }
    }
    return missed;
}

// Every input note not deleted by rule is heard at its pitch from its start
// (plus the allowed lateness) to its middle.
inline ::testing::AssertionResult NotesHeard(const scriptharness::Run& run, int channel, const Options& o = {}) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    const Listening l(run, channel);
    Failures failures(o.listed);
    for (const Missed& m : MissedNotes(run, channel, o)) {
        std::ostringstream what;
        what << "input " << Describe(m.note) << " (out from " << l.Out(m.note.start) << ") not heard at pitch "
             << m.pitch << " at " << m.at;
        for (const auto& cs : l.outputStates) {
            const ChannelState& s = StateAt(cs.second, m.at);
            what << "; ch " << cs.first << ":";
            for (int k = 0; k < 128; ++k)
                if (s.sounding.test(size_t(k))) what << " " << k + s.Offset();
        }
        failures.Add(what.str());
    }
    const size_t judged = size_t(std::count_if(l.input.begin(), l.input.end(), [&](const Note& n) {
        return !(o.deletedByRule && o.deletedByRule(n));
    }));
    return failures.Result("notes not heard", judged);
}

// The same-key overlaps of a channel: (start of the later note, key) for each
// note that starts while an earlier note of its key still sounds.
inline std::vector<std::pair<DWORD, int>> SameKeyOverlaps(const Smf& smf, int channel) {
    std::vector<std::pair<DWORD, int>> overlaps;
    std::map<int, DWORD> lastEnd;
    for (const Note& n : phrasorcoretest::NotesOf(smf, channel)) {
        const auto last = lastEnd.find(n.key);
        if (last != lastEnd.end() && last->second > n.start) overlaps.push_back({n.start, n.key});
        DWORD& end = lastEnd[n.key];
        end = std::max(end, n.start + n.length);
    }
    return overlaps;
}

// No same-key overlap on a target channel that the input lacks (an input
// overlap of the key within a beat excuses one).
inline ::testing::AssertionResult NoNewOverlaps(const scriptharness::Run& run, int channel, const Options& o = {}) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    const Listening l(run, channel);
    std::vector<std::pair<DWORD, int>> excused;
    for (const auto& ov : SameKeyOverlaps(run.in, channel)) excused.push_back({l.Out(ov.first), ov.second});
    const DWORD beat = run.out.division;
    Failures failures(o.listed);
    size_t notes = 0;
    for (int ch : l.targets) {
        notes += phrasorcoretest::NotesOf(run.out, ch).size();
        for (const auto& ov : SameKeyOverlaps(run.out, ch)) {
            const bool old = std::any_of(excused.begin(), excused.end(), [&](const std::pair<DWORD, int>& e) {
                return e.second == ov.second && e.first + beat >= ov.first && ov.first + beat >= e.first;
            });
            if (!old) failures.Add("key " + std::to_string(ov.second) + " struck again at " + std::to_string(ov.first) +
                                   " on channel " + std::to_string(ch) + " while sounding");
        }
    }
    return failures.Result("new same-key overlaps", notes);
}

// A chord the input spreads keeps a spread: the output notes paired with its
// notes do not all start on one tick.
inline ::testing::AssertionResult SpreadsKept(const scriptharness::Run& run, int channel, const Options& o = {}) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    const Listening l(run, channel);
    const DWORD step = DWORD(l.InTicks(o.spreadTicks));
    // The output notes by the input note (output ticks) they come from.
    std::multimap<std::pair<DWORD, int>, DWORD> startOf;
    for (const scriptharness::HarnessNote& h : run.notes)
        if (h.fromInput) startOf.insert({{h.in.start, h.in.key}, h.out.start});
    Failures failures(o.listed);
    size_t spreads = 0;
    const std::vector<Note>& in = l.input;
    for (size_t i = 0; i < in.size();) {
        // A chord: onsets at most `step` apart, each note sounding when the next
        // starts; spread when its onsets differ.
        size_t j = i + 1;
        while (j < in.size() && in[j].start - in[j - 1].start <= step && in[j - 1].start + in[j - 1].length > in[j].start)
            ++j;
        // Spread in what is played: the notes deleted by rule (a noise key
        // struck a tick after the chord) spread nothing.
        std::set<DWORD> onsets;
        for (size_t k = i; k < j; ++k)
            if (!(o.deletedByRule && o.deletedByRule(in[k]))) onsets.insert(in[k].start);
        if (onsets.size() > 1) {
            ++spreads;
            std::set<DWORD> starts;
            for (size_t k = i; k < j; ++k) {
                const auto found = startOf.find({l.Out(in[k].start), in[k].key});
                if (found != startOf.end()) starts.insert(found->second);
            }
            size_t paired = 0;
            for (size_t k = i; k < j; ++k) paired += startOf.count({l.Out(in[k].start), in[k].key}) ? 1 : 0;
            if (paired >= 2 && starts.size() == 1)
                failures.Add("the chord spread from " + Describe(in[i]) + " over " + std::to_string(j - i) +
                             " notes comes out on tick " + std::to_string(*starts.begin()));
        }
        i = j;
    }
    return failures.Result("spread chords flattened", spreads);
}

// All three checks.
inline ::testing::AssertionResult Judge(const scriptharness::Run& run, int channel, const Options& o = {}) {
    for (auto check : {NotesHeard, NoNewOverlaps, SpreadsKept}) {
        const ::testing::AssertionResult r = check(run, channel, o);
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

// ---- Judges of the harness's pairing: each output note with the input note
// it comes from.

// Every input note of the rule run has its output note or an expression of
// `takers` on it that took it, and the output notes paired with no input note
// are exactly the notes the run's creation expressions add.
inline ::testing::AssertionResult EveryNoteAccountedFor(const scriptharness::Run& run,
                                                        const std::vector<std::string>& takers) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    for (size_t i = 0; i < run.droppedExpressions.size(); ++i) {
        const std::vector<std::string>& marks = run.droppedExpressions[i];
        const bool taken = std::any_of(marks.begin(), marks.end(), [&](const std::string& m) {
            return std::find(takers.begin(), takers.end(), m) != takers.end();
        });
        if (!taken) {
            ::testing::AssertionResult failure = ::testing::AssertionFailure();
            failure << "the input note " << Describe(run.droppedInput[i]) << " vanished without a deletion or join; on it:";
            for (const std::string& m : marks) failure << " " << m;
            return failure;
        }
    }
    const int paired = int(std::count_if(run.notes.begin(), run.notes.end(),
                                         [](const scriptharness::HarnessNote& n) { return n.fromInput; }));
    if (paired + int(run.droppedExpressions.size()) != run.inputNotes)
        return ::testing::AssertionFailure() << paired << " paired and " << run.droppedExpressions.size() << " lost of "
                                             << run.inputNotes;
    if (int(run.notes.size()) - paired != run.createdNotes)
        return ::testing::AssertionFailure() << run.notes.size() - paired << " output notes for " << run.createdNotes
                                             << " created";
    return ::testing::AssertionSuccess();
}

// The output notes of one key on one channel that sound together: each pair
// (earlier, later) where the later starts before the earlier (any earlier
// note of the key, not only the one before) has ended; a note ends where
// `endOf` says (by default at its own end).
inline std::vector<std::pair<const scriptharness::HarnessNote*, const scriptharness::HarnessNote*>> OverlappingNotes(
    const scriptharness::Run& run,
    const std::function<DWORD(const scriptharness::HarnessNote&)>& endOf = nullptr) {
    using scriptharness::HarnessNote;
    std::map<std::pair<int, int>, std::vector<const HarnessNote*>> byKey;  // (channel, key) -> notes
    for (const HarnessNote& n : run.notes) byKey[{n.channel, n.out.key}].push_back(&n);
    std::vector<std::pair<const HarnessNote*, const HarnessNote*>> pairs;
    for (auto& entry : byKey) {
        std::vector<const HarnessNote*>& notes = entry.second;
        std::stable_sort(notes.begin(), notes.end(),
                         [](const HarnessNote* a, const HarnessNote* b) { return a->out.start < b->out.start; });
        std::vector<DWORD> ends;
        for (const HarnessNote* n : notes) ends.push_back(endOf ? endOf(*n) : n->out.start + n->out.length);
        for (size_t i = 1; i < notes.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (notes[i]->out.start < ends[j]) pairs.push_back({notes[j], notes[i]});
    }
    return pairs;
}

// The song's notes of a channel indexed for the pitch judges: each key's
// strikes (input ticks, in order), each note by its start in output ticks and
// key, and the starts of its notes (input ticks).
struct SongNoteIndex {
    std::map<int, std::vector<DWORD>> strikes;
    std::map<std::pair<DWORD, int>, Note> byOutputStart;
    std::set<DWORD> onsets;
    SongNoteIndex(const scriptharness::Run& run, int channel) {
        for (const Note& n : NotesAsPlayedOf(run.in, channel)) {
            strikes[n.key].push_back(n.start);
            byOutputStart.insert({{scriptharness::OutputTicks(run, n.start), n.key}, n});
            onsets.insert(n.start);
        }
        for (auto& s : strikes) std::sort(s.second.begin(), s.second.end());
    }
    // The song's note a converted note plays, where it is from the input and
    // joins no other note into it; null otherwise.
    const Note* Of(const scriptharness::HarnessNote& n) const {
        if (!n.fromInput || AnyOf(n.expressions, kJoiners)) return nullptr;
        const auto found = byOutputStart.find({n.in.start, n.in.key});
        return found == byOutputStart.end() ? nullptr : &found->second;
    }
};

// Where each output note of the run is let go (in the order of `run.notes`):
// a note the run created at its own key-up; a note of the input as a
// keyboard lets it go among the notes of the input on its channel
// (PlayedKeyUps: a strike of its key while it is held ends it there).
inline std::vector<DWORD> PlayedKeyUps(const scriptharness::Run& run) {
    std::vector<DWORD> keyUps;
    std::map<int, std::vector<size_t>> byChannel;  // the notes of the input
    for (size_t i = 0; i < run.notes.size(); ++i) {
        keyUps.push_back(run.notes[i].out.start + run.notes[i].out.length);
        if (run.notes[i].fromInput) byChannel[run.notes[i].channel].push_back(i);
    }
    for (const auto& channel : byChannel) {
        std::vector<Note> notes;
        for (size_t i : channel.second) notes.push_back(run.notes[i].out);
        const std::vector<DWORD> played = PlayedKeyUps(notes);
        for (size_t k = 0; k < played.size(); ++k) keyUps[channel.second[k]] = played[k];
    }
    return keyUps;
}

// Where each output note of the run stops sounding on its channel (in the
// order of `run.notes`): a note the run created at its own end; a note of the
// input where it stops ringing (Releases, RingEnd) from where a keyboard lets
// it go (PlayedKeyUps), cut at the next strike of its key on its channel by a
// note of the input.
inline std::vector<DWORD> RingEnds(const scriptharness::Run& run) {
    using scriptharness::HarnessNote;
    std::map<int, Releases> releases;
    std::map<std::pair<int, int>, std::vector<DWORD>> strikes;  // (channel, key) -> starts of input notes
    for (const HarnessNote& n : run.notes) {
        if (!n.fromInput) continue;
        if (!releases.count(n.channel)) releases.emplace(n.channel, Releases(run.out, n.channel));
        strikes[{n.channel, n.out.key}].push_back(n.out.start);
    }
    for (auto& s : strikes) std::sort(s.second.begin(), s.second.end());
    const std::vector<DWORD> keyUps = PlayedKeyUps(run);
    std::vector<DWORD> ends;
    for (size_t i = 0; i < run.notes.size(); ++i) {
        const HarnessNote& n = run.notes[i];
        ends.push_back(n.fromInput ? RingEnd(releases.at(n.channel), n.out.key, n.out.start, keyUps[i],
                                             strikes.at({n.channel, n.out.key}))
                                   : keyUps[i]);
    }
    return ends;
}

// No two output notes of one key sound together on one channel, whatever the
// input did.
inline ::testing::AssertionResult NoSameKeyOverlap(const scriptharness::Run& run, const Options& o = {}) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    Failures failures(o.listed);
    for (const auto& pair : OverlappingNotes(run))
        failures.Add(Describe(pair.first->out) + " overlaps " + Describe(pair.second->out) + " on channel " +
                     std::to_string(pair.first->channel));
    return failures.Result("same-key overlaps", run.notes.size());
}

// No note the run created (a strum, a fret noise, a tap, a ghost pick, a
// bass's stop) sounds together with another note of its key on its channel,
// whatever the input did there: with one voice per key and channel its
// note-on would end the sounding note, and its note-off silences the key. A
// note of the input sounds until it stops ringing (RingEnds: let up under the
// pedal, it rings until the pedal rises); a created note for its own length
// (a noise the pedal rings on may be taken over by the input's next strike).
inline ::testing::AssertionResult CreatedNotesOnSilentKeys(const scriptharness::Run& run, const Options& o = {}) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    Failures failures(o.listed);
    const std::vector<DWORD> ends = RingEnds(run), keyUps = PlayedKeyUps(run);
    const auto endOf = [&](const scriptharness::HarnessNote& n) { return ends[size_t(&n - run.notes.data())]; };
    for (const auto& pair : OverlappingNotes(run, endOf)) {
        if (pair.first->fromInput && pair.second->fromInput) continue;
        const auto what = [](const scriptharness::HarnessNote* n) {
            return std::string(n->fromInput ? "" : "the created ") + Describe(n->out);
        };
        const DWORD keyUp = keyUps[size_t(pair.first - run.notes.data())];
        const bool ringing = pair.second->out.start >= keyUp;
        failures.Add(what(pair.second) + " on channel " + std::to_string(pair.first->channel) + " while " +
                     what(pair.first) + (ringing ? " rings (until " + std::to_string(endOf(*pair.first)) + ")" : " sounds"));
    }
    return failures.Result("created notes on sounding keys",
                           size_t(std::count_if(run.notes.begin(), run.notes.end(),
                                                [](const scriptharness::HarnessNote& n) { return !n.fromInput; })));
}

// Every output note of `channel` paired with an input note is heard at the
// pitch its input note is heard at its note-on (within a cent; octaves apart
// too when `octavesAllowed`): the key plus the bend in force, by the
// synthesizer above. The failures as text, empty when there is none.
inline std::vector<std::string> NotesOffPitch(const scriptharness::Run& run, int channel, bool octavesAllowed = false) {
    std::vector<std::string> faults;
    if (!run.in.ok || !run.out.ok || run.out.division == 0) return faults;
    const std::vector<ChannelState> in = DecodeChannel(run.in, channel), out = DecodeChannel(run.out, channel);
    for (const scriptharness::HarnessNote& n : run.notes) {
        if (!n.fromInput || n.channel != channel) continue;
        const DWORD inStart = InputTickOf(run, n.in.start);
        const double want = n.in.key * 100.0 + BendCentsAt(in, inStart);
        const double heard = n.out.key * 100.0 + BendCentsAt(out, n.out.start);
        double off = heard - want;
        if (octavesAllowed) off = std::remainder(off, 1200.0);
        if (std::fabs(off) > 1.0)
            faults.push_back("key " + std::to_string(n.in.key) + " at " + std::to_string(inStart) + " heard " +
                             std::to_string(heard) + " cents, the input " + std::to_string(want));
    }
    return faults;
}

// A bend moves every note that sounds on its channel, the ringing ones too:
// from its key-up (PlayedKeyUps) until it stops ringing (RingEnds), every note of the input
// let up in tune is heard within half a semitone of its input pitch (its key
// and the song's bend then), but a note the run joins the next note into by a
// bend or slide.
inline ::testing::AssertionResult RingingNotesInTune(const scriptharness::Run& run, int channel, const Options& o = {}) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    const std::vector<DWORD> ends = RingEnds(run), keyUps = PlayedKeyUps(run);
    const std::vector<ChannelState> in = DecodeChannel(run.in, channel);
    std::map<int, std::vector<ChannelState>> out;
    Failures failures(o.listed);
    size_t ringing = 0;
    for (size_t i = 0; i < run.notes.size(); ++i) {
        const scriptharness::HarnessNote& n = run.notes[i];
        const DWORD keyUp = keyUps[i];
        if (!n.fromInput || ends[i] <= keyUp || AnyOf(n.expressions, kJoiners)) continue;
        ++ringing;
        if (!out.count(n.channel)) out[n.channel] = DecodeChannel(run.out, n.channel);
        const std::vector<ChannelState>& states = out[n.channel];
        const auto offBy = [&](DWORD t) {
            return n.out.key + StateAt(states, t).Offset() - (n.in.key + StateAt(in, InputTickOf(run, t)).Offset());
        };
        // A note let up while a gesture bends it (a fall over a chord that a
        // stroke let up a tick early) rings on in that gesture: what is
        // judged here is a bend that takes a note let up in tune off its pitch.
        if (std::fabs(offBy(keyUp > 0 ? keyUp - 1 : 0)) > 0.5 + 1e-9) continue;
        std::set<DWORD> ticks = {keyUp};
        AddStateTimes(states, keyUp, ends[i], ticks);
        for (DWORD t : ticks) {
            const double off = offBy(t);
            if (std::fabs(off) <= 0.5 + 1e-9) continue;
            const double want = n.in.key + StateAt(in, InputTickOf(run, t)).Offset(), heard = want + off;
            std::ostringstream what;
            what << Describe(n.out) << " on channel " << n.channel << ", let up at " << keyUp << " and ringing until "
                 << ends[i] << ", heard at " << heard << " at " << t << " (its pitch " << want << ")";
            failures.Add(what.str());
            break;
        }
    }
    return failures.Result("ringing notes bent off their pitch", ringing);
}

// How near a pitch a listener hears as that pitch (semitones).
constexpr double kAtPitch = 0.25;

// A note held off its pitch where the song brings it there. While an output
// note of the input sounds (from its note-on to where it stops ringing,
// RingEnds: one voice per key and channel, a key let up under the pedal
// sounding on), wherever the song holds its input note within 1/4 semitone
// (kAtPitch) of the note's own pitch (the song's bend within 1/4 semitone of
// the centre) for `broughtTicks` or more (input ticks at 480 a quarter,
// scaled to the song; the input note sounding there too), the output is
// heard within 1/4 semitone of the note's own pitch or of the song's
// pitch then (the song's bend as played): never a level of the song's bend
// (one it took from the note's start on, within 3 cents) held on after the
// song has moved on from it. A bend of the run's own (a vibrato, a slide of
// its voice) is judged elsewhere. With `octaves` the pitches
// compare in any octave (a part folded into a voice's range). A note the run
// joins the next note into by a bend or slide leaves its pitch by rule.
struct HeldOff {
    scriptharness::HarnessNote note;
    DWORD at;      // the output tick where it is first heard off
    double heard;  // semitones off the note's own pitch, as heard there
    double song;   // the song's bend there (semitones)
};

inline std::vector<HeldOff> NotesHeldOffPitch(const scriptharness::Run& run, int channel, bool octaves = false,
                                              long broughtTicks = 120) {
    std::vector<HeldOff> held;
    if (run.result != 1 || run.out.division == 0) return held;
    const std::vector<ChannelState> in = DecodeChannel(run.in, channel);
    const WORD inDiv = run.in.division ? run.in.division : 480;
    const DWORD brought = DWORD(broughtTicks * inDiv / 480);
    // The input notes by (output start, key), and where each stops ringing in the song.
    const Releases inReleases(run.in, channel);
    SongNoteIndex index(run, channel);
    std::map<int, std::vector<DWORD>>& inStrikes = index.strikes;
    const std::vector<DWORD> ends = RingEnds(run);
    std::map<int, std::vector<ChannelState>> out;
    for (size_t i = 0; i < run.notes.size(); ++i) {
        const scriptharness::HarnessNote& n = run.notes[i];
        const Note* songNote = index.Of(n);
        if (!songNote) continue;
        const Note& m = *songNote;
        const DWORD inEnd = RingEnd(inReleases, m.key, m.start, m.start + m.length, inStrikes[m.key]);
        if (!out.count(n.channel)) out[n.channel] = DecodeChannel(run.out, n.channel);
        const std::vector<ChannelState>& states = out[n.channel];
        // The song's stretches at the note's pitch: [from, to) in input ticks.
        std::vector<std::pair<DWORD, DWORD>> stretches;
        std::vector<DWORD> cuts = {m.start};
        for (const ChannelState& s : in)
            if (s.time > m.start && s.time < inEnd) cuts.push_back(s.time);
        cuts.push_back(inEnd);
        for (size_t c = 0; c + 1 < cuts.size(); ++c) {
            if (std::fabs(StateAt(in, cuts[c]).Offset()) > kAtPitch + 1e-9) continue;
            if (!stretches.empty() && stretches.back().second == cuts[c]) stretches.back().second = cuts[c + 1];
            else stretches.push_back({cuts[c], cuts[c + 1]});
        }
        for (const auto& stretch : stretches) {
            if (stretch.second - stretch.first < brought) continue;
            const DWORD from = std::max(scriptharness::OutputTicks(run, stretch.first), n.out.start);
            const DWORD to = std::min(scriptharness::OutputTicks(run, stretch.second), ends[i]);
            if (from >= to) continue;
            // Listened to from two engine ticks in (the output may write its
            // copy of the song's bend that much apart), then wherever either
            // side changes.
            const DWORD lag = std::max<DWORD>(1, 2 * run.out.division / 480);
            if (from + lag >= to) continue;
            std::set<DWORD> ticks = {from + lag};
            AddStateTimes(states, from + lag, to, ticks);
            for (const ChannelState& s : in) {
                const DWORD at = scriptharness::OutputTicks(run, s.time);
                if (s.time > stretch.first && s.time < stretch.second && at > from + lag && at < to) ticks.insert(at);
            }
            bool off = false;
            for (DWORD t : ticks) {
                double heard = n.out.key + StateAt(states, t).Offset() - n.in.key;
                if (octaves) heard = std::remainder(heard, 12.0);
                const DWORD inTick = std::max(InputTickOf(run, t), stretch.first);
                const double song = StateAt(in, inTick).Offset();
                if (std::fabs(heard) <= kAtPitch + 1e-9 || std::fabs(heard - song) <= kAtPitch + 1e-9) continue;
                // Off both: judged where it is a level the song's bend took
                // from the note's start on (a bend of the run's own, a vibrato
                // or a slide of its voice, is no level of the song's held on).
                bool songLevel = std::fabs(heard - StateAt(in, m.start).Offset()) <= 0.03;
                for (auto it = std::upper_bound(in.begin(), in.end(), m.start,
                                                [](DWORD at, const ChannelState& st) { return at < st.time; });
                     !songLevel && it != in.end() && it->time <= inTick; ++it)
                    songLevel = std::fabs(heard - it->Offset()) <= 0.03;
                if (!songLevel) continue;
                held.push_back({n, t, heard, song});
                off = true;
                break;
            }
            if (off) break;
        }
    }
    return held;
}

// The notes of `held` as failures of a run, each named with where it is heard
// off (`heardOff`, then the output tick) and the song's bend there (`song`,
// then its cents), counted among the run's notes from the input.
inline ::testing::AssertionResult HeldOffFailures(const scriptharness::Run& run, const std::vector<HeldOff>& held,
                                                  const char* heardOff, const char* song, const char* what,
                                                  int listed) {
    Failures failures(listed);
    for (const HeldOff& h : held) {
        std::ostringstream line;
        line << "key " << h.note.in.key << " (input " << InputTickOf(run, h.note.in.start) << ", out " << h.note.out.start
             << ", code " << h.note.code << ") heard " << std::lround(h.heard * 100) << " cents off " << heardOff << " "
             << h.at << " where the song" << song << " " << std::lround(h.song * 100) << " cents";
        failures.Add(line.str());
    }
    return failures.Result(what, size_t(std::count_if(run.notes.begin(), run.notes.end(),
                                                      [](const scriptharness::HarnessNote& n) { return n.fromInput; })));
}

// No note held off its pitch where the song brings it there (NotesHeldOffPitch).
inline ::testing::AssertionResult NoNoteHeldOffPitch(const scriptharness::Run& run, int channel, bool octaves = false,
                                                     int listed = 5) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    return HeldOffFailures(run, NotesHeldOffPitch(run, channel, octaves), "its pitch at", "'s bend is",
                           "notes held off their pitch where the song brings them to it", listed);
}

// A note the song holds bent heard off the song's pitch. A note the song
// holds bent is one whose every bend, from its note-on to where it stops
// ringing (RingEnd, the pedal included) or to the next note's lead-in,
// lies within 1/4 semitone (kAtPitch) of one value, more than 1/4 semitone
// off the centre, for `heldTicks` or more (input ticks at 480 a quarter,
// scaled to the song). A next note's lead-in is a bend set up to
// `leadInTicks` before the channel's next note-on while the note has been
// let up by then or is let up within that time: it belongs to the next
// note, not to this one. While the output note sounds, from its written
// start (two engine ticks in: the output may write its copy of the song's
// bend that much apart) to there, it is heard within 1/4 semitone of the
// song's pitch (the song's bend as played); heard off it for `heldTicks` or
// more, or half the time judged on a shorter note (its written key, or a
// level the song's bend does not take there), is a fault. With `octaves` the
// pitches compare in any octave. A note the run joins the next note into by
// a bend or slide leaves its pitch by rule.
inline std::vector<HeldOff> NotesHeldBentOffTheSong(const scriptharness::Run& run, int channel, bool octaves = false,
                                                    long heldTicks = 120, long leadInTicks = 30) {
    std::vector<HeldOff> held;
    if (run.result != 1 || run.out.division == 0) return held;
    const std::vector<ChannelState> in = DecodeChannel(run.in, channel);
    const WORD inDiv = run.in.division ? run.in.division : 480;
    const DWORD heldIn = DWORD(heldTicks * inDiv / 480), leadIn = DWORD(std::max(1L, leadInTicks * inDiv / 480));
    const DWORD heldOut = DWORD(std::max(1L, heldTicks * long(run.out.division) / 480));
    const Releases inReleases(run.in, channel);
    SongNoteIndex index(run, channel);
    std::map<int, std::vector<DWORD>>& inStrikes = index.strikes;
    const std::set<DWORD>& onsets = index.onsets;
    const std::vector<DWORD> ends = RingEnds(run);
    std::map<int, std::vector<ChannelState>> out;
    for (size_t i = 0; i < run.notes.size(); ++i) {
        const scriptharness::HarnessNote& n = run.notes[i];
        const Note* songNote = index.Of(n);
        if (!songNote) continue;
        const Note& m = *songNote;
        const DWORD keyUp = m.start + m.length;
        // Where the note stops being the song's: its sound's end, or the first
        // bend of a next note's lead-in.
        DWORD cut = RingEnd(inReleases, m.key, m.start, keyUp, inStrikes[m.key]);
        double low = StateAt(in, m.start).Offset(), high = low;
        for (auto it = std::upper_bound(in.begin(), in.end(), m.start,
                                        [](DWORD at, const ChannelState& st) { return at < st.time; });
             it != in.end() && it->time < cut; ++it) {
            if (it->bend == (it - 1)->bend && it->range == (it - 1)->range) continue;
            const auto next = onsets.upper_bound(it->time);
            if (next != onsets.end() && *next - it->time <= leadIn && keyUp <= it->time + leadIn) {
                cut = it->time;
                break;
            }
            low = std::min(low, it->Offset());
            high = std::max(high, it->Offset());
        }
        if (cut < m.start + heldIn || high - low > 2 * kAtPitch + 1e-9) continue;
        if (low >= -kAtPitch - 1e-9 && high <= kAtPitch + 1e-9) continue;  // at its pitch: NotesHeldOffPitch's
        if (!out.count(n.channel)) out[n.channel] = DecodeChannel(run.out, n.channel);
        const std::vector<ChannelState>& states = out[n.channel];
        const DWORD lag = std::max<DWORD>(1, 2 * run.out.division / 480);
        const DWORD from = std::max(scriptharness::OutputTicks(run, m.start), n.out.start) + lag;
        const DWORD to = std::min(scriptharness::OutputTicks(run, cut), ends[i]);
        if (from >= to) continue;
        const DWORD needed = std::min(heldOut, std::max<DWORD>(1, (to - from) / 2));
        std::set<DWORD> ticks = {from};
        AddStateTimes(states, from, to, ticks);
        for (const ChannelState& s : in) {
            const DWORD at = scriptharness::OutputTicks(run, s.time);
            if (s.time > m.start && s.time < cut && at > from && at < to) ticks.insert(at);
        }
        ticks.insert(to);
        DWORD offFrom = 0;
        bool off = false;
        double heardThen = 0, songThen = 0;
        for (auto t = ticks.begin(); std::next(t) != ticks.end(); ++t) {
            double heard = n.out.key + StateAt(states, *t).Offset() - n.in.key;
            const double song = StateAt(in, std::max(InputTickOf(run, *t), m.start)).Offset();
            double apart = heard - song;
            if (octaves) apart = std::remainder(apart, 12.0);
            if (std::fabs(apart) <= kAtPitch + 1e-9) {
                off = false;
                continue;
            }
            if (!off) offFrom = *t, heardThen = heard, songThen = song;
            off = true;
            if (*std::next(t) - offFrom >= needed) {
                held.push_back({n, offFrom, heardThen, songThen});
                break;
            }
        }
    }
    return held;
}

// No note the song holds bent heard off the song's pitch (NotesHeldBentOffTheSong).
inline ::testing::AssertionResult NoNoteHeldBentOffTheSong(const scriptharness::Run& run, int channel,
                                                           bool octaves = false, int listed = 5) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    return HeldOffFailures(run, NotesHeldBentOffTheSong(run, channel, octaves), "its key from", " holds it bent",
                           "notes the song holds bent heard off the song's pitch", listed);
}

// The input notes (but those deleted by rule, and those the run deleted or
// joined into another note, or joins the next note into) that ring past
// their key-up under the input's pedal and are not heard at their pitch on
// the target channels from the key-up to where the input stops ringing them
// (less the lateness); each with where it is first missed.
inline std::vector<Missed> MissedRings(const scriptharness::Run& run, int channel, const Options& o = {}) {
    std::vector<Missed> missed;
    const Listening l(run, channel);
    const Releases releases(run.in, channel);
    std::map<int, std::vector<DWORD>> strikes;
    for (const Note& n : l.input) strikes[n.key].push_back(n.start);
    for (auto& s : strikes) std::sort(s.second.begin(), s.second.end());
    const std::set<std::pair<DWORD, int>> byRule = TakenOrJoined(run, o.mergedNotesRing);  // (output start, key)
    const DWORD late = DWORD(l.InTicks(o.lateTicks));
    for (const Note& n : l.input) {
        if ((o.deletedByRule && o.deletedByRule(n)) || byRule.count({l.Out(n.start), n.key})) continue;
        const DWORD keyUp = n.start + n.length;
        const DWORD end = RingEnd(releases, n.key, n.start, keyUp, strikes[n.key]);
        if (end <= keyUp + late) continue;
        const DWORD from = l.Out(keyUp), to = l.Out(end - late);
        std::set<DWORD> ticks = {from};
        for (const auto& cs : l.outputStates) AddStateTimes(cs.second, from, to, ticks);
        // The input's states from its key-up to its ring end, in output ticks.
        auto it = std::upper_bound(l.inputStates.begin(), l.inputStates.end(), keyUp,
                                   [](DWORD t, const ChannelState& s) { return t < s.time; });
        for (; it != l.inputStates.end() && it->time <= end; ++it)
            if (l.Out(it->time) > from && l.Out(it->time) < to) ticks.insert(l.Out(it->time));
        for (DWORD t : ticks) {
            const ChannelState& inState = StateAt(l.inputStates, std::max(InputTickOf(run, t), keyUp));
            const double pitch = n.key + inState.Offset();
            if (!Hears(inState, pitch)) continue;
            const bool heard = std::any_of(l.outputStates.begin(), l.outputStates.end(), [&](const auto& cs) {
                return Hears(StateAt(cs.second, t), pitch);
            });
            if (!heard) {
                missed.push_back({n, t, pitch});
                break;
            }
        }
    }
    return missed;
}

// What the input rings under its pedal past a note's key-up, the output
// rings too (MissedRings).
inline ::testing::AssertionResult RingsWhereTheInputRang(const scriptharness::Run& run, int channel,
                                                         const Options& o = {}) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    const Listening l(run, channel);
    Failures failures(o.listed);
    for (const Missed& m : MissedRings(run, channel, o)) {
        std::ostringstream what;
        what << "input " << Describe(m.note) << " (let up at out " << l.Out(m.note.start + m.note.length)
             << ") rings under the pedal but is not heard at pitch " << m.pitch << " at " << m.at;
        for (const auto& cs : l.outputStates) {
            const ChannelState& s = StateAt(cs.second, m.at);
            what << "; ch " << cs.first << (s.pedal ? " (pedal down):" : ":");
            for (int k = 0; k < 128; ++k)
                if (s.sounding.test(size_t(k))) what << " " << k + s.Offset();
        }
        failures.Add(what.str());
    }
    return failures.Result("ringing notes not heard", l.input.size());
}

// The engine's error list stays empty.
inline ::testing::AssertionResult NoEngineError(const scriptharness::Run& run) {
    if (run.errors.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << run.errors.size() << " engine errors, the first: "
                                         << Cp932ToUtf8(CString(run.errors.front().c_str()));
}

// The judge of a guitar run: the notes the run deleted or tied by rule
// (marked CArticExpDel or CArticExpArrayTie) need not be heard; a stroke
// strikes its last string less than 80 ticks late.
inline Options GuitarRunOptions(const scriptharness::Run& run) {
    std::set<std::pair<DWORD, int>> byRule;
    for (size_t i = 0; i < run.droppedInput.size(); ++i) {
        const auto& marks = run.droppedExpressions[i];
        if (std::any_of(marks.begin(), marks.end(),
                        [](const std::string& m) { return m == "CArticExpDel" || m == "CArticExpArrayTie"; }))
            byRule.insert({run.droppedInput[i].start, run.droppedInput[i].key});
    }
    Options o;
    o.lateTicks = 80;
    const WORD in = run.in.division ? run.in.division : 480, out = run.out.division;
    const long shift = run.shift;
    o.deletedByRule = [byRule, in, out, shift](const Note& n) {
        return byRule.count({DWORD(n.start * out / in + shift), n.key}) != 0;
    };
    return o;
}

}  // namespace scriptjudge
