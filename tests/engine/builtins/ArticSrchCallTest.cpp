// The checked conversions of script numbers: the slot, bit and low-byte
// readers check their range on the double itself and must give exactly what
// truncation through DoubleToLong gives, at every edge.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/builtins/ArticSrchCall.h"
#include "platform/Numbers.h"

namespace {

// The readers as DoubleToLong truncation defines them.
bool SlotByLong(double v, int* out) {
    const int32_t i = DoubleToLong(v);
    if (i < 0 || i > 9) return false;
    *out = int(i);
    return true;
}
bool BitByLong(double v, int* out) {
    const int32_t i = DoubleToLong(v);
    if (i < 0 || i > 31) return false;
    *out = int(i);
    return true;
}

const double kEdges[] = {
    0.0, -0.0, 0.5, -0.5, -0.999999, -1.0, -1.5, 1.0, 8.999, 9.0, 9.5, 9.9999999, 10.0, 10.5, 31.0, 31.999,
    32.0, 32.5, 255.9, 256.0, 257.3, -1.1, -255.0, -256.0, -257.0, 1e9, -1e9, 2147483647.0, 2147483647.9,
    2147483648.0, -2147483648.0, -2147483648.9, -2147483649.0, 4294967296.0, 1e300, -1e300,
    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min(),
};

}  // namespace

TEST(SrchNumbers, SlotBitAndLowByteAsDoubleToLongTruncates) {
    for (double v : kEdges) {
        int want = -7, got = -7;
        EXPECT_EQ(srchnum::SlotIndex(v, &got), SlotByLong(v, &want)) << v;
        EXPECT_EQ(got, want) << v;
        want = got = -7;
        EXPECT_EQ(srchnum::BitIndex(v, &got), BitByLong(v, &want)) << v;
        EXPECT_EQ(got, want) << v;
        EXPECT_EQ(srchnum::LowByte(v), BYTE(uint32_t(DoubleToLong(v)) & 0xFF)) << v;
    }
    // A few by value, so the reference itself is pinned.
    int i = -1;
    EXPECT_TRUE(srchnum::SlotIndex(-0.7, &i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(srchnum::SlotIndex(9.99, &i));
    EXPECT_EQ(i, 9);
    EXPECT_FALSE(srchnum::SlotIndex(10.0, &i));
    EXPECT_FALSE(srchnum::BitIndex(std::nan(""), &i));
    EXPECT_TRUE(srchnum::BitIndex(31.5, &i));
    EXPECT_EQ(i, 31);
    EXPECT_EQ(srchnum::LowByte(-1.0), 0xFF);
    EXPECT_EQ(srchnum::LowByte(300.7), 44);
    EXPECT_EQ(srchnum::LowByte(1e10), 0);  // out of range: INT32_MIN, low byte 0
}
