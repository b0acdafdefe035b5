/*
 * Holds a loaded rule program: the init blocks, the list of rule sets, the list of subroutines, an
 * array of numbered double globals, and an array of rule-data slots that bind numbered positions
 * to work events. The constructor makes every container with nothrow new, so any of them may be
 * null, and each accessor checks for that before use. Slot elements are taken from and returned to
 * a spare pool (m_SpareElms). While a group is held (m_Held), the array stays empty. Most array
 * accessors call Settle before touching it. Errors are recorded through CArticErr and shown in a
 * modal dialog.
 */
#include "engine/rules/ArticRul.h"

#include <new>

#include "services/ArticErr.h"
#include "engine/rules/ArticRulInit.h"
#include "engine/rules/ArticRulSet.h"
#include "engine/rules/ArticRulSub.h"
#include "engine/rules/ArticRulText.h"
#include "engine/rules/ArticRulUtil.h"
#include "engine/work/ArticWrk.h"

VX_IMPLEMENT_CLASS(CArticRul, CObject);

namespace {

// GetFreeEvntNo returns this when there is no work model to number from.
constexpr ULONG kNoFreeEvntNo = 2147483647;

// True only when the slot exists and holds an event under the given flag.
bool HasNote(CArticRulDataEvnt* elm, int flag) { return elm && elm->GetEvnt(flag); }

// The out form of a lookup: *out gets what was found (possibly null); 1 when
// something was found.
template <class T>
int Deliver(T* found, T** out) {
    // *out is written even when nothing is found, so the caller's pointer is cleared to null
    // instead of keeping an old value.
    if (out) *out = found;
    return found ? 1 : 0;
}

// Walks a list from the head: the item at index, or null.
template <class L>
auto ItemAt(const L* list, int index) -> decltype(list->GetHead()) {
    if (!list) return nullptr;
    // An index past the end of the list gives null, not a failure.
    POSITION p = list->FindIndex(index);
    return p ? list->GetAt(p) : nullptr;
}

}  // namespace

CArticRul::CArticRul(CArticWrk* wrk, CKPSManager* editor) : m_pWrk(wrk), m_pCEditor(editor) {
    // Each New* helper deletes what it replaces, so the constructor and any later call share the
    // same code path.
    NewRulInit();
    NewRulSetList();
    NewRulSubList();
    NewGlobalArray();
    NewRulDataEvntArray();
}

CArticRul::~CArticRul() {
    DeleteRulInit();
    DeleteRulSetList();
    DeleteRulSubList();
    DeleteGlobalArray();
    DeleteRulDataEvntArray();
}

// ---- Members

void CArticRul::NewRulSetList() {
    // Deleting first lets a repeated call replace the list without leaking the old one.
    DeleteRulSetList();
    m_pRulSetList = new (std::nothrow) CArticRulSetList(10);
}
void CArticRul::NewRulSubList() {
    DeleteRulSubList();
    m_pRulSubList = new (std::nothrow) CArticRulSubList(10);
}
void CArticRul::NewRulInit() {
    DeleteRulInit();
    // Each init block gets a back pointer to this program.
    for (CArticRulInit*& init : m_pInit) init = new (std::nothrow) CArticRulInit(this);
}
void CArticRul::NewGlobalArray() {
    DeleteGlobalArray();
    m_pGlobalArray = new (std::nothrow) CArticGlobalArray();
}
void CArticRul::NewRulDataEvntArray() {
    DeleteRulDataEvntArray();
    m_pRulDataEvntArray = new (std::nothrow) CArticRulDataEvntArray();
}

void CArticRul::DeleteRulSetList() {
    // The list owns its sets, so ClearRulSetList deletes them before the container itself goes.
    ClearRulSetList();
    delete m_pRulSetList;
    m_pRulSetList = nullptr;
}
void CArticRul::DeleteRulSubList() {
    ClearRulSubList();
    delete m_pRulSubList;
    m_pRulSubList = nullptr;
}
void CArticRul::DeleteRulInit() {
    for (CArticRulInit*& init : m_pInit) {
        delete init;
        init = nullptr;
    }
}
void CArticRul::DeleteGlobalArray() {
    ClearGlobalArray();
    delete m_pGlobalArray;
    m_pGlobalArray = nullptr;
}
void CArticRul::DeleteRulDataEvntArray() {
    ClearRulDataEvntArray();
    delete m_pRulDataEvntArray;
    m_pRulDataEvntArray = nullptr;
}

// Unlike the destructor, this resets the run counters and empties every container but keeps each
// one allocated.
void CArticRul::Clear() {
    m_ProcNestFlag = 0;
    m_ProcNest = 0;
    m_Direction = 0;
    m_EvntCount = 0;
    ClearRulInit();
    ClearRulSetList();
    ClearRulSubList();
    ClearGlobalArray();
    ClearRulDataEvntArray();
}

void CArticRul::ClearRulSetList() {
    if (!m_pRulSetList) return;
    // Each set is deleted before the nodes are removed, because the list holds the only owning
    // pointers.
    for (POSITION p = m_pRulSetList->GetHeadPosition(); p;) delete m_pRulSetList->GetNext(p);
    m_pRulSetList->RemoveAll();
}
void CArticRul::ClearRulSubList() {
    if (!m_pRulSubList) return;
    for (POSITION p = m_pRulSubList->GetHeadPosition(); p;) delete m_pRulSubList->GetNext(p);
    m_pRulSubList->RemoveAll();
}
void CArticRul::ClearRulInit() {
    for (CArticRulInit* init : m_pInit)
        if (init) init->Clear();
}
void CArticRul::ClearGlobalArray() {
    if (m_pGlobalArray) m_pGlobalArray->clear();
}
void CArticRul::ClearRulDataEvntArray() {
    // The held group is dropped before the elements go back to the spares, so nothing refers to
    // them afterwards.
    m_Held = HeldGroup{};
    if (!m_pRulDataEvntArray) return;
    // Elements are returned to the spare pool for reuse instead of being deleted.
    m_SpareElms.DropAll(*m_pRulDataEvntArray);
    m_pRulDataEvntArray->RemoveAll();
}

void CArticRul::CopyRulSetList(const CArticRulSetList* src) {
    // The self-copy guard is needed because clearing first would destroy the source.
    if (!src || !m_pRulSetList || src == m_pRulSetList) return;
    ClearRulSetList();
    for (POSITION p = src->GetHeadPosition(); p;) {
        const CArticRulSet* from = src->GetNext(p);
        if (!from) continue;
        // Each copy is bound to this program and its work model before the source's contents are
        // assigned; a failed allocation skips that set, so the copy can come out shorter than the
        // source.
        auto* copy = new (std::nothrow) CArticRulSet(this, m_pWrk);
        if (!copy) continue;
        *copy = *from;
        m_pRulSetList->AddTail(copy);
    }
}

void CArticRul::CopyRulSubList(const CArticRulSubList* src) {
    if (!src || !m_pRulSubList || src == m_pRulSubList) return;
    ClearRulSubList();
    for (POSITION p = src->GetHeadPosition(); p;) {
        const CArticRulSub* from = src->GetNext(p);
        if (!from) continue;
        auto* copy = new (std::nothrow) CArticRulSub(this, m_pWrk);
        if (!copy) continue;
        *copy = *from;
        m_pRulSubList->AddTail(copy);
    }
}

void CArticRul::CopyGlobalArray(const CArticGlobalArray* src) {
    if (!src || !m_pGlobalArray || src == m_pGlobalArray) return;
    // If the assignment throws, the globals are emptied instead of keeping whatever the failed
    // copy left.
    try {
        *m_pGlobalArray = *src;
    } catch (...) {
        ClearGlobalArray();
    }
}

void CArticRul::CopyRulDataEvntArray(const CArticRulDataEvntArray* src) {
    if (!src || !m_pRulDataEvntArray || src == m_pRulDataEvntArray) return;
    ClearRulDataEvntArray();
    // Sizing first keeps each copy at its source index; source slots that are null stay null.
    m_pRulDataEvntArray->SetSize(src->GetSize());
    for (int i = 0; i < src->GetSize(); ++i) {
        const CArticRulDataEvnt* item = src->GetAt(i);
        if (!item) continue;
        // The spare handed out is numbered for its slot and then overwritten by the source's
        // contents.
        CArticRulDataEvnt* copy = m_SpareElms.Take(ULONG(i));
        if (!copy) continue;
        *copy = *item;
        m_pRulDataEvntArray->SetAt(i, copy);
    }
}

void CArticRul::DispErrMsg(const CString& caption, const CString& message, const CString& function,
                           const CString& detail) {
    // The error is recorded first so that Get returns the formatted text the dialog shows; the
    // detail is then recorded again on its own as a detail entry.
    CArticErr::Set(message, "CArticRul", function, detail);
    CString text;
    CArticErr::Get(text);
    CArticErr::DoModalErrDlg(caption + "\r" + text, 0x10);
    if (!detail.IsEmpty()) CArticErr::Set(kArticErrKindDetail, detail, "CArticRul", function, CString());
}

void CArticRul::ReportIndex(const char* function, ULONG index) {
    CString detail;
    // The refused index is formatted into the detail text that goes with the index-out-of-range
    // message.
    detail.Format("配列番号 = %u", index);
    DispErrMsg(rultext::kRunCaption, rultext::kIndexOutOfRange, function, detail);
}

// ---- Fields

int CArticRul::GetWrk(CArticWrk** wrk) const {
    if (wrk) *wrk = m_pWrk;
    // These field getters always return 1 and fill the out pointer only when it is non-null.
    return 1;
}
int CArticRul::GetRul(CArticRul** rul) const {
    if (rul) *rul = m_pRul;
    return 1;
}
int CArticRul::GetCEditor(CKPSManager** editor) const {
    if (editor) *editor = m_pCEditor;
    return 1;
}

void CArticRul::GetClassNameA(CString* name) const {
    if (name) *name = GetClassNameA();
}

// ---- Globals

double CArticRul::GetGlobal(ULONG index) const {
    // Reads past the end give 0.0 rather than failing, so a global that was never set reads as
    // zero.
    if (!m_pGlobalArray || index >= m_pGlobalArray->size()) return 0.0;
    return (*m_pGlobalArray)[index];
}

int CArticRul::SetGlobal(ULONG index, double value) {
    if (!m_pGlobalArray) return 0;
    // An index above kMaxRulIndex is reported in a dialog and refused with 0, and the array is
    // left unchanged.
    if (index > kMaxRulIndex) {
        ReportIndex("SetGlobal", index);
        return 0;
    }
    if (index >= m_pGlobalArray->size()) {
        // Grows in the same steps as the program's other numbered tables.
        try {
            // New entries are filled with 0.0. If the resize throws, the function returns 0 and
            // the value is not stored.
            m_pGlobalArray->resize(size_t(CArticRulUtil::GrownSize(int(m_pGlobalArray->size()), index)), 0.0);
        } catch (...) {
            return 0;
        }
    }
    (*m_pGlobalArray)[index] = value;
    return 1;
}

// ---- Rule-data event array

CArticRulDataEvnt* CArticRul::GetRulDataEvnt(ULONG index) const {
    Settle();
    // Widening to 64 bits keeps a large unsigned index from turning negative when compared against
    // the int size.
    if (!m_pRulDataEvntArray || int64_t(index) >= m_pRulDataEvntArray->GetSize()) return nullptr;
    return m_pRulDataEvntArray->GetAt(int(index));
}

int CArticRul::GetRulDataEvntAll(CArticWrkEvntList* list) const {
    Settle();
    if (!m_pRulDataEvntArray || !list) return 1;
    int added = 0;
    for (int i = 0; i < m_pRulDataEvntArray->GetSize(); ++i) {
        CArticRulDataEvnt* elm = m_pRulDataEvntArray->GetAt(i);
        // Only slots holding an event under flag 0 are listed.
        if (CArticWrkEvnt* note = elm ? elm->GetEvnt(0) : nullptr) {
            list->AddTail(note);
            ++added;
        }
    }
    // Unlike the other getters, this returns 0 when it added at least one note and 1 when it added
    // none.
    return added ? 0 : 1;
}

int CArticRul::GetTailElmNoRulDataEvnt() const {
    // While a group is held, the last index is its note count minus one. Otherwise the array is
    // scanned from the end for the last slot with an event under flag 1, and -1 means there is
    // none.
    if (m_Held.group) return HeldNoteCount() - 1;
    if (!m_pRulDataEvntArray) return -1;
    for (int i = m_pRulDataEvntArray->GetSize() - 1; i >= 0; --i)
        if (HasNote(m_pRulDataEvntArray->GetAt(i), 1)) return i;
    return -1;
}

CArticRulDataEvntArray* CArticRul::GetRulDataEvntArray() const {
    Settle();
    return m_pRulDataEvntArray;
}

int CArticRul::GetRulDataEvntArray(CArticRulDataEvntArray** array) const {
    Settle();
    if (array) *array = m_pRulDataEvntArray;
    return 1;
}

int CArticRul::SetRulDataEvnt(ULONG index, CArticWrkEvnt* note) {
    Settle();
    if (!m_pRulDataEvntArray) return 0;
    // When GrowFor cannot reach the index, the index is reported and nothing is stored.
    if (!CArticRulUtil::GrowFor(*m_pRulDataEvntArray, index)) {
        ReportIndex("SetRulDataEvnt", index);
        return 0;
    }
    const int i = int(index);
    CArticRulDataEvnt* elm = m_pRulDataEvntArray->GetAt(i);
    // A null note empties the slot and sends its element back to the spares.
    if (!note) {
        m_pRulDataEvntArray->SetAt(i, nullptr);
        m_SpareElms.Drop(elm);
        return 1;
    }
    if (!elm) {
        elm = m_SpareElms.Take(index);
        if (!elm) return 0;
        m_pRulDataEvntArray->SetAt(i, elm);
    }
    // The qualified call runs the CArticRulDataEvnt version directly and bypasses any override.
    elm->CArticRulDataEvnt::SetEvnt(note, 1);
    return 1;
}

int CArticRul::SetRulDataEvntRun(ULONG first, CArticWrkEvnt* const* notes, int count) {
    Settle();
    if (!m_pRulDataEvntArray || count <= 0) return 0;
    // Computed in 64 bits so that a first index near the top plus the count cannot wrap.
    const int64_t last = int64_t(first) + count - 1;
    if (last > int64_t(kMaxRulIndex)) {
        // The store that is refused reports its index.
        for (int i = 0; i < count; ++i)
            if (!SetRulDataEvnt(ULONG(first + ULONG(i)), notes[i])) return i;
        return count;
    }
    CArticRulDataEvntArray& array = *m_pRulDataEvntArray;
    // The stores grow the array in steps as they pass its end; the size the
    // first store leaves is grown by the last one's step.
    const int before = array.GetSize();
    // Growing in two steps reproduces the size that count separate stores would leave the array
    // at.
    const int atFirst = CArticRulUtil::GrownSize(before, first);
    array.SetSize(CArticRulUtil::GrownSize(atFirst, ULONG(last)));
    for (int i = 0; i < count; ++i) {
        const int at = int(first) + i;
        CArticRulDataEvnt* elm = array.GetAt(at);
        if (!notes[i]) {
            array.SetAt(at, nullptr);
            m_SpareElms.Drop(elm);
            continue;
        }
        if (!elm) {
            elm = m_SpareElms.Take(ULONG(at));
            if (!elm) {
                // As far as the refused store grew it (only empty slots go).
                array.SetSize(CArticRulUtil::GrownSize(atFirst, ULONG(at)));
                return i;
            }
            array.SetAt(at, elm);
        }
        elm->CArticRulDataEvnt::SetEvnt(notes[i], 1);
    }
    return count;
}

int CArticRul::SetRulDataEvnt(ULONG index, const CArticRulDataEvnt* src) {
    Settle();
    if (!m_pRulDataEvntArray) return 0;
    if (!CArticRulUtil::GrowFor(*m_pRulDataEvntArray, index)) {
        ReportIndex("SetRulDataEvnt", index);
        return 0;
    }
    const int i = int(index);
    CArticRulDataEvnt* elm = m_pRulDataEvntArray->GetAt(i);
    if (!src) {
        m_pRulDataEvntArray->SetAt(i, nullptr);
        m_SpareElms.Drop(elm);
        return 1;
    }
    if (!elm) {
        elm = m_SpareElms.Take(index);
        if (!elm) return 0;
        m_pRulDataEvntArray->SetAt(i, elm);
    }
    // The guard skips self-assignment when src is already this slot's element.
    if (elm != src) *elm = *src;
    return 1;
}

int CArticRul::FillRulDataEvnt(const std::vector<CArticWrkEvnt*>& notes) {
    m_Held = HeldGroup{};  // replaced whole (the array itself is empty while a group is held)
    if (!m_pRulDataEvntArray) return 0;
    const int count = int(notes.size());
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the elements leave and come back the long way,
    // so that a pointer kept to one still shows.
    if (notes.size() <= size_t(kMaxRulIndex) + 1) {
        CArticRulDataEvntArray& array = *m_pRulDataEvntArray;
        // Elements beyond the new count go back to the spares before the array shrinks.
        for (int i = count; i < array.GetSize(); ++i) m_SpareElms.Drop(array.GetAt(i));
        array.SetSize(count);
        for (int i = 0; i < count; ++i) {
            CArticRulDataEvnt* elm = array.GetAt(i);
            if (!notes[size_t(i)]) {
                array.SetAt(i, nullptr);
                m_SpareElms.Drop(elm);
                continue;
            }
            if (elm) {
                // Just as the spares hand one out.
                elm->CArticRulDataEvnt::SetRulSet(nullptr);
                elm->CArticRulDataEvnt::SetDataNo(ULONG(i));
            } else {
                elm = m_SpareElms.Take(ULONG(i));
                // A failed Take leaves the slot null and moves on; the return value still counts
                // it.
                if (!elm) continue;
                array.SetAt(i, elm);
            }
            elm->CArticRulDataEvnt::SetEvnt(notes[size_t(i)], 1);
        }
        return count;
    }
#endif
    // This path runs when there are more notes than the index limit allows, so each store past the
    // limit is reported.
    ClearRulDataEvntArray();
    m_pRulDataEvntArray->SetSize(count);
    for (int i = 0; i < count; ++i) SetRulDataEvnt(ULONG(i), notes[size_t(i)]);
    return count;
}

ULONG CArticRul::GetFreeEvntNo() {
    if (!m_pWrk) return kNoFreeEvntNo;
    // Each call hands out a new number: the work model's free number plus a counter that rises by
    // one per call and is reset by Clear. If the free number stays 100, calls give 100, 101, 102.
    return m_pWrk->GetFreeEvntNo() + m_EvntCount++;
}

// ---- The set list

int CArticRul::RemoveRulSetNo(int setNo) {
    if (!m_pRulSetList) return 1;
    // The return value only tells whether a null entry was passed before the match, or anywhere in
    // the list when nothing matched; it does not tell whether a set was removed.
    int passedEmpty = 0;
    for (POSITION p = m_pRulSetList->GetHeadPosition(); p;) {
        POSITION at = p;
        CArticRulSet* set = m_pRulSetList->GetNext(p);
        if (!set) {
            passedEmpty = 1;
            continue;
        }
        if (set->GetSetNo() == setNo) {
            // Only the first set with that number is removed and deleted.
            m_pRulSetList->RemoveAt(at);
            delete set;
            return passedEmpty;
        }
    }
    return passedEmpty;
}

// A missing list counts as empty and yields null positions.
int CArticRul::GetCount() const { return m_pRulSetList ? m_pRulSetList->GetCount() : 0; }
POSITION CArticRul::GetHeadPos() const { return m_pRulSetList ? m_pRulSetList->GetHeadPosition() : nullptr; }
POSITION CArticRul::GetTailPos() const { return m_pRulSetList ? m_pRulSetList->GetTailPosition() : nullptr; }
POSITION CArticRul::GetPos(int index) const { return m_pRulSetList ? m_pRulSetList->FindIndex(index) : nullptr; }

// Deliver returns 1 only when a set was found; pos moves on either way.
int CArticRul::GetNext(POSITION& pos, CArticRulSet** set) const { return Deliver(GetNext(pos), set); }
CArticRulSet* CArticRul::GetNext(POSITION& pos) const {
    return m_pRulSetList && pos ? m_pRulSetList->GetNext(pos) : nullptr;
}
int CArticRul::GetPrev(POSITION& pos, CArticRulSet** set) const { return Deliver(GetPrev(pos), set); }
CArticRulSet* CArticRul::GetPrev(POSITION& pos) const {
    return m_pRulSetList && pos ? m_pRulSetList->GetPrev(pos) : nullptr;
}
int CArticRul::Get(int index, CArticRulSet** set) const { return Deliver(Get(index), set); }
int CArticRul::Get(POSITION pos, CArticRulSet** set) const { return Deliver(Get(pos), set); }
// Lookup by index walks from the head, so its cost grows with the index.
CArticRulSet* CArticRul::Get(int index) const { return ItemAt(m_pRulSetList, index); }
CArticRulSet* CArticRul::Get(POSITION pos) const { return m_pRulSetList && pos ? m_pRulSetList->GetAt(pos) : nullptr; }

int CArticRul::GetBySetNo(int setNo, CArticRulSet** set) const { return Deliver(GetBySetNo(setNo), set); }
// This is a linear search, and the first match wins when set numbers repeat.
CArticRulSet* CArticRul::GetBySetNo(int setNo) const {
    if (!m_pRulSetList) return nullptr;
    for (POSITION p = m_pRulSetList->GetHeadPosition(); p;) {
        CArticRulSet* s = m_pRulSetList->GetNext(p);
        if (s && s->GetSetNo() == setNo) return s;
    }
    return nullptr;
}
ULONG CArticRul::GetSetNo(int index) const {
    CArticRulSet* s = Get(index);
    // A missing index gives 0, which cannot be told apart from a set numbered 0.
    return s ? ULONG(s->GetSetNo()) : 0;
}
// Without a list the set is not stored and null is returned.
POSITION CArticRul::AddHead(CArticRulSet* set) { return m_pRulSetList ? m_pRulSetList->AddHead(set) : nullptr; }
POSITION CArticRul::AddTail(CArticRulSet* set) { return m_pRulSetList ? m_pRulSetList->AddTail(set) : nullptr; }

// ---- The subroutine list

int CArticRul::GetSubCount() const { return m_pRulSubList ? m_pRulSubList->GetCount() : 0; }
POSITION CArticRul::GetSubHeadPos() const { return m_pRulSubList ? m_pRulSubList->GetHeadPosition() : nullptr; }
POSITION CArticRul::GetSubTailPos() const { return m_pRulSubList ? m_pRulSubList->GetTailPosition() : nullptr; }
POSITION CArticRul::GetSubPos(int index) const { return m_pRulSubList ? m_pRulSubList->FindIndex(index) : nullptr; }

int CArticRul::GetSubNext(POSITION& pos, CArticRulSub** sub) const { return Deliver(GetSubNext(pos), sub); }
CArticRulSub* CArticRul::GetSubNext(POSITION& pos) const {
    return m_pRulSubList && pos ? m_pRulSubList->GetNext(pos) : nullptr;
}
int CArticRul::GetSubPrev(POSITION& pos, CArticRulSub** sub) const { return Deliver(GetSubPrev(pos), sub); }
CArticRulSub* CArticRul::GetSubPrev(POSITION& pos) const {
    return m_pRulSubList && pos ? m_pRulSubList->GetPrev(pos) : nullptr;
}
int CArticRul::GetSub(int index, CArticRulSub** sub) const { return Deliver(GetSub(index), sub); }
int CArticRul::GetSub(POSITION pos, CArticRulSub** sub) const { return Deliver(GetSub(pos), sub); }
CArticRulSub* CArticRul::GetSub(int index) const { return ItemAt(m_pRulSubList, index); }
CArticRulSub* CArticRul::GetSub(POSITION pos) const { return m_pRulSubList && pos ? m_pRulSubList->GetAt(pos) : nullptr; }

int CArticRul::GetBySubNo(int subNo, CArticRulSub** sub) const { return Deliver(GetBySubNo(subNo), sub); }
// Like GetBySetNo, this is a linear search where the first match wins.
CArticRulSub* CArticRul::GetBySubNo(int subNo) const {
    if (!m_pRulSubList) return nullptr;
    for (POSITION p = m_pRulSubList->GetHeadPosition(); p;) {
        CArticRulSub* s = m_pRulSubList->GetNext(p);
        if (s && s->GetSubNo() == subNo) return s;
    }
    return nullptr;
}
ULONG CArticRul::GetSubNo(int index) const {
    CArticRulSub* s = GetSub(index);
    return s ? ULONG(s->GetSubNo()) : 0;
}
POSITION CArticRul::AddSubHead(CArticRulSub* sub) { return m_pRulSubList ? m_pRulSubList->AddHead(sub) : nullptr; }
POSITION CArticRul::AddSubTail(CArticRulSub* sub) { return m_pRulSubList ? m_pRulSubList->AddTail(sub) : nullptr; }

// ---- Init blocks

int CArticRul::GetInit(int index, CArticRulInit** init) const {
    // Unlike the other Get overloads, *init is left untouched when nothing is found.
    CArticRulInit* found = GetInit(index);
    if (!found) return 0;
    if (init) *init = found;
    return 1;
}

CArticRulInit* CArticRul::GetInit(int index) const {
    // The unsigned cast turns negative indexes into large ones, so only 0 and 1 pass.
    if (ULONG(index) > 1) return nullptr;
    return m_pInit[index];
}
