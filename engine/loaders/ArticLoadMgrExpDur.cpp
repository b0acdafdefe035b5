// Class loaders of the duration and key-shift expressions. Their items are
// read whatever delimiter follows (but the first three of DurAll), and
// nothing but the closing parenthesis may follow the last one.
#include <new>

#include "engine/expressions/ArticExpDur.h"
#include "engine/loaders/ArticLoadMgrExpArg.h"

// Reads the note references through an ExpItems cursor, whose destruction drops the consumed front
// of text on every return. It returns 1 on an empty text, a null block or any bad item, and also
// when anything other than a lone ')' is left after the duration.
int CArticLoadMgr::LoadExpDurAbs(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    CArticExpNoteRefs notes;
    ExpItems in(*this, text);
    ULONG dur = 0;
    if (in.NoteList(&notes) || in.ULong(&dur, kExpFinal) || !in.EndsClean()) return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpDurAbs(blk, evntNo, CArticExpNoteArg(notes), dur));
}

int CArticLoadMgr::LoadExpDurRel(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    CArticWrkEvntList notes;
    WORD mag = 0;
    // The notes go into a local list, which GetExpNoteList empties again when it fails; the
    // magnitude must fit a WORD.
    if (GetExpNoteList(text, &notes) || GetExpWord(text, &mag, kExpFinal) || !ExpArgEndsClean(text)) return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpDurRel(blk, evntNo, CArticExpNoteArg::Moved(&notes), mag));
}

int CArticLoadMgr::LoadExpDurRel2(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    CArticExpNoteRefs notes;
    ExpItems in(*this, text);
    LONG add = 0;
    if (in.NoteList(&notes) || in.Long(&add, kExpFinal) || !in.EndsClean()) return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpDurRel2(blk, evntNo, CArticExpNoteArg(notes), add));
}

int CArticLoadMgr::LoadExpDurBp(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    // notes.get() only lends the list to the expression; this unique_ptr still frees it when the
    // function returns, on every path.
    std::unique_ptr<CArticWrkEvntList> notes;
    ULONG beatUnit = 0;
    WORD mag = 0;
    // beatUnit must be followed by some delimiter (kExpFollowed) or the line is refused; mag, the
    // final item, may end the text.
    if (GetExpNoteList(text, &notes) || GetExpULong(text, &beatUnit, kExpFollowed) ||
        GetExpWord(text, &mag, kExpFinal) || !ExpArgEndsClean(text))
        return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpDurBp(blk, evntNo, notes.get(), beatUnit, mag));
}

int CArticLoadMgr::LoadExpDurAll(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    // A position passed over is bar 1, beat 1, tick 0.
    ExpArgPos start, end;
    // A gated item is converted only when ',' follows it. So a beat unit ending at any other
    // delimiter is passed over and keeps this 480.
    ULONG beatUnit = 480;
    WORD mag = 0;
    if (ExpArgTakePos(*this, text, &start, false, kExpGated) || ExpArgTakePos(*this, text, &end, false, kExpGated) ||
        GetExpULong(text, &beatUnit, kExpGated) || GetExpWord(text, &mag, kExpFinal) || !ExpArgEndsClean(text))
        return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow)
                                 CArticExpDurAll(blk, evntNo, start.meas.get(), end.meas.get(), beatUnit, mag));
}

int CArticLoadMgr::LoadExpKeySft(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    std::unique_ptr<CArticWrkEvntList> notes;
    char shift = 0;
    // The shift is narrowed by LimitChar and passed on as signed char, so a negative shift keeps
    // its sign whatever the signedness of char.
    if (GetExpNoteList(text, &notes) || GetExpChar(text, &shift, kExpFinal) || !ExpArgEndsClean(text)) return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow)
                                 CArticExpKeySft(blk, evntNo, notes.get(), static_cast<signed char>(shift)));
}
