// Faults the band songs showed in the guitar and bass scripts' joins, each on
// a small song built in code (960 ticks a beat, tempo 120, a bar's lead-in):
// a slow stepwise line tied away by the guitars' slide tie, a detached riff
// the amp guitar stopped picking, a bass run's bend left on for the next
// note where the part's strings share its channel, and a pedal riff slurred
// by the merging basses.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "BandJudge.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace {

using phrasorcoretest::Bytes;
using phrasorcoretest::Note;
using scriptharness::HarnessNote;

constexpr WORD kRiffDivision = 960;
constexpr DWORD kRiffBeat = 960, kRiffLeadIn = 4 * kRiffBeat;

// The part on channel 0 under the song's program, at 960 a beat; with
// `crowded`, each of the 15 other channels holds its volume (CC 7) and one
// short note, so no channel is free for a bass part's strings.
Bytes RiffSong(const std::vector<smfbuild::SongNote>& notes, int program, bool crowded = false) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, BYTE(program)}});
    if (crowded)
        for (BYTE ch = 1; ch < 16; ++ch) {
            events.push_back({0, smfbuild::kSetUpRank, {BYTE(0xB0 | ch), 7, 100}});
            smfbuild::AddNotes(events, {{DWORD(ch) * 60, 72, 80, 50}}, ch);
        }
    smfbuild::AddNotes(events, notes, 0, 64);
    return smfbuild::Format0(std::move(events), kRiffDivision);
}

// Notes from the lead-in's end, one after the other: (key, beats * 8 it lasts
// in eighths of a beat, ticks cut from its end).
struct RiffStep {
    int key;
    DWORD eighths;
    DWORD cut = 0;
};

std::vector<smfbuild::SongNote> RiffLine(const std::vector<RiffStep>& steps, int velocity = 100) {
    std::vector<smfbuild::SongNote> notes;
    DWORD at = kRiffLeadIn;
    for (const RiffStep& s : steps) {
        const DWORD length = s.eighths * kRiffBeat / 8;
        notes.push_back({at, s.key, velocity, length - s.cut});
        at += length;
    }
    return notes;
}

scriptharness::Run RiffConvert(const Bytes& song, const std::string& script) {
    return scriptharness::ConvertChannel(song, 0, scriptharness::LibraryScript(script.c_str()),
                                         bandjudge::RowTarget(script), 1);
}

// The input notes (input ticks) the output strikes with a note-on of their
// own at their start on their key, and those it does not.
std::vector<Note> RiffUnstruck(const scriptharness::Run& run) {
    std::vector<Note> unstruck;
    for (const Note& n : phrasorcoretest::NotesOf(run.in, 0))
        if (!scriptharness::OutputOf(run, n.start, n.key)) unstruck.push_back(n);
    return unstruck;
}

std::string RiffList(const std::vector<Note>& notes) {
    std::string s;
    for (const Note& n : notes) s += " " + scriptjudge::Describe(n);
    return s;
}

std::vector<std::string> RiffRows(std::initializer_list<const char*> families) {
    std::vector<std::string> names;
    for (const makescripts::ManifestRow& row : ManifestRowsOf(families)) names.push_back(row.name);
    return names;
}

const std::initializer_list<const char*> kRiffGuitars = {"nylon", "steel", "twelve", "clean", "amp", "otherGtr"};
const std::initializer_list<const char*> kRiffBasses = {"acBass", "elBass", "pickBass", "fretless"};

}  // namespace

// A guitarist slides through quick passing notes, not through held ones: a
// slow line stepping down a semitone at a time (two half notes, then eighths)
// is heard note by note on every guitar script, none of its notes tied into
// a slide (before: rows "02", "04", "01", "07" and the other tying scripts
// played one 48 of 4,312 ticks; the 47 and 46 were silent).
TEST(ScriptRiffFaults, ASlowStepwiseLineIsNeverTiedIntoASlide) {
    const Bytes song = RiffSong(RiffLine({{48, 16}, {47, 16}, {46, 4}, {45, 4}, {43, 16}}), 30);
    for (const std::string& script : RiffRows(kRiffGuitars)) {
        SCOPED_TRACE(script);
        const scriptharness::Run run = RiffConvert(song, script);
        ASSERT_EQ(run.result, 1) << run.message;
        for (size_t i = 0; i < run.droppedInput.size(); ++i)
            for (const std::string& mark : run.droppedExpressions[i])
                EXPECT_NE(mark, "CArticExpArrayTie") << scriptjudge::Describe(run.droppedInput[i]);
        scriptjudge::Options o;
        o.lateTicks = 80;
        EXPECT_TRUE(scriptjudge::NotesHeard(run, 0, o));
        EXPECT_TRUE(scriptjudge::NoEngineError(run));
    }
}

// A riff of detached eighths (each ends 8 ticks before the next) at full
// velocity, twice, then a detached step down a minor third: the amp guitar
// "05" picks every note (before: 8 attacks for 16 notes, the beat notes among
// those never picked; the 43 slid into from the 46 in the 46's last 1/8 beat),
// every note heard at its pitch, and every beat note at least as long as the
// note before it attacked.
TEST(ScriptRiffFaults, TheAmpGuitarPicksADetachedRiff) {
    std::vector<RiffStep> steps;
    for (int round = 0; round < 2; ++round)
        for (int key : {45, 50, 52, 50, 52, 50, 52, 53}) steps.push_back({key, 4, 8});
    steps.push_back({46, 8, 8});
    steps.push_back({43, 8, 8});
    const Bytes song = RiffSong(RiffLine(steps, 127), 30);
    const scriptharness::Run run = RiffConvert(song, "05");
    ASSERT_EQ(run.result, 1) << run.message;
    const std::vector<Note> unstruck = RiffUnstruck(run);
    EXPECT_TRUE(unstruck.empty()) << "not picked:" << RiffList(unstruck);
    EXPECT_TRUE(scriptjudge::NotesHeard(run, 0, bandjudge::GuitarOptions(run, 0)));
    EXPECT_TRUE(bandjudge::PulseKept(run, 0, true));
    EXPECT_TRUE(scriptjudge::NoEngineError(run));
}

// Where every channel is taken, a bass part's strings stay on its own channel:
// a run merged there (38 and 40, eighths) gives its bend back before the next
// note, struck on another string, sounds, so the 43 of two beats sounds 43
// from its start (before: 45 for two beats on rows "17", "18", "18_1", "19",
// "20", "08_14_18_2").
TEST(ScriptRiffFaults, ABassRunsBendEndsWithItOnASharedChannel) {
    const Bytes song = RiffSong(RiffLine({{41, 8}, {38, 4}, {40, 4}, {43, 16}, {41, 8}}), 33, true);
    for (const std::string& script : RiffRows(kRiffBasses)) {
        SCOPED_TRACE(script);
        const scriptharness::Run run = RiffConvert(song, script);
        ASSERT_EQ(run.result, 1) << run.message;
        EXPECT_TRUE(run.stringChannels.empty());
        EXPECT_TRUE(scriptjudge::NotesHeard(run, 0, bandjudge::BassOptions(run, 0)));
        EXPECT_TRUE(bandjudge::NoEngineErrorButNoFreeChannel(run));
    }
}

// A pedal riff (eighths: a note, then the pedal 33 twice) on a pick bass: a
// bassist plucks the return to the pedal, so every 33 after another key (past
// the riff's first) is struck, and no merge bends a step wider than a fourth
// that the line then steps back from (before:
// rows "19", "18" bent a 33 +7 up to 40 and back within one eighth, another
// +5 and back, 4 of the 16 notes unpicked).
TEST(ScriptRiffFaults, APedalRiffsReturnsArePlucked) {
    std::vector<RiffStep> steps;
    for (int key : {36, 33, 33, 40, 33, 33, 41, 33, 33, 38, 33, 33, 40, 33, 33, 41}) steps.push_back({key, 4});
    const Bytes song = RiffSong(RiffLine(steps), 34);
    for (const std::string& script : RiffRows(kRiffBasses)) {
        SCOPED_TRACE(script);
        const scriptharness::Run run = RiffConvert(song, script);
        ASSERT_EQ(run.result, 1) << run.message;
        std::vector<Note> returns;
        const std::vector<Note> input = phrasorcoretest::NotesOf(run.in, 0);
        for (size_t i = 3; i < input.size(); ++i)
            if (input[i].key == 33 && input[i - 1].key != 33 && !scriptharness::OutputOf(run, input[i].start, 33))
                returns.push_back(input[i]);
        EXPECT_TRUE(returns.empty()) << "returns to the pedal not plucked:" << RiffList(returns);
        EXPECT_TRUE(scriptjudge::NotesHeard(run, 0, bandjudge::BassOptions(run, 0)));
        EXPECT_TRUE(bandjudge::PulseKept(run, 0));
        EXPECT_TRUE(scriptjudge::NoEngineError(run));
    }
}
