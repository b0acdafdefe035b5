/*
 * Turns control-change expression events into edits of work blocks' event lists: a value at a
 * measure position or its nearest note, fixes and curves over a measure area, curves and value
 * edits around each listed note, and a re-levelling window around each note. The position classes
 * find their block and times through Where and AreaOf. The note value edits reach the block only
 * through an ArticNoteValueOps table, whose lookup, delete, create and shift functions are bound
 * to one controller number. Every ConvToWrk returns 0 on success and reports a failure only when
 * no error kind is set yet.
 */
#include "engine/expressions/ArticExpStresCont.h"

#include <algorithm>

#include "engine/work/ArticTicks.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkUtil.h"
#include "platform/MidiNumbers.h"

using articticks::AddTicks;
using articticks::OffTime;

VX_IMPLEMENT_CLASS(CArticExpStresCont, CArticExpStres);
VX_IMPLEMENT_CLASS(CArticExpStresContCc, CArticExpStresCont);
VX_IMPLEMENT_CLASS(CArticExpStresContCcTime, CArticExpStresContCc);
VX_IMPLEMENT_CLASS(CArticExpStresContCcTimeRel, CArticExpStresContCcTime);
VX_IMPLEMENT_CLASS(CArticExpStresContCcNote, CArticExpStresContCc);
VX_IMPLEMENT_CLASS(CArticExpStresContCcTimeAbs, CArticExpStresContCcTime);
VX_IMPLEMENT_CLASS(CArticExpStresContCcTimeRelFix, CArticExpStresContCcTimeRel);
VX_IMPLEMENT_CLASS(CArticExpStresContCcTimeRelAreaFix, CArticExpStresContCcTimeRel);
VX_IMPLEMENT_CLASS(CArticExpStresContCcTimeRelCrv, CArticExpStresContCcTimeRel);
VX_IMPLEMENT_CLASS(CArticExpStresContCcNoteCrv, CArticExpStresContCcNote);
VX_IMPLEMENT_CLASS(CArticExpStresContCcNoteCreAbs, CArticExpStresContCcNote);
VX_IMPLEMENT_CLASS(CArticExpStresContCcNoteCreAbs2, CArticExpStresContCcNoteCreAbs);
VX_IMPLEMENT_CLASS(CArticExpStresContCcNoteCreRel, CArticExpStresContCcNote);
VX_IMPLEMENT_CLASS(CArticExpStresContCcNoteCreRel2, CArticExpStresContCcNoteCreRel);
VX_IMPLEMENT_CLASS(CArticExpOrgContCc, CArticExpEvnt);

namespace {

// The failure messages passed to DispErrMsg; each ConvToWrk picks one by its variant, and the
// texts are shown as they stand.
const char kCcAtTimeFailed[] = "指定時刻にCcを指定する際にｴﾗｰが発生した。";
const char kCcNearFailed[] = "近隣音符にCcを指定する際にｴﾗｰが発生した。";
const char kCcAreaFailed[] = "指定時刻の範囲内でCcを指定する際にｴﾗｰが発生した。";
const char kCcNearAreaFailed[] = "近隣音符の範囲内でCcを指定する際にｴﾗｰが発生した。";
const char kCcNoteEndAreaFailed[] = "近隣音符（終端off）の範囲内でCcを指定する際にｴﾗｰが発生した。";
const char kCcUnknownKind[] = "未対応の処理番号が指定されている。";
// Indexed by kind or variant; entry 2 is empty, and the curve class refuses variant 2 before it
// can reach a report.
const char* const kCcTypeMethods[] = {"ConvToWrk => CreWrkContCcType0", "ConvToWrk => CreWrkContCcType1", "",
                                      "ConvToWrk => CreWrkContCcType3"};

// Out-of-range values are pinned rather than wrapped, e.g. 130 gives 127 and -5 gives 0.
BYTE CcValue(int v) { return BYTE(std::clamp(v, 0, 127)); }
// Negative times, produced by negative offsets from early notes, are moved to 0.
INT64 CcNotNegative(INT64 t) { return t < 0 ? 0 : t; }
// The value in force at t, an event exactly at t included.
INT64 CcAtOrBefore(INT64 t) { return t >= kWrkNoTime ? t : t + 1; }

// A null block gives a null list, so the helpers never dereference the block themselves.
CArticWrkEvntList* CcEvents(CArticWrkBlk* blk) { return blk ? blk->GetEvntList() : nullptr; }

// Refuses a processing type the class has no form for, reported once: 1.
int RefuseKind(CArticExpEvnt* self, BYTE type) {
    if (self->GetErrKind() == 0) {
        CString detail;
        detail.Format("処理番号 = %u", unsigned(type));
        self->DispErrMsg(CArticExpEvnt::kPhase1Title, kCcUnknownKind, "ConvToWrk", detail);
    }
    return 1;
}

// The five Cc helpers below make up the ops table built by ArticCcOps; each uses only the number
// field of o.
BYTE CcValueAt(const ArticNoteValueOps& o, CArticWrkBlk* blk, INT64 t, POSITION near) {
    return CArticWrkUtil::GetFrontContVal(CcEvents(blk), CcAtOrBefore(t), o.number, near);
}
// A delete at one time is the area [t, t].
int CcDelAt(const ArticNoteValueOps& o, CArticWrkBlk* blk, INT64 t, POSITION near) {
    return CArticWrkUtil::DelContCcTimeArea(CcEvents(blk), t, t, o.number, near);
}
int CcCreAt(const ArticNoteValueOps& o, CArticWrk* wrk, CArticWrkBlk* blk, INT64 t, BYTE v, POSITION near) {
    return CArticWrkUtil::CreContCcTime(wrk, blk, t, o.number, v, near);
}
int CcDelArea(const ArticNoteValueOps& o, CArticWrkBlk* blk, INT64 t1, INT64 t2, POSITION near) {
    return CArticWrkUtil::DelContCcTimeArea(CcEvents(blk), t1, t2, o.number, near);
}
// The shift amount is narrowed to short before it reaches ShiftCcEvnt.
int CcShiftArea(const ArticNoteValueOps& o, CArticWrkBlk* blk, INT64 t1, INT64 t2, int add, POSITION near) {
    return CArticWrkUtil::ShiftCcEvnt(CcEvents(blk), o.number, t1, t2, short(add), near);
}

// The ContNo events of [t1, t2], in a list the caller owns.
void CcEventsIn(CArticWrkBlk* blk, BYTE number, INT64 t1, INT64 t2, CArticWrkEvntList& out) {
    // The walk stops at the first event after t2, which relies on the block's list being in time
    // order.
    for (POSITION p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        if (e->GetTime() > t2) break;
        // The status is masked with 0xF0 so that a control change on any channel matches; the
        // first data byte must equal number.
        if ((e->GetStatus() & 0xF0) == midi::kControlChange && e->GetPost1() == number && e->GetTime() >= t1)
            out.AddTail(e);
    }
}

}  // namespace

// Each flag is set when its type bit is clear, and S only applies to relative edits. E.g. type 5
// with relative true gives R false, C true, S false.
ArticNoteValueEdit ArticNoteValueEditOf(BYTE type, LONG time, bool relative, int value) {
    ArticNoteValueEdit edit;
    edit.time = time;
    edit.relative = relative;
    edit.value = value;
    edit.R = !(type & 1);
    edit.C = !(type & 2);
    edit.S = relative && !(type & 4);
    return edit;
}

// Binds the Cc helpers and the control-change status to one controller number.
ArticNoteValueOps ArticCcOps(BYTE number) {
    return {CcValueAt, CcDelAt, CcCreAt, CcDelArea, CcShiftArea, midi::kControlChange, number, 0};
}

// Edits one note's controller: it writes the new value at c = note start + time, then clears or
// shifts the events up to the next note n. With R, it also restores at n the level that was in
// force there before the edit. Returns 1 when the note has no owner, work data or event list,
// otherwise the first failing step's code.
int ArticNoteValueWork(const ArticNoteValueOps& ops, CArticWrkEvnt* note, const ArticNoteValueEdit& edit) {
    CArticWrkBlk* blk = note ? note->GetOwner() : nullptr;
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    if (!wrk || !blk->GetEvntList()) return 1;
    // The walks over the block start at the note (the edits stay near it);
    // the block's list is in time order.
    POSITION near = blk->LinkedPos(note);
    const INT64 start = note->GetTime();
    // The note time's low 32 bits are read as a signed LONG before the offset is added, e.g. start
    // 960 with time -120 gives c = 840.
    const INT64 c = CcNotNegative(INT64(LONG(uint32_t(start)) + edit.time));
    // The next note after the note's start (or, with TimeR, after the
    // reference), clamped at 0; no time when there is none.
    INT64 n = edit.useTimeR && edit.fromEnd ? OffTime(note) : start;
    int found = 0;
    // n is both the search start and the result; found tells whether a next note exists.
    CArticWrkUtil::GetNearNoteTime2(blk, 13, &n, &found, near);
    // Without a next note, the clearing and shifting areas below run to just before kWrkNoTime.
    if (!found) n = kWrkNoTime;
    else n = CcNotNegative(edit.useTimeR ? AddTicks(n, edit.timeR) : n);
    // Read before anything changes, so this is the level at n before the edit. It is used only
    // when R is set and a next note was found.
    const BYTE restoreVal = edit.R && found ? ops.valueAt(ops, blk, n, near) : 0;
    // A relative edit reads the level at c before the delete below, e.g. level 60 with value +10
    // writes 70.
    const BYTE newVal =
        edit.relative ? CcValue(ops.valueAt(ops, blk, c, near) + edit.value) : CcValue(edit.value);
    // The event at c is removed first, so the new value does not sit beside an older one at the
    // same time.
    if (int rc = ops.delAt(ops, blk, c, near)) return rc;
    if (int rc = ops.creAt(ops, wrk, blk, c, newVal, near)) return rc;
    if (!edit.R) {
        // Without restoring, the area stops at n - 1, so an event at the next note itself is kept.
        if (edit.C) return ops.delArea(ops, blk, c + 1, n - 1, near);
        if (edit.relative && edit.S) return ops.shiftArea(ops, blk, c + 1, n - 1, edit.value, near);
        return 0;
    }
    int rc = 0;
    if (edit.C) {
        // With restoring, the clear reaches n itself, because the restore value is written there
        // below.
        rc = ops.delArea(ops, blk, c + 1, n, near);
    } else {
        // The shift stops before n, and the old event at n is deleted so the restore can replace
        // it.
        if (edit.relative && edit.S) rc = ops.shiftArea(ops, blk, c + 1, n - 1, edit.value, near);
        if (rc == 0 && found) rc = ops.delAt(ops, blk, n, near);
    }
    // Nothing is written at n when no next note exists.
    if (rc == 0 && found) rc = ops.creAt(ops, wrk, blk, n, restoreVal, near);
    return rc;
}

// Runs the edit for each listed note that has an owner, and stops at the first failure. A null
// list, an empty list, or a list where every note is skipped gives 1.
int ArticNoteValueList(const ArticNoteValueOps& ops, const CArticWrkEvntList* notes, const ArticNoteValueEdit& edit) {
    if (!notes) return 1;
    int result = 1;
    for (POSITION p = notes->GetHeadPosition(); p;) {
        CArticWrkEvnt* note = notes->GetNext(p);
        if (!note || !note->GetOwner()) continue;
        if ((result = ArticNoteValueWork(ops, note, edit)) != 0) return result;
    }
    return result;
}

// ================================================================ Bases

CArticExpStresCont& CArticExpStresCont::operator=(const CArticExpStresCont& src) {
    CArticExpStres::operator=(src);
    return *this;
}

CArticExpStresContCc& CArticExpStresContCc::operator=(const CArticExpStresContCc& src) {
    CArticExpStresCont::operator=(src);
    m_ContNo = src.m_ContNo;
    return *this;
}

CArticExpStresContCcTime::CArticExpStresContCcTime(CArticExpBlk* owner, ULONG evntNo, BYTE type,
                                                   const CArticMeas* meas, BYTE contNo)
    : CArticExpStresContCc(owner, evntNo, nullptr, contNo), m_Type(type) {
    // With a null meas the position keeps its default.
    if (meas) m_Meas = *meas;
}

CArticExpStresContCcTime& CArticExpStresContCcTime::operator=(const CArticExpStresContCcTime& src) {
    CArticExpStresContCc::operator=(src);
    m_Type = src.m_Type;
    m_Meas = src.m_Meas;
    return *this;
}

// Resolves middle work block 0 and the time of m_Meas. It returns 1 when there is no owner, block
// work data or event list, otherwise GetTime's code.
int CArticExpStresContCcTime::Where(CArticWrkBlk** blk, CArticWrk** wrk, INT64* t) const {
    *blk = GetOwner() ? GetMidWrkBlk(0) : nullptr;
    *wrk = *blk ? (*blk)->GetWrk() : nullptr;
    if (!*wrk || !(*blk)->GetEvntList()) return 1;
    // A copy is passed because this method is const and GetTime takes a non-const pointer.
    CArticMeas meas = m_Meas;
    return CArticWrkUtil::GetTime(*wrk, 0, &meas, t);
}

CArticExpStresContCcTimeRel::CArticExpStresContCcTimeRel(CArticExpBlk* owner, ULONG evntNo, BYTE type,
                                                         const CArticMeas* meas, const CArticMeas* endMeas,
                                                         BYTE contNo)
    : CArticExpStresContCcTime(owner, evntNo, type, meas, contNo) {
    if (endMeas) m_EndMeas = *endMeas;
    // Event type 1 makes AreaOf take the end from m_EndMeas.
    SetEvntType(1);
}

CArticExpStresContCcTimeRel::CArticExpStresContCcTimeRel(CArticExpBlk* owner, ULONG evntNo, BYTE type,
                                                         const CArticMeas* meas, ULONG timeW, BYTE contNo)
    : CArticExpStresContCcTime(owner, evntNo, type, meas, contNo), m_TimeW(timeW) {
    // Event type 2 makes AreaOf take the end as the position plus m_TimeW.
    SetEvntType(2);
}

CArticExpStresContCcTimeRel& CArticExpStresContCcTimeRel::operator=(const CArticExpStresContCcTimeRel& src) {
    CArticExpStresContCcTime::operator=(src);
    m_EndMeas = src.m_EndMeas;
    m_TimeW = src.m_TimeW;
    return *this;
}

int CArticExpStresContCcTimeRel::AreaOf(int variant, bool moveOn, CArticWrkBlk** blk, CArticWrk** wrk,
                                        INT64* start, INT64* end) const {
    INT64 t = 0;
    if (int rc = Where(blk, wrk, &t)) return rc;
    // Checked after Where, so missing data still reports 1 before an event type without an area
    // gives -1; callers return 0 on a negative result.
    if (GetEvntType() != 1 && GetEvntType() != 2) return -1;
    bool moved = false;
    if (variant == 0) {
        *start = t;
        if (GetEvntType() == 2) {
            *end = AddTicks(t, INT64(m_TimeW));
        } else {
            CArticMeas endMeas = m_EndMeas;
            if (int rc = CArticWrkUtil::GetTime(*wrk, 0, &endMeas, end)) return rc;
        }
    } else {
        *start = t;
        CArticWrkUtil::GetNearNoteTime(*blk, 0, start);
        *start = CcNotNegative(*start);
        if (GetEvntType() == 2) {
            *end = AddTicks(t, INT64(m_TimeW));
        } else {
            // From the position: the next note start, or the next note end.
            *end = t;
            // The search starts at the position itself; with moveOn, the mode carries the extra
            // 100 and the flag below records that.
            const BYTE mode = BYTE((variant == 3 ? 14 : 11) + (moveOn ? 100 : 0));
            CArticWrkUtil::GetNearNoteTime(*blk, mode, end);
            moved = moveOn;
        }
    }
    // When moveOn was requested but not yet applied to the end, the end is searched again with
    // mode 120.
    if (moveOn && !moved) CArticWrkUtil::GetNearNoteTime(*blk, 120, end);
    return 0;
}

CArticExpStresContCcNote& CArticExpStresContCcNote::operator=(const CArticExpStresContCcNote& src) {
    CArticExpStresContCc::operator=(src);
    m_Type = src.m_Type;
    return *this;
}

ArticNoteValueEdit CArticExpStresContCcNote::EditOf(LONG time, bool relative, int value) const {
    return ArticNoteValueEditOf(GetType(), time, relative, value);
}

// endBit selects which type bit means the time reference is the note end.
ArticNoteValueEdit CArticExpStresContCcNote::WithTimeR(ArticNoteValueEdit edit, LONG timeR, BYTE endBit) const {
    edit.useTimeR = true;
    edit.timeR = timeR;
    edit.fromEnd = (GetType() & endBit) != 0;
    return edit;
}

int CArticExpStresContCcNote::RunValueEdit(const ArticNoteValueEdit& edit) {
    // Every failure, including a null or empty list, is reported with the same message.
    const int rc = ArticNoteValueList(ArticCcOps(MidiData(GetContNo())), GetWrkEvntList(), edit);
    if (rc != 0 && GetErrKind() == 0) DispErrMsg(kPhase1Title, kCcAtTimeFailed, "ConvToWrk => CreWrkContCc", "");
    return rc;
}

// ================================================================ At a position

CArticExpStresContCcTimeAbs& CArticExpStresContCcTimeAbs::operator=(const CArticExpStresContCcTimeAbs& src) {
    CArticExpStresContCcTime::operator=(src);
    m_ContVal = src.m_ContVal;
    return *this;
}

int CArticExpStresContCcTimeAbs::ConvToWrk() {
    const BYTE type = GetType();
    // Only type 0 (at the position) and type 1 (at the nearest note) are handled; other types are
    // refused.
    if (type > 1) return RefuseKind(this, type);
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    INT64 t = 0;
    int rc = Where(&blk, &wrk, &t);
    // This step runs only after Where succeeded, so blk is not null here; a block without notes is
    // a failure.
    if (rc == 0 && type == 1) {
        if (!blk->HaveNote()) rc = 1;
        else rc = CArticWrkUtil::GetNearNoteTime(blk, 0, &t);
        t = CcNotNegative(t);
    }
    // Values above 127 are written as 127.
    if (rc == 0) rc = CArticWrkUtil::CreContCcTime(wrk, blk, t, MidiData(GetContNo()), CcValue(m_ContVal));
    if (rc != 0 && GetErrKind() == 0)
        DispErrMsg(kPhase1Title, type == 0 ? kCcAtTimeFailed : kCcNearFailed, kCcTypeMethods[type], "");
    return rc;
}

CArticExpStresContCcTimeRelFix& CArticExpStresContCcTimeRelFix::operator=(
    const CArticExpStresContCcTimeRelFix& src) {
    CArticExpStresContCcTimeRel::operator=(src);
    m_Add = src.m_Add;
    return *this;
}

int CArticExpStresContCcTimeRelFix::ConvToWrk() {
    const BYTE type = GetType();
    // Bit 0 chooses the start: the position itself or its nearest note.
    const int kind = type & 1;
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    INT64 t = 0;
    // Missing data is a failure, reported like any other.
    int rc = Where(&blk, &wrk, &t);
    // GetCond is checked only after Where succeeded, so blk is not null here.
    if (rc == 0 && !blk->GetCond()) rc = 1;
    if (rc == 0) {
        INT64 start = t;
        if (kind) {
            CArticWrkUtil::GetNearNoteTime(blk, 0, &start);
            start = CcNotNegative(start);
        }
        // This end stays in force when bit 1 is set or no next note is found after start.
        INT64 end = 4294967295LL;
        if (!(type & 2)) {
            INT64 next = start;
            int found = 0;
            CArticWrkUtil::GetNearNoteTime2(blk, 120, &next, &found);
            if (found) end = next;
        }
        // Bit 1 is passed on as a flag, in addition to choosing whether the end is searched for.
        rc = CArticWrkUtil::ContCcTimeRelFix(wrk, blk, start, end, BYTE((type >> 1) & 1), 0, MidiData(GetContNo()), 100, m_Add);
    }
    if (rc != 0 && GetErrKind() == 0)
        DispErrMsg(kPhase1Title, kind == 0 ? kCcAtTimeFailed : kCcNearFailed, kCcTypeMethods[kind], "");
    return rc;
}

CArticExpStresContCcTimeRelAreaFix& CArticExpStresContCcTimeRelAreaFix::operator=(
    const CArticExpStresContCcTimeRelAreaFix& src) {
    CArticExpStresContCcTimeRel::operator=(src);
    m_Mag = src.m_Mag;
    m_Add = src.m_Add;
    return *this;
}

int CArticExpStresContCcTimeRelAreaFix::ConvToWrk() {
    const BYTE type = GetType();
    // Bit 0 clear gives variant 0. Bit 0 set gives 3 when bit 1 is set, else 1. E.g. type 3 gives
    // 3, type 1 gives 1, and type 2 gives 0.
    const int variant = !(type & 1) ? 0 : ((type & 2) ? 3 : 1);
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    INT64 start = 0, end = 0;
    // The end is moved on to the next note when bit 2 is clear.
    int rc = AreaOf(variant, !(type & 4), &blk, &wrk, &start, &end);
    if (rc < 0) return 0;
    if (rc == 0) {
        // p is read at start itself, without the +1 of CcAtOrBefore that q gets at end.
        const BYTE p = CArticWrkUtil::GetFrontContVal(blk->GetEvntList(), start, MidiData(GetContNo()));
        const BYTE q = CArticWrkUtil::GetFrontContVal(blk->GetEvntList(), CcAtOrBefore(end), MidiData(GetContNo()));
        CArticWrkEvntList area(10);
        CcEventsIn(blk, MidiData(GetContNo()), start, end, area);
        // Bit 3 is passed as a flag, and p and q are the levels read at the area's ends before the
        // edit.
        rc = CArticWrkUtil::CcTimeRelAreaFix(wrk, blk, &area, start, end, midi::kControlChange, MidiData(GetContNo()),
                                             m_Mag, m_Add, 0, BYTE((type >> 3) & 1), p, q);
    }
    if (rc != 0 && GetErrKind() == 0)
        DispErrMsg(kPhase1Title, variant == 0 ? kCcAreaFailed : kCcNearAreaFailed, kCcTypeMethods[variant ? 1 : 0],
                   "");
    return rc;
}

CArticExpStresContCcTimeRelCrv& CArticExpStresContCcTimeRelCrv::operator=(
    const CArticExpStresContCcTimeRelCrv& src) {
    CArticExpStresContCcTimeRel::operator=(src);
    m_StartAdd = src.m_StartAdd;
    m_EndAdd = src.m_EndAdd;
    m_Curve = src.m_Curve;
    m_Devide = src.m_Devide;
    return *this;
}

int CArticExpStresContCcTimeRelCrv::ConvToWrk() {
    const BYTE type = GetType();
    // Variants 0, 1 and 3 match those of AreaOf; 2 has no form here.
    const int variant = type & 3;
    if (variant == 2) return RefuseKind(this, type);
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    INT64 start = 0, end = 0;
    // A curve without a step is refused before anything changes.
    int rc = m_Devide == 0 ? 1 : AreaOf(variant, false, &blk, &wrk, &start, &end);
    if (rc < 0) return 0;
    // With bit 2, the level in force at end is read before the curve and written back at end
    // afterwards, so the level after the area is unchanged.
    if (rc == 0 && (type & 4)) {
        const BYTE v = CArticWrkUtil::GetFrontContVal(blk->GetEvntList(), CcAtOrBefore(end), MidiData(GetContNo()));
        rc = CArticWrkUtil::ContCcTimeRelCrv(wrk, blk, start, end, midi::kControlChange, MidiData(GetContNo()),
                                             m_StartAdd, m_EndAdd, m_Curve, m_Devide, nullptr);
        if (rc == 0) rc = CArticWrkUtil::DelContCcTime(blk->GetEvntList(), end, MidiData(GetContNo()));
        if (rc == 0) rc = CArticWrkUtil::CreContCcTime(wrk, blk, end, MidiData(GetContNo()), v);
    } else if (rc == 0) {
        // Otherwise the curve is given the controller events from just after end up to
        // GetEndTime's result.
        CArticWrkEvntList after(10);
        const INT64 from = AddTicks(end, 1);
        CcEventsIn(blk, MidiData(GetContNo()), from,
                   CArticWrkUtil::GetEndTime(blk, from, midi::kControlChange, MidiData(GetContNo())), after);
        rc = CArticWrkUtil::ContCcTimeRelCrv(wrk, blk, start, end, midi::kControlChange, MidiData(GetContNo()),
                                             m_StartAdd, m_EndAdd, m_Curve, m_Devide, &after);
    }
    if (rc != 0 && GetErrKind() == 0)
        DispErrMsg(kPhase1Title, variant == 0 ? kCcAreaFailed : (variant == 1 ? kCcNearAreaFailed : kCcNoteEndAreaFailed),
                   kCcTypeMethods[variant], "");
    return rc;
}

// ================================================================ Around notes

CArticExpStresContCcNoteCrv& CArticExpStresContCcNoteCrv::operator=(const CArticExpStresContCcNoteCrv& src) {
    CArticExpStresContCcNote::operator=(src);
    m_Start = src.m_Start;
    m_End = src.m_End;
    m_StartAdd = src.m_StartAdd;
    m_EndAdd = src.m_EndAdd;
    m_Curve = src.m_Curve;
    m_Devide = src.m_Devide;
    return *this;
}

int CArticExpStresContCcNoteCrv::ConvToWrk() {
    const CArticWrkEvntList* notes = GetWrkEvntList();
    // A curve without a step is refused before any area is cleared.
    int rc = 1;
    // rc starts at 1, so a null list, a zero step, or a list with no usable note is reported as a
    // failure; the loop stops at the first failing note.
    if (notes && m_Devide != 0) {
        for (POSITION p = notes->GetHeadPosition(); p;) {
            CArticWrkEvnt* note = notes->GetNext(p);
            if (!note || !note->GetOwner()) continue;
            if ((rc = CreWrkContCc(note)) != 0) break;
        }
    }
    if (rc != 0 && GetErrKind() == 0) DispErrMsg(kPhase1Title, kCcAreaFailed, "ConvToWrk => CreWrkContCc", "");
    return rc;
}

// Lays a curve for one note. Bit 0 set gives mode 0, else 1. Bit 1 clear clears up to the next
// note. Bit 2 clear with m_Start > 0 anchors the curve at the note start. Bit 3 is the centre
// flag.
int CArticExpStresContCcNoteCrv::CreWrkContCc(CArticWrkEvnt* note) {
    CArticWrkBlk* blk = note->GetOwner();
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    if (!GetOwner() || !wrk || !blk->GetEvntList()) return 1;
    const BYTE type = GetType();
    const BYTE mode = (type & 1) ? 0 : 1;
    const bool clear = !(type & 2);
    const bool noteStart = !(type & 4) && m_Start > 0;
    const BYTE centre = (type >> 3) & 1;
    const INT64 low = INT64(LONG(uint32_t(note->GetTime())));
    // Both ends are narrowed to LONG, e.g. a note at 480 with Start -120 and End 240 gives s = 360
    // and e = 720; an empty or negative window fails with 1.
    const INT64 s = CcNotNegative(INT64(LONG(low + m_Start)));
    const INT64 e = INT64(LONG(low + m_End));
    if (e < 0 || s >= e) return 1;
    const INT64 t0 = CcNotNegative(note->GetTime());
    // The note stays in its block through its own edit, which removes and
    // places control changes only: the walks over the block start at it.
    const POSITION near = (note->GetStatus() & 0xF0) == midi::kNoteOn ? blk->LinkedPos(note) : nullptr;
    const BYTE number = MidiData(GetContNo());
    auto curve = [&](INT64 a, INT64 b, INT64 c) {
        return noteStart ? CArticWrkUtil::CreContCcCrvI(wrk, blk, mode, 1, 1, centre, t0, a, b, c, midi::kControlChange,
                                                        number, m_StartAdd, m_EndAdd, m_Curve, m_Devide, near)
                         : CArticWrkUtil::CreContCcCrv(wrk, blk, mode, 1, 1, centre, a, b, c, midi::kControlChange,
                                                       number, m_StartAdd, m_EndAdd, m_Curve, m_Devide, near);
    };
    CArticWrkEvntList* events = blk->GetEvntList();
    if (!clear) {
        // The curve's end ramp starts one step before e when m_EndAdd is set. E.g. e = 720, step
        // 30 gives r = 690; e at or below the step gives r = 0, which fails.
        INT64 r = e > INT64(m_Devide) ? (m_EndAdd != 0 ? e - m_Devide : e) : 0;
        if (r <= s) return 1;
        // The level at e is read before the curve, then written back at e after it.
        const BYTE v = CArticWrkUtil::GetFrontContVal(events, CcAtOrBefore(e), number, near);
        if (int rc = curve(s, r, e)) return rc;
        if (int rc = CArticWrkUtil::DelContCcTimeArea(events, e, e, number, near)) return rc;
        return CArticWrkUtil::CreContCcTime(wrk, blk, e, number, v, near);
    }
    INT64 x = e;
    int found = 0;
    // x starts at e and receives the next note time.
    CArticWrkUtil::GetNearNoteTime2(blk, 1, &x, &found, near);
    const INT64 r = CcNotNegative(x);
    // The level at the next note is read before the curve; events from r to x are removed, and
    // that level is put back at r only when a next note was found.
    const BYTE v = CArticWrkUtil::GetFrontContVal(events, CcAtOrBefore(x), number, near);
    if (int rc = curve(s, e, r)) return rc;
    if (int rc = CArticWrkUtil::DelContCcTimeArea(events, r, x, number, near)) return rc;
    return found ? CArticWrkUtil::CreContCcTime(wrk, blk, r, number, v, near) : 0;
}

CArticExpStresContCcNoteCreAbs& CArticExpStresContCcNoteCreAbs::operator=(
    const CArticExpStresContCcNoteCreAbs& src) {
    CArticExpStresContCcNote::operator=(src);
    m_Time = src.m_Time;
    m_Val = src.m_Val;
    return *this;
}

// An absolute value at note start plus m_Time, with no time reference.
int CArticExpStresContCcNoteCreAbs::ConvToWrk() { return RunValueEdit(EditOf(m_Time, false, m_Val)); }

CArticExpStresContCcNoteCreAbs2& CArticExpStresContCcNoteCreAbs2::operator=(
    const CArticExpStresContCcNoteCreAbs2& src) {
    CArticExpStresContCcNoteCreAbs::operator=(src);
    m_TimeR = src.m_TimeR;
    return *this;
}

int CArticExpStresContCcNoteCreAbs2::ConvToWrk() {
    // Bit 4 marks the reference as the note end; S is already off because the edit is absolute.
    return RunValueEdit(WithTimeR(EditOf(GetTime(), false, GetVal()), m_TimeR, 4));
}

CArticExpStresContCcNoteCreRel& CArticExpStresContCcNoteCreRel::operator=(
    const CArticExpStresContCcNoteCreRel& src) {
    CArticExpStresContCcNote::operator=(src);
    m_Time = src.m_Time;
    m_Add = src.m_Add;
    return *this;
}

int CArticExpStresContCcNoteCreRel::ConvToWrk() { return RunValueEdit(EditOf(m_Time, true, m_Add)); }

CArticExpStresContCcNoteCreRel2& CArticExpStresContCcNoteCreRel2::operator=(
    const CArticExpStresContCcNoteCreRel2& src) {
    CArticExpStresContCcNoteCreRel::operator=(src);
    m_TimeR = src.m_TimeR;
    return *this;
}

int CArticExpStresContCcNoteCreRel2::ConvToWrk() {
    // Bit 8 marks the note end here, since bit 4 already selects S for relative edits.
    return RunValueEdit(WithTimeR(EditOf(GetTime(), true, GetAdd()), m_TimeR, 8));
}

// ================================================================ Re-levelling

CArticExpOrgContCc& CArticExpOrgContCc::operator=(const CArticExpOrgContCc& src) {
    CArticExpEvnt::operator=(src);
    m_Type = src.m_Type;
    m_Start = src.m_Start;
    m_End = src.m_End;
    m_ContNo = src.m_ContNo;
    m_Offset = src.m_Offset;
    m_Mag = src.m_Mag;
    m_Notes = src.m_Notes;
    return *this;
}

int CArticExpOrgContCc::ConvToWrk() {
    int rc = 1;
    const CArticWrkEvntList* notes = GetWrkEvntList();
    // rc starts at 1, so a null or empty list, or one whose notes all lack an owner, is reported
    // as a failure.
    for (POSITION p = notes ? notes->GetHeadPosition() : nullptr; p;) {
        CArticWrkEvnt* note = notes->GetNext(p);
        CArticWrkBlk* blk = note ? note->GetOwner() : nullptr;
        if (!blk) continue;
        const INT64 low = INT64(LONG(uint32_t(note->GetTime())));
        const INT64 s = CcNotNegative(INT64(LONG(low + m_Start)));
        // The window uses the same LONG arithmetic as the note curves; an empty or negative window
        // stops the loop with 1.
        const INT64 e = INT64(LONG(low + m_End));
        if (e < 0 || s >= e) {
            rc = 1;
            break;
        }
        // Each note's window is re-levelled with m_Offset and m_Mag; the loop stops at the first
        // failure.
        if ((rc = CArticWrkUtil::ModWrkOrgContCc(blk->GetWrk(), blk, s, e, MidiData(m_ContNo), m_Offset, m_Mag)) != 0) break;
    }
    if (rc != 0 && GetErrKind() == 0)
        DispErrMsg(kPhase1Title, "Error in CArticExpOrgContCc::ConvToWrk", "ConvToWrk -> ModWrkOrgContCc", "");
    return rc;
}
