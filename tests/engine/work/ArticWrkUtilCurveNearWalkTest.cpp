// The curve writers of the controllers and of the bend (curves, slides, the
// guitar slide), the phrase pastes and the thinning, the span reads they
// start with, and the nearest-note searches, started at a note of the block,
// change and find what they do started at the list's ends: the same events,
// in the same order on each tick.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ContFixture.h"
#include "engine/work/ArticWrkCrvUtil.h"

using namespace wrktest;

namespace {

// Notes (one at 0, a chord at 480 with a controller and a bend on its tick,
// one at 960, one at 1440 sharing its tick with both), expression (11) and
// bends before, between and after them, a controller of another channel
// (0xB1) and a volume (7) among them.
const LaidEvnt kCurveLayout[] = {
    {0, 0x90, 60, 100},   {0, 0xB0, 11, 100},  {0, 0xE0, 0, 64},     {120, 0xB1, 11, 30},  {240, 0xB0, 11, 90},
    {240, 0xE0, 0, 72},   {480, 0x90, 64, 90}, {480, 0xB0, 11, 80},  {480, 0x90, 67, 90},  {480, 0xE0, 0, 56},
    {480, 0x90, 72, 90},  {600, 0xB0, 7, 2},   {720, 0xB0, 11, 70},  {720, 0xE0, 0, 48},   {960, 0x90, 62, 80},
    {1200, 0xB0, 11, 60}, {1440, 0x90, 65, 80}, {1440, 0xB0, 11, 50}, {1440, 0xE0, 0, 40}, {1920, 0xB0, 11, 127},
};

// A block's events as laid out, the low byte of a working level too.
std::vector<std::vector<INT64>> Laid(CArticWrkBlk* b) { return TwinBlockTest::Order(b, true); }

// One curve writer over [a, b] with its area reaching c; from and to in its
// own units; T0 is the note's start (a lead-in from there where it takes one).
struct CurveWriter {
    const char* name;
    std::function<int(CArticWrk*, CArticWrkBlk*, INT64 T0, INT64 a, INT64 b, INT64 c, POSITION near)> write;
};

const CurveWriter kWriters[] = {
    {"controller curve replacing",
     [](CArticWrk* w, CArticWrkBlk* k, INT64, INT64 a, INT64 b, INT64 c, POSITION near) {
         return CArticWrkUtil::CreContCcCrv(w, k, 0, 1, 1, 0, a, b, c, 0xB0, 11, -24, 0, 0, 30, near);
     }},
    {"controller curve added",
     [](CArticWrk* w, CArticWrkBlk* k, INT64, INT64 a, INT64 b, INT64 c, POSITION near) {
         return CArticWrkUtil::CreContCcCrv(w, k, 1, 1, 1, 0, a, b, c, 0xB0, 11, -24, 0, 0, 30, near);
     }},
    {"controller curve from the note, centred",
     [](CArticWrk* w, CArticWrkBlk* k, INT64 T0, INT64 a, INT64 b, INT64 c, POSITION near) {
         return CArticWrkUtil::CreContCcCrvI(w, k, 1, 0, 2, 1, T0, a, b, c, 0xB0, 11, 10, -10, 4, 40, near);
     }},
    {"controller curve from the note, replacing",
     [](CArticWrk* w, CArticWrkBlk* k, INT64 T0, INT64 a, INT64 b, INT64 c, POSITION near) {
         return CArticWrkUtil::CreContCcCrvI(w, k, 0, 1, 1, 0, T0, a, b, c, 0xB0, 11, 0, 20, -3, 25, near);
     }},
    {"bend curve added",
     [](CArticWrk* w, CArticWrkBlk* k, INT64, INT64 a, INT64 b, INT64 c, POSITION near) {
         return CArticWrkUtil::CrePitchCrv(w, k, 1, 0, 2, 0, a, b, c, 0xE0, 0, 4096, 5, 20, near);
     }},
    {"guitar slide",
     [](CArticWrk* w, CArticWrkBlk* k, INT64, INT64 a, INT64 b, INT64, POSITION near) {
         return CArticWrkUtil::CrePitchGtrSlide(w, k, a, b, -4096, 0, 2, 0, 15, near);
     }},
    {"slide replacing",
     [](CArticWrk* w, CArticWrkBlk* k, INT64, INT64 a, INT64 b, INT64 c, POSITION near) {
         return CArticWrkUtil::CrePitchSlide(w, k, 0, 1, 1, a, b, c, 0xE0, -200, 0, 0, 20, near);
     }},
    {"slide from the note, added",
     [](CArticWrk* w, CArticWrkBlk* k, INT64 T0, INT64 a, INT64 b, INT64 c, POSITION near) {
         return CArticWrkUtil::CrePitchSlideI(w, k, 1, 0, 1, T0, a, b, c, 0xE0, 0, 300, 2, 20, near);
     }},
    {"slide in cents, replacing",
     [](CArticWrk* w, CArticWrkBlk* k, INT64 T0, INT64 a, INT64 b, INT64 c, POSITION near) {
         return CArticWrkCrvUtil::CrePitchSlide(w, k, 0, 1, T0, a, b, c, -300, 0, 0, 20, near);
     }},
    {"slide in cents, added",
     [](CArticWrk* w, CArticWrkBlk* k, INT64 T0, INT64 a, INT64 b, INT64 c, POSITION near) {
         return CArticWrkCrvUtil::CrePitchSlide(w, k, 1, 0, T0, a, b, c, 200, 0, -2, 20, near);
     }},
};

// Spans around a note at n: [a, b] reaching c, before it, over it, after it,
// and ending on the chord's tick and on the last note's.
struct Span {
    INT64 a, b, c;
};
std::vector<Span> SpansAround(INT64 n) {
    return {{n > 240 ? n - 240 : 0, n, n}, {n, n + 240, n + 480}, {n + 10, n + 470, n + 470}, {240, 480, 720},
            {960, 1200, 1440}};
}

struct CurveNearWalkTest : TwinBlockTest {
    CurveNearWalkTest() { LayBoth(kCurveLayout); }
};

TEST_F(CurveNearWalkTest, CurvesWrittenFromANoteMatchTheWritesFromTheEnds) {
    for (const CurveWriter& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const std::vector<POSITION> notes = NotePositions(blk);
        const std::vector<POSITION> twinNotes = NotePositions(twin);
        ASSERT_EQ(notes.size(), twinNotes.size());
        for (size_t i = 0; i < notes.size(); ++i) {
            const INT64 n = blk->Get(notes[i])->GetTime();
            for (const Span& s : SpansAround(n)) {
                SCOPED_TRACE(testing::Message() << "note at " << n << ", span " << s.a << "-" << s.b << "-" << s.c);
                EXPECT_EQ(writer.write(&wrk, blk, n, s.a, s.b, s.c, blk->LinkedPos(blk->Get(notes[i]))),
                          writer.write(&wrk, twin, n, s.a, s.b, s.c, nullptr));
                ASSERT_EQ(Laid(blk), Laid(twin));
            }
        }
    }
    EXPECT_TRUE(AllRegistered());
    EXPECT_TRUE(NoLevelEncodedCc());
    EXPECT_TRUE(InTimeOrder());
}

// One phrase paste (or thinning) over [a, b] reaching c, the note at T0.
struct PhraseWriter {
    const char* name;
    std::function<int(CArticWrk*, CArticWrkBlk*, CArticWrkEvntList*, INT64 T0, INT64 a, INT64 b, INT64 c,
                      POSITION near)>
        write;
};

const PhraseWriter kPhraseWriters[] = {
    {"controller paste added",
     [](CArticWrk* w, CArticWrkBlk* k, CArticWrkEvntList* src, INT64, INT64 a, INT64 b, INT64, POSITION near) {
         return CArticWrkUtil::CreFileSmfContCc2(w, k, a, b, src, 0, 11, 100, near);
     }},
    {"controller paste from the note, replacing, put back",
     [](CArticWrk* w, CArticWrkBlk* k, CArticWrkEvntList* src, INT64 T0, INT64 a, INT64 b, INT64, POSITION near) {
         return CArticWrkUtil::CreFileSmfContCc2I(w, k, T0, a, b, src, 44, 11, 70, near);
     }},
    {"bend paste enveloped from the note",
     [](CArticWrk* w, CArticWrkBlk* k, CArticWrkEvntList* src, INT64 T0, INT64 a, INT64 b, INT64, POSITION near) {
         return CArticWrkUtil::CreFileSmfContPbEg2I(w, k, T0, a, b, src, BYTE(CArticWrkUtil::ResetPbType(22)), 10, 10,
                                                    100, 0, 100, near);
     }},
    {"bend paste replacing",
     [](CArticWrk* w, CArticWrkBlk* k, CArticWrkEvntList* src, INT64, INT64 a, INT64 b, INT64, POSITION near) {
         return CArticWrkUtil::CreFileSmfContPb(w, k, a, b, src, BYTE(CArticWrkUtil::ResetPbType(12) | 0x08), 100,
                                                100, near);
     }},
    {"controllers thinned",
     [](CArticWrk* w, CArticWrkBlk* k, CArticWrkEvntList*, INT64, INT64 a, INT64, INT64 c, POSITION near) {
         return CArticWrkUtil::ResoContCc(w, k, 11, a, c, 50, near);
     }},
    {"bends thinned",
     [](CArticWrk* w, CArticWrkBlk* k, CArticWrkEvntList*, INT64, INT64 a, INT64, INT64 c, POSITION near) {
         return CArticWrkUtil::ResoContPb(w, k, a, c, 50, near);
     }},
};

TEST_F(CurveNearWalkTest, PhrasePastesFromANoteMatchThePastesFromTheEnds) {
    // A phrase of expression and bend points every 40 ticks, as a phrase file holds them.
    OwnedList phrase;
    for (int i = 0; i < 6; ++i) {
        phrase.list.AddTail(Loose(0xB0, 40 * i, 11, BYTE(100 - 15 * i)));
        phrase.list.AddTail(LooseBend(40 * i, 600 * i - 1200));
    }
    for (const PhraseWriter& writer : kPhraseWriters) {
        SCOPED_TRACE(writer.name);
        const std::vector<POSITION> notes = NotePositions(blk);
        for (size_t i = 0; i < notes.size(); ++i) {
            const INT64 n = blk->Get(notes[i])->GetTime();
            for (const Span& s : SpansAround(n)) {
                SCOPED_TRACE(testing::Message() << "note at " << n << ", span " << s.a << "-" << s.b << "-" << s.c);
                EXPECT_EQ(writer.write(&wrk, blk, &phrase.list, n, s.a, s.b, s.c, notes[i]),
                          writer.write(&wrk, twin, &phrase.list, n, s.a, s.b, s.c, nullptr));
                ASSERT_EQ(Laid(blk), Laid(twin));
            }
        }
    }
    EXPECT_TRUE(AllRegistered());
    EXPECT_TRUE(InTimeOrder());
}

TEST_F(CurveNearWalkTest, ASpanReadFromANoteGathersWhatTheWalkFromTheHeadGathers) {
    // The controllers of any channel in the span as working levels, with ends
    // made (and placed) where none stands; the bends likewise.
    const INT64 kEnds[][2] = {{0, 0}, {0, 480}, {100, 480}, {241, 719}, {480, 480}, {480, 1440}, {1441, 3000}};
    for (size_t i = 0; i < NotePositions(blk).size(); ++i) {
        for (const auto& ends : kEnds) {
            SCOPED_TRACE(testing::Message() << "note " << i << ", span " << ends[0] << "-" << ends[1]);
            const POSITION near = NotePositions(blk)[i];
            CArticWrkEvntList mine, theirs;
            ASSERT_EQ(CArticWrkUtil::CreContCcOrigEvntList(&wrk, blk, &mine, 0, ends[0], ends[1], ends[1], 0xB0, 11,
                                                           near),
                      0);
            ASSERT_EQ(CArticWrkUtil::CreContCcOrigEvntList(&wrk, twin, &theirs, 0, ends[0], ends[1], ends[1], 0xB0, 11),
                      0);
            ASSERT_EQ(CArticWrkCrvUtil::CrePitchOrigEvntList(&wrk, blk, &mine, ends[0], ends[1], ends[1], near), 0);
            ASSERT_EQ(CArticWrkCrvUtil::CrePitchOrigEvntList(&wrk, twin, &theirs, ends[0], ends[1], ends[1]), 0);
            std::vector<std::vector<INT64>> gathered[2];
            for (int side = 0; side < 2; ++side)
                for (POSITION p = (side ? theirs : mine).GetHeadPosition(); p;) {
                    CArticWrkEvnt* e = (side ? theirs : mine).GetNext(p);
                    gathered[side].push_back({e->GetTime(), e->GetStatus(), e->GetPost2(), e->GetPost3()});
                    // The levels go back to values, as a writer's merge leaves them.
                    if (e->GetStatus() != 0xE0) {
                        e->SetPost2(e->GetPost3());
                        e->SetPost3(0);
                    }
                }
            EXPECT_EQ(gathered[0], gathered[1]);
            EXPECT_EQ(Laid(blk), Laid(twin));
            mine.RemoveAll();
            theirs.RemoveAll();
        }
    }
    // Worked out by hand: over 241-719 the value before the span (90, set at
    // 240) starts it, the one set at 480 is met, and 80 ends it.
    CArticWrkEvntList list;
    ASSERT_EQ(CArticWrkUtil::CreContCcOrigEvntList(&wrk, blk, &list, 0, 241, 719, 719, 0xB0, 11,
                                                   NotePositions(blk).back()),
              0);
    std::vector<std::pair<INT64, int>> levels;
    for (POSITION p = list.GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list.GetNext(p);
        levels.push_back({e->GetTime(), e->GetPost3()});
    }
    EXPECT_EQ(levels, (std::vector<std::pair<INT64, int>>{{241, 90}, {480, 80}, {719, 80}}));
    list.RemoveAll();
    EXPECT_TRUE(AllRegistered());
}

TEST_F(CurveNearWalkTest, NearestNoteStartsFromANoteMatchTheWalkOverTheList) {
    // Every kind of search (starts, ends, moved on to the next expression
    // setting) from every note, at times before, on and between the notes.
    const BYTE kModes[] = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 101, 111, 113};
    const INT64 kAt[] = {-5, 0, 1, 240, 479, 480, 481, 719, 720, 721, 959, 960, 1200, 1440, 1441, 5000};
    for (POSITION near : NotePositions(blk)) {
        for (BYTE mode : kModes) {
            for (INT64 t : kAt) {
                INT64 fromNote = t, fromEnds = t;
                int foundNote = -1, foundEnds = -1;
                EXPECT_EQ(CArticWrkUtil::GetNearNoteTime2(blk, mode, &fromNote, &foundNote, near),
                          CArticWrkUtil::GetNearNoteTime2(blk, mode, &fromEnds, &foundEnds));
                EXPECT_EQ(fromNote, fromEnds) << "mode " << int(mode) << " at " << t;
                EXPECT_EQ(foundNote, foundEnds) << "mode " << int(mode) << " at " << t;
            }
        }
    }
    // Worked out by hand, from the first note: halfway between two notes the
    // later is the nearer (720: 960, not 480); kind 10 passes over a note at
    // the time itself; kind 1 takes a note at the time, kind 11 does not;
    // without a later start kind 1 takes the nearest end after the time.
    struct Case {
        BYTE mode;
        INT64 at, expected;
        int found;
    };
    const Case kCases[] = {{0, 720, 960, 1},   {0, 719, 480, 1},    {0, 480, 480, 1},   {10, 480, 960, 1},
                           {10, 1440, 1440 - 480, 1}, {1, 480, 480, 1}, {11, 480, 960, 1}, {1, 1441, 1560, 0},
                           {13, 1440, kWrkNoTime, 0}, {0, 5000, 1440, 1}};
    const POSITION first = NotePositions(blk).front();
    for (const Case& c : kCases) {
        INT64 t = c.at;
        int found = -1;
        CArticWrkUtil::GetNearNoteTime2(blk, c.mode, &t, &found, first);
        EXPECT_EQ(t, c.expected) << "mode " << int(c.mode) << " at " << c.at;
        EXPECT_EQ(found, c.found) << "mode " << int(c.mode) << " at " << c.at;
    }
}

}  // namespace
