// The chance phase as the scripts draw it once per channel ("init_global":
// Rnd(0.49) + 0.5, 0.01 to 0.99), after the engine's seeding.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BuiltinFixture.h"
#include "platform/Random.h"

using namespace bitest;

struct RndPhaseTest : BuiltinTest {
    // Clears any forced draw so a hook set in one test cannot feed the next test's runs.
    void TearDown() override { SetRandomHook(nullptr); }

    double Phase() {
        // Starting at -7 means a run that writes nothing yields -6.5, which the range checks
        // reject.
        double r = -7.0;
        EXPECT_EQ(RunValue("CArticSrchRnd", {0.49}, &r), 0);
        return r + 0.5;
    }
};

TEST_F(RndPhaseTest, NearbySeedsGiveDifferentPhases) {
    std::vector<double> phases;
    for (uint32_t seed : {11u, 22u, 33u}) {
        SeedRandomMixed(seed);
        phases.push_back(Phase());
        EXPECT_GE(phases.back(), 0.01) << seed;
        EXPECT_LE(phases.back(), 0.99) << seed;
        // Reseeding with the same seed must reproduce the phase exactly.
        SeedRandomMixed(seed);
        EXPECT_EQ(Phase(), phases.back()) << seed;  // one seed, one phase
    }
    // Each pair of the three phases must differ by at least 0.1, so nearby seeds are not drawn
    // close together.
    for (size_t i = 0; i < phases.size(); ++i)
        for (size_t j = i + 1; j < phases.size(); ++j) EXPECT_GE(std::fabs(phases[i] - phases[j]), 0.1) << i << j;
}

TEST_F(RndPhaseTest, AForcedDrawGivesItsPhaseWhateverTheSeed) {
    struct Forced {
        int draw;
        double phase;  // -0.49 + 0.98 * draw / 32768 + 0.5, the ends exact
    };
    // The lowest draw must give 0.01, the highest 0.99 and a quarter of the draw range 0.255, each
    // within 1e-12.
    const Forced cases[] = {{0, 0.01}, {8192, 0.255}, {32767, 0.99}};
    for (const Forced& f : cases) {
        int asked = 0;
        SetRandomHook([&] {
            ++asked;
            return f.draw;
        });
        for (uint32_t seed : {11u, 22u}) {
            SeedRandomMixed(seed);
            EXPECT_NEAR(Phase(), f.phase, 1e-12) << f.draw << " seed " << seed;
        }
        // Two runs and two hook calls show that seeding never bypasses a forced draw.
        EXPECT_EQ(asked, 2) << f.draw;
    }
}
