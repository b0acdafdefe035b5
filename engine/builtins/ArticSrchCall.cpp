/*
 * Implements the argument helper that built-ins wrap around themselves: readers for numbers, text
 * and notes, getters for output variables, and the failure path. Every failed read or lookup goes
 * through Refuse, which marks the element's error info and sets m_Result to 1, so a Search can
 * read all its arguments before checking once. ArticSrchPut copies a note list into an array
 * variable.
 */
#include "engine/builtins/ArticSrchCall.h"

#include "engine/rules/ArticRulDataMember.h"
#include "engine/rules/ArticRulSet.h"

double ArticSrchCall::ReadValue(const CArticRulElm* elm) {
    // The stored value is scaled by the element's SignFactor, as ReadNum's Value branch does.
    return static_cast<CArticRulDataVal*>(elm->GetRulData())->ReadValue() * elm->SignFactor();
}

bool ArticSrchCall::ReadNum(CArticRulElm* elm, double* value) {
    // The element's worked-out form tells a plain value variable and a note
    // member of an event variable (each of that very class): read here
    // directly, as the built-in's reader reads them.
    const CArticRulElm::NumForm form = elm ? elm->GetNumForm() : CArticRulElm::NumForm::None;
    if (form == CArticRulElm::NumForm::Value) {
        *value = static_cast<CArticRulDataVal*>(elm->GetRulData())->ReadValue() * elm->SignFactor();
        return true;
    }
    if (form == CArticRulElm::NumForm::Member) {
        auto* evnt = static_cast<CArticRulDataEvnt*>(elm->GetRulData());
        // A member element whose event variable holds no note is refused with 0; it is not retried
        // through GetData.
        if (const CArticWrkEvnt* note = rulmember::NoteOf(evnt)) {
            *value = rulmember::Read(evnt, note, elm->GetDataType(), elm) * elm->SignFactor();
            return true;
        }
    } else {
        double v = 0.0;
        // Every other form goes through the generic GetData, where 0 means success, and its value
        // is taken unscaled.
        if (m_pSelf->GetData(elm, &v) == 0) {
            *value = v;
            return true;
        }
    }
    *value = 0.0;
    Refuse(elm);
    return false;
}

bool ArticSrchCall::Text(CArticRulElm* elm, CString* text) {
    if (m_pSelf->GetData(elm, text) == 0) return true;
    // On failure the text is emptied, so callers never see stale contents.
    text->Empty();
    Refuse(elm);
    return false;
}

CArticWrkEvnt* ArticSrchCall::LookUpEvnt(CArticRulElm* elm, bool keepErrFlag) {
    const LONG before = m_pSelf->GetErrInfo(elm);
    CArticWrkEvnt* note = nullptr;
    const int failed = m_pSelf->GetWrkEvnt(elm, &note);
    // Only a lookup that found no note raises the flag: a found one leaves it as it was.
    if (!failed && note) return note;
    const LONG after = m_pSelf->GetErrInfo(elm);
    Refuse(elm);
    // When the caller does not keep the flag and the lookup itself raised it (none before, some
    // after), it is reset to 0 after Refuse; m_Result stays 1 either way.
    if (!keepErrFlag && before == 0 && after != 0) m_pSelf->SetErrInfo(elm, 0);
    return nullptr;
}

// Each generated getter refuses the element and returns null when the getter fails or yields no
// variable.
#define VX_SRCH_OUT(Name, Type, Getter)                        \
    Type* ArticSrchCall::Name(CArticRulElm* elm) {             \
        Type* var = nullptr;                                   \
        if (m_pSelf->Getter(elm, &var) == 0 && var) return var; \
        Refuse(elm);                                           \
        return nullptr;                                        \
    }
VX_SRCH_OUT(OutValOf, CArticRulDataVal, GetRulDataVal)
VX_SRCH_OUT(OutStr, CArticRulDataStr, GetRulDataStr)
VX_SRCH_OUT(OutEvnt, CArticRulDataEvnt, GetRulDataEvnt)
VX_SRCH_OUT(OutAry, CArticRulDataAry, GetRulDataAry)
#undef VX_SRCH_OUT

void ArticSrchCall::Refuse(CArticRulElm* elm) {
    m_pSelf->SetErrInfo(elm);
    m_Result = 1;
}

CArticRul* ArticSrchCall::Rul() const {
    CArticRulSet* set = m_pSelf->GetRulSet();
    return set ? set->GetRul() : nullptr;
}

void ArticSrchPut(CArticRulDataAry* out, CArticWrkEvntList& list) {
    // A null array, which is what a refused OutAry yields, is skipped; otherwise the array is
    // cleared and refilled from index 0 in list order.
    if (!out) return;
    out->ClearRulDataEvntArray();
    int i = 0;
    for (POSITION p = list.GetHeadPosition(); p;) out->SetDataEvnt(i++, list.GetNext(p));
}
