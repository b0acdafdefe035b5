// The walk by event number of a set-major run keeps the notes one set
// visited for the sets after it: an edit of the work data, between two runs
// or made while a set walks, must show in the notes the later walks visit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RulSetFixture.h"
#include "engine/expressions/ArticExp.h"
#include "engine/loaders/ArticLoadMgr.h"
#include "engine/rules/ArticCreExpMgr.h"

using namespace rultest;

namespace {

// Takes every text and can edit the work data once, when it is handed a chosen text.
struct EditingReceiver : CArticExpReceiver {
    std::vector<std::string> texts;
    std::string editAt;
    std::function<void()> edit;
    int LoadExpEvnt(CString text, ULONG evntNo, CArticExpTrk*, CArticExpBlk* blk) override {
        texts.push_back(text.str());
        blk->AddTail(new CArticExpEvnt(blk, evntNo));
        if (edit && texts.back() == editAt) {
            edit();
            edit = nullptr;
        }
        return 0;
    }
    // "set:note" for each text, e.g. "2:3" for set 2 fired on note 3.
    std::vector<std::string> Visits() const {
        std::vector<std::string> out;
        for (const std::string& t : texts) out.push_back(t.substr(23, 1) + ":" + t.substr(20, 1));
        return out;
    }
};

struct WalkRun {
    ErrList errors;
    CArticWrk wrk;
    CArticRul rul{&wrk};
    CArticExp exp;
    CArticLoadMgr loader{&wrk, &rul};
    CArticCreExpMgr mgr{&wrk, &exp, &rul};
    EditingReceiver receiver;
    CArticWrkTrk* part = nullptr;
    CArticWrkBlk* partBlk = nullptr;
    std::vector<CArticWrkEvnt*> n;

    // Track 1 (selected) holds notes 1 to 4; set 1 and set 2 each fire on
    // every note it visits, walking the numbers in the directions given.
    void SetUpRun(int dir1, int dir2) {
        wrktest::AddBlock(wrktest::AddTrack(wrk, 0, 0));
        part = wrktest::AddTrack(wrk, 1);
        partBlk = wrktest::AddBlock(part);
        for (int i = 0; i < 4; ++i) n.push_back(wrktest::AddNote(partBlk, ULONG(i + 1), INT64(480 * i), BYTE(60 + i)));
        const std::string d1 = "#dir:" + std::to_string(dir1), d2 = "#dir:" + std::to_string(dir2);
        CStringList lines;
        RulSetTest::Lines({"#init:", "#procNest:1", "#set:1", d1.c_str(), "#prob:1", "#exp1:CArticExpDurAbs(1{_thisEvnt}, 1)",
               "#set:2", d2.c_str(), "#prob:1", "#exp1:CArticExpDurAbs(1{_thisEvnt}, 2)"},
              lines);
        ASSERT_EQ(loader.LoadRul(lines), 0);
        ASSERT_EQ(rul.GetProcNest(), 1);
        mgr.SetProcDialog(&receiver);
    }
    CArticWrkEvnt* AddNote(ULONG no, INT64 time) { return wrktest::AddNote(partBlk, no, time, BYTE(59 + no)); }
};

using Visits = std::vector<std::string>;

}  // namespace

// Edits made by the step of set 2 (the receiver taking a text of it, after
// set 1 walked every note without an edit): the notes still ahead are found
// as they are now, in either direction.
TEST(CreExpWalk, EditDuringAWalkShowsInTheNotesStillAhead) {
    struct Case {
        const char* name;
        int dir1, dir2;
        const char* editAt;  // the text of set 2 whose hand-on edits
        std::function<void(WalkRun&)> edit;
        Visits set2;  // the visits of set 2, in order
    };
    const auto unnote = [](int i) { return [i](WalkRun& t) { t.n[size_t(i)]->SetStatus(0x80); }; };
    const std::vector<Case> cases = {
        {"no edit, set 2 downward", 0, 1, "", nullptr, {"2:4", "2:3", "2:2", "2:1"}},
        {"note 3 stops being a note", 0, 0, "CArticExpDurAbs(1{:w1},2)", unnote(2), {"2:1", "2:2", "2:4"}},
        {"note 2 stops being a note, downward", 0, 1, "CArticExpDurAbs(1{:w4},2)", unnote(1), {"2:4", "2:3", "2:1"}},
        {"a note is added after the others", 0, 0, "CArticExpDurAbs(1{:w2},2)",
         [](WalkRun& t) { t.AddNote(5, 1920); }, {"2:1", "2:2", "2:3", "2:4", "2:5"}},
        {"a note is added while the last one runs", 0, 0, "CArticExpDurAbs(1{:w4},2)",
         [](WalkRun& t) { t.AddNote(5, 1920); }, {"2:1", "2:2", "2:3", "2:4", "2:5"}},
        {"the track is no longer selected", 0, 0, "CArticExpDurAbs(1{:w2},2)",
         [](WalkRun& t) { t.part->SetSelTrk(0); }, {"2:1", "2:2"}},
    };
    for (const Case& c : cases) {
        WalkRun t;
        t.SetUpRun(c.dir1, c.dir2);
        if (::testing::Test::HasFatalFailure()) return;
        t.receiver.editAt = c.editAt;
        if (c.edit) t.receiver.edit = [&t, &c] { c.edit(t); };
        EXPECT_EQ(t.mgr.CalcProb(), 0) << c.name;
        Visits set2;
        for (const std::string& v : t.receiver.Visits())
            if (v[0] == '2') set2.push_back(v);
        EXPECT_EQ(set2, c.set2) << c.name;
        EXPECT_EQ(t.receiver.edit, nullptr) << c.name << ": the edit was made";
    }
}

// Each run finds the work data as the last edits left it, though the
// notes of the run before were walked without an edit.
TEST(CreExpWalk, SecondRunFindsTheEditsMadeSinceTheFirst) {
    WalkRun t;
    t.SetUpRun(0, 0);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto& mgr = t.mgr;
    auto& receiver = t.receiver;
    auto& n = t.n;
    ASSERT_EQ(mgr.Create(), 0);
    EXPECT_EQ(receiver.Visits(), (Visits{"1:1", "1:2", "1:3", "1:4", "2:1", "2:2", "2:3", "2:4"}));

    n[1]->SetStatus(0x80);
    t.AddNote(5, 1920);
    receiver.texts.clear();
    ASSERT_EQ(mgr.Create(), 0);
    EXPECT_EQ(receiver.Visits(), (Visits{"1:1", "1:3", "1:4", "1:5", "2:1", "2:3", "2:4", "2:5"}));
    EXPECT_DOUBLE_EQ(n[1]->GetProb(1), 0.0);

    n[1]->SetStatus(0x90);
    n[3]->SetStatus(0xB0);
    receiver.texts.clear();
    ASSERT_EQ(mgr.Create(), 0);
    EXPECT_EQ(receiver.Visits(), (Visits{"1:1", "1:2", "1:3", "1:5", "2:1", "2:2", "2:3", "2:5"}));
}
