/*
 * Implements the array built-ins that write a note-information slot into every event of an array
 * variable, and the ones that append notes sounding with a note to the rule program's event array.
 * The two slot setters share Apply, which reads the operands and walks the array, and differ only
 * in NewValue, which turns an event's old slot value into its new one. The chord finders read
 * their operands through ArticSrchCall, gather notes from the work and hand them to
 * srcharray::AppendSize, which writes the array's used length. Chord2 and Chord3 can instead let
 * the rule hold a shared note group whole, with nothing copied into the array.
 */
#include "engine/builtins/ArticSrchArrayChord.h"

#include <algorithm>
#include <memory>

#include "engine/builtins/ArticSrchCall.h"
#include "engine/rules/ArticRul.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkNoteGroup.h"
#include "engine/work/ArticWrkUtil.h"

VX_IMPLEMENT_CLASS(CArticSrchSetAryNoteInfoType, CArticSrchEvnt);
VX_IMPLEMENT_CLASS(CArticSrchSetAryNoteInfoBitType, CArticSrchSetAryNoteInfoType);
VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvntChord, CArticSrchPutArrayEvntNumWrkNext);
VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvntHarmo, CArticSrchPutArrayEvntNumWrkNext);
VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvntChord2, CArticSrchPutArrayEvntNumWrkNext);
VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvntChord3, CArticSrchPutArrayEvntChord2);

// Every operand is read before the first check. A slot index out of range is refused. The caller
// gets 1 when the last operand or any earlier one failed, and 0 otherwise, including when sw is 0
// or the bit is out of range and nothing is written.
int CArticSrchSetAryNoteInfoType::Apply(CArticRulElm* bitElm, CArticRulElm* lastElm) {
    ArticSrchCall call(this);
    double sw = 0.0, idx = 0.0, bit = 0.0, last = 0.0;
    call.Num(m_pRulElmI1, &sw);
    CArticRulDataAry* ary = call.Ary(m_pRulElmI2);
    int slot = 0;
    if (call.Num(m_pRulElmI3, &idx) && !srchnum::SlotIndex(idx, &slot)) call.Refuse(m_pRulElmI3);
    if (bitElm) call.Num(bitElm, &bit);
    if (!call.Num(lastElm, &last) || !call.Ok()) return 1;
    if (sw == 0.0) return 0;
    // Reset on each call, so the bit subclass's NewValue never sees the bit of an earlier call.
    m_Bit = -1;
    if (bitElm && !srchnum::BitIndex(bit, &m_Bit)) return 0;  // nothing changes, not an error
    CArticWrkEvntList events(10);
    ary->GetEvntList(&events);
    for (POSITION p = events.GetHeadPosition(); p;) {
        CArticWrkEvnt* e = events.GetNext(p);
        // Each event's slot is rebuilt from its own old value, so the bit subclass keeps the other
        // bits of every event as they were.
        e->SetNoteInfo(slot, NewValue(e->GetNoteInfo(slot), last));
    }
    return 0;
}

LONG CArticSrchSetAryNoteInfoType::NewValue(LONG old, double v) const {
    // Starting from old means old is what comes back if ClampLong does not write value.
    LONG value = old;
    srchnum::ClampLong(v, &value);
    return value;
}

// Operands sw, ary, idx, v: there is no bit operand, so m_Bit stays -1 and the base NewValue does
// not use it.
int CArticSrchSetAryNoteInfoType::Search() { return Apply(nullptr, m_pRulElmI4); }

LONG CArticSrchSetAryNoteInfoBitType::NewValue(LONG old, double b) const {
    // Worked in unsigned 32 bits. With old 5 (binary 101) and m_Bit 1, a nonzero b gives 7; with
    // m_Bit 0, a zero b gives 4. m_Bit is within 0..31 here because Apply returns before its loop
    // when BitIndex rejects the bit.
    const uint32_t mask = uint32_t(1) << m_Bit;
    return LONG(b != 0.0 ? uint32_t(old) | mask : uint32_t(old) & ~mask);
}

// Operands sw, ary, idx, bit, b: the fourth is the bit number and the fifth decides set or clear.
int CArticSrchSetAryNoteInfoBitType::Search() { return Apply(m_pRulElmI4, m_pRulElmI5); }

int CArticSrchPutArrayEvntChord::Search() {
    ArticSrchCall call(this);
    CArticWrkEvnt* ev = call.Evnt(m_pRulElmI1);
    double window = 0.0;
    call.Num(m_pRulElmI2, &window);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    CArticRul* rul = call.Rul();
    CArticWrk* wrk = rul ? rul->GetWrk() : nullptr;
    if (!call.Ok() || !wrk) return ArticSrchFail(out);
    // The start as a signed 32-bit time, the end summed in 64 bits so that a
    // large window cannot wrap.
    const INT64 s = std::max<INT64>(0, int32_t(ev->GetTime()));
    // A negative end is clamped to 0 and the two ends are put in order, so a negative window looks
    // back. An event at 480 with a window of -960 searches 0..480.
    const INT64 e = std::max<INT64>(0, srchnum::AddTicks(s, srchnum::Ticks(window)));
    CArticWrkEvntList list(10);
    wrk->GetAreaWrkEvntInEvntPosArray(std::min(s, e), std::max(s, e), 1, &list);
    // The output is the array's used length after appending, not the number of notes found.
    return srcharray::AppendSize(call.Rul(), list, out);
}

int CArticSrchPutArrayEvntHarmo::Search() {
    ArticSrchCall call(this);
    CArticWrkEvnt* ev = call.Evnt(m_pRulElmI1);
    double window = 0.0;
    // A negative window is refused, so the search only ever gets a length of 0 or more.
    if (call.Num(m_pRulElmI2, &window) && window < 0.0) call.Refuse(m_pRulElmI2);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    if (!call.Ok()) return ArticSrchFail(out);
    CArticWrkEvntList list(10);
    CArticWrkUtil::GetWrkHarmoNote(ev, srchnum::Ticks(window), &list);
    return srcharray::AppendSize(call.Rul(), list, out);
}

int CArticSrchPutArrayEvntChord2::Gather(CArticWrk* wrk, std::vector<CArticWrkEvnt*>* found, CArticWrkEvnt* ev,
                                         double window, double ratio, double cap) {
    CArticWrkEvntList list(10);
    const int rc = CArticWrkUtil::GetChordEvnt(wrk, &list, ev, window, ratio, cap);
    // *found is emptied only after the search, and it is refilled in the list's order even when rc
    // reports a failure; Search discards the notes in that case.
    found->clear();
    for (POSITION p = list.GetHeadPosition(); p;) found->push_back(list.GetNext(p));
    return rc;
}

int CArticSrchPutArrayEvntChord2::GatherGroup(CArticWrk* wrk, std::shared_ptr<const CArticWrkNoteGroup>* group,
                                              size_t* first, CArticWrkEvnt* ev, double window, double ratio,
                                              double cap) {
    std::vector<CArticWrkEvnt*> found;
    const int rc = Gather(wrk, &found, ev, window, ratio, cap);
    *group = std::make_shared<const CArticWrkNoteGroup>(std::move(found));
    *first = 0;
    return rc;
}

int CArticSrchPutArrayEvntChord3::GatherGroup(CArticWrk* wrk, std::shared_ptr<const CArticWrkNoteGroup>* group,
                                              size_t* first, CArticWrkEvnt* ev, double window, double ratio,
                                              double cap) {
    // m_Search fills both group and first; Search uses only the group's notes from first on.
    return m_Search.CollectGroup(wrk, ev, window, ratio, cap, group, first);
}

int CArticSrchPutArrayEvntChord3::Gather(CArticWrk* wrk, std::vector<CArticWrkEvnt*>* found, CArticWrkEvnt* ev,
                                         double window, double ratio, double cap) {
    return m_Search.Collect(wrk, ev, window, ratio, cap, found);
}

int CArticSrchPutArrayEvntChord2::Search() {
    ArticSrchCall call(this);
    CArticWrkEvnt* ev = call.Evnt(m_pRulElmI1);
    double window = 0.0, ratio = 0.0, cap = 0.0;
    call.Num(m_pRulElmI2, &window);
    call.Num(m_pRulElmI3, &ratio);
    call.Num(m_pRulElmI4, &cap);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    CArticRul* rul = call.Rul();
    // Without a rule program, or with a bad operand, the output goes through ArticSrchFail.
    if (!call.Ok() || !rul) return ArticSrchFail(out);
    // A chord asked for each of its notes: an empty array holds it whole.
    if (rul->CanHoldNoteGroup()) {
        std::shared_ptr<const CArticWrkNoteGroup> group;
        size_t first = 0;
        // A nonzero return drops the group, so neither the hold nor the copy below uses the result
        // of a failed gather.
        if (GatherGroup(rul->GetWrk(), &group, &first, ev, window, ratio, cap) != 0) group.reset();
        // When the rule holds the group, nothing is copied into the array. The output counts the
        // notes from first on: a group of 4 with first 1 gives 3.
        if (group && rul->HoldNoteGroup(group, first)) {
            ArticSrchPut(out, double(group->Size() - first));
            return 0;
        }
        // Otherwise the notes from first on are copied into m_Found, reusing its storage, and
        // appended. With no group nothing is appended, but the used length is still written.
        m_Found.clear();
        if (group) m_Found.assign(group->Notes().begin() + std::ptrdiff_t(first), group->Notes().end());
        return srcharray::AppendSize(rul, m_Found, out);
    }
    // Without group support the same notes come as a vector. A failed gather appends nothing
    // rather than a partial result.
    if (Gather(rul->GetWrk(), &m_Found, ev, window, ratio, cap) != 0) m_Found.clear();
    return srcharray::AppendSize(call.Rul(), m_Found, out);
}
