// Class loaders of note creation, note deletion and the debug carriers.
// Each reads its items in the order the class's writer gives them; what it
// read is released on every path.
#include <memory>
#include <new>

#include "engine/expressions/ArticExp.h"
#include "engine/expressions/ArticExpCreNote.h"
#include "engine/expressions/ArticExpNotes.h"
#include "engine/loaders/ArticLoadMgr.h"

// Reads the note list, then type, time, dur and key as gated items and velo as the final one; a
// gated item whose delimiter is not ',' keeps its 0. The block is checked only after every item is
// read, so even with a null block the items are consumed from text.
int CArticLoadMgr::LoadExpCreNote(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty()) return 1;
    CArticWrkEvntList notes;
    BYTE type = 0, key = 0, velo = 0;
    LONG time = 0;
    ULONG dur = 0;
    if (GetExpNoteList(text, &notes) || GetExpByte(text, &type, kExpGated) || GetExpLong(text, &time, kExpGated) ||
        GetExpULong(text, &dur, kExpGated) || GetExpByte(text, &key, kExpGated) ||
        GetExpByte(text, &velo, kExpFinal))
        return 1;
    if (!blk) return 1;
    return CArticLoadMgr::AppendExpArg(blk,
                         new (std::nothrow) CArticExpCreNote(blk, evntNo, CArticExpNoteArg::Moved(&notes), type, time, dur, key, velo));
}

// Works like LoadExpCreNote, but velo must be followed by some delimiter (kExpFollowed) so that
// gen can come after it as the final item.
int CArticLoadMgr::LoadExpCreNote2(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty()) return 1;
    CArticWrkEvntList notes;
    BYTE type = 0, key = 0, velo = 0, gen = 0;
    LONG time = 0;
    ULONG dur = 0;
    if (GetExpNoteList(text, &notes) || GetExpByte(text, &type, kExpGated) || GetExpLong(text, &time, kExpGated) ||
        GetExpULong(text, &dur, kExpGated) || GetExpByte(text, &key, kExpGated) ||
        GetExpByte(text, &velo, kExpFollowed) || GetExpByte(text, &gen, kExpFinal))
        return 1;
    if (!blk) return 1;
    return CArticLoadMgr::AppendExpArg(
        blk, new (std::nothrow) CArticExpCreNote2(blk, evntNo, CArticExpNoteArg::Moved(&notes), type, time, dur, key, velo, gen));
}

// Only the note list is read; nothing after it is checked.
int CArticLoadMgr::LoadExpDel(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty()) return 1;
    CArticWrkEvntList notes;
    if (GetExpNoteList(text, &notes) || !blk) return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpDel(blk, evntNo, CArticExpNoteArg::Moved(&notes)));
}

int CArticLoadMgr::LoadExpDebug_i(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty()) return 1;
    CArticExpNoteRefs notes;
    // The cursor drops what it read from text when it is destroyed, on every return.
    ExpItems in(*this, text);
    LONG value = 0;
    if (in.NoteList(&notes) || in.Long(&value, kExpFinal) || !blk) return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpDebug_i(blk, evntNo, CArticExpNoteArg(notes), value));
}

int CArticLoadMgr::LoadExpDebug_i2(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty()) return 1;
    CArticExpNoteRefs notes;
    ExpItems in(*this, text);
    CString info;
    LONG value = 0;
    // Text cuts the file-name item at the cursor. The item must be followed by ',' and loses its
    // double quotes, and the cursor then restarts at the front of the shortened text.
    if (in.NoteList(&notes) || in.Text(&info) || in.Long(&value, kExpFinal) || !blk)
        return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpDebug_i2(blk, evntNo, CArticExpNoteArg(notes), info.c_str(), value));
}

int CArticLoadMgr::LoadExpDebug_d(CExString& text, ULONG evntNo, CArticExpBlk* blk) {
    if (text.IsEmpty()) return 1;
    CArticWrkEvntList notes;
    double value = 0.0;
    // The value is read as a real number with '.' as the decimal point. An empty item reads 0.0,
    // and any characters left in the token refuse it.
    if (GetExpNoteList(text, &notes) || GetExpDouble(text, &value, kExpFinal) || !blk) return 1;
    return CArticLoadMgr::AppendExpArg(blk, new (std::nothrow) CArticExpDebug_d(blk, evntNo, CArticExpNoteArg::Moved(&notes), value));
}
