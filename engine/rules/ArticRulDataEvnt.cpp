/*
 * Holds a rule set's event variables and the arrays that keep event items or bare event numbers.
 * An event variable either holds a note directly or derives one from a base variable through a
 * relation code. A lookup runs GetEvnt, then DerivedEvnt, then BaseNote, then the base's GetEvnt,
 * with m_Resolving stopping a chain of bases that loops. When nothing is found and the flag asks
 * for it, the error flag of the set's current note is raised. CArticRulDataAry hands the items
 * that leave its slots to a spares pool for reuse, while CArticRulDataVAry deletes its number
 * items outright; both grow to an index through CArticRulUtil::GrowFor.
 */
#include "engine/rules/ArticRulDataEvnt.h"

#include "engine/rules/ArticRulText.h"

#include <new>
#include <set>

#include "engine/rules/ArticRul.h"
#include "engine/rules/ArticRulElm.h"
#include "engine/rules/ArticRulSet.h"
#include "engine/rules/ArticRulUtil.h"
#include "engine/work/ArticFngrInfo.h"
#include "engine/work/ArticWrkUtil.h"

VX_IMPLEMENT_CLASS(CArticRulDataEvnt, CArticRulData);
VX_IMPLEMENT_CLASS(CArticRulDataAry, CArticRulData);
VX_IMPLEMENT_CLASS(CArticRulDataVEvnt, CArticRulData);
VX_IMPLEMENT_CLASS(CArticRulDataVAry, CArticRulData);

using namespace rultext;

namespace {

// Wraps the joined items with their count, e.g. count 2 and ":w5, :w9" give "2{:w5, :w9}", and an
// empty list gives "0{}".
CString ListText(int count, const CString& items) {
    CString text;
    text.Format("%d{", count);
    return text + items + "}";
}

// The separator goes only before the second and later items, so the first number has no leading
// comma.
void AppendItem(CString& items, ULONG evntNo) {
    if (!items.IsEmpty()) items += ", ";
    items.AppendFormat(":w%u", evntNo);
}

}  // namespace

// ---- CArticRulDataEvnt

CArticRulDataEvnt::CArticRulDataEvnt(CArticRulSet* set, ULONG no, CArticWrkEvnt* note) : CArticRulData(set, no) {
    // With check 1 a note whose status is not a note-on is stored as null.
    SetEvnt(note, 1);
}

CArticRulDataEvnt::CArticRulDataEvnt(CArticRulSet* set, ULONG no, CArticRulDataEvnt* base, BYTE code)
    : CArticRulData(set, no) {
    // The base is not owned; the held note is cleared, so every lookup goes through the base.
    SetDataEvnt(base, code);
}

CArticRulDataEvnt& CArticRulDataEvnt::operator=(const CArticRulDataEvnt& src) {
    if (this == &src) return *this;
    // SetEvnt runs the note-on check and clears base and code, so the two lines after it must
    // restore them. The set and data number of the base class are not copied, so an array copy
    // keeps the element's own.
    SetEvnt(src.m_pEvnt, 1);
    m_pDataEvnt = src.m_pDataEvnt;
    m_DataType = src.m_DataType;
    return *this;
}

// Asks the base for its own note with the error flag on, so a base without a note raises the flag
// whatever flag this lookup got. Example: a derives from b and b from a; a's BaseNote sets
// a.m_Resolving and calls b.GetEvnt, which comes back to a.BaseNote, finds the guard set and
// returns null.
CArticWrkEvnt* CArticRulDataEvnt::BaseNote() {
    if (!m_pDataEvnt) return nullptr;
    if (m_Resolving) {
        // The chain of bases came back here: no note, and the line is reported.
        ReportRunErr(kSelfReference, "GetEvnt", Label("evnt"));
        return nullptr;
    }
    m_Resolving = true;
    CArticWrkEvnt* note = m_pDataEvnt->GetEvnt(1);
    // Cleared after the call so the next lookup is not taken for a loop.
    m_Resolving = false;
    return note;
}

// Used by the inline GetEvnt when a direct variable holds no note and the flag asks for an error.
CArticWrkEvnt* CArticRulDataEvnt::Missing() {
    SetErrInfo(1);
    return nullptr;
}

// Applies the variable's own relation code to the base's note: kElmEvnt keeps that note, and an
// unknown code gives null, which Finish turns into an error when flag is set.
CArticWrkEvnt* CArticRulDataEvnt::DerivedEvnt(int flag) {
    CArticWrkEvnt* note = BaseNote();
    if (note) {
        switch (m_DataType) {
            case kElmEvnt: break;
            case kElmNext: note = CArticWrkUtil::GetNextGenNote(note); break;
            case kElmPre: note = CArticWrkUtil::GetPrevGenNote(note); break;
            case kElmWrkNext: note = CArticWrkUtil::GetWrkNextNoteEvnt(note); break;
            case kElmWrkPre: note = CArticWrkUtil::GetWrkPrevNoteEvnt(note); break;
            case kElmAllNext: note = CArticWrkUtil::GetNextNoteEvnt(note); break;
            case kElmAllPre: note = CArticWrkUtil::GetPrevNoteEvnt(note); break;
            default: note = nullptr; break;
        }
    }
    return Finish(note, flag);
}

// A relation starts from the base's note for a derived variable: its own
// relation code is not applied first.
CArticWrkEvnt* CArticRulDataEvnt::Related(CArticWrkEvnt* (*step)(CArticWrkEvnt*), int flag) {
    // For a direct variable the step starts from the held note; for a derived one it starts from
    // the base's note. Example: a kElmNext variable over b steps once from b's note, not twice.
    CArticWrkEvnt* from = m_pDataEvnt ? BaseNote() : m_pEvnt;
    return Finish(from ? step(from) : nullptr, flag);
}

// Always looks up with the error flag on; 1 when a note was found, else 0.
int CArticRulDataEvnt::GetEvnt(CArticWrkEvnt** note) {
    CArticWrkEvnt* n = GetEvnt(1);
    if (note) *note = n;
    return n ? 1 : 0;
}

// Each expansion defines both forms of one relation getter; the out-parameter form always passes
// flag 1.
#define VX_RELATION_GETTERS(Name, Step)                                                     \
    CArticWrkEvnt* CArticRulDataEvnt::Name(int flag) { return Related(&CArticWrkUtil::Step, flag); } \
    int CArticRulDataEvnt::Name(CArticWrkEvnt** note) {                                     \
        CArticWrkEvnt* n = Name(1);                                                         \
        if (note) *note = n;                                                                \
        return n ? 1 : 0;                                                                   \
    }
VX_RELATION_GETTERS(GetNext, GetNextGenNote)
VX_RELATION_GETTERS(GetPrev, GetPrevGenNote)
VX_RELATION_GETTERS(GetWrkNext, GetWrkNextNoteEvnt)
VX_RELATION_GETTERS(GetWrkPrev, GetWrkPrevNoteEvnt)
VX_RELATION_GETTERS(GetAllNext, GetNextNoteEvnt)
VX_RELATION_GETTERS(GetAllPrev, GetPrevNoteEvnt)
#undef VX_RELATION_GETTERS

CArticWrkEvnt* CArticRulDataEvnt::GetRelation(BYTE code, int flag) {
    // An unknown code gives null without raising the error flag, even with flag set.
    switch (code) {
        case kElmEvnt: return GetEvnt(flag);
        case kElmNext: return GetNext(flag);
        case kElmPre: return GetPrev(flag);
        case kElmWrkNext: return GetWrkNext(flag);
        case kElmWrkPre: return GetWrkPrev(flag);
        case kElmAllNext: return GetAllNext(flag);
        case kElmAllPre: return GetAllPrev(flag);
        default: return nullptr;
    }
}

// seen stops a loop that never reaches this variable. Example: a→b→c→b visits b, c, then b again
// and returns false.
bool CArticRulDataEvnt::IsCyclic() const {
    std::set<const CArticRulDataEvnt*> seen;
    for (const CArticRulDataEvnt* v = m_pDataEvnt; v; v = v->m_pDataEvnt) {
        if (v == this) return true;
        if (!seen.insert(v).second) return false;  // a loop that does not pass here
    }
    return false;
}

// The member getters look up with flag 1, so a missing note raises the error flag and reads as 0.
INT64 CArticRulDataEvnt::GetTime() {
    CArticWrkEvnt* n = GetEvnt(1);
    return n ? n->GetTime() : 0;
}
INT64 CArticRulDataEvnt::GetGateTime() {
    CArticWrkEvnt* n = GetEvnt(1);
    return n ? n->GetGateTime() : 0;
}
BYTE CArticRulDataEvnt::GetNote() {
    CArticWrkEvnt* n = GetEvnt(1);
    return n ? n->GetPost1() : 0;
}
BYTE CArticRulDataEvnt::GetVelo() {
    CArticWrkEvnt* n = GetEvnt(1);
    return n ? n->GetPost2() : 0;
}

// A note without fingering info is reported under the variable's label and read as null. With no
// note at all, GetEvnt(1) has already raised the flag.
CArticWrkEvnt* CArticRulDataEvnt::FingeredNote() {
    CArticWrkEvnt* n = GetEvnt(1);
    if (n && !n->GetFngrInfo()) {
        SetErrStrInfo();
        return nullptr;
    }
    return n;
}
BYTE CArticRulDataEvnt::GetGen() {
    CArticWrkEvnt* n = FingeredNote();
    return n ? n->GetFngrInfo()->GetGen() : 0;
}
BYTE CArticRulDataEvnt::GetFng() {
    CArticWrkEvnt* n = FingeredNote();
    return n ? n->GetFngrInfo()->GetFng() : 0;
}
LONG CArticRulDataEvnt::GetPos() {
    CArticWrkEvnt* n = FingeredNote();
    return n ? n->GetFngrInfo()->GetPos() : 0;
}
signed char CArticRulDataEvnt::GetCho() {
    CArticWrkEvnt* n = FingeredNote();
    return n ? n->GetFngrInfo()->GetCho() : 0;
}
double CArticRulDataEvnt::GetProb(ULONG setNo) {
    CArticWrkEvnt* n = GetEvnt(1);
    return n ? n->GetProb(setNo) : 0.0;
}
LONG CArticRulDataEvnt::GetOut(ULONG setNo) {
    CArticWrkEvnt* n = GetEvnt(1);
    return n ? n->GetOut(setNo) : 0;
}

// Maps a missing note to kNoEvntNo.
ULONG CArticRulDataEvnt::NoOf(const CArticWrkEvnt* note) { return note ? note->GetEvntNo() : kNoEvntNo; }
ULONG CArticRulDataEvnt::GetWrkEvntNo(int flag) { return NoOf(GetEvnt(flag)); }
ULONG CArticRulDataEvnt::GetNextWrkEvntNo(int flag) { return NoOf(GetNext(flag)); }
ULONG CArticRulDataEvnt::GetPrevWrkEvntNo(int flag) { return NoOf(GetPrev(flag)); }
ULONG CArticRulDataEvnt::GetWrkNextWrkEvntNo(int flag) { return NoOf(GetWrkNext(flag)); }
ULONG CArticRulDataEvnt::GetWrkPrevWrkEvntNo(int flag) { return NoOf(GetWrkPrev(flag)); }
ULONG CArticRulDataEvnt::GetAllNextWrkEvntNo(int flag) { return NoOf(GetAllNext(flag)); }
ULONG CArticRulDataEvnt::GetAllPrevWrkEvntNo(int flag) { return NoOf(GetAllPrev(flag)); }

// Returns 1 even when there is no base.
int CArticRulDataEvnt::GetDataEvnt(CArticRulDataEvnt** base) const {
    if (base) *base = m_pDataEvnt;
    return 1;
}

// The flag lives on the note CurrentNote returns, keyed by the set's number, not on this
// variable's note.
LONG CArticRulDataEvnt::GetErrInfo() const {
    CArticRulSet* set = GetRulSet();
    CArticWrkEvnt* note = CurrentNote();
    return set && note ? note->GetErr(ULONG(set->GetSetNo())) : 0;
}

void CArticRulDataEvnt::SetErrInfo(LONG value) {
    CArticRulSet* set = GetRulSet();
    CArticWrkEvnt* note = CurrentNote();
    if (set && note) note->SetErr(ULONG(set->GetSetNo()), value);
}

// Without a set, nothing is reported and no flag is raised.
void CArticRulDataEvnt::SetErrStrInfo() {
    CArticRulSet* set = GetRulSet();
    if (!set) return;
    CString text = Label("evnt");
    set->SetErrInfo(&text);
    SetErrInfo(1);
}

void CArticRulDataEvnt::SetDataEvnt(CArticRulDataEvnt* base, BYTE code) {
    m_pEvnt = nullptr;
    m_pDataEvnt = base;
    m_DataType = code;
}

// Unlike the two-argument form, it keeps the current relation code.
void CArticRulDataEvnt::SetDataEvnt(CArticRulDataEvnt* base) {
    m_pEvnt = nullptr;
    m_pDataEvnt = base;
}

// ---- CArticRulDataAry

CArticRulDataAry::CArticRulDataAry(CArticRulSet* set, ULONG no) : CArticRulData(set, no) { NewRulDataEvntArray(); }

// The items are dropped into m_SpareItems here, and that member's destructor then deletes them.
CArticRulDataAry::~CArticRulDataAry() {
    DeleteRulDataEvntArray();
}

CArticRulDataEvntSpares::~CArticRulDataEvntSpares() {
    for (CArticRulDataEvnt* elm : m_Spares) delete elm;
}

// Null when allocation fails; callers leave the slot empty then.
CArticRulDataEvnt* CArticRulDataEvntSpares::Make(ULONG index) { return new (std::nothrow) CArticRulDataEvnt(nullptr, index); }

void CArticRulDataEvntSpares::DropAll(const CTypedPtrArray<CObArray, CArticRulDataEvnt*>& array) {
    const int size = array.GetSize();
#if !defined(__SANITIZE_ADDRESS__)
    try {
        // Reserving up front lets the Drop calls push without reallocating. A failed reservation
        // is swallowed, since Drop deletes any element it cannot keep.
        m_Spares.reserve(m_Spares.size() + size_t(size));
    } catch (...) {
        // Dropped one by one below: those that find no room are deleted.
    }
#endif
    for (int i = 0; i < size; ++i) Drop(array.GetAt(i));
}

// When src has no array this object keeps its contents. Otherwise the old items go to the spares
// and are taken back for the copies.
CArticRulDataAry& CArticRulDataAry::operator=(const CArticRulDataAry& src) {
    if (this == &src) return *this;
    if (src.m_pArray) {
        NewRulDataEvntArray();
        CopyRulDataEvntArray(src.m_pArray);
    }
    return *this;
}

void CArticRulDataAry::NewRulDataEvntArray() {
    DeleteRulDataEvntArray();
    // Can be null; the setters then return 0, and the getters return null or empty.
    m_pArray = new (std::nothrow) CArticRulDataEvntArray();
}

void CArticRulDataAry::DeleteRulDataEvntArray() {
    // Items are returned to the spares before the array holding them is deleted.
    ClearRulDataEvntArray();
    delete m_pArray;
    m_pArray = nullptr;
}

// Sizes the slots to match src. Each non-null item is copied into an element taken from the
// spares, numbered by its slot and without a set, while null slots and failed takes stay null.
void CArticRulDataAry::CopyRulDataEvntArray(const CArticRulDataEvntArray* src) {
    if (!src || !m_pArray || src == m_pArray) return;
    ClearRulDataEvntArray();
    m_pArray->SetSize(src->GetSize());
    for (int i = 0; i < src->GetSize(); ++i) {
        const CArticRulDataEvnt* item = src->GetAt(i);
        if (!item) continue;
        CArticRulDataEvnt* copy = m_SpareItems.Take(ULONG(i));
        if (!copy) continue;
        *copy = *item;
        m_pArray->SetAt(i, copy);
    }
}

void CArticRulDataAry::ClearRulDataEvntArray() {
    if (!m_pArray) return;
    // Items go to the spares rather than being deleted; RemoveAll then leaves the array with no
    // slots.
    for (int i = 0; i < m_pArray->GetSize(); ++i) m_SpareItems.Drop(m_pArray->GetAt(i));
    m_pArray->RemoveAll();
}

int CArticRulDataAry::GetDataEvnt(int index, CArticRulDataEvnt** item) const {
    CArticRulDataEvnt* found = GetDataEvnt(index);
    if (item) *item = found;
    return found ? 1 : 0;
}

CArticRulDataEvnt* CArticRulDataAry::GetDataEvnt(int index) const { return m_pArray ? m_pArray->GetAt(index) : nullptr; }

// Each item is looked up with the error flag on, and items without a note are skipped.
void CArticRulDataAry::GetEvntList(CArticWrkEvntList* list) {
    if (!list) return;
    list->RemoveAll();
    if (!m_pArray) return;
    for (int i = 0; i < m_pArray->GetSize(); ++i) {
        CArticRulDataEvnt* item = m_pArray->GetAt(i);
        if (CArticWrkEvnt* note = item ? item->GetEvnt(1) : nullptr) list->AddTail(note);
    }
}

// Example: slots holding notes 5, none and 9 give "2{:w5, :w9}".
CString CArticRulDataAry::GetData() {
    CString items;
    int count = 0;
    for (int i = 0; m_pArray && i < m_pArray->GetSize(); ++i) {
        CArticRulDataEvnt* item = m_pArray->GetAt(i);
        CArticWrkEvnt* note = item ? item->GetEvnt(1) : nullptr;
        if (!note) continue;
        AppendItem(items, note->GetEvntNo());
        ++count;
    }
    return ListText(count, items);
}

// Counts non-null slots, so an item holding no note still counts; GetSize also counts empty slots.
int CArticRulDataAry::GetCount() const {
    int count = 0;
    for (int i = 0; m_pArray && i < m_pArray->GetSize(); ++i)
        if (m_pArray->GetAt(i)) ++count;
    return count;
}

// A negative index or a failed grow is reported with the array's label. A null note empties the
// slot and drops its item into the spares. The note is stored without the note-on check (check 0).
int CArticRulDataAry::SetDataEvnt(int index, CArticWrkEvnt* note) {
    if (!m_pArray) return 0;
    if (index < 0 || !CArticRulUtil::GrowFor(*m_pArray, ULONG(index))) {
        ReportRunErr(kIndexOutOfRange, "SetDataEvnt", Label("ary"));
        return 0;
    }
    CArticRulDataEvnt* item = m_pArray->GetAt(index);
    if (!note) {
        m_pArray->SetAt(index, nullptr);
        m_SpareItems.Drop(item);
        return 1;
    }
    if (!item) {
        item = m_SpareItems.Take(ULONG(index));
        if (!item) return 0;
        m_pArray->SetAt(index, item);
    }
    item->SetEvnt(note, 0);
    return 1;
}

// The slot comes from the item's data number. On 1 the array owns the item; on 0 the caller still
// owns it, and out-of-range is not reported.
int CArticRulDataAry::SetDataEvnt(CArticRulDataEvnt* item) {
    if (!m_pArray || !item) return 0;
    const ULONG index = item->GetDataNo();
    if (!CArticRulUtil::GrowFor(*m_pArray, index)) return 0;
    if (m_pArray->GetAt(int(index))) return 0;
    m_pArray->SetAt(int(index), item);
    return 1;
}

// ---- CArticRulDataVAry

CArticRulDataVAry::CArticRulDataVAry(CArticRulSet* set, ULONG no) : CArticRulData(set, no) { NewRulDataVEvntArray(); }

// Number items are deleted outright; there is no spares pool here.
CArticRulDataVAry::~CArticRulDataVAry() { DeleteRulDataVEvntArray(); }

CArticRulDataVAry& CArticRulDataVAry::operator=(const CArticRulDataVAry& src) {
    if (this == &src) return *this;
    if (src.m_pArray) {
        NewRulDataVEvntArray();
        CopyRulDataVEvntArray(src.m_pArray);
    }
    return *this;
}

void CArticRulDataVAry::NewRulDataVEvntArray() {
    DeleteRulDataVEvntArray();
    m_pArray = new (std::nothrow) CArticRulDataVEvntArray();
}

void CArticRulDataVAry::DeleteRulDataVEvntArray() {
    ClearRulDataVEvntArray();
    delete m_pArray;
    m_pArray = nullptr;
}

void CArticRulDataVAry::CopyRulDataVEvntArray(const CArticRulDataVEvntArray* src) {
    if (!src || !m_pArray || src == m_pArray) return;
    ClearRulDataVEvntArray();
    m_pArray->SetSize(src->GetSize());
    for (int i = 0; i < src->GetSize(); ++i) {
        const CArticRulDataVEvnt* item = src->GetAt(i);
        if (!item) continue;
        // Only the event number is copied; the new item is numbered by its slot and has no set.
        auto* copy = new (std::nothrow) CArticRulDataVEvnt(nullptr, ULONG(i));
        if (!copy) continue;
        *copy = *item;
        m_pArray->SetAt(i, copy);
    }
}

void CArticRulDataVAry::ClearRulDataVEvntArray() {
    if (!m_pArray) return;
    for (int i = 0; i < m_pArray->GetSize(); ++i) delete m_pArray->GetAt(i);
    m_pArray->RemoveAll();
}

int CArticRulDataVAry::GetDataEvnt(int index, CArticRulDataVEvnt** item) const {
    CArticRulDataVEvnt* found = GetDataEvnt(index);
    if (item) *item = found;
    return found ? 1 : 0;
}

CArticRulDataVEvnt* CArticRulDataVAry::GetDataEvnt(int index) const {
    return m_pArray ? m_pArray->GetAt(index) : nullptr;
}

// Items holding kNoEvntNo count as empty and are skipped.
CString CArticRulDataVAry::GetData() const {
    CString items;
    int count = 0;
    for (int i = 0; m_pArray && i < m_pArray->GetSize(); ++i) {
        const CArticRulDataVEvnt* item = m_pArray->GetAt(i);
        if (!item || item->GetEvntNo() == kNoEvntNo) continue;
        AppendItem(items, item->GetEvntNo());
        ++count;
    }
    return ListText(count, items);
}

int CArticRulDataVAry::SetDataEvnt(int index, ULONG evntNo) {
    if (!m_pArray) return 0;
    if (index < 0 || !CArticRulUtil::GrowFor(*m_pArray, ULONG(index))) {
        ReportRunErr(kIndexOutOfRange, "SetDataEvnt", Label("vary"));
        return 0;
    }
    CArticRulDataVEvnt* item = m_pArray->GetAt(index);
    // kNoEvntNo deletes the item and empties the slot.
    if (evntNo == kNoEvntNo) {
        delete item;
        m_pArray->SetAt(index, nullptr);
        return 1;
    }
    if (!item) {
        item = new (std::nothrow) CArticRulDataVEvnt(nullptr, ULONG(index));
        if (!item) return 0;
        m_pArray->SetAt(index, item);
    }
    item->SetEvntNo(evntNo);
    return 1;
}

int CArticRulDataVAry::SetDataEvnt(CArticRulDataVEvnt* item) {
    if (!m_pArray || !item) return 0;
    const ULONG index = item->GetDataNo();
    if (!CArticRulUtil::GrowFor(*m_pArray, index)) return 0;
    if (m_pArray->GetAt(int(index))) return 0;
    m_pArray->SetAt(int(index), item);
    return 1;
}

// Example: count 3 fills slots 0, 1 and 2. A slot stays as it was when no free number comes back,
// and slots from count up are left untouched.
void CArticRulDataVAry::SetData(int count) {
    for (int i = 0; i < count; ++i) {
        ULONG no = GetFreeEvntNo();
        if (no != kNoEvntNo) SetDataEvnt(i, no);
    }
}

// Walks from the set to its rule and on to that rule's rule; any missing link gives kNoEvntNo.
ULONG CArticRulDataVAry::GetFreeEvntNo() const {
    CArticRulSet* set = GetRulSet();
    CArticRul* program = set ? set->GetRul() : nullptr;
    CArticRul* main = program ? program->GetRul() : nullptr;
    return main ? main->GetFreeEvntNo() : kNoEvntNo;
}

// A missing note still returns true with 0, after GetEvnt(1) has raised the error flag. For an
// unknown code *value is left untouched.
bool CArticRulDataEvnt::ReadMember(BYTE code, ULONG setNo, double* value) {
    switch (code) {
        case kElmTime: *value = double(GetTime()); return true;
        case kElmDur: *value = double(GetGateTime()); return true;
        case kElmKey: *value = GetNote(); return true;
        case kElmVelo: *value = GetVelo(); return true;
        case kElmGen: *value = GetGen(); return true;
        case kElmFng: *value = GetFng(); return true;
        case kElmPos: *value = GetPos(); return true;
        case kElmCho: *value = GetCho(); return true;
        case kElmProb: *value = GetProb(setNo); return true;
        case kElmCre: *value = GetOut(setNo); return true;
        default: return false;
    }
}
