/*
 * Checks CArticExpUtil::GetArgmentInfo, which gives an expression class's argument count and one
 * mask per argument, against a fixture file that lists every catalogued class. Further tests pin a
 * few rows by value. They also show that a name that does not match exactly stores nothing and
 * returns 1.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/loaders/ArticExpUtil.h"
#include "TestPaths.h"

namespace {

// One catalogue row: the class name and its expected masks in argument order.
struct Signature {
    std::string name;
    std::vector<int> masks;
};

// Each row holds a name, a count and comma-separated hex masks, each mask read with stoi in base
// 16, and the count is checked against the masks read. Reading stops at end of file or at the
// first row that does not parse. A missing file gives no rows, which the size check then rejects.
std::vector<Signature> ReadSignatures() {
    std::vector<Signature> rows;
    std::ifstream in(testpaths::Fixtures() + "/expression_signatures.txt");
    std::string name, codes;
    int count = 0;
    while (in >> name >> count >> codes) {
        Signature s{name, {}};
        std::stringstream ss(codes);
        std::string item;
        while (std::getline(ss, item, ',')) s.masks.push_back(std::stoi(item, nullptr, 16));
        EXPECT_EQ(int(s.masks.size()), count) << name;
        rows.push_back(s);
    }
    return rows;
}

}  // namespace

TEST(ExpSignatures, EveryClassWithItsCodes) {
    std::vector<Signature> rows = ReadSignatures();
    ASSERT_EQ(rows.size(), size_t(CArticExpUtil::kExpClassCount));
    int largest = 0;
    for (const Signature& row : rows) {
        CExString name(row.name.c_str());
        int count = -1;
        // One slot past the largest count, filled with -9, so any write beyond count shows.
        int masks[CArticExpUtil::kMaxExpArgs + 1];
        for (int& m : masks) m = -9;
        ASSERT_EQ(CArticExpUtil::GetArgmentInfo(name, &count, masks), 0) << row.name;
        ASSERT_EQ(count, int(row.masks.size())) << row.name;
        for (int k = 0; k < count; ++k) EXPECT_EQ(masks[k], row.masks[size_t(k)]) << row.name << " arg " << k;
        EXPECT_EQ(masks[count], -9) << row.name;  // nothing stored past the count
        if (count > largest) largest = count;
    }
    // The largest count must reach kMaxExpArgs, so that buffer size is exactly what the longest
    // class needs.
    EXPECT_EQ(largest, CArticExpUtil::kMaxExpArgs);
}

TEST(ExpSignatures, EdgeRows) {
    CExString tril2("CArticExpFileSmfNoteTril2"), kv("CArticExpInitKvinit"), del("CArticExpDel"),
        layer("CArticExpLayerNote2"), cc("CArticExpFileSmfContCc"), stop("CArticExpArrayUsrStop");
    // 13 slots, because the longest class, Tril2, takes 13 arguments.
    int count = 0, masks[13] = {};
    ASSERT_EQ(CArticExpUtil::GetArgmentInfo(tril2, &count, masks), 0);
    EXPECT_EQ(count, 13);
    ASSERT_EQ(CArticExpUtil::GetArgmentInfo(kv, &count, masks), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(masks[0], 0x22);
    ASSERT_EQ(CArticExpUtil::GetArgmentInfo(del, &count, masks), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(masks[0], 0x4280);
    ASSERT_EQ(CArticExpUtil::GetArgmentInfo(layer, &count, masks), 0);
    EXPECT_EQ(masks[count - 1], 0x400);
    ASSERT_EQ(CArticExpUtil::GetArgmentInfo(cc, &count, masks), 0);
    EXPECT_EQ(masks[3], 0x20);  // positions: a text variable only
    EXPECT_EQ(masks[4], 0x20);
    ASSERT_EQ(CArticExpUtil::GetArgmentInfo(stop, &count, masks), 0);
    EXPECT_EQ(masks[3], 0x22);  // here a constant text too
}

// The lookup is exact and case-sensitive. A trailing space, the wrong case, an empty name or a
// class outside the catalogue returns 1 and leaves count and the first mask as preset.
TEST(ExpSignatures, UnknownOrWronglyCasedNamesStoreNothing) {
    const char* names[] = {"CArticExpArrayTurn", "CArticExpDebug", "carticexpdel", "CArticExpDEL",
                           "CArticExpDel ", "", "CArticSrchLim"};
    for (const char* n : names) {
        CExString name(n);
        int count = -3, masks[13] = {-3};
        EXPECT_EQ(CArticExpUtil::GetArgmentInfo(name, &count, masks), 1) << n;
        EXPECT_EQ(count, -3) << n;
        EXPECT_EQ(masks[0], -3) << n;
    }
}
