#pragma once
// One rule set ("#set:" block): its variables by number, its built-in and
// subroutine calls and its expression lines, the variable _thisEvnt bound to
// the note being looked at, and the run-time error state the built-ins
// report into.
//
// A set loads from its lines in two phases: phase 1 checks every line and
// declares the variables, phase 2 builds the stored form of every line
// (arithmetic element lists, built-ins, subroutine calls, expression lines).
// Every faulty line is reported with the set number and the raw line. A
// loaded set runs its calls in line order on one note and yields the note's
// probability and the texts of its expression lines.
#include <vector>

#include "engine/rules/ArticRulData.h"
#include "engine/rules/ArticRulDataEvnt.h"
#include "engine/rules/ArticRulExpEvnt.h"
#include "engine/rules/ArticRulUtil.h"
#include "engine/work/ExString.h"
#include "platform/Collections.h"
#include "platform/Object.h"
#include "platform/String.h"
#include "platform/Types.h"

struct CArticFiredExp;
class CArticRul;
class CArticRulSub;
class CArticSrchEvnt;
class CArticSrchSubRoutine;
class CArticWrk;
class CKPSManager;

using CArticRulDataValArray = CTypedPtrArray<CObArray, CArticRulDataVal*>;
using CArticRulDataStrArray = CTypedPtrArray<CObArray, CArticRulDataStr*>;
using CArticRulDataAryArray = CTypedPtrArray<CObArray, CArticRulDataAry*>;
using CArticRulDataVAryArray = CTypedPtrArray<CObArray, CArticRulDataVAry*>;
using CArticSrchEvntArray = CTypedPtrArray<CObArray, CArticSrchEvnt*>;
using CArticSrchEvntList = CTypedPtrList<CObList, CArticSrchEvnt*>;
using CArticSrchSubRoutineArray = CTypedPtrArray<CObArray, CArticSrchSubRoutine*>;
using CArticRulExpEvntArray = CTypedPtrArray<CObArray, CArticRulExpEvnt*>;
using CArticRulExpEvntList = CTypedPtrList<CObList, CArticRulExpEvnt*>;

class CArticRulSet : public CObject {
    VX_DECLARE_CLASS(CArticRulSet)
public:
    CArticRulSet(CArticRul* rul, CArticWrk* wrk);
    ~CArticRulSet() override;
    CArticRulSet(const CArticRulSet&) = delete;
    // Makes this set a copy of src that reads and writes only its own
    // variables; the owner program and the work model stay. The built-ins are
    // made again through the factory.
    CArticRulSet& operator=(const CArticRulSet& src);

    // ---- Loading
    // Loads the set from its lines (Clear first): 0, or the result of the last
    // faulty line. *setNoInUse is or-ed with 1 when the "#set" number is
    // already used by a set of the owner program. No line: 1, no report.
    virtual int Load(CStringList& lines, int* setNoInUse);
    // Phase 1 (check and declare) and phase 2 (build) of one prepared line:
    // 0, or nonzero for a faulty line. Phase 2 consumes the line.
    virtual int LoadLine1(CExString& line, int* setNoInUse);
    virtual int LoadLine2(CExString& line, int* setNoInUse);

    // ---- Running
    // Binds the note, then runs the call list on it.
    virtual int Search(CArticWrkEvnt* note) final;
    // Runs the calls in line order on the bound note until one breaks the
    // set; a call that leaves an error text is reported. 1 without a note.
    virtual int Search() final;
    // The expression texts of the lines whose condition holds for the note,
    // and the "Mstr" flag of the last line with a text: 0, or 1 when no text.
    virtual int GetExpEvnt(CStringList& texts, int* master) final;
    // The same, with the values of each text of a known form beside it
    // (fired[i] for the i-th text; kind kNone for the others).
    int GetExpEvnt(CStringList& texts, int* master, std::vector<CArticFiredExp>* fired);
    virtual int GetExpEvnt(CStringList& texts) final;
    // Marks the notes the expression lines (without "nSrch") and the
    // "searched" line name as searched by this set.
    virtual int SetSearchFlag(int flag) final;

    // Renews the single variables and empties every array and list; the set
    // number becomes -1 and the counters 0 (HasExp stays).
    virtual void Clear();
    // Forget the notes the variables hold, keeping the variables.
    virtual void ClearOnlyEvntOfDataEvntArray() final;
    virtual void ClearOnlyEvntOfDataAryArray() final {
        for (int i = 0; m_pDataAryArray && i < m_pDataAryArray->GetSize(); ++i)
            if (CArticRulDataAry* v = m_pDataAryArray->GetAt(i)) v->ClearRulDataEvntArray();
    }
    virtual void ClearOnlyEvntOfDataVAryArray() final;

    // ---- Owner, work data, host
    virtual CArticRul* GetRul() const final { return m_pRul; }
    virtual int GetWrk(CArticWrk** wrk) const final;
    virtual CArticWrk* GetWrk() const final { return m_pWrk; }
    virtual CKPSManager* GetCEditor() const final;
    virtual void SetRul(CArticRul* rul) final { m_pRul = rul; }
    virtual void SetWrk(CArticWrk* wrk) final { m_pWrk = wrk; }

    // ---- Scalar fields
    virtual int GetSetNo() const final { return m_SetNo; }
    virtual CString GetName() const final { return m_pName ? *m_pName : CString(); }
    virtual int GetDirection() const final { return m_Direction; }
    virtual int GetBreak() const final { return m_Break; }
    virtual BYTE GetErrKind() const final { return m_ErrKind; }
    virtual int GetHasExp() const final { return m_HasExp; }
    virtual void SetSetNo(int no) final { m_SetNo = no; }
    virtual void SetName(const CString* name) final;
    virtual void SetDirection(int dir) final { m_Direction = dir; }
    virtual void SetBreak(int brk) final { m_Break = brk; }
    virtual void SetErrKind(BYTE kind) final { m_ErrKind = kind; }
    virtual void SetHasExp(int has) final { m_HasExp = has; }

    // ---- Variables. Lookups by number give null for a number outside the
    // array (a negative one included) or an empty slot; the out-parameter
    // forms return 1 when found.
    virtual int GetDataEvnt(int no, CArticRulDataEvnt** var) const final;
    virtual int GetDataEvnt(CArticRulDataEvnt** var) const final;  // _thisEvnt
    virtual CArticRulDataEvnt* GetDataEvnt(int no) const final;
    virtual CArticRulDataEvnt* GetDataEvnt() const final { return m_pDataEvnt; }
    virtual int GetDataVal(int no, CArticRulDataVal** var) const final;
    virtual int GetDataVal(CArticRulDataVal** var) const final;  // the #prob value
    virtual CArticRulDataVal* GetDataVal(int no) const final;
    // The note's probability: the #prob value now, or 0 after a break. 1 without #prob value.
    virtual int GetDataVal(double* prob) const final {
        if (prob) *prob = 0.0;
        if (!m_pDataVal) return 1;
        if (m_Break == 0 && prob) *prob = m_pDataVal->GetData();
        return 0;
    }
    virtual CArticRulDataVal* GetDataVal() const final { return m_pDataVal; }
    virtual int GetDataExv(CArticRulDataExv** var) const final;
    virtual int GetDataExv(double* value) const final;
    virtual CArticRulDataExv* GetDataExv() const final { return m_pDataExv; }
    virtual int GetDataSrchd(CArticRulDataSrchd** var) const final;
    virtual CArticRulDataSrchd* GetDataSrchd() const final { return m_pDataSrchd; }
    virtual int GetDataStr(int no, CArticRulDataStr** var) const final;
    virtual CArticRulDataStr* GetDataStr(int no) const final;
    virtual int GetDataAry(int no, CArticRulDataAry** var) const final;
    virtual CArticRulDataAry* GetDataAry(int no) const final;
    virtual int GetDataVAry(int no, CArticRulDataVAry** var) const final;
    virtual CArticRulDataVAry* GetDataVAry(int no) const final;
    virtual int GetSrchEvnt(int no, CArticSrchEvnt** call) const final;
    virtual CArticSrchEvnt* GetSrchEvnt(int no) const final;
    virtual int GetRulExpEvnt(int no, CArticRulExpEvnt** line) const final;
    virtual CArticRulExpEvnt* GetRulExpEvnt(int no) const final;
    virtual int GetSubRoutine(int no, CArticSrchSubRoutine** call) const final;
    virtual CArticSrchSubRoutine* GetSubRoutine(int no) const final;
    virtual CArticSrchEvntList* GetSrchEvntList() const final { return m_pSrchEvntList; }
    virtual CArticRulExpEvntList* GetRulExpEvntList() const final { return m_pRulExpEvntList; }

    // ---- The current note
    virtual int GetWrkEvnt(CArticWrkEvnt** note) const final;
    virtual CArticWrkEvnt* GetWrkEvnt() const final { return m_pDataEvnt ? m_pDataEvnt->GetEvnt(1) : nullptr; }
    // Binds the note to _thisEvnt (note-ons only): 0; 1 without _thisEvnt.
    virtual int SetWrkEvnt(CArticWrkEvnt* note) final {
        if (!m_pDataEvnt) return 1;
        m_pDataEvnt->SetEvnt(note, 1);
        return 0;
    }
    // Marks the set's exv numbers on the current note: 1; 0 without exv list.
    virtual int SetDataExv(int value) final;

    // ---- Registration by the object's own number: 1, or 0 for a null
    // object, a missing array, a taken slot or a number past kMaxRulIndex.
    virtual int SetDataEvnt(CArticRulDataEvnt* var) final;
    virtual int SetDataVal(CArticRulDataVal* var) final;
    virtual int SetDataStr(CArticRulDataStr* var) final;
    virtual int SetDataAry(CArticRulDataAry* var) final;
    virtual int SetDataVAry(CArticRulDataVAry* var) final;
    virtual int SetSrchEvnt(CArticSrchEvnt* call) final;
    virtual int SetSubRoutine(CArticSrchSubRoutine* call) final;
    virtual int SetRulExpEvnt(CArticRulExpEvnt* line) final;
    // Appends to the call list: 1; 0 when the list or the call is missing.
    virtual int AddTailSrchEvntList(CArticSrchEvnt* call) final;
    virtual int AddTailRulExpEvntList(CArticRulExpEvnt* line) final;

    // ---- Error information left by the built-ins during a run
    virtual CString GetErrInfo() const final { return m_pErrInfo ? *m_pErrInfo : CString(); }
    virtual int IsErrInfo() const final { return m_pErrInfo && !m_pErrInfo->IsEmpty(); }
    virtual void SetErrInfo(const CString* text) final;
    virtual void ClearErrInfo() final;
    // Records an error entry (class = this set's class), shows the error
    // dialog, and records a non-empty detail as its own line.
    virtual void DispErrMsg(const CString& caption, const CString& message, const CString& function,
                            const CString& detail);
    // The report of one faulty line (nothing for result 0).
    virtual void DispLoadErrMsg(const CString& phase, const CString& line, int result);
    // The report of a call that failed during a run (nothing unless failed).
    virtual void DispSrchErrMsg(CArticSrchEvnt* call, int failed);

    using CObject::GetClassNameA;
    virtual void GetClassNameA(CString* name) const;

protected:
    // The line's head token and body: false when the head is missing or
    // does not begin with '#'; *comment for a head that begins with ';'.
    // body may be the line itself, which then loses its head.
    static bool SplitHead(const CExString& line, CExString& head, CExString& body, bool* comment);
    template <class T>
    using Array = CTypedPtrArray<CObArray, T*>;

    // The object in slot no; null outside the array or for an empty slot.
    template <class T>
    static T* Lookup(const Array<T>* array, int no) {
        if (!array || no < 0 || no >= array->GetSize()) return nullptr;
        return array->GetAt(no);
    }
    // Stores object in slot no, growing the array in steps of 5: 1; 0 for a
    // null object, a missing array, a taken slot or a number past the limit.
    template <class T>
    static int Register(Array<T>* array, T* object, ULONG no) {
        if (!array || !object) return 0;
        if (!CArticRulUtil::GrowFor(*array, no)) return 0;
        if (array->GetAt(int(no))) return 0;
        array->SetAt(int(no), object);
        return 1;
    }
    // Deletes every object of the array and empties it.
    template <class T>
    static void DeleteItems(Array<T>* array) {
        if (!array) return;
        for (int i = 0; i < array->GetSize(); ++i) delete array->GetAt(i);
        array->RemoveAll();
    }

    virtual void NewSingles();
    virtual void DeleteSingles();

    // ---- Phase 1: classifying a head and checking a body (0 good, 1 faulty)
    virtual int CheckHeader(CExString& head, CExString& body, CExString& keyword, CExString& member, int& number,
                            int phase1, int* setNoInUse);
    virtual int CheckArithmetic(CExString& body);
    virtual int CheckEvntParam(CExString& body);
    virtual int CheckStrParam(CExString& body);
    virtual int CheckExvParam(CExString& body);
    virtual int CheckSrchdParam(CExString& body);
    virtual int CheckSrchFunc(CExString& body);
    virtual int CheckSrchSubRoutine(CExString& body, int subNo);
    virtual int CheckSrchArgument(CExString& body, int inCount, const int* inMasks, int outCount,
                                  const int* outMasks);
    virtual int CheckSrchSubArgument(CExString& body, CArticRulSub* sub);
    virtual int CheckProbParam(CExString& body);
    virtual int CheckExpFunc(CExString& body);
    virtual int CheckExpArgument(CExString& body, int count, const int* masks);

    // ---- Phase 2: building a line (0 built, 1 faulty)
    // The sign before the next operand: 1 for '+' or none, 0 for '-'.
    virtual int CheckSign(CExString& body, const CString& separators);
    virtual int MakeArithmetic(CExString& body, CExString& keyword, int& number);
    virtual int SetArithmetic(CExString& body, CArticRulElmList* list);
    virtual int MakeProbParam(CExString& body, CExString& keyword, int& number);
    virtual int MakeStrInfo(CExString& body, CExString& keyword, int& number);
    virtual int MakeEvntInfo(CExString& body, CExString& keyword, int& number);
    virtual int MakeSrchdParam(CExString& body);
    virtual int SetSrchdParam(CExString& body, CArticRulElmList* list);
    virtual int MakeSrchFunc(CExString& body, CExString& keyword, int& number);
    virtual int MakeSrchArgument(CExString& body, CExString& className, ULONG funcNo, int inCount,
                                 const int* inMasks, int outCount, const int* outMasks);
    virtual int MakeSrchSubRoutine(CExString& body, CExString& keyword, int& number);
    virtual int MakeSrchSubArgment(CExString& body, CArticRulSub* sub, CArticSrchSubRoutine* call);
    virtual int MakeExpFunc(CExString& body, CExString& keyword, int& number);
    virtual int MakeExpArgument(CExString& body, CArticRulElmList* list);

    // ---- Copying from another set
    virtual void CopyDataEvntArray(const CArticRulDataEvntArray* src);
    virtual void CopyDataValArray(const CArticRulDataValArray* src);
    virtual void CopyDataStrArray(const CArticRulDataStrArray* src);
    virtual void CopyDataAryArray(const CArticRulDataAryArray* src);
    virtual void CopyDataVAryArray(const CArticRulDataVAryArray* src);
    virtual void CopySrchEvntArray(const CArticSrchEvntArray* src);
    virtual void CopySubRoutineArray(const CArticSrchSubRoutineArray* src);
    virtual void CopySrchEvntList(const CArticSrchEvntList* src);
    virtual void CopyRulExpEvntArray(const CArticRulExpEvntArray* src);
    virtual void CopyRulExpEvntList(const CArticRulExpEvntList* src);

    // One operand token taken apart (ArticRulSetOperand.h).
    struct Operand;

private:
    enum class ArgUse { Arith, Func, Sub, Exp };
    // Fills elm for one operand token in its context: 0, or 1 when refused.
    // *evntOperand tells an event reference (a note or a relation).
    int FillElm(Operand& op, ArgUse use, CArticRulElm* elm, bool* evntOperand);
    // The variable of this set that stands where var stands in another set
    // (var itself when it is this set's, null when there is none).
    CArticRulData* Counterpart(CArticRulData* var) const;
    // Points the elements of list (nested lists too) at this set's variables.
    void RedirectElms(CArticRulElmList* list) const;

    // The set's arrays and lists themselves, made and dropped with it (a
    // program copies every kept set per conversion); the members below
    // point at them.
    struct Containers {
        CArticRulDataEvntArray dataEvnt;
        CArticRulDataValArray dataVal;
        CArticRulDataStrArray dataStr;
        CArticRulDataAryArray dataAry;
        CArticRulDataVAryArray dataVAry;
        CArticSrchEvntArray srchEvnt;
        CArticSrchSubRoutineArray subRoutine;
        CArticSrchEvntList srchEvntList{10};
        CArticRulExpEvntArray rulExpEvnt;
        CArticRulExpEvntList rulExpEvntList{10};
    };
    Containers m_Own;

    CArticRul* m_pRul;  // not owned
    CArticWrk* m_pWrk;  // not owned
    int m_SetNo = -1;
    CString* m_pName;  // owned
    int m_Direction = 0;
    int m_Break = 0;
    int m_SubCallCount = 0;
    CArticRulDataEvnt* m_pDataEvnt = nullptr;    // owned: _thisEvnt
    CArticRulDataVal* m_pDataVal = nullptr;      // owned: #prob
    CArticRulDataExv* m_pDataExv = nullptr;      // owned: #exv
    CArticRulDataSrchd* m_pDataSrchd = nullptr;  // owned: searched
    CArticRulDataEvntArray* m_pDataEvntArray;    // in m_Own; owns its variables
    CArticRulDataValArray* m_pDataValArray;      // in m_Own; owns its variables
    CArticRulDataStrArray* m_pDataStrArray;      // in m_Own; owns its variables
    CArticRulDataAryArray* m_pDataAryArray;      // in m_Own; owns its variables
    CArticRulDataVAryArray* m_pDataVAryArray;    // in m_Own; owns its variables
    CArticSrchEvntArray* m_pSrchEvntArray;       // in m_Own; owns its built-ins
    CArticSrchSubRoutineArray* m_pSubRoutineArray;  // in m_Own; owns its calls
    CArticSrchEvntList* m_pSrchEvntList;         // in m_Own; calls owned by the arrays
    CArticRulExpEvntArray* m_pRulExpEvntArray;   // in m_Own; owns its lines
    CArticRulExpEvntList* m_pRulExpEvntList;     // in m_Own; lines owned by the array
    BYTE m_ErrKind = 0;
    CString* m_pErrInfo;  // owned
    int m_HasExp = 0;
    int m_GroupDepth = 0;  // parenthesised groups open while an arithmetic line is built
};
