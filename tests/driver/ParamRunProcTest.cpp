// Packed RPN and NRPN events of the song document (the form the song bridge
// writes a parameter setting in) through the conversion driver on ";Empty":
// as a keyboard decodes the saved song, every note-on has the bend range the
// input gave it, and every packed setting is still there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/driver/PhrasorCoreSmf.h"
#include "tests/driver/PhrasorProcFixture.h"

namespace {

using phrasorproctest::ProcRun;

// The bend range in force at each note-on of the channel, decoded in time
// order (2 until set); data entries go to the parameter selected last.
std::vector<int> PackedRangesAtNoteOns(const phrasorcoretest::Smf& smf, int channel) {
    int msb = 127, lsb = 127, range = 2;
    bool rpn = false;
    std::vector<int> out;
    for (const phrasorcoretest::SmfEvent& e : smf.events) {
        if (e.Channel() != channel) continue;
        if (e.Kind() == 0xB0 && (e.data1 == 101 || e.data1 == 100)) {
            (e.data1 == 101 ? msb : lsb) = e.data2;
            rpn = true;
        }
        if (e.Kind() == 0xB0 && (e.data1 == 99 || e.data1 == 98)) rpn = false;
        if (e.Kind() == 0xB0 && e.data1 == 6 && rpn && msb == 0 && lsb == 0) range = e.data2;
        if (e.IsNoteOn()) out.push_back(range);
    }
    return out;
}

int PackedCount(const phrasorcoretest::Smf& smf, int channel, BYTE numberMsb) {
    int n = 0;
    for (const phrasorcoretest::SmfEvent& e : smf.events) n += e.Channel() == channel && e.Kind() == 0xB0 && e.data1 == numberMsb;
    return n;
}

TEST(ParamRunProc, PackedSettingsKeepTheirRangeAtEveryNoteOn) {
    using bridgetest::At;
    // Channel 2 at 960 per quarter: notes a quarter apart from tick 0.
    const phrasorproctest::Bytes song = smftest::Smf0(smftest::Cat({
        At(0, {0x92, 60, 100}), At(960, {0x82, 60, 0}), At(0, {0x92, 62, 100}), At(960, {0x82, 62, 0}),
        At(0, {0x92, 64, 100}), At(960, {0x82, 64, 0}), At(0, {0x92, 65, 100}), At(960, {0x82, 65, 0}),
    }));
    for (INT64 tick : {INT64(0), INT64(1920)}) {
        for (bool nrpnFirst : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "at " << tick << (nrpnFirst ? ", NRPN first" : ", RPN first"));
            ProcRun r;
            r.Prepare(song, 2);
            const POSITION trk = r.TrackOfCh(2);
            ASSERT_NE(trk, nullptr);
            const POSITION blk = r.Blocks(trk).at(0);
            auto nrpn = [&] { r.InsertShort(trk, blk, MPEVENT_KIND_NRPN, tick, 2, 1, 32, 35); };
            auto range = [&] { r.InsertShort(trk, blk, MPEVENT_KIND_RPN, tick, 2, 0, 0, 12); };
            if (nrpnFirst) {
                nrpn();
                range();
            } else {
                range();
                nrpn();
            }
            const phrasorcoretest::Smf in = phrasorcoretest::ReadSmf(r.Saved());
            ASSERT_TRUE(in.ok);
            // The document holds the inserted settings behind the note of
            // their tick; at the first note's tick the set-up goes ahead of
            // the note, so that note sounds under it too.
            const std::vector<int> expected = tick == 0 ? std::vector<int>(4, 12) : PackedRangesAtNoteOns(in, 2);
            ASSERT_EQ(PackedRangesAtNoteOns(in, 2).size(), 4u);
            EXPECT_EQ(expected.back(), 12);
            EXPECT_EQ(r.ConvertLoaded(), 0);
            const phrasorcoretest::Smf out = phrasorcoretest::ReadSmf(r.Saved());
            ASSERT_TRUE(out.ok);
            EXPECT_EQ(PackedRangesAtNoteOns(out, 2), expected);
            EXPECT_EQ(PackedCount(out, 2, 99), 1);
            EXPECT_EQ(PackedCount(out, 2, 101), 1);
        }
    }
}

}  // namespace
