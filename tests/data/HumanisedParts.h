#pragma once
// Guitar and bass parts as players and sequencers write them, generated from
// a seed (on tests/SmfBuild.h): the same seed gives the same song everywhere.
// Each part is one channel of a format-1 song (a conductor track with the
// tempo, the part's track, a second track that doubles some of its chords on
// the same channel and holds a pad on another channel), made of sections in
// an order the seed shuffles:
//
//   block chords   notes of one tick, uneven velocities, keys 96-127 as
//                  noise keys in some
//   strums         chords spread 5-80 ticks (at 480 a quarter) up or down
//   doubled chords a strum on both tracks, a chord or a key twice on one
//                  tick, a restrike 5-15 ticks (at 480 a quarter) later
//   (every chord)  some keys struck twice on their tick, as recorded tracks
//                  have them: a strike of no length, then the held one
//   legato line    each note overlapping the next by 10-60 ticks (at 480)
//   grace notes    of 1-4 ticks of the song, a semitone or a tone under
//                  their note
//   runs           steps of 1-2 semitones up and down
//   repeats        one key again and again
//   noise melody   a melody with keys 96-127 among its notes
//   short notes    notes of 0-4 ticks of the song between plain ones
//   bends          a held bend reset just before the next note, a tail
//                  fall, a vibrato, under the song's own bend range (RPN 0)
//                  (in half the parts: a song that bends is converted with
//                  the bend option, which leaves the scripts' bends out)
//   swell          a phrase under an expression (CC 11) curve
//   shuffle        beat notes, each after a pickup a fifth or fourth below
//   keyboard legato steps of 1-2 semitones held into the next note, then a
//                  note struck before the last one ends
//   slow line      steps of 1-2 semitones one way, held 1-4 beats, ending on
//                  two half-beat notes
//   detached riff  a riff of eighths each ended a few ticks early, twice,
//                  then a detached step down a minor third
//   pedal riff     eighths: a note a third to a seventh above the pedal, then
//                  the pedal twice
//
// One part in four (the choice and its draws from a stream of their own, so
// that the other parts come out as they did before there was such a choice)
// is played on a keyboard with the sustain pedal: in its chord sections and
// slow lines the pedal is lifted at each chord change (before the chord's
// strikes) and pressed again a few ticks after it, and the keys are let up
// early under the pedal, some on the pedal's own tick just after it goes down.
// After its other sections it holds steps under the pedal, bar by bar:
//
//   pedalled arpeggio    (bass) a root let up early, then a step of 1-7
//                        semitones an eighth apart, off the beat, that the
//                        bass rows slide or hammer on one string while the
//                        root rings, then the chord in eighths
//   pedalled held step   (bass) a long note, a fifth and an octave let up
//                        above it, then such a step while they ring
//   pedalled legato step (guitar) a note let up 0-20 ticks (at 480) after
//                        the next beat's note is struck, that note held
//                        into a step of a semitone or a tone
//
// Last, from a stream of their own again (the parts without them come out as
// they did before):
//
//   high run       (a guitar part in three) bar by bar a quarter, a quick
//                  run of sixteenths from key 96 up (some starting a key or
//                  two below it), then a quarter: the rows that keep such
//                  keys play them on the song's own voice
//   cut at the end (a part in four) a bar of quarters whose last note-on is
//                  never let go (its note-off lost, as a sequencer or a cut
//                  part leaves it): it sounds until the song's end
//
// Between those two, from a third stream of their own (the parts without
// them come out as they did before), the shapes the rows that keep keys from
// 96 play on the song's own voice as written:
//
//   high climb     (a part in three, guitar or bass) a line in quarters or
//                  eighths climbing by 1-3 semitones from a key of 84-92
//                  through 96 to a top of 100-108 and back below 96; in an
//                  accented part at velocities from 20 to 127 in a shuffled
//                  order (at the part's velocity in a part at one)
//   held high chords (a guitar part in three) bar by bar a chord reaching 96
//                  on the first beat, held through the second with nothing
//                  starting meanwhile (struck on one tick, in some bars
//                  strummed a little), then a chord reaching 96 or below it
//                  on the third beat
//   accented high chord (an accented guitar part in two) bar by bar a loud
//                  chord reaching 96 (velocity 118-127) after soft ones
//                  (30-50) on the beats before it
//
// After them (before the cut at the end), from a fourth stream of their own:
//
//   high run then rest (a guitar part in three) sixteenths or eighths
//                  climbing by 1-3 semitones from a key of 84-92 to a top of
//                  96-103, ending there (or a step below it, still from 96),
//                  then a rest of 16-24 beats and a low note or a chord
//
// And from a fifth, once the part is written (the parts without it come out
// as they did before):
//
//   opening high run (two guitar parts in five, 1-4 beats into the song)
//                  eighths from a key of 96-99 up and back by 1-2 semitones
//                  (96 98 100 98), then two to four lower notes falling from
//                  below 96; the song sets the part's voice (bank 0/0) and
//                  bend range on the run's first note's tick instead of tick
//                  0, and the rest of the part follows it whole bars later
//
// The seed also picks the division (96, 120, 192, 384, 480, 960: seeds 1-6
// take each once), the tempo, the channel, the song's voice (or none), the
// bend range, whether the part is played at one velocity or with accents, and
// whether the song leaves a channel free (in some, each other channel holds its
// volume and a short note, so a bass part's strings stay on its channel).
// `Part::Describe` names all of it with each section's ticks, so that a
// failure can be turned into a fixture.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/SmfBuild.h"

namespace humanised {

using smfbuild::Bytes;

// A generator of its own, so that a seed means one song on every platform.
class HumRandom {
public:
    explicit HumRandom(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number from `low` to `high`, both included.
    int Between(int low, int high) { return low + int(Next() % uint64_t(high - low + 1)); }
    bool Chance(int percent) { return Between(0, 99) < percent; }
    template <class T>
    T Pick(std::initializer_list<T> values) {
        return *(values.begin() + Between(0, int(values.size()) - 1));
    }

private:
    uint64_t state_;
};

constexpr WORD kHumDivisions[] = {96, 120, 192, 384, 480, 960};

struct HumNote {
    DWORD start, length;
    int key, velocity;
    int track = 0;  // 0 the part's track, 1 the doubling track
    // Struck again on its tick once the tick's strikes of no length have
    // ended (the held strike of a key struck twice).
    bool again = false;
    // Let up on a tick where the pedal goes down, just after it.
    bool afterPedal = false;
    // Never let go: the song holds no note-off for it (its length is only
    // how far the part's sections reach past it).
    bool neverLetGo = false;
};

struct HumSection {
    std::string name;
    DWORD from, to;
};

struct Part {
    uint32_t seed = 0;
    bool bass = false;
    WORD division = 480;
    int bpm = 120;
    int channel = 0;
    int padChannel = 1;
    bool voice = true;
    int msb = 0, lsb = 0, program = 24;
    int bendRange = 2;  // semitones (RPN 0); 0: the song sets none (2)
    // The tick the song sets the part's voice and bend range on: 0, or (a
    // part whose set-up comes with its first note) its first note's tick.
    DWORD setUpAt = 0;
    // The bend ranges the part sets again later (time, semitones by RPN 0).
    std::vector<std::pair<DWORD, int>> ranges;
    bool accented = true;
    bool crowded = false;  // every channel holds channel messages
    bool struckTwice = false;  // some chord keys struck twice on their tick
    bool keyboard = false;     // played on a keyboard with the sustain pedal
    std::vector<std::pair<DWORD, int>> pedal;  // time, controller 64's value
    // Controller 64 changes put after their tick's note-ons: a pedal pressed
    // just after a strike on its tick.
    std::vector<std::pair<DWORD, int>> pedalAfterStrikes;
    std::vector<std::string> pedalled;         // the sections played with the pedal
    std::vector<HumNote> notes;
    std::vector<std::pair<DWORD, int>> bends;  // time, -8192..8191
    std::vector<std::pair<DWORD, int>> expression;
    std::vector<HumSection> sections;

    std::string Describe() const {
        std::ostringstream s;
        s << (bass ? "bass" : "guitar") << " part of seed " << seed << ": division " << division << ", " << bpm
          << " bpm, channel " << channel + 1 << ", voice ";
        if (voice) s << msb << "/" << lsb << "/" << program;
        else s << "none";
        s << ", bend range " << (bendRange ? bendRange : 2) << (bendRange ? "" : " (not set)");
        for (const auto& r : ranges) s << ", range " << r.second << " from " << r.first;
        if (setUpAt) s << ", voice and range set on tick " << setUpAt;
        s << ", " << (accented ? "accented" : "one velocity") << (crowded ? ", no free channel" : "");
        if (keyboard) {
            s << ", played on a keyboard with the sustain pedal (" << pedal.size() << " pedal changes) in:";
            for (const std::string& name : pedalled) s << " " << name << ";";
        }
        s << "; sections:";
        for (const HumSection& x : sections) s << " " << x.name << " " << x.from << "-" << x.to;
        return s.str();
    }

    // The song: conductor, the part's track, the doubling track.
    Bytes Song() const {
        const BYTE ch = BYTE(channel);
        std::vector<smfbuild::TimedEvent> part, doubling;
        if (voice) {
            part.push_back({setUpAt, smfbuild::kSetUpRank, {BYTE(0xB0 | ch), 0, BYTE(msb)}});
            part.push_back({setUpAt, smfbuild::kSetUpRank, {BYTE(0xB0 | ch), 32, BYTE(lsb)}});
            part.push_back({setUpAt, smfbuild::kSetUpRank, {BYTE(0xC0 | ch), BYTE(program)}});
        }
        // The range set up, and set again later (before the bends of its tick).
        std::vector<std::pair<DWORD, int>> setRanges;
        if (bendRange) setRanges.push_back({setUpAt, bendRange});
        setRanges.insert(setRanges.end(), ranges.begin(), ranges.end());
        for (const auto& range : setRanges)
            for (const Bytes& rpn : {Bytes{101, 0}, Bytes{100, 0}, Bytes{6, BYTE(range.second)}, Bytes{38, 0}})
                part.push_back({range.first, smfbuild::kSetUpRank, {BYTE(0xB0 | ch), rpn[0], rpn[1]}});
        for (const auto& b : bends) {
            const int v = std::clamp(b.second + 8192, 0, 16383);
            part.push_back({b.first, smfbuild::kControlRank, {BYTE(0xE0 | ch), BYTE(v & 0x7F), BYTE(v >> 7)}});
        }
        for (const auto& e : expression)
            part.push_back({e.first, smfbuild::kControlRank, {BYTE(0xB0 | ch), 11, BYTE(e.second)}});
        for (const auto& e : pedal)
            part.push_back({e.first, smfbuild::kControlRank, {BYTE(0xB0 | ch), 64, BYTE(e.second)}});
        for (const auto& e : pedalAfterStrikes)
            part.push_back({e.first, smfbuild::kNoLengthOffRank, {BYTE(0xB0 | ch), 64, BYTE(e.second)}});
        for (const HumNote& n : notes) {
            std::vector<smfbuild::TimedEvent>& track = n.track ? doubling : part;
            track.push_back({n.start, n.again ? smfbuild::kStruckAgainRank : smfbuild::kNoteOnRank,
                             {BYTE(0x90 | ch), BYTE(n.key), BYTE(n.velocity)}});
            if (n.neverLetGo) continue;
            // A note of no length ends after its own note-on; a key let up as
            // the pedal goes down, after the pedal (of its rank, and put in
            // after it).
            const int off = n.afterPedal ? smfbuild::kControlRank
                            : n.length   ? smfbuild::kNoteOffRank
                                         : smfbuild::kNoLengthOffRank;
            track.push_back({n.start + n.length, off, {BYTE(0x80 | ch), BYTE(n.key), 64}});
        }
        // The pad on another channel: a held chord every bar.
        const BYTE pad = BYTE(padChannel);
        doubling.push_back({0, smfbuild::kSetUpRank, {BYTE(0xC0 | pad), 48}});
        const DWORD end = sections.empty() ? 0 : sections.back().to;
        for (DWORD t = 0; t < end; t += 4u * division)
            for (int key : {60, 64, 67})
                smfbuild::AddNotes(doubling, {{t, key, 50, 4u * division - division / 8}}, pad);
        // No channel free: each other channel holds its volume and a short note.
        if (crowded)
            for (BYTE other = 0; other < 16; ++other) {
                if (other == ch || other == pad) continue;
                doubling.push_back({0, smfbuild::kSetUpRank, {BYTE(0xB0 | other), 7, 100}});
                smfbuild::AddNotes(doubling, {{DWORD(other) * division / 8, 72, 60, DWORD(division / 16 + 1)}}, other);
            }
        return smfbuild::Format1({part, doubling}, {{0, smfbuild::kSetUpRank, smfbuild::TempoBpm(bpm)}}, division);
    }
};

// The seeds from `first` to `last`, or those the environment variable
// `variable` names: "N" for first to N, "A-B" for A to B, or a list of seeds
// and ranges, "A,B-C,D".
inline std::vector<uint32_t> HumSeedsFrom(const char* variable, uint32_t first, uint32_t last) {
    const char* text = std::getenv(variable);
    if (!text) text = "";
    const std::string s = text;
    std::vector<uint32_t> seeds;
    const auto range = [&](uint32_t from, uint32_t to) {
        for (uint32_t seed = from; seed <= to && seed >= from; ++seed) seeds.push_back(seed);
    };
    if (s.empty()) {
        range(first, last);
    } else if (s.find(',') == std::string::npos && s.find('-') == std::string::npos) {
        range(first, uint32_t(std::strtoul(s.c_str(), nullptr, 10)));
    } else {
        for (size_t at = 0; at <= s.size();) {
            const size_t comma = std::min(s.find(',', at), s.size());
            const std::string item = s.substr(at, comma - at);
            at = comma + 1;
            if (item.empty()) continue;  // "43,,88" or a comma at the end
            const size_t dash = item.find('-');
            const uint32_t from = uint32_t(std::strtoul(item.c_str(), nullptr, 10));
            range(from, dash == std::string::npos ? from
                                                  : uint32_t(std::strtoul(item.substr(dash + 1).c_str(), nullptr, 10)));
        }
    }
    return seeds;
}

namespace detail {

// The builder of one part: the cursor and the part's choices.
class HumWriter {
public:
    HumWriter(Part& p, HumRandom& r) : p_(p), r_(r) {}

    DWORD Ticks(int at480) const { return DWORD(std::max(0, at480) * p_.division / 480); }
    DWORD Beat() const { return p_.division; }
    int Low() const { return p_.bass ? 28 : 40; }
    int High() const { return p_.bass ? 55 : 84; }
    int Key() { return r_.Between(Low(), High()); }
    int Clamp(int key) const { return std::clamp(key, Low(), High()); }

    // A velocity: one for the whole part, or the part's accents (on the beat
    // louder, elsewhere uneven).
    int Velocity(DWORD at) {
        if (!p_.accented) return base_;
        const bool onBeat = at % Beat() == 0;
        return std::clamp(base_ + (onBeat ? r_.Between(10, 25) : r_.Between(-25, 5)), 1, 127);
    }
    // One note of a chord: the chord's velocity, unevenly.
    int ChordNoteVelocity(int chordVelocity) {
        return p_.accented ? std::clamp(chordVelocity + r_.Between(-20, 20), 1, 127) : base_;
    }

    void Note(DWORD start, DWORD length, int key, int velocity, int track = 0, bool again = false) {
        p_.notes.push_back({start, length, key, velocity, track, again});
        end_ = std::max(end_, start + length);
    }

    // A key struck twice on its tick: a strike of no length (often the louder
    // one in an accented part), then the held note.
    void StruckTwice(DWORD start, DWORD length, int key, int velocity, int track = 0) {
        Note(start, 0, key, p_.accented ? std::clamp(velocity + r_.Between(-10, 30), 1, 127) : velocity, track);
        Note(start, length, key, velocity, track, true);
    }

    // Chord keys: a guitar voicing of 3-6 strings, or a bass double stop.
    std::vector<int> ChordKeys() {
        if (p_.bass) {
            const int root = r_.Between(28, 43);
            std::vector<int> keys = {root, root + r_.Pick({7, 12})};
            if (r_.Chance(30)) keys.push_back(root + 12 + (keys[1] == root + 7 ? 0 : 7));
            std::sort(keys.begin(), keys.end());
            return keys;
        }
        static const std::vector<std::vector<int>> shapes = {
            {0, 7, 12, 16, 19, 24}, {0, 4, 7, 12, 16}, {0, 7, 12, 15, 19}, {0, 5, 10, 15, 19, 24}, {0, 7, 10, 16}};
        const std::vector<int>& shape = shapes[size_t(r_.Between(0, int(shapes.size()) - 1))];
        const int root = r_.Between(40, 52), count = r_.Between(3, int(shape.size()));
        std::vector<int> keys;
        for (int i = 0; i < count; ++i) keys.push_back(root + shape[size_t(i)]);
        return keys;
    }

    // A chord's notes from `start`: spread over `spread` ticks (0: one tick),
    // upward from the lowest key or downward from the highest, all ending at
    // `start + length`; a noise key from 96 among them when asked.
    void Chord(DWORD start, DWORD length, std::vector<int> keys, DWORD spread, bool up, bool noise, int track = 0,
               int velocity = -1) {
        if (noise) keys.push_back(r_.Between(96, 127));
        if (!up) std::reverse(keys.begin(), keys.end());
        if (velocity < 0) velocity = Velocity(start);
        for (size_t i = 0; i < keys.size(); ++i) {
            const DWORD at = keys.size() > 1 ? start + DWORD(spread * i / (keys.size() - 1)) : start;
            const int v = ChordNoteVelocity(velocity);
            // Some keys of a chord struck twice on their tick.
            if (p_.struckTwice && keys.size() > 1 && r_.Chance(10)) StruckTwice(at, start + length - at, keys[i], v, track);
            else Note(at, start + length - at, keys[i], v, track);
        }
    }

    void Section(const std::string& name, DWORD from) {
        p_.sections.push_back({name, from, std::max(end_, from)});
    }

    Part& p_;
    HumRandom& r_;
    int base_ = 90;
    DWORD end_ = 0;
};

inline DWORD HumBlockChords(HumWriter& w, DWORD now) {
    const int count = w.r_.Between(3, 6);
    const DWORD step = w.r_.Pick({w.Beat(), w.Beat() / 2, 2 * w.Beat()});
    for (int i = 0; i < count; ++i)
        w.Chord(now + step * DWORD(i), step * DWORD(w.r_.Between(40, 100)) / 100 + 1, w.ChordKeys(), 0, true,
                w.r_.Chance(30));
    return now + step * DWORD(count);
}

inline DWORD HumStrums(HumWriter& w, DWORD now) {
    const int count = w.r_.Between(3, 6);
    const DWORD step = w.r_.Pick({w.Beat(), w.Beat() / 2, 2 * w.Beat()});
    for (int i = 0; i < count; ++i) {
        const DWORD spread = w.Ticks(w.r_.Between(5, 80));
        w.Chord(now + step * DWORD(i), std::max(step * DWORD(w.r_.Between(50, 100)) / 100, spread + 1), w.ChordKeys(),
                spread, w.r_.Chance(50), w.r_.Chance(15));
    }
    return now + step * DWORD(count);
}

inline DWORD HumDoubledChords(HumWriter& w, DWORD now) {
    const int count = w.r_.Between(3, 5);
    const DWORD step = w.r_.Pick({w.Beat(), 2 * w.Beat()});
    for (int i = 0; i < count; ++i) {
        const DWORD at = now + step * DWORD(i), length = step * DWORD(w.r_.Between(50, 95)) / 100 + 1;
        const std::vector<int> keys = w.ChordKeys();
        const DWORD spread = w.r_.Chance(50) ? w.Ticks(w.r_.Between(5, 80)) : 0;
        const bool up = w.r_.Chance(50);
        const int velocity = w.Velocity(at);
        w.Chord(at, std::max(length, spread + 1), keys, spread, up, false, 0, velocity);
        switch (w.r_.Between(0, 3)) {
            case 0:  // the same strum on the doubling track
                w.Chord(at, std::max(length, spread + 1), keys, spread, up, false, 1, velocity);
                break;
            case 1:  // the whole chord twice on its tick
                w.Chord(at, length, keys, 0, true, false, 0, velocity);
                break;
            case 2:  // one key twice on the chord's tick
                w.Note(at, length, keys[size_t(w.r_.Between(0, int(keys.size()) - 1))], velocity);
                break;
            default: {  // a restrike 5-15 ticks later
                const DWORD again = w.Ticks(w.r_.Between(5, 15));
                w.Chord(at + again, std::max(length, again + 1) - again, keys, 0, up, false, 0, velocity);
                break;
            }
        }
    }
    return now + step * DWORD(count);
}

inline DWORD HumLegato(HumWriter& w, DWORD now) {
    const int count = w.r_.Between(6, 12);
    const DWORD step = w.r_.Pick({w.Beat() / 2, w.Beat() / 4, w.Beat() / 3});
    int key = w.Key();
    for (int i = 0; i < count; ++i) {
        const DWORD overlap = i + 1 < count ? w.Ticks(w.r_.Between(10, 60)) : 0;
        w.Note(now + step * DWORD(i), step + overlap, key, w.Velocity(now + step * DWORD(i)));
        int next = key;
        while (next == key) next = w.Clamp(key + w.r_.Between(-5, 5));
        key = next;
    }
    return now + step * DWORD(count);
}

inline DWORD HumGraces(HumWriter& w, DWORD now) {
    const int count = w.r_.Between(2, 4);
    const DWORD step = w.Beat();
    for (int i = 0; i < count; ++i) {
        const DWORD at = now + step * DWORD(i);
        const DWORD grace = DWORD(w.r_.Between(1, 4));
        const int key = w.Clamp(w.Key() + 2);
        w.Note(at, grace, key - w.r_.Between(1, 2), w.Velocity(at + 1));
        w.Note(at + grace, step / 2, key, w.Velocity(at));
    }
    return now + step * DWORD(count);
}

inline DWORD HumRuns(HumWriter& w, DWORD now) {
    const int count = w.r_.Between(6, 10);
    const DWORD step = w.Beat() / 4;
    int key = w.Clamp(w.Key());
    for (int i = 0; i < count; ++i) {
        w.Note(now + step * DWORD(i), step - std::min<DWORD>(step - 1, w.Ticks(w.r_.Between(0, 20))), key,
               w.Velocity(now + step * DWORD(i)));
        const int dir = i < count / 2 ? 1 : -1;
        key = w.Clamp(key + dir * w.r_.Between(1, 2));
    }
    return now + step * DWORD(count);
}

inline DWORD HumRepeats(HumWriter& w, DWORD now) {
    const int count = w.r_.Between(4, 8);
    const DWORD step = w.r_.Pick({w.Beat() / 4, w.Beat() / 2});
    const int key = w.Key();
    for (int i = 0; i < count; ++i)
        w.Note(now + step * DWORD(i), std::max<DWORD>(1, step * DWORD(w.r_.Between(30, 95)) / 100), key,
               w.Velocity(now + step * DWORD(i)));
    return now + step * DWORD(count);
}

inline DWORD HumNoiseMelody(HumWriter& w, DWORD now) {
    const int count = w.r_.Between(6, 10);
    const DWORD step = w.r_.Pick({w.Beat() / 2, w.Beat() / 4});
    for (int i = 0; i < count; ++i) {
        const DWORD at = now + step * DWORD(i);
        w.Note(at, std::max<DWORD>(1, step * DWORD(w.r_.Between(40, 95)) / 100),
               w.r_.Chance(35) ? w.r_.Between(96, 127) : w.Key(), w.Velocity(at));
    }
    return now + step * DWORD(count);
}

inline DWORD HumShortNotes(HumWriter& w, DWORD now) {
    const int count = w.r_.Between(4, 8);
    const DWORD step = w.Beat() / 4;
    int key = w.Key();
    for (int i = 0; i < count; ++i) {
        const DWORD at = now + step * DWORD(i);
        w.Note(at, w.r_.Chance(60) ? DWORD(w.r_.Between(0, 4)) : step - 1, key, w.Velocity(at));
        key = w.Clamp(key + w.r_.Pick({-3, -1, 2, 4}));
    }
    return now + step * DWORD(count);
}

// A bend of `semitones` in the song's range.
inline int HumBendValue(const Part& p, double semitones) {
    const double range = p.bendRange ? p.bendRange : 2;
    return std::clamp(int(std::lround(semitones / range * 8192.0)), -8192, 8191);
}

inline DWORD HumBends(HumWriter& w, DWORD now) {
    Part& p = w.p_;
    const double range = p.bendRange ? p.bendRange : 2;
    const DWORD beat = w.Beat();
    // A held bend: up by a tone or a semitone (within the range) in steps,
    // held, back at the centre just before the next note.
    {
        const int key = w.Key();
        const double to = std::min(range, double(w.r_.Between(1, 2)));
        w.Note(now, beat, key, w.Velocity(now));
        const DWORD rise = beat / 4;
        for (int i = 1; i <= 4; ++i) p.bends.push_back({now + beat / 8 + rise * DWORD(i) / 4, HumBendValue(p, to * i / 4)});
        const DWORD next = now + beat + w.Ticks(w.r_.Between(0, 60));
        p.bends.push_back({next - std::min<DWORD>(next - now - 1, w.Ticks(w.r_.Between(1, 10)) + 1), 0});
        w.Note(next, beat / 2, w.Clamp(key + w.r_.Between(-3, 3)), w.Velocity(next));
        now = next + beat / 2;
    }
    // A tail fall: the note's last third falls up to an octave (within the
    // range), back at the centre at or just before the next note.
    {
        const int key = w.Key();
        const double fall = std::min(range, double(w.r_.Between(1, 12)));
        w.Note(now, beat, key, w.Velocity(now));
        for (int i = 1; i <= 6; ++i)
            p.bends.push_back({now + 2 * beat / 3 + beat / 3 * DWORD(i) / 7, HumBendValue(p, -fall * i / 6)});
        const DWORD next = now + beat + w.Ticks(w.r_.Between(0, 120));
        p.bends.push_back({next - std::min<DWORD>(next - now - beat + 1, w.Ticks(w.r_.Between(0, 5))), 0});
        w.Note(next, beat / 2, w.Key(), w.Velocity(next));
        now = next + beat / 2;
    }
    // A vibrato over a long note, back at the centre at its end.
    {
        const int key = w.Key();
        const double depth = std::min(range, w.r_.Between(10, 50) / 100.0);
        const DWORD length = 2 * beat, period = std::max<DWORD>(8, beat / 4);
        w.Note(now, length, key, w.Velocity(now));
        for (DWORD t = period / 8; t < length; t += std::max<DWORD>(1, period / 8))
            p.bends.push_back({now + t, HumBendValue(p, depth * std::sin(2 * 3.14159265358979 * double(t) / double(period)))});
        p.bends.push_back({now + length, 0});
        now += length;
    }
    return now;
}

inline DWORD HumSwell(HumWriter& w, DWORD now) {
    Part& p = w.p_;
    const int count = w.r_.Between(4, 6);
    const DWORD step = w.Beat();
    for (int i = 0; i < count; ++i) w.Note(now + step * DWORD(i), step - step / 8, w.Key(), w.Velocity(now + step * DWORD(i)));
    const int low = w.r_.Between(20, 70);
    const DWORD length = step * DWORD(count), slice = std::max<DWORD>(1, step / 8);
    for (DWORD t = 0; t <= length; t += slice) {
        const double x = double(t) / double(length);
        p.expression.push_back({now + t, low + int(std::lround((127 - low) * std::sin(3.14159265358979 * x)))});
    }
    p.expression.push_back({now + length + slice, 127});
    return now + length + slice;
}

// A shuffle: notes on the beats, each after a short pickup a fifth or a
// fourth below it on the swung eighth.
inline DWORD HumShuffle(HumWriter& w, DWORD now) {
    const int count = w.r_.Between(4, 8);
    const DWORD beat = w.Beat();
    int key = w.r_.Between(w.Low() + 7, w.High() - 5);
    for (int i = 0; i < count; ++i) {
        const DWORD at = now + beat * DWORD(i);
        w.Note(at, beat * DWORD(w.r_.Between(45, 70)) / 100, key, w.Velocity(at));
        const int next = w.Clamp(key + w.r_.Pick({-2, 0, 2, 5, -5}));
        if (i + 1 < count) w.Note(at + 2 * beat / 3, beat / 3 - beat / 12, next - w.r_.Pick({7, 5}), w.Velocity(at + 1));
        key = next;
    }
    return now + beat * DWORD(count);
}

// A keyboard player's legato bass: steps of a semitone or a tone on the beat
// and half beat, each note held 10-60 ticks into the next, then a note a few
// semitones off struck before the last one ends.
inline DWORD HumKeyboardLegato(HumWriter& w, DWORD now) {
    const int count = w.r_.Between(3, 6);
    const DWORD step = w.r_.Pick({w.Beat(), w.Beat() / 2});
    int key = w.Key();
    const int dir = w.r_.Chance(50) ? 1 : -1;
    DWORD at = now;
    for (int i = 0; i < count; ++i) {
        at = now + step * DWORD(i);
        w.Note(at, step + w.Ticks(w.r_.Between(10, 60)), key, w.Velocity(at));
        key = w.Clamp(key + dir * w.r_.Between(1, 2));
    }
    const DWORD next = at + step;
    w.Note(next, 2 * w.Beat(), w.Clamp(key + w.r_.Between(-5, 5)), w.Velocity(next));
    return next + 2 * w.Beat();
}

// A slow line: steps of a semitone or a tone one way, each held 1-4 beats
// (legato or a few ticks short), the last two half a beat.
inline DWORD HumSlowLine(HumWriter& w, DWORD now) {
    const int count = w.r_.Between(3, 6);
    const int dir = w.r_.Chance(50) ? 1 : -1;
    int key = w.Key();
    DWORD at = now;
    for (int i = 0; i < count; ++i) {
        const DWORD length = i + 2 < count ? w.Beat() * DWORD(w.r_.Between(1, 4)) : w.Beat() / 2;
        w.Note(at, length - std::min(length - 1, w.Ticks(w.r_.Between(0, 10))), key, w.Velocity(at));
        at += length;
        key = w.Clamp(key + dir * w.r_.Between(1, 2));
    }
    return at;
}

// A detached riff: eighths on a shape of a fourth to a seventh, each ended
// 2-16 ticks (at 480) before the next, played twice (loud in some), then a
// detached step down a minor third in quarters.
inline DWORD HumDetachedRiff(HumWriter& w, DWORD now) {
    static const std::vector<std::vector<int>> shapes = {
        {0, 5, 7, 5, 7, 5, 7, 8}, {0, 3, 5, 3, 5, 7, 5, 3}, {0, 7, 5, 7, 10, 7, 5, 3}, {0, 0, 5, 0, 7, 0, 5, 3}};
    const std::vector<int>& shape = shapes[size_t(w.r_.Between(0, int(shapes.size()) - 1))];
    const int root = w.r_.Between(w.Low(), w.High() - 10);
    const bool loud = w.r_.Chance(40);
    const DWORD eighth = w.Beat() / 2, cut = std::min(eighth - 1, w.Ticks(w.r_.Between(2, 16)));
    DWORD at = now;
    for (int round = 0; round < 2; ++round)
        for (int offset : shape) {
            w.Note(at, eighth - cut, root + offset, loud ? 127 : w.Velocity(at));
            at += eighth;
        }
    for (int key : {root + 3, root}) {
        w.Note(at, w.Beat() - cut, key, loud ? 127 : w.Velocity(at));
        at += w.Beat();
    }
    return at;
}

// A pedal riff: eighths, each group a note 3-10 semitones above the pedal and
// the pedal twice.
inline DWORD HumPedalRiff(HumWriter& w, DWORD now) {
    const int pedal = w.r_.Between(w.Low(), w.Low() + 10);
    const int groups = w.r_.Between(4, 6);
    const DWORD eighth = w.Beat() / 2;
    DWORD at = now;
    for (int g = 0; g < groups; ++g)
        for (int key : {pedal + w.r_.Pick({3, 5, 7, 8, 10}), pedal, pedal}) {
            w.Note(at, eighth - std::min(eighth - 1, w.Ticks(w.r_.Between(0, 20))), key, w.Velocity(at));
            at += eighth;
        }
    return at;
}

// A section of a part: its name and its writer, which returns where the
// section ends.
using HumSectionWriter = DWORD (*)(HumWriter&, DWORD);

// Writes the sections `all[order[...]]` of `p` in an order `r` shuffles, then
// sorts the notes by start. Each section starts on a beat after the one
// before has ended (or a little after its last start, so that its last notes
// still sound).
inline void HumLaySections(HumWriter& w, Part& p, HumRandom& r,
                           const std::vector<std::pair<const char*, HumSectionWriter>>& all,
                           std::vector<size_t> order) {
    for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[size_t(r.Between(0, int(i) - 1))]);
    DWORD now = p.division;
    for (size_t i : order) {
        const DWORD from = now;
        now = all[i].second(w, now);
        w.Section(all[i].first, from);
        const DWORD gap = r.Pick({DWORD(0), w.Ticks(10), w.Ticks(120), w.Ticks(480), w.Ticks(960)});
        now = std::max(now, w.end_ + gap);
        now = (now + p.division - 1) / p.division * p.division;
    }
    std::stable_sort(p.notes.begin(), p.notes.end(),
                     [](const HumNote& a, const HumNote& b) { return a.start < b.start; });
}

// The sections a keyboard player holds with the pedal.
inline bool HumPedalled(const std::string& section) {
    for (const char* name : {"block chords", "strums", "doubled chords", "slow line", "keyboard legato"})
        if (section == name) return true;
    return false;
}

// The part played on a keyboard with the sustain pedal, its draws from `k`:
// in each pedalled section, at each chord change (strikes of the part's track
// within 100 ticks at 480 a quarter of the first) the pedal lifts before the
// strikes and goes down 5-40 ticks (at 480) later; of the keys still down
// then, some are let up on that tick just after the pedal, some early, under
// the pedal; at the section's end the pedal lifts. `pedalled` names the
// sections played with the pedal.
inline void HumPedal(Part& p, HumRandom& k, bool (*pedalled)(const std::string&) = HumPedalled) {
    const auto ticks = [&](int at480) { return DWORD(at480) * p.division / 480; };
    for (const HumSection& section : p.sections) {
        if (!pedalled(section.name)) continue;
        std::vector<size_t> notes;
        for (size_t i = 0; i < p.notes.size(); ++i)
            if (p.notes[i].track == 0 && p.notes[i].start >= section.from && p.notes[i].start < section.to)
                notes.push_back(i);
        if (notes.empty()) continue;
        p.pedalled.push_back(section.name);
        DWORD end = section.to;
        for (size_t first = 0; first < notes.size();) {
            const DWORD change = p.notes[notes[first]].start;
            size_t last = first + 1;
            while (last < notes.size() && p.notes[notes[last]].start <= change + ticks(100)) ++last;
            const DWORD next = last < notes.size() ? p.notes[notes[last]].start : end;
            const DWORD down = change + std::max<DWORD>(1, ticks(k.Between(5, 40)));
            p.pedal.push_back({change, 0});
            if (down < next) {
                p.pedal.push_back({down, 127});
                for (size_t i = first; i < last; ++i) {
                    HumNote& n = p.notes[notes[i]];
                    const DWORD keyUp = n.start + n.length;
                    if (n.length == 0 || keyUp <= down || n.start >= down) continue;
                    const int how = k.Between(0, 9);
                    if (how < 3) {
                        n.length = down - n.start;
                        n.afterPedal = true;
                    } else if (how < 8 && keyUp > down + 1) {
                        n.length = down - n.start + DWORD(k.Between(1, int(keyUp - down - 1)));
                    }
                }
            }
            first = last;
        }
        p.pedal.push_back({end, 0});
    }
}

// The bar lines of the song (no meter is written: bars of four beats).
inline DWORD HumNextBar(const Part& p, DWORD after) {
    const DWORD bar = 4u * p.division;
    return (after + bar - 1) / bar * bar;
}

// `bars` bars of four beats from `now`, each written by `bar(its start)`;
// returns where they end.
template <class WriteBar>
inline DWORD HumBars(HumWriter& w, DWORD now, int bars, WriteBar bar) {
    for (int b = 0; b < bars; ++b) bar(now + DWORD(b) * 4u * w.Beat());
    return now + DWORD(bars) * 4u * w.Beat();
}

// A note `at480` ticks (at 480 a beat) into the bar from `bar`, let up after
// `length480`, at the part's velocity there.
inline void HumBarNote(HumWriter& w, DWORD bar, int at480, int length480, int key) {
    const DWORD at = bar + w.Ticks(at480);
    w.Note(at, w.Ticks(length480), key, w.Velocity(at));
}

// A bass part's pedalled arpeggio (a keyboard player's left hand): in each
// bar a root let up after 60-200 ticks (at 480), then a note 3-7 semitones
// above it on the half beat let up after 70-115, then, an eighth after that,
// a step of 1-7 semitones (mostly 1-5) off the beat, which the bass rows slide
// or hammer on one string while the pedal, down from the bar's first strike
// to just before the next bar, still rings the root; then the chord's notes in
// eighths and quarters, each let up after 60-160.
inline DWORD HumPedalledArpeggio(HumWriter& w, DWORD now) {
    HumRandom& k = w.r_;
    return HumBars(w, now, k.Between(2, 4), [&](DWORD bar) {
        const int root = k.Between(33, 45), third = k.Pick({3, 4}), up = k.Pick({3, 4, 5, 7});
        const int step = k.Chance(80) ? k.Between(1, 5) : k.Between(6, 7);
        const int from = root + up, to = k.Chance(70) ? from + step : std::max(root + 1, from - step);
        w.p_.pedal.push_back({bar + w.Ticks(k.Between(0, 10)), 127});
        HumBarNote(w, bar, 0, k.Between(60, 200), root);
        HumBarNote(w, bar, 240, k.Between(70, 115), from);
        HumBarNote(w, bar, 360, k.Between(60, 160), to);
        const std::vector<int> tones = {root + 7, root + 12, root + 12 + third, root + 19, root + 24};
        for (int at480 : {480, 720, 960, 1200, 1440, 1680}) {
            const int length = k.Between(60, 160);
            HumBarNote(w, bar, at480, length, tones[size_t(k.Between(0, int(tones.size()) - 1))]);
        }
        w.p_.pedal.push_back({bar + 4u * w.Beat() - w.Ticks(k.Between(10, 40)), 0});
    });
}

// A bass part's held step under the pedal: in each bar a long note held
// 800-1,200 ticks (at 480), a fifth and an octave above it struck on the half
// beat and the beat and let up, then on the third beat a note 3-9 semitones
// above the long one and, a quarter or an eighth later (just after its
// key-up), a step of 1-5 semitones from it, while the pedal (down 20-120 ticks
// into the bar, up before the next) rings every note let up before.
inline DWORD HumPedalledHeldStep(HumWriter& w, DWORD now) {
    HumRandom& k = w.r_;
    return HumBars(w, now, k.Between(1, 3), [&](DWORD bar) {
        const int low = k.Between(33, 48), size = k.Between(1, 5);
        const int step = k.Chance(50) ? size : -size, from = low + k.Pick({3, 4, 5, 7, 8, 9});
        const int gap = k.Pick({120, 240});
        w.p_.pedal.push_back({bar + w.Ticks(k.Between(20, 120)), 127});
        HumBarNote(w, bar, 0, k.Between(800, 1200), low);
        HumBarNote(w, bar, 240, k.Between(200, 400), low + 7);
        HumBarNote(w, bar, 480, k.Between(150, 300), low + 12);
        HumBarNote(w, bar, 960, gap - k.Between(10, 50), from);
        HumBarNote(w, bar, 960 + gap, k.Between(200, 400), from + step);
        w.p_.pedal.push_back({bar + w.Ticks(k.Between(1600, 1880)), 0});
    });
}

// A guitar part's legato step under the pedal: in each bar a note on the
// first beat let up 0-20 ticks (at 480) after the second beat's strike, a
// note 3-7 semitones above it on the second beat held 10-40 ticks into the
// third beat's note a semitone or a tone away (and no longer than a beat),
// the pedal down just after the bar's first strike and up before the next
// bar: the first note rings on through the step.
inline DWORD HumPedalledLegatoStep(HumWriter& w, DWORD now) {
    HumRandom& k = w.r_;
    return HumBars(w, now, k.Between(2, 4), [&](DWORD bar) {
        const int first = k.Between(55, 82), size = k.Between(1, 2);
        const int next = std::min(84, first + (k.Chance(50) ? size : -size)), below = first - k.Pick({3, 4, 5, 7});
        w.p_.pedal.push_back({bar + std::max<DWORD>(1, w.Ticks(k.Between(1, 30))), 127});
        HumBarNote(w, bar, 0, 480 + k.Between(0, 20), below);
        HumBarNote(w, bar, 480, 480 + k.Between(10, 40), first);
        HumBarNote(w, bar, 960, 480 - k.Between(0, 40), next);
        w.p_.pedal.push_back({bar + 4u * w.Beat() - w.Ticks(k.Between(10, 40)), 0});
    });
}

// A writer that goes on after everything the part holds so far, drawing
// from `r` (its base velocity first).
inline HumWriter HumWriterAfter(Part& p, HumRandom& r) {
    HumWriter w(p, r);
    w.base_ = r.Between(60, 110);
    for (const HumNote& n : p.notes) w.end_ = std::max(w.end_, n.start + n.length);
    if (!p.sections.empty()) w.end_ = std::max(w.end_, p.sections.back().to);
    return w;
}

// Each of `sections` in turn, from a bar line at least a beat after what
// the writer wrote before; returns their names.
inline std::vector<std::string> HumAppendSections(HumWriter& w,
                                                  const std::vector<std::pair<const char*, HumSectionWriter>>& sections) {
    std::vector<std::string> names;
    for (const auto& section : sections) {
        const DWORD from = HumNextBar(w.p_, w.end_ + w.p_.division);
        w.end_ = std::max(w.end_, section.second(w, from));
        w.Section(section.first, from);
        names.push_back(section.first);
    }
    return names;
}

// A guitar part's quick high run, bar by bar: a quarter, four sixteenths
// down and up again from a key of 96-103 (or, in some bars, rising from a key
// or two below 96 into them), each let up a little early, then a quarter.
inline DWORD HumHighRun(HumWriter& w, DWORD now) {
    HumRandom& k = w.r_;
    return HumBars(w, now, k.Between(1, 3), [&](DWORD bar) {
        const int low = k.Between(60, 79);
        HumBarNote(w, bar, 0, 480 - k.Between(0, 30), low);
        const bool rising = k.Chance(30);
        int key = rising ? k.Between(94, 95) : k.Between(96, 103);
        for (int i = 0; i < 4; ++i) {
            HumBarNote(w, bar, 480 + 120 * i, 120 - k.Between(0, 20), key);
            const int dir = rising || i >= 2 ? 1 : -1;
            key = std::clamp(key + dir * k.Between(1, 2), rising ? 94 : 96, 127);
        }
        HumBarNote(w, bar, 960, 480 - k.Between(0, 30), low);
    });
}

// A part cut at its end: three quarters, then a note on the fourth beat that
// is never let go, written two bars long so that the song (the pad) goes on
// under it.
inline DWORD HumCutEnd(HumWriter& w, DWORD now) {
    HumRandom& k = w.r_;
    for (int at480 : {0, 480, 960}) HumBarNote(w, now, at480, 480 - k.Between(0, 60), w.Key());
    HumBarNote(w, now, 1440, 8 * 480, w.Key());
    w.p_.notes.back().neverLetGo = true;
    return now + 4u * w.Beat();
}

// The keyboard part's own steps under the pedal, after its other sections,
// drawn from `k`: the bass's pedalled arpeggio and held step, the guitar's
// pedalled legato step.
inline void HumPedalledSteps(Part& p, HumRandom& k) {
    HumWriter w = HumWriterAfter(p, k);
    const std::vector<std::string> names = HumAppendSections(
        w, p.bass ? std::vector<std::pair<const char*, HumSectionWriter>>{{"pedalled arpeggio", HumPedalledArpeggio},
                                                                            {"pedalled held step", HumPedalledHeldStep}}
                  : std::vector<std::pair<const char*, HumSectionWriter>>{{"pedalled legato step", HumPedalledLegatoStep}});
    p.pedalled.insert(p.pedalled.end(), names.begin(), names.end());
}

// The velocity a part at one velocity is played at: the one most of its
// notes take.
inline int HumPartVelocity(const Part& p) {
    std::vector<int> counts(128, 0);
    for (const HumNote& n : p.notes) ++counts[size_t(std::clamp(n.velocity, 0, 127))];
    return int(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// A writer that goes on after everything the part holds so far, drawing from
// `r`, at the part's velocity where the part is played at one.
inline HumWriter HumWriterAfterAtItsVelocity(Part& p, HumRandom& r) {
    HumWriter w = HumWriterAfter(p, r);
    if (!p.accented) w.base_ = HumPartVelocity(p);
    return w;
}

// A line from `from` climbing in steps of 1-3 semitones through key 96 to a
// top of 100-108 and back down to a key or so above where it began (below 96),
// in quarters or eighths, each note 0-8 ticks (at 480) late, let up 10-80
// ticks before the next (or, in one line in three, held 10-40 ticks into it);
// in an accented part its velocities a ladder from 20 to 127 in an order the
// seed shuffles (each give or take 4), so that soft and loud notes lie on both
// sides of 96; in a part at one velocity, that velocity.
inline DWORD HumClimb(HumWriter& w, DWORD now, int from) {
    HumRandom& k = w.r_;
    const int top = k.Between(100, 108), bottom = std::min(95, from + k.Between(0, 4));
    std::vector<int> keys;
    for (int key = from; key < top; key += k.Between(1, 3)) keys.push_back(key);
    keys.push_back(top);
    for (int key = top - k.Between(1, 3); key > bottom; key -= k.Between(1, 3)) keys.push_back(key);
    keys.push_back(bottom);
    std::vector<int> velocities;
    for (size_t i = 0; i < keys.size(); ++i) velocities.push_back(20 + int(107 * i / (keys.size() - 1)));
    for (size_t i = velocities.size(); i > 1; --i)
        std::swap(velocities[i - 1], velocities[size_t(k.Between(0, int(i) - 1))]);
    const DWORD step = k.Chance(50) ? w.Beat() : w.Beat() / 2;
    const bool legato = k.Chance(33);
    for (size_t i = 0; i < keys.size(); ++i) {
        const DWORD at = now + step * DWORD(i) + w.Ticks(k.Between(0, 8)), next = now + step * DWORD(i + 1);
        const DWORD end = legato && i + 1 < keys.size() ? next + w.Ticks(k.Between(10, 40))
                                                        : next - std::min(next - at - 1, w.Ticks(k.Between(10, 80)));
        const int velocity = std::clamp(velocities[i] + k.Between(-4, 4), 1, 127);
        w.Note(at, end - at, keys[i], w.p_.accented ? velocity : w.base_);
    }
    return now + step * DWORD(keys.size());
}

// A guitar or bass part's climb through key 96, from a key of 84-92.
inline DWORD HumHighClimb(HumWriter& w, DWORD now) { return HumClimb(w, now, w.r_.Between(84, 92)); }

// Chord keys reaching key 96: a close voicing of three to five keys whose top
// is a key of 96-103 (in some chords the top alone reaches 96, in others two
// or three keys do).
inline std::vector<int> HumHighChordKeys(HumRandom& k) {
    static const std::vector<std::vector<int>> shapes = {{0, 4, 7, 12}, {0, 3, 7, 12}, {0, 7, 12, 16},
                                                         {0, 5, 9, 12}, {0, 4, 7, 12, 16}, {0, 7, 12}};
    const std::vector<int>& shape = shapes[size_t(k.Between(0, int(shapes.size()) - 1))];
    const int lowest = k.Between(96, 103) - shape.back();
    std::vector<int> keys;
    for (int offset : shape) keys.push_back(lowest + offset);
    return keys;
}

// A guitar part's held chords reaching key 96, bar by bar: on the first beat
// a chord reaching 96 held 560-900 ticks (at 480: through the second beat,
// nothing else starting meanwhile), struck on one tick (in one bar in three
// strummed over 5-20 ticks), then on the third beat, in some bars 1-6 ticks
// late, another chord reaching 96 or a chord below it, held 480-900 ticks.
inline DWORD HumHeldHighChords(HumWriter& w, DWORD now) {
    HumRandom& k = w.r_;
    return HumBars(w, now, k.Between(1, 3), [&](DWORD bar) {
        // Each draw in a statement of its own: the song does not hang on the
        // order a compiler evaluates arguments in.
        const std::vector<int> first = HumHighChordKeys(k);
        const DWORD spread = k.Chance(33) ? w.Ticks(k.Between(5, 20)) : 0;
        const DWORD held = w.Ticks(k.Between(560, 900));
        const bool up = k.Chance(50);
        w.Chord(bar, held, first, spread, up, false);
        const DWORD third = bar + 2 * w.Beat() + (k.Chance(50) ? w.Ticks(k.Between(1, 6)) : 0);
        const std::vector<int> next = k.Chance(50) ? HumHighChordKeys(k) : w.ChordKeys();
        const DWORD length = w.Ticks(k.Between(480, 900));
        w.Chord(third, length, next, 0, true, false);
    });
}

// An accented part's loud chord reaching key 96 after softer ones, bar by bar:
// soft chords (velocity 30-50, reaching 96 or below it) on the first and
// second beats let up after 300-440 ticks (at 480), then a loud one (118-127)
// reaching 96 struck on one tick on the third beat and held 560-900; or, in
// one bar in three, the loud chord on the second beat (0-6 ticks late, let up
// after 380-460) between soft ones on the first, third and fourth. Each key
// of a chord within 20 of the chord's velocity, as in every chord: the loud
// chord's held keys are still louder than the soft ones' (a key struck twice
// may strike louder first, as in every chord).
inline DWORD HumAccentedHighChord(HumWriter& w, DWORD now) {
    HumRandom& k = w.r_;
    // A chord `beats` beats into the bar, `late480` ticks late: soft, let up
    // after 300-440 ticks, or (`loud480` not 0) loud, let up after that.
    const auto chord = [&](DWORD bar, int beats, int late480, int loud480) {
        const std::vector<int> keys = loud480 || k.Chance(50) ? HumHighChordKeys(k) : w.ChordKeys();
        const DWORD length = w.Ticks(loud480 ? loud480 : k.Between(300, 440));
        const int velocity = loud480 ? k.Between(118, 127) : k.Between(30, 50);
        w.Chord(bar + DWORD(beats) * w.Beat() + w.Ticks(late480), length, keys, 0, true, false, 0, velocity);
    };
    return HumBars(w, now, k.Between(1, 3), [&](DWORD bar) {
        if (k.Chance(67)) {
            chord(bar, 0, 0, 0);
            chord(bar, 1, 0, 0);
            chord(bar, 2, 0, k.Between(560, 900));
        } else {
            chord(bar, 0, 0, 0);
            const int late = k.Between(0, 6);
            chord(bar, 1, late, k.Between(380, 460));
            chord(bar, 2, 0, 0);
            chord(bar, 3, 0, 0);
        }
    });
}

// A run climbing into the keys from 96 and ending there: sixteenths or eighths
// from a key of 84-92 up by 1-3 semitones to a top of 96-103 (in one run in
// three then a step of 1-2 back down, still from 96), each let up 0-20 ticks
// (at 480) early, the last held 240-480 ticks; then a rest of 16-24 beats.
// Returns the beat after the rest, where the low note or chord comes.
inline DWORD HumRunIntoARest(HumWriter& w, DWORD now) {
    HumRandom& k = w.r_;
    const DWORD step = k.Chance(50) ? w.Beat() / 4 : w.Beat() / 2;
    const int top = k.Between(96, 103);
    std::vector<int> keys;
    for (int key = k.Between(84, 92); key < top; key += k.Between(1, 3)) keys.push_back(key);
    keys.push_back(top);
    if (top >= 98 && k.Chance(33)) keys.push_back(top - k.Between(1, 2));
    DWORD end = now;
    for (size_t i = 0; i < keys.size(); ++i) {
        const DWORD at = now + step * DWORD(i);
        const DWORD length = i + 1 < keys.size() ? step - std::min(step - 1, w.Ticks(k.Between(0, 20)))
                                                 : w.Ticks(k.Between(240, 480));
        w.Note(at, length, keys[i], w.Velocity(at));
        end = at + length;
    }
    const DWORD rest = end + 16u * w.Beat() + w.Ticks(k.Between(0, 8 * 480));
    return (rest + w.Beat() - 1) / w.Beat() * w.Beat();
}

// A guitar part's run into the keys from 96, a rest of 16-24 beats, then a
// low note (a key of 40-47) or, in half the parts, a chord, held 1-2 beats.
inline DWORD HumHighRunThenRest(HumWriter& w, DWORD now) {
    HumRandom& k = w.r_;
    const DWORD at = HumRunIntoARest(w, now), length = w.Beat() * DWORD(k.Between(1, 2));
    if (k.Chance(50)) {
        const std::vector<int> keys = w.ChordKeys();
        w.Chord(at, length, keys, 0, true, false);
    } else {
        const int key = k.Between(40, 47);
        w.Note(at, length, key, w.Velocity(at));
    }
    return at + length;
}

// Moves everything `p` holds `shift` ticks later.
inline void HumShift(Part& p, DWORD shift) {
    for (HumNote& n : p.notes) n.start += shift;
    for (auto* timed : {&p.bends, &p.expression, &p.pedal, &p.pedalAfterStrikes, &p.ranges})
        for (auto& e : *timed) e.first += shift;
    for (HumSection& s : p.sections) s.from += shift, s.to += shift;
}

// A part that opens with a quick high run, drawn from `k`: eighths from a key
// of 96-99 up by 1-2 semitones and back down the same steps (four to six of
// them, all from 96: 96 98 100 98), then two to four lower notes falling from
// below 96, the last a quarter; the first 1-4 beats into the song, each note
// 0-6 ticks (at 480) late and let up 0-30 ticks before the next. The part's
// voice (bank 0/0, its program) and bend range are set on the first note's
// tick, and everything else the part holds moves later by whole bars, to a
// beat or more after the run.
inline void HumOpeningHighRun(Part& p, HumRandom& k) {
    Part run;
    run.division = p.division;
    run.accented = p.accented;
    HumWriter w(run, k);
    w.base_ = p.accented ? k.Between(60, 110) : HumPartVelocity(p);
    const int high = k.Between(4, 6), ups = high / 2;
    std::vector<int> keys = {k.Between(96, 99)}, steps;
    for (int i = 0; i < ups; ++i) {
        steps.push_back(k.Between(1, 2));
        keys.push_back(keys.back() + steps.back());
    }
    for (int i = ups + 1; i < high; ++i) keys.push_back(keys.back() - steps[size_t(high - 1 - i)]);
    keys.push_back(std::min(95, keys.back() - k.Between(3, 7)));
    for (int i = k.Between(2, 4); i > 1; --i) keys.push_back(keys.back() - k.Between(2, 5));
    const DWORD from = w.Beat() * DWORD(k.Between(1, 4)), eighth = w.Beat() / 2;
    for (size_t i = 0; i < keys.size(); ++i) {
        const DWORD at = from + eighth * DWORD(i) + w.Ticks(k.Between(0, 6));
        const DWORD next = from + eighth * DWORD(i + 1) + (i + 1 < keys.size() ? 0 : eighth);
        w.Note(at, next - std::min(next - at - 1, w.Ticks(k.Between(0, 30))) - at, keys[i], w.Velocity(at));
    }
    HumShift(p, HumNextBar(p, w.end_));
    p.notes.insert(p.notes.begin(), run.notes.begin(), run.notes.end());
    p.sections.insert(p.sections.begin(), HumSection{"opening high run", from, w.end_});
    p.setUpAt = p.notes.front().start;
    p.voice = true;
    p.msb = p.lsb = 0;
}

// The sections drawn from streams of their own, after every other: from `e`
// a guitar part's high run and a part cut at its end (which stays last, so
// that its note never let go sounds on to the song's end); between them,
// from `v`, a climb through key 96 (guitar and bass parts), a guitar part's
// held chords reaching 96 and, in an accented guitar part, a loud chord
// reaching 96 after softer ones; after them, from `q`, a guitar part's run
// into the keys from 96 before a long rest. `e` is drawn as it was before
// `v`'s and `q`'s sections were: the parts without them come out as they did.
inline void HumLastSections(Part& p, HumRandom& e, HumRandom& v, HumRandom& q) {
    HumWriter w = HumWriterAfter(p, e);
    std::vector<std::pair<const char*, HumSectionWriter>> last;
    if (!p.bass && e.Chance(35)) last.push_back({"high run", HumHighRun});
    const bool cut = e.Chance(25);
    HumAppendSections(w, last);
    std::vector<std::pair<const char*, HumSectionWriter>> high;
    if (v.Chance(35)) high.push_back({"high climb", HumHighClimb});
    if (!p.bass && v.Chance(35)) high.push_back({"held high chords", HumHeldHighChords});
    if (!p.bass && p.accented && v.Chance(50)) high.push_back({"accented high chord", HumAccentedHighChord});
    if (!high.empty()) {
        HumWriter after = HumWriterAfterAtItsVelocity(p, v);
        HumAppendSections(after, high);
        w.end_ = std::max(w.end_, after.end_);
    }
    if (!p.bass && q.Chance(35)) {
        HumWriter after = HumWriterAfterAtItsVelocity(p, q);
        HumAppendSections(after, {{"high run then rest", HumHighRunThenRest}});
        w.end_ = std::max(w.end_, after.end_);
    }
    if (cut) HumAppendSections(w, {{"cut at the end", HumCutEnd}});
}

}  // namespace detail

// The part of `seed`: a guitar part, or a bass part when `bass`.
inline Part Generate(uint32_t seed, bool bass) {
    Part p;
    p.seed = seed;
    p.bass = bass;
    HumRandom r(uint64_t(seed) * 2 + (bass ? 1 : 0));
    p.division = kHumDivisions[(seed + 5) % 6];
    p.bpm = r.Between(60, 200);
    p.channel = r.Between(0, 8);
    p.padChannel = (p.channel + 1 + r.Between(0, 6)) % 9;
    if (p.padChannel == p.channel) p.padChannel = (p.channel + 1) % 9;
    p.voice = r.Chance(85);
    p.msb = r.Chance(30) ? 121 : 0;
    p.lsb = p.msb ? r.Between(0, 1) : 0;
    p.program = (bass ? 32 : 24) + r.Between(0, 7);
    p.bendRange = r.Chance(20) ? 0 : r.Pick({1, 2, 2, 3, 5, 7, 12, 12, 24});
    p.accented = r.Chance(60);
    p.crowded = r.Chance(25);
    p.struckTwice = true;
    detail::HumWriter w(p, r);
    w.base_ = r.Between(60, 110);

    const std::vector<std::pair<const char*, detail::HumSectionWriter>> all = {
        {"block chords", detail::HumBlockChords}, {"strums", detail::HumStrums},
        {"doubled chords", detail::HumDoubledChords}, {"legato line", detail::HumLegato},
        {"grace notes", detail::HumGraces},       {"runs", detail::HumRuns},
        {"repeats", detail::HumRepeats},          {"noise melody", detail::HumNoiseMelody},
        {"short notes", detail::HumShortNotes},   {"bends", detail::HumBends},
        {"swell", detail::HumSwell},              {"shuffle", detail::HumShuffle},
        {"keyboard legato", detail::HumKeyboardLegato}, {"slow line", detail::HumSlowLine},
        {"detached riff", detail::HumDetachedRiff},   {"pedal riff", detail::HumPedalRiff}};
    // Half the parts bend: a song with bends of its own is converted with the
    // bend option (the scripts' own bends are left out), one without is not.
    const bool bends = r.Chance(50);
    std::vector<size_t> order;
    for (size_t i = 0; i < all.size(); ++i)
        if (bends || all[i].second != detail::HumBends) order.push_back(i);
    for (int extra = r.Between(0, 4); extra > 0; --extra) {
        const size_t i = size_t(r.Between(0, int(all.size()) - 1));
        if (bends || all[i].second != detail::HumBends) order.push_back(i);
    }
    detail::HumLaySections(w, p, r, all, order);
    // Played on a keyboard: decided and drawn from a stream of its own.
    HumRandom k(~(uint64_t(seed) * 2 + (bass ? 1 : 0)));
    p.keyboard = k.Chance(25);
    if (p.keyboard) {
        detail::HumPedal(p, k);
        detail::HumPedalledSteps(p, k);
    }
    HumRandom e((uint64_t(seed) * 2 + (bass ? 1 : 0)) ^ 0xC6E0D0000000000Dull);
    // Its seed spread by an odd factor: the bass part's stream is then no
    // longer the guitar part's one draw on, so that which guitar parts get
    // one shape does not decide which bass parts get another.
    HumRandom v((uint64_t(seed) * 2 + (bass ? 1 : 0)) * 0xD1B54A32D192ED03ull ^ 0x60C6A1B000000096ull);
    // The run before a long rest, and the run the part opens with: each from
    // a stream of its own.
    HumRandom q((uint64_t(seed) * 2 + (bass ? 1 : 0)) * 0x9FB21C651E98DF25ull ^ 0x5E57A1F7E2000016ull);
    detail::HumLastSections(p, e, v, q);
    HumRandom o((uint64_t(seed) * 2 + (bass ? 1 : 0)) * 0xA24BAED4963EE407ull ^ 0x0FE1196000000060ull);
    if (!bass && o.Chance(40)) detail::HumOpeningHighRun(p, o);
    return p;
}

// What is wrong with the section `s` of `p` as a climb (HumClimb) from a key
// of `fromLow`-`fromHigh`, or "" when nothing is: single notes a quarter or an
// eighth apart, each 0-8 ticks (at 480) late; keys rising by 1-3 semitones to
// a top of 100-108, then falling by 1-3 to a key below 96 no lower than the
// first; in an accented part velocities from 20 to 127 (give or take 4), the
// keys from 96 at two or more of them; in a part at one velocity, that one.
inline std::string HumClimbFault(const Part& p, const HumSection& s, int fromLow, int fromHigh) {
    std::vector<HumNote> line;
    for (const HumNote& n : p.notes)
        if (n.start >= s.from && n.start < s.to) line.push_back(n);
    if (line.size() < 5) return "a climb of " + std::to_string(line.size()) + " notes";
    const DWORD step = line[1].start - s.from >= p.division ? p.division : p.division / 2;
    const DWORD late = DWORD(8) * p.division / 480;
    const auto top = std::max_element(line.begin(), line.end(),
                                      [](const HumNote& a, const HumNote& b) { return a.key < b.key; });
    int lowest = 127, highest = 0;
    std::vector<int> highVelocities;
    for (size_t i = 0; i < line.size(); ++i) {
        const HumNote& n = line[i];
        const DWORD at = s.from + step * DWORD(i);
        if (n.start < at || n.start > at + late) return "note " + std::to_string(i) + " at " + std::to_string(n.start);
        if (i > 0) {
            const int rise = (line.begin() + long(i) <= top ? 1 : -1) * (n.key - line[i - 1].key);
            if (rise < 1 || rise > 3)
                return "a step of " + std::to_string(n.key - line[i - 1].key) + " at note " + std::to_string(i);
        }
        lowest = std::min(lowest, n.velocity);
        highest = std::max(highest, n.velocity);
        if (n.key >= 96 && std::find(highVelocities.begin(), highVelocities.end(), n.velocity) == highVelocities.end())
            highVelocities.push_back(n.velocity);
    }
    const int first = line.front().key, last = line.back().key;
    if (first < fromLow || first > fromHigh || top->key < 100 || top->key > 108 || last >= 96 || last < first)
        return "keys " + std::to_string(first) + " up to " + std::to_string(top->key) + " down to " +
               std::to_string(last);
    if (p.accented && (lowest > 24 || highest < 123 || highVelocities.size() < 2))
        return "velocities " + std::to_string(lowest) + "-" + std::to_string(highest) + ", " +
               std::to_string(highVelocities.size()) + " from key 96";
    if (!p.accented && (lowest != highest || lowest != detail::HumPartVelocity(p)))
        return "velocities " + std::to_string(lowest) + "-" + std::to_string(highest) + " in a part at one velocity";
    return "";
}

// The notes of `p` starting within the section `s`, by start.
inline std::vector<HumNote> HumNotesIn(const Part& p, const HumSection& s) {
    std::vector<HumNote> notes;
    for (const HumNote& n : p.notes)
        if (n.start >= s.from && n.start < s.to) notes.push_back(n);
    std::stable_sort(notes.begin(), notes.end(), [](const HumNote& a, const HumNote& b) { return a.start < b.start; });
    return notes;
}

// The keys of `notes`, as text.
inline std::string HumKeysText(const std::vector<HumNote>& notes) {
    std::string text;
    for (const HumNote& n : notes) text += (text.empty() ? "" : " ") + std::to_string(n.key);
    return text;
}

// What is wrong with the run `p` opens with (HumOpeningHighRun), or "": the
// part's first section and first notes, its first note on the tick the part
// is set up on, the run from a beat line 1-4 beats into the song; single notes
// an eighth apart, each up to 6 ticks (at 480) late and let up before the
// next; four to six keys from 96, stepping 1-2 semitones up and then down,
// then two to four keys below 96, falling; nothing else of the part starting
// until a beat after the run's end.
inline std::string HumOpeningRunFault(const Part& p) {
    if (p.sections.empty() || p.sections.front().name != "opening high run")
        return "the first section is no opening run";
    const HumSection& s = p.sections.front();
    const std::vector<HumNote> run = HumNotesIn(p, s);
    if (run.size() < 6 || p.notes.front().start != run.front().start || p.setUpAt != run.front().start)
        return "a run of " + std::to_string(run.size()) + " notes, set up on tick " + std::to_string(p.setUpAt);
    if (s.from % p.division != 0 || s.from < p.division || s.from > 4u * p.division)
        return "the run from " + std::to_string(s.from);
    size_t high = 0;
    while (high < run.size() && run[high].key >= 96) ++high;
    const size_t low = run.size() - high;
    if (high < 4 || high > 6 || low < 2 || low > 4 || run.back().key >= 96) return "keys " + HumKeysText(run);
    const DWORD eighth = p.division / 2, late = DWORD(6) * p.division / 480;
    DWORD end = 0;
    for (size_t i = 0; i < run.size(); ++i) {
        const HumNote& n = run[i];
        const DWORD at = s.from + eighth * DWORD(i);
        if (n.start < at || n.start > at + late || (i + 1 < run.size() && n.start + n.length > run[i + 1].start) ||
            n.length == 0)
            return "note " + std::to_string(i) + " at " + std::to_string(n.start) + " for " + std::to_string(n.length);
        end = std::max(end, n.start + n.length);
        if (i == 0) continue;
        const int step = n.key - run[i - 1].key;
        const bool up = i <= high / 2, fine = i < high ? (up ? step >= 1 && step <= 2 : step <= -1 && step >= -2)
                                                       : step < 0;
        if (!fine) return "keys " + HumKeysText(run);
    }
    for (const HumNote& n : p.notes)
        if (n.start > run.back().start && n.start < end + p.division)
            return "a note at " + std::to_string(n.start) + " just after the run";
    return "";
}

// What is wrong with the section `s` of `p` as a run into a rest
// (HumRunIntoARest) and a low note, or (`chords`) a chord, or "": a run of
// two notes or more climbing by 1-3 semitones (at most one step of 1-2 down
// after its top) whose last note is from 96, then no note of the part for 16
// to 25 beats from the run's end, then on one tick a note of a key up to 52
// or a chord of three keys or more whose lowest is.
inline std::string HumRunThenRestFault(const Part& p, const HumSection& s, bool chords) {
    const std::vector<HumNote> notes = HumNotesIn(p, s);
    if (notes.size() < 3) return "a section of " + std::to_string(notes.size()) + " notes";
    std::vector<HumNote> run, low;
    for (const HumNote& n : notes) (n.start == notes.back().start ? low : run).push_back(n);
    if (run.size() < 2 || run.back().key < 96) return "the run " + HumKeysText(run);
    const auto top = std::max_element(run.begin(), run.end(),
                                      [](const HumNote& a, const HumNote& b) { return a.key < b.key; });
    for (size_t i = 1; i < run.size(); ++i) {
        const int step = run[i].key - run[i - 1].key;
        const bool fine = run.begin() + long(i) <= top ? step >= 1 && step <= 3 : step >= -2 && step <= -1;
        if (!fine || run.end() - top > 2) return "the run " + HumKeysText(run);
    }
    DWORD end = 0;
    for (const HumNote& n : run) end = std::max(end, n.start + n.length);
    const DWORD at = low.front().start;
    if (at < end + 16u * p.division || at > end + 25u * p.division)
        return "a rest from " + std::to_string(end) + " to " + std::to_string(at);
    for (const HumNote& n : p.notes)
        if (n.start > run.back().start && n.start < at)
            return "a note at " + std::to_string(n.start) + " in the rest";
    int lowest = 127;
    for (const HumNote& n : low) lowest = std::min(lowest, n.key);
    if (lowest > 52 || (low.size() > 1 && (!chords || low.size() < 3)))
        return "after the rest " + HumKeysText(low);
    return "";
}

// What is wrong with the set-up of the part's channel in `smf` (its song read
// back), or "": where the part has a voice, a bank select (controllers 0 and
// 32) and a program change as the part says, on the tick it is set up on,
// before the channel's first note-on in the file, which is on that tick in a
// part set up with its first note; the bend range (RPN 0's data entry) there
// where the part sets one, and at each later range it sets.
template <class Smf>
inline std::string HumSetUpFault(const Part& p, const Smf& smf) {
    size_t firstOn = 0;
    while (firstOn < smf.events.size() &&
           !(smf.events[firstOn].Channel() == p.channel && smf.events[firstOn].IsNoteOn()))
        ++firstOn;
    if (firstOn == smf.events.size()) return "no note";
    if (p.setUpAt && smf.events[firstOn].time != p.setUpAt)
        return "the first note at " + std::to_string(smf.events[firstOn].time) + ", the set-up at " +
               std::to_string(p.setUpAt);
    const auto item = [](DWORD time, const char* what, int value) {
        return " " + std::to_string(time) + ":" + what + " " + std::to_string(value);
    };
    std::string got, want;
    for (size_t i = 0; i < smf.events.size(); ++i) {
        const auto& e = smf.events[i];
        if (e.Channel() != p.channel) continue;
        const bool control = e.Kind() == 0xB0, program = e.Kind() == 0xC0;
        if (program || (control && (e.data1 == 0 || e.data1 == 32))) {
            if (i > firstOn) return "the voice set after the first note";
            got += item(e.time, program ? "program" : e.data1 == 0 ? "bank" : "bank lsb", program ? e.data1 : e.data2);
        } else if (control && e.data1 == 6) {
            got += item(e.time, "range", e.data2);
        }
    }
    if (p.voice) want = item(p.setUpAt, "bank", p.msb) + item(p.setUpAt, "bank lsb", p.lsb) +
                        item(p.setUpAt, "program", p.program);
    if (p.bendRange) want += item(p.setUpAt, "range", p.bendRange);
    for (const auto& r : p.ranges) want += item(r.first, "range", r.second);
    return got == want ? "" : "set up" + got + " (the part says" + want + ")";
}

}  // namespace humanised
