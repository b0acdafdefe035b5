// Every guitar and bass script over generated humanised parts of its family
// (HumanisedParts.h: strums, doubled chords, legato overlaps, grace notes,
// runs, repeats, noise keys, very short notes, the song's own bends and
// expression, slow stepwise lines, detached and pedal riffs, songs with no
// free channel, parts played on a keyboard with the sustain pedal (with steps
// bent or slid while it rings earlier notes), in some first a run from key
// 96 with the voice set on its first note's tick, and in some last a quick
// run, a climb, held and accented chords reaching key 96, a run into 96
// before a rest of 16 beats or more, or a note never let go,
// at every division), seeded by the part's seed, judged as the
// band songs are (BandJudge.h). The plain build runs the fixed seeds (1-32,
// in two ctest entries of 16 each), the
// sanitizers' build a few scripts over the first; the environment variable
// VEXA_HUMANISED_SEEDS ("N": seeds 1 to N, "A-B": seeds A to B) runs more by
// hand. A failure names the seed, the script, the part's description (its
// sections' ticks) and the first wrong notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "BandJudge.h"
#include "HumanisedParts.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/driver/PhrasorCoreSmf.h"

namespace {

// The seeds to run: 1-32 (each division at least five times; a fault on one
// seed in ten shows on one of them but in fewer than one run in twenty), or
// those the environment names.
std::vector<uint32_t> HumSeeds() {
    return humanised::HumSeedsFrom("VEXA_HUMANISED_SEEDS", 1, 32);
}

std::vector<std::string> HumScripts(std::initializer_list<const char*> families) {
    std::vector<std::string> names;
    for (const makescripts::ManifestRow& row : ManifestRowsOf(families)) names.push_back(row.name);
    return names;
}

// The part of the seed through the script (the engine seeded with the part's
// seed too), every judge.
void HumJudge(const humanised::Part& part, const phrasorcoretest::Bytes& song, const std::string& script) {
    const scriptharness::Run run = scriptharness::ConvertChannel(
        song, part.channel, scriptharness::LibraryScript(script.c_str()), bandjudge::RowTarget(script), part.seed);
    for (const std::string& fault : bandjudge::MelodicFaults(run, part.channel, script, !part.bass))
        ADD_FAILURE() << "seed " << part.seed << " script " << script << ": " << fault << "\n  (the " << part.Describe()
                      << ")";
}

void HumRunFamily(bool bass, const std::vector<std::string>& scripts, const std::vector<uint32_t>& seeds) {
    for (uint32_t seed : seeds) {
        const humanised::Part part = humanised::Generate(seed, bass);
        const phrasorcoretest::Bytes song = part.Song();
        for (const std::string& script : scripts) HumJudge(part, song, script);
    }
}

// Whether the note `at` of `notes` (sorted by start) is a single note: no
// other note starts on its tick.
bool HumSingle(const std::vector<humanised::HumNote>& notes, size_t at) {
    return (at == 0 || notes[at - 1].start != notes[at].start) &&
           (at + 1 == notes.size() || notes[at + 1].start != notes[at].start);
}

// Whether the pedal still rings, at `at`, a note of `notes` other than those
// of the keys `a` and `b`: let up by then under the pedal and not struck
// again since.
bool HumRingsAt(const std::vector<humanised::HumNote>& notes, const scriptjudge::Releases& releases, DWORD at, int a,
                int b) {
    return std::any_of(notes.begin(), notes.end(), [&](const humanised::HumNote& c) {
        const DWORD keyUp = c.start + c.length;
        if (c.key == a || c.key == b || keyUp > at || releases.End(c.key, keyUp) <= at) return false;
        return std::none_of(notes.begin(), notes.end(), [&](const humanised::HumNote& d) {
            return d.key == c.key && d.start > c.start && d.start <= at;
        });
    });
}

// The steps of a bass part that the bass rows slide or hammer by a bend of
// the note's string (a single note after a single note, struck at most a
// group time after it, 240 ticks at 480 in most rows, and less than half of
// one after its key-up, 1-7 semitones away, not on a beat when at least as
// long as it), struck while the pedal rings a note of another key let up
// before.
int HumBassStepsUnderRingingNotes(const humanised::Part& part, const scriptjudge::Releases& releases) {
    const std::vector<humanised::HumNote>& notes = part.notes;
    const auto at480 = [&](DWORD t) { return long(t) * 480 / long(part.division); };
    int steps = 0;
    for (size_t i = 0; i + 1 < notes.size(); ++i) {
        const humanised::HumNote &a = notes[i], &b = notes[i + 1];
        if (!HumSingle(notes, i) || !HumSingle(notes, i + 1)) continue;
        const int step = std::abs(b.key - a.key);
        const bool plucked = b.start % part.division == 0 && b.length >= a.length;
        if (at480(b.start - a.start) > 240 || at480(b.start) - at480(a.start + a.length) >= 120 || step < 1 ||
            step > 7 || plucked)
            continue;
        steps += HumRingsAt(notes, releases, b.start, a.key, b.key) ? 1 : 0;
    }
    return steps;
}

// The keys of a guitar part let up 0-20 ticks (at 480) after the first note of
// a legato step is struck (a single note held into the next, a semitone or a
// tone away), while the pedal is down: they ring on through the step.
int HumLateKeyUpsAfterLegatoSteps(const humanised::Part& part, const scriptjudge::Releases& releases) {
    const std::vector<humanised::HumNote>& notes = part.notes;
    int keyUps = 0;
    for (size_t i = 0; i + 1 < notes.size(); ++i) {
        const humanised::HumNote &a = notes[i], &b = notes[i + 1];
        const int step = std::abs(b.key - a.key);
        if (!HumSingle(notes, i) || !HumSingle(notes, i + 1) || a.start + a.length < b.start || step < 1 || step > 2)
            continue;
        for (size_t c = 0; c < i; ++c) {
            const DWORD keyUp = notes[c].start + notes[c].length;
            keyUps += keyUp >= a.start && long(keyUp - a.start) * 480 <= 20L * part.division &&
                              releases.End(notes[c].key, keyUp) > keyUp
                          ? 1
                          : 0;
        }
    }
    return keyUps;
}

// The counts above over parts written by hand, four bars of `bar` ticks (at
// 480 a beat), each bar's notes (start, length, key) the same, the pedal down
// on the bar's first strike and up 20 before the next bar, or no pedal.
int HumCountOver(bool bass, DWORD bar, const std::vector<std::array<int, 3>>& notes, bool pedal) {
    humanised::Part part;
    part.bass = bass;
    for (DWORD b = 0; b < 4; ++b) {
        for (const std::array<int, 3>& n : notes)
            part.notes.push_back({b * bar + DWORD(n[0]), DWORD(n[1]), n[2], 90});
        if (pedal) part.pedal.insert(part.pedal.end(), {{b * bar, 127}, {(b + 1) * bar - 20, 0}});
    }
    const phrasorcoretest::Smf smf = phrasorcoretest::ReadSmf(part.Song());
    const scriptjudge::Releases releases(smf, part.channel);
    return bass ? HumBassStepsUnderRingingNotes(part, releases) : HumLateKeyUpsAfterLegatoSteps(part, releases);
}

// The sections that only some parts have: the run a guitar part opens with,
// and those some parts end with.
const char* const kHumLastSections[] = {"opening high run",    "high run", "high climb", "held high chords",
                                        "accented high chord", "high run then rest", "cut at the end"};

// The chords of the notes of `notes` starting from `from` to before `to`:
// notes starting within `spread` ticks of a chord's first note join it.
std::vector<std::vector<humanised::HumNote>> HumChordsIn(const std::vector<humanised::HumNote>& notes, DWORD from,
                                                         DWORD to, DWORD spread) {
    std::vector<std::vector<humanised::HumNote>> chords;
    for (const humanised::HumNote& n : notes) {
        if (n.start < from || n.start >= to) continue;
        if (chords.empty() || n.start > chords.back().front().start + spread) chords.emplace_back();
        chords.back().push_back(n);
    }
    return chords;
}

// The highest key of a chord, its held keys' lowest and highest velocity (a
// key struck twice strikes first with no length), and whether its held keys
// are let up together.
struct HumChordLook {
    int top = 0, softest = 127, loudest = 0;
    bool together = true;
    DWORD end = 0;
};
HumChordLook HumLook(const std::vector<humanised::HumNote>& chord) {
    HumChordLook look;
    for (const humanised::HumNote& n : chord) {
        look.top = std::max(look.top, n.key);
        if (n.length == 0) continue;
        look.softest = std::min(look.softest, n.velocity);
        look.loudest = std::max(look.loudest, n.velocity);
        look.together = look.together && (look.end == 0 || look.end == n.start + n.length);
        look.end = n.start + n.length;
    }
    return look;
}

// What is wrong with a guitar part's held high chords, or "": in each bar a
// chord of three keys or more reaching key 96 on the first beat (spread over
// up to 20 ticks at 480), its keys let up together more than a beat after it,
// nothing else starting before the third beat.
std::string HumHeldChordsFault(const humanised::Part& part, const humanised::HumSection& section) {
    const DWORD bar = 4u * part.division, spread = 20u * part.division / 480;
    if (section.to <= section.from) return "no bars";
    for (DWORD at = section.from; at < section.to; at += bar) {
        const std::vector<std::vector<humanised::HumNote>> chords =
            HumChordsIn(part.notes, at, at + 2 * part.division, spread);
        if (chords.size() != 1 || chords[0].front().start != at)
            return std::to_string(chords.size()) + " chords in the first half of the bar at " + std::to_string(at);
        const HumChordLook look = HumLook(chords[0]);
        if (chords[0].size() < 3 || look.top < 96 || !look.together || look.end <= at + part.division)
            return "the chord at " + std::to_string(at) + ": " + std::to_string(chords[0].size()) + " keys up to " +
                   std::to_string(look.top) + ", let up at " + std::to_string(look.end);
    }
    return "";
}

// How many loud chords of three keys or more reaching key 96 an accented
// part's section holds, each after a softer chord let up before it: every
// held key of the loud chord 98 or more, every held key of the one before 70
// or less.
int HumAccentedChords(const humanised::Part& part, const humanised::HumSection& section) {
    const std::vector<std::vector<humanised::HumNote>> chords = HumChordsIn(part.notes, section.from, section.to, 0);
    int accented = 0;
    for (size_t i = 1; i < chords.size(); ++i) {
        const HumChordLook before = HumLook(chords[i - 1]), look = HumLook(chords[i]);
        accented += chords[i].size() >= 3 && look.top >= 96 && look.softest >= 98 && before.loudest <= 70 &&
                            before.end <= chords[i].front().start
                        ? 1
                        : 0;
    }
    return accented;
}

const std::initializer_list<const char*> kHumGuitarFamilies = {"nylon", "steel", "twelve", "clean", "amp", "otherGtr"};
const std::initializer_list<const char*> kHumBassFamilies = {"acBass", "elBass", "pickBass", "fretless"};

// Each guitar and bass part of seeds 1-32 with the song a reader takes of it.
template <class Check>
void HumEachFirstPart(Check check) {
    for (uint32_t seed = 1; seed <= 32; ++seed) {
        for (bool bass : {false, true}) {
            SCOPED_TRACE(std::to_string(seed) + (bass ? " bass" : " guitar"));
            const humanised::Part part = humanised::Generate(seed, bass);
            const phrasorcoretest::Smf smf = phrasorcoretest::ReadSmf(part.Song());
            ASSERT_TRUE(smf.ok);
            check(part, smf, bass);
        }
    }
}

// The runs reaching key 96 that open a guitar part, its voice (bank 0/0, its
// program) and bend range set on the first note's tick instead of tick 0,
// and that go into a rest of 16 beats or more before a low note or chord:
// their shapes, every part's set-up as the song gives it, and how many parts
// have them (guitar parts of seeds 1-32: 12 open with a run, 12 rest after
// one; of seeds 1-1000: 387 and 346; no bass part). Part of the generator's
// test below.
void HumOpeningAndRestingRuns() {
    int opening = 0, resting = 0, restingChords = 0;
    HumEachFirstPart([&](const humanised::Part& part, const phrasorcoretest::Smf& smf, bool bass) {
        EXPECT_EQ(humanised::HumSetUpFault(part, smf), "") << part.Describe();
        const bool opens = part.sections.front().name == "opening high run";
        EXPECT_EQ(part.setUpAt != 0, opens) << part.Describe();
        if (opens) {
            ++opening;
            EXPECT_FALSE(bass);
            EXPECT_TRUE(part.voice && part.msb == 0 && part.lsb == 0) << part.Describe();
            EXPECT_EQ(humanised::HumOpeningRunFault(part), "") << part.Describe();
        }
        for (const humanised::HumSection& section : part.sections) {
            if (section.name != "high run then rest") continue;
            ++resting;
            EXPECT_FALSE(bass);
            EXPECT_EQ(humanised::HumRunThenRestFault(part, section, true), "") << part.Describe();
            const std::vector<humanised::HumNote> notes = humanised::HumNotesIn(part, section);
            restingChords += notes.size() > 1 && notes[notes.size() - 2].start == notes.back().start ? 1 : 0;
        }
    });
    EXPECT_GE(opening, 8);
    EXPECT_GE(resting, 8);
    EXPECT_GE(restingChords, 2);
    EXPECT_LT(restingChords, resting);
    // The fault finders find what they look for: an opening run whose first
    // note is below 96, a song whose voice is set at tick 0 before its
    // opening run, a note in the rest after a run.
    for (uint32_t seed = 1; seed <= 32; ++seed) {
        SCOPED_TRACE(seed);
        humanised::Part part = humanised::Generate(seed, false);
        for (const humanised::HumSection& section : part.sections) {
            if (section.name != "high run then rest") continue;
            const DWORD low = humanised::HumNotesIn(part, section).back().start;
            humanised::Part broken = part;
            const auto at = std::find_if(broken.notes.begin(), broken.notes.end(),
                                         [&](const humanised::HumNote& n) { return n.start == low; });
            broken.notes.insert(at, {low - 4u * part.division, 10, 50, 90});
            EXPECT_NE(humanised::HumRunThenRestFault(broken, section, true), "");
        }
        if (part.sections.front().name != "opening high run") continue;
        humanised::Part atZero = part;
        atZero.setUpAt = 0;
        EXPECT_NE(humanised::HumSetUpFault(part, phrasorcoretest::ReadSmf(atZero.Song())), "");
        part.notes.front().key = 95;
        EXPECT_NE(humanised::HumOpeningRunFault(part), "");
    }
}

}  // namespace

// What the generator writes: one seed one song; the six divisions over seeds
// 1-6; every section in every part (the bends in some); a song a reader takes
// whole, with the part's notes on its channel and the pad on another (and, in
// some, notes on every other channel: no channel free); keys of chords struck
// twice on their tick in many parts; about one part in four played on a
// keyboard with the sustain pedal (the pedal on the part's channel, keys let
// up under it that ring on, keys let up on the pedal's tick just after it goes
// down; a bass part's steps that the rows play by bending a string while the
// pedal rings an earlier note, a guitar part's keys let up just after a legato
// step is struck), the others without a pedal; the first and last sections
// as described, where some parts have them (the runs reaching 96 some open
// with or rest after: HumOpeningAndRestingRuns).
TEST(ScriptHumanised, TheGeneratorWritesWhatItSays) {
    // The counts find what they look for: a bar's root let up under the pedal
    // rings through the eighths' step 52 -> 57 (the step on the beat after it,
    // as long, is plucked); a 75 let up 0-20 ticks after the legato step
    // 82 -> 80 is struck rings through it, let up a tick before, it does not.
    const std::vector<std::array<int, 3>> arpeggio = {{0, 100, 45},   {240, 100, 52}, {360, 100, 57}, {480, 100, 60},
                                                      {720, 100, 64}, {960, 100, 60}, {1200, 100, 55}};
    EXPECT_EQ(HumCountOver(true, 1440, arpeggio, true), 4);
    EXPECT_EQ(HumCountOver(true, 1440, arpeggio, false), 0);
    for (int late : {-1, 0, 20, 21}) {
        const std::vector<std::array<int, 3>> legato = {{0, 480 + late, 75}, {480, 500, 82}, {960, 480, 80}};
        EXPECT_EQ(HumCountOver(false, 1920, legato, true), late >= 0 && late <= 20 ? 4 : 0) << late;
        EXPECT_EQ(HumCountOver(false, 1920, legato, false), 0) << late;
    }
    std::set<WORD> divisions;
    int bent = 0, crowded = 0, struckTwice = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        for (bool bass : {false, true}) {
            SCOPED_TRACE(std::to_string(seed) + (bass ? " bass" : " guitar"));
            const humanised::Part part = humanised::Generate(seed, bass);
            EXPECT_EQ(part.Song(), humanised::Generate(seed, bass).Song());
            divisions.insert(part.division);
            std::set<std::string> sections;
            for (const humanised::HumSection& s : part.sections) sections.insert(s.name);
            // A keyboard part adds its steps under the pedal: the bass's
            // pedalled arpeggio and held step, the guitar's legato step; some
            // parts end with a high run (a guitar's), the shapes reaching key
            // 96 or a note never let go.
            size_t last = 0;
            for (const char* name : kHumLastSections) last += sections.count(name);
            EXPECT_EQ(sections.size(),
                      (part.bends.empty() ? 15u : 16u) + (part.keyboard ? (bass ? 2u : 1u) : 0u) + last)
                << part.Describe();
            bent += part.bends.empty() ? 0 : 1;
            crowded += part.crowded ? 1 : 0;
            struckTwice += int(std::count_if(part.notes.begin(), part.notes.end(),
                                             [](const humanised::HumNote& n) { return n.again; }));
            const phrasorcoretest::Smf smf = phrasorcoretest::ReadSmf(part.Song());
            ASSERT_TRUE(smf.ok);
            EXPECT_EQ(smf.division, part.division);
            EXPECT_EQ(phrasorcoretest::NotesOf(smf, part.channel).size(), part.notes.size());
            EXPECT_FALSE(phrasorcoretest::NotesOf(smf, part.padChannel).empty());
            EXPECT_EQ(phrasorcoretest::ChannelsWithNotes(smf).size(), part.crowded ? 16u : 2u);
        }
    }
    EXPECT_EQ(divisions.size(), 6u);
    EXPECT_GT(bent, 0);
    EXPECT_LT(bent, 12);
    EXPECT_GT(crowded, 0);
    EXPECT_LT(crowded, 12);
    EXPECT_GT(struckTwice, 12);
    // Last, some parts hold a guitar's quick run of sixteenths from key 96
    // up, or a note never let go, which the song holds no note-off for and a
    // synthesizer sounds to the song's last event.
    int keyboard = 0, bassSteps = 0, lateKeyUps = 0, highRuns = 0, cutEnds = 0;
    // The shapes reaching key 96: a climb through it (guitar and bass), a
    // guitar's held chords and an accented part's loud chord reaching it.
    int guitarClimbs = 0, bassClimbs = 0, heldChords = 0, accentedChords = 0;
    HumEachFirstPart([&](const humanised::Part& part, const phrasorcoretest::Smf& smf, bool bass) {
        // The note never let go sounds to the song's end: nothing after it.
        const bool cut = std::any_of(part.notes.begin(), part.notes.end(),
                                     [](const humanised::HumNote& n) { return n.neverLetGo; });
        if (cut) {
            EXPECT_EQ(part.sections.back().name, "cut at the end") << part.Describe();
        }
        for (const humanised::HumSection& section : part.sections) {
            if (section.name == "high climb") {
                ++(bass ? bassClimbs : guitarClimbs);
                EXPECT_EQ(humanised::HumClimbFault(part, section, 84, 92), "") << part.Describe();
            }
            if (section.name == "held high chords") {
                ++heldChords;
                EXPECT_FALSE(bass);
                EXPECT_EQ(HumHeldChordsFault(part, section), "") << part.Describe();
            }
            if (section.name == "accented high chord") {
                ++accentedChords;
                EXPECT_FALSE(bass);
                EXPECT_TRUE(part.accented);
                // One in each bar of one to three (the section ends at a
                // bar line).
                const int bars = int((section.to - section.from) / (4u * part.division));
                EXPECT_TRUE(bars >= 1 && bars <= 3) << part.Describe();
                EXPECT_EQ(HumAccentedChords(part, section), bars) << part.Describe();
            }
            if (section.name == "high run") {
                ++highRuns;
                EXPECT_FALSE(bass);
                size_t quickHigh = 0;
                for (const humanised::HumNote& n : part.notes)
                    quickHigh += n.start >= section.from && n.start < section.to && n.key >= 96 &&
                                         n.length <= part.division / 4
                                     ? 1
                                     : 0;
                EXPECT_GE(quickHigh, 2u) << part.Describe();
            }
            if (section.name != "cut at the end") continue;
            ++cutEnds;
            const auto held = std::find_if(part.notes.begin(), part.notes.end(),
                                           [](const humanised::HumNote& n) { return n.neverLetGo; });
            ASSERT_NE(held, part.notes.end()) << part.Describe();
            EXPECT_EQ(smf.Of(part.channel, 0x90).size(), smf.Of(part.channel, 0x80).size() + 1) << part.Describe();
            for (const phrasorcoretest::Note& n : phrasorcoretest::NotesOf(smf, part.channel)) {
                if (n.start != held->start || n.key != held->key) continue;
                EXPECT_EQ(n.start + n.length, smf.events.back().time) << part.Describe();
            }
        }
        size_t pedalEvents = 0;
        for (const auto* e : smf.Of(part.channel, 0xB0)) pedalEvents += e->data1 == 64 ? 1 : 0;
        EXPECT_EQ(pedalEvents, part.pedal.size());
        EXPECT_EQ(part.Describe().find("sustain pedal") != std::string::npos, part.keyboard) << part.Describe();
        if (!part.keyboard) {
            EXPECT_EQ(pedalEvents, 0u);
            return;
        }
        ++keyboard;
        // Keys let up under the pedal ring on past their key-up; some are
        // let up on a tick where the pedal goes down, after it.
        const scriptjudge::Releases releases(smf, part.channel);
        int ringing = 0, afterPedal = 0;
        for (const phrasorcoretest::Note& n : phrasorcoretest::NotesOf(smf, part.channel))
            ringing += releases.End(n.key, n.start + n.length) > n.start + n.length ? 1 : 0;
        for (const humanised::HumNote& n : part.notes)
            afterPedal += n.afterPedal && releases.End(n.key, n.start + n.length) > n.start + n.length ? 1 : 0;
        EXPECT_GT(ringing, 0) << part.Describe();
        EXPECT_GT(afterPedal, 0) << part.Describe();
        EXPECT_FALSE(part.pedalled.empty());
        // Steps a bass row plays by bending the string while the pedal
        // rings an earlier note; keys let up just after a guitar's legato
        // step is struck, under the pedal.
        if (bass) {
            const int steps = HumBassStepsUnderRingingNotes(part, releases);
            EXPECT_GE(steps, 4) << part.Describe();
            bassSteps += steps;
        } else {
            const int keyUps = HumLateKeyUpsAfterLegatoSteps(part, releases);
            EXPECT_GE(keyUps, 2) << part.Describe();
            lateKeyUps += keyUps;
        }
    });
    EXPECT_GT(keyboard, 4);
    EXPECT_LT(keyboard, 32);
    EXPECT_GT(bassSteps, 40);
    EXPECT_GE(lateKeyUps, 10);
    EXPECT_GE(highRuns, 6);
    EXPECT_GE(cutEnds, 8);
    EXPECT_GE(guitarClimbs, 5);
    EXPECT_GE(bassClimbs, 5);
    EXPECT_GE(heldChords, 5);
    EXPECT_GE(accentedChords, 4);
    HumOpeningAndRestingRuns();
}

// A few scripts over the first seed: in every build.
TEST(ScriptHumanised, AFewScriptsOverTheFirstSeed) {
    HumRunFamily(false, {"01", "04", "05"}, {1});
    HumRunFamily(true, {"18", "08_00_22", "19"}, {1});
}

TEST(ScriptHumanised, EveryGuitarScriptOverTheSeeds) {
    HumRunFamily(false, HumScripts(kHumGuitarFamilies), HumSeeds());
}

TEST(ScriptHumanised, EveryBassScriptOverTheSeeds) { HumRunFamily(true, HumScripts(kHumBassFamilies), HumSeeds()); }
