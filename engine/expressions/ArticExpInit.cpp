#include "engine/expressions/ArticExpInit.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/expressions/ArticExp.h"
#include "engine/work/ArticTicks.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkUtil.h"
#include "engine/work/ArticWrkUtilImpl.h"
#include "platform/MidiNumbers.h"

using articticks::AddTicks;

VX_IMPLEMENT_CLASS(CArticExpInit, CArticExpEvnt);
VX_IMPLEMENT_CLASS(CArticExpInitPrm, CArticExpInit);
VX_IMPLEMENT_CLASS(CArticExpInitPrmChange, CArticExpInitPrm);
VX_IMPLEMENT_CLASS(CArticExpInitPrmChange2, CArticExpInitPrmChange);
VX_IMPLEMENT_CLASS(CArticExpInitPrmChangeKv, CArticExpInitPrm);
VX_IMPLEMENT_CLASS(CArticExpInitPrmChangeKv2, CArticExpInitPrmChangeKv);
VX_IMPLEMENT_CLASS(CArticExpInitKvinit, CArticExpInit);
VX_IMPLEMENT_CLASS(CArticExpInitKvinit2, CArticExpInit);
VX_IMPLEMENT_CLASS(CArticExpInitPro, CArticExpInit);
VX_IMPLEMENT_CLASS(CArticExpInitPro2, CArticExpInitPro);
VX_IMPLEMENT_CLASS(CArticExpInitPbRange, CArticExpInit);
VX_IMPLEMENT_CLASS(CArticExpInitPbRange2, CArticExpInitPbRange);
VX_IMPLEMENT_CLASS(CArticExpInitPrmChange3, CArticExpArray);
VX_IMPLEMENT_CLASS(CArticExpInitPrmChangeKv3, CArticExpInitPrmChange3);
VX_IMPLEMENT_CLASS(CArticExpInitPro3, CArticExpArray);
VX_IMPLEMENT_CLASS(CArticExpInitPbRange3, CArticExpArray);

namespace {

const char* const kWrongInfo = "中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄを編集するための情報に誤りがある。";
const char* const kNoTargetBlk = "出力先の中間音符ﾃﾞｰﾀ・ﾌﾞﾛｯｸが見つからない。";
const char* const kKvModelText = "4C";

CString NumberText(const char* label, unsigned value) {
    CString text;
    text.Format("%s%u", label, value);
    return text;
}

// A parameter-change message at t in e: false when the texts are not hex of the right lengths.
bool BuildPrmChange(CArticWrkEvnt* e, INT64 t, const CString& model, const CString& adrs, const CString& data) {
    BYTE* bytes = nullptr;
    BYTE status = 0;
    const ULONG len = CArticUtil::SetSysExParam(&bytes, &status, model, adrs, data);
    if (len == 0 || !bytes) return false;
    e->SetStatus(midi::kSysEx);
    e->SetTime(t, 1);
    e->SetGateTime(0);
    e->SetMeta(0, bytes, len);
    delete[] bytes;
    return true;
}

// The note's block and work data and its time plus offset (0 at the earliest).
bool NoteTarget(CArticWrkEvnt* note, INT64 offset, CArticWrkBlk** blk, CArticWrk** wrk, INT64* t) {
    *blk = note ? note->GetOwner() : nullptr;
    *wrk = *blk ? (*blk)->GetWrk() : nullptr;
    if (!*wrk) return false;
    *t = std::max<INT64>(0, AddTicks(note->GetTime(), offset));
    return true;
}

// Whether a bank select, program change or packed voice event stands at
// time t in the block, looked for from `from` (a note's own place) both ways.
bool VoiceChangeAt(const CArticWrkBlk* blk, POSITION from, INT64 t) {
    if (!from) return false;
    auto isVoice = [](const CArticWrkEvnt* e) {
        const BYTE status = e->GetStatus();
        if (status == midi::kPackedVoice || (status & 0xF0) == midi::kProgramChange) return true;
        return (status & 0xF0) == midi::kControlChange &&
               (e->GetPost1() == midi::kCcBankMsb || e->GetPost1() == midi::kCcBankLsb);
    };
    for (POSITION p = from; p;) {
        const CArticWrkEvnt* e = blk->GetPrev(p);
        if (!e || e->GetTime() < t) break;
        if (e->GetTime() == t && isVoice(e)) return true;
    }
    for (POSITION p = from; p;) {
        const CArticWrkEvnt* e = blk->GetNext(p);
        if (!e || e->GetTime() > t) break;
        if (e->GetTime() == t && isVoice(e)) return true;
    }
    return false;
}

// Reports a refused conversion, unless one was reported already: 1.
int RefuseConv(CArticExpEvnt* self, const char* content, const CString& detail) {
    if (self->GetErrKind() == 0) self->DispErrMsg(CArticExpEvnt::kPhase1Title, content, "ConvToWrk", detail);
    return 1;
}

// Runs step on every listed note until one fails: 0; the failing step's
// code; 1 when no step ran. Reports the failure once with detail.
template <class Step>
int EachListedNote(CArticExpArray* self, const CString& detail, Step step) {
    const CArticWrkEvntList* notes = self->GetWrkEvntList();
    int rc = 1;
    bool ran = false;
    for (POSITION p = notes ? notes->GetHeadPosition() : nullptr; p;) {
        CArticWrkEvnt* note = notes->GetNext(p);
        if (!note) continue;
        ran = true;
        if ((rc = step(note)) != 0) break;
    }
    if (ran && rc == 0) return 0;
    RefuseConv(self, kWrongInfo, detail);
    return ran ? rc : 1;
}



bool IsParamEvnt(const CArticWrkEvnt* e) {
    const BYTE status = e->GetStatus();
    if (status == midi::kPackedNrpn || status == midi::kPackedRpn) return true;
    const BYTE cc = e->GetPost1();
    return status == midi::kControlChange && midi::IsParamCc(cc);
}

// The parameter a keyboard has selected on the channel and the bend range
// it holds, read from the block's controllers (and packed RPN and NRPN
// events, which become the same controllers) in their order up to the note.
struct ParamInForce {
    enum Active { kNone, kRpn, kNrpn };
    Active active = kNone;
    int rpnMsb = 127, rpnLsb = 127, nrpnMsb = 127, nrpnLsb = 127;
    int range = -1;  // RPN 0/0's value; -1 before any
    CArticWrkEvnt* rangeEvnt = nullptr;  // the event that set it
    INT64 latest = 0;                  // the last one before the time
    CArticWrkEvnt* lastAtTime = nullptr;  // the last one at the time itself

    bool RangeSelected() const { return active == kRpn && rpnMsb == 0 && rpnLsb == 0; }
    void Apply(CArticWrkEvnt* e) {
        const int value = e->GetPost2();
        if (e->GetStatus() == midi::kPackedRpn || e->GetStatus() == midi::kPackedNrpn) {
            const bool rpn = e->GetStatus() == midi::kPackedRpn;
            (rpn ? rpnMsb : nrpnMsb) = e->GetPost1();
            (rpn ? rpnLsb : nrpnLsb) = value;
            active = rpn ? kRpn : kNrpn;
            if (RangeSelected()) {
                range = e->GetPost3();
                rangeEvnt = e;
            }
            return;
        }
        switch (e->GetPost1()) {
            case midi::kCcRpnMsb: rpnMsb = value; active = kRpn; break;
            case midi::kCcRpnLsb: rpnLsb = value; active = kRpn; break;
            case midi::kCcNrpnMsb: nrpnMsb = value; active = kNrpn; break;
            case midi::kCcNrpnLsb: nrpnLsb = value; active = kNrpn; break;
            case midi::kCcDataEntryMsb:
                if (RangeSelected()) {
                    range = value;
                    rangeEvnt = e;
                }
                break;
            default: break;
        }
    }
};

// What is in force at time t of the block. The parameter events at t itself
// count when they come before the notes of t; at the block's first note
// every one of t counts, since the set-up of that tick goes ahead of it when
// the channel is written out.
// With wholeTime every parameter event of t counts, wherever it lies.
ParamInForce ParamsAt(const CArticWrkBlk* blk, INT64 t, bool wholeTime = false) {
    ParamInForce in;
    bool noted = false, noteAtTime = false;
    INT64 firstNote = 0;
    for (POSITION p = blk ? blk->GetHeadPos() : nullptr; p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        if (!e) continue;
        if (e->GetTime() > t) break;
        if ((e->GetStatus() & 0xF0) == midi::kNoteOn) {
            if (!noted) firstNote = e->GetTime();
            noted = true;
            if (e->GetTime() == t && firstNote != t && !wholeTime) noteAtTime = true;
        }
        if (!IsParamEvnt(e) || (e->GetTime() == t && noteAtTime)) continue;
        in.Apply(e);
        if (e->GetTime() == t) in.lastAtTime = e;
        else in.latest = e->GetTime();
    }
    return in;
}

// A controller of a parameter selection.
struct ParamCc {
    BYTE number, value;
};

// The selection to make again after a range was set: the one in force
// before (an NRPN, another RPN, the null RPN); none when that was RPN 0/0 or
// nothing was selected.
std::vector<ParamCc> SelectionToRestore(const ParamInForce& in) {
    if (in.active == ParamInForce::kNrpn) return {{99, BYTE(in.nrpnMsb)}, {98, BYTE(in.nrpnLsb)}};
    if (in.active == ParamInForce::kRpn && !in.RangeSelected()) return {{101, BYTE(in.rpnMsb)}, {100, BYTE(in.rpnLsb)}};
    return {};
}

// A controller of the conversion's own right after `after` (null: ahead of
// every event of its time); its place, null when it cannot be made.
POSITION PutCcAfter(CArticWrk* wrk, CArticWrkBlk* blk, POSITION after, INT64 time, const ParamCc& cc, int* rc) {
    CArticWrkEvnt* e = nullptr;
    if ((*rc = CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) != 0) return nullptr;
    e->SetStatus(midi::kControlChange);
    e->SetTime(time, 1);
    e->SetPost1(cc.number);
    e->SetPost2(cc.value);
    const POSITION at = after ? blk->InsertAfter(after, e, 1) : blk->SortBefore(e, 1);
    e->SetCreate(1);
    *rc = cc.number == midi::kCcDataEntryMsb ? blk->SetCondPosMulti(e, 0, 0) : blk->SetCondPos(e);
    return at;
}

// Whether the block holds an event of a time after `after` and at or before
// `upTo`: looked for from near (a place of the block's list; null: its head).
bool EventWithin(const CArticWrkBlk* blk, INT64 after, INT64 upTo, POSITION near) {
    CArticWrkEvntList* list = blk->GetEvntList();
    POSITION p = list ? wrkutil::FirstLater(list, after, true, near) : nullptr;
    const CArticWrkEvnt* e = p ? list->GetNext(p) : nullptr;
    return e && e->GetTime() <= upTo;
}

}  // namespace

// ================================================================ Base

CArticExpInit::CArticExpInit(CArticExpBlk* owner, ULONG evntNo, const CArticMeas* meas)
    : CArticExpEvnt(owner, evntNo), m_pMeas(new CArticMeas(1, 1, 0)) {
    if (meas) *m_pMeas = *meas;
    SetEvntType(1);
}

CArticExpInit::CArticExpInit(CArticExpBlk* owner, ULONG evntNo, INT64 time) : CArticExpEvnt(owner, evntNo), m_Time(time) {
    SetEvntType(2);
}

CArticExpInit::~CArticExpInit() { delete m_pMeas; }

CArticExpInit& CArticExpInit::operator=(const CArticExpInit& src) {
    if (this == &src) return *this;
    CArticExpEvnt::operator=(src);
    if (src.m_pMeas) {
        if (!m_pMeas) m_pMeas = new CArticMeas();
        *m_pMeas = *src.m_pMeas;
    } else {
        delete m_pMeas;
        m_pMeas = nullptr;
    }
    m_Time = src.m_Time;
    return *this;
}

INT64 CArticExpInit::GetTime() const {
    if (GetEvntType() == 2) return m_Time;
    CArticWrk* wrk = GetWrk();
    INT64 t = 0;
    if (GetEvntType() == 1 && m_pMeas && wrk) wrk->GetEvntTime(m_pMeas->GetMeas(), m_pMeas->GetBeat(), m_pMeas->GetTick(), &t);
    return t;
}

int CArticExpInit::GetMidWrkTrkBlk(ULONG trkNo, ULONG blkNo, CArticWrkBlk** blk) const {
    CArticWrkBlk* found = GetMidWrkTrkBlk(trkNo, blkNo);
    if (blk) *blk = found;
    return found ? 1 : 0;
}

CArticWrkBlk* CArticExpInit::GetMidWrkTrkBlk(ULONG trkNo, ULONG blkNo) const {
    CArticWrk* mid = GetMidWrk();
    CArticWrkTrk* trk = mid ? mid->Get(trkNo) : nullptr;
    return trk ? trk->Get(blkNo) : nullptr;
}

void CArticExpInit::SetMeas(ULONG meas, ULONG beat, ULONG tick) {
    if (!m_pMeas) m_pMeas = new CArticMeas();
    m_pMeas->Set(meas, beat, tick);
}

int CArticExpInit::TimeIn(CArticWrk* wrk, INT64* t) const {
    if (!wrk) return 1;
    if (GetEvntType() != 1) {
        *t = m_Time;
        return 0;
    }
    if (!m_pMeas) return 1;
    *t = 0;
    wrk->GetEvntTime(m_pMeas->GetMeas(), m_pMeas->GetBeat(), m_pMeas->GetTick(), t);
    return 0;
}

void CArticExpInit::InsertEvnt(CArticWrkBlk* blk, CArticWrkEvnt* e) const { blk->Sort(e, 1); }

int CArticExpInit::PlaceOne() {
    if (!GetOwner()) return 1;
    CArticWrkBlk* blk = GetTargetBlk();
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    CString detail = GetDetail();
    if (!blk && IsNumberedTarget()) detail = kNoTargetBlk + CString(BlockTextSeparator()) + detail;
    INT64 t = 0;
    if (wrk && TimeIn(wrk, &t) == 0) {
        if (t >= kNoPosition) return 0;
        CArticWrkEvnt* e = nullptr;
        if (int rc = CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return rc;
        if (BuildEvnt(e, t)) {
            InsertEvnt(blk, e);
            e->SetCreate(1);
            return RegisterEvnt(blk, e);
        }
        delete e;
    }
    return RefuseConv(this, kWrongInfo, detail);
}

// ================================================================ Parameter changes

CArticExpInitPrm::CArticExpInitPrm(CArticExpBlk* owner, ULONG evntNo, const CArticMeas* meas, const char* modelID,
                                   const char* prmAdrs, const char* prmData)
    : CArticExpInit(owner, evntNo, meas) {
    SetModelID(modelID);
    SetPrmAdrs(prmAdrs);
    SetPrmData(prmData);
}

CArticExpInitPrm::CArticExpInitPrm(CArticExpBlk* owner, ULONG evntNo, INT64 time, const char* modelID,
                                   const char* prmAdrs, const char* prmData)
    : CArticExpInit(owner, evntNo, time) {
    SetModelID(modelID);
    SetPrmAdrs(prmAdrs);
    SetPrmData(prmData);
}

CArticExpInitPrm& CArticExpInitPrm::operator=(const CArticExpInitPrm& src) {
    CArticExpInit::operator=(src);
    m_ModelID = src.m_ModelID;
    m_PrmAdrs = src.m_PrmAdrs;
    m_PrmData = src.m_PrmData;
    return *this;
}

bool CArticExpInitPrm::BuildEvnt(CArticWrkEvnt* e, INT64 t) const {
    return BuildPrmChange(e, t, m_ModelID, m_PrmAdrs, m_PrmData);
}

CArticExpInitPrmChange::CArticExpInitPrmChange(CArticExpBlk* owner, ULONG evntNo, const CArticMeas* meas,
                                               const char* modelID, const char* prmAdrs, const char* prmData)
    : CArticExpInitPrm(owner, evntNo, meas, modelID, prmAdrs, prmData) {}

CArticExpInitPrmChange::CArticExpInitPrmChange(CArticExpBlk* owner, ULONG evntNo, INT64 time, const char* modelID,
                                               const char* prmAdrs, const char* prmData)
    : CArticExpInitPrm(owner, evntNo, time, modelID, prmAdrs, prmData) {}

CArticExpInitPrmChange& CArticExpInitPrmChange::operator=(const CArticExpInitPrmChange& src) {
    CArticExpInitPrm::operator=(src);
    return *this;
}

CArticExpInitPrmChangeKv::CArticExpInitPrmChangeKv(CArticExpBlk* owner, ULONG evntNo, const CArticMeas* meas,
                                                   const char* prmAdrs, const char* prmData)
    : CArticExpInitPrm(owner, evntNo, meas, kKvModelText, prmAdrs, prmData) {}

CArticExpInitPrmChangeKv::CArticExpInitPrmChangeKv(CArticExpBlk* owner, ULONG evntNo, INT64 time,
                                                   const char* prmAdrs, const char* prmData)
    : CArticExpInitPrm(owner, evntNo, time, kKvModelText, prmAdrs, prmData) {}

CArticExpInitPrmChangeKv& CArticExpInitPrmChangeKv::operator=(const CArticExpInitPrmChangeKv& src) {
    CArticExpInitPrm::operator=(src);
    return *this;
}

// ================================================================ System on

namespace {

bool BuildSystemOn(CArticWrkEvnt* e, INT64 t) {
    BYTE* bytes = nullptr;
    BYTE status = 0;
    const ULONG len = CArticUtil::SetSysExParam(&bytes, &status, 0, 0, 0x7E, 0);
    if (len == 0 || !bytes) return false;
    e->SetStatus(midi::kSysEx);
    e->SetTime(t, 1);
    e->SetGateTime(0);
    e->SetMeta(0, bytes, len);
    delete[] bytes;
    return true;
}

}  // namespace

CArticExpInitKvinit::CArticExpInitKvinit(CArticExpBlk* owner, ULONG evntNo, const CArticMeas* meas)
    : CArticExpInit(owner, evntNo, meas) {}

CArticExpInitKvinit::CArticExpInitKvinit(CArticExpBlk* owner, ULONG evntNo, INT64 time)
    : CArticExpInit(owner, evntNo, time) {}

CArticExpInitKvinit& CArticExpInitKvinit::operator=(const CArticExpInitKvinit& src) {
    CArticExpInit::operator=(src);
    return *this;
}

bool CArticExpInitKvinit::BuildEvnt(CArticWrkEvnt* e, INT64 t) const { return BuildSystemOn(e, t); }
void CArticExpInitKvinit::InsertEvnt(CArticWrkBlk* blk, CArticWrkEvnt* e) const { blk->SortBefore(e, 1); }

bool CArticExpInitKvinit2::BuildEvnt(CArticWrkEvnt* e, INT64 t) const { return BuildSystemOn(e, t); }
void CArticExpInitKvinit2::InsertEvnt(CArticWrkBlk* blk, CArticWrkEvnt* e) const { blk->SortBefore(e, 1); }

// ================================================================ Program

CArticExpInitPro::CArticExpInitPro(CArticExpBlk* owner, ULONG evntNo, const CArticMeas* meas, BYTE bsMsb, BYTE bsLsb,
                                   BYTE progNo)
    : CArticExpInit(owner, evntNo, meas), m_BsMsb(bsMsb), m_BsLsb(bsLsb), m_ProgNo(progNo) {}

CArticExpInitPro::CArticExpInitPro(CArticExpBlk* owner, ULONG evntNo, INT64 time, BYTE bsMsb, BYTE bsLsb,
                                   BYTE progNo)
    : CArticExpInit(owner, evntNo, time), m_BsMsb(bsMsb), m_BsLsb(bsLsb), m_ProgNo(progNo) {}

CArticExpInitPro& CArticExpInitPro::operator=(const CArticExpInitPro& src) {
    CArticExpInit::operator=(src);
    m_BsMsb = src.m_BsMsb;
    m_BsLsb = src.m_BsLsb;
    m_ProgNo = src.m_ProgNo;
    return *this;
}

bool CArticExpInitPro::BuildEvnt(CArticWrkEvnt* e, INT64 t) const {
    e->SetStatus(midi::kPackedVoice);
    e->SetTime(t, 1);
    e->SetPost1(MidiData(m_BsMsb));
    e->SetPost2(MidiData(m_BsLsb));
    e->SetPost3(MidiData(m_ProgNo));
    return true;
}

int CArticExpInitPro::RegisterEvnt(CArticWrkBlk* blk, CArticWrkEvnt* e) const { return blk->SetCondPos(e); }

// ================================================================ Pitch-bend range

CArticExpInitPbRange::CArticExpInitPbRange(CArticExpBlk* owner, ULONG evntNo, BYTE type, const CArticMeas* meas,
                                           BYTE range)
    : CArticExpInit(owner, evntNo, meas), m_Type(type), m_Range(range) {}

CArticExpInitPbRange::CArticExpInitPbRange(CArticExpBlk* owner, ULONG evntNo, BYTE type, INT64 time, BYTE range)
    : CArticExpInit(owner, evntNo, time), m_Type(type), m_Range(range) {}

CArticExpInitPbRange& CArticExpInitPbRange::operator=(const CArticExpInitPbRange& src) {
    CArticExpInit::operator=(src);
    m_Type = src.m_Type;
    m_Range = src.m_Range;
    return *this;
}

int CArticExpInitPbRange::ConvToWrk() {
    if (m_Range > 12)
        return RefuseConv(this, "12より大きい指定したPBﾚﾝｼﾞが指定されている。", NumberText("PBﾚﾝｼﾞ = ", m_Range));
    if (m_Type > 1) return RefuseConv(this, "未対応の処理番号が指定されている。", NumberText("処理番号 = ", m_Type));
    const int rc = m_Type == 0 ? CreWrkPbRangeType0() : CreWrkPbRangeType1();
    if (rc != 0 && GetErrKind() == 0) {
        if (m_Type == 0)
            DispErrMsg(kPhase1Title, "指定時刻にPBﾚﾝｼﾞを指定する際にｴﾗｰが発生した。", "ConvToWrk => CreWrkContCcType0", "");
        else
            DispErrMsg(kPhase1Title, "近隣音符の時刻にPBﾚﾝｼﾞを指定する際にｴﾗｰが発生した。",
                       "ConvToWrk => CreWrkContCcType1", "");
    }
    return rc;
}

int CArticExpInitPbRange::CreWrkPbRangeType0() { return Write(false); }
int CArticExpInitPbRange::CreWrkPbRangeType1() { return Write(true); }

int CArticExpInitPbRange::Write(bool nearest) {
    CArticWrkBlk* blk = GetTargetBlk();
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    if (!wrk) return 1;
    INT64 t = GetTimeValue();
    if (GetEvntType() == 1) {
        CArticMeas pos = GetMeas() ? *GetMeas() : CArticMeas();
        if (int rc = CArticWrkUtil::GetTime(wrk, 0, &pos, &t)) return rc;
    }
    if (nearest) {
        int found = 0;
        if (CArticWrkUtil::GetNearNoteTime2(blk, 0, &t, &found) != 0 || !found) return 1;
        if (t >= 5) t -= 5;
    }
    // The packed event selects RPN 0/0 itself; the selection in force before
    // it is made again right after it.
    const std::vector<ParamCc> restore = SelectionToRestore(ParamsAt(blk, t, true));
    CArticWrkEvnt* e = nullptr;
    if (int rc = CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return rc;
    e->SetStatus(midi::kPackedRpn);
    e->SetTime(t, 1);
    e->SetPost1(0);
    e->SetPost2(0);
    e->SetPost3(m_Range);
    e->SetPost4(0);
    POSITION after = blk->Sort(e, 1);
    e->SetCreate(1);
    int rc = blk->SetCondPos(e);
    for (const ParamCc& cc : restore)
        if (rc == 0 && after) after = PutCcAfter(wrk, blk, after, t, cc, &rc);
    return rc;
}

// ================================================================ At every listed note

CArticExpInitPrmChange3::CArticExpInitPrmChange3(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes,
                                                 LONG time, const char* modelID, const char* prmAdrs,
                                                 const char* prmData)
    : CArticExpArray(owner, evntNo, notes), m_Time(time) {
    SetModelID(modelID);
    SetPrmAdrs(prmAdrs);
    SetPrmData(prmData);
}

CArticExpInitPrmChange3& CArticExpInitPrmChange3::operator=(const CArticExpInitPrmChange3& src) {
    CArticExpArray::operator=(src);
    m_Time = src.m_Time;
    m_ModelID = src.m_ModelID;
    m_PrmAdrs = src.m_PrmAdrs;
    m_PrmData = src.m_PrmData;
    return *this;
}

CString CArticExpInitPrmChange3::GetDetail() const {
    return "ﾃﾞｰﾀ： " + m_ModelID + " " + m_PrmAdrs + " " + m_PrmData;
}

int CArticExpInitPrmChange3::ConvToWrk() {
    return EachListedNote(this, GetDetail(), [this](CArticWrkEvnt* note) { return CreInitPrmChange(note); });
}

int CArticExpInitPrmChange3::CreInitPrmChange(CArticWrkEvnt* note) {
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    INT64 t = 0;
    // The offset is added in 64 bits.
    if (!NoteTarget(note, m_Time, &blk, &wrk, &t)) return 1;
    CArticWrkEvnt* e = nullptr;
    if (int rc = CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return rc;
    if (!BuildPrmChange(e, t, m_ModelID, m_PrmAdrs, m_PrmData)) {
        delete e;
        return 1;
    }
    // Placed from the note's own place when it is of this block (in time order).
    blk->Sort(e, 1, blk->LinkedPos(note));
    e->SetCreate(1);
    return 0;
}

CArticExpInitPrmChangeKv3::CArticExpInitPrmChangeKv3(CArticExpBlk* owner, ULONG evntNo,
                                                     const CArticWrkEvntList* notes, LONG time, const char* prmAdrs,
                                                     const char* prmData)
    : CArticExpInitPrmChange3(owner, evntNo, notes, time, kKvModelText, prmAdrs, prmData) {}

CArticExpInitPrmChangeKv3& CArticExpInitPrmChangeKv3::operator=(const CArticExpInitPrmChangeKv3& src) {
    CArticExpInitPrmChange3::operator=(src);
    return *this;
}

CString CArticExpInitPrmChangeKv3::GetDetail() const { return "ﾃﾞｰﾀ： " + GetPrmAdrs() + " " + GetPrmData(); }

CArticExpInitPro3::CArticExpInitPro3(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, LONG time,
                                     BYTE bsMsb, BYTE bsLsb, BYTE progNo)
    : CArticExpArray(owner, evntNo, notes), m_Time(time), m_BsMsb(bsMsb), m_BsLsb(bsLsb), m_ProgNo(progNo) {}

CArticExpInitPro3& CArticExpInitPro3::operator=(const CArticExpInitPro3& src) {
    CArticExpArray::operator=(src);
    m_Time = src.m_Time;
    m_BsMsb = src.m_BsMsb;
    m_BsLsb = src.m_BsLsb;
    m_ProgNo = src.m_ProgNo;
    return *this;
}

int CArticExpInitPro3::ConvToWrk() {
    return EachListedNote(this, CString(), [this](CArticWrkEvnt* note) { return CreInitPro(note); });
}

int CArticExpInitPro3::CreInitPro(CArticWrkEvnt* note) {
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    INT64 t = 0;
    if (!NoteTarget(note, m_Time, &blk, &wrk, &t)) return 1;
    if (t >= INT64(0x7FFFFFFFFFFFFFFF) - 1) return 0;
    // The bank selects go one tick ahead of the program change; at time 0
    // they stand at 0 ahead of it, never before the song's start. Where a
    // voice change already stands at the program change's time (the target
    // voice set just before the part's first note), that change would take
    // the bank back between them: they go on that time too, after it.
    // The block is in time order: the three events find their places from
    // the note's own (the walk from the list's tail made a part's hand-overs
    // cost the square of their number).
    const POSITION near = blk->LinkedPos(note);
    const INT64 bankAt = VoiceChangeAt(blk, near, t) ? t : std::max<INT64>(0, t - 1);
    if (int rc = CArticWrkUtil::CreContCcTime(wrk, blk, bankAt, 0, MidiData(m_BsMsb), near)) return rc;
    if (int rc = CArticWrkUtil::CreContCcTime(wrk, blk, bankAt, 32, MidiData(m_BsLsb), near)) return rc;
    CArticWrkEvnt* e = nullptr;
    if (int rc = CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return rc;
    e->SetStatus(midi::kProgramChange);
    e->SetTime(t, 1);
    e->SetPost1(MidiData(m_ProgNo));
    blk->Sort(e, 1, near);
    e->SetCreate(1);
    return blk->SetCondPosMulti(e, MidiData(m_BsMsb), MidiData(m_BsLsb));
}

CArticExpInitPbRange3::CArticExpInitPbRange3(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes,
                                             LONG time, BYTE range)
    : CArticExpArray(owner, evntNo, notes), m_Time(time), m_Range(range) {}

CArticExpInitPbRange3& CArticExpInitPbRange3::operator=(const CArticExpInitPbRange3& src) {
    CArticExpArray::operator=(src);
    m_Time = src.m_Time;
    m_Range = src.m_Range;
    return *this;
}

int CArticExpInitPbRange3::ConvToWrk() {
    if (m_Range > 127) return RefuseConv(this, kWrongInfo, NumberText("PBﾚﾝｼﾞ = ", m_Range));
    return EachListedNote(this, CString(), [this](CArticWrkEvnt* note) { return CreInitPbRange(note); });
}


// The range goes out as a whole RPN 0/0 selection with its data entry, and
// the selection in force before it (an NRPN, another RPN, the null RPN) is
// made again after it, so that the song's later data entries still reach
// their own parameter. Without a selection to restore, RPN 0/0 stays selected.
int CArticExpInitPbRange3::CreInitPbRange(CArticWrkEvnt* note) {
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    INT64 t = 0;
    if (!NoteTarget(note, m_Time, &blk, &wrk, &t)) return 1;
    if (t >= CArticExpInit::kNoPosition) return 0;
    const ParamInForce in = ParamsAt(blk, t);
    if (in.RangeSelected() && in.range == m_Range) {
        // The song sets the range already: nothing is written, but the
        // range is what the bends converted from semitones and cents here
        // read, whether or not the song's event was registered as such.
        if (in.rangeEvnt && CArticWrkUtil::GetPbRange(blk, t) != m_Range)
            return in.rangeEvnt->GetStatus() == midi::kPackedRpn ? blk->SetCondPos(in.rangeEvnt)
                                                                 : blk->SetCondPosMulti(in.rangeEvnt, 0, 0);
        return 0;
    }
    const std::vector<ParamCc> restore = SelectionToRestore(in);
    int rc = 0;

    const INT64 gap = t - in.latest >= 1 && t - in.latest <= 14 ? t - in.latest : 15;
    const INT64 p1 = std::max<INT64>(0, t - gap / 3);
    const INT64 p2 = std::max<INT64>(0, t - (2 * gap) / 3);
    if (in.lastAtTime || p1 >= t) {
        // All at the time, in order: after the parameter events already
        // there, else ahead of every event of the time. Each goes right after
        // the one before, so nothing of the tick stands between them; a reset
        // of the song after them on the tick keeps the range (it only
        // deselects).
        POSITION after = nullptr;
        if (in.lastAtTime) {
            after = blk->LinkedPos(in.lastAtTime);
            if (!after) after = blk->Find(in.lastAtTime);
        }
        std::vector<ParamCc> run = {{101, 0}, {100, 0}, {6, m_Range}};
        run.insert(run.end(), restore.begin(), restore.end());
        for (const ParamCc& cc : run)
            if (!(after = PutCcAfter(wrk, blk, after, t, cc, &rc)) || rc) return rc ? rc : 1;
        return 0;
    }
    // The selection, then the data entry, a few ticks ahead of the time (each
    // after the events of its own time, placed from the note's own place when
    // it is of this block); the selection in force before comes back at the
    // time, ahead of its events. An event of the channel between the two
    // places would split the group (a reset there deselects RPN 0/0, and the
    // data entry is lost): the selection then goes right before the data
    // entry, after the events of its time, so that the song's own resets and
    // selects of that tick come first.
    const POSITION near = blk->LinkedPos(note);
    const INT64 selectAt = EventWithin(blk, p2, p1, near) ? p1 : p2;
    for (const auto& [time, cc] :
         std::vector<std::pair<INT64, ParamCc>>{{selectAt, {101, 0}}, {selectAt, {100, 0}}, {p1, {6, m_Range}}}) {
        CArticWrkEvnt* e = nullptr;
        if ((rc = CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) != 0) return rc;
        e->SetStatus(midi::kControlChange);
        e->SetTime(time, 1);
        e->SetPost1(cc.number);
        e->SetPost2(cc.value);
        blk->Sort(e, 1, near);
        e->SetCreate(1);
        if ((rc = cc.number == midi::kCcDataEntryMsb ? blk->SetCondPosMulti(e, 0, 0) : blk->SetCondPos(e)) != 0) return rc;
    }
    POSITION after = nullptr;
    for (const ParamCc& cc : restore)
        if (!(after = PutCcAfter(wrk, blk, after, t, cc, &rc)) || rc) return rc ? rc : 1;
    return 0;
}
