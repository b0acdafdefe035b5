// Every guitar and bass script over generated humanised parts of its family
// (HumanisedParts.h: strums, doubled chords, legato overlaps, grace notes,
// runs, repeats, noise keys, very short notes, the song's own bends and
// expression, slow stepwise lines, detached and pedal riffs, songs with no
// free channel, parts played on a keyboard with the sustain pedal, at every
// division), seeded by the part's seed, judged as the
// band songs are (BandJudge.h). The plain build runs the fixed seeds (1-32,
// in two ctest entries of 16 each), the
// sanitizers' build a few scripts over the first; the environment variable
// VEXA_HUMANISED_SEEDS ("N": seeds 1 to N, "A-B": seeds A to B) runs more by
// hand. A failure names the seed, the script, the part's description (its
// sections' ticks) and the first wrong notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "BandJudge.h"
#include "HumanisedParts.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/driver/PhrasorCoreSmf.h"

namespace {

// The seeds to run: 1-32 (each division at least five times; a fault on one
// seed in ten shows on one of them but in fewer than one run in twenty), or
// those the environment names.
std::vector<uint32_t> HumSeeds() {
    return humanised::HumSeedsFrom("VEXA_HUMANISED_SEEDS", 1, 32);
}

std::vector<std::string> HumScripts(std::initializer_list<const char*> families) {
    std::vector<std::string> names;
    for (const makescripts::ManifestRow& row : ManifestRowsOf(families)) names.push_back(row.name);
    return names;
}

// The part of the seed through the script (the engine seeded with the part's
// seed too), every judge.
void HumJudge(const humanised::Part& part, const phrasorcoretest::Bytes& song, const std::string& script) {
    const scriptharness::Run run = scriptharness::ConvertChannel(
        song, part.channel, scriptharness::LibraryScript(script.c_str()), bandjudge::RowTarget(script), part.seed);
    for (const std::string& fault : bandjudge::MelodicFaults(run, part.channel, script, !part.bass))
        ADD_FAILURE() << "seed " << part.seed << " script " << script << ": " << fault << "\n  (the " << part.Describe()
                      << ")";
}

void HumRunFamily(bool bass, const std::vector<std::string>& scripts, const std::vector<uint32_t>& seeds) {
    for (uint32_t seed : seeds) {
        const humanised::Part part = humanised::Generate(seed, bass);
        const phrasorcoretest::Bytes song = part.Song();
        for (const std::string& script : scripts) HumJudge(part, song, script);
    }
}

const std::initializer_list<const char*> kHumGuitarFamilies = {"nylon", "steel", "twelve", "clean", "amp", "otherGtr"};
const std::initializer_list<const char*> kHumBassFamilies = {"acBass", "elBass", "pickBass", "fretless"};

}  // namespace

// What the generator writes: one seed one song; the six divisions over seeds
// 1-6; every section in every part (the bends in some); a song a reader takes
// whole, with the part's notes on its channel and the pad on another (and, in
// some, notes on every other channel: no channel free); keys of chords struck
// twice on their tick in many parts; about one part in four played on a
// keyboard with the sustain pedal (the pedal on the part's channel, keys let
// up under it that ring on, keys let up on the pedal's tick just after it goes
// down), the others without a pedal.
TEST(ScriptHumanised, TheGeneratorWritesWhatItSays) {
    std::set<WORD> divisions;
    int bent = 0, crowded = 0, struckTwice = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        for (bool bass : {false, true}) {
            SCOPED_TRACE(std::to_string(seed) + (bass ? " bass" : " guitar"));
            const humanised::Part part = humanised::Generate(seed, bass);
            EXPECT_EQ(part.Song(), humanised::Generate(seed, bass).Song());
            divisions.insert(part.division);
            std::set<std::string> sections;
            for (const humanised::HumSection& s : part.sections) sections.insert(s.name);
            EXPECT_EQ(sections.size(), part.bends.empty() ? 15u : 16u) << part.Describe();
            bent += part.bends.empty() ? 0 : 1;
            crowded += part.crowded ? 1 : 0;
            struckTwice += int(std::count_if(part.notes.begin(), part.notes.end(),
                                             [](const humanised::HumNote& n) { return n.again; }));
            const phrasorcoretest::Smf smf = phrasorcoretest::ReadSmf(part.Song());
            ASSERT_TRUE(smf.ok);
            EXPECT_EQ(smf.division, part.division);
            EXPECT_EQ(phrasorcoretest::NotesOf(smf, part.channel).size(), part.notes.size());
            EXPECT_FALSE(phrasorcoretest::NotesOf(smf, part.padChannel).empty());
            EXPECT_EQ(phrasorcoretest::ChannelsWithNotes(smf).size(), part.crowded ? 16u : 2u);
        }
    }
    EXPECT_EQ(divisions.size(), 6u);
    EXPECT_GT(bent, 0);
    EXPECT_LT(bent, 12);
    EXPECT_GT(crowded, 0);
    EXPECT_LT(crowded, 12);
    EXPECT_GT(struckTwice, 12);
    int keyboard = 0;
    for (uint32_t seed = 1; seed <= 32; ++seed) {
        for (bool bass : {false, true}) {
            SCOPED_TRACE(std::to_string(seed) + (bass ? " bass" : " guitar"));
            const humanised::Part part = humanised::Generate(seed, bass);
            const phrasorcoretest::Smf smf = phrasorcoretest::ReadSmf(part.Song());
            ASSERT_TRUE(smf.ok);
            size_t pedalEvents = 0;
            for (const auto* e : smf.Of(part.channel, 0xB0)) pedalEvents += e->data1 == 64 ? 1 : 0;
            EXPECT_EQ(pedalEvents, part.pedal.size());
            EXPECT_EQ(part.Describe().find("sustain pedal") != std::string::npos, part.keyboard) << part.Describe();
            if (!part.keyboard) {
                EXPECT_EQ(pedalEvents, 0u);
                continue;
            }
            ++keyboard;
            // Keys let up under the pedal ring on past their key-up; some are
            // let up on a tick where the pedal goes down, after it.
            const scriptjudge::Releases releases(smf, part.channel);
            int ringing = 0, afterPedal = 0;
            for (const phrasorcoretest::Note& n : phrasorcoretest::NotesOf(smf, part.channel))
                ringing += releases.End(n.key, n.start + n.length) > n.start + n.length ? 1 : 0;
            for (const humanised::HumNote& n : part.notes)
                afterPedal += n.afterPedal && releases.End(n.key, n.start + n.length) > n.start + n.length ? 1 : 0;
            EXPECT_GT(ringing, 0) << part.Describe();
            EXPECT_GT(afterPedal, 0) << part.Describe();
            EXPECT_FALSE(part.pedalled.empty());
        }
    }
    EXPECT_GT(keyboard, 4);
    EXPECT_LT(keyboard, 32);
}

// A few scripts over the first seed: in every build.
TEST(ScriptHumanised, AFewScriptsOverTheFirstSeed) {
    HumRunFamily(false, {"01", "04", "05"}, {1});
    HumRunFamily(true, {"18", "08_00_22", "19"}, {1});
}

TEST(ScriptHumanised, EveryGuitarScriptOverTheSeeds) {
    HumRunFamily(false, HumScripts(kHumGuitarFamilies), HumSeeds());
}

TEST(ScriptHumanised, EveryBassScriptOverTheSeeds) { HumRunFamily(true, HumScripts(kHumBassFamilies), HumSeeds()); }
