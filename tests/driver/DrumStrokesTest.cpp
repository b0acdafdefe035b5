// A drum channel's stroke that the song never lets go: converted, it comes
// out as long as the same stroke let go one tick of the file later, through a
// drum kit's script and through the scripts of the other families that
// convert a drum channel; left unconverted, it is saved as the load read it.
//
// Needs the CP932 execution character set (ScriptHarness.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/SmfBuild.h"
#include "tests/data/ScriptHarness.h"

namespace drumstrokes {

constexpr int kDrums = 9;  // MIDI channel 10
constexpr int kGuitar = 1;
constexpr BYTE kHiHat = 42;
constexpr BYTE kKick = 36;

// The stroke's tick: the file's first after its second beat (at 384 a
// quarter one that the load puts between two of its own ticks).
DWORD StrokeTick(WORD division) { return DWORD(division) + 1; }

// Two bars at `division`: kicks on the first and third beats, an eighth of a
// beat long, and a closed hi-hat struck at StrokeTick, let go one tick later
// or never. Its off carries the velocity the load gives a note never let go,
// so that the two songs differ in the stroke's length alone. With `guitar`,
// a line of quarters on channel 2 besides.
phrasorcoretest::Bytes StrokeSong(WORD division, bool letGo, bool guitar = false) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, smfbuild::kTempo120});
    const DWORD eighth = division / 8u;
    smfbuild::AddNotes(events, {{0, kKick, 100, eighth}, {2u * division, kKick, 100, eighth}}, kDrums);
    const DWORD at = StrokeTick(division);
    events.push_back({at, smfbuild::kNoteOnRank, {0x90 | kDrums, kHiHat, 90}});
    if (letGo) events.push_back({at + 1, smfbuild::kNoteOffRank, {0x80 | kDrums, kHiHat, 64}});
    if (guitar) {
        events.push_back({0, smfbuild::kSetUpRank, {0xC0 | kGuitar, 24}});
        const int line[] = {52, 55, 59, 57, 55, 52, 50, 52};
        for (DWORD beat = 0; beat < 8; ++beat)
            smfbuild::AddNotes(events, {{beat * division, line[beat], 90, division - eighth}}, kGuitar);
    }
    return smfbuild::Format0(std::move(events), division);
}

scriptharness::Target FamilyTarget(BYTE program, int kind) {
    scriptharness::Target t;
    t.program = program;
    t.kind = kind;
    return t;
}

// A script that converts a drum channel, with its target.
struct Conversion {
    const char* script;
    scriptharness::Target target;
};
const Conversion kConversions[] = {
    {"127_08_18_1", scriptharness::DrumKit(17)},  // a rock kit, half open
    {"49_1", FamilyTarget(46, 2)},                 // small strings, legato
    {"83_1", FamilyTarget(58, 4)},                 // tenor sax, smooth
    {"57", FamilyTarget(54, 3)},                   // brass, smooth
};

// A stroke let go one tick of the file later, as the output (960 a quarter)
// has it: the load puts the file's ticks on the song's (cut to whole ticks)
// and the engine reads those in ticks twice as long (cut again).
struct Resolution {
    WORD division;
    DWORD strokeLength;
};
const Resolution kResolutions[] = {
    {96, 10},  // ten ticks of the song, five of the engine
    {384, 2},  // 962 to 965: three ticks of the song, one of the engine
    {480, 2},  // two ticks of the song, one of the engine
};

}  // namespace drumstrokes

TEST(DrumStrokes, AStrokeNeverLetGoConvertsAsOneLetGoATickLater) {
    using namespace drumstrokes;
    for (const Resolution& r : kResolutions) {
        for (const Conversion& c : kConversions) {
            SCOPED_TRACE(std::string(c.script) + " at " + std::to_string(r.division) + " a quarter");
            const scriptharness::Script script = scriptharness::LibraryScript(c.script);
            ASSERT_FALSE(script.empty());
            const scriptharness::Run never = scriptharness::ConvertChannel(StrokeSong(r.division, false), kDrums, script, c.target);
            const scriptharness::Run letGo = scriptharness::ConvertChannel(StrokeSong(r.division, true), kDrums, script, c.target);
            ASSERT_EQ(never.result, 1) << never.message;
            ASSERT_EQ(letGo.result, 1) << letGo.message;
            const scriptharness::HarnessNote* a = scriptharness::OutputOf(never, StrokeTick(r.division), kHiHat);
            const scriptharness::HarnessNote* b = scriptharness::OutputOf(letGo, StrokeTick(r.division), kHiHat);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(a->out.length, r.strokeLength) << a->out;
            EXPECT_EQ(b->out.length, r.strokeLength) << b->out;
            // The engine read the same song: the rest of the channel comes out alike too.
            EXPECT_EQ(phrasorcoretest::NotesOf(never.out, kDrums), phrasorcoretest::NotesOf(letGo.out, kDrums));
        }
    }
}

TEST(DrumStrokes, AnUntouchedDrumChannelKeepsItsStrokesAsTheyWereRead) {
    using namespace drumstrokes;
    const scriptharness::Script script = scriptharness::LibraryScript("01_1");
    ASSERT_FALSE(script.empty());
    for (const Resolution& r : kResolutions) {
        for (const bool letGo : {false, true}) {
            SCOPED_TRACE(std::string(letGo ? "let go" : "never let go") + " at " + std::to_string(r.division));
            const scriptharness::Run run = scriptharness::ConvertChannel(StrokeSong(r.division, letGo, true), kGuitar, script);
            ASSERT_EQ(run.result, 1) << run.message;
            // The song's own ticks at 960 a quarter: a stroke never let go
            // is let go one tick of the file later, as the other is.
            const DWORD start = DWORD(StrokeTick(r.division) * 960u / r.division) + DWORD(run.shift);
            const DWORD end = DWORD((StrokeTick(r.division) + 1) * 960u / r.division) + DWORD(run.shift);
            const phrasorcoretest::Note stroke{start, kHiHat, 90, end - start};
            std::vector<phrasorcoretest::Note> expected = {stroke};
            for (DWORD beat : {0u, 2u})
                expected.push_back({beat * 960 + DWORD(run.shift), kKick, 100, 120});
            std::stable_sort(expected.begin(), expected.end());
            EXPECT_EQ(phrasorcoretest::NotesOf(run.out, kDrums), expected);
        }
    }
}
