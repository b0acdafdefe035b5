// The script judge on outputs written by hand: what a synthesizer makes of
// bends, the RPN 0 range, note-offs and strings moved to other channels, and
// the cases each check must pass and must fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BandJudge.h"
#include "FamilyJudge.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace {

using phrasorcoretest::Bytes;
using phrasorcoretest::Note;

struct JudgeNote {
    int channel;
    DWORD start;
    int key;
    DWORD len;
};

// A format-0 song at 480 a quarter (or `division`): the notes (offs first at
// a tick) and the channel events given as (tick, bytes).
Bytes JudgeSong(const std::vector<JudgeNote>& notes, const std::vector<smfbuild::TimedEvent>& extra = {},
                WORD division = 480) {
    std::vector<smfbuild::TimedEvent> events = extra;
    for (const JudgeNote& n : notes) smfbuild::AddNotes(events, {{n.start, n.key, 90, n.len}}, n.channel, 64);
    return smfbuild::Format0(std::move(events), division);
}

// The range of 12 semitones on a channel at a tick, by RPN 0.
std::vector<smfbuild::TimedEvent> Range12(int channel, DWORD at = 0) {
    const BYTE cc = BYTE(0xB0 | channel);
    return {{at, 0, {cc, 101, 0}}, {at, 0, {cc, 100, 0}}, {at, 0, {cc, 6, 12}}};
}

smfbuild::TimedEvent Bend(int channel, DWORD at, int value) {
    return {at, 0, {BYTE(0xE0 | channel), BYTE(value & 0x7F), BYTE(value >> 7)}};
}

// The events of `a` and then those of `b`.
std::vector<smfbuild::TimedEvent> EventsThen(std::vector<smfbuild::TimedEvent> a, const std::vector<smfbuild::TimedEvent>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A run as the harness gives it: converted, no shift, the output's notes
// paired with the input notes of channel 0 of the same start (in the
// output's ticks) and key (or, by `moved`, the input note that many ticks
// earlier).
scriptharness::Run JudgedRun(const Bytes& in, const Bytes& out, std::vector<int> stringChannels = {}, long moved = 0) {
    scriptharness::Run run;
    run.result = 1;
    run.in = phrasorcoretest::ReadSmf(in);
    run.out = phrasorcoretest::ReadSmf(out);
    run.stringChannels = std::move(stringChannels);
    const std::vector<Note> input = phrasorcoretest::NotesOf(run.in, 0);
    for (int ch = 0; ch < 16; ++ch)
        for (const Note& n : phrasorcoretest::NotesOf(run.out, ch)) {
            scriptharness::HarnessNote h;
            h.out = n;
            h.channel = ch;
            for (const Note& i : input) {
                const DWORD start = scriptharness::OutputTicks(run, i.start);
                if (i.key == n.key && long(start) == long(n.start) - moved) {
                    h.fromInput = true;
                    h.in = {start, i.key, i.velocity, scriptharness::OutputTicks(run, i.start + i.length) - start};
                }
            }
            run.notes.push_back(h);
        }
    return run;
}

struct HeardCase {
    const char* what;
    std::vector<JudgeNote> out;
    std::vector<smfbuild::TimedEvent> events;
    std::vector<int> stringChannels;
    bool heard;
};

// A legato step 40 -> 42 (0..240, 240..480) as output variants.
TEST(ScriptJudge, NotesHeardDecodesBendsRangesAndNoteOffs) {
    const Bytes in = JudgeSong({{0, 0, 40, 240}, {0, 240, 42, 240}});
    const HeardCase cases[] = {
        {"as the input", {{0, 0, 40, 240}, {0, 240, 42, 240}}, {}, {}, true},
        {"merged, range 12, a step of 1366", {{0, 0, 40, 480}}, EventsThen(Range12(0), {Bend(0, 240, 8192 + 1366)}), {}, true},
        {"merged, the head not lengthened", {{0, 0, 40, 240}}, EventsThen(Range12(0), {Bend(0, 240, 8192 + 1366)}), {}, false},
        {"merged at the default range of 2", {{0, 0, 40, 480}}, {Bend(0, 240, 8192 + 1366)}, {}, false},
        {"merged at range 2, a full step", {{0, 0, 40, 480}}, {Bend(0, 240, 16383)}, {}, true},
        {"the range set by an NRPN, not RPN 0",
         {{0, 0, 40, 480}},
         {{0, 0, {0xB0, 99, 0}}, {0, 0, {0xB0, 98, 0}}, {0, 0, {0xB0, 6, 12}}, Bend(0, 240, 8192 + 1366)},
         {},
         false},
        {"a bend a quarter tone off", {{0, 0, 40, 240}, {0, 240, 42, 240}}, EventsThen(Range12(0), {Bend(0, 0, 8192 + 171)}), {}, true},
        {"a bend two thirds of a semitone off",
         {{0, 0, 40, 240}, {0, 240, 42, 240}},
         EventsThen(Range12(0), {Bend(0, 0, 8192 + 460)}),
         {},
         false},
        {"a step on a string's channel", {{0, 0, 40, 240}, {1, 240, 42, 240}}, {}, {1}, true},
        {"a step on a channel that is not a target", {{0, 0, 40, 240}, {1, 240, 42, 240}}, {}, {}, false},
        {"the second note late by 20 ticks", {{0, 0, 40, 260}, {0, 260, 42, 220}}, {}, {}, true},
        {"the second note late by half its length", {{0, 0, 40, 240}, {0, 360, 42, 120}}, {}, {}, false},
        {"the second note cut before its middle", {{0, 0, 40, 240}, {0, 240, 42, 100}}, {}, {}, false},
        {"a reset of all controllers recentres the bend",
         {{0, 0, 40, 480}},
         EventsThen(Range12(0), {Bend(0, 240, 8192 + 1366), {240, 1, {0xB0, 121, 0}}}),
         {},
         false},
    };
    for (const HeardCase& c : cases) {
        const scriptharness::Run run = JudgedRun(in, JudgeSong(c.out, c.events), c.stringChannels);
        EXPECT_EQ(bool(scriptjudge::NotesHeard(run, 0)), c.heard) << c.what;
    }
}

// A later note-on of a key cut by an earlier note's off is silent; a note the
// caller names as deleted by rule need not be heard.
TEST(ScriptJudge, NotesHeardHearsAnOverlapCutAndSkipsRuleDeletions) {
    const Bytes in = JudgeSong({{0, 0, 40, 240}, {0, 240, 40, 240}, {0, 480, 100, 240}});
    // The first 40 ends at 300, after the second struck at 240: its off at 300
    // silences the second.
    const scriptharness::Run cut = JudgedRun(in, JudgeSong({{0, 0, 40, 300}, {0, 240, 40, 240}}));
    scriptjudge::Options rule;
    rule.deletedByRule = [](const Note& n) { return n.key >= 96; };
    EXPECT_FALSE(scriptjudge::NotesHeard(cut, 0, rule));
    const scriptharness::Run kept = JudgedRun(in, JudgeSong({{0, 0, 40, 240}, {0, 240, 40, 240}}));
    EXPECT_TRUE(scriptjudge::NotesHeard(kept, 0, rule));
    EXPECT_FALSE(scriptjudge::NotesHeard(kept, 0));
    // The input strikes 40 again inside a held 40: the held one, ended two
    // ticks before the new strike (as a gate repair ends it), was heard.
    const Bytes restruck = JudgeSong({{0, 0, 40, 720}, {0, 240, 40, 480}});
    EXPECT_TRUE(scriptjudge::NotesHeard(JudgedRun(restruck, JudgeSong({{0, 0, 40, 238}, {0, 240, 40, 480}})), 0));
    EXPECT_FALSE(scriptjudge::NotesHeard(JudgedRun(restruck, JudgeSong({{0, 0, 40, 120}, {0, 240, 40, 480}})), 0));
    // A key doubled in the input, the shorter note's off cutting the longer:
    // the output as the input is fine; losing the doubled key's start is not.
    const Bytes doubled = JudgeSong({{0, 0, 40, 480}, {0, 0, 40, 120}});
    EXPECT_TRUE(scriptjudge::NotesHeard(JudgedRun(doubled, JudgeSong({{0, 0, 40, 480}, {0, 0, 40, 120}})), 0));
    EXPECT_FALSE(scriptjudge::NotesHeard(JudgedRun(doubled, JudgeSong({{0, 120, 40, 360}})), 0));
}

// The input's own bend is part of the pitch the output must keep.
TEST(ScriptJudge, NotesHeardFollowsTheSongsOwnBend) {
    const std::vector<smfbuild::TimedEvent> bend = {Bend(0, 120, 16383)};  // +2 semitones at the default range
    const Bytes in = JudgeSong({{0, 0, 40, 480}}, bend);
    EXPECT_TRUE(scriptjudge::NotesHeard(JudgedRun(in, JudgeSong({{0, 0, 40, 480}}, bend)), 0));
    EXPECT_FALSE(scriptjudge::NotesHeard(JudgedRun(in, JudgeSong({{0, 0, 40, 480}})), 0));
    EXPECT_TRUE(scriptjudge::NotesHeard(JudgedRun(in, JudgeSong({{0, 0, 40, 120}, {0, 120, 42, 360}})), 0));
}

// Overlaps of one key: new ones fail, those of the input (within a beat) do not,
// and notes that only touch do not overlap.
TEST(ScriptJudge, NoNewOverlapsTable) {
    const struct {
        const char* what;
        std::vector<JudgeNote> in, out;
        bool ok;
    } cases[] = {
        {"touching", {{0, 0, 40, 240}, {0, 240, 40, 240}}, {{0, 0, 40, 240}, {0, 240, 40, 240}}, true},
        {"a new overlap", {{0, 0, 40, 240}, {0, 240, 40, 240}}, {{0, 0, 40, 250}, {0, 240, 40, 240}}, false},
        {"a created note inside a sounding one", {{0, 0, 40, 480}}, {{0, 0, 40, 480}, {0, 200, 40, 30}}, false},
        {"the input's own overlap", {{0, 0, 40, 300}, {0, 240, 40, 240}}, {{0, 0, 40, 300}, {0, 245, 40, 240}}, true},
        {"another key of the input overlaps", {{0, 0, 41, 300}, {0, 240, 41, 240}}, {{0, 0, 40, 300}, {0, 240, 40, 240}}, false},
        {"on a string's channel", {{0, 0, 40, 240}, {0, 240, 40, 240}}, {{0, 0, 40, 240}, {1, 100, 45, 300}, {1, 300, 45, 100}}, false},
    };
    for (const auto& c : cases) {
        const scriptharness::Run run = JudgedRun(JudgeSong(c.in), JudgeSong(c.out), {1});
        EXPECT_EQ(bool(scriptjudge::NoNewOverlaps(run, 0)), c.ok) << c.what;
    }
}

// The output notes paired with the input notes in order (as the harness pairs
// notes a script moved).
scriptharness::Run PairedInOrder(const std::vector<JudgeNote>& in, const std::vector<JudgeNote>& out,
                                 const std::vector<smfbuild::TimedEvent>& outEvents = {}) {
    scriptharness::Run run = JudgedRun(JudgeSong(in), JudgeSong(out, outEvents));
    const std::vector<Note> input = phrasorcoretest::NotesOf(run.in, 0);
    for (size_t k = 0; k < run.notes.size() && k < input.size(); ++k) {
        run.notes[k].fromInput = true;
        run.notes[k].in = input[k];
    }
    return run;
}

// A strum of three notes 15 ticks apart must not come out as a block chord
// (spread again by the script's own strum it may); a block chord may, and a
// melody of notes a beat apart is no chord.
TEST(ScriptJudge, SpreadsKeptTable) {
    const std::vector<JudgeNote> strum = {{0, 0, 40, 480}, {0, 15, 44, 465}, {0, 30, 47, 450}};
    const std::vector<JudgeNote> block = {{0, 0, 40, 480}, {0, 0, 44, 480}, {0, 0, 47, 480}};
    const std::vector<JudgeNote> respread = {{0, 0, 40, 480}, {0, 20, 44, 460}, {0, 40, 47, 440}};
    const std::vector<JudgeNote> line = {{0, 0, 40, 480}, {0, 480, 44, 480}, {0, 960, 47, 480}};
    const struct {
        const char* what;
        const std::vector<JudgeNote>& in;
        const std::vector<JudgeNote>& out;
        bool ok;
    } cases[] = {
        {"a strum flattened", strum, block, false},
        {"a strum kept", strum, strum, true},
        {"a strum spread again", strum, respread, true},
        {"a block chord", block, block, true},
        {"a line put on one tick", line, block, true},
    };
    for (const auto& c : cases) EXPECT_EQ(bool(scriptjudge::SpreadsKept(PairedInOrder(c.in, c.out), 0)), c.ok) << c.what;
    EXPECT_TRUE(scriptjudge::Judge(PairedInOrder(strum, respread), 0));
}

// Every input note is paired or taken by a deletion or a join the family
// allows, and the unpaired output notes are exactly the created ones: a
// created note that the pairing took for an input note is as much a fault as
// an output note nobody created.
TEST(ScriptJudge, EveryNoteAccountedForTable) {
    const std::vector<JudgeNote> two = {{0, 0, 40, 240}, {0, 480, 43, 240}};
    const struct {
        const char* what;
        std::vector<JudgeNote> out;
        std::vector<std::string> lostWith;  // the marks of the second input note, when it has no output note
        int created;
        bool guitar, bass;  // accounted for by each family's takers
    } cases[] = {
        {"every note paired", two, {}, 0, true, true},
        {"a note deleted", {two[0]}, {"CArticExpDel"}, 0, true, true},
        {"a note merged by bend steps", {two[0]}, {"CArticExpArraySlurPb", "CArticExpDurAbs"}, 0, true, true},
        {"a note tied into a slide", {two[0]}, {"CArticExpArrayTie"}, 0, true, false},
        {"a note lost without a deletion or join", {two[0]}, {"CArticExpDurAbs"}, 0, false, false},
        {"a created note", {two[0], two[1], {0, 300, 50, 20}}, {}, 1, true, true},
        {"an output note nobody created", {two[0], two[1], {0, 300, 50, 20}}, {}, 0, false, false},
        {"a created note missing", two, {}, 1, false, false},
    };
    for (const auto& c : cases) {
        scriptharness::Run run = JudgedRun(JudgeSong(two), JudgeSong(c.out));
        run.inputNotes = 2;
        run.createdNotes = c.created;
        if (c.out.size() < 2) {
            run.droppedExpressions.push_back(c.lostWith);
            run.droppedInput.push_back(phrasorcoretest::NotesOf(run.in, 0)[1]);
        }
        EXPECT_EQ(bool(scriptjudge::EveryNoteAccountedFor(run, scriptjudge::kGuitarTakers)), c.guitar) << c.what;
        EXPECT_EQ(bool(scriptjudge::EveryNoteAccountedFor(run, scriptjudge::kBassTakers)), c.bass) << c.what;
    }
    scriptharness::Run failed;
    EXPECT_FALSE(scriptjudge::EveryNoteAccountedFor(failed, scriptjudge::kBassTakers));
}

// No two notes of one key sound together on a channel, even where the input's
// own notes overlapped (which the family judge excuses); notes that touch, or
// share a key on two channels, do not overlap.
TEST(ScriptJudge, NoSameKeyOverlapTable) {
    const struct {
        const char* what;
        std::vector<JudgeNote> in, out;
        bool strict;  // no same-key overlap at all
        bool newOnly;  // no overlap the input lacked
    } cases[] = {
        {"touching", {{0, 0, 40, 240}, {0, 240, 40, 240}}, {{0, 0, 40, 240}, {0, 240, 40, 240}}, true, true},
        {"a new overlap", {{0, 0, 40, 240}, {0, 240, 40, 240}}, {{0, 0, 40, 250}, {0, 240, 40, 240}}, false, false},
        {"a long note under two later ones", {{0, 0, 40, 240}, {0, 240, 40, 240}, {0, 480, 40, 240}},
         {{0, 0, 40, 720}, {0, 240, 40, 10}, {0, 480, 40, 240}}, false, false},
        {"the input's own overlap", {{0, 0, 40, 300}, {0, 240, 40, 240}}, {{0, 0, 40, 300}, {0, 240, 40, 240}}, false, true},
        {"one key on two channels", {{0, 0, 40, 300}, {0, 240, 45, 240}}, {{0, 0, 40, 300}, {1, 240, 40, 240}}, true, true},
    };
    for (const auto& c : cases) {
        const scriptharness::Run run = JudgedRun(JudgeSong(c.in), JudgeSong(c.out), {1});
        const auto strict = scriptjudge::NoSameKeyOverlap(run);
        EXPECT_EQ(bool(strict), c.strict) << c.what << ": " << strict.message();
        EXPECT_EQ(familyjudge::NewSameKeyOverlaps(run).empty(), c.newOnly) << c.what;
    }
    // Every pair is listed: the long note overlaps both later notes.
    EXPECT_EQ(scriptjudge::OverlappingNotes(JudgedRun(JudgeSong({}), JudgeSong(cases[2].out))).size(), 2u);
}

// A paired note is heard at its input note's pitch at the note-on: its key
// and the bend in force at the range RPN 0 set. A data entry after an NRPN
// sets no range; octaves count only where allowed.
TEST(ScriptJudge, NotesOffPitchTable) {
    const std::vector<JudgeNote> in = {{0, 0, 40, 480}};
    // RPN 0 selected, then an NRPN: the data entry is the NRPN's.
    const std::vector<smfbuild::TimedEvent> nrpn = {{0, 0, {0xB0, 101, 0}}, {0, 0, {0xB0, 100, 0}}, {0, 0, {0xB0, 99, 0}},
                                                    {0, 0, {0xB0, 98, 0}},  {0, 0, {0xB0, 6, 12}}};
    const struct {
        const char* what;
        std::vector<JudgeNote> out;
        std::vector<smfbuild::TimedEvent> events;
        bool octaves;
        size_t faults;
    } cases[] = {
        {"the same key", in, {}, false, 0},
        {"a key lower, bent up at the default range", {{0, 0, 38, 480}}, {Bend(0, 0, 16383)}, false, 0},
        {"a key lower, bent up at a range of 12", {{0, 0, 38, 480}}, EventsThen(Range12(0), {Bend(0, 0, 8192 + 1365)}), false, 0},
        {"the same bend after an NRPN", {{0, 0, 38, 480}}, EventsThen(nrpn, {Bend(0, 0, 8192 + 1365)}), false, 1},
        {"bent only after the note-on", {{0, 0, 38, 480}}, {Bend(0, 10, 16383)}, false, 1},
        {"an octave up", {{0, 0, 52, 480}}, {}, false, 1},
        {"an octave up, octaves allowed", {{0, 0, 52, 480}}, {}, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scriptjudge::NotesOffPitch(PairedInOrder(in, c.out, c.events), 0, c.octaves).size(), c.faults) << c.what;
}

}  // namespace

namespace pedaljudgetest {

// The sustain pedal on channel 0 at a tick: down (127) or up (0).
smfbuild::TimedEvent Pedal(DWORD at, int value, int channel = 0) {
    return {at, smfbuild::kControlRank, {BYTE(0xB0 | channel), 64, BYTE(value)}};
}

}  // namespace pedaljudgetest

// The synthesizer's pedal: a key let up while it is down sounds until it
// rises, a 121 lifts it, a 123 silences the channel; a key let up before it
// goes down, or still down when it rises, is not held by it.
TEST(ScriptJudge, ThePedalRingsAKeyLetUpUnderItUntilItRises) {
    using pedaljudgetest::Pedal;
    const struct {
        const char* what;
        std::vector<smfbuild::TimedEvent> events;
        DWORD at;
        bool sounds;
        DWORD releasedAt;  // where the key-up at 240 stops sounding
    } cases[] = {
        {"let up under the pedal", {Pedal(10, 127), Pedal(480, 0)}, 400, true, 480},
        {"after the pedal rises", {Pedal(10, 127), Pedal(480, 0)}, 480, false, 480},
        {"a pedal at 63 is up", {Pedal(10, 63), Pedal(480, 0)}, 400, false, 240},
        {"let up before the pedal goes down", {Pedal(300, 127), Pedal(480, 0)}, 400, false, 240},
        {"the pedal lifted by a reset of all controllers",
         {Pedal(10, 127), {360, smfbuild::kControlRank, {0xB0, 121, 0}}, Pedal(480, 0)},
         400,
         false,
         360},
        {"the channel silenced under the pedal",
         {Pedal(10, 127), {360, smfbuild::kControlRank, {0xB0, 123, 0}}, Pedal(480, 0)},
         400,
         false,
         360},
        {"a pedal on another channel", {Pedal(10, 127, 1), Pedal(480, 0, 1)}, 400, false, 240},
        {"a pedal that never rises", {Pedal(10, 127)}, 600, true, 960},
    };
    for (const auto& c : cases) {
        std::vector<smfbuild::TimedEvent> events = c.events;
        smfbuild::AddNotes(events, {{0, 40, 90, 240}, {900, 50, 90, 60}});
        const phrasorcoretest::Smf smf = phrasorcoretest::ReadSmf(smfbuild::Format0(events));
        EXPECT_EQ(scriptjudge::StateAt(scriptjudge::DecodeChannel(smf, 0), c.at).sounding.test(40), c.sounds) << c.what;
        EXPECT_EQ(scriptjudge::Releases(smf, 0).End(40, 240), c.releasedAt) << c.what;
    }
    // A key held down while the pedal rises sounds on until its own key-up.
    std::vector<smfbuild::TimedEvent> events = {Pedal(10, 127), Pedal(120, 0)};
    smfbuild::AddNotes(events, {{0, 40, 90, 240}});
    const auto states = scriptjudge::DecodeChannel(phrasorcoretest::ReadSmf(smfbuild::Format0(events)), 0);
    EXPECT_TRUE(scriptjudge::StateAt(states, 200).sounding.test(40));
    EXPECT_FALSE(scriptjudge::StateAt(states, 240).sounding.test(40));
}

// The judges of notes the pedal rings: the input 40 (0..240) and 52 (0..240)
// under a pedal from 10 to 960, the output as the cases write it (created
// notes are the output notes no input note starts with).
TEST(ScriptJudge, PedalJudgesTable) {
    using pedaljudgetest::Pedal;
    const std::vector<smfbuild::TimedEvent> pedal = {Pedal(10, 127), Pedal(960, 0)};
    const struct {
        const char* what;
        std::vector<JudgeNote> out;
        std::vector<smfbuild::TimedEvent> events;
        bool rings, createdOnSilentKeys, inTune;
    } cases[] = {
        {"as the input", {{0, 0, 40, 240}, {0, 0, 52, 240}}, pedal, true, true, true},
        {"the pedal left out", {{0, 0, 40, 240}, {0, 0, 52, 240}}, {}, false, true, true},
        {"the notes held instead", {{0, 0, 40, 960}, {0, 0, 52, 960}}, {}, true, true, true},
        {"a noise on a ringing key", {{0, 0, 40, 240}, {0, 0, 52, 240}, {0, 600, 40, 20}}, pedal, true, false, true},
        {"a noise while the key is held", {{0, 0, 40, 700}, {0, 0, 52, 240}, {0, 600, 40, 20}}, pedal, true, false, true},
        {"a noise after the pedal rises", {{0, 0, 40, 240}, {0, 0, 52, 240}, {0, 970, 40, 20}}, pedal, true, true, true},
        {"a noise on another key", {{0, 0, 40, 240}, {0, 0, 52, 240}, {0, 600, 41, 20}}, pedal, true, true, true},
        {"a bend while they ring",
         {{0, 0, 40, 240}, {0, 0, 52, 240}},
         EventsThen(pedal, {Bend(0, 600, 16383), Bend(0, 700, 8192)}),
         false,
         true,
         false},
        {"a bend after the pedal rises", {{0, 0, 40, 240}, {0, 0, 52, 240}}, EventsThen(pedal, {Bend(0, 970, 16383)}), true, true, true},
        {"a fall over both that goes on while they ring",
         {{0, 0, 40, 240}, {0, 0, 52, 240}},
         EventsThen(pedal, {Bend(0, 200, 0), Bend(0, 600, 8192)}),
         false,
         true,
         true},
        {"a quarter-tone bend while they ring",
         {{0, 0, 40, 240}, {0, 0, 52, 240}},
         EventsThen(pedal, {Bend(0, 600, 8192 + 2048), Bend(0, 700, 8192)}),
         true,
         true,
         true},
    };
    const Bytes in = JudgeSong({{0, 0, 40, 240}, {0, 0, 52, 240}}, pedal);
    for (const auto& c : cases) {
        const scriptharness::Run run = JudgedRun(in, JudgeSong(c.out, c.events));
        const auto rings = scriptjudge::RingsWhereTheInputRang(run, 0);
        const auto created = scriptjudge::CreatedNotesOnSilentKeys(run);
        const auto inTune = scriptjudge::RingingNotesInTune(run, 0);
        EXPECT_EQ(bool(rings), c.rings) << c.what << ": " << rings.message();
        EXPECT_EQ(bool(created), c.createdOnSilentKeys) << c.what << ": " << created.message();
        EXPECT_EQ(bool(inTune), c.inTune) << c.what << ": " << inTune.message();
    }
    // A created note on a silent key, rung by the pedal, may be taken over by
    // the input's next strike of its key (a pedal from 250: the first 40 is
    // let up before it); a note the run joins into by a bend leaves its pitch
    // by rule; a note deleted by rule need not ring.
    const std::vector<smfbuild::TimedEvent> late = {Pedal(250, 127), Pedal(960, 0)};
    const Bytes restruck = JudgeSong({{0, 0, 40, 240}, {0, 480, 40, 240}}, late);
    EXPECT_TRUE(scriptjudge::CreatedNotesOnSilentKeys(
        JudgedRun(restruck, JudgeSong({{0, 0, 40, 240}, {0, 300, 40, 20}, {0, 480, 40, 240}}, late))));
    EXPECT_FALSE(scriptjudge::CreatedNotesOnSilentKeys(
        JudgedRun(restruck, JudgeSong({{0, 0, 40, 240}, {0, 300, 40, 20}, {0, 480, 40, 240}, {0, 800, 40, 20}}, late))));
    scriptharness::Run joined = JudgedRun(in, JudgeSong({{0, 0, 40, 240}, {0, 0, 52, 240}}, EventsThen(pedal, {Bend(0, 600, 16383)})));
    EXPECT_FALSE(scriptjudge::RingingNotesInTune(joined, 0));
    for (scriptharness::HarnessNote& n : joined.notes) n.expressions = {"CArticExpPitchGtrBend"};
    EXPECT_TRUE(scriptjudge::RingingNotesInTune(joined, 0));
    EXPECT_TRUE(scriptjudge::RingsWhereTheInputRang(joined, 0));
    scriptjudge::Options rule;
    rule.deletedByRule = [](const Note& n) { return n.key == 52; };
    EXPECT_TRUE(scriptjudge::RingsWhereTheInputRang(JudgedRun(in, JudgeSong({{0, 0, 40, 960}})), 0, rule));
    EXPECT_FALSE(scriptjudge::RingsWhereTheInputRang(JudgedRun(in, JudgeSong({{0, 0, 40, 960}})), 0));
}

// A case of the tables of notes heard off the song's pitch: the song's bends
// (`song`), its notes (`in`), the output's notes and events (`out`,
// `events`), whether a note an octave off counts as its pitch, and how many
// notes the judge finds.
namespace {
struct BendJudgeCase {
    const char* what;
    std::vector<smfbuild::TimedEvent> song;
    std::vector<JudgeNote> in, out;
    std::vector<smfbuild::TimedEvent> events;
    bool octaves;
    size_t held;
};
}  // namespace

// A note held off its pitch where the song brings it within 1/4 semitone of
// it: the input 40 (0..1920, or as a case writes it) at range 12, the song's bend 2
// semitones up from its note-on and back to the centre at 960 (or as a case
// writes it), the output as the cases write it (range 12), each output note
// paired with the input's first note.
TEST(ScriptJudge, NoNoteHeldOffPitchTable) {
    using pedaljudgetest::Pedal;
    const std::vector<smfbuild::TimedEvent> glide = {Bend(0, 0, 8192 + 1365), Bend(0, 960, 8192)};
    const std::vector<smfbuild::TimedEvent> up = {Bend(0, 0, 8192 + 1365)};
    const std::vector<smfbuild::TimedEvent> pedal = {Pedal(10, 127), Pedal(1900, 0)};
    // 53 cents down at the note-on, back to 16 cents below at 960.
    const std::vector<smfbuild::TimedEvent> dip = {Bend(0, 0, 8192 - 362), Bend(0, 960, 8192 - 109)};
    const BendJudgeCase cases[] = {
        {"the song's bend as played", glide, {{0, 0, 40, 1920}}, {{0, 0, 40, 1920}}, glide, false, 0},
        {"centred", glide, {{0, 0, 40, 1920}}, {{0, 0, 40, 1920}}, {}, false, 0},
        {"held at the bend of its note-on", glide, {{0, 0, 40, 1920}}, {{0, 0, 40, 1920}}, up, false, 1},
        {"held a quarter tone up", glide, {{0, 0, 40, 1920}}, {{0, 0, 40, 1920}},
         {Bend(0, 0, 8192 + 171)}, false, 0},
        {"held a key lower, the bend up a step and back at 960", glide, {{0, 0, 40, 1920}}, {{0, 0, 38, 1920}},
         {Bend(0, 0, 8192 + 1365 * 2), Bend(0, 960, 8192 + 1365)}, false, 0},
        {"the song at its pitch for 1/8 beat only", {Bend(0, 0, 8192 + 1365), Bend(0, 960, 8192), Bend(0, 1020, 8192 - 1365)},
         {{0, 0, 40, 1920}}, {{0, 0, 40, 1920}}, up, false, 0},
        {"the song passing its pitch in steps within 1/4 semitone",
         {Bend(0, 0, 8192 + 1365), Bend(0, 960, 8192 + 150), Bend(0, 1080, 8192 - 150), Bend(0, 1200, 8192 - 1365)},
         {{0, 0, 40, 1920}}, {{0, 0, 40, 1920}}, up, false, 1},
        {"the song passing its pitch in steps of 44 cents",
         {Bend(0, 0, 8192 + 1365), Bend(0, 960, 8192 + 300), Bend(0, 1080, 8192 - 300), Bend(0, 1200, 8192 - 1365)},
         {{0, 0, 40, 1920}}, {{0, 0, 40, 1920}}, up, false, 0},
        {"a dip held 53 cents down where the song comes back to 16 cents below", dip, {{0, 0, 40, 1920}},
         {{0, 0, 40, 1920}}, {Bend(0, 0, 8192 - 362)}, false, 1},
        {"a dip, the song's bend as played", dip, {{0, 0, 40, 1920}}, {{0, 0, 40, 1920}}, dip, false, 0},
        {"a dip, centred", dip, {{0, 0, 40, 1920}}, {{0, 0, 40, 1920}}, {}, false, 0},
        {"a bend of the run's own, 84 cents down through the note (no level of the song's)", glide,
         {{0, 0, 40, 1920}}, {{0, 0, 40, 1920}}, {Bend(0, 0, 8192 + 1365), Bend(0, 480, 8192 - 573)}, false, 0},
        {"the song never at its pitch", {Bend(0, 0, 8192 + 1365), Bend(0, 960, 8192 + 2048)}, {{0, 0, 40, 1920}},
         {{0, 0, 40, 1920}}, up, false, 0},
        {"an octave up, held at the bend of its note-on, octaves allowed", glide, {{0, 0, 40, 1920}},
         {{0, 0, 52, 1920}}, up, true, 1},
        {"an octave up, centred, octaves allowed", glide, {{0, 0, 40, 1920}}, {{0, 0, 52, 1920}}, {}, true, 0},
        {"let up under the pedal before the song comes back, held up while it rings", EventsThen(pedal, glide),
         {{0, 0, 40, 480}}, {{0, 0, 40, 480}}, EventsThen(pedal, up), false, 1},
        {"let up before the song comes back, no pedal", glide, {{0, 0, 40, 480}}, {{0, 0, 40, 480}}, up, false, 0},
    };
    for (const auto& c : cases) {
        scriptharness::Run run = JudgedRun(JudgeSong(c.in, EventsThen(Range12(0), c.song)),
                                                 JudgeSong(c.out, EventsThen(Range12(0), c.events)));
        for (scriptharness::HarnessNote& n : run.notes)
            if (!n.fromInput) {
                n.fromInput = true;
                n.in = phrasorcoretest::NotesOf(run.in, 0).front();
            }
        EXPECT_EQ(scriptjudge::NotesHeldOffPitch(run, 0, c.octaves).size(), c.held) << c.what;
    }
}

// A note the song holds bent heard off the song's pitch: the input 40
// (0..1920, or as a case writes it) at range 12, the song's bend 2 semitones
// up from its note-on (or as a case writes it), the output as the cases write
// it (range 12), each output note of key 40 or 52 paired with the input's
// first note, the others with the input note of their start and key.
TEST(ScriptJudge, NoNoteHeldBentOffTheSongTable) {
    using pedaljudgetest::Pedal;
    const std::vector<smfbuild::TimedEvent> up = {Bend(0, 0, 8192 + 1365)};
    // The next note 42 struck at 1940, its bend 2 semitones down set 25 ticks
    // before it (5 before the held note's key-up).
    const std::vector<smfbuild::TimedEvent> leadIn = {Bend(0, 0, 8192 + 1365), Bend(0, 1915, 8192 - 1365)};
    const std::vector<smfbuild::TimedEvent> pedal = {Pedal(10, 127), Pedal(1900, 0)};
    const BendJudgeCase cases[] = {
        {"the song's bend as played", up, {{0, 0, 40, 1920}}, {{0, 0, 40, 1920}}, up, false, 0},
        {"at its written key", up, {{0, 0, 40, 1920}}, {{0, 0, 40, 1920}}, {}, false, 1},
        {"20 cents under the song's pitch", up, {{0, 0, 40, 1920}}, {{0, 0, 40, 1920}},
         {Bend(0, 0, 8192 + 1229)}, false, 0},
        {"a key higher, its bend a step lower", up, {{0, 0, 40, 1920}}, {{0, 0, 42, 1920}}, {}, false, 0},
        {"centred for its last 1/8 beat (a bend of the voice's own)", up, {{0, 0, 40, 1920}}, {{0, 0, 40, 1920}},
         EventsThen(up, {Bend(0, 1860, 8192)}), false, 0},
        {"centred from its last 1/4 beat", up, {{0, 0, 40, 1920}}, {{0, 0, 40, 1920}},
         EventsThen(up, {Bend(0, 1800, 8192)}), false, 1},
        {"a note of half a beat at its written key", up, {{0, 0, 40, 240}}, {{0, 0, 40, 240}}, {}, false, 1},
        {"the song at its pitch, centred", {Bend(0, 0, 8192 + 150)}, {{0, 0, 40, 1920}}, {{0, 0, 40, 1920}}, {}, false, 0},
        {"the song moving it a semitone", {Bend(0, 0, 8192 + 1365), Bend(0, 960, 8192 + 682)}, {{0, 0, 40, 1920}},
         {{0, 0, 40, 1920}}, {}, false, 0},
        {"the next note's bend set ahead of it, both as the song plays them", leadIn,
         {{0, 0, 40, 1920}, {0, 1940, 42, 480}}, {{0, 0, 40, 1920}, {0, 1940, 42, 480}}, leadIn, false, 0},
        {"the next note's bend set ahead of it, the held note at its written key", leadIn,
         {{0, 0, 40, 1920}, {0, 1940, 42, 480}}, {{0, 0, 40, 1920}, {0, 1940, 42, 480}},
         {Bend(0, 1915, 8192 - 1365)}, false, 1},
        {"a bend down 25 ticks before a note struck while it sounds on (no lead-in)",
         {Bend(0, 0, 8192 + 1365), Bend(0, 1475, 8192 - 1365)}, {{0, 0, 40, 1920}, {0, 1500, 45, 480}},
         {{0, 0, 40, 1920}, {0, 1500, 45, 480}}, {Bend(0, 1475, 8192 - 1365)}, false, 0},
        {"let up under the pedal, at its written key while it rings", EventsThen(pedal, up), {{0, 0, 40, 480}},
         {{0, 0, 40, 480}}, EventsThen(pedal, EventsThen(up, {Bend(0, 500, 8192)})), false, 1},
        {"an octave up, the song's bend, octaves allowed", up, {{0, 0, 40, 1920}}, {{0, 0, 52, 1920}}, up, true, 0},
        {"an octave up at its written key, octaves allowed", up, {{0, 0, 40, 1920}}, {{0, 0, 52, 1920}}, {}, true, 1},
    };
    for (const auto& c : cases) {
        scriptharness::Run run = JudgedRun(JudgeSong(c.in, EventsThen(Range12(0), c.song)),
                                           JudgeSong(c.out, EventsThen(Range12(0), c.events)));
        const std::vector<Note> input = phrasorcoretest::NotesOf(run.in, 0);
        for (scriptharness::HarnessNote& n : run.notes)
            if (n.out.key == 42 || n.out.key == 52) {
                n.fromInput = true;
                n.in = input.front();
                for (const Note& i : input)
                    if (i.key == n.out.key && i.start == n.out.start) n.in = i;
            }
        EXPECT_EQ(scriptjudge::NotesHeldBentOffTheSong(run, 0, c.octaves).size(), c.held) << c.what;
    }
}

// A bend on an odd tick of a song at 192 or 384 a quarter: the engine's
// tick cuts it down, so the conversion writes it up to an engine tick before
// the tick's exact place (at 960 a quarter). The judges read it back on its
// own tick: a held note bent there is heard, and a note struck there with its
// bend is heard at the bent pitch from its note-on; without the bend the
// output is not.
TEST(ScriptJudge, ReadsABendOnAnOddTickAtItsTick) {
    const struct {
        WORD division;
        DWORD tick;
    } cases[] = {{192, 199}, {192, 201}, {384, 391}, {384, 393}};
    constexpr WORD kOut = 960;
    for (const auto& c : cases) {
        SCOPED_TRACE("tick " + std::to_string(c.tick) + " at " + std::to_string(c.division));
        const DWORD end = 4 * c.division, outEnd = 4 * kOut;
        const DWORD at = c.tick * 480 / c.division * kOut / 480;  // as the conversion writes it
        const std::vector<smfbuild::TimedEvent> inBend = {Bend(0, c.tick, 16383)}, outBend = {Bend(0, at, 16383)};
        // A held note bent on the tick.
        const Bytes held = JudgeSong({{0, 0, 52, end}}, inBend, c.division);
        const scriptharness::Run heldRun = JudgedRun(held, JudgeSong({{0, 0, 52, outEnd}}, outBend, kOut));
        EXPECT_EQ(scriptharness::OutputTicks(heldRun, c.tick), at);
        EXPECT_EQ(scriptjudge::InputTickOf(heldRun, at), c.tick);
        EXPECT_EQ(bandjudge::InputTick(heldRun, at), c.tick);
        EXPECT_TRUE(scriptjudge::NotesHeard(heldRun, 0));
        EXPECT_FALSE(scriptjudge::NotesHeard(JudgedRun(held, JudgeSong({{0, 0, 52, outEnd}}, {}, kOut)), 0));
        // A note struck on the tick with its bend.
        const Bytes struck = JudgeSong({{0, 0, 52, c.tick}, {0, c.tick, 55, end - c.tick}}, inBend, c.division);
        const std::vector<JudgeNote> out = {{0, 0, 52, at}, {0, at, 55, outEnd - at}};
        EXPECT_EQ(scriptjudge::NotesOffPitch(JudgedRun(struck, JudgeSong(out, outBend, kOut)), 0),
                  std::vector<std::string>{});
        EXPECT_NE(scriptjudge::NotesOffPitch(JudgedRun(struck, JudgeSong(out, {}, kOut)), 0), std::vector<std::string>{});
    }
}

// A key the song strikes again while it is held, as a keyboard plays it:
// 60 struck at 0 and again at 240, let up at 480 and (the key-up the file
// pairs with the second strike, first in, first out) at 2400. The second
// strike ends the first note; the key-up at 480 ends the second, which the
// pedal, where the song has it (down from 10 to 1440), rings on; the key-up
// at 2400 silences nothing. The output as the cases write it (created notes
// are those no input note starts with).
TEST(ScriptJudge, ReadsAHeldKeyStruckAgainAsAKeyboardPlaysIt) {
    using pedaljudgetest::Pedal;
    const std::vector<smfbuild::TimedEvent> pedal = {Pedal(10, 127), Pedal(1440, 0)};
    const std::vector<JudgeNote> song = {{0, 0, 60, 480}, {0, 240, 60, 2160}};
    const std::vector<JudgeNote> played = {{0, 0, 60, 240}, {0, 240, 60, 240}};
    EXPECT_EQ(scriptjudge::NotesAsPlayedOf(phrasorcoretest::ReadSmf(JudgeSong(song)), 0),
              (std::vector<Note>{{0, 60, 90, 240}, {240, 60, 90, 240}}));
    // Two strikes of the key on one tick (players doubling it) keep the
    // key-ups the file pairs them with.
    EXPECT_EQ(scriptjudge::NotesAsPlayedOf(phrasorcoretest::ReadSmf(JudgeSong({{0, 0, 60, 480}, {0, 0, 60, 120}})), 0),
              (std::vector<Note>{{0, 60, 90, 120}, {0, 60, 90, 480}}));
    const std::vector<JudgeNote> noiseLate = {{0, 0, 60, 480}, {0, 240, 60, 2160}, {0, 1500, 60, 20}};
    const std::vector<JudgeNote> noiseRinging = {{0, 0, 60, 240}, {0, 240, 60, 240}, {0, 900, 60, 20}};
    const struct {
        const char* what;
        std::vector<smfbuild::TimedEvent> songEvents;
        std::vector<JudgeNote> out;
        std::vector<smfbuild::TimedEvent> events;
        bool heard, rings, createdOnSilentKeys;
    } cases[] = {
        {"as a keyboard plays it", {}, played, {}, true, true, true},
        {"as the file writes it", {}, song, {}, true, true, true},
        {"the second strike cut at once", {}, {{0, 0, 60, 240}, {0, 240, 60, 20}}, {}, false, true, true},
        {"under the pedal, as a keyboard plays it", pedal, played, pedal, true, true, true},
        {"under the pedal, the pedal left out", pedal, played, {}, true, false, true},
        {"under the pedal, a noise after it rises", pedal, noiseLate, pedal, true, true, true},
        {"under the pedal, a noise while the second strike rings", pedal, noiseRinging, pedal, true, true, false},
    };
    for (const auto& c : cases) {
        const scriptharness::Run run = JudgedRun(JudgeSong(song, c.songEvents), JudgeSong(c.out, c.events));
        const std::vector<Note> lost = familyjudge::NotesNotHeard(run, 0, false);
        const auto rings = scriptjudge::RingsWhereTheInputRang(run, 0);
        const auto created = scriptjudge::CreatedNotesOnSilentKeys(run);
        EXPECT_EQ(lost.empty(), c.heard) << c.what << ": " << lost.size() << " notes not heard";
        EXPECT_EQ(bool(rings), c.rings) << c.what << ": " << rings.message();
        EXPECT_EQ(bool(created), c.createdOnSilentKeys) << c.what << ": " << created.message();
    }
}

namespace {
// A song of one key and an output, and whether the song is heard in it.
struct DoubledKeyCase {
    const char* what;
    std::vector<JudgeNote> song, out;
    bool heard;
};
}  // namespace

// A key doubled a few ticks apart (60 struck at 0 and again at 20, within the
// lateness of 30): the first strike, held into the second, is heard in it; a
// first strike let go before the second is a note of its own.
TEST(ScriptJudge, AKeyStruckAgainWithinTheLatenessIsHeardInTheLaterStrike) {
    const DoubledKeyCase cases[] = {
        {"held into the second strike, played once there", {{0, 0, 60, 480}, {0, 20, 60, 460}}, {{0, 20, 60, 460}}, true},
        {"held into the second strike, not played", {{0, 0, 60, 480}, {0, 20, 60, 460}}, {{0, 20, 62, 460}}, false},
        {"let go before the second strike", {{0, 0, 60, 10}, {0, 20, 60, 460}}, {{0, 20, 60, 460}}, false},
    };
    for (const auto& c : cases) {
        const scriptharness::Run run = JudgedRun(JudgeSong(c.song), JudgeSong(c.out));
        EXPECT_EQ(bool(scriptjudge::NotesHeard(run, 0)), c.heard) << c.what;
        EXPECT_EQ(familyjudge::NotesNotHeard(run, 0, false).empty(), c.heard) << c.what;
    }
}
