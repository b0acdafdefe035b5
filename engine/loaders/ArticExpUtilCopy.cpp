// Copies of one expression by class.
#include <algorithm>
#include <string_view>
#include <vector>

#include "services/ArticErr.h"
#include "engine/expressions/ArticExp.h"
#include "engine/expressions/ArticExpCreNote.h"
#include "engine/expressions/ArticExpDur.h"
#include "engine/expressions/ArticExpFileSmf.h"
#include "engine/expressions/ArticExpFileSmfNote.h"
#include "engine/expressions/ArticExpInit.h"
#include "engine/expressions/ArticExpPack.h"
#include "engine/expressions/ArticExpPitch.h"
#include "engine/expressions/ArticExpSlur.h"
#include "engine/expressions/ArticExpStresCont.h"
#include "engine/expressions/ArticExpLayer.h"
#include "engine/expressions/ArticExpOrnament.h"
#include "engine/expressions/ArticExpStop.h"
#include "engine/expressions/ArticExpTempo.h"
#include "engine/expressions/ArticExpTime.h"
#include "engine/expressions/ArticExpStresVelo.h"
#include "engine/loaders/ArticExpUtil.h"
#include "engine/work/ArticCacheCheck.h"
#include "platform/MidiNumbers.h"

namespace {

// Text argument given to every row whose constructor takes a string, such as the Debug_i2, SmfCont
// and SmfNote rows; the copy's own text then comes from src by assignment.
const char kEmptyText[] = "";
// Passed only to the CArticExpInitPrmChange, 2 and 3 rows as their construction argument; the
// assignment from src follows.
const char kModel[] = "4C";
// Passed to every InitPrmChange and InitPrmChangeKv row, before kData, as a construction argument.
const char kAddress[] = "000000";
// Passed last to the same InitPrmChange and InitPrmChangeKv rows as kAddress.
const char kData[] = "0000";

// One class of the catalogue: its name, the copy of an object of it, and
// whether it holds a second note list.
struct ExpCopier {
    // Matched byte for byte, case included, against the name in an object's run-time record, so it
    // must be spelled exactly as that record reports it.
    const char* className;
    // Builds a new object of the row's class on the heap and returns it; the caller owns it, and
    // CopyEvnt either hands it out or deletes it.
    CArticExpEvnt* (*copy)(CArticExpEvnt* src, CArticExpBlk* blk, ULONG evntNo);
    // True only in the CArticExpFileSmfNoteTrml2 and CArticExpLayerNote2 rows; CopyEvnt and
    // MoveEvnt then also call ReLinkWrkEvntList2 after the usual two relinks.
    bool secondList;
};

// The first tick of the song, the position every default construction takes.
const CArticMeas kFirstTick(1, 1, 0);

// A T constructed with blk, evntNo and the class's defaults Args, then
// assigned from src.
template <class T, auto... Args>
CArticExpEvnt* CopyWith(CArticExpEvnt* src, CArticExpBlk* blk, ULONG evntNo) {
    // The constructor needs some arguments, so each row supplies its own fixed list; the values of
    // src then arrive through T's assignment operator. The cast relies on the row having been
    // chosen from src's run-time record, so src is treated as the class that record names.
    T* copy = new T(blk, evntNo, Args...);
    *copy = static_cast<const T&>(*src);
    // Returned as the base pointer; ownership passes to the caller.
    return copy;
}

// In catalogue order; each expression family adds its rows as it is built.
const ExpCopier kCopiers[] = {
    {"CArticExpInitPrmChange", CopyWith<CArticExpInitPrmChange, &kFirstTick, kModel, kAddress, kData>, false},
    {"CArticExpInitPrmChange2", CopyWith<CArticExpInitPrmChange2, 0, 0, &kFirstTick, kModel, kAddress, kData>, false},
    {"CArticExpInitPrmChange3", CopyWith<CArticExpInitPrmChange3, nullptr, 0, kModel, kAddress, kData>, false},
    {"CArticExpInitPrmChangeKv", CopyWith<CArticExpInitPrmChangeKv, &kFirstTick, kAddress, kData>, false},
    {"CArticExpInitPrmChangeKv2", CopyWith<CArticExpInitPrmChangeKv2, 0, 0, &kFirstTick, kAddress, kData>, false},
    {"CArticExpInitPrmChangeKv3", CopyWith<CArticExpInitPrmChangeKv3, nullptr, 0, kAddress, kData>, false},
    {"CArticExpInitKvinit", CopyWith<CArticExpInitKvinit, &kFirstTick>, false},
    {"CArticExpInitKvinit2", CopyWith<CArticExpInitKvinit2, 0, 0, &kFirstTick>, false},
    {"CArticExpInitPro", CopyWith<CArticExpInitPro, &kFirstTick, 0, 0, 0>, false},
    {"CArticExpInitPro2", CopyWith<CArticExpInitPro2, 0, 0, &kFirstTick, 0, 0, 0>, false},
    {"CArticExpInitPro3", CopyWith<CArticExpInitPro3, nullptr, 0, 0, 0, 0>, false},
    {"CArticExpInitPbRange", CopyWith<CArticExpInitPbRange, 0, &kFirstTick, 2>, false},
    {"CArticExpInitPbRange2", CopyWith<CArticExpInitPbRange2, 0, 0, 0, &kFirstTick, 2>, false},
    {"CArticExpInitPbRange3", CopyWith<CArticExpInitPbRange3, nullptr, 0, 2>, false},
    {"CArticExpStresVeloNoteAbs", CopyWith<CArticExpStresVeloNoteAbs, nullptr, 0>, false},
    {"CArticExpStresVeloNoteRel", CopyWith<CArticExpStresVeloNoteRel, nullptr, 0>, false},
    {"CArticExpStresVeloTimeAbs", CopyWith<CArticExpStresVeloTimeAbs, 1, &kFirstTick, 64>, false},
    {"CArticExpStresVeloTimeRel", CopyWith<CArticExpStresVeloTimeRel, 1, &kFirstTick, 0>, false},
    {"CArticExpStresVeloTimeRelCrv",
     CopyWith<CArticExpStresVeloTimeRelCrv, 1, nullptr, &kFirstTick, &kFirstTick, 0, 0, 0>, false},
    {"CArticExpDurRel", CopyWith<CArticExpDurRel, nullptr, 0>, false},
    {"CArticExpDurRel2", CopyWith<CArticExpDurRel2, nullptr, 0>, false},
    {"CArticExpDurAbs", CopyWith<CArticExpDurAbs, nullptr, 0>, false},
    {"CArticExpDurBp", CopyWith<CArticExpDurBp, nullptr, 0, 0>, false},
    {"CArticExpDurAll", CopyWith<CArticExpDurAll, &kFirstTick, &kFirstTick, 0, 0>, false},
    {"CArticExpKeySft", CopyWith<CArticExpKeySft, nullptr, 0>, false},
    {"CArticExpArrayTurn1", CopyWith<CArticExpArrayTurn1, nullptr, 0, 1, 1>, false},
    {"CArticExpArrayTurn2", CopyWith<CArticExpArrayTurn2, nullptr, 0, 1, 1>, false},
    {"CArticExpArrayTurn3", CopyWith<CArticExpArrayTurn3, nullptr, 0, 1, 1>, false},
    {"CArticExpArrayTurn4", CopyWith<CArticExpArrayTurn4, nullptr, 0, 0, 0, 0>, false},
    {"CArticExpArrayTurn5", CopyWith<CArticExpArrayTurn5, nullptr, 0, 0, 0, 0>, false},
    {"CArticExpArrayTurn6", CopyWith<CArticExpArrayTurn6, nullptr, 0, 0, 0, 0>, false},
    {"CArticExpArrayTrill1", CopyWith<CArticExpArrayTrill1, nullptr, 60, 1, 1, 0, 0, 0, 0>, false},
    {"CArticExpArrayTrill2", CopyWith<CArticExpArrayTrill2, nullptr, 60, 0, 0, 0, 0, 0, 0, 0>, false},
    {"CArticExpArrayStop", CopyWith<CArticExpArrayStop, nullptr, 1, 0, 0>, false},
    {"CArticExpArrayUsrStop",
     CopyWith<CArticExpArrayUsrStop, nullptr, kEmptyText, 0, &kFirstTick, &kFirstTick, 1, 0, 0>, false},
    {"CArticExpTimeSft", CopyWith<CArticExpTimeSft, nullptr, 0>, false},
    {"CArticExpTimeSft2", CopyWith<CArticExpTimeSft2, nullptr, 0, 0>, false},
    {"CArticExpTimeSwing", CopyWith<CArticExpTimeSwing, nullptr, 0, 480, 2, 1, 320>, false},
    {"CArticExpTimeWaltz", CopyWith<CArticExpTimeWaltz, nullptr, 0, 480, 6, 2, 120, 4, 360>, false},
    {"CArticExpCreNote", CopyWith<CArticExpCreNote, nullptr, 0, 0, 480, 60, 64>, false},
    {"CArticExpCreNote2", CopyWith<CArticExpCreNote2, nullptr, 0, 0, 480, 60, 64, 0>, false},
    {"CArticExpDel", CopyWith<CArticExpDel, nullptr>, false},
    {"CArticExpDebug_i", CopyWith<CArticExpDebug_i, nullptr, 0>, false},
    {"CArticExpDebug_i2", CopyWith<CArticExpDebug_i2, nullptr, kEmptyText, 0>, false},
    {"CArticExpDebug_d", CopyWith<CArticExpDebug_d, nullptr, 0>, false},
    {"CArticExpArraySlurPb", CopyWith<CArticExpArraySlurPb, nullptr, 0>, false},
    {"CArticExpArraySlurDur", CopyWith<CArticExpArraySlurDur, nullptr, 0, 0>, false},
    {"CArticExpArrayTie", CopyWith<CArticExpArrayTie, nullptr, 0>, false},
    {"CArticExpStresContCcTimeAbs", CopyWith<CArticExpStresContCcTimeAbs, 1, &kFirstTick, 0, 127>, false},
    {"CArticExpStresContCcTimeRelFix", CopyWith<CArticExpStresContCcTimeRelFix, 1, &kFirstTick, 0, 0>, false},
    {"CArticExpStresContCcTimeRelAreaFix",
     CopyWith<CArticExpStresContCcTimeRelAreaFix, 1, &kFirstTick, &kFirstTick, 0, 100, 0>, false},
    {"CArticExpStresContCcTimeRelCrv",
     CopyWith<CArticExpStresContCcTimeRelCrv, 1, &kFirstTick, &kFirstTick, 0, 0, 64, 0, 50>, false},
    {"CArticExpStresContCcNoteCrv", CopyWith<CArticExpStresContCcNoteCrv, nullptr, 1, midi::kCcExpression, 10, 10, 0, 127, 0, 50>,
     false},
    {"CArticExpStresContCcNoteCreAbs", CopyWith<CArticExpStresContCcNoteCreAbs, nullptr, 0, midi::kCcExpression, -5, 96>, false},
    {"CArticExpStresContCcNoteCreAbs2", CopyWith<CArticExpStresContCcNoteCreAbs2, nullptr, 0, midi::kCcExpression, -5, -5, 96>, false},
    {"CArticExpStresContCcNoteCreRel", CopyWith<CArticExpStresContCcNoteCreRel, nullptr, 0, midi::kCcExpression, -5, 16>, false},
    {"CArticExpStresContCcNoteCreRel2", CopyWith<CArticExpStresContCcNoteCreRel2, nullptr, 0, midi::kCcExpression, -5, -5, 16>, false},
    {"CArticExpPackNrpnNoteCreAbs", CopyWith<CArticExpPackNrpnNoteCreAbs, nullptr, 0, 0, 0, 0, 0>, false},
    {"CArticExpPackNrpnNoteCreRel", CopyWith<CArticExpPackNrpnNoteCreRel, nullptr, 0, 0, 0, 0, 0>, false},
    {"CArticExpPackRpnNoteCreAbs", CopyWith<CArticExpPackRpnNoteCreAbs, nullptr, 0, 0, 0, 0, 0>, false},
    {"CArticExpPackRpnNoteCreRel", CopyWith<CArticExpPackRpnNoteCreRel, nullptr, 0, 0, 0, 0, 0>, false},
    {"CArticExpPitchCrv", CopyWith<CArticExpPitchCrv, 1, &kFirstTick, &kFirstTick, 0, 4096, 0, 50>, false},
    {"CArticExpPitchCrv2", CopyWith<CArticExpPitchCrv2, nullptr, 1, 10, 10, 0, 4096, 0, 50>, false},
    {"CArticExpPitchSlide", CopyWith<CArticExpPitchSlide, nullptr, 1, 10, 10, 0, 4096, 0, 50>, false},
    {"CArticExpPitchSlide2", CopyWith<CArticExpPitchSlide2, nullptr, 0, 10, 10, 0, 100, 0, 50>, false},
    {"CArticExpPitchGtrBend", CopyWith<CArticExpPitchGtrBend, nullptr, 0, 480, 480, 0, 0, 50>, false},
    {"CArticExpPitchGtrSlide", CopyWith<CArticExpPitchGtrSlide, nullptr, 0, 480, 480, 0, 0, 50>, false},
    {"CArticExpOrgContCc", CopyWith<CArticExpOrgContCc, nullptr, 0, 10, 10, 0, 0, 100>, false},
    {"CArticExpTempoAbs", CopyWith<CArticExpTempoAbs, 0, &kFirstTick, 480, 120>, false},
    {"CArticExpTempoAbsRel", CopyWith<CArticExpTempoAbsRel, 0, &kFirstTick>, false},
    {"CArticExpTempoRelFix", CopyWith<CArticExpTempoRelFix, 0, &kFirstTick, 100>, false},
    {"CArticExpTempoRelCrv",
     CopyWith<CArticExpTempoRelCrv, 0, &kFirstTick, &kFirstTick, 100, 100, 0, 1>, false},
    {"CArticExpTempoFermata", CopyWith<CArticExpTempoFermata, 0, nullptr, 100, 0>, false},
    {"CArticExpTempoBreath", CopyWith<CArticExpTempoBreath, 0, nullptr, 100, 0>, false},
    {"CArticExpFileSmfContCc", CopyWith<CArticExpFileSmfContCc, nullptr, kEmptyText, 0, &kFirstTick, &kFirstTick, 0, 100>, false},
    {"CArticExpFileSmfContCc2", CopyWith<CArticExpFileSmfContCc2, nullptr, kEmptyText, 0, 0, 0, 0, 100>, false},
    {"CArticExpFileSmfContCc3", CopyWith<CArticExpFileSmfContCc3, nullptr, kEmptyText, 0, 0, 0, 0, 100, 0>, false},
    {"CArticExpFileSmfContPb", CopyWith<CArticExpFileSmfContPb, nullptr, kEmptyText, 0, &kFirstTick, &kFirstTick, 100>, false},
    {"CArticExpFileSmfContPb2", CopyWith<CArticExpFileSmfContPb2, nullptr, kEmptyText, 0, 0, 0, 100>, false},
    {"CArticExpFileSmfContPb3", CopyWith<CArticExpFileSmfContPb3, nullptr, kEmptyText, 0, 0, 0, 100, 0>, false},
    {"CArticExpFileSmfContPb4", CopyWith<CArticExpFileSmfContPb4, nullptr, kEmptyText, 0, 0, 0, 100, 100, 0>, false},
    {"CArticExpFileSmfContPbEg",
     CopyWith<CArticExpFileSmfContPbEg, nullptr, kEmptyText, 0, 0, 0, 100, 0, 0, 100, 0>, false},
    {"CArticExpFileSmfContPbEg2",
     CopyWith<CArticExpFileSmfContPbEg2, nullptr, kEmptyText, 0, 0, 0, 100, 0, 0, 100, 0, 0>, false},
    {"CArticExpFileSmfFree", CopyWith<CArticExpFileSmfFree, kEmptyText, &kFirstTick>, false},
    {"CArticExpFileSmfNoteTril2",
     CopyWith<CArticExpFileSmfNoteTril2, nullptr, kEmptyText, kEmptyText, kEmptyText, 0, 0, 0, 0, 0, 0, 0, 0, 0>,
     false},
    {"CArticExpFileSmfNoteTril3",
     CopyWith<CArticExpFileSmfNoteTril3, nullptr, kEmptyText, kEmptyText, kEmptyText, 0, 0, 0, 0, 0, 0>, false},
    {"CArticExpFileSmfNoteTurn", CopyWith<CArticExpFileSmfNoteTurn, nullptr, kEmptyText, 0, 0, 0, 0, 0>, false},
    {"CArticExpFileSmfNoteTurn2", CopyWith<CArticExpFileSmfNoteTurn2, nullptr, kEmptyText, 0, 0, 0, 0>, false},
    {"CArticExpFileSmfNoteMord2", CopyWith<CArticExpFileSmfNoteMord2, nullptr, kEmptyText, 0, 0, 0, 0>, false},
    {"CArticExpFileSmfNoteTrml1", CopyWith<CArticExpFileSmfNoteTrml1, nullptr, kEmptyText, 0, 0, 0, 0>, false},
    {"CArticExpFileSmfNoteTrml2",
     CopyWith<CArticExpFileSmfNoteTrml2, nullptr, nullptr, kEmptyText, 0, 0, 0, 0, 0, 0>, true},
    {"CArticExpFileSmfNoteGlis1", CopyWith<CArticExpFileSmfNoteGlis1, nullptr, kEmptyText, 0>, false},
    {"CArticExpFileSmfNoteArpg", CopyWith<CArticExpFileSmfNoteArpg, nullptr, kEmptyText, 0>, false},
    {"CArticExpLayerBow1", CopyWith<CArticExpLayerBow1, nullptr, 0, 1>, false},
    {"CArticExpLayerBow2", CopyWith<CArticExpLayerBow2, nullptr, 0, 0, 1>, false},
    {"CArticExpLayerNote1", CopyWith<CArticExpLayerNote1, nullptr, 0, 0, 0, 0, 60, 64, 0, 0, 0>, false},
    {"CArticExpLayerNote2", CopyWith<CArticExpLayerNote2, nullptr, 0, 0, 0, 0, 60, 64, 0, 0, 0, nullptr>, true},
};

// Row numbers in name order (the first row of a name first): every copy of
// an expression looks its class up here, thousands of times per song.
const std::vector<int>& CopierIndex() {
    // A function-local static is built once, on first use, and C++ makes that first initialisation
    // run only once even when several threads arrive together; later calls just return it.
    static const std::vector<int> index = [] {
        // The row count comes from the array itself, so adding a row to kCopiers needs no other
        // change here.
        std::vector<int> rows(sizeof kCopiers / sizeof kCopiers[0]);
        // Starts as the identity, 0, 1, 2, …, so after sorting each entry still names its row in
        // kCopiers.
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = int(i);
        // A stable sort keeps equal names in table order, so for a name listed twice the earlier
        // row sorts first. For example, names B, A, B at rows 0, 1, 2 give index [1, 0, 2], and a
        // search for B lands on row 0.
        std::stable_sort(rows.begin(), rows.end(), [](int a, int b) {
            return std::string_view(kCopiers[a].className) < std::string_view(kCopiers[b].className);
        });
        return rows;
    }();
    return index;
}

// Binary search through the sorted index: about log2 of the row count in name comparisons rather
// than a scan of every row.
const ExpCopier* FindCopier(const char* className) {
    // A class with no name cannot match any row, so it counts as not found.
    if (!className) return nullptr;
    const std::string_view name(className);
    const std::vector<int>& index = CopierIndex();
    // The comparator takes a row number on the left and the searched name on the right, as
    // lower_bound requires. It yields the first row whose name is not less than the one searched
    // for.
    auto it = std::lower_bound(index.begin(), index.end(), name,
                               [](int i, std::string_view n) { return std::string_view(kCopiers[i].className) < n; });
    // lower_bound only gives where the name would go, so an exact comparison is still needed. Past
    // the end, or a different name, means the class has no row.
    if (it == index.end() || std::string_view(kCopiers[*it].className) != name) return nullptr;
    return &kCopiers[*it];
}

// The row of an object's class, by its run-time record: every copy and move
// asks, and the name search costs hundreds of instructions, so each thread
// keeps the records it met (a song uses a handful of classes). The record
// names the class (or the base whose record it reports), so the row is the
// name search's, found once per record.
const ExpCopier* CopierOf(const CArticExpEvnt* evnt) {
    // One kept pair: a run-time record and the row found for it, which may be null when the class
    // has no row.
    struct Seen {
        const CRuntimeClass* cls;
        const ExpCopier* copier;
    };
    // Sixteen slots per thread; with more distinct classes in use, older pairs are overwritten and
    // looked up again when next met.
    constexpr int kSeen = 16;
    // thread_local, so threads never share the slots and need no lock. Slots start with a null
    // record until filled.
    thread_local Seen seen[kSeen] = {};
    // Round-robin slot for the next miss, per thread.
    thread_local int next = 0;
    // The record is compared by address, not by name, so a hit costs at most sixteen pointer
    // comparisons.
    const CRuntimeClass* cls = evnt->GetRuntimeClass();
    for (const Seen& s : seen) {
        // A kept null row also counts as a hit, so an unsupported class is searched by name only
        // on its first meeting.
        if (s.cls != cls) continue;
        // Compiled out unless the cache check is on. When on, it confirms that the kept row equals
        // a fresh name search.
        if constexpr (cachecheck::kOn)
            cachecheck::Expect(s.copier == FindCopier(cls->m_lpszClassName), "CopierOf (the rows kept per thread)");
        return s.copier;
    }
    // Miss: one name search, kept even when it finds nothing.
    const ExpCopier* copier = FindCopier(cls->m_lpszClassName);
    seen[next] = {cls, copier};
    // Wraps to 0 after slot 15, so the seventeenth distinct class replaces the first kept one.
    next = (next + 1) % kSeen;
    return copier;
}

}  // namespace

// Returns 0 on success or when there is nothing to copy, and 1 when src's class has no row. On a
// failure *out is left untouched.
int CArticExpUtil::CopyEvnt(CArticExpEvnt* src, CArticExpEvnt** out, CArticExpBlk* blk, ULONG evntNo,
                            CArticWrk* wrk) {
    // A null source is not an error: nothing is built and *out is not written.
    if (!src) return 0;
    const ExpCopier* copier = CopierOf(src);
    // The class has no row in kCopiers: record an error naming the class, and build nothing.
    if (!copier) {
        const char* name = src->GetClassNameA();
        CArticErr::Set("未対応のｲﾍﾞﾝﾄのため、ｺﾋﾟｰできません。", "CArticExpUtil", "CopyEvnt",
                       CString("ｸﾗｽ名 = ") + name);
        return 1;
    }
    // The copy takes blk as its owner and evntNo as its number from the start; src is not changed.
    CArticExpEvnt* copy = copier->copy(src, blk, evntNo);
    // Without a work set the copy keeps whatever links assignment gave it. With one, it is
    // relinked to wrk: its block first, then its event list, then the second list for the two rows
    // flagged secondList.
    if (wrk) {
        copy->ReLinkWrkBlk(wrk);
        copy->ReLinkWrkEvntList(wrk);
        if (copier->secondList) copy->ReLinkWrkEvntList2(wrk);
    }
    // When the caller wants no result, the new object is freed here so it does not leak.
    if (out)
        *out = copy;
    else
        delete copy;  // nobody to hand it to
    return 0;
}

// Returns 1 and changes nothing when evnt or blk is null, when evnt has no owner or already
// belongs to blk, or when its class has no row. Every one of these checks runs before the removal,
// so a refused move leaves evnt where it was.
int CArticExpUtil::MoveEvnt(CArticExpEvnt* evnt, CArticExpBlk* blk, CArticWrk* wrk) {
    if (!evnt || !blk) return 1;
    CArticExpBlk* home = evnt->GetOwner();
    if (!home || home == blk) return 1;
    // Looked up before the removal, both so that an unsupported class is refused untouched and so
    // that secondList is known for the relinking below.
    const ExpCopier* copier = CopierOf(evnt);
    if (!copier) return 1;  // CopyEvnt reports it
    // Taken out of the old block at its kept position, so that block no longer lists it.
    home->Remove(evnt, evnt->GetPosEvnt());
    evnt->SetOwner(blk);
    // The old block's position means nothing in blk, so it is cleared rather than kept.
    evnt->SetPosEvnt(nullptr);
    // The error kind and error value are reset to 0 for the new owner.
    evnt->SetErrKind(0);
    evnt->SetError(0);
    // The same relinking as in CopyEvnt, with the same order and the same second-list rule.
    if (wrk) {
        evnt->ReLinkWrkBlk(wrk);
        evnt->ReLinkWrkEvntList(wrk);
        if (copier->secondList) evnt->ReLinkWrkEvntList2(wrk);
    }
    return 0;
}
