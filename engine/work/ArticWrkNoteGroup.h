#pragma once
// A group of notes gathered once (the notes of a time area, a chord) and
// shared by the event arrays that hold it: scripts gather the same group for
// every note it holds, then filter it by key, take its lowest or highest key
// or its first note. Those answers come from an index by key made once per
// group instead of a pass over the group per question. Built with the area
// queries (ArticWrk.cpp).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/work/ArticWrkRunInfo.h"
#include "platform/Types.h"

class CArticWrkEvnt;

// The notes the area queries find (the selected tracks' note-ons) by time,
// made from one build of the work data's note index when their numbers rise
// along their times, so that any area's notes in number order are a run of
// them. Never changed once made: groups that hold it outlive the build.
struct CArticWrkNoteRun {
    std::vector<CArticWrkEvnt*> notes;
    // The places of each key's notes, rising; keys: the keys that have any, rising.
    std::array<std::vector<uint32_t>, 256> byKey;
    std::vector<BYTE> keys;
    // The index of the notes' note information, made when first asked for
    // (CArticWrkRunInfo::Of): it follows their writes, not the notes above.
    mutable std::unique_ptr<CArticWrkRunInfo> info;
};

class CArticWrkNoteGroup {
public:
    // The notes in their order (none null), gathered at the present edit
    // count (CArticWrkEdits::Now()).
    explicit CArticWrkNoteGroup(std::vector<CArticWrkEvnt*> notes);
    // The notes run->notes[begin..end), gathered at the present edit count:
    // note-ons in number order. The key questions answer from the run's
    // places by key, and the notes are copied out only when asked for.
    CArticWrkNoteGroup(std::shared_ptr<const CArticWrkNoteRun> run, size_t begin, size_t end);
    // Areas of fewer notes are gathered whole: their own index costs less
    // than the look-ups in the run's.
    static constexpr size_t kRunFrom = 64;
    ~CArticWrkNoteGroup();
    CArticWrkNoteGroup(const CArticWrkNoteGroup&) = delete;
    CArticWrkNoteGroup& operator=(const CArticWrkNoteGroup&) = delete;

    const std::vector<CArticWrkEvnt*>& Notes() const {
        if (m_Run && !m_Copied) CopyRun();
        return m_Notes;
    }
    size_t Size() const { return m_Run ? m_End - m_Begin : m_Notes.size(); }
    // The note at place i (below Size()).
    CArticWrkEvnt* NoteAt(size_t i) const { return m_Run ? m_Run->notes[m_Begin + i] : m_Notes[i]; }
    // The run the notes are a slice of (null for notes taken whole), and
    // where the slice begins and ends in it.
    const CArticWrkNoteRun* Run() const { return m_Run.get(); }
    size_t RunBegin() const { return m_Begin; }
    size_t RunEnd() const { return m_End; }
    // Every note a note-on (status high nibble 0x9).
    bool AllNoteOns() const { return m_AllNoteOns; }
    // The event numbers never fall along the notes.
    bool InNumberOrder() const { return m_InNumberOrder; }

    // Whether the notes' keys, statuses and numbers still stand as they were
    // gathered: nothing was edited since (CArticWrkEdits). The key answers
    // below hold only then.
    bool Current() const;
    // The number of notes whose key lies in lo..hi.
    size_t CountKeys(BYTE lo, BYTE hi) const;
    // The lowest (highest) key in lo..hi that a note has: false when none has.
    bool LowestKey(BYTE lo, BYTE hi, BYTE* key) const;
    bool HighestKey(BYTE lo, BYTE hi, BYTE* key) const;
    // The place of the first note whose key lies in lo..hi: Size() when none.
    size_t FirstWithKey(BYTE lo, BYTE hi) const;
    // The notes whose key lies in lo..hi, in their order, into *out (emptied first).
    void NotesWithKeys(BYTE lo, BYTE hi, std::vector<CArticWrkEvnt*>* out) const;
    // The places of the notes whose note-information slot (0..9) holds a
    // value in lo..hi, ascending, into *out (emptied first): true. False,
    // nothing answered, for a group smaller than kInfoIndexFrom notes (a pass
    // over it costs less than an index) or a slot outside 0..9. Holds only
    // while the group is Current(); the notes' slots may change meanwhile
    // (the index follows their writes, CArticWrkInfoLog). The first question
    // of a slot is answered by a pass over the notes, the later ones by an
    // index made on the second.
    bool PlacesWithInfo(int slot, LONG lo, LONG hi, std::vector<uint32_t>* out) const;
    static constexpr size_t kInfoIndexFrom = 64;

private:
    friend class CArticWrk;  // gathers its last area again in the same group when nobody holds it
    // Takes notes as the group's, gathered now.
    void Take(std::vector<CArticWrkEvnt*> notes);
    // Takes run->notes[begin..end) as the group's, gathered now.
    void TakeRun(std::shared_ptr<const CArticWrkNoteRun> run, size_t begin, size_t end);
    void Survey();
    void CopyRun() const;
    // Over a run: the number of key k's notes in the group, and the place in
    // run->byKey[k] of its first one.
    size_t RunCount(int k) const;
    size_t RunFirst(int k) const;
    // Made on the first key question: the places of the notes by key, then place.
    void IndexKeys() const;
    // The place in m_ByKey of the first note whose key is key or above.
    size_t From(int key) const;

    // The notes' places by the value of one note-information slot, brought
    // up to date with the writes made since it was (CArticWrkInfoLog).
    struct InfoIndex {
        uint64_t seen = 0;                                     // the number of the next write to follow
        std::vector<LONG> values;                              // each place's value as indexed
        std::map<LONG, std::vector<uint32_t>> places;          // by value, ascending places
        std::unordered_map<const CArticWrkEvnt*, uint32_t> of;  // the place of each note
    };
    // The slot's index made (again) from the notes.
    void IndexInfo(int slot) const;
    // Follows the writes made since; false when they are no longer kept.
    bool FollowInfo(int slot) const;
    void DropInfo() const {
        if (m_InfoIndexed) DropInfoIndexes();
    }
    void DropInfoIndexes() const;

    // The notes; over a run, a copy made on the first Notes().
    mutable std::vector<CArticWrkEvnt*> m_Notes;
    std::shared_ptr<const CArticWrkNoteRun> m_Run;  // null for notes taken whole
    size_t m_Begin = 0, m_End = 0;
    mutable bool m_Copied = false;
    uint64_t m_At = 0;  // the edit count the notes were gathered at
    bool m_AllNoteOns = true;
    bool m_InNumberOrder = true;
    mutable bool m_Indexed = false;
    mutable BYTE m_MinKey = 0, m_MaxKey = 0;        // the keys the notes span
    mutable std::vector<uint32_t> m_ByKey;           // places, by key then place
    // Where the places of each key of the span begin in m_ByKey (key - m_MinKey).
    mutable std::array<uint32_t, 257> m_KeyFrom;
    mutable std::array<std::unique_ptr<InfoIndex>, 10> m_Info;  // by slot, made on the first question
    mutable bool m_InfoIndexed = false;                          // any of them made
    mutable unsigned m_InfoAsked = 0;  // the slots asked about since the notes were taken (bit per slot)
};
