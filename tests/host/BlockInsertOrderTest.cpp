// Where a block puts an inserted event: after the last event, counted from
// the tail, whose time is not later. The block may start its search at the
// event inserted last while its list is in time order; every case here is
// checked against a plain list searched from the tail after each edit,
// through edits that keep the order and edits that break it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DocFixtures.h"
#include "host/Track.h"

namespace {

// The edits a case may apply; each is mirrored in the reference vector and in the parallel vector
// of positions, so both can be compared with the block after every step.
enum class InsertEdit {
    Insert,  // InsertEvent at `time`
    After,   // InsertEventAfter the event at `index`
    Head,    // AddEventHead
    Append,  // AppendEvents of one event
    Remove,  // RemoveEvent of the event at `index`
    Move,    // the document's change of an event's time in place: the event
             // gets its new time in the list, goes after the last other event
             // not later (from the tail), and its old node goes
};

// One edit of a case: `time` is the new event's time, and for Move the moving event's new time;
// `index` picks an existing event by its place in the reference as it stands before the step, and
// only After, Remove and Move read it.
struct InsertStep {
    InsertEdit edit;
    INT64 time;
    int index;
};

// The plain search: after the last event (other than `skip`), from the tail, whose time is not later.
int TailWalkPoint(const std::vector<CSongEvent*>& list, INT64 time, const CSongEvent* skip = nullptr) {
    // Walks from the last element down and returns the index of the first one met whose time is
    // not later, passing over `skip`; -1 means none, so inserting at the result plus one puts the
    // event at the head. For times 0 10 10 20 and time 10 it returns 2, so a new 10 lands after
    // both existing 10s.
    for (int i = int(list.size()) - 1; i >= 0; --i)
        if (list[size_t(i)] != skip && list[size_t(i)]->GetTime() <= time) return i;
    return -1;
}

std::string DescribeTimes(const std::vector<CSongEvent*>& list) {
    std::string text;
    for (const CSongEvent* e : list) text += std::to_string(e->GetTime()) + " ";
    return text;
}

struct OrderCase {
    const char* name;
    std::vector<InsertStep> steps;
};

// Each case starts from an empty block. In the InsertEventAfter case, 50 after index 0 makes 0 50
// 10 20, and the following 15 must land after the 10, not after the 50, because that is where the
// tail search finds it.
const OrderCase kOrderCases[] = {
    {"in order, with equal times, searches forward and back",
     {{InsertEdit::Insert, 0, 0}, {InsertEdit::Insert, 10, 0}, {InsertEdit::Insert, 20, 0}, {InsertEdit::Insert, 30, 0},
      {InsertEdit::Insert, 15, 0}, {InsertEdit::Insert, 15, 0}, {InsertEdit::Insert, 5, 0}, {InsertEdit::Insert, 40, 0},
      {InsertEdit::Insert, 25, 0}, {InsertEdit::Insert, 0, 0}, {InsertEdit::Insert, 40, 0}, {InsertEdit::Insert, 10, 0}}},
    {"out of order after InsertEventAfter",
     {{InsertEdit::Insert, 0, 0}, {InsertEdit::Insert, 10, 0}, {InsertEdit::Insert, 20, 0}, {InsertEdit::After, 50, 0},
      {InsertEdit::Insert, 15, 0}, {InsertEdit::Insert, 60, 0}, {InsertEdit::Insert, 5, 0}, {InsertEdit::Insert, 45, 0},
      {InsertEdit::Insert, 55, 0}, {InsertEdit::Insert, 0, 0}}},
    {"out of order after AddEventHead",
     {{InsertEdit::Insert, 10, 0}, {InsertEdit::Insert, 20, 0}, {InsertEdit::Head, 30, 0}, {InsertEdit::Insert, 25, 0},
      {InsertEdit::Insert, 5, 0}, {InsertEdit::Insert, 30, 0}, {InsertEdit::Insert, 12, 0}, {InsertEdit::Insert, 35, 0}}},
    {"in order at the head and after an event",
     {{InsertEdit::Insert, 10, 0}, {InsertEdit::Insert, 20, 0}, {InsertEdit::Head, 5, 0}, {InsertEdit::Head, 5, 0}, {InsertEdit::Insert, 7, 0},
      {InsertEdit::After, 10, 3}, {InsertEdit::After, 20, 5}, {InsertEdit::Insert, 10, 0}, {InsertEdit::Insert, 6, 0}}},
    {"the event inserted last removed",
     {{InsertEdit::Insert, 10, 0}, {InsertEdit::Insert, 30, 0}, {InsertEdit::Insert, 20, 0}, {InsertEdit::Remove, 0, 1},
      {InsertEdit::Insert, 25, 0}, {InsertEdit::Remove, 0, 0}, {InsertEdit::Remove, 0, 1}, {InsertEdit::Insert, 5, 0}, {InsertEdit::Insert, 40, 0}}},
    {"out of order until emptied, then in order again",
     {{InsertEdit::Insert, 10, 0}, {InsertEdit::Insert, 20, 0}, {InsertEdit::After, 5, 1}, {InsertEdit::Insert, 7, 0}, {InsertEdit::Remove, 0, 0},
      {InsertEdit::Remove, 0, 0}, {InsertEdit::Remove, 0, 0}, {InsertEdit::Remove, 0, 0}, {InsertEdit::Insert, 30, 0}, {InsertEdit::Insert, 10, 0},
      {InsertEdit::Insert, 20, 0}, {InsertEdit::Insert, 20, 0}, {InsertEdit::Insert, 0, 0}}},
    {"an out-of-order event removed leaves the search from the tail",
     {{InsertEdit::Insert, 10, 0}, {InsertEdit::Insert, 20, 0}, {InsertEdit::Insert, 30, 0}, {InsertEdit::After, 40, 0},
      {InsertEdit::Remove, 0, 1}, {InsertEdit::Insert, 25, 0}, {InsertEdit::Insert, 15, 0}, {InsertEdit::Insert, 35, 0}}},
    {"equal times after an event",
     {{InsertEdit::Insert, 10, 0}, {InsertEdit::Insert, 10, 0}, {InsertEdit::Insert, 10, 0}, {InsertEdit::After, 10, 1},
      {InsertEdit::Insert, 10, 0}, {InsertEdit::After, 10, 4}, {InsertEdit::Insert, 10, 0}, {InsertEdit::Insert, 9, 0}}},
    {"appended events",
     {{InsertEdit::Insert, 10, 0}, {InsertEdit::Append, 20, 0}, {InsertEdit::Append, 20, 0}, {InsertEdit::Insert, 15, 0},
      {InsertEdit::Append, 40, 0}, {InsertEdit::Insert, 30, 0}, {InsertEdit::Insert, 50, 0}, {InsertEdit::Insert, 20, 0}}},
    {"times changed in place",
     {{InsertEdit::Insert, 0, 0}, {InsertEdit::Insert, 10, 0}, {InsertEdit::Insert, 20, 0}, {InsertEdit::Insert, 30, 0},
      {InsertEdit::Move, 25, 1}, {InsertEdit::Insert, 22, 0}, {InsertEdit::Move, 5, 4}, {InsertEdit::Insert, 6, 0}, {InsertEdit::Move, 40, 0},
      {InsertEdit::Insert, 35, 0}, {InsertEdit::Move, 20, 3}, {InsertEdit::Insert, 20, 0}, {InsertEdit::Insert, 1, 0}}},
};

TEST(BlockInsertOrder, EveryEditPlacesEventsAsTheSearchFromTheTail) {
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.name);
        CBlock block;
        std::vector<CSongEvent*> reference;
        std::vector<POSITION> positions;  // the block's positions, in the reference's order
        int stepNumber = 0;
        for (const InsertStep& step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(stepNumber++));
            // A new note is made for every step; Remove and Move add no event, so they delete it
            // at once.
            CSongEvent* event = songtest::NewNote(step.time, 60, 1);
            switch (step.edit) {
                case InsertEdit::Insert: {
                    // The reference places the event where the tail search puts it, and the
                    // block's returned position is stored at that same index, so positions stays
                    // parallel to the reference.
                    const int at = TailWalkPoint(reference, step.time);
                    reference.insert(reference.begin() + (at + 1), event);
                    const POSITION pos = block.InsertEvent(event);
                    ASSERT_NE(pos, nullptr);
                    positions.insert(positions.begin() + (at + 1), pos);
                    break;
                }
                case InsertEdit::After: {
                    // The event goes right after the one at `index` whatever its time, which can
                    // leave the list out of time order.
                    const POSITION pos = block.InsertEventAfter(positions[size_t(step.index)], event);
                    ASSERT_NE(pos, nullptr);
                    reference.insert(reference.begin() + (step.index + 1), event);
                    positions.insert(positions.begin() + (step.index + 1), pos);
                    break;
                }
                case InsertEdit::Head: {
                    const POSITION pos = block.AddEventHead(event);
                    ASSERT_NE(pos, nullptr);
                    reference.insert(reference.begin(), event);
                    positions.insert(positions.begin(), pos);
                    break;
                }
                case InsertEdit::Append: {
                    // A list of one event, placed after the current last event, so the tail
                    // position afterwards is its node.
                    ASSERT_TRUE(block.AppendEvents({event}));
                    reference.push_back(event);
                    positions.push_back(block.GetEventList().GetTailPosition());
                    break;
                }
                case InsertEdit::Remove: {
                    delete event;
                    const size_t i = size_t(step.index);
                    // RemoveEvent returns 1 and does not delete the event, so the reference's
                    // pointer is deleted here after its node is gone.
                    ASSERT_EQ(block.RemoveEvent(positions[i]), 1);
                    delete reference[i];
                    reference.erase(reference.begin() + long(i));
                    positions.erase(positions.begin() + long(i));
                    break;
                }
                case InsertEdit::Move: {
                    delete event;
                    const size_t i = size_t(step.index);
                    // The same event object moves: its time is changed first, and the search then
                    // skips it, so its own old node is never the one it goes after.
                    CSongEvent* moving = reference[i];
                    moving->SetTime(step.time);
                    const int at = TailWalkPoint(reference, step.time, moving);
                    // The new node is linked before the old one is removed; with no earlier event
                    // (-1) the event goes to the head.
                    const POSITION pos = at >= 0 ? block.InsertEventAfter(positions[size_t(at)], moving)
                                                 : block.AddEventHead(moving);
                    ASSERT_NE(pos, nullptr);
                    ASSERT_EQ(block.RemoveEvent(positions[i]), 1);
                    reference.insert(reference.begin() + (at + 1), moving);
                    positions.insert(positions.begin() + (at + 1), pos);
                    // The new entry sits at at+1, and if that is not past the old index the old
                    // entry has moved one along. Moving 30 at index 3 of 0 10 20 30 to 5 gives at
                    // 0, so the old entry is now at 4.
                    const size_t old = size_t(at + 1) <= i ? i + 1 : i;
                    reference.erase(reference.begin() + long(old));
                    positions.erase(positions.begin() + long(old));
                    break;
                }
            }
            // Pointers are compared, not times, so events of equal time must also follow the
            // reference's order; the times are printed on failure.
            ASSERT_EQ(songtest::EventsOf(block), reference) << DescribeTimes(reference);
            std::vector<POSITION> live;
            // Walks the list from the head; matching positions shows that every position returned
            // by an edit is still the node at that place.
            for (POSITION p = block.GetEventList().GetHeadPosition(); p; block.GetEventList().GetNext(p)) live.push_back(p);
            ASSERT_EQ(live, positions);
        }
    }
}

// The document moves an event in place when its time changes; inserts after
// such moves land as the search from the tail puts them.
TEST(BlockInsertOrder, DocumentTimeChangesAndInsertsMatchTheSearchFromTheTail) {
    CPhrasorDoc doc;
    doctest::InstallChannelSong(doc);
    const POSITION track = doctest::TrackPos(doc, 1);
    const POSITION block = doctest::BlockPos(doc, 1, 0);
    const CBlock& owner = *doctest::BlockOf(doc, 1, 0);
    doctest::Step step(doc);
    // The block's current times and keys seed the reference; the keys tell apart events that share
    // a time.
    std::vector<INT64> expected = doctest::TimesOf(owner);
    std::vector<LONG> keys;
    for (const CSongEvent* e : songtest::EventsOf(owner)) keys.push_back(e->GetInfo().Data1);
    // The same tail search as TailWalkPoint, applied to times, with each key kept at the same
    // place as its time.
    const auto insertReference = [&](INT64 time, BYTE key) {
        int at = int(expected.size()) - 1;
        while (at >= 0 && expected[size_t(at)] > time) --at;
        expected.insert(expected.begin() + (at + 1), time);
        keys.insert(keys.begin() + (at + 1), key);
    };
    BYTE key = 20;
    // 50 comes twice and 0 follows later times, so equal times and inserts before the tail are
    // both covered; keys run upward from 20, one per event.
    for (INT64 time : {100, 50, 300, 50, 200, 0, 250}) {
        ASSERT_NE(doc.InsertEvent(track, block, doctest::NoteInfo(time, key, 5), 0, 0), nullptr);
        insertReference(time, key++);
    }
    // Move the event at each index to a new time, then insert one more.
    for (const std::pair<int, INT64>& move : {std::pair<int, INT64>{2, 260}, {5, 10}, {0, 400}, {3, 50}, {1, 0}}) {
        // Each pair names an index counted from the head and the new time for the event found
        // there.
        POSITION at = owner.GetEventList().FindIndex(move.first);
        ASSERT_NE(at, nullptr);
        SongEventInfo info = owner.GetEventList().GetAt(at)->GetInfo();
        const BYTE movedKey = info.Data1;
        info.Time = move.second;
        // ReplaceEvent gives the event at `at` its new time; the reference takes the moved key out
        // of its old slot and puts it back by the tail search, as if inserted anew.
        ASSERT_NE(doc.ReplaceEvent(track, block, at, info, 0), nullptr);
        expected.erase(expected.begin() + move.first);
        keys.erase(keys.begin() + move.first);
        insertReference(move.second, movedKey);
        // An event one tick past the moved time is inserted at once, so every insert here directly
        // follows a move; the reference places it by the tail search.
        ASSERT_NE(doc.InsertEvent(track, block, doctest::NoteInfo(move.second + 1, key, 5), 0, 0), nullptr);
        insertReference(move.second + 1, key++);
        std::vector<LONG> actualKeys;
        for (const CSongEvent* e : songtest::EventsOf(owner)) actualKeys.push_back(e->GetInfo().Data1);
        // Times and keys are compared after every move and insert, so an event of equal time in
        // the wrong place shows in the keys.
        ASSERT_EQ(doctest::TimesOf(owner), expected);
        ASSERT_EQ(actualKeys, keys);
    }
}

}  // namespace
