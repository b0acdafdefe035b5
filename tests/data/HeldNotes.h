#pragma once
// Held notes judged as a synthesizer with one voice per key and channel plays
// the output: a note-on of a sounding key ends the sounding note, and a
// note-off silences its key. A held note must sound from its start to its end
// on the part's channel or its strings' channels, at its pitch up to its
// middle.
//
// Needs the CP932 execution character set (ScriptHarness.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BandJudge.h"
#include "ManifestRows.h"
#include "ScriptHarness.h"
#include "ScriptJudge.h"
#include "tests/SmfBuild.h"

namespace heldnotes {

// A held note of the input (song ticks) and what comes before it, for the
// failure's text ("after a 3-tick note", "struck twice").
struct HeldNote {
    DWORD start;
    int key;
    DWORD length;
    std::string after;
};

// Several players merged on one channel, as orchestral files have them, from
// `at` (480ths of a beat): a soft chord of keys 60 and 64 struck every 1/8
// beat, each key twice on its tick (a strike of no length, then one held to 4
// ticks before the next), and on every fourth of them a loud chord of those
// keys and 67, `gap` ticks after the soft strikes, held half a beat; for each
// gap in turn (0, 2, 6), 16 soft chords and 4 loud ones a beat apart. Adds
// the events and the held notes: each soft strike held from its first moment
// to its end, the loud chord's third key too, and its two other keys up to the
// next soft strike (which takes their sound over). The time after the shape.
inline DWORD AddMergedPlayers(std::vector<smfbuild::TimedEvent>& events, std::vector<HeldNote>& held, DWORD at) {
    const DWORD step = 60, soft = step - 4, loud = 240;
    for (DWORD gap : {0u, 2u, 6u}) {
        const std::string what = "among merged players, the loud chord " + std::to_string(gap) + " ticks after";
        for (int i = 0; i < 16; ++i, at += step) {
            for (int k : {60, 64}) {
                smfbuild::AddTwiceStruck(events, {at, k, 40, soft}, 36);
                held.push_back({at, k, soft, "struck softly twice " + what});
            }
            if (i % 4) continue;
            smfbuild::AddNotes(events, {{at + gap, 60, 120, loud}, {at + gap, 64, 120, loud}, {at + gap, 67, 120, loud}});
            held.push_back({at + gap, 60, step - gap, what});
            held.push_back({at + gap, 64, step - gap, what});
            held.push_back({at + gap, 67, loud, what});
        }
        at += 480;
    }
    return at;
}

// The held notes cut short: each must sound from its start to its end (less
// the lateness the guitar judge allows a stroke's last string, `late` ticks at
// 480 a beat, 80 by default, and `early` ticks before the end, 30 by default),
// and at its pitch (within half a semitone) up to its middle (the amp guitar
// lets a note before a rest fall at its tail, its own gesture); each failure
// with where the note first fails. A part no one strums is judged with no
// lateness: a note sounds from its first moment.
inline std::string HeldNotesCut(const scriptharness::Run& run, const std::vector<HeldNote>& held, DWORD late = 80,
                                DWORD early = 30) {
    std::vector<int> channels = {0};
    channels.insert(channels.end(), run.stringChannels.begin(), run.stringChannels.end());
    std::vector<std::vector<scriptjudge::ChannelState>> states;
    for (int ch : channels) states.push_back(scriptjudge::DecodeChannel(run.out, ch));
    const WORD division = run.in.division ? run.in.division : 480;
    const DWORD endEarly = early * division / 480, strokeLate = late * division / 480;
    std::ostringstream faults;
    int count = 0;
    for (const HeldNote& p : held) {
        const DWORD from = scriptharness::OutputTicks(run, p.start + strokeLate);
        const DWORD middle = scriptharness::OutputTicks(run, p.start + p.length / 2);
        const DWORD to = scriptharness::OutputTicks(run, p.start + p.length - endEarly);
        std::set<DWORD> ticks = {from, middle};
        for (const auto& channel : states)
            for (const scriptjudge::ChannelState& s : channel)
                if (s.time > from && s.time < to) ticks.insert(s.time);
        for (DWORD t : ticks) {
            const bool sounds = std::any_of(states.begin(), states.end(), [&](const auto& channel) {
                return scriptjudge::StateAt(channel, t).sounding.test(size_t(p.key));
            });
            const bool atPitch = t > middle || std::any_of(states.begin(), states.end(), [&](const auto& channel) {
                                     return scriptjudge::Hears(scriptjudge::StateAt(channel, t), p.key);
                                 });
            if (sounds && atPitch) continue;
            if (count++ < 4)
                faults << "\n  key " << p.key << " held from " << p.start << " " << p.after << ": "
                       << (sounds ? "off its pitch" : "silent") << " from output tick " << t << " (its span " << from
                       << "-" << to << ")";
            break;
        }
    }
    if (count) faults << "\n  " << count << " of " << held.size() << " held notes cut";
    return faults.str();
}

// `judge(run, row, draw)` for the song (its part on `channel`) converted
// through each of `rows` under three seeds and both forced draws.
template <class Judge>
inline void ThroughRows(const phrasorcoretest::Bytes& song, const std::vector<makescripts::ManifestRow>& rows,
                        Judge judge, int channel = 0) {
    for (const makescripts::ManifestRow& row : rows) {
        SCOPED_TRACE(row.name);
        for (const scriptharness::Draw& draw : scriptharness::kDraws) {
            SCOPED_TRACE(draw.name);
            const scriptharness::Run run =
                scriptharness::ConvertUnder(song, channel, row.name.c_str(), bandjudge::RowTarget(row.name), draw);
            ASSERT_EQ(run.result, 1) << run.message;
            judge(run, row, draw);
        }
    }
}

// `judge(run)` for the song (its part on `channel`) converted through every
// row of `families` under three seeds and both forced draws.
template <class Judge>
inline void ThroughEveryRow(const phrasorcoretest::Bytes& song, std::initializer_list<const char*> families, Judge judge,
                            int channel = 0) {
    const std::vector<makescripts::ManifestRow> rows = ManifestRowsOf(families);
    ASSERT_FALSE(rows.empty());
    ThroughRows(
        song, rows, [&](const scriptharness::Run& run, const makescripts::ManifestRow&, const scriptharness::Draw&) {
            judge(run);
        },
        channel);
}

// A song through every guitar row under three seeds and both forced draws:
// every held note sounds whole, no created note sounds together with a note
// of its key, no two notes of one key sound together, no engine error.
inline void EveryGuitarRowHoldsTheNotes(const phrasorcoretest::Bytes& song, const std::vector<HeldNote>& held) {
    ThroughEveryRow(song, {"nylon", "steel", "twelve", "clean", "amp", "otherGtr"}, [&](const scriptharness::Run& run) {
        EXPECT_EQ(HeldNotesCut(run, held), "");
        EXPECT_TRUE(scriptjudge::CreatedNotesOnSilentKeys(run));
        EXPECT_TRUE(scriptjudge::NoSameKeyOverlap(run));
        EXPECT_TRUE(scriptjudge::NoEngineError(run));
    });
}

}  // namespace heldnotes
