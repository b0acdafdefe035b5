/*
 * Renders work events as text and reads fingering lines. A table of event kinds maps names to
 * status and meta-type bytes and back, and also chooses how each kind's parameters become texts.
 * Fingering lines are split into tokens on ':', '[', ']' and ',' and read as an event number
 * followed by fixed key/value pairs. The file also shifts the value byte of packed-parameter
 * events over a time span, and forwards the current expression event, the fingering flag and error
 * reports to the engine context, which holds that state for every caller.
 */
#include "engine/work/ArticWrkUtil.h"

#include <cstring>
#include <string>

#include "services/ArticErr.h"
#include "engine/work/ArticEngineCtx.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "platform/MidiNumbers.h"
#include "platform/Numbers.h"

// These four accessors keep no state of their own; each reads or writes the engine context, so a
// value set here is visible to every other user of that context.
void CArticWrkUtil::SetExpEvnt(CArticExpEvnt* evnt) { CArticEngineCtx::Get().SetExpEvnt(evnt); }
CArticExpEvnt* CArticWrkUtil::GetExpEvnt() { return CArticEngineCtx::Get().GetExpEvnt(); }
void CArticWrkUtil::SetFng(int fng) { CArticEngineCtx::Get().SetFng(fng); }
int CArticWrkUtil::GetFng() { return CArticEngineCtx::Get().GetFng(); }

namespace {

// Error text that both GetEvntStatus forms record when no table row matches.
const char kNoStatus[] = "未対応のｽﾃｰﾀｽが存在します。";
// Token delimiters for fingering lines; NextWrkToken splits on any one of these characters.
const char kFngrDelims[] = ":[],";

// How the parameter texts of a kind are written.
enum class ParamRule { None, Beat, Meter, Tempo, Quoted, Note, PolyAfter, TwoPosts, OnePost, Bend, FourPosts,
                       ThreePosts, SysEx };

// One row of the kind table: its text name, its status byte, its meta type (0 for non-meta kinds)
// and the rule GetEvntParam uses for its parameter texts.
struct EventKind {
    const char* name;
    BYTE status;
    BYTE metaType;
    ParamRule rule;
};

// In the order names are looked up. The sequencer-specific meta event and
// system exclusive have names of their own, so either reads back as itself.
const EventKind kEventKinds[] = {
    {"Beat", midi::kMeta, midi::kMetaTimeSignature, ParamRule::Beat},
    {"Meter", midi::kMeta, midi::kMetaKeySignature, ParamRule::Meter},
    {"Tempo", midi::kMeta, midi::kMetaTempo, ParamRule::Tempo},
    {"End", midi::kMeta, midi::kMetaEndOfTrack, ParamRule::None},
    {"Text", midi::kMeta, midi::kMetaText, ParamRule::Quoted},
    {"Copyright", midi::kMeta, midi::kMetaCopyright, ParamRule::Quoted},
    {"SeqName", midi::kMeta, midi::kMetaTrackName, ParamRule::Quoted},
    {"InstName", midi::kMeta, midi::kMetaInstrumentName, ParamRule::Quoted},
    {"Lyric", midi::kMeta, midi::kMetaLyric, ParamRule::Quoted},
    {"Maker", midi::kMeta, midi::kMetaMarker, ParamRule::Quoted},
    {"CuePoint", midi::kMeta, midi::kMetaCuePoint, ParamRule::None},
    {"SMPTEOffset", midi::kMeta, midi::kMetaSmpteOffset, ParamRule::None},
    {"SeqSpec", midi::kMeta, midi::kMetaSequencer, ParamRule::None},
    {"ChPref", midi::kMeta, midi::kMetaChannelPrefix, ParamRule::Quoted},
    {"Note", midi::kNoteOn, 0, ParamRule::Note},
    {"Cc", midi::kControlChange, 0, ParamRule::TwoPosts},
    {"Pb", midi::kPitchBend, 0, ParamRule::Bend},
    {"NRPN", 0x10, 0, ParamRule::FourPosts},
    {"RPN", 0x20, 0, ParamRule::FourPosts},
    {"VCE", 0x30, 0, ParamRule::ThreePosts},
    {"PolyAfter", midi::kKeyPressure, 0, ParamRule::PolyAfter},
    {"PrgChng", midi::kProgramChange, 0, ParamRule::OnePost},
    {"AfterTouch", midi::kChannelPressure, 0, ParamRule::OnePost},
    {"SysEx", midi::kSysEx, 0, ParamRule::SysEx},
};
// A meta type without a name of its own.
const char kMetaName[] = "META";

// Returns the first row whose status and meta type both match, or nullptr. Non-meta rows carry
// meta type 0, so a channel status paired with a non-zero meta type finds nothing.
const EventKind* FindKind(BYTE status, BYTE metaType) {
    for (const auto& k : kEventKinds)
        if (k.status == status && k.metaType == metaType) return &k;
    return nullptr;
}

CString Decimal(LONG value) {
    CExString s;
    s.ConvLongToStr(value, 10);
    return s;
}

// Produces "0x" followed by the base-16 text of the byte, as used for the three system-exclusive
// bytes.
CString Hex(BYTE value) {
    CExString s;
    s.ConvShortToStr(short(value), 16);
    return CString("0x") + s;
}

// A whole token read as a non-negative integer (decimal, 0x hexadecimal, 0 octal).
bool ReadWholeNumber(const CString& token, int* value) {
    // An empty token is rejected before parsing, so consumed is never measured against an empty
    // string.
    if (token.IsEmpty()) return false;
    size_t consumed = 0;
    int32_t v = ParseLong(token.c_str(), 0, &consumed);
    // The whole token must be consumed and the value must not be negative. For example, "12a"
    // consumes 2 of 3 characters and is rejected, while "0x1F" gives 31.
    if (consumed == 0 || consumed != size_t(token.GetLength()) || v < 0) return false;
    *value = v;
    return true;
}

CString NextWrkToken(CExString& text) {
    CString rest;
    // Each call consumes exactly one token: text is replaced by what follows the delimiter, so
    // repeated calls walk the line from left to right.
    CString token = text.GetToken(&rest, kFngrDelims);
    text = rest;
    return token;
}

}  // namespace

int CArticWrkUtil::ReportErr(const CString& phase, const CString& reason, const CString& location,
                             const CString& detail) {
    // The result is whatever the engine context's Report returns.
    return CArticEngineCtx::Get().Report(phase, reason, location, detail);
}

int CArticWrkUtil::ShiftPackedEvnt(CArticWrkEvntList* list, BYTE status, BYTE msb, BYTE lsb, INT64 t1, INT64 t2,
                                   short shift) {
    if (!list) return 1;
    // The walk stops at the first event later than t2, so it relies on the list being in time
    // order. Events before t1, or with another status or parameter pair, are skipped.
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        if (e->GetTime() > t2) break;
        if (e->GetTime() < t1 || e->GetStatus() != status || e->GetPost1() != msb || e->GetPost2() != lsb) continue;
        _WRK_EVNT r;
        e->Get(r);
        int v = int(r.Post3) + shift;
        // The sum is clamped to 0..127. For example, Post3 120 with shift 20 gives 140, which is
        // stored as 127; Post3 5 with shift -10 gives 0.
        r.Post3 = BYTE(v < 0 ? 0 : (v > 127 ? 127 : v));
        e->Set(r);
    }
    return 0;
}

int CArticWrkUtil::ShiftPackedEvnt(CArticWrkBlk* blk, BYTE status, BYTE msb, BYTE lsb, INT64 t1, INT64 t2,
                                   short shift) {
    if (!blk || !blk->GetEvntList()) return 1;
    int rc = ShiftPackedEvnt(blk->GetEvntList(), status, msb, lsb, t1, t2, shift);
    // Only the packed RPN 0/0 also goes through the block's ShiftCondPos. That call receives a
    // record with only Status set, and its result replaces the list shift's rc.
    if (status == midi::kPackedRpn && msb == 0 && lsb == 0) {
        _WRK_EVNT range;
        range.Status = midi::kPackedRpn;
        return blk->ShiftCondPos(range, t1, t2, shift);
    }
    return rc;
}

// ---- Kind names

int CArticWrkUtil::GetEvntStatus(const CString& name, BYTE* status, BYTE* metaType) {
    // Names are compared exactly and case-sensitively against the rows in table order. Either
    // output pointer may be null.
    for (const auto& k : kEventKinds) {
        if (name != k.name) continue;
        if (status) *status = k.status;
        if (metaType) *metaType = k.metaType;
        return 0;
    }
    CArticErr::Set(kNoStatus, "CArticWrkUtil", "GetEvntStatus", CString("ｽﾃｰﾀｽ = ") + name);
    return 1;
}

int CArticWrkUtil::GetEvntStatus(BYTE status, BYTE metaType, CString& name) {
    if (const EventKind* k = FindKind(status, metaType)) {
        name = k->name;
        return 0;
    }
    // A meta event whose type has no row of its own still gets the generic name. A meta type of 0
    // without a row falls through to the error.
    if (status == midi::kMeta && metaType != 0) {
        name = kMetaName;
        return 0;
    }
    CString detail;
    detail.Format("ｽﾃｰﾀｽ = 0x%02x    ﾒﾀﾀｲﾌﾟ = 0x%02x", unsigned(status), unsigned(metaType));
    CArticErr::Set(kNoStatus, "CArticWrkUtil", "GetEvntStatus", detail);
    return 1;
}

void CArticWrkUtil::ConvMetaString(const _WRK_EVNT& evnt, CString& text) {
    // Absent or empty data leaves text untouched, so the caller's previous value survives.
    if (evnt.Len == 0 || !evnt.Data) return;
    std::string s = "\"";
    s.append(reinterpret_cast<const char*>(evnt.Data), evnt.Len);
    s += '"';
    // The cut is made on the already quoted string, after the closing quote has been appended.
    size_t zero = s.find('\0');
    if (zero != std::string::npos) s.resize(zero);
    text = CString(s);
}

int CArticWrkUtil::GetEvntParam(CArticWrkEvnt* evnt, CStringList& texts) {
    if (!evnt) return 0;
    _WRK_EVNT r;
    evnt->Get(r);
    CString name;
    int rc = GetEvntStatus(r.Status, r.MetaType, name);
    if (rc != 0) return rc;
    // Events named only by the generic meta fallback have no row, so they take rule None and add
    // no texts.
    const EventKind* kind = FindKind(r.Status, r.MetaType);
    const ParamRule rule = kind ? kind->rule : ParamRule::None;
    // Data shorter than its kind defines gives no texts rather than a read past its end.
    switch (rule) {
    case ParamRule::None:
        break;
    case ParamRule::Beat:
        if (r.Data && r.Len >= 2) {
            BYTE buf[4] = {0, 0, 0, 0};
            std::memcpy(buf, r.Data, r.Len < 4 ? r.Len : 4);
            BYTE num = 0, den = 4;
            ULONG click = 0;
            CArticUtil::GetBeat(buf, &num, &den, &click);
            // Uses the denominator that GetBeat produced, with 0 treated as 4. For denominator 4:
            // 3840/4 = 960, then (960+1)/2 = 480. For 8: (480+1)/2 = 240.
            texts.AddTail(Decimal(LONG((3840u / (den ? den : 4) + 1u) / 2u)));
            texts.AddTail(Decimal(r.Data[0]));
        }
        break;
    case ParamRule::Meter:
        // The first data byte is read as signed. For example, 0xFD gives -3.
        if (r.Data && r.Len >= 2) texts.AddTail(Decimal(static_cast<signed char>(r.Data[0])));
        break;
    case ParamRule::Tempo:
        // The three bytes are read big-endian. For example, 0x07 0xA1 0x20 gives 500000.
        if (r.Data && r.Len >= 3) texts.AddTail(Decimal(LONG((r.Data[0] << 16) | (r.Data[1] << 8) | r.Data[2])));
        break;
    case ParamRule::Quoted: {
        CString quoted;
        ConvMetaString(r, quoted);
        if (!quoted.IsEmpty()) texts.AddTail(quoted);
        break;
    }
    case ParamRule::Note:
        texts.AddTail(CArticUtil::ConvValueToNote(r.Post1, 1));
        // The gate goes through uint32_t, so only its low 32 bits are shown.
        texts.AddTail(Decimal(LONG(uint32_t(r.Gate))));
        texts.AddTail(Decimal(r.Post2));
        break;
    case ParamRule::PolyAfter:
        texts.AddTail(CArticUtil::ConvValueToNote(r.Post1, 1));
        texts.AddTail(Decimal(r.Post2));
        break;
    case ParamRule::TwoPosts:
        texts.AddTail(Decimal(r.Post1));
        texts.AddTail(Decimal(r.Post2));
        break;
    case ParamRule::OnePost:
        texts.AddTail(Decimal(r.Post1));
        break;
    case ParamRule::Bend:
        // Post2 is the high 7 bits centred on 64 and Post1 the low 7 bits. Post2 64 with Post1 0
        // gives 0; Post2 0 with Post1 0 gives -8192; Post2 127 with Post1 127 gives 8191.
        texts.AddTail(Decimal((LONG(r.Post2) - 64) * 128 + (r.Post1 & 0x7F)));
        break;
    case ParamRule::FourPosts:
        texts.AddTail(Decimal(r.Post1));
        texts.AddTail(Decimal(r.Post2));
        texts.AddTail(Decimal(r.Post3));
        texts.AddTail(Decimal(r.Post4));
        break;
    case ParamRule::ThreePosts:
        texts.AddTail(Decimal(r.Post1));
        texts.AddTail(Decimal(r.Post2));
        texts.AddTail(Decimal(r.Post3));
        break;
    case ParamRule::SysEx:
        // At least seven bytes are required. Only bytes 3, 4 and 5 are shown, followed by a fixed
        // "...." text.
        if (r.Data && r.Len >= 7) {
            texts.AddTail(Hex(r.Data[3]));
            texts.AddTail(Hex(r.Data[4]));
            texts.AddTail(Hex(r.Data[5]));
            texts.AddTail("....");
        }
        break;
    }
    return 0;
}

int CArticWrkUtil::GetWrkEvntListParam(CArticWrk* wrk, CArticWrkEvntList* list, CString& text) {
    if (!wrk || !list || list->GetCount() < 0) return 1;
    CString out;
    // The leading count is GetCount, which includes null entries, whereas the loop below skips
    // them. Two numbered events 5 and 9 give "2{:w5,:w9}".
    out.Format("%d{", list->GetCount());
    bool first = true;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        if (!first) out += ",";
        first = false;
        out += ":w";
        if (wrk->IsEvntPos(e))
            out.AppendFormat("%u", unsigned(e->GetEvntNo()));
        else
            out += "??";
    }
    out += "}";
    text = out;
    return 0;
}

// ---- Fingering lines

int CArticWrkUtil::GetFngrEvntNo(CExString& text, int* evntNo) {
    if (text.IsEmpty()) return 1;
    CString token = NextWrkToken(text);
    // The token must be 'w' followed by at least one character, and the rest must be a whole
    // number. For example, "w12" gives 12; "w" alone or "x12" fails.
    if (token.GetLength() < 2 || token[0] != 'w') return 1;
    int value = 0;
    if (!ReadWholeNumber(token.Mid(1), &value)) return 1;
    if (evntNo) *evntNo = value;
    return 0;
}

int CArticWrkUtil::GetFngrParam(CExString& text, const char* key, int* value) {
    if (text.IsEmpty() || !key) return 1;
    CString token = NextWrkToken(text);
    // The key token must equal key exactly; a token is consumed even when the match fails.
    if (token.IsEmpty() || token != key) return 1;
    if (text.IsEmpty()) return 1;
    int v = 0;
    if (!ReadWholeNumber(NextWrkToken(text), &v)) return 1;
    if (value) *value = v;
    return 0;
}

int CArticWrkUtil::GetFngrInfo(CString line, ULONG* evntNo, int* pos, BYTE* gen, BYTE* fng, char* cho) {
    CExString text(line);
    if (text.IsEmpty()) return 1;
    int no = 0;
    if (GetFngrEvntNo(text, &no) != 0) return 1;
    if (evntNo) *evntNo = ULONG(no);
    // The token is discarded without any check; only its position in the line matters.
    NextWrkToken(text);  // the second token carries nothing used here
    int v = 0;
    // The five key/value pairs must appear in exactly this order, and the first that is missing or
    // out of place ends the read with 1. Outputs already written before that point keep their new
    // values.
    if (GetFngrParam(text, "ﾎﾟｼﾞｼｮﾝ", &v) != 0) return 1;
    if (pos) *pos = v;
    if (GetFngrParam(text, "弦", &v) != 0) return 1;
    // Only the low 8 bits are stored. For example, 300 & 0xFF gives 44.
    if (gen) *gen = BYTE(v & 0xFF);
    if (GetFngrParam(text, "指", &v) != 0) return 1;
    if (fng) *fng = BYTE(v & 0xFF);
    // The fret value must be present and read, but it is not returned to the caller.
    if (GetFngrParam(text, "ﾌﾚｯﾄ", &v) != 0) return 1;
    if (GetFngrParam(text, "ﾁｮｰｷﾝｸﾞ", &v) != 0) return 1;
    // Only the low 7 bits are stored. For example, 130 gives 2.
    if (cho) *cho = char(v & 0x7F);
    return 0;
}
