// Chords in the strings, tenor sax ("Debug" too) and choir scripts, on small
// songs built in code, over every row of these families under three seeds:
// a repeated-note run tied into a tremolo keeps the tremolo code whatever chord
// its first note belongs to (no stroke is tied away under another code), and
// notes that start within 1/16 beat of each other (a humanised or rolled chord)
// are one chord: one articulation, no legato code inside it, and in the strings
// one start for all its notes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FamilyJudge.h"
#include "FamilySongs.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"

namespace {

using familyjudge::FamilyTarget;
using familysongs::Phrase;
using scriptharness::HarnessNote;

constexpr uint32_t kFamChordSeeds[] = {1u, 2u, 3u};
constexpr long kFamChordTremolo = 6;
constexpr DWORD kFamChordWithin = 30;  // 1/16 beat

// The legato codes of a family: the choir's vowels each have a legato form.
bool FamChordLegato(const std::string& family, long code) {
    return family == "choir" ? code == 0 || code == 3 || code == 5 || code == 7 : code == 0;
}

// ---- A tremolo tied from a chord note

// The strokes a run ties away: each input note left without an output note
// must lie under an output note of its key that plays the tremolo. Returns the
// strokes tied under another code (or under no note), one a line.
std::string StrTremStrokesLost(const scriptharness::Run& run) {
    std::ostringstream faults;
    for (const phrasorcoretest::Note& stroke : run.droppedInput) {
        const HarnessNote* under = nullptr;
        for (const HarnessNote& n : run.notes)
            if (n.out.key == stroke.key && n.out.start <= stroke.start && stroke.start < n.out.start + n.out.length)
                under = &n;
        if (!under)
            faults << "stroke " << stroke << " under no note of its key\n";
        else if (under->code != kFamChordTremolo)
            faults << "stroke " << stroke << " tied into " << under->out << " of code " << under->code << "\n";
    }
    return faults.str();
}

struct StrTremCase {
    const char* what;
    Phrase phrase;
};

// A note, a rest, then the chord whose notes start the repeated run.
Phrase StrTremPhrase(const std::vector<int>& held, const std::vector<int>& repeated, int strokes, DWORD step,
                     int bpm = 120) {
    constexpr DWORD kAt = 960;
    Phrase p;
    p.bpm = bpm;
    p.notes.push_back({0, 470, 60, 80});
    for (int key : held) p.notes.push_back({kAt, step * DWORD(strokes), key, 84});
    for (int i = 0; i < strokes; ++i)
        for (int key : repeated) p.notes.push_back({kAt + step * DWORD(i), step - 8, key, 80 + (i % 4 ? 0 : 8)});
    p.notes.push_back({kAt + step * DWORD(strokes) + 480, 470, 62, 80});
    return p;
}

const StrTremCase kStrTremCases[] = {
    {"a held 48 under 72/76 repeated as 16 thirty-seconds", StrTremPhrase({48}, {72, 76}, 16, 60)},
    {"a held 55/60 under a 64 repeated as 8 sixteenths at tempo 160", StrTremPhrase({55, 60}, {64}, 8, 120, 160)},
    {"a held 43 under 67/71 repeated as 12 thirty-seconds at tempo 90", StrTremPhrase({43}, {67, 71}, 12, 60, 90)},
};

TEST(ScriptFamilyChords, StringsTremoloTiedFromAChordNoteKeepsItsCode) {
    const auto rows = ManifestRowsOf({"strings"});
    ASSERT_FALSE(rows.empty());
    for (const StrTremCase& c : kStrTremCases) {
        for (const auto& row : rows) {
            for (uint32_t seed : kFamChordSeeds) {
                SCOPED_TRACE(std::string(c.what) + " | " + row.name + " seed " + std::to_string(seed));
                const scriptharness::Run run =
                    scriptharness::ConvertChannel(familysongs::Song(c.phrase), 0,
                                                  scriptharness::LibraryScript(row.name.c_str()),
                                                  FamilyTarget(row.family), seed);
                ASSERT_EQ(run.result, 1) << run.message;
                EXPECT_GT(run.droppedNotes, 0) << "the repeated notes are a tremolo";
                EXPECT_EQ(StrTremStrokesLost(run), "");
                for (const std::string& fault : scriptjudge::NotesOffPitch(run, 0)) ADD_FAILURE() << fault;
            }
        }
    }
}

// ---- Spread chords

struct SpreadChordCase {
    const char* what;
    Phrase (*build)(DWORD spread);
    std::vector<DWORD> phraseStarts;  // heads of chords that start a phrase (no legato code in them)
};

// Dyads after rests of more than a beat, the top note a little louder.
Phrase SpreadChordDyads(DWORD spread) {
    Phrase p;
    for (int i = 0; i < 3; ++i) {
        const DWORD at = 960 * DWORD(i);
        p.notes.push_back({at, 400, 60 + 2 * i, 80});
        p.notes.push_back({at + spread, 400 - spread, 67 + 2 * i, 86});
    }
    return p;
}

// Short triads (stabs of 1/8 beat) a beat apart, rolled upwards over the
// spread, accented up and down.
Phrase SpreadChordStabs(DWORD spread) {
    const int velocities[] = {100, 60, 85, 45, 110, 50};
    Phrase p;
    for (int i = 0; i < 6; ++i) {
        const DWORD at = 480 * DWORD(i);
        p.notes.push_back({at, 60, 60, velocities[i]});
        p.notes.push_back({at + spread / 2, 60, 64, velocities[i]});
        p.notes.push_back({at + spread, 60, 67, velocities[i] + 10});
    }
    return p;
}

// A legato line into a chord whose top note, 50 steps louder, comes last.
Phrase SpreadChordLineIntoLoudTop(DWORD spread) {
    Phrase p;
    for (int i = 0; i < 3; ++i) p.notes.push_back({DWORD(480 * i), 480, 60 + 2 * i, 60});
    p.notes.push_back({1440, 960, 62, 60});
    p.notes.push_back({1440 + spread, 960 - spread, 67, 110});
    return p;
}

const SpreadChordCase kSpreadChordCases[] = {
    {"dyads after rests", SpreadChordDyads, {0, 960, 1920}},
    {"rolled stabs", SpreadChordStabs, {0}},
    {"a line into a chord with a loud top", SpreadChordLineIntoLoudTop, {0}},
};

// The input notes grouped into chords as a player hears them: each note
// starting within 1/16 beat of the chord's previous one joins it.
std::vector<std::vector<const HarnessNote*>> SpreadChordGroups(const scriptharness::Run& run) {
    std::multimap<DWORD, const HarnessNote*> byStart;
    for (const HarnessNote& n : run.notes)
        if (n.fromInput) byStart.insert({n.in.start, &n});
    const DWORD k = run.out.division / familysongs::kBeat ? run.out.division / familysongs::kBeat : 1;
    std::vector<std::vector<const HarnessNote*>> chords;
    DWORD last = 0;
    for (const auto& [start, note] : byStart) {
        if (chords.empty() || start - last > kFamChordWithin * k) chords.emplace_back();
        chords.back().push_back(note);
        last = start;
    }
    return chords;
}

TEST(ScriptFamilyChords, ASpreadChordIsOneChordInStringsSaxAndChoir) {
    const auto rows = ManifestRowsOf({"strings", "sax", "debug", "choir"});
    ASSERT_FALSE(rows.empty());
    for (const SpreadChordCase& c : kSpreadChordCases) {
        for (DWORD spread : {DWORD(5), DWORD(10), DWORD(20), DWORD(30)}) {
            const Phrase phrase = c.build(spread);
            for (const auto& row : rows) {
                for (uint32_t seed : kFamChordSeeds) {
                    SCOPED_TRACE(std::string(c.what) + " spread " + std::to_string(spread) + " | " + row.name +
                                 " seed " + std::to_string(seed));
                    const scriptharness::Run run =
                        scriptharness::ConvertChannel(familysongs::Song(phrase), 0,
                                                      scriptharness::LibraryScript(row.name.c_str()),
                                                      FamilyTarget(row.family), seed);
                    ASSERT_EQ(run.result, 1) << run.message;
                    EXPECT_EQ(run.droppedNotes, 0);
                    EXPECT_EQ(familyjudge::SplitChords(run, kFamChordWithin, [](LONG code) { return code; }), "");
                    const DWORD k = run.out.division / familysongs::kBeat;
                    const std::set<DWORD> starts(c.phraseStarts.begin(), c.phraseStarts.end());
                    for (const auto& chord : SpreadChordGroups(run)) {
                        const DWORD head = chord.front()->in.start;
                        for (const HarnessNote* n : chord) {
                            if (starts.count(head / k)) {
                                EXPECT_FALSE(FamChordLegato(row.family, n->code))
                                    << "legato in the chord starting a phrase at " << head / k << ": " << n->in;
                            }
                        }
                        // The strings play a slow attack early: the chord as one, keeping its shape.
                        for (const HarnessNote* n : chord) {
                            if (row.family == "strings") {
                                EXPECT_EQ(long(n->in.start) - long(n->out.start),
                                          long(chord.front()->in.start) - long(chord.front()->out.start))
                                    << "moved alone in the chord at " << head / k << ": " << n->in;
                            }
                        }
                    }
                    for (const std::string& fault : scriptjudge::NotesOffPitch(run, 0, row.family == "choir"))
                        ADD_FAILURE() << fault;
                }
            }
        }
    }
}

}  // namespace
