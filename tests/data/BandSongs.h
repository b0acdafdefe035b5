#pragma once
// The band songs the scripts are judged on beside the corpus: General MIDI
// arrangements of a game's music set (basses, clean and overdriven guitars,
// brass, saxes, strings, organ, drums), installed with the test dependencies
// and found in one folder, VEXA_BAND_SONGS (the build's cache variable of that
// name; the system's folder of the package by default). The songs are never
// copied into the checkout. Also what a song says about a channel's voice.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/CorpusFiles.h"
#include "tests/driver/PhrasorCoreSmf.h"

#ifndef VEXA_BAND_SONGS
#error "VEXA_BAND_SONGS names the folder of the band songs"
#endif

namespace bandsongs {

inline std::string Folder() { return VEXA_BAND_SONGS; }

// Every ".mid" file of the folder, sorted; none when the folder is not there.
inline std::vector<std::filesystem::path> Files() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (!std::filesystem::is_directory(Folder(), error)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), error))
        if (entry.path().extension() == ".mid") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A voice as a synthesizer selects it: the bank registers (controllers 0 and
// 32, zero until set) taken by each program change.
struct Voice {
    int msb = 0, lsb = 0, program = 0;
    bool operator==(const Voice& o) const { return msb == o.msb && lsb == o.lsb && program == o.program; }
    bool operator!=(const Voice& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& s, const Voice& v) {
    return s << v.msb << "/" << v.lsb << "/" << v.program;
}

// The voice in force on a channel once every event up to `tick` (inclusive)
// has sounded.
inline Voice VoiceAt(const phrasorcoretest::Smf& smf, int channel, DWORD tick) {
    Voice now;
    int msb = 0, lsb = 0;
    for (const phrasorcoretest::SmfEvent& e : smf.events) {
        if (e.time > tick) break;
        if (e.Channel() != channel) continue;
        if (e.Kind() == 0xB0 && e.data1 == 0) msb = e.data2;
        if (e.Kind() == 0xB0 && e.data1 == 32) lsb = e.data2;
        if (e.Kind() == 0xC0) now = {msb, lsb, e.data1};
    }
    return now;
}

// Each note-on of a channel with the voice it plays, in file order.
struct StruckNote {
    DWORD time;
    int key;
    Voice voice;
};

inline std::vector<StruckNote> StruckNotes(const phrasorcoretest::Smf& smf, int channel) {
    std::vector<StruckNote> out;
    Voice now;
    int msb = 0, lsb = 0;
    for (const phrasorcoretest::SmfEvent& e : smf.events) {
        if (e.Channel() != channel) continue;
        if (e.Kind() == 0xB0 && e.data1 == 0) msb = e.data2;
        if (e.Kind() == 0xB0 && e.data1 == 32) lsb = e.data2;
        if (e.Kind() == 0xC0) now = {msb, lsb, e.data1};
        if (e.IsNoteOn()) out.push_back({e.time, e.data1, now});
    }
    return out;
}

// The General MIDI program (0..127) a channel's first note plays.
inline int FirstNoteProgram(const phrasorcoretest::Smf& smf, int channel) {
    int program = 0;
    for (const phrasorcoretest::SmfEvent& e : smf.events) {
        if (e.Channel() != channel) continue;
        if (e.Kind() == 0xC0) program = e.data1;
        if (e.IsNoteOn()) break;
    }
    return program;
}

// The General MIDI families the guitar and bass scripts serve.
inline bool IsGuitarProgram(int program) { return program >= 24 && program <= 31; }
inline bool IsBassProgram(int program) { return program >= 32 && program <= 39; }

constexpr int kDrumChannel = 9;

// A part of a band song: the song's file name and bytes, the channel and
// the program its first note plays.
struct Part {
    std::string song;
    phrasorcoretest::Bytes bytes;
    int channel;
    int program;
};

// The parts of every band song whose channel's first program `serves`
// (the drum channel left out).
template <class Serves>
std::vector<Part> Parts(Serves serves) {
    std::vector<Part> parts;
    for (const std::filesystem::path& file : Files()) {
        const std::string text = corpustest::FileBytes(file);
        const phrasorcoretest::Bytes bytes(text.begin(), text.end());
        const phrasorcoretest::Smf smf = phrasorcoretest::ReadSmf(bytes);
        for (int ch : phrasorcoretest::ChannelsWithNotes(smf)) {
            const int program = FirstNoteProgram(smf, ch);
            if (ch != kDrumChannel && serves(program)) parts.push_back({file.filename().string(), bytes, ch, program});
        }
    }
    return parts;
}

// The drum parts (channel 10) of every band song.
inline std::vector<Part> DrumParts() {
    std::vector<Part> parts;
    for (const std::filesystem::path& file : Files()) {
        const std::string text = corpustest::FileBytes(file);
        const phrasorcoretest::Bytes bytes(text.begin(), text.end());
        if (!phrasorcoretest::NotesOf(phrasorcoretest::ReadSmf(bytes), kDrumChannel).empty())
            parts.push_back({file.filename().string(), bytes, kDrumChannel, 0});
    }
    return parts;
}

}  // namespace bandsongs
