// Every strike of a run the rows hand to the song's own voice is heard there:
// the strings, brass, trumpet, sax, choir and pop-vocal rows whose high-note
// stage hands a run reaching key 96 (C6) to the voice the song has on the
// channel play each of its strikes as written, at its time, key and velocity,
// to its written end or its key's next strike. A key struck again, however
// soon, is struck again: no merge of restrikes, tremolo tie or gate of the
// articulated voice reaches a note of such a run.
//
// Needs the CP932 execution character set (ScriptHarness.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "BandJudge.h"
#include "BandSongs.h"
#include "ManifestRows.h"
#include "OrchJudge.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "SongVoiceJudge.h"
#include "tests/SmfBuild.h"

namespace handedstrikestest {

using phrasorcoretest::Bytes;

constexpr DWORD kBar = 1920;  // 480ths of a beat, four beats
constexpr int kFlute = 73;
constexpr int kMarimba = 12;
constexpr int kStrings = 48;

// A row that hands runs reaching 96 to the song's voice.
struct HandingRow {
    std::string name;
    scriptharness::Target target;
    bandsongs::Voice voice;
    bool folds = false;  // folds a part into its range first (choir, pop vocal)
};

std::vector<HandingRow> HandingRows(std::initializer_list<const char*> families) {
    std::vector<HandingRow> rows;
    for (const makescripts::ManifestRow& row : ManifestRowsOf(families)) {
        if (row.family == "strings" && !row.switches.count("highKey")) continue;
        rows.push_back({row.name, orchjudge::OrchTarget(orchjudge::OrchRowOf(row)), bandjudge::RowVoice(row.name),
                        row.family == "popVocal" || row.family == "choir"});
    }
    return rows;
}

std::vector<HandingRow> EveryHandingRow() {
    return HandingRows({"strings", "brass", "trumpet", "sax", "choir", "popVocal"});
}

// A note in 480ths of a beat.
struct Strike {
    DWORD at;
    int key, velocity;
    DWORD length;
};

// `strikes` on channel 0 of a song for `program` at `division`, played
// `times` times from the second bar on, `period` (480ths of a beat) apart.
Bytes SongOf(int program, WORD division, const std::vector<Strike>& strikes, DWORD times = 4, DWORD period = kBar) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, BYTE(program)}});
    for (DWORD b = 0; b < times; ++b)
        for (const Strike& s : strikes)
            smfbuild::AddNotes(events, {{(kBar + b * period + s.at) * division / 480, s.key, s.velocity,
                                         std::max<DWORD>(1, s.length * division / 480)}});
    return smfbuild::Format0(std::move(events), division);
}

// Keys struck again 1/16 and 1/12 beat after their earlier strikes: 84+98
// for 1/16 beat, then 86+98 for 3/8 beat; a 100 for 1/16 beat, then 100
// again; a 96, and a 96 1/12 beat later; a 72 after them.
Bytes RestruckKeys(WORD division) {
    return SongOf(kFlute, division,
                  {{0, 84, 90, 30}, {0, 98, 90, 30}, {30, 86, 80, 180}, {30, 98, 80, 180}, {480, 100, 100, 30},
                   {510, 100, 70, 210}, {960, 96, 90, 40}, {1000, 96, 60, 200}, {1440, 72, 90, 400}});
}

// The dyad 86+98 struck seven times 1/6 beat apart, then 98 eight times in
// eighths, and a 72, every two bars.
Bytes RepeatedDyads(WORD division) {
    std::vector<Strike> line;
    for (DWORD i = 0; i < 7; ++i) {
        line.push_back({80 * i, 86, 100 - int(i) * 3, 70});
        line.push_back({80 * i, 98, 100 - int(i) * 3, 70});
    }
    for (DWORD i = 0; i < 8; ++i) line.push_back({560 + 240 * i, 98, 70 + int(i) * 4, 200});
    line.push_back({2880, 72, 90, 400});
    return SongOf(kFlute, division, line, 3, 2 * kBar);
}

// Chords 76 81 88 93 112 every 150/960 beat, the last held 300/960; 45/960
// into it a key of its own, 86, begins seven strokes 150/960 long
// (velocities falling 82 to 70): the first stroke belongs to the chord.
Bytes StrokesInTheLastChord(WORD division) {
    std::vector<Strike> line;
    for (DWORD c = 0; c < 4; ++c)
        for (int k : {76, 81, 88, 93, 112}) line.push_back({75 * c, k, 90, c == 3 ? 150u : 75u});
    const DWORD first = 225 + 22;
    for (DWORD i = 0; i < 7; ++i) line.push_back({first + 75 * i, 86, 82 - 2 * int(i), 75});
    line.push_back({1440, 72, 90, 400});
    return SongOf(kStrings, division, line);
}

// Chords 84 88 91 and a top from 96 to 103 every beat, 88 and the top held
// 3/4 to a whole beat: 84 and 91, held from the chord before, are let go and
// struck again on one tick for 2-5/960 beat, 5-10/960 beat ahead of the next
// chord (a player's strum noise, recorded).
Bytes ShortRestrikesAhead(WORD division) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, kFlute}});
    auto ahead = [&](DWORD b) { return division * (5 + b % 6) / 960; };
    for (DWORD b = 3; b < 20; ++b) {
        const DWORD at = b * division, next = (b + 1) * division - ahead(b + 1);
        const DWORD held = division * (722 + 29 * (b % 8)) / 960;
        const DWORD blip = std::max<DWORD>(1, division * (2 + b % 4) / 960);
        if (b > 3)
            for (int k : {84, 91}) smfbuild::AddNotes(events, {{at - ahead(b), k, 100, blip}});
        for (int k : {84, 91}) smfbuild::AddNotes(events, {{at, k, 80, b < 19 ? next - at : held}});
        for (int k : {88, b > 3 ? 96 + int(b % 8) : 79}) smfbuild::AddNotes(events, {{at, k, 80, held}});
    }
    return smfbuild::Format0(std::move(events), division);
}

// A marimba's rolls around and above 96: a 98 struck every 1/12 beat for a
// beat, a dyad 93+100 rolled hand to hand (each key every 1/12 beat, the
// other between, each stroke held into the next of its key as a recorded
// roll has them), a 96 every 1/16 beat, and an 84 rolled in strokes 1/6 beat
// apart from just after the last 96, while it sounds (the first stroke is
// the 96's chord).
Bytes MarimbaRolls(WORD division) {
    std::vector<Strike> line;
    for (DWORD i = 0; i < 12; ++i) line.push_back({40 * i, 98, 70 + int(i % 4) * 10, 35});
    for (DWORD i = 0; i < 12; ++i) {
        line.push_back({480 + 40 * i, 93, 80 - int(i % 3) * 8, 45});
        line.push_back({500 + 40 * i, 100, 90 - int(i % 3) * 8, 45});
    }
    for (DWORD i = 0; i < 16; ++i) line.push_back({960 + 30 * i, 96, 60 + int(i % 5) * 9, 25});
    for (DWORD i = 0; i < 6; ++i) line.push_back({1415 + 80 * i, 84, 90 - 3 * int(i), 70});
    return SongOf(kMarimba, division, line);
}

const std::vector<WORD> kDivisions = {52, 96, 480};

// `song(division)` through each of `rows` at each division under every draw:
// every strike of the song's voice heard as written, every note on the
// song's voice one of the song's, no same-key overlap, no engine error.
template <class Song>
void EveryStrikeIsHeard(const std::vector<HandingRow>& rows, Song song,
                        const std::vector<WORD>& divisions = kDivisions) {
    size_t lost = 0, misplayed = 0, failing = 0;
    for (const HandingRow& row : rows) {
        SCOPED_TRACE(row.name);
        bool fails = false;
        for (WORD division : divisions) {
            SCOPED_TRACE("division " + std::to_string(division));
            const Bytes bytes = song(division);
            for (const scriptharness::Draw& draw : scriptharness::kDraws) {
                SCOPED_TRACE(draw.name);
                const scriptharness::Run run =
                    scriptharness::ConvertUnder(bytes, 0, row.name.c_str(), row.target, draw);
                ASSERT_EQ(run.result, 1) << run.message;
                const songvoicejudge::SongStrikes heard =
                    songvoicejudge::SongStrikesHeard(run, 0, row.voice, row.folds);
                EXPECT_TRUE(heard.result);
                if (!row.folds) {
                    EXPECT_GT(heard.judged, 0u);
                }
                lost += heard.lost;
                misplayed += heard.misplayed;
                fails = fails || !heard.result;
                EXPECT_TRUE(songvoicejudge::SongVoicePlaysTheSong(run, 0, row.voice, run.out.division / 8).result);
                EXPECT_TRUE(scriptjudge::NoSameKeyOverlap(run));
                EXPECT_TRUE(scriptjudge::NoEngineError(run));
            }
        }
        failing += fails ? 1 : 0;
    }
    ::testing::Test::RecordProperty("lost", int(lost));
    ::testing::Test::RecordProperty("misplayed", int(misplayed));
    ::testing::Test::RecordProperty("failingRows", int(failing));
}

}  // namespace handedstrikestest

// Keys struck again 1/16 and 1/12 beat after their earlier strikes, in a run
// reaching 96: each strike is heard (the sax took a restrike within 1/16 beat
// as a doubled line and merged it into the first strike, which the song's
// voice then ended at the first strike's end).
TEST(ScriptHandedStrikes, KeysStruckAgainInARunAreStruckAgain) {
    handedstrikestest::EveryStrikeIsHeard(handedstrikestest::EveryHandingRow(), handedstrikestest::RestruckKeys);
}

// 86+98 struck seven times 1/6 beat apart, then 98 in eighths: every stroke.
TEST(ScriptHandedStrikes, RepeatedDyadsAndEighthsAreEachStruck) {
    handedstrikestest::EveryStrikeIsHeard(handedstrikestest::EveryHandingRow(), handedstrikestest::RepeatedDyads);
}

// Strokes of a key begun inside a run's last chord: the first is the chord's,
// on the song's voice, and the strokes after it are not tied into it (the
// strings tied them into one tremolo note rung on the song's voice).
TEST(ScriptHandedStrikes, StrokesBegunInARunsLastChordAreNotTiedIntoIt) {
    handedstrikestest::EveryStrikeIsHeard(handedstrikestest::EveryHandingRow(),
                                          handedstrikestest::StrokesInTheLastChord);
}

// A key of the chord before struck again for a few 960ths of a beat just
// ahead of a chord reaching 96: the short strike rings no longer than written.
TEST(ScriptHandedStrikes, ShortRestrikesAheadOfARunRingAsWritten) {
    handedstrikestest::EveryStrikeIsHeard(handedstrikestest::EveryHandingRow(), handedstrikestest::ShortRestrikesAhead,
                                          {96, 480, 960});
}

// A marimba's rolls reaching 96 through the strings, brass, trumpet, sax and
// choir rows: every stroke of the rolls heard on the song's voice (the saxes
// merged strokes 1/16 beat apart, the strings tied the roll below 96 into its
// first stroke and, like the brass and the trumpet, held each stroke of the
// hand-to-hand roll into the next).
// (The rows in two tests, each a few minutes under the sanitizers.)
TEST(ScriptHandedStrikes, MarimbaRollsAreStruckStrokeByStrokeOnTheStringsAndBrass) {
    handedstrikestest::EveryStrikeIsHeard(handedstrikestest::HandingRows({"strings", "brass"}),
                                          handedstrikestest::MarimbaRolls);
}

TEST(ScriptHandedStrikes, MarimbaRollsAreStruckStrokeByStrokeOnTheTrumpetSaxAndChoir) {
    handedstrikestest::EveryStrikeIsHeard(handedstrikestest::HandingRows({"trumpet", "sax", "choir"}),
                                          handedstrikestest::MarimbaRolls);
}
