// Room before the first note: after a channel was written back, the set-up
// events the engine put right before the converted block's first note
// (program and bank selection, parameter messages, a system-on exclusive)
// must lie far enough before it for a keyboard to take them in. Times here
// are absolute song ticks (block start + event time).
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "host/PhrasorDoc.h"
#include "platform/MidiNumbers.h"

namespace {

constexpr INT64 SYSTEM_ON_CLOCK = 500000;  // 50 ms in 100-nanosecond units
constexpr INT64 SYSTEM_ON_ENGINE_TICKS = 25;
constexpr int MAX_BAR_SHIFTS = 480;
constexpr BYTE KV_SYSTEM_ON[] = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E};

bool IsNote(const SongEventInfo& e) { return e.Kind == MPEVENT_KIND_NOTE; }

bool IsNoteOn(const SongEventInfo& e) { return IsNote(e) && e.Length == 0 && e.Data2 != 0; }

bool IsLyric(const SongEventInfo& e) {
    return e.Kind == MPEVENT_KIND_META && e.Length >= 1 && e.Bytes && e.Bytes[0] == midi::kMetaLyric;
}

bool IsKvSystemOn(const SongEventInfo& e) {
    return e.Kind == MPEVENT_KIND_SYSEX && e.Length > sizeof KV_SYSTEM_ON && e.Bytes &&
           std::memcmp(e.Bytes, KV_SYSTEM_ON, sizeof KV_SYSTEM_ON) == 0;
}

bool IsGmSystemOn(const SongEventInfo& e) {
    return e.Kind == MPEVENT_KIND_SYSEX && e.Length > 4 && e.Bytes && e.Bytes[0] == 0x7E && e.Bytes[2] == 0x09 &&
           e.Bytes[3] == 0x01;
}

// Whether a copy of the event made by its record (as an event taken out and
// inserted again is) equals it: a short event has no data, an event with data
// nothing in the short fields, and a tempo is clamped on insertion.
bool CopiesUnchanged(const CSongEvent& event) {
    const SongEventInfo& e = event.GetInfo();
    if (IsTempoEvent(e)) return false;
    if (IsShortSongKind(e.Kind)) return e.Length == 0 && !e.Bytes && !event.GetDataHandle();
    if (!IsVariableSongKind(e.Kind)) return false;
    return e.Data1 == 0 && e.Data2 == 0 && e.Data3 == 0 && e.Data4 == 0 && e.Duration == 0 &&
           (e.Length > 0) == (e.Bytes != nullptr);
}

// What the engine writes to set a voice up: its bank and program, a parameter
// (an RPN or NRPN run, or an exclusive), a system-on. A song's volume,
// expression, bend or text is none of these.
bool IsVoiceSetup(const SongEventInfo& e) {
    switch (e.Kind) {
    case MPEVENT_KIND_PROGRAM:
    case MPEVENT_KIND_VOICE:
    case MPEVENT_KIND_RPN:
    case MPEVENT_KIND_NRPN:
    case MPEVENT_KIND_SYSEX:
    case MPEVENT_KIND_SYSEX_CONT:
        return true;
    case MPEVENT_KIND_CONTROL:
        return e.Data1 == midi::kCcBankMsb || e.Data1 == midi::kCcBankLsb || midi::IsParamCc(e.Data1);
    default:
        return false;
    }
}

// The conductor's opening meter, key and tempo keep their place.
bool IsOpeningConductorEvent(const SongEventInfo& e) {
    return e.Time == 0 && (IsTimeSignatureEvent(e) || IsKeySignatureEvent(e) || IsTempoEvent(e));
}

}  // namespace

INT64 CPhrasorDoc::FirstNoteTime(POSITION track, POSITION block) const {
    if (!track || !block) return SONG_TIME_ABSENT;
    SongEventInfo e;
    for (POSITION pos = FirstEventPosition(track, block); pos;) {
        if (!ReadNextEvent(track, block, &pos, &e, 1)) break;
        if (IsNote(e)) return e.Time;
    }
    return SONG_TIME_ABSENT;
}

bool CPhrasorDoc::VoiceSetupBetween(POSITION track, POSITION block, INT64 after, INT64 upTo) const {
    SongEventInfo e;
    for (POSITION p = FirstEventPosition(track, block); p;) {
        if (!ReadNextEvent(track, block, &p, &e, 1)) break;
        if (IsNote(e) && e.Time > upTo && e.Data2 != 0) break;
        if (e.Time > after && e.Time <= upTo && IsVoiceSetup(e)) return true;
    }
    return false;
}

bool CPhrasorDoc::FindSetupEvent(POSITION track, POSITION block, INT64 time, SongEventInfo* info,
                                 POSITION* pos) const {
    bool found = false;
    SongEventInfo e;
    for (POSITION p = FirstEventPosition(track, block); p;) {
        const POSITION at = p;
        if (!ReadNextEvent(track, block, &p, &e, 1)) break;
        if (IsNote(e)) {
            if (e.Time > time && e.Data2 != 0) break;
            continue;
        }
        if (e.Time > time) continue;
        found = true;
        if (info) *info = e;
        if (pos) *pos = at;
    }
    return found;
}

// The group is the run of set-up events ending at `setup` in which no two
// neighbours (note-ons and lyrics between them ignored) lie more than
// `distance` apart; it can move when there is free time before it.
bool CPhrasorDoc::FindMovableGroup(POSITION track, POSITION block, POSITION setup, INT64 distance,
                                   POSITION* start) const {
    SongEventInfo e;
    if (!setup || !GetEventInfo(track, block, setup, &e, 1)) return false;
    POSITION first = setup;
    INT64 firstTime = e.Time;
    POSITION p = setup;
    ReadPrevEvent(track, block, &p, nullptr, 1);
    if (!p) {
        *start = setup;
        return true;
    }
    while (p) {
        const POSITION at = p;
        if (!ReadPrevEvent(track, block, &p, &e, 1)) return false;
        if (IsNoteOn(e) || IsLyric(e)) continue;
        if (__int128(firstTime) - e.Time > distance) {
            *start = first;
            return true;
        }
        first = at;
        firstTime = e.Time;
    }
    const POSITION head = FirstEventPosition(track, block);
    if (!head || !GetEventInfo(track, block, head, &e, 1)) return false;
    if (e.Time > distance) {
        *start = head;
        return true;
    }
    return false;
}

void CPhrasorDoc::EventsShiftedInPlace(POSITION track, POSITION block, CBlock* owner,
                                       const std::vector<POSITION>& events) {
    // As when each was taken out and put back: not selected, the block grown
    // to each in turn, the views told of each.
    const bool selected = !m_SelectedEvents.empty();
    for (POSITION at : events) {
        if (selected) UnselectEvent(at);
        Notify(HINT_SONG_CHANGED, HINT_LEVEL_EVENT, HINT_CODE_EVENT_CHANGED | HINT_CHANGED_TIME, track, block, at, track,
               block, at);
        GrowBlockForEvent(track, block, owner, owner->GetEventList().GetAt(at));
    }
}

bool CPhrasorDoc::ShiftEventRun(POSITION track, POSITION block, const std::vector<POSITION>& events, INT64 shift) {
    if (events.empty() || shift <= 0 || !CanEdit() || IsConductor(track)) return false;
    CBlock* owner = BlockAt(track, block);
    if (!owner || owner->IsLink() || !owner->HoldsEvent(events.front())) return false;
    // The events must be a run of the list, each one that a copy at its new
    // time would give back unchanged (an insertion makes a time below 0 0).
    const CSongEventList& list = owner->GetEventList();
    POSITION pos = events.front();
    for (POSITION at : events) {
        if (pos != at) return false;
        const CSongEvent& event = *list.GetNext(pos);
        if (!CopiesUnchanged(event) || __int128(event.GetTime()) + shift < 0) return false;
    }
    UndoWords words;
    words.W1 = PosWord(track);
    words.W2 = PosWord(block);
    words.W3 = PosWord(events.front());
    words.W4 = UndoWord(events.size());
    words.W5 = TimeWord(shift);
    if (!AddUndoItem(UNDO_SHIFT_RUN, words)) return false;
    if (!owner->RaiseEventTimes(events.front(), events.size(), shift)) {
        DropLastUndoItem();
        return false;
    }
    EventsShiftedInPlace(track, block, owner, events);
    return true;
}

bool CPhrasorDoc::MoveEventsInPlace(POSITION track, POSITION block, const std::vector<POSITION>& events, INT64 shift) {
    if (events.empty() || shift <= 0 || !CanEdit() || IsConductor(track)) return false;
    CBlock* owner = BlockAt(track, block);
    if (!owner || owner->IsLink()) return false;
    const CSongEventList& list = owner->GetEventList();
    for (POSITION at : events) {
        if (!owner->HoldsEvent(at)) return false;
        const CSongEvent& event = *list.GetAt(at);
        if (!CopiesUnchanged(event) || __int128(event.GetTime()) + shift < 0) return false;
    }
    size_t recorded = 0;
    for (POSITION at : events) {
        UndoWords words;
        words.W1 = PosWord(track);
        words.W2 = PosWord(block);
        words.W3 = PosWord(at);
        words.W4 = TimeWord(list.GetAt(at)->GetTime());
        words.W5 = TimeWord(shift);
        if (!AddUndoItem(UNDO_SHIFT_EVENT, words)) return false;  // the history went, nothing moved
        ++recorded;
    }
    if (!owner->MoveEventsLater(events, shift)) {
        while (recorded-- > 0) DropLastUndoItem();
        return false;
    }
    EventsShiftedInPlace(track, block, owner, events);
    return true;
}

bool CPhrasorDoc::ShiftEvents(POSITION track, POSITION block, const std::vector<POSITION>& events, INT64 shift) {
    // A run of the list is raised where it stands, with one undo item for the
    // whole run; other events are moved with their list nodes, an item each.
    // Neither makes an event or keeps one aside.
    if (m_UndoDepth <= 0) return false;
    if (ShiftEventRun(track, block, events, shift)) return true;
    if (m_UndoDepth <= 0) return false;  // the history was given up for want of memory
    if (MoveEventsInPlace(track, block, events, shift)) return true;
    if (m_UndoDepth <= 0) return false;
    // The events taken out stay alive in the removed list, where the undo
    // records keep them: they are read from there when they go back.
    std::vector<const CSongEvent*> removed;
    removed.reserve(events.size());
    bool ok = true;
    for (POSITION at : events) {
        if (!RemoveEvent(track, block, at, 1)) {
            ok = false;
            break;
        }
        removed.push_back(m_RemovedEvents.GetTail());
    }
    // Every event taken out goes back, so that nothing is lost when a removal
    // failed half way; unless the history (and the removed events with it) was
    // given up for want of memory, when no edit can be recorded any more.
    for (const CSongEvent* original : removed) {
        if (m_UndoDepth <= 0) return false;
        SongEventInfo info = original->GetInfo();
        info.Time = AddSongTime(info.Time, shift);
        if (!InsertEvent(track, block, info, 0, 0)) ok = false;
    }
    return ok;
}

POSITION CPhrasorDoc::MoveEventsEarlier(POSITION track, POSITION block, INT64 distance, POSITION start,
                                        POSITION end) {
    const CBlock* owner = BlockAt(track, block);
    if (!owner) return nullptr;
    const INT64 oldStart = owner->GetInfo().Start;

    std::vector<POSITION> moving;
    SongEventInfo e;
    for (POSITION p = start; p;) {
        const POSITION at = p;
        if (!ReadNextEvent(track, block, &p, &e, 1)) break;
        if (!IsNoteOn(e) && !IsLyric(e)) moving.push_back(at);
        if (at == end) break;
    }

    // Copies at their new absolute times, in time order (equal times keep their order).
    CEventSortList copies;
    INT64 earliest = SONG_TIME_ABSENT;
    for (POSITION at : moving) {
        SongEventInfo original;
        if (!GetEventInfo(track, block, at, &original, 0)) break;
        SongEventInfo moved = original;
        moved.Time = std::max<INT64>(0, ClampSongTime(__int128(AddSongTime(original.Time, oldStart)) - distance));
        std::unique_ptr<CSongEvent> copy(new (std::nothrow) CSongEvent());
        if (!copy || !copy->SetInfo(moved, 1)) break;
        if (!RemoveEvent(track, block, at, 1)) break;
        if (!copies.InsertSorted(copy.get())) {
            // Put it back where it was rather than lose it (the removed event still holds its data).
            InsertEvent(track, block, original, 0, 0);
            break;
        }
        earliest = std::min(earliest, copy->GetTime());
        copy.release();
    }

    INT64 base = oldStart;
    if (earliest < oldStart) {
        // The block starts at 0 instead, and what stays in it keeps its absolute time.
        BlockInfo info = owner->GetInfo();
        info.Start = 0;
        const POSITION moved = ReplaceBlock(track, block, info, 0);
        if (moved) {
            block = moved;
            base = 0;
            std::vector<POSITION> staying;
            for (POSITION p = FirstEventPosition(track, block); p;) {
                staying.push_back(p);
                ReadNextEvent(track, block, &p, nullptr, 0);
            }
            // First to last, so that events of equal time keep their order.
            for (POSITION at : staying) {
                SongEventInfo raised;
                if (!GetEventInfo(track, block, at, &raised, 0)) continue;
                raised.Time = AddSongTime(raised.Time, oldStart);
                ReplaceEvent(track, block, at, raised, 0);
            }
        }
    }
    for (POSITION p = copies.GetHeadPosition(); p;) {
        SongEventInfo info = copies.GetNext(p)->GetInfo();
        // Without the move to 0 an event cannot go before the block's start.
        info.Time = std::max<INT64>(0, ClampSongTime(__int128(info.Time) - base));
        InsertEvent(track, block, info, 0, 0);
    }
    return block;
}

INT64 CPhrasorDoc::ShiftBlockToNextBar(POSITION track, POSITION block, INT64 time) {
    LONG measure = 0;
    LONG beat = 0;
    LONG tick = 0;
    GetMeterMap().TimeToMeas(time - 1, &measure, &beat, &tick);
    const INT64 nextBar = GetMeterMap().MeasToTime(measure + 1, beat, tick);
    const INT64 bar = ClampSongTime(__int128(nextBar) + 1 - time);
    if (bar <= 0 || measure == std::numeric_limits<LONG>::max()) return time;

    std::vector<POSITION> moving;
    SongEventInfo e;
    for (POSITION p = FirstEventPosition(track, block); p;) {
        const POSITION at = p;
        if (!ReadNextEvent(track, block, &p, &e, 1)) break;
        if (e.Time == SONG_TIME_ABSENT) continue;  // not in time: nothing to push
        if (IsNote(e) || e.Time >= time) moving.push_back(at);
    }
    if (!ShiftEvents(track, block, moving, bar)) return time;
    return AddSongTime(time, bar);
}

INT64 CPhrasorDoc::ShiftOtherTracks(POSITION track, POSITION block, INT64 shift) {
    INT64 earliest = SONG_TIME_ABSENT;
    if (shift <= 0) return earliest;
    for (POSITION t = m_TrackList.GetHeadPosition(); t;) {
        const POSITION trackPos = t;
        const CTrack* owner = m_TrackList.GetNext(t);
        if (owner->GetInfo().Number == 0) continue;
        const CBlockList& blocks = owner->GetBlockList();
        for (POSITION b = blocks.GetHeadPosition(); b;) {
            const POSITION blockPos = b;
            const CBlock* other = blocks.GetNext(b);
            // A link block shows another block's events, which move with that block.
            if ((trackPos == track && blockPos == block) || other->IsLink()) continue;
            const CSongEventList& events = other->GetEventList();
            POSITION note = nullptr;
            for (POSITION p = events.GetHeadPosition(); p && !note;) {
                const POSITION at = p;
                if (IsNote(events.GetNext(p)->GetInfo())) note = at;
            }
            if (!note) continue;
            const INT64 noteTime = events.GetAt(note)->GetTime();
            earliest = std::min(earliest, AddSongTime(other->GetInfo().Start, noteTime));
            // The events sharing the note's time before it in the list move with it.
            POSITION from = note;
            for (POSITION p = note; p;) {
                const POSITION at = p;
                if (events.GetPrev(p)->GetTime() != noteTime) break;
                from = at;
            }
            std::vector<POSITION> moving;
            for (POSITION p = from; p;) {
                const POSITION at = p;
                if (events.GetNext(p)->GetTime() != SONG_TIME_ABSENT) moving.push_back(at);
            }
            ShiftEvents(trackPos, blockPos, moving, shift);
        }
    }
    return earliest;
}

void CPhrasorDoc::ShiftConductor(INT64 from, INT64 shift) {
    if (shift <= 0 || from == SONG_TIME_ABSENT) return;
    const POSITION track = m_TrackList.GetHeadPosition();
    if (!track) return;
    const CBlockList& blocks = m_TrackList.GetAt(track)->GetBlockList();
    for (POSITION b = blocks.GetHeadPosition(); b;) {
        const POSITION blockPos = b;
        const CBlock* block = blocks.GetNext(b);
        if (block->IsLink()) continue;
        const INT64 start = block->GetInfo().Start;
        std::vector<POSITION> moving;
        const CSongEventList& events = block->GetEventList();
        for (POSITION p = events.GetHeadPosition(); p;) {
            const POSITION at = p;
            const SongEventInfo& e = events.GetNext(p)->GetInfo();
            if (e.Time == SONG_TIME_ABSENT || IsOpeningConductorEvent(e)) continue;
            if (AddSongTime(start, e.Time) >= from) moving.push_back(at);
        }
        ShiftEvents(track, blockPos, moving, shift);
    }
}

void CPhrasorDoc::MakeRoomBeforeFirstNote(POSITION track, POSITION block, INT64 firstNoteTime, LONG multiplier) {
    m_RoomShift = 0;
    if (!track || !block || !BlockAt(track, block)) return;
    // No first note (the engine's absent time) or no tick scale: nothing to make room for.
    if (multiplier <= 0 || firstNoteTime < 0 || firstNoteTime == SONG_TIME_ABSENT) return;
    const __int128 scaled = __int128(firstNoteTime) * multiplier;
    if (scaled >= __int128(SONG_TIME_ABSENT)) return;
    const INT64 target = INT64(scaled);

    INT64 first = FirstNoteTime(track, block);
    if (first == SONG_TIME_ABSENT || first > target) return;
    SongEventInfo setup;
    POSITION setupPos = nullptr;
    if (!FindSetupEvent(track, block, target, &setup, &setupPos)) return;

    // The latest time the set-up may end: a system-on needs 50 ms and 25 engine ticks.
    INT64 latest = 0;
    if (IsKvSystemOn(setup) || IsGmSystemOn(setup)) {
        const INT64 clock = ClampSongTime(__int128(TicksToClock(first)) - SYSTEM_ON_CLOCK);
        latest = ClampSongTime(__int128(ClockToTicks(clock)) - SYSTEM_ON_ENGINE_TICKS * multiplier);
    } else {
        latest = ClampSongTime(__int128(first) - multiplier);
    }
    if (latest >= setup.Time) return;
    const INT64 distance = setup.Time - latest;

    // Every edit needs an open step; under the song's exclusive lock this one nests in the lock's.
    if (!BeginUndoStep(CString())) return;
    POSITION groupStart = nullptr;
    if (FindMovableGroup(track, block, setupPos, distance, &groupStart)) {
        MoveEventsEarlier(track, block, distance, groupStart, setupPos);
        EndUndoStep();
        return;
    }
    // A note the conversion plays ahead of its written start makes the song go
    // later only for the voice's set-up left after it (the program it must
    // sound on). The song's own controllers and bends up to the written start
    // (a fade running into it from the song's start) are taken as for a note
    // played there: they keep their place, the step on the written tick one
    // engine tick ahead of it.
    if (first < target && !VoiceSetupBetween(track, block, first, target)) {
        const INT64 written = ClampSongTime(__int128(target) - multiplier);
        if (written < setup.Time && FindMovableGroup(track, block, setupPos, setup.Time - written, &groupStart))
            MoveEventsEarlier(track, block, setup.Time - written, groupStart, setupPos);
        EndUndoStep();
        return;
    }
    INT64 shiftedTo = target;
    if (first < setup.Time) {
        for (int tries = 0; tries < MAX_BAR_SHIFTS; ++tries) {
            const INT64 next = ShiftBlockToNextBar(track, block, shiftedTo);
            if (next == shiftedTo) break;
            shiftedTo = next;
            first = FirstNoteTime(track, block);
            if (!FindSetupEvent(track, block, shiftedTo, &setup, &setupPos)) break;
            if (FindMovableGroup(track, block, setupPos, distance, &groupStart)) {
                if (const POSITION moved = MoveEventsEarlier(track, block, distance, groupStart, setupPos)) block = moved;
                break;
            }
            if (first >= setup.Time) break;
        }
    }
    // The rest of the song follows the converted block's music.
    const INT64 shift = shiftedTo - target;
    m_RoomShift = shift;
    const INT64 from = ShiftOtherTracks(track, block, shift);
    ShiftConductor(from, shift);
    EndUndoStep();
}
