/*
 * Implements the parameter blob and the per-note record. The blob owns a zero-filled byte buffer;
 * it frees before each allocation, and its length goes back to 0 whenever allocation fails, so
 * length and buffer always agree. It copies and serializes itself by length. The record owns one
 * blob, its list of expression texts and an optional list of related-event records. Assigning a
 * record copies the blob and the texts but drops the related list.
 */
#include "engine/rules/ArticPrmExp.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/Archive.h"

void CMakeRulePrm::Free() {
    delete[] m_pData;
    m_pData = nullptr;
    m_Len = 0;
}

// Freeing first means a zero request or a failed one leaves the blob empty. For example, Alloc(0)
// leaves m_Len at 0 and m_pData null.
ULONG CMakeRulePrm::Alloc(ULONG n) {
    Free();
    m_Len = n;
    if (n == 0) return 0;
    m_pData = new (std::nothrow) BYTE[n]();
    if (!m_pData) {
        m_Len = 0;
        return 0;
    }
    return n;
}

int CMakeRulePrm::SetData(ULONG index, ULONG n, const BYTE* bytes) {
    if (!m_pData || !bytes) return 1;
    // Widening to 64 bits keeps index plus n from wrapping past the length check, so a huge index
    // with a small n is refused.
    if (uint64_t(index) + n > m_Len) return 1;
    std::memcpy(m_pData + index, bytes, n);
    return 0;
}

void CMakeRulePrm::Copy(const CMakeRulePrm* src) {
    Free();
    if (!src || src->m_Len == 0 || !src->m_pData) return;
    // Bytes are copied only when the full length was allocated; otherwise the blob stays empty.
    if (Alloc(src->m_Len) == src->m_Len) SetData(0, src->m_Len, src->m_pData);
}

void CMakeRulePrm::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // A blob with no buffer writes length 0, so loading it back gives an empty blob rather
        // than a read past the data.
        ar.WriteDWORD(m_pData ? m_Len : 0);
        if (m_pData) ar.Write(m_pData, m_Len);
        return;
    }
    Free();
    DWORD len = 0;
    if (!ar.ReadDWORD(len)) return;
    if (len > ar.Left()) {
        ar.SetFailed();
        return;
    }
    if (len == 0) return;
    // A short read frees the partly filled buffer, so a failed load never leaves a blob holding
    // stray bytes.
    if (Alloc(len) != len || !ar.Read(m_pData, len)) {
        Free();
        ar.SetFailed();
    }
}

CArticPrmExp::CArticPrmExp() {
    m_pPrm = new (std::nothrow) CMakeRulePrm();
    // Either allocation may leave a null pointer; the destructor and ClearRelList both accept
    // null.
    m_pRelList = new (std::nothrow) CTypedPtrList<CObList, CArticWrkEvntRel*>(10);
}

CArticPrmExp::CArticPrmExp(CMakeRulePrm* prm) : m_pPrm(prm) {}

CArticPrmExp::~CArticPrmExp() {
    delete m_pPrm;
    ClearRelList();
}

CArticPrmExp& CArticPrmExp::operator=(const CArticPrmExp& src) {
    if (this == &src) return *this;
    // When the source has no blob, this record keeps the blob it already had.
    if (src.m_pPrm) {
        auto* prm = new (std::nothrow) CMakeRulePrm();
        if (prm) {
            prm->Copy(src.m_pPrm);
            SetMakeRulePrm(prm);
        }
    }
    m_ExpStrList.RemoveAll();
    m_ExpStrList.AddTail(src.m_ExpStrList);
    ClearRelList();
    return *this;
}

int CArticPrmExp::AddExpStr(const CString& text) {
    m_ExpStrList.AddTail(text);
    return 0;
}

int CArticPrmExp::TakeExpStr(CString& text) {
    m_ExpStrList.AddTail(CString());
    // Moving the string storage into the new tail node avoids a second copy of a long text.
    m_ExpStrList.GetTail().str() = std::move(text.str());
    text.Empty();
    return 0;
}

CMakeRulePrm* CArticPrmExp::SetMakeRulePrm(CMakeRulePrm* prm) {
    // The guard keeps a call that passes the current blob from deleting the object it then stores.
    if (prm != m_pPrm) delete m_pPrm;
    m_pPrm = prm;
    return m_pPrm;
}

void CArticPrmExp::ClearRelList() {
    if (!m_pRelList) return;
    // The list owns its related records, so each one is deleted before the list itself.
    for (POSITION p = m_pRelList->GetHeadPosition(); p;) delete m_pRelList->GetNext(p);
    delete m_pRelList;
    m_pRelList = nullptr;
}
