#include "platform/Random.h"

#include <ctime>
#include <memory>
#include <mutex>

namespace {

struct RandomState {
    std::mutex lock;
    uint32_t seed = 1;  // the C runtime's generator starts as if seeded with 1
    std::shared_ptr<const std::function<int()>> hook;
};

RandomState& state() {
    static RandomState s;
    return s;
}

}  // namespace

void SeedRandom(uint32_t seed) {
    std::lock_guard<std::mutex> guard(state().lock);
    state().seed = seed;
}

void SeedRandomMixed(uint32_t seed) {
    // The finaliser of a well-known 32-bit hash: every bit of the seed moves
    // about half the bits of the result.
    seed ^= seed >> 16;
    seed *= 0x85EBCA6Bu;
    seed ^= seed >> 13;
    seed *= 0xC2B2AE35u;
    seed ^= seed >> 16;
    SeedRandom(seed);
}

void SeedRandomFromClock() { SeedRandomMixed(uint32_t(std::time(nullptr))); }

int NextRandom() {
    RandomState& s = state();
    std::shared_ptr<const std::function<int()>> hook;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.hook) {
            s.seed = s.seed * 214013u + 2531011u;
            return int((s.seed >> 16) & 0x7FFF);
        }
        hook = s.hook;
    }
    // The hook runs outside the lock so that it may itself draw or reseed.
    int v = (*hook)();
    return v < 0 ? 0 : v > kRandMax ? kRandMax : v;
}

void SetRandomHook(std::function<int()> hook) {
    std::lock_guard<std::mutex> guard(state().lock);
    if (hook)
        state().hook = std::make_shared<const std::function<int()>>(std::move(hook));
    else
        state().hook.reset();
}
