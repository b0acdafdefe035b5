/*
 * Answers the rule built-ins' song questions. Beat, key, chord, tempo, time and port queries pass
 * straight to CArticEditorUtil's static operations with the caller's host. Channel voices come
 * from the registered editor manager's client-channel table, and the target voice comes from the
 * view's conversion parameters. On a missing source, the voice queries return 1 and leave their
 * outputs untouched.
 */
#include "driver/ArticSrchSongBridge.h"

#include "services/ArticArrayCh.h"
#include "driver/ArticEditorMgr.h"
#include "driver/ArticEditorUtil.h"
#include "driver/ArticView.h"
#include "services/PHConvPrm.h"

// Like the other plain forwarders here, passes arguments through unchanged and returns
// CArticEditorUtil's code as is.
int CArticSrchSongBridge::GetCurBeat(CKPSManager* host, DWORD time, BYTE* num, BYTE* den) const {
    return CArticEditorUtil::GetCurBeat(host, time, num, den);
}

int CArticSrchSongBridge::GetCurKey(CKPSManager* host, DWORD time, BYTE* sf, BYTE* mi) const {
    return CArticEditorUtil::GetCurKey(host, time, sf, mi);
}

int CArticSrchSongBridge::GetCurChord(CKPSManager* host, DWORD time, BYTE* root, BYTE* type, BYTE* bassRoot,
                                      BYTE* bassType) const {
    return CArticEditorUtil::GetCurChord(host, time, root, type, bassRoot, bassType);
}

int CArticSrchSongBridge::GetCurTempo(CKPSManager* host, DWORD time, WORD* tempo, DWORD* evntTime) const {
    return CArticEditorUtil::GetCurTempo(host, time, tempo, evntTime);
}

int CArticSrchSongBridge::GetTimeFromMeter(CKPSManager* host, INT64 time, INT64* out) const {
    return CArticEditorUtil::GetTimeFromMeter(host, time, out);
}

int CArticSrchSongBridge::GetTimeFromKey(CKPSManager* host, INT64 time, INT64* out) const {
    return CArticEditorUtil::GetTimeFromKey(host, time, out);
}

int CArticSrchSongBridge::GetChVoice(DWORD key, BYTE* pro, BYTE* msb, BYTE* lsb) const {
    CArticEditorMgr* mgr = CArticEditorUtil::GetEditorMgr();
    CArticArrayCh* table = mgr ? mgr->GetClientCh() : nullptr;
    // Each link may be missing, so a null manager, table or entry falls through to the return of 1
    // below.
    const int at = table ? table->SearchOrigiCh(key) : -1;
    const CArrayChInfo* info = at >= 0 ? table->GetOrigiChInfo(at) : nullptr;
    // A channel the song never gave a voice is "no program", not program 0.
    if (!info || !info->HasVoice()) return 1;
    *pro = info->GetProNo();
    *msb = info->GetBSelMsb();
    *lsb = info->GetBSelLsb();
    return 0;
}

int CArticSrchSongBridge::GetChVoiceAt(CKPSManager* host, DWORD key, INT64 time, BYTE* pro, BYTE* msb,
                                       BYTE* lsb) const {
    // Only a channel of the song's channel table, as GetChVoice answers for.
    CArticEditorMgr* mgr = CArticEditorUtil::GetEditorMgr();
    CArticArrayCh* table = mgr ? mgr->GetClientCh() : nullptr;
    // The table check only gates the call; the voice itself is walked in the song, not read from
    // the table.
    if (!table || table->SearchOrigiCh(key) < 0) return 1;
    // Splits the key into port and channel, e.g. key 515 gives port 2, channel 3. The utility
    // takes its outputs as msb, lsb, pro.
    return CArticEditorUtil::GetChVoiceAt(host, key / 256, key % 256, time, msb, lsb, pro);
}

int CArticSrchSongBridge::GetTargetVoice(BYTE* pro, BYTE* msb, BYTE* lsb) const {
    CArticView* view = CArticEditorUtil::GetView();
    const CPHConvPrm* prm = view ? view->GetConvPrm() : nullptr;
    if (!prm) return 1;
    *pro = prm->Program;
    *msb = prm->BankMsb;
    *lsb = prm->BankLsb;
    return 0;
}

int CArticSrchSongBridge::GetPortAdrsFromPortNo(CKPSManager* host, DWORD portNo, DWORD* adrs) const {
    return CArticEditorUtil::GetPortAdrsFromPortNo(host, portNo, adrs);
}

const CArticSrchSongBridge& CArticSrchSongBridge::Instance() {
    // Function-local static, built on first call and shared by every caller.
    static const CArticSrchSongBridge bridge;
    return bridge;
}
