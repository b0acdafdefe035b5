/*
 * Implements the array-thinning built-ins. Each Search reads and checks its arguments through an
 * ArticSrchCall, which records every refusal, runs its filter only while the call is still good,
 * and writes the kept count, or 0 on failure, through PutCount. Most filters go through Keep,
 * which hands a predicate to the rule's FilterRulDataEvnt for one pass over the array. The chord
 * filter instead copies the notes into a list, walks it chord by chord deleting positions, and
 * stores the list back. The key and note-information filters first offer the rule a range shortcut
 * (the KeepHeld calls) and fall back to the pass when it declines.
 */
#include "engine/builtins/ArticSrchArrayRmv.h"

#include <algorithm>
#include <limits>

#include "engine/builtins/ArticSrchCall.h"
#include "engine/rules/ArticRul.h"
#include "engine/work/ArticFngrInfo.h"
#include "platform/Numbers.h"

VX_IMPLEMENT_CLASS(CArticSrchRmvArrayEvntTimeCmp, CArticSrchSortArrayEvnt);
VX_IMPLEMENT_CLASS(CArticSrchRmvArrayEvntAttri, CArticSrchSortArrayEvnt);
VX_IMPLEMENT_CLASS(CArticSrchRmvArrayEvntChord, CArticSrchRmvArrayEvntTimeCmp);
VX_IMPLEMENT_CLASS(CArticSrchRmvArrayEvntProb, CArticSrchRmvArrayEvntChord);
VX_IMPLEMENT_CLASS(CArticSrchRmvArrayEvntType, CArticSrchRmvArrayEvntChord);
VX_IMPLEMENT_CLASS(CArticSrchRmvArrayEvntNoteInfoType, CArticSrchRmvArrayEvntType);
VX_IMPLEMENT_CLASS(CArticSrchRmvArrayEvntNoteInfoBitType, CArticSrchRmvArrayEvntType);

namespace {

// Writes n (0.0 unless the call is good): the call's result.
int PutCount(ArticSrchCall& call, CArticRulDataVal* out, int n) {
    ArticSrchPut(out, call.Ok() ? double(n) : 0.0);
    return call.Result();
}

// Reads a kind, reporting one outside lo..hi: the kind truncated.
int32_t ReadKind(ArticSrchCall& call, CArticRulElm* elm, int lo, int hi) {
    double kind = 0.0;
    // A failed read yields 0 only as a placeholder; callers go by the call's state, not by this
    // value.
    if (!call.Num(elm, &kind)) return 0;
    // An out-of-range kind is refused but still returned. For example, kind 7 with hi 4 comes back
    // as 7 with the call failed, so callers must test the call before using it.
    const int32_t k = DoubleToLong(kind);
    if (k < lo || k > hi) call.Refuse(elm);
    return k;
}

// Reads a number, reporting a negative one.
double ReadNonNegative(ArticSrchCall& call, CArticRulElm* elm) {
    double v = 0.0;
    // A negative value is refused yet returned unchanged, so Unsigned and ClampLong later only
    // ever see it on a failed call.
    if (call.Num(elm, &v) && v < 0.0) call.Refuse(elm);
    return v;
}

// Notes without fingering give 0 here, so callers that must tell them apart test GetFngrInfo
// first, as RmvGen does.
BYTE FngrStringOf(const CArticWrkEvnt* e) { return e->GetFngrInfo() ? e->GetFngrInfo()->GetGen() : 0; }

}  // namespace

int CArticSrchRmvArrayEvntTimeCmp::Search() {
    ArticSrchCall call(this);
    const double t = ReadNonNegative(call, m_pRulElmI1);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    CArticRul* rul = call.Rul();
    // Without a rule there is no array: the call is failed, the count is never computed and
    // PutCount writes 0.
    if (!rul) call.Fail();
    const int n = call.Ok() ? rul->RmvTimeCmpRulDataEvntArray(srchnum::Unsigned(t)) : 0;
    return PutCount(call, out, n);
}

int CArticSrchRmvArrayEvntAttri::Search() {
    ArticSrchCall call(this);
    const int32_t kind = ReadKind(call, m_pRulElmI1, 0, 4);
    const double v = ReadNonNegative(call, m_pRulElmI2);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    CArticRul* rul = call.Rul();
    if (!rul) call.Fail();
    LONG value = 0;
    // v is clamped into LONG range before it reaches the rule; kind goes on as read, its 0..4
    // range already checked by ReadKind.
    srchnum::ClampLong(v, &value);
    const int n = call.Ok() ? rul->RmvAttriRulDataEvntArray(kind, value) : 0;
    return PutCount(call, out, n);
}

// ---- Chords

int CArticSrchRmvArrayEvntChord::MakeEvntList(NoteList* list) {
    CArticRul* rul = ArticSrchCall(this).Rul();
    if (!rul) return 1;
    srcharray::Notes(rul, list);
    return 0;
}

void CArticSrchRmvArrayEvntChord::MakeRulDataEvntArray(const NoteList& list, int* n) {
    *n = srcharray::Store(ArticSrchCall(this).Rul(), list);
}

template <class Pred>
int CArticSrchRmvArrayEvntChord::Keep(const Pred& keep, int* n) {
    *n = 0;
    // n is zeroed first so that a missing rule reports 0 kept; otherwise the rule's single pass
    // both compacts the array and returns the kept count.
    CArticRul* rul = ArticSrchCall(this).Rul();
    if (!rul) return 1;
    *n = rul->FilterRulDataEvnt(keep);
    return 0;
}

void CArticSrchRmvArrayEvntChord::MakeChordList(const NoteList& list, size_t p, ULONG window,
                                                std::vector<size_t>* chord) {
    chord->clear();
    // A start past the end yields an empty chord, which RmvChord treats like a lone note.
    if (p >= list.size()) return;
    const INT64 t0 = list[p]->GetTime();
    const INT64 t1 = srchnum::AddTicks(t0, window);
    for (size_t i = p; i < list.size(); ++i) {
        const INT64 t = list[i]->GetTime();
        // The chord is the run of consecutive notes whose time lies in [t0, t0 + window], and the
        // first note outside ends it. Example: times 0, 10, 30, 12 with window 15 give p and p + 1
        // only.
        if (t < t0 || t > t1) break;
        chord->push_back(i);
    }
}

void CArticSrchRmvArrayEvntChord::EvaChordList(const NoteList& list, const std::vector<size_t>& chord, int kind,
                                               std::vector<size_t>* remove) {
    remove->clear();
    if (chord.empty()) return;
    BYTE top = 0, bottom = 127;
    for (size_t i : chord) {
        top = std::max(top, list[i]->GetPost1());
        bottom = std::min(bottom, list[i]->GetPost1());
    }
    // Kinds 0 and 2 work on the chord's highest key, 1 and 3 on its lowest.
    const BYTE key = kind == 0 || kind == 2 ? top : bottom;
    if (kind == 0 || kind == 1) {
        // Every note but the first of the top (bottom) notes.
        bool spared = false;
        // Example, kind 0 with keys 60, 64, 64: the first 64 is spared, while 60 and the second 64
        // are removed, leaving one note.
        for (size_t i : chord) {
            if (!spared && list[i]->GetPost1() == key)
                spared = true;
            else
                remove->push_back(i);
        }
        return;
    }
    // Example, kind 2 with keys 60, 64, 64: both 64s are removed and 60 stays.
    for (size_t i : chord)
        if (list[i]->GetPost1() == key) remove->push_back(i);
    if (remove->size() == chord.size()) remove->erase(remove->begin());  // all equal: spare the first
}

void CArticSrchRmvArrayEvntChord::DelEvnt(NoteList* list, size_t* p, const std::vector<size_t>& remove) {
    // Whether p itself goes must be known before the rebuild, because positions shift afterwards.
    const bool pRemoved = std::find(remove.begin(), remove.end(), *p) != remove.end();
    size_t keptBefore = 0;
    NoteList kept;
    for (size_t i = 0; i < list->size(); ++i) {
        if (std::find(remove.begin(), remove.end(), i) != remove.end()) continue;
        // keptBefore is p's index in the rebuilt list. Example: five notes, p 2, remove {2, 3}:
        // the new p is 2, holding old note 4. With remove {3}, the new p is 3, again old note 4.
        if (i < *p) ++keptBefore;
        kept.push_back((*list)[i]);
    }
    *list = kept;
    // A removed current note gives way to the note after it; otherwise the
    // walk moves on by one note.
    *p = pRemoved ? keptBefore : keptBefore + 1;
}

int CArticSrchRmvArrayEvntChord::RmvChord(int kind, ULONG window, int* n) {
    NoteList list;
    *n = 0;
    if (MakeEvntList(&list)) return 1;
    // With fewer than two notes no chord can form: the array is left as it is and n stays 0.
    if (list.size() < 2) return 0;
    std::vector<size_t> chord, remove;
    // Each pass either moves p on by one or goes through DelEvnt, which shrinks the list, so the
    // walk always ends.
    for (size_t p = 0; p < list.size();) {
        MakeChordList(list, p, window, &chord);
        if (chord.size() < 2) {
            ++p;
            continue;
        }
        EvaChordList(list, chord, kind, &remove);
        if (remove.empty())
            ++p;
        else
            DelEvnt(&list, &p, remove);
    }
    // The thinned list replaces the array from index 0, and n becomes its length.
    MakeRulDataEvntArray(list, n);
    return 0;
}

int CArticSrchRmvArrayEvntChord::Search() {
    ArticSrchCall call(this);
    const int32_t kind = ReadKind(call, m_pRulElmI1, 0, 3);
    const double window = ReadNonNegative(call, m_pRulElmI2);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    int n = 0;
    // RmvChord runs only on good arguments, and its failure (no rule) fails the call so that 0 is
    // written.
    if (call.Ok() && RmvChord(kind, srchnum::Unsigned(window), &n)) call.Fail();
    return PutCount(call, out, n);
}

// ---- Probabilities

int CArticSrchRmvArrayEvntProb::RmvProb(int kind, ULONG setNo, int* n) {
    return Keep([&](const CArticWrkEvnt* e) {
        // Kinds 2 and 3 pass ReadKind's 0..3 check but keep no note, which empties the array.
        return kind == 0 ? e->GetProb(setNo) > 0.0 : kind == 1 ? e->GetProb(setNo) == 0.0 : false;
    }, n);
}

int CArticSrchRmvArrayEvntProb::Search() {
    ArticSrchCall call(this);
    const int32_t kind = ReadKind(call, m_pRulElmI1, 0, 3);
    const double setNo = ReadNonNegative(call, m_pRulElmI2);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    int n = 0;
    if (call.Ok() && RmvProb(kind, srchnum::Unsigned(setNo), &n)) call.Fail();
    return PutCount(call, out, n);
}

// ---- Note properties

namespace {
INT64 OnOf(const CArticWrkEvnt* e) { return e->GetTime(); }
INT64 GateOf(const CArticWrkEvnt* e) { return e->GetGateTime(); }
// Off-time is on-time plus gate, summed through AddTicks.
INT64 OffOf(const CArticWrkEvnt* e) { return srchnum::AddTicks(e->GetTime(), e->GetGateTime()); }
INT64 VeloOf(const CArticWrkEvnt* e) { return e->GetPost2(); }
INT64 KeyOf(const CArticWrkEvnt* e) { return e->GetPost1(); }
}  // namespace

int CArticSrchRmvArrayEvntType::KeepBound(int mode, INT64 limit, INT64 (*value)(const CArticWrkEvnt*), int* n) {
    return Keep([&](const CArticWrkEvnt* e) {
        // limit is widened to INT64, so byte and tick limits compare alike with whatever value the
        // function pointer reads.
        return mode == 0 ? value(e) >= limit : mode == 1 ? value(e) <= limit : true;
    }, n);
}

int CArticSrchRmvArrayEvntType::RmvOnTime(int mode, ULONG limit, int* n) { return KeepBound(mode, limit, OnOf, n); }
int CArticSrchRmvArrayEvntType::RmvGateTime(int mode, ULONG limit, int* n) {
    return KeepBound(mode, limit, GateOf, n);
}
int CArticSrchRmvArrayEvntType::RmvOffTime(int mode, ULONG limit, int* n) { return KeepBound(mode, limit, OffOf, n); }
int CArticSrchRmvArrayEvntType::RmvVelo(int mode, BYTE limit, int* n) { return KeepBound(mode, limit, VeloOf, n); }
int CArticSrchRmvArrayEvntType::RmvKey(int mode, BYTE limit, int* n) {
    // A gathered group held whole keeps a range of its keys without a pass.
    CArticRul* rul = ArticSrchCall(this).Rul();
    // Mode 0 asks the rule for keys in [limit, 255], mode 1 for [0, limit]. Only when the rule
    // accepts, setting n itself, is the pass skipped.
    if (rul && (mode == 0 || mode == 1) &&
        rul->KeepHeldKeys(mode == 0 ? limit : BYTE(0), mode == 0 ? BYTE(255) : limit, n))
        return 0;
    return KeepBound(mode, limit, KeyOf, n);
}

int CArticSrchRmvArrayEvntType::RmvVal(int mode, BYTE limit, int* n) {
    // No note is inspected: mode 0 keeps all when limit is non-zero and mode 1 keeps all when it
    // is zero, so each call keeps everything or nothing.
    return Keep([&](const CArticWrkEvnt*) { return mode == 0 ? limit != 0 : mode == 1 ? limit == 0 : true; }, n);
}

int CArticSrchRmvArrayEvntType::RmvGen(int mode, BYTE limit, int* n) {
    return Keep([&](const CArticWrkEvnt* e) {
        // Notes without fingering always stay. For the others, mode 0 keeps every string but
        // limit, and mode 1 only that string.
        if (!e->GetFngrInfo()) return true;
        return mode == 0 ? FngrStringOf(e) != limit : mode == 1 ? FngrStringOf(e) == limit : true;
    }, n);
}

int CArticSrchRmvArrayEvntType::Search() {
    ArticSrchCall call(this);
    const int32_t kind = ReadKind(call, m_pRulElmI1, 0, 13);
    double limit = 0.0;
    // limit is read without a range check; each filter below gets it converted its own way.
    call.Num(m_pRulElmI2, &limit);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    // Bad arguments write 0 and leave the array untouched.
    if (!call.Ok()) return PutCount(call, out, 0);
    // kind splits into filter kind / 2 and mode kind % 2. Example: kind 9 is the key filter in
    // mode 1, keeping keys at or below the bound. Kinds 12 and 13 reach the default branch.
    const int mode = kind % 2;
    const ULONG time = srchnum::Unsigned(limit);  // a negative limit counts as 0
    const BYTE low = srchnum::LowByte(limit);
    // Velocity and key bounds treat a negative limit as 0, while RmvVal and RmvGen get LowByte's
    // result unadjusted.
    const BYTE bound = limit < 0.0 ? 0 : low;
    int n = 0, failed = 0;
    switch (kind / 2) {
        case 0: failed = RmvOnTime(mode, time, &n); break;
        case 1: failed = RmvGateTime(mode, time, &n); break;
        case 2: failed = RmvOffTime(mode, time, &n); break;
        case 3: failed = RmvVelo(mode, bound, &n); break;
        case 4: failed = RmvKey(mode, bound, &n); break;
        case 5: failed = RmvVal(mode, low, &n); break;
        default: failed = RmvGen(mode, low, &n); break;
    }
    if (failed) call.Fail();
    return PutCount(call, out, n);
}

// ---- Note-information slots

int CArticSrchRmvArrayEvntNoteInfoType::RmvNoteInfo(int kind, int idx, LONG v, int* n) {
    // A gathered group held whole keeps a range of a slot's values from its index.
    CArticRul* rul = ArticSrchCall(this).Rul();
    // Kinds 0, 1 and 3 are ranges of slot values ([v, max], [min, v], [v, v]) that the rule may
    // serve directly; kind 2, a not-equal test, always takes the pass.
    if (rul && (kind == 0 || kind == 1 || kind == 3) &&
        rul->KeepHeldInfo(idx, kind == 1 ? std::numeric_limits<LONG>::min() : v,
                          kind == 0 ? std::numeric_limits<LONG>::max() : v, n))
        return 0;
    const int listed = Keep([&](const CArticWrkEvnt* e) {
        const LONG s = e->GetNoteInfo(idx);
        switch (kind) {
            case 0: return s >= v;
            case 1: return s <= v;
            case 2: return s != v;
            case 3: return s == v;
            default: return true;
        }
    }, n);
    // The kind check is made after the pass has already run, so its outcome is combined with the
    // pass's own failure.
    return listed || kind < 0 || kind > 3 ? 1 : 0;
}

int CArticSrchRmvArrayEvntNoteInfoType::Search() {
    ArticSrchCall call(this);
    double idx = 0.0, kind = 0.0, v = 0.0;
    int slot = 0;
    // A slot index that SlotIndex rejects is refused; kind and v are read without range checks,
    // and v is then clamped into LONG range.
    if (call.Num(m_pRulElmI1, &idx) && !srchnum::SlotIndex(idx, &slot)) call.Refuse(m_pRulElmI1);
    call.Num(m_pRulElmI2, &kind);
    call.Num(m_pRulElmI3, &v);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    LONG value = 0;
    srchnum::ClampLong(v, &value);
    int n = 0;
    // An unknown kind keeps every note and fails silently.
    if (call.Ok() && RmvNoteInfo(DoubleToLong(kind), slot, value, &n)) {
        // Unlike the other Searches, this one returns 1 directly after writing 0, not the call's
        // result.
        call.Fail();
        ArticSrchPut(out, 0.0);
        return 1;
    }
    return PutCount(call, out, n);
}

int CArticSrchRmvArrayEvntNoteInfoBitType::RmvNoteInfoBit(int mode, int idx, int bit, int* n) {
    // A gathered group held whole keeps the notes of a bit from its run's index.
    CArticRul* rul = ArticSrchCall(this).Rul();
    // mode == 0 tells the rule whether to keep set or clear bits; when it declines, the pass below
    // tests the bit itself.
    if (rul && rul->KeepHeldInfoBit(idx, bit, mode == 0, n)) return 0;
    // Search has already reduced bit to 0..31, so the shift stays in range.
    const uint32_t mask = uint32_t(1) << bit;
    return Keep([&](const CArticWrkEvnt* e) {
        // The slot is read as unsigned, so bit 31 of a negative value tests like any other bit.
        const bool set = (uint32_t(e->GetNoteInfo(idx)) & mask) != 0;
        return mode == 0 ? set : !set;
    }, n);
}

int CArticSrchRmvArrayEvntNoteInfoBitType::Search() {
    ArticSrchCall call(this);
    double idx = 0.0, bit = 0.0, mode = 0.0;
    int slot = 0;
    if (call.Num(m_pRulElmI1, &idx) && !srchnum::SlotIndex(idx, &slot)) call.Refuse(m_pRulElmI1);
    call.Num(m_pRulElmI2, &bit);
    call.Num(m_pRulElmI3, &mode);
    CArticRulDataVal* out = call.OutVal(m_pRulElmO1);
    const int32_t m = DoubleToLong(mode);
    if (call.Ok() && m != 0 && m != 1) return PutCount(call, out, 0);  // nothing at all, result 0
    // The bit number modulo 32 taken unsigned: -1 is bit 31, never a negative shift.
    const int b = int(uint32_t(DoubleToLong(bit)) % 32u);
    int n = 0;
    if (call.Ok() && RmvNoteInfoBit(m, slot, b, &n)) call.Fail();
    return PutCount(call, out, n);
}
