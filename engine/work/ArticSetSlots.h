#pragma once
// The values a work event keeps per rule-set number. Set numbers run past a
// thousand while one event holds values for a few dozen of them at most, so
// only the numbers that hold a slot are stored, in number order; the size is
// still counted the way a set-indexed array grows (in steps of five, every
// number below it an empty slot unless it holds one).
//
// A work event carries seven of these and most of them stay empty (condition
// copies, the core's copies, every event the rules never reach), so an empty
// one is a single null pointer: the size, the count and the slots share one
// block, made when the size first grows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/Types.h"

template <class T>
class CArticSetSlots {
public:
    using Slot = std::pair<ULONG, T>;

    CArticSetSlots() = default;
    CArticSetSlots(const CArticSetSlots& src) { CopyFrom(src); }
    CArticSetSlots& operator=(const CArticSetSlots& src) {
        if (this != &src) {
            Free();
            CopyFrom(src);
        }
        return *this;
    }
    ~CArticSetSlots() { Free(); }

    // Size of a set-indexed array after index was set: steps of five slots.
    static int GrownSize(int size, ULONG index) {
        if (int64_t(index) < size) return size;
        ULONG n = ULONG(size);
        return int(n + ((index - n) / 5) * 5 + 5);
    }

    int GetSize() const { return m_pRep ? m_pRep->size : 0; }
    // Makes set a number below the size.
    void Grow(ULONG set) {
        int grown = GrownSize(GetSize(), set);
        if (grown == GetSize()) return;
        MakeRep(Count());
        m_pRep->size = grown;
    }
    // Takes the size of another set's slots (a copy of its slots follows).
    template <class U>
    void SetSizeOf(const CArticSetSlots<U>& other) {
        if (other.GetSize() == GetSize()) return;
        MakeRep(Count());
        m_pRep->size = other.GetSize();
    }

    // The slot of set; null when the number holds none.
    const T* Find(ULONG set) const {
        const Slot* it = Lower(set);
        return it != end() && it->first == set ? &it->second : nullptr;
    }
    T* Find(ULONG set) { return const_cast<T*>(static_cast<const CArticSetSlots&>(*this).Find(set)); }

    // The slot of set, made (value-initialised) when the number holds none.
    // The size is the caller's business (Grow).
    T& Make(ULONG set) {
        // Sets are mostly visited in rising order: a new one goes last.
        size_t at = Count();
        if (at > 0 && Data()[at - 1].first >= set) {
            at = size_t(Lower(set) - begin());
            if (at < Count() && Data()[at].first == set) return Data()[at].second;
        }
        MakeRep(Count() + 1);
        Slot* data = Data();
        size_t n = m_pRep->count;
        if (at == n) {
            new (data + n) Slot(set, T());
        } else {
            // Open a gap at `at`: the last slot moves into raw memory, the rest shift up.
            new (data + n) Slot(std::move(data[n - 1]));
            for (size_t i = n - 1; i > at; --i) data[i] = std::move(data[i - 1]);
            data[at] = Slot(set, T());
        }
        ++m_pRep->count;
        return data[at].second;
    }

    void Erase(ULONG set) {
        Slot* it = const_cast<Slot*>(Lower(set));
        if (it == end() || it->first != set) return;
        Slot* last = Data() + Count() - 1;
        for (; it < last; ++it) *it = std::move(it[1]);
        last->~Slot();
        --m_pRep->count;
    }

    // No slot, size 0.
    void Clear() { Free(); }

    // Room for n slots in all (the size stays); nothing is made for none.
    void Reserve(size_t n) {
        if (n > 0) MakeRep(n);
    }

    size_t Count() const { return m_pRep ? m_pRep->count : 0; }
    const Slot* begin() const { return Data(); }
    const Slot* end() const { return Data() + Count(); }

private:
    struct Rep {
        int size;
        uint32_t count;
        uint32_t cap;
    };
    static constexpr size_t SlotOffset() {
        return (sizeof(Rep) + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);
    }

    // The block, with room for n slots in all.
    void MakeRep(size_t n) {
        if (m_pRep && n <= m_pRep->cap) return;
        // A first block has room for one slot: a size grows just before a value goes in.
        size_t cap = m_pRep ? std::max<size_t>(n, size_t(m_pRep->cap) * 2) : std::max<size_t>(n, 1);
        Rep* rep = static_cast<Rep*>(::operator new(SlotOffset() + cap * sizeof(Slot)));
        rep->size = GetSize();
        rep->count = uint32_t(Count());
        rep->cap = uint32_t(cap);
        Slot* to = reinterpret_cast<Slot*>(reinterpret_cast<char*>(rep) + SlotOffset());
        for (size_t i = 0; i < Count(); ++i) {
            new (to + i) Slot(std::move(Data()[i]));
            Data()[i].~Slot();
        }
        ::operator delete(m_pRep);
        m_pRep = rep;
    }

    const Slot* Data() const {
        return m_pRep ? reinterpret_cast<const Slot*>(reinterpret_cast<const char*>(m_pRep) + SlotOffset())
                      : nullptr;
    }
    Slot* Data() { return const_cast<Slot*>(static_cast<const CArticSetSlots&>(*this).Data()); }

    const Slot* Lower(ULONG set) const {
        const Slot* first = begin();
        const Slot* last = end();
        if (first == last) return last;
        // Sets come mostly in rising order: the last slot or past it.
        if (last[-1].first <= set) return last[-1].first == set ? last - 1 : last;
        if (first->first >= set) return first;
        return std::lower_bound(first, last, set, [](const Slot& s, ULONG n) { return s.first < n; });
    }

    void CopyFrom(const CArticSetSlots& src) {
        if (!src.m_pRep) return;
        MakeRep(src.Count());
        for (size_t i = 0; i < src.Count(); ++i) new (Data() + i) Slot(src.Data()[i]);
        m_pRep->count = uint32_t(src.Count());
        m_pRep->size = src.GetSize();
    }

    void Free() {
        if (!m_pRep) return;
        for (size_t i = 0; i < Count(); ++i) Data()[i].~Slot();
        ::operator delete(m_pRep);
        m_pRep = nullptr;
    }

    Rep* m_pRep = nullptr;  // owned; null while the size is 0 and no slot is held
};

// The probabilities of a note by rule-set number: the values alone, in number
// order, found through a bitmap of the numbers that hold one.
//
// A rule program runs its sets over every note in its own order (not by
// number) and most runs leave a zero that stores nothing, so nearly every
// access asks whether a number holds a value at all: the bitmap answers that
// with one bit and places a value by counting the bits below it, where a
// search over the held numbers needs a handful of compares.
//
// The bitmap spans the held numbers only, in whole words of 64 numbers: a
// program's set numbers lie within a few hundred of each other, so a note's
// block is its values plus a few dozen bytes. Numbers spread wider than
// kMaxWords words are kept with their numbers instead (sorted, searched),
// which holds any spread in a block the size of its values.
class CArticProbSlots {
public:
    static constexpr unsigned kMaxWords = 32;

    CArticProbSlots() = default;
    CArticProbSlots(const CArticProbSlots& src) { CopyFrom(src); }
    CArticProbSlots& operator=(const CArticProbSlots& src) {
        if (this != &src) {
            Free();
            CopyFrom(src);
        }
        return *this;
    }
    ~CArticProbSlots() { Free(); }

    // The value of set; null when the number holds none.
    const double* Find(ULONG set) const {
        const Rep* rep = m_pRep;
        if (!rep) return nullptr;
        if (rep->words == 0) {
            const uint32_t* keys = Keys(rep);
            const uint32_t* at = std::lower_bound(keys, keys + rep->count, set);
            return at != keys + rep->count && *at == set ? Values(rep) + (at - keys) : nullptr;
        }
        const ULONG off = set - rep->base;  // below the base wraps past the window
        if (off >= ULONG(rep->words) * 64) return nullptr;
        const uint64_t word = Bits(rep)[off >> 6];
        const uint64_t bit = uint64_t(1) << (off & 63);
        if (!(word & bit)) return nullptr;
        return Values(rep) + Before(rep)[off >> 6] + PopCount(word & (bit - 1));
    }
    double* Find(ULONG set) { return const_cast<double*>(static_cast<const CArticProbSlots&>(*this).Find(set)); }

    // The value of set, made zero when the number holds none.
    double& Make(ULONG set) {
        if (double* v = Find(set)) return *v;
        return Add(set);
    }

    // The value of a number that holds none yet (Find gave null), made zero.
    double& Add(ULONG set) {
        if (!m_pRep) Reserve(1);
        if (m_pRep->words != 0 && !InWindow(m_pRep, set)) Widen(set);
        if (m_pRep->count == m_pRep->cap) Relayout(m_pRep->base, m_pRep->words, GrownCap(m_pRep->cap));
        Rep* rep = m_pRep;
        size_t at;
        if (rep->words == 0) {
            uint32_t* keys = Keys(rep);
            at = size_t(std::lower_bound(keys, keys + rep->count, set) - keys);
            std::memmove(keys + at + 1, keys + at, (rep->count - at) * sizeof(uint32_t));
            keys[at] = uint32_t(set);
        } else {
            const ULONG off = set - rep->base;
            const unsigned w = unsigned(off >> 6);
            const uint64_t bit = uint64_t(1) << (off & 63);
            uint64_t* bits = Bits(rep);
            uint16_t* before = Before(rep);
            at = size_t(before[w]) + PopCount(bits[w] & (bit - 1));
            bits[w] |= bit;
            AddOneFrom(before, w + 1, rep->words);
        }
        double* values = Values(rep);
        std::memmove(values + at + 1, values + at, (rep->count - at) * sizeof(double));
        values[at] = 0.0;
        ++rep->count;
        return values[at];
    }

    // Room for n values in all; nothing is made for none. A first block
    // spans the numbers from lo to hi (below hi) when given and not too far
    // apart, the numbers the caller expects to come: the window then need
    // not widen number by number. Where it spans is never seen in a read.
    void Reserve(size_t n, ULONG lo = 0, ULONG hi = 0) {
        if (n == 0 || (m_pRep && n <= m_pRep->cap)) return;
        if (m_pRep) {
            Relayout(m_pRep->base, m_pRep->words, uint32_t(n));
            return;
        }
        const ULONG base = lo / 64 * 64;
        const uint64_t words = hi > lo ? (uint64_t(hi) - base + 63) / 64 : 1;
        // Otherwise the first number held places the window.
        m_pRep = words <= kMaxWords ? NewRep(base, unsigned(words), uint32_t(n)) : NewRep(0, 1, uint32_t(n));
    }

    void Clear() { Free(); }
    size_t Count() const { return m_pRep ? m_pRep->count : 0; }

    // Calls f(set, value) for every held number, in number order.
    template <class F>
    void ForEach(F f) const {
        const Rep* rep = m_pRep;
        if (!rep) return;
        const double* values = Values(rep);
        if (rep->words == 0) {
            for (uint32_t i = 0; i < rep->count; ++i) f(ULONG(Keys(rep)[i]), values[i]);
            return;
        }
        size_t i = 0;
        for (unsigned w = 0; w < rep->words; ++w)
            for (uint64_t word = Bits(rep)[w]; word; word &= word - 1)
                f(ULONG(rep->base + w * 64 + unsigned(__builtin_ctzll(word))), values[i++]);
    }

private:
    // A block: the header, then with words > 0 the bitmap (words 64-bit words
    // from number base) and per word the count of values before it; with
    // words == 0 the held numbers. The values follow.
    struct Rep {
        ULONG base;
        uint16_t words;
        uint16_t pad;
        uint32_t count;
        uint32_t cap;
    };
    static_assert(sizeof(Rep) % 8 == 0, "the bitmap and values follow the header aligned");

    // The bits of x. Below a number a word mostly holds a few held numbers
    // (a program's sets lie tens apart): they are cleared one by one, and a
    // fuller word (a run of sets numbered in a row) is counted all at once.
    static unsigned PopCount(uint64_t x) {
        unsigned n = 0;
        for (; x && n < 4; ++n) x &= x - 1;
        if (!x) return n;
        x = x - ((x >> 1) & 0x5555555555555555ull);
        x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return n + unsigned((x * 0x0101010101010101ull) >> 56);
    }
    // Adds one to counts[from] .. counts[to - 1], four at a time where they
    // lie in whole 8-byte words (the counts start 8-aligned). A count stays
    // below the number of values (at most kMaxWords * 64), so no lane carries
    // into the next.
    static void AddOneFrom(uint16_t* counts, unsigned from, unsigned to) {
        unsigned i = from;
        for (; i < to && (i & 3) != 0; ++i) ++counts[i];
        for (; i + 4 <= to; i += 4) {
            uint64_t lanes;
            std::memcpy(&lanes, counts + i, sizeof lanes);
            lanes += 0x0001000100010001ull;
            std::memcpy(counts + i, &lanes, sizeof lanes);
        }
        for (; i < to; ++i) ++counts[i];
    }
    static size_t Round8(size_t n) { return (n + 7) / 8 * 8; }
    // Bytes of the part between the header and the values.
    static size_t IndexBytes(unsigned words, uint32_t cap) {
        return words ? words * sizeof(uint64_t) + Round8(words * sizeof(uint16_t)) : Round8(cap * sizeof(uint32_t));
    }
    static uint64_t* Bits(Rep* rep) { return reinterpret_cast<uint64_t*>(rep + 1); }
    static const uint64_t* Bits(const Rep* rep) { return reinterpret_cast<const uint64_t*>(rep + 1); }
    static uint16_t* Before(Rep* rep) { return reinterpret_cast<uint16_t*>(Bits(rep) + rep->words); }
    static const uint16_t* Before(const Rep* rep) { return reinterpret_cast<const uint16_t*>(Bits(rep) + rep->words); }
    static uint32_t* Keys(Rep* rep) { return reinterpret_cast<uint32_t*>(rep + 1); }
    static const uint32_t* Keys(const Rep* rep) { return reinterpret_cast<const uint32_t*>(rep + 1); }
    static double* Values(Rep* rep) {
        return reinterpret_cast<double*>(reinterpret_cast<char*>(rep + 1) + IndexBytes(rep->words, rep->cap));
    }
    static const double* Values(const Rep* rep) {
        return reinterpret_cast<const double*>(reinterpret_cast<const char*>(rep + 1) + IndexBytes(rep->words, rep->cap));
    }
    static bool InWindow(const Rep* rep, ULONG set) { return set - rep->base < ULONG(rep->words) * 64; }
    static uint32_t GrownCap(uint32_t cap) { return cap + std::max<uint32_t>(cap / 2, 4); }

    static Rep* NewRep(ULONG base, unsigned words, uint32_t cap) {
        Rep* rep = static_cast<Rep*>(::operator new(sizeof(Rep) + IndexBytes(words, cap) + cap * sizeof(double)));
        rep->base = base;
        rep->words = uint16_t(words);
        rep->pad = 0;
        rep->count = 0;
        rep->cap = cap;
        if (words) std::memset(Bits(rep), 0, IndexBytes(words, cap));
        return rep;
    }

    // A new block of the given window (or keyed with words 0) and room,
    // holding every value of the old one.
    void Relayout(ULONG base, unsigned words, uint32_t cap) {
        Rep* old = m_pRep;
        Rep* rep = NewRep(base, words, std::max(cap, old->count));
        rep->count = old->count;
        std::memcpy(Values(rep), Values(old), old->count * sizeof(double));
        if (words == 0) {
            uint32_t* keys = Keys(rep);
            size_t i = 0;
            if (old->words == 0)
                std::memcpy(keys, Keys(old), old->count * sizeof(uint32_t));
            else
                ForEachNumber(old, [&](ULONG set) { keys[i++] = uint32_t(set); });
        } else if (old->count != 0) {
            // A wider window holds the old one (Widen); the same one moves as it is.
            uint64_t* bits = Bits(rep);
            const unsigned shift = unsigned((old->base - base) / 64);
            for (unsigned w = 0; w < old->words; ++w) bits[shift + w] = Bits(old)[w];
            uint16_t* before = Before(rep);
            unsigned n = 0;
            for (unsigned w = 0; w < words; ++w) {
                before[w] = uint16_t(n);
                n += PopCount(bits[w]);
            }
        }
        ::operator delete(old);
        m_pRep = rep;
    }

    template <class F>
    static void ForEachNumber(const Rep* rep, F f) {
        for (unsigned w = 0; w < rep->words; ++w)
            for (uint64_t word = Bits(rep)[w]; word; word &= word - 1)
                f(ULONG(rep->base + w * 64 + unsigned(__builtin_ctzll(word))));
    }

    // Makes room in the window for set: a wider window, or the numbers kept
    // with the values when it would pass kMaxWords words.
    void Widen(ULONG set) {
        Rep* rep = m_pRep;
        const ULONG word = set / 64 * 64;
        if (rep->count == 0) {
            // Nothing held (a reserved block, or every value cleared): the window starts at set.
            Relayout(word, 1, rep->cap);
            return;
        }
        const uint64_t lo = std::min<uint64_t>(rep->base, word);
        const uint64_t hi = std::max<uint64_t>(uint64_t(rep->base) + uint64_t(rep->words) * 64, uint64_t(word) + 64);
        const uint64_t words = (hi - lo) / 64;
        if (words > kMaxWords)
            Relayout(0, 0, rep->cap);
        else
            Relayout(ULONG(lo), unsigned(words), rep->cap);
    }

    void CopyFrom(const CArticProbSlots& src) {
        const Rep* from = src.m_pRep;
        if (!from) return;
        // A copy has room for what it holds (copies are kept, seldom written).
        const uint32_t cap = std::max<uint32_t>(from->count, 1);
        Rep* rep = NewRep(from->base, from->words, cap);
        rep->count = from->count;
        if (from->words)
            std::memcpy(Bits(rep), Bits(from), IndexBytes(from->words, cap));
        else
            std::memcpy(Keys(rep), Keys(from), from->count * sizeof(uint32_t));
        std::memcpy(Values(rep), Values(from), from->count * sizeof(double));
        m_pRep = rep;
    }

    void Free() {
        ::operator delete(m_pRep);
        m_pRep = nullptr;
    }

    Rep* m_pRep = nullptr;  // owned; null while no value is held
};
