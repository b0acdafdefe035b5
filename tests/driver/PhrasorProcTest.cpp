// The conversion driver over songs loaded from SMF bytes: a whole channel
// converted, failures reported per channel, the timelines per channel, the
// port names and the registrations.
#include "driver/PhrasorProc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PhrasorProcFixture.h"
#include "driver/ArticCore.h"
#include "driver/ArticCoreMN.h"
#include "driver/ArticEditorMgr.h"
#include "services/ArticErr.h"
#include "services/ArticPref.h"
#include "driver/ArticProc.h"
#include "engine/expressions/ArticExp.h"
#include "engine/loaders/ArticLoadMgr.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkTrk.h"

namespace {

using phrasorproctest::At;
using phrasorproctest::Bytes;
using phrasorproctest::Cat;
using phrasorproctest::ProcRun;

// The fixture's song: channel 2 holds notes 60 and 62, and channel 5 holds notes 50 and 52.
const Bytes& kPhrasorProcSong = phrasorproctest::kProcSong;

// One rule set with probability 1 whose expression shifts the key by 12, so channel 2's 60 and 62
// become 72 and 74.
const char* const kPhrasorProcKeyUp[] = {"#set:1", "#prob:1", "#exp1:CArticExpKeySft( 1{_thisEvnt}, 12)"};

// Channel 5 is captured from an identical load before channel 2 is converted. Channel() loads the
// song again, so the two captures start from the same bytes.
TEST(PhrasorProcConvert, OneSetKeyShiftConvertsTheChannelOnly) {
    ProcRun r;
    r.Script({kPhrasorProcKeyUp[0], kPhrasorProcKeyUp[1], kPhrasorProcKeyUp[2]});
    ASSERT_EQ(r.Load(kPhrasorProcSong), 1);
    const auto other = r.SongEvents(r.TrackOfCh(5));
    // On failure the driver's reason text is printed with the assertion.
    EXPECT_EQ(r.Channel(kPhrasorProcSong, 2), CPhrasorProc::kFailNone) << r.proc.GetFailReason().str();
    EXPECT_EQ(r.proc.IsFailed(), 0);
    EXPECT_STREQ(r.proc.GetFailReason(), "");
    EXPECT_STREQ(r.proc.GetMessage(), "");
    // ConvertLoaded sets the load-pending flag before Convert; a successful Convert leaves both
    // pending flags at 0.
    EXPECT_EQ(r.proc.GetConvertPending(), 0);
    EXPECT_EQ(r.proc.GetLoadPending(), 0);
    EXPECT_EQ(r.Keys(2), (std::vector<int>{72, 74}));
    const auto now = r.SongEvents(r.TrackOfCh(5));
    ASSERT_EQ(now.size(), other.size());
    // SongEvents sorts stably by time, so equal lists line up index by index.
    for (size_t i = 0; i < now.size(); ++i) {
        EXPECT_EQ(now[i].time, other[i].time) << i;
        EXPECT_EQ(now[i].kind, other[i].kind) << i;
        EXPECT_EQ(now[i].d1, other[i].d1) << i;
        EXPECT_EQ(now[i].d2, other[i].d2) << i;
    }
    // The target voice is set before the first note of the channel.
    const auto events = r.SongEvents(r.TrackOfCh(2));
    ASSERT_FALSE(r.Notes(2).empty());
    const INT64 firstNote = r.Notes(2).front().time;
    int msb = -1, lsb = -1, program = -1;
    for (const auto& e : events) {
        // The events are sorted by time, so the scan can stop at the first note.
        if (e.time >= firstNote) break;
        if (e.kind == MPEVENT_KIND_CONTROL && e.d1 == 0) msb = e.d2;
        if (e.kind == MPEVENT_KIND_CONTROL && e.d1 == 32) lsb = e.d2;
        if (e.kind == MPEVENT_KIND_PROGRAM) program = e.d1;
    }
    EXPECT_EQ(msb, 8);
    EXPECT_EQ(lsb, 0);
    EXPECT_EQ(program, 25);
    // The registrations are gone when Convert ends.
    EXPECT_EQ(CArticEditorUtil::GetView(), nullptr);
    EXPECT_EQ(CArticEditorUtil::GetEditorMgr(), nullptr);
    EXPECT_EQ(CArticEditorUtil::GetPref(), nullptr);
}

// The events of the part tracks (all but the master) of work data.
int PhrasorProcPartEvnts(const CArticWrk* wrk) {
    // Counts the events in every block of every track except track number 0; a null wrk counts as
    // 0.
    int n = 0;
    for (POSITION tp = wrk ? wrk->GetHeadPos() : nullptr; tp;) {
        CArticWrkTrk* trk = wrk->GetNext(tp);
        for (POSITION bp = trk && trk->GetTrkNo() != 0 ? trk->GetHeadPos() : nullptr; bp;) n += trk->GetNext(bp)->GetCount();
    }
    return n;
}

// What a converted channel leaves behind: the pipeline's copies and the
// driver's backup are given back once the transfer is done, not kept until
// the next channel. The processing object keeps the channel's work and
// expression data whole for a caller that reads the rule run's result after
// Convert (keep set); otherwise their part events and expressions are given
// back as soon as the pipeline has its copies, and the song is the same.
TEST(PhrasorProcConvert, ChannelKeepsTheRuleRunButNotThePipelineCopies) {
    // Each mode gets a fresh ProcRun, so one setting never sees the other's leftovers.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "given back");
        ProcRun r;
        r.proc.SetKeepRuleRun(keep);
        r.Script({kPhrasorProcKeyUp[0], kPhrasorProcKeyUp[1], kPhrasorProcKeyUp[2]});
        ASSERT_EQ(r.Load(kPhrasorProcSong), 1);
        ASSERT_EQ(r.Channel(kPhrasorProcSong, 2), CPhrasorProc::kFailNone) << r.proc.GetFailReason().str();
        EXPECT_EQ(r.Keys(2), (std::vector<int>{72, 74}));
        CArticProc* ap = r.proc.GetArticProc();
        ASSERT_NE(ap->GetWrk(), nullptr);
        ASSERT_NE(ap->GetExp(), nullptr);
        // The work data keeps its tracks in both modes; only their part events differ.
        EXPECT_GT(ap->GetWrk()->GetCount(), 0);
        if (keep) {
            EXPECT_GT(PhrasorProcPartEvnts(ap->GetWrk()), 0);
            EXPECT_GT(ap->GetExp()->GetCount(), 0);
        } else {
            EXPECT_EQ(PhrasorProcPartEvnts(ap->GetWrk()), 0);
            EXPECT_EQ(ap->GetExp()->GetCount(), 0);
        }
        CArticCore* core = r.proc.GetCoreMN()->GetCore();
        ASSERT_NE(core, nullptr);
        // The pipeline's work, its middle work and the driver's backup must all be empty after the
        // transfer. A null one has nothing to give back and is skipped.
        for (const CArticWrk* w : {core->GetWrk(), core->GetMidWrk(), r.proc.GetBackupWrk()})
            if (w) {
                EXPECT_EQ(w->GetCount(), 0);
            }
        if (core->GetExp()) {
            EXPECT_EQ(core->GetExp()->GetCount(), 0);
        }
        if (core->GetSortBlk()) {
            EXPECT_EQ(core->GetSortBlk()->GetCount(), 0);
        }
        // The next conversion starts from what it is given, as the first did.
        EXPECT_EQ(r.Channel(kPhrasorProcSong, 2), CPhrasorProc::kFailNone) << r.proc.GetFailReason().str();
        EXPECT_EQ(r.Keys(2), (std::vector<int>{72, 74}));
    }
}

struct PhrasorProcFailCase {
    const char* what;
    int state;
    CString reason;  // empty: any non-empty text of the step
};

// Every way a channel fails leaves the song as loaded and says why.
TEST(PhrasorProcConvert, FailuresAreReportedPerChannelWithTheirReasons) {
    // Every reason is collected so the end of the test can show that the five failures give five
    // different texts.
    ProcRun r;
    std::vector<std::string> reasons;
    // The lambda checks the fail state and the non-empty reason, and the exact text when one is
    // given. The message must mirror the reason, and the per-channel record for Prm().Channel must
    // match. When a before snapshot is passed, the saved song must equal it.
    auto check = [&](const char* what, int expected, const CString& text, const Bytes& before) {
        EXPECT_EQ(r.proc.GetFailState(), expected) << what;
        EXPECT_EQ(r.proc.IsFailed(), 1) << what;
        const std::string reason = r.proc.GetFailReason().str();
        EXPECT_FALSE(reason.empty()) << what;
        if (!text.IsEmpty()) {
            EXPECT_EQ(reason, std::string(text.str())) << what;
        }
        EXPECT_EQ(std::string(r.proc.GetMessage().str()), reason) << what;
        EXPECT_EQ(r.proc.GetFailState(r.Prm().Channel), expected) << what;
        EXPECT_EQ(std::string(r.proc.GetFailReason(r.Prm().Channel).str()), reason) << what;
        if (!before.empty()) {
            EXPECT_EQ(r.Saved(), before) << what << ": the song is as loaded";
        }
        reasons.push_back(reason);
    };

    // A track of controllers only.
    r.Prepare(kPhrasorProcSong, 1);
    // Taken before Convert, so the check can show that a failure writes nothing back.
    Bytes before = r.Saved();
    r.ConvertLoaded();
    check("controllers only", CPhrasorProc::kFailPrepare, CPhrasorProc::GetMessageText(30239), before);
    // Blocks of two tracks selected.
    r.Prepare(kPhrasorProcSong, 2);
    // Channel 5's block joins channel 2's, which is the two-track shape the scan reports
    // separately.
    r.SelectBlock(r.TrackOfCh(5), r.Blocks(r.TrackOfCh(5)).at(0));
    before = r.Saved();
    r.ConvertLoaded();
    check("two tracks", CPhrasorProc::kFailPrepare, CPhrasorProc::GetMessageText(30212), before);
    // Nothing selected.
    r.Prepare(kPhrasorProcSong, 2);
    // Unselecting channel 2's only block leaves nothing selected at all.
    r.SelectBlock(r.TrackOfCh(2), r.Blocks(r.TrackOfCh(2)).at(0), false);
    before = r.Saved();
    r.ConvertLoaded();
    check("nothing selected", CPhrasorProc::kFailPrepare, CPhrasorProc::GetMessageText(30215), before);
    // A set naming an unknown built-in: the load's report is the reason.
    r.Script({"#set:1", "#prob:1", "#func1:CArticSrchNoSuchThing( _thisEvnt, 0)"});
    r.Prepare(kPhrasorProcSong, 2);
    before = r.Saved();
    r.ConvertLoaded();
    check("unknown built-in", CPhrasorProc::kFailRuleLoad, CString(), before);
    EXPECT_NE(reasons.back().find("CArticSrchNoSuchThing"), std::string::npos) << reasons.back();
    EXPECT_NE(reasons.back().find("CArticLoadMgr::LoadRulSet"), std::string::npos) << reasons.back();
    // The song refuses the write-back.
    r.Script({kPhrasorProcKeyUp[0], kPhrasorProcKeyUp[1], kPhrasorProcKeyUp[2]});
    r.Prepare(kPhrasorProcSong, 2);
    // The tempo lock makes the write-back fail late. An empty snapshot skips the song check, and
    // the lock is cleared afterwards so later conversions can write.
    r.doc.SetTempoLocked(1);
    r.ConvertLoaded();
    check("tempo lock", CPhrasorProc::kFailPipeline, CString(), Bytes());
    r.doc.SetTempoLocked(0);

    // A script without rule sets is no failure.
    r.Script({"; only a comment"});
    EXPECT_EQ(r.Channel(kPhrasorProcSong, 2), CPhrasorProc::kFailNone) << r.proc.GetFailReason().str();
    EXPECT_STREQ(r.proc.GetFailReason(), "");
    EXPECT_STREQ(r.proc.GetMessage(), "");

    // Pairwise comparison of the collected reasons: no two failures may share a text.
    for (size_t i = 0; i < reasons.size(); ++i)
        for (size_t j = i + 1; j < reasons.size(); ++j) EXPECT_NE(reasons[i], reasons[j]) << i << " " << j;
}

// The driver has no processing object and no pipeline, having never called CreateArticProc or
// CreateCoreMN. It must refuse with message 30242, leave the song as loaded and leave no view
// registered.
TEST(PhrasorProcConvert, DriverWithoutProcessingObjectFails) {
    ProcRun r;
    r.Prepare(kPhrasorProcSong, 2);
    const Bytes before = r.Saved();
    CPhrasorProc bare;
    bare.SetCEditor(r.Host());
    bare.GetConvPrm()->Channel = 2;
    bare.Convert(&r.doc);
    EXPECT_EQ(bare.GetFailState(), CPhrasorProc::kFailPrepare);
    EXPECT_EQ(std::string(bare.GetFailReason().str()), std::string(CPhrasorProc::GetMessageText(30242).str()));
    EXPECT_FALSE(bare.GetFailReason().IsEmpty());
    EXPECT_EQ(bare.GetFailState(2), CPhrasorProc::kFailPrepare);
    EXPECT_EQ(r.Saved(), before);
    EXPECT_EQ(CArticEditorUtil::GetView(), nullptr);
}

// A success clears the driver's current reason and message, but the per-channel record keeps
// channel 1's failure. Channels never converted (16) and -1 report no failure.
TEST(PhrasorProcConvert, FailedChannelThenGoodOneReportsSuccess) {
    ProcRun r;
    r.Script({kPhrasorProcKeyUp[0], kPhrasorProcKeyUp[1], kPhrasorProcKeyUp[2]});
    EXPECT_EQ(r.Channel(kPhrasorProcSong, 1), CPhrasorProc::kFailPrepare);
    EXPECT_EQ(r.Channel(kPhrasorProcSong, 2), CPhrasorProc::kFailNone);
    EXPECT_STREQ(r.proc.GetFailReason(), "");
    EXPECT_STREQ(r.proc.GetMessage(), "");
    EXPECT_EQ(r.Keys(2), (std::vector<int>{72, 74}));
    // The run keeps each channel's own outcome.
    EXPECT_EQ(r.proc.GetFailState(1), CPhrasorProc::kFailPrepare);
    EXPECT_FALSE(r.proc.GetFailReason(1).IsEmpty());
    EXPECT_EQ(r.proc.GetFailState(2), CPhrasorProc::kFailNone);
    EXPECT_EQ(r.proc.GetFailState(16), CPhrasorProc::kFailNone);
    EXPECT_EQ(r.proc.GetFailState(-1), CPhrasorProc::kFailNone);
}

// Each listed message number must map to text; 30000 maps to none.
TEST(PhrasorProcConvert, NumberedMessagesHaveTexts) {
    for (UINT id : {30212u, 30213u, 30215u, 30217u, 30239u, 30242u, 30246u})
        EXPECT_FALSE(CPhrasorProc::GetMessageText(id).IsEmpty()) << id;
    EXPECT_TRUE(CPhrasorProc::GetMessageText(30000).IsEmpty());
}

// A driver whose position list or rule run fails on request.
struct PhrasorProcFailingStep : CPhrasorProc {
    // When set, MakePosList still builds the real list but reports -1.
    bool failPosList = false;
    bool failRun = false;
    int MakePosList(CKPSManager* host, CArticPosList* list, int mode) override {
        // The base step runs first, so its side effects happen and only the returned value
        // changes.
        const int r = CPhrasorProc::MakePosList(host, list, mode);
        return failPosList ? -1 : r;
    }
    // When set, CreateAll runs fully but reports 1 in place of its real result.
    int CreateAll() override {
        const int r = CPhrasorProc::CreateAll();
        return failRun ? 1 : r;
    }
};

// The driver is built the way the fixture builds one, with channel and script set directly. The
// same driver then fails on the list, fails on the rule run, and finally succeeds.
TEST(PhrasorProcConvert, FailedPositionListOrRuleRunFailsTheChannel) {
    ProcRun r;
    PhrasorProcFailingStep proc;
    proc.CreateArticProc();
    proc.SetCEditor(r.Host());
    proc.CreateCoreMN(1);
    proc.GetConvPrm()->Channel = 2;
    for (const char* l : kPhrasorProcKeyUp) proc.GetConvPrm()->AddLine(l, int(std::string(l).size()) + 1);

    r.Prepare(kPhrasorProcSong, 2);
    const Bytes before = r.Saved();
    proc.failPosList = true;
    proc.Convert(&r.doc);
    // A failed position list counts as a preparation failure, with message 30213.
    EXPECT_EQ(proc.GetFailState(), CPhrasorProc::kFailPrepare);
    EXPECT_EQ(std::string(proc.GetFailReason().str()), std::string(CPhrasorProc::GetMessageText(30213).str()));
    EXPECT_EQ(r.Saved(), before);

    proc.failPosList = false;
    proc.failRun = true;
    r.Prepare(kPhrasorProcSong, 2);
    proc.Convert(&r.doc);
    // A failed rule run leaves the song exactly as saved before, keys 60 and 62 included.
    EXPECT_EQ(proc.GetFailState(), CPhrasorProc::kFailRuleRun);
    EXPECT_FALSE(proc.GetFailReason().IsEmpty());
    EXPECT_EQ(r.Saved(), before);
    EXPECT_EQ(r.Keys(2), (std::vector<int>{60, 62}));

    proc.failRun = false;
    r.Prepare(kPhrasorProcSong, 2);
    proc.Convert(&r.doc);
    // With neither flag set, the same driver converts normally, which shows the earlier failures
    // left no state behind.
    EXPECT_EQ(proc.GetFailState(), CPhrasorProc::kFailNone);
    EXPECT_EQ(r.Keys(2), (std::vector<int>{72, 74}));
}

// ResetConvPrm copies the parameter's kind and flag into the driver. Kind 6 with flag 0 yields
// conversion mode 2.
TEST(PhrasorProcSetUp, ParametersResolutionAndTimeBase) {
    ProcRun r;
    CPHConvPrm& prm = r.Prm();
    prm.Kind = 6;
    prm.Flag2 = 0;
    EXPECT_EQ(r.proc.ResetConvPrm(prm), 0);
    EXPECT_EQ(r.proc.GetKind(), 6);
    EXPECT_EQ(r.proc.GetKindFlag(), 0);
    EXPECT_EQ(r.proc.GetConvMode(), 2);
    r.proc.SetResolution(240);
    EXPECT_EQ(r.proc.GetResolution(), 240);
    // SetResolution also sets the loader's group time to the same 240.
    EXPECT_EQ(r.proc.GetArticProc()->GetLoadMgr()->GetGrpTime(), 240u);
    LONG base = 0;
    EXPECT_EQ(r.proc.GetTimeBase(&base), 1);
    // The document's time base is read through the host, giving 960.
    EXPECT_EQ(base, 960);
    // The library folder is the program's, as the pipeline's is.
    EXPECT_STREQ(r.proc.GetPref()->GetSetting()->GetLibPath(),
                 r.proc.GetCoreMN()->GetSetting()->GetLibPath());

    // A driver with no host, objects or pipeline: GetTimeBase reports 0, LoadExpEvnt returns 1 and
    // the library check fails.
    CPhrasorProc bare;
    EXPECT_EQ(bare.GetTimeBase(&base), 0);
    EXPECT_EQ(bare.LoadExpEvnt(CString("CArticExpKeySft( 1{:w1}, 12)"), 1, nullptr, nullptr), 1);
    EXPECT_EQ(bare.CheckLibFiles(), 0);
}

// Before each file is written the check must still fail, so it reaches 1 only once all five exist.
// Removing any one of them makes it fail again.
TEST(PhrasorProcSetUp, CheckLibFilesWantsAllFivePhraseFiles) {
    ProcRun r;
    // The folder is emptied first so files left by an earlier run cannot satisfy the check.
    const std::string dir = ::testing::TempDir() + "phrasorproc_lib/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    r.proc.GetPref()->GetSetting()->SetLibPath(CString(dir.c_str()));
    const char* const names[] = {"GlisDn.mid", "Sdn5nt.mid", "vib3-g02.mid", "vib3-g03.mid", "vib4-g02.mid"};
    for (const char* n : names) {
        EXPECT_EQ(r.proc.CheckLibFiles(), 0) << n;
        std::ofstream(dir + n) << "MThd";
    }
    EXPECT_EQ(r.proc.CheckLibFiles(), 1);
    std::filesystem::remove(dir + "vib3-g03.mid");
    EXPECT_EQ(r.proc.CheckLibFiles(), 0);
    std::filesystem::remove_all(dir);
}

// Channel 1 gets a velocity-sense depth of 32 for part 1 before its notes;
// channels 1 and 2 play velocity 100.
const Bytes kPhrasorProcVeloSong = smftest::Smf0(Cat({
    At(0, {0xF0, 0x07, 0x43, 0x10, 0x4C, 0x08, 0x01, 0x0C, 0x20, 0xF7}), At(960, {0x91, 60, 100}),
    At(0, {0x92, 64, 100}), At(480, {0x81, 60, 0}), At(0, {0x82, 64, 0}), At(0, {0x91, 62, 100}),
    At(0, {0x92, 65, 100}), At(480, {0x81, 62, 0}), At(0, {0x82, 65, 0}),
}));

// Channel 1's notes come out at velocity 50 under the depth message, while channel 2's keep 100.
// Both timelines are empty once Convert ends.
TEST(PhrasorProcConvert, VelocitySenseOfOneChannelNeverReachesTheNext) {
    ProcRun r;
    ASSERT_EQ(r.Channel(kPhrasorProcVeloSong, 1), CPhrasorProc::kFailNone) << r.proc.GetFailReason().str();
    EXPECT_EQ(r.Velocities(1), (std::vector<int>{50, 50}));
    EXPECT_EQ(r.Velocities(2), (std::vector<int>{100, 100}));
    EXPECT_EQ(r.proc.GetVeloSens()->GetVeloSensList()->GetCount(), 0);
    EXPECT_EQ(r.proc.GetPgBsel()->GetPgBselList()->GetCount(), 0);
    // The next channel converts the first one's output, as the core chains them.
    const Bytes first = r.Saved();
    ASSERT_FALSE(first.empty());
    // Converting channel 2 of that output still leaves its velocities at 100, so channel 1's depth
    // never reaches it.
    ASSERT_EQ(r.Channel(first, 2), CPhrasorProc::kFailNone) << r.proc.GetFailReason().str();
    EXPECT_EQ(r.Velocities(2), (std::vector<int>{100, 100}));
    EXPECT_EQ(r.proc.GetVeloSens()->GetVeloSensList()->GetCount(), 0);
    EXPECT_EQ(r.proc.GetPgBsel()->GetPgBselList()->GetCount(), 0);
}

TEST(PhrasorProcPorts, ResetPortNameHandsNamesAndIdsToTheBridge) {
    ProcRun r("NO PORT", "KORVET QTL2");
    ASSERT_EQ(r.Load(kPhrasorProcSong), 1);
    // Called outside a conversion, with the first port named "NO PORT".
    r.proc.ResetPortName();
    CArticPrefSep* sep = r.proc.GetPref()->GetSep();
    CStringList* names = nullptr;
    ASSERT_EQ(sep->GetPortList(&names), 1);
    std::vector<std::string> got;
    for (POSITION p = names->GetHeadPosition(); p;) got.push_back(names->GetNext(p).str());
    // The first port's name comes back as "---" and the second's is kept as it is.
    EXPECT_EQ(got, (std::vector<std::string>{"---", "KORVET QTL2"}));
    ASSERT_EQ(sep->GetPortIDCount(), 2);
    DWORD* ids = nullptr;
    sep->GetPortIDArray(&ids);
    ASSERT_NE(ids, nullptr);
    // Ports are numbered from 1 in list order.
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[1], 2u);
    // Outside a conversion nothing stays registered.
    EXPECT_EQ(CArticEditorUtil::GetPref(), nullptr);
}

// The registrations are set by hand as a running Convert sets them, once after a conversion and
// once on a driver that never converted. Destroying the driver must clear all three both times.
TEST(PhrasorProcLife, DestructionLeavesNoRegistrationBehind) {
    {
        ProcRun r;
        ASSERT_EQ(r.Channel(kPhrasorProcSong, 2), CPhrasorProc::kFailNone);
        // As if a conversion were still running.
        CArticEditorUtil::SetView(&r.proc);
        CArticEditorUtil::SetEditorMgr(r.proc.GetArticProc()->GetEditorMgr());
        CArticEditorUtil::SetPref(r.proc.GetCoreMN()->GetCore()->GetPref());
    }
    EXPECT_EQ(CArticEditorUtil::GetView(), nullptr);
    EXPECT_EQ(CArticEditorUtil::GetEditorMgr(), nullptr);
    EXPECT_EQ(CArticEditorUtil::GetPref(), nullptr);
    {
        ProcRun r;
        CArticEditorUtil::SetView(&r.proc);
        CArticEditorUtil::SetEditorMgr(r.proc.GetArticProc()->GetEditorMgr());
        CArticEditorUtil::SetPref(r.proc.GetPref());
    }
    EXPECT_EQ(CArticEditorUtil::GetView(), nullptr);
    EXPECT_EQ(CArticEditorUtil::GetEditorMgr(), nullptr);
    EXPECT_EQ(CArticEditorUtil::GetPref(), nullptr);
}

}  // namespace
