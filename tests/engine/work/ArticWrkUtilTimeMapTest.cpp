// Time mapping: group starts, one- and two-point warps (swing and waltz),
// bar and beat heads, and re-timing of a note.
#include <gtest/gtest.h>

#include "engine/expressions/ArticMeas.h"
#include "UtilFixture.h"

using namespace wrktest;

// Fixture for the time-mapping tests; it adds a measure block on demand and reads back the
// expression's reports.
struct TimeMapTest : UtilTest {
    CArticWrkBlk* meas = nullptr;
    void UseMeasureBlock() {
        // The bar and beat tests need this block set as the work's measure block before GetTime
        // can find bar and beat heads.
        meas = AddBlock(AddTrack(wrk, 0));
        wrk.SetMeasBlk(meas);
    }
    // The expression takes one report only; a new case starts clean.
    void ClearReports() {
        exp.reports.clear();
        exp.SetErrKind(0);
    }
    // Gives "?" unless there is exactly one report, so a missing or extra report also fails the
    // comparison.
    CString OnlyDetail() const { return exp.reports.size() == 1 ? exp.reports[0].detail : CString("?"); }
};

namespace {

struct MapCase {
    INT64 time, mapped;
};

}  // namespace

TEST_F(TimeMapTest, GroupStartHoldsTheTime) {
    // Start 100 and length 480: time 1000 lies 900 after the start, one whole group (480) fits, so
    // the group starts at 100 + 480 = 580; 579 is still in the first group, so it maps to 100.
    const MapCase cases[] = {{1000, 580}, {100, 100}, {579, 100}, {580, 580}};
    for (const auto& c : cases) {
        INT64 start = -1;
        EXPECT_EQ(CArticWrkUtil::GetMathGroupTime(100, 480, c.time, &start), 0) << c.time;
        EXPECT_EQ(start, c.mapped) << c.time;
    }
    EXPECT_TRUE(exp.reports.empty());
    INT64 start = -1;
    // A time before the start fails, sets the start to 0 and leaves one report.
    EXPECT_EQ(CArticWrkUtil::GetMathGroupTime(100, 480, 99, &start), 1);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(OnlyDetail(), CString("指定時刻が開始時刻より早い。"));
    EXPECT_EQ(exp.reports[0].reason, CString("演算（ｸﾞﾙｰﾌﾟ開始時刻の算出）処理が実行できません。"));
}

TEST_F(TimeMapTest, GroupOfNoLengthFails) {
    INT64 start = -1;
    // A group of zero length fails in the same way, with the function's name as the report.
    EXPECT_EQ(CArticWrkUtil::GetMathGroupTime(0, 0, 1000, &start), 1);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(OnlyReport(), CString("CArticWrkUtil::GetMathGroupTime"));
}

TEST_F(TimeMapTest, SwingMovesTheMiddleOfTheGroup) {
    // 2:1 swing: the half of 960 moves to 640
    const MapCase cases[] = {{0, 0}, {240, 320}, {480, 640}, {720, 800}, {960, 960}, {1200, 1120}};
    for (const auto& c : cases) {
        INT64 mapped = -1;
        EXPECT_EQ(CArticWrkUtil::GetMathCopyFig(0, 960, c.time, 2, 1, 640, &mapped), 0) << c.time;
        EXPECT_EQ(mapped, c.mapped) << c.time;
    }
    INT64 mapped = -1;
    // 1240 is 240 into the group, which maps to 320 and then is added back onto the start of 1000.
    EXPECT_EQ(CArticWrkUtil::GetMathCopyFig(1000, 1960, 1240, 2, 1, 640, &mapped), 0);
    EXPECT_EQ(mapped, 1320);  // relative to the group's start
    EXPECT_TRUE(exp.reports.empty());
}

TEST_F(TimeMapTest, WaltzMovesTwoPoints) {
    // Three divisions of 480, with point 1 at 600 and point 2 at 1100: 720 maps to 600 +
    // 240*500/480 = 850, and 1200 maps to 1100 + 240*340/480 = 1270.
    const MapCase cases[] = {{480, 600}, {960, 1100}, {1200, 1270}, {240, 300}, {720, 850}};
    for (const auto& c : cases) {
        INT64 mapped = -1;
        EXPECT_EQ(CArticWrkUtil::GetMathCopyFig2(0, 1440, c.time, 3, 1, 600, 2, 1100, &mapped), 0) << c.time;
        EXPECT_EQ(mapped, c.mapped) << c.time;
    }
    EXPECT_TRUE(exp.reports.empty());
}

TEST_F(TimeMapTest, WarpArgumentErrors) {
    struct Case {
        int two;  // 0 one point, 1 two points
        INT64 start, end, time;
        BYTE divisions;
        INT64 t1, t2;
        const char* detail;
    };
    // Each case must return 1, set the result to 0 and leave one report; when both times are
    // wrong, both details join in that one report.
    const Case cases[] = {
        {0, 960, 960, 960, 2, 640, 0, "開始時刻が終了時刻以上になっています。"},
        {0, 0, 960, 100, 1, 640, 0, "分割数が２より小さい。"},
        {0, 100, 960, 50, 2, 640, 0, "指定時刻が開始時刻より小さい。"},
        {1, 0, 1440, 100, 2, 600, 1100, "分割数が３より小さい。"},
        {1, 1440, 0, 100, 3, 600, 1100, "終了時刻が開始時刻以下になっている。"},
        {1, 1440, 0, 100, 3, 600, 500,
         "終了時刻が開始時刻以下になっている。第二写像ﾎﾟｲﾝﾄ時刻が第一写像ﾎﾟｲﾝﾄ時刻以下になっている。"},
        {1, 0, 1440, 100, 3, 600, 600, "第二写像ﾎﾟｲﾝﾄ時刻が第一写像ﾎﾟｲﾝﾄ時刻以下になっている。"},
        {1, 100, 1440, 50, 3, 600, 1100, "指定時刻が開始時刻より小さい。"},
    };
    for (const auto& c : cases) {
        // Clears the report of the previous case before this one runs.
        ClearReports();
        INT64 mapped = -1;
        const int rc = c.two ? CArticWrkUtil::GetMathCopyFig2(c.start, c.end, c.time, c.divisions, 1, c.t1, 2, c.t2,
                                                              &mapped)
                             : CArticWrkUtil::GetMathCopyFig(c.start, c.end, c.time, c.divisions, 1, c.t1, &mapped);
        EXPECT_EQ(rc, 1) << c.detail;
        EXPECT_EQ(mapped, 0) << c.detail;
        EXPECT_EQ(OnlyDetail(), CString(c.detail));
    }
}

TEST_F(TimeMapTest, WarpOfASideWithoutLengthFails) {
    INT64 mapped = -1;
    // point 0 sits at the start: nothing lies before it to stretch
    EXPECT_EQ(CArticWrkUtil::GetMathCopyFig(0, 960, 0, 2, 0, 100, &mapped), 1);
    // point 2 of 2 sits at the end: a time after it has no slope
    EXPECT_EQ(CArticWrkUtil::GetMathCopyFig(0, 960, 1000, 2, 2, 900, &mapped), 1);
    // a point pulled below the start maps a time below it
    ClearReports();
    EXPECT_EQ(CArticWrkUtil::GetMathCopyFig(0, 960, 240, 2, 1, -480, &mapped), 1);
    EXPECT_EQ(mapped, -239);  // (int64)(-240 + 0.5)
    EXPECT_EQ(OnlyDetail(), CString("写像時刻が開始時刻より小さくなってしまった。"));
}

TEST_F(TimeMapTest, BarAndBeatHeads) {
    UseMeasureBlock();  // 4/4 throughout
    // In 4/4 a bar is 1920 and a beat 480, so this is 10 ticks into beat 4 of bar 4 (7210).
    const INT64 lastBeatOfBar4 = 3 * 1920 + 3 * 480 + 10;
    struct Case {
        BYTE mode;
        INT64 expected;
    };
    // Mode 0 keeps the time, 1 gives the bar head (5760), 2 the beat head (7200), and 3 and 4 both
    // give the next bar (7680).
    const Case cases[] = {{0, lastBeatOfBar4}, {1, 3 * 1920}, {2, 3 * 1920 + 3 * 480}, {3, 4 * 1920},
                          {4, 4 * 1920}};
    for (const auto& c : cases) {
        INT64 t = lastBeatOfBar4;
        EXPECT_EQ(CArticWrkUtil::GetTime(&wrk, c.mode, &t), 0) << int(c.mode);
        EXPECT_EQ(t, c.expected) << int(c.mode);
    }
    // Bar 2, beat 3, tick 100 lies at 1920 + 2*480 + 100 = 2980.
    CArticMeas pos(2, 3, 100);
    const Case byMeas[] = {{0, 1920 + 960 + 100}, {1, 1920}, {2, 1920 + 960}};
    for (const auto& c : byMeas) {
        INT64 t = -1;
        EXPECT_EQ(CArticWrkUtil::GetTime(&wrk, c.mode, &pos, &t), 0) << int(c.mode);
        EXPECT_EQ(t, c.expected) << int(c.mode);
    }
    EXPECT_TRUE(exp.reports.empty());
    INT64 t = 500;
    // An unknown mode fails and sets the time to 0.
    EXPECT_EQ(CArticWrkUtil::GetTime(&wrk, 5, &t), 1);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(OnlyReport(), CString("CArticWrkUtil::GetTime"));
    ClearReports();
    t = 500;
    // Mode 3 fails when the time is given as a bar position.
    EXPECT_EQ(CArticWrkUtil::GetTime(&wrk, 3, &pos, &t), 1);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(OnlyReport(), CString("CArticWrkUtil::GetTime"));
    ClearReports();
    EXPECT_EQ(CArticWrkUtil::GetTime(nullptr, 0, &t), 1);
    EXPECT_EQ(OnlyReport(), CString("CArticWrkUtil::GetTime"));
}

TEST_F(TimeMapTest, ResetNoteOnOffMovesTheNote) {
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    CArticWrkEvnt* a = AddNote(blk, 1, 0, 60, 480);
    CArticWrkEvnt* b = AddNote(blk, 2, 480, 62, 480);
    CArticWrkEvnt source;
    // The time shift is recorded on this linked event: b moves from 480 to 100, so the shift is
    // -380.
    b->SetProcWrkEvnt(&source);
    // Gate is off minus on: 300 - 100 = 200.
    ASSERT_EQ(CArticWrkUtil::ResetNoteOnOff(b, 100, 300), 0);
    EXPECT_EQ(b->GetTime(), 100);
    EXPECT_EQ(b->GetGateTime(), 200);
    EXPECT_EQ(source.GetTimeShift(), -380);
    EXPECT_EQ(Keys(blk), (std::vector<int>{60, 62}));
    // Moving a from 0 to 600 puts it after b, which the list order below checks.
    ASSERT_EQ(CArticWrkUtil::ResetNoteOnOff(a, 600, 600), 0);  // gate 0 is allowed
    EXPECT_EQ(a->GetGateTime(), 0);
    EXPECT_EQ(Keys(blk), (std::vector<int>{62, 60}));
    EXPECT_TRUE(exp.reports.empty());

    // An on time after the off time fails and leaves the note where it was.
    EXPECT_EQ(CArticWrkUtil::ResetNoteOnOff(a, 700, 650), 1);
    EXPECT_EQ(a->GetTime(), 600);
    EXPECT_EQ(OnlyDetail(), CString("Note-Onの時刻がNote-Offの時刻を越えている。"));
}
