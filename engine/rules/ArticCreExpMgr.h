#pragma once
// Runs a loaded rule program over the notes of one channel: stores each
// set's probability on the notes, hands the expression texts of every set
// that fires to the receiver that turns them into expression objects, then
// marks notes by weighted chance and keeps or drops them by the sets'
// exclusion numbers. Also writes the text dump of the per-note records.
#include <cstdint>
#include <vector>

#include "platform/Collections.h"
#include "platform/Object.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "engine/work/ArticWrkEdits.h"

class CArticExp;
class CArticExpBlk;
class CArticExpTrk;
class CArticRul;
struct CArticFiredExp;
class CArticRulInit;
class CArticRulSet;
class CArticTimeInfo;
class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;
class CArticWrkTrk;
class CMakeRulePrm;

// What the conversion driver offers the rule run: one expression text of
// the form Class(args) becomes an expression object of the given block.
// 0 on success, non-zero when the text could not be turned into one.
class CArticExpReceiver {
public:
    virtual ~CArticExpReceiver() = default;
    virtual int LoadExpEvnt(CString text, ULONG evntNo, CArticExpTrk* trk, CArticExpBlk* blk) = 0;
    // The expression the values of a fired line describe, made as
    // LoadExpEvnt makes it from that line's text: 0 when made; otherwise
    // nothing is made or reported and the caller hands on the text.
    virtual int LoadFiredExp(const CArticFiredExp& /*fired*/, ULONG /*evntNo*/, CArticExpBlk* /*blk*/) { return -1; }
};

class CArticCreExpMgr : public CObject {
public:
    CArticCreExpMgr(CArticWrk* wrk, CArticExp* exp, CArticRul* rul);
    ~CArticCreExpMgr() override = default;
    CArticCreExpMgr(const CArticCreExpMgr&) = delete;
    CArticCreExpMgr& operator=(const CArticCreExpMgr&) = delete;

    // The dump of every per-note record: 0; 1 (list untouched) without work
    // model or rule program, or when no selected track other than 0 exists.
    virtual int OutExpStrList(CStringList& texts) final;
    virtual int DoOutExpEvnt(CArticWrkEvnt* note, ULONG setNo) final;
    virtual int Clear() final;
    virtual int ClearWrk(int flag) final;
    virtual int ClearExp() final;
    virtual int ClearRul() final;
    // One whole run: 0, or 1 at the first failure.
    virtual int Create() final;
    virtual int CalcProb() final;
    virtual int CreExpByProb() final;
    virtual int SetProb(CArticWrkEvnt* note, ULONG setNo, double value) final;
    virtual int SetPrmExp(CArticWrkEvnt* note, ULONG setNo) final;

    virtual void Get(CArticWrk** wrk, CArticExp** exp, CArticRul** rul, CArticTimeInfo** info) const final;
    virtual CArticWrk* GetWrk() const final { return m_pWrk; }
    virtual CArticExp* GetExp() const final { return m_pExp; }
    virtual CArticRul* GetRul() const final { return m_pRul; }
    virtual CArticTimeInfo* GetTimeInfo() const final { return m_pTimeInfo; }
    virtual void Set(CArticWrk* wrk, CArticExp* exp, CArticRul* rul, CArticTimeInfo* info) final;
    virtual void SetWrk(CArticWrk* wrk) final { m_pWrk = wrk; }
    virtual void SetExp(CArticExp* exp) final { m_pExp = exp; }
    virtual void SetRul(CArticRul* rul) final { m_pRul = rul; }
    virtual void SetTimeInfo(CArticTimeInfo* info) final { m_pTimeInfo = info; }
    virtual void SetProcDialog(CArticExpReceiver* receiver) final { m_pProcDialog = receiver; }
    virtual CArticExpReceiver* GetProcDialog() const final { return m_pProcDialog; }
    virtual ULONG GetExpEvntCount() const final { return m_ExpEvntCount; }

    // The expression block numbered as the note's work track and block; null when missing.
    virtual int GetExpBlkByWrkEvnt(CArticWrkEvnt* note, CArticExpBlk** blk) const final;
    virtual CArticExpBlk* GetExpBlkByWrkEvnt(CArticWrkEvnt* note) const final;

    // The text ending that routes an expression to the master track.
    static constexpr const char* kMstrSuffix = ", Mstr";

protected:
    virtual int ClearWrkTrk(CArticWrkTrk* trk, int flag) final;
    virtual int ClearWrkBlk(CArticWrkBlk* blk, int flag) final;
    virtual int ClearExpTrk(CArticExpTrk* trk) final;

    // Phase 3 walks and per-note steps.
    virtual int SearchWrk(CArticWrk* wrk, CArticRulSet* set) final;
    virtual int SearchWrk(CArticWrk* wrk) final;
    virtual int SearchWrk() final;
    virtual int SearchWrk(CArticRulSet* set) final;
    virtual int SearchFwdWrk(CArticWrk* wrk, CArticRulSet* set) final;
    virtual int SearchFwdWrk(CArticWrk* wrk) final;
    virtual int SearchRvsWrk(CArticWrk* wrk, CArticRulSet* set) final;
    virtual int SearchRvsWrk(CArticWrk* wrk) final;
    virtual int SearchWrkTrk(CArticWrkTrk* trk) final;
    virtual int SearchWrkTrk(CArticWrkTrk* trk, CArticRulSet* set) final;
    virtual int SearchWrkBlk(CArticWrkBlk* blk) final;
    virtual int SearchWrkBlk(CArticWrkBlk* blk, CArticRulSet* set) final;
    virtual int SearchFwdWrkBlk(CArticWrkBlk* blk) final;
    virtual int SearchFwdWrkBlk(CArticWrkBlk* blk, CArticRulSet* set) final;
    virtual int SearchRvsWrkBlk(CArticWrkBlk* blk) final;
    virtual int SearchRvsWrkBlk(CArticWrkBlk* blk, CArticRulSet* set) final;
    virtual int SearchWrkEvnt(CArticWrkEvnt* note, CArticRulSet* set) final;
    virtual int SearchWrkEvnt(CArticWrkEvnt* note) final;

    // Phase 2 (init blocks) and the weighted choice of phase 4.
    virtual int CreateExp(CArticRulInit* init) final;
    virtual int CreateExp(CArticRulSet* set, double& count, double& sum) final;
    virtual int CreateExp(CArticRulSet* set) final;
    virtual double GetProbAll(ULONG setNo) final;
    virtual double GetProbAllTrk(CArticWrkTrk* trk, ULONG setNo) final;
    virtual double GetProbAllBlk(CArticWrkBlk* blk, ULONG setNo) final;
    virtual int CreateExpTrk(CArticWrkTrk* trk, CArticRulSet* set, double& count, double& sum) final;
    virtual int CreateExpBlk(CArticWrkBlk* blk, CArticRulSet* set, double& count, double& sum) final;

    // Keep or drop of phase 4.
    virtual int OutExp(CArticRulSet* set) final;
    virtual int OutExpTrk(CArticWrkTrk* trk, CArticRulSet* set) final;
    virtual int OutExpBlk(CArticWrkBlk* blk, CArticRulSet* set) final;
    virtual int OutExpEvnt(CArticWrkEvnt* note, ULONG setNo) final;
    virtual int DeleteExpEvnt(CArticWrkEvnt* note, ULONG setNo) final;

    // Steps of the dump.
    virtual int OutExpStrListRul(CStringList& texts, ULONG setNo, int master) final;
    virtual int OutExpStrListTrk(CStringList& texts, CArticWrkTrk* trk, ULONG setNo, int master) final;
    virtual int OutExpStrListBlk(CStringList& texts, CArticWrkBlk* blk, ULONG setNo, int master) final;

    // Hands the texts to the receiver and records them on the note.
    virtual int SetPrmExpOnWrkEvnt(CArticWrkEvnt* note, ULONG setNo, CStringList* texts, int master,
                                   CMakeRulePrm* prm);

private:
    // The set's steps on one note (binding, calls, probability, texts);
    // shared by the per-note step and the block walks.
    int RunSetOnNote(CArticWrkEvnt* note, CArticRulSet* set);
    // 0 handed on, 1 failed, -1 skipped (no such expression track).
    // fired: the text's values, or null.
    int HandOnText(const CString& text, int master, const CArticFiredExp* fired = nullptr);
    // The rest of the per-note step for a note whose probability came out above 0.
    int FireSetOnNote(CArticWrkEvnt* note, CArticRulSet* set, ULONG setNo);

public:
    // The notes a walk by event number visits (those the number table
    // resolves, status 0x9n, on a selected track), in number order, as the
    // last walk that saw no edit from start to end found them. A walk uses
    // them while the work data's edit count stands where it stood then, and
    // goes back to the table from the first note after an edit.
    struct WalkNote {
        ULONG no;
        CArticWrkEvnt* evnt;
    };
    struct KeptNotes {
        CArticWrkStamp<const CArticWrk*, const void*, int> stamp;  // the work data, its table and size
        std::vector<WalkNote> notes;
    };

private:
    KeptNotes m_KeptNotes;

    CArticWrk* m_pWrk;                      // not owned
    CArticExp* m_pExp;                      // not owned
    CArticRul* m_pRul;                      // not owned
    CArticTimeInfo* m_pTimeInfo = nullptr;  // not owned
    CArticExpReceiver* m_pProcDialog = nullptr;  // not owned
    ULONG m_ExpEvntCount = 0;
    // The span of the program's set numbers (first, past the last), for the
    // room of a note's probabilities; 0, 0 before a run.
    ULONG m_FirstSetNo = 0, m_EndSetNo = 0;
};
