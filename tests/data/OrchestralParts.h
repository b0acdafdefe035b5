#pragma once
// Strings, brass, sax and voice parts as players and sequencers write them,
// generated from a seed on the humanised generator's writer
// (HumanisedParts.h: the same song builder, random numbers and part set-up;
// every division over seeds 1-6). Beside the humanised sections that fit these
// families (block chords, legato lines, grace notes, runs, repeats, short
// notes, the song's held bends, tail falls and vibrato, expression swells), a
// part holds, in an order the seed shuffles:
//
//   rolled chords   chords after rests, rolled up or down over 1-30 ticks (at
//                   480 a quarter, within 1/16 beat), uneven velocities
//   spread dyads    two notes 1-30 ticks apart, in a legato line and after rests
//   doubled strikes phrases after rests whose every note, played up to 25
//                   ticks late, is struck again 5-15 ticks later (on the
//                   doubling track, or on the part's own)
//   held tremolo    a held note or dyad under a note or double stop (two
//                   times in three) repeated as sixteenths or thirty-seconds
//   bend gestures   a tail fall, a gliss up at the tail, a scoop from below
//                   into the note, a bend down held to the note's end, a
//                   shake, each back at centre at the next note's note-on or
//                   reset just before it
//   slow scoops     notes scooped into from 1 to 3 semitones below (within
//                   the bend range), rising to the centre over 1/8 to 3/8 beat
//   pickup falls    a pickup of 1/6, 1/4 or 1/2 beat before a half-beat or
//                   one-beat note whose tail falls 4 to 7 semitones (within
//                   the bend range), held down to the next note's reset
//   counted repeats runs of 6 to 12 strokes of one key in sixteenths,
//                   sixteenth triplets or thirty-seconds, detached, each at
//                   its own velocity (at the part's tempo: counted below ten
//                   a second, a tremolo above)
//   repeated pairs  a staccato riff of pairs on one key 1/20 to 1/8 beat
//                   apart, and a joined line repeating each key once
//
// Last, in about half the parts, drawn from a stream of its own (the parts
// without it come out as they did before):
//
//   high climb      a line in quarters or eighths climbing by 1-3 semitones
//                   from a key of 79-88 through 96 to a top of 100-108 and
//                   back below 96 (the rows play the keys from 96 on the
//                   song's own voice); in an accented part at velocities from
//                   20 to 127 in a shuffled order, in a part at one velocity
//                   at that velocity
//
// After it, each in a part in three or so, each decided and drawn from a
// stream of its own (the parts without them come out as they did before):
//
//   high run then rest a run climbing into the keys from 96 and ending
//                   there, a rest of 16-24 beats, then a low note
//   glide over a held chord the song's bend set well above centre on a held
//                   chord's tick, then falling step by step every 1/8 beat,
//                   through 0, to well below it over 4-8 beats
//   scooped notes   each note struck with the bend a semitone or so below
//                   centre set on its tick, rising back to 0 over 1/8 beat
//                   after about 1/6 beat
//   sung dips       a sung line under a bend range of 2 (set by RPN 0 at its
//                   start where the part's own range is another, and set back
//                   after it): the bend falling to -8192 over the 1/4 beat
//                   before each note and back to about 0 over 1/8 beat after
//                   its note-on
//   struck twice on the tick  loud notes and chords a half beat or a beat
//                   apart, one key of each (or every key of a chord, one
//                   time in three) struck twice on its tick as recorded
//                   tracks have it: a strike of no length, then the held one
//   pedal-caught strikes  a key struck, then 1/4 to 3/8 beat later struck
//                   again, loud and short (1/20 to 1/10 beat), the sustain
//                   pedal pressed on that tick just after the strike and
//                   lifted 1/2 to 1 1/2 beats later: the song rings it
//   falling high run  a quick run from 100-108 falling through 96 to 80-88
//                   (the rows hand the keys from 96 to the song's voice), a
//                   note every 20-30 ticks (at 480: 1/16 beat or less), each
//                   let up a tick or two before the next, loud
//
// And, each decided from a stream of its own, the ragged strikes of recorded
// and keyboard-played parts: in one part in three some chord keys struck
// twice on their tick all through (drawn as the chords are drawn), and in
// one part in four the part played on a keyboard with the sustain pedal,
// lifted at each chord change of its chords, dyads and legato lines and put
// down again just after, some keys let up on the pedal's tick
// (HumanisedParts.h).
//
//   opening high run (from a stream of its own too, once the part is
//                   written) the run the part opens with, its voice and bend
//                   range set on its first note's tick (HumanisedParts.h)
//
// Some seeds play the whole part at one velocity. A failure names the part by
// `OrchDescribe`: the seed, its set-up and each section's ticks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "HumanisedParts.h"

namespace orchparts {

using humanised::Part;
using humanised::detail::HumWriter;

inline std::string OrchDescribe(const Part& p) {
    const std::string text = p.Describe();
    const size_t at = text.find("part of seed");
    return "orchestral " + (at == std::string::npos ? text : text.substr(at));
}

// A chord's keys: two to four notes of a close voicing.
inline std::vector<int> OrchChordKeys(HumWriter& w) {
    static const std::vector<std::vector<int>> shapes = {{0, 4, 7, 12}, {0, 3, 7, 10}, {0, 7}, {0, 4}, {0, 5, 9}};
    const std::vector<int>& shape = shapes[size_t(w.r_.Between(0, int(shapes.size()) - 1))];
    const int root = w.r_.Between(48, 67);
    std::vector<int> keys;
    for (int k : shape) keys.push_back(root + k);
    return keys;
}

inline DWORD OrchRolledChords(HumWriter& w, DWORD now) {
    const int count = w.r_.Between(3, 6);
    for (int i = 0; i < count; ++i) {
        const DWORD length = w.Beat() * DWORD(w.r_.Between(1, 3));
        w.Chord(now, length, OrchChordKeys(w), w.Ticks(w.r_.Between(1, 30)), w.r_.Chance(60), false);
        // A rest of half a beat to two beats after each chord.
        now += length + w.Ticks(w.r_.Pick({240, 480, 960}));
    }
    return now;
}

inline DWORD OrchSpreadDyads(HumWriter& w, DWORD now) {
    const int count = w.r_.Between(4, 8);
    const DWORD step = w.r_.Pick({w.Beat(), w.Beat() / 2});
    int key = w.r_.Between(55, 72);
    for (int i = 0; i < count; ++i) {
        const DWORD spread = w.Ticks(w.r_.Between(1, 30));
        // Legato (held to the next) or detached after a rest of a beat.
        const bool rest = w.r_.Chance(30);
        const DWORD length = rest ? step / 2 : step;
        const int velocity = w.Velocity(now);
        w.Note(now, length, key, velocity);
        w.Note(now + spread, std::max<DWORD>(1, length - std::min(length - 1, spread)), key + w.r_.Pick({3, 4, 7}),
               w.ChordNoteVelocity(velocity));
        now += rest ? step + w.Beat() : step;
        key = std::clamp(key + w.r_.Between(-4, 4), 50, 76);
    }
    return now;
}

inline DWORD OrchDoubledStrikes(HumWriter& w, DWORD now) {
    const int phrases = w.r_.Between(2, 3);
    const bool otherTrack = w.r_.Chance(50);
    for (int ph = 0; ph < phrases; ++ph) {
        const int count = w.r_.Between(3, 6);
        const DWORD step = w.r_.Pick({w.Beat(), w.Beat() / 2});
        int key = w.r_.Between(55, 74);
        for (int i = 0; i < count; ++i) {
            // Played a little late, as a player does, and struck again.
            const DWORD at = now + step * DWORD(i) + w.Ticks(w.r_.Between(0, 25)), again = w.Ticks(w.r_.Between(5, 15));
            const DWORD length = step - w.Ticks(w.r_.Between(0, 40));
            const int velocity = w.Velocity(at);
            w.Note(at, length, key, velocity);
            w.Note(at + again, std::max<DWORD>(1, length - std::min(length - 1, again)), key,
                   w.p_.accented ? std::clamp(velocity + w.r_.Between(-8, 4), 1, 127) : velocity, otherTrack ? 1 : 0);
            key = std::clamp(key + w.r_.Between(-3, 3), 50, 80);
        }
        // A rest of two beats or more before the next phrase.
        now += step * DWORD(count) + w.Ticks(w.r_.Pick({960, 1440, 1920}));
    }
    return now;
}

inline DWORD OrchHeldTremolo(HumWriter& w, DWORD now) {
    const DWORD step = w.r_.Chance(50) ? w.Beat() / 4 : w.Beat() / 8;
    const int strokes = w.r_.Between(8, 16);
    const int low = w.r_.Between(43, 55);
    std::vector<int> held = {low};
    if (w.r_.Chance(40)) held.push_back(low + 7);
    std::vector<int> repeated = {low + w.r_.Pick({12, 16, 19})};
    if (w.r_.Chance(67)) repeated.push_back(repeated.front() + w.r_.Pick({3, 4}));
    const int velocity = w.Velocity(now);
    for (int key : held) w.Note(now, step * DWORD(strokes), key, w.ChordNoteVelocity(velocity));
    for (int i = 0; i < strokes; ++i)
        for (int key : repeated)
            w.Note(now + step * DWORD(i), std::max<DWORD>(1, step - w.Ticks(w.r_.Between(2, 10))), key,
                   i ? w.Velocity(now + step * DWORD(i)) : w.ChordNoteVelocity(velocity));
    return now + step * DWORD(strokes);
}

// A plain half-beat note at `now`, then a rest of one of `rests` (ticks at
// 480 a quarter): the time after it.
inline DWORD OrchPlainNote(HumWriter& w, DWORD now, std::initializer_list<int> rests) {
    w.Note(now, w.Beat() / 2, w.r_.Between(55, 76), w.Velocity(now));
    return now + w.Beat() / 2 + w.Ticks(w.r_.Pick(rests));
}

inline DWORD OrchBendGestures(HumWriter& w, DWORD now) {
    Part& p = w.p_;
    const double range = p.bendRange ? p.bendRange : 2;
    const DWORD beat = w.Beat();
    const auto bend = [&](DWORD at, double semitones) {
        p.bends.push_back({at, humanised::detail::HumBendValue(p, std::clamp(semitones, -range, range))});
    };
    // The next note after a gesture: at its end, or a little later; the bend
    // back at centre at or just before its note-on.
    const auto next = [&](DWORD end) {
        const DWORD at = end + w.Ticks(w.r_.Between(0, 90));
        bend(at - std::min<DWORD>(at - end + 1, w.Ticks(w.r_.Between(0, 8))), 0);
        return at;
    };
    for (int gesture : {0, 1, 2, 3, 4}) {
        const int key = w.r_.Between(55, 76);
        const DWORD length = beat * DWORD(w.r_.Between(1, 2));
        switch (gesture) {
            case 0: {  // a tail fall of 2 to 12 semitones over the last third
                const double depth = w.r_.Between(2, 12);
                w.Note(now, length, key, w.Velocity(now));
                for (int i = 1; i <= 6; ++i) bend(now + 2 * length / 3 + length / 3 * DWORD(i) / 7, -depth * i / 6);
                break;
            }
            case 1: {  // a gliss up at the tail
                const double height = w.r_.Between(2, 7);
                w.Note(now, length, key, w.Velocity(now));
                for (int i = 1; i <= 6; ++i) bend(now + 2 * length / 3 + length / 3 * DWORD(i) / 7, height * i / 6);
                break;
            }
            case 2: {  // a scoop: from a tone or a semitone below, rising across the note-on
                const double depth = w.r_.Between(1, 2);
                bend(now - std::min<DWORD>(now, beat / 8), -depth);
                w.Note(now, length, key, w.Velocity(now));
                for (int i = 1; i <= 4; ++i) bend(now + beat / 8 * DWORD(i) / 4, -depth + depth * i / 4);
                break;
            }
            case 3: {  // a bend down by a semitone or a tone, held to the note's end
                w.Note(now, length, key, w.Velocity(now));
                bend(now + beat / 8, -double(w.r_.Between(1, 2)));
                break;
            }
            default: {  // a shake: three turns of a tone inside the note
                w.Note(now, length, key, w.Velocity(now));
                for (int i = 1; i <= 12; ++i)
                    bend(now + length / 4 + length / 2 * DWORD(i) / 13, (i % 4 == 1 || i % 4 == 2) ? 1.5 : 0);
                break;
            }
        }
        // A plain note after each gesture.
        now = OrchPlainNote(w, next(now + length), {0, 480});
    }
    return now;
}

// The part's bend range (2 when the song sets none), and a bend of the part
// in semitones.
inline int OrchRange(const Part& p) { return p.bendRange ? p.bendRange : 2; }
inline void OrchBend(Part& p, DWORD at, double semitones) {
    p.bends.push_back({at, humanised::detail::HumBendValue(p, semitones)});
}

// A scoop rising over 1/8 to 3/8 beat into each of a few notes, a plain note
// between them.
inline DWORD OrchSlowScoops(HumWriter& w, DWORD now) {
    for (int i = w.r_.Between(2, 4); i > 0; --i) {
        const int depth = std::min(OrchRange(w.p_), w.r_.Between(1, 3));
        const DWORD rise = w.Beat() * DWORD(w.r_.Between(1, 3)) / 8, length = w.Beat() * DWORD(w.r_.Between(1, 2));
        OrchBend(w.p_, now - std::min<DWORD>(now, w.Ticks(10)), -depth);
        w.Note(now, length, w.r_.Between(55, 76), w.Velocity(now));
        for (int step = 1; step <= 8; ++step) OrchBend(w.p_, now + rise * DWORD(step) / 8, -double(depth) * (8 - step) / 8);
        now = OrchPlainNote(w, now + length + w.Ticks(w.r_.Pick({0, 240})), {0, 240});
    }
    return now;
}

// A pickup before a note whose tail falls, the bend held down until just
// before the next note.
inline DWORD OrchPickupFalls(HumWriter& w, DWORD now) {
    const DWORD beat = w.Beat();
    for (int i = w.r_.Between(2, 3); i > 0; --i) {
        const DWORD pickup = beat / DWORD(w.r_.Pick({6, 4, 2})), length = beat / DWORD(w.r_.Pick({2, 1}));
        const int key = w.r_.Between(57, 74);
        w.Note(now, pickup, key - w.r_.Pick({1, 2, 3}), w.Velocity(now));
        now += pickup;
        const double depth = std::min(OrchRange(w.p_), w.r_.Between(4, 7));
        w.Note(now, length, key, w.Velocity(now));
        for (int step = 1; step <= 6; ++step)
            OrchBend(w.p_, now + length / 3 + length * 2 / 3 * DWORD(step) / 7, -depth * step / 6);
        const DWORD next = now + length + w.Ticks(w.r_.Pick({0, 60, 240}));
        OrchBend(w.p_, next - std::min<DWORD>(next - now - length + 1, w.Ticks(5)), 0);
        w.Note(next, beat / 2, w.r_.Between(55, 76), w.Velocity(next));
        now = next + beat / 2 + w.Ticks(480);
    }
    return now;
}

// Strokes of one key, detached, each at its own velocity.
inline DWORD OrchCountedRepeats(HumWriter& w, DWORD now) {
    const DWORD beat = w.Beat();
    for (int run = w.r_.Between(1, 2); run > 0; --run) {
        const DWORD step = beat / DWORD(w.r_.Pick({4, 6, 8}));
        const int key = w.r_.Between(55, 79), strokes = w.r_.Between(6, 12);
        for (int i = 0; i < strokes; ++i) {
            const DWORD at = now + step * DWORD(i);
            w.Note(at, std::max<DWORD>(1, step - std::max<DWORD>(1, step / 5)), key, w.Velocity(at));
        }
        now += step * DWORD(strokes) + beat;
    }
    return now;
}

// Staccato pairs on one key, then a joined line playing each key twice.
inline DWORD OrchRepeatedPairs(HumWriter& w, DWORD now) {
    const DWORD beat = w.Beat();
    int key = w.r_.Between(55, 72);
    for (int i = w.r_.Between(3, 5); i > 0; --i) {
        const DWORD gap = beat / DWORD(w.r_.Between(8, 20)), length = beat / 5;
        w.Note(now, length, key, w.Velocity(now));
        w.Note(now + length + gap, length, key, w.Velocity(now + length + gap));
        now += beat;
        key = std::clamp(key + w.r_.Pick({-2, 2, -3}), 50, 76);
    }
    const DWORD step = w.r_.Pick({beat, beat / 2});
    for (int i = w.r_.Between(2, 4); i > 0; --i) {
        for (int again = 0; again < 2; ++again) {
            w.Note(now, step - w.Ticks(w.r_.Between(0, 20)), key, w.Velocity(now));
            now += step;
        }
        key = std::clamp(key + w.r_.Pick({-2, 2, 4}), 50, 76);
    }
    return now + beat;
}

// A climb through key 96 from a key of 79-88, at and just above the top of
// the other sections' lines.
inline DWORD OrchHighClimb(HumWriter& w, DWORD now) {
    return humanised::detail::HumClimb(w, now, w.r_.Between(79, 88));
}

// A run into the keys from 96 (HumRunIntoARest), a rest of 16-24 beats, then
// a low note (a key of 43-52) held 1-2 beats.
inline DWORD OrchHighRunThenRest(HumWriter& w, DWORD now) {
    const DWORD at = humanised::detail::HumRunIntoARest(w, now), length = w.Beat() * DWORD(w.r_.Between(1, 2));
    const int key = w.r_.Between(43, 52);
    w.Note(at, length, key, w.Velocity(at));
    return at + length;
}

// Loud in an accented part (100-127), else at the part's velocity.
inline int OrchLoud(HumWriter& w, DWORD at) { return w.p_.accented ? w.r_.Between(100, 127) : w.Velocity(at); }

// Three to six notes or chords a half beat or a beat apart, loud, one key of
// each (every key of a chord one time in three) struck twice on its tick: a
// strike of no length, then the held one.
inline DWORD OrchStruckTwiceOnTheTick(HumWriter& w, DWORD now) {
    const DWORD step = w.r_.Pick({w.Beat() / 2, w.Beat()});
    for (int i = w.r_.Between(3, 6); i > 0; --i) {
        const std::vector<int> keys = w.r_.Chance(50) ? OrchChordKeys(w) : std::vector<int>{w.r_.Between(55, 79)};
        const bool all = w.r_.Chance(33);
        const size_t twice = size_t(w.r_.Between(0, int(keys.size()) - 1));
        const DWORD length = step - std::min(step - 1, w.Ticks(w.r_.Between(0, 60)));
        const int velocity = OrchLoud(w, now);
        for (size_t k = 0; k < keys.size(); ++k) {
            if (all || k == twice) w.StruckTwice(now, length, keys[k], velocity);
            else w.Note(now, length, keys[k], w.ChordNoteVelocity(velocity));
        }
        now += step;
    }
    return now;
}

// Three to five times, a beat or two apart: a key struck for 1/8 to 1/4
// beat, then 1/4 to 3/8 beat after it struck again, loud, for 1/20 to 1/10
// beat, the sustain pedal pressed on that tick just after the strike and
// lifted 1/2 to 1 1/2 beats later.
inline DWORD OrchPedalCaughtStrikes(HumWriter& w, DWORD now) {
    for (int i = w.r_.Between(3, 5); i > 0; --i) {
        const int key = w.r_.Between(55, 79);
        const DWORD again = now + w.Ticks(w.r_.Between(120, 180));
        w.Note(now, w.Ticks(w.r_.Between(60, 110)), key, w.Velocity(now));
        w.Note(again, std::max<DWORD>(1, w.Ticks(w.r_.Between(24, 48))), key, OrchLoud(w, again));
        const DWORD lift = again + w.Ticks(w.r_.Between(240, 720));
        w.p_.pedalAfterStrikes.push_back({again, 127});
        w.p_.pedal.push_back({lift, 0});
        now = lift + w.Beat() * DWORD(w.r_.Between(1, 2));
    }
    return now;
}

// Two or three quick runs falling from 100-108 through 96 to 80-88 by 1-2
// semitones, a note every 20-30 ticks (at 480), each let up 1-2 ticks before
// the next, loud; a rest of two beats after each.
inline DWORD OrchFallingHighRun(HumWriter& w, DWORD now) {
    for (int run = w.r_.Between(2, 3); run > 0; --run) {
        const DWORD step = std::max<DWORD>(3, w.Ticks(w.r_.Between(20, 30)));
        const int low = w.r_.Between(80, 88);
        const int velocity = OrchLoud(w, now);
        std::vector<int> keys;
        for (int key = w.r_.Between(100, 108); key > low; key -= w.r_.Between(1, 2)) keys.push_back(key);
        keys.push_back(low);
        for (int key : keys) {
            w.Note(now, step - std::min(step - 1, w.Ticks(w.r_.Between(1, 2))), key, velocity);
            now += step;
        }
        now += 2 * w.Beat();
    }
    return now;
}

// The orchestral sections a keyboard player holds with the pedal.
inline bool OrchPedalled(const std::string& section) {
    for (const char* name : {"block chords", "rolled chords", "spread dyads", "legato line"})
        if (section == name) return true;
    return false;
}

// One or two chords of two to four keys held 4-8 beats, each under a slow
// glide: the bend set well above centre (5000-8191) on the chord's tick, then
// every 1/8 beat a step down, through 0, to well below it (-5000 to -8192) at
// most a step before the chord ends; back at centre 0-8 ticks (at 480) before
// the plain note after the chord, no earlier than the chord's end.
inline DWORD OrchGlideOverAHeldChord(HumWriter& w, DWORD now) {
    Part& p = w.p_;
    const DWORD slice = std::max<DWORD>(1, w.Beat() / 8);
    for (int chord = w.r_.Between(1, 2); chord > 0; --chord) {
        const std::vector<int> keys = OrchChordKeys(w);
        const DWORD length = w.Beat() * DWORD(w.r_.Between(4, 8));
        const int above = w.r_.Between(5000, 8191), below = -w.r_.Between(5000, 8192);
        const int steps = int(length / slice) - w.r_.Between(0, 1);
        w.Chord(now, length, keys, 0, true, false);
        for (int i = 0; i <= steps; ++i)
            p.bends.push_back({now + slice * DWORD(i), above + (below - above) * i / steps});
        const DWORD end = now + length, next = end + w.Ticks(w.r_.Pick({0, 240, 480}));
        p.bends.push_back({std::max(end, next - w.Ticks(w.r_.Between(0, 8))), 0});
        now = OrchPlainNote(w, next, {0, 480});
    }
    return now;
}

// A phrase of four to eight notes a half beat or a beat apart, each struck
// with the bend a semitone or so (0.8-1.3 semitones) below centre set on its
// tick, held there 14-18/96 of a beat (about 1/6), then rising back to the
// centre over 1/8 beat in four steps.
inline DWORD OrchScoopedNotes(HumWriter& w, DWORD now) {
    const DWORD step = w.r_.Pick({w.Beat() / 2, w.Beat()});
    int key = w.r_.Between(55, 72);
    for (int i = w.r_.Between(4, 8); i > 0; --i) {
        const double depth = w.r_.Between(80, 130) / 100.0;
        const DWORD hold = w.Beat() * DWORD(w.r_.Between(14, 18)) / 96, rise = w.Beat() / 8;
        OrchBend(w.p_, now, -depth);
        w.Note(now, step - std::min(step - 1, w.Ticks(w.r_.Between(0, 30))), key, w.Velocity(now));
        for (int s = 1; s <= 4; ++s) OrchBend(w.p_, now + hold + rise * DWORD(s) / 4, -depth * (4 - s) / 4);
        now += step;
        key = std::clamp(key + w.r_.Pick({-4, -3, -2, -1, 1, 2, 3, 4}), 50, 76);
    }
    return now;
}

// A sung line dipping into each note, under a bend range of 2 (the part sets
// it by RPN 0 at the line's start where its own range is another, and sets
// its own back after the line): four to eight notes a half beat or a beat
// apart from a beat into the section, each let up 0-20 ticks (at 480) before
// the next; before each note the bend falls from the centre to -8192 over
// the 1/4 beat before its note-on (in four steps, the last on the note's
// tick), and rises back to about 0 (-40 to 0) over 1/8 beat after it.
inline DWORD OrchSungDips(HumWriter& w, DWORD now) {
    Part& p = w.p_;
    const int range = OrchRange(p);
    if (range != 2) p.ranges.push_back({now, 2});
    const DWORD step = w.r_.Pick({w.Beat() / 2, w.Beat()}), quarter = w.Beat() / 4, eighth = w.Beat() / 8;
    int key = w.r_.Between(55, 72);
    DWORD at = now + w.Beat(), end = at;
    for (int i = w.r_.Between(4, 8); i > 0; --i) {
        for (int s = 1; s <= 4; ++s) p.bends.push_back({at - quarter + quarter * DWORD(s) / 4, -8192 * s / 4});
        const DWORD length = step - std::min(step - 1, w.Ticks(w.r_.Between(0, 20)));
        w.Note(at, length, key, w.Velocity(at));
        for (int s = 1; s <= 3; ++s) p.bends.push_back({at + eighth * DWORD(s) / 4, -8192 * (4 - s) / 4});
        p.bends.push_back({at + eighth, -w.r_.Between(0, 40)});
        end = at + length;
        at += step;
        key = std::clamp(key + w.r_.Pick({-4, -3, -2, -1, 1, 2, 3, 4}), 50, 76);
    }
    if (range != 2) p.ranges.push_back({end, range});
    return end;
}

// The part of `seed` on the song's voice `program` (bank 0/0).
inline Part OrchGenerate(uint32_t seed, int program) {
    Part p;
    p.seed = seed;
    humanised::HumRandom r(uint64_t(seed) * 7919 + 17);
    p.division = humanised::kHumDivisions[(seed + 5) % 6];
    p.bpm = r.Between(60, 180);
    p.channel = r.Between(0, 8);
    p.padChannel = (p.channel + 1 + r.Between(0, 6)) % 9;
    if (p.padChannel == p.channel) p.padChannel = (p.channel + 1) % 9;
    p.voice = true;
    p.program = program;
    p.bendRange = r.Pick({2, 2, 3, 5, 7, 12, 12, 24});
    p.accented = seed % 2 == 1 ? r.Chance(70) : false;
    // Some chord keys struck twice on their tick: decided from a stream of
    // its own (drawn as the chords are).
    const uint64_t stream = uint64_t(seed) * 7919 + 17;
    humanised::HumRandom ragged(stream * 0x94D049BB133111EBull ^ 0x2A66ED0000000007ull);
    p.struckTwice = ragged.Chance(33);
    HumWriter w(p, r);
    w.base_ = r.Between(60, 110);

    const std::vector<std::pair<const char*, humanised::detail::HumSectionWriter>> all = {
        {"rolled chords", OrchRolledChords},
        {"spread dyads", OrchSpreadDyads},
        {"doubled strikes", OrchDoubledStrikes},
        {"held tremolo", OrchHeldTremolo},
        {"bend gestures", OrchBendGestures},
        {"slow scoops", OrchSlowScoops},
        {"pickup falls", OrchPickupFalls},
        {"counted repeats", OrchCountedRepeats},
        {"repeated pairs", OrchRepeatedPairs},
        {"block chords", humanised::detail::HumBlockChords},
        {"legato line", humanised::detail::HumLegato},
        {"grace notes", humanised::detail::HumGraces},
        {"runs", humanised::detail::HumRuns},
        {"repeats", humanised::detail::HumRepeats},
        {"short notes", humanised::detail::HumShortNotes},
        {"bends", humanised::detail::HumBends},
        {"swell", humanised::detail::HumSwell}};
    std::vector<size_t> order;
    for (size_t i = 0; i < all.size(); ++i) order.push_back(i);
    for (int extra = r.Between(1, 4); extra > 0; --extra) order.push_back(size_t(r.Between(0, 8)));
    humanised::detail::HumLaySections(w, p, r, all, order);
    std::stable_sort(p.bends.begin(), p.bends.end(),
                     [](const std::pair<DWORD, int>& a, const std::pair<DWORD, int>& b) { return a.first < b.first; });
    // The climb, decided and drawn from a stream of its own.
    humanised::HumRandom v((uint64_t(seed) * 7919 + 17) ^ 0x96C1140000000061ull);
    if (v.Chance(50)) {
        HumWriter after = humanised::detail::HumWriterAfterAtItsVelocity(p, v);
        humanised::detail::HumAppendSections(after, {{"high climb", OrchHighClimb}});
    }
    // The shapes after it, and the run the part opens with: each decided and
    // drawn from a stream of its own.
    const std::pair<const char*, humanised::detail::HumSectionWriter> shapes[] = {
        {"high run then rest", OrchHighRunThenRest},
        {"glide over a held chord", OrchGlideOverAHeldChord},
        {"scooped notes", OrchScoopedNotes},
        {"sung dips", OrchSungDips}};
    const int chances[] = {35, 40, 40, 40};
    for (size_t i = 0; i < 4; ++i) {
        humanised::HumRandom shape((stream + i + 1) * 0xC2B2AE3D27D4EB4Full ^ 0x0D1B5000000000A1ull);
        if (!shape.Chance(chances[i])) continue;
        HumWriter after = humanised::detail::HumWriterAfterAtItsVelocity(p, shape);
        humanised::detail::HumAppendSections(after, {shapes[i]});
    }
    // The ragged strikes of recorded and keyboard-played parts, each decided
    // and drawn from a stream of its own.
    const std::pair<const char*, humanised::detail::HumSectionWriter> raggedShapes[] = {
        {"struck twice on the tick", OrchStruckTwiceOnTheTick},
        {"pedal-caught strikes", OrchPedalCaughtStrikes},
        {"falling high run", OrchFallingHighRun}};
    for (size_t i = 0; i < 3; ++i) {
        humanised::HumRandom shape((stream + i + 11) * 0xBF58476D1CE4E5B9ull ^ 0x7A66ED0000000013ull);
        if (!shape.Chance(35)) continue;
        HumWriter after = humanised::detail::HumWriterAfterAtItsVelocity(p, shape);
        humanised::detail::HumAppendSections(after, {raggedShapes[i]});
    }
    humanised::HumRandom keyboard(stream * 0x9E3779B97F4A7C15ull ^ 0x0CEB0A4D00000025ull);
    p.keyboard = keyboard.Chance(25);
    if (p.keyboard) humanised::detail::HumPedal(p, keyboard, OrchPedalled);
    humanised::HumRandom opening(stream * 0x165667B19E3779F9ull ^ 0x0FE1196000000061ull);
    if (opening.Chance(35)) humanised::detail::HumOpeningHighRun(p, opening);
    return p;
}

// The song's bend in force at `tick` (after that tick's bends), 0 before any.
inline int OrchBendAt(const Part& p, DWORD tick) {
    int value = 0;
    DWORD latest = 0;
    for (const auto& b : p.bends)
        if (b.first <= tick && b.first >= latest) latest = b.first, value = b.second;
    return value;
}

// The song's bends from `from` to before `to`, in time order.
inline std::vector<std::pair<DWORD, int>> OrchBendsIn(const Part& p, DWORD from, DWORD to) {
    std::vector<std::pair<DWORD, int>> bends;
    for (const auto& b : p.bends)
        if (b.first >= from && b.first < to) bends.push_back(b);
    std::stable_sort(bends.begin(), bends.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return bends;
}

// Whether `bends` never rise (`falling`) or never fall.
inline bool OrchOneWay(const std::vector<std::pair<DWORD, int>>& bends, bool falling) {
    for (size_t i = 1; i < bends.size(); ++i)
        if (falling ? bends[i].second > bends[i - 1].second : bends[i].second < bends[i - 1].second) return false;
    return true;
}

// What is wrong with the section `s` of `p` as glides over held chords
// (OrchGlideOverAHeldChord), or "": one or more chords of two keys or more
// struck on one tick and held 4 beats or more, under each the song's bend set
// from 4096 up on its tick, then 24 steps or more never rising, to -4096 or
// below at least 3 beats later, before the chord ends; back at 0 by the next
// note.
inline std::string OrchGlideFault(const Part& p, const humanised::HumSection& s) {
    // A key struck twice on its tick: its strike of no length is no note of the chord.
    std::vector<humanised::HumNote> notes = humanised::HumNotesIn(p, s);
    notes.erase(std::remove_if(notes.begin(), notes.end(), [](const humanised::HumNote& n) { return n.length == 0; }),
                notes.end());
    int chords = 0;
    for (size_t i = 0; i + 1 < notes.size(); ++i) {
        const humanised::HumNote& n = notes[i];
        if (notes[i + 1].start != n.start || n.length < 4u * p.division || (i > 0 && notes[i - 1].start == n.start))
            continue;
        ++chords;
        const std::vector<std::pair<DWORD, int>> glide = OrchBendsIn(p, n.start, n.start + n.length);
        const std::string at = "the glide over the chord at " + std::to_string(n.start) + ": ";
        if (glide.size() < 24 || glide.front().first != n.start || glide.front().second < 4096 ||
            glide.back().second > -4096 || glide.back().first - n.start < 3u * p.division)
            return at + std::to_string(glide.size()) + " bends" +
                   (glide.empty() ? "" : " from " + std::to_string(glide.front().second) + " to " +
                                             std::to_string(glide.back().second));
        if (!OrchOneWay(glide, true)) return at + "rising";
        size_t next = i;
        while (next < notes.size() && notes[next].start < n.start + n.length) ++next;
        if (next == notes.size() || OrchBendAt(p, notes[next].start) != 0) return at + "not back at 0 by the next note";
    }
    return chords ? "" : "no held chord";
}

// What is wrong with the section `s` of `p` as scooped notes
// (OrchScoopedNotes), or "": every note struck with the song's bend 0.7-1.4
// semitones below centre set on its tick, held there 1/8 to 1/4 beat, then
// rising without falling back to 0 over 1/16 to 1/8 beat after its first step.
inline std::string OrchScoopFault(const Part& p, const humanised::HumSection& s) {
    const double semitone = 8192.0 / OrchRange(p);
    const DWORD beat = p.division;
    const std::vector<humanised::HumNote> notes = humanised::HumNotesIn(p, s);
    if (notes.size() < 4) return std::to_string(notes.size()) + " scooped notes";
    for (const humanised::HumNote& n : notes) {
        const std::vector<std::pair<DWORD, int>> bends = OrchBendsIn(p, n.start, n.start + beat / 2);
        const std::string at = "the note at " + std::to_string(n.start) + ": ";
        if (bends.size() < 3 || bends.front().first != n.start || bends.front().second > -0.7 * semitone ||
            bends.front().second < -1.4 * semitone)
            return at + "the bend on its tick " + std::to_string(bends.empty() ? 0 : bends.front().second);
        const DWORD rise = bends[1].first;
        size_t zero = 1;
        while (zero < bends.size() && bends[zero].second != 0) ++zero;
        if (rise - n.start < beat / 8 || rise - n.start > beat / 4 || zero == bends.size() ||
            bends[zero].first - rise < beat / 16 || bends[zero].first - rise > beat / 8 ||
            !OrchOneWay({bends.begin(), bends.begin() + long(zero) + 1}, false))
            return at + "the rise from " + std::to_string(rise) + " to " +
                   (zero == bends.size() ? "never 0" : std::to_string(bends[zero].first));
    }
    return "";
}

// What is wrong with the section `s` of `p` as a sung line dipping into each
// note (OrchSungDips), or "": four notes or more under a bend range of 2; the
// bend about 0 (-512 or more) 1/4 beat before each note-on, then falling in
// three steps or more to -8192 on the note's tick, then rising back to -64
// or more by 1/8 beat after it.
inline std::string OrchSungDipFault(const Part& p, const humanised::HumSection& s) {
    const DWORD quarter = p.division / 4, eighth = p.division / 8;
    const std::vector<humanised::HumNote> notes = humanised::HumNotesIn(p, s);
    if (notes.size() < 4) return std::to_string(notes.size()) + " sung notes";
    for (const humanised::HumNote& n : notes) {
        int range = OrchRange(p);
        for (const auto& r : p.ranges)
            if (r.first <= n.start) range = r.second;
        const std::vector<std::pair<DWORD, int>> fall = OrchBendsIn(p, n.start - quarter + 1, n.start + 1);
        const std::vector<std::pair<DWORD, int>> rise = OrchBendsIn(p, n.start, n.start + eighth + 1);
        const std::string at = "the note at " + std::to_string(n.start) + ": ";
        if (range != 2) return at + "a bend range of " + std::to_string(range);
        if (OrchBendAt(p, n.start - quarter) < -512 || fall.size() < 3 || !OrchOneWay(fall, true) ||
            OrchBendAt(p, n.start) != -8192)
            return at + "the fall from " + std::to_string(OrchBendAt(p, n.start - quarter)) + " to " +
                   std::to_string(OrchBendAt(p, n.start)) + " in " + std::to_string(fall.size()) + " steps";
        if (rise.size() < 3 || !OrchOneWay(rise, false) || OrchBendAt(p, n.start + eighth) < -64)
            return at + "the rise to " + std::to_string(OrchBendAt(p, n.start + eighth));
    }
    return "";
}

// What is wrong with the section `s` of `p` as keys struck twice on their
// tick (OrchStruckTwiceOnTheTick), or "": three ticks or more where a key
// has a strike of no length and then the held one.
inline std::string OrchStruckTwiceFault(const Part& p, const humanised::HumSection& s) {
    const std::vector<humanised::HumNote> notes = humanised::HumNotesIn(p, s);
    int twice = 0;
    for (const humanised::HumNote& held : notes)
        if (held.again && held.length > 0 &&
            std::any_of(notes.begin(), notes.end(), [&](const humanised::HumNote& n) {
                return n.start == held.start && n.key == held.key && n.length == 0 && !n.again;
            }))
            ++twice;
    return twice >= 3 ? "" : std::to_string(twice) + " keys struck twice on their tick";
}

// What is wrong with the section `s` of `p` as strikes the pedal catches
// (OrchPedalCaughtStrikes), or "": three or more, each a strike of 1/20 to
// 1/10 beat whose key was struck 1/4 to 3/8 beat before, the pedal pressed on
// its tick after its note-on and lifted 1/2 to 1 1/2 beats later.
inline std::string OrchPedalCaughtFault(const Part& p, const humanised::HumSection& s) {
    const DWORD beat = p.division;
    // A span of ticks from `lo` to `hi`, a tick of rounding aside.
    const auto within = [](DWORD ticks, DWORD lo, DWORD hi) { return ticks + 1 >= lo && ticks <= hi + 1; };
    const std::vector<humanised::HumNote> notes = humanised::HumNotesIn(p, s);
    int caught = 0;
    for (const auto& press : p.pedalAfterStrikes) {
        if (press.first < s.from || press.first >= s.to) continue;
        const std::string at = "the pedal at " + std::to_string(press.first) + ": ";
        const auto strike = std::find_if(notes.begin(), notes.end(),
                                         [&](const humanised::HumNote& n) { return n.start == press.first; });
        if (press.second < 64 || strike == notes.end()) return at + "no strike on its tick";
        if (!within(strike->length, beat / 20, beat / 10)) return at + "a strike of " + std::to_string(strike->length);
        const bool before = std::any_of(notes.begin(), notes.end(), [&](const humanised::HumNote& n) {
            return n.key == strike->key && n.start < press.first && within(press.first - n.start, beat / 4, beat * 3 / 8);
        });
        if (!before) return at + "its key not struck 1/4 to 3/8 beat before";
        const bool lifted = std::any_of(p.pedal.begin(), p.pedal.end(), [&](const std::pair<DWORD, int>& e) {
            return e.second == 0 && e.first > press.first && within(e.first - press.first, beat / 2, beat * 3 / 2);
        });
        if (!lifted) return at + "not lifted 1/2 to 1 1/2 beats later";
        ++caught;
    }
    return caught >= 3 ? "" : std::to_string(caught) + " strikes the pedal catches";
}

// What is wrong with the section `s` of `p` as quick runs falling through
// key 96 (OrchFallingHighRun), or "": two or three runs, each from 100 or
// above down to 88 or below, never rising, its notes 1/24 to 1/16 beat apart
// (a tick of rounding aside).
inline std::string OrchFallingRunFault(const Part& p, const humanised::HumSection& s) {
    const std::vector<humanised::HumNote> notes = humanised::HumNotesIn(p, s);
    int runs = 0;
    for (size_t i = 0; i < notes.size();) {
        size_t end = i + 1;
        while (end < notes.size() && notes[end].start - notes[end - 1].start < p.division / 4) ++end;
        const std::string at = "the run at " + std::to_string(notes[i].start) + ": ";
        if (notes[i].key < 100 || notes[end - 1].key > 88)
            return at + "from " + std::to_string(notes[i].key) + " to " + std::to_string(notes[end - 1].key);
        for (size_t k = i + 1; k < end; ++k) {
            const DWORD step = notes[k].start - notes[k - 1].start;
            if (notes[k].key >= notes[k - 1].key || step * 24 + 24 < p.division || step * 16 > p.division + 16u)
                return at + "a step of " + std::to_string(step) + " to key " + std::to_string(notes[k].key);
        }
        ++runs;
        i = end;
    }
    return runs >= 2 && runs <= 3 ? "" : std::to_string(runs) + " falling runs";
}

}  // namespace orchparts
