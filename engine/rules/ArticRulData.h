#pragma once
// The variables of a rule set: the common base, value variables (whose
// value is an arithmetic element list evaluated strictly left to right on
// every read), the "searched" list, text variables and the exv number list.
#include "engine/rules/ArticData.h"
#include "engine/rules/ArticRulElm.h"
#include "platform/Collections.h"
#include "platform/Object.h"
#include "platform/String.h"
#include "platform/Types.h"

#include <cstdint>
#include <new>
#include <vector>

class CArticRulSet;
class CArticWrkEvnt;

class CArticRulData : public CObject {
    VX_DECLARE_CLASS(CArticRulData)
public:
    CArticRulData(CArticRulSet* set, ULONG no) : m_pRulSet(set), m_DataNo(no) {}
    ~CArticRulData() override = default;

    using CObject::GetClassNameA;
    virtual void GetClassNameA(CString* name) const;
    virtual int GetRulSet(CArticRulSet** set) const;
    virtual CArticRulSet* GetRulSet() const { return m_pRulSet; }
    virtual ULONG GetDataNo() const { return m_DataNo; }
    virtual void SetRulSet(CArticRulSet* set) { m_pRulSet = set; }
    virtual void SetDataNo(ULONG no) { m_DataNo = no; }

protected:
    // Copies of a variable keep their own set and number: assignment copies payload only.
    CArticRulData(const CArticRulData&) = default;
    CArticRulData& operator=(const CArticRulData&) { return *this; }

    // The set's current note (null without set or note), taken without
    // touching any error flag.
    CArticWrkEvnt* CurrentNote() const;
    // Reports a failure met while this variable is read during a rule run:
    // an error entry naming the set and the variable (its script name, e.g. "val2").
    void ReportRunErr(const CString& message, const CString& function, const CString& varName) const;
    // The variable's script name: kind and number ("val2", "ary1"), or
    // "thisEvnt" for the set's current-note variable.
    CString Label(const char* kind) const;

private:
    CArticRulSet* m_pRulSet;  // not owned
    ULONG m_DataNo;
};

// A value variable: #valN lines, &_valN outputs, subroutine value
// parameters and the set's #prob value.
class CArticRulDataVal : public CArticRulData {
    VX_DECLARE_CLASS(CArticRulDataVal)
public:
    CArticRulDataVal(CArticRulSet* set, ULONG no);
    ~CArticRulDataVal() override;
    CArticRulDataVal(const CArticRulDataVal&) = delete;
    // Replaces each list by deep copies of the source's (a missing source list leaves ours).
    CArticRulDataVal& operator=(const CArticRulDataVal& src);

    // The value of the element list now. A list that divides by zero, or that
    // reaches itself again through the value variables it names, gives 0.0
    // and is reported.
    virtual double GetData();
    virtual int GetRulElmList(CArticRulElmList** list) const;
    virtual CArticRulElmList* GetRulElmList() const { return m_pRulElmList; }
    virtual int GetExvNoList(CArticDataList** list) const;
    virtual CArticDataList* GetExvNoList() const { return m_pExvNoList; }
    virtual int GetInvNoList(CArticDataList** list) const;
    virtual CArticDataList* GetInvNoList() const { return m_pInvNoList; }
    // 0 when the set's current note carries a listed exv number, else 1.
    virtual int GetExv() const;
    // 1 when the inv list is empty or the current note carries a listed number, else 0.
    virtual int GetInv() const;
    // Deletes the current list and takes the given one over.
    virtual void SetRulElmList(CArticRulElmList* list);
    // The list becomes one constant element holding value.
    virtual void SetData(double value);
    // SetData() of this very class, for writers that know the variable is
    // one (no virtual call).
    void WriteValue(double value) {
        // The steady state of an output: its one element takes the value.
        if (m_pRulElmList && m_pRulElmList->GetCount() == 1) {
            if (CArticRulElm* head = m_pRulElmList->GetHead()) {
                head->MakeConstant(value);
                return;
            }
        }
        SetDataInList(value);
    }
    // 0; 1 when the list is missing.
    virtual int AddExvNo(int no);
    virtual int AddInvNo(int no);
    // The first element's constant becomes value: 0; 1 when the list has no element.
    virtual int ReplaceProb(double value);

    // True when the element list reaches this variable again through the
    // value variables it names (directly or inside groups). Lets a loader
    // refuse such a line before it is ever evaluated.
    bool IsCyclic() const;

    // True when the resolved form of the element list (below) is built and
    // matches the list as it is now. Reading the value builds it when not.
    bool IsResolvedCurrent() const;
    // GetData() of this very class, for readers that know the variable is
    // one (no virtual call): the same value and the same reports.
    double ReadValue() {
        if (m_Evaluating) {
            ReportSelfReference();
            return 0.0;
        }
        double result;
        return EvalOwn(&result) == Eval::Failed ? 0.0 : result;
    }

protected:
    virtual void NewRulElmList();
    virtual void NewExvNoList();
    virtual void NewInvNoList();
    virtual void DeleteRulElmList();
    virtual void DeleteExvNoList();
    virtual void DeleteInvNoList();
    virtual void ClearRulElmList();
    virtual void ClearExvNoList();
    virtual void ClearInvNoList();
    virtual void CopyRulElmList(const CArticRulElmList* src);
    virtual void CopyExvNoList(const CArticDataList* src);
    virtual void CopyInvNoList(const CArticDataList* src);
    // The value of any element list, read as GetData() reads its own.
    virtual double GetData(const CArticRulElmList* list);

    // The script name of the variable in reports: "prob" for the set's #prob value.
    CString VarName() const;

private:
    enum class Eval { Value, NoValue, Failed };
    Eval EvalList(const CArticRulElmList* list, double* result);
    Eval EvalElement(const CArticRulElm* elm, double* value);
    bool Reaches(const CArticRulElmList* list, const CArticRulDataVal* target, int depth) const;

    // The element list resolved once: the elements that have a value, in
    // order, each with what it reads (the constant, a variable, a note
    // member) and how it joins the running value known in advance; a group
    // is followed by its own run of terms. Elements without a value are left
    // out, which is what the walk does with them (so every term has a value).
    // Data and the variables' values are still read at evaluation.
    struct Term {
        enum Kind : BYTE { Constant, Value, Exv, Member, Group };
        // What is done with the term: Start for the first of its list (it
        // becomes the running value), then the operator written after the
        // term before it; Skip for an operator that is none of the four.
        enum Join : BYTE { Start, Plus, Minus, Mul, Div, Skip };
        Kind kind;
        Join join;
        BYTE member;              // note member code for Member
        int span;                 // Group: the number of terms inside it
        double factor;            // +1.0, or -1.0 under a unary minus
        const CArticRulElm* elm;  // the element itself (Data: the constant, a member's set number)
        CArticRulData* var;       // the variable it names, or null
    };
    // A list the resolved form was built from, with its edit count then:
    // any element added, taken out, moved or replaced through the list
    // itself steps the count.
    struct ListShape {
        const CArticRulElmList* list;
        uint32_t edits;
    };
    static bool SameShape(const ListShape& shape) { return shape.list->GetEdits() == shape.edits; }
    bool ResolvedCurrent() const {
        // Any element made, dropped or changed in its shape anywhere moves the
        // stamp; a list changed through its own pointer shows in its edit
        // count. Before the first resolving, and once the own list is given,
        // renewed or dropped, the stamp kept is one the counter does not reach.
        if (m_ResolvedStamp != CArticRulElm::ShapeStamp() || !SameShape(m_Own)) return false;
        if (m_HasGroups) {
            for (const ListShape& group : m_Groups)
                if (!SameShape(group)) return false;
        }
        return true;
    }
    // The value of the own list through the resolved form, reporting as the
    // walk does (the caller checked the guard against reading itself).
    Eval EvalOwn(double* result) {
        if (!ResolvedCurrent()) {
            if (!m_pRulElmList) {
                *result = 0.0;
                return Eval::NoValue;
            }
            Resolve();
        }
        if (m_pConst) {
            *result = m_pConst->GetData() * m_ConstFactor;
            return Eval::Value;
        }
        m_Evaluating = true;
        const Eval r = EvalTerms(m_Terms.data(), m_Terms.data() + m_Terms.size(), result);
        m_Evaluating = false;
        return r;
    }
    void Resolve();
    // The run-error reports.
    void ReportSelfReference() const;
    void ReportDivByZero() const;
    // SetData for a list that is not one element yet.
    void SetDataInList(double value);
    void ResolveList(const CArticRulElmList* list);
    Eval EvalTerms(const Term* t, const Term* end, double* result);

    std::vector<Term> m_Terms;
    std::vector<ListShape> m_Groups;  // the group lists the terms came from
    ListShape m_Own{};                // the own list the terms came from
    const CArticRulElm* m_pConst = nullptr;  // the only term, when it is a constant
    double m_ConstFactor = 1.0;
    unsigned long m_ResolvedStamp = kNotResolved;
    static constexpr unsigned long kNotResolved = ~0UL;

    CArticRulElmList* m_pRulElmList = nullptr;  // owned, with its elements
    CArticDataList* m_pExvNoList = nullptr;     // owned, with its items
    CArticDataList* m_pInvNoList = nullptr;     // owned, with its items
    bool m_Evaluating = false;                  // guards against a list that reaches itself
    bool m_HasGroups = false;                   // m_Groups is not empty (most lists have no group)

    // The lists a variable makes for itself live in it: a program holds
    // thousands of value variables, and every copy of a kept set makes them
    // all. A list given from outside (SetRulElmList) stays on the heap.
    template <class L>
    struct InPlace {
        alignas(L) unsigned char bytes[sizeof(L)];
        L* Make() { return new (bytes) L(10); }
        bool Holds(const L* list) const { return static_cast<const void*>(list) == bytes; }
        // Destroys list in place, or frees it when it is not this one's.
        void Drop(L* list) {
            if (Holds(list))
                list->~L();
            else
                delete list;
        }
    };
    InPlace<CArticRulElmList> m_ElmListAt;
    InPlace<CArticDataList> m_ExvNoListAt;
    InPlace<CArticDataList> m_InvNoListAt;
};

// The set's list of note references from its "searched" line.
class CArticRulDataSrchd : public CArticRulDataVal {
    VX_DECLARE_CLASS(CArticRulDataSrchd)
public:
    CArticRulDataSrchd(CArticRulSet* set, ULONG no) : CArticRulDataVal(set, no) {}
    CArticRulDataSrchd& operator=(const CArticRulDataSrchd& src) {
        CArticRulDataVal::operator=(src);
        return *this;
    }

    using CArticRulDataVal::GetData;
    double GetData() override { return 0.0; }
    void SetData(double) override {}
    // Marks every listed note searched under the set's number: 0; 1 without list or set.
    virtual int SetSearchFlag(int flag);

protected:
    // The note an element names: 0 when found. A missing note does not
    // count as an error here: a flag it raised is cleared again.
    virtual int GetWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** note);
};

// A text variable: #strN lines and &_strN outputs.
class CArticRulDataStr : public CArticRulData {
    VX_DECLARE_CLASS(CArticRulDataStr)
public:
    CArticRulDataStr(CArticRulSet* set, ULONG no) : CArticRulData(set, no) {}
    CArticRulDataStr& operator=(const CArticRulDataStr& src) {
        m_Text = src.m_Text;
        return *this;
    }

    virtual CString GetData() const { return m_Text; }
    virtual void SetData(const CString* text) {
        if (text) m_Text = *text;
    }

private:
    CString m_Text;
};

// The set's #exv numbers: a view of numbered exv flags on the current note.
class CArticRulDataExv : public CArticRulData {
    VX_DECLARE_CLASS(CArticRulDataExv)
public:
    CArticRulDataExv(CArticRulSet* set, ULONG no);
    ~CArticRulDataExv() override;
    CArticRulDataExv(const CArticRulDataExv&) = delete;
    CArticRulDataExv& operator=(const CArticRulDataExv& src);

    virtual int GetElmList(CArticDataList** list) const;
    virtual CArticDataList* GetElmList() const { return m_pElmList; }
    // 1.0 when a listed number (0 or more) is set on the current note, else 0.0.
    virtual double GetData() const;
    virtual int IsExist() const;
    // Marks every listed number (0 or more) on the current note with value.
    virtual void SetData(int value);
    virtual void SetElmList(CArticDataList* list);
    // 0; 1 when the list is missing.
    virtual int AddTailElm(int no);

protected:
    virtual void NewElmList();
    virtual void DeleteElmList();
    virtual void ClearElmList();
    virtual void CopyElmList(const CArticDataList* src);

private:
    CArticDataList* m_pElmList = nullptr;  // owned, with its items
};
