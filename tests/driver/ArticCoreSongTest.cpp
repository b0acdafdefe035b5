// A channel of a song loaded from SMF bytes, walked into work data, given
// expressions by a one-set rule run and sent through the channel pipeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "BridgeFixture.h"
#include "driver/ArticCore.h"
#include "driver/ArticCoreMN.h"
#include "services/ArticErr.h"
#include "engine/expressions/ArticExp.h"
#include "engine/expressions/ArticExpDur.h"
#include "engine/loaders/ArticLoadMgr.h"
#include "engine/rules/ArticCreExpMgr.h"
#include "engine/rules/ArticRul.h"
#include "engine/work/ArticFngrInfo.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkEvnt.h"
#include "engine/work/ArticWrkTrk.h"
#include "platform/Random.h"
#include "tests/SmfBuild.h"

namespace {

using bridgetest::At;
using smftest::Bytes;
using smftest::Cat;

// Channel 2: notes 60 and 62; channel 5: notes 50 and 52.
// A tempo at 0.
const Bytes kPipeSong = smftest::Smf0(Cat({
    At(0, smfbuild::kTempo120), At(960, {0x92, 60, 100}), At(40, {0x95, 50, 100}), At(240, {0x85, 50, 0}), At(200, {0x82, 60, 0}),
    At(40, {0x95, 52, 100}), At(240, {0x85, 52, 0}), At(200, {0x92, 62, 90}), At(480, {0x82, 62, 0}),
}));

struct PipeSong {
    bridgetest::BridgeSong song;
    bridgetest::PosList sel;
    CPHConvPrm prm;
    CArticWrk wrk;
    CArticExp exp;
    CArticRul rul{&wrk};
    CArticLoadMgr loader{&wrk, &exp, &rul, nullptr, nullptr, nullptr};

    explicit PipeSong(const Bytes& bytes = kPipeSong) {
        EXPECT_EQ(song.Load(bytes), 1);
        song.FillPrefPorts();
        song.view.prm = &prm;
        const POSITION trk = song.TrackOfCh(2);
        const POSITION blk = song.Blocks(trk).at(0);
        song.SelectBlockInSong(trk, blk);
        sel.Add(trk, blk);
        EXPECT_EQ(song.mgr.SetSelectBlkPosList(song.Host(), &sel.list), 0);
        EXPECT_EQ(CArticEditorUtil::ConvWrk_ch(song.Host(), &sel.list, 0, 0, 1, 1, 50, 0, &wrk, 0, prm, 1, 0, 0, 480),
                  0);
        EXPECT_EQ(loader.CheckExp(), 0);
    }
    int Rules(std::initializer_list<const char*> lines) {
        CStringList script;
        for (const char* l : lines) script.AddTail(CString(l));
        if (loader.LoadRul(script) != 0) return -1;
        CArticCreExpMgr run(&wrk, &exp, &rul);
        run.SetProcDialog(&loader);
        return run.Create();
    }
    std::vector<int> Keys(LONG ch) const {
        std::vector<int> keys;
        const POSITION trk = song.TrackOfCh(ch);
        for (POSITION blk : song.Blocks(trk))
            CArticHostWalk::Events(song.Host(), trk, blk, [&](const tagMPEVENT& e, POSITION) {
                if (e.Kind == MPEVENT_KIND_NOTE) keys.push_back(e.Data1);
                return true;
            });
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // The driver hands the selected track; null leaves only the tracks that
    // carry their song track.
    int Convert(CArticCoreMN& pipe, POSITION trk = nullptr) {
        return pipe.ConvertRep(&wrk, &exp, &trk, nullptr, nullptr, 0, 0, 0, song.mgr.GetUsedCh(),
                               song.mgr.GetOrigiCh(), song.mgr.GetClientCh());
    }
};

TEST(ArticCoreSong, ChannelIsConvertedAndTheOthersStay) {
    PipeSong s;
    SeedRandom(1);
    ASSERT_EQ(s.Rules({"#set:1", "#prob:1", "#exp1:CArticExpCreNote( 1{_thisEvnt}, 0, 0, 240, 72, 100)"}), 0);
    ASSERT_EQ(s.exp.GetExpBlk(1, 0)->GetCount(), 2);  // one expression per note
    const std::vector<int> other = s.Keys(5);

    CArticCoreMN pipe(s.song.Host());
    CArticErr::Clear();
    EXPECT_EQ(s.Convert(pipe), 0);
    // The new notes go back next to the originals (removing the selection is
    // the driver's step).
    EXPECT_EQ(s.Keys(2), (std::vector<int>{60, 62, 72, 72}));
    EXPECT_EQ(s.Keys(5), other);
    // The walked data are the caller's and stay as they were.
    EXPECT_EQ(s.exp.GetExpBlk(1, 0)->GetCount(), 2);
}

TEST(ArticCoreSong, KeyShiftRaisesTheChannelAndLeavesTheOthers) {
    PipeSong s;
    SeedRandom(1);
    ASSERT_EQ(s.Rules({"#set:1", "#name:X", "#prob:1", "#exp1:CArticExpKeySft( 1{_thisEvnt}, 12)"}), 0);
    ASSERT_EQ(s.exp.GetExpBlk(1, 0)->GetCount(), 2);  // one expression per note
    const std::vector<int> other = s.Keys(5);

    CArticCoreMN pipe(s.song.Host());
    CArticErr::Clear();
    EXPECT_EQ(s.Convert(pipe), 0);
    EXPECT_EQ(s.Keys(2), (std::vector<int>{72, 74}));
    EXPECT_EQ(s.Keys(5), other);
}

// An expression the copy into the runner refuses (a class it cannot copy)
// ends the channel before anything reaches the song.
TEST(ArticCoreSong, ARefusedCopyLeavesTheSongUntouched) {
    PipeSong s;
    SeedRandom(1);
    ASSERT_EQ(s.Rules({"#set:1", "#name:X", "#prob:1", "#exp1:CArticExpKeySft( 1{_thisEvnt}, 12)"}), 0);
    CArticExpBlk* blk = s.exp.GetExpBlk(1, 0);
    blk->AddTail(new CArticExpEvnt(blk, 99));
    const Bytes before = s.song.Save();
    ASSERT_FALSE(before.empty());

    CArticCoreMN pipe(s.song.Host());
    CArticErr::Clear();
    const POSITION trk = s.song.TrackOfCh(2);
    EXPECT_NE(s.Convert(pipe, trk), 0);
    EXPECT_EQ(s.song.Save(), before);
    EXPECT_EQ(s.Keys(2), (std::vector<int>{60, 62}));
}

// The notes of a work block, by key.
std::vector<int> SongPipeBlkKeys(CArticWrkBlk* blk) {
    std::vector<int> keys;
    for (POSITION p = blk ? blk->GetHeadPos() : nullptr; p;) {
        const CArticWrkEvnt* e = blk->GetNext(p);
        if ((e->GetStatus() & 0xF0) == 0x90) keys.push_back(e->GetPost1());
    }
    return keys;
}

// Note 62 played on string 1, every other note on string 0.
void SongPipeFingerTwoStrings(CArticWrkBlk* part) {
    for (POSITION p = part->GetHeadPos(); p;) {
        CArticWrkEvnt* e = part->GetNext(p);
        if ((e->GetStatus() & 0xF0) == 0x90) e->SetFngrInfo(0, e->GetPost1() == 62 ? 1 : 0, 0, 0);
    }
}

// An expression the pipeline tests run on the curve song, on one string or two.
struct SongPipeExpCase {
    const char* name;
    const char* exp;
    bool strings;  // note 62 fingered on a second string
};

const SongPipeExpCase kSongPipeKeySft = {"key shift", "#exp1:CArticExpKeySft( 1{_thisEvnt}, 12)", false};
const SongPipeExpCase kSongPipeTimeSft = {"time shift", "#exp1:CArticExpTimeSft( 1{_thisEvnt}, -30, 9)", false};
const SongPipeExpCase kSongPipeShorter = {"shorter notes", "#exp1:CArticExpDurRel( 1{_thisEvnt}, 80 )", false};
const SongPipeExpCase kSongPipeCurve = {
    "expression curve", "#exp1:CArticExpStresContCcNoteCreRel2( 1{_thisEvnt}, 0, 11, -60, 120, -20 )", false};

SongPipeExpCase SongPipeOnTwoStrings(SongPipeExpCase c, const char* name) {
    c.name = name;
    c.strings = true;
    return c;
}

// The case's expression loaded as a rule on the curve song (the draw
// seeded), its notes fingered as the case says; the part's block, none when
// the rule does not load.
CArticWrkBlk* SongPipeLoadCase(PipeSong& s, const SongPipeExpCase& c) {
    SeedRandom(1);
    if (s.Rules({"#set:1", "#name:X", "#prob:1", c.exp}) != 0) return nullptr;
    CArticWrkBlk* part = s.wrk.Get(ULONG(1))->Get(ULONG(0));
    if (c.strings) SongPipeFingerTwoStrings(part);
    return part;
}

TEST(ArticCoreSong, TwoStringsKeepTheirNotesExpressions) {
    PipeSong s;
    SeedRandom(1);
    ASSERT_EQ(s.Rules({"#set:1", "#name:X", "#prob:1", "#exp1:CArticExpKeySft( 1{_thisEvnt}, 12)"}), 0);
    // Note 62 is played on string 1, note 60 on string 0.
    CArticWrkBlk* part = s.wrk.Get(ULONG(1))->Get(ULONG(0));
    SongPipeFingerTwoStrings(part);

    CArticCoreMN pipe(s.song.Host());
    ASSERT_EQ(pipe.CopyWrkExp(&s.wrk, &s.exp), 0);
    ASSERT_EQ(pipe.Separate2(0, s.song.mgr.GetUsedCh(), s.song.mgr.GetClientCh()), 0);
    CArticWrk* wrk = pipe.GetCore()->GetWrk();
    CArticExp* exp = pipe.GetCore()->GetExp();
    ASSERT_EQ(wrk->GetCount(), 3);  // the master track and one track per string
    EXPECT_EQ(SongPipeBlkKeys(wrk->Get(ULONG(1))->Get(ULONG(0))), std::vector<int>{60});
    EXPECT_EQ(SongPipeBlkKeys(wrk->Get(ULONG(2))->Get(ULONG(0))), std::vector<int>{62});
    // The expressions stay under the track number they were made on and
    // now list the string tracks' notes: every note keeps its own.
    std::vector<CArticWrkEvnt*> listed;
    for (POSITION t = exp->GetHeadPos(); t;) {
        CArticExpTrk* trk = exp->GetNext(t);
        for (int j = 0; j < trk->GetCount(); ++j)
            for (POSITION p = trk->Get(j)->GetHeadPos(); p;) {
                auto* key = dynamic_cast<CArticExpKeySft*>(trk->Get(j)->GetNext(p));
                ASSERT_NE(key, nullptr);
                EXPECT_EQ(trk->GetTrkNo(), 1u);
                CArticWrkEvntList* notes = key->GetWrkEvntList();
                ASSERT_EQ(notes->GetCount(), 1);
                listed.push_back(notes->GetHead());
            }
    }
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], wrk->Get(ULONG(1))->Get(ULONG(0))->Get(0));
    EXPECT_EQ(listed[1], wrk->Get(ULONG(2))->Get(ULONG(0))->Get(0));

    // The whole channel: both strings' notes reach the song 12 higher, the
    // first string on the part's own channel, the second on another.
    CArticCoreMN whole(s.song.Host());
    const std::vector<int> other = s.Keys(5);
    const POSITION trk = s.song.TrackOfCh(2);
    EXPECT_EQ(s.Convert(whole, trk), 0);
    std::vector<std::pair<int, LONG>> notes;  // key, channel
    for (POSITION blk : s.song.Blocks(trk))
        CArticHostWalk::Events(s.song.Host(), trk, blk, [&](const tagMPEVENT& e, POSITION) {
            if (e.Kind == MPEVENT_KIND_NOTE) notes.push_back({e.Data1, e.Channel});
            return true;
        });
    std::sort(notes.begin(), notes.end());
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], std::make_pair(72, LONG(2)));
    EXPECT_EQ(notes[1].first, 74);
    EXPECT_NE(notes[1].second, 2);
    EXPECT_EQ(s.Keys(5), other);
}

// Channel 2: notes 60 and 62 under an expression swell and a bend that
// returns; channel 5: notes 50 and 52.
const Bytes kPipeCurveSong = smftest::Smf0(Cat({
    At(0, smfbuild::kTempo120), At(960, {0xB2, 11, 40}), At(0, {0x92, 60, 100}), At(40, {0x95, 50, 100}),
    At(20, {0xB2, 11, 70}), At(60, {0xE2, 0, 0x48}), At(60, {0xB2, 11, 100}), At(100, {0x85, 50, 0}),
    At(60, {0xE2, 0, 0x40}), At(140, {0x82, 60, 0}), At(40, {0x95, 52, 100}), At(0, {0xB2, 11, 60}),
    At(240, {0x85, 52, 0}), At(200, {0x92, 62, 90}), At(120, {0xB2, 11, 90}), At(360, {0x82, 62, 0}),
}));

// The events of the part's block of the rule run's work data, as keys or
// statuses in order.
std::vector<int> SongPipeBlkStatuses(CArticWrkBlk* blk) {
    std::vector<int> statuses;
    for (POSITION p = blk ? blk->GetHeadPos() : nullptr; p;) statuses.push_back(blk->GetNext(p)->GetStatus());
    return statuses;
}

// Giving the rule run's work data and expressions back right after the
// pipeline copied them (as the driver does) writes the same song as keeping
// them: no later step reads them, also not through the copies' links to them
// (time and key shifts, the expression timeline the curves read, the string
// split).
TEST(ArticCoreSong, GivingTheRuleRunsDataBackChangesNoResult) {
    const SongPipeExpCase kCases[] = {
        kSongPipeKeySft,
        kSongPipeTimeSft,
        kSongPipeCurve,
        kSongPipeShorter,
        SongPipeOnTwoStrings(kSongPipeCurve, "curve on two strings"),
        SongPipeOnTwoStrings(kSongPipeTimeSft, "time shift on two strings"),
    };
    for (const SongPipeExpCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Bytes written[2];
        for (int spent = 0; spent < 2; ++spent) {
            PipeSong s(kPipeCurveSong);
            CArticWrkBlk* part = SongPipeLoadCase(s, c);
            ASSERT_NE(part, nullptr);
            const std::vector<int> before = SongPipeBlkStatuses(part);
            const std::vector<int> master = SongPipeBlkStatuses(s.wrk.Get(ULONG(0))->Get(ULONG(0)));
            ASSERT_GT(before.size(), 4u);
            CArticCoreMN pipe(s.song.Host());
            pipe.SetGivenSpent(spent != 0);
            CArticErr::Clear();
            EXPECT_EQ(s.Convert(pipe, s.song.TrackOfCh(2)), 0);
            written[spent] = s.song.Save();
            // Given back, the part's events and expressions are gone; kept,
            // they are as they were.
            EXPECT_EQ(SongPipeBlkStatuses(part), spent ? std::vector<int>{} : before);
            EXPECT_EQ(s.exp.GetExpBlk(1, 0) ? s.exp.GetExpBlk(1, 0)->GetCount() : 0, spent ? 0 : 2);
            EXPECT_EQ(SongPipeBlkStatuses(s.wrk.Get(ULONG(0))->Get(ULONG(0))), master);  // the master stays
        }
        ASSERT_FALSE(written[0].empty());
        EXPECT_NE(written[0], PipeSong(kPipeCurveSong).song.Save());  // the expression changed the channel
        EXPECT_EQ(written[1], written[0]);
    }
}

// The middle copy taking the runner's part events instead of copying them
// writes the same song as the copy, whether the rule run's data are kept or
// given back: expressions that shift times and keys through the links of the
// copies, make notes, shorten them, draw curves over the part's controllers
// and bends, on one string and split over two.
TEST(ArticCoreSong, TakingTheRunnersEventsIntoTheMiddleCopyChangesNoResult) {
    const SongPipeExpCase kCases[] = {
        kSongPipeKeySft,
        kSongPipeTimeSft,
        {"new notes", "#exp1:CArticExpCreNote( 1{_thisEvnt}, 0, 0, 240, 72, 100)", false},
        kSongPipeShorter,
        kSongPipeCurve,
        {"bend curve", "#exp1:CArticExpPitchCrv2( 1{_thisEvnt}, 1, 10, 10, 0, 4096, 0, 50 )", false},
        SongPipeOnTwoStrings(kSongPipeKeySft, "key shift on two strings"),
        SongPipeOnTwoStrings(kSongPipeTimeSft, "time shift on two strings"),
        SongPipeOnTwoStrings(kSongPipeCurve, "curve on two strings"),
    };
    for (const SongPipeExpCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Bytes written[2][2];  // [moved][spent]
        int errors[2][2] = {};
        for (int moved = 0; moved < 2; ++moved) {
            for (int spent = 0; spent < 2; ++spent) {
                PipeSong s(kPipeCurveSong);
                ASSERT_NE(SongPipeLoadCase(s, c), nullptr);
                CArticCoreMN pipe(s.song.Host());
                pipe.SetMoveToMid(moved != 0);
                pipe.SetGivenSpent(spent != 0);
                CArticErr::Clear();
                EXPECT_EQ(s.Convert(pipe, s.song.TrackOfCh(2)), 0);
                errors[moved][spent] = CArticErr::IsError();
                written[moved][spent] = s.song.Save();
            }
        }
        ASSERT_FALSE(written[0][0].empty());
        EXPECT_NE(written[0][0], PipeSong(kPipeCurveSong).song.Save());  // the expression changed the channel
        EXPECT_EQ(written[1][0], written[0][0]);
        EXPECT_EQ(written[1][1], written[0][0]);
        EXPECT_EQ(written[0][1], written[0][0]);
        EXPECT_EQ(errors[1][0], errors[0][0]);
        EXPECT_EQ(errors[1][1], errors[0][1]);
    }
}

// The dump of a work data with the rule data, and its part events in order.
std::vector<CString> SongPipeDump(CArticWrk* wrk) {
    CStringList lines;
    wrk->GetStrList(lines, 1, 1);
    std::vector<CString> out;
    for (POSITION p = lines.GetHeadPosition(); p;) out.push_back(lines.GetNext(p));
    return out;
}

std::vector<CArticWrkEvnt*> SongPipePartEvnts(CArticWrk* wrk) {
    std::vector<CArticWrkEvnt*> out;
    for (POSITION t = wrk->GetHeadPos(); t;) {
        CArticWrkTrk* trk = wrk->GetNext(t);
        if (trk->GetTrkNo() == 0) continue;
        for (POSITION b = trk->GetHeadPos(); b;) {
            CArticWrkBlk* blk = trk->GetNext(b);
            for (POSITION p = blk->GetHeadPos(); p;) out.push_back(blk->GetNext(p));
        }
    }
    return out;
}

// Taken, the runner's part events are the middle copy's, each holding what
// its copy would (the rule state a copy leaves behind is gone, the fingering
// stays) and found by its number there and no more in the runner; the
// master's events are copied, and the links to the events taken are cut.
TEST(ArticCoreSong, TheMiddleCopyTakesThePartEventsAsTheyWouldBeCopied) {
    PipeSong s(kPipeCurveSong);
    SeedRandom(1);
    ASSERT_EQ(s.Rules({"#set:1", "#name:X", "#prob:1", "#exp1:CArticExpKeySft( 1{_thisEvnt}, 12)"}), 0);
    CArticWrkBlk* part = s.wrk.Get(ULONG(1))->Get(ULONG(0));
    for (POSITION p = part->GetHeadPos(); p;) {
        CArticWrkEvnt* e = part->GetNext(p);
        if ((e->GetStatus() & 0xF0) == 0x90) e->SetFngrInfo(0, 0, 2, 0);
    }
    // Declared first, the copies outlive the runners whose expressions still
    // list the events taken.
    CArticWrk copied, taken, third;
    CArticCoreMN first(s.song.Host()), second(s.song.Host());
    ASSERT_EQ(first.CopyWrkExp(&s.wrk, &s.exp), 0);
    ASSERT_EQ(second.CopyWrkExp(&s.wrk, &s.exp), 0);
    CArticWrk* runner = second.GetCore()->GetWrk();
    std::vector<CArticWrkEvnt*> own = SongPipePartEvnts(runner);
    ASSERT_GT(own.size(), 4u);
    // What a copy leaves behind: rule state, shifts, a link to a part event.
    for (CArticWrkEvnt* e : own) {
        e->SetNoteInfo(3, 7);
        e->SetOut(1, 5);
        e->SetTimeShift(11);
        e->SetKeyShift(2);
        e->SetSeqWrkEvnt(own.front());
    }

    copied.CopyForCore(first.GetCore()->GetWrk());
    taken.TakeOnNextCopy(runner);
    taken.CopyForCore(runner);
    EXPECT_EQ(SongPipeDump(&taken), SongPipeDump(&copied));
    EXPECT_EQ(taken.GetFng(), copied.GetFng());
    EXPECT_EQ(SongPipePartEvnts(&taken), own);
    EXPECT_TRUE(SongPipePartEvnts(runner).empty());
    EXPECT_EQ(runner->GetCount(), taken.GetCount());  // the runner keeps its tracks
    for (CArticWrkEvnt* e : own) {
        EXPECT_EQ(taken.GetEvntInEvntPosArray(e->GetEvntNo(), 0), e);
        EXPECT_EQ(runner->GetEvntInEvntPosArray(e->GetEvntNo(), 0), nullptr);
        EXPECT_EQ(runner->IsEvntPos(e), 0);
        EXPECT_EQ(e->GetNoteInfo(3), 0);
        EXPECT_EQ(e->GetOut(1), 0);
        EXPECT_EQ(e->GetTimeShift(), 0);
        EXPECT_EQ(e->GetKeyShift(), 0);
        EXPECT_EQ(e->GetSeqWrkEvnt(), nullptr);
        // The runner's events copied the rule run's: that link stays.
        EXPECT_NE(e->GetProcWrkEvnt(), nullptr);
        EXPECT_EQ(e->GetProcWrkEvnt()->GetOwner()->GetWrk(), &s.wrk);
        if ((e->GetStatus() & 0xF0) == 0x90) {
            ASSERT_NE(e->GetFngrInfo(), nullptr);
            EXPECT_EQ(e->GetFngrInfo()->GetFng(), 2);
        }
    }
    // A copy from other work data than the one named copies, and forgets it.
    CArticWrk* other = first.GetCore()->GetWrk();
    const std::vector<CArticWrkEvnt*> others = SongPipePartEvnts(other);
    third.TakeOnNextCopy(other);
    third.CopyForCore(&copied);
    third.CopyForCore(other);
    EXPECT_EQ(SongPipePartEvnts(other), others);
    EXPECT_EQ(SongPipeDump(&third), SongPipeDump(&copied));
}

}  // namespace
