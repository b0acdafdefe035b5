// Chords in the strings scripts, on small songs built in code, over every row
// under three seeds: a repeated-note run tied into a tremolo keeps the tremolo
// code whatever chord its first note belongs to (no stroke is tied away under
// another code).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "FamilySongs.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"

namespace {

using familysongs::Phrase;
using scriptharness::HarnessNote;

constexpr uint32_t kFamChordSeeds[] = {1u, 2u, 3u};
constexpr long kFamChordTremolo = 6;

scriptharness::Target FamChordTarget(const std::string& family) {
    scriptharness::Target t;
    if (family == "strings") {
        t.program = 46;
        t.kind = 2;
    }
    return t;
}

// ---- A tremolo tied from a chord note

// The strokes a run ties away: each input note left without an output note
// must lie under an output note of its key that plays the tremolo. Returns the
// strokes tied under another code (or under no note), one a line.
std::string StrTremStrokesLost(const scriptharness::Run& run) {
    std::ostringstream faults;
    for (const phrasorcoretest::Note& stroke : run.droppedInput) {
        const HarnessNote* under = nullptr;
        for (const HarnessNote& n : run.notes)
            if (n.out.key == stroke.key && n.out.start <= stroke.start && stroke.start < n.out.start + n.out.length)
                under = &n;
        if (!under)
            faults << "stroke " << stroke << " under no note of its key\n";
        else if (under->code != kFamChordTremolo)
            faults << "stroke " << stroke << " tied into " << under->out << " of code " << under->code << "\n";
    }
    return faults.str();
}

struct StrTremCase {
    const char* what;
    Phrase phrase;
};

// A note, a rest, then the chord whose notes start the repeated run.
Phrase StrTremPhrase(const std::vector<int>& held, const std::vector<int>& repeated, int strokes, DWORD step,
                     int bpm = 120) {
    constexpr DWORD kAt = 960;
    Phrase p;
    p.bpm = bpm;
    p.notes.push_back({0, 470, 60, 80});
    for (int key : held) p.notes.push_back({kAt, step * DWORD(strokes), key, 84});
    for (int i = 0; i < strokes; ++i)
        for (int key : repeated) p.notes.push_back({kAt + step * DWORD(i), step - 8, key, 80 + (i % 4 ? 0 : 8)});
    p.notes.push_back({kAt + step * DWORD(strokes) + 480, 470, 62, 80});
    return p;
}

const StrTremCase kStrTremCases[] = {
    {"a held 48 under 72/76 repeated as 16 thirty-seconds", StrTremPhrase({48}, {72, 76}, 16, 60)},
    {"a held 55/60 under a 64 repeated as 8 sixteenths", StrTremPhrase({55, 60}, {64}, 8, 120)},
    {"a held 43 under 67/71 repeated as 12 sixteenths at tempo 90", StrTremPhrase({43}, {67, 71}, 12, 120, 90)},
};

TEST(ScriptFamilyChords, StringsTremoloTiedFromAChordNoteKeepsItsCode) {
    const auto rows = ManifestRowsOf({"strings"});
    ASSERT_EQ(rows.size(), 15u);
    for (const StrTremCase& c : kStrTremCases) {
        for (const auto& row : rows) {
            for (uint32_t seed : kFamChordSeeds) {
                SCOPED_TRACE(std::string(c.what) + " | " + row.name + " seed " + std::to_string(seed));
                const scriptharness::Run run =
                    scriptharness::ConvertChannel(familysongs::Song(c.phrase), 0,
                                                  scriptharness::LibraryScript(row.name.c_str()),
                                                  FamChordTarget(row.family), seed);
                ASSERT_EQ(run.result, 1) << run.message;
                EXPECT_GT(run.droppedNotes, 0) << "the repeated notes are a tremolo";
                EXPECT_EQ(StrTremStrokesLost(run), "");
                for (const std::string& fault : scriptjudge::NotesOffPitch(run, 0)) ADD_FAILURE() << fault;
            }
        }
    }
}

}  // namespace
