#pragma once
// The engine's random numbers: a seedable 15-bit generator (0..32767),
// s = s * 214013 + 2531011, draw = (s >> 16) & 0x7FFF. Process-wide, one
// conversion at a time. Tests may inject the draws.
#include <functional>

#include "platform/Types.h"

constexpr int kRandMax = 0x7FFF;

void SeedRandom(uint32_t seed);
// Seeds with the seed's bits mixed first. Right after SeedRandom the first
// draw follows the seed almost in step (seeds 11, 22 and 33 draw 74, 110 and
// 146 of 32767), so seeds a few seconds apart start alike; mixed, they do not.
// The hook is not asked.
void SeedRandomMixed(uint32_t seed);
// SeedRandomMixed with the clock's seconds.
void SeedRandomFromClock();
int NextRandom();  // 0..32767

// While installed, NextRandom returns what the hook returns (clamped to
// 0..32767). An empty function removes the hook.
void SetRandomHook(std::function<int()> hook);
