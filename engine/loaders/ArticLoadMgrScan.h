// In-line token readers of the loaders' hottest paths: every item of every
// fired expression text is cut here. Each gives exactly what the general
// readers of CExString give, without a call per item.
#pragma once

#include <string>

#include "engine/work/ExString.h"

namespace articscan {

// Where text.FindToken(delims) would cut: delimiters, blanks and tabs before
// the token skipped, the token up to the next delimiter, and the remainder
// at that delimiter unless it is the text's last byte.
//
// FindTokenAt cuts the text from byte `from` on as FindToken cuts what is
// left of it; the span's places count from the text's start.
inline CExString::TokenSpan FindTokenAt(const std::string& s, int from, const CExString::DelimSet& delims) {
    const char* p = s.data();
    const int n = int(s.size());
    CExString::TokenSpan t;
    int i = from;
    while (i < n && (p[i] == ' ' || p[i] == '\t' || delims.Has(p[i]))) ++i;
    if (i == n) return t;
    t.start = i;
    while (i < n && !delims.Has(p[i])) ++i;
    t.length = i - t.start;
    if (i + 1 < n) t.rest = i;
    return t;
}

inline CExString::TokenSpan FindToken(const CExString& text, const CExString::DelimSet& delims) {
    return FindTokenAt(text.str(), 0, delims);
}

// CExString::SpanLong, its common case (an optional '-' and one to nine
// digits) read here.
inline LONG SpanLong(const char* text, int length, bool* whole) {
    LONG value = 0;
    if (CExString::SpanShortLong(text, length, &value)) {
        *whole = true;
        return value;
    }
    return CExString::SpanLong(text, length, whole);
}

// The text loses its front up to the remainder of cut (all of it when there
// is none), as GetToken leaves its own text.
inline void DropFront(CExString& text, const CExString::TokenSpan& cut) {
    if (cut.rest < 0)
        text.Empty();
    else
        text.str().erase(0, size_t(cut.rest));
}

// The text loses its first `at` bytes (all of them at its end).
inline void DropFront(CExString& text, int at) {
    if (at >= text.GetLength())
        text.Empty();
    else if (at > 0)
        text.str().erase(0, size_t(at));
}

}  // namespace articscan
