/*
 * Answers pitch-bend and controller questions about a time window around a note, and detects
 * cyclic bending. The window built-ins read note, from, to and, for controllers, a controller
 * number into a Window. They then dispatch through a SignalQueries table (kBend or kController) to
 * the CArticWrkUtil area functions, and PutQuery turns a failed read into 0.0 and result 1.
 * CArticSrchPbCyclic keeps its inputs and statistics in members: Search resets them with Init,
 * SearchMain collects the window's events, and SearchCorner is repeated until it stops excluding
 * points. EvaCyclic then scores the turning points, trimming both ends between tries, before all
 * eight statistics are written.
 */
#include "engine/builtins/ArticSrchPb.h"

#include <algorithm>

#include "engine/builtins/ArticSrchCall.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkUtil.h"
#include "platform/MidiNumbers.h"
#include "platform/Numbers.h"

VX_IMPLEMENT_CLASS(CArticSrchPbExist, CArticSrchIs);
VX_IMPLEMENT_CLASS(CArticSrchPbMaxMin, CArticSrchPbExist);
VX_IMPLEMENT_CLASS(CArticSrchPbNonCycle, CArticSrchPbExist);
VX_IMPLEMENT_CLASS(CArticSrchGetPb, CArticSrchPbExist);
VX_IMPLEMENT_CLASS(CArticSrchGetAfctPb, CArticSrchPbExist);
VX_IMPLEMENT_CLASS(CArticSrchPbCyclic, CArticSrchPbExist);
VX_IMPLEMENT_CLASS(CArticSrchCcExist, CArticSrchIs);
VX_IMPLEMENT_CLASS(CArticSrchCcMaxMin, CArticSrchCcExist);
VX_IMPLEMENT_CLASS(CArticSrchCcNonCycle, CArticSrchCcExist);
VX_IMPLEMENT_CLASS(CArticSrchGetCc, CArticSrchCcExist);
VX_IMPLEMENT_CLASS(CArticSrchGetAfctCc, CArticSrchCcExist);

namespace {

// The inputs of a window query in script order: the note, from, to and, for
// the controller queries, the controller number.
struct Window {
    CArticWrkEvnt* note = nullptr;
    INT64 from = 0, to = 0;
    // Zero when the query has no controller operand.
    BYTE cc = 0;
};

// Reads the note, from and to (and cc when ccElm is given): false when a read failed.
bool ReadWindow(ArticSrchCall& call, CArticRulElm* ev, CArticRulElm* from, CArticRulElm* to, CArticRulElm* ccElm,
                Window* w) {
    // Every operand is read even after a failure, so each bad one is recorded in script order.
    double f = 0.0, t = 0.0, cc = 0.0;
    w->note = call.Evnt(ev);
    call.Num(from, &f);
    call.Num(to, &t);
    if (ccElm) call.Num(ccElm, &cc);
    // NaN becomes 0 and values beyond the 64-bit range saturate.
    w->from = srchnum::Ticks(f);
    w->to = srchnum::Ticks(t);
    // Only the low byte survives: 300 gives 300 & 0xFF = 44, and -1 gives 255.
    w->cc = srchnum::LowByte(cc);
    return call.Ok();
}

// Writes one value (0.0 unless the reads succeeded): the query's result, or
// 1 for a failed read.
int PutQuery(ArticSrchCall& call, CArticRulDataVal* out, double value, int result) {
    // Reads are checked again here, so a failed read writes 0.0 whatever value was computed.
    ArticSrchPut(out, call.Ok() ? value : 0.0);
    return call.Ok() ? result : 1;
}

// Stores the list's events in the array from index 0 without emptying it.
void PutOver(CArticRulDataAry* ary, CArticWrkEvntList& list) {
    if (!ary) return;
    int i = 0;
    // A shorter list leaves the tail as it was: an array holding 5 events and a list of 3 keeps
    // its old entries at 3 and 4.
    for (POSITION p = list.GetHeadPosition(); p;) ary->SetDataEvnt(i++, list.GetNext(p));
}

// Compares the high nibble of the status, so a bend on any channel matches; a null event does not.
bool IsBendEvnt(const CArticWrkEvnt* e) { return e && (e->GetStatus() & 0xF0) == midi::kPitchBend; }

// A bend's value in cents with the bend range in force at its own time,
// truncated toward zero into 16 bits.
short CentsOf(CArticWrkEvnt* e) {
    // Rebuilds the 14-bit bend from the two 7-bit data bytes and centres it on zero.
    const LONG raw = LONG(e->GetPost2() & 0x7F) * 128 + LONG(e->GetPost1() & 0x7F) - midi::kPitchBendCenter;
    // E.g. raw 4096 with a 2-semitone range gives 4096 / 8192 * 2 * 100 = 100 cents.
    const double cents = double(raw) / 8192.0 * CArticWrkUtil::GetPbRangeWrk(e->GetOwner(), e->GetTime()) * 100.0;
    // Clamped to the short range, so 40000 cents is stored as 32767.
    return short(std::clamp<INT64>(DoubleToInt64(cents), -32768, 32767));
}

}  // namespace

// ---- Window queries of the bend (the controller number unused) and of one controller

namespace {

// One signature shape for both signals so that each Run* helper serves both; the BYTE is the
// controller number.
struct SignalQueries {
    int (*exist)(CArticWrkEvnt*, INT64, INT64, BYTE, int*);
    int (*maxMin)(CArticWrkEvnt*, INT64, INT64, BYTE, int*, double*, double*);
    int (*nonCycle)(CArticWrkEvnt*, INT64, INT64, BYTE, int*);
    int (*area)(CArticWrkEvnt*, INT64, INT64, BYTE, CArticWrkEvntList*);
};

// Captureless lambdas convert to the function pointers, and each drops the controller byte that
// the bend functions do not take.
const SignalQueries kBend = {
    [](CArticWrkEvnt* e, INT64 f, INT64 t, BYTE, int* x) { return CArticWrkUtil::GetAreaPbExist(e, f, t, x); },
    [](CArticWrkEvnt* e, INT64 f, INT64 t, BYTE, int* x, double* hi, double* lo) {
        return CArticWrkUtil::GetAreaPbMaxMin(e, f, t, x, hi, lo);
    },
    [](CArticWrkEvnt* e, INT64 f, INT64 t, BYTE, int* d) { return CArticWrkUtil::GetAreaPbNonSycle(e, f, t, d); },
    [](CArticWrkEvnt* e, INT64 f, INT64 t, BYTE, CArticWrkEvntList* l) { return CArticWrkUtil::GetAreaPb(e, f, t, l); },
};

// The controller functions already have the table's signatures and are taken directly.
const SignalQueries kController = {&CArticWrkUtil::GetAreaCcExist, &CArticWrkUtil::GetAreaCcMaxMin,
                                   &CArticWrkUtil::GetAreaCcNonSycle, &CArticWrkUtil::GetAreaCc};

// The window inputs of a query in script order: ev, from, to and cc (null for the bend).
using WindowElms = CArticRulElm* const[4];

int RunExist(CArticSrchEvnt* self, const SignalQueries& q, WindowElms& in, CArticRulElm* outElm) {
    ArticSrchCall call(self);
    Window w;
    ReadWindow(call, in[0], in[1], in[2], in[3], &w);
    CArticRulDataVal* out = call.OutVal(outElm);
    int exist = 0, result = 1;
    // result starts at 1, so a failed read returns 1 without querying.
    if (call.Ok()) result = q.exist(w.note, w.from, w.to, w.cc, &exist);
    return PutQuery(call, out, exist ? 1.0 : 0.0, result);
}

int RunMaxMin(CArticSrchEvnt* self, const SignalQueries& q, WindowElms& in, CArticRulElm* const (&outElms)[3]) {
    ArticSrchCall call(self);
    Window w;
    ReadWindow(call, in[0], in[1], in[2], in[3], &w);
    CArticRulDataVal* exists = call.OutVal(outElms[0]);
    CArticRulDataVal* max = call.OutVal(outElms[1]);
    CArticRulDataVal* min = call.OutVal(outElms[2]);
    int exist = 0, result = 1;
    double hi = 0.0, lo = 0.0;
    // exist, hi and lo stay 0 unless the query sets them.
    if (call.Ok()) result = q.maxMin(w.note, w.from, w.to, w.cc, &exist, &hi, &lo);
    PutQuery(call, max, hi, result);
    PutQuery(call, min, lo, result);
    // Written last so its PutQuery return is the built-in's; all three calls return the same
    // value.
    return PutQuery(call, exists, exist ? 1.0 : 0.0, result);
}

int RunNonCycle(CArticSrchEvnt* self, const SignalQueries& q, WindowElms& in, CArticRulElm* outElm) {
    ArticSrchCall call(self);
    Window w;
    ReadWindow(call, in[0], in[1], in[2], in[3], &w);
    CArticRulDataVal* out = call.OutVal(outElm);
    // 3 is the value written when the reads succeed and the query leaves dir unchanged.
    int dir = 3, result = 1;
    if (call.Ok()) result = q.nonCycle(w.note, w.from, w.to, w.cc, &dir);
    return PutQuery(call, out, dir, result);
}

int RunArea(CArticSrchEvnt* self, const SignalQueries& q, WindowElms& in, CArticRulElm* outElm) {
    ArticSrchCall call(self);
    Window w;
    ReadWindow(call, in[0], in[1], in[2], in[3], &w);
    CArticRulDataAry* ary = call.OutAry(outElm);
    // A failed read returns 1 without touching the array.
    if (!call.Ok()) return 1;
    CArticWrkEvntList list(10);
    const int result = q.area(w.note, w.from, w.to, w.cc, &list);
    // The array is filled even when the query reports a failure, with whatever it put in the list.
    PutOver(ary, list);
    return result;
}

}  // namespace

// The bend has no controller operand, so the null fourth entry makes ReadWindow skip it and leave
// cc at 0.
#define VX_SRCH_BEND_IN {m_pRulElmI1, m_pRulElmI2, m_pRulElmI3, nullptr}
#define VX_SRCH_CC_IN {m_pRulElmI1, m_pRulElmI2, m_pRulElmI3, m_pRulElmI4}
int CArticSrchPbExist::Search() { return RunExist(this, kBend, VX_SRCH_BEND_IN, m_pRulElmO1); }
int CArticSrchPbMaxMin::Search() {
    return RunMaxMin(this, kBend, VX_SRCH_BEND_IN, {m_pRulElmO1, m_pRulElmO2, m_pRulElmO3});
}
int CArticSrchPbNonCycle::Search() { return RunNonCycle(this, kBend, VX_SRCH_BEND_IN, m_pRulElmO1); }
int CArticSrchGetPb::Search() { return RunArea(this, kBend, VX_SRCH_BEND_IN, m_pRulElmO1); }
int CArticSrchCcExist::Search() { return RunExist(this, kController, VX_SRCH_CC_IN, m_pRulElmO1); }
int CArticSrchCcMaxMin::Search() {
    return RunMaxMin(this, kController, VX_SRCH_CC_IN, {m_pRulElmO1, m_pRulElmO2, m_pRulElmO3});
}
int CArticSrchCcNonCycle::Search() { return RunNonCycle(this, kController, VX_SRCH_CC_IN, m_pRulElmO1); }
int CArticSrchGetCc::Search() { return RunArea(this, kController, VX_SRCH_CC_IN, m_pRulElmO1); }
#undef VX_SRCH_BEND_IN
#undef VX_SRCH_CC_IN

namespace {

// Reads the note and two numbers a, b and writes level(note, a, b): 0, or 1
// and 0.0 for a failed read.
int RunLevel(CArticSrchEvnt* self, CArticRulElm* const (&in)[3], CArticRulElm* outElm,
             double (*level)(CArticWrkEvnt*, double, double)) {
    ArticSrchCall call(self);
    CArticWrkEvnt* note = call.Evnt(in[0]);
    double a = 0.0, b = 0.0;
    call.Num(in[1], &a);
    call.Num(in[2], &b);
    CArticRulDataVal* out = call.OutVal(outElm);
    // level is only called when every read succeeded, so note is non-null inside it; success
    // always returns 0.
    return PutQuery(call, out, call.Ok() ? level(note, a, b) : 0.0, 0);
}

}  // namespace

int CArticSrchGetAfctPb::Search() {
    // The second operand arrives as unit and the third as t, and GetPbLevel takes them in the
    // opposite order.
    auto level = [](CArticWrkEvnt* e, double unit, double t) {
        return double(CArticWrkUtil::GetPbLevel(e, srchnum::Ticks(t), srchnum::LowByte(unit)));
    };
    return RunLevel(this, {m_pRulElmI1, m_pRulElmI2, m_pRulElmI3}, m_pRulElmO1, level);
}

int CArticSrchGetAfctCc::Search() {
    auto level = [](CArticWrkEvnt* e, double cc, double t) {
        return double(CArticWrkUtil::GetContCcLevel(e, srchnum::Ticks(t), srchnum::LowByte(cc)));
    };
    return RunLevel(this, {m_pRulElmI1, m_pRulElmI2, m_pRulElmI3}, m_pRulElmO1, level);
}

// ---- Cyclic bend

CArticSrchPbCyclic::CArticSrchPbCyclic(CArticRulSet* set, ULONG no, E i1, E i2, E i3, E i4, E i5, E i6, E i7, E o1,
                                       E o2, E o3, E o4, E o5, E o6, E o7, E o8)
    : CArticSrchPbExist(set, no, i1, i2, i3, o1) {
    // The base binds i1 to i3 and o1; the remaining four inputs and seven outputs are bound here.
    CArticRulElm** ins[] = {&m_pRulElmI4, &m_pRulElmI5, &m_pRulElmI6, &m_pRulElmI7};
    E inArgs[] = {i4, i5, i6, i7};
    for (int k = 0; k < 4; ++k) BindRulElm(ins[k], inArgs[k]);
    CArticRulElm** outs[] = {&m_pRulElmO2, &m_pRulElmO3, &m_pRulElmO4, &m_pRulElmO5,
                             &m_pRulElmO6, &m_pRulElmO7, &m_pRulElmO8};
    E outArgs[] = {o2, o3, o4, o5, o6, o7, o8};
    for (int k = 0; k < 7; ++k) BindRulElm(outs[k], outArgs[k]);
    // The counts cover all operands: seven inputs and eight outputs.
    SetInNum(7);
    SetOutNum(8);
}

CArticSrchPbCyclic::~CArticSrchPbCyclic() {
    // Only the slots bound by this class are deleted here, not the ones handed to the base.
    for (CArticRulElm** slot : {&m_pRulElmI4, &m_pRulElmI5, &m_pRulElmI6, &m_pRulElmI7, &m_pRulElmO2, &m_pRulElmO3,
                                &m_pRulElmO4, &m_pRulElmO5, &m_pRulElmO6, &m_pRulElmO7, &m_pRulElmO8})
        DeleteRulElm(slot);
}

void CArticSrchPbCyclic::GetInRulElmList(CArticRulElmList* list) {
    // The base's operands come first, then the extras in order with nulls skipped, so the list
    // follows I1..I7 (O1..O8).
    CArticSrchPbExist::GetInRulElmList(list);
    for (CArticRulElm* e : {m_pRulElmI4, m_pRulElmI5, m_pRulElmI6, m_pRulElmI7})
        if (list && e) list->AddTail(e);
}

void CArticSrchPbCyclic::GetOutRulElmList(CArticRulElmList* list) {
    CArticSrchPbExist::GetOutRulElmList(list);
    for (CArticRulElm* e : {m_pRulElmO2, m_pRulElmO3, m_pRulElmO4, m_pRulElmO5, m_pRulElmO6, m_pRulElmO7, m_pRulElmO8})
        if (list && e) list->AddTail(e);
}

void CArticSrchPbCyclic::Init() {
    m_pNote = nullptr;
    // Must precede InitOutVal, which derives its starting values from m_From and m_To.
    m_Retry = m_From = m_To = m_Spread = m_Gap = 0.0;
    m_Ratio = 1.0;
    InitOutVal();
}

void CArticSrchPbCyclic::InitOutVal() {
    m_Cyclic = 0;
    m_Cycles = 0;
    m_Longest = 0;
    // The window length is the ceiling a shortest-cycle minimum can only lower; e.g. from 0 to 960
    // starts it at 960.
    m_Shortest = srchnum::Ticks(m_To - m_From);
    // The mids start at opposite extremes so the first cycle's midpoint replaces both.
    m_HighMid = -32768;
    m_LowMid = 32767;
    m_FirstTurn = srchnum::Ticks(m_From);
    m_LastTurn = srchnum::Ticks(m_To);
}

int CArticSrchPbCyclic::Search() {
    // Resetting first means a failed read writes the reset statistics: 0 for all but HighMid
    // -32768 and LowMid 32767.
    Init();
    ArticSrchCall call(this);
    CArticWrkEvnt* note = call.Evnt(m_pRulElmI1);
    double in[6] = {};
    CArticRulElm* const ins[6] = {m_pRulElmI2, m_pRulElmI3, m_pRulElmI4, m_pRulElmI5, m_pRulElmI6, m_pRulElmI7};
    for (int k = 0; k < 6; ++k) call.Num(ins[k], &in[k]);
    CArticRulElm* const outElms[8] = {m_pRulElmO1, m_pRulElmO2, m_pRulElmO3, m_pRulElmO4,
                                      m_pRulElmO5, m_pRulElmO6, m_pRulElmO7, m_pRulElmO8};
    CArticRulDataVal* outs[8] = {};
    for (int k = 0; k < 8; ++k) outs[k] = call.OutVal(outElms[k]);
    int result = 1;
    // Members take the inputs only when every read succeeded; otherwise result stays 1.
    if (call.Ok()) {
        m_pNote = note;
        m_Retry = in[0];
        m_From = in[1];
        m_To = in[2];
        m_Ratio = in[3];
        m_Spread = in[4];
        m_Gap = in[5];
        result = SearchMain();
    }
    const double values[8] = {double(m_Cyclic),   double(m_Cycles), double(m_Longest),   double(m_Shortest),
                              double(m_HighMid), double(m_LowMid), double(m_FirstTurn), double(m_LastTurn)};
    // Written on every path, including failures, from whatever the members hold.
    for (int k = 0; k < 8; ++k) ArticSrchPut(outs[k], values[k]);
    return result;
}

int CArticSrchPbCyclic::SearchMain() {
    CArticWrkEvntList list(10);
    // A failing area query returns 1 and leaves the outputs at Init's values.
    if (CArticWrkUtil::GetAreaPb(m_pNote, srchnum::Ticks(m_From), srchnum::Ticks(m_To), &list) != 0) return 1;
    Points window;
    for (POSITION p = list.GetHeadPosition(); p;) window.push_back(list.GetNext(p));
    Points turns, excluded;
    int again = 0;
    int result = SearchCorner(window, &turns, &excluded, &again);
    while (result == 0 && again) result = SearchCorner(window, &turns, &excluded, &again);
    if (result != 0) return result;
    int cyclic = 0;
    // With fewer than five turns EvaCyclic never runs, and Cycles, FirstTurn and LastTurn keep
    // Init's value 0.
    while (turns.size() >= 5) {
        if (EvaCyclic(turns, &cyclic) != 0) break;
        if (m_Retry == 0.0 || cyclic) break;
        // Trim the first and the last turning point and try again.
        turns.erase(turns.begin());
        // E.g. 7 non-cyclic turns with retry set become 5, then 3, and the loop ends with the last
        // evaluation's statistics.
        turns.pop_back();
    }
    m_Cyclic = BYTE(cyclic);
    return 0;
}

int CArticSrchPbCyclic::SearchCorner(const Points& window, Points* turns, Points* excluded, int* again) {
    *again = 0;
    Points pass;
    // An empty window, a null first event or an event without owner fails the search.
    if (window.empty() || !window.front() || !window.front()->GetOwner()) return 1;
    m_Longest = 0;
    m_Shortest = srchnum::Ticks(m_To - m_From);
    m_HighMid = -32768;
    m_LowMid = 32767;
    // The level at the window start seeds the comparison, so the first event's change against it
    // can set the direction.
    short prev = CArticWrkUtil::GetPbLevel(window.front(), srchnum::Ticks(m_From), 1);
    enum { Undecided, Rising, Falling } dir = Undecided;
    bool first = true, pending = false;
    INT64 prevT = 0;
    CArticWrkEvnt* prevEvent = nullptr;
    int result = 0;
    for (CArticWrkEvnt* e : window) {
        if (!e) {
            result = 1;
            // A null event marks the pass as failed but the scan goes on.
            continue;
        }
        // Excluded events are skipped entirely and do not update prev, prevT or prevEvent.
        if (std::find(excluded->begin(), excluded->end(), e) != excluded->end()) continue;
        // Non-bend events repeat the previous level, so they never change direction.
        const short c = IsBendEvnt(e) ? CentsOf(e) : prev;
        const INT64 t = e->GetTime();
        const bool turn = (dir == Rising && c < prev) || (dir == Falling && c > prev);
        if (dir == Undecided) {
            dir = c > prev ? Rising : c < prev ? Falling : Undecided;
            pending = false;
        } else if (turn) {
            // The event before the reversal is the extreme and is recorded. A reversal right after
            // another is only accepted when its event lies at least m_Gap ticks after the previous
            // one.
            if (first || !pending || t - prevT >= srchnum::Ticks(m_Gap)) {
                first = false;
                pass.push_back(prevEvent);
                dir = dir == Rising ? Falling : Rising;
                pending = true;
            } else {
                // A double turn followed too soon: drop the point recorded last and start over.
                *again = 1;
                if (pass.empty()) return 1;
                excluded->push_back(pass.back());
                return result;
            }
        } else {
            pending = false;
        }
        prev = c;
        prevT = t;
        prevEvent = e;
    }
    turns->insert(turns->end(), pass.begin(), pass.end());
    return result;
}

int CArticSrchPbCyclic::EvaCyclic(const Points& turns, int* cyclic) {
    *cyclic = 0;
    InitOutVal();
    Points points;
    // Null turns are dropped before indexing.
    for (CArticWrkEvnt* p : turns)
        if (p) points.push_back(p);
    int closing = 0;
    // Even indices are turns of the same kind, so the length from i - 2 to i is one cycle. Five
    // points give indices 0, 2 and 4, so closing is 3 and Cycles 2.
    for (size_t i = 0; i < points.size(); i += 2) {
        ++closing;
        if (i < 2) continue;
        const INT64 length = points[i]->GetTime() - points[i - 2]->GetTime();
        m_Longest = std::max(m_Longest, length);
        m_Shortest = std::min(m_Shortest, length);
        // The pair's mean in cents, truncated toward zero: 101 and -50 give 25.
        const short mid = short((int(CentsOf(points[i - 1])) + int(CentsOf(points[i]))) / 2);
        m_HighMid = std::max(m_HighMid, mid);
        m_LowMid = std::min(m_LowMid, mid);
    }
    m_Cycles = closing - 1;
    if (m_Cycles <= 0) return 0;
    // Regular when the shortest cycle is at least m_Ratio of the longest: lengths 400 and 480 with
    // ratio 0.8 give 0.833, so the bend is cyclic.
    if (m_Longest != 0 && double(m_Shortest) / double(m_Longest) >= m_Ratio) *cyclic = 1;
    // The spread saturates at the 16-bit range rather than wrapping.
    LONG spread = 0;
    // NaN leaves spread at 0; large values saturate, so 1e6 becomes 32767 after the clamp below.
    srchnum::ClampLong(m_Spread, &spread);
    spread = std::clamp<LONG>(spread, -32768, 32767);
    // A swing of the midpoints wider than the spread cancels cyclic.
    if (*cyclic && int(m_HighMid) - int(m_LowMid) > spread) *cyclic = 0;
    m_FirstTurn = points.front()->GetTime();
    m_LastTurn = points.back()->GetTime();
    return 0;
}
