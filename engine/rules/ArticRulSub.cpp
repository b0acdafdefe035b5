/*
 * Holds a subroutine rule set: a CArticRulSet with a subroutine number (m_SubNo) and two owned
 * tables of input and output parameters, where each parameter is bound to one of this set's
 * variables. Each script line is loaded in two passes. LoadLine1 (phase 1) checks the syntax,
 * takes the name and number from the head lines, and declares variables and parameters. LoadLine2
 * (phase 2) binds parameters and builds arithmetic and search calls. Copy assignment rebuilds both
 * tables and rebinds each parameter to this set's own variable. Load and search failures are
 * reported with the subroutine number in the detail text.
 */
#include "engine/rules/ArticRulSub.h"

#include "engine/rules/ArticRulText.h"

#include <memory>
#include <new>

#include "engine/rules/ArticRul.h"
#include "engine/rules/ArticRulSetOperand.h"
#include "engine/rules/ArticSrchEvnt.h"

using namespace rulset;

VX_IMPLEMENT_CLASS(CArticRulSub, CArticRulSet);

using namespace rultext;

namespace {
// Both parameter tables start with this many null slots.
constexpr int kParamSlots = 20;

// Returns null when the allocation fails. CountSlots and the Copy methods check for a null table
// before using it.
template <class A>
A* NewParamArray() {
    A* array = new (std::nothrow) A();
    if (array) array->SetSize(kParamSlots);
    return array;
}

// Counts the filled slots, not the size. For example, a 20-slot table holding parameters 1 and 3
// gives 2. A null table gives 0.
template <class A>
int CountSlots(const A* array) {
    int n = 0;
    for (int i = 0; array && i < array->GetSize(); ++i) n += array->GetAt(i) != nullptr;
    return n;
}
}  // namespace

// Both tables exist from construction so that phase 1 of loading can register parameters straight
// away.
CArticRulSub::CArticRulSub(CArticRul* rul, CArticWrk* wrk)
    : CArticRulSet(rul, wrk),
      m_pDataInArray(NewParamArray<CArticRulDataInArray>()),
      m_pDataOutArray(NewParamArray<CArticRulDataOutArray>()) {}

// Each Delete method first deletes the parameter objects and then the table that holds them.
CArticRulSub::~CArticRulSub() {
    DeleteDataInArray();
    DeleteDataOutArray();
}

// The base part is assigned first because OwnVariable looks the copied parameters' variables up in
// this set's own variable tables.
CArticRulSub& CArticRulSub::operator=(const CArticRulSub& src) {
    if (this == &src) return *this;
    CArticRulSet::operator=(src);
    m_SubNo = src.m_SubNo;
    CopyDataInArray(src.m_pDataInArray);
    CopyDataOutArray(src.m_pDataOutArray);
    return *this;
}

// m_SubNo of -1 means "no number read yet". CheckHeader tests for it and DispLoadErrMsg reports
// it. The tables keep their storage; only their parameters are deleted.
void CArticRulSub::Clear() {
    CArticRulSet::Clear();
    m_SubNo = -1;
    ClearDataInArray();
    ClearDataOutArray();
}

void CArticRulSub::NewDataInArray() {
    DeleteDataInArray();
    m_pDataInArray = NewParamArray<CArticRulDataInArray>();
}
void CArticRulSub::NewDataOutArray() {
    DeleteDataOutArray();
    m_pDataOutArray = NewParamArray<CArticRulDataOutArray>();
}
void CArticRulSub::DeleteDataInArray() {
    ClearDataInArray();
    delete m_pDataInArray;
    m_pDataInArray = nullptr;
}
void CArticRulSub::DeleteDataOutArray() {
    ClearDataOutArray();
    delete m_pDataOutArray;
    m_pDataOutArray = nullptr;
}
void CArticRulSub::ClearDataInArray() { DeleteItems(m_pDataInArray); }
void CArticRulSub::ClearDataOutArray() { DeleteItems(m_pDataOutArray); }

// Finds this set's variable with the same class name and number as var. For example, a
// CArticRulDataStr numbered 3 maps to GetDataStr(3). Any other class, or a number this set lacks,
// gives null, and the copied parameter then stays unbound.
CArticRulData* CArticRulSub::OwnVariable(const CArticRulData* var) const {
    if (!var) return nullptr;
    const CString cls = var->GetClassNameA();
    const int no = int(var->GetDataNo());
    if (cls == "CArticRulDataVal") return GetDataVal(no);
    if (cls == "CArticRulDataStr") return GetDataStr(no);
    if (cls == "CArticRulDataEvnt") return GetDataEvnt(no);
    if (cls == "CArticRulDataAry") return GetDataAry(no);
    if (cls == "CArticRulDataVAry") return GetDataVAry(no);
    return nullptr;
}

// A copied parameter is bound to the copy's own variable: binding it to the
// source's would feed a variable the copy never reads and leave a dangling
// pointer once the source goes.
void CArticRulSub::CopyDataInArray(const CArticRulDataInArray* src) {
    // The destination takes the source's size so that each copy keeps the slot index it had in the
    // source.
    if (!src || !m_pDataInArray || src == m_pDataInArray) return;
    ClearDataInArray();
    m_pDataInArray->SetSize(src->GetSize());
    for (int i = 0; i < src->GetSize(); ++i) {
        const CArticRulDataIn* from = src->GetAt(i);
        if (!from) continue;
        auto* copy = new (std::nothrow) CArticRulDataIn(this, from->GetDataNo());
        // If an allocation fails, that slot stays null instead of the copy stopping, so GetInCount
        // then reports fewer parameters.
        if (!copy) continue;
        copy->SetData(OwnVariable(from->GetData()));
        m_pDataInArray->SetAt(i, copy);
    }
}
// Works the same way as CopyDataInArray, for the output table.
void CArticRulSub::CopyDataOutArray(const CArticRulDataOutArray* src) {
    if (!src || !m_pDataOutArray || src == m_pDataOutArray) return;
    ClearDataOutArray();
    m_pDataOutArray->SetSize(src->GetSize());
    for (int i = 0; i < src->GetSize(); ++i) {
        const CArticRulDataOut* from = src->GetAt(i);
        if (!from) continue;
        auto* copy = new (std::nothrow) CArticRulDataOut(this, from->GetDataNo());
        if (!copy) continue;
        copy->SetData(OwnVariable(from->GetData()));
        m_pDataOutArray->SetAt(i, copy);
    }
}

int CArticRulSub::GetInCount() const { return CountSlots(m_pDataInArray); }
int CArticRulSub::GetOutCount() const { return CountSlots(m_pDataOutArray); }

// *param is written even when nothing is found, so it becomes null in that case. The return value
// is 1 when found and 0 otherwise.
int CArticRulSub::GetDataIn(int no, CArticRulDataIn** param) const {
    CArticRulDataIn* found = Lookup(m_pDataInArray, no);
    if (param) *param = found;
    return found ? 1 : 0;
}
CArticRulDataIn* CArticRulSub::GetDataIn(int no) const { return Lookup(m_pDataInArray, no); }

int CArticRulSub::GetDataOut(int no, CArticRulDataOut** param) const {
    CArticRulDataOut* found = Lookup(m_pDataOutArray, no);
    if (param) *param = found;
    return found ? 1 : 0;
}
CArticRulDataOut* CArticRulSub::GetDataOut(int no) const { return Lookup(m_pDataOutArray, no); }

// The parameter is filed under its own number. A null parameter gives 0.
int CArticRulSub::SetDataIn(CArticRulDataIn* param) {
    return param ? Register(m_pDataInArray, param, param->GetDataNo()) : 0;
}
int CArticRulSub::SetDataOut(CArticRulDataOut* param) {
    return param ? Register(m_pDataOutArray, param, param->GetDataNo()) : 0;
}

// ---- Loading

namespace {

enum class SubLine { Other, Head, Name, In, Out, Val, Str, Evnt, Func, Call };

// A "sub" with a number of 0 or more is a call to another subroutine. CheckHeader leaves the plain
// "sub" head line with number -1, so that line is classed as the block head.
SubLine SubLineOf(const CString& keyword, int number) {
    if (keyword == "name") return SubLine::Name;
    if (keyword == "in") return SubLine::In;
    if (keyword == "out") return SubLine::Out;
    if (keyword == "val") return SubLine::Val;
    if (keyword == "str") return SubLine::Str;
    if (keyword == "evnt") return SubLine::Evnt;
    if (keyword == "func") return SubLine::Func;
    if (keyword == "sub") return number >= 0 ? SubLine::Call : SubLine::Head;
    return SubLine::Other;
}

}  // namespace

// The in-use flag that the base loader reports is dropped here.
int CArticRulSub::Load(CStringList& lines) {
    int inUse = 0;
    return CArticRulSet::Load(lines, &inUse);
}

// Returns 0 when LoadLine1 or LoadLine2 should handle the line, and 1 otherwise. keyword, member
// and number are reset first so that a refused line leaves no stale values.
int CArticRulSub::CheckHeader(CExString& head, CExString& body, CExString& keyword, CExString& member, int& number,
                              int phase1, int* setNoInUse) {
    if (setNoInUse) *setNoInUse = 0;
    keyword.Empty();
    member.Empty();
    number = -1;
    // These heads are not accepted in a subroutine, so lines with them give 1.
    if (head == "set" || head == "exv" || head == "searched" || head == "prob") return 1;
    if (head == "sub" || head == "name") {
        if (body.IsEmpty()) return 1;
        CString rest;
        CExString token = CExString(body).GetToken(&rest, kSep);
        // In phase 1 the first name wins, because a later "name" line only sets the name when it
        // is still empty.
        if (phase1 && head == "name") {
            if (GetName().IsEmpty()) SetName(&token);
        } else if (phase1) {
            const LONG no = token.GetLong(10);
            // The flag is raised only for the first number read, and only when the rule already
            // has a subroutine with that number. For example, "sub:3" when subroutine 3 is already
            // loaded sets *setNoInUse to 1.
            if (m_SubNo == -1 && GetRul() && GetRul()->GetBySubNo(int(no)) && setNoInUse) *setNoInUse = 1;
            m_SubNo = int(no);
        }
        keyword = head;
        return 0;
    }
    // Every other head must be an operand without a member. "func" and "sub" need a number of 0 or
    // more. "in", "out", "val", "str" and "evnt" need a constant number of 1 or more.
    Operand op;
    if (!op.Parse(head)) return 1;
    keyword = op.name;
    member = op.member;
    number = op.number;
    if (!member.IsEmpty()) return 1;
    if (keyword == "func") return number < 0 ? 1 : 0;
    if (keyword == "sub") return number < 0 ? 1 : 0;
    const bool param = keyword == "in" || keyword == "out";
    if (!param && keyword != "val" && keyword != "str" && keyword != "evnt") return 1;
    if (op.kind != kOperandConst || number < 1) return 1;
    // Plain variables are declared by the base class. Parameters are declared here, in their own
    // tables.
    if (!param) return CArticRulSet::CheckHeader(head, body, keyword, member, number, phase1, nullptr);
    if (keyword == "in") {
        return rulset::DeclareVariable<CArticRulDataIn>(this, number, phase1, GetDataIn(number) != nullptr,
                                                    [this](CArticRulDataIn* v) { return SetDataIn(v); });
    }
    return rulset::DeclareVariable<CArticRulDataOut>(this, number, phase1, GetDataOut(number) != nullptr,
                                                [this](CArticRulDataOut* v) { return SetDataOut(v); });
}

// A comment line gives 0, and a line that cannot be split gives 1. The in-use flag is passed out
// only when CheckHeader accepted the line.
int CArticRulSub::LoadLine1(CExString& line, int* setNoInUse) {
    CExString head, body, keyword, member;
    bool comment = false;
    if (!SplitHead(line, head, body, &comment)) return comment ? 0 : 1;
    int number = -1;
    int inUse = 0;
    if (const int r = CheckHeader(head, body, keyword, member, number, 1, &inUse)) return r;
    if (setNoInUse) *setNoInUse = inUse;
    switch (SubLineOf(keyword, number)) {
        case SubLine::Head:
        case SubLine::Name: return 0;
        // An input declares its variable if the variable does not exist yet. An output only checks
        // for its variable, so the variable it names must be declared earlier in phase 1.
        case SubLine::In: return CheckInParam(body);
        case SubLine::Out: return CheckOutParam(body);
        case SubLine::Val: return CheckArithmetic(body);
        case SubLine::Str: return CheckStrParam(body);
        case SubLine::Evnt: return CheckEvntParam(body);
        case SubLine::Func: return CheckSrchFunc(body);
        case SubLine::Call:
            // A subroutine calling its own number would run itself without end.
            if (number == m_SubNo) return 1;
            return CheckSrchSubRoutine(body, number);
        case SubLine::Other: break;
    }
    return 1;
}

// Dispatches the same line kinds as LoadLine1, but builds each one instead of checking it.
int CArticRulSub::LoadLine2(CExString& line, int* /*setNoInUse*/) {
    CExString head, body, keyword, member;
    bool comment = false;
    if (!SplitHead(line, head, body, &comment)) return comment ? 0 : 1;
    int number = -1;
    if (const int r = CheckHeader(head, body, keyword, member, number, 0, nullptr)) return r;
    switch (SubLineOf(keyword, number)) {
        case SubLine::Head:
        case SubLine::Name: return 0;
        case SubLine::In: return MakeInInfo(body, keyword, number);
        case SubLine::Out: return MakeOutInfo(body, keyword, number);
        case SubLine::Val: return MakeArithmetic(body, keyword, number);
        case SubLine::Str: return MakeStrInfo(body, keyword, number);
        case SubLine::Evnt: return MakeEvntInfo(body, keyword, number);
        case SubLine::Func:
            // A search event already built under this func number is refused, so each func number
            // is built only once.
            if (GetSrchEvnt(number)) return 1;
            return MakeSrchFunc(body, keyword, number);
        case SubLine::Call: return MakeSrchSubRoutine(body, keyword, number);
        case SubLine::Other: break;
    }
    return 1;
}

// Reads the body's first token as a reference with a number of 0 or more, and returns this set's
// variable for it. When declare is set, a missing variable is created first. *refused is set only
// for an event reference that has a member and whose variable already exists. Any other reference
// with a member gives null without setting it.
CArticRulData* CArticRulSub::ParamVariable(CExString& body, bool declare, bool* refused) {
    *refused = false;
    CString rest;
    CExString token = CExString(body).GetToken(&rest, kSep);
    Operand op;
    if (token.IsEmpty() || !op.Parse(token) || !op.IsRef() || op.number < 0) return nullptr;
    const ULONG no = ULONG(op.number);
    if (op.name == "evnt") {
        CArticRulDataEvnt* var = GetDataEvnt(op.number);
        if (var && !op.member.IsEmpty()) {
            *refused = true;
            return nullptr;
        }
        if (!op.member.IsEmpty()) return nullptr;
        if (!var && declare) {
            var = new (std::nothrow) CArticRulDataEvnt(this, no);
            // If registration fails, the new variable is deleted so that nothing is left unowned.
            if (var && !SetDataEvnt(var)) {
                delete var;
                var = nullptr;
            }
        }
        return var;
    }
    if (!op.member.IsEmpty()) return nullptr;
    // An existing variable is returned as it is. A new one is registered through the given Set
    // method and is deleted if registration fails.
    auto declareAs = [&](auto* existing, auto make, auto reg) -> CArticRulData* {
        if (existing || !declare) return existing;
        auto* var = make();
        if (var && !(this->*reg)(var)) {
            delete var;
            return nullptr;
        }
        return var;
    };
    if (op.name == "val")
        return declareAs(GetDataVal(op.number), [&] { return new (std::nothrow) CArticRulDataVal(this, no); },
                         &CArticRulSub::SetDataVal);
    if (op.name == "str")
        return declareAs(GetDataStr(op.number), [&] { return new (std::nothrow) CArticRulDataStr(this, no); },
                         &CArticRulSub::SetDataStr);
    if (op.name == "ary")
        return declareAs(GetDataAry(op.number), [&] { return new (std::nothrow) CArticRulDataAry(this, no); },
                         &CArticRulSub::SetDataAry);
    if (op.name == "vary")
        return declareAs(GetDataVAry(op.number), [&] { return new (std::nothrow) CArticRulDataVAry(this, no); },
                         &CArticRulSub::SetDataVAry);
    return nullptr;
}

int CArticRulSub::CheckInParam(CExString& body) {
    bool refused = false;
    return ParamVariable(body, true, &refused) ? 0 : 1;
}

int CArticRulSub::CheckOutParam(CExString& body) {
    bool refused = false;
    return ParamVariable(body, false, &refused) ? 0 : 1;
}

// The parameter must already be declared, which happens in phase 1 through CheckHeader. The
// variable is only looked up here, never created.
int CArticRulSub::MakeInInfo(CExString& body, CExString& keyword, int number) {
    CArticRulDataIn* param = GetDataIn(number);
    bool refused = false;
    CArticRulData* var = ParamVariable(body, false, &refused);
    if (keyword != "in" || !param || !var) return 1;
    param->SetData(var);
    return 0;
}

int CArticRulSub::MakeOutInfo(CExString& body, CExString& keyword, int number) {
    CArticRulDataOut* param = GetDataOut(number);
    bool refused = false;
    CArticRulData* var = ParamVariable(body, false, &refused);
    if (keyword != "out" || !param || !var) return 1;
    param->SetData(var);
    return 0;
}

// ---- Reports

void CArticRulSub::DispLoadErrMsg(const CString& phase, const CString& line, int result) {
    // Builds the detail text from m_SubNo (or a fixed text while it is still -1) followed by the
    // offending line.
    if (result == 0) return;
    CString detail = "ｻﾌﾞﾙｰﾁﾝ番号 = ";
    if (m_SubNo == -1)
        detail += "未定義";
    else
        detail.AppendFormat("%d", m_SubNo);
    detail += "   行内容 = ";
    detail += line;
    DispErrMsg(kLoadCaption, kLoadMessage, phase, detail);
}

void CArticRulSub::DispSrchErrMsg(CArticSrchEvnt* call, int failed) {
    // Reports only a failed call, and only while no error kind is set. Pending error info is added
    // to the text and then cleared so that it is not reported a second time.
    if (!call || !failed || GetErrKind() != 0) return;
    CString detail;
    detail.Format("ｻﾌﾞﾙｰﾁﾝ番号 = %d  ｲﾍﾞﾝﾄ番号 = %u ( %s )", m_SubNo, unsigned(call->GetEvntNo()),
                  call->GetClassNameA());
    if (IsErrInfo()) {
        detail += "  ﾙｰﾙ・ﾃﾞｰﾀ = ";
        detail += GetErrInfo();
        ClearErrInfo();
    }
    if (CArticWrkEvnt* note = GetWrkEvnt())
        detail.AppendFormat("  処理対象の音符ｲﾍﾞﾝﾄ番号 = %u", unsigned(note->GetEvntNo()));
    DispErrMsg("中間表現ﾃﾞｰﾀの生成中にｴﾗｰが発生しました。", "音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ検索中にｴﾗｰが発生しました。", "Search",
               detail);
}
