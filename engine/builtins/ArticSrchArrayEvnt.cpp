/*
 * Works on the rule program's event array one position at a time and provides the srcharray
 * helpers the other array built-ins share. Notes reads the array in index order and keeps only
 * note-ons. Append stores after the last used index, checking the whole run against kMaxRulIndex
 * before storing anything; AppendCount and AppendSize then write a count to the built-in's output.
 * GetArrayEvnt and PutArrayEvnt read and store single positions, and GetArrayEvnt prefers a note
 * held by the rule.
 */
#include "engine/builtins/ArticSrchArrayEvnt.h"

#include <algorithm>

#include "engine/builtins/ArticSrchCall.h"
#include "engine/rules/ArticRul.h"
#include "engine/rules/ArticRulUtil.h"
#include "platform/Numbers.h"

VX_IMPLEMENT_CLASS(CArticSrchGetArrayEvnt, CArticSrchEvnt);
VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvnt, CArticSrchEvnt);
VX_IMPLEMENT_CLASS(CArticSrchPutArrayEvntType, CArticSrchPutArrayEvnt);

namespace srcharray {

std::vector<CArticWrkEvnt*> Notes(const CArticRul* rul) {
    std::vector<CArticWrkEvnt*> notes;
    Notes(rul, &notes);
    return notes;
}

void Notes(const CArticRul* rul, std::vector<CArticWrkEvnt*>* notes) {
    notes->clear();
    CArticRulDataEvntArray* array = rul ? rul->GetRulDataEvntArray() : nullptr;
    if (!array) return;
    for (int i = 0; i < array->GetSize(); ++i) {
        CArticRulDataEvnt* elm = array->GetAt(i);
        // Each element gives its event 0. Empty positions and non-notes are skipped, so positions
        // in the result need not match array indexes.
        CArticWrkEvnt* note = elm ? elm->GetEvnt(0) : nullptr;
        if (IsNote(note)) notes->push_back(note);
    }
}

// The tail index plus one: a tail of 4 gives 5, and no rule program gives 0.
int Size(const CArticRul* rul) { return rul ? rul->GetTailElmNoRulDataEvnt() + 1 : 0; }

namespace {

// Stores count events after the last note: each(store) hands them to store
// in order (store returns false on a refusal, ending the walk).
template <class Each>
int AppendEach(CArticRul* rul, int count, CArticWrkEvnt* head, Each each) {
    // No program gives -1; a count of 0 gives 0 without touching the array.
    if (!rul) return -1;
    if (count == 0) return 0;
    // Computed in 64 bits so a tail near the top cannot wrap. A tail of 9 with 3 events gives
    // indexes 10 to 12.
    const int64_t first = int64_t(rul->GetTailElmNoRulDataEvnt()) + 1;
    const int64_t last = first + count - 1;
    // All or nothing: an index past the limit is offered first, so that the
    // program refuses (and reports) it before anything is stored.
    if (last > int64_t(kMaxRulIndex)) {
        // The offered index is clamped to 32 bits, so it stays past the limit instead of wrapping
        // into range.
        rul->SetRulDataEvnt(ULONG(std::min<int64_t>(last, 0xFFFFFFFF)), head);
        return -1;
    }
    int stored = 0;
    bool refused = false;
    // Each event goes to first + stored; the first refusal stops the walk and gives -1.
    each([&](CArticWrkEvnt* note) {
        if (!rul->SetRulDataEvnt(ULONG(first + stored), note)) {
            refused = true;
            return false;
        }
        ++stored;
        return true;
    });
    return refused ? -1 : stored;
}

}  // namespace

int Append(CArticRul* rul, CArticWrkEvntList& list) {
    // The head is used only for the over-limit offer; an empty list returns 0 before that.
    return AppendEach(rul, list.GetCount(), list.IsEmpty() ? nullptr : list.GetHead(), [&](auto store) {
        for (POSITION p = list.GetHeadPosition(); p;)
            if (!store(list.GetNext(p))) return;
    });
}

int Append(CArticRul* rul, const std::vector<CArticWrkEvnt*>& notes) {
    if (!rul) return -1;
    if (notes.empty()) return 0;
    const int64_t first = int64_t(rul->GetTailElmNoRulDataEvnt()) + 1;
    const int64_t last = first + int64_t(notes.size()) - 1;
    // All or nothing: an index past the limit is offered first, so that the
    // program refuses (and reports) it before anything is stored.
    if (last > int64_t(kMaxRulIndex)) {
        rul->SetRulDataEvnt(ULONG(std::min<int64_t>(last, 0xFFFFFFFF)), notes.front());
        return -1;
    }
    const int count = int(notes.size());
    // The whole run is stored in one call, and anything short of count gives -1.
    const int stored = rul->SetRulDataEvntRun(ULONG(first), notes.data(), count);
    return stored == count ? stored : -1;
}

int Store(CArticRul* rul, const std::vector<CArticWrkEvnt*>& notes) {
    // With no program or no array, the result is 0 and nothing is stored.
    if (!rul || !rul->GetRulDataEvntArray()) return 0;
    return rul->FillRulDataEvnt(notes);
}

int AppendCount(CArticRul* rul, CArticWrkEvntList& list, CArticRulDataVal* out) {
    const int stored = Append(rul, list);
    if (stored < 0) return ArticSrchFail(out);
    ArticSrchPut(out, double(stored));
    return 0;
}

int AppendCount(CArticRul* rul, const std::vector<CArticWrkEvnt*>& notes, CArticRulDataVal* out) {
    const int stored = Append(rul, notes);
    if (stored < 0) return ArticSrchFail(out);
    ArticSrchPut(out, double(stored));
    return 0;
}

int AppendSize(CArticRul* rul, CArticWrkEvntList& list, CArticRulDataVal* out) {
    // The output is the length after the append: a tail of 9 plus 3 appended notes gives 13.
    if (Append(rul, list) < 0) return ArticSrchFail(out);
    ArticSrchPut(out, double(Size(rul)));
    return 0;
}

int AppendSize(CArticRul* rul, const std::vector<CArticWrkEvnt*>& notes, CArticRulDataVal* out) {
    if (Append(rul, notes) < 0) return ArticSrchFail(out);
    ArticSrchPut(out, double(Size(rul)));
    return 0;
}

}  // namespace srcharray

int CArticSrchGetArrayEvnt::Search() {
    ArticSrchCall call(this);
    double idx = 0.0;
    call.Num(m_pRulElmI1, &idx);
    CArticRulDataEvnt* out = call.OutEvnt(m_pRulElmO1);
    CArticWrkEvnt* note = nullptr;
    CArticRul* rul = call.Rul();
    if (call.Ok()) {
        // A negative index or no program fails without a report and gives no event.
        if (idx < 0.0 || !rul) {
            call.Fail();  // silently: no report
        } else if (idx < 4294967296.0 && !rul->HeldNoteAt(DoubleToULong(idx), &note)) {
            CArticRulDataEvnt* elm = rul->GetRulDataEvnt(DoubleToULong(idx));
            note = elm ? elm->GetEvnt(0) : nullptr;
        }
    }
    ArticSrchPut(out, note);
    return call.Result();
}

int CArticSrchPutArrayEvnt::PutAt(double idx, CArticWrkEvnt* note) {
    ArticSrchCall call(this);
    CArticRul* rul = call.Rul();
    if (!rul) return 1;
    ULONG index = 0;
    if (idx < 0.0) {
        // A negative idx means the position after the last note.
        index = ULONG(rul->GetTailElmNoRulDataEvnt() + 1);
    } else {
        // Beyond 32 bits the index stays out of reach instead of wrapping onto a small one.
        index = idx < 4294967296.0 ? DoubleToULong(idx) : 0xFFFFFFFFu;
    }
    return rul->SetRulDataEvnt(index, note) ? 0 : 1;
}

int CArticSrchPutArrayEvnt::Search() {
    ArticSrchCall call(this);
    double idx = 0.0;
    call.Num(m_pRulElmI1, &idx);
    CArticWrkEvnt* note = call.Evnt(m_pRulElmI2);
    // Any bad operand gives 1 without storing.
    return call.Ok() ? PutAt(idx, note) : 1;
}

int CArticSrchPutArrayEvntType::Search() {
    ArticSrchCall call(this);
    double sw = 0.0, idx = 0.0;
    call.Num(m_pRulElmI1, &sw);
    call.Num(m_pRulElmI2, &idx);
    CArticWrkEvnt* note = call.Evnt(m_pRulElmI3);
    if (!call.Ok()) return 1;
    // When sw is 0, the result is 0 and nothing is stored, but only after every operand has been
    // read successfully.
    return sw == 0.0 ? 0 : PutAt(idx, note);
}
