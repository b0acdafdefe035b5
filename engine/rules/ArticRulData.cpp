/*
 * Implements the variables of a rule set: value variables whose element list is folded strictly
 * left to right, the searched-note list, and the exv-number view of the current note. A value
 * variable reads its own list through a resolved term array: EvalOwn builds it with Resolve and
 * ResolveList and folds it with EvalTerms, rebuilding whenever the shape stamp or a list's edit
 * count has moved. A list that is not its own goes through the direct walk of EvalList and
 * EvalElement, which gives the same value. While a variable is being evaluated its m_Evaluating
 * flag is set, so a chain that reaches it again is reported instead of recursing. Failures go
 * through ReportRunErr to the set's error display, or to CArticErr when there is no set.
 */
#include "engine/rules/ArticRulData.h"

#include "engine/rules/ArticRulText.h"

#include <new>
#include <set>
#include <vector>

#include "services/ArticErr.h"
#include "engine/rules/ArticRulDataEvnt.h"
#include "engine/rules/ArticRulDataMember.h"
#include "engine/rules/ArticRulSet.h"
#include "engine/rules/ArticRulUtil.h"
#include "engine/work/ArticWrkEvnt.h"

// The evaluators compare exact runtime classes, so a CArticRulDataSrchd named in a list matches
// none of the compared classes and counts as an element without a value.
VX_IMPLEMENT_CLASS(CArticRulData, CObject);
VX_IMPLEMENT_CLASS(CArticRulDataVal, CArticRulData);
VX_IMPLEMENT_CLASS(CArticRulDataSrchd, CArticRulDataVal);
VX_IMPLEMENT_CLASS(CArticRulDataStr, CArticRulData);
VX_IMPLEMENT_CLASS(CArticRulDataExv, CArticRulData);

using namespace rultext;

namespace {

// The message text that ReportDivByZero passes to ReportRunErr.
const char kDivByZero[] = "ﾙｰﾙ・ﾃﾞｰﾀの計算中に0による除算が発生しました。";

// A list of one plain constant, which is what every written output holds:
// its value without the walk, the same as the walk gives.
bool SingleConstant(const CArticRulElmList* list, double* value) {
    // An empty or null list is not a constant, so the caller falls through to the walk, which
    // gives 0.0 for it.
    if (!list || list->GetCount() != 1) return false;
    const CArticRulElm* elm = list->GetHead();
    // A variable, a group or a non-plain data type needs the full walk. Otherwise, for example,
    // data 3 under a unary minus (SignFactor -1) gives -3.
    if (!elm || elm->GetRulData() || elm->GetRulElmList() || elm->GetDataType() != kElmPlain) return false;
    *value = elm->GetData() * elm->SignFactor();
    return true;
}
}  // namespace

// ---- CArticRulData

void CArticRulData::GetClassNameA(CString* name) const {
    if (name) *name = GetClassNameA();
}

// Always returns 1, even when the set is null and null is handed back.
int CArticRulData::GetRulSet(CArticRulSet** set) const {
    if (set) *set = m_pRulSet;
    return 1;
}

CArticWrkEvnt* CArticRulData::CurrentNote() const {
    if (!m_pRulSet) return nullptr;
    CArticRulDataEvnt* current = m_pRulSet->GetDataEvnt();
    return current ? current->GetEvnt(0) : nullptr;
}

CString CArticRulData::Label(const char* kind) const {
    // The set's current-note variable is always labelled "thisEvnt", whatever kind is asked for.
    if (m_pRulSet && static_cast<const CObject*>(m_pRulSet->GetDataEvnt()) == this) return "thisEvnt";
    CString label;
    // For example, kind "val" and number 2 give "val2".
    label.Format("%s%u", kind, m_DataNo);
    return label;
}

void CArticRulData::ReportRunErr(const CString& message, const CString& function, const CString& varName) const {
    CString detail;
    // Builds the detail from the set number, the variable name and the current note's number when
    // there is a note.
    if (m_pRulSet) detail.Format("ｾｯﾄ番号 = %d  ", m_pRulSet->GetSetNo());
    detail += "ﾙｰﾙ・ﾃﾞｰﾀ = " + varName;
    if (CArticWrkEvnt* note = CurrentNote()) detail.AppendFormat("  処理対象の音符ｲﾍﾞﾝﾄ番号 = %u", note->GetEvntNo());
    // With a set, the error goes to the set's display under the run caption; without one, it is
    // recorded with this class name.
    if (m_pRulSet) {
        m_pRulSet->DispErrMsg(kRunCaption, message, function, detail);
    } else {
        CArticErr::Set(message, GetClassNameA(), function, detail);
    }
}

// ---- CArticRulDataVal

CArticRulDataVal::CArticRulDataVal(CArticRulSet* set, ULONG no) : CArticRulData(set, no) {
    // All three lists start in the variable's own in-place storage.
    NewRulElmList();
    NewExvNoList();
    NewInvNoList();
}

CArticRulDataVal::~CArticRulDataVal() {
    DeleteRulElmList();
    DeleteExvNoList();
    DeleteInvNoList();
}

CArticRulDataVal& CArticRulDataVal::operator=(const CArticRulDataVal& src) {
    if (this == &src) return *this;
    // A list we hold already is emptied and refilled rather than renewed.
    if (src.m_pRulElmList) {
        if (!m_pRulElmList) NewRulElmList();
        // Copy clears our elements and appends copies of the source's, so the list object and its
        // storage place are kept.
        CopyRulElmList(src.m_pRulElmList);
    }
    if (src.m_pExvNoList) {
        if (!m_pExvNoList) NewExvNoList();
        CopyExvNoList(src.m_pExvNoList);
    }
    if (src.m_pInvNoList) {
        if (!m_pInvNoList) NewInvNoList();
        CopyInvNoList(src.m_pInvNoList);
    }
    return *this;
}

// After a Delete the variable's own place is free: a new list is made there.
void CArticRulDataVal::NewRulElmList() {
    DeleteRulElmList();
    m_pRulElmList = m_ElmListAt.Make();
    // A new list can sit at the same address with the same edit count as the old one, so the stamp
    // is reset to keep stale terms from being taken as current.
    m_ResolvedStamp = kNotResolved;
}
void CArticRulDataVal::NewExvNoList() {
    DeleteExvNoList();
    m_pExvNoList = m_ExvNoListAt.Make();
}
void CArticRulDataVal::NewInvNoList() {
    DeleteInvNoList();
    m_pInvNoList = m_InvNoListAt.Make();
}
void CArticRulDataVal::DeleteRulElmList() {
    // Elements are freed first. Drop then destroys the list in place, or deletes it when it came
    // from outside through SetRulElmList.
    ClearRulElmList();
    if (m_pRulElmList) m_ElmListAt.Drop(m_pRulElmList);
    m_pRulElmList = nullptr;
    m_ResolvedStamp = kNotResolved;
}
void CArticRulDataVal::DeleteExvNoList() {
    ClearExvNoList();
    if (m_pExvNoList) m_ExvNoListAt.Drop(m_pExvNoList);
    m_pExvNoList = nullptr;
}
void CArticRulDataVal::DeleteInvNoList() {
    ClearInvNoList();
    if (m_pInvNoList) m_InvNoListAt.Drop(m_pInvNoList);
    m_pInvNoList = nullptr;
}
void CArticRulDataVal::ClearRulElmList() { CArticRulUtil::ClearRulElmList(m_pRulElmList); }
void CArticRulDataVal::ClearExvNoList() { CArticRulUtil::ClearDataList(m_pExvNoList); }
void CArticRulDataVal::ClearInvNoList() { CArticRulUtil::ClearDataList(m_pInvNoList); }

void CArticRulDataVal::CopyRulElmList(const CArticRulElmList* src) {
    // Copying a list onto itself is skipped, because clearing first would empty the source.
    if (!src || !m_pRulElmList || src == m_pRulElmList) return;
    ClearRulElmList();
    CArticRulUtil::AppendCopies(src, m_pRulElmList);
}
void CArticRulDataVal::CopyExvNoList(const CArticDataList* src) {
    if (!src || !m_pExvNoList || src == m_pExvNoList) return;
    ClearExvNoList();
    CArticRulUtil::AppendCopies(src, m_pExvNoList);
}
void CArticRulDataVal::CopyInvNoList(const CArticDataList* src) {
    if (!src || !m_pInvNoList || src == m_pInvNoList) return;
    ClearInvNoList();
    CArticRulUtil::AppendCopies(src, m_pInvNoList);
}

int CArticRulDataVal::GetRulElmList(CArticRulElmList** list) const {
    if (list) *list = m_pRulElmList;
    return 1;
}
int CArticRulDataVal::GetExvNoList(CArticDataList** list) const {
    if (list) *list = m_pExvNoList;
    return 1;
}
int CArticRulDataVal::GetInvNoList(CArticDataList** list) const {
    if (list) *list = m_pInvNoList;
    return 1;
}

CString CArticRulDataVal::VarName() const {
    // The set's own #prob value variable is named "prob" rather than "valN".
    if (GetRulSet() && GetRulSet()->GetDataVal() == this) return "prob";
    return Label("val");
}

// The reports are kept out of line: the reads stay lean.
void CArticRulDataVal::ReportSelfReference() const { ReportRunErr(kSelfReference, "GetData", VarName()); }
void CArticRulDataVal::ReportDivByZero() const { ReportRunErr(kDivByZero, "GetData", VarName()); }

// Delegates to the non-virtual ReadValue, which goes through the resolved form.
double CArticRulDataVal::GetData() { return ReadValue(); }

double CArticRulDataVal::GetData(const CArticRulElmList* list) {
    // A read that starts while this variable is already being evaluated is a cycle: it is reported
    // and gives 0.0.
    if (m_Evaluating) {
        ReportSelfReference();
        return 0.0;
    }
    double result = 0.0;
    // The own list takes the resolved form. A failure gives 0.0, and a list without a value also
    // gives 0.0.
    if (list && list == m_pRulElmList) return EvalOwn(&result) == Eval::Failed ? 0.0 : result;
    if (SingleConstant(list, &result)) return result;
    // The flag makes any named variable that leads back here report a self reference instead of
    // recursing.
    m_Evaluating = true;
    Eval r = EvalList(list, &result);
    m_Evaluating = false;
    return r == Eval::Failed ? 0.0 : result;
}

// ---- The resolved form of the own list

bool CArticRulDataVal::IsResolvedCurrent() const { return m_pRulElmList && ResolvedCurrent(); }

void CArticRulDataVal::Resolve() {
    m_Terms.clear();
    m_Groups.clear();
    m_pConst = nullptr;
    // Stamp and edit counts are taken before the terms are built, so any later change shows as a
    // mismatch in ResolvedCurrent.
    m_ResolvedStamp = CArticRulElm::ShapeStamp();
    m_Own = {m_pRulElmList, m_pRulElmList->GetEdits()};
    ResolveList(m_pRulElmList);
    m_HasGroups = !m_Groups.empty();
    // A lone constant term is kept apart so EvalOwn can skip the fold. For example, the list "-5"
    // gives element data 5 with factor -1.0, and the value is 5 * -1.0 = -5.
    if (m_Terms.size() == 1 && m_Terms.front().kind == Term::Constant) {
        m_pConst = m_Terms.front().elm;
        m_ConstFactor = m_Terms.front().factor;
    }
}

namespace {

// How a term joins the running value after the term before it was
// written with sign: what FoldTerm does with that operator.
BYTE JoinAfter(BYTE sign) {
    // The returned numbers are the Term::Join values Plus to Div in order, and 5 is Skip, whose
    // term EvalTerms leaves out of the running value, as FoldTerm does for an unknown sign.
    switch (sign) {
        case kSignPlus: return 1;
        case kSignMinus: return 2;
        case kSignMul: return 3;
        case kSignDiv: return 4;
        default: return 5;
    }
}

}  // namespace

void CArticRulDataVal::ResolveList(const CArticRulElmList* list) {
    // The first term of the list starts the running value; every later one
    // joins it with the operator of the term before it.
    bool first = true;
    BYTE before = kSignNone;
    for (POSITION p = list->GetHeadPosition(); p;) {
        const CArticRulElm* elm = list->GetNext(p);
        if (!elm) continue;
        // member holds the element's data type, and factor holds its unary sign.
        Term t{Term::Constant, Term::Start, elm->GetDataType(), 0, elm->SignFactor(), elm, elm->GetRulData()};
        if (CArticRulData* var = t.var) {
            // By the exact class of the variable, as the walk reads it.
            const CRuntimeClass* cls = var->GetRuntimeClass();
            // The class and member tests mirror EvalElement case by case, so the resolved form and
            // the walk agree on which elements have a value.
            if (cls == VX_RUNTIME_CLASS(CArticRulDataVal) && t.member == kElmPlain) {
                t.kind = Term::Value;
            } else if (cls == VX_RUNTIME_CLASS(CArticRulDataExv) && t.member == kElmPlain) {
                t.kind = Term::Exv;
            } else if (cls == VX_RUNTIME_CLASS(CArticRulDataEvnt) && IsMemberCode(t.member)) {
                t.kind = Term::Member;
            } else {
                // before is not updated, so the skipped element's operator is dropped with it, as
                // in EvalList.
                continue;  // no value: passed over with its operator
            }
        } else if (elm->GetRulElmList()) {
            t.kind = Term::Group;
        } else if (t.member != kElmPlain) {
            // A plain element of a non-plain data type has no value, as in EvalList.
            continue;
        }
        // For example, in "2+x" the term x joins as Plus, the sign written after 2.
        t.join = first ? Term::Start : Term::Join(JoinAfter(before));
        first = false;
        before = elm->GetSign();
        const size_t at = m_Terms.size();
        m_Terms.push_back(t);
        if (t.kind == Term::Group) {
            const CArticRulElmList* group = elm->GetRulElmList();
            // The group's list and its edit count are recorded so that an edit inside the group
            // also invalidates the terms.
            m_Groups.push_back({group, group->GetEdits()});
            ResolveList(group);
            // The count covers every term the recursion appended, including nested groups and
            // their contents, and reflects any flattening done inside.
            const int span = int(m_Terms.size() - at - 1);
            // For example, "(2*3)+4" becomes 2 Start, 3 Mul, 4 Plus, which gives 6 then 10, the
            // same as the group's 6 followed by +4. The group list stays in m_Groups for the shape
            // check.
            if (t.join == Term::Start && t.factor == 1.0 && span > 0) {
                // A group that starts its list, without a unary minus, gives
                // its running value to the list as its own terms would
                // (rule arithmetic has no precedence): its terms stand in
                // its place. An empty group reads 0.0 and stays.
                m_Terms.erase(m_Terms.begin() + long(at));
            } else {
                // For example, "4+(2*3)" keeps the group term with join Plus and span 2.
                m_Terms[at].span = span;
            }
        }
    }
}

// As EvalList below, over the resolved terms: each term has a value, and
// its join is what FoldTerm below does with it.
CArticRulDataVal::Eval CArticRulDataVal::EvalTerms(const Term* t, const Term* end, double* result) {
    *result = 0.0;
    // A list with no valued term reads 0.0 as NoValue, which callers turn into 0.0.
    if (t == end) return Eval::NoValue;
    double running = 0.0;
    for (; t < end; ++t) {
        const Term& term = *t;
        // Tested in the order of how often each kind is met (a chain of
        // tests is cheaper here than a jump through a table).
        double v;
        const Term::Kind kind = term.kind;
        if (kind == Term::Value) {
            auto* val = static_cast<CArticRulDataVal*>(term.var);
            if (val->m_Evaluating) {
                val->ReportSelfReference();
                return Eval::Failed;
            }
            // The named variable reads through its own resolved form, and its EvalOwn sets its own
            // guard.
            if (val->EvalOwn(&v) == Eval::Failed) return Eval::Failed;
        } else if (kind == Term::Member) {
            auto* evnt = static_cast<CArticRulDataEvnt*>(term.var);
            v = rulmember::Read(evnt, rulmember::NoteOf(evnt), term.member, term.elm);
        } else if (kind == Term::Constant) {
            // The constant is read at each evaluation, so a value changed in place (ReplaceProb,
            // MakeConstant) needs no new resolving.
            v = term.elm->GetData();
        } else if (kind == Term::Group) {
            // The group's terms are folded on their own. An empty group (span 0) gives NoValue
            // with v = 0.0, so it counts as 0.0.
            if (EvalTerms(t + 1, t + 1 + term.span, &v) == Eval::Failed) return Eval::Failed;
            // Together with the loop's ++t, this moves past the group's terms.
            t += term.span;
        } else {
            // The qualified call reads the exv class's own GetData without a virtual dispatch.
            v = static_cast<CArticRulDataExv*>(term.var)->CArticRulDataExv::GetData();
        }
        v *= term.factor;
        const Term::Join join = term.join;
        // A Skip join matches no branch: the term's value is dropped and the running value kept.
        if (join == Term::Start) {
            running = v;
        } else if (join == Term::Mul) {
            running *= v;
        } else if (join == Term::Minus) {
            running -= v;
        } else if (join == Term::Plus) {
            running += v;
        } else if (join == Term::Div) {
            // An infinity or NaN would flow on into comparisons and integer
            // conversions: the line fails instead.
            if (v == 0.0) {
                ReportDivByZero();
                return Eval::Failed;
            }
            running /= v;
        }
    }
    *result = running;
    return Eval::Value;
}

namespace {

// Folds the next term into the running value, strictly left to right (rule
// arithmetic has no precedence): the first term starts it, each later one is
// applied with the operator that came before it. False on a zero divisor: an
// infinity or NaN would flow on into comparisons and integer conversions, so
// the line fails instead.
bool FoldTerm(double* running, bool* have, BYTE pending, double term) {
    // The first valued term starts the value whatever operator is pending.
    if (!*have) {
        *running = term;
        *have = true;
        return true;
    }
    switch (pending) {
        case kSignPlus: *running += term; break;
        case kSignMinus: *running -= term; break;
        case kSignMul: *running *= term; break;
        case kSignDiv:
            if (term == 0.0) return false;
            *running /= term;
            break;
        // An unknown operator drops the term and keeps the running value.
        default: break;
    }
    return true;
}

}  // namespace

// Left to right without precedence: each operator applies to the running
// value and the next element that has a value; an element without a value
// is passed over together with the operator written after it.
CArticRulDataVal::Eval CArticRulDataVal::EvalList(const CArticRulElmList* list, double* result) {
    *result = 0.0;
    // A null list has no value and reads 0.0.
    if (!list) return Eval::NoValue;
    bool have = false;
    double running = 0.0;
    BYTE pending = kSignNone;
    for (POSITION p = list->GetHeadPosition(); p;) {
        const CArticRulElm* elm = list->GetNext(p);
        if (!elm) continue;
        double v = 0.0;
        if (!elm->GetRulData() && !elm->GetRulElmList()) {
            // A constant, read in place (of any other data type it has no value).
            if (elm->GetDataType() != kElmPlain) continue;
            v = elm->GetData();
        } else {
            const Eval e = EvalElement(elm, &v);
            if (e == Eval::Failed) return Eval::Failed;
            // An element without a value is passed over before pending changes. For example,
            // "2+x*3" with x valueless folds to 2+3 = 5.
            if (e == Eval::NoValue) continue;
        }
        if (!FoldTerm(&running, &have, pending, v * elm->SignFactor())) {
            ReportDivByZero();
            return Eval::Failed;
        }
        // The operator written after this element waits for the next element that has a value.
        pending = elm->GetSign();
    }
    *result = running;
    // NoValue leaves the result at 0.0.
    return have ? Eval::Value : Eval::NoValue;
}

CArticRulDataVal::Eval CArticRulDataVal::EvalElement(const CArticRulElm* elm, double* value) {
    CArticRulData* var = elm->GetRulData();
    const BYTE type = elm->GetDataType();
    if (var) {
        const CRuntimeClass* cls = var->GetRuntimeClass();
        if (cls == VX_RUNTIME_CLASS(CArticRulDataVal)) {
            // A value variable only has a value under the plain data type.
            if (type != kElmPlain) return Eval::NoValue;
            auto* val = static_cast<CArticRulDataVal*>(var);
            if (val->m_Evaluating) {
                val->ReportSelfReference();
                return Eval::Failed;
            }
            // A lone constant in the named variable is read without setting the guard or walking.
            if (SingleConstant(val->m_pRulElmList, value)) return Eval::Value;
            val->m_Evaluating = true;
            Eval r = val->EvalList(val->m_pRulElmList, value);
            val->m_Evaluating = false;
            // A named variable with no value counts as 0.0 rather than being passed over, as in
            // EvalTerms.
            return r == Eval::Failed ? Eval::Failed : Eval::Value;
        }
        if (cls == VX_RUNTIME_CLASS(CArticRulDataExv)) {
            if (type != kElmPlain) return Eval::NoValue;
            *value = static_cast<CArticRulDataExv*>(var)->GetData();
            return Eval::Value;
        }
        if (cls == VX_RUNTIME_CLASS(CArticRulDataEvnt)) {
            auto* evnt = static_cast<CArticRulDataEvnt*>(var);
            // For prob and cre, the element's data is the set number, truncated by the ULONG
            // conversion, so 2.0 gives 2.
            const ULONG setNo = ULONG(elm->GetData());
            switch (type) {
                case kElmTime: *value = double(evnt->GetTime()); break;
                case kElmDur: *value = double(evnt->GetGateTime()); break;
                case kElmKey: *value = evnt->GetNote(); break;
                case kElmVelo: *value = evnt->GetVelo(); break;
                case kElmGen: *value = evnt->GetGen(); break;
                case kElmFng: *value = evnt->GetFng(); break;
                case kElmPos: *value = evnt->GetPos(); break;
                case kElmCho: *value = evnt->GetCho(); break;
                case kElmProb: *value = evnt->GetProb(setNo); break;
                case kElmCre: *value = evnt->GetOut(setNo); break;
                default: return Eval::NoValue;
            }
            return Eval::Value;
        }
        // Any other class, including subclasses of the three above, has no value.
        return Eval::NoValue;
    }
    if (CArticRulElmList* group = elm->GetRulElmList()) {
        Eval r = EvalList(group, value);
        // A group always has a value: an empty or valueless group reads 0.0.
        return r == Eval::Failed ? Eval::Failed : Eval::Value;
    }
    if (type != kElmPlain) return Eval::NoValue;
    *value = elm->GetData();
    return Eval::Value;
}

bool CArticRulDataVal::IsCyclic() const {
    // Each variable is expanded at most once, so shared variables and cycles that do not pass
    // through this one still end.
    std::set<const CArticRulDataVal*> seen;
    // Depth-first over the value variables named by the lists.
    std::vector<const CArticRulElmList*> pending{m_pRulElmList};
    while (!pending.empty()) {
        const CArticRulElmList* list = pending.back();
        pending.pop_back();
        if (!list) continue;
        for (POSITION p = list->GetHeadPosition(); p;) {
            const CArticRulElm* elm = list->GetNext(p);
            if (!elm) continue;
            // Group lists are searched whatever else the element holds.
            if (elm->GetRulElmList()) pending.push_back(elm->GetRulElmList());
            CArticRulData* var = elm->GetRulData();
            if (!IsClass(var, VX_RUNTIME_CLASS(CArticRulDataVal)) || elm->GetDataType() != kElmPlain) continue;
            auto* val = static_cast<const CArticRulDataVal*>(var);
            // Only a path back to this variable counts. A cycle among other variables gives false,
            // since seen stops it.
            if (val == this) return true;
            if (seen.insert(val).second) pending.push_back(val->m_pRulElmList);
        }
    }
    return false;
}

int CArticRulDataVal::GetExv() const {
    CArticWrkEvnt* note = CurrentNote();
    // Without a current note or list, the variable counts as not excluded (1).
    if (!note || !m_pExvNoList) return 1;
    for (POSITION p = m_pExvNoList->GetHeadPosition(); p;) {
        const CArticData* d = m_pExvNoList->GetNext(p);
        // The first listed number set on the note gives 0.
        if (d && note->GetExv(ULONG(d->GetIntData())) != 0) return 0;
    }
    return 1;
}

int CArticRulDataVal::GetInv() const {
    CArticWrkEvnt* note = CurrentNote();
    // An empty inv list means no condition, so 1.
    if (!note || !m_pInvNoList || m_pInvNoList->IsEmpty()) return 1;
    for (POSITION p = m_pInvNoList->GetHeadPosition(); p;) {
        const CArticData* d = m_pInvNoList->GetNext(p);
        // Any listed number set on the note gives 1; no match gives 0.
        if (d && note->GetExv(ULONG(d->GetIntData())) != 0) return 1;
    }
    return 0;
}

void CArticRulDataVal::SetRulElmList(CArticRulElmList* list) {
    // Taking the held list again is a no-op; otherwise DeleteRulElmList would free the list being
    // taken over.
    if (list == m_pRulElmList) return;
    // The given list is now owned. It is not in the in-place storage, so Drop will delete it.
    DeleteRulElmList();
    m_pRulElmList = list;
    m_ResolvedStamp = kNotResolved;
}

void CArticRulDataVal::SetData(double value) { WriteValue(value); }

void CArticRulDataVal::SetDataInList(double value) {
    if (!m_pRulElmList) NewRulElmList();
    if (!m_pRulElmList) return;
    // Outputs are written once per call and note: a list that already holds
    // one element keeps it instead of freeing and allocating another.
    if (m_pRulElmList->GetCount() == 1 && m_pRulElmList->GetHead()) {
        m_pRulElmList->GetHead()->MakeConstant(value);
        return;
    }
    // If allocation fails, the list stays empty and the variable reads 0.0.
    ClearRulElmList();
    auto* elm = new (std::nothrow) CArticRulElm();
    if (!elm) return;
    elm->SetData(value);
    m_pRulElmList->AddTail(elm);
}

int CArticRulDataVal::AddExvNo(int no) {
    // Returns 1 when there is no list or allocation fails, and 0 once the number is appended.
    if (!m_pExvNoList) return 1;
    auto* d = new (std::nothrow) CArticData(no);
    if (!d) return 1;
    m_pExvNoList->AddTail(d);
    return 0;
}

int CArticRulDataVal::AddInvNo(int no) {
    if (!m_pInvNoList) return 1;
    auto* d = new (std::nothrow) CArticData(no);
    if (!d) return 1;
    m_pInvNoList->AddTail(d);
    return 0;
}

int CArticRulDataVal::ReplaceProb(double value) {
    if (!m_pRulElmList || m_pRulElmList->IsEmpty()) return 1;
    CArticRulElm* first = m_pRulElmList->GetHead();
    if (!first) return 1;
    // Only the first element's data changes; any later elements and operators stay as they are.
    first->SetData(value);
    return 0;
}

// ---- CArticRulDataSrchd

int CArticRulDataSrchd::GetWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** note) {
    // The note is cleared first, so a failed lookup never leaves an older pointer behind.
    if (note) *note = nullptr;
    // Only an element naming the current-note variable with a relation code can name a note.
    if (!elm || !IsClass(elm->GetRulData(), VX_RUNTIME_CLASS(CArticRulDataEvnt)) || !IsRelationCode(elm->GetDataType())) return 1;
    auto* var = static_cast<CArticRulDataEvnt*>(elm->GetRulData());
    const LONG before = var->GetErrInfo();
    CArticWrkEvnt* found = var->GetRelation(elm->GetDataType(), 1);
    // The error flag is cleared only when this lookup raised it; an error already present stays.
    if (before == 0 && var->GetErrInfo() != 0) var->SetErrInfo(0);
    if (note) *note = found;
    return found ? 0 : 1;
}

int CArticRulDataSrchd::SetSearchFlag(int flag) {
    CArticRulSet* set = GetRulSet();
    CArticRulElmList* list = GetRulElmList();
    // Returns 1 without a set or list. Elements that name no note are passed over, and the result
    // is still 0.
    if (!set || !list) return 1;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* note = nullptr;
        // The flag is stored on each found note under this set's number.
        if (GetWrkEvnt(list->GetNext(p), &note) == 0 && note) note->SetSearch(ULONG(set->GetSetNo()), flag);
    }
    return 0;
}

// ---- CArticRulDataExv

CArticRulDataExv::CArticRulDataExv(CArticRulSet* set, ULONG no) : CArticRulData(set, no) { NewElmList(); }

CArticRulDataExv::~CArticRulDataExv() { DeleteElmList(); }

CArticRulDataExv& CArticRulDataExv::operator=(const CArticRulDataExv& src) {
    if (this == &src) return *this;
    // Unlike the value variable, the list is always renewed on the heap before copying. A missing
    // source list leaves ours.
    if (src.m_pElmList) {
        NewElmList();
        CopyElmList(src.m_pElmList);
    }
    return *this;
}

void CArticRulDataExv::NewElmList() {
    DeleteElmList();
    // On allocation failure the list stays null: copies do nothing, AddTailElm returns 1 and reads
    // give 0.0.
    m_pElmList = new (std::nothrow) CArticDataList(10);
}
void CArticRulDataExv::DeleteElmList() {
    ClearElmList();
    delete m_pElmList;
    m_pElmList = nullptr;
}
void CArticRulDataExv::ClearElmList() { CArticRulUtil::ClearDataList(m_pElmList); }
void CArticRulDataExv::CopyElmList(const CArticDataList* src) {
    if (!src || !m_pElmList || src == m_pElmList) return;
    ClearElmList();
    CArticRulUtil::AppendCopies(src, m_pElmList);
}

int CArticRulDataExv::GetElmList(CArticDataList** list) const {
    if (list) *list = m_pElmList;
    return 1;
}

double CArticRulDataExv::GetData() const {
    CArticWrkEvnt* note = CurrentNote();
    // Without a current note or list, the value is 0.0.
    if (!note || !m_pElmList) return 0.0;
    for (POSITION p = m_pElmList->GetHeadPosition(); p;) {
        const CArticData* d = m_pElmList->GetNext(p);
        // Negative numbers are passed over. The first listed number set on the note gives 1.0.
        if (d && d->GetIntData() >= 0 && note->GetExv(ULONG(d->GetIntData())) != 0) return 1.0;
    }
    return 0.0;
}

// 1 when the list holds at least one number.
int CArticRulDataExv::IsExist() const { return m_pElmList && !m_pElmList->IsEmpty() ? 1 : 0; }

void CArticRulDataExv::SetData(int value) {
    CArticWrkEvnt* note = CurrentNote();
    // Without a current note nothing is written.
    if (!note || !m_pElmList) return;
    for (POSITION p = m_pElmList->GetHeadPosition(); p;) {
        const CArticData* d = m_pElmList->GetNext(p);
        // Every non-negative listed number gets the same value on the note.
        if (d && d->GetIntData() >= 0) note->SetExv(ULONG(d->GetIntData()), value);
    }
}

void CArticRulDataExv::SetElmList(CArticDataList* list) {
    // Taking the held list again is a no-op; otherwise DeleteElmList would free the list being
    // taken over.
    if (list == m_pElmList) return;
    DeleteElmList();
    m_pElmList = list;
}

int CArticRulDataExv::AddTailElm(int no) {
    // Returns 1 when there is no list or allocation fails, and 0 once the number is appended.
    if (!m_pElmList) return 1;
    auto* d = new (std::nothrow) CArticData(no);
    if (!d) return 1;
    m_pElmList->AddTail(d);
    return 0;
}
