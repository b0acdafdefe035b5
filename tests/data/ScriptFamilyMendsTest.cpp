// The family scripts on small parts built in code that tempt them into
// faults a player would never make: a part doubled by a second strike of
// every note a few ticks later (one note, the phrase start kept), the
// song's bend heard again under a fall, gliss or scoop the voice plays
// itself, a scoop read from a held bend let back before the next note, and
// loudness choices (the sax growl, the dynamics and vowels) read from the
// raw velocity of an evenly played part instead of the part's own accents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FamilyJudge.h"
#include "FamilySongs.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"

namespace familymends {

using familyjudge::FamilyTarget;
using familysongs::Phrase;
using familysongs::SongBend;
using familysongs::SongNote;
using scriptharness::HarnessNote;

DWORD MendsScale(const scriptharness::Run& run) { return run.out.division / familysongs::kBeat; }

// The song's bytes with the bend range (RPN 0) set to `range` semitones
// instead of the family songs' 12.
smfbuild::Bytes MendsSongWithRange(const Phrase& p, int range) {
    std::vector<smfbuild::TimedEvent> events = familysongs::Events(p);
    for (smfbuild::TimedEvent& e : events)
        if (e.time == 0 && e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0xB0 && e.bytes[1] == 6) e.bytes[2] = BYTE(range);
    return smfbuild::Format0(std::move(events), familysongs::kBeat);
}

// A bend of `semitones` at a range of `range` semitones, in the wheel's units.
int MendsBend(double semitones, int range) {
    return std::clamp(int(std::lround(semitones * 8192.0 / range)), -8192, 8191);
}

// ---- A part whose every note is struck twice

// Three phrases (the first chord, and two after rests of two beats): a legato
// line of four quarters, a line of three, a half note.
std::vector<SongNote> SaxDoubleFirstStrikes() {
    return {{0, 470, 60, 80},    {480, 470, 62, 80},  {960, 470, 64, 80},  {1440, 470, 65, 80},
            {2880, 470, 67, 84}, {3360, 470, 65, 80}, {3840, 470, 64, 80}, {5760, 960, 62, 84}};
}
const DWORD kSaxDoublePhraseStarts[] = {0, 2880, 5760};

struct SaxDoubleCase {
    const char* what;
    DWORD later;      // the second strike's delay
    bool twoTracks;   // the second strike in a track of its own (format 1)
};

smfbuild::Bytes SaxDoubleSong(const SaxDoubleCase& c) {
    Phrase first;
    first.notes = SaxDoubleFirstStrikes();
    std::vector<smfbuild::SongNote> second;
    for (const SongNote& n : first.notes) second.push_back({n.start + c.later, n.key, n.velocity - 4, n.length});
    if (!c.twoTracks) {
        for (const smfbuild::SongNote& n : second) first.notes.push_back({n.start, n.length, n.key, n.velocity});
        return familysongs::Song(first);
    }
    std::vector<smfbuild::TimedEvent> doubled;
    smfbuild::AddNotes(doubled, second, first.channel);
    return smfbuild::Format1({familysongs::Events(first), doubled});
}

// A doubled part, as two players or two tracks play one line: each note
// struck again up to 1/16 beat (30 ticks) later. The sax plays each pair as
// one note from the first strike to the later end: no blip of the first
// strike, and a phrase start keeps its phrase-start code (never legato).
TEST(ScriptFamilyMends, SaxPlaysADoubledStrikeAsOneNote) {
    const SaxDoubleCase cases[] = {{"10 ticks later in a second track", 10, true},
                                   {"15 ticks later in a second track", 15, true},
                                   {"10 ticks later in the same track", 10, false},
                                   {"5 ticks later in the same track", 5, false},
                                   {"30 ticks later in the same track", 30, false},
                                   {"on the same tick in a second track", 0, true}};
    const size_t strikes = SaxDoubleFirstStrikes().size();
    for (const SaxDoubleCase& c : cases) {
        const smfbuild::Bytes song = SaxDoubleSong(c);
        const scriptharness::Run plain =
            scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript("Empty"), FamilyTarget("sax"));
        for (const char* name : {"83_1", "83_2", "Debug"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + name);
            const scriptharness::Run run =
                scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript(name), FamilyTarget("sax"));
            ASSERT_EQ(run.result, 1) << run.message;
            const DWORD k = MendsScale(run);
            size_t heard = 0;
            for (const HarnessNote& n : run.notes) {
                if (!n.fromInput) continue;  // key noises
                ++heard;
                EXPECT_GE(n.out.length, 400 * k) << "a blip: " << n.out;
                for (DWORD start : kSaxDoublePhraseStarts)
                    if (n.in.start >= start * k && n.in.start <= (start + 30) * k) {
                        EXPECT_NE(n.code, 0) << "phrase start played legato: " << n.in;
                    }
            }
            EXPECT_EQ(heard, strikes) << "one note per doubled strike";
            EXPECT_EQ(familyjudge::NewSameKeyOverlaps(run), "");
            EXPECT_EQ(familyjudge::LostNotes(run, plain, 0, false), "");
        }
    }
}

// ---- The song's bend under a bend articulation

enum BendFlatShape { kBendFlatFall, kBendFlatGlissUp, kBendFlatScoop };

constexpr DWORD kBendFlatAt = 1920, kBendFlatLater = 3840;

// A plain note, a note of 480 ticks with the shape, and a later note under a
// bend of a semitone held through it (which stays). Range 12.
Phrase BendFlatPhrase(BendFlatShape shape) {
    Phrase p;
    p.notes = {{0, 470, 67, 90}, {kBendFlatAt, 480, 67, 90}, {kBendFlatLater, 480, 65, 90}};
    if (shape == kBendFlatScoop) {
        // From two semitones below at the note-on, up to pitch by 30 ticks.
        p.bends = {{kBendFlatAt - 120, MendsBend(-2, 12)}, {kBendFlatAt + 15, MendsBend(-1, 12)}, {kBendFlatAt + 30, 0}};
    } else {
        // The tail falls (rises) 5 semitones in 12 steps from tick 250, back at the centre before the next note.
        const double sign = shape == kBendFlatFall ? -1.0 : 1.0;
        for (int i = 1; i <= 12; ++i) p.bends.push_back({DWORD(kBendFlatAt + 230 + 20 * i), MendsBend(sign * 5 * i / 12.0, 12)});
        p.bends.push_back({kBendFlatAt + 960, 0});
    }
    p.bends.push_back({kBendFlatLater - 100, MendsBend(1, 12)});
    p.bends.push_back({kBendFlatLater + 600, 0});
    return p;
}

// Wherever the voice plays a fall, gliss up or scoop of the song's bend, the
// song's bend does not sound over that note as well: inside the note the bend
// stays at one level (the level the note starts at; for a scoop the pitch it
// rises to), and every bend outside the note stays as the song has it. The
// sax's fall, the gliss up of brass and trumpet, the brass scoop.
TEST(ScriptFamilyMends, BendArticulationsTakeTheSongsBendOffTheirNote) {
    const struct {
        const char* what;
        BendFlatShape shape;
        std::vector<const char*> scripts;
        std::string family;
        int code;
    } rows[] = {
        {"sax fall", kBendFlatFall, {"83_1", "83_2", "Debug"}, "sax", 5},
        {"brass gliss up", kBendFlatGlissUp,
         {"57", "57_1", "57_2", "57_2_1", "57_3", "57_3_1", "08_00_56", "08_01_56", "08_03_57", "08_04_57"}, "brass", 7},
        {"trumpet gliss up", kBendFlatGlissUp, {"65"}, "trumpet", 7},
        {"brass scoop", kBendFlatScoop, {"57", "57_1", "57_2", "57_2_1", "08_00_56", "08_01_56", "08_03_57"}, "brass", 4},
    };
    for (const auto& row : rows) {
        const Phrase p = BendFlatPhrase(row.shape);
        const smfbuild::Bytes song = familysongs::Song(p);
        const scriptharness::Run plain =
            scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript("Empty"), FamilyTarget(row.family));
        for (const char* name : row.scripts) {
            SCOPED_TRACE(std::string(row.what) + ", " + name);
            const scriptharness::Run run =
                scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript(name), FamilyTarget(row.family));
            ASSERT_EQ(run.result, 1) << run.message;
            const DWORD k = MendsScale(run);
            const HarnessNote* shaped = scriptharness::OutputOf(run, kBendFlatAt, 67);
            ASSERT_TRUE(shaped);
            EXPECT_EQ(shaped->code, row.code);
            const std::vector<scriptjudge::ChannelState> in = scriptjudge::DecodeChannel(run.in, 0);
            const std::vector<scriptjudge::ChannelState> out = scriptjudge::DecodeChannel(run.out, 0);
            const DWORD from = scriptharness::OutputTicks(run, kBendFlatAt), to = from + 480 * k;
            const double level = row.shape == kBendFlatScoop ? 0.0 : scriptjudge::BendCentsAt(in, kBendFlatAt);
            int heardTwice = 0;
            for (const scriptjudge::ChannelState& s : out)
                if (s.time >= from && s.time < to) heardTwice += std::fabs(s.Offset() * 100.0 - level) > 1.0;
            EXPECT_NEAR(scriptjudge::BendCentsAt(out, from), level, 1.0) << "at the note-on";
            EXPECT_EQ(heardTwice, 0) << "bend changes of the song under the note";
            for (const SongBend& b : p.bends) {
                if (b.time >= kBendFlatAt && b.time < kBendFlatAt + 480) continue;
                EXPECT_NEAR(scriptjudge::BendCentsAt(out, scriptharness::OutputTicks(run, b.time)),
                            scriptjudge::BendCentsAt(in, b.time), 1.0)
                    << "the song's bend at " << b.time;
            }
            EXPECT_NEAR(scriptjudge::BendCentsAt(out, scriptharness::OutputTicks(run, kBendFlatLater + 240)), 100.0, 1.0)
                << "the held bend of the later note";
            EXPECT_EQ(familyjudge::LostNotes(run, plain, 0, false), "");
        }
    }
}

// ---- A scoop only from a bend rising across the note-on

constexpr DWORD kScoopResetAt = 1920;

// A note bent down and held to just before the next note, the song letting
// the bend back `resetBefore` ticks before that note's note-on (or on it); or
// a real scoop into the next note (below at the note-on, up to pitch by 30
// ticks after it).
Phrase ScoopResetPhrase(double depth, int range, long resetBefore, bool scoop) {
    Phrase p;
    p.notes = {{960, 950, 67, 90}, {kScoopResetAt, 480, 69, 90}, {kScoopResetAt + 960, 480, 67, 90}};
    if (scoop) {
        p.bends = {{kScoopResetAt - 60, MendsBend(-depth, range)}, {kScoopResetAt + 15, MendsBend(-depth / 2, range)},
                   {kScoopResetAt + 30, 0}};
    } else {
        p.bends = {{1100, MendsBend(-depth / 2, range)}, {1200, MendsBend(-depth, range)},
                   {DWORD(kScoopResetAt - resetBefore), 0}};
    }
    return p;
}

// The bend let back before the next note's note-on (10 ticks, 1 tick, on the
// note-on) is no rise into it: no scoop, at bends of 1 and 2 semitones and
// ranges of 2 and 12. A bend below at the note-on that rises after it is one.
TEST(ScriptFamilyMends, ScoopOnlyFromABendRisingAcrossTheNoteOn) {
    const char* const scripts[] = {"57", "57_1", "57_2", "57_2_1", "08_00_56", "08_01_56", "08_03_57"};
    struct Case {
        double depth;
        int range;
        long resetBefore;
        bool scoop;
    };
    std::vector<Case> cases;
    for (double depth : {1.0, 2.0})
        for (int range : {2, 12}) {
            for (long before : {10L, 1L, 0L}) cases.push_back({depth, range, before, false});
            cases.push_back({depth, range, 0, true});
        }
    for (const Case& c : cases) {
        const Phrase p = ScoopResetPhrase(c.depth, c.range, c.resetBefore, c.scoop);
        const smfbuild::Bytes song = MendsSongWithRange(p, c.range);
        const scriptharness::Run plain =
            scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript("Empty"), FamilyTarget("brass"));
        for (const char* name : scripts) {
            SCOPED_TRACE(std::string(c.scoop ? "a scoop" : "let back " + std::to_string(c.resetBefore) + " ticks before") +
                         ", bend " + std::to_string(c.depth) + ", range " + std::to_string(c.range) + ", " + name);
            const scriptharness::Run run =
                scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript(name), FamilyTarget("brass"));
            ASSERT_EQ(run.result, 1) << run.message;
            const HarnessNote* next = scriptharness::OutputOf(run, kScoopResetAt, 69);
            ASSERT_TRUE(next);
            EXPECT_EQ(next->code == 4, c.scoop) << "code " << next->code;
            EXPECT_EQ(familyjudge::LostNotes(run, plain, 0, false), "");
        }
    }
}

// ---- Loudness from the part's own accents

constexpr DWORD kGrowlBar = 1920;

// Six phrases of two bars: a half note on the downbeat, two quarters, then
// a whole note on the next downbeat that ends the phrase (a rest of a beat
// follows). `velocity` gives each note's velocity by its index.
template <class Velocity>
Phrase GrowlAccentPart(Velocity velocity) {
    Phrase p;
    int i = 0;
    for (DWORD bar = 0; bar < 12; bar += 2) {
        const DWORD at = bar * kGrowlBar;
        const SongNote notes[] = {{at, 950, 67, 0},         {at + 960, 470, 69, 0},
                                  {at + 1440, 470, 71, 0},  {at + kGrowlBar, 1400, 72, 0}};
        for (SongNote n : notes) {
            n.velocity = velocity(i++);
            p.notes.push_back(n);
        }
    }
    return p;
}

// The sax "(Hot)" growls on long notes the part accents: the loud notes of a
// part with dynamics. An evenly played part (one velocity, or a few steps of
// jitter) and a part loud on every other note have no accents: they growl at
// most on a few notes chosen by position, a long note on a bar's first beat
// that ends its phrase.
TEST(ScriptFamilyMends, SaxGrowlFollowsThePartsAccents) {
    const struct {
        const char* what;
        int (*velocity)(int);
        std::set<DWORD> accented;  // the growls of a part with accents
    } cases[] = {
        {"one velocity, 100", [](int) { return 100; }, {}},
        {"100 with jitter", [](int i) { return 96 + (i * 5) % 9; }, {}},
        {"every other note at 127", [](int i) { return i % 2 ? 90 : 127; }, {}},
        {"soft with two loud long notes", [](int i) { return i == 0 || i == 7 ? 115 : 70; }, {0, 3 * kGrowlBar}},
    };
    for (const auto& c : cases) {
        const Phrase p = GrowlAccentPart(c.velocity);
        SCOPED_TRACE(c.what);
        const scriptharness::Run run = scriptharness::ConvertChannel(familysongs::Song(p), 0,
                                                                     scriptharness::LibraryScript("83_2"), FamilyTarget("sax"));
        ASSERT_EQ(run.result, 1) << run.message;
        const DWORD k = MendsScale(run);
        std::set<DWORD> growls;
        for (const HarnessNote& n : run.notes)
            if (n.fromInput && n.code == 4) growls.insert(n.in.start / k);
        if (!c.accented.empty()) {
            EXPECT_EQ(growls, c.accented);
            continue;
        }
        EXPECT_LE(growls.size(), p.notes.size() / 4) << "growls in a part without accents";
        for (DWORD at : growls) {
            EXPECT_EQ(at % kGrowlBar, 0u) << "a growl off a bar's first beat at " << at;
            const auto next = std::find_if(p.notes.begin(), p.notes.end(), [&](const SongNote& n) { return n.start > at; });
            const auto note = std::find_if(p.notes.begin(), p.notes.end(), [&](const SongNote& n) { return n.start == at; });
            ASSERT_NE(note, p.notes.end());
            EXPECT_TRUE(next == p.notes.end() || next->start >= note->start + note->length + 480)
                << "a growl inside a phrase at " << at;
        }
    }
}

// Vowel of a choir code (0 Hmm, 1 Wow, 2 Hee, 3 Aaa).
int GrowlAccentVowel(LONG code) { return code <= 1 ? 0 : int(code / 2); }

// An evenly played part whose velocities jitter by 8 steps (88 and 96 in
// turn, across the thresholds of the velocity scale) has no accents: every
// note, each a phrase start after a rest, takes one loudness choice in every
// row of the strings, brass, trumpet, sax and choir (one code; the choir one
// vowel). No note starts on a bar's first beat, where an evenly played sax
// may growl.
TEST(ScriptFamilyMends, AnEvenlyPlayedPartTakesOneLoudness) {
    Phrase p;
    for (int i = 0; i < 8; ++i) p.notes.push_back({DWORD(240 + 1080 * i), 560, 67, i % 2 ? 96 : 88});
    const smfbuild::Bytes song = familysongs::Song(p);
    for (const auto& row : ManifestRowsOf({"strings", "brass", "trumpet", "sax", "debug", "choir"})) {
        SCOPED_TRACE(row.name);
        const scriptharness::Run run = scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript(row.name.c_str()),
                                                                     FamilyTarget(row.family));
        ASSERT_EQ(run.result, 1) << run.message;
        std::set<LONG> choices;
        for (const HarnessNote& n : run.notes)
            if (n.fromInput) choices.insert(row.family == "choir" ? GrowlAccentVowel(n.code) : n.code);
        EXPECT_EQ(choices.size(), 1u) << "codes (vowels) " << ::testing::PrintToString(choices);
    }
}

}  // namespace familymends
