// The family scripts judged as a player would hear their output: the song's
// expression (CC 11) survives the attack-and-release step of every script that
// runs it, no same-key overlap appears that the input lacked, and the notes of
// a chord (notes starting within 1/16 beat; for the pop vocal notes of one
// start) share one articulation. Small songs built in code, three seeds each.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FamilyJudge.h"
#include "FamilySongs.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"

namespace {

using familyjudge::FamilyTarget;
using familyjudge::Level;
using familysongs::Phrase;
using familysongs::SongNote;
using scriptharness::HarnessNote;

constexpr uint32_t kJudgeSeeds[] = {1u, 2u, 3u};

// Every channel with notes but the drums of the judged corpus songs: `judge`
// gets the song's name, the song, the channel and the channel's conversion
// without a script (to `plainTarget`, seed 1).
template <typename Judge>
void ForEachJudgedCorpusPart(const scriptharness::Target& plainTarget, Judge judge) {
    const char* const songs[] = {"bach_846.mid", "claire_de_lune.mid", "childrens_corner_1.mid", "TheEntertainer.mid"};
    for (const char* name : songs) {
        const auto song = phrasorcoretest::Song(name);
        const phrasorcoretest::Smf in = phrasorcoretest::ReadSmf(song);
        for (int channel : phrasorcoretest::ChannelsWithNotes(in)) {
            if (channel == 9) continue;
            const scriptharness::Run plain =
                scriptharness::ConvertChannel(song, channel, scriptharness::LibraryScript("Empty"), plainTarget, 1);
            judge(name, song, channel, plain);
        }
    }
}

// Channel 0 of a voice part through a row under every judge seed: the run
// succeeds, adds no same-key overlap and keeps every note that the conversion
// without a script keeps (octaves folded); `more` adds checks of its own on
// each run.
template <typename Song, typename Row, typename More>
void JudgeVoiceRuns(const Song& song, const Row& row, More more) {
    const scriptharness::Run plain =
        scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript("Empty"), FamilyTarget(row.family));
    for (uint32_t seed : kJudgeSeeds) {
        SCOPED_TRACE(row.name + " seed " + std::to_string(seed));
        const scriptharness::Run run = scriptharness::ConvertChannel(
            song, 0, scriptharness::LibraryScript(row.name.c_str()), FamilyTarget(row.family), seed);
        ASSERT_EQ(run.result, 1) << run.message;
        EXPECT_EQ(familyjudge::NewSameKeyOverlaps(run), "");
        EXPECT_EQ(familyjudge::LostNotes(run, plain, 0, true), "");
        ASSERT_NO_FATAL_FAILURE(more(run));
    }
}

template <typename Song, typename Row>
void JudgeVoiceRuns(const Song& song, const Row& row) {
    JudgeVoiceRuns(song, row, [](const scriptharness::Run&) {});
}

// The key a low note 26 folds to in a choir or pop-vocal row's range (choir:
// 38; the girls' pop vocal, rows up to 6: 62; the boys': 50).
template <typename Row>
int FoldedLowKey(const Row& row) {
    return row.family == "choir" ? 38 : std::stoi(row.name.substr(4)) <= 6 ? 62 : 50;
}

// A part with the expression of a played song: a phrase of eight notes under a
// fade from 127 to 25, the reset to 127 in the rest before the next phrase, a
// held chord under a swell (40 up to 110 and back to 50), repeated eighths with
// an expression event on each attack, and a dyad spread by 8 ticks.
Phrase ExpressionPart(std::vector<Level>& expression) {
    Phrase p;
    for (int i = 0; i < 8; ++i) p.notes.push_back({DWORD(480 * i), 470, 60 + (i % 4) * 2, 80});
    for (int i = 0; i <= 30; ++i) expression.push_back({DWORD(120 * i), 127 - (102 * i) / 30});
    expression.push_back({3800, 127});
    for (int key : {55, 60, 64}) p.notes.push_back({4800, 1900, key, 75});
    for (int i = 0; i <= 16; ++i) expression.push_back({DWORD(4800 + 120 * i), 40 + (70 * i) / 16});
    for (int i = 1; i <= 8; ++i) expression.push_back({DWORD(6720 + 120 * i), 110 - (60 * i) / 8});
    for (int i = 0; i < 6; ++i) {
        p.notes.push_back({DWORD(8640 + 240 * i), 230, 67, 70 + 6 * i});
        expression.push_back({DWORD(8640 + 240 * i), 60 + 10 * i});
    }
    p.notes.push_back({10560, 900, 62, 90});
    p.notes.push_back({10568, 892, 69, 96});
    expression.push_back({11520, 100});
    return p;
}

TEST(ScriptFamilyJudge, TheAttackStepKeepsTheSongsExpression) {
    std::vector<Level> expression;
    const Phrase part = ExpressionPart(expression);
    const auto song = familyjudge::SongWithExpression(part, expression);
    std::set<std::string> families;
    for (const auto& row : ManifestRowsOf({"strings", "brass", "trumpet", "sax", "debug", "choir", "popVocal", "nylon",
                                           "steel", "twelve", "clean", "amp", "otherGtr"})) {
        const scriptharness::Script script = scriptharness::LibraryScript(row.name.c_str());
        const int amount = familyjudge::ExpressionStepAmount(script, -1);  // -1: no step
        if (amount < 0) continue;
        families.insert(row.family);
        for (uint32_t seed : kJudgeSeeds) {
            SCOPED_TRACE(row.name + " seed " + std::to_string(seed));
            const scriptharness::Run run = scriptharness::ConvertChannel(song, 0, script, FamilyTarget(row.family), seed);
            ASSERT_EQ(run.result, 1) << run.message;
            EXPECT_EQ(familyjudge::ExpressionFaults(run, 0, amount), "");
        }
    }
    // The step is shared by these families.
    for (const char* family : {"strings", "brass", "trumpet", "sax", "choir", "nylon", "steel"})
        EXPECT_TRUE(families.count(family)) << family;
}

// Chords are notes starting within 1/16 beat of each other; for the pop vocal
// notes of one start.
DWORD ChordSpread(const std::string& family) { return family == "popVocal" ? 0 : 30; }

// The articulation class of a note: its code; for the pop vocal the syllable
// (code modulo 50), since the variant (p, vibrato) follows each note's own
// velocity and length.
LONG ArticulationClass(const std::string& family, LONG code) { return family == "popVocal" ? code % 50 : code; }

// A part of the shapes that tempt a family to overlap keys or split chords: a
// legato line into a chord whose top note is much louder than its head (the
// head stays legato), repeated sixteenths and eighths of one key held to the
// next attack with loud accents, a dyad spread by 6 ticks after a rest, and a
// chord whose top note alone would be tongued loud.
Phrase JudgePart() {
    Phrase p;
    for (int i = 0; i < 3; ++i) p.notes.push_back({DWORD(480 * i), 480, 60 + 2 * i, 60});
    p.notes.push_back({1440, 960, 62, 60});
    p.notes.push_back({1440, 960, 67, 110});
    for (int i = 0; i < 8; ++i) p.notes.push_back({DWORD(3360 + 120 * i), 120, 64, i % 2 ? 115 : 60});
    for (int i = 0; i < 6; ++i) p.notes.push_back({DWORD(4320 + 240 * i), 240, 65, i % 2 ? 118 : 64});
    p.notes.push_back({6720, 600, 60, 80});
    p.notes.push_back({6726, 594, 67, 84});
    p.notes.push_back({8160, 400, 55, 70});
    p.notes.push_back({8160, 400, 59, 72});
    p.notes.push_back({8160, 400, 74, 120});
    p.notes.push_back({8640, 400, 72, 70});
    return p;
}

// Whether a family folds a part into its range by octaves (the ear then hears
// a pitch in any octave).
bool FoldsOctaves(const std::string& family) { return family == "choir" || family == "popVocal"; }

TEST(ScriptFamilyJudge, NoNewSameKeyOverlapAndOneArticulationPerChord) {
    const auto song = familysongs::Song(JudgePart());
    const scriptharness::Run plain =
        scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript("Empty"), FamilyTarget("strings"));
    for (const auto& row : ManifestRowsOf({"strings", "brass", "trumpet", "sax", "debug", "choir", "popVocal"})) {
        for (uint32_t seed : kJudgeSeeds) {
            SCOPED_TRACE(row.name + " seed " + std::to_string(seed));
            const scriptharness::Run run = scriptharness::ConvertChannel(
                song, 0, scriptharness::LibraryScript(row.name.c_str()), FamilyTarget(row.family), seed);
            ASSERT_EQ(run.result, 1) << run.message;
            EXPECT_EQ(familyjudge::NewSameKeyOverlaps(run), "");
            EXPECT_EQ(familyjudge::SplitChords(run, ChordSpread(row.family),
                                               [&](LONG code) { return ArticulationClass(row.family, code); }),
                      "");
            EXPECT_EQ(familyjudge::LostNotes(run, plain, 0, FoldsOctaves(row.family)), "");
        }
    }
}

// Notes of the run by their input start (input ticks) and key.
std::map<std::pair<DWORD, int>, const HarnessNote*> ByInputStart(const scriptharness::Run& run) {
    std::map<std::pair<DWORD, int>, const HarnessNote*> at;
    const DWORD k = run.out.division / familysongs::kBeat;
    for (const HarnessNote& n : run.notes)
        if (n.fromInput) at[{n.in.start / k, n.in.key}] = &n;
    return at;
}

// A legato line into a chord whose top note is 50 steps louder than its head:
// the head is joined (legato), and so is the chord; no note of it moves alone.
TEST(ScriptFamilyJudge, StringsChordTakesItsHeadsDecisions) {
    Phrase p;
    for (int i = 0; i < 3; ++i) p.notes.push_back({DWORD(480 * i), 480, 60 + 2 * i, 60});
    p.notes.push_back({1440, 960, 62, 60});
    p.notes.push_back({1440, 960, 67, 110});
    const auto song = familysongs::Song(p);
    for (const auto& row : ManifestRowsOf({"strings"})) {
        for (uint32_t seed : kJudgeSeeds) {
            SCOPED_TRACE(row.name + " seed " + std::to_string(seed));
            const scriptharness::Run run = scriptharness::ConvertChannel(
                song, 0, scriptharness::LibraryScript(row.name.c_str()), FamilyTarget(row.family), seed);
            ASSERT_EQ(run.result, 1) << run.message;
            const auto at = ByInputStart(run);
            ASSERT_TRUE(at.count({1440, 62}) && at.count({1440, 67}));
            const HarnessNote& head = *at.at({1440, 62});
            const HarnessNote& top = *at.at({1440, 67});
            EXPECT_EQ(head.code, 0) << "the head is joined to the line";
            EXPECT_EQ(top.code, head.code);
            EXPECT_EQ(top.out.start, head.out.start);
        }
    }
}

// A dyad spread by 6 ticks after a rest, and a chord whose top note alone is
// loud enough for an attack: each is one chord with one articulation, and the
// dyad's second note is never legato from its first.
TEST(ScriptFamilyJudge, BrassAndTrumpetPlayASpreadChordAsOneChord) {
    Phrase p;
    p.notes = {{0, 400, 60, 80}, {960, 600, 60, 80}, {966, 594, 67, 84},
               {2400, 400, 55, 70}, {2400, 400, 59, 72}, {2400, 400, 74, 120}, {2880, 400, 72, 70}};
    const auto song = familysongs::Song(p);
    for (const auto& row : ManifestRowsOf({"brass", "trumpet"})) {
        for (uint32_t seed : kJudgeSeeds) {
            SCOPED_TRACE(row.name + " seed " + std::to_string(seed));
            const scriptharness::Run run = scriptharness::ConvertChannel(
                song, 0, scriptharness::LibraryScript(row.name.c_str()), FamilyTarget(row.family), seed);
            ASSERT_EQ(run.result, 1) << run.message;
            const auto at = ByInputStart(run);
            ASSERT_TRUE(at.count({960, 60}) && at.count({966, 67}));
            EXPECT_EQ(at.at({966, 67})->code, at.at({960, 60})->code) << "the spread dyad";
            if (row.family == "trumpet") {
                EXPECT_NE(at.at({966, 67})->code, 0) << "legato from its own chord";
            }
            ASSERT_TRUE(at.count({2400, 55}) && at.count({2400, 59}) && at.count({2400, 74}));
            EXPECT_EQ(at.at({2400, 59})->code, at.at({2400, 55})->code);
            EXPECT_EQ(at.at({2400, 74})->code, at.at({2400, 55})->code) << "the top note alone attacked";
        }
    }
}

}  // namespace

namespace {

// The corpus songs' parts through rows of the strings, brass and trumpet (the
// families that move notes or spread chords) and the tenor sax (which creates
// key noises), every channel but the drums: the song's expression kept, no
// same-key overlap the input lacked, one articulation per chord (a chord of
// the strings and the sax while its earlier notes sound), every note that the
// conversion without a script keeps heard at its pitch.
TEST(ScriptFamilyJudge, CorpusPartsThroughTheFamilies) {
    const std::pair<const char*, const char*> rows[] = {
        {"49_0_2", "strings"}, {"50_1", "strings"}, {"57_3", "brass"}, {"08_03_57", "brass"}, {"65", "trumpet"}, {"83_1", "sax"}};
    ForEachJudgedCorpusPart(FamilyTarget("strings"), [&](const char* name, const auto& song, int channel,
                                                        const scriptharness::Run& plain) {
        for (const auto& [script, family] : rows) {
            SCOPED_TRACE(std::string(name) + " channel " + std::to_string(channel) + " " + script);
            const scriptharness::Run run =
                scriptharness::ConvertChannel(song, channel, scriptharness::LibraryScript(script), FamilyTarget(family), 1);
            ASSERT_EQ(run.result, 1) << run.message;
            EXPECT_EQ(familyjudge::ExpressionFaults(run, channel, 8), "");
            EXPECT_EQ(familyjudge::NewSameKeyOverlaps(run), "");
            EXPECT_EQ(familyjudge::SplitChords(
                          run, ChordSpread(family), [](LONG code) { return code; },
                          std::string(family) == "strings" || std::string(family) == "sax"),
                      "");
            EXPECT_EQ(familyjudge::LostNotes(run, plain, channel, false), "");
        }
    });
}

// The same corpus parts through every choir and pop-vocal row (the families
// that fold a part into a voice's range by octaves): no same-key overlap the
// input lacked, and every note that the conversion without a script keeps is
// heard at its pitch in some octave. A long low note folded up onto the key of
// shorter melody notes that start while it sounds, where no octave of the range
// is free (bach_846, claire_de_lune, childrens_corner_1 channel 0), was cut at
// the first of them and its pitch stopped before its middle.
TEST(ScriptFamilyJudge, CorpusPartsThroughTheVoices) {
    const auto rows = ManifestRowsOf({"choir", "popVocal"});
    ForEachJudgedCorpusPart(FamilyTarget("choir"), [&](const char* name, const auto& song, int channel,
                                                      const scriptharness::Run& plain) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(name) + " channel " + std::to_string(channel) + " " + row.name);
            const scriptharness::Run run = scriptharness::ConvertChannel(
                song, channel, scriptharness::LibraryScript(row.name.c_str()), FamilyTarget(row.family), 1);
            ASSERT_EQ(run.result, 1) << run.message;
            EXPECT_EQ(familyjudge::NewSameKeyOverlaps(run), "");
            EXPECT_EQ(familyjudge::LostNotes(run, plain, channel, true), "");
        }
    });
}

}  // namespace

namespace {

// Key noises of the tenor sax in the places where they could land on a note of
// their own key: a rising and a falling joined run of notes 20 ticks apart
// (a key-on noise, and on the way down a key-off noise, at every attack, each
// ending by the next: the noises last 30 ticks), a joined step down whose chord
// holds a song note of the key-off noise's key 27, and an attack while a song
// note of the key-on noise's key 26 sounds. No noise overlaps a note of its key
// and the song's notes of those keys keep their length.
TEST(ScriptFamilyJudge, SaxKeyNoisesNeverLandOnASoundingNoteOfTheirKey) {
    Phrase p;
    p.notes.push_back({0, 470, 60, 60});
    for (int i = 0; i < 6; ++i) p.notes.push_back({DWORD(480 + 20 * i), 18, 62 + i, 70});
    for (int i = 0; i < 6; ++i) p.notes.push_back({DWORD(960 + 20 * i), 18, 72 - i, 70});
    p.notes.push_back({1080, 400, 64, 70});
    p.notes.push_back({1080, 960, 27, 50});
    p.notes.push_back({1910, 300, 26, 50});
    p.notes.push_back({1920, 400, 62, 70});
    const auto song = familysongs::Song(p);
    for (const char* name : {"83_1", "83_2", "Debug"}) {
        for (uint32_t seed : kJudgeSeeds) {
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
            const scriptharness::Run run =
                scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript(name), FamilyTarget("sax"), seed);
            ASSERT_EQ(run.result, 1) << run.message;
            EXPECT_EQ(familyjudge::NewSameKeyOverlaps(run), "");
            const DWORD k = run.out.division / familysongs::kBeat;
            std::set<std::pair<DWORD, int>> created;
            for (const HarnessNote& n : run.notes) {
                if (!n.fromInput) {
                    created.insert({n.out.start / k, n.out.key});
                } else if (n.in.key == 26 || n.in.key == 27) {
                    EXPECT_EQ(n.out.length, n.in.length) << "the song's note " << n.in;
                }
            }
            for (int i = 0; i < 6; ++i) {
                EXPECT_TRUE(created.count({DWORD(480 + 20 * i), 26})) << "key-on noise rising " << i;
                EXPECT_TRUE(created.count({DWORD(960 + 20 * i), 26})) << "key-on noise falling " << i;
                if (i > 0) {
                    EXPECT_TRUE(created.count({DWORD(960 + 20 * i), 27})) << "key-off noise falling " << i;
                }
            }
            EXPECT_FALSE(created.count({1080, 27})) << "on the song's key 27";
            EXPECT_FALSE(created.count({1920, 26})) << "on the song's key 26";
        }
    }
}

}  // namespace

namespace {

// The sax moves an attack a few ticks off the groove onto it; its key noises go
// with it: a joined step up 3 ticks late (moved back to the beat) takes its
// key-on noise there, a joined step down 3 ticks early (moved on to the beat)
// its key-on and key-off noises.
TEST(ScriptFamilyJudge, SaxKeyNoisesSoundAtTheMovedAttack) {
    Phrase p;
    p.notes = {{0, 470, 60, 60}, {483, 460, 62, 70}, {960, 470, 64, 70}, {1437, 470, 62, 70}};
    const auto song = familysongs::Song(p);
    for (const char* name : {"83_1", "83_2", "Debug"}) {
        for (uint32_t seed : kJudgeSeeds) {
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
            const scriptharness::Run run =
                scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript(name), FamilyTarget("sax"), seed);
            ASSERT_EQ(run.result, 1) << run.message;
            const DWORD k = run.out.division / familysongs::kBeat;
            std::set<std::pair<DWORD, int>> created, attacks;
            for (const HarnessNote& n : run.notes) (n.fromInput ? attacks : created).insert({n.out.start / k, n.out.key});
            EXPECT_TRUE(attacks.count({480, 62}) && attacks.count({1440, 62})) << "moved onto the beat";
            const std::set<std::pair<DWORD, int>> noises = {{0, 26}, {480, 26}, {960, 26}, {1440, 26}, {1440, 27}};
            EXPECT_EQ(created, noises);
        }
    }
}

// Strings move loud and spiccato notes earlier (up to 30 ticks) and end the
// note of the same key before them where the moved note now starts. Where that
// earlier note is shorter than the difference of the two moves (here 1, 5, 10
// and 20 ticks, each before a loud note of its key that starts at its end, in
// a fast passage), the later note still starts after the earlier one: no
// same-key overlap, the two in their order. A chord holding such a later note
// moves as one (its other note starts with it).
TEST(ScriptFamilyJudge, StringsMoveNoNoteOverAVeryShortOneOfItsKey) {
    const DWORD shortLengths[] = {1, 5, 10, 20};
    Phrase p;
    for (size_t i = 0; i < std::size(shortLengths); ++i) {
        const DWORD base = DWORD(960 * i), len = shortLengths[i];
        p.notes.push_back({base, 100, 60, 60});
        p.notes.push_back({base + 120, len, 64, 60});
        p.notes.push_back({base + 120 + len, 100, 64, 120});
        p.notes.push_back({base + 360, 100, 67, 60});
    }
    p.notes.push_back({3840, 100, 60, 60});
    p.notes.push_back({3960, 10, 64, 60});
    p.notes.push_back({3970, 100, 64, 120});
    p.notes.push_back({3970, 100, 71, 120});
    p.notes.push_back({4200, 100, 67, 60});
    const auto song = familysongs::Song(p);
    for (const auto& row : ManifestRowsOf({"strings"})) {
        for (uint32_t seed : kJudgeSeeds) {
            SCOPED_TRACE(row.name + " seed " + std::to_string(seed));
            const scriptharness::Run run = scriptharness::ConvertChannel(
                song, 0, scriptharness::LibraryScript(row.name.c_str()), FamilyTarget(row.family), seed);
            ASSERT_EQ(run.result, 1) << run.message;
            EXPECT_EQ(familyjudge::NewSameKeyOverlaps(run), "");
            const auto at = ByInputStart(run);
            for (size_t i = 0; i < std::size(shortLengths); ++i) {
                const DWORD a = DWORD(960 * i) + 120, b = a + shortLengths[i];
                ASSERT_TRUE(at.count({a, 64}) && at.count({b, 64})) << "pair " << i;
                EXPECT_LT(at.at({a, 64})->out.start, at.at({b, 64})->out.start) << "pair " << i;
            }
            ASSERT_TRUE(at.count({3960, 64}) && at.count({3970, 64}) && at.count({3970, 71}));
            EXPECT_LT(at.at({3960, 64})->out.start, at.at({3970, 64})->out.start) << "the chord's note";
            EXPECT_EQ(at.at({3970, 71})->out.start, at.at({3970, 64})->out.start) << "the chord";
        }
    }
}

}  // namespace

namespace {

// A part played with the pitch wheel (bend range 12 by RPN 0): a held note bent
// up a whole tone and back, a note scooped from a semitone below, a note that
// falls after its middle, and plain notes between. Every row of the strings,
// brass, trumpet and tenor sax, three seeds: each note is heard at the pitch
// the song gives it (its key and the song's bend) from its start to its middle.
TEST(ScriptFamilyJudge, BentNotesHeardAtTheSongsPitch) {
    Phrase p;
    p.notes = {{0, 900, 64, 80}, {960, 400, 62, 70}, {1920, 900, 67, 90}, {2880, 400, 65, 70}, {3840, 900, 60, 80}};
    const int wholeTone = 8192 * 2 / 12, semitone = 8192 / 12;
    p.bends = {{240, wholeTone / 2}, {360, wholeTone}, {600, wholeTone / 2}, {720, 0},
               {1800, -semitone}, {1880, -semitone / 2}, {1980, 0},
               {4320, -semitone}, {4500, -4 * semitone}, {4800, 0}};
    const auto song = familysongs::Song(p);
    const scriptharness::Run plain =
        scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript("Empty"), FamilyTarget("strings"));
    ASSERT_EQ(familyjudge::NotesNotHeard(plain, 0, false).size(), 0u) << "the song itself";
    for (const auto& row : ManifestRowsOf({"strings", "brass", "trumpet", "sax", "debug"})) {
        for (uint32_t seed : kJudgeSeeds) {
            SCOPED_TRACE(row.name + " seed " + std::to_string(seed));
            const scriptharness::Run run = scriptharness::ConvertChannel(
                song, 0, scriptharness::LibraryScript(row.name.c_str()), FamilyTarget(row.family), seed);
            ASSERT_EQ(run.result, 1) << run.message;
            EXPECT_EQ(familyjudge::LostNotes(run, plain, 0, false), "");
        }
    }
}

}  // namespace

namespace {

// The ear of the family judge on outputs written by hand (480 a quarter, bend
// range 12): an input part, an output part, and which input note each output
// note comes from (-1: none).
struct EarCase {
    const char* what;
    std::vector<SongNote> in;
    std::vector<familysongs::SongBend> inBends;
    std::vector<SongNote> out;
    std::vector<familysongs::SongBend> outBends;
    std::vector<int> from;
    bool octaves;
    size_t lost;
};

scriptharness::Run EarRun(const EarCase& c) {
    return familyjudge::HandRun(c.in, c.inBends, c.out, c.outBends, c.from);
}

TEST(ScriptFamilyJudge, TheEarHearsPitchesAsASynthesizer) {
    const int wholeTone = 8192 * 2 / 12;
    const EarCase cases[] = {
        {"the same", {{0, 480, 60, 80}}, {}, {{0, 480, 60, 80}}, {}, {0}, false, 0},
        {"the song's bend kept", {{0, 480, 60, 80}}, {{0, wholeTone}, {480, 0}}, {{0, 480, 60, 80}},
         {{0, wholeTone}, {480, 0}}, {0}, false, 0},
        {"the song's bend dropped", {{0, 480, 60, 80}}, {{0, wholeTone}, {480, 0}}, {{0, 480, 60, 80}}, {}, {0},
         false, 1},
        {"the bend written as the key", {{0, 480, 60, 80}}, {{0, wholeTone}, {480, 0}}, {{0, 480, 62, 80}}, {}, {0},
         false, 0},
        {"played 20 ticks early", {{480, 480, 60, 80}}, {}, {{460, 480, 60, 80}}, {}, {0}, false, 0},
        {"a short note played 30 ticks early", {{480, 60, 60, 80}}, {}, {{450, 60, 60, 80}}, {}, {0}, false, 0},
        {"played early and cut before its middle", {{480, 480, 60, 80}}, {}, {{460, 200, 60, 80}}, {}, {0}, false, 1},
        {"played 60 ticks early", {{480, 480, 60, 80}}, {}, {{420, 200, 60, 80}}, {}, {0}, false, 1},
        {"an octave up", {{0, 480, 60, 80}}, {}, {{0, 480, 72, 80}}, {}, {0}, false, 1},
        {"an octave up, folding allowed", {{0, 480, 60, 80}}, {}, {{0, 480, 72, 80}}, {}, {0}, true, 0},
        {"a fifth up, folding allowed", {{0, 480, 60, 80}}, {}, {{0, 480, 67, 80}}, {}, {0}, true, 1},
        {"re-attacked after 2 ticks", {{0, 960, 60, 80}}, {}, {{0, 200, 60, 80}, {202, 758, 60, 80}}, {}, {0, -1},
         false, 0},
        {"silent for 20 ticks", {{0, 960, 60, 80}}, {}, {{0, 200, 60, 80}, {220, 740, 60, 80}}, {}, {0, -1}, false,
         1},
        {"gone", {{0, 480, 60, 80}, {480, 480, 64, 80}}, {}, {{0, 480, 60, 80}}, {}, {0}, false, 1},
    };
    for (const EarCase& c : cases) {
        const scriptharness::Run run = EarRun(c);
        EXPECT_EQ(familyjudge::NotesNotHeard(run, 0, c.octaves).size(), c.lost) << c.what;
    }
}

}  // namespace

namespace {

// The choir starts every note 20 ticks early, but none before tick 0: a part
// whose first note starts at tick 1 and is followed at its end by a note of
// its key would strike that key again while the first still sounds (and the
// synthesizer would silence the later one at the first one's note-off). The
// earlier note ends where the later one now starts.
TEST(ScriptFamilyJudge, ChoirEarlyStartsStrikeNoKeyTwice) {
    Phrase p;
    p.notes = {{1, 479, 60, 80}, {1, 479, 64, 80}, {480, 480, 60, 80}, {480, 480, 67, 80}, {960, 470, 62, 80}};
    const auto song = familysongs::Song(p);
    for (const auto& row : ManifestRowsOf({"choir"})) {
        ASSERT_NO_FATAL_FAILURE(JudgeVoiceRuns(song, row));
    }
}

}  // namespace

namespace {

// Choir and pop vocal fold a part into their range by octaves, one octave
// further where the chord already holds the key. Chords whose folded note lands
// on a key the chord holds even then (C2 under C3 and C4 into the girls' range;
// C6 over C5 and C4 into the choir's and the boys' ranges), the folded note the
// longest: the chord sounds that key once, as long as the longer note, so no
// note-off of the shorter one silences it. No same-key overlap, every note heard
// (octaves folded).
TEST(ScriptFamilyJudge, VoicesFoldNoNoteOntoAKeyItsChordHolds) {
    Phrase p;
    p.notes = {{0, 960, 48, 80},    {0, 480, 60, 80},    {0, 480, 72, 80},    {1920, 960, 96, 80},
               {1920, 480, 84, 80}, {1920, 480, 72, 80}, {3840, 480, 67, 80}};
    const auto song = familysongs::Song(p);
    for (const auto& row : ManifestRowsOf({"choir", "popVocal"})) {
        ASSERT_NO_FATAL_FAILURE(JudgeVoiceRuns(song, row));
    }
}

}  // namespace

namespace {

// A long low note folded by octaves into the voice's range lands on the key of
// a melody note that starts while it sounds (choir: 26 to 38; the girls' pop
// vocal: 26 to 62; the boys': 26 to 50): the later note would cut it and its
// pitch would stop with the melody note. It goes one octave further, where the
// key is free: no same-key overlap, every note heard (octaves folded).
TEST(ScriptFamilyJudge, VoicesFoldNoNoteWhereItWouldBeCut) {
    for (const auto& row : ManifestRowsOf({"choir", "popVocal"})) {
        const int folded = FoldedLowKey(row);
        Phrase p;
        p.notes = {{0, 1920, 26, 80}, {0, 480, folded + 7, 80}, {480, 240, folded, 80}, {720, 240, folded + 5, 80}};
        const auto song = familysongs::Song(p);
        ASSERT_NO_FATAL_FAILURE(JudgeVoiceRuns(song, row));
    }
}

}  // namespace

namespace {

// The same long low note folded onto a melody note's key, where neither
// octave is free: one octave further up a short note of that key starts inside
// it, one octave further down is below the range. It stays, so
// the melody's shorter notes of its key (the second after a rest across the
// low note's middle) cut it; the pitch must sound on through them to its end:
// no same-key overlap, every note heard (octaves folded), and the last note of
// the key lasts until the held note's end.
TEST(ScriptFamilyJudge, VoicesHoldAFoldedNoteThroughTheMelodyOfItsKey) {
    for (const auto& row : ManifestRowsOf({"choir", "popVocal"})) {
        const int folded = FoldedLowKey(row);
        Phrase p;
        p.notes = {{0, 1920, 26, 80}, {240, 120, folded + 12, 80}, {480, 240, folded, 80}, {1200, 240, folded, 80}};
        const auto song = familysongs::Song(p);
        ASSERT_NO_FATAL_FAILURE(JudgeVoiceRuns(song, row, [folded](const scriptharness::Run& run) {
            const DWORD k = run.out.division / familysongs::kBeat;
            DWORD heldEnd = 0, lastEnd = 0;
            for (const HarnessNote& n : run.notes) {
                if (n.fromInput && n.in.key == 26) heldEnd = n.in.start + n.in.length;
                if (n.out.key == folded) lastEnd = std::max(lastEnd, n.out.start + n.out.length);
            }
            ASSERT_GT(heldEnd, 0u) << "the low note";
            EXPECT_GE(lastEnd + 30 * k, heldEnd) << "the key sounds to the held note's end";
        }));
    }
}

}  // namespace
