// Event edits of the song document, the conductor clean-up that runs when an
// undo step closes, and the event readers.
#include <algorithm>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "host/PhrasorDoc.h"

namespace {

// Where an event at `time` goes in the list: after the last event (other than
// `skip`) whose time is not later; null for the head.
POSITION EventInsertionPoint(const CSongEventList& events, INT64 time, POSITION skip) {
    // Walks from the tail so that the new event goes after every event of equal time. For example,
    // with times 0, 10, 10, 20, a time of 10 returns the second 10 and a time of 5 returns the 0.
    // `skip` leaves out the node being moved, so it cannot be its own neighbour.
    for (POSITION pos = events.GetTailPosition(); pos;) {
        POSITION at = pos;
        const CSongEvent* event = events.GetPrev(pos);
        if (at != skip && event->GetTime() <= time) return at;
    }
    // Null when the list is empty or every other event is later; the caller then adds at the head.
    return nullptr;
}

// Points the info at a clamped copy of its tempo (the caller's bytes stay as they are).
void ClampTempoOf(SongEventInfo& info, BYTE (&storage)[4]) {
    // `info.Bytes` then points into the caller's array, so that array must stay in scope until the
    // info has been copied by SetInfo.
    PutTempo(ClampTempo(TempoOfEvent(info)), storage);
    info.Bytes = storage;
}

bool SameEventExtended(const SongEventInfo& a, const SongEventInfo& b) {
    // Only the six extended fields are compared; time, kind and data are ignored.
    return a.Extra0 == b.Extra0 && a.Extra1 == b.Extra1 && a.Extra2 == b.Extra2 && a.Extra3 == b.Extra3 &&
           a.Extra4 == b.Extra4 && a.Extra5 == b.Extra5;
}

// A default-constructed SongEventInfo supplies the reference values.
bool HasDefaultExtended(const SongEventInfo& info) { return SameEventExtended(info, SongEventInfo()); }

void ResetExtended(SongEventInfo& info) {
    const SongEventInfo defaults;
    info.Extra0 = defaults.Extra0;
    info.Extra1 = defaults.Extra1;
    info.Extra2 = defaults.Extra2;
    info.Extra3 = defaults.Extra3;
    info.Extra4 = defaults.Extra4;
    info.Extra5 = defaults.Extra5;
}

// The bar of a time signature in ticks; 0 when it has none.
INT64 BarLengthOf(const SongEventInfo& meter) {
    // The numerator is multiplied by a whole note and shifted right by `power`. For example, 3/4
    // (Bytes[1] 3, power 2) gives three quarters of SONG_TICKS_PER_WHOLE. A power of 32 or more
    // gives 0.
    const BYTE power = meter.Bytes[2];
    if (power >= 32) return 0;
    return (INT64(meter.Bytes[1]) * SONG_TICKS_PER_WHOLE) >> power;
}

// Items that carry no extra data leave W4 and W5 at 0.
UndoWords EventWords(POSITION track, POSITION block, POSITION event, UndoWord w4 = 0, UndoWord w5 = 0) {
    UndoWords words;
    words.W1 = PosWord(track);
    words.W2 = PosWord(block);
    words.W3 = PosWord(event);
    words.W4 = w4;
    words.W5 = w5;
    return words;
}

}  // namespace

CPhrasorDoc::ConductorEvent CPhrasorDoc::ConductorKindOf(POSITION track, const SongEventInfo& info) const {
    // Only events on the conductor track get a kind. Meter is tested before tempo, and tempo
    // before key.
    if (!IsConductor(track)) return ConductorEvent::None;
    if (IsTimeSignatureEvent(info)) return ConductorEvent::Meter;
    if (IsTempoEvent(info)) return ConductorEvent::Tempo;
    if (IsKeySignatureEvent(info)) return ConductorEvent::Key;
    return ConductorEvent::None;
}

void CPhrasorDoc::MarkConductorChange(ConductorEvent kind) {
    switch (kind) {
        // Bits only accumulate with |=; nothing here clears them.
        case ConductorEvent::Meter: m_EditFlags |= EDIT_METER_CHANGED; break;
        case ConductorEvent::Tempo: m_EditFlags |= EDIT_TEMPO_CHANGED; break;
        case ConductorEvent::Key: m_EditFlags |= EDIT_KEY_CHANGED; break;
        case ConductorEvent::None: break;
    }
}

const GUID& CPhrasorDoc::HintGuidOf(ConductorEvent kind) {
    switch (kind) {
        case ConductorEvent::Meter: return HINT_METER_CHANGED;
        case ConductorEvent::Tempo: return HINT_TEMPO_CHANGED;
        case ConductorEvent::Key: return HINT_KEY_CHANGED;
        case ConductorEvent::None: break;
    }
    // None falls through to the general song hint.
    return HINT_SONG_CHANGED;
}

// ------------------------------------------------------------ edits

POSITION CPhrasorDoc::InsertEvent(POSITION track, POSITION block, const SongEventInfo& info, int resetExtended,
                                  DWORD flags) {
    // Order: checks, tempo clamp, time raised to 0, list insertion, then undo record. An undo
    // failure takes the event back out and deletes it, so the list ends as it began.
    if (!CanEdit()) return nullptr;
    CBlock* owner = BlockAt(track, block);
    if (!owner) return nullptr;
    if (owner->IsLink()) {
        Refuse(EDIT_REFUSED_LINK_BLOCK);
        return nullptr;
    }
    SongEventInfo next = info;
    // Must outlive `next` until SetInfo below has copied it.
    BYTE tempo[4];
    if (IsTempoEvent(next)) {
        if (m_TempoLocked) {
            Refuse(EDIT_REFUSED_PROTECTED);
            return nullptr;
        }
        ClampTempoOf(next, tempo);
    }
    next.Time = std::max<INT64>(next.Time, 0);
    std::unique_ptr<CSongEvent> event(new (std::nothrow) CSongEvent());
    // SetInfo receives 0 when the caller asks for the extended fields to be reset, and 1
    // otherwise.
    if (!event || !event->SetInfo(next, resetExtended ? 0 : 1)) return nullptr;
    POSITION pos = owner->InsertEvent(event.get());
    if (!pos) return nullptr;
    // The block's list holds the event from here on.
    CSongEvent* added = event.release();
    if (!AddUndoItem(UNDO_INSERT_EVENT, EventWords(track, block, pos))) {
        owner->RemoveEvent(pos);
        delete added;
        return nullptr;
    }
    if (flags & EDIT_SELECT_NEW) SelectEvent(track, block, pos);
    const ConductorEvent kind = ConductorKindOf(track, added->GetInfo());
    MarkConductorChange(kind);
    Notify(HintGuidOf(kind), HINT_LEVEL_EVENT, HINT_CODE_INSERTED, track, block, pos);
    // Runs last, after the views have been told.
    GrowBlockForEvent(track, block, owner, added);
    return pos;
}

int CPhrasorDoc::RemoveEvent(POSITION track, POSITION block, POSITION event, int force) {
    // Returns 1 on removal, and also when an opening conductor event is kept. Returns 0 on any
    // other refusal or failure. `force` skips only the time-0 rule.
    if (!CanEdit() || !event) return 0;
    CBlock* owner = BlockAt(track, block);
    if (!owner) return 0;
    if (owner->IsLink()) {
        Refuse(EDIT_REFUSED_LINK_BLOCK);
        return 0;
    }
    if (!owner->HoldsEvent(event)) return 0;
    CSongEvent* object = owner->GetEventList().GetAt(event);
    const SongEventInfo& info = object->GetInfo();
    const ConductorEvent kind = ConductorKindOf(track, info);
    // The song's opening meter and tempo stay unless the clean-up itself removes them.
    if (!force && (kind == ConductorEvent::Meter || kind == ConductorEvent::Tempo) && info.Time == 0) {
        Refuse(EDIT_KEPT_CONDUCTOR_TIME0);
        // Reported as 1 although the event stays.
        return 1;
    }
    // Tested after the time-0 rule, so a locked opening tempo reports the time-0 refusal.
    if (IsTempoEvent(info) && m_TempoLocked) {
        Refuse(EDIT_REFUSED_PROTECTED);
        return 0;
    }
    // The undo item is written before the list changes. If the side list cannot grow,
    // DropLastUndoItem takes the item back and nothing has moved.
    if (!AddUndoItem(UNDO_REMOVE_EVENT, EventWords(track, block, event))) return 0;
    POSITION side = nullptr;
    try {
        // The event object is not deleted; it lives on in m_RemovedEvents.
        side = m_RemovedEvents.AddTail(object);
    } catch (const std::bad_alloc&) {
        DropLastUndoItem();
        return 0;
    }
    owner->RemoveEvent(event);
    // The old position is remapped to the object's place in the side list, which is also passed to
    // the views below.
    RemapEventPosition(event, side);
    UnselectEvent(event);
    MarkConductorChange(kind);
    Notify(HintGuidOf(kind), HINT_LEVEL_EVENT, HINT_CODE_REMOVED, track, block, event, nullptr, nullptr, side);
    return 1;
}

POSITION CPhrasorDoc::ReplaceEvent(POSITION track, POSITION block, POSITION event, const SongEventInfo& info,
                                   int resetExtended) {
    if (!CanEdit() || !event) return nullptr;
    CBlock* owner = BlockAt(track, block);
    if (!owner) return nullptr;
    if (owner->IsLink()) {
        Refuse(EDIT_REFUSED_LINK_BLOCK);
        return nullptr;
    }
    if (!owner->HoldsEvent(event)) return nullptr;
    CSongEvent* object = owner->GetEventList().GetAt(event);
    const SongEventInfo& old = object->GetInfo();
    SongEventInfo next = info;
    next.Time = std::max<INT64>(next.Time, 0);
    const bool conductor = IsConductor(track);
    const bool oldTempo = IsTempoEvent(old);
    const bool newTempo = IsTempoEvent(next);
    ConductorEvent kind = ConductorEvent::None;
    BYTE tempo[4];
    // The first matching branch sets the kind, so a conductor meter on either side wins over
    // tempo. A time-0 conductor event may be replaced only at time 0.
    if (conductor && (IsTimeSignatureEvent(old) || IsTimeSignatureEvent(next))) {
        if (old.Time == 0 && next.Time != 0) {
            Refuse(EDIT_KEPT_CONDUCTOR_TIME0);
            return nullptr;
        }
        kind = ConductorEvent::Meter;
    } else if (oldTempo || newTempo) {
        if (m_TempoLocked) {
            Refuse(EDIT_REFUSED_PROTECTED);
            return nullptr;
        }
        // The tempo lock holds on any track; the time-0 rule holds on the conductor track only.
        if (conductor && old.Time == 0 && next.Time != 0) {
            Refuse(EDIT_KEPT_CONDUCTOR_TIME0);
            return nullptr;
        }
        // Only the new info is clamped; an old tempo changed to another event needs no clamp.
        if (newTempo) ClampTempoOf(next, tempo);
        if (conductor) kind = ConductorEvent::Tempo;
    } else if (conductor && (IsKeySignatureEvent(old) || IsKeySignatureEvent(next))) {
        kind = ConductorEvent::Key;
    }

    const INT64 oldTime = old.Time;
    const bool timeChanged = next.Time != oldTime;
    const bool take = resetExtended == EDIT_EXTENDED_TAKE;
    const bool extendedChanged = take ? !SameEventExtended(next, old) : resetExtended && !HasDefaultExtended(old);
    // KEEP carries the old extended fields over, TAKE keeps the caller's, and any other value
    // resets them to defaults.
    if (resetExtended == EDIT_EXTENDED_KEEP) {
        next.Extra0 = old.Extra0;
        next.Extra1 = old.Extra1;
        next.Extra2 = old.Extra2;
        next.Extra3 = old.Extra3;
        next.Extra4 = old.Extra4;
        next.Extra5 = old.Extra5;
    } else if (!take) {
        ResetExtended(next);
    }

    // The record keeps the event as it was.
    std::unique_ptr<CSongEvent> copy(new (std::nothrow) CSongEvent());
    // The copy is made before the undo item, so a failed allocation returns with no record
    // written.
    if (!copy || !copy->SetInfo(old, 1)) return nullptr;
    // A time change is recorded as a move carrying the old time in W4. Either kind carries the
    // copy's address in W5.
    const LONG undoKind = timeChanged ? UNDO_MOVE_EVENT : UNDO_CHANGE_EVENT;
    if (!AddUndoItem(undoKind, EventWords(track, block, event, TimeWord(oldTime), reinterpret_cast<UndoWord>(copy.get()))))
        return nullptr;
    const CSongEvent* before = copy.release();  // owned by the undo item now

    POSITION pos = event;
    {
        // The lock is held while both the info and the list node change.
        CSingleLock lock(&m_ListSection, true);
        if (!object->SetInfo(next, 1)) {
            DropLastUndoItem();
            return nullptr;
        }
        if (timeChanged) {
            // The new place is taken before the old node goes, so that a failure changes nothing.
            POSITION after = EventInsertionPoint(owner->GetEventList(), next.Time, event);
            // A null insertion point puts the node at the head.
            POSITION moved = after ? owner->InsertEventAfter(after, object) : owner->AddEventHead(object);
            if (!moved) {
                // Puts the old info back from the saved copy before the record is dropped.
                object->SetInfo(before->GetInfo(), 1);
                DropLastUndoItem();
                return nullptr;
            }
            // The old node goes only once the new one exists.
            owner->RemoveEvent(event);
            pos = moved;
        }
    }
    if (timeChanged) {
        // Runs outside the lock; only a moved event has a new position.
        RemapEventPosition(event, pos);
        RekeyEvent(event, pos);
    }
    MarkConductorChange(kind);
    DWORD code = HINT_CODE_EVENT_CHANGED;
    if (timeChanged) code |= HINT_CHANGED_TIME;
    if (extendedChanged) code |= HINT_CHANGED_EXTENDED;
    // Carries both the old and the new position.
    Notify(HintGuidOf(kind), HINT_LEVEL_EVENT, code, track, block, event, track, block, pos);
    GrowBlockForEvent(track, block, owner, object);
    return pos;
}

// ------------------------------------------------------------ conductor clean-up

int CPhrasorDoc::NormalizeMeters() {
    // Works only on the first block of the first track. An empty song counts as done (1).
    POSITION track = m_TrackList.GetHeadPosition();
    if (!track) return 1;
    const CBlockList& blocks = m_TrackList.GetAt(track)->GetBlockList();
    POSITION block = blocks.GetHeadPosition();
    if (!block) return 1;
    const CSongEventList& events = blocks.GetAt(block)->GetEventList();

    // One meter per time: the last in the list stays.
    std::set<INT64> seen;
    // Walks from the tail: `insert` fails for a time already seen, so the earlier duplicates in
    // the list are removed, with force. `pos` has already stepped back before `at` is removed.
    for (POSITION pos = events.GetTailPosition(); pos;) {
        POSITION at = pos;
        const SongEventInfo& info = events.GetPrev(pos)->GetInfo();
        if (!IsTimeSignatureEvent(info) || seen.insert(info.Time).second) continue;
        if (!RemoveEvent(track, block, at, 1)) return 0;
    }

    // Every meter on a bar line of the meter before it.
    std::vector<POSITION> meters;
    // Positions are gathered first. Each one is replaced at most once, in list order, before any
    // later one is read.
    for (POSITION pos = events.GetHeadPosition(); pos;) {
        POSITION at = pos;
        if (IsTimeSignatureEvent(events.GetNext(pos)->GetInfo())) meters.push_back(at);
    }
    INT64 stateTime = 0;
    // Before the first meter, one bar is a whole note.
    INT64 bar = SONG_TICKS_PER_WHOLE;
    for (POSITION at : meters) {
        SongEventInfo info = events.GetAt(at)->GetInfo();
        const INT64 ownBar = BarLengthOf(info);
        INT64 time = info.Time;
        if (time != 0) {
            // A previous meter with no bar length stops the clean-up as a failure.
            if (bar <= 0) return 0;
            // 128-bit arithmetic keeps the difference from overflowing.
            const __int128 d = __int128(time) - stateTime;
            if (d % bar != 0) {
                // With a previous meter at 0 and a bar of 1920, a meter at 2500 goes back to 1920.
                // A meter at 1000 (less than a bar away) goes forward to 1920.
                const __int128 snapped = d >= bar ? stateTime + (d / bar) * bar : __int128(stateTime) + bar;
                info.Time = ClampSongTime(snapped);
                if (!ReplaceEvent(track, block, at, info, 0)) return 0;
                time = info.Time;
            }
        }
        stateTime = time;
        bar = ownBar;
    }
    return 1;
}

// With `direct`, duplicates are unlinked and deleted without undo records or hints. Otherwise they
// go through RemoveEvent with force.
int CPhrasorDoc::RemoveDuplicateTempos(int direct) {
    POSITION track = m_TrackList.GetHeadPosition();
    if (!track) return 1;
    const CBlockList& blocks = m_TrackList.GetAt(track)->GetBlockList();
    POSITION block = blocks.GetHeadPosition();
    if (!block) return 1;
    CBlock* owner = blocks.GetAt(block);
    const CSongEventList& events = owner->GetEventList();
    // Walking back through a block in time order, a tempo time seen before is
    // the last one seen; the set is needed only for a block out of order.
    std::vector<INT64> seenInOrder;
    std::set<INT64> seen;
    bool inOrder = true;
    // True for the first time of a tempo time seen from the tail. Times 30, 20, 20 give true,
    // true, false. A time later than the last one seen switches to the set, which is first seeded
    // with every earlier time.
    const auto firstAt = [&](INT64 time) {
        if (inOrder) {
            if (seenInOrder.empty() || time < seenInOrder.back()) {
                seenInOrder.push_back(time);
                return true;
            }
            if (time == seenInOrder.back()) return false;
            inOrder = false;
            seen.insert(seenInOrder.begin(), seenInOrder.end());
        }
        return seen.insert(time).second;
    };
    for (POSITION pos = events.GetTailPosition(); pos;) {
        POSITION at = pos;
        CSongEvent* event = events.GetPrev(pos);
        if (!IsTempoEvent(event->GetInfo()) || firstAt(event->GetTime())) continue;
        if (direct) {
            owner->RemoveEvent(at);
            // The event's node is gone from the list, so the object is freed here.
            delete event;
        } else if (!RemoveEvent(track, block, at, 1)) {
            return 0;
        }
    }
    return 1;
}

// ------------------------------------------------------------ readers

bool CPhrasorDoc::GetEventInfo(POSITION track, POSITION block, POSITION event, SongEventInfo* out, int absolute) const {
    INT64 start = 0;
    // Fills `start` with the shown block's start, which `absolute` adds to the time.
    const CBlock* shown = EventBlockOf(track, block, &start);
    // A null `out` makes the call fail, unlike ReadEvent.
    if (!shown || !shown->HoldsEvent(event) || !out) return false;
    *out = shown->GetEventList().GetAt(event)->GetInfo();
    if (absolute) out->Time = AddSongTime(out->Time, start);
    return true;
}

POSITION CPhrasorDoc::FirstEventPosition(POSITION track, POSITION block) const {
    const CBlock* shown = EventBlockOf(track, block, nullptr);
    return shown ? shown->GetEventList().GetHeadPosition() : nullptr;
}

POSITION CPhrasorDoc::LastEventPosition(POSITION track, POSITION block) const {
    const CBlock* shown = EventBlockOf(track, block, nullptr);
    return shown ? shown->GetEventList().GetTailPosition() : nullptr;
}

bool CPhrasorDoc::ReadEvent(POSITION track, POSITION block, POSITION* pos, SongEventInfo* out, int absolute,
                            bool forward) const {
    INT64 start = 0;
    const CBlock* shown = EventBlockOf(track, block, &start);
    // `*pos` is stepped to the next or previous node (null past the end), and the event read is
    // the one it pointed to before.
    if (!shown || !pos || !shown->HoldsEvent(*pos)) return false;
    const CSongEventList& events = shown->GetEventList();
    const CSongEvent* event = forward ? events.GetNext(*pos) : events.GetPrev(*pos);
    shown->NoteLiveEvent(*pos);  // the reader asks about it next
    if (out) {
        *out = event->GetInfo();
        if (absolute) out->Time = AddSongTime(out->Time, start);
    }
    return true;
}

bool CPhrasorDoc::ReadNextEvent(POSITION track, POSITION block, POSITION* pos, SongEventInfo* out, int absolute) const {
    // Steps forward; ReadPrevEvent below steps back.
    return ReadEvent(track, block, pos, out, absolute, true);
}

bool CPhrasorDoc::ReadPrevEvent(POSITION track, POSITION block, POSITION* pos, SongEventInfo* out, int absolute) const {
    return ReadEvent(track, block, pos, out, absolute, false);
}
