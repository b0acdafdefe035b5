/*
 * Turns ornament expressions into work-data events: each worker loads SMF phrase files from the
 * library and passes them, with the key, velocity and time of the expression's notes, to a
 * CArticWrkUtil inserter. ConvToWrk clears m_Made, runs its CreWrk* worker and reports any failure
 * through RunOrnament. Most workers go through OpenOne and EachQualifying, which put each note
 * whose ornament was inserted into m_Made. ConvToWrk2 runs afterwards and deletes those notes, so
 * the originals give way to the generated events; it needs ConvToWrk to have filled m_Made first.
 * Tril2 and Turn only report and fail.
 */
#include "engine/expressions/ArticExpFileSmfNote.h"

#include "engine/work/ArticFileIO.h"
#include "engine/work/ArticTicks.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkUtil.h"
#include "platform/MidiNumbers.h"

using articticks::AddTicks;
using articticks::SubTicks;

// Every ornament class below derives directly from CArticExpFileSmfNote, so the shared helpers and
// the m_Made list reach each of them.
VX_IMPLEMENT_CLASS(CArticExpFileSmfNote, CArticExpFile);
VX_IMPLEMENT_CLASS(CArticExpFileSmfNoteTril2, CArticExpFileSmfNote);
VX_IMPLEMENT_CLASS(CArticExpFileSmfNoteTril3, CArticExpFileSmfNote);
VX_IMPLEMENT_CLASS(CArticExpFileSmfNoteTurn, CArticExpFileSmfNote);
VX_IMPLEMENT_CLASS(CArticExpFileSmfNoteTurn2, CArticExpFileSmfNote);
VX_IMPLEMENT_CLASS(CArticExpFileSmfNoteMord2, CArticExpFileSmfNote);
VX_IMPLEMENT_CLASS(CArticExpFileSmfNoteTrml1, CArticExpFileSmfNote);
VX_IMPLEMENT_CLASS(CArticExpFileSmfNoteTrml2, CArticExpFileSmfNote);
VX_IMPLEMENT_CLASS(CArticExpFileSmfNoteGlis1, CArticExpFileSmfNote);
VX_IMPLEMENT_CLASS(CArticExpFileSmfNoteArpg, CArticExpFileSmfNote);

namespace {

// Shared message texts. The first is the generic report of RunOrnament and CheckPhrase, the second
// is OpenOne's detail for a missing phrase file, and the third is the detail of every failing
// inserter.
const char* const kSmfNoteEditFailed = "音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ編集中にｴﾗｰが発生しました。";
const char* const kSmfNoteMissing = "SMFﾗｲﾌﾞﾗﾘが存在しません";
const char* const kSmfNoteBadPhrase = "SMFﾗｲﾌﾞﾗﾘの中に含まれるNote情報に誤りがあります。";

// The phrase's first note start and its note span: 0; 1 for a phrase without notes.
int SmfNoteRange(CArticWrkEvntList* phrase, INT64* start, INT64* length) {
    INT64 end = 0;
    // A non-zero return means no note range was found; length is then left unwritten and the
    // caller fails. For notes spanning 120 to 600, start is 120 and length is 480.
    if (CArticWrkUtil::GetNoteTimeRange(phrase, start, &end)) return 1;
    *length = end - *start;
    return 0;
}

}  // namespace

// ================================================================ Base

CArticExpFileSmfNote::CArticExpFileSmfNote(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes,
                                           const char* fileName, ULONG time, signed char temp, signed char upShift,
                                           signed char downShift)
    : CArticExpFile(owner, evntNo, notes, fileName), m_Time(time), m_Temp(temp), m_UpShift(upShift),
      m_DownShift(downShift) {}

// Copies the base part and the four parameters; m_Made is not in the list and stays with the
// target.
CArticExpFileSmfNote& CArticExpFileSmfNote::operator=(const CArticExpFileSmfNote& src) {
    CArticExpFile::operator=(src);
    m_Time = src.m_Time;
    m_Temp = src.m_Temp;
    m_UpShift = src.m_UpShift;
    m_DownShift = src.m_DownShift;
    return *this;
}

// On a missing file, the worker name goes into the location text and detail names which phrase is
// missing. Callers turn false into 1.
bool CArticExpFileSmfNote::CheckPhrase(const CString& path, const char* worker, const char* detail) {
    if (PhraseExists(path)) return true;
    ReportFileSmf(kSmfNoteEditFailed, CString("ConvToWrk -> ") + worker, detail);
    return false;
}

// The list is nulled first, so a failed load never leaves a stale pointer. The result is 0 only
// when the loader returned 0 and also produced a list.
int CArticExpFileSmfNote::LoadPhrase(CArticFileIO* io, const CString& path, CArticWrkEvntList** list) {
    *list = nullptr;
    return CArticWrkUtil::LoadFileSmf(io, path, list) == 0 && *list ? 0 : 1;
}

// Passes rc through unchanged, so each inserter can return this call directly; only a non-zero
// code is reported.
int CArticExpFileSmfNote::ReportInserter(int rc, const char* content, const char* inserter) {
    if (rc != 0) ReportFileSmf(content, CString("ConvToWrk -> ") + inserter, kSmfNoteBadPhrase);
    return rc;
}

// Needs a note-on whose owner block has work data, since every inserter call reads the block and
// its work from the note. A null event is simply rejected, so callers may pass a list head
// unchecked.
bool CArticExpFileSmfNote::Qualifies(const CArticWrkEvnt* evnt) {
    return evnt && evnt->GetStatus() == midi::kNoteOn && evnt->GetOwner() && evnt->GetOwner()->GetWrk();
}

// Only a missing file is reported here. A missing owner, note list or load failure returns 1
// silently and is left to RunOrnament to report.
int CArticExpFileSmfNote::OpenOne(const char* worker, CArticFileIO* io, CArticWrkEvntList** phrase) {
    if (!GetOwner()) return 1;
    const CString path = GetPathName();
    if (!CheckPhrase(path, worker, kSmfNoteMissing)) return 1;
    if (!GetWrkEvntList()) return 1;
    return LoadPhrase(io, path, phrase);
}

// Tries insert on each qualifying note and keeps going after a failure. It returns the first
// non-zero code, 0 when all succeeded, or 1 when no note qualified. For three notes where the
// second returns 2 and the third 3, it returns 2 and m_Made gets only the first note.
template <class F>
int CArticExpFileSmfNote::EachQualifying(F insert) {
    int first = 0;
    bool tried = false;
    const CArticWrkEvntList* notes = GetWrkEvntList();
    for (POSITION p = notes ? notes->GetHeadPosition() : nullptr; p;) {
        CArticWrkEvnt* note = notes->GetNext(p);
        if (!Qualifies(note)) continue;
        tried = true;
        const int rc = insert(note);
        if (rc == 0)
            m_Made.push_back(note);
        else if (first == 0)
            first = rc;
    }
    // With notes but none qualifying, 1 is returned so an expression that changed nothing counts
    // as failed.
    return tried ? first : 1;
}

// Adds the generic report on top of any specific one the worker already gave, and keeps the code.
int CArticExpFileSmfNote::RunOrnament(int rc, const char* worker) {
    if (rc != 0) ReportFileSmf(kSmfNoteEditFailed, CString("ConvToWrk -> ") + worker);
    return rc;
}

// Phase two: deletes the notes that phase one replaced. It stops at the first failing delete and
// returns that delete's code.
int CArticExpFileSmfNote::ConvToWrk2() {
    if (!GetOwner() || !GetWrkEvntList()) return 1;
    // A failed phase 1 has reported; the notes it made ornaments for go all the same.
    if (m_Made.empty()) return GetError() != 0 ? 0 : 1;
    // With no mid work, every note is skipped and rc stays 0.
    CArticWrk* wrk = GetMidWrk();
    int rc = 0;
    for (CArticWrkEvnt* note : m_Made) {
        // Only the address is compared: a note another expression removed is not read.
        if (!wrk || !wrk->IsEvntPos(note)) continue;
        rc = CArticWrkUtil::DelEvnt(note);
        if (rc != 0) break;
    }
    // Cleared even after a failed delete, so a second call falls into the empty-list branch
    // instead of deleting again.
    m_Made.clear();
    return rc;
}

// ================================================================ Unsupported

CArticExpFileSmfNoteTril2::CArticExpFileSmfNoteTril2(CArticExpBlk* owner, ULONG evntNo,
                                                     const CArticWrkEvntList* notes, const char* frontFileName,
                                                     const char* fileName, const char* backFileName, ULONG time,
                                                     ULONG frontTime, ULONG backTime, BYTE frontType, BYTE type,
                                                     BYTE backType, signed char temp, signed char upShift,
                                                     signed char downShift)
    : CArticExpFileSmfNote(owner, evntNo, notes, fileName, time, temp, upShift, downShift),
      m_FrontFileName(frontFileName ? frontFileName : ""), m_BackFileName(backFileName ? backFileName : ""),
      m_FrontTime(frontTime), m_BackTime(backTime), m_FrontType(frontType), m_Type(type), m_BackType(backType) {}

CArticExpFileSmfNoteTril2& CArticExpFileSmfNoteTril2::operator=(const CArticExpFileSmfNoteTril2& src) {
    CArticExpFileSmfNote::operator=(src);
    m_FrontFileName = src.m_FrontFileName;
    m_BackFileName = src.m_BackFileName;
    m_FrontTime = src.m_FrontTime;
    m_BackTime = src.m_BackTime;
    m_FrontType = src.m_FrontType;
    m_Type = src.m_Type;
    m_BackType = src.m_BackType;
    return *this;
}

// Resolved through the library path on each call; an empty name left by a null constructor
// argument is resolved too.
CString CArticExpFileSmfNoteTril2::GetFrontPathName() const { return CArticUtil::GetLibFullPath(m_FrontFileName); }
CString CArticExpFileSmfNoteTril2::GetBackPathName() const { return CArticUtil::GetLibFullPath(m_BackFileName); }

// Returns 1 every time and inserts nothing; m_Made stays empty, so ConvToWrk2 takes its empty-list
// branch.
int CArticExpFileSmfNoteTril2::ConvToWrk() {
    ReportFileSmf("未対応のため、ﾄﾘﾙ表現を追加することができません。", "ConvToWrk -> CreWrkSmfNoteTril2");
    return 1;
}

CArticExpFileSmfNoteTurn& CArticExpFileSmfNoteTurn::operator=(const CArticExpFileSmfNoteTurn& src) {
    CArticExpFileSmfNote::operator=(src);
    m_Type = src.m_Type;
    return *this;
}

// Returns 1 every time, as Tril2 does, and leaves m_Made empty.
int CArticExpFileSmfNoteTurn::ConvToWrk() {
    ReportFileSmf("未対応のため、ﾀｰﾝ表現を追加することができません。", "ConvToWrk -> CreWrkSmfNoteTurn");
    return 1;
}

// ================================================================ Trill

CArticExpFileSmfNoteTril3::CArticExpFileSmfNoteTril3(CArticExpBlk* owner, ULONG evntNo,
                                                     const CArticWrkEvntList* notes, const char* frontFileName,
                                                     const char* fileName, const char* backFileName, ULONG time,
                                                     ULONG frontTime, ULONG backTime, signed char temp,
                                                     signed char upShift, signed char downShift)
    : CArticExpFileSmfNote(owner, evntNo, notes, fileName, time, temp, upShift, downShift),
      m_FrontFileName(frontFileName ? frontFileName : ""), m_BackFileName(backFileName ? backFileName : ""),
      m_FrontTime(frontTime), m_BackTime(backTime) {}

CArticExpFileSmfNoteTril3& CArticExpFileSmfNoteTril3::operator=(const CArticExpFileSmfNoteTril3& src) {
    CArticExpFileSmfNote::operator=(src);
    m_FrontFileName = src.m_FrontFileName;
    m_BackFileName = src.m_BackFileName;
    m_FrontTime = src.m_FrontTime;
    m_BackTime = src.m_BackTime;
    return *this;
}

CString CArticExpFileSmfNoteTril3::GetFrontPathName() const { return CArticUtil::GetLibFullPath(m_FrontFileName); }
CString CArticExpFileSmfNoteTril3::GetBackPathName() const { return CArticUtil::GetLibFullPath(m_BackFileName); }

// Inserts the front or back grace phrase; part is 0 for the front and 1 for the back at the call
// sites. A length of 0 succeeds with nothing inserted, so a zero front or back time leaves link
// null. A negative length fails.
int CArticExpFileSmfNoteTril3::InsertNoteTril3(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* phrase,
                                               BYTE key, BYTE velo, INT64 start, INT64 length, BYTE part,
                                               CArticWrkEvnt** link) {
    if (!wrk || !blk || !phrase || length < 0) return 1;
    if (length == 0) return 0;
    INT64 from = 0, span = 0;
    if (SmfNoteRange(phrase, &from, &span)) return 1;
    const int rc = CArticWrkUtil::InsNoteTrill(wrk, blk, phrase, key, velo, GetTemp(), GetUpShift(), GetDownShift(),
                                               start, length, from, span, part, link);
    return ReportInserter(rc, "ﾄﾘﾙ前打音またはﾄﾘﾙ後打音の作成時にｴﾗｰが発生しました。", "InsertNoteTril3");
}

// Inserts the trill body joined to the front and back events, with part fixed at 1. Here the
// length must be positive, so a body with no room fails.
int CArticExpFileSmfNoteTril3::InsertNoteTril3(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* phrase,
                                               BYTE key, BYTE velo, INT64 start, INT64 length, CArticWrkEvnt* front,
                                               CArticWrkEvnt* back) {
    if (!wrk || !blk || !phrase || length <= 0) return 1;
    INT64 from = 0, span = 0;
    if (SmfNoteRange(phrase, &from, &span)) return 1;
    CArticWrkEvnt* last = nullptr;
    const int rc = CArticWrkUtil::InsertNoteTrill(wrk, blk, phrase, key, velo, GetTemp(), GetUpShift(),
                                                  GetDownShift(), start, length, from, span, 1, front, back, &last);
    return ReportInserter(rc, "ﾄﾘﾙ本体の作成時にｴﾗｰが発生しました。", "InsertNoteTril3");
}

// All three phrase files must exist. They are checked front, body, back, and only the first
// missing one is reported.
int CArticExpFileSmfNoteTril3::CreWrkSmfNoteTril3() {
    const char* const worker = "CreWrkSmfNoteTril3";
    if (!GetOwner()) return 1;
    const CString frontPath = GetFrontPathName(), bodyPath = GetPathName(), backPath = GetBackPathName();
    if (!CheckPhrase(frontPath, worker, "前打音のSMFﾗｲﾌﾞﾗﾘが存在しません") ||
        !CheckPhrase(bodyPath, worker, "本体のSMFﾗｲﾌﾞﾗﾘが存在しません") ||
        !CheckPhrase(backPath, worker, "後打音のSMFﾗｲﾌﾞﾗﾘが存在しません"))
        return 1;
    if (!GetWrkEvntList()) return 1;
    CArticFileIO frontIo, bodyIo, backIo;
    CArticWrkEvntList *front = nullptr, *body = nullptr, *back = nullptr;
    // The loads are combined with bitwise OR rather than ||, so all three are attempted even after
    // one fails; any failure returns 1.
    const int loaded = LoadPhrase(&frontIo, frontPath, &front) | LoadPhrase(&bodyIo, bodyPath, &body) |
                       LoadPhrase(&backIo, backPath, &back);
    if (loaded != 0) return 1;
    const INT64 time = GetTime();
    // For each note, the front starts at the note and the back ends at note time plus the
    // expression time, with the body filling the gap. With note 960, time 480 and front and back
    // 60 each: the front is at 960 for 60, the back at 1380 for 60, and the body at 1020 for 360.
    return EachQualifying([&](CArticWrkEvnt* note) {
        CArticWrkBlk* blk = note->GetOwner();
        CArticWrk* wrk = blk->GetWrk();
        const BYTE key = note->GetPost1(), velo = note->GetPost2();
        const INT64 t = note->GetTime();
        CArticWrkEvnt *last = nullptr, *first = nullptr;
        // The front's linking event lands in last and the back's in first; both go to the body
        // call so it can join them. A failure stops this note with that code.
        if (int rc = InsertNoteTril3(wrk, blk, front, key, velo, t, m_FrontTime, 0, &last)) return rc;
        if (int rc = InsertNoteTril3(wrk, blk, back, key, velo, SubTicks(AddTicks(t, time), m_BackTime), m_BackTime, 1, &first))
            return rc;
        // With front and back longer than the time, for example 300 and 300 against 480, this
        // gives −120; the body call then fails for this note.
        const INT64 bodyLength = LONG(time - m_FrontTime - m_BackTime);
        return InsertNoteTril3(wrk, blk, body, key, velo, AddTicks(t, m_FrontTime), bodyLength, last, first);
    });
}

int CArticExpFileSmfNoteTril3::ConvToWrk() {
    // Cleared so that a rerun records only the notes of this run, which ConvToWrk2 then deletes.
    m_Made.clear();
    return RunOrnament(CreWrkSmfNoteTril3(), "CreWrkSmfNoteTril3");
}

// ================================================================ Turn, mordent, tremolo

int CArticExpFileSmfNoteTurn2::InsertNoteTurn2(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* phrase, BYTE key,
                                               BYTE velo, INT64 start, INT64 length) {
    // Uses the trill inserter with part 0; the linking event it returns is not used.
    if (!wrk || !blk || !phrase || length <= 0) return 1;
    INT64 from = 0, span = 0;
    if (SmfNoteRange(phrase, &from, &span)) return 1;
    CArticWrkEvnt* out = nullptr;
    const int rc = CArticWrkUtil::InsNoteTrill(wrk, blk, phrase, key, velo, GetTemp(), GetUpShift(), GetDownShift(),
                                               start, length, from, span, 0, &out);
    return ReportInserter(rc, "ﾀｰﾝの作成時にｴﾗｰが発生しました。", "InsertNoteTurn2");
}

// One phrase serves every note. The ornament's length is the expression time, not the note's gate.
int CArticExpFileSmfNoteTurn2::CreWrkSmfNoteTurn2() {
    CArticFileIO io;
    CArticWrkEvntList* phrase = nullptr;
    if (OpenOne("CreWrkSmfNoteTurn2", &io, &phrase)) return 1;
    return EachQualifying([&](CArticWrkEvnt* note) {
        return InsertNoteTurn2(note->GetOwner()->GetWrk(), note->GetOwner(), phrase, note->GetPost1(),
                               note->GetPost2(), note->GetTime(), GetTime());
    });
}

int CArticExpFileSmfNoteTurn2::ConvToWrk() {
    m_Made.clear();
    return RunOrnament(CreWrkSmfNoteTurn2(), "CreWrkSmfNoteTurn2");
}

// Same checks as the turn, but uses the mordent inserter, which takes no part or link.
int CArticExpFileSmfNoteMord2::InsertNoteMord2(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* phrase, BYTE key,
                                               BYTE velo, INT64 start, INT64 length) {
    if (!wrk || !blk || !phrase || length <= 0) return 1;
    INT64 from = 0, span = 0;
    if (SmfNoteRange(phrase, &from, &span)) return 1;
    const int rc = CArticWrkUtil::InsertNoteMord(wrk, blk, phrase, key, velo, GetTemp(), GetUpShift(),
                                                 GetDownShift(), start, length, from, span);
    return ReportInserter(rc, "ﾓﾙﾃﾞﾝﾄの作成時にｴﾗｰが発生しました。", "InsertNoteMord2");
}

int CArticExpFileSmfNoteMord2::CreWrkSmfNoteMord2() {
    CArticFileIO io;
    CArticWrkEvntList* phrase = nullptr;
    if (OpenOne("CreWrkSmfNoteMord2", &io, &phrase)) return 1;
    return EachQualifying([&](CArticWrkEvnt* note) {
        return InsertNoteMord2(note->GetOwner()->GetWrk(), note->GetOwner(), phrase, note->GetPost1(),
                               note->GetPost2(), note->GetTime(), GetTime());
    });
}

int CArticExpFileSmfNoteMord2::ConvToWrk() {
    m_Made.clear();
    return RunOrnament(CreWrkSmfNoteMord2(), "CreWrkSmfNoteMord2");
}

// Copies the base part and the three tremolo settings.
CArticExpFileSmfNoteTrml1& CArticExpFileSmfNoteTrml1::operator=(const CArticExpFileSmfNoteTrml1& src) {
    CArticExpFileSmfNote::operator=(src);
    m_Num = src.m_Num;
    m_RandTime = src.m_RandTime;
    m_RandVelo = src.m_RandVelo;
    return *this;
}

// No phrase note range is read here; the count and the time and velocity randomness are passed
// instead.
int CArticExpFileSmfNoteTrml1::InsertNoteTrml1(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* phrase, BYTE key,
                                               BYTE velo, INT64 start, INT64 length) {
    if (!wrk || !blk || !phrase || length <= 0) return 1;
    const int rc = CArticWrkUtil::InsertNoteTrml(wrk, blk, phrase, key, velo, m_Num, m_RandTime, m_RandVelo, start,
                                                 length);
    return ReportInserter(rc, "ﾄﾚﾓﾛの作成時にｴﾗｰが発生しました。", "InsertNoteTrml1");
}

// Each qualifying note gets a tremolo lasting the expression time and is recorded for deletion on
// success.
int CArticExpFileSmfNoteTrml1::CreWrkSmfNoteTrml1() {
    CArticFileIO io;
    CArticWrkEvntList* phrase = nullptr;
    if (OpenOne("CreWrkSmfNoteTrml1", &io, &phrase)) return 1;
    return EachQualifying([&](CArticWrkEvnt* note) {
        return InsertNoteTrml1(note->GetOwner()->GetWrk(), note->GetOwner(), phrase, note->GetPost1(),
                               note->GetPost2(), note->GetTime(), GetTime());
    });
}

int CArticExpFileSmfNoteTrml1::ConvToWrk() {
    m_Made.clear();
    return RunOrnament(CreWrkSmfNoteTrml1(), "CreWrkSmfNoteTrml1");
}

// ================================================================ Two-chord tremolo

CArticExpFileSmfNoteTrml2::CArticExpFileSmfNoteTrml2(CArticExpBlk* owner, ULONG evntNo,
                                                     const CArticWrkEvntList* notes, const CArticWrkEvntList* notes2,
                                                     const char* fileName, ULONG time, BYTE num, BYTE randTime,
                                                     BYTE randVelo, signed char lowVelo, signed char midVelo)
    : CArticExpFileSmfNote(owner, evntNo, notes, fileName, time, 0, 0, 0), m_Notes2(notes2), m_Num(num),
      m_RandTime(randTime), m_RandVelo(randVelo), m_LowVelo(lowVelo), m_MidVelo(midVelo) {}

// m_Notes2 holds the second chord's list alongside the base class's first one.
CArticExpFileSmfNoteTrml2& CArticExpFileSmfNoteTrml2::operator=(const CArticExpFileSmfNoteTrml2& src) {
    CArticExpFileSmfNote::operator=(src);
    m_Notes2 = src.m_Notes2;
    m_Num = src.m_Num;
    m_RandTime = src.m_RandTime;
    m_RandVelo = src.m_RandVelo;
    m_LowVelo = src.m_LowVelo;
    m_MidVelo = src.m_MidVelo;
    return *this;
}

// Passes both chord lists to the inserter, which builds one tremolo from them starting at start.
int CArticExpFileSmfNoteTrml2::InsertNoteTrml2(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* phrase,
                                               INT64 start, INT64 length) {
    if (!wrk || !blk || !phrase || length <= 0) return 1;
    const int rc = CArticWrkUtil::InsertNoteTrml2(wrk, blk, GetWrkEvntList(), m_Notes2.Get(), phrase, m_Num,
                                                  m_RandTime, m_RandVelo, m_LowVelo, m_MidVelo, start, length);
    return ReportInserter(rc, "ﾄﾚﾓﾛの作成時にｴﾗｰが発生しました。", "InsertNoteTrml2");
}

// Only the head of the first list decides the block and the start. The tremolo is inserted once,
// not once per note.
int CArticExpFileSmfNoteTrml2::CreWrkSmfNoteTrml2() {
    CArticFileIO io;
    CArticWrkEvntList* phrase = nullptr;
    if (OpenOne("CreWrkSmfNoteTrml2", &io, &phrase)) return 1;
    const CArticWrkEvntList* notes = GetWrkEvntList();
    // An empty list yields null, which Qualifies rejects, so the call returns 1.
    CArticWrkEvnt* first = notes->IsEmpty() ? nullptr : notes->GetHead();
    if (!Qualifies(first)) return 1;
    const int rc = InsertNoteTrml2(first->GetOwner()->GetWrk(), first->GetOwner(), phrase, first->GetTime(), GetTime());
    if (rc != 0) return rc;
    // Both chords give way to the tremolo.
    for (const CArticWrkEvntList* list : {notes, static_cast<const CArticWrkEvntList*>(m_Notes2.Get())})
        for (POSITION p = list ? list->GetHeadPosition() : nullptr; p;)
            if (CArticWrkEvnt* e = list->GetNext(p)) m_Made.push_back(e);
    // Every non-null event of both lists is now in m_Made, qualifying or not, so phase two removes
    // both chords whole.
    return 0;
}

int CArticExpFileSmfNoteTrml2::ConvToWrk() {
    m_Made.clear();
    return RunOrnament(CreWrkSmfNoteTrml2(), "CreWrkSmfNoteTrml2");
}

// ================================================================ Glissando, arpeggio

int CArticExpFileSmfNoteGlis1::InsertNoteGlis1(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* phrase, BYTE key,
                                               BYTE velo, BYTE nextKey, INT64 start, INT64 length) {
    // The glide runs from key to nextKey over length ticks, using the phrase's note range.
    if (!wrk || !blk || !phrase || length <= 0) return 1;
    INT64 from = 0, span = 0;
    if (SmfNoteRange(phrase, &from, &span)) return 1;
    const int rc =
        CArticWrkUtil::InsertNoteGlis(wrk, blk, phrase, key, nextKey, velo, start, length, from, span);
    return ReportInserter(rc, "ｸﾞﾘｯｻﾝドの作成時にｴﾗｰが発生しました。", "InsertNoteGlis1");
}

// Walks adjacent pairs, so a list C, E, G gives C→E and E→G. The last note never starts a glide
// and is not recorded, so it survives phase two.
int CArticExpFileSmfNoteGlis1::CreWrkSmfNoteGlis1() {
    CArticFileIO io;
    CArticWrkEvntList* phrase = nullptr;
    if (OpenOne("CreWrkSmfNoteGlis1", &io, &phrase)) return 1;
    const CArticWrkEvntList* notes = GetWrkEvntList();
    int first = 0;
    bool tried = false;
    POSITION p = notes->GetHeadPosition();
    // With one note, p is null after this step, the loop never runs, and the result is 1.
    CArticWrkEvnt* cur = p ? notes->GetNext(p) : nullptr;
    while (p) {
        CArticWrkEvnt* next = notes->GetNext(p);
        // Only the current note must qualify; the next one just needs note-on status to give its
        // key.
        if (Qualifies(cur) && next && next->GetStatus() == midi::kNoteOn) {
            tried = true;
            const int rc = InsertNoteGlis1(cur->GetOwner()->GetWrk(), cur->GetOwner(), phrase, cur->GetPost1(),
                                           cur->GetPost2(), next->GetPost1(), cur->GetTime(), GetTime());
            if (rc == 0)
                m_Made.push_back(cur);
            else if (first == 0)
                first = rc;
        }
        cur = next;
    }
    // Same rule as EachQualifying: the first failure code, 0 on full success, or 1 if no pair was
    // tried.
    return tried ? first : 1;
}

int CArticExpFileSmfNoteGlis1::ConvToWrk() {
    m_Made.clear();
    return RunOrnament(CreWrkSmfNoteGlis1(), "CreWrkSmfNoteGlis1");
}

// The whole note list goes to the inserter, which spreads the phrase across it from start over
// length ticks.
int CArticExpFileSmfNoteArpg::InsertNoteArpg(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvntList* phrase,
                                             INT64 start, INT64 length) {
    if (!wrk || !blk || !phrase || length <= 0 || !GetWrkEvntList()) return 1;
    INT64 from = 0, span = 0;
    if (SmfNoteRange(phrase, &from, &span)) return 1;
    const int rc = CArticWrkUtil::InsertNoteArpg(wrk, blk, GetWrkEvntList(), phrase, start, length, from, span);
    return ReportInserter(rc, "ｱﾙﾍﾟｼﾞｵの作成時にｴﾗｰが発生しました。", "InsertNoteArpg");
}

// Inserts one arpeggio for the whole chord, anchored at its earliest event.
int CArticExpFileSmfNoteArpg::CreWrkSmfNoteArpg() {
    CArticFileIO io;
    CArticWrkEvntList* phrase = nullptr;
    if (OpenOne("CreWrkSmfNoteArpg", &io, &phrase)) return 1;
    const CArticWrkEvntList* notes = GetWrkEvntList();
    CArticWrkEvnt* earliest = nullptr;
    for (POSITION p = notes->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = notes->GetNext(p);
        // Strict less-than keeps the first-listed event among equal times. Any non-null event
        // counts here, note-on or not.
        if (e && (!earliest || e->GetTime() < earliest->GetTime())) earliest = e;
    }
    CArticWrkBlk* blk = earliest ? earliest->GetOwner() : nullptr;
    if (!blk || !blk->GetWrk()) return 1;
    // Starts at the earliest event's time and lasts the expression time.
    const int rc = InsertNoteArpg(blk->GetWrk(), blk, phrase, earliest->GetTime(), GetTime());
    if (rc != 0) return rc;
    // After success every listed event is recorded, so phase two deletes the whole chord.
    for (POSITION p = notes->GetHeadPosition(); p;)
        if (CArticWrkEvnt* e = notes->GetNext(p)) m_Made.push_back(e);
    return 0;
}

// Resets m_Made, then runs the arpeggio worker and reports its failure.
int CArticExpFileSmfNoteArpg::ConvToWrk() {
    m_Made.clear();
    return RunOrnament(CreWrkSmfNoteArpg(), "CreWrkSmfNoteArpg");
}
