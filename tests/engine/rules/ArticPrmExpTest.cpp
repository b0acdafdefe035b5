#include <gtest/gtest.h>

#include "engine/rules/ArticPrmExp.h"

TEST(CMakeRulePrm, AllocAndBoundedWrites) {
    CMakeRulePrm prm;
    EXPECT_EQ(prm.Alloc(0), 0u);
    EXPECT_EQ(prm.GetLen(), 0u);
    EXPECT_EQ(prm.Alloc(5), 5u);
    const BYTE four[4] = {1, 2, 3, 4};
    EXPECT_EQ(prm.SetData(2, 4, four), 1);  // 2 + 4 > 5: nothing copied
    EXPECT_EQ(prm.GetData()[2], 0);
    EXPECT_EQ(prm.SetData(1, 4, four), 0);
    EXPECT_EQ(prm.GetData()[4], 4);
    CMakeRulePrm copy;
    copy.Copy(&prm);
    ASSERT_EQ(copy.GetLen(), 5u);
    EXPECT_NE(copy.GetData(), prm.GetData());
    EXPECT_EQ(copy.GetData()[1], 1);
}

TEST(ArticPrmExp, AssignmentCopiesTextsAndBlobAndDropsRelations) {
    CArticPrmExp src;
    src.AddExpStr("A(1)");
    src.AddExpStr("B(2), Mstr");
    auto* blob = new CMakeRulePrm();
    blob->Alloc(3);
    src.SetMakeRulePrm(blob);

    CArticPrmExp dst;
    dst.AddExpStr("old");
    CMakeRulePrm* own = dst.GetMakeRulePrm();
    dst = src;
    ASSERT_NE(dst.GetExpStrList(), nullptr);
    EXPECT_EQ(dst.GetExpStrList()->GetCount(), 2);
    EXPECT_EQ(dst.GetExpStrList()->GetHead(), "A(1)");
    ASSERT_NE(dst.GetMakeRulePrm(), nullptr);
    EXPECT_NE(dst.GetMakeRulePrm(), blob);
    EXPECT_EQ(dst.GetMakeRulePrm()->GetLen(), 3u);
    EXPECT_EQ(dst.GetRelList(), nullptr);
    (void)own;

    // From a record without blob the own blob stays.
    CArticPrmExp bare;
    bare.SetMakeRulePrm(nullptr);
    CMakeRulePrm* kept = dst.GetMakeRulePrm();
    dst = bare;
    EXPECT_EQ(dst.GetMakeRulePrm(), kept);
    EXPECT_EQ(dst.GetExpStrList()->GetCount(), 0);
}

// The record a fired set leaves on a note: the blob it is given (or none),
// a list for its texts, and no related list.
TEST(ArticPrmExp, RecordForTextsHoldsOnlyWhatItIsGiven) {
    CArticPrmExp bare(nullptr);
    EXPECT_EQ(bare.GetMakeRulePrm(), nullptr);
    EXPECT_EQ(bare.GetRelList(), nullptr);
    ASSERT_NE(bare.GetExpStrList(), nullptr);
    EXPECT_EQ(bare.GetExpStrList()->GetCount(), 0);
    EXPECT_EQ(bare.AddExpStr("CArticExpDurAbs(1{:w2}, 20), Mstr"), 0);
    EXPECT_EQ(bare.GetExpStrList()->GetHead(), "CArticExpDurAbs(1{:w2}, 20), Mstr");

    // A text moved in leaves its source empty and comes after those before it.
    CString second("CArticExpDebug_i2(1{:w3}, \"a b.mid\", 2)");
    EXPECT_EQ(bare.TakeExpStr(second), 0);
    EXPECT_TRUE(second.IsEmpty());
    ASSERT_EQ(bare.GetExpStrList()->GetCount(), 2);
    EXPECT_EQ(bare.GetExpStrList()->GetTail(), "CArticExpDebug_i2(1{:w3}, \"a b.mid\", 2)");
    EXPECT_EQ(bare.GetExpStrList()->GetHead(), "CArticExpDurAbs(1{:w2}, 20), Mstr");

    auto* blob = new CMakeRulePrm();
    blob->Alloc(2);
    CArticPrmExp withBlob(blob);  // owns it from here
    EXPECT_EQ(withBlob.GetMakeRulePrm(), blob);
    CArticPrmExp copy;
    copy = withBlob;
    ASSERT_NE(copy.GetMakeRulePrm(), nullptr);
    EXPECT_NE(copy.GetMakeRulePrm(), blob);
    EXPECT_EQ(copy.GetMakeRulePrm()->GetLen(), 2u);
}
