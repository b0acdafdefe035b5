/*
 * Appends runs of notes found in the work to the rule program's event array: a measure's notes,
 * another array variable's events, a note and its neighbours, or the notes between two times or
 * two events. Each Search reads its operands through ArticSrchCall and gathers into a
 * CArticWrkEvntList. It ends in srcharray::AppendCount, which writes how many were appended, or
 * AppendSize, which writes the used length. The virtual Collect and Neighbours let subclasses
 * change only the search, and ReadArea holds the from/to checks the area built-ins share.
 */
#include "engine/builtins/ArticSrchArrayFill.h"

#include <algorithm>

#include "engine/builtins/ArticSrchCall.h"
#include "engine/rules/ArticRul.h"
#include "engine/rules/ArticRulSet.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkNoteGroup.h"
#include "engine/work/ArticWrkUtil.h"
#include "platform/Numbers.h"

VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvntMeas, CArticSrchEvnt);
VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvntMeasWrk, CArticSrchPutArrayEvntMeas);
VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvntAry, CArticSrchPutArrayEvntMeas);
VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvntNumNext, CArticSrchPutArrayEvnt);
VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvntNumPre, CArticSrchPutArrayEvnt);
VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvntNumWrkNext, CArticSrchPutArrayEvnt);
VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvntNumWrkPre, CArticSrchPutArrayEvnt);
VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvntArea, CArticSrchPutArrayEvntNumNext);
VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvntAreaWrk, CArticSrchPutArrayEvntNumWrkNext);
VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvntAreaEvnt, CArticSrchPutArrayEvntNumWrkNext);
VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvntAreaWrkByEvnt, CArticSrchPutArrayEvntNumWrkNext);

int CArticSrchPutArrayEvntMeas::Search() {
    ArticSrchCall call(this);
    CArticWrkEvnt* ev = call.Evnt(m_pRulElmI1);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    if (!call.Ok()) return ArticSrchFail(out);
    CArticWrkEvntList list(10);
    // Collect picks the scope: GetSameMeasNote here and GetSameWrkMeasNote in the Wrk subclass.
    Collect(ev, &list);
    return srcharray::AppendCount(call.Rul(), list, out);
}

void CArticSrchPutArrayEvntMeas::Collect(CArticWrkEvnt* ev, CArticWrkEvntList* list) {
    CArticWrkUtil::GetSameMeasNote(ev, list);
}

void CArticSrchPutArrayEvntMeasWrk::Collect(CArticWrkEvnt* ev, CArticWrkEvntList* list) {
    CArticWrkUtil::GetSameWrkMeasNote(ev, list);
}

int CArticSrchPutArrayEvntAry::Search() {
    ArticSrchCall call(this);
    CArticRulDataAry* ary = call.Ary(m_pRulElmI1);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    if (!call.Ok()) return ArticSrchFail(out);
    CArticWrkEvntList list(10);
    // The array variable's events are appended in the order GetEvntList gives them.
    ary->GetEvntList(&list);
    return srcharray::AppendSize(call.Rul(), list, out);
}

int CArticSrchPutArrayEvntNumNext::Search() {
    ArticSrchCall call(this);
    CArticWrkEvnt* ev = call.Evnt(m_pRulElmI1);
    double count = 0.0;
    call.Num(m_pRulElmI2, &count);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    // A count below 1 fails without a report; NaN fails too, because the comparison is then false.
    if (call.Ok() && !(count >= 1.0)) call.Fail();  // silently
    if (!call.Ok()) return ArticSrchFail(out);
    CArticWrkEvntList list(10);
    list.AddTail(ev);
    // ev comes first, followed by count - 1 neighbours: a count of 4 asks for three.
    const int more = srchnum::Count(count) - 1;
    if (more > 0) Neighbours(ev, more, &list);
    return srcharray::AppendSize(call.Rul(), list, out);
}

void CArticSrchPutArrayEvntNumNext::Neighbours(CArticWrkEvnt* ev, int n, CArticWrkEvntList* list) {
    // The four subclasses differ only in which CArticWrkUtil search fills the list.
    CArticWrkUtil::GetNextNote(ev, n, list);
}
void CArticSrchPutArrayEvntNumPre::Neighbours(CArticWrkEvnt* ev, int n, CArticWrkEvntList* list) {
    CArticWrkUtil::GetPrevNote(ev, n, list);
}
void CArticSrchPutArrayEvntNumWrkNext::Neighbours(CArticWrkEvnt* ev, int n, CArticWrkEvntList* list) {
    CArticWrkUtil::GetWrkNextNote(ev, n, list);
}
void CArticSrchPutArrayEvntNumWrkPre::Neighbours(CArticWrkEvnt* ev, int n, CArticWrkEvntList* list) {
    CArticWrkUtil::GetWrkPrevNote(ev, n, list);
}

namespace {

// Whether two operands read the same time, length, key, velocity or
// probability member of the same event variable with the same sign: the
// second reads what the first read, with nothing else done (a failed read
// reports its own operand, so only a good one is reused).
bool SameNoteMember(CArticRulElm* a, CArticRulElm* b) {
    // Both operands must be member reads; any other form reads its own value.
    if (!a || !b || a->GetNumForm() != CArticRulElm::NumForm::Member || b->GetNumForm() != CArticRulElm::NumForm::Member)
        return false;
    const BYTE code = a->GetDataType();
    if (code != kElmTime && code != kElmDur && code != kElmKey && code != kElmVelo && code != kElmProb) return false;
    // The two operands must name the same variable, member, data and sign.
    return a->GetRulData() == b->GetRulData() && code == b->GetDataType() && a->GetData() == b->GetData() &&
           a->SignFactor() == b->SignFactor();
}

// The from and to of an area built-in, each 0 or above and to not before
// from; bad ones are reported.
void ReadArea(ArticSrchCall& call, CArticRulElm* fromElm, CArticRulElm* toElm, INT64* from, INT64* to) {
    double f = 0.0, t = 0.0;
    const bool fRead = call.Num(fromElm, &f);
    const bool fOk = fRead && f >= 0.0;
    // An area of one note's time (from and to the same member) reads it once.
    bool tRead = false;
    // The second read is skipped only when the first succeeded.
    if (fRead && SameNoteMember(fromElm, toElm)) {
        t = f;
        tRead = true;
    } else {
        tRead = call.Num(toElm, &t);
    }
    const bool tOk = tRead && t >= 0.0;
    // Only values read as negative are refused here.
    if (!fOk && f < 0.0) call.Refuse(fromElm);
    if (!tOk && t < 0.0) call.Refuse(toElm);
    // A from after the to refuses both operands: from 960 to 480 reports each.
    if (fOk && tOk && t < f) {
        call.Refuse(fromElm);
        call.Refuse(toElm);
    }
    *from = srchnum::Unsigned(f);
    *to = srchnum::Unsigned(t);
}

}  // namespace

int CArticSrchPutArrayEvntArea::Search() {
    ArticSrchCall call(this);
    INT64 from = 0, to = 0;
    ReadArea(call, m_pRulElmI1, m_pRulElmI2, &from, &to);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    CArticRulSet* set = GetRulSet();
    // The area is searched in the owner of the rule set's current event.
    CArticWrkEvnt* current = set ? set->GetWrkEvnt() : nullptr;
    // Without a current event or its owner the call fails.
    if (!current || !current->GetOwner()) call.Fail();
    if (!call.Ok()) return ArticSrchFail(out);
    CArticWrkEvntList list(10);
    CArticWrkUtil::GetAreaNote(current->GetOwner(), from, to, &list);
    return srcharray::AppendCount(call.Rul(), list, out);
}

int CArticSrchPutArrayEvntAreaWrk::Search() {
    ArticSrchCall call(this);
    INT64 from = 0, to = 0;
    ReadArea(call, m_pRulElmI1, m_pRulElmI2, &from, &to);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    CArticRul* rul = call.Rul();
    CArticWrk* wrk = rul ? rul->GetWrk() : nullptr;
    if (!call.Ok() || !wrk) return ArticSrchFail(out);
    // One time's notes, asked for each of them: the group is gathered once
    // and an empty array holds it whole.
    const std::shared_ptr<const CArticWrkNoteGroup> group = wrk->GetAreaNoteGroup(from, to);
    // With no group, nothing is appended and 0 is written.
    if (!group) return srcharray::AppendCount(rul, std::vector<CArticWrkEvnt*>(), out);
    // When the rule holds the group, nothing is copied and the output is the group's size.
    if (rul->HoldNoteGroup(group)) {
        ArticSrchPut(out, double(group->Size()));
        return 0;
    }
    return srcharray::AppendCount(rul, group->Notes(), out);
}

int CArticSrchPutArrayEvntAreaEvnt::Search() {
    // Each note is read on its own: a missing one does not fail the call
    // while the other is there, and its error flag is cleared.
    ArticSrchCall readA(this), readB(this);
    CArticWrkEvnt* a = readA.Evnt(m_pRulElmI1);
    CArticWrkEvnt* b = readB.Evnt(m_pRulElmI2);
    // When only one note is missing, its error flag is cleared so the call goes on with the other.
    if (!a && b) SetErrInfo(m_pRulElmI1, 0);
    if (!b && a) SetErrInfo(m_pRulElmI2, 0);
    ArticSrchCall call(this);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    CArticRul* rul = call.Rul();
    CArticWrk* wrk = rul ? rul->GetWrk() : nullptr;
    if (!a && !b) call.Fail();
    if (!call.Ok() || !wrk) return ArticSrchFail(out);
    // With one note, the range covers that note's event number alone.
    if (!a) a = b;
    if (!b) b = a;
    const ULONG lo = std::min(a->GetEvntNo(), b->GetEvntNo());
    const ULONG hi = std::max(a->GetEvntNo(), b->GetEvntNo());
    CArticWrkEvntList list(10);
    // The 64-bit counter lets the loop end even when hi is the largest event number.
    for (uint64_t no = lo; no <= hi; ++no) {
        CArticWrkEvnt* e = wrk->GetEvntInEvntPosArray(ULONG(no), 0);
        // Only note-ons on selected tracks are kept.
        if (srcharray::IsNote(e) && e->GetSelTrk()) list.AddTail(e);
    }
    return srcharray::AppendCount(call.Rul(), list, out);
}

int CArticSrchPutArrayEvntAreaWrkByEvnt::FindEvntByOnTime(CArticWrkEvnt* ev, ULONG from, ULONG to, int* count) {
    // A missing event gives 1 and leaves count alone.
    if (!ev) return 1;
    CArticWrkEvntList list(10);
    const int result = CArticWrkUtil::GetAreaNoteByEvnt(ev, from, to, &list);
    const int stored = srcharray::Append(ArticSrchCall(this).Rul(), list);
    // A refused append gives 1 with count unchanged.
    if (stored < 0) return 1;
    *count += stored;
    // count grows by the number stored, and the search's own result is returned.
    return result;
}

int CArticSrchPutArrayEvntAreaWrkByEvnt::Search() {
    ArticSrchCall call(this);
    CArticWrkEvnt* ev = call.Evnt(m_pRulElmI1);
    double mode = 0.0, from = 0.0, to = 0.0;
    call.Num(m_pRulElmI2, &mode);
    call.Num(m_pRulElmI3, &from);
    call.Num(m_pRulElmI4, &to);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    // A mode other than 0, or no rule program, fails without a report.
    if (call.Ok() && (DoubleToLong(mode) != 0 || !call.Rul())) call.Fail();  // silently
    if (!call.Ok()) return ArticSrchFail(out);
    int count = 0;
    const int result = FindEvntByOnTime(ev, srchnum::Unsigned(from), srchnum::Unsigned(to), &count);
    // The count is written only when the search returned 0, and 0 otherwise.
    ArticSrchPut(out, result == 0 ? double(count) : 0.0);
    return result;
}
