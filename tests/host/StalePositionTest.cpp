// Positions the host interface cannot trust: an event removed earlier, an
// event of another block, a block or track no longer in the song. Every call
// that takes such a position answers MP_E_BADPOSITION and leaves the song as
// it was.
#include <cstdint>
#include <functional>
#include <string>

#include "HostFixtures.h"

using namespace hosttest;

// Conductor; track 1 with a block holding two notes; track 2 with a block
// holding a controller and a link block showing track 1's block.
class StalePositions : public ::testing::Test {
public:
    void SetUp() override {
        // Tracks are installed in the order conductor, one, two, so Track(1) is one and Track(2)
        // is two.
        CTrack* one = NewTrack(0);
        CBlock* notes = AddBlock(one, 0, 3840);
        notes->InsertEvent(NewNote(0, 60, 480));
        notes->InsertEvent(NewNote(960, 62, 480));
        CTrack* two = NewTrack(1);
        AddBlock(two, 0, 3840)->InsertEvent(NewEvent(ControlInfo(0, 7, 100)));
        CBlock* link = AddBlock(two, 3840, 7680, BLOCK_KIND_LINK);
        BlockInfo info = link->GetInfo();
        info.RefTrack = reinterpret_cast<POSITION>(uintptr_t(1));  // the track's index until installed
        // The link's RefBlock is the head of track one's block list: the notes block.
        info.RefBlock = one->GetBlockList().GetHeadPosition();
        link->SetInfo(info, 0);
        Install(m_Doc, {NewConductor(), one, two});
        m_Host = m_Doc.GetHostInterface();
        ASSERT_NE(m_Host, nullptr);
        // Edits go through a lock taken with 1, which TearDown releases with the same 1.
        ASSERT_EQ(m_Host->Lock(1, u"edit"), S_OK);
    }
    void TearDown() override { m_Host->Unlock(1); }

    POSITION Track(int i) const { return TrackPos(m_Doc, i); }
    POSITION Block(int t, int b) const { return BlockPos(m_Doc, t, b); }
    POSITION FirstEvent(int t, int b) const { return BlockOf(m_Doc, t, b)->GetEventList().GetHeadPosition(); }

    // An event of track 2's block that was inserted and removed again.
    POSITION RemovedEvent() {
        // The event slot starts null; Insert fills it with the new event's position, which Remove
        // then leaves stale.
        POSITION ids[MP_ID_COUNT] = {Track(2), Block(2, 0), nullptr};
        tagMPEVENT cc = ShortRecord(MPEVENT_KIND_CONTROL, 10, 10, 64);
        EXPECT_EQ(m_Host->Insert(ids, MP_LEVEL_EVENT, &cc), S_OK);
        EXPECT_EQ(m_Host->Remove(MP_LEVEL_EVENT, ids), S_OK);
        return ids[MP_ID_EVENT];
    }

    // Tracks, blocks and events with their times and selection marks.
    std::string Song() const {
        std::string out;
        for (POSITION t = m_Doc.GetTrackList().GetHeadPosition(); t;) {
            const CTrack* track = m_Doc.GetTrackList().GetNext(t);
            out += "track " + std::to_string(track->GetInfo().Channel) + "\n";
            for (POSITION b = track->GetBlockList().GetHeadPosition(); b;) {
                const CBlock* block = track->GetBlockList().GetNext(b);
                out += " block " + std::to_string(block->GetInfo().Start) + ".." + std::to_string(block->GetInfo().End) +
                       "\n";
                for (POSITION e = block->GetEventList().GetHeadPosition(); e;) {
                    // Queried before GetNext, because GetNext moves e on to the following node.
                    const bool selected = m_Doc.IsEventSelected(e) != 0;
                    const SongEventInfo& info = block->GetEventList().GetNext(e)->GetInfo();
                    out += "  " + std::to_string(info.Kind) + "@" + std::to_string(info.Time) + " " +
                           std::to_string(info.Data1) + (selected ? " selected" : "") + "\n";
                }
            }
        }
        return out;
    }

    // The document the host interface works on; SetUp installs the tracks into it.
    CPhrasorDoc m_Doc;
    // Taken from m_Doc in SetUp and locked there; not owned by the fixture.
    CKPSManager* m_Host = nullptr;
};

namespace {

// One call of the host interface with an event position at track t, block b.
using EventCall = std::function<HRESULT(CKPSManager&, POSITION* ids)>;

// A named call, so a failure message says which host call let a bad position through.
struct EventCallCase {
    const char* name;
    EventCall call;
};

// Every call here takes an event position, so each must refuse a stale one.
const EventCallCase kEventCalls[] = {
    {"Get", [](CKPSManager& h, POSITION* ids) {
         tagMPEVENT e;
         return h.Get(ids, MP_LEVEL_EVENT, &e, 0);
     }},
    {"GetNext", [](CKPSManager& h, POSITION* ids) {
         tagMPEVENT e;
         // The walk starts from the given event position, so GetNext and GetPrev must check it
         // before moving.
         POSITION next = ids[MP_ID_EVENT];
         return h.GetNext(ids, MP_LEVEL_EVENT, &e, &next, MP_MASK_ALL_EVENTS);
     }},
    {"GetPrev", [](CKPSManager& h, POSITION* ids) {
         tagMPEVENT e;
         POSITION next = ids[MP_ID_EVENT];
         return h.GetPrev(ids, MP_LEVEL_EVENT, &e, &next, MP_MASK_ALL_EVENTS);
     }},
    {"Modify", [](CKPSManager& h, POSITION* ids) {
         tagMPEVENT e = ShortRecord(MPEVENT_KIND_CONTROL, 5, 11, 1);
         // 0xFFFF asks to write every field; the next case asks only for the selection, so a bad
         // position must be refused even when only a mark would change.
         return h.Modify(ids, MP_LEVEL_EVENT, &e, 0xFFFF);
     }},
    {"Modify the selection", [](CKPSManager& h, POSITION* ids) {
         tagMPEVENT e = ShortRecord(MPEVENT_KIND_CONTROL, 5, 11, 1);
         e.Flags = MPEVENT_FLAG_SELECTED;
         return h.Modify(ids, MP_LEVEL_EVENT, &e, MP_FIELD_SELECTION);
     }},
    {"Remove", [](CKPSManager& h, POSITION* ids) { return h.Remove(MP_LEVEL_EVENT, ids); }},
};

}  // namespace

TEST_F(StalePositions, EventPositionsThatAreNotLiveEventsOfTheBlock) {
    struct PositionCase {
        const char* what;
        std::function<void(StalePositions&, POSITION* ids)> make;
    };
    // Each maker fills all three ids, so a case is judged on its event position with a live or
    // stale block above it.
    const PositionCase positions[] = {
        {"an event removed before",
         [](StalePositions& s, POSITION* ids) {
             ids[MP_ID_TRACK] = s.Track(2);
             ids[MP_ID_BLOCK] = s.Block(2, 0);
             ids[MP_ID_EVENT] = s.RemovedEvent();
         }},
        {"an event removed after a walk left its position as the next to read",
         [](StalePositions& s, POSITION* ids) {
             ids[MP_ID_TRACK] = s.Track(2);
             ids[MP_ID_BLOCK] = s.Block(2, 0);
             // The controller goes in at time 10, after the existing one at time 0, so it is the
             // second event of the block.
             tagMPEVENT cc = ShortRecord(MPEVENT_KIND_CONTROL, 10, 10, 64);
             EXPECT_EQ(s.m_Host->Insert(ids, MP_LEVEL_EVENT, &cc), S_OK);
             const POSITION inserted = ids[MP_ID_EVENT];
             tagMPEVENT first;
             POSITION next = nullptr;
             // GetFirst reads the first event and leaves next at the inserted one; removing it
             // then leaves that next-to-read position stale.
             EXPECT_EQ(s.m_Host->GetFirst(ids, MP_LEVEL_EVENT, &first, &next, MP_MASK_ALL_EVENTS), S_OK);
             EXPECT_EQ(next, inserted);
             ids[MP_ID_EVENT] = inserted;
             EXPECT_EQ(s.m_Host->Remove(MP_LEVEL_EVENT, ids), S_OK);
         }},
        {"an event of another block",
         [](StalePositions& s, POSITION* ids) {
             ids[MP_ID_TRACK] = s.Track(2);
             ids[MP_ID_BLOCK] = s.Block(2, 0);
             // A live event of track one's block, named under track two's own block.
             ids[MP_ID_EVENT] = s.FirstEvent(1, 0);
         }},
        {"an event of another block through a link block",
         [](StalePositions& s, POSITION* ids) {
             ids[MP_ID_TRACK] = s.Track(2);
             ids[MP_ID_BLOCK] = s.Block(2, 1);
             // The link block shows track one's block, so an event of track two's block 0 is not
             // one of its events.
             ids[MP_ID_EVENT] = s.FirstEvent(2, 0);
         }},
        {"a live event under a block removed before",
         [](StalePositions& s, POSITION* ids) {
             // A block inserted and removed again gives a stale block position; the event under it
             // is live elsewhere.
             POSITION block[MP_ID_COUNT] = {s.Track(2), nullptr, nullptr};
             _MPBLOCKINFO info;
             ResetMPBlockInfo(info);
             info.Start = 7680;
             info.End = 9600;
             EXPECT_EQ(s.m_Host->Insert(block, MP_LEVEL_BLOCK, &info), S_OK);
             EXPECT_EQ(s.m_Host->Remove(MP_LEVEL_BLOCK, block), S_OK);
             ids[MP_ID_TRACK] = s.Track(2);
             ids[MP_ID_BLOCK] = block[MP_ID_BLOCK];
             ids[MP_ID_EVENT] = s.FirstEvent(2, 0);
         }},
    };
    for (const PositionCase& p : positions) {
        for (const EventCallCase& c : kEventCalls) {
            // Ids are rebuilt per call through make, so one call's inserts and removals never feed
            // the next call.
            POSITION ids[MP_ID_COUNT] = {};
            p.make(*this, ids);
            const std::string before = Song();
            // Kept so the check after the call can show the event slot was not rewritten.
            const POSITION given[MP_ID_COUNT] = {ids[0], ids[1], ids[2]};
            EXPECT_EQ(c.call(*m_Host, ids), MP_E_BADPOSITION) << c.name << ": " << p.what;
            EXPECT_EQ(Song(), before) << c.name << ": " << p.what;
            EXPECT_EQ(ids[MP_ID_EVENT], given[MP_ID_EVENT]) << c.name << ": " << p.what;
        }
    }
    // The live events still answer through the block and through the link block.
    for (int block = 0; block < 2; ++block) {
        // Block 0 is track one's notes block and block 1 is track two's link block; both must
        // accept track one's first event, the note with Data1 60.
        POSITION ids[MP_ID_COUNT] = {Track(block ? 2 : 1), block ? Block(2, 1) : Block(1, 0), FirstEvent(1, 0)};
        tagMPEVENT e;
        ASSERT_EQ(m_Host->Get(ids, MP_LEVEL_EVENT, &e, 0), S_OK);
        EXPECT_EQ(e.Data1, 60);
    }
}

TEST_F(StalePositions, InsertNeedsLiveTrackAndBlockPositions) {
    // A block and a track that were in the song.
    POSITION gone[MP_ID_COUNT] = {Track(2), nullptr, nullptr};
    // A block is inserted into track two and removed, leaving gone[MP_ID_BLOCK] stale.
    _MPBLOCKINFO blockInfo;
    ResetMPBlockInfo(blockInfo);
    blockInfo.Start = 7680;
    blockInfo.End = 9600;
    ASSERT_EQ(m_Host->Insert(gone, MP_LEVEL_BLOCK, &blockInfo), S_OK);
    ASSERT_EQ(m_Host->Remove(MP_LEVEL_BLOCK, gone), S_OK);
    POSITION goneTrack[MP_ID_COUNT] = {};
    _MPTRACKINFO trackInfo;
    ResetMPTrackInfo(trackInfo);
    trackInfo.Number = 3;
    // Track number 3 is inserted and removed, leaving goneTrack[MP_ID_TRACK] stale.
    ASSERT_EQ(m_Host->Insert(goneTrack, MP_LEVEL_TRACK, &trackInfo), S_OK);
    ASSERT_EQ(m_Host->Remove(MP_LEVEL_TRACK, goneTrack), S_OK);

    struct InsertCase {
        const char* what;
        LONG level;
        POSITION track, block;
    };
    const InsertCase cases[] = {
        {"an event into a block removed before", MP_LEVEL_EVENT, Track(2), gone[MP_ID_BLOCK]},
        {"an event into a block of another track", MP_LEVEL_EVENT, Track(2), Block(1, 0)},
        {"an event into a track removed before", MP_LEVEL_EVENT, goneTrack[MP_ID_TRACK], Block(2, 0)},
        {"a block into a track removed before", MP_LEVEL_BLOCK, goneTrack[MP_ID_TRACK], nullptr},
    };
    // Taken once: every case must leave the song unchanged, so one snapshot serves them all.
    const std::string before = Song();
    for (const InsertCase& c : cases) {
        POSITION ids[MP_ID_COUNT] = {c.track, c.block, nullptr};
        tagMPEVENT event = ShortRecord(MPEVENT_KIND_CONTROL, 0, 7, 1);
        // Block-level inserts are given the block record and event-level inserts the event record.
        const void* record = c.level == MP_LEVEL_EVENT ? static_cast<const void*>(&event) : &blockInfo;
        EXPECT_EQ(m_Host->Insert(ids, c.level, record), MP_E_BADPOSITION) << c.what;
        EXPECT_EQ(Song(), before) << c.what;
    }
    // The event slot is output only: whatever it holds, a live block takes the event.
    POSITION ids[MP_ID_COUNT] = {Track(2), Block(2, 0), FirstEvent(1, 0)};
    tagMPEVENT event = ShortRecord(MPEVENT_KIND_CONTROL, 0, 7, 1);
    EXPECT_EQ(m_Host->Insert(ids, MP_LEVEL_EVENT, &event), S_OK);
    // Two events: SetUp's controller plus the one just inserted.
    EXPECT_EQ(BlockOf(m_Doc, 2, 0)->GetEventCount(), 2);
}

// A block or track that answered a read a moment ago and then left the song
// (its node kept aside for the undo history) no longer answers: the host
// remembers the block of the last reads only while the song's lists stay as
// they were.
TEST_F(StalePositions, BlockAndTrackJustReadThenRemoved) {
    struct GoneCase {
        const char* what;
        // Makes a block with one event, reads the event, takes the block or
        // its track out of the song; ids name the event as read.
        std::function<void(StalePositions&, POSITION* ids)> make;
    };
    // A block of one controller on track, its event read through the host.
    const auto readBlock = [](StalePositions& s, POSITION track, POSITION* ids) {
        // The block slot starts null so Insert fills it; the next Insert then puts the controller
        // into that new block.
        ids[MP_ID_TRACK] = track;
        ids[MP_ID_BLOCK] = nullptr;
        _MPBLOCKINFO info;
        ResetMPBlockInfo(info);
        info.Start = 7680;
        info.End = 9600;
        EXPECT_EQ(s.m_Host->Insert(ids, MP_LEVEL_BLOCK, &info), S_OK);
        tagMPEVENT cc = ShortRecord(MPEVENT_KIND_CONTROL, 10, 10, 64);
        EXPECT_EQ(s.m_Host->Insert(ids, MP_LEVEL_EVENT, &cc), S_OK);
        tagMPEVENT read;
        // This read lets the host remember the block, which the removal that follows must make it
        // forget.
        EXPECT_EQ(s.m_Host->Get(ids, MP_LEVEL_EVENT, &read, 0), S_OK);
        EXPECT_EQ(read.Data1, 10);
    };
    const GoneCase cases[] = {
        {"a block removed through the host",
         [&](StalePositions& s, POSITION* ids) {
             readBlock(s, s.Track(2), ids);
             // A separate array, so ids keeps the event position as it was read.
             POSITION block[MP_ID_COUNT] = {ids[MP_ID_TRACK], ids[MP_ID_BLOCK], nullptr};
             EXPECT_EQ(s.m_Host->Remove(MP_LEVEL_BLOCK, block), S_OK);
         }},
        {"a block removed by the document",
         [&](StalePositions& s, POSITION* ids) {
             readBlock(s, s.Track(2), ids);
             // Removed by the document, not the host, so the host must notice the list change
             // itself.
             EXPECT_EQ(s.m_Doc.RemoveBlock(ids[MP_ID_TRACK], ids[MP_ID_BLOCK]), 1);
         }},
        {"a track removed through the host",
         [&](StalePositions& s, POSITION* ids) {
             // A new track is made so the whole track can be removed without touching the
             // fixture's tracks.
             POSITION track[MP_ID_COUNT] = {};
             _MPTRACKINFO info;
             ResetMPTrackInfo(info);
             info.Number = 3;
             EXPECT_EQ(s.m_Host->Insert(track, MP_LEVEL_TRACK, &info), S_OK);
             readBlock(s, track[MP_ID_TRACK], ids);
             EXPECT_EQ(s.m_Host->Remove(MP_LEVEL_TRACK, track), S_OK);
         }},
        {"a track moved to another place in the list",
         [&](StalePositions& s, POSITION* ids) {
             readBlock(s, s.Track(2), ids);
             // The block stays in the song, yet the ids read before the move are expected to be
             // refused.
             EXPECT_NE(s.m_Doc.MoveTrack(ids[MP_ID_TRACK], s.Track(0)), nullptr);
         }},
    };
    for (const GoneCase& g : cases) {
        for (const EventCallCase& c : kEventCalls) {
            // Each call gets a case built afresh by make, with a new block and a new read.
            POSITION ids[MP_ID_COUNT] = {};
            g.make(*this, ids);
            const std::string before = Song();
            EXPECT_EQ(c.call(*m_Host, ids), MP_E_BADPOSITION) << c.name << ": " << g.what;
            EXPECT_EQ(Song(), before) << c.name << ": " << g.what;
        }
    }
}
