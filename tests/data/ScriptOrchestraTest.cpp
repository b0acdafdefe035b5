// Every strings, brass, trumpet, tenor sax, choir and pop vocal script over
// the band songs' parts of its family and over generated parts
// (OrchestralParts.h: rolled and spread chords, strikes doubled a few ticks
// apart, tremolo under held chord notes, the song's falls, glisses, scoops
// (slow ones too), shakes and held bends, pickups before falls, counted
// repeated notes, repeated-key pairs, a climb through key 96 at soft to loud
// velocities, a run from 96 the part opens with (its voice set on the first
// note's tick) or a run into 96 before a long rest, a glide of the song's bend
// across a held chord, scooped notes, a sung line dipping into each note
// under a bend range set for it, parts at one velocity), judged as a
// player would hear the output (OrchJudge.h): every note heard at its pitch
// (in any octave for the voices), the song's expression kept, no new same-key
// overlap, one articulation per chord (notes within 1/16 beat), no legato code
// on a phrase's first chord, the song's bend flat under a bend articulation
// and kept elsewhere, a scoop only on the song's scoop and at the pitch its
// rise reaches, a fall only on the note the song bends down, no legato on a
// repeated key (winds and voices), counted strokes struck and a double stop's
// voices in one articulation (strings), every song controller kept, the
// voices, the other channels, the engine's error list (the judges themselves
// on parts written by hand too). The whole sets run in the plain build only; a
// part of each family everywhere. The generated parts of seeds 1-12 (each
// division twice) run; VEXA_ORCHESTRAL_SEEDS ("N": seeds 1 to N, "A-B") runs
// more by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BandSongs.h"
#include "FamilySongs.h"
#include "OrchJudge.h"
#include "OrchestralParts.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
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

// One part through the rows, seed `seed`, every judge.
void OrchJudgeRows(const phrasorcoretest::Bytes& song, int channel, const std::vector<OrchRow>& rows, uint32_t seed,
                   const std::string& label) {
    for (const OrchRow& row : rows) {
        const scriptharness::Target target = orchjudge::OrchTarget(row);
        const scriptharness::Run plain =
            scriptharness::ConvertChannel(song, channel, scriptharness::LibraryScript("Empty"), target, seed);
        const scriptharness::Run run = scriptharness::ConvertChannel(
            song, channel, scriptharness::LibraryScript(row.name.c_str()), target, seed);
        OrchReport(orchjudge::OrchFaults(run, plain, channel, row), label + " " + row.name);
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
    return humanised::HumSeedsFrom("VEXA_ORCHESTRAL_SEEDS", 1, 12);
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

// The sections only some generated parts have.
const char* const kOrchSomeParts[] = {"high climb",    "opening high run", "high run then rest",
                                      "glide over a held chord", "scooped notes", "sung dips",
                                      "struck twice on the tick", "pedal-caught strikes", "falling high run"};

// What is wrong with the section `s` of `part` as the shape it is named
// after, or "" (also for a section of no such shape).
std::string OrchShapeFault(const humanised::Part& part, const humanised::HumSection& s) {
    if (s.name == "opening high run") return humanised::HumOpeningRunFault(part);
    if (s.name == "high run then rest") return humanised::HumRunThenRestFault(part, s, false);
    if (s.name == "glide over a held chord") return orchparts::OrchGlideFault(part, s);
    if (s.name == "scooped notes") return orchparts::OrchScoopFault(part, s);
    if (s.name == "sung dips") return orchparts::OrchSungDipFault(part, s);
    if (s.name == "struck twice on the tick") return orchparts::OrchStruckTwiceFault(part, s);
    if (s.name == "pedal-caught strikes") return orchparts::OrchPedalCaughtFault(part, s);
    if (s.name == "falling high run") return orchparts::OrchFallingRunFault(part, s);
    return "";
}

// The shapes real parts have that some generated parts take, each drawn from
// a stream of its own: a run reaching key 96 the part opens with (its voice,
// bank 0/0, and bend range set on the first note's tick instead of tick 0),
// a run into key 96 before a rest of 16 beats or more and a low note, a slow
// glide of the song's bend across a held chord, notes scooped from a semitone
// or so below, and a sung line dipping into each note under a bend range of
// 2 (set by RPN 0 where the part's own is another, and set back after it);
// keys struck twice on their tick, short strikes the pedal catches, quick
// runs falling through 96; chord keys struck twice all through and the part
// played on a keyboard with the pedal:
// their shapes, every part's set-up as the song gives it, and how many parts
// have them (seeds 1-32: 14 opening runs, 13 rests, 13 glides, 15 scooped
// phrases, 8 sung lines; seeds 1-1000: 363, 355, 400, 396, 393). Part of
// the generator's test below.
void OrchRunsAndTheSongsBends() {
    std::map<std::string, int> counts;
    int rangesSet = 0, struckTwice = 0, keyboard = 0;
    for (uint32_t seed = 1; seed <= 32; ++seed) {
        SCOPED_TRACE(seed);
        const humanised::Part part = orchparts::OrchGenerate(seed, 48);
        const std::string what = orchparts::OrchDescribe(part);
        struckTwice += part.struckTwice ? 1 : 0;
        keyboard += part.keyboard ? 1 : 0;
        const phrasorcoretest::Smf smf = phrasorcoretest::ReadSmf(part.Song());
        ASSERT_TRUE(smf.ok);
        EXPECT_EQ(humanised::HumSetUpFault(part, smf), "") << what;
        EXPECT_EQ(part.setUpAt != 0, part.sections.front().name == "opening high run") << what;
        const std::vector<scriptjudge::ChannelState> states = scriptjudge::DecodeChannel(smf, part.channel);
        for (const humanised::HumSection& section : part.sections) {
            ++counts[section.name];
            EXPECT_EQ(OrchShapeFault(part, section), "") << what;
            if (section.name != "sung dips") continue;
            // As a reader takes the song: a range of 2 and the bend at its
            // lowest on each note's tick, the part's own range after the line.
            for (const humanised::HumNote& n : humanised::HumNotesIn(part, section)) {
                EXPECT_EQ(scriptjudge::StateAt(states, n.start).range, 2.0) << what;
                EXPECT_EQ(scriptjudge::StateAt(states, n.start).bend, 0) << what;
            }
            EXPECT_EQ(scriptjudge::StateAt(states, section.to).range, double(orchparts::OrchRange(part))) << what;
            rangesSet += part.ranges.empty() ? 0 : 1;
        }
    }
    EXPECT_GE(counts["opening high run"], 8);
    EXPECT_GE(counts["high run then rest"], 8);
    EXPECT_GE(counts["glide over a held chord"], 8);
    EXPECT_GE(counts["scooped notes"], 8);
    EXPECT_GE(counts["sung dips"], 5);
    EXPECT_GE(counts["struck twice on the tick"], 5);
    EXPECT_GE(counts["pedal-caught strikes"], 5);
    EXPECT_GE(counts["falling high run"], 5);
    EXPECT_GE(struckTwice, 5);
    EXPECT_GE(keyboard, 4);
    EXPECT_GE(rangesSet, 3);
    EXPECT_LT(rangesSet, counts["sung dips"]);
    // The fault finders find what they look for: a glide that rises again, a
    // scoop with no bend on its tick, a sung note that does not dip; keys
    // struck twice without their strikes of no length, strikes the pedal
    // catches with the pedal pressed a beat late, a falling run from one key
    // lower.
    for (uint32_t seed = 1; seed <= 32; ++seed) {
        SCOPED_TRACE(seed);
        const humanised::Part part = orchparts::OrchGenerate(seed, 48);
        for (const humanised::HumSection& section : part.sections) {
            humanised::Part broken = part;
            const std::vector<humanised::HumNote> notes = humanised::HumNotesIn(part, section);
            for (auto& b : broken.bends)
                if (b.first == notes.front().start || b.first == notes.front().start + part.division)
                    b.second = section.name == "glide over a held chord" ? 8191 : 0;
            if (section.name == "glide over a held chord" || section.name == "scooped notes" ||
                section.name == "sung dips") {
                EXPECT_NE(OrchShapeFault(broken, section), "") << section.name;
            }
            humanised::Part ragged = part;
            if (section.name == "struck twice on the tick") {
                ragged.notes.erase(std::remove_if(ragged.notes.begin(), ragged.notes.end(),
                                                  [](const humanised::HumNote& n) { return n.length == 0; }),
                                   ragged.notes.end());
            } else if (section.name == "pedal-caught strikes") {
                for (auto& press : ragged.pedalAfterStrikes) press.first += part.division;
            } else if (section.name == "falling high run") {
                for (humanised::HumNote& n : ragged.notes)
                    if (n.start >= section.from && n.start < section.to) n.key -= 12;
            } else {
                continue;
            }
            EXPECT_NE(OrchShapeFault(ragged, section), "") << section.name;
        }
    }
}

}  // namespace

// What the generator writes: one seed one song; the six divisions over seeds
// 1-6; every section in every part (and last, in some, a climb through key 96
// at velocities from soft to loud); parts at one velocity among them; a song a
// reader takes whole; the runs and the song's bends some parts take
// (OrchRunsAndTheSongsBends).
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
        size_t some = 0;
        for (const char* name : kOrchSomeParts) some += sections.count(name);
        EXPECT_EQ(sections.size(), 17u + some) << orchparts::OrchDescribe(part);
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
    // The climb through key 96, last where a part has it, in accented parts and
    // in parts at one velocity (which stay at it).
    int climbs = 0, accentedClimbs = 0, evenClimbs = 0;
    for (uint32_t seed = 1; seed <= 32; ++seed) {
        SCOPED_TRACE(seed);
        const humanised::Part part = orchparts::OrchGenerate(seed, 48);
        std::set<int> velocities;
        for (const humanised::HumNote& n : part.notes) velocities.insert(n.velocity);
        EXPECT_TRUE(part.accented || velocities.size() == 1u) << orchparts::OrchDescribe(part);
        for (const humanised::HumSection& section : part.sections) {
            if (section.name != "high climb") continue;
            ++climbs;
            ++(part.accented ? accentedClimbs : evenClimbs);
            // After it only the shapes drawn after it.
            for (auto after = part.sections.begin() + (&section - part.sections.data()) + 1;
                 after != part.sections.end(); ++after)
                EXPECT_TRUE(after->name == "high run then rest" || after->name == "glide over a held chord" ||
                            after->name == "scooped notes" || after->name == "sung dips" ||
                            after->name == "struck twice on the tick" || after->name == "pedal-caught strikes" ||
                            after->name == "falling high run")
                    << "the climb, then " << after->name << ": " << orchparts::OrchDescribe(part);
            EXPECT_EQ(humanised::HumClimbFault(part, section, 79, 88), "") << orchparts::OrchDescribe(part);
        }
    }
    EXPECT_GE(climbs, 10);
    EXPECT_GE(accentedClimbs, 3);
    EXPECT_GE(evenClimbs, 3);
    OrchRunsAndTheSongsBends();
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

namespace {

// The judges on outputs written by hand (480 a quarter, tempo 120, bend range
// 12): an input part, an output part with each note's code and the input note
// it comes from (-1: none), the row whose codes the judge reads, and whether
// the judge passes.
struct OrchJudgeCase {
    const char* what;
    const char* row;
    std::vector<familysongs::SongNote> in;
    std::vector<familysongs::SongBend> inBends;
    std::vector<familysongs::SongNote> out;
    std::vector<familysongs::SongBend> outBends;
    std::vector<int> from;
    std::vector<LONG> codes;
    ::testing::AssertionResult (*judge)(const scriptharness::Run&, const OrchRow&);
    bool passes;
};

scriptharness::Run OrchHandRun(const OrchJudgeCase& c) {
    return familyjudge::HandRun(c.in, c.inBends, c.out, c.outBends, c.from, c.codes);
}

// A judge of the part on channel 0 (`OnPart`) or of the whole run
// (`OnRun`), with its default count of faults listed, as the table takes it.
template <::testing::AssertionResult (*Judge)(const scriptharness::Run&, int, const OrchRow&, int)>
::testing::AssertionResult OnPart(const scriptharness::Run& run, const OrchRow& row) {
    return Judge(run, 0, row, 3);
}
template <::testing::AssertionResult (*Judge)(const scriptharness::Run&, const OrchRow&, int)>
::testing::AssertionResult OnRun(const scriptharness::Run& run, const OrchRow& row) {
    return Judge(run, row, 3);
}
constexpr auto OrchScoops = OnPart<orchjudge::ScoopsOnASongScoop>;
constexpr auto OrchFlat = OnPart<orchjudge::BendFlatUnderBendArticulations>;
constexpr auto OrchChordsOne = OnRun<orchjudge::ChordsTakeOneArticulation>;
constexpr auto OrchPhrases = OnPart<orchjudge::PhraseStartsNotLegato>;
constexpr auto OrchRestrikes = OnRun<orchjudge::RestrikesPlayedOnce>;
constexpr auto OrchScoopPitch = OnPart<orchjudge::ScoopsEndAtTheirPitch>;
constexpr auto OrchFallNote = OnPart<orchjudge::FallsOnTheFallingNote>;
constexpr auto OrchRepeats = OnRun<orchjudge::RepeatedKeyNeverLegato>;
constexpr auto OrchStrokes = OnPart<orchjudge::CountedStrokesStayStruck>;
constexpr auto OrchDoubleStops = OnRun<orchjudge::DoubleStopsTakeOneArticulation>;

TEST(ScriptOrchestra, TheJudgesOnPartsWrittenByHand) {
    const int semi = 8192 / 12;
    const std::vector<familysongs::SongNote> pair = {{0, 400, 60, 80}, {960, 400, 62, 80}};
    const std::vector<familysongs::SongNote> pickup = {{720, 240, 60, 80}, {960, 400, 62, 80}};
    const std::vector<familysongs::SongNote> repeated = {{0, 100, 58, 80}, {143, 100, 58, 80}};
    const std::vector<familysongs::SongNote> turn = {{0, 30, 79, 80}, {30, 30, 81, 80}, {60, 30, 79, 80}};
    const std::vector<familysongs::SongNote> strokes = {
        {0, 100, 67, 80}, {120, 100, 67, 80}, {240, 100, 67, 80}, {360, 100, 67, 80}};
    const std::vector<familysongs::SongNote> doubleStop = {
        {0, 50, 72, 80}, {0, 50, 76, 80}, {60, 50, 72, 80}, {60, 50, 76, 80}};
    const std::vector<familysongs::SongBend> slowRise = {{940, -2 * semi}, {1020, -semi}, {1080, 0}};
    const OrchJudgeCase cases[] = {
        {"a slow scoop flattened at the centre its rise reaches", "57", pair, slowRise, pair, {{960, 0}}, {0, 1},
         {2, 4}, OrchScoopPitch, true},
        {"a slow scoop held where it stands 60 ticks in", "57", pair, slowRise, pair, {{960, -semi}}, {0, 1}, {2, 4},
         OrchScoopPitch, false},
        {"a fall on the note whose tail the song bends down", "57", pickup, {{1200, -3 * semi}, {1360, 0}}, pickup, {},
         {0, 1}, {2, 5}, OrchFallNote, true},
        {"a fall on the pickup before it", "57", pickup, {{1200, -3 * semi}, {1360, 0}}, pickup, {}, {0, 1}, {5, 2},
         OrchFallNote, false},
        {"a repeated key tongued", "83_1", repeated, {}, repeated, {}, {0, 1}, {2, 2}, OrchRepeats, true},
        {"a repeated key slurred", "83_1", repeated, {}, repeated, {}, {0, 1}, {2, 0}, OrchRepeats, false},
        {"a turn back to its key slurred", "83_1", turn, {}, turn, {}, {0, 1, 2}, {2, 0, 0}, OrchRepeats, true},
        {"sixteenths at tempo 120 struck", "50_1", strokes, {}, strokes, {}, {0, 1, 2, 3}, {2, 2, 2, 2}, OrchStrokes,
         true},
        {"sixteenths at tempo 120 tied into a tremolo", "50_1", strokes, {}, {{0, 460, 67, 80}}, {}, {0}, {6},
         OrchStrokes, false},
        {"a double stop tremolo in both voices", "50_1", doubleStop, {}, doubleStop, {}, {0, 1, 2, 3}, {6, 6, 6, 6},
         OrchDoubleStops, true},
        {"a double stop struck in one voice, tremolo in the other", "50_1", doubleStop, {}, doubleStop, {},
         {0, 1, 2, 3}, {2, 6, 6, 6}, OrchDoubleStops, false},
        {"a scoop on the song's rise across the note-on", "57", pair, {{940, -semi}, {990, -semi / 2}, {1020, 0}},
         pair, {}, {0, 1}, {2, 4}, OrchScoops, true},
        {"a scoop on a held bend let back 5 ticks before the note-on", "57", pair, {{100, -semi}, {955, 0}}, pair, {},
         {0, 1}, {2, 4}, OrchScoops, false},
        {"a scoop on a bend held below through the note", "57", pair, {{100, -semi}}, pair, {}, {0, 1}, {2, 4},
         OrchScoops, false},
        {"a fall over a flat bend", "57", pair, {{1200, -3 * semi}, {1360, 0}}, pair, {{960, 0}, {1360, 0}}, {0, 1},
         {2, 5}, OrchFlat, true},
        {"a fall over the song's falling bend", "57", pair, {{1200, -3 * semi}, {1360, 0}}, pair,
         {{1200, -3 * semi}, {1360, 0}}, {0, 1}, {2, 5}, OrchFlat, false},
        {"the song's bend after the fall note", "57", pair, {{1400, -semi}}, pair, {{1400, -semi}}, {0, 1}, {2, 5},
         OrchFlat, true},
        {"a dyad spread by 20 ticks in one code", "50_1", {{0, 400, 60, 80}, {20, 380, 67, 80}}, {},
         {{0, 400, 60, 80}, {20, 380, 67, 80}}, {}, {0, 1}, {2, 2}, OrchChordsOne, true},
        {"a dyad spread by 20 ticks, its second note legato", "50_1", {{0, 400, 60, 80}, {20, 380, 67, 80}}, {},
         {{0, 400, 60, 80}, {20, 380, 67, 80}}, {}, {0, 1}, {2, 0}, OrchChordsOne, false},
        {"a strings run 20 ticks apart, each note ended", "50_1", {{0, 18, 60, 80}, {20, 18, 62, 80}}, {},
         {{0, 18, 60, 80}, {20, 18, 62, 80}}, {}, {0, 1}, {2, 0}, OrchChordsOne, true},
        {"a brass dyad 20 ticks apart, the first ended", "57", {{0, 18, 60, 80}, {20, 18, 62, 80}}, {},
         {{0, 18, 60, 80}, {20, 18, 62, 80}}, {}, {0, 1}, {2, 0}, OrchChordsOne, false},
        {"the strings' first note legato", "50_1", pair, {}, pair, {}, {0, 1}, {0, 2}, OrchPhrases, false},
        {"a legato note after a rest of a beat and more", "50_1", pair, {}, pair, {}, {0, 1}, {2, 0}, OrchPhrases, false},
        {"a legato note joined to the one before", "50_1", {{0, 900, 60, 80}, {960, 400, 62, 80}}, {},
         {{0, 900, 60, 80}, {960, 400, 62, 80}}, {}, {0, 1}, {2, 0}, OrchPhrases, true},
        // A doubled part's repeat struck 10 ticks before the held note's key-up
        // is held to its own key-up, as the file pairs them and the rows read
        // them: the note after it follows no rest.
        {"a legato note after a key struck again just before its key-up", "50_1",
         {{0, 960, 68, 80}, {950, 960, 68, 80}, {1920, 400, 70, 80}}, {},
         {{0, 950, 68, 80}, {950, 960, 68, 80}, {1920, 400, 70, 80}}, {}, {0, 1, 2}, {2, 2, 0}, OrchPhrases, true},
        {"the sax plays a restrike 10 ticks later apart", "83_1", {{0, 400, 60, 80}, {10, 390, 60, 80}}, {},
         {{0, 10, 60, 80}, {10, 390, 60, 80}}, {}, {0, 1}, {2, 0}, OrchRestrikes, false},
        {"the sax plays a restrike 10 ticks later as one note", "83_1", {{0, 400, 60, 80}, {10, 390, 60, 80}}, {},
         {{0, 400, 60, 80}}, {}, {0}, {2}, OrchRestrikes, true},
    };
    std::map<std::string, OrchRow> rows;
    for (const OrchRow& row : orchjudge::OrchRows({"strings", "brass", "sax"})) rows[row.name] = row;
    for (const OrchJudgeCase& c : cases) {
        ASSERT_TRUE(rows.count(c.row)) << c.row;
        EXPECT_EQ(bool(c.judge(OrchHandRun(c), rows.at(c.row))), c.passes) << c.what;
    }
}

}  // namespace
