// Faults the band songs and the humanised parts showed in the guitar and bass
// scripts, each on a small song built in code: a noise key (96 and up) on top
// of a chord took the top string from the chord's real notes in the guitars'
// six-string voicing, and the groove of the basses (and of the tenor sax, which
// shares it) drew the notes of a spread chord onto one grid line.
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

// ---- The groove of the basses and the tenor sax and spread chords

struct BandFaultSpread {
    const char* what;
    std::vector<smfbuild::SongNote> notes;
};

// Each spread chord off a grid line by a few ticks (480 ticks a quarter, the
// groove's cells 120 and 60 at the default resolution), a bar apart.
const std::vector<BandFaultSpread> kBandFaultSpreads = {
    {"a chord struck before the line and finished after it",
     {{5756, 51, 100, 1000}, {5763, 57, 100, 990}, {5763, 60, 100, 990}}},
    {"a dyad spread over a quarter-cell line", {{7737, 40, 100, 400}, {7742, 52, 100, 400}}},
    {"a roll whose first two strings lie on either side of the line",
     {{9596, 40, 100, 600}, {9601, 52, 100, 600}, {9603, 64, 100, 600}}},
    {"a roll behind the line", {{11522, 40, 100, 600}, {11526, 52, 100, 600}, {11529, 64, 100, 600}}},
};

// The rows that share the groove: the basses and the tenor saxes.
struct BandFaultGrooveRow {
    std::string name;
    bool sax;
};

std::vector<BandFaultGrooveRow> BandFaultGrooveRows() {
    std::vector<BandFaultGrooveRow> rows;
    for (const makescripts::ManifestRow& m : ManifestRowsOf({"acBass", "elBass", "pickBass", "fretless", "sax"}))
        rows.push_back({m.name, m.family == "sax"});
    return rows;
}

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
        EXPECT_GT(rows, 0);
    }
}

// A chord the player spread keeps its spread: the groove moves it onto the
// grid as one (each string as far as the first), never string by string onto
// one tick. A lone note off the line still moves onto it.
TEST(ScriptBandFaults, TheGrooveKeepsASpreadChordsSpread) {
    std::vector<smfbuild::SongNote> notes = {{1916, 45, 100, 400}};
    for (const BandFaultSpread& s : kBandFaultSpreads)
        for (const smfbuild::SongNote& n : s.notes) notes.push_back(n);
    const Bytes song = BandFaultSong(notes);
    const std::vector<BandFaultGrooveRow> rows = BandFaultGrooveRows();
    ASSERT_FALSE(rows.empty());
    for (const BandFaultGrooveRow& row : rows) {
        SCOPED_TRACE(row.name);
        scriptharness::Target target;
        target.ticks = 240;
        target.program = row.sax ? 66 : 33;
        target.kind = row.sax ? 4 : 0;
        const scriptharness::Run run =
            scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript(row.name.c_str()), target, 1);
        ASSERT_EQ(run.result, 1) << run.message;
        const HarnessNote* lone = scriptharness::OutputOf(run, 1916, 45);
        ASSERT_NE(lone, nullptr);
        EXPECT_EQ(lone->out.start, scriptharness::OutputTicks(run, 1920));
        for (const BandFaultSpread& s : kBandFaultSpreads) {
            SCOPED_TRACE(s.what);
            const HarnessNote* first = scriptharness::OutputOf(run, s.notes.front().start, s.notes.front().key);
            ASSERT_NE(first, nullptr);
            for (const smfbuild::SongNote& n : s.notes) {
                const HarnessNote* out = scriptharness::OutputOf(run, n.start, n.key);
                ASSERT_NE(out, nullptr) << "key " << n.key << " at " << n.start;
                EXPECT_EQ(long(out->out.start) - long(first->out.start),
                          long(scriptharness::OutputTicks(run, n.start)) -
                              long(scriptharness::OutputTicks(run, s.notes.front().start)))
                    << "key " << n.key << " at " << n.start;
            }
        }
        EXPECT_TRUE(scriptjudge::SpreadsKept(run, 0));
        EXPECT_TRUE(scriptjudge::NoEngineError(run));
    }
}
