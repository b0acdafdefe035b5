// The driver's selection scan and position list over songs loaded from SMF
// bytes with the channel's track selected as the core selects it.
#include <gtest/gtest.h>

#include "PhrasorProcFixture.h"
#include "services/ArticPref.h"
#include "tests/SmfBuild.h"

namespace {

using phrasorproctest::At;
using phrasorproctest::Bytes;
using phrasorproctest::Cat;
using phrasorproctest::ProcRun;

// Channel 2: notes 60, 62; channel 5: notes 50, 52; channel 3: controllers only.
const Bytes kPhrasorProcScanSong = smftest::Smf0(Cat({
    At(0, smfbuild::kTempo120), At(0, {0xB3, 7, 100}), At(960, {0x92, 60, 100}),
    At(0, {0x95, 50, 100}), At(240, {0x85, 50, 0}), At(0, {0xB3, 10, 20}), At(240, {0x82, 60, 0}),
    At(0, {0x95, 52, 100}), At(240, {0x85, 52, 0}), At(0, {0x92, 62, 90}), At(480, {0x82, 62, 0}),
}));

// Takes the channel's track and returns its first block; at(0) throws if the track has no blocks.
POSITION PhrasorProcFirstBlock(const ProcRun& r, LONG ch) { return r.Blocks(r.TrackOfCh(ch)).at(0); }

// Each Prepare loads the song again and selects only the named channel's track, so every step
// begins from a single-track selection.
TEST(PhrasorProcScan, SelectionShapesGiveTheirModes) {
    ProcRun r;
    int blkTrks = 0, evntTrks = 0;
    // Only controllers in the selected block.
    r.Prepare(kPhrasorProcScanSong, 3);
    // Channel 3 holds only the two controllers (7 at tick 0 and 10 at tick 960), so its selected
    // block gives the scan nothing to convert.
    EXPECT_EQ(r.Scan(), CPhrasorProc::kScanNoNote);
    // One track's blocks, then a second track's block as well.
    r.Prepare(kPhrasorProcScanSong, 2);
    // Scan starts both counts at 0 before ScanSong writes them, so a count left at 0 means the
    // scan found nothing of that kind.
    EXPECT_EQ(r.Scan(&blkTrks, &evntTrks), CPhrasorProc::kSelBlock);
    EXPECT_EQ(blkTrks, 1);
    EXPECT_EQ(evntTrks, 0);
    // Adding channel 5's first block spreads the selection over two tracks. The scan reports that
    // as its own mode; the failure tests show the same selection refused with message 30212.
    r.SelectBlock(r.TrackOfCh(5), PhrasorProcFirstBlock(r, 5));
    EXPECT_EQ(r.Scan(&blkTrks), CPhrasorProc::kScanTracks);
    EXPECT_EQ(blkTrks, 2);
    // Nothing selected.
    r.Prepare(kPhrasorProcScanSong, 16);  // no such track
    // Channel 16 has no track, so nothing is selected. The scan reports a host failure and both
    // counts stay at Scan's initial 0.
    EXPECT_EQ(r.Scan(&blkTrks, &evntTrks), CPhrasorProc::kScanHostFailed);
    EXPECT_EQ(blkTrks + evntTrks, 0);
}

// A block and one of its events are both selected. The scan returns the priority value itself, so
// the setting alone decides which of the two modes wins.
TEST(PhrasorProcScan, BlocksAndEventsTogetherFollowTheSettingsPriority) {
    ProcRun r;
    CArticPrefSetting* s = r.proc.GetPref()->GetSetting();
    // This is the value in place after the fixture's construction, before the loop changes it.
    EXPECT_EQ(s->GetBlkEvntPriority(), 0);  // as the driver sets it
    for (int priority : {0, 1}) {
        s->SetBlkEvntPriority(priority);
        r.Prepare(kPhrasorProcScanSong, 2);
        const POSITION trk = r.TrackOfCh(2);
        const POSITION blk = PhrasorProcFirstBlock(r, 2);
        // Prepare left the block selected, so selecting its first event gives one block track and
        // one event track at once.
        r.SelectEvent(trk, blk, r.Events(trk, blk).at(0));
        int blkTrks = 0, evntTrks = 0;
        EXPECT_EQ(r.Scan(&blkTrks, &evntTrks), priority);
        EXPECT_EQ(blkTrks, 1);
        EXPECT_EQ(evntTrks, 1);
    }
}

// One sysex body, inserted without a leading 0xF0, and the number of entries it should leave on
// the program/bank list.
struct PhrasorProcKvCase {
    const char* what;
    LONG trackCh;  // -1: the conductor's block
    Bytes bytes;
    int entries;
};

// Following the case labels, each later case differs from the first in one thing: the part byte,
// the device byte, or being placed in the conductor's block. The selected channel is 2 throughout,
// and only the first case is captured.
TEST(PhrasorProcScan, KvVoiceMessagesOfTheSelectedPartAreCaptured) {
    const PhrasorProcKvCase cases[] = {
        {"part 2 program", 2, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x03, 0x05, 0xF7}, 1},
        {"part 3", 2, {0x43, 0x10, 0x4C, 0x08, 0x03, 0x03, 0x05, 0xF7}, 0},
        {"device byte 0x20", 2, {0x43, 0x20, 0x4C, 0x08, 0x02, 0x03, 0x05, 0xF7}, 0},
        {"conductor's block", -1, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x03, 0x05, 0xF7}, 0},
    };
    ProcRun r;
    for (const auto& c : cases) {
        r.Prepare(kPhrasorProcScanSong, 2);
        // A negative trackCh selects the conductor track instead of a channel's track.
        const POSITION trk = c.trackCh < 0 ? r.Conductor() : r.TrackOfCh(c.trackCh);
        // The message goes 600 song ticks into the first block, inside the block the scan reads.
        r.InsertBytes(trk, r.Blocks(trk).at(0), MPEVENT_KIND_SYSEX, 600, c.bytes);
        // The sysex does not change the selection, so the mode stays block mode in every case.
        EXPECT_EQ(r.Scan(), CPhrasorProc::kSelBlock) << c.what;
        const CPgBselEvntList* list = r.proc.GetPgBsel()->GetPgBselList();
        // Scan clears this list before it scans, so each case's count starts from zero even though
        // the same ProcRun is reused.
        ASSERT_EQ(int(list->GetCount()), c.entries) << c.what;
        // A program message must not land on the velocity-sense list.
        EXPECT_EQ(r.proc.GetVeloSens()->GetVeloSensList()->GetCount(), 0) << c.what;
        if (c.entries == 0) continue;
        const CPgBselEvnt* e = list->GetHead();
        EXPECT_EQ(e->GetKind(), CPgBselEvnt::kProgram) << c.what;
        EXPECT_EQ(e->GetValue(), 5) << c.what;
        // Worked number: the event was inserted at 600 song ticks and reads back as 300, because
        // Scan registers a client beat multiplier of 2 (600 / 2).
        EXPECT_EQ(e->GetTime(), 300) << c.what;  // its own time in engine ticks
        POSITION t = nullptr, b = nullptr, ev = nullptr;
        // The stored host IDs lead back to the inserted event, so the entry can be located in the
        // song again.
        e->GetEventIDs(&t, &b, &ev);
        EXPECT_EQ(t, trk) << c.what;
        EXPECT_NE(ev, nullptr) << c.what;
    }
}

// Three sysex messages differ only in their sixth byte. The first two land on the velocity-sense
// list, as depth and then offset; the third lands on no list.
TEST(PhrasorProcScan, VelocitySenseMessagesGoToTheirTimeline) {
    ProcRun r;
    r.Prepare(kPhrasorProcScanSong, 2);
    const POSITION trk = r.TrackOfCh(2);
    r.InsertBytes(trk, r.Blocks(trk).at(0), MPEVENT_KIND_SYSEX, 0, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x0C, 0x20, 0xF7});
    r.InsertBytes(trk, r.Blocks(trk).at(0), MPEVENT_KIND_SYSEX, 480, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x0D, 0x50, 0xF7});
    r.InsertBytes(trk, r.Blocks(trk).at(0), MPEVENT_KIND_SYSEX, 480, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x18, 0x50, 0xF7});
    ASSERT_EQ(r.Scan(), CPhrasorProc::kSelBlock);
    const CVeloSensEvntList* list = r.proc.GetVeloSens()->GetVeloSensList();
    // The third message (the cutoff) is dropped, so only two entries remain.
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetHead()->GetKind(), CVeloSensEvnt::kDepth);
    EXPECT_EQ(list->GetHead()->GetValue(), 0x20);
    EXPECT_EQ(list->GetTail()->GetKind(), CVeloSensEvnt::kOffset);
    // The offset message was inserted at 480 song ticks; halved by the multiplier of 2, it reads
    // 240.
    EXPECT_EQ(list->GetTail()->GetTime(), 240);
    EXPECT_EQ(r.proc.GetPgBsel()->GetPgBselList()->GetCount(), 0);  // the cutoff is not kept
}

// value is a 14-bit bend with 8192 as centre; raised is the PbCtrl and GetPbExist value expected
// after the scan.
struct PhrasorProcBendCase {
    const char* what;
    LONG trackCh;
    WORD value;
    BYTE raised;
};

// Only a bend away from 8192 inside the selected block counts. 8193 in channel 5's unselected
// block leaves the option down, while 8193 or 0 on channel 2 raises it.
TEST(PhrasorProcScan, BendOffCentreInTheSelectionRaisesThePitchBendOption) {
    const PhrasorProcBendCase cases[] = {
        {"centre", 2, 8192, 0},
        {"unselected block", 5, 8193, 0},
        {"one above", 2, 8193, 1},
        {"lowest", 2, 0, 1},
    };
    ProcRun r;
    for (const auto& c : cases) {
        r.Prepare(kPhrasorProcScanSong, 2);
        // Reset to 0 on every case, since the scan only ever raises the option and never lowers
        // it.
        r.Prm().PbCtrl = 0;
        const POSITION trk = r.TrackOfCh(c.trackCh);
        // The value is split into low and high 7-bit halves, e.g. 8193 becomes data1 1 and data2
        // 64, and 8192 becomes 0 and 64.
        r.InsertShort(trk, r.Blocks(trk).at(0), MPEVENT_KIND_PITCHBEND, 100, c.trackCh, BYTE(c.value & 0x7F),
                      BYTE(c.value >> 7));
        ASSERT_EQ(r.Scan(), CPhrasorProc::kSelBlock) << c.what;
        EXPECT_EQ(r.Prm().PbCtrl, c.raised) << c.what;
        EXPECT_EQ(r.proc.GetPbExist(), c.raised) << c.what;
    }
    // A raised option is never lowered by the scan.
    r.Prepare(kPhrasorProcScanSong, 2);
    // The freshly loaded song holds no bend, so the 1 set here is all the scan sees.
    r.Prm().PbCtrl = 1;
    ASSERT_EQ(r.Scan(), CPhrasorProc::kSelBlock);
    EXPECT_EQ(r.Prm().PbCtrl, 1);
}

// Channel 2 alone: notes A (960, 480 long), C (1440, 1920 long), B (1920,
// 480 long), D (2400), E (2880); F (0) before.
const Bytes kPhrasorProcEventSong = smftest::Smf0(Cat({
    At(0, {0x92, 40, 100}), At(240, {0x82, 40, 0}), At(720, {0x92, 60, 100}), At(480, {0x92, 61, 100}),
    At(0, {0x82, 60, 0}), At(480, {0x92, 62, 100}), At(480, {0x82, 62, 0}), At(0, {0x92, 63, 100}),
    At(240, {0x82, 63, 0}), At(240, {0x92, 64, 100}), At(240, {0x82, 64, 0}), At(240, {0x82, 61, 0}),
}));

// The keys of the listed events.
std::vector<int> PhrasorProcKeysOf(const ProcRun& r, const CArticPosList& list) {
    // Each listed position is fetched from the host, and any non-note event is recorded as -1. A
    // controller in the list therefore shows up instead of being dropped.
    std::vector<int> keys;
    for (POSITION p = list.GetHeadPosition(); p;) {
        const CArticPos* pos = list.GetNext(p);
        tagMPEVENT e{};
        // GetEvnt returns 0 on success; each fetched event is handed to FreeMem afterwards, as the
        // fixture does after every Get.
        EXPECT_EQ(CArticHostWalk::GetEvnt(r.Host(), pos->GetTrk(), pos->GetBlk(), pos->GetEvnt(), &e), 0);
        keys.push_back(e.Kind == MPEVENT_KIND_NOTE ? e.Data1 : -1);
        CArticHostWalk::FreeMem(e);
    }
    return keys;
}

// The event of the track's first block with the key.
POSITION PhrasorProcNoteOf(const ProcRun& r, POSITION trk, int key) {
    // The callback returns false once a match is found, which stops the walk at the first note
    // with the key. A missing key returns null.
    POSITION found = nullptr;
    CArticHostWalk::Events(r.Host(), trk, r.Blocks(trk).at(0), [&](const tagMPEVENT& e, POSITION at) {
        if (e.Kind == MPEVENT_KIND_NOTE && e.Data1 == key) found = at;
        return found == nullptr;
    });
    return found;
}

// Worked numbers: notes 60 (960 to 1440) and 62 (1920 to 2400) are selected, giving song range 960
// to 2400. Halved by the multiplier of 2, that is 480 to 1200 engine ticks. Note 40 at 0 and note
// 64 at 2880 fall outside.
TEST(PhrasorProcScan, EventModeTakesWhatStartsAndEndsInTheSelectedRange) {
    ProcRun r;
    // Channel 16 has no track, so no block is selected and only the two events chosen below are.
    r.Prepare(kPhrasorProcEventSong, 16);  // no block selected
    const POSITION trk = r.TrackOfCh(2);
    ASSERT_NE(trk, nullptr);
    const POSITION blk = r.Blocks(trk).at(0);
    r.SelectEvent(trk, blk, PhrasorProcNoteOf(r, trk, 60));
    r.SelectEvent(trk, blk, PhrasorProcNoteOf(r, trk, 62));
    int evntTrks = 0;
    ASSERT_EQ(r.Scan(nullptr, &evntTrks), CPhrasorProc::kSelEvent);
    EXPECT_EQ(evntTrks, 1);
    // 960 song ticks halved to 480.
    EXPECT_EQ(r.proc.GetFirstSelStart(), 480);
    // Note 62 ends at 1920 + 480 = 2400 song ticks, which halves to 1200.
    EXPECT_EQ(r.proc.GetLastSelEnd(), 1200);  // the selected note's end
    bridgetest::PosList list;
    // On success MakePosList returns the mode it was given.
    ASSERT_EQ(r.proc.MakePosList(r.Host(), &list.list, CPhrasorProc::kSelEvent), CPhrasorProc::kSelEvent);
    // 61 sounds past the end but starts inside; 63 starts at the end itself.
    EXPECT_EQ(PhrasorProcKeysOf(r, list.list), (std::vector<int>{60, 61, 62, 63}));
}

// A track of many channels holding notes 70, 71 and 72 on channels 2, 3 and
// 4, with note 60 (channel 2) and note 62 moved to secondChannel selected:
// the keys event selection takes.
std::vector<int> PhrasorProcMultiChannelKeys(int secondChannel) {
    // The track is turned into a many-channel track (channel -1). Notes 70, 71 and 72 go in at
    // 1000, inside the 960-to-2400 range that the selected notes 60 and 62 span, so only their
    // channels decide what is taken.
    ProcRun r;
    r.Prepare(kPhrasorProcEventSong, 16);
    const POSITION trk = r.TrackOfCh(2);
    const POSITION blk = r.Blocks(trk).at(0);
    r.SetTrackCh(trk, -1);
    // TrackOfCh(-1) now finds this track, confirming the channel change took.
    EXPECT_EQ(r.TrackOfCh(-1), trk);
    r.InsertShort(trk, blk, MPEVENT_KIND_NOTE, 1000, 2, 70, 100, 0, 100);
    r.InsertShort(trk, blk, MPEVENT_KIND_NOTE, 1000, 3, 71, 100, 0, 100);
    r.InsertShort(trk, blk, MPEVENT_KIND_NOTE, 1000, 4, 72, 100, 0, 100);
    r.SelectEvent(trk, blk, PhrasorProcNoteOf(r, trk, 60));
    {
        // Note 62's channel and selection are changed in one Modify, with mask 0xFFFF plus the
        // selection field, under the exclusive lock.
        tagMPEVENT e{};
        EXPECT_EQ(CArticHostWalk::GetEvnt(r.Host(), trk, blk, PhrasorProcNoteOf(r, trk, 62), &e), 0);
        e.Channel = BYTE(secondChannel);
        hosttest::ExclusiveLock lock(*r.Host());
        POSITION ids[MP_ID_COUNT] = {trk, blk, PhrasorProcNoteOf(r, trk, 62)};
        e.Flags = MPEVENT_FLAG_SELECTED;
        EXPECT_GE(r.Host()->Modify(ids, MP_LEVEL_EVENT, &e, LONG(0xFFFF | MP_FIELD_SELECTION)), 0);
    }
    // Events on a single track are selected and no block is, so the scan must choose event mode.
    EXPECT_EQ(r.Scan(), CPhrasorProc::kSelEvent);
    bridgetest::PosList list;
    EXPECT_EQ(r.proc.MakePosList(r.Host(), &list.list, CPhrasorProc::kSelEvent), CPhrasorProc::kSelEvent);
    return PhrasorProcKeysOf(r, list.list);
}

// Linear search; the key lists here hold only a handful of entries.
bool PhrasorProcHasKey(const std::vector<int>& keys, int key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Both selected notes on channel 2: only that channel's events are taken.
TEST(PhrasorProcScan, MultiChannelTrackTakesOnlyTheSelectedEventsChannel) {
    // Both selected notes stay on channel 2, so note 70 (channel 2) is taken and notes 71 and 72
    // are not.
    const std::vector<int> keys = PhrasorProcMultiChannelKeys(2);
    EXPECT_TRUE(PhrasorProcHasKey(keys, 70));
    EXPECT_FALSE(PhrasorProcHasKey(keys, 71));
    EXPECT_FALSE(PhrasorProcHasKey(keys, 72));
}

// Selected events of two channels: the events of either channel are taken,
// those of a third are not.
TEST(PhrasorProcScan, MultiChannelTrackTakesTheChannelsOfAllSelectedEvents) {
    // Note 62 is moved to channel 3, so channels 2 and 3 are taken: notes 70 and 71 are in, and
    // note 72 (channel 4) is out.
    const std::vector<int> keys = PhrasorProcMultiChannelKeys(3);
    EXPECT_TRUE(PhrasorProcHasKey(keys, 70));
    EXPECT_TRUE(PhrasorProcHasKey(keys, 71));
    EXPECT_FALSE(PhrasorProcHasKey(keys, 72));
}

// Channel 5's track is the one Prepare selects, and its single block is the whole selection.
TEST(PhrasorProcScan, BlockModeListsTheSelectedBlocks) {
    ProcRun r;
    r.Prepare(kPhrasorProcScanSong, 5);
    ASSERT_EQ(r.Scan(), CPhrasorProc::kSelBlock);
    bridgetest::PosList list;
    list.Add(nullptr, nullptr);  // replaced
    ASSERT_EQ(r.proc.MakePosList(r.Host(), &list.list, CPhrasorProc::kSelBlock), CPhrasorProc::kSelBlock);
    // The list holds exactly one entry, so the dummy entry added above was dropped rather than
    // kept alongside. A block entry carries a null event ID.
    ASSERT_EQ(list.list.GetCount(), 1);
    EXPECT_EQ(list.list.GetHead()->GetTrk(), r.TrackOfCh(5));
    EXPECT_EQ(list.list.GetHead()->GetBlk(), PhrasorProcFirstBlock(r, 5));
    EXPECT_EQ(list.list.GetHead()->GetEvnt(), nullptr);
}

}  // namespace
