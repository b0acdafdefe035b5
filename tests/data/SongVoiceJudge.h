#pragma once
// The judge of the stretches a converted channel plays on the song's own voice
// (the bank and program the song gives the channel there, which the high-note
// stage hands a run reaching key 96 to):
//
//   SongVoicePlaysTheSong  every note struck while the channel is on the
//                          song's voice, and not on the row's, is a note of
//                          the song's at its written key and velocity,
//                          starting within a strum's spread of its written
//                          start and ending where the song's note ends (or
//                          where its key is struck again): the
//                          velocity zone codes, accents and range folds of
//                          the articulated voice, and the notes made for it
//                          (taps, strums, fret, key and breath noises), sound
//                          there as plain notes of the wrong loudness, pitch
//                          or none the song plays.
//   HighChordStrikesAsWritten
//                          every strike of a chord reaching key 96 is heard
//                          on the song's voice near its time and for as long
//                          as the song sounds it (the pedal and the next
//                          strike of its key counted): a strike lost, merged
//                          into another, or given another strike's length
//                          fails it.
//
// The voice of a note-on is the one a synthesizer selects: the bank registers
// taken by each program change, in file order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "BandSongs.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"

namespace songvoicejudge {

using bandsongs::Voice;
using phrasorcoretest::Note;

// What the judge saw: the notes struck on the song's voice, and of them those
// that are no note of the song's as written.
struct SongVoiceNotes {
    size_t handed = 0;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
};

// Whether a note of `key` starts at `tick` among `played`: a key struck again
// ends the note that sounds it, as one voice per key and channel plays it.
inline bool StruckAgainAt(const std::vector<Note>& played, int key, DWORD tick) {
    for (const Note& p : played)
        if (p.key == key && p.start == tick) return true;
    return false;
}

// Every note-on of `channel` in the output on the song's voice (at that time,
// and not the row's voice `row`) matches a note of the song's on that channel:
// the same key and velocity, its written start within `spread` output ticks,
// each song note matched once; and it ends where the song's note ends, within
// `spread` (a strum spreads a chord's starts, not its end), or where its key
// is struck again.
inline SongVoiceNotes SongVoicePlaysTheSong(const scriptharness::Run& run, int channel, const Voice& row, DWORD spread,
                                            int listed = 4) {
    SongVoiceNotes seen;
    if (run.result != 1) {
        seen.result = ::testing::AssertionFailure() << "not converted: " << run.message;
        return seen;
    }
    const std::vector<Note> written = phrasorcoretest::NotesOf(run.in, channel);
    const std::vector<Note> played = phrasorcoretest::NotesOf(run.out, channel);
    std::vector<bool> matched(written.size(), false);
    auto distance = [](DWORD a, DWORD b) { return DWORD(std::labs(long(a) - long(b))); };
    scriptjudge::Failures failures(listed);
    Voice now;
    int msb = 0, lsb = 0;
    for (const phrasorcoretest::SmfEvent& e : run.out.events) {
        if (e.Channel() != channel) continue;
        if (e.Kind() == 0xB0 && e.data1 == 0) msb = e.data2;
        if (e.Kind() == 0xB0 && e.data1 == 32) lsb = e.data2;
        if (e.Kind() == 0xC0) now = {msb, lsb, e.data1};
        if (!e.IsNoteOn() || now == row) continue;
        const DWORD at = scriptjudge::InputTickOf(run, e.time);
        if (!(now == bandsongs::VoiceAt(run.in, channel, at))) continue;
        ++seen.handed;
        // The output note's end, where it is let go.
        DWORD end = e.time;
        for (const Note& p : played)
            if (p.start == e.time && p.key == e.data1) end = p.start + p.length;
        // Of the song's notes of this key and velocity starting near it, the
        // one ending nearest its end (a key struck twice on one tick writes a
        // strike of no length beside the held one).
        size_t best = written.size();
        DWORD bestOff = 0;
        for (size_t i = 0; i < written.size(); ++i) {
            const Note& n = written[i];
            if (matched[i] || n.key != e.data1 || n.velocity != e.data2) continue;
            if (distance(scriptharness::OutputTicks(run, n.start), e.time) > spread) continue;
            const DWORD off = distance(scriptharness::OutputTicks(run, n.start + n.length), end);
            if (best == written.size() || off < bestOff) {
                best = i;
                bestOff = off;
            }
        }
        std::ostringstream what;
        what << "key " << int(e.data1) << " velocity " << int(e.data2) << " at " << e.time << " (input " << at
             << ") on the song's voice " << now << ": ";
        if (best < written.size()) {
            matched[best] = true;
            if (bestOff <= spread || StruckAgainAt(played, e.data1, end)) continue;
            what << "ends at " << end << ", the song's note at "
                 << scriptharness::OutputTicks(run, written[best].start + written[best].length);
            failures.Add(what.str());
            continue;
        }
        const Note* near = nullptr;
        for (const Note& n : written) {
            if (distance(scriptharness::OutputTicks(run, n.start), e.time) > spread) continue;
            if (!near || (n.key == e.data1 && near->key != e.data1)) near = &n;
        }
        if (near)
            what << "the song writes key " << near->key << " velocity " << near->velocity << " there";
        else
            what << "the song writes no note there";
        failures.Add(what.str());
    }
    seen.result = failures.Result("notes on the song's voice not as the song writes them", seen.handed);
    return seen;
}

// Where `n` of `notes` stops sounding: at its key-up, later where the pedal
// holds it (`releases`), earlier where its key is struck again.
inline DWORD SoundingEnd(const std::vector<Note>& notes, const scriptjudge::Releases& releases, const Note& n) {
    DWORD end = releases.End(n.key, n.start + n.length);
    for (const Note& m : notes)
        if (m.key == n.key && m.start > n.start && m.start < end) end = m.start;
    return end;
}

// Every strike of `channel` in a chord reaching key 96 (a note starting
// within 1/8 beat of a note from 96) is heard on the voice the song has there:
// a note of its key on that voice starts within 140/960 beat of it, and stops
// sounding within 1/4 beat of where the song's strike does (SoundingEnd, both
// sides). Strikes of one key 1/32 beat apart or closer may sound as one.
inline ::testing::AssertionResult HighChordStrikesAsWritten(const scriptharness::Run& run, int channel,
                                                          int listed = 4) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    const std::vector<Note> written = phrasorcoretest::NotesOf(run.in, channel);
    const std::vector<Note> played = phrasorcoretest::NotesOf(run.out, channel);
    const scriptjudge::Releases writtenReleases(run.in, channel), playedReleases(run.out, channel);
    const long inBeat = run.in.division ? long(run.in.division) : 480, outBeat = long(run.out.division);
    const auto apart = [](long a, long b) { return std::labs(a - b); };
    scriptjudge::Failures failures(listed);
    size_t strikes = 0;
    for (const Note& n : written) {
        const bool high = std::any_of(written.begin(), written.end(), [&](const Note& m) {
            return m.key >= 96 && apart(long(m.start), long(n.start)) * 8 <= inBeat;
        });
        if (!high) continue;
        ++strikes;
        // Where the song's strikes of the key sound to, this one's and those
        // that may sound as one with it, in output ticks.
        std::vector<long> ends = {long(scriptharness::OutputTicks(run, SoundingEnd(written, writtenReleases, n)))};
        for (const Note& m : written)
            if (&m != &n && m.key == n.key && apart(long(m.start), long(n.start)) * 32 <= inBeat)
                ends.push_back(long(scriptharness::OutputTicks(run, SoundingEnd(written, writtenReleases, m))));
        const long at = long(scriptharness::OutputTicks(run, n.start));
        const Voice voice = bandsongs::VoiceAt(run.in, channel, n.start);
        const Note* nearest = nullptr;
        bool heard = false;
        for (const Note& p : played) {
            if (p.key != n.key || apart(long(p.start), at) * 960 > 140 * outBeat) continue;
            if (!(bandsongs::VoiceAt(run.out, channel, p.start) == voice)) continue;
            if (!nearest || apart(long(p.start), at) < apart(long(nearest->start), at)) nearest = &p;
            const long end = long(SoundingEnd(played, playedReleases, p));
            heard = heard || std::any_of(ends.begin(), ends.end(), [&](long e) { return apart(end, e) * 4 <= outBeat; });
        }
        if (heard) continue;
        std::ostringstream what;
        what << "key " << n.key << " at " << at << " (input " << n.start << "), sounding to " << ends.front()
             << " on the song's voice " << voice << ": ";
        if (nearest)
            what << "the nearest strike there, at " << nearest->start << ", sounds to "
                 << SoundingEnd(played, playedReleases, *nearest);
        else
            what << "no strike of the key on that voice within 140/960 beat";
        failures.Add(what.str());
    }
    return failures.Result("strikes of chords reaching 96 not heard as the song sounds them", strikes);
}

}  // namespace songvoicejudge
