/*
 * Runs the conductor and voice built-ins. Each Search reads its operands through an ArticSrchCall,
 * asks ArticSrchSong (the bridge's answerer) with the rule set's editor manager as host, and
 * writes the answers back to the output variables. MstrAtTime carries the five time queries and
 * MstrSince the two distance queries; each is handed a lambda that makes the one bridge call and
 * turns its byte or word results into doubles. The two voice built-ins share MstrObtainVoice and
 * MstrPutVoice. Outputs are obtained after the inputs, so failed operands are recorded in script
 * order before any query runs.
 */
#include "engine/builtins/ArticSrchMstr.h"

#include <array>
#include <cstddef>

#include "engine/builtins/ArticSrchCall.h"
#include "engine/builtins/ArticSrchSong.h"
#include "engine/rules/ArticRulSet.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkEvnt.h"
#include "engine/work/ArticWrkTrk.h"

VX_IMPLEMENT_CLASS(CArticSrchMstrMeter, CArticSrchMstr);
VX_IMPLEMENT_CLASS(CArticSrchMstrTempo, CArticSrchMstr);
VX_IMPLEMENT_CLASS(CArticSrchMstrTempo2, CArticSrchMstr);
VX_IMPLEMENT_CLASS(CArticSrchMstrKey, CArticSrchMstr);
VX_IMPLEMENT_CLASS(CArticSrchMstrChord, CArticSrchMstr);
VX_IMPLEMENT_CLASS(CArticSrchMstrGetTimeFromMeter, CArticSrchMstr);
VX_IMPLEMENT_CLASS(CArticSrchMstrGetTimeFromKey, CArticSrchMstr);
VX_IMPLEMENT_CLASS(CArticSrchProNum, CArticSrchMstrMeter);
VX_IMPLEMENT_CLASS(CArticSrchProNumOfVexa, CArticSrchEvnt);

namespace {

// Serves both as the preset output value and as the bpm seed handed to GetCurTempo, so a tempo the
// bridge does not overwrite comes out as 120.
constexpr double kMstrDefaultTempo = 120.0;

// Null when the built-in has no rule set or the set has no editor manager; the callers then skip
// the bridge and keep their defaults.
CKPSManager* MstrHost(const CArticSrchEvnt* self) {
    CArticRulSet* set = self->GetRulSet();
    return set ? set->GetCEditor() : nullptr;
}

// The frame of the five queries at a time: t read (a negative one fails
// silently), the outputs obtained, then, when everything was read and the
// rule program has a host, ask(answerer, host, t, values) over the values
// preset to the defaults (which are also the failure values); the values are
// written to every output obtained. Without an answerer the host cannot be
// asked: result 1 with the defaults.
template <std::size_t N, class Ask>
int MstrAtTime(CArticSrchEvnt* self, CArticRulElm* in, const std::array<CArticRulElm*, N>& outs,
               std::array<double, N> values, Ask ask) {
    ArticSrchCall call(self);
    double t = 0.0;
    // A failed read already records the operand and sets the result; a read that succeeds with t <
    // 0 (say -5) only turns the result to 1, so the defaults are written and nothing is recorded.
    if (call.Num(in, &t) && t < 0.0) call.Fail();
    std::array<CArticRulDataVal*, N> vars{};
    // Every output is obtained even after a failed input, so each bad output operand is recorded
    // too and the good ones still receive the defaults.
    for (std::size_t k = 0; k < N; ++k) vars[k] = call.OutVal(outs[k]);
    int result = call.Result();
    CKPSManager* host = result == 0 ? MstrHost(self) : nullptr;
    if (host) {
        const ArticSrchSong* song = ArticSrchSong::Get();
        // t is saturated into 32 bits before the call: 480.7 becomes 480, and 5e9 becomes
        // 4294967295. A missing answerer gives 1 and leaves values at the defaults.
        result = song ? ask(*song, host, srchnum::Unsigned(t), &values) : 1;
    }
    // Runs whatever the result was, so a failing bridge call still writes whatever its lambda
    // stored in values; a null variable is skipped by ArticSrchPut.
    for (std::size_t k = 0; k < N; ++k) ArticSrchPut(vars[k], values[k]);
    return result;
}

// The distance of a note from the last meter or key event: the note read
// without restoring the error flag a failed relation set.
template <class Ask>
int MstrSince(CArticSrchEvnt* self, CArticRulElm* in, CArticRulElm* o1, Ask ask) {
    ArticSrchCall call(self);
    // When result is 0 here, the read succeeded, so note is non-null in the host branch below.
    CArticWrkEvnt* note = call.Evnt(in, true);
    CArticRulDataVal* out = call.OutVal(o1);
    int result = call.Result();
    double value = 0.0;
    CKPSManager* host = result == 0 ? MstrHost(self) : nullptr;
    if (host) {
        // Seeded with the note's own on-time, which becomes the answer wherever the bridge leaves
        // since untouched. Even without an answerer (result 1), value is that on-time.
        INT64 since = note->GetTime();
        const ArticSrchSong* song = ArticSrchSong::Get();
        result = song ? ask(*song, host, note->GetTime(), &since) : 1;
        value = double(since);
    }
    ArticSrchPut(out, value);
    return result;
}

// A voice as program, bank MSB and bank LSB, and the three outputs it goes to.
using MstrVoice = std::array<BYTE, 3>;
using MstrVoiceOuts = std::array<CArticRulDataVal*, 3>;

// All three are obtained in order so that each failing operand is recorded; null entries are kept
// and later skipped when writing.
MstrVoiceOuts MstrObtainVoice(ArticSrchCall* call, CArticRulElm* o1, CArticRulElm* o2, CArticRulElm* o3) {
    return {call->OutVal(o1), call->OutVal(o2), call->OutVal(o3)};
}

// The bytes are written as 0..255, so a program byte of 0 comes out as 0.0.
void MstrPutVoice(const MstrVoiceOuts& outs, const MstrVoice& voice) {
    for (std::size_t k = 0; k < outs.size(); ++k) ArticSrchPut(outs[k], double(voice[k]));
}

}  // namespace

int CArticSrchMstrMeter::Search() {
    return MstrAtTime<2>(this, m_pRulElmI1, {m_pRulElmO1, m_pRulElmO2}, {0.0, 0.0},
                         [](const ArticSrchSong& song, CKPSManager* host, DWORD t, std::array<double, 2>* v) {
                             BYTE num = 0, den = 0;
                             // The bridge's result becomes the built-in's; num and den stay 0
                             // unless the bridge sets them.
                             const int result = song.GetCurBeat(host, t, &num, &den);
                             *v = {double(num), double(den)};
                             return result;
                         });
}

int CArticSrchMstrTempo::Search() {
    return MstrAtTime<1>(this, m_pRulElmI1, {m_pRulElmO1}, {kMstrDefaultTempo},
                         [](const ArticSrchSong& song, CKPSManager* host, DWORD t, std::array<double, 1>* v) {
                             WORD bpm = WORD(kMstrDefaultTempo);
                             DWORD at = 0;
                             // The tempo event's time lands in at and is dropped; MstrTempo2 is
                             // the variant that outputs it.
                             const int result = song.GetCurTempo(host, t, &bpm, &at);
                             *v = {double(bpm)};
                             return result;
                         });
}

int CArticSrchMstrTempo2::Search() {
    return MstrAtTime<2>(this, m_pRulElmI1, {m_pRulElmO1, m_pRulElmO2}, {kMstrDefaultTempo, 0.0},
                         [](const ArticSrchSong& song, CKPSManager* host, DWORD t, std::array<double, 2>* v) {
                             WORD bpm = WORD(kMstrDefaultTempo);
                             DWORD at = 0;
                             const int result = song.GetCurTempo(host, t, &bpm, &at);
                             *v = {double(bpm), double(at)};
                             return result;
                         });
}

int CArticSrchMstrKey::Search() {
    return MstrAtTime<2>(this, m_pRulElmI1, {m_pRulElmO1, m_pRulElmO2}, {0.0, 0.0},
                         [](const ArticSrchSong& song, CKPSManager* host, DWORD t, std::array<double, 2>* v) {
                             BYTE sf = 0, mi = 0;
                             // Held as BYTEs, so a negative signature value surfaces as its
                             // unsigned byte, as the header's 254.0 example shows.
                             const int result = song.GetCurKey(host, t, &sf, &mi);
                             *v = {double(sf), double(mi)};
                             return result;
                         });
}

int CArticSrchMstrChord::Search() {
    return MstrAtTime<4>(this, m_pRulElmI1, {m_pRulElmO1, m_pRulElmO2, m_pRulElmO3, m_pRulElmO4},
                         {0.0, 0.0, 0.0, 0.0},
                         [](const ArticSrchSong& song, CKPSManager* host, DWORD t, std::array<double, 4>* v) {
                             BYTE root = 0, type = 0, bassRoot = 0, bassType = 0;
                             const int result = song.GetCurChord(host, t, &root, &type, &bassRoot, &bassType);
                             *v = {double(root), double(type), double(bassRoot), double(bassType)};
                             return result;
                         });
}

int CArticSrchMstrGetTimeFromMeter::Search() {
    return MstrSince(this, m_pRulElmI1, m_pRulElmO1,
                     [](const ArticSrchSong& song, CKPSManager* host, INT64 t, INT64* out) {
                         return song.GetTimeFromMeter(host, t, out);
                     });
}

int CArticSrchMstrGetTimeFromKey::Search() {
    return MstrSince(this, m_pRulElmI1, m_pRulElmO1,
                     [](const ArticSrchSong& song, CKPSManager* host, INT64 t, INT64* out) {
                         return song.GetTimeFromKey(host, t, out);
                     });
}

int CArticSrchProNum::Search() {
    ArticSrchCall call(this);
    CArticWrkEvnt* note = call.Evnt(m_pRulElmI1);
    const MstrVoiceOuts outs = MstrObtainVoice(&call, m_pRulElmO1, m_pRulElmO2, m_pRulElmO3);
    // A failed read writes 0.0 to every obtained output and returns 1 before the note is touched.
    if (!call.Ok()) {
        MstrPutVoice(outs, {0, 0, 0});
        return 1;
    }
    CArticWrkBlk* blk = note->GetOwner();
    CArticWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
    const ArticSrchSong* song = ArticSrchSong::Get();
    MstrVoice voice{};
    // Without a track or an answerer the outputs are left as they were, not zeroed.
    if (!trk || !song) return 1;
    // Port and channel packed into one key, e.g. port 1, channel 3 gives 1 * 256 + 3 = 259.
    const DWORD key = DWORD(trk->GetPort()) * 256 + DWORD(trk->GetCh());
    // The voice the song has in force at the note; where it sets none up to
    // the note, the one the song gives the channel.
    CKPSManager* host = MstrHost(this);
    // The timed lookup is only tried with a host and a non-negative note time; a zero result from
    // it counts as found.
    const bool atNote = host && note->GetTime() >= 0 &&
                        song->GetChVoiceAt(host, key, note->GetTime(), &voice[0], &voice[1], &voice[2]) == 0;
    // The channel-table fallback; if it also fails, 1 is returned with the outputs untouched.
    if (!atNote && song->GetChVoice(key, &voice[0], &voice[1], &voice[2]) != 0) return 1;
    MstrPutVoice(outs, voice);
    return 0;
}

int CArticSrchProNumOfVexa::Search() {
    ArticSrchCall call(this);
    const MstrVoiceOuts outs = MstrObtainVoice(&call, m_pRulElmO1, m_pRulElmO2, m_pRulElmO3);
    MstrVoice voice{};
    const ArticSrchSong* song = ArticSrchSong::Get();
    // A missing answerer or a failed lookup yields 0, 0, 0 rather than a failure.
    if (!song || song->GetTargetVoice(&voice[0], &voice[1], &voice[2]) != 0) voice = {0, 0, 0};
    MstrPutVoice(outs, voice);
    // Only failed output reads can make this 1; a missing answerer does not.
    return call.Result();
}
