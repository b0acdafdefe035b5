#include "platform/Memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VX_MEMORY_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VX_MEMORY_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VX_MEMORY_POISON(p, n) ((void)(p), (void)(n))
#define VX_MEMORY_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

struct VxGlobalBlock {
    size_t size;
    std::unique_ptr<BYTE[]> bytes;  // at least one byte, so that even an empty block locks to a real address
};

HGLOBAL GlobalAlloc(UINT /*flags*/, size_t size) {
    auto block = std::unique_ptr<VxGlobalBlock>(new (std::nothrow) VxGlobalBlock{size, nullptr});
    if (!block) return nullptr;
    // Always zeroed: a caller that leaves out GMEM_ZEROINIT still never reads stale bytes.
    block->bytes.reset(new (std::nothrow) BYTE[size ? size : 1]());
    if (!block->bytes) return nullptr;
    return block.release();
}

void* GlobalLock(HGLOBAL block) { return block ? block->bytes.get() : nullptr; }

bool GlobalUnlock(HGLOBAL /*block*/) { return true; }

size_t GlobalSize(HGLOBAL block) { return block ? block->size : 0; }

HGLOBAL GlobalFree(HGLOBAL block) {
    delete block;
    return nullptr;
}

void* CoTaskMemAlloc(size_t size) { return std::malloc(size); }

void CoTaskMemFree(void* p) { std::free(p); }

void TuneHeapForEngine() {
#if defined(__GLIBC__)
    mallopt(M_MXFAST, 0);
    // Nor does the heap give its top back to the system after each program:
    // the next channel would only ask for the same pages again.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

namespace {

// Blocks given back stay for the next request, as many as are in use (and a
// few more): a pool that empties out at the end of one channel and fills up
// again for the next takes its blocks back without a trip to the system and
// without touching fresh pages. Only blocks of one size (the first given
// back) are kept.
struct AlignedBlockCache {
    static constexpr size_t kKeptAlways = 64;
    // Taken from the system at a time.
    static constexpr size_t kMappedBytes = size_t(2) << 20;
    std::mutex Lock;
    std::vector<void*> Free;
    size_t Size = 0;
    size_t Live = 0;
};

AlignedBlockCache& BlockCache() {
    static AlignedBlockCache* const cache = new AlignedBlockCache();
    return *cache;
}

// `count` blocks of `size` bytes in a row, the first aligned to `size`.
// Giving memory back to the system costs far more than taking it: one
// mapping serves many blocks, with the two trims of its ends.
void* MapAlignedBlocks(size_t size, size_t count) {
#if defined(__linux__)
    const size_t length = (count + 1) * size;
    void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const uintptr_t base = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (base + size - 1) & ~uintptr_t(size - 1);
    if (aligned > base) munmap(mapped, aligned - base);
    const uintptr_t end = base + length;
    const uintptr_t used = aligned + count * size;
    if (end > used) munmap(reinterpret_cast<void*>(used), end - used);
    return reinterpret_cast<void*>(aligned);
#else
    (void)count;
    return std::aligned_alloc(size, size);
#endif
}

// `count` blocks of `size` bytes in a row, as MapAlignedBlocks gave them.
void UnmapAlignedBlocks(void* first, size_t size, size_t count) {
    VX_MEMORY_UNPOISON(first, size * count);
#if defined(__linux__)
    munmap(first, size * count);
#else
    // Each came from the C heap on its own.
    for (size_t i = 0; i < count; ++i) std::free(static_cast<unsigned char*>(first) + i * size);
#endif
}

}  // namespace

void* AllocAlignedBlock(size_t size) {
    AlignedBlockCache& cache = BlockCache();
    {
        std::lock_guard<std::mutex> lock(cache.Lock);
        if (size == cache.Size && !cache.Free.empty()) {
            void* block = cache.Free.back();
            cache.Free.pop_back();
            ++cache.Live;
            VX_MEMORY_UNPOISON(block, size);
            return block;
        }
    }
#if defined(__linux__)
    const size_t count = size < AlignedBlockCache::kMappedBytes ? AlignedBlockCache::kMappedBytes / size : 1;
#else
    const size_t count = 1;
#endif
    void* blocks = MapAlignedBlocks(size, count);
    if (!blocks) return nullptr;
    std::lock_guard<std::mutex> lock(cache.Lock);
    ++cache.Live;
    // The rest of the mapping waits in the cache (or goes back when it holds other sizes or has no room).
    for (size_t i = 1; i < count; ++i) {
        void* spare = static_cast<unsigned char*>(blocks) + i * size;
        bool kept = false;
        if (cache.Size == 0) cache.Size = size;
        if (size == cache.Size) {
            try {
                cache.Free.push_back(spare);
                VX_MEMORY_POISON(spare, size);
                kept = true;
            } catch (const std::bad_alloc&) {
            }
        }
        if (!kept) UnmapAlignedBlocks(spare, size, 1);
    }
    return blocks;
}

void FreeAlignedBlock(void* block, size_t size) {
    if (!block) return;
    AlignedBlockCache& cache = BlockCache();
    std::vector<void*> excess;
    {
        std::lock_guard<std::mutex> lock(cache.Lock);
        --cache.Live;
        if (cache.Size == 0) cache.Size = size;
        bool kept = false;
        if (size == cache.Size) {
            try {
                cache.Free.push_back(block);
                VX_MEMORY_POISON(block, size);  // a block kept here is not for use
                kept = true;
            } catch (const std::bad_alloc&) {
            }
        }
        if (!kept) {
            UnmapAlignedBlocks(block, size, 1);
            return;
        }
        // Past twice as many as are in use, the highest go back down to as
        // many: neighbours together, in few calls. Without memory for the
        // list of them they stay in the cache until the next time.
        const size_t bound = std::max(AlignedBlockCache::kKeptAlways, cache.Live);
        if (cache.Free.size() <= 2 * bound) return;
        std::sort(cache.Free.begin(), cache.Free.end());
        try {
            excess.assign(cache.Free.begin() + long(bound), cache.Free.end());
        } catch (const std::bad_alloc&) {
            return;
        }
        cache.Free.resize(bound);
    }
    for (size_t i = 0; i < excess.size();) {
        size_t run = 1;
        while (i + run < excess.size() &&
               static_cast<unsigned char*>(excess[i + run]) == static_cast<unsigned char*>(excess[i]) + run * size)
            ++run;
        UnmapAlignedBlocks(excess[i], size, run);
        i += run;
    }
}
