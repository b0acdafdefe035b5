// A key struck again while it is held, on a later tick, with a key-up for
// each strike: a keyboard has one voice a key, so the new strike sounds
// until the first key-up after it (the one the file pairs with the first
// strike), not until the second. Converted on any row, the key falls silent
// there too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/SmfBuild.h"
#include "tests/driver/PhrasorCoreFixture.h"

namespace {

using phrasorcoretest::Bytes;
using phrasorcoretest::CoreRun;
using phrasorcoretest::ReadSmf;
using smfbuild::TimedEvent;

struct StruckAgainRow {
    const char* row;
    BYTE program;
};

// Whether `key` sounds at `time` on any channel (a bass puts its notes on
// its strings' channels), one voice a key and channel: a strike sounds it,
// any key-up of the key silences it (the song has no pedal).
bool StruckAgainKeySounds(const phrasorcoretest::Smf& smf, int key, DWORD time) {
    bool sounds[16] = {};
    for (const auto& e : smf.events) {
        if (e.time > time) break;
        if (e.Channel() < 0 || e.data1 != key) continue;
        if (e.IsNoteOn()) sounds[e.Channel()] = true;
        else if (e.IsNoteOff()) sounds[e.Channel()] = false;
    }
    for (const bool s : sounds)
        if (s) return true;
    return false;
}

TEST(KeyStruckAgainCore, TheNewStrikeSoundsUntilTheFirstKeyUpAfterIt) {
    const StruckAgainRow rows[] = {{"Empty", 0}, {"83_1", 66}, {"83_2", 65}, {"02", 25}, {"18", 33}, {"49_1", 48}};
    for (const StruckAgainRow& row : rows)
        for (const DWORD beat : {96u, 480u}) {
            const std::string what = std::string(row.row) + " at " + std::to_string(beat) + " a quarter";
            const std::vector<std::string> script = phrasorcoretest::LibraryScript(row.row);
            ASSERT_FALSE(script.empty()) << what;
            // Key 50 struck on beat 2 and again half a beat later; the key-ups
            // come a 96th of a beat after the second strike and a quarter
            // beat after that. A line of quarter notes before and after.
            const DWORD first = 2 * beat, again = first + beat / 2, up = again + beat / 96;
            std::vector<TimedEvent> part = {{0, smfbuild::kSetUpRank, {0xC2, row.program}}};
            smfbuild::AddNotes(part, {{0, 55, 80, beat - beat / 8}, {beat, 57, 80, beat - beat / 8}}, 2);
            part.push_back({first, smfbuild::kNoteOnRank, {0x92, 50, 0x60}});
            part.push_back({again, smfbuild::kNoteOnRank, {0x92, 50, 0x60}});
            part.push_back({up, smfbuild::kNoteOffRank, {0x82, 50, 0x40}});
            part.push_back({up + beat / 4, smfbuild::kNoteOffRank, {0x82, 50, 0x40}});
            for (int i = 0; i < 4; ++i)
                smfbuild::AddNotes(part, {{DWORD(4 + i) * beat, 55 + 2 * i, 80, beat - beat / 8}}, 2);
            Bytes bytes = smfbuild::Format1({part}, {{0, smfbuild::kSetUpRank, smfbuild::kTempo120}}, WORD(beat));
            const phrasorcoretest::Smf in = ReadSmf(bytes);
            ASSERT_TRUE(in.ok) << what;
            // The song as written: silent between the two key-ups.
            ASSERT_FALSE(StruckAgainKeySounds(in, 50, up + beat / 8)) << what;
            CoreRun run;
            ASSERT_EQ(run.Convert(bytes, 2, script), 1) << what;
            const phrasorcoretest::Smf out = ReadSmf(bytes);
            ASSERT_TRUE(out.ok) << what;
            const DWORD d = out.division;
            // The second strike is played (a bass may play the first as a
            // bend of the note before), and the key falls silent by the first
            // key-up after it.
            const bool struck = std::any_of(out.events.begin(), out.events.end(), [&](const auto& e) {
                return e.IsNoteOn() && e.data1 == 50 && e.time + d / 16 >= 2 * d + d / 2 && e.time <= 2 * d + d / 2;
            });
            EXPECT_TRUE(struck) << what;
            EXPECT_FALSE(StruckAgainKeySounds(out, 50, 2 * d + d / 2 + d / 8)) << what;
        }
}

}  // namespace
