/*
 * Builds the meter, tempo and key-signature maps of a song from the meta events of one block, and
 * converts between ticks, measure/beat/tick positions and clock time through them. Each Rebuild
 * empties its map, walks the block's events in list order and keeps the matching meta events as
 * entries. It clears m_Sorted when an entry's time lies before the one before it. Lookups then use
 * a binary search while m_Sorted holds, and a scan from the last entry otherwise. Meter entries
 * carry the measure they start and tempo entries the clock at their tick, each derived from the
 * entry before, so every Rebuild derives them afresh.
 */
#include "host/ConductorMaps.h"

#include <algorithm>
#include <new>

#include "platform/MidiNumbers.h"

VX_IMPLEMENT_CLASS(CMeter, CObject);
VX_IMPLEMENT_CLASS(CMeterMap, CObject);
VX_IMPLEMENT_CLASS(CTempo, CObject);
VX_IMPLEMENT_CLASS(CTempoMap, CObject);
VX_IMPLEMENT_CLASS(CKeySig, CObject);
VX_IMPLEMENT_CLASS(CKeySigMap, CObject);

namespace {


// Event bytes start with the meta type, so each length checked is the type byte plus the meta's
// data: 5 for a time signature, 4 for a tempo, 3 for a key signature.
bool IsMeta(const SongEventInfo& e, BYTE type, DWORD length) {
    return e.Kind == MPEVENT_KIND_META && e.Length == length && e.Bytes && e.Bytes[0] == type;
}

// Index of the last entry whose key is at or before x, 0 when there is none.
// Entries are searched from the last one down; a binary search gives the same
// answer while the keys never fall.
template <class Entries, class Key>
int LastIndexAtOrBefore(const Entries& entries, bool sorted, INT64 x, Key key) {
    // upper_bound finds the first entry whose key is past x, and the answer is the entry before
    // it. Unsorted, the scan returns the last entry in list order whose key is not past x.
    if (sorted) {
        auto it = std::upper_bound(entries.begin(), entries.end(), x,
                                   [&](INT64 value, const auto& entry) { return value < key(*entry); });
        return it == entries.begin() ? 0 : int(it - entries.begin()) - 1;
    }
    for (int i = int(entries.size()) - 1; i >= 0; --i)
        if (key(*entries[size_t(i)]) <= x) return i;
    return 0;
}

// The entry at or before x, or null when every entry lies after it.
template <class Entries, class Key>
auto EntryAtOrBefore(const Entries& entries, bool sorted, INT64 x, Key key) -> decltype(entries[0].get()) {
    // Index 0 comes back both for a match at 0 and for no match, so the key is checked again: with
    // entries at ticks 100 and 200, x = 50 gives index 0 and then null.
    if (entries.empty()) return nullptr;
    auto* entry = entries[size_t(LastIndexAtOrBefore(entries, sorted, x, key))].get();
    return key(*entry) <= x ? entry : nullptr;
}

}  // namespace

LONG TempoRule::Effective(LONG tempo) const {
    if (Mode == TEMPO_MODE_FIXED) return ClampTempo(FixedTempo);
    if (Mode != TEMPO_MODE_SCALED) return ClampTempo(tempo);
    // Example: tempo 500000 with Factor 0.5 gives 250000, which then stays within
    // TEMPO_MIN..TEMPO_MAX; the cast drops any fraction.
    const float scaled = float(tempo) * Factor;
    if (!(scaled >= float(TEMPO_MIN))) return TEMPO_MIN;  // also NaN
    if (scaled >= float(TEMPO_MAX)) return TEMPO_MAX;
    return LONG(scaled);
}

bool IsTimeSignatureEvent(const SongEventInfo& e) { return IsMeta(e, midi::kMetaTimeSignature, 5); }
bool IsTempoEvent(const SongEventInfo& e) { return IsMeta(e, midi::kMetaTempo, 4); }
bool IsKeySignatureEvent(const SongEventInfo& e) { return IsMeta(e, midi::kMetaKeySignature, 3); }

LONG TempoOfEvent(const SongEventInfo& e) {
    if (!IsTempoEvent(e)) return TEMPO_DEFAULT;
    // The three data bytes form a big-endian 24-bit value: bytes 07 A1 20 give 500000.
    return LONG(e.Bytes[1]) << 16 | LONG(e.Bytes[2]) << 8 | LONG(e.Bytes[3]);
}

void PutTempo(LONG tempo, BYTE* out) {
    if (!out) return;
    // Clamped to the 24 bits the meta can carry; out needs room for the type byte and three data
    // bytes.
    const LONG t = std::clamp<LONG>(tempo, 0, 0xFFFFFF);
    out[0] = midi::kMetaTempo;
    out[1] = BYTE(t >> 16);
    out[2] = BYTE(t >> 8);
    out[3] = BYTE(t);
}

// ------------------------------------------------------------------ Meters

int MakeMeterInfo(const SongEventInfo& e, MeterInfo* out) {
    if (!out) return 0;
    *out = MeterInfo();
    if (!IsTimeSignatureEvent(e)) return 0;
    const BYTE numerator = e.Bytes[1];
    const BYTE power = e.Bytes[2];
    // A beat shorter than a tick would give bars and beats of 0 ticks.
    if (numerator == 0 || power > METER_MAX_DENOMINATOR_POWER) return 0;
    out->Time = e.Time;
    out->Numerator = numerator;
    out->DenominatorPower = power;
    // Example: 6/8 (numerator 6, power 3) gives a bar of 6·W>>3 ticks, three quarters of a whole
    // note, and beats of W>>3 ticks, W being SONG_TICKS_PER_WHOLE.
    out->TicksPerBar = (LONG(numerator) * SONG_TICKS_PER_WHOLE) >> power;
    out->TicksPerBeat = SONG_TICKS_PER_WHOLE >> power;
    return 1;
}

void CMeterMap::RemoveAll() {
    m_Meters.clear();
    m_Sorted = true;
}

int CMeterMap::Rebuild(const CBlock* block) {
    RemoveAll();
    if (!block) return 0;
    MeterInfo previous;  // 4/4 from tick 0, measure 1
    const CSongEventList& events = block->GetEventList();
    for (POSITION pos = events.GetHeadPosition(); pos;) {
        const SongEventInfo& e = events.GetNext(pos)->GetInfo();
        if (!IsTimeSignatureEvent(e)) continue;
        // A numerator of 0 ends the whole rebuild with 0, and the meters before it stay in the
        // map; a denominator that is too fine is only skipped below.
        if (e.Bytes[1] == 0) return 0;
        std::unique_ptr<CMeter> meter(new (std::nothrow) CMeter());
        if (!meter) return 0;
        if (!MakeMeterInfo(e, &meter->Info)) continue;  // a beat shorter than a tick
        MeterInfo& m = meter->Info;
        // Whole bars of the previous meter since it started, truncated: from 4/4 at tick 0,
        // measure 1, a meter 2.5 bars later starts measure 3.
        m.Measure = ClampToLong((__int128(m.Time) - previous.Time) / previous.TicksPerBar + previous.Measure);
        if (m.Time < previous.Time) m_Sorted = false;
        previous = m;
        try {
            m_Meters.push_back(std::move(meter));
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    return 1;
}

int CMeterMap::MeterAt(int index, MeterInfo* out) const {
    if (index < 0 || index >= GetCount()) return 0;
    // A null out still reports whether the index exists.
    if (out) *out = m_Meters[size_t(index)]->Info;
    return 1;
}

int CMeterMap::MeterIndexAt(INT64 tick) const {
    // The meter in force at the tick; 0 both for a tick before every meter and for the first
    // meter.
    return LastIndexAtOrBefore(m_Meters, m_Sorted, tick, [](const CMeter& m) { return m.Info.Time; });
}

INT64 CMeterMap::MeasToTime(LONG measure, LONG beat, LONG tick) const {
    // Searched by measure under m_Sorted, which was found from the times: while times never fall,
    // each measure is at least the one before. With no meter at or before the measure, the default
    // MeterInfo is used.
    const CMeter* meter = EntryAtOrBefore(m_Meters, m_Sorted, measure, [](const CMeter& m) { return INT64(m.Info.Measure); });
    const MeterInfo m = meter ? meter->Info : MeterInfo();
    // Measures and beats count from 1 and ticks from 0. 128-bit sums keep large or negative
    // arguments from wrapping before the clamp. Example: in 4/4 from tick 0, measure 1, measure 3,
    // beat 2, tick 10 lies two bars, one beat and 10 ticks in.
    return ClampSongTime(__int128(m.Time) + __int128(measure - __int128(m.Measure)) * m.TicksPerBar +
                         __int128(beat - __int128(1)) * m.TicksPerBeat + tick);
}

int CMeterMap::TimeToMeas(INT64 ticks, LONG* measure, LONG* beat, LONG* tick, MeterInfo* meter) const {
    const CMeter* found = EntryAtOrBefore(m_Meters, m_Sorted, ticks, [](const CMeter& m) { return m.Info.Time; });
    const MeterInfo m = found ? found->Info : MeterInfo();
    if (meter) *meter = m;
    // An absent time maps to the largest measure and returns 0; the meter is still written.
    if (ticks == SONG_TIME_ABSENT) {
        if (measure) *measure = std::numeric_limits<LONG>::max();
        if (beat) *beat = 1;
        if (tick) *tick = 0;
        return 0;
    }
    // Example: a 3/4 meter at tick T starting measure 5, asked about T plus one bar, one beat and
    // 7 ticks, gives measure 6, beat 2, tick 7. Division truncates toward zero, so ticks before
    // the meter's give negative parts.
    const __int128 d = __int128(ticks) - m.Time;
    const __int128 inBar = d % m.TicksPerBar;
    if (measure) *measure = ClampToLong(d / m.TicksPerBar + m.Measure);
    if (beat) *beat = LONG(inBar / m.TicksPerBeat + 1);
    if (tick) *tick = LONG(d % m.TicksPerBeat);
    return 1;
}

// ------------------------------------------------------------------ Tempos

void CTempoMap::RemoveAll() {
    m_Tempos.clear();
    m_Sorted = true;
}

int CTempoMap::Rebuild(const CBlock* block, const TempoRule& rule) {
    RemoveAll();
    try {
        // A fixed rule gives one default-timed entry with the fixed tempo. The block is not read,
        // so a null block still returns 1.
        if (rule.Mode == TEMPO_MODE_FIXED) {
            std::unique_ptr<CTempo> fixed(new CTempo());
            fixed->Info.Tempo = ClampTempo(rule.FixedTempo);
            m_Tempos.push_back(std::move(fixed));
            return 1;
        }
        if (!block) return 0;
        INT64 previousTime = 0;
        LONG previousTempo = TEMPO_DEFAULT;  // the first stretch runs at the default, as the rule does not see it
        __int128 clock = 0;
        __int128 remainder = 0;  // clock fractions of a tick carried to the next stretch
        const CSongEventList& events = block->GetEventList();
        for (POSITION pos = events.GetHeadPosition(); pos;) {
            const SongEventInfo& e = events.GetNext(pos)->GetInfo();
            if (!IsTempoEvent(e)) continue;
            std::unique_ptr<CTempo> tempo(new CTempo());
            TempoInfo& t = tempo->Info;
            t.Time = e.Time;
            t.Tempo = ClampTempo(TempoOfEvent(e));
            // Each stretch adds its ticks × the tempo in force × 10 / ticks per quarter. The tempo
            // meta carries microseconds per quarter, so the clock counts tenths of a microsecond:
            // one quarter at 500000 adds 5000000. The remainder carries the fraction into the next
            // stretch.
            const __int128 x = (__int128(t.Time) - previousTime) * (__int128(previousTempo) * 10) + remainder;
            clock += x / SONG_TICKS_PER_QUARTER;
            remainder = x % SONG_TICKS_PER_QUARTER;
            t.Clock = ClampSongTime(clock);
            if (t.Time < previousTime) m_Sorted = false;
            previousTime = t.Time;
            // The entry stores the file's tempo, but the next stretch runs at the rule's rate. The
            // clocks therefore hold for this rule, and the conversions agree with them only when
            // given the same rule.
            previousTempo = rule.Effective(t.Tempo);
            m_Tempos.push_back(std::move(tempo));
        }
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int CTempoMap::TempoAt(int index, TempoInfo* out) const {
    if (index < 0 || index >= GetCount()) return 0;
    if (out) *out = m_Tempos[size_t(index)]->Info;
    return 1;
}

int CTempoMap::TempoIndexAt(INT64 tick) const {
    return LastIndexAtOrBefore(m_Tempos, m_Sorted, tick, [](const CTempo& t) { return t.Info.Time; });
}

INT64 CTempoMap::TicksToClock(INT64 ticks, const TempoRule& rule) const {
    if (ticks == SONG_TIME_ABSENT) return SONG_TIME_ABSENT;
    const CTempo* found = EntryAtOrBefore(m_Tempos, m_Sorted, ticks, [](const CTempo& t) { return t.Info.Time; });
    const TempoInfo t = found ? found->Info : TempoInfo();
    // The entry's clock plus the ticks past it at the rule's rate, truncated toward zero.
    const __int128 perQuarter = __int128(rule.Effective(t.Tempo)) * 10;
    return ClampSongTime(t.Clock + (__int128(ticks) - t.Time) * perQuarter / SONG_TICKS_PER_QUARTER);
}

INT64 CTempoMap::ClockToTicks(INT64 clock, const TempoRule& rule) const {
    if (clock == SONG_TIME_ABSENT) return SONG_TIME_ABSENT;
    const CTempo* found = EntryAtOrBefore(m_Tempos, m_Sorted, clock, [](const CTempo& t) { return t.Info.Clock; });
    const TempoInfo t = found ? found->Info : TempoInfo();
    const __int128 perQuarter = __int128(rule.Effective(t.Tempo)) * 10;
    // The inverse of TicksToClock, again truncated, so a round trip can come back earlier than it
    // started.
    return ClampSongTime(t.Time + (__int128(clock) - t.Clock) * SONG_TICKS_PER_QUARTER / perQuarter);
}

// ------------------------------------------------------------------ Key signatures

void CKeySigMap::RemoveAll() {
    m_KeySigs.clear();
    m_Sorted = true;
}

int CKeySigMap::Rebuild(const CBlock* block) {
    RemoveAll();
    if (!block) return 0;
    INT64 previousTime = 0;
    const CSongEventList& events = block->GetEventList();
    for (POSITION pos = events.GetHeadPosition(); pos;) {
        const SongEventInfo& e = events.GetNext(pos)->GetInfo();
        if (!IsKeySignatureEvent(e)) continue;
        std::unique_ptr<CKeySig> key(new (std::nothrow) CKeySig());
        if (!key) return 0;
        key->Time = e.Time;
        // The sharps-or-flats byte is read unsigned and the major/minor byte is added: D major (2,
        // 0) gives 512, and F major (-1 stored as 255, 0) gives 65280.
        key->Key = LONG(e.Bytes[1]) * 256 + e.Bytes[2];
        // previousTime starts at 0, so a key signature at a negative time also clears m_Sorted.
        if (key->Time < previousTime) m_Sorted = false;
        previousTime = key->Time;
        try {
            m_KeySigs.push_back(std::move(key));
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    return 1;
}

int CKeySigMap::KeySigAt(int index, INT64* time, LONG* key) const {
    if (index < 0 || index >= GetCount()) return 0;
    // Either out pointer may be null.
    if (time) *time = m_KeySigs[size_t(index)]->Time;
    if (key) *key = m_KeySigs[size_t(index)]->Key;
    return 1;
}

int CKeySigMap::KeySigIndexAt(INT64 tick) const {
    return LastIndexAtOrBefore(m_KeySigs, m_Sorted, tick, [](const CKeySig& k) { return k.Time; });
}
