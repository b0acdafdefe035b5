// A very short guitar note and a held note of its key struck on its end (a
// flam, or the glitch a pickup's pitch tracking leaves before a held note):
// the guitars lengthen a very short note to their shortest length, and that
// length must never carry it over the next strike of its key. A synthesizer
// with one voice per key and channel ends the held note at the lengthened
// note's off, so the held note is judged as it sounds: its key heard from its
// start to its end, on the part's channel or its strings' channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "HeldNotes.h"
#include "tests/SmfBuild.h"

namespace shortnotetest {

using heldnotes::HeldNote;
using phrasorcoretest::Bytes;

// How a short note meets what follows it (song ticks from the bar; `d` the
// division, `s` the short length, the short note on `key`, at 0 unless said;
// a held note lasts a beat).
enum class Shape {
    Flam,          // the held note struck on the short note's key at its end
    RunBack,       // a quick slide run up a whole tone whose last note is short,
                   // then the run's first key struck at its end
    RunOn,         // the same run, then its last key struck at its end
    Leap,          // a leap of an octave a quarter grouping time (the guitars
                   // group by 240 at 480) after the short note's end: a
                   // position change, a fret noise on the short note's key
    StrokeOnKey,   // a chord on the second beat (a down stroke) whose lowest
                   // key is the short note's, half a grouping time after the
                   // short note's end
};

struct Phrase {
    std::vector<smfbuild::SongNote> notes;
    std::vector<HeldNote> held;
};

Phrase PhraseOf(Shape shape, DWORD at, WORD d, DWORD s, int key) {
    Phrase p;
    const DWORD quick = d / 4;
    auto note = [&](DWORD start, int k, int velocity, DWORD length, bool held) {
        p.notes.push_back({at + start, k, velocity, length});
        if (held) p.held.push_back({at + start, k, length, "after a " + std::to_string(s) + "-tick note"});
    };
    switch (shape) {
        case Shape::Flam:
            note(0, key, 70, s, false);
            note(s, key, 90, d, true);
            break;
        case Shape::RunBack:
        case Shape::RunOn:
            note(0, key, 90, quick, false);
            note(quick, key + 1, 90, quick, false);
            note(2 * quick, key + 2, 90, s, false);
            note(2 * quick + s, shape == Shape::RunBack ? key : key + 2, 90, d, true);
            break;
        case Shape::Leap:
            note(0, key, 70, s, false);
            note(s + d / 8, key + 12, 90, d, true);
            break;
        case Shape::StrokeOnKey:
            note(d - d / 4 - s, key, 70, s, false);
            for (int k : {0, 7, 12, 16}) note(d, key + k, 100, d, true);
            break;
    }
    return p;
}

// A song at `division` of the phrase `shape` with each short length (song
// ticks) from 1 up to 12 ticks at 480 a beat (past the guitars' shortest
// length, 10), each played `repeats` times, a phrase a bar, after a bar's
// lead-in; the held notes to judge.
struct ShortSong {
    Bytes bytes;
    std::vector<HeldNote> held;
};

ShortSong SongOf(Shape shape, WORD division, int key, int repeats) {
    ShortSong song;
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, 25}});
    std::vector<smfbuild::SongNote> notes;
    const DWORD longest = std::max<DWORD>(DWORD(12) * division / 480 + 1, 3);
    DWORD bar = 1;
    for (DWORD length = 1; length <= longest; ++length)
        for (int r = 0; r < repeats; ++r) {
            const Phrase p = PhraseOf(shape, bar++ * 4 * division, division, length, key);
            notes.insert(notes.end(), p.notes.begin(), p.notes.end());
            song.held.insert(song.held.end(), p.held.begin(), p.held.end());
        }
    smfbuild::AddNotes(events, notes, 0, 64);
    song.bytes = smfbuild::Format0(std::move(events), division);
    return song;
}

// A song of the table: a shape at a division, the short note on `key`.
struct ShortSongCase {
    const char* name;
    Shape shape;
    WORD division;
    int key;
};

// Every guitar row (HeldNotes.h): each short length, four times, then what
// the case's shape puts after it.
void EveryGuitarRowPlaysWhole(std::initializer_list<ShortSongCase> songs) {
    for (const ShortSongCase& s : songs) {
        SCOPED_TRACE(std::string(s.name) + ", division " + std::to_string(s.division) + ", key " +
                     std::to_string(s.key));
        const ShortSong song = SongOf(s.shape, s.division, s.key, 4);
        heldnotes::EveryGuitarRowHoldsTheNotes(song.bytes, song.held);
    }
}

}  // namespace shortnotetest

// The cases run as seven tests (each a ctest entry of its own, minutes under
// the sanitizers): the held note struck on the short note's key at divisions
// 96 to 960; after a quick slide run whose last note is short, back or onto
// its last key; and the notes the guitars create near a short note.
// The flams at the coarse divisions in one test, at 480 and 960 in another
// (each a few minutes under the sanitizers).
TEST(ScriptShortNote, AHeldNoteStruckOnAShortNotesEndSoundsWhole) {
    using shortnotetest::Shape;
    shortnotetest::EveryGuitarRowPlaysWhole({
        {"a flam", Shape::Flam, 96, 60},
        {"a flam", Shape::Flam, 192, 52},
    });
}

TEST(ScriptShortNote, AHeldNoteStruckOnAShortNotesEndSoundsWholeAtFineDivisions) {
    using shortnotetest::Shape;
    shortnotetest::EveryGuitarRowPlaysWhole({
        {"a flam", Shape::Flam, 480, 60},
        {"a flam", Shape::Flam, 480, 45},
        {"a flam", Shape::Flam, 960, 60},
    });
}

// A slide run's short last note never holds over the next strike: the run
// back to its first key at 480 and at 960, and the run onto its last key,
// one test each (each a few minutes under the sanitizers).
TEST(ScriptShortNote, ASlideRunBacksShortLastNoteNeverHoldsOverTheNextStrike) {
    using shortnotetest::Shape;
    shortnotetest::EveryGuitarRowPlaysWhole({
        {"a slide run back to its first key", Shape::RunBack, 480, 57},
    });
}

TEST(ScriptShortNote, ASlideRunBacksShortLastNoteNeverHoldsOverTheNextStrikeAt960) {
    using shortnotetest::Shape;
    shortnotetest::EveryGuitarRowPlaysWhole({
        {"a slide run back to its first key", Shape::RunBack, 960, 60},
    });
}

TEST(ScriptShortNote, ASlideRunOntoItsLastKeysShortNoteNeverHoldsOverTheNextStrike) {
    using shortnotetest::Shape;
    shortnotetest::EveryGuitarRowPlaysWhole({
        {"a slide run onto its last key", Shape::RunOn, 480, 57},
        {"a slide run onto its last key", Shape::RunOn, 96, 60},
    });
}

// The notes the guitars create near a short note: a fret noise before a
// leap, and a strum before a down stroke, one test each (each a few minutes
// under the sanitizers).
TEST(ScriptShortNote, ACreatedFretNoiseBeforeALeapNeverLandsOnAShortNotesKey) {
    using shortnotetest::Shape;
    shortnotetest::EveryGuitarRowPlaysWhole({
        {"a leap", Shape::Leap, 480, 50},
        {"a leap", Shape::Leap, 960, 55},
    });
}

TEST(ScriptShortNote, ACreatedStrumBeforeAStrokeNeverLandsOnAShortNotesKey) {
    using shortnotetest::Shape;
    shortnotetest::EveryGuitarRowPlaysWhole({
        {"a stroke on its key", Shape::StrokeOnKey, 480, 45},
        {"a stroke on its key", Shape::StrokeOnKey, 192, 40},
    });
}
