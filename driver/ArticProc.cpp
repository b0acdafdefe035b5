/*
 * Holds one conversion's data and the managers that act on it. Construction builds the work data,
 * its backup, the expression data and the rule program, then the preferences, then the managers
 * bound to them. Most queries forward to the owned data or managers and return a neutral value
 * when a part is missing. WithExecutor binds the rule executor to this object's data for one run
 * and then restores its previous binding. A record of the last LoadRul_Reset lets a following
 * LoadRul on identical inputs replay its result and diagnostics instead of parsing again; steps
 * that can change data or inputs forget that record first.
 */
#include "driver/ArticProc.h"

#include "services/ArticErr.h"
#include "services/ArticPref.h"
#include "driver/ArticEditorUtil.h"
#include "driver/ArticStep.h"
#include "services/ArticTimeInfo.h"
#include "driver/ArticTimeMgr.h"
#include "services/PHConvPrm.h"
#include "engine/expressions/ArticExp.h"
#include "engine/expressions/ArticExpMgr.h"
#include "engine/loaders/ArticLoadMgr.h"
#include "engine/rules/ArticCreExpMgr.h"
#include "engine/rules/ArticRul.h"
#include "engine/rules/ArticRulInit.h"
#include "engine/rules/ArticRulSet.h"
#include "engine/rules/ArticRulSub.h"
#include "engine/work/ArticCash.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkTrk.h"

VX_IMPLEMENT_CLASS(CArticProc, CObject);

namespace {

// The type value every dump failure passes to the error dialog.
constexpr UINT kDumpIcon = 16;

// Empties dst first, so it ends up holding exactly src's lines in src's order.
void CopyLines(CStringList& dst, const CStringList& src) {
    dst.RemoveAll();
    dst.AddTail(src);
}

}  // namespace

// The shared cache and error store are cleared before anything is built. CreateManager must follow
// CreateBuffer, because it builds the data-bound managers only when the work, expression and rule
// objects already exist.
CArticProc::CArticProc(CKPSManager* host, CPhrasorProc* view, CArticExpReceiver* receiver)
    : m_pView(view),
      m_pReceiver(receiver),
      m_pStrWrk(new CStringList(10)),
      m_pStrExp(new CStringList(10)),
      m_pStrRul(new CStringList(10)),
      m_pCEditor(host) {
    CArticCash::Clear();
    CArticErr::Clear();
    CreateBuffer();
    CreatePreference();
    CreateManager();
    CArticUtil::InitRand();
}

// Teardown runs in this order: buffers, preferences, managers, then the shared cache and error
// store, then the three text lists.
CArticProc::~CArticProc() {
    DeleteBuffer();
    DeletePreference();
    DeleteManager();
    CArticCash::Delete();
    CArticErr::Delete();
    delete m_pStrWrk;
    delete m_pStrExp;
    delete m_pStrRul;
}

// ------------------------------------------------------------ buffers and managers

void CArticProc::CreateBuffer() {
    m_pWrk = new CArticWrk;
    m_pWrkBackup = new CArticWrk;
    m_pExp = new CArticExp;
    m_pRul = new CArticRul;
    // The rule program reads the same work data as the managers; the backup is bound to nothing
    // here.
    m_pRul->SetWrk(m_pWrk);
}

void CArticProc::DeleteBuffer() {
    // The managers are bound to these: they must not run after this.
    delete m_pWrk;
    delete m_pWrkBackup;
    delete m_pExp;
    delete m_pRul;
    // Nulling the pointers makes the guarded queries return their neutral values, for example 0
    // tracks, instead of touching freed objects.
    m_pWrk = m_pWrkBackup = nullptr;
    m_pExp = nullptr;
    m_pRul = nullptr;
}

void CArticProc::CreatePreference() {
    m_pPref = new CArticPref;
    CArticEditorUtil::SetPref(m_pPref);
}

void CArticProc::DeletePreference() {
    // The global preference is unset only if it still points at this object's, so a preference
    // published by another object stays in place.
    if (CArticEditorUtil::GetPref() == m_pPref) CArticEditorUtil::SetPref(nullptr);
    delete m_pPref;
    m_pPref = nullptr;
}

void CArticProc::CreateManager() {
    // The loader and time manager need all three data objects; the expression manager needs only
    // the work and expression data.
    if (m_pWrk && m_pExp && m_pRul) {
        m_pLoadMgr = new CArticLoadMgr(m_pWrk, m_pExp, m_pRul, nullptr, nullptr, nullptr);
        m_pLoadMgr->SetProcDialog(m_pView);
        m_pTimeMgr = new CArticTimeMgr(m_pWrk, m_pExp, m_pRul);
    }
    if (m_pWrk && m_pExp) m_pExpMgr = new CArticExpMgr(m_pWrk, m_pExp, nullptr, nullptr, nullptr);
    if (m_pWrk && m_pExp && m_pRul) {
        m_pCreExpMgr = new CArticCreExpMgr(m_pWrk, m_pExp, m_pRul);
        // Without a driver the loader turns the texts into expressions itself.
        m_pCreExpMgr->SetProcDialog(m_pReceiver ? m_pReceiver : m_pLoadMgr);
    }
    // The editor manager is built whatever the data state and published globally; DeleteManager
    // unpublishes it only if it is still this object's.
    m_pEditorMgr = new CArticEditorMgr(m_pCEditor);
    CArticEditorUtil::SetEditorMgr(m_pEditorMgr);
}

void CArticProc::DeleteManager() {
    delete m_pLoadMgr;
    delete m_pTimeMgr;
    delete m_pExpMgr;
    delete m_pCreExpMgr;
    if (CArticEditorUtil::GetEditorMgr() == m_pEditorMgr) CArticEditorUtil::SetEditorMgr(nullptr);
    delete m_pEditorMgr;
    m_pLoadMgr = nullptr;
    m_pTimeMgr = nullptr;
    m_pExpMgr = nullptr;
    m_pCreExpMgr = nullptr;
    m_pEditorMgr = nullptr;
}

// ------------------------------------------------------------ host and selection

void CArticProc::SetCEditor(CKPSManager* host) {
    // A new host can change what the rules see, so the recorded rule load is dropped.
    ForgetRulLoad();
    m_pCEditor = host;
    if (m_pEditorMgr) m_pEditorMgr->SetCEditor(host);
    if (m_pRul) m_pRul->SetCEditor(host);
}

int CArticProc::GetCEditor(CKPSManager** host) const {
    // Returns 1 even when host is null; in that case nothing is written.
    if (host) *host = m_pCEditor;
    return 1;
}

int CArticProc::SetPosList(const CArticPosList* list) {
    // Returns 1 when no editor manager exists.
    return m_pEditorMgr ? m_pEditorMgr->SetSelectBlkPosList(list) : 1;
}

int CArticProc::SetPosList(CKPSManager* host, const CArticPosList* list) {
    if (!m_pEditorMgr) return 1;
    // The initial separator from the preferences is applied before the selection; a non-zero
    // m_SelMode selects events, zero selects blocks.
    CArticPrefSetting* setting = m_pPref ? m_pPref->GetSetting() : nullptr;
    if (setting) m_pEditorMgr->SetInitSep(setting->GetInitSep());
    return m_SelMode != 0 ? m_pEditorMgr->SetSelectEvntPosList(host, list)
                          : m_pEditorMgr->SetSelectBlkPosList(host, list);
}

int CArticProc::SetBlkPosList() {
    if (!m_pEditorMgr) return 1;
    const int r = m_pEditorMgr->SetBlkPosList();
    // The voice state is set to 1 only when the block list succeeded (0).
    if (r == 0) m_pEditorMgr->SetVoiceState(1);
    return r;
}

int CArticProc::GetSelTrk(std::vector<POSITION>* trks, std::vector<int>* counts) const {
    return m_pEditorMgr ? m_pEditorMgr->GetSelTrk(trks, counts) : 1;
}

// Returns 0 without an editor manager, whereas the selection setters return 1.
int CArticProc::DeleteSelectEvent() { return m_pEditorMgr ? m_pEditorMgr->DeleteSelectEvent() : 0; }

int CArticProc::DeleteSelectBlock() { return m_pEditorMgr ? m_pEditorMgr->DeleteSelectBlock() : 0; }

int CArticProc::GetVoiceState() const { return m_pEditorMgr ? m_pEditorMgr->GetVoiceState() : 0; }

void CArticProc::SetVoiceState(int state) {
    if (m_pEditorMgr) m_pEditorMgr->SetVoiceState(state);
}

int CArticProc::IsError() const { return CArticErr::IsError(); }

// ------------------------------------------------------------ queries

int CArticProc::GetWrkTrkCount() const { return m_pWrk ? m_pWrk->GetCount() : 0; }

int CArticProc::GetWrkBlkCount(int trk) const {
    // A missing work object or track gives 0 blocks.
    CArticWrkTrk* t = m_pWrk ? m_pWrk->Get(trk) : nullptr;
    return t ? t->GetCount() : 0;
}

ULONG CArticProc::GetWrkTrkNo(int index) const { return m_pWrk ? m_pWrk->GetTrkNo(index) : 0; }

ULONG CArticProc::GetWrkBlkNo(int trk, int index) const { return m_pWrk ? m_pWrk->GetBlkNo(trk, index) : 0; }

int CArticProc::GetWrkOutArray(ULONG evntNo, CArticLongArray** out) const {
    return m_pWrk ? m_pWrk->GetOutArray(evntNo, out) : 1;
}

CArticLongArray* CArticProc::GetWrkOutArray(ULONG evntNo) const {
    return m_pWrk ? m_pWrk->GetOutArray(evntNo) : nullptr;
}

int CArticProc::MergeWrkBlk() {
    ForgetRulLoad();
    return m_pWrk ? m_pWrk->MergeBlk() : 1;
}

int CArticProc::RenumberWrk() {
    // The recorded rule load is forgotten even when the renumbering is skipped below; an already
    // renumbered work returns 0 untouched.
    ForgetRulLoad();
    if (!m_pWrk) return 1;
    // The song's walk ends with a renumbering; nothing edited since, this one
    // would give the same numbers again.
    if (CArticEditorUtil::IsRenumbered(m_pWrk)) return 0;
    return CArticEditorUtil::RenumberWrk(m_pWrk);
}

int CArticProc::GetExpTrkCount() const { return m_pExp ? m_pExp->GetCount() : 0; }

int CArticProc::GetExpBlkCount(int trk) const {
    CArticExpTrk* t = m_pExp ? m_pExp->Get(trk) : nullptr;
    return t ? t->GetCount() : 0;
}

ULONG CArticProc::GetExpTrkNo(int index) const { return m_pExp ? m_pExp->GetTrkNo(index) : 0; }

ULONG CArticProc::GetExpBlkNo(int trk, int index) const { return m_pExp ? m_pExp->GetBlkNo(trk, index) : 0; }

CString CArticProc::GetRulSubName(int index) const {
    CArticRulSub* sub = m_pRul && index >= 0 ? m_pRul->GetSub(index) : nullptr;
    return sub ? sub->GetName() : CString();
}

int CArticProc::GetRulSetCount() const { return m_pRul ? m_pRul->GetCount() : 0; }

ULONG CArticProc::GetRulSetNo(int index) const {
    CArticRulSet* set = m_pRul && index >= 0 ? m_pRul->Get(index) : nullptr;
    return set ? ULONG(set->GetSetNo()) : 0x7FFFFFFF;
}

CString CArticProc::GetRulSetName(int index) const {
    CArticRulSet* set = m_pRul && index >= 0 ? m_pRul->Get(index) : nullptr;
    return set ? set->GetName() : CString();
}

LONG CArticProc::GetRulInitNo(int index) const {
    CArticRulInit* init = m_pRul && index >= 0 ? m_pRul->GetInit(index) : nullptr;
    return init ? LONG(init->GetInitNo()) : -1;
}

CString CArticProc::GetRulInitName(int index) const {
    // Uses GetRulInitNo, so a negative index or a missing block yields -1 and therefore an empty
    // name.
    const LONG no = GetRulInitNo(index);
    CString name;
    if (no == 1 || no == 2) name.Format("init%d", int(no));
    return name;
}

// ------------------------------------------------------------ dumps

int CArticProc::DumpResult(int r, const char* message) {
    // A 0 passes through silently. Otherwise the last stored error text is appended after a
    // carriage return, the modal dialog is shown, and r is returned unchanged.
    if (r == 0) return 0;
    CString last;
    CArticErr::Get(last);
    CArticErr::DoModalErrDlg(CString(message) + "\r" + last, kDumpIcon);
    return r;
}

int CArticProc::GetWrkStrList(int setIndex, CStringList& list, int withRuleData) {
    // Without an expression manager this returns 0, although OutExpStrList returns 1 in the same
    // case. setIndex becomes a set number, and a bad index passes 0x7FFFFFFF.
    if (!m_pExpMgr) return 0;
    return DumpResult(m_pExpMgr->GetWrkStrList(list, GetRulSetNo(setIndex), withRuleData),
                      "音符ﾃﾞｰﾀを文字列ﾘｽﾄに変換する際にｴﾗｰが発生しました。");
}

int CArticProc::GetWrkStrList(int trk, int blk, int setIndex, CStringList& list, int withRuleData) {
    if (!m_pExpMgr) return 0;
    return DumpResult(m_pExpMgr->GetWrkStrList(trk, blk, list, GetRulSetNo(setIndex), withRuleData),
                      "音符ﾃﾞｰﾀを文字列ﾘｽﾄに変換する際にｴﾗｰが発生しました。");
}

int CArticProc::GetExpStrList(CStringList& list) {
    if (!m_pExpMgr) return 0;
    return DumpResult(m_pExpMgr->GetExpStrList(list), "表現ﾃﾞｰﾀを文字列ﾘｽﾄに変換する際にｴﾗｰが発生しました。");
}

int CArticProc::GetExpStrList(int trk, int blk, CStringList& list) {
    if (!m_pExpMgr) return 0;
    return DumpResult(m_pExpMgr->GetExpStrList(trk, blk, list),
                      "表現ﾃﾞｰﾀを文字列ﾘｽﾄに変換する際にｴﾗｰが発生しました。");
}

int CArticProc::OutExpStrList(CStringList& list) {
    if (!m_pCreExpMgr) return 1;
    // Runs through WithExecutor, so the output comes from this object's data and not from any
    // section the executor is currently bound to.
    const int r = WithExecutor([&list](CArticCreExpMgr& mgr) { return mgr.OutExpStrList(list); });
    return DumpResult(r, "表現ﾙｰﾙから作成された表現ﾃﾞｰﾀ（文字列）を出力する際にｴﾗｰが発生した。");
}

int CArticProc::GetErrStrList(CStringList& list) {
    const int r = CArticErr::GetMsgStrList(list);
    // Shows only the fixed message, without the stored last error that DumpResult appends.
    if (r != 0) CArticErr::DoModalErrDlg(CString("ｴﾗｰ情報を文字列ﾘｽﾄに変換する際にｴﾗｰが発生しました。"), kDumpIcon);
    return r;
}

// ------------------------------------------------------------ accessors

int CArticProc::GetPref(CArticPref** pref) const {
    // Returns 1 even for a null out pointer. GetWrk and GetExp below return 0 in that case.
    if (pref) *pref = m_pPref;
    return 1;
}

int CArticProc::GetTimeMgr(CArticTimeMgr** mgr) const {
    if (mgr) *mgr = m_pTimeMgr;
    return 1;
}

int CArticProc::GetWrk(CArticWrk** wrk) const {
    if (!wrk) return 0;
    *wrk = m_pWrk;
    return 1;
}

int CArticProc::GetExp(CArticExp** exp) const {
    if (!exp) return 0;
    *exp = m_pExp;
    return 1;
}

void CArticProc::SetStrWrkList(const CStringList& list) { CopyLines(*m_pStrWrk, list); }
void CArticProc::SetStrExpList(const CStringList& list) { CopyLines(*m_pStrExp, list); }
void CArticProc::SetStrRulList(const CStringList& list) {
    // Forgets the recorded rule load before replacing the rule text.
    ForgetRulLoad();
    CopyLines(*m_pStrRul, list);
}

// ------------------------------------------------------------ steps


template <typename Op>
int CArticProc::WithExecutor(Op op) {
    // Saves the executor's four bindings, binds it to this object's data with no section, runs op,
    // restores the saved bindings, and returns op's result.
    if (!m_pCreExpMgr || !m_pWrk || !m_pExp || !m_pRul) return 1;
    CArticWrk* wrk = nullptr;
    CArticExp* exp = nullptr;
    CArticRul* rul = nullptr;
    CArticTimeInfo* info = nullptr;
    m_pCreExpMgr->Get(&wrk, &exp, &rul, &info);
    m_pCreExpMgr->Set(m_pWrk, m_pExp, m_pRul, nullptr);
    const int r = op(*m_pCreExpMgr);
    m_pCreExpMgr->Set(wrk, exp, rul, info);
    return r;
}

void CArticProc::ClearStrList() {
    ForgetRulLoad();
    m_pStrWrk->RemoveAll();
    m_pStrExp->RemoveAll();
    m_pStrRul->RemoveAll();
}

// Empties every data object, the time manager, the text lists, the editor state, the shared cache
// and the error store; the objects themselves stay allocated.
void CArticProc::Clear() {
    ForgetRulLoad();
    if (m_pWrk) m_pWrk->Clear();
    if (m_pWrkBackup) m_pWrkBackup->Clear();
    if (m_pExp) m_pExp->Clear();
    if (m_pRul) m_pRul->Clear();
    if (m_pTimeMgr) m_pTimeMgr->Clear();
    ClearStrList();
    if (m_pEditorMgr) m_pEditorMgr->Clear();
    CArticCash::Clear();
    CArticErr::Clear();
}

void CArticProc::ClearAfterMidiCreate() { CArticCash::Clear(); }

int CArticProc::BackupWrk() {
    if (!m_pWrk || !m_pWrkBackup) return 1;
    // Emptying the backup first keeps nothing from an earlier copy.
    m_pWrkBackup->Clear();
    m_pWrkBackup->CopyForCore(m_pWrk);
    return 0;
}

int CArticProc::RestoreProb() {
    if (!m_pWrk || !m_pWrkBackup) return 1;
    // Restores from the backup taken by BackupWrk; returns 1 if either object is missing.
    return m_pWrk->RestoreProb(m_pWrkBackup);
}

int CArticProc::Load(CStringList& wrkLines, CStringList& expLines) {
    ForgetRulLoad();
    return ArticLoadDumps(m_pLoadMgr, wrkLines, expLines);
}

int CArticProc::LoadExp(CStringList& lines) {
    ForgetRulLoad();
    return ArticLoadExpDump(m_pLoadMgr, lines);
}

// Appends the parameter lines after any rule lines already held. It records this load, and on
// success it clears the executor in whatever binding the executor has. Without a loader, the
// result is the executor's Clear result, or 1 if there is no executor either.
int CArticProc::LoadRul_Reset(const CPHConvPrm& prm) {
    int r = 1;
    if (m_pLoadMgr) {
        const CStringList& lines = prm.GetLines();
        for (POSITION p = lines.GetHeadPosition(); p;) {
            const CString& line = lines.GetNext(p);
            // Up to its first NUL, built in its node (the list would copy a finished line).
            m_pStrRul->GetAt(m_pStrRul->AddTail(CString())) = CString(line.GetString());
        }
        // The header is posted before the message count is taken, so the record holds only
        // messages posted after it; LoadRul posts its own header before a replay.
        ArticPostHeader("== ﾙｰﾙ ﾛｰﾄﾞｴﾗｰ");
        const int firstMsg = CArticErr::GetMsgCount();
        const unsigned dialogRuns = CArticErr::GetDlgRunCount();
        r = m_pLoadMgr->LoadRul(prm, *m_pStrRul);
        RecordRulLoad(prm, r, firstMsg, dialogRuns);
        if (r != 0) return r;
    }
    return m_pCreExpMgr ? m_pCreExpMgr->Clear() : r;
}

void CArticProc::RecordRulLoad(const CPHConvPrm& prm, int result, int firstMsg, unsigned dialogRuns) {
    RulLoadRecord& rec = m_LastRulLoad;
    // Starting from a blank record means any early return leaves it invalid.
    rec = RulLoadRecord();
    m_pLoadMgr->Get(&rec.wrk, &rec.exp, &rec.rul);
    rec.pbCtrl = prm.PbCtrl;
    rec.grpTime = m_pLoadMgr->GetGrpTime();
    // Joins the lines and stores cumulative ends; for example, lines "ab" and "cde" give lineText
    // "abcde" and lineEnds {2,5}.
    size_t size = 0;
    for (POSITION p = m_pStrRul->GetHeadPosition(); p;) size += size_t(m_pStrRul->GetNext(p).GetLength());
    rec.lineText.reserve(size);
    rec.lineEnds.reserve(size_t(m_pStrRul->GetCount()));
    for (POSITION p = m_pStrRul->GetHeadPosition(); p;) {
        rec.lineText += m_pStrRul->GetNext(p).str();
        rec.lineEnds.push_back(rec.lineText.size());
    }
    rec.result = result;
    rec.messages = CArticErr::GetMsgsFrom(firstMsg);
    // The record stays invalid when fewer messages come back than were posted since firstMsg.
    if (CArticErr::GetMsgCount() != firstMsg + int(rec.messages.size())) return;  // no list to read back
    // The dialog counts as run if its run counter changed during the load.
    rec.dialogRan = CArticErr::GetDlgRunCount() != dialogRuns;
    if (rec.dialogRan) {
        CArticErrDlg* dlg = CArticErr::GetErrDlg();
        if (!dlg) return;
        int disp = 0;
        dlg->Get(rec.dialogType, rec.dialogText, disp);
    }
    // The record becomes valid only after both the messages and, if a dialog ran, its type and
    // text are captured.
    rec.valid = true;
}

bool CArticProc::IsSameRulLoad(const CPHConvPrm& prm) const {
    const RulLoadRecord& rec = m_LastRulLoad;
    // The bindings are compared with this object's own data, which is what LoadRul binds the
    // loader to.
    if (!rec.valid || rec.wrk != m_pWrk || rec.exp != m_pExp || rec.rul != m_pRul) return false;
    if (rec.pbCtrl != prm.PbCtrl || rec.grpTime != m_pLoadMgr->GetGrpTime()) return false;
    if (rec.lineEnds.size() != size_t(m_pStrRul->GetCount())) return false;
    size_t from = 0;
    size_t i = 0;
    // Checks each line against its slice of lineText; with ends {2,5}, the second line must be
    // exactly the 3 characters "cde". A differing line count is caught before this loop.
    for (POSITION p = m_pStrRul->GetHeadPosition(); p; ++i) {
        const std::string& line = m_pStrRul->GetNext(p).str();
        const size_t end = rec.lineEnds[i];
        if (line.size() != end - from || rec.lineText.compare(from, line.size(), line) != 0) return false;
        from = end;
    }
    return true;
}

int CArticProc::ReplayRulLoad() const {
    const RulLoadRecord& rec = m_LastRulLoad;
    // Re-posts the recorded messages in order, reopens the dialog with the same text and type if
    // one ran, and returns the recorded result.
    for (const ArticErrRecord& m : rec.messages) CArticErr::Set(m.kind, m.content, m.className, m.method, m.detail);
    if (rec.dialogRan) CArticErr::DoModalErrDlg(rec.dialogText, rec.dialogType);
    return rec.result;
}

int CArticProc::LoadRul(const CPHConvPrm& prm) {
    ArticPostHeader("== ﾙｰﾙ ﾛｰﾄﾞｴﾗｰ");
    int r = 1;
    // Posts its header first, so replayed messages follow a fresh header as in the original load.
    // In either branch the record is forgotten afterwards, so a recording serves at most one
    // LoadRul.
    if (m_pLoadMgr && m_pWrk && m_pExp && m_pRul) {
        CArticWrk* wrk = nullptr;
        CArticExp* exp = nullptr;
        CArticRul* rul = nullptr;
        if (IsSameRulLoad(prm)) {
            r = ReplayRulLoad();
        } else {
            m_pLoadMgr->Get(&wrk, &exp, &rul);
            // The loader is pointed at this object's data only for the parse, and its previous
            // binding is put back afterwards.
            m_pLoadMgr->Set(m_pWrk, m_pExp, m_pRul);
            r = m_pLoadMgr->LoadRul(prm, *m_pStrRul);
            m_pLoadMgr->Set(wrk, exp, rul);
        }
        ForgetRulLoad();
        if (r != 0) return r;
    }
    // When the loader or data is missing, r starts as 1 but is overwritten by the executor's Clear
    // result if an executor exists.
    if (m_pCreExpMgr) r = WithExecutor([](CArticCreExpMgr& mgr) { return mgr.Clear(); });
    return r;
}

int CArticProc::CreateAll() {
    ForgetRulLoad();  // the run changes the program's data
    ArticPostHeader("== ｸﾘｴｲﾄｴﾗｰ");
    // Returns 1 before touching the executor when no rule lines are held.
    if (m_pStrRul->GetCount() == 0) return 1;
    // The run reads the song and never edits it: its built-ins ask the
    // conductor's meter for every note.
    const CArticEditorUtil::ConductorTable conductor(m_pCEditor);
    // The conductor table lives until return, so it spans the whole run.
    return WithExecutor([this](CArticCreExpMgr& mgr) {
        const int r = mgr.Create();
        // The created flag is set even when the run fails.
        SetCreate(1);
        return r;
    });
}

int CArticProc::Create() {
    ForgetRulLoad();
    if (!m_pCreExpMgr) return 1;
    ArticPostHeader("== ｸﾘｴｲﾄｴﾗｰ");
    // Runs under whatever binding the executor currently has, unlike CreateAll.
    return m_pCreExpMgr->Create();
}

int CArticProc::Create(CArticTimeInfo* section) {
    ForgetRulLoad();
    ArticPostHeader("== ｸﾘｴｲﾄｴﾗｰ");
    CArticWrk* wrk = section ? section->GetWrk() : nullptr;
    CArticExp* exp = section ? section->GetExp() : nullptr;
    CArticRul* rul = section ? section->GetRul() : nullptr;
    int r = 1;
    // The section must supply all three data objects, or the result is 1. The executor is bound to
    // the section, run, and restored; the time manager's MergeExp result then replaces the run's
    // result.
    if (m_pCreExpMgr && wrk && exp && rul) {
        CArticWrk* oldWrk = nullptr;
        CArticExp* oldExp = nullptr;
        CArticRul* oldRul = nullptr;
        CArticTimeInfo* oldInfo = nullptr;
        m_pCreExpMgr->Get(&oldWrk, &oldExp, &oldRul, &oldInfo);
        m_pCreExpMgr->Set(wrk, exp, rul, section);
        r = m_pCreExpMgr->Create();
        SetCreate(1);
        m_pCreExpMgr->Set(oldWrk, oldExp, oldRul, oldInfo);
        if (m_pTimeMgr) r = m_pTimeMgr->MergeExp();
    }
    return r;
}

int CArticProc::Replace(CArticWrk* wrk, CArticExp* exp) {
    // Null arguments return 1 before anything changes.
    if (!wrk || !exp) return 1;
    ForgetRulLoad();
    if (m_pWrk != wrk) {
        // The old work data going counts as an edit; it cannot reach the
        // events of wrk, which stay numbered as they were.
        const bool numbered = CArticEditorUtil::IsRenumbered(wrk);
        delete m_pWrk;
        if (numbered) CArticEditorUtil::KeepRenumbered(wrk);
    }
    // The expression data is deleted only if it differs from the new one; the rule program and
    // preferences stay.
    if (m_pExp != exp) delete m_pExp;
    m_pWrk = wrk;
    m_pExp = exp;
    if (m_pLoadMgr) {
        m_pLoadMgr->SetWrk(wrk);
        m_pLoadMgr->SetExp(exp);
    }
    if (m_pTimeMgr) {
        m_pTimeMgr->SetWrk(wrk);
        m_pTimeMgr->SetExp(exp);
    }
    if (m_pExpMgr) {
        m_pExpMgr->SetWrk(wrk);
        m_pExpMgr->SetExp(exp);
    }
    if (m_pCreExpMgr) {
        m_pCreExpMgr->SetWrk(wrk);
        m_pCreExpMgr->SetExp(exp);
    }
    // The rules are rebound to the new work data and their event count is reset to 0.
    if (m_pRul) {
        m_pRul->SetWrk(wrk);
        m_pRul->SetEvntCount(0);
    }
    // Returns the loader's CheckExp result, or 1 without a loader.
    return m_pLoadMgr ? m_pLoadMgr->CheckExp() : 1;
}
