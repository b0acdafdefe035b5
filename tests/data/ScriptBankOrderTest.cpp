// A song that sets its channel's voice on tick 0 with the bank select after
// the program change of that tick (a format-1 song whose program change and
// volume stand in one track and whose bank select stands in a later track,
// merged in track order; or a format-0 song written so), or a tick or more
// after it, before the first note, through one row of every family: every
// note of the part, and of a bass's strings on their own channels, plays the
// row's voice as a synthesizer selects it (the bank registers taken at each
// program change). A bank select after every program change of its tick, or
// one that stands later with no program change behind it before the first
// note, would reach none of them, and the notes would play the row's program
// on the bank set before. (The song's bank selects are written only for a
// channel that changes program later on; without one the transfer writes the
// row's own ahead of the program change: each song is converted with its
// program set again and without.) Beside them, the same songs with the bank
// select ahead of the program change.
//
// Needs the CP932 execution character set (ScriptHarness.h).
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "BandJudge.h"
#include "ManifestRows.h"
#include "OrchJudge.h"
#include "ScriptHarness.h"
#include "tests/SmfBuild.h"

namespace bankordertest {

using phrasorcoretest::Bytes;

// A row of a family (one whose voice has a bank LSB other than 0 where the
// family has one, so that an LSB that reaches no program change tells), the
// General MIDI program a song of that family sets, and the keys of the part's
// line (inside the family's range, below 96, so that no run goes to the
// song's voice).
struct BankOrderRow {
    const char* family;
    const char* row;
    int songProgram;
    std::vector<int> keys;
};

const BankOrderRow kBankOrderRows[] = {
    {"steel", "8_10_2", 25, {52, 55, 60, 64, 67, 64, 60, 55}},
    {"elBass", "8_3_18", 33, {28, 33, 38, 43, 45, 40, 36, 31}},  // over every string
    {"strings", "8_2_50_1", 49, {60, 62, 64, 65, 67, 69, 67, 64}},
    {"brass", "08_03_57", 61, {60, 62, 64, 65, 67, 69, 67, 64}},
    {"trumpet", "65", 56, {64, 65, 67, 69, 71, 72, 71, 67}},
    {"sax", "83_1", 66, {55, 57, 59, 60, 62, 64, 62, 59}},
    {"choir", "55_1", 52, {55, 57, 60, 62, 64, 62, 60, 57}},
};

// What the worker hands the core for the row, and the row's voice.
struct RowUnderTest {
    scriptharness::Target target;
    bandsongs::Voice voice;
};

RowUnderTest RowOf(const BankOrderRow& row) {
    RowUnderTest made;
    made.voice = bandjudge::RowVoice(row.row);
    const makescripts::ManifestRow* manifest = ManifestRowNamed(row.row);
    const std::string family = row.family;
    if (family == "steel" || family == "elBass" || !manifest)
        made.target = bandjudge::RowTarget(row.row);
    else
        made.target = orchjudge::OrchTarget(orchjudge::OrchRowOf(*manifest));
    return made;
}

// Where the song's events of tick 0 stand: the voice's track holds the
// program change and the volume (CC 7 of 100); the bank select (MSB 0, LSB 0)
// lies in it or in a track after it, on tick 0 or `bankAfter` ticks later
// (half a beat with kHalfBeat), before the line's first note. The line's notes
// are quarters, from beat 2 unless `noteAtZero` (then from tick 0, ahead of the
// bank selects the later track holds).
constexpr int kHalfBeat = -1;

struct BankOrderSong {
    const char* name;
    bool msbInVoiceTrack;  // the MSB before the program change, in the voice's track
    bool lsbInVoiceTrack;  // likewise the LSB
    bool noteAtZero;
    int bankAfter = 0;         // ticks after the program change the rest of the bank select stands (or kHalfBeat)
    bool inVoiceTrack = false;  // that bank select in the voice's track, after its program change
    bool lsbAlone = false;      // the song selects no MSB at all
};

// The bank select (or its LSB) after the program change of its tick.
const BankOrderSong kBankAfterProgram[] = {
    {"program, volume, then the bank select in a later track", false, false, false},
    {"the bank select in a later track, after a note of its tick", false, false, true},
    {"the MSB before the program change, the LSB in a later track", true, false, false},
};
// The bank select (or its LSB alone) a tick, a few ticks or half a beat after
// the program change, before the first note: in a track after the voice's, or
// in the voice's own.
const BankOrderSong kBankLaterInALaterTrack[] = {
    {"the bank select a tick later, in a later track", false, false, false, 1},
    {"the bank select 3 ticks later, in a later track", false, false, false, 3},
    {"the bank select half a beat later, in a later track", false, false, false, kHalfBeat},
    {"the LSB alone a tick later, in a later track", true, false, false, 1, false, true},
};
const BankOrderSong kBankLaterInTheVoicesTrack[] = {
    {"the bank select a tick later, in the voice's track", false, false, false, 1, true},
    {"the bank select 3 ticks later, in the voice's track", false, false, false, 3, true},
    {"the bank select half a beat later, in the voice's track", false, false, false, kHalfBeat, true},
    {"the LSB alone half a beat later, in the voice's track", true, false, false, kHalfBeat, true, true},
    {"the MSB before the program change, the LSB 3 ticks later in the voice's track", true, false, false, 3, true},
};
// The sound counterpart: the bank select before the program change.
const BankOrderSong kBankBeforeProgram[] = {
    {"the bank select before the program change", true, true, false},
    {"the bank select before the program change, a note on its tick", true, true, true},
};

// The song of `kind` on channel 0 at `division`, in format 1 (a conductor
// track, the voice's track with the notes, the later track) or format 0 (the
// same events in one track, in the order the format-1 tracks merge to). With
// `programAgain` the voice's track sets its program once more between the
// line's fourth and fifth notes, as songs often do: the transfer keeps the
// bank selects of tick 0 only for a channel with a later program change.
Bytes BankOrderSongOf(const BankOrderSong& kind, bool programAgain, int program, const std::vector<int>& keys,
                      WORD format, WORD division) {
    // Ranks of tick 0 in one track: the voice's set-up, the notes, then what
    // the later track adds (after every event the voice's track has there).
    constexpr int kLaterTrackRank = smfbuild::kStruckAgainRank + 1;
    std::vector<smfbuild::TimedEvent> voice, later;
    if (kind.msbInVoiceTrack && !kind.lsbAlone) voice.push_back({0, smfbuild::kSetUpRank, {0xB0, 0, 0}});
    if (kind.lsbInVoiceTrack) voice.push_back({0, smfbuild::kSetUpRank, {0xB0, 32, 0}});
    voice.push_back({0, smfbuild::kSetUpRank, {0xC0, BYTE(program)}});
    voice.push_back({0, smfbuild::kSetUpRank, {0xB0, 7, 100}});
    const DWORD bankTick = kind.bankAfter == kHalfBeat ? DWORD(division) / 2 : DWORD(kind.bankAfter);
    std::vector<smfbuild::TimedEvent>& bankTrack = kind.inVoiceTrack ? voice : later;
    if (!kind.msbInVoiceTrack) bankTrack.push_back({bankTick, kLaterTrackRank, {0xB0, 0, 0}});
    if (!kind.lsbInVoiceTrack) bankTrack.push_back({bankTick, kLaterTrackRank, {0xB0, 32, 0}});
    const DWORD first = kind.noteAtZero ? 0 : division;
    for (size_t i = 0; i < keys.size(); ++i)
        smfbuild::AddNotes(voice, {{first + DWORD(i) * division, keys[i], 90, DWORD(division) * 7 / 8}});
    if (programAgain) voice.push_back({first + DWORD(division) * 7 / 2, smfbuild::kSetUpRank, {0xC0, BYTE(program)}});
    if (format == 1) return smfbuild::Format1({voice, later}, {{0, smfbuild::kSetUpRank, smfbuild::kTempo120}}, division);
    voice.insert(voice.end(), later.begin(), later.end());
    return smfbuild::Format0(std::move(voice), division);
}

// Every note of the part's channel and of its strings' channels is on the
// row's voice: with no run handed to the song's voice, none is on the song's.
::testing::AssertionResult AllOnTheRowsVoice(const scriptharness::Run& run, const bandsongs::Voice& row) {
    std::vector<int> channels = {0};
    channels.insert(channels.end(), run.stringChannels.begin(), run.stringChannels.end());
    size_t notes = 0;
    for (int ch : channels)
        for (const bandsongs::StruckNote& n : bandsongs::StruckNotes(run.out, ch)) {
            ++notes;
            if (n.voice != row)
                return ::testing::AssertionFailure()
                       << "key " << n.key << " at " << n.time << " on channel " << ch << " plays " << n.voice;
        }
    if (notes == 0) return ::testing::AssertionFailure() << "no note";
    return ::testing::AssertionSuccess();
}

// The divisions and draws a table runs under: the bank selects on the tick
// of their program change at 96, 240 and 960 a quarter under every draw; those
// ticks after it at 480 too (at 960 a tick after it is the engine's tick of
// the program change), under the seeded draw and the two forced extremes (the
// voice a conversion writes does not hang on the articulations drawn, and
// every guitar and bass choice is taken one way or the other by those).
struct BankOrderRun {
    std::vector<WORD> divisions;
    std::vector<scriptharness::Draw> draws;
};
const BankOrderRun kOnTheTick = {{96, 240, 960},
                                 std::vector<scriptharness::Draw>(std::begin(scriptharness::kDraws),
                                                                  std::end(scriptharness::kDraws))};
const BankOrderRun kTicksAfter = {{96, 240, 480, 960},
                                  {scriptharness::kDraws[0], scriptharness::kDraws[3], scriptharness::kDraws[4]}};

// Each song (with the program set again and without) at each division of
// `how`, in format 0 and format 1, through one row of the guitar, bass,
// strings, brass, trumpet, sax and choir families under each of its draws:
// converted, and every note on the row's voice.
template <size_t N>
void EveryFamilyOnTheRowsVoice(const BankOrderSong (&songs)[N], const BankOrderRun& how) {
    for (const BankOrderRow& family : kBankOrderRows) {
        SCOPED_TRACE(std::string(family.family) + " " + family.row);
        const makescripts::ManifestRow* manifest = ManifestRowNamed(family.row);
        ASSERT_NE(manifest, nullptr);
        ASSERT_EQ(manifest->family, family.family);
        const RowUnderTest row = RowOf(family);
        // Otherwise a note on the row's program over the bank set before would
        // pass for the song's voice.
        ASSERT_NE(row.voice.program, family.songProgram);
        for (const BankOrderSong& song : songs)
            for (bool programAgain : {true, false})
                for (WORD format : {0, 1})
                    for (WORD division : how.divisions) {
                        SCOPED_TRACE(std::string(song.name) + (programAgain ? ", the program set again" : "") +
                                     ", format " + std::to_string(format) + " at " + std::to_string(division));
                        const Bytes bytes =
                            BankOrderSongOf(song, programAgain, family.songProgram, family.keys, format, division);
                        for (const scriptharness::Draw& draw : how.draws) {
                            SCOPED_TRACE(draw.name);
                            const scriptharness::Run run =
                                scriptharness::ConvertUnder(bytes, 0, family.row, row.target, draw);
                            ASSERT_EQ(run.result, 1) << run.message;
                            EXPECT_TRUE(bandjudge::NotesOnTheirVoice(run, 0, row.voice));
                            EXPECT_TRUE(AllOnTheRowsVoice(run, row.voice));
                            if (std::string(family.family) == "elBass") {
                                EXPECT_FALSE(run.stringChannels.empty());
                            }
                        }
                    }
    }
}

}  // namespace bankordertest

TEST(ScriptBankOrder, ABankSelectAfterTheProgramChangeOfItsTickSelectsTheRowsVoice) {
    bankordertest::EveryFamilyOnTheRowsVoice(bankordertest::kBankAfterProgram, bankordertest::kOnTheTick);
}

TEST(ScriptBankOrder, ABankSelectInALaterTrackTicksAfterTheProgramChangeSelectsTheRowsVoice) {
    bankordertest::EveryFamilyOnTheRowsVoice(bankordertest::kBankLaterInALaterTrack, bankordertest::kTicksAfter);
}

TEST(ScriptBankOrder, ABankSelectTicksAfterTheProgramChangeInItsTrackSelectsTheRowsVoice) {
    bankordertest::EveryFamilyOnTheRowsVoice(bankordertest::kBankLaterInTheVoicesTrack, bankordertest::kTicksAfter);
}

TEST(ScriptBankOrder, ABankSelectBeforeTheProgramChangeSelectsTheRowsVoice) {
    bankordertest::EveryFamilyOnTheRowsVoice(bankordertest::kBankBeforeProgram, bankordertest::kOnTheTick);
}
