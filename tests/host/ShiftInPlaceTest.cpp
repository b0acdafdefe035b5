// Pushing the rest of the song later: a run of a block's events is raised
// where it stands, with one undo item for the run, and gives what taking each
// event out and inserting it again at its new time gives.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "HostFixtures.h"

namespace {

using namespace hosttest;

// ------------------------------------------------------------ the block

// The plain way: take the events out and insert them again, in their order, at their new times.
void RaiseByReinsertion(CBlock& block, size_t from, size_t count, INT64 shift) {
    std::vector<CSongEvent*> taken;
    for (size_t i = 0; i < count; ++i) {
        const POSITION at = block.GetEventList().FindIndex(int(from));
        taken.push_back(block.GetEventList().GetAt(at));
        block.RemoveEvent(at);
    }
    for (CSongEvent* e : taken) {
        e->SetTime(e->GetTime() + shift);
        block.InsertEvent(e);
    }
}

// Each event is told by its key (Data1).
std::vector<std::pair<INT64, int>> KeyedTimes(const CBlock& block) {
    std::vector<std::pair<INT64, int>> out;
    for (const CSongEvent* e : EventsOf(block)) out.push_back({e->GetTime(), e->GetInfo().Data1});
    return out;
}

// The same notes in two blocks, keyed in order of insertion; with breakOrderAt
// >= 0 an event at time 1 goes after the event at that index. `key` is left
// at the next unused key.
void FillTwins(CBlock& block, CBlock& plain, const std::vector<INT64>& times, int breakOrderAt, int& key) {
    key = 0;
    for (INT64 time : times) {
        ASSERT_NE(block.InsertEvent(NewNote(time, BYTE(key), 1)), nullptr);
        ASSERT_NE(plain.InsertEvent(NewNote(time, BYTE(key), 1)), nullptr);
        ++key;
    }
    if (breakOrderAt >= 0) {
        ASSERT_NE(block.InsertEventAfter(block.GetEventList().FindIndex(breakOrderAt), NewNote(1, BYTE(key), 1)), nullptr);
        ASSERT_NE(plain.InsertEventAfter(plain.GetEventList().FindIndex(breakOrderAt), NewNote(1, BYTE(key), 1)), nullptr);
        ++key;
    }
}

struct RaiseCase {
    const char* name;
    std::vector<INT64> times;  // inserted in this order (so equal times keep it)
    int breakOrderAt;          // >= 0: an event at time 1 put after the event at this index
    size_t from, count;
    INT64 shift;
    bool raised;
};

const RaiseCase kRaiseCases[] = {
    {"the tail of the list", {0, 10, 20, 20, 30}, -1, 2, 3, 15, true},
    {"the whole list", {5, 5, 6}, -1, 0, 3, 1, true},
    {"a run with a later event after it", {0, 10, 20, 50}, -1, 1, 2, 29, true},
    {"an event after the run at its last new time", {0, 10, 20, 50}, -1, 1, 2, 30, false},
    {"an event after the run before its last new time", {0, 10, 20, 50}, -1, 1, 2, 100, false},
    {"an event after the run at the absent time", {0, 10, kAbsent}, -1, 0, 2, 1000, true},
    {"the absent time in the run", {0, 10, kAbsent}, -1, 1, 2, 1, false},
    {"a new time that is no present time", {0, 10, kAbsent - 5}, -1, 1, 2, 5, false},
    {"a run longer than the list", {0, 10, 20}, -1, 1, 3, 5, false},
    {"no shift", {0, 10, 20}, -1, 1, 2, 0, false},
    {"a list out of time order", {0, 10, 20, 30}, 2, 3, 2, 5, false},
};

TEST(ShiftInPlaceBlock, ARaisedRunLiesAsTakenOutAndInsertedAgain) {
    for (const RaiseCase& c : kRaiseCases) {
        SCOPED_TRACE(c.name);
        CBlock block, plain;
        int key = 0;
        FillTwins(block, plain, c.times, c.breakOrderAt, key);
        if (HasFatalFailure()) return;
        const auto before = KeyedTimes(block);
        EXPECT_EQ(block.RaiseEventTimes(block.GetEventList().FindIndex(int(c.from)), c.count, c.shift), c.raised);
        if (!c.raised) {
            EXPECT_EQ(KeyedTimes(block), before);  // nothing changed
            continue;
        }
        RaiseByReinsertion(plain, c.from, c.count, c.shift);
        EXPECT_EQ(KeyedTimes(block), KeyedTimes(plain));
        // The block still finds where an insertion goes as the plain one does.
        for (INT64 time : {INT64(0), INT64(12), INT64(20), INT64(25), INT64(35), INT64(45), INT64(1000), INT64(2000)}) {
            ASSERT_NE(block.InsertEvent(NewNote(time, BYTE(key), 1)), nullptr);
            ASSERT_NE(plain.InsertEvent(NewNote(time, BYTE(key), 1)), nullptr);
            ++key;
            ASSERT_EQ(KeyedTimes(block), KeyedTimes(plain)) << "after an insertion at " << time;
        }
    }
    CBlock block, other;
    const POSITION foreign = other.InsertEvent(NewNote(0, 1, 1));
    block.InsertEvent(NewNote(0, 1, 1));
    EXPECT_FALSE(block.RaiseEventTimes(foreign, 1, 5));  // not one of its events
    EXPECT_EQ(TimesOf(block), std::vector<INT64>{0});
}

// The plain way for any events: taken out, then inserted again in their order at their new times.
void MoveByReinsertion(CBlock& block, const std::vector<size_t>& indexes, INT64 shift) {
    std::vector<POSITION> at;
    for (size_t i : indexes) at.push_back(block.GetEventList().FindIndex(int(i)));
    std::vector<CSongEvent*> taken;
    for (POSITION p : at) {
        taken.push_back(block.GetEventList().GetAt(p));
        block.RemoveEvent(p);
    }
    for (CSongEvent* e : taken) {
        e->SetTime(e->GetTime() + shift);
        block.InsertEvent(e);
    }
}

struct MoveCase {
    const char* name;
    std::vector<INT64> times;
    int breakOrderAt;              // as in RaiseCase
    std::vector<size_t> indexes;   // the events to move, as given
    INT64 shift;
    bool moved;
};

const MoveCase kMoveCases[] = {
    {"notes past the events left between them", {0, 5, 10, 15, 20, 25, 30}, -1, {0, 2, 4}, 12, true},
    {"a moved event lands on the time of events left: after them", {0, 10, 20, 30, 30, 40}, -1, {0, 2}, 10, true},
    {"equal times moved keep their order", {0, 0, 0, 5, 5}, -1, {0, 1, 2}, 5, true},
    {"past the end, before events at the absent time", {0, 10, 20, kAbsent, kAbsent}, -1, {1, 2}, 1000, true},
    {"a contiguous run", {0, 10, 20, 30}, -1, {1, 2}, 100, true},
    {"the whole list", {3, 4, 5}, -1, {0, 1, 2}, 7, true},
    {"positions out of list order", {0, 10, 20, 30}, -1, {2, 0}, 5, false},
    {"a position twice", {0, 10, 20, 30}, -1, {1, 1}, 5, false},
    {"the absent time among the moved", {0, 10, kAbsent}, -1, {0, 2}, 5, false},
    {"a new time that is no present time", {0, kAbsent - 3, kAbsent}, -1, {1}, 3, false},
    {"a list out of time order", {0, 10, 20, 30}, 2, {0, 1}, 5, false},
    {"no shift", {0, 10, 20}, -1, {0}, 0, false},
};

TEST(ShiftInPlaceBlock, MovedEventsLieAsTakenOutAndInsertedAgain) {
    for (const MoveCase& c : kMoveCases) {
        SCOPED_TRACE(c.name);
        CBlock block, plain;
        int key = 0;
        FillTwins(block, plain, c.times, c.breakOrderAt, key);
        if (HasFatalFailure()) return;
        std::vector<POSITION> positions;
        for (size_t i : c.indexes) positions.push_back(block.GetEventList().FindIndex(int(i)));
        std::vector<POSITION> all;
        for (POSITION p = block.GetEventList().GetHeadPosition(); p; block.GetEventList().GetNext(p)) all.push_back(p);
        const auto before = KeyedTimes(block);
        EXPECT_EQ(block.MoveEventsLater(positions, c.shift), c.moved);
        if (!c.moved) {
            EXPECT_EQ(KeyedTimes(block), before);
            continue;
        }
        MoveByReinsertion(plain, c.indexes, c.shift);
        EXPECT_EQ(KeyedTimes(block), KeyedTimes(plain));
        // Every event kept its position, and the list reads the same backward.
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_TRUE(block.HoldsEvent(all[i]));
            EXPECT_EQ(block.GetEventList().GetAt(all[i])->GetInfo().Data1, before[i].second);
        }
        std::vector<std::pair<INT64, int>> backward;
        for (POSITION p = block.GetEventList().GetTailPosition(); p;) {
            const CSongEvent* e = block.GetEventList().GetPrev(p);
            backward.insert(backward.begin(), {e->GetTime(), e->GetInfo().Data1});
        }
        EXPECT_EQ(backward, KeyedTimes(block));
        for (INT64 time : {INT64(0), INT64(10), INT64(22), INT64(30), INT64(42), INT64(1010), INT64(5000)}) {
            ASSERT_NE(block.InsertEvent(NewNote(time, BYTE(key), 1)), nullptr);
            ASSERT_NE(plain.InsertEvent(NewNote(time, BYTE(key), 1)), nullptr);
            ++key;
            ASSERT_EQ(KeyedTimes(block), KeyedTimes(plain)) << "after an insertion at " << time;
        }
    }
}

// ------------------------------------------------------------ the document

// An event with everything it holds.
struct ShiftShot {
    SongEventInfo info;
    std::vector<BYTE> bytes;
    bool operator==(const ShiftShot& o) const {
        const SongEventInfo& a = info;
        const SongEventInfo& b = o.info;
        return a.Time == b.Time && a.Kind == b.Kind && a.Channel == b.Channel && a.Data1 == b.Data1 &&
               a.Data2 == b.Data2 && a.Data3 == b.Data3 && a.Data4 == b.Data4 && a.Duration == b.Duration &&
               a.Length == b.Length && a.Extra0 == b.Extra0 && a.Extra1 == b.Extra1 && a.Extra2 == b.Extra2 &&
               a.Extra3 == b.Extra3 && a.Extra4 == b.Extra4 && a.Extra5 == b.Extra5 && bytes == o.bytes;
    }
};

std::ostream& operator<<(std::ostream& out, const ShiftShot& s) {
    return out << std::hex << s.info.Kind << std::dec << "@" << s.info.Time << "/" << int(s.info.Data1);
}

struct ShiftBlockShot {
    INT64 start, end;
    LONG kind;
    std::vector<ShiftShot> events;
    bool operator==(const ShiftBlockShot& o) const {
        return start == o.start && end == o.end && kind == o.kind && events == o.events;
    }
};

std::ostream& operator<<(std::ostream& out, const ShiftBlockShot& b) {
    out << "[" << b.start << ", " << b.end << ") kind " << b.kind << ":";
    for (const ShiftShot& e : b.events) out << " " << e;
    return out;
}

// The blocks of the tracks from `firstTrack` on, in order.
std::vector<ShiftBlockShot> ShotOf(const CPhrasorDoc& doc, int firstTrack) {
    std::vector<ShiftBlockShot> out;
    for (int t = firstTrack; TrackOf(doc, t); ++t) {
        const CBlockList& blocks = TrackOf(doc, t)->GetBlockList();
        for (POSITION b = blocks.GetHeadPosition(); b;) {
            const CBlock* block = blocks.GetNext(b);
            ShiftBlockShot shot{block->GetInfo().Start, block->GetInfo().End, block->GetInfo().Kind, {}};
            for (const CSongEvent* e : EventsOf(*block)) {
                const SongEventInfo& info = e->GetInfo();
                ShiftShot event{info, info.Bytes ? std::vector<BYTE>(info.Bytes, info.Bytes + info.Length) : std::vector<BYTE>()};
                event.info.Bytes = nullptr;
                shot.events.push_back(event);
            }
            out.push_back(shot);
        }
    }
    return out;
}

std::vector<const CSongEvent*> ObjectsOf(const CPhrasorDoc& doc, int firstTrack) {
    std::vector<const CSongEvent*> out;
    for (int t = firstTrack; TrackOf(doc, t); ++t) {
        const CBlockList& blocks = TrackOf(doc, t)->GetBlockList();
        for (POSITION b = blocks.GetHeadPosition(); b;)
            for (const CSongEvent* e : EventsOf(*blocks.GetNext(b))) out.push_back(e);
    }
    return out;
}

constexpr LONG kShiftMultiplier = 2;
constexpr INT64 kShiftBar = 3840;
constexpr int kFirstOther = 2;  // tracks from here on are neither the conductor nor the converted one

// The other tracks of a song the conversion pushes a bar later: track 1 is
// the converted channel (a note at 0, its program at 2, no room before).
struct ShiftSong {
    const char* name;
    // Builds the other tracks (channels 1 and on) of the song.
    std::function<std::vector<CTrack*>()> tracks;
    // Edits the installed song further inside a step (links, selections).
    std::function<void(CPhrasorDoc&)> edit;
};

void InstallShiftSong(CPhrasorDoc& doc, const ShiftSong& song) {
    CTrack* converted = NewTrack(0);
    CBlock* block = AddBlock(converted, 0, 7680);
    block->InsertEvent(NewNote(0, 60, 240));
    block->InsertEvent(NewEvent(ShortInfo(MPEVENT_KIND_PROGRAM, 2, 5)));
    std::vector<CTrack*> tracks{NewConductor(), converted};
    for (CTrack* t : song.tracks()) tracks.push_back(t);
    Install(doc, tracks);
    if (song.edit) {
        Step step(doc);
        song.edit(doc);
    }
    doc.ClearUndo();
}

// The music of every other block pushed later the plain way: the note, the
// events at its time before it in the list and all after it (those in time)
// taken out and inserted again `shift` later.
void ShiftOthersByReinsertion(CPhrasorDoc& doc, INT64 shift) {
    Step step(doc);
    for (int t = kFirstOther; TrackOf(doc, t); ++t) {
        const POSITION track = TrackPos(doc, t);
        const CBlockList& blocks = TrackOf(doc, t)->GetBlockList();
        for (POSITION b = blocks.GetHeadPosition(); b;) {
            const POSITION blockPos = b;
            const CBlock* block = blocks.GetNext(b);
            if (block->IsLink()) continue;
            const std::vector<CSongEvent*> events = EventsOf(*block);
            size_t note = 0;
            while (note < events.size() && events[note]->GetKind() != MPEVENT_KIND_NOTE) ++note;
            if (note == events.size()) continue;
            size_t from = note;
            while (from > 0 && events[from - 1]->GetTime() == events[note]->GetTime()) --from;
            std::vector<POSITION> moving;
            for (size_t i = from; i < events.size(); ++i)
                if (events[i]->GetTime() != kAbsent) moving.push_back(block->GetEventList().FindIndex(int(i)));
            std::vector<SongEventInfo> infos;
            for (POSITION at : moving) {
                infos.push_back(block->GetEventList().GetAt(at)->GetInfo());
                ASSERT_EQ(doc.RemoveEvent(track, blockPos, at, 1), 1);
            }
            // The removed events keep their data alive in the removed list.
            for (SongEventInfo info : infos) {
                info.Time += shift;
                doc.InsertEvent(track, blockPos, info, 0, 0);
            }
        }
    }
}

CTrack* ShiftTrack(LONG channel, std::vector<CSongEvent*> events, INT64 end = 7680) {
    CTrack* track = NewTrack(channel);
    CBlock* block = AddBlock(track, 0, end);
    for (CSongEvent* e : events) block->InsertEvent(e);
    return track;
}

CSongEvent* ShiftText(INT64 time, BYTE letter) { return NewMeta(time, {0x01, letter}); }

// Events holding what a copy made from their record does not keep (as an
// archive may give them): a text with the short fields of the control it
// was, and a control with data.
CSongEvent* ShiftTextOnceControl(INT64 time) {
    CSongEvent* e = NewEvent(ShortInfo(MPEVENT_KIND_CONTROL, time, 7, 9, 3));
    std::vector<BYTE> data{0x01, 'c'};
    SongEventInfo info;
    info.Kind = MPEVENT_KIND_META;
    info.Time = time;
    info.Length = DWORD(data.size());
    info.Bytes = data.data();
    e->SetInfo(info, 0);
    return e;
}
CSongEvent* ShiftControlWithData(INT64 time) {
    CSongEvent* e = NewEvent(ControlInfo(time, 1, 2));
    e->AllocData(3);
    return e;
}

const ShiftSong kShiftSongs[] = {
    {"events at the note's time before it, a chord, data events after it",
     [] {
         return std::vector<CTrack*>{ShiftTrack(1, {NewEvent(ControlInfo(0, 7, 100)), NewEvent(ControlInfo(480, 10, 64)),
                                                    NewNote(480, 50, 240), NewNote(480, 54, 240), ShiftText(600, 'a'),
                                                    NewEvent(ControlInfo(960, 11, 1)), NewNote(960, 57, 7000)})};
     },
     nullptr},
    {"events at the absent time stay at the end",
     [] {
         CTrack* track = ShiftTrack(1, {NewNote(480, 50, 240), NewEvent(ControlInfo(500, 1, 1))});
         CBlock* block = track->GetBlockList().GetHead();
         block->InsertEvent(NewEvent(ControlInfo(kAbsent, 2, 2)));
         block->InsertEvent(NewEvent(ControlInfo(kAbsent, 3, 3)));
         return std::vector<CTrack*>{track};
     },
     nullptr},
    {"a tempo among the events is put back clamped",
     [] {
         return std::vector<CTrack*>{ShiftTrack(1, {NewNote(480, 50, 240), NewTempo(600, 100), NewNote(700, 52, 10)})};
     },
     nullptr},
    {"events holding what a copy does not keep",
     [] {
         return std::vector<CTrack*>{ShiftTrack(1, {NewNote(480, 50, 240), ShiftTextOnceControl(500), NewNote(510, 51, 1)}),
                                     ShiftTrack(2, {NewNote(480, 50, 240), ShiftControlWithData(520), NewNote(530, 52, 1)})};
     },
     nullptr},
    {"a block out of time order",
     [] {
         CTrack* track = ShiftTrack(1, {NewNote(480, 50, 240), NewNote(600, 52, 10), NewNote(900, 53, 10)});
         CBlock* block = track->GetBlockList().GetHead();
         block->InsertEventAfter(block->GetEventList().FindIndex(1), NewEvent(ControlInfo(700, 4, 4)));
         block->InsertEventAfter(block->GetEventList().FindIndex(1), NewEvent(ControlInfo(2000, 5, 5)));
         return std::vector<CTrack*>{track};
     },
     nullptr},
    {"several blocks and tracks, one without notes, blocks growing with their links",
     [] {
         CTrack* first = ShiftTrack(1, {NewNote(480, 50, 240), NewNote(3000, 51, 1000)}, 4000);
         AddBlock(first, 7680, 9000)->InsertEvent(NewNote(100, 52, 1000));
         CTrack* quiet = ShiftTrack(2, {NewEvent(ControlInfo(100, 7, 90)), ShiftText(200, 'q')});
         CTrack* links = NewTrack(3);
         return std::vector<CTrack*>{first, quiet, links};
     },
     [](CPhrasorDoc& doc) {
         BlockInfo link;
         link.Kind = BLOCK_KIND_LINK;
         link.Start = 20000;
         link.End = 24000;
         link.RefTrack = TrackPos(doc, kFirstOther);
         link.RefBlock = BlockPos(doc, kFirstOther, 0);
         ASSERT_NE(doc.InsertBlock(TrackPos(doc, kFirstOther + 2), link, 1, 0), nullptr);
     }},
    {"selected events are no longer selected",
     [] { return std::vector<CTrack*>{ShiftTrack(1, {NewNote(480, 50, 240), NewNote(500, 51, 240)})}; },
     [](CPhrasorDoc& doc) {
         const CBlock& block = *BlockOf(doc, kFirstOther, 0);
         for (POSITION p = block.GetEventList().GetHeadPosition(); p; block.GetEventList().GetNext(p))
             doc.SelectEvent(TrackPos(doc, kFirstOther), BlockPos(doc, kFirstOther, 0), p);
     }},
};

void PushSongABar(CPhrasorDoc& doc) {
    doc.MakeRoomBeforeFirstNote(TrackPos(doc, 1), BlockPos(doc, 1, 0), 1, kShiftMultiplier);
}

TEST(ShiftInPlaceDoc, TheOtherTracksEndAsTakenOutAndInsertedAgain) {
    for (const ShiftSong& song : kShiftSongs) {
        SCOPED_TRACE(song.name);
        CPhrasorDoc shifted, plain;
        InstallShiftSong(shifted, song);
        InstallShiftSong(plain, song);
        ASSERT_EQ(ShotOf(shifted, 0), ShotOf(plain, 0));
        PushSongABar(shifted);
        ASSERT_EQ(TimesOf(*BlockOf(shifted, 1, 0)), (std::vector<INT64>{3838, 3840}));  // the song went a bar later
        ShiftOthersByReinsertion(plain, kShiftBar);
        EXPECT_EQ(ShotOf(shifted, kFirstOther), ShotOf(plain, kFirstOther));
        EXPECT_EQ(shifted.GetSelectedEventCount(), plain.GetSelectedEventCount());
    }
}

// The record of the step tells the in-place shifts exactly: replaying its
// shift items backward gives the song as it was, forward again the song as it is.
TEST(ShiftInPlaceDoc, TheShiftItemsUndoAndRedoTheShift) {
    const ShiftSong& song = kShiftSongs[5];  // several blocks, links
    CPhrasorDoc doc;
    InstallShiftSong(doc, song);
    const auto before = ShotOf(doc, kFirstOther);
    const auto objects = ObjectsOf(doc, kFirstOther);
    PushSongABar(doc);
    const auto after = ShotOf(doc, kFirstOther);
    ASSERT_NE(after, before);
    // The events themselves moved: none was copied or put aside.
    EXPECT_EQ(ObjectsOf(doc, kFirstOther), objects);
    for (const CSongEvent* e : objects) {
        for (POSITION p = doc.GetRemovedEvents().GetHeadPosition(); p;) EXPECT_NE(doc.GetRemovedEvents().GetNext(p), e);
    }

    ASSERT_EQ(doc.GetUndoList().GetCount(), 1);
    std::vector<const CUndoObj*> shifts;
    for (const CUndoObj* item : ItemsOf(*RecordAt(doc, 0)))
        if (item->Kind == UNDO_SHIFT_RUN && WordPos(item->W1) != TrackPos(doc, 1)) shifts.push_back(item);
    ASSERT_EQ(shifts.size(), 2u);  // the two blocks with notes; the link block shows one of them
    const auto replay = [&](const CUndoObj* item, int direction) {
        const CBlock* block = doc.GetTrackList().GetAt(WordPos(item->W1))->GetBlockList().GetAt(WordPos(item->W2));
        ASSERT_NE(block, nullptr);
        POSITION p = WordPos(item->W3);
        for (UndoWord i = 0; i < item->W4; ++i) {
            ASSERT_NE(p, nullptr);
            CSongEvent* e = block->GetEventList().GetNext(p);
            e->SetTime(e->GetTime() + direction * WordTime(item->W5));
        }
    };
    for (auto it = shifts.rbegin(); it != shifts.rend(); ++it) replay(*it, -1);
    const auto undone = ShotOf(doc, kFirstOther);
    ASSERT_EQ(undone.size(), before.size());
    for (size_t b = 0; b < before.size(); ++b) EXPECT_EQ(undone[b].events, before[b].events) << "block " << b;
    for (const CUndoObj* item : shifts) replay(item, 1);
    EXPECT_EQ(ShotOf(doc, kFirstOther), after);

    // The item follows its first event when that event leaves the block later.
    const CUndoObj* first = shifts.front();
    const POSITION firstEvent = WordPos(first->W3);
    {
        Step step(doc);
        ASSERT_EQ(doc.RemoveEvent(WordPos(first->W1), WordPos(first->W2), firstEvent, 1), 1);
    }
    bool followed = false;
    for (const CUndoObj* item : ItemsOf(*RecordAt(doc, 0)))
        if (item == first) followed = WordPos(item->W3) == doc.GetRemovedEvents().GetTailPosition();
    EXPECT_TRUE(followed);
    EXPECT_EQ(RecordAt(doc, 0)->GetEventRefs(firstEvent).size(), 0u);
}

// The converted block pushed a bar later: its notes, and its other events
// from the given time on, move past the events left before that time.
TEST(ShiftInPlaceDoc, ABlockPushedToTheNextBarEndsAsTakenOutAndInsertedAgain) {
    const auto build = [](CPhrasorDoc& doc) {
        CTrack* track = NewTrack(0);
        CBlock* block = AddBlock(track, 0, 4000);
        for (CSongEvent* e : {NewEvent(ControlInfo(0, 7, 100)), NewNote(0, 60, 240), NewEvent(ControlInfo(60, 1, 1)),
                              NewNote(240, 62, 240), ShiftText(240, 'x'), NewEvent(ControlInfo(480, 1, 2)), NewNote(480, 64, 3600),
                              NewEvent(ControlInfo(960, 1, 3)), ShiftText(3840, 'y'), NewEvent(ControlInfo(3840, 2, 2))})
            block->InsertEvent(e);
        Install(doc, {NewConductor(), track});
        Step step(doc);
        const CBlock& owner = *BlockOf(doc, 1, 0);
        doc.SelectEvent(TrackPos(doc, 1), BlockPos(doc, 1, 0), owner.GetEventList().FindIndex(3));
    };
    CPhrasorDoc moved, plain;
    build(moved);
    build(plain);
    moved.ClearUndo();
    const INT64 from = 480;  // the time given: events from it on move, notes at any time
    std::vector<POSITION> positions;
    std::vector<INT64> oldTimes;
    {
        Step step(moved);
        const CBlock& owner = *BlockOf(moved, 1, 0);
        for (POSITION p = owner.GetEventList().GetHeadPosition(); p; owner.GetEventList().GetNext(p)) {
            const CSongEvent* e = owner.GetEventList().GetAt(p);
            if (e->GetKind() == MPEVENT_KIND_NOTE || e->GetTime() >= from) {
                positions.push_back(p);
                oldTimes.push_back(e->GetTime());
            }
        }
        EXPECT_EQ(moved.ShiftBlockToNextBar(TrackPos(moved, 1), BlockPos(moved, 1, 0), from), from + kShiftBar);
    }
    {
        Step step(plain);
        const CBlock& owner = *BlockOf(plain, 1, 0);
        std::vector<size_t> indexes;
        size_t i = 0;
        for (const CSongEvent* e : EventsOf(owner)) {
            if (e->GetKind() == MPEVENT_KIND_NOTE || e->GetTime() >= from) indexes.push_back(i);
            ++i;
        }
        std::vector<POSITION> at;
        for (size_t index : indexes) at.push_back(owner.GetEventList().FindIndex(int(index)));
        std::vector<SongEventInfo> infos;
        for (POSITION p : at) {
            infos.push_back(owner.GetEventList().GetAt(p)->GetInfo());
            ASSERT_EQ(plain.RemoveEvent(TrackPos(plain, 1), BlockPos(plain, 1, 0), p, 1), 1);
        }
        for (SongEventInfo info : infos) {
            info.Time += kShiftBar;
            ASSERT_NE(plain.InsertEvent(TrackPos(plain, 1), BlockPos(plain, 1, 0), info, 0, 0), nullptr);
        }
    }
    EXPECT_EQ(ShotOf(moved, 1), ShotOf(plain, 1));  // the order, the times, the block's grown end
    EXPECT_EQ(moved.GetSelectedEventCount(), plain.GetSelectedEventCount());
    // An item per moved event, naming it (its position kept) with its old time and the shift.
    ASSERT_EQ(moved.GetUndoList().GetCount(), 1);
    std::vector<POSITION> named;
    std::vector<INT64> times;
    for (const CUndoObj* item : ItemsOf(*RecordAt(moved, 0))) {
        if (item->Kind != UNDO_SHIFT_EVENT) continue;
        EXPECT_EQ(WordTime(item->W5), kShiftBar);
        named.push_back(WordPos(item->W3));
        times.push_back(WordTime(item->W4));
    }
    EXPECT_EQ(named, positions);
    EXPECT_EQ(times, oldTimes);
    EXPECT_TRUE(moved.GetRemovedEvents().IsEmpty());
    for (POSITION p : positions) EXPECT_EQ(RecordAt(moved, 0)->GetEventRefs(p).size(), 1u);
}

}  // namespace
