#pragma once
// Helpers shared by the continuous-data files of CArticWrkUtil (controllers,
// pitch bend, tempo, packed parameters, block writers and slides). Not part
// of any interface.
#include <functional>
#include <vector>

#include "engine/work/ArticCacheCheck.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrkCond.h"
#include "engine/work/ArticWrkUtil.h"
#include "engine/work/ArticWrkUtilImpl.h"
#include "platform/MidiNumbers.h"

namespace wrkcont {

using namespace wrkutil;

constexpr ULONG kMinTempo = 1;          // a tempo of 0 would stop the clock
constexpr ULONG kMaxTempo = 0xFFFFFF;   // the largest value three bytes hold

inline LONG BendOf(const CArticWrkEvnt* e) {
    _WRK_EVNT r;
    e->Get(r);
    return CArticWrkUtil::GetPitchBend(r);
}

inline void SetBend(CArticWrkEvnt* e, INT64 value) {
    _WRK_EVNT r;
    e->Get(r);
    CArticWrkUtil::SetPitchBend(r, short(Clamp<INT64>(value, -8192, 8191)));
    e->Set(r);
}

// Clearing a span of bends: DelEvntList(list, from, to, kPitchBend, 0) has
// taken every bend from `from` to `to` out of the whole list, so that
// DelPbTime at either end (which takes the bends of exactly that time) would
// find none: the two walks are left out then. The checked-cache mode looks
// that none is left.
inline bool SpanBendsGone(CArticWrkEvntList* list, INT64 from, INT64 to) {
    if (from > to) return false;
    if constexpr (cachecheck::kOn) {
        bool left = false;
        for (POSITION p = list ? list->GetHeadPosition() : nullptr; p;) {
            const CArticWrkEvnt* e = list->GetNext(p);
            if (e && e->GetStatus() == midi::kPitchBend && (e->GetTime() == from || e->GetTime() == to)) left = true;
        }
        cachecheck::Expect(!left, "SpanBendsGone (the bends at the ends of a cleared span)");
    }
    return true;
}

// The 16-bit working level of a controller inside the curve writers.
inline LONG LevelOf(const CArticWrkEvnt* e) {
    _WRK_EVNT r;
    e->Get(r);
    return CArticWrkUtil::GetEvntLevel(r);
}

inline void SetLevel(CArticWrkEvnt* e, INT64 level) {
    _WRK_EVNT r;
    e->Get(r);
    CArticWrkUtil::SetEvntLevel(r, short(Clamp<INT64>(level, -32768, 32767)));
    e->Set(r);
}

// A normal controller value again: Post2 the value 0..127, the level byte cleared.
inline void SetCcValue(CArticWrkEvnt* e, INT64 value) {
    _WRK_EVNT r;
    e->Get(r);
    CArticWrkUtil::ClearEvntLevel(r);
    r.Post2 = BYTE(Clamp<INT64>(value, 0, 127));
    e->Set(r);
}

inline bool IsBend(const CArticWrkEvnt* e) { return e && e->GetStatus() == midi::kPitchBend; }
inline bool IsCc(const CArticWrkEvnt* e, BYTE number) {
    return e && e->GetStatus() == midi::kControlChange && e->GetPost1() == number;
}
// Any channel's control change of the number (status high nibble 0xB).
inline bool IsCcNibble(const CArticWrkEvnt* e, BYTE number) {
    return e && (e->GetStatus() & 0xF0) == midi::kControlChange && e->GetPost1() == number;
}
inline bool IsTempo(const CArticWrkEvnt* e) {
    return e && e->GetStatus() == midi::kMeta && e->GetMetaType() == midi::kMetaTempo;
}

inline ULONG ClampTempo(INT64 value) { return ULONG(Clamp<INT64>(value, kMinTempo, kMaxTempo)); }

// The 24-bit value of a tempo-format event (0 when it has no three bytes).
inline ULONG TempoOf(const CArticWrkEvnt* e) {
    const BYTE* data = nullptr;
    if (!e || e->GetMeta(nullptr, &data) < 3 || !data) return 0;
    BYTE bytes[3] = {data[0], data[1], data[2]};
    ULONG value = 0;
    CArticUtil::GetTempo(bytes, &value);
    return value;
}

// Writes a raw 24-bit value (a tempo, or a percentage inside the tempo curve writer).
inline void SetTempoBytes(CArticWrkEvnt* e, ULONG value) {
    BYTE bytes[3] = {0, 0, 0};
    CArticUtil::SetTempo(bytes, value);
    e->SetMeta(midi::kMetaTempo, bytes, 3);
}

// Walks the non-null entries of a list; `at` is the node of `evnt`.
struct Cursor {
    CArticWrkEvntList* list;
    POSITION pos;
    POSITION at = nullptr;
    CArticWrkEvnt* evnt = nullptr;
    explicit Cursor(CArticWrkEvntList* l) : list(l), pos(l->GetHeadPosition()) { Advance(); }
    void Advance() {
        evnt = nullptr;
        while (pos && !evnt) {
            at = pos;
            evnt = list->GetNext(pos);
        }
    }
};

// Unlinks an event of a list (and of its block, when the list is the
// block's) and destroys it.
inline void DestroyAt(CArticWrkEvntList* list, POSITION at, CArticWrkEvnt* e) {
    list->RemoveAt(at);
    if (e->GetPosEvnt() == at) e->SetPosEvnt(nullptr);
    delete e;
}

// Destroys the events of a time-ordered list from t1 to t2 that match; the
// walk starts at near when given (see FirstLater).
template <class Match>
int DestroyInArea(CArticWrkEvntList* list, INT64 t1, INT64 t2, Match match, POSITION near = nullptr) {
    if (!list) return 1;
    for (POSITION p = near ? FirstLater(list, t1, false, near) : list->GetHeadPosition(); p;) {
        POSITION at = p;
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        if (e->GetTime() > t2) break;
        if (e->GetTime() >= t1 && match(e)) DestroyAt(list, at, e);
    }
    return 0;
}

// The last event that matches before the first one later than t (see
// FirstLater; the walk back starts there, found from near), null when none.
template <class Match>
const CArticWrkEvnt* LastBefore(CArticWrkEvntList* list, INT64 t, bool strictly, POSITION near, Match match) {
    POSITION end = FirstLater(list, t, strictly, near);
    POSITION p = end ? end : list->GetTailPosition();
    if (end) list->GetPrev(p);
    while (p) {
        const CArticWrkEvnt* e = list->GetPrev(p);
        if (match(e)) return e;
    }
    return nullptr;
}

// New events of a curve that never reached the block belong to nobody once
// their list goes.
inline void FreeUnplaced(CArticWrkEvntList& list) {
    for (POSITION p = list.GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list.GetNext(p);
        if (e && !e->GetPosEvnt()) delete e;
    }
    list.RemoveAll();
}

// Ends a curve merge: the curve points that stood in for existing events leave
// the list, and the rest take their places in the block. With near (a
// position of the block's list, which must be in time order) each point's
// place is found from near or from the point placed before it (the points
// are in time order) instead of from the tail: the same places.
inline void PlaceCurvePoints(CArticWrkBlk* blk, CArticWrkEvntList* curveList, const std::vector<POSITION>& dropped,
                             POSITION near = nullptr) {
    for (POSITION at : dropped) curveList->RemoveAt(at);
    POSITION from = near;
    for (POSITION p = curveList->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = curveList->GetNext(p);
        if (!e) continue;
        const POSITION placed = blk->Sort(e, 1, from);
        if (from) from = placed;
    }
}

// What a curve merge (MergeCurve) does at its ends: an existing event at
// `end` keeps its own value when keepEnd is set (Keep writes it back, the
// running values stand); existing events past the last curve point are
// written back through Keep when keepRest is set; curve points past the
// existing data take the last existing value when curveRest is set (else
// they keep what they hold).
struct CurveMergeEnds {
    bool keepEnd = false;
    INT64 end = 0;
    bool keepRest = false;
    bool curveRest = true;
    POSITION near = nullptr;  // where the points left are placed from (PlaceCurvePoints)
};

// Merges a relative curve into the existing events of its kind, both lists
// in time order. At a shared time the existing event takes both values and
// the curve point goes (its number spent); elsewhere each side's event takes
// the other side's last value (lastExist and lastCurve start the walk).
// Put(e, exist, curve) writes a combination; Keep(e) writes back an existing
// event left as it is. The curve points left join the block.
template <class ExistValue, class CurveValue, class ExistOf, class CurveOf, class Put, class Keep>
void MergeCurve(CArticWrkBlk* blk, CArticWrkEvntList* existList, CArticWrkEvntList* curveList, ExistValue lastExist,
                CurveValue lastCurve, ExistOf existOf, CurveOf curveOf, Put put, Keep keep, const CurveMergeEnds& ends) {
    Cursor exist(existList), crv(curveList);
    std::vector<POSITION> dropped;
    while (exist.evnt && crv.evnt) {
        const INT64 te = exist.evnt->GetTime(), tc = crv.evnt->GetTime();
        if (te == tc) {
            if (ends.keepEnd && te == ends.end) {
                keep(exist.evnt);
            } else {
                lastExist = existOf(exist.evnt);
                lastCurve = curveOf(crv.evnt);
                put(exist.evnt, lastExist, lastCurve);
            }
            blk->SetEvntPos(crv.evnt);
            delete crv.evnt;
            dropped.push_back(crv.at);
            exist.Advance();
            crv.Advance();
        } else if (tc < te) {
            lastCurve = curveOf(crv.evnt);
            put(crv.evnt, lastExist, lastCurve);
            crv.Advance();
        } else {
            lastExist = existOf(exist.evnt);
            put(exist.evnt, lastExist, lastCurve);
            exist.Advance();
        }
    }
    if (ends.keepRest)
        for (; exist.evnt; exist.Advance()) keep(exist.evnt);
    if (ends.curveRest)
        for (; crv.evnt; crv.Advance()) put(crv.evnt, lastExist, curveOf(crv.evnt));
    PlaceCurvePoints(blk, curveList, dropped, ends.near);
}

// The points of a relative curve from T1 to T2: one every step ticks from
// T1, one at T2, and one at each existing event's time between them
// (existList in time order) that no grid point takes. add(t) makes one and
// returns 0, a negative value to end the curve there without an error, or
// the creation's error.
template <class Add>
int CurveGridPoints(CArticWrkEvntList* existList, INT64 T1, INT64 T2, WORD step, Add add) {
    Cursor exist(existList);
    bool hitEnd = false;
    if (T2 >= T1) {
        for (INT64 g = T1;; g += step) {
            // The existing events passed since the last grid point get points
            // of their own; one exactly at a grid point shares that point.
            for (; exist.evnt && exist.evnt->GetTime() <= g; exist.Advance()) {
                const INT64 t = exist.evnt->GetTime();
                if (t == T1 || t == T2 || t == g) continue;
                if (int rc = add(t)) return rc < 0 ? 0 : rc;
            }
            if (int rc = add(g)) return rc < 0 ? 0 : rc;
            hitEnd = g == T2;
            if (uint64_t(T2) - uint64_t(g) < step) break;
        }
    }
    if (!hitEnd) {
        if (int rc = add(T2)) return rc < 0 ? 0 : rc;
    }
    return 0;
}

// The events after (dir > 0) or before (dir < 0) an event in number order,
// over every track. Steps from slot to slot while numbers match their slots
// and counts from the start otherwise, so a walk is linear in its length.
class NumberWalk {
public:
    NumberWalk(CArticWrk* wrk, ULONG start, int dir) : m_pWrk(wrk), m_Start(start), m_Cursor(start), m_Dir(dir) {}
    CArticWrkEvnt* Next() {
        ++m_Count;
        if (!m_Counting) {
            CArticWrkEvnt* e = m_Dir > 0 ? m_pWrk->GetNextEvntInEvntPosArray(m_Cursor, 0)
                                         : m_pWrk->GetPrevEvntInEvntPosArray(m_Cursor, 0);
            if (!e) return nullptr;
            const ULONG n = e->GetEvntNo();
            if (m_Dir > 0 ? n > m_Cursor : n < m_Cursor) {
                m_Cursor = n;
                return e;
            }
            m_Counting = true;
        }
        return m_Dir > 0 ? m_pWrk->GetNextEvntInEvntPosArray(m_Start, m_Count, 0)
                         : m_pWrk->GetPrevEvntInEvntPosArray(m_Start, m_Count, 0);
    }

private:
    CArticWrk* m_pWrk;
    ULONG m_Start, m_Cursor;
    int m_Dir;
    int m_Count = 0;
    bool m_Counting = false;
};

// The end of a change from t: one tick before the song's next tempo change,
// or the last representable time when there is none.
inline INT64 TempoChangeEnd(CArticWrkBlk* blk, INT64 t) {
    CArticWrkCond* cond = blk ? blk->GetCond() : nullptr;
    CArticWrkEvnt* next = nullptr;
    if (!cond || cond->GetNextEvntTempo(t, &next) != 0 || !next) return kWrkNoTime - 1;
    const INT64 nt = next->GetTime();
    return nt <= 1 ? nt : nt - 1;
}

// A new bend event of blk at time (not yet in its list): 0 or the creation's code.
inline int NewBendEvnt(CArticWrk* wrk, CArticWrkBlk* blk, INT64 time, INT64 value, CArticWrkEvnt** out) {
    int rc = CArticWrkUtil::CreateWrkEvnt(wrk, blk, out);
    if (rc != 0) return rc;
    (*out)->SetStatus(midi::kPitchBend);
    (*out)->SetTime(time, 1);
    SetBend(*out, value);
    return 0;
}

// What GatherAreaWithEnds finds in a block before it adds the missing ends:
// the events of the kind from tStart to tEnd, whether one stands at either
// end, the value in force before tStart and the one in force at tEnd.
template <class Value>
struct GatheredArea {
    std::vector<CArticWrkEvnt*> events;
    bool atStart = false, atEnd = false;
    Value before, running;
    explicit GatheredArea(Value initial) : before(initial), running(initial) {}
    // The value before the span counts only when no event stands at its start.
    bool operator==(const GatheredArea& o) const {
        return events == o.events && atStart == o.atStart && atEnd == o.atEnd && running == o.running &&
               (atStart || before == o.before);
    }
    void Take(CArticWrkEvnt* e, INT64 tStart, INT64 tEnd, Value value) {
        events.push_back(e);
        running = value;
        atStart = atStart || e->GetTime() == tStart;
        atEnd = atEnd || e->GetTime() == tEnd;
    }
};

// The walk of the whole block.
template <class Value, class IsKind, class ValueOf>
GatheredArea<Value> GatherAreaByWalk(CArticWrkBlk* blk, INT64 tStart, INT64 tEnd, Value initial, IsKind isKind,
                                     ValueOf valueOf) {
    GatheredArea<Value> area(initial);
    for (POSITION p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        if (!isKind(e)) continue;
        const INT64 t = e->GetTime();
        if (t < tStart)
            area.before = area.running = valueOf(e);
        else if (t <= tEnd)
            area.Take(e, tStart, tEnd, valueOf(e));
    }
    return area;
}

// The same from near (a position of the block's list, which must be in time
// order): the events of the span stand together there, and the value before
// it is looked for (back from the span) only when no event stands at tStart.
template <class Value, class IsKind, class ValueOf>
GatheredArea<Value> GatherAreaFromNear(CArticWrkBlk* blk, INT64 tStart, INT64 tEnd, Value initial, IsKind isKind,
                                       ValueOf valueOf, POSITION near) {
    GatheredArea<Value> area(initial);
    CArticWrkEvntList* events = blk->GetEvntList();
    for (POSITION p = FirstLater(events, tStart, false, near); p;) {
        CArticWrkEvnt* e = events->GetNext(p);
        if (!e) continue;
        if (e->GetTime() > tEnd) break;
        if (isKind(e)) area.Take(e, tStart, tEnd, valueOf(e));
    }
    if (!area.atStart) {
        const CArticWrkEvnt* last =
            LastBefore(events, tStart, false, near, [&](const CArticWrkEvnt* e) { return isKind(e); });
        if (last) area.before = valueOf(last);
        if (area.events.empty()) area.running = area.before;
    }
    return area;
}

// Nothing more to do with an event of a gathered span.
struct KeepTaken {
    void operator()(CArticWrkEvnt*) const {}
};

// Collects the block's events of one kind from tStart to tEnd into list, and
// makes the list begin at tStart and end at tEnd: a missing end gets a new
// event (placed in the block) repeating the value in force there, initial when
// no event of the kind comes before it. near: as for GatherAreaFromNear, null
// for the walk of the whole block. took(e) is called on each event of the
// span once every value has been read, before it joins the list.
template <class Value, class IsKind, class ValueOf, class MakeEvnt, class Took = KeepTaken>
int GatherAreaWithEnds(CArticWrkBlk* blk, CArticWrkEvntList* list, INT64 tStart, INT64 tEnd, Value initial,
                       IsKind isKind, ValueOf valueOf, MakeEvnt make, POSITION near = nullptr, Took took = Took()) {
    const GatheredArea<Value> area = near ? GatherAreaFromNear(blk, tStart, tEnd, initial, isKind, valueOf, near)
                                          : GatherAreaByWalk(blk, tStart, tEnd, initial, isKind, valueOf);
    if constexpr (cachecheck::kOn) {
        static unsigned s_areaChecks = 0;
        if (near && cachecheck::Due(s_areaChecks, size_t(blk->GetCount())))
            cachecheck::Expect(area == GatherAreaByWalk(blk, tStart, tEnd, initial, isKind, valueOf),
                               "GatherAreaWithEnds (the events of a span, found from near)");
    }
    for (CArticWrkEvnt* e : area.events) {
        took(e);
        list->AddTail(e);
    }
    CArticWrkEvnt* e = nullptr;
    if (!area.atStart) {
        int rc = make(tStart, area.before, &e);
        if (rc != 0 || !e) return rc;
        blk->Sort(e, 1, near);
        list->AddHead(e);
    }
    if (!area.atEnd) {
        int rc = make(tEnd, area.running, &e);
        if (rc != 0 || !e) return rc;
        blk->Sort(e, 1, near);
        list->AddTail(e);
    }
    return 0;
}

// The control changes of one number from t1 to t2 around evnt, in the order
// of the bend area queries (evnt, forward, backward; front marks the
// backward finds); take returns false to end the walk.
int VisitAreaCc(CArticWrk* wrk, CArticWrkEvnt* evnt, INT64 t1, INT64 t2, BYTE number,
                const std::function<bool(CArticWrkEvnt*, bool)>& take);
// Keeps the first and the last of a block's events and every one at least
// reso ticks after the one kept before it; the others leave the block.
void Thin(CArticWrkBlk* blk, const std::vector<CArticWrkEvnt*>& events, WORD reso);
// Merges a library list into the existing events of the same kind, both in
// time order: at a shared time the library value is added to the existing one
// and the library event dropped; elsewhere each side's event gets the other
// side's last value added. Library events left over join the block (placed
// from near when given, as PlaceCurvePoints places). libOffset shifts every
// library value before it is used.
int MergeLibEvnts(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* existList, CArticWrkEvntList* libList,
                  LONG (*valueOf)(const CArticWrkEvnt*), void (*setValue)(CArticWrkEvnt*, INT64), LONG libOffset,
                  POSITION near = nullptr);

// The block's events from t1 to t2 that match, in list order: with near (a
// position of the list, which must be in time order) found from there, else
// by a walk over the whole list. The checked-cache mode compares the two.
template <class Match>
std::vector<CArticWrkEvnt*> EventsInArea(CArticWrkBlk* blk, INT64 t1, INT64 t2, Match match, POSITION near) {
    CArticWrkEvntList* list = blk->GetEvntList();
    auto byWalk = [&] {
        std::vector<CArticWrkEvnt*> all;
        for (POSITION p = list->GetHeadPosition(); p;) {
            CArticWrkEvnt* e = list->GetNext(p);
            if (e && match(e) && e->GetTime() >= t1 && e->GetTime() <= t2) all.push_back(e);
        }
        return all;
    };
    if (!near) return byWalk();
    std::vector<CArticWrkEvnt*> events;
    for (POSITION p = FirstLater(list, t1, false, near); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        if (e->GetTime() > t2) break;
        if (match(e)) events.push_back(e);
    }
    if constexpr (cachecheck::kOn) {
        static unsigned s_areaEventChecks = 0;
        if (cachecheck::Due(s_areaEventChecks, size_t(list->GetCount())))
            cachecheck::Expect(events == byWalk(), "EventsInArea (the events of a span, found from near)");
    }
    return events;
}
// 3 flat, 1 rising only, 2 falling only, 0 both, over values in time order.
int Direction(double start, const std::vector<double>& values);

}  // namespace wrkcont
