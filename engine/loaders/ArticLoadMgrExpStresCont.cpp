// Class loaders of the controller-stress expressions: at a position, over a
// stretch from a position, and around listed notes. A position or an end
// passed over refuses the line rather than leaving the rule without its
// expression.
#include <new>

#include "engine/expressions/ArticExpStresCont.h"
#include "engine/loaders/ArticLoadMgrExpArg.h"

// Reads type, a position, contNo and contVal, every item but the last one gated. A position that
// yields no triple (pos.meas null) refuses the line.
int CArticLoadMgr::LoadExpStresContCcTimeAbs(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    BYTE type = 0, contNo = 0, contVal = 0;
    ExpArgPos pos;
    if (GetExpByte(text, &type, kExpGated) || ExpArgTakePos(*this, text, &pos, false, kExpGated) ||
        GetExpByte(text, &contNo, kExpGated) || GetExpByte(text, &contVal, kExpFinal) || !pos.meas)
        return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpStresContCcTimeAbs(blk, evntNo, type, pos.meas.get(),
                                                                            contNo, contVal));
}

// Works like TimeAbs, but the last item is a signed offset, and anything after it beyond a lone
// ')' refuses the line.
int CArticLoadMgr::LoadExpStresContCcTimeRelFix(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    BYTE type = 0, contNo = 0;
    char add = 0;
    ExpArgPos pos;
    if (GetExpByte(text, &type, kExpGated) || ExpArgTakePos(*this, text, &pos, false, kExpGated) ||
        GetExpByte(text, &contNo, kExpGated) || GetExpChar(text, &add, kExpFinal) || !ExpArgEndsClean(text) ||
        !pos.meas)
        return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpStresContCcTimeRelFix(
                                 blk, evntNo, type, pos.meas.get(), contNo, static_cast<signed char>(add)));
}

int CArticLoadMgr::LoadExpStresContCcTimeRelAreaFix(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    BYTE type = 0, contNo = 0;
    WORD mag = 0;
    char add = 0;
    ExpArgPos start, end;
    // The start must be a triple. The end only has to be given (end.given): either as a triple in
    // end.meas or, when meas is null, as a length in end.ticks. The constructor overload below
    // follows whichever form came.
    if (GetExpByte(text, &type, kExpGated) || ExpArgTakePos(*this, text, &start, false, kExpGated) ||
        ExpArgTakePos(*this, text, &end, true, kExpGated) || GetExpByte(text, &contNo, kExpGated) ||
        GetExpWord(text, &mag, kExpGated) || GetExpChar(text, &add, kExpFinal) || !start.meas || !end.given)
        return 1;
    // add was narrowed by LimitChar and goes on as signed char, so a negative offset stays
    // negative.
    const auto a = static_cast<signed char>(add);
    if (end.meas)
        return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpStresContCcTimeRelAreaFix(
                                     blk, evntNo, type, start.meas.get(), end.meas.get(), contNo, mag, a));
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpStresContCcTimeRelAreaFix(
                                 blk, evntNo, type, start.meas.get(), end.ticks, contNo, mag, a));
}

// Uses the same position rules as RelAreaFix, then reads contNo, the start and end offsets and the
// curve as gated items, and the step count as the final WORD.
int CArticLoadMgr::LoadExpStresContCcTimeRelCrv(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    BYTE type = 0, contNo = 0;
    char startAdd = 0, endAdd = 0, curve = 0;
    WORD devide = 0;
    ExpArgPos start, end;
    if (GetExpByte(text, &type, kExpGated) || ExpArgTakePos(*this, text, &start, false, kExpGated) ||
        ExpArgTakePos(*this, text, &end, true, kExpGated) || GetExpByte(text, &contNo, kExpGated) ||
        GetExpChar(text, &startAdd, kExpGated) || GetExpChar(text, &endAdd, kExpGated) ||
        GetExpChar(text, &curve, kExpGated) || GetExpWord(text, &devide, kExpFinal) || !start.meas || !end.given)
        return 1;
    // Devide steps the curve: 0 would never move it.
    if (devide == 0) return 1;
    // The three chars go on as signed char, so negative offsets and curves keep their sign.
    const auto s = static_cast<signed char>(startAdd), e = static_cast<signed char>(endAdd),
               c = static_cast<signed char>(curve);
    if (end.meas)
        return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpStresContCcTimeRelCrv(
                                     blk, evntNo, type, start.meas.get(), end.meas.get(), contNo, s, e, c, devide));
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpStresContCcTimeRelCrv(
                                 blk, evntNo, type, start.meas.get(), end.ticks, contNo, s, e, c, devide));
}

// A note-based curve that reads no position items. start and end are LONG times and the offsets
// are shorts narrowed by LimitShort. The list is freed on return, and the expression gets only its
// pointer.
int CArticLoadMgr::LoadExpStresContCcNoteCrv(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    std::unique_ptr<CArticWrkEvntList> notes;
    BYTE type = 0, contNo = 0;
    LONG start = 0, end = 0;
    short startAdd = 0, endAdd = 0;
    char curve = 0;
    WORD devide = 0;
    if (GetExpNoteList(text, &notes) || GetExpByte(text, &type, kExpGated) || GetExpByte(text, &contNo, kExpGated) ||
        GetExpLong(text, &start, kExpGated) || GetExpLong(text, &end, kExpGated) ||
        GetExpShort(text, &startAdd, kExpGated) || GetExpShort(text, &endAdd, kExpGated) ||
        GetExpChar(text, &curve, kExpGated) || GetExpWord(text, &devide, kExpFinal))
        return 1;
    // Devide 0 is read: the expression refuses a curve without steps when it runs.
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpStresContCcNoteCrv(
                                 blk, evntNo, notes.get(), type, contNo, start, end, startAdd, endAdd,
                                 static_cast<signed char>(curve), devide));
}

// Reads the note list, then type, contNo and time as gated items and val as the final byte;
// nothing after val is checked.
int CArticLoadMgr::LoadExpStresContCcNoteCreAbs(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    std::unique_ptr<CArticWrkEvntList> notes;
    BYTE type = 0, contNo = 0, val = 0;
    LONG time = 0;
    if (GetExpNoteList(text, &notes) || GetExpByte(text, &type, kExpGated) || GetExpByte(text, &contNo, kExpGated) ||
        GetExpLong(text, &time, kExpGated) || GetExpByte(text, &val, kExpFinal))
        return 1;
    // notes.get() lends the list; the unique_ptr frees it after the append, whichever way the
    // append goes.
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow)
                                 CArticExpStresContCcNoteCreAbs(blk, evntNo, notes.get(), type, contNo, time, val));
}

// Works like CreAbs, with a second time, timeR, read as a gated item between time and val.
int CArticLoadMgr::LoadExpStresContCcNoteCreAbs2(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    std::unique_ptr<CArticWrkEvntList> notes;
    BYTE type = 0, contNo = 0, val = 0;
    LONG time = 0, timeR = 0;
    if (GetExpNoteList(text, &notes) || GetExpByte(text, &type, kExpGated) || GetExpByte(text, &contNo, kExpGated) ||
        GetExpLong(text, &time, kExpGated) || GetExpLong(text, &timeR, kExpGated) ||
        GetExpByte(text, &val, kExpFinal))
        return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpStresContCcNoteCreAbs2(blk, evntNo, notes.get(), type,
                                                                                contNo, time, timeR, val));
}

// Reads through an ExpItems cursor, which drops the consumed text when destroyed. The note
// references are looked up in the work's number table as they are read, so an unknown note refuses
// the line here.
int CArticLoadMgr::LoadExpStresContCcNoteCreRel(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    CArticExpNoteRefs notes;
    ExpItems in(*this, text);
    BYTE type = 0, contNo = 0;
    LONG time = 0;
    char add = 0;
    // A gated item whose delimiter is not ',' is passed over and keeps its 0. Reading stops at the
    // first failure, leaving the cursor where it stopped.
    if (in.NoteList(&notes) || in.Byte(&type, kExpGated) || in.Byte(&contNo, kExpGated) ||
        in.Long(&time, kExpGated) || in.Char(&add, kExpFinal))
        return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpStresContCcNoteCreRel(blk, evntNo, CArticExpNoteArg(notes), type, contNo,
                                                                               time, static_cast<signed char>(add)));
}

// Reads the same items as CreRel, with timeR after time; LoadFiredExp builds this class from the
// same five values in the same order.
int CArticLoadMgr::LoadExpStresContCcNoteCreRel2(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    CArticExpNoteRefs notes;
    ExpItems in(*this, text);
    BYTE type = 0, contNo = 0;
    LONG time = 0, timeR = 0;
    char add = 0;
    if (in.NoteList(&notes) || in.Byte(&type, kExpGated) || in.Byte(&contNo, kExpGated) ||
        in.Long(&time, kExpGated) || in.Long(&timeR, kExpGated) ||
        in.Char(&add, kExpFinal))
        return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpStresContCcNoteCreRel2(
                                 blk, evntNo, CArticExpNoteArg(notes), type, contNo, time, timeR, static_cast<signed char>(add)));
}
