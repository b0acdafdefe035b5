// The song walk: the channel's work data built from the song's tracks,
// blocks and events, followed by the preparatory passes.
#include <new>
#include <vector>

#include "driver/ArticEditorMgr.h"
#include "driver/ArticEditorUtil.h"
#include "driver/ArticHostWalk.h"
#include "services/ArticPref.h"
#include "driver/ArticView.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkCond.h"
#include "engine/work/ArticWrkEvnt.h"
#include "engine/work/ArticWrkTrk.h"
#include "engine/work/ArticWrkUtil.h"
#include "platform/MidiNumbers.h"

// Song positions of the notes read by the walk; a work note's song-note number is its 1-based
// index here, so the first note read gets 1.
std::vector<POSITION> CArticEditorUtil::s_ReadSongNotes;

namespace {

// At most this many part tracks: selected events only go to work tracks 1 through 12, and
// ReassignPartPrmInWrkCond refuses work data with more.
constexpr int kWalkParts = 12;
// Track 0 gets these as channel and port; in PasnOwnPortCh a port of 0xFFFFFFFF or a channel of -2
// means the track has no port and channel of its own.
constexpr ULONG kMasterCh = 0xFFFFFFFE;
constexpr ULONG kMasterPort = 0xFFFFFFFF;

// A work track with its block 0, appended to the work data; null on failure.
CArticWrkTrk* NewWalkTrk(CArticWrk* wrk, ULONG trkNo, ULONG ch, ULONG port) {
    // Returns null when either allocation fails; the track is only appended once its block 0
    // exists, so the work data never holds a track without one.
    auto* trk = new (std::nothrow) CArticWrkTrk(wrk, trkNo, ch, port);
    if (!trk) return nullptr;
    auto* blk = new (std::nothrow) CArticWrkBlk(trk, 0);
    if (!blk) {
        delete trk;
        return nullptr;
    }
    trk->AddTail(blk);
    wrk->AddTail(trk);
    return trk;
}

// A voice change the walk drops after the first note of a selected block.
bool IsVoiceChange(const CArticWrkEvnt* w) {
    switch (w->GetStatus()) {
        case midi::kPackedVoice:
        case midi::kProgramChange: return true;
        case midi::kControlChange: return w->GetPost1() == midi::kCcBankMsb || w->GetPost1() == midi::kCcBankLsb;
        case midi::kSysEx: {
            const BYTE* data = nullptr;
            const ULONG len = w->GetSys(&data);
            // Shorter data, or data with fewer than six bytes, never matches, because the sixth
            // byte is always read.
            return data && len > 5 && data[0] == 0x43 && (data[1] & 0xF0) == 0x10 && data[2] == 0x4C &&
                   data[3] == 0x08 && data[5] >= 1 && data[5] <= 3;
        }
        default: return false;
    }
}

}  // namespace

// Rebuilds the work data as track 0 plus one track per entry of the used-channel table, in table
// order. A key holds the channel in its low nibble and the port in bits 8 to 15, so key 0x0305
// gives channel 5, port 3. Returns 1 on a missing table or a failed allocation; tracks already
// made then stay.
int CArticEditorUtil::CreateWrkBlk(CArticWrk* wrk) {
    CArticArrayCh* table = s_pEditorMgr ? s_pEditorMgr->GetUsedCh() : nullptr;
    if (!wrk || !table) return 1;
    wrk->Clear();
    wrk->SetMeasBlk(nullptr);
    if (!NewWalkTrk(wrk, 0, kMasterCh, kMasterPort)) return 1;
    for (int i = 1; i <= table->GetOrigiChNum(); ++i) {
        const DWORD key = table->GetOrigiCh(i - 1);
        // Ports of 16 and up stay apart: the whole port byte is kept.
        if (!NewWalkTrk(wrk, ULONG(i), key & 0x0F, (key >> 8) & 0xFF)) return 1;
    }
    return 0;
}

// The velocity switches apply only for this one walk; they are reset even when the walk fails.
int CArticEditorUtil::ConvWrk_ch(CKPSManager* host, const CArticPosList* sel, int mstrSkip, int vceOut, int veloRest,
                                 int veloLimit, int veloThreshold, int allWrk, CArticWrk* wrk, int noPass,
                                 const CPHConvPrm& prm, int outMode, int pattern, int patternKind, int patternPrm) {
    if (!host || !wrk) return 1;
    SetVeloSwitches(veloRest, veloLimit, veloThreshold);
    const int rc = ConvWrk_ch(host, sel, mstrSkip, vceOut, allWrk, wrk, noPass, prm, outMode, pattern, patternKind,
                              patternPrm);
    ResetVeloSwitches();
    return rc;
}

// The last two parameters are ignored.
int CArticEditorUtil::ConvWrk_ch(CKPSManager* host, const CArticPosList* sel, int mstrSkip, int vceOut, int allWrk,
                                 CArticWrk* wrk, int noPass, const CPHConvPrm& prm, int outMode, int pattern, int,
                                 int) {
    if (!host || !wrk) return 1;
    wrk->Clear();
    ClearSongNoteLinks();
    CArticEditorMgr* mgr = s_pEditorMgr;
    CArticArrayCh* table = mgr ? mgr->GetUsedCh() : nullptr;
    CArticPref* pref = s_pView ? s_pView->GetPref() : nullptr;
    const CArticPrefSetting* setting = pref ? pref->GetSetting() : nullptr;
    const int delGrace = setting ? setting->GetDelGrace() : 0;
    const int pbWhiten = setting ? setting->GetPbWhiten() : 0;
    const int keepCont = setting ? setting->GetKeepCont() : 0;
    if (!table || !mgr) return 1;
    // Also when preferences are missing: with no pattern and no noPass, keepAll is 0.
    const int keepAll = pattern || noPass || keepCont ? 1 : 0;
    if (CreateWrkBlk(wrk)) return 1;
    const BYTE selMode = mgr->GetSelMode();
    mgr->ClearTimeRangeList();
    const int parts = table->GetOrigiChNum();
    // Pre-incremented at each use, so with 3 parts the first extra track is number 4.
    ULONG nextTrkNo = ULONG(parts);  // the extra tracks follow the part tracks

    // In event selection every event of the song is looked up in the selection.
    const CArticSelSet selSet(selMode == 1 ? sel : nullptr);
    bool first = true;
    bool reached = false;  // an event reached the conversion
    bool failed = false;   // an event conversion failed
    int stop = 0;          // the walk's own failure, returned at once
    CArticWrkBlkFill fill;  // places the events; nothing else edits the blocks meanwhile
    // The first track the host returns is treated as the master track: all its events are taken,
    // and with mstrSkip set they bypass the filter.
    const int tracks = CArticHostWalk::Tracks(host, [&](const _MPTRACKINFO& t, POSITION trk) {
        const bool isFirst = first;
        first = false;
        const LONG trkCh = t.Channel;
        const DWORD port = mgr->GetPortFromPortID(DWORD(t.Port));
        const bool listed = !isFirst && FindSelection(sel, trk);
        const bool filter = !isFirst || mstrSkip == 0;
        // Resets the last multi-status event per track, so the tracking does not carry over from
        // one track to the next.
        ResetLastMultiStatusEvnt();
        const int blocks = CArticHostWalk::Blocks(host, trk, [&](const _MPBLOCKINFO& b, POSITION blk) {
            const bool blkSel = (b.Flags & MPBLOCK_FLAG_SELECTED) && selMode == 0;
            INT64 start = 0, end = 0;
            // A block whose start or end cannot be converted stops the whole walk with 1.
            if (!TimeConvert(host, b.Start, &start) || !TimeConvert(host, b.End, &end)) {
                stop = 1;
                return false;
            }
            // A block none of whose events can be taken is not read at all:
            // in block selection only the selected block, the master track,
            // the listed tracks and (with allWrk) the tracks in use are taken.
            if (!isFirst && !blkSel && selMode != 1 && !(allWrk && !(t.Flags & MPTRACK_FLAG_STATE2)) && !listed)
                return true;
            bool noteSeen = false;
            const int events = CArticHostWalk::Events(host, trk, blk, [&](const tagMPEVENT& rec, POSITION at) {
                tagMPEVENT e = rec;
                // Set before the take test, so any note earlier in the block counts for the
                // voice-change drop below.
                if (e.Kind == MPEVENT_KIND_NOTE) noteSeen = true;
                const bool evSel = selMode == 1 && selSet.Find(trk, blk, at);
                const bool taken = isFirst || blkSel || evSel || (allWrk && !(t.Flags & MPTRACK_FLAG_STATE2)) || listed;
                if (!taken) return true;
                reached = true;
                // The event's time in its block serves both steps below.
                INT64 inBlk = 0;
                // When the time cannot be converted, both the filter and the conversion get null
                // instead of a time.
                const INT64* timed =
                    TimeConvert(e.Time, MPTIME_FORMAT_TICKS, 0, &inBlk, MPTIME_FORMAT_TICKS, 0) ? &inBlk : nullptr;
                if (filter && !IsConvWrkEvntAt(&e, start, timed, keepAll)) return true;
                const LONG ch = trkCh == -1 ? e.Channel : trkCh;
                // Same key layout as CreateWrkBlk: port 2, channel 9 gives 0x209. The result is -1
                // when the channel is not in the table.
                int part = table->SearchOrigiCh(port * 256 + DWORD(ch & 0xFF));
                // A selected variable-length event on an unlisted channel goes to part 0 rather
                // than stopping the walk.
                if ((blkSel || evSel) && IsVariableMPEventKind(e.Kind) && (part < 0 || part >= kWalkParts)) part = 0;

                CArticWrkTrk* wtrk = nullptr;
                if (isFirst) {
                    wtrk = wrk->Get(0);
                    // Only the master track's first block read becomes the measure block.
                    if (wtrk && !wrk->GetMeasBlk()) wrk->SetMeasBlk(wtrk->Get(ULONG(0)));
                } else if (blkSel || evSel) {
                    // Part n lives in work track n+1, because track 0 is the master track.
                    wtrk = part >= 0 && part < kWalkParts ? wrk->Get(part + 1) : nullptr;
                    if (!wtrk) {
                        stop = 1;
                        return false;
                    }
                    wtrk->SetOrgTrkID(trk);
                    // Keeps the first song block that fed this part track.
                    if (!wtrk->GetOrgBlkID()) wtrk->SetOrgBlkID(blk);
                } else {
                    // An unselected event is placed in an extra track, matched by song track,
                    // block, port and channel. One is made the first time a match is missing.
                    wtrk = wrk->GetOrigTrk(trk, blk, port, ULONG(ch));
                    if (!wtrk) {
                        wtrk = NewWalkTrk(wrk, ++nextTrkNo, ULONG(ch), port);
                        if (!wtrk) {
                            stop = 1;
                            return false;
                        }
                        wtrk->SetOrgTrkID(trk);
                        wtrk->SetOrgBlkID(blk);
                    }
                }
                if (blkSel || evSel) wtrk->SetSelTrk(1);
                CArticWrkBlk* wblk = wtrk ? wtrk->Get(ULONG(0)) : nullptr;
                CArticWrkEvnt* w = nullptr;
                if (int rc = CArticWrkUtil::CreateWrkEvnt(wrk, wblk, &w)) {
                    stop = rc;
                    return false;
                }
                // Only when the channel is in the table; otherwise the fingering info is left as
                // created.
                if (part >= 0) w->SetFngrInfo(0, BYTE(part), 0, 0);
                int skip = 0;
                int rc = ConvWrkEvntAt(&e, w, start, timed, &skip);
                if (skip && rc == 0) {
                    // A kind the work data cannot hold: left out, no failure.
                    delete w;
                    return true;
                }
                // A note keeps the number of the song note it was read from
                // (without the memory, it is written as one the conversion made).
                if (rc == 0 && e.Kind == MPEVENT_KIND_NOTE && at) {
                    // On an allocation failure the note simply gets no song-note number, and the
                    // walk goes on.
                    try {
                        s_ReadSongNotes.push_back(at);
                        w->SetSongNote(ULONG(s_ReadSongNotes.size()));
                    } catch (const std::bad_alloc&) {
                    }
                }
                CheckLastMultiStatusEvnt(w);
                // A failure here marks the walk as failed, but the event is still placed.
                rc |= wblk->SetCondPosMulti(w, GetLastRpnMsb(), GetLastRpnLsb());
                if (rc) failed = true;
                if (blkSel && noteSeen && IsVoiceChange(w)) {
                    delete w;
                    return true;
                }
                // An event the fill cannot place is deleted and counts as a failure; the walk
                // continues.
                if (!fill.Sort(wblk, w, 1)) {
                    delete w;
                    failed = true;
                }
                return true;
            });
            // A host failure inside a block stops the outer walks too.
            if (events) stop = 1;
            return stop == 0;
        });
        if (blocks) stop = 1;
        return stop == 0;
    });
    // The walk's own code comes first; it can be a code returned by CreateWrkEvnt.
    if (stop) return stop;
    if (tracks) return 1;

    // The passes run in this order. noPass skips only the grace, whiten and controller/bend
    // deletion passes. keepCont chooses whether modulation or bend events are deleted.
    ReassignPartPrmInWrkCond(wrk);
    MovePbEvnt(wrk);
    if (!noPass) {
        if (delGrace && DelGrace(wrk)) return 1;
        if (pbWhiten && ProcWhiten(wrk)) return 1;
        if (keepCont ? DelWrkMod(wrk) : DelWrkPB(wrk)) return 1;
    }
    if (vceOut && ProcVceSet(wrk, prm, outMode)) return 1;
    mgr->SearchVceSet(wrk);
    RenumberWrk(wrk);
    // Every pass has run even when no event reached the conversion or one failed; either case
    // still gives 1.
    return !reached || failed ? 1 : 0;
}

int CArticEditorUtil::ReassignPartPrmInWrkCond(CArticWrk* wrk) {
    // Empty work data gives -1 and returns 1, as does a work data with more part tracks than
    // kWalkParts.
    const int count = wrk ? wrk->GetCount() - 1 : 0;
    if (count < 1 || count > kWalkParts) return 1;
    CKPSManager* host = s_pEditorMgr ? s_pEditorMgr->GetCEditor() : nullptr;
    std::vector<CArticWrkTrk*> trks;
    std::vector<CArticWrkEvntList*> ranges;
    for (int i = 1; i <= count; ++i) {
        CArticWrkTrk* trk = wrk->Get(i);
        // Each part track must hold exactly its block 0.
        if (!trk || trk->GetCount() != 1) return 1;
        CArticWrkBlk* blk = trk->Get(0);
        CArticWrkCond* cond = blk ? blk->GetCond() : nullptr;
        trks.push_back(trk);
        ranges.push_back(cond ? cond->GetPbRangeList() : nullptr);
    }
    // The part track of a part byte: channel and port address.
    auto target = [&](BYTE part) -> int {
        for (int i = 0; i < count; ++i) {
            DWORD adrs = 0;
            if (trks[i]->GetCh() != ULONG(part & 0x0F)) continue;
            if (GetPortAdrsFromPortNo(host, trks[i]->GetPort(), &adrs) == 0 && adrs == DWORD(part >> 4)) return i;
        }
        return -1;
    };
    for (int i = 0; i < count; ++i) {
        CArticWrkEvntList* list = ranges[i];
        for (POSITION p = list ? list->GetHeadPosition() : nullptr; p;) {
            const POSITION at = p;
            CArticWrkEvnt* e = list->GetNext(p);
            const BYTE* data = nullptr;
            const ULONG len = e ? e->GetSys(&data) : 0;
            // data[4] is the part byte; entries of other kinds, or with six or fewer bytes, stay
            // where they are.
            if (!e || e->GetStatus() != midi::kSysEx || !data || len <= 6 || data[0] != 0x43 || data[1] != 0x10 ||
                data[2] != 0x4C)
                continue;
            const int to = target(data[4]);
            if (to == i) continue;
            // p already points past at, so removing at does not end the loop early.
            list->RemoveAt(at);
            // With no target part track, or no range list on it, the entry is deleted.
            if (to < 0 || !ranges[to]) {
                delete e;
                continue;
            }
            // If the target list comes later in the loop, the entry is met there again and stays,
            // because its target is then its own index.
            ranges[to]->AddTail(e);
        }
    }
    // Appending breaks time order, so every list is re-sorted, including lists that lost entries
    // only.
    for (CArticWrkEvntList* list : ranges)
        if (list) CArticWrkUtil::SortByTime(list);
    return 0;
}
