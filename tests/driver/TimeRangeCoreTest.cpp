// Songs at the edges of the core's times: the core writes its songs at 960
// ticks a quarter with 32-bit times, so a song whose times would pass the
// last such tick is refused as it is loaded, with the caller's bytes kept,
// instead of converting with every later note cut to one tick; a song just
// inside converts with its notes where they were. Every family's script
// meets every song.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/AlgorithmScript.h"
#include "driver/PhrasorCore.h"
#include "tests/CorpusFiles.h"
#include "tests/TestPaths.h"
#include "tests/TimeRangeSongs.h"
#include "tests/driver/PhrasorCoreFixture.h"

namespace {

using phrasorcoretest::Bytes;
using phrasorcoretest::CoreRun;
using phrasorcoretest::Script;

struct NamedScript {
    std::string name;
    Script lines;
};

// A key shift, the one-line ";Empty" and the first script of each family of
// the program's library (as its script manifest lists them).
const std::vector<NamedScript>& TimeRangeScripts() {
    static const std::vector<NamedScript> scripts = [] {
        std::vector<NamedScript> all{{"key shift", phrasorcoretest::kUp12}, {";Empty", phrasorcoretest::kEmpty}};
        std::istringstream manifest(corpustest::FileBytes(std::filesystem::path(testpaths::SourceDir()) / "data" /
                                                          "scripts" / "manifest.txt"));
        std::set<std::string> families;
        for (std::string line; std::getline(manifest, line);) {
            if (line.empty() || line[0] == '#') continue;
            const size_t bar = line.find('|');
            const std::string name = line.substr(0, bar);
            const std::string family = line.substr(bar + 1, line.find('|', bar + 1) - bar - 1);
            if (bar == std::string::npos || !families.insert(family).second) continue;
            all.push_back({name + " (" + family + ")", phrasorcoretest::LibraryScript(name.c_str())});
        }
        return all;
    }();
    return scripts;
}

// Note-ons of every channel of a written song, per tick (the core writes at
// 960 ticks a quarter; a 32-bit tick of the reader holds every time the core
// writes).
std::map<DWORD, int> TimeRangeNoteOnsPerTick(const Bytes& bytes) {
    std::map<DWORD, int> perTick;
    const auto song = phrasorcoretest::ReadSmf(bytes);
    for (const phrasorcoretest::SmfEvent& e : song.events)
        if (e.IsNoteOn()) ++perTick[e.time];
    return perTick;
}

// Every note of the input starts a note of the output near its own tick at
// 960 a quarter, and every note of the output starts near a note of the
// input: a script moves a note by less than a quarter (a string section's
// early attack, a breath ahead of a sax note) and these songs' notes lie
// many quarters apart, while a time cut short moves a note by millions. A
// script that keeps none of the song's notes (a drum kit's on a piano's
// keys) has nothing to move.
::testing::AssertionResult EveryNoteNearItsOwnTick(const Bytes& in, const Bytes& out) {
    constexpr uint64_t kNear = 960;
    const auto input = phrasorcoretest::ReadSmf(in);
    const std::map<DWORD, int> output = TimeRangeNoteOnsPerTick(out);
    if (!input.ok || !phrasorcoretest::ReadSmf(out).ok) return ::testing::AssertionFailure() << "a song does not read";
    if (output.empty()) return ::testing::AssertionSuccess();
    std::set<uint64_t> starts;
    for (const phrasorcoretest::SmfEvent& e : input.events)
        if (e.IsNoteOn()) starts.insert(uint64_t(e.time) * 960 / input.division);
    for (const uint64_t at : starts) {
        const auto found = output.lower_bound(DWORD(at - kNear));
        if (found == output.end() || found->first > at + kNear)
            return ::testing::AssertionFailure() << "no note starts near the input's tick " << at;
    }
    for (const auto& tick : output) {
        const auto found = starts.lower_bound(tick.first > kNear ? tick.first - kNear : 0);
        if (found == starts.end() || *found > tick.first + kNear)
            return ::testing::AssertionFailure() << tick.second << " notes start at " << tick.first
                                                 << ", far from every note of the input";
    }
    return ::testing::AssertionSuccess();
}

// What the core alone made of channel 0 of a song on a script.
struct AloneRun {
    int result = -1;  // Convert's
    std::string message;
    Bytes bytes;              // the caller's copy of the song, or what the core wrote
    bool bufferKept = false;  // the caller's pointer and size came back as they were
};

AloneRun ConvertAlone(const Bytes& song, const Script& script) {
    AloneRun alone;
    CoreRun run;
    auto* core = dynamic_cast<CPhrasorCoreImpl*>(run.core);
    if (!core || !run.Prepare(0, script)) return alone;
    alone.bytes = song;
    BYTE* data = alone.bytes.data();
    DWORD size = DWORD(alone.bytes.size());
    alone.result = core->Convert(&data, &size);
    alone.message = core->GetMessage();
    alone.bufferKept = data == alone.bytes.data() && size == song.size();
    if (alone.result == 1) alone.bytes.assign(data, data + size);  // the core's buffer goes with the run
    return alone;
}

// Refused with `message`, the caller's buffer, size and bytes as they were.
::testing::AssertionResult RefusedWithTheBytesKept(const AloneRun& alone, const Bytes& song, const char* message) {
    if (alone.result != 0) return ::testing::AssertionFailure() << "Convert gives " << alone.result;
    if (alone.message != message) return ::testing::AssertionFailure() << "the message is " << alone.message;
    if (!alone.bufferKept) return ::testing::AssertionFailure() << "the caller's buffer or size changed";
    if (alone.bytes != song) return ::testing::AssertionFailure() << "the caller's bytes changed";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(CoreTimeRange, SongsPastTheRangeAreRefusedWholeAndThoseInsideConvert) {
    for (const timerange::RangeSong& song : timerange::RangeSongs()) {
        const std::map<DWORD, int> input = TimeRangeNoteOnsPerTick(song.bytes);
        for (const NamedScript& script : TimeRangeScripts()) {
            SCOPED_TRACE(std::string(song.what) + ", " + script.name);
            const AloneRun alone = ConvertAlone(song.bytes, script.lines);
            // A song that cannot be written is refused, unless the script
            // leaves out every note (a drum kit's on a piano's keys) and with
            // them the time too long for the file.
            const bool unwritable = song.coreMessage && std::string(song.coreMessage) == "Data Save Error!!";
            if (unwritable && alone.result == 1) {
                EXPECT_TRUE(TimeRangeNoteOnsPerTick(alone.bytes).empty());
                continue;
            }
            if (song.coreMessage) {
                EXPECT_TRUE(RefusedWithTheBytesKept(alone, song.bytes, song.coreMessage));
                continue;
            }
            EXPECT_EQ(alone.result, 1) << alone.message;
            if (alone.result != 1) continue;
            const std::map<DWORD, int> output = TimeRangeNoteOnsPerTick(alone.bytes);
            if (script.lines == phrasorcoretest::kUp12) {
                EXPECT_EQ(output.size(), input.size());
            }
            // No tick gathers the notes that came after it.
            for (const auto& tick : output) EXPECT_LE(tick.second, 2) << tick.first;
        }
    }
}

namespace {

// Songs at the edge of the core's written times: the last tick a 32-bit
// time at 960 a quarter holds.
constexpr uint64_t kLastWrittenTick = 0xFFFFFFFFu;
constexpr DWORD kLastWholeQuarter = DWORD(kLastWrittenTick / 960);  // 4,473,924

struct EdgeSong {
    const char* what;
    Bytes bytes;
    bool inside;
};

// 40 notes of `length` ticks at `division`, the first from a bar in, the
// gaps between them even but for the last, so that the last note ends at
// `end` ticks of the song.
Bytes NotesEndingAt(WORD division, DWORD length, uint64_t end, bool format1) {
    const uint64_t lead = 4u * division + 40u * length;
    const uint64_t gap = (end - lead) / 39;
    std::vector<DWORD> gaps(38, DWORD(gap));
    gaps.push_back(DWORD(end - lead - 38 * gap));
    const auto steps = timerange::Notes(division, length, gaps);
    return format1 ? timerange::Format1(division, steps) : timerange::Format0(division, steps);
}

std::vector<EdgeSong> EdgeSongs() {
    return {
        {"at 1 tick a quarter, the last note ending on the last written quarter",
         NotesEndingAt(1, 1, kLastWholeQuarter, true), true},
        {"at 1 tick a quarter, the last note ending a quarter past it", NotesEndingAt(1, 1, kLastWholeQuarter + 1, true),
         false},
        {"at 960 ticks a quarter, the last note ending on the last written tick",
         NotesEndingAt(960, 480, kLastWrittenTick, false), true},
        {"at 960 ticks a quarter, the last note ending a tick past it",
         NotesEndingAt(960, 480, kLastWrittenTick + 1, false), false},
        {"at 480 ticks a quarter, the last note ending on the last tick written twice as fine",
         NotesEndingAt(480, 240, kLastWrittenTick / 2, true), true},
        {"at 480 ticks a quarter, the last note ending a tick past it",
         NotesEndingAt(480, 240, kLastWrittenTick / 2 + 1, true), false},
        // Inside the 32-bit times of 480 a quarter, past those of 960.
        {"at 1 tick a quarter, 40 notes 200,100 quarters apart",
         timerange::Format0(1, timerange::Notes(1, 1, std::vector<DWORD>(39, 200099))), false},
    };
}

}  // namespace

// Through the core alone on every family's script: a song whose notes end
// on the last tick the core writes keeps every note at its own tick; one
// that passes it, by a tick or by millions of quarters, is refused with the
// load error and the caller's bytes as they were.
TEST(CoreTimeRange, TheLastWrittenTickBoundsWhatTheCoreConverts) {
    for (const EdgeSong& song : EdgeSongs()) {
        for (const NamedScript& script : TimeRangeScripts()) {
            SCOPED_TRACE(std::string(song.what) + ", " + script.name);
            const AloneRun alone = ConvertAlone(song.bytes, script.lines);
            if (!song.inside) {
                EXPECT_TRUE(RefusedWithTheBytesKept(alone, song.bytes, "Data Load Error!!"));
                continue;
            }
            EXPECT_EQ(alone.result, 1) << alone.message;
            if (alone.result != 1) continue;
            EXPECT_TRUE(EveryNoteNearItsOwnTick(song.bytes, alone.bytes));
        }
    }
}
