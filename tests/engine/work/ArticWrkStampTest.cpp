// A kept answer's stamp holds only for the edit count and keys it was taken
// with: every cache of the work data decides by it whether to answer again.
#include <gtest/gtest.h>

#include "engine/work/ArticWrkEdits.h"

TEST(ArticWrkStamp, HoldsOnlyForTheCountAndKeysItWasTakenWith) {
    CArticWrkStamp<const void*, int> stamp;
    int a = 0, b = 0;
    // Never taken: holds at no count the edits reach.
    EXPECT_FALSE(stamp.Holds(0, nullptr, 0));
    EXPECT_FALSE(stamp.Holds(7, nullptr, 0));
    stamp.Take(7, &a, 3);
    const struct {
        uint64_t now;
        const void* key;
        int n;
        bool holds;
    } kAsks[] = {
        {7, &a, 3, true},   // the same again
        {8, &a, 3, false},  // an edit since
        {7, &b, 3, false},  // another object
        {7, &a, 4, false},  // another argument
    };
    for (const auto& ask : kAsks) EXPECT_EQ(stamp.Holds(ask.now, ask.key, ask.n), ask.holds) << ask.now << " " << ask.n;
    EXPECT_EQ(std::get<0>(stamp.Asked()), &a);
    stamp.Drop();
    EXPECT_FALSE(stamp.Holds(7, &a, 3));
    CArticWrkStamp<> bare;
    bare.Take(5);
    EXPECT_TRUE(bare.Holds(5));
    EXPECT_FALSE(bare.Holds(6));
}
