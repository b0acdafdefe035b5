// Notes the song's bend brings to their pitch, played by every strings,
// brass, trumpet and sax row: where the song's bend passes through or comes
// back to a held note's pitch, no script holds that note at one level of the
// bend for its whole length (scriptjudge::NotesHeldOffPitch), whichever bend
// articulation the note takes; each run also passes every orchestral judge
// (OrchJudge.h). The shapes, each at divisions 52, 96 and 480 (times below in
// 480ths of a beat) under three seeds:
//
//   - a glide: the chord 74 80 held 16 beats while the bend (range 12) sweeps
//     from +4314 down through the centre to -5174 in 20 steps;
//   - scoops from below: 70 65 70, each struck with the bend (range 12) at
//     -1181 set on its tick, rising to the centre over 1/8 beat from 1/6
//     beat after it;
//   - a sung line dipping into each note: the bend (range 2) falls to -8192
//     over the 1/4 beat before each note and rises to about the centre over
//     the 1/8 beat after its note-on;
//   - a scoop past the pitch: a note of 2 beats scooped into from 2
//     semitones down (range 12) up to a semitone above its pitch, back to its
//     pitch 1/4 beat after its middle;
//   - a bend down and back: a note of 3 1/2 beats that the bend (range 12)
//     takes 2 semitones down and back to its pitch four times, struck while
//     it is down.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FamilySongs.h"
#include "OrchJudge.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace {

using familysongs::SongBend;
using familysongs::SongNote;

struct BendPitchShape {
    std::string what;
    int range;
    std::vector<SongNote> notes;
    std::vector<SongBend> bends;
};

std::vector<BendPitchShape> BendPitchShapes() {
    std::vector<BendPitchShape> shapes;
    {
        BendPitchShape glide{"a glide through a held chord", 12, {{480, 7680, 74, 90}, {480, 7680, 80, 90}}, {}};
        for (int i = 0; i < 20; ++i) glide.bends.push_back({480 + DWORD(i) * 384, 4314 - i * (4314 + 5174) / 19});
        glide.bends.push_back({8400, 0});
        shapes.push_back(glide);
    }
    {
        BendPitchShape scoops{"scoops from below", 12, {}, {}};
        const int keys[] = {70, 65, 70};
        for (int i = 0; i < 3; ++i) {
            const DWORD at = 480 + DWORD(i) * 480;
            scoops.notes.push_back({at, 440, keys[i], 90});
            scoops.bends.push_back({at, -1181});
            for (int step = 1; step <= 4; ++step) scoops.bends.push_back({at + 80 + DWORD(step) * 15, -1181 * (4 - step) / 4});
        }
        shapes.push_back(scoops);
    }
    {
        BendPitchShape dips{"a line dipping into each note", 2, {}, {}};
        const int keys[] = {79, 83, 86, 90, 86, 83};
        for (int i = 0; i < 6; ++i) {
            const DWORD at = 480 + DWORD(i) * 480;
            dips.notes.push_back({at, 470, keys[i], 90});
            for (int step = 1; step <= 4; ++step) dips.bends.push_back({at - 120 + DWORD(step) * 30, -2048 * step});
            for (int step = 1; step <= 4; ++step)
                dips.bends.push_back({at + DWORD(step) * 15, step == 4 ? -20 : -2048 * (4 - step)});
        }
        shapes.push_back(dips);
    }
    {
        BendPitchShape down{"a bend down and back four times", 12, {{480, 1680, 67, 90}, {2400, 440, 69, 90}}, {}};
        // Each turn down by its tick (the first on the note-on), held 1/4 beat,
        // and back by 3/8 beat after it.
        for (int turn = 0; turn < 4; ++turn) {
            const DWORD at = 480 + DWORD(turn) * 400;
            for (int step = 1; step <= 3; ++step) down.bends.push_back({at - 90 + DWORD(step) * 30, -1365 * step / 3});
            for (int step = 1; step <= 3; ++step) down.bends.push_back({at + 90 + DWORD(step) * 30, -1365 * (3 - step) / 3});
        }
        shapes.push_back(down);
    }
    {
        // A scoop from 2 semitones down rising a semitone past the note's
        // pitch, held there past the note's middle and back to the pitch for
        // its last 3/4 beat.
        BendPitchShape past{"a scoop past the pitch and back", 12, {{480, 960, 67, 90}, {1680, 440, 65, 90}}, {}};
        past.bends.push_back({470, -1365});
        for (int step = 1; step <= 4; ++step) past.bends.push_back({480 + DWORD(step) * 15, -1365 + 2048 * step / 4});
        past.bends.push_back({1080, 0});
        shapes.push_back(past);
    }
    return shapes;
}

// The shape's song at `division`: the phrase's set-up with the shape's bend
// range, its times scaled from 480ths of a beat.
phrasorcoretest::Bytes BendPitchSong(const BendPitchShape& shape, WORD division) {
    familysongs::Phrase p;
    p.notes = shape.notes;
    p.bends = shape.bends;
    p.program = 61;
    std::vector<smfbuild::TimedEvent> events = familysongs::Events(p);
    for (smfbuild::TimedEvent& e : events) {
        if (e.bytes.size() == 3 && e.bytes[0] == 0xB0 && e.bytes[1] == 6) e.bytes[2] = BYTE(shape.range);
        e.time = DWORD(uint64_t(e.time) * division / 480);
    }
    return smfbuild::Format0(events, division);
}

}  // namespace

TEST(ScriptBendPitch, NoNoteHeldOffThePitchTheSongBringsItTo) {
    size_t runs = 0, faultedRuns = 0, faultedNotes = 0;
    for (const BendPitchShape& shape : BendPitchShapes())
        for (WORD division : {WORD(52), WORD(96), WORD(480)}) {
            const phrasorcoretest::Bytes song = BendPitchSong(shape, division);
            for (const orchjudge::OrchRow& row : orchjudge::OrchRows({"strings", "brass", "trumpet", "sax"})) {
                const scriptharness::Target target = orchjudge::OrchTarget(row);
                for (uint32_t seed : {1u, 2u, 3u}) {
                    SCOPED_TRACE(shape.what + " at division " + std::to_string(division) + ", " + row.name + " seed " +
                                 std::to_string(seed));
                    const scriptharness::Run plain =
                        scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript("Empty"), target, seed);
                    const scriptharness::Run run = scriptharness::ConvertChannel(
                        song, 0, scriptharness::LibraryScript(row.name.c_str()), target, seed);
                    ASSERT_EQ(run.result, 1) << run.message;
                    ++runs;
                    const size_t held = scriptjudge::NotesHeldOffPitch(run, 0).size();
                    faultedRuns += held ? 1 : 0;
                    faultedNotes += held;
                    for (const std::string& fault : orchjudge::OrchFaults(run, plain, 0, row)) ADD_FAILURE() << fault;
                }
            }
        }
    EXPECT_EQ(faultedRuns, 0u) << faultedNotes << " notes held off their pitch in " << faultedRuns << " of " << runs
                               << " runs";
}
