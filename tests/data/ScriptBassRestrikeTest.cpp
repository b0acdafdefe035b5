// A bass key struck again while it sounds, by the part itself or by another
// player merged onto its channel: the string sounds up to the new strike,
// as the song's key does with one voice per key and channel (the strike ends
// the note before it there, and takes its sound over). Each part below goes
// through every bass row at divisions 240, 480 and 960, format 0 and format 1
// (the part in a track of its own), and is judged by ear (HeldNotes.h with no
// lateness, ScriptJudge.h): each held note sounds from its first moment to its
// end, no two notes of one key sound together on a channel, no created note
// (a stop) lands on a sounding key, no engine error.
//
//   - players merged on one channel, as orchestral files have them: a soft
//     chord of keys 60 and 64 struck every 1/8 beat, each key twice on its
//     tick (a strike of no length, then one held to 4 ticks before the next),
//     and on every fourth a loud chord of those keys and 67 0, 2 or 6 ticks
//     after the soft strikes, held half a beat. The soft strike sounds up to
//     the loud one (no tick of silence before it), the loud chord's shared
//     keys up to the next soft strike, its third key to its end;
//   - a held root whose key is struck again 2, 6, 30 or 60 ticks after its
//     start (a doubled line a little behind), the restrike held a beat: the
//     first strike still ends where the restrike starts (never over it) and
//     sounds up to it, the restrike sounds whole.
//
// (Times in 480ths of a beat.)
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BandJudge.h"
#include "HeldNotes.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace bassrestrike {

using smfbuild::TimedEvent;

// A part and the held notes its judges look at.
struct RestrikePart {
    std::vector<TimedEvent> events;
    std::vector<heldnotes::HeldNote> held;
};

RestrikePart MergedPlayersPart() {
    RestrikePart p;
    heldnotes::AddMergedPlayers(p.events, p.held, 480);
    return p;
}

RestrikePart RestruckRootsPart() {
    RestrikePart p;
    DWORD at = 480;
    for (DWORD again : {2u, 6u, 30u, 60u})
        for (int key : {28, 33, 40, 45}) {
            const std::string what = "struck again " + std::to_string(again) + " ticks after it";
            smfbuild::AddNotes(p.events, {{at, key, 100, 480}, {at + again, key, 90, 480}});
            p.held.push_back({at, key, again, what});
            p.held.push_back({at + again, key, 480, what});
            at += 960;
        }
    return p;
}

// The song: a bass voice set up, the part at `division`, in one track
// (format 0) or the part in a track of its own (format 1).
phrasorcoretest::Bytes RestrikeSong(const RestrikePart& part, WORD division, bool format1) {
    const auto scaled = [division](std::vector<TimedEvent> events) {
        for (TimedEvent& e : events) e.time = DWORD(uint64_t(e.time) * division / 480);
        return events;
    };
    const std::vector<TimedEvent> setUp = {{0, smfbuild::kSetUpRank, {0xB0, 0, 0}},
                                           {0, smfbuild::kSetUpRank, {0xB0, 32, 0}},
                                           {0, smfbuild::kSetUpRank, {0xC0, 33}}};
    if (format1) return smfbuild::Format1({scaled(setUp), scaled(part.events)}, {{0, 0, smfbuild::kTempo120}}, division);
    std::vector<TimedEvent> all = setUp;
    all.push_back({0, smfbuild::kSetUpRank, smfbuild::kTempo120});
    all.insert(all.end(), part.events.begin(), part.events.end());
    return smfbuild::Format0(scaled(all), division);
}

struct RestrikeCase {
    const char* name;
    RestrikePart (*part)();
};

const RestrikeCase kRestrikeCases[] = {
    {"players merged on one channel", MergedPlayersPart},
    {"held roots struck again while they sound", RestruckRootsPart},
};

// The case through every bass row at each division and format, each run
// under one of the draws in turn (seeds, then every draw forced low and high).
void ThroughEveryBassRow(const RestrikeCase& c) {
    const std::vector<makescripts::ManifestRow> rows = ManifestRowsOf({"acBass", "elBass", "pickBass", "fretless"});
    ASSERT_FALSE(rows.empty());
    const RestrikePart part = c.part();
    size_t turn = 0;
    for (WORD division : {WORD(240), WORD(480), WORD(960)})
        for (bool format1 : {false, true}) {
            const phrasorcoretest::Bytes song = RestrikeSong(part, division, format1);
            std::vector<heldnotes::HeldNote> held = part.held;
            for (heldnotes::HeldNote& h : held) {
                h.start = h.start * division / 480;
                h.length = h.length * division / 480;
            }
            const scriptharness::Draw& draw = scriptharness::kDraws[turn++ % std::size(scriptharness::kDraws)];
            for (const makescripts::ManifestRow& row : rows) {
                SCOPED_TRACE(std::string(c.name) + ", " + row.name + " at division " + std::to_string(division) +
                             ", format " + (format1 ? "1" : "0") + ", " + draw.name);
                const scriptharness::Run run =
                    scriptharness::ConvertUnder(song, 0, row.name.c_str(), bandjudge::RowTarget(row.name), draw);
                ASSERT_EQ(run.result, 1) << run.message;
                EXPECT_EQ(heldnotes::HeldNotesCut(run, held, 0), "");
                EXPECT_TRUE(scriptjudge::NoSameKeyOverlap(run));
                EXPECT_TRUE(scriptjudge::CreatedNotesOnSilentKeys(run));
                EXPECT_TRUE(scriptjudge::NoEngineError(run));
            }
        }
}

}  // namespace bassrestrike

TEST(ScriptBassRestrike, AKeyStruckAgainWhileItSoundsSoundsUpToTheStrike) {
    for (const bassrestrike::RestrikeCase& c : bassrestrike::kRestrikeCases) bassrestrike::ThroughEveryBassRow(c);
}
