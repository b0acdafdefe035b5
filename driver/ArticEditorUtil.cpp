/*
 * Keeps the editor's shared state as statics (view, editor manager, preferences, velocity and RPN
 * values, a renumbering stamp), which Reset clears, and answers host queries built on that state.
 * Tick values are converted through the host and divided by the client beat multiplier. A "port
 * number" is an index into the host's output port list. The preferences' port information maps it
 * to a port address and to other ports on the same device. Usage checks walk the host's tracks,
 * blocks and events to see whether a port and channel pair is occupied, and FindFreePortCh builds
 * on them. Each port call queries the host's list anew.
 */
#include "driver/ArticEditorUtil.h"

#include <algorithm>
#include <string>

#include "driver/ArticEditorMgr.h"
#include "driver/ArticHostWalk.h"
#include "services/ArticPref.h"
#include "driver/ArticSrchSongBridge.h"
#include "platform/Memory.h"
#include "platform/Text.h"
#include "platform/MidiNumbers.h"

// The registrations start null, and Reset returns them to null.
CArticView* CArticEditorUtil::s_pView = nullptr;
CArticEditorMgr* CArticEditorUtil::s_pEditorMgr = nullptr;
CArticPref* CArticEditorUtil::s_pPref = nullptr;
int CArticEditorUtil::s_VeloRest = 0;
int CArticEditorUtil::s_VeloLimit = 0;
int CArticEditorUtil::s_VeloThreshold = -1;
BYTE CArticEditorUtil::s_LastRpnMsb = 127;
CArticWrkStamp<const CArticWrk*> CArticEditorUtil::s_Renumbered;
BYTE CArticEditorUtil::s_LastRpnLsb = 127;

// The rule built-ins reach the bridge through the engine's song interface.
// It is entered here, beside the registrations, so that every program that
// can register a conversion links this unit and has the answerer in place.
[[maybe_unused]] static const bool s_SrchSongEntered =
    (ArticSrchSong::Enter(&CArticSrchSongBridge::Instance()), true);

namespace {

// The host asks for output ports (its document's port map).
constexpr LONG kOutputPorts = 1;

// The separation preferences' port information, or null.
CArticPortInfoList* PrefPortInfo() {
    // Gives null when there are no preferences, no separation preferences, or GetPortInfoList
    // fails.
    CArticPref* pref = CArticEditorUtil::GetPref();
    CArticPrefSep* sep = pref ? pref->GetSep() : nullptr;
    CArticPortInfoList* list = nullptr;
    if (!sep || !sep->GetPortInfoList(&list)) return nullptr;
    return list;
}

// The entry of the port information with the id, or null.
CArticPortInfo* PortInfoOfID(const CArticPortInfoList& list, DWORD portId) {
    // A linear scan in which the first entry with the id wins if ids repeat.
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CArticPortInfo* info = list.GetNext(pos);
        if (info->GetPortID() == portId) return info;
    }
    return nullptr;
}

// The entry at the address within the device of the port id, or null.
CArticPortInfo* PortInfoOfAdrs(DWORD adrs, DWORD portId) {
    // The entry for portId only supplies the device number. The search then takes the first entry
    // on that device with the address, which may be portId's own entry.
    CArticPortInfoList* list = PrefPortInfo();
    if (!list) return nullptr;
    const CArticPortInfo* own = PortInfoOfID(*list, portId);
    if (!own) return nullptr;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CArticPortInfo* info = list->GetNext(pos);
        if (info->GetDevNo() == own->GetDevNo() && info->GetPortAdrs() == adrs) return info;
    }
    return nullptr;
}

// An absent id gives 0, the same as the first entry. With ids {5, 9}, 9 gives 1 and 7 gives 0.
DWORD IndexOf(const std::vector<DWORD>& ids, DWORD portId) {
    const auto it = std::find(ids.begin(), ids.end(), portId);
    return it == ids.end() ? 0 : DWORD(it - ids.begin());
}

}  // namespace

// ---------------------------------------------------------------- registrations

int CArticEditorUtil::GetEditorMgr(CArticEditorMgr** mgr) {
    // Always returns 0, and a null mgr is tolerated.
    if (mgr) *mgr = s_pEditorMgr;
    return 0;
}

void CArticEditorUtil::Reset() {
    s_pView = nullptr;
    s_pEditorMgr = nullptr;
    s_pPref = nullptr;
    // Velocity and multi-status state are cleared along with the registrations, so a later editor
    // starts from the initial values.
    ResetVeloSwitches();
    ResetLastMultiStatusEvnt();
    s_Renumbered = {};
}

// ---------------------------------------------------------------- time

int CArticEditorUtil::TimeConvert(CKPSManager* host, LONG multiplier, INT64 value, INT64* out) {
    // Returns 1 on success and 0 on failure, leaving *out untouched on failure. A zero multiplier
    // is refused before the division.
    if (!host || !out || multiplier == 0) return 0;
    INT64 ticks = 0;
    if (host->ConvertTime(value, MPTIME_FORMAT_TICKS, 0, &ticks, MPTIME_FORMAT_TICKS, 0) < 0) return 0;
    *out = ticks / multiplier;
    return 1;
}

int CArticEditorUtil::TimeConvert(CKPSManager* host, INT64 value, INT64* out) {
    // Without an editor manager the multiplier is 0, so the call returns 0.
    return TimeConvert(host, s_pEditorMgr ? s_pEditorMgr->GetClientBeatMul() : 0, value, out);
}

// ---------------------------------------------------------------- ports

int CArticEditorUtil::GetPortList(CKPSManager* host, std::vector<DWORD>* ids, CStringList* names) {
    // The outputs are cleared first, so any failure (return 1) leaves them empty, and success
    // returns 0.
    if (ids) ids->clear();
    if (names) names->RemoveAll();
    if (!host) return 1;
    MPPORTLIST list{};
    if (host->GetPortInfo(kOutputPorts, &list) < 0) return 1;
    for (DWORD i = 0; i < list.Count; ++i) {
        MPPORTINFO& port = list.Ports[i];
        if (ids) ids->push_back(DWORD(port.Number));
        // A null name becomes an empty string, so names stay index-aligned with ids.
        if (names) names->AddTail(port.Name ? Utf16ToCp932(std::u16string(port.Name)) : CString());
        // The host's strings and array are released with CoTaskMemFree once copied.
        CoTaskMemFree(port.Name);
    }
    CoTaskMemFree(list.Ports);
    return 0;
}

DWORD CArticEditorUtil::GetPortFromPortID(CKPSManager* host, DWORD portId) {
    std::vector<DWORD> ids;
    // A failed list or an unknown id both yield index 0.
    if (GetPortList(host, &ids, nullptr)) return 0;
    return IndexOf(ids, portId);
}

DWORD CArticEditorUtil::GetPortIDFromPort(CKPSManager* host, DWORD portNo) {
    std::vector<DWORD> ids;
    // An index past the end yields id 0.
    if (GetPortList(host, &ids, nullptr) || portNo >= ids.size()) return 0;
    return ids[portNo];
}

int CArticEditorUtil::GetPortAdrsFromPortNo(CKPSManager* host, DWORD portNo, DWORD* adrs) {
    // Chains index to host id to preference entry to address, returning 1 at any failed step
    // without writing *adrs.
    CArticPortInfoList* list = PrefPortInfo();
    if (!list || !adrs) return 1;
    const CArticPortInfo* info = PortInfoOfID(*list, GetPortIDFromPort(host, portNo));
    if (!info) return 1;
    *adrs = info->GetPortAdrs();
    return 0;
}

int CArticEditorUtil::GetPortIDFromPortAdrs(DWORD adrs, DWORD portId, DWORD* outId) {
    const CArticPortInfo* info = PortInfoOfAdrs(adrs, portId);
    if (!info || !outId) return 1;
    *outId = info->GetPortID();
    return 0;
}

int CArticEditorUtil::GetPortNoFromPortAdrs(DWORD adrs, DWORD portId, DWORD* out) {
    const CArticPortInfo* info = PortInfoOfAdrs(adrs, portId);
    if (!info || !out) return 1;
    *out = info->GetPortAdrs();
    return 0;
}

int CArticEditorUtil::UsedPortCh(CKPSManager* host, DWORD portNo, DWORD ch) {
    // Skips track number 0, while UsedPortCh2 instead skips tracks flagged MPTRACK_FLAG_STATE2.
    return UsedPortChBy(host, portNo, ch, true, false);
}

int CArticEditorUtil::UsedPortCh2(CKPSManager* host, DWORD portNo, DWORD ch) {
    return UsedPortChBy(host, portNo, ch, false, true);
}

int CArticEditorUtil::UsedPortChBy(CKPSManager* host, DWORD portNo, DWORD ch, bool skipConductor, bool skipHidden) {
    std::vector<DWORD> ids;
    if (GetPortList(host, &ids, nullptr)) return 0;
    int used = 0;
    // The callbacks return whether to go on, so the walk ends at the first matching track that has
    // any block.
    CArticHostWalk::Tracks(host, [&](const _MPTRACKINFO& trk, POSITION trkPos) {
        if (skipConductor && trk.Number == 0) return true;
        if (skipHidden && (trk.Flags & MPTRACK_FLAG_STATE2)) return true;
        // A track with a negative channel never matches. A track whose port is missing from the
        // list counts as index 0.
        if (trk.Channel < 0 || DWORD(trk.Channel) != ch || IndexOf(ids, DWORD(trk.Port)) != portNo) return true;
        CArticHostWalk::Blocks(host, trkPos, [&](const _MPBLOCKINFO&, POSITION) {
            used = 1;
            return false;
        });
        return used == 0;
    });
    return used;
}

int CArticEditorUtil::NotesOnPortCh(CKPSManager* host, DWORD portNo, DWORD ch) {
    return ChMsgOnPortChBy(host, portNo, ch, true, false, true);
}

int CArticEditorUtil::EvntsOnPortCh(CKPSManager* host, DWORD portNo, DWORD ch) {
    return ChMsgOnPortChBy(host, portNo, ch, true, false, false);
}

int CArticEditorUtil::EvntsOnPortCh2(CKPSManager* host, DWORD portNo, DWORD ch) {
    return ChMsgOnPortChBy(host, portNo, ch, false, true, false);
}

int CArticEditorUtil::FindFreePortCh(CKPSManager* host, DWORD portCount, DWORD* port, DWORD* ch, bool written,
                                     const std::function<bool(DWORD, DWORD)>& taken) {
    if (!host || !port || !ch) return 0;
    // Tries channels upward, skipping the drum channel and pairs the caller marks as taken.
    // Written picks the check that includes track 0 but skips hidden tracks.
    auto freeOn = [&](DWORD p) {
        for (DWORD c = 0; c < midi::kChannels; ++c) {
            if (c == midi::kDrumChannel || taken(p, c)) continue;
            if (written ? EvntsOnPortCh2(host, p, c) : EvntsOnPortCh(host, p, c)) continue;
            *port = p;
            *ch = c;
            return true;
        }
        return false;
    };
    // The caller's port is tried first, even if it is not below portCount. The remaining ports are
    // then tried from 0. On failure *port and *ch keep their values.
    const DWORD first = *port;
    if (freeOn(first)) return 1;
    for (DWORD p = 0; p < portCount; ++p)
        if (p != first && freeOn(p)) return 1;
    return 0;
}

int CArticEditorUtil::ChMsgOnPortChBy(CKPSManager* host, DWORD portNo, DWORD ch, bool skipConductor,
                                      bool skipHidden, bool notesOnly) {
    std::vector<DWORD> ids;
    if (!host || GetPortList(host, &ids, nullptr)) return 0;
    int found = 0;
    CArticHostWalk::Tracks(host, [&](const _MPTRACKINFO& trk, POSITION trkPos) {
        if (skipConductor && trk.Number == 0) return true;
        if (skipHidden && (trk.Flags & MPTRACK_FLAG_STATE2)) return true;
        // A track with its own channel matches on that channel, and its events count regardless of
        // their channel. A track with a negative channel matches by port alone, and then each
        // event's channel must equal ch.
        const bool own = trk.Channel >= 0;
        if ((own && DWORD(trk.Channel) != ch) || IndexOf(ids, DWORD(trk.Port)) != portNo) return true;
        CArticHostWalk::Blocks(host, trkPos, [&](const _MPBLOCKINFO&, POSITION blkPos) {
            CArticHostWalk::Events(host, trkPos, blkPos, [&](const tagMPEVENT& e, POSITION) {
                // With notesOnly, only note events count. Otherwise any kind that
                // IsVariableMPEventKind rejects counts.
                const bool counts = notesOnly ? e.Kind == MPEVENT_KIND_NOTE : !IsVariableMPEventKind(e.Kind);
                if (counts && (own || DWORD(e.Channel) == ch)) found = 1;
                return found == 0;
            });
            return found == 0;
        });
        return found == 0;
    });
    return found;
}

int CArticEditorUtil::ResetPortName(const CStringList* names, const DWORD* ids, int count) {
    CArticPrefSep* sep = s_pPref ? s_pPref->GetSep() : nullptr;
    if (!names || !ids || !sep) return 1;
    // The names and ids are stored before UpdatePortInfo, so the rebuilt information reflects
    // them. count is not checked against the names.
    sep->SetPortList(names);
    sep->SetPortIDArray(ids, count);
    sep->UpdatePortInfo();
    return 0;
}
