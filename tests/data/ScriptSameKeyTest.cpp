// No same-key overlap in a converted bass part: a re-struck note that a stage
// moves onto the end of the note of its key before it (the groove pulls an
// onset a few ticks early) ends the earlier note where the later starts, under
// every bass script, three seeds and both forced draws; and a run merged into
// one bent note ends before a re-strike of its head's key, every note heard.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace samekeytest {

using phrasorcoretest::Bytes;

struct KeyNote {
    DWORD start;
    int key;
    DWORD length;
};

// The notes (480 a quarter) on channel 0, velocity 90; a note-off before a note-on of one tick.
Bytes KeySong(const std::vector<KeyNote>& notes) {
    std::vector<smfbuild::TimedEvent> events;
    for (const KeyNote& n : notes) smfbuild::AddNotes(events, {{n.start, n.key, 90, n.length}}, 0, 64);
    return smfbuild::Format0(std::move(events));
}

using scriptharness::Draw;
using scriptharness::kDraws;

}  // namespace samekeytest

namespace {

using namespace samekeytest;

TEST(ScriptSameKey, NoBassScriptStrikesAKeyOverItself) {
    const struct {
        const char* name;
        std::vector<KeyNote> notes;
    } songs[] = {
        // 33 re-struck 8 ticks after the beat: the groove pulls it onto the beat,
        // inside the 33 before it (which ends 5 ticks after the beat).
        {"a re-strike pulled onto the beat", {{0, 33, 485}, {488, 33, 230}, {960, 36, 240}, {1200, 38, 240}, {1448, 38, 200}}},
        // a long note and a re-strike of its key that the groove pulls 8 ticks into it
        {"a re-strike pulled into a long note", {{1920, 40, 1205}, {3128, 40, 400}, {3840, 43, 240}}},
        // a legato run 33-35-36 that the merging scripts join into one 33 bent up, and
        // 33 struck again while the 36 still sounds: the merged 33 must not sound over it
        // a 2-tick note struck again 3 ticks after its start, off the groove's grid:
        // the shortest length (10 ticks) must not carry it over the re-strike
        {"a very short note struck again at once", {{465, 33, 2}, {468, 33, 200}, {960, 38, 3}, {966, 38, 200}, {1440, 36, 240}}},
        {"the head's key struck again inside a merged run", {{1920, 33, 240}, {2160, 35, 240}, {2400, 36, 240}, {2520, 33, 240}, {2880, 36, 240}}},
    };
    const std::vector<makescripts::ManifestRow> rows = ManifestRowsOf({"acBass", "elBass", "pickBass", "fretless"});
    ASSERT_FALSE(rows.empty());
    for (const auto& s : songs) {
        SCOPED_TRACE(s.name);
        const Bytes song = KeySong(s.notes);
        for (const makescripts::ManifestRow& row : rows) {
            SCOPED_TRACE(row.name);
            for (const Draw& draw : kDraws) {
                SCOPED_TRACE(draw.name);
                scriptharness::Target target;
                target.ticks = 240;
                const scriptharness::Run run = scriptharness::ConvertUnder(song, 0, row.name.c_str(), target, draw);
                ASSERT_EQ(run.result, 1) << run.message;
                EXPECT_TRUE(scriptjudge::NoNewOverlaps(run, 0));
                EXPECT_TRUE(scriptjudge::NotesHeard(run, 0));
                EXPECT_TRUE(scriptjudge::NoEngineError(run));
            }
        }
    }
}

}  // namespace
