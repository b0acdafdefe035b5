// A note the song strikes and never lets go (a sequencer that dropped its
// note-off, a part cut at the end): a synthesizer sounds it until the song's
// last event. Converting another channel must leave such a note of an
// untouched part sounding so, and a converted part must play its own so:
// every plucked row, judged as a synthesizer with one voice per key and
// channel plays the output.
//
// Needs the CP932 execution character set (ScriptHarness.h).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "BandJudge.h"
#include "HeldNotes.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace neverletgo {

constexpr int kPianoChannel = 0;
constexpr int kPartChannel = 1;

// Ticks given at 480 a quarter, in the song's division.
DWORD At480(DWORD ticks, WORD division) { return DWORD(uint64_t(ticks) * division / 480); }

// Four bars: an untouched piano whose key 60, struck at the second beat, is
// never let go, over chords 64-67 a bar long; and the part (`program`, on
// channel 2) in quarters 400 long, whose first note of the third bar
// (`held`) is never let go. The song ends with the part's last note-off.
phrasorcoretest::Bytes SongOf(int program, const std::vector<int>& keys, int held, WORD division) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0 | kPianoChannel, 0}});
    events.push_back({0, smfbuild::kSetUpRank, {BYTE(0xC0 | kPartChannel), BYTE(program)}});
    events.push_back({At480(480, division), smfbuild::kNoteOnRank, {0x90 | kPianoChannel, 60, 90}});
    for (DWORD bar = 0; bar < 4; ++bar) {
        const DWORD start = bar * At480(1920, division);
        smfbuild::AddNotes(events, {{start, 64, 80, At480(1800, division)}, {start, 67, 80, At480(1800, division)}},
                           kPianoChannel);
        for (DWORD beat = 0; beat < 4; ++beat) {
            const DWORD at = start + beat * At480(480, division);
            const int key = keys[(bar * 4 + beat) % keys.size()];
            if (bar == 2 && beat == 0) {
                events.push_back({at, smfbuild::kNoteOnRank, {BYTE(0x90 | kPartChannel), BYTE(held), 100}});
                continue;
            }
            smfbuild::AddNotes(events, {{at, key, 100, At480(400, division)}}, kPartChannel);
        }
    }
    return smfbuild::Format0(std::move(events), division);
}

// The song at divisions 96 to 960 through every row of `families` under
// every draw: every judge of a guitar or bass part, the untouched piano
// among them (it must sound as in the song, its key 60 to the end).
void EveryRowHearsTheNotesNeverLetGo(int program, const std::vector<int>& keys, int held,
                                     std::initializer_list<const char*> families, bool guitar) {
    const std::vector<makescripts::ManifestRow> rows = ManifestRowsOf(families);
    ASSERT_FALSE(rows.empty());
    for (WORD division : {96, 192, 480, 960}) {
        SCOPED_TRACE("division " + std::to_string(division));
        heldnotes::ThroughRows(
            SongOf(program, keys, held, division), rows,
            [&](const scriptharness::Run& run, const makescripts::ManifestRow& row, const scriptharness::Draw&) {
                for (const std::string& fault : bandjudge::MelodicFaults(run, kPartChannel, row.name, guitar))
                    ADD_FAILURE() << fault;
            },
            kPartChannel);
    }
}

}  // namespace neverletgo

TEST(ScriptNeverLetGo, EveryBassRowHearsTheNotesNeverLetGo) {
    neverletgo::EveryRowHearsTheNotesNeverLetGo(33, {36, 40, 43, 40, 38, 41, 45, 41, 41, 45, 48, 45, 43, 47, 38, 36},
                                                41, {"acBass", "elBass", "pickBass", "fretless"}, false);
}

TEST(ScriptNeverLetGo, EveryGuitarRowHearsTheNotesNeverLetGo) {
    neverletgo::EveryRowHearsTheNotesNeverLetGo(24, {52, 55, 59, 55, 53, 57, 60, 57, 53, 57, 60, 57, 55, 59, 62, 59},
                                                53, {"nylon", "steel", "twelve", "clean", "amp", "otherGtr"}, true);
}
