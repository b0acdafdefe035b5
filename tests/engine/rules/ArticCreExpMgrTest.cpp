// The expression-creation driver: a whole run over small work data with a
// recording receiver, the visit orders, the weighted choice and the
// keep-or-drop step, and the dump of the per-note records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RulSetFixture.h"
#include "engine/expressions/ArticExp.h"
#include "engine/loaders/ArticLoadMgr.h"
#include "engine/rules/ArticCreExpMgr.h"
#include "engine/rules/ArticPrmExp.h"
#include "platform/Random.h"

using namespace rultest;

// Takes every text it is handed, leaves one expression in the block, and
// remembers what it got.
struct Recorder : CArticExpReceiver {
    // One hand-on as the receiver saw it. The event number is the expression event number the
    // manager passes, not the work note's number, and the track number is read from the expression
    // track the text was sent to.
    struct Item {
        std::string text;
        ULONG evntNo;
        ULONG trkNo;
    };
    std::vector<Item> items;
    // Returned from every LoadExpEvnt call. A run ignores a nonzero answer, as the last part of
    // WithoutReceiverARunThatMustHandTextsOnFails shows.
    int answer = 0;
    int LoadExpEvnt(CString text, ULONG evntNo, CArticExpTrk* trk, CArticExpBlk* blk) override {
        items.push_back({text.str(), evntNo, trk->GetTrkNo()});
        // Adds one expression per text, so a block's count equals the number of texts sent to its
        // track (2 and 3 in the first run test).
        blk->AddTail(new CArticExpEvnt(blk, evntNo));
        return answer;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const Item& i : items) out.push_back(i.text);
        return out;
    }
};

namespace {

// Makes the random source return one fixed value while the object lives. The destructor clears the
// hook, so later draws in the same or other tests use the normal source again.
struct RandomHook {
    explicit RandomHook(int value) {
        SetRandomHook([value] { return value; });
    }
    ~RandomHook() { SetRandomHook(nullptr); }
};

}  // namespace

struct CreExpTest : RulSetTest {
    CArticExp exp;
    CArticLoadMgr loader{&wrk, &rul};
    CArticCreExpMgr mgr{&wrk, &exp, &rul};
    Recorder recorder;

    // Loads the lines as one rule program. The result is the loader's, and 0 means it loaded.
    int LoadScript(std::initializer_list<const char*> lines) {
        CStringList list;
        Lines(lines, list);
        return loader.LoadRul(list);
    }
    // The master track 0 and selected track 1 with one block of notes
    // (event numbers 1.., keys 60, 62, 64 ...).
    std::vector<CArticWrkEvnt*> Notes(int count) {
        // The master track 0 gets an empty block. It must exist so that texts marked for the
        // master track have somewhere to go.
        wrktest::AddBlock(wrktest::AddTrack(wrk, 0, 0));
        CArticWrkBlk* b = wrktest::AddBlock(wrktest::AddTrack(wrk, 1));
        std::vector<CArticWrkEvnt*> out;
        // Note i gets event number i+1, tick 480*i and key 60+2*i. For example, Notes(3) gives
        // events 1, 2 and 3 at ticks 0, 480 and 960 with keys 60, 62 and 64.
        for (int i = 0; i < count; ++i)
            out.push_back(wrktest::AddNote(b, ULONG(i + 1), INT64(480 * i), BYTE(60 + 2 * i)));
        return out;
    }
};

namespace {

// Set 1 has probability 0.5 on every note. Set 2 takes its probability from _val1, which
// CArticSrchValMore sets by comparing the key with 61: 0 for key 60 and 1 for keys 62 and 64. Its
// Mstr prefix sends its text to track 0.
const std::initializer_list<const char*> kTwoSets = {
    "#set:1", "#prob:0.5", "#exp1:CArticExpDurAbs(1{_thisEvnt}, 10)",
    "#set:2", "#func1:CArticSrchValMore(_thisEvnt.Key, 61, &_val1)", "#prob:_val1",
    "#exp1:Mstr:CArticExpDurAbs(1{_thisEvnt}, 20)",
};

}  // namespace

TEST_F(CreExpTest, RunHandsEveryFiringTextOnInNoteOrder) {
    ASSERT_EQ(LoadScript(kTwoSets), 0);
    auto n = Notes(3);
    mgr.SetProcDialog(&recorder);
    RandomHook hook(0);
    // Texts are handed on for each note whose set probability is above zero, before any weighted
    // choice. So set 1 hands on for all three notes even though only some are chosen.
    ASSERT_EQ(mgr.Create(), 0);

    // Note-major, forward by event number; set 2 fires from key 62 on and goes to the master track.
    const std::vector<std::string> texts = {
        "CArticExpDurAbs(1{:w1},10)", "CArticExpDurAbs(1{:w2},10)", "CArticExpDurAbs(1{:w2},20)",
        "CArticExpDurAbs(1{:w3},10)", "CArticExpDurAbs(1{:w3},20)"};
    EXPECT_EQ(recorder.Texts(), texts);
    const ULONG tracks[] = {1, 1, 0, 1, 0};
    for (size_t i = 0; i < recorder.items.size(); ++i) {
        // Expression event numbers start at 0 and rise by one for each text handed on, across sets
        // and tracks.
        EXPECT_EQ(recorder.items[i].evntNo, ULONG(i)) << i;
        EXPECT_EQ(recorder.items[i].trkNo, tracks[i]) << i;
    }
    // Set 2 stores 0 for key 60 and 1 for keys 62 and 64, matching the _val1 result.
    const double prob1[] = {0.5, 0.5, 0.5}, prob2[] = {0, 1, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(n[i]->GetProb(1), prob1[i]) << i;
        EXPECT_DOUBLE_EQ(n[i]->GetProb(2), prob2[i]) << i;
    }
    // The expression data: track 0 and track 1, each block holding what was handed there.
    ASSERT_EQ(exp.GetCount(), 2);
    EXPECT_EQ(exp.GetExpBlk(0, 0)->GetCount(), 2);
    EXPECT_EQ(exp.GetExpBlk(1, 0)->GetCount(), 3);
    // Each expression track and block keeps a link back to the work track and block it was built
    // from.
    EXPECT_EQ(exp.Get(ULONG(0))->GetWrkTrk(), wrk.Get(ULONG(0)));
    EXPECT_EQ(exp.Get(ULONG(1))->GetWrkTrk(), wrk.Get(ULONG(1)));
    EXPECT_EQ(exp.GetExpBlk(1, 0)->GetWrkBlk(), wrk.Get(ULONG(1))->Get(int(0)));
    // Each fired note keeps its set's texts as written.
    ASSERT_NE(n[1]->GetPrmExp(2), nullptr);
    // The kept text has _thisEvnt replaced by :w2 but keeps its blanks. The Mstr prefix of the
    // line becomes a ", Mstr" suffix.
    EXPECT_EQ(n[1]->GetPrmExp(2)->GetExpStrList()->GetHead(), "CArticExpDurAbs(1{:w2}, 20), Mstr");
    // Note 1's set 2 probability was 0, so it neither handed on texts nor kept a record.
    EXPECT_EQ(n[0]->GetPrmExp(2), nullptr);
}

// A set of several lines: the receiver gets each text without its blanks,
// in line order, and the note keeps them all as written, in the same order.
TEST_F(CreExpTest, NoteKeepsEveryLineItsSetFiredWith) {
    ASSERT_EQ(LoadScript({"#set:1", "#prob:1", "#exp1:CArticExpDurAbs(1{_thisEvnt}, 10)",
                          "#exp2:CArticExpDebug_i2(1{_thisEvnt}, \"a b.mid\", _thisEvnt.Key)",
                          "#exp3:Mstr:CArticExpDurAbs(1{_thisEvnt}, 30)"}),
              0);
    auto n = Notes(2);
    mgr.SetProcDialog(&recorder);
    RandomHook hook(0);
    ASSERT_EQ(mgr.Create(), 0);
    // Blanks are removed only outside quotes: "a b.mid" keeps its inner blank. _thisEvnt.Key
    // becomes the note's key, 60 or 62.
    EXPECT_EQ(recorder.Texts(), (std::vector<std::string>{
                                    "CArticExpDurAbs(1{:w1},10)", "CArticExpDebug_i2(1{:w1},\"a b.mid\",60)",
                                    "CArticExpDurAbs(1{:w1},30)", "CArticExpDurAbs(1{:w2},10)",
                                    "CArticExpDebug_i2(1{:w2},\"a b.mid\",62)", "CArticExpDurAbs(1{:w2},30)"}));
    auto kept = [](const CStringList& list) {
        std::vector<std::string> out;
        for (POSITION p = list.GetHeadPosition(); p;) out.push_back(list.GetNext(p).str());
        return out;
    };
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(n[i]->GetPrmExp(1), nullptr) << i;
        // Expected values per note: for i = 1, the event is :w2 and the key is 62.
        const std::string no = std::to_string(i + 1), key = std::to_string(60 + 2 * i);
        EXPECT_EQ(kept(*n[i]->GetPrmExp(1)->GetExpStrList()),
                  (std::vector<std::string>{"CArticExpDurAbs(1{:w" + no + "}, 10)",
                                            "CArticExpDebug_i2(1{:w" + no + "}, \"a b.mid\", " + key + ")",
                                            "CArticExpDurAbs(1{:w" + no + "}, 30), Mstr"}))
            << i;
    }
}

TEST_F(CreExpTest, WeightedChoiceFollowsTheDraws) {
    // Three notes at 0.5 each: sum = count = 1.5. Worked by hand per draw r:
    // r = 0:      0.5 > 0 (count 0.5, sum 1.0); 0.25 > 0 (count -0.5, sum 0.5); -0.5 > 0 no.
    // r = 0.89999: 0.5 no (sum 1.0); 0.75 no (sum 0.5); 1.5 yes.
    // r = 0.49997: 0.5 yes (count 0.5, sum 1.0); 0.25 no (sum 0.5); 0.5 yes.
    struct DrawCase {
        int raw;
        LONG out[3];
    };
    // The raw values are the draws r worked above: 0 gives r 0, 29491 gives r 0.89999 and 16383
    // gives r 0.49997. Each out array is the chosen flag per note.
    const DrawCase cases[] = {{0, {1, 1, 0}}, {29491, {0, 0, 1}}, {16383, {1, 0, 1}}};
    ASSERT_EQ(LoadScript({"#set:1", "#prob:0.5", "#exp1:CArticExpDurAbs(1{_thisEvnt}, 10)"}), 0);
    auto n = Notes(3);
    mgr.SetProcDialog(&recorder);
    for (const DrawCase& c : cases) {
        RandomHook hook(c.raw);
        // Each Create makes the choice again with the hook's draw and overwrites the notes' out
        // flags from the previous case.
        ASSERT_EQ(mgr.Create(), 0) << c.raw;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(n[i]->GetOut(1), c.out[i]) << c.raw << " note " << i;
    }
}

TEST_F(CreExpTest, SeededChoiceRepeatsAndAllOnePicksEveryNote) {
    ASSERT_EQ(LoadScript({"#set:1", "#prob:0.3", "#exp1:CArticExpDurAbs(1{_thisEvnt}, 10)", "#set:2", "#prob:1",
                          "#exp1:CArticExpDurAbs(1{_thisEvnt}, 20)"}),
              0);
    auto n = Notes(12);
    mgr.SetProcDialog(&recorder);
    auto outs = [&] {
        std::vector<LONG> v;
        for (CArticWrkEvnt* e : n) v.push_back(e->GetOut(1));
        return v;
    };
    // Seeding with the same value before each run must give the same choice for set 1, whose
    // probability is 0.3.
    SeedRandom(7);
    ASSERT_EQ(mgr.Create(), 0);
    const std::vector<LONG> first = outs();
    SeedRandom(7);
    ASSERT_EQ(mgr.Create(), 0);
    EXPECT_EQ(outs(), first);
    // With probability 1, set 2 chooses every note whatever the draws are.
    for (CArticWrkEvnt* e : n) EXPECT_EQ(e->GetOut(2), 1);
}

TEST_F(CreExpTest, SearchedNoteIsSkippedByItsOwnSetOnly) {
    // Set 4's #evnt1 line searches the following note. A note found this way is marked so that set
    // 4 skips it, while set 5 still runs on every note.
    ASSERT_EQ(LoadScript({"#set:4", "#evnt1:_thisEvnt.AllNext", "#prob:1",
                          "#exp1:CArticExpDurAbs(2{_thisEvnt, _evnt1}, 10)", "#set:5", "#prob:1",
                          "#exp1:CArticExpDurAbs(1{_thisEvnt}, 20)"}),
              0);
    auto n = Notes(4);
    mgr.SetProcDialog(&recorder);
    ASSERT_EQ(mgr.Create(), 0);
    // Set 4 on note 1 marks note 2, on note 3 marks note 4.
    const double prob4[] = {1, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(n[i]->GetProb(4), prob4[i]) << i;
        EXPECT_DOUBLE_EQ(n[i]->GetProb(5), 1.0) << i;
        // The marks are gone after Create, so a later run starts with no note skipped.
        EXPECT_EQ(n[i]->GetSearch(4), 0) << "marks are cleared after the run";
    }
}

TEST_F(CreExpTest, ExvNumberOfAnEarlierSetDropsTheNote) {
    // Set 1's #exv:3 gives its chosen notes exv number 3. Set 2's exv3 prefix drops any chosen
    // note that carries it. Set 6's inv8 prefix keeps only notes that carry inv number 8.
    ASSERT_EQ(LoadScript({"#set:1", "#exv:3", "#prob:1", "#exp1:CArticExpDurAbs(1{_thisEvnt}, 10)", "#set:2",
                          "#prob:exv3:1", "#exp1:CArticExpDurAbs(1{_thisEvnt}, 20)", "#set:6", "#prob:inv8:1",
                          "#exp1:CArticExpDurAbs(1{_thisEvnt}, 30)"}),
              0);
    auto n = Notes(2);
    mgr.SetProcDialog(&recorder);
    ASSERT_EQ(mgr.Create(), 0);
    for (CArticWrkEvnt* e : n) {
        EXPECT_EQ(e->GetOut(1), 1);
        EXPECT_NE(e->GetPrmExp(1), nullptr);
        EXPECT_EQ(e->GetExv(3), 1);
        // Chosen, but carrying exv 3: dropped with its record.
        EXPECT_EQ(e->GetOut(2), 0);
        EXPECT_EQ(e->GetPrmExp(2), nullptr);
        // No note carries inv number 8.
        EXPECT_EQ(e->GetOut(6), 0);
        EXPECT_EQ(e->GetPrmExp(6), nullptr);
    }
    // The texts were handed on when the sets fired all the same.
    EXPECT_EQ(recorder.items.size(), 6u);
}

TEST_F(CreExpTest, ProgramWithoutExpressionLinesFails) {
    ASSERT_EQ(LoadScript({"#set:1", "#prob:0.5"}), 0);
    auto n = Notes(2);
    mgr.SetProcDialog(&recorder);
    // Create fails when no set has expression lines. The probabilities are still computed and
    // stored first, but nothing is handed on.
    EXPECT_EQ(mgr.Create(), 1);
    EXPECT_DOUBLE_EQ(n[1]->GetProb(1), 0.5);
    EXPECT_TRUE(recorder.items.empty());
}

TEST_F(CreExpTest, BrokenSetStoresZeroAndHandsNothingOn) {
    ASSERT_EQ(LoadScript({"#set:1", "#func1:CArticSrchValMore(_thisEvnt.Key, 61, &_val1)",
                          "#func2:CArticSrchBreak(_val1)", "#prob:1", "#exp1:CArticExpDurAbs(1{_thisEvnt}, 10)"}),
              0);
    auto n = Notes(2);
    mgr.SetProcDialog(&recorder);
    ASSERT_EQ(mgr.Create(), 0);
    // For key 60, _val1 is 0 and CArticSrchBreak stops the set. The note stores 0 and hands on
    // nothing, while key 62 continues to probability 1.
    EXPECT_DOUBLE_EQ(n[0]->GetProb(1), 0.0);
    EXPECT_DOUBLE_EQ(n[1]->GetProb(1), 1.0);
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"CArticExpDurAbs(1{:w2},10)"});
}

TEST_F(CreExpTest, WithoutReceiverARunThatMustHandTextsOnFails) {
    ASSERT_EQ(LoadScript(kTwoSets), 0);
    Notes(2);
    struct Mode {
        int nest, dir;
    };
    // Nest 0 (note-major) and nest 1 (set-major) both return 1 when no receiver was set.
    for (Mode m : {Mode{0, 0}, Mode{1, 0}}) {
        rul.SetProcNest(m.nest);
        rul.SetDirection(m.dir);
        EXPECT_EQ(mgr.Create(), 1) << m.nest;
    }
    // A failing receiver does not stop the run: the loader reports its own errors.
    recorder.answer = 1;
    mgr.SetProcDialog(&recorder);
    rul.SetProcNest(0);
    EXPECT_EQ(mgr.Create(), 0);
    // Three texts: set 1 on both notes and set 2 only on key 62.
    EXPECT_EQ(recorder.items.size(), 3u);
}

// Notes numbered so that number order, list order and block order differ:
// track 1 block 0 holds 3, 1; block 1 holds 4, 2; unselected track 2 holds 5.
struct OrderTest : CreExpTest {
    void SetUp() override {
        // Track 1 holds two blocks whose notes are neither in number order nor in tick order by
        // list position.
        CArticWrkTrk* t1 = wrktest::AddTrack(wrk, 1);
        CArticWrkBlk* b0 = wrktest::AddBlock(t1, 0);
        CArticWrkBlk* b1 = wrktest::AddBlock(t1, 1);
        wrktest::AddNote(b0, 3, 0, 60);
        wrktest::AddNote(b0, 1, 480, 61);
        wrktest::AddNote(b1, 4, 960, 62);
        wrktest::AddNote(b1, 2, 1440, 63);
        // Track 2, made with 0 as its third argument, never appears in the visit orders below:
        // every order lists only events 1 to 4.
        wrktest::AddNote(wrktest::AddBlock(wrktest::AddTrack(wrk, 2, 0)), 5, 0, 64);
        mgr.SetProcDialog(&recorder);
    }
    std::vector<int> Order() const {
        std::vector<int> out;
        // Index 20 is the digit after ":w" in "CArticExpDurAbs(1{:wN}". This only works while
        // event numbers have one digit.
        for (const auto& i : recorder.items) out.push_back(i.text[20] - '0');  // CArticExpDurAbs(1{:wN}
        return out;
    }
};

TEST_F(OrderTest, ProgramDirectionForNoteMajorRuns) {
    ASSERT_EQ(LoadScript({"#set:1", "#prob:1", "#exp1:CArticExpDurAbs(1{_thisEvnt}, 10)"}), 0);
    struct Case {
        int dir;
        int result;
        std::vector<int> order;
    };
    // In note-major runs, direction 0 visits by ascending event number and 1 by descending.
    // Direction 2 makes Create fail before any text is handed on.
    const Case cases[] = {{0, 0, {1, 2, 3, 4}}, {1, 0, {4, 3, 2, 1}}, {2, 1, {}}};
    for (const Case& c : cases) {
        recorder.items.clear();
        rul.SetProcNest(0);
        rul.SetDirection(c.dir);
        EXPECT_EQ(mgr.Create(), c.result) << c.dir;
        EXPECT_EQ(Order(), c.order) << c.dir;
    }
}

TEST_F(OrderTest, SetDirectionForSetMajorRuns) {
    struct Case {
        const char* dir;
        int result;
        std::vector<int> order;
    };
    // Direction 2 follows list order block by block (3, 1, then 4, 2). Direction 3 sorts by number
    // within each block (1, 3, then 2, 4).
    const Case cases[] = {{"#dir:0", 0, {1, 2, 3, 4}},
                          {"#dir:1", 0, {4, 3, 2, 1}},
                          {"#dir:2", 0, {3, 1, 4, 2}},
                          {"#dir:3", 0, {1, 3, 2, 4}}};
    for (const Case& c : cases) {
        // #procNest:1 switches the run to set-major, in which each set's own #dir line picks the
        // order. The program is reloaded for each case.
        ASSERT_EQ(LoadScript({"#init:", "#procNest:1", "#set:1", c.dir, "#prob:1",
                              "#exp1:CArticExpDurAbs(1{_thisEvnt}, 10)"}),
                  0)
            << c.dir;
        ASSERT_EQ(rul.GetProcNest(), 1);
        recorder.items.clear();
        EXPECT_EQ(mgr.Create(), c.result) << c.dir;
        EXPECT_EQ(Order(), c.order) << c.dir;
    }
}

TEST_F(OrderTest, SetsRunOneAfterAnotherInSetMajorRuns) {
    ASSERT_EQ(LoadScript({"#init:", "#procNest:1", "#set:1", "#dir:1", "#prob:1",
                          "#exp1:CArticExpDurAbs(1{_thisEvnt}, 10)", "#set:2", "#dir:2", "#prob:1",
                          "#exp1:CArticExpDurAbs(1{_thisEvnt}, 10)"}),
              0);
    ASSERT_EQ(mgr.Create(), 0);
    // Set 1 visits every note in its backward order before set 2 starts its list order.
    EXPECT_EQ(Order(), (std::vector<int>{4, 3, 2, 1, 3, 1, 4, 2}));
}

// Sets 1 and 2 are built directly, without the loader, so only the records attached by Record are
// dumped.
struct DumpTest : ::testing::Test {
    ErrList errors;
    CArticWrk wrk;
    CArticRul rul{&wrk};
    CArticExp exp;
    CArticCreExpMgr mgr{&wrk, &exp, &rul};
    void SetUp() override {
        for (int no : {1, 2}) {
            auto* set = new CArticRulSet(&rul, &wrk);
            set->SetSetNo(no);
            rul.AddTail(set);
        }
    }
    static void Record(CArticWrkEvnt* e, ULONG set, std::initializer_list<const char*> texts) {
        auto* rec = new CArticPrmExp();
        for (const char* t : texts) rec->AddExpStr(t);
        // SetPrmExpArray returns 0 when the note takes the record for that set number.
        ASSERT_EQ(e->SetPrmExpArray(set, rec), 0);
    }
    static std::vector<std::string> Lines(const CStringList& list) {
        std::vector<std::string> out;
        for (POSITION p = list.GetHeadPosition(); p;) out.push_back(list.GetNext(p).str());
        return out;
    }
};

TEST_F(DumpTest, MasterTextsFirstThenTracksWithHeaders) {
    CArticWrkBlk* m = wrktest::AddBlock(wrktest::AddTrack(wrk, 0));
    Record(wrktest::AddNote(m, 1, 0, 60), 1, {"A(1)", "M(9), Mstr"});
    CArticWrkTrk* t5 = wrktest::AddTrack(wrk, 5, 1, 2, kNoPort);
    CArticWrkBlk* b0 = wrktest::AddBlock(t5, 0);
    CArticWrkBlk* b3 = wrktest::AddBlock(t5, 3);
    CArticWrkEvnt* late = wrktest::AddNote(b0, 3, 480, 62);
    CArticWrkEvnt* early = wrktest::AddNote(b0, 2, 0, 61);
    Record(late, 2, {"B(2)", "C(3), Mstr"});
    Record(early, 2, {"D(4)"});
    Record(late, 1, {"E(5)"});
    Record(wrktest::AddNote(b3, 4, 960, 63), 1, {"F(6)"});
    wrktest::AddTrack(wrk, 7, 1, kNoChannel, 4);
    wrktest::AddBlock(wrk.Get(ULONG(7)), 0);
    Record(wrktest::AddNote(wrktest::AddBlock(wrktest::AddTrack(wrk, 6, 0)), 5, 0, 64), 1, {"G(7)"});

    CStringList out;
    out.AddTail(CString("old"));
    // The old line is not kept. The master track comes first and collects every ", Mstr" text with
    // the suffix stripped. Other tracks follow with headers: channel 2 prints as ch3 and port 4 as
    // port4. Within a block, set 1's texts come before set 2's, and within a set the note at tick
    // 0 comes before the one at 480. Event numbers e0 to e5 run across the whole dump, and track
    // 6's G(7) does not appear.
    ASSERT_EQ(mgr.OutExpStrList(out), 0);
    EXPECT_EQ(Lines(out), (std::vector<std::string>{"TRK:0", "BLK:0", "e0:M(9)", "e1:C(3)", "TRK:5, ch3", "BLK:0",
                                                    "e2:E(5)", "e3:D(4)", "e4:B(2)", "BLK:3", "e5:F(6)",
                                                    "TRK:7, port4", "BLK:0"}));
    // The count equals the number of eN lines written.
    EXPECT_EQ(mgr.GetExpEvntCount(), 6u);
}

TEST_F(DumpTest, FailsWithoutATrackOtherThanZero) {
    Record(wrktest::AddNote(wrktest::AddBlock(wrktest::AddTrack(wrk, 0)), 1, 0, 60), 1, {"M(9), Mstr"});
    CStringList out;
    // With only track 0 the call returns 1, but the master lines it wrote stay in the output.
    EXPECT_EQ(mgr.OutExpStrList(out), 1);
    EXPECT_EQ(Lines(out), (std::vector<std::string>{"TRK:0", "BLK:0", "e0:M(9)"}));
    // A manager without rules returns 1 and leaves the given list as it was.
    CArticCreExpMgr bare(&wrk, &exp, nullptr);
    CStringList kept;
    kept.AddTail(CString("x"));
    EXPECT_EQ(bare.OutExpStrList(kept), 1);
    EXPECT_EQ(Lines(kept), std::vector<std::string>{"x"});
}

TEST_F(DumpTest, RecordFromTheNotesExpressionStrings) {
    CArticWrkEvnt* e = wrktest::AddNote(wrktest::AddBlock(wrktest::AddTrack(wrk, 1)), 1, 0, 60);
    CStringList texts;
    texts.AddTail(CString("A(1)"));
    texts.AddTail(CString("B(2), Mstr"));
    // Here SetExpEvntList returns 1. The texts it was given are still what DoOutExpEvnt copies
    // into the record below.
    ASSERT_EQ(e->SetExpEvntList(2, &texts), 1);
    Record(e, 2, {"old(0)"});
    // Replaces the earlier "old(0)" record with the note's expression strings, in order and with
    // suffixes kept. A null note returns 0 and does nothing.
    EXPECT_EQ(mgr.DoOutExpEvnt(e, 2), 0);
    ASSERT_NE(e->GetPrmExp(2), nullptr);
    EXPECT_EQ(Lines(*e->GetPrmExp(2)->GetExpStrList()), (std::vector<std::string>{"A(1)", "B(2), Mstr"}));
    EXPECT_EQ(mgr.DoOutExpEvnt(nullptr, 2), 0);
}

TEST_F(CreExpTest, MasterTextGoesToTrackZeroWithoutItsSuffix) {
    // The set's master flag follows its last line (no "Mstr" here); the text
    // that names the master track still goes there, as Class(args) only.
    ASSERT_EQ(LoadScript({"#set:1", "#prob:1", "#exp1:Mstr:CArticExpDurAbs(1{_thisEvnt}, 20)",
                          "#exp2:CArticExpDurAbs(1{_thisEvnt}, 10)"}),
              0);
    Notes(1);
    mgr.SetProcDialog(&recorder);
    ASSERT_EQ(mgr.Create(), 0);
    ASSERT_EQ(recorder.items.size(), 2u);
    EXPECT_EQ(recorder.items[0].text, "CArticExpDurAbs(1{:w1},20)");
    EXPECT_EQ(recorder.items[0].trkNo, 0u);
    EXPECT_EQ(recorder.items[1].text, "CArticExpDurAbs(1{:w1},10)");
    EXPECT_EQ(recorder.items[1].trkNo, 1u);
}

namespace {
// Makes the protected CreateExp callable, so init blocks can be placed without a full run.
struct InitMgr : CArticCreExpMgr {
    using CArticCreExpMgr::CArticCreExpMgr;
    using CArticCreExpMgr::CreateExp;
};
}  // namespace

TEST_F(CreExpTest, InitBlockTextsArePlacedOnTheirTrackAndBlock) {
    // The #trk2: and #blk1: lines send the init texts to track 2, block 1.
    ASSERT_EQ(LoadScript({"#init:", "#trk2:", "#blk1:", "#exp1:CArticExpDel(0{})", "#exp2:CArticExpDel(0{})",
                          "#set:1", "#prob:1"}),
              0);
    InitMgr init(&wrk, &exp, &rul);
    ASSERT_NE(rul.GetInit(0), nullptr);
    ASSERT_EQ(init.CreateExp(rul.GetInit(0)), 0);
    CArticExpTrk* trk = exp.Get(ULONG(2));
    ASSERT_NE(trk, nullptr);
    // A track created for init texts gets ULONG(-2) as its channel and ULONG(-1) as its port, the
    // same values the fire tests use when they build tracks by hand.
    EXPECT_EQ(trk->GetCh(), ULONG(-2));
    EXPECT_EQ(trk->GetPort(), ULONG(-1));
    ASSERT_NE(exp.GetExpBlk(2, 1), nullptr);
    EXPECT_EQ(exp.GetExpBlk(2, 1)->GetEvntStrList()->GetCount(), 2);
    // A second placing reuses the track and block.
    ASSERT_EQ(init.CreateExp(rul.GetInit(0)), 0);
    EXPECT_EQ(exp.GetCount(), 1);
    // A second placing appends to the same block's raw texts (2 + 2 = 4) instead of creating
    // another track.
    EXPECT_EQ(exp.GetExpBlk(2, 1)->GetEvntStrList()->GetCount(), 4);
    // Clearing empties the raw texts but keeps the tracks.
    ASSERT_EQ(init.ClearExp(), 0);
    EXPECT_EQ(exp.GetExpBlk(2, 1)->GetEvntStrList()->GetCount(), 0);
    // No block 0 on track 2 and no track 3 were ever created.
    EXPECT_EQ(exp.GetExpBlk(2, 0), nullptr);
    EXPECT_EQ(exp.GetExpBlk(3, 1), nullptr);
}

TEST_F(CreExpTest, SetPrmExpRunsTheSetsOfThatNumber) {
    ASSERT_EQ(LoadScript({"#set:3", "#prob:0.25", "#exp1:CArticExpDurAbs(1{_thisEvnt}, 10)"}), 0);
    auto n = Notes(1);
    mgr.SetProcDialog(&recorder);
    // Asking for a set number no set has returns 1.
    EXPECT_EQ(mgr.SetPrmExp(n[0], 4), 1);  // no such set
    EXPECT_EQ(mgr.SetPrmExp(n[0], 3), 0);
    // The set's probability is stored, and the note keeps a record even at 0.25, because this path
    // makes no weighted choice.
    EXPECT_DOUBLE_EQ(n[0]->GetProb(3), 0.25);
    ASSERT_NE(n[0]->GetPrmExp(3), nullptr);
}
