// Pitch bend and controllers around a note: windows, extremes, direction,
// the events, the value in force, and the cyclic-bend test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "BuiltinFixture.h"

using namespace bitest;

// Adds bends and controllers to the fixture's block, next to the notes made by BuiltinTest, so
// that each test builds the exact events around a note before it asks a built-in about them.
struct PbTest : BuiltinTest {
    ULONG next = 100;  // event numbers of the added events
    // A bend of raw value -8192..8191 at time.
    CArticWrkEvnt* Bend(INT64 time, int raw) {
        // The raw value is shifted to 0..16383 and split into 7-bit halves, low half first. For
        // example, raw 2048 gives 10240, which is low byte 0 and high byte 80.
        const int v = raw + 8192;
        CArticWrkEvnt* e = wrktest::NewEvnt(blk, next++, 0xE0, time, BYTE(v & 0x7F), BYTE((v >> 7) & 0x7F));
        blk->Sort(e, 1);
        return e;
    }
    CArticWrkEvnt* Cc(INT64 time, BYTE number, BYTE value) { return wrktest::AddCc(blk, next++, time, number, value); }
    // Bends of +-50 cents (range 2) alternating from +50 at the times.
    void Alternate(std::initializer_list<INT64> times) {
        int sign = 1;
        for (INT64 t : times) {
            // With the range at 2 semitones, 8192 steps are 200 cents, so 2048 is the 50 cents of
            // the comment above.
            Bend(t, sign * 2048);
            sign = -sign;
        }
    }
    // PbCyclic(retry, from, to, ratio, spread, gap): its eight outputs.
    std::vector<double> Cyclic(CArticWrkEvnt* on, std::initializer_list<double> in, int* result = nullptr) {
        // kThis comes first and stands for the note the call is made on, followed by the six
        // numbers in the order the comment above gives.
        std::vector<double> args{kThis}, v;
        args.insert(args.end(), in);
        // The caller gets the result only when it asks for it. The outputs come back in any case,
        // so a failing call can still be checked against its reset values.
        const int r = RunValues("CArticSrchPbCyclic", args, 8, &v, on);
        if (result) *result = r;
        return v;
    }
};

TEST_F(PbTest, BendWindowsIncludeBothEnds) {
    CArticWrkEvnt* n = Note(1, 0);
    // The two bends sit on the ends of the first two windows. The third window, 101..299, lies
    // strictly between them and must find nothing.
    Bend(100, 0);
    Bend(300, 0);
    std::vector<double> v;
    for (const auto& c : std::vector<std::pair<double, double>>{{100, 200}, {200, 300}, {101, 299}}) {
        EXPECT_EQ(RunValues("CArticSrchPbExist", {kThis, c.first, c.second}, 1, &v, n), 0);
        EXPECT_EQ(v[0], c.first == 101 ? 0.0 : 1.0) << c.first;
    }
    EXPECT_EQ(RunValues("CArticSrchPbExist", {kThis, 1e30, -1e30}, 1, &v, n), 0);  // inverted: nothing found
    EXPECT_EQ(v[0], 0.0);
}

TEST_F(PbTest, ExtremesStartFromTheLevelInForce) {
    CArticWrkEvnt* n = Note(1, 0);
    // 4096 at range 2 is one semitone. It lies before the window, so the window 100..400 holds no
    // bend, yet its maximum and minimum both give the 1.0 in force.
    Bend(50, 4096);
    std::vector<double> v;
    EXPECT_EQ(RunValues("CArticSrchPbMaxMin", {kThis, 100, 400}, 3, &v, n), 0);
    EXPECT_EQ(v, (std::vector<double>{0.0, 1.0, 1.0}));
    Bend(200, -2048);
    EXPECT_EQ(RunValues("CArticSrchPbMaxMin", {kThis, 100, 400}, 3, &v, n), 0);
    EXPECT_EQ(v, (std::vector<double>{1.0, 1.0, -0.5}));
}

TEST_F(PbTest, ExtremesBeyondTwentyFourSemitonesFail) {
    CArticWrkEvnt* n = Note(1, 0);
    // Controllers 101 and 100 at 0 select the bend-range parameter, and data entry 48 sets the
    // range to 48 semitones. A full bend then reaches about 47.99 semitones, past the 24 allowed.
    Cc(0, 101, 0);
    Cc(0, 100, 0);
    Cc(0, 6, 48);
    Bend(100, 8191);
    std::vector<double> v;
    EXPECT_EQ(RunValues("CArticSrchPbMaxMin", {kThis, 50, 400}, 3, &v, n), 1);
    // The call fails with result 1, but the outputs are still written: first output 1 and a
    // maximum near 48.
    EXPECT_EQ(v[0], 1.0);
    EXPECT_NEAR(v[1], 48.0, 0.01);
}

TEST_F(PbTest, DirectionOfTheBend) {
    struct Case {
        std::vector<int> raws;  // in the window after level 0
        double dir;
    };
    // The expected directions are 1 for rising, 2 for falling, 0 for up then down, and 3 for no
    // bend or a flat line.
    const Case cases[] = {{{0, 4096, 8191}, 1}, {{0, 4096, 2048}, 0}, {{}, 3}, {{-100, -200}, 2}, {{0, 0}, 3}};
    INT64 start = 0;
    for (const Case& c : cases) {
        // Each case in its own stretch of time, the bend back at 0 after it.
        CArticWrkEvnt* n = Note(next++, start);
        INT64 t = start + 100;
        for (int raw : c.raws) Bend(t += 10, raw);
        std::vector<double> v;
        EXPECT_EQ(RunValues("CArticSrchPbNonCycle", {kThis, double(start), double(start + 500)}, 1, &v, n), 0);
        EXPECT_EQ(v[0], c.dir) << c.raws.size();
        // The bend at start + 600 lies outside this case's window 0..500. It only brings the level
        // back to 0 for the next case, 10000 ticks later.
        Bend(start + 600, 0);
        start += 10000;
    }
    CArticRulDataVal* out = Val(1, 5.0);
    // An argument that cannot be read, with no current note, gives result 1 and writes 0 over the
    // output's 5.
    EXPECT_EQ(Run("CArticSrchPbNonCycle", {E(Ev(9)), Num(0), Num(100), Var(out)}, nullptr), 1);
    EXPECT_EQ(out->GetData(), 0.0);
}

TEST_F(PbTest, BendsIntoAnArrayOverwriteFromTheStart) {
    CArticWrkEvnt* n = Note(1, 0);
    CArticWrkEvnt* b1 = Bend(100, 10);
    CArticWrkEvnt* b2 = Bend(200, 20);
    std::vector<CArticWrkEvnt*> old;
    for (ULONG k = 0; k < 5; ++k) old.push_back(Note(200 + k, 1000 + 10 * k));
    CArticRulDataAry* ary = Ary(1, old);
    EXPECT_EQ(Run("CArticSrchGetPb", {E(This()), Num(0), Num(500), Var(ary)}, n), 0);
    // Only the first two elements are replaced by the bends. The three old notes after them keep
    // their places, and the array does not shrink.
    EXPECT_EQ(Events(ary), (std::vector<CArticWrkEvnt*>{b1, b2, old[2], old[3], old[4]}));
}

TEST_F(PbTest, BendInForceRawOrInCents) {
    CArticWrkEvnt* n = Note(1, 100);
    Bend(200, 8191);
    std::vector<double> v;
    EXPECT_EQ(RunValues("CArticSrchGetAfctPb", {kThis, 1, 300}, 1, &v, n), 0);
    // 8191 steps at range 2 are 8191 / 8192 × 200 = 199.98 cents, and 199 comes back.
    EXPECT_EQ(v[0], 199.0);
    EXPECT_EQ(RunValues("CArticSrchGetAfctPb", {kThis, 256, 300}, 1, &v, n), 0);  // unit 256 is raw
    EXPECT_EQ(v[0], 8191.0);
    EXPECT_EQ(RunValues("CArticSrchGetAfctPb", {kThis, 1, 150}, 1, &v, n), 0);
    // At time 150 the bend at 200 has not yet come, so the level is 0.
    EXPECT_EQ(v[0], 0.0);
}

TEST_F(PbTest, FromALaterNoteABendAtTheTimeCountsAControllerDoesNot) {
    Cc(480, 7, 50);
    Bend(480, 1000);
    CArticWrkEvnt* later = Note(500, 960);
    std::vector<double> v;
    EXPECT_EQ(RunValues("CArticSrchGetAfctCc", {kThis, 7, 480}, 1, &v, later), 0);
    // The controller at exactly 480 is not taken, so volume gives its default 100; from 481 on it
    // gives the 50.
    EXPECT_EQ(v[0], 100.0);
    EXPECT_EQ(RunValues("CArticSrchGetAfctCc", {kThis, 7, 481}, 1, &v, later), 0);
    EXPECT_EQ(v[0], 50.0);
    EXPECT_EQ(RunValues("CArticSrchGetAfctPb", {kThis, 0, 480}, 1, &v, later), 0);
    EXPECT_EQ(v[0], 1000.0);
}

TEST_F(PbTest, ControllerInForceDefaultsByNumber) {
    CArticWrkEvnt* n = Note(1, 480);
    std::vector<double> v;
    // Each pair is a controller number and the value it gives when no event of that number
    // precedes the time.
    for (const auto& c : std::vector<std::pair<double, double>>{{7, 100}, {11, 127}, {1, 0}, {10, 64}, {91, 40}}) {
        EXPECT_EQ(RunValues("CArticSrchGetAfctCc", {kThis, c.first, 960}, 1, &v, n), 0);
        EXPECT_EQ(v[0], c.second) << c.first;
    }
    Cc(100, 7, 30);
    // 263 - 256 = 7.
    EXPECT_EQ(RunValues("CArticSrchGetAfctCc", {kThis, 263, 960}, 1, &v, n), 0);  // 263 asks for 7
    EXPECT_EQ(v[0], 30.0);
}

TEST_F(PbTest, ControllerWindowsExtremesAndDirection) {
    CArticWrkEvnt* n = Note(1, 0);
    std::vector<double> v;
    EXPECT_EQ(RunValues("CArticSrchCcMaxMin", {kThis, 100, 400, 7}, 3, &v, n), 0);
    // With no controller 7 anywhere, nothing is found (0), and both extremes are its default, 100.
    EXPECT_EQ(v, (std::vector<double>{0.0, 100.0, 100.0}));
    EXPECT_EQ(RunValues("CArticSrchCcNonCycle", {kThis, 100, 400, 11}, 1, &v, n), 0);
    EXPECT_EQ(v[0], 3.0);
    // The event at 50 lies before the window and sets the level in force at 100. The events at
    // 110, 120 and 130 then rise 64, 80, 100.
    Cc(50, 11, 64);
    Cc(110, 11, 64);
    Cc(120, 11, 80);
    CArticWrkEvnt* last = Cc(130, 11, 100);
    EXPECT_EQ(RunValues("CArticSrchCcNonCycle", {kThis, 100, 400, 11}, 1, &v, n), 0);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(RunValues("CArticSrchCcExist", {kThis, 100, 400, 11}, 1, &v, n), 0);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(RunValues("CArticSrchCcExist", {kThis, 100, 400, 12}, 1, &v, n), 0);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(RunValues("CArticSrchCcMaxMin", {kThis, 100, 400, 11}, 3, &v, n), 0);
    // The minimum 64 is the level at 110.
    EXPECT_EQ(v, (std::vector<double>{1.0, 100.0, 64.0}));
    // Lowering the last value to 70 turns the run into 64, 80, 70, which rises then falls, so the
    // direction becomes 0.
    last->SetPost2(70);
    EXPECT_EQ(RunValues("CArticSrchCcNonCycle", {kThis, 100, 400, 11}, 1, &v, n), 0);
    EXPECT_EQ(v[0], 0.0);
    // Into a longer array: the surplus stays.
    std::vector<CArticWrkEvnt*> old;
    for (ULONG k = 0; k < 5; ++k) old.push_back(Note(300 + k, 1000 + 10 * k));
    CArticRulDataAry* ary = Ary(1, old);
    // The window starts at 115, so only the events at 120 and 130 are written into the
    // five-element array.
    EXPECT_EQ(Run("CArticSrchGetCc", {E(This()), Num(115), Num(400), Num(11), Var(ary)}, n), 0);
    const std::vector<CArticWrkEvnt*> got = Events(ary);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0]->GetPost2(), 80);
    EXPECT_EQ(got[1], last);
    EXPECT_EQ(got[2], old[2]);
}

TEST_F(PbTest, RegularVibratoIsCyclic) {
    CArticWrkEvnt* n = Note(1, 0);
    // Turning points every 120 ticks, from 120 to 720, alternating +50 and -50 cents.
    Alternate({120, 240, 360, 480, 600, 720});
    int result = -1;
    // cyc, n, maxI, minI, maxM, minM, t0, t1
    EXPECT_EQ(Cyclic(n, {0, 100, 800, 0.7, 50, 120}, &result),
              (std::vector<double>{1, 2, 240, 240, 0, 0, 120, 600}));
    EXPECT_EQ(result, 0);
    // A gap one tick longer excludes every turning point in turn.
    EXPECT_EQ(Cyclic(n, {0, 100, 800, 0.7, 50, 121}, &result),
              (std::vector<double>{0, 0, 0, 700, -32768, 32767, 0, 0}));
    // A spread far beyond 16 bits accepts any mid levels.
    EXPECT_EQ(Cyclic(n, {0, 100, 800, 0.7, 1e30, 120})[0], 1.0);
    // A failed argument: the reset values.
    std::vector<double> v;
    EXPECT_EQ(Run("CArticSrchPbCyclic",
                  {E(Ev(9)), Num(0), Num(100), Num(800), Num(0.7), Num(50), Num(120), Var(Val(1)), Var(Val(2)),
                   Var(Val(3)), Var(Val(4)), Var(Val(5)), Var(Val(6)), Var(Val(7)), Var(Val(8))},
                  n),
              1);
    for (ULONG k = 1; k <= 8; ++k) v.push_back(Val(k)->GetData());
    EXPECT_EQ(v, (std::vector<double>{0, 0, 0, 0, -32768, 32767, 0, 0}));
    // No bend in the window: result 1.
    EXPECT_EQ(Cyclic(n, {0, 2000, 3000, 0.7, 50, 120}, &result)[0], 0.0);
    EXPECT_EQ(result, 1);
}

TEST_F(PbTest, RetryTrimsTheOuterTurningPoints) {
    CArticWrkEvnt* n = Note(1, 0);
    // The first interval is 360 and every later one 120. Without retry the irregular edge makes
    // the test fail; with retry the answer spans 480 to 960.
    Alternate({120, 480, 600, 720, 840, 960, 1080, 1200});
    EXPECT_EQ(Cyclic(n, {0, 100, 1300, 0.7, 50, 0})[0], 0.0);
    const std::vector<double> v = Cyclic(n, {1, 100, 1300, 0.7, 50, 0});
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[6], 480.0);
    EXPECT_EQ(v[7], 960.0);
}

TEST_F(PbTest, NoteSignalAndGlobalBuiltinsAreInTheCatalogueAndClonesRunLikeOriginals) {
    struct Named {
        const char* name;
        int in, out;
    };
    const Named names[] = {
        {"CArticSrchGetGlobal", 1, 1},
        {"CArticSrchPutGlobal", 2, 0},
        {"CArticSrchSelTrk", 0, 1},
        {"CArticSrchSwing", 6, 2},
        {"CArticSrchNoteInfoSwing", 8, 2},
        {"CArticSrchNoteInfoTimeFromMeas", 2, 1},
        {"CArticSrchNoteInfoSwapOnTime", 2, 1},
        {"CArticSrchNoteInfoSwapDur", 2, 1},
        {"CArticSrchNoteInfoSwapKey", 2, 1},
        {"CArticSrchNoteInfoSwapVelo", 2, 1},
        {"CArticSrchSwapArrayEvntNoteInfo", 2, 1},
        {"CArticSrchPbExist", 3, 1},
        {"CArticSrchPbMaxMin", 3, 3},
        {"CArticSrchPbNonCycle", 3, 1},
        {"CArticSrchGetPb", 3, 1},
        {"CArticSrchGetAfctPb", 3, 1},
        {"CArticSrchPbCyclic", 7, 8},
        {"CArticSrchCcExist", 4, 1},
        {"CArticSrchCcMaxMin", 4, 3},
        {"CArticSrchCcNonCycle", 4, 1},
        {"CArticSrchGetCc", 4, 1},
        {"CArticSrchGetAfctCc", 3, 1},
    };
    // The lengths of a built-in's in and out strings are its numbers of inputs and outputs.
    for (const Named& c : names) {
        const ArticSrchInfo* info = CArticSrchUtil::Find(c.name);
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_NE(info->make, nullptr) << c.name;
        EXPECT_EQ(int(std::strlen(info->in)), c.in) << c.name;
        EXPECT_EQ(int(std::strlen(info->out)), c.out) << c.name;
    }
    CArticWrkEvnt* n = Note(1, 240, 60, 240);
    // Slots 0 and 1 hold the note's start and length, for the swing lines that read note
    // information.
    n->SetNoteInfo(0, 240);
    n->SetNoteInfo(1, 240);
    Alternate({300, 420, 540, 660, 780, 900});
    // Global 3 holds 9.5, for the GetGlobal line to read back.
    rul.SetGlobal(3, 9.5);
    struct Line {
        const char* name;
        std::vector<double> in;  // kThis: the current note
        int outs;
    };
    const Line lines[] = {
        {"CArticSrchSwing", {1, kThis, 480, 2, 1, 320}, 2},
        {"CArticSrchNoteInfoSwing", {1, kThis, 0, 1, 480, 2, 1, 320}, 2},
        {"CArticSrchPbCyclic", {kThis, 0, 250, 1000, 0.7, 50, 120}, 8},
        {"CArticSrchPbMaxMin", {kThis, 250, 1000}, 3},
        {"CArticSrchGetAfctPb", {kThis, 1, 500}, 1},
        {"CArticSrchGetGlobal", {3}, 1},
    };
    for (const Line& l : lines) {
        std::vector<CArticRulElm*> args;
        // kThis is the NaN in the input list: it becomes the current note, and every other value
        // becomes a number.
        for (double v : l.in) args.push_back(std::isnan(v) ? E(This()) : Num(v));
        for (int k = 0; k < l.outs; ++k) args.push_back(Var(Val(ULONG(k + 1))));
        CArticSrchEvnt *original = nullptr, *clone = nullptr;
        MakeWithClone(l.name, args, &original, &clone);
        ASSERT_NE(clone, nullptr) << l.name;
        std::vector<double> got[2];
        for (int i = 0; i < 2; ++i) {
            // Each output is set to -7 before each run, so that an output the run never wrote
            // shows up as -7.
            for (int k = 0; k < l.outs; ++k) Val(ULONG(k + 1), -7.0);
            EXPECT_EQ(Run(i ? clone : original, n), 0) << l.name;
            for (int k = 0; k < l.outs; ++k) got[i].push_back(Val(ULONG(k + 1))->GetData());
        }
        EXPECT_EQ(got[0], got[1]) << l.name;
        // The check that the first output is not -7 makes sure the original really wrote an
        // answer, so that two untouched runs cannot pass as equal.
        EXPECT_NE(got[0][0], -7.0) << l.name;
    }
}
