#pragma once
// One run of a built-in's Search under the common protocol: inputs read in
// script order, each failure recorded on the rule set (an event operand
// records nothing) and turning the result to 1, outputs obtained by their
// kind, then written with the computed value or the failure value.
#include <cmath>
#include <cstdint>

#include "engine/rules/ArticRulData.h"
#include "engine/rules/ArticRulDataEvnt.h"
#include "engine/rules/ArticSrchEvnt.h"
#include "engine/work/ArticTicks.h"
#include "platform/String.h"
#include "platform/Types.h"

class CArticRul;

class ArticSrchCall {
public:
    explicit ArticSrchCall(CArticSrchEvnt* self) : m_pSelf(self) {}

    // A number input: true and the value; false with the operand recorded,
    // the result 1 and *value 0.0.
    bool Num(CArticRulElm* elm, double* value) {
        // A constant (no variable, list or text, as the element's worked-out
        // form tells): read in place; most operands are.
        if (elm) {
            const CArticRulElm::NumForm form = elm->GetNumForm();
            if (form == CArticRulElm::NumForm::Constant) {
                *value = elm->GetData() * elm->SignFactor();
                return true;
            }
            // A value variable itself named plainly: its value, which
            // never fails to read.
            if (form == CArticRulElm::NumForm::Value) {
                *value = ReadValue(elm);
                return true;
            }
        }
        return ReadNum(elm, value);
    }
    // A text input, the same way (*text emptied on failure).
    bool Text(CArticRulElm* elm, CString* text);
    // An event input: the note, or null with the result 1. The current
    // note's error flag is left as it was before the lookup, unless
    // keepErrFlag asks to keep what a failed relation lookup set.
    CArticWrkEvnt* Evnt(CArticRulElm* elm, bool keepErrFlag = false) {
        // The note of an event variable that holds it itself (_thisEvnt and
        // the like), read in place: an event variable of that very class
        // without a note member is what the element's worked-out form calls
        // EvntOther. No lookup, so no error flag is touched.
        if (elm && elm->GetDataType() == kElmEvnt && elm->GetNumForm() == CArticRulElm::NumForm::EvntOther) {
            if (CArticWrkEvnt* held = static_cast<CArticRulDataEvnt*>(elm->GetRulData())->HeldEvnt()) return held;
        }
        return LookUpEvnt(elm, keepErrFlag);
    }
    // An array input: the _ary variable, or null with the operand recorded
    // and the result 1 (a value array is refused).
    CArticRulDataAry* Ary(CArticRulElm* elm) { return OutAry(elm); }

    // Output variables of one kind: the variable, or null with the operand
    // recorded and the result 1.
    CArticRulDataVal* OutVal(CArticRulElm* elm) {
        // A value variable itself (not a kind derived from it) named plainly,
        // as the element's worked-out form tells: taken in place.
        if (elm && elm->GetNumForm() == CArticRulElm::NumForm::Value)
            return static_cast<CArticRulDataVal*>(elm->GetRulData());
        return OutValOf(elm);
    }
    CArticRulDataStr* OutStr(CArticRulElm* elm);
    CArticRulDataEvnt* OutEvnt(CArticRulElm* elm);
    CArticRulDataAry* OutAry(CArticRulElm* elm);

    // A read input that fails a range check of the built-in: recorded as a
    // failed read of it.
    void Refuse(CArticRulElm* elm);
    // A failure that records nothing (range checks that fail silently, a
    // missing note property).
    void Fail() { m_Result = 1; }

    bool Ok() const { return m_Result == 0; }
    int Result() const { return m_Result; }

    // The rule program of the built-in's set, or null.
    CArticRul* Rul() const;

private:
    // Num for any operand, through the built-in's reader.
    bool ReadNum(CArticRulElm* elm, double* value);
    // Num for an element whose worked-out form is Value.
    static double ReadValue(const CArticRulElm* elm);
    // Evnt for any operand, through the built-in's lookup.
    CArticWrkEvnt* LookUpEvnt(CArticRulElm* elm, bool keepErrFlag);
    // OutVal for any operand, through the built-in's reader.
    CArticRulDataVal* OutValOf(CArticRulElm* elm);

    CArticSrchEvnt* m_pSelf;  // not owned
    int m_Result = 0;
};

// Writers that skip a missing variable.
inline void ArticSrchPut(CArticRulDataVal* out, double value) {
    if (out) out->SetData(value);
}
inline void ArticSrchPut(CArticRulDataStr* out, const CString& text) {
    if (out) out->SetData(&text);
}
// ArticSrchPut(out, value) for out as OutVal(elm) gave it: a value variable
// of that very class (the element's worked-out form tells) is written
// without a virtual call.
inline void ArticSrchPut(CArticRulElm* elm, CArticRulDataVal* out, double value) {
    if (!out) return;
    if (elm && elm->GetNumForm() == CArticRulElm::NumForm::Value)
        out->WriteValue(value);
    else
        out->SetData(value);
}
// Stores the note, or no event (a non-note is stored as no event).
inline void ArticSrchPut(CArticRulDataEvnt* out, CArticWrkEvnt* note) {
    if (out) out->SetEvnt(note, 1);
}

// Writes the failure value 0.0 to out: 1, the failed call's result.
inline int ArticSrchFail(CArticRulDataVal* out) {
    ArticSrchPut(out, 0.0);
    return 1;
}

// Makes the array hold list's events at 0, 1, 2, ...
void ArticSrchPut(CArticRulDataAry* out, CArticWrkEvntList& list);

// Checked conversions of script numbers.
namespace srchnum {
// The conversions below truncate toward zero as DoubleToLong does, whose
// out-of-range values (and NaN) give INT32_MIN: the range checks are done on
// the double itself, so the hot reads make no call.
// The low 8 bits of the value truncated to an integer.
inline BYTE LowByte(double value) {
    const int32_t i = value > -2147483649.0 && value < 2147483648.0 ? int32_t(value) : INT32_MIN;
    return BYTE(uint32_t(i) & 0xFF);
}
// A value for a signed 32-bit store: true and the truncated value clamped to
// the 32-bit range; false for NaN (nothing to store).
inline bool ClampLong(double value, LONG* out) {
    if (std::isnan(value)) return false;
    if (value >= 2147483647.0) {
        *out = 2147483647;
    } else if (value <= -2147483648.0) {
        *out = -2147483647 - 1;
    } else {
        *out = LONG(value);
    }
    return true;
}
// A note-information slot index 0..9 or a bit number 0..31 after truncation
// toward zero: true and the number.
inline bool SlotIndex(double value, int* index) {
    if (!(value > -1.0 && value < 10.0)) return false;
    *index = int(value);
    return true;
}
inline bool BitIndex(double value, int* bit) {
    if (!(value > -1.0 && value < 32.0)) return false;
    *bit = int(value);
    return true;
}
// A count of steps: the value truncated when above 0, else 0; saturated at 2^31 - 1.
inline int Count(double value) {
    if (!(value > 0.0)) return 0;
    return value >= 2147483647.0 ? 2147483647 : int(value);
}
// Whole ticks truncated toward zero, saturated at the 64-bit limits (0 for NaN).
inline INT64 Ticks(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return INT64(value);
}
// An unsigned 32-bit whole number truncated toward zero: 0 for NaN and
// values below 0, saturated at 2^32 - 1 instead of wrapping onto a small one.
inline ULONG Unsigned(double value) {
    if (!(value > 0.0)) return 0;
    return value >= 4294967295.0 ? 0xFFFFFFFFu : ULONG(value);
}
// a + b saturated at the 64-bit limits (the engine's one tick sum).
using articticks::AddTicks;
}  // namespace srchnum
