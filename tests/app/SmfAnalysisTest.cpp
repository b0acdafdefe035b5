// The analysis of an opened song: song facts, reset messages, the facts of
// each channel, the beat-resolution guess and the drum clean-ups.
#include <gtest/gtest.h>

#include "SmfSongBuilder.h"
#include "data/ChannelFacts.h"
#include "data/VoiceAddressTable.h"

// Inside the builders' namespace rather than a using-directive: the folder is
// built as one unit, and a directive would reach the files after this one.
namespace smfsong {
namespace {

using F = ChannelFacts;

// The facts of `channel` as the main window asks for them; `altered` gets
// the analysis's result.
ChannelFacts FactsOf(CSmf& smf, int channel, int* altered = nullptr) {
    // Reset(channel) fills the defaults the analysis starts from, so a fact the song never touches
    // keeps them; the drum test expects part mode 2 on channel 9 to come from here, not from the
    // song.
    ChannelFacts facts;
    facts.Reset(channel);
    // A negative result is a failure. Otherwise the drum test reads 1 for a channel whose voice
    // was taken from the song and 0 for a channel with no notes, both through `altered`.
    const int rc = smf.AnalyseChannel(channel, facts);
    EXPECT_GE(rc, 0);
    if (altered) *altered = rc;
    return facts;
}

// Bank MSB, bank LSB, program: the order the expected vectors below are written in.
std::vector<BYTE> VoiceOf(const ChannelFacts& f) { return {f[F::kBankMsb], f[F::kBankLsb], f[F::kProgram]}; }

int Estimate(CSmf& smf, int flaggedChannel) {
    // Only the flagged channel's notes are counted. The notes of every other channel are left out
    // of the guess.
    bool flags[16] = {};
    flags[flaggedChannel] = true;
    // Starts at -1, so a call that never writes the result shows up as -1 rather than as a grid.
    int ticks = -1;
    EXPECT_EQ(smf.EstimateBeatResolution(flags, ticks), 0);
    return ticks;
}

// The controller numbers and exclusive data left in a one-track song.
std::vector<std::string> Left(const CSmf& smf) {
    std::vector<std::string> out;
    // Reads only the first track, so the songs checked with it are built as one track.
    for (const auto& e : smf.GetTracks().front()->GetEvents()) {
        // Each event becomes its time and a colon, then "cc" with controller and channel, or the
        // first four data bytes of an exclusive message, or else its status in decimal; a note at
        // 10 gives "10:144" and the end "20:255".
        std::string s = std::to_string(e->GetTime()) + ":";
        if (e->GetStatus() == SMF_CONTROL)
            s += "cc" + std::to_string(e->GetData1()) + "/" + std::to_string(e->GetChannel());
        else if (e->GetStatus() == SMF_SYSEX)
            for (int i = 0; i < 4; ++i) s += " " + std::to_string(e->GetData()[i]);
        else
            s += std::to_string(e->GetStatus());
        out.push_back(s);
    }
    return out;
}

}  // namespace

TEST(SmfSongFacts, TempoAndMeterAtTimeZero) {
    struct Case {
        const char* what;
        std::vector<EventPtr> head;
        int rc;
        DWORD tempo;
        BYTE numerator, power;
    };
    // With no tempo or meter at time 0 the facts get 500000 and 4 with power 2. A tempo of 0
    // becomes 200000. A tempo meta of 4 data bytes or a meter of 3 fails with its own code, but
    // only at time 0.
    const Case cases[] = {
        {"nothing at 0", {Tempo(10, 400000), Meter(10, 3, 3)}, 0, 500000, 4, 2},
        {"a tempo of 0", {Tempo(0, 0)}, 0, 200000, 4, 2},
        {"the last at 0 decides",
         {Tempo(0, 400000), Meter(0, 6, 3), Tempo(0, 450000), Meter(0, 3, 2)},
         0,
         450000,
         3,
         2},
        {"a 4-byte tempo", {Meta(0, 0x51, {1, 2, 3, 4})}, int(0x80000006), 0, 0, 0},
        {"a 3-byte meter", {Meta(0, 0x58, {4, 2, 24})}, int(0x80000009), 0, 0, 0},
        {"a 4-byte tempo later is no tempo", {Meta(5, 0x51, {1, 2, 3, 4})}, 0, 500000, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSmf smf;
        MakeSong(smf, 0, 384);
        InsertAll(AddTrack(smf, {Note(0, 0, 60)}), c.head);
        SongFacts facts;
        // 1 matches no case, so a tempo left over from the caller would fail the check.
        facts.tempo = 1;  // the operation sets its own defaults
        ASSERT_EQ(smf.CollectSongFacts(facts), c.rc);
        // A failed collection is checked only for its code; its facts are not compared.
        if (c.rc) continue;
        EXPECT_EQ(facts.division, 384);
        EXPECT_EQ(facts.tempo, c.tempo);
        EXPECT_EQ(facts.numerator, c.numerator);
        EXPECT_EQ(facts.denominatorPower, c.power);
    }
}

TEST(SmfSongFacts, HeadEventsAndKvSystemOnDoNotCountAsFirstEvent) {
    CSmf smf;
    MakeSong(smf, 1, 480);
    AddTrack(smf, {Name(0, "song"), Tempo(0, 500000), Meter(0, 4, 2), KvOn(0), Meta(30, 0x06, {'A'}), Eot(900)});
    AddTrack(smf, {Name(0, "piano"), KvOn(40), Note(120, 0, 60, 0), Note(200, 0, 62), Eot(900)});
    SongFacts facts;
    // Name, tempo, meter, the KV system-on at 0 and the text meta at 30 are all passed over, so
    // the note-off at 120 is the first event.
    ASSERT_EQ(smf.CollectSongFacts(facts), 0);
    // A note-on of velocity 0 is a note-off: an event, but no note.
    EXPECT_EQ(facts.firstNoteTime, 200u);
    EXPECT_EQ(facts.firstEventTime, 120u);
    EXPECT_TRUE(facts.kvSystemOnFound);
    EXPECT_EQ(facts.kvSystemOnTime, 40u);  // the one met last

    // A channel prefix meta, a foreign exclusive message and a controller count.
    for (const EventPtr& e : {Meta(70, 0x20, {0}), GsReset(60), Ctrl(50, 3, 7, 100)}) {
        // Each message lies earlier than the one before it (70, then 60, then 50) and earlier than
        // 120, so each in turn becomes the first event.
        InsertAll(*smf.GetTracks()[1], {e});
        ASSERT_EQ(smf.CollectSongFacts(facts), 0);
        EXPECT_EQ(facts.firstEventTime, e->GetTime());
    }

    CSmf empty;
    // The same facts object is reused, so the empty song must overwrite the times and the found
    // flag left by the calls above.
    ASSERT_EQ(empty.CollectSongFacts(facts), 0);
    EXPECT_EQ(facts.firstEventTime, SongFacts::kNoTime);
    EXPECT_EQ(facts.firstNoteTime, SongFacts::kNoTime);
    EXPECT_FALSE(facts.kvSystemOnFound);
}

TEST(SmfResets, KvSystemOnBeforeTheFirstNoteOutlastsGsAndGm) {
    struct Case {
        const char* what;
        std::vector<EventPtr> events;
        bool foreign, gs, gm;
    };
    // In this table a KV system-on before the first note clears the foreign flag even after a GS
    // reset. It does not clear it when GM follows it or when it comes after the note, and KV alone
    // sets nothing.
    const Case cases[] = {
        {"GS, then KV before the note", {GsReset(0), KvOn(10)}, false, true, false},
        {"GS, then KV after the note", {GsReset(0), KvOn(200)}, true, true, false},
        {"KV, then GM before the note", {KvOn(0), GmOn(10)}, true, false, true},
        {"GS mode set alone",
         {Sysex(0, {0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x00, 0x01, 0xF7})},
         true,
         true,
         false},
        {"KV alone", {KvOn(0)}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSmf smf;
        MakeSong(smf, 1, 480);
        CTrk& first = AddTrack(smf, {Note(100, 0, 60), Eot(300)});
        CTrk& second = AddTrack(smf, {Eot(300)});
        // Half in each track: the merged time order decides.
        int i = 0;
        // Even-numbered events go to the first track, odd ones to the second.
        for (const EventPtr& e : c.events) InsertAll(i++ % 2 ? second : first, {e});
        bool foreign = false, gs = false, gm = false;
        // 100 is the time of the first track's note, the song's first note.
        ASSERT_EQ(smf.DetectResets(100, foreign, gs, gm), 0);
        EXPECT_EQ(foreign, c.foreign);
        EXPECT_EQ(gs, c.gs);
        EXPECT_EQ(gm, c.gm);
    }
}

TEST(SmfResets, RemoveResetsDeletesOnlyWhatItsMaskNames) {
    const auto song = [](CSmf& smf) {
        MakeSong(smf, 0, 480);
        AddTrack(smf,
                 {GsReset(0), KvOn(0), GmOn(0), Sysex(0, {0x43, 0x10, 0x4C, 0x08, 0, 0x01, 8, 0xF7}), Ctrl(0, 0, 0, 8),
                  Ctrl(0, 1, 32, 1), Ctrl(0, 0, 7, 100), Prog(0, 0, 3),
                  Sysex(5, {0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x00, 0x01, 0xF7}), Note(10, 0, 60), Eot(20)});
    };
    CSmf all;
    song(all);
    // Mask 7 removes the GS reset, the GM on, both bank selects and the GS message at 5. The two
    // exclusive messages starting 67 16 76, the volume controller, the program change, the note
    // and the end stay.
    ASSERT_EQ(all.RemoveResets(3 + 4), 0);
    EXPECT_EQ(Left(all),
              (std::vector<std::string>{"0: 67 16 76 0", "0: 67 16 76 8", "0:cc7/0", "0:192", "10:144", "20:255"}));
    // Mask 2 deletes only the GS reset and the GS message at tick 5.
    CSmf resetsOnly;
    song(resetsOnly);
    ASSERT_EQ(resetsOnly.RemoveResets(2), 0);  // GS only: GM and bank selects stay
    EXPECT_EQ(Left(resetsOnly), (std::vector<std::string>{"0: 67 16 76 0", "0: 126 127 9 1", "0: 67 16 76 8", "0:cc0/0",
                                                          "0:cc32/1", "0:cc7/0", "0:192", "10:144", "20:255"}));
}

TEST(SmfChannelFacts, DrumChannelVoiceComesFromTheRunningBankPair) {
    CSmf smf;
    MakeSong(smf, 0, 480);
    AddTrack(smf, {Note(0, 9, 35), Eot(10)});
    // Channel 9 gets bank 127/0 without any bank select in the song, and key 35 counts as below
    // 36.
    ChannelFacts f = FactsOf(smf, 9);
    EXPECT_EQ(VoiceOf(f), (std::vector<BYTE>{127, 0, 0}));
    EXPECT_EQ(f[F::kNoNotes], 0);
    EXPECT_EQ(f[F::kBelow36], 1);
    EXPECT_EQ(f[F::kPartMode], 2);  // the caller's value

    CSmf withProgram;
    MakeSong(withProgram, 0, 480);
    AddTrack(withProgram, {Prog(0, 9, 25), Note(10, 9, 40), Eot(20)});
    int altered = -1;
    f = FactsOf(withProgram, 9, &altered);
    // The program change keeps the 127/0 pair and sets program 25; the analysis returns 1 for this
    // channel.
    EXPECT_EQ(VoiceOf(f), (std::vector<BYTE>{127, 0, 25}));
    EXPECT_EQ(altered, 1);
    EXPECT_EQ(f[F::kSeveralVoices], 0);
    // Channel 0 of the same song has no notes and no voice.
    f = FactsOf(withProgram, 0, &altered);
    EXPECT_EQ(altered, 0);
    EXPECT_EQ(f[F::kNoNotes], 1);
    EXPECT_EQ(VoiceOf(f), (std::vector<BYTE>{0, 0, 0}));
}

TEST(SmfChannelFacts, VoiceAndPartModeChangesAfterTheFirstNote) {
    struct Case {
        const char* what;
        std::vector<EventPtr> later;  // after the note at 100
        BYTE several;
        BYTE partMode;
    };
    // Several voices means a new voice: a program change, a KV part program, or a bank change
    // followed by a program. A bank select alone, the same voice repeated, or anything on channel
    // 3 does not count.
    const Case cases[] = {
        {"the same voice again", {Ctrl(200, 2, 0, 0), Ctrl(200, 2, 32, 1), Prog(200, 2, 5)}, 0, 0},
        {"a different voice", {Prog(200, 2, 6)}, 1, 0},
        {"a different voice a tick after the first note", {Prog(101, 2, 6)}, 1, 0},
        {"a bank select that no program change follows", {Ctrl(200, 2, 0, 8), Ctrl(200, 2, 32, 2)}, 0, 0},
        {"a keyboard part message with another program", {KvPart(200, 2, 0x03, 9)}, 1, 0},
        {"a different bank", {Ctrl(200, 2, 32, 2), Prog(200, 2, 5)}, 1, 0},
        {"a part-mode message for the channel's part", {KvPart(200, 2, 0x07, 1)}, 1, 1},
        {"a part-mode message for another part", {KvPart(200, 3, 0x07, 1)}, 0, 0},
        {"another channel's program", {Prog(200, 3, 9)}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSmf smf;
        MakeSong(smf, 0, 480);
        // Bank LSB 1 and program 5 come before the note at 100, and each case's events are added
        // after it.
        InsertAll(AddTrack(smf, {Ctrl(0, 2, 32, 1), Prog(0, 2, 5), Note(100, 2, 60), Eot(500)}), c.later);
        const ChannelFacts f = FactsOf(smf, 2);
        EXPECT_EQ(VoiceOf(f), (std::vector<BYTE>{0, 1, 5}));  // the voice at the first note
        EXPECT_EQ(f[F::kSeveralVoices], c.several);
        EXPECT_EQ(f[F::kPartMode], c.partMode);
    }
}

TEST(SmfChannelFacts, KvPartMessagesFollowTheReceiveChannel) {
    CSmf smf;
    MakeSong(smf, 0, 480);
    // Part 3 moves to channel 0, then gets bank 8/2 and program 40.
    AddTrack(smf, {KvPart(0, 3, 0x04, 0), KvPart(0, 3, 0x01, 8), KvPart(0, 3, 0x02, 2), KvPart(0, 3, 0x03, 40),
                   Note(10, 0, 60), Note(10, 3, 60), Eot(20)});
    // Part 3's KV part messages follow its move to receive channel 0. They make up channel 0's
    // voice and set its kVexaVoice.
    ChannelFacts f = FactsOf(smf, 0);
    EXPECT_EQ(VoiceOf(f), (std::vector<BYTE>{8, 2, 40}));
    EXPECT_EQ(f[F::kVexaVoice], 1);
    f = FactsOf(smf, 3);
    // Channel 3 has a note at 10 yet gets no voice, because its part was moved to channel 0 first.
    EXPECT_EQ(VoiceOf(f), (std::vector<BYTE>{0, 0, 0}));
    EXPECT_EQ(f[F::kVexaVoice], 0);
}

TEST(SmfChannelFacts, LowNotesAndTheVexaVoiceByte) {
    struct Case {
        BYTE key;
        BYTE below36, below24;
    };
    // These are the boundaries: 36 counts as neither, 35 and 24 count only as below 36, and 23
    // counts as both.
    for (const Case& c : {Case{36, 0, 0}, Case{35, 1, 0}, Case{24, 1, 0}, Case{23, 1, 1}}) {
        SCOPED_TRACE(int(c.key));
        CSmf smf;
        MakeSong(smf, 0, 480);
        // Neither a note-off (a note-on of velocity 0) nor another channel's note counts.
        AddTrack(smf, {Note(0, 4, 60), Note(10, 4, c.key), Note(10, 4, 10, 0), Note(10, 5, 10), Eot(20)});
        const ChannelFacts f = FactsOf(smf, 4);
        EXPECT_EQ(f[F::kBelow36], c.below36);
        EXPECT_EQ(f[F::kBelow24], c.below24);
    }
    CSmf vexa;
    MakeSong(vexa, 0, 480);
    // Bank MSB 8 on channel 1 sets kVexaVoice. MSB 9 with the same program 3 on channel 2 does
    // not.
    AddTrack(vexa, {Ctrl(0, 1, 0, 8), Prog(0, 1, 3), Ctrl(0, 2, 0, 9), Prog(0, 2, 3), Note(10, 1, 60), Eot(20)});
    EXPECT_EQ(FactsOf(vexa, 1)[F::kVexaVoice], 1);
    EXPECT_EQ(FactsOf(vexa, 2)[F::kVexaVoice], 0);
    ChannelFacts unused;
    // Channels run from 0 to 15, and 16 fails with 0x80000001.
    EXPECT_EQ(vexa.AnalyseChannel(16, unused), int(0x80000001));
}

TEST(SmfBeatResolution, GuessesTheGridThatFitsMostNotes) {
    struct Case {
        const char* what;
        WORD division;
        std::vector<DWORD> times;
        int expected;
    };
    // Times are scaled to 960 per quarter before fitting. At a division of 480, 240 becomes 480,
    // so eighths there fit the 480 grid like quarters at 960.
    const Case cases[] = {
        {"quarters at 960", 960, {0, 480, 960, 1440}, 480},
        {"eighths at 480", 480, {0, 240, 480, 720}, 480},
        {"sixteenths at 960", 960, {0, 240, 480, 720}, 240},
        {"a single note: every grid ties, the last wins", 480, {0}, 2880},
        {"no notes on the flagged channel", 480, {}, 240},
        {"a division of 0 counts as 960", 0, {0, 480, 960, 1440}, 480},
        // 429496730 x 10 passes 32 bits; kept exact it lies 20 ticks past a
        // 240 grid line and 260 from a 480 one.
        {"times past 32 bits once scaled", 96, {0, 48, 96, 429496730}, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSmf smf;
        MakeSong(smf, 0, c.division);
        // The channel 1 note and the velocity-0 note at 3 are there to show that neither is
        // counted.
        CTrk& track = AddTrack(smf, {Note(0, 1, 60), Note(3, 2, 60, 0)});  // unflagged, or of velocity 0
        for (DWORD t : c.times) InsertAll(track, {Note(t, 2, 60)});
        // Channel 2 is the only flagged channel.
        EXPECT_EQ(Estimate(smf, 2), c.expected);
    }
}

// The guess counts at 960 per quarter note; the picker's table, which the
// engine reads at 480 per quarter note, takes it unconverted. So eighth
// notes of a 480 song preselect the picker's quarter note, and sixteenths
// reach the engine as eighths.
TEST(SmfBeatResolution, TheGuessMeetsThePickerTableUnconverted) {
    CSmf eighths;
    MakeSong(eighths, 0, 480);
    AddTrack(eighths, {Note(0, 0, 60), Note(240, 0, 60), Note(480, 0, 60), Note(720, 0, 60)});
    const int ticks = Estimate(eighths, 0);
    // The guess of 480 is the picker's index 7.
    EXPECT_EQ(BeatResolutionIndex(ticks), 7);
    EXPECT_EQ(BeatResolutionTicks(7), 480);  // a quarter note to the engine

    CSmf sixteenths;
    MakeSong(sixteenths, 0, 960);
    AddTrack(sixteenths, {Note(0, 0, 60), Note(240, 0, 60), Note(480, 0, 60), Note(720, 0, 60)});
    // The guess of 240 gives index 4.
    EXPECT_EQ(BeatResolutionIndex(Estimate(sixteenths, 0)), 4);
    EXPECT_EQ(BeatResolutionTicks(4), 240);  // an eighth note to the engine

    // An index outside the table, such as -1 or 15, falls back to 240. Index 14 is the last entry,
    // 2880.
    EXPECT_EQ(BeatResolutionTicks(-1), 240);
    EXPECT_EQ(BeatResolutionTicks(15), 240);
    EXPECT_EQ(BeatResolutionTicks(14), 2880);
    // A tick count with no table entry gives index -1.
    EXPECT_EQ(BeatResolutionIndex(100), -1);
    int out = 0;
    // A null flag array fails with 0x80000001.
    EXPECT_EQ(eighths.EstimateBeatResolution(nullptr, out), int(0x80000001));
}

TEST(SmfDrumEdits, PerDrumNoteNrpnsGoOtherParametersStay) {
    CSmf smf;
    MakeSong(smf, 0, 480);
    AddTrack(smf, {Ctrl(0, 9, 99, 24), Ctrl(0, 9, 98, 36), Ctrl(0, 9, 6, 64),     // a drum note's pitch: goes
                   Ctrl(10, 9, 99, 1), Ctrl(10, 9, 98, 8), Ctrl(10, 9, 6, 64),    // vibrato rate: stays
                   Ctrl(20, 8, 99, 24), Ctrl(20, 8, 98, 36), Ctrl(20, 8, 6, 64),  // another channel: stays
                   Ctrl(30, 9, 99, 28), Ctrl(30, 9, 98, 40),                      // no data entry: both go
                   Ctrl(40, 9, 101, 0), Ctrl(40, 9, 100, 0), Ctrl(40, 9, 6, 2),   // an RPN: stays
                   Note(50, 9, 36), Eot(60)});
    // On channel 9 in part mode 2, the NRPNs with MSB 24 or 28 go, along with their data entry
    // when one follows. MSB 1, the other channel and the RPN stay.
    ASSERT_EQ(smf.RemoveDrumSetupEdits(9, 2), 0);
    EXPECT_EQ(Left(smf),
              (std::vector<std::string>{"10:cc99/9", "10:cc98/9", "10:cc6/9", "20:cc99/8", "20:cc98/8", "20:cc6/8",
                                        "40:cc101/9", "40:cc100/9", "40:cc6/9", "50:144", "60:255"}));
    // Channel 16 is out of range and fails.
    EXPECT_EQ(smf.RemoveDrumSetupEdits(16, 2), int(0x80000001));
}

TEST(SmfDrumEdits, PartModeChoosesTheDrumSetupMessagesRemoved) {
    const auto song = [](CSmf& smf) {
        MakeSong(smf, 0, 480);
        AddTrack(smf, {Sysex(0, {0x43, 0x10, 0x4C, 0x30, 0x24, 0x00, 0x40, 0xF7}),
                       Sysex(0, {0x43, 0x11, 0x4C, 0x31, 0x24, 0x00, 0x40, 0xF7}),
                       Sysex(0, {0x43, 0x12, 0x4C, 0x31, 0x30, 0x0B, 0x10, 0xF7}),
                       Sysex(0, {0x43, 0x10, 0x4C, 0x32, 0x24, 0x00, 0x40, 0xF7}),
                       Sysex(0, {0x43, 0x10, 0x4C, 0x31, 0x24, 0x00}),  // too short
                       Note(10, 9, 36), Eot(20)});
    };
    // Part modes 0 and 1 remove none of the five messages, so the count stays 7 with the note and
    // the end.
    for (int mode : {0, 1}) {
        CSmf smf;
        song(smf);
        ASSERT_EQ(smf.RemoveDrumSetupEdits(9, mode), 0);
        EXPECT_EQ(smf.GetTracks()[0]->GetCount(), 7u) << mode;
    }
    CSmf smf;
    song(smf);
    // Mode 3 removes the two full-length messages whose fourth byte is 0x31. The 0x30 and 0x32
    // ones and the shortened 0x31 one stay.
    ASSERT_EQ(smf.RemoveDrumSetupEdits(9, 3), 0);
    EXPECT_EQ(Left(smf),
              (std::vector<std::string>{"0: 67 16 76 48", "0: 67 16 76 50", "0: 67 16 76 49", "10:144", "20:255"}));
}

TEST(SmfDrumEdits, CollectDeletedDrumNotesAddsToTheFoundSet) {
    // Fills the shared DrumNoteSets that the calls below read by index.
    ASSERT_EQ(InitDrumNoteSets(), 0);
    CSmf smf;
    MakeSong(smf, 0, 480);
    AddTrack(smf, {Note(0, 9, 22), Note(10, 9, 60, 0), Note(20, 8, 26), Eot(30)});
    DrumNoteSet found;
    found.Add(100);
    // Key 22, played on channel 9, is added, and 100 stays from before.
    ASSERT_EQ(smf.CollectDeletedDrumNotes(9, DrumNoteSets[1], found), 0);
    DrumNoteSet expected;
    expected.Add(100);  // kept: the set is not cleared
    expected.Add(22);
    EXPECT_TRUE(found == expected);

    DrumNoteSet none;
    // Set 4 finds nothing in this song, so the empty set stays empty.
    ASSERT_EQ(smf.CollectDeletedDrumNotes(9, DrumNoteSets[4], none), 0);
    EXPECT_TRUE(none.IsEmpty());
    ASSERT_EQ(smf.CollectDeletedDrumNotes(9, DrumNoteSets[2], none), 0);
    EXPECT_FALSE(none.Contains(60));  // only a note-on of velocity 0 plays it
    EXPECT_FALSE(none.Contains(26));  // another channel's note
    // A negative channel fails the same way as 16.
    EXPECT_EQ(smf.CollectDeletedDrumNotes(-1, DrumNoteSets[2], none), int(0x80000001));
}

}  // namespace smfsong
