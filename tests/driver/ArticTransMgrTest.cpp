#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "driver/ArticTransMgr.h"
#include "engine/work/ArticPos.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/WorkFixture.h"

namespace {

// An event as written in the tables: kind ('N' note, 'P' program change, 'B'
// pitch bend, 'X' exclusive, 'L' lyric, 'R' packed RPN, 'C' control change
// of the song and 'c' one the conversion wrote, with its number), time.
struct TransEv {
    char kind;
    INT64 time;
    BYTE number = 0;
};

BYTE TransStatus(char kind) {
    switch (kind) {
        case 'N': return 0x90;
        case 'P': return 0xC0;
        case 'B': return 0xE0;
        case 'X': return 0xF0;
        case 'L': return 0xFF;
        case 'R': return 0x20;
        default: return 0xB0;
    }
}

// The events appended in the given order (same-time order is the test's subject).
void TransFill(CArticWrkBlk* blk, const std::vector<TransEv>& events) {
    ULONG no = 1;
    for (const TransEv& ev : events) {
        CArticWrkEvnt* e = wrktest::NewEvnt(blk, no++, TransStatus(ev.kind), ev.time, ev.number, 64,
                                            ev.kind == 'N' ? 100 : 0);
        if (ev.kind == 'c') e->SetCreate(1);
        blk->AddTail(e, 1);
    }
}

std::string TransRows(const CArticWrkBlk* blk) {
    std::string out;
    for (POSITION p = blk->GetHeadPos(); p;) {
        const CArticWrkEvnt* e = blk->GetNext(p);
        if (!out.empty()) out += ' ';
        switch (e->GetStatus() >= 0xF0 ? e->GetStatus() : e->GetStatus() & 0xF0) {
            case 0xF0: out += "X"; break;
            case 0xFF: out += "L"; break;
            case 0x20: out += "R"; break;
            case 0x90: out += "N"; break;
            case 0xC0: out += "P"; break;
            case 0xE0: out += "B"; break;
            default: out += "C" + std::to_string(e->GetPost1()); break;
        }
        out += "@" + std::to_string(e->GetTime());
    }
    return out;
}

struct TransCase {
    const char* name;
    std::vector<TransEv> events;
    const char* expected;
};

class TransOrdering : public ::testing::TestWithParam<TransCase> {};

TEST_P(TransOrdering, PartBlockIsTidiedBeforeTransfer) {
    CArticWrk wrk;
    wrktest::AddBlock(wrktest::AddTrack(wrk, 0));
    CArticWrkBlk* part = wrktest::AddBlock(wrktest::AddTrack(wrk, 1));
    TransFill(part, GetParam().events);
    CArticTransMgr mgr(&wrk, nullptr, nullptr);
    ASSERT_EQ(mgr.EditToWrk(), 0);
    EXPECT_EQ(TransRows(part), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransOrdering,
    ::testing::Values(
        TransCase{"BendStepBeforeNoteGoes", {{'B', 94}, {'B', 97}, {'N', 100}, {'B', 100}}, "B@94 N@100 B@100"},
        TransCase{"BendsFromZeroGoBeforeNoteAtFour",
                  {{'B', 0}, {'B', 1}, {'B', 2}, {'B', 3}, {'N', 4}, {'B', 4}},
                  "N@4 B@4"},
        TransCase{"NothingGoesBeforeNoteAtOne", {{'B', 0}, {'N', 1}, {'B', 1}}, "B@0 N@1 B@1"},
        // A value the conversion writes at the note takes the steps just
        // before it; a value the song itself sets there takes only the steps
        // the conversion wrote: the song's own (a fade's) stay.
        TransCase{"WrittenControllerAtNoteRemovesStep",
                  {{'C', 98, 7}, {'N', 100}, {'c', 100, 7}},
                  "C7@100 N@100"},
        TransCase{"SongControllerAtNoteKeepsTheSongsSteps",
                  {{'C', 95, 7}, {'C', 98, 7}, {'N', 100}, {'C', 100, 7}},
                  "C7@95 C7@98 C7@100 N@100"},
        TransCase{"SongControllerAtNoteRemovesWrittenStep",
                  {{'c', 97, 7}, {'C', 98, 7}, {'c', 99, 11}, {'N', 100}, {'C', 100, 7}, {'c', 100, 11}},
                  "C7@98 C7@100 C11@100 N@100"},
        TransCase{"OtherControllerAtNoteKeepsStep",
                  {{'C', 98, 7}, {'N', 100}, {'C', 100, 10}},
                  "C7@98 C10@100 N@100"},
        TransCase{"ControllerWithoutNoteKeepsStep", {{'C', 98, 7}, {'C', 100, 7}}, "C7@98 C7@100"},
        TransCase{"BankSelectBeforeProgram",
                  {{'P', 10}, {'C', 10, 0}, {'C', 10, 32}},
                  "C0@10 C32@10 P@10"},
        TransCase{"ProgramBeforeNote", {{'N', 10}, {'P', 10}}, "P@10 N@10"},
        // A bank select behind the notes of its tick still belongs to the
        // program change there: it goes ahead of it.
        TransCase{"NoteSeparatesBankSelectFromProgram",
                  {{'N', 5}, {'N', 10}, {'P', 10}, {'C', 10, 0}},
                  "N@5 C0@10 P@10 N@10"},
        // At the block's first note the set-up comes first, in its own order,
        // whatever lies between; later notes and other kinds keep their place.
        TransCase{"FirstNoteTakesItsSetUpFirst",
                  {{'N', 10}, {'C', 10, 7}, {'P', 10}, {'C', 10, 0}, {'X', 10}, {'R', 10}},
                  "C7@10 C0@10 P@10 X@10 R@10 N@10"},
        TransCase{"FirstChordTakesItsSetUpFirst",
                  {{'C', 0, 0}, {'C', 0, 32}, {'N', 0}, {'N', 0}, {'C', 0, 7}, {'P', 0}, {'N', 0}, {'X', 0}},
                  "C0@0 C32@0 C7@0 P@0 X@0 N@0 N@0 N@0"},
        TransCase{"FirstNoteLeavesBendsLyricsAndLaterTicks",
                  {{'N', 10}, {'B', 10}, {'L', 10}, {'C', 10, 7}, {'C', 12, 10}},
                  "C7@10 N@10 B@10 L@10 C10@12"},
        TransCase{"SetUpBeforeFirstNoteStays",
                  {{'C', 10, 0}, {'P', 10}, {'N', 10}, {'C', 10, 7}, {'N', 20}, {'C', 20, 7}},
                  "C0@10 P@10 C7@10 N@10 N@20 C7@20"},
        // A voice change behind the notes of its tick after the block's first
        // note (a rule's program change on a chord's head, its bank selects one
        // tick ahead clamped to the same tick) goes ahead of them with its bank
        // selects.
        TransCase{"BankSelectedProgramGoesBeforeTheNotesOfItsTick",
                  {{'N', 5}, {'N', 10}, {'N', 10}, {'C', 10, 0}, {'C', 10, 32}, {'P', 10}},
                  "N@5 C0@10 C32@10 P@10 N@10 N@10"},
        TransCase{"BankSelectsAheadOfTheNoteStay",
                  {{'N', 5}, {'C', 10, 0}, {'N', 10}, {'C', 10, 32}, {'P', 10}, {'N', 10}},
                  "N@5 C0@10 C32@10 P@10 N@10 N@10"},
        TransCase{"ProgramAtOtherTimeEndsRun",
                  {{'P', 10}, {'P', 20}, {'C', 20, 0}},
                  "P@10 C0@20 P@20"},
        // A note's bend step goes before the next note is looked at: in time
        // order the later note keeps its own bend, and its step goes too.
        TransCase{"BendStepsOfNotesInTimeOrder",
                  {{'B', 193}, {'N', 197}, {'B', 197}, {'N', 200}, {'B', 200}},
                  "N@197 N@200 B@200"},
        // Out of time order, an earlier-listed note's step can take the bend
        // at a later-listed note's tick: that note then has no bend to clear for.
        TransCase{"BendStepOfAnEarlierListedNoteTakesALaterNotesBend",
                  {{'B', 193}, {'B', 197}, {'N', 200}, {'B', 200}, {'N', 197}},
                  "B@193 N@200 B@200 N@197"},
        // In time order each note's window is found from the note's place: the
        // window's edges (five ticks to one tick before) hold, the steps of
        // other controllers and of earlier windows stay, notes of one tick share it
        // (the first note takes its controller ahead, as above).
        TransCase{"StepWindowsOfManyNotesInTimeOrder",
                  {{'C', 94, 7}, {'B', 94}, {'C', 95, 7}, {'B', 95}, {'C', 96, 10}, {'B', 99}, {'C', 99, 7},
                   {'N', 100}, {'N', 100}, {'B', 100}, {'c', 100, 7}, {'C', 104, 10}, {'B', 105}, {'C', 109, 10},
                   {'N', 110}, {'c', 110, 10}, {'B', 120}, {'N', 121}, {'c', 121, 7}},
                  "C7@94 B@94 C10@96 C7@100 N@100 N@100 B@100 C10@104 B@105 N@110 C10@110 B@120 N@121 C7@121"},
        // The notes of a chord share their steps, in time order and out of it
        // (a note of another tick between the chord's notes).
        TransCase{"ChordClearsTheStepsBeforeIt",
                  {{'C', 96, 7}, {'B', 97}, {'C', 98, 10}, {'N', 100}, {'N', 100}, {'N', 100}, {'c', 100, 7},
                   {'B', 100}},
                  "C10@98 C7@100 N@100 N@100 N@100 B@100"},
        TransCase{"ChordOutOfTimeOrderClearsTheStepsBeforeIt",
                  {{'N', 10}, {'C', 96, 7}, {'B', 97}, {'N', 100}, {'N', 100}, {'N', 60}, {'N', 100}, {'c', 100, 7},
                   {'B', 100}},
                  "N@10 N@100 N@100 N@60 N@100 C7@100 B@100"},
        TransCase{"ParameterNumbersBeforeDataEntry",
                  {{'c', 10, 6}, {'c', 10, 101}, {'c', 10, 100}},
                  "C101@10 C100@10 C6@10"},
        // The song's own parameter runs keep their order, every data entry
        // with the selection the song gave it: a range closed by the null
        // RPN, an NRPN and an RPN at one tick, a written run beside them.
        TransCase{"SongParameterRunsKeepTheirOrder",
                  {{'C', 10, 6}, {'C', 10, 101}, {'C', 10, 100}, {'C', 20, 99}, {'C', 20, 98}, {'C', 20, 6},
                   {'C', 20, 101}, {'C', 20, 100}, {'C', 20, 6}, {'C', 20, 101}, {'C', 20, 100}, {'c', 20, 6},
                   {'c', 20, 101}},
                  "C6@10 C101@10 C100@10 C99@20 C98@20 C6@20 C101@20 C100@20 C6@20 C101@20 C100@20 C6@20 "
                  "C101@20"},
        // A selection a few ticks before a note that selects again is no
        // controller step: it stays.
        TransCase{"SelectionsBeforeANoteStay",
                  {{'C', 97, 101}, {'C', 97, 100}, {'C', 98, 99}, {'N', 100}, {'C', 100, 6}, {'C', 100, 101},
                   {'C', 100, 100}, {'C', 100, 99}},
                  "C101@97 C100@97 C99@98 C6@100 C101@100 C100@100 C99@100 N@100"},
        // A voice change a few ticks before a note whose tick holds the bank
        // selects of the next voice change: no bank select is a step, each
        // stays with its program change (the song's voice for the chord, the
        // row's after it).
        TransCase{"BankSelectsBeforeANoteStay",
                  {{'N', 90}, {'c', 97, 0}, {'c', 97, 32}, {'P', 98}, {'N', 100}, {'c', 100, 0}, {'c', 100, 32},
                   {'P', 101}, {'N', 102}},
                  "N@90 C0@97 C32@97 P@98 N@100 C0@100 C32@100 P@101 N@102"},
        // Every ordering applies in one block, each to its own kinds, also
        // after the first note's tick; data entries without a parameter
        // number and bank selects without a program keep their place.
        TransCase{"ProgramsAndParameterNumbersOfOneBlock",
                  {{'N', 0}, {'C', 10, 0}, {'N', 10}, {'P', 10}, {'C', 10, 32}, {'c', 20, 38}, {'c', 20, 99},
                   {'c', 20, 98}, {'C', 30, 6}, {'C', 40, 32}, {'C', 40, 0}},
                  "N@0 C0@10 C32@10 P@10 N@10 C99@20 C98@20 C38@20 C6@30 C32@40 C0@40"}),
    [](const ::testing::TestParamInfo<TransCase>& info) { return std::string(info.param.name); });

// A bank select of a tick that lies after every program change of that tick
// (a format-1 song merges the bank select of a later track behind the program
// change and volume of an earlier one) goes to just before the tick's last
// program change, whatever lies between; the bank selects keep their own
// order. One that some program change of its tick follows, or whose tick has
// none, stays.
INSTANTIATE_TEST_SUITE_P(
    SameTickBankSelects, TransOrdering,
    ::testing::Values(
        TransCase{"ProgramVolumeThenBank",
                  {{'P', 10}, {'C', 10, 7}, {'C', 10, 0}, {'C', 10, 32}},
                  "C0@10 C32@10 P@10 C7@10"},
        TransCase{"ProgramVolumeThenBankOnTheFirstNotesTick",
                  {{'P', 0}, {'C', 0, 7}, {'N', 0}, {'C', 0, 0}, {'C', 0, 32}},
                  "C0@0 C32@0 P@0 C7@0 N@0"},
        TransCase{"NoteBetweenProgramAndBank",
                  {{'N', 0}, {'P', 10}, {'N', 10}, {'C', 10, 0}, {'C', 10, 32}},
                  "N@0 C0@10 C32@10 P@10 N@10"},
        TransCase{"EachTickTakesItsOwnBank",
                  {{'P', 10}, {'C', 10, 7}, {'C', 10, 0}, {'N', 15}, {'P', 20}, {'C', 20, 10}, {'C', 20, 32},
                   {'N', 20}},
                  "C0@10 P@10 C7@10 N@15 C32@20 P@20 C10@20 N@20"},
        TransCase{"BankAlreadyBeforeTheProgram",
                  {{'C', 10, 0}, {'C', 10, 32}, {'C', 10, 7}, {'P', 10}},
                  "C0@10 C32@10 C7@10 P@10"},
        TransCase{"MsbBeforeLsbAfterTheProgram",
                  {{'C', 10, 0}, {'P', 10}, {'C', 10, 7}, {'C', 10, 32}},
                  "C0@10 C32@10 P@10 C7@10"},
        TransCase{"MovedBankSelectsKeepTheirOrder",
                  {{'P', 10}, {'C', 10, 32}, {'C', 10, 7}, {'C', 10, 0}},
                  "C32@10 C0@10 P@10 C7@10"},
        TransCase{"BankBeforeALaterProgramOfTheTickStays",
                  {{'P', 10}, {'C', 10, 7}, {'C', 10, 0}, {'C', 10, 10}, {'P', 10}},
                  "P@10 C7@10 C0@10 C10@10 P@10"},
        TransCase{"BankAfterTheLastOfTwoProgramsGoesBeforeIt",
                  {{'P', 10}, {'C', 10, 7}, {'C', 10, 0}, {'C', 10, 10}, {'P', 10}, {'C', 10, 7}, {'C', 10, 32}},
                  "P@10 C7@10 C0@10 C10@10 C32@10 P@10 C7@10"},
        TransCase{"BankOnATickWithoutProgramStays",
                  {{'P', 5}, {'C', 10, 0}, {'C', 10, 32}, {'C', 10, 7}, {'P', 20}},
                  "P@5 C0@10 C32@10 C7@10 P@20"}),
    [](const ::testing::TestParamInfo<TransCase>& info) { return std::string(info.param.name); });

TEST(TransMgr, MasterTrackKeepsItsOrder) {
    CArticWrk wrk;
    CArticWrkBlk* master = wrktest::AddBlock(wrktest::AddTrack(wrk, 0));
    TransFill(master, {{'C', 10, 6}, {'C', 10, 101}, {'B', 17}, {'N', 20}, {'B', 20}, {'N', 30}, {'P', 30}});
    CArticTransMgr mgr(&wrk, nullptr, nullptr);
    ASSERT_EQ(mgr.EditToWrk(), 0);
    EXPECT_EQ(TransRows(master), "C6@10 C101@10 B@17 N@20 B@20 N@30 P@30");
}

TEST(TransMgr, OutPositionsAreRemovedOnceAndTransferNeedsHost) {
    CArticWrk wrk;
    CArticTransMgr mgr(&wrk, nullptr, nullptr);
    POSITION a = reinterpret_cast<POSITION>(uintptr_t(0x10)), b = reinterpret_cast<POSITION>(uintptr_t(0x20));
    mgr.GetOutPosList()->AddTail(new CArticPos(a, b, nullptr));
    mgr.GetOutPosList()->AddTail(new CArticPos(a, b, nullptr));
    EXPECT_EQ(mgr.DelOutPos(a, nullptr), 1);
    EXPECT_EQ(mgr.DelOutPos(a, b), 0);
    EXPECT_EQ(mgr.GetOutPosList()->GetCount(), 1);
    POSITION trk = nullptr;
    EXPECT_EQ(mgr.ConvToCEditorRep(&trk, nullptr, nullptr), 1);  // no host
}

}  // namespace
