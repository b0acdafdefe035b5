#pragma once
// The pitch a synthesizer sounds for a note of a song: its key plus the bend in
// force at its note-on, the bend scaled by the bend range that RPN 0 (data
// entry MSB semitones, LSB cents) last set on the channel (2 semitones before
// any). Used to judge that a converted part plays every input note at the
// pitch the input plays it.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ScriptHarness.h"
#include "tests/driver/PhrasorCoreSmf.h"

namespace heardpitch {

// The bend of one channel over time, in cents, as a synthesizer follows it.
class BendTrack {
public:
    BendTrack(const phrasorcoretest::Smf& smf, int channel) {
        int rpnMsb = 127, rpnLsb = 127;
        double rangeCents = 200;
        int raw = 0;
        for (const phrasorcoretest::SmfEvent& e : smf.events) {
            if (e.Channel() != channel) continue;
            if (e.Kind() == 0xB0) {
                if (e.data1 == 101) rpnMsb = e.data2;
                if (e.data1 == 100) rpnLsb = e.data2;
                if (rpnMsb == 0 && rpnLsb == 0 && e.data1 == 6) rangeCents = e.data2 * 100.0 + std::fmod(rangeCents, 100.0);
                if (rpnMsb == 0 && rpnLsb == 0 && e.data1 == 38) rangeCents = std::floor(rangeCents / 100.0) * 100.0 + e.data2;
            } else if (e.Kind() == 0xE0) {
                raw = e.Bend() - 8192;
            } else {
                continue;
            }
            m_Steps.push_back({e.time, raw * rangeCents / 8192.0});
        }
    }
    // The bend in force once every event up to `time` (inclusive) has sounded.
    double CentsAt(DWORD time) const {
        double cents = 0;
        for (const Step& s : m_Steps) {
            if (s.time > time) break;
            cents = s.cents;
        }
        return cents;
    }
    // The bend changes strictly between two times (each with its level).
    std::vector<std::pair<DWORD, double>> Between(DWORD from, DWORD to) const {
        std::vector<std::pair<DWORD, double>> out;
        for (const Step& s : m_Steps)
            if (s.time > from && s.time < to) out.push_back({s.time, s.cents});
        return out;
    }

private:
    struct Step {
        DWORD time;
        double cents;
    };
    std::vector<Step> m_Steps;
};

// Every output note of a run paired with an input note is heard at the pitch
// its input note is heard (within a cent; octaves apart too when
// `octavesAllowed`); the failures as text, empty when there is none.
inline std::vector<std::string> NotesOffPitch(const scriptharness::Run& run, int channel, bool octavesAllowed = false) {
    std::vector<std::string> faults;
    if (!run.in.ok || !run.out.ok || run.out.division == 0) return faults;
    const BendTrack in(run.in, channel), out(run.out, channel);
    for (const scriptharness::HarnessNote& n : run.notes) {
        if (!n.fromInput || n.channel != channel) continue;
        const DWORD inStart = DWORD((long(n.in.start) - run.shift) * long(run.in.division) / long(run.out.division));
        const double want = n.in.key * 100.0 + in.CentsAt(inStart);
        const double heard = n.out.key * 100.0 + out.CentsAt(n.out.start);
        double off = heard - want;
        if (octavesAllowed) off = std::remainder(off, 1200.0);
        if (std::fabs(off) > 1.0)
            faults.push_back("key " + std::to_string(n.in.key) + " at " + std::to_string(inStart) + " heard " +
                             std::to_string(heard) + " cents, the input " + std::to_string(want));
    }
    return faults;
}

}  // namespace heardpitch
