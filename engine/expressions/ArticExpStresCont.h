/*
 * Declares the controller-stress expression classes and the per-note value-edit helpers they
 * share. ArticNoteValueOps bundles the operations for one kind of value event. ArticNoteValueEdit
 * holds one note's edit, which ArticNoteValueWork applies to one note and ArticNoteValueList
 * applies to a list. The class tree splits by where an edit lands: the Time branch resolves a
 * measure position through Where, the TimeRel branch resolves an area through AreaOf, and the Note
 * branch works around listed notes through RunValueEdit or a per-note CreWrkContCc.
 * CArticExpOrgContCc stands apart: it derives straight from CArticExpEvnt and keeps its own note
 * list, which ReLinkWrkEvntList hands to that list's ReLink.
 */
#pragma once
// Controller stress: control changes of one controller written, removed,
// shifted or curved at measure positions or around each listed note, and the
// re-levelling of the song's own controller data around notes.
#include "engine/expressions/ArticExpBase.h"
#include "engine/expressions/ArticMeas.h"

// Only pointers to CArticWrkBlk appear below, so a forward declaration is enough.
class CArticWrkBlk;

// ---- The per-note value edit shared with the packed parameters: the
// operations on one kind of value event of a block.
// Each operation gets near, the list position of the note being edited (null
// when it has none), where its walks over the block may start.
struct ArticNoteValueOps {
    // The value in force at t (an event exactly at t counts).
    BYTE (*valueAt)(const ArticNoteValueOps&, CArticWrkBlk*, INT64 t, POSITION near);
    // delAt, creAt, delArea and shiftArea each return an int status. creAt alone also takes a
    // CArticWrk* and the value to write, and shiftArea alone takes a signed amount, add.
    int (*delAt)(const ArticNoteValueOps&, CArticWrkBlk*, INT64 t, POSITION near);
    int (*creAt)(const ArticNoteValueOps&, CArticWrk*, CArticWrkBlk*, INT64 t, BYTE value, POSITION near);
    int (*delArea)(const ArticNoteValueOps&, CArticWrkBlk*, INT64 t1, INT64 t2, POSITION near);
    int (*shiftArea)(const ArticNoteValueOps&, CArticWrkBlk*, INT64 t1, INT64 t2, int add, POSITION near);
    // Each function receives the ops struct itself as its first argument, so it can read these
    // three bytes; ArticCcOps fills them for a controller number.
    BYTE status, number, lsb;
};
// One listed note's edit. relative: value in force at c plus add; else
// value. With useTimeR the restore point is the next note after the note's
// start (end with fromEnd) plus timeR. R restore, C clear, S shift.
struct ArticNoteValueEdit {
    // The defaults make an absolute edit of value 0 at time 0, with no restore point and none of
    // the R, C or S flags set.
    LONG time = 0;
    bool useTimeR = false;
    LONG timeR = 0;
    bool fromEnd = false;
    bool relative = false;
    // An int, so a relative edit can carry a negative add; an absolute edit carries the value
    // itself.
    int value = 0;
    // Through ArticNoteValueEditOf, type 0 sets R and C, plus S on a relative edit. Type 3 clears
    // R and C, leaving only S on a relative edit. Type 4 sets R and C but never S.
    bool R = false, C = false, S = false;
};
// The edit of Type's bits: R = bit 0 clear, C = bit 1 clear, and for a
// relative edit S = bit 2 clear.
ArticNoteValueEdit ArticNoteValueEditOf(BYTE type, LONG time, bool relative, int value);
// Applies edit around a single note through ops; ArticNoteValueList below covers a whole note list
// with the same ops and edit.
int ArticNoteValueWork(const ArticNoteValueOps& ops, CArticWrkEvnt* note, const ArticNoteValueEdit& edit);
// The walk over a note list: notes without block skipped; the first
// failure ends it; 1 when no note was edited.
int ArticNoteValueList(const ArticNoteValueOps& ops, const CArticWrkEvntList* notes, const ArticNoteValueEdit& edit);
// The controller operations of controller number.
ArticNoteValueOps ArticCcOps(BYTE number);

// Adds no members over CArticExpStres; it passes the note list on unchanged, with no notes by
// default, and is the common base of the controller classes below.
class CArticExpStresCont : public CArticExpStres {
    VX_DECLARE_CLASS(CArticExpStresCont)
public:
    CArticExpStresCont() = default;
    CArticExpStresCont(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes = nullptr)
        : CArticExpStres(owner, evntNo, notes) {}
    CArticExpStresCont& operator=(const CArticExpStresCont& src);
};

// Fixes which controller the stress acts on; every class below except CArticExpOrgContCc inherits
// m_ContNo from here.
class CArticExpStresContCc : public CArticExpStresCont {
    VX_DECLARE_CLASS(CArticExpStresContCc)
public:
    CArticExpStresContCc() = default;
    CArticExpStresContCc(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes, BYTE contNo)
        : CArticExpStresCont(owner, evntNo, notes), m_ContNo(contNo) {}
    CArticExpStresContCc& operator=(const CArticExpStresContCc& src);
    virtual BYTE GetContNo() const { return m_ContNo; }
    virtual void SetContNo(BYTE n) { m_ContNo = n; }

private:
    BYTE m_ContNo = 0;
};

// Places the edit at one measure position, m_Meas, with m_Type choosing the processing; Where
// resolves the position to a block and a tick.
class CArticExpStresContCcTime : public CArticExpStresContCc {
    VX_DECLARE_CLASS(CArticExpStresContCcTime)
public:
    CArticExpStresContCcTime() = default;
    CArticExpStresContCcTime(CArticExpBlk* owner, ULONG evntNo, BYTE type, const CArticMeas* meas, BYTE contNo);
    CArticExpStresContCcTime& operator=(const CArticExpStresContCcTime& src);
    virtual BYTE GetType() const { return m_Type; }
    virtual const CArticMeas& GetMeas() const { return m_Meas; }
    virtual void SetType(BYTE type) { m_Type = type; }
    virtual void SetMeas(ULONG meas, ULONG beat, ULONG tick) { m_Meas.Set(meas, beat, tick); }

protected:
    // Middle work block 0, its data and the tick time of Meas: 0 or 1.
    int Where(CArticWrkBlk** blk, CArticWrk** wrk, INT64* t) const;

private:
    BYTE m_Type = 0;
    // Stored as measure, beat and tick, and only turned into ticks by Where, so SetMeas needs no
    // work data.
    CArticMeas m_Meas;
};

// Extends the position to an area, given either by an end position or by a width in ticks; the
// constructor used picks the form.
class CArticExpStresContCcTimeRel : public CArticExpStresContCcTime {
    VX_DECLARE_CLASS(CArticExpStresContCcTimeRel)
public:
    CArticExpStresContCcTimeRel() = default;
    CArticExpStresContCcTimeRel(CArticExpBlk* owner, ULONG evntNo, BYTE type, const CArticMeas* meas,
                                const CArticMeas* endMeas, BYTE contNo);
    CArticExpStresContCcTimeRel(CArticExpBlk* owner, ULONG evntNo, BYTE type, const CArticMeas* meas, ULONG timeW,
                                BYTE contNo);
    CArticExpStresContCcTimeRel& operator=(const CArticExpStresContCcTimeRel& src);
    virtual const CArticMeas& GetEndMeas() const { return m_EndMeas; }
    virtual ULONG GetTimeW() const { return m_TimeW; }
    virtual void SetEndMeas(ULONG meas, ULONG beat, ULONG tick) { m_EndMeas.Set(meas, beat, tick); }
    virtual void SetTimeW(ULONG w) { m_TimeW = w; }

protected:
    // The area of variant 0 (position), 1 (nearest note) or 3 (note end);
    // moveOn: the end moves on to the next expression setting. 0; 1 when
    // data is missing; -1 for an event type without an area.
    int AreaOf(int variant, bool moveOn, CArticWrkBlk** blk, CArticWrk** wrk, INT64* start, INT64* end) const;

private:
    CArticMeas m_EndMeas;
    // Width in ticks for the timeW form: 0 by default, and always 0 in the Fix subclass.
    ULONG m_TimeW = 0;
};

// Edits around each listed note instead of at a position. The value classes below go through
// RunValueEdit, which runs one ArticNoteValueEdit over the note list, while the curve class works
// through a per-note CreWrkContCc.
class CArticExpStresContCcNote : public CArticExpStresContCc {
    VX_DECLARE_CLASS(CArticExpStresContCcNote)
public:
    CArticExpStresContCcNote() = default;
    CArticExpStresContCcNote(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes, BYTE type,
                             BYTE contNo)
        : CArticExpStresContCc(owner, evntNo, notes, contNo), m_Type(type) {}
    CArticExpStresContCcNote& operator=(const CArticExpStresContCcNote& src);
    virtual BYTE GetType() const { return m_Type; }
    virtual void SetType(BYTE type) { m_Type = type; }

protected:
    // Phase 1 of the four value classes: the list edit, reported.
    int RunValueEdit(const ArticNoteValueEdit& edit);
    // Builds the edit for time, relative and value under this object's Type.
    ArticNoteValueEdit EditOf(LONG time, bool relative, int value) const;
    // The restore point moves to the next note after the reference (the
    // note's end with Type's endBit) plus timeR.
    ArticNoteValueEdit WithTimeR(ArticNoteValueEdit edit, LONG timeR, BYTE endBit) const;

private:
    BYTE m_Type = 0;
};

// Time-positioned stress that carries an absolute value, m_ContVal, alongside the position and the
// controller number.
class CArticExpStresContCcTimeAbs : public CArticExpStresContCcTime {
    VX_DECLARE_CLASS(CArticExpStresContCcTimeAbs)
public:
    CArticExpStresContCcTimeAbs() = default;
    CArticExpStresContCcTimeAbs(CArticExpBlk* owner, ULONG evntNo, BYTE type, const CArticMeas* meas, BYTE contNo,
                                BYTE contVal)
        : CArticExpStresContCcTime(owner, evntNo, type, meas, contNo), m_ContVal(contVal) {}
    CArticExpStresContCcTimeAbs& operator=(const CArticExpStresContCcTimeAbs& src);
    virtual BYTE GetContVal() const { return m_ContVal; }
    virtual void SetContVal(BYTE v) { m_ContVal = v; }
    int ConvToWrk() override;

private:
    BYTE m_ContVal = 0;
};

// Position stress with a signed amount, m_Add, and no width of its own.
class CArticExpStresContCcTimeRelFix : public CArticExpStresContCcTimeRel {
    VX_DECLARE_CLASS(CArticExpStresContCcTimeRelFix)
public:
    CArticExpStresContCcTimeRelFix() = default;
    // ULONG(0) is not a null pointer constant, so it selects the timeW constructor with a width of
    // 0. A plain 0 would also convert to the endMeas pointer, and the call would be ambiguous.
    CArticExpStresContCcTimeRelFix(CArticExpBlk* owner, ULONG evntNo, BYTE type, const CArticMeas* meas, BYTE contNo,
                                   signed char add)
        : CArticExpStresContCcTimeRel(owner, evntNo, type, meas, ULONG(0), contNo), m_Add(add) {}
    CArticExpStresContCcTimeRelFix& operator=(const CArticExpStresContCcTimeRelFix& src);
    virtual signed char GetAdd() const { return m_Add; }
    virtual void SetAdd(signed char v) { m_Add = v; }
    int ConvToWrk() override;

private:
    // Signed char, so the amount runs from -128 to 127.
    signed char m_Add = 0;
};

// Area stress carrying Mag and Add, built with either an end position or a width, like its base.
class CArticExpStresContCcTimeRelAreaFix : public CArticExpStresContCcTimeRel {
    VX_DECLARE_CLASS(CArticExpStresContCcTimeRelAreaFix)
public:
    CArticExpStresContCcTimeRelAreaFix() = default;
    CArticExpStresContCcTimeRelAreaFix(CArticExpBlk* owner, ULONG evntNo, BYTE type, const CArticMeas* meas,
                                       const CArticMeas* endMeas, BYTE contNo, WORD mag, signed char add)
        : CArticExpStresContCcTimeRel(owner, evntNo, type, meas, endMeas, contNo), m_Mag(mag), m_Add(add) {}
    CArticExpStresContCcTimeRelAreaFix(CArticExpBlk* owner, ULONG evntNo, BYTE type, const CArticMeas* meas,
                                       ULONG timeW, BYTE contNo, WORD mag, signed char add)
        : CArticExpStresContCcTimeRel(owner, evntNo, type, meas, timeW, contNo), m_Mag(mag), m_Add(add) {}
    CArticExpStresContCcTimeRelAreaFix& operator=(const CArticExpStresContCcTimeRelAreaFix& src);
    virtual WORD GetMag() const { return m_Mag; }
    virtual signed char GetAdd() const { return m_Add; }
    virtual void SetMag(WORD v) { m_Mag = v; }
    virtual void SetAdd(signed char v) { m_Add = v; }
    int ConvToWrk() override;

private:
    // Defaults to 100, and Add defaults to 0, the same as the defaults of CArticExpOrgContCc's Mag
    // and Offset.
    WORD m_Mag = 100;
    signed char m_Add = 0;
};

// Area stress shaped by StartAdd, EndAdd, Curve and Devide. The same four members appear on the
// listed-note curve class below.
class CArticExpStresContCcTimeRelCrv : public CArticExpStresContCcTimeRel {
    VX_DECLARE_CLASS(CArticExpStresContCcTimeRelCrv)
public:
    CArticExpStresContCcTimeRelCrv() = default;
    CArticExpStresContCcTimeRelCrv(CArticExpBlk* owner, ULONG evntNo, BYTE type, const CArticMeas* meas,
                                   const CArticMeas* endMeas, BYTE contNo, signed char startAdd, signed char endAdd,
                                   signed char curve, WORD devide)
        : CArticExpStresContCcTimeRel(owner, evntNo, type, meas, endMeas, contNo),
          m_StartAdd(startAdd), m_EndAdd(endAdd), m_Curve(curve), m_Devide(devide) {}
    CArticExpStresContCcTimeRelCrv(CArticExpBlk* owner, ULONG evntNo, BYTE type, const CArticMeas* meas, ULONG timeW,
                                   BYTE contNo, signed char startAdd, signed char endAdd, signed char curve,
                                   WORD devide)
        : CArticExpStresContCcTimeRel(owner, evntNo, type, meas, timeW, contNo),
          m_StartAdd(startAdd), m_EndAdd(endAdd), m_Curve(curve), m_Devide(devide) {}
    CArticExpStresContCcTimeRelCrv& operator=(const CArticExpStresContCcTimeRelCrv& src);
    virtual signed char GetStartAdd() const { return m_StartAdd; }
    virtual signed char GetEndAdd() const { return m_EndAdd; }
    virtual signed char GetCurve() const { return m_Curve; }
    virtual WORD GetDevide() const { return m_Devide; }
    virtual void SetStartAdd(signed char v) { m_StartAdd = v; }
    virtual void SetEndAdd(signed char v) { m_EndAdd = v; }
    virtual void SetCurve(signed char v) { m_Curve = v; }
    virtual void SetDevide(WORD v) { m_Devide = v; }
    int ConvToWrk() override;

private:
    // Signed char here but short in CArticExpStresContCcNoteCrv, so each end of this area curve is
    // limited to -128..127.
    signed char m_StartAdd = 0;
    signed char m_EndAdd = 0;
    signed char m_Curve = 0;
    WORD m_Devide = 0;
};

// Curve stress around each listed note, with its own Start and End and with StartAdd, EndAdd,
// Curve and Devide; the per-note step is the virtual CreWrkContCc.
class CArticExpStresContCcNoteCrv : public CArticExpStresContCcNote {
    VX_DECLARE_CLASS(CArticExpStresContCcNoteCrv)
public:
    CArticExpStresContCcNoteCrv() = default;
    CArticExpStresContCcNoteCrv(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, BYTE type,
                                BYTE contNo, LONG start, LONG end, short startAdd, short endAdd, signed char curve,
                                WORD devide)
        : CArticExpStresContCcNote(owner, evntNo, notes, type, contNo),
          m_Start(start), m_End(end), m_StartAdd(startAdd), m_EndAdd(endAdd), m_Curve(curve), m_Devide(devide) {}
    CArticExpStresContCcNoteCrv& operator=(const CArticExpStresContCcNoteCrv& src);
    virtual LONG GetStart() const { return m_Start; }
    virtual LONG GetEnd() const { return m_End; }
    virtual short GetStartAdd() const { return m_StartAdd; }
    virtual short GetEndAdd() const { return m_EndAdd; }
    virtual signed char GetCurve() const { return m_Curve; }
    virtual WORD GetDevide() const { return m_Devide; }
    virtual void SetStart(LONG v) { m_Start = v; }
    virtual void SetEnd(LONG v) { m_End = v; }
    virtual void SetStartAdd(short v) { m_StartAdd = v; }
    virtual void SetEndAdd(short v) { m_EndAdd = v; }
    virtual void SetCurve(signed char v) { m_Curve = v; }
    virtual void SetDevide(WORD v) { m_Devide = v; }
    int ConvToWrk() override;

protected:
    // Takes one note, the unit the listed-note classes work in. It is virtual, so a subclass can
    // override the per-note edit.
    virtual int CreWrkContCc(CArticWrkEvnt* note);

private:
    LONG m_Start = 0;
    LONG m_End = 0;
    // Short, so the adds reach -32768..32767, wider than the area curve's signed char.
    short m_StartAdd = 0;
    short m_EndAdd = 0;
    signed char m_Curve = 0;
    WORD m_Devide = 0;
};

// Carries an absolute value, Val, and a Time for the listed-note edit.
class CArticExpStresContCcNoteCreAbs : public CArticExpStresContCcNote {
    VX_DECLARE_CLASS(CArticExpStresContCcNoteCreAbs)
public:
    CArticExpStresContCcNoteCreAbs() = default;
    CArticExpStresContCcNoteCreAbs(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, BYTE type,
                                   BYTE contNo, LONG time, BYTE val)
        : CArticExpStresContCcNote(owner, evntNo, notes, type, contNo), m_Time(time), m_Val(val) {}
    CArticExpStresContCcNoteCreAbs& operator=(const CArticExpStresContCcNoteCreAbs& src);
    virtual LONG GetTime() const { return m_Time; }
    virtual BYTE GetVal() const { return m_Val; }
    virtual void SetTime(LONG v) { m_Time = v; }
    virtual void SetVal(BYTE v) { m_Val = v; }
    int ConvToWrk() override;

private:
    LONG m_Time = 0;
    BYTE m_Val = 0;
};

// Adds TimeR to the absolute edit, the offset that WithTimeR applies after the next note.
class CArticExpStresContCcNoteCreAbs2 : public CArticExpStresContCcNoteCreAbs {
    VX_DECLARE_CLASS(CArticExpStresContCcNoteCreAbs2)
public:
    CArticExpStresContCcNoteCreAbs2() = default;
    CArticExpStresContCcNoteCreAbs2(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, BYTE type,
                                    BYTE contNo, LONG time, LONG timeR, BYTE val)
        : CArticExpStresContCcNoteCreAbs(owner, evntNo, notes, type, contNo, time, val), m_TimeR(timeR) {}
    CArticExpStresContCcNoteCreAbs2& operator=(const CArticExpStresContCcNoteCreAbs2& src);
    virtual LONG GetTimeR() const { return m_TimeR; }
    virtual void SetTimeR(LONG v) { m_TimeR = v; }
    int ConvToWrk() override;

private:
    LONG m_TimeR = 0;
};

// Carries a signed add, Add, and a Time for the relative listed-note edit.
class CArticExpStresContCcNoteCreRel : public CArticExpStresContCcNote {
    VX_DECLARE_CLASS(CArticExpStresContCcNoteCreRel)
public:
    CArticExpStresContCcNoteCreRel() = default;
    CArticExpStresContCcNoteCreRel(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes, BYTE type,
                                   BYTE contNo, LONG time, signed char add)
        : CArticExpStresContCcNote(owner, evntNo, notes, type, contNo), m_Time(time), m_Add(add) {}
    CArticExpStresContCcNoteCreRel& operator=(const CArticExpStresContCcNoteCreRel& src);
    virtual LONG GetTime() const { return m_Time; }
    virtual signed char GetAdd() const { return m_Add; }
    virtual void SetTime(LONG v) { m_Time = v; }
    virtual void SetAdd(signed char v) { m_Add = v; }
    int ConvToWrk() override;

private:
    LONG m_Time = 0;
    signed char m_Add = 0;
};

// Adds TimeR to the relative edit, with the same restore-point rule as
// CArticExpStresContCcNoteCreAbs2.
class CArticExpStresContCcNoteCreRel2 : public CArticExpStresContCcNoteCreRel {
    VX_DECLARE_CLASS(CArticExpStresContCcNoteCreRel2)
public:
    CArticExpStresContCcNoteCreRel2() = default;
    CArticExpStresContCcNoteCreRel2(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes, BYTE type,
                                    BYTE contNo, LONG time, LONG timeR, signed char add)
        : CArticExpStresContCcNoteCreRel(owner, evntNo, notes, type, contNo, time, add), m_TimeR(timeR) {}
    CArticExpStresContCcNoteCreRel2& operator=(const CArticExpStresContCcNoteCreRel2& src);
    virtual LONG GetTimeR() const { return m_TimeR; }
    virtual void SetTimeR(LONG v) { m_TimeR = v; }
    int ConvToWrk() override;

private:
    LONG m_TimeR = 0;
};

// Re-levels one controller around each listed note: inside the window the
// values become Offset + Mag percent of themselves.
class CArticExpOrgContCc : public CArticExpEvnt {
    VX_DECLARE_CLASS(CArticExpOrgContCc)
public:
    CArticExpOrgContCc() = default;
    CArticExpOrgContCc(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, BYTE type, LONG start,
                       LONG end, BYTE contNo, WORD offset, WORD mag)
        : CArticExpEvnt(owner, evntNo), m_Notes(notes), m_Type(type), m_Start(start), m_End(end),
          m_ContNo(contNo), m_Offset(offset), m_Mag(mag) {}
    CArticExpOrgContCc& operator=(const CArticExpOrgContCc& src);

    // Returns a non-const list from a const method, because the pointer comes from m_Notes.Get().
    virtual CArticWrkEvntList* GetWrkEvntList() const { return m_Notes.Get(); }
    virtual BYTE GetType() const { return m_Type; }
    virtual LONG GetStart() const { return m_Start; }
    virtual LONG GetEnd() const { return m_End; }
    virtual BYTE GetContNo() const { return m_ContNo; }
    virtual WORD GetMag() const { return m_Mag; }
    virtual WORD GetOffset() const { return m_Offset; }
    virtual void SetType(BYTE v) { m_Type = v; }
    virtual void SetStart(LONG v) { m_Start = v; }
    virtual void SetEnd(LONG v) { m_End = v; }
    virtual void SetContNo(BYTE v) { m_ContNo = v; }
    virtual void SetMag(WORD v) { m_Mag = v; }
    virtual void SetOffset(WORD v) { m_Offset = v; }
    virtual void DeleteEvntList() { m_Notes.Delete(); }
    // Forwards wrk to the note list's ReLink and returns its status unchanged.
    int ReLinkWrkEvntList(CArticWrk* wrk) override { return m_Notes.ReLink(wrk); }
    int ConvToWrk() override;

private:
    // Its own note list, since this class does not derive from CArticExpStres; DeleteEvntList and
    // ReLinkWrkEvntList act on it.
    CArticExpNotes m_Notes;
    BYTE m_Type = 0;
    // Signed LONG, so either end of the window may be negative.
    LONG m_Start = 0;
    LONG m_End = 0;
    BYTE m_ContNo = 0;
    WORD m_Offset = 0;
    // By the rule on the class, Mag 50 with Offset 10 turns a value of 80 into 10 + 40 = 50, while
    // the defaults Mag 100 and Offset 0 give back the value itself.
    WORD m_Mag = 100;
};
