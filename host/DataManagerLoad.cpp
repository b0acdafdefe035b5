// Reading SMF bytes into the song document.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "host/DataManager.h"
#include "platform/MidiNumbers.h"

VX_IMPLEMENT_CLASS(CDataManager, CObject);

CObject* CDataManager::CreateObject() { return new (std::nothrow) CDataManager(); }

namespace {

constexpr DWORD SMF_HEADER_SIZE = 14;  // "MThd", length, format, track count, division
constexpr DWORD SMF_CHUNK_HEAD_SIZE = 8;
constexpr int CONDUCTOR_INDEX = 0;
constexpr int FIRST_CHANNEL_INDEX = 1;  // track of MIDI channel 0; also holds exclusives and lyrics
constexpr INT64 NEW_BLOCK_END = 960;
constexpr BYTE UNPAIRED_NOTE_OFF_VELOCITY = 64;

// "Block" and the index, as "Block%d" formats it: every load names its blocks.
CString BlockName(int index) {
    char text[24] = "Block";
    int length = 5;
    char digits[12];
    int count = 0;
    unsigned value = index < 0 ? 0u - unsigned(index) : unsigned(index);
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    if (index < 0) text[length++] = '-';
    while (count > 0) text[length++] = digits[--count];
    return CString(text, length);
}

struct ChunkSpan {
    size_t Offset;  // of the chunk head
    DWORD Length;   // the head's length field
};

bool IdAt(const BYTE* data, size_t at, const char* id) { return std::memcmp(data + at, id, 4) == 0; }

DWORD ReadU32At(const BYTE* data, size_t at) {
    return DWORD(data[at]) << 24 | DWORD(data[at + 1]) << 16 | DWORD(data[at + 2]) << 8 | DWORD(data[at + 3]);
}

// The first chunk head with `id` at or after `from` whose eight bytes fit.
bool FindChunk(const BYTE* data, size_t length, size_t from, const char* id, ChunkSpan* out) {
    for (size_t at = from; at <= length && length - at >= SMF_CHUNK_HEAD_SIZE; ++at) {
        if (!IdAt(data, at, id)) continue;
        out->Offset = at;
        out->Length = ReadU32At(data, at + 4);
        return true;
    }
    return false;
}

// The body of a chunk, cut at the end of the buffer when its length runs past it.
SmfByteReader BodyOf(const BYTE* data, size_t length, const ChunkSpan& chunk) {
    const size_t begin = chunk.Offset + SMF_CHUNK_HEAD_SIZE;
    const size_t end = std::min(length, begin + size_t(chunk.Length));
    return SmfByteReader(data + begin, end - begin);
}

size_t ChunkEnd(const ChunkSpan& chunk) { return chunk.Offset + SMF_CHUNK_HEAD_SIZE + size_t(chunk.Length); }

bool IsChannelKind(DWORD kind) {
    switch (kind) {
    case MPEVENT_KIND_NOTEOFF:
    case MPEVENT_KIND_NOTE:
    case MPEVENT_KIND_KEYAFT:
    case MPEVENT_KIND_CONTROL:
    case MPEVENT_KIND_PROGRAM:
    case MPEVENT_KIND_CHANAFT:
    case MPEVENT_KIND_PITCHBEND:
        return true;
    default:
        return false;
    }
}

bool IsTerminatedSysex(const std::vector<BYTE>& bytes) {
    return !bytes.empty() && bytes.back() == midi::kSysExContinue;
}

// A new event of a variable kind holding `bytes`; null when memory runs out.
CSongEvent* NewVariableEvent(DWORD kind, const BYTE* bytes, DWORD length) {
    std::unique_ptr<CSongEvent> event(new (std::nothrow) CSongEvent());
    if (!event) return nullptr;
    SongEventInfo info;
    info.Kind = kind;
    info.Length = length;
    info.Bytes = const_cast<BYTE*>(bytes);
    return event->SetInfo(info, 0) ? event.release() : nullptr;
}

}  // namespace

// What a load keeps while its notes wait for their note offs. Named, not
// file-local: CDataManager::LoadContext, a class other files see, holds them.
namespace smfload {

// The sustain-pedal messages of each channel on the latest tick that had one,
// counted in the order the song holds them: what a note off of that tick
// came after.
struct PedalTicks {
    static constexpr BYTE kMost = 255;  // more on one tick count as this many
    INT64 time[16];
    BYTE count[16] = {};

    PedalTicks() { std::fill_n(time, 16, SONG_TIME_ABSENT); }
    static bool IsPedal(const SongEventInfo& e) {
        return e.Kind == MPEVENT_KIND_CONTROL && e.Data1 == midi::kCcSustain;
    }
    void Count(const SongEventInfo& e) {
        if (!IsPedal(e)) return;
        const size_t ch = size_t(e.Channel & 0x0F);
        if (time[ch] != e.Time) {
            time[ch] = e.Time;
            count[ch] = 0;
        }
        if (count[ch] < kMost) ++count[ch];
    }
    // How many pedal messages of the off's channel came before it on its tick.
    BYTE Before(const SongEventInfo& off) const {
        const size_t ch = size_t(off.Channel & 0x0F);
        return time[ch] == off.Time ? count[ch] : 0;
    }
};

// The notes waiting for a note off, chained per channel and key through one
// array, so that pairing allocates nothing per key; first in, first out.
// A channel's chain heads are set up when its first note waits: a song of
// few channels (or none with notes) pays for those only.
// Each waiting note also keeps the time of the first note off of its key that
// came after it and ended an earlier note: a synthesizer silences the key
// there, so a note that never gets an off of its own sounds until then.
struct WaitingNotes {
    static constexpr uint32_t kEnd = UINT32_MAX;
    static constexpr INT64 kNotSilenced = -1;
    static constexpr size_t kKeysPerChannel = 128;
    static constexpr size_t kKeys = 16 * kKeysPerChannel;  // a loaded event's channel is 0..15, its key 0..127
    std::vector<CSongEvent*> notes;  // a taken note's entry is null
    std::vector<uint32_t> next;
    std::vector<INT64> silenced;  // per note: that off's time, or kNotSilenced
    std::vector<BYTE> silencedPedals;  // per note: the pedal messages before that off on its tick
    std::unique_ptr<uint32_t[]> head;  // kKeys each once a note waited
    std::unique_ptr<uint32_t[]> tail;
    // The first note of the chain that no off has silenced yet: it and every
    // note after it in the chain (those came after the key's last off).
    std::unique_ptr<uint32_t[]> unsilenced;
    WORD ready = 0;  // bit n: channel n's heads and tails are set up
    std::vector<uint32_t> used;  // keys whose chains were not empty

    static size_t KeyOf(const SongEventInfo& info) { return size_t(info.Channel & 0x0F) << 7 | (info.Data1 & 0x7F); }
    bool IsReady(size_t key) const { return ready >> (key >> 7) & 1; }
    void MakeReady(size_t key) {
        if (!head) {
            head.reset(new uint32_t[kKeys]);
            tail.reset(new uint32_t[kKeys]);
            unsilenced.reset(new uint32_t[kKeys]);
        }
        const size_t first = key & ~(kKeysPerChannel - 1);
        std::fill_n(head.get() + first, kKeysPerChannel, kEnd);
        std::fill_n(tail.get() + first, kKeysPerChannel, kEnd);
        std::fill_n(unsilenced.get() + first, kKeysPerChannel, kEnd);
        ready = WORD(ready | 1u << (key >> 7));
    }
    void Clear() {
        for (uint32_t key : used) head[key] = tail[key] = unsilenced[key] = kEnd;
        used.clear();
        notes.clear();
        next.clear();
        silenced.clear();
        silencedPedals.clear();
    }
    bool Push(CSongEvent* note) {
        if (notes.size() >= kEnd) return false;
        const size_t key = KeyOf(note->GetInfo());
        if (!IsReady(key)) MakeReady(key);
        const uint32_t index = uint32_t(notes.size());
        notes.push_back(note);
        next.push_back(kEnd);
        silenced.push_back(kNotSilenced);
        silencedPedals.push_back(0);
        if (tail[key] == kEnd) {
            head[key] = index;
            used.push_back(uint32_t(key));
        } else {
            next[tail[key]] = index;
        }
        tail[key] = index;
        if (unsilenced[key] == kEnd) unsilenced[key] = index;
        return true;
    }
    // The first note waiting for this note off, taken out of its chain; null
    // when none. The notes left waiting on the key are silenced by the off,
    // which came after `pedals` pedal messages of its channel on its tick.
    CSongEvent* Take(const SongEventInfo& off, BYTE pedals) {
        const size_t key = KeyOf(off);
        if (!IsReady(key)) return nullptr;
        const uint32_t index = head[key];
        if (index == kEnd) return nullptr;
        head[key] = next[index];
        if (head[key] == kEnd) tail[key] = kEnd;
        // Each note is silenced once: the walk covers only the notes that
        // came since the key's last off (the taken one's link still leads on).
        for (uint32_t i = unsilenced[key]; i != kEnd; i = next[i]) {
            silenced[i] = off.Time;
            silencedPedals[i] = pedals;
        }
        unsilenced[key] = kEnd;
        CSongEvent* note = notes[index];
        notes[index] = nullptr;
        return note;
    }
};

// A note off of a channel that several chunks play waits for the pairing in
// its block's list as this record, not as an event: most of them end a note
// and never become one. The list holds it as a marked pointer (low bit set;
// the record is 8-byte aligned), which only the helpers below look through.
struct WaitingOff {
    INT64 Time;
    LONG Channel;
    BYTE Key;
    BYTE Velocity;
};

// The waiting offs of one load, in fixed blocks so that they never move;
// a song without such offs allocates nothing for them.
class WaitingOffStore {
public:
    // Throws std::bad_alloc when memory runs out.
    WaitingOff* Add(const WaitingOff& off) {
        if (m_Count % kBlock == 0) m_Blocks.emplace_back(new WaitingOff[kBlock]);
        WaitingOff* slot = &m_Blocks.back()[m_Count % kBlock];
        *slot = off;
        ++m_Count;
        return slot;
    }

private:
    static constexpr size_t kBlock = 256;
    std::vector<std::unique_ptr<WaitingOff[]>> m_Blocks;
    size_t m_Count = 0;
};

}  // namespace smfload

namespace {

using smfload::PedalTicks;
using smfload::WaitingNotes;
using smfload::WaitingOff;
using smfload::WaitingOffStore;

// A note takes its note off: its length reaches the off, its release velocity
// is the off's; an off after pedal messages on its tick marks the note.
bool TakeOff(CSongEvent* note, const SongEventInfo& off, BYTE pedals) {
    const INT64 length = off.Time - note->GetTime();
    if (length > INT64(INT32_MAX)) return false;  // longer than a note can be
    // Every note of every load passes here: the two fields are set in place.
    if (pedals == 0 && note->SetShortEnd(LONG(length), off.Data2)) return true;
    SongEventInfo paired = note->GetInfo();
    paired.Duration = LONG(length);
    paired.Data3 = off.Data2;
    CDataManager::SetPedalsBeforeOff(paired, pedals);
    return note->SetInfo(paired, 1) != 0;
}

CSongEvent* MarkOff(WaitingOff* off) { return reinterpret_cast<CSongEvent*>(reinterpret_cast<uintptr_t>(off) | 1u); }
bool IsWaitingOff(const CSongEvent* entry) { return (reinterpret_cast<uintptr_t>(entry) & 1u) != 0; }
const WaitingOff& OffOf(const CSongEvent* entry) {
    return *reinterpret_cast<const WaitingOff*>(reinterpret_cast<uintptr_t>(entry) & ~uintptr_t(1));
}
INT64 TimeOf(const CSongEvent* entry) { return IsWaitingOff(entry) ? OffOf(entry).Time : entry->GetTime(); }
void DeleteEntry(CSongEvent* entry) {
    if (!IsWaitingOff(entry)) delete entry;
}

// The record the note off's event would have had.
SongEventInfo OffRecord(const WaitingOff& off) {
    SongEventInfo info;
    info.Kind = MPEVENT_KIND_NOTEOFF;
    info.Time = off.Time;
    info.Channel = off.Channel;
    info.Data1 = off.Key;
    info.Data2 = off.Velocity;
    return info;
}

// Where a stroke that starts at `time` (a tick of the song, from its start)
// ends when the file lets it go one of its own ticks later, at `division`
// ticks a quarter: the load puts the file's tick n at n x SMF_SONG_DIVISION /
// division cut to a whole tick (the remainder of each delta is carried, so
// the cuts never add up). SONG_TIME_ABSENT where the file's tick is not
// longer than the song's: such a stroke lasts no more than the shortest length.
INT64 DrumStrokeEnd(INT64 time, LONG division) {
    if (division <= 0 || division >= SMF_SONG_DIVISION || time < 0) return SONG_TIME_ABSENT;
    // The file's tick the stroke starts on: the first one put at `time` or later
    // (the file's ticks are longer, so no two share a tick of the song).
    const __int128 tick = (__int128(time) * division + SMF_SONG_DIVISION - 1) / SMF_SONG_DIVISION;
    return INT64((tick + 1) * SMF_SONG_DIVISION / division);
}

// Where a synthesizer stops a note that no off of its own ends: where an
// off of its key silenced it (a key struck again with one off for both
// strikes sounds until that off); else at the next strike of its key (its one
// voice moves there); else at the song's end (`songEnd`), as a note never let
// go sounds until the song stops, whichever track it is in. A drum's stroke
// sounds the same at any length: a drum channel's note that no off reached
// ends as the same stroke let go one tick of the file (`division` a quarter)
// later does, so that it is saved and converted as that stroke; where that
// end passes `last` or a file tick is not longer than the song's, it keeps the
// shortest length, as drum parts that send no offs at all expect.
// SONG_TIME_ABSENT: the shortest length.
INT64 UnpairedEnd(const WaitingNotes& w, size_t i, INT64 songEnd, INT64 last, LONG division) {
    if (w.silenced[i] != WaitingNotes::kNotSilenced) return w.silenced[i];
    const CSongEvent* note = w.notes[i];
    if (note->GetInfo().Channel == midi::kDrumChannel) {
        const INT64 strokeEnd = DrumStrokeEnd(note->GetTime(), division);
        return strokeEnd != SONG_TIME_ABSENT && strokeEnd <= last ? strokeEnd : SONG_TIME_ABSENT;
    }
    if (w.next[i] != WaitingNotes::kEnd && w.notes[w.next[i]]) return w.notes[w.next[i]]->GetTime();
    return songEnd;
}

// The notes still waiting end where a synthesizer stops them (UnpairedEnd),
// no later than `last`; a note with no length there gets the shortest. The
// blocks' ends grow to theirs. `division`: the file's ticks a quarter.
bool LeaveUnpaired(const WaitingNotes& w, INT64 songEnd, INT64 last, LONG division,
                   std::array<INT64, SMF_SONG_TRACKS>& blockEnds) {
    for (size_t i = 0; i < w.notes.size(); ++i) {
        CSongEvent* note = w.notes[i];
        if (!note) continue;
        SongEventInfo unpaired = note->GetInfo();
        const INT64 end = UnpairedEnd(w, i, songEnd, last, division);
        const INT64 heard = end == SONG_TIME_ABSENT ? 0 : std::min(end, last) - unpaired.Time;
        unpaired.Duration = heard > 1 && heard <= INT64(INT32_MAX) ? LONG(heard) : 1;
        INT64& blockEnd = blockEnds[size_t(FIRST_CHANNEL_INDEX + (unpaired.Channel & 0x0F))];
        blockEnd = std::max(blockEnd, AddSongTime(unpaired.Time, unpaired.Duration));
        unpaired.Data3 = UNPAIRED_NOTE_OFF_VELOCITY;
        // It ends with the off that silenced it, in that off's place among the pedal messages.
        const bool endsThere = w.silenced[i] != WaitingNotes::kNotSilenced && unpaired.Duration == heard;
        CDataManager::SetPedalsBeforeOff(unpaired, endsThere ? w.silencedPedals[i] : 0);
        if (!note->SetInfo(unpaired, 1)) return false;
    }
    return true;
}

// The MIDI channels whose messages a chunk body holds (bit n: channel n);
// every channel when the body does not parse (the reading proper reports it).
WORD ChannelsOfChunk(SmfByteReader body) {
    constexpr WORD kAll = 0xFFFF;
    WORD channels = 0;
    BYTE running = 0;
    while (!body.AtEnd()) {
        DWORD delta = 0, length = 0;
        BYTE status = 0;
        if (!body.ReadVarLen(delta) || !body.ReadByte(status)) return kAll;
        if (status == midi::kSysEx || status == midi::kSysExContinue || status == midi::kMeta) {
            running = 0;
            if (status == midi::kMeta && !body.Skip(1)) return kAll;
            if (!body.ReadVarLen(length) || !body.Skip(length)) return kAll;
            continue;
        }
        size_t data = 0;
        if (status & 0x80) {
            if (status >= 0xF0) return kAll;
            running = status;
            data = 1;
        } else if (running == 0) {
            return kAll;
        }
        channels |= WORD(1u << (running & 0x0F));
        const BYTE type = running & 0xF0;
        const size_t size = type == midi::kProgramChange || type == midi::kChannelPressure ? 1 : 2;
        if (!body.Skip(size - (data ? 0 : 1))) return kAll;
    }
    return channels;
}

}  // namespace

// The 17 tracks being filled; they belong to the load until the song is replaced.
struct CDataManager::LoadContext {
    LoadContext() = default;
    LoadContext(const LoadContext&) = delete;
    LoadContext& operator=(const LoadContext&) = delete;
    ~LoadContext() {
        for (auto& events : Events)
            for (CSongEvent* e : events) DeleteEntry(e);
    }

    std::array<std::unique_ptr<CTrack>, SMF_SONG_TRACKS> Tracks;
    std::array<CBlock*, SMF_SONG_TRACKS> Blocks{};  // owned by their tracks
    // Each block's events in time order, owned here until the block takes
    // them all at once when the song is read.
    std::array<std::vector<CSongEvent*>, SMF_SONG_TRACKS> Events;
    std::array<INT64, SMF_SONG_TRACKS> BlockEnds{};
    LONG Division = SMF_SONG_DIVISION;
    const CMidiPortMap* PortMap = nullptr;  // the document's output ports; may be null
    bool HasSmpte = false;
    DWORD SmpteOffset = 0;
    DWORD SmpteSubframes = 0;
    // Channels whose messages come from one chunk only: their blocks get
    // their events in the chunk's order, so a note off pairs with its note as
    // it is read (the pairing of the whole block would give the same) and
    // only a note off without a note waiting for it becomes an event.
    WORD PairedOnArrival = 0;
    WaitingNotes Arriving;
    // The note offs of the other channels, until the pairing (addresses stay put).
    WaitingOffStore Offs;
    // The song's end: the last event (End of Track included) of its latest
    // chunk, where a note never let go stops sounding.
    INT64 SongEnd = 0;
};

// One chunk being read: its clock, its running status, the exclusive message
// still waiting for continuation packets, and (format 1) what names the
// chunk and which channels it uses.
struct CDataManager::StreamState {
    bool TrackChunk = false;  // a format-1 track chunk
    WORD FileTrack = 0;
    INT64 Time = 0;
    UINT64 Remainder = 0;  // re-timing remainder, carried so that truncation never builds up
    BYTE RunningStatus = 0;
    CSongEvent* OpenSysex = nullptr;  // placed in its block; its bytes so far in OpenBytes
    std::vector<BYTE> OpenBytes;
    bool OpenGrew = false;
    CString Name;
    WORD Channels = 0;  // bit n: the chunk holds a message of channel n
    // What a note off paired as it is read came after on its tick (a
    // channel paired so is read from this chunk alone).
    smfload::PedalTicks Pedals;
    // This chunk's events for each block, in the chunk's (time) order; owned
    // here until they join the block's events when the chunk is read.
    std::array<std::vector<CSongEvent*>, SMF_SONG_TRACKS> Placed;

    StreamState() = default;
    StreamState(const StreamState&) = delete;
    StreamState& operator=(const StreamState&) = delete;
    ~StreamState() {
        for (auto& events : Placed)
            for (CSongEvent* e : events) DeleteEntry(e);
    }
};

namespace {

// Gives the open exclusive message the bytes its continuation packets added.
bool CloseSysex(CDataManager::StreamState& s) {
    CSongEvent* event = s.OpenSysex;
    s.OpenSysex = nullptr;
    if (!event || !s.OpenGrew) return true;
    SongEventInfo info = event->GetInfo();
    info.Length = DWORD(s.OpenBytes.size());
    info.Bytes = s.OpenBytes.data();
    s.OpenGrew = false;
    return event->SetInfo(info, 1) != 0;
}

// A chunk's events join a block's: each goes after every event of the block
// of equal or earlier time, as inserting them one by one in time order would
// place them. Both lists are in time order, so this is one merge.
void JoinEvents(std::vector<CSongEvent*>& block, std::vector<CSongEvent*>& chunk) {
    if (chunk.empty()) return;
    if (block.empty()) {
        block.swap(chunk);  // the chunk's vector becomes the block's, without a copy
    } else if (TimeOf(block.back()) <= TimeOf(chunk.front())) {
        block.insert(block.end(), chunk.begin(), chunk.end());
    } else {
        std::vector<CSongEvent*> joined;
        joined.reserve(block.size() + chunk.size());
        std::merge(block.begin(), block.end(), chunk.begin(), chunk.end(), std::back_inserter(joined),
                   [](const CSongEvent* a, const CSongEvent* b) { return TimeOf(a) < TimeOf(b); });
        block.swap(joined);
    }
    chunk.clear();
}

bool SetTrackName(CTrack* track, const CString& name) {
    TrackInfo info = track->GetInfo();
    info.Name = name;
    return track->SetInfo(info, 1) != 0;
}

// Every note takes the first later note off of its channel and key, first in
// first out; a note without one ends where a synthesizer stops it
// (LeaveUnpaired). The taken offs are
// deleted and the list closes up; when it fails part way, the list still
// holds every event not deleted exactly once, for its owner to delete.
bool PairNotes(std::vector<CSongEvent*>& events, WaitingNotes& w, CDataManager::LoadContext& song, INT64 last) {
    w.Clear();
    size_t kept = 0;
    const auto failAt = [&](size_t i) {
        for (size_t j = i; j < events.size(); ++j) events[kept++] = events[j];
        events.resize(kept);
        return false;
    };
    PedalTicks pedals;
    for (size_t i = 0; i < events.size(); ++i) {
        CSongEvent* event = events[i];
        if (IsWaitingOff(event)) {
            // Ends the first waiting note of its key, or becomes an event of its own.
            const SongEventInfo off = OffRecord(OffOf(event));
            const BYTE before = pedals.Before(off);
            if (CSongEvent* note = w.Take(off, before)) {
                if (!TakeOff(note, off, before)) return failAt(i);
                continue;
            }
            CSongEvent* made = CSongEvent::NewShort(off);
            if (!made) return failAt(i);
            events[kept++] = made;
            continue;
        }
        const SongEventInfo& info = event->GetInfo();
        pedals.Count(info);
        if (info.Kind == MPEVENT_KIND_NOTE && info.Duration <= 0) {
            if (!w.Push(event)) return failAt(i);
        } else if (info.Kind == MPEVENT_KIND_NOTEOFF) {
            const BYTE before = pedals.Before(info);
            if (CSongEvent* note = w.Take(info, before)) {
                if (!TakeOff(note, info, before)) return failAt(i);
                delete event;
                continue;
            }
        }
        events[kept++] = event;
    }
    events.resize(kept);
    return LeaveUnpaired(w, song.SongEnd, last, song.Division, song.BlockEnds);
}

}  // namespace

namespace {

enum class Decoded { Channel, Other, Invalid };

// A channel message (with or without running status) into `info`. Other:
// the next byte starts an exclusive or meta event, or the body ended; nothing
// was read. Invalid: no status applies, or a status byte sits where a data
// byte belongs.
Decoded DecodeChannelMessage(SmfByteReader& in, BYTE& runningStatus, SongEventInfo& info) {
    BYTE status = 0;
    if (!in.PeekByte(status) || status == midi::kSysEx || status == midi::kSysExContinue || status == midi::kMeta)
        return Decoded::Other;
    in.ReadByte(status);
    BYTE first = 0;
    if (status & 0x80) {
        if (status >= 0xF0) return Decoded::Invalid;  // system common and real-time messages have no place in a file
        runningStatus = status;
        if (!in.ReadByte(first)) return Decoded::Invalid;
    } else {
        if (runningStatus == 0) return Decoded::Invalid;  // a data byte with no status to apply it to
        first = status;
        status = runningStatus;
    }
    if (first & 0x80) return Decoded::Invalid;  // a status byte where a data byte belongs

    info.Channel = status & 0x0F;
    info.Data1 = first;
    const BYTE type = status & 0xF0;
    if (type != midi::kProgramChange && type != midi::kChannelPressure) {
        if (!in.ReadByte(info.Data2) || (info.Data2 & 0x80)) return Decoded::Invalid;
    }
    switch (type) {
    case midi::kNoteOff: info.Kind = MPEVENT_KIND_NOTEOFF; break;
    case midi::kNoteOn:
        info.Kind = info.Data2 ? MPEVENT_KIND_NOTE : MPEVENT_KIND_NOTEOFF;
        if (!info.Data2) info.Data2 = 64;
        break;
    case midi::kKeyPressure: info.Kind = MPEVENT_KIND_KEYAFT; break;
    case midi::kControlChange: info.Kind = MPEVENT_KIND_CONTROL; break;
    case midi::kProgramChange: info.Kind = MPEVENT_KIND_PROGRAM; break;
    case midi::kChannelPressure: info.Kind = MPEVENT_KIND_CHANAFT; break;
    default: info.Kind = MPEVENT_KIND_PITCHBEND; break;
    }
    return Decoded::Channel;
}


}  // namespace

int CDataManager::ReadEvent(SmfByteReader& in, BYTE& runningStatus, CSongEvent** out) {
    *out = nullptr;
    SongEventInfo channelMessage;
    switch (DecodeChannelMessage(in, runningStatus, channelMessage)) {
    case Decoded::Channel:
        *out = CSongEvent::NewShort(channelMessage);
        return *out ? 1 : 0;
    case Decoded::Invalid:
        return 0;
    case Decoded::Other:
        break;
    }
    BYTE status = 0;
    if (!in.ReadByte(status)) return 0;

    if (status == midi::kSysEx || status == midi::kSysExContinue) {
        runningStatus = 0;  // exclusive messages cancel running status
        DWORD length = 0;
        const BYTE* bytes = nullptr;
        if (!in.ReadVarLen(length) || !in.ReadSpan(length, bytes)) return 0;
        *out = NewVariableEvent(status == midi::kSysEx ? MPEVENT_KIND_SYSEX : MPEVENT_KIND_SYSEX_CONT, bytes, length);
        return *out ? 1 : 0;
    }
    if (status == midi::kMeta) {
        runningStatus = 0;  // so do meta events
        BYTE type = 0;
        DWORD length = 0;
        const BYTE* bytes = nullptr;
        if (!in.ReadByte(type) || !in.ReadVarLen(length) || !in.ReadSpan(length, bytes)) return 0;
        if (type == midi::kMetaEndOfTrack) return 1;
        if (length == 0xFFFFFFFFu) return 0;  // the type byte would not fit the count
        // The event's data is the type followed by the meta's bytes, filled in place.
        std::unique_ptr<CSongEvent> event(new (std::nothrow) CSongEvent());
        SongEventInfo info;
        info.Kind = MPEVENT_KIND_META;
        if (!event || !event->SetInfo(info, 0) || !event->AllocData(length + 1)) return 0;
        BYTE* data = event->GetInfo().Bytes;
        data[0] = type;
        if (length) std::memcpy(data + 1, bytes, length);
        *out = event.release();
        return 1;
    }
    return 0;  // a channel message was decoded above
}

int CDataManager::PlaceEvent(CSongEvent* placed, LoadContext& song, StreamState& s) {
    std::unique_ptr<CSongEvent> event(placed);
    const SongEventInfo& info = event->GetInfo();
    int index = CONDUCTOR_INDEX;
    bool opensSysex = false;

    if (IsChannelKind(info.Kind)) {
        index = FIRST_CHANNEL_INDEX + info.Channel;
        s.Channels |= WORD(1u << info.Channel);  // (a note off that ended a waiting note never gets here)
    } else if (info.Kind == MPEVENT_KIND_SYSEX) {
        if (!CloseSysex(s)) return 0;
        index = FIRST_CHANNEL_INDEX;
        try {
            s.OpenBytes.assign(info.Bytes, info.Bytes + info.Length);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        opensSysex = !IsTerminatedSysex(s.OpenBytes);
    } else if (info.Kind == MPEVENT_KIND_SYSEX_CONT) {
        if (s.OpenSysex) {
            // A continuation packet of the message still open: its bytes join that message.
            try {
                s.OpenBytes.insert(s.OpenBytes.end(), info.Bytes, info.Bytes + info.Length);
            } catch (const std::bad_alloc&) {
                return 0;
            }
            s.OpenGrew = true;
            song.BlockEnds[FIRST_CHANNEL_INDEX] = std::max(song.BlockEnds[FIRST_CHANNEL_INDEX], info.Time);
            if (IsTerminatedSysex(s.OpenBytes) && !CloseSysex(s)) return 0;
            return 1;
        }
        index = FIRST_CHANNEL_INDEX;  // an escape: bytes sent as they are
    } else if (info.Kind == MPEVENT_KIND_META && info.Length > 0) {
        const BYTE* b = info.Bytes;
        const DWORD n = info.Length;
        if (s.TrackChunk && n == 5 && b[0] == midi::kMetaSequencer && b[1] == 0x43 && b[2] == 0x00 && b[3] == 0x01) {
            // The keyboard's port meta names the port of the file track.
            if (song.PortMap) {
                TrackInfo conductor = song.Tracks[CONDUCTOR_INDEX]->GetInfo();
                conductor.Port = song.PortMap->GetPortNumber(b[4], SMF_PORT_MASK);
                song.Tracks[CONDUCTOR_INDEX]->SetInfo(conductor, 1);
            }
            return 1;
        }
        if (n >= 3 && b[0] == midi::kMetaSequencer && b[1] == 0x43 && b[2] == 0x00) return 1;
        if (n == 6 && b[0] == midi::kMetaSmpteOffset) {
            song.HasSmpte = true;
            song.SmpteOffset = DWORD(b[1]) << 24 | DWORD(b[2]) << 16 | DWORD(b[3]) << 8 | DWORD(b[4]);
            song.SmpteSubframes = b[5];
            return 1;
        }
        if (s.TrackChunk && info.Time == 0 && b[0] == midi::kMetaTrackName) {
            const CString name(reinterpret_cast<const char*>(b + 1), int(n - 1));
            if (s.FileTrack == 0) {
                // The first track's name names the song: the conductor keeps it as an event too.
                if (n > 1 && !SetTrackName(song.Tracks[CONDUCTOR_INDEX].get(), name)) return 0;
            } else {
                // Another track's name goes to the channel track it fills, once the chunk is read.
                if (n > 1 && s.Name.IsEmpty()) s.Name = name;
                return 1;
            }
        }
        index = b[0] == midi::kMetaLyric ? FIRST_CHANNEL_INDEX : CONDUCTOR_INDEX;
    } else if (info.Kind != MPEVENT_KIND_META) {
        return 1;  // no other kind has a place in the song
    }

    s.Placed[size_t(index)].push_back(event.get());
    CSongEvent* inserted = event.release();
    song.BlockEnds[index] = std::max(song.BlockEnds[index], AddSongTime(info.Time, info.Duration));
    if (inserted->GetKind() == MPEVENT_KIND_NOTE && inserted->GetInfo().Duration <= 0 &&
        (song.PairedOnArrival >> inserted->GetInfo().Channel & 1) && !song.Arriving.Push(inserted))
        return 0;
    if (opensSysex) {
        s.OpenSysex = inserted;
        s.OpenGrew = false;
    }
    return 1;
}

int CDataManager::ReadStream(SmfByteReader body, LoadContext& song, StreamState& s) {
    while (!body.AtEnd()) {
        DWORD delta = 0;
        if (!body.ReadVarLen(delta)) return 0;
        const UINT64 scaled = UINT64(delta) * SMF_SONG_DIVISION + s.Remainder;
        s.Time += INT64(scaled / UINT64(song.Division));
        s.Remainder = scaled % UINT64(song.Division);
        // A channel message is decoded first: a note off that ends a waiting
        // note becomes that note's length without ever being an event.
        SongEventInfo message;
        const Decoded decoded = DecodeChannelMessage(body, s.RunningStatus, message);
        if (decoded == Decoded::Invalid) return 0;
        if (decoded == Decoded::Channel) {
            message.Time = s.Time;
            if (message.Kind == MPEVENT_KIND_NOTEOFF) {
                const int index = FIRST_CHANNEL_INDEX + message.Channel;
                if (!(song.PairedOnArrival >> message.Channel & 1)) {
                    // Placed as PlaceEvent places a note off, as a record until the pairing.
                    s.Channels |= WORD(1u << message.Channel);
                    WaitingOff* off = song.Offs.Add(WaitingOff{message.Time, message.Channel, message.Data1, message.Data2});
                    s.Placed[size_t(index)].push_back(MarkOff(off));
                    song.BlockEnds[index] = std::max(song.BlockEnds[index], AddSongTime(message.Time, 0));
                    continue;
                }
                const BYTE pedals = s.Pedals.Before(message);
                if (CSongEvent* note = song.Arriving.Take(message, pedals)) {
                    s.Channels |= WORD(1u << message.Channel);
                    if (!TakeOff(note, message, pedals)) return 0;
                    song.BlockEnds[index] = std::max(song.BlockEnds[index], message.Time);
                    continue;
                }
            }
            s.Pedals.Count(message);
            CSongEvent* event = CSongEvent::NewShort(message);
            if (!event || !PlaceEvent(event, song, s)) return 0;
            continue;
        }
        CSongEvent* event = nullptr;
        if (!ReadEvent(body, s.RunningStatus, &event)) return 0;
        if (!event) continue;  // End of Track
        event->SetTime(s.Time);
        if (!PlaceEvent(event, song, s)) return 0;
    }
    if (!CloseSysex(s)) return 0;
    // The chunk ends at its last event (the End of Track's time counted too).
    song.SongEnd = std::max(song.SongEnd, s.Time);
    for (size_t i = 0; i < song.Events.size(); ++i) JoinEvents(song.Events[i], s.Placed[i]);
    return 1;
}

int CDataManager::ReadEventStream(SmfByteReader body, LoadContext& song) {
    StreamState stream;
    return ReadStream(body, song, stream);
}

int CDataManager::ReadTrackChunk(WORD fileTrack, SmfByteReader body, LoadContext& song) {
    StreamState stream;
    stream.TrackChunk = true;
    stream.FileTrack = fileTrack;
    if (!ReadStream(body, song, stream)) return 0;
    // A track of one channel lends its name to that channel's track, unless
    // an earlier file track already did.
    const WORD channels = stream.Channels;
    if (stream.Name.IsEmpty() || channels == 0 || (channels & (channels - 1)) != 0) return 1;
    int channel = 0;
    while (!(channels & (1u << channel))) ++channel;
    CTrack* track = song.Tracks[FIRST_CHANNEL_INDEX + channel].get();
    if (track->GetInfo().Name.IsEmpty() && !SetTrackName(track, stream.Name)) return 0;
    return 1;
}

int CDataManager::Load(const BYTE* data, DWORD length, SmfLayout* layoutOut) {
    SmfLayout scratch;
    SmfLayout& layout = layoutOut ? *layoutOut : scratch;
    layout = SmfLayout();
    layout.TotalLength = length;
    if (!m_pDoc || !data || length <= SMF_HEADER_SIZE) return 0;

    // Header: "MThd" somewhere in the first 1024 bytes.
    size_t header = 0;
    bool found = false;
    for (; header < SMF_HEADER_SEARCH_LIMIT && header + SMF_HEADER_SIZE <= length; ++header) {
        if (IdAt(data, header, "MThd")) {
            found = true;
            break;
        }
    }
    if (!found) return 0;
    SmfByteReader head(data + header + 4, SMF_HEADER_SIZE - 4);
    WORD division = 0;
    head.ReadU32BE(layout.HeaderLength);
    head.ReadU16BE(layout.Format);
    head.ReadU16BE(layout.TrackCount);
    head.ReadU16BE(division);
    layout.HeaderOffset = DWORD(header);
    layout.Division = division;
    if (layout.Format == 0 ? layout.TrackCount != 1 : layout.Format != 1 || layout.TrackCount < 1) return 0;
    // 0 ticks per quarter note cannot be re-timed; the high bit means SMPTE frames,
    // which have no fixed relation to quarter notes without the tempo.
    if (division == 0 || (division & 0x8000)) return 0;

    // Track chunks: each found by scanning, skipping whatever lies between them.
    std::vector<ChunkSpan> chunks;
    size_t pos = header + SMF_HEADER_SIZE;
    try {
        chunks.reserve(layout.TrackCount);
        for (int i = 0; i < layout.TrackCount; ++i) {
            ChunkSpan chunk;
            if (!FindChunk(data, length, pos, "MTrk", &chunk)) return 0;
            chunks.push_back(chunk);
            pos = ChunkEnd(chunk);
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    layout.FirstTrackOffset = DWORD(chunks[0].Offset);
    layout.FirstTrackLength = chunks[0].Length;

    // The ZQ chunks after the track chunks: each taken at its first occurrence.
    ChunkSpan info{0, 0}, karaoke{0, 0};
    while (pos <= length && length - pos >= SMF_CHUNK_HEAD_SIZE && !(info.Offset && karaoke.Offset)) {
        ChunkSpan* slot = nullptr;
        if (!info.Offset && IdAt(data, pos, "ZQIH")) slot = &info;
        if (!karaoke.Offset && IdAt(data, pos, "ZQKM")) slot = &karaoke;
        if (!slot) {
            ++pos;
            continue;
        }
        *slot = ChunkSpan{pos, ReadU32At(data, pos + 4)};
        pos = ChunkEnd(*slot);
    }
    layout.InfoChunkOffset = DWORD(info.Offset);
    layout.InfoChunkLength = info.Length;
    layout.KaraokeChunkOffset = DWORD(karaoke.Offset);
    layout.KaraokeChunkLength = karaoke.Length;
    const LONG kind = layout.Format == 1                   ? FILE_KIND_SMF1
                      : (info.Offset && karaoke.Offset) ? FILE_KIND_SMF0_ZQ
                                                        : FILE_KIND_SMF0;
    layout.Kind = kind;

    try {
        LoadContext song;
        song.Division = division;
        song.PortMap = m_pDoc->GetOutputPortMap();
        const LONG port = song.PortMap ? song.PortMap->GetPortNumber(0, SMF_PORT_MASK) : 0;
        for (int i = 0; i < SMF_SONG_TRACKS; ++i) {
            song.Tracks[i].reset(new CTrack());
            TrackInfo trackInfo;
            trackInfo.Port = port;
            trackInfo.Channel = i == CONDUCTOR_INDEX ? 0 : (i - FIRST_CHANNEL_INDEX) & 15;
            trackInfo.Number = i;
            trackInfo.Transposable = i != CONDUCTOR_INDEX && trackInfo.Channel == midi::kDrumChannel ? 0 : 1;
            song.Tracks[i]->SetInfo(trackInfo, 1);

            // A new block starts at 0 with its defaults; its name and end are
            // set once, when its events are in.
            std::unique_ptr<CBlock> block(new CBlock());
            if (!song.Tracks[i]->AddBlock(block.get())) return 0;
            song.Blocks[i] = block.release();
            song.BlockEnds[i] = NEW_BLOCK_END;
        }

        // Which channels one chunk alone plays.
        std::vector<SmfByteReader> bodies;
        if (kind == FILE_KIND_SMF1) {
            for (const ChunkSpan& chunk : chunks) bodies.push_back(BodyOf(data, length, chunk));
        } else {
            bodies.push_back(BodyOf(data, length, chunks[0]));
            if (kind == FILE_KIND_SMF0_ZQ) {
                bodies.push_back(BodyOf(data, length, info));
                bodies.push_back(BodyOf(data, length, karaoke));
            }
        }
        WORD once = 0, twice = 0;
        for (const SmfByteReader& body : bodies) {
            const WORD channels = bodies.size() == 1 ? WORD(0xFFFF) : ChannelsOfChunk(body);
            twice |= once & channels;
            once |= channels;
        }
        song.PairedOnArrival = WORD(~twice);

        if (kind == FILE_KIND_SMF1) {
            for (size_t i = 0; i < chunks.size(); ++i)
                if (!ReadTrackChunk(WORD(i), BodyOf(data, length, chunks[i]), song)) return 0;
        } else {
            if (!ReadEventStream(BodyOf(data, length, chunks[0]), song)) return 0;
            if (kind == FILE_KIND_SMF0_ZQ) {
                if (!ReadEventStream(BodyOf(data, length, info), song)) return 0;
                if (!ReadEventStream(BodyOf(data, length, karaoke), song)) return 0;
            }
        }

        // Every event and every note off is read: a block's end is its song's reach.
        for (INT64 end : song.BlockEnds)
            if (end > m_LastSongTime) return 0;

        // A note never let go sounds on no further than the song can reach.
        if (!LeaveUnpaired(song.Arriving, song.SongEnd, m_LastSongTime, song.Division, song.BlockEnds)) return 0;
        WaitingNotes waiting;
        for (int i = 0; i < SMF_SONG_TRACKS; ++i) {
            // A channel paired on arrival has no note left to pair.
            const bool paired = i >= FIRST_CHANNEL_INDEX && (song.PairedOnArrival >> (i - FIRST_CHANNEL_INDEX) & 1);
            if (!paired && !PairNotes(song.Events[i], waiting, song, m_LastSongTime)) return 0;
            if (!song.Blocks[i]->AppendEvents(song.Events[i])) return 0;
            song.Events[i].clear();  // the block's now
            BlockInfo blockInfo;
            blockInfo.End = song.BlockEnds[i];
            blockInfo.Name = BlockName(i);
            song.Blocks[i]->SetInfo(blockInfo, 1);
        }
        // A format-1 file without anything for the first channel's track leaves it out.
        if (kind == FILE_KIND_SMF1 && song.Blocks[FIRST_CHANNEL_INDEX]->GetEventCount() == 0)
            song.Tracks[FIRST_CHANNEL_INDEX].reset();

        CTrackArray tracks;
        tracks.SetSize(SMF_SONG_TRACKS);
        int count = 0;
        for (auto& track : song.Tracks)
            if (track) tracks.SetAt(count++, track.release());
        tracks.SetSize(count);
        if (!m_pDoc->ReplaceSong(tracks)) {
            for (int i = 0; i < tracks.GetSize(); ++i) delete tracks.GetAt(i);
            return 0;
        }
        m_pDoc->SetFileKind(kind);
        m_SmpteOffset = song.HasSmpte ? song.SmpteOffset : 0;
        m_SmpteSubframes = song.HasSmpte ? song.SmpteSubframes : 0;
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
