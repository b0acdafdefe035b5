#pragma once
// The condition timeline of a work block: seven time-ordered lists of private
// entries (time signatures, key signatures, tempi, pitch-bend ranges,
// expression controllers, notes, voices) that answer which entry is in force
// at a time. Entries are never registered in the event-number table, so the
// timeline stays valid while the block's own events are edited. Each list
// keeps an index of its entries by time (entries are private, so only the
// timeline's own calls change it), and a query or an entry is found in
// logarithmic time: a part with thousands of expression changes answers its
// notes' queries without walking them. Five lists keep event copies; the two
// longest, expression changes and notes, keep only each entry's time, status,
// data bytes and event number (see Entry), from which the entry asked for as
// an event is made, in a map by time that is their index as well.
#include <map>
#include <memory>

#include "engine/work/ArticWrkEvnt.h"
#include "platform/Collections.h"
#include "platform/Object.h"
#include "platform/Types.h"

class CArticWrk;

class CArticWrkCond : public CObject {
    VX_DECLARE_CLASS(CArticWrkCond)
    enum { kBeat, kMeter, kTempo, kPbRange, kExpr, kNote, kVoice, kListCount };

public:
    explicit CArticWrkCond(CArticWrk* wrk);
    ~CArticWrkCond() override;
    CArticWrkCond(const CArticWrkCond&) = delete;
    CArticWrkCond& operator=(const CArticWrkCond& src);

    virtual void Clear();

    // The entry in force at time (the latest at or before it): 0; 1 when none.
    // An expression or note entry is made when asked for: the event handed
    // out is the timeline's own, valid until the next query of its list (the
    // level calls below answer the same without making one).
    virtual int GetEvntBeat(INT64 time, CArticWrkEvnt** evnt) { return GetEvnt(List(kBeat), time, evnt); }
    virtual int GetEvntMeter(INT64 time, CArticWrkEvnt** evnt) { return GetEvnt(List(kMeter), time, evnt); }
    virtual int GetEvntTempo(INT64 time, CArticWrkEvnt** evnt) { return GetEvnt(List(kTempo), time, evnt); }
    virtual int GetEvntPbRange(INT64 time, CArticWrkEvnt** evnt) { return GetEvnt(List(kPbRange), time, evnt); }
    virtual int GetEvntExpr(INT64 time, CArticWrkEvnt** evnt) { return GetCompact(kExpr, time, evnt); }
    virtual int GetEvntNote(INT64 time, CArticWrkEvnt** evnt) { return GetCompact(kNote, time, evnt); }
    virtual int GetEvntVoice(INT64 time, CArticWrkEvnt** evnt) { return GetEvnt(List(kVoice), time, evnt); }
    // The first entry later than time.
    virtual int GetNextEvntBeat(INT64 time, CArticWrkEvnt** evnt) { return GetNextEvnt(List(kBeat), time, evnt); }
    virtual int GetNextEvntMeter(INT64 time, CArticWrkEvnt** evnt) { return GetNextEvnt(List(kMeter), time, evnt); }
    virtual int GetNextEvntTempo(INT64 time, CArticWrkEvnt** evnt) { return GetNextEvnt(List(kTempo), time, evnt); }
    virtual int GetNextEvntPbRange(INT64 time, CArticWrkEvnt** evnt) { return GetNextEvnt(List(kPbRange), time, evnt); }
    virtual int GetNextEvntExpr(INT64 time, CArticWrkEvnt** evnt) { return GetNextCompact(kExpr, time, evnt); }
    virtual int GetNextEvntNote(INT64 time, CArticWrkEvnt** evnt) { return GetNextCompact(kNote, time, evnt); }
    virtual int GetNextEvntVoice(INT64 time, CArticWrkEvnt** evnt) { return GetNextEvnt(List(kVoice), time, evnt); }
    // The last entry earlier than time.
    virtual int GetPrevEvntBeat(INT64 time, CArticWrkEvnt** evnt) { return GetPrevEvnt(List(kBeat), time, evnt); }
    virtual int GetPrevEvntMeter(INT64 time, CArticWrkEvnt** evnt) { return GetPrevEvnt(List(kMeter), time, evnt); }
    virtual int GetPrevEvntTempo(INT64 time, CArticWrkEvnt** evnt) { return GetPrevEvnt(List(kTempo), time, evnt); }
    virtual int GetPrevEvntPbRange(INT64 time, CArticWrkEvnt** evnt) { return GetPrevEvnt(List(kPbRange), time, evnt); }
    virtual int GetPrevEvntExpr(INT64 time, CArticWrkEvnt** evnt) { return GetPrevCompact(kExpr, time, evnt); }
    virtual int GetPrevEvntNote(INT64 time, CArticWrkEvnt** evnt) { return GetPrevCompact(kNote, time, evnt); }
    virtual int GetPrevEvntVoice(INT64 time, CArticWrkEvnt** evnt) { return GetPrevEvnt(List(kVoice), time, evnt); }
    // The second data byte (expression level, note velocity) and the time of
    // the expression or note entry in force at time: 0; 1 when none (value
    // and at untouched).
    int GetExprLevel(INT64 time, BYTE* value, INT64* at) const { return GetLevel(kExpr, time, value, at); }
    int GetNoteLevel(INT64 time, BYTE* value, INT64* at) const { return GetLevel(kNote, time, value, at); }
    // The same of the first entry later than time.
    int GetNextExprLevel(INT64 time, BYTE* value, INT64* at) const { return GetNextLevel(kExpr, time, value, at); }
    int GetNextNoteLevel(INT64 time, BYTE* value, INT64* at) const { return GetNextLevel(kNote, time, value, at); }
    // The list itself, for a caller that edits it (no longer shared with a copy);
    // the list is walked from then on, as its order is the caller's.
    virtual CArticWrkEvntList* GetPbRangeList() const;
    // Enters a copy of evnt (replacing the entry of the same time): 0; 1 on failure.
    // An expression or note entry keeps evnt's time, status, data bytes and
    // event number (neither has a data block the timeline is asked for).
    virtual int SetEvntBeat(CArticWrkEvnt* evnt) { return AddEvnt(Own(kBeat), evnt); }
    virtual int SetEvntMeter(CArticWrkEvnt* evnt) { return AddEvnt(Own(kMeter), evnt); }
    virtual int SetEvntTempo(CArticWrkEvnt* evnt) { return AddEvnt(Own(kTempo), evnt); }
    virtual int SetEvntPbRange(CArticWrkEvnt* evnt) { return AddEvnt(Own(kPbRange), evnt); }
    virtual int SetEvntExpr(CArticWrkEvnt* evnt) { return AddCompact(kExpr, evnt); }
    virtual int SetEvntNote(CArticWrkEvnt* evnt) { return AddCompact(kNote, evnt); }
    virtual int SetEvntVoice(CArticWrkEvnt* evnt) { return AddEvnt(Own(kVoice), evnt); }
    // Removes the entries from `from` to `to` inclusive.
    virtual int DelEvntBeat(INT64 from, INT64 to) { return DelEvnt(Own(kBeat), from, to); }
    virtual int DelEvntMeter(INT64 from, INT64 to) { return DelEvnt(Own(kMeter), from, to); }
    virtual int DelEvntTempo(INT64 from, INT64 to) { return DelEvnt(Own(kTempo), from, to); }
    virtual int DelEvntPbRange(INT64 from, INT64 to) { return DelEvnt(Own(kPbRange), from, to); }
    virtual int DelEvntExpr(INT64 from, INT64 to) { return DelCompact(kExpr, from, to); }
    virtual int DelEvntNote(INT64 from, INT64 to) { return DelCompact(kNote, from, to); }
    virtual int DelEvntVoice(INT64 from, INT64 to) { return DelEvnt(Own(kVoice), from, to); }
    // Shifts the pitch-bend ranges (RPN 0/0 entries) from `from` to `to`, clamped to 0..127.
    virtual int ShiftEvntPbRange(INT64 from, INT64 to, short shift);

    CArticWrk* GetWrk() const { return m_pWrk; }

protected:
    virtual void ClearEvntList(CArticWrkEvntList* list);
    virtual void CopyEvntList(const CArticWrkEvntList* src, CArticWrkEvntList* dst);
    virtual void DeleteEvntList(CArticWrkEvntList*& list);
    virtual int GetEvnt(CArticWrkEvntList* list, INT64 time, CArticWrkEvnt** evnt);
    virtual int GetNextEvnt(CArticWrkEvntList* list, INT64 time, CArticWrkEvnt** evnt);
    virtual int GetPrevEvnt(CArticWrkEvntList* list, INT64 time, CArticWrkEvnt** evnt);
    virtual int AddEvnt(CArticWrkEvntList* list, CArticWrkEvnt* evnt);
    virtual int DelEvnt(CArticWrkEvntList* list, INT64 from, INT64 to);

private:
    static CArticWrkEvnt* NewCopy(const CArticWrkEvnt* evnt);
    // Deletes an entry without touching the number-table entry of the event it copies.
    static void DeleteEntry(CArticWrkEvnt* entry);
    // Empties one list.
    void Clear(int kind);

    // An entry of the expression or note list: what is read of the event it
    // was set from (its time is the key).
    struct Entry {
        ULONG evntNo;
        BYTE status, post1, post2, post3, post4;
    };
    using Entries = std::map<INT64, Entry>;
    // The entries of a compact list for reading; null when they could not be made.
    const Entries* CompactList(int kind) const;
    // The same for changing: a copy of their own when shared.
    Entries* OwnCompact(int kind) const;
    int GetLevel(int kind, INT64 time, BYTE* value, INT64* at) const;
    int GetNextLevel(int kind, INT64 time, BYTE* value, INT64* at) const;
    int GetCompact(int kind, INT64 time, CArticWrkEvnt** evnt);
    int GetNextCompact(int kind, INT64 time, CArticWrkEvnt** evnt);
    int GetPrevCompact(int kind, INT64 time, CArticWrkEvnt** evnt);
    int AddCompact(int kind, CArticWrkEvnt* evnt);
    int DelCompact(int kind, INT64 from, INT64 to);
    // The entry at `at` of a compact list as an event (the timeline's own,
    // one per list); null at the list's end.
    CArticWrkEvnt* Shown(int kind, const Entries* entries, Entries::const_iterator at) const;

    // One list of the timeline with its entries. A copied timeline shares its
    // source's lists (a copy would hold equal entries under the same owners
    // and numbers) until one of the two changes a list: that one then takes
    // a copy of its own first (Own).
    struct SharedList;
    // The list for reading (null when it could not be made).
    CArticWrkEvntList* List(int kind) const;
    // The list for changing: a copy of its own when it is shared.
    CArticWrkEvntList* Own(int kind) const;
    // The shared list whose entries these are (null for a list of no kind).
    SharedList* SharedOf(const CArticWrkEvntList* list) const;

    CArticWrk* m_pWrk;  // not owned
    mutable std::shared_ptr<SharedList> m_pList[kListCount];
    mutable std::unique_ptr<CArticWrkEvnt> m_pShown[kListCount];  // the last compact entry handed out
};
