// Songs at the edges of the engine's times through the core: a song past the
// engine's range is refused as it is loaded, with the caller's bytes kept,
// instead of converting with every later note cut to the range's last tick;
// a song just inside converts with its notes where they were.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "data/AlgorithmScript.h"
#include "driver/PhrasorCore.h"
#include "tests/TimeRangeSongs.h"
#include "tests/driver/PhrasorCoreFixture.h"

namespace {

using phrasorcoretest::Bytes;
using phrasorcoretest::CoreRun;
using phrasorcoretest::Script;

// Note-ons of channel 0 of a written song, per tick (the core writes at 960
// ticks a quarter; a 32-bit tick of the reader tells these songs' notes apart).
std::map<DWORD, int> TimeRangeNoteOnsPerTick(const Bytes& bytes) {
    std::map<DWORD, int> perTick;
    const auto song = phrasorcoretest::ReadSmf(bytes);  // the events below point into it
    for (const phrasorcoretest::SmfEvent* e : song.Of(0, 0x90))
        if (e->IsNoteOn()) ++perTick[e->time];
    return perTick;
}

}  // namespace

TEST(CoreTimeRange, SongsPastTheRangeAreRefusedWholeAndThoseInsideConvert) {
    const Script guitar = phrasorcoretest::LibraryScript("01_1");
    ASSERT_FALSE(guitar.empty());
    for (const timerange::RangeSong& song : timerange::RangeSongs()) {
        const std::map<DWORD, int> input = TimeRangeNoteOnsPerTick(song.bytes);
        // The guitar script moves notes a little: where every delta is the
        // longest one the output holds (a song the window refuses, inside
        // the engine's range), only the key shift keeps them writable.
        const bool withGuitar = song.coreMessage || song.opens;
        for (const auto& script : {std::make_pair("key shift", phrasorcoretest::kUp12), std::make_pair("01_1", guitar)}) {
            if (script.second == guitar && !withGuitar) continue;
            SCOPED_TRACE(std::string(song.what) + ", " + script.first);
            CoreRun run;
            auto* core = dynamic_cast<CPhrasorCoreImpl*>(run.core);
            ASSERT_NE(core, nullptr);
            ASSERT_TRUE(run.Prepare(0, script.second));
            Bytes bytes = song.bytes;
            BYTE* data = bytes.data();
            DWORD size = DWORD(bytes.size());
            const int result = core->Convert(&data, &size);
            if (song.coreMessage) {
                EXPECT_EQ(result, 0);
                EXPECT_STREQ(core->GetMessage(), song.coreMessage);
                EXPECT_EQ(data, bytes.data());
                EXPECT_EQ(size, song.bytes.size());
                EXPECT_EQ(bytes, song.bytes);
                continue;
            }
            ASSERT_EQ(result, 1) << core->GetMessage();
            const std::map<DWORD, int> output = TimeRangeNoteOnsPerTick(Bytes(data, data + size));
            if (script.second == phrasorcoretest::kUp12) {
                // Each note at its own tick, as many as before (the song's
                // ticks to the core's 960 a quarter, past 32 bits for some).
                EXPECT_EQ(output.size(), input.size());
            }
            // No tick gathers the notes that came after it.
            for (const auto& tick : output) EXPECT_LE(tick.second, 2) << tick.first;
        }
    }
}
