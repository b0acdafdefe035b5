/*
 * Implements a work-data event: copying between events (assignment, the core's copy and its
 * in-place renewal), its owned data block, conversion between time and bar/beat/tick through the
 * owning work data, per-rule-set arrays in a note state made only for non-default values,
 * fingering, chord partners, the dump line, and a pooled allocator that can hold freed memory.
 * Edits that can change navigation bump CArticWrkEdits::Count. Edits that can change the signature
 * grid call SignatureEdited with whether the event was a signature before. Conversion climbs
 * block, track and work data; without that chain the calls return 1 and the values stay.
 */
#include "engine/work/ArticWrkEvnt.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "services/ArticErr.h"
#include "engine/expressions/ArticMeas.h"
#include "engine/loaders/ArticExpUtil.h"
#include "engine/rules/ArticPrmExp.h"
#include "engine/work/ArticFngrInfo.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkTrk.h"
#include "engine/work/ArticWrkUtil.h"
#include "engine/work/MetaData.h"
#include "host/FixedPool.h"
#include "platform/MidiNumbers.h"
#include "platform/Numbers.h"

VX_IMPLEMENT_CLASS(CArticWrkEvnt, CObject);

// The set-indexed form of the Out values handed out by GetOutArray.
struct CArticWrkEvnt::OutView {
    CArticLongArray array;
    // The array's slots point into this vector, so GetOutArray fills it completely before taking
    // any address; a later push_back could move its storage.
    std::vector<LONG> values;
};


namespace {

// A per-set index this far out is no rule-set number: growing an array to it
// would only exhaust memory, so it is treated like a failed allocation.
constexpr ULONG kMaxSetIndex = CArticWrkEvnt::kSetLimit;

// Room of a note's first probability block: the embedded scripts leave a
// dozen to a few dozen non-zero probabilities on each note they reach.
constexpr size_t kProbFirstRoom = 16;

// A missing link anywhere gives null, which the time and table calls below turn into a return of
// 1.
CArticWrk* OwnerWrkOf(const CArticWrkBlk* blk) {
    if (!blk) return nullptr;
    CArticWrkTrk* trk = blk->GetOwner();
    return trk ? trk->GetOwner() : nullptr;
}

bool IsTimeSignature(const CArticWrkEvnt* e) {
    return e && e->GetStatus() == midi::kMeta && e->GetMetaType() == midi::kMetaTimeSignature;
}

// Grows the slots' size so that index set exists: false when the index is refused.
template <class T>
bool GrowFor(CArticSetSlots<T>& slots, ULONG set) {
    // With kSetLimit at 1 << 20, set 1048575 is grown for and 1048576 is refused.
    if (set >= kMaxSetIndex) return false;
    slots.Grow(set);
    return true;
}

// Texts of a list, the empty ones left out, into a new list (null when it
// cannot be made).
std::unique_ptr<CStringList> NonEmptyTexts(const CStringList& from) {
    // Empty texts are dropped here as in SetExpEvntList, so a copied list reads the same as one
    // stored directly.
    std::unique_ptr<CStringList> to(new (std::nothrow) CStringList(10));
    if (!to) return to;
    for (POSITION p = from.GetHeadPosition(); p;) {
        const CString& s = from.GetNext(p);
        if (!s.IsEmpty()) to->AddTail(s);
    }
    return to;
}

}  // namespace

CArticWrkEvnt::CArticWrkEvnt() { Init(); }

CArticWrkEvnt::CArticWrkEvnt(CArticWrkBlk* owner, ULONG evntNo) {
    Init();
    m_pOwner = owner;
    m_EvntNo = evntNo;
}

void CArticWrkEvnt::Init() {
    m_pOwner = nullptr;
    m_PosEvnt = nullptr;
    m_EvntNo = 0;
    m_ErrKind = 0;
    m_Bar = 1;
    m_Beat = 1;
    m_Tick = 0;
    m_Time = m_GateTime = 0;
    m_Status = m_Post1 = m_Post2 = m_Post3 = m_Post4 = m_MetaType = 0;
    m_MemLen = m_MemSize = 0;
    m_pMem = nullptr;
    m_pFngrInfo = nullptr;
    m_PrmExpMade = false;
    m_pOutView = nullptr;
    m_TimeShift = 0;
    m_KeyShift = 0;
    m_pProcWrkEvnt = nullptr;
    m_SongTickRest = 0;
    m_SongTickTime = 0;
    m_SongNote = 0;
}

CArticWrkEvnt::~CArticWrkEvnt() {
    // Counted first, while status and meta type still say whether a time signature is going.
    // DeleteGmem below zeroes the type, and it counts only when a block exists.
    SignatureEdited(false);
    // Clears the table entry only when it names this event, so a copy of a registered event leaves
    // the original's entry alone.
    DeleteEvntPos();
    DeleteGmem();
    DeleteFngrInfo();
    DeletePrmExpArray();
    delete m_pOutView;
    m_pOutView = nullptr;
    ClearChordInfo();
    m_pNote.reset();
    // A removed event's memory may be kept (HoldFreedMemory): it no longer
    // has a place in any list.
    m_PosEvnt = nullptr;
}

void CArticWrkEvnt::CopyValuesAndData(const CArticWrkEvnt& src) {
    // Read before anything changes, so turning a signature into a plain event is counted as well
    // as the reverse.
    const bool was = IsSignature();
    m_Bar = src.m_Bar;
    m_Beat = src.m_Beat;
    m_Tick = src.m_Tick;
    m_Time = src.m_Time;
    CArticWrkEdits::Count();
    m_SongTickRest = src.m_SongTickRest;
    m_SongTickTime = src.m_SongTickTime;
    m_SongNote = src.m_SongNote;
    m_GateTime = src.m_GateTime;
    m_Status = src.m_Status;
    m_Post1 = src.m_Post1;
    m_Post2 = src.m_Post2;
    m_Post3 = src.m_Post3;
    m_Post4 = src.m_Post4;
    DeleteGmem();
    // Set after DeleteGmem, which zeroes the meta type; set before it, the copied type would be
    // lost.
    m_MetaType = src.m_MetaType;
    // When src has no block, or the allocation fails, this event is left with none.
    if (src.m_pMem && src.m_MemLen > 0 && CreateGmem(src.m_MemLen) == 0) CopyGmem(src.m_pMem, src.m_MemLen);
    SignatureEdited(was);
}

void CArticWrkEvnt::CopyFngrFrom(const CArticWrkEvnt& src) {
    // src's record is copied by value into this event's own record; a src without one deletes
    // ours.
    if (src.m_pFngrInfo)
        SetFngrInfo(src.m_pFngrInfo);
    else
        DeleteFngrInfo();
}

CArticWrkEvnt& CArticWrkEvnt::operator=(const CArticWrkEvnt& src) {
    if (this == &src) return *this;
    CopyValuesAndData(src);
    // Copied only when either side has note state; a stateless src then resets this event's arrays
    // to the defaults ReadNote gives.
    if (m_pNote || src.m_pNote) {
        NoteState& to = Note();
        const NoteState& from = src.ReadNote();
        to.Exv = from.Exv;
        to.Search = from.Search;
        to.Prob = from.Prob;
        to.Out = from.Out;
        to.Err = from.Err;
        CopyExpEvntListArray(from.ExpEvntList);
    }
    CopyFngrFrom(src);
    // Logged before CopyNoteValues overwrites the note info, as ClearNoteInfo logs before clearing
    // it.
    if (CArticWrkInfoLog::Watched()) CArticWrkInfoLog::Record(this, -1);
    CopyNoteValues(src, true);
    CopyPrmExpArray(src);
    // Partners are shared, and only where this event already keeps a list.
    if (m_pNote && m_pNote->pChordList) CArticExpUtil::CopyEvntList(src.GetChordEvntList(), m_pNote->pChordList);
    if (m_pNote && m_pNote->pHarmoList) CArticExpUtil::CopyEvntList(src.GetHarmoEvntList(), m_pNote->pHarmoList);
    SetChordFirstEvnt(src.GetChordFirstEvnt());
    m_TimeShift = src.m_TimeShift;
    m_KeyShift = src.m_KeyShift;
    m_pProcWrkEvnt = src.m_pProcWrkEvnt;
    return *this;
}

// Takes less than assignment: of the note arrays only Err, and no note info, chord lists, chord
// first event or shifts.
void CArticWrkEvnt::CopyForCore(const CArticWrkEvnt& src) {
    if (this == &src) return;
    CopyValuesAndData(src);
    // Note state is made only when this event already has some or src has Err values to give.
    if (m_pNote || (src.m_pNote && src.m_pNote->Err.GetSize() != 0)) Note().Err = src.ReadNote().Err;
    CopyFngrFrom(src);
    if (m_pFngrInfo && m_pFngrInfo->GetGen() != 0) CArticWrkUtil::SetFng(1);
    CopyNoteValues(src, false);
    CopyPrmExpArray(src);
    // Copies of copies point at the first original: copying A gives B with ProcWrkEvnt A, and
    // copying B gives C with ProcWrkEvnt A too.
    m_pProcWrkEvnt = src.m_pProcWrkEvnt ? src.m_pProcWrkEvnt : const_cast<CArticWrkEvnt*>(&src);
}

void CArticWrkEvnt::RenewForCore() {
    // The copy is made beside this event, of no block, and the two exchange
    // everything but their place; the old content leaves with the copy. The
    // fingering stays as it is (the copy's would be the same record), made
    // no second time beside the first.
    CArticFngrInfo* fngr = m_pFngrInfo;
    // Detached so that CopyForCore gives the copy no fingering, and the copy's destructor has no
    // record to delete.
    m_pFngrInfo = nullptr;
    // With no owner, the copy's destructor finds no work data, so its DeleteEvntPos leaves alone
    // the table entry for the number it shares with this event.
    CArticWrkEvnt copy(nullptr, m_EvntNo);
    copy.CopyForCore(*this);
    m_pFngrInfo = fngr;
    if (fngr && fngr->GetGen() != 0) CArticWrkUtil::SetFng(1);
    using std::swap;
    // After the swaps the copy holds the old content, and its destructor frees the old block, note
    // state and Out snapshot. Owner, place, number and fingering are not swapped.
    swap(m_Time, copy.m_Time);
    swap(m_GateTime, copy.m_GateTime);
    swap(m_TimeShift, copy.m_TimeShift);
    swap(m_SongTickTime, copy.m_SongTickTime);
    swap(m_pMem, copy.m_pMem);
    swap(m_pOutView, copy.m_pOutView);
    swap(m_pNote, copy.m_pNote);
    swap(m_pProcWrkEvnt, copy.m_pProcWrkEvnt);
    swap(m_Bar, copy.m_Bar);
    swap(m_Beat, copy.m_Beat);
    swap(m_Tick, copy.m_Tick);
    swap(m_MemLen, copy.m_MemLen);
    swap(m_MemSize, copy.m_MemSize);
    swap(m_SongTickRest, copy.m_SongTickRest);
    swap(m_SongNote, copy.m_SongNote);
    // The copy's ErrKind is Init's 0, so a renewed event can report an error again.
    swap(m_ErrKind, copy.m_ErrKind);
    swap(m_Status, copy.m_Status);
    swap(m_Post1, copy.m_Post1);
    swap(m_Post2, copy.m_Post2);
    swap(m_Post3, copy.m_Post3);
    swap(m_Post4, copy.m_Post4);
    swap(m_MetaType, copy.m_MetaType);
    swap(m_KeyShift, copy.m_KeyShift);
    swap(m_PrmExpMade, copy.m_PrmExpMade);
    CArticWrkEdits::Count();
}

// ---- Data block

int CArticWrkEvnt::CreateGmem(ULONG len) {
    // Deleting first also zeroes the meta type when a block was held; SetMeta sets its type
    // afterwards for that reason.
    DeleteGmem();
    SignatureEdited(false);
    // Zeroed, and a byte even for an empty block: a block is there or not.
    BYTE* bytes = new (std::nothrow) BYTE[len ? len : 1]();
    // On failure the event holds no block and 1 is returned.
    if (!bytes) return 1;
    m_pMem = bytes;
    m_MemSize = len;
    m_MemLen = len;
    return 0;
}

int CArticWrkEvnt::CopyGmem(const BYTE* src, ULONG len) {
    // A zero-length block (one byte allocated, size 0) accepts the call but copies nothing and
    // records length 0.
    if (!m_pMem || !src) return 1;
    // The length is the caller's word; the block is only as long as allocated.
    if (len > m_MemSize) len = m_MemSize;
    // memmove lets src lie inside this very block. Example: a 4-byte block asked for 10 bytes
    // takes 4 and records length 4.
    std::memmove(m_pMem, src, len);
    m_MemLen = len;
    SignatureEdited(false);
    return 0;
}

void CArticWrkEvnt::DeleteGmem() {
    // Without a block nothing happens, so the meta type is zeroed only together with a block.
    if (!m_pMem) return;
    SignatureEdited(false);
    delete[] m_pMem;
    m_pMem = nullptr;
    m_MemLen = m_MemSize = 0;
    m_MetaType = 0;
}

void CArticWrkEvnt::SetMeta(BYTE type, const BYTE* data, ULONG len) {
    std::vector<BYTE> copy;
    if (data && len) copy.assign(data, data + len);  // data may be our own block
    CreateGmem(len);
    // Read after CreateGmem, which has already counted a signature being rewritten; this covers
    // the new type making one.
    const bool was = IsSignature();
    m_MetaType = type;
    // Without data the block stays zeroed: SetMeta(type, nullptr, 5) holds five zero bytes.
    if (!copy.empty()) CopyGmem(copy.data(), len);
    SignatureEdited(was);
}

void CArticWrkEvnt::SetSys(const BYTE* data, ULONG len) {
    std::vector<BYTE> copy;
    if (data && len) copy.assign(data, data + len);
    // CreateGmem also zeroes any meta type held with an earlier block.
    CreateGmem(len);
    if (!copy.empty()) CopyGmem(copy.data(), len);
}

ULONG CArticWrkEvnt::GetMeta(BYTE* type, const BYTE** data) const {
    if (type) *type = m_MetaType;
    // The pointer lasts only until the block is next replaced or deleted.
    if (data) *data = m_pMem;
    return m_MemLen;
}

ULONG CArticWrkEvnt::GetSys(const BYTE** data) const {
    if (data) *data = m_pMem;
    return m_MemLen;
}

// ---- Value record

void CArticWrkEvnt::Get(_WRK_EVNT& e) const {
    e.Meas = m_Bar;
    e.Beat = m_Beat;
    e.Tick = m_Tick;
    e.Time = m_Time;
    e.Gate = m_GateTime;
    e.Status = m_Status;
    e.Post1 = m_Post1;
    e.Post2 = m_Post2;
    e.Post3 = m_Post3;
    e.Post4 = m_Post4;
    e.MetaType = m_MetaType;
    e.Len = m_MemLen;
    e.Data = m_pMem;
}

void CArticWrkEvnt::Set(const _WRK_EVNT& e) {
    const bool was = IsSignature();
    SetBarBeatTick(e.Meas, e.Beat, e.Tick);
    m_Time = e.Time;
    CArticWrkEdits::Count();
    m_GateTime = e.Gate;
    m_Status = e.Status;
    m_Post1 = e.Post1;
    m_Post2 = e.Post2;
    m_Post3 = e.Post3;
    m_Post4 = e.Post4;
    // The record only lends its data: keep a copy of our own (it may be our
    // own block, read back with Get).
    if (e.Data && e.Len > 0) {
        // Our own block read back unchanged is kept as it is. Any other data, even part of our own
        // block, is copied aside before CreateGmem frees the block.
        if (e.Data != m_pMem || e.Len != m_MemLen) {
            std::vector<BYTE> copy(e.Data, e.Data + e.Len);
            if (CreateGmem(e.Len) == 0) CopyGmem(copy.data(), e.Len);
        }
    } else {
        DeleteGmem();
    }
    // Set after the block work, since deleting a block zeroes the type.
    m_MetaType = e.MetaType;
    SignatureEdited(was);
}

// ---- Time and position

void CArticWrkEvnt::GetMeas(ULONG* meas, ULONG* beat, ULONG* tick) const {
    if (meas) *meas = m_Bar;
    if (beat) *beat = m_Beat;
    if (tick) *tick = m_Tick;
}

void CArticWrkEvnt::SetTime(INT64 time, int recalc) {
    m_Time = time;
    CArticWrkEdits::Count();
    // A time signature's move is counted for the grid.
    SignatureEdited(false);
    // Recalc re-derives bar/beat/tick from the new time through the work data.
    if (recalc) SetMeas(time);
}

void CArticWrkEvnt::SetMeas(INT64 time) {
    CArticWrkBlk* measBlk = GetWrkMeasBlk();
    if (!measBlk) return;
    // The measure block's own events define the grid and keep their positions;
    // only its non-signature meta events follow their time.
    bool inMeasBlk = m_pOwner == measBlk;
    if (inMeasBlk && !(m_Status == midi::kMeta && m_MetaType != midi::kMetaTimeSignature)) return;
    ULONG meas = 1, beat = 1, tick = 0;
    // A failed conversion keeps the position held.
    if (GetEvntMeas(time, &meas, &beat, &tick) == 0) SetBarBeatTick(meas, beat, tick);
}

void CArticWrkEvnt::SetMeas(ULONG meas, ULONG beat, ULONG tick) {
    SetBarBeatTick(meas, beat, tick);
    CArticWrkBlk* measBlk = GetWrkMeasBlk();
    if (!measBlk) return;
    // Inside the measure block the position is the truth: this event and every one after it are
    // re-timed from their bar/beat/tick.
    if (m_pOwner == measBlk) {
        POSITION pos = measBlk->Find(this);
        if (pos) CalcEvntTime(pos);
    } else {
        INT64 time = 0;
        // Events elsewhere take their time from the work data's conversion.
        GetEvntTime(meas, beat, tick, &time);
        m_Time = time;
        CArticWrkEdits::Count();
        SignatureEdited(false);
    }
}

int CArticWrkEvnt::GetEvntTime(ULONG meas, ULONG beat, ULONG tick, INT64* time) const {
    CArticWrk* wrk = OwnerWrkOf(m_pOwner);
    if (!wrk) return 1;
    return wrk->GetEvntTime(meas, beat, tick, time);
}

int CArticWrkEvnt::GetEvntMeas(INT64 time, ULONG* meas, ULONG* beat, ULONG* tick) const {
    CArticWrk* wrk = OwnerWrkOf(m_pOwner);
    if (!wrk) return 1;
    return wrk->GetEvntMeas(time, meas, beat, tick);
}

int CArticWrkEvnt::GetWrkMeasBlk(CArticWrkBlk** blk) const {
    if (blk) *blk = GetWrkMeasBlk();
    // Returns 1 whether or not a block was found; *blk tells.
    return 1;
}

CArticWrkBlk* CArticWrkEvnt::GetWrkMeasBlk() const {
    CArticWrk* wrk = OwnerWrkOf(m_pOwner);
    return wrk ? wrk->GetMeasBlk() : nullptr;
}

CArticWrkEvnt* CArticWrkEvnt::GetPrevBeatEvnt(CArticWrkBlk* blk, POSITION& pos) const {
    // Null when there is no block or position, or when pos is the block's head: the first event
    // has nothing before it.
    if (!blk || !pos || pos == blk->GetHeadPos()) return nullptr;
    blk->GetPrev(pos);  // step off the event itself
    while (pos) {
        CArticWrkEvnt* e = blk->GetPrev(pos);
        // Returns the nearest earlier time signature, or failing one the head event, signature or
        // not. In [S, n1, n2] from n2 it returns S; in [n0, n1] from n1 it returns n0, which
        // ReadWrkBeat then refuses.
        if (IsTimeSignature(e) || !pos) return e;
    }
    return nullptr;
}

int CArticWrkEvnt::CalcEvntTime(POSITION& pos) {
    CArticWrkBlk* blk = GetWrkMeasBlk();
    if (!blk) return 1;
    // A null pos starts at the head, re-timing the whole block.
    if (!pos) pos = blk->GetHeadPos();
    if (!pos) return 1;
    int result = 1;
    while (pos) {
        CArticWrkEvnt* e = blk->Get(pos);
        // Used for the head event, which has no reference: 4 beats of 480 ticks from bar 1, beat
        // 1, tick 0 at time 0.
        ULONG numerator = 4, ticksPerBeat = 480, refBar = 1, refBeat = 1, refTick = 0;
        INT64 refTime = 0;
        POSITION scan = pos;
        CArticWrkEvnt* s = GetPrevBeatEvnt(blk, scan);
        result = 0;
        if (s) {
            BYTE num = 0;
            ULONG tpb = 0;
            if (!ReadWrkBeat(s, &num, &tpb)) {
                result = 1;  // not timed from a signature: keeps its time
            } else {
                numerator = num;
                ticksPerBeat = tpb;
                refTime = s->GetTime();
                s->GetMeas(&refBar, &refBeat, &refTick);
            }
        }
        if (result == 0 && e) {
            ULONG bar = 1, beat = 1, tick = 0;
            e->GetMeas(&bar, &beat, &tick);
            // Example: a reference at 1/1/0, time 0, with 4 beats of 480 ticks; an event at
            // 2/3/120 gets ((2-1)*4-1+3)*480-0+120 = 3000.
            uint32_t offset = ((bar - refBar) * numerator - refBeat + beat) * ticksPerBeat - refTick + tick;
            // Recalc leaves bar/beat/tick alone for the measure block's notes and signatures,
            // because SetMeas returns for them. It re-derives them only for the block's other meta
            // events.
            e->SetTime(refTime + INT64(offset), 1);
        }
        blk->GetNext(pos);
    }
    // The result is the last event's: 1 when its reference could not be read. pos ends null.
    return result;
}

void CArticWrkEvnt::GetPos(POSITION* trkPos, POSITION* blkPos, POSITION* evntPos) const {
    if (evntPos) *evntPos = m_PosEvnt;
    CArticWrkTrk* trk = m_pOwner ? m_pOwner->GetOwner() : nullptr;
    if (blkPos) *blkPos = m_pOwner ? m_pOwner->GetPosBlk() : nullptr;
    if (trkPos) *trkPos = trk ? trk->GetPosTrk() : nullptr;
}

int CArticWrkEvnt::DeleteEvntPos() {
    CArticWrk* wrk = OwnerWrkOf(m_pOwner);
    if (!wrk) return 1;
    // A copy or a refused duplicate shares the number of a registered event:
    // its entry belongs to that event and must stay.
    CArticWrkEvnt* registered = nullptr;
    // Returns 1 when the number is not registered or names another event.
    if (wrk->GetEvntPos(m_EvntNo, &registered) != 0 || registered != this) return 1;
    return wrk->ResetEvntPos(m_EvntNo);
}

LONG CArticWrkEvnt::GetSelTrk() const {
    CArticWrkTrk* trk = m_pOwner ? m_pOwner->GetOwner() : nullptr;
    return trk ? trk->GetSelTrk() : 0;
}

int CArticWrkEvnt::GetOwner(CArticWrkBlk** blk) const {
    if (blk) *blk = m_pOwner;
    return 1;
}

// ---- Per-rule-set arrays

int CArticWrkEvnt::GrownSize(int size, ULONG index) { return CArticSetSlots<LONG>::GrownSize(size, index); }

int CArticWrkEvnt::SetLong(LongSlots& slots, ULONG set, LONG v) {
    // A refused set number returns 0 and stores nothing.
    if (!GrowFor(slots, set)) return 0;
    LONG* slot = slots.Find(set);
    if (slot)
        *slot = v;
    else if (v != 0)  // a zero in an empty slot stores nothing
        slots.Make(set) = v;
    return 1;
}

int CArticWrkEvnt::ClearLongArray(LongSlots& slots) {
    slots.Clear();
    return 1;
}

int CArticWrkEvnt::SetProb(ULONG set, double v) { return SetProb(set, v, 0, 0); }

int CArticWrkEvnt::AddProb(ULONG set, double v, ULONG firstSet, ULONG endSet) {
    // A zero at or above the limit also arrives here and is refused.
    if (set >= kMaxSetIndex) return 0;
    // A zero for a number holding none stores nothing; SetProb already wrote zeros into held
    // slots.
    if (v == 0.0) return 1;
    // A note the rules reach takes values from a score of sets or more: its
    // first block has room for a first batch of them, not for one.
    CArticProbSlots& prob = Note().Prob;
    if (prob.Count() == 0) prob.Reserve(kProbFirstRoom, firstSet, endSet);
    prob.Add(set) = v;
    return 1;
}

int CArticWrkEvnt::ClearProbArray() {
    if (m_pNote) m_pNote->Prob.Clear();
    return 1;
}

int CArticWrkEvnt::GetExpEvntList(ULONG set, CStringList** list) const {
    CStringList* l = GetExpEvntList(set);
    if (list) *list = l;
    return l ? 1 : 0;
}

CStringList* CArticWrkEvnt::GetExpEvntList(ULONG set) const {
    // Read through ReadNote, so asking never makes note state.
    const std::unique_ptr<CStringList>* slot = ReadNote().ExpEvntList.Find(set);
    return slot ? slot->get() : nullptr;
}

int CArticWrkEvnt::SetExpEvntList(ULONG set, const CStringList* list) {
    if (!list) return 0;
    if (set >= kMaxSetIndex) return 0;
    CArticSetSlots<std::unique_ptr<CStringList>>& lists = Note().ExpEvntList;
    if (!GrowFor(lists, set)) return 0;
    std::unique_ptr<CStringList>* slot = lists.Find(set);
    // An empty list for a set that holds none stores nothing.
    if (!slot && list->GetCount() == 0) return 1;
    if (!slot) {
        std::unique_ptr<CStringList> made(new (std::nothrow) CStringList(10));
        if (!made) return 0;
        slot = &lists.Make(set);
        *slot = std::move(made);
    }
    CStringList* to = slot->get();
    // Copying a slot's own list onto itself would empty it at RemoveAll.
    if (to == list) return 1;
    to->RemoveAll();
    for (POSITION p = list->GetHeadPosition(); p;) {
        const CString& s = list->GetNext(p);
        if (!s.IsEmpty()) to->AddTail(s);
    }
    return 1;
}

int CArticWrkEvnt::ClearExpEvntListArray() {
    if (m_pNote) m_pNote->ExpEvntList.Clear();
    return 1;
}

void CArticWrkEvnt::DeleteExpEvntListArray() {
    if (m_pNote) m_pNote->ExpEvntList.Clear();
}

void CArticWrkEvnt::CopyExpEvntListArray(const CArticSetSlots<std::unique_ptr<CStringList>>& src) {
    // Nothing to copy and no state to clear: no note state is made.
    if (!m_pNote && src.GetSize() == 0) return;
    CArticSetSlots<std::unique_ptr<CStringList>>& lists = Note().ExpEvntList;
    if (&src == &lists) return;
    lists.Clear();
    lists.Reserve(src.Count());
    // A slot whose copy cannot be made stays empty.
    for (const auto& slot : src)
        if (slot.second)
            if (auto copy = NonEmptyTexts(*slot.second)) lists.Make(slot.first) = std::move(copy);
    // Takes the source's size, so sizes read the same even where a slot stayed empty.
    lists.SetSizeOf(src);
}

int CArticWrkEvnt::ClearNoteInfo() {
    if (CArticWrkInfoLog::Watched()) CArticWrkInfoLog::Record(this, -1);
    if (m_pNote) std::memset(m_pNote->NoteInfo, 0, sizeof m_pNote->NoteInfo);
    return 1;
}

void CArticWrkEvnt::CopyNoteValues(const CArticWrkEvnt& src, bool withNoteInfo) {
    if (withNoteInfo) {
        // Only assignment copies note info; CopyForCore leaves this event's as it is.
        if (src.m_pNote)
            std::memcpy(Note().NoteInfo, src.m_pNote->NoteInfo, sizeof m_pNote->NoteInfo);
        else if (m_pNote)
            std::memset(m_pNote->NoteInfo, 0, sizeof m_pNote->NoteInfo);
    }
    // Goes through SetNoteValue, so defaults from src make no note state but do overwrite values
    // already held.
    SetVceSet(src.GetVceSet());
    SetVceOtherBlk(src.GetVceOtherBlk());
    SetSelVce(src.GetSelVce());
    SetGraced(src.GetGraced());
    SetPbWhiten(src.GetPbWhiten());
    SetSeqWrkEvnt(src.GetSeqWrkEvnt());
    SetCreate(src.GetCreate());
}

CArticLongArray* CArticWrkEvnt::GetOutArray() const {
    // Made once and kept by the event. Each call empties and refills it, which spoils what an
    // earlier call returned.
    if (!m_pOutView) m_pOutView = new (std::nothrow) OutView();
    if (!m_pOutView) return nullptr;
    OutView& view = *m_pOutView;
    view.array.SetSize(0);
    view.values.clear();
    const LongSlots& out = ReadNote().Out;
    // Example: Out holding 7 for set 2 and -1 for set 5 gives an array whose slot 2 points at 7
    // and slot 5 at -1, other slots null.
    for (const auto& slot : out) view.values.push_back(slot.second);
    view.array.SetSize(out.GetSize());
    size_t i = 0;
    for (const auto& slot : out) view.array.SetAt(int(slot.first), &view.values[i++]);
    return &view.array;
}

int CArticWrkEvnt::GetOutArray(CArticLongArray** array) const {
    CArticLongArray* a = GetOutArray();
    if (array) *array = a;
    return a ? 1 : 0;
}

int CArticWrkEvnt::CreatePrmExpArray() {
    // Only marks the array as present; it always returns 0.
    m_PrmExpMade = true;
    return 0;
}

int CArticWrkEvnt::SetPrmExpArray(ULONG set, CArticPrmExp* rec) {
    if (CreatePrmExpArray() != 0) return 1;
    // A refused number returns 1 and neither stores nor deletes rec.
    if (set >= kMaxSetIndex) return 1;
    CArticSetSlots<CArticPrmExp*>& recs = Note().PrmExp;
    if (!GrowFor(recs, set)) return 1;
    CArticPrmExp** slot = recs.Find(set);
    CArticPrmExp* old = slot ? *slot : nullptr;
    // The old record is deleted unless it is rec itself, so setting the same record twice keeps
    // it.
    if (old != rec) delete old;
    // A null rec empties the slot, so no slot holds null.
    if (!rec)
        recs.Erase(set);
    else if (slot)
        *slot = rec;
    else
        recs.Make(set) = rec;
    return 0;
}

int CArticWrkEvnt::GetPrmExpArraySize() const { return m_PrmExpMade ? ReadNote().PrmExp.GetSize() : 0; }

int CArticWrkEvnt::GetPrmExpArrayExist() const { return int(ReadNote().PrmExp.Count()); }

int CArticWrkEvnt::ClearPrmExpArray() {
    // Returns 0 when the array was never made, and 1 after every record is deleted.
    if (!m_PrmExpMade) return 0;
    if (!m_pNote) return 1;
    for (const auto& slot : m_pNote->PrmExp) delete slot.second;
    m_pNote->PrmExp.Clear();
    return 1;
}

void CArticWrkEvnt::DeletePrmExpArray() {
    ClearPrmExpArray();
    m_PrmExpMade = false;
}

void CArticWrkEvnt::CopyPrmExpArray(const CArticWrkEvnt& src) {
    // The array is made either way; without one on src, the records held stay.
    if (CreatePrmExpArray() != 0 || !src.m_PrmExpMade || &src == this) return;
    // Our records are deleted before src's are copied in.
    ClearPrmExpArray();
    const CArticSetSlots<CArticPrmExp*>& from = src.ReadNote().PrmExp;
    if (!m_pNote && from.GetSize() == 0) return;
    CArticSetSlots<CArticPrmExp*>& recs = Note().PrmExp;
    recs.Reserve(from.Count());
    // A record that cannot be copied leaves its slot empty.
    for (const auto& slot : from) {
        auto* to = new (std::nothrow) CArticPrmExp();
        if (!to) continue;
        *to = *slot.second;
        recs.Make(slot.first) = to;
    }
    recs.SetSizeOf(from);
}

int CArticWrkEvnt::RestoreProb(const CArticWrkEvnt* src) {
    if (!src) return 1;
    if (src == this) return 0;
    // When neither event has state, both already read the defaults.
    if (!m_pNote && !src->m_pNote) return 0;
    NoteState& to = Note();
    const NoteState& from = src->ReadNote();
    to.Prob = from.Prob;
    to.Out = from.Out;
    to.Err = from.Err;
    return 0;
}

// ---- Fingering, chords, shifts

void CArticWrkEvnt::NewFngrInfo() {
    DeleteFngrInfo();
    // On allocation failure the event is left with no record, and the setters then drop their
    // values.
    m_pFngrInfo = new (std::nothrow) CArticFngrInfo(0, 0, 0, 0);
}

void CArticWrkEvnt::DeleteFngrInfo() {
    delete m_pFngrInfo;
    m_pFngrInfo = nullptr;
}

void CArticWrkEvnt::SetFngrInfo(LONG pos, BYTE gen, BYTE fng, signed char cho) {
    if (!m_pFngrInfo) NewFngrInfo();
    if (!m_pFngrInfo) return;
    m_pFngrInfo->SetPos(pos);
    m_pFngrInfo->SetGen(gen);
    m_pFngrInfo->SetFng(fng);
    m_pFngrInfo->SetCho(cho);
}

void CArticWrkEvnt::SetFngrInfo(const CArticFngrInfo* rec) {
    if (!rec || rec == m_pFngrInfo) return;
    if (!m_pFngrInfo) NewFngrInfo();
    if (m_pFngrInfo) *m_pFngrInfo = *rec;
}

void CArticWrkEvnt::SetOrgTrkID(POSITION id) {
    if (m_pFngrInfo) m_pFngrInfo->SetOrgTrkID(id);
}

void CArticWrkEvnt::ClearChordInfo() {
    if (!m_pNote) return;
    // The lists are owned; their events are not.
    delete m_pNote->pChordList;
    delete m_pNote->pHarmoList;
    m_pNote->pChordList = m_pNote->pHarmoList = nullptr;
    m_pNote->pChordFirstEvnt = nullptr;
}

void CArticWrkEvnt::AddChordEvnt(CArticWrkEvnt* e) {
    CArticWrkEvntList*& list = Note().pChordList;
    // Made with the first partner; a null e still makes the empty list. Unlike AddHarmoEvnt,
    // duplicates go in.
    if (!list) list = new (std::nothrow) CArticWrkEvntList(10);
    if (list && e) list->AddTail(e);
}

void CArticWrkEvnt::AddHarmoEvnt(CArticWrkEvnt* e) {
    CArticWrkEvntList*& list = Note().pHarmoList;
    if (!list) list = new (std::nothrow) CArticWrkEvntList(10);
    if (list && e && !list->Find(e)) list->AddTail(e);
}

void CArticWrkEvnt::AddKeyShift(int d) {
    // Summed in int and clamped to the signed char range: 120 + 20 gives 127, and -120 - 20 gives
    // -128.
    int k = int(m_KeyShift) + d;
    if (k > 127) k = 127;
    if (k < -128) k = -128;
    m_KeyShift = static_cast<signed char>(k);
}

// ---- Text and errors

int CArticWrkEvnt::GetStrList(CStringList& list, ULONG set, int withRuleData) {
    CString line;
    line.Format("w%u:", unsigned(m_EvntNo));
    // Refreshes bar/beat/tick from the time before printing, so making the dump also updates the
    // event.
    SetMeas(m_Time);
    const ULONG meas = m_Bar, beat = m_Beat, tick = m_Tick;
    line.AppendFormat("%u/%u/%u", unsigned(meas), unsigned(beat), unsigned(tick));
    CString name;
    int rc = CArticWrkUtil::GetEvntStatus(m_Status, m_MetaType, name);
    // A status without a name stops with that code, and nothing is appended.
    if (rc != 0) return rc;
    if (name == "META") name = "SysEx";
    line += ", ";
    line += name;
    CStringList texts;
    rc = CArticWrkUtil::GetEvntParam(this, texts);
    if (rc != 0) return rc;
    for (POSITION p = texts.GetHeadPosition(); p;) {
        line += ", ";
        line += texts.GetNext(p);
    }
    if (withRuleData && set != kNoRuleSet) {
        line += ", prob = ";
        line += FormatFixed(GetProb(set), 9);
        line.AppendFormat(", err = %d", int(GetErr(set)));
        line += GetOut(set) ? ", out = 1" : ", out = 0";
    }
    list.AddTail(line);
    return 0;
}

void CArticWrkEvnt::SetErrMsgList() {
    CStringList list;
    if (GetStrList(list, kNoRuleSet, 0) == 0 && list.GetCount() > 0)
        CArticErr::Set(5, list.GetTail(), "", "", "");
}

void CArticWrkEvnt::DispErrMsg(const CString& title, const CString& message, const CString& method,
                               const CString& detail) {
    // An event already marked reports nothing more.
    if (m_ErrKind != 0) return;
    CArticErr::Set(message, "CArticWrkEvnt", method, detail);
    CString text;
    CArticErr::Get(text);
    CArticErr::DoModalErrDlg(title + "\r" + text, 0x10);
    // Marked before SetErrMsgList, whose dump line then replaces the message just shown.
    m_ErrKind = 3;
    SetErrMsgList();
}

// ---- Memory of destroyed events

namespace {

struct HeldMemory {
    // holds is a nesting count; blocks wait here for the last hold to end.
    int holds = 0;
    std::vector<void*> blocks;
};

HeldMemory& Held() {
    static HeldMemory held;
    return held;
}

// A channel's work data, its copies and the expression phases' events are
// made and dropped by the ten thousand: they come from a pool of their own.
CClassPool& EvntPool() {
    // Made with new and never deleted, so events destroyed at program exit still find it.
    static CClassPool* const pool = new CClassPool(sizeof(CArticWrkEvnt));
    return *pool;
}

}  // namespace

void CArticWrkEvnt::HoldFreedMemory(int on) {
    HeldMemory& held = Held();
    if (on) {
        ++held.holds;
        return;
    }
    // A release without a hold is ignored, and only the last release frees. Example: on, on, off
    // keeps holding, and the next off frees every held block.
    if (held.holds == 0 || --held.holds > 0) return;
    for (void* p : held.blocks) EvntPool().Delete(p);
    held.blocks.clear();
    held.blocks.shrink_to_fit();
}

void* CArticWrkEvnt::operator new(size_t size) { return EvntPool().New(size); }

void* CArticWrkEvnt::operator new(size_t size, const std::nothrow_t&) noexcept {
    return EvntPool().New(size, std::nothrow);
}

void CArticWrkEvnt::operator delete(void* p) {
    if (!p) return;
    HeldMemory& held = Held();
    // Held blocks stay out of the pool, so a new event cannot get a removed one's address.
    if (held.holds > 0) {
        try {
            held.blocks.push_back(p);
            return;
        } catch (...) {
            // Without room to remember it, the block is freed at once.
        }
    }
    EvntPool().Delete(p);
}

// Runs only when a constructor throws after a nothrow new; the block goes straight back to the
// pool, held or not.
void CArticWrkEvnt::operator delete(void* p, const std::nothrow_t&) noexcept { EvntPool().Delete(p); }
