// The bass family's scripts: every one of the 46 run through the harness at
// 240 ticks over songs built in code (a walking line over the open strings and
// below the lowest, legato semitone and whole-tone steps, a five-semitone
// slide, staccato notes, a note before a rest, a swung groove with gaps, an
// octave groove, keys from 96, long notes; the legato line under a bend),
// under three seeds and both forced draws, and over the corpus songs' basses;
// each output judged by ear (ScriptJudge.h: every note heard at its pitch, no
// new same-key overlap, spread chords kept spread).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "data/AlgorithmScript.h"
#include "tests/CorpusFiles.h"
#include "tests/SmfBuild.h"

namespace basstest {

using phrasorcoretest::Bytes;
using phrasorcoretest::Note;
using scriptharness::HarnessNote;
using scriptharness::OutputOf;
using scriptharness::OutputTicks;

struct BassZone {
    int code, low, high, keyLow, keyHigh;
};

// A bass row of the manifest: its zones and its switches.
struct BassRow {
    std::string name;
    int grouping = 0;
    int splitUnder = 0;  // the first key of the upper half ("low" / "high", "deadHigh"), from the template
    std::vector<BassZone> zones;
    std::map<std::string, int> switches;
    int Code(const char* role) const {
        const auto s = switches.find(role);
        return s == switches.end() ? -1 : s->second;
    }
    // The zone of a code at a key; null when the script has none.
    const BassZone* Zone(int code, int key) const {
        for (const BassZone& z : zones)
            if (z.code == code && key >= z.keyLow && key <= z.keyHigh) return &z;
        return nullptr;
    }
    std::set<int> JoinedCodes() const {
        std::set<int> codes;
        for (const char* role : {"joined", "joinedLow", "joinedMuted"})
            if (Code(role) >= 0) codes.insert(Code(role));
        return codes;
    }
    bool Merges() const { return Code("joined") < 0; }
    int DeadCode(int key) const { return key >= splitUnder && Code("deadHigh") >= 0 ? Code("deadHigh") : Code("dead"); }
};

std::vector<BassRow> BassRows() {
    std::vector<BassRow> rows;
    for (const makescripts::ManifestRow& m : ManifestRowsOf({"acBass", "elBass", "pickBass", "fretless"})) {
        BassRow row;
        row.name = m.name;
        row.grouping = std::atoi(m.grouping.c_str());
        row.splitUnder = std::atoi(TemplateValue(m.name, "splitUnder").c_str());
        for (const makescripts::TuneSet& tune : m.tunes)
            for (const makescripts::Zone& z : tune.zones)
                row.zones.push_back({z.code, z.low, z.high, z.keyLow < 0 ? 0 : z.keyLow, z.keyLow < 0 ? 127 : z.keyHigh});
        for (const auto& s : m.switches) row.switches[s.first] = std::atoi(s.second.c_str());
        rows.push_back(row);
    }
    return rows;
}

// ---- Songs built from note lists (480 ticks per quarter)

using BassNote = smfbuild::SongNote;

// A format-0 song: the notes on `channel` and `extra` (whole channel events at
// their ticks and ranks).
Bytes BassSong(const std::vector<BassNote>& notes, int channel = 0, std::vector<smfbuild::TimedEvent> extra = {}) {
    smfbuild::AddNotes(extra, notes, channel, 64);
    return smfbuild::Format0(std::move(extra));
}

// Start times the checks name.
const DWORD kLegato = 4800, kSlide = 6720, kGapPair = 7680, kNearPair = 8400, kStaccato = 9600, kRest = 13440;
const DWORD kSwing = 15360, kOctave = 17280, kHigh = 19680, kQuickPairs = 20160, kLong = 22080;

std::vector<BassNote> LegatoLine(DWORD start) {
    // legato steps: a semitone up, a whole tone up (onto the beat, shorter
    // than the note before, so a merging script may bend into it)
    return {{start, 40, 90, 240}, {start + 240, 41, 90, 240}, {start + 480, 43, 90, 200}};
}

std::vector<BassNote> MainLine() {
    std::vector<BassNote> n = {
        // a walking line over the open strings E A D G and below the lowest
        {0, 28, 90, 300}, {480, 33, 90, 300}, {960, 38, 90, 300}, {1440, 43, 90, 300},
        {1920, 26, 90, 300}, {2400, 31, 90, 300}, {2880, 36, 90, 300}, {3360, 40, 90, 300},
        // a slide of five semitones
        {kSlide, 33, 90, 240}, {kSlide + 240, 38, 90, 400},
        // a whole tone after a gap of half a grouping time (120), and after 119
        // (onto the beat, shorter than the note before)
        {kGapPair, 36, 90, 120}, {kGapPair + 240, 38, 90, 200},
        {kNearPair, 36, 90, 120}, {kNearPair + 239, 38, 90, 100},
        // a note before a rest
        {kRest, 31, 90, 400},
        // keys from 96
        {kHigh, 96, 90, 200}, {kHigh + 240, 100, 90, 200},
    };
    for (const BassNote& l : LegatoLine(kLegato)) n.push_back(l);
    // a legato step over key 48
    n.push_back({kLegato + 960, 50, 90, 240});
    n.push_back({kLegato + 1200, 52, 90, 240});
    // staccato notes, below and from key 48, apart
    for (int i = 0; i < 8; ++i) n.push_back({kStaccato + DWORD(i) * 240, i < 4 ? 36 + (i % 2) * 2 : 50 + (i % 2) * 2, 90, 40});
    // a swung eighth groove with gaps (E1 on the beat, G2 on the swung eighth),
    // the third beat 5 ticks late
    for (int b = 0; b < 4; ++b) {
        n.push_back({kSwing + DWORD(b) * 480 + (b == 2 ? 5 : 0), 28, 100, 200});
        n.push_back({kSwing + DWORD(b) * 480 + 320, 43, 80, 100});
    }
    // an octave groove of loud eighths, the first accented, and a loud long note on the beat
    for (int i = 0; i < 8; ++i) n.push_back({kOctave + DWORD(i) * 240, i % 2 ? 45 : 33, i ? 110 : 124, 100});
    n.push_back({kOctave + 1920, 28, 115, 400});
    // quick notes a hammer-on follows
    for (int i = 0; i < 3; ++i) {
        n.push_back({kQuickPairs + DWORD(i) * 640, 33, 90, 60});
        n.push_back({kQuickPairs + DWORD(i) * 640 + 60, 35, 90, 240});
    }
    // long notes before rests
    n.push_back({kLong, 45, 90, 1200});
    n.push_back({kLong + 1920, 52, 90, 1200});
    n.push_back({kLong + 3840, 40, 90, 1200});
    std::sort(n.begin(), n.end(), [](const BassNote& a, const BassNote& b) { return a.start < b.start; });
    return n;
}

// The legato line with a bend that goes off centre on its first note and back
// after the line.
// The legato line from 480 with the song's bend up at `bendAt` (during the
// first note by default) and back to the centre at 1600.
Bytes BentLegato(DWORD bendAt = 600) {
    return BassSong(LegatoLine(480), 0,
                    {{bendAt, smfbuild::kSetUpRank, {0xE0, 0x00, 0x48}}, {1600, smfbuild::kSetUpRank, {0xE0, 0x00, 0x40}}});
}

using scriptharness::Draw;
using scriptharness::kDraws;

scriptharness::Run ConvertBass(const Bytes& song, const std::string& script, const Draw& draw, int channel = 0,
                               bool bendOption = false) {
    scriptharness::Target target;
    target.ticks = 240;
    target.program = 26;
    target.bendOption = bendOption;
    return scriptharness::ConvertUnder(song, channel, script.c_str(), target, draw);
}

// The judge of a bass run: keys from 96 are erased by rule.
scriptjudge::Options BassJudge() {
    scriptjudge::Options o;
    o.deletedByRule = [](const Note& n) { return n.key >= 96; };
    return o;
}


int OpenKey(int string) { return 28 + 5 * string; }

// ---- The invariants

// Each note's velocity lies in the zone of its code; a created note (a stop)
// in the dead zone of its key.
::testing::AssertionResult VelocitiesInZones(const BassRow& row, const scriptharness::Run& run) {
    for (const HarnessNote& n : run.notes) {
        const int code = n.fromInput ? int(n.code) : row.DeadCode(n.out.key);
        const BassZone* z = row.Zone(code, n.out.key);
        if (!z || n.out.velocity < z->low || n.out.velocity > z->high)
            return ::testing::AssertionFailure() << n.out << " code " << code << (n.fromInput ? "" : " (created)")
                                                 << " outside its zone";
    }
    return ::testing::AssertionSuccess();
}

// Each input note's string (0 E1 .. 3 G2) and fret play its key (a key under
// the lowest open string: string 0, fret 0); string 0 plays on the part's own
// channel, every other string on one channel of its own that held no note in
// the song.
::testing::AssertionResult StringsAndFrets(const scriptharness::Run& run, int channel, const BassRow& row) {
    std::map<long, int> channelOf;
    for (const HarnessNote& n : run.notes) {
        if (!n.fromInput) continue;
        const long string = n.Annotation("弦"), fret = n.Annotation("フレット");
        if (string < 0 || string > 3) return ::testing::AssertionFailure() << n.out << " on string " << string;
        const int key = n.out.key;
        const bool below = key < OpenKey(0);
        if (below ? (string != 0 || fret != 0) : (fret != key - OpenKey(int(string)) || fret < 0))
            return ::testing::AssertionFailure() << n.out << " on string " << string << " fret " << fret;
        if (key <= OpenKey(3) + row.Code("topFret") && fret > row.Code("topFret"))
            return ::testing::AssertionFailure() << n.out << " at fret " << fret << " though a lower fret plays it";
        if (string == 0 && n.channel != channel) return ::testing::AssertionFailure() << n.out << " string 0 off the part's channel";
        const auto known = channelOf.emplace(string, n.channel);
        if (known.first->second != n.channel)
            return ::testing::AssertionFailure() << "string " << string << " on channels " << known.first->second << " and " << n.channel;
    }
    std::set<int> used;
    for (const auto& sc : channelOf)
        if (!used.insert(sc.second).second) return ::testing::AssertionFailure() << "two strings share channel " << sc.second;
    for (int ch : run.stringChannels)
        if (!phrasorcoretest::NotesOf(run.in, ch).empty()) return ::testing::AssertionFailure() << "channel " << ch << " held notes";
    return ::testing::AssertionSuccess();
}

// The target voice stands on each string's channel before its first note.
::testing::AssertionResult TargetVoiceOnEveryString(const scriptharness::Run& run) {
    if (run.stringChannels.empty()) return ::testing::AssertionFailure() << "no string took a channel of its own";
    for (int ch : run.stringChannels) {
        const ::testing::AssertionResult voice = phrasorcoretest::TargetVoiceFirst(run.out, ch, 8, 0, 26);
        if (!voice) return voice;
    }
    return ::testing::AssertionSuccess();
}

// A stop (a created note) follows exactly the notes that nothing joins to the
// next: on the note's channel and key, from its end to before the next note;
// never inside a merged note.
::testing::AssertionResult OneStopAfterEachUnjoinedNote(const BassRow& row, const scriptharness::Run& run) {
    std::vector<const HarnessNote*> played, stops;
    for (const HarnessNote& n : run.notes) (n.fromInput ? played : stops).push_back(&n);
    const std::set<int> joinedCodes = row.JoinedCodes();
    const DWORD room = 10 * run.out.division / 480;  // 10 ticks of the song
    std::set<const HarnessNote*> usedStops;
    for (size_t i = 0; i < played.size(); ++i) {
        const HarnessNote& n = *played[i];
        const DWORD end = n.out.start + n.out.length;
        DWORD next = ~DWORD(0);
        bool joinedNext = false;
        for (const HarnessNote* m : played) {
            if (m->out.start <= n.out.start || m->out.start >= next) continue;
            next = m->out.start;
            joinedNext = joinedCodes.count(int(m->code)) > 0;
        }
        std::vector<const HarnessNote*> mine;
        for (const HarnessNote* s : stops)
            // (A merged note ends on the key of its last note.)
            if (s->channel == n.channel && (s->out.key == n.out.key || n.Has("CArticExpArraySlurPb")) && s->out.start == end)
                mine.push_back(s);
        const bool wanted = !joinedNext && (next == ~DWORD(0) || next >= end + room);
        if (mine.size() != (wanted ? 1u : 0u))
            return ::testing::AssertionFailure() << n.out << " has " << mine.size() << " stops";
        for (const HarnessNote* s : mine) {
            usedStops.insert(s);
            if (next != ~DWORD(0) && s->out.start + s->out.length >= next)
                return ::testing::AssertionFailure() << "the stop " << s->out << " reaches the next note at " << next;
        }
        if (n.Has("CArticExpArraySlurPb"))
            for (const HarnessNote* s : stops)
                if (s->channel == n.channel && s->out.start > n.out.start && s->out.start < end)
                    return ::testing::AssertionFailure() << "a stop " << s->out << " inside the merge " << n.out;
    }
    if (usedStops.size() != stops.size()) return ::testing::AssertionFailure() << stops.size() - usedStops.size() << " stray created notes";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult NoHighKeys(const scriptharness::Run& run) {
    for (const HarnessNote& n : run.notes)
        if (n.out.key >= 96) return ::testing::AssertionFailure() << n.out << " kept";
    return ::testing::AssertionSuccess();
}

// Starts move by at most a 24th of the grouping time and keep their order.
::testing::AssertionResult GrooveKeepsOrder(const scriptharness::Run& run) {
    std::vector<const HarnessNote*> played;
    for (const HarnessNote& n : run.notes)
        if (n.fromInput) played.push_back(&n);
    std::sort(played.begin(), played.end(), [](const HarnessNote* a, const HarnessNote* b) {
        return std::tie(a->in.start, a->in.key) < std::tie(b->in.start, b->in.key);
    });
    const long most = long(240 / 24 * run.out.division / 480);
    for (size_t i = 0; i < played.size(); ++i) {
        const long moved = long(played[i]->out.start) - long(played[i]->in.start);
        if (moved > most || moved < -most) return ::testing::AssertionFailure() << played[i]->out << " moved by " << moved;
        if (i > 0 && played[i]->out.start < played[i - 1]->out.start && played[i]->in.start > played[i - 1]->in.start)
            return ::testing::AssertionFailure() << played[i]->out << " passed " << played[i - 1]->out;
    }
    return ::testing::AssertionSuccess();
}

// The bend values on a channel at a tick (the last one at or before it).
int BendAt(const scriptharness::Run& run, int channel, DWORD tick) {
    int value = 8192;
    for (const auto& e : run.out.events)
        if (e.Channel() == channel && e.Kind() == 0xE0 && e.time <= tick) value = e.Bend();
    return value;
}

// ---- Joined runs heard as played

// The row of that name (the family's rows hold every name the tests ask for).
const BassRow& RowNamed(const std::vector<BassRow>& rows, const std::string& name) {
    return *std::find_if(rows.begin(), rows.end(), [&](const BassRow& r) { return r.name == name; });
}

// The input notes (start, key) that a run of the main line through the row
// under `draw` plays with the row's dead code: the picks of its chance.
std::set<std::pair<DWORD, int>> DeadPicks(const BassRow& row, const Draw& draw) {
    std::set<std::pair<DWORD, int>> picks;
    const scriptharness::Run run = ConvertBass(BassSong(MainLine()), row.name, draw);
    for (const HarnessNote& n : run.notes)
        if (n.fromInput && n.code == row.Code("dead")) picks.insert({n.in.start, n.in.key});
    return picks;
}

// A row's longest joined step: hammer-ons and pull-offs 5 semitones, slides
// and merges 7.
int LongestJoin(const BassRow& row) { return row.Merges() || row.Code("slides") > 0 ? 7 : 5; }

// Whether the note at `start` (song ticks) of `key` was joined to the one
// before: merged into it (no note of its own, the run's head slurred) or given
// the joined code.
bool JoinedAt(const BassRow& row, const scriptharness::Run& run, DWORD start, int key) {
    const HarnessNote* n = OutputOf(run, start, key);
    if (row.Merges()) return n == nullptr;
    return n && row.JoinedCodes().count(int(n->code)) > 0;
}

}  // namespace basstest

namespace {

using namespace basstest;

TEST(ScriptBass, TheRowsGiveTheirCodesAndJoinByTheirZones) {
    const std::vector<BassRow> rows = BassRows();
    ASSERT_FALSE(rows.empty());
    for (const BassRow& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_GE(r.Code("dead"), 0);
        EXPECT_GT(r.Code("topFret"), 0);
        EXPECT_TRUE(scriptharness::LibraryScript(r.name.c_str()).size() > 0);
    }
    // The scripts with a hammer-on or slide zone give the joined note its code;
    // the others merge it.
    for (const makescripts::ManifestRow& m : ManifestRowsOf({"acBass", "elBass", "pickBass", "fretless"})) {
        bool joinZone = false;
        for (const makescripts::TuneSet& tune : m.tunes)
            joinZone = joinZone || tune.name.find("HAMMER") != std::string::npos || tune.name.find("SLIDE") != std::string::npos;
        EXPECT_EQ(m.switches.count("joined") != 0, joinZone) << m.name;
    }
}

// The main song through every bass script, seeded and forced.
TEST(ScriptBass, EveryScriptKeepsItsInvariantsOverTheBuiltSong) {
    const Bytes song = BassSong(MainLine());
    for (const BassRow& row : BassRows()) {
        SCOPED_TRACE(row.name);
        std::set<std::pair<int, int>> reached;  // zones by code and low velocity
        int deadShort = 0, deadLong = 0;
        for (const Draw& draw : kDraws) {
            SCOPED_TRACE(draw.name);
            const scriptharness::Run run = ConvertBass(song, row.name, draw);
            ASSERT_TRUE(scriptjudge::EveryNoteAccountedFor(run, scriptjudge::kBassTakers));
            EXPECT_TRUE(VelocitiesInZones(row, run));
            EXPECT_TRUE(StringsAndFrets(run, 0, row));
            EXPECT_TRUE(OneStopAfterEachUnjoinedNote(row, run));
            EXPECT_TRUE(NoHighKeys(run));
            EXPECT_TRUE(GrooveKeepsOrder(run));
            EXPECT_TRUE(scriptjudge::Judge(run, 0, BassJudge()));
            for (const HarnessNote& n : run.notes) {
                const int code = n.fromInput ? int(n.code) : row.DeadCode(n.out.key);
                if (const BassZone* z = row.Zone(code, n.out.key)) reached.insert({z->code, z->low});
                if (!n.fromInput || n.code != row.DeadCode(n.out.key)) continue;
                (n.in.length < OutputTicks(run, 120) - DWORD(run.shift) ? deadShort : deadLong) += 1;
            }
        }
        for (const BassZone& z : row.zones) EXPECT_TRUE(reached.count({z.code, z.low})) << "zone of code " << z.code << " never reached";
        EXPECT_GT(deadShort, deadLong);
    }
}

// Each string's channel gets the target voice (bank 8/0, program 26 here)
// before the string's first note, in every script: with the song's first
// note a beat in and at tick 0.
TEST(ScriptBass, EachStringChannelHasTheTargetVoiceFirst) {
    for (DWORD shift : {480u, 0u}) {
        SCOPED_TRACE("first note at " + std::to_string(shift));
        std::vector<BassNote> line = MainLine();
        for (BassNote& n : line) n.start += shift;
        const Bytes song = BassSong(line);
        for (const BassRow& row : BassRows()) {
            SCOPED_TRACE(row.name);
            EXPECT_TRUE(TargetVoiceOnEveryString(ConvertBass(song, row.name, kDraws[0])));
        }
    }
}

// A joined run merges into its first note, which spans the run and bends by
// the run's key steps from its first key at the range the script set (12
// semitones: a whole tone 8192 + 1365, within the rounding of a step); a
// script with a hammer-on or slide zone keeps the notes and gives the joined
// ones that code. A gap of half a grouping time parts two notes.
TEST(ScriptBass, JoinedRunsMergeByBendStepsOrTakeTheJoinedCode) {
    const Bytes song = BassSong(MainLine());
    for (const BassRow& row : BassRows()) {
        SCOPED_TRACE(row.name);
        const scriptharness::Run run = ConvertBass(song, row.name, kDraws[3]);
        ASSERT_EQ(run.result, 1) << run.message;
        const HarnessNote* head = OutputOf(run, kLegato, 40);
        ASSERT_TRUE(head);
        const HarnessNote* step1 = OutputOf(run, kLegato + 240, 41);
        const HarnessNote* step2 = OutputOf(run, kLegato + 480, 43);
        // Parted by half a grouping time: both play, neither with the joined code.
        const HarnessNote* gapA = OutputOf(run, kGapPair, 36);
        const HarnessNote* gapB = OutputOf(run, kGapPair + 240, 38);
        ASSERT_TRUE(gapA && gapB);
        EXPECT_FALSE(gapA->Has("CArticExpArraySlurPb"));
        EXPECT_FALSE(row.JoinedCodes().count(int(gapB->code)));
        // 119 ticks apart: joined.
        const HarnessNote* nearB = OutputOf(run, kNearPair + 239, 38);
        if (row.Merges()) {
            EXPECT_FALSE(step1 || step2 || nearB) << "the run's later notes play on";
            EXPECT_TRUE(head->Has("CArticExpArraySlurPb"));
            EXPECT_EQ(head->out.length, OutputTicks(run, kLegato + 680) - head->out.start);
            const int ch = head->channel;
            EXPECT_NEAR(BendAt(run, ch, head->out.start), 8192, 1);
            EXPECT_NEAR(BendAt(run, ch, OutputTicks(run, kLegato + 240)), 8192 + 683, 1);
            EXPECT_NEAR(BendAt(run, ch, OutputTicks(run, kLegato + 480)), 8192 + 3 * 683, 1);
            // A whole tone over a gap of 119 ticks.
            const HarnessNote* nearA = OutputOf(run, kNearPair, 36);
            ASSERT_TRUE(nearA);
            EXPECT_TRUE(nearA->Has("CArticExpArraySlurPb"));
            EXPECT_NEAR(BendAt(run, nearA->channel, OutputTicks(run, kNearPair + 250)), 8192 + 1365, 1);  // (the groove moved the onset a tick)
            // The five-semitone slide.
            const HarnessNote* slide = OutputOf(run, kSlide, 33);
            ASSERT_TRUE(slide);
            EXPECT_FALSE(OutputOf(run, kSlide + 240, 38));
            EXPECT_NEAR(BendAt(run, slide->channel, OutputTicks(run, kSlide + 240)), 8192 + 5 * 8192 / 12, 3);
            // The range: RPN 0 data entry 12 on the string's channel before the run.
            bool range = false;
            for (const auto& e : run.out.events)
                range = range || (e.Channel() == ch && e.Kind() == 0xB0 && e.data1 == 6 && e.data2 == 12 && e.time <= head->out.start);
            EXPECT_TRUE(range);
        } else {
            ASSERT_TRUE(step1 && step2 && nearB);
            EXPECT_TRUE(row.JoinedCodes().count(int(step1->code))) << step1->code;
            EXPECT_TRUE(row.JoinedCodes().count(int(step2->code))) << step2->code;
            EXPECT_TRUE(row.JoinedCodes().count(int(nearB->code))) << nearB->code;
            EXPECT_FALSE(head->Has("CArticExpArraySlurPb"));
            // One string holds the run.
            EXPECT_EQ(step1->channel, head->channel);
            EXPECT_EQ(step2->channel, head->channel);
        }
    }
}

// With the song's own bend the bend groups are dropped (the conversion's bend
// option): nothing merges, no joined code, and the song's bends stay.
TEST(ScriptBass, ASongWithBendsKeepsItsNotesAndBends) {
    for (DWORD bendAt : {600u, 0u}) {
        SCOPED_TRACE(bendAt ? "bend during the first note" : "bend at tick 0, before the first note");
        const Bytes song = BentLegato(bendAt);
        for (const BassRow& row : BassRows()) {
            SCOPED_TRACE(row.name);
            for (bool option : {true, false}) {
                SCOPED_TRACE(option ? "bend option" : "no bend option");
                const scriptharness::Run run = ConvertBass(song, row.name, kDraws[0], 0, option);
                ASSERT_TRUE(scriptjudge::EveryNoteAccountedFor(run, scriptjudge::kBassTakers));
                EXPECT_EQ(run.droppedExpressions.size(), 0u);
                int bends = 0;
                for (const auto& e : run.out.events) bends += e.Kind() == 0xE0;
                // Each string that sounds then hears the song's bend.
                std::set<int> strings;
                for (const HarnessNote& n : run.notes) strings.insert(n.channel);
                EXPECT_EQ(bends, 2 * int(strings.size()));
                for (int ch : strings) {
                    if (bendAt < 480) {
                        EXPECT_EQ(BendAt(run, ch, OutputTicks(run, 480)), 0x48 << 7) << ch;
                    }
                    EXPECT_EQ(BendAt(run, ch, OutputTicks(run, 700)), 0x48 << 7) << ch;
                    EXPECT_EQ(BendAt(run, ch, OutputTicks(run, 1700)), 8192) << ch;
                }
                for (const HarnessNote& n : run.notes) {
                    EXPECT_FALSE(n.Has("CArticExpArraySlurPb"));
                    EXPECT_FALSE(n.Has("CArticExpInitPbRange3"));
                    if (n.fromInput) {
                        EXPECT_FALSE(row.JoinedCodes().count(int(n.code))) << n.out;
                    }
                }
                EXPECT_TRUE(OneStopAfterEachUnjoinedNote(row, run));
            }
        }
    }
}

// The chance of a dead short note: a forced draw changes which notes it picks,
// not how many (within one).
TEST(ScriptBass, AForcedDrawMovesThePicksNotTheirNumber) {
    const std::vector<BassRow> rows = BassRows();
    for (const char* name : {"18", "08_00_22", "19"}) {
        SCOPED_TRACE(name);
        const BassRow& row = RowNamed(rows, name);
        const std::set<std::pair<DWORD, int>> picks[2] = {DeadPicks(row, kDraws[3]), DeadPicks(row, kDraws[4])};
        EXPECT_GE(picks[0].size(), 2u);
        EXPECT_LE(std::max(picks[0].size(), picks[1].size()) - std::min(picks[0].size(), picks[1].size()), 1u);
        EXPECT_NE(picks[0], picks[1]);
    }
}

// The chance phase is drawn once per channel: the seeds the tests use (1, 2
// and 3) must draw different phases, so that three seeds try three picks.
TEST(ScriptBass, NearbySeedsPickDifferentNotes) {
    const std::vector<BassRow> rows = BassRows();
    for (const char* name : {"18", "08_00_22", "19"}) {
        SCOPED_TRACE(name);
        const BassRow& row = RowNamed(rows, name);
        const std::set<std::pair<DWORD, int>> picks[3] = {DeadPicks(row, kDraws[0]), DeadPicks(row, kDraws[1]),
                                                          DeadPicks(row, kDraws[2])};
        EXPECT_NE(picks[0], picks[1]);
        EXPECT_NE(picks[0], picks[2]);
        EXPECT_NE(picks[1], picks[2]);
    }
}

// Short repeated notes of one key: each one after the first, struck within a
// grouping time of a short note of that key, is muted in every script with a
// mute zone and under every draw; a repeat held a full grouping time is never
// muted, and a line of short notes that changes key is muted only by chance.
TEST(ScriptBass, ShortRepeatedNotesAreMuted) {
    std::vector<BassNote> notes;
    for (DWORD i = 0; i < 4; ++i) notes.push_back({i * 240, 45, 90, 120});           // short repeats
    for (DWORD i = 0; i < 3; ++i) notes.push_back({1920 + i * 480, 50, 90, 240});    // repeats held G
    const int changing[] = {40, 47, 40, 47};
    for (DWORD i = 0; i < 4; ++i) notes.push_back({3840 + i * 240, changing[i], 90, 120});
    const Bytes song = BassSong(notes);
    int rows = 0;
    for (const BassRow& row : BassRows()) {
        if (row.Code("mute") < 0) continue;
        ++rows;
        SCOPED_TRACE(row.name);
        std::map<std::pair<DWORD, int>, int> changingMuted;
        for (const Draw& draw : kDraws) {
            SCOPED_TRACE(draw.name);
            const scriptharness::Run run = ConvertBass(song, row.name, draw);
            ASSERT_EQ(run.result, 1) << run.message;
            ASSERT_TRUE(scriptjudge::EveryNoteAccountedFor(run, scriptjudge::kBassTakers));
            EXPECT_TRUE(VelocitiesInZones(row, run));
            for (DWORD i = 1; i < 4; ++i) {
                const HarnessNote* n = OutputOf(run, i * 240, 45);
                ASSERT_NE(n, nullptr) << i;
                EXPECT_EQ(n->code, row.Code("mute")) << n->out;
            }
            for (DWORD i = 0; i < 3; ++i) {
                const HarnessNote* n = OutputOf(run, 1920 + i * 480, 50);
                ASSERT_NE(n, nullptr) << i;
                EXPECT_NE(n->code, row.Code("mute")) << n->out;
            }
            for (DWORD i = 0; i < 4; ++i)
                if (const HarnessNote* n = OutputOf(run, 3840 + i * 240, changing[i]))
                    changingMuted[{n->in.start, n->in.key}] += n->code == row.Code("mute");
        }
        // Left to chance (0.3 a note), the changing line is never muted
        // throughout by every draw.
        int always = 0;
        for (const auto& m : changingMuted) always += m.second == int(std::size(kDraws));
        EXPECT_LT(always, 4);
    }
    EXPECT_GT(rows, 0);
}

// A closing note of a bar or more at the height of an open string's harmonics
// (keys 40-67) rings as a harmonic in every script with a harmonics zone, under
// every draw; below or above those keys it never does.
TEST(ScriptBass, ALongLastNoteRingsAsAHarmonic) {
    const struct {
        int key;
        bool harmonic;
    } cases[] = {{45, true}, {62, true}, {36, false}, {70, false}};
    int rows = 0;
    for (const BassRow& row : BassRows()) {
        if (row.Code("harm") < 0) continue;
        ++rows;
        SCOPED_TRACE(row.name);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.key);
            const Bytes song = BassSong({{0, 33, 90, 240}, {480, 38, 90, 240}, {960, 43, 90, 240}, {1920, c.key, 90, 2400}});
            for (const Draw& draw : kDraws) {
                SCOPED_TRACE(draw.name);
                const scriptharness::Run run = ConvertBass(song, row.name, draw);
                ASSERT_EQ(run.result, 1) << run.message;
                ASSERT_TRUE(scriptjudge::EveryNoteAccountedFor(run, scriptjudge::kBassTakers));
                EXPECT_TRUE(VelocitiesInZones(row, run));
                const HarnessNote* last = OutputOf(run, 1920, c.key);
                ASSERT_NE(last, nullptr);
                EXPECT_EQ(last->code == row.Code("harm"), c.harmonic) << last->out;
            }
        }
    }
    EXPECT_GT(rows, 0);
}

// A code-0 note of "18_1" ends in 122-127 whatever its velocity; the dead
// notes of "8_0_21" (short notes and stops) are thumb notes below the
// template's split, key 48 (61-75), and pops from it (76-90).
TEST(ScriptBass, TheCatalogueCases) {
    {
        const Bytes song = BassSong({{0, 60, 1, 480}, {1920, 60, 64, 480}, {3840, 60, 127, 480}});
        const scriptharness::Run run = ConvertBass(song, "18_1", kDraws[0]);
        ASSERT_EQ(run.result, 1);
        int played = 0;
        for (const HarnessNote& n : run.notes) {
            if (!n.fromInput) continue;
            ++played;
            EXPECT_EQ(n.code, 0);
            EXPECT_GE(n.out.velocity, 122) << n.out;
            EXPECT_LE(n.out.velocity, 127) << n.out;
        }
        EXPECT_EQ(played, 3);
    }
    const int split = std::atoi(TemplateValue("8_0_21", "splitUnder").c_str());
    for (const Draw& draw : kDraws) {
        SCOPED_TRACE(draw.name);
        const scriptharness::Run run = ConvertBass(BassSong(MainLine()), "8_0_21", draw);
        ASSERT_EQ(run.result, 1);
        int low = 0, high = 0;
        for (const HarnessNote& n : run.notes) {
            if (n.fromInput && n.code != 1) continue;
            const bool pop = n.out.key >= split;
            (pop ? high : low) += 1;
            EXPECT_GE(n.out.velocity, pop ? 76 : 61) << n.out;
            EXPECT_LE(n.out.velocity, pop ? 90 : 75) << n.out;
        }
        EXPECT_GT(low, 0);
        EXPECT_GT(high, 0);
    }
}

// A song whose sixteen channels all hold notes: no string finds an empty
// channel, so the part's notes stay on its own channel and every other part
// keeps its notes.
TEST(ScriptBass, AFullSongKeepsEveryOtherPartsNotes) {
    std::vector<smfbuild::TimedEvent> others;
    for (int ch = 1; ch < 16; ++ch) smfbuild::AddNotes(others, {{DWORD(ch) * 10, 40 + ch, 80, 200}}, ch, 64);
    const Bytes song = BassSong(MainLine(), 0, others);
    for (const char* name : {"18", "08_00_22", "17"}) {
        SCOPED_TRACE(name);
        const scriptharness::Run run = ConvertBass(song, name, kDraws[0]);
        ASSERT_EQ(run.result, 1) << run.message;
        EXPECT_TRUE(run.stringChannels.empty());
        for (int ch = 1; ch < 16; ++ch) EXPECT_TRUE(phrasorcoretest::SameNotes(run.in, run.out, ch, run.shift)) << ch;
        EXPECT_TRUE(scriptjudge::EveryNoteAccountedFor(run, scriptjudge::kBassTakers));
        for (const HarnessNote& n : run.notes) EXPECT_EQ(n.channel, 0) << n.out;
    }
}

// The corpus songs' bass parts (the fugue's lowest voice, keys 40-62; the
// rag's melody): notes accounted for, zones, two codes or more, strings that
// play their keys on channels the song leaves empty, the other parts unchanged.
TEST(ScriptBass, CorpusSongs) {
    const struct {
        const char* song;
        int channel;
    } songs[] = {{"bach_846.mid", 5}, {"TheEntertainer.mid", 0}};
    const std::vector<BassRow> rows = BassRows();
    for (const auto& s : songs) {
        const Bytes song = phrasorcoretest::Song(s.song);
        for (const char* script : {"17", "18", "18_1", "19", "20", "8_0_21", "08_00_22", "08_00_23"}) {
            SCOPED_TRACE(std::string(s.song) + " " + script);
            const BassRow& row = RowNamed(rows, script);
            const scriptharness::Run run = ConvertBass(song, script, kDraws[0], s.channel);
            ASSERT_EQ(run.result, 1) << run.message;
            EXPECT_TRUE(scriptjudge::EveryNoteAccountedFor(run, scriptjudge::kBassTakers));
            EXPECT_TRUE(VelocitiesInZones(row, run));
            EXPECT_TRUE(StringsAndFrets(run, s.channel, row));
            EXPECT_TRUE(NoHighKeys(run));
            // (A stop is a dead note.)
            std::set<LONG> codes;
            for (const HarnessNote& n : run.notes) codes.insert(n.fromInput ? n.code : row.DeadCode(n.out.key));
            EXPECT_GE(codes.size(), 2u);
            for (int ch : phrasorcoretest::ChannelsWithNotes(run.in))
                if (ch != s.channel) {
                    EXPECT_TRUE(phrasorcoretest::SameNotes(run.in, run.out, ch, run.shift)) << ch;
                }
        }
    }
}

// Chains of joined notes as a keyboard plays them: a three-note run whose
// second step is a quick semitone (a trill step), a run whose notes start
// inside the one before, and a run starting just after the one before; and a
// quick melody over a held note (as a keyboard's left hand holds a bass note),
// which must not be bent with it, before and after a step into the held note. In a merging script every merged note is
// heard at its pitch from its start to its end: the head lasts to the run's
// last end and bends to each key; the other scripts play each note.
TEST(ScriptBass, EveryNoteOfAMergedChainIsHeardAtItsPitch) {
    const Bytes song = BassSong({{960, 55, 90, 60}, {1020, 53, 90, 60}, {1080, 52, 90, 220},
                                 {2880, 26, 90, 300}, {3120, 29, 90, 300}, {3360, 31, 90, 280},
                                 {4800, 40, 90, 200}, {5030, 41, 90, 200}, {5260, 43, 90, 400},
                                 // a held note under a quick melody: no bend may move it
                                 {7680, 48, 90, 1800}, {7800, 53, 90, 120}, {7920, 57, 90, 120}, {8040, 60, 90, 120},
                                 // a step into a held note that a melody then plays over
                                 {9600, 52, 90, 120}, {9720, 47, 90, 960}, {9840, 52, 90, 120}, {9960, 55, 90, 120},
                                 {10080, 59, 90, 120}});
    const struct {
        DWORD head, end;
        int key;
    } runs[] = {{960, 1300, 55}, {2880, 3640, 26}, {4800, 5660, 40}};
    for (const BassRow& row : BassRows()) {
        SCOPED_TRACE(row.name);
        for (const Draw& draw : kDraws) {
            SCOPED_TRACE(draw.name);
            const scriptharness::Run run = ConvertBass(song, row.name, draw);
            ASSERT_TRUE(scriptjudge::EveryNoteAccountedFor(run, scriptjudge::kBassTakers));
            EXPECT_TRUE(scriptjudge::Judge(run, 0, BassJudge()));
            EXPECT_TRUE(scriptjudge::NoEngineError(run));
            if (!row.Merges()) continue;
            for (const auto& r : runs) {
                const HarnessNote* head = OutputOf(run, r.head, r.key);
                ASSERT_NE(head, nullptr) << r.head;
                EXPECT_TRUE(head->Has("CArticExpArraySlurPb")) << head->out;
                EXPECT_NEAR(double(head->out.start + head->out.length), double(OutputTicks(run, r.end)), 2.0 * run.out.division / 480)
                    << head->out;
            }
        }
    }
}

// Which steps join (one pair a bar, the second note right after the first):
// 1-5 semitones in every row, 6-7 only where the row slides or merges, never
// 8 or an octave (35 -> 47), never a new root struck on the bar's downbeat and
// held a beat; a short note on the downbeat joins.
TEST(ScriptBass, OnlyCloseStepsJoinAndNeverIntoANewRootOnTheDownbeat) {
    const struct {
        int from, to;
        bool downbeat;
        DWORD length;
    } pairs[] = {{40, 41, false, 240}, {33, 38, false, 240}, {33, 39, false, 240}, {33, 40, false, 240},
                 {33, 41, false, 240}, {35, 47, false, 240}, {33, 38, true, 480}, {33, 38, true, 120}};
    std::vector<BassNote> notes;
    for (size_t i = 0; i < std::size(pairs); ++i) {
        const DWORD second = DWORD(i + 1) * 1920 + (pairs[i].downbeat ? 0 : 720);
        notes.push_back({second - 240, pairs[i].from, 90, 240});
        notes.push_back({second, pairs[i].to, 90, pairs[i].length});
    }
    const Bytes song = BassSong(notes);
    for (const BassRow& row : BassRows()) {
        SCOPED_TRACE(row.name);
        for (const Draw& draw : {kDraws[0], kDraws[4]}) {
            SCOPED_TRACE(draw.name);
            const scriptharness::Run run = ConvertBass(song, row.name, draw);
            ASSERT_TRUE(scriptjudge::EveryNoteAccountedFor(run, scriptjudge::kBassTakers));
            EXPECT_TRUE(scriptjudge::Judge(run, 0, BassJudge()));
            for (size_t i = 0; i < std::size(pairs); ++i) {
                const auto& p = pairs[i];
                const int step = std::abs(p.to - p.from);
                const bool expected = step <= LongestJoin(row) && !(p.downbeat && p.length >= 480);
                const DWORD second = DWORD(i + 1) * 1920 + (p.downbeat ? 0 : 720);
                EXPECT_EQ(JoinedAt(row, run, second, p.to), expected) << p.from << " -> " << p.to << " at " << second;
            }
        }
    }
}

// A merged run stays within the bend range the script sets (12 semitones from
// its head): 34 -> 41 -> 48 (steps of 7) merges 34 and 41 and strikes 48 anew,
// so every note sounds at its own pitch; 34 -> 35 -> 47 merges only 34 and 35.
TEST(ScriptBass, AMergedRunStaysWithinTheBendRange) {
    const Bytes song = BassSong({{480, 34, 90, 240}, {720, 41, 90, 240}, {960, 48, 90, 480},
                                 {2400, 34, 90, 240}, {2640, 35, 90, 240}, {2880, 47, 90, 480}});
    for (const BassRow& row : BassRows()) {
        if (!row.Merges()) continue;
        SCOPED_TRACE(row.name);
        for (const Draw& draw : kDraws) {
            SCOPED_TRACE(draw.name);
            const scriptharness::Run run = ConvertBass(song, row.name, draw);
            ASSERT_TRUE(scriptjudge::EveryNoteAccountedFor(run, scriptjudge::kBassTakers));
            EXPECT_TRUE(scriptjudge::NotesHeard(run, 0, BassJudge()));
            EXPECT_TRUE(JoinedAt(row, run, 720, 41));
            EXPECT_FALSE(JoinedAt(row, run, 960, 48));
            EXPECT_TRUE(JoinedAt(row, run, 2640, 35));
            EXPECT_FALSE(JoinedAt(row, run, 2880, 47));
            // The range the runs bend by: RPN 0 set to 12 semitones.
            const HarnessNote* head = OutputOf(run, 480, 34);
            ASSERT_NE(head, nullptr);
            bool range = false;
            for (const auto& e : run.out.events)
                range = range || (e.Channel() == head->channel && e.Kind() == 0xB0 && e.data1 == 6 && e.data2 == 12 &&
                                  e.time <= head->out.start);
            EXPECT_TRUE(range);
        }
    }
}

// The corpus songs' low parts through every bass script (the fugue's lowest
// voice, the prelude's held bass under its figures, the rag's left hand with
// its melody, a keyboard part of held chords under a melody): every note is
// heard at its pitch, no new same-key overlap appears, and the engine's error
// list stays empty (no note deleted twice, no time out of range).
TEST(ScriptBass, EveryScriptOverTheCorpusIsHeardAndLeavesNoEngineError) {
    const struct {
        const char* song;
        int channel;  // -1: the channel of the lowest mean key
    } parts[] = {{"bach_846.mid", 5}, {"bach_846.mid", 0}, {"TheEntertainer.mid", 0}, {"childrens_corner_1.mid", -1}};
    for (const auto& p : parts) {
        const Bytes song = phrasorcoretest::Song(p.song);
        int channel = p.channel;
        if (channel < 0) {
            // The channel of the lowest mean key.
            const phrasorcoretest::Smf smf = phrasorcoretest::ReadSmf(song);
            double lowest = 128;
            for (int ch : phrasorcoretest::ChannelsWithNotes(smf)) {
                const std::vector<Note> notes = phrasorcoretest::NotesOf(smf, ch);
                double sum = 0;
                for (const Note& n : notes) sum += n.key;
                if (ch != 9 && sum / double(notes.size()) < lowest) {
                    lowest = sum / double(notes.size());
                    channel = ch;
                }
            }
        }
        ASSERT_GE(channel, 0) << p.song;
        for (const BassRow& row : BassRows()) {
            SCOPED_TRACE(std::string(p.song) + " channel " + std::to_string(channel) + " " + row.name);
            const scriptharness::Run run = ConvertBass(song, row.name, kDraws[1], channel);
            ASSERT_EQ(run.result, 1) << run.message;
            EXPECT_TRUE(scriptjudge::Judge(run, channel, BassJudge()));
            EXPECT_TRUE(scriptjudge::NoEngineError(run));
        }
    }
}

// Slap by the part's own accents, per row kind: an octave groove of eighths
// (keys 33 and 45, two bars a round) played flat at 110, and the same with an
// accent of 124 on the second eighth of each beat over 100 elsewhere. A
// "(Normal)" row (code 0 outside the slap zone) slaps at most the bar's
// downbeats of the flat part and exactly the accents of the accented one; a
// "(Slap)" row (code 0 in the slap zone) sounds slapped throughout.
TEST(ScriptBass, SlapFollowsThePartsAccentsPerRowKind) {
    auto groove = [](bool accented) {
        std::vector<BassNote> notes;
        for (DWORD i = 0; i < 32; ++i) {
            const bool accent = accented && i % 8 == 1;
            notes.push_back({480 + i * 240, i % 2 ? 45 : 33, accented ? (accent ? 124 : 100) : 110, 150});
        }
        return notes;
    };
    int normalRows = 0, slapRows = 0;
    for (const BassRow& row : BassRows()) {
        if (row.Code("slap") < 0) continue;
        SCOPED_TRACE(row.name);
        std::vector<const BassZone*> slapZones;
        for (const char* role : {"slap", "slapMute"})
            if (row.Code(role) >= 0) slapZones.push_back(row.Zone(row.Code(role), 33));
        const BassZone* normal = row.Zone(0, 33);
        ASSERT_TRUE(normal && slapZones.front());
        auto inSlap = [&](int velocity) {
            return std::any_of(slapZones.begin(), slapZones.end(),
                               [&](const BassZone* z) { return velocity >= z->low && velocity <= z->high; });
        };
        const bool slapRow = inSlap(normal->low);
        (slapRow ? slapRows : normalRows) += 1;
        for (bool accented : {false, true}) {
            SCOPED_TRACE(accented ? "accented" : "flat");
            const std::vector<BassNote> notes = groove(accented);
            for (const Draw& draw : kDraws) {
                SCOPED_TRACE(draw.name);
                const scriptharness::Run run = ConvertBass(BassSong(notes), row.name, draw);
                ASSERT_TRUE(scriptjudge::EveryNoteAccountedFor(run, scriptjudge::kBassTakers));
                int slapped = 0, played = 0;
                for (const BassNote& n : notes) {
                    const HarnessNote* h = OutputOf(run, n.start, n.key);
                    if (!h) continue;
                    ++played;
                    const bool slap = inSlap(h->out.velocity);
                    slapped += slap ? 1 : 0;
                    if (slapRow) continue;
                    const bool downbeat = n.start % 1920 == 0;
                    if (accented) {
                        EXPECT_EQ(slap, n.velocity == 124) << h->out;
                    } else if (slap) {
                        EXPECT_TRUE(downbeat) << h->out;
                    }
                }
                EXPECT_GE(played, 28);
                if (slapRow) {
                    EXPECT_GE(slapped, played * 9 / 10);
                } else {
                    EXPECT_LE(slapped, played / 8);
                }
            }
        }
    }
    EXPECT_EQ(normalRows, 4);
    EXPECT_EQ(slapRows, 2);
}

}  // namespace
