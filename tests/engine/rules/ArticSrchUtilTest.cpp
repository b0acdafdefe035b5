/*
 * Tests the built-in search catalogue of CArticSrchUtil. A fixture file lists each entry's name,
 * its hex input and output masks and its base class; GetArgmentInfo and GetInfo must agree with it
 * row by row. Names outside the catalogue must return 1 and leave every output untouched. MakeEvnt
 * must build every entry and bind its own copies of the argument elements, so a clone rebuilt from
 * the class name, number and elements matches its source.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RulesFixture.h"
#include "engine/builtins/ArticSrchValue.h"
#include "engine/rules/ArticSrchBase.h"
#include "engine/rules/ArticSrchUtil.h"
#include "TestPaths.h"

using namespace rultest;

namespace {

// One line of the fixture: name, input masks, output masks, base class.
struct CatalogueRow {
    std::string name, base;
    std::vector<int> in, out;
};

// Splits a comma-separated field and reads each item as hex, so "3,1f" gives {3, 31}. A lone "-"
// stands for no masks, and an item that is not a number makes std::stoi throw.
std::vector<int> Masks(const std::string& field) {
    std::vector<int> masks;
    if (field == "-") return masks;
    std::stringstream ss(field);
    std::string item;
    while (std::getline(ss, item, ',')) masks.push_back(std::stoi(item, nullptr, 16));
    return masks;
}

// Each row is four whitespace-separated fields. Reading stops at the first incomplete row, and a
// missing file gives no rows, which the size check below catches.
std::vector<CatalogueRow> ReadCatalogue() {
    std::vector<CatalogueRow> rows;
    std::ifstream in(testpaths::Fixtures() + "/builtin_catalogue.txt");
    std::string name, ins, outs, base;
    while (in >> name >> ins >> outs >> base) rows.push_back({name, base, Masks(ins), Masks(outs)});
    return rows;
}

}  // namespace

TEST(SrchCatalogue, EveryNameWithItsMasks) {
    std::vector<CatalogueRow> rows = ReadCatalogue();
    // Row i is compared with GetInfo(i), so the fixture must list entries in catalogue index
    // order.
    ASSERT_EQ(rows.size(), size_t(CArticSrchUtil::kCount));
    int noOutput = 0, noInput = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const CatalogueRow& row = rows[i];
        CExString name(row.name.c_str());
        int inNum = -1, outNum = -1, in[8] = {}, out[8] = {};
        ASSERT_EQ(CArticSrchUtil::GetArgmentInfo(name, &inNum, in, &outNum, out), 0) << row.name;
        ASSERT_EQ(inNum, int(row.in.size())) << row.name;
        ASSERT_EQ(outNum, int(row.out.size())) << row.name;
        for (int k = 0; k < inNum; ++k) EXPECT_EQ(in[k], row.in[size_t(k)]) << row.name << " in " << k;
        for (int k = 0; k < outNum; ++k) EXPECT_EQ(out[k], row.out[size_t(k)]) << row.name << " out " << k;
        const ArticSrchInfo* info = CArticSrchUtil::GetInfo(int(i));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(std::string(info->name), row.name);
        EXPECT_EQ(std::string(info->base), row.base);
        noOutput += outNum == 0;
        noInput += inNum == 0;
    }
    // Pins the catalogue's shape: 30 entries take no output and 13 take no input.
    EXPECT_EQ(noOutput, 30);
    EXPECT_EQ(noInput, 13);
}

TEST(SrchCatalogue, NamesOutsideTheCatalogueWriteNothing) {
    // Matching is exact: a different case, a space before or after, a shortened name and the base
    // class names all fail.
    const char* names[] = {"CArticSrchLi",        "carticsrchlim",   "CArticSrchLIM", " CArticSrchLim",
                           "CArticSrchLim ",      "CArticSrchVal",   "CArticSrchIs",  "CArticSrchEvnt",
                           "CArticSrchSubRoutine", "CArticSrchProb", "CArticSrchProb2", "CArticSrchAddArrayEvnt",
                           ""};
    for (const char* n : names) {
        CExString name(n);
        // Only element 0 of each array is -7 and the rest are zero, so only element 0 is checked
        // for being left alone.
        int inNum = -7, outNum = -7, in[8] = {-7}, out[8] = {-7};
        EXPECT_EQ(CArticSrchUtil::GetArgmentInfo(name, &inNum, in, &outNum, out), 1) << n;
        EXPECT_EQ(inNum, -7);
        EXPECT_EQ(outNum, -7);
        EXPECT_EQ(in[0], -7);
        EXPECT_EQ(out[0], -7);
        // A non-null marker that is never dereferenced; the check below shows that MakeEvnt resets
        // the pointer to nullptr on failure.
        CArticSrchEvnt* made = reinterpret_cast<CArticSrchEvnt*>(0x1);
        CArticRulElmList empty;
        EXPECT_EQ(CArticSrchUtil::MakeEvnt(nullptr, name, 1, &empty, &made), 1) << n;
        EXPECT_EQ(made, nullptr);
    }
    CExString lim("CArticSrchLim");
    int inNum, outNum, in[8], out[8];
    EXPECT_EQ(CArticSrchUtil::GetArgmentInfo(lim, &inNum, in, &outNum, out), 0);
    EXPECT_EQ(inNum, 3);
    EXPECT_EQ(outNum, 1);
    CExString none("CArticSrchClrAllArrayEvnt");
    EXPECT_EQ(CArticSrchUtil::GetArgmentInfo(none, &inNum, in, &outNum, out), 0);
    // The entry takes no arguments at all.
    EXPECT_EQ(inNum + outNum, 0);
}

TEST(SrchCatalogue, EveryCatalogueNameIsMadeNamesOutsideItFail) {
    for (int i = 0; i < CArticSrchUtil::kCount; ++i) {
        const ArticSrchInfo* info = CArticSrchUtil::GetInfo(i);
        ASSERT_NE(info, nullptr) << i;
        ElmList args{};
        // Passes one numeric element for each character of the entry's in and out strings.
        for (size_t k = 0; k < std::strlen(info->in) + std::strlen(info->out); ++k) args.list.AddTail(Num(int(k)));
        CExString name(info->name);
        CArticSrchEvnt* made = nullptr;
        EXPECT_EQ(CArticSrchUtil::MakeEvnt(nullptr, name, 4, &args.list, &made), 0) << info->name;
        ASSERT_NE(made, nullptr) << info->name;
        delete made;
    }
    for (const char* other : {"CArticSrchNoSuch", "carticsrchmstrtempo", ""}) {
        CExString name(other);
        ElmList args{Num(1), Num(0)};
        CArticSrchEvnt* made = reinterpret_cast<CArticSrchEvnt*>(0x1);
        EXPECT_EQ(CArticSrchUtil::MakeEvnt(nullptr, name, 4, &args.list, &made), 1) << other;
        EXPECT_EQ(made, nullptr) << other;
    }
    // A maker cannot be registered under a name that is not in the catalogue.
    EXPECT_EQ(CArticSrchUtil::SetMaker("CArticSrchNoSuch", &ArticSrchMake<CArticSrchValLess, 3>), 1);
}

TEST_F(SetFixture, RegisteredBuiltinIsMadeByNameAndRuns) {
    CArticRulDataVal* v1 = NewVal(1, List({Num(2)}));
    CArticRulDataVal* v5 = NewVal(5);
    // #func3:CArticSrchValLess( _val1, 3, &_val5)
    ElmList args{Var(v1), Num(3), Var(v5)};
    CExString name("CArticSrchValLess");
    CArticSrchEvnt* made = nullptr;
    // A null element list fails even for a valid name.
    ASSERT_EQ(CArticSrchUtil::MakeEvnt(set, name, 3, nullptr, &made), 1);  // a null list
    // The entry gets two inputs, the variable v1 and the number 3, and the output variable v5.
    ASSERT_EQ(CArticSrchUtil::MakeEvnt(set, name, 3, &args.list, &made), 0);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassNameA(), "CArticSrchValLess");
    EXPECT_EQ(made->GetEvntNo(), 3u);
    EXPECT_EQ(made->GetRulSet(), set);
    EXPECT_EQ(made->GetInNum(), 2);
    EXPECT_EQ(made->GetOutNum(), 1);
    CArticRulElmList bound;
    made->GetRulElmList(&bound);
    ASSERT_EQ(bound.GetCount(), 3);
    POSITION p = bound.GetHeadPosition();
    CArticRulElm* e1 = bound.GetNext(p);
    CArticRulElm* e2 = bound.GetNext(p);
    CArticRulElm* e3 = bound.GetNext(p);
    EXPECT_EQ(e1->GetRulData(), v1);
    EXPECT_EQ(e2->GetData(), 3.0);
    EXPECT_EQ(e3->GetRulData(), v5);
    EXPECT_NE(e1, args.list.GetHead());  // the built-in owns copies
    EXPECT_EQ(made->Search(), 0);
    // The search writes its result, 1.0, into the output variable.
    EXPECT_EQ(v5->GetData(), 1.0);
    // The set accepts the event, and the test does not delete it afterwards, unlike the clone and
    // the partial event.
    ASSERT_EQ(set->SetSrchEvnt(made), 1);

    // A clone made through the factory from the class name, number and elements equals its source.
    CArticRulSet other(&rul, &wrk);
    CExString cls(made->GetClassNameA());
    CArticSrchEvnt* clone = nullptr;
    // The clone goes into a different set, built from the elements the original bound.
    ASSERT_EQ(CArticSrchUtil::MakeEvnt(&other, cls, made->GetEvntNo(), &bound, &clone), 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetClassNameA(), made->GetClassNameA());
    EXPECT_EQ(clone->GetEvntNo(), made->GetEvntNo());
    EXPECT_EQ(clone->GetRulSet(), &other);
    CArticRulElmList cloned;
    clone->GetRulElmList(&cloned);
    ASSERT_EQ(cloned.GetCount(), bound.GetCount());
    for (POSITION a = bound.GetHeadPosition(), b = cloned.GetHeadPosition(); a && b;) {
        CArticRulElm* x = bound.GetNext(a);
        CArticRulElm* y = cloned.GetNext(b);
        // Each element is a separate object that carries the same data, type, plus flag and value.
        EXPECT_NE(x, y);
        EXPECT_EQ(x->GetRulData(), y->GetRulData());
        EXPECT_EQ(x->GetDataType(), y->GetDataType());
        EXPECT_EQ(x->GetPlus(), y->GetPlus());
        EXPECT_EQ(x->GetData(), y->GetData());
    }
    delete clone;

    // Fewer elements than the catalogue count bind empty elements.
    ElmList one{Num(9)};
    CArticSrchEvnt* partial = nullptr;
    // A single element for an entry that takes three leaves the output bound to an element with no
    // data.
    ASSERT_EQ(CArticSrchUtil::MakeEvnt(set, name, 8, &one.list, &partial), 0);
    ASSERT_NE(static_cast<CArticSrchVal*>(partial)->GetRulElmO1(), nullptr);
    EXPECT_EQ(static_cast<CArticSrchVal*>(partial)->GetRulElmO1()->GetRulData(), nullptr);
    delete partial;
}
