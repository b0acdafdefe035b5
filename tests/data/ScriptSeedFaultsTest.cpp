// Faults the generated humanised guitar parts showed past the suite's seeds,
// each turned into a small song built in code: the amp guitar "05" bending by
// a range it did not play at, bending a grace note written on its note's
// tick, tapping inside a chord's fall, joining a noise key it also erased (an
// engine error); the guitars' slide tie holding its first key over a new
// strike of it; and a chord key doubled a tick later (the engine reads both
// strikes on one tick), which must be heard through the stroke; and a bass
// slide down a fifth followed by a noise key the basses delete, and a bass
// restrike the groove draws onto the end of the note before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BandJudge.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "TestPaths.h"
#include "tests/SmfBuild.h"
#include "tools/ToolText.h"

namespace {

using phrasorcoretest::Bytes;
using phrasorcoretest::Note;

struct SeedFault {
    const char* what;  // the fault and the seeds that showed it
    WORD division;
    int bendRange;  // the song's own RPN 0 at tick 0; 0: none
    std::vector<smfbuild::SongNote> notes;
    bool everyGuitar;  // every guitar script, else "05" alone
    bool bass = false;  // every bass script instead (program 33)
};

// Tick 0 of each song holds the program (an overdriven guitar) and, where
// given, the song's bend range; a bar's lead-in before the notes.
const std::vector<SeedFault> kSeedFaults = {
    {"the song sets the range the amp guitar plays at (12) itself: a quarter-tone bend before a rest, a bend "
     "and a slide-in each at that range (seeds 9, 38, 47, 54, 65, 67, 68, 85, 143, 144, 148, 165, 182, 183, 187, "
     "191, 193, 196: up to 10 semitones off)",
     480, 12,
     {{1920, 60, 90, 300}, {2400, 64, 90, 100}, {3840, 60, 90, 240}, {4080, 62, 90, 200}, {5760, 50, 90, 240},
      {7680, 64, 90, 960}},
     false},
    {"a grace note of one tick written on the tick of the note it leads into, after a rest (seed 36: the "
     "slide-in took it two semitones low)",
     960, 0, {{3840, 50, 90, 480}, {7680, 83, 60, 1}, {7681, 84, 104, 960}, {11520, 50, 90, 480}}, false},
    {"a block chord (and a noise key) on a bar's first beat, held over a beat, before a rest: its tap a beat in lies before its "
     "fall (seeds 9, 143: the tap sounded under the fall's expression)",
     480, 0,
     {{1920, 52, 110, 560}, {1920, 59, 110, 560}, {1920, 62, 110, 560}, {1920, 103, 100, 560}, {4800, 45, 90, 240}},
     false},
    {"noise keys in a joined line: never bent or slid into (seeds 28, 62, 82, 83, 197: the gesture took a "
     "note the erasure deleted too)",
     480, 0, {{1920, 60, 90, 240}, {2160, 96, 90, 240}, {2400, 100, 90, 200}, {2600, 103, 90, 200}, {3840, 55, 90, 240}},
     false},
    {"a slide run down (64 63 62) turning back to its first key struck while the run's last note still sounds "
     "(seeds 111, 177, 180: the tie held 64 over its new strike)",
     192, 0, {{384, 64, 90, 52}, {432, 63, 90, 57}, {480, 62, 90, 52}, {528, 64, 110, 58}, {576, 60, 70, 48}}, true},
    {"a chord struck with a key doubled a tick later, at 960 a beat (seed 42: judged lost, heard through the "
     "stroke)",
     960, 7, {{3840, 53, 127, 614}, {3840, 48, 123, 614}, {3840, 43, 122, 614}, {3841, 48, 127, 613}}, true},
    {"a chord restruck a few ticks later, then after a rest a chord on the bar's first beat: the rest's muted "
     "strum and the next chord's strum never overlap on one key (seed 482 of the riffs' generator)",
     120, 3,
     {{240, 44, 98, 159}, {240, 49, 104, 159}, {240, 54, 105, 159}, {240, 59, 110, 159}, {240, 63, 101, 159},
      {240, 68, 127, 159}, {242, 44, 124, 157}, {242, 49, 127, 157}, {242, 54, 123, 157}, {242, 59, 127, 157},
      {242, 63, 98, 157}, {242, 68, 101, 157}, {480, 44, 113, 142}, {480, 48, 99, 142}, {480, 51, 119, 142},
      {480, 56, 115, 142}, {480, 51, 117, 142}},
     true},
    {"a bass line sliding down a fifth, then a noise key (which the basses delete) half a beat later: no step "
     "back from the slide (seed 174 of the riffs' generator)",
     960, 0, {{3840, 50, 76, 249}, {4320, 43, 76, 240}, {4800, 114, 76, 398}, {7680, 45, 76, 480}}, false, true},
    {"a bass note struck again 10 ticks after it ends, which the groove draws onto the grid at that end: no "
     "stop is made there for it to cut (seeds 263, 319 of the riffs' generator: the stop sounded on the "
     "moved note's start and ended it)",
     480, 1, {{480, 33, 77, 240}, {960, 35, 77, 240}, {1440, 28, 77, 480}, {1930, 28, 77, 240}, {2400, 31, 77, 240},
              {2880, 33, 77, 480}},
     false, true},
};

Bytes SeedFaultSong(const SeedFault& f) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, BYTE(f.bass ? 33 : 30)}});
    if (f.bendRange) {
        events.push_back({0, smfbuild::kSetUpRank, {0xB0, 101, 0}});
        events.push_back({0, smfbuild::kSetUpRank, {0xB0, 100, 0}});
        events.push_back({0, smfbuild::kSetUpRank, {0xB0, 6, BYTE(f.bendRange)}});
        events.push_back({0, smfbuild::kSetUpRank, {0xB0, 38, 0}});
    }
    smfbuild::AddNotes(events, f.notes, 0, 64);
    return smfbuild::Format0(std::move(events), f.division);
}

// The names of the manifest's rows, in its order, whose family the scripts'
// family list (templates/families.txt) gives `templateFile`.
std::vector<std::string> SeedRowsOfTemplate(const std::string& templateFile) {
    std::string text;
    EXPECT_TRUE(ReadTextFile(testpaths::SourceDir() + "/data/scripts/templates/families.txt", text));
    std::set<std::string> families;
    std::istringstream lines(text);
    std::string family, file;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        if (line.empty() || line[0] == '#' || !(words >> family >> file)) continue;
        if (file == templateFile) families.insert(family);
    }
    EXPECT_FALSE(families.empty()) << "no family of template " << templateFile;
    std::vector<std::string> names;
    for (const makescripts::ManifestRow& row : AllManifestRows())
        if (families.count(row.family)) names.push_back(row.name);
    return names;
}

}  // namespace

// Each song through "05" (and, where marked, every guitar or every bass script), under
// three seeds: every judge of the band songs holds (the notes heard at their
// pitch, no new same-key overlap, the song's expression kept under every note,
// no engine error, every beat note at least as long as the one before picked).
TEST(ScriptSeedFaults, TheSeedsFaultsHoldAsSmallSongs) {
    // Every row of the families whose template is the guitars' or the basses'
    // (templates/families.txt), as the manifest lists them: a new row runs
    // here with no count to change, and a family left out of a list fails.
    std::vector<std::string> guitars, basses;
    for (const makescripts::ManifestRow& row : ManifestRowsOf({"nylon", "steel", "twelve", "clean", "amp", "otherGtr"}))
        guitars.push_back(row.name);
    for (const makescripts::ManifestRow& row : ManifestRowsOf({"acBass", "elBass", "pickBass", "fretless"}))
        basses.push_back(row.name);
    ASSERT_TRUE(SameNames(guitars, SeedRowsOfTemplate("guitar.rul")));
    ASSERT_TRUE(SameNames(basses, SeedRowsOfTemplate("bass.rul")));
    ASSERT_NE(std::find(guitars.begin(), guitars.end(), "05"), guitars.end()) << "the amp guitar the songs single out";
    for (const SeedFault& f : kSeedFaults) {
        SCOPED_TRACE(f.what);
        const Bytes song = SeedFaultSong(f);
        for (const std::string& script : f.bass ? basses : f.everyGuitar ? guitars : std::vector<std::string>{"05"}) {
            SCOPED_TRACE(script);
            for (uint32_t seed : {1u, 2u, 3u}) {
                const scriptharness::Run run = scriptharness::ConvertChannel(
                    song, 0, scriptharness::LibraryScript(script.c_str()), bandjudge::RowTarget(script), seed);
                ASSERT_EQ(run.result, 1) << run.message;
                for (const std::string& fault : bandjudge::MelodicFaults(run, 0, script, !f.bass))
                    ADD_FAILURE() << "seed " << seed << ": " << fault;
            }
        }
    }
}

// The amp guitar bends by the range the part plays at: a song that sets
// range 12 itself gets the quarter-tone bend of a short note before a rest as
// 50 cents (342 at range 12), not as at the default range of 2 (2,048).
TEST(ScriptSeedFaults, TheAmpGuitarBendsAtTheSongsOwnRange) {
    const Bytes song = SeedFaultSong(kSeedFaults[0]);
    const scriptharness::Run run =
        scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript("05"), bandjudge::RowTarget("05"), 1);
    ASSERT_EQ(run.result, 1) << run.message;
    int highest = 0;
    const DWORD from = scriptharness::OutputTicks(run, 2400), to = scriptharness::OutputTicks(run, 2500);
    for (const auto* e : run.out.Of(0, 0xE0))
        if (e->time >= from && e->time <= to) highest = std::max(highest, e->Bend() - 8192);
    EXPECT_GT(highest, 300);
    EXPECT_LT(highest, 400);
}
