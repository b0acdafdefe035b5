#include <gtest/gtest.h>

#include "ExpFixture.h"
#include "engine/work/ArticWrkUtil.h"

using namespace exptest;

namespace {

// An expression whose phases return the given codes and count their calls,
// noting whether it was the current expression of the event operations.
class ScriptedExp : public CArticExpEvnt {
public:
    // The three codes are what ConvToWrk, ConvToWrkCombine and ConvToWrk2 return; ConvToWrk3
    // always returns 0.
    ScriptedExp(CArticExpBlk* owner, ULONG no, int p1, int p12, int p2) : CArticExpEvnt(owner, no), m_Rc{p1, p12, p2} {}
    int ConvToWrk() override { return Call(0); }
    int ConvToWrkCombine() override { return Call(1); }
    int ConvToWrk2() override { return Call(2); }
    int ConvToWrk3() override { return Call(3); }
    // One counter per phase, indexed 0 to 3 in the order of the overrides above.
    int calls[4] = {};
    // Starts true and latches false for good once any call finds another expression current.
    bool wasCurrent = true;

private:
    int Call(int phase) {
        ++calls[phase];
        wasCurrent = wasCurrent && CArticWrkUtil::GetExpEvnt() == this;
        // m_Rc holds three codes, so phase 3 must not index it and answers 0.
        return phase < 3 ? m_Rc[phase] : 0;
    }
    int m_Rc[3];
};

// Numbers come out in list order, which is the order the sort or relink produced.
std::vector<ULONG> SortNumbers(const CArticExpBlk& blk) {
    std::vector<ULONG> numbers;
    for (POSITION p = blk.GetHeadPos(); p;) numbers.push_back(blk.GetNext(p)->GetEvntNo());
    return numbers;
}

// Detail lines posted for reports of class name cls.
int DetailsOf(const char* cls) {
    // The message list accumulates across tests, so the tests that count lines call
    // CArticErr::Clear first.
    CStringList list;
    CArticErr::GetMsgStrList(list);
    int n = 0;
    for (POSITION p = list.GetHeadPosition(); p;)
        if (list.GetNext(p).Find(cls) >= 0) ++n;
    return n;
}

}  // namespace

// Listed classes come first in list order and keep tree order within a class: Del (2), then
// CreNote 1 and 3. The unlisted CreNote2 (4) runs last and gets one detail line, but its error
// kind is not set.
TEST(ArticExpMgr, SortGroupsByClassAndRunsUnlistedClassesLast) {
    CArticErr::Clear();
    World w;
    CArticWrkEvnt* note = w.Note(5, 0);
    CArticExpBlk* blk = w.PartExpBlk();
    blk->AddTail(new CArticExpCreNote(blk, 1, &Notes{note}, 0, 0, 10, 60, 100));   // A
    blk->AddTail(new CArticExpDel(blk, 2, &Notes{note}));                          // B
    blk->AddTail(new CArticExpCreNote(blk, 3, &Notes{note}, 0, 5, 10, 62, 100));   // C
    auto* d = new CArticExpCreNote2(blk, 4, &Notes{note}, 0, 0, 10, 64, 100, 0);   // D
    blk->AddTail(d);
    w.Prepare();
    CArticExpMgr mgr(&w.wrk, &w.exp, &w.sortBlk, &w.pasn, &w.mid);
    CStringList order;
    order.AddTail("CArticExpDel");
    order.AddTail("CArticExpCreNote");
    EXPECT_EQ(mgr.SortExp(order), 0);
    EXPECT_EQ(SortNumbers(w.sortBlk), (std::vector<ULONG>{2, 1, 3, 4}));
    EXPECT_EQ(mgr.GetSortExpEvntNum(), 4);
    EXPECT_EQ(DetailsOf("CArticExpCreNote2"), 1);
    EXPECT_GE(CArticErr::GetErrDlg()->GetAllMsg().Find("ｿｰﾄ条件ﾌｧｲﾙに存在しない表現ｸﾗｽがありました。"), 0);
    EXPECT_EQ(d->GetErrKind(), 0);
    // The sort block holds clones of its own; the tree keeps its expressions.
    for (POSITION p = w.sortBlk.GetHeadPos(); p;) {
        CArticExpEvnt* clone = w.sortBlk.GetNext(p);
        EXPECT_EQ(clone->GetOwner(), &w.sortBlk);
        EXPECT_EQ(clone->GetErrKind(), 0);
    }
    // Sorting copies into the sort block, so the part block still holds all four.
    EXPECT_EQ(blk->GetCount(), 4);
    CArticErr::Delete();
}

// Clones go in tree order, block 0 before block 1 and list order within a block, not by number: 9,
// 8, 7.
TEST(ArticExpMgr, ReLinkClonesInTreeOrderIntoTheMiddleData) {
    World w;
    CArticWrkBlk* second = wrktest::AddBlock(w.wrk.Get(1), 1);
    CArticWrkEvnt* a = w.Note(5, 0);
    CArticWrkEvnt* b = wrktest::AddNote(second, 6, 960, 64);
    Mirror(w.wrk, w.exp);
    CArticExpBlk* first = w.exp.GetExpBlk(1, 0);
    CArticExpBlk* later = w.exp.GetExpBlk(1, 1);
    later->AddTail(new CArticExpDel(later, 7, &Notes{b}));
    first->AddTail(new CArticExpDel(first, 9, &Notes{a}));
    first->AddTail(new CArticExpDel(first, 8, &Notes{a, b}));
    w.Prepare();
    CArticExpMgr mgr(&w.wrk, &w.exp, &w.sortBlk, &w.pasn, &w.mid);
    EXPECT_EQ(mgr.ReLinkExp(), 0);
    EXPECT_EQ(SortNumbers(w.sortBlk), (std::vector<ULONG>{9, 8, 7}));
    // The second clone is expression 8, whose notes a and b must now be the middle data's events 5
    // and 6.
    auto* clone = static_cast<CArticExpDel*>(w.sortBlk.Get(1));
    CArticWrkEvntList* notes = clone->GetWrkEvntList();
    ASSERT_EQ(notes->GetCount(), 2);
    EXPECT_EQ(notes->GetHead(), w.mid.GetEvntByNo(5));
    EXPECT_EQ(notes->GetTail(), w.mid.GetEvntByNo(6));
    EXPECT_NE(notes->GetHead(), a);
    EXPECT_EQ(clone->GetMidWrk(), &w.mid);
}

// With no expressions every step succeeds and the sort block stays empty.
TEST(ArticExpMgr, EmptyTreeRunsFourQuietPhases) {
    World w;
    Mirror(w.wrk, w.exp);
    w.Prepare();
    CArticExpMgr mgr(&w.wrk, &w.exp, &w.sortBlk, &w.pasn, &w.mid);
    EXPECT_EQ(mgr.ReLinkExp(), 0);
    EXPECT_EQ(mgr.ConvToWrk(), 0);
    EXPECT_EQ(mgr.ConvToWrkCombine(), 0);
    EXPECT_EQ(mgr.ConvToWrk2(), 0);
    EXPECT_EQ(mgr.ConvToWrk3(), 0);
    EXPECT_EQ(mgr.GetSortExpEvntNum(), 0);
}

TEST(ArticExpMgr, MissingPartsFail) {
    World w;
    // A null sort block makes each phase, the relink and the count fail or give 0.
    CArticExpMgr noSort(&w.wrk, &w.exp, nullptr, &w.pasn, &w.mid);
    EXPECT_EQ(noSort.ConvToWrk(), 1);
    EXPECT_EQ(w.mid.IsChangeEvntNo(), 1);  // renumbering is on all the same
    EXPECT_EQ(noSort.ConvToWrkCombine(), 1);
    EXPECT_EQ(noSort.ConvToWrk2(), 1);
    EXPECT_EQ(noSort.ConvToWrk3(), 1);
    EXPECT_EQ(noSort.ReLinkExp(), 1);
    EXPECT_EQ(noSort.GetSortExpEvntNum(), 0);
    // A null middle data fails the sort and both dumps that read it.
    CArticExpMgr noMid(&w.wrk, &w.exp, &w.sortBlk, &w.pasn, nullptr);
    CStringList order;
    EXPECT_EQ(noMid.SortExp(order), 1);
    CStringList lines;
    EXPECT_EQ(noMid.GetMidStrList(lines), 1);
    EXPECT_EQ(noMid.GetExpStrList(3, -1, lines), 1);
}

// The block loop calls every expression even after a failure and returns the last nonzero code.
// Case {1,0,1}: only e2 fails, so 1. Case {1,2,2}: e3's 2 comes later and wins.
TEST(ArticExpMgr, PhaseLoopsRunEveryEventAndKeepTheLastFailure) {
    struct Case {
        int second, third;
        int result;
    };
    for (const Case& c : {Case{1, 0, 1}, Case{1, 2, 2}}) {
        CArticExpBlk blk(nullptr, 0);
        auto* e1 = new ScriptedExp(&blk, 1, 0, 0, 0);
        auto* e2 = new ScriptedExp(&blk, 2, c.second, c.second, c.second);
        auto* e3 = new ScriptedExp(&blk, 3, c.third, 0, 7);
        for (auto* e : {e1, e2, e3}) blk.AddTail(e);
        EXPECT_EQ(blk.ConvToWrk(), c.result);
        // A phase-1 failure is stored as the expression's error, and a 0 stores 0.
        EXPECT_EQ(e2->GetError(), 1);
        EXPECT_EQ(e3->GetError(), c.third);
        EXPECT_EQ(e1->GetError(), 0);
        e2->SetError(0);
        // The combine phase stores e2's failure again after it was cleared.
        EXPECT_EQ(blk.ConvToWrkCombine(), 1);
        EXPECT_EQ(e2->GetError(), 1);
        e2->SetError(4);
        EXPECT_EQ(blk.ConvToWrk2(), 7);  // a phase-2 failure is passed up, not stored
        EXPECT_EQ(e2->GetError(), 4);
        EXPECT_EQ(e3->GetError(), c.third);
        EXPECT_EQ(blk.ConvToWrk3(), 0);
        for (auto* e : {e1, e2, e3}) {
            // Each expression ran once in each of the four phases despite the failures.
            EXPECT_EQ(e->calls[0] + e->calls[1] + e->calls[2] + e->calls[3], 4);
            EXPECT_TRUE(e->wasCurrent);
        }
        // Once the loops end, no expression is left current.
        EXPECT_EQ(CArticWrkUtil::GetExpEvnt(), nullptr);
    }
}

TEST(ArticExpMgr, MiddlePlacesOfAWorkBlock) {
    World w;
    CArticWrkTrk* lone = wrktest::AddTrack(w.wrk, 3);
    wrktest::AddBlock(lone);
    Mirror(w.wrk, w.exp);
    w.Prepare();
    // A track made after the copy has no twin in the middle data.
    CArticExpMgr mgr(&w.wrk, &w.exp, &w.sortBlk, &w.pasn, &w.mid);
    // Track 2's middle twin gets a different original number, so no middle track matches work
    // track 2.
    w.wrk.Remove(lone, nullptr);
    w.mid.Get(2)->SetOrigTrkNo(7);
    w.wrk.AddTail(lone);
    std::vector<int> trks{9}, blks{9};
    // On failure both out lists are cleared, even though they came in holding 9.
    EXPECT_EQ(mgr.GetMidTrkBlkNo(2, 0, trks, blks), 1);
    EXPECT_TRUE(trks.empty());
    EXPECT_TRUE(blks.empty());
    // A negative track index fails as well.
    EXPECT_EQ(mgr.GetMidTrkBlkNo(-1, 0, trks, blks), 1);

    // The part's block and a block its record adds.
    CArticWrkBlk* midPart = w.MidPartBlk();
    CArticPasnData* record = w.pasn.Get(w.partBlk);
    ASSERT_NE(record, nullptr);
    // Once the record names the part's middle block and a block on a new layer track, both places
    // come back: track 1 block 0, then the layer's track at block 0.
    record->Set(0, midPart);
    CArticWrkTrk* layer = w.mid.NewTrk(0);
    record->AddTail(layer->NewBlk());
    EXPECT_EQ(mgr.GetMidTrkBlkNo(1, 0, trks, blks), 0);
    EXPECT_EQ(trks, (std::vector<int>{1, w.mid.GetIndex(layer)}));
    EXPECT_EQ(blks, (std::vector<int>{0, 0}));
    w.wrk.Remove(lone, nullptr);
    // Once removed, the track no longer belongs to the work data, so the test deletes it itself.
    delete lone;
}

TEST(ArticExpMgr, DumpsOfTheThreeDataSets) {
    World w;
    w.Note(5, 0);
    CArticExpBlk* blk = w.PartExpBlk();
    blk->AddTail(new CArticExpDebug_i(blk, 3, &Notes{w.wrk.GetEvntByNo(5)}, -7));
    w.Prepare();
    CArticExpMgr mgr(&w.wrk, &w.exp, &w.sortBlk, &w.pasn, &w.mid);
    CStringList lines;
    // A single block's dump is its header line followed by one line per expression.
    EXPECT_EQ(mgr.GetExpStrList(1, 0, lines), 0);
    EXPECT_EQ(wrktest::Lines(lines), (std::vector<CString>{"BLK:0", "e3:CArticExpDebug_i( 1{:w5}, -7 )"}));
    // A block index past the track's blocks fails and leaves the list empty.
    EXPECT_EQ(mgr.GetExpStrList(1, 4, lines), 1);
    EXPECT_EQ(lines.GetCount(), 0);
    EXPECT_EQ(mgr.GetExpStrList(lines), 0);
    EXPECT_EQ(wrktest::Lines(lines), Dump(w.exp));
    EXPECT_EQ(mgr.GetMidStrList(lines), 0);
    EXPECT_EQ(wrktest::Lines(lines), Dump(w.mid));
    // The widest range makes the work dump cover the whole block, giving more than its header.
    EXPECT_EQ(mgr.GetWrkStrList(1, -1, lines, 2147483647, 0), 0);
    EXPECT_GT(lines.GetCount(), 1);
}

// Between phase 1 and the end of phase 3, a freshly made work event must never get the address of
// one deleted earlier in that span. Eight rounds of delete and allocate check it against every
// address freed so far.
TEST(ArticExpMgr, RemovedEventsKeepTheirAddressesUntilPhaseThreeEnds) {
    World w;
    Mirror(w.wrk, w.exp);
    w.Prepare();
    CArticExpMgr mgr(&w.wrk, &w.exp, &w.sortBlk, &w.pasn, &w.mid);
    mgr.ReLinkExp();
    mgr.ConvToWrk();
    std::vector<CArticWrkEvnt*> gone;
    for (int i = 0; i < 8; ++i) {
        auto* e = new CArticWrkEvnt(nullptr, ULONG(100 + i));
        gone.push_back(e);
        delete e;
        auto* fresh = new CArticWrkEvnt(nullptr, ULONG(200 + i));
        for (CArticWrkEvnt* old : gone) EXPECT_NE(fresh, old);
        delete fresh;
        gone.push_back(fresh);
    }
    // The remaining phases run to close the span opened by ConvToWrk.
    mgr.ConvToWrkCombine();
    mgr.ConvToWrk2();
    mgr.ConvToWrk3();
}

// Without the manager, SortExp on the tree reorders the expressions themselves. A class named
// twice in the order does not change the result, and the unlisted Debug_i goes last with one
// detail line.
TEST(ArticExpMgr, SortWithoutWorkDataMovesTheExpressionsThemselves) {
    CArticErr::Clear();
    World w;
    CArticWrkEvnt* note = w.Note(5, 0);
    CArticExpBlk* blk = w.PartExpBlk();
    std::vector<CArticExpEvnt*> made{new CArticExpCreNote(blk, 1, &Notes{note}, 0, 0, 10, 60, 100),
                                     new CArticExpDel(blk, 2, &Notes{note}),
                                     new CArticExpCreNote(blk, 3, &Notes{note}, 0, 0, 10, 60, 100),
                                     new CArticExpDebug_i(blk, 4, &Notes{note}, 1)};
    for (CArticExpEvnt* e : made) blk->AddTail(e);
    CStringList order;
    for (const char* name : {"CArticExpDel", "CArticExpCreNote", "CArticExpDel"}) order.AddTail(name);
    EXPECT_EQ(w.exp.SortExp(order), 0);
    EXPECT_EQ(SortNumbers(*blk), (std::vector<ULONG>{2, 1, 3, 4}));
    EXPECT_EQ(DetailsOf("CArticExpDebug_i"), 1);
    for (CArticExpEvnt* e : made) {
        // The same objects stay reachable by number through the tree's position array.
        EXPECT_EQ(w.exp.GetEvntInEvntPosArray(e->GetEvntNo()), e);
        EXPECT_EQ(e->GetErrKind(), 0);
    }
    CArticErr::Delete();
}

TEST(ArticExpMgr, SongPlacesOfAWorkBlock) {
    World w;
    Mirror(w.wrk, w.exp);
    CArticExpMgr mgr(&w.wrk, &w.exp, &w.sortBlk, &w.pasn, &w.mid);
    // The block has no song places yet, so the lookup fails.
    std::vector<POSITION> trks, blks;
    EXPECT_EQ(mgr.GetMidTrkBlkPos(1, 0, trks, blks), 1);
    // These addresses serve only as distinct tokens and are never dereferenced.
    auto* t = reinterpret_cast<POSITION>(&w);
    auto* b = reinterpret_cast<POSITION>(&mgr);
    w.partBlk->SetPos(t, nullptr);  // half set: left out
    w.partBlk->SetPos(t, b);
    EXPECT_EQ(mgr.GetMidTrkBlkPos(1, 0, trks, blks), 0);
    EXPECT_EQ(trks, (std::vector<POSITION>{t}));
    EXPECT_EQ(blks, (std::vector<POSITION>{b}));
    // A block that does not exist fails and clears the out lists.
    EXPECT_EQ(mgr.GetMidTrkBlkPos(5, 0, trks, blks), 1);
    EXPECT_TRUE(trks.empty());
}

namespace {

// Two blocks of notes with expressions that add, delete and add again; the
// second expression already reported once (its error state is not copied).
void MoveWorld(World& w) {
    // Block 1 holds a and b, block 2 holds c. Expression 2 lists b before a and carries error kind
    // 3, which neither relink carries over.
    CArticWrkBlk* second = wrktest::AddBlock(w.wrk.Get(1), 1);
    CArticWrkEvnt* a = w.Note(5, 0);
    CArticWrkEvnt* b = w.Note(6, 480, 62);
    CArticWrkEvnt* c = wrktest::AddNote(second, 7, 960, 64);
    Mirror(w.wrk, w.exp);
    CArticExpBlk* first = w.exp.GetExpBlk(1, 0);
    CArticExpBlk* later = w.exp.GetExpBlk(1, 1);
    first->AddTail(new CArticExpCreNote(first, 1, &Notes{a}, 0, 120, 60, 67, 90));
    auto* del = new CArticExpDel(first, 2, &Notes{b, a});
    del->SetErrKind(3);
    first->AddTail(del);
    later->AddTail(new CArticExpCreNote2(later, 3, &Notes{c}, 0, 30, 100, 71, 80, 0));
    w.Prepare();
}

// One dump line per expression, so the two relinks can be compared line for line.
std::vector<CString> SortLines(CArticExpBlk& blk) {
    std::vector<CString> lines;
    for (POSITION p = blk.GetHeadPos(); p;) lines.push_back(LineOf(blk.GetNext(p)));
    return lines;
}

}  // namespace

// Moving the tree into the sort block gives the phases what the clones give
// them; the expressions themselves are the sort block's now and the tree
// neither lists nor places them (emptied, it deletes none of them).
TEST(ArticExpMgr, ReLinkByMoveRunsAsTheClonesRun) {
    World cloned, moved;
    MoveWorld(cloned);
    MoveWorld(moved);
    std::vector<CArticExpEvnt*> originals;
    // The tree's own objects, fetched by number before the move takes them away.
    for (ULONG no = 1; no <= 3; ++no) originals.push_back(moved.exp.GetEvntInEvntPosArray(no));
    CArticExpMgr byClone(&cloned.wrk, &cloned.exp, &cloned.sortBlk, &cloned.pasn, &cloned.mid);
    CArticExpMgr byMove(&moved.wrk, &moved.exp, &moved.sortBlk, &moved.pasn, &moved.mid);
    ASSERT_EQ(byClone.ReLinkExp(), 0);
    ASSERT_EQ(byMove.ReLinkExpMove(), 0);
    EXPECT_EQ(SortLines(moved.sortBlk), SortLines(cloned.sortBlk));
    for (int i = 0; i < 3; ++i) {
        CArticExpEvnt* e = moved.sortBlk.Get(i);
        EXPECT_EQ(e, originals[size_t(i)]);
        EXPECT_EQ(e->GetOwner(), &moved.sortBlk);
        EXPECT_EQ(e->GetErrKind(), 0);
        EXPECT_EQ(e->GetMidWrk(), &moved.mid);
        // Moved expressions leave the tree's position array, so lookup by number finds nothing.
        EXPECT_EQ(moved.exp.GetEvntInEvntPosArray(ULONG(i + 1)), nullptr);
    }
    auto* del = static_cast<CArticExpDel*>(moved.sortBlk.Get(1));
    ASSERT_EQ(del->GetWrkEvntList()->GetCount(), 2);
    // Note lists are remapped in their own order, so b's middle twin (6) comes first.
    EXPECT_EQ(del->GetWrkEvntList()->GetHead(), moved.mid.GetEvntByNo(6));
    EXPECT_EQ(moved.exp.GetExpBlk(1, 0)->GetCount(), 0);
    EXPECT_EQ(moved.exp.GetExpBlk(1, 1)->GetCount(), 0);
    EXPECT_EQ(cloned.exp.GetExpBlk(1, 0)->GetCount(), 2);
    // The tree's blocks are empty by now, so clearing it must leave the moved expressions alive
    // for the phases below.
    moved.exp.Clear();
    for (CArticExpMgr* mgr : {&byClone, &byMove}) {
        mgr->ConvToWrk();
        mgr->ConvToWrkCombine();
        mgr->ConvToWrk2();
        mgr->ConvToWrk3();
    }
    EXPECT_EQ(Dump(moved.mid), Dump(cloned.mid));
    // The first block started with two notes, so one added and one deleted leaves two.
    EXPECT_EQ(NoteRows(moved.MidPartBlk()).size(), 2u);  // one added, one deleted
}

// What the sort block owned before the move is replaced by a clone, as
// ReLinkExp replaces it; the tree's expressions move in after it.
TEST(ArticExpMgr, ReLinkByMoveClonesWhatTheSortBlockOwned) {
    World w;
    MoveWorld(w);
    // A note list of nullptr is enough, since this expression is only moved and cloned, never run.
    auto* own = new CArticExpDel(&w.sortBlk, 9, nullptr);
    w.sortBlk.AddTail(own);
    // CopyExp only hands references, so the sort block does not yet own block 2's expression.
    ASSERT_EQ(w.exp.GetExpBlk(1, 1)->CopyExp(&w.sortBlk), 0);  // references, as the tree hands them
    ASSERT_EQ(w.sortBlk.ReLinkExpMove(&w.mid), 0);
    EXPECT_EQ(SortNumbers(w.sortBlk), (std::vector<ULONG>{9, 3}));
    // The sort block's own expression is replaced by a clone, so its address changes but its
    // number 9 stays first.
    EXPECT_NE(w.sortBlk.Get(0), own);
    EXPECT_EQ(w.sortBlk.Get(0)->GetOwner(), &w.sortBlk);
    EXPECT_EQ(w.exp.GetExpBlk(1, 1)->GetCount(), 0);
    EXPECT_EQ(w.exp.GetExpBlk(1, 0)->GetCount(), 2);
    // With no middle data to link to, the move fails with 1.
    EXPECT_EQ(w.sortBlk.ReLinkExpMove(nullptr), 1);
}
