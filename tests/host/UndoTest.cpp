#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "DocFixtures.h"

using namespace doctest;

namespace {

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override { InstallChannelSong(doc); }
    POSITION T(int i) const { return TrackPos(doc, i); }
    POSITION B(int t, int b) const { return BlockPos(doc, t, b); }
    CPhrasorDoc doc;
};

TEST_F(UndoTest, NestedStepsNeedTwoEnds) {
    doc.EndUndoStep();  // none open: nothing happens
    EXPECT_EQ(doc.GetUndoDepth(), 0);
    EXPECT_EQ(doc.GetUndoIndex(), -1);

    HintLog log(doc);
    ASSERT_TRUE(doc.BeginUndoStep("outer"));
    ASSERT_TRUE(doc.BeginUndoStep("inner"));
    EXPECT_EQ(doc.GetUndoDepth(), 2);
    EXPECT_EQ(doc.GetUndoIndex(), 0);
    EXPECT_EQ(doc.GetUndoList().GetCount(), 1);  // the inner step has no record of its own
    ASSERT_NE(doc.InsertEvent(T(1), B(1, 0), NoteInfo(0, 60, 10), 0, 0), nullptr);

    doc.EndUndoStep();
    EXPECT_EQ(doc.GetUndoDepth(), 1);
    EXPECT_FALSE(doc.IsModified());
    // Still open: edits are still accepted.
    ASSERT_NE(doc.InsertEvent(T(1), B(1, 0), NoteInfo(10, 61, 10), 0, 0), nullptr);

    const size_t hintsBefore = log.hints.size();
    doc.EndUndoStep();
    EXPECT_EQ(doc.GetUndoDepth(), 0);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(log.hints.size(), hintsBefore + 1);
    EXPECT_EQ(log.hints.back().Guid, MakeSongHintGuid(0x9DD48DEC));
    const CUndo* record = RecordAt(doc, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetName(), "outer");
    EXPECT_EQ(record->GetItemCount(), 2);

    // Closed: edits are refused again.
    EXPECT_EQ(doc.InsertEvent(T(1), B(1, 0), NoteInfo(20, 62, 10), 0, 0), nullptr);
    EXPECT_EQ(BlockOf(doc, 1, 0)->GetEventCount(), 2);
}

TEST_F(UndoTest, AStepOfRefusedEditsLeavesNoRecord) {
    {
        Step first(doc);
        ASSERT_NE(doc.InsertEvent(T(1), B(1, 0), NoteInfo(0, 60, 10), 0, 0), nullptr);
    }
    ASSERT_EQ(doc.GetUndoIndex(), 0);
    doc.SetModifiedFlag(false);

    ASSERT_TRUE(doc.BeginUndoStep("refused"));
    EXPECT_EQ(doc.GetUndoIndex(), 1);
    EXPECT_EQ(doc.InsertBlock(T(0), BlockInfo(), 1, 0), nullptr);  // nothing goes on the conductor track
    POSITION tempo = BlockOf(doc, 0, 0)->GetEventList().GetTailPosition();
    EXPECT_EQ(doc.RemoveEvent(T(0), B(0, 0), tempo, 0), 1);         // kept: the time-0 tempo
    EXPECT_EQ(doc.GetEditFlags() & EDIT_KEPT_CONDUCTOR_TIME0, DWORD(EDIT_KEPT_CONDUCTOR_TIME0));
    doc.EndUndoStep();

    EXPECT_EQ(doc.GetUndoIndex(), 0);
    EXPECT_EQ(doc.GetUndoList().GetCount(), 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetEditFlags(), 0u);  // refusal bits go when the step closes
}

TEST_F(UndoTest, TwoReplacementsLeaveTwoRecordsEachOwningACopy) {
    POSITION e;
    {
        Step setup(doc);
        e = doc.InsertEvent(T(1), B(1, 0), ControlInfo(240, 7, 10), 0, 0);
        ASSERT_NE(e, nullptr);
    }
    {
        Step step(doc);
        ASSERT_EQ(doc.ReplaceEvent(T(1), B(1, 0), e, ControlInfo(240, 7, 20), 0), e);
        ASSERT_EQ(doc.ReplaceEvent(T(1), B(1, 0), e, ControlInfo(240, 7, 30), 0), e);
    }
    EXPECT_EQ(EventAt(*BlockOf(doc, 1, 0), e)->GetInfo().Data2, 30);
    const CUndo* record = RecordAt(doc, 1);
    ASSERT_NE(record, nullptr);
    const std::vector<const CUndoObj*> items = ItemsOf(*record);
    ASSERT_EQ(items.size(), 2u);
    const BYTE before[] = {10, 20};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(items[i]->Kind, UNDO_CHANGE_EVENT);
        EXPECT_EQ(WordPos(items[i]->W1), T(1));
        EXPECT_EQ(WordPos(items[i]->W2), B(1, 0));
        EXPECT_EQ(WordPos(items[i]->W3), e);
        EXPECT_EQ(WordTime(items[i]->W4), 240);
        ASSERT_NE(items[i]->GetEventCopy(), nullptr);
        EXPECT_EQ(items[i]->GetEventCopy()->GetInfo().Data2, before[i]);
    }
    EXPECT_NE(items[0]->GetEventCopy(), items[1]->GetEventCopy());
    // Both items are filed under the event.
    EXPECT_EQ(record->GetEventRefs(e).size(), 2u);
}

TEST_F(UndoTest, ARemoveAfterAMoveRemapsTheRecords) {
    POSITION e;
    {
        Step step(doc);
        e = doc.InsertEvent(T(1), B(1, 0), NoteInfo(100, 60, 10), 0, EDIT_SELECT_NEW);
        ASSERT_NE(e, nullptr);
        POSITION moved = doc.ReplaceEvent(T(1), B(1, 0), e, NoteInfo(500, 60, 10), 0);
        ASSERT_NE(moved, nullptr);
        ASSERT_NE(moved, e);
        EXPECT_TRUE(doc.IsEventSelected(moved));  // the selection followed
        EXPECT_FALSE(doc.IsEventSelected(e));
        ASSERT_EQ(doc.RemoveEvent(T(1), B(1, 0), moved, 0), 1);
        EXPECT_FALSE(doc.IsEventSelected(moved));
    }
    ASSERT_EQ(doc.GetRemovedEvents().GetCount(), 1);
    POSITION side = doc.GetRemovedEvents().GetHeadPosition();
    EXPECT_EQ(doc.GetRemovedEvents().GetAt(side)->GetTime(), 500);
    const std::vector<const CUndoObj*> items = ItemsOf(*RecordAt(doc, 0));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->Kind, UNDO_INSERT_EVENT);
    EXPECT_EQ(items[1]->Kind, UNDO_MOVE_EVENT);
    EXPECT_EQ(items[2]->Kind, UNDO_REMOVE_EVENT);
    for (const CUndoObj* item : items) EXPECT_EQ(WordPos(item->W3), side) << item->Kind;
    EXPECT_EQ(WordTime(items[1]->W4), 100);
    EXPECT_EQ(items[1]->GetEventCopy()->GetTime(), 100);
    EXPECT_EQ(RecordAt(doc, 0)->GetEventRefs(side).size(), 3u);
}

TEST_F(UndoTest, RecordsFollowTracksAndBlocksIntoTheSideLists) {
    POSITION block;
    {
        Step step(doc);
        block = doc.InsertBlock(T(2), BlockInfo(), 1, 0);
        ASSERT_NE(block, nullptr);
        ASSERT_NE(doc.InsertEvent(T(2), block, NoteInfo(0, 60, 10), 0, 0), nullptr);
        ASSERT_EQ(doc.RemoveBlock(T(2), block), 1);
        ASSERT_EQ(doc.RemoveTrack(T(2)), 1);
    }
    ASSERT_EQ(doc.GetRemovedBlocks().GetCount(), 1);
    ASSERT_EQ(doc.GetRemovedTracks().GetCount(), 1);
    POSITION sideBlock = doc.GetRemovedBlocks().GetHeadPosition();
    POSITION sideTrack = doc.GetRemovedTracks().GetHeadPosition();
    const std::vector<const CUndoObj*> items = ItemsOf(*RecordAt(doc, 0));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->Kind, UNDO_INSERT_BLOCK);
    EXPECT_EQ(items[1]->Kind, UNDO_INSERT_EVENT);
    EXPECT_EQ(items[2]->Kind, UNDO_REMOVE_BLOCK);
    EXPECT_EQ(items[3]->Kind, UNDO_REMOVE_TRACK);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(WordPos(items[i]->W1), sideTrack) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(WordPos(items[i]->W2), sideBlock) << i;
    EXPECT_EQ(items[3]->W2, 2u);  // the track's index when it went
    EXPECT_EQ(items[0]->W5, UndoWord(TRACK_KIND_MIDI));
}

TEST_F(UndoTest, ClearUndoDeletesRecordsAndRemovedObjects) {
    {
        Step step(doc);
        POSITION e = doc.InsertEvent(T(1), B(1, 0), NoteInfo(0, 60, 10), 0, 0);
        ASSERT_EQ(doc.RemoveEvent(T(1), B(1, 0), e, 0), 1);
        ASSERT_EQ(doc.RemoveTrack(T(3)), 1);
    }
    ASSERT_TRUE(doc.BeginUndoStep("open"));
    doc.ClearUndo();
    EXPECT_EQ(doc.GetUndoDepth(), 0);
    EXPECT_EQ(doc.GetUndoIndex(), -1);
    EXPECT_EQ(doc.GetUndoList().GetCount(), 0);
    EXPECT_EQ(doc.GetRemovedEvents().GetCount(), 0);
    EXPECT_EQ(doc.GetRemovedTracks().GetCount(), 0);
    // No step is open any more.
    EXPECT_EQ(doc.InsertEvent(T(1), B(1, 0), NoteInfo(0, 60, 10), 0, 0), nullptr);
}

TEST_F(UndoTest, AddUndoItemNeedsAnOpenStep) {
    EXPECT_FALSE(doc.AddUndoItem(UNDO_INSERT_TRACK, UndoWords()));
    ASSERT_TRUE(doc.BeginUndoStep("x"));
    EXPECT_TRUE(doc.AddUndoItem(UNDO_INSERT_TRACK, UndoWords()));
    doc.EndUndoStep();
    EXPECT_EQ(RecordAt(doc, 0)->GetItemCount(), 1);
}

// The items a record files under each event, kept as a plain map beside the
// record by the random-step tests below.
struct PlainEventRefs {
    explicit PlainEventRefs(unsigned seed) : seed(seed) {}
    unsigned Next(unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    }
    // An item for e whose kind `what` picks: below 3 an insert, below 5 a
    // removal, else `other` (filed under no event).
    POSITION Add(CUndo& record, POSITION e, unsigned what, LONG other) {
        UndoWords words;
        words.W3 = PosWord(e);
        const LONG kind = what < 3 ? UNDO_INSERT_EVENT : what < 5 ? UNDO_REMOVE_EVENT : other;
        const POSITION item = record.AddItem(kind, words);
        if (item && IsEventUndoKind(kind)) {
            model[e].push_back(item);
            itemEvent[item] = e;
        }
        return item;
    }
    // What was filed under `from` follows it to `to`, after the ones there.
    void Remap(CUndo& record, POSITION from, POSITION to) {
        record.RemapEvent(from, to);
        auto it = model.find(from);
        if (from == to || it == model.end()) return;
        std::vector<POSITION> moved = std::move(it->second);
        model.erase(it);
        for (POSITION item : moved) itemEvent[item] = to;
        std::vector<POSITION>& target = model[to];
        target.insert(target.end(), moved.begin(), moved.end());
    }
    std::vector<POSITION> Expected(POSITION e) const {
        auto it = model.find(e);
        return it == model.end() ? std::vector<POSITION>() : it->second;
    }

    unsigned seed;
    std::map<POSITION, std::vector<POSITION>> model;
    std::map<POSITION, POSITION> itemEvent;  // what each item's W3 must say
};

// The items filed under each event, checked against a plain map kept beside
// the record, through many events (the table grows and its probe chains are
// cut by remaps), remaps onto fresh and onto already filed positions, and
// taken-back items.
TEST(UndoEventRefs, FollowEveryRemapAndDropLikeAPlainMap) {
    CUndo record("refs");
    std::vector<std::array<char, 16>> nodes(600);  // stand-ins for event nodes
    auto event = [&](size_t i) { return reinterpret_cast<POSITION>(nodes[i].data()); };
    PlainEventRefs plain(12345);
    auto check = [&](const char* when, int step) {
        size_t filed = 0;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const std::vector<POSITION> expected = plain.Expected(event(i));
            ASSERT_EQ(record.GetEventRefs(event(i)), expected) << when << " step " << step << " event " << i;
            if (!expected.empty()) ++filed;
        }
        ASSERT_EQ(record.GetEventRefCount(), filed) << when << " step " << step;
        for (POSITION pos = record.GetItems().GetHeadPosition(); pos;) {
            const POSITION at = pos;
            const CUndoObj* item = record.GetItems().GetNext(pos);
            if (IsEventUndoKind(item->Kind)) {
                ASSERT_EQ(WordPos(item->W3), plain.itemEvent[at]) << when << " step " << step;
            }
        }
    };
    for (int step = 0; step < 3000; ++step) {
        const unsigned what = plain.Next(10);
        if (what < 6) {
            const POSITION e = event(plain.Next(unsigned(nodes.size())));
            ASSERT_NE(plain.Add(record, e, what, UNDO_INSERT_TRACK), nullptr);
        } else if (what < 9) {
            const POSITION from = event(plain.Next(unsigned(nodes.size())));
            const POSITION to = event(plain.Next(unsigned(nodes.size())));
            plain.Remap(record, from, to);
        } else if (record.GetItemCount() > 0) {
            const POSITION last = record.GetItems().GetTailPosition();
            const CUndoObj* item = record.GetItems().GetAt(last);
            if (IsEventUndoKind(item->Kind)) {
                // Only an item still last in its chain leaves it (as the edit that took it back left it).
                std::vector<POSITION>& refs = plain.model[WordPos(item->W3)];
                if (!refs.empty() && refs.back() == last) refs.pop_back();
                if (refs.empty()) plain.model.erase(WordPos(item->W3));
                plain.itemEvent.erase(last);
            }
            record.DropLastItem();
        }
        if (step % 100 == 0) check("during", step);
    }
    check("at the end", 3000);
}

// The same against the plain map, with nothing read between the edits for
// long runs: items are filed and moves made only when the index is next
// asked for, and items are taken back while still waiting to be filed,
// before and after a move of their event; moves that cannot wait are made
// at once among those that do.
TEST(UndoEventRefs, WaitingFilingsAndMovesGiveWhatEagerFilingGives) {
    CUndo record("waiting");
    std::vector<std::array<char, 16>> nodes(80);
    // Every tenth stands for a position above 48 bits, whose moves are made at once.
    auto event = [&](size_t i) {
        if (i % 10 == 9) return reinterpret_cast<POSITION>((uintptr_t(1) << 52) + 16 * i);
        return reinterpret_cast<POSITION>(nodes[i].data());
    };
    PlainEventRefs plain(777);
    std::vector<std::pair<POSITION, LONG>> items;  // every item's position and kind, in order
    auto check = [&](int step) {
        for (size_t i = 0; i < nodes.size(); ++i)
            ASSERT_EQ(record.GetEventRefs(event(i)), plain.Expected(event(i))) << "step " << step << " event " << i;
        for (const auto& [at, kind] : items)
            if (IsEventUndoKind(kind)) {
                ASSERT_EQ(WordPos(record.GetItems().GetAt(at)->W3), plain.itemEvent[at]) << "step " << step;
            }
    };
    for (int step = 0; step < 4000; ++step) {
        const unsigned what = plain.Next(12);
        if (what < 6) {
            const POSITION e = event(plain.Next(unsigned(nodes.size())));
            const POSITION item = plain.Add(record, e, what, UNDO_MOVE_BLOCK);
            ASSERT_NE(item, nullptr);
            items.emplace_back(item, record.GetItems().GetAt(item)->Kind);
        } else if (what < 9) {
            const POSITION from = event(plain.Next(unsigned(nodes.size())));
            const POSITION to = event(plain.Next(unsigned(nodes.size())));
            plain.Remap(record, from, to);
        } else if (!items.empty()) {
            // An edit takes back the item it added last, which is then still
            // last under its event (perhaps moved with it).
            const auto [last, kind] = items.back();
            if (IsEventUndoKind(kind)) {
                std::vector<POSITION>& refs = plain.model[plain.itemEvent[last]];
                if (refs.back() != last) continue;
                refs.pop_back();
                if (refs.empty()) plain.model.erase(plain.itemEvent[last]);
                plain.itemEvent.erase(last);
            }
            items.pop_back();
            record.DropLastItem();
            ASSERT_EQ(record.GetItemCount(), int(items.size()));
        }
        if (plain.Next(60) == 0) check(step);
    }
    check(4000);
}

// The position list and map of an item are its own, start empty, and go with it.
TEST(UndoItemExtras, EachItemKeepsItsOwnEmptyListAndMap) {
    CUndo record("extras");
    UndoWords words;
    const POSITION first = record.AddItem(UNDO_INSERT_TRACK, words);
    const POSITION second = record.AddItem(UNDO_INSERT_TRACK, words);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CUndoObj* a = record.GetItems().GetAt(first);
    CUndoObj* b = record.GetItems().GetAt(second);
    EXPECT_TRUE(a->GetPosList().IsEmpty());
    EXPECT_TRUE(a->GetPosMap().IsEmpty());
    int marker = 0;
    a->GetPosList().AddTail(&marker);
    a->GetPosMap().SetAt(&marker, &marker);
    EXPECT_EQ(a->GetPosList().GetCount(), 1);
    EXPECT_EQ(&a->GetPosList(), &a->GetPosList());
    EXPECT_TRUE(b->GetPosList().IsEmpty());
    EXPECT_TRUE(b->GetPosMap().IsEmpty());
    // The last item goes; one made in its place starts empty again.
    record.DropLastItem();
    const POSITION third = record.AddItem(UNDO_INSERT_TRACK, words);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(record.GetItems().GetAt(third)->GetPosList().IsEmpty());
    EXPECT_EQ(record.GetItems().GetAt(first)->GetPosMap().GetCount(), 1);
}

}  // namespace
