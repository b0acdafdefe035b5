/*
 * Tracks a selection in the host song and what the articulation conversion derives from it, and
 * makes the song edits the conversion needs. The selection is an owned list of positions (track,
 * block and, for event selections, event). SetSelect copies it, folds the first note-on, first
 * event and last event times over it, then rebuilds the client, original and used channel tables,
 * in that order because the client scan reads the first note-on time. Edits walk the selection and
 * drop what they remove, and a second owned list records blocks and events to remove later.
 * CArticMpLock holds the song lock for as long as it lives, and the manager keeps at most one.
 */
#include "driver/ArticEditorMgr.h"

#include <algorithm>

#include "driver/ArticEditorUtil.h"
#include "services/ArticErr.h"
#include "driver/ArticHostWalk.h"
#include "services/ArticPref.h"
#include "engine/work/ArticPos.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkEvnt.h"
#include "engine/work/ArticWrkTrk.h"
#include "platform/Messages.h"
#include "platform/MidiNumbers.h"

VX_IMPLEMENT_CLASS(CArticEvntID, CObject);
VX_IMPLEMENT_CLASS(CArticMpLock, CObject);
VX_IMPLEMENT_CLASS(CArticEditorMgr, CObject);

// ---------------------------------------------------------------- CArticMpLock

CArticMpLock::CArticMpLock(CKPSManager* host, int mode) : m_pHost(host), m_Mode(mode), m_Name(u"Articulation") {
    // The mode is reduced to 0 or 1 for the host; a negative result means the lock was refused,
    // and it is kept for the destructor and GetResult.
    m_Result = host ? host->Lock(mode ? 1 : 0, m_Name.c_str()) : E_FAIL;
    if (m_Result >= 0) return;
    // The conversion thread must not wait for anyone to read this: the error
    // list keeps it and the sink (if the window installed one) is told once.
    const CString text = "ソングをロックできませんでした。変換結果をソングに書き込めません。";
    CString detail;
    detail.Format("HRESULT 0x%08X", unsigned(m_Result));
    CArticErr::Set(kArticErrKindError, text, "CArticMpLock", "CArticMpLock", detail);
    ShowMessage(text, "Phrasor", MB_OK | MB_ICONWARNING);
}

CArticMpLock::~CArticMpLock() {
    // A refused lock holds nothing: unlocking would release another holder's lock.
    if (m_pHost && m_Result >= 0) m_pHost->Unlock(1);
}

// ---------------------------------------------------------------- CArticEditorMgr

CArticEditorMgr::CArticEditorMgr(CKPSManager* host) : m_pHost(host) {}

CArticEditorMgr::~CArticEditorMgr() {
    // The editor utility's registered manager is cleared only when it is this one, so destroying
    // another manager leaves the registration alone.
    if (CArticEditorUtil::GetEditorMgr() == this) CArticEditorUtil::SetEditorMgr(nullptr);
    ClearPosList(&m_BlkPos);
    ClearPosList(&m_Select);
    ClearOutEvntList();
    DeletePosList(m_pOutSeq);
    // Resetting the lock runs its destructor, which unlocks the song only if the lock was granted.
    m_pMpLock.reset();
}

// Only the two lists and these two values are reset; the first and last event times, the channel
// tables, the out lists and the lock stay.
void CArticEditorMgr::Clear() {
    ClearPosList(&m_BlkPos);
    ClearPosList(&m_Select);
    m_FirstNoteOnTime = 0;
    m_VoiceState = 0;
}

// ---------------------------------------------------------------- position lists

CArticPosList* CArticEditorMgr::NewPosList() const { return new CArticPosList(); }

void CArticEditorMgr::ClearPosList(CArticPosList* list) const {
    if (!list) return;
    while (!list->IsEmpty()) delete list->RemoveHead();
}

void CArticEditorMgr::DeletePosList(CArticPosList* list) const {
    ClearPosList(list);
    delete list;
}

// Appends deep copies to `to` without emptying it first; 1 only for a null list, so an empty
// `from` gives 0 and leaves `to` as it was.
int CArticEditorMgr::CopyPosList(const CArticPosList* from, CArticPosList* to) const {
    if (!from || !to) return 1;
    for (POSITION pos = from->GetHeadPosition(); pos;) {
        const CArticPos* src = from->GetNext(pos);
        auto* copy = new CArticPos();
        *copy = *src;
        to->AddTail(copy);
    }
    return 0;
}

int CArticEditorMgr::CopySelect(const CArticPosList* list) {
    ClearPosList(&m_Select);
    return list ? CopyPosList(list, &m_Select) : 0;
}

int CArticEditorMgr::SetBlkPosList() {
    ClearPosList(&m_BlkPos);
    int blocks = 0;
    // One position per host block, track by track in song order, with no event. Block walk results
    // are OR'd into blocks and the track callback returns true only while that stays 0, so the
    // first failed block walk ends the track walk; a failure in either walk makes the result
    // nonzero.
    const int tracks = CArticHostWalk::Tracks(m_pHost, [&](const _MPTRACKINFO&, POSITION trk) {
        blocks |= CArticHostWalk::Blocks(m_pHost, trk, [&](const _MPBLOCKINFO&, POSITION blk) {
            m_BlkPos.AddTail(new CArticPos(trk, blk, nullptr));
            return true;
        });
        return blocks == 0;
    });
    return tracks | blocks;
}

void CArticEditorMgr::SetOutSeqList(CArticPosList* list) {
    // Takes ownership of list and deletes the old one; passing the current list again does
    // nothing, so it is not deleted while still in use.
    if (list == m_pOutSeq) return;
    DeletePosList(m_pOutSeq);
    m_pOutSeq = list;
}

// ---------------------------------------------------------------- selection

int CArticEditorMgr::SetSelect(CKPSManager* host, const CArticPosList* list, bool events) {
    if (host) m_pHost = host;
    int result = CopySelect(list);
    // The three times in one walk over the selection.
    result |= CalcTimes(events, &m_FirstNoteOnTime, &m_FirstEventTime, &m_LastEventTime);
    // The channel tables come last because the client scan reads m_FirstNoteOnTime, set just
    // above. Any nonzero code makes the result nonzero, and the later steps still run.
    return result | CalcArrayCh();
}

int CArticEditorMgr::SetSelectBlkPosList(CKPSManager* host, const CArticPosList* list) {
    return SetSelect(host, list, false);
}

int CArticEditorMgr::SetSelectBlkPosList(const CArticPosList* list) {
    // This variant refreshes only the first note-on time; the other two times and the channel
    // tables keep their earlier values.
    return CopySelect(list) | CalcFirstNoteOnTime();
}

int CArticEditorMgr::SetSelectEvntPosList(CKPSManager* host, const CArticPosList* list) {
    return SetSelect(host, list, true);
}

int CArticEditorMgr::IsSelectBlk() const {
    // Codes: 0 for nothing or no host, 1 for one position, 2 when all are on the first position's
    // track, 3 for several tracks each named once, 4 for several tracks with some track named more
    // than once. E.g. tracks A,B give 3, A,B,A give 4 and A,A give 2.
    if (!m_pHost || m_Select.IsEmpty()) return 0;
    if (m_Select.GetCount() == 1) return 1;
    const POSITION firstTrk = m_Select.GetHead()->GetTrk();
    bool oneTrack = true;
    bool shared = false;
    for (POSITION pos = m_Select.GetHeadPosition(); pos;) {
        // GetNext moves pos past the item, so the item's own position is saved first for the
        // search over earlier items.
        const POSITION at = pos;
        const CArticPos* item = m_Select.GetNext(pos);
        if (item->GetTrk() != firstTrk) oneTrack = false;
        if (at != m_Select.GetHeadPosition() && IsSelectTrk(at, item->GetTrk())) shared = true;
    }
    if (oneTrack) return 2;
    return shared ? 4 : 3;
}

int CArticEditorMgr::IsSelectTrk(POSITION trk) const {
    for (POSITION pos = m_Select.GetHeadPosition(); pos;)
        if (m_Select.GetNext(pos)->GetTrk() == trk) return 1;
    return 0;
}

// Only the items before at are searched; at itself and later items are not.
int CArticEditorMgr::IsSelectTrk(POSITION at, POSITION trk) const {
    if (!at) return 0;
    for (POSITION pos = m_Select.GetHeadPosition(); pos && pos != at;)
        if (m_Select.GetNext(pos)->GetTrk() == trk) return 1;
    return 0;
}

// The first selected position on trk wins; 0 when found, 1 when the track has none, with blk left
// unchanged.
int CArticEditorMgr::GetSelBlkID(POSITION trk, POSITION* blk) const {
    for (POSITION pos = m_Select.GetHeadPosition(); pos;) {
        const CArticPos* item = m_Select.GetNext(pos);
        if (item->GetTrk() != trk) continue;
        if (blk) *blk = item->GetBlk();
        return 0;
    }
    return 1;
}

int CArticEditorMgr::GetFirstSelectBlk(POSITION* trk, POSITION* blk) const {
    if (m_Select.IsEmpty()) return 1;
    const CArticPos* first = m_Select.GetHead();
    if (trk) *trk = first->GetTrk();
    if (blk) *blk = first->GetBlk();
    return 0;
}

int CArticEditorMgr::EstimateTrkNo(POSITION trk, int* out) const {
    if (!IsSelectTrk(trk)) {
        if (out) *out = 0;
        return 1;
    }
    // 1 when trk is the first selected position's track, 2 for any other selected track; a track
    // not selected gives 0 and a return of 1.
    if (out) *out = m_Select.GetHead()->GetTrk() == trk ? 1 : 2;
    return 0;
}

int CArticEditorMgr::GetSelTrk(std::vector<POSITION>* trks, std::vector<int>* indexes) const {
    if (trks) trks->clear();
    if (indexes) indexes->clear();
    int index = 0;
    // index counts every host track, selected or not, so indexes holds each selected track's place
    // in the song; the result is the track walk's.
    return CArticHostWalk::Tracks(m_pHost, [&](const _MPTRACKINFO&, POSITION trk) {
        if (IsSelectTrk(trk)) {
            if (trks) trks->push_back(trk);
            if (indexes) indexes->push_back(index);
        }
        ++index;
        return true;
    });
}

LONG CArticEditorMgr::GetTrkCh(POSITION trk) const {
    _MPTRACKINFO record{};
    // A failed read gives -1, which SetEvntCh takes as a track to skip.
    if (CArticHostWalk::GetTrk(m_pHost, trk, &record)) return -1;
    CArticHostWalk::FreeMem(record);
    return record.Channel;
}

POSITION CArticEditorMgr::GetTrkID(CKPSManager* host, LONG n) const { return CArticEditorUtil::GetTrkID(host, n); }

int CArticEditorMgr::GetTimeBase(DWORD* out) const {
    DWORD base = 0;
    // Unlike most methods here, 1 means success and 0 failure; out is left unchanged on failure.
    if (!m_pHost || !out || m_pHost->GetTimeInfo(2, &base) < 0) return 0;
    *out = base;
    return 1;
}

DWORD CArticEditorMgr::GetPortFromPortID(DWORD portId) const {
    return CArticEditorUtil::GetPortFromPortID(m_pHost, portId);
}

// ---------------------------------------------------------------- times

int CArticEditorMgr::GetBlkTimeStart(POSITION trk, POSITION blk, INT64* start) const {
    _MPBLOCKINFO record{};
    if (!start || CArticHostWalk::GetBlk(m_pHost, trk, blk, &record)) return 1;
    CArticHostWalk::FreeMem(record);
    // 0 on success, 1 when the block read or the conversion with the client beat multiplier fails.
    return CArticEditorUtil::TimeConvert(m_pHost, m_ClientBeatMul, record.Start, start) ? 0 : 1;
}

int CArticEditorMgr::TimeOfEvnt(INT64 blkStart, const tagMPEVENT& e, INT64* time) const {
    INT64 at = 0;
    // Event times are relative to their block: only the event's own time is converted, then added
    // to the converted block start.
    if (!CArticEditorUtil::TimeConvert(m_pHost, m_ClientBeatMul, e.Time, &at)) return 1;
    *time = blkStart + at;
    return 0;
}

int CArticEditorMgr::CalcTime(TimeKind kind, bool events, INT64* out) const {
    // Only the slot that matches kind gets out, so only that time is folded; the others are
    // neither read nor written.
    return CalcTimes(events, kind == TimeKind::FirstNoteOn ? out : nullptr, kind == TimeKind::FirstEvent ? out : nullptr,
                     kind == TimeKind::LastEvent ? out : nullptr);
}

int CArticEditorMgr::CalcTimes(bool events, INT64* firstNoteOn, INT64* firstEvent, INT64* lastEvent) const {
    // Each time is folded over the selection's events in order; a time
    // stops at its first failed conversion, and a failed host read fails
    // every time still being folded.
    struct Fold {
        INT64* out;
        INT64 value;
        bool failed;
        bool Active() const { return out && !failed; }
    };
    // The first two take a minimum starting from kNoTime, the last a maximum starting from 0. With
    // converted values, a block starting at 480 holding a note at 0 lasting 120 and a controller
    // at 240 gives first note-on 480, first event 480 and last event max(480+120, 480+240) = 720.
    Fold note{firstNoteOn, kNoTime, false}, first{firstEvent, kNoTime, false}, last{lastEvent, 0, false};
    auto anyActive = [&] { return note.Active() || first.Active() || last.Active(); };
    auto take = [&](INT64 blkStart, const tagMPEVENT& e) {
        const bool isNote = e.Kind == MPEVENT_KIND_NOTE;
        // An event no requested fold needs is not converted, e.g. a controller when only the first
        // note-on time is asked for.
        if (!first.Active() && !last.Active() && !(isNote && note.Active())) return;
        INT64 time = 0;
        if (TimeOfEvnt(blkStart, e, &time)) {
            // A failed event time ends the note fold only for a note, but always ends the first
            // and last folds, since both would use it.
            if (isNote) note.failed = true;
            first.failed = last.failed = true;
            return;
        }
        if (isNote && note.Active()) note.value = std::min(note.value, time);
        if (first.Active()) first.value = std::min(first.value, time);
        if (!last.Active()) return;
        if (isNote) {
            INT64 gate = 0;
            // Only notes extend the last time by their converted duration; a failed duration ends
            // only the last fold.
            if (!CArticEditorUtil::TimeConvert(m_pHost, m_ClientBeatMul, e.Duration, &gate)) {
                last.failed = true;
                return;
            }
            time += gate;
        }
        last.value = std::max(last.value, time);
    };
    bool readFailed = false;
    // The walk ends early once every requested fold has finished or failed; in event mode,
    // positions naming only a block are passed over.
    for (POSITION pos = m_Select.GetHeadPosition(); pos && anyActive();) {
        const CArticPos* item = m_Select.GetNext(pos);
        if (events && !item->GetEvnt()) continue;
        INT64 start = 0;
        if (GetBlkTimeStart(item->GetTrk(), item->GetBlk(), &start)) {
            readFailed = true;
            break;
        }
        if (events) {
            tagMPEVENT e{};
            if (CArticHostWalk::GetEvnt(m_pHost, item->GetTrk(), item->GetBlk(), item->GetEvnt(), &e)) {
                readFailed = true;
                break;
            }
            take(start, e);
            CArticHostWalk::FreeMem(e);
            continue;
        }
        // Returning anyActive stops the event walk once no fold needs more events.
        const int walked = CArticHostWalk::Events(m_pHost, item->GetTrk(), item->GetBlk(), [&](const tagMPEVENT& e, POSITION) {
            take(start, e);
            return anyActive();
        });
        if (walked) {
            readFailed = true;
            break;
        }
    }
    int result = 0;
    // A requested time is written only when its fold did not fail and no host read failed;
    // otherwise it keeps its old value and the result is 1. With no events seen, first note-on and
    // first event are written as kNoTime and the last event as 0.
    for (const Fold* f : {&note, &first, &last}) {
        if (!f->out) continue;
        if (readFailed || f->failed) {
            result = 1;
            continue;
        }
        *f->out = f->value;
    }
    return result;
}

int CArticEditorMgr::CalcFirstNoteOnTime() { return CalcTime(TimeKind::FirstNoteOn, false, &m_FirstNoteOnTime); }
int CArticEditorMgr::EvntSelCalcFirstNoteOnTime() { return CalcTime(TimeKind::FirstNoteOn, true, &m_FirstNoteOnTime); }
int CArticEditorMgr::CalcFirstEventTime() { return CalcTime(TimeKind::FirstEvent, false, &m_FirstEventTime); }
int CArticEditorMgr::EvntSelCalcFirstEventTime() { return CalcTime(TimeKind::FirstEvent, true, &m_FirstEventTime); }
int CArticEditorMgr::CalcLastEventTime() { return CalcTime(TimeKind::LastEvent, false, &m_LastEventTime); }
int CArticEditorMgr::EvntSelCalcLastEventTime() { return CalcTime(TimeKind::LastEvent, true, &m_LastEventTime); }

// ---------------------------------------------------------------- channel tables

int CArticEditorMgr::CalcArrayCh() {
    int result = 0;
    // All three tables are made anew on each call, so nothing from an earlier selection stays.
    m_pClientCh = std::make_unique<CArticArrayCh>();
    m_pOrigiCh = std::make_unique<CArticArrayCh>();
    m_pUsedCh = std::make_unique<CArticArrayCh>();
    // count starts at -1 and each scan is handed its address in turn; a value still below 0 or
    // above kMaxUsedCh after the used scan fails the call.
    int count = -1;
    // The client table is scanned only for an m_InitSep of 1 or 2, passed to the scan as 0 or 1;
    // otherwise it stays empty, and the other two tables copy their voices from that empty table.
    if (m_InitSep == 1 || m_InitSep == 2)
        result |= m_pClientCh->ScanClientCh(m_pHost, m_InitSep - 1, m_FirstNoteOnTime, &count);
    m_pClientCh->SortOrigiCh();

    result |= m_pOrigiCh->ScanOrigiCh(m_pHost, &m_Select, &count);
    m_pOrigiCh->SortOrigiCh();
    m_pOrigiCh->CopyVoice(*m_pClientCh);

    result |= m_pUsedCh->ScanUsedCh(m_pHost, &m_Select, &count);
    if (count < 0 || count > kMaxUsedCh) result = 1;
    m_pUsedCh->SortOrigiCh();
    m_pUsedCh->CopyVoice(*m_pClientCh);
    return result ? 1 : 0;
}

int CArticEditorMgr::GetEmptyPortCh(const CArticPrefSep* sep, DWORD portCount, DWORD* port, DWORD* ch) const {
    return GetEmptyPortChBy(sep, portCount, port, ch, false);
}

int CArticEditorMgr::GetEmptyPortCh2(const CArticPrefSep* sep, DWORD portCount, DWORD* port, DWORD* ch) const {
    return GetEmptyPortChBy(sep, portCount, port, ch, true);
}

int CArticEditorMgr::GetEmptyPortChBy(const CArticPrefSep* sep, DWORD portCount, DWORD* port, DWORD* ch,
                                      bool written) const {
    // Free: no string has it and the song holds no channel message on it
    // (every channel of a loaded song has its track and block, used or not).
    return CArticEditorUtil::FindFreePortCh(m_pHost, portCount, port, ch, written,
                                            [sep](DWORD p, DWORD c) { return sep && sep->UsedPortCh1(p, c); });
}

// ---------------------------------------------------------------- song edits

int CArticEditorMgr::SetEvntChBlkSel() { return SetEvntCh(true); }
int CArticEditorMgr::SetEvntChEvntSel() { return SetEvntCh(false); }

int CArticEditorMgr::SetEvntCh(bool blocks) {
    if (!m_pHost) return 1;
    for (POSITION pos = m_Select.GetHeadPosition(); pos;) {
        CArticPos* item = m_Select.GetNext(pos);
        const LONG ch = GetTrkCh(item->GetTrk());
        // Positions whose track cannot be read are skipped, not failed.
        if (ch < 0) continue;
        // Rewritten events may move in the song; collect the positions first.
        // A rewrite moves only the event rewritten: an event already on the
        // channel stays as the walk read it and is not read again.
        std::vector<POSITION> evnts;
        if (blocks) {
            if (CArticHostWalk::Events(m_pHost, item->GetTrk(), item->GetBlk(), [&](const tagMPEVENT& e, POSITION at) {
                    if (e.Channel != ch) evnts.push_back(at);
                    return true;
                }))
                return 1;
        } else if (item->GetEvnt()) {
            evnts.push_back(item->GetEvnt());
        }
        for (POSITION evnt : evnts) {
            POSITION ids[MP_ID_COUNT] = {item->GetTrk(), item->GetBlk(), evnt};
            tagMPEVENT e{};
            // Each event is read again before the rewrite, and only one not already on the track's
            // channel is modified. The first failed read or modify returns 1, with earlier
            // rewrites left in the song.
            if (m_pHost->Get(ids, MP_LEVEL_EVENT, &e, CArticHostWalk::kEvntMask) < 0) return 1;
            HRESULT hr = S_OK;
            if (e.Channel != ch) {
                e.Channel = ch;
                hr = m_pHost->Modify(ids, MP_LEVEL_EVENT, &e, 0xFFFF);
            }
            CArticHostWalk::FreeMem(e);
            if (hr < 0) return 1;
            // The host may give the modified event a new position in ids, so an event selection is
            // pointed at it to stay valid.
            if (!blocks) item->SetEvnt(ids[MP_ID_EVENT]);
        }
    }
    return 0;
}

int CArticEditorMgr::DeleteSelectEvent() {
    if (!m_pHost) return 1;
    for (POSITION pos = m_Select.GetHeadPosition(); pos;) {
        // Saved before GetNext moves pos on, so RemoveAt can drop this item while pos already
        // names the next one.
        const POSITION at = pos;
        CArticPos* item = m_Select.GetNext(pos);
        // Positions naming only a block stay selected. The first failed removal returns 1; events
        // removed so far are gone from both song and selection.
        if (!item->GetEvnt()) continue;
        POSITION ids[MP_ID_COUNT] = {item->GetTrk(), item->GetBlk(), item->GetEvnt()};
        if (m_pHost->Remove(MP_LEVEL_EVENT, ids) < 0) return 1;
        m_Select.RemoveAt(at);
        delete item;
    }
    return 0;
}

int CArticEditorMgr::DeleteSelectBlock() {
    if (!m_pHost) return 1;
    int result = 0;
    for (POSITION pos = m_Select.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        CArticPos* item = m_Select.GetNext(pos);
        POSITION ids[MP_ID_COUNT] = {item->GetTrk(), item->GetBlk(), nullptr};
        // A position with no block counts as a failure. Unlike event deletion the loop goes on:
        // failed positions stay selected and the result is 1.
        if (!item->GetBlk() || m_pHost->Remove(MP_LEVEL_BLOCK, ids) < 0) {
            result = 1;
            continue;
        }
        m_Select.RemoveAt(at);
        delete item;
    }
    return result;
}

// ---------------------------------------------------------------- events to remove

void CArticEditorMgr::AddOutEvnt(POSITION trk, POSITION blk, POSITION evnt) {
    // The list is made on first use and owns each CArticEvntID added to it.
    if (!m_pOutEvnt) m_pOutEvnt = std::make_unique<CArticEvntIDList>(10);
    m_pOutEvnt->AddTail(new CArticEvntID(trk, blk, evnt));
}

void CArticEditorMgr::ClearOutEvntList() {
    if (!m_pOutEvnt) return;
    while (!m_pOutEvnt->IsEmpty()) delete m_pOutEvnt->RemoveHead();
    // After clearing, the list itself is gone, so DeleteOutEvnt returns 0 until an entry is added
    // again.
    m_pOutEvnt.reset();
}

void CArticEditorMgr::SetOutEvntList(CArticEvntIDList* list) {
    // Takes ownership of list; passing the current list again does nothing, so it is not deleted
    // while in use.
    if (list == m_pOutEvnt.get()) return;
    ClearOutEvntList();
    m_pOutEvnt.reset(list);
}

int CArticEditorMgr::DeleteOutEvnt(CKPSManager* host) {
    if (!m_pOutEvnt) return 0;
    // No list means nothing to remove, even without a host; with a list, a null host fails.
    if (!host) return 1;
    for (POSITION pos = m_pOutEvnt->GetHeadPosition(); pos;) {
        const CArticEvntID* id = m_pOutEvnt->GetNext(pos);
        POSITION ids[MP_ID_COUNT] = {id->GetTrk(), id->GetBlk(), id->GetEvnt()};
        // An entry with an event removes that event, one without removes its whole block. The
        // first failure returns 1, and the list keeps all its entries, including those already
        // removed.
        if (host->Remove(id->GetEvnt() ? MP_LEVEL_EVENT : MP_LEVEL_BLOCK, ids) < 0) return 1;
    }
    return 0;
}

int CArticEditorMgr::IsOutTrkID(POSITION trk, POSITION* blk) const {
    if (!m_pOutEvnt) return 0;
    // Searched from the tail, so the block entry added last for trk is reported; entries naming an
    // event are not matched.
    for (POSITION pos = m_pOutEvnt->GetTailPosition(); pos;) {
        const CArticEvntID* id = m_pOutEvnt->GetPrev(pos);
        if (id->GetTrk() != trk || id->GetEvnt()) continue;
        if (blk) *blk = id->GetBlk();
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- song lock

int CArticEditorMgr::GetMpLockWR() const { return m_pMpLock ? m_pMpLock->GetMode() : 1; }

HRESULT CArticEditorMgr::CreateMpLock(int mode) {
    if (!m_pHost) return E_FAIL;
    // A refused lock object is kept too, so another CreateMpLock returns E_UNEXPECTED until
    // DeleteMpLock, whose reset does not unlock a refused lock.
    if (m_pMpLock) return E_UNEXPECTED;
    m_pMpLock = std::make_unique<CArticMpLock>(m_pHost, mode);
    return m_pMpLock->GetResult();
}

HRESULT CArticEditorMgr::DeleteMpLock() {
    if (!m_pHost) return E_FAIL;
    if (!m_pMpLock) return E_UNEXPECTED;
    m_pMpLock.reset();
    return S_OK;
}

// ---------------------------------------------------------------- voice-set marking

int CArticEditorMgr::SearchVceSet(CArticWrk* wrk) const {
    if (!wrk) return 1;
    CArticWrkTrkList* trks = wrk->GetTrkList();
    for (POSITION t = trks ? trks->GetHeadPosition() : nullptr; t;) {
        CArticWrkBlkList* blks = trks->GetNext(t)->GetBlkList();
        for (POSITION b = blks ? blks->GetHeadPosition() : nullptr; b;) {
            CArticWrkEvntList* evnts = blks->GetNext(b)->GetEvntList();
            for (POSITION e = evnts ? evnts->GetHeadPosition() : nullptr; e;) {
                CArticWrkEvnt* evnt = evnts->GetNext(e);
                // In each block, events are marked in list order until the first note-on or the
                // first event later than m_FirstNoteOnTime, which ends that block's scan. E.g.
                // with a first note-on time of 960, a block holding a controller at 0, a program
                // change at 960 and a note-on at 960 gets its first two marked.
                if (evnt->GetStatus() == midi::kNoteOn || evnt->GetTime() > m_FirstNoteOnTime) break;
                evnt->SetVceSet(1);
            }
        }
    }
    return 0;
}
