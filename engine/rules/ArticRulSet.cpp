/*
 * Implements a rule set's lifetime, its lookups and registration of variables, calls and
 * expression lines by number, and its error reporting. The constructor points each container
 * pointer at a member of m_Own, sizing the arrays on the way, then makes the four single
 * variables. Clear and the destructor empty the two lists before deleting the objects the arrays
 * own, because the lists only hold pointers into those arrays. Lookups and registration share the
 * Lookup and Register templates, keyed by each object's own number. Built-ins leave error text in
 * the set, and DispErrMsg reports it through CArticErr.
 */
#include "engine/rules/ArticRulSet.h"

#include <new>

#include "services/ArticErr.h"
#include "engine/rules/ArticRul.h"
#include "engine/rules/ArticRulUtil.h"
#include "engine/rules/ArticSrchEvnt.h"
#include "engine/rules/ArticSrchSubRoutine.h"

VX_IMPLEMENT_CLASS(CArticRulSet, CObject);

namespace {
// Every array starts with 20 empty slots, so numbers 0 to 19 are looked up without growing;
// Register grows the array for larger numbers.
constexpr int kInitialSlots = 20;

// Sizes the array and returns its address so one initializer both prepares the container and sets
// the pointer member; this works because m_Own is declared before the pointer members and is built
// first.
template <class A>
A* Sized(A& array) {
    array.SetSize(kInitialSlots);
    return &array;
}
}  // namespace

CArticRulSet::CArticRulSet(CArticRul* rul, CArticWrk* wrk)
    : m_pRul(rul),
      m_pWrk(wrk),
      m_pName(new CString()),
      m_pDataEvntArray(Sized(m_Own.dataEvnt)),
      m_pDataValArray(Sized(m_Own.dataVal)),
      m_pDataStrArray(Sized(m_Own.dataStr)),
      m_pDataAryArray(Sized(m_Own.dataAry)),
      m_pDataVAryArray(Sized(m_Own.dataVAry)),
      m_pSrchEvntArray(Sized(m_Own.srchEvnt)),
      m_pSubRoutineArray(Sized(m_Own.subRoutine)),
      m_pSrchEvntList(&m_Own.srchEvntList),
      m_pRulExpEvntArray(Sized(m_Own.rulExpEvnt)),
      m_pRulExpEvntList(&m_Own.rulExpEvntList),
      m_pErrInfo(new CString()) {
    // The single pointers start as nullptr, so the DeleteSingles inside NewSingles deletes nothing
    // on this first call.
    NewSingles();
}

CArticRulSet::~CArticRulSet() {
    // The calls and expression lines may read the variables while they go:
    // they are deleted first. The emptied arrays and lists go with the set.
    m_pSrchEvntList->RemoveAll();
    m_pRulExpEvntList->RemoveAll();
    DeleteItems(m_pSrchEvntArray);
    DeleteItems(m_pSubRoutineArray);
    DeleteItems(m_pRulExpEvntArray);
    DeleteItems(m_pDataEvntArray);
    DeleteItems(m_pDataValArray);
    DeleteItems(m_pDataStrArray);
    DeleteItems(m_pDataAryArray);
    DeleteItems(m_pDataVAryArray);
    // The singles go after the arrays; the owned name and error strings go last.
    DeleteSingles();
    delete m_pName;
    delete m_pErrInfo;
}

void CArticRulSet::NewSingles() {
    // Deleting the old singles first lets Clear renew them without leaking the previous ones.
    DeleteSingles();
    // With nothrow, a failed allocation leaves the pointer null; the getters then report it, for
    // example SetWrkEvnt and GetDataExv(double*) return 1.
    m_pDataEvnt = new (std::nothrow) CArticRulDataEvnt(this, 0);
    m_pDataVal = new (std::nothrow) CArticRulDataVal(this, 0);
    m_pDataExv = new (std::nothrow) CArticRulDataExv(this, 0);
    m_pDataSrchd = new (std::nothrow) CArticRulDataSrchd(this, 0);
}

void CArticRulSet::DeleteSingles() {
    delete m_pDataEvnt;
    delete m_pDataVal;
    delete m_pDataExv;
    delete m_pDataSrchd;
    m_pDataEvnt = nullptr;
    m_pDataVal = nullptr;
    m_pDataExv = nullptr;
    m_pDataSrchd = nullptr;
}

void CArticRulSet::Clear() {
    // m_HasExp and m_GroupDepth are not reset here.
    m_SetNo = -1;
    m_Direction = 0;
    m_Break = 0;
    m_SubCallCount = 0;
    m_ErrKind = 0;
    if (m_pName) m_pName->Empty();
    if (m_pErrInfo) m_pErrInfo->Empty();
    // The lists are emptied before the arrays delete their objects, so no list entry is left
    // pointing at a deleted call or line.
    if (m_pSrchEvntList) m_pSrchEvntList->RemoveAll();
    if (m_pRulExpEvntList) m_pRulExpEvntList->RemoveAll();
    DeleteItems(m_pSrchEvntArray);
    DeleteItems(m_pSubRoutineArray);
    DeleteItems(m_pRulExpEvntArray);
    DeleteItems(m_pDataEvntArray);
    DeleteItems(m_pDataValArray);
    DeleteItems(m_pDataStrArray);
    DeleteItems(m_pDataAryArray);
    DeleteItems(m_pDataVAryArray);
    NewSingles();
}

// Only the bound note is dropped; the variables stay registered at their numbers.
void CArticRulSet::ClearOnlyEvntOfDataEvntArray() {
    for (int i = 0; m_pDataEvntArray && i < m_pDataEvntArray->GetSize(); ++i)
        if (CArticRulDataEvnt* v = m_pDataEvntArray->GetAt(i)) v->SetEvnt(nullptr, 1);
}

void CArticRulSet::ClearOnlyEvntOfDataVAryArray() {
    for (int i = 0; m_pDataVAryArray && i < m_pDataVAryArray->GetSize(); ++i)
        if (CArticRulDataVAry* v = m_pDataVAryArray->GetAt(i)) v->ClearRulDataVEvntArray();
}

// Returns 1 even when no work model is set, so callers must check *wrk for null.
int CArticRulSet::GetWrk(CArticWrk** wrk) const {
    if (wrk) *wrk = m_pWrk;
    return 1;
}

CKPSManager* CArticRulSet::GetCEditor() const { return m_pRul ? m_pRul->GetCEditor() : nullptr; }

void CArticRulSet::SetName(const CString* name) {
    if (m_pName && name) *m_pName = *name;
}

// ---- Lookups

#define VX_SET_LOOKUP(Getter, Type, Array)                          \
    int CArticRulSet::Getter(int no, Type** var) const {            \
        Type* found = Lookup(Array, no);                            \
        if (var) *var = found;                                      \
        return found ? 1 : 0;                                       \
    }                                                               \
    Type* CArticRulSet::Getter(int no) const { return Lookup(Array, no); }
// Each use defines two overloads. For example, with 20 slots, GetDataVal(5, &v) on an empty slot
// sets v to null and returns 0; a number of 25 also gives null and never grows the array.
VX_SET_LOOKUP(GetDataEvnt, CArticRulDataEvnt, m_pDataEvntArray)
VX_SET_LOOKUP(GetDataVal, CArticRulDataVal, m_pDataValArray)
VX_SET_LOOKUP(GetDataStr, CArticRulDataStr, m_pDataStrArray)
VX_SET_LOOKUP(GetDataAry, CArticRulDataAry, m_pDataAryArray)
VX_SET_LOOKUP(GetDataVAry, CArticRulDataVAry, m_pDataVAryArray)
VX_SET_LOOKUP(GetSrchEvnt, CArticSrchEvnt, m_pSrchEvntArray)
VX_SET_LOOKUP(GetSubRoutine, CArticSrchSubRoutine, m_pSubRoutineArray)
VX_SET_LOOKUP(GetRulExpEvnt, CArticRulExpEvnt, m_pRulExpEvntArray)
#undef VX_SET_LOOKUP

int CArticRulSet::GetDataEvnt(CArticRulDataEvnt** var) const {
    if (var) *var = m_pDataEvnt;
    return m_pDataEvnt ? 1 : 0;
}

int CArticRulSet::GetDataVal(CArticRulDataVal** var) const {
    if (var) *var = m_pDataVal;
    return m_pDataVal ? 1 : 0;
}

int CArticRulSet::GetDataExv(CArticRulDataExv** var) const {
    if (var) *var = m_pDataExv;
    return m_pDataExv ? 1 : 0;
}

// The result is inverted against the pointer form: 1 when there is no exv variable, with *value
// left untouched, and 0 when *value was filled.
int CArticRulSet::GetDataExv(double* value) const {
    if (!m_pDataExv) return 1;
    if (value) *value = m_pDataExv->GetData();
    return 0;
}

int CArticRulSet::GetDataSrchd(CArticRulDataSrchd** var) const {
    if (var) *var = m_pDataSrchd;
    return m_pDataSrchd ? 1 : 0;
}

// ---- The current note

int CArticRulSet::GetWrkEvnt(CArticWrkEvnt** note) const {
    CArticWrkEvnt* n = GetWrkEvnt();
    if (note) *note = n;
    return n ? 1 : 0;
}


// Returns 0 only when the exv variable failed to allocate.
int CArticRulSet::SetDataExv(int value) {
    if (!m_pDataExv) return 0;
    m_pDataExv->SetData(value);
    return 1;
}

// ---- Registration

int CArticRulSet::SetDataEvnt(CArticRulDataEvnt* var) {
    // A second variable with a number already in use is refused with 0; it is not stored, so the
    // set will not delete it.
    return var ? Register(m_pDataEvntArray, var, var->GetDataNo()) : 0;
}
int CArticRulSet::SetDataVal(CArticRulDataVal* var) {
    return var ? Register(m_pDataValArray, var, var->GetDataNo()) : 0;
}
int CArticRulSet::SetDataStr(CArticRulDataStr* var) {
    return var ? Register(m_pDataStrArray, var, var->GetDataNo()) : 0;
}
int CArticRulSet::SetDataAry(CArticRulDataAry* var) {
    return var ? Register(m_pDataAryArray, var, var->GetDataNo()) : 0;
}
int CArticRulSet::SetDataVAry(CArticRulDataVAry* var) {
    return var ? Register(m_pDataVAryArray, var, var->GetDataNo()) : 0;
}
// Calls and subroutine calls are keyed by GetEvntNo, while variables are keyed by GetDataNo.
int CArticRulSet::SetSrchEvnt(CArticSrchEvnt* call) {
    return call ? Register(m_pSrchEvntArray, call, call->GetEvntNo()) : 0;
}
int CArticRulSet::SetSubRoutine(CArticSrchSubRoutine* call) {
    return call ? Register(m_pSubRoutineArray, call, call->GetEvntNo()) : 0;
}
int CArticRulSet::SetRulExpEvnt(CArticRulExpEvnt* line) {
    return line ? Register(m_pRulExpEvntArray, line, line->GetEvntNo()) : 0;
}

// The list only orders the calls; a call is deleted only through the array it was registered in,
// so each call should be registered as well.
int CArticRulSet::AddTailSrchEvntList(CArticSrchEvnt* call) {
    if (!m_pSrchEvntList || !call) return 0;
    m_pSrchEvntList->AddTail(call);
    return 1;
}

int CArticRulSet::AddTailRulExpEvntList(CArticRulExpEvnt* line) {
    if (!m_pRulExpEvntList || !line) return 0;
    m_pRulExpEvntList->AddTail(line);
    return 1;
}

// ---- Errors

void CArticRulSet::SetErrInfo(const CString* text) {
    if (m_pErrInfo && text) *m_pErrInfo = *text;
}

void CArticRulSet::ClearErrInfo() {
    if (m_pErrInfo) m_pErrInfo->Empty();
}

void CArticRulSet::DispErrMsg(const CString& caption, const CString& message, const CString& function,
                              const CString& detail) {
    // The entry is recorded first so that CArticErr::Get can return it formatted; the dialog shows
    // the caption and that text joined by "\r".
    const CString className = GetClassNameA();
    CArticErr::Set(message, className, function, detail);
    CString text;
    CArticErr::Get(text);
    CArticErr::DoModalErrDlg(caption + "\r" + text, 0x10);
    // A non-empty detail is recorded again as its own entry under kArticErrKindDetail, with an
    // empty last field.
    if (!detail.IsEmpty()) CArticErr::Set(kArticErrKindDetail, detail, className, function, CString());
}

// Leaves *name untouched when name is null.
void CArticRulSet::GetClassNameA(CString* name) const {
    if (name) *name = GetClassNameA();
}
