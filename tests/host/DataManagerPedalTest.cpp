// A key let go on a tick where the sustain pedal moves: whether the pedal
// catches it depends on the order of the key-up and the pedal messages on
// that tick, which a load and a save must keep.
#include <gtest/gtest.h>

#include <vector>

#include "SmfFixtures.h"
#include "tests/SmfBuild.h"
#include "tests/driver/PhrasorCoreSmf.h"

using namespace smftest;

namespace {

using phrasorcoretest::NotesAsHeardOf;
using phrasorcoretest::ReadSmf;
using Heard = phrasorcoretest::Note;

// The piano plays on the second channel (1); a note of the first channel
// comes before it in a format-0 save.
const Bytes kPedalUp = {0xB1, 0x40, 0x00};
const Bytes kPedalDown = {0xB1, 0x40, 0x7F};
Bytes PianoKeyDown(BYTE key) { return {0x91, key, 0x64}; }
Bytes PianoKeyUp(BYTE key) { return {0x81, key, 0x40}; }

struct PianoBeat {
    DWORD beat;
    std::vector<Bytes> messages;  // in the song's order
};

// The piano's messages without End of Track: program 0, the pedal down and
// keys 43 and 55 struck at 0, then those of each beat at beat x `ticksPerBeat`.
Bytes PianoEvents(const std::vector<PianoBeat>& beats, DWORD ticksPerBeat = 960) {
    Bytes body = Cat({smfbuild::At(0, {0xC1, 0x00}), smfbuild::At(0, kPedalDown), smfbuild::At(0, PianoKeyDown(43)),
                      smfbuild::At(0, PianoKeyDown(55))});
    DWORD now = 0;
    for (const PianoBeat& b : beats) {
        for (const Bytes& m : b.messages) {
            body = Cat({body, smfbuild::At(b.beat * ticksPerBeat - now, m)});
            now = b.beat * ticksPerBeat;
        }
    }
    return body;
}

// The one track chunk's events of a format-0 file, without End of Track.
Bytes PianoSavedEvents(const Bytes& file) {
    if (file.size() < 26) return {};
    return Bytes(file.begin() + 22, file.end() - 4);
}

// The messages of a channel at one tick, in the file's order.
std::vector<Bytes> MessagesAt(const phrasorcoretest::Smf& smf, int channel, DWORD time) {
    std::vector<Bytes> out;
    for (const phrasorcoretest::SmfEvent& e : smf.events)
        if (e.time == time && e.Channel() == channel) out.push_back({e.status, e.data1, e.data2});
    return out;
}

}  // namespace

TEST(SmfPedal, KeysLetGoAfterThePedalWentDownOnTheirTickRingUntilItRises) {
    // At beat 2 the pianist changes the pedal and then lets the keys go: the
    // pedal catches them until it rises at beat 8. Division 480: beat 2 is
    // tick 960 of the file and 1920 of the song. In format 1 the piano's
    // volume in a chunk of its own makes the channel one of two chunks, whose
    // notes are paired once both are read.
    const Bytes piano = PianoEvents({{2, {kPedalUp, kPedalDown, PianoKeyUp(43), PianoKeyUp(55)}}, {8, {kPedalUp}}}, 480);
    const struct {
        const char* what;
        Bytes input;
    } layouts[] = {
        {"format 0", Smf0(piano, 480)},
        {"format 1", Smf1({Cat({smfbuild::At(0, smfbuild::kTempo120)}), piano, smfbuild::At(0, {0xB1, 0x07, 0x64})}, 480)},
    };
    for (const auto& layout : layouts) {
        ASSERT_EQ(NotesAsHeardOf(ReadSmf(layout.input), 1),
                  (std::vector<Heard>{{0, 43, 0x64, 8 * 480}, {0, 55, 0x64, 8 * 480}}))
            << layout.what;  // as the song is written
        Loaded song;
        ASSERT_EQ(song.Load(layout.input), 1) << layout.what;
        const phrasorcoretest::Smf saved = ReadSmf(song.Save());
        ASSERT_TRUE(saved.ok) << layout.what;
        EXPECT_EQ(NotesAsHeardOf(saved, 1), (std::vector<Heard>{{0, 43, 0x64, 7680}, {0, 55, 0x64, 7680}}))
            << layout.what;
        EXPECT_EQ(MessagesAt(saved, 1, 1920), (std::vector<Bytes>{kPedalUp, kPedalDown, PianoKeyUp(43), PianoKeyUp(55)}))
            << layout.what;
    }
}

TEST(SmfPedal, KeyUpsKeepTheirPlaceAmongThePedalMessagesOfTheirTick) {
    // A format-0 song at 960 ticks a quarter is written back as it was read,
    // unless the save must move a key-up before a key struck again.
    struct Case {
        const char* what;
        std::vector<Bytes> beat1;
        std::vector<Bytes> beat2;
        std::vector<Bytes> savedBeat2;  // empty: as beat2
        std::vector<Bytes> beat4;
    };
    const Case cases[] = {
        {"pedal up and down, then the key-ups", {}, {kPedalUp, kPedalDown, PianoKeyUp(43), PianoKeyUp(55)}, {}, {}},
        {"the key-ups before the pedal changes", {}, {PianoKeyUp(43), PianoKeyUp(55), kPedalUp, kPedalDown}, {}, {}},
        {"pedal up only, then the key-ups", {}, {kPedalUp, PianoKeyUp(43), PianoKeyUp(55)}, {}, {}},
        {"a key-up between pedal up and pedal down", {}, {kPedalUp, PianoKeyUp(43), kPedalDown, PianoKeyUp(55)}, {}, {}},
        {"no pedal message on the tick", {}, {PianoKeyUp(43), PianoKeyUp(55), PianoKeyDown(43)}, {}, {PianoKeyUp(43)}},
        {"a key struck again after its key-up under the pedal (the other key-up joins it)",
         {},
         {kPedalUp, kPedalDown, PianoKeyUp(43), PianoKeyDown(43), PianoKeyUp(55)},
         {kPedalUp, kPedalDown, PianoKeyUp(43), PianoKeyUp(55), PianoKeyDown(43)},
         {PianoKeyUp(43)}},
        {"a key struck again before the pedal: its key-up goes before the strike",
         {},
         {PianoKeyDown(43), kPedalUp, kPedalDown, PianoKeyUp(43), PianoKeyUp(55)},
         {PianoKeyUp(43), PianoKeyDown(43), kPedalUp, kPedalDown, PianoKeyUp(55)},
         {PianoKeyUp(43)}},
        {"another channel's note struck on the tick (its track is written first)",
         {},
         {kPedalUp, kPedalDown, {0x90, 60, 0x64}, PianoKeyUp(43), PianoKeyUp(55)},
         {{0x90, 60, 0x64}, kPedalUp, kPedalDown, PianoKeyUp(43), PianoKeyUp(55)},
         {{0x80, 60, 0x40}}},
        {"a key struck twice with one key-up: both strikes end after the pedal",
         {PianoKeyDown(43)},
         {kPedalUp, kPedalDown, PianoKeyUp(43), PianoKeyUp(55)},
         {kPedalUp, kPedalDown, PianoKeyUp(43), PianoKeyUp(55), PianoKeyUp(43)},
         {}},
    };
    for (const Case& c : cases) {
        const auto song = [&](const std::vector<Bytes>& beat2) {
            return PianoEvents({{1, c.beat1}, {2, beat2}, {4, c.beat4}, {8, {kPedalUp}}});
        };
        Loaded loaded;
        ASSERT_EQ(loaded.Load(Smf0(song(c.beat2))), 1) << c.what;
        EXPECT_EQ(PianoSavedEvents(loaded.Save()), song(c.savedBeat2.empty() ? c.beat2 : c.savedBeat2)) << c.what;
    }
}

TEST(SmfPedal, ANoteWhoseEndMovedIsReleasedBeforeThePedalAsAnyOther) {
    // Key 43 is made to end at beat 8, where the pedal rises: its key-up there
    // goes first, as every key-up does; the place after the pedal messages of
    // beat 2 was its old end's.
    Loaded song;
    ASSERT_EQ(song.Load(Smf0(PianoEvents(
                  {{2, {kPedalUp, kPedalDown, PianoKeyUp(43), PianoKeyUp(55)}}, {8, {kPedalUp}}}))),
              1);
    CBlock* piano = doctest::BlockOf(song.doc, 2, 0);
    ASSERT_NE(piano, nullptr);
    int moved = 0;
    for (CSongEvent* e : songtest::EventsOf(*piano)) {
        SongEventInfo info = e->GetInfo();
        if (info.Kind != MPEVENT_KIND_NOTE || info.Data1 != 43) continue;
        info.Duration = 8 * 960;
        ASSERT_EQ(e->SetInfo(info, 1), 1);  // as an edit changes it: the extended attributes stay
        ++moved;
    }
    ASSERT_EQ(moved, 1);
    EXPECT_EQ(PianoSavedEvents(song.Save()),
              PianoEvents({{2, {kPedalUp, kPedalDown, PianoKeyUp(55)}}, {8, {PianoKeyUp(43), kPedalUp}}}));
}
