#pragma once
// The checked-cache mode (build option VEXA_CHECK_CACHES): every query that
// answers from an index or table kept between calls also answers by its walk
// over the work data, and a difference aborts with the query's name. A kept
// answer goes stale only through an edit that was not counted (see
// CArticWrkEdits); in this mode such an edit stops the first query it
// misleads instead of changing a conversion quietly. Off, the checks compile
// to nothing.
#include <cstddef>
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

// Whether this query's walk is due. A walk over the whole work data on every
// query would make a checked conversion quadratic in the song's size (a
// corpus song spent three quarters of its checked time in such walks). Walks
// of up to kEveryQueryUpTo events are due on every query, which covers every
// planted stale cache of the tests; a longer one is due on one query in
// length / kEveryQueryUpTo of its kind (`count` is that kind's own counter),
// which keeps the added work near kEveryQueryUpTo events a query. An uncounted
// edit goes on misleading later queries until the next counted edit, so on
// large data one of them is still likely to be walked.
inline constexpr size_t kEveryQueryUpTo = 128;

inline bool Due(unsigned& count, size_t walkLength) {
    if (walkLength <= kEveryQueryUpTo) return true;
    const size_t every = (walkLength + kEveryQueryUpTo - 1) / kEveryQueryUpTo;
    return ++count % every == 0;
}

}  // namespace cachecheck
