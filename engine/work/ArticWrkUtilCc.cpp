// Controller data operations of CArticWrkUtil: single control changes,
// deletion, shifting and thinning, the collapse of an area onto its start, the
// library merge, the values in force, area queries for the rule built-ins,
// and the entry operations of the controller expressions (fixed and curved
// relative changes, re-levelled song data).
#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "engine/work/ArticCacheCheck.h"
#include "engine/work/ArticWrkEdits.h"
#include "engine/work/ArticWrkUtil.h"
#include "engine/work/ArticWrkUtilContImpl.h"
#include "platform/MidiNumbers.h"

using namespace wrkcont;

namespace {

const char kPhaseWrk1[] = "中間作業ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ編集時(第１段階)にｴﾗｰが発生しました。";

// A new control change of blk (not yet in its list).
int NewCc(CArticWrk* wrk, CArticWrkBlk* blk, INT64 time, BYTE number, BYTE value, CArticWrkEvnt** out) {
    int rc = CArticWrkUtil::CreateWrkEvnt(wrk, blk, out);
    if (rc != 0) return rc;
    (*out)->SetStatus(midi::kControlChange);
    (*out)->SetTime(time, 1);
    (*out)->SetPost1(number);
    (*out)->SetPost2(value);
    return 0;
}

BYTE CcValueOf(const CArticWrkEvnt* e) { return e->GetPost2(); }

// The expression controller is mirrored in the block's condition timeline.
_WRK_EVNT CcRecord(BYTE number) {
    _WRK_EVNT r;
    r.Status = midi::kControlChange;
    r.Post1 = number;
    return r;
}

}  // namespace

// ---- Single events and lists

int CArticWrkUtil::CreContCcTime(CArticWrk* wrk, CArticWrkBlk* blk, INT64 time, BYTE number, BYTE value,
                                 POSITION near) {
    if (time == kWrkNoTime) return 0;
    CArticWrkEvnt* e = nullptr;
    int rc = NewCc(wrk, blk, time, number, value, &e);
    if (rc != 0 || !e) return rc;
    blk->Sort(e, 1, near);
    rc = blk->SetCondPos(e);
    e->SetCreate(1);
    return rc;
}

int CArticWrkUtil::CreContCcTimeBefore(CArticWrk* wrk, CArticWrkBlk* blk, INT64 time, BYTE number, BYTE value) {
    if (time == kWrkNoTime) return 0;
    CArticWrkEvnt* e = nullptr;
    int rc = NewCc(wrk, blk, time, number, value, &e);
    if (rc != 0 || !e) return rc;
    blk->SortBefore(e, 1);
    rc = blk->SetCondPos(e);
    e->SetCreate(1);
    return rc;
}

int CArticWrkUtil::DelContCcTime(CArticWrkEvntList* list, INT64 time, BYTE number) {
    return DelContCcTimeArea(list, time, time, number);
}

int CArticWrkUtil::DelContCcTime(CArticWrkBlk* blk, INT64 time, BYTE number, POSITION near) {
    if (time == kWrkNoTime) return 0;
    if (!blk || !blk->GetEvntList())
        return ReportErr(kPhaseWrk1, "中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ（Cc）を削除する際にｴﾗｰが発生した。",
                         "CArticWrkUtil::DelContCcTime", "");
    int rc = DelContCcTimeArea(blk->GetEvntList(), time, time, number, near);
    // The timeline keeps its own copy of the expression controller; left
    // there, it would go on answering the deleted value.
    if (rc == 0 && number == midi::kCcExpression) rc = blk->DelCondPos(CcRecord(number), time, time);
    return rc;
}

int CArticWrkUtil::DelContCcTimeArea(CArticWrkEvntList* list, INT64 t1, INT64 t2, BYTE number, POSITION near) {
    return DestroyInArea(list, t1, t2, [number](const CArticWrkEvnt* e) { return IsCc(e, number); }, near);
}

int CArticWrkUtil::DelWrittenContCcTimeArea(CArticWrkEvntList* list, INT64 t1, INT64 t2, BYTE number,
                                            POSITION near) {
    return DestroyInArea(
        list, t1, t2, [number](const CArticWrkEvnt* e) { return IsCc(e, number) && e->GetCreate(); }, near);
}

int CArticWrkUtil::ShiftCcEvnt(CArticWrkEvntList* list, BYTE number, INT64 t1, INT64 t2, short shift,
                               POSITION near) {
    if (!list) return 1;
    for (POSITION p = near ? FirstLater(list, t1, false, near) : list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        if (e->GetTime() > t2) break;
        if (IsCc(e, number) && e->GetTime() >= t1) SetCcValue(e, INT64(CcValueOf(e)) + shift);
    }
    return 0;
}

int CArticWrkUtil::ResoContCc(CArticWrk* /*wrk*/, CArticWrkBlk* blk, BYTE number, INT64 t1, INT64 t2, WORD reso,
                              POSITION near) {
    if (!blk || !blk->GetEvntList()) return 1;
    Thin(blk, EventsInArea(blk, t1, t2, [number](const CArticWrkEvnt* e) { return IsCc(e, number); }, near), reso);
    return 0;
}

int CArticWrkUtil::WipeContDataTimeArea(CArticWrkBlk* blk, INT64 t1, INT64 t2) {
    if (!blk || !blk->GetWrk() || !blk->GetEvntList()) return 0;
    std::vector<CArticWrkEvnt*> moved;  // tail first
    for (POSITION p = blk->GetTailPos(); p;) {
        CArticWrkEvnt* e = blk->GetPrev(p);
        if (!e) continue;
        if (e->GetTime() < t1) break;
        if (IsNote(e) || e->GetTime() > t2) continue;
        if (e->GetTime() != t1) moved.push_back(e);
        e->SetTime(t1, 0);
    }
    // Every walk of the block relies on time order: the moved events leave
    // their old places and follow the events already at t1, in their
    // previous order.
    for (CArticWrkEvnt* e : moved) blk->Remove(e->GetPosEvnt());
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        blk->Sort(*it, 0);
        blk->ResetEvntPos(*it);
    }
    return 0;
}

int CArticWrkUtil::ResetCcType(BYTE type) { return ResetPbType(type) | (((type >> 5) & 1) << 6); }

// ---- Library merge

int CArticWrkUtil::CreOrigWrkCcEvntList(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* list, INT64 t1,
                                        INT64 t2, BYTE /*ignored*/, BYTE status, BYTE number, POSITION near) {
    if (!list || status != midi::kControlChange) return 1;
    if (!blk || !blk->GetEvntList()) return 1;
    return GatherAreaWithEnds(
        blk, list, t1, t2, BYTE(CArticUtil::GetDefaultContVal(number)), [number](const CArticWrkEvnt* e) { return IsCc(e, number); },
        CcValueOf, [&](INT64 t, BYTE value, CArticWrkEvnt** out) { return NewCc(wrk, blk, t, number, value, out); },
        near);
}

int CArticWrkUtil::AddCcEvnt(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* existList,
                             CArticWrkEvntList* libList, BYTE flags, POSITION near) {
    const LONG offset = (flags & 0x40) ? -64 : 0;
    return MergeLibEvnts(
        wrk, blk, existList, libList, [](const CArticWrkEvnt* e) -> LONG { return CcValueOf(e); }, SetCcValue,
        offset, near);
}

void CArticWrkUtil::AddInitEvntList(CArticWrkEvntList* list, INT64 time) {
    if (!list || list->IsEmpty() || !list->GetHead()) return;
    auto* e = new (std::nothrow) CArticWrkEvnt();
    if (!e) return;
    _WRK_EVNT r;
    list->GetHead()->Get(r);
    r.Time = time;
    e->Set(r);
    list->AddHead(e);
}

int CArticWrkUtil::ModWrkOrgContCc(CArticWrk* wrk, CArticWrkBlk* blk, INT64 t1, INT64 t2, BYTE number, WORD offset,
                                   WORD mag) {
    if (!wrk || !blk) return 1;
    CArticWrkEvntList list;
    int rc = CreOrigWrkCcEvntList(wrk, blk, &list, t1, t2, 64, midi::kControlChange, number);
    if (rc == 0) MagAddEvntList(&list, t1, t2, mag, short(offset), 0);
    ClearEvntList(&list);
    return rc;
}

// ---- Values in force

BYTE CArticWrkUtil::GetContCcLevel(CArticWrkEvnt* evnt, INT64 time, BYTE number) {
    CArticWrkEvnt* front = evnt ? GetFrontContCcEvnt(evnt, time, number) : nullptr;
    return front ? CcValueOf(front) : CArticUtil::GetDefaultContVal(number);
}

short CArticWrkUtil::GetContCcLevel(CArticWrkEvntList* list, INT64 time, BYTE number) {
    short result = CArticUtil::GetDefaultContVal(number);
    if (!list) return result;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!IsCc(e, number)) continue;
        if (e->GetTime() > time) break;
        result = CcValueOf(e);
    }
    return result;
}

namespace {

// The control changes of one block by controller number, each number's in
// list order with the latest time among them so far, kept while no edit is
// counted: which events they are and their order follow from statuses,
// controller numbers, times and places, which every edit counts; their values
// are read at each query. The rule run asks the level in force at many notes
// (the guitars' pedal check at every note it makes), and the walk from the
// head of the block crosses every controller of the song before the note.
struct KeptCcChanges {
    using Stamp = CArticWrkStamp<const CArticWrkBlk*, const CArticWrkEvntList*, uint32_t>;
    struct Change {
        CArticWrkEvnt* evnt;
        INT64 reach;  // the latest time of this change and of those before it
    };
    Stamp made, asked;  // the list they were read from; the last query that found them unmade
    std::vector<std::vector<Change>> byNumber;
};
thread_local KeptCcChanges t_CcChanges;

// The kept changes of one controller of blk, read anew when the block was
// edited and a second query comes before the next edit; null when the caller
// is to walk.
const std::vector<KeptCcChanges::Change>* CcChangesOf(CArticWrkBlk* blk, CArticWrkEvntList* list, BYTE number) {
    KeptCcChanges& kept = t_CcChanges;
    const uint64_t now = CArticWrkEdits::Now();
    if (kept.made.Holds(now, blk, list, list->GetEdits())) return &kept.byNumber[number];
    // Edited since the last query: walk this once, read the changes only
    // when the next query finds the block unchanged.
    const bool still = kept.asked.Holds(now, blk, list, list->GetEdits());
    kept.asked.Take(now, blk, list, list->GetEdits());
    if (!still) return nullptr;
    kept.byNumber.resize(256);
    for (auto& changes : kept.byNumber) changes.clear();
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e || e->GetStatus() != midi::kControlChange) continue;
        auto& changes = kept.byNumber[e->GetPost1()];
        const INT64 reach = changes.empty() ? e->GetTime() : std::max(changes.back().reach, e->GetTime());
        changes.push_back({e, reach});
    }
    kept.made.Take(now, blk, list, list->GetEdits());
    return &kept.byNumber[number];
}

}  // namespace

short CArticWrkUtil::GetContCcLevelWrk(CArticWrkBlk* blk, INT64 time, BYTE number) {
    CArticWrkEvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!list) return CArticUtil::GetDefaultContVal(number);
    const std::vector<KeptCcChanges::Change>* changes = CcChangesOf(blk, list, number);
    if (!changes) return GetContCcLevel(list, time, number);
    // The walk stops at the first change later than time, wherever the list
    // leaves its order: the change before it is the one in force. The latest
    // times so far rise along the changes, so the first that passes time is
    // the first change later than it.
    const auto later = std::upper_bound(changes->begin(), changes->end(), time,
                                        [](INT64 t, const KeptCcChanges::Change& c) { return t < c.reach; });
    const short level =
        later == changes->begin() ? short(CArticUtil::GetDefaultContVal(number)) : short(CcValueOf(std::prev(later)->evnt));
    if constexpr (cachecheck::kOn) {
        static thread_local unsigned s_levelChecks = 0;
        if (cachecheck::Due(s_levelChecks, size_t(list->GetCount())))
            cachecheck::Expect(level == GetContCcLevel(list, time, number),
                               "GetContCcLevelWrk (the block's control changes by number)");
    }
    return level;
}

BYTE CArticWrkUtil::GetFrontContVal(CArticWrkEvntList* list, INT64 time, BYTE number, POSITION near) {
    if (!list) return 0;
    BYTE result = CArticUtil::GetDefaultContVal(number);
    if (near) {
        // The last controller before the first event at or after time.
        const CArticWrkEvnt* e =
            LastBefore(list, time, false, near, [number](const CArticWrkEvnt* c) { return IsCc(c, number); });
        return e ? CcValueOf(e) : result;
    }
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        if (e->GetTime() >= time) break;
        if (IsCc(e, number)) result = CcValueOf(e);
    }
    return result;
}

// ---- Area queries

int CArticWrkUtil::GetAreaCc(CArticWrkEvnt* evnt, INT64 t1, INT64 t2, BYTE number, CArticWrkEvntList* list) {
    if (!evnt || !list) return 1;
    CArticWrk* wrk = WrkOf(evnt);
    if (!wrk) return 0;
    return VisitAreaCc(wrk, evnt, t1, t2, number, [&](CArticWrkEvnt* e, bool front) {
        if (front)
            list->AddHead(e);
        else
            list->AddTail(e);
        return true;
    });
}

int CArticWrkUtil::GetAreaCcExist(CArticWrkEvnt* evnt, INT64 t1, INT64 t2, BYTE number, int* exist) {
    if (exist) *exist = 0;
    CArticWrk* wrk = WrkOf(evnt);
    if (!evnt || !wrk) return 1;
    return VisitAreaCc(wrk, evnt, t1, t2, number, [&](CArticWrkEvnt*, bool) {
        if (exist) *exist = 1;
        return false;
    });
}

int CArticWrkUtil::GetAreaCcMaxMin(CArticWrkEvnt* evnt, INT64 t1, INT64 t2, BYTE number, int* exist, double* max,
                                   double* min) {
    int ex = 0;
    double hi = -1.0, lo = 128.0;
    bool failed = true;
    CArticWrkBlk* blk = evnt ? evnt->GetOwner() : nullptr;
    CArticWrk* wrk = WrkOfBlk(blk);
    if (evnt && blk && wrk) {
        hi = lo = GetContCcLevelWrk(blk, t1, number);
        VisitAreaCc(wrk, evnt, t1, t2, number, [&](CArticWrkEvnt* e, bool) {
            ex = 1;
            const double v = CcValueOf(e);
            if (v > hi) hi = v;
            if (v < lo) lo = v;
            return true;
        });
        failed = false;
    }
    if (exist) *exist = ex;
    if (max) *max = hi;
    if (min) *min = lo;
    return failed || hi < 0.0 || hi > 127.0 || lo < 0.0 || lo > 127.0 ? 1 : 0;
}

int CArticWrkUtil::GetAreaCcNonSycle(CArticWrkEvnt* evnt, INT64 t1, INT64 t2, BYTE number, int* direction) {
    if (direction) *direction = 3;
    CArticWrkEvntList list;
    int rc = GetAreaCc(evnt, t1, t2, number, &list);
    if (rc == 0) rc = SortByTime(&list);
    CArticWrkBlk* blk = evnt ? evnt->GetOwner() : nullptr;
    if (blk) {
        std::vector<double> values;
        for (POSITION p = list.GetHeadPosition(); p;) {
            CArticWrkEvnt* e = list.GetNext(p);
            if (e) values.push_back(CcValueOf(e));
        }
        if (direction) *direction = Direction(GetContCcLevelWrk(blk, t1, number), values);
    }
    list.RemoveAll();
    return rc;
}

// ---- Entry operations

int CArticWrkUtil::CreContCcCrv(CArticWrk* wrk, CArticWrkBlk* blk, BYTE mode, BYTE keepEnd, BYTE stretch,
                                BYTE centre, INT64 T1, INT64 T2, INT64 T3, BYTE status, BYTE number, short from,
                                short to, signed char curve, WORD step, POSITION near) {
    int rc = 1;
    if (mode == 0)
        rc = ConvToWrkForContCcReplace(wrk, blk, mode, keepEnd, stretch, centre, T1, T2, T3, status, number, from,
                                       to, curve, step, near);
    else if (mode == 1)
        rc = ConvToWrkForContCcAdd(wrk, blk, mode, keepEnd, stretch, centre, T1, T2, T3, status, number, from, to,
                                   curve, step, near);
    if (rc == 0) return 0;
    ReportErr(kPhase1, "指定した時間にCcｶｰﾌﾞを作成するための情報に誤りがある。", "CArticWrkUtil::CreContCcCrv", "");
    return rc;
}

int CArticWrkUtil::CreContCcCrvI(CArticWrk* wrk, CArticWrkBlk* blk, BYTE mode, BYTE keepEnd, BYTE stretch,
                                 BYTE centre, INT64 T0, INT64 T1, INT64 T2, INT64 T3, BYTE status, BYTE number,
                                 short from, short to, signed char curve, WORD step, POSITION near) {
    int rc = 1;
    if (T0 == T1) {
        if (mode == 0)
            rc = ConvToWrkForContCcReplace(wrk, blk, mode, keepEnd, stretch, centre, T1, T2, T3, status, number,
                                           from, to, curve, step, near);
        else if (mode == 1)
            rc = ConvToWrkForContCcAdd(wrk, blk, mode, keepEnd, stretch, centre, T1, T2, T3, status, number, from,
                                       to, curve, step, near);
    } else if (mode == 0) {
        rc = ConvToWrkForContCcReplaceI(wrk, blk, mode, keepEnd, stretch, centre, T0, T1, T2, T3, status, number,
                                        from, to, curve, step, near);
    } else if (mode == 1) {
        rc = ConvToWrkForContCcAddI(wrk, blk, mode, keepEnd, stretch, centre, T0, T1, T2, T3, status, number, from,
                                    to, curve, step, near);
    }
    if (rc == 0) return 0;
    ReportErr(kPhase1, "指定した時間にCcｶｰﾌﾞを作成するための情報に誤りがある。", "CArticWrkUtil::CreContCcCrvI", "");
    return rc;
}

int CArticWrkUtil::CcTimeRelAreaFix(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* list, INT64 T1,
                                    INT64 T2, BYTE status, BYTE number, WORD mag, signed char add, BYTE timeMode,
                                    BYTE levelType, BYTE startLevel, BYTE endLevel) {
    int rc = 1;
    if (wrk && blk && list) {
        if (list->IsEmpty())
            rc = ConvToWrkForNoEvnt(wrk, blk, list, T1, T2, status, number, mag, add, timeMode, levelType,
                                    startLevel);
        else
            rc = ConvToWrkForSomeEvnt(wrk, blk, list, T1, T2, status, number, mag, add, timeMode, levelType,
                                      startLevel, endLevel);
    }
    if (rc == 0) return 0;
    ReportErr(kPhase1, "指定した時間内のｲﾍﾞﾝﾄに対してCcの値を変更する際にｴﾗｰが発生した。",
              "CArticWrkUtil::CcTimeRelAreaFix", "");
    return rc;
}

int CArticWrkUtil::ContCcTimeRelFix(CArticWrk* wrk, CArticWrkBlk* blk, INT64 T1, INT64 T2, BYTE type,
                                    BYTE levelType, BYTE number, WORD mag, signed char add) {
    if (!wrk || !blk || !blk->GetEvntList()) return 1;
    CArticWrkEvntList* events = blk->GetEvntList();
    LONG prevT2 = 0;
    CArticWrkEvnt* atT2 = nullptr;
    if (type == 1) {
        T2 = GetNearNoteOnTime(events, GetNearNoteOffTime(events, T1, 2), 3);
        if (T2 == kWrkNoTime) {
            type = 0;
        } else {
            if (T2 < 0) T2 = 0;
            if (CheckSameTimeEvnt(events, T2, midi::kControlChange, number, &prevT2, &atT2) == 0) atT2 = nullptr;
        }
    }
    LONG prevT1 = 0;
    CArticWrkEvnt* atT1 = nullptr;
    CArticWrkEvnt* e = nullptr;
    if (CheckSameTimeEvnt(events, T1, midi::kControlChange, number, &prevT1, &atT1) == 0 &&
        NewCc(wrk, blk, T1, number, BYTE(prevT1), &e) == 0 && e) {
        blk->Sort(e, 1);
        e->SetCreate(1);
    }
    if (type == 1) {
        // The level in force before the change returns at its end.
        if (atT2) {
            SetCcValue(atT2, prevT2);
        } else if (NewCc(wrk, blk, T2, number, BYTE(prevT2), &e) == 0 && e) {
            blk->Sort(e, 1);
            e->SetCreate(1);
        }
    }
    const INT64 end = T2 < 2 ? 0 : T2 - 1;
    CArticWrkEvntList list;
    CopyEvntList(events, &list, midi::kControlChange, number, T1, end, 0);
    MagAddEvntList(&list, T1, end, mag, add, levelType);
    list.RemoveAll();
    return 0;
}

int CArticWrkUtil::ContCcTimeRelCrv(CArticWrk* wrk, CArticWrkBlk* blk, INT64 T1, INT64 T2, BYTE status,
                                    BYTE number, signed char from, signed char to, signed char curve, WORD step,
                                    CArticWrkEvntList* afterList) {
    int rc = 1;
    if (wrk && blk) {
        if (T1 >= T2) return 1;
        CArticWrkEvntList existing, curveList;
        rc = CreOrigWrkEvntList(wrk, blk, &existing, T1, T2, status, number);
        if (rc == 0) rc = CreCrvWrkEvntList(wrk, blk, &existing, &curveList, T1, T2, status, number, from, to, curve,
                                            step);
        if (rc == 0) rc = AddCrvEvnt(blk, &existing, &curveList, T2);
        if (rc == 0) rc = MagAddEvntList(afterList, number, to);
        existing.RemoveAll();
        FreeUnplaced(curveList);
    }
    if (rc == 0) return 0;
    ReportErr(kPhase1, "加算値とｶｰﾌﾞを与えてCcｲﾍﾞﾝﾄを追加する際にｴﾗｰが発生した。", "CArticWrkUtil::ContCcTimeRelCrv",
              "");
    return rc;
}

int CArticWrkUtil::CreCrvWrkEvntList(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* existList,
                                     CArticWrkEvntList* curveList, INT64 T1, INT64 T2, BYTE status, BYTE number,
                                     signed char from, signed char to, signed char curve, WORD step) {
    if (!wrk || !blk || !existList || !curveList) return 1;
    // A step of 0 ticks would never leave T1.
    if (step == 0) return 1;
    const INT64 len = T2 - T1;
    const LONG delta = LONG(to) - from;
    auto add = [&](INT64 t) -> int {
        CArticWrkEvnt* e = nullptr;
        int rc = CreateWrkEvnt(wrk, blk, &e);
        if (rc != 0 || !e) return rc == 0 ? -1 : rc;
        e->SetStatus(status);
        e->SetTime(t, 1);
        e->SetPost1(number);
        e->SetPost2(BYTE(CalcCrvLevel(t - T1, len, delta, from, curve)));
        e->SetCreate(1);
        curveList->AddTail(e);
        return 0;
    };
    return CurveGridPoints(existList, T1, T2, step, add);
}

int CArticWrkUtil::AddCrvEvnt(CArticWrkBlk* blk, CArticWrkEvntList* existList, CArticWrkEvntList* curveList,
                              INT64 /*ignored*/) {
    if (!blk || !existList || !curveList) return 1;
    // Curve points hold bare offsets; those past the existing data continue
    // from the last existing value.
    MergeCurve(
        blk, existList, curveList, LONG(0), LONG(0), [](const CArticWrkEvnt* e) { return LONG(CcValueOf(e)); },
        [](const CArticWrkEvnt* e) { return LONG(static_cast<signed char>(e->GetPost2())); },
        [](CArticWrkEvnt* e, LONG exist, LONG offset) { SetCcValue(e, INT64(exist) + offset); },
        [](CArticWrkEvnt*) {}, CurveMergeEnds());
    return 0;
}
