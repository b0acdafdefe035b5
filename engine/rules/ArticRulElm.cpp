/*
 * Implements the pooled operand element of a rule line: allocation, copying, field setters,
 * ownership of its text and nested list, and the cached numeric form. Every change to a field
 * other than Data goes through Reshaped. Reshaped clears the cached NumForm and bare flag and
 * bumps the shared shape stamp, so forms resolved from element lists are renewed. The element owns
 * its text and its nested list, and the list's elements are freed before the list itself.
 */
#include "engine/rules/ArticRulElm.h"

#include <new>

#include "engine/rules/ArticRulData.h"
#include "engine/rules/ArticRulDataEvnt.h"
#include "engine/rules/ArticRulUtil.h"
#include "host/FixedPool.h"

VX_IMPLEMENT_CLASS(CArticRulElm, CObject);

namespace {

CClassPool& ElmPool() {
    // Made on first use and never destroyed.
    static CClassPool* const pool = new CClassPool(sizeof(CArticRulElm));
    return *pool;
}

}  // namespace

void* CArticRulElm::operator new(size_t size) { return ElmPool().New(size); }

void* CArticRulElm::operator new(size_t size, const std::nothrow_t&) noexcept {
    return ElmPool().New(size, std::nothrow);
}

void CArticRulElm::operator delete(void* p, size_t size) { ElmPool().Delete(p, size); }

// The nothrow form is the one the language calls when a constructor fails after a nothrow new.
void CArticRulElm::operator delete(void* p, const std::nothrow_t&) noexcept { ElmPool().Delete(p); }

std::atomic<unsigned long> CArticRulElm::s_ShapeStamp{0};

// The text is made when one is first set: most elements never hold one.
CArticRulElm::CArticRulElm() : m_pStrData(nullptr) { Reshaped(); }

CArticRulElm::~CArticRulElm() {
    DeleteRulElmList();
    delete m_pStrData;
    // The stamp moves here too, so a form resolved from a list that held this element is not
    // reused.
    Reshaped();
}

// m_pStrData is nulled first because operator= reads it to decide between setting and emptying.
CArticRulElm::CArticRulElm(const CArticRulElm& src) : CObject(), m_pStrData(nullptr) { *this = src; }

CArticRulElm& CArticRulElm::operator=(const CArticRulElm& src) {
    if (this == &src) return *this;
    Reshaped();
    m_pRulData = src.m_pRulData;
    m_DataType = src.m_DataType;
    m_Sign = src.m_Sign;
    m_Plus = src.m_Plus;
    m_Data = src.m_Data;
    // An empty source empties the text already held rather than freeing it, so its storage is
    // kept.
    if (src.m_pStrData)
        SetStrData(*src.m_pStrData);
    else if (m_pStrData)
        m_pStrData->Empty();
    if (src.m_pRulElmList) {
        // NewRulElmList frees any list already held. If its nothrow allocation fails,
        // CopyRulElmList finds no list and copies nothing.
        NewRulElmList();
        CopyRulElmList(src.m_pRulElmList);
    }
    return *this;
}

void CArticRulElm::Get(CArticRulData** rulData, BYTE* dataType, BYTE* sign, int* plus, double* data,
                       CString* strData, CArticRulElmList** list) const {
    if (rulData) *rulData = m_pRulData;
    if (dataType) *dataType = m_DataType;
    if (sign) *sign = m_Sign;
    if (plus) *plus = m_Plus;
    if (data) *data = m_Data;
    if (strData) *strData = GetStrData();
    if (list) *list = m_pRulElmList;
}

int CArticRulElm::GetRulData(CArticRulData** rulData) const {
    if (rulData) *rulData = m_pRulData;
    return 1;
}

void CArticRulElm::Set(CArticRulData* rulData, BYTE dataType, BYTE sign, int plus, double data, CString strData,
                       CArticRulElmList* list) {
    Reshaped();
    m_pRulData = rulData;
    m_DataType = dataType;
    m_Sign = sign;
    m_Plus = plus;
    m_Data = data;
    SetStrData(strData);
    SetRulElmList(list);
}

// MakeConstant for an element that holds more than a plain constant.
void CArticRulElm::Reshape(double value) {
    Reshaped();
    m_pRulData = nullptr;
    m_DataType = kElmPlain;
    m_Sign = kSignNone;
    m_Plus = 1;
    m_Data = value;
    delete m_pStrData;
    m_pStrData = nullptr;
    DeleteRulElmList();
    // Set after Reshaped cleared it, so the next MakeConstant only writes Data.
    m_Bare = true;
}

void CArticRulElm::SetStrData(const CString& text) {
    Reshaped();
    if (!m_pStrData) {
        // Empty text on an element without a string allocates nothing. A failed allocation leaves
        // the text unset.
        if (text.IsEmpty()) return;
        m_pStrData = new (std::nothrow) CString();
    }
    if (m_pStrData) *m_pStrData = text;
}

void CArticRulElm::SetRulElmList(CArticRulElmList* list) {
    Reshaped();
    // Returning early keeps the list that is handed back in from being deleted.
    if (list == m_pRulElmList) return;
    // The element owns its nested list: a replaced one would be lost otherwise.
    DeleteRulElmList();
    m_pRulElmList = list;
}

void CArticRulElm::GetClassNameA(CString* name) const {
    if (name) *name = GetClassNameA();
}

void CArticRulElm::NewRulElmList() {
    Reshaped();
    DeleteRulElmList();
    m_pRulElmList = new (std::nothrow) CArticRulElmList(10);
}

void CArticRulElm::DeleteRulElmList() {
    if (!m_pRulElmList) return;
    Reshaped();
    // The elements are freed before the list that holds them.
    CArticRulUtil::ClearRulElmList(m_pRulElmList);
    delete m_pRulElmList;
    m_pRulElmList = nullptr;
}

void CArticRulElm::ClearRulElmList() {
    Reshaped();
    CArticRulUtil::ClearRulElmList(m_pRulElmList);
}

void CArticRulElm::CopyRulElmList(const CArticRulElmList* src) {
    if (!src || !m_pRulElmList) return;
    // Copying a list onto itself would clear the source before reading it.
    if (src == m_pRulElmList) return;
    Reshaped();
    ClearRulElmList();
    CArticRulUtil::AppendCopies(src, m_pRulElmList);
}

// For example, an event variable with kElmTime gives Member, the same with kElmNext gives
// EvntOther, and a value variable with kElmKey gives None.
CArticRulElm::NumForm CArticRulElm::ClassifyNum() const {
    if (m_pRulData) {
        const CRuntimeClass* cls = m_pRulData->GetRuntimeClass();
        if (cls == VX_RUNTIME_CLASS(CArticRulDataVal)) return m_DataType == kElmPlain ? NumForm::Value : NumForm::None;
        if (cls == VX_RUNTIME_CLASS(CArticRulDataEvnt)) return IsMemberCode(m_DataType) ? NumForm::Member : NumForm::EvntOther;
        return NumForm::None;
    }
    // An element with a group, a code or a non-empty text is no plain number.
    if (m_pRulElmList || m_DataType != kElmPlain || (m_pStrData && !m_pStrData->IsEmpty())) return NumForm::None;
    return NumForm::Constant;
}
