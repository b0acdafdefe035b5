// Note creation and edits, single-note settings, swaps and checks of CArticWrkUtil.
#include <cstring>
#include <new>

#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrkUtil.h"
#include "engine/work/ArticWrkUtilImpl.h"
#include "platform/MidiNumbers.h"

using namespace wrkutil;

namespace {

// The reason texts handed to ReportErr on the kPhase1 paths of CreNoteTime, EditNoteTime and
// LimitDuration; each text is passed as given.
const char kCreNoteReason[] = "中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ（Note）を作成するための情報に誤りがある。";
const char kEditNoteReason[] = "中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ（Note）を編集するための情報に誤りがある。";
const char kLimitReason[] = "Durationをﾘﾐｯﾄする際にｴﾗｰが発生しました。";

// The value an event carries for the kinds that have one; other kinds keep v.
LONG ValueOf(const CArticWrkEvnt* e, LONG v) {
    // Callers walk a list in time order and pass each matching event through here. v therefore
    // ends as the value in force at the last such event before the searched time. A control change
    // gives Post2, and a pitch bend gives the value GetPitchBend derives from the record.
    _WRK_EVNT r;
    e->Get(r);
    if (r.Status == midi::kControlChange) return r.Post2;
    if (r.Status == midi::kPitchBend) return CArticWrkUtil::GetPitchBend(r);
    return v;
}

// Shared by CreNoteTime, EditNoteTime and CreTrillNote, so created and edited notes get their
// status, time, gate, key and velocity written the same way.
void FillNote(CArticWrkEvnt* e, INT64 time, BYTE key, BYTE velo, INT64 gate) {
    e->SetStatus(midi::kNoteOn);
    e->SetTime(time, 1);
    e->SetGateTime(gate);
    e->SetPost1(key);
    e->SetPost2(velo);
}

// A note edited into blk keeps its number; an event new to the table gets
// its own entry rather than taking over the entry of another event.
void RenewEntry(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* evnt) {
    CArticWrkEvnt* holder = nullptr;
    // The number is known (0) and maps either to nothing or to this same event, so the existing
    // entry is refreshed in place and the number is kept.
    if (wrk->GetEvntPos(evnt->GetEvntNo(), &holder) == 0 && (!holder || holder == evnt)) {
        wrk->ResetEvntPos(evnt);
        return;
    }
    // Reached when the lookup did not return 0 or the number belongs to another event. A non-null
    // holder means a clash, so the note takes a free number before blk registers its position. Two
    // events therefore never share one entry here.
    if (holder) evnt->SetEvntNo(wrk->GetFreeEvntNo());
    blk->SetEvntPos(evnt);
}

// Slots 0 to 9. The unsigned cast turns a negative index into a large value, so one comparison
// rejects both ends.
bool SlotIndexOk(int idx) { return unsigned(idx) <= 9u; }

// The notes of one block meeting [from, to] by start, end or cover.
void NoteFlags(CArticWrkBlk* blk, INT64 from, INT64 to, int& flags) {
    for (POSITION p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        if (!e) continue;
        // The scan relies on the block being in time order. The first event starting after `to`
        // ends it, because no later event can meet the range.
        if (e->GetTime() > to) break;
        if (!IsNoteNibble(e)) continue;
        const INT64 s = e->GetTime();
        const INT64 end = EndOf(e);
        // Bit 1 means the note starts at or after from. Bit 2 means it ends inside [from, to]. Bit
        // 4 means it starts before from and ends after to. Bits are ORed into the caller's flags.
        // Example: from 100, to 200, a note at 50 ending at 250 sets only 4.
        if (s >= from) flags |= 1;
        if (from <= end && end <= to) flags |= 2;
        if (s < from && end > to) flags |= 4;
    }
}

}  // namespace

// ---- Event creation

int CArticWrkUtil::CreateWrkEvnt(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt** out) {
    // Returns 0 with the new event in *out, or 1 on a null argument or failed allocation, with
    // *out left untouched. The event gets blk and a free number from wrk. Callers in this file
    // fill it and then call blk->Sort.
    if (!wrk || !blk || !out) return 1;
    auto* e = new (std::nothrow) CArticWrkEvnt(blk, wrk->GetFreeEvntNo());
    if (!e) return 1;
    *out = e;
    return 0;
}

int CArticWrkUtil::CreateWrkEvnt(CArticWrkBlk* blk, CArticWrkEvnt** out) {
    // Same as above, with the work found through WrkOfBlk; returns 1 when blk yields none.
    CArticWrk* wrk = WrkOfBlk(blk);
    if (!wrk) return 1;
    return CreateWrkEvnt(wrk, blk, out);
}

int CArticWrkUtil::CreateWrkEvnt(CArticWrkEvntList* list, BYTE status, BYTE number, INT64 time) {
    if (!list) return 1;
    // The starting value is the controller's default for a control change and 0 otherwise. Each
    // earlier matching event overrides it through ValueOf, so the new event carries on the value
    // already in force.
    LONG v = status == midi::kControlChange ? CArticUtil::GetDefaultContVal(number) : 0;
    POSITION before = nullptr;
    for (POSITION p = list->GetHeadPosition(); p;) {
        POSITION at = p;
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e || e->GetStatus() != status) continue;
        if (status == midi::kControlChange && e->GetPost1() != number) continue;
        // An event of the same kind already sits at this time. Nothing is added and 0 is returned,
        // so this call never creates a duplicate.
        if (e->GetTime() == time) return 0;
        // The first later match fixes the insertion point, which keeps matching events in time
        // order. Example: events at 0 and 480 with time 240 put the new one between them, holding
        // the value of the one at 0.
        if (e->GetTime() > time) {
            before = at;
            break;
        }
        v = ValueOf(e, v);
    }
    auto* e = new (std::nothrow) CArticWrkEvnt();
    if (!e) return 1;
    _WRK_EVNT r;
    e->Get(r);
    r.Status = status;
    r.Time = time;
    if (status == midi::kControlChange) {
        r.Post1 = number;
        r.Post2 = BYTE(v);
    } else if (status == midi::kPitchBend) {
        SetPitchBend(r, short(v));
    }
    e->Set(r);
    // Inserted before the first later match, or appended when none was found.
    if (before)
        list->InsertBefore(before, e);
    else
        list->AddTail(e);
    return 0;
}

int CArticWrkUtil::CreNoteTime(CArticWrk* wrk, CArticWrkBlk* blk, INT64 time, BYTE key, BYTE velo, INT64 gate,
                               POSITION near) {
    // kWrkNoTime returns 0 before anything else, and so does a gate of 0 or less. Missing wrk or
    // blk is reported instead. Because of this order, a call with no time and null pointers still
    // returns 0.
    if (time == kWrkNoTime) return 0;
    if (!wrk || !blk) return ReportErr(kPhase1, kCreNoteReason, "CArticWrkUtil::CreNoteTime", "");
    if (gate <= 0) return 0;
    CArticWrkEvnt* e = nullptr;
    int rc = CreateWrkEvnt(wrk, blk, &e);
    if (rc != 0) return rc;
    FillNote(e, time, key, velo, gate);
    // Sort places the new event in blk, with near passed through to it. SetCreate(1) marks the
    // note as made here, as the ornament functions do for the notes they add.
    blk->Sort(e, 1, near);
    e->SetCreate(1);
    return 0;
}

int CArticWrkUtil::EditNoteTime(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* evnt, INT64 time, BYTE key,
                                BYTE velo, INT64 gate) {
    if (!wrk || !blk || !evnt) return ReportErr(kPhase1, kEditNoteReason, "CArticWrkUtil::EditNoteTime", "");
    if (time == kWrkNoTime || gate <= 0) return 0;
    // The event first leaves its current owner's list. It is removed by its stored position when
    // that still points at it, and otherwise by searching for the event itself. A stale position
    // therefore never removes a different event.
    if (CArticWrkBlk* owner = evnt->GetOwner()) {
        POSITION pos = evnt->GetPosEvnt();
        if (pos && owner->Get(pos) == evnt)
            owner->Remove(pos);
        else
            owner->Remove(evnt, nullptr);
    }
    // It then joins blk, which may be the same block, and gets the new fields. It is sorted in
    // with flag 0 rather than the 1 used for new notes. RenewEntry keeps the work's number table
    // in step.
    evnt->SetOwner(blk);
    FillNote(evnt, time, key, velo, gate);
    blk->Sort(evnt, 0);
    RenewEntry(wrk, blk, evnt);
    return 0;
}

int CArticWrkUtil::CreTrillNote(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end, BYTE key, BYTE velo,
                                INT64 len, signed char shift) {
    if (end <= start) return 1;
    // A length of 0 would divide by zero; a negative one would fill nothing sensible.
    if (len <= 0) return 1;
    // The span is cut into n notes of len, and the remainder goes to the last one. Example: start
    // 0, end 1000, len 300 gives notes at 0, 300 and 600 with gates 300, 300 and 400. A span
    // shorter than len creates nothing and returns 0.
    const INT64 span = end - start;
    const INT64 n = span / len;
    const INT64 rest = span % len;
    for (INT64 i = 0; i < n; ++i) {
        CArticWrkEvnt* e = nullptr;
        int rc = CreateWrkEvnt(wrk, blk, &e);
        if (rc != 0) return rc;
        if (!e) return 0;
        // With a positive shift, odd notes move up by shift. With zero or negative shift, even
        // notes take key - shift, so shift -2 gives key+2, key, key+2, and so on, and shift 0
        // keeps every note on key. Keys are clamped to 0..127.
        int k = key;
        if (shift > 0 && i % 2 == 1)
            k = key + shift;
        else if (shift <= 0 && i % 2 == 0)
            k = key - shift;
        FillNote(e, start + i * len, BYTE(Clamp(k, 0, 127)), velo, i == n - 1 ? len + rest : len);
        blk->Sort(e, 1);
        e->SetCreate(1);
    }
    return 0;
}

int CArticWrkUtil::CreOrigWrkEvntList(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* list, INT64 from,
                                      INT64 to, BYTE status, BYTE number) {
    if (!list || status != midi::kControlChange) return 1;
    if (!blk || !blk->GetEvntList()) return 1;
    // `before` tracks the value in force just before from, and `last` the value of the latest
    // collected event. Both start at the controller's default.
    BYTE before = CArticUtil::GetDefaultContVal(number);
    BYTE last = before;
    bool atFrom = false, atTo = false;
    for (POSITION p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        // Events are taken in block order. `before` is overwritten by every event earlier than
        // from, so block order is treated as time order.
        if (!e || e->GetStatus() != midi::kControlChange || e->GetPost1() != number) continue;
        const INT64 t = e->GetTime();
        if (t < from) {
            before = last = e->GetPost2();
        } else if (t <= to) {
            list->AddTail(e);
            last = e->GetPost2();
            atFrom = atFrom || t == from;
            atTo = atTo || t == to;
        }
    }
    // Creates a control change in blk at t with the given value and sorts it in. Boundary events
    // become real events of the block as well as list entries.
    auto boundary = [&](INT64 t, BYTE value, CArticWrkEvnt** out) {
        int rc = CreateWrkEvnt(wrk, blk, out);
        if (rc != 0) return rc;
        (*out)->SetStatus(midi::kControlChange);
        (*out)->SetPost1(number);
        (*out)->SetPost2(value);
        (*out)->SetTime(t, 1);
        blk->Sort(*out, 1);
        return 0;
    };
    CArticWrkEvnt* e = nullptr;
    // Missing endpoints are filled in. `from` gets the value in force before the range, and `to`
    // gets the last value seen. Example: an event of 64 at 50 and one of 90 at 150, with range
    // 100..200, give the list 100:64, 150:90, 200:90.
    if (!atFrom) {
        int rc = boundary(from, before, &e);
        if (rc != 0) return rc;
        list->AddHead(e);
    }
    if (!atTo) {
        int rc = boundary(to, last, &e);
        if (rc != 0) return rc;
        list->AddTail(e);
    }
    return 0;
}

// ---- Deletion and single-note edits

int CArticWrkUtil::DelEvnt(CArticWrkEvnt* evnt) {
    POSITION pos = evnt ? evnt->GetPosEvnt() : nullptr;
    CArticWrkBlk* blk = evnt ? evnt->GetOwner() : nullptr;
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    // The position must be this event's place in its own block's list.
    if (!evnt || !pos || !blk || !wrk || blk->Get(pos) != evnt)
        return ReportErr(kPhase2, "中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄを削除する際にｴﾗｰが発生した。", "CArticWrkUtil::DelEvnt", "");
    // Removal uses the verified position before the delete. The caller's pointer is invalid
    // afterwards.
    blk->Remove(pos);
    delete evnt;
    return 0;
}

int CArticWrkUtil::LimitDuration(CArticWrkEvnt* evnt, INT64 limit) {
    if (!evnt) return ReportErr(kPhase1, kLimitReason, "CArticWrkUtil::LimitDuration", "");
    // The limit acts as a lower bound: a gate of 100 with limit 240 becomes 240, and a longer gate
    // is kept.
    if (evnt->GetGateTime() < limit) evnt->SetGateTime(limit);
    return 0;
}

namespace {

// The velocities of the notes from time up to the block's next note setting.
template <class F>
int ForNotesUntilNextSetting(CArticWrk* wrk, CArticWrkBlk* blk, INT64 time, F f) {
    if (!wrk || !blk || !blk->GetEvntList()) return 1;
    _WRK_EVNT rec;
    rec.Status = midi::kNoteOn;
    LONG velo = 0, at = 0;
    // The block is asked for its next note-on setting from time. On 0 the walk is bounded by that
    // setting's time `at`; otherwise the bound is kWrkNoTime.
    const INT64 end = blk->GetNextCondPos(rec, time, &velo, &at) == 0 ? INT64(at) : kWrkNoTime;
    for (POSITION p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        // The range is half-open: a note exactly at the next setting's time belongs to that
        // setting and is left alone.
        if (IsNote(e) && e->GetTime() >= time && e->GetTime() < end) f(e);
    }
    return 0;
}

}  // namespace

int CArticWrkUtil::NoteVeloTimeAbs(CArticWrk* wrk, CArticWrkBlk* blk, INT64 time, BYTE velo) {
    // Every note in the range gets velo. A note-on setting with velo at time is then stored
    // through SetCondPos from a local event, so the setting matches the notes. SetCondPos's result
    // is returned.
    int rc = ForNotesUntilNextSetting(wrk, blk, time, [&](CArticWrkEvnt* e) { e->SetPost2(velo); });
    if (rc != 0) return rc;
    CArticWrkEvnt setting;
    setting.SetStatus(midi::kNoteOn);
    setting.SetTime(time, 0);
    setting.SetPost2(velo);
    return blk->SetCondPos(&setting);
}

int CArticWrkUtil::NoteVeloTimeRel(CArticWrk* wrk, CArticWrkBlk* blk, INT64 time, signed char add) {
    // Unlike the absolute form, no setting is stored; each velocity moves by add. Example: 120 +
    // 20 clamps to 127, and 10 - 30 clamps to 1.
    return ForNotesUntilNextSetting(wrk, blk, time, [&](CArticWrkEvnt* e) {
        // A note-on keeps a velocity of at least 1: 0 would make it a note-off.
        e->SetPost2(BYTE(Clamp(int(e->GetPost2()) + add, 1, 127)));
    });
}

int CArticWrkUtil::SwapGateTime(CArticWrkEvnt* evnt, int idx) {
    // Exchanges the gate with note-info slot idx. Only the gate's low 32 bits go into the slot,
    // and a negative slot value comes back as gate 0.
    if (!evnt || !SlotIndexOk(idx)) return 1;
    const LONG slot = evnt->GetNoteInfo(idx);
    evnt->SetNoteInfo(idx, LONG(uint32_t(evnt->GetGateTime())));
    evnt->SetGateTime(slot < 0 ? 0 : slot);
    return 0;
}

int CArticWrkUtil::SwapNote(CArticWrkEvnt* evnt, int idx) {
    // The key goes into the slot, and the slot's value, clamped to 0..127, becomes the key; a slot
    // holding 200 gives key 127.
    if (!evnt || !SlotIndexOk(idx)) return 1;
    const LONG slot = evnt->GetNoteInfo(idx);
    evnt->SetNoteInfo(idx, evnt->GetPost1());
    evnt->SetPost1(BYTE(Clamp<LONG>(slot, 0, 127)));
    return 0;
}

int CArticWrkUtil::SwapOnTime(CArticWrkEvnt* evnt, int idx) {
    // The same exchange for the start time. The time's low 32 bits go into the slot, and a
    // negative slot sets time 0 with SetTime's flag 1.
    if (!evnt || !SlotIndexOk(idx)) return 1;
    const LONG slot = evnt->GetNoteInfo(idx);
    evnt->SetNoteInfo(idx, LONG(uint32_t(evnt->GetTime())));
    evnt->SetTime(slot < 0 ? 0 : slot, 1);
    return 0;
}

int CArticWrkUtil::SwapVelo(CArticWrkEvnt* evnt, int idx) {
    // Velocity exchange. The slot value is clamped to 0..127, so it can come back as 0.
    if (!evnt || !SlotIndexOk(idx)) return 1;
    const LONG slot = evnt->GetNoteInfo(idx);
    evnt->SetNoteInfo(idx, evnt->GetPost2());
    evnt->SetPost2(BYTE(Clamp<LONG>(slot, 0, 127)));
    return 0;
}

void CArticWrkUtil::ExpsEvntList(CArticWrkEvntList* list, INT64 from, INT64 to) {
    if (!list || list->IsEmpty() || !list->GetTail()) return;
    // The tail's time serves as the list's length and must not be negative.
    const INT64 last = list->GetTail()->GetTime();
    if (last < 0) return;
    // A list ending at 0 has nothing to stretch: every time becomes 0
    // (the ratio would be infinite or undefined).
    const double ratio = last == 0 ? 0.0 : double(to - from) / double(last);
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        // Each time is scaled by (to - from) / last and rounded half up, so the tail lands on to -
        // from; from itself is not added. Example: times 0, 240 and 480 with from 100 and to 1060
        // give ratio 2 and times 0, 480 and 960.
        INT64 t = last == 0 ? 0 : DoubleToInt64(double(e->GetTime()) * ratio + 0.5);
        e->SetTime(t < 0 ? 0 : t, 1);
    }
}

// ---- Checks

int CArticWrkUtil::CheckAllNoteEvnt(CArticWrk* wrk, CArticWrkEvntList* list) {
    // Returns 0 only when at least one event is present and every non-null entry is a note
    // registered in wrk. An empty list, or one holding only nulls, gives 1.
    if (!wrk || !list) return 1;
    bool any = false;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        if (!wrk->IsEvntPos(e) || !IsNote(e)) return 1;
        any = true;
    }
    return any ? 0 : 1;
}

namespace {

// The head must be a registered note; every later entry must pass `fits`.
template <class F>
int CheckAgainstHead(CArticWrk* wrk, CArticWrkEvntList* list, F fits) {
    if (!wrk || !list || list->IsEmpty()) return 1;
    POSITION p = list->GetHeadPosition();
    CArticWrkEvnt* head = list->GetNext(p);
    if (!head || !wrk->IsEvntPos(head) || !IsNote(head)) return 1;
    while (p) {
        CArticWrkEvnt* e = list->GetNext(p);
        // Null entries after the head are skipped, but a null head fails.
        if (!e) continue;
        if (!wrk->IsEvntPos(e) || !fits(head, e)) return 1;
    }
    return 0;
}

}  // namespace

int CArticWrkUtil::CheckSameBlk(CArticWrk* wrk, CArticWrkEvntList* list) {
    // Every entry must be registered and owned by the head note's block.
    return CheckAgainstHead(wrk, list,
                            [](CArticWrkEvnt* head, CArticWrkEvnt* e) { return e->GetOwner() == head->GetOwner(); });
}

int CArticWrkUtil::CheckSameNoteNo(CArticWrk* wrk, CArticWrkEvntList* list) {
    // Every later entry must be a note with the head's key (Post1).
    return CheckAgainstHead(wrk, list, [](CArticWrkEvnt* head, CArticWrkEvnt* e) {
        return IsNote(e) && e->GetPost1() == head->GetPost1();
    });
}

int CArticWrkUtil::CheckSameWrkBlk(CArticWrkEvntList* list, int notesOnly) {
    // No work table is consulted here, and a null entry or ownerless event fails. All owners must
    // be one block, and with notesOnly each event must pass IsNoteNibble.
    if (!list || list->GetCount() <= 0) return 1;
    CArticWrkBlk* prev = nullptr;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e || !e->GetOwner()) return 1;
        if (prev && e->GetOwner() != prev) return 1;
        if (notesOnly && !IsNoteNibble(e)) return 1;
        prev = e->GetOwner();
    }
    return 0;
}

int CArticWrkUtil::CheckNoteEvnt(CArticWrkBlk* blk, INT64 from, INT64 to, int clear, int& flags) {
    // `clear` chooses between starting from 0 and adding to the caller's bits; CheckNoteWrkEvnt
    // relies on this to gather flags over many blocks. Flags are cleared before the null check, so
    // a failing call with `clear` still zeroes them.
    if (clear) flags = 0;
    if (!blk || !blk->GetEvntList()) return 1;
    NoteFlags(blk, from, to, flags);
    return 0;
}

int CArticWrkUtil::CheckNoteWrkEvnt(CArticWrk* wrk, INT64 from, INT64 to, int& flags) {
    flags = 0;
    if (!wrk || !wrk->GetTrkList()) return 1;
    // Only selected tracks count. rc is the result of the last block checked, so it stays 1 when
    // no selected track has a block.
    int rc = 1;
    for (POSITION tp = wrk->GetHeadPos(); tp;) {
        CArticWrkTrk* trk = wrk->GetNext(tp);
        if (!trk || !trk->GetSelTrk()) continue;
        for (POSITION bp = trk->GetHeadPos(); bp;) {
            CArticWrkBlk* blk = trk->GetNext(bp);
            if (blk) rc = CheckNoteEvnt(blk, from, to, 0, flags);
        }
    }
    return rc;
}

int CArticWrkUtil::CheckSameTimeEvnt(CArticWrkEvntList* list, INT64 time, BYTE status, BYTE number, LONG* value,
                                     CArticWrkEvnt** found) {
    if (!list) return 0;
    // The value in force is built as in CreateWrkEvnt. Unlike there, Post1 must match for every
    // status, not only control change.
    LONG v = status == midi::kControlChange ? CArticUtil::GetDefaultContVal(number) : 0;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e || e->GetStatus() != status || e->GetPost1() != number) continue;
        // Returns 1 and the match when an event with this status and number sits exactly at time,
        // otherwise 0. *value receives the value in force before time in both cases.
        if (e->GetTime() == time) {
            if (found) *found = e;
            if (value) *value = v;
            return 1;
        }
        if (e->GetTime() > time) break;
        v = ValueOf(e, v);
    }
    if (value) *value = v;
    return 0;
}

int CArticWrkUtil::CheckSameTimeMetaEvnt(CArticWrkEvntList* list, INT64 time, BYTE status, BYTE metaType,
                                         CArticWrkEvnt** found) {
    if (!list) return 0;
    CArticWrkEvnt* last = nullptr;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e || e->GetStatus() != status || e->GetMetaType() != metaType) continue;
        if (e->GetTime() == time) {
            if (found) *found = e;
            return 1;
        }
        if (e->GetTime() > time) break;
        last = e;
    }
    // With no exact match, *found gets the last matching event before time, or null when there is
    // none.
    if (found) *found = last;
    return 0;
}

int CArticWrkUtil::CompareEvnt(CArticWrkEvnt* a, CArticWrkEvnt* b) {
    if (!a || !b) return 1;
    _WRK_EVNT x, y;
    a->Get(x);
    b->Get(y);
    // Returns 0 for equal and 1 for different. Times must match first; then only the fields the
    // status uses are compared.
    if (x.Time != y.Time) return 1;
    switch (x.Status) {
    case midi::kPackedNrpn:
    case midi::kPackedRpn:
    case midi::kControlChange:
    case midi::kChannelPressure:
    case midi::kPitchBend:
        return x.Post1 == y.Post1 && x.Post2 == y.Post2 ? 0 : 1;
    case midi::kPackedVoice:
        return x.Post1 == y.Post1 && x.Post2 == y.Post2 && x.Post3 == y.Post3 ? 0 : 1;
    case midi::kNoteOn:
        return x.Gate == y.Gate && x.Post1 == y.Post1 && x.Post2 == y.Post2 ? 0 : 1;
    case midi::kKeyPressure:
    case midi::kProgramChange:
        return x.Post1 == y.Post1 ? 0 : 1;
    case midi::kSysEx:
    case midi::kMeta:
        // Sysex and meta events need equal meta type and length, data on both sides and the same
        // bytes over Len.
        if (x.MetaType != y.MetaType || x.Len != y.Len || !x.Data || !y.Data) return 1;
        return std::memcmp(x.Data, y.Data, x.Len) == 0 ? 0 : 1;
    default:
        return 1;
    }
}

INT64 CArticWrkUtil::GetEndTime(CArticWrkBlk* blk, INT64 time, BYTE status, BYTE number) {
    // Only expression control change is handled; any other status or number gives kWrkNoTime.
    if (!blk || status != midi::kControlChange || number != midi::kCcExpression) return kWrkNoTime;
    _WRK_EVNT rec;
    rec.Status = midi::kControlChange;
    rec.Post1 = midi::kCcExpression;
    LONG value = 0, at = 0;
    if (blk->GetNextCondPos(rec, time, &value, &at) != 0) return kWrkNoTime;
    // The end is one less than the time of the next expression setting from time. A setting at 960
    // gives 959, and one at 0 gives 0 rather than -1.
    const INT64 end = INT64(at) - 1;
    return end < 0 ? 0 : end;
}
