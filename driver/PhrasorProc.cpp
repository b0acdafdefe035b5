/*
 * Converts one channel of the open song with the rule engine and writes the result back into it.
 * Convert registers the driver with the editor bridge and then runs the steps in order:
 * PrepareConvert reads the time base and clears earlier state, LoadWrk reads the selection into
 * work data, CreExp builds expressions from it, LoadRul loads the rules, CreateAll runs them, and
 * WriteBack hands the result to the channel pipeline. WriteBack also carries the sustain-pedal
 * marks and makes room before the first note. Only the first failing step is recorded, and it is
 * kept per channel. Registration lasts only while Convert runs.
 */
#include "driver/PhrasorProc.h"

#include <vector>

#include "driver/ArticCore.h"
#include "driver/ArticCoreMN.h"
#include "driver/ArticEditorMgr.h"
#include "driver/ArticEditorUtil.h"
#include "services/ArticErr.h"
#include "driver/ArticHostWalk.h"
#include "services/ArticPref.h"
#include "driver/ArticProc.h"
#include "services/PHConvPrm.h"
#include "driver/PedalMarks.h"
#include "driver/PgBsel.h"
#include "driver/VeloSens.h"
#include "engine/expressions/ArticExp.h"
#include "engine/loaders/ArticLoadMgr.h"
#include "engine/rules/ArticCreExpMgr.h"
#include "engine/rules/ArticRul.h"
#include "engine/rules/ArticRulSet.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkTrk.h"
#include "host/PhrasorApp.h"
#include "host/PhrasorDoc.h"
#include "platform/File.h"

VX_IMPLEMENT_CLASS(CPhrasorProc, CObject);

namespace {

// The phrase files the expressions cannot do without.
const char* const kPhrasorProcLibFiles[] = {"GlisDn.mid", "Sdn5nt.mid", "vib3-g02.mid", "vib3-g03.mid",
                                            "vib4-g02.mid"};

// The driver's numbered messages.
struct PhrasorProcMessage {
    UINT id;
    const char* text;
};
// GetMessageText searches this table entry by entry, and an id that is not listed gives an empty
// text.
const PhrasorProcMessage kPhrasorProcMessages[] = {
    {CPhrasorProc::kMsgSpansTracks, "選択範囲が複数のﾄﾗｯｸにまたがっています。"},
    {CPhrasorProc::kMsgPosList, "選択範囲を取り込めませんでした。"},
    {CPhrasorProc::kMsgNoSelection, "ｿﾝｸﾞを読めないか、何も選択されていません。"},
    {CPhrasorProc::kMsgWrkData, "変換するﾃﾞｰﾀを作成できませんでした。"},
    {CPhrasorProc::kMsgNoNote, "選択されたﾌﾞﾛｯｸに音符がありません。"},
    {CPhrasorProc::kMsgNoProc, "変換処理の準備ができていません。"},
    {CPhrasorProc::kMsgTimeBase, "ｿﾝｸﾞの分解能を取得できませんでした。"},
};

// Texts of the step failures that are not numbered messages.
const char* const kPhrasorProcRuleLoadText = "ﾙｰﾙのﾛｰﾄﾞに失敗しました。";
const char* const kPhrasorProcRuleRunText = "ﾙｰﾙの実行に失敗しました。";
const char* const kPhrasorProcPipelineText = "変換結果をｿﾝｸﾞに書き込めませんでした。";

// A step's text followed by the error list's report of it: the last error
// with its class and method, and the detail lines posted since the last
// phase header.
CString PhrasorProcWithReport(const char* text) {
    CString reason(text);
    BYTE kind = 0;
    CString content, className, method, detail;
    CArticErr::Get(kind, content, className, method, detail);
    if (!content.IsEmpty()) reason += "\n" + content;
    if (!className.IsEmpty() || !method.IsEmpty()) reason += "\n : " + className + "::" + method + "()";
    if (!detail.IsEmpty()) reason += "\n" + detail;
    CStringList lines;
    // A nonzero result from GetMsgStrList means the detail lines are left out, and the reason ends
    // with the last error.
    if (CArticErr::GetMsgStrList(lines) != 0) return reason;
    POSITION from = nullptr;
    // This finds the last line that starts with "==". With no such line, from stays null and no
    // detail line is added.
    for (POSITION p = lines.GetHeadPosition(); p;) {
        const POSITION at = p;
        if (lines.GetNext(p).Left(2) == "==") from = at;
    }
    // The header itself is skipped. For example, the lines "a", "== load", "b", "c" add "b" and
    // "c".
    if (from) lines.GetNext(from);
    for (POSITION p = from; p;) reason += "\n" + lines.GetNext(p);
    return reason;
}

// 1 when some rule set of the program leaves expressions: a program without
// one has nothing to run, which is no failure.
int PhrasorProcHasExpSet(CArticRul* rul) {
    // A null program has no expression set, so it reports 0.
    if (!rul) return 0;
    for (POSITION p = rul->GetHeadPos(); p;) {
        CArticRulSet* set = rul->GetNext(p);
        if (set && set->GetHasExp()) return 1;
    }
    return 0;
}

}  // namespace

CString CPhrasorProc::GetMessageText(UINT id) {
    for (const PhrasorProcMessage& m : kPhrasorProcMessages)
        if (m.id == id) return CString(m.text);
    return CString();
}

// ------------------------------------------------------------ construction

CPhrasorProc::CPhrasorProc()
    : m_BaseFolder(GetPhrasorApp().GetProgramFolder()),
      m_pPosList(std::make_unique<CArticPosList>(10)),
      m_pBackupWrk(std::make_unique<CArticWrk>()),
      m_pConvPrm(std::make_unique<CPHConvPrm>()),
      m_pVeloSens(std::make_unique<CVeloSens>()),
      m_pPgBsel(std::make_unique<CPgBsel>()) {}

// Unregistering comes first, so the bridge keeps no pointer to this driver or to the manager and
// preferences that are deleted below.
CPhrasorProc::~CPhrasorProc() {
    Unregister();
    m_pBackupWrk.reset();
    if (m_pArticProc) {
        m_pArticProc->Clear();
        delete m_pArticProc;
        m_pArticProc = nullptr;
    }
    delete m_pCoreMN;
    m_pCoreMN = nullptr;
    DeletePosEntries(m_pPosList.get());
    DropSelEvnt();
}

// The list owns its entries: each one is deleted as it is removed. The list itself is left empty
// but is not deleted.
void CPhrasorProc::DeletePosEntries(CArticPosList* list) {
    if (!list) return;
    while (!list->IsEmpty()) delete list->RemoveHead();
}

void CPhrasorProc::DropSelEvnt() {
    DeletePosEntries(m_pSelEvnt.get());
    m_pSelEvnt.reset();
}

// The view is always set. The manager and preferences are set only when a processing object
// exists.
void CPhrasorProc::Register() {
    CArticEditorUtil::SetView(this);
    if (m_pArticProc) {
        CArticEditorUtil::SetEditorMgr(m_pArticProc->GetEditorMgr());
        CArticEditorUtil::SetPref(m_pArticProc->GetPref());
    }
}

// Each registration is cleared only while it still points at this driver's objects, so another
// driver's registration stays in place.
void CPhrasorProc::Unregister() {
    if (CArticEditorUtil::GetView() == this) CArticEditorUtil::SetView(nullptr);
    // The preferences are read once here, because the comparison with the pipeline's own
    // preferences below must see the value from before any clearing.
    CArticPref* const pref = CArticEditorUtil::GetPref();
    if (m_pArticProc) {
        if (CArticEditorUtil::GetEditorMgr() == m_pArticProc->GetEditorMgr()) CArticEditorUtil::SetEditorMgr(nullptr);
        if (pref && pref == m_pArticProc->GetPref()) CArticEditorUtil::SetPref(nullptr);
    }
    // The pipeline's write-back registers the pipeline's own preferences.
    CArticCore* core = m_pCoreMN ? m_pCoreMN->GetCore() : nullptr;
    if (pref && core && pref == core->GetPref()) CArticEditorUtil::SetPref(nullptr);
}

// ------------------------------------------------------------ set-up

// The preference settings a driver gives its processing object, in this order.
void CPhrasorProc::SetDriverSettings(CArticPrefSetting* s, const CString& libPath) {
    // A null setting is ignored.
    if (!s) return;
    s->SetWrkReNum(1);
    s->SetWrkMerge(1);
    s->SetWrkMstrConv(1);
    s->SetWrkVceOutput(1);
    s->SetTAD(0);
    s->SetVeloMusi(0);
    s->SetVeloLimit(0);
    s->SetVelo(10);
    s->SetWrkPath(CString());
    s->SetRulPath(CString());
    s->SetLibPath(libPath);
    s->SetInitSep(1);
    s->SetBlkEvntPriority(0);
    s->SetAllWrk(0);
    s->SetVupDlg(0);
    s->SetDelGrace(1);
}

// Both paths return 0, and a second call leaves the existing object as it is.
int CPhrasorProc::CreateArticProc() {
    if (m_pArticProc) return 0;
    m_pArticProc = new CArticProc(m_pCEditor, this, this);
    // The processing object registers its manager and preferences; they
    // stay registered only while a conversion runs.
    Unregister();
    CArticPref* pref = m_pArticProc->GetPref();
    CArticPrefSetting* s = pref ? pref->GetSetting() : nullptr;
    if (!s) return 0;
    // The library folder is the program folder followed by "Lib\". CheckLibFiles looks for the
    // phrase files there.
    SetDriverSettings(s, m_BaseFolder + "Lib\\");
    return 0;
}

// The pipeline is not updated here. It keeps the host it was made with, so a new host reaches it
// only after CreateCoreMN(0) and then a nonzero flag.
void CPhrasorProc::SetCEditor(CKPSManager* host) {
    m_pCEditor = host;
    if (m_pArticProc) m_pArticProc->SetCEditor(host);
    if (m_pPgBsel) m_pPgBsel->SetCEditor(host);
}

// A flag of 0 deletes the pipeline. A nonzero flag makes one only when none exists, using the host
// set at that moment.
void CPhrasorProc::CreateCoreMN(int flag) {
    if (flag == 0) {
        delete m_pCoreMN;
        m_pCoreMN = nullptr;
    } else if (!m_pCoreMN) {
        m_pCoreMN = new CArticCoreMN(m_pCEditor);
    }
}

// Without a processing object, only the stored resolution changes.
void CPhrasorProc::SetResolution(LONG ticks) {
    m_Resolution = int(ticks);
    CArticLoadMgr* loader = m_pArticProc ? m_pArticProc->GetLoadMgr() : nullptr;
    if (loader) loader->SetGrpTime(ULONG(ticks));
}

// The defaults are overwritten at once: the mode ends as 2, the resolution as 480, and the kind
// and flag come from prm. Convert then replaces the 480 with prm.Resolution.
int CPhrasorProc::ResetConvPrm(const CPHConvPrm& prm) {
    m_Kind = 0;
    m_ConvMode = 0;
    m_Resolution = 480;
    m_KindFlag = 1;
    m_ConvMode = 2;
    m_Kind = prm.Kind;
    m_KindFlag = prm.Flag2;
    return 0;
}

// Returns 1 only when each of the five phrase files exists under the library path, and 0 when
// there are no settings.
int CPhrasorProc::CheckLibFiles() {
    CArticPref* pref = m_pArticProc ? m_pArticProc->GetPref() : nullptr;
    CArticPrefSetting* s = pref ? pref->GetSetting() : nullptr;
    if (!s) return 0;
    for (const char* name : kPhrasorProcLibFiles)
        if (!CFile::GetStatus(s->GetLibPath() + name)) return 0;
    return 1;
}

// Ports named "NO PORT" are shown as "---".
void CPhrasorProc::ResetPortName() {
    std::vector<DWORD> ids;
    CStringList names;
    CArticEditorUtil::GetPortList(m_pCEditor, &ids, &names);
    CStringList shown;
    for (POSITION p = names.GetHeadPosition(); p;) {
        const CString& name = names.GetNext(p);
        shown.AddTail(name == "NO PORT" ? CString("---") : name);
    }
    // The bridge hands them to the registered preferences: ours, also
    // outside a conversion.
    CArticPref* const registered = CArticEditorUtil::GetPref();
    if (GetPref()) CArticEditorUtil::SetPref(GetPref());
    CArticEditorUtil::ResetPortName(&shown, ids.data(), int(ids.size()));
    CArticEditorUtil::SetPref(registered);
}

CArticPref* CPhrasorProc::GetPref() const { return m_pArticProc ? m_pArticProc->GetPref() : nullptr; }

// Without a loader this returns 1, and LoadFiredExp returns -1.
int CPhrasorProc::LoadExpEvnt(CString text, ULONG evntNo, CArticExpTrk* trk, CArticExpBlk* blk) {
    CArticLoadMgr* loader = m_pArticProc ? m_pArticProc->GetLoadMgr() : nullptr;
    if (!loader) return 1;
    // Every fired text passes here: the body is handed on, not copied.
    return loader->LoadExpEvnt(std::move(text), evntNo, trk, blk);
}

int CPhrasorProc::LoadFiredExp(const CArticFiredExp& fired, ULONG evntNo, CArticExpBlk* blk) {
    CArticLoadMgr* loader = m_pArticProc ? m_pArticProc->GetLoadMgr() : nullptr;
    return loader ? loader->LoadFiredExp(fired, evntNo, blk) : -1;
}

// Returns 1 and stores the host's time-info value 2. It returns 0 when there is no host or the
// host reports a negative result. The ticks pointer may be null.
int CPhrasorProc::GetTimeBase(LONG* ticks) const {
    if (!m_pCEditor) return 0;
    DWORD value = 960;
    if (m_pCEditor->GetTimeInfo(2, &value) < 0) return 0;
    if (ticks) *ticks = LONG(value);
    return 1;
}

// ------------------------------------------------------------ messages and failures

int CPhrasorProc::SetMessage(const CString& text, UINT, UINT) {
    m_Message = text;
    return 0;
}

void CPhrasorProc::SetMessageId(UINT id) { SetMessage(GetMessageText(id)); }

// Only the first failure of a conversion is kept, because a later call returns while m_FailState
// is set. Convert resets that state at its start.
void CPhrasorProc::Fail(int step, const CString& reason) {
    if (m_FailState != kFailNone) return;
    m_FailState = step;
    m_FailReason = reason;
    SetMessage(reason);
}

// A channel outside 0 to kChannelCount-1 reads as no failure with an empty reason.
int CPhrasorProc::GetFailState(int ch) const { return ch >= 0 && ch < kChannelCount ? m_ChFailState[ch] : kFailNone; }

CString CPhrasorProc::GetFailReason(int ch) const {
    return ch >= 0 && ch < kChannelCount ? m_ChFailReason[ch] : CString();
}

// ------------------------------------------------------------ conversion

void CPhrasorProc::Convert(CPhrasorDoc* doc) {
    // Registration is done before anything else, so the engine's calls during the steps below
    // reach this driver and its preferences.
    Register();
    m_FailState = kFailNone;
    m_FailReason.Empty();
    m_Message.Empty();
    m_PbExist = 0;
    if (!m_pArticProc) {
        Fail(kFailPrepare, GetMessageText(kMsgNoProc));
    } else {
        ResetConvPrm(*m_pConvPrm);
        SetResolution(m_pConvPrm->Resolution);
        if (PrepareConvert() != 0) {
            Fail(kFailPrepare, m_Message.IsEmpty() ? GetMessageText(kMsgNoProc) : m_Message);
        } else if (m_pArticProc->LoadRul(*m_pConvPrm) != 0) {
            Fail(kFailRuleLoad, PhrasorProcWithReport(kPhrasorProcRuleLoadText));
        } else {
            if (CArticCreExpMgr* run = m_pArticProc->GetCreExpMgr()) run->SetProcDialog(this);
            // A failed rule run counts as a failure only when some rule set has expressions.
            // Otherwise the write-back still runs.
            if (CreateAll() != 0 && PhrasorProcHasExpSet(m_pArticProc->GetRul())) {
                Fail(kFailRuleRun, PhrasorProcWithReport(kPhrasorProcRuleRunText));
            } else if (WriteBack(doc) != 0) {
                Fail(kFailPipeline, PhrasorProcWithReport(kPhrasorProcPipelineText));
            }
            // The processing object is cleared after the rule run, whether or not the write-back
            // failed.
            m_pArticProc->ClearAfterMidiCreate();
            m_pArticProc->SetIsFirst(0);
        }
    }
    if (m_pPgBsel) m_pPgBsel->ClearPgBselList();
    if (m_pVeloSens) m_pVeloSens->ClearVeloSensList();
    // m_ConvertPending is cleared only when every step succeeded.
    if (m_FailState == kFailNone) m_ConvertPending = 0;
    // The channel's entry records this conversion's outcome, including a success, which clears an
    // earlier failure.
    const int ch = m_pConvPrm->Channel;
    if (ch >= 0 && ch < kChannelCount) {
        m_ChFailState[ch] = m_FailState;
        m_ChFailReason[ch] = m_FailReason;
    }
    Unregister();
}

// Returns 0 on success and 1 on failure, which is the opposite of LoadWrk and CreExp.
int CPhrasorProc::PrepareConvert() {
    if (!m_pArticProc) return 1;
    Register();
    CArticEditorMgr* mgr = m_pArticProc->GetEditorMgr();
    if (!mgr || !m_pArticProc->GetPref()) {
        SetMessageId(kMsgNoProc);
        return 1;
    }
    LONG timeBase = 0;
    if (!GetTimeBase(&timeBase)) {
        SetMessageId(kMsgTimeBase);
        return 1;
    }
    // The beat multiple is the host's ticks a quarter divided by 480 in whole numbers: 960 gives 2
    // and 480 gives 1.
    mgr->SetClientBeatMul(LONG(DWORD(timeBase) / 480));
    m_pArticProc->Clear();
    if (m_pCoreMN) m_pCoreMN->Clear();
    m_pArticProc->SetIsFirst(1);
    m_ConvertPending = 0;
    m_LoadPending = 0;
    CArticEditorUtil::ClearOutEvntList();

    CArticWrk* wrk = nullptr;
    // On failure *out is null, because LoadWrk has already deleted its work data.
    if (!LoadWrk(&wrk)) {
        delete wrk;
        return 1;
    }
    // CreExp deletes the work data itself when it fails. On success the data goes to the
    // processing object through Replace.
    if (!CreExp(wrk)) return 1;
    // The backup is taken after the expressions are in place and the blocks are merged and
    // renumbered.
    BackupWrk();
    m_LoadPending = 0;
    return 0;
}

// Returns 1 with *out set on success, and 0 with a message on failure. When its prerequisites are
// missing it also returns 1, but with *out null.
int CPhrasorProc::LoadWrk(CArticWrk** out) {
    if (out) *out = nullptr;
    auto* wrk = new CArticWrk;
    ResetPortName();
    CArticEditorMgr* mgr = m_pArticProc ? m_pArticProc->GetEditorMgr() : nullptr;
    CArticPref* pref = GetPref();
    CArticPrefSetting* s = pref ? pref->GetSetting() : nullptr;
    if (!m_pCEditor || !m_pArticProc || !m_pPosList || !mgr || !s) {
        // CreExp then fails on the missing work data.
        delete wrk;
        return 1;
    }
    mgr->SetSeqTrkNo(-1);
    int blkTrks = 0;
    int evntTrks = 0;
    // A negative scan result is a refusal: kScanTracks means the selection spans tracks,
    // kScanNoNote means no note, and any other value means no selection.
    const int mode = ScanSong(m_pCEditor, &blkTrks, &evntTrks);
    if (mode < 0) {
        SetMessageId(mode == kScanTracks ? kMsgSpansTracks : mode == kScanNoNote ? kMsgNoNote : kMsgNoSelection);
        DropSelEvnt();
        delete wrk;
        return 0;
    }
    m_pArticProc->SetSelMode(BYTE(mode));
    mgr->SetSelMode(BYTE(mode));
    // Entries from the previous conversion are deleted before the list is filled again.
    DeletePosEntries(m_pPosList.get());
    if (MakePosList(m_pCEditor, m_pPosList.get(), mode) < 0) {
        // A partial list would convert part of the selection.
        SetMessageId(kMsgPosList);
        DropSelEvnt();
        delete wrk;
        return 0;
    }
    if (m_pArticProc->SetPosList(m_pCEditor, m_pPosList.get()) != 0) {
        SetMessageId(kMsgPosList);
        delete wrk;
        return 0;
    }
    // An empty position list means there is nothing to read, so no work data is made.
    if (m_pPosList->IsEmpty()) {
        SetMessageId(kMsgWrkData);
        delete wrk;
        return 0;
    }
    m_pArticProc->SetBlkPosList();
    const int mstrConv = s->GetWrkMstrConv();
    const int vceOutput = s->GetWrkVceOutput();
    const int veloMusi = s->GetVeloMusi();
    const int veloLimit = s->GetVeloLimit();
    const int velo = s->GetVelo();
    const int allWrk = s->GetAllWrk();
    if (CArticEditorUtil::ConvWrk_ch(m_pCEditor, m_pPosList.get(), mstrConv, vceOutput, veloMusi, veloLimit, velo,
                                     allWrk, wrk, 0, *m_pConvPrm, m_OutputMode, 0, m_Kind, m_Resolution) != 0) {
        SetMessageId(kMsgWrkData);
        delete wrk;
        return 0;
    }
    if (out) *out = wrk;
    return 1;
}

// Returns 1 on success. On failure it deletes both the work data and the new expressions and
// returns 0. Merging defaults to on when there are no settings.
int CPhrasorProc::CreExp(CArticWrk* wrk) {
    CArticPref* pref = GetPref();
    CArticPrefSetting* s = pref ? pref->GetSetting() : nullptr;
    const int merge = s ? s->GetWrkMerge() : 1;
    auto* exp = new CArticExp;
    if (!wrk || CArticEditorUtil::CreExpFromWrk(wrk, exp) != 0) {
        SetMessageId(kMsgWrkData);
        delete wrk;
        delete exp;
        return 0;
    }
    SetWrkExp(wrk, exp, merge);
    if (CArticEditorMgr* mgr = m_pArticProc ? m_pArticProc->GetEditorMgr() : nullptr) mgr->SearchVceSet(wrk);
    return 1;
}

// Blocks are merged before renumbering, so the numbers follow the blocks the merge left. The rules
// are reset last, for the final work data.
void CPhrasorProc::SetWrkExp(CArticWrk* wrk, CArticExp* exp, int merge) {
    if (!m_pArticProc || !wrk || !exp) return;
    CArticPref* pref = GetPref();
    CArticPrefSetting* s = pref ? pref->GetSetting() : nullptr;
    const int renumber = s ? s->GetWrkReNum() : 1;
    m_pArticProc->Replace(wrk, exp);
    if (merge) m_pArticProc->MergeWrkBlk();
    if (renumber) m_pArticProc->RenumberWrk();
    m_pArticProc->LoadRul_Reset(*m_pConvPrm);
}

// CopyForCore replaces the previous backup, which is cleared first.
void CPhrasorProc::BackupWrk() {
    CArticWrk* wrk = m_pArticProc ? m_pArticProc->GetWrk() : nullptr;
    if (!wrk || !m_pBackupWrk) return;
    m_pBackupWrk->Clear();
    m_pBackupWrk->CopyForCore(wrk);
}

// The work data's parameter expressions are cleared whatever the rule run returned.
int CPhrasorProc::CreateAll() {
    if (!m_pCEditor || !m_pArticProc) return 1;
    const int r = m_pArticProc->CreateAll();
    if (CArticWrk* wrk = m_pArticProc->GetWrk()) wrk->ClearPrmExp();
    return r;
}

// Returns 0 on success and nonzero on failure. A lock that cannot be taken skips the pedal marks
// and the room but still returns 0.
int CPhrasorProc::WriteBack(CPhrasorDoc* doc) {
    CArticEditorMgr* mgr = m_pArticProc ? m_pArticProc->GetEditorMgr() : nullptr;
    if (!m_pArticProc || !mgr) return 1;

    // The channel of the first item to convert decides the transfer mode.
    LONG ch = 0;
    POSITION firstTrk = nullptr;
    // The first position's track decides the channel. With no positions, the first work track
    // whose number is not 0 decides it.
    if (!m_pPosList->IsEmpty()) firstTrk = m_pPosList->GetHead()->GetTrk();
    if (firstTrk) {
        _MPTRACKINFO t{};
        if (CArticHostWalk::GetTrk(m_pCEditor, firstTrk, &t) == 0) ch = t.Channel;
        // The track info is freed even when GetTrk failed.
        CArticHostWalk::FreeMem(t);
    } else if (CArticWrk* wrk = m_pArticProc->GetWrk()) {
        for (POSITION p = wrk->GetHeadPos(); p;) {
            CArticWrkTrk* trk = wrk->GetNext(p);
            if (trk && trk->GetTrkNo() != 0) {
                ch = LONG(trk->GetCh());
                break;
            }
        }
    }
    // A channel of -1 selects transfer mode 1, and any other channel selects 0.
    m_pArticProc->SetTransMode(ch == -1 ? 1 : 0);
    // By this point the transfer mode is already set, even when the missing pipeline fails the
    // channel.
    if (!m_pCoreMN) return 1;
    m_pCoreMN->SetProcDialog(this);
    CArticPref* pref = GetPref();
    CArticPrefSetting* s = pref ? pref->GetSetting() : nullptr;
    CArticPrefSetting* own = m_pCoreMN->GetSetting();
    // The pipeline has its own settings and takes only InitSep and TAD from the driver's.
    if (s && own) {
        own->SetInitSep(s->GetInitSep());
        own->SetTAD(s->GetTAD());
    }
    std::vector<POSITION> trks;
    std::vector<int> counts;
    m_pArticProc->GetSelTrk(&trks, &counts);
    // Padding gives each of the pipeline's parts an entry: a null track and a count of 0.
    trks.resize(CArticCoreMN::kPartCount, nullptr);
    counts.resize(CArticCoreMN::kPartCount, 0);
    const BYTE selMode = m_pArticProc->GetSelMode();
    const BYTE transMode = m_pArticProc->GetTransMode();
    POSITION blk = nullptr;
    // A selected block is looked up only when the selection mode is not 0.
    if (selMode != 0) mgr->GetSelBlkID(trks[0], &blk);
    // The first note-on time is read before the transfer and is used again after it to make room.
    const INT64 firstNoteOn = mgr->GetFirstNoteOnTime();
    // The backup of the work data is not read again in this channel; the
    // pipeline's copies are not read after its transfer. Both would stay
    // until the next channel's PrepareConvert empties them: they are emptied
    // here, before the pipeline copies and before the room is made.
    if (m_pBackupWrk) m_pBackupWrk->Clear();
    // Nor are the rule run's work data and expressions once the pipeline has
    // its copies (the next channel reads the song anew), unless the caller
    // reads them after Convert.
    m_pCoreMN->SetGivenSpent(!m_KeepRuleRun);
    // The channel's keys let go under the sustain pedal, before the
    // write-back replaces its notes with the engine's.
    const std::vector<POSITION> songTrks = trks;
    CPedalMarks pedalMarks;
    // Collect has to run before ConvertRep, while the blocks still hold the song's own notes and
    // pedal messages.
    if (doc) pedalMarks.Collect(*doc, songTrks);
    const int r = m_pCoreMN->ConvertRep(m_pArticProc->GetWrk(), m_pArticProc->GetExp(), trks.data(), blk,
                                        counts.data(), transMode, selMode, firstNoteOn, mgr->GetUsedCh(),
                                        mgr->GetOrigiCh(), mgr->GetClientCh());
    // The pipeline is cleared after the transfer, whether or not it succeeded.
    m_pCoreMN->Clear();
    if (r != 0) return r;
    if (mgr->CreateMpLock(1) >= 0) {
        // The engine's notes that end where the removed ones were let go
        // under the pedal take their marks (a refused edit fails the channel).
        if (doc && !pedalMarks.IsEmpty() && pedalMarks.Carry(*doc, CArticEditorUtil::GetOutNoteSources()) < 0) {
            // The lock is released before the failure is returned, so no lock remains held.
            mgr->DeleteMpLock();
            return 1;
        }
        POSITION outBlk = nullptr;
        mgr->IsOutTrkID(trks[0], &outBlk);
        // Room is made before the first note in the written block, using the first note-on time
        // and beat multiple read before the transfer.
        if (doc) doc->MakeRoomBeforeFirstNote(trks[0], outBlk, firstNoteOn, mgr->GetClientBeatMul());
    }
    mgr->DeleteMpLock();
    return 0;
}
