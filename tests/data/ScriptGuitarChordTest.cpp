// The guitar family's chords as one hand plays them, over every guitar script
// under three seeds and both forced draws:
//
//   - one strum, one mute decision: the notes of a chord (onsets at most the
//     strum window, an eighth of a beat, after the chord's first note) come out
//     all muted, all dead or all open, never some strings muted and the others
//     ringing (a chop with one longer string, a short up stroke with one
//     ringing string, a short double stop with one string held, a humanised
//     swing comping part, spread strums with a soft string or a low thumb
//     note, a short up stroke with one string hammered on from the chord
//     before, a short up stroke whose top strings are accents, a short up
//     stroke whose last string a line note is slurred from, on the chord's
//     track or on another track of the channel, a chop whose last string
//     struck a tick late rings on into a rest);
//   - a doubled chord loses no pitch: a chord written twice or three times on
//     one tick (on one track or on two tracks of the channel), and a one-tick
//     chord of 300 notes cycling keys 30-89, sound exactly as the chord written
//     once (each key once, as loud and as long as its loudest and longest
//     note; a six-string script's chord of more strings as the six strings it
//     keeps written alone, so that the strings it leaves out neither take the
//     stroke's time nor soften it);
//   - a noise key takes no string: in a chord with keys from 96, which the
//     scripts without the high-note stage erase, every key under 96 is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace {

using phrasorcoretest::Bytes;
using scriptharness::Draw;
using scriptharness::HarnessNote;
using scriptharness::kDraws;
using GtrChordNote = smfbuild::SongNote;

// A guitar row of the manifest: its name and the codes of its roles.
struct GtrChordRow {
    std::string name;
    std::map<std::string, std::string> switches;
    int Code(const char* role) const {
        const auto s = switches.find(role);
        return s == switches.end() ? -1 : std::atoi(s->second.c_str());
    }
};

std::vector<GtrChordRow> GtrChordRows() {
    std::vector<GtrChordRow> rows;
    for (const makescripts::ManifestRow& m : ManifestRowsOf({"nylon", "steel", "twelve", "clean", "amp", "otherGtr"}))
        rows.push_back({m.name, m.switches});
    return rows;
}

// One channel (1) of 480 ticks per quarter: a format-0 song of the notes, or,
// with a second list, a format-1 song whose two tracks play the lists.
Bytes GtrChordSong(const std::vector<GtrChordNote>& notes, const std::vector<GtrChordNote>& secondTrack = {}) {
    std::vector<smfbuild::TimedEvent> first;
    smfbuild::AddNotes(first, notes, 0, 64);
    if (secondTrack.empty()) return smfbuild::Format0(std::move(first));
    std::vector<smfbuild::TimedEvent> second;
    smfbuild::AddNotes(second, secondTrack, 0, 64);
    return smfbuild::Format1({first, second});
}

scriptharness::Run GtrChordConvert(const Bytes& song, const std::string& script, const Draw& draw) {
    scriptharness::Target target;
    target.ticks = 240;
    return scriptharness::ConvertUnder(song, 0, script.c_str(), target, draw);
}

// Song ticks (480 per quarter) of an output start.
DWORD GtrChordSongTime(const scriptharness::Run& run, DWORD outStart) {
    return DWORD((long(outStart) - run.shift) * 480 / run.out.division);
}

// ---- One mute decision per chord

constexpr DWORD kGtrChordStrumWindow = 60;  // an eighth of a beat

// The chords of a part: each note with the start of its chord's first note (a
// chord is the notes starting at most the strum window after its first).
std::map<std::pair<DWORD, int>, DWORD> GtrChordHeads(std::vector<GtrChordNote> notes) {
    std::sort(notes.begin(), notes.end(),
              [](const GtrChordNote& a, const GtrChordNote& b) { return std::tie(a.start, a.key) < std::tie(b.start, b.key); });
    std::map<std::pair<DWORD, int>, DWORD> head;
    DWORD chord = 0;
    bool first = true;
    for (const GtrChordNote& n : notes) {
        if (first || n.start - chord > kGtrChordStrumWindow) chord = n.start;
        first = false;
        head[{n.start, n.key}] = chord;
    }
    return head;
}

struct GtrChordMuteCase {
    const char* name;
    std::vector<GtrChordNote> notes;
    std::vector<GtrChordNote> second = {};  // a second track of the channel
};

// Spread chords of a comping part: each chord's notes `step` ticks apart,
// lengths and velocities uneven, as a humanised part plays them.
std::vector<GtrChordNote> GtrChordComping(DWORD from, int chords, DWORD every, std::vector<int> keys, DWORD step,
                                          DWORD length) {
    std::vector<GtrChordNote> notes;
    for (int c = 0; c < chords; ++c)
        for (size_t i = 0; i < keys.size(); ++i) {
            const DWORD at = from + every * DWORD(c) + step * DWORD(i) + DWORD(c % 3);
            notes.push_back({at, keys[i], 70 + int((i * 7 + size_t(c) * 5) % 30), length + DWORD((i * 13 + size_t(c) * 7) % 40)});
        }
    return notes;
}

// A part of ringing down strokes at velocity 90, then a short up stroke whose
// two top strings are the part's accents.
std::vector<GtrChordNote> GtrChordAccentedUpStroke() {
    std::vector<GtrChordNote> notes;
    for (DWORD i = 0; i < 12; ++i)
        for (int k : {40, 47, 52, 56}) notes.push_back({960 + 480 * i, k, 90, 400});
    for (const auto& [k, v] : {std::pair{40, 90}, std::pair{47, 90}, std::pair{52, 124}, std::pair{56, 124}})
        notes.push_back({7080, k, v, 80});
    return notes;
}

std::vector<GtrChordMuteCase> GtrChordMuteCases() {
    std::vector<GtrChordMuteCase> cases = {
        {"a chop with one longer string",
         {{960, 52, 100, 40}, {960, 55, 100, 40}, {960, 59, 100, 40}, {960, 64, 100, 80}, {1920, 52, 90, 400}}},
        {"a short up stroke with one ringing string",
         {{1320, 52, 90, 80}, {1320, 55, 90, 80}, {1320, 59, 90, 80}, {1320, 64, 90, 300}, {2400, 52, 90, 400}}},
        {"a short double stop with one string held", {{960, 57, 90, 60}, {960, 64, 90, 300}, {1920, 52, 90, 400}}},
        {"a swing comping part, humanised", GtrChordComping(960, 12, 320, {52, 56, 59}, 6, 90)},
        {"spread strums with a soft string",
         {{960, 52, 90, 100}, {968, 55, 20, 100}, {976, 59, 90, 100}, {984, 64, 90, 100},
          {1920, 52, 90, 100}, {1928, 55, 18, 100}, {1936, 59, 90, 100}, {1944, 64, 90, 100}}},
        {"a short up stroke moving one string up a tone from the chord before",
         {{960, 52, 90, 110}, {960, 55, 90, 110}, {960, 59, 90, 110},
          {1080, 52, 90, 100}, {1080, 57, 90, 100}, {1080, 59, 90, 100}, {1920, 52, 90, 400}}},
        {"a short up stroke with its top strings accented", GtrChordAccentedUpStroke()},
        {"a short up stroke and a line note a tone above its last string, slurred from it",
         {{1062, 62, 96, 49}, {1062, 67, 96, 49}, {1062, 74, 96, 39}, {1066, 53, 96, 63}, {1100, 55, 100, 222},
          {1920, 52, 90, 400}}},
        {"a short up stroke and, on a second track, a line note a tone above its last string",
         {{1062, 62, 96, 49}, {1062, 67, 96, 49}, {1062, 74, 96, 39}, {1066, 53, 96, 63}, {1920, 52, 90, 400}},
         {{840, 55, 100, 222}, {1100, 55, 100, 222}, {1340, 57, 100, 222}}},
        {"a chop whose last string, a tick late, rings on into a rest",
         {{960, 52, 100, 40}, {960, 55, 100, 40}, {960, 59, 100, 40}, {961, 67, 100, 1000}, {3840, 52, 90, 400}}},
        {"spread fingerstyle chords over a low thumb note",
         {{960, 40, 90, 100}, {970, 52, 90, 110}, {980, 56, 90, 120},
          {1920, 43, 90, 100}, {1930, 55, 90, 110}, {1940, 59, 90, 120}}},
    };
    return cases;
}

// Whether every chord of the run comes out with one decision: "mute", "dead"
// or "open" (any other code); the first chord that does not is described.
bool GtrChordOneDecision(const scriptharness::Run& run, const GtrChordRow& row,
                         const std::map<std::pair<DWORD, int>, DWORD>& heads, std::string* fault) {
    std::map<DWORD, std::map<std::string, std::vector<std::string>>> byChord;
    for (const HarnessNote& n : run.notes) {
        if (!n.fromInput) continue;
        const DWORD start = GtrChordSongTime(run, n.in.start);
        const auto h = heads.find({start, n.in.key});
        if (h == heads.end()) continue;
        const std::string kind = n.code == row.Code("mute") ? "mute"
                                 : (n.code == row.Code("dead") && n.code > 0) ? "dead"
                                                                               : "open";
        byChord[h->second][kind].push_back(std::to_string(n.in.key) + "@" + std::to_string(start));
    }
    for (const auto& [at, kinds] : byChord)
        if (kinds.size() > 1) {
            std::ostringstream s;
            s << "the chord at " << at << " is";
            for (const auto& [kind, notes] : kinds) {
                s << " " << kind << ":";
                for (const std::string& n : notes) s << " " << n;
            }
            *fault = s.str();
            return false;
        }
    return true;
}

// ---- A doubled chord

struct GtrChordDoubleCase {
    const char* name;
    std::vector<GtrChordNote> once;    // the chord written once: each key at its loudest and longest
    std::vector<GtrChordNote> written;  // as the song writes it (first track)
    std::vector<GtrChordNote> second;   // a second track of the channel, when one doubles it
    // What a six-string script plays of it, when that is less than the chord
    // (its five lowest strings and its top): the strings it keeps written once.
    std::vector<GtrChordNote> sixStrings;
};

std::vector<GtrChordNote> GtrChordAt(DWORD at, std::vector<int> keys, int velocity, DWORD length) {
    std::vector<GtrChordNote> notes;
    for (int k : keys) notes.push_back({at, k, velocity, length});
    return notes;
}

std::vector<GtrChordNote> GtrChordJoin(std::initializer_list<std::vector<GtrChordNote>> parts) {
    std::vector<GtrChordNote> notes;
    for (const auto& p : parts) notes.insert(notes.end(), p.begin(), p.end());
    return notes;
}

std::vector<GtrChordDoubleCase> GtrChordDoubleCases() {
    const std::vector<int> six = {40, 45, 50, 55, 59, 64};
    const std::vector<GtrChordNote> after = {{1920, 52, 90, 400}};
    return {
        {"a six-note chord written twice", GtrChordJoin({GtrChordAt(960, six, 90, 480), after}),
         GtrChordJoin({GtrChordAt(960, six, 90, 480), GtrChordAt(960, six, 90, 480), after}), {}, {}},
        {"a six-note chord written three times, at three velocities and lengths",
         GtrChordJoin({GtrChordAt(960, six, 110, 480), after}),
         GtrChordJoin({GtrChordAt(960, six, 70, 300), GtrChordAt(960, six, 110, 480), GtrChordAt(960, six, 90, 400), after}),
         {}, {}},
        {"a strum doubled by a second track of the channel", GtrChordJoin({GtrChordAt(960, six, 100, 480), after}),
         GtrChordJoin({GtrChordAt(960, six, 100, 480), after}), GtrChordAt(960, six, 100, 480), {}},
        {"an off-beat chord with one key doubled", GtrChordJoin({GtrChordAt(1200, {52, 55, 59}, 90, 200), after}),
         GtrChordJoin({GtrChordAt(1200, {52, 55, 59, 55}, 90, 200), after}), {}, {}},
        {"a short double stop written twice", GtrChordJoin({GtrChordAt(960, {57, 64}, 90, 100), after}),
         GtrChordJoin({GtrChordAt(960, {57, 64, 57, 64}, 90, 100), after}), {}, {}},
    };
}

// A one-tick chord of 300 notes (the chord searches meet one group of 300).
std::vector<GtrChordDoubleCase> GtrChordSweepCases() {
    std::vector<int> sweepKeys;
    for (int k = 30; k <= 89; ++k) sweepKeys.push_back(k);
    std::vector<GtrChordNote> sweep;
    for (int i = 0; i < 300; ++i) sweep.push_back({480, 30 + i % 60, 100, 480});
    return {
        {"a one-tick chord of 300 notes cycling keys 30-89", GtrChordAt(480, sweepKeys, 100, 480), sweep, {},
         GtrChordAt(480, {30, 31, 32, 33, 34, 89}, 100, 480)},
    };
}

// The run's notes of input notes as (song start, key) -> (output start,
// length, velocity, code).
std::map<std::pair<DWORD, int>, std::tuple<DWORD, DWORD, int, LONG>> GtrChordHeard(const scriptharness::Run& run) {
    std::map<std::pair<DWORD, int>, std::tuple<DWORD, DWORD, int, LONG>> heard;
    for (const HarnessNote& n : run.notes)
        if (n.fromInput)
            heard[{GtrChordSongTime(run, n.in.start), n.out.key}] = {n.out.start, n.out.length, n.out.velocity, n.code};
    return heard;
}

std::string GtrChordDescribe(const std::map<std::pair<DWORD, int>, std::tuple<DWORD, DWORD, int, LONG>>& heard) {
    std::ostringstream s;
    for (const auto& [at, n] : heard)
        s << " " << at.second << "@" << at.first << "(start " << std::get<0>(n) << " len " << std::get<1>(n) << " v "
          << std::get<2>(n) << " code " << std::get<3>(n) << ")";
    return s.str();
}

}  // namespace

// Every chord comes out with one mute decision: all muted, all dead or all
// open, under every draw of every guitar script.
TEST(ScriptGuitar, GtrChordOneMuteDecisionPerChord) {
    const std::vector<GtrChordRow> rows = GtrChordRows();
    ASSERT_FALSE(rows.empty());
    for (const GtrChordMuteCase& c : GtrChordMuteCases()) {
        SCOPED_TRACE(c.name);
        const Bytes song = GtrChordSong(c.notes, c.second);
        std::vector<GtrChordNote> all = c.notes;
        all.insert(all.end(), c.second.begin(), c.second.end());
        const auto heads = GtrChordHeads(all);
        std::vector<std::string> failing;
        for (const GtrChordRow& row : rows) {
            SCOPED_TRACE(row.name);
            std::string firstFault;
            for (const Draw& draw : kDraws) {
                SCOPED_TRACE(draw.name);
                const scriptharness::Run run = GtrChordConvert(song, row.name, draw);
                ASSERT_EQ(run.result, 1) << run.message;
                EXPECT_TRUE(scriptjudge::NoEngineError(run));
                std::string fault;
                if (!GtrChordOneDecision(run, row, heads, &fault) && firstFault.empty())
                    firstFault = std::string(draw.name) + ": " + fault;
            }
            EXPECT_TRUE(firstFault.empty()) << firstFault;
            if (!firstFault.empty()) failing.push_back(row.name);
        }
        if (!failing.empty()) {
            std::string names;
            for (const std::string& n : failing) names += " " + n;
            ADD_FAILURE() << c.name << ": half-muted chords in" << names;
        }
    }
}

namespace {

// A chord written twice or more on one tick sounds as the chord written once:
// every key of it heard once, at its loudest note's velocity and its longest
// note's length, with the same start, stroke and code as the chord written
// once, under every draw of every guitar script.

// Each case through every guitar row under every draw: the doubled chord is
// heard as the chord written once.
void GtrChordExpectHeardAsWrittenOnce(const std::vector<GtrChordDoubleCase>& cases) {
    const std::vector<GtrChordRow> rows = GtrChordRows();
    ASSERT_FALSE(rows.empty());
    for (const GtrChordDoubleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes written = GtrChordSong(c.written, c.second);
        std::vector<std::string> failing;
        for (const GtrChordRow& row : rows) {
            SCOPED_TRACE(row.name);
            const bool six = !c.sixStrings.empty() && row.switches.count("sixStrings");
            const Bytes once = GtrChordSong(six ? c.sixStrings : c.once);
            bool failed = false;
            for (const Draw& draw : kDraws) {
                SCOPED_TRACE(draw.name);
                const scriptharness::Run a = GtrChordConvert(once, row.name, draw);
                const scriptharness::Run b = GtrChordConvert(written, row.name, draw);
                ASSERT_EQ(a.result, 1) << a.message;
                ASSERT_EQ(b.result, 1) << b.message;
                EXPECT_TRUE(scriptjudge::NoEngineError(b));
                const auto want = GtrChordHeard(a), got = GtrChordHeard(b);
                if (want != got && !failed) {
                    failed = true;
                    ADD_FAILURE() << "written once:" << GtrChordDescribe(want) << "\ndoubled:" << GtrChordDescribe(got);
                }
            }
            if (failed) failing.push_back(row.name);
        }
        if (!failing.empty()) {
            std::string names;
            for (const std::string& n : failing) names += " " + n;
            ADD_FAILURE() << c.name << ": pitches lost or changed in" << names;
        }
    }
}

}  // namespace

// The chords doubled, tripled or struck twice by two tracks in one test, the
// 300-note chord in another (each minutes under the sanitizers).
TEST(ScriptGuitar, GtrChordADoubledChordSoundsAsTheChordWrittenOnce) {
    GtrChordExpectHeardAsWrittenOnce(GtrChordDoubleCases());
}

TEST(ScriptGuitar, GtrChordAOneTickChordOf300NotesSoundsAsTheChordWrittenOnce) {
    GtrChordExpectHeardAsWrittenOnce(GtrChordSweepCases());
}

namespace {

struct GtrChordNoiseCase {
    const char* name;
    std::vector<GtrChordNote> notes;
};

}  // namespace

// Keys from 96 in a chord (noise keys, which the scripts without the
// high-note stage erase, the others play on the song's voice) take none of
// the six strings: every key under 96 of the chord is heard, under every
// draw of every guitar script.
TEST(ScriptGuitar, GtrChordANoiseKeyTakesNoString) {
    const std::vector<int> six = {41, 48, 53, 57, 60, 65};
    const std::vector<GtrChordNoiseCase> cases = {
        {"six strings and a noise key", GtrChordJoin({GtrChordAt(960, six, 90, 400), GtrChordAt(960, {99}, 60, 30),
                                                      {{1920, 52, 90, 400}}})},
        {"six strings and two noise keys, off the beat",
         GtrChordJoin({GtrChordAt(1200, six, 90, 200), GtrChordAt(1200, {100, 110}, 60, 20), {{1920, 52, 90, 400}}})},
    };
    const std::vector<GtrChordRow> rows = GtrChordRows();
    for (const GtrChordNoiseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes song = GtrChordSong(c.notes);
        std::vector<std::string> failing;
        for (const GtrChordRow& row : rows) {
            SCOPED_TRACE(row.name);
            bool failed = false;
            for (const Draw& draw : kDraws) {
                SCOPED_TRACE(draw.name);
                const scriptharness::Run run = GtrChordConvert(song, row.name, draw);
                ASSERT_EQ(run.result, 1) << run.message;
                EXPECT_TRUE(scriptjudge::NoEngineError(run));
                const auto heard = GtrChordHeard(run);
                for (const GtrChordNote& n : c.notes)
                    if (n.key < 96 && !heard.count({n.start, n.key}) && !failed) {
                        failed = true;
                        ADD_FAILURE() << "key " << n.key << " at " << n.start << " not heard:" << GtrChordDescribe(heard);
                    }
            }
            if (failed) failing.push_back(row.name);
        }
        if (!failing.empty()) {
            std::string names;
            for (const std::string& n : failing) names += " " + n;
            ADD_FAILURE() << c.name << ": a key under 96 lost in" << names;
        }
    }
}
