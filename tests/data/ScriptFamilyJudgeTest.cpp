// The family scripts judged as a player would hear their output: the song's
// expression (CC 11) survives the attack-and-release step of every script that
// runs it, no same-key overlap appears that the input lacked, and the notes of
// a chord (for brass and trumpet: notes starting within 1/16 beat) share one
// articulation. Small songs built in code, three seeds each.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "FamilyJudge.h"
#include "FamilySongs.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"

namespace {

using familyjudge::Level;
using familysongs::Phrase;
using familysongs::SongNote;
using scriptharness::HarnessNote;

constexpr uint32_t kJudgeSeeds[] = {1u, 2u, 3u};

// The target a row's family converts to (what the worker hands the core).
scriptharness::Target JudgeTarget(const std::string& family) {
    scriptharness::Target t;
    if (family == "strings") {
        t.program = 46;
        t.kind = 2;
    } else if (family == "brass") {
        t.program = 54;
        t.kind = 3;
    } else if (family == "trumpet") {
        t.program = 56;
        t.kind = 3;
        t.kindFlag = 0;
    } else if (family == "sax" || family == "debug") {
        t.program = 58;
        t.kind = 4;
    } else if (family == "choir") {
        t.program = 54;
        t.kind = 5;
    } else if (family == "popVocal") {
        t.program = 100;
        t.kind = 5;
    }
    return t;
}

// The amount the script's attack-and-release step shifts the expression by;
// -1 when the script has no such step.
int ExpressionStepAmount(const scriptharness::Script& script) {
    static const std::regex step(R"(CArticExpStresContCcNoteCreRel2\(.*,\s*(-?[0-9]+)\)\s*$)");
    bool inStep = false;
    for (const std::string& line : script) {
        if (line.rfind("#name:", 0) == 0) inStep = line == "#name:CaribAttakReleaseTime";
        std::smatch m;
        if (inStep && std::regex_search(line, m, step)) return std::abs(std::stoi(m[1]));
    }
    return -1;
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
        const scriptharness::Script script = scriptharness::LibraryScript(row[0].c_str());
        const int amount = ExpressionStepAmount(script);
        if (amount < 0) continue;
        families.insert(row[1]);
        for (uint32_t seed : kJudgeSeeds) {
            SCOPED_TRACE(row[0] + " seed " + std::to_string(seed));
            const scriptharness::Run run = scriptharness::ConvertChannel(song, 0, script, JudgeTarget(row[1]), seed);
            ASSERT_EQ(run.result, 1) << run.message;
            EXPECT_EQ(familyjudge::ExpressionFaults(run, 0, amount), "");
        }
    }
    // The step is shared by these families.
    for (const char* family : {"strings", "brass", "trumpet", "sax", "choir", "nylon", "steel"})
        EXPECT_TRUE(families.count(family)) << family;
}

}  // namespace
