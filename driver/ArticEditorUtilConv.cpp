// The song bridge's reading of single song events: time conversion, the event
// filter of the song walk, one host event into one work event, the last RPN
// address, selection look-ups, host memory and time ranges.
#include <algorithm>
#include <cstring>

#include "driver/ArticEditorMgr.h"
#include "driver/ArticEditorUtil.h"
#include "driver/ArticHostWalk.h"
#include "driver/ArticView.h"
#include "driver/VeloSens.h"
#include "engine/work/ArticPos.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkEvnt.h"
#include "engine/work/ArticWrkTrk.h"
#include "platform/MidiNumbers.h"

namespace {

// Pairs a host event kind with the status byte a work event carries; CheckStatus reads these pairs
// and answers 0 for any kind it does not find.
struct KindStatus {
    DWORD kind;
    BYTE status;
};

// Scanned in order by CheckStatus, so a kind listed twice would always get its first status.
// MPEVENT_KIND_SHORT_OTHER and MPEVENT_KIND_NOTE_SYSEX are absent and map to 0, which matters
// little because ConvWrkEvntAt skips both.
const KindStatus kKindStatus[] = {
    {MPEVENT_KIND_NRPN, 0x10},
    {MPEVENT_KIND_RPN, 0x20},
    {MPEVENT_KIND_VOICE, 0x30},
    {MPEVENT_KIND_NOTEOFF, midi::kNoteOff},
    {MPEVENT_KIND_NOTE, midi::kNoteOn},
    {MPEVENT_KIND_KEYAFT, midi::kKeyPressure},
    {MPEVENT_KIND_CONTROL, midi::kControlChange},
    {MPEVENT_KIND_PROGRAM, midi::kProgramChange},
    {MPEVENT_KIND_CHANAFT, midi::kChannelPressure},
    {MPEVENT_KIND_PITCHBEND, midi::kPitchBend},
    {MPEVENT_KIND_SYSEX, midi::kSysEx},
    {MPEVENT_KIND_SYSEX_CONT, midi::kSysExContinue},
    {MPEVENT_KIND_VARDATA, 0x50},
    {MPEVENT_KIND_META, midi::kMeta},
    {MPEVENT_KIND_CLIP, 0x40},
};

// Words at the start of a text event that name what a track plays.
struct TrkAttrWord {
    const char* word;
    LONG attr;
};

// Matched as case-sensitive prefixes in this order, and the first word that matches wins: a text
// "Bass line" gives 4, while "bass" gives 0.
const TrkAttrWord kTrkAttrWords[] = {
    {"Piano-R", 1}, {"Piano-L", 2}, {"Melody", 3}, {"Bass", 4}, {"Drum", 5},
};

// Used as both the source and the target format, so the view's conversion keeps song ticks and
// only the division by the multiplier changes the scale.
constexpr INT64 kHostTicks = MPTIME_FORMAT_TICKS;

// The length is checked before memcmp, so a text shorter than a word is never read past its end; 0
// when no word starts the text.
LONG TrkAttrOfText(const BYTE* text, DWORD length) {
    for (const TrkAttrWord& w : kTrkAttrWords) {
        const size_t n = std::strlen(w.word);
        if (length >= n && std::memcmp(text, w.word, n) == 0) return w.attr;
    }
    return 0;
}

// The KV exclusive that sets a part's pitch-bend range: 43 10 4C 08 part 23 ...
bool IsKvBendRange(const tagMPEVENT& e) {
    // Needs at least 7 bytes, the four head bytes and 0x23 at index 5; the byte at index 4 is not
    // checked, so a range exclusive for any part passes.
    static const BYTE kHead[] = {0x43, 0x10, 0x4C, 0x08};
    return e.Kind == MPEVENT_KIND_SYSEX && e.Bytes && e.Length >= 7 && std::memcmp(e.Bytes, kHead, 4) == 0 &&
           e.Bytes[5] == 0x23;
}

// The non-note events the song walk keeps when keepAll is off: RPN address 0/0, the RPN address
// and data-entry MSB controllers, every pitch bend, KV bend-range exclusives, and time and key
// signature meta events. Every other kind is dropped.
bool PassesAlways(const tagMPEVENT& e) {
    switch (e.Kind) {
        case MPEVENT_KIND_RPN: return e.Data1 == 0 && e.Data2 == 0;
        case MPEVENT_KIND_CONTROL: return e.Data1 == midi::kCcRpnLsb || e.Data1 == midi::kCcRpnMsb || e.Data1 == midi::kCcDataEntryMsb;
        case MPEVENT_KIND_PITCHBEND: return true;
        case MPEVENT_KIND_SYSEX: return IsKvBendRange(e);
        case MPEVENT_KIND_META:
            return e.Bytes && e.Length > 0 &&
                   (e.Bytes[0] == midi::kMetaTimeSignature || e.Bytes[0] == midi::kMetaKeySignature);
        default: return false;
    }
}

}  // namespace

// ---------------------------------------------------------------- time

int CArticEditorUtil::TimeConvert(INT64 value, DWORD fromFormat, DWORD fromFlag, INT64* out, DWORD toFormat,
                                  DWORD toFlag) {
    // *out is left untouched on every failure. For example, a converted 960 with a multiplier of 2
    // gives 480, and -3 gives -1 because division truncates toward zero.
    if (!s_pView || !s_pEditorMgr || !out) return 0;
    const LONG multiplier = s_pEditorMgr->GetClientBeatMul();
    INT64 converted = 0;
    // Short-circuit order means a multiplier of 0 fails before the view is asked to convert
    // anything.
    if (multiplier == 0 || !s_pView->ConvertTime(value, fromFormat, fromFlag, &converted, toFormat, toFlag)) return 0;
    *out = converted / multiplier;
    return 1;
}

// Used for note durations: 479 ticks with a multiplier of 4 gives a gate of 119.
int CArticEditorUtil::TimeConvert(LONG value, LONG* out) {
    if (!s_pEditorMgr || !out) return 0;
    const LONG multiplier = s_pEditorMgr->GetClientBeatMul();
    if (multiplier == 0) return 0;
    *out = value / multiplier;
    return 1;
}

// The manager is required here even though it is not used, so these calls fail in the same cases
// as the other time conversions.
int CArticEditorUtil::TimeToMeas(INT64 time, DWORD format, DWORD flag, LONG* meas, LONG* beat, LONG* tick) {
    if (!s_pView || !s_pEditorMgr) return 0;
    return s_pView->TimeToMeas(time, format, flag, meas, beat, tick);
}

int CArticEditorUtil::MeasToTime(LONG meas, LONG beat, LONG tick, INT64* time, DWORD format, DWORD flag) {
    if (!s_pView || !s_pEditorMgr) return 0;
    return s_pView->MeasToTime(meas, beat, tick, time, format, flag);
}

// ---------------------------------------------------------------- single events

BYTE CArticEditorUtil::CheckStatus(DWORD kind) {
    for (const KindStatus& k : kKindStatus)
        if (k.kind == kind) return k.status;
    return 0;
}

// The time is converted once, and a failure is passed on as null, which makes IsConvWrkEvntAt
// reject the event.
int CArticEditorUtil::IsConvWrkEvnt(tagMPEVENT* e, INT64 blkStart, int keepAll) {
    if (!e) return 0;
    INT64 time = 0;
    const bool timed = TimeConvert(e->Time, kHostTicks, 0, &time, kHostTicks, 0) != 0;
    return IsConvWrkEvntAt(e, blkStart, timed ? &time : nullptr, keepAll);
}

int CArticEditorUtil::IsConvWrkEvntAt(tagMPEVENT* e, INT64 blkStart, const INT64* inBlk, int keepAll) {
    if (!e || !inBlk) return 0;
    const INT64 time = *inBlk;
    // The cut-off uses the engine time blkStart plus the time in the block. With blkStart 100, a
    // time of 20 and a first note-on at 150, the sum 120 is below 150 and the event is dropped.
    // Without a manager the cut-off is 0.
    const INT64 firstNoteOn = s_pEditorMgr ? s_pEditorMgr->GetFirstNoteOnTime() : 0;
    if (blkStart + time < firstNoteOn) return 0;

    // With keepAll off, note-offs take the velocity path like notes. With keepAll on, note-offs
    // are rejected and every other non-note kind passes.
    const bool note = e->Kind == MPEVENT_KIND_NOTE || (!keepAll && e->Kind == MPEVENT_KIND_NOTEOFF);
    if (!note) {
        if (keepAll) return e->Kind == MPEVENT_KIND_NOTEOFF ? 0 : 1;
        return PassesAlways(*e) ? 1 : 0;
    }
    // The limit is tested on the original velocity before the rest switch overwrites it. With
    // threshold 40, velocity 40 is dropped and 41 kept. The rest switch writes 64 into the
    // caller's host event itself, so a later ConvWrkEvnt reads 64.
    if (s_VeloLimit && int(e->Data2) <= s_VeloThreshold) return 0;
    if (s_VeloRest) e->Data2 = 64;
    return 1;
}

// The fifth parameter is ignored. *skip is cleared before anything else, so it is 0 on every path
// that does not set it.
int CArticEditorUtil::ConvWrkEvnt(const tagMPEVENT* e, CArticWrkEvnt* w, INT64 blkStart, int* skip, int) {
    if (skip) *skip = 0;
    if (!e || !w) return 1;
    INT64 inBlk = 0;
    const bool timed = TimeConvert(e->Time, kHostTicks, 0, &inBlk, kHostTicks, 0) != 0;
    return ConvWrkEvntAt(e, w, blkStart, timed ? &inBlk : nullptr, skip);
}

int CArticEditorUtil::ConvWrkEvntAt(const tagMPEVENT* e, CArticWrkEvnt* w, INT64 blkStart, const INT64* inBlkAt,
                                    int* skip) {
    if (skip) *skip = 0;
    if (!e || !w) return 1;
    // Yields on every call, even when the time conversion has failed.
    CArticUtil::YieldMessage();
    if (!inBlkAt) return 1;
    const INT64 inBlk = *inBlkAt;
    const INT64 time = blkStart + inBlk;
    const BYTE status = CheckStatus(e->Kind);
    // Exclusives and meta events keep their own song tick through the
    // engine's coarser time while nothing moves them.
    const LONG m = s_pEditorMgr ? s_pEditorMgr->GetClientBeatMul() : 0;
    // rest is the part of the song tick lost by dividing by the multiplier. For example, e->Time
    // 965 with m 4 and inBlk 241 gives rest 1, which is kept. A rest outside 1..m-1, or a negative
    // song time, keeps nothing.
    const INT64 rest = m > 0 && e->Time >= 0 ? e->Time - inBlk * m : 0;
    auto keepSongTick = [&] {
        if (rest > 0 && rest < m) w->SetSongTickRest(LONG(rest));
    };

    switch (e->Kind) {
        // A gate that fails to convert returns 1 before any field is set. Velocity goes through
        // the view's sensitivity curve at the time within the block, not the engine time. Notes
        // keep no song-tick rest.
        case MPEVENT_KIND_NOTE: {
            LONG gate = 0;
            if (!TimeConvert(e->Duration, &gate)) return 1;
            BYTE velo = e->Data2;
            CVeloSens* sens = s_pView ? s_pView->GetVeloSens() : nullptr;
            if (sens) velo = sens->GetConvVal(inBlk, velo);
            w->SetStatus(status);
            w->SetTime(time, 1);
            w->SetGateTime(gate);
            w->SetPost1(e->Data1);
            w->SetPost2(velo);
            w->SetPost3(e->Data3);
            w->SetPost4(e->Data4);
            return 0;
        }
        // Result 0 with *skip 1: the caller deletes the work event instead of treating the event
        // as failed.
        case MPEVENT_KIND_SHORT_OTHER:
        case MPEVENT_KIND_NOTE_SYSEX:
            // Nothing a work event can hold: the caller drops it.
            if (skip) *skip = 1;
            return 0;
        // Byte-carrying kinds store their payload with meta type 0, and the length counts only
        // when bytes exist.
        case MPEVENT_KIND_SYSEX:
        case MPEVENT_KIND_SYSEX_CONT:
        case MPEVENT_KIND_VARDATA:
        case MPEVENT_KIND_CLIP:
            w->SetStatus(status);
            w->SetTime(time, 1);
            w->SetMeta(0, e->Bytes, e->Bytes ? e->Length : 0);
            keepSongTick();
            return 0;
        // The first byte is the meta type and the rest is its data. A text whose start names a
        // track attribute sets it on the owning track only when the work event already belongs to
        // a block; a later matching text overwrites an earlier one.
        case MPEVENT_KIND_META: {
            if (!e->Bytes || e->Length == 0) {
                if (skip) *skip = 1;
                return 0;
            }
            w->SetStatus(status);
            w->SetTime(time, 1);
            w->SetMeta(e->Bytes[0], e->Bytes + 1, e->Length - 1);
            keepSongTick();
            const LONG attr = e->Bytes[0] == midi::kMetaText ? TrkAttrOfText(e->Bytes + 1, e->Length - 1) : 0;
            CArticWrkBlk* blk = w->GetOwner();
            CArticWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
            if (attr && trk) trk->SetTrkAttr(attr);
            return 0;
        }
        // Channel messages and any other kind copy Data1 to Data4 unchanged; a kind missing from
        // the table gets status 0.
        default:
            w->SetStatus(status);
            w->SetTime(time, 1);
            w->SetPost1(e->Data1);
            w->SetPost2(e->Data2);
            w->SetPost3(e->Data3);
            w->SetPost4(e->Data4);
            return 0;
    }
}

// Only control changes 101 and 100 are recorded. Each value persists until
// ResetLastMultiStatusEvnt or Reset sets it back to 127.
void CArticEditorUtil::CheckLastMultiStatusEvnt(const CArticWrkEvnt* w) {
    if (!w || w->GetStatus() != midi::kControlChange) return;
    if (w->GetPost1() == midi::kCcRpnMsb) s_LastRpnMsb = w->GetPost2();
    else if (w->GetPost1() == midi::kCcRpnLsb) s_LastRpnLsb = w->GetPost2();
}

// ---------------------------------------------------------------- selections and host memory

int CArticEditorUtil::FindSelection(const CArticPosList* list, POSITION trk) {
    // An entry counts only when it names both a track and a block, so an entry with a null block
    // never selects its track.
    for (POSITION pos = list ? list->GetHeadPosition() : nullptr; pos;) {
        const CArticPos* item = list->GetNext(pos);
        if (item->GetTrk() && item->GetBlk() && item->GetTrk() == trk) return 1;
    }
    return 0;
}

// Entries naming nothing are skipped, so asking for (null, null, null) never matches. The whole
// list is scanned on each call.
int CArticEditorUtil::FindEvnt(const CArticPosList* list, POSITION trk, POSITION blk, POSITION evnt) {
    for (POSITION pos = list ? list->GetHeadPosition() : nullptr; pos;) {
        const CArticPos* item = list->GetNext(pos);
        if (!item->GetTrk() && !item->GetBlk() && !item->GetEvnt()) continue;
        if (item->GetTrk() == trk && item->GetBlk() == blk && item->GetEvnt() == evnt) return 1;
    }
    return 0;
}

// Duplicate entries collapse into one key. The set holds the positions as they are now, so later
// changes to the list do not reach it.
CArticSelSet::CArticSelSet(const CArticPosList* list) {
    for (POSITION pos = list ? list->GetHeadPosition() : nullptr; pos;) {
        const CArticPos* item = list->GetNext(pos);
        // An entry that names nothing answers no question.
        if (!item->GetTrk() && !item->GetBlk() && !item->GetEvnt()) continue;
        m_Keys.insert(Key{item->GetTrk(), item->GetBlk(), item->GetEvnt()});
    }
}

// Gives the same answer FindEvnt gave on the list as it stood when the set was built.
int CArticSelSet::Find(POSITION trk, POSITION blk, POSITION evnt) const {
    return m_Keys.count(Key{trk, blk, evnt}) ? 1 : 0;
}

void CArticEditorUtil::FreeMemEvnt(tagMPEVENT* e) {
    if (e) CArticHostWalk::FreeMem(*e);
}

void CArticEditorUtil::FreeMemBlk(_MPBLOCKINFO* b) {
    if (b) CArticHostWalk::FreeMem(*b);
}

void CArticEditorUtil::FreeMemTrk(_MPTRACKINFO* t) {
    if (t) CArticHostWalk::FreeMem(*t);
}

// ---------------------------------------------------------------- time ranges

void CArticEditorUtil::SetTimeRangeList(CArticTimeRangeList* list, INT64 start, INT64 end) {
    // Entries are tried in order, and the first rule that applies changes only that entry; entries
    // are never joined with one another. From {10,20}, adding {15,30} gives {10,30}, then {5,12}
    // gives {5,30}, {0,40} replaces it, and {50,60} is appended.
    if (!list) return;
    for (CArticTimeRange& r : *list) {
        if (r.Start == start && r.End == end) return;
        if (start >= r.Start && start <= r.End) {
            r.End = std::max(r.End, end);
            return;
        }
        if (end >= r.Start && end <= r.End) {
            r.Start = std::min(r.Start, start);
            return;
        }
        if (start <= r.Start && end >= r.End) {
            r = {start, end};
            return;
        }
    }
    list->push_back({start, end});
}

void CArticEditorUtil::ClearTimeRangeList(CArticTimeRangeList* list) {
    if (list) list->clear();
}

// Entries already in the target are sorted and deduplicated along with the moved ones, and the
// source ends empty. Source {30,10,30} into target {20} gives {10,20,30}.
void CArticEditorUtil::SortTimeList(CArticTimeList* source, CArticTimeList* target) {
    if (!source || !target) return;
    target->insert(target->end(), source->begin(), source->end());
    source->clear();
    std::sort(target->begin(), target->end());
    target->erase(std::unique(target->begin(), target->end()), target->end());
}
