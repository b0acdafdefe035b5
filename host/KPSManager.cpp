// The facade and its parts only check that the object they forward to exists
// (the reads and walks forward inline, in the header).
#include "host/KPSManager.h"

// Each of these pairs with a VX_DECLARE_CLASS in the header and names CObject as the base.
VX_IMPLEMENT_CLASS(CMPEventList, CObject);
VX_IMPLEMENT_CLASS(CMPTimeInfo, CObject);
VX_IMPLEMENT_CLASS(CMPClientInfo, CObject);
VX_IMPLEMENT_CLASS(CMPClientServices, CObject);
VX_IMPLEMENT_CLASS(CKPSManager, CObject);

// ------------------------------------------------------------ CMPEventList

HRESULT CMPEventList::Remove(LONG level, POSITION* ids) {
    // Without a manager, the item calls give E_INVALIDARG while Lock and Unlock give E_FAIL.
    // Through the facade, E_INVALIDARG from an edit therefore means the event list exists but has
    // no manager.
    return m_pManager ? m_pManager->Remove(level, ids) : E_INVALIDARG;
}
// The ids array and the record pointer pass through unchanged, so the manager works on the
// caller's own buffers.
HRESULT CMPEventList::Insert(POSITION* ids, LONG level, const void* record) {
    return m_pManager ? m_pManager->Insert(ids, level, record) : E_INVALIDARG;
}
HRESULT CMPEventList::Modify(POSITION* ids, LONG level, const void* record, DWORD mask) {
    return m_pManager ? m_pManager->Modify(ids, level, record, mask) : E_INVALIDARG;
}
HRESULT CMPEventList::Lock(LONG mode, const char16_t* name) { return m_pManager ? m_pManager->Lock(mode, name) : E_FAIL; }
HRESULT CMPEventList::Unlock(LONG flag) { return m_pManager ? m_pManager->Unlock(flag) : E_FAIL; }

// ------------------------------------------------------------ CMPTimeInfo

HRESULT CMPTimeInfo::GetTimeInfo(LONG selector, DWORD* out) {
    // Every time and client query gives E_FAIL when unbound. Otherwise the manager's HRESULT, and
    // whatever it writes to out, come back as they are.
    return m_pManager ? m_pManager->GetTimeInfo(selector, out) : E_FAIL;
}
HRESULT CMPTimeInfo::MeasToTime(LONG measure, LONG beat, LONG tick, INT64* out, DWORD format, DWORD flag) {
    return m_pManager ? m_pManager->MeasToTime(measure, beat, tick, out, format, flag) : E_FAIL;
}
// The argument order is kept exactly, so a swapped format and flag pair reaches the manager
// swapped.
HRESULT CMPTimeInfo::ConvertTime(INT64 value, DWORD fromFormat, DWORD fromFlag, INT64* out, DWORD toFormat,
                                 DWORD toFlag) {
    return m_pManager ? m_pManager->ConvertTime(value, fromFormat, fromFlag, out, toFormat, toFlag) : E_FAIL;
}
HRESULT CMPTimeInfo::TimeToMeas(INT64 time, DWORD format, DWORD flag, LONG* measure, LONG* beat, LONG* tick) {
    return m_pManager ? m_pManager->TimeToMeas(time, format, flag, measure, beat, tick) : E_FAIL;
}

// ------------------------------------------------------------ CMPClientInfo and CMPClientServices

HRESULT CMPClientInfo::GetClientInfo(const GUID& id, INT64 position, INT64* next, DWORD size, void* buffer) {
    // size and buffer are passed on together, and the manager fills the buffer.
    return m_pManager ? m_pManager->GetClientInfo(id, position, next, size, buffer) : E_FAIL;
}

HRESULT CMPClientServices::GetPortInfo(LONG which, MPPORTLIST* list) {
    return m_pManager ? m_pManager->GetPortInfo(which, list) : E_FAIL;
}

// ------------------------------------------------------------ CKPSManager

HRESULT CKPSManager::Remove(LONG level, POSITION* ids) { return m_pEventList ? m_pEventList->Remove(level, ids) : E_FAIL; }
// The facade adds only a null check on its part, and gives E_FAIL for a missing part whatever code
// the part itself would give when unbound.
HRESULT CKPSManager::Insert(POSITION* ids, LONG level, const void* record) {
    return m_pEventList ? m_pEventList->Insert(ids, level, record) : E_FAIL;
}
HRESULT CKPSManager::Modify(POSITION* ids, LONG level, const void* record, DWORD mask) {
    return m_pEventList ? m_pEventList->Modify(ids, level, record, mask) : E_FAIL;
}
// Lock and Unlock pass their arguments on unchanged; pairing each Lock with an Unlock is left to
// the caller.
HRESULT CKPSManager::Lock(LONG mode, const char16_t* name) { return m_pEventList ? m_pEventList->Lock(mode, name) : E_FAIL; }
HRESULT CKPSManager::Unlock(LONG flag) { return m_pEventList ? m_pEventList->Unlock(flag) : E_FAIL; }

// Every time call goes to m_pTimeInfo, so a missing time part fails them even when the event list
// is present.
HRESULT CKPSManager::GetTimeInfo(LONG selector, DWORD* out) {
    return m_pTimeInfo ? m_pTimeInfo->GetTimeInfo(selector, out) : E_FAIL;
}
HRESULT CKPSManager::MeasToTime(LONG measure, LONG beat, LONG tick, INT64* out, DWORD format, DWORD flag) {
    return m_pTimeInfo ? m_pTimeInfo->MeasToTime(measure, beat, tick, out, format, flag) : E_FAIL;
}
HRESULT CKPSManager::ConvertTime(INT64 value, DWORD fromFormat, DWORD fromFlag, INT64* out, DWORD toFormat,
                                 DWORD toFlag) {
    return m_pTimeInfo ? m_pTimeInfo->ConvertTime(value, fromFormat, fromFlag, out, toFormat, toFlag) : E_FAIL;
}
HRESULT CKPSManager::TimeToMeas(INT64 time, DWORD format, DWORD flag, LONG* measure, LONG* beat, LONG* tick) {
    return m_pTimeInfo ? m_pTimeInfo->TimeToMeas(time, format, flag, measure, beat, tick) : E_FAIL;
}

// Client information and the port list come from separate parts, so either can be absent while the
// other still works.
HRESULT CKPSManager::GetClientInfo(const GUID& id, INT64 position, INT64* next, DWORD size, void* buffer) {
    return m_pClientInfo ? m_pClientInfo->GetClientInfo(id, position, next, size, buffer) : E_FAIL;
}
HRESULT CKPSManager::GetPortInfo(LONG which, MPPORTLIST* list) {
    return m_pClientServices ? m_pClientServices->GetPortInfo(which, list) : E_FAIL;
}
