#pragma once
// One block of a work track: a time-ordered list of work events with the
// block's identity (number, name, part mode, voice), its time range, the song
// positions it stands for, and its condition timeline. Events enter and leave
// the block only through these operations, which keep every event's list
// position and, on request, its entry in the event-number table.
#include <array>
#include <cstdint>
#include <map>

#include "engine/work/ArticWrkEdits.h"
#include "engine/work/ArticWrkEvnt.h"
#include "platform/Collections.h"
#include "platform/MidiNumbers.h"
#include "platform/Object.h"
#include "platform/String.h"
#include "platform/Types.h"

class CArticPos;
class CArticWrk;
class CArticWrkCond;
class CArticWrkTrk;

using CArticPosArray = CTypedPtrArray<CObArray, CArticPos*>;

constexpr INT64 kNoTime = INT64(0x7FFFFFFFFFFFFFFF);

class CArticWrkBlk final : public CObject {
    VX_DECLARE_CLASS(CArticWrkBlk)
public:
    CArticWrkBlk(CArticWrkTrk* owner, ULONG blkNo);
    ~CArticWrkBlk() override;
    CArticWrkBlk(const CArticWrkBlk&) = delete;
    // Copies name, events (registered under their numbers), positions, the
    // timeline, part mode and voice; Owner, PosBlk, BlkNo, MidiBlkNo and OutVceSet stay.
    CArticWrkBlk& operator=(const CArticWrkBlk& src);

    virtual void CopyPosArray(const CArticPosArray* array);
    // Appends the block line and then each event's line: 0, or the first failure.
    virtual int GetStrList(CStringList& list, ULONG set, int withRuleData);
    // Inserts every event (or a copy of it) into list in time order.
    virtual int MakeWrkEvntList(CArticWrkEvntList* list, int copy);

    // ---- Event list access
    // The walks call these for every event: they are defined here, so that a
    // caller (the class is final) reads the list directly.
    virtual int GetCount() const { return m_pEvntList ? m_pEvntList->GetCount() : 0; }
    virtual POSITION GetHeadPos() const { return m_pEvntList ? m_pEvntList->GetHeadPosition() : nullptr; }
    virtual POSITION GetTailPos() const { return m_pEvntList ? m_pEvntList->GetTailPosition() : nullptr; }
    // Song positions of the index-th position record (both null when none): 1 when found.
    virtual int GetPos(int index, POSITION* trkPos, POSITION* blkPos) const;
    // List position of the index-th event.
    virtual POSITION GetPos(int index) const;
    virtual int GetNext(POSITION& pos, CArticWrkEvnt** evnt) const;
    virtual CArticWrkEvnt* GetNext(POSITION& pos) const {
        if (!m_pEvntList || !pos) return nullptr;
        return m_pEvntList->GetNext(pos);
    }
    virtual int GetPrev(POSITION& pos, CArticWrkEvnt** evnt) const;
    virtual CArticWrkEvnt* GetPrev(POSITION& pos) const {
        if (!m_pEvntList || !pos) return nullptr;
        return m_pEvntList->GetPrev(pos);
    }
    virtual int Get(int index, CArticWrkEvnt** evnt) const;
    virtual int Get(POSITION pos, CArticWrkEvnt** evnt) const;
    virtual CArticWrkEvnt* Get(int index) const;
    virtual CArticWrkEvnt* Get(POSITION pos) const {
        if (!m_pEvntList || !pos) return nullptr;
        return m_pEvntList->GetAt(pos);
    }
    // The first event carrying this number.
    virtual CArticWrkEvnt* Get(ULONG evntNo) const;

    // ---- Insertion: the new list position (null without a list); reg
    // non-zero registers the event's number.
    virtual POSITION AddHead(CArticWrkEvnt* evnt, int reg);
    virtual POSITION AddTail(CArticWrkEvnt* evnt, int reg);
    // In time order: a note passes back over higher notes of its time, never over a non-note.
    virtual POSITION Sort(CArticWrkEvnt* evnt, int reg);
    // The same place, found from near (a position of the list, which must be
    // in time order; null: from the tail).
    POSITION Sort(CArticWrkEvnt* evnt, int reg, POSITION near);
    // Where Sort's walk back from `from` (the tail, or an event later than
    // evnt) puts evnt: the position it goes after, null for the head.
    POSITION SortPlace(const CArticWrkEvnt* evnt, POSITION from) const;
    // Whether evnt, walking back to its place, stops after e (e is of an
    // earlier time, or of its own time and not a note with a higher key).
    static bool SortsAfter(const CArticWrkEvnt* evnt, const CArticWrkEvnt* e) {
        if (e->GetTime() != evnt->GetTime()) return e->GetTime() < evnt->GetTime();
        return (e->GetStatus() & 0xF0) != midi::kNoteOn || (evnt->GetStatus() & 0xF0) != midi::kNoteOn ||
               evnt->GetPost1() >= e->GetPost1();
    }
    // Re-places an event whose time changed after every event of the same or an earlier time.
    virtual POSITION Move(CArticWrkEvnt* evnt);
    // The same place, found from evnt's own place (the block's other events
    // must be in time order) instead of from the tail.
    POSITION MoveFromOwnPlace(CArticWrkEvnt* evnt);
    // Before every event of its own time.
    virtual POSITION SortBefore(CArticWrkEvnt* evnt, int reg);
    virtual POSITION InsertAfter(POSITION pos, CArticWrkEvnt* evnt, int reg);
    virtual POSITION InsertBefore(POSITION pos, CArticWrkEvnt* evnt, int reg);
    virtual POSITION MoveAfter(POSITION pos, CArticWrkEvnt* evnt, int reg);
    virtual POSITION MoveBefore(POSITION pos, CArticWrkEvnt* evnt, int reg);
    virtual POSITION Find(CArticWrkEvnt* evnt) const;
    // The event's own list position when it is a linked node of this block's
    // list holding the event (its neighbours point back at it), else null: a
    // place to start a walk near the event, found without one.
    POSITION LinkedPos(const CArticWrkEvnt* evnt) const;
    // An event just placed at `at`, after every event of its time, goes ahead
    // of the notes of that time (the first event of its time before it that
    // isNoteOn takes for a note-on; after the events moved there before it).
    // Where its time holds no note it stays.
    void MoveAheadOfNotesOfItsTime(POSITION at, CArticWrkEvnt* evnt, bool (*isNoteOn)(const CArticWrkEvnt*));
    // Unlinking never deletes an event nor touches the number table.
    virtual void Remove(CArticWrkEvnt* evnt, POSITION start);
    virtual void Remove(POSITION pos);
    virtual void RemoveAll();
    virtual int GetEvntList(CArticWrkEvntList** list) const;
    virtual CArticWrkEvntList* GetEvntList() const { return m_pEvntList; }
    virtual int HaveNote() const;

    // ---- Identity
    virtual int GetOwner(CArticWrkTrk** trk) const;
    virtual CArticWrkTrk* GetOwner() const { return m_pOwner; }
    virtual int GetWrk(CArticWrk** wrk) const;
    virtual CArticWrk* GetWrk() const;
    virtual ULONG GetBlkNo() const { return m_BlkNo; }
    virtual void SetBlkNo(ULONG n) { m_BlkNo = n; }
    virtual INT64 GetMinTime() const { return m_MinTime; }
    virtual void SetMinTime(INT64 t) { m_MinTime = t; }
    virtual INT64 GetMaxTime() const { return m_MaxTime; }
    virtual void SetMaxTime(INT64 t) { m_MaxTime = t; }
    virtual ULONG GetMidiBlkNo() const { return m_MidiBlkNo; }
    virtual void SetMidiBlkNo(ULONG n) { m_MidiBlkNo = n; }
    virtual int GetBlkName(CString* name) const;
    virtual CString& GetBlkName() { return m_BlkName; }
    virtual void SetBlkName(const CString& name) { m_BlkName = name; }

    // ---- Event-number table (through the work container)
    virtual int SetEvntPos(CArticWrkEvnt* evnt);
    virtual int ResetEvntPos(CArticWrkEvnt* evnt);

    // ---- Condition timeline
    virtual int SetCondPos(CArticWrkEvnt* evnt);
    virtual int SetCondPosMulti(CArticWrkEvnt* evnt, BYTE rpnMsb, BYTE rpnLsb);
    virtual int DelCondPos(const _WRK_EVNT& record, INT64 from, INT64 to);
    virtual int DelCondPos(CArticWrkEvnt* evnt, INT64 from, INT64 to);
    virtual int ShiftCondPos(const _WRK_EVNT& record, INT64 from, INT64 to, short shift);
    virtual int ShiftCondPos(CArticWrkEvnt* evnt, INT64 from, INT64 to, short shift);
    virtual int GetCondPos(const _WRK_EVNT& record, INT64 time, LONG* a, LONG* b, LONG* c);
    virtual int GetCondPos(CArticWrkEvnt* evnt, INT64 time, LONG* a, LONG* b, LONG* c);
    virtual int GetNextCondPos(const _WRK_EVNT& record, INT64 time, LONG* a, LONG* b);
    virtual int GetNextCondPos(CArticWrkEvnt* evnt, INT64 time, LONG* a, LONG* b);

    virtual BYTE GetPartMode() const { return m_PartMode; }
    virtual void SetPartMode(BYTE mode) { m_PartMode = mode; }
    virtual int GetTrkNoBlkNo(ULONG* trkNo, ULONG* blkNo) const;
    virtual BYTE GetProNo() const { return m_ProNo; }
    virtual BYTE GetBSelMsb() const { return m_BSelMsb; }
    virtual BYTE GetBSelLsb() const { return m_BSelLsb; }
    virtual LONG GetOutVceSet() const { return m_OutVceSet; }
    // Copy with fresh event numbers; link non-zero points each source at its copy.
    virtual void CopyBlkByNewEvntNo(const CArticWrkBlk& src, int link);

    // ---- Song positions the block stands for
    virtual int IsPos(POSITION trkPos, POSITION blkPos) const;
    virtual CArticPosArray* GetPosArray() const { return m_pPosArray; }
    virtual void SetPos(POSITION trkPos, POSITION blkPos);
    virtual void SetPos(int index, POSITION trkPos, POSITION blkPos);

    virtual void SetProNo(BYTE v) { m_ProNo = v; }
    virtual void SetBSelMsb(BYTE v) { m_BSelMsb = v; }
    virtual void SetBSelLsb(BYTE v) { m_BSelLsb = v; }
    virtual void SetOutVceSet(LONG v) { m_OutVceSet = v; }
    virtual INT64 GetStartTime() const;
    virtual INT64 GetEndTime() const;
    virtual void Clear();
    virtual POSITION GetPosBlk() const { return m_PosBlk; }
    virtual void SetPosBlk(POSITION pos) {
        m_PosBlk = pos;
        CArticWrkEdits::Count();
    }
    virtual int GetCond(CArticWrkCond** cond) const;
    virtual CArticWrkCond* GetCond() const { return m_pCond; }
    virtual void CopyForCore(const CArticWrkBlk& src);
    // What CopyForCore(src) makes, but src's events move here (with their
    // list's nodes) instead of being copied: each takes what its copy would
    // hold (RenewForCore) and its number in this block's work data, losing
    // its record in src's. src keeps no event.
    void TakeForCore(CArticWrkBlk& src);
    virtual void ClearEvntList();
    virtual void ClearPosArray();

    // Size of the position array after index was set: steps of two slots.
    static int GrownPosSize(int size, int index);

protected:
    virtual void CopyEvntList(const CArticWrkEvntList* list);
    virtual void CopyEvntListByNewEvntNo(const CArticWrkEvntList* list, int link);
    virtual void DeleteEvntList();
    virtual void DeletePosArray();
    virtual void CopyEvntListForCore(const CArticWrkEvntList* list);

private:
    POSITION Placed(POSITION pos, CArticWrkEvnt* evnt, int reg);
    // Sort's walk back from pos (the tail or an event later than evnt).
    POSITION SortBack(POSITION pos, CArticWrkEvnt* evnt, int reg);
    void CopyHead(const CArticWrkBlk& src);
    void CopyTail(const CArticWrkBlk& src);

    CArticWrkTrk* m_pOwner;  // not owned
    POSITION m_PosBlk = nullptr;
    CArticWrkEvntList* m_pEvntList;  // owned, with its events
    CArticWrkCond* m_pCond;          // owned
    ULONG m_BlkNo;
    CString m_BlkName;
    INT64 m_MinTime = kNoTime;
    INT64 m_MaxTime = 0;
    BYTE m_PartMode = 0;
    CArticPosArray* m_pPosArray;  // owned, with its records
    ULONG m_MidiBlkNo;
    BYTE m_ProNo = 0;
    BYTE m_BSelMsb = 0;
    BYTE m_BSelLsb = 0;
    LONG m_OutVceSet = 1;
};

// Places the events of blocks being filled one event after the other, each
// where CArticWrkBlk::Sort puts it, without walking back across the notes
// of a chord for every note: the notes of one time that end a block's list
// are kept by key. A chord's notes arrive in the song's order, not by key,
// so a plain Sort of k of them walks back k^2 / 2 times.
//
// The kept notes hold while the block's list is edited only through this
// object: another insertion or removal is seen by the list's edit count (the
// caller walks again), but an event of the list must not change its time,
// status or key between two calls. The checked-cache mode checks every
// place against Sort's walk.
class CArticWrkBlkFill {
public:
    // As blk->Sort(evnt, reg): evnt's new list position (null without a list).
    POSITION Sort(CArticWrkBlk* blk, CArticWrkEvnt* evnt, int reg);

private:
    // The notes (status 0x9n) of one time that end a list, in key order.
    struct Run {
        CArticWrkStamp<const CArticWrkEvntList*> at;  // the list's edit count after the last placing
        INT64 time = 0;
        POSITION before = nullptr;            // the event before them; null: they start the list
        std::array<POSITION, 256> lastOfKey{};  // the last note of each key among them
        // Where Sort's walk from the tail stops for a note of this time and key.
        POSITION Place(BYTE key) const;
        // Reads the notes that end list, false when its end is no such run (a
        // null entry, keys out of order, a later event before them).
        bool Read(CArticWrkEvntList* list);
    };
    std::map<const CArticWrkBlk*, Run> m_Runs;
};
