/*
 * Runs rule sets over a work's notes, collects the expression texts they fire, and writes the
 * texts that survive as a dump. Create clears per-note state, expression lists and rule globals,
 * then copies each rule init's texts into expression blocks. CalcProb then walks the selected
 * tracks' notes, stores each set's probability on each note and hands fired texts to the process
 * dialog. CreExpByProb then picks notes by weighted random choice and drops the records of notes
 * not kept. The walk order comes from the rule's nest level and each set's direction, and
 * m_KeptNotes lets later walks reuse the notes of an earlier full walk until the work is edited.
 * OutExpStrList writes the kept texts as TRK, BLK and e<n> lines, and m_ExpEvntCount numbers the
 * texts both when they are handed on and when they are dumped.
 */
#include "engine/rules/ArticCreExpMgr.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/expressions/ArticExp.h"
#include "engine/rules/ArticFiredExp.h"
#include "engine/rules/ArticPrmExp.h"
#include "engine/rules/ArticRul.h"
#include "engine/rules/ArticRulData.h"
#include "engine/rules/ArticRulExpEvnt.h"
#include "engine/rules/ArticRulInit.h"
#include "engine/rules/ArticRulSet.h"
#include "engine/work/ArticCacheCheck.h"
#include "engine/work/ArticUtil.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkBlk.h"
#include "engine/work/ArticWrkEdits.h"
#include "engine/work/ArticWrkEvnt.h"
#include "engine/work/ArticWrkTrk.h"
#include "engine/work/ExString.h"
#include "engine/work/ArticWrkUtilImpl.h"

namespace {


// A missing track counts as not selected.
bool IsSelected(const CArticWrkTrk* trk) { return trk && trk->GetSelTrk() != 0; }

// A note outside any block, or in a block without a track, counts as outside the selection.
bool InSelectedTrk(const CArticWrkEvnt* e) {
    CArticWrkBlk* blk = e->GetOwner();
    return blk && IsSelected(blk->GetOwner());
}

// Text shorter than kMstrSuffix never matches.
bool EndsWithMstr(const CString& text) {
    const int n = int(std::char_traits<char>::length(CArticCreExpMgr::kMstrSuffix));
    return text.GetLength() >= n && text.Right(n) == CArticCreExpMgr::kMstrSuffix;
}

CString WithoutMstr(const CString& text) {
    const int n = int(std::char_traits<char>::length(CArticCreExpMgr::kMstrSuffix));
    // Callers check EndsWithMstr first; this drops the last suffix-length characters.
    return text.Left(text.GetLength() - n);
}

CString Numbered(ULONG n, const CString& text) {
    CString line;
    // Example: 7 and "X" give "e7:X".
    line.Format("e%u:", unsigned(n));
    return line + text;
}

}  // namespace

// m_pTimeInfo is given later, by Set.
CArticCreExpMgr::CArticCreExpMgr(CArticWrk* wrk, CArticExp* exp, CArticRul* rul)
    : m_pWrk(wrk), m_pExp(exp), m_pRul(rul) {}

// ---- References

void CArticCreExpMgr::Get(CArticWrk** wrk, CArticExp** exp, CArticRul** rul, CArticTimeInfo** info) const {
    if (wrk) *wrk = m_pWrk;
    if (exp) *exp = m_pExp;
    if (rul) *rul = m_pRul;
    if (info) *info = m_pTimeInfo;
}

void CArticCreExpMgr::Set(CArticWrk* wrk, CArticExp* exp, CArticRul* rul, CArticTimeInfo* info) {
    // A null wrk, exp or rul keeps the current one, but info is always replaced, even by null, and
    // handed on to the rule object.
    if (wrk) m_pWrk = wrk;
    if (exp) m_pExp = exp;
    if (rul) m_pRul = rul;
    m_pTimeInfo = info;
    if (m_pRul) m_pRul->SetTimeInfo(info);
}

// Returns 1 when a block is found, not 0, and writes the block (or null) to *blk.
int CArticCreExpMgr::GetExpBlkByWrkEvnt(CArticWrkEvnt* note, CArticExpBlk** blk) const {
    CArticExpBlk* found = GetExpBlkByWrkEvnt(note);
    if (blk) *blk = found;
    return found ? 1 : 0;
}

CArticExpBlk* CArticCreExpMgr::GetExpBlkByWrkEvnt(CArticWrkEvnt* note) const {
    if (!note || !m_pExp) return nullptr;
    CArticWrkBlk* blk = note->GetOwner();
    CArticWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
    // The expression block is found by the note's track and block numbers.
    return trk ? m_pExp->GetExpBlk(trk->GetTrkNo(), blk->GetBlkNo()) : nullptr;
}

// ---- Clearing

int CArticCreExpMgr::Clear() {
    // All three parts are cleared even if one fails; any failure gives 1.
    const int wrk = ClearWrk(1);
    const int exp = ClearExp();
    const int rul = ClearRul();
    return wrk || exp || rul ? 1 : 0;
}

int CArticCreExpMgr::ClearWrk(int flag) {
    if (!m_pWrk) return 1;
    // Stops at the first track that fails, and the tracks after it stay uncleared.
    for (POSITION p = m_pWrk->GetHeadPos(); p;) {
        if (ClearWrkTrk(m_pWrk->GetNext(p), flag) != 0) return 1;
    }
    return 0;
}

int CArticCreExpMgr::ClearWrkTrk(CArticWrkTrk* trk, int flag) {
    if (!trk) return 1;
    for (POSITION p = trk->GetHeadPos(); p;) {
        if (ClearWrkBlk(trk->GetNext(p), flag) != 0) return 1;
    }
    return 0;
}

int CArticCreExpMgr::ClearWrkBlk(CArticWrkBlk* blk, int flag) {
    if (!blk) return 1;
    // Flag 0 clears nothing; Clear passes 1.
    if (flag == 0) return 0;
    for (POSITION p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        e->ClearProbArray();
        e->ClearExvArray();
        e->ClearSearchArray();
        e->ClearOutArray();
        e->ClearErrArray();
        e->ClearExpEvntListArray();
        e->ClearNoteInfo();
    }
    return 0;
}

int CArticCreExpMgr::ClearExp() {
    if (!m_pExp) return 1;
    for (POSITION p = m_pExp->GetTrkList()->GetHeadPosition(); p;) {
        if (ClearExpTrk(m_pExp->GetTrkList()->GetNext(p)) != 0) return 1;
    }
    return 0;
}

int CArticCreExpMgr::ClearExpTrk(CArticExpTrk* trk) {
    if (!trk) return 1;
    // Only the text lists are cleared; tracks and blocks remain.
    trk->ClearEvntStrList();
    return 0;
}

int CArticCreExpMgr::ClearRul() {
    if (!m_pRul) return 1;
    m_pRul->ClearGlobalArray();
    m_pRul->ClearRulDataEvntArray();
    return 0;
}

// ---- One run

int CArticCreExpMgr::Create() {
    if (!m_pWrk || !m_pRul) return 1;
    // The order matters: per-note state and rule globals are cleared before the init texts go in,
    // then probabilities are computed, then the weighted choice is made.
    if (int r = Clear()) return r;
    for (int i = 0; i < 2; ++i) {
        CArticRulInit* init = m_pRul->GetInit(i);
        // An absent init is skipped.
        if (!init) continue;
        if (int r = CreateExp(init)) return r;
    }
    // A failed rule run leaves nothing worth choosing from.
    if (CalcProb() != 0) return 1;
    return CreExpByProb() != 0 ? 1 : 0;
}

int CArticCreExpMgr::CreateExp(CArticRulInit* init) {
    if (!m_pExp || !init) return 1;
    for (int t = 0; t < init->GetCount(); ++t) {
        CArticRulInitTrk* initTrk = init->Get(t);
        if (!initTrk) return 1;
        CArticExpTrk* trk = m_pExp->Get(initTrk->GetTrkNo());
        if (!trk) {
            // Tracks and blocks are made on demand by number, with the same channel and port
            // defaults the dump reader uses. Plain new throws rather than returning null.
            trk = new CArticExpTrk(m_pExp, initTrk->GetTrkNo(), ULONG(-2), ULONG(-1));
            m_pExp->AddTail(trk);
        }
        for (int b = 0; b < initTrk->GetCount(); ++b) {
            CArticRulInitBlk* initBlk = initTrk->Get(b);
            if (!initBlk) return 1;
            CArticExpBlk* blk = trk->Get(initBlk->GetBlkNo());
            if (!blk) {
                blk = new CArticExpBlk(trk, initBlk->GetBlkNo());
                trk->AddTail(blk);
            }
            CStringList* strs = blk->GetEvntStrList();
            if (!strs) return 1;
            for (int e = 0; e < initBlk->GetCount(); ++e) {
                CArticRulExpEvnt* exp = initBlk->Get(e);
                const CString text = exp ? exp->GetExpEvnt() : CString();
                // Empty texts are not listed.
                if (!text.IsEmpty()) strs->AddTail(text);
            }
        }
    }
    return 0;
}

// ---- Phase 3: probabilities and texts

int CArticCreExpMgr::CalcProb() {
    if (!m_pWrk || !m_pRul || !m_pExp) return 1;
    const int nest = m_pRul->GetProcNest();
    // The expression tracks are rebuilt as exactly two: track 0 for master texts and track 1 for
    // part texts, which HandOnText chooses between.
    m_pExp->Clear();

    auto* master = new CArticExpTrk(m_pExp, 0, 0, 0);
    m_pExp->AddTail(master);
    auto* masterBlk = new CArticExpBlk(master, 0);
    master->AddTail(masterBlk);
    // Master block 0 is tied to block 0 of work track 0 when both exist.
    if (CArticWrkTrk* wt = m_pWrk->Get(int(0))) {
        master->SetWrkTrk(wt);
        if (CArticWrkBlk* wb = wt->Get(int(0))) masterBlk->SetWrkBlk(wb);
    }

    auto* part = new CArticExpTrk(m_pExp, 1, 0, 0);
    m_pExp->AddTail(part);
    auto* partBlk = new CArticExpBlk(part, 0);
    part->AddTail(partBlk);
    // The part track is tied to the first selected work track after track 0 that has a block 0. If
    // none has one, it stays tied to the last selected track seen, without a block.
    for (int i = 1; i < m_pWrk->GetCount(); ++i) {
        CArticWrkTrk* wt = m_pWrk->Get(ULONG(i));
        if (!IsSelected(wt)) continue;
        part->SetWrkTrk(wt);
        if (CArticWrkBlk* wb = wt->Get(int(0))) {
            partBlk->SetWrkBlk(wb);
            break;
        }
    }

    m_ExpEvntCount = 0;
    m_FirstSetNo = m_EndSetNo = 0;
    // Sets with a negative number are left out. For set numbers 2, 5 and 3, the first set gives
    // First 2 and End 3, the second raises End to 6, and the third changes nothing, so the range
    // runs from 2 up to 6.
    for (POSITION p = m_pRul->GetHeadPos(); p;) {
        const CArticRulSet* set = m_pRul->GetNext(p);
        if (!set || set->GetSetNo() < 0) continue;
        const ULONG no = ULONG(set->GetSetNo());
        if (m_EndSetNo == 0 || no < m_FirstSetNo) m_FirstSetNo = no;
        if (no >= m_EndSetNo) m_EndSetNo = no + 1;
    }
    int result = 0;
    // Nest 0 makes one walk that runs every set on each note. Nest 1 makes one walk per set, in
    // rule order, and stops at the first failure. Any other nest walks nothing and succeeds.
    if (nest == 0) {
        result = SearchWrk(m_pWrk);
    } else if (nest == 1) {
        for (POSITION p = m_pRul->GetHeadPos(); p && result == 0;) result = SearchWrk(m_pWrk, m_pRul->GetNext(p));
    }
    // The notes listed for the walks serve this run only: their room is not
    // kept past it.
    m_KeptNotes = KeptNotes();
    if (result != 0) return result;
    // Cleared only after a successful walk.
    m_pWrk->ClearExv();
    return 0;
}

int CArticCreExpMgr::SearchWrk(CArticWrk* wrk) {
    if (!wrk || !m_pRul) return 1;
    // Direction 0 walks forward and 1 backward; anything else is a failure.
    switch (m_pRul->GetDirection()) {
        case 0: return SearchFwdWrk(wrk);
        case 1: return SearchRvsWrk(wrk);
        default: return 1;
    }
}

int CArticCreExpMgr::SearchWrk(CArticWrk* wrk, CArticRulSet* set) {
    if (!wrk || !set) return 1;
    switch (set->GetDirection()) {
        case 0: return SearchFwdWrk(wrk, set);
        case 1: return SearchRvsWrk(wrk, set);
        // Directions 2 and 3 walk block by block through selected tracks, and SearchWrkBlk then
        // splits them into forward and backward.
        case 2:
        case 3: return SearchWrk(set);
        default: return 1;
    }
}

int CArticCreExpMgr::SearchWrk() {
    if (!m_pWrk) return 1;
    for (POSITION p = m_pWrk->GetHeadPos(); p;) {
        CArticWrkTrk* trk = m_pWrk->GetNext(p);
        // Unselected tracks are skipped, and the first failing track ends the walk.
        if (!IsSelected(trk)) continue;
        if (int r = SearchWrkTrk(trk)) return r;
    }
    return 0;
}

int CArticCreExpMgr::SearchWrk(CArticRulSet* set) {
    if (!m_pWrk || !set) return 1;
    for (POSITION p = m_pWrk->GetHeadPos(); p;) {
        CArticWrkTrk* trk = m_pWrk->GetNext(p);
        if (!IsSelected(trk)) continue;
        if (int r = SearchWrkTrk(trk, set)) return r;
    }
    return 0;
}

namespace {

// A walk note is a note-status event in a selected track.
bool IsWalkNote(const CArticWrkEvnt* e) { return wrkutil::IsNoteNibble(e) && InSelectedTrk(e); }

// The checked-cache mode's test of a kept list: the notes the table alone
// resolves, in number order, are the listed ones.
void CheckKeptNotes(const CArticWrk* wrk, int size, const CArticCreExpMgr::KeptNotes& kept) {
    size_t k = 0;
    bool same = true;
    for (int n = 0; n < size && same; ++n) {
        CArticWrkEvnt* e = wrk->SlotByWalk(ULONG(n));
        if (!IsWalkNote(e)) continue;
        same = k < kept.notes.size() && kept.notes[k].no == ULONG(n) && kept.notes[k].evnt == e;
        ++k;
    }
    cachecheck::Expect(same && k == kept.notes.size(), "the rule walk's kept notes (WalkRuleNotes)");
}

// Visits the notes of selected tracks by event number, upward or downward,
// until step gives a non-zero result.
//
// A rule program walks the same numbers once per set: the walk that saw no
// edit from its first number to its last keeps the notes it visited, and
// the next walks step through those while nothing is edited. What a number
// resolves to, whether it is a note and whether its track is selected all
// change only with an edit counted by CArticWrkEdits; after one (a step may
// make one) the walk goes on through the table from the number after the
// last note it visited, as a walk without the list would.
template <class Step>
int WalkRuleNotes(CArticWrk* wrk, bool forward, CArticCreExpMgr::KeptNotes& kept, Step step) {
    if (!wrk) return 1;
    CArticPosArray* arr = wrk->GetEvntPosArray();
    const int size = arr ? arr->GetSize() : 0;
    const uint64_t start = CArticWrkEdits::Now();
    int64_t next = forward ? 0 : int64_t(size) - 1;  // the next number to look at
    // The kept list is used only when its stamp still matches this work, table and size at the
    // walk's start time.
    const bool listed = kept.stamp.Holds(start, wrk, arr, size);
    if (listed) {
        if constexpr (cachecheck::kOn) CheckKeptNotes(wrk, size, kept);
        const CArticCreExpMgr::WalkNote* notes = kept.notes.data();
        const ptrdiff_t count = ptrdiff_t(kept.notes.size());
        for (ptrdiff_t k = 0; k < count; ++k) {
            // An edit, even one made by the previous step, stops the replay.
            if (CArticWrkEdits::Now() != start) break;
            const CArticCreExpMgr::WalkNote* w = notes + (forward ? k : count - 1 - k);
            // next is kept one past the visited note so the table walk resumes there. With kept
            // notes 3, 7 and 9 walked forward and an edit made at 7, the table is read from 8.
            next = forward ? int64_t(w->no) + 1 : int64_t(w->no) - 1;
            if (int r = step(w->evnt)) return r;
        }
        // Without an edit no number past the last note holds one.
        if (CArticWrkEdits::Now() == start) return 0;
    }
    // Through the table; a whole walk from the first number without an edit lists its notes.
    const bool record = !listed;
    if (record) {
        kept.stamp.Drop();
        kept.notes.clear();
    }
    // n is signed and 64-bit, so a backward walk ends at -1; a size of 0 walks nothing in either
    // direction.
    for (int64_t n = next; forward ? n < size : n >= 0; n += forward ? 1 : -1) {
        CArticWrkEvnt* e = wrk->GetEvntInEvntPosArray(ULONG(n), 1);
        if (!IsWalkNote(e)) continue;
        if (record) kept.notes.push_back({ULONG(n), e});
        // A failing step ends the walk before the list is stamped, so only complete walks are
        // kept.
        if (int r = step(e)) return r;
    }
    if (record && CArticWrkEdits::Now() == start) {
        // Kept notes are stored in ascending number order; a backward replay indexes them from the
        // end.
        if (!forward) std::reverse(kept.notes.begin(), kept.notes.end());
        // The list is stamped only if no edit happened during the whole walk.
        kept.stamp.Take(start, wrk, arr, size);
    }
    return 0;
}

// Visits the notes of a block from head to tail or tail to head.
template <class Step>
int WalkWrkBlock(CArticWrkBlk* blk, bool forward, Step step) {
    if (!blk) return 1;
    for (POSITION p = forward ? blk->GetHeadPos() : blk->GetTailPos(); p;) {
        CArticWrkEvnt* e = forward ? blk->GetNext(p) : blk->GetPrev(p);
        // Non-note events are passed over; track selection is left to the callers.
        if (!wrkutil::IsNoteNibble(e)) continue;
        if (int r = step(e)) return r;
    }
    return 0;
}

}  // namespace

int CArticCreExpMgr::SearchFwdWrk(CArticWrk* wrk) {
    // All four walks share m_KeptNotes whichever set they run; only its stamp decides whether it
    // is reused.
    return WalkRuleNotes(wrk, true, m_KeptNotes, [this](CArticWrkEvnt* e) { return SearchWrkEvnt(e); });
}

int CArticCreExpMgr::SearchRvsWrk(CArticWrk* wrk) {
    return WalkRuleNotes(wrk, false, m_KeptNotes, [this](CArticWrkEvnt* e) { return SearchWrkEvnt(e); });
}

int CArticCreExpMgr::SearchFwdWrk(CArticWrk* wrk, CArticRulSet* set) {
    if (!set) return 1;
    return WalkRuleNotes(wrk, true, m_KeptNotes, [this, set](CArticWrkEvnt* e) { return SearchWrkEvnt(e, set); });
}

int CArticCreExpMgr::SearchRvsWrk(CArticWrk* wrk, CArticRulSet* set) {
    if (!set) return 1;
    return WalkRuleNotes(wrk, false, m_KeptNotes, [this, set](CArticWrkEvnt* e) { return SearchWrkEvnt(e, set); });
}

int CArticCreExpMgr::SearchWrkTrk(CArticWrkTrk* trk) {
    // A track without blocks fails, which ends the caller's walk over tracks.
    if (!trk || trk->GetCount() == 0) return 1;
    for (POSITION p = trk->GetHeadPos(); p;) {
        if (int r = SearchWrkBlk(trk->GetNext(p))) return r;
    }
    return 0;
}

int CArticCreExpMgr::SearchWrkTrk(CArticWrkTrk* trk, CArticRulSet* set) {
    if (!trk || !set || trk->GetCount() == 0) return 1;
    for (POSITION p = trk->GetHeadPos(); p;) {
        if (int r = SearchWrkBlk(trk->GetNext(p), set)) return r;
    }
    return 0;
}

int CArticCreExpMgr::SearchWrkBlk(CArticWrkBlk* blk) {
    if (!blk || !m_pRul) return 1;
    // Uses the same direction codes as SearchWrk(wrk).
    switch (m_pRul->GetDirection()) {
        case 0: return SearchFwdWrkBlk(blk);
        case 1: return SearchRvsWrkBlk(blk);
        default: return 1;
    }
}

int CArticCreExpMgr::SearchWrkBlk(CArticWrkBlk* blk, CArticRulSet* set) {
    if (!blk || !set) return 1;
    switch (set->GetDirection()) {
        // Only directions 2 and 3 are block walks; any other direction fails.
        case 2: return SearchFwdWrkBlk(blk, set);
        case 3: return SearchRvsWrkBlk(blk, set);
        default: return 1;
    }
}

int CArticCreExpMgr::SearchFwdWrkBlk(CArticWrkBlk* blk) {
    return WalkWrkBlock(blk, true, [this](CArticWrkEvnt* e) { return SearchWrkEvnt(e); });
}

int CArticCreExpMgr::SearchRvsWrkBlk(CArticWrkBlk* blk) {
    return WalkWrkBlock(blk, false, [this](CArticWrkEvnt* e) { return SearchWrkEvnt(e); });
}

// The block walks of a set do the per-note step themselves, without the
// message pump and without requiring a receiver.
int CArticCreExpMgr::SearchFwdWrkBlk(CArticWrkBlk* blk, CArticRulSet* set) {
    if (!set) return 1;
    return WalkWrkBlock(blk, true, [this, set](CArticWrkEvnt* e) {
        // A note already searched for this set is passed over with success.
        return e->GetSearch(ULONG(set->GetSetNo())) ? 0 : RunSetOnNote(e, set);
    });
}

int CArticCreExpMgr::SearchRvsWrkBlk(CArticWrkBlk* blk, CArticRulSet* set) {
    if (!set) return 1;
    return WalkWrkBlock(blk, false, [this, set](CArticWrkEvnt* e) {
        return e->GetSearch(ULONG(set->GetSetNo())) ? 0 : RunSetOnNote(e, set);
    });
}

int CArticCreExpMgr::SearchWrkEvnt(CArticWrkEvnt* note, CArticRulSet* set) {
    // Messages are let through before any check, once for each visited note.
    CArticUtil::YieldMessage();
    // Walks that come through here fail when there is no receiver for the texts.
    if (!note || !set || !m_pProcDialog) return 1;
    if (set->GetSetNo() >= 0 && note->GetSearch(ULONG(set->GetSetNo()))) return 0;
    return RunSetOnNote(note, set);
}

int CArticCreExpMgr::SearchWrkEvnt(CArticWrkEvnt* note) {
    // An empty rule list is a failure, and so is a null set in the list.
    if (!note || !m_pRul || m_pRul->GetCount() == 0) return 1;
    int result = 0;
    for (POSITION p = m_pRul->GetHeadPos(); p;) {
        CArticRulSet* set = m_pRul->GetNext(p);
        if (!set) return 1;
        // Sets already searched on this note are passed over; the result of the last set that ran
        // is returned.
        if (set->GetSetNo() >= 0 && note->GetSearch(ULONG(set->GetSetNo()))) {
            result = 0;
            continue;
        }
        result = RunSetOnNote(note, set);
        if (result != 0) return result;
    }
    return result;
}

int CArticCreExpMgr::RunSetOnNote(CArticWrkEvnt* note, CArticRulSet* set) {
    // Per-note results are indexed by set number; a set without one has no slot.
    if (set->GetSetNo() < 0) return 1;
    const ULONG setNo = ULONG(set->GetSetNo());
    // The set is bound to the note, its per-note data is cleared, it is searched, and its value is
    // read; a failing step ends the run with that step's code.
    if (int r = set->SetWrkEvnt(note)) return r;
    set->ClearOnlyEvntOfDataAryArray();
    if (int r = set->Search()) return r;
    double prob = 0.0;
    if (int r = set->GetDataVal(&prob)) return r;
    // The probability is stored with the set-number range that CalcProb worked out.
    note->SetProb(setNo, prob, m_FirstSetNo, m_EndSetNo);
    // A value that is zero, negative or not a number fires nothing.
    if (!(prob > 0.0)) return 0;
    return FireSetOnNote(note, set, setNo);
}

int CArticCreExpMgr::FireSetOnNote(CArticWrkEvnt* note, CArticRulSet* set, ULONG setNo) {
    // The set is marked as searched before any text is made.
    set->SetSearchFlag(1);
    // What SetPrmExpOnWrkEvnt does with the set's texts, without moving them
    // from one list to another: they are rendered straight into the record
    // the note is to keep. Most fires make no text; their record waits for
    // the next fire that does. (Nothing reads a note's record while its
    // texts are handed on.)
    static thread_local std::unique_ptr<CArticPrmExp> spare;
    // A new record is made only after the previous one was given to a note; the fired entries are
    // reused in the same way.
    if (!spare) spare.reset(new CArticPrmExp(nullptr));
    CStringList& texts = *spare->GetExpStrList();
    int master = 0;
    static thread_local std::vector<CArticFiredExp> fired;
    // GetExpEvnt fills the spare record's text list, the master flag and the fired values.
    set->GetExpEvnt(texts, &master, &fired);
    int result = 1;
    if (!texts.IsEmpty()) {
        // Texts that nobody can take would be lost while the run reports success.
        if (!m_pProcDialog) {
            // The list is emptied so the spare record starts the next fire clean.
            texts.RemoveAll();
            return 1;
        }
        CArticPrmExp* rec = spare.release();
        // When the note takes rec, the note owns it and spare stays empty until the next fire
        // makes another.
        const bool kept = note->SetPrmExpArray(setNo, rec) == 0;
        size_t i = 0;
        for (POSITION p = texts.GetHeadPosition(); p; ++i) {
            // The i-th text goes with the i-th fired entry where there is one.
            const int r = HandOnText(texts.GetNext(p), master, i < fired.size() ? &fired[i] : nullptr);
            // A skipped text (-1) leaves the result as it was.
            if (r >= 0) result = r;
        }
        // A record the note did not take is as new once emptied.
        if (!kept) {
            rec->GetExpStrList()->RemoveAll();
            spare.reset(rec);
        }
    }
    // When no text was handed on, or none was taken, the note's record for this set loses its
    // make-rule parameter. The fire itself always returns 0.
    if (result != 0) {
        if (CArticPrmExp* rec = note->GetPrmExp(setNo)) rec->SetMakeRulePrm(nullptr);
    }
    return 0;
}

int CArticCreExpMgr::SetPrmExpOnWrkEvnt(CArticWrkEvnt* note, ULONG setNo, CStringList* texts, int master,
                                         CMakeRulePrm* prm) {
    // prm is owned here and is deleted on every early return.
    if (!note || !texts) {
        delete prm;
        return 1;
    }
    if (texts->IsEmpty()) {
        delete prm;
        return prm ? 0 : 1;
    }
    // The note keeps the texts its set fired with, for the dump and for the
    // keep-or-drop step that removes them from a dropped note.
    auto* rec = new CArticPrmExp(prm);
    // A record the note refuses is deleted; the texts are still handed on.
    if (note->SetPrmExpArray(setNo, rec) != 0) {
        delete rec;
        rec = nullptr;
    }

    int result = 1;
    for (POSITION p = texts->GetHeadPosition(); p;) {
        // No fired values go with these texts, so each one is read from its text.
        const int r = HandOnText(texts->GetNext(p), master);
        if (r >= 0) result = r;
    }
    // Handed on, the texts move into the record (the list is left with empty
    // texts) rather than being copied once more: every fired text passes here.
    if (rec) {
        for (POSITION p = texts->GetHeadPosition(); p;) rec->TakeExpStr(texts->GetNext(p));
    }
    return result;
}

int CArticCreExpMgr::HandOnText(const CString& text, int master, const CArticFiredExp* fired) {
    // A text that names the master track goes there whatever the set's flag,
    // and the loader gets it without the routing suffix.
    // Every fired text passes here: the suffix is compared where it stands and
    // the body copied once, without it and without its blanks (blanks inside
    // quotes belong to a file name or a text).
    const std::string_view whole(text.GetString(), size_t(text.GetLength()));
    const std::string_view suffix(kMstrSuffix);
    const bool mstr = whole.size() >= suffix.size() && whole.substr(whole.size() - suffix.size()) == suffix;
    // The suffix or the master flag sends the text to track 0; otherwise it goes to track 1, as
    // CalcProb built them.
    CArticExpTrk* trk = m_pExp ? m_pExp->Get(ULONG(mstr || master ? 0 : 1)) : nullptr;
    if (!trk) return -1;  // skipped: the result stays as it was
    CArticExpBlk* blk = trk->Get(ULONG(0));
    if (!blk || !m_pProcDialog) return 1;
    // The number is used up even if loading fails, so the numbers can skip.
    const ULONG evntNo = m_ExpEvntCount++;
    // A text whose values came with it is made from them when the receiver
    // can; only otherwise is it read.
    if (fired && fired->kind != CArticFiredExp::kNone && m_pProcDialog->LoadFiredExp(*fired, evntNo, blk) == 0)
        return blk->GetTailPos() ? 0 : 1;
    CExString body;
    // The body length leaves out the suffix: "abc" followed by the suffix becomes "abc".
    body.AssignBlankOutDQ(whole.data(), int(whole.size() - (mstr ? suffix.size() : 0)));
    int result = 0;
    if (m_pProcDialog->LoadExpEvnt(std::move(body), evntNo, trk, blk) != 0) result = 1;
    if (!blk->GetTailPos()) result = 1;
    return result;
}

int CArticCreExpMgr::SetProb(CArticWrkEvnt* note, ULONG setNo, double value) {
    // A null note or a refused value gives 1.
    return note && note->SetProb(setNo, value) ? 0 : 1;
}

int CArticCreExpMgr::SetPrmExp(CArticWrkEvnt* note, ULONG setNo) {
    if (!note || !m_pRul || !wrkutil::IsNoteNibble(note)) return 1;
    bool ran = false, failed = false;
    for (POSITION p = m_pRul->GetHeadPos(); p;) {
        CArticRulSet* set = m_pRul->GetNext(p);
        // Every set that carries this number runs on the note; the result is 1 if none does or any
        // fails.
        if (!set || set->GetSetNo() < 0 || ULONG(set->GetSetNo()) != setNo) continue;
        ran = true;
        if (SearchWrkEvnt(note, set) != 0) failed = true;
    }
    return ran && !failed ? 0 : 1;
}

// ---- Phase 4: weighted choice, keep or drop

int CArticCreExpMgr::CreExpByProb() {
    if (!m_pWrk || !m_pRul) return 1;
    int result = 1;
    bool failed = false;
    // Sets without texts are skipped; the first set that fails its choice or its keep-or-drop step
    // ends the phase.
    for (POSITION p = m_pRul->GetHeadPos(); p && !failed;) {
        CArticRulSet* set = m_pRul->GetNext(p);
        if (!set || !set->GetHasExp()) continue;
        result = CreateExp(set);
        if (result == 0) result = OutExp(set);
        failed = result != 0;
    }
    if (failed) return result;
    // Without a set that has texts the result stays 1, the texts cleared all the same.
    m_pWrk->ClearExpStr();
    return result;
}

int CArticCreExpMgr::CreateExp(CArticRulSet* set) {
    if (!m_pWrk || !m_pExp || !set || set->GetSetNo() < 0) return 1;
    // The pool sums the notes of every track, selected or not, while the choice below visits only
    // selected tracks.
    double sum = GetProbAll(ULONG(set->GetSetNo()));
    if (!(sum > 0.0)) return 0;
    // count starts at the total, so the expected number of picks equals the summed probability.
    double count = sum;
    return CreateExp(set, count, sum);
}

int CArticCreExpMgr::CreateExp(CArticRulSet* set, double& count, double& sum) {
    if (!m_pWrk || !set) return 1;
    bool walked = false;
    // Tracks stop being visited once the remaining probability is used up.
    for (POSITION p = m_pWrk->GetHeadPos(); p && sum > 0.0;) {
        CArticWrkTrk* trk = m_pWrk->GetNext(p);
        if (!IsSelected(trk)) continue;
        walked = true;
        if (int r = CreateExpTrk(trk, set, count, sum)) return r;
    }
    // Having no selected track is a failure.
    return walked ? 0 : 1;
}

int CArticCreExpMgr::CreateExpTrk(CArticWrkTrk* trk, CArticRulSet* set, double& count, double& sum) {
    if (!trk || !set || trk->GetCount() == 0) return 1;
    for (POSITION p = trk->GetHeadPos(); p && sum > 0.0;) {
        if (int r = CreateExpBlk(trk->GetNext(p), set, count, sum)) return r;
    }
    return 0;
}

int CArticCreExpMgr::CreateExpBlk(CArticWrkBlk* blk, CArticRulSet* set, double& count, double& sum) {
    if (!blk || !set || set->GetSetNo() < 0) return 1;
    const ULONG setNo = ULONG(set->GetSetNo());
    for (POSITION p = blk->GetHeadPos(); p && sum > 0.0;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        if (!wrkutil::IsNoteNibble(e)) continue;
        const double prob = e->GetProb(setNo);
        const double r = CArticUtil::Rand2();
        // Each note is weighed against what remains. With probabilities 0.5 and 0.5, sum is 1 and
        // count is 1, and the first note is taken when 0.5 > r. If it is taken, count drops to 0
        // and the second note's chance is 0; if not, sum is 0.5 and the second note is tested with
        // 1.0 > r.
        if ((prob / sum) * count > r) {
            count -= 1.0;
            e->SetOut(setNo, 1);
        }
        // sum shrinks whether or not the note was picked.
        sum -= prob;
    }
    return 0;
}

double CArticCreExpMgr::GetProbAll(ULONG setNo) {
    double sum = 0.0;
    if (!m_pWrk) return sum;
    for (POSITION p = m_pWrk->GetHeadPos(); p;) sum += GetProbAllTrk(m_pWrk->GetNext(p), setNo);
    return sum;
}

double CArticCreExpMgr::GetProbAllTrk(CArticWrkTrk* trk, ULONG setNo) {
    double sum = 0.0;
    if (!trk) return sum;
    for (POSITION p = trk->GetHeadPos(); p;) sum += GetProbAllBlk(trk->GetNext(p), setNo);
    return sum;
}

double CArticCreExpMgr::GetProbAllBlk(CArticWrkBlk* blk, ULONG setNo) {
    double sum = 0.0;
    if (!blk) return sum;
    for (POSITION p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        // Only note events add to the sum.
        if (wrkutil::IsNoteNibble(e)) sum += e->GetProb(setNo);
    }
    return sum;
}

int CArticCreExpMgr::OutExp(CArticRulSet* set) {
    if (!m_pWrk) return 1;
    int result = 1;
    for (POSITION p = m_pWrk->GetHeadPos(); p;) {
        CArticWrkTrk* trk = m_pWrk->GetNext(p);
        if (!IsSelected(trk)) continue;
        result = OutExpTrk(trk, set);
        // A note that cannot be bound ends the step; a track without blocks does not.
        if (result != 0 && trk->GetCount() != 0) return result;
    }
    // The result is that of the last selected track; with no selected track it is 1.
    return result;
}

int CArticCreExpMgr::OutExpTrk(CArticWrkTrk* trk, CArticRulSet* set) {
    if (!trk || trk->GetCount() == 0) return 1;
    for (POSITION p = trk->GetHeadPos(); p;) {
        if (int r = OutExpBlk(trk->GetNext(p), set)) return r;
    }
    return 0;
}

int CArticCreExpMgr::OutExpBlk(CArticWrkBlk* blk, CArticRulSet* set) {
    if (!blk || !m_pExp || !set || set->GetSetNo() < 0) return 1;
    const ULONG setNo = ULONG(set->GetSetNo());
    for (POSITION p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        if (!wrkutil::IsNoteNibble(e)) continue;
        const LONG out = e->GetOut(setNo);
        if (out == 0) continue;
        if (int r = set->SetWrkEvnt(e)) return r;
        // Without a data value, a note keeps what was picked.
        int exv = 1, inv = 1;
        if (CArticRulDataVal* prob = set->GetDataVal()) {
            exv = prob->GetExv();
            inv = prob->GetInv();
        }
        // A bitwise AND: out 1 with exv 1 and inv 1 keeps the note, and a 0 in any of them drops
        // it. Other values combine bit by bit.
        const LONG keep = out & exv & inv;
        if (keep) {
            // A kept note is recorded in the set's exv data.
            if (CArticRulDataExv* numbers = set->GetDataExv()) numbers->SetData(1);
        } else {
            // A dropped note loses its record for this set.
            DeleteExpEvnt(e, setNo);
        }
        // out is rewritten to the keep-or-drop outcome.
        e->SetOut(setNo, keep);
    }
    return 0;
}

int CArticCreExpMgr::DeleteExpEvnt(CArticWrkEvnt* note, ULONG setNo) {
    // A null record removes the note's record for the set.
    return note ? note->SetPrmExpArray(setNo, nullptr) : 1;
}

// ---- Per-note records and the dump

int CArticCreExpMgr::DoOutExpEvnt(CArticWrkEvnt* note, ULONG setNo) { return OutExpEvnt(note, setNo); }

int CArticCreExpMgr::OutExpEvnt(CArticWrkEvnt* note, ULONG setNo) {
    // A null note needs nothing done.
    if (!note) return 0;
    auto* rec = new (std::nothrow) CArticPrmExp();
    if (!rec) return 1;
    bool added = true;
    if (CStringList* list = note->GetExpEvntList(setNo)) {
        // Stops at the first text the record refuses; the record is then deleted and 1 returned.
        for (POSITION p = list->GetHeadPosition(); p && added;) added = rec->AddExpStr(list->GetNext(p)) == 0;
    }
    if (added && note->SetPrmExpArray(setNo, rec) == 0) return 0;
    delete rec;
    return 1;
}

int CArticCreExpMgr::OutExpStrList(CStringList& texts) {
    if (!m_pWrk || !m_pRul) return 1;
    texts.RemoveAll();
    // The numbering restarts, so the dump runs e0, e1 and so on.
    m_ExpEvntCount = 0;
    // The dump opens with track 0, block 0, under which every set's master texts follow in rule
    // order; the part tracks come after, with their own headers.
    texts.AddTail(CString("TRK:0"));
    texts.AddTail(CString("BLK:0"));
    for (POSITION p = m_pRul->GetHeadPos(); p;) {
        CArticRulSet* set = m_pRul->GetNext(p);
        if (!set || set->GetSetNo() < 0) continue;
        if (int r = OutExpStrListRul(texts, ULONG(set->GetSetNo()), 1)) return r;
    }
    // The part pass dumps every set in each block, so the set number given here is not used.
    return OutExpStrListRul(texts, 0, 0);
}

int CArticCreExpMgr::OutExpStrListRul(CStringList& texts, ULONG setNo, int master) {
    if (!m_pWrk) return 1;
    int result = 1;
    for (POSITION p = m_pWrk->GetHeadPos(); p;) {
        CArticWrkTrk* trk = m_pWrk->GetNext(p);
        if (!IsSelected(trk)) continue;
        if (!master) {
            // Track 0 gets no part headers. The master pass writes no headers and includes every
            // selected track.
            if (trk->GetTrkNo() == 0) continue;
            CString head;
            head.Format("TRK:%u", unsigned(trk->GetTrkNo()));
            // The channel is written counting from 1, as LoadTrkParam reads it.
            if (trk->GetCh() != kNoChannel && trk->GetCh() != kUnsetChannel) {
                CString ch;
                ch.Format(", ch%u", unsigned(trk->GetCh() + 1));
                head += ch;
            }
            if (trk->GetPort() != kNoPort) {
                CString port;
                port.Format(", port%u", unsigned(trk->GetPort()));
                head += port;
            }
            texts.AddTail(head);
        }
        // The result is that of the last selected track.
        result = OutExpStrListTrk(texts, trk, setNo, master);
    }
    return result;
}

int CArticCreExpMgr::OutExpStrListTrk(CStringList& texts, CArticWrkTrk* trk, ULONG setNo, int master) {
    if (!trk) return 1;
    for (POSITION p = trk->GetHeadPos(); p;) {
        CArticWrkBlk* blk = trk->GetNext(p);
        if (!master) {
            CString head;
            head.Format("BLK:%u", unsigned(blk->GetBlkNo()));
            texts.AddTail(head);
        }
        if (int r = OutExpStrListBlk(texts, blk, setNo, master)) return r;
    }
    return 0;
}

int CArticCreExpMgr::OutExpStrListBlk(CStringList& texts, CArticWrkBlk* blk, ULONG setNo, int master) {
    if (!blk || !m_pRul) return 1;
    auto dumpSet = [&](ULONG no) {
        for (POSITION p = blk->GetHeadPos(); p;) {
            CArticPrmExp* rec = blk->GetNext(p)->GetPrmExp(no);
            CStringList* strs = rec ? rec->GetExpStrList() : nullptr;
            if (!strs) continue;
            for (POSITION q = strs->GetHeadPosition(); q;) {
                const CString& text = strs->GetNext(q);
                // The master pass keeps only texts that end with the suffix and drops the suffix;
                // the part pass keeps all other texts.
                if (EndsWithMstr(text) != (master != 0)) continue;
                texts.AddTail(Numbered(m_ExpEvntCount++, master ? WithoutMstr(text) : text));
            }
        }
    };
    if (master) {
        dumpSet(setNo);
        return 0;
    }
    for (POSITION p = m_pRul->GetHeadPos(); p;) {
        CArticRulSet* set = m_pRul->GetNext(p);
        if (set && set->GetSetNo() >= 0) dumpSet(ULONG(set->GetSetNo()));
    }
    return 0;
}
