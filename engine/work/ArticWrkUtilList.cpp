// Operations on stand-alone event lists of CArticWrkUtil: copies, deletion,
// value and time scaling, repetition, envelopes and queries.
#include <cstring>
#include <new>
#include <vector>

#include "engine/work/ArticCacheCheck.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrkUtil.h"
#include "engine/work/ArticWrkUtilImpl.h"
#include "platform/MidiNumbers.h"

using namespace wrkutil;

namespace {

// Status matches, and for a control change the controller number too.
bool Matches(const CArticWrkEvnt* e, BYTE status, BYTE number) {
    // The controller number is compared only for control changes, and every other status ignores
    // it.
    return e->GetStatus() == status && (status != midi::kControlChange || e->GetPost1() == number);
}

// Only a text meta event whose data is exactly 3 bytes long, equal to the 3 characters of text,
// matches, so longer text never does.
bool IsMarker(const CArticWrkEvnt* e, const char* text) {
    if (e->GetStatus() != midi::kMeta || e->GetMetaType() != midi::kMetaText) return false;
    const BYTE* data = nullptr;
    return e->GetMeta(nullptr, &data) == 3 && data && std::memcmp(data, text, 3) == 0;
}

// An ownerless, unnumbered copy with its own data block.
CArticWrkEvnt* CopyOf(const CArticWrkEvnt* src) {
    // The result is null when allocation fails, and every caller then skips that event.
    auto* c = new (std::nothrow) CArticWrkEvnt();
    if (!c) return nullptr;
    _WRK_EVNT r;
    src->Get(r);
    c->Set(r);
    return c;
}

// Scales the value of a control change or pitch bend by m and adds add.
void ScaleValue(CArticWrkEvnt* e, double m, LONG add, BYTE type) {
    _WRK_EVNT r;
    e->Get(r);
    // Type 1 scales a controller value around 64 and saturates at 0 and 127, while other types
    // scale from zero and clamp. Example, type 1: Post2 32 at m 2 gives -64, which becomes 0.
    if (r.Status == midi::kControlChange) {
        if (type == 1) {
            const INT64 v = RoundAway((int(r.Post2) - 64) * m) + add;
            r.Post2 = v >= 64 ? 127 : (v < -64 ? 0 : BYTE(v + 64));
        } else {
            r.Post2 = BYTE(Clamp<INT64>(RoundUp(r.Post2 * m) + add, 0, 127));
        }
    } else if (r.Status == midi::kPitchBend) {
        // Example: bend 4096 at m 1.5 with add 3000 gives 9144, which is clamped to 8191.
        const INT64 v = RoundAway(CArticWrkUtil::GetPitchBend(r) * m) + add;
        CArticWrkUtil::SetPitchBend(r, short(Clamp<INT64>(v, -8192, 8191)));
    } else {
        // Events other than control changes and bends are left unchanged and are not written back.
        return;
    }
    e->Set(r);
}

// The envelope weight of Attack and Release: bend or controller (pan centred) times w.
void WeighValue(CArticWrkEvnt* e, BYTE number, double w) {
    _WRK_EVNT r;
    e->Get(r);
    // At weight 0 a bend goes to 0, pan goes to its centre 64, and any other controller goes to 0.
    // Example: pan 100 at w 0.5 gives 36*0.5 = 18, so 82.
    if (r.Status == midi::kPitchBend) {
        CArticWrkUtil::SetPitchBend(r, short(Clamp<INT64>(RoundAway(CArticWrkUtil::GetPitchBend(r) * w), -8192, 8191)));
    } else if (r.Status == midi::kControlChange) {
        if (number == midi::kCcPan) {
            const INT64 v = RoundAway((int(r.Post2) - 64) * w);
            r.Post2 = v >= 64 ? 127 : (v < -64 ? 0 : BYTE(v + 64));
        } else {
            r.Post2 = BYTE(Clamp<INT64>(RoundUp(r.Post2 * w), 0, 127));
        }
    } else {
        return;
    }
    e->Set(r);
}

template <class F>
void ForEach(CArticWrkEvntList* list, F f) {
    // Null entries are skipped, and the position moves on before f runs.
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (e) f(e);
    }
}

void SetTimeClamped(CArticWrkEvnt* e, INT64 t) { e->SetTime(t < 0 ? 0 : t, 1); }

// Rand1's value is scaled by randMag percent, 1 is added, and the sum is scaled by mag percent. If
// Rand1 gave 0.5, randMag 20 and mag 100 would give 1.1.
double RandomFactor(WORD mag, WORD randMag) { return (CArticUtil::Rand1() * randMag / 100.0 + 1.0) * mag / 100.0; }

// Reads a signed 64-bit little-endian field of the arpeggio information record.
bool ArpgField(const CArticWrkEvnt* e, size_t offset, INT64* value) {
    const BYTE* data = nullptr;
    const ULONG len = e->GetMeta(nullptr, &data);
    // The field needs all 8 bytes, so missing data or a short block yields false.
    if (!data || len < offset + 8) return false;
    uint64_t v = 0;
    // The bytes are read from the last to the first, so data[offset] is the lowest byte. A 1 there
    // alone gives 1, and a 1 at offset + 1 alone gives 256.
    for (int i = 7; i >= 0; --i) v = (v << 8) | data[offset + size_t(i)];
    *value = INT64(v);
    return true;
}

}  // namespace

// ---- Copy and collect

void CArticWrkUtil::CopyEvntList(CArticWrkEvntList* src, CArticWrkEvntList* dst) {
    // The same event pointers are added, not copies, so afterwards both lists refer to the same
    // events.
    if (!src || !dst) return;
    ForEach(src, [&](CArticWrkEvnt* e) { dst->AddTail(e); });
}

// Matching events are copied, and a copy that cannot be allocated is left out without an error.
void CArticWrkUtil::CopyEvntList(CArticWrkEvntList* src, CArticWrkEvntList* dst, BYTE status, BYTE number) {
    if (!src || !dst) return;
    ForEach(src, [&](CArticWrkEvnt* e) {
        if (!Matches(e, status, number)) return;
        if (CArticWrkEvnt* c = CopyOf(e)) dst->AddTail(c);
    });
}

void CArticWrkUtil::CopyEvntList(CArticWrkEvntList* src, CArticWrkEvntList* dst, BYTE status, BYTE number,
                                 INT64 from, INT64 to, int copy) {
    INT64 first = 0, last = 0;
    CopyEvntList(src, dst, status, number, from, to, &first, &last, copy);
}

void CArticWrkUtil::CopyEvntList(CArticWrkEvntList* src, CArticWrkEvntList* dst, BYTE status, BYTE number,
                                 INT64 from, INT64 to, INT64* first, INT64* last, int copy) {
    // Events are taken from the inclusive span [from, to]. copy 0 adds the originals, and any
    // other value adds copies.
    if (!src || !dst) return;
    INT64 f = 0, l = 0;
    bool firstSet = false, endSet = false;
    ForEach(src, [&](CArticWrkEvnt* e) {
        const INT64 t = e->GetTime();
        if (t < from || t > to) return;
        if (Matches(e, status, number)) {
            if (!firstSet) {
                // first is the time of the first matching event in list order, unless an SOD
                // marker sets it.
                f = t;
                firstSet = true;
            }
            if (!endSet) {
                // last is the greatest note end or event time. Example: notes at 10 with gate 5
                // and at 20 with gate 30 give first 10 and last 50. Because l starts at 0,
                // negative ends never raise it.
                const INT64 end = IsNote(e) ? EndOf(e) : t;
                if (end > l) l = end;
            }
            CArticWrkEvnt* item = copy ? CopyOf(e) : e;
            if (item) dst->AddTail(item);
        } else if (IsMarker(e, "SOD")) {
            f = t;
            firstSet = true;
        } else if (IsMarker(e, "EOD")) {
            l = t;
            endSet = true;
            if (!firstSet) {
                f = t;
                firstSet = true;
            }
        }
    });
    if (first) *first = f;
    if (last) *last = l;
}

void CArticWrkUtil::CopyMetaEvntList(CArticWrkEvntList* src, CArticWrkEvntList* dst, BYTE status, BYTE metaType,
                                     INT64 from, INT64 to) {
    if (!src || !dst) return;
    ForEach(src, [&](CArticWrkEvnt* e) {
        // The same pointers are added, not copies, for the inclusive span.
        if (e->GetStatus() == status && e->GetMetaType() == metaType && e->GetTime() >= from && e->GetTime() <= to)
            dst->AddTail(e);
    });
}

ULONG CArticWrkUtil::GetCurrentTempo(CArticWrkEvntList* list, INT64 time) {
    if (!list) return CArticUtil::GetDefaultTempo();
    CArticWrkEvnt* tempo = nullptr;
    CheckSameTimeMetaEvnt(list, time, midi::kMeta, midi::kMetaTempo, &tempo);
    const BYTE* data = nullptr;
    // The default tempo is the answer when there is no list, no tempo event at time, fewer than 3
    // data bytes, or when GetTempo fails.
    if (!tempo || tempo->GetMeta(nullptr, &data) < 3 || !data) return CArticUtil::GetDefaultTempo();
    BYTE bytes[3] = {data[0], data[1], data[2]};
    ULONG value = 0;
    return CArticUtil::GetTempo(bytes, &value) ? value : CArticUtil::GetDefaultTempo();
}

ULONG CArticWrkUtil::GetCurrentTempo(CArticWrkBlk* blk, INT64 time) {
    return GetCurrentTempo(blk ? blk->GetEvntList() : nullptr, time);
}

int CArticWrkUtil::CopyEvntListByTempo(CArticWrk* wrk, INT64 time, CArticWrkEvntList* src, CArticWrkEvntList* dst) {
    if (!wrk || !src || !dst) return 0;
    CArticWrkTrk* trk = wrk->Get(0);
    if (!trk) return 0;
    CArticWrkBlk* blk = trk->Get(0);
    // The work's tempo comes from the first block of the first track, and 500000 is used when that
    // block is missing.
    const ULONG workTempo = blk ? GetCurrentTempo(blk, time) : 500000;
    const ULONG listTempo = GetCurrentTempo(src, time);
    // A tempo of 0 cannot be read from a tempo event; keep the times then.
    const double ratio = workTempo ? double(listTempo) / double(workTempo) : 1.0;
    ForEach(src, [&](CArticWrkEvnt* e) {
        CArticWrkEvnt* c = CopyOf(e);
        if (!c) return;
        // Times and gates are multiplied by listTempo/workTempo. Example: 600000 over 500000 gives
        // 1.2, so time 480 becomes 576. The result is always 0, even for null input.
        const INT64 t = RoundUp(double(e->GetTime()) * ratio);
        c->SetTime(t < 0 ? 0 : t, 0);
        if (IsNote(e)) {
            const INT64 gate = RoundUp(double(e->GetGateTime()) * ratio);
            c->SetGateTime(gate < 0 ? 0 : gate);
        }
        dst->AddTail(c);
    });
    return 0;
}

void CArticWrkUtil::ReLinkEvntList(CArticWrk* wrk, CArticWrkEvntList* src, CArticWrkEvntList* dst) {
    if (!wrk || !src || !dst) return;
    ForEach(src, [&](CArticWrkEvnt* e) {
        // Each entry is replaced by the work's event with the same number in mode 0, and entries
        // without one are dropped.
        if (CArticWrkEvnt* linked = wrk->GetEvntInEvntPosArray(e->GetEvntNo(), 0)) dst->AddTail(linked);
    });
}

void CArticWrkUtil::ReLinkEvntList2(CArticWrk* wrk, CArticWrkEvntList* src, CArticWrkEvntList* dst) {
    if (!wrk || !src || !dst) return;
    ForEach(src, [&](CArticWrkEvnt* e) {
        const ULONG n = e->GetEvntNo();
        // In mode 1 a missing number gets a new empty event, which the work's table registers.
        CArticWrkEvnt* linked = wrk->GetEvntInEvntPosArray(n, 1);
        if (!linked) {
            linked = new (std::nothrow) CArticWrkEvnt(nullptr, n);
            if (!linked) return;
            // The table owns a free event through its entry; one it refuses
            // would belong to nobody.
            if (wrk->SetEvntPos(linked) != 0) {
                delete linked;
                return;
            }
        }
        dst->AddTail(linked);
    });
}

// Creates a block event for each non-meta entry at start plus its time, held at 0 or later. The
// result is 1 when nothing was stored, even for a list of meta events alone. A creation error
// returns at once and keeps the events stored before it.
int CArticWrkUtil::StoreEvntList(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* list, INT64 start) {
    if (!wrk || !blk || !list) return 1;
    bool stored = false;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* src = list->GetNext(p);
        if (!src || src->GetStatus() == midi::kMeta) continue;
        CArticWrkEvnt* e = nullptr;
        int rc = CreateWrkEvnt(wrk, blk, &e);
        if (rc != 0) return rc;
        _WRK_EVNT r;
        src->Get(r);
        // Only system exclusive keeps a data block; a pattern note's working
        // record stays behind.
        if (r.Status != midi::kSysEx) {
            r.Data = nullptr;
            r.Len = 0;
        }
        e->Set(r);
        const INT64 t = start + src->GetTime();
        e->SetTime(t < 0 ? 0 : t, 1);
        blk->Sort(e, 1);
        e->SetCreate(1);
        stored = true;
    }
    return stored ? 0 : 1;
}

int CArticWrkUtil::MergeTrkEvnt(CArticWrk* wrk, CArticWrkTrk* trk, int link) {
    if (!wrk || !trk) return 1;
    // The target is the track's block 1. It is created when missing, and a zero result from NewBlk
    // or a null block ends with 1.
    CArticWrkBlk* target = trk->Get(1);
    // Without its block nothing can be merged: that is a failure.
    if (!target && (trk->NewBlk(&target) == 0 || !target)) return 1;
    POSITION tp = wrk->GetHeadPos();
    if (tp) wrk->GetNext(tp);  // the first track is not merged
    while (tp) {
        CArticWrkTrk* from = wrk->GetNext(tp);
        // Only selected tracks are copied.
        if (!from || !from->GetSelTrk()) continue;
        for (POSITION bp = from->GetHeadPos(); bp;) {
            CArticWrkBlk* blk = from->GetNext(bp);
            if (!blk) continue;
            for (POSITION ep = blk->GetHeadPos(); ep;) {
                CArticWrkEvnt* src = blk->GetNext(ep);
                if (!src) continue;
                auto* e = new (std::nothrow) CArticWrkEvnt(target, src->GetEvntNo());
                // A failed allocation returns 1, and the copies made before it stay in the target.
                if (!e) return 1;
                *e = *src;
                // With link set, the source points to its copy and the copy's own link is cleared.
                target->SortBefore(e, 1);
                if (link) {
                    src->SetSeqWrkEvnt(e);
                    e->SetSeqWrkEvnt(nullptr);
                }
            }
        }
    }
    return 0;
}

// An event takes the number of its linked event, but only when that event belongs to wrk. Events
// without a link keep their number.
int CArticWrkUtil::UpdateEvntNoByArticSuite(CArticWrk* wrk, CArticWrk* /*other*/, CArticWrkEvntList* list) {
    if (!wrk || !list) return 1;
    ForEach(list, [&](CArticWrkEvnt* e) {
        CArticWrkEvnt* linked = e->GetSeqWrkEvnt();
        if (linked && WrkOf(linked) == wrk) e->SetEvntNo(linked->GetEvntNo());
    });
    return 0;
}

// ---- Delete and clear

namespace {

// The entry is removed before the event is freed.
void Destroy(CArticWrkEvntList* list, POSITION at, CArticWrkEvnt* e) {
    list->RemoveAt(at);
    // An event of a block loses the place it had in that list.
    if (e->GetPosEvnt() == at) e->SetPosEvnt(nullptr);
    delete e;
}

}  // namespace

int CArticWrkUtil::DelEvntList(CArticWrkEvntList* list, INT64 from, INT64 to, BYTE status, BYTE number,
                              POSITION near) {
    // Deletes the matching events of the inclusive span [from, to].
    if (!list) return 1;
    auto doomed = [&](const CArticWrkEvnt* e) {
        return e && Matches(e, status, number) && e->GetTime() >= from && e->GetTime() <= to;
    };
    if (!near) {
        for (POSITION p = list->GetHeadPosition(); p;) {
            POSITION at = p;
            CArticWrkEvnt* e = list->GetNext(p);
            if (doomed(e)) Destroy(list, at, e);
        }
        return 0;
    }
    // In a list in time order the span's events stand together: the walk
    // from near meets them all and stops after them. The checked-cache mode
    // looks that the whole list holds none afterwards.
    for (POSITION p = FirstLater(list, from, false, near); p;) {
        POSITION at = p;
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        if (e->GetTime() > to) break;
        if (doomed(e)) Destroy(list, at, e);
    }
    if constexpr (cachecheck::kOn) {
        // The counter is shared by every call, and Due decides from it and the list size when the
        // full scan runs.
        static unsigned s_spanChecks = 0;
        if (cachecheck::Due(s_spanChecks, size_t(list->GetCount()))) {
            bool left = false;
            for (POSITION p = list->GetHeadPosition(); p && !left;) left = doomed(list->GetNext(p));
            cachecheck::Expect(!left, "DelEvntList (the events of a span, found from near)");
        }
    }
    return 0;
}

// Every event is freed but its entry stays as null, which is why Repeat calls RemoveAll right
// after.
void CArticWrkUtil::DelEvntList(CArticWrkEvntList* list) {
    if (!list) return;
    for (POSITION p = list->GetHeadPosition(); p;) {
        POSITION at = p;
        CArticWrkEvnt* e = list->GetNext(p);
        // The entry stays for the caller to empty; it must not point at freed memory.
        list->SetAt(at, nullptr);
        delete e;
    }
}

// Events are freed from the tail until pos is the tail, so pos's event and everything before it
// stay. A pos that never becomes the tail empties the whole list.
void CArticWrkUtil::DelEvntList(CArticWrkEvntList* list, POSITION pos) {
    if (!list || !pos) return;
    while (!list->IsEmpty() && list->GetTailPosition() != pos) {
        POSITION at = list->GetTailPosition();
        CArticWrkEvnt* e = list->GetAt(at);
        list->RemoveAt(at);
        delete e;
    }
}

void CArticWrkUtil::ClearEvntList(CArticWrkEvntList* list) {
    // The entries are dropped without freeing their events.
    if (list) list->RemoveAll();
}

// Entries are BYTE objects such as AddNoteList allocates. Each one is freed and its entry set to
// null, not removed.
void CArticWrkUtil::DelObList(CObList* list) {
    if (!list) return;
    for (POSITION p = list->GetHeadPosition(); p;) {
        POSITION at = p;
        delete static_cast<BYTE*>(list->GetNext(p));
        list->SetAt(at, nullptr);
    }
}

int CArticWrkUtil::AddNoteList(CObList* list, BYTE value) {
    if (!list) return 1;
    // The result is 1 when the list is null or the allocation fails.
    auto* item = new (std::nothrow) BYTE(value);
    if (!item) return 1;
    list->AddTail(item);
    return 0;
}

void CArticWrkUtil::ClearEvntLevel(_WRK_EVNT& rec) {
    rec.Post2 = 0;
    rec.Post3 = 0;
}

// ---- Values and times

void CArticWrkUtil::MagEvnt(CArticWrkEvnt* evnt, double mag, BYTE type) {
    // A factor of exactly 1.0 changes nothing, so no work is done.
    if (!evnt || mag == 1.0) return;
    ScaleValue(evnt, mag, 0, type);
}

void CArticWrkUtil::MagEvntList(CArticWrkEvntList* list, WORD mag, BYTE type) {
    if (!list || mag == 100) return;
    ForEach(list, [&](CArticWrkEvnt* e) { ScaleValue(e, mag / 100.0, 0, type); });
}

void CArticWrkUtil::MagEvntList(CArticWrkEvntList* list, WORD mag, WORD randMag, BYTE type) {
    if (!list || (mag == 100 && randMag == 0)) return;
    // One random factor is drawn for the call and applied to every event of the list.
    const double m = RandomFactor(mag, randMag);
    ForEach(list, [&](CArticWrkEvnt* e) { ScaleValue(e, m, 0, type); });
}

void CArticWrkUtil::MagAddEvntList(CArticWrkEvntList* list, INT64 from, INT64 to, WORD mag, short add, BYTE type) {
    if (!list || (mag == 100 && add == 0)) return;
    ForEach(list, [&](CArticWrkEvnt* e) {
        // Only events in [from, to] are changed, and add is applied after the scaling.
        if (e->GetTime() >= from && e->GetTime() <= to) ScaleValue(e, mag / 100.0, add, type);
    });
}

int CArticWrkUtil::MagAddEvntList(CArticWrkEvntList* list, BYTE number, signed char add) {
    if (!list || add == 0) return 0;
    // Pan is scaled around 64 and every other number from zero. Every control change and bend in
    // the list is shifted by add, whatever its controller number.
    const BYTE type = number == midi::kCcPan ? 1 : 0;
    ForEach(list, [&](CArticWrkEvnt* e) { ScaleValue(e, 1.0, add, type); });
    return 0;
}

void CArticWrkUtil::TimeMagEvntList(CArticWrkEvntList* list, WORD mag, INT64 from, INT64 to) {
    if (!list) return;
    // The first non-null event is the origin and keeps its time. Each later event's distance from
    // it is scaled by mag percent and rounded.
    const double m = mag / 100.0;
    const INT64 len = to - from;
    bool haveOrigin = false;
    INT64 origin = 0;
    for (POSITION p = list->GetHeadPosition(); p;) {
        POSITION at = p;
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        if (!haveOrigin) {
            origin = e->GetTime();
            haveOrigin = true;
            continue;
        }
        const INT64 d = DoubleToInt64(double(e->GetTime() - origin) * m + 0.5);
        // An event whose scaled distance exceeds to - from is removed, and freed only if no block
        // owns it. Example: origin 100 with an event at 200 and mag 150 gives d = 150, so the
        // event goes when to - from is 120. At mag 50 the event moves to 150.
        if (d > len) {
            list->RemoveAt(at);
            if (!e->GetOwner()) delete e;
        } else {
            e->SetTime(origin + d, 1);
        }
    }
}

void CArticWrkUtil::ShiftTimeEvntList(CArticWrkEvntList* list, INT64 shift) {
    if (!list) return;
    ForEach(list, [&](CArticWrkEvnt* e) { SetTimeClamped(e, e->GetTime() + shift); });
}

void CArticWrkUtil::DupLastEvntList(CArticWrkEvntList* list, INT64 time, int reset, int centre) {
    // Appends a copy of the tail event at time, and an empty list or a null tail adds nothing.
    if (!list || list->IsEmpty() || !list->GetTail()) return;
    _WRK_EVNT r;
    list->GetTail()->Get(r);
    if (reset) {
        // With reset, a control change goes to 64 when centre is set and to 0 otherwise, and a
        // bend goes to 0.
        if (r.Status == midi::kControlChange) r.Post2 = centre ? 64 : 0;
        if (r.Status == midi::kPitchBend) SetPitchBend(r, 0);
    }
    r.Time = time;
    auto* e = new (std::nothrow) CArticWrkEvnt();
    if (!e) return;
    e->Set(r);
    e->SetCreate(1);
    list->AddTail(e);
}

namespace {

void Repeat(CArticWrkEvntList* list, BYTE status, BYTE number, INT64 from, INT64 to, bool scale, BYTE type,
            WORD mag, WORD randMag) {
    // The matching events become a pattern of copies, and every event of the list is then freed,
    // matching or not. The pattern is laid again every period, the time of its last event, from
    // time 0 up to to - from.
    if (!list || to <= from) return;
    CArticWrkEvntList pattern;
    CArticWrkUtil::CopyEvntList(list, &pattern, status, number);
    CArticWrkUtil::DelEvntList(list);
    list->RemoveAll();
    if (!pattern.IsEmpty() && pattern.GetHead() && pattern.GetTail()) {
        const INT64 period = pattern.GetTail()->GetTime();
        const INT64 len = to - from;
        // A pattern without length would repeat at the same place forever.
        for (INT64 offset = 0; period > 0;) {
            // One random factor is drawn per round.
            const double m = scale ? RandomFactor(mag, randMag) : 1.0;
            bool firstOfRound = true, stop = false;
            for (POSITION p = pattern.GetHeadPosition(); p && !stop;) {
                CArticWrkEvnt* src = pattern.GetNext(p);
                if (!src) continue;
                // A pattern that starts at 0 has its first event fall on the previous round's last
                // event, which is removed and freed so the time is not doubled.
                if (firstOfRound && src->GetTime() == 0 && !list->IsEmpty()) {
                    // The new round's first event takes the seam.
                    delete list->RemoveTail();
                }
                firstOfRound = false;
                const INT64 t = src->GetTime() + offset;
                if (t > len) {
                    stop = true;
                    break;
                }
                CArticWrkEvnt* c = CopyOf(src);
                if (!c) continue;
                c->SetTime(t, 0);
                if (scale) CArticWrkUtil::MagEvnt(c, m, type);
                list->AddTail(c);
            }
            if (stop) break;
            offset += period;
        }
    }
    // The pattern owns its copies, so they are freed and its entries then dropped.
    CArticWrkUtil::DelEvntList(&pattern);
    pattern.RemoveAll();
}

}  // namespace

void CArticWrkUtil::RepEvntList(CArticWrkEvntList* list, BYTE status, BYTE number, BYTE type, WORD mag,
                                WORD randMag, INT64 from, INT64 to) {
    Repeat(list, status, number, from, to, true, type, mag, randMag);
}

void CArticWrkUtil::RepEvntList(CArticWrkEvntList* list, BYTE status, BYTE number, INT64 from, INT64 to) {
    Repeat(list, status, number, from, to, false, 0, 100, 0);
}

namespace {

// Boundary events at a and b, then every matching event of [a, b] weighed by w(time).
template <class W>
int Envelope(CArticWrkEvntList* list, BYTE status, BYTE number, INT64 a, INT64 b, W weight) {
    // Events at a and b are created first, so both ends of the span carry a value before the
    // weighting.
    int rc = CArticWrkUtil::CreateWrkEvnt(list, status, number, a);
    if (rc == 0) rc = CArticWrkUtil::CreateWrkEvnt(list, status, number, b);
    if (rc != 0) return rc;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        // The walk stops at the first event after b, so it relies on the list's time order.
        if (e->GetTime() > b) break;
        if (Matches(e, status, number) && e->GetTime() >= a) WeighValue(e, number, weight(e->GetTime()));
    }
    return 0;
}

}  // namespace

int CArticWrkUtil::AttackEvntList(CArticWrkEvntList* list, BYTE status, BYTE number, INT64 from, INT64 rampEnd,
                                  INT64 limit) {
    // The weight rises linearly from 0 at from to 1 at rampEnd, and events up to limit are
    // weighed. Example: from 0 and rampEnd 100 give 0.5 at time 50.
    if (!list || rampEnd <= from) return 1;
    return Envelope(list, status, number, from, limit,
                    [&](INT64 t) { return double(t - from) / double(rampEnd - from); });
}

int CArticWrkUtil::ReleaseEvntList(CArticWrkEvntList* list, BYTE status, BYTE number, INT64 from, INT64 to,
                                   double level) {
    // The weight falls linearly from level at from to 0 at to. Example: level 1, from 0 and to 100
    // give 0.75 at time 25.
    if (!list || to <= from) return 1;
    return Envelope(list, status, number, from, to,
                    [&](INT64 t) { return (1.0 - double(t - from) / double(to - from)) * level; });
}

int CArticWrkUtil::Calc0SmgEvntList(CArticWrkEvntList* list, BYTE status, BYTE number) {
    if (!list) return 1;
    ForEach(list, [&](CArticWrkEvnt* e) {
        _WRK_EVNT r;
        e->Get(r);
        // Matching control changes go to their neutral value, 64 for pan and 0 otherwise, and
        // bends go to 0.
        if (status == midi::kControlChange && r.Status == midi::kControlChange && r.Post1 == number) {
            r.Post2 = number == midi::kCcPan ? 64 : 0;
        } else if (status == midi::kPitchBend && r.Status == midi::kPitchBend) {
            SetPitchBend(r, 0);
        } else {
            return;
        }
        e->Set(r);
    });
    return 0;
}

// ---- Queries

int CArticWrkUtil::GetFirstTime(CArticWrkEvntList* list, INT64* out) {
    // Finds the smallest event time starting from kWrkNoTime, and out receives that start value
    // when the list is null or empty.
    INT64 first = kWrkNoTime;
    bool ok = list && !list->IsEmpty();
    if (ok) {
        for (POSITION p = list->GetHeadPosition(); p;) {
            CArticWrkEvnt* e = list->GetNext(p);
            // A null entry ends the walk and makes the call report an error, though out still gets
            // the minimum found so far.
            if (!e) {
                ok = false;
                break;
            }
            if (e->GetTime() < first) first = e->GetTime();
        }
    }
    if (out) *out = first;
    if (ok) return 0;
    return ReportErr(kPhase1, "最も早いｲﾍﾞﾝﾄの開始時刻をGETできません。", "CArticWrkUtil::GetFirstTime", "");
}

INT64 CArticWrkUtil::GetFirstTime(CArticWrkEvntList* list) {
    INT64 first = kWrkNoTime;
    // The same minimum without reporting, with null entries skipped.
    if (list) ForEach(list, [&](CArticWrkEvnt* e) { first = e->GetTime() < first ? e->GetTime() : first; });
    return first;
}

int CArticWrkUtil::GetNoteTimeRange(CArticWrkEvntList* list, INT64* start, INT64* end) {
    if (!list) return 1;
    bool anyNote = false, haveSod = false, haveEod = false;
    INT64 s = 0, e = 0, sod = 0, eod = 0;
    ForEach(list, [&](CArticWrkEvnt* ev) {
        if (IsNote(ev)) {
            // start is the earliest note start and end the latest note end. SOD and EOD markers
            // override them, and the last marker of each kind wins.
            if (!anyNote || ev->GetTime() < s) s = ev->GetTime();
            if (!anyNote || EndOf(ev) > e) e = EndOf(ev);
            anyNote = true;
        } else if (IsMarker(ev, "SOD")) {
            sod = ev->GetTime();
            haveSod = true;
        } else if (IsMarker(ev, "EOD")) {
            eod = ev->GetTime();
            haveEod = true;
        }
    });
    // The result is 1 with neither a note nor an EOD marker. With only an EOD marker, start is 0.
    if (!anyNote && !haveEod) return 1;
    if (haveSod) s = sod;
    if (haveEod) e = eod;
    if (start) *start = s;
    if (end) *end = e;
    return 0;
}

int CArticWrkUtil::GetEvnt(CArticWrkEvntList* list, int selector, CArticWrkEvnt** out) {
    if (!list || selector < 0 || selector > 3) return 1;
    CArticWrkEvnt* best = nullptr;
    ForEach(list, [&](CArticWrkEvnt* e) {
        if (!best) {
            best = e;
            return;
        }
        // Selector 0 picks the earliest time, 1 the latest, 2 the smallest Post1 and 3 the
        // largest. On a tie the first in list order stays, and an empty list returns 1.
        switch (selector) {
        case 0: if (e->GetTime() < best->GetTime()) best = e; break;
        case 1: if (e->GetTime() > best->GetTime()) best = e; break;
        case 2: if (e->GetPost1() < best->GetPost1()) best = e; break;
        default: if (e->GetPost1() > best->GetPost1()) best = e; break;
        }
    });
    if (!best) return 1;
    if (out) *out = best;
    return 0;
}

INT64 CArticWrkUtil::GetEvntNoteOnMaxInterval(CArticWrkEvntList* list) {
    INT64 result = INT64_MIN;
    if (list) ForEach(list, [&](CArticWrkEvnt* e) {
        INT64 v = 0;
        // The largest 8-byte field at offset 24 among notes is kept, and the result is INT64_MIN
        // when no note carries one.
        if (IsNote(e) && ArpgField(e, 24, &v) && v > result) result = v;
    });
    return result;
}

INT64 CArticWrkUtil::GetEvntNoteOffMinInterval(CArticWrkEvntList* list) {
    INT64 result = kWrkNoTime;
    if (list) ForEach(list, [&](CArticWrkEvnt* e) {
        INT64 v = 0;
        // The smallest field at offset 32 is kept, and the result is kWrkNoTime when none is
        // found.
        if (IsNote(e) && ArpgField(e, 32, &v) && v < result) result = v;
    });
    return result;
}

int CArticWrkUtil::IsCopyEvnt(CArticWrkEvnt* evnt, ULONG channel, ULONG port) {
    if (!evnt) return 0;
    const BYTE status = evnt->GetStatus();
    // Both status spans are inclusive, and the | 0x0F covers all 16 channels of the upper status.
    if ((status >= midi::kPackedNrpn && status <= (midi::kPackedVoice | 0x0F)) || (status >= midi::kControlChange && status <= (midi::kProgramChange | 0x0F))) return 1;
    if (status != midi::kSysEx) return 0;
    const BYTE* data = nullptr;
    const ULONG len = evnt->GetSys(&data);
    if (!data || len < 7) return 0;
    // Only system exclusive with this fixed four-byte header and at least 7 bytes of data is
    // considered.
    if (data[0] != 0x43 || data[1] != 0x10 || data[2] != 0x4C || (data[3] != 0x08 && data[3] != 0x0A)) return 0;
    // data[4] must equal channel + 16*port. Example: channel 3 on port 1 needs 19.
    return uint64_t(channel) + 16u * uint64_t(port) == data[4] ? 1 : 0;
}
