#pragma once
// Standard MIDI File bytes built in code: the pieces every reader and writer
// test puts its songs together from. Plain bytes only, so that any test
// folder can use them without compiling a reader.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Types.h"

namespace smfbuild {

using Bytes = std::vector<BYTE>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes U32(DWORD v) { return {BYTE(v >> 24), BYTE(v >> 16), BYTE(v >> 8), BYTE(v)}; }

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Bytes Header(WORD format, WORD tracks, WORD division) {
    return Cat({Text("MThd"), U32(6), {BYTE(format >> 8), BYTE(format), BYTE(tracks >> 8), BYTE(tracks),
                                       BYTE(division >> 8), BYTE(division)}});
}

inline Bytes Chunk(const char* id, const Bytes& body) { return Cat({Text(id), U32(DWORD(body.size())), body}); }

inline const Bytes kEot = {0x00, 0xFF, 0x2F, 0x00};

// A delta time or length in the file's variable-length form.
inline Bytes VarLen(DWORD v) {
    Bytes out{BYTE(v & 0x7F)};
    while (v >>= 7) out.insert(out.begin(), BYTE(0x80 | (v & 0x7F)));
    return out;
}

// An event's bytes after its delta time.
inline Bytes At(DWORD delta, const Bytes& event) { return Cat({VarLen(delta), event}); }

// An event of a track being built: its tick, its rank among the events of
// that tick, its bytes (status included).
struct TimedEvent {
    DWORD time;
    int order;
    Bytes bytes;
};

// The body of a track holding the events in time order (at one tick by rank,
// else as given), with their delta times and the end of track.
inline Bytes TimedTrack(std::vector<TimedEvent> events) {
    std::stable_sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) {
        return std::tie(a.time, a.order) < std::tie(b.time, b.order);
    });
    Bytes track;
    DWORD now = 0;
    for (const TimedEvent& e : events) {
        const Bytes delta = VarLen(e.time - now);
        track.insert(track.end(), delta.begin(), delta.end());
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
        now = e.time;
    }
    track.insert(track.end(), kEot.begin(), kEot.end());
    return track;
}

// A tempo meta event: status, type, length and the microseconds a quarter lasts.
inline Bytes Tempo(DWORD microsPerQuarter) {
    return {0xFF, 0x51, 0x03, BYTE(microsPerQuarter >> 16), BYTE(microsPerQuarter >> 8), BYTE(microsPerQuarter)};
}

// The tempo of 120 quarters a minute (500000 microseconds a quarter), the
// tempo of a song that sets none.
inline const Bytes kTempo120 = Tempo(500000);

// A tempo meta event for whole beats (quarters) a minute.
inline Bytes TempoBpm(int bpm) { return Tempo(DWORD(60000000 / bpm)); }

// The body of a conductor track holding only a tempo at tick 0.
inline Bytes TempoTrack(const Bytes& tempo = kTempo120) { return TimedTrack({{0, 0, tempo}}); }

// A note of a song being built, in ticks of the song.
struct SongNote {
    DWORD start;
    int key;
    int velocity;
    DWORD length;
};

// Ranks of the events of one tick: a song's set-up first, then every note-off,
// then controllers and bends, then every note-on (a key struck again ends
// before it sounds anew).
constexpr int kSetUpRank = 0, kNoteOffRank = 1, kControlRank = 2, kNoteOnRank = 3;

// Adds the note-on and note-off of each note on `channel`; a note-off carries
// `offVelocity`.
inline void AddNotes(std::vector<TimedEvent>& events, const std::vector<SongNote>& notes, int channel = 0,
                     BYTE offVelocity = 0) {
    for (const SongNote& n : notes) {
        events.push_back({n.start, kNoteOnRank, {BYTE(0x90 | (channel & 0x0F)), BYTE(n.key), BYTE(n.velocity)}});
        events.push_back({n.start + n.length, kNoteOffRank, {BYTE(0x80 | (channel & 0x0F)), BYTE(n.key), offVelocity}});
    }
}

// Ranks after a tick's note-ons: the note-off of a strike of no length, then a
// key struck again once that strike has ended.
constexpr int kNoLengthOffRank = kNoteOnRank + 1, kStruckAgainRank = kNoteOnRank + 2;

// A key struck twice on one tick, as recorded tracks often have it: a strike
// of no length at `firstVelocity` (note-on, note-off), then the note itself,
// all on the note's tick.
inline void AddTwiceStruck(std::vector<TimedEvent>& events, const SongNote& n, int firstVelocity, int channel = 0) {
    const BYTE on = BYTE(0x90 | (channel & 0x0F)), off = BYTE(0x80 | (channel & 0x0F));
    events.push_back({n.start, kNoteOnRank, {on, BYTE(n.key), BYTE(firstVelocity)}});
    events.push_back({n.start, kNoLengthOffRank, {off, BYTE(n.key), 0}});
    events.push_back({n.start, kStruckAgainRank, {on, BYTE(n.key), BYTE(n.velocity)}});
    events.push_back({n.start + n.length, kNoteOffRank, {off, BYTE(n.key), 0}});
}

// A format-0 song: one track holding the events.
inline Bytes Format0(std::vector<TimedEvent> events, WORD division = 480) {
    return Cat({Header(0, 1, division), Chunk("MTrk", TimedTrack(std::move(events)))});
}

// A format-1 song: the conductor track holding `conductor` (the tempo of 120
// unless given), then a track holding each list of events.
inline Bytes Format1(const std::vector<std::vector<TimedEvent>>& tracks,
                     std::vector<TimedEvent> conductor = {{0, kSetUpRank, kTempo120}}, WORD division = 480) {
    Bytes song = Cat({Header(1, WORD(1 + tracks.size()), division), Chunk("MTrk", TimedTrack(std::move(conductor)))});
    for (const std::vector<TimedEvent>& track : tracks) song = Cat({song, Chunk("MTrk", TimedTrack(track))});
    return song;
}

}  // namespace smfbuild
