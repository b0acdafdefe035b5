// The sax's key noise after a rest and the expression swell that leads from
// it into the attack: the swell rises from a little under the expression in
// force (the synthesizer's 127 when the song sets none) back to it, the noise
// is heard under it, every song note starts under the song's own expression
// (a song event on the attack stays), and the engine reports no error. Also
// where the groove moves the note after the rest or the part swings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "BandJudge.h"
#include "FamilyJudge.h"
#include "FamilySongs.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "platform/Text.h"
#include "tests/driver/PhrasorCoreSmf.h"

namespace saxnoisetest {

using familyjudge::Level;
using familysongs::Phrase;
using scriptharness::HarnessNote;

// How far the swell starts under the expression in force (the template's
// noise swell).
constexpr int kSaxNoiseSwell = 24;

struct SaxNoiseCase {
    const char* name;
    std::vector<familysongs::SongNote> notes;
    std::vector<Level> expression;  // the song's CC 11 (none: 127 in force)
    std::vector<DWORD> swells;      // the key noises whose swell starts there
};

const std::vector<SaxNoiseCase>& SaxNoiseCases() {
    static const std::vector<SaxNoiseCase> cases = {
        // A rest of a beat and more before 64: its noise at 2160, the swell
        // from there to the attack.
        {"no expression in the song",
         {{480, 470, 60, 80}, {960, 470, 62, 80}, {2400, 470, 64, 80}},
         {},
         {2160}},
        // The song sets the expression once at the start.
        {"expression set once",
         {{480, 470, 60, 80}, {960, 470, 62, 80}, {2400, 470, 64, 80}},
         {{0, 90}},
         {2160}},
        // The song's own expression changes on the attack after the rest and
        // on the first attack.
        {"expression on the attacks",
         {{480, 470, 60, 80}, {960, 470, 62, 80}, {2400, 470, 64, 80}, {3840, 470, 65, 80}},
         {{0, 100}, {480, 47}, {960, 100}, {2400, 70}, {3840, 110}},
         {2160, 3600}},
        // Phrases after long rests, the first note at the song's start.
        {"phrases after long rests",
         {{0, 300, 67, 90}, {1920, 300, 69, 90}, {1920 + 1440, 900, 71, 90}, {5760 + 240, 240, 72, 90}},
         {},
         {1680, 3120, 5760}},
        // 64 played a tick late after the rest: the groove puts it on the
        // beat, and the noise goes a groove position before where it plays.
        {"a note after a rest played a tick late",
         {{480, 470, 60, 80}, {960, 470, 62, 80}, {2401, 470, 64, 80}},
         {},
         {2160}},
        // A swung part (its off-beats at 320 and 321 of the beat, 320.5 on
        // average) and after a rest a note half a tick past that position:
        // the noise on its attack, no swell under a tick long.
        {"a note after a rest just past the swing position",
         {{0, 140, 60, 80},
          {320, 140, 62, 80},
          {480, 140, 64, 80},
          {801, 140, 62, 80},
          {960, 140, 60, 80},
          {1280, 140, 62, 80},
          {1440, 140, 64, 80},
          {1761, 140, 62, 80},
          {3840 + 321, 470, 65, 80}},
         {},
         {}},
    };
    return cases;
}

scriptharness::Target SaxNoiseTarget() {
    scriptharness::Target t;
    t.program = 58;
    t.kind = 4;
    return t;
}

// The output's CC 11 in force at output tick `at` (127 before any).
int SaxNoiseOutputAt(const std::vector<std::pair<DWORD, int>>& out11, DWORD at) {
    int value = 127;
    for (const auto& o : out11)
        if (o.first <= at) value = o.second;
    return value;
}

// The lowest and the highest of the song's expression at input tick `at` and
// up to two ticks later (the transfer writes a controller of a note's tick
// just before the note).
std::pair<int, int> SaxNoiseSongAround(const std::vector<Level>& song, long at) {
    const int a = familyjudge::InForce(song, at), b = familyjudge::InForce(song, at + 2);
    return {std::min(a, b), std::max(a, b)};
}

TEST(ScriptSaxNoise, TheSwellRisesToTheSongsExpression) {
    for (const SaxNoiseCase& c : SaxNoiseCases()) {
        Phrase p;
        p.notes = c.notes;
        const smfbuild::Bytes song = familyjudge::SongWithExpression(p, c.expression);
        for (const auto& row : ManifestRowsOf({"sax", "debug"})) {
            const scriptharness::Script script = scriptharness::LibraryScript(row.name.c_str());
            const int amount = bandjudge::ExpressionStepAmount(script);
            for (uint32_t seed : {1u, 2u, 3u}) {
                SCOPED_TRACE(std::string(c.name) + ", " + row.name + ", seed " + std::to_string(seed));
                const scriptharness::Run run = scriptharness::ConvertChannel(song, 0, script, SaxNoiseTarget(), seed);
                ASSERT_EQ(run.result, 1) << run.message;
                EXPECT_TRUE(run.errors.empty()) << run.errors.size() << " engine errors, the first: "
                                                << Cp932ToUtf8(CString(run.errors.front().c_str()));
                std::vector<std::pair<DWORD, int>> out11;
                for (const auto* e : run.out.Of(0, 0xB0))
                    if (e->data1 == 11) out11.push_back({e->time, e->data2});
                // No expression event under the swell's depth below the song's.
                for (const auto& o : out11) {
                    const long at = familyjudge::InputTicks(run, o.first);
                    const auto [low, high] = SaxNoiseSongAround(c.expression, at);
                    EXPECT_GE(o.second, low - kSaxNoiseSwell - amount) << "expression at input tick " << at;
                    EXPECT_LE(o.second, high + amount) << "expression at input tick " << at;
                }
                int noises = 0;
                for (const HarnessNote& n : run.notes) {
                    const int got = SaxNoiseOutputAt(out11, n.out.start);
                    const long at = familyjudge::InputTicks(run, n.out.start);
                    if (n.fromInput) {
                        // Every song note under the song's expression at its start.
                        const long from = familyjudge::InputTicks(run, n.in.start);
                        const int want = familyjudge::InForce(c.expression, from);
                        EXPECT_LE(std::abs(got - want), amount)
                            << "key " << n.out.key << " at input tick " << from << " under " << got << ", the song's "
                            << want;
                    } else if (n.out.key == 26) {
                        // The key-on noise heard: under the swell's start at least.
                        ++noises;
                        const auto [low, high] = SaxNoiseSongAround(c.expression, at);
                        EXPECT_GE(got, low - kSaxNoiseSwell - amount) << "key noise at input tick " << at;
                        EXPECT_LE(got, high + amount) << "key noise at input tick " << at;
                    }
                }
                EXPECT_GT(noises, 0);
                // Each swell starts its depth under the song's expression.
                for (DWORD at : c.swells) {
                    const int got = SaxNoiseOutputAt(out11, scriptharness::OutputTicks(run, at));
                    const int want = familyjudge::InForce(c.expression, long(at)) - kSaxNoiseSwell;
                    EXPECT_LE(std::abs(got - want), amount)
                        << "the swell from input tick " << at << " starts at " << got;
                }
            }
        }
    }
}

}  // namespace saxnoisetest
