// The item readers of the expression text form, shared by every class
// loader, and the file-name item reader.
#include <new>
#include <string>
#include <utility>

#include "engine/expressions/ArticExpNotes.h"
#include "engine/expressions/ArticMeas.h"
#include "engine/loaders/ArticExpUtil.h"
#include "engine/loaders/ArticLoadMgr.h"
#include "engine/loaders/ArticLoadMgrScan.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrk.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

namespace {

constexpr char kExpItemSep[] = ":,(){}";
constexpr CExString::DelimSet kExpItemDelims(kExpItemSep);

// The whole token read as a decimal number (an empty token reads 0).
// Read in place: the number must use up the token.
bool WholeExpNumber(const CString& token, LONG* value) {
    if (token.IsEmpty()) {
        *value = 0;
        return true;
    }
    size_t used = 0;
    const LONG v = ParseLong(token.c_str(), 10, &used);
    if (used != size_t(token.GetLength())) return false;
    *value = v;
    return true;
}

// The whole token read as a real number, '.' the decimal point.
bool WholeExpReal(const CString& token, double* value) {
    if (token.IsEmpty()) {
        *value = 0.0;
        return true;
    }
    size_t used = 0;
    const double v = ParseDouble(token.c_str(), &used);
    if (used != size_t(token.GetLength())) return false;
    *value = v;
    return true;
}

// A number item already cut off: converted (when convert) and narrowed.
template <class T>
int ConvExpNumber(const CString& token, bool convert, T* value, int (*limit)(LONG, T*)) {
    if (!convert) return 0;
    LONG v = 0;
    if (!WholeExpNumber(token, &v)) return 1;
    return limit(v, value) != 0 ? 1 : 0;
}

// The number item at byte *at of text, narrowed by limit; *at moves to the
// rest that NextExpItem would leave (the text's end when none). The item is
// read where it stands (its digits end at the delimiter that ends it), since
// every number item of every fired text comes through here.
template <class T>
int ReadExpNumberAt(const std::string& text, int* at, T* value, CArticLoadMgr::ExpItem kind, int (*limit)(LONG, T*)) {
    const int n = int(text.size());
    if (!value || *at >= n) return 1;
    const CExString::TokenSpan cut = articscan::FindTokenAt(text, *at, kExpItemDelims);
    LONG v = 0;  // an empty item reads 0
    bool whole = true;
    if (cut.start >= 0 && cut.length > 0) v = articscan::SpanLong(text.data() + cut.start, cut.length, &whole);
    *at = cut.rest < 0 ? n : cut.rest;
    bool convert = true;
    if (kind != CArticLoadMgr::kExpFinal) {
        if (*at >= n) return 1;
        if (kind == CArticLoadMgr::kExpGated) convert = text[size_t(*at)] == ',';
    }
    if (!convert) return 0;
    if (!whole) return 1;
    return limit(v, value) != 0 ? 1 : 0;
}

// The next number item off text: ReadExpNumberAt, the text then losing its
// front.
template <class T>
int ReadExpNumber(CExString& text, T* value, CArticLoadMgr::ExpItem kind, int (*limit)(LONG, T*)) {
    if (!value || text.IsEmpty()) return 1;
    int at = 0;
    const int r = ReadExpNumberAt(text.str(), &at, value, kind, limit);
    articscan::DropFront(text, at);
    return r;
}

// Up to count entries "w<number>" of existing work events from byte *at of
// text on, as ReadWrkEvntRefsAt reads them into a list: each entry's token
// must start with 'w' (every 'w' skipped, the number after them read as far
// as it goes: none reads 0), its event must be in wrk's number table, and a
// '}' right after an entry ends the list early; *at moves past what was
// read. Every note of every fired text comes through here.
int ReadExpNoteRefsAt(const std::string& text, int* at, ULONG count, CArticWrk* wrk, CArticExpNoteRefs* refs) {
    const int n = int(text.size());
    for (ULONG i = 0; i < count; ++i) {
        const CExString::TokenSpan cut = articscan::FindTokenAt(text, *at, kExpItemDelims);
        const char* token = cut.start < 0 ? "" : text.data() + cut.start;
        const int length = cut.start < 0 ? 0 : cut.length;
        *at = cut.rest < 0 ? n : cut.rest;
        if (length == 0 || token[0] != 'w') return 1;
        int k = 1;
        while (k < length && token[k] == 'w') ++k;
        LONG number = 0;
        if (k < length) {
            bool whole = false;
            number = articscan::SpanLong(token + k, length - k, &whole);
            if (!whole) {
                size_t used = 0;
                number = ParseLong(token + k, 10, &used);
                if (used == 0) number = 0;
            }
        }
        ULONG no = 0;
        if (CArticUtil::LimitULong(number, &no) != 0) return 1;
        CArticWrkEvnt* e = wrk ? wrk->GetEvntInEvntPosArray(no, 0) : nullptr;
        if (!e) return 1;
        refs->Add(e);
        if (*at >= n) return 1;
        if (text[size_t(*at)] == '}') return 0;
    }
    return 0;
}

int AnyExpLong(LONG value, LONG* out) {
    *out = value;
    return 0;
}

}  // namespace

bool CArticLoadMgr::NextExpItem(CExString& text, CExString* token, ExpItem kind, bool* convert) {
    if (text.IsEmpty()) return false;
    // The text loses its front in place: every item of every fired text
    // comes through here.
    const CExString::TokenSpan cut = articscan::FindToken(text, kExpItemDelims);
    if (cut.start < 0)
        token->Empty();
    else
        token->str().assign(text.str(), size_t(cut.start), size_t(cut.length));
    articscan::DropFront(text, cut);
    *convert = true;
    if (kind == kExpFinal) return true;
    if (text.IsEmpty()) return false;
    if (kind == kExpGated) *convert = text[0] == ',';
    return true;
}

int CArticLoadMgr::GetExpLong(CExString& text, LONG* value, ExpItem kind) {
    return ReadExpNumber(text, value, kind, AnyExpLong);
}

int CArticLoadMgr::GetExpULong(CExString& text, ULONG* value, ExpItem kind) {
    return ReadExpNumber(text, value, kind, CArticUtil::LimitULong);
}

int CArticLoadMgr::GetExpByte(CExString& text, BYTE* value, ExpItem kind) {
    return ReadExpNumber(text, value, kind, CArticUtil::LimitByte);
}

int CArticLoadMgr::GetExpChar(CExString& text, char* value, ExpItem kind) {
    return ReadExpNumber(text, value, kind, CArticUtil::LimitChar);
}

int CArticLoadMgr::GetExpShort(CExString& text, short* value, ExpItem kind) {
    return ReadExpNumber(text, value, kind, CArticUtil::LimitShort);
}

int CArticLoadMgr::GetExpWord(CExString& text, WORD* value, ExpItem kind) {
    return ReadExpNumber(text, value, kind, CArticUtil::LimitWord);
}

int CArticLoadMgr::GetExpDouble(CExString& text, double* value, ExpItem kind) {
    CExString token;
    bool convert = false;
    if (!value || !NextExpItem(text, &token, kind, &convert)) return 1;
    if (!convert) return 0;
    return WholeExpReal(token, value) ? 0 : 1;
}

int CArticLoadMgr::GetExpMeas(CExString& text, std::unique_ptr<CArticMeas>* meas, ULONG* ticks, ExpItem kind) {
    CExString token;
    bool convert = false;
    if (!meas || !NextExpItem(text, &token, kind, &convert)) return 1;
    if (!convert) return 0;
    if (ticks && token.Find('/') < 1) return ConvExpNumber(token, true, ticks, CArticUtil::LimitULong);
    ULONG bar = 0, beat = 0, tick = 0;
    if (GetMeas(token, &bar, &beat, &tick) != 0) return 1;
    meas->reset(new (std::nothrow) CArticMeas(bar, beat, tick));
    return *meas ? 0 : 1;
}

int CArticLoadMgr::GetExpNoteList(CExString& text, std::unique_ptr<CArticWrkEvntList>* list, bool needBrace) {
    ULONG count = 0;
    if (!list || GetExpULong(text, &count, kExpFinal) != 0) return 1;
    if (needBrace && (text.IsEmpty() || text[0] != '{')) return 1;
    CArticWrkEvntList* made = new (std::nothrow) CArticWrkEvntList();
    if (!made || LoadWrkEvntList(text, count, &made) != 0) {
        delete made;  // null when the reader dropped it
        return 1;
    }
    list->reset(made);
    return 0;
}

int CArticLoadMgr::GetExpNoteList(CExString& text, CArticWrkEvntList* list, bool needBrace) {
    ULONG count = 0;
    if (!list || GetExpULong(text, &count, kExpFinal) != 0) return 1;
    if (needBrace && (text.IsEmpty() || text[0] != '{')) return 1;
    if (ReadWrkEvntRefs(text, count, list) == 0) return 0;
    list->RemoveAll();
    return 1;
}

// ---- The class loaders' item cursor

CArticLoadMgr::ExpItems::~ExpItems() { articscan::DropFront(m_Text, m_At); }

int CArticLoadMgr::ExpItems::Byte(BYTE* value, ExpItem kind) {
    return ReadExpNumberAt(m_Text.str(), &m_At, value, kind, CArticUtil::LimitByte);
}

int CArticLoadMgr::ExpItems::Char(char* value, ExpItem kind) {
    return ReadExpNumberAt(m_Text.str(), &m_At, value, kind, CArticUtil::LimitChar);
}

int CArticLoadMgr::ExpItems::Long(LONG* value, ExpItem kind) {
    return ReadExpNumberAt(m_Text.str(), &m_At, value, kind, AnyExpLong);
}

int CArticLoadMgr::ExpItems::ULong(ULONG* value, ExpItem kind) {
    return ReadExpNumberAt(m_Text.str(), &m_At, value, kind, CArticUtil::LimitULong);
}

int CArticLoadMgr::ExpItems::NoteList(CArticExpNoteRefs* refs, bool needBrace) {
    ULONG count = 0;
    if (!refs || ULong(&count, kExpFinal) != 0) return 1;
    const std::string& text = m_Text.str();
    if (needBrace && (m_At >= int(text.size()) || text[size_t(m_At)] != '{')) return 1;
    if (ReadExpNoteRefsAt(text, &m_At, count, m_Loader.m_pWrk, refs) == 0) return 0;
    refs->Clear();
    return 1;
}

int CArticLoadMgr::ExpItems::Text(CString* value) {
    articscan::DropFront(m_Text, m_At);
    m_At = 0;
    return m_Loader.GetExpText(m_Text, value);
}

bool CArticLoadMgr::ExpItems::EndsClean() const {
    const int left = m_Text.GetLength() - m_At;
    return left <= 0 || (left == 1 && m_Text[m_At] == ')');
}

int CArticLoadMgr::GetExpNewNoteList(CExString& text, NewNotes* notes, bool needBrace) {
    ULONG count = 0;
    if (!notes || GetExpULong(text, &count, kExpFinal) != 0) return 1;
    if (needBrace && (text.IsEmpty() || text[0] != '{')) return 1;
    CArticWrkEvntList* made = new (std::nothrow) CArticWrkEvntList();
    if (!made || LoadWrkEvntList2(text, count, &made) != 0) {
        delete made;
        return 1;
    }
    notes->m_pWrk = m_pWrk;
    notes->m_pList.reset(made);
    return 0;
}

CArticLoadMgr::NewNotes::~NewNotes() {
    if (m_Kept || !m_pList) return;
    // The loader's line was refused after the list was read: the events it
    // made leave the work data again.
    for (POSITION p = m_pList->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = m_pList->GetNext(p);
        if (!e) continue;
        if (m_pWrk) m_pWrk->DeleteEvntPos(e);
        delete e;
    }
    m_pList->RemoveAll();
}

int CArticLoadMgr::GetExpText(CExString& text, CString* value) {
    if (!value) return 1;
    return CArticExpUtil::GetFileName(text, *value);
}

int CArticExpUtil::GetFileName(CExString& text, CString& name) {
    if (text.IsEmpty()) return 1;
    // The item is found where it stands (as GetTokenMB cuts it) and the text
    // then loses its front: every fired text with a name or a note comes
    // through here.
    static constexpr CExString::DelimSet kNameDelims(",(){}");
    const CExString::TokenSpan cut = text.FindTokenMB(kNameDelims);
    if (cut.rest < 0 || text[cut.rest] != ',') return 1;
    // Double quotes go; a double-byte character is copied whole, so its
    // trail byte is never taken for a quote. Half-width katakana are single
    // bytes and a quote after them is removed like any other.
    std::string out;
    if (cut.start >= 0) {
        const char* token = text.GetString() + cut.start;
        const int n = cut.length;
        out.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const char c = token[i];
            if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < n) {
                out += c;
                out += token[++i];
            } else if (c != '"') {
                out += c;
            }
        }
    }
    text.str().erase(0, size_t(cut.rest));
    name = CString(std::move(out));
    return 0;
}
