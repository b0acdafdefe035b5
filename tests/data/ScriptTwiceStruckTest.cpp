// A key of a guitar chord struck twice on one tick, a strike of no length and
// then the held one (recorded and generated tracks often have it), or a short
// louder strike and the held one: a synthesizer hears one held note. Every
// guitar row must play it so: the held note sounds from its start to its end,
// and no note the script creates (a fret noise, a strum, a ghost pick, a tap)
// lands on its key while it sounds, judged with one voice per key and channel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeldNotes.h"
#include "tests/SmfBuild.h"

namespace twicestrucktest {

using heldnotes::HeldNote;

// A bar of the song (song ticks from the bar at `d` a beat): a low key and the
// twice-struck keys held a little over a beat (622 ticks at 480), each struck
// first at velocity 97 for `first` ticks (at 480; 0: a strike of no length),
// a high key `highAt` ticks (at 480) later held 1,247 ticks, and a key two
// beats on held a beat.
struct TwiceStruckBar {
    int low;
    std::vector<int> twice;
    int high;
    DWORD highAt;
    int later;
    DWORD first;
};

struct TwiceStruckSong {
    phrasorcoretest::Bytes bytes;
    std::vector<HeldNote> held;
};

// Four bars of `bar` after a bar's lead-in, at `division`.
TwiceStruckSong SongOf(const TwiceStruckBar& bar, WORD division) {
    TwiceStruckSong song;
    std::vector<smfbuild::TimedEvent> events;
    events.push_back({0, smfbuild::kSetUpRank, {0xC0, 25}});
    const DWORD d = division, held = 622 * d / 480;
    for (DWORD b = 1; b <= 4; ++b) {
        const DWORD at = b * 4 * d;
        smfbuild::AddNotes(events, {{at, bar.low, 90, held}, {at + bar.highAt * d / 480, bar.high, 84, 1247 * d / 480},
                                    {at + 2 * d, bar.later, 80, d}});
        for (int key : bar.twice) {
            if (bar.first) smfbuild::AddNotes(events, {{at, key, 97, bar.first * d / 480}, {at, key, 73, held}});
            else smfbuild::AddTwiceStruck(events, {at, key, 73, held}, 97);
            song.held.push_back({at, key, held, bar.first ? "struck short and held" : "struck twice"});
        }
    }
    song.bytes = smfbuild::Format0(std::move(events), division);
    return song;
}

// Every guitar row at divisions 96 to 960 (HeldNotes.h).
void EveryGuitarRowHoldsTheKeysStruckTwice(const TwiceStruckBar& bar) {
    for (WORD division : {96, 192, 480, 960}) {
        SCOPED_TRACE("division " + std::to_string(division));
        const TwiceStruckSong song = SongOf(bar, division);
        heldnotes::EveryGuitarRowHoldsTheNotes(song.bytes, song.held);
    }
}

}  // namespace twicestrucktest

// The cases run as three tests (each a ctest entry of its own, most of a
// minute under the sanitizers): one key of the chord struck twice (55, 67 twice,
// 72 a sixteenth later, 60 two beats on), then two (47, 59 and 64 twice, 71,
// 55); and a key struck on its tick by a short louder strike (10 ticks at 480)
// and the held one, the high key after a rest of more than half a grouping
// time from the short strike's end (where a ghost pick on the key before
// goes).
TEST(ScriptTwiceStruck, OneKeyOfAChordStruckTwiceSoundsWholeAndNoCreatedNoteLandsOnIt) {
    twicestrucktest::EveryGuitarRowHoldsTheKeysStruckTwice({55, {67}, 72, 120, 60, 0});
}

TEST(ScriptTwiceStruck, TwoKeysOfAChordStruckTwiceSoundWholeAndNoCreatedNoteLandsOnThem) {
    twicestrucktest::EveryGuitarRowHoldsTheKeysStruckTwice({47, {59, 64}, 71, 120, 55, 0});
}

TEST(ScriptTwiceStruck, AShortLouderStrikeOfAHeldKeyLeavesItWholeAndNoCreatedNoteLandsOnIt) {
    twicestrucktest::EveryGuitarRowHoldsTheKeysStruckTwice({55, {67}, 72, 180, 60, 10});
}
