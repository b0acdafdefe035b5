#pragma once
// The note information of a note run's notes (CArticWrkNoteRun) by key: the
// values of one slot along each key's notes, and which of them have one bit
// of a slot set. Scripts gather the notes sounding around a note, keep those
// of its key whose slot lies in a range and whose bit is clear, count them
// and take the first: with every note of a key held at once, each of those
// questions walked all of them. A selection (a slice of the run, a range of
// keys and such a filter) is answered here by halving and prefix counts
// instead, as long as each key's values rise along its notes in the slice.
//
// The index follows the note-information writes (CArticWrkInfoLog). A
// selection holds the notes its filters kept when they ran: before a write
// would change which notes pass, the selection is listed (its notes taken
// from the values as they were), and answers from that list from then on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Types.h"

class CArticWrkEvnt;
struct CArticWrkNoteRun;

class CArticWrkRunInfo {
public:
    // The notes whose slot valueSlot holds a value in lo..hi (every note
    // when valueSlot < 0) and whose bit `bit` of slot bitSlot is set (clear
    // when !set; every note when bitSlot < 0).
    struct Filter {
        int valueSlot = -1;
        LONG lo = 0, hi = 0;
        int bitSlot = -1;
        int bit = 0;
        bool set = false;

        // The notes that pass both: false, nothing changed, when the two
        // ask about different slots' values or different bits.
        bool Add(const Filter& other);
        bool PassValue(LONG v) const { return valueSlot < 0 || (v >= lo && v <= hi); }
        bool PassBit(bool isSet) const { return bitSlot < 0 || isSet == set; }
    };

    // The notes of run->notes[begin..end) whose key lies in lo..hi and that
    // pass the filter as it stood when it ran. Made by Select; leaves the
    // index when destroyed.
    class Selection {
    public:
        ~Selection();
        Selection(const Selection&) = delete;
        Selection& operator=(const Selection&) = delete;

        const Filter& GetFilter() const { return m_Filter; }
        // Brings the index up to date with the writes made since; false when
        // the selection can no longer answer from it (it is listed then:
        // ListedNotes()).
        bool Follow();
        bool Listed() const { return m_Listed; }
        // Its notes once listed, in the run's order (to be taken by the holder).
        std::vector<CArticWrkEvnt*>& ListedNotes() { return m_Notes; }
        // Lists it now (its notes from the values the index holds).
        void List();
        // The filter narrowed by add, when the index can answer it: true;
        // false, nothing changed, otherwise. Follow() first.
        bool Narrow(const Filter& add);

        // Answers while it is not listed, after Follow():
        size_t Count() const;
        // The first note in the run's order; null when none.
        CArticWrkEvnt* First() const;
        // Its notes in the run's order into *out (emptied first).
        void Notes(std::vector<CArticWrkEvnt*>* out) const;
        // Whether its notes lie in one key whose values of slot rise (or stay)
        // along them, so that they are in order by that slot.
        bool InOrderBy(int slot) const;

    private:
        friend class CArticWrkRunInfo;
        Selection(CArticWrkRunInfo* info, size_t begin, size_t end, BYTE lo, BYTE hi, const Filter& filter);

        CArticWrkRunInfo* m_pInfo;  // not owned; null once listed
        size_t m_Begin, m_End;
        BYTE m_Lo, m_Hi;
        Filter m_Filter;
        bool m_Listed = false;
        std::vector<CArticWrkEvnt*> m_Notes;
    };

    explicit CArticWrkRunInfo(const CArticWrkNoteRun& run);
    ~CArticWrkRunInfo();
    CArticWrkRunInfo(const CArticWrkRunInfo&) = delete;
    CArticWrkRunInfo& operator=(const CArticWrkRunInfo&) = delete;

    // The index of the run, made (empty) on the first call.
    static CArticWrkRunInfo& Of(const CArticWrkNoteRun& run);

    // The slot whose values are indexed, the slot and bit whose bits are: -1 when none.
    int ValueSlot() const { return m_ValueSlot; }
    int BitSlot() const { return m_BitSlot; }
    int Bit() const { return m_Bit; }
    // Counts notes walked over by a question the index could have answered.
    void Walked(size_t notes) { m_Walked += notes; }
    // Whether the filter's slots are indexed, indexing them when the walks
    // counted since the last indexing add up to the run's length: an index
    // never costs more than the walks it saves. A slot indexed before in
    // their place is dropped (its selections listed).
    bool Prepare(const Filter& filter);
    // Whether Select can answer for the slice, the keys and the filter now:
    // its slots are indexed and, for a range of values, each key's values
    // rise along its notes of the slice. Follows the writes first.
    bool CanSelect(size_t begin, size_t end, BYTE lo, BYTE hi, const Filter& filter);
    // A selection of the slice, the keys and the filter (CanSelect true).
    std::unique_ptr<Selection> Select(size_t begin, size_t end, BYTE lo, BYTE hi, const Filter& filter);

private:
    // A key's notes of a slice: places [from, to) of the key's notes.
    struct Span {
        uint32_t key;
        uint32_t from, to;
    };
    // The spans of the keys lo..hi that have notes in run->notes[begin..end).
    void Spans(size_t begin, size_t end, BYTE lo, BYTE hi, std::vector<Span>* out) const;
    // The places within the span whose value passes the filter's range
    // (the span's values rising).
    Span InRange(const Span& span, const Filter& filter) const;
    // The number of places of [from, to) of key's notes with the bit set.
    size_t BitsSet(uint32_t key, uint32_t from, uint32_t to) const;
    // The first place at or after from and before to whose bit is as wanted: to when none.
    uint32_t FirstWithBit(uint32_t key, uint32_t from, uint32_t to, bool set) const;
    bool Rising(const Span& span) const;
    bool Answers(const std::vector<Span>& spans, const Filter& filter) const;
    bool Passes(size_t at, const Filter& filter) const;

    // The index follows the writes made since; selections whose notes a
    // write changes are listed first.
    void Follow();
    // Lists every selection that reads the value (bit) slot, then drops it.
    void DropValues();
    void DropBits();
    void IndexValues(int slot);
    void IndexBits(int slot, int bit);
    // The notes' place in the index (by key, then along the key), found by the note.
    bool PlaceOf(const CArticWrkEvnt* note, size_t* at, uint32_t* key) const;
    void SetDescent(uint32_t key, uint32_t j);
    // Starts following the writes, laying the notes out by key.
    void StartFollowing();

    const CArticWrkNoteRun& m_Run;
    size_t m_Length = 0;
    // Where each key's notes begin in the arrays below (by key, then along
    // the key), and each run place's position in them.
    std::vector<uint32_t> m_KeyFrom;  // 257 entries
    std::vector<uint32_t> m_AtPlace;
    // The notes by address, with their run place (made with the first slot indexed).
    std::vector<std::pair<const CArticWrkEvnt*, uint32_t>> m_ByAddress;

    int m_ValueSlot = -1;
    std::vector<LONG> m_Values;
    std::vector<uint8_t> m_DescentFlags;  // 1 where a note's value exceeds the next note's of its key
    // Per key, a prefix-count tree over its notes: 1 where a note's value
    // exceeds the next note's.
    std::vector<int32_t> m_Descents;
    int m_BitSlot = -1, m_Bit = 0;
    std::vector<uint8_t> m_Bits;
    std::vector<int32_t> m_BitTree;  // per key, a prefix-count tree of the bits set

    uint64_t m_Seen = 0;  // the number of the next write to follow
    bool m_Watching = false;
    size_t m_Walked = 0;
    std::vector<Selection*> m_Selections;  // not owned
};
