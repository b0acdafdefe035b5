// The guitars' three-note slide tie ("ChangeVexaSlide"): only a run that moves
// in one direction is tied into one slid note; a turn (F-E-F) is a melody and
// every note of it is heard.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace slidetietest {

using phrasorcoretest::Bytes;
using phrasorcoretest::Note;

// The guitar scripts that tie slide runs.
std::vector<std::string> TyingScripts() {
    std::vector<std::string> names;
    for (const makescripts::ManifestRow& row : ManifestRowsOf({"nylon", "steel", "twelve", "clean", "amp", "otherGtr"})) {
        for (const std::string& line : scriptharness::LibraryScript(row.name.c_str()))
            if (line == "#name:ChangeVexaSlide") names.push_back(row.name);
    }
    return names;
}

// Legato notes (480 a quarter) on channel 0, each starting where the one before ends.
Bytes LegatoSong(const std::vector<std::pair<DWORD, int>>& startsAndKeys, DWORD last) {
    std::vector<smfbuild::TimedEvent> events;
    for (size_t i = 0; i < startsAndKeys.size(); ++i) {
        const DWORD start = startsAndKeys[i].first;
        const bool runEnds = i + 1 == startsAndKeys.size() || startsAndKeys[i + 1].first != start + 240;
        const DWORD end = runEnds ? start + last : startsAndKeys[i + 1].first;
        smfbuild::AddNotes(events, {{start, startsAndKeys[i].second, 90, end - start}}, 0, 64);
    }
    return smfbuild::Format0(std::move(events));
}

using scriptharness::Draw;
using scriptharness::kDraws;

scriptharness::Run ConvertTie(const Bytes& song, const std::string& script, const Draw& draw) {
    scriptharness::Target target;
    target.ticks = 240;
    return scriptharness::ConvertUnder(song, 0, script.c_str(), target, draw);
}

bool TiedAt(const scriptharness::Run& run, DWORD songTicks) {
    const DWORD at = scriptharness::OutputTicks(run, songTicks);
    for (const scriptharness::HarnessNote& n : run.notes)
        if (n.fromInput && n.in.start == at && n.Has("CArticExpArrayTie")) return true;
    return false;
}

}  // namespace slidetietest

namespace {

using namespace slidetietest;

// F-E-F and F-F#-F (turns) then E-F-F# (one direction), each three legato
// eighths (quick passing notes a slide may take) a bar apart: the turns are never tied and each of their notes is
// heard at its pitch; the run in one direction is still tied into its first note.
TEST(ScriptSlideTie, OnlyARunInOneDirectionIsTiedIntoOneSlidNote) {
    const Bytes song = LegatoSong({{1920, 65}, {2160, 64}, {2400, 65},
                                   {3840, 65}, {4080, 66}, {4320, 65},
                                   {5760, 64}, {6000, 65}, {6240, 66}},
                                  240);
    const std::vector<std::string> scripts = TyingScripts();
    ASSERT_GE(scripts.size(), 20u);
    scriptjudge::Options turnsOnly;
    turnsOnly.deletedByRule = [](const Note& n) { return n.start >= 5760; };
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        bool runTied = false;
        for (const Draw& draw : kDraws) {
            SCOPED_TRACE(draw.name);
            const scriptharness::Run run = ConvertTie(song, script, draw);
            ASSERT_EQ(run.result, 1) << run.message;
            EXPECT_FALSE(TiedAt(run, 1920));
            EXPECT_FALSE(TiedAt(run, 3840));
            EXPECT_TRUE(scriptjudge::NotesHeard(run, 0, turnsOnly));
            runTied = runTied || TiedAt(run, 5760);
        }
        EXPECT_TRUE(runTied);
    }
}

}  // namespace
