/*
 * Checks the document's event edits (InsertEvent, ReplaceEvent and RemoveEvent) and what happens
 * when an edit step closes, on a song that InstallChannelSong sets up for each test. Every edit
 * runs while a Step object is in scope. The tests show that the conductor's meter times and the
 * meter, tempo and key maps change only when that object goes out of scope. The conductor is track
 * 0, block 0, and it starts with a meter and a tempo at time 0. HintLog collects the update hints
 * each edit sends, and RecordAt reads back a step's undo record.
 */
#include <gtest/gtest.h>

#include "DocFixtures.h"

using namespace doctest;

namespace {

// Every test gets a fresh CPhrasorDoc holding InstallChannelSong's song, and the helpers turn
// track and block indices into the POSITIONs that the edit calls take.
class EventEdit : public ::testing::Test {
protected:
    void SetUp() override { InstallChannelSong(doc); }
    POSITION T(int i) const { return TrackPos(doc, i); }
    POSITION B(int t, int b) const { return BlockPos(doc, t, b); }
    CBlock& Conductor() const { return *BlockOf(doc, 0, 0); }
    // FindIndex counts from the head, so indices 0 and 1 are the time-0 meter and tempo until an
    // edit reorders or removes them.
    POSITION ConductorEvent(int index) const { return Conductor().GetEventList().FindIndex(index); }
    // Collects the times of the conductor's meter events in list order, for comparison after a
    // step closes.
    std::vector<INT64> MeterTimes() const {
        std::vector<INT64> times;
        for (CSongEvent* e : EventsOf(Conductor()))
            if (IsTimeSignatureEvent(e->GetInfo())) times.push_back(e->GetTime());
        return times;
    }
    CPhrasorDoc doc;
};

// Times below zero are not refused: InsertEvent and ReplaceEvent both store them as 0.
TEST_F(EventEdit, NegativeTimesAreStoredAsZero) {
    Step step(doc);
    POSITION e = doc.InsertEvent(T(1), B(1, 0), NoteInfo(-50, 60, 10), 0, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EventAt(*BlockOf(doc, 1, 0), e)->GetTime(), 0);
    POSITION c = doc.InsertEvent(T(1), B(1, 0), ControlInfo(300, 7, 1), 0, 0);
    // The new time, -1, differs from 300, so this is a move and not an in-place replace.
    POSITION moved = doc.ReplaceEvent(T(1), B(1, 0), c, ControlInfo(-1, 7, 2), 0);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(TimesOf(*BlockOf(doc, 1, 0)), (std::vector<INT64>{0, 0}));
    EXPECT_EQ(EventsOf(*BlockOf(doc, 1, 0))[1]->GetInfo().Data2, 2);  // after the event already at 0
}

// Without the force argument (the last one, 0), removing the time-0 meter or tempo reports 1 but
// keeps the event and sets EDIT_KEPT_CONDUCTOR_TIME0; passing 1 removes the time-0 tempo.
TEST_F(EventEdit, TheConductorsTimeZeroMeterAndTempoStayUnlessForced) {
    Step step(doc);
    ASSERT_TRUE(IsTimeSignatureEvent(EventAt(Conductor(), ConductorEvent(0))->GetInfo()));
    ASSERT_TRUE(IsTempoEvent(EventAt(Conductor(), ConductorEvent(1))->GetInfo()));
    for (int i = 0; i < 2; ++i) {
        // The meter at index 0 survives the first pass, so index 1 still names the tempo on the
        // second.
        EXPECT_EQ(doc.RemoveEvent(T(0), B(0, 0), ConductorEvent(i), 0), 1) << i;
        EXPECT_NE(doc.GetEditFlags() & EDIT_KEPT_CONDUCTOR_TIME0, 0u);
    }
    EXPECT_EQ(Conductor().GetEventCount(), 2);
    // The kept events never reach the removed list.
    EXPECT_EQ(doc.GetRemovedEvents().GetCount(), 0);

    // Later tempo events go like any other; forced, so does the time-0 one.
    auto later = TempoRecord(1920, 400000);
    POSITION laterPos = doc.InsertEvent(T(0), B(0, 0), *later, 0, 0);
    ASSERT_NE(laterPos, nullptr);
    // The tempo at 1920 is not at time 0, so an unforced remove takes it and lists it as removed.
    EXPECT_EQ(doc.RemoveEvent(T(0), B(0, 0), laterPos, 0), 1);
    EXPECT_EQ(doc.GetRemovedEvents().GetCount(), 1);
    // Forced, the time-0 tempo goes too: only the meter is left, and the removed list holds both
    // tempos.
    EXPECT_EQ(doc.RemoveEvent(T(0), B(0, 0), ConductorEvent(1), 1), 1);
    EXPECT_EQ(Conductor().GetEventCount(), 1);
    EXPECT_EQ(doc.GetRemovedEvents().GetCount(), 2);
}

// A time-0 meter or tempo can be replaced only by a record that keeps time 0. Any other time makes
// ReplaceEvent return nullptr and leaves the event as it was.
TEST_F(EventEdit, TimeZeroMeterCanBeReplacedOnlyInPlace) {
    Step step(doc);
    POSITION meter = ConductorEvent(0);
    auto later = MeterRecord(960, 3, 2);
    EXPECT_EQ(doc.ReplaceEvent(T(0), B(0, 0), meter, *later, 0), nullptr);
    EXPECT_NE(doc.GetEditFlags() & EDIT_KEPT_CONDUCTOR_TIME0, 0u);
    // Bytes[1] carries the numerator, as the in-place replace with MeterRecord(0, 3, 2) shows by
    // turning it into 3; a value of 4 here means the refused replace changed nothing.
    EXPECT_EQ(EventAt(Conductor(), meter)->GetInfo().Bytes[1], 4);

    auto threeFour = MeterRecord(0, 3, 2);
    // The time is the same, so the replace happens in place, keeps the position and flags
    // EDIT_METER_CHANGED.
    EXPECT_EQ(doc.ReplaceEvent(T(0), B(0, 0), meter, *threeFour, 0), meter);
    EXPECT_NE(doc.GetEditFlags() & EDIT_METER_CHANGED, 0u);
    EXPECT_EQ(EventAt(Conductor(), meter)->GetInfo().Bytes[1], 3);

    // The time-0 tempo likewise.
    POSITION tempo = ConductorEvent(1);
    auto movedTempo = TempoRecord(480, 400000);
    EXPECT_EQ(doc.ReplaceEvent(T(0), B(0, 0), tempo, *movedTempo, 0), nullptr);
    auto newTempo = TempoRecord(0, 400000);
    EXPECT_EQ(doc.ReplaceEvent(T(0), B(0, 0), tempo, *newTempo, 0), tempo);
    EXPECT_NE(doc.GetEditFlags() & EDIT_TEMPO_CHANGED, 0u);
}

// Tempos below 200000 are raised to 200000 and tempos above 15000000 are lowered to 15000000, on
// insert and on replace alike; each case pairs a given tempo with the value expected to be stored.
TEST_F(EventEdit, TemposAreClampedOnTheWayIn) {
    struct Case { LONG tempo; LONG stored; };
    const Case cases[] = {{100000, 200000}, {199999, 200000}, {200000, 200000}, {750000, 750000},
                          {15000000, 15000000}, {15000001, 15000000}, {0xFFFFFF, 15000000}};
    Step step(doc);
    for (const Case& c : cases) {
        auto record = TempoRecord(960, c.tempo);
        POSITION pos = doc.InsertEvent(T(2), B(2, 0), *record, 0, 0);
        ASSERT_NE(pos, nullptr) << c.tempo;
        EXPECT_EQ(TempoOfEvent(EventAt(*BlockOf(doc, 2, 0), pos)->GetInfo()), c.stored) << c.tempo;
        EXPECT_EQ(TempoOfEvent(record->Info()), c.tempo) << "the caller's record stays as it was";
        auto replacement = TempoRecord(960, c.tempo);
        // The replacement keeps time 960, so it goes in place, keeps the position and is clamped
        // again.
        ASSERT_EQ(doc.ReplaceEvent(T(2), B(2, 0), pos, *replacement, 0), pos) << c.tempo;
        EXPECT_EQ(TempoOfEvent(EventAt(*BlockOf(doc, 2, 0), pos)->GetInfo()), c.stored) << c.tempo;
    }
}

// Once SetTempoLocked(1) is set, every tempo insert, replace and even forced remove is refused
// with EDIT_REFUSED_PROTECTED, while a key event still goes in.
TEST_F(EventEdit, TheTempoLockRefusesTempoEdits) {
    doc.SetTempoLocked(1);
    Step step(doc);
    auto tempo = TempoRecord(960, 400000);
    EXPECT_EQ(doc.InsertEvent(T(0), B(0, 0), *tempo, 0, 0), nullptr);
    EXPECT_NE(doc.GetEditFlags() & EDIT_REFUSED_PROTECTED, 0u);
    EXPECT_EQ(doc.ReplaceEvent(T(0), B(0, 0), ConductorEvent(1), *TempoRecord(0, 300000), 0), nullptr);
    // A refused removal reports 0, unlike the kept time-0 case above, which reports 1.
    EXPECT_EQ(doc.RemoveEvent(T(0), B(0, 0), ConductorEvent(1), 1), 0);
    EXPECT_EQ(Conductor().GetEventCount(), 2);
    EXPECT_EQ(TempoOfEvent(EventAt(Conductor(), ConductorEvent(1))->GetInfo()), 500000);
    // Other events are not concerned.
    EXPECT_NE(doc.InsertEvent(T(0), B(0, 0), *KeyRecord(0, 2, 0), 0, 0), nullptr);
}

// A link block at 3840 on track 2 shows track 1's first block. Every edit aimed through the link
// is refused, and the shown block keeps its one note at time 0.
TEST_F(EventEdit, LinkBlocksTakeNoEventEdits) {
    Step step(doc);
    BlockInfo link;
    link.Kind = BLOCK_KIND_LINK;
    link.Start = 3840;
    link.RefTrack = T(1);
    link.RefBlock = B(1, 0);
    POSITION shownEvent = doc.InsertEvent(T(1), B(1, 0), NoteInfo(0, 60, 10), 0, 0);
    POSITION linkPos = doc.InsertBlock(T(2), link, 1, 0);
    ASSERT_NE(linkPos, nullptr);
    EXPECT_EQ(doc.InsertEvent(T(2), linkPos, NoteInfo(0, 60, 10), 0, 0), nullptr);
    EXPECT_NE(doc.GetEditFlags() & EDIT_REFUSED_LINK_BLOCK, 0u);
    // The event belongs to the shown block, but naming it through the link block does not reach
    // it.
    EXPECT_EQ(doc.RemoveEvent(T(2), linkPos, shownEvent, 1), 0);
    EXPECT_EQ(doc.ReplaceEvent(T(2), linkPos, shownEvent, NoteInfo(5, 60, 10), 0), nullptr);
    EXPECT_EQ(BlockOf(doc, 1, 0)->GetEventCount(), 1);
    EXPECT_EQ(EventAt(*BlockOf(doc, 1, 0), shownEvent)->GetTime(), 0);
}

// A replace with the same time keeps the position and the event's extended attributes. A new time
// re-inserts the same CSongEvent after every event already at that time, under a new position.
// Passing 1 as the last argument resets the extended attributes.
TEST_F(EventEdit, ReplaceEventInPlaceOrMoved) {
    POSITION a, b, c;
    {
        Step step(doc);
        a = doc.InsertEvent(T(1), B(1, 0), ControlInfo(100, 1, 0), 0, 0);
        b = doc.InsertEvent(T(1), B(1, 0), ControlInfo(200, 1, 0), 0, 0);
        c = doc.InsertEvent(T(1), B(1, 0), ControlInfo(200, 2, 0), 0, 0);  // after b: same time
    }
    CBlock& block = *BlockOf(doc, 1, 0);
    // Insertion order is kept among equal times, so c, inserted after b, follows it at 200.
    ASSERT_EQ(EventsOf(block), (std::vector<CSongEvent*>{EventAt(block, a), EventAt(block, b), EventAt(block, c)}));
    CSongEvent* moving = EventAt(block, a);
    // The log is created after the first step has closed, so it holds only the hints from the
    // replaces below.
    HintLog log(doc);
    Step step(doc);

    // Same time: the same position, the new data.
    SongEventInfo changed = ControlInfo(100, 1, 64);
    changed.Extra2 = 7;
    ASSERT_EQ(doc.ReplaceEvent(T(1), B(1, 0), a, changed, 0), a);
    EXPECT_EQ(moving->GetInfo().Data2, 64);
    EXPECT_EQ(moving->GetInfo().Extra2, 0);  // the event's own extended attributes stay
    ASSERT_EQ(log.hints.size(), 1u);
    // The in-place hint is at event level with code 0x210000; the move and the attribute reset
    // below expect other codes.
    EXPECT_EQ(log.hints[0].Code, 0x210000u);
    EXPECT_EQ(log.hints[0].Level, HINT_LEVEL_EVENT);

    // A new time: re-inserted after the events of that time, at a new position.
    POSITION moved = doc.ReplaceEvent(T(1), B(1, 0), a, ControlInfo(200, 1, 65), 0);
    ASSERT_NE(moved, nullptr);
    // The object travels with the move: the new position holds the same pointer that is kept in
    // moving.
    EXPECT_EQ(EventAt(block, moved), moving);
    EXPECT_EQ(EventsOf(block), (std::vector<CSongEvent*>{EventAt(block, b), EventAt(block, c), moving}));
    EXPECT_EQ(log.hints[1].Code, 0x210010u);
    // The move hint carries the new position in NewEvent, so a listener can follow the event.
    EXPECT_EQ(log.hints[1].NewEvent, moved);

    // Moving earlier than everything puts it first.
    moved = doc.ReplaceEvent(T(1), B(1, 0), moved, ControlInfo(0, 1, 66), 0);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(block.GetEventList().GetHeadPosition(), moved);

    // Asked to, the extended attributes go back to their defaults, and the hint says so.
    SongEventInfo withExtra = ControlInfo(0, 1, 66);
    withExtra.Extra0 = 5;
    ASSERT_NE(doc.InsertEvent(T(1), B(1, 0), withExtra, 0, 0), nullptr);
    // The new event at time 0 follows the moved one already at 0, so it sits at index 1.
    POSITION extra = block.GetEventList().FindIndex(1);
    ASSERT_EQ(EventAt(block, extra)->GetInfo().Extra0, 5);  // inserted with its attributes
    ASSERT_EQ(doc.ReplaceEvent(T(1), B(1, 0), extra, ControlInfo(0, 1, 67), 1), extra);
    // A reset leaves -1 in Extra0, and the hint code changes to 0x210002.
    EXPECT_EQ(EventAt(block, extra)->GetInfo().Extra0, -1);
    EXPECT_EQ(log.hints.back().Code, 0x210002u);
}

// With EDIT_EXTENDED_TAKE, the record's extended attributes replace the event's. The undo record
// keeps the old attributes, and code 0x210002 is sent only when they differ.
TEST_F(EventEdit, ReplaceEventCanTakeTheRecordsExtendedAttributes) {
    POSITION note;
    {
        Step step(doc);
        note = doc.InsertEvent(T(1), B(1, 0), NoteInfo(480, 60, 240), 0, 0);
        ASSERT_NE(note, nullptr);
    }
    CBlock& block = *BlockOf(doc, 1, 0);
    HintLog log(doc);
    Step step(doc);
    // Starting from the event's own info keeps its time and data, so only Extra1 and Extra2 differ
    // and the replace happens in place.
    SongEventInfo marked = EventAt(block, note)->GetInfo();
    marked.Extra1 = 2;
    marked.Extra2 = 240;
    ASSERT_EQ(doc.ReplaceEvent(T(1), B(1, 0), note, marked, EDIT_EXTENDED_TAKE), note);
    const SongEventInfo& now = EventAt(block, note)->GetInfo();
    EXPECT_EQ(now.Extra0, -1);
    EXPECT_EQ(now.Extra1, 2);
    EXPECT_EQ(now.Extra2, 240);
    // Duration stays at 240 because marked copied it from the event.
    EXPECT_EQ(now.Duration, 240);
    ASSERT_EQ(log.hints.size(), 1u);
    EXPECT_EQ(log.hints[0].Code, 0x210002u);  // the attributes changed
    // The undo record holds the event as it was, attributes and all.
    const std::vector<const CUndoObj*> items = ItemsOf(*RecordAt(doc, 1));
    ASSERT_EQ(items.size(), 1u);
    ASSERT_NE(items[0]->GetEventCopy(), nullptr);
    EXPECT_EQ(items[0]->GetEventCopy()->GetInfo().Extra1, 0);
    EXPECT_EQ(items[0]->GetEventCopy()->GetInfo().Extra2, 0);

    // The same attributes again: no change to announce.
    ASSERT_EQ(doc.ReplaceEvent(T(1), B(1, 0), note, marked, EDIT_EXTENDED_TAKE), note);
    EXPECT_EQ(log.hints.back().Code, 0x210000u);
}

// After the three conductor inserts (tempo, meter and key), EDIT_CONDUCTOR_PENDING reads 7, and
// the tempo on track 1 does not change that. Each event-level hint carries a GUID, and the track-1
// tempo's GUID differs from the conductor tempo's.
TEST_F(EventEdit, ConductorEventsAreAnnouncedByKind) {
    HintLog log(doc);
    Step step(doc);
    ASSERT_NE(doc.InsertEvent(T(0), B(0, 0), *TempoRecord(960, 400000), 0, 0), nullptr);
    ASSERT_NE(doc.InsertEvent(T(0), B(0, 0), *MeterRecord(3840, 3, 2), 0, 0), nullptr);
    ASSERT_NE(doc.InsertEvent(T(0), B(0, 0), *KeyRecord(0, 1, 0), 0, 0), nullptr);
    ASSERT_NE(doc.InsertEvent(T(1), B(1, 0), *TempoRecord(960, 400000), 0, 0), nullptr);  // not the conductor
    EXPECT_EQ(doc.GetEditFlags() & EDIT_CONDUCTOR_PENDING, 7u);
    std::vector<GUID> guids;
    for (const UpdateHint& hint : log.hints)
        if (hint.Level == HINT_LEVEL_EVENT) guids.push_back(hint.Guid);
    // There is one event-level hint per insert, in insert order.
    ASSERT_EQ(guids.size(), 4u);
    EXPECT_EQ(guids[0], MakeSongHintGuid(0x9DD48DE5));
    EXPECT_EQ(guids[1], MakeSongHintGuid(0x9DD48DE4));
    EXPECT_EQ(guids[2], MakeSongHintGuid(0x9DD48DE3));
    EXPECT_EQ(guids[3], MakeSongHintGuid(0x9DD48DE0));
}

// ------------------------------------------------------------ conductor clean-up

struct SnapCase {
    BYTE numerator, power;  // the meter at time 0
    // Times of 4/4 meters, inserted in this order within one step.
    std::vector<INT64> inserted;
    std::vector<INT64> expected;  // meter times after the step closed
};

// While a step is open, meters may sit anywhere. When it closes, each one is moved down to a bar
// line of the meter before it, but lands at least one bar past that meter. With 960 ticks a
// quarter, a bar is numerator × 3840 / 2^power: 3840 for 4/4 and 2880 for 3/4 and 6/8. So 12000
// goes to 11520, three 4/4 bars, while 3000 and 100 lie inside the first bar and go to its end.
TEST_F(EventEdit, ClosingAStepPutsMetersOnBarLines) {
    const SnapCase cases[] = {
        {4, 2, {5000}, {0, 3840}},
        {4, 2, {3000}, {0, 3840}},
        {4, 2, {3841}, {0, 3840}},
        {4, 2, {7680}, {0, 7680}},
        {4, 2, {12000}, {0, 11520}},
        {3, 2, {4000}, {0, 2880}},
        {3, 2, {2000}, {0, 2880}},
        {6, 3, {100}, {0, 2880}},
        {4, 2, {5000, 9000}, {0, 3840, 7680}},  // the second counts from where the first went
        {4, 2, {100, 200}, {0, 3840, 7680}},    // 200 lies before 3840 by then: the bar after it
    };
    for (const SnapCase& c : cases) {
        // Each case builds its own document, so the meters of one case never carry over into the
        // next.
        CPhrasorDoc fresh;
        InstallChannelSong(fresh);
        POSITION t0 = TrackPos(fresh, 0), b0 = BlockPos(fresh, 0, 0);
        {
            Step step(fresh);
            POSITION first = BlockOf(fresh, 0, 0)->GetEventList().GetHeadPosition();
            // The time-0 meter is replaced in place to give the case's opening meter.
            ASSERT_NE(fresh.ReplaceEvent(t0, b0, first, *MeterRecord(0, c.numerator, c.power), 0), nullptr);
            for (INT64 time : c.inserted) ASSERT_NE(fresh.InsertEvent(t0, b0, *MeterRecord(time, 4, 2), 0, 0), nullptr);
        }
        std::vector<INT64> times;
        for (CSongEvent* e : EventsOf(*BlockOf(fresh, 0, 0)))
            if (IsTimeSignatureEvent(e->GetInfo())) times.push_back(e->GetTime());
        EXPECT_EQ(times, c.expected) << int(c.numerator) << "/" << (1 << c.power) << " then " << c.inserted[0];
        EXPECT_EQ(fresh.GetMeterMap().GetCount(), int(c.expected.size()));
        // A closed step leaves no edit flags set.
        EXPECT_EQ(fresh.GetEditFlags(), 0u);
    }
}

// While the step is open, the meter map still holds only the time-0 meter. The rebuild happens
// when the step closes, and the snapping moves go into that step's undo record.
TEST_F(EventEdit, ClosingAStepRebuildsTheMeterMap) {
    {
        Step step(doc);
        ASSERT_NE(doc.InsertEvent(T(0), B(0, 0), *MeterRecord(5000, 3, 2), 0, 0), nullptr);
        ASSERT_NE(doc.InsertEvent(T(0), B(0, 0), *MeterRecord(9000, 2, 2), 0, 0), nullptr);
        EXPECT_EQ(doc.GetMeterMap().GetCount(), 1);  // not yet: the step is open
    }
    // 3/4 snapped to 3840, then 2/4: 5160 ticks after it is one 2880-tick bar and more, so 6720.
    EXPECT_EQ(MeterTimes(), (std::vector<INT64>{0, 3840, 6720}));
    ASSERT_EQ(doc.GetMeterMap().GetCount(), 3);
    MeterInfo m;
    // MeterAt takes a zero-based index, while measures count from 1: the 4/4 from 0 is measure 1
    // and the single 3/4 bar from 3840 is measure 2, so the 2/4 at 6720 starts measure 3.
    ASSERT_EQ(doc.GetMeterMap().MeterAt(2, &m), 1);
    EXPECT_EQ(m.Measure, 3);
    EXPECT_EQ(doc.GetMeterMap().MeasToTime(3, 1, 0), 6720);
    // A 2/4 bar is 1920 ticks, so measure 4 starts at 6720 + 1920 = 8640.
    EXPECT_EQ(doc.GetMeterMap().MeasToTime(4, 1, 0), 8640);
    // The snapping was recorded as moves of the events.
    int moves = 0;
    for (const CUndoObj* item : ItemsOf(*RecordAt(doc, 0))) moves += item->Kind == UNDO_MOVE_EVENT ? 1 : 0;
    // The two moves are 5000 to 3840 and 9000 to 6720.
    EXPECT_EQ(moves, 2);
}

// Of two meters inserted at 3840 in one step, the later one (6/8) stays and the 3/4 goes to the
// removed list.
TEST_F(EventEdit, ClosingAStepKeepsTheLastOfMetersAtOneTime) {
    {
        Step step(doc);
        ASSERT_NE(doc.InsertEvent(T(0), B(0, 0), *MeterRecord(3840, 3, 2), 0, 0), nullptr);
        ASSERT_NE(doc.InsertEvent(T(0), B(0, 0), *MeterRecord(3840, 6, 3), 0, 0), nullptr);
    }
    EXPECT_EQ(MeterTimes(), (std::vector<INT64>{0, 3840}));
    MeterInfo m;
    ASSERT_EQ(doc.GetMeterMap().MeterAt(1, &m), 1);
    EXPECT_EQ(m.Numerator, 6);
    ASSERT_EQ(doc.GetRemovedEvents().GetCount(), 1);
    EXPECT_EQ(doc.GetRemovedEvents().GetHead()->GetInfo().Bytes[1], 3);
}

// Of two tempos at 1920, the later one (400000) stays. Clock values are in 100 ns units: at 500000
// microseconds per quarter and 960 ticks a quarter, 2880 ticks are 1.5 s, which is 15000000.
TEST_F(EventEdit, ClosingAStepKeepsTheLastOfTemposAtOneTime) {
    {
        Step step(doc);
        ASSERT_NE(doc.InsertEvent(T(0), B(0, 0), *TempoRecord(1920, 250000), 0, 0), nullptr);
        ASSERT_NE(doc.InsertEvent(T(0), B(0, 0), *TempoRecord(1920, 400000), 0, 0), nullptr);
        EXPECT_EQ(doc.TicksToClock(2880), 15000000);  // still the old map: 2880 ticks at 120 bpm
    }
    // The time-0 tempo plus the one kept at 1920.
    EXPECT_EQ(CountIf(Conductor(), IsTempoEvent), 2);
    EXPECT_EQ(TempoOfEvent(EventsOf(Conductor()).back()->GetInfo()), 400000);
    ASSERT_EQ(doc.GetRemovedEvents().GetCount(), 1);
    EXPECT_EQ(TempoOfEvent(doc.GetRemovedEvents().GetHead()->GetInfo()), 250000);
    ASSERT_EQ(doc.GetTempoMap().GetCount(), 2);
    // One second to 1920, then 960 ticks at 400000 microseconds per quarter.
    EXPECT_EQ(doc.TicksToClock(1920), 10000000);
    EXPECT_EQ(doc.TicksToClock(2880), 14000000);
    // ClockToTicks inverts the same map.
    EXPECT_EQ(doc.ClockToTicks(14000000), 2880);
}

// The song starts with no key events; one inserted at 1920 reaches the map once the step closes.
TEST_F(EventEdit, ClosingAStepRebuildsTheKeyMap) {
    EXPECT_EQ(doc.GetKeySigMap().GetCount(), 0);
    {
        Step step(doc);
        ASSERT_NE(doc.InsertEvent(T(0), B(0, 0), *KeyRecord(1920, 2, 1), 0, 0), nullptr);
    }
    ASSERT_EQ(doc.GetKeySigMap().GetCount(), 1);
    INT64 time = 0;
    LONG key = 0;
    ASSERT_EQ(doc.GetKeySigMap().KeySigAt(0, &time, &key), 1);
    EXPECT_EQ(time, 1920);
    // The key comes back packed as the record's first value times 256 plus its second, so 2 and 1
    // give 513.
    EXPECT_EQ(key, 2 * 256 + 1);
}

// ------------------------------------------------------------ readers

TEST_F(EventEdit, ReadersWalkBothWaysInAbsoluteOrRelativeTime) {
    // The block starts at 1920. Its events are inserted out of order at 0, 100 and 200 relative to
    // that start, each with Data2 set to a tenth of its time.
    POSITION block;
    {
        Step step(doc);
        BlockInfo info;
        info.Start = 1920;
        info.End = 3840;
        block = doc.InsertBlock(T(3), info, 1, 0);
        for (INT64 t : {200, 0, 100}) ASSERT_NE(doc.InsertEvent(T(3), block, ControlInfo(t, 7, BYTE(t / 10)), 0, 0), nullptr);
    }
    std::vector<INT64> forward, backward;
    SongEventInfo info;
    for (POSITION pos = doc.FirstEventPosition(T(3), block); pos;) {
        // A last argument of 1 asks for absolute times, so the block start is added and 0 reads as
        // 1920.
        ASSERT_TRUE(doc.ReadNextEvent(T(3), block, &pos, &info, 1));
        forward.push_back(info.Time);
    }
    for (POSITION pos = doc.LastEventPosition(T(3), block); pos;) {
        // With 0, times stay relative to the block start.
        ASSERT_TRUE(doc.ReadPrevEvent(T(3), block, &pos, &info, 0));
        backward.push_back(info.Time);
    }
    EXPECT_EQ(forward, (std::vector<INT64>{1920, 2020, 2120}));
    EXPECT_EQ(backward, (std::vector<INT64>{200, 100, 0}));
    POSITION none = nullptr;
    // A null position is refused, not read.
    EXPECT_FALSE(doc.ReadNextEvent(T(3), block, &none, &info, 0));
    ASSERT_TRUE(doc.GetEventInfo(T(3), block, doc.LastEventPosition(T(3), block), &info, 1));
    EXPECT_EQ(info.Time, 2120);
    // 200 / 10 = 20, the Data2 given at insert.
    EXPECT_EQ(info.Data2, 20);
    // Without a block the event is not found, even through a live position.
    EXPECT_FALSE(doc.GetEventInfo(T(3), nullptr, doc.LastEventPosition(T(3), block), &info, 1));
}

}  // namespace
