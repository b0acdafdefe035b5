// How a channel's keys ring under the sustain pedal through conversions: a
// channel left as it is keeps it while other channels of the song are
// converted, one after the other, and a converted channel's notes ring as
// the song lets their keys go.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/SmfBuild.h"
#include "tests/driver/PhrasorCoreFixture.h"

namespace {

using phrasorcoretest::Bytes;
using phrasorcoretest::CoreRun;
using phrasorcoretest::NotesAsHeardOf;
using phrasorcoretest::ReadSmf;
using smfbuild::kControlRank;
using smfbuild::kNoteOffRank;
using smfbuild::kNoteOnRank;
using smfbuild::kSetUpRank;
using smfbuild::TimedEvent;

constexpr DWORD kPedalRingBeat = 480;  // ticks a quarter in the song
constexpr int kPedalRingKeyUpRank = kControlRank + 1;  // after the pedal messages of its tick

// `count` quarter notes on channel 2 from `from` on, cycling `keys`, each let
// go `gap` ticks before the next beat: the line after a test's chord.
void PedalRingQuarterLine(std::vector<TimedEvent>& part, DWORD from, DWORD beat, const std::vector<int>& keys,
                          int count, DWORD gap) {
    for (int i = 0; i < count; ++i) {
        const DWORD start = from + DWORD(i) * beat;
        const BYTE key = BYTE(keys[size_t(i) % keys.size()]);
        part.push_back({start, kNoteOnRank, {0x92, key, 0x60}});
        part.push_back({start + beat - gap, kNoteOffRank, {0x82, key, 0x40}});
    }
}

// Channel 1, a piano (program 0): keys 43 and 55 struck at 0 under the
// pedal; at beat 2 the pedal is changed (up, down) and then the keys are
// let go, so that they ring until the pedal rises at beat 8. Channels 2 and
// 3, nylon guitars (program 24): a line of half-beat notes over the same bars.
Bytes PedalRingSong() {
    const DWORD beat = kPedalRingBeat;
    std::vector<TimedEvent> piano = {
        {0, kSetUpRank, {0xC1, 0x00}},
        {0, kControlRank, {0xB1, 0x40, 0x7F}},
        {0, kNoteOnRank, {0x91, 43, 0x64}},
        {0, kNoteOnRank, {0x91, 55, 0x64}},
        {2 * beat, kControlRank, {0xB1, 0x40, 0x00}},
        {2 * beat, kControlRank, {0xB1, 0x40, 0x7F}},
        {2 * beat, kPedalRingKeyUpRank, {0x81, 43, 0x40}},
        {2 * beat, kPedalRingKeyUpRank, {0x81, 55, 0x40}},
        {8 * beat, kControlRank, {0xB1, 0x40, 0x00}},
    };
    std::vector<std::vector<TimedEvent>> tracks = {piano};
    for (const int channel : {2, 3}) {
        std::vector<TimedEvent> guitar = {{0, kSetUpRank, {BYTE(0xC0 | channel), 24}}};
        const int line[] = {52, 55, 59, 57, 55, 52, 50, 52};
        for (int i = 0; i < 16; ++i) {
            const DWORD start = DWORD(i) * beat / 2;
            const BYTE key = BYTE(line[i % 8] + (channel == 3 ? 12 : 0));
            guitar.push_back({start, kNoteOnRank, {BYTE(0x90 | channel), key, 0x50}});
            guitar.push_back({start + beat / 2 - 20, kNoteOffRank, {BYTE(0x80 | channel), key, 0x40}});
        }
        tracks.push_back(guitar);
    }
    return smfbuild::Format1(tracks, {{0, kSetUpRank, smfbuild::kTempo120}}, WORD(kPedalRingBeat));
}

TEST(PedalRingCore, ConvertingOtherChannelsLeavesThePianosKeysRingingUnderItsPedal) {
    Bytes bytes = PedalRingSong();
    const std::vector<phrasorcoretest::Note> written = NotesAsHeardOf(ReadSmf(bytes), 1);
    ASSERT_EQ(written.size(), 2u);
    for (const auto& note : written) ASSERT_EQ(note.length, 8 * kPedalRingBeat);  // as the song is written

    const std::vector<std::string> script = phrasorcoretest::LibraryScript("01_1");
    ASSERT_FALSE(script.empty());
    CoreRun run;
    // Each conversion reads the previous one's output: the second finds the
    // piano as the first wrote it.
    for (int channel : {2, 3}) {
        ASSERT_EQ(run.Convert(bytes, channel, script), 1) << "channel " << channel;
        const phrasorcoretest::Smf out = ReadSmf(bytes);
        ASSERT_TRUE(out.ok);
        EXPECT_TRUE(phrasorcoretest::TargetVoiceFirst(out, channel));
        const std::vector<phrasorcoretest::Note> heard = NotesAsHeardOf(out, 1);
        ASSERT_EQ(heard.size(), 2u) << "after channel " << channel;
        for (const auto& note : heard) {
            EXPECT_EQ(note.start, heard.front().start) << "after channel " << channel;  // the song may start later
            EXPECT_EQ(note.length, 8u * 960) << "key " << note.key << " after channel " << channel;
        }
    }
}

}  // namespace

// Channel 2, a steel guitar (program 25) played with the sustain pedal: a
// chord struck at 0 under the pedal; at beat 2 the pedal is changed (up,
// down) and the keys let go on that tick, in the order the case gives; the
// pedal rises at beat 4. Bars 2 to 4 hold a line of quarter notes.
const BYTE kPedalChordKeys[] = {52, 55, 59, 64};

Bytes PedalChordSong(int keyUpRank) {
    const DWORD beat = kPedalRingBeat;
    std::vector<TimedEvent> guitar = {
        {0, kSetUpRank, {0xC2, 25}},
        {0, kControlRank, {0xB2, 0x40, 0x7F}},
        {beat, kControlRank, {0xB2, 0x40, 0x00}},
        {beat, kControlRank, {0xB2, 0x40, 0x7F}},
        {3 * beat, kControlRank, {0xB2, 0x40, 0x00}},
    };
    for (const BYTE key : kPedalChordKeys) {
        guitar.push_back({0, kNoteOnRank, {0x92, key, 0x64}});
        guitar.push_back({beat, keyUpRank, {0x82, key, 0x40}});
    }
    PedalRingQuarterLine(guitar, 4 * beat, beat, {57, 59, 60, 62}, 12, 40);
    return smfbuild::Format1({guitar}, {{0, kSetUpRank, smfbuild::kTempo120}}, WORD(kPedalRingBeat));
}

// The times of the channel's pedal rises (controller 64 below 64), in order.
std::vector<DWORD> PedalRisesOf(const phrasorcoretest::Smf& smf, int channel) {
    std::vector<DWORD> rises;
    for (const auto* e : smf.Of(channel, 0xB0))
        if (e->data1 == 64 && e->data2 < 64) rises.push_back(e->time);
    return rises;
}

struct PedalChordCase {
    const char* what;
    int keyUpRank;
    size_t rise;  // the index of the pedal rise the chord sounds until
};
const PedalChordCase kPedalChordCases[] = {
    {"keys let go after the pedal went down again ring until it rises", kPedalRingKeyUpRank, 1},
    {"keys let go before the pedal's change end with its first rise", kNoteOffRank, 0},
};

TEST(PedalRingCore, AConvertedGuitarsChordRingsUnderThePedalAsTheSongLetsItGo) {
    const std::vector<std::string> script = phrasorcoretest::LibraryScript("01_1");
    ASSERT_FALSE(script.empty());
    for (const PedalChordCase& c : kPedalChordCases) {
        Bytes bytes = PedalChordSong(c.keyUpRank);
        const phrasorcoretest::Smf in = ReadSmf(bytes);
        ASSERT_TRUE(in.ok) << c.what;
        ASSERT_EQ(PedalRisesOf(in, 2).size(), 2u) << c.what;
        for (const auto& note : NotesAsHeardOf(in, 2)) {  // the song as written
            if (note.start != 0) continue;
            EXPECT_EQ(note.start + note.length, PedalRisesOf(in, 2)[c.rise]) << c.what;
        }

        CoreRun run;
        ASSERT_EQ(run.Convert(bytes, 2, script), 1) << c.what;
        const phrasorcoretest::Smf out = ReadSmf(bytes);
        ASSERT_TRUE(out.ok) << c.what;
        EXPECT_TRUE(phrasorcoretest::TargetVoiceFirst(out, 2)) << c.what;
        const std::vector<DWORD> rises = PedalRisesOf(out, 2);
        ASSERT_EQ(rises.size(), 2u) << c.what;
        std::vector<int> heardKeys;
        for (const auto& note : NotesAsHeardOf(out, 2)) {
            if (note.start >= rises[0]) continue;  // the chord is all that sounds before the pedal's change
            heardKeys.push_back(note.key);
            EXPECT_EQ(note.start + note.length, rises[c.rise]) << c.what << ": " << note;
        }
        std::sort(heardKeys.begin(), heardKeys.end());
        EXPECT_EQ(heardKeys, std::vector<int>(std::begin(kPedalChordKeys), std::end(kPedalChordKeys))) << c.what;
    }
}

// A part played with the sustain pedal at 960 ticks a quarter: a chord (or,
// for a bass, a fifth) struck at 0 (or a tick later); at beat 2 the pedal
// rises and goes down again (on its tick, or a tick or two later), and the
// keys are let go a tick later (or on the tick it goes down, after it), so
// that they ring until the pedal rises at beat 4; bars 2 to 4 hold a line of
// quarter notes. The engine reads the song at 480 ticks a quarter, cutting a
// note's start and its length, which brings the key-ups onto the pedal's
// tick, or onto the tick it rises.
struct PedalTickCase {
    const char* what;
    const char* script;
    BYTE program;
    std::vector<int> keys;
    std::vector<int> line;
    int twice;     // a key of the chord struck twice on its tick (a strike of no length, then the held one), or 0
    DWORD struck;  // the chord's tick
    DWORD down;    // ticks after beat 2 the pedal goes down again
    DWORD keyUp;   // ticks after beat 2 the keys are let go (on the tick the pedal goes down: after it)
    std::vector<int> sung = {};  // the chord's keys as the row plays them, where it moves one by octaves
};
const PedalTickCase kPedalTickCases[] = {
    {"a steel guitar's chord", "01_1", 25, {52, 55, 59, 64}, {57, 59, 60, 62}, 0, 0, 0, 1},
    {"a steel guitar's chord with a key struck twice", "01_1", 25, {52, 55, 59, 64}, {57, 59, 60, 62}, 55, 0, 0, 1},
    {"a fingered bass's fifth, its notes on the strings' channels", "18", 33, {33, 40}, {33, 36, 38, 40}, 0, 0, 0, 1},
    {"a steel guitar's chord struck a tick late, the pedal down again two ticks after it rises, the keys let go "
     "then",
     "01_1", 25, {52, 55, 59, 64}, {57, 59, 60, 62}, 0, 1, 2, 2},
    // The choir sings key 91 an octave down: a note of another key than the
    // song's rings as the song's key did.
    {"a choir's chord reaching key 91, let go on the pedal's tick after it goes down", "55_1", 52, {60, 64, 67, 91},
     {60, 62, 64, 65}, 0, 0, 0, 0, {60, 64, 67, 79}},
};

Bytes PedalTickSong(const PedalTickCase& c) {
    const DWORD beat = 960;
    std::vector<TimedEvent> part = {
        {0, kSetUpRank, {0xC2, c.program}},
        {0, kControlRank, {0xB2, 0x40, 0x7F}},
        {beat, kControlRank, {0xB2, 0x40, 0x00}},
        {beat + c.down, kControlRank, {0xB2, 0x40, 0x7F}},
        {3 * beat, kControlRank, {0xB2, 0x40, 0x00}},
    };
    // A key-up on the pedal's tick comes after its messages.
    const int keyUpRank = c.keyUp == c.down ? kNoteOnRank : kNoteOffRank;
    for (const int key : c.keys) {
        if (key == c.twice) {
            part.push_back({c.struck, kNoteOnRank, {0x92, BYTE(key), 0x70}});
            part.push_back({c.struck, smfbuild::kNoLengthOffRank, {0x82, BYTE(key), 0x40}});
            part.push_back({c.struck, smfbuild::kStruckAgainRank, {0x92, BYTE(key), 0x64}});
            part.push_back({beat + c.keyUp, keyUpRank, {0x82, BYTE(key), 0x40}});
            continue;
        }
        part.push_back({c.struck, kNoteOnRank, {0x92, BYTE(key), 0x64}});
        part.push_back({beat + c.keyUp, keyUpRank, {0x82, BYTE(key), 0x40}});
    }
    PedalRingQuarterLine(part, 4 * beat, beat, c.line, 12, 80);
    return smfbuild::Format1({part}, {{0, kSetUpRank, smfbuild::kTempo120}}, WORD(beat));
}

TEST(PedalRingCore, KeysLetGoATickAfterThePedalStillRingOnceTheEngineHasReadThemOnItsTick) {
    for (const PedalTickCase& c : kPedalTickCases) {
        const std::vector<std::string> script = phrasorcoretest::LibraryScript(c.script);
        ASSERT_FALSE(script.empty()) << c.what;
        Bytes bytes = PedalTickSong(c);
        CoreRun run;
        ASSERT_EQ(run.Convert(bytes, 2, script), 1) << c.what;
        const phrasorcoretest::Smf out = ReadSmf(bytes);
        ASSERT_TRUE(out.ok) << c.what;
        // Each key of the chord, on whichever channel the part put it, rings
        // until that channel's pedal rises the second time.
        const std::vector<int>& keys = c.sung.empty() ? c.keys : c.sung;
        std::vector<int> heardKeys;
        for (int channel = 0; channel < 16; ++channel) {
            const std::vector<DWORD> rises = PedalRisesOf(out, channel);
            for (const auto& note : NotesAsHeardOf(out, channel)) {
                if (std::find(keys.begin(), keys.end(), note.key) == keys.end() || rises.size() < 2 ||
                    note.start >= rises[0])
                    continue;
                heardKeys.push_back(note.key);
                EXPECT_EQ(note.start + note.length, rises[1]) << c.what << ": " << note << " on channel " << channel;
            }
        }
        std::sort(heardKeys.begin(), heardKeys.end());
        EXPECT_EQ(heardKeys, keys) << c.what;
    }
}

// A piano line on channel 2 (480 ticks a quarter, as the engine reads it):
// key 64 struck at 0 under the pedal and struck again at beat 2 before the
// first strike's key-up, which (a file pairs it with the key's first open
// note) comes on the pedal's tick before the pedal goes down again: the first
// strike ends there; the second strike is let go at beat 3 and the pedal
// rises at beat 4. Converted on the script "Empty", which plays the notes as
// they are, the first strike still ends on the pedal's tick.
TEST(PedalRingCore, AKeyStruckAgainKeepsItsFirstStrikesKeyUpBeforeThePedal) {
    const DWORD beat = kPedalRingBeat;
    const std::vector<TimedEvent> part = {
        {0, kSetUpRank, {0xC2, 0}},
        {0, kControlRank, {0xB2, 0x40, 0x7F}},
        {0, kNoteOnRank, {0x92, 64, 0x50}},
        {2 * beat - 10, kNoteOnRank, {0x92, 64, 0x40}},
        {2 * beat, kNoteOffRank, {0x82, 64, 0x40}},
        {2 * beat, kControlRank, {0xB2, 0x40, 0x00}},
        {2 * beat, kPedalRingKeyUpRank, {0xB2, 0x40, 0x7F}},
        {3 * beat, kNoteOffRank, {0x82, 64, 0x40}},
        {4 * beat, kControlRank, {0xB2, 0x40, 0x00}},
    };
    Bytes bytes = smfbuild::Format1({part}, {{0, kSetUpRank, smfbuild::kTempo120}}, WORD(beat));
    const std::vector<std::string> script = phrasorcoretest::LibraryScript("Empty");
    ASSERT_FALSE(script.empty());
    CoreRun run;
    ASSERT_EQ(run.Convert(bytes, 2, script), 1);
    const phrasorcoretest::Smf out = ReadSmf(bytes);
    ASSERT_TRUE(out.ok);
    // The first strike's key-up comes before the pedal's messages of its tick.
    const std::vector<DWORD> rises = PedalRisesOf(out, 2);
    ASSERT_EQ(rises.size(), 2u);
    const phrasorcoretest::SmfEvent* firstUp = nullptr;
    const phrasorcoretest::SmfEvent* firstPedal = nullptr;
    for (const auto& e : out.events) {
        if (e.time != rises[0] || e.Channel() != 2) continue;
        if (!firstUp && e.IsNoteOff()) firstUp = &e;
        if (!firstPedal && e.Kind() == 0xB0 && e.data1 == 64) firstPedal = &e;
    }
    ASSERT_TRUE(firstUp && firstPedal);
    EXPECT_LT(firstUp, firstPedal);
}

// A script moving every note `keys` keys.
phrasorcoretest::Script KeyShiftScript(int keys) {
    return {"#set:1", "#name:X", "#prob:0.5*2", "#exp1:CArticExpKeySft( 1{_thisEvnt}, " + std::to_string(keys) + ")"};
}

// Ticks a quarter the songs below are written at: the engine reads them at
// 480 and writes them back at 960.
const std::vector<DWORD> kPedalSongDivisions = {96, 384, 480, 960};

// A piano chord struck at 0 on channel 2 with some keys let go `gap` ticks
// before the sustain pedal goes down at beat 1 (on its tick, before it, when
// none) and the others held on and let go under the pedal (at beat 2, or on
// the pedal's tick after it), which rises at beat 3. Bars 2 to 4 hold a line
// of quarter notes. Converted by a script that moves each note by octaves, or
// by a row that folds the top keys into its range, each output note of the
// chord is let go as the song's note it was made from: one made from a key
// let go early by the time the pedal goes down, one made from a held key when
// the pedal rises. A key shift may put a note on a key the song sounds at
// that moment (a dyad an octave apart moved an octave): the note still ends
// as its own source.
struct OctaveSourceCase {
    const char* what;
    std::vector<const char*> rows;  // library scripts; none: the script moving every note by `shift` keys
    BYTE program;
    std::vector<int> held, early;  // the song's keys: held into the pedal, let go before it
    std::vector<int> fromHeld, fromEarly;  // the keys the conversion plays them at
    int shift = 12;
    std::vector<DWORD> divisions = {480};  // ticks a quarter in the song
    std::vector<DWORD> gaps = {1};
    std::vector<bool> heldOnPedalsTick = {false};  // the held keys let go on the pedal's tick, else at beat 2
    // Keys struck a beat before the chord and held into the pedal with the
    // held keys (the chord, the pedal and the line then come a beat later),
    // and the keys the conversion plays them at.
    std::vector<int> under = {}, fromUnder = {};
};

const std::vector<DWORD> kOctaveDyadGaps = {0, 1, 2, 4, 8};
const std::vector<DWORD> kPedalDyadGaps = {0, 1, 2, 3, 4};

const OctaveSourceCase kOctaveSourceCases[] = {
    // A chord with its keys doubled two octaves down, the top keys let go early.
    {"every note an octave up", {}, 0, {62, 65}, {86, 89}, {74, 77}, {98, 101}},
    {"the choir's top keys folded an octave down", {"55_1", "55_2", "55_3", "55_4", "55_5", "55_6"}, 52, {62, 65},
     {86, 89}, {62, 65}, {74, 77}},
    {"the boys' pop vocal folding its top keys", {"L96_07", "L96_08", "L96_09", "L96_10", "L96_11", "L96_12"}, 52,
     {62, 65}, {86, 89}, {62, 65}, {74, 77}},
    {"the girls' pop vocal folding its top keys", {"L96_01", "L96_02", "L96_03", "L96_04", "L96_05", "L96_06"}, 52,
     {74, 77}, {98, 101}, {74, 77}, {86, 89}},
    // Dyads: the key let go early lands on the other one's key, or the held
    // one on the early one's.
    {"an octave dyad, its upper key let go early, an octave up", {}, 0, {60}, {72}, {72}, {84}, 12,
     kPedalSongDivisions, kOctaveDyadGaps, {false, true}},
    {"an octave dyad, its lower key let go early, an octave up", {}, 0, {72}, {60}, {84}, {72}, 12,
     kPedalSongDivisions, kOctaveDyadGaps, {false, true}},
    {"an octave dyad, its upper key let go early, an octave down", {}, 0, {60}, {72}, {48}, {60}, -12,
     kPedalSongDivisions, kOctaveDyadGaps, {false, true}},
    {"an octave dyad, its lower key let go early, an octave down", {}, 0, {72}, {60}, {60}, {48}, -12,
     kPedalSongDivisions, kOctaveDyadGaps, {false, true}},
    {"a two-octave dyad, its upper key let go early, two octaves up", {}, 0, {48}, {72}, {72}, {96}, 24,
     kPedalSongDivisions, kOctaveDyadGaps, {false, true}},
    {"a two-octave dyad, its lower key let go early, two octaves up", {}, 0, {72}, {48}, {96}, {72}, 24,
     kPedalSongDivisions, kOctaveDyadGaps, {false, true}},
    // The girls' pop vocal folds key 52 up two octaves and keeps 64: the
    // folded note lands beside a key of the song's that is let go early.
    {"a dyad whose held lower key the girls' pop vocal folds up two octaves",
     {"L96_01", "L96_02", "L96_03", "L96_04", "L96_05", "L96_06"}, 52, {52}, {64}, {76}, {64}, 24, kPedalSongDivisions,
     kPedalDyadGaps},
    {"a dyad whose early lower key the girls' pop vocal folds up two octaves",
     {"L96_01", "L96_02", "L96_03", "L96_04", "L96_05", "L96_06"}, 52, {64}, {52}, {64}, {76}, 24, kPedalSongDivisions,
     kPedalDyadGaps},
    {"a triad whose held lower key the girls' pop vocal folds up two octaves",
     {"L96_01", "L96_02", "L96_03", "L96_04", "L96_05", "L96_06"}, 52, {52, 67}, {64}, {76, 67}, {64}, 24,
     kPedalSongDivisions, kPedalDyadGaps},
    // Octaves held from a beat before; the chord's low key, let go early,
    // folded up onto the held octave's lower key.
    {"a chord's early low key folded onto a held octave by the choir", {"55_1"}, 52, {52, 55}, {35}, {52, 55}, {47},
     12, kPedalSongDivisions, kPedalDyadGaps, {false}, {47, 59}, {47, 59}},
    {"a chord's early low key folded onto a held octave by the boys' pop vocal", {"L96_07"}, 52, {52, 55}, {36},
     {52, 55}, {48}, 12, kPedalSongDivisions, kPedalDyadGaps, {false}, {48, 60}, {48, 60}},
    {"a chord's early low key folded onto a held octave by the girls' pop vocal", {"L96_01"}, 52, {64, 67}, {48},
     {64, 67}, {60}, 12, kPedalSongDivisions, kPedalDyadGaps, {false}, {60, 72}, {60, 72}},
};

// Where the chord is struck: a beat in when keys are held from before it.
DWORD OctaveChordTick(const OctaveSourceCase& c, DWORD beat) { return c.under.empty() ? 0 : beat; }

Bytes OctaveSourceSong(const OctaveSourceCase& c, DWORD beat, DWORD gap, bool heldOnPedalsTick) {
    const DWORD chord = OctaveChordTick(c, beat);
    std::vector<TimedEvent> part = {
        {0, kSetUpRank, {0xC2, c.program}},
        {chord + beat, kControlRank, {0xB2, 0x40, 0x7F}},
        {chord + 3 * beat, kControlRank, {0xB2, 0x40, 0x00}},
    };
    const auto holdIntoThePedal = [&](DWORD struck, int key) {
        part.push_back({struck, kNoteOnRank, {0x92, BYTE(key), 0x64}});
        if (heldOnPedalsTick) part.push_back({chord + beat, kPedalRingKeyUpRank, {0x82, BYTE(key), 0x40}});
        else part.push_back({chord + 2 * beat, kNoteOffRank, {0x82, BYTE(key), 0x40}});
    };
    for (const int key : c.under) holdIntoThePedal(0, key);
    // An early key-up on the pedal's tick comes before its message.
    for (size_t i = 0; i < std::max(c.held.size(), c.early.size()); ++i) {
        if (i < c.held.size()) holdIntoThePedal(chord, c.held[i]);
        if (i < c.early.size()) {
            part.push_back({chord, kNoteOnRank, {0x92, BYTE(c.early[i]), 0x64}});
            part.push_back({chord + beat - gap, kNoteOffRank, {0x82, BYTE(c.early[i]), 0x40}});
        }
    }
    PedalRingQuarterLine(part, chord + 4 * beat, beat, {62, 64, 65, 67}, 12, beat / 12);
    return smfbuild::Format1({part}, {{0, kSetUpRank, smfbuild::kTempo120}}, WORD(beat));
}

// The chord's notes before the pedal goes down, each let go as its source;
// false when a note is not.
bool ExpectLetGoAsTheirSources(const OctaveSourceCase& c, const std::string& row, const phrasorcoretest::Script& script,
                               DWORD beat, DWORD gap, bool heldOnPedalsTick) {
    const std::string what = std::string(c.what) + " " + row + " at " + std::to_string(beat) + " a quarter, " +
                             std::to_string(gap) + " ticks early" +
                             (heldOnPedalsTick ? ", held to the pedal's tick" : "");
    const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int failedBefore = result.total_part_count();
    [&] {
        ASSERT_FALSE(script.empty()) << what;
        Bytes bytes = OctaveSourceSong(c, beat, gap, heldOnPedalsTick);
        CoreRun run;
        ASSERT_EQ(run.Convert(bytes, 2, script), 1) << what;
        const phrasorcoretest::Smf out = ReadSmf(bytes);
        ASSERT_TRUE(out.ok) << what;
        // The pedal goes down once and rises once.
        std::vector<DWORD> downs;
        for (const auto* e : out.Of(2, 0xB0))
            if (e->data1 == 64 && e->data2 >= 64) downs.push_back(e->time);
        const std::vector<DWORD> rises = PedalRisesOf(out, 2);
        ASSERT_EQ(downs.size(), 1u) << what;
        ASSERT_EQ(rises.size(), 1u) << what;
        // The chord's tick in the output, a beat before the pedal goes down
        // (a row may sing the chord a little ahead).
        const DWORD chord = c.under.empty() ? 0 : downs[0] - out.division - out.division / 2;
        std::vector<int> heardKeys, heardUnder;
        const std::vector<phrasorcoretest::Note> heard = NotesAsHeardOf(out, 2);
        for (const auto& note : heard) {
            if (note.start >= downs[0]) continue;  // the chord is all that sounds before the pedal goes down
            if (note.start < chord) {
                // A key held from before the chord rings until the pedal rises,
                // unless the chord strikes its key again.
                heardUnder.push_back(note.key);
                const bool struckAgain = std::any_of(heard.begin(), heard.end(), [&](const phrasorcoretest::Note& n) {
                    return n.key == note.key && n.start == note.start + note.length;
                });
                if (!struckAgain) {
                    EXPECT_EQ(note.start + note.length, rises[0]) << what << ": " << note;
                }
                continue;
            }
            heardKeys.push_back(note.key);
            const bool early = std::find(c.fromEarly.begin(), c.fromEarly.end(), note.key) != c.fromEarly.end();
            // A key let go on the pedal's tick before it ends there.
            if (early && gap == 0) EXPECT_LE(note.start + note.length, downs[0]) << what << ": " << note;
            else if (early) EXPECT_LT(note.start + note.length, downs[0]) << what << ": " << note;
            else EXPECT_EQ(note.start + note.length, rises[0]) << what << ": " << note;
        }
        std::vector<int> keys = c.fromHeld;
        keys.insert(keys.end(), c.fromEarly.begin(), c.fromEarly.end());
        std::sort(keys.begin(), keys.end());
        std::sort(heardKeys.begin(), heardKeys.end());
        EXPECT_EQ(heardKeys, keys) << what;
        std::vector<int> under = c.fromUnder;
        std::sort(under.begin(), under.end());
        std::sort(heardUnder.begin(), heardUnder.end());
        EXPECT_EQ(heardUnder, under) << what;
    }();
    return result.total_part_count() == failedBefore;
}

TEST(PedalRingCore, ANoteMovedByOctavesIsLetGoAsTheSongsNoteItWasMadeFrom) {
    int conversions = 0, failed = 0;
    for (const OctaveSourceCase& c : kOctaveSourceCases) {
        std::vector<std::pair<std::string, phrasorcoretest::Script>> scripts;
        if (c.rows.empty()) scripts.emplace_back("", KeyShiftScript(c.shift));
        for (const char* row : c.rows) scripts.emplace_back(row, phrasorcoretest::LibraryScript(row));
        for (const auto& script : scripts)
            for (const DWORD beat : c.divisions)
                for (const DWORD gap : c.gaps)
                    for (const bool heldOnPedalsTick : c.heldOnPedalsTick) {
                        ++conversions;
                        if (!ExpectLetGoAsTheirSources(c, script.first, script.second, beat, gap, heldOnPedalsTick))
                            ++failed;
                    }
    }
    EXPECT_EQ(failed, 0) << failed << " of " << conversions << " conversions failed";
}

// A piano key struck at 0 and again a few ticks later on channel 2, both
// strikes let go on the tick the sustain pedal goes down at beat 1, after
// it: a keyboard holds the key down through both strikes, and it rings until
// the pedal rises at beat 3. Bars 2 to 4 hold a line of quarter notes.
// Converted on the script "Empty" (the notes as they are) or moved an octave
// up, both key-ups still come after the pedal.
struct KeyLetGoTwiceCase {
    const char* what;
    phrasorcoretest::Script script;
    int key;  // the key the conversion plays the song's key 64 at
};

TEST(PedalRingCore, AKeyLetGoTwiceOnThePedalsTickAfterItRingsForBothStrikes) {
    const KeyLetGoTwiceCase cases[] = {
        {"the notes as they are", phrasorcoretest::LibraryScript("Empty"), 64},
        {"an octave up", KeyShiftScript(12), 76},
    };
    for (const KeyLetGoTwiceCase& c : cases)
        for (const DWORD beat : kPedalSongDivisions)
            for (const DWORD again : {DWORD(1), beat / 32}) {
                const std::string what = std::string(c.what) + " at " + std::to_string(beat) +
                                         " a quarter, struck again " + std::to_string(again) + " ticks later";
                ASSERT_FALSE(c.script.empty()) << what;
                std::vector<TimedEvent> part = {
                    {0, kSetUpRank, {0xC2, 0}},
                    {0, kNoteOnRank, {0x92, 64, 0x50}},
                    {again, kNoteOnRank, {0x92, 64, 0x48}},
                    {beat, kControlRank, {0xB2, 0x40, 0x7F}},
                    {beat, kPedalRingKeyUpRank, {0x82, 64, 0x40}},
                    {beat, kPedalRingKeyUpRank, {0x82, 64, 0x40}},
                    {3 * beat, kControlRank, {0xB2, 0x40, 0x00}},
                };
                PedalRingQuarterLine(part, 4 * beat, beat, {62, 64, 65, 67}, 12, beat / 12);
                Bytes bytes = smfbuild::Format1({part}, {{0, kSetUpRank, smfbuild::kTempo120}}, WORD(beat));
                CoreRun run;
                ASSERT_EQ(run.Convert(bytes, 2, c.script), 1) << what;
                const phrasorcoretest::Smf out = ReadSmf(bytes);
                ASSERT_TRUE(out.ok) << what;
                const std::vector<DWORD> rises = PedalRisesOf(out, 2);
                ASSERT_EQ(rises.size(), 1u) << what;
                int strikes = 0;
                for (const auto& note : NotesAsHeardOf(out, 2)) {
                    if (note.key != c.key || note.start >= rises[0]) continue;  // the line comes after the pedal
                    ++strikes;
                    EXPECT_EQ(note.start + note.length, rises[0]) << what << ": " << note;
                }
                EXPECT_EQ(strikes, 2) << what;
            }
}

// The part (channel 2) of a song at `beat` ticks a quarter, converted by
// `script`: not ok (and a failure reported) when the conversion fails.
phrasorcoretest::Smf PedalRingConverted(const std::vector<TimedEvent>& part, DWORD beat,
                                        const std::vector<std::string>& script, const std::string& what) {
    Bytes bytes = smfbuild::Format1({part}, {{0, kSetUpRank, smfbuild::kTempo120}}, WORD(beat));
    CoreRun run;
    const int converted = run.Convert(bytes, 2, script);
    EXPECT_EQ(converted, 1) << what;
    phrasorcoretest::Smf out = ReadSmf(bytes);
    if (converted != 1) out.ok = false;
    return out;
}

// Runs one conversion's checks (`check`, whose fatal assertions end only
// it) and counts it in `conversions`, and in `failed` when a check failed.
template <class Check>
void PedalRingCounted(int& conversions, int& failed, Check check) {
    const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
    const int failedBefore = result.total_part_count();
    ++conversions;
    check();
    if (result.total_part_count() != failedBefore) ++failed;
}

// A plucked part on channel 2: keys 60 and 64 struck at 0; on the tick the
// sustain pedal goes down, `past` ticks after beat 2, 60 is let go before the
// pedal's message (it stops there) and 64 is held on into the pedal and let
// go at beat 3 (it rings until the pedal rises at beat 4); bars 2 to 4 hold a
// line of quarter notes. At a division whose ticks fall between the engine's
// (it reads a song at 480 a quarter), the pedal's tick may round another way
// than the key-up: converted on a plucked row, or on "Empty" (the notes as
// they are), 60 still stops where the pedal goes down and 64 rings on.
struct PedalTickRowCase {
    const char* row;
    BYTE program;
};

TEST(PedalRingCore, AKeyLetGoBeforeThePedalOnItsTickStaysLetGoAtEveryDivision) {
    const PedalTickRowCase rows[] = {{"Empty", 0}, {"02", 25}, {"05", 29}, {"18", 33}, {"49_1", 48}};
    int conversions = 0, failed = 0;
    for (const PedalTickRowCase& row : rows)
        for (const DWORD beat : {72u, 100u, 192u, 384u, 96u, 480u})
            for (const DWORD past : {0u, 1u, 2u, 3u}) {
                const std::string what = std::string(row.row) + " at " + std::to_string(beat) + " a quarter, the pedal " +
                                         std::to_string(past) + " ticks past beat 2";
                PedalRingCounted(conversions, failed, [&] {
                    const std::vector<std::string> script = phrasorcoretest::LibraryScript(row.row);
                    ASSERT_FALSE(script.empty()) << what;
                    const DWORD down = 2 * beat + past;
                    std::vector<TimedEvent> part = {
                        {0, kSetUpRank, {0xC2, row.program}},
                        {0, kNoteOnRank, {0x92, 60, 0x64}},
                        {0, kNoteOnRank, {0x92, 64, 0x64}},
                        {down, kNoteOffRank, {0x82, 60, 0x40}},
                        {down, kControlRank, {0xB2, 0x40, 0x7F}},
                        {3 * beat, kNoteOffRank, {0x82, 64, 0x40}},
                        {4 * beat, kControlRank, {0xB2, 0x40, 0x00}},
                    };
                    PedalRingQuarterLine(part, 5 * beat, beat, {57, 59, 60, 62}, 8, beat / 6);
                    const phrasorcoretest::Smf out = PedalRingConverted(part, beat, script, what);
                    ASSERT_TRUE(out.ok) << what;
                    // Each key of the chord, on whichever channel the part put it.
                    std::vector<int> heardKeys;
                    for (int channel = 0; channel < 16; ++channel) {
                        std::vector<DWORD> downs;
                        for (const auto* e : out.Of(channel, 0xB0))
                            if (e->data1 == 64 && e->data2 >= 64) downs.push_back(e->time);
                        const std::vector<DWORD> rises = PedalRisesOf(out, channel);
                        for (const auto& note : NotesAsHeardOf(out, channel)) {
                            if ((note.key != 60 && note.key != 64) || downs.empty() || note.start >= downs[0]) continue;
                            ASSERT_EQ(rises.size(), 1u) << what;
                            heardKeys.push_back(note.key);
                            EXPECT_EQ(note.start + note.length, note.key == 60 ? downs[0] : rises[0])
                                << what << ": " << note << " on channel " << channel;
                        }
                    }
                    std::sort(heardKeys.begin(), heardKeys.end());
                    EXPECT_EQ(heardKeys, (std::vector<int>{60, 64})) << what;
                });
            }
    EXPECT_EQ(failed, 0) << failed << " of " << conversions << " conversions failed";
}

// A shape a part plays under the sustain pedal on channel 2, each message at
// a fraction of a beat and a few ticks (messages of one tick in the order
// given), then a line of quarter notes from beat 4. Converted on each row,
// every note heard struck before `struckBefore` (on the part's channel or on
// a channel it put a string on) stops by `stopsBy`, but `ringing` of them,
// which ring on to `ringsTo`, as the song's notes they were made from do.
struct PedalSourceMessage {
    int num, den;  // of a beat
    int ticks;     // after that (before it, when negative)
    Bytes bytes;
};

struct PedalSourceShape {
    std::string what;
    std::vector<const char*> rows;
    BYTE program;
    std::vector<PedalSourceMessage> messages;
    std::pair<int, int> struckBefore, stopsBy;
    int ringing = 0;
    std::pair<int, int> ringsTo = {0, 1};
};

Bytes PedalSourceDown(BYTE key) { return {0x92, key, 0x64}; }
Bytes PedalSourceUp(BYTE key) { return {0x82, key, 0x40}; }
const Bytes kPedalSourceDown = {0xB2, 0x40, 0x7F}, kPedalSourceRise = {0xB2, 0x40, 0x00};

std::vector<PedalSourceShape> PedalSourceShapes() {
    const std::vector<const char*> choir = {"55_1", "55_2", "55_3", "55_4", "55_5", "55_6"};
    const std::vector<const char*> girls = {"L96_01", "L96_02", "L96_03", "L96_04", "L96_05", "L96_06"};
    std::vector<PedalSourceShape> shapes;
    // The rows fold 90 onto 78 and sing the 78 struck at a quarter beat
    // early, which ends the folded note: the keys let go before the pedal
    // goes down stop there.
    PedalSourceShape chord{"a chord whose top key the choir folds onto a key struck under the pedal",
                           choir, 52, {}, {1, 8}, {1, 4}};
    for (const BYTE key : {90, 83, 86, 71, 66, 62, 59}) chord.messages.push_back({0, 1, 0, PedalSourceDown(key)});
    chord.messages.insert(chord.messages.end(),
                          {{1, 4, 0, PedalSourceUp(86)}, {1, 4, 0, PedalSourceUp(83)}, {1, 4, 0, PedalSourceDown(78)},
                           {1, 4, 0, PedalSourceUp(59)}, {1, 4, 0, PedalSourceUp(71)}, {1, 4, 0, PedalSourceUp(66)},
                           {1, 4, 0, PedalSourceUp(62)}, {1, 4, 0, kPedalSourceDown},   {1, 2, 0, PedalSourceUp(78)},
                           {1, 2, 0, PedalSourceDown(83)}, {1, 2, 0, PedalSourceDown(86)}, {3, 4, 0, PedalSourceUp(83)},
                           {3, 4, 0, PedalSourceUp(86)}, {3, 4, 0, PedalSourceDown(78)}, {1, 1, 0, PedalSourceUp(90)},
                           {1, 1, 0, PedalSourceUp(78)}, {1, 1, 0, kPedalSourceRise}});
    shapes.push_back(chord);
    // The rows fold 57 up to 81 and keep 69: 57, let go before the pedal is
    // let up and put down again, stops there.
    shapes.push_back({"a dyad whose lower key the girls' pop vocal folds up, let go before the pedal is put down again",
                      girls,
                      52,
                      {{0, 1, 0, kPedalSourceDown},
                       {0, 1, 0, PedalSourceDown(57)},
                       {0, 1, 0, PedalSourceDown(69)},
                       {1, 1, 0, PedalSourceUp(57)},
                       {1, 1, 0, kPedalSourceRise},
                       {1, 1, 0, kPedalSourceDown},
                       {1, 1, 0, PedalSourceDown(69)},
                       {1, 1, 1, PedalSourceUp(69)},
                       {2, 1, 0, PedalSourceUp(69)},
                       {3, 1, 0, kPedalSourceRise}},
                      {1, 2},
                      {1, 1}});
    // A chord under the pedal, two keys let go 5/12 beat in; at half a beat
    // the third is let go, the pedal let up and put down again and a D
    // struck, let go at 2/3 beat with the pedal's rise. The saxes add a key
    // noise on a D of their own: the chord stops where the pedal is let up.
    for (const BYTE struck : {50, 62, 74})
        shapes.push_back({"a chord let go before a pedal put down again and a D " + std::to_string(struck) +
                              " struck on the saxes",
                          {"83_1", "83_2"},
                          66,
                          {{0, 1, 0, kPedalSourceDown},
                           {0, 1, 0, PedalSourceDown(59)},
                           {0, 1, 0, PedalSourceDown(55)},
                           {0, 1, 0, PedalSourceDown(62)},
                           {5, 12, 0, PedalSourceUp(59)},
                           {5, 12, 0, PedalSourceUp(55)},
                           {1, 2, 0, PedalSourceUp(62)},
                           {1, 2, 0, kPedalSourceRise},
                           {1, 2, 0, kPedalSourceDown},
                           {1, 2, 0, PedalSourceDown(struck)},
                           {2, 3, 0, PedalSourceUp(struck)},
                           {2, 3, 0, kPedalSourceRise}},
                          {1, 2},
                          {1, 2}});
    // A key struck 5 ticks before the beat, which the saxes and the basses
    // strike on the beat with its length kept, let go 5 ticks (or 1, on the
    // pedal's tick before its message) before the pedal goes down 1 3/4 beats
    // in: it stops before the pedal, as the song's note does. On the saxes a
    // key struck on the beat is held on into the pedal and rings until it
    // rises at beat 2.
    const struct {
        const char* what;
        int keyUp;  // ticks from 1 3/4 beats
    } movedLater[] = {{"let go a few ticks before the pedal goes down", -5},
                      {"let go on the pedal's tick before its message", -1}};
    for (const auto& m : movedLater) {
        shapes.push_back({std::string("a key struck early, moved onto the beat by the saxes, ") + m.what,
                          {"83_1", "83_2"},
                          66,
                          {{1, 1, -5, PedalSourceDown(52)},
                           {1, 1, 0, PedalSourceDown(64)},
                           {7, 4, m.keyUp, PedalSourceUp(52)},
                           {7, 4, -1, kPedalSourceDown},
                           {15, 8, 0, PedalSourceUp(64)},
                           {2, 1, 0, kPedalSourceRise}},
                          {2, 1},
                          {7, 4},
                          1,
                          {2, 1}});
        shapes.push_back({std::string("a key struck early, moved onto the beat by the basses, ") + m.what,
                          {"17", "18", "19", "20"},
                          33,
                          {{1, 1, -5, PedalSourceDown(33)},
                           {7, 4, m.keyUp, PedalSourceUp(33)},
                           {7, 4, -1, kPedalSourceDown},
                           {2, 1, 0, kPedalSourceRise}},
                          {2, 1},
                          {7, 4}});
    }
    return shapes;
}

TEST(PedalRingCore, ANoteMadeFromASongNoteRingsAsThatNoteWhateverNotesOfItsPitchLieNear) {
    int conversions = 0, failed = 0;
    for (const PedalSourceShape& shape : PedalSourceShapes())
        for (const char* row : shape.rows)
            for (const DWORD beat : {96u, 120u, 192u, 384u, 480u, 960u}) {
                const std::string what = shape.what + " on " + row + " at " + std::to_string(beat) + " a quarter";
                const auto at = [](DWORD division, std::pair<int, int> f) {
                    return division * DWORD(f.first) / DWORD(f.second);
                };
                PedalRingCounted(conversions, failed, [&] {
                    const std::vector<std::string> script = phrasorcoretest::LibraryScript(row);
                    ASSERT_FALSE(script.empty()) << what;
                    std::vector<TimedEvent> part = {{0, kSetUpRank, {0xC2, shape.program}}};
                    int order = kNoteOnRank + 1;
                    for (const PedalSourceMessage& m : shape.messages)
                        part.push_back({DWORD(int(at(beat, {m.num, m.den})) + m.ticks), order++, m.bytes});
                    PedalRingQuarterLine(part, 4 * beat, beat, {62, 64, 65, 67}, 8, beat / 6);
                    const phrasorcoretest::Smf out = PedalRingConverted(part, beat, script, what);
                    ASSERT_TRUE(out.ok) << what;
                    // The song is written back at the engine's division.
                    const DWORD division = out.division;
                    int ringing = 0, heard = 0;
                    for (int channel = 0; channel < 16; ++channel)
                        for (const auto& note : NotesAsHeardOf(out, channel)) {
                            if (note.start >= at(division, shape.struckBefore)) continue;
                            ++heard;
                            if (shape.ringing > 0 && note.start + note.length == at(division, shape.ringsTo)) ++ringing;
                            else
                                EXPECT_LE(note.start + note.length, at(division, shape.stopsBy))
                                    << what << ": " << note << " on channel " << channel;
                        }
                    EXPECT_GT(heard, 0) << what;
                    EXPECT_EQ(ringing, shape.ringing) << what;
                });
            }
    EXPECT_EQ(failed, 0) << failed << " of " << conversions << " conversions failed";
}

// A piano key (channel 2) struck at beat 1 and let go near beat 2, where the
// sustain pedal goes down (a few ticks before or after it, or on its tick
// before or after its message); the pedal rises at beat 3, and bars 2 to 4
// hold a line of quarter notes. A script moves every note later or earlier,
// by a twelfth of a beat (far more than the engine's coarser timing
// explains): a note whose song note was let go before the pedal went down is
// let go before the pedal too (on its tick, before its message, where it
// would end past it), and one whose song note the pedal caught rings until
// the pedal rises.
struct MovedPedalCase {
    const char* what;
    LONG shift;        // ticks of 480 a quarter
    int keyUp;         // 96ths of a beat from beat 2
    bool afterPedal;   // a key-up on the pedal's tick: after its message
    bool rings;
};
const MovedPedalCase kMovedPedalCases[] = {
    {"moved later, let go a 96th before the pedal", 40, -1, false, false},
    {"moved later, let go on the pedal's tick before it", 40, 0, false, false},
    {"moved later, let go on the pedal's tick after it", 40, 0, true, true},
    {"moved earlier, let go a 96th after the pedal", -40, 1, false, true},
    {"moved earlier, let go on the pedal's tick after it", -40, 0, true, true},
    {"moved earlier, let go a 96th before the pedal", -40, -1, false, false},
};

TEST(PedalRingCore, ANoteMovedInTimeKeepsItsSongNotesPedal) {
    int conversions = 0, failed = 0;
    for (const MovedPedalCase& c : kMovedPedalCases)
        for (const DWORD beat : kPedalSongDivisions) {
            const std::string what = std::string(c.what) + " at " + std::to_string(beat) + " a quarter";
            PedalRingCounted(conversions, failed, [&] {
                const phrasorcoretest::Script script = {"#set:1", "#name:X", "#prob:0.5*2",
                                                        "#exp1:CArticExpTimeSft( 1{_thisEvnt}, " +
                                                            std::to_string(c.shift) + ")"};
                const DWORD keyUp = DWORD(int(2 * beat) + c.keyUp * int(beat) / 96);
                std::vector<TimedEvent> part = {
                    {0, kSetUpRank, {0xC2, 0x00}},
                    {beat, kNoteOnRank, {0x92, 60, 0x64}},
                    {keyUp, c.afterPedal ? kPedalRingKeyUpRank : kNoteOffRank, {0x82, 60, 0x40}},
                    {2 * beat, kControlRank, {0xB2, 0x40, 0x7F}},
                    {3 * beat, kControlRank, {0xB2, 0x40, 0x00}},
                };
                PedalRingQuarterLine(part, 4 * beat, beat, {62, 64, 65, 67}, 8, beat / 6);
                const phrasorcoretest::Smf out = PedalRingConverted(part, beat, script, what);
                ASSERT_TRUE(out.ok) << what;
                const DWORD division = out.division;
                int heard = 0;
                for (const auto& note : NotesAsHeardOf(out, 2)) {
                    if (note.key != 60) continue;
                    ++heard;
                    if (c.rings) EXPECT_EQ(note.start + note.length, 3 * division) << what << ": " << note;
                    else EXPECT_LE(note.start + note.length, 2 * division) << what << ": " << note;
                }
                EXPECT_EQ(heard, 1) << what;
            });
        }
    EXPECT_EQ(failed, 0) << failed << " of " << conversions << " conversions failed";
}
