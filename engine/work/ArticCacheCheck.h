#pragma once
// The checked-cache mode (build option VEXA_CHECK_CACHES): every query that
// answers from an index or table kept between calls also answers by its walk
// over the work data, and a difference aborts with the query's name. A kept
// answer goes stale only through an edit that was not counted (see
// CArticWrkEdits); in this mode such an edit stops the first query it
// misleads instead of changing a conversion quietly. Off, the checks compile
// to nothing.
#include <cstdio>
#include <cstdlib>

namespace cachecheck {

#ifdef VEXA_CHECK_CACHES
inline constexpr bool kOn = true;
#else
inline constexpr bool kOn = false;
#endif

[[noreturn]] inline void Fail(const char* query) {
    std::fprintf(stderr, "cache check: %s answered otherwise than its walk\n", query);
    std::fflush(stderr);
    std::abort();
}

// Aborts naming the query unless the kept answer and the walk's agree.
inline void Expect(bool same, const char* query) {
    if (!same) Fail(query);
}

}  // namespace cachecheck
