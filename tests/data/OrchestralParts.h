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
    return p;
}

}  // namespace orchparts
