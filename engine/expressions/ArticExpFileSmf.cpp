/*
 * Phase-1 pastes of controller and pitch-bend phrases from SMF library files into the middle work
 * data, and a free paste of a whole phrase at a measure position. CArticExpFile turns the file
 * name into a library path and reports through ReportFileSmf. CArticExpFileSmf adds a kind byte
 * and a span given as two measure positions (form 1) or as a start plus a width (form 2). The Cont
 * classes paste once over a measure span of middle block 0 or, through EachNoteSpan and
 * PasteAtNotes, once per listed note.
 */
#include "engine/expressions/ArticExpFileSmf.h"

#include "engine/work/ArticFileIO.h"
#include "engine/work/ArticTicks.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkUtil.h"
#include "platform/File.h"
#include "platform/MidiNumbers.h"

using articticks::AddTicks;

VX_IMPLEMENT_CLASS(CArticExpFile, CArticExpEvnt);
VX_IMPLEMENT_CLASS(CArticExpFileSmf, CArticExpFile);
VX_IMPLEMENT_CLASS(CArticExpFileSmfCont, CArticExpFileSmf);
VX_IMPLEMENT_CLASS(CArticExpFileSmfContCc, CArticExpFileSmfCont);
VX_IMPLEMENT_CLASS(CArticExpFileSmfContPb, CArticExpFileSmfCont);
VX_IMPLEMENT_CLASS(CArticExpFileSmfContCc2, CArticExpFileSmfCont);
VX_IMPLEMENT_CLASS(CArticExpFileSmfContCc3, CArticExpFileSmfCont);
VX_IMPLEMENT_CLASS(CArticExpFileSmfContPb2, CArticExpFileSmfCont);
VX_IMPLEMENT_CLASS(CArticExpFileSmfContPb3, CArticExpFileSmfContPb2);
VX_IMPLEMENT_CLASS(CArticExpFileSmfContPb4, CArticExpFileSmfContPb2);
VX_IMPLEMENT_CLASS(CArticExpFileSmfContPbEg, CArticExpFileSmfContPb4);
VX_IMPLEMENT_CLASS(CArticExpFileSmfContPbEg2, CArticExpFileSmfContPbEg);
VX_IMPLEMENT_CLASS(CArticExpFileSmfFree, CArticExpFile);

namespace {

// The message shown for every failed paste in this file except the free paste.
const char* const kFileSmfEditFailed = "音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ編集中にｴﾗｰが発生しました。";
// Bit of the kind byte. When it is set, the paste routines restore the saved value themselves;
// when it is clear, the bend classes save and restore it here around the next note.
const BYTE kFileSmfPutBack = 0x04;  // the value in force at the span end is put back
// Bit of the kind byte. It changes how the span and the search start are found from the measure
// positions.
const BYTE kFileSmfSnap = 0x01;  // measure positions moved onto nearby notes

// Keeps a tick time from going below the song start: -30 gives 0 and 30 stays 30.
INT64 ClampToZero(INT64 t) { return t > 0 ? t : 0; }

}  // namespace

// ================================================================ Bases

CArticExpFile::CArticExpFile(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, const char* fileName)
    : CArticExpEvnt(owner, evntNo), m_Notes(notes), m_FileName(fileName ? fileName : "") {}

CArticExpFile& CArticExpFile::operator=(const CArticExpFile& src) {
    CArticExpEvnt::operator=(src);
    m_Notes = src.m_Notes;
    m_FileName = src.m_FileName;
    return *this;
}

// The stored name is resolved each time it is asked for, so a changed name takes effect on the
// next paste.
CString CArticExpFile::GetPathName() const { return CArticUtil::GetLibFullPath(m_FileName); }

// Only whether the file exists is checked; reading it is left to LoadFileSmf.
bool CArticExpFile::PhraseExists(const CString& path) { return CFile::GetStatus(path); }

// A message is shown only while no error kind is set.
void CArticExpFile::ReportFileSmf(const char* content, const CString& method, const char* detail) {
    if (GetErrKind() == 0) DispErrMsg(kPhase1Title, content, method, detail);
}

CArticExpFileSmf::CArticExpFileSmf(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes,
                                   const char* fileName, BYTE type, const CArticMeas* meas,
                                   const CArticMeas* endMeas)
    : CArticExpFile(owner, evntNo, notes, fileName), m_Type(type) {
    // Form 1 means the span runs from Meas to EndMeas. FileSmfMeasSpan reads this through
    // GetEvntType.
    SetEvntType(1);
    if (meas) m_Meas = *meas;
    if (endMeas) m_EndMeas = *endMeas;
}

CArticExpFileSmf::CArticExpFileSmf(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes,
                                   const char* fileName, BYTE type, const CArticMeas* meas, ULONG timeW)
    : CArticExpFile(owner, evntNo, notes, fileName), m_Type(type), m_TimeW(timeW) {
    // Form 2 means the span starts at Meas and is TimeW ticks wide; EndMeas keeps its default.
    SetEvntType(2);
    if (meas) m_Meas = *meas;
}

CArticExpFileSmf& CArticExpFileSmf::operator=(const CArticExpFileSmf& src) {
    CArticExpFile::operator=(src);
    m_Type = src.m_Type;
    m_Meas = src.m_Meas;
    m_EndMeas = src.m_EndMeas;
    m_TimeW = src.m_TimeW;
    return *this;
}

// The shared check before each paste: an owner, a block with work data, an event list when
// needList is set, and an existing library file. On success path holds the resolved path.
int CArticExpFileSmfCont::PasteTarget(CArticWrkBlk* blk, bool needList, CString* path) const {
    if (!GetOwner() || !blk || !blk->GetWrk() || (needList && !blk->GetEvntList())) return 1;
    *path = GetPathName();
    return PhraseExists(*path) ? 0 : 1;
}

template <class F>
int CArticExpFileSmfCont::EachNoteSpan(LONG start, LONG end, F block) {
    // Spans are taken relative to each listed note. Example: a note at 960 with Start -120 and End
    // 480 gives S = 840 and E = 1440; a note at 60 with the same values gives S = 0 and E = 540.
    const CArticWrkEvntList* notes = GetWrkEvntList();
    if (!notes || notes->IsEmpty()) return 1;
    bool handled = false;
    for (POSITION p = notes->GetHeadPosition(); p;) {
        CArticWrkEvnt* note = notes->GetNext(p);
        CArticWrkBlk* blk = note ? note->GetOwner() : nullptr;
        if (!blk) continue;
        const INT64 t = note->GetTime();
        const INT64 S = ClampToZero(AddTicks(t, start));
        const INT64 E = AddTicks(t, end);
        // An empty or inverted span stops the whole walk with 1, including the notes after it.
        if (E < 0 || E <= S) return 1;
        // The note stays in its block through its own paste, which removes
        // and places controllers and bends only.
        m_NoteNear = (note->GetStatus() & 0xF0) == midi::kNoteOn ? blk->LinkedPos(note) : nullptr;
        const int rc = block(blk, S, E, t);
        // Cleared after each note, so NoteNear() is null outside a note's paste.
        m_NoteNear = nullptr;
        if (rc) return rc;
        handled = true;
    }
    // At least one listed event with a block must have been pasted; a list of only null or
    // ownerless entries gives 1.
    return handled ? 0 : 1;
}

// Lets each subclass pass its own per-note member function; the area flag is handed to every call
// unchanged.
template <class C>
int CArticExpFileSmfCont::PasteAtNotes(LONG start, LONG end, BYTE area, C* self,
                                       int (C::*worker)(CArticWrkBlk*, INT64, INT64, INT64, BYTE)) {
    return EachNoteSpan(start, end, [&](CArticWrkBlk* blk, INT64 S, INT64 E, INT64 t) {
        return (self->*worker)(blk, S, E, t, area);
    });
}

// worker names the step in the report, for example "ConvToWrk -> CreWrkSmfContCc".
int CArticExpFileSmfCont::RunPaste(int rc, const char* worker) {
    if (rc != 0) ReportFileSmf(kFileSmfEditFailed, CString("ConvToWrk -> ") + worker);
    return rc;
}

// ================================================================ Measure positions

namespace {

// The span of a measure-position paste: 0; the conversion's failure; 1 for another form.
int FileSmfMeasSpan(CArticWrk* wrk, CArticWrkBlk* blk, BYTE form, BYTE type, const CArticMeas& meas,
                    const CArticMeas& endMeas, ULONG timeW, BYTE nearMode, INT64* T, INT64* S, INT64* E) {
    // A copy is passed because GetTime takes a non-const pointer.
    CArticMeas at = meas;
    if (int rc = CArticWrkUtil::GetTime(wrk, 0, &at, T)) return rc;
    *S = *T;
    if (form == 1) {
        // With the snap bit, form 1 covers a single tick. Example: T = 1920 gives E = 1921, and
        // EndMeas is not read.
        if (type & kFileSmfSnap) {
            *E = AddTicks(*T, 1);
            return 0;
        }
        CArticMeas to = endMeas;
        return CArticWrkUtil::GetTime(wrk, 0, &to, E);
    }
    if (form != 2) return 1;
    *E = AddTicks(*T, INT64(timeW));
    // With the snap bit, only the start moves to the nearby note found by nearMode; E stays at T
    // plus TimeW.
    if (type & kFileSmfSnap) {
        INT64 near = *T;
        CArticWrkUtil::GetNearNoteTime(blk, nearMode, &near);
        *S = ClampToZero(near);
    }
    return 0;
}

}  // namespace

CArticExpFileSmfContCc& CArticExpFileSmfContCc::operator=(const CArticExpFileSmfContCc& src) {
    CArticExpFileSmfCont::operator=(src);
    m_ContNo = src.m_ContNo;
    m_Mag = src.m_Mag;
    return *this;
}

// Pastes the controller phrase over the measure span of middle block 0. The block's event list is
// not required here, unlike for bends, and the note search in the span uses mode 1.
int CArticExpFileSmfContCc::CreWrkSmfContCc() {
    if (!GetOwner()) return 1;
    CArticWrkBlk* blk = GetMidWrkBlk(0);
    CString path;
    if (PasteTarget(blk, false, &path)) return 1;
    CArticWrk* wrk = blk->GetWrk();
    INT64 T = 0, S = 0, E = 0;
    if (int rc = FileSmfMeasSpan(wrk, blk, GetEvntType(), GetType(), GetMeas(), GetEndMeas(), GetTimeW(), 1, &T, &S,
                                 &E))
        return rc;
    CArticFileIO io;
    CArticWrkEvntList* phrase = nullptr;
    if (CArticWrkUtil::LoadFileSmf(&io, path, &phrase) != 0) return 1;
    return CArticWrkUtil::CreFileSmfContCc(wrk, blk, S, E, phrase, GetType(), MidiData(m_ContNo), m_Mag);
}

int CArticExpFileSmfContCc::ConvToWrk() { return RunPaste(CreWrkSmfContCc(), "CreWrkSmfContCc"); }

CArticExpFileSmfContPb& CArticExpFileSmfContPb::operator=(const CArticExpFileSmfContPb& src) {
    CArticExpFileSmfCont::operator=(src);
    m_Mag = src.m_Mag;
    return *this;
}

// The bend paste over the measure span needs the event list because the bend level is read from
// it.
int CArticExpFileSmfContPb::CreWrkSmfContPb() {
    if (!GetOwner()) return 1;
    CArticWrkBlk* blk = GetMidWrkBlk(0);
    CString path;
    if (PasteTarget(blk, true, &path)) return 1;
    CArticWrk* wrk = blk->GetWrk();
    INT64 T = 0, S = 0, E = 0;
    if (int rc = FileSmfMeasSpan(wrk, blk, GetEvntType(), GetType(), GetMeas(), GetEndMeas(), GetTimeW(), 0, &T, &S,
                                 &E))
        return rc;
    CArticFileIO io;
    CArticWrkEvntList* phrase = nullptr;
    if (CArticWrkUtil::LoadFileSmf(&io, path, &phrase) != 0) return 1;
    // With the put-back bit the paste routine does everything itself; time magnitude 100 is
    // passed.
    if (GetType() & kFileSmfPutBack)
        return CArticWrkUtil::CreFileSmfContPb(wrk, blk, S, E, phrase, GetType(), m_Mag, 100);
    // The bend the following note had is put back at its start.
    INT64 n = E;
    BYTE mode = 1;
    // Form 1 with the snap bit searches from the span start with mode 11; otherwise the search
    // starts from E with mode 1.
    if (GetEvntType() == 1 && (GetType() & kFileSmfSnap)) {
        n = T;
        mode = 11;
    }
    if (int rc = CArticWrkUtil::GetNearNoteTime(blk, mode, &n)) return rc;
    const INT64 A = ClampToZero(n);
    // The level is read before the paste, because the paste may place bends at or before n.
    const short level = CArticWrkUtil::GetPbLevel(blk->GetEvntList(), n);
    if (int rc = CArticWrkUtil::CreFileSmfContPb(wrk, blk, S, E, phrase, GetType(), m_Mag, 100)) return rc;
    // Bends between A and n are cleared, and the saved level is placed at A, so the note found
    // keeps the bend it had.
    if (int rc = CArticWrkUtil::DelPbTimeArea(blk->GetEvntList(), A, n)) return rc;
    return CArticWrkUtil::CrePbTime(wrk, blk, A, 0, level);
}

int CArticExpFileSmfContPb::ConvToWrk() { return RunPaste(CreWrkSmfContPb(), "CreWrkSmfContPb"); }

// ================================================================ Controllers at the notes

CArticExpFileSmfContCc2::CArticExpFileSmfContCc2(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes,
                                                 const char* fileName, BYTE type, LONG start, LONG end, BYTE contNo,
                                                 WORD mag)
    : CArticExpFileSmfCont(owner, evntNo, notes, fileName, type, nullptr, nullptr), m_Start(start), m_End(end),
      m_ContNo(contNo), m_Mag(mag) {}

CArticExpFileSmfContCc2& CArticExpFileSmfContCc2::operator=(const CArticExpFileSmfContCc2& src) {
    CArticExpFileSmfCont::operator=(src);
    m_Start = src.m_Start;
    m_End = src.m_End;
    m_ContNo = src.m_ContNo;
    m_Mag = src.m_Mag;
    return *this;
}

namespace {

// The controller paste at one note: the value in force at the span end is
// kept, the phrase pasted, the span thinned (reso > 0) and, with the
// put-back bit, the kept value restored at the span end.
// near: where the walks over the block start (the note's place), null for
// the list's ends.
int FileSmfCcAtNote(const CString& path, CArticWrkBlk* blk, INT64 S, INT64 E, INT64 noteStart, BYTE area, BYTE type,
                    BYTE number, WORD mag, bool thin, WORD reso, POSITION near) {
    CArticWrk* wrk = blk->GetWrk();
    CArticFileIO io;
    CArticWrkEvntList* phrase = nullptr;
    if (CArticWrkUtil::LoadFileSmf(&io, path, &phrase) != 0) return 1;
    // The controller value in force at E + 1 is read before the paste so that the put-back below
    // can restore it.
    const BYTE kept = CArticWrkUtil::GetFrontContVal(blk->GetEvntList(), AddTicks(E, 1), number, near);
    int rc = area ? CArticWrkUtil::CreFileSmfContCc2I(wrk, blk, ClampToZero(noteStart), S, E, phrase, type, number, mag,
                                                      near)
                  : CArticWrkUtil::CreFileSmfContCc2(wrk, blk, S, E, phrase, type, number, mag, near);
    // Thinning to reso runs only after a paste that succeeded; Cc3 asks for it and Cc2 does not.
    if (rc == 0 && thin) rc = CArticWrkUtil::ResoContCc(wrk, blk, number, S, E, reso, near);
    if (rc == 0 && (type & kFileSmfPutBack)) {
        // Whatever the paste left for this controller at E is removed, so the kept value is the
        // only event there.
        CArticWrkUtil::DelContCcTime(blk, E, number, near);
        rc = CArticWrkUtil::CreContCcTime(wrk, blk, E, number, kept, near);
    }
    return rc;
}

}  // namespace

int CArticExpFileSmfContCc2::CreWrkSmfContCc2(CArticWrkBlk* blk, INT64 start, INT64 end, INT64 noteStart, BYTE area) {
    CString path;
    if (PasteTarget(blk, false, &path)) return 1;
    // Cc2 pastes without thinning, so reso 0 is passed and not read.
    return FileSmfCcAtNote(path, blk, start, end, noteStart, area, GetType(), MidiData(m_ContNo), m_Mag, false, 0,
                           NoteNear());
}

int CArticExpFileSmfContCc2::CreWrkSmfContCc2(BYTE area) {
    return PasteAtNotes(m_Start, m_End, area, this, &CArticExpFileSmfContCc2::CreWrkSmfContCc2);
}

int CArticExpFileSmfContCc2::ConvToWrk() { return RunPaste(CreWrkSmfContCc2(AreaFlag(m_Start)), "CreWrkSmfContCc2"); }

CArticExpFileSmfContCc3::CArticExpFileSmfContCc3(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes,
                                                 const char* fileName, BYTE type, LONG start, LONG end, BYTE contNo,
                                                 WORD mag, WORD reso)
    : CArticExpFileSmfCont(owner, evntNo, notes, fileName, type, nullptr, nullptr), m_Start(start), m_End(end),
      m_ContNo(contNo), m_Mag(mag), m_Reso(reso) {}

CArticExpFileSmfContCc3& CArticExpFileSmfContCc3::operator=(const CArticExpFileSmfContCc3& src) {
    CArticExpFileSmfCont::operator=(src);
    m_Start = src.m_Start;
    m_End = src.m_End;
    m_ContNo = src.m_ContNo;
    m_Mag = src.m_Mag;
    m_Reso = src.m_Reso;
    return *this;
}

int CArticExpFileSmfContCc3::CreWrkSmfContCc3(CArticWrkBlk* blk, INT64 start, INT64 end, INT64 noteStart, BYTE area) {
    CString path;
    if (PasteTarget(blk, false, &path)) return 1;
    // The same paste as Cc2, with thinning to m_Reso after it.
    return FileSmfCcAtNote(path, blk, start, end, noteStart, area, GetType(), MidiData(m_ContNo), m_Mag, true, m_Reso,
                           NoteNear());
}

int CArticExpFileSmfContCc3::CreWrkSmfContCc3(BYTE area) {
    return PasteAtNotes(m_Start, m_End, area, this, &CArticExpFileSmfContCc3::CreWrkSmfContCc3);
}

int CArticExpFileSmfContCc3::ConvToWrk() { return RunPaste(CreWrkSmfContCc3(AreaFlag(m_Start)), "CreWrkSmfContCc3"); }

// ================================================================ Pitch bend at the notes

CArticExpFileSmfContPb2::CArticExpFileSmfContPb2(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes,
                                                 const char* fileName, BYTE type, LONG start, LONG end, WORD mag)
    : CArticExpFileSmfCont(owner, evntNo, notes, fileName, type, nullptr, nullptr), m_Start(start), m_End(end),
      m_Mag(mag) {}

CArticExpFileSmfContPb2& CArticExpFileSmfContPb2::operator=(const CArticExpFileSmfContPb2& src) {
    CArticExpFileSmfCont::operator=(src);
    m_Start = src.m_Start;
    m_End = src.m_End;
    m_Mag = src.m_Mag;
    return *this;
}

// The base bend paste, with the time magnitude fixed at 100. Pb4, PbEg and PbEg2 each define their
// own PastePb.
int CArticExpFileSmfContPb2::PastePb(CArticWrk* wrk, CArticWrkBlk* blk, INT64 origin, INT64 start, INT64 end,
                                     CArticWrkEvntList* phrase, BYTE flags, BYTE area) {
    return area ? CArticWrkUtil::CreFileSmfContPbI(wrk, blk, origin, start, end, phrase, flags, m_Mag, 100, NoteNear())
                : CArticWrkUtil::CreFileSmfContPb(wrk, blk, start, end, phrase, flags, m_Mag, 100, NoteNear());
}

int CArticExpFileSmfContPb2::CreWrkSmfContPb2(CArticWrkBlk* blk, INT64 start, INT64 end, INT64 noteStart, BYTE area) {
    CString path;
    if (PasteTarget(blk, true, &path)) return 1;
    CArticWrk* wrk = blk->GetWrk();
    const INT64 origin = ClampToZero(noteStart);
    // The put-back bit is tested on the value ResetPbType returns, not on the raw kind byte.
    const BYTE flags = BYTE(CArticWrkUtil::ResetPbType(GetType()));
    CArticFileIO io;
    CArticWrkEvntList* phrase = nullptr;
    if (flags & kFileSmfPutBack) {
        if (CArticWrkUtil::LoadFileSmf(&io, path, &phrase) != 0) return 1;
        return PastePb(wrk, blk, origin, start, end, phrase, flags, area);
    }
    const POSITION near = NoteNear();
    INT64 n = end;
    // The nearby note is searched from the span end, starting at the note's place, and the bend in
    // force there is saved before the paste.
    if (int rc = CArticWrkUtil::GetNearNoteTime2(blk, 1, &n, nullptr, near)) return rc;
    const INT64 A = ClampToZero(n);
    const short level = CArticWrkUtil::GetPbLevel(blk->GetEvntList(), n, near);
    CArticWrkUtil::LoadFileSmf(&io, path, &phrase);
    if (int rc = PastePb(wrk, blk, origin, start, end, phrase, flags, area)) return rc;
    // After the paste, bends from A to n are cleared and the saved level is placed at A.
    if (int rc = CArticWrkUtil::DelPbTimeArea(blk->GetEvntList(), A, n, near)) return rc;
    return CArticWrkUtil::CrePbTime(wrk, blk, A, 0, level, near);
}

// Shared by Pb3, Pb4, PbEg and PbEg2. It is the Pb2 paste with thinning to reso between the paste
// and the put-back.
int CArticExpFileSmfContPb2::PasteThinned(CArticWrkBlk* blk, INT64 start, INT64 end, INT64 noteStart, BYTE area,
                                          WORD reso) {
    CString path;
    if (PasteTarget(blk, true, &path)) return 1;
    CArticWrk* wrk = blk->GetWrk();
    const INT64 origin = ClampToZero(noteStart);
    const BYTE flags = BYTE(CArticWrkUtil::ResetPbType(GetType()));
    CArticFileIO io;
    CArticWrkEvntList* phrase = nullptr;
    const POSITION near = NoteNear();
    if (flags & kFileSmfPutBack) {
        if (CArticWrkUtil::LoadFileSmf(&io, path, &phrase) != 0) return 1;
        // The bend in force at the span end is read before the paste and placed at end again after
        // thinning.
        const short level = CArticWrkUtil::GetPbLevel(blk->GetEvntList(), end, near);
        if (int rc = PastePb(wrk, blk, origin, start, end, phrase, flags, area)) return rc;
        if (int rc = CArticWrkUtil::ResoContPb(wrk, blk, start, end, reso, near)) return rc;
        return CArticWrkUtil::CrePbTime(wrk, blk, end, 0, level, near);
    }
    INT64 n = end;
    int found = 0;
    if (int rc = CArticWrkUtil::GetNearNoteTime2(blk, 1, &n, &found, near)) return rc;
    const INT64 A = ClampToZero(n);
    const short level = CArticWrkUtil::GetPbLevel(blk->GetEvntList(), n, near);
    CArticWrkUtil::LoadFileSmf(&io, path, &phrase);
    if (int rc = PastePb(wrk, blk, origin, start, end, phrase, flags, area)) return rc;
    if (int rc = CArticWrkUtil::ResoContPb(wrk, blk, start, end, reso, near)) return rc;
    if (int rc = CArticWrkUtil::DelPbTimeArea(blk->GetEvntList(), A, n, near)) return rc;
    // The saved level is placed again only when the search reports found == 1. Otherwise the range
    // A..n stays cleared and 0 is returned.
    return found == 1 ? CArticWrkUtil::CrePbTime(wrk, blk, A, 0, level, near) : 0;
}

int CArticExpFileSmfContPb2::CreWrkSmfContPb2(BYTE area) {
    return PasteAtNotes(m_Start, m_End, area, this, &CArticExpFileSmfContPb2::CreWrkSmfContPb2);
}

int CArticExpFileSmfContPb2::ConvToWrk() { return RunPaste(CreWrkSmfContPb2(AreaFlag(m_Start)), "CreWrkSmfContPb2"); }

CArticExpFileSmfContPb3& CArticExpFileSmfContPb3::operator=(const CArticExpFileSmfContPb3& src) {
    CArticExpFileSmfContPb2::operator=(src);
    m_Reso = src.m_Reso;
    return *this;
}

// Pb3 keeps Pb2's bend paste and adds thinning to m_Reso.
int CArticExpFileSmfContPb3::CreWrkSmfContPb3(CArticWrkBlk* blk, INT64 start, INT64 end, INT64 noteStart, BYTE area) {
    return PasteThinned(blk, start, end, noteStart, area, m_Reso);
}

int CArticExpFileSmfContPb3::CreWrkSmfContPb3(BYTE area) {
    return PasteAtNotes(GetStart(), GetEnd(), area, this, &CArticExpFileSmfContPb3::CreWrkSmfContPb3);
}

int CArticExpFileSmfContPb3::ConvToWrk() {
    return RunPaste(CreWrkSmfContPb3(AreaFlag(GetStart())), "CreWrkSmfContPb3");
}

CArticExpFileSmfContPb4& CArticExpFileSmfContPb4::operator=(const CArticExpFileSmfContPb4& src) {
    CArticExpFileSmfContPb2::operator=(src);
    m_TimeMag = src.m_TimeMag;
    m_Reso = src.m_Reso;
    return *this;
}

int CArticExpFileSmfContPb4::PastePb(CArticWrk* wrk, CArticWrkBlk* blk, INT64 origin, INT64 start, INT64 end,
                                     CArticWrkEvntList* phrase, BYTE flags, BYTE area) {
    // Same as the Pb2 paste, except that the time magnitude is m_TimeMag and not 100.
    return area ? CArticWrkUtil::CreFileSmfContPbI(wrk, blk, origin, start, end, phrase, flags, GetMag(), m_TimeMag,
                                                   NoteNear())
                : CArticWrkUtil::CreFileSmfContPb(wrk, blk, start, end, phrase, flags, GetMag(), m_TimeMag,
                                                  NoteNear());
}

int CArticExpFileSmfContPb4::CreWrkSmfContPb4(CArticWrkBlk* blk, INT64 start, INT64 end, INT64 noteStart, BYTE area) {
    return PasteThinned(blk, start, end, noteStart, area, m_Reso);
}

int CArticExpFileSmfContPb4::CreWrkSmfContPb4(BYTE area) {
    return PasteAtNotes(GetStart(), GetEnd(), area, this, &CArticExpFileSmfContPb4::CreWrkSmfContPb4);
}

int CArticExpFileSmfContPb4::ConvToWrk() {
    return RunPaste(CreWrkSmfContPb4(AreaFlag(GetStart())), "CreWrkSmfContPb4");
}

CArticExpFileSmfContPbEg& CArticExpFileSmfContPbEg::operator=(const CArticExpFileSmfContPbEg& src) {
    CArticExpFileSmfContPb4::operator=(src);
    m_AtkTime = src.m_AtkTime;
    m_RlsTime = src.m_RlsTime;
    return *this;
}

int CArticExpFileSmfContPbEg::PastePb(CArticWrk* wrk, CArticWrkBlk* blk, INT64 origin, INT64 start, INT64 end,
                                      CArticWrkEvntList* phrase, BYTE flags, BYTE area) {
    // The envelope forms also pass the attack and release times, along with Mag and TimeMag.
    return area ? CArticWrkUtil::CreFileSmfContPbEgI(wrk, blk, origin, start, end, phrase, flags, m_AtkTime,
                                                     m_RlsTime, GetMag(), GetTimeMag(), NoteNear())
                : CArticWrkUtil::CreFileSmfContPbEg(wrk, blk, start, end, phrase, flags, m_AtkTime, m_RlsTime,
                                                    GetMag(), GetTimeMag(), NoteNear());
}

int CArticExpFileSmfContPbEg::CreWrkSmfContPbEg(CArticWrkBlk* blk, INT64 start, INT64 end, INT64 noteStart,
                                                BYTE area) {
    return PasteThinned(blk, start, end, noteStart, area, GetReso());
}

int CArticExpFileSmfContPbEg::CreWrkSmfContPbEg(BYTE area) {
    return PasteAtNotes(GetStart(), GetEnd(), area, this, &CArticExpFileSmfContPbEg::CreWrkSmfContPbEg);
}

int CArticExpFileSmfContPbEg::ConvToWrk() {
    return RunPaste(CreWrkSmfContPbEg(AreaFlag(GetStart())), "CreWrkSmfContPbEg");
}

CArticExpFileSmfContPbEg2& CArticExpFileSmfContPbEg2::operator=(const CArticExpFileSmfContPbEg2& src) {
    CArticExpFileSmfContPbEg::operator=(src);
    m_RandMag = src.m_RandMag;
    return *this;
}

int CArticExpFileSmfContPbEg2::PastePb(CArticWrk* wrk, CArticWrkBlk* blk, INT64 origin, INT64 start, INT64 end,
                                       CArticWrkEvntList* phrase, BYTE flags, BYTE area) {
    // Adds the random magnitude m_RandMag to the envelope paste.
    return area ? CArticWrkUtil::CreFileSmfContPbEg2I(wrk, blk, origin, start, end, phrase, flags, GetAtkTime(),
                                                      GetRlsTime(), GetMag(), m_RandMag, GetTimeMag(), NoteNear())
                : CArticWrkUtil::CreFileSmfContPbEg2(wrk, blk, start, end, phrase, flags, GetAtkTime(), GetRlsTime(),
                                                     GetMag(), m_RandMag, GetTimeMag(), NoteNear());
}

int CArticExpFileSmfContPbEg2::CreWrkSmfContPbEg2(CArticWrkBlk* blk, INT64 start, INT64 end, INT64 noteStart,
                                                  BYTE area) {
    return PasteThinned(blk, start, end, noteStart, area, GetReso());
}

int CArticExpFileSmfContPbEg2::CreWrkSmfContPbEg2(BYTE area) {
    return PasteAtNotes(GetStart(), GetEnd(), area, this, &CArticExpFileSmfContPbEg2::CreWrkSmfContPbEg2);
}

int CArticExpFileSmfContPbEg2::ConvToWrk() {
    return RunPaste(CreWrkSmfContPbEg2(AreaFlag(GetStart())), "CreWrkSmfContPbEg2");
}

// ================================================================ Free paste

CArticExpFileSmfFree::CArticExpFileSmfFree(CArticExpBlk* owner, ULONG evntNo, const char* fileName,
                                           const CArticMeas* meas)
    : CArticExpFile(owner, evntNo, nullptr, fileName), m_pMeas(new CArticMeas(1, 1, 0)) {
    if (meas) *m_pMeas = *meas;
}

CArticExpFileSmfFree::~CArticExpFileSmfFree() { delete m_pMeas; }

// A source with no measure leaves this object's own measure as it is.
CArticExpFileSmfFree& CArticExpFileSmfFree::operator=(const CArticExpFileSmfFree& src) {
    CArticExpFile::operator=(src);
    if (src.m_pMeas) {
        if (!m_pMeas) m_pMeas = new CArticMeas;
        *m_pMeas = *src.m_pMeas;
    }
    return *this;
}

// Without a measure, the out values are not written.
void CArticExpFileSmfFree::GetMeas(ULONG* meas, ULONG* beat, ULONG* tick) const {
    if (m_pMeas) m_pMeas->Get(meas, beat, tick);
}

void CArticExpFileSmfFree::SetMeas(ULONG meas, ULONG beat, ULONG tick) {
    if (m_pMeas) m_pMeas->Set(meas, beat, tick);
}

int CArticExpFileSmfFree::CreWrkSmfFree() {
    if (!GetOwner()) return 1;
    CArticWrkBlk* blk = GetMidWrkBlk(0);
    const CString path = GetPathName();
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    // Each missing piece is shown as the same missing-library detail, and 1 is returned.
    if (!blk || !wrk || !m_pMeas || !PhraseExists(path)) {
        ReportFileSmf(kFileSmfEditFailed, "ConvToWrk -> CreWrkSmfFree", "SMFﾗｲﾌﾞﾗﾘが存在しません");
        return 1;
    }
    CArticFileIO io;
    CArticWrkEvntList* phrase = nullptr;
    if (CArticWrkUtil::LoadFileSmf(&io, path, &phrase) != 0) return 1;
    INT64 T = 0;
    if (int rc = CArticWrkUtil::GetTime(wrk, 0, m_pMeas, &T)) return rc;
    // The whole phrase is stored starting at the measure's tick T in middle block 0, with no span
    // or note search.
    return CArticWrkUtil::StoreEvntList(wrk, blk, phrase, T);
}

int CArticExpFileSmfFree::ConvToWrk() {
    const int rc = CreWrkSmfFree();
    // The message is shown only while no error kind is set, so a report made inside CreWrkSmfFree
    // can make this one drop out.
    if (rc != 0) ReportFileSmf("SMFを読込んでｲﾍﾞﾝﾄを挿入する際にｴﾗｰが発生した。", "ConvToWrk -> CreWrkSmfFree");
    return rc;
}
