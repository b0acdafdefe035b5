// The expression texts of a firing note: a line that is not made leaves
// everything its rendering would have left (reports, error flags, fresh
// numbers), and the reports of a line come in the order of its rendering,
// then its condition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RulSetFixture.h"
#include "engine/rules/ArticRulDataEvnt.h"

using namespace rultest;

namespace {

// How many reports name the variable (its detail holds "ﾙｰﾙ・ﾃﾞｰﾀ = name  ").
int ReportsNaming(const std::vector<std::string>& details, const std::string& name) {
    int n = 0;
    for (const std::string& d : details)
        if (d.find("ﾙｰﾙ・ﾃﾞｰﾀ = " + name + " ") != std::string::npos) ++n;
    return n;
}

}  // namespace

TEST_F(RulSetTest, LineNotMadeStillLeavesWhatItsRenderingLeaves) {
    struct UnmadeCase {
        const char* line;
        const char* made;      // the text when its condition holds ("" when none)
        int divReports;        // reports naming val2 (a division by zero)
        bool fingerFlag;       // the note's error flag raised by a fingering member
        ULONG freshNumbers;    // numbers taken by an output value array
    };
    const UnmadeCase cases[] = {
        // An argument whose value divides by zero reports, made or not.
        {"#exp1:_val9:CArticExpDurAbs(1{_thisEvnt}, _val2)", "CArticExpDurAbs(1{:w1}, 0)", 1, false, 0},
        // A fingering member of a note without fingering raises its error flag.
        {"#exp1:_val9:CArticExpDebug_i(1{_thisEvnt}, _thisEvnt.Gen)", "CArticExpDebug_i(1{:w1}, 0)", 0, true, 0},
        // An output value array after a note array takes one number per note.
        {"#exp1:_val9:CArticExpDel(_ary1, &_vary2)", "", 0, false, 2},
        // Nothing to leave: a quiet line.
        {"#exp1:_val9:CArticExpDurAbs(1{_thisEvnt}, _val3, _thisEvnt.Key)", "CArticExpDurAbs(1{:w1}, 0, 61)", 0,
         false, 0},
    };
    AddNotes({100, 90});
    rul.SetRul(&rul);  // its own main program: fresh numbers come from it
    for (const double cond : {0.0, 1.0}) {
        for (const UnmadeCase& c : cases) {
            const std::string condLine = std::string("#val9:") + (cond > 0 ? "1" : "0");
            // The note array is made by the call that fills it (not run here).
            ASSERT_EQ(Load({"#set:1", condLine.c_str(), "#val3:0", "#val2:10 / _val3",
                            "#func1:CArticSrchGetArrayEvntAry( &_ary1, &_val8)", c.line}),
                      0)
                << c.line;
            CArticRulDataAry* ary = set->GetDataAry(1);
            if (ary) {
                ary->SetDataEvnt(0, notes[0]);
                ary->SetDataEvnt(1, notes[1]);
            }
            notes[0]->SetErr(1, 0);
            rul.SetEvntCount(0);
            CArticErr::Clear();
            set->SetWrkEvnt(notes[0]);

            CStringList texts;
            int master = -1;
            set->GetExpEvnt(texts, &master);
            const std::vector<std::string> details = Details();
            EXPECT_EQ(ReportsNaming(details, "val2"), c.divReports) << c.line << " cond " << cond;
            EXPECT_EQ(notes[0]->GetErr(1), c.fingerFlag ? 1 : 0) << c.line << " cond " << cond;
            EXPECT_EQ(rul.GetEvntCount(), c.freshNumbers) << c.line << " cond " << cond;
            if (cond > 0 && *c.made) {
                EXPECT_EQ(Texts(texts), std::vector<std::string>{c.made}) << c.line;
            } else if (cond == 0) {
                EXPECT_TRUE(texts.IsEmpty()) << c.line;
            }
        }
    }
}

TEST_F(RulSetTest, LineReportsItsRenderingBeforeItsCondition) {
    // The condition divides by zero (so is not made) and so does the argument:
    // the argument's report comes first, as the text is rendered first.
    ASSERT_EQ(Load({"#set:1", "#val3:0", "#val1:1 / _val3", "#val2:10 / _val3",
                    "#exp1:_val1:CArticExpDurAbs(1{_thisEvnt}, _val2)"}),
              0);
    AddNotes({100});
    CArticErr::Clear();
    set->SetWrkEvnt(notes[0]);
    CStringList texts;
    EXPECT_EQ(set->GetExpEvnt(texts), 1);
    const std::vector<std::string> details = Details();
    size_t val2At = details.size(), val1At = details.size();
    for (size_t i = 0; i < details.size(); ++i) {
        if (val2At == details.size() && ReportsNaming({details[i]}, "val2")) val2At = i;
        if (val1At == details.size() && ReportsNaming({details[i]}, "val1")) val1At = i;
    }
    ASSERT_LT(val2At, details.size());
    ASSERT_LT(val1At, details.size());
    EXPECT_LT(val2At, val1At);
    EXPECT_EQ(ReportsNaming(details, "val1"), 1);
    EXPECT_EQ(ReportsNaming(details, "val2"), 1);
}
