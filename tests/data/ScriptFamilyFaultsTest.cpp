// Bend articulations, trills, tremolos and choir vowels of the family scripts
// on small songs built in code: a shake only from an audible back-and-forth
// bend, the song's own bend taken off a fall or shake note of the brass and
// trumpet, a trill only from a real alternation, double stops tied into a
// tremolo, and choir vowels that hold through a phrase. Every note that no
// rule deletes is heard at the pitch the song plays it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FamilySongs.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"

namespace familyfaults {

using familysongs::Phrase;
using familysongs::SongBend;
using familysongs::SongNote;
using scriptharness::HarnessNote;

scriptharness::Target FaultTarget(BYTE program, int kind, BYTE kindFlag = 1) {
    scriptharness::Target t;
    t.program = program;
    t.kind = kind;
    t.kindFlag = kindFlag;
    return t;
}

const char* const kBrassAndTrumpet[] = {"57",       "57_1",     "57_2",     "57_2_1",   "57_3",  "57_3_1",
                                        "08_00_56", "08_01_56", "08_03_57", "08_04_57", "65"};

scriptharness::Target BrassOrTrumpet(const std::string& script) {
    return script == "65" ? FaultTarget(56, 3, 0) : FaultTarget(54, 3);
}

scriptharness::Run ConvertPhrase(const Phrase& p, const char* script, const scriptharness::Target& target,
                                 uint32_t seed = 1) {
    return scriptharness::ConvertChannel(familysongs::Song(p), 0, scriptharness::LibraryScript(script), target, seed);
}

DWORD OutPerIn(const scriptharness::Run& run) { return run.out.division / familysongs::kBeat; }

std::map<DWORD, int> CodesByStart(const scriptharness::Run& run) {
    std::map<DWORD, int> codes;
    const DWORD k = OutPerIn(run);
    for (const HarnessNote& n : run.notes)
        if (n.fromInput) codes[n.in.start / k] = int(n.code);
    return codes;
}

void ExpectHeardAtPitch(const scriptharness::Run& run, bool octavesAllowed = false) {
    for (const std::string& fault : scriptjudge::NotesOffPitch(run, 0, octavesAllowed)) ADD_FAILURE() << fault;
}

// A fall and a shake of the song, each on a note after a rest, a bend held
// into a later note, and notes on both sides. The voice plays the fall or the
// shake; the song's bend must not sound over it as well. Inside the two notes
// the bend stays at the level the note starts with; the song's bend comes
// back at their end, and every bend outside them stays.
TEST(ScriptFamilyFaults, BrassFallOrShakeTakesTheSongsBendOffItsNote) {
    constexpr DWORD kFall = 1920, kShake = 3840, kHeld = 5760;
    Phrase p;
    for (DWORD at : {DWORD(0), kFall, kShake, kHeld}) p.notes.push_back({at, 480, 67, 90});
    p.notes.push_back({kHeld + 960, 480, 69, 90});
    p.bends = {{kFall + 300, -1200}, {kFall + 400, -2400}, {kFall + 960, 0},
               {kShake + 100, 600},  {kShake + 200, -600}, {kShake + 300, 600}, {kShake + 400, 0},
               {kHeld - 200, 683},   {kHeld + 1200, 0}};
    const std::vector<std::pair<DWORD, DWORD>> flat = {{kFall, kFall + 480}, {kShake, kShake + 480}};
    for (const char* name : kBrassAndTrumpet) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
            const scriptharness::Run run = ConvertPhrase(p, name, BrassOrTrumpet(name), seed);
            ASSERT_EQ(run.result, 1) << run.message;
            const DWORD k = OutPerIn(run);
            const std::map<DWORD, int> codes = CodesByStart(run);
            EXPECT_EQ(codes.at(kShake), 8) << "the shake";
            EXPECT_TRUE(codes.at(kFall) == 5 || codes.at(kFall) == 6) << "the fall: " << codes.at(kFall);
            const std::vector<scriptjudge::ChannelState> in = scriptjudge::DecodeChannel(run.in, 0);
            const std::vector<scriptjudge::ChannelState> out = scriptjudge::DecodeChannel(run.out, 0);
            for (const auto& [from, to] : flat) {
                const double level = scriptjudge::BendCentsAt(out, from * k);
                EXPECT_NEAR(level, scriptjudge::BendCentsAt(in, from), 1.0) << "the level the note starts with, at " << from;
                for (const scriptjudge::ChannelState& s : out)
                    if (s.time > from * k && s.time < to * k) {
                        EXPECT_NEAR(s.Offset() * 100.0, level, 1.0)
                            << "the song's bend still sounds over the note at " << s.time / k;
                    }
            }
            for (const SongBend& b : p.bends) {
                bool inside = false;
                for (const auto& [from, to] : flat) inside = inside || (b.time > from && b.time < to);
                if (!inside) {
                    EXPECT_NEAR(scriptjudge::BendCentsAt(out, b.time * k), scriptjudge::BendCentsAt(in, b.time), 1.0)
                        << "the song's bend at " << b.time;
                }
            }
            EXPECT_NEAR(scriptjudge::BendCentsAt(out, kHeld * k), 100.0, 1.0) << "the held bend on the later note";
            ExpectHeardAtPitch(run);
        }
    }
}

// A shake is a bend that turns back at least twice by a depth a player hears
// (a quarter tone, 50 cents, or more) inside the note. The bend range is 12
// semitones: 683 units are 100 cents, one unit 0.15 cents.
TEST(ScriptFamilyFaults, ShakeOnlyFromAnAudibleBackAndForth) {
    constexpr DWORD kAt = 1920;
    struct Case {
        const char* what;
        DWORD length;
        std::vector<SongBend> bends;
        bool shake;
    };
    std::vector<Case> cases = {
        {"a whole tone up, held and released", 480, {{kAt + 60, 1366}, {kAt + 360, 0}}, false},
        {"a whole tone up and held into the next note", 480, {{kAt + 60, 1366}, {kAt + 480, 0}}, false},
        {"vibrato of 20 cents", 480, {}, false},
        {"a rise with one-unit steps back", 480, {}, false},
        {"up, down and up by 88 cents", 480, {{kAt + 100, 600}, {kAt + 200, -600}, {kAt + 300, 600}, {kAt + 400, 0}}, true},
        {"a fast shake of a whole tone", 960, {}, true},
    };
    for (int i = 0; i < 8; ++i) cases[2].bends.push_back({DWORD(kAt + 30 + 50 * i), i % 2 ? -137 : 137});
    cases[2].bends.push_back({kAt + 450, 0});
    for (int i = 0; i < 20; ++i) {
        cases[3].bends.push_back({DWORD(kAt + 20 * i + 10), 70 * i});
        cases[3].bends.push_back({DWORD(kAt + 20 * i + 20), 70 * i - 1});
    }
    cases[3].bends.push_back({kAt + 470, 0});
    for (int i = 0; i < 12; ++i) cases[5].bends.push_back({DWORD(kAt + 40 + 70 * i), i % 2 ? 0 : 1366});
    for (const Case& c : cases) {
        Phrase p;
        p.notes = {{0, 480, 67, 90}, {kAt, c.length, 67, 90}, {kAt + 1920, 480, 65, 90}};
        p.bends = c.bends;
        for (const char* name : {"57", "57_3", "08_04_57", "65"}) {
            for (uint32_t seed : {1u, 2u, 3u}) {
                SCOPED_TRACE(std::string(c.what) + ", " + name + " seed " + std::to_string(seed));
                const scriptharness::Run run = ConvertPhrase(p, name, BrassOrTrumpet(name), seed);
                ASSERT_EQ(run.result, 1) << run.message;
                const std::map<DWORD, int> codes = CodesByStart(run);
                EXPECT_EQ(codes.at(kAt) == 8, c.shake) << "code " << codes.at(kAt);
                ExpectHeardAtPitch(run);
            }
        }
    }
}

// A bend held from before a note of 480 ticks at `at` to after it, resent
// every 60 ticks one unit off, as a recorded bend comes.
std::vector<SongBend> Held(DWORD at, int value) {
    std::vector<SongBend> bends = {{at - 300, value}};
    for (int i = 0; i < 12; ++i) bends.push_back({DWORD(at + 60 * i), value + (i % 2 ? 1 : -1)});
    bends.push_back({at + 1200, 0});
    return bends;
}

// Falls, gliss ups and scoops need the bend to move by their depth: a fall or
// gliss up 3.5 semitones from the level the note starts at, a scoop a quarter
// tone (50 cents) up into the note (which then sounds at the pitch the rise
// reaches: the voice plays the scoop). A bend held through the note is no fall or
// gliss, however far from the centre. Range 12: 2731 units are 4 semitones.
TEST(ScriptFamilyFaults, FallsGlissesAndScoopsNeedTheirDepth) {
    constexpr DWORD kAt = 1920;
    enum Shape { kNone, kScoop, kFall, kGlissUp };
    const struct {
        const char* what;
        std::vector<SongBend> bends;
        Shape shape;
    } cases[] = {
        {"held 4 semitones down through the note, jittering", Held(kAt, -2731), kNone},
        {"held 4 semitones up through the note, jittering", Held(kAt, 2731), kNone},
        {"a fall of 4 semitones", {{kAt + 300, -1366}, {kAt + 400, -2731}, {kAt + 960, 0}}, kFall},
        {"a gliss up of 4 semitones", {{kAt + 300, 1366}, {kAt + 400, 2731}, {kAt + 960, 0}}, kGlissUp},
        {"a rise of 45 cents into the note", {{kAt - 120, -410}, {kAt + 30, -102}, {kAt + 300, 0}}, kNone},
        {"a scoop of a semitone", {{kAt - 120, -683}, {kAt + 30, 0}}, kScoop},
    };
    for (const auto& c : cases) {
        Phrase p;
        p.notes = {{0, 480, 67, 90}, {kAt, 480, 67, 90}, {kAt + 1920, 480, 65, 90}};
        p.bends = c.bends;
        for (const char* name : {"57", "08_03_57", "65"}) {
            for (uint32_t seed : {1u, 2u, 3u}) {
                SCOPED_TRACE(std::string(c.what) + ", " + name + " seed " + std::to_string(seed));
                const scriptharness::Run run = ConvertPhrase(p, name, BrassOrTrumpet(name), seed);
                ASSERT_EQ(run.result, 1) << run.message;
                const int code = CodesByStart(run).at(kAt);
                const bool trumpet = std::string(name) == "65";
                EXPECT_EQ(code == 4, c.shape == kScoop && !trumpet) << "scoop, code " << code;
                EXPECT_EQ(code == 5 || code == 6, c.shape == kFall) << "fall, code " << code;
                EXPECT_EQ(code == 7, c.shape == kGlissUp) << "gliss up, code " << code;
                if (code != 4) {
                    ExpectHeardAtPitch(run);
                    continue;
                }
                // The voice plays the scoop: the song's rise is taken off the note,
                // which sounds at the pitch the rise reaches (the centre) from its
                // note-on; every other note at its input pitch.
                const DWORD at = scriptharness::OutputTicks(run, kAt);
                EXPECT_NEAR(scriptjudge::BendCentsAt(scriptjudge::DecodeChannel(run.out, 0), at), 0.0, 1.0);
                scriptharness::Run others = run;
                others.notes.erase(std::remove_if(others.notes.begin(), others.notes.end(),
                                                  [&](const HarnessNote& n) { return n.fromInput && n.in.start == at; }),
                                   others.notes.end());
                ExpectHeardAtPitch(others);
            }
        }
    }
}

const char* const kStringScripts[] = {"49_0_2",   "49_1",     "49_1_1",   "49_1_2",   "49_1_3",
                                      "49_2",     "50_0_2",   "50_1",     "50_2",     "8_2_50_1",
                                      "8_2_50_2", "8_2_50_3", "8_4_50_1", "8_4_50_2", "8_4_50_3"};

// A fast detached run of sixteenths with neighbour-note figures (C D C B C D E
// D ...) is spiccato throughout: no note of it plays legato or sustained as a
// trill would. A trill that alternates two keys a step apart twice or more
// (a b a b a ...) in thirty-seconds is no spiccato.
TEST(ScriptFamilyFaults, StringsTrillOnlyFromARealAlternation) {
    constexpr DWORD kRunAt = 960, kTrillAt = 4800;
    const int run[] = {60, 62, 60, 59, 60, 62, 64, 62, 60, 59, 57, 59, 60, 62, 60, 59};
    Phrase p;
    p.notes.push_back({0, 470, 60, 80});
    for (int i = 0; i < 16; ++i) p.notes.push_back({DWORD(kRunAt + 120 * i), 90, run[i], 80 + (i % 4 == 0 ? 10 : 0)});
    for (int i = 0; i < 9; ++i) p.notes.push_back({DWORD(kTrillAt + 60 * i), 55, i % 2 ? 74 : 72, 85});
    p.notes.push_back({kTrillAt + 960, 470, 72, 80});
    for (const char* name : kStringScripts) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
            const scriptharness::Run r = ConvertPhrase(p, name, FaultTarget(46, 2), seed);
            ASSERT_EQ(r.result, 1) << r.message;
            EXPECT_EQ(r.droppedNotes, 0);
            for (const auto& [at, code] : CodesByStart(r)) {
                if (at > kRunAt && at < kRunAt + 16 * 120) {
                    EXPECT_TRUE(code == 4 || code == 5) << "run note at " << at << ": code " << code;
                }
                if (at >= kTrillAt && at < kTrillAt + 9 * 60) {
                    EXPECT_FALSE(code == 4 || code == 5) << "trill note at " << at << ": code " << code;
                }
            }
            ExpectHeardAtPitch(r);
        }
    }
}

// Repeated short double stops (two keys struck together again and again,
// sixteen a second: too fast to count) are a tremolo like a repeated single
// key: each key's notes are tied into its first note, which plays the
// tremolo (code 6) over the whole run.
TEST(ScriptFamilyFaults, StringsTieADoubleStopTremolo) {
    constexpr DWORD kDoubleAt = 960, kSingleAt = 3840;
    Phrase p;
    p.notes.push_back({0, 470, 60, 80});
    for (int i = 0; i < 6; ++i) {
        p.notes.push_back({DWORD(kDoubleAt + 60 * i), 50, 64, 85});
        p.notes.push_back({DWORD(kDoubleAt + 60 * i), 50, 67, 85});
    }
    for (int i = 0; i < 5; ++i) p.notes.push_back({DWORD(kSingleAt + 60 * i), 50, 69, 85});
    p.notes.push_back({kSingleAt + 1440, 470, 67, 80});
    for (const char* name : kStringScripts) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
            const scriptharness::Run r = ConvertPhrase(p, name, FaultTarget(46, 2), seed);
            ASSERT_EQ(r.result, 1) << r.message;
            const DWORD k = OutPerIn(r);
            EXPECT_EQ(r.droppedNotes, 5 + 5 + 4) << "the ties leave one note per key and run";
            std::map<int, int> tremolos;  // key -> count of tremolo notes
            for (const HarnessNote& n : r.notes) {
                if (!n.fromInput || n.code != 6) continue;
                ++tremolos[n.out.key];
                const DWORD lastStart = (n.in.key == 69 ? kSingleAt + 240 : kDoubleAt + 300) * k;
                EXPECT_GT(n.out.start + n.out.length, lastStart) << "the tremolo spans its run: " << n.out;
            }
            EXPECT_EQ(tremolos, (std::map<int, int>{{64, 1}, {67, 1}, {69, 1}}));
            ExpectHeardAtPitch(r);
        }
    }
}

// The choir's vowel (0 Hmm, 1 Wow, 2 Hee, 3 Aaa) from its code.
int Vowel(long code) { return code <= 1 ? 0 : int(code / 2); }

// Rhythmic stabs, one a beat with rests of 3/8 beat and accents up and down,
// then after a rest of two beats a soft phrase that ends on a loud stab. The
// choir holds the vowel of a phrase's first chord through the stabs; it takes
// a new one after the long rest, and on the stab 70 steps louder, a phrase
// start by its accent, a brighter one.
TEST(ScriptFamilyFaults, ChoirHoldsTheVowelThroughAPhrase) {
    const int velocities[] = {100, 60, 85, 45, 110, 50, 90, 70, 30, 35, 30, 100};
    Phrase p;
    std::vector<DWORD> starts;
    for (int i = 0; i < 12; ++i) {
        const DWORD at = DWORD(480 * i + (i >= 8 ? 960 : 0));
        starts.push_back(at);
        for (int key : {60, 64, 67}) p.notes.push_back({at, 120, key, velocities[i]});
    }
    const struct {
        const char* script;
        std::vector<int> vowels;  // per stab
    } rows[] = {{"55_1", {3, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 3}}, {"55_2", {3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 1, 3}}};
    for (const auto& row : rows) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(row.script) + " seed " + std::to_string(seed));
            const scriptharness::Run r = ConvertPhrase(p, row.script, FaultTarget(54, 5), seed);
            ASSERT_EQ(r.result, 1) << r.message;
            EXPECT_EQ(r.droppedNotes, 0);
            const DWORD k = OutPerIn(r);
            std::vector<int> sung(starts.size(), -1);
            for (const HarnessNote& n : r.notes) {
                ASSERT_TRUE(n.fromInput) << n.out;
                const size_t stab = size_t(std::find(starts.begin(), starts.end(), n.in.start / k) - starts.begin());
                ASSERT_LT(stab, starts.size()) << n.in;
                if (sung[stab] >= 0) {
                    EXPECT_EQ(Vowel(n.code), sung[stab]) << "one vowel per chord: " << n.in;
                }
                sung[stab] = Vowel(n.code);
            }
            EXPECT_EQ(sung, row.vowels);
            ExpectHeardAtPitch(r, true);
        }
    }
}

// The corpus songs' parts through the scripts these rules live in (brass,
// trumpet, strings, tenor sax, choir): every
// note that no rule ties or deletes is heard at the pitch the song plays it
// (the choir may fold it by octaves), bends and bend range as a synthesizer
// reads them.
TEST(ScriptFamilyFaults, CorpusPartsHeardAtTheirPitch) {
    const struct {
        const char* script;
        scriptharness::Target target;
        bool octaves;
    } scripts[] = {{"57", FaultTarget(54, 3), false},     {"57_3", FaultTarget(54, 3), false},
                   {"08_04_57", FaultTarget(54, 3), false}, {"65", FaultTarget(56, 3, 0), false},
                   {"49_0_2", FaultTarget(46, 2), false}, {"8_2_50_3", FaultTarget(46, 2), false},
                   {"55_1", FaultTarget(54, 5), true},    {"55_2", FaultTarget(54, 5), true},
                   {"55_3", FaultTarget(54, 5), true},    {"55_6", FaultTarget(54, 5), true},
                   {"49_1", FaultTarget(46, 2), false},   {"83_1", FaultTarget(58, 4), false}};
    for (const char* songName : {"pitchBendTest.mid", "bach_format0.mid", "claire_de_lune.mid"}) {
        const phrasorcoretest::Bytes song = phrasorcoretest::Song(songName);
        const phrasorcoretest::Smf in = phrasorcoretest::ReadSmf(song);
        for (int channel : phrasorcoretest::ChannelsWithNotes(in)) {
            for (const auto& c : scripts) {
                SCOPED_TRACE(std::string(songName) + " channel " + std::to_string(channel) + " " + c.script);
                const scriptharness::Run r =
                    scriptharness::ConvertChannel(song, channel, scriptharness::LibraryScript(c.script), c.target);
                ASSERT_EQ(r.result, 1) << r.message;
                for (const std::string& fault : scriptjudge::NotesOffPitch(r, channel, c.octaves)) ADD_FAILURE() << fault;
            }
        }
    }
}

}  // namespace familyfaults
