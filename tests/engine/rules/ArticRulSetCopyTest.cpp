// A copy of a set makes every built-in call again by its class: the class of
// each call, and the maker entered for that class when the copy is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RulSetFixture.h"
#include "engine/builtins/ArticSrchValue.h"
#include "engine/rules/ArticSrchEvnt.h"
#include "engine/rules/ArticSrchUtil.h"

using rultest::RulSetTest;

namespace {

// Calls of several classes, two of them of one class.
const std::initializer_list<const char*> kMixedCallsSet = {
    "#set:12",
    "#func1:CArticSrchGetNoteInfo( _thisEvnt, 6, &_val1)",
    "#func2:CArticSrchValLess( _val1, 3, &_val2)",
    "#func3:CArticSrchValCmp( _val1, 1, 0, &_val3)",
    "#func4:CArticSrchGetNoteInfo( _thisEvnt, 3, &_val4)",
    "#func5:CArticSrchBreak( _val2)",
    "#prob:1",
};

// Each call of a set in list order: its class and number.
std::vector<std::string> CallsOf(const CArticRulSet& set) {
    std::vector<std::string> out;
    for (POSITION p = set.GetSrchEvntList()->GetHeadPosition(); p;) {
        const CArticSrchEvnt* call = set.GetSrchEvntList()->GetNext(p);
        out.push_back(std::string(call->GetClassNameA()) + "#" + std::to_string(call->GetEvntNo()));
    }
    return out;
}

int g_copyMakerCalls = 0;
CArticSrchEvnt* CountingValLess(CArticRulSet* set, ULONG funcNo, CArticRulElm* const* elms) {
    ++g_copyMakerCalls;
    return ArticSrchMake<CArticSrchValLess, 3>(set, funcNo, elms);
}

}  // namespace

TEST_F(RulSetTest, CopiesMakeEveryCallByItsClassAndTheMakerEnteredNow) {
    ASSERT_EQ(Load(kMixedCallsSet), 0);
    const std::vector<std::string> source = CallsOf(*set);
    ASSERT_EQ(source.size(), 5u);
    // Copies one after the other (the later ones find the classes met before).
    for (int round = 0; round < 3; ++round) {
        CArticRulSet copy(&rul, &wrk);
        copy = *set;
        EXPECT_EQ(CallsOf(copy), source) << round;
    }
    // A maker entered between two copies makes the next copy's calls of its class.
    g_copyMakerCalls = 0;
    ASSERT_EQ(CArticSrchUtil::SetMaker("CArticSrchValLess", &CountingValLess), 0);
    {
        CArticRulSet copy(&rul, &wrk);
        copy = *set;
        EXPECT_EQ(CallsOf(copy), source);
    }
    ASSERT_EQ(CArticSrchUtil::SetMaker("CArticSrchValLess", nullptr), 0);
    EXPECT_EQ(g_copyMakerCalls, 1);
}
