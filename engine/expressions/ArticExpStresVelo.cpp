/*
 * Turns velocity stress expressions into changes of note-on velocities in the work data.
 * Listed-note classes walk their notes and set or shift each note's velocity byte through
 * ModWrkNoteVel. Position classes turn a measure position, or the note-on nearest to it, into a
 * tick and pass it to a CArticWrkUtil helper through the virtual ApplyFrom. The curve class
 * applies a curve of adds, or of replacement values, over a span, and can hold the end level on
 * later notes. Every velocity written here goes through LimitVelo, except the relative add from a
 * position, which goes to the helper raw.
 */
#include "engine/expressions/ArticExpStresVelo.h"

#include <algorithm>

#include "engine/work/ArticTicks.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkUtil.h"
#include "platform/MidiNumbers.h"

using articticks::AddTicks;

// Each class is registered under its direct base; the curve class sits under CArticExpStresVelo,
// not under the position class.
VX_IMPLEMENT_CLASS(CArticExpStresVelo, CArticExpStres);
VX_IMPLEMENT_CLASS(CArticExpStresVeloNote, CArticExpStresVelo);
VX_IMPLEMENT_CLASS(CArticExpStresVeloTime, CArticExpStresVelo);
VX_IMPLEMENT_CLASS(CArticExpStresVeloNoteAbs, CArticExpStresVeloNote);
VX_IMPLEMENT_CLASS(CArticExpStresVeloNoteRel, CArticExpStresVeloNote);
VX_IMPLEMENT_CLASS(CArticExpStresVeloTimeAbs, CArticExpStresVeloTime);
VX_IMPLEMENT_CLASS(CArticExpStresVeloTimeRel, CArticExpStresVeloTime);
VX_IMPLEMENT_CLASS(CArticExpStresVeloTimeRelCrv, CArticExpStresVelo);

namespace {

const char* const kNoteEditFailed = "音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ編集中にｴﾗｰが発生しました。";

// Null counts as not a note-on. The whole status byte is compared, whereas WalkCrv masks the
// status with 0xF0.
bool IsNoteOn(const CArticWrkEvnt* e) { return e && e->GetStatus() == midi::kNoteOn; }

// Casts the type to unsigned to match %u in the detail of the unsupported-type message.
CString TypeDetail(BYTE type) {
    CString detail;
    detail.Format("処理番号 = %u", unsigned(type));
    return detail;
}

// The time of the note-on of blk nearest to t (the later of two equally near):
// 0; 1 when the block has none.
int NearestNoteTime(CArticWrkBlk* blk, INT64* t) {
    int found = 0;
    // A failing call and a search that found nothing both give 1, so callers only see found or not
    // found.
    if (CArticWrkUtil::GetNearNoteTime2(blk, 0, t, &found) != 0 || !found) return 1;
    return 0;
}

}  // namespace

// Clamps to 1..127: 0 and below become 1, and 128 and up become 127. The floor keeps a note-on
// away from velocity 0, which MIDI reads as a note-off.
BYTE CArticExpStresVelo::LimitVelo(int velo) { return BYTE(std::clamp(velo, 1, 127)); }

CArticExpStresVelo::CArticExpStresVelo(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes)
    : CArticExpStres(owner, evntNo, notes) {}

CArticExpStresVelo& CArticExpStresVelo::operator=(const CArticExpStresVelo& src) {
    CArticExpStres::operator=(src);
    return *this;
}

// ================================================================ Listed notes

CArticExpStresVeloNote::CArticExpStresVeloNote(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes)
    : CArticExpStresVelo(owner, evntNo, notes) {}

CArticExpStresVeloNote& CArticExpStresVeloNote::operator=(const CArticExpStresVeloNote& src) {
    CArticExpStresVelo::operator=(src);
    return *this;
}

int CArticExpStresVeloNote::ConvToWrk() {
    // Any nonzero result from the walk gives 1, and the message is shown only while GetErrKind is
    // still 0.
    if (ForEachListed(GetWrkEvntList(), [this](CArticWrkEvnt* note) { return ModWrkNoteVel(note); }) == 0) return 0;
    if (GetErrKind() == 0) DispErrMsg(kPhase1Title, kNoteEditFailed, "ConvToWrk", "");
    return 1;
}

CArticExpStresVeloNoteAbs::CArticExpStresVeloNoteAbs(CArticExpBlk* owner, ULONG evntNo,
                                                     CArticExpNoteArg notes, BYTE velo)
    : CArticExpStresVeloNote(owner, evntNo, notes), m_Velo(velo) {}

CArticExpStresVeloNoteAbs& CArticExpStresVeloNoteAbs::operator=(const CArticExpStresVeloNoteAbs& src) {
    CArticExpStresVeloNote::operator=(src);
    m_Velo = src.m_Velo;
    return *this;
}

int CArticExpStresVeloNoteAbs::ModWrkNoteVel(CArticWrkEvnt* note) {
    // Returns 1 for an event that isn't a note-on and leaves that event untouched.
    if (!IsNoteOn(note)) return 1;
    // m_Velo is a BYTE, so 0 is stored as 1 and 128..255 are stored as 127.
    note->SetPost2(LimitVelo(m_Velo));
    return 0;
}

CArticExpStresVeloNoteRel::CArticExpStresVeloNoteRel(CArticExpBlk* owner, ULONG evntNo,
                                                     CArticExpNoteArg notes, signed char add)
    : CArticExpStresVeloNote(owner, evntNo, notes), m_Add(add) {}

CArticExpStresVeloNoteRel& CArticExpStresVeloNoteRel::operator=(const CArticExpStresVeloNoteRel& src) {
    CArticExpStresVeloNote::operator=(src);
    m_Add = src.m_Add;
    return *this;
}

// An add of 0 returns 0 before any note is looked at, so in that case events that aren't note-ons
// raise no error either.
int CArticExpStresVeloNoteRel::ConvToWrk() { return m_Add == 0 ? 0 : CArticExpStresVeloNote::ConvToWrk(); }

int CArticExpStresVeloNoteRel::ModWrkNoteVel(CArticWrkEvnt* note) {
    if (!IsNoteOn(note)) return 1;
    // Summed as an int so nothing wraps. For example, velocity 100 with add 40 gives 140, stored
    // as 127, and velocity 10 with add -20 gives -10, stored as 1.
    note->SetPost2(LimitVelo(int(note->GetPost2()) + m_Add));
    return 0;
}

// ================================================================ From a position

CArticExpStresVeloTime::CArticExpStresVeloTime(CArticExpBlk* owner, ULONG evntNo, BYTE type, const CArticMeas* meas)
    : CArticExpStresVelo(owner, evntNo, nullptr), m_Type(type) {
    // Without meas, m_Meas keeps its default.
    if (meas) m_Meas = *meas;
}

CArticExpStresVeloTime& CArticExpStresVeloTime::operator=(const CArticExpStresVeloTime& src) {
    CArticExpStresVelo::operator=(src);
    m_Type = src.m_Type;
    m_Meas = src.m_Meas;
    return *this;
}

int CArticExpStresVeloTime::ConvToWrk() {
    const char* content = nullptr;
    const char* method = nullptr;
    int rc = 1;
    // Only types 0 and 1 are handled. Any other type keeps rc at 1 and, with no content set, falls
    // through to the unsupported-type message carrying TypeDetail.
    if (m_Type == 0) {
        if ((rc = ResetWrkVeloType0()) == 0) return 0;
        content = "指定時刻以降のNoteｲﾍﾞﾝﾄのVelocityを変更する際にｴﾗｰが発生した。";
        method = "ConvToWrk => ResetWrkVeloType0";
    } else if (m_Type == 1) {
        if ((rc = ResetWrkVeloType1()) == 0) return 0;
        content = "近隣音符以降のNoteｲﾍﾞﾝﾄのVelocityを変更する際にｴﾗｰが発生した。";
        method = "ConvToWrk => ResetWrkVeloType1";
    }
    // Reports only while GetErrKind is 0; rc is returned either way.
    if (GetErrKind() == 0) {
        if (content)
            DispErrMsg(kPhase1Title, content, method, "");
        else
            DispErrMsg(kPhase1Title, "未対応の処理番号が指定されている。", "ConvToWrk", TypeDetail(m_Type));
    }
    return rc;
}

int CArticExpStresVeloTime::Reset(bool nearest) {
    // Needs an owner and a work block 0 with work data, otherwise it returns 1.
    CArticWrkBlk* blk = GetOwner() ? GetMidWrkBlk(0) : nullptr;
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    if (!wrk) return 1;
    INT64 t = 0;
    // A nonzero status from GetTime is passed back unchanged.
    if (int rc = CArticWrkUtil::GetTime(wrk, 0, &m_Meas, &t)) return rc;
    // With nearest, the position's tick is swapped for the nearest note-on's tick, and the method
    // returns 1 when the block has no note-on.
    if (nearest && NearestNoteTime(blk, &t) != 0) return 1;
    // ApplyFrom is the subclass's part: an absolute or relative velocity change from t onward.
    return ApplyFrom(wrk, blk, t);
}

// Type 0 starts at the position itself, and type 1 starts at the note-on nearest to it.
int CArticExpStresVeloTime::ResetWrkVeloType0() { return Reset(false); }
int CArticExpStresVeloTime::ResetWrkVeloType1() { return Reset(true); }

CArticExpStresVeloTimeAbs::CArticExpStresVeloTimeAbs(CArticExpBlk* owner, ULONG evntNo, BYTE type,
                                                     const CArticMeas* meas, BYTE velo)
    : CArticExpStresVeloTime(owner, evntNo, type, meas), m_Velo(velo) {}

CArticExpStresVeloTimeAbs& CArticExpStresVeloTimeAbs::operator=(const CArticExpStresVeloTimeAbs& src) {
    CArticExpStresVeloTime::operator=(src);
    m_Velo = src.m_Velo;
    return *this;
}

int CArticExpStresVeloTimeAbs::ApplyFrom(CArticWrk* wrk, CArticWrkBlk* blk, INT64 t) {
    // Clamped here, so the helper always receives a velocity of 1..127.
    return CArticWrkUtil::NoteVeloTimeAbs(wrk, blk, t, LimitVelo(m_Velo));
}

CArticExpStresVeloTimeRel::CArticExpStresVeloTimeRel(CArticExpBlk* owner, ULONG evntNo, BYTE type,
                                                     const CArticMeas* meas, signed char add)
    : CArticExpStresVeloTime(owner, evntNo, type, meas), m_Add(add) {}

CArticExpStresVeloTimeRel& CArticExpStresVeloTimeRel::operator=(const CArticExpStresVeloTimeRel& src) {
    CArticExpStresVeloTime::operator=(src);
    m_Add = src.m_Add;
    return *this;
}

int CArticExpStresVeloTimeRel::ApplyFrom(CArticWrk* wrk, CArticWrkBlk* blk, INT64 t) {
    // m_Add is passed on unclamped.
    return CArticWrkUtil::NoteVeloTimeRel(wrk, blk, t, m_Add);
}

// ================================================================ Curve

CArticExpStresVeloTimeRelCrv::CArticExpStresVeloTimeRelCrv(CArticExpBlk* owner, ULONG evntNo, BYTE type,
                                                           const CArticWrkEvntList* notes, const CArticMeas* meas,
                                                           const CArticMeas* endMeas, signed char startAdd,
                                                           signed char endAdd, signed char curve)
    : CArticExpStresVelo(owner, evntNo, notes), m_Type(type), m_StartAdd(startAdd), m_EndAdd(endAdd), m_Curve(curve) {
    // Event type 1 marks the end-position form; Span reads it and takes the end from m_EndMeas.
    SetEvntType(1);
    if (meas) m_Meas = *meas;
    if (endMeas) m_EndMeas = *endMeas;
}

CArticExpStresVeloTimeRelCrv::CArticExpStresVeloTimeRelCrv(CArticExpBlk* owner, ULONG evntNo, BYTE type,
                                                           const CArticWrkEvntList* notes, const CArticMeas* meas,
                                                           ULONG timeW, signed char startAdd, signed char endAdd,
                                                           signed char curve)
    : CArticExpStresVelo(owner, evntNo, notes),
      m_Type(type),
      m_TimeW(timeW),
      m_StartAdd(startAdd),
      m_EndAdd(endAdd),
      m_Curve(curve) {
    // Event type 2 marks the width form: Span puts the end at the start plus m_TimeW, and
    // m_EndMeas keeps its default.
    SetEvntType(2);
    if (meas) m_Meas = *meas;
}

CArticExpStresVeloTimeRelCrv& CArticExpStresVeloTimeRelCrv::operator=(const CArticExpStresVeloTimeRelCrv& src) {
    CArticExpStresVelo::operator=(src);
    m_Type = src.m_Type;
    m_Meas = src.m_Meas;
    m_EndMeas = src.m_EndMeas;
    m_TimeW = src.m_TimeW;
    m_StartAdd = src.m_StartAdd;
    m_EndAdd = src.m_EndAdd;
    m_Curve = src.m_Curve;
    return *this;
}

int CArticExpStresVeloTimeRelCrv::ConvToWrk() {
    const CArticWrkEvntList* notes = GetWrkEvntList();
    // The block comes from the first listed note's owner. No list, an empty list or an ownerless
    // first note ends with 1 and a message with empty content.
    CArticWrkEvnt* first = notes && !notes->IsEmpty() ? notes->GetHead() : nullptr;
    CArticWrkBlk* blk = first ? first->GetOwner() : nullptr;
    if (!blk) {
        if (GetErrKind() == 0) DispErrMsg(kPhase1Title, "", "ConvToWrk", "");
        return 1;
    }
    // Type bits: bit 0 means nearest note, bit 1 means replace, bit 2 means hold. Type 6 replaces
    // with hold from the positions, and type 1 adds around the nearest notes without hold.
    const BYTE replace = (m_Type >> 1) & 1;
    const BYTE hold = (m_Type >> 2) & 1;
    const bool nearest = (m_Type & 1) != 0;
    const int rc = nearest ? CreWrkVeloType1(blk, replace, hold) : CreWrkVeloType0(blk, replace, hold);
    if (rc != 0 && GetErrKind() == 0) {
        if (nearest)
            DispErrMsg(kPhase1Title, "近隣音符の範囲内でCcを指定する際にｴﾗｰが発生した。",
                       "ConvToWrk => CreWrkContCcType1", "");
        else
            DispErrMsg(kPhase1Title, "指定時刻の範囲内でCcを指定する際にｴﾗｰが発生した。",
                       "ConvToWrk => CreWrkContCcType0", "");
    }
    return rc;
}

int CArticExpStresVeloTimeRelCrv::Span(CArticWrkBlk* blk, INT64* t0, INT64* t1) {
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    if (!wrk) return 1;
    if (int rc = CArticWrkUtil::GetTime(wrk, 0, &m_Meas, t0)) return rc;
    // Event type 1 converts m_EndMeas, and type 2 adds m_TimeW ticks to the start. Any other type
    // gives 1, with t0 already written.
    if (GetEvntType() == 1) return CArticWrkUtil::GetTime(wrk, 0, &m_EndMeas, t1);
    if (GetEvntType() != 2) return 1;
    *t1 = AddTicks(*t0, INT64(m_TimeW));
    return 0;
}

int CArticExpStresVeloTimeRelCrv::CreWrkVeloType0(CArticWrkBlk* blk, BYTE replace, BYTE hold) {
    INT64 t0 = 0, t1 = 0;
    if (int rc = Span(blk, &t0, &t1)) return rc;
    return replace ? ReplaceVeloCrv(blk, t0, t1, hold) : AddVeloCrv(blk, t0, t1, hold);
}

int CArticExpStresVeloTimeRelCrv::CreWrkVeloType1(CArticWrkBlk* blk, BYTE replace, BYTE hold) {
    INT64 t0 = 0, t1 = 0;
    if (int rc = Span(blk, &t0, &t1)) return rc;
    // Without a note-on the ends stay where they are.
    INT64 n0 = t0, n1 = t1;
    // Each end snaps on its own, so one end can move while the other keeps its tick.
    if (NearestNoteTime(blk, &n0) == 0) t0 = n0;
    if (NearestNoteTime(blk, &n1) == 0) t1 = n1;
    return replace ? ReplaceVeloCrv(blk, t0, t1, hold) : AddVeloCrv(blk, t0, t1, hold);
}

template <class F>
int CArticExpStresVeloTimeRelCrv::WalkCrv(CArticWrkBlk* blk, INT64 t0, INT64 t1, BYTE hold, F newVelo) {
    if (!blk || !blk->GetEvntList()) return 1;
    _WRK_EVNT rec;
    rec.Status = midi::kNoteOn;
    LONG velo = 0, at = 0;
    // limit is the tick that GetNextCondPos reports for a note-on searched from t1, or kWrkNoTime
    // when the call fails. A span starting at or after limit is left alone and still returns 0.
    const INT64 limit = blk->GetNextCondPos(rec, t1, &velo, &at) == 0 ? INT64(at) : kWrkNoTime;
    if (t0 >= limit) return 0;
    const INT64 len = t1 - t0;
    // The spread of the curve: StartAdd -10 with EndAdd 20 gives a delta of 30 over the span
    // length t1 - t0.
    const LONG delta = LONG(m_EndAdd) - LONG(m_StartAdd);
    for (POSITION p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        const INT64 v = e->GetTime();
        const bool noteOn = (e->GetStatus() & 0xF0) == midi::kNoteOn;
        // The walk starts at the head, so events before t0 are visited and skipped.
        if (v < t0) continue;
        if (v <= t1) {
            // t0 < t1 keeps a zero-length span from reaching CalcCrvLevel with len 0; such a span
            // changes no note inside it.
            if (noteOn && t0 < t1) {
                const int level = CArticWrkUtil::CalcCrvLevel(v - t0, len, delta, m_StartAdd, m_Curve);
                e->SetPost2(newVelo(e->GetPost2(), level));
            }
            continue;
        }
        // Without hold, the walk ends at the first event past t1. With hold, each note-on after t1
        // and before limit receives EndAdd.
        if (!hold) break;
        if (noteOn && v < limit) e->SetPost2(newVelo(e->GetPost2(), m_EndAdd));
    }
    return 0;
}

int CArticExpStresVeloTimeRelCrv::AddVeloCrv(CArticWrkBlk* blk, INT64 t0, INT64 t1, BYTE hold) {
    // Adds the level to each velocity: 100 with level 20 gives 120, and 120 with level 20 gives
    // 127.
    return WalkCrv(blk, t0, t1, hold, [](int velo, int level) { return LimitVelo(velo + level); });
}

int CArticExpStresVeloTimeRelCrv::ReplaceVeloCrv(CArticWrkBlk* blk, INT64 t0, INT64 t1, BYTE hold) {
    // The level itself becomes the velocity, so a level of 0 or below gives 1.
    return WalkCrv(blk, t0, t1, hold, [](int, int level) { return LimitVelo(level); });
}
