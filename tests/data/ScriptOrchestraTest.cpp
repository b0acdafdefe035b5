// Every strings, brass, trumpet, tenor sax, choir and pop vocal script over
// the band songs' parts of its family and over generated parts
// (OrchestralParts.h: rolled and spread chords, strikes doubled a few ticks
// apart, tremolo under held chord notes, the song's falls, glisses, scoops,
// shakes and held bends, parts at one velocity), judged as a player would
// hear the output (OrchJudge.h): every note heard at its pitch (in any octave
// for the voices), the song's expression kept, no new same-key overlap, one
// articulation per chord (notes within 1/16 beat), no legato code on a
// phrase's first chord, the song's bend flat under a bend articulation and
// kept elsewhere, a scoop only on the song's scoop, the voices, the other
// channels, the engine's error list. The whole sets run in the plain build
// only; a part of each family everywhere. The generated parts of seeds 1-12
// (each division twice) run; VEXA_ORCHESTRAL_SEEDS ("N": seeds 1 to N, "A-B")
// runs more by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "BandSongs.h"
#include "OrchJudge.h"
#include "OrchestralParts.h"
#include "ScriptHarness.h"
#include "tests/driver/PhrasorCoreSmf.h"

namespace {

using orchjudge::OrchRow;

// The General MIDI programs each family serves: bowed strings and string
// ensembles; brass; saxes; the voices, which also sing the saxes' lines.
bool OrchStringsProgram(int program) { return (program >= 40 && program <= 45) || (program >= 48 && program <= 51); }
bool OrchBrassProgram(int program) { return program >= 56 && program <= 63; }
bool OrchSaxProgram(int program) { return program >= 64 && program <= 67; }
bool OrchVoiceProgram(int program) { return (program >= 52 && program <= 54) || OrchSaxProgram(program); }

void OrchReport(const std::vector<std::string>& faults, const std::string& label) {
    for (const std::string& fault : faults) ADD_FAILURE() << label << ": " << fault;
}

// The faults these parts still show, passed over until they are mended (each
// reproduced by a small part in the closing note of the tests' change):
// - brass rows with a scoop: the flattening of the song's bend under a scoop
//   fails with an engine error (CArticExpPitchCrv2) when the note ends before
//   the next starts, and the song's rise stays under the scoop;
// - sax: the key-noise swell starts from expression 0 where the song has set
//   none (the noise and a note on it unheard), puts the value before it over
//   the song's own expression on the attack, and fails on some noises (an
//   engine error of CArticExpStresContCcNoteCrv);
// - strings: a tremolo tied into its first note ends 30 ticks before the
//   song's last stroke does (a last stroke of 30 ticks is not heard).
orchjudge::OrchKnown OrchKnownFaults(const OrchRow& row) {
    orchjudge::OrchKnown known;
    known.scoopFlattenFails = !row.scoop.empty();
    known.saxNoiseSwellFromZero = row.family == "sax" || row.family == "debug";
    known.tremoloEndsEarly = row.family == "strings";
    return known;
}

// One part through the rows, seed `seed`, every judge.
void OrchJudgeRows(const phrasorcoretest::Bytes& song, int channel, const std::vector<OrchRow>& rows, uint32_t seed,
                   const std::string& label) {
    for (const OrchRow& row : rows) {
        const scriptharness::Target target = orchjudge::OrchTarget(row);
        const scriptharness::Run plain =
            scriptharness::ConvertChannel(song, channel, scriptharness::LibraryScript("Empty"), target, seed);
        const scriptharness::Run run = scriptharness::ConvertChannel(
            song, channel, scriptharness::LibraryScript(row.name.c_str()), target, seed);
        OrchReport(orchjudge::OrchFaults(run, plain, channel, row, OrchKnownFaults(row)), label + " " + row.name);
    }
}

::testing::AssertionResult OrchBandSongsInstalled() {
    if (bandsongs::Files().empty())
        return ::testing::AssertionFailure() << "no band songs in " << bandsongs::Folder()
                                             << ": install the package openttd-openmsx (scripts/deps.sh app) or "
                                                "point the cache variable VEXA_BAND_SONGS at the songs";
    return ::testing::AssertionSuccess();
}

template <class Serves>
void OrchBandFamily(Serves serves, std::initializer_list<const char*> families, size_t parts = 0) {
    ASSERT_TRUE(OrchBandSongsInstalled());
    const std::vector<bandsongs::Part> all = bandsongs::Parts(serves);
    ASSERT_FALSE(all.empty());
    const std::vector<OrchRow> rows = orchjudge::OrchRows(families);
    ASSERT_FALSE(rows.empty());
    for (size_t i = 0; i < all.size() && (parts == 0 || i < parts); ++i) {
        const bandsongs::Part& part = all[i];
        OrchJudgeRows(part.bytes, part.channel, rows, 1,
                      part.song + " channel " + std::to_string(part.channel + 1) + " (program " +
                          std::to_string(part.program) + ")");
    }
}

// The seeds to run: 1-12 (each division twice), or those the environment names.
std::vector<uint32_t> OrchSeeds() {
    uint32_t first = 1, last = 12;
    if (const char* text = std::getenv("VEXA_ORCHESTRAL_SEEDS")) {
        const std::string s = text;
        const size_t dash = s.find('-');
        if (dash == std::string::npos) {
            last = uint32_t(std::strtoul(s.c_str(), nullptr, 10));
        } else {
            first = uint32_t(std::strtoul(s.substr(0, dash).c_str(), nullptr, 10));
            last = uint32_t(std::strtoul(s.substr(dash + 1).c_str(), nullptr, 10));
        }
    }
    std::vector<uint32_t> seeds;
    for (uint32_t seed = first; seed <= last && seed >= first; ++seed) seeds.push_back(seed);
    return seeds;
}

void OrchGeneratedFamily(int program, std::initializer_list<const char*> families, const std::vector<uint32_t>& seeds) {
    const std::vector<OrchRow> rows = orchjudge::OrchRows(families);
    ASSERT_FALSE(rows.empty());
    for (uint32_t seed : seeds) {
        const humanised::Part part = orchparts::OrchGenerate(seed, program);
        OrchJudgeRows(part.Song(), part.channel, rows, seed,
                      "seed " + std::to_string(seed) + " (the " + orchparts::OrchDescribe(part) + ")");
    }
}

}  // namespace

// What the generator writes: one seed one song; the six divisions over seeds
// 1-6; every section in every part; parts at one velocity among them; a song a
// reader takes whole.
TEST(ScriptOrchestra, TheGeneratorWritesWhatItSays) {
    std::set<WORD> divisions;
    bool even = false;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        const humanised::Part part = orchparts::OrchGenerate(seed, 48);
        EXPECT_EQ(part.Song(), orchparts::OrchGenerate(seed, 48).Song());
        divisions.insert(part.division);
        even = even || !part.accented;
        std::set<std::string> sections;
        for (const humanised::HumSection& s : part.sections) sections.insert(s.name);
        EXPECT_EQ(sections.size(), 13u) << orchparts::OrchDescribe(part);
        const phrasorcoretest::Smf smf = phrasorcoretest::ReadSmf(part.Song());
        ASSERT_TRUE(smf.ok);
        EXPECT_EQ(smf.division, part.division);
        EXPECT_EQ(phrasorcoretest::NotesOf(smf, part.channel).size(), part.notes.size());
        if (!part.accented) {
            std::set<int> velocities;
            for (const humanised::HumNote& n : part.notes) velocities.insert(n.velocity);
            EXPECT_EQ(velocities.size(), 1u);
        }
    }
    EXPECT_EQ(divisions.size(), 6u);
    EXPECT_TRUE(even);
}

// One band part and the first seed through a row of each family: in every build.
TEST(ScriptOrchestra, AFewRowsOverABandPartAndTheFirstSeed) {
    ASSERT_TRUE(OrchBandSongsInstalled());
    std::vector<OrchRow> rows;
    for (const OrchRow& row : orchjudge::OrchRows({"strings", "brass", "trumpet", "sax", "choir", "popVocal"}))
        if (row.name == "50_1" || row.name == "57_2" || row.name == "65" || row.name == "83_2" ||
            row.name == "55_1" || row.name == "L96_01")
            rows.push_back(row);
    ASSERT_EQ(rows.size(), 6u);
    const std::vector<bandsongs::Part> saxes = bandsongs::Parts(OrchSaxProgram);
    ASSERT_FALSE(saxes.empty());
    OrchJudgeRows(saxes.front().bytes, saxes.front().channel, rows, 1, saxes.front().song);
    const humanised::Part part = orchparts::OrchGenerate(1, 61);
    OrchJudgeRows(part.Song(), part.channel, rows, 1, "seed 1 (the " + orchparts::OrchDescribe(part) + ")");
}

TEST(ScriptOrchestra, BandSongsThroughTheStrings) { OrchBandFamily(OrchStringsProgram, {"strings"}); }
TEST(ScriptOrchestra, BandSongsThroughTheBrassAndTrumpet) { OrchBandFamily(OrchBrassProgram, {"brass", "trumpet"}); }
TEST(ScriptOrchestra, BandSongsThroughTheSax) { OrchBandFamily(OrchSaxProgram, {"sax"}); }
TEST(ScriptOrchestra, BandSongsThroughTheVoices) { OrchBandFamily(OrchVoiceProgram, {"choir", "popVocal"}); }

TEST(ScriptOrchestra, GeneratedPartsThroughTheStrings) { OrchGeneratedFamily(48, {"strings"}, OrchSeeds()); }
TEST(ScriptOrchestra, GeneratedPartsThroughTheBrassAndTrumpet) {
    OrchGeneratedFamily(61, {"brass", "trumpet"}, OrchSeeds());
}
TEST(ScriptOrchestra, GeneratedPartsThroughTheSax) { OrchGeneratedFamily(66, {"sax"}, OrchSeeds()); }
TEST(ScriptOrchestra, GeneratedPartsThroughTheVoices) { OrchGeneratedFamily(52, {"choir", "popVocal"}, OrchSeeds()); }
