// Quick power chords as a recorded rhythm part plays them, through every
// guitar row under three seeds and both forced draws, at three divisions:
// two keys a fifth apart struck a tick apart (the lower key first or second,
// either of them on the beat grid), let up a tick apart, a sixteenth each
// with a few ticks between chords, the root moving every bar, every eighth
// chord accented. One strum is one hand: its two strings take one decision,
// muted, dead or open (bandjudge::ChordsMutedWhole), and a single-string
// articulation (a slap, a harmonic) picked on one string of it never splits
// that decision. Every other melodic judge holds too (bandjudge::MelodicFaults).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BandJudge.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "tests/SmfBuild.h"

namespace {

using phrasorcoretest::Bytes;
using scriptharness::Draw;
using scriptharness::kDraws;

// How one chord's two keys are struck: which key sounds first, and whether the
// first (else the second) lies on the chord's grid tick.
struct PowerStroke {
    bool lowerFirst;
    bool firstOnGrid;
};
constexpr PowerStroke kPowerStrokes[] = {{true, true}, {false, true}, {true, false}, {false, false}};

// Four bars of sixteenth power chords after a bar's lead-in, at `division`
// ticks a beat, on channel 0 under the distortion guitar (program 30).
Bytes PowerChordSong(WORD division) {
    const DWORD sixteenth = division / 4, gap = division >= 384 ? 12 : division >= 192 ? 5 : 3;
    const int roots[] = {45, 48, 40, 43};
    std::vector<smfbuild::SongNote> notes;
    for (DWORD c = 0; c < 64; ++c) {
        const DWORD grid = 4 * DWORD(division) + c * sixteenth;
        const PowerStroke& s = kPowerStrokes[(c / 2 + c / 5) % 4];
        const DWORD first = s.firstOnGrid ? grid : grid - 1;
        const int root = roots[c / 16];
        const int lowKey = s.lowerFirst ? root : root + 7, highKey = s.lowerFirst ? root + 7 : root;
        const int velocity = c % 8 == 0 ? 118 : 78 + int((c * 7) % 11);
        const DWORD length = sixteenth - gap;
        notes.push_back({first, lowKey, velocity, length});
        notes.push_back({first + 1, highKey, velocity - 3, c % 3 == 0 ? length + 1 : length - 1});
    }
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, 30}});
    smfbuild::AddNotes(events, notes, 0, 64);
    return smfbuild::Format0(std::move(events), division);
}

std::vector<std::string> PowerChordRows() {
    std::vector<std::string> rows;
    for (const makescripts::ManifestRow& m : ManifestRowsOf({"nylon", "steel", "twelve", "clean", "amp", "otherGtr"}))
        rows.push_back(m.name);
    return rows;
}

}  // namespace

// Every strum of the part takes one decision on every guitar row, and every
// melodic judge holds, under every draw at every division.
TEST(ScriptPowerChord, QuickPowerChordsStruckATickApartTakeOneDecision) {
    const std::vector<std::string> rows = PowerChordRows();
    ASSERT_FALSE(rows.empty());
    for (const WORD division : {WORD(96), WORD(192), WORD(480)}) {
        SCOPED_TRACE("division " + std::to_string(division));
        const Bytes song = PowerChordSong(division);
        for (const std::string& row : rows) {
            SCOPED_TRACE(row);
            for (const Draw& draw : kDraws) {
                SCOPED_TRACE(draw.name);
                const scriptharness::ForcedDraw forced(draw.forced);
                const scriptharness::Run run = scriptharness::ConvertChannel(
                    song, 0, scriptharness::LibraryScript(row.c_str()), bandjudge::RowTarget(row), draw.seed);
                ASSERT_EQ(run.result, 1) << run.message;
                for (const std::string& fault : bandjudge::MelodicFaults(run, 0, row, true)) ADD_FAILURE() << fault;
            }
        }
    }
}
