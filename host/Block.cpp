/*
 * Keeps a block's song events in a list, in time order when it can, with a set of the positions
 * that are live in it; list edits run under the owning document's list section. A single insert
 * registers its position at once, while AppendEvents adds a sorted batch and only marks the set
 * pending, so KnowPositions rebuilds it on the next lookup. m_InOrder records whether the list is
 * in time order, and the time-shifting methods refuse to work without it. Store writes a link
 * block's target as track and block indices, and Load reads them back before replacing the events.
 */
#include "host/Block.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "host/SongDocBase.h"
#include "platform/Archive.h"
#include "platform/Sync.h"

VX_IMPLEMENT_CLASS(CBlock, CObject);

namespace {

// List edits of a bound block are serialised by the document's list section.
CCriticalSection* ListSectionOf(CSongDocBase* doc) { return doc ? &doc->GetListSection() : nullptr; }

// The 0-based index of a position in a list, -1 when it is not there.
template <class List>
LONG IndexIn(const List& list, POSITION wanted) {
    LONG index = 0;
    for (POSITION pos = list.GetHeadPosition(); pos; list.GetNext(pos), ++index)
        if (pos == wanted) return index;
    return -1;
}

// An index in the form a song being installed turns into a position; a
// missing one in a form it turns into none.
POSITION IndexForm(LONG index) { return reinterpret_cast<POSITION>(index >= 0 ? uintptr_t(index) : UINTPTR_MAX); }

}  // namespace

CBlock::~CBlock() {
    // Nothing else can reach a block being destroyed: its events go without
    // the document's list section.
    while (!m_EventList.IsEmpty()) delete m_EventList.RemoveHead();
}

// Every field is copied, but the colour only when withColor is non-zero, so a caller can keep the
// block's own colour.
void CBlock::SetInfo(const BlockInfo& info, int withColor) {
    CSingleLock lock(ListSectionOf(m_pDoc), true);
    m_Info.Kind = info.Kind;
    m_Info.Start = info.Start;
    m_Info.End = info.End;
    m_Info.StateFlag = info.StateFlag;
    m_Info.RefTrack = info.RefTrack;
    m_Info.RefBlock = info.RefBlock;
    m_Info.Name = info.Name;
    if (withColor) m_Info.Color = info.Color;
}

// If the position set cannot grow, the node just linked is unlinked again and null is returned.
// The event object is not deleted here, so callers read null as nothing added.
POSITION CBlock::Register(POSITION pos) {
    // Positions still to be learnt are learnt with this one.
    if (m_PositionsPending.load(std::memory_order_relaxed)) return pos;
    try {
        m_EventPositions.Insert(pos);
        return pos;
    } catch (const std::bad_alloc&) {
        m_EventList.RemoveAt(pos);
        return nullptr;
    }
}

// Returns the position after which an event at `time` goes, or null for the head. Equal times go
// after the existing ones, so events sharing a time keep their insertion order: with times 10, 20,
// 20, 30, a time of 20 lands after the second 20.
POSITION CBlock::InsertionPoint(INT64 time) const {
    if (!m_InOrder || !m_LastInserted) {
        // After the last event, from the tail, whose time is not later.
        POSITION pos = m_EventList.GetTailPosition();
        while (pos) {
            POSITION at = pos;
            if (m_EventList.GetPrev(pos)->GetTime() <= time) return at;
        }
        return nullptr;
    }
    // In time order the events not later than `time` come first: the answer
    // is the last of them, reached from the event inserted last.
    POSITION at = m_LastInserted;
    // From the hint, step forward while the next event is not later; otherwise step back past
    // later events, ending at null when every event is later.
    if (m_EventList.GetAt(at)->GetTime() <= time) {
        POSITION next = at;
        m_EventList.GetNext(next);
        while (next && m_EventList.GetAt(next)->GetTime() <= time) {
            at = next;
            m_EventList.GetNext(next);
        }
        return at;
    }
    while (at && m_EventList.GetAt(at)->GetTime() > time) m_EventList.GetPrev(at);
    return at;
}

// An event at `time` placed after `after` (or at the head when after is null) keeps the order when
// the event at after is not later and the one following it is not earlier.
bool CBlock::KeepsOrder(POSITION after, INT64 time) const {
    POSITION next = after;
    if (after) {
        if (m_EventList.GetNext(next)->GetTime() > time) return false;
    } else {
        next = m_EventList.GetHeadPosition();
    }
    return !next || time <= m_EventList.GetAt(next)->GetTime();
}

POSITION CBlock::InsertEvent(CSongEvent* event) {
    // Link blocks hold no events of their own. m_LastInserted moves only when the position was
    // registered.
    if (!event || IsLink()) return nullptr;
    CSingleLock lock(ListSectionOf(m_pDoc), true);
    try {
        const POSITION after = InsertionPoint(event->GetTime());
        const POSITION pos = Register(after ? m_EventList.InsertAfter(after, event) : m_EventList.AddHead(event));
        if (pos) m_LastInserted = pos;
        return pos;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

POSITION CBlock::AddEventHead(CSongEvent* event) {
    if (!event) return nullptr;
    CSingleLock lock(ListSectionOf(m_pDoc), true);
    try {
        // Order is checked against the current head before the add, and m_InOrder changes only
        // when the add succeeded.
        const bool inOrder = m_InOrder && KeepsOrder(nullptr, event->GetTime());
        const POSITION pos = Register(m_EventList.AddHead(event));
        if (pos) m_InOrder = inOrder;
        return pos;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

POSITION CBlock::InsertEventAfter(POSITION after, CSongEvent* event) {
    if (!event || !HoldsEvent(after)) return nullptr;
    CSingleLock lock(ListSectionOf(m_pDoc), true);
    try {
        const bool inOrder = m_InOrder && KeepsOrder(after, event->GetTime());
        const POSITION pos = Register(m_EventList.InsertAfter(after, event));
        if (pos) m_InOrder = inOrder;
        return pos;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// When the set is pending, it is rebuilt from the whole list. If allocation fails, the set is left
// empty and still pending, so the next lookup tries again.
bool CBlock::KnowPositions() const {
    CSingleLock lock(ListSectionOf(m_pDoc), true);
    if (!m_PositionsPending.load(std::memory_order_relaxed)) return true;
    try {
        m_EventPositions.Clear();
        m_EventPositions.Reserve(size_t(m_EventList.GetCount()));
        for (POSITION pos = m_EventList.GetHeadPosition(); pos; m_EventList.GetNext(pos)) m_EventPositions.Insert(pos);
    } catch (const std::bad_alloc&) {
        m_EventPositions.Clear();
        return false;
    }
    // The release store pairs with the acquire load in LooksUpEvent, so a reader that sees false
    // also sees the filled set.
    m_PositionsPending.store(false, std::memory_order_release);
    return true;
}

bool CBlock::LooksUpEvent(POSITION pos) const {
    // A rebuild that fails reports the position as not found.
    if (m_PositionsPending.load(std::memory_order_acquire) && !KnowPositions()) return false;
    return m_EventPositions.Contains(pos);
}

// All or nothing. Every event must be non-null and not earlier than the list's tail or the event
// before it, and this is checked before anything is linked. For example, a tail at 100 with times
// 100, 120, 110 fails at 110 and adds nothing.
bool CBlock::AppendEvents(const std::vector<CSongEvent*>& events) {
    if (IsLink()) return false;
    if (events.empty()) return true;
    CSingleLock lock(ListSectionOf(m_pDoc), true);
    INT64 last = m_EventList.IsEmpty() ? INT64_MIN : m_EventList.GetTail()->GetTime();
    for (const CSongEvent* e : events) {
        if (!e || e->GetTime() < last) return false;
        last = e->GetTime();
    }
    size_t added = 0;
    try {
        for (CSongEvent* e : events) {
            m_EventList.AddTail(e);
            ++added;
        }
    } catch (const std::bad_alloc&) {
        while (added-- > 0) m_EventList.RemoveTail();
        // Events added before the failure are unlinked again, not deleted, and the list is as it
        // was.
        return false;
    }
    // Positions are not registered one by one, because the set is rebuilt on demand. m_InOrder
    // keeps its value, since the checked batch only extends the order.
    m_PositionsPending.store(true, std::memory_order_release);
    return true;
}

int CBlock::RemoveEvent(POSITION pos) {
    // Returns 1 when the node was removed and 0 when pos is not held. Nothing here deletes the
    // event.
    if (!HoldsEvent(pos)) return 0;
    CSingleLock lock(ListSectionOf(m_pDoc), true);
    // The position leaves the live set before its node is freed.
    m_EventPositions.Erase(pos);
    // Hints that point at the removed node are cleared so that they are never followed.
    if (pos == m_LastInserted) m_LastInserted = nullptr;
    if (pos == m_KnownLive.load(std::memory_order_relaxed)) m_KnownLive.store(nullptr, std::memory_order_relaxed);
    m_EventList.RemoveAt(pos);
    // Taking an event out keeps the rest in order; an empty list is in order.
    if (m_EventList.IsEmpty()) m_InOrder = true;
    return 1;
}

// Adds shift to count consecutive events from `from`, and only when the list is in order and stays
// so. Every check runs before any time changes, so false leaves all times as they were. With times
// 10, 20, 40, from at 10 and count 2, a shift of 15 gives 25, 35, 40; a shift of 25 fails because
// 45 would pass 40.
bool CBlock::RaiseEventTimes(POSITION from, size_t count, INT64 shift) {
    if (shift <= 0 || count == 0 || IsLink() || !HoldsEvent(from)) return false;
    CSingleLock lock(ListSectionOf(m_pDoc), true);
    if (!m_InOrder) return false;
    POSITION pos = from;
    INT64 last = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!pos) return false;
        const INT64 time = m_EventList.GetNext(pos)->GetTime();
        // An absent time cannot move. The sum is taken in 128 bits, so it can neither overflow nor
        // reach the absent marker.
        if (time == SONG_TIME_ABSENT || __int128(time) + shift >= __int128(SONG_TIME_ABSENT)) return false;
        last = time + shift;
    }
    // An event after the run at the last new time would come before it, not after.
    if (pos && m_EventList.GetAt(pos)->GetTime() <= last) return false;
    pos = from;
    for (size_t i = 0; i < count; ++i) {
        CSongEvent* event = m_EventList.GetNext(pos);
        event->SetTime(event->GetTime() + shift);
    }
    return true;
}

// events must be listed in list order, starting with the first event to move. Their times rise by
// shift, and they are merged back among the later events left behind them; earlier events are
// never touched, because a moved event only goes later.
bool CBlock::MoveEventsLater(const std::vector<POSITION>& events, INT64 shift) {
    if (shift <= 0 || events.empty() || IsLink() || !HoldsEvent(events.front())) return false;
    CSingleLock lock(ListSectionOf(m_pDoc), true);
    if (!m_InOrder) return false;
    // The events left after the first one to move, in order; the walk also
    // finds the events to move in list order, or fails.
    std::vector<POSITION> left;
    size_t found = 0;
    try {
        for (POSITION pos = events.front(); pos;) {
            const POSITION at = pos;
            const INT64 time = m_EventList.GetNext(pos)->GetTime();
            // A listed position met out of list order is never matched, so found falls short and
            // the call fails.
            if (found < events.size() && at == events[found]) {
                if (time == SONG_TIME_ABSENT || __int128(time) + shift >= __int128(SONG_TIME_ABSENT)) return false;
                ++found;
            } else {
                left.push_back(at);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Nothing has changed up to here, so a false return leaves the list as it was.
    if (found != events.size()) return false;
    for (POSITION at : events) {
        CSongEvent* event = m_EventList.GetAt(at);
        event->SetTime(event->GetTime() + shift);
    }
    // Both runs are in time order: merged, a moved event after those left at
    // its time, they are the list from the first moved event's place on.
    POSITION prev = events.front();
    // Each node taken by the merge is relinked after prev, starting from the node before the first
    // moved event. With times 10, 20, 30, 40, moving 20 and 30 by 15 gives 10, 35, 40, 45, and on
    // equal times a left event goes first.
    m_EventList.GetPrev(prev);
    size_t l = 0, m = 0;
    while (l < left.size() || m < events.size()) {
        POSITION take = nullptr;
        if (m == events.size() ||
            (l < left.size() && m_EventList.GetAt(left[l])->GetTime() <= m_EventList.GetAt(events[m])->GetTime())) {
            take = left[l++];
        } else {
            take = events[m++];
        }
        m_EventList.MoveAfter(take, prev);
        prev = take;
    }
    return true;
}

// Deletes the event objects and resets all list state to that of an empty block: no pending set,
// in order, and no hints.
void CBlock::DeleteAllEvents() {
    CSingleLock lock(ListSectionOf(m_pDoc), true);
    while (!m_EventList.IsEmpty()) delete m_EventList.RemoveHead();
    m_EventPositions.Clear();
    m_PositionsPending.store(false, std::memory_order_release);
    m_InOrder = true;
    m_LastInserted = nullptr;
    m_KnownLive.store(nullptr, std::memory_order_relaxed);
}

// Gives 1 with a new event in *event, or 0 with *event null when the allocation fails; a null
// event pointer gives 0 and writes nothing.
int CBlock::NewEvent(CSongEvent** event) {
    if (!event) return 0;
    *event = new (std::nothrow) CSongEvent();
    return *event ? 1 : 0;
}

// The largest of 0, each event's time and AddSongTime of its time and duration; an empty block
// ends at 0.
INT64 CBlock::GetEndTime() const {
    INT64 end = 0;
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        const CSongEvent* e = m_EventList.GetNext(pos);
        end = std::max({end, e->GetTime(), AddSongTime(e->GetTime(), e->GetDuration())});
    }
    return end;
}

// ------------------------------------------------------------ archive

void CBlock::Store(CArchive& ar) const {
    // A non-link block, or a link whose target track or block is not found in the document, writes
    // -1 for both indices. The field order here is the order Load reads.
    LONG refTrack = -1, refBlock = -1;
    if (IsLink() && m_pDoc) {
        const CTrackList& tracks = m_pDoc->GetTrackList();
        refTrack = IndexIn(tracks, m_Info.RefTrack);
        if (refTrack >= 0) refBlock = IndexIn(tracks.GetAt(m_Info.RefTrack)->GetBlockList(), m_Info.RefBlock);
        if (refBlock < 0) refTrack = -1;
    }
    ar.WriteDWORD(DWORD(m_Info.Kind));
    ar.WriteQWORD(uint64_t(m_Info.Start));
    ar.WriteQWORD(uint64_t(m_Info.End));
    ar.WriteDWORD(DWORD(m_Info.StateFlag));
    ar.WriteDWORD(DWORD(refTrack));
    ar.WriteDWORD(DWORD(refBlock));
    ar.WriteString(m_Info.Name);
    ar.WriteDWORD(m_Info.Color);
    ar.WriteDWORD(DWORD(m_EventList.GetCount()));
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) m_EventList.GetNext(pos)->Serialize(ar);
    for (LONG word : m_Extra1) ar.WriteLONG(word);
    ar.WriteString(m_ExtraText);
    for (LONG word : m_Extra2) ar.WriteLONG(word);
}

void CBlock::Load(CArchive& ar) {
    BlockInfo info;
    DWORD kind = 0, state = 0, refTrack = 0, refBlock = 0, count = 0;
    uint64_t start = 0, end = 0;
    // Everything is read into locals first. When any read fails, the archive is marked failed and
    // the block keeps its old state.
    bool ok = ar.ReadDWORD(kind) && ar.ReadQWORD(start) && ar.ReadQWORD(end) && ar.ReadDWORD(state) &&
              ar.ReadDWORD(refTrack) && ar.ReadDWORD(refBlock) && ar.ReadString(info.Name) &&
              ar.ReadDWORD(info.Color) && ar.ReadDWORD(count);
    info.Kind = LONG(kind);
    info.Start = INT64(start);
    info.End = INT64(end);
    info.StateFlag = LONG(state);
    // Only a link takes reference fields from the record, and IndexForm turns an index of -1 into
    // the form for none.
    if (info.Kind == BLOCK_KIND_LINK) {
        info.RefTrack = IndexForm(LONG(refTrack));
        info.RefBlock = IndexForm(LONG(refBlock));
    }
    // A link block shows another block's events and holds none of its own.
    ok = ok && (info.Kind != BLOCK_KIND_LINK || count == 0);
    // Events read before a failure are held by unique_ptr, so they are freed when Load returns
    // early.
    std::vector<std::unique_ptr<CSongEvent>> events;
    ok = ok && ReadObjects(ar, count, events, [] { return std::make_unique<CSongEvent>(); });
    LONG extra1[2] = {}, extra2[7] = {};
    CString extraText;
    for (LONG& word : extra1) ok = ok && ar.ReadLONG(word);
    ok = ok && ar.ReadString(extraText);
    for (LONG& word : extra2) ok = ok && ar.ReadLONG(word);
    if (!ok) {
        ar.SetFailed();
        return;
    }

    // The old events go first, and the new ones are inserted one by one at their time positions. A
    // false from AdoptAll marks the archive failed, but the info and extras are still taken.
    DeleteAllEvents();
    SetInfo(info, 1);
    if (!AdoptAll(events, [this](CSongEvent* e) { return InsertEvent(e) != nullptr; })) ar.SetFailed();
    std::copy(std::begin(extra1), std::end(extra1), m_Extra1);
    m_ExtraText = extraText;
    std::copy(std::begin(extra2), std::end(extra2), m_Extra2);
}

void CBlock::Serialize(CArchive& ar) {
    StoreOrLoad(ar, [&] { Store(ar); }, [&] { Load(ar); });
}
