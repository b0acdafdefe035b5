// The guitar scripts' voice changes and the amp guitar's gestures over small
// songs built in code, each a case a played part brings and the built songs of
// ScriptGuitarTest.cpp do not:
//
// - A chord reaching key 96 (the notes starting within 1/8 beat of a note
//   from 96, so a strum played by hand, one string a tick after the other,
//   is one chord) plays whole on the song's voice, and the chord after it on
//   the row's, each note's voice decoded as a synthesizer decodes it (the bank
//   selects in force at the program change before the note): also when the
//   chord is an up stroke, whose lowest string (the chord's first note) is
//   struck last.
// - The amp guitar's bend gesture onto a note of a few ticks is back at centre
//   when the next chord is struck, its fall at the end of a long note is back
//   (bend and expression) for the notes it creates in the rest after, and notes
//   of no length or one tick give the engine no error.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FamilySongs.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace {

using phrasorcoretest::Bytes;
using phrasorcoretest::Note;

// The guitar rows of the manifest, each with whether it has the high-note stage
// and the amp guitar's bend gestures.
struct GtrVoiceRow {
    std::string name;
    bool highKey;
    bool bends;
    bool slap;
};

std::vector<GtrVoiceRow> GtrVoiceRows() {
    std::vector<GtrVoiceRow> rows;
    for (const makescripts::ManifestRow& m : ManifestRowsOf({"nylon", "steel", "twelve", "clean", "amp", "otherGtr"}))
        rows.push_back({m.name, m.switches.count("highKey") != 0, m.switches.count("bends") != 0,
                         m.switches.count("slap") != 0});
    return rows;
}

// The song's own voice on channel 1 (bank 0/0, program 27: a clean guitar of
// the song's sound set) and the row's (the harness's target, 8/0 program 25).
const familysongs::Voice kGtrSongVoice{0, 0, 27};
const familysongs::Voice kGtrRowVoice{8, 0, 25};

// A format-0 song of 480 ticks per quarter (one engine tick a tick): the song's
// voice at tick 0, then the notes on channel 1.
Bytes GtrVoiceSong(const std::vector<smfbuild::SongNote>& notes) {
    std::vector<smfbuild::TimedEvent> events = {
        {0, smfbuild::kSetUpRank, {0xB0, 0, BYTE(kGtrSongVoice.msb)}},
        {0, smfbuild::kSetUpRank, {0xB0, 32, BYTE(kGtrSongVoice.lsb)}},
        {0, smfbuild::kSetUpRank, {0xC0, BYTE(kGtrSongVoice.program)}},
    };
    smfbuild::AddNotes(events, notes, 0, 64);
    return smfbuild::Format0(std::move(events));
}

scriptharness::Run GtrVoiceConvert(const Bytes& song, const std::string& script, const scriptharness::Draw& draw) {
    scriptharness::Target target;
    target.bankMsb = BYTE(kGtrRowVoice.msb);
    target.bankLsb = BYTE(kGtrRowVoice.lsb);
    target.program = BYTE(kGtrRowVoice.program);
    target.ticks = 240;
    return scriptharness::ConvertUnder(song, 0, script.c_str(), target, draw);
}

std::string GtrVoiceText(const familysongs::Voice& v) {
    return std::to_string(v.msb) + "/" + std::to_string(v.lsb) + " program " + std::to_string(v.program);
}

// Every input note of channel 1 that sounds is heard on the song's voice when a
// note of 96 or more starts within 1/8 beat of it (its chord reaches 96, a
// strum played by hand included), else on the row's; a created note on either. The voice of a note is the one in force at
// its note-on, as a synthesizer takes it.
::testing::AssertionResult GtrVoiceEveryNoteOnItsVoice(const scriptharness::Run& run) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    std::set<DWORD> highTicks;  // output ticks of the input notes from 96
    for (const scriptharness::HarnessNote& n : run.notes)
        if (n.fromInput && n.in.key >= 96) highTicks.insert(n.in.start);
    for (size_t i = 0; i < run.droppedInput.size(); ++i)
        if (run.droppedInput[i].key >= 96) highTicks.insert(run.droppedInput[i].start);
    const DWORD strum = run.out.division / 8;
    auto inHighChord = [&](DWORD start) {
        const auto near = highTicks.lower_bound(start > strum ? start - strum : 0);
        return near != highTicks.end() && *near <= start + strum;
    };
    std::map<std::pair<DWORD, int>, familysongs::Voice> voiceAt;  // (output start, key) of the note-ons
    for (const familysongs::VoiceAtNote& v : familysongs::VoicesAtNotes(run.out, 0))
        voiceAt.emplace(std::make_pair(v.start, v.key), v.voice);
    std::string faults;
    int wrong = 0;
    for (const scriptharness::HarnessNote& n : run.notes) {
        if (n.channel != 0) continue;
        const auto found = voiceAt.find({n.out.start, n.out.key});
        if (found == voiceAt.end()) continue;
        const familysongs::Voice& heard = found->second;
        bool right = heard == kGtrSongVoice || heard == kGtrRowVoice;
        if (n.fromInput) right = heard == (inHighChord(n.in.start) ? kGtrSongVoice : kGtrRowVoice);
        if (right) continue;
        if (++wrong <= 4)
            faults += "\n  " + std::string(n.fromInput ? "input " : "created ") + scriptjudge::Describe(n.out) + " on " +
                      GtrVoiceText(heard);
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " notes on a wrong voice (song " << GtrVoiceText(kGtrSongVoice)
                                         << ", row " << GtrVoiceText(kGtrRowVoice) << "):" << faults;
}

// The judge of an amp guitar run: the notes the run deleted or tied by rule
// need not be heard; a stroke strikes its last string less than 80 ticks late.
scriptjudge::Options AmpGtrJudge(const scriptharness::Run& run) { return scriptjudge::GuitarRunOptions(run); }

// The draws each fixture runs under: a seed and both forced draws.
const scriptharness::Draw kGtrVoiceDraws[] = {scriptharness::kDraws[0], scriptharness::kDraws[3],
                                              scriptharness::kDraws[4]};

// A format-0 song of 480 ticks per quarter with the notes on channel 1; a note
// of no length has its note-off right after its note-on.
Bytes AmpGtrSong(const std::vector<smfbuild::SongNote>& notes) {
    std::vector<smfbuild::TimedEvent> events;
    for (const smfbuild::SongNote& n : notes) {
        events.push_back({n.start, smfbuild::kNoteOnRank, {0x90, BYTE(n.key), BYTE(n.velocity)}});
        events.push_back({n.start + n.length, n.length ? smfbuild::kNoteOffRank : smfbuild::kNoLengthOffRank,
                          {0x80, BYTE(n.key), 64}});
    }
    return smfbuild::Format0(std::move(events));
}

// Every note of channel 1 the run created (a fret noise, a strum in a rest)
// sounds at its key under the expression the song had there: no bend and no
// expression curve of a gesture on an input note is left on it. (The songs
// here set neither, and the amp guitar writes neither but in its gestures.)
::testing::AssertionResult AmpGtrCreatedNotesUnbent(const scriptharness::Run& run) {
    if (run.result != 1) return ::testing::AssertionFailure() << "not converted: " << run.message;
    std::string faults;
    int wrong = 0;
    for (const scriptharness::HarnessNote& n : run.notes) {
        if (n.fromInput || n.channel != 0) continue;
        int bend = 8192, expression = 127;
        for (const auto& e : run.out.events) {
            if (e.time > n.out.start) break;
            if (e.Channel() != 0) continue;
            if (e.Kind() == 0xE0) bend = e.Bend();
            if (e.Kind() == 0xB0 && e.data1 == 11) expression = e.data2;
        }
        if (bend == 8192 && expression == 127) continue;
        if (++wrong <= 4)
            faults += "\n  " + scriptjudge::Describe(n.out) + " under bend " + std::to_string(bend) + ", expression " +
                      std::to_string(expression);
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " created notes bent or under a gesture's expression:" << faults;
}

struct GtrVoiceFixture {
    const char* name;
    std::vector<smfbuild::SongNote> notes;
};

}  // namespace

// The high-note stage, over every script with it: the change to the song's
// voice stands before the first string of a chord reaching 96 and after the
// strings before it, the change back before the next chord, each with its bank
// selects.
TEST(ScriptGuitarVoice, AChordReaching96PlaysOnTheSongsVoiceAndTheNextOnTheRows) {
    const GtrVoiceFixture fixtures[] = {
        // Off the beat the chord reaching 96 is an up stroke: its top string
        // first, its first note (52) last. The change to the song's voice came
        // at that last string, the change back after the next chord had begun.
        {"an up stroke reaching 96",
         {{480, 48, 90, 240}, {480, 52, 90, 240}, {480, 55, 90, 240},
          {840, 52, 90, 120}, {840, 55, 90, 120}, {840, 60, 90, 120}, {840, 98, 90, 120},
          {960, 48, 90, 480}, {960, 52, 90, 480}, {960, 55, 90, 480}, {1920, 57, 90, 480}}},
        // A chord with a noise key, its next strings struck two ticks apart:
        // one chord, on the song's voice whole (the change back stood a tick
        // before the next string, its bank selects on the chord's own tick,
        // where the change to the song's voice had its bank selects taken away
        // before the transfer).
        {"a noise key, the next string two ticks later",
         {{480, 48, 90, 240}, {480, 98, 90, 60}, {482, 52, 90, 238}, {484, 55, 90, 236},
          {960, 48, 90, 240}, {960, 98, 90, 60}, {962, 52, 90, 238}, {964, 55, 90, 236}, {1920, 57, 90, 480}}},
        // A strum played by hand with a noise key a tick after its second
        // string: the change to the song's voice one tick before the noise key
        // fell on that string, which took the song's voice with it.
        {"a noise key a tick after a string",
         {{480, 48, 90, 240}, {481, 52, 90, 239}, {482, 98, 90, 60}, {482, 55, 90, 238},
          {960, 48, 90, 240}, {961, 52, 90, 239}, {962, 98, 90, 60}, {962, 55, 90, 238}, {1920, 57, 90, 480}}},
        {"a noise key, the next string a tick later",
         {{480, 48, 90, 240}, {480, 98, 90, 60}, {481, 52, 90, 239}, {482, 55, 90, 238},
          {960, 48, 90, 240}, {960, 98, 90, 60}, {961, 52, 90, 239}, {962, 55, 90, 238}, {1920, 57, 90, 480}}},
    };
    for (const GtrVoiceFixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const Bytes song = GtrVoiceSong(f.notes);
        int rows = 0;
        for (const GtrVoiceRow& row : GtrVoiceRows()) {
            if (!row.highKey) continue;
            ++rows;
            SCOPED_TRACE(row.name);
            for (const scriptharness::Draw& draw : kGtrVoiceDraws) {
                SCOPED_TRACE(draw.name);
                const scriptharness::Run run = GtrVoiceConvert(song, row.name, draw);
                ASSERT_EQ(run.result, 1) << run.message;
                EXPECT_TRUE(GtrVoiceEveryNoteOnItsVoice(run));
                EXPECT_TRUE(scriptjudge::NoEngineError(run));
            }
        }
        EXPECT_GT(rows, 0);
    }
}

// The amp guitar: a bend gesture ends where nothing else is
// struck, or is taken back before it. 55 bent down to a 54 of two ticks, and 57-55-54 slurred down, each
// with a chord 49/53 struck as the 54 ends or a few ticks later: the chord
// sounded 48/52 (or 46/50) until the next note. And single notes of no length
// and of one tick gave the engine an error each, from the single-note gestures'
// search over the note's inside, and a quarter-tone bend on a note of a few
// ticks (before a rest) one more, from a curve shorter than its step.
TEST(ScriptGuitarVoice, TheAmpGuitarsGestureIsBackAtCentreForTheNextChord) {
    const GtrVoiceFixture fixtures[] = {
        {"a bend onto a blip, the chord at its end",
         {{240, 64, 90, 240}, {480, 55, 90, 240}, {720, 54, 90, 2}, {722, 49, 90, 392}, {722, 53, 90, 392},
          {1440, 57, 90, 240}}},
        {"a bend onto a blip, the chord two ticks after its end",
         {{240, 64, 90, 240}, {480, 55, 90, 240}, {720, 54, 90, 2}, {724, 49, 90, 392}, {724, 53, 90, 392},
          {1440, 57, 90, 240}}},
        {"a slur down onto a blip, the chord at its end",
         {{240, 57, 90, 240}, {480, 55, 90, 240}, {720, 54, 90, 2}, {722, 49, 90, 392}, {722, 53, 90, 392},
          {1440, 57, 90, 240}}},
        // A long note falls at its end before a rest (a bend down and the
        // expression falling); the fret noise just after it, and the muted
        // strum after a long stroked chord, sounded under both until the next
        // note.
        {"a fall before a rest with a fret noise",
         {{480, 60, 90, 960}, {2880, 64, 90, 480}}},
        {"a fall of a chord before a rest with a strum",
         {{480, 48, 90, 960}, {480, 52, 90, 960}, {480, 55, 90, 960}, {2880, 48, 90, 480}, {2880, 52, 90, 480},
          {2880, 55, 90, 480}}},
        {"single notes of no length, of one tick and of a few ticks",
         {{480, 60, 90, 0}, {960, 62, 90, 1}, {1440, 64, 90, 0}, {1920, 65, 90, 1}, {2400, 67, 90, 6},
          {2880, 64, 90, 480}}},
    };
    int rows = 0;
    for (const GtrVoiceRow& row : GtrVoiceRows()) {
        if (!row.bends) continue;
        ++rows;
        SCOPED_TRACE(row.name);
        for (const GtrVoiceFixture& f : fixtures) {
            SCOPED_TRACE(f.name);
            const Bytes song = AmpGtrSong(f.notes);
            for (const scriptharness::Draw& draw : kGtrVoiceDraws) {
                SCOPED_TRACE(draw.name);
                scriptharness::Target target;
                target.ticks = 240;
                const scriptharness::Run run = scriptharness::ConvertUnder(song, 0, row.name.c_str(), target, draw);
                ASSERT_EQ(run.result, 1) << run.message;
                EXPECT_TRUE(scriptjudge::NoEngineError(run));
                EXPECT_TRUE(scriptjudge::NotesHeard(run, 0, AmpGtrJudge(run)));
                EXPECT_TRUE(AmpGtrCreatedNotesUnbent(run));
            }
        }
    }
    EXPECT_GT(rows, 0);
}

// The slap of the scripts with one: an accented low note of no length or of one
// tick on the beat gave the engine an error, from the search for a note
// starting while it sounds.
TEST(ScriptGuitarVoice, AnAccentedLowNoteOfNoLengthGivesNoEngineError) {
    std::vector<smfbuild::SongNote> notes;
    for (DWORD beat = 0; beat < 24; ++beat) notes.push_back({480 + beat * 480, 60, 60, 240});
    notes.push_back({12480, 45, 120, 0});
    notes.push_back({12960, 45, 120, 1});
    notes.push_back({13440, 60, 60, 480});
    const Bytes song = AmpGtrSong(notes);
    int rows = 0;
    for (const GtrVoiceRow& row : GtrVoiceRows()) {
        if (!row.slap) continue;
        ++rows;
        SCOPED_TRACE(row.name);
        for (const scriptharness::Draw& draw : kGtrVoiceDraws) {
            SCOPED_TRACE(draw.name);
            scriptharness::Target target;
            target.ticks = 240;
            const scriptharness::Run run = scriptharness::ConvertUnder(song, 0, row.name.c_str(), target, draw);
            ASSERT_EQ(run.result, 1) << run.message;
            EXPECT_TRUE(scriptjudge::NoEngineError(run));
        }
    }
    EXPECT_GT(rows, 0);
}
