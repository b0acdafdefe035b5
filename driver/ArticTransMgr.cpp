#include "driver/ArticTransMgr.h"

#include <algorithm>
#include <vector>

#include "driver/ArticEditorUtil.h"
#include "engine/work/ArticPos.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkEvnt.h"
#include "engine/work/ArticWrkTrk.h"
#include "engine/work/ArticWrkUtil.h"
#include "platform/MidiNumbers.h"

VX_IMPLEMENT_CLASS(CArticTransMgr, CObject);

namespace {

// Steps of a controller or bend up to this many ticks before a note go when
// the note sets a new value. Parameter selections and data entries are no
// steps: each one sets something of its own, so none of them goes. Nor are
// bank selects: each belongs to the program change after it, which a bank
// select at the note does not reach back to (a voice change just before a
// chord and the next one on the chord's tick both stay whole). A controller
// value the song itself sets at the note is no new value of the conversion:
// the song's own steps before it stay as the song has them (a fade's steps
// right before a note, a note moved onto a tick of the song's fade), and only
// steps the conversion wrote there go.
constexpr INT64 kStepSpan = 5;

BYTE KindOf(const CArticWrkEvnt* e) { return BYTE(e->GetStatus() & 0xF0); }
bool IsCcOf(const CArticWrkEvnt* e, std::initializer_list<BYTE> numbers) {
    if (KindOf(e) != midi::kControlChange) return false;
    for (BYTE n : numbers)
        if (e->GetPost1() == n) return true;
    return false;
}

// Bank selects belong to the note set too: the bank select and program change
// of a voice change that lands behind a note of its tick must not be left
// there because the bank select cut the run.
bool InNoteSet(const CArticWrkEvnt* e) {
    return KindOf(e) == midi::kNoteOn || KindOf(e) == midi::kProgramChange || IsCcOf(e, {midi::kCcBankMsb, midi::kCcBankLsb});
}
bool IsProgram(const CArticWrkEvnt* e) { return KindOf(e) == midi::kProgramChange; }
bool IsNote(const CArticWrkEvnt* e) { return KindOf(e) == midi::kNoteOn; }
bool IsBankSel(const CArticWrkEvnt* e) { return IsCcOf(e, {midi::kCcBankMsb, midi::kCcBankLsb}); }
bool InBankSet(const CArticWrkEvnt* e) { return IsBankSel(e) || IsProgram(e); }
bool IsParamNumber(const CArticWrkEvnt* e) {
    return IsCcOf(e, {midi::kCcNrpnLsb, midi::kCcNrpnMsb, midi::kCcRpnLsb, midi::kCcRpnMsb});
}
bool IsDataEntry(const CArticWrkEvnt* e) { return IsCcOf(e, {midi::kCcDataEntryMsb, midi::kCcDataEntryLsb}); }
bool InParamSet(const CArticWrkEvnt* e) { return IsParamNumber(e) || IsDataEntry(e); }

// A run of parameter controllers that the conversion wrote itself (no event
// of the song among them) whose data entries all come ahead of its parameter
// numbers. The song's own runs keep their order: a data entry followed by a
// selection at one tick (a range closed by the null RPN) means just that.
bool IsWrittenBackwards(const std::vector<CArticWrkEvnt*>& run) {
    bool number = false;
    for (const CArticWrkEvnt* e : run) {
        if (!e->GetCreate()) return false;
        if (IsParamNumber(e)) number = true;
        else if (number) return false;
    }
    return true;
}

// Moves the events of a run that `moved` selects, in order, to just before
// the run's first event that `before` selects.
template <class Moved, class Before>
void OrderRun(CArticWrkBlk* blk, const std::vector<CArticWrkEvnt*>& run, Moved moved, Before before) {
    CArticWrkEvnt* target = nullptr;
    for (CArticWrkEvnt* e : run)
        if (before(e)) {
            target = e;
            break;
        }
    if (!target) return;
    for (CArticWrkEvnt* e : run)
        if (moved(e)) blk->MoveBefore(target->GetPosEvnt(), e, 0);
}

// The program changes of a run that follow its first note, each with the
// bank selects right ahead of it, moved in order to just before that note: a
// note sounds under the voice set at its tick.
void OrderProgramRun(CArticWrkBlk* blk, const std::vector<CArticWrkEvnt*>& run) {
    size_t first = 0;
    while (first < run.size() && !IsNote(run[first])) ++first;
    if (first == run.size()) return;
    CArticWrkEvnt* target = run[first];
    std::vector<CArticWrkEvnt*> moved;
    for (size_t i = first + 1; i < run.size(); ++i) {
        if (!IsProgram(run[i])) continue;
        size_t from = i;
        while (from > first + 1 && IsBankSel(run[from - 1])) --from;
        for (size_t k = from; k <= i; ++k) moved.push_back(run[k]);
    }
    for (CArticWrkEvnt* e : moved) blk->MoveBefore(target->GetPosEvnt(), e, 0);
}

// Forms the runs of same-time events of the set and orders each. An event
// that ends a run is looked at again as the possible start of the next one.
template <class InSet, class Order>
int SortRunsWith(CArticWrkBlk* blk, InSet inSet, Order order) {
    if (!blk || !blk->GetEvntList()) return 0;
    // A run is ordered once the walk has stepped past the event that ends
    // it: the moves stay among the run's own events, all before that event,
    // so the walk's place is untouched, and moving events does not change
    // which runs there are, only the order inside one.
    std::vector<CArticWrkEvnt*> run;
    for (POSITION p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        if (!e) continue;
        if (!run.empty() && (!inSet(e) || e->GetTime() != run.front()->GetTime())) {
            order(run);
            run.clear();
        }
        if (inSet(e)) run.push_back(e);
    }
    order(run);
    return 0;
}

template <class InSet, class Moved, class Before>
int SortRuns(CArticWrkBlk* blk, InSet inSet, Moved moved, Before before) {
    return SortRunsWith(blk, inSet, [&](const std::vector<CArticWrkEvnt*>& run) { OrderRun(blk, run, moved, before); });
}

// The bank selects of each tick that come after every program change of that
// tick, moved in their order to just before the tick's last program change. A
// sound generator takes a bank select at the next program change only, and a
// bank select set on the tick of a program change belongs to it, whatever lies
// between them there (another controller, a note): a format-1 song merged
// track by track has the bank select of a later track behind the program
// change and volume of an earlier one. Left there it would reach no program
// change of its tick, and the notes would play the new program on the bank
// set before.
void BankSelsToTheirProgram(CArticWrkBlk* blk) {
    if (!blk || !blk->GetEvntList()) return;
    // Like the runs above, a tick is ordered once the walk has stepped past
    // it, and the moves stay among its own events.
    std::vector<CArticWrkEvnt*> tick;
    const auto order = [blk, &tick] {
        size_t last = tick.size();
        for (size_t i = 0; i < tick.size(); ++i)
            if (IsProgram(tick[i])) last = i;
        if (last == tick.size()) return;
        CArticWrkEvnt* program = tick[last];
        for (size_t i = last + 1; i < tick.size(); ++i)
            if (IsBankSel(tick[i])) blk->MoveBefore(program->GetPosEvnt(), tick[i], 0);
    };
    for (POSITION p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        if (!e) continue;
        if (!tick.empty() && e->GetTime() != tick.front()->GetTime()) {
            order();
            tick.clear();
        }
        tick.push_back(e);
    }
    order();
}

// What sets a channel up before its notes: controllers (bank select
// included), program changes, packed NRPN, RPN and voice events, exclusives.
bool IsSetUp(const CArticWrkEvnt* e) {
    const BYTE status = e->GetStatus();
    return status == midi::kPackedNrpn || status == midi::kPackedRpn || status == midi::kPackedVoice || status == midi::kSysEx ||
           KindOf(e) == midi::kControlChange || KindOf(e) == midi::kProgramChange;
}

// The set-up at the block's first note: every set-up event at that note's
// tick that lies after it in the list moves, in its order, to just before it,
// so that a keyboard has the voice, controllers and exclusives before the
// first note sounds.
void SetUpBeforeFirstNote(CArticWrkBlk* blk) {
    // The walk ends with the first note's tick: nothing later moves.
    CArticWrkEvnt* first = nullptr;
    std::vector<CArticWrkEvnt*> moved;
    for (POSITION p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        if (!e) continue;
        if (first && e->GetTime() != first->GetTime()) break;
        if (!first) {
            if (IsNote(e)) first = e;
            continue;
        }
        if (IsSetUp(e)) moved.push_back(e);
    }
    for (CArticWrkEvnt* e : moved) blk->MoveBefore(first->GetPosEvnt(), e, 0);
}

}  // namespace

CArticTransMgr::CArticTransMgr(CArticWrk* wrk, CKPSManager* host, CArticPref* pref)
    : m_pWrk(wrk), m_pHost(host), m_pPref(pref) {}

CArticTransMgr::~CArticTransMgr() {
    CArticEditorUtil::ClearPosList(&m_PosList);
    CArticEditorUtil::ClearPosList(&m_OutPosList);
    CArticEditorUtil::ClearPosList(&m_MstrList);
}

int CArticTransMgr::GetCEditor(CKPSManager** host) const {
    if (host) *host = m_pHost;
    return m_pHost ? 1 : 0;
}

int CArticTransMgr::GetPref(CArticPref** pref) const {
    if (pref) *pref = m_pPref;
    return m_pPref ? 1 : 0;
}

void CArticTransMgr::ClearPosList(CArticPosList* list) { CArticEditorUtil::ClearPosList(list); }

void CArticTransMgr::CopyPosList(const CArticPosList* list) { CArticEditorUtil::CopyPosList(list, &m_PosList); }

int CArticTransMgr::GetPosList(CArticPosList** list) {
    if (list) *list = &m_PosList;
    return 1;
}

int CArticTransMgr::GetOutPosList(CArticPosList** list) {
    if (list) *list = &m_OutPosList;
    return 1;
}

int CArticTransMgr::DelOutPos(POSITION trk, POSITION blk) {
    if (!trk || !blk) return 1;
    for (POSITION p = m_OutPosList.GetHeadPosition(); p;) {
        const POSITION at = p;
        CArticPos* pos = m_OutPosList.GetNext(p);
        if (pos && pos->GetTrk() == trk && pos->GetBlk() == blk) {
            m_OutPosList.RemoveAt(at);
            delete pos;
            break;
        }
    }
    return 0;
}

void CArticTransMgr::Clear() {
    if (!m_pHost) return;
    CArticEditorUtil::ClearPosList(&m_PosList);
    CArticEditorUtil::ClearPosList(&m_OutPosList);
    CArticEditorUtil::ClearPosList(&m_MstrList);
}

int CArticTransMgr::ConvToCEditorRep(POSITION* trk, POSITION blk, int* flag) {
    if (!m_pWrk || !m_pHost) return 1;
    return CArticEditorUtil::ConvAllEvntRep(m_pWrk, m_pHost, m_pPref, &m_OutPosList, &m_MstrList, trk, blk, flag);
}

int CArticTransMgr::EditToWrk() {
    CArticWrkTrkList* trks = m_pWrk ? m_pWrk->GetTrkList() : nullptr;
    for (POSITION p = trks ? trks->GetHeadPosition() : nullptr; p;) {
        CArticWrkTrk* trk = trks->GetNext(p);
        if (!trk || trk->GetTrkNo() == 0) continue;
        if (int rc = EditToWrkTrk(trk)) return rc;
    }
    return 0;
}

int CArticTransMgr::EditToWrkTrk(CArticWrkTrk* trk) {
    CArticWrkBlkList* blks = trk ? trk->GetBlkList() : nullptr;
    for (POSITION p = blks ? blks->GetHeadPosition() : nullptr; p;)
        if (int rc = EditToWrkBlk(blks->GetNext(p))) return rc;
    return 0;
}

int CArticTransMgr::EditToWrkBlk(CArticWrkBlk* blk) {
    CArticWrkEvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!list) return 0;
    // The notes in list order, and whether the whole list is in time order.
    // Also whether the block holds a program change or a parameter number at
    // all: without one, the orderings that move them have nothing to do (the
    // steps below only delete controllers and bends and move events).
    std::vector<const CArticWrkEvnt*> notes;
    bool listInOrder = true;
    bool seen = false;
    bool anyProgram = false;
    bool anyParamNumber = false;
    INT64 last = 0;
    for (POSITION p = list->GetHeadPosition(); p;) {
        const CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        if (seen && e->GetTime() < last) listInOrder = false;
        seen = true;
        last = e->GetTime();
        if (IsNote(e)) notes.push_back(e);
        else if (IsProgram(e)) anyProgram = true;
        else if (IsParamNumber(e)) anyParamNumber = true;
    }
    std::vector<INT64> noteTimes;
    noteTimes.reserve(notes.size());
    for (const CArticWrkEvnt* e : notes) noteTimes.push_back(e->GetTime());
    // What lies at each note's time, gathered in one walk. The deletions
    // below reach only events before the note being handled, so while the
    // notes come in time order no deletion touches a later note's time; out
    // of order, each note's time is looked up again after the earlier
    // deletions.
    struct AtTime {
        bool bend = false;
        std::vector<BYTE> controllers;  // in list order
        std::vector<BYTE> written;      // of them, those the conversion wrote a value of at the note
    };
    const bool inOrder = std::is_sorted(noteTimes.begin(), noteTimes.end());
    // times: ascending and distinct; into: one entry per time.
    const auto gather = [list](const std::vector<INT64>& times, std::vector<AtTime>& into) {
        into.assign(times.size(), AtTime());
        for (POSITION p = list->GetHeadPosition(); p;) {
            const CArticWrkEvnt* e = list->GetNext(p);
            if (!e) continue;
            const BYTE kind = KindOf(e);
            if (kind != midi::kPitchBend && kind != midi::kControlChange) continue;
            const auto found = std::lower_bound(times.begin(), times.end(), e->GetTime());
            if (found == times.end() || *found != e->GetTime()) continue;
            AtTime& at = into[size_t(found - times.begin())];
            if (kind == midi::kPitchBend) at.bend = true;
            else if (!InParamSet(e) && !IsBankSel(e)) {
                at.controllers.push_back(e->GetPost1());
                if (e->GetCreate()) at.written.push_back(e->GetPost1());
            }
        }
    };
    std::vector<INT64> times;
    std::vector<AtTime> atNoteTimes;
    if (inOrder) {
        times = noteTimes;
        times.erase(std::unique(times.begin(), times.end()), times.end());
        gather(times, atNoteTimes);
    }
    std::vector<AtTime> single;
    for (size_t i = 0; i < notes.size(); ++i) {
        const INT64 t = noteTimes[i];
        // The next note of a chord would delete what this one deleted: the
        // same kinds in the same area, with nothing edited in between.
        if (i > 0 && noteTimes[i - 1] == t) continue;
        const INT64 lo = t < kStepSpan + 1 ? 0 : t - kStepSpan;
        const INT64 hi = t < 2 ? 0 : t - 1;
        if (lo >= hi) continue;
        // What lies at the note's time decides; the deletions only reach
        // earlier events, so the ones at t stay valid.
        const AtTime* at = nullptr;
        if (inOrder) {
            at = &atNoteTimes[size_t(std::lower_bound(times.begin(), times.end(), t) - times.begin())];
        } else {
            gather(std::vector<INT64>{t}, single);
            at = &single[0];
        }
        // In a list in time order (deletions keep it so) the events before
        // the note are found from the note's own place: the same events a
        // walk from the head finds, without walking the notes before.
        const POSITION near = listInOrder ? blk->LinkedPos(notes[i]) : nullptr;
        if (at->bend)
            if (int rc = CArticWrkUtil::DelPbTimeArea(list, lo, hi, near)) return rc;
        for (BYTE cc : at->controllers) {
            const bool written = std::find(at->written.begin(), at->written.end(), cc) != at->written.end();
            if (int rc = written ? CArticWrkUtil::DelContCcTimeArea(list, lo, hi, cc, near)
                                 : CArticWrkUtil::DelWrittenContCcTimeArea(list, lo, hi, cc, near))
                return rc;
        }
    }
    SetUpBeforeFirstNote(blk);
    if (anyProgram) {
        if (int rc = SortProgChng(blk)) return rc;
        if (int rc = SortBankSel(blk)) return rc;
    }
    return anyParamNumber ? SortRpnNrpn(blk) : 0;
}

int CArticTransMgr::SortProgChng(CArticWrkBlk* blk) {
    return SortRunsWith(blk, InNoteSet, [blk](const std::vector<CArticWrkEvnt*>& run) { OrderProgramRun(blk, run); });
}

int CArticTransMgr::SortBankSel(CArticWrkBlk* blk) {
    if (int rc = SortRuns(blk, InBankSet, IsBankSel, IsProgram)) return rc;
    BankSelsToTheirProgram(blk);
    return 0;
}

int CArticTransMgr::SortRpnNrpn(CArticWrkBlk* blk) {
    return SortRunsWith(blk, InParamSet, [blk](const std::vector<CArticWrkEvnt*>& run) {
        if (IsWrittenBackwards(run)) OrderRun(blk, run, IsParamNumber, IsDataEntry);
    });
}
