// Seeds that lie close together (the clock's seconds) start the draws far
// apart once mixed; a hook still forces every draw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <vector>

#include "platform/Random.h"

// Every test leaves the generator without a hook.
class RandomSeedTest : public ::testing::Test {
protected:
    void TearDown() override { SetRandomHook(nullptr); }

    static int FirstDraw(void (*seeding)(uint32_t), uint32_t seed) {
        seeding(seed);
        return NextRandom();
    }
};

TEST_F(RandomSeedTest, NearbySeedsMixedDrawFarApart) {
    // Unmixed, the first draw moves with the seed: s1 = seed * 214013 + 2531011,
    // so 11, 22 and 33 draw 74, 110 and 146.
    EXPECT_EQ(FirstDraw(SeedRandom, 11), 74);
    EXPECT_EQ(FirstDraw(SeedRandom, 22), 110);
    EXPECT_EQ(FirstDraw(SeedRandom, 33), 146);
    const int a = FirstDraw(SeedRandomMixed, 11), b = FirstDraw(SeedRandomMixed, 22),
              c = FirstDraw(SeedRandomMixed, 33);
    const int tenth = (kRandMax + 1) / 10;
    EXPECT_GE(std::abs(a - b), tenth);
    EXPECT_GE(std::abs(b - c), tenth);
    EXPECT_GE(std::abs(a - c), tenth);
    // A minute of clock seconds reaches every tenth of the range with its first draw.
    for (uint32_t base : {0u, 1765500000u, 4294967000u}) {
        std::set<int> tenths;
        for (uint32_t s = base; s < base + 60; ++s) tenths.insert(FirstDraw(SeedRandomMixed, s) / tenth);
        EXPECT_EQ(tenths.size(), 10u) << base;
    }
}

TEST_F(RandomSeedTest, TheClockSeedIsMixed) {
    // The engine seeds every run from the clock: seconds apart, runs must not start alike.
    for (;;) {
        const std::time_t before = std::time(nullptr);
        SeedRandomFromClock();
        const int draw = NextRandom();
        if (std::time(nullptr) != before) continue;  // the second turned meanwhile
        EXPECT_EQ(draw, FirstDraw(SeedRandomMixed, uint32_t(before)));
        break;
    }
}

TEST_F(RandomSeedTest, AMixedSeedRepeatsItsDraws) {
    std::vector<int> first, second;
    SeedRandomMixed(12345);
    for (int i = 0; i < 8; ++i) first.push_back(NextRandom());
    SeedRandomMixed(12345);
    for (int i = 0; i < 8; ++i) second.push_back(NextRandom());
    EXPECT_EQ(first, second);
    SeedRandom(12345);
    EXPECT_NE(NextRandom(), first[0]);
}

TEST_F(RandomSeedTest, HookedDrawsAreUntouchedByMixedSeeding) {
    const int unhooked = FirstDraw(SeedRandomMixed, 11);
    int asked = 0;
    const std::vector<int> forced = {0, 32767, 5};
    SetRandomHook([&] { return forced[size_t(asked++)]; });
    SeedRandomMixed(11);
    SeedRandomFromClock();
    SeedRandomMixed(11);
    EXPECT_EQ(asked, 0);  // seeding asks the hook nothing
    EXPECT_EQ(NextRandom(), 0);
    EXPECT_EQ(NextRandom(), 32767);
    EXPECT_EQ(NextRandom(), 5);
    SetRandomHook(nullptr);
    EXPECT_EQ(NextRandom(), unhooked);  // the generator stands where the seed put it
}
