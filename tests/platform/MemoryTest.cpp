#include "platform/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

TEST(GlobalMemory, BlockLifecycle) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 16u);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0) << i;
    std::memset(p, 0xAB, 16);
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_EQ(static_cast<BYTE*>(GlobalLock(h))[15], 0xAB);  // the same bytes again
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, EmptyAndNullBlocks) {
    HGLOBAL h = GlobalAlloc(GMEM_SHARE, 0);
    ASSERT_NE(h, nullptr);  // an empty block is still a block
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_NE(GlobalLock(h), nullptr);
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFree(h), nullptr);

    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(TaskMemory, AllocAndFree) {
    auto* p = static_cast<char*>(CoTaskMemAlloc(5));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "abcd", 5);
    EXPECT_STREQ(p, "abcd");
    CoTaskMemFree(p);
    CoTaskMemFree(nullptr);
}

// Blocks come several to a mapping and wait in a cache once given back:
// every block handed out is aligned, its own (no two overlap, whatever their
// mapping), and stays whole through rounds that overflow the cache and send
// blocks back to the system.
TEST(AlignedBlocks, AlignedDisjointAndReusedThroughTheCache) {
    constexpr size_t kSize = 64 * 1024;
    for (int round = 0; round < 3; ++round) {
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < 300; ++i) {
            auto* block = static_cast<unsigned char*>(AllocAlignedBlock(kSize));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kSize, 0u);
            std::memset(block, i & 0xFF, kSize);
            blocks.push_back(block);
        }
        std::vector<unsigned char*> sorted = blocks;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < sorted.size(); ++i) ASSERT_GE(sorted[i] - sorted[i - 1], std::ptrdiff_t(kSize));
        for (size_t i = 0; i < blocks.size(); ++i) {
            ASSERT_EQ(blocks[i][0], i & 0xFF);
            ASSERT_EQ(blocks[i][kSize - 1], i & 0xFF);
        }
        // Given back in an order that leaves neighbours apart, half of them first.
        for (size_t i = 0; i < blocks.size(); i += 2) FreeAlignedBlock(blocks[i], kSize);
#if defined(__SANITIZE_ADDRESS__)
        // A block waiting in the cache is not for use.
        EXPECT_TRUE(__asan_address_is_poisoned(blocks[0]));
#endif
        for (size_t i = 1; i < blocks.size(); i += 2) {
            ASSERT_EQ(blocks[i][kSize / 2], i & 0xFF);
            FreeAlignedBlock(blocks[i], kSize);
        }
    }
    FreeAlignedBlock(nullptr, kSize);
}

}  // namespace
