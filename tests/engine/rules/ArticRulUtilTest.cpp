/*
 * Checks the operand helpers of the rule loader against one hand-worked token table. DivParam and
 * DivOperand split a token into name, number, member, member number, value, text and kind.
 * GetMemberNum cuts a trailing member number after a point. GetArgType turns those parts into an
 * argument mask for a set and, when asked, declares output variables in it, so each mask test runs
 * DivParam first and feeds its parts on. The last tests cover CArticRulElm assignment and the
 * growth steps of GrownSize.
 */
#include <gtest/gtest.h>

#include "RulesFixture.h"
#include "engine/rules/ArticRulUtil.h"

using namespace rultest;

namespace {

// One row per token: rc is the expected return code, and the rest are the parts DivParam should
// write, with -1 or an empty string where the token has none; in the rows, kind is 1 for constants
// and bare words, 2 for underscore variables and 4 for ampersand outputs.
struct DivCase {
    const char* token;
    int rc;
    const char* name;
    int number;
    const char* member;
    int memberNum;
    double value;
    const char* str;
    int kind;
};

// A token DivParam refuses; its parts are not looked at.
constexpr DivCase Rejected(const char* token) { return {token, 1, "", -1, "", -1, 0.0, "", 0}; }

// Worked out by hand from the token grammar.
const DivCase kDivCases[] = {
    {"$1F", 0, "", -1, "", -1, 31.0, "", 1},
    Rejected("$"),
    Rejected("$1G"),
    {"12", 0, "", -1, "", -1, 12.0, "", 1},
    {"-3", 0, "", -1, "", -1, -3.0, "", 1},
    {"+0.5", 0, "", -1, "", -1, 0.5, "", 1},
    {".25", 0, "", -1, "", -1, 0.25, "", 1},
    Rejected("1-"),
    Rejected("3+4"),
    {"_val3", 0, "val", 3, "", -1, 0.0, "", 2},
    {"_val010", 0, "val", 8, "", -1, 0.0, "", 2},  // a leading 0 reads as octal
    Rejected("_val08"),
    Rejected("_val-1"),
    Rejected("__val1"),
    Rejected("&val1"),
    {"&_val1", 0, "val", 1, "", -1, 0.0, "", 4},
    {"&_evnt3", 0, "evnt", 3, "", -1, 0.0, "", 4},
    {"_thisEvnt", 0, "thisEvnt", -1, "", -1, 0.0, "", 2},
    Rejected("_thisEvnt.Prob"),
    {"_thisEvnt.Prob3", 0, "thisEvnt", -1, "Prob", 3, 0.0, "", 2},
    {"_evnt2.Cre127", 0, "evnt", 2, "Cre", 127, 0.0, "", 2},
    {"_evnt12.Time", 0, "evnt", 12, "Time", -1, 0.0, "", 2},
    {"_evnt1.WrkPre", 0, "evnt", 1, "WrkPre", -1, 0.0, "", 2},
    {"2/1/0", 0, "", -1, "", -1, 0.0, "2/1/0", 1},
    {"\"Key\"", 0, "", -1, "", -1, 0.0, "\"Key\"", 1},
    {"\"a1\"7", 0, "", -1, "", -1, 0.0, "\"a1\"", 1},  // the digits after the quote are dropped
    {"Mstr", 0, "Mstr", -1, "", -1, 0.0, "", 1},
    {"val12", 0, "val", 12, "", -1, 0.0, "", 1},
    Rejected(""),
};

// The parts a token was taken apart into, against the table's row.
void ExpectDivParts(const DivCase& c, const CString& name, int number, const CString& member, int memberNum,
                    double value, const CString& str, int kind) {
    // Each check is tagged with the token, so a failing row can be found in the table.
    EXPECT_EQ(name, c.name) << c.token;
    EXPECT_EQ(number, c.number) << c.token;
    EXPECT_EQ(member, c.member) << c.token;
    EXPECT_EQ(memberNum, c.memberNum) << c.token;
    EXPECT_DOUBLE_EQ(value, c.value) << c.token;
    EXPECT_EQ(str, c.str) << c.token;
    EXPECT_EQ(kind, c.kind) << c.token;
}

}  // namespace

TEST(DivParam, TokenTable) {
    for (const DivCase& c : kDivCases) {
        CExString token(c.token), name, member, str;
        // The outputs start at 99, so a part that DivParam leaves unwritten fails its row instead
        // of passing on a leftover value.
        int number = 99, memberNum = 99, kind = 99;
        double value = 99.0;
        int rc = CArticRulUtil::DivParam(token, name, number, member, memberNum, value, str, kind);
        // ASSERT ends the whole loop at the first wrong return code, so the later rows are not
        // checked until that row passes.
        ASSERT_EQ(rc, c.rc) << c.token;
        if (rc != 0) continue;
        ExpectDivParts(c, name, number, member, memberNum, value, str, kind);
    }
}

// The loaders' form reads the same parts and leaves its token whole, where
// DivParam cuts a member number off (the rest as GetMemberNum leaves it).
TEST(DivParam, DivOperandGivesTheSamePartsAndKeepsTheToken) {
    for (const DivCase& c : kDivCases) {
        const CString token(c.token);
        CExString name, member, str;
        int number = 99, memberNum = 99, kind = 99;
        double value = 99.0;
        ASSERT_EQ(CArticRulUtil::DivOperand(token, name, number, member, memberNum, value, str, kind), c.rc)
            << c.token;
        // The token is const and is compared after every call, refused ones included, which shows
        // that DivOperand never changes it.
        EXPECT_EQ(token, c.token);
        if (c.rc != 0) continue;
        ExpectDivParts(c, name, number, member, memberNum, value, str, kind);
    }
    // _evnt2.Cre127 shows the one difference: DivParam strips 127 from its own token and leaves
    // _evnt2.Cre.
    CExString cut("_evnt2.Cre127"), name, member, str;
    int number, memberNum, kind;
    double value;
    ASSERT_EQ(CArticRulUtil::DivParam(cut, name, number, member, memberNum, value, str, kind), 0);
    EXPECT_EQ(cut, "_evnt2.Cre");
}

TEST(GetMemberNum, CutsTrailingNumberAfterPoint) {
    struct Case {
        const char* token;
        int rc;
        int memberNum;
        const char* rest;
    } cases[] = {
        {"_evnt1.Prob12", 1, 12, "_evnt1.Prob"},
        {"_evnt1.Prob010", 1, 8, "_evnt1.Prob"},
        {"_evnt1.Prob08", 0, 77, "_evnt1.Prob08"},  // not read completely: unchanged
        {"-0.5", 0, -1, "-0.5"},                    // a plain number
        {".5", 0, 77, ".5"},                        // point in first place
        {"_val12", 0, 77, "_val12"},                // no point
        {"_evnt1.Key", 0, 77, "_evnt1.Key"},
    };
    for (const Case& c : cases) {
        CExString token(c.token);
        // 77 marks memberNum as untouched. Only the two cut cases (12, and 010 read in octal as 8)
        // and the plain number -0.5, which is set to -1, change it; 08 is not a complete octal
        // number, so it is left whole.
        int memberNum = 77;
        EXPECT_EQ(CArticRulUtil::GetMemberNum(token, memberNum), c.rc) << c.token;
        EXPECT_EQ(memberNum, c.memberNum) << c.token;
        EXPECT_EQ(token, c.rest) << c.token;
    }
}

// Mask returns -1 if GetArgType never writes the mask. A nonzero define lets an ampersand output
// be created in the set, and rc receives GetArgType's own return.
struct MaskFixture : SetFixture {
    // Takes the token apart and classifies it against the set.
    int Mask(const char* text, int define = 0, int* rc = nullptr) {
        CExString token(text), name, member, str;
        int number, memberNum, kind;
        double value;
        EXPECT_EQ(CArticRulUtil::DivParam(token, name, number, member, memberNum, value, str, kind), 0) << text;
        int mask = -1;
        int r = CArticRulUtil::GetArgType(set, name, number, member, memberNum, value, str, kind, define, mask);
        if (rc) *rc = r;
        return mask;
    }
};

TEST_F(MaskFixture, MasksOfOperands) {
    // The set gets value variables 1 and 8, event 2, and text, array and VAry variables numbered
    // 1; any other number classifies as undeclared.
    NewVal(1);
    NewVal(8);
    NewEvnt(2);
    set->SetDataStr(new CArticRulDataStr(set, 1));
    set->SetDataAry(new CArticRulDataAry(set, 1));
    set->SetDataVAry(new CArticRulDataVAry(set, 1));
    struct Case {
        const char* token;
        int mask;
    } cases[] = {
        {"$1F", ARG_NUM},
        {"-0.5", ARG_NUM},
        {"2/1/0", ARG_STR},
        {"\"txt\"", ARG_STR},
        {"_val1", ARG_VAL},
        {"_val010", ARG_VAL},  // value variable 8
        {"_val9", 0},  // undeclared: passes every position
        {"_str1", ARG_STRVAR},
        {"_ary1", ARG_ARY},
        {"_vary1", ARG_VARY},
        {"_exv1", 0},
        {"_thisEvnt", ARG_EVNT},
        {"_evnt7.AllPre", ARG_EVNT},  // event variables are not looked up
        {"_thisEvnt.Prob3", ARG_MEMBER},
        {"_evnt2.Key", ARG_MEMBER},
        {"_evnt2.Foo", 0},
        {"&_val5", ARG_VAL_OUT},
        {"&_str5", ARG_STRVAR_OUT},
        {"&_ary5", ARG_ARY_OUT},
        {"&_vary5", ARG_VARY_OUT},
        {"&_evnt5", ARG_EVNT_OUT},
        {"&_exv5", 0},
        {"Mstr", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Mask(c.token), c.mask) << c.token;
    // Without define nothing was declared.
    EXPECT_EQ(set->GetDataVal(5), nullptr);
}

TEST_F(MaskFixture, OutputDeclaresOnceAndRefusesTheSecond) {
    int rc = -1;
    // With define 1, the first &_val5 creates value variable 5 in the set as a CArticRulDataVal
    // and returns 0.
    EXPECT_EQ(Mask("&_val5", 1, &rc), ARG_VAL_OUT);
    EXPECT_EQ(rc, 0);
    CArticRulDataVal* v = set->GetDataVal(5);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->GetClassNameA(), "CArticRulDataVal");
    EXPECT_EQ(v->GetDataNo(), 5u);
    // The same output declared a second time still gets its mask, but the call returns 1.
    EXPECT_EQ(Mask("&_val5", 1, &rc), ARG_VAL_OUT);
    EXPECT_EQ(rc, 1);  // declared twice
    // Once declared, a plain read of _val5 classifies as ARG_VAL rather than 0.
    EXPECT_EQ(Mask("_val5"), ARG_VAL);

    // Event outputs are created too, with no note at index 0; arrays, VArys and texts follow the
    // same path.
    EXPECT_EQ(Mask("&_evnt4", 1, &rc), ARG_EVNT_OUT);
    ASSERT_NE(set->GetDataEvnt(4), nullptr);
    EXPECT_EQ(set->GetDataEvnt(4)->GetEvnt(0), nullptr);
    EXPECT_EQ(Mask("&_ary2", 1), ARG_ARY_OUT);
    EXPECT_STREQ(set->GetDataAry(2)->GetClassNameA(), "CArticRulDataAry");
    EXPECT_EQ(Mask("&_vary2", 1), ARG_VARY_OUT);
    EXPECT_EQ(Mask("&_str2", 1), ARG_STRVAR_OUT);
    EXPECT_NE(set->GetDataStr(2), nullptr);
}

TEST(GetArgType, WithoutSetOnlyConstantsCount) {
    struct Case {
        const char* token;
        int mask;
    } cases[] = {{"5", ARG_NUM}, {"\"a\"", ARG_STR}, {"_val1", 0}, {"&_val1", 0}, {"_thisEvnt", 0}};
    // Without a set, variables and outputs get mask 0 while the call still returns 0, even with
    // define 1; only number and text constants are classified.
    for (const Case& c : cases) {
        CExString token(c.token), name, member, str;
        int number, memberNum, kind, mask = -1;
        double value;
        ASSERT_EQ(CArticRulUtil::DivParam(token, name, number, member, memberNum, value, str, kind), 0);
        EXPECT_EQ(CArticRulUtil::GetArgType(nullptr, name, number, member, memberNum, value, str, kind, 1, mask), 0);
        EXPECT_EQ(mask, c.mask) << c.token;
    }
}

TEST(RulElm, AssignmentDeepCopiesNestedListAndKeepsOwnWhenSourceHasNone) {
    CArticRulElm src;
    src.Set(nullptr, kElmPlain, kSignMul, 0, 2.5, "\"t\"", List({Num(1), Num(2)}));
    CArticRulElm dst;
    // Assignment copies sign, plus flag, value and text, and builds a new nested list with new
    // elements instead of sharing the source's.
    dst = src;
    EXPECT_EQ(dst.GetSign(), kSignMul);
    EXPECT_EQ(dst.GetPlus(), 0);
    EXPECT_EQ(dst.GetData(), 2.5);
    EXPECT_EQ(dst.GetStrData(), "\"t\"");
    ASSERT_NE(dst.GetRulElmList(), nullptr);
    EXPECT_NE(dst.GetRulElmList(), src.GetRulElmList());
    EXPECT_EQ(dst.GetRulElmList()->GetCount(), 2);
    EXPECT_NE(dst.GetRulElmList()->GetHead(), src.GetRulElmList()->GetHead());

    CArticRulElm plain;
    CArticRulElmList* own = dst.GetRulElmList();
    // A source without a nested list does not clear the target: dst keeps the list it already
    // owns.
    dst = plain;
    EXPECT_EQ(dst.GetRulElmList(), own);
}

TEST(RulUtil, GrownSizeStepsOfFive) {
    // Worked values: 7 grows to 10, 10 to 15 and 0 to 5, the next multiple of five above the
    // second argument; 3 fits within 20, so the first argument comes back unchanged.
    EXPECT_EQ(CArticRulUtil::GrownSize(0, 7), 10);
    EXPECT_EQ(CArticRulUtil::GrownSize(10, 10), 15);
    EXPECT_EQ(CArticRulUtil::GrownSize(0, 0), 5);
    EXPECT_EQ(CArticRulUtil::GrownSize(20, 3), 20);
}
