// Copies of whole expression data sets, the shared expression list and the
// block lookup by track and block number.
#include <gtest/gtest.h>

#include <vector>

#include "services/ArticErr.h"
#include "engine/expressions/ArticExp.h"
#include "engine/expressions/ArticExpCreNote.h"
#include "engine/expressions/ArticExpDur.h"
#include "engine/loaders/ArticExpUtil.h"
#include "engine/loaders/ArticLoadMgr.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkEvnt.h"
#include "engine/work/ArticWrkTrk.h"

// Work data with tracks 1 and 2, blocks 0 and 1 each, one note per block
// numbered 100 + 10 * track + block.
struct CopyExpWorld : ::testing::Test {
    // Each note's number is 100 + 10 * track + block, giving notes 110, 111, 120 and 121. Block 0
    // notes sit at tick 0 and block 1 notes at tick 480.
    CopyExpWorld() {
        CArticErr::Clear();
        for (ULONG t = 1; t <= 2; ++t) {
            // ULONG(-2) and ULONG(-1) are the channel and port that a copied track is checked to
            // keep.
            auto* trk = new CArticWrkTrk(&wrk, t, ULONG(-2), ULONG(-1));
            wrk.AddTail(trk);
            for (ULONG b = 0; b <= 1; ++b) {
                auto* blk = new CArticWrkBlk(trk, b);
                trk->AddTail(blk);
                auto* e = new CArticWrkEvnt(blk, 100 + 10 * t + b);
                e->SetStatus(0x90);
                e->SetTime(480 * b, 0);
                blk->AddTail(e, 1);
            }
        }
    }
    ~CopyExpWorld() override { CArticErr::Delete(); }

    // Finds or makes the track and block, binding them to the work track and block of the same
    // numbers. For a track absent from wrk, the bindings stay null.
    CArticExpBlk* Blk(CArticExp& exp, ULONG trkNo, ULONG blkNo) {
        CArticExpTrk* trk = exp.Get(trkNo);
        if (!trk) {
            trk = new CArticExpTrk(&exp, trkNo, ULONG(-2), ULONG(-1));
            trk->SetWrkTrk(wrk.Get(trkNo));
            exp.AddTail(trk);
        }
        CArticExpBlk* blk = trk->Get(blkNo);
        if (!blk) {
            blk = new CArticExpBlk(trk, blkNo);
            if (trk->GetWrkTrk()) blk->SetWrkBlk(trk->GetWrkTrk()->Get(blkNo));
            trk->AddTail(blk);
        }
        return blk;
    }
    // A key shift on the note of (trkNo, blkNo) of wrk.
    CArticExpEvnt* KeySft(CArticExp& exp, ULONG trkNo, ULONG blkNo, ULONG evntNo, signed char shift) {
        CArticWrkEvntList notes;
        // The note of that block, looked up by its number in wrk's position array.
        notes.AddTail(wrk.GetEvntInEvntPosArray(100 + 10 * trkNo + blkNo, 0));
        auto* e = new CArticExpKeySft(Blk(exp, trkNo, blkNo), evntNo, &notes, shift);
        Blk(exp, trkNo, blkNo)->AddTail(e);
        return e;
    }
    CArticExpEvnt* Debug(CArticExp& exp, ULONG trkNo, ULONG blkNo, ULONG evntNo) {
        // A debug expression with no note list; only the full copy keeps it.
        auto* e = new CArticExpDebug_d(Blk(exp, trkNo, blkNo), evntNo, nullptr, 1.5);
        Blk(exp, trkNo, blkNo)->AddTail(e);
        return e;
    }
    // An expression of a class outside the catalogue.
    CArticExpEvnt* Unknown(CArticExp& exp, ULONG trkNo, ULONG blkNo, ULONG evntNo) {
        // A plain CArticExpEvnt, which the copier refuses.
        auto* e = new CArticExpEvnt(Blk(exp, trkNo, blkNo), evntNo);
        Blk(exp, trkNo, blkNo)->AddTail(e);
        return e;
    }
    static std::vector<ULONG> EvntNos(const CArticExpBlk* blk) {
        std::vector<ULONG> nos;
        for (POSITION p = blk ? blk->GetHeadPos() : nullptr; p;) nos.push_back(blk->GetNext(p)->GetEvntNo());
        return nos;
    }
    static std::vector<CString> Dump(CArticExp& exp) {
        CStringList list;
        exp.GetStrList(list);
        std::vector<CString> lines;
        for (POSITION p = list.GetHeadPosition(); p;) lines.push_back(list.GetNext(p));
        return lines;
    }

    CArticWrk wrk;
    CArticExp src;
    CArticExp dst;
};

// The copy first empties dst, so track 5 goes. It then rebuilds every source track and block, even
// those without expressions, keeping channel and port and rebinding to wrk by number. Track 7 is
// absent from wrk, so it is copied with null bindings.
TEST_F(CopyExpWorld, TracksWithoutExpressionsAreCopiedEmptyAndGiveZero) {
    Blk(src, 1, 0);
    Blk(src, 1, 1);
    Blk(src, 7, 3);  // no work track of that number
    Blk(dst, 5, 0);  // emptied first
    // Both copy forms run onto the same dst, and the second run still ends with two tracks, so the
    // emptying happens on every call.
    for (auto copy : {&CArticExpUtil::CopyExp, &CArticExpUtil::CopyExpForCore}) {
        EXPECT_EQ(copy(&src, &dst, &wrk), 0);
        ASSERT_EQ(dst.GetCount(), 2);
        EXPECT_EQ(dst.Get(ULONG(5)), nullptr);
        CArticExpTrk* t1 = dst.Get(ULONG(1));
        ASSERT_NE(t1, nullptr);
        EXPECT_EQ(t1->GetCh(), ULONG(-2));
        EXPECT_EQ(t1->GetPort(), ULONG(-1));
        EXPECT_EQ(t1->GetWrkTrk(), wrk.Get(ULONG(1)));
        ASSERT_EQ(t1->GetCount(), 2);
        EXPECT_EQ(t1->Get(ULONG(1))->GetWrkBlk(), wrk.Get(ULONG(1))->Get(ULONG(1)));
        EXPECT_EQ(t1->Get(ULONG(1))->GetCount(), 0);
        CArticExpTrk* t7 = dst.Get(ULONG(7));
        ASSERT_NE(t7, nullptr);
        EXPECT_EQ(t7->GetWrkTrk(), nullptr);
        ASSERT_NE(t7->Get(ULONG(3)), nullptr);
        EXPECT_EQ(t7->Get(ULONG(3))->GetWrkBlk(), nullptr);
    }
}

TEST_F(CopyExpWorld, MissingArgumentsAndNoTracksGiveOne) {
    KeySft(src, 1, 0, 1, 2);
    Blk(dst, 4, 0);
    // Null arguments return 1 before dst is touched.
    EXPECT_EQ(CArticExpUtil::CopyExp(nullptr, &dst, &wrk), 1);
    EXPECT_EQ(CArticExpUtil::CopyExp(&src, nullptr, &wrk), 1);
    EXPECT_EQ(CArticExpUtil::CopyExp(&src, &dst, nullptr), 1);
    EXPECT_EQ(dst.GetCount(), 1);  // untouched
    // Onto itself: refused before the set is emptied.
    EXPECT_EQ(CArticExpUtil::CopyExp(&src, &src, &wrk), 1);
    EXPECT_EQ(EvntNos(src.GetExpBlk(1, 0)), std::vector<ULONG>{1});
    // A source with no tracks also returns 1, but only after dst has been emptied.
    CArticExp none;
    EXPECT_EQ(CArticExpUtil::CopyExpForCore(&none, &dst, &wrk), 1);
    EXPECT_EQ(dst.GetCount(), 0);
}

// The unknown expression 2 is left out and the rest are copied. The call returns 1 and posts the
// unsupported-event error naming the class.
TEST_F(CopyExpWorld, AnUncopiableExpressionIsLeftOutAndTheRestCopied) {
    KeySft(src, 1, 0, 1, 1);
    Unknown(src, 1, 0, 2);
    KeySft(src, 1, 0, 3, 3);
    KeySft(src, 1, 1, 4, 4);
    KeySft(src, 2, 0, 5, 5);
    for (auto copy : {&CArticExpUtil::CopyExp, &CArticExpUtil::CopyExpForCore}) {
        // Cleared on each pass, so the report read belongs to this copy form.
        CArticErr::Clear();
        EXPECT_EQ(copy(&src, &dst, &wrk), 1);
        EXPECT_EQ(EvntNos(dst.GetExpBlk(1, 0)), (std::vector<ULONG>{1, 3}));
        EXPECT_EQ(EvntNos(dst.GetExpBlk(1, 1)), std::vector<ULONG>{4});
        EXPECT_EQ(EvntNos(dst.GetExpBlk(2, 0)), std::vector<ULONG>{5});
        CString content, cls, method, detail;
        CArticErr::Get(content, cls, method, detail);
        EXPECT_EQ(content, "未対応のｲﾍﾞﾝﾄのため、ｺﾋﾟｰできません。");
        EXPECT_EQ(detail, "ｸﾗｽ名 = CArticExpEvnt");
    }
    // The copies are re-pointed into the target work data and owned by the target.
    auto* copy = static_cast<CArticExpKeySft*>(dst.GetExpBlk(1, 0)->Get(1));
    // Position 1 of block (1, 0) holds expression 3, because 2 was left out.
    EXPECT_EQ(copy->GetShift(), 3);
    EXPECT_EQ(copy->GetOwner(), dst.GetExpBlk(1, 0));
    ASSERT_EQ(copy->GetWrkEvntList()->GetCount(), 1);
    EXPECT_EQ(copy->GetWrkEvntList()->GetHead(), wrk.GetEvntInEvntPosArray(110, 0));
}

// The core copy skips debug expressions but keeps their tracks and blocks. Repeated copies replace
// dst rather than add to it: the core copy then gives only 3, and the full copy gives 2 and 3.
TEST_F(CopyExpWorld, TheCoreCopyPassesOverDebugExpressions) {
    Debug(src, 1, 0, 1);
    Debug(src, 2, 1, 2);
    EXPECT_EQ(CArticExpUtil::CopyExpForCore(&src, &dst, &wrk), 0);
    EXPECT_EQ(dst.GetCount(), 2);
    EXPECT_EQ(dst.GetEvntNum(), 0u);
    ASSERT_NE(dst.GetExpBlk(2, 1), nullptr);
    KeySft(src, 2, 1, 3, 1);
    EXPECT_EQ(CArticExpUtil::CopyExpForCore(&src, &dst, &wrk), 0);
    EXPECT_EQ(EvntNos(dst.GetExpBlk(2, 1)), std::vector<ULONG>{3});
    EXPECT_EQ(CArticExpUtil::CopyExp(&src, &dst, &wrk), 0);
    EXPECT_EQ(EvntNos(dst.GetExpBlk(2, 1)), (std::vector<ULONG>{2, 3}));
}

// CopyEvntList appends the source's non-null pointers after what the target already holds and
// makes no new expressions. So b stays first, followed by a and b, and the null entry is dropped.
TEST_F(CopyExpWorld, TheExpressionListFormSharesItsPointers) {
    CArticExpEvnt* a = KeySft(src, 1, 0, 1, 1);
    CArticExpEvnt* b = KeySft(src, 1, 0, 2, 2);
    CArticExpEvntList from, to;
    from.AddTail(a);
    from.AddTail(static_cast<CArticExpEvnt*>(nullptr));
    from.AddTail(b);
    to.AddTail(b);
    CArticExpUtil::CopyEvntList(&from, &to);
    ASSERT_EQ(to.GetCount(), 3);
    POSITION p = to.GetHeadPosition();
    EXPECT_EQ(to.GetNext(p), b);
    EXPECT_EQ(to.GetNext(p), a);
    EXPECT_EQ(to.GetNext(p), b);
    CArticExpUtil::CopyEvntList(&to, &to);  // onto itself: nothing, and it ends
    // Null lists change nothing.
    CArticExpUtil::CopyEvntList(nullptr, &to);
    CArticExpUtil::CopyEvntList(&from, nullptr);
    EXPECT_EQ(to.GetCount(), 3);
}

// A block is found only under its own track number, and a null set gives null.
TEST_F(CopyExpWorld, BlockLookupNeedsTheTrackNumber) {
    CArticExpBlk* blk = Blk(src, 2, 4);
    Blk(src, 1, 0);
    EXPECT_EQ(CArticExpUtil::GetExpBlk(&src, 2, 4), blk);
    EXPECT_EQ(CArticExpUtil::GetExpBlk(&src, 1, 4), nullptr);
    EXPECT_EQ(CArticExpUtil::GetExpBlk(&src, 3, 4), nullptr);
    EXPECT_EQ(CArticExpUtil::GetExpBlk(&src, 2, 0), nullptr);
    EXPECT_EQ(CArticExpUtil::GetExpBlk(nullptr, 2, 4), nullptr);
}

// CopyWrk copies wrk into copied, and the expressions are then copied against copied. The dump
// lines match the source, but the note pointers lead into copied, not wrk, so only the pointers
// show which work data a copy is bound to.
TEST_F(CopyExpWorld, ACopyOntoACopiedWorkDataDumpsAlike) {
    KeySft(src, 1, 0, 1, 1);
    KeySft(src, 1, 1, 2, -2);
    KeySft(src, 2, 1, 3, 12);
    CArticWrk copied;
    CArticLoadMgr conv(&wrk, &src, nullptr, nullptr, nullptr, &copied);
    ASSERT_EQ(conv.CopyWrk(), 0);
    EXPECT_EQ(CArticExpUtil::CopyExp(&src, &dst, &copied), 0);
    const std::vector<CString> lines = Dump(src);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(Dump(dst), lines);
    auto* c = static_cast<CArticExpKeySft*>(dst.GetExpBlk(2, 1)->Get(0));
    EXPECT_EQ(c->GetWrkEvntList()->GetHead(), copied.GetEvntInEvntPosArray(121, 0));
    EXPECT_NE(c->GetWrkEvntList()->GetHead(), wrk.GetEvntInEvntPosArray(121, 0));
}
