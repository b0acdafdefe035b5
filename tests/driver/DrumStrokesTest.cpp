// A drum channel's stroke that the song never lets go: converted, it comes
// out as long as the same stroke let go one tick of the file later, through a
// drum kit's script and through the scripts of the other families that
// convert a drum channel, whether the drum channel is the run's first or
// converts the result of another channel's conversion; left unconverted, it
// is saved as the load read it, let go one tick of the file later.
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

constexpr int kDrums = 9;   // MIDI channel 10
constexpr int kGuitar = 0;  // MIDI channel 1, which a run converts before the drums
constexpr BYTE kHiHat = 42;
constexpr BYTE kKick = 36;

// The stroke's tick: the file's first after its second beat (at 384 a
// quarter one that the load puts between two of its own ticks).
DWORD StrokeTick(WORD division) { return DWORD(division) + 1; }

// Two bars at `division`: kicks on the first and third beats, an eighth of a
// beat long, and a closed hi-hat struck at StrokeTick, let go one tick later
// or never. Its off carries the velocity the load gives a note never let go,
// so that the two songs differ in the stroke's length alone. With `guitar`,
// a line of quarters on channel 1 besides.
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

// The guitar's line converted through "01", the run's first channel; the
// drum channel is left as the load read it.
scriptharness::Run GuitarFirst(WORD division, bool letGo) {
    return scriptharness::ConvertChannel(StrokeSong(division, letGo, true), kGuitar,
                                         scriptharness::LibraryScript("01"));
}

// A tick of the file in the song's own ticks (960 a quarter, cut to a whole
// tick), where the run's save puts an event of an untouched channel.
DWORD SavedTick(const scriptharness::Run& run, WORD division, DWORD fileTick) {
    return DWORD(fileTick * 960u / division) + DWORD(run.shift);
}

// The drums of the song never letting the stroke go, converted, come out as
// those of the song letting it go one tick of the file later: the stroke
// (struck at `strokeTick` of the converted bytes) `length` ticks long in both,
// and the whole songs alike.
void ExpectSameStroke(const scriptharness::Run& never, const scriptharness::Run& letGo, DWORD strokeTick,
                      DWORD length) {
    ASSERT_EQ(never.result, 1) << never.message;
    ASSERT_EQ(letGo.result, 1) << letGo.message;
    const scriptharness::HarnessNote* a = scriptharness::OutputOf(never, strokeTick, kHiHat);
    const scriptharness::HarnessNote* b = scriptharness::OutputOf(letGo, strokeTick, kHiHat);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->out.length, length) << a->out;
    EXPECT_EQ(b->out.length, length) << b->out;
    // The engine read the same song: the rest comes out alike too.
    EXPECT_EQ(phrasorcoretest::NotesOf(never.out, kDrums), phrasorcoretest::NotesOf(letGo.out, kDrums));
    EXPECT_TRUE(never.output == letGo.output);
}

}  // namespace drumstrokes

TEST(DrumStrokes, AStrokeNeverLetGoConvertsAsOneLetGoATickLater) {
    using namespace drumstrokes;
    for (const Resolution& r : kResolutions) {
        for (const Conversion& c : kConversions) {
            SCOPED_TRACE(std::string(c.script) + " at " + std::to_string(r.division) + " a quarter");
            const scriptharness::Script script = scriptharness::LibraryScript(c.script);
            ASSERT_FALSE(script.empty());
            const scriptharness::Run never =
                scriptharness::ConvertChannel(StrokeSong(r.division, false), kDrums, script, c.target);
            const scriptharness::Run letGo =
                scriptharness::ConvertChannel(StrokeSong(r.division, true), kDrums, script, c.target);
            ExpectSameStroke(never, letGo, StrokeTick(r.division), r.strokeLength);
        }
    }
}

// A run converts its channels in order, each on the previous one's result:
// the guitar first, then the drums on the bytes the guitar's conversion
// returned (which let the stroke go one tick of the file later, at 960 a
// quarter). The stroke still comes out as long as it does converted first.
TEST(DrumStrokes, AfterAnotherChannelAStrokeNeverLetGoStillConvertsAsOneLetGoATickLater) {
    using namespace drumstrokes;
    for (const Resolution& r : kResolutions) {
        const scriptharness::Run guitarNever = GuitarFirst(r.division, false);
        const scriptharness::Run guitarLetGo = GuitarFirst(r.division, true);
        ASSERT_EQ(guitarNever.result, 1) << guitarNever.message;
        ASSERT_EQ(guitarLetGo.result, 1) << guitarLetGo.message;
        ASSERT_EQ(guitarNever.out.division, 960);
        // The stroke's tick in the bytes the drums' conversion reads.
        const DWORD strokeTick = SavedTick(guitarNever, r.division, StrokeTick(r.division));
        for (const Conversion& c : kConversions) {
            SCOPED_TRACE(std::string(c.script) + " after \"01\" at " + std::to_string(r.division) + " a quarter");
            const scriptharness::Script script = scriptharness::LibraryScript(c.script);
            ASSERT_FALSE(script.empty());
            const scriptharness::Run never =
                scriptharness::ConvertChannel(guitarNever.output, kDrums, script, c.target);
            const scriptharness::Run letGo =
                scriptharness::ConvertChannel(guitarLetGo.output, kDrums, script, c.target);
            ExpectSameStroke(never, letGo, strokeTick, r.strokeLength);
        }
    }
}

TEST(DrumStrokes, AnUntouchedDrumChannelKeepsItsStrokesAsTheyWereRead) {
    using namespace drumstrokes;
    for (const Resolution& r : kResolutions) {
        for (const bool letGo : {false, true}) {
            SCOPED_TRACE(std::string(letGo ? "let go" : "never let go") + " at " + std::to_string(r.division));
            const scriptharness::Run run = GuitarFirst(r.division, letGo);
            ASSERT_EQ(run.result, 1) << run.message;
            // The song's own ticks at 960 a quarter: a stroke never let go
            // is let go one tick of the file later, as the other is.
            const DWORD start = SavedTick(run, r.division, StrokeTick(r.division));
            const DWORD end = SavedTick(run, r.division, StrokeTick(r.division) + 1);
            const phrasorcoretest::Note stroke{start, kHiHat, 90, end - start};
            std::vector<phrasorcoretest::Note> expected = {stroke};
            for (DWORD beat : {0u, 2u})
                expected.push_back({beat * 960 + DWORD(run.shift), kKick, 100, 120});
            std::stable_sort(expected.begin(), expected.end());
            EXPECT_EQ(phrasorcoretest::NotesOf(run.out, kDrums), expected);
        }
    }
}
