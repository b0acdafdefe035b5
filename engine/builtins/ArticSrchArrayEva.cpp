/*
 * Evaluates the rule program's event array as a whole: timing and key measures taken from the
 * rule, the maximum, minimum or average of a note field, and whether the notes repeat as an
 * arpeggio pattern. Each Search reads its operands through ArticSrchCall, writes 0 as its value on
 * any failure and returns the call's result. The arpeggio test cuts the notes into equal runs of
 * consecutive notes. It compares each run's time span and up/down shape with those of the tightest
 * run, then checks how each run turns into the next.
 */
#include "engine/builtins/ArticSrchArrayEva.h"

#include <algorithm>

#include "engine/builtins/ArticSrchCall.h"
#include "engine/rules/ArticRul.h"
#include "platform/Numbers.h"

VX_IMPLEMENT_CLASS(CArticSrchEvaArrayEvntType, CArticSrchGetArrayEvnt);
VX_IMPLEMENT_CLASS(CArticSrchEvaArrayEvntRng, CArticSrchGetArrayEvnt);
VX_IMPLEMENT_CLASS(CArticSrchEvaArrayEvntArp, CArticSrchGetArrayEvnt);

int CArticSrchEvaArrayEvntType::Search() {
    ArticSrchCall call(this);
    double kind = 0.0, x = 0.0;
    call.Num(m_pRulElmI1, &kind);
    // A negative x is refused; kinds 0 and 1 then get it as an unsigned number.
    if (call.Num(m_pRulElmI2, &x) && x < 0.0) call.Refuse(m_pRulElmI2);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    CArticRul* rul = call.Rul();
    double value = 0.0;
    if (call.Ok() && rul) {
        // The kind is truncated to an integer. Kind 0 asks for a gap time, kind 1 for an interval
        // time and kind 2 for a key interval from x's low byte. Any other kind fails without a
        // report and writes 0.
        switch (DoubleToLong(kind)) {
            case 0: value = rul->GapTimeRulDataEvntArray(srchnum::Unsigned(x)); break;
            case 1: value = rul->IntervalTimeRulDataEvntArray(srchnum::Unsigned(x)); break;
            case 2: value = rul->IntervalKeyRulDataEvntArray(srchnum::LowByte(x)); break;
            default: call.Fail(); break;  // silently
        }
    } else {
        call.Fail();
    }
    ArticSrchPut(out, value);
    return call.Result();
}

namespace {

// The value of an EvaArrayEvntRng kind over notes (not empty).
double RangeValue(int kind, const std::vector<CArticWrkEvnt*>& notes) {
    // kind 0..8 picks both choices. Kind 5 is the gate time (5 / 3 = 1) averaged (5 % 3 = 2); kind
    // 3 is the longest gate; kind 7 is the lowest Post2 value.
    const int field = kind / 3, form = kind % 3;  // field: key, gate, velocity; form: max, min, average
    auto fieldOf = [field](const CArticWrkEvnt* e) -> INT64 {
        return field == 0 ? e->GetPost1() : field == 1 ? e->GetGateTime() : e->GetPost2();
    };
    if (form == 2) {
        uint32_t sum = 0;  // the sum wraps at 32 bits, gate times by their low 32 bits
        for (const CArticWrkEvnt* e : notes) sum += uint32_t(fieldOf(e));
        // The average is rounded half up by adding 0.5 and truncating. Keys 60, 64 and 67 sum to
        // 191, and 191 / 3 = 63.67 becomes 64.17, which truncates to 64.
        return double(INT64(double(sum) / double(notes.size()) + 0.5));
    }
    // The maximum starts at 0 and the minimum at the field's top (2147483647 for gates, 127
    // otherwise), so a minimum key or velocity is never above 127.
    const INT64 start = form == 0 ? 0 : field == 1 ? 2147483647 : 127;
    INT64 best = start;
    for (const CArticWrkEvnt* e : notes) best = form == 0 ? std::max(best, fieldOf(e)) : std::min(best, fieldOf(e));
    // Gate results are reported as their low 32 bits read unsigned.
    return field == 1 ? double(uint32_t(best)) : double(best);
}

}  // namespace

int CArticSrchEvaArrayEvntRng::Search() {
    ArticSrchCall call(this);
    double kind = 0.0;
    call.Num(m_pRulElmI1, &kind);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    CArticRul* rul = call.Rul();
    const int32_t k = DoubleToLong(kind);
    // The highest and lowest key of a gathered group held whole come from its
    // index (the lowest, as RangeValue's, is 127 at most).
    BYTE key = 0;
    // Only kinds 0 and 1 take the shortcut, and only while the rule holds notes; HeldKeyBound is
    // asked for the highest key when k is 0.
    if (call.Ok() && rul && (k == 0 || k == 1) && rul->HeldNoteCount() > 0 && rul->HeldKeyBound(k == 0, &key)) {
        // The lowest key is capped at 127 so that it agrees with what RangeValue would give.
        ArticSrchPut(out, k == 0 ? double(key) : double(std::min<BYTE>(key, 127)));
        return call.Result();
    }
    // m_Notes lends its storage to each call and is emptied again before returning, so it keeps no
    // events between calls.
    std::vector<CArticWrkEvnt*>& notes = m_Notes;
    srcharray::Notes(rul, &notes);
    double value = 0.0;
    // Kinds outside 0..8, or an array without notes, fail and write 0.
    if (!call.Ok() || notes.empty() || k < 0 || k > 8)
        call.Fail();
    else
        value = RangeValue(k, notes);
    notes.clear();
    ArticSrchPut(out, value);
    return call.Result();
}

int CArticSrchEvaArrayEvntArp::Search() {
    ArticSrchCall call(this);
    double tol = 0.0;
    // A negative tolerance is refused.
    if (call.Num(m_pRulElmI1, &tol) && tol < 0.0) call.Refuse(m_pRulElmI1);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    const std::vector<CArticWrkEvnt*> notes = srcharray::Notes(call.Rul());
    double value = 0.0;
    if (!call.Ok() || notes.empty())
        call.Fail();
    else
        value = EvaArpg(notes, srchnum::Unsigned(tol));
    ArticSrchPut(out, value);
    return call.Result();
}

CArticWrkEvnt* CArticSrchEvaArrayEvntArp::GetNextRenpuEvnt(const Group& list, CArticWrkEvnt* note) {
    // Only the first occurrence of note counts. The result is null when note is absent or is the
    // last event.
    auto it = std::find(list.begin(), list.end(), note);
    return it == list.end() || it + 1 == list.end() ? nullptr : *(it + 1);
}

void CArticSrchEvaArrayEvntArp::GetRenpuDir(const Group& group, bool* rising, bool* falling) {
    *rising = *falling = false;
    // Each adjacent pair is compared by GetPost1. A run that goes both up and down sets both
    // flags; a run on one key sets neither.
    for (size_t i = 1; i < group.size(); ++i) {
        if (group[i]->GetPost1() > group[i - 1]->GetPost1()) *rising = true;
        if (group[i]->GetPost1() < group[i - 1]->GetPost1()) *falling = true;
    }
}

// Fewer than 2 notes give 1, with span 0 and an empty shape.
int CArticSrchEvaArrayEvntArp::GetRenpuInfo(const Group& group, ULONG* span, std::vector<BYTE>* shape) {
    *span = 0;
    shape->clear();
    if (group.size() < 2) return 1;
    // The difference is taken in unsigned 32 bits and read signed, so a last note timed before the
    // first gives span 0.
    const int32_t s = int32_t(uint32_t(group.back()->GetTime()) - uint32_t(group.front()->GetTime()));
    *span = s < 0 ? 0 : ULONG(s);
    for (size_t i = 1; i < group.size(); ++i) {
        const BYTE a = group[i - 1]->GetPost1(), b = group[i]->GetPost1();
        // There is one entry per step: keys 60, 64, 64, 62 give 1, 0, 255.
        shape->push_back(b > a ? 1 : b < a ? 255 : 0);
    }
    return 0;
}

int CArticSrchEvaArrayEvntArp::GetRenpu(const Group& list, int g, int reorder, GroupList* groups) {
    DeleteRenpuList(groups);
    const int n = int(list.size());
    // More than 3 notes are needed, and g must divide their number exactly: 8 notes with g 3 give
    // no runs.
    if (n <= 3 || g <= 0 || n % g != 0) return 0;
    size_t smallest = 0;
    ULONG smallestSpan = 0;
    for (int i = 0; i < n; i += g) {
        // Only the first event of each run is checked. A run starting on a non-note clears the
        // runs built so far and gives 0.
        if (!srcharray::IsNote(list[size_t(i)])) {
            DeleteRenpuList(groups);
            return 0;
        }
        groups->emplace_back(list.begin() + i, list.begin() + i + g);
        ULONG span = 0;
        std::vector<BYTE> shape;
        GetRenpuInfo(groups->back(), &span, &shape);
        // The strict < keeps the earliest run among runs of equal span.
        if (groups->size() == 1 || span < smallestSpan) {
            smallest = groups->size() - 1;
            smallestSpan = span;
        }
    }
    // With reorder set, the tightest run moves to the front and the others keep their order.
    if (reorder && smallest != 0) {
        Group moved = (*groups)[smallest];
        groups->erase(groups->begin() + long(smallest));
        groups->insert(groups->begin(), moved);
    }
    return 1;
}

int CArticSrchEvaArrayEvntArp::EvaInterval(const Group& list, int g) {
    GroupList groups;
    // The runs are not reordered here, so run i + 1 follows run i in the list.
    if (!GetRenpu(list, g, 0, &groups)) return 0;
    for (size_t i = 0; i + 1 < groups.size(); ++i) {
        bool rising = false, falling = false;
        GetRenpuDir(groups[i], &rising, &falling);
        // A run with no key change fails the whole test. A run that both rises and falls is not
        // checked against the note after it.
        if (!rising && !falling) return 0;
        if (rising && falling) continue;
        CArticWrkEvnt* last = groups[i].back();
        CArticWrkEvnt* next = GetNextRenpuEvnt(list, last);
        if (!next) return 0;
        // A rising repetition must fall into the next one, a falling one rise.
        if (rising ? next->GetPost1() >= last->GetPost1() : next->GetPost1() <= last->GetPost1()) return 0;
    }
    return g;
}

int CArticSrchEvaArrayEvntArp::EvaArpg(const Group& list, ULONG tol) {
    const int n = int(list.size());
    if (n <= 3) return 0;
    // g rises from 2 while at least two runs fit. For 8 notes, g 2, 3 and 4 are tried, and
    // GetRenpu turns down g 3.
    for (int g = 2; n / g >= 2; ++g) {
        GroupList groups;
        if (!GetRenpu(list, g, 1, &groups)) continue;
        ULONG span0 = 0;
        std::vector<BYTE> shape0;
        GetRenpuInfo(groups.front(), &span0, &shape0);
        bool same = true;
        for (size_t i = 1; i < groups.size() && same; ++i) {
            ULONG span = 0;
            std::vector<BYTE> shape;
            GetRenpuInfo(groups[i], &span, &shape);
            // Each run must have the tightest run's shape and a span at most tol above its span.
            // The sum is taken in 64 bits so a large tol cannot wrap.
            same = span >= span0 && uint64_t(span) <= uint64_t(span0) + tol && shape == shape0;
        }
        // The first g that passes both the span/shape test and EvaInterval is returned.
        if (same && EvaInterval(list, g) == g) return g;
    }
    return 0;
}
