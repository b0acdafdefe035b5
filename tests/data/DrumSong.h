#pragma once
// Drum songs built in code for the drum scripts' tests: hits on channel 10,
// a tempo and a meter at tick 0, 480 ticks per quarter; the drum note sets of
// the targets (tests/fixtures/drum_note_sets.txt) and the set each drum
// script deletes.
#include <algorithm>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/AlgorithmTable.h"
#include "data/FilledVoiceTables.h"
#include "data/VoiceAddressTable.h"
#include "tests/SmfBuild.h"
#include "TestPaths.h"

namespace drumsong {

using smfbuild::Bytes;

constexpr int kChannel = 9;  // MIDI channel 10
constexpr DWORD kBeat = 480;

struct Hit {
    DWORD time;
    BYTE key;
    BYTE velocity = 100;
    DWORD length = 60;
};

// Format 0, one track: tempo and meter at 0, then the hits (a note-off
// before a note-on of the same tick).
inline Bytes Song(const std::vector<Hit>& hits, int bpm = 120, BYTE numerator = 4, BYTE denominatorPower = 2) {
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, smfbuild::TempoBpm(bpm)});
    events.push_back({0, smfbuild::kSetUpRank, {0xFF, 0x58, 0x04, numerator, denominatorPower, 24, 8}});
    for (const Hit& h : hits) smfbuild::AddNotes(events, {{h.time, h.key, h.velocity, h.length}}, kChannel);
    return smfbuild::Format0(std::move(events));
}

// A note on every key 0..127, key k at tick 240 k.
inline std::vector<Hit> KeyPerTick() {
    std::vector<Hit> hits;
    for (int k = 0; k < 128; ++k) hits.push_back({DWORD(240 * k), BYTE(k), 100, 60});
    return hits;
}

// The five drum note sets by name ("T0".."T4").
inline std::map<std::string, std::set<int>> NoteSets() {
    std::map<std::string, std::set<int>> sets;
    std::ifstream in(testpaths::Fixtures() + "/drum_note_sets.txt");
    for (std::string line; std::getline(in, line);) {
        const size_t bar = line.find('|');
        if (line.empty() || line[0] == '#' || bar == std::string::npos) continue;
        std::set<int>& keys = sets[line.substr(0, bar)];
        std::istringstream items(line.substr(bar + 1));
        for (std::string item; std::getline(items, item, ',');) {
            if (item.empty()) continue;
            const size_t dash = item.find('-');
            const int low = std::stoi(item.substr(0, dash));
            const int high = dash == std::string::npos ? low : std::stoi(item.substr(dash + 1));
            for (int k = low; k <= high; ++k) keys.insert(k);
        }
    }
    return sets;
}

// A drum script, the set its rows carry and the program of its first row's kit.
struct DrumScript {
    const char* name;
    const char* noteSet;
    BYTE program;
};

// Every script a drum-kit row of the algorithm table runs, by name, with its
// first row's note set (the first of T0..T4 with those notes) and kit.
inline const std::vector<DrumScript>& DrumScripts() {
    static std::deque<std::string> texts;  // the names' storage, for the program's life
    static const std::vector<DrumScript> scripts = [] {
        FillVoiceTables();
        std::vector<DrumScript> out;
        for (int row = 0; row < kFirstGroupRow; ++row) {
            const AlgorithmEntry& e = AlgorithmTable[row];
            if (e.voiceIndex < 0 || e.voiceIndex >= kVoiceCount ||
                VoiceAddressTable[e.voiceIndex].bankMsb != kDrumKitBankMsb)
                continue;
            const std::string name = e.algorithmId.str();
            if (std::any_of(out.begin(), out.end(), [&](const DrumScript& d) { return name == d.name; })) continue;
            int set = 0;
            while (set + 1 < kDrumNoteSetCount && DrumNoteSets[set] != e.drumNotes) ++set;
            texts.push_back(name);
            const char* own = texts.back().c_str();
            texts.push_back("T" + std::to_string(set));
            out.push_back({own, texts.back().c_str(), VoiceAddressTable[e.voiceIndex].program});
        }
        std::sort(out.begin(), out.end(), [](const DrumScript& a, const DrumScript& b) { return std::string(a.name) < b.name; });
        return out;
    }();
    return scripts;
}

// The hi-hat opening steps' keys (edge 00 .. 99) of the kits and of the brush kit.
constexpr int kKitStepKey = 100;
constexpr int kBrushStepKey = 42;

}  // namespace drumsong
