/*
 * Tests the channel pipeline by giving it a RecordingCore runner, which logs each overridden step
 * and can force that step's result. The fixture builds the pipeline with no host and hands it the
 * runner through SetCore. It also sets the initial separation to 1, clears the error log and seeds
 * the random draw, so every run starts alike. Each test then runs ConvertRep, or one pipeline
 * method, and compares the recorded step names and values with the expected ones. The last test
 * checks how ReleasePartEvnts empties spent work data while two copies keep their events, links
 * and expression timelines.
 */
#include "driver/ArticCoreMN.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BridgeFixture.h"
#include "services/ArticArrayCh.h"
#include "driver/ArticCore.h"
#include "services/ArticErr.h"
#include "services/ArticPref.h"
#include "engine/expressions/ArticExp.h"
#include "engine/work/ArticWrkCond.h"
#include "engine/work/WorkFixture.h"
#include "host/PhrasorApp.h"
#include "platform/Messages.h"
#include "platform/Random.h"

namespace {

// A runner that records the pipeline's calls; each step's result can be set.
struct RecordingCore : CArticCore {
    using CArticCore::CArticCore;
    // Step names in call order; the fixture tests compare this whole vector, and the looped cases
    // clear it before each run.
    std::vector<std::string> calls;
    // Any value of 0 or more is returned instead of the real result, e.g. 1 makes the run stop
    // after Replace.
    int replaceResult = -1;  // -1: the real Replace
    int transferResult = 0;
    // Stays -1 until Sort runs, so "never sorted" is told apart from "sorted with an empty list"
    // (count 0).
    int sortCount = -1;
    // The port and channel last handed to ResetPasnData, stored before the real or forced result
    // is chosen.
    DWORD pasnPort = 0, pasnCh = 0;
    int pasnResult = -1;  // -1: the real ResetPasnData

    int Replace(CArticWrk* wrk, CArticExp* exp) override {
        calls.push_back("Replace");
        // The real Replace always runs, so the runner's copies exist even when a forced result is
        // returned.
        const int r = CArticCore::Replace(wrk, exp);
        return replaceResult < 0 ? r : replaceResult;
    }
    std::vector<int> keysAtCopy;  // the part block of the runner's own copy when Copy ran
    int Copy() override {
        calls.push_back("Copy");
        // Copies nothing: it snapshots the keys of track 1, block 0 of the runner's own work data,
        // or an empty vector when that track or block is missing.
        CArticWrkTrk* part = GetWrk() ? GetWrk()->Get(ULONG(1)) : nullptr;
        CArticWrkBlk* blk = part ? part->Get(ULONG(0)) : nullptr;
        keysAtCopy = blk ? wrktest::Keys(blk) : std::vector<int>{};
        return 0;
    }
    int Sort(const CStringList& order) override {
        calls.push_back("Sort");
        sortCount = int(order.GetCount());
        return 0;
    }
    int ReLink() override {
        calls.push_back("ReLink");
        return 0;
    }
    int Convert() override {
        calls.push_back("Convert");
        return 3;  // a phase failure is no pipeline failure
    }
    int ResetPasnData(DWORD portCount, BYTE port, BYTE ch, CArticArrayCh* used, CArticArrayCh* origin,
                      CArticArrayCh* client, CArticArrayCh* result) override {
        calls.push_back("ResetPasnData");
        pasnPort = port;
        pasnCh = ch;
        return pasnResult < 0 ? CArticCore::ResetPasnData(portCount, port, ch, used, origin, client, result)
                              : pasnResult;
    }
    // Returns the set result without touching the positions, so no event is sent anywhere.
    int TransferRep(POSITION*, POSITION, int*) override {
        calls.push_back("TransferRep");
        return transferResult;
    }
};

// Work data with a master track and one part track of two notes, and its
// mirrored expression data.
struct SmallChannel {
    CArticWrk wrk;
    CArticExp exp;
    // Track 0 gets one empty block; track 1's block gets note 60 at time 0 (event 1) and note 62
    // at 480 (event 2).
    SmallChannel() {
        wrktest::AddBlock(wrktest::AddTrack(wrk, 0));
        CArticWrkBlk* blk = wrktest::AddBlock(wrktest::AddTrack(wrk, 1, 1, 2, 0));
        wrktest::AddNote(blk, 1, 0, 60);
        wrktest::AddNote(blk, 2, 480, 62);
        // The expression track and block mirror work track 1, block 0 and are linked to them, so
        // the pipeline can pair expressions with work events.
        auto* trk = new CArticExpTrk(&exp, 1, 2, 0);
        exp.AddTail(trk);
        trk->SetWrkTrk(wrk.Get(ULONG(1)));
        auto* eb = new CArticExpBlk(trk, 0);
        trk->AddTail(eb);
        eb->SetWrkBlk(blk);
    }
};

class ArticCoreMNTest : public ::testing::Test {
protected:
    void SetUp() override {
        CArticEditorUtil::SetEditorMgr(&editorMgr);
        // A null host: GetPortChNo then reports port id 0.
        pipe = std::make_unique<CArticCoreMN>(nullptr);
        // The pipeline owns the runner after SetCore, so TearDown frees it by resetting pipe
        // before the editor manager is reset.
        core = new RecordingCore(nullptr);
        pipe->SetCore(core);
        core->GetPref()->GetSetting()->SetInitSep(1);
        CArticErr::Clear();
        // A fixed seed makes any random draw in the steps repeat from run to run.
        SeedRandom(5);
    }
    void TearDown() override {
        pipe.reset();
        CArticEditorUtil::Reset();
        SetMessageSink(nullptr);
    }
    // Null track, table and position arguments and zero counts, with an optional used-channel
    // table.
    int Run(SmallChannel& ch, CArticArrayCh* used = nullptr) {
        return pipe->ConvertRep(&ch.wrk, &ch.exp, nullptr, nullptr, nullptr, 0, 0, 0, used, nullptr, nullptr);
    }

    CArticEditorMgr editorMgr;
    std::unique_ptr<CArticCoreMN> pipe;
    RecordingCore* core;  // owned by pipe
};

// Not a fixture test, so it sets the editor manager itself and resets it only after the pipeline's
// scope has ended.
TEST(ArticCoreMNSettings, TheConstructorsSettingsHold) {
    CArticEditorMgr mgr;
    CArticEditorUtil::SetEditorMgr(&mgr);
    {
        CArticCoreMN pipe(nullptr);
        CArticPrefSetting* s = pipe.GetSetting();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetWrkReNum(), 0);
        EXPECT_EQ(s->GetWrkMerge(), 1);
        EXPECT_EQ(s->GetWrkMstr(), 0);
        EXPECT_EQ(s->GetWrkTempo(), 1);
        EXPECT_EQ(s->GetInitSep(), 1);
        EXPECT_EQ(s->GetExiFile(), 0);
        EXPECT_EQ(s->GetTAD(), 0);
        EXPECT_STREQ(s->GetDefBlkName(), "AutoArticulation");
        EXPECT_STREQ(s->GetExiFileName(), "");
        // The library path is the program folder followed by "Lib\\".
        EXPECT_EQ(std::string(s->GetLibPath().str()), std::string(GetPhrasorApp().GetProgramFolder().str()) + "Lib\\");
        EXPECT_EQ(pipe.GetWrkMerge(), 1);
        EXPECT_EQ(pipe.GetWrkReNum(), 0);
    }
    CArticEditorUtil::Reset();
}

TEST_F(ArticCoreMNTest, ChannelRunsEveryStepInOrder) {
    SmallChannel ch;
    EXPECT_EQ(Run(ch), 0);
    // No Sort here: with the order-file setting off, ReLink runs; the order-file test shows Sort
    // taking its place.
    EXPECT_EQ(core->calls, (std::vector<std::string>{"Replace", "Copy", "ReLink", "Convert", "ResetPasnData",
                                                     "TransferRep"}));
    // The runner works on copies: the processing object's data are unchanged.
    EXPECT_NE(core->GetWrk(), &ch.wrk);
    // The caller's work data keep both notes, and the runner saw the same keys when Copy ran.
    EXPECT_EQ(wrktest::Keys(ch.wrk.Get(ULONG(1))->Get(ULONG(0))), (std::vector<int>{60, 62}));
    EXPECT_EQ(ch.exp.GetCount(), 1);
    EXPECT_EQ(core->keysAtCopy, (std::vector<int>{60, 62}));
    // Once the middle copy is made and linked, the runner's own copy keeps
    // its tracks and blocks but not its part events.
    EXPECT_EQ(wrktest::Keys(core->GetWrk()->Get(ULONG(1))->Get(ULONG(0))), (std::vector<int>{}));
}

TEST_F(ArticCoreMNTest, FailedStepsEndTheChannel) {
    struct Case {
        const char* name;
        int replace, transfer;
        std::vector<std::string> calls;
    };
    // A forced Replace result of 1 stops the channel at once; a TransferRep failure (5) comes only
    // after every step and still fails the run.
    const Case kCases[] = {
        {"refused copy", 1, 0, {"Replace"}},
        {"failed transfer", -1, 5, {"Replace", "Copy", "ReLink", "Convert", "ResetPasnData", "TransferRep"}},
    };
    for (const Case& c : kCases) {
        core->calls.clear();
        core->replaceResult = c.replace;
        core->transferResult = c.transfer;
        SmallChannel ch;
        EXPECT_NE(Run(ch), 0) << c.name;
        EXPECT_EQ(core->calls, c.calls) << c.name;
    }
    SmallChannel ch;
    // Null work data make ConvertRep return 1.
    EXPECT_EQ(pipe->ConvertRep(nullptr, &ch.exp, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr), 1);
}

TEST_F(ArticCoreMNTest, AFailedPartAssignmentIsReportedWithoutWaiting) {
    int shown = 0;
    // The sink counts shown messages, requires the warning icon and answers IDOK at once, so the
    // run never waits on a user.
    SetMessageSink([&shown](const CString&, const CString&, UINT style) {
        ++shown;
        EXPECT_EQ(style & MB_ICONWARNING, UINT(MB_ICONWARNING));
        return IDOK;
    });
    // The same channel with a working assignment gives the other entries.
    core->GetPref()->GetSetting()->SetInitSep(0);
    SmallChannel good;
    EXPECT_EQ(Run(good), 0);
    EXPECT_EQ(shown, 0);
    const int others = CArticErr::GetMsgCount();
    EXPECT_EQ(CArticErr::IsError(), 0);
    CArticErr::Clear();

    core->GetPref()->GetSetting()->SetInitSep(3);
    SmallChannel ch;
    EXPECT_EQ(Run(ch), 0);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(CArticErr::GetMsgCount(), others + 1);
    EXPECT_EQ(CArticErr::IsError(), 1);
    BYTE kind = 0;
    CString content, cls, method, detail;
    CArticErr::Get(kind, content, cls, method, detail);
    EXPECT_STREQ(method, "SetLayer");
    // The failed assignment does not end the channel: TransferRep still runs last.
    EXPECT_EQ(core->calls.back(), "TransferRep");
}

TEST_F(ArticCoreMNTest, EmptyUsedTableGivesNoPortAndNoChannel) {
    // A forced 0 skips the real ResetPasnData; only the port and channel SetLayer derived are
    // checked.
    core->pasnResult = 0;
    CArticArrayCh used;
    used.InitOrigiCh();
    EXPECT_EQ(pipe->SetLayer(&used, nullptr, nullptr), 0);
    EXPECT_EQ(core->pasnPort, 0xFFu);
    EXPECT_EQ(core->pasnCh, 0xFEu);
}

TEST_F(ArticCoreMNTest, OrderFileMissingSortsWithAnEmptyList) {
    core->GetPref()->GetSetting()->SetExiFile(1);
    // This order file cannot be opened, so Sort gets an empty list (count 0) and ReLink is not
    // run.
    core->GetPref()->GetSetting()->SetExiFileName(CString("/nonexistent/order.txt"));
    SmallChannel ch;
    EXPECT_EQ(Run(ch), 0);
    EXPECT_EQ(core->sortCount, 0);
    EXPECT_EQ(std::count(core->calls.begin(), core->calls.end(), "ReLink"), 0);
}

TEST_F(ArticCoreMNTest, WithoutFingeringSeparate2ChangesNothing) {
    SmallChannel ch;
    // The runner is filled first; Separate2 on unfingered notes keeps its work data pointer and
    // calls no overridden step.
    ASSERT_EQ(pipe->CopyWrkExp(&ch.wrk, &ch.exp), 0);
    CArticWrk* before = core->GetWrk();
    core->calls.clear();
    EXPECT_EQ(pipe->Separate2(0, nullptr, nullptr), 0);
    EXPECT_EQ(core->GetWrk(), before);
    EXPECT_TRUE(core->calls.empty());
}

TEST_F(ArticCoreMNTest, PortChannelsOfAtMostTwelveParts) {
    CArticWrk* wrk = core->GetWrk();
    wrktest::AddTrack(*wrk, 0);
    // Tracks 1 to 14 take channels i % 16, i.e. 1 to 14, and track 2 carries port id DWORD(-1);
    // the arrays are prefilled with 99 so any slot left unwritten shows up.
    for (ULONG i = 1; i <= 14; ++i) wrktest::AddTrack(*wrk, i, 1, i % 16, i == 2 ? DWORD(-1) : 0);
    DWORD ids[12], chs[12];
    for (int i = 0; i < 12; ++i) ids[i] = chs[i] = 99;
    pipe->GetPortChNo(ids, chs);
    // Only the first 12 parts are written, in track order: slot i gets channel i + 1.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(chs[i], DWORD(i + 1)) << i;
    EXPECT_EQ(ids[1], DWORD(-1));
    EXPECT_EQ(ids[0], 0u);  // no host: no port id
}

TEST(ArticCoreMNPorts, NoPortIsListedAsDashes) {
    bridgetest::BridgeSong song("NO PORT", "KORVET QTL2");
    ASSERT_EQ(song.Load(smftest::Smf0(bridgetest::At(0, {0x90, 60, 100}))), 1);
    CArticCoreMN pipe(song.Host());
    CStringList names;
    DWORD* ports = nullptr;
    int count = 0;
    pipe.GetPortName(&names, &ports, &count);
    // Two names: the "---" entry and the song's port.
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(names.GetHead(), "---");
    EXPECT_STREQ(names.GetTail(), "KORVET QTL2");
    // The caller frees the returned port array with delete[].
    delete[] ports;
    EXPECT_EQ(pipe.ResetPortName(), 2);
}

// The expression value of blk's timeline in force at time; -1 when none.
int CoreMNExprAt(CArticWrkBlk* blk, INT64 time) {
    CArticWrkEvnt* e = nullptr;
    // Returns -1 when the block is null, has no timeline, the lookup fails or no event is found.
    return blk && blk->GetCond() && blk->GetCond()->GetEvntExpr(time, &e) == 0 && e ? e->GetPost2() : -1;
}

std::vector<int> CoreMNExprAnswers(CArticWrkBlk* blk) {
    std::vector<int> values;
    // With controller values 70 at 120 and 90 at 480, these times give -1, 70, 70, 90, 90.
    for (INT64 t : {0, 120, 300, 480, 900}) values.push_back(CoreMNExprAt(blk, t));
    return values;
}

// Work data given back after two copies were made of it: its part events,
// their timeline and their number records go, the master track stays, and
// each copy keeps its events and its own answers, cut from the events that
// went but not from others. The copies still share their timeline until
// one of them edits it, and an edit through one is not seen through the other.
TEST(ArticCoreMNRelease, PartEventsGoAndTheCopiesKeepTheirOwn) {
    // Event numbers: the beat is 1; the part holds note 2, controllers 3 and 4 (both entered in
    // the timeline) and note 5.
    CArticWrk spent;
    CArticWrkBlk* mstr = wrktest::AddBlock(wrktest::AddTrack(spent, 0));
    CArticWrkEvnt* beat = wrktest::AddBeat(mstr, 1, 0, 4, 2, 1);
    CArticWrkBlk* part = wrktest::AddBlock(wrktest::AddTrack(spent, 1, 1, 2, 0));
    wrktest::AddNote(part, 2, 0, 60);
    ASSERT_EQ(part->SetCondPos(wrktest::AddCc(part, 3, 120, 11, 70)), 0);
    ASSERT_EQ(part->SetCondPos(wrktest::AddCc(part, 4, 480, 11, 90)), 0);
    CArticWrkEvnt* last = wrktest::AddNote(part, 5, 480, 62);
    CArticWrk copy, other;
    copy.CopyForCore(&spent);
    other.CopyForCore(&spent);
    CArticWrkBlk* copyPart = copy.Get(ULONG(1))->Get(ULONG(0));
    CArticWrkBlk* otherPart = other.Get(ULONG(1))->Get(ULONG(0));
    ASSERT_EQ(copyPart->GetCount(), 4);
    // Links of the copy: into the work data that goes, and into the other copy.
    ASSERT_EQ(copyPart->Get(0)->GetProcWrkEvnt(), part->Get(0));
    // One link into the spent data and one into the other copy, to see which of the two the
    // release cuts.
    copyPart->Get(3)->SetSeqWrkEvnt(last);
    copyPart->Get(0)->SetSeqWrkEvnt(otherPart->Get(0));
    const std::vector<int> kAnswers{-1, 70, 70, 90, 90};
    ASSERT_EQ(CoreMNExprAnswers(copyPart), kAnswers);

    // Static: it empties the spent data's part blocks and cuts the given copy's links into them.
    CArticCoreMN::ReleasePartEvnts(&spent, &copy);

    EXPECT_EQ(part->GetCount(), 0);
    EXPECT_EQ(CoreMNExprAt(part, 480), -1);
    CArticWrkEvnt* held = nullptr;
    // Event 5 is no longer found, while beat 1 still is.
    EXPECT_TRUE(spent.GetEvntPos(ULONG(5), &held) != 0 || held == nullptr);
    EXPECT_EQ(spent.GetEvntPos(ULONG(1), &held), 0);
    EXPECT_EQ(held, beat);
    EXPECT_EQ(mstr->GetCount(), 1);

    // Controllers count as key 0, so all four events remain, in order.
    EXPECT_EQ(wrktest::Keys(copyPart), (std::vector<int>{60, 0, 0, 62}));
    for (int i = 0; i < copyPart->GetCount(); ++i) EXPECT_EQ(copyPart->Get(i)->GetProcWrkEvnt(), nullptr) << i;
    EXPECT_EQ(copyPart->Get(3)->GetSeqWrkEvnt(), nullptr);
    // Links into the other copy survive, since its events were not released.
    EXPECT_EQ(copyPart->Get(0)->GetSeqWrkEvnt(), otherPart->Get(0));
    EXPECT_EQ(CoreMNExprAnswers(copyPart), kAnswers);
    EXPECT_EQ(CoreMNExprAnswers(otherPart), kAnswers);

    // An edit through one copy is not seen through the other, either way.
    ASSERT_EQ(copyPart->SetCondPos(wrktest::AddCc(copyPart, 6, 300, 11, 20)), 0);
    EXPECT_EQ(CoreMNExprAnswers(copyPart), (std::vector<int>{-1, 70, 20, 90, 90}));
    EXPECT_EQ(CoreMNExprAnswers(otherPart), kAnswers);
    // Deleting 400 to 500 removes the value at 480 from the other copy only, so 70 holds there
    // from 120 on.
    ASSERT_EQ(otherPart->GetCond()->DelEvntExpr(400, 500), 0);
    EXPECT_EQ(CoreMNExprAnswers(otherPart), (std::vector<int>{-1, 70, 70, 70, 70}));
    EXPECT_EQ(CoreMNExprAnswers(copyPart), (std::vector<int>{-1, 70, 20, 90, 90}));
}

}  // namespace
