// Curve levels, pitch-bend values and conversions, and the merge of a
// relative bend curve into the existing bend, of CArticWrkUtil.
#include <new>
#include <vector>

#include "engine/work/ArticWrkUtil.h"
#include "engine/work/ArticWrkUtilContImpl.h"
#include "platform/MidiNumbers.h"

using namespace wrkcont;

namespace {

// A rising curve with a late rise; the curve parameter blends it with a line.
const BYTE kCurve[128] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   //
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   //
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   //
    1,   1,   1,   1,   1,   1,   1,   2,   2,   2,   2,   2,   3,   3,   3,   3,   //
    4,   4,   4,   5,   5,   6,   6,   7,   7,   8,   8,   9,   9,   10,  11,  12,  //
    12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  24,  25,  27,  28,  30,  //
    31,  33,  35,  36,  38,  40,  42,  44,  47,  49,  51,  54,  56,  59,  62,  65,  //
    68,  71,  74,  77,  80,  84,  88,  91,  95,  99,  104, 108, 112, 117, 122, 127,
};

// base plus the curve's share of delta, before any clamp.
INT64 CurveLevel(INT64 pos, INT64 len, LONG delta, LONG base, signed char curve) {
    // The shape s scales delta as a share of 127, rounded half away from zero by the sign of
    // delta. With curve 0, pos 50 and len 100, s is 64, so delta 100 gives 64/127*100 = 50.39,
    // which becomes 50, and base 10 gives 60.
    const int s = CArticWrkUtil::CalcCrvShape(pos, len, curve);
    const double share = double(s) / 127.0 * double(delta);
    const INT64 v = delta >= 0 ? DoubleToInt64(share + 0.5) : DoubleToInt64(share - 0.5);
    return INT64(base) + v;
}

}  // namespace

// ---- Curve levels

int CArticWrkUtil::CalcCrvShape(INT64 pos, INT64 len, signed char curve) {
    // Positions outside the span would read off the table: they are held at its ends.
    int p = 0;
    // The position becomes a step from 0 to 127, rounded and clamped, and a zero length gives step
    // 0. Example: pos 50 of len 100 gives 63.5 + 0.5, which is step 64.
    if (len != 0) p = int(Clamp<INT64>(DoubleToInt64(double(pos) / double(len) * 127.0 + 0.5), 0, 127));
    const int c = curve;
    int s;
    if (c >= 0) {
        // A non-negative curve blends the table value and the straight line p in sixteenths,
        // weighted c and 16 - c. Curve 0 gives s = p, and curve 8 gives the plain average of
        // kCurve[p] and p.
        s = (c * kCurve[p] + (16 - c) * p) >> 4;
    } else {
        // A negative curve reads the table mirrored at 127 - p, and the line keeps the weight c +
        // 16.
        const int product = int(uint16_t((127 - p) * (c + 16)));
        // The result is reflected about 127, so the shape is the table turned end for end. At
        // curve -16 the product is 0 and s = 127 - kCurve[127 - p].
        s = 127 - ((product - c * kCurve[127 - p]) >> 4);
    }
    // The result is narrowed to signed char before it is returned as int.
    return static_cast<signed char>(s);
}

// The 7-bit level is held to the signed char range -128..127.
signed char CArticWrkUtil::CalcCrvLevel(INT64 pos, INT64 len, LONG delta, LONG base, signed char curve) {
    return static_cast<signed char>(Clamp<INT64>(CurveLevel(pos, len, delta, base, curve), -128, 127));
}

// The pitch level is held to the bend range -8192..8191.
short CArticWrkUtil::CalcPitchCrvLevel(INT64 pos, INT64 len, LONG delta, LONG base, signed char curve) {
    return short(Clamp<INT64>(CurveLevel(pos, len, delta, base, curve), -8192, 8191));
}

// A tempo magnitude is bounded only by the LONG range, through ToLong.
LONG CArticWrkUtil::CalcTempoCrvMag(INT64 pos, INT64 len, LONG delta, LONG base, signed char curve) {
    return ToLong(CurveLevel(pos, len, delta, base, curve));
}

// Scales a 0..127 level by mag percent and adds add. Type 1 scales around the centre 64, and every
// other type scales from zero.
short CArticWrkUtil::CalcMagLevel(BYTE type, short level, WORD mag, signed char add) {
    // The unchanged case returns level as it is, even when level lies outside 0..127.
    if (mag == 100 && add == 0) return level;
    const double m = mag / 100.0;
    if (type == 1) {
        const int x = level - 64;
        const INT64 r = RoundAway(m * x) + add;
        // Example for type 1: level 100 at mag 150 gives x = 36, which scales to 54, so the result
        // is 118. A result above 63 saturates at 127, and one below -64 at 0.
        if (r > 63) return 127;
        if (r < -64) return 0;
        return short(r + 64);
    }
    // Example for the other types: level 100 at mag 150 gives 150, which is clamped to 127.
    const INT64 r = RoundUp(m * level) + add;
    return short(Clamp<INT64>(r, 0, 127));
}

// ---- Pitch bend

short CArticWrkUtil::GetPitchBend(const _WRK_EVNT& e) { return short((int(e.Post2) - 64) * 128 + (e.Post1 & 0x7F)); }

// Offsetting by 0x2000 makes the bend a 14-bit unsigned value: its low 7 bits go to Post1 and the
// next 7 to Post2. Value 0 gives Post1 0 and Post2 64, and GetPitchBend turns (64 - 64)*128 + 0
// back into 0. Value -8192 gives 0 and 0.
void CArticWrkUtil::SetPitchBend(_WRK_EVNT& e, short value) {
    const unsigned u = unsigned(value + 0x2000) & 0xFFFFu;
    e.Post1 = BYTE(u & 0x7F);
    e.Post2 = BYTE((u >> 7) & 0x7F);
}

// Looks up the bend range in force at time through the block's packed RPN condition. The result is
// 2 when there is no block or when GetCondPos returns non-zero.
LONG CArticWrkUtil::GetPbRange(CArticWrkBlk* blk, INT64 time) {
    if (!blk) return 2;
    _WRK_EVNT rec;
    rec.Status = midi::kPackedRpn;
    LONG range = 2;
    if (blk->GetCondPos(rec, time, &range, nullptr, nullptr) != 0) range = 2;
    return range;
}

namespace {

// Semitones in bend units at a range: upward steps use 8191, downward 8192.
INT64 SemitoneBend(LONG range, signed char semitones) {
    // Zero semitones or a zero range gives no offset, and the zero range also keeps the division
    // from dividing by 0.
    if (semitones == 0 || range == 0) return 0;
    // Example: range 2 and +1 semitone give 8191/2 + 0.5, which truncates to 4096. -1 semitone
    // gives -4096 - 0.5, which truncates to -4096.
    if (semitones > 0) return DoubleToInt64(8191.0 / range * semitones + 0.5);
    return DoubleToInt64(8192.0 / range * semitones - 0.5);
}

}  // namespace

// Gives the base plus the semitone offset, clamped to the bend range. The range is read only when
// semitones is non-zero, and a null block gives 0.
LONG CArticWrkUtil::CalcPbLevel(CArticWrkBlk* blk, INT64 time, signed char semitones, short base) {
    if (!blk) return 0;
    const LONG range = semitones != 0 ? GetPbRange(blk, time) : 2;
    return LONG(Clamp<INT64>(base + SemitoneBend(range, semitones), -8192, 8191));
}

LONG CArticWrkUtil::ConvToPBFromCent(CArticWrk* /*wrk*/, CArticWrkBlk* blk, INT64 time, LONG cents) {
    if (!blk) return 0;
    // 100 cents make 4096 units at range 2, and dividing by the range scales this. Example: 50
    // cents at range 2 give 2048, and at range 12 they give 341. The result is clamped only to the
    // LONG range.
    const double x = cents * 4096.0 / 100.0;
    const LONG range = GetPbRange(blk, time);
    if (range == 0) return 0;
    const double v = 2.0 / range * x;
    return ToLong(cents >= 0 ? DoubleToInt64(v + 0.5) : DoubleToInt64(v - 0.5));
}

// Creates one pitch-bend event at time with the same value that CalcPbLevel would give. The return
// is 0 or the error code, and kWrkNoTime returns 0 without creating anything.
int CArticWrkUtil::CrePbTime(CArticWrk* wrk, CArticWrkBlk* blk, INT64 time, signed char semitones, short base,
                             POSITION near) {
    const char reason[] = "新規に中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ（PB）を作成することができなかった。";
    if (!wrk || !blk) return ReportErr(kPhase1, reason, "CArticWrkUtil::CrePbTime", "");
    if (time == kWrkNoTime) return 0;
    CArticWrkEvnt* e = nullptr;
    int rc = CreateWrkEvnt(wrk, blk, &e);
    // A failed creation is reported, but the code returned is CreateWrkEvnt's own.
    if (rc != 0) {
        ReportErr(kPhase1, reason, "CArticWrkUtil::CrePbTime", "");
        return rc;
    }
    const LONG range = semitones != 0 ? GetPbRange(blk, time) : 2;
    e->SetStatus(midi::kPitchBend);
    e->SetTime(time, 1);
    SetBend(e, LONG(Clamp<INT64>(base + SemitoneBend(range, semitones), -8192, 8191)));
    // The value and time are set before Sort, which receives near as given.
    blk->Sort(e, 1, near);
    e->SetCreate(1);
    return 0;
}

// Deletes every pitch bend at exactly time and returns 1 only for a null list. Both walks stop at
// the first later event, so they rely on the list's time order, and with near the walk starts at
// FirstLater's result.
int CArticWrkUtil::DelPbTime(CArticWrkEvntList* list, INT64 time, POSITION near) {
    if (!list) return 1;
    for (POSITION p = near ? FirstLater(list, time, false, near) : list->GetHeadPosition(); p;) {
        POSITION at = p;
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        if (e->GetTime() > time) break;
        if (e->GetTime() != time || e->GetStatus() != midi::kPitchBend) continue;
        DestroyAt(list, at, e);
    }
    return 0;
}

int CArticWrkUtil::AddPitchCrvEvnt(CArticWrkBlk* blk, CArticWrkEvntList* existList, CArticWrkEvntList* curveList,
                                   BYTE keepEnd, INT64 t1, INT64 t2, POSITION near) {
    if (!blk || !existList || !curveList) return 1;
    // A kept end is left untouched; curve points past the existing data keep
    // their bare curve values.
    CurveMergeEnds ends;
    // The end is the later of t1 and t2 in either order.
    ends.keepEnd = keepEnd != 0;
    ends.end = t1 > t2 ? t1 : t2;
    ends.curveRest = false;
    ends.near = near;
    // Both lists are read with BendOf, and each merged event is set to the sum of the existing
    // bend and the curve bend.
    MergeCurve(
        blk, existList, curveList, LONG(0), LONG(0), BendOf, BendOf,
        [](CArticWrkEvnt* e, LONG exist, LONG curve) { SetBend(e, exist + curve); }, [](CArticWrkEvnt*) {}, ends);
    return 0;
}
