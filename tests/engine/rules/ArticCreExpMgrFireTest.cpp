// Firing a set on a note: the record the note keeps holds the texts of that
// fire only, also after a fire whose record the note could not take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RulSetFixture.h"
#include "engine/expressions/ArticExp.h"
#include "engine/loaders/ArticLoadMgr.h"
#include "engine/rules/ArticCreExpMgr.h"
#include "engine/rules/ArticPrmExp.h"

using namespace rultest;

// Takes every text, leaves one expression in the block and keeps the texts.
struct FireRecorder : CArticExpReceiver {
    std::vector<std::string> texts;
    int LoadExpEvnt(CString text, ULONG evntNo, CArticExpTrk*, CArticExpBlk* blk) override {
        texts.push_back(text.str());
        blk->AddTail(new CArticExpEvnt(blk, evntNo));
        return 0;
    }
};

namespace {

std::vector<std::string> KeptTexts(const CArticPrmExp* rec) {
    std::vector<std::string> out;
    if (!rec) return out;
    const CStringList& list = *rec->GetExpStrList();
    for (POSITION p = list.GetHeadPosition(); p;) out.push_back(list.GetNext(p).str());
    return out;
}

}  // namespace

struct FireTest : RulSetTest {
    CArticExp exp;
    CArticLoadMgr loader{&wrk, &rul};
    CArticCreExpMgr mgr{&wrk, &exp, &rul};
    FireRecorder recorder;
};

TEST_F(FireTest, RecordHoldsTheTextsOfItsOwnFireOnly) {
    CStringList script;
    Lines({"#set:1", "#prob:1", "#exp1:CArticExpDurAbs(1{_thisEvnt}, 10)", "#exp2:CArticExpDurAbs(1{_thisEvnt}, 11)",
           "#set:2", "#prob:1", "#exp1:CArticExpDurAbs(1{_thisEvnt}, 20)",
           "#set:3", "#prob:1", "#exp1:CArticExpDurAbs(1{_thisEvnt}, 30)"},
          script);
    ASSERT_EQ(loader.LoadRul(script), 0);
    wrktest::AddBlock(wrktest::AddTrack(wrk, 0, 0));
    CArticWrkBlk* b = wrktest::AddBlock(wrktest::AddTrack(wrk, 1));
    CArticWrkEvnt* note = wrktest::AddNote(b, 1, 0, 60);
    CArticWrkEvnt* other = wrktest::AddNote(b, 2, 480, 62);
    mgr.SetProcDialog(&recorder);
    // The master track 0 and the note's track 1, one block each, to take the texts.
    for (ULONG t = 0; t < 2; ++t) {
        auto* trk = new CArticExpTrk(&exp, t, ULONG(-2), ULONG(-1));
        exp.AddTail(trk);
        trk->AddTail(new CArticExpBlk(trk, 0));
    }

    // Set 1 renumbered past what a note keeps results for: its texts are
    // handed on, but the note keeps no record of them.
    const ULONG beyond = CArticWrkEvnt::kSetLimit;
    for (POSITION p = rul.GetHeadPos(); p;) {
        CArticRulSet* set = rul.GetNext(p);
        if (set && set->GetSetNo() == 1) set->SetSetNo(int(beyond));
    }
    EXPECT_EQ(mgr.SetPrmExp(note, beyond), 0);
    EXPECT_EQ(note->GetPrmExp(beyond), nullptr);
    // A set firing after it on the same note, and one with no text on
    // another, each keep exactly their own.
    EXPECT_EQ(mgr.SetPrmExp(note, 2), 0);
    EXPECT_EQ(KeptTexts(note->GetPrmExp(2)), std::vector<std::string>{"CArticExpDurAbs(1{:w1}, 20)"});
    EXPECT_EQ(mgr.SetPrmExp(other, 3), 0);
    EXPECT_EQ(KeptTexts(other->GetPrmExp(3)), std::vector<std::string>{"CArticExpDurAbs(1{:w2}, 30)"});
    EXPECT_EQ(KeptTexts(note->GetPrmExp(2)), std::vector<std::string>{"CArticExpDurAbs(1{:w1}, 20)"});
    EXPECT_EQ(recorder.texts, (std::vector<std::string>{"CArticExpDurAbs(1{:w1},10)", "CArticExpDurAbs(1{:w1},11)",
                                                        "CArticExpDurAbs(1{:w1},20)", "CArticExpDurAbs(1{:w2},30)"}));
}

// The per-note hand-on step taken on its own: each text reaches its track
// without its blanks (a master text without its suffix, on track 0) and the
// note keeps the texts as they were given; nothing to hand on is a failure.
namespace {

// The hand-on step is a hook for derived managers.
struct HandOnMgr : CArticCreExpMgr {
    using CArticCreExpMgr::CArticCreExpMgr;
    using CArticCreExpMgr::SetPrmExpOnWrkEvnt;
};

}  // namespace

TEST_F(FireTest, TextsHandedOnReachTheirTracksAndStayWithTheNote) {
    HandOnMgr mgr{&wrk, &exp, &rul};
    wrktest::AddBlock(wrktest::AddTrack(wrk, 0, 0));
    CArticWrkEvnt* note = wrktest::AddNote(wrktest::AddBlock(wrktest::AddTrack(wrk, 1)), 1, 0, 60);
    mgr.SetProcDialog(&recorder);
    CArticExpBlk* blocks[2] = {};
    for (ULONG t = 0; t < 2; ++t) {
        auto* trk = new CArticExpTrk(&exp, t, ULONG(-2), ULONG(-1));
        exp.AddTail(trk);
        blocks[t] = new CArticExpBlk(trk, 0);
        trk->AddTail(blocks[t]);
    }
    CStringList texts;
    texts.AddTail(CString("CArticExpDurAbs( 1{:w1}, 5)"));
    texts.AddTail(CString("CArticExpDurAbs(1{:w1}, 6), Mstr"));
    EXPECT_EQ(mgr.SetPrmExpOnWrkEvnt(note, 4, &texts, 0, nullptr), 0);
    EXPECT_EQ(recorder.texts, (std::vector<std::string>{"CArticExpDurAbs(1{:w1},5)", "CArticExpDurAbs(1{:w1},6)"}));
    EXPECT_EQ(blocks[0]->GetCount(), 1);
    EXPECT_EQ(blocks[1]->GetCount(), 1);
    EXPECT_EQ(KeptTexts(note->GetPrmExp(4)),
              (std::vector<std::string>{"CArticExpDurAbs( 1{:w1}, 5)", "CArticExpDurAbs(1{:w1}, 6), Mstr"}));

    CStringList none;
    EXPECT_EQ(mgr.SetPrmExpOnWrkEvnt(note, 5, &none, 0, nullptr), 1);
    EXPECT_EQ(mgr.SetPrmExpOnWrkEvnt(nullptr, 5, &texts, 0, nullptr), 1);
    EXPECT_EQ(recorder.texts.size(), 2u);
}
