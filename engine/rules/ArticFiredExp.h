// The values of a fired expression line of a known simple form, read as its
// text is rendered: a receiver that can make the expression from them need
// not read the text back. The text is rendered all the same (the note keeps
// it), and a receiver that does not take these values reads the text.
#pragma once

#include "platform/String.h"
#include "platform/Types.h"

struct CArticFiredExp {
    enum Kind : unsigned char {
        kNone,               // no values: the text is read
        kDebugI2,            // CArticExpDebug_i2(n{notes}, "info", value)
        kStresVeloNoteAbs,   // CArticExpStresVeloNoteAbs(n{notes}, velo)
        kStresContCcNoteCreRel2,  // ...CreRel2(n{notes}, type, cc, time, timeR, add)
        kKeySft,             // CArticExpKeySft(n{notes}, shift)
        kTimeSft,            // CArticExpTimeSft(n{notes}, time)
        kDurAbs,             // CArticExpDurAbs(n{notes}, dur)
        kCreNote,            // CArticExpCreNote(n{notes}, type, time, dur, key, velo)
        kCreNote2,           // CArticExpCreNote2(n{notes}, type, time, dur, key, velo, gen)
    };
    static constexpr int kMaxNotes = 4;
    static constexpr int kMaxValues = 6;

    Kind kind = kNone;
    int noteCount = 0;
    ULONG notes[kMaxNotes] = {};  // the notes' numbers as the text names them
    CString info;                 // the text item, its double quotes gone
    CString infoAsWritten;        // the text item as the line writes it
    LONG values[kMaxValues] = {}; // the number items as the text gives them
};
