/*
 * Turns the bytes of meta events into plain values through CArticUtil (beat, key, tempo) and
 * prints a number with fixed decimals. Each reader checks the length and copies just the bytes it
 * needs into a local buffer. It returns false without touching its outputs when data is missing or
 * too short, and it writes only the outputs that are non-null.
 */
#include "engine/work/MetaData.h"

#include <cstring>
#include <string>

#include "engine/work/ArticUtil.h"
#include "platform/MidiNumbers.h"
#include "platform/Numbers.h"

bool ReadBeatData(const BYTE* data, ULONG len, BYTE* numerator, ULONG* ticksPerBeat) {
    if (!data || len < 2 || data[0] == 0) return false;
    // GetBeat also reads the clocks byte; hand it a buffer that has one.
    BYTE buf[4] = {0, 0, 0, 0};
    // Two bytes are enough, and bytes missing up to four stay zero.
    std::memcpy(buf, data, len < 4 ? len : 4);
    BYTE num = 0, den = 4;
    ULONG click = 0;
    CArticUtil::GetBeat(buf, &num, &den, &click);
    if (num == 0 || den == 0) return false;
    if (numerator) *numerator = num;
    // The + 1 rounds the halving up: den 4 gives (960 + 1) / 2 = 480 ticks and den 8 gives (480 +
    // 1) / 2 = 240.
    if (ticksPerBeat) *ticksPerBeat = (3840u / den + 1u) / 2u;
    return true;
}

bool ReadWrkBeat(const CArticWrkEvnt* evnt, BYTE* numerator, ULONG* ticksPerBeat) {
    // Unlike the meter and tempo readers, this one also checks that the event is a time-signature
    // meta event.
    if (!evnt || evnt->GetStatus() != midi::kMeta || evnt->GetMetaType() != midi::kMetaTimeSignature) return false;
    const BYTE* data = nullptr;
    ULONG len = evnt->GetMeta(nullptr, &data);
    return ReadBeatData(data, len, numerator, ticksPerBeat);
}

bool ReadWrkMeter(const CArticWrkEvnt* evnt, signed char* sharpsFlats, BYTE* minor) {
    if (!evnt) return false;
    const BYTE* data = nullptr;
    ULONG len = evnt->GetMeta(nullptr, &data);
    if (!data || len < 2) return false;
    BYTE buf[2] = {data[0], data[1]};
    char sf = 0;
    BYTE mi = 0;
    CArticUtil::GetMeter(buf, &sf, &mi);
    if (sharpsFlats) *sharpsFlats = static_cast<signed char>(sf);
    if (minor) *minor = mi;
    return true;
}

bool ReadWrkTempo(const CArticWrkEvnt* evnt, ULONG* usPerQuarter) {
    if (!evnt) return false;
    const BYTE* data = nullptr;
    ULONG len = evnt->GetMeta(nullptr, &data);
    if (!data || len < 3) return false;
    BYTE buf[3] = {data[0], data[1], data[2]};
    ULONG us = 0;
    if (!CArticUtil::GetTempo(buf, &us)) return false;
    if (usPerQuarter) *usPerQuarter = us;
    return true;
}

CString FormatFixed(double value, int digits) {
    int dec = 0;
    bool negative = false;
    std::string d = FixedDigits(value, digits, &dec, &negative);
    // value != value holds only for NaN; any other empty result is taken as an infinity of the
    // value's sign.
    if (d.empty()) return CString(value != value ? "nan" : (value < 0 ? "-inf" : "inf"));
    std::string intPart, frac;
    if (dec >= 1) {
        intPart = d.substr(0, size_t(dec));
        frac = d.substr(size_t(dec));
    } else {
        intPart = "0";
        frac = std::string(size_t(-dec), '0') + d;
    }
    std::string out = negative ? "-" : "";
    out += intPart;
    // Unlike ConvDoubleToStr, trailing zeros stay and no point is written when digits is 0 or
    // less.
    if (digits > 0) out += "." + frac;
    return CString(out);
}
