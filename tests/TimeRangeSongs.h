#pragma once
// Small songs at the edges of the times the engine can take, for the window's
// open and for the core: the engine counts 480 ticks per quarter note and
// writes its songs at 960 per quarter note, where a time holds 32 bits and a
// delta time at most 0x0FFFFFFF ticks. Each song plays channel 0 (a piano)
// from tick 0.
#include <string>
#include <utility>
#include <vector>

#include "tests/SmfBuild.h"

namespace timerange {

using smfbuild::Bytes;

constexpr DWORD kLargestDelta = 0x0FFFFFFF;
// The largest even delta. The engine counts half the ticks of its output
// and rounds an odd time down, which lengthens the delta after it by one:
// an output of deltas of kLargestDelta at odd times cannot be written.
constexpr DWORD kLongDelta = kLargestDelta - 1;

// One event after the previous one.
struct Step {
    DWORD delta;
    Bytes event;
};

// A track chunk body of the steps, closed by the end of track.
inline Bytes StepTrack(const std::vector<Step>& steps) {
    Bytes body;
    for (const Step& s : steps) body = smfbuild::Cat({body, smfbuild::At(s.delta, s.event)});
    return smfbuild::Cat({body, smfbuild::kEot});
}

inline Bytes NoteOn(BYTE key) { return {0x90, key, 100}; }
inline Bytes NoteOff(BYTE key) { return {0x80, key, 0}; }
inline const Bytes kPiano = {0xC0, 0x00};

// The piano's set-up a bar (four quarters of `division`) in, so that the
// window adds no lead-in, then notes of key 60, 62, 64, ... each `length`
// ticks long, the next one starting `gaps[i]` ticks after the last one ended.
inline std::vector<Step> Notes(WORD division, DWORD length, const std::vector<DWORD>& gaps) {
    std::vector<Step> steps{{4u * division, kPiano}, {0, NoteOn(60)}, {length, NoteOff(60)}};
    BYTE key = 60;
    for (DWORD gap : gaps) {
        key = BYTE(key >= 84 ? 60 : key + 2);
        steps.push_back({gap, NoteOn(key)});
        steps.push_back({length, NoteOff(key)});
    }
    return steps;
}

inline Bytes Format0(WORD division, const std::vector<Step>& steps) {
    return smfbuild::Cat({smfbuild::Header(0, 1, division), smfbuild::Chunk("MTrk", StepTrack(steps))});
}

// The conductor's tempo, then the piano's own track.
inline Bytes Format1(WORD division, const std::vector<Step>& steps) {
    return smfbuild::Cat({smfbuild::Header(1, 2, division),
                          smfbuild::Chunk("MTrk", StepTrack({{0, smfbuild::kTempo120}})),
                          smfbuild::Chunk("MTrk", StepTrack(steps))});
}

// A song and what becomes of it.
struct RangeSong {
    const char* what;
    Bytes bytes;
    bool opens;               // in the window
    const char* coreMessage;  // the core's failure message; null when it converts
};

inline std::vector<RangeSong> RangeSongs() {
    const char* const kLoadError = "Data Load Error!!";
    const char* const kSaveError = "Data Save Error!!";
    const auto times = [](size_t n, DWORD gap) { return std::vector<DWORD>(n, gap); };
    // At 1 tick a quarter, 40 notes 250,000 quarters apart: 9,750,005
    // quarters, past 2^32 engine ticks (8,947,848.5 quarters), while no
    // delta time is too long for the engine's output.
    const std::vector<Step> farApart = Notes(1, 1, times(39, 249999));
    // At 960 ticks a quarter, a note from 15 long deltas in (inside the
    // written range) to 16 (past it, by about 11,000 ticks).
    std::vector<Step> heldAcross = Notes(960, 480, times(14, kLongDelta));
    heldAcross.push_back({kLongDelta, NoteOn(72)});
    heldAcross.push_back({kLongDelta, NoteOff(72)});
    return {
        {"40 notes 250,000 quarters apart at 1 tick a quarter", Format0(1, farApart), false, kLoadError},
        {"15 largest deltas at 96 ticks a quarter", Format1(96, Notes(96, 1, times(15, kLargestDelta))), false,
         kLoadError},
        {"33 long deltas at 960 ticks a quarter", Format0(960, Notes(960, 2, times(33, kLongDelta))), false,
         kLoadError},
        {"a note held from inside the range to past it", Format1(960, heldAcross), false, kLoadError},
        {"one largest delta at 480 ticks a quarter", Format1(480, Notes(480, 480, {kLargestDelta})), false,
         kSaveError},
        {"SMPTE: 25 frames of 40 ticks", Format1(0xE728, Notes(960, 480, {960})), false, kLoadError},
        {"SMPTE: 30 frames of 80 ticks, format 0", Format0(0xE250, Notes(960, 480, {960})), false, kLoadError},
        // Just inside: the last note ends 279,620 quarters in (the most
        // whose 960 ticks each a delta time holds), or 0x0FFFFFFF ticks.
        {"at 1 tick a quarter, the last note ending 279,620 quarters in", Format1(1, Notes(1, 1, {139806, 139807})),
         true, nullptr},
        {"at 960 ticks a quarter, the last note ending 0x0FFFFFFF ticks in",
         Format0(960, Notes(960, 480, {kLargestDelta - 4800})), true, nullptr},
        {"one largest delta at 1920 ticks a quarter", Format1(1920, Notes(1920, 480, {kLargestDelta})), true,
         nullptr},
        // Inside as read, but the lead-in the window puts before a song
        // that starts at once moves its end past the output's reach.
        {"at 960 ticks a quarter, from tick 0 to 0x0FFFFFFF ticks in",
         Format1(960, {{0, kPiano}, {0, NoteOn(60)}, {480, NoteOff(60)}, {kLargestDelta - 960, NoteOn(62)},
                       {480, NoteOff(62)}}),
         false, nullptr},
        // Inside the engine's own count of 480 a quarter, past the 32-bit
        // times of the written song.
        {"31 long deltas at 960 ticks a quarter", Format1(960, Notes(960, 480, times(31, kLongDelta))), false,
         kLoadError},
    };
}

}  // namespace timerange
