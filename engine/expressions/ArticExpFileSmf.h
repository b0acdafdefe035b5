/*
 * Declares the expression classes that paste material from a library phrase file into work blocks.
 * CArticExpFile carries a note list, kept in a CArticExpNotes that its list accessors forward to,
 * and a file name. CArticExpFileSmf adds a mode byte, a start position, and either an end position
 * or a width. CArticExpFileSmfCont adds protected helpers for its subclasses, among them a
 * per-note walk that records in m_NoteNear where the current note sits while its span is handed
 * on. In the pitch-bend branch PastePb is virtual, so Pb4, PbEg and PbEg2 each put in their own
 * paste while Pb3 keeps Pb2's. The free paste leaves this chain, deriving straight from
 * CArticExpFile and owning its position object.
 */
#pragma once
// Expressions that take their material from a phrase file of the library
// folder: the family bases, the controller and pitch-bend pastes (over
// measure positions or relative to every listed note) and the free paste of
// a whole phrase file at a position. All work in phase 1.
#include "engine/expressions/ArticExpEvnt.h"
#include "engine/expressions/ArticExpNotes.h"
#include "engine/expressions/ArticMeas.h"

class CArticFileIO;
class CArticWrkEvnt;

// A note list and the name of a phrase file.
class CArticExpFile : public CArticExpEvnt {
    VX_DECLARE_CLASS(CArticExpFile)
public:
    CArticExpFile() = default;
    CArticExpFile(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, const char* fileName);
    CArticExpFile& operator=(const CArticExpFile& src);

    // The list accessors forward to m_Notes. The int form passes on whatever m_Notes.Get returns
    // for the pointer it fills.
    virtual int GetWrkEvntList(CArticWrkEvntList** list) const { return m_Notes.Get(list); }
    virtual CArticWrkEvntList* GetWrkEvntList() const { return m_Notes.Get(); }
    virtual void GetFileName(CString* name) const { *name = m_FileName; }
    virtual CString GetFileName() const { return m_FileName; }
    virtual void SetWrkEvntList(CArticWrkEvntList* list) { m_Notes.Set(list); }
    virtual void SetFileName(const CString& name) { m_FileName = name; }
    // A null name empties it.
    virtual void SetFileName(const char* name) { m_FileName = name ? name : ""; }
    virtual void ClearEvntList() { m_Notes.Clear(); }
    virtual void CopyEvntList(const CArticWrkEvntList* list) { m_Notes.Copy(list); }
    virtual void DeleteEvntList() { m_Notes.Delete(); }
    // Hands the work object to m_Notes so that the held note list can be linked against it again.
    int ReLinkWrkEvntList(CArticWrk* wrk) override { return m_Notes.ReLink(wrk); }
    // The phrase file's full path in the library folder.
    virtual CString GetPathName() const;

protected:
    // A phrase file of that path is there (names matched as the platform does).
    static bool PhraseExists(const CString& path);
    // Reports under the phase-1 title unless the expression already reported.
    void ReportFileSmf(const char* content, const CString& method, const char* detail = "");

private:
    // Holds the note list that every list getter, setter, copy, clear, delete and relink in this
    // class goes through.
    CArticExpNotes m_Notes;
    // Holds the bare name set by SetFileName. GetPathName builds the library-folder path from it.
    CString m_FileName;
};

// The mode byte and the measure positions of a paste.
class CArticExpFileSmf : public CArticExpFile {
    VX_DECLARE_CLASS(CArticExpFileSmf)
public:
    CArticExpFileSmf() = default;
    // EvntType 1, TimeW 0.
    CArticExpFileSmf(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, const char* fileName,
                     BYTE type, const CArticMeas* meas, const CArticMeas* endMeas);
    // EvntType 2, EndMeas (1,1,0).
    CArticExpFileSmf(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, const char* fileName,
                     BYTE type, const CArticMeas* meas, ULONG timeW);
    CArticExpFileSmf& operator=(const CArticExpFileSmf& src);

    virtual BYTE GetType() const { return m_Type; }
    virtual const CArticMeas& GetMeas() const { return m_Meas; }
    virtual const CArticMeas& GetEndMeas() const { return m_EndMeas; }
    virtual ULONG GetTimeW() const { return m_TimeW; }
    virtual void SetType(BYTE v) { m_Type = v; }
    virtual void SetMeas(ULONG meas, ULONG beat, ULONG tick) { m_Meas.Set(meas, beat, tick); }
    virtual void SetEndMeas(ULONG meas, ULONG beat, ULONG tick) { m_EndMeas.Set(meas, beat, tick); }
    virtual void SetTimeW(ULONG v) { m_TimeW = v; }

private:
    // Holds the mode byte. AreaFlag in the controller classes tests its bit 0x02: with that bit
    // set the area is 0 whatever Start is, and with it clear the area depends only on Start.
    BYTE m_Type = 0;
    // Holds the paste's start position. Both constructors take it.
    CArticMeas m_Meas;
    // Together with m_TimeW, marks where the paste ends. The end-position constructor fills this
    // one and leaves the width at 0, while the width constructor fills m_TimeW and sets this to
    // (1,1,0). A reader must therefore check EvntType to know which field is in use.
    CArticMeas m_EndMeas;
    ULONG m_TimeW = 0;
};

// Controller and pitch-bend pastes.
class CArticExpFileSmfCont : public CArticExpFileSmf {
    VX_DECLARE_CLASS(CArticExpFileSmfCont)
public:
    CArticExpFileSmfCont() = default;
    using CArticExpFileSmf::CArticExpFileSmf;
    // Copies only the base part. m_NoteNear is not taken from src, because it is only set while
    // EachNoteSpan is walking the notes.
    CArticExpFileSmfCont& operator=(const CArticExpFileSmfCont& src) {
        CArticExpFileSmf::operator=(src);
        return *this;
    }

protected:
    // The block, its work data and (needList) its events, the owner and the
    // phrase file are all there: 0 with *path; 1 otherwise.
    int PasteTarget(CArticWrkBlk* blk, bool needList, CString* path) const;
    // The note-list form: for each listed note in its block the span
    // [t + start (not below 0), t + end], handed to block(blk, S, E, t).
    template <class F>
    int EachNoteSpan(LONG start, LONG end, F block);
    // EachNoteSpan with each span handed to self's note worker, with area.
    template <class C>
    int PasteAtNotes(LONG start, LONG end, BYTE area, C* self,
                     int (C::*worker)(CArticWrkBlk*, INT64, INT64, INT64, BYTE));
    // Phase 1: the worker's result, reported with the worker's name.
    int RunPaste(int rc, const char* worker);
    // The area flag of the note-relative classes: bit 1 clear and start not negative.
    BYTE AreaFlag(LONG start) const { return (GetType() & 0x02) == 0 && start >= 0 ? 1 : 0; }
    // While EachNoteSpan hands a span on: the list position of its note in
    // its block (null when it is none), where the paste's walks over the
    // block start.
    POSITION NoteNear() const { return m_NoteNear; }

private:
    // EachNoteSpan sets this for each note just before handing that note's span to the block, and
    // NoteNear returns it. A worker that reads it outside such a walk sees whatever the last walk
    // left.
    POSITION m_NoteNear = nullptr;
};

// ---------------------------------------------------------------- Measure positions

class CArticExpFileSmfContCc : public CArticExpFileSmfCont {
    // Pastes a controller over measure positions. It stores only a controller number and Mag, and
    // takes the positions from CArticExpFileSmf.
    VX_DECLARE_CLASS(CArticExpFileSmfContCc)
public:
    CArticExpFileSmfContCc() = default;
    // The end-position form, which forwards meas and endMeas to the matching CArticExpFileSmf
    // constructor.
    CArticExpFileSmfContCc(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, const char* fileName,
                           BYTE type, const CArticMeas* meas, const CArticMeas* endMeas, BYTE contNo, WORD mag)
        : CArticExpFileSmfCont(owner, evntNo, notes, fileName, type, meas, endMeas), m_ContNo(contNo), m_Mag(mag) {}
    // The width form, which forwards timeW, so EndMeas comes out as (1,1,0).
    CArticExpFileSmfContCc(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, const char* fileName,
                           BYTE type, const CArticMeas* meas, ULONG timeW, BYTE contNo, WORD mag)
        : CArticExpFileSmfCont(owner, evntNo, notes, fileName, type, meas, timeW), m_ContNo(contNo), m_Mag(mag) {}
    CArticExpFileSmfContCc& operator=(const CArticExpFileSmfContCc& src);

    virtual BYTE GetContNo() const { return m_ContNo; }
    virtual WORD GetMag() const { return m_Mag; }
    virtual void SetContNo(BYTE v) { m_ContNo = v; }
    virtual void SetMag(WORD v) { m_Mag = v; }
    int ConvToWrk() override;

protected:
    virtual int CreWrkSmfContCc();

private:
    BYTE m_ContNo = 0;
    // Starts at 100 only when the object is default-constructed. Both constructors store the mag
    // they are given.
    WORD m_Mag = 100;
};

// The pitch-bend counterpart of CArticExpFileSmfContCc. It takes the same two constructor forms
// but has no controller number.
class CArticExpFileSmfContPb : public CArticExpFileSmfCont {
    VX_DECLARE_CLASS(CArticExpFileSmfContPb)
public:
    CArticExpFileSmfContPb() = default;
    CArticExpFileSmfContPb(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, const char* fileName,
                           BYTE type, const CArticMeas* meas, const CArticMeas* endMeas, WORD mag)
        : CArticExpFileSmfCont(owner, evntNo, notes, fileName, type, meas, endMeas), m_Mag(mag) {}
    CArticExpFileSmfContPb(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, const char* fileName,
                           BYTE type, const CArticMeas* meas, ULONG timeW, WORD mag)
        : CArticExpFileSmfCont(owner, evntNo, notes, fileName, type, meas, timeW), m_Mag(mag) {}
    CArticExpFileSmfContPb& operator=(const CArticExpFileSmfContPb& src);

    virtual WORD GetMag() const { return m_Mag; }
    virtual void SetMag(WORD v) { m_Mag = v; }
    int ConvToWrk() override;

protected:
    virtual int CreWrkSmfContPb();

private:
    // Starts at 100 only when the object is default-constructed. The constructors store the given
    // mag.
    WORD m_Mag = 100;
};

// ---------------------------------------------------------------- Relative to the listed notes

class CArticExpFileSmfContCc2 : public CArticExpFileSmfCont {
    VX_DECLARE_CLASS(CArticExpFileSmfContCc2)
public:
    CArticExpFileSmfContCc2() = default;
    // Takes signed tick offsets from each listed note instead of measure positions.
    CArticExpFileSmfContCc2(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, const char* fileName,
                            BYTE type, LONG start, LONG end, BYTE contNo, WORD mag);
    CArticExpFileSmfContCc2& operator=(const CArticExpFileSmfContCc2& src);

    virtual LONG GetStart() const { return m_Start; }
    virtual LONG GetEnd() const { return m_End; }
    virtual BYTE GetContNo() const { return m_ContNo; }
    virtual WORD GetMag() const { return m_Mag; }
    virtual void SetStart(LONG v) { m_Start = v; }
    virtual void SetEnd(LONG v) { m_End = v; }
    virtual void SetContNo(BYTE v) { m_ContNo = v; }
    virtual void SetMag(WORD v) { m_Mag = v; }
    int ConvToWrk() override;

protected:
    // Has the same signature as the worker PasteAtNotes takes. Used that way with Start -120, End
    // 240 and a note at 480, it receives start 360, end 720, noteStart 480. A note at 60 gives
    // start 0 (clamped from -60), end 300, noteStart 60.
    virtual int CreWrkSmfContCc2(CArticWrkBlk* blk, INT64 start, INT64 end, INT64 noteStart, BYTE area);
    virtual int CreWrkSmfContCc2(BYTE area);

private:
    // Holds the offset from each note's tick to the span start. A negative value makes AreaFlag
    // return 0: with mode bit 0x02 clear, Start -120 gives area 0 and Start 0 gives area 1.
    LONG m_Start = 0;
    // Holds the offset from each note's tick to the span end. It is not clamped, unlike the start.
    LONG m_End = 0;
    BYTE m_ContNo = 0;
    WORD m_Mag = 100;
};

// Like CArticExpFileSmfContCc2, with an added reso. It derives from CArticExpFileSmfCont rather
// than CArticExpFileSmfContPb2, so PasteThinned is not available to it.
class CArticExpFileSmfContCc3 : public CArticExpFileSmfCont {
    VX_DECLARE_CLASS(CArticExpFileSmfContCc3)
public:
    CArticExpFileSmfContCc3() = default;
    CArticExpFileSmfContCc3(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, const char* fileName,
                            BYTE type, LONG start, LONG end, BYTE contNo, WORD mag, WORD reso);
    CArticExpFileSmfContCc3& operator=(const CArticExpFileSmfContCc3& src);

    virtual LONG GetStart() const { return m_Start; }
    virtual LONG GetEnd() const { return m_End; }
    virtual BYTE GetContNo() const { return m_ContNo; }
    virtual WORD GetMag() const { return m_Mag; }
    virtual WORD GetReso() const { return m_Reso; }
    virtual void SetStart(LONG v) { m_Start = v; }
    virtual void SetEnd(LONG v) { m_End = v; }
    virtual void SetContNo(BYTE v) { m_ContNo = v; }
    virtual void SetMag(WORD v) { m_Mag = v; }
    virtual void SetReso(WORD v) { m_Reso = v; }
    int ConvToWrk() override;

protected:
    // Has the same worker signature as PasteAtNotes expects, so the span arithmetic shown for Cc2
    // applies here unchanged.
    virtual int CreWrkSmfContCc3(CArticWrkBlk* blk, INT64 start, INT64 end, INT64 noteStart, BYTE area);
    virtual int CreWrkSmfContCc3(BYTE area);

private:
    LONG m_Start = 0;
    LONG m_End = 0;
    BYTE m_ContNo = 0;
    WORD m_Mag = 100;
    // Holds the value set by the constructor's reso argument. It is 0 only on default
    // construction.
    WORD m_Reso = 0;
};

// The pitch-bend pastes relative to the notes share one frame: Start, End,
// Mag, and the paste each class makes (TimeMag, envelope, spread).
class CArticExpFileSmfContPb2 : public CArticExpFileSmfCont {
    VX_DECLARE_CLASS(CArticExpFileSmfContPb2)
public:
    CArticExpFileSmfContPb2() = default;
    CArticExpFileSmfContPb2(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, const char* fileName,
                            BYTE type, LONG start, LONG end, WORD mag);
    CArticExpFileSmfContPb2& operator=(const CArticExpFileSmfContPb2& src);

    virtual LONG GetStart() const { return m_Start; }
    virtual LONG GetEnd() const { return m_End; }
    virtual WORD GetMag() const { return m_Mag; }
    virtual void SetStart(LONG v) { m_Start = v; }
    virtual void SetEnd(LONG v) { m_End = v; }
    virtual void SetMag(WORD v) { m_Mag = v; }
    int ConvToWrk() override;

protected:
    // Has the worker signature PasteAtNotes takes. The paste itself is the virtual PastePb, so a
    // subclass that overrides PastePb changes what this frame writes.
    virtual int CreWrkSmfContPb2(CArticWrkBlk* blk, INT64 start, INT64 end, INT64 noteStart, BYTE area);
    virtual int CreWrkSmfContPb2(BYTE area);
    // The paste of the class into blk over [start, end] (from origin with area 1).
    virtual int PastePb(CArticWrk* wrk, CArticWrkBlk* blk, INT64 origin, INT64 start, INT64 end,
                        CArticWrkEvntList* phrase, BYTE flags, BYTE area);
    // The thinned frame of the later classes: put-back, thinning to reso, restore.
    int PasteThinned(CArticWrkBlk* blk, INT64 start, INT64 end, INT64 noteStart, BYTE area, WORD reso);

private:
    LONG m_Start = 0;
    LONG m_End = 0;
    // Shared by Pb3, Pb4, PbEg and PbEg2 through the Pb2 accessors. Those classes add no Start,
    // End or Mag of their own.
    WORD m_Mag = 100;
};

// Keeps Pb2's PastePb and adds only a reso value of its own.
class CArticExpFileSmfContPb3 : public CArticExpFileSmfContPb2 {
    VX_DECLARE_CLASS(CArticExpFileSmfContPb3)
public:
    CArticExpFileSmfContPb3() = default;
    CArticExpFileSmfContPb3(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, const char* fileName,
                            BYTE type, LONG start, LONG end, WORD mag, WORD reso)
        : CArticExpFileSmfContPb2(owner, evntNo, notes, fileName, type, start, end, mag), m_Reso(reso) {}
    CArticExpFileSmfContPb3& operator=(const CArticExpFileSmfContPb3& src);

    virtual WORD GetReso() const { return m_Reso; }
    virtual void SetReso(WORD v) { m_Reso = v; }
    int ConvToWrk() override;

protected:
    virtual int CreWrkSmfContPb3(CArticWrkBlk* blk, INT64 start, INT64 end, INT64 noteStart, BYTE area);
    virtual int CreWrkSmfContPb3(BYTE area);

private:
    // Not shared with Pb4: Pb4 derives from Pb2, not from Pb3, and declares its own m_Reso.
    WORD m_Reso = 0;
};

// Adds a TimeMag and its own reso, and replaces the paste through the PastePb override.
class CArticExpFileSmfContPb4 : public CArticExpFileSmfContPb2 {
    VX_DECLARE_CLASS(CArticExpFileSmfContPb4)
public:
    CArticExpFileSmfContPb4() = default;
    CArticExpFileSmfContPb4(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, const char* fileName,
                            BYTE type, LONG start, LONG end, WORD mag, WORD timeMag, WORD reso)
        : CArticExpFileSmfContPb2(owner, evntNo, notes, fileName, type, start, end, mag), m_TimeMag(timeMag),
          m_Reso(reso) {}
    CArticExpFileSmfContPb4& operator=(const CArticExpFileSmfContPb4& src);

    virtual WORD GetTimeMag() const { return m_TimeMag; }
    virtual WORD GetReso() const { return m_Reso; }
    virtual void SetTimeMag(WORD v) { m_TimeMag = v; }
    virtual void SetReso(WORD v) { m_Reso = v; }
    int ConvToWrk() override;

protected:
    virtual int CreWrkSmfContPb4(CArticWrkBlk* blk, INT64 start, INT64 end, INT64 noteStart, BYTE area);
    virtual int CreWrkSmfContPb4(BYTE area);
    // Overrides Pb2's paste. PbEg and PbEg2 override it again, so a PastePb call on a PbEg2 object
    // reaches PbEg2's version even from code in Pb2.
    int PastePb(CArticWrk* wrk, CArticWrkBlk* blk, INT64 origin, INT64 start, INT64 end, CArticWrkEvntList* phrase,
                BYTE flags, BYTE area) override;

private:
    // Starts at 100 only when the object is default-constructed. PbEg and PbEg2 pass their timeMag
    // down to it.
    WORD m_TimeMag = 100;
    WORD m_Reso = 0;
};

// Adds attack and release times on top of Pb4, and inherits TimeMag and Reso from it.
class CArticExpFileSmfContPbEg : public CArticExpFileSmfContPb4 {
    VX_DECLARE_CLASS(CArticExpFileSmfContPbEg)
public:
    CArticExpFileSmfContPbEg() = default;
    // mag, timeMag and reso go down to Pb4 and Pb2. Only atkTime and rlsTime are stored here.
    CArticExpFileSmfContPbEg(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, const char* fileName,
                             BYTE type, LONG start, LONG end, WORD mag, ULONG atkTime, ULONG rlsTime, WORD timeMag,
                             WORD reso)
        : CArticExpFileSmfContPb4(owner, evntNo, notes, fileName, type, start, end, mag, timeMag, reso),
          m_AtkTime(atkTime), m_RlsTime(rlsTime) {}
    CArticExpFileSmfContPbEg& operator=(const CArticExpFileSmfContPbEg& src);

    virtual ULONG GetAtkTime() const { return m_AtkTime; }
    virtual ULONG GetRlsTime() const { return m_RlsTime; }
    virtual void SetAtkTime(ULONG v) { m_AtkTime = v; }
    virtual void SetRlsTime(ULONG v) { m_RlsTime = v; }
    int ConvToWrk() override;

protected:
    virtual int CreWrkSmfContPbEg(CArticWrkBlk* blk, INT64 start, INT64 end, INT64 noteStart, BYTE area);
    virtual int CreWrkSmfContPbEg(BYTE area);
    int PastePb(CArticWrk* wrk, CArticWrkBlk* blk, INT64 origin, INT64 start, INT64 end, CArticWrkEvntList* phrase,
                BYTE flags, BYTE area) override;

private:
    ULONG m_AtkTime = 0;
    ULONG m_RlsTime = 0;
};

// Adds randMag on top of PbEg. Every other value is held by its base classes.
class CArticExpFileSmfContPbEg2 : public CArticExpFileSmfContPbEg {
    VX_DECLARE_CLASS(CArticExpFileSmfContPbEg2)
public:
    CArticExpFileSmfContPbEg2() = default;
    // randMag sits between timeMag and reso in the argument list, yet it is the only value kept
    // here. The arguments on either side of it are passed on to PbEg in a different order, which
    // matters when adding parameters.
    CArticExpFileSmfContPbEg2(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes,
                              const char* fileName, BYTE type, LONG start, LONG end, WORD mag, ULONG atkTime,
                              ULONG rlsTime, WORD timeMag, WORD randMag, WORD reso)
        : CArticExpFileSmfContPbEg(owner, evntNo, notes, fileName, type, start, end, mag, atkTime, rlsTime, timeMag,
                                   reso),
          m_RandMag(randMag) {}
    CArticExpFileSmfContPbEg2& operator=(const CArticExpFileSmfContPbEg2& src);

    virtual WORD GetRandMag() const { return m_RandMag; }
    virtual void SetRandMag(WORD v) { m_RandMag = v; }
    int ConvToWrk() override;

protected:
    virtual int CreWrkSmfContPbEg2(CArticWrkBlk* blk, INT64 start, INT64 end, INT64 noteStart, BYTE area);
    virtual int CreWrkSmfContPbEg2(BYTE area);
    int PastePb(CArticWrk* wrk, CArticWrkBlk* blk, INT64 origin, INT64 start, INT64 end, CArticWrkEvntList* phrase,
                BYTE flags, BYTE area) override;

private:
    // Starts at 0 only when the object is default-constructed. The constructor stores the randMag
    // it is given.
    WORD m_RandMag = 0;
};

// ---------------------------------------------------------------- Free paste

// Every event of a phrase file but its meta events, copied unchanged to a position.
class CArticExpFileSmfFree : public CArticExpFile {
    VX_DECLARE_CLASS(CArticExpFileSmfFree)
public:
    CArticExpFileSmfFree() = default;
    // Unlike the other classes, it takes no note list. The position is held in the owned m_pMeas.
    CArticExpFileSmfFree(CArticExpBlk* owner, ULONG evntNo, const char* fileName, const CArticMeas* meas);
    // Declared because the class owns the object behind m_pMeas.
    ~CArticExpFileSmfFree() override;
    CArticExpFileSmfFree& operator=(const CArticExpFileSmfFree& src);

    // Untouched when there is no position object.
    virtual void GetMeas(ULONG* meas, ULONG* beat, ULONG* tick) const;
    virtual void SetMeas(ULONG meas, ULONG beat, ULONG tick);
    int ConvToWrk() override;

protected:
    virtual int CreWrkSmfFree();

private:
    // Null on default construction. In that state GetMeas writes nothing, so callers that need
    // defined values must set the outputs before calling.
    CArticMeas* m_pMeas = nullptr;  // owned
};
