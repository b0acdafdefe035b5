// The reader of the work-data text dump, and the bar/beat/tick and note-list
// readers that the expression readers share with it.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/loaders/ArticLoadMgr.h"
#include "engine/loaders/ArticLoadMgrScan.h"
#include "engine/work/ArticPos.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkTrk.h"
#include "engine/work/ArticWrkUtil.h"
#include "platform/MidiNumbers.h"
#include "platform/Numbers.h"

namespace {

// The characters that end a dump token. A cut leaves the ending character at the front of what
// remains, which is how LoadWrkEvnt tells a ':' from a ',' after each field.
constexpr char kDumpSep[] = ":,(){}";
// The same characters as a set for the scanner that reads note lists, so both readers stop a token
// at the same places.
constexpr CExString::DelimSet kDumpDelims(kDumpSep);
// Title that LoadWrk passes to DispErrMsg for every refused line.
constexpr char kWrkHeader[] = "音符ﾃﾞｰﾀの読込み中にｴﾗｰが発生しました。";

// Removes the first token of text and returns it; text keeps what follows, starting at the
// separator that ended the token.
CExString CutDumpToken(CExString& text, const char* seps) { return CArticLoadMgr::CutToken(text, seps); }

bool DumpStartsWith(const CString& text, const char* prefix) { return CArticLoadMgr::StartsWith(text, prefix); }

// The whole text read as a number in radix (an empty text reads 0).
bool ReadDumpNumber(const CString& text, int radix, LONG* value) {
    CExString rest(text);
    const LONG v = rest.GetLong(radix);
    // The digits must use up the whole text: "12" gives 12, while "12a" leaves "a" behind, is
    // refused, and leaves *value untouched.
    if (!rest.IsEmpty()) return false;
    *value = v;
    return true;
}

// The number at the front of text; what follows the digits is not looked at.
LONG ReadDumpLeading(const CString& text) {
    CExString rest(text);
    return rest.GetLong(10);
}

// Pairs a block item's word with the part mode stored in the block. A word found in none of
// kPartModes leaves the mode as it was.
struct PartModeName {
    const char* name;
    BYTE mode;
};
const PartModeName kPartModes[] = {{"Normal", 0}, {"Drum", 1},   {"DrumS1", 2},
                                   {"DrumS2", 3}, {"DrumS3", 4}, {"DrumS4", 5}};

// One part of a bar/beat/tick triple: leading '/' skipped, up to the next
// '/' or the end. *more tells whether a '/' follows it.
bool CutMeasPart(CExString& item, ULONG* value, bool* more) {
    const char* s = item.c_str();
    const int n = item.GetLength();
    int i = 0;
    while (i < n && s[i] == '/') ++i;
    int end = i;
    while (end < n && s[end] != '/') ++end;
    LONG v = 0;
    const bool ok = ReadDumpNumber(item.Mid(i, end - i), 10, &v);
    *more = end < n;
    item = item.Mid(end);
    // The part is cut off item even when it is refused; a value that LimitULong turns down fails
    // the part.
    return ok && CArticUtil::LimitULong(v, value) == 0;
}

}  // namespace

CExString CArticLoadMgr::CutToken(CExString& text, const char* seps) {
    // GetToken writes the remainder back through &text, so the caller's string loses the token.
    CExString token = text.GetToken(&text, seps);
    return token;
}

bool CArticLoadMgr::StartsWith(const CString& text, const char* prefix) {
    // Only as many characters as the prefix has are compared, so an empty prefix matches any text.
    return std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// ---- The dump

int CArticLoadMgr::LoadWrk(CStringList& lines) {
    // Without a work object nothing is cleared.
    if (!m_pWrk) return 1;
    // The work is emptied and event numbering restarted before the list is checked, so an empty
    // list leaves an empty work and still returns 1.
    m_pWrk->Clear();
    m_pWrk->ChangeEvntNo(0);
    if (lines.IsEmpty()) return 1;
    // Counts the tracks numbered above 0, minus one: it becomes 0 at the first such track, and
    // track 0 never moves it.
    int trkCount = -1;
    CArticWrkTrk* trk = nullptr;
    CArticWrkBlk* blk = nullptr;
    int result = 0;
    // Every line is tried. A refused line is reported and reading goes on, and the result is the
    // code of the last refused line. trk and blk carry over from line to line, so an event line
    // goes into the block of the latest BLK line.
    for (POSITION p = lines.GetHeadPosition(); p;) {
        CExString line(lines.GetNext(p));
        line.EraseBlankOutDQ();
        if (const int r = LoadWrkEvnt(line, trkCount, &trk, &blk)) {
            DispErrMsg(kWrkHeader, "指定したｲﾍﾞﾝﾄの内容に誤りがあります。", "LoadWrk", line, 1);
            result = r;
        }
    }
    return result;
}

int CArticLoadMgr::LoadWrkEvnt(CExString& line, int& trkCount, CArticWrkTrk** trk, CArticWrkBlk** blk) {
    if (line.IsEmpty() || !m_pWrk || !trk || !blk) return 1;
    CExString rest(line);
    const CExString head = CutDumpToken(rest, kDumpSep);
    // A head starting with ';' marks a comment line, which is accepted before the ':' check.
    if (DumpStartsWith(head, ";")) return 0;
    // Every other line needs a ':' right after its head.
    if (!DumpStartsWith(rest, ":")) return 1;

    if (head == "TRK") {
        // Defaults kept when the line names no channel or port; they are the same values CreateExp
        // gives new expression tracks.
        ULONG ch = ULONG(-2), port = ULONG(-1);
        const CExString noText = CutDumpToken(rest, kDumpSep);
        ULONG trkNo = 0;
        // Only the leading digits count, so "3" and "3x" both give track 3.
        if (CArticUtil::LimitULong(ReadDumpLeading(noText), &trkNo) != 0) return 1;
        CExString token;
        if (LoadTrkParam(rest, token, ch, port) != 0) return 1;
        // A new track ends the current block, so event lines before the next BLK line are refused.
        auto* made = new (std::nothrow) CArticWrkTrk(m_pWrk, trkNo, ch, port);
        *trk = made;
        *blk = nullptr;
        if (!made) return 1;
        m_pWrk->AddTail(made);
        // trkCount becomes the finger information of every later event.
        if (trkNo > 0) ++trkCount;
        return 0;
    }

    if (head == "BLK") {
        CExString token = CutDumpToken(rest, kDumpSep);
        ULONG blkNo = 0;
        // GetLong leaves in token whatever followed the digits. LoadBlkParam empties token only
        // when items follow, so "BLK:2x" with nothing after it is refused at the next check.
        if (CArticUtil::LimitULong(token.GetLong(10), &blkNo) != 0) return 1;
        BYTE partMode = 0;
        CString name;
        CArticPosArray positions;
        LoadBlkParam(rest, token, partMode, name, positions);
        // A block is also refused before any TRK line.
        const bool refused = !token.IsEmpty() || !*trk;
        CArticWrkBlk* made = refused ? nullptr : new (std::nothrow) CArticWrkBlk(*trk, blkNo);
        if (made) {
            made->SetPartMode(partMode);
            made->SetBlkName(name);
            made->CopyPosArray(&positions);
            (*trk)->AddTail(made);
            // The first block 0 of track 0 becomes the measure block; later ones leave it as it
            // was set.
            if ((*trk)->GetTrkNo() == 0 && blkNo == 0 && !m_pWrk->GetMeasBlk()) m_pWrk->SetMeasBlk(made);
            *blk = made;
        }
        ClearPosArray(&positions);
        return made ? 0 : 1;
    }

    // Any other line must be an event: "w" plus a decimal number that uses up the rest of the
    // head. "w12" is event 12, "w12a" is refused, and "w" alone reads 0.
    if (!DumpStartsWith(head, "w")) return 1;
    LONG no = 0;
    ULONG evntNo = 0;
    if (!ReadDumpNumber(head.Mid(1), 10, &no) || CArticUtil::LimitULong(no, &evntNo) != 0) return 1;
    if (!*trk || !*blk) return 1;
    // The event is owned here until it is added to its block for good; every refusal deletes it.
    std::unique_ptr<CArticWrkEvnt> evnt(new (std::nothrow) CArticWrkEvnt(*blk, evntNo));
    if (!evnt) return 1;
    // An event of the measure block takes its time from its place among the
    // block's signatures, so it is in the block while its fields are read,
    // and taken out again when the line is refused.
    const bool inMeasBlk = *blk == m_pWrk->GetMeasBlk();
    POSITION placed = inMeasBlk ? (*blk)->AddTail(evnt.get(), 1) : nullptr;
    auto refuse = [&] {
        if (placed) {
            (*blk)->Remove(placed);
            m_pWrk->DeleteEvntPos(evnt.get());
        }
        return 1;
    };

    // The fields are the time, the status and the status's own values, and each needs something
    // after it.
    if (rest.IsEmpty()) return refuse();
    CExString meas = CutDumpToken(rest, kDumpSep);
    if (rest.IsEmpty()) return refuse();
    // The time is read only when a ',' follows it; otherwise the field is passed over and the
    // event keeps the time it was made with.
    if (DumpStartsWith(rest, ",")) {
        ULONG bar = 0, beat = 0, tick = 0;
        if (GetMeas(meas, &bar, &beat, &tick) != 0) return refuse();
        evnt->SetMeas(bar, beat, tick);
    }
    const CExString statusName = CutDumpToken(rest, kDumpSep);
    if (rest.IsEmpty()) return refuse();
    BYTE status = 0, metaType = 0;
    // The status works the same way: if no ',' follows it, status stays 0 and the dispatch below
    // decides.
    if (DumpStartsWith(rest, ",")) {
        if (GetWrkStatus(statusName, &status, &metaType) != 0) return refuse();
        evnt->SetStatus(status);
    }
    if (LoadWrkEvnt(rest, status, metaType, evnt.get()) != 0) return refuse();
    // After tracks 0, 1 and 2 have been read, trkCount is 1. The BYTE cast keeps only the low
    // eight bits.
    if (trkCount >= 0) evnt->SetFngrInfo(0, BYTE(trkCount), 0, 0);
    // Events outside the measure block join it only once all their fields are read.
    if (!placed) (*blk)->AddTail(evnt.get(), 1);
    // The block now holds the event.
    evnt.release();
    return 0;
}

int CArticLoadMgr::LoadTrkParam(CExString& rest, CExString& token, ULONG& ch, ULONG& port) {
    // Reads at most two items. A third item stays in rest, and items other than ch and port are
    // passed over.
    for (int pass = 0; pass < 2; ++pass) {
        if (rest.IsEmpty()) continue;
        token = CutDumpToken(rest, kDumpSep);
        if (DumpStartsWith(token, "ch")) {
            DWORD c = 0;
            // Channels are written counting from 1 and kept counting from 0: "ch10" stores 9, and
            // "ch0" is refused. OutExpStrListRul adds the 1 back when it writes them.
            if (CArticUtil::LimitDWORD(ReadDumpLeading(token.Mid(2)), &c) != 0 || c == 0) return 1;
            ch = c - 1;
        } else if (DumpStartsWith(token, "port")) {
            DWORD p = 0;
            if (CArticUtil::LimitDWORD(ReadDumpLeading(token.Mid(4)), &p) != 0) return 1;
            // The port is kept as written.
            port = p;
        }
    }
    return 0;
}

int CArticLoadMgr::LoadBlkParam(CExString& rest, CExString& token, BYTE& partMode, CString& name,
                                CArticPosArray& /*positions*/) {
    // Reads every remaining item and always returns 0.
    while (!rest.IsEmpty()) {
        token = CutDumpToken(rest, kDumpSep);
        bool known = false;
        for (const PartModeName& m : kPartModes) {
            if (token == m.name) {
                partMode = m.mode;
                known = true;
            }
        }
        // Needs at least two characters after "name=", so name="" gives an empty name and name=x
        // is passed over. A value that lacks either quote also gives an empty name.
        if (!known && DumpStartsWith(token, "name=") && token.GetLength() > 6) {
            const CString text = token.Mid(5);
            const bool quoted = text.GetLength() >= 2 && text[0] == '"' && text[text.GetLength() - 1] == '"';
            name = quoted ? text.Mid(1, text.GetLength() - 2) : CString();
        }
        // "posTrk<i>=0x<h>" and "posBlk<i>=0x<h>" name song positions of the
        // dump's writer, which mean nothing to the song loaded now: they are
        // read over like unknown items.
        token.Empty();
    }
    return 0;
}

// ---- Position arrays

void CArticLoadMgr::SetPos(CArticPosArray* positions, ULONG index, POSITION pos, bool trk) {
    // Null inputs and indexes beyond kMaxPosIndex are ignored.
    if (!positions || !pos || index > kMaxPosIndex) return;
    const int size = positions->GetSize();
    if (int(index) >= size) {
        int grow = int(index) + 1 - size;
        // Growth is rounded up to an even count: with size 0 and index 2, three more slots are
        // needed, so the array grows to 4.
        if (grow % 2) ++grow;
        positions->SetSize(size + grow);
    }
    if (CArticPos* entry = positions->GetAt(int(index))) {
        POSITION t = nullptr, b = nullptr, e = nullptr;
        entry->Get(&t, &b, &e);
        // An existing entry changes only its own half (track or block), and its third position is
        // kept.
        entry->Set(trk ? pos : t, trk ? b : pos, e);
        return;
    }
    // A new entry holds just the given half. If it cannot be made, the slot stays empty.
    auto* entry = new (std::nothrow) CArticPos(trk ? pos : nullptr, trk ? nullptr : pos, nullptr);
    if (entry) positions->SetAt(int(index), entry);
}

void CArticLoadMgr::SetPosTrk(CArticPosArray* positions, ULONG index, POSITION pos) {
    SetPos(positions, index, pos, true);
}

void CArticLoadMgr::SetPosBlk(CArticPosArray* positions, ULONG index, POSITION pos) {
    SetPos(positions, index, pos, false);
}

void CArticLoadMgr::ClearPosArray(CArticPosArray* positions) {
    if (!positions) return;
    // The array owns its entries: each one is deleted before the slots are removed.
    for (int i = 0; i < positions->GetSize(); ++i) delete positions->GetAt(i);
    positions->RemoveAll();
}

// ---- Fields

int CArticLoadMgr::GetMeas(CExString& item, ULONG* bar, ULONG* beat, ULONG* tick) {
    // Needs a bar and a beat, each followed by '/', then a tick. "1/2" fails; for "1/2/3/4" the
    // tick is 3 and "/4" stays in item.
    if (item.IsEmpty() || !bar || !beat || !tick) return 1;
    bool more = false;
    if (!CutMeasPart(item, bar, &more) || !more) return 1;
    if (!CutMeasPart(item, beat, &more) || !more) return 1;
    return CutMeasPart(item, tick, &more) ? 0 : 1;
}

int CArticLoadMgr::GetWrkStatus(const CExString& token, BYTE* status, BYTE* metaType) {
    return CArticWrkUtil::GetEvntStatus(token, status, metaType);
}

int CArticLoadMgr::LoadWrkEvnt(CExString& rest, BYTE status, BYTE metaType, CArticWrkEvnt* evnt) {
    // Each known type returns 1 when its reader refuses; any other status or meta type is refused.
    if (status == midi::kNoteOn) return LoadWrkNote(rest, evnt) ? 1 : 0;
    if (status == midi::kMeta && metaType == midi::kMetaTimeSignature) return LoadWrkBeat(rest, evnt) ? 1 : 0;
    if (status == midi::kMeta && metaType == midi::kMetaKeySignature) return LoadWrkMeter(rest, evnt) ? 1 : 0;
    return 1;
}

int CArticLoadMgr::LoadWrkNote(CExString& rest, CArticWrkEvnt* evnt) {
    if (!evnt || rest.IsEmpty()) return 1;
    int key = 0;
    if (!CArticUtil::ConvNoteToValue(CutDumpToken(rest, kDumpSep), &key, 127, 0)) return 1;
    if (rest.IsEmpty()) return 1;
    LONG gate = 0;
    // The gate must be a whole, non-negative decimal number.
    if (!ReadDumpNumber(CutDumpToken(rest, kDumpSep), 10, &gate) || gate < 0) return 1;
    // The fields are set only after both values are read, so a refused line leaves the event
    // untouched. Post2 is always 64.
    evnt->SetPost1(BYTE(key));
    evnt->SetGateTime(gate);
    evnt->SetPost2(64);
    return 0;
}

int CArticLoadMgr::LoadWrkBeat(CExString& rest, CArticWrkEvnt* evnt) {
    if (!evnt || rest.IsEmpty()) return 1;
    const CExString first = CutDumpToken(rest, kDumpSep);
    if (rest.IsEmpty()) return 1;
    WORD beatTicks = 0;
    // The first field is the beat's ticks only when another field follows after a ','. Otherwise
    // beatTicks stays 0 and that first field is not read.
    if (DumpStartsWith(rest, ",")) {
        LONG v = 0;
        if (!ReadDumpNumber(first, 10, &v) || CArticUtil::LimitWord(v, &beatTicks) != 0) return 1;
    }
    LONG num = 0;
    BYTE numerator = 0;
    // The numerator must fit in a byte.
    if (!ReadDumpNumber(CutDumpToken(rest, kDumpSep), 10, &num) || CArticUtil::LimitByte(num, &numerator) != 0)
        return 1;
    BYTE data[4] = {};
    // The denominator comes from beatTicks; data is then filled with numerator, denominator and
    // ticks and stored as a four-byte time signature.
    const BYTE denominator = CArticUtil::GetBunbo(data, beatTicks);
    CArticUtil::SetBeat(data, numerator, denominator, beatTicks);
    evnt->SetMeta(midi::kMetaTimeSignature, data, 4);
    if (CArticWrkBlk* owner = evnt->GetOwner()) owner->SetCondPos(evnt);
    return 0;
}

int CArticLoadMgr::LoadWrkMeter(CExString& rest, CArticWrkEvnt* evnt) {
    if (!evnt || rest.IsEmpty()) return 1;
    LONG v = 0;
    char sharpsFlats = 0;
    // Sharps or flats must fit in a signed char; the second key-signature byte is always 0.
    if (!ReadDumpNumber(CutDumpToken(rest, kDumpSep), 10, &v) || CArticUtil::LimitChar(v, &sharpsFlats) != 0)
        return 1;
    BYTE data[2] = {};
    CArticUtil::SetMeter(data, sharpsFlats, 0);
    evnt->SetMeta(midi::kMetaKeySignature, data, 2);
    if (CArticWrkBlk* owner = evnt->GetOwner()) owner->SetCondPos(evnt);
    return 0;
}

// ---- Note lists

namespace {

// Reads up to count "w<number>" entries of text from byte *at on, handing
// each number to take (which appends an event or refuses); *at moves past
// what was read as cutting the tokens would. The frame shared by both lists.
template <class Take>
int ReadDumpEvntListAt(const std::string& text, int* at, ULONG count, Take take) {
    const int n = int(text.size());
    for (ULONG i = 0; i < count; ++i) {
        // Each note of every fired text comes through here: the token is read
        // where it stands (the number stops at the delimiter that ends it).
        const CExString::TokenSpan cut = articscan::FindTokenAt(text, *at, kDumpDelims);
        // When no token is found, the entry reads as empty and is refused.
        const char* token = cut.start < 0 ? "" : text.data() + cut.start;
        const int length = cut.start < 0 ? 0 : cut.length;
        const bool noted = length > 0 && token[0] == 'w';
        int k = 0;
        while (k < length && token[k] == 'w') ++k;
        size_t used = 0;
        LONG leading = 0;
        if (noted) {
            // The number after the 'w's, read directly when it is all digits.
            bool whole = false;
            const int span = length - k;
            if (span > 0) leading = articscan::SpanLong(token + k, span, &whole);
            if (whole)
                used = size_t(span);
            else
                leading = ParseLong(token + k, 10, &used);
        }
        *at = cut.rest < 0 ? n : cut.rest;
        if (!noted) return 1;
        ULONG no = 0;
        // An entry without digits, such as "w" or "wx", reads 0.
        if (CArticUtil::LimitULong(used ? leading : 0, &no) != 0) return 1;
        if (!take(no)) return 1;
        // The list must go on after each entry: text that ends right after an entry is refused.
        if (*at >= n) return 1;
        // A '}' closes the list early with success. For "w3,w4}" and a count of 5, numbers 3 and 4
        // are taken and 0 is returned with *at on the '}'.
        if (text[size_t(*at)] == '}') return 0;
    }
    return 0;
}

// The same off rest, which then loses what was read.
template <class Take>
int ReadDumpEvntList(CExString& rest, ULONG count, Take take) {
    int at = 0;
    const int r = ReadDumpEvntListAt(rest.str(), &at, count, take);
    // The read front is dropped from rest whether or not reading succeeded.
    articscan::DropFront(rest, at);
    return r;
}

int DropDumpList(CArticWrkEvntList** list) {
    (*list)->RemoveAll();
    delete *list;
    *list = nullptr;
    return 1;
}

}  // namespace

int CArticLoadMgr::LoadWrkEvntList(CExString& rest, ULONG count, CArticWrkEvntList** list) {
    if (!list || !*list) return 1;
    // On refusal the caller's list is emptied and deleted, and its pointer is nulled.
    return ReadWrkEvntRefs(rest, count, *list) ? DropDumpList(list) : 0;
}

int CArticLoadMgr::ReadWrkEvntRefs(CExString& rest, ULONG count, CArticWrkEvntList* list) {
    // A count of 0 reads nothing and leaves rest as it was.
    if (count == 0) return 0;
    int at = 0;
    const int r = ReadWrkEvntRefsAt(rest.str(), &at, count, list);
    articscan::DropFront(rest, at);
    return r;
}

int CArticLoadMgr::ReadWrkEvntRefsAt(const std::string& text, int* at, ULONG count, CArticWrkEvntList* list) {
    if (count == 0) return 0;
    return ReadDumpEvntListAt(text, at, count, [&](ULONG no) {
        // Each number must resolve in the position table. An unknown number refuses the list, with
        // the events before it already appended.
        CArticWrkEvnt* e = m_pWrk ? m_pWrk->GetEvntInEvntPosArray(no, 0) : nullptr;
        if (e) list->AddTail(e);
        return e != nullptr;
    });
}

int CArticLoadMgr::LoadWrkEvntList2(CExString& rest, ULONG count, CArticWrkEvntList** list) {
    if (!list || !*list) return 1;
    if (count == 0) return 0;
    std::vector<CArticWrkEvnt*> made;
    const int r = ReadDumpEvntList(rest, count, [&](ULONG no) {
        // Here a number that already resolves refuses the list, since each entry makes a new event
        // under its number.
        if (!m_pWrk || m_pWrk->GetEvntInEvntPosArray(no, 1)) return false;
        auto* e = new (std::nothrow) CArticWrkEvnt(nullptr, no);
        if (!e) return false;
        // A number the table cannot take (taken by an unplaced event, or
        // beyond its range) would leave the event owned by nobody.
        if (m_pWrk->SetEvntPos(e) != 0 || m_pWrk->GetEvntInEvntPosArray(e->GetEvntNo(), 0) != e) {
            delete e;
            return false;
        }
        made.push_back(e);
        (*list)->AddTail(e);
        return true;
    });
    // On success the new events stay in the work's table and in *list.
    if (!r) return 0;
    // A refused list leaves the work data as it was.
    for (CArticWrkEvnt* e : made) {
        m_pWrk->DeleteEvntPos(e);
        delete e;
    }
    return DropDumpList(list);
}
