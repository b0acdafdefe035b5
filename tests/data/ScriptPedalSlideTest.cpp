// A bass line played on a keyboard with the sustain pedal and converted to a
// bass voice. The bass rows play a close step as a slide or hammer-on by
// bending the string channel the note is on, and that channel carries the
// part's pedal: every note the pedal still rings there would move with the
// bend. Where the pedal rings another note on the channel at any moment of the
// bend, the row plays the step as its own note: every ringing note stays at
// its pitch, and the note the step reaches rings as the input's does (also
// where the part's next note, on another string, starts before the pedal goes
// down under that note's key). The same songs without the pedal are judged the
// same way.
//
// Needs the CP932 execution character set (ScriptHarness.h).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BandJudge.h"
#include "HeldNotes.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace pedalslidetest {

// A note of a bar, in 480ths of a beat from the bar's start.
struct SlideNote {
    int at, key, length;
};

// Four bars of three beats after a bar's lead-in, the bars played in turn,
// the pedal pressed and lifted in each (480ths of a beat from the bar's start).
struct SlideShape {
    const char* name;
    std::vector<std::vector<SlideNote>> bars;
    int pedalDown, pedalUp;
};

constexpr int kBar = 1440;

// Arpeggios in eighths with a fourth up (52 -> 57, 52 -> 55) after the root,
// each key let up after 100: the bass rows slide the fourth on the string the
// pedal still rings the root on.
const SlideShape kArpeggio = {"arpeggio",
                              {{{0, 45, 100}, {240, 52, 100}, {360, 57, 100}, {480, 60, 100}, {720, 64, 100},
                                {960, 60, 100}, {1200, 55, 100}},
                               {{0, 48, 100}, {240, 52, 100}, {360, 55, 100}, {480, 60, 100}, {720, 64, 100},
                                {960, 60, 100}, {1200, 55, 100}}},
                              0,
                              kBar - 20};
// A low root only the lowest string plays (28; 33 in the second bar), then a
// step up a tone (43 -> 45) on a higher string, the pedal down from the root
// to 500: a bend of the step would come while the pedal still rings the root,
// for 140 ticks (on the root's own channel when each string has one, on the
// shared part's channel when none is free, which is where it would move it).
const SlideShape kLowRoot = {"low root",
                             {{{0, 28, 100}, {240, 43, 100}, {360, 45, 100}, {720, 43, 200}, {960, 40, 200}},
                              {{0, 33, 100}, {240, 43, 100}, {360, 45, 100}, {720, 43, 200}, {960, 40, 200}}},
                             0,
                             500};
// A held 62 under a rising 69 and 74, then 66 -> 62 down a major third: the
// step bent down while the pedal rings the three notes before it.
const SlideShape kFall = {"fall", {{{0, 62, 1000}, {240, 69, 400}, {480, 74, 300}, {960, 66, 200}, {1200, 62, 300}}},
                          100, 1380};

// A step down a minor third (31 -> 28) struck after the pedal rose, and a
// note on another string struck before the 28's key is let up: the pedal goes
// down between that strike and the 28's key-up, so the 28 rings on as the 40
// does. A bass row ends a run's last note where the part's next note starts,
// here before the pedal goes down: the run's one note would not ring.
const SlideShape kCut = {"cut", {{{0, 31, 200}, {240, 28, 70}, {280, 40, 10}}}, 290, kBar - 20};

// `crowded`: every other channel holds its volume and a short note in the
// lead-in, so no channel is free for the strings and all of them stay on the
// part's channel 0 with its pedal.
phrasorcoretest::Bytes SongOf(const SlideShape& shape, WORD division, bool pedal, bool crowded = false) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xFF, 0x58, 0x04, 3, 2, 24, 8}});
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, 33}});
    const auto at = [division](long ticks480) { return DWORD(ticks480 * division / 480); };
    if (crowded)
        for (BYTE other = 1; other < 16; ++other) {
            events.push_back({0, smfbuild::kSetUpRank, {BYTE(0xB0 | other), 7, 100}});
            smfbuild::AddNotes(events, {{at(other * 60), 72, 80, at(50)}}, other);
        }
    for (long b = 1; b <= 4; ++b) {
        const long bar = b * kBar;
        for (const SlideNote& n : shape.bars[size_t(b - 1) % shape.bars.size()])
            smfbuild::AddNotes(events, {{at(bar + n.at), n.key, 90, at(n.length)}});
        if (!pedal) continue;
        events.push_back({at(bar + shape.pedalDown), smfbuild::kControlRank, {0xB0, 64, 127}});
        events.push_back({at(bar + shape.pedalUp), smfbuild::kControlRank, {0xB0, 64, 0}});
    }
    return smfbuild::Format0(std::move(events), division);
}

// The song of `shape` at divisions 96 to 960, with the pedal and without,
// through every bass row under every draw, judged on the part's channel and
// the strings' channels with one voice per key and channel and the pedal
// honoured: no ringing note bent off its pitch, what the input rings rings on
// (but the row's own joining of a note), no created note on a ringing key, no
// two notes of one key together, no engine error.
// In a crowded song (`SongOf`) no string has a channel of its own: a bend
// for a step on one string moves what the pedal rings on every string, and
// the engine warns that it found no free channel (the only error allowed).
void EveryBassRowRings(const SlideShape& shape, bool crowded = false) {
    for (bool pedal : {true, false}) {
        for (WORD division : {96, 192, 480, 960}) {
            SCOPED_TRACE(std::string(shape.name) + (pedal ? " with" : " without") + " the pedal, division " +
                         std::to_string(division) + (crowded ? ", no free channel" : ""));
            heldnotes::ThroughEveryRow(SongOf(shape, division, pedal, crowded),
                                       {"acBass", "elBass", "pickBass", "fretless"}, [&](const scriptharness::Run& run) {
                                           const scriptjudge::Options o = bandjudge::BassOptions(run, 0);
                                           EXPECT_TRUE(scriptjudge::RingingNotesInTune(run, 0, o));
                                           EXPECT_TRUE(scriptjudge::RingsWhereTheInputRang(run, 0, o));
                                           EXPECT_TRUE(scriptjudge::CreatedNotesOnSilentKeys(run, o));
                                           EXPECT_TRUE(scriptjudge::NoSameKeyOverlap(run, o));
                                           if (!crowded) {
                                               EXPECT_TRUE(scriptjudge::NoEngineError(run));
                                               return;
                                           }
                                           EXPECT_TRUE(run.stringChannels.empty());
                                           EXPECT_TRUE(bandjudge::NoEngineErrorButNoFreeChannel(run));
                                       });
        }
    }
}

// A merged run as the bass rows write it, judged: the input 52 then 55 a
// minor third up, each let up after half a beat under a pedal held from 10 to
// 1,400; the output one 52 on the string's channel 2 held to the 55's key-up
// and bent up 3 at 240, the bend back at `bendBack` (the next note on the
// string, a 60 there), the pedal as the input's on both channels.
scriptharness::Run MergedRun(DWORD bendBack) {
    using smfbuild::TimedEvent;
    const auto pedal = [](int channel, DWORD at, int value) {
        return TimedEvent{at, smfbuild::kControlRank, {BYTE(0xB0 | channel), 64, BYTE(value)}};
    };
    const auto bend = [](DWORD at, int value) {
        return TimedEvent{at, 0, {BYTE(0xE2), BYTE(value & 0x7F), BYTE(value >> 7)}};
    };
    std::vector<TimedEvent> in = {pedal(0, 10, 127), pedal(0, 1400, 0)};
    smfbuild::AddNotes(in, {{0, 52, 90, 240}, {240, 55, 90, 240}, {bendBack, 60, 90, 120}});
    std::vector<TimedEvent> out = {pedal(0, 10, 127), pedal(0, 1400, 0), pedal(2, 10, 127), pedal(2, 1400, 0),
                                   {0, 0, {0xB2, 101, 0}}, {0, 0, {0xB2, 100, 0}}, {0, 0, {0xB2, 6, 12}},
                                   bend(240, 8192 + 3 * 8192 / 12), bend(bendBack, 8192)};
    smfbuild::AddNotes(out, {{0, 52, 90, 480}, {bendBack, 60, 90, 120}}, 2);
    scriptharness::Run run;
    run.result = 1;
    run.in = phrasorcoretest::ReadSmf(smfbuild::Format0(std::move(in)));
    run.out = phrasorcoretest::ReadSmf(smfbuild::Format0(std::move(out)));
    run.stringChannels = {2};
    for (const phrasorcoretest::Note& n : phrasorcoretest::NotesOf(run.out, 2)) {
        scriptharness::HarnessNote h;
        h.out = n;
        h.channel = 2;
        h.fromInput = true;
        h.in = n;
        h.in.length = n.key == 52 ? 240 : n.length;
        if (n.key == 52) h.expressions = {"CArticExpPitchGtrBend"};
        run.notes.push_back(h);
    }
    for (const phrasorcoretest::Note& n : phrasorcoretest::NotesOf(run.in, 0))
        if (n.key == 55) {
            run.droppedInput.push_back(n);
            run.droppedExpressions.push_back({"CArticExpArraySlurPb"});
        }
    return run;
}

}  // namespace pedalslidetest

// The bass judge hears a note merged into a run's bent note ring past its
// key-up: the run's bend back to its first key while the pedal still rings
// it takes it off its pitch; a bend back after the pedal rises does not.
TEST(ScriptPedalSlide, TheBassJudgeHearsAMergedNoteRingPastItsKeyUp) {
    const scriptharness::Run early = pedalslidetest::MergedRun(960), late = pedalslidetest::MergedRun(1440);
    scriptjudge::Options bass;
    bass.mergedNotesRing = true;
    EXPECT_FALSE(scriptjudge::RingsWhereTheInputRang(early, 0, bass));
    EXPECT_TRUE(scriptjudge::RingsWhereTheInputRang(early, 0));
    EXPECT_TRUE(scriptjudge::RingsWhereTheInputRang(late, 0, bass));
    EXPECT_TRUE(bandjudge::BassOptions(early, 0).mergedNotesRing);
}

// An arpeggio's root let up under the pedal, then a fourth up on its string:
// the slide must not pull the ringing root up with it.
TEST(ScriptPedalSlide, ASlideLeavesTheRingingRootInTuneOnEveryBass) {
    pedalslidetest::EveryBassRowRings(pedalslidetest::kArpeggio);
}

// Steps down under the pedal: three notes rung by it (one let up after the
// step's first note is struck), then a third down: none of them is bent flat;
// a third down struck with the pedal up, its key let up under the pedal after
// a note on another string has started: the note reached rings on at its pitch.
TEST(ScriptPedalSlide, AStepDownLeavesTheRingingNotesInTuneOnEveryBass) {
    for (const pedalslidetest::SlideShape* shape : {&pedalslidetest::kFall, &pedalslidetest::kCut})
        pedalslidetest::EveryBassRowRings(*shape);
}

// A step bent on another string than the one the pedal rings the root on:
// each string has a channel of its own, and the root rings in tune on its own.
TEST(ScriptPedalSlide, AStepOnAnotherStringThanTheRingingRootOnEveryBass) {
    pedalslidetest::EveryBassRowRings(pedalslidetest::kLowRoot);
}

// The arpeggio and the fall where no channel is free for the strings: every
// string plays on the part's channel, and every note the pedal rings there
// stays in tune (the rows strike those steps, whose own notes ring). A test
// each (each a ctest entry of its own).
TEST(ScriptPedalSlide, TheSlidesOnASharedChannelLeaveTheRingingArpeggioInTuneOnEveryBass) {
    pedalslidetest::EveryBassRowRings(pedalslidetest::kArpeggio, true);
}

TEST(ScriptPedalSlide, TheSlidesOnASharedChannelLeaveTheRingingStepDownInTuneOnEveryBass) {
    pedalslidetest::EveryBassRowRings(pedalslidetest::kFall, true);
}

// The low root where no channel is free for the strings: the step's bend on
// the part's channel would move the root the pedal rings there on another
// string (the 28 heard as 30 for 140 ticks on the 30 merging rows, as in the
// humanised bass part of seed 26, pedalled and with no free channel). A script
// cannot tell whether its strings will share the part's channel (they get
// their channels at the write-back, after the rule run), so the rows look at
// every ringing note of the part, whatever its string.
TEST(ScriptPedalSlide, AStepOnASharedChannelLeavesTheOtherStringsRingingRootInTuneOnEveryBass) {
    pedalslidetest::EveryBassRowRings(pedalslidetest::kLowRoot, true);
}
