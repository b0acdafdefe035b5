// A vibrato the song writes with its bend, as the brass and trumpet rows read
// it: a shake only once the 16 points the note is read at see it swing far
// enough. A sine vibrato of one cycle a beat, a bend every 1/32 beat from the
// note-on to the key-up (back at the centre there), started at four points of
// its cycle (0, 1/8, 1/4 and 3/8: the other four are these upside down, and
// read alike), at divisions 96, 480 and 960 under bend ranges 2 and 12,
// through every brass and trumpet row. Each case is a note's length and the
// vibrato's swing from crest to trough, and whether the note is a shake at
// every start, at none, or at some and not others:
//
//   - the least swing that is a shake wherever the points fall: 0.56
//     semitone on notes of 2, 3 and 4 beats, 0.6 on 1 3/4 beats, 1.05 on 1
//     1/2 beats; 0.65 on 3 3/4 beats and 0.7 on 5 beats, lengths that need
//     more than their neighbours;
//   - half a semitone is never a shake, on notes of 1 1/2 to 7 beats;
//   - in between, a note of 2 beats at 0.54 is a shake where the points fall
//     near its crests and not where they fall beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "OrchJudge.h"
#include "ScriptHarness.h"
#include "tests/SmfBuild.h"

namespace shakevibrato {

enum class Shakes { kEveryStart, kNoStart, kSomeStarts };

struct VibratoCase {
    double beats;  // the note's length
    double swing;  // semitones from crest to trough
    Shakes shakes;
};

const VibratoCase kCases[] = {
    {2, 0.56, Shakes::kEveryStart},    {3, 0.56, Shakes::kEveryStart},    {4, 0.56, Shakes::kEveryStart},
    {1.75, 0.60, Shakes::kEveryStart}, {1.5, 1.05, Shakes::kEveryStart},  {3.75, 0.65, Shakes::kEveryStart},
    {5, 0.70, Shakes::kEveryStart},    {1.5, 0.50, Shakes::kNoStart},     {1.75, 0.50, Shakes::kNoStart},
    {2, 0.50, Shakes::kNoStart},       {3, 0.50, Shakes::kNoStart},       {4, 0.50, Shakes::kNoStart},
    {5, 0.50, Shakes::kNoStart},       {7, 0.50, Shakes::kNoStart},       {2, 0.54, Shakes::kSomeStarts},
};

constexpr int kStarts = 4;  // eighths of a cycle

// A note of the song: its case, the eighth of the cycle its vibrato starts
// at, and its note-on (ticks of the song).
struct VibratoNote {
    const VibratoCase* what;
    int start;
    DWORD at;
};

// The song at `division` under bend range `range`: tempo, a brass voice, the
// range by RPN, then every case at every start, each note after two beats of
// rest with the bend at the centre.
phrasorcoretest::Bytes VibratoSong(WORD division, int range, std::vector<VibratoNote>& notes) {
    std::vector<smfbuild::TimedEvent> events = {{0, smfbuild::kSetUpRank, smfbuild::kTempo120},
                                                {0, smfbuild::kSetUpRank, {0xB0, 0, 0}},
                                                {0, smfbuild::kSetUpRank, {0xB0, 32, 0}},
                                                {0, smfbuild::kSetUpRank, {0xC0, 61}}};
    for (const auto& [number, value] : {std::pair<BYTE, BYTE>{101, 0}, {100, 0}, {6, BYTE(range)}, {38, 0}})
        events.push_back({0, smfbuild::kSetUpRank, {0xB0, number, value}});
    const auto bend = [&events](DWORD at, int value) {
        const int v = std::clamp(value + 8192, 0, 16383);
        events.push_back({at, smfbuild::kControlRank, {0xE0, BYTE(v & 0x7F), BYTE(v >> 7)}});
    };
    const DWORD step = division / 32;
    DWORD at = 2 * DWORD(division);
    for (const VibratoCase& c : kCases)
        for (int start = 0; start < kStarts; ++start) {
            const DWORD length = DWORD(std::lround(c.beats * division));
            smfbuild::AddNotes(events, {{at, 67, 90, length}});
            const double depth = c.swing / 2.0 / range * 8192.0;  // bend units each way
            for (DWORD t = 0; t < length; t += step)
                bend(at + t, int(std::lround(depth * std::sin(2.0 * M_PI * (double(t) / division + start / 8.0)))));
            bend(at + length, 0);
            notes.push_back({&c, start, at});
            at += length + 2 * DWORD(division);
        }
    return smfbuild::Format0(events, division);
}

std::string CaseText(const VibratoCase& c) {
    std::ostringstream s;
    s << c.beats << " beats, swing " << c.swing;
    return s.str();
}

}  // namespace shakevibrato

TEST(ScriptShakeVibrato, TheLeastSwingReadAsAShakeWhereverThePointsFall) {
    using namespace shakevibrato;
    const std::vector<orchjudge::OrchRow> rows = orchjudge::OrchRows({"brass", "trumpet"});
    ASSERT_EQ(rows.size(), 11u);
    for (const orchjudge::OrchRow& row : rows) {
        ASSERT_FALSE(row.shake.empty()) << row.name;
        // Per case: the notes read as a shake and the notes tried.
        std::vector<int> shaken(std::size(kCases)), tried(std::size(kCases));
        for (WORD division : {WORD(96), WORD(480), WORD(960)})
            for (int range : {2, 12}) {
                SCOPED_TRACE(row.name + " at division " + std::to_string(division) + ", range " + std::to_string(range));
                std::vector<VibratoNote> notes;
                const phrasorcoretest::Bytes song = VibratoSong(division, range, notes);
                const scriptharness::Run run = scriptharness::ConvertChannel(
                    song, 0, scriptharness::LibraryScript(row.name.c_str()), orchjudge::OrchTarget(row), 1);
                ASSERT_EQ(run.result, 1) << run.message;
                for (const VibratoNote& n : notes) {
                    const scriptharness::HarnessNote* out = scriptharness::OutputOf(run, n.at, 67);
                    ASSERT_NE(out, nullptr) << CaseText(*n.what) << ", start " << n.start << "/8";
                    const bool shake = row.shake.count(out->code) > 0;
                    const size_t i = size_t(n.what - kCases);
                    shaken[i] += shake;
                    ++tried[i];
                    if (n.what->shakes == Shakes::kEveryStart) {
                        EXPECT_TRUE(shake) << CaseText(*n.what) << ", start " << n.start << "/8: code " << out->code;
                    }
                    if (n.what->shakes == Shakes::kNoStart) {
                        EXPECT_FALSE(shake) << CaseText(*n.what) << ", start " << n.start << "/8: code " << out->code;
                    }
                }
            }
        for (size_t i = 0; i < std::size(kCases); ++i) {
            if (kCases[i].shakes != Shakes::kSomeStarts) continue;
            EXPECT_GT(shaken[i], 0) << row.name << ", " << CaseText(kCases[i]) << ": a shake at no start";
            EXPECT_LT(shaken[i], tried[i]) << row.name << ", " << CaseText(kCases[i]) << ": a shake at every start";
        }
    }
}
