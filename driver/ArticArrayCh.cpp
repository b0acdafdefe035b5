/*
 * Fills a CArticArrayCh with the port and channel pairs a song uses and, in the client scan, with
 * the voice address each channel is set to, by walking the host's tracks, blocks and events
 * through CArticHostWalk. Each scan first empties the array with InitOrigiCh, records each pair
 * with UpdateOrigiCh under a key from MakeKey, and finishes through EndScan, which returns the
 * status (0 or 1) and stores the pair count. ScanOrigiCh also finds the earliest note time of the
 * listed tracks. ScanClientCh hands each track to ScanClientMulti when its events carry their own
 * channels, or to ScanClientSingle when the track is fixed to one channel.
 */
#include "services/ArticArrayCh.h"

#include <vector>

#include "driver/ArticEditorUtil.h"
#include "driver/ArticHostWalk.h"
#include "engine/work/ArticPos.h"
#include "host/KPSManager.h"
#include "platform/MidiNumbers.h"

namespace {

constexpr BYTE kKvBankMsb = 0x01;
constexpr BYTE kKvBankLsb = 0x02;
constexpr BYTE kKvProgram = 0x03;

// The voice a KV part exclusive (43 1n 4C 08 part parameter value F7) sets.
struct KvPartVoice {
    BYTE part;
    BYTE param;
    BYTE value;
};

// Accepts only an eight-byte exclusive with the fixed header bytes checked below and the expected
// closing byte; any other message leaves out untouched and returns false. The part byte holds the
// port address in its high nibble and the channel in its low nibble.
bool ReadKvPartVoice(const tagMPEVENT& e, KvPartVoice* out) {
    if (e.Kind != MPEVENT_KIND_SYSEX || e.Length != 8 || !e.Bytes) return false;
    const BYTE* b = e.Bytes;
    if (b[0] != 0x43 || (b[1] & 0xF0) != 0x10 || b[2] != 0x4C || b[3] != 0x08 || b[7] != midi::kSysExContinue) return false;
    *out = {b[4], b[5], b[6]};
    return true;
}

// The port address of a port number; 0 when the preferences do not know the port.
DWORD PortAdrsOf(CKPSManager* host, DWORD portNo) {
    DWORD adrs = 0;
    // The lookup reports success with 0, so a nonzero return (port unknown) gives address 0.
    return CArticEditorUtil::GetPortAdrsFromPortNo(host, portNo, &adrs) ? 0 : adrs;
}

// The port number a part's port address names within the device of a track's
// port. Without port information only the track's own port can be named.
bool PortOfPart(CKPSManager* host, BYTE part, DWORD trkPortId, DWORD trkPortNo, DWORD* port) {
    // Example: part 0x23 gives port address 2; callers take channel 3 from the low nibble.
    const DWORD adrs = DWORD(part >> 4);
    DWORD id = 0;
    // The lookup returns 0 when it finds an ID for the address within the device of the track's
    // port; that ID is then turned back into a port number.
    if (!CArticEditorUtil::GetPortIDFromPortAdrs(adrs, trkPortId, &id)) {
        *port = CArticEditorUtil::GetPortFromPortID(host, id);
        return true;
    }
    // Fallback: the part can still be placed on the track's own port when the addresses match;
    // otherwise the part cannot be placed and the caller ignores the message.
    if (adrs != PortAdrsOf(host, trkPortNo)) return false;
    *port = trkPortNo;
    return true;
}

// What the backward walk from a block's first note looks at.
struct VoiceEvnt {
    DWORD kind;
    BYTE data1, data2, data3;
    bool kv;
    KvPartVoice voice;
};

bool IsCc(const VoiceEvnt& e, BYTE cc) { return e.kind == MPEVENT_KIND_CONTROL && e.data1 == cc; }

}  // namespace

void CArticArrayCh::AddEvntCh(DWORD port, const tagMPEVENT& e) {
    // Events of a variable kind add no pair; every other event adds its own port and channel.
    if (!IsVariableMPEventKind(e.Kind)) UpdateOrigiCh(MakeKey(port, DWORD(e.Channel)));
}

int CArticArrayCh::EndScan(int result, int* count) const {
    // -1 tells the caller that no array is attached; otherwise the caller gets the number of pairs
    // recorded.
    if (count) *count = m_pArray ? GetOrigiChNum() : -1;
    return result;
}

// ---------------------------------------------------------------- scans

int CArticArrayCh::ScanOrigiCh(CKPSManager* host, const CArticPosList* list, int* count) {
    InitOrigiCh();
    // Stays -1 when the listed tracks hold no notes.
    m_FirstNoteTime = -1;
    if (count) *count = -1;
    // A missing list counts as success with an empty result, whereas ScanUsedCh returns 1 for it.
    if (!list) return EndScan(0, count);
    bool evntCh = false;  // from the first track without a channel on, events carry theirs
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        const POSITION trkPos = list->GetNext(pos)->GetTrk();
        _MPTRACKINFO trk{};
        if (CArticHostWalk::GetTrk(host, trkPos, &trk)) return EndScan(1, count);
        CArticHostWalk::FreeMem(trk);
        const DWORD port = CArticEditorUtil::GetPortFromPortID(host, DWORD(trk.Port));
        // A track fixed to one channel adds that channel. Once a track without one is met, evntCh
        // stays set, so the events of that track and of every later track in the list add their
        // own channels too.
        if (trk.Channel >= 0) UpdateOrigiCh(MakeKey(port, DWORD(trk.Channel)));
        else evntCh = true;

        bool failed = false;
        const int walked = CArticHostWalk::Blocks(host, trkPos, [&](const _MPBLOCKINFO& blk, POSITION blkPos) {
            INT64 start = 0;
            // !(failed = true) records the failure and returns false, which stops the block walk;
            // the same idiom is used for each failure below.
            if (!CArticEditorUtil::TimeConvert(host, blk.Start, &start)) return !(failed = true);
            const int events = CArticHostWalk::Events(host, trkPos, blkPos, [&](const tagMPEVENT& e, POSITION) {
                if (evntCh) AddEvntCh(port, e);
                if (e.Kind != MPEVENT_KIND_NOTE) return true;
                INT64 time = 0;
                if (!CArticEditorUtil::TimeConvert(host, e.Time, &time)) return !(failed = true);
                // Event times are relative to their block, so the block's converted start is
                // added. For example, a block starting at 960 with a note at 120 gives 1080.
                time += start;
                if (m_FirstNoteTime < 0 || time < m_FirstNoteTime) m_FirstNoteTime = time;
                return true;
            });
            // A nonzero result from the event walk also counts as a failure and stops the block
            // walk.
            return !(failed |= events != 0);
        });
        // Any failure aborts the whole scan with status 1; the pairs recorded up to that point
        // stay in the array.
        if (failed || walked) return EndScan(1, count);
    }
    return EndScan(0, count);
}

int CArticArrayCh::ScanUsedCh(CKPSManager* host, const CArticPosList* list, int* count) {
    InitOrigiCh();
    if (count) *count = -1;
    if (!list) return EndScan(1, count);
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        const CArticPos* at = list->GetNext(pos);
        _MPTRACKINFO trk{};
        if (CArticHostWalk::GetTrk(host, at->GetTrk(), &trk)) return EndScan(1, count);
        CArticHostWalk::FreeMem(trk);
        const DWORD port = CArticEditorUtil::GetPortFromPortID(host, DWORD(trk.Port));
        // Each list entry adds pairs from the most precise thing it names. That is the track's
        // channel when the track has one; otherwise the channel of the named event if it is a
        // note; otherwise the channels of every event in the named block. An entry naming none of
        // these adds nothing.
        if (trk.Channel >= 0) {
            UpdateOrigiCh(MakeKey(port, DWORD(trk.Channel)));
        } else if (at->GetEvnt()) {
            tagMPEVENT e{};
            if (CArticHostWalk::GetEvnt(host, at->GetTrk(), at->GetBlk(), at->GetEvnt(), &e))
                return EndScan(1, count);
            if (e.Kind == MPEVENT_KIND_NOTE) UpdateOrigiCh(MakeKey(port, DWORD(e.Channel)));
            CArticHostWalk::FreeMem(e);
        } else if (at->GetBlk()) {
            const int walked = CArticHostWalk::Events(host, at->GetTrk(), at->GetBlk(), [&](const tagMPEVENT& e, POSITION) {
                AddEvntCh(port, e);
                return true;
            });
            if (walked) return EndScan(1, count);
        }
    }
    return EndScan(0, count);
}

int CArticArrayCh::ScanClientCh(CKPSManager* host, int mode, INT64 time, int* count) {
    InitOrigiCh();
    if (count) *count = -1;
    if (!host) return EndScan(1, count);
    int failed = 0;
    const int walked = CArticHostWalk::Tracks(host, [&](const _MPTRACKINFO& trk, POSITION trkPos) {
        // Track number 0 is never scanned. In mode 1, tracks with the STATE2 flag are skipped as
        // well; in other modes they are scanned for channels, but no voices are read from them.
        if (trk.Number == 0) return true;
        if (mode == 1 && (trk.Flags & MPTRACK_FLAG_STATE2)) return true;
        const DWORD port = CArticEditorUtil::GetPortFromPortID(host, DWORD(trk.Port));
        failed = trk.Channel < 0 ? ScanClientMulti(host, trkPos, trk, port, time)
                                 : ScanClientSingle(host, trkPos, trk, port);
        // A nonzero status from either per-track scan stops the track walk.
        return failed == 0;
    });
    return EndScan(failed || walked ? 1 : 0, count);
}

// A track whose events carry their channels: every channel it uses, and the
// voice events before `time` set the voice of their own channel.
int CArticArrayCh::ScanClientMulti(CKPSManager* host, POSITION trkPos, const _MPTRACKINFO& trk, DWORD port,
                                   INT64 time) {
    // voices is false for STATE2 tracks: their channels are still recorded, but no voice values
    // are read.
    const bool voices = (trk.Flags & MPTRACK_FLAG_STATE2) == 0;
    bool failed = false;
    const int walked = CArticHostWalk::Blocks(host, trkPos, [&](const _MPBLOCKINFO& blk, POSITION blkPos) {
        INT64 start = 0;
        if (!CArticEditorUtil::TimeConvert(host, blk.Start, &start)) return !(failed = true);
        const int events = CArticHostWalk::Events(host, trkPos, blkPos, [&](const tagMPEVENT& e, POSITION) {
            AddEvntCh(port, e);
            if (!voices) return true;
            INT64 at = 0;
            if (!CArticEditorUtil::TimeConvert(host, e.Time, &at)) return !(failed = true);
            // Only events strictly before time count; with time 1920, an event at absolute time
            // 1920 is ignored. The walk goes forward, so each later event before time is applied
            // after the earlier ones.
            if (start + at >= time) return true;
            const DWORD key = MakeKey(port, DWORD(e.Channel));
            KvPartVoice kv;
            if (e.Kind == MPEVENT_KIND_PROGRAM) {
                UpdateProNo(key, e.Data1);
            } else if (e.Kind == MPEVENT_KIND_CONTROL && e.Data1 == midi::kCcBankMsb) {
                UpdateBSelMsb(key, e.Data2);
            } else if (e.Kind == MPEVENT_KIND_CONTROL && e.Data1 == midi::kCcBankLsb) {
                UpdateBSelLsb(key, e.Data2);
            } else if (e.Kind == MPEVENT_KIND_VOICE) {
                UpdateBSelMsb(key, e.Data1);
                UpdateBSelLsb(key, e.Data2);
                UpdateProNo(key, e.Data3);
            } else if (ReadKvPartVoice(e, &kv)) {
                DWORD partPort = 0;
                // A part message sets the voice of the part's own port and channel, which can
                // differ from the channel the event itself is on; a part that cannot be placed is
                // ignored.
                if (!PortOfPart(host, kv.part, DWORD(trk.Port), port, &partPort)) return true;
                const DWORD partKey = MakeKey(partPort, kv.part & 0x0F);
                if (kv.param == kKvBankMsb) UpdateBSelMsb(partKey, kv.value);
                else if (kv.param == kKvBankLsb) UpdateBSelLsb(partKey, kv.value);
                else if (kv.param == kKvProgram) UpdateProNo(partKey, kv.value);
            }
            return true;
        });
        return !(failed |= events != 0);
    });
    return failed || walked ? 1 : 0;
}

// A track on one channel: in every block, the voice set before its first
// note, looking back from the note; each value is taken once per block.
int CArticArrayCh::ScanClientSingle(CKPSManager* host, POSITION trkPos, const _MPTRACKINFO& trk, DWORD port) {
    const DWORD key = MakeKey(port, DWORD(trk.Channel));
    const bool voices = (trk.Flags & MPTRACK_FLAG_STATE2) == 0;
    bool any = false;
    bool failed = false;
    const int walked = CArticHostWalk::Blocks(host, trkPos, [&](const _MPBLOCKINFO&, POSITION blkPos) {
        std::vector<VoiceEvnt> before;
        bool note = false;
        const int events = CArticHostWalk::Events(host, trkPos, blkPos, [&](const tagMPEVENT& e, POSITION) {
            // The track's single pair is recorded at its first event in any block, so a track with
            // no events adds nothing.
            if (!any) UpdateOrigiCh(key);
            any = true;
            // Returning false ends this block's event walk at its first note, so before holds only
            // the events that precede that note, and later notes are never examined.
            if (e.Kind == MPEVENT_KIND_NOTE) return !(note = true);
            VoiceEvnt v{e.Kind, e.Data1, e.Data2, e.Data3, false, {}};
            // The data of variable-kind events are zeroed so that a stored exclusive never looks
            // like a program or controller value; whether it is a part exclusive is still read
            // from the event itself.
            if (IsVariableMPEventKind(e.Kind)) v.data1 = v.data2 = v.data3 = 0;
            v.kv = ReadKvPartVoice(e, &v.voice);
            before.push_back(v);
            return true;
        });
        if (events) return !(failed = true);
        // A block without a note, or a block on a STATE2 track, yields no voice.
        if (!note || !voices) return true;

        bool hasPro = false, hasMsb = false, hasLsb = false;
        auto setPro = [&](BYTE v) { UpdateProNo(key, v), hasPro = true; };
        auto setMsb = [&](BYTE v) { UpdateBSelMsb(key, v), hasMsb = true; };
        auto setLsb = [&](BYTE v) { UpdateBSelLsb(key, v), hasLsb = true; };
        // Walking back from the note, the nearest program wins, and a bank select counts only once
        // a program has been found, so only bank selects sent before that program change are used.
        // Example: MSB 8, LSB 0, program 5, MSB 9, note gives 8/0/5, and MSB 9 is ignored. A voice
        // event fills whatever is still missing, regardless of order.
        for (auto it = before.rbegin(); it != before.rend(); ++it) {
            const VoiceEvnt& e = *it;
            if (e.kind == MPEVENT_KIND_PROGRAM) {
                if (!hasPro) setPro(e.data1);
            } else if (IsCc(e, midi::kCcBankMsb)) {
                if (hasPro && !hasMsb) setMsb(e.data2);
            } else if (IsCc(e, midi::kCcBankLsb)) {
                if (hasPro && !hasLsb) setLsb(e.data2);
            } else if (e.kind == MPEVENT_KIND_VOICE) {
                if (!hasMsb) setMsb(e.data1);
                if (!hasLsb) setLsb(e.data2);
                if (!hasPro) setPro(e.data3);
            } else if (e.kv) {
                // Only a message for this track's own part counts.
                DWORD partPort = 0;
                if (!PortOfPart(host, e.voice.part, DWORD(trk.Port), port, &partPort) ||
                    MakeKey(partPort, e.voice.part & 0x0F) != key)
                    continue;
                if (e.voice.param == kKvProgram && !hasPro) setPro(e.voice.value);
                else if (e.voice.param == kKvBankMsb && hasPro && !hasMsb) setMsb(e.voice.value);
                else if (e.voice.param == kKvBankLsb && hasPro && !hasLsb) setLsb(e.voice.value);
            }
            // Once all three values are found, the rest of the block is not read.
            if (hasPro && hasMsb && hasLsb) break;
        }
        return true;
    });
    return failed || walked ? 1 : 0;
}
