// The bend curve writers started from a note of the block (near): amid dense
// controllers of other kinds and channels they must leave the block exactly
// as the walks from the list's ends do, whichever note they start from.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "UtilFixture.h"

using namespace wrktest;

namespace {

// Every event of a block in list order: time, status, first and second data byte.
using BlockRow = std::tuple<INT64, int, int, int>;

std::vector<BlockRow> RowsOfBlock(const CArticWrkBlk* blk) {
    std::vector<BlockRow> rows;
    for (POSITION p = blk->GetHeadPos(); p;) {
        const CArticWrkEvnt* e = blk->GetNext(p);
        rows.emplace_back(e->GetTime(), e->GetStatus(), e->GetPost1(), e->GetPost2());
    }
    return rows;
}

std::vector<BlockRow> RowsNotBends(const std::vector<BlockRow>& rows) {
    std::vector<BlockRow> out;
    for (const BlockRow& r : rows)
        if (std::get<1>(r) != 0xE0) out.push_back(r);
    return out;
}

bool RowsInTimeOrder(const std::vector<BlockRow>& rows) {
    for (size_t i = 1; i < rows.size(); ++i)
        if (std::get<0>(rows[i]) < std::get<0>(rows[i - 1])) return false;
    return true;
}

// A bass part of a channel: expression (CC 11) every 10 ticks, the other
// channel's expression and modulation every 10 ticks between them, channel
// pressure every 40, a note every 240 ticks from 0 (gate 200), and bends:
// `ahead` ones put in before the notes (a bend at a note's own tick then
// stands ahead of the note in the list), the others after everything.
struct DenseBassBlock {
    CArticWrk wrk;
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    std::vector<CArticWrkEvnt*> notes;

    DenseBassBlock(const std::vector<std::pair<INT64, int>>& ahead, const std::vector<std::pair<INT64, int>>& after) {
        wrk.ChangeEvntNo(1);
        ULONG no = 1;
        for (const auto& [t, v] : ahead) AddPb(blk, no++, t, v);
        for (INT64 t = 0; t <= 2400; t += 10) {
            AddCc(blk, no++, t, 11, BYTE(40 + t / 10 % 80));
            CArticWrkEvnt* other = NewEvnt(blk, no++, 0xB1, t + 5, t % 20 ? 11 : 1, BYTE(t / 10 % 127));
            blk->Sort(other, 1);
            if (t % 40 == 0) blk->Sort(NewEvnt(blk, no++, 0xD0, t, BYTE(t / 40 % 127)), 1);
            if (t % 240 == 0) notes.push_back(AddNote(blk, no++, t, BYTE(40 + t / 240 % 12), 200));
        }
        for (const auto& [t, v] : after) AddPb(blk, no++, t, v);
    }
};

struct NearCurveCase {
    const char* what;
    BYTE mode;  // 0 replace, 1 add
    BYTE keepEnd;
    bool fromNoteStart;  // the I form, its area from T0
    INT64 T0, T1, T2, T3;
    size_t nearNote;  // the note the walks start at
    std::vector<std::pair<INT64, int>> ahead, after;
};

}  // namespace

// Reports of a failing writer go to the fixture's recording expression.
struct BendCurveFromNear : UtilTest {};

TEST_F(BendCurveFromNear, LeavesTheBlockAsTheWalksFromTheEndsDo) {
    const NearCurveCase cases[] = {
        {"replace from the note over old bends, one ahead of the note", 0, 1, false, 0, 480, 680, 680, 2,
         {{480, 3000}}, {{500, 2500}, {600, -700}, {680, 1200}, {1000, 400}}},
        {"replace up to the next note, no bend before the span", 0, 0, false, 0, 480, 680, 720, 2, {},
         {{720, 900}, {1500, -300}}},
        {"replace from the note's start (I form)", 0, 1, true, 480, 520, 680, 680, 2, {{480, -2000}},
         {{490, 100}, {700, 50}}},
        {"add over an existing bend in force before the span", 1, 0, false, 0, 480, 680, 720, 2, {{100, 1500}},
         {{560, 800}}},
        {"add from the note's start (I form), a kept end", 1, 1, true, 470, 480, 680, 680, 2, {},
         {{470, 1000}, {680, -1000}}},
        {"walks from a note far before the span", 0, 1, false, 0, 1440, 1640, 1700, 0, {{1440, 700}},
         {{1500, 100}}},
        {"walks from a note after the span", 0, 0, false, 0, 480, 680, 700, 8, {}, {{600, 2000}, {2000, 10}}},
    };
    for (const NearCurveCase& c : cases) {
        SCOPED_TRACE(c.what);
        DenseBassBlock fromEnds(c.ahead, c.after), fromNote(c.ahead, c.after);
        const std::vector<BlockRow> before = RowsOfBlock(fromEnds.blk);
        ASSERT_LT(c.nearNote, fromNote.notes.size());
        const POSITION near = fromNote.blk->LinkedPos(fromNote.notes[c.nearNote]);
        ASSERT_NE(near, nullptr);
        auto lay = [&](DenseBassBlock& d, POSITION from) {
            return c.fromNoteStart ? CArticWrkUtil::CrePitchCrvI(&d.wrk, d.blk, c.mode, c.keepEnd, 1, 0, c.T0, c.T1,
                                                                 c.T2, c.T3, 0xE0, 1000, -1500, 0, 40, from)
                                   : CArticWrkUtil::CrePitchCrv(&d.wrk, d.blk, c.mode, c.keepEnd, 1, 0, c.T1, c.T2,
                                                                c.T3, 0xE0, 1000, -1500, 0, 40, from);
        };
        ASSERT_EQ(lay(fromEnds, nullptr), 0);
        ASSERT_EQ(lay(fromNote, near), 0);
        const std::vector<BlockRow> expected = RowsOfBlock(fromEnds.blk);
        EXPECT_NE(expected, before);  // the curve was laid
        EXPECT_EQ(RowsOfBlock(fromNote.blk), expected);
        EXPECT_TRUE(RowsInTimeOrder(RowsOfBlock(fromNote.blk)));
        // The controllers, the pressure and the notes stay as they were.
        EXPECT_EQ(RowsNotBends(RowsOfBlock(fromNote.blk)), RowsNotBends(before));
    }
    EXPECT_TRUE(exp.reports.empty());
}

TEST_F(BendCurveFromNear, ReplaceTakesEveryOldBendOfTheSpanFoundFromTheNote) {
    // Old bends at the span's start (ahead of the note and after it), inside
    // it and at its end, and one on each side outside it: only the outside
    // ones stay, the span holds the curve alone.
    DenseBassBlock d({{480, 3000}, {470, 111}}, {{480, 2999}, {560, -4000}, {680, 2222}, {700, 333}});
    const POSITION near = d.blk->LinkedPos(d.notes[2]);
    ASSERT_EQ(CArticWrkUtil::CrePitchCrv(&d.wrk, d.blk, 0, 0, 1, 0, 480, 680, 680, 0xE0, 0, 2000, 0, 100, near), 0);
    std::vector<std::pair<INT64, int>> bends;
    for (POSITION p = d.blk->GetHeadPos(); p;) {
        const CArticWrkEvnt* e = d.blk->GetNext(p);
        _WRK_EVNT r;
        e->Get(r);
        if (e->GetStatus() == 0xE0) bends.emplace_back(e->GetTime(), CArticWrkUtil::GetPitchBend(r));
    }
    // The straight curve 0 -> 2000 over 480..680 every 100 ticks.
    const std::vector<std::pair<INT64, int>> expected = {{470, 111}, {480, 0}, {580, 1008}, {680, 2000}, {700, 333}};
    EXPECT_EQ(bends, expected);
}

TEST_F(BendCurveFromNear, SpanDeletionFromANoteMeetsOnlyItsSpan) {
    // DelEvntList from a note: the matching events of [from, to] go, on
    // whichever side of the note they stand; the rest stay in their order.
    const struct {
        INT64 from, to;
        BYTE status, number;
        size_t nearNote;
    } cases[] = {{480, 720, 0xE0, 0, 2}, {480, 720, 0xE0, 0, 0}, {470, 500, 0xB0, 11, 8}, {0, 2400, 0xE0, 0, 5},
                 {485, 485, 0xB0, 11, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << " status " << int(c.status));
        DenseBassBlock walked({{480, 5}}, {{470, 1}, {480, 2}, {600, 3}, {720, 4}, {730, 6}});
        DenseBassBlock near({{480, 5}}, {{470, 1}, {480, 2}, {600, 3}, {720, 4}, {730, 6}});
        ASSERT_EQ(CArticWrkUtil::DelEvntList(walked.blk->GetEvntList(), c.from, c.to, c.status, c.number), 0);
        ASSERT_EQ(CArticWrkUtil::DelEvntList(near.blk->GetEvntList(), c.from, c.to, c.status, c.number,
                                             near.blk->LinkedPos(near.notes[c.nearNote])),
                  0);
        EXPECT_EQ(RowsOfBlock(near.blk), RowsOfBlock(walked.blk));
        for (const BlockRow& r : RowsOfBlock(near.blk)) {
            const bool matches = std::get<1>(r) == c.status && (c.status != 0xB0 || std::get<2>(r) == c.number);
            EXPECT_FALSE(matches && std::get<0>(r) >= c.from && std::get<0>(r) <= c.to) << std::get<0>(r);
        }
    }
}
