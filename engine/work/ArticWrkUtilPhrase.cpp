// Phrase-file insertion: controller and pitch-bend material loaded from a
// library SMF file, scaled, fitted to a span, enveloped and added onto (or
// put in place of) the block's own values.
#include "engine/work/ArticFileIO.h"
#include "engine/work/ArticWrkUtilContImpl.h"
#include "platform/MidiNumbers.h"

using namespace wrkcont;

namespace {

constexpr char kLoadReason[] = "SMFを読み出す際にｴﾗｰが発生した。";
constexpr char kCcReason[] = "SMFから読み込んだControl Changeｲﾍﾞﾝﾄを貼り込む際にｴﾗｰが発生した。";
constexpr char kPbReason[] = "SMFから読み込んだPBｲﾍﾞﾝﾄを貼り込む際にｴﾗｰが発生した。";

// Flag bits of a paste. kSnap moves start and end to nearby notes, and kSnapToEnd then snaps the
// end to a note-off rather than a note-on. kResetAtEnd makes the limit the snapped end. kReplace
// sends Run to PasteReplace. kFit stretches the pattern over start to end in place of the time
// scale. kRepeat repeats it, and kCentred is handed on as the centred argument of the scaling and
// extension steps.
constexpr BYTE kSnap = 0x01, kSnapToEnd = 0x02, kResetAtEnd = 0x04, kReplace = 0x08, kFit = 0x10, kRepeat = 0x20,
               kCentred = 0x40;

// One paste: what the ForAdd and ForReplace operations and their twins share.
struct Paste {
    // When set, From() answers init rather than start, and CopyPattern picks the CopySmfEvntListI
    // overloads, which add the init event to the copy.
    bool withInit = false;
    // limit is where the pasted curve stops: the snapped end, the next expression event or note,
    // or kWrkNoTime when none was found.
    INT64 init = 0, start = 0, end = 0, limit = 0;
    // The loaded library list; it is read and copied, and no step here deletes it.
    CArticWrkEvntList* src = nullptr;
    BYTE flags = 0;
    bool randomForm = false;  // the (mag, randMag, timeMag) form of the copy
    // Both scales default to 100, and the controller operations always pass a time scale of 100;
    // randMag is read only in the random form.
    WORD mag = 100, randMag = 0, timeMag = 100;
    // Only when set does PasteAdd run EgSmfEvntList over the copied pattern, using attack and
    // release.
    bool envelope = false;
    INT64 attack = 0, release = 0;
    // The status selects the controller or the bend branch of PasteAdd and PasteReplace, and
    // number selects the controller.
    BYTE status = midi::kControlChange, number = 0;
    // Where the walks over the block start (a position of its list in time
    // order); null: the list's ends.
    POSITION near = nullptr;

    // The first time of the area whose existing events are read, deleted or neutralised.
    INT64 From() const { return withInit ? init : start; }
    // Any other status counts as pitch bend in the paste steps.
    bool Cc() const { return status == midi::kControlChange; }
};

// Picks one of four overloads from randomForm and withInit; randMag is passed only in the random
// form. *out is expected to be null or a list that the callee may free and replace.
int CopyPattern(CArticWrk* wrk, CArticWrkBlk* blk, const Paste& p, CArticWrkEvntList** out) {
    if (p.randomForm) {
        return p.withInit ? CArticWrkUtil::CopySmfEvntListI(wrk, blk, p.init, p.start, p.end, p.limit, p.src, out,
                                                            p.flags, p.mag, p.randMag, p.timeMag, p.status, p.number)
                          : CArticWrkUtil::CopySmfEvntList(wrk, blk, p.start, p.end, p.limit, p.src, out, p.flags,
                                                           p.mag, p.randMag, p.timeMag, p.status, p.number);
    }
    return p.withInit ? CArticWrkUtil::CopySmfEvntListI(wrk, blk, p.init, p.start, p.end, p.limit, p.src, out,
                                                        p.flags, p.mag, p.timeMag, p.status, p.number)
                      : CArticWrkUtil::CopySmfEvntList(wrk, blk, p.start, p.end, p.limit, p.src, out, p.flags, p.mag,
                                                       p.timeMag, p.status, p.number);
}

// The pattern's values added onto the block's curve from From() to limit.
int PasteAdd(CArticWrk* wrk, CArticWrkBlk* blk, const Paste& p) {
    // A null block fails before any list is made, so nothing needs freeing.
    if (!blk) return 1;
    // Holds pointers to the block's own events over the area; the block keeps them, so the list is
    // only emptied at the end.
    CArticWrkEvntList existing;
    CArticWrkEvntList* pattern = nullptr;
    // Collects the existing curve from From() to limit, the values that the pattern is added onto.
    int rc = p.Cc() ? CArticWrkUtil::CreOrigWrkCcEvntList(wrk, blk, &existing, p.From(), p.limit, p.flags,
                                                          midi::kControlChange, p.number, p.near)
                    : CArticWrkUtil::CreOrigWrkPbEvntList(wrk, blk, &existing, p.From(), p.limit, midi::kPitchBend,
                                                          p.near);
    // The pattern is built only after the existing curve was read, and the envelope is applied to
    // it before merging.
    if (rc == 0) rc = CopyPattern(wrk, blk, p, &pattern);
    if (rc == 0 && p.envelope)
        rc = CArticWrkUtil::EgSmfEvntList(pattern, p.start, p.end, p.limit, p.attack, p.release, p.status, p.number);
    // Merges the pattern into the block. For bends, at equal times the existing event takes the
    // sum and the pattern event is deleted, and at other times each side adds the other's last
    // value. The remaining pattern events enter the block with fresh numbers.
    if (rc == 0)
        rc = p.Cc() ? CArticWrkUtil::AddCcEvnt(wrk, blk, &existing, pattern, p.flags, p.near)
                    : CArticWrkUtil::AddPbEvnt(wrk, blk, &existing, pattern, p.near);
    existing.RemoveAll();  // the block's own events
    // pattern stays null when CopyPattern failed before allocating.
    if (pattern) {
        FreeUnplaced(*pattern);  // what never reached the block
        delete pattern;
    }
    // The boundary put at the largest time only stood in for "no reset";
    // it goes whether or not the paste got through. In a list in time order
    // (one given a near) it stands at the list's end.
    if (p.limit == kWrkNoTime) {
        CArticWrkEvntList* list = blk->GetEvntList();
        const POSITION end = p.near && list ? list->GetTailPosition() : nullptr;
        // With a near the tail position lets the delete start at the end instead of walking the
        // whole list.
        const int del = p.Cc() ? CArticWrkUtil::DelContCcTimeArea(list, kWrkNoTime, kWrkNoTime, p.number, end)
                               : CArticWrkUtil::DelPbTime(list, kWrkNoTime, end);
        // An earlier error is kept; the delete's result is returned only when all else succeeded.
        if (rc == 0) rc = del;
    }
    return rc;
}

// The span's values go, neutral values stand at both ends, and the pattern
// is added onto them.
int PasteReplace(CArticWrk* wrk, CArticWrkBlk* blk, const Paste& p) {
    // The bend branch needs a source here; the controller branch relies on CopySmfEvntList
    // returning 1 for a null source.
    if (!blk || !blk->GetEvntList() || (!p.Cc() && !p.src)) return 1;
    CArticWrkEvntList* list = blk->GetEvntList();
    // Removes the given status and number from From() to limit. This happens first, so the neutral
    // events created below are not deleted again.
    int rc = CArticWrkUtil::DelEvntList(list, p.From(), p.limit, p.status, p.number, p.near);
    if (p.Cc()) {
        // A controller value of 0 at both ends gives the merge a base of 0, so the pattern values
        // pass through unchanged.
        if (rc == 0) rc = CArticWrkUtil::CreContCcTime(wrk, blk, p.From(), p.number, 0, p.near);
        if (rc == 0) rc = CArticWrkUtil::CreContCcTime(wrk, blk, p.limit, p.number, 0, p.near);
    } else {
        // Any bend standing exactly at either end goes before the 0 bends are created, so each end
        // holds a single bend.
        if (rc == 0) rc = CArticWrkUtil::DelPbTime(list, p.From(), p.near);
        if (rc == 0) rc = CArticWrkUtil::DelPbTime(list, p.limit, p.near);
        if (rc == 0) rc = CArticWrkUtil::CrePbTime(wrk, blk, p.From(), 0, 0, p.near);
        if (rc == 0) rc = CArticWrkUtil::CrePbTime(wrk, blk, p.limit, 0, 0, p.near);
    }
    // The add runs only after the span was cleared. When limit is kWrkNoTime, PasteAdd removes the
    // 0 bend created there again.
    return rc == 0 ? PasteAdd(wrk, blk, p) : rc;
}

// Fields not set here keep their defaults: scales 100, no init, no envelope and a null near. The
// ForAdd and ForReplace operations pass it on without a near, so their walks start at the list's
// ends.
Paste MakePaste(INT64 start, INT64 end, INT64 limit, CArticWrkEvntList* src, BYTE flags, BYTE status, BYTE number) {
    Paste p;
    p.start = start;
    p.end = end;
    p.limit = limit;
    p.src = src;
    p.flags = flags;
    p.status = status;
    p.number = number;
    return p;
}

// Each With helper takes the paste by value and returns the changed copy, so the calls nest.
Paste WithInit(Paste p, INT64 init) {
    p.withInit = true;
    p.init = init;
    return p;
}

Paste WithEnvelope(Paste p, INT64 attack, INT64 release) {
    p.envelope = true;
    p.attack = attack;
    p.release = release;
    return p;
}

// Leaves randomForm false, so CopyPattern uses the overloads without randMag.
Paste WithScale(Paste p, WORD mag, WORD timeMag) {
    p.mag = mag;
    p.timeMag = timeMag;
    return p;
}

// Sets the random form; CopyPattern then passes randMag as well.
Paste WithRandomScale(Paste p, WORD mag, WORD randMag, WORD timeMag) {
    p.randomForm = true;
    p.mag = mag;
    p.randMag = randMag;
    p.timeMag = timeMag;
    return p;
}

// Stores near before dispatch; only the entry operations give one.
int Run(CArticWrk* wrk, CArticWrkBlk* blk, Paste p, POSITION near) {
    p.near = near;
    return (p.flags & kReplace) ? PasteReplace(wrk, blk, p) : PasteAdd(wrk, blk, p);
}

}  // namespace

// ---- Loading

int CArticWrkUtil::LoadFileSmf(CArticFileIO* io, CString path, CArticWrkEvntList** list) {
    // A list already loaded and not empty is reused without reading the file, so repeated entries
    // reuse the loaded list.
    if (list && *list && !(*list)->IsEmpty()) return 0;
    // The file is read only into a null *list; an existing empty list, a null io or a null list
    // pointer falls through to the error report.
    if (list && !*list && io) {
        if (io->Load(path.c_str()) == 1) {
            *list = io->GetEvntListPtr();
            // A successful load that yields no list returns 1 without a report.
            return *list ? 0 : 1;
        }
    }
    // The return value of ReportErr is what the caller receives; the path is appended to the
    // detail.
    return ReportErr(kPhase1, kLoadReason, "CArticWrkUtil::LoadFileSmf", "ﾌｧｲﾙ名 = " + path);
}

// ---- The pattern

int CArticWrkUtil::CopySmfEvntList(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end, INT64 limit,
                                   CArticWrkEvntList* src, CArticWrkEvntList** out, BYTE flags, WORD mag,
                                   WORD timeMag, BYTE status, BYTE number) {
    // These failures return 1 and leave *out untouched.
    if (!src || !out) return 1;
    // A previous result is emptied, deleted and cleared, so any failure below leaves *out null.
    if (*out) {
        (*out)->RemoveAll();
        delete *out;
        *out = nullptr;
    }
    // An empty source fails after *out was cleared.
    if (src->IsEmpty()) return 1;
    *out = new CArticWrkEvntList(10);
    // The copy is taken with the requested status and number; all later steps work on the copy,
    // and the source stays as loaded.
    CopyEvntList(src, *out, status, number);
    const BYTE centred = (flags & kCentred) ? 1 : 0;
    // Values are scaled before the times change; in this overload scaling runs on every path.
    MagEvntList(*out, mag, centred);
    // kFit stretches the pattern onto start to end. timeMag and kRepeat are then ignored.
    if (flags & kFit) {
        ExpsEvntList(*out, start, end);
    } else {
        // Otherwise the time scale applies, and with kRepeat the scaled pattern is repeated
        // between start and end.
        TimeMagEvntList(*out, timeMag, start, end);
        if (flags & kRepeat) RepEvntList(*out, status, number, start, end);
    }
    // The shift comes last, so the earlier steps work in times relative to start.
    ShiftTimeEvntList(*out, start);
    // A limit past end extends the last value up to limit; a limit of kWrkNoTime puts an event at
    // the largest time, which PasteAdd later removes.
    if (limit > end) DupLastEvntList(*out, limit, 1, centred);
    return 0;
}

int CArticWrkUtil::CopySmfEvntList(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end, INT64 limit,
                                   CArticWrkEvntList* src, CArticWrkEvntList** out, BYTE flags, WORD mag,
                                   WORD randMag, WORD timeMag, BYTE status, BYTE number) {
    if (!src || !out) return 1;
    if (*out) {
        (*out)->RemoveAll();
        delete *out;
        *out = nullptr;
    }
    if (src->IsEmpty()) return 1;
    *out = new CArticWrkEvntList(10);
    CopyEvntList(src, *out, status, number);
    const BYTE centred = (flags & kCentred) ? 1 : 0;
    // Unlike the other overload, under kRepeat the value scaling with randMag is handed to
    // RepEvntList rather than done once beforehand.
    if (flags & kFit) {
        MagEvntList(*out, mag, randMag, centred);
        ExpsEvntList(*out, start, end);
    } else if (flags & kRepeat) {
        TimeMagEvntList(*out, timeMag, start, end);
        RepEvntList(*out, status, number, centred, mag, randMag, start, end);
    } else {
        // Without kFit or kRepeat, values are scaled before times.
        MagEvntList(*out, mag, randMag, centred);
        TimeMagEvntList(*out, timeMag, start, end);
    }
    ShiftTimeEvntList(*out, start);
    if (limit > end) DupLastEvntList(*out, limit, 1, centred);
    return 0;
}

int CArticWrkUtil::CopySmfEvntListI(CArticWrk* wrk, CArticWrkBlk* blk, INT64 init, INT64 start, INT64 end,
                                    INT64 limit, CArticWrkEvntList* src, CArticWrkEvntList** out, BYTE flags,
                                    WORD mag, WORD timeMag, BYTE status, BYTE number) {
    // The init event is added only to a pattern that was built successfully.
    int rc = CopySmfEvntList(wrk, blk, start, end, limit, src, out, flags, mag, timeMag, status, number);
    if (rc == 0) AddInitEvntList(*out, init);
    return rc;
}

int CArticWrkUtil::CopySmfEvntListI(CArticWrk* wrk, CArticWrkBlk* blk, INT64 init, INT64 start, INT64 end,
                                    INT64 limit, CArticWrkEvntList* src, CArticWrkEvntList** out, BYTE flags,
                                    WORD mag, WORD randMag, WORD timeMag, BYTE status, BYTE number) {
    int rc = CopySmfEvntList(wrk, blk, start, end, limit, src, out, flags, mag, randMag, timeMag, status, number);
    if (rc == 0) AddInitEvntList(*out, init);
    return rc;
}

int CArticWrkUtil::EgSmfEvntList(CArticWrkEvntList* list, INT64 start, INT64 end, INT64 /*limit*/, INT64 attack,
                                 INT64 release, BYTE status, BYTE number) {
    // A null list fails even when no envelope is asked for.
    if (!list) return 1;
    // With no attack and no release the pattern stays unchanged and the call succeeds, whatever
    // start and end are.
    if (attack == 0 && release == 0) return 0;
    // end must lie after start once an envelope is asked for.
    if (end <= start) return 1;
    // The release start is end minus release, clamped at 0.
    const INT64 relStart = NotNegative(end - release);
    // A release reaching back to start leaves no room for the shape: start 100, end 200 and
    // release 150 give relStart 50, and the list goes to Calc0SmgEvntList instead.
    if (relStart <= start) return Calc0SmgEvntList(list, status, number);
    double level = 1.0;
    int rc = 1;
    if (attack > 0) {
        const INT64 atkEnd = start + attack;
        // The attack ramp is drawn from start to atkEnd but stops at whichever of atkEnd and
        // relStart comes first.
        rc = AttackEvntList(list, status, number, start, atkEnd, atkEnd < relStart ? atkEnd : relStart);
        if (rc != 0) return rc;
        // An attack cut short by the release leaves a lower level: start 0, end 100, attack 80 and
        // release 40 give relStart 60, so the release starts from 60 / 80 = 0.75.
        if (atkEnd > relStart) level = double(relStart - start) / double(attack);
    }
    // Without a release the attack's result stands.
    if (release <= 0) return rc;
    // The release runs from relStart to end, starting at the level the attack reached.
    return ReleaseEvntList(list, status, number, relStart, end, level);
}

// ---- Times of a paste

INT64 CArticWrkUtil::GetExpandTime(CArticWrk* wrk, CArticWrkBlk* blk, INT64 time, BYTE flags) {
    // Without kSnap the time is used as given.
    if (!(flags & kSnap)) return time;
    // Snapping without an event list yields 0.
    if (!blk || !blk->GetEvntList()) return 0;
    return GetNearNoteOnTime(blk->GetEvntList(), time, 0);
}

INT64 CArticWrkUtil::GetExpandEndTime(CArticWrk* wrk, CArticWrkBlk* blk, INT64 time, BYTE flags) {
    if (!(flags & kSnap)) return time;
    if (!blk || !blk->GetEvntList()) return 0;
    // kSnapToEnd picks the nearest note-off instead of note-on; a negative result is clamped to 0.
    const INT64 t = (flags & kSnapToEnd) ? GetNearNoteOffTime(blk->GetEvntList(), time, 12)
                                         : GetNearNoteOnTime(blk->GetEvntList(), time, 12);
    return NotNegative(t);
}

INT64 CArticWrkUtil::GetExpandAddEndTime(CArticWrk* wrk, CArticWrkBlk* blk, INT64 end, BYTE flags, BYTE status,
                                         BYTE number, POSITION near) {
    // kResetAtEnd makes the limit the snapped end itself.
    if (flags & kResetAtEnd) return GetExpandEndTime(wrk, blk, end, flags);
    if (!blk) return kWrkNoTime;
    // The search for the reset starts from the snapped end.
    const INT64 e = GetExpandEndTime(wrk, blk, end, flags);
    INT64 result = kWrkNoTime;
    if (status == midi::kControlChange) {
        // Of the controllers only expression gets a reset; others get kWrkNoTime, so the paste
        // runs to the largest time.
        if (number != midi::kCcExpression) return kWrkNoTime;
        _WRK_EVNT record;
        record.Status = midi::kControlChange;
        record.Post1 = midi::kCcExpression;
        LONG value = 0, time = 0;
        // Finds the next expression event from e; its value is not used, and a failed search means
        // no reset.
        if (blk->GetNextCondPos(record, e, &value, &time) != 0) return kWrkNoTime;
        result = INT64(time);
    } else if (status == midi::kPitchBend) {
        if (!blk->GetEvntList()) return kWrkNoTime;
        // The first note starting at or after e (kind 1 of GetNearNoteTime2).
        int found = 0;
        INT64 t = e;
        // A note found from e gives the limit; without one the paste has no reset.
        GetNearNoteTime2(blk, 1, &t, &found, near);
        if (!found) return kWrkNoTime;
        result = t;
    } else {
        return kWrkNoTime;
    }
    return NotNegative(result);
}

// ---- ForAdd and ForReplace

int CArticWrkUtil::CreFileSmfContCcForAdd(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end, INT64 limit,
                                          CArticWrkEvntList* src, BYTE flags, WORD mag, BYTE status, BYTE number) {
    // The ForAdd and ForReplace operations go straight to PasteAdd or PasteReplace. kReplace is
    // not consulted here, and the controller ones fix the time scale at 100.
    return PasteAdd(wrk, blk, WithScale(MakePaste(start, end, limit, src, flags, status, number), mag, 100));
}

int CArticWrkUtil::CreFileSmfContCcForAddI(CArticWrk* wrk, CArticWrkBlk* blk, INT64 init, INT64 start, INT64 end,
                                           INT64 limit, CArticWrkEvntList* src, BYTE flags, WORD mag, BYTE status,
                                           BYTE number) {
    return PasteAdd(wrk, blk,
                    WithInit(WithScale(MakePaste(start, end, limit, src, flags, status, number), mag, 100), init));
}

int CArticWrkUtil::CreFileSmfContCcForReplace(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end,
                                              INT64 limit, CArticWrkEvntList* src, BYTE flags, WORD mag,
                                              BYTE status, BYTE number) {
    return PasteReplace(wrk, blk, WithScale(MakePaste(start, end, limit, src, flags, status, number), mag, 100));
}

int CArticWrkUtil::CreFileSmfContCcForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, INT64 init, INT64 start,
                                               INT64 end, INT64 limit, CArticWrkEvntList* src, BYTE flags, WORD mag,
                                               BYTE status, BYTE number) {
    return PasteReplace(wrk, blk,
                        WithInit(WithScale(MakePaste(start, end, limit, src, flags, status, number), mag, 100), init));
}

// The bend operations pass timeMag through to the copy.
int CArticWrkUtil::CreFileSmfContPbForAdd(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end, INT64 limit,
                                          CArticWrkEvntList* src, BYTE flags, WORD mag, WORD timeMag, BYTE status,
                                          BYTE number) {
    return PasteAdd(wrk, blk, WithScale(MakePaste(start, end, limit, src, flags, status, number), mag, timeMag));
}

int CArticWrkUtil::CreFileSmfContPbForAddI(CArticWrk* wrk, CArticWrkBlk* blk, INT64 init, INT64 start, INT64 end,
                                           INT64 limit, CArticWrkEvntList* src, BYTE flags, WORD mag, WORD timeMag,
                                           BYTE status, BYTE number) {
    return PasteAdd(wrk, blk,
                    WithInit(WithScale(MakePaste(start, end, limit, src, flags, status, number), mag, timeMag), init));
}

int CArticWrkUtil::CreFileSmfContPbForReplace(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end,
                                              INT64 limit, CArticWrkEvntList* src, BYTE flags, WORD mag,
                                              WORD timeMag, BYTE status, BYTE number) {
    return PasteReplace(wrk, blk, WithScale(MakePaste(start, end, limit, src, flags, status, number), mag, timeMag));
}

int CArticWrkUtil::CreFileSmfContPbForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, INT64 init, INT64 start,
                                               INT64 end, INT64 limit, CArticWrkEvntList* src, BYTE flags, WORD mag,
                                               WORD timeMag, BYTE status, BYTE number) {
    return PasteReplace(
        wrk, blk, WithInit(WithScale(MakePaste(start, end, limit, src, flags, status, number), mag, timeMag), init));
}

// The Eg forms add the attack and release envelope to the scaled pattern.
int CArticWrkUtil::CreFileSmfContPbEgForAdd(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end, INT64 limit,
                                            CArticWrkEvntList* src, BYTE flags, INT64 attack, INT64 release,
                                            WORD mag, WORD timeMag, BYTE status, BYTE number) {
    return PasteAdd(wrk, blk,
                    WithEnvelope(WithScale(MakePaste(start, end, limit, src, flags, status, number), mag, timeMag),
                                 attack, release));
}

int CArticWrkUtil::CreFileSmfContPbEgForAddI(CArticWrk* wrk, CArticWrkBlk* blk, INT64 init, INT64 start,
                                             INT64 end, INT64 limit, CArticWrkEvntList* src, BYTE flags,
                                             INT64 attack, INT64 release, WORD mag, WORD timeMag, BYTE status,
                                             BYTE number) {
    return PasteAdd(wrk, blk,
                    WithInit(WithEnvelope(WithScale(MakePaste(start, end, limit, src, flags, status, number), mag,
                                                    timeMag),
                                          attack, release),
                             init));
}

int CArticWrkUtil::CreFileSmfContPbEgForReplace(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end,
                                                INT64 limit, CArticWrkEvntList* src, BYTE flags, INT64 attack,
                                                INT64 release, WORD mag, WORD timeMag, BYTE status, BYTE number) {
    return PasteReplace(
        wrk, blk,
        WithEnvelope(WithScale(MakePaste(start, end, limit, src, flags, status, number), mag, timeMag), attack,
                     release));
}

int CArticWrkUtil::CreFileSmfContPbEgForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, INT64 init, INT64 start,
                                                 INT64 end, INT64 limit, CArticWrkEvntList* src, BYTE flags,
                                                 INT64 attack, INT64 release, WORD mag, WORD timeMag, BYTE status,
                                                 BYTE number) {
    return PasteReplace(
        wrk, blk,
        WithInit(WithEnvelope(WithScale(MakePaste(start, end, limit, src, flags, status, number), mag, timeMag),
                              attack, release),
                 init));
}

// The Eg2 forms use the random scale, so randMag reaches the copy.
int CArticWrkUtil::CreFileSmfContPbEg2ForAdd(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end,
                                             INT64 limit, CArticWrkEvntList* src, BYTE flags, INT64 attack,
                                             INT64 release, WORD mag, WORD randMag, WORD timeMag, BYTE status,
                                             BYTE number) {
    return PasteAdd(wrk, blk,
                    WithEnvelope(WithRandomScale(MakePaste(start, end, limit, src, flags, status, number), mag,
                                                 randMag, timeMag),
                                 attack, release));
}

int CArticWrkUtil::CreFileSmfContPbEg2ForAddI(CArticWrk* wrk, CArticWrkBlk* blk, INT64 init, INT64 start,
                                              INT64 end, INT64 limit, CArticWrkEvntList* src, BYTE flags,
                                              INT64 attack, INT64 release, WORD mag, WORD randMag, WORD timeMag,
                                              BYTE status, BYTE number) {
    return PasteAdd(wrk, blk,
                    WithInit(WithEnvelope(WithRandomScale(MakePaste(start, end, limit, src, flags, status, number),
                                                          mag, randMag, timeMag),
                                          attack, release),
                             init));
}

int CArticWrkUtil::CreFileSmfContPbEg2ForReplace(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end,
                                                 INT64 limit, CArticWrkEvntList* src, BYTE flags, INT64 attack,
                                                 INT64 release, WORD mag, WORD randMag, WORD timeMag, BYTE status,
                                                 BYTE number) {
    return PasteReplace(wrk, blk,
                        WithEnvelope(WithRandomScale(MakePaste(start, end, limit, src, flags, status, number), mag,
                                                     randMag, timeMag),
                                     attack, release));
}

int CArticWrkUtil::CreFileSmfContPbEg2ForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, INT64 init, INT64 start,
                                                  INT64 end, INT64 limit, CArticWrkEvntList* src, BYTE flags,
                                                  INT64 attack, INT64 release, WORD mag, WORD randMag, WORD timeMag,
                                                  BYTE status, BYTE number) {
    return PasteReplace(wrk, blk,
                        WithInit(WithEnvelope(WithRandomScale(MakePaste(start, end, limit, src, flags, status,
                                                                        number),
                                                              mag, randMag, timeMag),
                                              attack, release),
                                 init));
}

// ---- Entry operations

namespace {

// The three times of a bend paste: where the pattern starts, where it ends, and where the pasted
// curve resets.
struct Span {
    INT64 start, end, limit;
};

Span PbSpan(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end, BYTE flags, POSITION near) {
    // start and end are snapped by the flags. The limit is derived from the unsnapped end, since
    // GetExpandAddEndTime snaps it itself.
    return {CArticWrkUtil::GetExpandTime(wrk, blk, start, flags), CArticWrkUtil::GetExpandEndTime(wrk, blk, end, flags),
            CArticWrkUtil::GetExpandAddEndTime(wrk, blk, end, flags, midi::kPitchBend, 0, near)};
}

// The reset time of the controller entries that take their times unchanged:
// the next note start at or after end (kind 3 of GetNearNoteTime2).
INT64 Cc2Limit(CArticWrkBlk* blk, INT64 end, BYTE flags, POSITION near) {
    // With kResetAtEnd or no list the given end is the limit, unsnapped.
    if ((flags & kResetAtEnd) || !blk || !blk->GetEvntList()) return end;
    INT64 t = end;
    CArticWrkUtil::GetNearNoteTime2(blk, 3, &t, nullptr, near);
    // Times below 1 give 0, so a limit never falls below 0.
    return t < 1 ? 0 : t;
}

}  // namespace

int CArticWrkUtil::CreFileSmfContCc(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end,
                                    CArticWrkEvntList* src, BYTE flags, BYTE number, WORD mag, POSITION near) {
    const INT64 s = GetExpandTime(wrk, blk, start, flags), e = GetExpandEndTime(wrk, blk, end, flags);
    // Only the expression controller finds a reset at its next event; other numbers run to
    // kWrkNoTime unless kResetAtEnd is set.
    const INT64 limit = GetExpandAddEndTime(wrk, blk, end, flags, midi::kControlChange, number, near);
    const int rc =
        Run(wrk, blk, WithScale(MakePaste(s, e, limit, src, flags, midi::kControlChange, number), mag, 100), near);
    // The failure is reported here, after the paste, and rc is still returned.
    if (rc != 0) ReportErr(kPhase1, kCcReason, "CArticWrkUtil::CreFileSmfContCc", "");
    return rc;
}

int CArticWrkUtil::CreFileSmfContCc2(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end,
                                     CArticWrkEvntList* src, BYTE type, BYTE number, WORD mag, POSITION near) {
    // The type is turned into the flag bits by ResetCcType before anything uses them.
    const BYTE flags = BYTE(ResetCcType(type));
    // These entries use start and end without snapping.
    const INT64 limit = Cc2Limit(blk, end, flags, near);
    const int rc =
        Run(wrk, blk, WithScale(MakePaste(start, end, limit, src, flags, midi::kControlChange, number), mag, 100),
            near);
    if (rc != 0) ReportErr(kPhase1, kCcReason, "CArticWrkUtil::CreFileSmfContCc2", "");
    return rc;
}

int CArticWrkUtil::CreFileSmfContCc2I(CArticWrk* wrk, CArticWrkBlk* blk, INT64 init, INT64 start, INT64 end,
                                      CArticWrkEvntList* src, BYTE type, BYTE number, WORD mag, POSITION near) {
    const BYTE flags = BYTE(ResetCcType(type));
    const INT64 limit = Cc2Limit(blk, end, flags, near);
    Paste p = WithScale(MakePaste(start, end, limit, src, flags, midi::kControlChange, number), mag, 100);
    // An init equal to start adds nothing, so the plain copy is used.
    if (init != start) p = WithInit(p, init);
    const int rc = Run(wrk, blk, p, near);
    if (rc != 0) ReportErr(kPhase1, kCcReason, "CArticWrkUtil::CreFileSmfContCc2I", "");
    return rc;
}

int CArticWrkUtil::CreFileSmfContPb(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end,
                                    CArticWrkEvntList* src, BYTE flags, WORD mag, WORD timeMag, POSITION near) {
    // The same span computation serves all the bend entry operations.
    const Span s = PbSpan(wrk, blk, start, end, flags, near);
    const int rc =
        Run(wrk, blk, WithScale(MakePaste(s.start, s.end, s.limit, src, flags, midi::kPitchBend, 0), mag, timeMag),
            near);
    if (rc != 0) ReportErr(kPhase1, kPbReason, "CArticWrkUtil::CreFileSmfContPb", "");
    return rc;
}

int CArticWrkUtil::CreFileSmfContPbI(CArticWrk* wrk, CArticWrkBlk* blk, INT64 init, INT64 start, INT64 end,
                                     CArticWrkEvntList* src, BYTE flags, WORD mag, WORD timeMag, POSITION near) {
    const Span s = PbSpan(wrk, blk, start, end, flags, near);
    Paste p = WithScale(MakePaste(s.start, s.end, s.limit, src, flags, midi::kPitchBend, 0), mag, timeMag);
    // init is compared with the snapped start, so an init that equals the snapped start adds no
    // init event.
    if (s.start != init) p = WithInit(p, init);
    const int rc = Run(wrk, blk, p, near);
    if (rc != 0) ReportErr(kPhase1, kPbReason, "CArticWrkUtil::CreFileSmfContPbI", "");
    return rc;
}

int CArticWrkUtil::CreFileSmfContPbEg(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end,
                                      CArticWrkEvntList* src, BYTE flags, INT64 attack, INT64 release, WORD mag,
                                      WORD timeMag, POSITION near) {
    // The envelope works on the snapped start and end, the same times the pattern is fitted to.
    const Span s = PbSpan(wrk, blk, start, end, flags, near);
    const int rc =
        Run(wrk, blk,
            WithEnvelope(WithScale(MakePaste(s.start, s.end, s.limit, src, flags, midi::kPitchBend, 0), mag, timeMag),
                         attack, release),
            near);
    if (rc != 0) ReportErr(kPhase1, kPbReason, "CArticWrkUtil::CreFileSmfContPbEg", "");
    return rc;
}

int CArticWrkUtil::CreFileSmfContPbEgI(CArticWrk* wrk, CArticWrkBlk* blk, INT64 init, INT64 start, INT64 end,
                                       CArticWrkEvntList* src, BYTE flags, INT64 attack, INT64 release, WORD mag,
                                       WORD timeMag, POSITION near) {
    const Span s = PbSpan(wrk, blk, start, end, flags, near);
    Paste p = WithEnvelope(WithScale(MakePaste(s.start, s.end, s.limit, src, flags, midi::kPitchBend, 0), mag, timeMag),
                           attack, release);
    if (s.start != init) p = WithInit(p, init);
    const int rc = Run(wrk, blk, p, near);
    if (rc != 0) ReportErr(kPhase1, kPbReason, "CArticWrkUtil::CreFileSmfContPbEgI", "");
    return rc;
}

int CArticWrkUtil::CreFileSmfContPbEg2(CArticWrk* wrk, CArticWrkBlk* blk, INT64 start, INT64 end,
                                       CArticWrkEvntList* src, BYTE flags, INT64 attack, INT64 release, WORD mag,
                                       WORD randMag, WORD timeMag, POSITION near) {
    const Span s = PbSpan(wrk, blk, start, end, flags, near);
    // Random scaling and the envelope are applied together, in the order set by CopyPattern and
    // PasteAdd.
    const int rc = Run(wrk, blk,
                       WithEnvelope(WithRandomScale(MakePaste(s.start, s.end, s.limit, src, flags, midi::kPitchBend, 0),
                                                    mag, randMag, timeMag),
                                    attack, release),
            near);
    if (rc != 0) ReportErr(kPhase1, kPbReason, "CArticWrkUtil::CreFileSmfContPbEg2", "");
    return rc;
}

int CArticWrkUtil::CreFileSmfContPbEg2I(CArticWrk* wrk, CArticWrkBlk* blk, INT64 init, INT64 start, INT64 end,
                                        CArticWrkEvntList* src, BYTE flags, INT64 attack, INT64 release, WORD mag,
                                        WORD randMag, WORD timeMag, POSITION near) {
    const Span s = PbSpan(wrk, blk, start, end, flags, near);
    Paste p = WithEnvelope(
        WithRandomScale(MakePaste(s.start, s.end, s.limit, src, flags, midi::kPitchBend, 0), mag, randMag, timeMag),
        attack, release);
    if (s.start != init) p = WithInit(p, init);
    const int rc = Run(wrk, blk, p, near);
    if (rc != 0) ReportErr(kPhase1, kPbReason, "CArticWrkUtil::CreFileSmfContPbEg2I", "");
    return rc;
}
