// Every expression class written, read and written again with each item at
// an end of its range: what a writer writes, the reader takes back, and the
// second writing is the same text byte for byte.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "services/ArticErr.h"
#include "engine/expressions/ArticExp.h"
#include "engine/expressions/ArticExpStresCont.h"
#include "engine/expressions/ArticMeas.h"
#include "engine/loaders/ArticLoadMgr.h"
#include "engine/loaders/ExpLoaderFixture.h"

namespace {

// One constructor form of a class: its items with every number at the low
// end of its range, and with every number at the high end. Positions run
// from 0/0/0 (or tick 0) to the largest bar, beat and tick (or tick count).
struct RangeEndsRow {
    // Name of the expression class written before the parentheses; a class with several
    // constructor forms appears in several rows, once per form, so this field is not unique across
    // the table.
    const char* className;
    // Item text placed between "( " and " )" in the low dump: numbers at the bottom of their range
    // (0, -128, -32768 or -2147483648, and 1 where an item starts at 1), quoted strings, and lists
    // written as a count followed by the notes in braces, such as 1{:w1} or the empty 0{}.
    const char* low;
    // Item text for the high dump, in the same order and form as low: 255, 127, 65535, 32767 or
    // 2147483647 as the range allows, and two-note lists such as 2{:w1,:w12} in place of one-note
    // lists.
    const char* high;
};

// Row order sets the expression numbers e0, e1, ... in both dumps, so inserting a row renumbers
// every later line; the round trip still holds because the expected text is built from the table.
// Rows for one class differ only in how a position is given, as a bar/beat/tick triple or a single
// tick, so each form gets exercised at both ends.
const RangeEndsRow kRangeEndsRows[] = {
    {"CArticExpTempoAbs", "0, 0/0/0, 0, 0",
     "255, 2147483647/2147483647/2147483647, 65535, 65535"},
    {"CArticExpTempoAbs", "0, 0, 0, 0",
     "255, 2147483647, 65535, 65535"},
    {"CArticExpTempoAbsRel", "0, 0/0/0",
     "255, 2147483647/2147483647/2147483647"},
    {"CArticExpTempoAbsRel", "0, 0",
     "255, 2147483647"},
    {"CArticExpTempoRelFix", "0, 0/0/0, 0",
     "255, 2147483647/2147483647/2147483647, 65535"},
    {"CArticExpTempoRelFix", "0, 0, 0",
     "255, 2147483647, 65535"},
    {"CArticExpTempoRelCrv", "0, 0/0/0, 0/0/0, 0, 0, -128, 1",
     "255, 2147483647/2147483647/2147483647, 2147483647/2147483647/2147483647, 65535, 65535, 127, 65535"},
    {"CArticExpTempoRelCrv", "0, 0/0/0, 0, 0, 0, -128, 1",
     "255, 2147483647/2147483647/2147483647, 2147483647, 65535, 65535, 127, 65535"},
    {"CArticExpTempoRelCrv", "0, 0, 0, 0, 0, -128, 1",
     "255, 2147483647, 2147483647, 65535, 65535, 127, 65535"},
    {"CArticExpTempoFermata", "0, 1{:w1}, 0, 0",
     "255, 2{:w1,:w12}, 65535, 2147483647"},
    {"CArticExpTempoBreath", "0, 1{:w1}, 0, 0",
     "255, 2{:w1,:w12}, 65535, 2147483647"},
    {"CArticExpInitPrmChange", "0/0/0, \"00\", \"000000\", \"00\"",
     "2147483647/2147483647/2147483647, \"FF\", \"FFFFFF\", \"7F7F7F\""},
    {"CArticExpInitPrmChange", "0, \"00\", \"000000\", \"00\"",
     "2147483647, \"FF\", \"FFFFFF\", \"7F7F7F\""},
    {"CArticExpInitPrmChange2", "0, 0, 0/0/0, \"00\", \"000000\", \"00\"",
     "65535, 65535, 2147483647/2147483647/2147483647, \"FF\", \"FFFFFF\", \"7F7F7F\""},
    {"CArticExpInitPrmChange2", "0, 0, 0, \"00\", \"000000\", \"00\"",
     "65535, 65535, 2147483647, \"FF\", \"FFFFFF\", \"7F7F7F\""},
    {"CArticExpInitPrmChange3", "1{:w1}, -2147483648, \"00\", \"000000\", \"00\"",
     "2{:w1,:w12}, 2147483647, \"FF\", \"FFFFFF\", \"7F7F7F\""},
    {"CArticExpInitPrmChangeKv", "0/0/0, \"000000\", \"00\"",
     "2147483647/2147483647/2147483647, \"FFFFFF\", \"7F7F7F\""},
    {"CArticExpInitPrmChangeKv", "0, \"000000\", \"00\"",
     "2147483647, \"FFFFFF\", \"7F7F7F\""},
    {"CArticExpInitPrmChangeKv2", "0, 0, 0/0/0, \"000000\", \"00\"",
     "65535, 65535, 2147483647/2147483647/2147483647, \"FFFFFF\", \"7F7F7F\""},
    {"CArticExpInitPrmChangeKv2", "0, 0, 0, \"000000\", \"00\"",
     "65535, 65535, 2147483647, \"FFFFFF\", \"7F7F7F\""},
    {"CArticExpInitPrmChangeKv3", "1{:w1}, -2147483648, \"000000\", \"00\"",
     "2{:w1,:w12}, 2147483647, \"FFFFFF\", \"7F7F7F\""},
    {"CArticExpInitKvinit", "0/0/0",
     "2147483647/2147483647/2147483647"},
    {"CArticExpInitKvinit", "0",
     "2147483647"},
    {"CArticExpInitKvinit2", "0, 0, 0/0/0",
     "65535, 65535, 2147483647/2147483647/2147483647"},
    {"CArticExpInitKvinit2", "0, 0, 0",
     "65535, 65535, 2147483647"},
    {"CArticExpInitPro", "0/0/0, 0, 0, 0",
     "2147483647/2147483647/2147483647, 255, 255, 255"},
    {"CArticExpInitPro", "0, 0, 0, 0",
     "2147483647, 255, 255, 255"},
    {"CArticExpInitPro2", "0, 0, 0/0/0, 0, 0, 0",
     "65535, 65535, 2147483647/2147483647/2147483647, 255, 255, 255"},
    {"CArticExpInitPro2", "0, 0, 0, 0, 0, 0",
     "65535, 65535, 2147483647, 255, 255, 255"},
    {"CArticExpInitPro3", "1{:w1}, -2147483648, 0, 0, 0",
     "2{:w1,:w12}, 2147483647, 255, 255, 255"},
    {"CArticExpInitPbRange", "0, 0/0/0, 0",
     "255, 2147483647/2147483647/2147483647, 255"},
    {"CArticExpInitPbRange", "0, 0, 0",
     "255, 2147483647, 255"},
    {"CArticExpInitPbRange2", "0, 0, 0, 0/0/0, 0",
     "255, 65535, 65535, 2147483647/2147483647/2147483647, 255"},
    {"CArticExpInitPbRange2", "0, 0, 0, 0, 0",
     "255, 65535, 65535, 2147483647, 255"},
    {"CArticExpInitPbRange3", "1{:w1}, -2147483648, 0",
     "2{:w1,:w12}, 2147483647, 255"},
    {"CArticExpStresVeloNoteAbs", "1{:w1}, 0",
     "2{:w1,:w12}, 255"},
    {"CArticExpStresVeloNoteRel", "1{:w1}, -128",
     "2{:w1,:w12}, 127"},
    {"CArticExpStresVeloTimeAbs", "0, 0/0/0, 0",
     "255, 2147483647/2147483647/2147483647, 255"},
    {"CArticExpStresVeloTimeRel", "0, 0/0/0, -128",
     "255, 2147483647/2147483647/2147483647, 127"},
    {"CArticExpStresVeloTimeRelCrv", "0, 1{:w1}, 0/0/0, 0/0/0, -128, -128, -128",
     "255, 2{:w1,:w12}, 2147483647/2147483647/2147483647, 2147483647/2147483647/2147483647, 127, 127, 127"},
    {"CArticExpStresVeloTimeRelCrv", "0, 1{:w1}, 0/0/0, 0, -128, -128, -128",
     "255, 2{:w1,:w12}, 2147483647/2147483647/2147483647, 2147483647, 127, 127, 127"},
    {"CArticExpDurRel", "1{:w1}, 0",
     "2{:w1,:w12}, 65535"},
    {"CArticExpDurRel2", "1{:w1}, -2147483648",
     "2{:w1,:w12}, 2147483647"},
    {"CArticExpDurAbs", "1{:w1}, 0",
     "2{:w1,:w12}, 2147483647"},
    {"CArticExpDurBp", "1{:w1}, 0, 0",
     "2{:w1,:w12}, 2147483647, 65535"},
    {"CArticExpDurAll", "0/0/0, 0/0/0, 0, 0",
     "2147483647/2147483647/2147483647, 2147483647/2147483647/2147483647, 2147483647, 65535"},
    {"CArticExpKeySft", "1{:w1}, -128",
     "2{:w1,:w12}, 127"},
    {"CArticExpArraySlurPb", "1{:w1}, 0",
     "2{:w1,:w12}, 255"},
    {"CArticExpArraySlurDur", "1{:w1}, 0, -2147483648",
     "2{:w1,:w12}, 255, 2147483647"},
    {"CArticExpArrayTie", "1{:w1}, 0",
     "2{:w1,:w12}, 255"},
    {"CArticExpArrayTurn1", "1{:w1}, 0, -128, -128",
     "2{:w1,:w12}, 255, 127, 127"},
    {"CArticExpArrayTurn2", "1{:w1}, 0, -128, -128",
     "2{:w1,:w12}, 255, 127, 127"},
    {"CArticExpArrayTurn3", "1{:w1}, 0, -128, -128",
     "2{:w1,:w12}, 255, 127, 127"},
    {"CArticExpArrayTurn4", "1{:w1}, 0, -128, -128, -128",
     "2{:w1,:w12}, 255, 127, 127, 127"},
    {"CArticExpArrayTurn5", "1{:w1}, 0, -128, -128, -128",
     "2{:w1,:w12}, 255, 127, 127, 127"},
    {"CArticExpArrayTurn6", "1{:w1}, 0, -128, -128, -128",
     "2{:w1,:w12}, 255, 127, 127, 127"},
    {"CArticExpArrayTrill1", "1{:w1}, 1, -128, -128, 0, 0, 0, 0",
     "2{:w1,:w12}, 2147483647, 127, 127, 255, 2147483647, 255, 2147483647"},
    {"CArticExpArrayTrill2", "1{:w1}, 1, -128, -128, -128, 0, 0, 0, 0",
     "2{:w1,:w12}, 2147483647, 127, 127, 127, 255, 2147483647, 255, 2147483647"},
    {"CArticExpArrayStop", "1{:w1}, -128, 0, 0",
     "2{:w1,:w12}, 127, 2147483647, 2147483647"},
    {"CArticExpArrayUsrStop", "1{:w1}, \"a\", 0, 0/0/0, 0/0/0, -128, 0, 0",
     "2{:w1,:w12}, \"ボマ\", 255, 2147483647/2147483647/2147483647, 2147483647/2147483647/2147483647, 127, 2147483647, 2147483647"},
    {"CArticExpStresContCcTimeAbs", "0, 0/0/0, 0, 0",
     "255, 2147483647/2147483647/2147483647, 255, 255"},
    {"CArticExpStresContCcTimeRelFix", "0, 0/0/0, 0, -128",
     "255, 2147483647/2147483647/2147483647, 255, 127"},
    {"CArticExpStresContCcTimeRelAreaFix", "0, 0/0/0, 0/0/0, 0, 0, -128",
     "255, 2147483647/2147483647/2147483647, 2147483647/2147483647/2147483647, 255, 65535, 127"},
    {"CArticExpStresContCcTimeRelAreaFix", "0, 0/0/0, 0, 0, 0, -128",
     "255, 2147483647/2147483647/2147483647, 2147483647, 255, 65535, 127"},
    {"CArticExpStresContCcTimeRelCrv", "0, 0/0/0, 0/0/0, 0, -128, -128, -128, 1",
     "255, 2147483647/2147483647/2147483647, 2147483647/2147483647/2147483647, 255, 127, 127, 127, 65535"},
    {"CArticExpStresContCcTimeRelCrv", "0, 0/0/0, 0, 0, -128, -128, -128, 1",
     "255, 2147483647/2147483647/2147483647, 2147483647, 255, 127, 127, 127, 65535"},
    {"CArticExpStresContCcNoteCrv", "1{:w1}, 0, 0, -2147483648, -2147483648, -32768, -32768, -128, 0",
     "2{:w1,:w12}, 255, 255, 2147483647, 2147483647, 32767, 32767, 127, 65535"},
    {"CArticExpStresContCcNoteCreAbs", "1{:w1}, 0, 0, -2147483648, 0",
     "2{:w1,:w12}, 255, 255, 2147483647, 255"},
    {"CArticExpStresContCcNoteCreAbs2", "1{:w1}, 0, 0, -2147483648, -2147483648, 0",
     "2{:w1,:w12}, 255, 255, 2147483647, 2147483647, 255"},
    {"CArticExpStresContCcNoteCreRel", "1{:w1}, 0, 0, -2147483648, -128",
     "2{:w1,:w12}, 255, 255, 2147483647, 127"},
    {"CArticExpStresContCcNoteCreRel2", "1{:w1}, 0, 0, -2147483648, -2147483648, -128",
     "2{:w1,:w12}, 255, 255, 2147483647, 2147483647, 127"},
    {"CArticExpPackNrpnNoteCreAbs", "1{:w1}, 0, 0, 0, -2147483648, 0",
     "2{:w1,:w12}, 255, 255, 255, 2147483647, 255"},
    {"CArticExpPackNrpnNoteCreRel", "1{:w1}, 0, 0, 0, -2147483648, -128",
     "2{:w1,:w12}, 255, 255, 255, 2147483647, 127"},
    {"CArticExpPackRpnNoteCreAbs", "1{:w1}, 0, 0, 0, -2147483648, 0",
     "2{:w1,:w12}, 255, 255, 255, 2147483647, 255"},
    {"CArticExpPackRpnNoteCreRel", "1{:w1}, 0, 0, 0, -2147483648, -128",
     "2{:w1,:w12}, 255, 255, 255, 2147483647, 127"},
    {"CArticExpPitchCrv", "0, 0/0/0, 0/0/0, -32768, -32768, -128, 1",
     "255, 2147483647/2147483647/2147483647, 2147483647/2147483647/2147483647, 32767, 32767, 127, 65535"},
    {"CArticExpPitchCrv", "0, 0/0/0, 0, -32768, -32768, -128, 1",
     "255, 2147483647/2147483647/2147483647, 2147483647, 32767, 32767, 127, 65535"},
    {"CArticExpPitchCrv2", "1{:w1}, 0, -2147483648, -2147483648, -32768, -32768, -128, 1",
     "2{:w1,:w12}, 255, 2147483647, 2147483647, 32767, 32767, 127, 65535"},
    {"CArticExpPitchSlide", "1{:w1}, 0, -2147483648, -2147483648, -32768, -32768, -128, 1",
     "2{:w1,:w12}, 255, 2147483647, 2147483647, 32767, 32767, 127, 65535"},
    {"CArticExpPitchSlide2", "1{:w1}, 0, -2147483648, -2147483648, -32768, -32768, -128, 1",
     "2{:w1,:w12}, 255, 2147483647, 2147483647, 32767, 32767, 127, 65535"},
    {"CArticExpPitchGtrBend", "1{:w1}, 0, -2147483648, -2147483648, -128, -128, 1",
     "2{:w1,:w12}, 255, 2147483647, 2147483647, 127, 127, 65535"},
    {"CArticExpPitchGtrSlide", "1{:w1}, 0, -2147483648, -2147483648, -128, -128, 1",
     "2{:w1,:w12}, 255, 2147483647, 2147483647, 127, 127, 65535"},
    {"CArticExpTimeSft", "1{:w1}, -2147483648",
     "2{:w1,:w12}, 2147483647"},
    {"CArticExpTimeSft2", "1{:w1}, -2147483648, 0",
     "2{:w1,:w12}, 2147483647, 255"},
    {"CArticExpTimeSwing", "1{:w1}, 0, 1, 0, 0, 0",
     "2{:w1,:w12}, 255, 2147483647, 255, 255, 2147483647"},
    {"CArticExpTimeWaltz", "1{:w1}, 0, 1, 0, 0, 0, 0, 0",
     "2{:w1,:w12}, 255, 2147483647, 255, 255, 2147483647, 255, 2147483647"},
    {"CArticExpFileSmfContCc", "1{:w1}, \"a.mid\", 0, 0/0/0, 0/0/0, 0, 0",
     "2{:w1,:w12}, \"b.mid\", 255, 2147483647/2147483647/2147483647, 2147483647/2147483647/2147483647, 255, 65535"},
    {"CArticExpFileSmfContCc", "1{:w1}, \"a.mid\", 0, 0/0/0, 0, 0, 0",
     "2{:w1,:w12}, \"b.mid\", 255, 2147483647/2147483647/2147483647, 2147483647, 255, 65535"},
    {"CArticExpFileSmfContCc2", "1{:w1}, \"a.mid\", 0, -2147483648, -2147483648, 0, 0",
     "2{:w1,:w12}, \"b.mid\", 255, 2147483647, 2147483647, 255, 65535"},
    {"CArticExpFileSmfContCc3", "1{:w1}, \"a.mid\", 0, -2147483648, -2147483648, 0, 0, 0",
     "2{:w1,:w12}, \"b.mid\", 255, 2147483647, 2147483647, 255, 65535, 65535"},
    {"CArticExpFileSmfContPb", "1{:w1}, \"a.mid\", 0, 0/0/0, 0/0/0, 0",
     "2{:w1,:w12}, \"b.mid\", 255, 2147483647/2147483647/2147483647, 2147483647/2147483647/2147483647, 65535"},
    {"CArticExpFileSmfContPb", "1{:w1}, \"a.mid\", 0, 0/0/0, 0, 0",
     "2{:w1,:w12}, \"b.mid\", 255, 2147483647/2147483647/2147483647, 2147483647, 65535"},
    {"CArticExpFileSmfContPb2", "1{:w1}, \"a.mid\", 0, -2147483648, -2147483648, 0",
     "2{:w1,:w12}, \"b.mid\", 255, 2147483647, 2147483647, 65535"},
    {"CArticExpFileSmfContPb3", "1{:w1}, \"a.mid\", 0, -2147483648, -2147483648, 0, 0",
     "2{:w1,:w12}, \"b.mid\", 255, 2147483647, 2147483647, 65535, 65535"},
    {"CArticExpFileSmfContPb4", "1{:w1}, \"a.mid\", 0, -2147483648, -2147483648, 0, 0, 0",
     "2{:w1,:w12}, \"b.mid\", 255, 2147483647, 2147483647, 65535, 65535, 65535"},
    {"CArticExpFileSmfContPbEg", "1{:w1}, \"a.mid\", 0, -2147483648, -2147483648, 0, 0, 0, 0, 0",
     "2{:w1,:w12}, \"b.mid\", 255, 2147483647, 2147483647, 65535, 2147483647, 2147483647, 65535, 65535"},
    {"CArticExpFileSmfContPbEg2", "1{:w1}, \"a.mid\", 0, -2147483648, -2147483648, 0, 0, 0, 0, 0, 0",
     "2{:w1,:w12}, \"b.mid\", 255, 2147483647, 2147483647, 65535, 2147483647, 2147483647, 65535, 65535, 65535"},
    {"CArticExpFileSmfNoteTril2", "1{:w1}, \"f.mid\", \"a.mid\", \"b.mid\", 0, 0, 0, 0, 0, 0, -128, -128, -128",
     "2{:w1,:w12}, \"f.mid\", \"a.mid\", \"b.mid\", 2147483647, 2147483647, 2147483647, 255, 255, 255, 127, 127, 127"},
    {"CArticExpFileSmfNoteTril3", "1{:w1}, \"f.mid\", \"a.mid\", \"b.mid\", 0, 0, 0, -128, -128, -128",
     "2{:w1,:w12}, \"f.mid\", \"a.mid\", \"b.mid\", 2147483647, 2147483647, 2147483647, 127, 127, 127"},
    {"CArticExpFileSmfNoteTurn", "1{:w1}, \"a.mid\", 0, 0, -128, -128, -128",
     "2{:w1,:w12}, \"a.mid\", 2147483647, 255, 127, 127, 127"},
    {"CArticExpFileSmfNoteTurn2", "1{:w1}, \"a.mid\", 0, -128, -128, -128",
     "2{:w1,:w12}, \"a.mid\", 2147483647, 127, 127, 127"},
    {"CArticExpFileSmfNoteMord2", "1{:w1}, \"a.mid\", 0, -128, -128, -128",
     "2{:w1,:w12}, \"a.mid\", 2147483647, 127, 127, 127"},
    {"CArticExpFileSmfNoteTrml1", "1{:w1}, \"a.mid\", 0, 0, 0, 0",
     "2{:w1,:w12}, \"a.mid\", 2147483647, 255, 255, 255"},
    {"CArticExpFileSmfNoteTrml2", "1{:w1}, 1{:w2}, \"a.mid\", 0, 0, 0, 0, -128, -128",
     "2{:w1,:w12}, 1{:w2}, \"a.mid\", 2147483647, 255, 255, 255, 127, 127"},
    {"CArticExpFileSmfNoteGlis1", "1{:w1}, \"a.mid\", 0",
     "2{:w1,:w12}, \"a.mid\", 2147483647"},
    {"CArticExpFileSmfNoteArpg", "1{:w1}, \"a.mid\", 0",
     "2{:w1,:w12}, \"a.mid\", 2147483647"},
    {"CArticExpFileSmfFree", "\"a.mid\", 0/0/0",
     "\"a.mid\", 2147483647/2147483647/2147483647"},
    {"CArticExpOrgContCc", "1{:w1}, 0, -2147483648, -2147483648, 0, 0, 0",
     "2{:w1,:w12}, 255, 2147483647, 2147483647, 255, 65535, 65535"},
    {"CArticExpLayerBow1", "1{:w1}, 0, 0",
     "2{:w1,:w12}, 255, 65535"},
    {"CArticExpLayerBow2", "1{:w1}, 0, 0, 0",
     "2{:w1,:w12}, 255, 255, 65535"},
    {"CArticExpLayerNote1", "1{:w1}, 0, 0, -2147483648, 0, 0, 0, 0, 0, 0",
     "2{:w1,:w12}, 255, 255, 2147483647, 2147483647, 255, 255, 255, 255, 255"},
    {"CArticExpLayerNote2", "1{:w1}, 0, 0, -2147483648, 0, 0, 0, 0, 0, 0, 1{:w50}",
     "2{:w1,:w12}, 255, 255, 2147483647, 2147483647, 255, 255, 255, 255, 255, 2{:w51,:w52}"},
    {"CArticExpCreNote", "1{:w1}, 0, -2147483648, 0, 0, 0",
     "2{:w1,:w12}, 255, 2147483647, 2147483647, 255, 255"},
    {"CArticExpCreNote2", "1{:w1}, 0, -2147483648, 0, 0, 0, 0",
     "2{:w1,:w12}, 255, 2147483647, 2147483647, 255, 255, 255"},
    {"CArticExpDel", "0{}",
     "2{:w1,:w12}"},
    {"CArticExpDebug_i", "1{:w1}, -2147483648",
     "2{:w1,:w12}, 2147483647"},
    {"CArticExpDebug_i2", "1{:w1}, \"a\", -2147483648",
     "2{:w1,:w12}, \"b\", 2147483647"},
    {"CArticExpDebug_d", "1{:w1}, -0.5",
     "2{:w1,:w12}, 12345.25"},
};

}  // namespace

// Work track 1 with notes w1..w12, the loader bound to it.
struct RangeEndsForm : loadtest::ExpLoaderFixture {
    // Builds work track 1 with notes w1..w12, which the TRK:1 header and the :w1 and :w12 list
    // entries in the rows refer to; every test here runs against this one fixture.
    RangeEndsForm() : ExpLoaderFixture(1, 12, 40) {}

    // The dump of every row at one end of its ranges.
    static std::vector<std::string> DumpAt(bool high) {
        // Every dump opens with the track and block header lines, and these must come back
        // unchanged as the first two written lines, since the round trip compares the whole output
        // line by line, header included.
        std::vector<std::string> lines = {"TRK:1", "BLK:0"};
        // Counts rows from zero so each line is named e0, e1, ... in table order; for example the
        // third row, low end, becomes "e2:CArticExpTempoAbsRel( 0, 0/0/0 )".
        int no = 0;
        // The exact spacing, one space inside each parenthesis, is part of the expected text,
        // because written lines are compared as strings and any other spacing would fail even if
        // the values matched.
        for (const RangeEndsRow& r : kRangeEndsRows)
            lines.push_back("e" + std::to_string(no++) + ":" + r.className + "( " + (high ? r.high : r.low) + " )");
        // Returns the two header lines followed by one line per table row, all at the same end of
        // their ranges.
        return lines;
    }
    // Line by line, so that a refused line names its class.
    void ExpectRoundTrip(const std::vector<std::string>& lines) {
        // Clears recorded errors before loading, so the later check on Details() sees only what
        // this dump produced and not messages left by an earlier test.
        CArticErr::Clear();
        // Dump loads the whole list through the fixture's loader; 0 is the only accepted result.
        EXPECT_EQ(Dump(lines), 0);
        // No detail messages may be recorded, so a value that loads but raises a warning still
        // fails the test.
        EXPECT_EQ(Details(), std::vector<std::string>{});
        // First writing of the block just loaded; it is kept and used both as the expected text
        // and as the input to the second read.
        const std::vector<std::string> first = Written();
        // A fatal check, so a count mismatch stops the test before the loop below indexes first
        // past its end.
        ASSERT_EQ(first.size(), lines.size());
        // EXPECT lets the loop run on after a mismatch, so every line that differs is reported,
        // not just the first one.
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(first[i], lines[i]);

        // The second read starts from the written text, not from the table, so the test checks
        // that the writer's output is itself readable by the loader.
        CStringList again;
        // Copies the first writing into the string list the loader takes as input.
        AddUnblanked(first, again);
        // A separate expression container, so the second load cannot reuse or add to the
        // expressions held by the fixture from the first load.
        CArticExp fresh;
        // The reader shares the fixture's work and rules, so note names such as :w12 resolve to
        // the same notes as before, but it loads into fresh; the last three arguments are left
        // null.
        CArticLoadMgr reader(&wrk, &fresh, &rul, nullptr, nullptr, nullptr);
        // Reading back the first writing must succeed with 0, just as the first load of the table
        // did.
        EXPECT_EQ(reader.LoadExp(again), 0);
        // Writing fresh must give exactly the lines of the first writing, which shows that no
        // value was clipped, widened or reformatted between write and read.
        EXPECT_EQ(Written(fresh), first);
        // Empties fresh before it leaves scope at the end of this method.
        fresh.Clear();
    }
};

// Guards the table itself: a class with no row would never be exercised, and no other test here
// would notice it.
TEST_F(RangeEndsForm, TheTableHoldsEveryClass) {
    // A set collapses repeated class names, so the count below is of distinct classes, not of
    // rows; classes with two or three constructor forms count once.
    std::set<std::string> names;
    for (const RangeEndsRow& r : kRangeEndsRows) names.insert(r.className);
    // Adding a new expression class needs a new row and a raised number here; adding only a second
    // form of an existing class leaves the count unchanged.
    EXPECT_EQ(names.size(), 97u);
}

// Runs the whole table with every item at the bottom of its range, including the empty list 0{}
// and the least values -128, -32768 and -2147483648.
TEST_F(RangeEndsForm, LowEndsReadBackAsWritten) { ExpectRoundTrip(DumpAt(false)); }

// Same check with every item at the top of its range, where values such as 255 or 2147483647 would
// show any narrowing in the reader or the writer.
TEST_F(RangeEndsForm, HighEndsReadBackAsWritten) { ExpectRoundTrip(DumpAt(true)); }

// The case that did not read back: a controller value above 127, kept by the
// constructor and written by the writer, was refused by the reader.
TEST_F(RangeEndsForm, AConstructedExpressionReadsBackAsWritten) {
    // Loads just the header, leaving track 1 with an empty block 0 for the expression built by
    // hand below.
    ASSERT_EQ(Dump({"TRK:1", "BLK:0"}), 0);
    // Position bar 2, beat 3, tick 40; the writer is expected to show it as 2/3/40 in the second
    // item.
    const CArticMeas at(2, 3, 40);
    // Built by its constructor rather than from text, so the value reaches the writer without
    // first passing through the reader; the last argument, 128, is one past 127 and is carried
    // into the last item of the written line.
    Blk()->AddTail(new CArticExpStresContCcTimeAbs(Blk(), 3, 2, &at, 1, 128));
    // Writes the block, header lines included, so the result can be fed straight into the round
    // trip.
    const std::vector<std::string> written = Written();
    // The hand-built expression must be the last line written and read exactly as shown; the check
    // is fatal, so the round trip never runs on text that differs from it.
    ASSERT_EQ(written.back(), "e3:CArticExpStresContCcTimeAbs( 2, 2/3/40, 1, 128 )");
    // Reads the written lines back, writes them again and compares, so 128 has to survive both the
    // loader and a second pass through the writer unchanged.
    ExpectRoundTrip(written);
}
