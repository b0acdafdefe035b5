/*
 * Holds one block of a track's work events: an ordered event list, a table of song positions where
 * the block is used, and a condition timeline (tempo, beat, key, voice, pitch-bend range,
 * expression, note level) built from those events. Events enter through AddHead, AddTail, the
 * Insert calls or the time-ordered Sort calls, and each goes through Placed, which stores the
 * event's list node in the event and, when asked, registers the event with the owning work object.
 * Moves and removals keep that stored node in step with the list. CArticWrkBlkFill speeds up
 * sorting runs of same-time notes onto a block's tail by caching where each key last went, and it
 * trusts that cache only while the list's edit stamp is unchanged.
 */
#include "engine/work/ArticWrkBlk.h"

#include <cinttypes>
#include <new>

#include "engine/work/ArticCacheCheck.h"
#include "engine/work/ArticPos.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkCond.h"
#include "engine/work/ArticWrkTrk.h"
#include "engine/work/ArticWrkUtil.h"
#include "engine/work/ArticWrkUtilImpl.h"
#include "engine/work/MetaData.h"
#include "platform/MidiNumbers.h"

VX_IMPLEMENT_CLASS(CArticWrkBlk, CObject);

namespace {


// True only for a packed RPN record whose two parameter bytes are both zero; every
// pitch-bend-range path here uses this test to decide whether the condition timeline is involved.
bool IsPbRangeRecord(const _WRK_EVNT& r) { return r.Status == midi::kPackedRpn && r.Post1 == 0 && r.Post2 == 0; }

// A KV part parameter change: 43 10 4C 08 part address value.
bool IsKvPartParam(const BYTE* data, ULONG len, BYTE address) {
    // At least 7 bytes are needed because the value read later sits at index 6; the part byte at
    // index 4 is not checked, so a change for any part matches.
    return data && len >= 7 && data[0] == 0x43 && data[1] == 0x10 && data[2] == 0x4C && data[3] == 0x08 &&
           data[5] == address;
}

// Indexed by m_PartMode; slot 0 is null, and GetStrList reads only modes 1 to 5.
const char* const kPartModeNames[] = {nullptr, "Drum", "DrumS1", "DrumS2", "DrumS3", "DrumS4"};

}  // namespace

// m_MidiBlkNo starts equal to the block number.
CArticWrkBlk::CArticWrkBlk(CArticWrkTrk* owner, ULONG blkNo)
    : m_pOwner(owner), m_BlkNo(blkNo), m_MidiBlkNo(blkNo) {
    // Allocations use nothrow, so any of the three members may be null, and each method below
    // checks for that before using it.
    m_pEvntList = new (std::nothrow) CArticWrkEvntList(10);
    // A block built without an owner has no condition timeline, so the condition methods return 1
    // for it.
    m_pCond = owner ? new (std::nothrow) CArticWrkCond(owner->GetOwner()) : nullptr;
    m_pPosArray = new (std::nothrow) CArticPosArray();
    // Two empty position slots are ready before the first SetPos.
    if (m_pPosArray) m_pPosArray->SetSize(2);
}

CArticWrkBlk::~CArticWrkBlk() {
    // A block at this address later must not pass for this one.
    CArticWrkEdits::CountSignature();
    // The container must not keep pointing at a measure block that is gone.
    if (CArticWrk* wrk = GetWrk(); wrk && wrk->GetMeasBlk() == this) wrk->SetMeasBlk(nullptr);
    DeleteEvntList();
    DeletePosArray();
    delete m_pCond;
    m_pCond = nullptr;
}

// Copies the name and then empties events, positions and conditions, so each copy below appends
// onto an empty block rather than onto old content.
void CArticWrkBlk::CopyHead(const CArticWrkBlk& src) {
    m_BlkName = src.m_BlkName;
    Clear();
}

// A missing condition object is created on the source's work object before assignment; if the
// source has none, this block keeps its own.
void CArticWrkBlk::CopyTail(const CArticWrkBlk& src) {
    CopyPosArray(src.m_pPosArray);
    if (src.m_pCond) {
        if (!m_pCond) m_pCond = new (std::nothrow) CArticWrkCond(src.m_pCond->GetWrk());
        if (m_pCond) *m_pCond = *src.m_pCond;
    }
    m_PartMode = src.m_PartMode;
    m_ProNo = src.m_ProNo;
    m_BSelMsb = src.m_BSelMsb;
    m_BSelLsb = src.m_BSelLsb;
}

// The order matters: CopyHead clears first, then the event list is appended, then positions and
// conditions; the event copies keep their source event numbers.
CArticWrkBlk& CArticWrkBlk::operator=(const CArticWrkBlk& src) {
    if (this == &src) return *this;
    CopyHead(src);
    m_MinTime = src.m_MinTime;
    m_MaxTime = src.m_MaxTime;
    CopyEvntList(src.m_pEvntList);
    CopyTail(src);
    return *this;
}

// Same order as operator=, but each event is copied with CArticWrkEvnt::CopyForCore instead of
// plain assignment.
void CArticWrkBlk::CopyForCore(const CArticWrkBlk& src) {
    if (this == &src) return;
    CopyHead(src);
    m_MinTime = src.m_MinTime;
    m_MaxTime = src.m_MaxTime;
    CopyEvntListForCore(src.m_pEvntList);
    CopyTail(src);
}

// Moves the events instead of copying them, so src is left with this block's emptied list.
void CArticWrkBlk::TakeForCore(CArticWrkBlk& src) {
    if (this == &src) return;
    CopyHead(src);
    m_MinTime = src.m_MinTime;
    m_MaxTime = src.m_MaxTime;
    if (m_pEvntList && src.m_pEvntList) {
        CArticWrk* from = src.GetWrk();
        // This block's list is empty (CopyHead): the two exchange lists, and
        // every event keeps its node, so its place holds in this list.
        m_pEvntList->Swap(*src.m_pEvntList);
        for (POSITION p = m_pEvntList->GetHeadPosition(); p;) {
            const POSITION at = p;
            CArticWrkEvnt* e = m_pEvntList->GetNext(p);
            if (!e) {
                m_pEvntList->RemoveAt(at);  // a copy leaves an empty entry out
                continue;
            }
            // The event is dropped from the source work object's registry before Placed registers
            // it again under this block's work object.
            if (from) from->DeleteEvntPos(e);
            e->SetOwner(this);
            e->RenewForCore();
            Placed(at, e, 1);
        }
    }
    CopyTail(src);
}

// The time range is not copied here, unlike the other copy forms.
void CArticWrkBlk::CopyBlkByNewEvntNo(const CArticWrkBlk& src, int link) {
    if (this == &src) return;
    CopyHead(src);
    CopyEvntListByNewEvntNo(src.m_pEvntList, link);
    CopyTail(src);
}

void CArticWrkBlk::CopyEvntList(const CArticWrkEvntList* list) {
    if (!list) return;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        // The copy is created under this block, and the assignment then takes the source event's
        // contents.
        auto* copy = new (std::nothrow) CArticWrkEvnt(this, e->GetEvntNo());
        if (!copy) continue;
        *copy = *e;
        // Each copy is registered with the work object, since reg is 1.
        AddTail(copy, 1);
    }
}

// Without a work object no free numbers can be drawn, so nothing is copied.
void CArticWrkBlk::CopyEvntListByNewEvntNo(const CArticWrkEvntList* list, int link) {
    CArticWrk* wrk = GetWrk();
    if (!list || !wrk) return;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        // GetFreeEvntNo is handed the source number, and the copy gets whatever number the work
        // object returns.
        auto* copy = new (std::nothrow) CArticWrkEvnt(this, wrk->GetFreeEvntNo(e->GetEvntNo()));
        if (!copy) continue;
        *copy = *e;
        // With link set, the source event keeps a pointer to its copy.
        if (link) e->SetSeqWrkEvnt(copy);
        AddTail(copy, 1);
    }
}

void CArticWrkBlk::CopyEvntListForCore(const CArticWrkEvntList* list) {
    if (!list) return;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        auto* copy = new (std::nothrow) CArticWrkEvnt(this, e->GetEvntNo());
        if (!copy) continue;
        copy->CopyForCore(*e);
        AddTail(copy, 1);
    }
}

void CArticWrkBlk::CopyPosArray(const CArticPosArray* array) {
    // Copying the array onto itself would first free the records it is about to read, so that case
    // returns early.
    if (!array || !m_pPosArray || array == m_pPosArray) return;
    ClearPosArray();
    // The size matches the source, so empty source slots stay empty at the same indices.
    m_pPosArray->SetSize(array->GetSize());
    for (int i = 0; i < array->GetSize(); ++i) {
        const CArticPos* from = array->GetAt(i);
        if (!from) continue;
        auto* to = new (std::nothrow) CArticPos();
        if (!to) continue;
        *to = *from;
        m_pPosArray->SetAt(i, to);
    }
}

void CArticWrkBlk::Clear() {
    ClearEvntList();
    ClearPosArray();
    if (m_pCond) m_pCond->Clear();
}

// The events are deleted, unlike RemoveAll, which only unlinks them.
void CArticWrkBlk::ClearEvntList() {
    if (!m_pEvntList) return;
    // The block is empty before the first event goes: the events are taken
    // out with their nodes (no copy), and each deletion finds no list that
    // still holds it.
    CArticWrkEvntList doomed;
    doomed.Swap(*m_pEvntList);
    for (POSITION p = doomed.GetHeadPosition(); p;) delete doomed.GetNext(p);
}

void CArticWrkBlk::ClearPosArray() {
    if (!m_pPosArray) return;
    // Slots may be null; deleting null is harmless.
    for (int i = 0; i < m_pPosArray->GetSize(); ++i) delete m_pPosArray->GetAt(i);
    m_pPosArray->SetSize(0);
}

void CArticWrkBlk::DeleteEvntList() {
    ClearEvntList();
    delete m_pEvntList;
    m_pEvntList = nullptr;
}

void CArticWrkBlk::DeletePosArray() {
    ClearPosArray();
    delete m_pPosArray;
    m_pPosArray = nullptr;
}

// ---- Text

int CArticWrkBlk::GetStrList(CStringList& list, ULONG set, int withRuleData) {
    // Example header: block 3 in mode 2 named "A" gives BLK:3, DrumS1, name="A", followed by any
    // position records as pointer values.
    CString line;
    line.Format("BLK:%u", unsigned(m_BlkNo));
    if (m_PartMode >= 1 && m_PartMode <= 5) {
        line += ", ";
        line += kPartModeNames[m_PartMode];
    }
    if (!m_BlkName.IsEmpty()) {
        line += ", name=\"";
        line += m_BlkName;
        line += "\"";
    }
    if (m_pPosArray) {
        for (int i = 0; i < m_pPosArray->GetSize(); ++i) {
            const CArticPos* rec = m_pPosArray->GetAt(i);
            if (!rec) continue;
            if (rec->GetTrk())
                line.AppendFormat(", posTrk%d=0x%08" PRIxPTR, i, reinterpret_cast<uintptr_t>(rec->GetTrk()));
            if (rec->GetBlk())
                line.AppendFormat(", posBlk%d=0x%08" PRIxPTR, i, reinterpret_cast<uintptr_t>(rec->GetBlk()));
        }
    }
    list.AddTail(line);
    // The header line has already been added when a missing list makes this return 1.
    if (!m_pEvntList) return 1;
    for (POSITION p = m_pEvntList->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = m_pEvntList->GetNext(p);
        if (!e) continue;
        int rc = e->GetStrList(list, set, withRuleData);
        // The first event that reports a nonzero code stops the listing and passes that code back.
        if (rc != 0) return rc;
    }
    return 0;
}

// With copy 0 the list receives this block's own event pointers; with copy 1 it receives new
// copies that the list's user must free.
int CArticWrkBlk::MakeWrkEvntList(CArticWrkEvntList* list, int copy) {
    if (!m_pEvntList || !list) return 1;
    for (POSITION p = m_pEvntList->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = m_pEvntList->GetNext(p);
        if (!e) continue;
        CArticWrkEvnt* item = e;
        if (copy) {
            item = new (std::nothrow) CArticWrkEvnt(this, e->GetEvntNo());
            if (!item) return 1;
            *item = *e;
        }
        if (!CArticWrkUtil::SortByTime(list, item)) {
            // Only the item that failed is freed; items already sorted into list stay there.
            if (copy) delete item;
            return 1;
        }
    }
    return 0;
}

// ---- List access

int CArticWrkBlk::GetPos(int index, POSITION* trkPos, POSITION* blkPos) const {
    // The outputs are reset first, so an empty slot yields null for both.
    if (trkPos) *trkPos = nullptr;
    if (blkPos) *blkPos = nullptr;
    const CArticPos* rec = m_pPosArray ? m_pPosArray->GetAt(index) : nullptr;
    if (!rec) return 0;
    if (trkPos) *trkPos = rec->GetTrk();
    if (blkPos) *blkPos = rec->GetBlk();
    return 1;
}

POSITION CArticWrkBlk::GetPos(int index) const { return m_pEvntList ? m_pEvntList->FindIndex(index) : nullptr; }

// Wraps the pointer-returning GetNext; the result is 1 when an event was read.
int CArticWrkBlk::GetNext(POSITION& pos, CArticWrkEvnt** evnt) const {
    CArticWrkEvnt* e = GetNext(pos);
    if (evnt) *evnt = e;
    return e ? 1 : 0;
}

int CArticWrkBlk::GetPrev(POSITION& pos, CArticWrkEvnt** evnt) const {
    CArticWrkEvnt* e = GetPrev(pos);
    if (evnt) *evnt = e;
    return e ? 1 : 0;
}

// When nothing is found, *evnt is left untouched and the result is 0.
int CArticWrkBlk::Get(int index, CArticWrkEvnt** evnt) const {
    CArticWrkEvnt* e = Get(index);
    if (e && evnt) *evnt = e;
    return e ? 1 : 0;
}

int CArticWrkBlk::Get(POSITION pos, CArticWrkEvnt** evnt) const {
    CArticWrkEvnt* e = Get(pos);
    if (e && evnt) *evnt = e;
    return e ? 1 : 0;
}

CArticWrkEvnt* CArticWrkBlk::Get(int index) const { return Get(GetPos(index)); }

// A linear search by event number that returns the first match in list order.
CArticWrkEvnt* CArticWrkBlk::Get(ULONG evntNo) const {
    if (!m_pEvntList) return nullptr;
    for (POSITION p = m_pEvntList->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = m_pEvntList->GetNext(p);
        if (e && e->GetEvntNo() == evntNo) return e;
    }
    return nullptr;
}

// ---- Insertion

POSITION CArticWrkBlk::Placed(POSITION pos, CArticWrkEvnt* evnt, int reg) {
    if (evnt) {
        evnt->SetPosEvnt(pos);
        if (reg) SetEvntPos(evnt);
    }
    return pos;
}

POSITION CArticWrkBlk::AddHead(CArticWrkEvnt* evnt, int reg) {
    if (!m_pEvntList) return nullptr;
    return Placed(m_pEvntList->AddHead(evnt), evnt, reg);
}

POSITION CArticWrkBlk::AddTail(CArticWrkEvnt* evnt, int reg) {
    if (!m_pEvntList) return nullptr;
    return Placed(m_pEvntList->AddTail(evnt), evnt, reg);
}

POSITION CArticWrkBlk::InsertAfter(POSITION pos, CArticWrkEvnt* evnt, int reg) {
    if (!m_pEvntList) return nullptr;
    return Placed(m_pEvntList->InsertAfter(pos, evnt), evnt, reg);
}

POSITION CArticWrkBlk::InsertBefore(POSITION pos, CArticWrkEvnt* evnt, int reg) {
    if (!m_pEvntList) return nullptr;
    return Placed(m_pEvntList->InsertBefore(pos, evnt), evnt, reg);
}

POSITION CArticWrkBlk::Sort(CArticWrkEvnt* evnt, int reg) {
    if (!m_pEvntList || !evnt) return nullptr;
    // A plain sort walks back from the tail, so an event later than all others is placed at once.
    return SortBack(m_pEvntList->GetTailPosition(), evnt, reg);
}

POSITION CArticWrkBlk::Sort(CArticWrkEvnt* evnt, int reg, POSITION near) {
    if (!near) return Sort(evnt, reg);
    if (!m_pEvntList || !evnt) return nullptr;
    // No event after a later one is passed over: the walk back starts at the
    // first event later than evnt.
    POSITION later = wrkutil::FirstLater(m_pEvntList, evnt->GetTime(), true, near);
    const POSITION from = later ? later : m_pEvntList->GetTailPosition();
    if constexpr (cachecheck::kOn) {
        static unsigned s_nearSortChecks = 0;
        // Only every so often, as Due decides from the list length, the place found from near is
        // checked against a full walk from the tail.
        if (cachecheck::Due(s_nearSortChecks, size_t(m_pEvntList->GetCount())))
            cachecheck::Expect(SortPlace(evnt, from) == SortPlace(evnt, m_pEvntList->GetTailPosition()),
                               "CArticWrkBlk::Sort (the place found from near)");
    }
    return SortBack(from, evnt, reg);
}

POSITION CArticWrkBlk::SortBack(POSITION pos, CArticWrkEvnt* evnt, int reg) {
    const POSITION at = SortPlace(evnt, pos);
    // A null place means no event sorts before evnt, so it becomes the new head.
    return at ? InsertAfter(at, evnt, reg) : AddHead(evnt, reg);
}

// Walks backward from from and returns the first node whose event evnt sorts after, per
// SortsAfter; null means it belongs at the head.
POSITION CArticWrkBlk::SortPlace(const CArticWrkEvnt* evnt, POSITION from) const {
    for (POSITION p = from; p;) {
        POSITION at = p;
        const CArticWrkEvnt* e = m_pEvntList->GetPrev(p);
        if (e && SortsAfter(evnt, e)) return at;
    }
    return nullptr;
}

// Places evnt ahead of every event of its own time; for example, with times 10, 20, 20 and a new
// 20, it lands before the first 20. With no event that late, it goes to the tail.
POSITION CArticWrkBlk::SortBefore(CArticWrkEvnt* evnt, int reg) {
    if (!m_pEvntList || !evnt) return nullptr;
    for (POSITION p = m_pEvntList->GetHeadPosition(); p;) {
        POSITION at = p;
        CArticWrkEvnt* e = m_pEvntList->GetNext(p);
        if (e && e->GetTime() >= evnt->GetTime()) return InsertBefore(at, evnt, reg);
    }
    return AddTail(evnt, reg);
}

// Reinserts evnt after the last event of the same or earlier time, walking from the tail; the
// registry is always updated, because this form has no reg argument.
POSITION CArticWrkBlk::Move(CArticWrkEvnt* evnt) {
    // evnt must already be linked into this list, since its stored node is removed without being
    // checked.
    if (!m_pEvntList || !evnt || !evnt->GetPosEvnt()) return nullptr;
    m_pEvntList->RemoveAt(evnt->GetPosEvnt());
    evnt->SetPosEvnt(nullptr);
    POSITION pos = nullptr;
    for (POSITION p = m_pEvntList->GetTailPosition(); p && !pos;) {
        POSITION at = p;
        CArticWrkEvnt* e = m_pEvntList->GetPrev(p);
        if (e && e->GetTime() <= evnt->GetTime()) pos = m_pEvntList->InsertAfter(at, evnt);
    }
    if (!pos) pos = m_pEvntList->AddHead(evnt);
    evnt->SetPosEvnt(pos);
    ResetEvntPos(evnt);
    return pos;
}

POSITION CArticWrkBlk::MoveFromOwnPlace(CArticWrkEvnt* evnt) {
    // An event whose stored node does not hold up under LinkedPos falls back to Move, which trusts
    // that node.
    POSITION own = evnt ? LinkedPos(evnt) : nullptr;
    if (!own) return Move(evnt);
    // A neighbour of the old place is where the walk starts.
    POSITION near = own;
    m_pEvntList->GetNext(near);
    // The old place was the tail, so the previous node serves as the start instead.
    if (!near) {
        near = own;
        m_pEvntList->GetPrev(near);
    }
    m_pEvntList->RemoveAt(own);
    evnt->SetPosEvnt(nullptr);
    // After every event of the same or an earlier time: before the first later one.
    POSITION later = near ? wrkutil::FirstLater(m_pEvntList, evnt->GetTime(), true, near) : nullptr;
    // With no later event, evnt goes to the tail; if near is null, evnt was the only event and the
    // list is now empty, so AddHead places it.
    POSITION pos = later ? m_pEvntList->InsertBefore(later, evnt)
                         : (near ? m_pEvntList->AddTail(evnt) : m_pEvntList->AddHead(evnt));
    evnt->SetPosEvnt(pos);
    ResetEvntPos(evnt);
    return pos;
}

POSITION CArticWrkBlk::MoveAfter(POSITION pos, CArticWrkEvnt* evnt, int reg) {
    if (!m_pEvntList || !evnt || !evnt->GetPosEvnt()) return nullptr;
    // Moving an event next to its own node would unlink the anchor, so that case returns early.
    if (pos == evnt->GetPosEvnt()) return pos;  // already there
    m_pEvntList->RemoveAt(evnt->GetPosEvnt());
    POSITION at = m_pEvntList->InsertAfter(pos, evnt);
    evnt->SetPosEvnt(at);
    if (reg) ResetEvntPos(evnt);
    return at;
}

POSITION CArticWrkBlk::MoveBefore(POSITION pos, CArticWrkEvnt* evnt, int reg) {
    if (!m_pEvntList || !evnt || !evnt->GetPosEvnt()) return nullptr;
    if (pos == evnt->GetPosEvnt()) return pos;
    m_pEvntList->RemoveAt(evnt->GetPosEvnt());
    POSITION at = m_pEvntList->InsertBefore(pos, evnt);
    evnt->SetPosEvnt(at);
    if (reg) ResetEvntPos(evnt);
    return at;
}

// Confirms that evnt belongs to this block, that its stored node holds it, and that both
// neighbours link back to that node, or that it is the head or tail when there is no neighbour;
// otherwise it returns null.
POSITION CArticWrkBlk::LinkedPos(const CArticWrkEvnt* evnt) const {
    POSITION pos = evnt && m_pEvntList && evnt->GetOwner() == this ? evnt->GetPosEvnt() : nullptr;
    if (!pos || m_pEvntList->GetAt(pos) != evnt) return nullptr;
    POSITION prev = pos, next = pos;
    m_pEvntList->GetPrev(prev);
    m_pEvntList->GetNext(next);
    POSITION back = prev, fore = next;
    if (prev) m_pEvntList->GetNext(back);
    if (next) m_pEvntList->GetPrev(fore);
    const bool linked = (prev ? back == pos : m_pEvntList->GetHeadPosition() == pos) &&
                        (next ? fore == pos : m_pEvntList->GetTailPosition() == pos);
    return linked ? pos : nullptr;
}

// Walks back from the event before at over events of evnt's time, keeping the earliest note-on
// found, and moves evnt in front of it; example: at time 100 with a CC, then note, then note, then
// evnt, evnt is moved before the first note.
void CArticWrkBlk::MoveAheadOfNotesOfItsTime(POSITION at, CArticWrkEvnt* evnt,
                                             bool (*isNoteOn)(const CArticWrkEvnt*)) {
    CArticWrkEvntList* list = GetEvntList();
    CArticWrkEvnt* firstNote = nullptr;
    POSITION p = at;
    list->GetPrev(p);
    while (p) {
        CArticWrkEvnt* prev = list->GetPrev(p);
        if (!prev || prev->GetTime() != evnt->GetTime()) break;
        if (isNoteOn(prev)) firstNote = prev;
    }
    if (const POSITION note = firstNote ? LinkedPos(firstNote) : nullptr) MoveBefore(note, evnt, 1);
}

// Relies on the list's Find, which compares pointers.
POSITION CArticWrkBlk::Find(CArticWrkEvnt* evnt) const { return m_pEvntList ? m_pEvntList->Find(evnt) : nullptr; }

// The search begins at start, so an earlier occurrence is not found.
void CArticWrkBlk::Remove(CArticWrkEvnt* evnt, POSITION start) {
    if (!m_pEvntList) return;
    POSITION p = m_pEvntList->Find(evnt, start);
    if (p) Remove(p);
}

void CArticWrkBlk::Remove(POSITION pos) {
    if (!m_pEvntList || !pos) return;
    CArticWrkEvnt* e = m_pEvntList->GetAt(pos);
    m_pEvntList->RemoveAt(pos);
    // An unlinked event has no list position: a stale one would point at a freed node.
    if (e && e->GetPosEvnt() == pos) e->SetPosEvnt(nullptr);
}

// Events are unlinked but not deleted; the caller still owns them.
void CArticWrkBlk::RemoveAll() {
    if (!m_pEvntList) return;
    for (POSITION p = m_pEvntList->GetHeadPosition(); p;) {
        POSITION at = p;
        CArticWrkEvnt* e = m_pEvntList->GetNext(p);
        if (e && e->GetPosEvnt() == at) e->SetPosEvnt(nullptr);
    }
    m_pEvntList->RemoveAll();
}

int CArticWrkBlk::GetEvntList(CArticWrkEvntList** list) const {
    if (list) *list = m_pEvntList;
    return m_pEvntList ? 1 : 0;
}

int CArticWrkBlk::HaveNote() const {
    if (!m_pEvntList) return 0;
    for (POSITION p = m_pEvntList->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = m_pEvntList->GetNext(p);
        if (e && e->GetStatus() == midi::kNoteOn) return 1;
    }
    return 0;
}

// An empty list returns kNoTime, not 0; a missing list returns 0.
INT64 CArticWrkBlk::GetStartTime() const {
    if (!m_pEvntList) return 0;
    INT64 start = kNoTime;
    for (POSITION p = m_pEvntList->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = m_pEvntList->GetNext(p);
        if (e && e->GetTime() < start) start = e->GetTime();
    }
    return start;
}

// Ends are start time plus gate time; example: events at 0 with gate 480 and at 240 with gate 120
// give 480. An empty list gives 0.
INT64 CArticWrkBlk::GetEndTime() const {
    if (!m_pEvntList) return 0;
    bool any = false;
    INT64 end = 0;
    for (POSITION p = m_pEvntList->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = m_pEvntList->GetNext(p);
        if (!e) continue;
        INT64 t = e->GetTime() + e->GetGateTime();
        if (!any || t > end) end = t;
        any = true;
    }
    return end;
}

// ---- Identity

int CArticWrkBlk::GetOwner(CArticWrkTrk** trk) const {
    if (trk) *trk = m_pOwner;
    return 1;
}

int CArticWrkBlk::GetWrk(CArticWrk** wrk) const {
    CArticWrk* w = GetWrk();
    if (wrk) *wrk = w;
    return w ? 1 : 0;
}

CArticWrk* CArticWrkBlk::GetWrk() const { return m_pOwner ? m_pOwner->GetOwner() : nullptr; }

int CArticWrkBlk::GetBlkName(CString* name) const {
    if (name) *name = m_BlkName;
    return 1;
}

// The codes run the other way here: 1 means no owner and leaves the outputs untouched, 0 means
// they were filled.
int CArticWrkBlk::GetTrkNoBlkNo(ULONG* trkNo, ULONG* blkNo) const {
    if (!m_pOwner) return 1;
    if (trkNo) *trkNo = m_pOwner->GetTrkNo();
    if (blkNo) *blkNo = m_BlkNo;
    return 0;
}

int CArticWrkBlk::GetCond(CArticWrkCond** cond) const {
    if (cond) *cond = m_pCond;
    return m_pCond ? 1 : 0;
}

// Without a work object, nothing is registered and the result is 1.
int CArticWrkBlk::SetEvntPos(CArticWrkEvnt* evnt) {
    CArticWrk* wrk = GetWrk();
    return wrk ? wrk->SetEvntPos(evnt) : 1;
}

int CArticWrkBlk::ResetEvntPos(CArticWrkEvnt* evnt) {
    CArticWrk* wrk = GetWrk();
    return wrk ? wrk->ResetEvntPos(evnt) : 1;
}

// ---- Song positions

int CArticWrkBlk::GrownPosSize(int size, int index) {
    if (index < size) return size;
    return size + ((index - size) & ~1) + 2;
}

int CArticWrkBlk::IsPos(POSITION trkPos, POSITION blkPos) const {
    if (!m_pPosArray) return 0;
    for (int i = 0; i < m_pPosArray->GetSize(); ++i) {
        const CArticPos* rec = m_pPosArray->GetAt(i);
        if (rec && rec->GetTrk() == trkPos && rec->GetBlk() == blkPos) return 1;
    }
    return 0;
}

// A pair that is already recorded is not added twice; otherwise the first empty slot is reused, or
// the pair is appended at the end, and the array grows there.
void CArticWrkBlk::SetPos(POSITION trkPos, POSITION blkPos) {
    if (!m_pPosArray || IsPos(trkPos, blkPos)) return;
    int slot = m_pPosArray->GetSize();
    for (int i = 0; i < m_pPosArray->GetSize(); ++i) {
        if (!m_pPosArray->GetAt(i)) {
            slot = i;
            break;
        }
    }
    SetPos(slot, trkPos, blkPos);
}

void CArticWrkBlk::SetPos(int index, POSITION trkPos, POSITION blkPos) {
    if (!m_pPosArray || index < 0) return;
    if (index >= m_pPosArray->GetSize()) m_pPosArray->SetSize(GrownPosSize(m_pPosArray->GetSize(), index));
    CArticPos* rec = m_pPosArray->GetAt(index);
    if (rec) {
        // An existing record is overwritten in place, and its third field is reset to null.
        rec->Set(trkPos, blkPos, nullptr);
    } else if ((rec = new (std::nothrow) CArticPos(trkPos, blkPos, nullptr))) {
        m_pPosArray->SetAt(index, rec);
    }
}

// ---- Condition timeline

int CArticWrkBlk::SetCondPos(CArticWrkEvnt* evnt) {
    if (!evnt || !m_pCond || !GetWrk()) return 1;
    _WRK_EVNT r;
    evnt->Get(r);
    switch (r.Status) {
    case midi::kPackedRpn:
        return IsPbRangeRecord(r) ? m_pCond->SetEvntPbRange(evnt) : 0;
    case midi::kPackedVoice:
        return m_pCond->SetEvntVoice(evnt);
    case midi::kNoteOn:
        return m_pCond->SetEvntNote(evnt);
    case midi::kControlChange:
        return r.Post1 == midi::kCcExpression ? m_pCond->SetEvntExpr(evnt) : 0;
    case midi::kMeta:
        if (r.MetaType == midi::kMetaTempo) return m_pCond->SetEvntTempo(evnt);
        if (r.MetaType == midi::kMetaTimeSignature) return m_pCond->SetEvntBeat(evnt);
        // A key signature is stored through SetEvntMeter.
        if (r.MetaType == midi::kMetaKeySignature) return m_pCond->SetEvntMeter(evnt);
        return 0;
    default:
        return 0;
    }
}

// Handles the raw forms of the same settings before falling back to SetCondPos: a data entry MSB
// while RPN 0/0 is selected, the two KV part parameters, and program change; the RPN selection
// comes from the caller.
int CArticWrkBlk::SetCondPosMulti(CArticWrkEvnt* evnt, BYTE rpnMsb, BYTE rpnLsb) {
    if (!evnt || !m_pCond || !GetWrk()) return 1;
    _WRK_EVNT r;
    evnt->Get(r);
    switch (r.Status) {
    case midi::kControlChange:
        if (r.Post1 == midi::kCcDataEntryMsb && rpnMsb == 0 && rpnLsb == 0) return m_pCond->SetEvntPbRange(evnt);
        break;
    case midi::kSysEx:
        if (IsKvPartParam(r.Data, r.Len, 0x23)) return m_pCond->SetEvntPbRange(evnt);
        if (IsKvPartParam(r.Data, r.Len, 0x03)) return m_pCond->SetEvntVoice(evnt);
        // Other system exclusive messages return 0 here without reaching SetCondPos.
        return 0;
    case midi::kProgramChange:
        return m_pCond->SetEvntVoice(evnt);
    default:
        break;
    }
    return SetCondPos(evnt);
}

// Uses the same kind mapping as SetCondPos to delete the matching timeline entries between from
// and to.
int CArticWrkBlk::DelCondPos(const _WRK_EVNT& r, INT64 from, INT64 to) {
    if (!m_pCond) return 1;
    switch (r.Status) {
    case midi::kMeta:
        if (r.MetaType == midi::kMetaTimeSignature) return m_pCond->DelEvntBeat(from, to);
        if (r.MetaType == midi::kMetaKeySignature) return m_pCond->DelEvntMeter(from, to);
        if (r.MetaType == midi::kMetaTempo) return m_pCond->DelEvntTempo(from, to);
        return 0;
    case midi::kPackedRpn:
        return IsPbRangeRecord(r) ? m_pCond->DelEvntPbRange(from, to) : 0;
    case midi::kControlChange:
        return r.Post1 == midi::kCcExpression ? m_pCond->DelEvntExpr(from, to) : 0;
    case midi::kNoteOn:
        return m_pCond->DelEvntNote(from, to);
    case midi::kPackedVoice:
        return m_pCond->DelEvntVoice(from, to);
    default:
        return 0;
    }
}

int CArticWrkBlk::DelCondPos(CArticWrkEvnt* evnt, INT64 from, INT64 to) {
    if (!evnt || !m_pOwner) return 1;
    _WRK_EVNT r;
    evnt->Get(r);
    return DelCondPos(r, from, to);
}

// Only the pitch-bend-range timeline can be shifted; other kinds return 0.
int CArticWrkBlk::ShiftCondPos(const _WRK_EVNT& r, INT64 from, INT64 to, short shift) {
    if (!m_pCond) return 1;
    return IsPbRangeRecord(r) ? m_pCond->ShiftEvntPbRange(from, to, shift) : 0;
}

int CArticWrkBlk::ShiftCondPos(CArticWrkEvnt* evnt, INT64 from, INT64 to, short shift) {
    if (!evnt || !m_pOwner) return 1;
    _WRK_EVNT r;
    evnt->Get(r);
    return ShiftCondPos(r, from, to, shift);
}

// Reads the setting of r's kind in force at time into a, b and c, using defaults when none is
// recorded; only the voice case writes c.
int CArticWrkBlk::GetCondPos(const _WRK_EVNT& r, INT64 time, LONG* a, LONG* b, LONG* c) {
    if (!m_pCond) return 1;
    auto put = [](LONG* out, LONG v) {
        if (out) *out = v;
    };
    CArticWrkEvnt* e = nullptr;
    switch (r.Status) {
    case midi::kMeta: {
        BYTE num = 4;
        ULONG tpb = 480;
        // A beat is also needed for tempo, since its ticks per beat feed the tempo conversion.
        bool haveBeat = m_pCond->GetEvntBeat(time, &e) == 0 && ReadWrkBeat(e, &num, &tpb);
        if (r.MetaType == midi::kMetaTimeSignature) {
            put(a, haveBeat ? num : 4);
            put(b, haveBeat ? LONG(tpb) : 480);
            return 0;
        }
        if (r.MetaType == midi::kMetaKeySignature) {
            signed char sf = 0;
            BYTE minor = 0;
            if (m_pCond->GetEvntMeter(time, &e) != 0 || !ReadWrkMeter(e, &sf, &minor)) sf = 0, minor = 0;
            put(a, sf);
            put(b, minor);
            return 0;
        }
        if (r.MetaType == midi::kMetaTempo) {
            LONG bpm = 120;
            CArticWrkEvnt* tempo = nullptr;
            const BYTE* data = nullptr;
            // Without a beat or a readable three-byte tempo, 120 is reported.
            if (haveBeat && m_pCond->GetEvntTempo(time, &tempo) == 0 && tempo->GetMeta(nullptr, &data) >= 3 && data) {
                BYTE buf[3] = {data[0], data[1], data[2]};
                WORD value = 0;
                if (CArticUtil::GetTempo(buf, WORD(tpb), &value)) bpm = value;
            }
            put(a, bpm);
            put(b, 0);
            return 0;
        }
        return 1;
    }
    case midi::kPackedRpn: {
        if (!IsPbRangeRecord(r)) return 1;
        // With no range recorded, 2 is reported.
        if (m_pCond->GetEvntPbRange(time, &e) != 0) {
            put(a, 2);
            put(b, 0);
            return 0;
        }
        _WRK_EVNT x;
        e->Get(x);
        if (x.Status == midi::kPackedRpn)
            put(a, x.Post3);
        else if (x.Status == midi::kControlChange)
            put(a, x.Post2);
        else if (x.Status == midi::kSysEx && IsKvPartParam(x.Data, x.Len, 0x23))
            put(a, LONG(x.Data[6]) - 64);
        else
            return 1;
        put(b, 0);
        return 0;
    }
    case midi::kControlChange: {
        if (r.Post1 != midi::kCcExpression) return 1;
        BYTE level = 0;
        put(a, m_pCond->GetExprLevel(time, &level, nullptr) == 0 ? level
                                                                 : CArticUtil::GetDefaultContVal(midi::kCcExpression));
        put(b, 0);
        return 0;
    }
    case midi::kNoteOn: {
        BYTE velocity = 0;
        INT64 at = 0;
        if (m_pCond->GetNoteLevel(time, &velocity, &at) != 0) {
            put(a, 0);
            put(b, 0);
            // Unlike the voice case, a missing note level returns 1 after zeroing the outputs.
            return 1;
        }
        put(a, velocity);
        // The time is passed out as its low 32 bits only.
        put(b, LONG(uint32_t(at)));
        return 0;
    }
    case midi::kPackedVoice:
        // A missing voice is not an error: zeros are reported and the result is 0.
        if (m_pCond->GetEvntVoice(time, &e) != 0) {
            put(a, 0);
            put(b, 0);
            put(c, 0);
        } else {
            put(a, e->GetPost1());
            put(b, e->GetPost2());
            put(c, e->GetPost3());
        }
        return 0;
    default:
        return 1;
    }
}

int CArticWrkBlk::GetCondPos(CArticWrkEvnt* evnt, INT64 time, LONG* a, LONG* b, LONG* c) {
    if (!evnt) return 1;
    _WRK_EVNT r;
    evnt->Get(r);
    return GetCondPos(r, time, a, b, c);
}

// Only expression and note-on have a next level; other kinds return 1 and leave a and b untouched.
int CArticWrkBlk::GetNextCondPos(const _WRK_EVNT& r, INT64 time, LONG* a, LONG* b) {
    if (!m_pCond) return 1;
    BYTE level = 0;
    INT64 at = 0;
    int rc;
    if (r.Status == midi::kControlChange && r.Post1 == midi::kCcExpression) {
        rc = m_pCond->GetNextExprLevel(time, &level, &at);
    } else if (r.Status == midi::kNoteOn) {
        rc = m_pCond->GetNextNoteLevel(time, &level, &at);
    } else {
        return 1;
    }
    // On failure both outputs are zeroed and the condition object's code is passed on.
    if (rc != 0) {
        if (a) *a = 0;
        if (b) *b = 0;
        return rc;
    }
    if (a) *a = level;
    if (b) *b = LONG(uint32_t(at));
    return 0;
}

int CArticWrkBlk::GetNextCondPos(CArticWrkEvnt* evnt, INT64 time, LONG* a, LONG* b) {
    if (!evnt) return 1;
    _WRK_EVNT r;
    evnt->Get(r);
    return GetNextCondPos(r, time, a, b);
}

// ---- Filling

POSITION CArticWrkBlkFill::Run::Place(BYTE key) const {
    // The walk passes over the notes of higher keys and stops at the last
    // one of the highest key not above this one, else at the event before.
    for (int k = key; k >= 0; --k)
        if (lastOfKey[size_t(k)]) return lastOfKey[size_t(k)];
    // before is null when the run reaches the list head, so the caller adds the note at the head;
    // example: with run keys 60 and 64, key 62 goes after the last 60 and key 50 goes after
    // before.
    return before;
}

// Rebuilds the cache from the tail: the trailing notes of the tail's time, with keys that do not
// rise walking backward; any other shape returns false.
bool CArticWrkBlkFill::Run::Read(CArticWrkEvntList* list) {
    lastOfKey.fill(nullptr);
    before = nullptr;
    POSITION p = list->GetTailPosition();
    const CArticWrkEvnt* tail = p ? list->GetAt(p) : nullptr;
    if (!tail || !wrkutil::IsNoteNibble(tail)) return false;
    time = tail->GetTime();
    // 256 is above any byte key, so the first note always passes.
    int above = 256;  // keys fall, walking back
    while (p) {
        const POSITION at = p;
        const CArticWrkEvnt* e = list->GetPrev(p);
        if (!e) return false;
        if (!wrkutil::IsNoteNibble(e) || e->GetTime() != time) {
            // Sort's walk must stop here for every note of this time.
            if (e->GetTime() > time) return false;
            before = at;
            return true;
        }
        // A key above the one after it means the run is not in key order, so Place could not trust
        // it.
        if (e->GetPost1() > above) return false;
        above = e->GetPost1();
        // Walking backward, the first node seen per key is the last of that key in list order.
        if (!lastOfKey[e->GetPost1()]) lastOfKey[e->GetPost1()] = at;
    }
    return true;
}

// Keeps one cached run per block; the cache is used only when the list's edit stamp still matches,
// the event is a note and its time equals the run's.
POSITION CArticWrkBlkFill::Sort(CArticWrkBlk* blk, CArticWrkEvnt* evnt, int reg) {
    CArticWrkEvntList* list = blk ? blk->GetEvntList() : nullptr;
    // Without a list or an event, the work falls to the block's own Sort.
    if (!list || !evnt) return blk ? blk->Sort(evnt, reg) : nullptr;
    Run& run = m_Runs[blk];
    POSITION pos = nullptr;
    if (wrkutil::IsNoteNibble(evnt) && run.at.Holds(list->GetEdits(), list) && run.time == evnt->GetTime()) {
        const POSITION after = run.Place(evnt->GetPost1());
        if constexpr (cachecheck::kOn)
            cachecheck::Expect(after == blk->SortPlace(evnt, list->GetTailPosition()),
                               "CArticWrkBlkFill::Sort (the notes that end the block)");
        pos = after ? blk->InsertAfter(after, evnt, reg) : blk->AddHead(evnt, reg);
        // The new note is now the last of its key, so the next equal key lands after it.
        if (pos) run.lastOfKey[evnt->GetPost1()] = pos;
    } else {
        pos = blk->Sort(evnt, reg);
        // After a full sort, the run is read again from the tail; if that fails, the cache is
        // dropped so the next call cannot use a stale one.
        if (!pos || !wrkutil::IsNoteNibble(evnt) || !run.Read(list)) {
            run.at.Drop();
            return pos;
        }
    }
    // Every insert changes the edit stamp, so the stamp is taken again after each path that keeps
    // the cache.
    run.at.Take(list->GetEdits(), list);
    return pos;
}
