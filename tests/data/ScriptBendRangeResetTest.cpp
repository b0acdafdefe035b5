// The bend range a row sets survives the song's "reset all controllers"
// (controller 121) just before the part's first note. A reset deselects the
// parameter: one that stood between the row's RPN 0/0 selection and its data
// entry left the data entry to no parameter, and every bend of the channel
// played at the keyboard's default range. Every row that writes a bend range
// converts songs with a reset 3, 5, 7 and 10 ticks ahead of the first note (a
// 40th of a beat into the song, and a beat in, at 480 and 960 ticks a
// quarter). The songs bend nothing themselves: a row sets its range only on a
// channel the song does not bend. The output is read as a synthesizer reads it
// (ScriptJudge.h): the row's range is in force at the first note and at every
// bend of each output channel, and every data entry the row writes follows its
// selection with nothing of the channel between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace {

using phrasorcoretest::Bytes;

// The families whose rows play on a guitar or bass target (kind 0).
const char* const kRangeResetFamilies[] = {"nylon", "steel",  "twelve", "clean",   "amp",
                                           "otherGtr", "acBass", "elBass", "pickBass", "fretless"};

// A row that writes a bend range, and the range it writes.
struct RangeResetRow {
    std::string name, family;
    int range = -1;
};

// The range the script's CArticExpInitPbRange3 lines write (-1 without one;
// -2 when two lines disagree).
int RangeResetScriptRange(const scriptharness::Script& script) {
    static const std::regex line(R"(CArticExpInitPbRange3\(\s*[^,]*,\s*-?[0-9]+\s*,\s*([0-9]+)\s*\))");
    int range = -1;
    for (const std::string& text : script) {
        std::smatch m;
        if (!std::regex_search(text, m, line)) continue;
        const int value = std::atoi(m[1].str().c_str());
        range = range == -1 || range == value ? value : -2;
    }
    return range;
}

// Every row of the manifest whose script writes a bend range, in its order
// (read once: every script of the library is searched).
const std::vector<RangeResetRow>& RangeResetRows() {
    static const std::vector<RangeResetRow> rows = [] {
        std::vector<RangeResetRow> found;
        for (const makescripts::ManifestRow& m : AllManifestRows()) {
            const int range = RangeResetScriptRange(scriptharness::LibraryScript(m.name.c_str()));
            if (range != -1) found.push_back({m.name, m.family, range});
        }
        return found;
    }();
    return rows;
}

// A song of `division` ticks a quarter: the program at 0, the reset `ahead`
// ticks before the first note at `first`; from there a legato line, a slide, a
// hammer-on and a note after a rest (times given at 480 a quarter).
Bytes RangeResetSong(WORD division, DWORD first, DWORD ahead) {
    const auto at = [&](DWORD t480) { return first + t480 * division / 480; };
    const auto len = [&](DWORD t480) { return t480 * division / 480; };
    std::vector<smfbuild::TimedEvent> events = {
        {0, smfbuild::kSetUpRank, {0xC0, 25}},
        {first - ahead, smfbuild::kControlRank, {0xB0, 121, 0}},
    };
    const std::vector<smfbuild::SongNote> notes = {
        {at(0), 40, 90, len(240)},    {at(240), 41, 90, len(240)},  {at(480), 43, 90, len(200)},
        {at(960), 45, 90, len(240)},  {at(1200), 50, 90, len(400)}, {at(1920), 45, 90, len(60)},
        {at(1980), 47, 90, len(240)}, {at(2880), 52, 90, len(480)},
    };
    smfbuild::AddNotes(events, notes, 0, 64);
    return smfbuild::Format0(std::move(events), division);
}

// The output channels of a run: the part's own and its strings'.
std::vector<int> RangeResetChannels(const scriptharness::Run& run) {
    std::vector<int> channels = {0};
    channels.insert(channels.end(), run.stringChannels.begin(), run.stringChannels.end());
    return channels;
}

// On every output channel: the range in force at its first note and at each
// of its bends is `range`; each data entry follows RPN 0/0's selection (101,
// 100) with no event of the channel between them. `bends` and `entries` count
// the bends and data entries of the channels.
::testing::AssertionResult RangeResetHeard(const scriptharness::Run& run, int range, int* bends, int* entries) {
    using phrasorcoretest::SmfEvent;
    for (int ch : RangeResetChannels(run)) {
        const std::vector<scriptjudge::ChannelState> states = scriptjudge::DecodeChannel(run.out, ch);
        std::vector<const SmfEvent*> own;
        for (const SmfEvent& e : run.out.events)
            if (e.Channel() == ch) own.push_back(&e);
        bool noted = false;
        for (size_t k = 0; k < own.size(); ++k) {
            const SmfEvent& e = *own[k];
            const bool first = e.IsNoteOn() && !noted;
            noted = noted || first;
            if (first || e.Kind() == 0xE0) {
                const double heard = scriptjudge::StateAt(states, e.time).range;
                if (heard != range)
                    return ::testing::AssertionFailure() << "channel " << ch << (first ? " first note" : " bend")
                                                         << " at " << e.time << ": range " << heard;
                if (!first) ++*bends;
            }
            if (e.Kind() != 0xB0 || e.data1 != 6) continue;
            ++*entries;
            const auto selects = [&](size_t at, BYTE cc) {
                return own[at]->Kind() == 0xB0 && own[at]->data1 == cc && own[at]->data2 == 0;
            };
            if (k < 2 || !selects(k - 2, 101) || !selects(k - 1, 100))
                return ::testing::AssertionFailure() << "channel " << ch << " data entry at " << e.time
                                                     << " not right after RPN 0/0's selection";
        }
    }
    return ::testing::AssertionSuccess();
}

// A song of the cases: its division, its first note and the reset ahead of it
// (song ticks).
struct RangeResetCase {
    WORD division;
    DWORD first, ahead;
};

std::string RangeResetWhat(const RangeResetRow& row, const RangeResetCase& c) {
    return row.name + " at " + std::to_string(c.division) + " a quarter, first note at " + std::to_string(c.first) +
           ", reset " + std::to_string(c.ahead) + " ahead";
}

// The song of the case through the row, for a guitar or bass target at 240 ticks.
scriptharness::Run RangeResetConvert(const RangeResetRow& row, const RangeResetCase& c) {
    scriptharness::Target target;
    target.ticks = 240;
    return scriptharness::ConvertUnder(RangeResetSong(c.division, c.first, c.ahead), 0, row.name.c_str(), target,
                                       scriptharness::kDraws[0]);
}

}  // namespace

TEST(ScriptBendRangeReset, EveryRowThatSetsTheRangeCarriesTheRowsRange) {
    const std::vector<RangeResetRow>& rows = RangeResetRows();
    // The guitar row 05 and the bass rows set it; a family of another kind
    // would need a target of its own here.
    ASSERT_GE(rows.size(), 40u);
    for (const RangeResetRow& row : rows) {
        EXPECT_GE(row.range, 0) << row.name << ": its scripts write different ranges";
        EXPECT_NE(std::find_if(std::begin(kRangeResetFamilies), std::end(kRangeResetFamilies),
                               [&](const char* f) { return row.family == f; }),
                  std::end(kRangeResetFamilies))
            << row.name << " of family " << row.family;
    }
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const RangeResetRow& r) { return r.name == "05"; }));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const RangeResetRow& r) { return r.name == "17"; }));
}

TEST(ScriptBendRangeReset, ARangeSetBeforeTheFirstNoteSurvivesTheSongsReset) {
    // The first note 12 ticks at 480 a quarter in, or a beat in.
    std::vector<RangeResetCase> cases;
    for (const WORD division : {WORD(480), WORD(960)})
        for (const DWORD first : {DWORD(12 * division / 480), DWORD(division)})
            for (const DWORD ahead : {3u, 5u, 7u, 10u}) cases.push_back({division, first, ahead});
    int rowsThatBend = 0;
    for (const RangeResetRow& row : RangeResetRows()) {
        int bends = 0, entries = 0;
        for (const RangeResetCase& c : cases) {
            const std::string what = RangeResetWhat(row, c);
            const scriptharness::Run run = RangeResetConvert(row, c);
            ASSERT_EQ(run.result, 1) << what << ": " << run.message;
            EXPECT_TRUE(RangeResetHeard(run, row.range, &bends, &entries)) << what;
        }
        EXPECT_GT(entries, 0) << row.name << " wrote no bend range";
        rowsThatBend += bends > 0 ? 1 : 0;
    }
    // The rows that play a legato step on a zone of its own write no bend
    // here: their range is checked at the first notes alone.
    EXPECT_GE(rowsThatBend, 20);
}

// A reset of the song on the data entry's own tick goes out before the row's
// selection on that tick: the write-back keeps the order of a tick's events.
// (The reset stands where the data entry goes: the selection's place is 10
// engine ticks and the data entry's 5 ahead of a first note a beat in, 8 and 4
// ahead of one 12 ticks in.)
TEST(ScriptBendRangeReset, TheSongsResetOnTheDataEntrysTickGoesOutFirst) {
    const RangeResetCase cases[] = {{480, 480, 5}, {960, 960, 10}, {480, 12, 4}};
    for (const RangeResetRow& row : RangeResetRows()) {
        for (const RangeResetCase& c : cases) {
            const std::string what = RangeResetWhat(row, c);
            const scriptharness::Run run = RangeResetConvert(row, c);
            ASSERT_EQ(run.result, 1) << what << ": " << run.message;
            using Controller = std::pair<int, int>;
            const std::vector<Controller> resetOnly = {{121, 0}};
            const std::vector<Controller> resetThenRange = {{121, 0}, {101, 0}, {100, 0}, {6, row.range}};
            int ranges = 0;
            for (int ch : RangeResetChannels(run)) {
                std::vector<Controller> atReset;
                DWORD resetAt = 0;
                for (const phrasorcoretest::SmfEvent& e : run.out.events) {
                    if (e.Channel() != ch || e.Kind() != 0xB0) continue;
                    if (e.data1 == 121 && atReset.empty()) resetAt = e.time;
                    if ((e.data1 == 121 || !atReset.empty()) && e.time == resetAt)
                        atReset.emplace_back(e.data1, e.data2);
                }
                if (atReset.empty()) continue;
                EXPECT_TRUE(atReset == resetOnly || atReset == resetThenRange) << what << ", channel " << ch;
                ranges += atReset == resetThenRange ? 1 : 0;
            }
            EXPECT_GT(ranges, 0) << what;
        }
    }
}
