// A converted channel's RPN and NRPN set-up through the core, judged as a
// keyboard hears it: each channel's selected parameter and bend range decoded
// over the output in time order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Random.h"
#include "tests/CorpusFiles.h"
#include "tests/SmfBuild.h"
#include "tests/driver/PhrasorCoreFixture.h"
#include "TestPaths.h"

namespace {

using phrasorcoretest::CoreRun;
using phrasorcoretest::ReadSmf;
using phrasorcoretest::Smf;
using phrasorcoretest::SmfEvent;
using smfbuild::Bytes;
using smfbuild::TimedEvent;

Bytes ParamCc(BYTE number, BYTE value) { return {0xB0, number, value}; }

// One parameter setting as the song writes it: the number's MSB and LSB, the
// data entry, and in the packed form (the four controllers of one packed
// event) the data entry's LSB too.
std::vector<Bytes> ParamSetting(BYTE msbCc, BYTE msb, BYTE lsb, BYTE value, bool packed) {
    std::vector<Bytes> out = {ParamCc(msbCc, msb), ParamCc(BYTE(msbCc - 1), lsb), ParamCc(6, value)};
    if (packed) out.push_back(ParamCc(38, 0));
    return out;
}

// The parameter run of the cases: NRPN 1/32 = 35 and the bend range in
// either order, then the null RPN when asked for.
std::vector<Bytes> ParamRun(bool nrpnFirst, bool null, bool packed, BYTE songRange = 12) {
    const std::vector<Bytes> nrpn = ParamSetting(99, 1, 32, 35, packed);
    const std::vector<Bytes> range = ParamSetting(101, 0, 0, songRange, packed);
    std::vector<Bytes> run = nrpnFirst ? nrpn : range;
    const std::vector<Bytes>& second = nrpnFirst ? range : nrpn;
    run.insert(run.end(), second.begin(), second.end());
    if (null) {
        run.push_back(ParamCc(101, 127));
        run.push_back(ParamCc(100, 127));
    }
    return run;
}

// Channel 0 at 480 ticks per quarter: eight notes a quarter apart (60 to 67),
// the first two with a second note (72), the run at `runTick` just ahead of
// the notes there, bends after each note when asked for; a conductor track
// first.
Bytes ParamSong(const std::vector<Bytes>& run, DWORD runTick, bool bends) {
    std::vector<TimedEvent> events;
    int order = 0;
    for (const Bytes& b : run) events.push_back({runTick, order++, b});
    for (DWORD i = 0; i < 8; ++i) {
        events.push_back({i * 480, 100, {0x90, BYTE(60 + i), 80}});
        if (i < 2) {
            events.push_back({i * 480, 100, {0x90, 72, 70}});
            events.push_back({i * 480 + 400, 0, {0x80, 72, 0}});
        }
        if (bends) events.push_back({i * 480 + 100, 0, {0xE0, 0, 0x50}});
        events.push_back({i * 480 + 400, 0, {0x80, BYTE(60 + i), 0}});
    }
    return smfbuild::Format1({events}, {});
}

bool IsParamCc(const SmfEvent& e) {
    return e.Kind() == 0xB0 && (e.data1 == 6 || e.data1 == 38 || (e.data1 >= 98 && e.data1 <= 101));
}

// "99 1, 98 32, 6 35" - the channel's parameter controllers at a tick.
std::string ParamRunAt(const Smf& smf, DWORD tick, int channel) {
    std::string out;
    for (const SmfEvent& e : smf.events)
        if (e.time == tick && e.Channel() == channel && IsParamCc(e))
            out += (out.empty() ? "" : ", ") + std::to_string(e.data1) + " " + std::to_string(e.data2);
    return out;
}

std::string ParamRunText(const std::vector<Bytes>& run) {
    std::string out;
    for (const Bytes& b : run) out += (out.empty() ? "" : ", ") + std::to_string(b[1]) + " " + std::to_string(b[2]);
    return out;
}

// The value of RPN 0/`lsb` a keyboard has in force at each note-on (kind
// 0x90) or bend (0xE0) of the channel: the data entries go to the parameter
// selected last, RPN or NRPN; `initial` until set. For lsb 0 it is the bend
// range (2 until set).
std::vector<int> ParamRpnValuesAt(const Smf& smf, int channel, BYTE kind, int lsb, int initial) {
    int rpnMsb = 127, rpnLsb = 127;
    bool rpnActive = false;
    int value = initial;
    std::vector<int> out;
    for (const SmfEvent& e : smf.events) {
        if (e.Channel() != channel) continue;
        if (e.Kind() == 0xB0) {
            switch (e.data1) {
                case 101: rpnMsb = e.data2; rpnActive = true; break;
                case 100: rpnLsb = e.data2; rpnActive = true; break;
                case 99:
                case 98: rpnActive = false; break;
                case 6:
                    if (rpnActive && rpnMsb == 0 && rpnLsb == lsb) value = e.data2;
                    break;
                default: break;
            }
        }
        if (kind == 0x90 ? e.IsNoteOn() : e.Kind() == kind) out.push_back(value);
    }
    return out;
}

std::vector<int> ParamRangesAt(const Smf& smf, int channel, BYTE kind) { return ParamRpnValuesAt(smf, channel, kind, 0, 2); }

TEST(ParamRunCore, EmptyScriptGivesTheInputsParameterRun) {
    for (DWORD runTick : {0u, 960u})
        for (bool nrpnFirst : {true, false})
            for (bool null : {true, false})
                for (bool packed : {false, true})
                    for (bool bends : {false, true}) {
                        SCOPED_TRACE(::testing::Message()
                                     << "run at " << runTick << (nrpnFirst ? ", NRPN first" : ", RPN first")
                                     << (null ? ", null RPN" : "") << (packed ? ", packed" : ", unpacked")
                                     << (bends ? ", bends" : ", no bends"));
                        const std::vector<Bytes> run = ParamRun(nrpnFirst, null, packed);
                        const Bytes input = ParamSong(run, runTick, bends);
                        Bytes song = input;
                        CoreRun core;
                        ASSERT_EQ(core.Convert(song, 0, phrasorcoretest::kEmpty), 1);
                        const Smf in = ReadSmf(input), out = ReadSmf(song);
                        ASSERT_TRUE(out.ok);
                        // Output ticks are 960 per quarter.
                        EXPECT_EQ(ParamRunAt(out, runTick * 2, 0), ParamRunText(run));
                        const std::vector<int> expected = ParamRangesAt(in, 0, 0x90);
                        EXPECT_EQ(ParamRangesAt(out, 0, 0x90), expected);
                        EXPECT_EQ(expected.back(), 12);
                    }
}

// A script that sets range 12 at every note (and bends it) on a channel
// whose song set range 5 and selected an NRPN, before or after it, at the
// first note's tick or later: every bend and every note-on after the first
// sounds under range 12, and the song's later data entries still reach the
// parameter the song selected.
TEST(ParamRunCore, ScriptRangeIsInForceAtEveryBend) {
    const phrasorcoretest::Script range12 = {"#set:1", "#name:X", "#prob:1",
                                            "#exp1:CArticExpInitPbRange3( 1{_thisEvnt}, 0, 12)",
                                            "#exp2:CArticExpPitchCrv2( 1{_thisEvnt}, 14, 0, 120, 0, 4096, 0, 40)"};
    for (DWORD runTick : {0u, 960u})
        for (bool nrpnFirst : {true, false})
            for (bool null : {true, false})
                for (bool packed : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "run at " << runTick
                                                      << (nrpnFirst ? ", NRPN first" : ", RPN first")
                                                      << (null ? ", null RPN" : "") << (packed ? ", packed" : ""));
                    Bytes song = ParamSong(ParamRun(nrpnFirst, null, packed, 5), runTick, false);
                    CoreRun core;
                    ASSERT_EQ(core.Convert(song, 0, range12), 1);
                    const Smf out = ReadSmf(song);
                    ASSERT_TRUE(out.ok);
                    const std::vector<int> bends = ParamRangesAt(out, 0, 0xE0);
                    ASSERT_FALSE(bends.empty());
                    EXPECT_EQ(bends, std::vector<int>(bends.size(), 12));
                    const std::vector<int> noteOns = ParamRangesAt(out, 0, 0x90);
                    ASSERT_EQ(noteOns.size(), 10u);
                    EXPECT_EQ(noteOns, std::vector<int>(10, 12));
                    // The song's own run is still there, in its order.
                    const std::string songRun = ParamRunText(ParamRun(nrpnFirst, null, packed, 5));
                    EXPECT_EQ(ParamRunAt(out, runTick * 2, 0).substr(0, songRun.size()), songRun);
                }
}

// The lines of a script of the program folder.
phrasorcoretest::Script ParamScriptFile(const char* name) {
    std::ifstream in((testpaths::SourceDir() + "/data/scripts/") + name, std::ios::binary);
    phrasorcoretest::Script lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

Bytes ParamEdgeSong(const char* name) {
    const std::string text = corpustest::FileBytes(std::filesystem::path(testpaths::Corpus()) / "smf-edge" / name);
    return Bytes(text.begin(), text.end());
}

// Songs nobody here wrote, on one channel: the bend range set five times
// between bent notes, and the coarse tuning stepped note by note. With
// ";Empty" every bend sounds under the input's range; with a guitar script
// that sets range 12 at the notes it picks (several seeds), every note-on
// still has the input's coarse tuning, and a range that is the input's or
// the script's.
TEST(ParamRunCore, EdgeSongsKeepTheirParameterValues) {
    {
        const Bytes input = ParamEdgeSong("test-rpn-00-00-pitch-bend-range.mid");
        Bytes song = input;
        CoreRun core;
        ASSERT_EQ(core.Convert(song, 0, phrasorcoretest::kEmpty), 1);
        const Smf in = ReadSmf(input), out = ReadSmf(song);
        ASSERT_EQ(phrasorcoretest::ChannelsWithNotes(out).size(), 1u);
        const int channel = phrasorcoretest::ChannelsWithNotes(out).front();
        const std::vector<int> expected = ParamRangesAt(in, 0, 0xE0);
        EXPECT_EQ(expected.size(), 3840u);
        EXPECT_EQ(ParamRangesAt(out, channel, 0xE0), expected);
    }
    const phrasorcoretest::Script guitar = ParamScriptFile("08_00_15.rul");
    ASSERT_GT(guitar.size(), 100u);
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const Bytes input = ParamEdgeSong("test-rpn-00-02-coarse-tuning.mid");
        Bytes song = input;
        CoreRun core;
        SeedRandom(seed);
        ASSERT_EQ(core.Convert(song, 0, guitar), 1);
        const Smf in = ReadSmf(input), out = ReadSmf(song);
        ASSERT_FALSE(phrasorcoretest::ChannelsWithNotes(out).empty());
        const int channel = phrasorcoretest::ChannelsWithNotes(out).front();
        // The input's coarse tuning at each of its note-ons (in output
        // ticks) is in force at every output note-on of that time; the notes
        // the script adds elsewhere are not judged by it.
        std::vector<std::pair<DWORD, int>> tuning;
        const std::vector<int> inTuning = ParamRpnValuesAt(in, 0, 0x90, 2, 64);
        size_t n = 0;
        for (const SmfEvent& e : in.events)
            if (e.Channel() == 0 && e.IsNoteOn()) tuning.emplace_back(e.time * 960 / in.division, inTuning[n++]);
        const std::vector<int> outTuning = ParamRpnValuesAt(out, channel, 0x90, 2, 64);
        const std::vector<int> outRange = ParamRangesAt(out, channel, 0x90);
        n = 0;
        size_t judged = 0;
        for (const SmfEvent& e : out.events) {
            if (e.Channel() != channel || !e.IsNoteOn()) continue;
            for (const auto& [time, value] : tuning)
                if (time == e.time) {
                    EXPECT_EQ(outTuning[n], value) << "note-on at " << e.time;
                    ++judged;
                    break;
                }
            EXPECT_TRUE(outRange[n] == 2 || outRange[n] == 12) << "note-on at " << e.time << ": " << outRange[n];
            ++n;
        }
        EXPECT_GE(judged, tuning.size());
        EXPECT_GT(n, 0u);
    }
}

}  // namespace
