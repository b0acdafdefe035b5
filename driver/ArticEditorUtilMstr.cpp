// The conductor data the rule built-ins ask about: meter, key, chord and
// tempo in force at a time, read from the song through the host interface.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "driver/ArticEditorMgr.h"
#include "driver/ArticEditorUtil.h"
#include "driver/ArticHostWalk.h"
#include "engine/work/ArticCacheCheck.h"
#include "host/PluginManager.h"
#include "platform/MidiNumbers.h"

namespace {

// Both sides of every TimeConvert below use this format, so each conversion goes from ticks to
// ticks with no change of unit.
constexpr DWORD kMstrTicks = MPTIME_FORMAT_TICKS;
// The event kinds that set a channel's voice.
constexpr LONG kVoiceKinds = MPEVENT_KIND_CONTROL | MPEVENT_KIND_PROGRAM | MPEVENT_KIND_VOICE | MPEVENT_KIND_SYSEX;
// GetCurTempo reports this when no usable tempo event lies at or before the asked time.
constexpr WORD kDefaultTempo = 120;
// Caps the rounded beats per minute so that it fits a WORD.
constexpr WORD kMaxTempo = 0xFFFF;

// The length test comes first, so the null, zero-length bytes the walk passes for non-meta events
// are never read.
bool IsMstrMeta(const BYTE* b, DWORD length, BYTE type, DWORD moreThan) { return length > moreThan && b[0] == type; }

// A match needs at least eight bytes, so GetCurChord's reads of bytes 4 to 7 stay inside what the
// hit copied.
bool IsChordMeta(const BYTE* b, DWORD length) {
    static const BYTE kHead[] = {midi::kMetaSequencer, 0x43, 0x7B, 0x01};
    return length > 7 && std::memcmp(b, kHead, sizeof kHead) == 0;
}

// The kinds of meta event the conductor table answers for.
enum MstrKind { kMstrMeter, kMstrKey, kMstrChord, kMstrKinds };

// Every kind other than meter and key is tested as a chord, including kMstrKinds.
bool IsMstrKind(int kind, const BYTE* b, DWORD length) {
    switch (kind) {
        case kMstrMeter: return IsMstrMeta(b, length, midi::kMetaTimeSignature, 2);
        case kMstrKey: return IsMstrMeta(b, length, midi::kMetaKeySignature, 2);
        default: return IsChordMeta(b, length);
    }
}

// The living table of this thread (the innermost one).
thread_local CArticEditorUtil::ConductorTable* t_pConductorTable = nullptr;

}  // namespace

// What a question reads of the last meta event of its kind: the event's
// engine time and its first eight bytes (all any question reads).
struct CArticEditorUtil::MstrHit {
    // When this is false, GetCur* and GetTimeFrom* leave their outputs as they set them before the
    // question.
    bool found = false;
    INT64 at = 0;
    BYTE bytes[8] = {};
    // Two misses compare equal whatever their other fields hold.
    bool operator==(const MstrHit& o) const {
        return found == o.found && (!found || (at == o.at && std::memcmp(bytes, o.bytes, sizeof bytes) == 0));
    }
};

// The conductor's first block as WalkMasterMeta walks it: the latest engine
// time up to each event, in walk order, and for each kind its events with
// their place in the walk. A walk up to `time` goes through the events before
// the first one later than `time`: the first place whose latest time is
// later, found by halving even in a block out of time order.
struct CArticEditorUtil::ConductorTable::Table {
    // place is the event's index in the walk, which is also its index in reach.
    struct Entry {
        size_t place;
        MstrHit hit;
    };
    // Set only when the full walk returned nonzero; the vectors are then empty.
    bool walks = false;  // the block's walk failed: every question walks
    // A running maximum, so it never decreases, and upper_bound over it is valid even when event
    // times go backwards.
    std::vector<INT64> reach;
    // Entries are pushed in walk order, so each vector is sorted by place, which lower_bound in
    // LastMasterMeta needs.
    std::vector<Entry> kinds[kMstrKinds];
    // Per-kind counters handed to cachecheck::Due to space out cross-check walks.
    unsigned checks[kMstrKinds] = {};
};

// From its time on, a channel plays this voice.
struct CArticEditorUtil::ChVoiceChange {
    INT64 at;
    BYTE msb, lsb, pro;
    bool operator==(const ChVoiceChange& o) const {
        return at == o.at && msb == o.msb && lsb == o.lsb && pro == o.pro;
    }
};

// The voice changes of each channel asked about (port number x 256 +
// channel), gathered at its first question; a channel whose walk failed has
// none kept, and its questions walk.
struct CArticEditorUtil::ConductorTable::Voices {
    // Present only for channels whose WalkChVoices returned 0.
    struct Kept {
        std::vector<ChVoiceChange> changes;
        // The count of events the walk read, passed to cachecheck::Due as the cost of a fresh
        // walk.
        size_t walked;  // the events its walk read
    };
    // Keyed by CArticArrayCh::MakeKey(portNo, ch).
    std::map<DWORD, Kept> kept;
    unsigned checks = 0;
};

// Pushes this table on the thread's stack: it becomes the one the questions use, and m_pOuter
// keeps the one it hides.
CArticEditorUtil::ConductorTable::ConductorTable(CKPSManager* host)
    : m_pHost(host), m_pTable(nullptr), m_pVoices(nullptr), m_pOuter(t_pConductorTable) {
    t_pConductorTable = this;
}

// Tables must die in reverse order of construction on their own thread, or t_pConductorTable is
// left pointing at a destroyed table.
CArticEditorUtil::ConductorTable::~ConductorTable() {
    t_pConductorTable = m_pOuter;
    delete m_pTable;
    delete m_pVoices;
}

// Returns 1 when track 0 or its first block is missing, a time conversion fails, or a host walk
// returns nonzero; otherwise 0. Visit receives the bytes or null, the length, start plus in-block
// time, and the in-block time.
template <class Visit>
int CArticEditorUtil::WalkMasterMeta(CKPSManager* host, INT64 time, Visit visit) {
    const POSITION trk = host ? GetTrkID(host, 0) : nullptr;
    if (!trk) return 1;
    POSITION blk = nullptr;
    INT64 start = 0;
    bool startOk = false;
    // The callback returns false after the first block, so only the first block is ever read.
    if (CArticHostWalk::Blocks(host, trk, [&](const _MPBLOCKINFO& b, POSITION at) {
            blk = at;
            startOk = TimeConvert(b.Start, kMstrTicks, 0, &start, kMstrTicks, 0) != 0;
            return false;
        }) ||
        !blk || !startOk)
        return 1;
    bool failed = false;
    const int walked = CArticHostWalk::Events(host, trk, blk, [&](const tagMPEVENT& e, POSITION) {
        INT64 inBlk = 0;
        // Returning false stops the walk and records the failure for the result.
        if (!TimeConvert(e.Time, kMstrTicks, 0, &inBlk, kMstrTicks, 0)) return !(failed = true);
        // The walk stops at the first event later than time, even if later events in the block are
        // earlier again; the table in LastMasterMeta reproduces exactly this.
        if (start + inBlk > time) return false;
        // Non-meta events are still visited, with null bytes, so the table's reach counts every
        // event.
        if (e.Kind == MPEVENT_KIND_META && e.Bytes && e.Length > 0)
            visit(e.Bytes, e.Length, start + inBlk, inBlk);
        else
            visit(nullptr, DWORD(0), start + inBlk, inBlk);
        return true;
    });
    return failed || walked ? 1 : 0;
}

// Returns 0 on success. hit is written only when a matching event was reached, so the caller's
// default survives a miss.
int CArticEditorUtil::LastMasterMeta(CKPSManager* host, INT64 time, int kind, MstrHit* hit) {
    // Each match overwrites out, so the result is the last match in walk order; at most 8 bytes
    // are copied.
    const auto walk = [host, time, kind](MstrHit* out) {
        return WalkMasterMeta(host, time, [&](const BYTE* b, DWORD n, INT64 at, INT64) {
            if (!IsMstrKind(kind, b, n)) return;
            out->found = true;
            out->at = at;
            std::memcpy(out->bytes, b, std::min<size_t>(n, sizeof out->bytes));
        });
    };
    ConductorTable* living = t_pConductorTable;
    // Without a living table for this same host, every question walks the block itself.
    if (!living || !host || living->m_pHost != host) return walk(hit);
    if (!living->m_pTable) {
        // The whole block once; when that walk fails, the questions are left to their own walks.
        auto table = std::make_unique<ConductorTable::Table>();
        INT64 latest = INT64_MIN;
        // INT64_MAX lets the walk visit every event of the block once, for all kinds together.
        const int r = WalkMasterMeta(host, INT64_MAX, [&](const BYTE* b, DWORD n, INT64 at, INT64) {
            for (int k = 0; k < kMstrKinds; ++k) {
                if (!IsMstrKind(k, b, n)) continue;
                // reach.size() before the push below is this event's walk index.
                ConductorTable::Table::Entry e{table->reach.size(), MstrHit()};
                e.hit.found = true;
                e.hit.at = at;
                std::memcpy(e.hit.bytes, b, std::min<size_t>(n, sizeof e.hit.bytes));
                table->kinds[k].push_back(e);
            }
            // Every event extends reach, matching or not, so reach has one entry per walked event.
            latest = std::max(latest, at);
            table->reach.push_back(latest);
        });
        // On failure the partial table is discarded and marked, and every later question walks.
        if (r != 0) {
            *table = ConductorTable::Table();
            table->walks = true;
        }
        // The living table now owns it and deletes it in its destructor.
        living->m_pTable = table.release();
    }
    ConductorTable::Table& table = *living->m_pTable;
    if (table.walks) return walk(hit);
    // The number of events a walk up to time would visit. For example, with events at 0, 480, 240
    // and 960, reach is 0, 480, 480, 960; for time 300 this gives 1, because the walk stops at 480
    // before it reaches 240.
    const size_t walked = size_t(std::upper_bound(table.reach.begin(), table.reach.end(), time) - table.reach.begin());
    const std::vector<ConductorTable::Table::Entry>& entries = table.kinds[kind];
    // The first entry the walk would not reach; the one before it is the last event visited.
    const auto after = std::lower_bound(entries.begin(), entries.end(), walked,
                                        [](const ConductorTable::Table::Entry& e, size_t n) { return e.place < n; });
    if (after != entries.begin()) *hit = std::prev(after)->hit;
    // A sampled fresh walk must give the same hit as the table.
    if constexpr (cachecheck::kOn) {
        if (cachecheck::Due(table.checks[kind], table.reach.size())) {
            MstrHit walkedHit;
            const int r = walk(&walkedHit);
            cachecheck::Expect(r == 0 && walkedHit == *hit, "the conductor table (LastMasterMeta)");
        }
    }
    return 0;
}

// bytes[0] is the type, so the meter's own data starts at bytes[1]; outputs are left unchanged
// when no meter is found.
int CArticEditorUtil::GetCurBeat(CKPSManager* host, DWORD time, BYTE* numerator, BYTE* denominator) {
    MstrHit hit;
    const int r = LastMasterMeta(host, time, kMstrMeter, &hit);
    if (hit.found) {
        if (numerator) *numerator = hit.bytes[1];
        if (denominator) *denominator = hit.bytes[2];
    }
    return r;
}

int CArticEditorUtil::GetCurKey(CKPSManager* host, DWORD time, BYTE* key1, BYTE* key2) {
    MstrHit hit;
    const int r = LastMasterMeta(host, time, kMstrKey, &hit);
    if (hit.found) {
        if (key1) *key1 = hit.bytes[1];
        if (key2) *key2 = hit.bytes[2];
    }
    return r;
}

// Bytes 0 to 3 are the head IsChordMeta matched, so the chord values are at 4 to 7.
int CArticEditorUtil::GetCurChord(CKPSManager* host, DWORD time, BYTE* root, BYTE* type, BYTE* bassRoot,
                                  BYTE* bassType) {
    MstrHit hit;
    const int r = LastMasterMeta(host, time, kMstrChord, &hit);
    if (hit.found) {
        if (root) *root = hit.bytes[4];
        if (type) *type = hit.bytes[5];
        if (bassRoot) *bassRoot = hit.bytes[6];
        if (bassType) *bassType = hit.bytes[7];
    }
    return r;
}

int CArticEditorUtil::GetCurTempo(CKPSManager* host, DWORD time, WORD* tempo) {
    return GetCurTempo(host, time, tempo, nullptr);
}

// Does not use the table; each call walks. The last tempo at or before time wins, and evntTime is
// its in-block tick, not start plus in-block.
int CArticEditorUtil::GetCurTempo(CKPSManager* host, DWORD time, WORD* tempo, DWORD* evntTime) {
    if (tempo) *tempo = kDefaultTempo;
    if (evntTime) *evntTime = 0;
    return WalkMasterMeta(host, time, [&](const BYTE* b, DWORD n, INT64, INT64 inBlk) {
        if (!IsMstrMeta(b, n, midi::kMetaTempo, 3)) return;
        // A 24-bit big-endian count of microseconds per quarter note.
        const DWORD micros = DWORD(b[1]) << 16 | DWORD(b[2]) << 8 | b[3];
        if (micros == 0) return;  // no tempo at all: the one in force stays
        // Adding 0.5 makes the WORD cast round. For example, 500000 gives 120.0 + 0.5, which casts
        // to 120, and 400000 gives 150.5, which casts to 150.
        const double bpm = 60000000.0 / micros + 0.5;
        if (tempo) *tempo = bpm >= kMaxTempo ? kMaxTempo : WORD(bpm);
        if (evntTime) *evntTime = DWORD(inBlk);
    });
}

// The distance from the last meter event at or before time; time itself when there is none.
int CArticEditorUtil::GetTimeFromMeter(CKPSManager* host, INT64 time, INT64* out) {
    if (out) *out = time;
    MstrHit hit;
    const int r = LastMasterMeta(host, time, kMstrMeter, &hit);
    if (hit.found && out) *out = time - hit.at;
    return r;
}

int CArticEditorUtil::GetTimeFromKey(CKPSManager* host, INT64 time, INT64* out) {
    if (out) *out = time;
    MstrHit hit;
    const int r = LastMasterMeta(host, time, kMstrKey, &hit);
    if (hit.found && out) *out = time - hit.at;
    return r;
}

// Finds the engine time at which the current run of identical meters began, by asking the host
// step by step backwards, and returns time minus that. It fails with out set to 0 when no beat
// multiplier is set.
int CArticEditorUtil::GetTimeFromMeterClientInfo(CKPSManager* host, INT64 time, INT64* out) {
    if (out) *out = 0;
    const LONG multiplier = s_pEditorMgr ? s_pEditorMgr->GetClientBeatMul() : 0;
    if (!host || !out || multiplier == 0) return 1;
    // The host answers with the meter in force at a song tick and that meter's first tick.
    auto meterAt = [&](INT64 tick, MPMETERINFO* info, INT64* start) {
        return host->GetClientInfo(MP_CLIENT_METER, tick, start, sizeof *info, info) >= 0;
    };
    MPMETERINFO run{};
    INT64 runStart = 0;
    // The multiplier turns engine time into the song ticks the host expects.
    if (!meterAt(time * multiplier, &run, &runStart)) return 1;
    // Each step asks about the tick just before the run. A meter with the same numerator and
    // denominator power extends the run back; any other meter ends it.
    while (runStart > 0) {
        MPMETERINFO before{};
        INT64 beforeStart = 0;
        if (!meterAt(runStart - 1, &before, &beforeStart)) return 1;
        if (before.Numerator != run.Numerator || before.DenominatorPower != run.DenominatorPower) break;
        run = before;
        runStart = beforeStart;
    }
    INT64 start = 0;
    // Converts the run's first song tick back to engine time.
    if (!TimeConvert(host, runStart, &start)) return 1;
    *out = time - start;
    return 0;
}

int CArticEditorUtil::GetSelTrkNum(CKPSManager*) { return 0; }

// Stops at the first track whose Number is n; returns null when there is none or the walk fails.
POSITION CArticEditorUtil::GetTrkID(CKPSManager* host, LONG n) {
    POSITION found = nullptr;
    const int walked = CArticHostWalk::Tracks(host, [&](const _MPTRACKINFO& trk, POSITION pos) {
        if (trk.Number == n) found = pos;
        return found == nullptr;
    });
    return walked ? nullptr : found;
}

// Scans every track on the same port and channel, including trk itself but not tracks with STATE2
// set. The program with the latest time at or before time wins, and it takes the bank values
// pending when it was met. Outputs are 0 when nothing is found.
int CArticEditorUtil::GetProNum(CKPSManager* host, POSITION trk, INT64 time, BYTE* msb, BYTE* lsb, BYTE* pro) {
    if (msb) *msb = 0;
    if (lsb) *lsb = 0;
    if (pro) *pro = 0;
    _MPTRACKINFO own{};
    if (CArticHostWalk::GetTrk(host, trk, &own)) return 1;
    // Only the scalar Port and Channel fields of own are read after this.
    CArticHostWalk::FreeMem(own);
    DWORD adrs = 0;
    if (GetPortAdrsFromPortNo(host, GetPortFromPortID(host, DWORD(own.Port)), &adrs)) adrs = 0;
    // For example, port address 1 and channel 3 give part 0x13.
    const BYTE part = BYTE(adrs * 16 + DWORD(own.Channel & 0x0F));

    BYTE pendMsb = 0, pendLsb = 0;
    // The lowest INT64, so the first commit is always accepted.
    INT64 lastCommit = INT64(0x8000000000000000);
    bool failed = false;
    auto commit = [&](INT64 at, BYTE program) {
        // A commit at the same time as the previous one replaces it; an earlier one, from a track
        // walked later, is ignored.
        if (at < lastCommit) return;
        lastCommit = at;
        if (msb) *msb = pendMsb;
        if (lsb) *lsb = pendLsb;
        if (pro) *pro = program;
    };
    const int walked = CArticHostWalk::Tracks(host, [&](const _MPTRACKINFO& t, POSITION trkPos) {
        if ((t.Flags & MPTRACK_FLAG_STATE2) || t.Channel != own.Channel || t.Port != own.Port) return true;
        const int blocks = CArticHostWalk::Blocks(host, trkPos, [&](const _MPBLOCKINFO& b, POSITION blkPos) {
            INT64 start = 0;
            if (!TimeConvert(b.Start, kMstrTicks, 0, &start, kMstrTicks, 0)) return !(failed = true);
            const int events = CArticHostWalk::Events(host, trkPos, blkPos, [&](const tagMPEVENT& e, POSITION) {
                INT64 at = 0;
                if (!TimeConvert(e.Time, kMstrTicks, 0, &at, kMstrTicks, 0)) return !(failed = true);
                at += start;
                // Ends this block's walk only; other blocks and tracks are still read.
                if (at > time) return false;
                if (e.Kind == MPEVENT_KIND_CONTROL && e.Data1 == midi::kCcBankMsb) pendMsb = e.Data2;
                else if (e.Kind == MPEVENT_KIND_CONTROL && e.Data1 == midi::kCcBankLsb) pendLsb = e.Data2;
                else if (e.Kind == MPEVENT_KIND_PROGRAM) commit(at, e.Data1);
                else if (e.Kind == MPEVENT_KIND_VOICE) {
                    pendMsb = e.Data1;
                    pendLsb = e.Data2;
                    commit(at, e.Data3);
                } else if (e.Kind == MPEVENT_KIND_SYSEX && e.Bytes && e.Length >= 7 && e.Bytes[0] == 0x43 &&
                           e.Bytes[1] == 0x10 && e.Bytes[2] == 0x4C && e.Bytes[3] == 0x08 && e.Bytes[4] == part) {
                    if (e.Bytes[5] == 0x01) pendMsb = e.Bytes[6];
                    else if (e.Bytes[5] == 0x02) pendLsb = e.Bytes[6];
                    else if (e.Bytes[5] == 0x03) commit(at, e.Bytes[6]);
                }
                return true;
            });
            // A failed event walk sets failed, and returning false stops the block walk.
            return !(failed |= events != 0);
        });
        return !(failed |= blocks != 0);
    });
    return failed || walked ? 1 : 0;
}

namespace {

// One event that sets part of a channel's voice, at its engine time, in the
// order the song walk met it.
struct ChVoiceStep {
    // a is the bank or program value; for kVoice, a, b and c are the bank MSB, bank LSB and
    // program.
    enum Kind { kMsb, kLsb, kProgram, kVoice } kind;
    INT64 at;
    BYTE a, b, c;
};

// A KV part exclusive (43 1n 4C 08 part parameter value F7) for the part:
// the step it makes; false for any other event.
bool KvPartStep(const tagMPEVENT& e, BYTE part, INT64 at, ChVoiceStep* step) {
    // Exactly eight bytes, ending with kSysExContinue; any low nibble is accepted in the second
    // byte.
    if (e.Kind != MPEVENT_KIND_SYSEX || e.Length != 8 || !e.Bytes) return false;
    const BYTE* b = e.Bytes;
    if (b[0] != 0x43 || (b[1] & 0xF0) != 0x10 || b[2] != 0x4C || b[3] != 0x08 || b[4] != part ||
        b[7] != midi::kSysExContinue)
        return false;
    switch (b[5]) {
        case 0x01: *step = {ChVoiceStep::kMsb, at, b[6], 0, 0}; return true;
        case 0x02: *step = {ChVoiceStep::kLsb, at, b[6], 0, 0}; return true;
        case 0x03: *step = {ChVoiceStep::kProgram, at, b[6], 0, 0}; return true;
        default: return false;
    }
}

}  // namespace

// Collects bank and program steps from every matching track, sorts them by time, and folds them
// into one change per time. walkedEvents counts the events read even when the walk fails.
int CArticEditorUtil::WalkChVoices(CKPSManager* host, DWORD portNo, DWORD ch, std::vector<ChVoiceChange>* changes,
                                   size_t* walkedEvents) {
    // Cleared first, so a failed walk leaves no changes.
    changes->clear();
    size_t read = 0;
    if (!host) return 1;
    DWORD adrs = 0;
    if (GetPortAdrsFromPortNo(host, portNo, &adrs)) adrs = 0;
    const BYTE part = BYTE(adrs * 16 + (ch & 0x0F));
    std::vector<ChVoiceStep> steps;
    // The first track walked is always skipped.
    bool conductor = true;
    bool failed = false;
    const int walked = CArticHostWalk::Tracks(host, [&](const _MPTRACKINFO& t, POSITION trk) {
        // A track with a negative channel is not skipped here; its events are filtered one by one
        // below.
        const bool skip = conductor || (t.Flags & MPTRACK_FLAG_STATE2) || (t.Channel >= 0 && DWORD(t.Channel) != ch) ||
                          GetPortFromPortID(host, DWORD(t.Port)) != portNo;
        conductor = false;
        if (skip) return true;
        const int blocks = CArticHostWalk::Blocks(host, trk, [&](const _MPBLOCKINFO& b, POSITION blk) {
            // Timed as the song walk times the events it hands the engine.
            INT64 start = 0;
            // Uses the host's conversion for block starts, the same timing the song walk gives the
            // engine, unlike GetProNum's tick-to-tick conversion.
            if (!TimeConvert(host, b.Start, &start)) return !(failed = true);
            const int events = CArticHostWalk::Events(host, trk, blk, kVoiceKinds, [&](const tagMPEVENT& e, POSITION) {
                // Counts every event handed in, matching or not.
                ++read;
                INT64 inBlk = 0;
                if (!TimeConvert(e.Time, kMstrTicks, 0, &inBlk, kMstrTicks, 0)) return !(failed = true);
                const INT64 at = start + inBlk;
                ChVoiceStep step{};
                // The part exclusive is matched before the channel filter, since its part byte
                // already names port and channel.
                if (KvPartStep(e, part, at, &step)) {
                    steps.push_back(step);
                    return true;
                }
                // Any other exclusive is dropped. On a track with a negative channel, events of
                // other channels are dropped.
                if (e.Kind == MPEVENT_KIND_SYSEX || (t.Channel < 0 && DWORD(e.Channel) != ch)) return true;
                if (e.Kind == MPEVENT_KIND_CONTROL && e.Data1 == midi::kCcBankMsb)
                    steps.push_back({ChVoiceStep::kMsb, at, BYTE(e.Data2), 0, 0});
                else if (e.Kind == MPEVENT_KIND_CONTROL && e.Data1 == midi::kCcBankLsb)
                    steps.push_back({ChVoiceStep::kLsb, at, BYTE(e.Data2), 0, 0});
                else if (e.Kind == MPEVENT_KIND_PROGRAM)
                    steps.push_back({ChVoiceStep::kProgram, at, BYTE(e.Data1), 0, 0});
                else if (e.Kind == MPEVENT_KIND_VOICE)
                    steps.push_back({ChVoiceStep::kVoice, at, BYTE(e.Data1), BYTE(e.Data2), BYTE(e.Data3)});
                return true;
            });
            return !(failed |= events != 0);
        });
        return !(failed |= blocks != 0);
    });
    if (walkedEvents) *walkedEvents = read;
    if (failed || walked) return 1;
    // The song's order: by time, and on one tick as the walk met the events.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ChVoiceStep& x, const ChVoiceStep& y) { return x.at < y.at; });
    // Banks start at 0 until a bank step sets them.
    BYTE msb = 0, lsb = 0;
    auto take = [&](INT64 at, BYTE pro) {
        // A second program on the same tick replaces the first. For example, a program at 100
        // followed by a voice at 100 leave one change at 100 holding the voice's values.
        if (!changes->empty() && changes->back().at == at) changes->pop_back();
        changes->push_back({at, msb, lsb, pro});
    };
    for (const ChVoiceStep& s : steps) {
        switch (s.kind) {
            case ChVoiceStep::kMsb: msb = s.a; break;
            case ChVoiceStep::kLsb: lsb = s.a; break;
            case ChVoiceStep::kProgram: take(s.at, s.a); break;
            case ChVoiceStep::kVoice:
                msb = s.a;
                lsb = s.b;
                take(s.at, s.c);
                break;
        }
    }
    return 0;
}

// Returns 1 when the walk fails or no change lies at or before time; outputs are left untouched
// then.
int CArticEditorUtil::GetChVoiceAt(CKPSManager* host, DWORD portNo, DWORD ch, INT64 time, BYTE* msb, BYTE* lsb,
                                   BYTE* pro) {
    const DWORD key = CArticArrayCh::MakeKey(portNo, ch);
    std::vector<ChVoiceChange> walkedChanges;
    const std::vector<ChVoiceChange>* changes = nullptr;
    ConductorTable* living = t_pConductorTable;
    if (living && host && living->m_pHost == host) {
        // Made on the first channel question and owned by the living table.
        if (!living->m_pVoices) living->m_pVoices = new ConductorTable::Voices();
        ConductorTable::Voices& voices = *living->m_pVoices;
        auto kept = voices.kept.find(key);
        if (kept == voices.kept.end()) {
            ConductorTable::Voices::Kept made{{}, 0};
            // Only a successful walk is kept, so a channel whose walk fails walks again at every
            // question.
            if (WalkChVoices(host, portNo, ch, &made.changes, &made.walked) == 0)
                kept = voices.kept.emplace(key, std::move(made)).first;
        }
        if (kept != voices.kept.end()) {
            changes = &kept->second.changes;
            if constexpr (cachecheck::kOn) {
                // A sampled fresh walk must give the same changes as the kept list.
                if (cachecheck::Due(voices.checks, kept->second.walked)) {
                    const int r = WalkChVoices(host, portNo, ch, &walkedChanges);
                    cachecheck::Expect(r == 0 && walkedChanges == *changes, "the channel voices (GetChVoiceAt)");
                }
            }
        }
    }
    if (!changes) {
        if (WalkChVoices(host, portNo, ch, &walkedChanges)) return 1;
        changes = &walkedChanges;
    }
    // The first change later than time; the one before it is in force. For example, with changes
    // at 0 and 480, time 479 uses the change at 0, and time 480 uses the change at 480.
    const auto after = std::upper_bound(changes->begin(), changes->end(), time,
                                        [](INT64 t, const ChVoiceChange& c) { return t < c.at; });
    if (after == changes->begin()) return 1;
    const ChVoiceChange& now = *std::prev(after);
    if (msb) *msb = now.msb;
    if (lsb) *lsb = now.lsb;
    if (pro) *pro = now.pro;
    return 0;
}
