/*
 * Keeps a block's condition timeline: for each kind a set of entries, one per time, each in force
 * from its time until the next entry's time. The lists sit behind shared pointers, so assigning
 * one timeline to another shares them. Writers first call Own or OwnCompact, which copy a list
 * still held by another timeline, while List and CompactList read in place. Event lists are
 * searched through a time index that SharedList builds when first asked for and that AddEvnt and
 * DelEvnt keep up; the queries walk the list when there is no index. The expression and note kinds
 * keep their entries in a time-keyed map instead, handed out through one reusable event per kind
 * (Shown).
 */
#include "engine/work/ArticWrkCond.h"

#include <iterator>
#include <map>
#include <new>

#include "engine/work/ArticCacheCheck.h"
#include "engine/work/ArticWrkUtil.h"

VX_IMPLEMENT_CLASS(CArticWrkCond, CObject);

// The entries in time order, and their nodes by time. The list is the
// timeline's own, edited only by AddEvnt, DelEvnt and Clear, which keep the
// index with it; it holds one entry a time, so the index answers what a walk
// of the list would. A list handed out for editing (GetPbRangeList), or one
// found out of order, is walked instead. The expression and note lists keep
// their entries in `compact` alone.
struct CArticWrkCond::SharedList {
    CArticWrkEvntList list{10};
    std::map<INT64, POSITION> byTime;
    bool indexed = false;  // byTime holds every entry
    bool walked = false;   // no index: the list's order is not the timeline's own
    Entries compact;       // the entries of an expression or note list (its event list stays empty)
    SharedList() = default;
    SharedList(const SharedList&) = delete;
    SharedList& operator=(const SharedList&) = delete;
    // Runs only when the last timeline holding this list lets go of it, and deletes every entry
    // the list holds.
    ~SharedList() {
        for (POSITION p = list.GetHeadPosition(); p;) DeleteEntry(list.GetNext(p));
    }
    // The index, made when first asked for; null when the list is walked.
    std::map<INT64, POSITION>* Index() {
        if (indexed) return &byTime;
        if (walked) return nullptr;
        byTime.clear();
        // One pass that needs strictly rising times: entries at 0, 480 and 960 map each time to
        // its node, but a null entry or a repeated time (480 after 480) drops what was built and
        // marks the list walked, so every later query walks it until Clear resets the flag.
        for (POSITION p = list.GetHeadPosition(); p;) {
            const POSITION at = p;
            const CArticWrkEvnt* e = list.GetNext(p);
            if (!e || (!byTime.empty() && std::prev(byTime.end())->first >= e->GetTime())) {
                byTime.clear();
                walked = true;
                return nullptr;
            }
            // Times rise, so each key goes at the end and the hint makes the insert cheap.
            byTime.emplace_hint(byTime.end(), e->GetTime(), at);
        }
        indexed = true;
        return &byTime;
    }
    void Forget() {
        // Only the index is dropped, so the next Index call rebuilds it; walked keeps its value.
        byTime.clear();
        indexed = false;
    }
};

namespace {

// The walks the index stands for (the checked-cache mode compares them).
CArticWrkEvnt* WalkInForce(CArticWrkEvntList* list, INT64 time) {
    // The last entry at or before time, taking the first exact match; null entries are skipped and
    // a time before every entry gives null. With entries at 0 and 480, time 479 gives the entry at
    // 0 and time 480 the one at 480.
    CArticWrkEvnt* before = nullptr;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* entry = list->GetNext(p);
        if (!entry) continue;
        if (entry->GetTime() > time) break;
        before = entry;
        if (entry->GetTime() == time) break;
    }
    return before;
}

CArticWrkEvnt* WalkNext(CArticWrkEvntList* list, INT64 time) {
    // The first entry strictly later than time.
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* entry = list->GetNext(p);
        if (entry && entry->GetTime() > time) return entry;
    }
    return nullptr;
}

CArticWrkEvnt* WalkPrev(CArticWrkEvntList* list, INT64 time) {
    // From the tail: the last entry strictly earlier than time.
    for (POSITION p = list->GetTailPosition(); p;) {
        CArticWrkEvnt* entry = list->GetPrev(p);
        if (entry && entry->GetTime() < time) return entry;
    }
    return nullptr;
}

// The index's answer, checked against the walk in the checked-cache mode.
CArticWrkEvnt* Checked(CArticWrkEvnt* kept, CArticWrkEvntList* list, INT64 time,
                       CArticWrkEvnt* (*walk)(CArticWrkEvntList*, INT64), unsigned& count, const char* query) {
    // Due picks from a running count and the list's size which calls repeat the walk; the index's
    // answer is returned either way.
    if constexpr (cachecheck::kOn) {
        if (cachecheck::Due(count, size_t(list->GetCount())))
            cachecheck::Expect(walk(list, time) == kept, query);
    }
    return kept;
}

template <class T>
std::shared_ptr<T> MakeShared() {
    // Allocation failure gives null instead of an exception, so callers test the pointer.
    try {
        return std::make_shared<T>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

CArticWrkCond::CArticWrkCond(CArticWrk* wrk) : m_pWrk(wrk) {
    // Each kind gets its own empty list; a slot stays null if allocation fails, and List and Own
    // then give null for it.
    for (auto& list : m_pList) list = MakeShared<SharedList>();
}

CArticWrkCond::~CArticWrkCond() = default;

CArticWrkCond& CArticWrkCond::operator=(const CArticWrkCond& src) {
    if (this == &src) return *this;
    // Shares src's lists instead of copying them: both timelines hold the same SharedList until
    // one writes through Own. A slot that is null in src is cleared here instead.
    m_pWrk = src.m_pWrk;
    for (int i = 0; i < kListCount; ++i) {
        if (src.m_pList[i]) {
            m_pList[i] = src.m_pList[i];
        } else {
            Clear(i);
        }
    }
    return *this;
}

void CArticWrkCond::Clear() {
    for (int i = 0; i < kListCount; ++i) Clear(i);
}

void CArticWrkCond::Clear(int kind) {
    // A shared list stays with the timelines still holding it.
    if (m_pList[kind] && m_pList[kind].use_count() == 1) {
        ClearEvntList(&m_pList[kind]->list);
        m_pList[kind]->compact.clear();
        m_pList[kind]->Forget();
        m_pList[kind]->walked = false;
    } else
        m_pList[kind] = MakeShared<SharedList>();
}

// The list as it stands, possibly shared with other timelines; edits go through Own.
CArticWrkEvntList* CArticWrkCond::List(int kind) const { return m_pList[kind] ? &m_pList[kind]->list : nullptr; }

CArticWrkEvntList* CArticWrkCond::Own(int kind) const {
    std::shared_ptr<SharedList>& shared = m_pList[kind];
    if (!shared) return nullptr;
    // Copy on write: when another timeline holds the same list, this one gets its own copy of the
    // entries and of the compact map. The index is not copied; the new list builds one when first
    // asked.
    if (shared.use_count() > 1) {
        std::shared_ptr<SharedList> own = MakeShared<SharedList>();
        if (!own) return nullptr;
        const_cast<CArticWrkCond*>(this)->CopyEvntList(&shared->list, &own->list);
        try {
            own->compact = shared->compact;
        } catch (const std::bad_alloc&) {
            // On failure the slot keeps the shared list and null is returned.
            return nullptr;
        }
        shared = std::move(own);
    }
    return &shared->list;
}

CArticWrkCond::SharedList* CArticWrkCond::SharedOf(const CArticWrkEvntList* list) const {
    // Which of this timeline's lists the pointer is; null for any other list, which the queries
    // then walk.
    for (const auto& shared : m_pList)
        if (shared && &shared->list == list) return shared.get();
    return nullptr;
}

CArticWrkEvntList* CArticWrkCond::GetPbRangeList() const {
    CArticWrkEvntList* list = Own(kPbRange);
    if (list) {
        // The caller may edit this list directly, so its order no longer backs an index: the index
        // is dropped and the list is walked from now on, until Clear.
        m_pList[kPbRange]->Forget();
        m_pList[kPbRange]->walked = true;
    }
    return list;
}

int CArticWrkCond::ShiftEvntPbRange(INT64 from, INT64 to, short shift) {
    // Through Own, so the shift stays out of the timelines sharing the list.
    return CArticWrkUtil::ShiftPackedEvnt(Own(kPbRange), 0x20, 0, 0, from, to, shift);
}

CArticWrkEvnt* CArticWrkCond::NewCopy(const CArticWrkEvnt* evnt) {
    // Null when allocation fails; owner and event number are set after the assignment.
    auto* copy = new (std::nothrow) CArticWrkEvnt();
    if (!copy) return nullptr;
    *copy = *evnt;
    copy->SetOwner(evnt->GetOwner());
    copy->SetEvntNo(evnt->GetEvntNo());
    return copy;
}

void CArticWrkCond::DeleteEntry(CArticWrkEvnt* entry) {
    // A null entry is ignored, so lists holding null entries can still be cleared.
    if (!entry) return;
    entry->SetOwner(nullptr);
    delete entry;
}

void CArticWrkCond::ClearEvntList(CArticWrkEvntList* list) {
    if (!list) return;
    // Every entry is deleted before the nodes are dropped.
    for (POSITION p = list->GetHeadPosition(); p;) DeleteEntry(list->GetNext(p));
    list->RemoveAll();
}

void CArticWrkCond::CopyEvntList(const CArticWrkEvntList* src, CArticWrkEvntList* dst) {
    if (!src || !dst) return;
    for (POSITION p = src->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = src->GetNext(p);
        // Null entries are not copied.
        if (!e) continue;
        if (CArticWrkEvnt* copy = NewCopy(e)) dst->AddTail(copy);
    }
}

void CArticWrkCond::DeleteEvntList(CArticWrkEvntList*& list) {
    ClearEvntList(list);
    delete list;
    list = nullptr;
}

int CArticWrkCond::AddEvnt(CArticWrkEvntList* list, CArticWrkEvnt* evnt) {
    if (!list || !evnt) return 1;
    // Keeps one entry per time: an entry already at evnt's time takes evnt's values in place,
    // keeping its node and index key; otherwise a copy of evnt goes in at its time's place.
    // Returns 1 for a null argument or a failed copy.
    const INT64 t = evnt->GetTime();
    SharedList* shared = SharedOf(list);
    if (std::map<INT64, POSITION>* index = shared ? shared->Index() : nullptr) {
        // With entries at 0, 480 and 960 and t = 720, next is 960 and the key before it is 480,
        // not 720, so a copy goes in before 960's node and the index gets key 720.
        const auto next = index->upper_bound(t);
        if (next != index->begin() && std::prev(next)->first == t) {
            CArticWrkEvnt* entry = list->GetAt(std::prev(next)->second);
            // evnt may be the stored entry itself, when the self-assignment is skipped.
            if (entry != evnt) *entry = *evnt;
            entry->SetOwner(evnt->GetOwner());
            entry->SetEvntNo(evnt->GetEvntNo());
            return 0;
        }
        CArticWrkEvnt* copy = NewCopy(evnt);
        if (!copy) return 1;
        const POSITION at = next == index->end() ? list->AddTail(copy) : list->InsertBefore(next->second, copy);
        index->emplace_hint(next, t, at);
        return 0;
    }
    // Without an index, walks back from the tail to the first entry at or before t.
    for (POSITION p = list->GetTailPosition(); p;) {
        POSITION at = p;
        CArticWrkEvnt* entry = list->GetPrev(p);
        if (!entry) continue;
        if (entry->GetTime() == t) {
            if (entry != evnt) *entry = *evnt;
            entry->SetOwner(evnt->GetOwner());
            entry->SetEvntNo(evnt->GetEvntNo());
            return 0;
        }
        if (entry->GetTime() < t) {
            CArticWrkEvnt* copy = NewCopy(evnt);
            if (!copy) return 1;
            list->InsertAfter(at, copy);
            return 0;
        }
    }
    // Every entry is later than t, or the list is empty.
    CArticWrkEvnt* copy = NewCopy(evnt);
    if (!copy) return 1;
    list->AddHead(copy);
    return 0;
}

// The entry in force at time; 1 for an empty list or a time before every entry.
int CArticWrkCond::GetEvnt(CArticWrkEvntList* list, INT64 time, CArticWrkEvnt** evnt) {
    if (!list || list->IsEmpty()) return 1;
    CArticWrkEvnt* before = nullptr;
    SharedList* shared = SharedOf(list);
    if (std::map<INT64, POSITION>* index = shared ? shared->Index() : nullptr) {
        static unsigned s_Checks = 0;
        // Entries at 0 and 480: time 479 gives upper_bound 480, so the entry at 0; time 480 gives
        // the end, so the entry at 480.
        const auto next = index->upper_bound(time);
        before = Checked(next == index->begin() ? nullptr : list->GetAt(std::prev(next)->second), list, time,
                         WalkInForce, s_Checks, "CArticWrkCond::GetEvnt (the entry in force)");
    } else {
        before = WalkInForce(list, time);
    }
    if (!before) return 1;
    if (evnt) *evnt = before;
    return 0;
}

// The first entry strictly after time; 1 when none.
int CArticWrkCond::GetNextEvnt(CArticWrkEvntList* list, INT64 time, CArticWrkEvnt** evnt) {
    if (!list) return 1;
    CArticWrkEvnt* next = nullptr;
    SharedList* shared = SharedOf(list);
    if (std::map<INT64, POSITION>* index = shared ? shared->Index() : nullptr) {
        static unsigned s_Checks = 0;
        const auto it = index->upper_bound(time);
        next = Checked(it == index->end() ? nullptr : list->GetAt(it->second), list, time, WalkNext, s_Checks,
                       "CArticWrkCond::GetNextEvnt (the next entry)");
    } else {
        next = WalkNext(list, time);
    }
    if (!next) return 1;
    if (evnt) *evnt = next;
    return 0;
}

int CArticWrkCond::GetPrevEvnt(CArticWrkEvntList* list, INT64 time, CArticWrkEvnt** evnt) {
    if (!list) return 1;
    CArticWrkEvnt* prev = nullptr;
    SharedList* shared = SharedOf(list);
    if (std::map<INT64, POSITION>* index = shared ? shared->Index() : nullptr) {
        static unsigned s_Checks = 0;
        // lower_bound makes this strictly earlier: for time 480 the entry at 480 is skipped.
        const auto it = index->lower_bound(time);
        prev = Checked(it == index->begin() ? nullptr : list->GetAt(std::prev(it)->second), list, time, WalkPrev,
                       s_Checks, "CArticWrkCond::GetPrevEvnt (the previous entry)");
    } else {
        prev = WalkPrev(list, time);
    }
    if (!prev) return 1;
    if (evnt) *evnt = prev;
    return 0;
}

int CArticWrkCond::DelEvnt(CArticWrkEvntList* list, INT64 from, INT64 to) {
    if (!list) return 1;
    SharedList* shared = SharedOf(list);
    if (std::map<INT64, POSITION>* index = shared ? shared->Index() : nullptr) {
        // Deletes entries with from <= time <= to, both ends included; a range with from after to
        // deletes nothing and still returns 0.
        if (from > to) return 0;
        for (auto it = index->lower_bound(from); it != index->end() && it->first <= to;) {
            DeleteEntry(list->GetAt(it->second));
            list->RemoveAt(it->second);
            // erase hands back the next key, so the loop goes on past the removed node.
            it = index->erase(it);
        }
        return 0;
    }
    for (POSITION p = list->GetHeadPosition(); p;) {
        POSITION at = p;
        CArticWrkEvnt* entry = list->GetNext(p);
        if (!entry) continue;
        // The walk ends at the first entry later than to.
        if (entry->GetTime() > to) break;
        if (entry->GetTime() >= from) {
            list->RemoveAt(at);
            DeleteEntry(entry);
        }
    }
    return 0;
}

// ---- The compact lists (expression changes and notes)

const CArticWrkCond::Entries* CArticWrkCond::CompactList(int kind) const {
    // Read in place, possibly shared with other timelines.
    return m_pList[kind] ? &m_pList[kind]->compact : nullptr;
}

CArticWrkCond::Entries* CArticWrkCond::OwnCompact(int kind) const {
    // Own copies the compact map along with the list, so the map handed out belongs to this
    // timeline alone.
    return Own(kind) ? &m_pList[kind]->compact : nullptr;
}

CArticWrkEvnt* CArticWrkCond::Shown(int kind, const Entries* entries, Entries::const_iterator at) const {
    if (!entries || at == entries->end()) return nullptr;
    // One event per kind is reused, so a pointer handed out earlier for this kind now shows this
    // entry.
    std::unique_ptr<CArticWrkEvnt>& shown = m_pShown[kind];
    if (!shown) shown.reset(new (std::nothrow) CArticWrkEvnt());
    if (!shown) return nullptr;
    _WRK_EVNT r;
    r.Status = at->second.status;
    r.Post1 = at->second.post1;
    r.Post2 = at->second.post2;
    r.Post3 = at->second.post3;
    r.Post4 = at->second.post4;
    r.Time = at->first;
    shown->Set(r);
    shown->SetEvntNo(at->second.evntNo);
    return shown.get();
}

int CArticWrkCond::AddCompact(int kind, CArticWrkEvnt* evnt) {
    Entries* entries = OwnCompact(kind);
    if (!entries || !evnt) return 1;
    const INT64 t = evnt->GetTime();
    const Entry entry{evnt->GetEvntNo(), evnt->GetStatus(), evnt->GetPost1(),
                      evnt->GetPost2(),  evnt->GetPost3(),  evnt->GetPost4()};
    // Same one-entry-per-time rule as AddEvnt: an entry at t is overwritten, otherwise one is
    // inserted at t.
    const auto at = entries->lower_bound(t);
    if (at != entries->end() && at->first == t) {
        at->second = entry;
        return 0;
    }
    try {
        entries->emplace_hint(at, t, entry);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

int CArticWrkCond::DelCompact(int kind, INT64 from, INT64 to) {
    Entries* entries = OwnCompact(kind);
    if (!entries) return 1;
    // Both ends included, as in DelEvnt.
    if (from <= to) entries->erase(entries->lower_bound(from), entries->upper_bound(to));
    return 0;
}

int CArticWrkCond::GetLevel(int kind, INT64 time, BYTE* value, INT64* at) const {
    const Entries* entries = CompactList(kind);
    if (!entries) return 1;
    // Post2 of the entry in force at time: with entries at 0 (post2 64) and 960 (post2 100), time
    // 500 gives 64 at time 0 and time 960 gives 100 at 960.
    auto it = entries->upper_bound(time);
    if (it == entries->begin()) return 1;
    --it;
    if (value) *value = it->second.post2;
    if (at) *at = it->first;
    return 0;
}

int CArticWrkCond::GetNextLevel(int kind, INT64 time, BYTE* value, INT64* at) const {
    const Entries* entries = CompactList(kind);
    if (!entries) return 1;
    // The first entry strictly after time.
    const auto it = entries->upper_bound(time);
    if (it == entries->end()) return 1;
    if (value) *value = it->second.post2;
    if (at) *at = it->first;
    return 0;
}

int CArticWrkCond::GetCompact(int kind, INT64 time, CArticWrkEvnt** evnt) {
    const Entries* entries = CompactList(kind);
    if (!entries) return 1;
    // The entry in force at time, shown through the kind's reusable event.
    const auto next = entries->upper_bound(time);
    CArticWrkEvnt* e = next == entries->begin() ? nullptr : Shown(kind, entries, std::prev(next));
    if (!e) return 1;
    if (evnt) *evnt = e;
    return 0;
}

int CArticWrkCond::GetNextCompact(int kind, INT64 time, CArticWrkEvnt** evnt) {
    const Entries* entries = CompactList(kind);
    // The first entry strictly after time; 1 when none.
    CArticWrkEvnt* e = entries ? Shown(kind, entries, entries->upper_bound(time)) : nullptr;
    if (!e) return 1;
    if (evnt) *evnt = e;
    return 0;
}

int CArticWrkCond::GetPrevCompact(int kind, INT64 time, CArticWrkEvnt** evnt) {
    const Entries* entries = CompactList(kind);
    if (!entries) return 1;
    // The last entry strictly before time.
    const auto before = entries->lower_bound(time);
    CArticWrkEvnt* e = before == entries->begin() ? nullptr : Shown(kind, entries, std::prev(before));
    if (!e) return 1;
    if (evnt) *evnt = e;
    return 0;
}
