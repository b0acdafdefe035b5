// Pitch-bend operations of CArticWrkUtil: the working level encoding,
// deletion, shifting and thinning of bend events, the library merge, the bend
// level and range in force, area queries for the rule built-ins, and the
// entry operations of the curve and slide expressions.
#include <new>
#include <vector>

#include "engine/work/ArticCacheCheck.h"
#include "engine/work/ArticWrkEdits.h"
#include "engine/work/ArticWrkUtil.h"
#include "engine/work/ArticWrkUtilContImpl.h"
#include "platform/MidiNumbers.h"

using namespace wrkcont;

namespace {

const char kCurveReason[] = "指定した時間にPBｶｰﾌﾞを作成するための情報に誤りがある。";

// Semitones of a bend value at a range.
double Semitones(LONG value, LONG range) { return double(value) / 8192.0 * double(range); }

bool MatchBend(const CArticWrkEvnt* e, BYTE) { return IsBend(e); }

// The walks of VisitArea: up the numbers from evnt while events are not
// later than t2, then down while they are not earlier than t1.
template <class Take>
void WalkAround(CArticWrk* wrk, CArticWrkEvnt* evnt, INT64 t1, INT64 t2, bool (*match)(const CArticWrkEvnt*, BYTE),
                BYTE number, Take take) {
    NumberWalk fwd(wrk, evnt->GetEvntNo(), +1);
    for (CArticWrkEvnt* e = fwd.Next(); e; e = fwd.Next()) {
        if (e->GetTime() > t2) break;
        if (match(e, number) && e->GetTime() >= t1 && !take(e, false)) return;
    }
    NumberWalk back(wrk, evnt->GetEvntNo(), -1);
    for (CArticWrkEvnt* e = back.Next(); e; e = back.Next()) {
        if (e->GetTime() < t1) break;
        if (match(e, number) && e->GetTime() <= t2 && !take(e, true)) return;
    }
}

// Visits evnt itself, then the events after it by number up to t2, then those
// before it down to t1; take(e, front) receives every bend event of [t1, t2]
// (front: found by the backward walk).
template <class Take>
void VisitArea(CArticWrk* wrk, CArticWrkEvnt* evnt, INT64 t1, INT64 t2, bool (*match)(const CArticWrkEvnt*, BYTE),
               BYTE number, Take take) {
    if (match(evnt, number) && evnt->GetTime() >= t1 && evnt->GetTime() <= t2 && !take(evnt, false)) return;
    // Without a bend in the table the walks meet none (a chord of many notes
    // at one tick would cost each of its notes a walk over all the others).
    if (match == MatchBend && wrk->ResolvesNoBend()) return;
    // The walks cross every event between, a chord's notes too: while the
    // index holds, the events they would meet are found in it.
    CArticWrk::Met met;
    const bool indexed = match == MatchBend ? wrk->GetBendsAround(evnt->GetEvntNo(), t1, t2, &met)
                                            : wrk->GetCcsAround(evnt->GetEvntNo(), number, t1, t2, &met);
    if (!indexed) {
        WalkAround(wrk, evnt, t1, t2, match, number, take);
        return;
    }
    if constexpr (cachecheck::kOn) {
        CArticWrk::Met walked;
        WalkAround(wrk, evnt, t1, t2, match, number, [&](CArticWrkEvnt* e, bool front) {
            walked.emplace_back(e, front);
            return true;
        });
        cachecheck::Expect(walked == met, "VisitArea (the events met up and down the numbers)");
    }
    for (const auto& [e, front] : met)
        if (!take(e, front)) return;
}

bool MatchCc(const CArticWrkEvnt* e, BYTE number) { return IsCc(e, number); }

}  // namespace

namespace wrkcont {

int VisitAreaCc(CArticWrk* wrk, CArticWrkEvnt* evnt, INT64 t1, INT64 t2, BYTE number,
                const std::function<bool(CArticWrkEvnt*, bool)>& take) {
    VisitArea(wrk, evnt, t1, t2, MatchCc, number, take);
    return 0;
}

}  // namespace wrkcont

// ---- Level encoding

short CArticWrkUtil::GetEvntLevel(const _WRK_EVNT& e) { return short(uint16_t((unsigned(e.Post2) << 8) | e.Post3)); }

void CArticWrkUtil::SetEvntLevel(_WRK_EVNT& e, short level) {
    e.Post2 = BYTE(uint16_t(level) >> 8);
    e.Post3 = BYTE(uint16_t(level) & 0xFF);
}

// ---- Ranges

namespace {

// The bend range that the events next() hands over (in list order, null at
// the end) set, up to the first one later than time.
template <class Next>
short PbRangeOf(Next next, INT64 time) {
    BYTE rpnMsb = 127, rpnLsb = 127;
    bool nrpnSelected = false;
    short result = 2;
    while (CArticWrkEvnt* e = next()) {
        if (e->GetTime() > time) break;
        switch (e->GetStatus()) {
        case midi::kControlChange:
            switch (e->GetPost1()) {
            case 101: rpnMsb = e->GetPost2(); nrpnSelected = false; break;
            case 100: rpnLsb = e->GetPost2(); nrpnSelected = false; break;
            case 99:
            case 98: nrpnSelected = true; break;
            case 6:
                if (rpnMsb == 0 && rpnLsb == 0 && !nrpnSelected) result = e->GetPost2();
                break;
            default: break;
            }
            break;
        case midi::kPackedRpn:
            if (e->GetPost1() == 0 && e->GetPost2() == 0) result = e->GetPost3();
            break;
        case midi::kSysEx: {
            const BYTE* data = nullptr;
            const ULONG len = e->GetSys(&data);
            if (data && len > 6 && data[0] == 0x43 && data[1] == 0x10 && data[2] == 0x4C && data[3] == 0x08 &&
                data[5] == 0x23)
                result = short(data[6] - 64);
            break;
        }
        default: break;
        }
    }
    return result;
}

// Whether an event can take part in setting the bend range: a selection or
// data entry of a parameter, a packed parameter event, an exclusive.
bool MaySetPbRange(const CArticWrkEvnt* e) {
    switch (e->GetStatus()) {
    case midi::kControlChange:
        switch (e->GetPost1()) {
        case midi::kCcRpnMsb:
        case midi::kCcRpnLsb:
        case midi::kCcNrpnMsb:
        case midi::kCcNrpnLsb:
        case midi::kCcDataEntryMsb: return true;
        default: return false;
        }
    case midi::kPackedRpn:
    case midi::kSysEx: return true;
    default: return false;
    }
}

// The events of one block that can set the bend range, in list order, kept
// while no edit is counted: which events they are follows from statuses,
// controller numbers, times and places, which every edit counts; what they
// set is read from them at each query. The rule run asks the range at every
// note, and a walk from the head of the block would cross every chord.
struct KeptPbRangeEvents {
    using Stamp = CArticWrkStamp<const CArticWrkBlk*, const CArticWrkEvntList*, uint32_t>;
    Stamp made, asked;  // the list they were read from; the last query that found none
    std::vector<CArticWrkEvnt*> events;
    bool inTimeOrder = false;  // the list's times never fall: the walk stops where they pass the time
};
thread_local KeptPbRangeEvents t_PbRangeEvents;

// The kept events of blk, read anew when the block was edited and a second
// query comes before the next edit; null when the caller is to walk.
const std::vector<CArticWrkEvnt*>* PbRangeEvents(CArticWrkBlk* blk) {
    KeptPbRangeEvents& kept = t_PbRangeEvents;
    CArticWrkEvntList* list = blk->GetEvntList();
    const uint64_t now = CArticWrkEdits::Now();
    if (kept.made.Holds(now, blk, list, list->GetEdits())) return kept.inTimeOrder ? &kept.events : nullptr;
    // Edited since the last query: walk this once, read the events only when
    // the next query finds the block unchanged.
    const bool still = kept.asked.Holds(now, blk, list, list->GetEdits());
    kept.asked.Take(now, blk, list, list->GetEdits());
    if (!still) return nullptr;
    kept.events.clear();
    kept.inTimeOrder = true;
    const CArticWrkEvnt* last = nullptr;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        if (last && e->GetTime() < last->GetTime()) kept.inTimeOrder = false;
        last = e;
        if (MaySetPbRange(e)) kept.events.push_back(e);
    }
    kept.made.Take(now, blk, list, list->GetEdits());
    return kept.inTimeOrder ? &kept.events : nullptr;
}

short PbRangeByWalk(CArticWrkBlk* blk, INT64 time) {
    POSITION p = blk->GetHeadPos();
    return PbRangeOf(
        [&]() -> CArticWrkEvnt* {
            while (p)
                if (CArticWrkEvnt* e = blk->GetNext(p)) return e;
            return nullptr;
        },
        time);
}

}  // namespace

short CArticWrkUtil::GetPbRangeWrk(CArticWrkBlk* blk, INT64 time) {
    if (!blk || !blk->GetEvntList()) return 2;
    const std::vector<CArticWrkEvnt*>* events = PbRangeEvents(blk);
    if (!events) return PbRangeByWalk(blk, time);
    size_t at = 0;
    const short range =
        PbRangeOf([&]() -> CArticWrkEvnt* { return at < events->size() ? (*events)[at++] : nullptr; }, time);
    if constexpr (cachecheck::kOn)
        cachecheck::Expect(range == PbRangeByWalk(blk, time), "GetPbRangeWrk (the events that can set the range)");
    return range;
}

short CArticWrkUtil::GetPbRangeWrk(CArticWrkEvnt* evnt, INT64 time) {
    return evnt && evnt->GetOwner() ? GetPbRangeWrk(evnt->GetOwner(), time) : short(2);
}

short CArticWrkUtil::GetPitchAdd(CArticWrk* wrk, CArticWrkBlk* blk, BYTE unit, INT64 time, short value) {
    const LONG v = unit == 1 ? ConvToPBFromCent(wrk, blk, time, value) : value;
    return short(Clamp<LONG>(v, -8192, 8191));
}

LONG CArticWrkUtil::GetPitchSft(CArticWrkBlk* blk, INT64 time, signed char semitones) {
    if (!blk) return 0;
    const LONG range = GetPbRange(blk, time);
    if (range == 0) return 0;
    const INT64 v = semitones >= 0 ? DoubleToInt64(8191.0 / range * semitones + 0.5)
                                   : DoubleToInt64(8192.0 / range * semitones - 0.5);
    return LONG(short(uint16_t(v)));
}

// ---- Bend events of a list

int CArticWrkUtil::DelPbTimeArea(CArticWrkEvntList* list, INT64 t1, INT64 t2, POSITION near) {
    return DestroyInArea(list, t1, t2, IsBend, near);
}

int CArticWrkUtil::ShiftPbEvnt(CArticWrkEvntList* list, INT64 t1, INT64 t2, short shift, POSITION near) {
    if (!list) return 1;
    for (POSITION p = near ? FirstLater(list, t1, false, near) : list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        if (e->GetTime() > t2) break;
        if (IsBend(e) && e->GetTime() >= t1) SetBend(e, INT64(BendOf(e)) + shift);
    }
    return 0;
}

namespace wrkcont {

void Thin(CArticWrkBlk* blk, const std::vector<CArticWrkEvnt*>& events, WORD reso) {
    if (events.size() < 3) return;
    INT64 ref = events.front()->GetTime();
    for (size_t i = 1; i + 1 < events.size(); ++i) {
        CArticWrkEvnt* e = events[i];
        if (e->GetTime() < ref + reso) {
            blk->Remove(e->GetPosEvnt());
            delete e;
        } else {
            ref = e->GetTime();
        }
    }
}

}  // namespace wrkcont

int CArticWrkUtil::ResoContPb(CArticWrk* /*wrk*/, CArticWrkBlk* blk, INT64 t1, INT64 t2, WORD reso, POSITION near) {
    if (!blk || !blk->GetEvntList()) return 1;
    Thin(blk, EventsInArea(blk, t1, t2, IsBend, near), reso);
    return 0;
}

namespace wrkcont {

int MergeLibEvnts(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* existList, CArticWrkEvntList* libList,
                  LONG (*valueOf)(const CArticWrkEvnt*), void (*setValue)(CArticWrkEvnt*, INT64), LONG libOffset,
                  POSITION near) {
    if (!wrk || !blk || !existList || !libList) return 1;
    LONG lastExist = 0, lastLib = 0;
    Cursor exist(existList), lib(libList);
    std::vector<POSITION> dropped;
    while (exist.evnt && lib.evnt) {
        lib.evnt->SetOwner(blk);
        const INT64 te = exist.evnt->GetTime(), tl = lib.evnt->GetTime();
        if (te == tl) {
            lastExist = valueOf(exist.evnt);
            lastLib = valueOf(lib.evnt) + libOffset;
            setValue(exist.evnt, INT64(lastExist) + lastLib);
            delete lib.evnt;
            dropped.push_back(lib.at);
            exist.Advance();
            lib.Advance();
        } else if (tl < te) {
            lastLib = valueOf(lib.evnt) + libOffset;
            setValue(lib.evnt, INT64(lastLib) + lastExist);
            lib.Advance();
        } else {
            lastExist = valueOf(exist.evnt);
            setValue(exist.evnt, INT64(lastExist) + lastLib);
            exist.Advance();
        }
    }
    for (POSITION at : dropped) libList->RemoveAt(at);
    POSITION from = near;
    for (POSITION p = libList->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = libList->GetNext(p);
        if (!e) continue;
        // Library events past the existing data were never compared: they
        // enter the block all the same and must belong to it.
        e->SetOwner(blk);
        e->SetEvntNo(wrk->GetFreeEvntNo());
        e->SetMeas(e->GetTime());
        const POSITION placed = blk->Sort(e, 1, from);
        if (from) from = placed;
    }
    return 0;
}

}  // namespace wrkcont

int CArticWrkUtil::AddPbEvnt(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* existList,
                             CArticWrkEvntList* libList, POSITION near) {
    return MergeLibEvnts(wrk, blk, existList, libList, BendOf, SetBend, 0, near);
}

int CArticWrkUtil::CreOrigWrkPbEvntList(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* list, INT64 t1,
                                        INT64 t2, BYTE status, POSITION near) {
    if (status != midi::kPitchBend) return 1;
    return CrePitchOrigEvntList(wrk, blk, list, t1, t2, t2, status, near);
}

int CArticWrkUtil::ResetPbType(BYTE type) {
    return ((type & 0x01) << 3) | (type & 0x04) | (((type >> 3) & 1) << 4) | (((type >> 4) & 1) << 5);
}

// ---- Levels in force

namespace {

// The bend in force at time by the walk from the head of the list.
short PbLevelByWalk(CArticWrkEvntList* list, INT64 time) {
    short result = 0;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!IsBend(e)) continue;
        if (e->GetTime() > time) break;
        result = short(BendOf(e));
    }
    return result;
}

}  // namespace

short CArticWrkUtil::GetPbLevel(CArticWrkEvntList* list, INT64 time, POSITION near) {
    if (!list) return 0;
    if (!near) return PbLevelByWalk(list, time);
    // The last bend before the first event later than time.
    const CArticWrkEvnt* e = LastBefore(list, time, true, near, IsBend);
    const short level = e ? short(BendOf(e)) : short(0);
    if constexpr (cachecheck::kOn) {
        static unsigned s_nearLevelChecks = 0;
        if (cachecheck::Due(s_nearLevelChecks, size_t(list->GetCount())))
            cachecheck::Expect(level == PbLevelByWalk(list, time), "GetPbLevel (the bend in force, found from near)");
    }
    return level;
}

short CArticWrkUtil::GetPbLevel(CArticWrkEvnt* evnt, INT64 time, BYTE inCents) {
    CArticWrkBlk* blk = evnt ? evnt->GetOwner() : nullptr;
    CArticWrk* wrk = WrkOfBlk(blk);
    if (!evnt || !blk || !wrk || !blk->GetEvntList()) return 0;
    auto convert = [&](const CArticWrkEvnt* e) -> short {
        const LONG v = BendOf(e);
        if (!inCents) return short(v);
        return short(DoubleToInt64(Semitones(v, GetPbRangeWrk(blk, e->GetTime())) * 100.0));
    };
    bool found = false;
    short result = 0;
    if (IsBend(evnt) && evnt->GetTime() <= time) {
        result = convert(evnt);
        found = true;
    }
    if (wrk->ResolvesNoBend()) return result;  // the walks below would meet no bend
    // The last bend up the numbers before the first event at or after time.
    auto walkUp = [&] {
        CArticWrkEvnt* last = nullptr;
        NumberWalk fwd(wrk, evnt->GetEvntNo(), +1);
        for (CArticWrkEvnt* e = fwd.Next(); e; e = fwd.Next()) {
            if (e->GetTime() >= time) break;
            if (IsBend(e)) last = e;
        }
        return last;
    };
    CArticWrkEvnt* later = nullptr;
    if (!wrk->GetLastBendBefore(evnt->GetEvntNo(), time, &later))
        later = walkUp();
    else if constexpr (cachecheck::kOn)
        cachecheck::Expect(later == walkUp(), "GetPbLevel (the bends up the numbers)");
    if (later) return convert(later);
    if (found) return result;
    CArticWrkEvnt* before = nullptr;
    if (wrk->GetPrevBend(evnt->GetEvntNo(), time, &before)) return before ? convert(before) : 0;
    NumberWalk back(wrk, evnt->GetEvntNo(), -1);
    for (CArticWrkEvnt* e = back.Next(); e; e = back.Next())
        if (IsBend(e) && e->GetTime() <= time) return convert(e);
    return 0;
}

// ---- Area queries

int CArticWrkUtil::GetAreaPb(CArticWrkEvnt* evnt, INT64 t1, INT64 t2, CArticWrkEvntList* list) {
    if (!evnt || !list) return 1;
    CArticWrk* wrk = WrkOf(evnt);
    if (!wrk) return 0;
    VisitArea(wrk, evnt, t1, t2, MatchBend, 0, [&](CArticWrkEvnt* e, bool front) {
        if (front)
            list->AddHead(e);
        else
            list->AddTail(e);
        return true;
    });
    return 0;
}

int CArticWrkUtil::GetAreaPbExist(CArticWrkEvnt* evnt, INT64 t1, INT64 t2, int* exist) {
    if (exist) *exist = 0;
    CArticWrk* wrk = WrkOf(evnt);
    if (!evnt || !wrk) return 1;
    // Without a bend in the table the walk below could only find the event itself.
    if (wrk->ResolvesNoBend()) {
        if (exist && MatchBend(evnt, 0) && evnt->GetTime() >= t1 && evnt->GetTime() <= t2) *exist = 1;
        return 0;
    }
    VisitArea(wrk, evnt, t1, t2, MatchBend, 0, [&](CArticWrkEvnt*, bool) {
        if (exist) *exist = 1;
        return false;
    });
    return 0;
}

int CArticWrkUtil::GetAreaPbMaxMin(CArticWrkEvnt* evnt, INT64 t1, INT64 t2, int* exist, double* max, double* min) {
    int ex = 0;
    double hi = -25.0, lo = 25.0;
    bool failed = true;
    CArticWrkBlk* blk = evnt ? evnt->GetOwner() : nullptr;
    CArticWrk* wrk = WrkOfBlk(blk);
    if (evnt && blk && wrk) {
        const double atStart = GetPbLevel(evnt, t1, 1) / 100.0;
        hi = lo = atStart;
        VisitArea(wrk, evnt, t1, t2, MatchBend, 0, [&](CArticWrkEvnt* e, bool) {
            ex = 1;
            const double v = Semitones(BendOf(e), GetPbRangeWrk(blk, e->GetTime()));
            if (v > hi) hi = v;
            if (v < lo) lo = v;
            return true;
        });
        failed = false;
    }
    if (exist) *exist = ex;
    if (max) *max = hi;
    if (min) *min = lo;
    return failed || hi < -24.0 || hi > 24.0 || lo < -24.0 || lo > 24.0 ? 1 : 0;
}

namespace wrkcont {

int Direction(double start, const std::vector<double>& values) {
    int direction = 3;
    double f = start;
    for (double r : values) {
        if (direction == 3) {
            if (r > f) direction = 1;
            if (r < f) direction = 2;
        } else if ((direction == 1 && r < f) || (direction == 2 && r > f)) {
            return 0;
        }
        f = r;
    }
    return direction;
}

}  // namespace wrkcont

int CArticWrkUtil::GetAreaPbNonSycle(CArticWrkEvnt* evnt, INT64 t1, INT64 t2, int* direction) {
    if (direction) *direction = 3;
    CArticWrkEvntList list;
    int rc = GetAreaPb(evnt, t1, t2, &list);
    if (rc == 0) rc = SortByTime(&list);
    CArticWrkBlk* blk = evnt ? evnt->GetOwner() : nullptr;
    if (blk) {
        const double f = Semitones(GetPbLevel(blk->GetEvntList(), t1), GetPbRange(blk, t1));
        std::vector<double> values;
        for (POSITION p = list.GetHeadPosition(); p;) {
            CArticWrkEvnt* e = list.GetNext(p);
            if (e) values.push_back(Semitones(BendOf(e), GetPbRange(blk, e->GetTime())));
        }
        if (direction) *direction = Direction(f, values);
    }
    list.RemoveAll();
    return rc;
}

// ---- Entry operations

int CArticWrkUtil::CrePitchCrv(CArticWrk* wrk, CArticWrkBlk* blk, BYTE mode, BYTE keepEnd, BYTE stretch, BYTE unit,
                               INT64 T1, INT64 T2, INT64 T3, BYTE status, short from, short to, signed char curve,
                               WORD step, POSITION near) {
    const short f = GetPitchAdd(wrk, blk, unit, T1, from), t = GetPitchAdd(wrk, blk, unit, T2, to);
    int rc = 1;
    if (mode == 0)
        rc = ConvToWrkForReplace(wrk, blk, mode, keepEnd, stretch, T1, T2, T3, status, f, t, curve, step, near);
    else if (mode == 1)
        rc = ConvToWrkForAdd(wrk, blk, mode, keepEnd, stretch, T1, T2, T3, status, f, t, curve, step, near);
    if (rc == 0) return 0;
    ReportErr(kPhase1, kCurveReason, "CArticWrkUtil::CrePitchCrv", "");
    return rc;
}

int CArticWrkUtil::CrePitchCrvI(CArticWrk* wrk, CArticWrkBlk* blk, BYTE mode, BYTE keepEnd, BYTE stretch,
                                BYTE unit, INT64 T0, INT64 T1, INT64 T2, INT64 T3, BYTE status, short from, short to,
                                signed char curve, WORD step, POSITION near) {
    const short f = GetPitchAdd(wrk, blk, unit, T1, from), t = GetPitchAdd(wrk, blk, unit, T2, to);
    int rc = 1;
    if (T0 == T1) {
        if (mode == 0)
            rc = ConvToWrkForReplace(wrk, blk, mode, keepEnd, stretch, T1, T2, T3, status, f, t, curve, step, near);
        else if (mode == 1)
            rc = ConvToWrkForAdd(wrk, blk, mode, keepEnd, stretch, T1, T2, T3, status, f, t, curve, step, near);
    } else if (mode == 0) {
        rc = ConvToWrkForReplaceI(wrk, blk, mode, keepEnd, stretch, T0, T1, T2, T3, status, f, t, curve, step, near);
    } else if (mode == 1) {
        rc = ConvToWrkForAddI(wrk, blk, mode, keepEnd, stretch, T0, T1, T2, T3, status, f, t, curve, step, near);
    }
    if (rc == 0) return 0;
    ReportErr(kPhase1, kCurveReason, "CArticWrkUtil::CrePitchCrvI", "");
    return rc;
}

int CArticWrkUtil::CrePitchSlide(CArticWrk* wrk, CArticWrkBlk* blk, BYTE mode, BYTE keepEnd, BYTE unit, INT64 T1,
                                 INT64 T2, INT64 T3, BYTE status, short from, short to, signed char curve,
                                 WORD step, POSITION near) {
    const short f = GetPitchAdd(wrk, blk, unit, T1, from), t = GetPitchAdd(wrk, blk, unit, T2, to);
    int rc = 1;
    if (mode == 0)
        rc = ConvToWrkForSlideReplace(wrk, blk, mode, keepEnd, T1, T2, T3, status, f, t, curve, step, near);
    else if (mode == 1)
        rc = ConvToWrkForSlideAdd(wrk, blk, mode, keepEnd, T1, T2, T3, status, f, t, curve, step, near);
    if (rc == 0) return 0;
    ReportErr(kPhase1, kCurveReason, "CArticWrkUtil::CrePitchSlide", "");
    return rc;
}

int CArticWrkUtil::CrePitchSlideI(CArticWrk* wrk, CArticWrkBlk* blk, BYTE mode, BYTE keepEnd, BYTE unit, INT64 T0,
                                  INT64 T1, INT64 T2, INT64 T3, BYTE status, short from, short to,
                                  signed char curve, WORD step, POSITION near) {
    const short f = GetPitchAdd(wrk, blk, unit, T1, from), t = GetPitchAdd(wrk, blk, unit, T2, to);
    int rc = 1;
    if (T0 == T1) {
        if (mode == 0)
            rc = ConvToWrkForSlideReplace(wrk, blk, mode, keepEnd, T1, T2, T3, status, f, t, curve, step, near);
        else if (mode == 1)
            rc = ConvToWrkForSlideAdd(wrk, blk, mode, keepEnd, T1, T2, T3, status, f, t, curve, step, near);
    } else if (mode == 0) {
        rc = ConvToWrkForSlideReplaceI(wrk, blk, mode, keepEnd, T0, T1, T2, T3, status, f, t, curve, step, near);
    } else if (mode == 1) {
        rc = ConvToWrkForSlideAddI(wrk, blk, mode, keepEnd, T0, T1, T2, T3, status, f, t, curve, step, near);
    }
    if (rc == 0) return 0;
    ReportErr(kPhase1, kCurveReason, "CArticWrkUtil::CrePitchSlideI", "");
    return rc;
}

int CArticWrkUtil::CrePitchGtrSlide(CArticWrk* wrk, CArticWrkBlk* blk, INT64 T1, INT64 T2, short from, short to,
                                    short count, signed char curve, WORD step, POSITION near) {
    const short f = GetPitchAdd(wrk, blk, 0, T1, from), t = GetPitchAdd(wrk, blk, 0, T2, to);
    const int rc = ConvToWrkForSlide(wrk, blk, T1, T2, f, t, count, curve, step, near);
    if (rc == 0) return 0;
    ReportErr(kPhase1, kCurveReason, "CArticWrkUtil::CrePitchGtrSlide", "");
    return rc;
}
