/*
 * Builds extra layer work blocks that repeat existing notes with other voices. Each ConvToWrk
 * takes the expression's note-on events and finds or creates a target block beside each note's own
 * block. It writes a voice event on that target when the voice differs, then adds notes there. The
 * bow classes cut each source note's gate into strokes of m_DevSize ticks. The note classes lay
 * one fixed key, velocity and duration at an offset from each note, and the second note class
 * edits paired events from a second list instead of creating new ones.
 */
#include "engine/expressions/ArticExpLayer.h"

#include "services/ArticPasn.h"
#include "services/ArticPasnData.h"
#include "engine/work/ArticTicks.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkUtil.h"
#include "platform/MidiNumbers.h"

using articticks::AddTicks;

VX_IMPLEMENT_CLASS(CArticExpLayer, CArticExpEvnt);
VX_IMPLEMENT_CLASS(CArticExpLayerBow1, CArticExpLayer);
VX_IMPLEMENT_CLASS(CArticExpLayerBow2, CArticExpLayer);
VX_IMPLEMENT_CLASS(CArticExpLayerNote1, CArticExpLayer);
VX_IMPLEMENT_CLASS(CArticExpLayerNote2, CArticExpLayerNote1);

namespace {

const char* const kLayerAddFailed = "指定したﾌﾞﾛｯｸにNoteｲﾍﾞﾝﾄを追加する際にｴﾗｰが発生した。";
const char* const kLayerNoPart = "新しい音源ﾊﾟｰﾄを確保できません。";

// Formats n as plain unsigned decimal, used both in block names and in error details.
CString LayerNumber(ULONG n) {
    CString text;
    text.Format("%u", unsigned(n));
    return text;
}

}  // namespace

// ================================================================ Base

CArticExpLayer::CArticExpLayer(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes)
    : CArticExpEvnt(owner, evntNo), m_Notes(notes) {}

CArticExpLayer& CArticExpLayer::operator=(const CArticExpLayer& src) {
    CArticExpEvnt::operator=(src);
    m_Notes = src.m_Notes;
    return *this;
}

// Walks from this expression's pasn data to its owner and then to the record kept for key; any
// null link along the way, including a null key, yields nullptr instead of a block.
CArticWrkBlk* CArticExpLayer::GetMidWrkBlk2(CArticWrkBlk* key, ULONG n) const {
    CArticPasnData* data = GetPasnData();
    CArticPasn* pasn = data ? data->GetOwner() : nullptr;
    CArticPasnData* record = pasn && key ? pasn->Get(key) : nullptr;
    return record ? record->Get(n) : nullptr;
}

// Uses the same lookup as GetMidWrkBlk2; when no record exists for key the store is silently
// dropped, so callers cannot tell it failed.
void CArticExpLayer::SetMidWrkBlk2(CArticWrkBlk* key, ULONG n, CArticWrkBlk* blk) {
    CArticPasnData* data = GetPasnData();
    CArticPasn* pasn = data ? data->GetOwner() : nullptr;
    if (CArticPasnData* record = pasn && key ? pasn->Get(key) : nullptr) record->Set(n, blk);
}

// Returns nullptr unless where already has a pasn record, so a block is never created that could
// not be registered; on success the block is stored in slot n of where's record, where the next
// GetMidWrkBlk2 call finds it.
CArticWrkBlk* CArticExpLayer::NewMidWrkBlk2(ULONG n, BYTE kind, CArticWrkBlk* where) {
    CArticPasnData* data = GetPasnData();
    CArticPasn* pasn = data ? data->GetOwner() : nullptr;
    if (!pasn || !where || !pasn->Get(where)) return nullptr;
    CArticWrkBlk* blk = NewWrkBlk(kind, where);
    if (blk) SetMidWrkBlk2(where, n, blk);
    return blk;
}

// Returns 0 without adding anything when the layer already has this voice at t, so repeated notes
// on one voice add only one voice event. Otherwise a nonzero CreateWrkEvnt code is passed through,
// a null event yields 1, and the final result comes from SetCondPos.
int CArticExpLayer::PutLayerVoice(CArticWrk* wrk, CArticWrkBlk* layer, INT64 t, BYTE msb, BYTE lsb, BYTE program) {
    BYTE curMsb = 0, curLsb = 0, curProgram = 0;
    CArticWrkUtil::GetVoice(layer, t, &curMsb, &curLsb, &curProgram);
    if (curMsb == msb && curLsb == lsb && curProgram == program) return 0;
    CArticWrkEvnt* e = nullptr;
    if (int rc = CArticWrkUtil::CreateWrkEvnt(wrk, layer, &e)) return rc;
    if (!e) return 1;
    e->SetStatus(midi::kPackedVoice);
    // The voice event is placed five ticks before t and clamped at zero: t = 100 gives 95, t = 3
    // gives 0.
    e->SetTime(t < 5 ? 0 : t - 5, 1);
    e->SetPost1(msb);
    e->SetPost2(lsb);
    e->SetPost3(program);
    // Sorted into the layer's event order before being flagged as created and positioned.
    layer->Sort(e, 1);
    e->SetCreate(1);
    return layer->SetCondPos(e);
}

// Outputs are cleared first, so on any failure the caller sees three nulls and a return of 1.
int CArticExpLayer::FindLayerBlk(CArticWrkEvnt* note, BYTE type, BYTE layer, CArticWrk** wrk, CArticWrkBlk** source,
                                 CArticWrkBlk** target) {
    *wrk = nullptr;
    *source = *target = nullptr;
    // A null note or a tg-need below 2 is refused before any block is looked up or made.
    if (!note || GetTgNeed() < 2) {
        if (GetErrKind() == 0) DispErrMsg(kPhase1Title, kLayerAddFailed, "GetLayerWrkBlk", "");
        return 1;
    }
    CArticWrkBlk* src = note->GetOwner();
    CArticWrkBlk* blk = nullptr;
    // Bit 0 of type picks the layout: clear gives each source block its own layer block in slot
    // layer+1; set shares one common block per layer number across all sources.
    if (src && (type & 1) == 0) {
        blk = GetMidWrkBlk2(src, ULONG(layer) + 1);
        // A new per-source block is named after its source, e.g. source "Vn" with layer 0 becomes
        // "Vn-L1".
        if (!blk && (blk = NewMidWrkBlk2(ULONG(layer) + 1, 0, src)))
            blk->SetBlkName(src->GetBlkName() + "-L" + LayerNumber(ULONG(layer) + 1));
    } else if (src) {
        blk = GetMidCommonWrkBlk(layer);
        if (blk) {
            // An existing common block only records this source; a newly made one is named "L"
            // plus the layer number with no +1 offset, e.g. layer 2 gives "L2".
            EntryMidCommonWrkBlk(layer, src);
        } else if ((blk = NewMidCommonWrkBlk(layer, 0, src))) {
            blk->SetBlkName("L" + LayerNumber(layer));
        }
    }
    if (!src || !blk) {
        if (GetErrKind() == 0)
            DispErrMsg(kPhase1Title, kLayerNoPart, "GetLayerWrkBlk",
                       "ﾚｲﾔｰ・ﾀｲﾌﾟ = " + LayerNumber(type & 1) + "  ﾚｲﾔｰ番号 = " + LayerNumber(layer));
        return 1;
    }
    *wrk = src->GetWrk();
    *source = src;
    *target = blk;
    return 0;
}

// Shared by both bow classes: blocks picks source and target for each note and voice sets the
// target's voice at the note's start, so the two classes differ only in how blocks are chosen.
template <class B, class V>
int CArticExpLayer::BowNotes(WORD devSize, B blocks, V voice) {
    const CArticWrkEvntList* notes = GetWrkEvntList();
    int rc = 1;
    for (POSITION p = notes ? notes->GetHeadPosition() : nullptr; p;) {
        CArticWrkEvnt* note = notes->GetNext(p);
        // Only note-on events are cut; other events, nulls and notes whose blocks cannot be found
        // are skipped without failing the run.
        if (!note || note->GetStatus() != midi::kNoteOn) continue;
        CArticWrk* wrk = nullptr;
        CArticWrkBlk *source = nullptr, *layer = nullptr;
        if (blocks(note, &wrk, &source, &layer) != 0) continue;
        const INT64 s = note->GetTime();
        // A negative gate counts as zero, which still sets the voice but cuts no notes.
        const INT64 g = note->GetGateTime() > 0 ? note->GetGateTime() : 0;
        // The gate splits into n full strokes and a remainder: gate 250 with devSize 100 gives
        // strokes at s and s+100 of 100 ticks each, then one of 50 at s+200.
        const INT64 n = g / devSize, r = g % devSize;
        rc = voice(wrk, s, source, layer);
        for (INT64 i = 0; i < n && rc == 0; ++i)
            rc = CArticWrkUtil::CreNoteTime(wrk, layer, AddTicks(s, i * devSize), note->GetPost1(), note->GetPost2(), devSize);
        if (rc == 0 && r > 0)
            rc = CArticWrkUtil::CreNoteTime(wrk, layer, AddTicks(s, n * devSize), note->GetPost1(), note->GetPost2(), r);
        if (rc != 0) return rc;
    }
    // Any failure returns at once, so reaching here leaves rc at 0 if at least one note was laid
    // out and at its initial 1 if none was.
    return rc;
}

// Passes rc through unchanged, showing the add-failed message only for a nonzero code.
int CArticExpLayer::ReportLayer(int rc) {
    if (rc != 0 && GetErrKind() == 0) DispErrMsg(kPhase1Title, kLayerAddFailed, "ConvToWrk", "");
    return rc;
}

int CArticExpLayer::RefuseDevSize() {
    if (GetErrKind() == 0) DispErrMsg(kPhase1Title, kLayerAddFailed, "ConvToWrk", "DevSize = 0");
    return 1;
}

// ================================================================ Bows

CArticExpLayerBow1::CArticExpLayerBow1(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, BYTE type,
                                       WORD devSize)
    : CArticExpLayer(owner, evntNo, notes), m_Type(type), m_DevSize(devSize) {
    // ConvToWrk refuses a tg-need of 1 or less, so it is set to 2 here to let conversion proceed.
    SetTgNeed(2);
}

CArticExpLayerBow1& CArticExpLayerBow1::operator=(const CArticExpLayerBow1& src) {
    CArticExpLayer::operator=(src);
    m_Type = src.m_Type;
    m_DevSize = src.m_DevSize;
    return *this;
}

// Copies the voice the source block has at t onto the layer, so each stroke takes the source's
// current voice.
int CArticExpLayerBow1::SetLayerVoice(CArticWrk* wrk, INT64 t, CArticWrkBlk* source, CArticWrkBlk* layer) {
    BYTE msb = 0, lsb = 0, program = 0;
    CArticWrkUtil::GetVoice(source, t, &msb, &lsb, &program);
    return PutLayerVoice(wrk, layer, t, msb, lsb, program);
}

// Every note goes to the one layer given, whichever block the note came from; the blocks callback
// ignores its note.
int CArticExpLayerBow1::CreLayerBow1(CArticWrk* wrk, CArticWrkBlk* source, CArticWrkBlk* layer) {
    if (!wrk || !layer || !GetWrkEvntList()) return 1;
    return BowNotes(
        m_DevSize,
        [&](CArticWrkEvnt*, CArticWrk** w, CArticWrkBlk** s, CArticWrkBlk** l) {
            *w = wrk;
            *s = source;
            *l = layer;
            return 0;
        },
        [&](CArticWrk* w, INT64 t, CArticWrkBlk* s, CArticWrkBlk* l) { return SetLayerVoice(w, t, s, l); });
}

int CArticExpLayerBow1::ConvToWrk() {
    if (!GetWrkEvntList() || GetTgNeed() <= 1) return ReportLayer(1);
    // Refused before anything is made: a stroke of no length cuts no note.
    if (m_DevSize == 0) return RefuseDevSize();
    // Slot 0 is taken as the source and slot 1 as the layer; a missing layer is made next to the
    // source, and without a source none can be made.
    CArticWrkBlk* source = GetMidWrkBlk(0);
    CArticWrkBlk* layer = GetMidWrkBlk(1);
    if (source && !layer) layer = NewMidWrkBlk(1, 0, source);
    if (!layer) {
        if (GetErrKind() == 0) DispErrMsg(kPhase1Title, kLayerNoPart, "ConvToWrk", "ﾊﾟｰﾄｱｻｲﾝ = 1");
        return 1;
    }
    CArticWrk* wrk = layer->GetWrk();
    return ReportLayer(wrk ? CreLayerBow1(wrk, source, layer) : 1);
}

CArticExpLayerBow2::CArticExpLayerBow2(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, BYTE type,
                                       BYTE layer, WORD devSize)
    : CArticExpLayer(owner, evntNo, notes), m_Type(type), m_Layer(layer), m_DevSize(devSize) {
    SetTgNeed(2);
}

CArticExpLayerBow2& CArticExpLayerBow2::operator=(const CArticExpLayerBow2& src) {
    CArticExpLayer::operator=(src);
    m_Type = src.m_Type;
    m_Layer = src.m_Layer;
    m_DevSize = src.m_DevSize;
    return *this;
}

// Chooses per note through FindLayerBlk, so notes from different source blocks go to different
// layer blocks.
int CArticExpLayerBow2::GetLayerWrkBlk(CArticWrkEvnt* note, CArticWrk** wrk, CArticWrkBlk** source,
                                       CArticWrkBlk** layer) {
    return FindLayerBlk(note, m_Type, m_Layer, wrk, source, layer);
}

int CArticExpLayerBow2::SetLayerVoice(CArticWrk* wrk, INT64 t, CArticWrkBlk* source, CArticWrkBlk* layer) {
    BYTE msb = 0, lsb = 0, program = 0;
    CArticWrkUtil::GetVoice(source, t, &msb, &lsb, &program);
    return PutLayerVoice(wrk, layer, t, msb, lsb, program);
}

int CArticExpLayerBow2::CreLayerBow2() {
    if (!GetWrkEvntList()) return 1;
    return BowNotes(
        m_DevSize,
        [&](CArticWrkEvnt* note, CArticWrk** w, CArticWrkBlk** s, CArticWrkBlk** l) {
            return GetLayerWrkBlk(note, w, s, l);
        },
        [&](CArticWrk* w, INT64 t, CArticWrkBlk* s, CArticWrkBlk* l) { return SetLayerVoice(w, t, s, l); });
}

int CArticExpLayerBow2::ConvToWrk() {
    if (!GetWrkEvntList()) return ReportLayer(1);
    // A zero m_DevSize is refused before any block is looked up.
    if (m_DevSize == 0) return RefuseDevSize();
    return ReportLayer(CreLayerBow2());
}

// ================================================================ Notes

CArticExpLayerNote1::CArticExpLayerNote1(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, BYTE type,
                                         BYTE layer, LONG time, ULONG dur, BYTE key, BYTE velo, BYTE bselMsb,
                                         BYTE bselLsb, BYTE proNo)
    : CArticExpLayer(owner, evntNo, notes), m_Type(type), m_Layer(layer), m_Time(time), m_Dur(dur), m_Key(key),
      m_Velo(velo), m_BSelMSB(bselMsb), m_BSelLSB(bselLsb), m_ProNo(proNo) {
    SetTgNeed(2);
}

CArticExpLayerNote1& CArticExpLayerNote1::operator=(const CArticExpLayerNote1& src) {
    CArticExpLayer::operator=(src);
    m_Type = src.m_Type;
    m_Layer = src.m_Layer;
    m_Time = src.m_Time;
    m_Dur = src.m_Dur;
    m_Key = src.m_Key;
    m_Velo = src.m_Velo;
    m_BSelMSB = src.m_BSelMSB;
    m_BSelLSB = src.m_BSelLSB;
    m_ProNo = src.m_ProNo;
    return *this;
}

int CArticExpLayerNote1::GetLayerWrkBlk(CArticWrkEvnt* note, CArticWrk** wrk, CArticWrkBlk** source,
                                        CArticWrkBlk** layer) {
    return FindLayerBlk(note, m_Type, m_Layer, wrk, source, layer);
}

// Unlike the bow classes, the voice comes from the stored bank select MSB, LSB and program, passed
// through MidiData, not from the source block.
int CArticExpLayerNote1::SetLayerVoice(CArticWrk* wrk, INT64 t, CArticWrkBlk* layer) {
    return PutLayerVoice(wrk, layer, t, MidiData(m_BSelMSB), MidiData(m_BSelLSB), MidiData(m_ProNo));
}

int CArticExpLayerNote1::CreLayerNote1() {
    const CArticWrkEvntList* notes = GetWrkEvntList();
    int rc = 1;
    for (POSITION p = notes ? notes->GetHeadPosition() : nullptr; p;) {
        CArticWrkEvnt* note = notes->GetNext(p);
        // rc is reset for each entry, so the result is 0 only when the last entry was laid out; a
        // skipped final entry leaves 1.
        rc = 1;
        CArticWrk* wrk = nullptr;
        CArticWrkBlk *source = nullptr, *layer = nullptr;
        // The block lookup runs before the status check, so non-note-on events still go through
        // FindLayerBlk and may create a layer block.
        if (GetLayerWrkBlk(note, &wrk, &source, &layer) != 0 || note->GetStatus() != midi::kNoteOn) continue;
        // The note is moved by m_Time and clamped at zero: a note at 10 with m_Time -30 lands at
        // 0.
        const INT64 t = std::max<INT64>(0, AddTicks(note->GetTime(), m_Time));
        rc = SetLayerVoice(wrk, t, layer);
        // A zero m_Dur sets only the voice and adds no note.
        if (rc == 0 && m_Dur > 0) rc = CArticWrkUtil::CreNoteTime(wrk, layer, t, MidiData(m_Key), MidiData(m_Velo), INT64(m_Dur));
        if (rc != 0) return rc;
    }
    return rc;
}

int CArticExpLayerNote1::ConvToWrk() {
    if (!GetWrkEvntList()) return ReportLayer(1);
    return ReportLayer(CreLayerNote1());
}

CArticExpLayerNote2::CArticExpLayerNote2(CArticExpBlk* owner, ULONG evntNo, const CArticWrkEvntList* notes, BYTE type,
                                         BYTE layer, LONG time, ULONG dur, BYTE key, BYTE velo, BYTE bselMsb,
                                         BYTE bselLsb, BYTE proNo, const CArticWrkEvntList* notes2)
    : CArticExpLayerNote1(owner, evntNo, notes, type, layer, time, dur, key, velo, bselMsb, bselLsb, proNo),
      m_Notes2(notes2) {}

CArticExpLayerNote2& CArticExpLayerNote2::operator=(const CArticExpLayerNote2& src) {
    CArticExpLayerNote1::operator=(src);
    m_Notes2 = src.m_Notes2;
    return *this;
}

// Moves every entry of the second list into a temporary list, empties the original, and lets
// ReLinkEvntList2 rebuild it against wrk; a missing list counts as success and a null wrk as
// failure.
int CArticExpLayerNote2::ReLinkWrkEvntList2(CArticWrk* wrk) {
    if (!wrk) return 1;
    CArticWrkEvntList* list = m_Notes2.Get();
    if (!list) return 0;
    CArticWrkEvntList old(10);
    old.AddTail(*list);
    list->RemoveAll();
    CArticWrkUtil::ReLinkEvntList2(wrk, &old, list);
    return 0;
}

// Walks the note list and the second list in step, pairing entries by position; when the second
// list runs out first the loop ends with the current rc.
int CArticExpLayerNote2::CreLayerNote2() {
    const CArticWrkEvntList* notes = GetWrkEvntList();
    const CArticWrkEvntList* seconds = m_Notes2.Get();
    int rc = 1;
    POSITION q = seconds ? seconds->GetHeadPosition() : nullptr;
    for (POSITION p = notes ? notes->GetHeadPosition() : nullptr; p;) {
        if (!q) return rc;
        CArticWrkEvnt* note = notes->GetNext(p);
        CArticWrkEvnt* paired = seconds->GetNext(q);
        rc = 1;
        CArticWrk* wrk = nullptr;
        CArticWrkBlk *source = nullptr, *layer = nullptr;
        if (!note || !paired || GetLayerWrkBlk(note, &wrk, &source, &layer) != 0 || note->GetStatus() != midi::kNoteOn)
            continue;
        // The values from GetTime, GetDur, GetKey and GetVelo serve as offset, duration, key and
        // velocity; the start is clamped at zero as in CreLayerNote1.
        const INT64 t = std::max<INT64>(0, AddTicks(note->GetTime(), GetTime()));
        rc = SetLayerVoice(wrk, t, layer);
        if (rc == 0 && GetDur() > 0)
            rc = CArticWrkUtil::EditNoteTime(wrk, layer, paired, t, MidiData(GetKey()), MidiData(GetVelo()), INT64(GetDur()));
        if (rc != 0) return rc;
    }
    return rc;
}

int CArticExpLayerNote2::ConvToWrk() {
    if (!GetWrkEvntList()) return ReportLayer(1);
    return ReportLayer(CreLayerNote2());
}
