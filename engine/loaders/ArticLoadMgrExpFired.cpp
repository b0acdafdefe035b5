// Expressions made from the values of a fired line instead of its text.
#include <new>

#include "engine/expressions/ArticExp.h"
#include "engine/expressions/ArticExpCreNote.h"
#include "engine/expressions/ArticExpDur.h"
#include "engine/expressions/ArticExpNotes.h"
#include "engine/expressions/ArticExpStresCont.h"
#include "engine/expressions/ArticExpStresVelo.h"
#include "engine/expressions/ArticExpTime.h"
#include "engine/loaders/ArticLoadMgr.h"
#include "engine/rules/ArticFiredExp.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrk.h"

// Builds an expression from a fired rule's numeric values instead of its text. The note numbers
// are resolved first, then the kind picks the class, and each value is narrowed to the
// constructor's type. It returns 1 on any failure, with nothing appended.
int CArticLoadMgr::LoadFiredExp(const CArticFiredExp& fired, ULONG evntNo, CArticExpBlk* blk) {
    // A number the expression data cannot register is refused by the
    // dispatcher, with its report.
    if (!blk || !m_pWrk || evntNo > kMaxEvntNo) return 1;
    // The notes as the text's note list names them: each by its number.
    CArticExpNoteRefs notes;
    // Each listed number must name an event in the work's number table; a single unknown number
    // refuses the whole expression.
    for (int i = 0; i < fired.noteCount; ++i) {
        CArticWrkEvnt* e = m_pWrk->GetEvntInEvntPosArray(fired.notes[i], 0);
        if (!e) return 1;
        notes.Add(e);
    }
    // This stays null if a nothrow allocation fails; AppendExpArg then returns 1.
    CArticExpEvnt* made = nullptr;
    switch (fired.kind) {
        case CArticFiredExp::kDebugI2:
            // fired.info is passed as a C string, and values[0] is passed without narrowing.
            made = new (std::nothrow) CArticExpDebug_i2(blk, evntNo, CArticExpNoteArg(notes), fired.info.c_str(), fired.values[0]);
            break;
        case CArticFiredExp::kStresVeloNoteAbs: {
            BYTE velo = 0;
            // A value that LimitByte does not accept refuses the expression instead of being cut
            // down to fit.
            if (CArticUtil::LimitByte(fired.values[0], &velo) != 0) return 1;
            made = new (std::nothrow) CArticExpStresVeloNoteAbs(blk, evntNo, CArticExpNoteArg(notes), velo);
            break;
        }
        case CArticFiredExp::kStresContCcNoteCreRel2: {
            BYTE type = 0, contNo = 0;
            char add = 0;
            // values[] follows the text form's item order: 0 type, 1 contNo, 2 time, 3 timeR, 4
            // add. Only the narrowed ones are checked; time and timeR pass as they are.
            if (CArticUtil::LimitByte(fired.values[0], &type) != 0 || CArticUtil::LimitByte(fired.values[1], &contNo) != 0 ||
                CArticUtil::LimitChar(fired.values[4], &add) != 0)
                return 1;
            made = new (std::nothrow) CArticExpStresContCcNoteCreRel2(blk, evntNo, CArticExpNoteArg(notes), type, contNo,
                                                                     fired.values[2], fired.values[3],
                                                                     static_cast<signed char>(add));
            break;
        }
        case CArticFiredExp::kKeySft: {
            char shift = 0;
            if (CArticUtil::LimitChar(fired.values[0], &shift) != 0) return 1;
            // This class copies its notes from a list.
            CArticWrkEvntList list;
            for (CArticWrkEvnt* e : notes) list.AddTail(e);
            made = new (std::nothrow) CArticExpKeySft(blk, evntNo, &list, static_cast<signed char>(shift));
            break;
        }
        case CArticFiredExp::kTimeSft:
            // The shift passes as given, with no range check.
            made = new (std::nothrow) CArticExpTimeSft(blk, evntNo, CArticExpNoteArg(notes), fired.values[0]);
            break;
        case CArticFiredExp::kDurAbs: {
            ULONG dur = 0;
            if (CArticUtil::LimitULong(fired.values[0], &dur) != 0) return 1;
            made = new (std::nothrow) CArticExpDurAbs(blk, evntNo, CArticExpNoteArg(notes), dur);
            break;
        }
        case CArticFiredExp::kCreNote:
        case CArticFiredExp::kCreNote2: {
            BYTE type = 0, key = 0, velo = 0, gen = 0;
            ULONG dur = 0;
            const bool two = fired.kind == CArticFiredExp::kCreNote2;
            // The indexes follow the text form's order: 0 type, 1 time (passed unnarrowed), 2 dur,
            // 3 key, 4 velo, and 5 gen for kCreNote2 only.
            if (CArticUtil::LimitByte(fired.values[0], &type) != 0 || CArticUtil::LimitULong(fired.values[2], &dur) != 0 ||
                CArticUtil::LimitByte(fired.values[3], &key) != 0 || CArticUtil::LimitByte(fired.values[4], &velo) != 0 ||
                (two && CArticUtil::LimitByte(fired.values[5], &gen) != 0))
                return 1;
            if (two)
                made = new (std::nothrow)
                    CArticExpCreNote2(blk, evntNo, CArticExpNoteArg(notes), type, fired.values[1], dur, key, velo, gen);
            else
                made = new (std::nothrow)
                    CArticExpCreNote(blk, evntNo, CArticExpNoteArg(notes), type, fired.values[1], dur, key, velo);
            break;
        }
        // A kind with no case here returns 1 without creating anything.
        default: return 1;
    }
    // A refused append is refused again, and reported, when the text is read.
    return AppendExpArg(blk, made);
}
