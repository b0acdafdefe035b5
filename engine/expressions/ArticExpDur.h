/*
 * Declares the duration and key-shift expressions. A base owns the note list and applies a
 * per-gate rule, four subclasses supply that rule, and a fifth replaces the list walk with a
 * measure span. A separate key base holds the note list for the shift. CArticExpDur::ConvToWrk
 * drives every duration class except DurAll, which overrides it. Each subclass only provides
 * NewGate and the parameters it reads.
 */
#pragma once
// Durations and key shifts: gate times scaled, lengthened, set or cut by the
// beat-unit rule, and notes transposed along their reference chains.
#include "engine/expressions/ArticExpEvnt.h"
#include "engine/expressions/ArticExpNotes.h"
#include "engine/expressions/ArticMeas.h"

class CArticWrkEvnt;

// Base of the gate editors. Its ConvToWrk, DurWrkNote and the floor at 0 are shared, and only
// NewGate varies.
class CArticExpDur : public CArticExpEvnt {
    VX_DECLARE_CLASS(CArticExpDur)
public:
    CArticExpDur() = default;
    CArticExpDur(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes = nullptr);
    CArticExpDur& operator=(const CArticExpDur& src);

    virtual CArticWrkEvntList* GetWrkEvntList() const { return m_Notes.Get(); }
    virtual void SetWrkEvntList(CArticWrkEvntList* list) { m_Notes.Set(list); }
    virtual void ClearEvntList() { m_Notes.Clear(); }
    virtual void CopyEvntList(const CArticWrkEvntList* list) { m_Notes.Copy(list); }
    virtual void DeleteEvntList() { m_Notes.Delete(); }
    int ReLinkWrkEvntList(CArticWrk* wrk) override { return m_Notes.ReLink(wrk); }

    // Phase 1: DurWrkNote on every listed note.
    int ConvToWrk() override;

protected:
    // Sets the note's new gate time: 0; 1 for a missing event.
    virtual int DurWrkNote(CArticWrkEvnt* note);
    // The new gate time of a note of gate g.
    virtual INT64 NewGate(INT64 g) const = 0;
    // The beat-unit rule shared by DurBp and DurAll.
    static INT64 BeatUnitGate(INT64 g, ULONG beatUnit, WORD mag);

private:
    // The listed note events whose gates are edited. DurAll builds it from nullptr and never reads
    // it.
    CArticExpNotes m_Notes;
};

// Holds the note list for the key editors, and finds the first note's block through
// FirstHeldNoteBlk so KeySft can reach the work data.
class CArticExpKey : public CArticExpEvnt {
    VX_DECLARE_CLASS(CArticExpKey)
public:
    CArticExpKey() = default;
    CArticExpKey(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes = nullptr);
    CArticExpKey& operator=(const CArticExpKey& src);

    virtual CArticWrkEvntList* GetWrkEvntList() const { return m_Notes.Get(); }
    virtual void SetWrkEvntList(CArticWrkEvntList* list) { m_Notes.Set(list); }
    // The block of the first listed note the middle work data holds.
    virtual CArticWrkBlk* GetFirstNoteWrkBlk() const;
    virtual void ClearEvntList() { m_Notes.Clear(); }
    virtual void CopyEvntList(const CArticWrkEvntList* list) { m_Notes.Copy(list); }
    virtual void DeleteEvntList() { m_Notes.Delete(); }
    int ReLinkWrkEvntList(CArticWrk* wrk) override { return m_Notes.ReLink(wrk); }

private:
    CArticExpNotes m_Notes;
};

// Scales each gate by Mag percent in 1024ths, so Mag 50 halves it.
class CArticExpDurRel : public CArticExpDur {
    VX_DECLARE_CLASS(CArticExpDurRel)
public:
    CArticExpDurRel() = default;
    CArticExpDurRel(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes, WORD mag);
    CArticExpDurRel& operator=(const CArticExpDurRel& src);
    virtual WORD GetMag() const { return m_Mag; }
    virtual void SetMag(WORD mag) { m_Mag = mag; }

protected:
    INT64 NewGate(INT64 g) const override;

private:
    // A percentage: 100 keeps the gate and 200 doubles it.
    WORD m_Mag = 0;
};

// Adds Add ticks to each gate, and a negative Add shortens it. A result below 0 is stored as 0.
class CArticExpDurRel2 : public CArticExpDur {
    VX_DECLARE_CLASS(CArticExpDurRel2)
public:
    CArticExpDurRel2() = default;
    CArticExpDurRel2(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes, LONG add);
    CArticExpDurRel2& operator=(const CArticExpDurRel2& src);
    virtual LONG GetAdd() const { return m_Add; }
    virtual void SetAdd(LONG add) { m_Add = add; }

protected:
    INT64 NewGate(INT64 g) const override;

private:
    // Signed tick offset given to AddTicks.
    LONG m_Add = 0;
};

// Gives every listed note the same gate, whatever it had before.
class CArticExpDurAbs : public CArticExpDur {
    VX_DECLARE_CLASS(CArticExpDurAbs)
public:
    CArticExpDurAbs() = default;
    CArticExpDurAbs(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes, ULONG dur);
    CArticExpDurAbs& operator=(const CArticExpDurAbs& src);
    virtual ULONG GetDur() const { return m_Dur; }
    virtual void SetDur(ULONG dur) { m_Dur = dur; }

protected:
    INT64 NewGate(INT64 g) const override;

private:
    // The new gate in ticks.
    ULONG m_Dur = 0;
};

// Applies the beat-unit rule to listed notes. Gates longer than BeatUnit lose a share of one beat
// unit, and shorter ones are scaled by Mag percent.
class CArticExpDurBp : public CArticExpDur {
    VX_DECLARE_CLASS(CArticExpDurBp)
public:
    CArticExpDurBp() = default;
    CArticExpDurBp(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, ULONG beatUnit, WORD mag);
    CArticExpDurBp& operator=(const CArticExpDurBp& src);
    virtual WORD GetMag() const { return m_Mag; }
    virtual ULONG GetBeatUnit() const { return m_BeatUnit; }
    virtual void SetBeatUnit(ULONG unit) { m_BeatUnit = unit; }
    virtual void SetMag(WORD mag) { m_Mag = mag; }

protected:
    INT64 NewGate(INT64 g) const override;

private:
    // Ticks of one beat unit. It is the threshold and the amount cut in BeatUnitGate.
    ULONG m_BeatUnit = 0;
    // A percentage; below 100 it shortens and above 100 it lengthens.
    WORD m_Mag = 0;
};

// The beat-unit rule over a measure span instead of a list. The base is built with a null list,
// and ConvToWrk picks the note-ons from middle block 0.
class CArticExpDurAll : public CArticExpDur {
    VX_DECLARE_CLASS(CArticExpDurAll)
public:
    CArticExpDurAll() = default;
    CArticExpDurAll(CArticExpBlk* owner, ULONG evntNo, const CArticMeas* meas, const CArticMeas* endMeas,
                    ULONG beatUnit, WORD mag);
    CArticExpDurAll& operator=(const CArticExpDurAll& src);
    virtual const CArticMeas& GetMeas() const { return m_Meas; }
    virtual const CArticMeas& GetEndMeas() const { return m_EndMeas; }
    virtual ULONG GetBeatUnit() const { return m_BeatUnit; }
    virtual WORD GetMag() const { return m_Mag; }
    virtual void SetMeas(ULONG meas, ULONG beat, ULONG tick) { m_Meas.Set(meas, beat, tick); }
    virtual void SetEndMeas(ULONG meas, ULONG beat, ULONG tick) { m_EndMeas.Set(meas, beat, tick); }
    virtual void SetBeatUnit(ULONG unit) { m_BeatUnit = unit; }
    virtual void SetMag(WORD mag) { m_Mag = mag; }

    // Phase 1: every note-on of middle work block 0 in the span.
    int ConvToWrk() override;

protected:
    INT64 NewGate(INT64 g) const override;

private:
    // The span's start, converted to ticks on each run. Without a pointer at construction it stays
    // default.
    CArticMeas m_Meas;
    // The span's inclusive end, converted the same way as Meas.
    CArticMeas m_EndMeas;
    ULONG m_BeatUnit = 0;
    WORD m_Mag = 0;
};

// Transposes the listed note-ons by Shift, clamps to 0..127, and updates the position records
// along each event's reference chain.
class CArticExpKeySft : public CArticExpKey {
    VX_DECLARE_CLASS(CArticExpKeySft)
public:
    CArticExpKeySft() = default;
    CArticExpKeySft(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, signed char shift);
    CArticExpKeySft& operator=(const CArticExpKeySft& src);
    virtual signed char GetShift() const { return m_Shift; }
    virtual void SetShift(signed char shift) { m_Shift = shift; }

    // Phase 1: transposes the listed note-ons; another listed event is reported.
    int ConvToWrk() override;
    // Store key as the head (tail) key of every record along the event's
    // reference chain: 0; 1 without work data, event or record.
    virtual int SetKeyHead(CArticWrk* wrk, CArticWrkEvnt* note, BYTE key);
    virtual int SetKeyTail(CArticWrk* wrk, CArticWrkEvnt* note, BYTE key);

private:
    // A signed shift in semitones; 0 makes ConvToWrk return at once.
    signed char m_Shift = 0;
};
