/*
 * Analysis and editing passes over the song model: recognisers for exclusive messages by their
 * data bytes, time-ordered gathering of events across tracks, facts about the song head and about
 * one channel, a beat-grid guess, and deletion of reset, bank-select and drum-setup messages. Most
 * passes first build a merged, stably time-sorted list with CollectEvents or CollectTrackEvents
 * and then walk it once, keeping running state such as the current bank, the NRPN selection or a
 * part-to-channel map. Deletions go through the owning track while walking, which the merged lists
 * allow only for the event in hand or earlier ones.
 */
#include "app/SmfAnalysis.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "app/Smf.h"
#include "app/SmfCodes.h"
#include "data/ChannelFacts.h"
#include "data/VoiceAddressTable.h"
#include "host/SmfBytes.h"
#include "platform/MidiNumbers.h"

// Passes IsKvSystemOn, which reads only the first seven bytes; the eighth is midi::kSysExContinue.
const BYTE kKvSystemOnData[8] = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, midi::kSysExContinue};

// Not in ascending order, and the order matters: on a tie, EstimateBeatResolution picks the later
// cell.
const int kBeatResolutionTicks[kBeatResolutionCount] = {80,  120, 180, 160,  240,  360,  320, 480,
                                                        720, 640, 960, 1440, 1280, 1920, 2880};

int BeatResolutionTicks(int index) {
    // An index outside the table gives 240, which is also cell 4.
    if (index < 0 || index >= kBeatResolutionCount) return kDefaultBeatResolution;
    return kBeatResolutionTicks[index];
}

int BeatResolutionIndex(int ticks) {
    // Linear search returning the first match; a tick count that is not in the table, such as 100,
    // gives -1.
    for (int i = 0; i < kBeatResolutionCount; ++i)
        if (kBeatResolutionTicks[i] == ticks) return i;
    return -1;
}

namespace {

// The KV header: 43 1n 4C.
bool HasKvHeader(const std::vector<BYTE>& d) {
    // The low nibble of the second byte is the device number and is ignored.
    return d.size() >= 3 && d[0] == 0x43 && (d[1] & 0xF0) == 0x10 && d[2] == 0x4C;
}

// 43 1n 4C 08 pp pa vv: a part parameter of one of the sixteen parts.
bool IsKvPartParam(const std::vector<BYTE>& d, BYTE param) {
    // Requiring d[4] < 16 lets AnalyseChannel index its sixteen-entry part map with d[4] without a
    // further check.
    return d.size() >= 7 && HasKvHeader(d) && d[3] == 0x08 && d[4] < 16 && d[5] == param;
}

constexpr BYTE kKvParamBankMsb = 0x01;
constexpr BYTE kKvParamBankLsb = 0x02;
constexpr BYTE kKvParamProgram = 0x03;
constexpr BYTE kKvParamRcvChannel = 0x04;
constexpr BYTE kKvParamPartMode = 0x07;

// Marks "no parameter selected": IsDrumNoteNrpn refuses it as an LSB, and RemoveDrumSetupEdits
// resets both selections to it on an RPN select.
constexpr BYTE kNoParam = 127;

// Exclusive events with empty data are filtered out here, so no recogniser ever sees them.
bool IsExclusiveWithData(const CEvnt& e) { return e.GetStatus() == SMF_SYSEX && e.GetDataLength() > 0; }

// Meta types that belong to the song's set-up rather than to its music.
bool IsSetupMetaType(BYTE type) {
    // Meta types not listed here count as music when CollectSongFacts computes firstEventTime.
    static const BYTE kSetupTypes[] = {
        midi::kMetaText,            midi::kMetaCopyright,     midi::kMetaTrackName,
        midi::kMetaInstrumentName,  midi::kMetaMarker,        midi::kMetaCuePoint,
        midi::kMetaEndOfTrack,      midi::kMetaTempo,         midi::kMetaSmpteOffset,
        midi::kMetaTimeSignature,   midi::kMetaKeySignature,  midi::kMetaSequencer};
    return std::find(std::begin(kSetupTypes), std::end(kSetupTypes), type) != std::end(kSetupTypes);
}

bool NoteSetHas(const DrumNoteSet& set, int note) {
    // Example: note 37 reads bit 5 of words[1]; keys outside 0..127 are never members.
    return note >= 0 && note < 128 && (set.words[note / 32] >> (note % 32) & 1u) != 0;
}

// Deletes `e` through its track; the inner code wrapped with `step`.
int DeleteFromTrack(CTrk& track, const CEvnt* e, int step) {
    // Any non-failing result of RemoveEvent becomes 0, so callers see only 0 or a wrapped failure.
    const int rc = track.RemoveEvent(e);
    return SmfFailed(rc) ? SmfWrap(rc, step) : 0;
}

}  // namespace

// Only bytes 0 to 6 are compared; anything after them is ignored.
bool IsKvSystemOn(const std::vector<BYTE>& d) {
    return d.size() >= 7 && HasKvHeader(d) && d[3] == 0x00 && d[4] == 0x00 && d[5] == 0x7E && d[6] == 0x00;
}
bool IsKvPartBankMsb(const std::vector<BYTE>& d) { return IsKvPartParam(d, kKvParamBankMsb); }
bool IsKvPartBankLsb(const std::vector<BYTE>& d) { return IsKvPartParam(d, kKvParamBankLsb); }
bool IsKvPartProgram(const std::vector<BYTE>& d) { return IsKvPartParam(d, kKvParamProgram); }
bool IsKvPartRcvChannel(const std::vector<BYTE>& d) { return IsKvPartParam(d, kKvParamRcvChannel); }
bool IsKvPartMode(const std::vector<BYTE>& d) { return IsKvPartParam(d, kKvParamPartMode); }

// The low nibble of the fourth byte picks the drum setup; RemoveDrumSetupEdits compares it with
// partMode - 2.
bool IsKvDrumSetupParam(const std::vector<BYTE>& d) { return d.size() >= 7 && HasKvHeader(d) && (d[3] & 0xF0) == 0x30; }

bool IsGsReset(const std::vector<BYTE>& d) {
    static const BYTE tail[] = {0x12, 0x40, 0x00, 0x7F, 0x00, 0x41};
    // The second byte (device) is not compared; bytes 3 to 8 must equal the tail.
    return d.size() >= 9 && d[0] == 0x41 && d[2] == 0x42 && std::equal(tail, tail + 6, d.begin() + 3);
}

bool IsGsModeSet(const std::vector<BYTE>& d) {
    static const BYTE tail[] = {0x12, 0x00, 0x00, 0x7F};
    return d.size() >= 9 && d[0] == 0x41 && d[2] == 0x42 && std::equal(tail, tail + 4, d.begin() + 3);
}

// Any device byte and any fourth byte match, so every message with this first and third byte
// counts.
bool IsGmSystemMessage(const std::vector<BYTE>& d) { return d.size() >= 4 && d[0] == 0x7E && d[2] == 0x09; }

bool IsDrumNoteNrpn(BYTE msb, BYTE lsb) {
    // RemoveDrumSetupEdits calls this with lsb 0 to test the MSB on its own.
    if (lsb == kNoParam) return false;
    return (msb >= 20 && msb <= 26) || (msb >= 28 && msb <= 31) || msb == 36 || msb == 37 || (msb >= 48 && msb <= 55) ||
           msb == 64 || msb == 65;
}

namespace {

// Appends what `make` gives for every event with from <= time <= to, track
// by track, and sorts what was appended by time, stably.
template <typename List, typename Make, typename TimeOf>
int GatherByTime(const CSmf::TrackVector& tracks, List& out, DWORD from, DWORD to, Make make, TimeOf timeOf) {
    try {
        // Only entries appended from here on are sorted; whatever the caller already had stays in
        // place and in order.
        const size_t first = out.size();
        for (const auto& track : tracks) {
            if (!track) continue;
            for (const auto& e : track->GetEvents())
                if (e->GetTime() >= from && e->GetTime() <= to) out.push_back(make(track.get(), e.get()));
        }
        // A stable sort keeps events with equal times in track order, then list order, because
        // they were appended that way.
        std::stable_sort(out.begin() + first, out.end(),
                         [&](const auto& a, const auto& b) { return timeOf(a) < timeOf(b); });
    } catch (const std::bad_alloc&) {
        return SmfFail(1);
    }
    return 0;
}

}  // namespace

int CSmf::CollectEvents(EventRefs& out, DWORD from, DWORD to) {
    return GatherByTime(
        m_Tracks, out, from, to, [](CTrk*, CEvnt* e) { return e; }, [](const CEvnt* e) { return e->GetTime(); });
}

int CSmf::CollectTrackEvents(TrackEventRefs& out, DWORD from, DWORD to) {
    return GatherByTime(
        m_Tracks, out, from, to, [](CTrk* t, CEvnt* e) { return std::make_pair(t, e); },
        [](const std::pair<CTrk*, CEvnt*>& p) { return p.second->GetTime(); });
}

bool CSmf::FitsEngineTimes() const {
    // A set high bit means SMPTE frames, and a division of 0 gives no tick length; both are
    // refused.
    if (m_Head.Division == 0 || (m_Head.Division & 0x8000)) return false;
    // The converted song's resolution; a 32-bit time times 960 fits in 64 bits.
    constexpr UINT64 kConvertedTicksPerQuarter = 960;
    for (const auto& track : m_Tracks) {
        if (!track) continue;
        for (const auto& e : track->GetEvents()) {
            // An end of track is no event the engine keeps.
            if (e->IsEndOfTrack()) continue;
            // Example: at division 480, an event at tick 1000 becomes 1000 * 960 / 480 = 2000 and
            // must not exceed SMF_VARLEN_MAX.
            if (UINT64(e->GetTime()) * kConvertedTicksPerQuarter / m_Head.Division > SMF_VARLEN_MAX) return false;
        }
    }
    return true;
}

int CSmf::CollectSongFacts(SongFacts& facts) {
    // Starts from the defaults, so fields the song never sets keep them.
    facts = SongFacts();
    facts.division = m_Head.Division;
    for (const auto& track : m_Tracks) {
        if (!track) continue;
        for (const auto& ep : track->GetEvents()) {
            const CEvnt& e = *ep;
            const DWORD time = e.GetTime();
            bool counts = true;
            if (e.GetStatus() == SMF_META) {
                const std::vector<BYTE>& d = e.GetData();
                if (time == 0 && e.GetMetaType() == midi::kMetaTempo) {
                    if (d.size() != 3) return SmfFail(6);
                    // The three data bytes form a big-endian value; for example, 07 A1 20 gives
                    // 500000.
                    const DWORD tempo = DWORD(d[0]) << 16 | DWORD(d[1]) << 8 | d[2];
                    // A tempo of 0 is replaced by 200000 microseconds per quarter note.
                    facts.tempo = tempo ? tempo : 200000;
                } else if (time == 0 && e.GetMetaType() == midi::kMetaTimeSignature) {
                    if (d.size() != 4) return SmfFail(9);
                    facts.numerator = d[0];
                    facts.denominatorPower = d[1];
                }
                // Any meta event at any time counts toward firstEventTime unless its type is a
                // set-up type.
                counts = !IsSetupMetaType(e.GetMetaType());
            } else if (e.IsSoundingNoteOn()) {
                facts.firstNoteTime = std::min(facts.firstNoteTime, time);
            } else if (IsExclusiveWithData(e) && IsKvSystemOn(e.GetData())) {
                // Tracks are walked in file order, so this holds the last System On in track
                // order, not necessarily the latest one.
                facts.kvSystemOnTime = time;
                facts.kvSystemOnFound = true;
                counts = false;
            }
            if (counts) facts.firstEventTime = std::min(facts.firstEventTime, time);
        }
    }
    return 0;
}

int CSmf::DetectResets(DWORD firstNoteTime, bool& foreignReset, bool& gsFound, bool& gmFound) {
    // In the time-sorted walk, foreignReset ends true when a GS or GM message follows the last KV
    // System On that lies before firstNoteTime. For example, a GS reset at 0 in track 1 followed
    // by a KV System On at 0 in track 2 leaves it false.
    foreignReset = gsFound = gmFound = false;
    EventRefs events;
    const int rc = CollectEvents(events, 0, 0xFFFFFFFF);
    if (SmfFailed(rc)) return SmfWrap(SmfWrap(rc, 1), 1);
    for (const CEvnt* e : events) {
        if (!IsExclusiveWithData(*e)) continue;
        const std::vector<BYTE>& d = e->GetData();
        if (IsKvSystemOn(d)) {
            if (e->GetTime() < firstNoteTime) foreignReset = false;
        } else if (IsGsReset(d) || IsGsModeSet(d)) {
            gsFound = foreignReset = true;
        } else if (IsGmSystemMessage(d)) {
            gmFound = foreignReset = true;
        }
    }
    return 0;
}

int CSmf::RemoveResets(int flags) {
    TrackEventRefs events;
    int rc = CollectTrackEvents(events, 0, 0xFFFFFFFF);
    if (SmfFailed(rc)) return SmfWrap(SmfWrap(rc, 1), 1);
    // Deleting the event in hand is allowed by the merged list's rule, so the walk can continue.
    for (const auto& [track, e] : events) {
        bool drop = false;
        if (IsExclusiveWithData(*e)) {
            const std::vector<BYTE>& d = e->GetData();
            if (IsGsReset(d) || IsGsModeSet(d))
                drop = (flags & 2) != 0;
            else if (IsGmSystemMessage(d))
                drop = (flags & 1) != 0;
        } else if (e->GetStatus() == SMF_CONTROL && (e->GetData1() == midi::kCcBankMsb || e->GetData1() == midi::kCcBankLsb)) {
            drop = (flags & 4) != 0;
        }
        if (drop && SmfFailed(rc = DeleteFromTrack(*track, e, 2))) return SmfWrap(rc, 1);
    }
    return 0;
}

int CSmf::AnalyseChannel(int channel, ChannelFacts& facts) {
    if (channel < 0 || channel > 15) return SmfFail(1);
    using F = ChannelFacts;
    // Channel 9 starts with bank MSB 127; every other channel starts with 0. The running bank
    // values below start from the same defaults.
    facts[F::kBankMsb] = channel == 9 ? 127 : 0;
    facts[F::kBankLsb] = 0;
    facts[F::kProgram] = 0;
    facts[F::kSeveralVoices] = 0;
    facts[F::kNoNotes] = 1;
    facts[F::kVexaVoice] = 0;
    facts[F::kBelow36] = 0;
    facts[F::kBelow24] = 0;
    BYTE ctrlMsb = facts[F::kBankMsb], ctrlLsb = 0;
    BYTE kvMsb = facts[F::kBankMsb], kvLsb = 0;
    // Maps each part to the channel it receives on; it starts as the identity and changes only
    // through receive-channel messages.
    BYTE partChannel[16];
    for (int p = 0; p < 16; ++p) partChannel[p] = BYTE(p);
    int altered = 0;

    // Ignores a change that repeats the current voice. Only changes that come before any sounding
    // note replace the reported voice; a later differing change sets kSeveralVoices instead.
    const auto voiceChange = [&](BYTE msb, BYTE lsb, BYTE program) {
        if (msb == facts[F::kBankMsb] && lsb == facts[F::kBankLsb] && program == facts[F::kProgram]) return;
        if (facts[F::kNoNotes]) {
            facts[F::kBankMsb] = msb;
            facts[F::kBankLsb] = lsb;
            facts[F::kProgram] = program;
        }
        altered = 1;
        if (!facts[F::kNoNotes]) facts[F::kSeveralVoices] = 1;
        // Tests the reported voice's bank, which is frozen once the first note has played.
        if (facts[F::kBankMsb] == 8) facts[F::kVexaVoice] = 1;
    };

    EventRefs events;
    const int rc = CollectEvents(events, 0, 0xFFFFFFFF);
    if (SmfFailed(rc)) return SmfWrap(SmfWrap(rc, 1), 1);
    for (const CEvnt* e : events) {
        if (IsExclusiveWithData(*e)) {
            const std::vector<BYTE>& d = e->GetData();
            // A part message belongs to this channel when its part currently receives on
            // `channel`.
            const bool ours = d.size() >= 7 && d[4] < 16 && partChannel[d[4]] == channel;
            if (IsKvPartBankMsb(d)) {
                if (ours) kvMsb = d[6];
            } else if (IsKvPartBankLsb(d)) {
                if (ours) kvLsb = d[6];
            } else if (IsKvPartProgram(d)) {
                if (ours) voiceChange(kvMsb, kvLsb, d[6]);
            } else if (IsKvPartRcvChannel(d)) {
                // Receive-channel messages update the map for every part, whichever channel is
                // being analysed.
                partChannel[d[4]] = d[6];
            } else if (IsKvPartMode(d)) {
                if (ours) {
                    facts[F::kPartMode] = d[6];
                    if (!facts[F::kNoNotes]) facts[F::kSeveralVoices] = 1;
                }
            }
            // Exclusive events never reach the channel-message switch below.
            continue;
        }
        if (!e->IsChannelMessage() || e->GetChannel() != channel) continue;
        switch (e->GetStatus()) {
            case SMF_NOTE_ON:
                if (!e->IsSoundingNoteOn()) break;
                facts[F::kNoNotes] = 0;
                if (e->GetData1() < 36) facts[F::kBelow36] = 1;
                if (e->GetData1() < 24) facts[F::kBelow24] = 1;
                break;
            case SMF_CONTROL:
                // Bank values persist and apply to every later program change until they are
                // replaced.
                if (e->GetData1() == midi::kCcBankMsb) ctrlMsb = e->GetData2();
                if (e->GetData1() == midi::kCcBankLsb) ctrlLsb = e->GetData2();
                break;
            case SMF_PROGRAM:
                voiceChange(ctrlMsb, ctrlLsb, e->GetData1());
                break;
            default:
                break;
        }
    }
    return altered;
}

int CSmf::EstimateBeatResolution(const bool channelFlags[16], int& ticks) {
    ticks = kDefaultBeatResolution;
    // With null flags the result is a failure and ticks stays 240.
    if (!channelFlags) return SmfFail(1);
    // A division of 0 never comes from a file (the reader refuses it); a
    // song built in code counts as 960 here, as the head rule does.
    const double scale = 960.0 / (m_Head.Division ? m_Head.Division : 960);
    // The note times at 960 per quarter note, taken once: a time of up to
    // 32 bits times at most 960 always fits in 64.
    std::vector<UINT64> times;
    for (const auto& track : m_Tracks) {
        if (!track) continue;
        for (const auto& e : track->GetEvents())
            if (e->IsSoundingNoteOn() && e->GetChannel() < 16 && channelFlags[e->GetChannel()])
                times.push_back(UINT64(double(e->GetTime()) * scale));
    }
    DWORD best = 0;
    for (int grid : kBeatResolutionTicks) {
        const UINT64 g = UINT64(grid);
        // The tolerance is 21% of the grid, rounded. For grid 240, w = 50, so a note counts when
        // its remainder is 0..50 or 190..239.
        const UINT64 w = UINT64(grid * 0.21 + 0.5);
        DWORD count = 0;
        for (UINT64 t : times) {
            const UINT64 r = t % g;
            if (r <= w || r >= g - w) ++count;
        }
        // On equal counts the later table cell wins; if no note fits any grid, ticks keeps 240.
        if (count != 0 && count >= best) {
            best = count;
            ticks = grid;
        }
    }
    return 0;
}

int CSmf::CollectDeletedDrumNotes(int channel, const DrumNoteSet& notes, DrumNoteSet& found) {
    if (channel < 0 || channel > 15) return SmfFail(1);
    for (const auto& track : m_Tracks) {
        if (!track) continue;
        for (const auto& e : track->GetEvents()) {
            if (!e->IsSoundingNoteOn() || e->GetChannel() != channel) continue;
            const int key = e->GetData1();
            // `found` is only ORed into and never cleared, so it can gather results across several
            // calls.
            if (NoteSetHas(notes, key)) found.words[key / 32] |= 1u << (key % 32);
        }
    }
    return 0;
}

int CSmf::RemoveDrumSetupEdits(int channel, int partMode) {
    if (channel < 0 || channel > 15) return SmfFail(1);
    TrackEventRefs events;
    int rc = CollectTrackEvents(events, 0, 0xFFFFFFFF);
    if (SmfFailed(rc)) return SmfWrap(rc, 2);
    BYTE nrpnMsb = kNoParam, nrpnLsb = kNoParam;
    // A select waiting to learn whether a drum-note data entry follows it.
    using Pending = std::pair<CTrk*, CEvnt*>;
    Pending pendingMsb{nullptr, nullptr}, pendingLsb{nullptr, nullptr};
    const auto dropPending = [&](Pending& p) {
        int r = 0;
        if (p.second) r = DeleteFromTrack(*p.first, p.second, 4);
        p = {nullptr, nullptr};
        return r;
    };

    for (const auto& [track, e] : events) {
        if (IsExclusiveWithData(*e)) {
            const std::vector<BYTE>& d = e->GetData();
            // For part modes 2 to 5 the nibble is 0 to 3. These exclusive messages are deleted
            // whichever channel is given.
            if (IsKvDrumSetupParam(d) && int(d[3] & 0x0F) == partMode - 2 &&
                SmfFailed(rc = DeleteFromTrack(*track, e, 3)))
                return rc;
            continue;
        }
        if (e->GetStatus() != SMF_CONTROL || e->GetChannel() != channel) continue;
        const BYTE value = e->GetData2();
        switch (e->GetData1()) {
            case midi::kCcDataEntryMsb:
                // The data entry of a drum-note NRPN is deleted; its selects stay pending, so they
                // are deleted later as well.
                if (IsDrumNoteNrpn(nrpnMsb, nrpnLsb)) {
                    if (SmfFailed(rc = DeleteFromTrack(*track, e, 3))) return rc;
                } else {
                    // A data entry for any other parameter keeps the pending selects by forgetting
                    // them.
                    pendingMsb = pendingLsb = {nullptr, nullptr};
                }
                break;
            case midi::kCcNrpnLsb:
                nrpnLsb = value;
                // A new LSB select deletes the previous pending one; an LSB of 127 is never held.
                if (SmfFailed(rc = dropPending(pendingLsb))) return rc;
                if (value != kNoParam) pendingLsb = {track, e};
                break;
            case midi::kCcNrpnMsb:
                nrpnMsb = value;
                if (SmfFailed(rc = dropPending(pendingMsb))) return rc;
                // Only an MSB that IsDrumNoteNrpn accepts is held for possible deletion.
                if (IsDrumNoteNrpn(value, 0)) pendingMsb = {track, e};
                break;
            case midi::kCcRpnLsb:
            case midi::kCcRpnMsb:
                // An RPN select ends any NRPN selection and deletes both pending selects.
                nrpnMsb = nrpnLsb = kNoParam;
                if (SmfFailed(rc = dropPending(pendingMsb)) || SmfFailed(rc = dropPending(pendingLsb))) return rc;
                break;
            default:
                break;
        }
    }
    // Selects still pending when the walk ends had no keeping data entry, so they are deleted.
    if (SmfFailed(rc = dropPending(pendingMsb)) || SmfFailed(rc = dropPending(pendingLsb))) return rc;
    return 0;
}
