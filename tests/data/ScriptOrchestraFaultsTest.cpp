// Small parts that showed faults of the brass and strings scripts on band
// songs, each judged by every orchestral judge (OrchJudge.h) over every row of
// its family and a few seeds, beside what the case itself is about:
//
//   - a scoop on a note that ends before the next starts: the voice plays the
//     scoop, so the song's rise is taken off that note alone (no engine error,
//     the bend flat from its note-on to its end, the song's later bends kept);
//   - a fall on a note the song holds bent: the same;
//   - a tremolo of short strokes tied into its first note: the tied note lasts
//     to the end of the last stroke, which is heard.
//
// 480 ticks a quarter, tempo 120, bend range 12 (683 units a semitone).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FamilySongs.h"
#include "OrchJudge.h"
#include "ScriptHarness.h"

namespace {

using familysongs::Phrase;
using familysongs::SongBend;
using familysongs::SongNote;
using orchjudge::OrchRow;

constexpr int kOrchFixSemi = 8192 / 12;

// What a case asks of the song's note of `key` at `at` beyond the judges:
// that the rows of `must` play it with their scoop or their fall (so the
// case reaches the flattening), or that every row plays it as a tremolo
// lasting to `until` (song ticks).
enum class OrchFixWant { kScoop, kFall, kTremoloUntil };

struct OrchFixCase {
    const char* what;
    const char* family;
    std::vector<const char*> must;  // rows that must give the note its articulation
    BYTE program;
    std::vector<SongNote> notes;
    std::vector<SongBend> bends;
    DWORD at;
    int key;
    OrchFixWant want;
    DWORD until = 0;
};

// Strokes of `key` every `every` ticks from `from`, each `length` long.
std::vector<SongNote> OrchFixStrokes(std::vector<SongNote> notes, DWORD from, int count, DWORD every, DWORD length,
                                     int key) {
    for (int i = 0; i < count; ++i) notes.push_back({from + DWORD(i) * every, length, key, 90});
    return notes;
}

std::vector<OrchFixCase> OrchFixCases() {
    const std::vector<SongNote> scooped = {{0, 400, 55, 90}, {960, 470, 60, 90}, {1440, 400, 62, 90}};
    const std::vector<SongBend> rise = {
        {900, -11 * kOrchFixSemi / 10}, {965, -kOrchFixSemi}, {995, -kOrchFixSemi / 8}, {1025, 0}, {2100, kOrchFixSemi}};
    std::vector<SongBend> riseOn = rise;
    riseOn.front().time = 960;
    return {
        {"a scoop into a note ending before the next, the rise from before its note-on",
         "brass",
         {"57", "08_03_57"},
         61,
         scooped,
         rise,
         960,
         60,
         OrchFixWant::kScoop},
        {"a scoop into a note ending before the next, the rise from its note-on",
         "brass",
         {"57", "08_03_57"},
         61,
         scooped,
         riseOn,
         960,
         60,
         OrchFixWant::kScoop},
        {"a fall from a note the song holds a semitone up",
         "brass",
         {"57", "57_3", "08_04_57"},
         61,
         {{0, 400, 55, 90}, {960, 400, 60, 90}, {1920, 400, 62, 90}},
         {{700, kOrchFixSemi}, {1200, -2 * kOrchFixSemi}, {1300, -4 * kOrchFixSemi}, {1800, 0}, {2100, kOrchFixSemi}},
         960,
         60,
         OrchFixWant::kFall},
        {"a tremolo of 13 strokes of 30 ticks",
         "strings",
         {},
         48,
         OrchFixStrokes({{0, 400, 55, 90}}, 960, 13, 60, 30, 63),
         {},
         960,
         63,
         OrchFixWant::kTremoloUntil,
         960 + 12 * 60 + 30},
        {"a tremolo of 13 strokes of 55 ticks",
         "strings",
         {},
         48,
         OrchFixStrokes({{0, 400, 55, 90}}, 960, 13, 60, 55, 63),
         {},
         960,
         63,
         OrchFixWant::kTremoloUntil,
         960 + 12 * 60 + 55},
    };
}

}  // namespace

TEST(ScriptOrchestraFaults, BendAndTremoloArticulationsSoundAsTheSongPlays) {
    for (const OrchFixCase& c : OrchFixCases()) {
        Phrase p;
        p.notes = c.notes;
        p.bends = c.bends;
        p.program = c.program;
        const phrasorcoretest::Bytes song = familysongs::Song(p);
        for (const OrchRow& row : orchjudge::OrchRows({c.family})) {
            const scriptharness::Target target = orchjudge::OrchTarget(row);
            for (uint32_t seed : {1u, 2u, 3u}) {
                SCOPED_TRACE(std::string(c.what) + ", " + row.name + " seed " + std::to_string(seed));
                const scriptharness::Run plain =
                    scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript("Empty"), target, seed);
                const scriptharness::Run run =
                    scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript(row.name.c_str()), target, seed);
                ASSERT_EQ(run.result, 1) << run.message;
                for (const std::string& fault : orchjudge::OrchFaults(run, plain, 0, row)) ADD_FAILURE() << fault;
                const scriptharness::HarnessNote* n = scriptharness::OutputOf(run, c.at, c.key);
                ASSERT_NE(n, nullptr) << "no output note of key " << c.key << " at " << c.at;
                bool must = false;
                for (const char* name : c.must) must = must || row.name == name;
                if (c.want == OrchFixWant::kScoop && must) {
                    EXPECT_TRUE(row.scoop.count(n->code)) << "code " << n->code;
                }
                if (c.want == OrchFixWant::kFall && must) {
                    EXPECT_TRUE(row.fall.count(n->code)) << "code " << n->code;
                }
                if (c.want == OrchFixWant::kTremoloUntil) {
                    EXPECT_TRUE(row.tremolo.count(n->code)) << "code " << n->code;
                    EXPECT_EQ(n->out.start + n->out.length, scriptharness::OutputTicks(run, c.until))
                        << "the tied tremolo's end";
                }
            }
        }
    }
}
