/*
 * Owns the buffers and managers of one expression runner and forwards each public call to the
 * object that does the work. Init clears the class-wide cache and error list. It then creates the
 * work, backup, expression, sort-block and middle-work buffers, the part assignment and the
 * preferences, and only after that the managers, because the load and expression managers are
 * built on pointers to all of them. The constructor chooses buffer mode 0, 1 or 2. In mode 2 the
 * work and expression data come from the caller and are remembered, so that the destructor and
 * Replace leave them alive. The pipeline steps return 0 on success and pass the managers' nonzero
 * codes through.
 */
#include "driver/ArticCore.h"

#include "services/ArticErr.h"
#include "services/ArticPasn.h"
#include "services/ArticPasnCommon.h"
#include "services/ArticPasnData.h"
#include "services/ArticPref.h"
#include "driver/ArticStep.h"
#include "driver/ArticTransMgr.h"
#include "engine/expressions/ArticExp.h"
#include "engine/expressions/ArticExpMgr.h"
#include "engine/loaders/ArticLoadMgr.h"
#include "engine/work/ArticCash.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkEvnt.h"
#include "engine/work/ArticWrkTrk.h"

VX_IMPLEMENT_CLASS(CArticCore, CObject);

namespace {

constexpr UINT kCoreDlgIcon = 16;

}  // namespace

// Buffer mode stays 0 and there is no host; every buffer is created by Init.
CArticCore::CArticCore() { Init(nullptr, nullptr); }

// m_pCEditor is set in the initializer list, so Init, which runs in the body, already hands this
// host to the part assignment and the transfer manager.
CArticCore::CArticCore(CKPSManager* host) : m_pCEditor(host), m_BufMode(1) { Init(nullptr, nullptr); }

CArticCore::CArticCore(CKPSManager* host, CArticWrk* wrk, CArticExp* exp)
    : m_pCEditor(host), m_BufMode(2), m_pGivenWrk(wrk), m_pGivenExp(exp) {
    // Init uses the given data as m_pWrk and m_pExp instead of new objects; the backup, sort block
    // and middle work are still created here.
    Init(wrk, exp);
}

void CArticCore::Init(CArticWrk* wrk, CArticExp* exp) {
    // The cache and the error list are class-wide, so constructing a runner clears whatever any
    // earlier use left in them.
    CArticCash::Clear();
    CArticErr::Clear();
    CreateBuffer(wrk, exp);
    CreatePartAssign();
    CreatePreference();
    // Managers come last: CreateManager builds the load and expression managers only when every
    // buffer and the part assignment exist.
    CreateManager();
    CArticUtil::InitRand();
    m_pView = nullptr;
}

CArticCore::~CArticCore() {
    // true is passed only in buffer mode 2, which keeps the given data alive; the cache and error
    // list are deleted class-wide.
    DeleteBuffer(m_BufMode == 2);
    DeletePartAssign();
    DeletePreference();
    DeleteManager();
    CArticCash::Delete();
    CArticErr::Clear();
    CArticErr::Delete();
}

// ------------------------------------------------------------ buffers and managers

void CArticCore::CreateBuffer(CArticWrk* wrk, CArticExp* exp) {
    // A null argument means the runner makes and owns its own object.
    m_pWrk = wrk ? wrk : new CArticWrk;
    m_pExp = exp ? exp : new CArticExp;
    m_pWrkBackup = new CArticWrk;
    m_pSortBlk = new CArticExpBlk(nullptr, 0);
    m_pMidWrk = new CArticWrk;
}

void CArticCore::DeleteBuffer(bool keepGiven) {
    // With keepGiven set, m_pWrk and m_pExp survive only while they are still the given objects;
    // anything Replace installed in their place is deleted. All pointers are nulled afterwards, so
    // a later call sees no buffers.
    if (!keepGiven || m_pWrk != m_pGivenWrk) delete m_pWrk;
    if (!keepGiven || m_pExp != m_pGivenExp) delete m_pExp;
    delete m_pWrkBackup;
    delete m_pSortBlk;
    delete m_pMidWrk;
    m_pWrk = m_pWrkBackup = m_pMidWrk = nullptr;
    m_pExp = nullptr;
    m_pSortBlk = nullptr;
}

void CArticCore::CreatePartAssign() { m_pPasn = new CArticPasn(m_pCEditor); }

void CArticCore::DeletePartAssign() {
    delete m_pPasn;
    m_pPasn = nullptr;
}

void CArticCore::CreatePreference() { m_pPref = new CArticPref; }

void CArticCore::DeletePreference() {
    delete m_pPref;
    m_pPref = nullptr;
}

void CArticCore::CreateManager() {
    // If any of these is missing, no load or expression manager exists, and the steps that need
    // one return 1.
    if (m_pWrk && m_pExp && m_pSortBlk && m_pPasn && m_pMidWrk) {
        m_pLoadMgr = new CArticLoadMgr(m_pWrk, m_pExp, nullptr, m_pSortBlk, m_pPasn, m_pMidWrk);
        m_pExpMgr = new CArticExpMgr(m_pWrk, m_pExp, m_pSortBlk, m_pPasn, m_pMidWrk);
    }
    if (m_pMidWrk) m_pTransMgr = new CArticTransMgr(m_pMidWrk, m_pCEditor, m_pPref);
    // The editor manager is fetched from CArticEditorUtil rather than created, so DeleteManager
    // leaves it alone.
    m_pEditorMgr = CArticEditorUtil::GetEditorMgr();
}

void CArticCore::DeleteManager() {
    delete m_pLoadMgr;
    delete m_pExpMgr;
    delete m_pTransMgr;
    m_pLoadMgr = nullptr;
    m_pExpMgr = nullptr;
    m_pTransMgr = nullptr;
}

void CArticCore::SetLoadMgr(CArticLoadMgr* mgr) {
    // Installing the same pointer again must not delete it; otherwise the runner takes ownership
    // of mgr and frees the old manager.
    if (mgr == m_pLoadMgr) return;
    delete m_pLoadMgr;
    m_pLoadMgr = mgr;
}

void CArticCore::SetTransMgr(CArticTransMgr* mgr) {
    if (mgr == m_pTransMgr) return;
    delete m_pTransMgr;
    m_pTransMgr = mgr;
}

// ------------------------------------------------------------ host, selection, queries

void CArticCore::SetCEditor(CKPSManager* host) {
    m_pCEditor = host;
    // The host is handed to each object here that keeps its own copy. The load and expression
    // managers are not given one; Separate2 passes the host per call instead.
    if (m_pTransMgr) m_pTransMgr->SetCEditor(host);
    if (m_pEditorMgr) m_pEditorMgr->SetCEditor(host);
    if (m_pPasn) m_pPasn->SetCEditor(host);
}

void CArticCore::SetPosList(const CArticPosList* list) {
    // The transfer manager keeps its own copy of the list, while the editor manager takes it as
    // the selected block list.
    if (m_pTransMgr) m_pTransMgr->CopyPosList(list);
    if (m_pEditorMgr) m_pEditorMgr->SetSelectBlkPosList(list);
}

int CArticCore::SetBlkPosList() {
    if (!m_pEditorMgr) return 1;
    const int r = m_pEditorMgr->SetBlkPosList();
    // Voice state 1 is set only after the block list has been built successfully.
    if (r == 0) m_pEditorMgr->SetVoiceState(1);
    return r;
}

int CArticCore::GetVoiceState() const { return m_pEditorMgr ? m_pEditorMgr->GetVoiceState() : 0; }

void CArticCore::SetVoiceState(int state) {
    if (m_pEditorMgr) m_pEditorMgr->SetVoiceState(state);
}

int CArticCore::IsError() const { return CArticErr::IsError(); }

int CArticCore::GetWrkTrkCount() const { return m_pWrk ? m_pWrk->GetCount() : 0; }

int CArticCore::GetExpTrkCount() const { return m_pExp ? m_pExp->GetCount() : 0; }

int CArticCore::GetMidEvntTime(int trk, int blk, int evnt, INT64* time) const {
    CArticWrkTrk* t = m_pMidWrk ? m_pMidWrk->Get(trk) : nullptr;
    CArticWrkBlk* b = t ? t->Get(blk) : nullptr;
    CArticWrkEvnt* e = b ? b->Get(evnt) : nullptr;
    // An index out of range at the track, block or event level, or a null time, gives 1 and leaves
    // time untouched.
    if (!e || !time) return 1;
    *time = e->GetTime();
    return 0;
}

int CArticCore::MergeWrkBlk() { return m_pWrk ? m_pWrk->MergeBlk() : 1; }

int CArticCore::RenumberWrk() { return m_pWrk ? m_pWrk->Renumber() : 1; }

int CArticCore::SetFngrInfo(const CStringList& lines) { return m_pWrk ? m_pWrk->SetFngrInfo(lines) : 1; }

// ------------------------------------------------------------ separation and parts

int CArticCore::ResetPortName(const CStringList* names, const DWORD* ports, int count) {
    CArticPrefSep* sep = m_pPref ? m_pPref->GetSep() : nullptr;
    if (!names || !ports || !sep) return 1;
    sep->SetPortList(names);
    sep->SetPortIDArray(ports, count);
    sep->UpdatePortInfo();
    return 0;
}

int CArticCore::ResetPrefSep(const CStringList* names, const DWORD* ports, int count, const DWORD* portIds,
                             const DWORD* chs) {
    if (!names || !ports || !portIds || !chs || !m_pPref || !m_pEditorMgr) return 1;
    CArticPrefSep* sep = m_pPref->GetSep();
    CArticPrefSetting* setting = m_pPref->GetSetting();
    if (!sep || !setting) return 1;
    // The table is reset and given the port list before any entry is set, and its generation count
    // is raised to kMaxGen so that every entry gets filled.
    sep->Initialize();
    sep->SetPortList(names);
    sep->SetPortIDArray(ports, count);
    sep->UpdatePortInfo();
    sep->SetGen(CArticPrefSep::kMaxGen);
    auto take = [sep](int gen, DWORD portId, DWORD ch) {
        sep->SetPortID(gen, portId);
        sep->SetCh(gen, ch);
    };
    const int mode = setting->GetInitSep();
    if (mode == 0) {
        // Mode 0 copies the caller's pairs as they are, so portIds and chs must hold at least
        // kMaxGen entries; modes 1 and 2 read only their first entry.
        for (int i = 0; i < CArticPrefSep::kMaxGen; ++i) take(i, portIds[i], chs[i]);
        return 0;
    }
    if (mode != 1 && mode != 2) return 1;
    take(0, portIds[0], chs[0]);
    DWORD port = CArticEditorUtil::GetPortFromPortID(m_pCEditor, portIds[0]);
    DWORD ch = chs[0];
    // Each search starts from the pair found for the previous entry, so consecutive entries get
    // successive empty pairs. A failed search leaves port and ch unchanged, so the next entry
    // searches from the same place.
    for (int i = 1; i < int(sep->GetGen()); ++i) {
        DWORD p = port, c = ch;
        const int found = mode == 1 ? m_pEditorMgr->GetEmptyPortCh(sep, DWORD(names->GetCount()), &p, &c)
                                    : m_pEditorMgr->GetEmptyPortCh2(sep, DWORD(names->GetCount()), &p, &c);
        if (found) {
            // The search works on port numbers, so the port it finds is converted back to the ID
            // that the table stores.
            take(i, CArticEditorUtil::GetPortIDFromPort(m_pCEditor, p), c);
            port = p;
            ch = c;
        } else {
            // No channel empty in the song: the string stays on the part's own
            // port and channel (another entry's pair may be a channel of
            // another part).
            take(i, portIds[0], chs[0]);
        }
    }
    return 0;
}

int CArticCore::LayerDone() const { return m_pPasn ? m_pPasn->IsLayer() : 0; }

int CArticCore::PasnExp() { return m_pLoadMgr ? m_pLoadMgr->PasnExp() : 1; }

int CArticCore::GetPasnCommon(CArticPasnCommon** out) const {
    // out is written even on failure, set to null when there is no part assignment or no common
    // record.
    if (out) *out = m_pPasn ? m_pPasn->GetCommon() : nullptr;
    return m_pPasn && m_pPasn->GetCommon() ? 0 : 1;
}

int CArticCore::GetPasnData(int trk, int blk, CArticPasnData** out) const {
    CArticWrkTrk* t = m_pMidWrk ? m_pMidWrk->Get(trk) : nullptr;
    CArticWrkBlk* b = t ? t->Get(blk) : nullptr;
    // The record is looked up by the middle-work block, so it exists only for blocks the part
    // assignment is linked to.
    CArticPasnData* data = b && m_pPasn ? m_pPasn->Get(b) : nullptr;
    if (out) *out = data;
    return data ? 0 : 1;
}

int CArticCore::ResetPasnData(DWORD portCount, BYTE port, BYTE ch, CArticArrayCh* used, CArticArrayCh* origin,
                              CArticArrayCh* client, CArticArrayCh* result) {
    CArticPrefSetting* setting = m_pPref ? m_pPref->GetSetting() : nullptr;
    if (!m_pPasn || !setting) return 1;
    // Relinking first ties the part assignment's records to the current middle-work blocks before
    // they are reset.
    m_pPasn->ReLinkWrkBlk(m_pMidWrk);
    switch (setting->GetInitSep()) {
    case 0:
        return m_pPasn->ResetAll(port, ch);
    case 1:
    case 2:
        // With the used, origin and result arrays present (client may be null), the reset works
        // from the scanned channels; otherwise only the port count guides it. The two results are
        // combined with |, so both resets always run, and any nonzero status makes the result
        // nonzero.
        if (used && origin && result)
            return m_pPasn->ResetSeqOrig(port, ch, used, origin, client, result) |
                   m_pPasn->ResetSeqAll(port, ch, used, origin, client, result);
        return m_pPasn->ResetSeqOrig(portCount, port, ch) | m_pPasn->ResetSeqAll(portCount, port, ch);
    default:
        return 1;
    }
}

void CArticCore::DispErrMsg(const CString& message, const CString& function, const CString& detail, int flag) {
    CArticErr::Set(3, message, CString("CArticCore"), function, CString());
    CString last;
    // Reads back from the error list the text that the dialog shows, after a leading carriage
    // return.
    CArticErr::Get(last);
    CArticErr::DoModalErrDlg(CString("\r") + last, kCoreDlgIcon);
    // The detail line is filed only when flag is set and the detail is not empty.
    if (flag && !detail.IsEmpty()) CArticErr::Set(5, detail, CString(), CString(), CString());
}

// ------------------------------------------------------------ buffers per channel

void CArticCore::ClearBuffers() {
    // Buffers are emptied, not deleted, so the managers' pointers to them stay valid.
    if (m_pWrk) m_pWrk->Clear();
    if (m_pWrkBackup) m_pWrkBackup->Clear();
    if (m_pExp) m_pExp->Clear();
    if (m_pSortBlk) m_pSortBlk->Clear();
    if (m_pMidWrk) m_pMidWrk->Clear();
    if (m_pPasn) m_pPasn->Clear();
}

void CArticCore::Clear() {
    ClearBuffers();
    // Clear also resets the transfer manager and the cache; Clear2nd keeps those and clears the
    // error list instead.
    if (m_pTransMgr) m_pTransMgr->Clear();
    CArticCash::Clear();
}

void CArticCore::Clear2nd() {
    ClearBuffers();
    CArticErr::Clear();
}

int CArticCore::Load(CStringList& wrkLines, CStringList& expLines) {
    return ArticLoadDumps(m_pLoadMgr, wrkLines, expLines);
}

int CArticCore::LoadExp(CStringList& lines) { return ArticLoadExpDump(m_pLoadMgr, lines); }

int CArticCore::Separate2(CArticWrk* dst, BYTE transMode, CArticArrayCh* used, CArticArrayCh* client) {
    if (!m_pLoadMgr || !m_pPref || !dst) return 1;
    CArticPrefSep* sep = m_pPref->GetSep();
    CArticPrefSetting* setting = m_pPref->GetSetting();
    if (!sep || !setting) return 1;
    // transMode is narrowed to char for the loader.
    return m_pLoadMgr->Separate(m_pCEditor, sep, setting, dst, char(transMode), used, client);
}

int CArticCore::BackupWrk(CArticWrk* target) {
    if (!m_pWrk || !target) return 1;
    // The target is emptied first, so the copy does not add to older contents.
    target->Clear();
    target->CopyForCore(m_pWrk);
    return 0;
}

int CArticCore::BackupWrk() { return BackupWrk(m_pWrkBackup); }

int CArticCore::RestoreProb(CArticWrk* source) { return m_pWrk && source ? m_pWrk->RestoreProb(source) : 1; }

int CArticCore::RestoreProb() {
    const int r = RestoreProb(m_pWrkBackup);
    // The backup is emptied even when restoring fails, so each backup can be restored only once.
    if (m_pWrkBackup) m_pWrkBackup->Clear();
    return r;
}

int CArticCore::Replace(CArticWrk* wrk, CArticExp* exp) {
    if (!wrk || !exp) return 1;
    // The data given to a runner of buffer mode 2 belong to its maker.
    if (m_pWrk != wrk && m_pWrk != m_pGivenWrk) delete m_pWrk;
    if (m_pExp != exp && m_pExp != m_pGivenExp) delete m_pExp;
    m_pWrk = wrk;
    m_pExp = exp;
    // Both managers are pointed at the new data, so later steps read what was installed.
    if (m_pExpMgr) {
        m_pExpMgr->SetWrk(wrk);
        m_pExpMgr->SetExp(exp);
    }
    // Without a load manager the data are still swapped, but the call reports 1.
    if (!m_pLoadMgr) return 1;
    m_pLoadMgr->SetWrk(wrk);
    m_pLoadMgr->SetExp(exp);
    return m_pLoadMgr->CheckExp();
}

// ------------------------------------------------------------ the pipeline steps


template <typename Op>
int CArticCore::PhaseStep(const char* header, Op op) {
    // Without an expression manager the step fails before posting its header, so no empty section
    // is filed.
    if (!m_pExpMgr) return 1;
    ArticPostHeader(header);
    return op(*m_pExpMgr);
}

int CArticCore::Copy() {
    if (!m_pLoadMgr) return 1;
    ArticPostHeader("== ｺﾋﾟｰｴﾗｰ");
    int result = 0;
    // All three run whatever the earlier ones gave.
    for (const int r : {m_pLoadMgr->PasnExp(), m_pLoadMgr->CopyWrk(), m_pLoadMgr->AssignWrk()})
        if (r != 0) result = r;
    return result;
}

int CArticCore::Sort(const CStringList& order) {
    return PhaseStep("== ｿｰﾄｴﾗｰ", [&order](CArticExpMgr& mgr) { return mgr.SortExp(order); });
}

int CArticCore::ReLink() {
    // own is true unless m_pExp is still the data given in buffer mode 2.
    const bool own = m_pExp != m_pGivenExp;
    return PhaseStep("== 再ﾘﾝｸｴﾗｰ",
                     [own](CArticExpMgr& mgr) { return own ? mgr.ReLinkExpMove() : mgr.ReLinkExp(); });
}

int CArticCore::Convert() {
    return PhaseStep("== ｺﾝﾊﾞｰﾄ1ｴﾗｰ", [this](CArticExpMgr& mgr) {
        // The view set through SetProcDialog, possibly null, is passed to the manager before the
        // conversion.
        mgr.SetProcDialog(m_pView);
        return mgr.ConvToWrk();
    });
}

int CArticCore::ConvertCombine() {
    return PhaseStep("== ｺﾝﾊﾞｰﾄ1-2ｴﾗｰ", [](CArticExpMgr& mgr) { return mgr.ConvToWrkCombine(); });
}

int CArticCore::Convert2() {
    return PhaseStep("== ｺﾝﾊﾞｰﾄ2ｴﾗｰ", [](CArticExpMgr& mgr) { return mgr.ConvToWrk2(); });
}

int CArticCore::Convert3() {
    return PhaseStep("== ｺﾝﾊﾞｰﾄ3ｴﾗｰ", [](CArticExpMgr& mgr) { return mgr.ConvToWrk3(); });
}

int CArticCore::TransferRep(POSITION* trks, POSITION blk, int* counts) {
    if (!m_pTransMgr) return 1;
    ArticPostHeader("== ﾄﾗﾝｽﾚｰﾄｴﾗｰ");
    int r = m_pTransMgr->EditToWrk();
    // A failed EditToWrk returns its status at once without a dialog; only a failed conversion to
    // song events shows one, with a detail line naming the call.
    if (r != 0) return r;
    r = m_pTransMgr->ConvToCEditorRep(trks, blk, counts);
    if (r != 0)
        DispErrMsg(CString("中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄをMIDIﾃﾞｰﾀに変換する際にｴﾗｰが発生しました。"), CString("TransferRep"),
                   CString("m_pTransMgr->ConvToCEditorRep()"), 1);
    return r;
}
