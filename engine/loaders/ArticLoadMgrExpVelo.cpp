// Class loaders of the velocity-stress expressions: velocities of listed
// notes, of the notes at a position, and a curve over a stretch.
#include <new>

#include "engine/expressions/ArticExpStresVelo.h"
#include "engine/loaders/ArticLoadMgrExpArg.h"

// Reads a note list, then a velocity byte as the final item. Returns 1 on empty text, a null block
// or any failed read; otherwise returns what AppendExpArg gives for the new expression.
int CArticLoadMgr::LoadExpStresVeloNoteAbs(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    CArticExpNoteRefs notes;
    ExpItems in(*this, text);
    BYTE velo = 0;
    // The || chain stops at the first failed read, so the velocity is read only after the note
    // list succeeded. kExpFinal marks it as the text's last item.
    if (in.NoteList(&notes) || in.Byte(&velo, kExpFinal)) return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpStresVeloNoteAbs(blk, evntNo, CArticExpNoteArg(notes), velo));
}

// Works as the absolute form, but the last item is a velocity change read as a char.
int CArticLoadMgr::LoadExpStresVeloNoteRel(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    CArticExpNoteRefs notes;
    ExpItems in(*this, text);
    char add = 0;
    if (in.NoteList(&notes) || in.Char(&add, kExpFinal)) return 1;
    // The cast makes the change signed whatever the signedness of char: a byte read as 250 becomes
    // -6.
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpStresVeloNoteRel(blk, evntNo, CArticExpNoteArg(notes),
                                                                          static_cast<signed char>(add)));
}

// Reads the type, a position and the final velocity byte, in that order.
int CArticLoadMgr::LoadExpStresVeloTimeAbs(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    BYTE type = 0, velo = 0;
    ExpArgPos pos;
    if (GetExpByte(text, &type, kExpGated) || ExpArgTakePos(*this, text, &pos, false, kExpGated) ||
        GetExpByte(text, &velo, kExpFinal) || !pos.meas)
        return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpStresVeloTimeAbs(blk, evntNo, type, pos.meas.get(), velo));
}

// Reads items in the same order as LoadExpStresVeloTimeAbs, with a signed change in place of the
// velocity.
int CArticLoadMgr::LoadExpStresVeloTimeRel(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    BYTE type = 0;
    char add = 0;
    ExpArgPos pos;
    if (GetExpByte(text, &type, kExpGated) || ExpArgTakePos(*this, text, &pos, false, kExpGated) ||
        GetExpChar(text, &add, kExpFinal) || !pos.meas)
        return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpStresVeloTimeRel(blk, evntNo, type, pos.meas.get(),
                                                                          static_cast<signed char>(add)));
}

// Reads the type, a note list, start and end positions, two changes and a curve value. The start
// needs a measure; the end only needs to be given.
int CArticLoadMgr::LoadExpStresVeloTimeRelCrv(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty() || !blk) return 1;
    BYTE type = 0;
    std::unique_ptr<CArticWrkEvntList> notes;
    ExpArgPos start, end;
    char startAdd = 0, endAdd = 0, curve = 0;
    if (GetExpByte(text, &type, kExpGated) || GetExpNoteList(text, &notes) ||
        ExpArgTakePos(*this, text, &start, false, kExpGated) || ExpArgTakePos(*this, text, &end, true, kExpGated) ||
        GetExpChar(text, &startAdd, kExpGated) || GetExpChar(text, &endAdd, kExpGated) ||
        GetExpChar(text, &curve, kExpFinal) || !start.meas || !end.given)
        return 1;
    // Each value is made signed as in LoadExpStresVeloNoteRel, so 250 becomes -6.
    const auto s = static_cast<signed char>(startAdd), e = static_cast<signed char>(endAdd),
               c = static_cast<signed char>(curve);
    // An end with a measure uses the measure form of the constructor; otherwise the end is passed
    // as its ticks.
    if (end.meas)
        return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpStresVeloTimeRelCrv(
                                     blk, evntNo, type, notes.get(), start.meas.get(), end.meas.get(), s, e, c));
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpStresVeloTimeRelCrv(blk, evntNo, type, notes.get(),
                                                                             start.meas.get(), end.ticks, s, e, c));
}
