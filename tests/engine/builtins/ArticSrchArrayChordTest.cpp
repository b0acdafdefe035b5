// PutArrayEvntChord3 as a script line runs it: one built-in, note after note
// over a chord at one tick, the work data edited between the runs.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "BuiltinFixture.h"

using namespace bitest;

struct ChordLineTest : BuiltinTest {
    using Notes = std::vector<CArticWrkEvnt*>;
};

TEST_F(ChordLineTest, ChordThreeOfOneScriptLineFollowsTheNoteAndTheEdits) {
    Notes chord;
    for (ULONG i = 0; i < 5; ++i) chord.push_back(Note(i + 1, 480, BYTE(60 + i)));
    CArticRulDataVal* size = Val(1);
    CArticSrchEvnt* line = Make("CArticSrchPutArrayEvntChord3", {E(This()), Num(0), Num(0), Num(0), Var(size)});
    // The array emptied before each run, as the scripts do.
    for (size_t i = 0; i < chord.size(); ++i) {
        rul.ClearRulDataEvntArray();
        EXPECT_EQ(Run(line, chord[i]), 0);
        EXPECT_EQ(Positions(), Notes(chord.begin() + std::ptrdiff_t(i), chord.end())) << i;
        EXPECT_EQ(size->GetData(), double(chord.size() - i)) << i;
    }
    chord[2]->SetGateTime(0);  // silent: it ends the chord
    rul.ClearRulDataEvntArray();
    EXPECT_EQ(Run(line, chord[0]), 0);
    EXPECT_EQ(Positions(), (Notes{chord[0], chord[1]}));
    // Appended after what the array holds, the size counting both.
    EXPECT_EQ(Run(line, chord[3]), 0);
    EXPECT_EQ(Positions(), (Notes{chord[0], chord[1], chord[3], chord[4]}));
    EXPECT_EQ(size->GetData(), 4.0);
    // A note of another work data gathers nothing, and nothing of the last run is left.
    CArticWrk other;
    CArticWrkEvnt* foreign = wrktest::AddNote(wrktest::AddBlock(wrktest::AddTrack(other, 1)), 1, 480, 60);
    rul.ClearRulDataEvntArray();
    EXPECT_EQ(Run(line, foreign), 0);
    EXPECT_EQ(Positions(), Notes{});
    EXPECT_EQ(size->GetData(), 0.0);
    set->SetWrkEvnt(chord[0]);
}
