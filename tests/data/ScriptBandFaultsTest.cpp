// Faults the band songs and the humanised parts showed in the guitar and bass
// scripts, each on a small song built in code: a noise key (96 and up) on top
// of a chord took the top string from the chord's real notes in the guitars'
// six-string voicing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BandJudge.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace {

using phrasorcoretest::Bytes;
using phrasorcoretest::Note;
using scriptharness::HarnessNote;

Bytes BandFaultSong(const std::vector<smfbuild::SongNote>& notes) {
    std::vector<smfbuild::TimedEvent> events;
    smfbuild::AddNotes(events, notes, 0, 64);
    return smfbuild::Format0(std::move(events));
}

// ---- The guitars' six strings and the noise keys

struct BandFaultChord {
    const char* what;
    std::vector<int> keys;
    // The keys a six-string voicing keeps when no key from 96 brings the
    // chord onto the song's own voice (the scripts without the high-note stage).
    std::vector<int> voiced;
};

const std::vector<BandFaultChord> kBandFaultChords = {
    {"six strings and a noise key", {41, 46, 51, 56, 60, 65, 118}, {41, 46, 51, 56, 60, 65}},
    {"six strings and two noise keys", {41, 46, 51, 56, 60, 65, 100, 118}, {41, 46, 51, 56, 60, 65}},
    {"five strings and a noise key", {45, 52, 57, 61, 64, 96}, {45, 52, 57, 61, 64}},
    {"eight strings and a noise key: the five lowest and the top",
     {40, 45, 50, 55, 59, 64, 67, 71, 100},
     {40, 45, 50, 55, 59, 71}},
};

}  // namespace

// Every guitar script hears every real key (under 96) of a chord of up to six
// strings whatever noise keys lie on top of it; a chord of more strings keeps
// its five lowest and its top real key. A script with the high-note stage
// plays a chord reaching 96 whole on the song's voice.
TEST(ScriptBandFaults, NoiseKeysOnAChordTakeNoStringFromItsNotes) {
    for (const BandFaultChord& chord : kBandFaultChords) {
        SCOPED_TRACE(chord.what);
        std::vector<smfbuild::SongNote> notes;
        for (int k : chord.keys) notes.push_back({480, k, 90, 480});
        notes.push_back({1440, 52, 90, 480});
        const Bytes song = BandFaultSong(notes);
        int rows = 0;
        for (const makescripts::ManifestRow& row :
             ManifestRowsOf({"nylon", "steel", "twelve", "clean", "amp", "otherGtr"})) {
            SCOPED_TRACE(row.name);
            ++rows;
            const bool voiced = row.switches.count("sixStrings") != 0 && row.switches.count("highKey") == 0;
            std::vector<int> expected;
            for (int k : chord.keys)
                if (k < 96 && (!voiced || std::count(chord.voiced.begin(), chord.voiced.end(), k)))
                    expected.push_back(k);
            const scriptharness::Run run = scriptharness::ConvertChannel(
                song, 0, scriptharness::LibraryScript(row.name.c_str()), bandjudge::RowTarget(row.name), 1);
            ASSERT_EQ(run.result, 1) << run.message;
            std::vector<int> heard;
            for (const HarnessNote& h : run.notes)
                if (h.fromInput && h.in.start == scriptharness::OutputTicks(run, 480) && h.in.key < 96)
                    heard.push_back(h.in.key);
            std::sort(heard.begin(), heard.end());
            EXPECT_EQ(heard, expected);
            scriptjudge::Options o;
            o.lateTicks = 80;
            o.deletedByRule = [&](const Note& n) {
                return n.key >= 96 || (n.start == 480 && !std::count(expected.begin(), expected.end(), n.key));
            };
            EXPECT_TRUE(scriptjudge::NotesHeard(run, 0, o));
            EXPECT_TRUE(scriptjudge::NoEngineError(run));
        }
        EXPECT_EQ(rows, 29);
    }
}
