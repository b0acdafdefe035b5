// Guitar and bass parts played on a keyboard with the sustain pedal: a note
// let up while the pedal is down rings on until the pedal rises (or its key is
// struck again). Every guitar and bass row must leave such a note ringing as
// the input rings it: no note it creates (a ghost pick, a fret noise, a strum,
// a tap, a bass's stop) lands on a ringing key and ends it, and no bend of the
// channel (a legato step played by bending) pulls a ringing note off its
// pitch. The same songs without the pedal are judged the same way.
//
// Needs the CP932 execution character set (ScriptHarness.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BandJudge.h"
#include "HeldNotes.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace pedaltest {

// A note of a bar, in 24ths of a beat from the bar's start; `late` ticks (at
// 480 a beat, scaled to the song's division) are added to its length.
struct BarNote {
    int at, key, length, late = 0;
};

// A song of four bars after a bar's lead-in: the bars played in turn, the
// pedal pressed and lifted in each (24ths of a beat from the bar's start; a
// lift at 96 is the next bar line, where it comes before the next bar's
// strikes).
struct PedalShape {
    const char* name;
    int program;
    std::vector<std::vector<BarNote>> bars;
    int pedalDown, pedalUp;
};

const PedalShape kChord = {"chord",
                           27,
                           {{{0, 48, 24}, {0, 55, 24}, {0, 60, 24}, {0, 64, 24}, {0, 67, 24}, {48, 72, 12}}},
                           1,
                           95};
// Broken chords in eighths, each key let up after a sixteenth; the pedal
// lifted at each bar line and pressed again just after it.
const PedalShape kBroken = {"broken",
                            25,
                            {{{0, 40, 6}, {12, 47, 6}, {24, 52, 6}, {36, 56, 6}, {48, 59, 6}, {60, 64, 6}, {72, 59, 6},
                              {84, 56, 6}},
                             {{0, 45, 6}, {12, 52, 6}, {24, 57, 6}, {36, 61, 6}, {48, 64, 6}, {60, 69, 6}, {72, 64, 6},
                              {84, 61, 6}}},
                            1,
                            96};
// A note let up just before the second beat and held by the pedal, then a
// legato step down a tone (82 held a 24th of a beat into 80).
const PedalShape kLegato = {"legato", 30, {{{0, 75, 23}, {24, 82, 25}, {48, 80, 24}}}, 1, 95};

// The same step with the first note's key let up `late` ticks (at 480 a
// beat) after the 82 is struck: the 75 overlaps the 82 too little to count as
// a chord, and under the pedal it rings through the step's bend. The pedal
// rises just before the 80 is let up, so that only the 75 rings.
PedalShape LegatoLetUpLate(int late) {
    PedalShape shape = kLegato;
    shape.bars[0][0] = {0, 75, 24, late};
    shape.pedalUp = 70;
    return shape;
}

// The step alone (nothing rings before it), its second note let up under
// the pedal as the next note (a 72 on the fourth beat) is struck: the bend
// goes back there, and the 80 the step reached rings on past its key-up.
const PedalShape kLegatoReached = {"legato reached", 30, {{{24, 82, 25}, {48, 80, 24}, {72, 72, 12}}}, 1, 95};

phrasorcoretest::Bytes SongOf(const PedalShape& shape, WORD division, bool pedal) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, BYTE(shape.program)}});
    const DWORD unit = division / 24;
    for (DWORD b = 1; b <= 4; ++b) {
        const DWORD bar = b * 4 * division;
        for (const BarNote& n : shape.bars[(b - 1) % shape.bars.size()])
            smfbuild::AddNotes(events, {{bar + DWORD(n.at) * unit, n.key, 90,
                                         DWORD(n.length) * unit + DWORD(n.late) * division / 480}});
        if (!pedal) continue;
        events.push_back({bar + DWORD(shape.pedalDown) * unit, smfbuild::kControlRank, {0xB0, 64, 127}});
        events.push_back({bar + DWORD(shape.pedalUp) * unit, smfbuild::kControlRank, {0xB0, 64, 0}});
    }
    return smfbuild::Format0(std::move(events), division);
}

// The shared judges pass over a note the run joins into the note before by a
// bend (the note a legato step reaches; the step's first note, bent there, is
// the script's own articulation): it sounds on that note, at the bend's
// pitch. Where the input's pedal rings it past its key-up, the bend
// must still hold it there: from its key-up to where the input stops ringing
// it (less the lateness), it is heard at its pitch on the part's channel.
::testing::AssertionResult JoinedNotesRingInTune(const scriptharness::Run& run, int channel,
                                                 const scriptjudge::Options& o) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    const scriptjudge::Listening l(run, channel);
    const scriptjudge::Releases releases(run.in, channel);
    std::set<std::pair<DWORD, int>> joined;  // (output start, key)
    for (size_t i = 0; i < run.droppedInput.size(); ++i)
        if (scriptjudge::AnyOf(run.droppedExpressions[i], scriptjudge::kJoiners))
            joined.insert({run.droppedInput[i].start, run.droppedInput[i].key});
    const DWORD late = DWORD(l.InTicks(o.lateTicks));
    const std::vector<scriptjudge::ChannelState>& out = l.outputStates.at(channel);
    scriptjudge::Failures failures(o.listed);
    size_t ringing = 0;
    for (const phrasorcoretest::Note& n : l.input) {
        if (!joined.count({l.Out(n.start), n.key})) continue;
        std::vector<DWORD> strikes;
        for (const phrasorcoretest::Note& m : l.input)
            if (m.key == n.key) strikes.push_back(m.start);
        std::sort(strikes.begin(), strikes.end());
        const DWORD keyUp = n.start + n.length;
        const DWORD end = scriptjudge::RingEnd(releases, n.key, n.start, keyUp, strikes);
        if (end <= keyUp + late) continue;
        ++ringing;
        const DWORD from = l.Out(keyUp), to = l.Out(end - late);
        std::set<DWORD> ticks = {from};
        scriptjudge::AddStateTimes(out, from, to, ticks);
        for (DWORD t : ticks) {
            if (scriptjudge::Hears(scriptjudge::StateAt(out, t), n.key)) continue;
            failures.Add("input key " + std::to_string(n.key) + " at " + std::to_string(n.start) + ", let up at out " +
                         std::to_string(from) + " under the pedal, not heard at its pitch at " + std::to_string(t));
            break;
        }
    }
    return failures.Result("joined notes not heard ringing at their pitch", ringing);
}

// The song of `shape` at divisions 96 to 960, with the pedal and without,
// through every row of `families` under every draw: what the input rings
// rings on, no created note on a ringing key, no ringing note bent off its
// pitch, no two notes of one key together, no engine error.
void EveryRowRings(const PedalShape& shape, std::initializer_list<const char*> families, bool guitar) {
    for (bool pedal : {true, false}) {
        for (WORD division : {96, 192, 480, 960}) {
            SCOPED_TRACE(std::string(shape.name) + (pedal ? " with" : " without") + " the pedal, division " +
                         std::to_string(division) + ", first key let up " + std::to_string(shape.bars[0][0].late) +
                         " ticks (at 480) past its length");
            heldnotes::ThroughEveryRow(SongOf(shape, division, pedal), families, [&](const scriptharness::Run& run) {
                const scriptjudge::Options o = guitar ? bandjudge::GuitarOptions(run, 0) : bandjudge::BassOptions(run, 0);
                EXPECT_TRUE(scriptjudge::RingsWhereTheInputRang(run, 0, o));
                EXPECT_TRUE(scriptjudge::CreatedNotesOnSilentKeys(run, o));
                EXPECT_TRUE(scriptjudge::RingingNotesInTune(run, 0, o));
                EXPECT_TRUE(JoinedNotesRingInTune(run, 0, o));
                EXPECT_TRUE(scriptjudge::NoSameKeyOverlap(run, o));
                EXPECT_TRUE(scriptjudge::NoEngineError(run));
            });
        }
    }
}

// The amp guitar ("05") plays the step of each bar by bending the channel
// (the 80 joined into the 82) where nothing rings through the bend, and picks
// it where the pedal rings a note through it: the choice, not only its sound.
void AmpBendsTheStepsOnlyWithoutThePedal(const PedalShape& shape) {
    for (bool pedal : {true, false}) {
        for (WORD division : {96, 192, 480, 960}) {
            const scriptharness::Run run = scriptharness::ConvertUnder(SongOf(shape, division, pedal), 0, "05",
                                                                       bandjudge::RowTarget("05"), scriptharness::kDraws[0]);
            ASSERT_EQ(run.result, 1) << run.message;
            int joined = 0;
            for (const std::vector<std::string>& marks : run.droppedExpressions)
                joined += scriptjudge::AnyOf(marks, scriptjudge::kJoiners) ? 1 : 0;
            EXPECT_EQ(joined, pedal ? 0 : 4) << shape.name << (pedal ? " with" : " without") << " the pedal, division "
                                             << division << ", first key let up " << shape.bars[0][0].late
                                             << " ticks late";
        }
    }
}

// Keys let up long ago that the pedal still rings: a bar of the part played
// with the pedal pressed, a rest of `restBeats` beats with the pedal held,
// then a phrase that would take a created note on each of those keys before
// their next strike (a fret noise on the key of the note before after a leap,
// a body tap before a single note, a muted strum before a down stroke, a tap
// an octave below a held chord on the second beat). At 480 a beat, scaled.
phrasorcoretest::Bytes LongRingSong(WORD division, int restBeats) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, 24}});
    const auto at = [division](int beat, int sixteenths = 0) { return DWORD(beat * division + sixteenths * division / 4); };
    const DWORD eighth = division / 2;
    // The bar: a chord let up after an eighth, then single notes.
    const int first = 4;
    std::vector<smfbuild::SongNote> notes = {{at(first), 40, 80, eighth}, {at(first), 47, 80, eighth},
                                             {at(first), 52, 80, eighth}, {at(first), 59, 80, eighth},
                                             {at(first + 1), 64, 80, eighth}, {at(first + 2), 69, 80, eighth},
                                             {at(first + 3), 57, 80, eighth}};
    // The phrase on a bar line after the rest: a leap from the 57 (the note
    // before, long let up), a step to a key of the bar after half a beat's
    // rest, then a down stroke on a bar line held two beats, its lowest key
    // an octave above a key of the bar.
    const int later = first + 4 + restBeats - restBeats % 4;
    notes.push_back({at(later), 76, 80, eighth});
    notes.push_back({at(later + 1), 69, 80, eighth});
    notes.push_back({at(later + 2), 64, 80, eighth});
    for (int key : {52, 59, 64, 67, 71}) notes.push_back({at(later + 4), key, 100, DWORD(2 * division)});
    notes.push_back({at(later + 8), 40, 80, eighth});
    smfbuild::AddNotes(events, notes);
    events.push_back({at(first, 1), smfbuild::kControlRank, {0xB0, 64, 127}});
    events.push_back({at(later + 10), smfbuild::kControlRank, {0xB0, 64, 0}});
    return smfbuild::Format0(std::move(events), division);
}

const std::initializer_list<const char*> kGuitars = {"nylon", "steel", "twelve", "clean", "amp", "otherGtr"};
const std::initializer_list<const char*> kBasses = {"acBass", "elBass", "pickBass", "fretless"};

}  // namespace pedaltest

// A chord let up after a beat while the pedal holds it to the bar's end, and
// a high key on the third beat let up after half a beat.
TEST(ScriptPedal, AChordLetUpUnderThePedalRingsOnEveryGuitar) {
    pedaltest::EveryRowRings(pedaltest::kChord, pedaltest::kGuitars, true);
}

TEST(ScriptPedal, AChordLetUpUnderThePedalRingsOnEveryBass) {
    pedaltest::EveryRowRings(pedaltest::kChord, pedaltest::kBasses, false);
}

// Broken chords in eighths, each key let up after a sixteenth and rung by
// the pedal through its bar.
TEST(ScriptPedal, BrokenChordsUnderThePedalRingOnEveryGuitar) {
    pedaltest::EveryRowRings(pedaltest::kBroken, pedaltest::kGuitars, true);
}

TEST(ScriptPedal, BrokenChordsUnderThePedalRingOnEveryBass) {
    pedaltest::EveryRowRings(pedaltest::kBroken, pedaltest::kBasses, false);
}

// The amp guitar plays a legato step by bending the channel: a note the
// pedal still rings must not be bent with it.
TEST(ScriptPedal, TheAmpGuitarsLegatoStepLeavesARingingNoteInTune) {
    pedaltest::EveryRowRings(pedaltest::kLegato, {"amp"}, true);
    pedaltest::AmpBendsTheStepsOnlyWithoutThePedal(pedaltest::kLegato);
}

// The first note's key let up on the 82's strike or a few ticks after it
// (at 480 a beat: 0, 5, 10, 20), while the pedal is down: it rings through
// the bend, which must not move it.
TEST(ScriptPedal, TheAmpGuitarsLegatoStepLeavesANoteLetUpJustAfterItInTune) {
    for (int late : {0, 5, 10, 20}) {
        pedaltest::EveryRowRings(pedaltest::LegatoLetUpLate(late), {"amp"}, true);
        pedaltest::AmpBendsTheStepsOnlyWithoutThePedal(pedaltest::LegatoLetUpLate(late));
    }
}

// The note the step reaches, let up under the pedal where the bend goes back
// to centre, must ring on at its own pitch.
TEST(ScriptPedal, TheAmpGuitarsLegatoStepLeavesTheNoteItReachesRingingInTune) {
    pedaltest::EveryRowRings(pedaltest::kLegatoReached, {"amp"}, true);
    pedaltest::AmpBendsTheStepsOnlyWithoutThePedal(pedaltest::kLegatoReached);
}

// Every guitar row, bending or not, leaves the steps' ringing notes whole: a
// key let up just after the step's first note, and the note the step reaches.
TEST(ScriptPedal, TheLegatoStepsRingOnEveryGuitar) {
    for (const pedaltest::PedalShape& shape : {pedaltest::LegatoLetUpLate(10), pedaltest::kLegatoReached})
        pedaltest::EveryRowRings(shape, pedaltest::kGuitars, true);
}

// A key let up under the pedal rings as long as the pedal stays down, however
// long ago it was let up: no created note lands on it on any guitar row, and
// no bend of the channel (the amp's slide into the phrase after the rest) pulls
// it off its pitch, with the pedal held over rests of a few bars and of many.
TEST(ScriptPedal, AKeyLetUpLongAgoUnderTheHeldPedalTakesNoCreatedNote) {
    for (int restBeats : {8, 24, 40}) {
        for (WORD division : {96, 480}) {
            SCOPED_TRACE("a rest of " + std::to_string(restBeats) + " beats, division " + std::to_string(division));
            heldnotes::ThroughEveryRow(pedaltest::LongRingSong(division, restBeats), pedaltest::kGuitars,
                                       [&](const scriptharness::Run& run) {
                                           const scriptjudge::Options o = bandjudge::GuitarOptions(run, 0);
                                           EXPECT_TRUE(scriptjudge::RingsWhereTheInputRang(run, 0, o));
                                           EXPECT_TRUE(scriptjudge::RingingNotesInTune(run, 0, o));
                                           EXPECT_TRUE(scriptjudge::CreatedNotesOnSilentKeys(run, o));
                                           EXPECT_TRUE(scriptjudge::NoSameKeyOverlap(run, o));
                                           EXPECT_TRUE(scriptjudge::NoEngineError(run));
                                       });
        }
    }
}
