// Every guitar and bass script over the band songs' parts of its family (the
// channels whose first note plays a General MIDI guitar or bass program), and
// every drum script over their drum parts, judged as a player would hear the
// output (BandJudge.h, ScriptJudge.h): every note not deleted by rule heard at
// its pitch, no new same-key overlap, no spread chord flattened, every note on
// the song's voice or the row's, the song's expression and bends kept, the
// other channels unchanged, the engine's error list empty. The whole set runs
// in the plain build only; a few parts run everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BandJudge.h"
#include "BandSongs.h"
#include "DrumSong.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"

namespace {

// The guitar and bass scripts: the manifest's rows of their families.
std::vector<std::string> BandScripts(std::initializer_list<const char*> families) {
    std::vector<std::string> names;
    for (const makescripts::ManifestRow& row : ManifestRowsOf(families)) names.push_back(row.name);
    return names;
}

std::vector<std::string> BandGuitarScripts() {
    return BandScripts({"nylon", "steel", "twelve", "clean", "amp", "otherGtr"});
}
std::vector<std::string> BandBassScripts() { return BandScripts({"acBass", "elBass", "pickBass", "fretless"}); }

void BandExpect(const ::testing::AssertionResult& result, const std::string& label) {
    if (!result) ADD_FAILURE() << label << ": " << result.message();
}

// One part through one guitar or bass script, seed 1, and every judge.
void BandJudgeMelodic(const bandsongs::Part& part, const std::string& script, bool guitar) {
    const std::string label =
        part.song + " channel " + std::to_string(part.channel + 1) + " (program " + std::to_string(part.program) +
        ") " + script;
    const scriptharness::Run run = scriptharness::ConvertChannel(part.bytes, part.channel,
                                                                 scriptharness::LibraryScript(script.c_str()),
                                                                 bandjudge::RowTarget(script), 1);
    if (run.result != 1) {
        ADD_FAILURE() << label << ": not converted: " << run.message;
        return;
    }
    for (const std::string& fault : bandjudge::MelodicFaults(run, part.channel, script, guitar))
        ADD_FAILURE() << label << ": " << fault;
}

// The drum part through one drum script, seed 1, and the drum judges.
void BandJudgeDrums(const bandsongs::Part& part, const drumsong::DrumScript& script,
                    const std::map<std::string, std::set<int>>& sets) {
    const std::string label = part.song + " drums " + script.name;
    const scriptharness::Run run = scriptharness::ConvertChannel(
        part.bytes, part.channel, scriptharness::LibraryScript(script.name), bandjudge::RowTarget(script.name), 1);
    if (run.result != 1) {
        ADD_FAILURE() << label << ": not converted: " << run.message;
        return;
    }
    const std::string name = script.name;
    const bool brush = name.rfind("127_08_77_", 0) == 0;
    const bool kit = name.rfind("127_08_76_", 0) != 0;
    BandExpect(scriptjudge::NoEngineError(run), label);
    BandExpect(bandjudge::DrumNotesKept(run, part.channel, sets.at(script.noteSet),
                                        brush ? drumsong::kBrushStepKey : drumsong::kKitStepKey, kit, brush),
               label);
    BandExpect(bandjudge::NotesOnTheirVoice(run, part.channel, bandjudge::RowVoice(script.name)), label);
    BandExpect(bandjudge::ControllersKept(run, part.channel, 0), label);
    BandExpect(bandjudge::OtherChannelsKept(run, part.channel), label);
}

std::vector<drumsong::DrumScript> BandDrumScripts() {
    std::vector<drumsong::DrumScript> scripts;
    for (const drumsong::DrumScript& s : drumsong::DrumScripts())
        if (std::string(s.name) != "Empty") scripts.push_back(s);
    return scripts;
}

// The songs are there: a missing package is a failure, not a skip.
::testing::AssertionResult BandSongsInstalled() {
    if (bandsongs::Files().empty())
        return ::testing::AssertionFailure() << "no band songs in " << bandsongs::Folder()
                                             << ": install the package openttd-openmsx (scripts/deps.sh app) or "
                                                "point the cache variable VEXA_BAND_SONGS at the songs";
    return ::testing::AssertionSuccess();
}

}  // namespace

// A few parts through a few scripts of each family: in every build.
TEST(ScriptBandSong, AFewPartsThroughAFewScripts) {
    ASSERT_TRUE(BandSongsInstalled());
    const std::vector<bandsongs::Part> guitars = bandsongs::Parts(bandsongs::IsGuitarProgram);
    const std::vector<bandsongs::Part> basses = bandsongs::Parts(bandsongs::IsBassProgram);
    const std::vector<bandsongs::Part> drums = bandsongs::DrumParts();
    ASSERT_FALSE(guitars.empty());
    ASSERT_FALSE(basses.empty());
    ASSERT_FALSE(drums.empty());
    for (const char* script : {"01", "04", "05"}) BandJudgeMelodic(guitars.front(), script, true);
    for (const char* script : {"18", "08_00_22", "19"}) BandJudgeMelodic(basses.front(), script, false);
    BandJudgeDrums(drums.front(), BandDrumScripts().front(), drumsong::NoteSets());
}

// Every guitar script over every guitar part of the band songs.
TEST(ScriptBandSong, EveryGuitarScriptOverTheGuitarParts) {
    ASSERT_TRUE(BandSongsInstalled());
    const std::vector<bandsongs::Part> parts = bandsongs::Parts(bandsongs::IsGuitarProgram);
    ASSERT_FALSE(parts.empty());
    for (const bandsongs::Part& part : parts)
        for (const std::string& script : BandGuitarScripts()) BandJudgeMelodic(part, script, true);
}

// Every bass script over every bass part of the band songs, in two halves of
// the scripts (two test entries that run side by side).
void BandBassHalf(int half) {
    ASSERT_TRUE(BandSongsInstalled());
    const std::vector<bandsongs::Part> parts = bandsongs::Parts(bandsongs::IsBassProgram);
    ASSERT_FALSE(parts.empty());
    const std::vector<std::string> scripts = BandBassScripts();
    for (const bandsongs::Part& part : parts)
        for (size_t i = 0; i < scripts.size(); ++i)
            if (int(i % 2) == half) BandJudgeMelodic(part, scripts[i], false);
}

TEST(ScriptBandSong, EveryBassScriptOverTheBassPartsFirstHalf) { BandBassHalf(0); }
TEST(ScriptBandSong, EveryBassScriptOverTheBassPartsSecondHalf) { BandBassHalf(1); }

// Every drum script over every drum part of the band songs.
TEST(ScriptBandSong, EveryDrumScriptOverTheDrumParts) {
    ASSERT_TRUE(BandSongsInstalled());
    const std::vector<bandsongs::Part> parts = bandsongs::DrumParts();
    ASSERT_FALSE(parts.empty());
    const auto sets = drumsong::NoteSets();
    for (const bandsongs::Part& part : parts)
        for (const drumsong::DrumScript& script : BandDrumScripts()) BandJudgeDrums(part, script, sets);
}
