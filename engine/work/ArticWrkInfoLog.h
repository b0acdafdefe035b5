#pragma once
// The note-information writes (CArticWrkEvnt::SetNoteInfo, ClearNoteInfo, a
// whole event copied over another) made while an index over the values of
// note-information slots is kept (see CArticWrkNoteGroup::PlacesWithInfo).
// Scripts write a note's slots while they ask for the notes of its chord
// whose slot holds a value, so such an index is brought up to date write by
// write instead of being made again. Nothing is recorded while no index
// watches; the writes are counted per thread (a conversion runs on one).
#include <cstddef>
#include <cstdint>
#include <vector>

class CArticWrkEvnt;

class CArticWrkInfoLog {
public:
    struct Write {
        const CArticWrkEvnt* note;
        int slot;  // -1: every slot
    };

    static bool Watched() { return s_Watchers != 0; }
    static void Record(const CArticWrkEvnt* note, int slot) {
#ifdef VEXA_CHECK_CACHES
        if (s_SkipNext) {
            s_SkipNext = false;
            return;
        }
#endif
        if (s_Writes.size() >= kKept) {
            // Too many for the indexes to follow: they are made again.
            s_Base += s_Writes.size();
            s_Writes.clear();
        }
        s_Writes.push_back({note, slot});
    }
    // The number of the next write.
    static uint64_t End() { return s_Base + s_Writes.size(); }
    // The writes from number from on into [*first, *last): false when they are no longer kept.
    static bool Since(uint64_t from, const Write** first, const Write** last) {
        if (from < s_Base || from > End()) return false;
        *first = s_Writes.data() + (from - s_Base);
        *last = s_Writes.data() + s_Writes.size();
        return true;
    }
    // An index starts or stops following the writes.
    static void Watch() { ++s_Watchers; }
    // (An index let go on a thread where none watches changes nothing.)
    static void Unwatch() {
        if (s_Watchers == 0 || --s_Watchers != 0) return;
        s_Base += s_Writes.size();
        s_Writes.clear();
    }

#ifdef VEXA_CHECK_CACHES
    // The checked-cache mode's own tests: the next write is lost, as that of
    // a writer that forgot to record itself would be (see ArticCacheCheck.h).
    static void SkipNextRecord() { s_SkipNext = true; }
#endif

private:
#ifdef VEXA_CHECK_CACHES
    static inline thread_local bool s_SkipNext = false;
#endif
    static constexpr std::size_t kKept = std::size_t(1) << 20;
    static inline thread_local std::vector<Write> s_Writes;
    static inline thread_local uint64_t s_Base = 0;
    static inline thread_local int s_Watchers = 0;
};
