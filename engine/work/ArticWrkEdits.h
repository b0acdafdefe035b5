#pragma once
// A count of the edits that can change what the work data's navigation finds:
// an event's time, status, first data byte, number or place in its block, an
// entry of an event-number table, a track's selection, a track or block
// joining or leaving its list. Indexes kept for the navigation are valid only while the
// count stands where it stood when they were built; the count is shared by
// every work data, so an edit anywhere makes them all rebuild.
#include <atomic>
#include <cstdint>
#include <tuple>

class CArticWrkEdits {
public:
    static void Count() {
#ifdef VEXA_CHECK_CACHES
        if (s_SkipNext.exchange(false, std::memory_order_relaxed)) return;
#endif
        s_Count.fetch_add(1, std::memory_order_relaxed);
    }
    static uint64_t Now() { return s_Count.load(std::memory_order_relaxed); }

    // A second count, of the edits that can change what the time conversion
    // finds in a measure block: a time signature event (status 0xFF, meta
    // type 0x58) made, changed (time, bar/beat/tick, status, type, data) or
    // destroyed, an event becoming or ceasing to be one, a block destroyed or
    // a work data cleared. Moves within and between lists are told apart by
    // the lists' own edit counts (see CArticWrk::GetEvntMeas).
    static void CountSignature() {
#ifdef VEXA_CHECK_CACHES
        if (s_SkipNext.exchange(false, std::memory_order_relaxed)) return;
#endif
        s_Signatures.fetch_add(1, std::memory_order_relaxed);
    }
    static uint64_t SignaturesNow() { return s_Signatures.load(std::memory_order_relaxed); }

#ifdef VEXA_CHECK_CACHES
    // The checked-cache mode's own tests: the next count of either kind is
    // lost, as that of an edit that forgot to count itself would be (see
    // ArticCacheCheck.h).
    static void SkipNextCount() { s_SkipNext.store(true, std::memory_order_relaxed); }
#endif

private:
#ifdef VEXA_CHECK_CACHES
    static inline std::atomic<bool> s_SkipNext{false};
#endif
    static inline std::atomic<uint64_t> s_Count{0};
    static inline std::atomic<uint64_t> s_Signatures{0};
};

// The stamp of an answer kept between calls: the edit count it was made at
// (CArticWrkEdits::Now() or SignaturesNow(), as the cache follows) and what
// else it was asked for or made from (the keys). The answer holds while a
// call finds the same count and keys again; a stamp never taken, or dropped,
// holds for none.
template <class... Keys>
class CArticWrkStamp {
public:
    bool Holds(uint64_t now, const Keys&... keys) const { return m_At == now && m_Keys == std::tie(keys...); }
    void Take(uint64_t now, const Keys&... keys) {
        m_At = now;
        m_Keys = std::tuple<Keys...>(keys...);
    }
    void Drop() { m_At = kNone; }
    // The count it was taken at (for a cache kept over another's build).
    uint64_t At() const { return m_At; }
    // The keys it was taken with.
    const std::tuple<Keys...>& Asked() const { return m_Keys; }

private:
    static constexpr uint64_t kNone = UINT64_MAX;
    uint64_t m_At = kNone;
    std::tuple<Keys...> m_Keys{};
};
