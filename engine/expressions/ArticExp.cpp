/*
 * Holds a three-level tree: a CArticExp lists tracks, each track lists blocks, and each block
 * lists expressions. Each insertion hands the element its list position. Block insertions also set
 * the expression's owner and register its number in the tree's position array, which records the
 * track, block and expression positions at the index of that number. Removal and clearing take the
 * number back out before the expression leaves its list or is deleted. Conversion phases, sorting
 * and relinking run top-down, tree to tracks to blocks to expressions. Relinking and the work-data
 * sort replace expressions with clones made through CArticExpUtil::CopyEvnt.
 */
#include "engine/expressions/ArticExp.h"

#include <functional>
#include <new>

#include "services/ArticPasn.h"
#include "engine/loaders/ArticExpUtil.h"
#include "engine/work/ArticPos.h"
#include "engine/work/ArticWrk.h"
#include "engine/work/ArticWrkUtil.h"

VX_IMPLEMENT_CLASS(CArticExpBlk, CObject);
VX_IMPLEMENT_CLASS(CArticExpTrk, CObject);
VX_IMPLEMENT_CLASS(CArticExp, CObject);

namespace {

// The list navigation shared by the three levels.
template <class L, class E>
int TakeNext(const L* list, POSITION& pos, E** out, bool forward) {
    // Returns 1 whenever an entry was stepped over, even a null one, and 0 only at the end or
    // without a list. The list's GetNext or GetPrev moves pos on, and it becomes null after the
    // last entry.
    if (!list || !pos) return 0;
    E* e = forward ? list->GetNext(pos) : list->GetPrev(pos);
    if (out) *out = e;
    return 1;
}

template <class L>
POSITION PosAt(const L* list, int index) {
    // Null without a list.
    return list ? list->FindIndex(index) : nullptr;
}

template <class L>
auto ElemAt(const L* list, POSITION pos) -> decltype(list->GetAt(pos)) {
    // GetAt does not check pos, so pos must be a position of this same list.
    return list && pos ? list->GetAt(pos) : nullptr;
}

// The element at pos, pos moved on (none at the end).
template <class L>
auto StepFrom(const L* list, POSITION& pos, bool forward) -> decltype(list->GetAt(pos)) {
    if (!list || !pos) return nullptr;
    return forward ? list->GetNext(pos) : list->GetPrev(pos);
}

// Where an insertion puts an element, which learns its place with setPos.
enum class Place { kHead, kTail, kAfter, kBefore };

// Without an element or a list, nothing is placed and setPos does not run. For kAfter and kBefore,
// at must be a position of this list.
template <class L, class E, class SetPos>
POSITION PlaceIn(L* list, E* elem, Place where, POSITION at, SetPos setPos) {
    if (!elem || !list) return nullptr;
    POSITION pos = nullptr;
    switch (where) {
        case Place::kHead: pos = list->AddHead(elem); break;
        case Place::kTail: pos = list->AddTail(elem); break;
        case Place::kAfter: pos = list->InsertAfter(at, elem); break;
        case Place::kBefore: pos = list->InsertBefore(at, elem); break;
    }
    // With std::invoke, setPos can be a lambda or a member pointer such as
    // &CArticExpBlk::SetPosBlk, which is then called as elem->SetPosBlk(pos).
    std::invoke(setPos, elem, pos);
    return pos;
}

template <class L, class E>
POSITION FindIn(const L* list, E* elem) {
    return list ? list->Find(elem) : nullptr;
}

// Takes elem's entry out of list, searching from start; found(elem) runs
// first when there is one.
template <class L, class E, class Found>
void RemoveFrom(L* list, E* elem, POSITION start, Found found) {
    // If the entry at start already holds elem, it is taken without a search. Otherwise Find
    // continues from start, so an entry lying before start is not found.
    if (!list || !elem) return;
    POSITION p = start && list->GetAt(start) == elem ? start : list->Find(elem, start);
    if (!p) return;
    // found runs while the entry is still listed, so it can still compare the element's recorded
    // position with the list.
    found(elem);
    list->RemoveAt(p);
}

template <class L, class E>
void RemoveFrom(L* list, E* elem, POSITION start) {
    RemoveFrom(list, elem, start, [](E*) {});
}

// Takes the entry at pos out of list and clears pos; found(element) runs
// first.
template <class L, class Found>
void RemoveAtPos(L* list, POSITION& pos, Found found) {
    // pos is cleared so that the caller cannot reuse a position that no longer exists.
    if (!list || !pos) return;
    found(list->GetAt(pos));
    list->RemoveAt(pos);
    pos = nullptr;
}

template <class L>
void RemoveAtPos(L* list, POSITION& pos) {
    RemoveAtPos(list, pos, [](auto*) {});
}

template <class E>
int DeliverFound(E* found, E** out) {
    if (found && out) *out = found;
    return found ? 1 : 0;
}

// Whether pos is a position of list (records may outlive what they placed).
template <class L>
bool ListHolds(const L* list, POSITION pos) {
    // A linear walk. Records in the position array hold raw positions, which may outlive the
    // element they once named.
    if (!list || !pos) return false;
    for (POSITION p = list->GetHeadPosition(); p; list->GetNext(p))
        if (p == pos) return true;
    return false;
}

// Message texts handed to DispErrMsg. The first two, with one of the next two as content, report a
// refused number registration. The last three report a sort that meets an expression class missing
// from the order.
const char* const kRegisterTitle = "中間表現ﾃﾞｰﾀ・ｲﾍﾞﾝﾄのﾎﾟｼﾞｼｮﾝ配列登録でｴﾗｰが発生した。";
const char* const kRegisterMethod = "CArticExpｸﾗｽのSetEvntPosﾒｿｯﾄﾞを参照して下さい。";
const char* const kTakenNumber = "ｲﾍﾞﾝﾄを多重に登録しようとしています。";
const char* const kNumberTooLarge = "ｲﾍﾞﾝﾄ番号が上限を超えています。";
const char* const kSortTitle = "中間表現ﾃﾞｰﾀのSort中にｴﾗｰが発生しました。";
const char* const kSortContent = "ｿｰﾄ条件ﾌｧｲﾙに存在しない表現ｸﾗｽがありました。";
const char* const kSortMethod = "CArticExpBlkｸﾗｽのSortExpﾒｿｯﾄﾞを参照して下さい。";

// The detail line of those messages, carrying the expression's number.
CString EvntNoDetail(ULONG n) {
    CString detail;
    detail.Format("ｲﾍﾞﾝﾄ番号 = %u", unsigned(n));
    return detail;
}

}  // namespace

// ================================================================ Block

CArticExpBlk::CArticExpBlk(CArticExpTrk* owner, ULONG blkNo)
    : m_pOwner(owner), m_BlkNo(blkNo), m_pEvntList(new CArticExpEvntList(10)), m_pEvntStrList(new CStringList(10)) {}

// The events are unregistered and the owned ones deleted before the list itself is freed.
CArticExpBlk::~CArticExpBlk() {
    DeleteEvntList();
    DeleteEvntStrList();
}

// Keeps this block's number and owner. It copies the name and replaces the expressions with clones
// of the source's expressions, which carry the same numbers.
CArticExpBlk& CArticExpBlk::operator=(const CArticExpBlk& src) {
    if (this == &src) return *this;
    m_BlkName = src.m_BlkName;
    Clear();
    CopyEvntList(src.m_pEvntList);
    CopyEvntStrList(src.m_pEvntStrList);
    return *this;
}

// Only the stored text lines go; the expressions stay.
void CArticExpBlk::ClearEvntStrList() {
    if (m_pEvntStrList) m_pEvntStrList->RemoveAll();
}

// Writes a "BLK:n" header, then each expression's lines. The first non-zero expression result
// stops the walk and is returned. Without an expression list the header is still written and the
// result is 1.
int CArticExpBlk::GetStrList(CStringList& list) {
    CString line;
    line.Format("BLK:%u", unsigned(m_BlkNo));
    list.AddTail(line);
    if (!m_pEvntList) return 1;
    for (POSITION p = m_pEvntList->GetHeadPosition(); p;) {
        CArticExpEvnt* e = m_pEvntList->GetNext(p);
        if (!e) continue;
        if (int rc = e->GetStrList(list)) return rc;
    }
    return 0;
}

// Writes the stored lines, each prefixed "e<counter>:". The counter is shared across the whole
// tree, so numbering runs on across blocks and tracks. Empty lines are skipped and use no number.
// Example: one block holding "a", "" and "b" followed by another holding "c" gives e0:a, e1:b,
// e2:c.
int CArticExpBlk::OutStrList(int& counter, CStringList& list) {
    CString line;
    line.Format("BLK:%u", unsigned(m_BlkNo));
    list.AddTail(line);
    if (!m_pEvntStrList) return 1;
    for (POSITION p = m_pEvntStrList->GetHeadPosition(); p;) {
        const CString& text = m_pEvntStrList->GetNext(p);
        if (text.IsEmpty()) continue;
        line.Format("e%d:", counter++);
        list.AddTail(line + text);
    }
    return 0;
}

int CArticExpBlk::GetCount() const { return m_pEvntList ? m_pEvntList->GetCount() : 0; }
POSITION CArticExpBlk::GetHeadPos() const { return m_pEvntList ? m_pEvntList->GetHeadPosition() : nullptr; }
POSITION CArticExpBlk::GetTailPos() const { return m_pEvntList ? m_pEvntList->GetTailPosition() : nullptr; }
POSITION CArticExpBlk::GetPos(int index) const { return PosAt(m_pEvntList, index); }
int CArticExpBlk::GetNext(POSITION& pos, CArticExpEvnt** evnt) const { return TakeNext(m_pEvntList, pos, evnt, true); }
int CArticExpBlk::GetPrev(POSITION& pos, CArticExpEvnt** evnt) const { return TakeNext(m_pEvntList, pos, evnt, false); }

CArticExpEvnt* CArticExpBlk::GetNext(POSITION& pos) const { return StepFrom(m_pEvntList, pos, true); }

CArticExpEvnt* CArticExpBlk::GetPrev(POSITION& pos) const { return StepFrom(m_pEvntList, pos, false); }

// The out-parameter overloads return 1 when an expression was found and 0 otherwise.
int CArticExpBlk::Get(POSITION pos, CArticExpEvnt** evnt) const { return DeliverFound(Get(pos), evnt); }
int CArticExpBlk::Get(int index, CArticExpEvnt** evnt) const { return DeliverFound(Get(index), evnt); }
CArticExpEvnt* CArticExpBlk::Get(POSITION pos) const { return ElemAt(m_pEvntList, pos); }
CArticExpEvnt* CArticExpBlk::Get(int index) const { return ElemAt(m_pEvntList, GetPos(index)); }

// The owner and position are set before registration, because SetEvntPos reads them back through
// GetPos. The expression stays listed even when its number is refused.
POSITION CArticExpBlk::Placed(CArticExpEvnt* evnt, POSITION pos) {
    evnt->SetOwner(this);
    evnt->SetPosEvnt(pos);
    SetEvntPos(evnt);  // a refused registration is reported by the tree
    return pos;
}

// The four insertions all go through Placed. In this file, only CopyExp adds to the expression
// list without it.
POSITION CArticExpBlk::AddHead(CArticExpEvnt* evnt) {
    return PlaceIn(m_pEvntList, evnt, Place::kHead, nullptr, [this](CArticExpEvnt* e, POSITION p) { Placed(e, p); });
}

POSITION CArticExpBlk::AddTail(CArticExpEvnt* evnt) {
    return PlaceIn(m_pEvntList, evnt, Place::kTail, nullptr, [this](CArticExpEvnt* e, POSITION p) { Placed(e, p); });
}

// pos must be a position of this block's list.
POSITION CArticExpBlk::InsertAfter(POSITION& pos, CArticExpEvnt* evnt) {
    return PlaceIn(m_pEvntList, evnt, Place::kAfter, pos, [this](CArticExpEvnt* e, POSITION p) { Placed(e, p); });
}

POSITION CArticExpBlk::InsertBefore(POSITION& pos, CArticExpEvnt* evnt) {
    return PlaceIn(m_pEvntList, evnt, Place::kBefore, pos, [this](CArticExpEvnt* e, POSITION p) { Placed(e, p); });
}

POSITION CArticExpBlk::Find(CArticExpEvnt* evnt) const { return FindIn(m_pEvntList, evnt); }

// Works only when the block reaches a tree through its track. DeleteEvntPos removes the entry only
// if it records this expression's own positions.
void CArticExpBlk::Unregister(CArticExpEvnt* evnt) {
    if (CArticExp* exp = GetExp()) exp->DeleteEvntPos(evnt);
}

// Unregisters, then unlinks. The expression is not deleted; the caller keeps it.
void CArticExpBlk::Remove(CArticExpEvnt* evnt, POSITION start) {
    RemoveFrom(m_pEvntList, evnt, start, [this](CArticExpEvnt* e) { Unregister(e); });
}

void CArticExpBlk::Remove(POSITION& pos) {
    RemoveAtPos(m_pEvntList, pos, [this](CArticExpEvnt* e) { Unregister(e); });
}

// Only owned expressions are unregistered, because a borrowed reference's number belongs to its
// own block. Nothing is deleted.
void CArticExpBlk::RemoveAll() {
    if (!m_pEvntList) return;
    // What TakeAll does, without a list of what it took (nobody reads it).
    for (POSITION p = m_pEvntList->GetHeadPosition(); p;) {
        CArticExpEvnt* e = m_pEvntList->GetNext(p);
        if (e && e->GetOwner() == this) Unregister(e);
    }
    m_pEvntList->RemoveAll();
}

// out receives every entry in order, owned or borrowed, null included. The caller then decides
// each one's fate, usually with DropOwned.
void CArticExpBlk::TakeAll(CArticExpEvntList& out) {
    if (!m_pEvntList) return;
    for (POSITION p = m_pEvntList->GetHeadPosition(); p;) {
        CArticExpEvnt* e = m_pEvntList->GetNext(p);
        if (e && e->GetOwner() == this) Unregister(e);
        out.AddTail(e);
    }
    m_pEvntList->RemoveAll();
}

int CArticExpBlk::GetEvntList(CArticExpEvntList** list) const { return DeliverFound(m_pEvntList, list); }
int CArticExpBlk::GetEvntStrList(CStringList** list) const { return DeliverFound(m_pEvntStrList, list); }
int CArticExpBlk::GetOwner(CArticExpTrk** trk) const { return DeliverFound(m_pOwner, trk); }

int CArticExpBlk::GetExp(CArticExp** exp) const { return DeliverFound(GetExp(), exp); }
CArticExp* CArticExpBlk::GetExp() const { return m_pOwner ? m_pOwner->GetOwner() : nullptr; }

// Returns 1 in every case, whether or not name is given.
int CArticExpBlk::GetBlkName(CString* name) const {
    if (name) *name = m_BlkName;
    return 1;
}

int CArticExpBlk::SetEvntPos(CArticExpEvnt* evnt) {
    // Returns 1 when the block has no track or the track has no tree.
    CArticExp* exp = GetExp();
    return exp ? exp->SetEvntPos(evnt) : 1;
}

// Keeps the block name, number and owner.
void CArticExpBlk::Clear() {
    ClearEvntList();
    ClearEvntStrList();
}

int CArticExpBlk::GetWrkBlk(CArticWrkBlk** blk) const { return DeliverFound(m_pWrkBlk, blk); }

void CArticExpBlk::ClearEvntList() {
    if (!m_pEvntList) return;
    // TakeAll then DropOwned, read off the list itself: every expression of a
    // tree that is cleared passes here. All leave the number table before
    // the first is destroyed; the list is emptied after the last.
    for (POSITION p = m_pEvntList->GetHeadPosition(); p;) {
        CArticExpEvnt* e = m_pEvntList->GetNext(p);
        if (e && e->GetOwner() == this) Unregister(e);
    }
    for (POSITION p = m_pEvntList->GetHeadPosition(); p;) {
        CArticExpEvnt* e = m_pEvntList->GetNext(p);
        // References the block only borrowed are just dropped from the list.
        if (e && e->GetOwner() == this) delete e;
    }
    m_pEvntList->RemoveAll();
}

// The list is emptied whether or not anything was deleted.
void CArticExpBlk::DropOwned(CArticExpEvntList& list) {
    // References the block only borrowed (the runner's flattened tree) stay
    // with their own blocks.
    for (POSITION p = list.GetHeadPosition(); p;) {
        CArticExpEvnt* e = list.GetNext(p);
        if (e && e->GetOwner() == this) delete e;
    }
    list.RemoveAll();
}

void CArticExpBlk::CopyEvntList(const CArticExpEvntList* list) {
    // Nothing is copied while the block is outside a tree, because the clones could not register
    // their numbers. Clones get no work data, and a failed copy is skipped silently.
    if (!list || !GetExp()) return;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticExpEvnt* src = list->GetNext(p);
        if (!src) continue;
        CArticExpEvnt* clone = nullptr;
        if (CArticExpUtil::CopyEvnt(src, &clone, this, src->GetEvntNo(), nullptr) == 0 && clone) AddTail(clone);
    }
}

void CArticExpBlk::DeleteEvntList() {
    ClearEvntList();
    delete m_pEvntList;
    m_pEvntList = nullptr;
}

void CArticExpBlk::CopyEvntStrList(const CStringList* list) {
    // Appends to the existing lines rather than replacing them, and drops empty ones.
    if (!list || !m_pEvntStrList) return;
    for (POSITION p = list->GetHeadPosition(); p;) {
        const CString& text = list->GetNext(p);
        if (!text.IsEmpty()) m_pEvntStrList->AddTail(text);
    }
}

void CArticExpBlk::DeleteEvntStrList() {
    delete m_pEvntStrList;
    m_pEvntStrList = nullptr;
}

// ---- Conversion

int CArticExpBlk::RunPhase(PhaseFn phase, bool storeError) {
    // Runs the phase on each expression in list order, borrowed ones included. It carries on after
    // failures and returns the last non-zero code. Example: codes 0, 3, 0, 5 give 5, and 0, 3, 0
    // give 3. The expression is current in CArticWrkUtil only for its own call.
    if (!m_pEvntList) return 0;
    int result = 0;
    for (POSITION p = m_pEvntList->GetHeadPosition(); p;) {
        CArticExpEvnt* e = m_pEvntList->GetNext(p);
        if (!e) continue;
        CArticWrkUtil::SetExpEvnt(e);
        const int rc = (e->*phase)();
        if (storeError && rc != 0) e->SetError(rc);
        CArticWrkUtil::SetExpEvnt(nullptr);
        if (rc != 0) result = rc;
    }
    return result;
}

// The first two phases record a failing code on the expression with SetError; phases 2 and 3 do
// not.
int CArticExpBlk::ConvToWrk() { return RunPhase(&CArticExpEvnt::ConvToWrk, true); }
int CArticExpBlk::ConvToWrkCombine() { return RunPhase(&CArticExpEvnt::ConvToWrkCombine, true); }
int CArticExpBlk::ConvToWrk2() { return RunPhase(&CArticExpEvnt::ConvToWrk2, false); }
int CArticExpBlk::ConvToWrk3() { return RunPhase(&CArticExpEvnt::ConvToWrk3, false); }

int CArticExpBlk::PasnExp(CArticPasn* pasn) {
    // Needs the block's work block. The new record wraps it, is handed to pasn, and is then given
    // to every expression.
    if (!m_pWrkBlk || !pasn) return 1;
    // With nothrow, a failed allocation yields result 1 instead of throwing.
    auto* data = new (std::nothrow) CArticPasnData(pasn);
    if (!data) return 1;
    if (!data->AddTail(m_pWrkBlk) || !pasn->AddTail(data)) {
        // Unregistered, the record would belong to nobody.
        delete data;
        return 1;
    }
    // The record is already registered here, so a block without expressions still succeeds.
    if (!m_pEvntList) return 0;
    for (POSITION p = m_pEvntList->GetHeadPosition(); p;)
        if (CArticExpEvnt* e = m_pEvntList->GetNext(p)) e->SetPasnData(data);
    return 0;
}

int CArticExpBlk::CopyExp(CArticExpBlk* target) {
    // Copying into itself is refused: appending to the list being walked would never reach its
    // end.
    if (!target || !m_pEvntList || !target->m_pEvntList || target == this) return 1;
    // Plain references: the expressions keep their owner and positions.
    for (POSITION p = m_pEvntList->GetHeadPosition(); p;) target->m_pEvntList->AddTail(m_pEvntList->GetNext(p));
    return 0;
}

// The clone keeps evnt's number and is bound to wrk; a failed copy adds nothing. evnt must not be
// null.
void CArticExpBlk::AppendClone(CArticExpEvnt* evnt, CArticWrk* wrk) {
    CArticExpEvnt* clone = nullptr;
    if (CArticExpUtil::CopyEvnt(evnt, &clone, this, evnt->GetEvntNo(), wrk) == 0 && clone) AddTail(clone);
}

int CArticExpBlk::ReLinkExp(CArticWrk* wrk) {
    if (!wrk) return 1;
    CArticExpEvntList taken(10);
    // TakeAll comes first because it unregisters the originals. The clones carry the same numbers
    // and would otherwise be refused as already taken.
    TakeAll(taken);
    for (POSITION p = taken.GetHeadPosition(); p;)
        if (CArticExpEvnt* e = taken.GetNext(p)) AppendClone(e, wrk);
    // Deletes only the originals this block owned; borrowed originals stay with their blocks, and
    // their clones now belong here.
    DropOwned(taken);
    return 0;
}

int CArticExpBlk::ReLinkExpMove(CArticWrk* wrk) {
    if (!wrk) return 1;
    CArticExpEvntList taken(10);
    TakeAll(taken);
    // What this block owned already is cloned and dropped, as ReLinkExp does.
    CArticExpEvntList owned(10);
    for (POSITION p = taken.GetHeadPosition(); p;) {
        CArticExpEvnt* e = taken.GetNext(p);
        if (e && e->GetOwner() == this) owned.AddTail(e);
    }
    for (POSITION p = taken.GetHeadPosition(); p;) {
        CArticExpEvnt* e = taken.GetNext(p);
        if (!e) continue;
        // A borrowed expression is moved in as the same object and re-registered by AddTail. If
        // the move fails, a clone takes its place.
        if (e->GetOwner() != this && CArticExpUtil::MoveEvnt(e, this, wrk) == 0)
            AddTail(e);
        else
            AppendClone(e, wrk);
    }
    DropOwned(owned);
    return 0;
}

int CArticExpBlk::SortExp(const CStringList& order, CArticWrk* wrk) {
    // Rebuilds the block with clones bound to wrk, grouped by class name in the order given and
    // keeping their relative order within a name. Unlisted classes are reported and appended last.
    // Example: order A, B over a1 b1 x a2 gives a1 a2 b1 x, with x reported. A repeated name finds
    // nothing the second time.
    if (!wrk) return 1;
    if (GetCount() == 0) return 0;
    CArticExpEvntList taken(10);
    TakeAll(taken);
    CArticExpEvntList done(10);
    for (POSITION o = order.GetHeadPosition(); o;) {
        const CString& name = order.GetNext(o);
        for (POSITION p = taken.GetHeadPosition(); p;) {
            // The position is saved before GetNext moves p, so removing the entry leaves the walk
            // intact.
            POSITION at = p;
            CArticExpEvnt* e = taken.GetNext(p);
            if (!e || name != e->GetClassNameA()) continue;
            AppendClone(e, wrk);
            taken.RemoveAt(at);
            done.AddTail(e);
        }
    }
    for (POSITION p = taken.GetHeadPosition(); p;) {
        CArticExpEvnt* e = taken.GetNext(p);
        if (!e) continue;
        e->DispErrMsg(kSortTitle, kSortContent, kSortMethod, EvntNoDetail(e->GetEvntNo()));
        e->SetErrKind(0);
        AppendClone(e, wrk);
    }
    // done and taken hold only originals; DropOwned deletes the owned ones and forgets the
    // borrowed ones.
    DropOwned(done);
    DropOwned(taken);
    return 0;
}

int CArticExpBlk::SortExp(const CStringList& order) {
    // Gives the same ordering as the overload above, but re-adds the same objects with no clones
    // and no work data. Placed re-registers each one's number and makes this block its owner.
    CArticExpEvntList taken(10);
    TakeAll(taken);
    for (POSITION o = order.GetHeadPosition(); o;) {
        const CString& name = order.GetNext(o);
        for (POSITION p = taken.GetHeadPosition(); p;) {
            POSITION at = p;
            CArticExpEvnt* e = taken.GetNext(p);
            if (!e || name != e->GetClassNameA()) continue;
            taken.RemoveAt(at);
            AddTail(e);
        }
    }
    for (POSITION p = taken.GetHeadPosition(); p;) {
        CArticExpEvnt* e = taken.GetNext(p);
        if (!e) continue;
        e->DispErrMsg(kSortTitle, kSortContent, kSortMethod, EvntNoDetail(e->GetEvntNo()));
        e->SetErrKind(0);
        AddTail(e);
    }
    return 0;
}

// ================================================================ Track

CArticExpTrk::CArticExpTrk(CArticExp* owner, ULONG trkNo, ULONG ch, ULONG port)
    : m_pOwner(owner), m_TrkNo(trkNo), m_Ch(ch), m_Port(port), m_pBlkList(new CArticExpBlkList(10)) {}

// The blocks are deleted, and their expressions unregistered, before the list goes.
CArticExpTrk::~CArticExpTrk() { DeleteBlkList(); }

CArticExpTrk& CArticExpTrk::operator=(const CArticExpTrk& src) {
    // Copies name, channel, port and the work-track pointer. It keeps the track number, then
    // rebuilds the blocks as copies of the source's blocks.
    if (this == &src) return *this;
    m_TrkName = src.m_TrkName;
    m_Ch = src.m_Ch;
    m_Port = src.m_Port;
    m_pWrkTrk = src.m_pWrkTrk;
    Clear();
    CopyBlkList(src.m_pBlkList);
    return *this;
}

template <class F>
int CArticExpTrk::EachBlk(F f) const {
    if (!m_pBlkList) return 1;
    for (POSITION p = m_pBlkList->GetHeadPosition(); p;)
        if (CArticExpBlk* blk = m_pBlkList->GetNext(p))
            if (!f(blk)) break;
    return 0;
}

void CArticExpTrk::ClearEvntStrList() {
    EachBlk([](CArticExpBlk* blk) {
        blk->ClearEvntStrList();
        return true;
    });
}

namespace {

// The channel is shown 1-based. The channel values ULONG(-1) and ULONG(-2), and the port value
// ULONG(-1), are left out of the line. Example: track 3, channel 0, port 1 gives "TRK:3, ch1,
// port1".
CString TrackLine(ULONG trkNo, ULONG ch, ULONG port) {
    CString line;
    line.Format("TRK:%u", unsigned(trkNo));
    if (ch != ULONG(-1) && ch != ULONG(-2)) line.AppendFormat(", ch%u", unsigned(ch + 1));
    if (port != ULONG(-1)) line.AppendFormat(", port%u", unsigned(port));
    return line;
}

}  // namespace

// Returns 1 without a block list. Otherwise the first non-zero block result stops the walk and is
// returned.
int CArticExpTrk::GetStrList(CStringList& list) {
    list.AddTail(TrackLine(m_TrkNo, m_Ch, m_Port));
    int rc = 0;
    if (EachBlk([&](CArticExpBlk* blk) { return (rc = blk->GetStrList(list)) == 0; })) return 1;
    return rc;
}

// counter is passed on so that numbering continues from the previous track.
int CArticExpTrk::OutStrList(int& counter, CStringList& list) {
    list.AddTail(TrackLine(m_TrkNo, m_Ch, m_Port));
    int rc = 0;
    if (EachBlk([&](CArticExpBlk* blk) { return (rc = blk->OutStrList(counter, list)) == 0; })) return 1;
    return rc;
}

int CArticExpTrk::GetCount() const { return m_pBlkList ? m_pBlkList->GetCount() : 0; }
POSITION CArticExpTrk::GetHeadPos() const { return m_pBlkList ? m_pBlkList->GetHeadPosition() : nullptr; }
POSITION CArticExpTrk::GetTailPos() const { return m_pBlkList ? m_pBlkList->GetTailPosition() : nullptr; }
POSITION CArticExpTrk::GetPos(int index) const { return PosAt(m_pBlkList, index); }
int CArticExpTrk::GetNext(POSITION& pos, CArticExpBlk** blk) const { return TakeNext(m_pBlkList, pos, blk, true); }
int CArticExpTrk::GetPrev(POSITION& pos, CArticExpBlk** blk) const { return TakeNext(m_pBlkList, pos, blk, false); }

CArticExpBlk* CArticExpTrk::GetNext(POSITION& pos) const { return StepFrom(m_pBlkList, pos, true); }

CArticExpBlk* CArticExpTrk::GetPrev(POSITION& pos) const { return StepFrom(m_pBlkList, pos, false); }

int CArticExpTrk::Get(ULONG blkNo, CArticExpBlk** blk) const { return DeliverFound(Get(blkNo), blk); }
int CArticExpTrk::Get(int index, CArticExpBlk** blk) const { return DeliverFound(Get(index), blk); }
int CArticExpTrk::Get(POSITION pos, CArticExpBlk** blk) const { return DeliverFound(Get(pos), blk); }

// Returns the first block with that number, or null. A plain int argument selects the index
// overload below, so block numbers must be passed as ULONG.
CArticExpBlk* CArticExpTrk::Get(ULONG blkNo) const {
    CArticExpBlk* found = nullptr;
    EachBlk([&](CArticExpBlk* blk) {
        if (blk->GetBlkNo() == blkNo) found = blk;
        return !found;
    });
    return found;
}

CArticExpBlk* CArticExpTrk::Get(int index) const { return ElemAt(m_pBlkList, GetPos(index)); }
CArticExpBlk* CArticExpTrk::Get(POSITION pos) const { return ElemAt(m_pBlkList, pos); }

// The block only learns its position; nothing is registered, and its owner comes from its
// constructor.
POSITION CArticExpTrk::AddHead(CArticExpBlk* blk) {
    return PlaceIn(m_pBlkList, blk, Place::kHead, nullptr, &CArticExpBlk::SetPosBlk);
}

POSITION CArticExpTrk::AddTail(CArticExpBlk* blk) {
    return PlaceIn(m_pBlkList, blk, Place::kTail, nullptr, &CArticExpBlk::SetPosBlk);
}

POSITION CArticExpTrk::InsertAfter(POSITION& pos, CArticExpBlk* blk) {
    return PlaceIn(m_pBlkList, blk, Place::kAfter, pos, &CArticExpBlk::SetPosBlk);
}

POSITION CArticExpTrk::InsertBefore(POSITION& pos, CArticExpBlk* blk) {
    return PlaceIn(m_pBlkList, blk, Place::kBefore, pos, &CArticExpBlk::SetPosBlk);
}

POSITION CArticExpTrk::Find(CArticExpBlk* blk) const { return FindIn(m_pBlkList, blk); }

// The block is neither deleted nor its expressions unregistered. Their records then name a block
// this track no longer lists, and the lookup by number returns null for them.
void CArticExpTrk::Remove(CArticExpBlk* blk, POSITION start) { RemoveFrom(m_pBlkList, blk, start); }

void CArticExpTrk::Remove(POSITION& pos) { RemoveAtPos(m_pBlkList, pos); }

// The blocks are not deleted.
void CArticExpTrk::RemoveAll() {
    if (m_pBlkList) m_pBlkList->RemoveAll();
}

int CArticExpTrk::GetBlkList(CArticExpBlkList** list) const { return DeliverFound(m_pBlkList, list); }
int CArticExpTrk::GetOwner(CArticExp** exp) const { return DeliverFound(m_pOwner, exp); }

// Returns 1 in every case.
int CArticExpTrk::GetTrkName(CString* name) const {
    if (name) *name = m_TrkName;
    return 1;
}

int CArticExpTrk::GetEvntNum() const {
    int n = 0;
    EachBlk([&](CArticExpBlk* blk) {
        n += blk->GetEvntNum();
        return true;
    });
    return n;
}

int CArticExpTrk::GetWrkTrk(CArticWrkTrk** trk) const { return DeliverFound(m_pWrkTrk, trk); }

void CArticExpTrk::ClearBlkList() {
    if (!m_pBlkList) return;
    // Each block unregisters its expressions while the list still places it.
    for (POSITION p = m_pBlkList->GetHeadPosition(); p;) delete m_pBlkList->GetNext(p);
    m_pBlkList->RemoveAll();
}

void CArticExpTrk::CopyBlkList(const CArticExpBlkList* list) {
    if (!list || !m_pBlkList) return;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticExpBlk* src = list->GetNext(p);
        if (!src) continue;
        auto* blk = new CArticExpBlk(this, src->GetBlkNo());
        // The block is placed first, so it has its position before the assignment's clones are
        // placed and registered.
        AddTail(blk);
        *blk = *src;
    }
}

void CArticExpTrk::DeleteBlkList() {
    ClearBlkList();
    delete m_pBlkList;
    m_pBlkList = nullptr;
}

namespace {

// Runs the same step on every child and keeps the last non-zero result.
template <class Each, class Step>
int LastFailure(Each each, Step step) {
    int result = 0;
    each([&](auto* child) {
        if (int rc = step(child)) result = rc;
        return true;
    });
    return result;
}

}  // namespace

// Each phase descends track by track to the blocks, and every expression runs even after a failure
// elsewhere.
int CArticExpTrk::ConvToWrk() {
    return LastFailure([&](auto f) { EachBlk(f); }, [](CArticExpBlk* b) { return b->ConvToWrk(); });
}
int CArticExpTrk::ConvToWrkCombine() {
    return LastFailure([&](auto f) { EachBlk(f); }, [](CArticExpBlk* b) { return b->ConvToWrkCombine(); });
}
int CArticExpTrk::ConvToWrk2() {
    return LastFailure([&](auto f) { EachBlk(f); }, [](CArticExpBlk* b) { return b->ConvToWrk2(); });
}
int CArticExpTrk::ConvToWrk3() {
    return LastFailure([&](auto f) { EachBlk(f); }, [](CArticExpBlk* b) { return b->ConvToWrk3(); });
}

// Block results are ignored; the result is 1 only without a block list.
int CArticExpTrk::PasnExp(CArticPasn* pasn) {
    return EachBlk([&](CArticExpBlk* blk) {
        blk->PasnExp(pasn);
        return true;
    });
}

// Every block's expressions are appended to target as references; the target block itself refuses
// to copy into itself.
int CArticExpTrk::CopyExp(CArticExpBlk* target) {
    return EachBlk([&](CArticExpBlk* blk) {
        blk->CopyExp(target);
        return true;
    });
}

int CArticExpTrk::SortExp(const CStringList& order) {
    return EachBlk([&](CArticExpBlk* blk) {
        blk->SortExp(order);
        return true;
    });
}

// ================================================================ Tree

CArticExp::CArticExp() : m_pTrkList(new CArticExpTrkList(10)), m_pEvntPosArray(new CArticPosArray()) {
    // The array starts with two empty slots, so numbers 0 and 1 need no growth.
    m_pEvntPosArray->SetSize(2);
}

CArticExp::~CArticExp() {
    // Tracks go first, so the blocks' unregistering still finds the array.
    DeleteTrkList();
    DeleteEvntPosArray();
}

CArticExp& CArticExp::operator=(const CArticExp& src) {
    // The copied tracks' clones register their numbers in this tree's fresh array.
    if (this == &src) return *this;
    Clear();
    CopyTrkList(src.m_pTrkList);
    return *this;
}

template <class F>
int CArticExp::EachTrk(F f) const {
    if (!m_pTrkList) return 1;
    for (POSITION p = m_pTrkList->GetHeadPosition(); p;)
        if (CArticExpTrk* trk = m_pTrkList->GetNext(p))
            if (!f(trk)) break;
    return 0;
}

void CArticExp::ClearEvntStrList() {
    EachTrk([](CArticExpTrk* trk) {
        trk->ClearEvntStrList();
        return true;
    });
}

int CArticExp::GetStrList(CStringList& list) {
    int rc = 0;
    if (EachTrk([&](CArticExpTrk* trk) { return (rc = trk->GetStrList(list)) == 0; })) return 1;
    return rc;
}

int CArticExp::OutStrList(CStringList& list) {
    // The counter starts at 0 once for the whole tree.
    int counter = 0;
    int rc = 0;
    if (EachTrk([&](CArticExpTrk* trk) { return (rc = trk->OutStrList(counter, list)) == 0; })) return 1;
    return rc;
}

int CArticExp::GetCount() const { return m_pTrkList ? m_pTrkList->GetCount() : 0; }
POSITION CArticExp::GetHeadPos() const { return m_pTrkList ? m_pTrkList->GetHeadPosition() : nullptr; }
POSITION CArticExp::GetTailPos() const { return m_pTrkList ? m_pTrkList->GetTailPosition() : nullptr; }
POSITION CArticExp::GetPos(int index) const { return PosAt(m_pTrkList, index); }
int CArticExp::GetNext(POSITION& pos, CArticExpTrk** trk) const { return TakeNext(m_pTrkList, pos, trk, true); }
int CArticExp::GetPrev(POSITION& pos, CArticExpTrk** trk) const { return TakeNext(m_pTrkList, pos, trk, false); }

CArticExpTrk* CArticExp::GetNext(POSITION& pos) const { return StepFrom(m_pTrkList, pos, true); }

CArticExpTrk* CArticExp::GetPrev(POSITION& pos) const { return StepFrom(m_pTrkList, pos, false); }

// As with blocks, a plain int selects the index overload, and track numbers need ULONG.
int CArticExp::Get(ULONG trkNo, CArticExpTrk** trk) const { return DeliverFound(Get(trkNo), trk); }
int CArticExp::Get(int index, CArticExpTrk** trk) const { return DeliverFound(Get(index), trk); }
int CArticExp::Get(POSITION pos, CArticExpTrk** trk) const { return DeliverFound(Get(pos), trk); }

CArticExpTrk* CArticExp::Get(ULONG trkNo) const {
    CArticExpTrk* found = nullptr;
    EachTrk([&](CArticExpTrk* trk) {
        if (trk->GetTrkNo() == trkNo) found = trk;
        return !found;
    });
    return found;
}

CArticExpTrk* CArticExp::Get(int index) const { return ElemAt(m_pTrkList, GetPos(index)); }
CArticExpTrk* CArticExp::Get(POSITION pos) const { return ElemAt(m_pTrkList, pos); }

ULONG CArticExp::GetTrkNo(int index) const {
    // A missing track gives 0, which cannot be told apart from a track numbered 0.
    CArticExpTrk* trk = Get(index);
    return trk ? trk->GetTrkNo() : 0;
}

ULONG CArticExp::GetBlkNo(int trkIndex, int blkIndex) const {
    CArticExpTrk* trk = Get(trkIndex);
    CArticExpBlk* blk = trk ? trk->Get(blkIndex) : nullptr;
    return blk ? blk->GetBlkNo() : 0;
}

POSITION CArticExp::AddHead(CArticExpTrk* trk) {
    // Only the position is set; a track's owner comes from its constructor.
    return PlaceIn(m_pTrkList, trk, Place::kHead, nullptr, &CArticExpTrk::SetPosTrk);
}

POSITION CArticExp::AddTail(CArticExpTrk* trk) {
    return PlaceIn(m_pTrkList, trk, Place::kTail, nullptr, &CArticExpTrk::SetPosTrk);
}

POSITION CArticExp::InsertAfter(POSITION& pos, CArticExpTrk* trk) {
    return PlaceIn(m_pTrkList, trk, Place::kAfter, pos, &CArticExpTrk::SetPosTrk);
}

POSITION CArticExp::InsertBefore(POSITION& pos, CArticExpTrk* trk) {
    return PlaceIn(m_pTrkList, trk, Place::kBefore, pos, &CArticExpTrk::SetPosTrk);
}

POSITION CArticExp::Find(CArticExpTrk* trk) const { return FindIn(m_pTrkList, trk); }

// The track is not deleted, and its expressions stay registered.
void CArticExp::Remove(CArticExpTrk* trk, POSITION start) { RemoveFrom(m_pTrkList, trk, start); }

void CArticExp::Remove(POSITION& pos) { RemoveAtPos(m_pTrkList, pos); }

void CArticExp::RemoveAll() {
    if (m_pTrkList) m_pTrkList->RemoveAll();
}

int CArticExp::GetTrkList(CArticExpTrkList** list) const { return DeliverFound(m_pTrkList, list); }

CArticExpBlk* CArticExp::GetExpBlk(ULONG trkNo, ULONG blkNo) const {
    // Looks up by track and block numbers, not indexes.
    CArticExpTrk* trk = Get(trkNo);
    return trk ? trk->Get(blkNo) : nullptr;
}

void CArticExp::Clear() {
    ClearTrkList();
    ClearEvntPosArray();
}

ULONG CArticExp::GetEvntNum() {
    // The sum is cached in m_EvntNum, which ClearTrkList resets to 0.
    ULONG n = 0;
    EachTrk([&](CArticExpTrk* trk) {
        n += ULONG(trk->GetEvntNum());
        return true;
    });
    m_EvntNum = n;
    return n;
}

// ---- Event-position array

int CArticExp::GetEvntPosArray(CArticPosArray** array) const { return DeliverFound(m_pEvntPosArray, array); }

int CArticExp::RefuseEvntPos(CArticExpEvnt* evnt, const char* content) {
    // Shows the message for this expression's number and returns the refusal code 1.
    evnt->DispErrMsg(kRegisterTitle, content, kRegisterMethod, EvntNoDetail(evnt->GetEvntNo()));
    return 1;
}

int CArticExp::SetEvntPos(CArticExpEvnt* evnt) {
    // Records the expression's track, block and own positions at the index equal to its number.
    // Returns 0, or 1 without an array or expression, or 1 with a message for a number over
    // kMaxEvntNo or one already registered.
    if (!m_pEvntPosArray || !evnt) return 1;
    const ULONG n = evnt->GetEvntNo();
    // The numbers share the work data's cap: a dump cannot make the array huge.
    if (n > kMaxEvntNo) return RefuseEvntPos(evnt, kNumberTooLarge);
    POSITION trk = nullptr, blk = nullptr, pos = nullptr;
    evnt->GetPos(&trk, &blk, &pos);
    const int size = m_pEvntPosArray->GetSize();
    // Grows to the smallest even size above n while the size stays even, as it does from 2 or 0.
    // Example: size 2 and n 5 give 2 + (3 & ~1) + 2 = 6; n 6 gives 2 + 4 + 2 = 8.
    if (int(n) + 1 > size) m_pEvntPosArray->SetSize(size + ((int(n) - size) & ~1) + 2);
    // A filled slot means another expression already holds this number.
    if (m_pEvntPosArray->GetAt(int(n))) return RefuseEvntPos(evnt, kTakenNumber);
    m_pEvntPosArray->SetAt(int(n), new CArticPos(trk, blk, pos));
    return 0;
}

int CArticExp::GetEvntPos(CArticExpEvnt* evnt, CArticPos** pos) const {
    // Hands out the record itself; the array keeps ownership. Returns 0 when found and 1
    // otherwise.
    if (!m_pEvntPosArray || !evnt) return 1;
    const ULONG n = evnt->GetEvntNo();
    CArticPos* rec = n <= kMaxEvntNo ? m_pEvntPosArray->GetAt(int(n)) : nullptr;
    if (!rec) return 1;
    if (pos) *pos = rec;
    return 0;
}

int CArticExp::DeleteEvntPos(CArticExpEvnt* evnt) {
    if (!m_pEvntPosArray || !evnt) return 1;
    const ULONG n = evnt->GetEvntNo();
    CArticPos* rec = n <= kMaxEvntNo ? m_pEvntPosArray->GetAt(int(n)) : nullptr;
    if (!rec) return 1;
    // The entry of another expression with the same number is not this one's to delete.
    POSITION trk = nullptr, blk = nullptr, pos = nullptr;
    evnt->GetPos(&trk, &blk, &pos);
    if (rec->GetTrk() != trk || rec->GetBlk() != blk || rec->GetEvnt() != pos) return 1;
    // The slot is emptied, so the number can be registered again.
    m_pEvntPosArray->SetAt(int(n), nullptr);
    delete rec;
    return 0;
}

int CArticExp::GetEvntInEvntPosArray(ULONG no, CArticExpEvnt** evnt) const {
    return DeliverFound(GetEvntInEvntPosArray(no), evnt);
}

CArticExpEvnt* CArticExp::GetEvntInEvntPosArray(ULONG no) const {
    // Each of the record's three positions is checked with ListHolds before GetAt, because the
    // record may outlive the track, block or expression it names. A miss at any level gives null.
    // Each check is a linear walk.
    const CArticPos* rec = m_pEvntPosArray && no <= kMaxEvntNo ? m_pEvntPosArray->GetAt(int(no)) : nullptr;
    if (!rec || !ListHolds(m_pTrkList, rec->GetTrk())) return nullptr;
    CArticExpTrk* trk = m_pTrkList->GetAt(rec->GetTrk());
    if (!trk || !ListHolds(trk->GetBlkList(), rec->GetBlk())) return nullptr;
    CArticExpBlk* blk = trk->GetBlkList()->GetAt(rec->GetBlk());
    if (!blk || !ListHolds(blk->GetEvntList(), rec->GetEvnt())) return nullptr;
    return blk->GetEvntList()->GetAt(rec->GetEvnt());
}

void CArticExp::ClearTrkList() {
    if (!m_pTrkList) return;
    // Deleting a track deletes its blocks, which unregister and delete their owned expressions.
    for (POSITION p = m_pTrkList->GetHeadPosition(); p;) delete m_pTrkList->GetNext(p);
    m_pTrkList->RemoveAll();
    m_EvntNum = 0;
}

void CArticExp::CopyTrkList(const CArticExpTrkList* list) {
    if (!list || !m_pTrkList) return;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticExpTrk* src = list->GetNext(p);
        if (!src) continue;
        auto* trk = new CArticExpTrk(this, src->GetTrkNo(), src->GetCh(), src->GetPort());
        // Placed before the assignment, like blocks in CopyBlkList, so the track has its position
        // before its blocks and expressions register.
        AddTail(trk);
        *trk = *src;
    }
}

void CArticExp::DeleteTrkList() {
    ClearTrkList();
    delete m_pTrkList;
    m_pTrkList = nullptr;
}

void CArticExp::ClearEvntPosArray() {
    // Deletes any records left and shrinks the array to size 0. The next SetEvntPos grows it from
    // there: n 0 gives 0 + 0 + 2 = 2.
    if (!m_pEvntPosArray) return;
    for (int i = 0; i < m_pEvntPosArray->GetSize(); ++i) delete m_pEvntPosArray->GetAt(i);
    m_pEvntPosArray->RemoveAll();
}

void CArticExp::DeleteEvntPosArray() {
    ClearEvntPosArray();
    delete m_pEvntPosArray;
    m_pEvntPosArray = nullptr;
}

// The phases run over all tracks, and the last non-zero track result is returned.
int CArticExp::ConvToWrk() {
    return LastFailure([&](auto f) { EachTrk(f); }, [](CArticExpTrk* t) { return t->ConvToWrk(); });
}
int CArticExp::ConvToWrkCombine() {
    return LastFailure([&](auto f) { EachTrk(f); }, [](CArticExpTrk* t) { return t->ConvToWrkCombine(); });
}
int CArticExp::ConvToWrk2() {
    return LastFailure([&](auto f) { EachTrk(f); }, [](CArticExpTrk* t) { return t->ConvToWrk2(); });
}
int CArticExp::ConvToWrk3() {
    return LastFailure([&](auto f) { EachTrk(f); }, [](CArticExpTrk* t) { return t->ConvToWrk3(); });
}

int CArticExp::PasnExp(CArticPasn* pasn) {
    // Track results are ignored; the result is 1 only without a track list.
    return EachTrk([&](CArticExpTrk* trk) {
        trk->PasnExp(pasn);
        return true;
    });
}

int CArticExp::CopyExp(CArticExpBlk* target) {
    return EachTrk([&](CArticExpTrk* trk) {
        trk->CopyExp(target);
        return true;
    });
}

int CArticExp::SortExp(const CStringList& order) {
    return EachTrk([&](CArticExpTrk* trk) {
        trk->SortExp(order);
        return true;
    });
}

int CArticExp::GetExpTrkByWrkTrk(CArticWrkTrk* wrkTrk, CArticExpTrk** trk) const {
    // *trk is cleared first, so it is null on a miss. Unlike the Get overloads, this returns 0 on
    // success and 1 on a miss. A null wrkTrk matches the first track whose work track is unset.
    if (trk) *trk = nullptr;
    CArticExpTrk* found = nullptr;
    EachTrk([&](CArticExpTrk* t) {
        if (t->GetWrkTrk() == wrkTrk) found = t;
        return !found;
    });
    if (!found) return 1;
    if (trk) *trk = found;
    return 0;
}
