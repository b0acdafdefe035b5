// Guitar notes from key 96 (C6) up, which no string reaches: the rows with the
// high-note stage play every note of a chord reaching that key on the song's
// own voice, and that voice has no slide, hammer-on or pull-off. Such a note
// is struck as written (at its time, at its key, for its length): no quick run
// ties it into a slid note, as the run's first note or as a note the slide
// passes, and no joined articulation comes into it or off it. A run below the
// key still slides.
//
// Needs the CP932 execution character set (ScriptHarness.h).
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BandJudge.h"
#include "HeldNotes.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace highruntest {

using phrasorcoretest::Bytes;
using phrasorcoretest::Note;

constexpr int kC6 = 96;
constexpr DWORD kBar = 1920;  // 480ths of a beat, four beats

// A note of a bar, in 480ths of a beat from the bar's start.
struct RunNote {
    int at, key, length;
};

// One bar played in each of four bars after a bar's lead-in. `slideAt`: where
// a quick run below the key starts that the rows still tie into one slid
// note (-1: none).
struct RunShape {
    const char* name;
    std::vector<RunNote> bar;
    int slideAt;
};

// A quarter, sixteenths 99 98 97 98 (a quick run of three notes turning
// back), a quarter.
const RunShape kHighRun = {"high run", {{0, 72, 480}, {480, 99, 120}, {600, 98, 120}, {720, 97, 120}, {840, 98, 120},
                                        {960, 72, 480}}, -1};
// The same run from 95 up: its first note a string reaches, the two it passes
// only the song's voice.
const RunShape kIntoHighRun = {"run into the high keys", {{0, 72, 480}, {480, 95, 120}, {600, 96, 120},
                                                          {720, 97, 120}, {840, 96, 120}, {960, 72, 480}}, -1};
// The run an octave down (87 86 85 86): the strings play it, and tie 87 86 85
// into one slid 87.
const RunShape kLowRun = {"run below the high keys", {{0, 72, 480}, {480, 87, 120}, {600, 86, 120},
                                                      {720, 85, 120}, {840, 86, 120}, {960, 72, 480}}, 480};
// A slide step down out of the high keys (98 to 94, into a held note): a
// row with a slide down slides a string there, but the song's voice played
// the 98, so the 94 is struck.
const RunShape kOutOfHighKeys = {"step down out of the high keys", {{0, 72, 480}, {480, 98, 240}, {720, 94, 960}}, -1};
// Dyads in sixteenths, 84 under 96, under 98, under 86: the 98 and the 86 are
// each a tone above a key of the dyad before, where a guitarist hammers the
// chord's new note on; the song's voice plays the dyads with 96 and 98, so
// neither is hammered.
const RunShape kHighDyads = {"dyads reaching the high keys", {{0, 72, 480}, {480, 84, 120}, {480, 96, 120},
                                                              {600, 84, 120}, {600, 98, 120}, {720, 84, 120},
                                                              {720, 86, 120}, {960, 72, 480}}, -1};

const WORD kDivisions[] = {96, 192, 480, 960};

// The shape's song at `division`: a nylon guitar part (program 24) on channel 0.
Bytes SongOf(const RunShape& shape, WORD division) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, 24}});
    for (DWORD b = 1; b <= 4; ++b)
        for (const RunNote& n : shape.bar)
            smfbuild::AddNotes(events, {{(b * kBar + DWORD(n.at)) * division / 480, n.key, 90,
                                         DWORD(n.length) * division / 480}});
    return smfbuild::Format0(std::move(events), division);
}

// The guitar rows with the high-note stage, from the manifest.
std::vector<makescripts::ManifestRow> HighKeyRows() {
    std::vector<makescripts::ManifestRow> rows;
    for (const makescripts::ManifestRow& row : ManifestRowsOf({"nylon", "steel", "twelve", "clean", "amp", "otherGtr"}))
        if (row.switches.count("highKey")) rows.push_back(row);
    return rows;
}

// The codes of a row that join a note to the one before it.
std::set<long> JoinCodes(const makescripts::ManifestRow& row) {
    std::set<long> codes;
    for (const char* role : {"ham", "pull", "slideUp", "slideDown"}) {
        const auto found = row.switches.find(role);
        if (found != row.switches.end()) codes.insert(std::stol(found->second));
    }
    return codes;
}

// Whether the input note at `inputTicks` (song ticks) is the first note of a
// run the rule run tied into it.
bool TiedAt(const scriptharness::Run& run, DWORD inputTicks) {
    const DWORD at = scriptharness::OutputTicks(run, inputTicks);
    for (const scriptharness::HarnessNote& n : run.notes)
        if (n.fromInput && n.in.start == at && n.Has("CArticExpArrayTie")) return true;
    return false;
}

// The input notes the run lost (no output note of their own): only the notes
// below the key that a slide passes (tied into the run's first note) may be.
::testing::AssertionResult NoteLost(const scriptharness::Run& run) {
    std::ostringstream lost;
    int count = 0;
    for (size_t i = 0; i < run.droppedInput.size(); ++i) {
        const bool slidPast = run.droppedInput[i].key < kC6 &&
                              scriptjudge::AnyOf(run.droppedExpressions[i], {"CArticExpArrayTie"});
        if (slidPast) continue;
        if (count++ < 4) lost << "\n  " << scriptjudge::Describe(run.droppedInput[i]);
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " of " << run.inputNotes << " notes lost:" << lost.str();
}

// Every input note but those a slide below the key passes is heard at its key
// from its start to its end, as a synthesizer with one voice per key plays it.
std::string NotesCut(const scriptharness::Run& run) {
    std::set<std::pair<DWORD, int>> slidPast;  // output start, key
    for (size_t i = 0; i < run.droppedInput.size(); ++i)
        if (run.droppedInput[i].key < kC6 && scriptjudge::AnyOf(run.droppedExpressions[i], {"CArticExpArrayTie"}))
            slidPast.insert({run.droppedInput[i].start, run.droppedInput[i].key});
    std::vector<heldnotes::HeldNote> held;
    for (const Note& n : phrasorcoretest::NotesOf(run.in, 0))
        if (!slidPast.count({scriptharness::OutputTicks(run, n.start), n.key}))
            held.push_back({n.start, n.key, n.length, "in the part"});
    return heldnotes::HeldNotesCut(run, held);
}

// The notes the song's voice plays (every note of a chord reaching the key),
// and the notes of the chord after each such chord, carry no code of the row
// that joins a note to the one before: the song's voice cannot play it, and a
// string cannot hammer or slide off a note it did not play.
::testing::AssertionResult NoJoinOnTheSongsVoice(const scriptharness::Run& run, const std::set<long>& joinCodes) {
    std::set<DWORD> starts, high;  // input starts (output ticks); those of chords reaching the key
    for (const Note& n : phrasorcoretest::NotesOf(run.in, 0)) {
        starts.insert(scriptharness::OutputTicks(run, n.start));
        if (n.key >= kC6) high.insert(scriptharness::OutputTicks(run, n.start));
    }
    scriptjudge::Failures failures(4);
    size_t judged = 0;
    for (const scriptharness::HarnessNote& n : run.notes) {
        if (!n.fromInput) continue;
        const auto at = starts.find(n.in.start);
        const bool after = at != starts.begin() && at != starts.end() && high.count(*std::prev(at));
        if (!high.count(n.in.start) && !after) continue;
        ++judged;
        if (joinCodes.count(n.code))
            failures.Add("input " + scriptjudge::Describe(n.in) + " takes code " + std::to_string(n.code) +
                         (high.count(n.in.start) ? ", joining a note of the song's voice to the note before"
                                                 : ", joining it to a note of the song's voice"));
    }
    return failures.Result("joined notes on or after the song's voice", judged);
}

// `judge(run, row, division, draw)` for the shape at every division through
// each of `rows` under every draw.
template <class Judge>
void ThroughRows(const std::vector<makescripts::ManifestRow>& rows, const RunShape& shape, Judge judge) {
    for (WORD division : kDivisions) {
        SCOPED_TRACE(std::string(shape.name) + ", division " + std::to_string(division));
        heldnotes::ThroughRows(SongOf(shape, division), rows,
                               [&](const scriptharness::Run& run, const makescripts::ManifestRow& row,
                                   const scriptharness::Draw& draw) { judge(run, row, division, draw); });
    }
}

// The shape through every high-key guitar row at every division under every
// draw: no note lost, every note heard whole, no join on the song's voice, no
// engine error; under a forced draw, the run below the key tied in each bar.
void EveryHighKeyRowPlaysTheRun(const RunShape& shape) {
    const std::vector<makescripts::ManifestRow> rows = HighKeyRows();
    ASSERT_GE(rows.size(), 21u);
    ThroughRows(rows, shape, [&](const scriptharness::Run& run, const makescripts::ManifestRow& row, WORD division,
                                 const scriptharness::Draw& draw) {
        EXPECT_TRUE(NoteLost(run));
        EXPECT_EQ(NotesCut(run), "");
        EXPECT_TRUE(NoJoinOnTheSongsVoice(run, JoinCodes(row)));
        EXPECT_TRUE(scriptjudge::NoSameKeyOverlap(run));
        EXPECT_TRUE(scriptjudge::NoEngineError(run));
        if (shape.slideAt < 0 || draw.forced < 0) return;
        for (DWORD b = 1; b <= 4; ++b)
            EXPECT_TRUE(TiedAt(run, (b * kBar + DWORD(shape.slideAt)) * division / 480)) << "bar " << b;
    });
}

// The guitar rows without the high-note stage delete the keys from 96 (no
// string reaches them): every other note is heard whole, none from 96
// sounds, and nothing joins a deleted key to its neighbours, so the deletion
// leaves no engine error.
void EveryDeletingRowDeletesTheHighKeys(const RunShape& shape) {
    std::vector<makescripts::ManifestRow> rows;
    for (const makescripts::ManifestRow& row : ManifestRowsOf({"nylon", "steel", "twelve", "clean", "amp", "otherGtr"}))
        if (!row.switches.count("highKey")) rows.push_back(row);
    ASSERT_GE(rows.size(), 8u);
    ThroughRows(rows, shape, [](const scriptharness::Run& run, const makescripts::ManifestRow&, WORD,
                                const scriptharness::Draw&) {
        EXPECT_TRUE(scriptjudge::NoEngineError(run));
        std::vector<heldnotes::HeldNote> held;
        for (const Note& n : phrasorcoretest::NotesOf(run.in, 0))
            if (n.key < kC6) held.push_back({n.start, n.key, n.length, "in the part"});
        EXPECT_EQ(heldnotes::HeldNotesCut(run, held), "");
        for (const Note& n : phrasorcoretest::NotesOf(run.out, 0)) EXPECT_LT(n.key, kC6) << "output note at " << n.start;
        EXPECT_TRUE(scriptjudge::NoSameKeyOverlap(run));
    });
}

}  // namespace highruntest

// 99 98 97 in sixteenths: each struck on the song's voice, none tied into
// the 99.
TEST(ScriptHighRun, AHighRunIsStruckNoteByNote) { highruntest::EveryHighKeyRowPlaysTheRun(highruntest::kHighRun); }

// 95 96 97: the strings play the 95, the song's voice the 96 and 97; no slide
// from the 95 takes them.
TEST(ScriptHighRun, ARunIntoTheHighKeysIsStruckFromTheFirstHighKey) {
    highruntest::EveryHighKeyRowPlaysTheRun(highruntest::kIntoHighRun);
}

// 87 86 85 below the key still slides.
TEST(ScriptHighRun, ARunBelowTheHighKeysStillSlides) { highruntest::EveryHighKeyRowPlaysTheRun(highruntest::kLowRun); }

// Dyads whose new keys a hand would hammer on: none is, where either dyad is
// one the song's voice plays.
TEST(ScriptHighRun, DyadsReachingTheHighKeysAreNotHammered) {
    highruntest::EveryHighKeyRowPlaysTheRun(highruntest::kHighDyads);
}

// A slide step down from a note of the song's voice: the note it reaches is
// struck, not slid into.
TEST(ScriptHighRun, AStepDownOutOfTheHighKeysIsStruck) {
    highruntest::EveryHighKeyRowPlaysTheRun(highruntest::kOutOfHighKeys);
}

// The same quick runs on the rows that delete the keys from 96: deleted
// cleanly, every note below them heard.
TEST(ScriptHighRun, TheRowsThatDeleteTheHighKeysDeleteARunThereCleanly) {
    highruntest::EveryDeletingRowDeletesTheHighKeys(highruntest::kHighRun);
    highruntest::EveryDeletingRowDeletesTheHighKeys(highruntest::kIntoHighRun);
}
