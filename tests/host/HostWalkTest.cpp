// Reads and walks of the host interface: records, kind masks, names and the
// end-of-walk contract.
#include <cstring>

#include "HostFixtures.h"

namespace {

using namespace hosttest;

// The exclusive data held by the verse block; the host's copy is compared against these five
// bytes.
constexpr BYTE kGmOn[] = {0x7E, 0x7F, 0x09, 0x01, 0xF7};

// Conductor; track 1 (channel 0, "ピアノ") with one block [3840, 7680) "Verse"
// holding CC7@0, note 60@0, program@480, note 62@960, bend@1000, exclusive@1200;
// track 2 (channel 1) with an empty block and a link block showing track 1's block.
class HostWalk : public ::testing::Test {
protected:
    // The tracks are installed as conductor, piano and bass, so their indices are 0, 1 and 2.
    // m_VerseInTrack is taken from the piano track before install, and the link block refers to
    // it.
    void SetUp() override {
        CTrack* piano = NewTrack(0);
        TrackInfo info = piano->GetInfo();
        info.Name = "ピアノ";
        piano->SetInfo(info, 1);
        CBlock* verse = AddBlock(piano, 3840, 7680, BLOCK_KIND_PLAIN, "Verse");
        // Inserts follow time order; at time 0 the CC goes in before the note, which is the order
        // the walks expect.
        verse->InsertEvent(NewEvent(ControlInfo(0, 7, 100)));
        verse->InsertEvent(NewNote(0, 60, 480));
        verse->InsertEvent(NewEvent(ShortInfo(MPEVENT_KIND_PROGRAM, 480, 5)));
        verse->InsertEvent(NewNote(960, 62, 480));
        verse->InsertEvent(NewEvent(ShortInfo(MPEVENT_KIND_PITCHBEND, 1000, 0, 0x40)));
        SongEventInfo sysex;
        sysex.Kind = MPEVENT_KIND_SYSEX;
        sysex.Time = 1200;
        sysex.Length = sizeof kGmOn;
        sysex.Bytes = const_cast<BYTE*>(kGmOn);
        verse->InsertEvent(NewEvent(sysex));
        m_VerseInTrack = piano->GetBlockList().GetHeadPosition();

        CTrack* bass = NewTrack(1);
        AddBlock(bass, 0, 3840, BLOCK_KIND_PLAIN, "Empty");
        CBlock* link = AddBlock(bass, 3840, 7680, BLOCK_KIND_LINK, "Link");
        BlockInfo linkInfo = link->GetInfo();
        linkInfo.RefTrack = reinterpret_cast<POSITION>(uintptr_t(1));  // the reader names the track by index
        linkInfo.RefBlock = m_VerseInTrack;
        link->SetInfo(linkInfo, 1);

        Install(m_Doc, {NewConductor(), piano, bass});
        // Every host read below goes through this interface, naming track, block and event by the
        // ids array.
        m_Host = m_Doc.GetHostInterface();
        ASSERT_NE(m_Host, nullptr);
    }

    POSITION Track(int i) const { return TrackPos(m_Doc, i); }
    POSITION Block(int t, int b) const { return BlockPos(m_Doc, t, b); }

    CPhrasorDoc m_Doc;
    CKPSManager* m_Host = nullptr;
    POSITION m_VerseInTrack = nullptr;
};

// Both the event slot and the next variable start as a non-null marker, so the test can see the
// call clear them: the end of a walk is S_OK with both null.
TEST_F(HostWalk, AnEmptyBlockEndsTheWalkAtOnceWithNullSlots) {
    POSITION ids[MP_ID_COUNT] = {Track(2), Block(2, 0), reinterpret_cast<POSITION>(uintptr_t(8))};
    POSITION next = reinterpret_cast<POSITION>(uintptr_t(8));
    tagMPEVENT e;
    EXPECT_EQ(m_Host->GetFirst(ids, MP_LEVEL_EVENT, &e, &next, MP_MASK_ALL_EVENTS), S_OK);
    EXPECT_EQ(ids[MP_ID_EVENT], nullptr);
    EXPECT_EQ(next, nullptr);
    next = reinterpret_cast<POSITION>(uintptr_t(8));
    // The markers are set again because GetFirst cleared them.
    ids[MP_ID_EVENT] = next;
    EXPECT_EQ(m_Host->GetLast(ids, MP_LEVEL_EVENT, &e, &next, MP_MASK_ALL_EVENTS), S_OK);
    EXPECT_EQ(ids[MP_ID_EVENT], nullptr);
    EXPECT_EQ(next, nullptr);
}

// GetNext and GetPrev step from next, so a null there is MP_E_BADPOSITION; only a null next handed
// back by a read marks the end.
TEST_F(HostWalk, ANullNextPositionIsABadPositionNotTheEnd) {
    POSITION ids[MP_ID_COUNT] = {Track(1), Block(1, 0), nullptr};
    POSITION next = nullptr;
    tagMPEVENT e;
    EXPECT_EQ(m_Host->GetNext(ids, MP_LEVEL_EVENT, &e, &next, MP_MASK_ALL_EVENTS), MP_E_BADPOSITION);
    EXPECT_EQ(m_Host->GetPrev(ids, MP_LEVEL_EVENT, &e, &next, MP_MASK_ALL_EVENTS), MP_E_BADPOSITION);
    // A missing parent is refused the same way.
    POSITION noBlock[MP_ID_COUNT] = {Track(1), nullptr, nullptr};
    EXPECT_EQ(m_Host->GetFirst(noBlock, MP_LEVEL_EVENT, &e, &next, MP_MASK_ALL_EVENTS), MP_E_BADPOSITION);
}

// The six verse events come back in time order with block-relative times, and the backward walk
// returns the same positions in reverse.
TEST_F(HostWalk, EveryEventForwardAndBackwardWithTimesRelativeToTheBlock) {
    struct Expected {
        DWORD kind;
        INT64 time;
        BYTE data1;
    };
    const Expected order[] = {
        {MPEVENT_KIND_CONTROL, 0, 7},   {MPEVENT_KIND_NOTE, 0, 60},        {MPEVENT_KIND_PROGRAM, 480, 5},
        {MPEVENT_KIND_NOTE, 960, 62},   {MPEVENT_KIND_PITCHBEND, 1000, 0}, {MPEVENT_KIND_SYSEX, 1200, 0},
    };
    HRESULT hr = E_FAIL;
    const auto forward = WalkEvents(*m_Host, Track(1), Block(1, 0), MP_MASK_ALL_EVENTS, true, &hr);
    EXPECT_EQ(hr, S_OK);
    ASSERT_EQ(forward.size(), std::size(order));
    for (size_t i = 0; i < forward.size(); ++i) {
        EXPECT_EQ(forward[i].Kind, order[i].kind) << i;
        EXPECT_EQ(forward[i].Time, order[i].time) << i;  // the block starts at 3840
        // The exclusive event's data comes back in Bytes, so its Data1 is not compared.
        if (order[i].kind != MPEVENT_KIND_SYSEX) {
            EXPECT_EQ(forward[i].Data1, order[i].data1) << i;
        }
    }
    const auto backward = WalkEvents(*m_Host, Track(1), Block(1, 0), MP_MASK_ALL_EVENTS, false, &hr);
    EXPECT_EQ(hr, S_OK);
    ASSERT_EQ(backward.size(), forward.size());
    for (size_t i = 0; i < backward.size(); ++i) EXPECT_EQ(backward[i].Pos, forward[forward.size() - 1 - i].Pos);
}

// With only notes in the mask, the walk skips the CC, program, bend and exclusive events. It still
// returns S_OK after the last note, even though two other events follow it.
TEST_F(HostWalk, ANoteMaskSkipsEverythingElseAndStillEnds) {
    HRESULT hr = E_FAIL;
    const auto notes = WalkEvents(*m_Host, Track(1), Block(1, 0), MPEVENT_KIND_NOTE, true, &hr);
    EXPECT_EQ(hr, S_OK);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].Data1, 60);
    EXPECT_EQ(notes[1].Data1, 62);
    EXPECT_EQ(notes[1].Time, 960);
    // Walking from the last note backward passes the program change and reaches the first.
    const auto back = WalkEvents(*m_Host, Track(1), Block(1, 0), MPEVENT_KIND_NOTE, false, &hr);
    ASSERT_EQ(back.size(), 2u);
    // The backward walk starts from the note at 960.
    EXPECT_EQ(back[0].Data1, 62);
}

// Adding MP_MASK_SELECTED to the kind mask keeps only selected events; with none selected, the
// first read ends the walk at once.
TEST_F(HostWalk, SelectedOnlyWalksSeeOnlySelectedEvents) {
    const LONG mask = MPEVENT_KIND_NOTE | MP_MASK_SELECTED;
    POSITION ids[MP_ID_COUNT] = {Track(1), Block(1, 0), nullptr};
    POSITION next = nullptr;
    tagMPEVENT e;
    EXPECT_EQ(m_Host->GetFirst(ids, MP_LEVEL_EVENT, &e, &next, mask), S_OK);
    EXPECT_EQ(ids[MP_ID_EVENT], nullptr);
    EXPECT_EQ(next, nullptr);

    const auto all = WalkEvents(*m_Host, Track(1), Block(1, 0), MPEVENT_KIND_NOTE, true, nullptr);
    ASSERT_EQ(all.size(), 2u);
    // all[1] is note 62 at 960.
    m_Doc.SelectEvent(Track(1), Block(1, 0), all[1].Pos);
    HRESULT hr = E_FAIL;
    const auto selected = WalkEvents(*m_Host, Track(1), Block(1, 0), mask, true, &hr);
    EXPECT_EQ(hr, S_OK);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].Data1, 62);
    // The event slot in ids is still null here, and Get refuses that.
    EXPECT_EQ(m_Host->Get(ids, MP_LEVEL_EVENT, &e, 0), MP_E_BADPOSITION);  // no event slot yet
    ids[MP_ID_EVENT] = all[1].Pos;
    ASSERT_EQ(m_Host->Get(ids, MP_LEVEL_EVENT, &e, 0), S_OK);
    // The flags are exactly the selected flag and nothing more.
    EXPECT_EQ(e.Flags, DWORD(MPEVENT_FLAG_SELECTED));
}

// Block and track names come back only when MP_MASK_NAME is in the mask; otherwise Name is null.
TEST_F(HostWalk, NamesComeBackOnlyWhenAsked) {
    POSITION ids[MP_ID_COUNT] = {Track(1), Block(1, 0), nullptr};
    _MPBLOCKINFO block;
    ASSERT_EQ(m_Host->Get(ids, MP_LEVEL_BLOCK, &block, 6), S_OK);
    EXPECT_EQ(block.Name, nullptr);
    EXPECT_EQ(block.Start, 3840);
    EXPECT_EQ(block.End, 7680);
    EXPECT_EQ(block.TimeFormat, DWORD(MPTIME_FORMAT_TICKS));
    ASSERT_EQ(m_Host->Get(ids, MP_LEVEL_BLOCK, &block, 6 | MP_MASK_NAME), S_OK);
    EXPECT_EQ(TakeName(block.Name), u"Verse");

    _MPTRACKINFO track;
    ASSERT_EQ(m_Host->Get(ids, MP_LEVEL_TRACK, &track, 31), S_OK);
    EXPECT_EQ(track.Name, nullptr);
    ASSERT_EQ(m_Host->Get(ids, MP_LEVEL_TRACK, &track, 31 | MP_MASK_NAME), S_OK);
    EXPECT_EQ(TakeName(track.Name), u"ピアノ");  // the song keeps it in the system code page
}

// An event of kind MPEVENT_KIND_NONE at 500 makes a walk whose mask includes it fail with E_FAIL
// when the walk reaches it, after the three earlier events have been read.
TEST_F(HostWalk, AnEventOfKindOneFailsTheWalkThatReachesIt) {
    CBlock* verse = BlockOf(m_Doc, 1, 0);
    verse->InsertEvent(NewEvent(ShortInfo(MPEVENT_KIND_NONE, 500, 0)));
    HRESULT hr = S_OK;
    const auto seen = WalkEvents(*m_Host, Track(1), Block(1, 0), MP_MASK_ALL_EVENTS, true, &hr);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(seen.size(), 3u);  // CC, note, program: the walk stops at 500
    // A mask without bit 1 passes over it.
    EXPECT_EQ(WalkEvents(*m_Host, Track(1), Block(1, 0), MPEVENT_KIND_NOTE, true, &hr).size(), 2u);
    EXPECT_EQ(hr, S_OK);
}

// The exclusive bytes come back in a buffer apart from the song's; writing into it leaves the
// song's bytes as they were, and FreeEventData releases it.
TEST_F(HostWalk, VariableDataComesBackAsTheCallersOwnCopy) {
    const auto all = WalkEvents(*m_Host, Track(1), Block(1, 0), MPEVENT_KIND_SYSEX, true, nullptr);
    ASSERT_EQ(all.size(), 1u);
    POSITION ids[MP_ID_COUNT] = {Track(1), Block(1, 0), all[0].Pos};
    tagMPEVENT e;
    ASSERT_EQ(m_Host->Get(ids, MP_LEVEL_EVENT, &e, 0), S_OK);
    ASSERT_EQ(e.Length, sizeof kGmOn);
    ASSERT_NE(e.Bytes, nullptr);
    EXPECT_EQ(std::memcmp(e.Bytes, kGmOn, sizeof kGmOn), 0);
    // The song's own bytes, reached directly through the block's event list.
    const BYTE* own = BlockOf(m_Doc, 1, 0)->GetEventList().GetAt(all[0].Pos)->GetInfo().Bytes;
    EXPECT_NE(e.Bytes, own);
    e.Bytes[0] = 0;  // the song's copy does not change
    EXPECT_EQ(own[0], 0x7E);
    FreeEventData(e);
}

// The link block reports its kind and its references as positions: the track index 1 stored in
// SetUp comes back as Track(1). Walking the link yields the very positions of the shown block's
// events.
TEST_F(HostWalk, ALinkBlockShowsTheEventsOfItsBlock) {
    POSITION ids[MP_ID_COUNT] = {Track(2), Block(2, 1), nullptr};
    _MPBLOCKINFO block;
    ASSERT_EQ(m_Host->Get(ids, MP_LEVEL_BLOCK, &block, 31), S_OK);
    EXPECT_EQ(block.Kind, DWORD(MPBLOCK_KIND_LINK));
    EXPECT_EQ(block.RefTrack, Track(1));
    EXPECT_EQ(block.RefBlock, Block(1, 0));
    const auto shown = WalkEvents(*m_Host, Track(2), Block(2, 1), MP_MASK_ALL_EVENTS, true, nullptr);
    const auto own = WalkEvents(*m_Host, Track(1), Block(1, 0), MP_MASK_ALL_EVENTS, true, nullptr);
    ASSERT_EQ(shown.size(), own.size());
    for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(shown[i].Pos, own[i].Pos);
    // An ordinary block reports no references.
    ids[MP_ID_BLOCK] = Block(2, 0);
    ASSERT_EQ(m_Host->Get(ids, MP_LEVEL_BLOCK, &block, 31), S_OK);
    EXPECT_EQ(block.RefTrack, nullptr);
}

// MPBLOCK_KIND_LINK skips the plain block. With MP_MASK_SELECTED only selected blocks match, and
// next is the block right after the match, whether or not that block matches.
TEST_F(HostWalk, BlockWalksFollowTheKindMaskAndTheSelection) {
    POSITION ids[MP_ID_COUNT] = {Track(2), nullptr, nullptr};
    POSITION next = nullptr;
    _MPBLOCKINFO block;
    ASSERT_EQ(m_Host->GetFirst(ids, MP_LEVEL_BLOCK, &block, &next, MPBLOCK_KIND_LINK), S_OK);
    EXPECT_EQ(ids[MP_ID_BLOCK], Block(2, 1));
    // Block(2, 1) is the track's last block, so next is null.
    EXPECT_EQ(next, nullptr);
    ASSERT_EQ(m_Host->GetFirst(ids, MP_LEVEL_BLOCK, &block, &next, 6 | MP_MASK_SELECTED), S_OK);
    EXPECT_EQ(ids[MP_ID_BLOCK], nullptr);
    m_Doc.SelectBlock(Track(2), Block(2, 0));
    ASSERT_EQ(m_Host->GetFirst(ids, MP_LEVEL_BLOCK, &block, &next, 6 | MP_MASK_SELECTED), S_OK);
    EXPECT_EQ(ids[MP_ID_BLOCK], Block(2, 0));
    EXPECT_EQ(block.Flags & MPBLOCK_FLAG_SELECTED, DWORD(MPBLOCK_FLAG_SELECTED));
    EXPECT_EQ(next, Block(2, 1));  // left after the match
}

// Track numbers follow install order, and the channels read 0 for the conductor, 0 for the piano
// and 1 for the bass.
TEST_F(HostWalk, TrackWalkReadsEveryTrackInOrder) {
    POSITION ids[MP_ID_COUNT] = {nullptr, nullptr, nullptr};
    POSITION next = nullptr;
    _MPTRACKINFO track;
    std::vector<LONG> numbers;
    std::vector<LONG> channels;
    HRESULT hr = m_Host->GetFirst(ids, MP_LEVEL_TRACK, &track, &next, MPTRACK_KIND_MIDI);
    // The loop stops on a failure, on a cleared track slot, or after a read that hands back a null
    // next.
    while (hr >= 0 && ids[MP_ID_TRACK]) {
        numbers.push_back(track.Number);
        channels.push_back(track.Channel);
        EXPECT_EQ(track.Reserved2, 0u);
        if (!next) break;  // the last track
        hr = m_Host->GetNext(ids, MP_LEVEL_TRACK, &track, &next, MPTRACK_KIND_MIDI);
    }
    EXPECT_EQ(hr, S_OK);
    // Asking past the last track is an error, not a second end.
    EXPECT_EQ(m_Host->GetNext(ids, MP_LEVEL_TRACK, &track, &next, MPTRACK_KIND_MIDI), MP_E_BADPOSITION);
    EXPECT_EQ(numbers, (std::vector<LONG>{0, 1, 2}));
    EXPECT_EQ(channels, (std::vector<LONG>{0, 0, 1}));
    // No clip tracks in a song read from a file; the current-track walk finds nothing.
    EXPECT_EQ(m_Host->GetFirst(ids, MP_LEVEL_TRACK, &track, &next, MPTRACK_KIND_CLIP), S_OK);
    EXPECT_EQ(ids[MP_ID_TRACK], nullptr);
    // No track is selected, so the selected-only walk finds none.
    EXPECT_EQ(m_Host->GetFirst(ids, MP_LEVEL_TRACK, &track, &next, 31 | MP_MASK_SELECTED), S_OK);
    EXPECT_EQ(ids[MP_ID_TRACK], nullptr);
}

// One Get call: the level, which of the three ids slots are filled, whether a record pointer is
// passed, and the result expected.
struct GetCase {
    const char* what;
    LONG level;
    bool track, block, event, record;
    HRESULT expected;
};

// Levels 0 and 4 are E_INVALIDARG, and leaving empty a slot the level needs gives
// MP_E_BADPOSITION; only the fully filled event-level call succeeds.
TEST_F(HostWalk, GetChecksTheLevelThePositionsAndTheRecord) {
    const auto verse = WalkEvents(*m_Host, Track(1), Block(1, 0), MP_MASK_ALL_EVENTS, true, nullptr);
    ASSERT_FALSE(verse.empty());
    const GetCase cases[] = {
        {"level 0", 0, true, true, true, true, E_INVALIDARG},
        {"level 4", 4, true, true, true, true, E_INVALIDARG},
        {"track without position", 1, false, false, false, true, MP_E_BADPOSITION},
        {"track without record", 1, true, false, false, false, E_INVALIDARG},
        {"block without record", 2, true, true, false, false, MP_E_BADPOSITION},
        {"block without block", 2, true, false, false, true, MP_E_BADPOSITION},
        {"event without event", 3, true, true, false, true, MP_E_BADPOSITION},
        {"event without record", 3, true, true, true, false, E_INVALIDARG},
        {"event", 3, true, true, true, true, S_OK},
    };
    for (const GetCase& c : cases) {
        POSITION ids[MP_ID_COUNT] = {c.track ? Track(1) : nullptr, c.block ? Block(1, 0) : nullptr,
                                     c.event ? verse[0].Pos : nullptr};
        tagMPEVENT e;
        _MPTRACKINFO t;
        _MPBLOCKINFO b;
        // The record pointer matches the level: track info for 1, block info for 2, and an event
        // record for 3 and for the out-of-range levels.
        void* record = !c.record ? nullptr : c.level == 1 ? static_cast<void*>(&t) : c.level == 2 ? static_cast<void*>(&b) : &e;
        EXPECT_EQ(m_Host->Get(ids, c.level, record, 0), c.expected) << c.what;
    }
    // A block of another track is not a block of this one.
    POSITION foreign[MP_ID_COUNT] = {Track(1), Block(2, 0), nullptr};
    _MPBLOCKINFO b;
    EXPECT_EQ(m_Host->Get(foreign, MP_LEVEL_BLOCK, &b, 0), MP_E_BADPOSITION);
}

// Each case steps from the program change at 480 with GetNext and then GetPrev. A refused call
// leaves the event slot at its marker, except when the record is missing, where the slot already
// holds the start. When ids, next and record were all given, a refused read resets the record to
// kind NONE with null Bytes and leaves next as passed.
TEST_F(HostWalk, AStepOfAnEventWalkChecksItsArgumentsAndPositions) {
    const auto verse = WalkEvents(*m_Host, Track(1), Block(1, 0), MP_MASK_ALL_EVENTS, true, nullptr);
    ASSERT_EQ(verse.size(), 6u);
    const POSITION middle = verse[2].Pos;  // the program change
    struct StepCase {
        const char* what;
        bool ids, nextVar, record;
        POSITION track, block, next;
        HRESULT expected;
        POSITION slotAfter;  // the event slot after the call
    };
    // A marker placed in the event slot so the test can see whether a call wrote it.
    const POSITION untouched = reinterpret_cast<POSITION>(uintptr_t(8));
    const StepCase cases[] = {
        {"no positions array", false, true, true, Track(1), Block(1, 0), middle, E_INVALIDARG, untouched},
        {"no next-position variable", true, false, true, Track(1), Block(1, 0), middle, E_INVALIDARG, untouched},
        {"no track", true, true, true, nullptr, Block(1, 0), middle, MP_E_BADPOSITION, untouched},
        {"no block", true, true, true, Track(1), nullptr, middle, MP_E_BADPOSITION, untouched},
        {"a block of another track", true, true, true, Track(1), Block(2, 0), middle, MP_E_BADPOSITION, untouched},
        {"a track that is not the block's", true, true, true, Track(2), Block(1, 0), middle, MP_E_BADPOSITION,
         untouched},
        {"an event of the block shown by a link, through its own block", true, true, true, Track(2), Block(2, 0),
         middle, MP_E_BADPOSITION, untouched},
        // The position is taken and the slot filled before the record is found missing.
        {"no record", true, true, false, Track(1), Block(1, 0), middle, E_INVALIDARG, middle},
        {"a live position", true, true, true, Track(1), Block(1, 0), middle, S_OK, middle},
        {"a live position through a link block", true, true, true, Track(2), Block(2, 1), middle, S_OK, middle},
    };
    for (const bool forward : {true, false}) {
        for (const StepCase& c : cases) {
            POSITION ids[MP_ID_COUNT] = {c.track, c.block, untouched};
            POSITION next = c.next;
            tagMPEVENT e;
            // Filling the record with 0xA5 makes any field the call leaves unwritten show up in
            // the checks below.
            std::memset(&e, 0xA5, sizeof e);
            POSITION* idsArg = c.ids ? ids : nullptr;
            POSITION* nextArg = c.nextVar ? &next : nullptr;
            tagMPEVENT* recordArg = c.record ? &e : nullptr;
            const HRESULT hr = forward ? m_Host->GetNext(idsArg, MP_LEVEL_EVENT, recordArg, nextArg, MP_MASK_ALL_EVENTS)
                                       : m_Host->GetPrev(idsArg, MP_LEVEL_EVENT, recordArg, nextArg, MP_MASK_ALL_EVENTS);
            const std::string what = std::string(c.what) + (forward ? " (next)" : " (previous)");
            EXPECT_EQ(hr, c.expected) << what;
            EXPECT_EQ(ids[MP_ID_EVENT], c.slotAfter) << what;
            if (c.expected == S_OK) {
                EXPECT_EQ(e.Kind, DWORD(MPEVENT_KIND_PROGRAM)) << what;
                EXPECT_EQ(e.Time, 480) << what;
                // The walk goes on from the neighbour in its direction.
                EXPECT_EQ(next, forward ? verse[3].Pos : verse[1].Pos) << what;
            } else if (c.record && c.ids && c.nextVar) {
                // A refused read still hands back a fresh record, never the caller's old bytes.
                EXPECT_EQ(e.Kind, DWORD(MPEVENT_KIND_NONE)) << what;
                EXPECT_EQ(e.Bytes, nullptr) << what;
                EXPECT_EQ(next, c.next) << what;
            }
            // Refused reads leave Bytes null, so only successful reads are freed.
            if (c.expected == S_OK) FreeEventData(e);
        }
    }
}

// A clip event comes back with its start and end, and its text as a separate UTF-16 copy. Length
// counts the terminator: "Intro" is 5 characters plus 1, so 6 × sizeof(char16_t) bytes.
TEST(HostRead, AClipEventComesBackWithItsTextAndOffsets) {
    CPhrasorDoc doc;
    CTrack* clips = NewTrack(0, TRACK_KIND_CLIP);
    CBlock* block = AddBlock(clips, 0, 100000);
    char16_t name[] = u"Intro";
    // The record points at the caller's name array, and Length is SONG_CLIP_DATA_SIZE.
    SongClipData clip{name, 1000, 9000};
    SongEventInfo info;
    info.Kind = MPEVENT_KIND_CLIP;
    info.Time = 10;
    info.Length = SONG_CLIP_DATA_SIZE;
    info.Bytes = reinterpret_cast<BYTE*>(&clip);
    block->InsertEvent(NewEvent(info));
    Install(doc, {NewConductor(), clips});
    CKPSManager& host = *doc.GetHostInterface();
    POSITION ids[MP_ID_COUNT] = {TrackPos(doc, 1), BlockPos(doc, 1, 0), nullptr};
    POSITION next = nullptr;
    tagMPEVENT e;
    ASSERT_EQ(host.GetFirst(ids, MP_LEVEL_EVENT, &e, &next, MP_MASK_ALL_EVENTS), S_OK);
    EXPECT_EQ(e.Kind, DWORD(MPEVENT_KIND_CLIP));
    EXPECT_EQ(e.Time, 10);
    EXPECT_EQ(e.ClipStart, 1000);
    EXPECT_EQ(e.ClipEnd, 9000);
    EXPECT_EQ(e.Length, DWORD(6 * sizeof(char16_t)));
    ASSERT_NE(e.Text, nullptr);
    EXPECT_EQ(std::u16string(e.Text), u"Intro");
    // The text handed back is not the caller's array.
    EXPECT_NE(e.Text, name);
    FreeEventData(e);
}

}  // namespace
