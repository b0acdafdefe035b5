#include "engine/rules/ArticRulExpEvnt.h"

#include "engine/rules/ArticRulText.h"

#include <charconv>
#include <new>
#include <string>

#include "engine/rules/ArticFiredExp.h"
#include "engine/rules/ArticRulData.h"
#include "engine/rules/ArticRulDataEvnt.h"
#include "engine/rules/ArticRulSet.h"
#include "engine/rules/ArticRulUtil.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

VX_IMPLEMENT_CLASS(CArticRulExpEvnt, CObject);

using namespace rultext;

namespace {

// Every expression text of every firing note is written here, straight into
// the text being built.

// A few bytes, one at a time: the text has its room already, and a byte
// appended in place costs less than a call to append them.
void AppendFew(std::string& out, const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) out.push_back(bytes[i]);
}

// The separator between two arguments.
void AppendSep(std::string& out) { AppendFew(out, ", ", 2); }

// Decimal digits of a whole number, as "%d" and "%u" write them.
template <class Int>
void AppendDecimal(std::string& out, Int value) {
    char buf[24];
    AppendFew(out, buf, size_t(std::to_chars(buf, buf + sizeof buf, value).ptr - buf));
}

// "%d" of a value: truncated toward zero to 32 bits.
void AppendInt(std::string& out, double value) { AppendDecimal(out, int(DoubleToLong(value))); }

// "%.9f" without the C library's locale-dependent formatting.
void AppendFixed9(std::string& out, double value) {
    if (value != value) {
        out += "nan";
        return;
    }
    int dec = 0;
    bool negative = false;
    std::string digits = FixedDigits(value, 9, &dec, &negative);
    if (digits.empty()) {
        out += negative ? "-inf" : "inf";
        return;
    }
    // digits holds round(|value| * 10^9); the last nine are the fraction.
    if (digits.size() < 10) digits.insert(0, 10 - digits.size(), '0');
    if (negative) out += '-';
    out.append(digits, 0, digits.size() - 9);
    out += '.';
    out.append(digits, digits.size() - 9, 9);
}

// Value variables read through one another further than this are not
// looked into (a chain that comes back to itself never ends).
constexpr int kQuietDepth = 8;

bool QuietValueList(const CArticRulElmList* list, int depth);

// Whether reading a note member of an event variable can neither report
// nor change anything: a variable holding its note directly, and a member
// other than the fingering ones (which report a note without fingering).
bool QuietMember(const CArticRulDataEvnt* evnt, BYTE code) {
    if (evnt->GetDataEvnt() || !evnt->HeldEvnt()) return false;
    switch (code) {
        case kElmTime:
        case kElmDur:
        case kElmKey:
        case kElmVelo:
        case kElmProb:
        case kElmCre: return true;
        default: return false;
    }
}

// Whether reading a value variable can neither report nor change anything.
// Its list is read as the value reader reads it: a division may meet zero
// and a variable may reach itself again, and both report.
bool QuietValue(const CArticRulDataVal* val, int depth) {
    return depth <= kQuietDepth && QuietValueList(val->GetRulElmList(), depth);
}

bool QuietValueList(const CArticRulElmList* list, int depth) {
    if (!list) return true;
    for (POSITION p = list->GetHeadPosition(); p;) {
        const CArticRulElm* elm = list->GetNext(p);
        if (!elm) continue;
        if (elm->GetSign() == kSignDiv) return false;
        CArticRulData* var = elm->GetRulData();
        if (!var) {
            const CArticRulElmList* group = elm->GetRulElmList();
            if (group && (depth >= kQuietDepth || !QuietValueList(group, depth + 1))) return false;
            continue;
        }
        const CRuntimeClass* const cls = var->GetRuntimeClass();
        const BYTE type = elm->GetDataType();
        if (cls == VX_RUNTIME_CLASS(CArticRulDataVal) && type == kElmPlain) {
            if (!QuietValue(static_cast<const CArticRulDataVal*>(var), depth + 1)) return false;
        } else if (cls == VX_RUNTIME_CLASS(CArticRulDataEvnt) && IsMemberCode(type)) {
            if (!QuietMember(static_cast<const CArticRulDataEvnt*>(var), type)) return false;
        }
        // An exv variable only reads the note's flags; any other variable
        // gives no value and is passed over.
    }
    return true;
}

// Whether rendering the arguments of list can neither report nor change
// anything (RenderElement below, element by element).
bool QuietArguments(const CArticRulElmList* list, int depth) {
    if (!list) return true;
    for (POSITION p = list->GetHeadPosition(); p;) {
        const CArticRulElm* elm = list->GetNext(p);
        if (!elm) continue;
        CArticRulData* var = elm->GetRulData();
        if (!var) {
            const CArticRulElmList* group = elm->GetRulElmList();
            if (group && (depth >= kQuietDepth || !QuietArguments(group, depth + 1))) return false;
            continue;
        }
        const CRuntimeClass* const cls = var->GetRuntimeClass();
        const BYTE type = elm->GetDataType();
        if (cls == VX_RUNTIME_CLASS(CArticRulDataVal)) {
            if (type == kElmPlain && !QuietValue(static_cast<const CArticRulDataVal*>(var), 0)) return false;
        } else if (cls == VX_RUNTIME_CLASS(CArticRulDataAry)) {
            // Its text looks up each item's note, raising an error flag for one without.
            if (type == kElmPlain) return false;
        } else if (cls == VX_RUNTIME_CLASS(CArticRulDataVAry)) {
            if (type == kElmVAryOut) return false;  // takes fresh numbers
        } else if (cls == VX_RUNTIME_CLASS(CArticRulDataEvnt)) {
            const auto* evnt = static_cast<const CArticRulDataEvnt*>(var);
            if (type == kElmEvnt) {
                // A variable holding its note directly gives it without a lookup.
                if (evnt->GetDataEvnt()) return false;
            } else if (IsRelationCode(type) || IsMemberCode(type)) {
                if (!IsMemberCode(type) || !QuietMember(evnt, type)) return false;
            }
        }
        // Texts and exv variables are only read; other variables render nothing.
    }
    return true;
}

// The forms CArticFiredExp knows: the class, whether a text item follows
// the notes, and how many number items end the line.
struct FiredForm {
    const char* name;
    CArticFiredExp::Kind kind;
    bool text;
    int numbers;
};
constexpr FiredForm kFiredForms[] = {
    {"CArticExpDebug_i2", CArticFiredExp::kDebugI2, true, 1},
    {"CArticExpStresVeloNoteAbs", CArticFiredExp::kStresVeloNoteAbs, false, 1},
    {"CArticExpStresContCcNoteCreRel2", CArticFiredExp::kStresContCcNoteCreRel2, false, 5},
    {"CArticExpKeySft", CArticFiredExp::kKeySft, false, 1},
    {"CArticExpTimeSft", CArticFiredExp::kTimeSft, false, 1},
    {"CArticExpDurAbs", CArticFiredExp::kDurAbs, false, 1},
    {"CArticExpCreNote", CArticFiredExp::kCreNote, false, 5},
    {"CArticExpCreNote2", CArticFiredExp::kCreNote2, false, 6},
};

// The row of kFiredForms for a class name, or -1.
signed char FiredFormOf(const std::string& name) {
    for (size_t i = 0; i < sizeof kFiredForms / sizeof kFiredForms[0]; ++i)
        if (name == kFiredForms[i].name) return static_cast<signed char>(i);
    return -1;
}

}  // namespace

bool CArticRulExpEvnt::IsCreateFlagQuiet() const {
    if (!m_pCond) return true;
    const CRuntimeClass* const cls = m_pCond->GetRuntimeClass();
    // The searched list always reads 0.
    if (cls == VX_RUNTIME_CLASS(CArticRulDataSrchd)) return true;
    return cls == VX_RUNTIME_CLASS(CArticRulDataVal) && QuietValue(m_pCond, 0);
}

bool CArticRulExpEvnt::IsRenderQuiet() const { return QuietArguments(m_pRulElmList, 0); }

CArticRulExpEvnt::CArticRulExpEvnt(CArticRulSet* set, ULONG no)
    : m_pRulSet(set), m_DataNo(no), m_pExpEvntName(new CString()) {
    NewRulElmList();
}

CArticRulExpEvnt::~CArticRulExpEvnt() {
    DeleteRulElmList();
    delete m_pExpEvntName;
}

CArticRulExpEvnt& CArticRulExpEvnt::operator=(const CArticRulExpEvnt& src) {
    if (this == &src) return *this;
    SetExpEvntName(src.GetExpEvntName());
    if (src.m_pRulElmList) {
        NewRulElmList();
        CopyRulElmList(src.m_pRulElmList);
    }
    m_pCond = src.m_pCond;
    m_Searched = src.m_Searched;
    m_Mstr = src.m_Mstr;
    return *this;
}

void CArticRulExpEvnt::NewRulElmList() {
    DeleteRulElmList();
    m_pRulElmList = new (std::nothrow) CArticRulElmList(10);
}
void CArticRulExpEvnt::DeleteRulElmList() {
    ClearRulElmList();
    delete m_pRulElmList;
    m_pRulElmList = nullptr;
}
void CArticRulExpEvnt::ClearRulElmList() { CArticRulUtil::ClearRulElmList(m_pRulElmList); }
void CArticRulExpEvnt::CopyRulElmList(const CArticRulElmList* src) {
    if (!src || !m_pRulElmList || src == m_pRulElmList) return;
    ClearRulElmList();
    CArticRulUtil::AppendCopies(src, m_pRulElmList);
}

void CArticRulExpEvnt::GetClassNameA(CString* name) const {
    if (name) *name = GetClassNameA();
}

int CArticRulExpEvnt::GetRulElmList(CArticRulElmList** list) const {
    if (list) *list = m_pRulElmList;
    return 1;
}

int CArticRulExpEvnt::GetRulDataVal(CArticRulDataVal** cond) const {
    if (cond) *cond = m_pCond;
    return 1;
}

void CArticRulExpEvnt::SetExpEvntName(CString name) {
    if (!m_pExpEvntName) m_pExpEvntName = new (std::nothrow) CString();
    if (m_pExpEvntName) *m_pExpEvntName = name;
    m_FiredForm = m_pExpEvntName ? FiredFormOf(m_pExpEvntName->str()) : -1;
}

void CArticRulExpEvnt::SetRulElmList(CArticRulElmList* list) {
    if (list == m_pRulElmList) return;
    DeleteRulElmList();
    m_pRulElmList = list;
}

double CArticRulExpEvnt::GetCreateFlag() { return m_pCond ? m_pCond->GetData() : 1.0; }

CString CArticRulExpEvnt::GetExpEvnt() {
    // Built in one buffer, made large enough at once: every firing note
    // renders its lines again.
    CString text;
    if (!m_pExpEvntName || m_pExpEvntName->IsEmpty()) return text;
    text.str().reserve(size_t(m_pExpEvntName->GetLength()) + kTextRoom);
    AppendExpEvnt(&text);
    return text;
}

void CArticRulExpEvnt::AppendExpEvnt(CString* text) {
    if (!text || !m_pExpEvntName || m_pExpEvntName->IsEmpty()) return;
    std::string& out = text->str();
    out += m_pExpEvntName->str();
    out += '(';
    AppendArgument(m_pRulElmList, text);
    out += ')';
}

CString CArticRulExpEvnt::GetArgument(const CArticRulElmList* list) {
    CString joined;
    AppendArgument(list, &joined);
    return joined;
}

void CArticRulExpEvnt::AppendArgument(const CArticRulElmList* list, CString* out) {
    if (!list) return;
    int lastArrayCount = 0;
    bool first = true;
    for (POSITION p = list->GetHeadPosition(); p;) {
        const CArticRulElm* elm = list->GetNext(p);
        if (!elm) continue;
        if (!elm->GetRulData()) {
            if (CArticRulElmList* group = elm->GetRulElmList()) {
                // "count{items}": the items go straight into the caller's text.
                std::string& s = out->str();
                if (!first) AppendSep(s);
                AppendDecimal(s, group->GetCount());
                s += '{';
                AppendArgument(group, out);
                out->str() += '}';
                first = false;
                continue;
            }
        }
        if (RenderElement(elm, &lastArrayCount, out, first)) first = false;
    }
}

bool CArticRulExpEvnt::RenderElement(const CArticRulElm* elm, int* lastArrayCount, CString* out, bool first) {
    CArticRulData* var = elm->GetRulData();
    const BYTE type = elm->GetDataType();
    const double f = elm->SignFactor();
    std::string& s = out->str();
    // The separator goes in once the element is known to render.
    auto sep = [&]() -> std::string& {
        if (!first) AppendSep(s);
        return s;
    };
    if (!var) {
        if (CArticRulElmList* group = elm->GetRulElmList()) {
            AppendDecimal(sep(), group->GetCount());
            s += '{';
            s += GetArgument(group).str();
            s += '}';
            return true;
        }
        if (type != kElmPlain) return false;
        const CString str = elm->GetStrData();
        if (str.IsEmpty())
            AppendInt(sep(), elm->GetData() * f);
        else
            sep() += str.str();
        return true;
    }
    // The variable's class, asked once: every argument of every fired line
    // comes through here.
    const CRuntimeClass* const cls = var->GetRuntimeClass();
    if (cls == VX_RUNTIME_CLASS(CArticRulDataVal)) {
        if (type != kElmPlain) return false;
        // GetData of this very class, read without the virtual call.
        const double v = static_cast<CArticRulDataVal*>(var)->ReadValue() * f;
        AppendInt(sep(), v);
        return true;
    }
    if (cls == VX_RUNTIME_CLASS(CArticRulDataExv)) {
        if (type != kElmPlain) return false;
        const double v = static_cast<CArticRulDataExv*>(var)->GetData() * f;
        AppendInt(sep(), v);
        return true;
    }
    if (cls == VX_RUNTIME_CLASS(CArticRulDataStr)) {
        if (type != kElmPlain) return false;
        const CString v = static_cast<CArticRulDataStr*>(var)->GetData();
        sep() += v.str();
        return true;
    }
    if (cls == VX_RUNTIME_CLASS(CArticRulDataAry)) {
        if (type != kElmPlain) return false;
        auto* ary = static_cast<CArticRulDataAry*>(var);
        const CString v = ary->GetData();
        *lastArrayCount = ary->GetCount();
        sep() += v.str();
        return true;
    }
    if (cls == VX_RUNTIME_CLASS(CArticRulDataVAry)) {
        auto* vary = static_cast<CArticRulDataVAry*>(var);
        // An output value array receives one fresh number per note of the array before it.
        if (type == kElmVAryOut) vary->SetData(*lastArrayCount);
        const CString v = vary->GetData();
        sep() += v.str();
        return true;
    }
    if (cls == VX_RUNTIME_CLASS(CArticRulDataEvnt)) {
        auto* evnt = static_cast<CArticRulDataEvnt*>(var);
        const ULONG setNo = ULONG(elm->GetData());
        ULONG no = kNoEvntNo;
        switch (type) {
            case kElmEvnt:
                // A variable holding its note directly gives it without a lookup.
                if (const CArticWrkEvnt* held = evnt->HeldEvnt())
                    no = held->GetEvntNo();
                else
                    no = evnt->GetWrkEvntNo(0);
                break;
            case kElmNext: no = evnt->GetNextWrkEvntNo(0); break;
            case kElmPre: no = evnt->GetPrevWrkEvntNo(0); break;
            case kElmWrkNext: no = evnt->GetWrkNextWrkEvntNo(0); break;
            case kElmWrkPre: no = evnt->GetWrkPrevWrkEvntNo(0); break;
            case kElmAllNext: no = evnt->GetAllNextWrkEvntNo(0); break;
            case kElmAllPre: no = evnt->GetAllPrevWrkEvntNo(0); break;
            case kElmTime: AppendInt(sep(), double(evnt->GetTime()) * f); return true;
            case kElmDur: AppendInt(sep(), double(evnt->GetGateTime()) * f); return true;
            case kElmKey: AppendInt(sep(), evnt->GetNote() * f); return true;
            case kElmVelo: AppendInt(sep(), evnt->GetVelo() * f); return true;
            case kElmGen: AppendInt(sep(), evnt->GetGen() * f); return true;
            case kElmFng: AppendInt(sep(), evnt->GetFng() * f); return true;
            case kElmPos: AppendInt(sep(), evnt->GetPos() * f); return true;
            case kElmCho: AppendInt(sep(), evnt->GetCho() * f); return true;
            case kElmCre: AppendInt(sep(), evnt->GetOut(setNo) * f); return true;
            case kElmProb: AppendFixed9(sep(), evnt->GetProb(setNo) * f); return true;
            default: return false;
        }
        if (no == kNoEvntNo) return false;
        AppendFew(sep(), ":w", 2);
        AppendDecimal(s, unsigned(no));
        return true;
    }
    return false;
}

namespace {

// The notes of a "count{notes}" argument read back from its text: every
// item a variable holding its note directly (rendered as its number).
bool ReadFiredNotes(const CArticRulElm* elm, CArticFiredExp* out) {
    const CArticRulElmList* group = elm->GetRulData() ? nullptr : elm->GetRulElmList();
    if (!group || group->GetCount() < 1 || group->GetCount() > CArticFiredExp::kMaxNotes) return false;
    int n = 0;
    for (POSITION p = group->GetHeadPosition(); p;) {
        const CArticRulElm* item = group->GetNext(p);
        CArticRulData* var = item ? item->GetRulData() : nullptr;
        if (!var || item->GetDataType() != kElmEvnt || var->GetRuntimeClass() != VX_RUNTIME_CLASS(CArticRulDataEvnt))
            return false;
        const CArticWrkEvnt* held = static_cast<CArticRulDataEvnt*>(var)->HeldEvnt();
        // A number the text's reader would not take back as it stands.
        if (!held || held->GetEvntNo() > ULONG(0x7FFFFFFF)) return false;
        out->notes[n++] = held->GetEvntNo();
    }
    out->noteCount = n;
    return true;
}

// A whole-number argument read back from its text: a constant or a value
// variable whose reading can neither report nor change anything.
bool ReadFiredNumber(const CArticRulElm* elm, LONG* out) {
    if (elm->GetDataType() != kElmPlain) return false;
    CArticRulData* var = elm->GetRulData();
    double v = 0.0;
    if (!var) {
        if (elm->GetRulElmList() || !elm->GetStrData().IsEmpty()) return false;
        v = elm->GetData() * elm->SignFactor();
    } else {
        if (var->GetRuntimeClass() != VX_RUNTIME_CLASS(CArticRulDataVal)) return false;
        auto* val = static_cast<CArticRulDataVal*>(var);
        if (!QuietValue(val, 0)) return false;
        v = val->ReadValue() * elm->SignFactor();
    }
    *out = LONG(int(DoubleToLong(v)));
    return true;
}

// A text constant read back as the text item reader takes it: its double
// quotes dropped. Only a constant the reader takes whole (no blank, no item
// delimiter, no lead byte without its trail byte) qualifies.
bool ReadFiredText(const CArticRulElm* elm, CString* out, CString* asWritten) {
    if (elm->GetRulData() || elm->GetRulElmList() || elm->GetDataType() != kElmPlain) return false;
    CString& text = *asWritten;
    text = elm->GetStrData();
    const int n = text.GetLength();
    if (n == 0) return false;
    std::string& kept = out->str();
    kept.clear();
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        if (IsLeadByte(static_cast<unsigned char>(c))) {
            if (i + 1 >= n) return false;
            kept += c;
            kept += text[++i];
            continue;
        }
        switch (c) {
            case ' ': case '\t': case ',': case '(': case ')': case '{': case '}': return false;
            case '"': break;
            default: kept += c;
        }
    }
    return true;
}

}  // namespace

void CArticRulExpEvnt::ReadFiredExp(CArticFiredExp* out) const {
    out->kind = CArticFiredExp::kNone;
    if (!m_pExpEvntName || !m_pRulElmList) return;
    if (m_FiredForm < 0) return;
    const FiredForm* form = &kFiredForms[m_FiredForm];
    constexpr int kMaxArgs = 2 + CArticFiredExp::kMaxValues;
    const CArticRulElm* elms[kMaxArgs] = {};
    const int args = 1 + (form->text ? 1 : 0) + form->numbers;
    int n = 0;
    for (POSITION p = m_pRulElmList->GetHeadPosition(); p;) {
        const CArticRulElm* elm = m_pRulElmList->GetNext(p);
        if (!elm) continue;
        if (n == args) return;
        elms[n++] = elm;
    }
    if (n != args || !ReadFiredNotes(elms[0], out)) return;
    int at = 1;
    if (form->text && !ReadFiredText(elms[at++], &out->info, &out->infoAsWritten)) return;
    for (int i = 0; i < form->numbers; ++i)
        if (!ReadFiredNumber(elms[at++], &out->values[i])) return;
    out->kind = form->kind;
}

void CArticRulExpEvnt::AppendFiredExp(const CArticFiredExp& fired, CString* text) const {
    if (!text || !m_pExpEvntName || m_FiredForm < 0) return;
    const FiredForm& form = kFiredForms[m_FiredForm];
    // As AppendExpEvnt writes the same line: "Class(count{:wN, ...}, items)".
    std::string& out = text->str();
    out += m_pExpEvntName->str();
    out += '(';
    AppendDecimal(out, fired.noteCount);
    out += '{';
    for (int i = 0; i < fired.noteCount; ++i) {
        if (i) AppendSep(out);
        AppendFew(out, ":w", 2);
        AppendDecimal(out, unsigned(fired.notes[i]));
    }
    out += '}';
    if (form.text) {
        AppendSep(out);
        out += fired.infoAsWritten.str();
    }
    for (int i = 0; i < form.numbers; ++i) {
        AppendSep(out);
        AppendDecimal(out, int(fired.values[i]));
    }
    out += ')';
}

int CArticRulExpEvnt::SetSearchFlag(CArticWrkEvnt* note, const CArticRulElmList* list, int flag) {
    if (!note || !m_pRulSet || !list || list->IsEmpty()) return 0;
    const ULONG setNo = ULONG(m_pRulSet->GetSetNo());
    for (POSITION p = list->GetHeadPosition(); p;) {
        const CArticRulElm* elm = list->GetNext(p);
        if (!elm) continue;
        CArticRulData* var = elm->GetRulData();
        const CRuntimeClass* const cls = var ? var->GetRuntimeClass() : nullptr;
        if (cls == VX_RUNTIME_CLASS(CArticRulDataEvnt)) {
            const BYTE type = elm->GetDataType();
            if (!IsRelationCode(type)) continue;
            auto* evnt = static_cast<CArticRulDataEvnt*>(var);
            // The note itself of a variable holding it directly is what the lookup gives.
            CArticWrkEvnt* held = type == kElmEvnt ? evnt->HeldEvnt() : nullptr;
            CArticWrkEvnt* named = held ? held : evnt->GetRelation(type, 1);
            if (named && named != note) named->SetSearch(setNo, flag);
        } else if (cls == VX_RUNTIME_CLASS(CArticRulDataAry)) {
            CArticWrkEvntList notes;
            static_cast<CArticRulDataAry*>(var)->GetEvntList(&notes);
            for (POSITION q = notes.GetHeadPosition(); q;) {
                CArticWrkEvnt* named = notes.GetNext(q);
                if (named && named != note) named->SetSearch(setNo, flag);
            }
        } else if (!var && elm->GetRulElmList()) {
            int r = SetSearchFlag(note, elm->GetRulElmList(), flag);
            if (r != 0) return r;
        }
    }
    return 0;
}

int CArticRulExpEvnt::SetSearchFlag(int flag) {
    CArticWrkEvnt* note = m_pRulSet ? m_pRulSet->GetWrkEvnt() : nullptr;
    if (!m_pRulElmList || !note) return 1;
    return SetSearchFlag(note, m_pRulElmList, flag);
}
