#include "driver/ArticCoreMN.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "services/ArticArrayCh.h"
#include "driver/ArticCore.h"
#include "driver/ArticEditorUtil.h"
#include "services/ArticErr.h"
#include "services/ArticPref.h"
#include "engine/expressions/ArticExp.h"
#include "engine/expressions/ArticExpMgr.h"
#include "engine/loaders/ArticExpUtil.h"
#include "engine/work/ArticAddrCount.h"
#include "engine/work/ArticPos.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkCond.h"
#include "engine/work/ArticWrkEvnt.h"
#include "engine/work/ArticWrkTrk.h"
#include "host/PhrasorApp.h"
#include "platform/File.h"
#include "platform/Messages.h"

VX_IMPLEMENT_CLASS(CArticCoreMN, CObject);

CArticCoreMN::CArticCoreMN(CKPSManager* host) : m_pCEditor(host), m_pCore(new CArticCore(host)) {
    CArticPrefSetting* setting = GetSetting();
    if (!setting) return;
    setting->SetWrkReNum(0);
    setting->SetWrkMerge(1);
    setting->SetWrkMstr(0);
    setting->SetWrkTempo(1);
    setting->SetInitSep(1);
    setting->SetExiFile(0);
    setting->SetTAD(0);
    setting->SetWrkPath(CString());
    setting->SetExiPath(CString());
    setting->SetDefBlkName(CString("AutoArticulation"));
    setting->SetExiFileName(CString());
    setting->SetRulPath(CString());
    setting->SetLibPath(GetPhrasorApp().GetProgramFolder() + "Lib\\");
}

CArticCoreMN::~CArticCoreMN() { delete m_pCore; }

void CArticCoreMN::SetCore(CArticCore* core) {
    if (core == m_pCore) return;
    delete m_pCore;
    m_pCore = core;
}

CArticPrefSetting* CArticCoreMN::GetSetting() const {
    return m_pCore && m_pCore->GetPref() ? m_pCore->GetPref()->GetSetting() : nullptr;
}

CArticPrefSep* CArticCoreMN::GetSep() const {
    return m_pCore && m_pCore->GetPref() ? m_pCore->GetPref()->GetSep() : nullptr;
}

int CArticCoreMN::GetWrkReNum() const { return GetSetting() ? GetSetting()->GetWrkReNum() : 1; }

int CArticCoreMN::GetWrkMerge() const { return GetSetting() ? GetSetting()->GetWrkMerge() : 1; }

void CArticCoreMN::Clear() {
    if (m_pCore) m_pCore->Clear();
}

void CArticCoreMN::Clear2nd() {
    if (m_pCore) m_pCore->Clear2nd();
}

void CArticCoreMN::RemoveStrList(CStringList& list) {
    if (!list.IsEmpty()) list.RemoveAll();
}

int CArticCoreMN::ResetStrList(const CString& path, CStringList& list) {
    list.RemoveAll();
    CStdioFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return 0;
    CString line;
    while (file.ReadString(line)) list.AddTail(line);
    file.Close();
    return list.IsEmpty() ? 0 : 1;
}

int CArticCoreMN::RestoreWrkExp(CArticWrk* wrk, CArticExp* exp) {
    if (!m_pCore || !wrk || !exp) return 1;
    const int r = m_pCore->Replace(wrk, exp);
    m_pCore->RestoreProb(wrk);
    return r;
}

int CArticCoreMN::CopyWrkExp(CArticWrk* wrk, CArticExp* exp) {
    if (!m_pCore || !wrk || !exp) return 1;
    auto newWrk = std::make_unique<CArticWrk>();
    auto newExp = std::make_unique<CArticExp>();
    const int merge = GetWrkMerge();
    const int renum = GetWrkReNum();
    newWrk->CopyForCore(wrk);
    if (const int r = CArticExpUtil::CopyExpForCore(exp, newExp.get(), newWrk.get())) return r;
    CArticWrk* w = newWrk.release();
    CArticExp* e = newExp.release();
    // The runner owns both from here, whatever its check says.
    if (const int r = RestoreWrkExp(w, e)) return r;
    if (merge) m_pCore->MergeWrkBlk();
    if (renum) m_pCore->RenumberWrk();
    return 0;
}

// ------------------------------------------------------------ ports

void CArticCoreMN::GetPortName(CStringList* list, DWORD** ports, int* count) {
    if (!m_pCEditor || !list) return;
    std::vector<DWORD> numbers;
    CStringList names;
    if (CArticEditorUtil::GetPortList(m_pCEditor, &numbers, &names) != 0) return;
    list->RemoveAll();
    for (POSITION p = names.GetHeadPosition(); p;) {
        const CString& name = names.GetNext(p);
        list->AddTail(name == "NO PORT" ? CString("---") : name);
    }
    if (ports) {
        *ports = new DWORD[numbers.size() + 1];
        for (size_t i = 0; i < numbers.size(); ++i) (*ports)[i] = numbers[i];
    }
    if (count) *count = int(numbers.size());
}

void CArticCoreMN::GetPortChNo(DWORD* portIds, DWORD* chs) {
    CArticWrk* wrk = m_pCore ? m_pCore->GetWrk() : nullptr;
    if (!wrk || !portIds || !chs) return;
    int n = 0;
    for (POSITION p = wrk->GetHeadPos(); p && n < kPartCount;) {
        CArticWrkTrk* trk = wrk->GetNext(p);
        if (!trk || trk->GetTrkNo() == 0) continue;
        const DWORD port = trk->GetPort();
        portIds[n] = port == DWORD(-1) ? DWORD(-1) : CArticEditorUtil::GetPortIDFromPort(m_pCEditor, port);
        chs[n] = trk->GetCh();
        ++n;
    }
}

int CArticCoreMN::ResetPortName() {
    if (!m_pCore) return 0;
    CStringList list;
    DWORD* ports = nullptr;
    int count = 0;
    GetPortName(&list, &ports, &count);
    m_pCore->ResetPortName(&list, ports, count);
    delete[] ports;
    return count;
}

void CArticCoreMN::ResetPrefSep(CStringList* list, DWORD** ports, int* count) {
    if (!m_pCore || !list || !ports || !count) return;
    DWORD portIds[kPartCount] = {};
    DWORD chs[kPartCount] = {};
    GetPortName(list, ports, count);
    GetPortChNo(portIds, chs);
    m_pCore->ResetPrefSep(list, *ports, *count, portIds, chs);
}

// ------------------------------------------------------------ split and parts

int CArticCoreMN::Separate2(BYTE transMode, CArticArrayCh* used, CArticArrayCh* client) {
    if (!m_pCEditor || !m_pCore || !m_pCore->GetWrk()) return 0;
    CArticWrk* old = m_pCore->GetWrk();
    if (old->GetFng() == 0) return 0;
    auto newWrk = std::make_unique<CArticWrk>();
    auto newExp = std::make_unique<CArticExp>();
    newWrk->SetFng(old->GetFng());
    CStringList names;
    DWORD* ports = nullptr;
    int count = 0;
    ResetPrefSep(&names, &ports, &count);
    delete[] ports;
    const int voiceState = m_pCore->GetVoiceState();
    if (const int r = m_pCore->Separate2(newWrk.get(), transMode, used, client)) return r;
    if (const int r = CArticEditorUtil::DeleteExpTrkNonSel(newWrk.get(), m_pCore->GetExp())) return r;
    if (const int r = CArticExpUtil::CopyExp(m_pCore->GetExp(), newExp.get(), newWrk.get())) return r;
    newWrk->RestoreProb(old);
    CArticWrk* w = newWrk.release();
    CArticExp* e = newExp.release();
    if (const int r = m_pCore->Replace(w, e)) return r;
    w->ClearFngrInfo();
    if (voiceState) m_pCore->SetBlkPosList();
    return 0;
}

int CArticCoreMN::SetLayer(CArticArrayCh* used, CArticArrayCh* origin, CArticArrayCh* client) {
    auto result = std::make_unique<CArticArrayCh>();
    result->InitOrigiCh();
    if (!m_pCore) return 1;
    const DWORD ports = DWORD(ResetPortName()) & 0xFF;
    BYTE port = BYTE(-1);
    BYTE ch = BYTE(-2);
    if (used && used->GetOrigiChNum() > 0) {
        const DWORD key = used->GetOrigiCh(0);
        port = BYTE((key >> 8) & 0xFF);
        ch = BYTE(key & 0xFF);
    }
    const int r = m_pCore->ResetPasnData(ports, port, ch, used, origin, client, result.get());
    if (r != 0) {
        // Reported, never waited for: the conversion goes on with the transfer.
        const CString message("ﾊﾟｰﾄの割り当てに失敗しました。");
        CArticErr::Set(3, message, CString("CArticCoreMN"), CString("SetLayer"), CString());
        ShowMessage(message, CString(), MB_OK | MB_ICONWARNING);
    }
    if (m_pCore->GetEditorMgr()) m_pCore->GetEditorMgr()->DeleteMpLock();
    return r;
}

// ------------------------------------------------------------ the pipeline

namespace {

// Calls f(blk) for each block of the part tracks (every track but the master).
template <class F>
void ForEachPartBlkOfCoreMN(CArticWrk* wrk, F f) {
    for (POSITION tp = wrk ? wrk->GetHeadPos() : nullptr; tp;) {
        CArticWrkTrk* trk = wrk->GetNext(tp);
        if (!trk || trk->GetTrkNo() == 0) continue;
        for (POSITION bp = trk->GetHeadPos(); bp;) {
            if (CArticWrkBlk* blk = trk->GetNext(bp)) f(blk);
        }
    }
}

// Cuts the links of copy's events (the processed event, the merged event)
// into the part events of spent. A processed event is one the phases record
// through, so it is there: it is told by its block (the part blocks of spent
// in address order) as long as every part event of spent names the block it
// is in. Merged events are told by their addresses alone (a set made only
// when some event of copy names one).
void CutLinksOfCoreMN(CArticWrk* spent, CArticWrk* copy) {
    std::vector<const CArticWrkBlk*> blocks;
    bool byBlock = true;
    ForEachPartBlkOfCoreMN(spent, [&blocks, &byBlock](CArticWrkBlk* blk) {
        blocks.push_back(blk);
        for (POSITION p = blk->GetHeadPos(); p && byBlock;) {
            const CArticWrkEvnt* e = blk->GetNext(p);
            byBlock = !e || e->GetOwner() == blk;
        }
    });
    std::sort(blocks.begin(), blocks.end(), std::less<const CArticWrkBlk*>());
    CArticAddrCount doomed;
    bool doomedMade = false;
    const auto isDoomed = [&](const CArticWrkEvnt* e, bool byOwner) {
        if (!e) return false;
        if (byOwner) {
            const CArticWrkBlk* owner = e->GetOwner();
            return std::binary_search(blocks.begin(), blocks.end(), owner, std::less<const CArticWrkBlk*>());
        }
        if (!doomedMade) {
            doomedMade = true;
            ForEachPartBlkOfCoreMN(spent, [&doomed](CArticWrkBlk* blk) {
                for (POSITION p = blk->GetHeadPos(); p;) doomed.Add(blk->GetNext(p), 1);
            });
        }
        return doomed.Get(e) > 0;
    };
    for (POSITION tp = copy->GetHeadPos(); tp;) {
        CArticWrkTrk* trk = copy->GetNext(tp);
        for (POSITION bp = trk ? trk->GetHeadPos() : nullptr; bp;) {
            CArticWrkBlk* blk = trk->GetNext(bp);
            for (POSITION p = blk ? blk->GetHeadPos() : nullptr; p;) {
                CArticWrkEvnt* e = blk->GetNext(p);
                if (!e) continue;
                if (isDoomed(e->GetProcWrkEvnt(), byBlock)) e->SetProcWrkEvnt(nullptr);
                if (isDoomed(e->GetSeqWrkEvnt(), false)) e->SetSeqWrkEvnt(nullptr);
            }
        }
    }
}

}  // namespace

void CArticCoreMN::ReleaseCopiedEvnts() {
    if (m_pCore) ReleasePartEvnts(m_pCore->GetWrk(), m_pCore->GetMidWrk());
}

void CArticCoreMN::ReleasePartEvnts(CArticWrk* spent, CArticWrk* copy) {
    if (!spent || spent == copy) return;
    if (copy) CutLinksOfCoreMN(spent, copy);
    ForEachPartBlkOfCoreMN(spent, [](CArticWrkBlk* blk) {
        blk->ClearEvntList();
        if (CArticWrkCond* cond = blk->GetCond()) cond->Clear();
    });
    // The number table's records of the events that went hold nothing now.
    if (CArticPosArray* table = spent->GetEvntPosArray()) {
        for (int i = 0; i < table->GetSize(); ++i) {
            CArticPos* rec = table->GetAt(i);
            if (!rec || rec->GetWrkEvnt() || rec->GetRefWrkEvnt() || rec->GetTrk() || rec->GetBlk() || rec->GetEvnt())
                continue;
            table->SetAt(i, nullptr);
            delete rec;
        }
    }
}

int CArticCoreMN::ConvertRep(CArticWrk* wrk, CArticExp* exp, POSITION* trks, POSITION blk, int* counts,
                             BYTE transMode, BYTE selMode, INT64 firstNoteOn, CArticArrayCh* used,
                             CArticArrayCh* origin, CArticArrayCh* client) {
    if (!m_pCore) return 1;
    if (CArticEditorMgr* mgr = m_pCore->GetEditorMgr()) {
        mgr->SetTransMode(transMode);
        mgr->SetSelMode(selMode);
        mgr->SetFirstNoteOnTime(firstNoteOn);
    }
    m_pCore->SetProcDialog(m_pView);
    CArticPrefSetting* setting = GetSetting();
    if (!setting || !wrk || !exp) return 1;
    const int sortByFile = setting->GetExiFile();

    if (const int r = CopyWrkExp(wrk, exp)) return r;
    if (m_GivenSpent) {
        exp->Clear();
        ReleasePartEvnts(wrk, m_pCore->GetWrk());
    }
    if (const int r = Separate2(transMode, used, client)) return r;
    // The given work data is never the one taken from.
    CArticWrk* mid = m_pCore->GetMidWrk();
    if (mid && m_MoveToMid && m_pCore->GetWrk() != wrk) mid->TakeOnNextCopy(m_pCore->GetWrk());
    const int copied = m_pCore->Copy();
    if (mid) mid->TakeOnNextCopy(nullptr);
    if (copied) return copied;
    if (sortByFile) {
        CStringList order;
        ResetStrList(setting->GetExiFileName(), order);
        if (const int r = m_pCore->Sort(order)) return r;
    } else if (const int r = m_pCore->ReLink()) {
        return r;
    }
    // The phases run on the sort block's expressions, linked to the middle
    // work data: the relink moved the runner's own copies there (a sort
    // clones them), and the runner's tree is not read again in this channel.
    // Given back now, its memory serves the events the phases make.
    if (CArticExp* own = m_pCore->GetExp(); own && own != exp) own->Clear();
    // So are the events of the runner's own work data (its copy of wrk), when
    // the middle copy did not take them; their number records and the
    // condition timelines of their blocks go either way.
    if (m_pCore->GetWrk() != wrk) ReleaseCopiedEvnts();
    // Single expressions that fail inside the phases stay diagnostics.
    m_pCore->Convert();
    m_pCore->ConvertCombine();
    m_pCore->Convert2();
    m_pCore->Convert3();
    SetLayer(used, origin, client);
    // The middle copy's part events are not read after they are written.
    CArticEditorUtil::SetGiveBackWritten(1);
    const int r = m_pCore->TransferRep(trks, blk, counts);
    CArticEditorUtil::SetGiveBackWritten(0);
    return r;
}
