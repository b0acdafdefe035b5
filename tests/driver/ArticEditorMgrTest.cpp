/*
 * Tests CArticEditorMgr against songs loaded through BridgeSong: the kind and times of a
 * selection, the channel tables built from it, the search for a free port and channel, the host
 * lock, edits to the song, and voice-set marking on work data. Each test builds a PosList
 * selection, gives it to the manager with SetSelectBlkPosList or SetSelectEvntPosList, and then
 * checks the manager's getters or walks the host's events. Every query depends on a selection that
 * has already been set. Every edit runs between CreateMpLock(1) and DeleteMpLock, because the host
 * refuses changes without that exclusive lock. Song ticks come out halved in the manager's times:
 * for example, 960 song ticks read as 480.
 */
#include "driver/ArticEditorMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "BridgeFixture.h"
#include "services/ArticErr.h"
#include "engine/work/WorkFixture.h"
#include "platform/Messages.h"

namespace {

using bridgetest::At;
using bridgetest::BridgeSong;
using bridgetest::PosList;
using smftest::Bytes;
using smftest::Cat;

// Channel 0: a control change at 480, a note at 960 lasting 480; channel 1:
// a note at 1921 lasting 961; channel 2 a note at 0 (song ticks).
const Bytes kTimesSong = smftest::Smf0(Cat({
    At(0, {0x92, 50, 100}), At(10, {0x82, 50, 0}),
    At(470, {0xB0, 7, 100}), At(480, {0x90, 60, 100}), At(480, {0x80, 60, 0}),
    At(481, {0x91, 62, 100}), At(961, {0x81, 62, 0}),
}));

// Checks the kind number IsSelectBlk gives for each shape of block selection. The second block on
// trk0 is what allows the cases with several blocks on one track.
TEST(ArticEditorMgrSelection, IsSelectBlkKinds) {
    BridgeSong song;
    ASSERT_EQ(song.Load(kTimesSong), 1);
    const POSITION trk0 = song.TrackOfCh(0);
    const POSITION trk1 = song.TrackOfCh(1);
    const POSITION blk0 = song.Blocks(trk0).at(0);
    const POSITION second = song.InsertBlock(trk0, 7680);
    ASSERT_NE(second, nullptr);
    const POSITION blk1 = song.Blocks(trk1).at(0);

    struct Case {
        std::vector<std::pair<POSITION, POSITION>> items;
        int kind;
    };
    // Kinds: 0 for an empty selection, 1 for one block, 2 for two blocks of one track, 3 for one
    // block on each of two tracks, 4 for two tracks where one of them has two blocks.
    const Case kCases[] = {
        {{}, 0},
        {{{trk0, blk0}}, 1},
        {{{trk0, blk0}, {trk0, second}}, 2},
        {{{trk0, blk0}, {trk1, blk1}}, 3},
        {{{trk1, blk1}, {trk0, blk0}, {trk0, second}}, 4},
    };
    for (const Case& c : kCases) {
        PosList sel;
        for (const auto& item : c.items) sel.Add(item.first, item.second);
        // This uses the one-argument overload, which takes the list without the host; IsSelectBlk
        // alone is checked after it.
        song.mgr.SetSelectBlkPosList(&sel.list);
        EXPECT_EQ(song.mgr.IsSelectBlk(), c.kind) << c.items.size();
    }
    // A manager with no host has nothing to classify and reports 0.
    CArticEditorMgr hostless;
    EXPECT_EQ(hostless.IsSelectBlk(), 0);

    // The selection's own questions on the last case.
    int order = -1;
    // The selection left over from the last case lists trk1 first and trk0 after it. EstimateTrkNo
    // therefore gives trk1 order 1 and trk0 order 2, in selection order rather than song order.
    EXPECT_EQ(song.mgr.EstimateTrkNo(trk1, &order), 0);
    EXPECT_EQ(order, 1);
    EXPECT_EQ(song.mgr.EstimateTrkNo(trk0, &order), 0);
    EXPECT_EQ(order, 2);
    // A track that is not in the selection makes the call return 1 and sets order to 0.
    EXPECT_EQ(song.mgr.EstimateTrkNo(song.TrackOfCh(5), &order), 1);
    EXPECT_EQ(order, 0);
    POSITION blk = nullptr;
    // trk0 has two selected blocks, and the block returned is blk0, the one listed first for that
    // track.
    EXPECT_EQ(song.mgr.GetSelBlkID(trk0, &blk), 0);
    EXPECT_EQ(blk, blk0);
    std::vector<POSITION> trks;
    std::vector<int> indexes;
    // GetSelTrk returns the tracks in song order, not in the order the selection lists them.
    EXPECT_EQ(song.mgr.GetSelTrk(&trks, &indexes), 0);
    EXPECT_EQ(trks, (std::vector<POSITION>{trk0, trk1}));
    EXPECT_EQ(indexes, (std::vector<int>{1, 2}));  // after the conductor, channel 0 and 1
    // Index 2 is channel 1's track, and an index past the last track gives nullptr.
    EXPECT_EQ(song.mgr.GetTrkID(song.Host(), 2), trk1);
    EXPECT_EQ(song.mgr.GetTrkID(song.Host(), 40), nullptr);
    EXPECT_EQ(song.mgr.GetTrkCh(trk1), 1);
}

// Taking the selection makes its three times in one walk: each is what its
// own calculation gives, a note-less selection has no first note-on, and a
// failed conversion fails all three and leaves them as they were.
TEST(ArticEditorMgrSelection, TheThreeTimesTogetherAreTheTimesOneByOne) {
    BridgeSong song;
    ASSERT_EQ(song.Load(kTimesSong), 1);
    const POSITION trk0 = song.TrackOfCh(0);
    const POSITION blk0 = song.Blocks(trk0).at(0);
    const POSITION trk1 = song.TrackOfCh(1);
    const POSITION blk1 = song.Blocks(trk1).at(0);
    // Each case selects either whole channels or single events of channel 0's block, and gives the
    // three times it expects.
    struct Case {
        const char* what;
        std::vector<LONG> chs;  // whole channels
        std::vector<POSITION> evnts;  // or these events of channel 0's block
        INT64 firstNote, firstEvent, lastEvent;
    };
    const std::vector<POSITION> evnts0 = song.Events(trk0, blk0);
    // Worked numbers for channel 0: the control change at 480 gives 240, the note-on at 960 gives
    // 480, and the note's end at 960 + 480 gives 480 + 240 = 720. Channel 2's note ends at 10,
    // which gives 5.
    const Case kCases[] = {
        {"channel 0", {0}, {}, 480, 240, 720},
        {"channel 2", {2}, {}, 0, 0, 5},
        {"all three", {2, 1, 0}, {}, 0, 0, 1440},
        {"nothing", {}, {}, CArticEditorMgr::kNoTime, CArticEditorMgr::kNoTime, 0},
        {"the control change", {}, {evnts0.at(0)}, CArticEditorMgr::kNoTime, 240, 240},
        {"both events", {}, {evnts0.at(1), evnts0.at(0)}, 480, 240, 720},
    };
    // The cases run in order on one manager, so each selection replaces the one before it.
    for (const Case& c : kCases) {
        PosList sel;
        for (LONG ch : c.chs) song.SelectCh(sel, ch);
        for (POSITION e : c.evnts) sel.Add(trk0, blk0, e);
        const bool events = !c.evnts.empty();
        CArticEditorMgr& mgr = song.mgr;
        // Taking the selection computes all three times in one walk. The getters are read before
        // the separate calculations are run.
        EXPECT_EQ(events ? mgr.SetSelectEvntPosList(song.Host(), &sel.list) : mgr.SetSelectBlkPosList(song.Host(), &sel.list), 0)
            << c.what;
        EXPECT_EQ(mgr.GetFirstNoteOnTime(), c.firstNote) << c.what;
        EXPECT_EQ(mgr.GetFirstEventTime(), c.firstEvent) << c.what;
        EXPECT_EQ(mgr.GetLastEventTime(), c.lastEvent) << c.what;
        // The six calculations return 0 on success, so OR-ing the three together checks that none
        // of them failed. The times read again afterwards must match the ones taken with the
        // selection.
        const int one = events ? mgr.EvntSelCalcFirstNoteOnTime() | mgr.EvntSelCalcFirstEventTime() |
                                     mgr.EvntSelCalcLastEventTime()
                               : mgr.CalcFirstNoteOnTime() | mgr.CalcFirstEventTime() | mgr.CalcLastEventTime();
        EXPECT_EQ(one, 0) << c.what;
        EXPECT_EQ(mgr.GetFirstNoteOnTime(), c.firstNote) << c.what;
        EXPECT_EQ(mgr.GetFirstEventTime(), c.firstEvent) << c.what;
        EXPECT_EQ(mgr.GetLastEventTime(), c.lastEvent) << c.what;
    }
    // No beat multiplier: no time converts.
    PosList sel;
    sel.Add(trk1, blk1);
    // With a beat multiplier of 0 no time can be converted.
    song.mgr.SetClientBeatMul(0);
    // The failed conversion returns 1 and leaves all three times as the last loop case set them:
    // 480, 240 and 720 from "both events".
    EXPECT_EQ(song.mgr.SetSelectBlkPosList(song.Host(), &sel.list), 1);
    EXPECT_EQ(song.mgr.GetFirstNoteOnTime(), 480);
    EXPECT_EQ(song.mgr.GetFirstEventTime(), 240);
    EXPECT_EQ(song.mgr.GetLastEventTime(), 720);
}

// Checks the times for whole channels, for a single event, and for an empty selection.
TEST(ArticEditorMgrSelection, TimesOfTheSelection) {
    BridgeSong song;
    ASSERT_EQ(song.Load(kTimesSong), 1);
    PosList sel;
    song.SelectCh(sel, 0);
    song.SelectCh(sel, 1);
    EXPECT_EQ(song.mgr.SetSelectBlkPosList(song.Host(), &sel.list), 0);
    EXPECT_EQ(song.mgr.GetFirstNoteOnTime(), 480);  // song tick 960
    EXPECT_EQ(song.mgr.GetFirstEventTime(), 240);   // the control change at 480
    EXPECT_EQ(song.mgr.GetLastEventTime(), 1440);   // channel 1: song ticks 1921 + 961 give 960 + 480

    // Only the selected note of channel 1.
    PosList one;
    const POSITION trk1 = song.TrackOfCh(1);
    const POSITION blk1 = song.Blocks(trk1).at(0);
    // Events(...).at(0) is channel 1's note-on at song tick 1921. 1921 halved, rounded down, gives
    // 960, which becomes both the first note-on and the first event. The end time stays 1440.
    one.Add(trk1, blk1, song.Events(trk1, blk1).at(0));
    EXPECT_EQ(song.mgr.SetSelectEvntPosList(song.Host(), &one.list), 0);
    EXPECT_EQ(song.mgr.GetFirstNoteOnTime(), 960);
    EXPECT_EQ(song.mgr.GetFirstEventTime(), 960);
    EXPECT_EQ(song.mgr.GetLastEventTime(), 1440);

    // With nothing selected there is no first note or event (kNoTime), and the last event time is
    // 0.
    PosList none;
    EXPECT_EQ(song.mgr.SetSelectBlkPosList(song.Host(), &none.list), 0);
    EXPECT_EQ(song.mgr.GetFirstNoteOnTime(), CArticEditorMgr::kNoTime);
    EXPECT_EQ(song.mgr.GetFirstEventTime(), CArticEditorMgr::kNoTime);
    EXPECT_EQ(song.mgr.GetLastEventTime(), 0);

    INT64 start = -1;
    // A block inserted at song tick 3841 starts at 1920, which is 3841 halved and rounded down.
    const POSITION second = song.InsertBlock(trk1, 3841);
    EXPECT_EQ(song.mgr.GetBlkTimeStart(trk1, second, &start), 0);
    EXPECT_EQ(start, 1920);
    DWORD base = 0;
    // The call writes a base of 960 and returns 1. The test pins both values.
    EXPECT_EQ(song.mgr.GetTimeBase(&base), 1);
    EXPECT_EQ(base, 960u);
}

// Channel 2 gets bank MSB 8, bank LSB 1 and program 25; channel 3 gets program 41. Both channels
// then play note 60 from song tick 480 to 960.
const Bytes kMgrVoiceSong = smftest::Smf0(Cat({
    At(0, {0xB2, 0x00, 0x08}), At(0, {0xB2, 0x20, 0x01}), At(0, {0xC2, 25}), At(0, {0xC3, 41}),
    At(480, {0x92, 60, 100}), At(0, {0x93, 60, 100}), At(480, {0x82, 60, 0}), At(0, {0x83, 60, 0}),
}));

// Selecting channel 2 fills the source table (GetOrigiCh) and the used table with the same single
// entry, keyed by the channel. That entry carries the bank and program read from the song.
TEST(ArticEditorMgrTables, ClientVoicesGoIntoSourceAndUsedTables) {
    BridgeSong song;
    ASSERT_EQ(song.Load(kMgrVoiceSong), 1);
    PosList sel;
    song.SelectCh(sel, 2);
    ASSERT_EQ(song.mgr.SetSelectBlkPosList(song.Host(), &sel.list), 0);
    // Both tables are checked in one loop because they must agree after a block selection.
    for (CArticArrayCh* table : {song.mgr.GetOrigiCh(), song.mgr.GetUsedCh()}) {
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->GetOrigiChNum(), 1);
        const CArrayChInfo* info = table->GetOrigiChInfo(0);
        EXPECT_EQ(info->GetKey(), 0x0002u);
        EXPECT_EQ(info->GetBSelMsb(), 8);
        EXPECT_EQ(info->GetBSelLsb(), 1);
        EXPECT_EQ(info->GetProNo(), 25);
    }
    // The client table knows every channel with events.
    EXPECT_EQ(song.mgr.GetClientCh()->GetOrigiChNum(), 2);

    // Without the client scan (mode 0) the voices stay 0.
    song.mgr.SetInitSep(0);
    // With the init mode set to 0, CalcArrayCh rebuilds the tables without the client scan, so the
    // program read back is 0 instead of 25.
    ASSERT_EQ(song.mgr.CalcArrayCh(), 0);
    EXPECT_EQ(song.mgr.GetUsedCh()->GetOrigiChInfo(0)->GetProNo(), 0);
}

// Every channel has a track and block, so all thirteen can be selected even though only channels 2
// and 3 hold notes.
TEST(ArticEditorMgrTables, MoreThanTwelveUsedChannelsFail) {
    BridgeSong song;
    ASSERT_EQ(song.Load(kMgrVoiceSong), 1);
    PosList twelve;
    // Twelve used channels is the largest count accepted.
    for (LONG ch = 0; ch < 12; ++ch) song.SelectCh(twelve, ch);
    EXPECT_EQ(song.mgr.SetSelectBlkPosList(song.Host(), &twelve.list), 0);
    EXPECT_EQ(song.mgr.GetUsedCh()->GetOrigiChNum(), 12);
    PosList thirteen;
    for (LONG ch = 0; ch < 13; ++ch) song.SelectCh(thirteen, ch);
    // A thirteenth channel makes taking the selection return 1.
    EXPECT_EQ(song.mgr.SetSelectBlkPosList(song.Host(), &thirteen.list), 1);
}

// Every channel of a loaded song has its track and block: only what it
// holds makes a channel taken. Channels 2 and 3 hold notes, channel 4 only a
// program, channels 0 and 1 are the strings'; channel 5 holds nothing.
TEST(ArticEditorMgrTables, EmptyPortChannelHoldsNoMessage) {
    BridgeSong song;
    const Bytes withProgram = smftest::Smf0(Cat({
        At(0, {0xC4, 41}), At(480, {0x92, 60, 100}), At(0, {0x93, 60, 100}), At(480, {0x82, 60, 0}),
        At(0, {0x83, 60, 0}),
    }));
    ASSERT_EQ(song.Load(withProgram), 1);
    // Two strings in the separation preferences take port 0 channels 0 and 1. Together with
    // channels 2 to 4, which hold events, this leaves channel 5 as the first free channel on port
    // 0.
    CArticPrefSep* sep = song.pref.GetSep();
    ASSERT_EQ(sep->SetGen(2), 0);
    sep->SetPort(0, 0);
    sep->SetCh(0, 0);
    sep->SetPort(1, 0);
    sep->SetCh(1, 1);
    // GetEmptyPortCh and GetEmptyPortCh2 are both asked, and each must return 1 with the same port
    // and channel.
    for (bool written : {false, true}) {
        DWORD port = 0, ch = 99;
        EXPECT_EQ(written ? song.mgr.GetEmptyPortCh2(sep, 2, &port, &ch) : song.mgr.GetEmptyPortCh(sep, 2, &port, &ch),
                  1);
        EXPECT_EQ(std::make_pair(port, ch), std::make_pair(DWORD(0), DWORD(5))) << written;
    }
}

TEST(ArticEditorMgrTables, EmptyPortChannelSkipsChannelTen) {
    BridgeSong song;
    // This song holds notes on every channel except index 9.
    ASSERT_EQ(song.Load(bridgetest::NotesOnEveryChannelButTen()), 1);
    CArticPrefSep* sep = song.pref.GetSep();
    DWORD port = 0, ch = 99;
    // Port 0 is full (every channel but 10 holds notes): the next port's channel 0.
    EXPECT_EQ(song.mgr.GetEmptyPortCh(sep, 2, &port, &ch), 1);
    EXPECT_EQ(port, 1u);
    EXPECT_EQ(ch, 0u);

    // Strings on port 1, channels 0 to 8: channel index 9 is skipped.
    ASSERT_EQ(sep->SetGen(9), 0);
    // Nine strings take port 1 channels 0 to 8, so the next candidate on port 1 would be 9.
    for (int gen = 0; gen < 9; ++gen) {
        sep->SetPort(gen, 1);
        sep->SetCh(gen, DWORD(gen));
    }
    port = 0;
    EXPECT_EQ(song.mgr.GetEmptyPortCh(sep, 2, &port, &ch), 1);
    EXPECT_EQ(port, 1u);
    // Index 9 is passed over even when free, so the answer is channel 10.
    EXPECT_EQ(ch, 10u);
    EXPECT_EQ(song.mgr.GetEmptyPortCh2(sep, 2, &port, &ch), 1);
    EXPECT_EQ(ch, 10u);

    // One port only: nothing free, outputs untouched.
    port = 0, ch = 99;
    // With a port count of 1 only port 0 is searched, and it is full. The call returns 0 and
    // leaves port and ch as the caller set them.
    EXPECT_EQ(song.mgr.GetEmptyPortCh(sep, 1, &port, &ch), 0);
    EXPECT_EQ(port, 0u);
    EXPECT_EQ(ch, 99u);
    CArticEditorMgr hostless;
    // Without a host there is nothing to search, and the call returns 0.
    EXPECT_EQ(hostless.GetEmptyPortCh(sep, 2, &port, &ch), 0);
}

// Only one lock object can exist at a time. Deleting when none is held gives E_UNEXPECTED, as does
// creating a second one.
TEST(ArticEditorMgrLock, OneLockAtATime) {
    BridgeSong song;
    ASSERT_EQ(song.Load(kMgrVoiceSong), 1);
    // GetMpLockWR reports 1 before any lock and 0 while the mode-0 lock is held.
    EXPECT_EQ(song.mgr.GetMpLockWR(), 1);
    EXPECT_EQ(song.mgr.DeleteMpLock(), E_UNEXPECTED);
    EXPECT_EQ(song.mgr.CreateMpLock(0), S_OK);
    CArticMpLock* first = song.mgr.GetMpLock();
    EXPECT_EQ(song.mgr.GetMpLockWR(), 0);
    // The refused second create leaves the first lock object in place.
    EXPECT_EQ(song.mgr.CreateMpLock(1), E_UNEXPECTED);
    EXPECT_EQ(song.mgr.GetMpLock(), first);
    EXPECT_EQ(song.mgr.DeleteMpLock(), S_OK);
    EXPECT_EQ(song.mgr.GetMpLock(), nullptr);
    // Released: the exclusive lock can be taken again.
    EXPECT_EQ(song.mgr.CreateMpLock(1), S_OK);
    EXPECT_EQ(song.mgr.DeleteMpLock(), S_OK);

    CArticEditorMgr hostless;
    // A manager with no host returns E_FAIL for both create and delete.
    EXPECT_EQ(hostless.CreateMpLock(1), E_FAIL);
    EXPECT_EQ(hostless.DeleteMpLock(), E_FAIL);
}

// The test holds the host's exclusive lock itself, so the manager's request is refused.
TEST(ArticEditorMgrLock, RefusedLockIsRecordedAndNeverWaits) {
    BridgeSong song;
    ASSERT_EQ(song.Load(kMgrVoiceSong), 1);
    CArticErr::Clear();
    int shown = 0;
    UINT style = 0;
    // The sink counts the messages and returns IDOK at once, so the refusal is reported without
    // waiting on any dialog.
    SetMessageSink([&](const CString& text, const CString&, UINT s) {
        ++shown;
        style = s;
        EXPECT_FALSE(text.IsEmpty());
        return IDOK;
    });
    ASSERT_EQ(song.Host()->Lock(1, u"held by the test"), S_OK);
    // The refusal returns a negative HRESULT, shows exactly one warning and records exactly one
    // error. That error names CArticMpLock as its class.
    EXPECT_LT(song.mgr.CreateMpLock(1), 0);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(style & MB_ICONWARNING, UINT(MB_ICONWARNING));
    EXPECT_EQ(CArticErr::GetMsgCount(), 1);
    BYTE kind = 0;
    CString content, className, method, detail;
    CArticErr::Get(kind, content, className, method, detail);
    EXPECT_EQ(kind, kArticErrKindError);
    EXPECT_STREQ(className.c_str(), "CArticMpLock");
    // Dropping the refused lock releases nothing: the test's lock is still held.
    EXPECT_EQ(song.mgr.DeleteMpLock(), S_OK);
    // The first Unlock succeeds and the second fails, which shows the test's lock was the only one
    // held on the host.
    EXPECT_EQ(song.Host()->Unlock(1), S_OK);
    EXPECT_EQ(song.Host()->Unlock(1), E_FAIL);
    SetMessageSink(nullptr);
    CArticErr::Delete();
}

// Deleting the selected blocks needs the exclusive lock. Without it the call returns 1 and leaves
// both the selection and the blocks untouched.
TEST(ArticEditorMgrEdits, DeleteSelectBlockReportsRefusal) {
    BridgeSong song;
    ASSERT_EQ(song.Load(kMgrVoiceSong), 1);
    PosList sel;
    song.SelectCh(sel, 2);
    song.SelectCh(sel, 3);
    song.mgr.SetSelectBlkPosList(&sel.list);
    EXPECT_EQ(song.mgr.DeleteSelectBlock(), 1);  // no exclusive lock: the host refuses
    EXPECT_EQ(song.mgr.GetSelectList().GetCount(), 2);
    EXPECT_EQ(song.Blocks(song.TrackOfCh(2)).size(), 1u);

    // Under the lock, the blocks of channels 2 and 3 are removed and the selection is emptied.
    // Port 0 channel 2 is then no longer reported as used.
    ASSERT_EQ(song.mgr.CreateMpLock(1), S_OK);
    EXPECT_EQ(song.mgr.DeleteSelectBlock(), 0);
    EXPECT_EQ(song.mgr.DeleteMpLock(), S_OK);
    EXPECT_TRUE(song.mgr.GetSelectList().IsEmpty());
    EXPECT_TRUE(song.Blocks(song.TrackOfCh(2)).empty());
    EXPECT_TRUE(song.Blocks(song.TrackOfCh(3)).empty());
    EXPECT_EQ(CArticEditorUtil::UsedPortCh(song.Host(), 0, 2), 0);
}

// Only the events registered with AddOutEvnt are deleted, and the others keep their order.
TEST(ArticEditorMgrEdits, OutEventsAreRemovedExactly) {
    BridgeSong song;
    ASSERT_EQ(song.Load(kMgrVoiceSong), 1);
    const POSITION trk = song.TrackOfCh(2);
    const POSITION blk = song.Blocks(trk).at(0);
    const std::vector<POSITION> before = song.Events(trk, blk);
    ASSERT_EQ(before.size(), 4u);  // bank MSB, bank LSB, program, note
    // Entries 0 and 2 are the bank MSB and the program. The bank LSB and the note must survive.
    song.mgr.AddOutEvnt(trk, blk, before[0]);
    song.mgr.AddOutEvnt(trk, blk, before[2]);
    ASSERT_EQ(song.mgr.CreateMpLock(1), S_OK);
    // DeleteOutEvnt changes the song, so it runs inside the exclusive lock.
    EXPECT_EQ(song.mgr.DeleteOutEvnt(song.Host()), 0);
    EXPECT_EQ(song.mgr.DeleteMpLock(), S_OK);
    EXPECT_EQ(song.Events(trk, blk), (std::vector<POSITION>{before[1], before[3]}));
    // Clearing the list drops it entirely, so GetOutEvntList returns nullptr rather than an empty
    // list.
    song.mgr.ClearOutEvntList();
    EXPECT_EQ(song.mgr.GetOutEvntList(), nullptr);
}

// No host is involved here, so made-up POSITION values are enough.
TEST(ArticEditorMgrEdits, IsOutTrkIDFindsTheLastBlockEntry) {
    CArticEditorMgr mgr;
    auto pos = [](uintptr_t n) { return reinterpret_cast<POSITION>(n); };
    mgr.AddOutEvnt(pos(1), pos(10), nullptr);
    mgr.AddOutEvnt(pos(1), pos(11), nullptr);
    mgr.AddOutEvnt(pos(1), pos(12), pos(100));  // an event entry does not count
    mgr.AddOutEvnt(pos(2), pos(20), nullptr);
    POSITION blk = nullptr;
    // Track 1 has block entries 10 and 11 plus an event entry on block 12. The last entry without
    // an event, 11, is the one reported.
    EXPECT_EQ(mgr.IsOutTrkID(pos(1), &blk), 1);
    EXPECT_EQ(blk, pos(11));
    // A track with no entries returns 0.
    EXPECT_EQ(mgr.IsOutTrkID(pos(3), &blk), 0);
}

namespace {

// Puts a controller on channel ch into the block at time.
void InsertControllerOn(BridgeSong& song, POSITION trk, POSITION blk, LONG time, LONG ch) {
    // Inserting into the song needs the exclusive lock, which this scope guard holds until the
    // function returns.
    hosttest::ExclusiveLock lock(*song.Host());
    POSITION ids[MP_ID_COUNT] = {trk, blk, nullptr};
    tagMPEVENT cc = hosttest::ShortRecord(MPEVENT_KIND_CONTROL, time, 7, 90);
    cc.Channel = ch;
    // ASSERT_GE ends only this helper on failure, and the calling test goes on.
    ASSERT_GE(song.Host()->Insert(ids, MP_LEVEL_EVENT, &cc), 0);
}

// Selects the block and writes the track's channel into it.
void WriteChannelIntoBlock(BridgeSong& song, POSITION trk, POSITION blk) {
    PosList sel;
    sel.Add(trk, blk);
    song.mgr.SetSelectBlkPosList(&sel.list);
    ASSERT_EQ(song.mgr.CreateMpLock(1), S_OK);
    // Writing the channel is an edit, so it runs inside the exclusive lock.
    EXPECT_EQ(song.mgr.SetEvntChBlkSel(), 0);
    EXPECT_EQ(song.mgr.DeleteMpLock(), S_OK);
}

}  // namespace

// The block holds the four events from the song plus the controller on channel 5, so five events
// must all end on channel 2.
TEST(ArticEditorMgrEdits, ChannelWrittenIntoSelectedBlocks) {
    BridgeSong song;
    ASSERT_EQ(song.Load(kMgrVoiceSong), 1);
    const POSITION trk = song.TrackOfCh(2);
    const POSITION blk = song.Blocks(trk).at(0);
    InsertControllerOn(song, trk, blk, 10, 5);
    WriteChannelIntoBlock(song, trk, blk);
    int count = 0;
    CArticHostWalk::Events(song.Host(), trk, blk, [&](const tagMPEVENT& e, POSITION) {
        EXPECT_EQ(e.Channel, 2) << e.Kind;
        ++count;
        return true;
    });
    EXPECT_EQ(count, 5);
}

// Several events off the channel, before, between and after the others: each
// is rewritten, and the events already on it stay where they were.
TEST(ArticEditorMgrEdits, EveryEventOffTheChannelIsRewrittenAndNoOther) {
    BridgeSong song;
    ASSERT_EQ(song.Load(kMgrVoiceSong), 1);
    const POSITION trk = song.TrackOfCh(2);
    const POSITION blk = song.Blocks(trk).at(0);
    const std::vector<POSITION> onChannel = song.Events(trk, blk);
    InsertControllerOn(song, trk, blk, 0, 5);
    InsertControllerOn(song, trk, blk, 300, 6);
    InsertControllerOn(song, trk, blk, 2000, 15);
    WriteChannelIntoBlock(song, trk, blk);
    std::vector<POSITION> after;
    CArticHostWalk::Events(song.Host(), trk, blk, [&](const tagMPEVENT& e, POSITION at) {
        EXPECT_EQ(e.Channel, 2) << e.Kind << " at " << e.Time;
        after.push_back(at);
        return true;
    });
    EXPECT_EQ(after.size(), onChannel.size() + 3);
    // Only presence is checked for the original positions. The rewritten events may come back
    // under new positions.
    for (POSITION p : onChannel) EXPECT_NE(std::find(after.begin(), after.end(), p), after.end());
}

TEST(ArticEditorMgrEdits, SelectedEventsTakeTheChannelAndCanBeRemoved) {
    BridgeSong song;
    ASSERT_EQ(song.Load(kMgrVoiceSong), 1);
    const POSITION trk = song.TrackOfCh(2);
    const POSITION blk = song.Blocks(trk).at(0);
    // odd is the channel-5 controller at 10, captured from ids after the insert so that it can be
    // selected by position.
    POSITION odd = nullptr;
    {
        hosttest::ExclusiveLock lock(*song.Host());
        POSITION ids[MP_ID_COUNT] = {trk, blk, nullptr};
        tagMPEVENT cc = hosttest::ShortRecord(MPEVENT_KIND_CONTROL, 10, 7, 90);
        cc.Channel = 5;
        ASSERT_GE(song.Host()->Insert(ids, MP_LEVEL_EVENT, &cc), 0);
        odd = ids[MP_ID_EVENT];
    }
    const std::vector<POSITION> events = song.Events(trk, blk);
    ASSERT_EQ(events.size(), 5u);
    PosList sel;
    // odd is added first, so after the rewrite the head of the selection is that event.
    sel.Add(trk, blk, odd);
    sel.Add(trk, blk, events[0]);
    EXPECT_EQ(song.mgr.SetSelectEvntPosList(song.Host(), &sel.list), 0);
    ASSERT_EQ(song.mgr.CreateMpLock(1), S_OK);
    EXPECT_EQ(song.mgr.SetEvntChEvntSel(), 0);
    EXPECT_EQ(song.mgr.DeleteMpLock(), S_OK);
    // The selection follows the rewritten event.
    const POSITION rewritten = song.mgr.GetSelectList().GetHead()->GetEvnt();
    // The rewritten event reads back on channel 2 with controller number 7 kept.
    tagMPEVENT e{};
    ASSERT_EQ(CArticHostWalk::GetEvnt(song.Host(), trk, blk, rewritten, &e), 0);
    EXPECT_EQ(e.Channel, 2);
    EXPECT_EQ(e.Data1, 7);

    EXPECT_EQ(song.mgr.DeleteSelectEvent(), 1);  // no exclusive lock
    ASSERT_EQ(song.mgr.CreateMpLock(1), S_OK);
    EXPECT_EQ(song.mgr.DeleteSelectEvent(), 0);
    EXPECT_EQ(song.mgr.DeleteMpLock(), S_OK);
    EXPECT_TRUE(song.mgr.GetSelectList().IsEmpty());
    // Two selected events are removed from the five, which leaves three.
    EXPECT_EQ(song.Events(trk, blk).size(), 3u);
}

// Work data is built directly here, with no host. Each block gets controllers and notes at known
// times.
TEST(ArticEditorMgrVoice, SearchVceSetMarksEventsBeforeTheFirstNote) {
    CArticWrk wrk;
    CArticWrkTrk* trk = wrktest::AddTrack(wrk, 1);
    CArticWrkBlk* a = wrktest::AddBlock(trk, 0);
    CArticWrkEvnt* a0 = wrktest::AddCc(a, 1, 0, 0, 8);
    CArticWrkEvnt* a1 = wrktest::AddCc(a, 2, 50, 32, 1);
    CArticWrkEvnt* a2 = wrktest::AddNote(a, 3, 100, 60);
    CArticWrkEvnt* a3 = wrktest::AddCc(a, 4, 200, 7, 100);
    CArticWrkBlk* b = wrktest::AddBlock(trk, 1);
    CArticWrkEvnt* b0 = wrktest::AddCc(b, 5, 0, 7, 90);
    CArticWrkEvnt* b1 = wrktest::AddCc(b, 6, 301, 7, 80);  // after the first note-on time
    CArticWrkEvnt* b2 = wrktest::AddCc(b, 7, 310, 10, 64);
    CArticWrkEvnt* b3 = wrktest::AddNote(b, 8, 600, 62);

    CArticEditorMgr mgr;
    // Worked result with 300 as the first note-on time: a0 at 0 and a1 at 50 come before block a's
    // note at 100, so both are marked. b0 at 0 is marked. b1 at 301 and b2 at 310 are past 300, so
    // they are not marked even though block b's note only comes at 600. Notes and events after a
    // note are never marked.
    mgr.SetFirstNoteOnTime(300);
    EXPECT_EQ(mgr.SearchVceSet(&wrk), 0);
    const std::vector<std::pair<CArticWrkEvnt*, LONG>> kWant = {
        {a0, 1}, {a1, 1}, {a2, 0}, {a3, 0}, {b0, 1}, {b1, 0}, {b2, 0}, {b3, 0}};
    for (size_t i = 0; i < kWant.size(); ++i) EXPECT_EQ(kWant[i].first->GetVceSet(), kWant[i].second) << i;
    // A null work pointer returns 1.
    EXPECT_EQ(mgr.SearchVceSet(nullptr), 1);
}

}  // namespace
