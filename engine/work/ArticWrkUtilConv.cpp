// Block conversion writers of CArticWrkUtil: a relative curve added to the
// pitch bend or one controller of a span, or replacing the span's data, in a
// fixed pipeline (collect the existing events with pinned ends, build the
// curve, stretch it where it is flat, give it a point at every existing time,
// merge); and the area writers that scale listed controller events.
#include <vector>

#include "engine/work/ArticWrkUtil.h"
#include "engine/work/ArticWrkUtilContImpl.h"
#include "platform/MidiNumbers.h"

using namespace wrkcont;

namespace {

// Gives the offset a centred curve is measured from: 64 when centre is set, else 0. With centre
// set, a curve level of 10 is stored as 74, and the readers subtract 64 again before comparing or
// merging.
LONG CentreOf(BYTE centre) { return centre ? 64 : 0; }

// A new controller event of blk at time holding a working level.
int NewLevelEvnt(CArticWrk* wrk, CArticWrkBlk* blk, INT64 time, BYTE status, BYTE number, INT64 level,
                 CArticWrkEvnt** out) {
    // Only builds the event and does not put it in the block's list. On a failed creation the
    // error code comes back and *out is left as the creation left it.
    int rc = CArticWrkUtil::CreateWrkEvnt(wrk, blk, out);
    if (rc != 0) return rc;
    (*out)->SetStatus(status);
    (*out)->SetTime(time, 1);
    (*out)->SetPost1(number);
    // The working level is clamped to -32768..32767 by SetLevel, so it can go past 0..127 until
    // SetCcValue turns it back into a controller value.
    SetLevel(*out, level);
    return 0;
}

// Existing controller events carry working levels while a writer runs; a
// writer that stops before its merge puts their values back, so the block's
// controllers never read as 0 afterwards.
void RestoreLevels(CArticWrkEvntList& list) {
    // Each event's working level becomes its Post2 value again, clamped to 0..127, with the level
    // byte cleared. For example, a level of 130 reads back as 127 and a level of -5 as 0.
    for (POSITION p = list.GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list.GetNext(p);
        if (e) SetCcValue(e, LevelOf(e));
    }
}

// The stretch flags of a curve (stretch 1 automatic, 2 both ends).
void StretchFlags(BYTE stretch, BYTE forceStart, short from, signed char curve, INT64 T2, INT64 T3, int* start,
                  int* end) {
    *start = *end = 0;
    // Mode 1 stretches the start of a curve that begins at 0 and rises, or any curve when
    // forceStart is 1. It stretches the end of a curve that begins at 0 and falls, or whenever T2
    // and T3 differ. Any stretch value other than 1 or 2 leaves both flags 0.
    if (stretch == 1) {
        *start = (from == 0 && curve > 0) || forceStart == 1;
        *end = (from == 0 && curve < 0) || T2 != T3;
    } else if (stretch == 2) {
        *start = *end = 1;
    }
}

// Removes the flat parts of a curve: the points from the first that leaves
// `from` (start) to the first that reaches `to` (end) are stretched over T1
// to T2, the others go. value(e) gives the compared value or false for
// events of another kind.
template <class Value>
int StretchCurve(CArticWrkEvntList* list, INT64 T1, INT64 T2, short from, short to, int stretchStart,
                 int stretchEnd, Value value) {
    // A missing list is an error only when some stretching was asked for.
    if (!list) return stretchStart || stretchEnd ? 1 : 0;
    if (!stretchStart && !stretchEnd) return 0;
    INT64 start = T1, end = T2;
    bool startFound = false, endFound = false;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        INT64 v = 0;
        if (!e || !value(e, &v)) continue;
        // The start is the first point that moves past `from` towards `to`. For example, with from
        // 0 and to 100 it is the first value above 0, and with from 100 and to 0 it is the first
        // value below 100.
        if (stretchStart && !startFound && ((from < to && v > from) || (from > to && v < from))) {
            start = e->GetTime();
            startFound = true;
        }
        // The end is the first point that reaches or passes `to`. When from equals to, neither
        // test can hold, so start and end stay at T1 and T2.
        if (stretchEnd && !endFound && ((from < to && v >= to) || (from > to && v <= to))) {
            end = e->GetTime();
            endFound = true;
        }
    }
    // Nothing changes when the flat parts already fill the span, or when the end found is not
    // after the start.
    if ((start == T1 && end == T2) || end - start <= 0) return 0;
    // A worked example: with T1=0, T2=100, start=20 and end=70 the scale is 2. A point at 45 moves
    // to (45-20)*2+0.5, rounded, which is 50. A point at 70 moves to 100.
    const double scale = double(T2 - T1) / double(end - start);
    for (POSITION p = list->GetHeadPosition(); p;) {
        POSITION at = p;
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        const INT64 t = e->GetTime();
        if (t >= start && t <= end) {
            e->SetTime(T1 + DoubleToInt64(double(t - start) * scale + 0.5), 1);
        } else {
            // Points outside start..end are curve points that the list alone holds, so they are
            // unlinked and destroyed here.
            list->RemoveAt(at);
            delete e;
        }
    }
    return 0;
}

// Gives the curve a point at every existing time: cur follows the curve
// (through curveValue) and make(t, cur) builds the missing point.
template <class CurveValue, class Make>
int PointAtExistingTimes(CArticWrkEvntList* existList, CArticWrkEvntList* curveList, LONG from, CurveValue curveValue,
                         Make make) {
    // cur holds the curve value in force, starting at `from`. Both lists must be in time order,
    // because the curve cursor only moves forward.
    LONG cur = from;
    Cursor crv(curveList);
    for (POSITION p = existList->GetHeadPosition(); p;) {
        CArticWrkEvnt* x = existList->GetNext(p);
        if (!x) continue;
        const INT64 t = x->GetTime();
        // Steps over curve points earlier than this existing time, so that cur becomes the value
        // of the last one passed.
        while (crv.evnt && crv.evnt->GetTime() < t) {
            cur = curveValue(crv.evnt);
            crv.Advance();
        }
        // A curve point already stands at this time, so no point is added and cur takes that
        // point's value.
        if (crv.evnt && crv.evnt->GetTime() == t) {
            cur = curveValue(crv.evnt);
            continue;
        }
        CArticWrkEvnt* e = nullptr;
        int rc = make(t, cur, &e);
        if (rc != 0) return rc;
        // A creation that succeeds without an event adds nothing here, and the walk goes on.
        if (!e) continue;
        // Inserting before the next curve point keeps curveList in time order.
        if (crv.evnt)
            curveList->InsertBefore(crv.at, e);
        else
            curveList->AddTail(e);
    }
    return 0;
}

// The points of a curve from T1 to T2 every step ticks and at T2; make(t)
// builds one point. 0, or the first failing creation's code.
template <class Make>
int CurvePoints(CArticWrkEvntList* curveList, INT64 T1, INT64 T2, WORD step, Make make) {
    // A step of 0 ticks would never leave T1.
    if (step == 0) return 1;
    // A worked example: with T1=0, T2=10 and step 4 the points fall at 0, 4 and 8. The loop breaks
    // because 10-8 < 4, and the last point goes at 10. When T2 is before T1, only the point at T2
    // is made.
    if (T2 >= T1) {
        for (INT64 t = T1;; t += step) {
            CArticWrkEvnt* e = nullptr;
            int rc = make(t, &e);
            // A creation that fails, or that gives no event, ends the list there. A null event
            // returns 0, so the curve is simply cut short.
            if (rc != 0 || !e) return rc;
            curveList->AddTail(e);
            if (t == T2) return 0;
            // The gap is taken as unsigned, and t never passes T2 here, so the difference is never
            // negative. The loop ends before t + step could step over T2.
            if (uint64_t(T2) - uint64_t(t) < step) break;
        }
    }
    CArticWrkEvnt* e = nullptr;
    int rc = make(T2, &e);
    if (rc != 0 || !e) return rc;
    curveList->AddTail(e);
    return 0;
}

// Removes the events of one kind from T1 to Tmax and pins value 0 at both
// ends; the walks start at near (see CrePitchCrv) when given.
int ClearSpan(CArticWrk* wrk, CArticWrkBlk* blk, INT64 T1, INT64 Tmax, BYTE status, BYTE number, bool bend,
              POSITION near) {
    // The pitch-bend path deletes bends whatever their number (0 is passed) and then pins 0 with
    // CrePbTime. The controller path deletes only the given number and pins 0 with CreContCcTime.
    CArticWrkEvntList* events = blk->GetEvntList();
    int rc = CArticWrkUtil::DelEvntList(events, T1, Tmax, status, bend ? 0 : number, near);
    if (bend) {
        // When the status is pitch bend and the span is not inverted, the span delete has already
        // removed the bends at both ends. In that case the two DelPbTime walks are skipped.
        const bool gone = rc == 0 && status == midi::kPitchBend && SpanBendsGone(events, T1, Tmax);
        if (rc == 0 && !gone) rc = CArticWrkUtil::DelPbTime(events, T1, near);
        if (rc == 0 && !gone) rc = CArticWrkUtil::DelPbTime(events, Tmax, near);
        // The zero bends at T1 and Tmax give the following add a flat base to add onto.
        if (rc == 0) rc = CArticWrkUtil::CrePbTime(wrk, blk, T1, 0, 0, near);
        if (rc == 0) rc = CArticWrkUtil::CrePbTime(wrk, blk, Tmax, 0, 0, near);
    } else {
        if (rc == 0) rc = CArticWrkUtil::CreContCcTime(wrk, blk, T1, number, 0, near);
        if (rc == 0) rc = CArticWrkUtil::CreContCcTime(wrk, blk, Tmax, number, 0, near);
    }
    return rc;
}

int PitchAdd(CArticWrk* wrk, CArticWrkBlk* blk, BYTE keepEnd, BYTE stretch, BYTE forceStart, INT64 T0, INT64 T1,
             INT64 T2, INT64 T3, BYTE status, short from, short to, signed char curve, WORD step, POSITION near) {
    // An empty or inverted span (T1 >= T2) is refused before any event is touched.
    if (!blk) return 1;
    if (T1 >= T2) return 1;
    CArticWrkEvntList existing, curveList;
    int rc = CArticWrkUtil::CrePitchOrigEvntList(wrk, blk, &existing, T0, T2, T3, status, near);
    if (rc == 0)
        rc = CArticWrkUtil::CrePitchCrvEvntList(wrk, blk, stretch, forceStart, &existing, &curveList, T1, T2, T3,
                                                status, from, to, curve, step);
    if (rc == 0) rc = CArticWrkUtil::AddPitchCrvEvnt(blk, &existing, &curveList, keepEnd, T2, T3, near);
    // The existing list only borrows events of the block, so it is emptied without deleting them.
    existing.RemoveAll();
    // Curve points that reached the block in the merge survive, because they have a position.
    // Points left behind by a failed step are deleted here.
    FreeUnplaced(curveList);
    return rc;
}

// Follows the same steps as PitchAdd. The existing controllers are switched to working levels
// while they are gathered, so a run that fails before the merge finishes must give them their
// values back.
int CcAdd(CArticWrk* wrk, CArticWrkBlk* blk, BYTE keepEnd, BYTE stretch, BYTE forceStart, BYTE centre, INT64 T0,
          INT64 T1, INT64 T2, INT64 T3, BYTE status, BYTE number, short from, short to, signed char curve,
          WORD step, POSITION near) {
    if (!blk) return 1;
    if (T1 >= T2) return 1;
    CArticWrkEvntList existing, curveList;
    bool merged = false;
    int rc = CArticWrkUtil::CreContCcOrigEvntList(wrk, blk, &existing, centre, T0, T2, T3, status, number, near);
    if (rc == 0)
        rc = CArticWrkUtil::CreContCcCrvEvntList(wrk, blk, stretch, forceStart, centre, &existing, &curveList, T1,
                                                 T2, T3, status, number, from, to, curve, step);
    if (rc == 0) {
        rc = CArticWrkUtil::AddContCcCrvEvnt(blk, &existing, &curveList, keepEnd, centre, T2, T3, near);
        merged = rc == 0;
    }
    // Until the merge succeeds, the existing events still hold working levels instead of
    // controller values.
    if (!merged) RestoreLevels(existing);
    existing.RemoveAll();
    FreeUnplaced(curveList);
    return rc;
}

}  // namespace

// ---- Curve writers

int CArticWrkUtil::ConvToWrkForAdd(CArticWrk* wrk, CArticWrkBlk* blk, BYTE /*mode*/, BYTE keepEnd, BYTE stretch,
                                   INT64 T1, INT64 T2, INT64 T3, BYTE status, short from, short to, signed char curve,
                                   WORD step, POSITION near) {
    // The plain add collects the existing data from T1 (T0 = T1) and does not force a stretched
    // start. mode is not used.
    return PitchAdd(wrk, blk, keepEnd, stretch, 0, T1, T1, T2, T3, status, from, to, curve, step, near);
}

int CArticWrkUtil::ConvToWrkForAddI(CArticWrk* wrk, CArticWrkBlk* blk, BYTE /*mode*/, BYTE keepEnd, BYTE stretch,
                                    INT64 T0, INT64 T1, INT64 T2, INT64 T3, BYTE status, short from, short to,
                                    signed char curve, WORD step, POSITION near) {
    return PitchAdd(wrk, blk, keepEnd, stretch, 1, T0, T1, T2, T3, status, from, to, curve, step, near);
}

int CArticWrkUtil::ConvToWrkForReplace(CArticWrk* wrk, CArticWrkBlk* blk, BYTE mode, BYTE keepEnd, BYTE stretch,
                                       INT64 T1, INT64 T2, INT64 T3, BYTE status, short from, short to,
                                       signed char curve, WORD step, POSITION near) {
    // Replacing clears the span to 0 first and then adds the curve onto that zero base.
    if (!blk || !blk->GetEvntList()) return 1;
    // The add below refuses an empty span; the span's data must not be wiped first.
    if (T1 >= T2) return 1;
    // The clear reaches the later of T2 and T3, the same span end that the add gathers to.
    int rc = ClearSpan(wrk, blk, T1, T2 > T3 ? T2 : T3, status, 0, true, near);
    if (rc == 0)
        rc = ConvToWrkForAdd(wrk, blk, mode, keepEnd, stretch, T1, T2, T3, status, from, to, curve, step, near);
    return rc;
}

int CArticWrkUtil::ConvToWrkForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, BYTE mode, BYTE keepEnd, BYTE stretch,
                                        INT64 T0, INT64 T1, INT64 T2, INT64 T3, BYTE status, short from, short to,
                                        signed char curve, WORD step, POSITION near) {
    if (!blk || !blk->GetEvntList()) return 1;
    if (T1 >= T2) return 1;
    int rc = ClearSpan(wrk, blk, T0, T2 > T3 ? T2 : T3, status, 0, true, near);
    if (rc == 0)
        rc = ConvToWrkForAddI(wrk, blk, mode, keepEnd, stretch, T0, T1, T2, T3, status, from, to, curve, step, near);
    return rc;
}

int CArticWrkUtil::ConvToWrkForContCcAdd(CArticWrk* wrk, CArticWrkBlk* blk, BYTE /*mode*/, BYTE keepEnd,
                                         BYTE stretch, BYTE centre, INT64 T1, INT64 T2, INT64 T3, BYTE status,
                                         BYTE number, short from, short to, signed char curve, WORD step,
                                         POSITION near) {
    return CcAdd(wrk, blk, keepEnd, stretch, 0, centre, T1, T1, T2, T3, status, number, from, to, curve, step,
                 near);
}

int CArticWrkUtil::ConvToWrkForContCcAddI(CArticWrk* wrk, CArticWrkBlk* blk, BYTE /*mode*/, BYTE keepEnd,
                                          BYTE stretch, BYTE centre, INT64 T0, INT64 T1, INT64 T2, INT64 T3,
                                          BYTE status, BYTE number, short from, short to, signed char curve,
                                          WORD step, POSITION near) {
    return CcAdd(wrk, blk, keepEnd, stretch, 1, centre, T0, T1, T2, T3, status, number, from, to, curve, step,
                 near);
}

int CArticWrkUtil::ConvToWrkForContCcReplace(CArticWrk* wrk, CArticWrkBlk* blk, BYTE mode, BYTE keepEnd,
                                             BYTE stretch, BYTE centre, INT64 T1, INT64 T2, INT64 T3, BYTE status,
                                             BYTE number, short from, short to, signed char curve, WORD step,
                                             POSITION near) {
    if (!blk || !blk->GetEvntList()) return 1;
    if (T1 >= T2) return 1;
    // For controllers, the clear removes only this controller number and pins 0 at both ends.
    int rc = ClearSpan(wrk, blk, T1, T2 > T3 ? T2 : T3, status, number, false, near);
    if (rc == 0)
        rc = ConvToWrkForContCcAdd(wrk, blk, mode, keepEnd, stretch, centre, T1, T2, T3, status, number, from, to,
                                   curve, step, near);
    return rc;
}

int CArticWrkUtil::ConvToWrkForContCcReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, BYTE mode, BYTE keepEnd,
                                              BYTE stretch, BYTE centre, INT64 T0, INT64 T1, INT64 T2, INT64 T3,
                                              BYTE status, BYTE number, short from, short to, signed char curve,
                                              WORD step, POSITION near) {
    if (!blk || !blk->GetEvntList()) return 1;
    if (T1 >= T2) return 1;
    int rc = ClearSpan(wrk, blk, T0, T2 > T3 ? T2 : T3, status, number, false, near);
    if (rc == 0)
        rc = ConvToWrkForContCcAddI(wrk, blk, mode, keepEnd, stretch, centre, T0, T1, T2, T3, status, number, from,
                                    to, curve, step, near);
    return rc;
}

// ---- Pitch-bend list builders

int CArticWrkUtil::CrePitchOrigEvntList(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* list, INT64 T1,
                                        INT64 T2, INT64 T3, BYTE status, POSITION near) {
    // Collects the bends from T1 to the later of T2 and T3. A missing end gets a new bend
    // repeating the value in force there, or 0 when no bend comes before it.
    if (status != midi::kPitchBend) return 1;
    if (!wrk || !blk || !list || !blk->GetEvntList()) return 1;
    const INT64 tmax = T2 > T3 ? T2 : T3;
    return GatherAreaWithEnds(
        blk, list, T1, tmax, LONG(0), IsBend, BendOf,
        [&](INT64 t, LONG value, CArticWrkEvnt** out) { return NewBendEvnt(wrk, blk, t, value, out); }, near);
}

int CArticWrkUtil::CreatePitchCrvEvntList(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* curveList, INT64 T1,
                                          INT64 T2, INT64 /*T3*/, BYTE status, short from, short to,
                                          signed char curve, WORD step) {
    if (!wrk || !blk || !curveList) return 1;
    // len and delta feed CalcPitchCrvLevel. Each point's level is computed from its offset after
    // T1, and SetBend clamps the result to -8192..8191.
    const INT64 len = T2 - T1;
    const LONG delta = LONG(to) - from;
    return CurvePoints(curveList, T1, T2, step, [&](INT64 t, CArticWrkEvnt** out) {
        int rc = CreateWrkEvnt(wrk, blk, out);
        if (rc != 0 || !*out) return rc;
        (*out)->SetStatus(status);
        (*out)->SetTime(t, 1);
        SetBend(*out, CalcPitchCrvLevel(t - T1, len, delta, from, curve));
        (*out)->SetCreate(1);
        return 0;
    });
}

int CArticWrkUtil::CrePitchCrvEvntList(CArticWrk* wrk, CArticWrkBlk* blk, BYTE stretch, BYTE forceStart,
                                       CArticWrkEvntList* existList, CArticWrkEvntList* curveList, INT64 T1, INT64 T2,
                                       INT64 T3, BYTE status, short from, short to, signed char curve, WORD step) {
    // The stretch flags are worked out even when creation failed, but neither later step runs
    // then.
    int rc = CreatePitchCrvEvntList(wrk, blk, curveList, T1, T2, T3, status, from, to, curve, step);
    int stretchStart = 0, stretchEnd = 0;
    StretchFlags(stretch, forceStart, from, curve, T2, T3, &stretchStart, &stretchEnd);
    if (rc == 0) rc = MagPitchCrvEvntList(curveList, T1, T2, from, to, stretchStart, stretchEnd);
    if (rc == 0) rc = ModPitchCrvEvntList(wrk, blk, existList, curveList, from, to);
    return rc;
}

int CArticWrkUtil::MagPitchCrvEvntList(CArticWrkEvntList* curveList, INT64 T1, INT64 T2, short from, short to,
                                       int stretchStart, int stretchEnd) {
    return StretchCurve(curveList, T1, T2, from, to, stretchStart, stretchEnd, [](CArticWrkEvnt* e, INT64* v) {
        // Accepts a pitch bend of any channel, since only the status high nibble is compared.
        if ((e->GetStatus() & 0xF0) != midi::kPitchBend) return false;
        *v = BendOf(e);
        return true;
    });
}

int CArticWrkUtil::ModPitchCrvEvntList(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* existList,
                                       CArticWrkEvntList* curveList, short from, short /*to*/) {
    if (!wrk || !blk || !existList || !curveList) return 1;
    // A missing point repeats the curve value in force at that existing time, so the curve keeps
    // its shape while every existing time gets a partner.
    return PointAtExistingTimes(
        existList, curveList, from, [](const CArticWrkEvnt* e) { return BendOf(e); },
        [&](INT64 t, LONG cur, CArticWrkEvnt** out) { return NewBendEvnt(wrk, blk, t, cur, out); });
}

// ---- Controller list builders

int CArticWrkUtil::CreContCcOrigEvntList(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* list, BYTE /*centre*/,
                                         INT64 T1, INT64 T2, INT64 T3, BYTE status, BYTE number, POSITION near) {
    // The value in force before any controller of this number is its default value.
    if (!wrk || !blk || !list || status != midi::kControlChange || !blk->GetEvntList()) return 1;
    // The span's controllers (of any channel) take their values as working
    // levels; the ends made hold levels from the start.
    return GatherAreaWithEnds(
        blk, list, T1, T2 > T3 ? T2 : T3, LONG(CArticUtil::GetDefaultContVal(number)),
        [number](const CArticWrkEvnt* e) { return IsCcNibble(e, number); },
        [](const CArticWrkEvnt* e) { return LONG(e->GetPost2()); },
        [&](INT64 t, LONG value, CArticWrkEvnt** out) {
            return NewLevelEvnt(wrk, blk, t, midi::kControlChange, number, value, out);
        },
        near, [](CArticWrkEvnt* e) { SetLevel(e, e->GetPost2()); });
}

int CArticWrkUtil::CreateContCcCrvEvntList(CArticWrk* wrk, CArticWrkBlk* blk, BYTE centre,
                                           CArticWrkEvntList* curveList, INT64 T1, INT64 T2, INT64 /*T3*/,
                                           BYTE status, BYTE number, short from, short to, signed char curve,
                                           WORD step) {
    // The controller curve only accepts a control-change status.
    if (status != midi::kControlChange) return 1;
    if (!wrk || !blk || !curveList) return 1;
    const INT64 len = T2 - T1;
    const LONG delta = LONG(to) - from;
    return CurvePoints(curveList, T1, T2, step, [&](INT64 t, CArticWrkEvnt** out) {
        // Each point's level is the computed curve level plus the centre offset. For example, with
        // centre set, a point of level 0 is stored as 64.
        const INT64 level = INT64(CalcCrvLevel(t - T1, len, delta, from, curve)) + CentreOf(centre);
        int rc = NewLevelEvnt(wrk, blk, t, midi::kControlChange, number, level, out);
        // Only the points of the step grid are marked as made by the curve. The points added later
        // for existing times are not marked.
        if (rc == 0 && *out) (*out)->SetCreate(1);
        return rc;
    });
}

int CArticWrkUtil::CreContCcCrvEvntList(CArticWrk* wrk, CArticWrkBlk* blk, BYTE stretch, BYTE forceStart,
                                        BYTE centre, CArticWrkEvntList* existList, CArticWrkEvntList* curveList,
                                        INT64 T1, INT64 T2, INT64 T3, BYTE status, BYTE number, short from, short to,
                                        signed char curve, WORD step) {
    int rc = CreateContCcCrvEvntList(wrk, blk, centre, curveList, T1, T2, T3, status, number, from, to, curve, step);
    int stretchStart = 0, stretchEnd = 0;
    StretchFlags(stretch, forceStart, from, curve, T2, T3, &stretchStart, &stretchEnd);
    if (rc == 0)
        rc = MagContCcCrvEvntList(curveList, centre, T1, T2, status, number, from, to, stretchStart, stretchEnd);
    if (rc == 0) rc = ModContCcCrvEvntList(wrk, blk, centre, existList, curveList, status, number, from, to);
    return rc;
}

int CArticWrkUtil::MagContCcCrvEvntList(CArticWrkEvntList* curveList, BYTE centre, INT64 T1, INT64 T2,
                                        BYTE /*status*/, BYTE number, short from, short to, int stretchStart,
                                        int stretchEnd) {
    // The centre offset is subtracted before comparing, so from and to are tested against the
    // curve's own relative values.
    return StretchCurve(curveList, T1, T2, from, to, stretchStart, stretchEnd, [&](CArticWrkEvnt* e, INT64* v) {
        if (!IsCcNibble(e, number)) return false;
        *v = INT64(LevelOf(e)) - CentreOf(centre);
        return true;
    });
}

int CArticWrkUtil::ModContCcCrvEvntList(CArticWrk* wrk, CArticWrkBlk* blk, BYTE centre, CArticWrkEvntList* existList,
                                        CArticWrkEvntList* curveList, BYTE status, BYTE number, short from,
                                        short /*to*/) {
    if (!wrk || !blk || !existList || !curveList) return 1;
    // The offset is subtracted when a value is tracked and added back when a point is made. A new
    // point therefore holds the curve value plus the same centre offset as its neighbours.
    const LONG offset = CentreOf(centre);
    return PointAtExistingTimes(
        existList, curveList, from, [&](const CArticWrkEvnt* e) { return LevelOf(e) - offset; },
        [&](INT64 t, LONG cur, CArticWrkEvnt** out) {
            return NewLevelEvnt(wrk, blk, t, status, number, INT64(offset) + cur, out);
        });
}

int CArticWrkUtil::AddContCcCrvEvnt(CArticWrkBlk* blk, CArticWrkEvntList* existList, CArticWrkEvntList* curveList,
                                    BYTE keepEnd, BYTE /*centre*/, INT64 t1, INT64 t2, POSITION near) {
    if (!blk || !existList || !curveList) return 1;
    // Both lists hold working levels: an existing event left as it is (a kept
    // end, or one past the curve) takes its own level back as its value, and
    // curve points past the existing data continue from the last existing one.
    CurveMergeEnds ends;
    ends.keepEnd = keepEnd != 0;
    // The protected end is the later of t1 and t2. CcAdd passes T2 and T3 here.
    ends.end = t1 > t2 ? t1 : t2;
    // Existing events past the last curve point get their own levels back as values, while curve
    // points past the existing data add their level to the last existing level. For example, an
    // existing level of 64 meeting a curve level of 10 becomes value 74, clamped to 0..127.
    ends.keepRest = true;
    ends.near = near;
    MergeCurve(
        blk, existList, curveList, LONG(0), LONG(0), LevelOf, LevelOf,
        [](CArticWrkEvnt* e, LONG exist, LONG curve) { SetCcValue(e, INT64(exist) + curve); },
        [](CArticWrkEvnt* e) { SetCcValue(e, LevelOf(e)); }, ends);
    // Once the three lists are not null, the merge cannot fail, so 0 is returned.
    return 0;
}

// ---- Area writers

namespace {

// A new scaled controller event at time (0 when negative under timeMode 1),
// into the block and marked as made by the expression.
int PutAreaEnd(CArticWrk* wrk, CArticWrkBlk* blk, INT64 time, BYTE status, BYTE number, BYTE value, BYTE timeMode) {
    // The event is sorted into the block from its tail (no near). It is marked as made after it
    // has been placed.
    CArticWrkEvnt* e = nullptr;
    int rc = CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e);
    if (rc != 0 || !e) return rc;
    e->SetStatus(status);
    // A negative time becomes 0 only under timeMode 1. Otherwise it is written as given.
    e->SetTime(timeMode == 1 && time < 0 ? 0 : time, 1);
    e->SetPost1(number);
    e->SetPost2(value);
    blk->Sort(e, 1);
    e->SetCreate(1);
    return 0;
}

BYTE Scaled(BYTE levelType, BYTE level, WORD mag, signed char add) {
    // The result of CalcMagLevel is clamped before it is cast to a byte. For example, 140 becomes
    // 127 and -3 becomes 0.
    return BYTE(Clamp<int>(CArticWrkUtil::CalcMagLevel(levelType, level, mag, add), 0, 127));
}

}  // namespace

int CArticWrkUtil::ConvToWrkForSomeEvnt(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* list, INT64 T1,
                                        INT64 T2, BYTE status, BYTE number, WORD mag, signed char add, BYTE timeMode,
                                        BYTE levelType, BYTE startLevel, BYTE endLevel) {
    // An empty list is refused. Only events with exactly this status (so this channel) and this
    // number are scaled.
    if (!wrk || !blk || !list || list->IsEmpty()) return 1;
    bool atStart = false, atEnd = false;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e || e->GetStatus() != status || e->GetPost1() != number) continue;
        _WRK_EVNT r;
        e->Get(r);
        r.Post2 = Scaled(levelType, r.Post2, mag, add);
        const bool isEnd = r.Time == T1 || r.Time == T2;
        atStart = atStart || r.Time == T1;
        atEnd = atEnd || r.Time == T2;
        // Only events at T1 or T2 have a negative time moved to 0 under timeMode 1.
        if (isEnd && timeMode == 1 && r.Time < 0) r.Time = 0;
        e->Set(r);
    }
    int rc = 0;
    // A missing start gets startLevel scaled in the same way. A missing end takes endLevel as
    // given, and no end is made when T2 is kWrkNoTime.
    if (!atStart) rc = PutAreaEnd(wrk, blk, T1, status, number, Scaled(levelType, startLevel, mag, add), timeMode);
    if (rc == 0 && !atEnd && T2 != kWrkNoTime) rc = PutAreaEnd(wrk, blk, T2, status, number, endLevel, timeMode);
    return rc;
}

// Writes only when the list is empty. A non-empty list returns 0 with nothing done, because
// ConvToWrkForSomeEvnt handles that case.
int CArticWrkUtil::ConvToWrkForNoEvnt(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* list, INT64 T1,
                                      INT64 T2, BYTE status, BYTE number, WORD mag, signed char add, BYTE timeMode,
                                      BYTE levelType, BYTE level) {
    if (!wrk || !blk || !list) return 1;
    if (!list->IsEmpty()) return 0;
    // The start event holds level scaled by mag and add, while the end event holds level
    // unchanged.
    int rc = PutAreaEnd(wrk, blk, T1, status, number, Scaled(levelType, level, mag, add), timeMode);
    if (rc == 0 && T2 != kWrkNoTime) rc = PutAreaEnd(wrk, blk, T2, status, number, level, timeMode);
    return rc;
}
