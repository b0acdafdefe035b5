// The song's shift the harness judges under is the one the conversion made:
// a choir part whose bar repeats eight times, every note sung ahead of its
// written start, its first note so near the song's start (and the song's
// program on it) that the conversion pushes the whole song a bar later to
// make room for the voice's set-up; or with room enough, where nothing moves.
// Another channel's notes show in the output how far the song went.
//
// 480 ticks a quarter, 4/4.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FamilyJudge.h"
#include "OrchJudge.h"
#include "ScriptHarness.h"
#include "tests/SmfBuild.h"

namespace {

constexpr int kShiftBars = 8;
constexpr DWORD kShiftBar = 1920;
constexpr long kShiftOutputBar = 3840;  // a bar of the output (960 a quarter)
constexpr DWORD kShiftSungAhead = 40;   // 20 engine ticks in the output's ticks
constexpr int kShiftWitness = 1;        // the channel that only follows the song
// How early a note may sound and still count as heard: the orchestral judges'
// margin (30 engine ticks ahead, 4 for the song's ticks rounding down).
constexpr long kShiftHeardAhead = 34;

struct ShiftCase {
    const char* what;
    DWORD first;     // the part's first note
    int programAt;   // the song's program for the part; -1: none
    long shift;      // output ticks the song goes later
};

const ShiftCase kShiftCases[] = {
    {"first note at 10, the song's program on it", 10, 10, kShiftOutputBar},
    {"first note at 20, the song's program on it", 20, 20, kShiftOutputBar},
    {"first note at 20, no program of the song", 20, -1, kShiftOutputBar},
    {"first note at 20, the song's program at 0", 20, 0, 0},
    {"first note at 480, the song's program on it", 480, 480, 0},
};

// One bar of four notes a beat apart, loud and soft, repeated; under it a
// low note on the witness channel on the second beat of every bar.
phrasorcoretest::Bytes ShiftSong(const ShiftCase& c) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, smfbuild::TempoBpm(120)});
    if (c.programAt >= 0) events.push_back({DWORD(c.programAt), smfbuild::kSetUpRank, {0xC0, 48}});
    std::vector<smfbuild::SongNote> part, witness;
    const int keys[] = {60, 64, 67, 64};
    const int velocities[] = {110, 60, 100, 50};
    for (int bar = 0; bar < kShiftBars; ++bar) {
        for (int beat = 0; beat < 4; ++beat)
            part.push_back({c.first + DWORD(bar) * kShiftBar + DWORD(beat) * 480, keys[beat], velocities[beat], 400});
        witness.push_back({480 + DWORD(bar) * kShiftBar, 40, 80, 240});
    }
    smfbuild::AddNotes(events, part);
    smfbuild::AddNotes(events, witness, kShiftWitness);
    return smfbuild::Format0(std::move(events));
}

TEST(ScriptSongShift, TheJudgeTakesTheShiftTheChoirsConversionMade) {
    for (const ShiftCase& c : kShiftCases) {
        const phrasorcoretest::Bytes song = ShiftSong(c);
        for (const orchjudge::OrchRow& row : orchjudge::OrchRows({"choir"})) {
            SCOPED_TRACE(std::string(c.what) + ", " + row.name);
            const scriptharness::Run run = scriptharness::ConvertChannel(
                song, 0, scriptharness::LibraryScript(row.name.c_str()), orchjudge::OrchTarget(row));
            EXPECT_EQ(run.result, 1) << run.message;
            if (run.result != 1) continue;
            EXPECT_EQ(run.shift, c.shift);
            // The other channel went as far as the judge says.
            EXPECT_TRUE(phrasorcoretest::SameNotes(run.in, run.out, kShiftWitness, run.shift));
            // Every note paired, sung ahead of its written start (no earlier
            // than the song's start, which the push took along), and heard.
            EXPECT_EQ(run.droppedNotes, 0);
            EXPECT_EQ(run.notes.size(), size_t(4 * kShiftBars));
            for (const scriptharness::HarnessNote& n : run.notes) {
                EXPECT_TRUE(n.fromInput) << n.out;
                if (n.fromInput) {
                    const long ahead = std::max(long(n.in.start) - long(kShiftSungAhead), run.shift);
                    EXPECT_EQ(long(n.out.start), ahead) << n.out;
                }
            }
            for (const phrasorcoretest::Note& n : familyjudge::NotesNotHeard(run, 0, row.Folds(), kShiftHeardAhead))
                ADD_FAILURE() << "not heard: " << n;
        }
    }
}

}  // namespace
