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
//   SongStrikesHeard       and the other way round: every strike of the song
//                          on the song's voice is heard there: each note
//                          near a key from 96 (a run the row hands over) and
//                          each note the song plays while the output has
//                          the channel on the song's voice is struck near
//                          its time, on the voice the song has there, and
//                          ends near its written end or its key's next
//                          strike; a key struck again is struck again
//                          (strikes of one key 1/32 beat apart or closer
//                          may be one), so no merge, tie or gate of the
//                          articulated voice takes a strike of the song's.
//   HighChordStrikesAsWritten
//                          every strike of a chord reaching key 96 is heard
//                          on the song's voice near its time and for as long
//                          as the song sounds it (the pedal and the next
//                          strike of its key counted): a strike lost, merged
//                          into another, or given another strike's length
//                          fails it.
//
// The voice of a note-on is the one a synthesizer selects: the bank registers
// taken by each program change, in file order. Notes are read on both sides
// as a keyboard plays them (scriptjudge::NotesAsPlayedOf), but where the
// song's voice is to play the notes as the file writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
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
    // The song's voice plays every strike as the file writes it: a note-on
    // with the key-up the file pairs with it.
    const std::vector<Note> written = phrasorcoretest::NotesOf(run.in, channel);
    const std::vector<Note> played = phrasorcoretest::NotesOf(run.out, channel);
    std::vector<bool> matched(written.size(), false);
    auto distance = [](DWORD a, DWORD b) { return DWORD(std::labs(long(a) - long(b))); };
    scriptjudge::Failures failures(listed);
    Voice now;
    int msb = 0, lsb = 0;
    // The note-ons met so far by tick, key and velocity: a key struck twice
    // on one tick (a strike of no length, then the held one) is played as
    // two notes there, the shorter first.
    std::map<std::tuple<DWORD, int, int>, int> strikesOnTick;
    for (const phrasorcoretest::SmfEvent& e : run.out.events) {
        if (e.Channel() != channel) continue;
        const int nth = e.IsNoteOn() ? strikesOnTick[{e.time, e.data1, e.data2}]++ : 0;
        if (e.Kind() == 0xB0 && e.data1 == 0) msb = e.data2;
        if (e.Kind() == 0xB0 && e.data1 == 32) lsb = e.data2;
        if (e.Kind() == 0xC0) now = {msb, lsb, e.data1};
        if (!e.IsNoteOn() || now == row) continue;
        const DWORD at = scriptjudge::InputTickOf(run, e.time);
        if (!(now == bandsongs::VoiceAt(run.in, channel, at))) continue;
        ++seen.handed;
        // The output note's end, where it is let go: the played note its
        // note-on is.
        DWORD end = e.time;
        int left = nth;
        for (const Note& p : played)
            if (p.start == e.time && p.key == e.data1 && p.velocity == e.data2 && left-- == 0) end = p.start + p.length;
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

// What SongStrikesHeard saw: the song's strikes it judged, those it found no
// output note for (lost), and those heard with a wrong end or on another
// voice.
struct SongStrikes {
    size_t judged = 0;
    size_t lost = 0;
    size_t misplayed = 0;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
};

// Every strike of `channel` that the song's voice plays is heard there: the
// song's notes starting within 1/8 beat of a note from key 96 that the row
// hands over (`folds`: the row folds a part into its range first, and hands
// over only what sounds on the song's voice near it), and every note starting
// where the output has the channel on the song's voice (not the row's
// `row`). Each is matched to an output note-on of its key, on the voice the
// song gives the channel at the note, within 140/960 beat of its written start
// (each output note matched once, the nearest first), which ends within 1/4
// beat of the note's written end, of its key's next strike in the song if
// that comes first, or where the output strikes its key again. A strike of a
// key within 1/32 beat of another strike of it may be one with that strike:
// such a strike may go without an output note of its own, and the note
// heard for the first of them may end where the last ends.
inline SongStrikes SongStrikesHeard(const scriptharness::Run& run, int channel, const Voice& row, bool folds = false,
                                    int listed = 4) {
    SongStrikes seen;
    if (run.result != 1) {
        seen.result = ::testing::AssertionFailure() << "not converted: " << run.message;
        return seen;
    }
    std::vector<Note> written = scriptjudge::NotesAsPlayedOf(run.in, channel);
    std::sort(written.begin(), written.end());
    const std::vector<Note> played = scriptjudge::NotesAsPlayedOf(run.out, channel);
    const std::vector<bandsongs::StruckNote> struck = bandsongs::StruckNotes(run.out, channel);
    const DWORD division = run.out.division, inDivision = run.in.division ? run.in.division : 480;
    const DWORD near = division * 140 / 960, endNear = division / 4, runNear = inDivision / 8,
                oneStrike = inDivision / 32;
    auto distance = [](DWORD a, DWORD b) { return DWORD(std::labs(long(a) - long(b))); };
    auto endOf = [&](const bandsongs::StruckNote& s) {
        DWORD end = s.time;
        for (const Note& p : played)
            if (p.start == s.time && p.key == s.key) end = std::max(end, p.start + p.length);
        return end;
    };
    // Where the song's note stops sounding: its end, or its key's next strike.
    auto writtenEnd = [&](size_t i) {
        DWORD end = written[i].start + written[i].length;
        for (size_t j = i + 1; j < written.size(); ++j)
            if (written[j].key == written[i].key && written[j].start > written[i].start) {
                end = std::min(end, written[j].start);
                break;
            }
        return end;
    };
    // The strikes of the song's voice: near a note from 96 it hands over, or
    // where the output plays the song's voice.
    std::vector<bool> judged(written.size(), false);
    for (size_t i = 0; i < written.size(); ++i) {
        const Note& n = written[i];
        const Voice song = bandsongs::VoiceAt(run.in, channel, n.start);
        const Voice out = bandsongs::VoiceAt(run.out, channel, scriptharness::OutputTicks(run, n.start));
        if (out == song && out != row) judged[i] = true;
        for (const Note& high : written) {
            if (judged[i]) break;
            if (high.key < 96 || distance(high.start, n.start) > runNear) continue;
            if (!folds) {
                judged[i] = true;
                continue;
            }
            for (const bandsongs::StruckNote& s : struck)
                if (s.key == high.key && s.voice == song && s.voice != row &&
                    distance(s.time, scriptharness::OutputTicks(run, high.start)) <= near)
                    judged[i] = true;
        }
    }
    std::vector<bool> used(struck.size(), false);
    scriptjudge::Failures failures(listed);
    for (size_t i = 0; i < written.size(); ++i) {
        if (!judged[i]) continue;
        ++seen.judged;
        const Note& n = written[i];
        const DWORD at = scriptharness::OutputTicks(run, n.start);
        const Voice song = bandsongs::VoiceAt(run.in, channel, n.start);
        // The strikes of its key it may be one with: those following it
        // within 1/32 beat of the one before, and one just before it.
        size_t last = i;
        bool joinsOne = false;
        for (size_t j = 0; j < written.size(); ++j) {
            if (j == i || written[j].key != n.key) continue;
            if (distance(written[j].start, n.start) <= oneStrike) joinsOne = true;
        }
        for (size_t j = i + 1; j < written.size(); ++j) {
            if (written[j].key != n.key) continue;
            if (written[j].start - written[last].start > oneStrike) break;
            last = j;
        }
        size_t best = struck.size();
        for (size_t s = 0; s < struck.size(); ++s) {
            if (used[s] || struck[s].key != n.key || distance(struck[s].time, at) > near) continue;
            if (best == struck.size() || distance(struck[s].time, at) < distance(struck[best].time, at)) best = s;
        }
        std::ostringstream what;
        what << "input " << n << " (output " << at << ", the song's voice " << song << "): ";
        if (best == struck.size()) {
            if (joinsOne) continue;
            ++seen.lost;
            what << "not struck";
            failures.Add(what.str());
            continue;
        }
        const bandsongs::StruckNote& s = struck[best];
        const DWORD end = endOf(s);
        bool endsRight = StruckAgainAt(played, s.key, end);
        for (size_t j = i; j <= last && !endsRight; ++j)
            if (written[j].key == n.key && distance(scriptharness::OutputTicks(run, writtenEnd(j)), end) <= endNear)
                endsRight = true;
        // A strike that may be one with a neighbour of its key needs no note
        // of its own: the output note found may be the neighbour's.
        if (joinsOne && (s.voice != song || !endsRight)) continue;
        used[best] = true;
        if (s.voice != song) {
            ++seen.misplayed;
            what << "struck at " << s.time << " on " << s.voice;
            failures.Add(what.str());
            continue;
        }
        if (endsRight) continue;
        ++seen.misplayed;
        what << "struck at " << s.time << ", ends at " << end << ", the song's at "
             << scriptharness::OutputTicks(run, writtenEnd(i));
        failures.Add(what.str());
    }
    seen.result = failures.Result("strikes of the song's voice not heard as written", seen.judged);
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
    const std::vector<Note> written = scriptjudge::NotesAsPlayedOf(run.in, channel);
    const std::vector<Note> played = scriptjudge::NotesAsPlayedOf(run.out, channel);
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
