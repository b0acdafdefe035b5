/*
 * Phase-1 edits of the gate times and keys of listed note events. CArticExpDur walks its list and
 * sets each note's gate to NewGate of the old gate, never below 0. The subclasses only supply
 * NewGate, and DurBp and DurAll share BeatUnitGate. CArticExpDurAll ignores any list and edits the
 * note-ons of middle work block 0 between two measure positions. CArticExpKeySft shifts the key of
 * each listed note-on and writes the new key into the head and tail of every position record along
 * that event's reference chain.
 */
#include "engine/expressions/ArticExpDur.h"

#include <algorithm>
#include <set>

#include "engine/expressions/ArticExp.h"
#include "engine/work/ArticPos.h"
#include "engine/work/ArticTicks.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkUtil.h"
#include "platform/MidiNumbers.h"

using articticks::AddTicks;

VX_IMPLEMENT_CLASS(CArticExpDur, CArticExpEvnt);
VX_IMPLEMENT_CLASS(CArticExpKey, CArticExpEvnt);
VX_IMPLEMENT_CLASS(CArticExpDurRel, CArticExpDur);
VX_IMPLEMENT_CLASS(CArticExpDurRel2, CArticExpDur);
VX_IMPLEMENT_CLASS(CArticExpDurAbs, CArticExpDur);
VX_IMPLEMENT_CLASS(CArticExpDurBp, CArticExpDur);
VX_IMPLEMENT_CLASS(CArticExpDurAll, CArticExpDur);
VX_IMPLEMENT_CLASS(CArticExpKeySft, CArticExpKey);

namespace {

const char* const kDurEditFailed = "音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ編集中にｴﾗｰが発生しました。";

}  // namespace

// ================================================================ Bases

CArticExpDur::CArticExpDur(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes)
    : CArticExpEvnt(owner, evntNo), m_Notes(notes) {}

CArticExpDur& CArticExpDur::operator=(const CArticExpDur& src) {
    CArticExpEvnt::operator=(src);
    m_Notes = src.m_Notes;
    return *this;
}

// Whatever nonzero code the walk ends with, the caller gets 1; the only detail is the message.
int CArticExpDur::ConvToWrk() {
    if (ForEachListed(GetWrkEvntList(), [this](CArticWrkEvnt* note) { return DurWrkNote(note); }) == 0) return 0;
    if (GetErrKind() == 0) DispErrMsg(kPhase1Title, kDurEditFailed, "ConvToWrk", "");
    return 1;
}

int CArticExpDur::DurWrkNote(CArticWrkEvnt* note) {
    if (!note) return 1;
    // Example: DurRel2 with Add -1000 on a gate of 480 gives -520, and the stored gate is 0.
    note->SetGateTime(std::max<INT64>(0, NewGate(note->GetGateTime())));
    return 0;
}

// Notes longer than one beat unit lose (100 - Mag)% of a beat unit; shorter or equal ones are
// scaled by Mag%. Example: with beat unit 480 and Mag 80, a gate of 960 becomes 960 - 96 = 864 and
// a gate of 240 becomes 192. With Mag 120, the gate of 960 becomes 1056.
INT64 CArticExpDur::BeatUnitGate(INT64 g, ULONG beatUnit, WORD mag) {
    // In 64 bits: a Mag above 100 lengthens the note.
    if (g > INT64(beatUnit)) return g - INT64((100 - INT64(mag)) * double(beatUnit) / 100.0);
    return INT64(double(mag) * double(g) / 100.0);
}

CArticExpKey::CArticExpKey(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes)
    : CArticExpEvnt(owner, evntNo), m_Notes(notes) {}

CArticExpKey& CArticExpKey::operator=(const CArticExpKey& src) {
    CArticExpEvnt::operator=(src);
    m_Notes = src.m_Notes;
    return *this;
}

CArticWrkBlk* CArticExpKey::GetFirstNoteWrkBlk() const { return FirstHeldNoteBlk(GetMidWrk(), GetWrkEvntList()); }

// ================================================================ Durations

CArticExpDurRel::CArticExpDurRel(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes, WORD mag)
    : CArticExpDur(owner, evntNo, notes), m_Mag(mag) {}

CArticExpDurRel& CArticExpDurRel::operator=(const CArticExpDurRel& src) {
    CArticExpDur::operator=(src);
    m_Mag = src.m_Mag;
    return *this;
}

INT64 CArticExpDurRel::NewGate(INT64 g) const {
    // Mag is a percentage turned into 1024ths. Mag 50 gives m = 512, so a gate of 960 becomes 480.
    // Mag 100 gives 1024 and leaves the gate as it was.
    const INT64 m = INT64(m_Mag * 10.24 + 0.5);
    return (m * g) >> 10;  // 64 bits: a long note at a large Mag does not overflow
}

CArticExpDurRel2::CArticExpDurRel2(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes, LONG add)
    : CArticExpDur(owner, evntNo, notes), m_Add(add) {}

CArticExpDurRel2& CArticExpDurRel2::operator=(const CArticExpDurRel2& src) {
    CArticExpDur::operator=(src);
    m_Add = src.m_Add;
    return *this;
}

INT64 CArticExpDurRel2::NewGate(INT64 g) const { return AddTicks(g, m_Add); }

CArticExpDurAbs::CArticExpDurAbs(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes, ULONG dur)
    : CArticExpDur(owner, evntNo, notes), m_Dur(dur) {}

CArticExpDurAbs& CArticExpDurAbs::operator=(const CArticExpDurAbs& src) {
    CArticExpDur::operator=(src);
    m_Dur = src.m_Dur;
    return *this;
}

// The old gate is not used: every listed note gets Dur.
INT64 CArticExpDurAbs::NewGate(INT64) const { return INT64(m_Dur); }

CArticExpDurBp::CArticExpDurBp(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, ULONG beatUnit,
                               WORD mag)
    : CArticExpDur(owner, evntNo, notes), m_BeatUnit(beatUnit), m_Mag(mag) {}

CArticExpDurBp& CArticExpDurBp::operator=(const CArticExpDurBp& src) {
    CArticExpDur::operator=(src);
    m_BeatUnit = src.m_BeatUnit;
    m_Mag = src.m_Mag;
    return *this;
}

INT64 CArticExpDurBp::NewGate(INT64 g) const { return BeatUnitGate(g, m_BeatUnit, m_Mag); }

CArticExpDurAll::CArticExpDurAll(CArticExpBlk* owner, ULONG evntNo, const CArticMeas* meas,
                                 const CArticMeas* endMeas, ULONG beatUnit, WORD mag)
    : CArticExpDur(owner, evntNo, nullptr), m_BeatUnit(beatUnit), m_Mag(mag) {
    // A null measure pointer leaves the default CArticMeas in place.
    if (meas) m_Meas = *meas;
    if (endMeas) m_EndMeas = *endMeas;
}

CArticExpDurAll& CArticExpDurAll::operator=(const CArticExpDurAll& src) {
    CArticExpDur::operator=(src);
    m_Meas = src.m_Meas;
    m_EndMeas = src.m_EndMeas;
    m_BeatUnit = src.m_BeatUnit;
    m_Mag = src.m_Mag;
    return *this;
}

INT64 CArticExpDurAll::NewGate(INT64 g) const { return BeatUnitGate(g, m_BeatUnit, m_Mag); }

int CArticExpDurAll::ConvToWrk() {
    CArticWrkBlk* blk = GetMidWrkBlk(0);
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    // The event list is needed because the block is walked directly below.
    if (!wrk || !blk->GetEvntList()) {
        if (GetErrKind() == 0) DispErrMsg(kPhase1Title, kDurEditFailed, "ConvToWrk", "");
        return 1;
    }
    INT64 t0 = 0, t1 = 0;
    // Both positions are turned into ticks each time this runs, so the span follows the current
    // measures. A failed conversion returns its own code and shows no message.
    if (int rc = CArticWrkUtil::GetTime(wrk, 0, &m_Meas, &t0)) return rc;
    if (int rc = CArticWrkUtil::GetTime(wrk, 0, &m_EndMeas, &t1)) return rc;
    for (POSITION p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        // Both ends are inclusive: with t0 = 960 and t1 = 1920, a note-on at 1920 is edited.
        if (e->GetStatus() == midi::kNoteOn && e->GetTime() >= t0 && e->GetTime() <= t1) DurWrkNote(e);
    }
    return 0;
}

// ================================================================ Key shift

CArticExpKeySft::CArticExpKeySft(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes,
                                 signed char shift)
    : CArticExpKey(owner, evntNo, notes), m_Shift(shift) {}

CArticExpKeySft& CArticExpKeySft::operator=(const CArticExpKeySft& src) {
    CArticExpKey::operator=(src);
    m_Shift = src.m_Shift;
    return *this;
}

int CArticExpKeySft::ConvToWrk() {
    // A zero shift changes nothing and succeeds without reading the list.
    if (m_Shift == 0) return 0;
    const CArticWrkEvntList* notes = GetWrkEvntList();
    if (!notes) return 1;
    int rc = 0;
    for (POSITION p = notes->GetHeadPosition(); p;) {
        CArticWrkEvnt* note = notes->GetNext(p);
        if (!note) continue;
        // Masking the low nibble lets a note-on on any channel pass. Any other event sets the
        // result to 1 and is reported while no error kind is set, but the walk goes on to the next
        // entry.
        if ((note->GetStatus() & 0xF0) != midi::kNoteOn) {
            if (GetErrKind() == 0) {
                CString detail;
                detail.Format("音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ = %u", unsigned(note->GetEvntNo()));
                DispErrMsg(kPhase1Title, "Note以外のｲﾍﾞﾝﾄが存在する。", "ConvToWrk", detail);
            }
            rc = 1;
            continue;
        }
        // Example: key 120 with shift +12 gives 127, and key 5 with shift -12 gives 0.
        const BYTE key = BYTE(std::clamp(int(note->GetPost1()) + m_Shift, 0, 127));
        note->SetPost1(key);
        // The first note's block is looked up again for each note. Without it wrk is null, and
        // both chain walks return 1 without storing anything.
        CArticWrkBlk* first = GetFirstNoteWrkBlk();
        CArticWrk* wrk = first ? first->GetWrk() : nullptr;
        SetKeyTail(wrk, note, key);
        SetKeyHead(wrk, note, key);
        // The processed event gets m_Shift itself, not the difference left after clamping.
        if (CArticWrkEvnt* proc = note->GetProcWrkEvnt()) proc->AddKeyShift(m_Shift);
    }
    return rc;
}

namespace {

// Stores key with set along the reference chain from evnt; a chain that
// comes back to an event already visited ends there.
template <class F>
int AlongChain(CArticWrk* wrk, CArticWrkEvnt* evnt, F set) {
    if (!wrk || !evnt) return 1;
    std::set<const CArticWrkEvnt*> visited;
    // insert(...).second is false for an event already visited, which ends the walk with 0.
    // Example: if A refers to B and B back to A, the records of A and B are set and the return to
    // A stops the walk.
    while (evnt && visited.insert(evnt).second) {
        CArticPos* rec = nullptr;
        // A missing record gives 1, but the records earlier in the chain have already been set.
        if (wrk->GetEvntPos(evnt, &rec) != 0 || !rec) return 1;
        set(rec);
        CArticWrkEvnt* ref = rec->GetRefWrkEvnt();
        // A record that refers to its own event is the end of the chain.
        if (ref == evnt) return 0;
        evnt = ref;
    }
    return 0;
}

}  // namespace

int CArticExpKeySft::SetKeyHead(CArticWrk* wrk, CArticWrkEvnt* note, BYTE key) {
    return AlongChain(wrk, note, [key](CArticPos* rec) { rec->SetKeyHead(key); });
}

int CArticExpKeySft::SetKeyTail(CArticWrk* wrk, CArticWrkEvnt* note, BYTE key) {
    return AlongChain(wrk, note, [key](CArticPos* rec) { rec->SetKeyTail(key); });
}
