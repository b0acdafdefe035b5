// The rule program's shared event array: sorts, clean-ups, removals,
// searches and evaluations used by the array built-ins.
#include <algorithm>
#include <functional>
#include <new>
#include <vector>

#include "engine/rules/ArticRul.h"
#include "engine/rules/ArticRulUtil.h"
#include "engine/work/ArticCacheCheck.h"
#include "engine/work/ArticFngrInfo.h"
#include "engine/work/ArticWrkNoteGroup.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkTrk.h"
#include "platform/MidiNumbers.h"

namespace {

using ElmList = CTypedPtrList<CObList, CArticRulDataEvnt*>;
using Key = std::function<bool(const CArticWrkEvnt*, const CArticWrkEvnt*)>;  // a goes after b

// Yields the element's second event (index 1) only when its status, with the low nibble masked
// off, equals the note-on status. A null element, a missing event or any other status gives null,
// so every walk below skips such slots.
CArticWrkEvnt* NoteOf(CArticRulDataEvnt* elm) {
    CArticWrkEvnt* note = elm ? elm->GetEvnt(1) : nullptr;
    return note && (note->GetStatus() & 0xF0) == midi::kNoteOn ? note : nullptr;
}

// Notes without a GetFngrInfo object count as 0 when sorting. The gen searches further down never
// match such notes, not even for gen 0.
BYTE GenOf(const CArticWrkEvnt* e) { return e->GetFngrInfo() ? e->GetFngrInfo()->GetGen() : 0; }
// The note's end is its start plus its gate time: a note at 480 with a gate of 240 ends at 720.
INT64 NoteEndOf(const CArticWrkEvnt* e) { return e->GetTime() + e->GetGateTime(); }

// Inserts a new direct element for note before the first item that goes
// after it (by greater), or at the end.
void InsertSorted(ElmList& list, CArticWrkEvnt* note, const Key& greater) {
    // If the allocation fails, the note is skipped and the list is left unchanged.
    auto* elm = new (std::nothrow) CArticRulDataEvnt(nullptr, 0, note);
    if (!elm) return;
    for (POSITION p = list.GetHeadPosition(); p;) {
        const POSITION at = p;
        CArticRulDataEvnt* item = list.GetNext(p);
        // The comparison is strict, so the walk passes items equal to the note. Equal notes
        // therefore land after earlier equals and keep their input order. Each insert walks the
        // list, so filling a list of n notes takes about n²/2 comparisons.
        if (greater(item->GetEvnt(0), note)) {
            list.InsertBefore(at, elm);
            return;
        }
    }
    list.AddTail(elm);
}

// Builds "a goes after b" from a key, so the sort is ascending. With keys 60 and 64, the note
// keyed 64 goes after 60 and ends up later.
template <class T>
Key Forward(T (*key)(const CArticWrkEvnt*)) {
    return [key](const CArticWrkEvnt* a, const CArticWrkEvnt* b) { return key(a) > key(b); };
}
// The opposite comparison gives a descending sort: the note keyed 60 goes after the one keyed 64.
template <class T>
Key Reverse(T (*key)(const CArticWrkEvnt*)) {
    return [key](const CArticWrkEvnt* a, const CArticWrkEvnt* b) { return key(a) < key(b); };
}

// GetPost1 is the value this file compares as a note's key, in sorts, searches, ranges and key
// intervals alike.
BYTE NoteKeyOf(const CArticWrkEvnt* e) { return e->GetPost1(); }
INT64 TimeOf(const CArticWrkEvnt* e) { return e->GetTime(); }
ULONG NoOf(const CArticWrkEvnt* e) { return e->GetEvntNo(); }
INT64 DurOf(const CArticWrkEvnt* e) { return e->GetGateTime(); }

// Orders by start time, with ties broken by key. Two notes at 960 keyed 64 and 60 come out as 60
// then 64.
const Key kTimeThenKey = [](const CArticWrkEvnt* a, const CArticWrkEvnt* b) {
    return a->GetTime() > b->GetTime() || (a->GetTime() == b->GetTime() && a->GetPost1() > b->GetPost1());
};

}  // namespace

// Rebuilds the array from the given notes in order.
static int Rebuild(CArticRul* rul, const std::vector<CArticWrkEvnt*>& notes) {
    // The array is cleared before the run is stored from slot 0. The return value is the note
    // count, which is 0 for an empty list and then leaves the array cleared.
    rul->ClearRulDataEvntArray();
    rul->SetRulDataEvntRun(0, notes.data(), int(notes.size()));
    return int(notes.size());
}

// The number of notes when the array's elements already are what Rebuild
// makes of its notes sorted by greater, but for the number of empty slots
// after them: direct elements holding note-ons at 0, 1, ... numbered by their
// index, no note going after the next one, then only empty slots; -1 when
// they are not. Such an array is sorted in its place.
static int InOrderNotes(const CArticRulDataEvntArray& array, const Key& greater) {
    // Example: with A at slot 0 numbered 0 and B at slot 1 numbered 1, B not going before A, and
    // two empty slots after them, the result is 2. With A, an empty slot, then B, the result is
    // -1.
    const int size = array.GetSize();
    int n = 0;
    for (CArticWrkEvnt* prev = nullptr; n < size; ++n) {
        const CArticRulDataEvnt* elm = array.GetAt(n);
        // The first empty slot ends the run of notes. Everything after it must be empty too.
        if (!elm) break;
        CArticWrkEvnt* note = elm->HeldEvnt();
        // Every element must hold a note-on directly, with data type 0, no rule set, and a data
        // number equal to its slot. It also must not go before the note ahead of it.
        if (!note || (note->GetStatus() & 0xF0) != midi::kNoteOn || elm->GetDataType() != 0 || elm->GetRulSet() ||
            elm->GetDataNo() != ULONG(n) || (prev && greater(prev, note)))
            return -1;
        prev = note;
    }
    // A note found after the first empty slot makes the array count as unordered.
    for (int i = n; i < size; ++i)
        if (array.GetAt(i)) return -1;
    return n;
}

// The array's notes (note-ons), each put before the first one already placed
// that goes after it (by greater): equal keys keep their order. The placed
// notes stay ordered, so the first one that goes after a note is found by
// halving.
static void SortedNotes(const CArticRulDataEvntArray* array, const Key& greater, std::vector<CArticWrkEvnt*>* out) {
    // The output is emptied even when there is no array, so callers then see zero notes.
    out->clear();
    if (!array) return;
    // Notes already in order stay as they are: one comparison each.
    bool inOrder = true;
    // Collects notes while each one does not go before the last one collected. This walk stops at
    // the first note that is out of order.
    for (int i = 0; i < array->GetSize() && inOrder; ++i) {
        CArticWrkEvnt* note = NoteOf(array->GetAt(i));
        if (!note) continue;
        inOrder = out->empty() || !greater(out->back(), note);
        if (inOrder) out->push_back(note);
    }
    // An already ordered array costs only this one pass.
    if (inOrder) return;
    out->clear();
    // Slots that are not note-ons are dropped here as well.
    for (int i = 0; i < array->GetSize(); ++i)
        if (CArticWrkEvnt* note = NoteOf(array->GetAt(i))) out->push_back(note);
    // Notes that compare equal keep the array's order, as inserting each
    // after its equals would; sorted at once, not inserted one by one, which
    // moves a whole part's notes for each note of it.
    std::stable_sort(out->begin(), out->end(), [&](CArticWrkEvnt* a, CArticWrkEvnt* b) { return greater(b, a); });
}

// A buffer of notes kept from one call to the next: sorts and filters run for
// nearly every note of a song.
static std::vector<CArticWrkEvnt*>& NoteBuffer() {
    // Each thread gets one buffer, and its storage is reused across calls. Every user overwrites
    // its contents, so one use must end before the next begins.
    static thread_local std::vector<CArticWrkEvnt*> notes;
    return notes;
}

static int SortBy(CArticRul* rul, const Key& greater) {
    // A non-negative result from SortHeldInOrder is taken as the note count, and the array is left
    // untouched.
    const int held = rul->SortHeldInOrder(greater);
    if (held >= 0) return held;
    CArticRulDataEvntArray* array = rul->GetRulDataEvntArray();
    if (!array) return 0;
    const int n = InOrderNotes(*array, greater);
    // An empty array returns 0 as it is. An array made only of empty slots gives 0 here but falls
    // through, and is then rebuilt empty.
    if (n == 0 && array->GetSize() == 0) return 0;
    // These notes are already in order: the elements stay, and only the number of trailing empty
    // slots may change, so the array gets the size GrownSize gives.
    if (n > 0) {
        // Left as it is when its size is the one the stores leave; else sized
        // as Rebuild's store of the n notes leaves it (a filter stores exactly).
        if (array->GetSize() != CArticRulUtil::GrownSize(0, ULONG(n - 1)))
            array->SetSize(CArticRulUtil::GrownSize(CArticRulUtil::GrownSize(0, 0), ULONG(n - 1)));
        return n;
    }
    // Otherwise the notes are gathered, sorted stably and stored back from slot 0, and their
    // number is returned.
    std::vector<CArticWrkEvnt*>& notes = NoteBuffer();
    SortedNotes(array, greater, &notes);
    return Rebuild(rul, notes);
}

// Each Fwd sort puts the lower key first and each Rvs sort the higher. Each returns the number of
// notes it leaves.
int CArticRul::SortFwdKeyRulDataEvntArray() { return SortBy(this, Forward(NoteKeyOf)); }
int CArticRul::SortRvsKeyRulDataEvntArray() { return SortBy(this, Reverse(NoteKeyOf)); }
int CArticRul::SortFwdTimeRulDataEvntArray() { return SortBy(this, Forward(TimeOf)); }
int CArticRul::SortRvsTimeRulDataEvntArray() { return SortBy(this, Reverse(TimeOf)); }
int CArticRul::SortFwdNoRulDataEvntArray() {
    // A held group gathered in number order is sorted already (a sort stores
    // as the appends do, filtered or not).
    if (m_Held.group && m_Held.group->InNumberOrder() && m_Held.group->Current()) {
        // This verification runs only in builds with cache checks on. It confirms the held notes
        // really ascend by event number.
        if constexpr (cachecheck::kOn) {
            std::vector<CArticWrkEvnt*> notes;
            HeldNotes(&notes);
            cachecheck::Expect(std::is_sorted(notes.begin(), notes.end(),
                                              [](const CArticWrkEvnt* a, const CArticWrkEvnt* b) { return NoOf(a) < NoOf(b); }),
                               "SortFwdNoRulDataEvntArray (a held group in number order)");
        }
        // With exact cleared, a later Settle stores the held notes through SetRulDataEvntRun
        // rather than FillRulDataEvnt.
        m_Held.exact = false;
        // The array is not touched; the count of held notes is reported.
        return HeldNoteCount();
    }
    return SortBy(this, Forward(NoOf));
}
int CArticRul::SortRvsNoRulDataEvntArray() { return SortBy(this, Reverse(NoOf)); }
int CArticRul::SortFwdDurRulDataEvntArray() { return SortBy(this, Forward(DurOf)); }
int CArticRul::SortRvsDurRulDataEvntArray() { return SortBy(this, Reverse(DurOf)); }
int CArticRul::SortFwdOffRulDataEvntArray() { return SortBy(this, Forward(NoteEndOf)); }
int CArticRul::SortRvsOffRulDataEvntArray() { return SortBy(this, Reverse(NoteEndOf)); }
int CArticRul::SortFwdGenRulDataEvntArray() { return SortBy(this, Forward(GenOf)); }
int CArticRul::SortRvsGenRulDataEvntArray() { return SortBy(this, Reverse(GenOf)); }
int CArticRul::SortFwdNoteInfoRulDataEvntArray(int k) {
    // A selection of notes of one key whose values of the slot rise along
    // them is in order already.
    if (Selected() && m_Held.group->Current() && m_Held.selected->InOrderBy(k)) {
        if constexpr (cachecheck::kOn) {
            std::vector<CArticWrkEvnt*> notes;
            m_Held.selected->Notes(&notes);
            cachecheck::Expect(std::is_sorted(notes.begin(), notes.end(),
                                              [k](const CArticWrkEvnt* a, const CArticWrkEvnt* b) {
                                                  return a->GetNoteInfo(k) < b->GetNoteInfo(k);
                                              }),
                               "SortFwdNoteInfoRulDataEvntArray (a held selection in order)");
        }
        m_Held.exact = false;
        return HeldNoteCount();
    }
    // The lambda goes straight to SortHeldInOrder, and is wrapped as a Key only when SortBy is
    // needed.
    const auto greater = [k](const CArticWrkEvnt* a, const CArticWrkEvnt* b) { return a->GetNoteInfo(k) > b->GetNoteInfo(k); };
    const int held = SortHeldInOrder(greater);  // without a call through Key for each note
    return held >= 0 ? held : SortBy(this, greater);
}
// Unlike the forward sort, this one has no shortcut for an ordered selection.
int CArticRul::SortRvsNoteInfoRulDataEvntArray(int k) {
    const auto greater = [k](const CArticWrkEvnt* a, const CArticWrkEvnt* b) { return a->GetNoteInfo(k) < b->GetNoteInfo(k); };
    const int held = SortHeldInOrder(greater);
    return held >= 0 ? held : SortBy(this, greater);
}

// Settle stores any held group first, so the array holds every note. Items already in out stay and
// take part in the ordering, and the count returned includes them.
int CArticRul::SortFwdTimeRulDataEvntArray(ElmList& out) {
    Settle();
    if (!m_pRulDataEvntArray) return 0;
    for (int i = 0; i < m_pRulDataEvntArray->GetSize(); ++i)
        if (CArticWrkEvnt* note = NoteOf(m_pRulDataEvntArray->GetAt(i))) InsertSorted(out, note, kTimeThenKey);
    return out.GetCount();
}

int CArticRul::KeepRulDataEvnt(const std::function<bool(CArticWrkEvnt*)>& keep) {
    // Settling first means a held group is filtered as stored elements.
    Settle();
    CArticRulDataEvntArray* array = m_pRulDataEvntArray;
    if (!array) return 0;
    int kept = 0;
    for (int i = 0; i < array->GetSize(); ++i) {
        CArticRulDataEvnt* elm = array->GetAt(i);
        if (!elm) continue;
        CArticWrkEvnt* note = NoteOf(elm);
        // The slot is emptied before any store. When kept equals i the element is put right back,
        // and otherwise no slot still points at an element that was moved or dropped.
        array->SetAt(i, nullptr);
        if (note && keep(note)) {
            // Kept elements are renumbered to their new slots. For example, with A, empty, B, C
            // and B rejected, A becomes 0 and C becomes 1, and the size becomes 2.
            elm->SetDataNo(ULONG(kept));
            array->SetAt(kept++, elm);
        } else {
            // Rejected elements, and elements that are not note-ons, go to m_SpareElms.
            m_SpareElms.Drop(elm);
        }
    }
    array->SetSize(kept);
    return kept;
}

int CArticRul::ClearDupRulDataEvntArray() {
    std::vector<CArticWrkEvnt*>& seen = NoteBuffer();
    seen.clear();
    // The first occurrence of each note is kept. The seen list is searched linearly, so n notes
    // cost up to about n²/2 comparisons.
    return KeepRulDataEvnt([&](CArticWrkEvnt* note) {
        for (CArticWrkEvnt* s : seen)
            if (s == note) return false;
        seen.push_back(note);
        return true;
    });
}

int CArticRul::ClearExvRulDataEvntArray(CArticWrkEvntList* notes) {
    // A null list returns 0 without settling or touching the array.
    if (!notes) return 0;
    return KeepRulDataEvnt([&](CArticWrkEvnt* note) {
        for (POSITION p = notes->GetHeadPosition(); p;)
            if (notes->GetNext(p) == note) return false;
        return true;
    });
}

int CArticRul::RmvTimeCmpRulDataEvntArray(ULONG range) {
    Settle();
    if (!m_pRulDataEvntArray) return 0;
    // Slot 0 sets the reference time. If it is not a note-on, the whole array is cleared.
    CArticWrkEvnt* first = NoteOf(GetRulDataEvnt(0));
    if (!first) {
        ClearRulDataEvntArray();
        return 0;
    }
    // The reference time and both bounds are taken as 32-bit values, and the low bound is clamped
    // at 0. With t0 = 100 and range = 300, lo = 0 and hi = 400, both inclusive.
    const int64_t t0 = int32_t(first->GetTime());
    const int64_t lo = std::max<int64_t>(0, int32_t(t0 - int64_t(range)));
    const int64_t hi = std::max<int64_t>(0, int32_t(t0 + int64_t(range)));
    std::vector<CArticWrkEvnt*>& kept = NoteBuffer();
    // The first note is always kept and stays first.
    kept.assign(1, first);
    for (int i = 1; i < m_pRulDataEvntArray->GetSize(); ++i) {
        CArticWrkEvnt* note = NoteOf(m_pRulDataEvntArray->GetAt(i));
        if (note && note->GetTime() >= lo && note->GetTime() <= hi) kept.push_back(note);
    }
    return Rebuild(this, kept);
}

int CArticRul::RmvAttriRulDataEvntArray(int kind, int value) {
    Settle();
    if (!m_pRulDataEvntArray) return 0;
    std::vector<CArticWrkEvnt*>& kept = NoteBuffer();
    kept.clear();
    for (int i = 0; i < m_pRulDataEvntArray->GetSize(); ++i) {
        CArticWrkEvnt* note = NoteOf(m_pRulDataEvntArray->GetAt(i));
        CArticWrkBlk* blk = note ? note->GetOwner() : nullptr;
        CArticWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
        // Notes without an owning block and track are dropped.
        if (!trk) continue;
        const LONG a = trk->GetTrkAttr();
        bool keep = false;
        // Kind 0 drops notes whose track has the value, and kind 1 keeps only those. Kind 2 also
        // drops tracks with attribute 0, and kind 3 also keeps them. Any other kind keeps nothing,
        // so the array is rebuilt empty.
        switch (kind) {
            case 0: keep = a != value; break;
            case 1: keep = a == value; break;
            case 2: keep = a != value && a != 0; break;
            case 3: keep = a == value || a == 0; break;
            default: break;
        }
        if (keep) kept.push_back(note);
    }
    return Rebuild(this, kept);
}

static int Find(CArticRulDataEvntArray* array, bool forward, const std::function<bool(const CArticWrkEvnt*)>& match,
                CArticWrkEvnt** out) {
    // The result is 1 only when there is no array. It is 0 otherwise, whether a note was found or
    // not, and *out stays null when none matched. out itself may be null.
    if (out) *out = nullptr;
    if (!array) return 1;
    const int n = array->GetSize();
    for (int j = 0; j < n; ++j) {
        // A reverse search walks from the last slot down to slot 0 and yields the last matching
        // note.
        CArticWrkEvnt* note = NoteOf(array->GetAt(forward ? j : n - 1 - j));
        if (note && match(note)) {
            if (out) *out = note;
            break;
        }
    }
    return 0;
}

int CArticRul::SearchFwdKeyRulDataEvntArray(BYTE key, CArticWrkEvnt** out) {
    return Find(GetRulDataEvntArray(), true, [key](const CArticWrkEvnt* e) { return e->GetPost1() == key; }, out);
}
int CArticRul::SearchRvsKeyRulDataEvntArray(BYTE key, CArticWrkEvnt** out) {
    return Find(GetRulDataEvntArray(), false, [key](const CArticWrkEvnt* e) { return e->GetPost1() == key; }, out);
}
static bool AtTime(const CArticWrkEvnt* e, ULONG time) {
    // Only times whose upper 32 bits are zero can match. A time of -1 never equals 0xFFFFFFFF.
    return (uint64_t(e->GetTime()) >> 32) == 0 && ULONG(e->GetTime()) == time;
}
int CArticRul::SearchFwdTimeRulDataEvntArray(ULONG time, CArticWrkEvnt** out) {
    return Find(GetRulDataEvntArray(), true, [time](const CArticWrkEvnt* e) { return AtTime(e, time); }, out);
}
int CArticRul::SearchRvsTimeRulDataEvntArray(ULONG time, CArticWrkEvnt** out) {
    return Find(GetRulDataEvntArray(), false, [time](const CArticWrkEvnt* e) { return AtTime(e, time); }, out);
}
int CArticRul::SearchFwdGenRulDataEvntArray(BYTE gen, CArticWrkEvnt** out) {
    return Find(GetRulDataEvntArray(), true,
                [gen](const CArticWrkEvnt* e) { return e->GetFngrInfo() && e->GetFngrInfo()->GetGen() == gen; }, out);
}
int CArticRul::SearchRvsGenRulDataEvntArray(BYTE gen, CArticWrkEvnt** out) {
    return Find(GetRulDataEvntArray(), false,
                [gen](const CArticWrkEvnt* e) { return e->GetFngrInfo() && e->GetFngrInfo()->GetGen() == gen; }, out);
}

// 1 when pass() holds for every consecutive pair in (Time, Key) order.
static int EveryPair(CArticRul* rul, const std::function<bool(const CArticWrkEvnt*, const CArticWrkEvnt*)>& pass) {
    std::vector<CArticWrkEvnt*>& notes = NoteBuffer();
    SortedNotes(rul->GetRulDataEvntArray(), kTimeThenKey, &notes);
    // With fewer than two note-ons the result is 0. The notes are sorted in the buffer, and the
    // array keeps its own order.
    if (notes.size() < 2) return 0;
    for (size_t i = 1; i < notes.size(); ++i)
        if (!pass(notes[i - 1], notes[i])) return 0;
    return 1;
}

int CArticRul::GapTimeRulDataEvntArray(ULONG gap) {
    return EveryPair(this, [gap](const CArticWrkEvnt* a, const CArticWrkEvnt* b) {
        // Each note must start before the previous note's end plus gap. For a at 0 with gate 100
        // and a gap of 20, b must start before 120.
        return b->GetTime() < a->GetTime() + a->GetGateTime() + INT64(gap);
    });
}
int CArticRul::IntervalTimeRulDataEvntArray(ULONG interval) {
    return EveryPair(this, [interval](const CArticWrkEvnt* a, const CArticWrkEvnt* b) {
        // Each note must start less than interval after the previous note's start, so the gate
        // time plays no part.
        return b->GetTime() < a->GetTime() + INT64(interval);
    });
}
int CArticRul::IntervalKeyRulDataEvntArray(BYTE interval) {
    return EveryPair(this, [interval](const CArticWrkEvnt* a, const CArticWrkEvnt* b) {
        // Both bounds are strict. With key 60 and interval 2, only keys 59 to 61 pass, and an
        // interval of 0 passes nothing.
        const int lo = int(a->GetPost1()) - interval, hi = int(a->GetPost1()) + interval;
        return b->GetPost1() > lo && b->GetPost1() < hi;
    });
}

// ---- A gathered group held whole

void CArticRul::Settle() const {
    if (!m_Held.group) return;
    // The held notes are gathered into m_HeldNotes itself. HeldNotes recognises this and does not
    // copy the buffer onto itself.
    std::vector<CArticWrkEvnt*>& notes = m_HeldNotes;
    HeldNotes(&notes);
    // exact must be read first, because the reset below clears it.
    const bool exact = m_Held.exact;
    m_Held = HeldGroup{};
    auto* self = const_cast<CArticRul*>(this);
    // Exact holds, which are left by filters, are stored through FillRulDataEvnt. Holds that are
    // only sorted are stored as a run from slot 0.
    if (exact)
        self->FillRulDataEvnt(notes);
    else
        self->SetRulDataEvntRun(0, notes.data(), int(notes.size()));
}

// Returns the whole group, ignoring first, the key range and any selection. A group must be held
// when this is called.
const std::vector<CArticWrkEvnt*>& CArticRul::HeldGroupNotes() const { return m_Held.group->Notes(); }

void CArticRul::HeldNotes(std::vector<CArticWrkEvnt*>* notes) const {
    // The order of precedence is selection, then listed copy, then the group narrowed by first or
    // by key range.
    if (Selected()) {
        m_Held.selected->Notes(notes);
        return;
    }
    if (m_Held.listed) {
        if (notes != &m_HeldNotes) *notes = m_HeldNotes;
        return;
    }
    const std::vector<CArticWrkEvnt*>& all = m_Held.group->Notes();
    // KeepHeldKeys narrows the key range only when first is 0, so a suffix taken from first never
    // needs key filtering.
    if (m_Held.first == 0)
        m_Held.group->NotesWithKeys(m_Held.lo, m_Held.hi, notes);
    else
        notes->assign(all.begin() + std::ptrdiff_t(m_Held.first), all.end());
}

bool CArticRul::CanHoldNoteGroup() const {
    // The array must exist and be empty, and no group may already be held.
    return !m_Held.group && m_pRulDataEvntArray && m_pRulDataEvntArray->GetSize() == 0;
}

bool CArticRul::HoldNoteGroup(std::shared_ptr<const CArticWrkNoteGroup> group, size_t first) {
    // The check rejects a null group, a first past the end, and more than kMaxRulIndex + 1 notes
    // held. It also rejects any group that is not made only of note-ons. For example, a group of
    // 10 held from first = 3 holds 7 notes.
    if (!group || !CanHoldNoteGroup() || first >= group->Size() || group->Size() - first > size_t(kMaxRulIndex) + 1 ||
        !group->AllNoteOns())
        return false;
    // A new hold starts with the full key range 0 to 255, both flags false and no selection.
    m_Held = HeldGroup{std::move(group), first, 0, 255, false, false, nullptr};
    return true;
}

int CArticRul::HeldNoteCount() const {
    // -1 means no group is held.
    if (!m_Held.group) return -1;
    if (Selected()) {
        CheckSelected("HeldNoteCount (a held selection)");
        return int(m_Held.selected->Count());
    }
    if (m_Held.listed) return int(m_HeldNotes.size());
    // When the key range is the full range, the count is the group's size less first, with no key
    // lookup.
    if (m_Held.lo == 0 && m_Held.hi == 255) return int(m_Held.group->Size() - m_Held.first);
    return int(m_Held.group->CountKeys(m_Held.lo, m_Held.hi));
}

bool CArticRul::HeldNoteAt(ULONG index, CArticWrkEvnt** note) const {
    if (!m_Held.group) return false;
    if (Selected()) {
        // Only index 0 is answered from the selection. Any other index lists the selection first
        // and is answered by the branches below.
        if (index == 0) {
            CheckSelected("HeldNoteAt (a held selection)");
            *note = m_Held.selected->First();
            return true;
        }
        ListSelected();
    }
    if (m_Held.listed) {
        *note = index < m_HeldNotes.size() ? m_HeldNotes[index] : nullptr;
        return true;
    }
    const CArticWrkNoteGroup& group = *m_Held.group;
    if (m_Held.lo == 0 && m_Held.hi == 255) {
        *note = index < group.Size() - m_Held.first ? group.NoteAt(m_Held.first + index) : nullptr;
        return true;
    }
    // With a narrowed key range, only the first note in range can be given. Any other index
    // returns false, and the caller must look elsewhere.
    if (index != 0) return false;
    const size_t first = group.FirstWithKey(m_Held.lo, m_Held.hi);
    *note = first < group.Size() ? group.NoteAt(first) : nullptr;
    return true;
}

bool CArticRul::KeepHeldKeys(BYTE lo, BYTE hi, int* kept) {
    // Any selection is listed first. The check below then refuses listed holds, a suffix, and a
    // group that is no longer current.
    ListSelected();
    if (!m_Held.group || m_Held.listed || m_Held.first != 0 || !m_Held.group->Current()) return false;
    // The new range is the intersection of the old range and the requested one: 40 to 80 narrowed
    // by 60 to 100 gives 60 to 80.
    const BYTE newLo = std::max(m_Held.lo, lo), newHi = std::min(m_Held.hi, hi);
    if constexpr (cachecheck::kOn) {
        std::vector<CArticWrkEvnt*> notes;
        m_Held.group->NotesWithKeys(m_Held.lo, m_Held.hi, &notes);
        const auto walked = std::count_if(notes.begin(), notes.end(), [&](const CArticWrkEvnt* e) {
            return e->GetPost1() >= lo && e->GetPost1() <= hi;
        });
        cachecheck::Expect(size_t(walked) == m_Held.group->CountKeys(newLo, newHi), "KeepHeldKeys (a held group's keys)");
    }
    m_Held.lo = newLo;
    m_Held.hi = newHi;
    // The hold is now a filter result, so Settle will store it exactly.
    m_Held.exact = true;
    *kept = HeldNoteCount();
    return true;
}

bool CArticRul::KeepHeldInfo(int slot, LONG lo, LONG hi, int* kept) {
    CArticWrkRunInfo::Filter filter;
    filter.valueSlot = slot;
    filter.lo = lo;
    filter.hi = hi;
    // A selection is tried first, and only for slots within kNoteInfoCount. If that fails, the
    // note list is built from the group's places.
    if (slot >= 0 && slot < kNoteInfoCount && KeepHeldSelected(filter, "KeepHeldInfo (a held group's note information)", kept))
        return true;
    ListSelected();
    if (!m_Held.group || m_Held.listed || m_Held.first != 0 || !m_Held.group->Current()) return false;
    // The vector is reused per thread, so repeated filters do not reallocate.
    static thread_local std::vector<uint32_t> places;  // its storage serves the next time
    // If the group cannot answer for this slot, the result is false and the caller has to walk the
    // notes.
    if (!m_Held.group->PlacesWithInfo(slot, lo, hi, &places)) return false;
    const CArticWrkNoteGroup& group = *m_Held.group;
    std::vector<CArticWrkEvnt*>& notes = m_HeldNotes;
    notes.clear();
    for (uint32_t place : places) {
        CArticWrkEvnt* note = group.NoteAt(place);
        // The places ignore the current key range, so it is applied here.
        if (note->GetPost1() >= m_Held.lo && note->GetPost1() <= m_Held.hi) notes.push_back(note);
    }
    if constexpr (cachecheck::kOn) {
        std::vector<CArticWrkEvnt*> walked;
        ForEachHeldNote([&](CArticWrkEvnt* note) {
            const LONG v = note->GetNoteInfo(slot);
            if ((note->GetStatus() & 0xF0) == midi::kNoteOn && v >= lo && v <= hi) walked.push_back(note);
        });
        cachecheck::Expect(walked == notes, "KeepHeldInfo (a held group's note information)");
    }
    *kept = HoldKeptNotes();
    return true;
}

bool CArticRul::KeepHeldInfoBit(int slot, int bit, bool set, int* kept) {
    // The bit index must be between 0 and 31. Only the selection path exists here, so a false
    // result leaves the walk to the caller.
    if (slot < 0 || slot >= kNoteInfoCount || bit < 0 || bit > 31) return false;
    CArticWrkRunInfo::Filter filter;
    filter.bitSlot = slot;
    filter.bit = bit;
    filter.set = set;
    return KeepHeldSelected(filter, "KeepHeldInfoBit (a held group's note information)", kept);
}

bool CArticRul::KeepHeldSelected(const CArticWrkRunInfo::Filter& add, const char* query, int* kept) {
    // The hold must be a whole group held from first = 0 with a run, still current, and not
    // already listed.
    if (!m_Held.group || m_Held.listed || m_Held.first != 0 || !m_Held.group->Run() || !m_Held.group->Current())
        return false;
    // If a selection cannot follow, it is turned into a listed copy, and the caller walks that.
    if (m_Held.selected && !FollowSelection()) return false;  // listed
    const CArticWrkNoteGroup& group = *m_Held.group;
    const CArticWrkNoteRun* run = group.Run();
    CArticWrkRunInfo& info = CArticWrkRunInfo::Of(*run);
    if (m_Held.selected) {
        const size_t before = m_Held.selected->Count();
        // The new filter is combined with the existing selection. If that is not possible, the
        // walk is recorded and the selection is listed.
        if (!m_Held.selected->Narrow(add)) {
            // Its notes are walked instead.
            info.Walked(before);
            ListSelected();
            return false;
        }
    } else {
        const size_t begin = group.RunBegin(), end = group.RunEnd();
        // Without an existing selection, a new one is made over the run's span within the key
        // range, if the run info can serve this filter.
        if (!info.Prepare(add) || !info.CanSelect(begin, end, m_Held.lo, m_Held.hi, add)) {
            info.Walked(group.Size());
            return false;
        }
        m_Held.selected = info.Select(begin, end, m_Held.lo, m_Held.hi, add);
    }
    // The flag is set before the check, and Settle will later store the selection exactly.
    m_Held.exact = true;
    CheckSelected(query);
    const size_t count = m_Held.selected->Count();
    // An empty selection is dropped, and the hold ends up as an empty list stored through
    // HoldKeptNotes.
    if (count == 0) {
        m_Held.selected.reset();
        m_HeldNotes.clear();
        *kept = HoldKeptNotes();
        return true;
    }
    *kept = int(count);
    return true;
}

bool CArticRul::FollowSelection() const {
    if (m_Held.selected->Follow()) return true;
    TakeListed();
    return false;
}

void CArticRul::ListHeldSelection() const {
    m_Held.selected->List();
    TakeListed();
}

void CArticRul::TakeListed() const {
    // The selection's listed notes are swapped into m_HeldNotes, and the old buffer goes to the
    // selection, which is then discarded.
    m_HeldNotes.swap(m_Held.selected->ListedNotes());
    m_Held.selected.reset();
    m_Held.listed = true;
}

void CArticRul::CheckSelected(const char* query) const {
    if constexpr (cachecheck::kOn) {
        static thread_local unsigned s_selectedChecks = 0;
        const CArticWrkNoteGroup& group = *m_Held.group;
        // (After an edit the keys as gathered are no longer the notes' own.)
        if (!group.Current() || !cachecheck::Due(s_selectedChecks, group.Size())) return;
        const CArticWrkRunInfo::Filter& f = m_Held.selected->GetFilter();
        std::vector<CArticWrkEvnt*> walked;
        for (size_t i = 0; i < group.Size(); ++i) {
            CArticWrkEvnt* note = group.NoteAt(i);
            if (note->GetPost1() < m_Held.lo || note->GetPost1() > m_Held.hi) continue;
            // Without a value slot the value is 0. The bit test shifts the slot's word: a word of
            // 0b1010 has bit 1 set and bit 0 clear.
            const LONG value = f.valueSlot >= 0 ? note->GetNoteInfo(f.valueSlot) : 0;
            const bool bit = f.bitSlot >= 0 && ((uint32_t(note->GetNoteInfo(f.bitSlot)) >> f.bit) & 1u) != 0;
            if (f.PassValue(value) && f.PassBit(bit)) walked.push_back(note);
        }
        std::vector<CArticWrkEvnt*> notes;
        m_Held.selected->Notes(&notes);
        // The walked notes must agree with the selection in count, order and first note.
        cachecheck::Expect(walked.size() == m_Held.selected->Count() && walked == notes &&
                               (walked.empty() ? nullptr : walked.front()) == m_Held.selected->First(),
                           query);
    } else {
        (void)query;
    }
}

int CArticRul::HoldKeptNotes() {
    // An empty result is stored at once through FillRulDataEvnt, and its result is returned with
    // the flags unchanged.
    if (m_HeldNotes.empty()) return FillRulDataEvnt(m_HeldNotes);
    // A non-empty result stays held as a listed, exact copy, to be stored when Settle runs.
    m_Held.listed = true;
    m_Held.exact = true;
    return int(m_HeldNotes.size());
}

bool CArticRul::HeldKeyBound(bool highest, BYTE* key) const {
    ListSelected();
    // Only a whole, current group held from first = 0, neither listed nor selected, can answer
    // from its keys. False also means no key was found.
    if (!m_Held.group || m_Held.listed || m_Held.first != 0 || !m_Held.group->Current()) return false;
    const bool found = highest ? m_Held.group->HighestKey(m_Held.lo, m_Held.hi, key)
                               : m_Held.group->LowestKey(m_Held.lo, m_Held.hi, key);
    if constexpr (cachecheck::kOn) {
        if (found) {
            std::vector<CArticWrkEvnt*> notes;
            m_Held.group->NotesWithKeys(m_Held.lo, m_Held.hi, &notes);
            const auto by = [](const CArticWrkEvnt* a, const CArticWrkEvnt* b) { return a->GetPost1() < b->GetPost1(); };
            // Compares the group's answer with a plain minimum or maximum taken over the notes in
            // range.
            const CArticWrkEvnt* e = highest ? *std::max_element(notes.begin(), notes.end(), by)
                                             : *std::min_element(notes.begin(), notes.end(), by);
            cachecheck::Expect(e->GetPost1() == *key, "HeldKeyBound (a held group's keys)");
        }
    }
    return found;
}
