/*
 * Holds a work's tracks, each a list of blocks of events, together with a table that maps event
 * numbers to records of where each event sits (track, block and event nodes) and which event the
 * record names. Copying, clearing, renumbering, sorting and part assignment keep the tracks,
 * blocks and that table in step, and the navigation methods walk the table by number, resolving
 * each record to the live event at its nodes. Conversions between ticks and bar/beat/tick read the
 * time signatures of the measure block, either by walking back over its list or from a signature
 * table that edit counters keep valid. A note index built from the table and checked against
 * CArticWrkEdits::Now() answers note, bend, control-change and area queries by binary search, and
 * in check builds cachecheck compares sampled answers with a plain walk. CArticWrkNoteGroup wraps
 * the notes of an area, either as its own vector or as a slice of a shared run, and indexes them
 * by key and by note info.
 */
#include "engine/work/ArticWrk.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include "services/ArticErr.h"
#include "services/ArticPref.h"
#include "engine/work/ArticCacheCheck.h"
#include "engine/work/ArticFngrInfo.h"
#include "engine/work/ArticPos.h"
#include "engine/work/ArticWrkInfoLog.h"
#include "engine/work/ArticWrkNoteGroup.h"
#include "engine/work/ArticWrkUtil.h"
#include "engine/work/ArticWrkUtilImpl.h"
#include "engine/work/MetaData.h"
#include "platform/MidiNumbers.h"

VX_IMPLEMENT_CLASS(CArticWrk, CObject);

namespace {


// x goes before y in a block's final order.
bool GoesBefore(const CArticWrkEvnt* x, const CArticWrkEvnt* y) {
    // A null event on either side goes before nothing, so a null entry ends an insertion step
    // instead of moving.
    if (!x || !y) return false;
    // Time decides first, and only at equal times do two notes compare by their first data byte,
    // lower first. Example: notes at 960 with GetPost1 64 and 60 swap so that 60 leads. A note and
    // a controller at 960 keep their order, so the insertion sort in SortTrkList leaves them where
    // they are.
    if (x->GetTime() != y->GetTime()) return x->GetTime() < y->GetTime();
    return wrkutil::IsNoteNibble(x) && wrkutil::IsNoteNibble(y) && x->GetPost1() < y->GetPost1();
}

using Signature = CArticWrk::MeasSignature;

// Fills sig from a time-signature event. The numerator and ticks per beat come from ReadWrkBeat,
// and the anchor time and bar/beat/tick come from the event itself. When ReadWrkBeat fails, false
// is returned and sig is not written.
bool ReadSignature(const CArticWrkEvnt* e, Signature* sig) {
    BYTE num = 0;
    ULONG tpb = 0;
    if (!ReadWrkBeat(e, &num, &tpb)) return false;
    sig->time = e->GetTime();
    e->GetMeas(&sig->bar, &sig->beat, &sig->tick);
    sig->numerator = num;
    sig->ticksPerBeat = tpb;
    return true;
}

// Hands f the time signatures of the block (status 0xFF, meta type 0x58,
// readable data) at or before notAfter, from the last one in the list back;
// f returns true to stop. The list and the events' fields are read without
// virtual calls: a measure block can hold thousands of tempo changes, and a
// time conversion steps over all those after the signature it finds.
template <class F>
size_t SignaturesBack(const CArticWrkBlk* blk, INT64 notAfter, F f) {
    // steps counts every node visited, including events skipped for their time or kind, because it
    // is the cost reported through Walked when deciding whether building a table pays.
    const CArticWrkEvntList* list = blk->GetEvntList();
    if (!list) return 0;
    size_t steps = 0;
    for (POSITION p = list->GetTailPosition(); p;) {
        const CArticWrkEvnt* e = list->GetPrev(p);
        ++steps;
        if (!e || e->CArticWrkEvnt::GetTime() > notAfter) continue;
        if (e->CArticWrkEvnt::GetStatus() != midi::kMeta || e->CArticWrkEvnt::GetMetaType() != midi::kMetaTimeSignature)
            continue;
        Signature s;
        // An unreadable signature is passed over as if absent. f returning true ends the walk at
        // the signature it accepted.
        if (ReadSignature(e, &s) && f(s)) break;
    }
    return steps;
}

// Compares by bar, then beat, then tick, and equality counts as at or before. Example: a signature
// at 5/1/0 is at or before 5/1/0, but not at or before 4/4/479, because bar 5 is above 4.
bool AtOrBefore(const Signature& s, ULONG meas, ULONG beat, ULONG tick) {
    if (s.bar != meas) return s.bar < meas;
    if (s.beat != beat) return s.beat < beat;
    return s.tick <= tick;
}

// x's bar/beat/tick is before y's.
bool BarBefore(const Signature& x, const Signature& y) {
    // The strict form of AtOrBefore. It serves as the less-than for MakeMinima and for the
    // upper_bound in GetEvntTime.
    if (x.bar != y.bar) return x.bar < y.bar;
    if (x.beat != y.beat) return x.beat < y.beat;
    return x.tick < y.tick;
}

// The time of bar/beat/tick on the grid of s (at or before it).
INT64 TimeOnGrid(const Signature& s, ULONG meas, ULONG beat, ULONG tick) {
    // Counts the ticks from s to the position. Whole bars times the numerator give beats, shifted
    // by the beat difference; that is multiplied by ticks per beat and shifted by the tick
    // difference. Unsigned 32-bit terms wrap and cancel. Example at 3/4 with 480 ticks, s at time
    // 7680 on 5/1/0: 6/2/120 gives ((1*3) - 1 + 2)*480 - 0 + 120 = 2040, so the time is 9720.
    uint32_t offset = ((meas - s.bar) * s.numerator - s.beat + beat) * s.ticksPerBeat - s.tick + tick;
    return s.time + INT64(offset);
}

// Bar/beat/tick of time on the grid of s (at or before it).
void MeasOnGrid(const Signature& s, INT64 time, ULONG* meas, ULONG* beat, ULONG* tick) {
    // Splits the ticks since s into whole bars, beats and ticks, then adds s's own beat and tick
    // with carries. carry moves a tick overflow into beats, k counts beats from the start of s's
    // bar starting at zero, and k / N moves a beat overflow into bars. Example at 3/4 with 480
    // ticks, s at 7680 on 5/1/0, time 9720: d 2040, bars 1, r 600, beats 1, ticks 120, carry 0, k
    // 1, which gives 6/2/120.
    const uint32_t d = uint32_t(time - s.time);
    const uint32_t N = s.numerator, P = s.ticksPerBeat;
    const uint32_t bars = d / (N * P);
    const uint32_t r = d % (N * P);
    const uint32_t beats = r / P;
    const uint32_t ticks = r % P;
    const uint32_t carry = (s.tick + ticks) / P;
    const uint32_t k = (s.beat - 1) + beats + carry;
    if (tick) *tick = (s.tick + ticks) % P;
    if (beat) *beat = k % N + 1;
    if (meas) *meas = s.bar + bars + k / N;
}

// Without a signature: 4/4 at 480 ticks a beat from time 0.
INT64 TimeOnDefaultGrid(ULONG meas, ULONG beat, ULONG tick) {
    // 2400 is five beats of 480, so this equals ((meas - 1) * 4 + (beat - 1)) * 480 + tick, with
    // bar and beat counted from 1. Example: 2/1/0 gives (8 + 1) * 480 - 2400 = 1920.
    uint32_t t = (meas * 4u + beat) * 480u + tick - 2400u;
    return INT64(t);
}

void MeasOnDefaultGrid(INT64 time, ULONG* meas, ULONG* beat, ULONG* tick) {
    // The inverse of TimeOnDefaultGrid, with 1920 ticks a bar. Example: time 2040 gives bar 2,
    // beat 1, tick 120.
    const uint32_t d = uint32_t(time);
    if (meas) *meas = d / 1920 + 1;
    if (beat) *beat = (d % 1920) / 480 + 1;
    if (tick) *tick = d % 480;
}

// The walks of the time conversion over the block's list: the answer, and
// how many events they stepped over.
size_t TimeByWalkSteps(const CArticWrkBlk* blk, ULONG meas, ULONG beat, ULONG tick, INT64* time) {
    // With no time bound, the walk from the tail tests each signature's bar/beat/tick. The first
    // one accepted is the last signature in list order at or before the position, which is also
    // what the table lookup in GetEvntTime picks. When none qualifies, the default grid answers.
    bool found = false;
    const size_t steps = SignaturesBack(blk, INT64_MAX, [&](const Signature& s) {
        if (!AtOrBefore(s, meas, beat, tick)) return false;
        if (time) *time = TimeOnGrid(s, meas, beat, tick);
        found = true;
        return true;
    });
    if (!found && time) *time = TimeOnDefaultGrid(meas, beat, tick);
    return steps;
}

size_t MeasByWalkSteps(const CArticWrkBlk* blk, INT64 time, ULONG* meas, ULONG* beat, ULONG* tick) {
    // Bounded by time, the walk takes the first readable signature it reaches from the tail. That
    // is the last one in list order whose time is at or before the given time.
    bool found = false;
    const size_t steps = SignaturesBack(blk, time, [&](const Signature& s) {
        MeasOnGrid(s, time, meas, beat, tick);
        found = true;
        return true;
    });
    if (!found) MeasOnDefaultGrid(time, meas, beat, tick);
    return steps;
}

// Texts for the error dialogs of NormalAssign, DrumAssign, SetEvntPos and ResetEvntPos. The ones
// used as labels are prefixes, and a number is formatted after them.
const char kNormalTitle[] = "中間音符ﾃﾞｰﾀ内のNormalﾊﾟｰﾄを再ｱｻｲﾝでｴﾗｰが発生した。";
const char kNormalMessage[] = "空いているNormalのﾄﾗｯｸがありません。";
const char kDrumTitle[] = "中間音符ﾃﾞｰﾀ内のDrumﾊﾟｰﾄを再ｱｻｲﾝでｴﾗｰが発生した。";
const char kDrumMessage[] = "空いているDrumのﾄﾗｯｸがありません。";
const char kAssignDetail[] = "処理中のﾄﾗｯｸのﾄﾗｯｸ番号 = ";
const char kSetPosTitle[] = "中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄのﾎﾟｼﾞｼｮﾝ配列登録でｴﾗｰが発生した。";
const char kSetPosMessage[] = "ｲﾍﾞﾝﾄを多重に登録しようとしています。";
const char kSetPosMethod[] = "CArticWrkｸﾗｽのSetEvntPosﾒｿｯﾄﾞを参照して下さい。";
const char kResetPosTitle[] = "中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄに対応するﾎﾟｼﾞｼｮﾝ配列を変更する際にｴﾗｰが発生した。";
const char kResetPosMessage[] = "ｲﾍﾞﾝﾄ番号に誤りがあります。";
const char kResetPosMethod[] = "CArticWrkｸﾗｽのResetEvntPosﾒｿｯﾄﾞを参照して下さい。";
const char kEvntNoLabel[] = "ｲﾍﾞﾝﾄ番号 = ";
const char kTableSizeLabel[] = "ｲﾍﾞﾝﾄ登録可能な数 = ";

}  // namespace

// Both containers are allocated without throwing and may stay null, so the methods below test them
// before use. The event-number table starts with two empty slots.
CArticWrk::CArticWrk() {
    m_pTrkList = new (std::nothrow) CArticWrkTrkList(10);
    m_pEvntPosArray = new (std::nothrow) CArticPosArray();
    if (m_pEvntPosArray) m_pEvntPosArray->SetSize(2);
}

CArticWrk::~CArticWrk() {
    // With m_Dropping set, CountRecord leaves m_Registered alone while the tracks and their events
    // are deleted. The whole table then goes in DeleteEvntPosArray.
    m_Dropping = true;  // the table goes below, with its counts
    DeleteTrkList();
    DeleteEvntPosArray();
}

CArticWrk& CArticWrk::operator=(const CArticWrk& src) {
    if (this == &src) return *this;
    // Clear drops the tracks, events and table, and the cached area group is marked stale. The
    // tracks are then rebuilt from src's by plain track assignment, and the part count is taken
    // over.
    Clear();
    m_AreaGroupAt.Drop();
    CopyTrkList(src.m_pTrkList);
    m_MaxPartNum = src.m_MaxPartNum;
    return *this;
}

void CArticWrk::CopyForCore(const CArticWrk* src) {
    if (src == this) return;
    // Taking happens once. Only when src is the object recorded in m_pTakeFrom are its part events
    // moved instead of copied. m_pTakeFrom is cleared before anything else, so a later call copies
    // unless it is set again.
    CArticWrk* giver = src && src == m_pTakeFrom ? m_pTakeFrom : nullptr;
    m_pTakeFrom = nullptr;
    Clear();
    if (!src) return;
    // The utility's fng value is zeroed before the tracks are built. Whatever the copy leaves
    // there is stored on this work afterwards.
    CArticWrkUtil::SetFng(0);
    if (giver)
        TakeForCore(giver);
    else
        CopyTrkListForCore(src->m_pTrkList);
    SetFng(CArticWrkUtil::GetFng());
    m_MaxPartNum = src->m_MaxPartNum;
}

void CArticWrk::CopyTracks(const CArticWrkTrkList* list, bool forCore, bool takeParts) {
    // Each non-null source track becomes a new track of this work with the same number, channel
    // and port, plus its selection, attribute, origin IDs and sequence track number. A failed
    // allocation leaves that track out without reporting it. forCore picks CopyForCore over plain
    // assignment. takeParts moves the events of each track but number 0, which falls through to
    // the copy branch.
    if (!list || !m_pTrkList) return;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkTrk* src = list->GetNext(p);
        if (!src) continue;
        auto* trk = new (std::nothrow) CArticWrkTrk(this, src->GetTrkNo(), src->GetCh(), src->GetPort());
        if (!trk) continue;
        trk->SetSelTrk(src->GetSelTrk());
        trk->SetTrkAttr(src->GetTrkAttr());
        trk->SetOrgTrkID(src->GetOrgTrkID());
        trk->SetOrgBlkID(src->GetOrgBlkID());
        trk->SetSeqTrkNo(src->GetSeqTrkNo());
        // In the list first, so that the copied events register with their track's place.
        AddTail(trk);
        if (takeParts && src->GetTrkNo() != 0)
            trk->TakeForCore(src);
        else if (forCore)
            trk->CopyForCore(src);
        else
            *trk = *src;
    }
}

void CArticWrk::CopyTrkList(const CArticWrkTrkList* list) { CopyTracks(list, false); }
void CArticWrk::CopyTrkListForCore(const CArticWrkTrkList* list) { CopyTracks(list, true); }

void CArticWrk::Clear() {
    // Every event goes, and the table with its counts right after: an event
    // taken off its record on the way need not be counted off one by one.
    m_Dropping = true;
    // The tracks, their blocks and events go here while counts are suspended.
    ClearTrkList();
    // m_Dropping is lowered before the table is cleared. ClearEvntPosArray empties m_Registered
    // itself as well.
    m_Dropping = false;
    m_Registered.Clear();
    // Events the table holds in no block (numbers re-linked for a second
    // list and never placed) belong to it and go with it.
    ClearEvntPosArray(1);
}

void CArticWrk::ClearTrkList() {
    // Both CArticWrkEdits counters are counted before anything is deleted, which marks the change
    // for the caches that compare against them.
    CArticWrkEdits::Count();
    CArticWrkEdits::CountSignature();
    if (m_pTrkList) {
        // The tracks are moved to a local list and the member list is emptied before any track is
        // deleted. Anything reached through this work while a track is destroyed therefore finds
        // no tracks rather than some already gone.
        CArticWrkTrkList doomed;
        doomed.AddTail(*m_pTrkList);
        m_pTrkList->RemoveAll();
        for (POSITION p = doomed.GetHeadPosition(); p;) delete doomed.GetNext(p);
    }
    // The measure block lived in one of the deleted tracks, so its pointer and the cached event
    // count are reset along with them.
    m_pMeasBlk = nullptr;
    m_EvntNum = 0;
}

void CArticWrk::DeleteTrkList() {
    ClearTrkList();
    delete m_pTrkList;
    m_pTrkList = nullptr;
}

// ---- Time conversion

void CArticWrk::SignatureTable::MakeMinima() {
    // Builds suffix minima from the back. minTimeFrom[i] is the least time among sigs[i..], and
    // minBarFrom[i] the earliest bar/beat/tick among them. Both rise along i, so a binary search
    // finds the last signature in list order at or before a query. Example: times 0, 3840, 1920
    // give 0, 1920, 1920. For time 2000, upper_bound lands past the end, and the entry before it,
    // at 1920, is the one the walk back from the tail takes first.
    const size_t n = sigs.size();
    minTimeFrom.resize(n);
    minBarFrom.resize(n);
    for (size_t i = n; i-- > 0;) {
        minTimeFrom[i] = sigs[i].time;
        minBarFrom[i] = sigs[i];
        if (i + 1 < n) {
            minTimeFrom[i] = std::min(minTimeFrom[i], minTimeFrom[i + 1]);
            if (BarBefore(minBarFrom[i + 1], minBarFrom[i])) minBarFrom[i] = minBarFrom[i + 1];
        }
    }
}

// Returns the table only when it matches the measure block's list as it is now. Null tells the
// caller to walk and report its steps through Walked.
const CArticWrk::SignatureTable* CArticWrk::Signatures() const {
    const CArticWrkBlk* blk = m_pMeasBlk;
    const CArticWrkEvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!list) return nullptr;
    SignatureTable& t = m_SigTable;
    const uint64_t now = CArticWrkEdits::SignaturesNow();
    const uint32_t edits = list->GetEdits();
    const int count = list->GetCount();
    // made holds the signature counter, block, list, list edit count and event count that the
    // table was built from.
    if (t.made.Holds(now, blk, list, edits, count)) return &t;
    if (FollowSignatures(blk, list, now, edits, count)) return &t;
    t.made.Drop();
    // While the block is being filled or edited between calls a table would
    // serve one call only: it is made when nothing changed since the last call,
    // or once the walks made meanwhile have cost as much as making it (the
    // caller walks until then).
    const bool still = t.asked.Holds(now, blk, list, edits, count);
    if (!still) t.asked.Take(now, blk, list, edits, count);
    // Example: a 5000-event list edited between every call keeps returning null until the steps
    // reported through Walked since the last build reach 5000. A second call over an unchanged
    // list builds at once.
    if (!still && t.walked < size_t(count)) return nullptr;
    t.sigs.clear();
    for (POSITION p = list->GetHeadPosition(); p;) {
        const CArticWrkEvnt* e = list->GetNext(p);
        if (!e || e->CArticWrkEvnt::GetStatus() != midi::kMeta ||
            e->CArticWrkEvnt::GetMetaType() != midi::kMetaTimeSignature)
            continue;
        Signature sig;
        if (ReadSignature(e, &sig)) t.sigs.push_back(sig);
    }
    t.MakeMinima();
    // The tail node and its event are kept so FollowSignatures can check that later events were
    // only appended after them.
    t.tailAt = list->GetTailPosition();
    t.tail = t.tailAt ? list->GetAt(t.tailAt) : nullptr;
    t.walked = 0;
    t.made.Take(now, blk, list, edits, count);
    return &t;
}

bool CArticWrk::FollowSignatures(const CArticWrkBlk* blk, const CArticWrkEvntList* list, uint64_t now,
                                 uint32_t edits, int count) const {
    SignatureTable& t = m_SigTable;
    // No signature anywhere was made, edited or destroyed since, and the list
    // only took events: as many more as it counts edits (a removal, a move or
    // a replacement counts an edit without adding one).
    const auto& [madeBlk, madeList, madeEdits, madeCount] = t.made.Asked();
    // Example: built at 100 events and 40 edits, and now at 103 and 43. Three events were
    // appended, so three nodes are walked back. 103 and 44 means some other change happened, and
    // the table is rebuilt.
    if (t.made.At() != now || madeBlk != blk || madeList != list || count <= madeCount ||
        edits - madeEdits != uint32_t(count - madeCount) || (madeCount > 0 && !t.tail))
        return false;
    // They were all added after the list's last node of then: the node the
    // walk back over them reaches is that node with its event.
    const size_t added = size_t(count - madeCount);
    std::vector<Signature> found;
    POSITION p = list->GetTailPosition();
    for (size_t i = 0; i < added && p; ++i) {
        const CArticWrkEvnt* e = list->GetPrev(p);
        Signature sig;
        if (e && e->CArticWrkEvnt::GetStatus() == midi::kMeta &&
            e->CArticWrkEvnt::GetMetaType() == midi::kMetaTimeSignature && ReadSignature(e, &sig))
            found.push_back(sig);
    }
    // The walk must end exactly on the remembered tail node, still holding its event. Otherwise
    // something besides appending happened.
    if (p != t.tailAt || (p && list->GetAt(p) != t.tail)) return false;
    if (!found.empty()) {
        // found was filled from the tail backward, so it is appended reversed to keep sigs in list
        // order.
        t.sigs.insert(t.sigs.end(), found.rbegin(), found.rend());
        t.MakeMinima();
    }
    t.tailAt = list->GetTailPosition();
    t.tail = list->GetAt(t.tailAt);
    t.made.Take(now, blk, list, edits, count);
    return true;
}

int CArticWrk::GetEvntTime(ULONG meas, ULONG beat, ULONG tick, INT64* time) const {
    // Returns 1 and writes nothing without a measure block. Otherwise it returns 0 and fills time
    // from the table or from a walk.
    if (!m_pMeasBlk) return 1;
    const SignatureTable* t = Signatures();
    if (!t) {
        Walked(TimeByWalkSteps(m_pMeasBlk, meas, beat, tick, time));
        return 0;
    }
    // The last signature in the list at or before the position: the last
    // place whose least position from there on is at or before it.
    Signature at{};
    at.bar = meas;
    at.beat = beat;
    at.tick = tick;
    // Example: signatures at 1/1/0, 17/1/0, 9/1/0 in list order give minBarFrom 1/1/0, 9/1/0,
    // 9/1/0. For 12/1/0, upper_bound runs past the end, so the last signature, at 9/1/0, answers,
    // as the walk back from the tail would. For 5/1/0 it stops at place 1, and the first signature
    // answers.
    auto it = std::upper_bound(t->minBarFrom.begin(), t->minBarFrom.end(), at, BarBefore);
    const INT64 kept = it != t->minBarFrom.begin()
                           ? TimeOnGrid(t->sigs[size_t(it - t->minBarFrom.begin()) - 1], meas, beat, tick)
                           : TimeOnDefaultGrid(meas, beat, tick);
    // In check builds, a per-thread counter and the list size decide through cachecheck::Due
    // whether this answer is compared with the walk.
    static thread_local unsigned s_timeChecks = 0;
    if (cachecheck::kOn && cachecheck::Due(s_timeChecks, size_t(m_pMeasBlk->GetEvntList()->GetCount()))) {
        INT64 walked = 0;
        cachecheck::Expect(GetEvntTimeByWalk(meas, beat, tick, &walked) == 0 && walked == kept,
                           "GetEvntTime (time signature table)");
    }
    if (time) *time = kept;
    return 0;
}

int CArticWrk::GetEvntMeas(INT64 time, ULONG* meas, ULONG* beat, ULONG* tick) const {
    if (!m_pMeasBlk) return 1;
    const SignatureTable* t = Signatures();
    if (!t) {
        Walked(MeasByWalkSteps(m_pMeasBlk, time, meas, beat, tick));
        return 0;
    }
    // The same search over minTimeFrom. The place before the first minimum past time is the last
    // signature in list order with a time at or before it.
    auto it = std::upper_bound(t->minTimeFrom.begin(), t->minTimeFrom.end(), time);
    if (it != t->minTimeFrom.begin())
        MeasOnGrid(t->sigs[size_t(it - t->minTimeFrom.begin()) - 1], time, meas, beat, tick);
    else
        MeasOnDefaultGrid(time, meas, beat, tick);
    static thread_local unsigned s_measChecks = 0;
    if (cachecheck::kOn && cachecheck::Due(s_measChecks, size_t(m_pMeasBlk->GetEvntList()->GetCount()))) {
        ULONG m = 0, b = 0, k = 0;
        const bool same = GetEvntMeasByWalk(time, &m, &b, &k) == 0 && (!meas || *meas == m) &&
                          (!beat || *beat == b) && (!tick || *tick == k);
        cachecheck::Expect(same, "GetEvntMeas (time signature table)");
    }
    return 0;
}

int CArticWrk::GetEvntTimeByWalk(ULONG meas, ULONG beat, ULONG tick, INT64* time) const {
    // These walk versions bypass the table and report no steps. The sampled checks use them as the
    // reference.
    if (!m_pMeasBlk) return 1;
    TimeByWalkSteps(m_pMeasBlk, meas, beat, tick, time);
    return 0;
}

int CArticWrk::GetEvntMeasByWalk(INT64 time, ULONG* meas, ULONG* beat, ULONG* tick) const {
    if (!m_pMeasBlk) return 1;
    MeasByWalkSteps(m_pMeasBlk, time, meas, beat, tick);
    return 0;
}

ULONG CArticWrk::BarOf(INT64 time) const {
    // Without a measure block, GetEvntMeas writes nothing and bar 1 is returned.
    ULONG meas = 1, beat = 1, tick = 0;
    GetEvntMeas(time, &meas, &beat, &tick);
    return meas;
}

// ---- Text

int CArticWrk::GetStrList(CStringList& list, ULONG set, int withRuleData) {
    // Tracks append their lines in list order. The first non-zero code stops the loop and is
    // returned, and the lines added before it stay in list.
    if (!m_pTrkList) return 1;
    for (POSITION p = m_pTrkList->GetHeadPosition(); p;) {
        CArticWrkTrk* trk = m_pTrkList->GetNext(p);
        if (!trk) continue;
        int rc = trk->GetStrList(list, set, withRuleData);
        if (rc != 0) return rc;
    }
    return 0;
}

void CArticWrk::DispErrMsg(const CString& title, const CString& message, const CString& method,
                           const CString& detail) {
    // The error record is set with this class's name, read back as one text, and shown under the
    // title joined by a carriage return.
    CArticErr::Set(message, "CArticWrk", method, detail);
    CString text;
    CArticErr::Get(text);
    CArticErr::DoModalErrDlg(title + "\r" + text, 0x10);
}

// ---- Tracks

ULONG CArticWrk::GetFreeTrkNo(BYTE partMode) const {
    // kMaxTrkCount stands for no free number. An empty list answers 0 whatever the mode. Track
    // numbers at or above kMaxTrkCount are ignored when marking.
    if (!m_pTrkList) return kMaxTrkCount;
    if (m_pTrkList->IsEmpty()) return 0;
    bool used[kMaxTrkCount] = {};
    for (POSITION p = m_pTrkList->GetHeadPosition(); p;) {
        CArticWrkTrk* t = m_pTrkList->GetNext(p);
        if (t && t->GetTrkNo() < kMaxTrkCount) used[t->GetTrkNo()] = true;
    }
    if (partMode == 0) {
        // Normal parts take the lowest unused number other than kDrumTrkNo.
        for (ULONG n = 0; n < kMaxTrkCount; ++n)
            if (n != kDrumTrkNo && !used[n]) return n;
        return kMaxTrkCount;
    }
    // Modes 1 to 5 take kDrumTrkNo if it is free. Any other mode, or a taken drum number, gets
    // none.
    if (partMode <= 5 && !used[kDrumTrkNo]) return kDrumTrkNo;
    return kMaxTrkCount;
}

CArticWrkTrk* CArticWrk::NewTrk(BYTE partMode) {
    // The track is created with an unset channel and no port and then appended. If the list is
    // missing, AddTail fails and the track is deleted.
    ULONG n = GetFreeTrkNo(partMode);
    if (n >= kMaxTrkCount) return nullptr;
    auto* trk = new (std::nothrow) CArticWrkTrk(this, n, kUnsetChannel, kNoPort);
    if (!trk) return nullptr;
    if (!AddTail(trk)) {
        delete trk;
        return nullptr;
    }
    return trk;
}

int CArticWrk::NewTrk(BYTE partMode, CArticWrkTrk** trk) {
    // Returns 1 with the new track and 0 otherwise. trk is written even when null, unlike in the
    // Get wrappers below.
    if (!m_pTrkList) return 0;
    CArticWrkTrk* t = NewTrk(partMode);
    if (trk) *trk = t;
    return t ? 1 : 0;
}

int CArticWrk::GetCount() const { return m_pTrkList ? m_pTrkList->GetCount() : 0; }
POSITION CArticWrk::GetHeadPos() const { return m_pTrkList ? m_pTrkList->GetHeadPosition() : nullptr; }
POSITION CArticWrk::GetTailPos() const { return m_pTrkList ? m_pTrkList->GetTailPosition() : nullptr; }
POSITION CArticWrk::GetPos(int index) const { return m_pTrkList ? m_pTrkList->FindIndex(index) : nullptr; }

int CArticWrk::GetNext(POSITION& pos, CArticWrkTrk** trk) const {
    // The int forms of GetNext and GetPrev return 1 when a track came back and write trk in either
    // case. pos advances as in the list's own iteration.
    CArticWrkTrk* t = GetNext(pos);
    if (trk) *trk = t;
    return t ? 1 : 0;
}

CArticWrkTrk* CArticWrk::GetNext(POSITION& pos) const {
    if (!m_pTrkList || !pos) return nullptr;
    return m_pTrkList->GetNext(pos);
}

int CArticWrk::GetPrev(POSITION& pos, CArticWrkTrk** trk) const {
    CArticWrkTrk* t = GetPrev(pos);
    if (trk) *trk = t;
    return t ? 1 : 0;
}

CArticWrkTrk* CArticWrk::GetPrev(POSITION& pos) const {
    if (!m_pTrkList || !pos) return nullptr;
    return m_pTrkList->GetPrev(pos);
}

int CArticWrk::Get(ULONG trkNo, CArticWrkTrk** trk) const {
    // The int forms of Get leave trk untouched when nothing is found.
    CArticWrkTrk* t = Get(trkNo);
    if (t && trk) *trk = t;
    return t ? 1 : 0;
}

int CArticWrk::Get(int index, CArticWrkTrk** trk) const {
    CArticWrkTrk* t = Get(index);
    if (t && trk) *trk = t;
    return t ? 1 : 0;
}

int CArticWrk::Get(POSITION pos, CArticWrkTrk** trk) const {
    CArticWrkTrk* t = Get(pos);
    if (t && trk) *trk = t;
    return t ? 1 : 0;
}

CArticWrkTrk* CArticWrk::Get(ULONG trkNo) const {
    // A linear search, so the first track with the number wins if two share it.
    if (!m_pTrkList) return nullptr;
    for (POSITION p = m_pTrkList->GetHeadPosition(); p;) {
        CArticWrkTrk* t = m_pTrkList->GetNext(p);
        if (t && t->GetTrkNo() == trkNo) return t;
    }
    return nullptr;
}

CArticWrkTrk* CArticWrk::Get(int index) const { return Get(GetPos(index)); }

CArticWrkTrk* CArticWrk::Get(POSITION pos) const {
    if (!m_pTrkList || !pos) return nullptr;
    return m_pTrkList->GetAt(pos);
}

int CArticWrk::GetOrigTrk(ULONG origTrkNo, CArticWrkTrk** trk) const {
    CArticWrkTrk* t = GetOrigTrk(origTrkNo);
    if (t && trk) *trk = t;
    return t ? 1 : 0;
}

CArticWrkTrk* CArticWrk::GetOrigTrk(ULONG origTrkNo) const {
    if (!m_pTrkList) return nullptr;
    for (POSITION p = m_pTrkList->GetHeadPosition(); p;) {
        CArticWrkTrk* t = m_pTrkList->GetNext(p);
        if (t && t->GetOrigTrkNo() == origTrkNo) return t;
    }
    return nullptr;
}

CArticWrkTrk* CArticWrk::GetOrigTrk(POSITION orgTrkID, POSITION orgBlkID, ULONG origPort, ULONG origCh) const {
    if (!m_pTrkList) return nullptr;
    for (POSITION p = m_pTrkList->GetHeadPosition(); p;) {
        CArticWrkTrk* t = m_pTrkList->GetNext(p);
        // All four origin keys must match. The next overload drops the block ID.
        if (t && t->GetOrgTrkID() == orgTrkID && t->GetOrgBlkID() == orgBlkID && t->GetOrigPort() == origPort &&
            t->GetOrigCh() == origCh)
            return t;
    }
    return nullptr;
}

CArticWrkTrk* CArticWrk::GetOrigTrk(POSITION orgTrkID, ULONG origPort, ULONG origCh) const {
    if (!m_pTrkList) return nullptr;
    for (POSITION p = m_pTrkList->GetHeadPosition(); p;) {
        CArticWrkTrk* t = m_pTrkList->GetNext(p);
        if (t && t->GetOrgTrkID() == orgTrkID && t->GetOrigPort() == origPort && t->GetOrigCh() == origCh) return t;
    }
    return nullptr;
}

int CArticWrk::GetOrigTrkIndex(ULONG origTrkNo) const {
    if (!m_pTrkList) return -1;
    // The index counts null entries too, so it matches GetPos and Get(int).
    int i = 0;
    for (POSITION p = m_pTrkList->GetHeadPosition(); p; ++i) {
        CArticWrkTrk* t = m_pTrkList->GetNext(p);
        if (t && t->GetOrigTrkNo() == origTrkNo) return i;
    }
    return -1;
}

ULONG CArticWrk::GetTrkNo(int i) const {
    // Returns 0 for a missing index, which is the same as the number of track 0.
    CArticWrkTrk* t = Get(i);
    return t ? t->GetTrkNo() : 0;
}

ULONG CArticWrk::GetWorksTrkNo(int i) const {
    CArticWrkTrk* t = Get(i);
    return t ? t->GetMidiTrkNo() : 0;
}

ULONG CArticWrk::GetBlkNo(int i, int j) const {
    CArticWrkTrk* t = Get(i);
    CArticWrkBlk* b = t ? t->Get(j) : nullptr;
    return b ? b->GetBlkNo() : 0;
}

ULONG CArticWrk::GetWorksBlkNo(int i, int j) const {
    CArticWrkTrk* t = Get(i);
    CArticWrkBlk* b = t ? t->Get(j) : nullptr;
    return b ? b->GetMidiBlkNo() : 0;
}

CString CArticWrk::GetWorksBlkName(int i, int j) const {
    CArticWrkTrk* t = Get(i);
    CArticWrkBlk* b = t ? t->Get(j) : nullptr;
    return b ? b->GetBlkName() : CString();
}

int CArticWrk::GetIndex(CArticWrkTrk* trk) const {
    if (!m_pTrkList) return -1;
    int i = 0;
    for (POSITION p = m_pTrkList->GetHeadPosition(); p; ++i)
        if (m_pTrkList->GetNext(p) == trk) return i;
    return -1;
}

POSITION CArticWrk::AddHead(CArticWrkTrk* trk) {
    if (!m_pTrkList) return nullptr;
    // Each insertion hands the track its own node, which Remove and RemoveAll later compare before
    // clearing it.
    POSITION pos = m_pTrkList->AddHead(trk);
    if (trk) trk->SetPosTrk(pos);
    return pos;
}

POSITION CArticWrk::AddTail(CArticWrkTrk* trk) {
    if (!m_pTrkList) return nullptr;
    POSITION pos = m_pTrkList->AddTail(trk);
    if (trk) trk->SetPosTrk(pos);
    return pos;
}

POSITION CArticWrk::InsertAfter(POSITION at, CArticWrkTrk* trk) {
    if (!m_pTrkList) return nullptr;
    POSITION pos = m_pTrkList->InsertAfter(at, trk);
    if (trk) trk->SetPosTrk(pos);
    return pos;
}

POSITION CArticWrk::InsertBefore(POSITION at, CArticWrkTrk* trk) {
    if (!m_pTrkList) return nullptr;
    POSITION pos = m_pTrkList->InsertBefore(at, trk);
    if (trk) trk->SetPosTrk(pos);
    return pos;
}

POSITION CArticWrk::Sort(CArticWrkTrk* trk) {
    // From the tail back, the first track numbered at or below trk's gets trk right after it, so
    // equal numbers keep insertion order. When there is none, trk becomes the head. Example: with
    // numbers 0, 3, 9, a new 5 goes after 3.
    if (!m_pTrkList || !trk) return nullptr;
    for (POSITION p = m_pTrkList->GetTailPosition(); p;) {
        POSITION at = p;
        CArticWrkTrk* t = m_pTrkList->GetPrev(p);
        if (t && t->GetTrkNo() <= trk->GetTrkNo()) return InsertAfter(at, trk);
    }
    return AddHead(trk);
}

POSITION CArticWrk::Find(CArticWrkTrk* trk) const { return m_pTrkList ? m_pTrkList->Find(trk) : nullptr; }

void CArticWrk::Remove(CArticWrkTrk* trk, POSITION start) {
    if (!m_pTrkList) return;
    POSITION p = m_pTrkList->Find(trk, start);
    if (p) Remove(p);
}

void CArticWrk::Remove(POSITION pos) {
    if (!m_pTrkList || !pos) return;
    // The track leaves the list but is not deleted here. Its stored node is cleared only when it
    // still named this one.
    CArticWrkEdits::Count();
    CArticWrkTrk* t = m_pTrkList->GetAt(pos);
    m_pTrkList->RemoveAt(pos);
    if (t && t->GetPosTrk() == pos) t->SetPosTrk(nullptr);
}

void CArticWrk::RemoveAll() {
    if (!m_pTrkList) return;
    CArticWrkEdits::Count();
    for (POSITION p = m_pTrkList->GetHeadPosition(); p;) {
        POSITION at = p;
        CArticWrkTrk* t = m_pTrkList->GetNext(p);
        if (t && t->GetPosTrk() == at) t->SetPosTrk(nullptr);
    }
    m_pTrkList->RemoveAll();
}

int CArticWrk::GetTrkList(CArticWrkTrkList** list) const {
    if (list) *list = m_pTrkList;
    return m_pTrkList ? 1 : 0;
}

INT64 CArticWrk::GetStartTime() const {
    if (!m_pTrkList) return 0;
    // Track 0 is left out, and with no other track the result stays kNoTime.
    INT64 start = kNoTime;
    for (POSITION p = m_pTrkList->GetHeadPosition(); p;) {
        CArticWrkTrk* t = m_pTrkList->GetNext(p);
        if (t && t->GetTrkNo() != 0 && t->GetStartTime() < start) start = t->GetStartTime();
    }
    return start;
}

INT64 CArticWrk::GetEndTime() const {
    if (!m_pTrkList) return 0;
    // Track 0 is left out, and with no other track the end is 0.
    INT64 end = 0;
    for (POSITION p = m_pTrkList->GetHeadPosition(); p;) {
        CArticWrkTrk* t = m_pTrkList->GetNext(p);
        if (t && t->GetTrkNo() != 0 && t->GetEndTime() > end) end = t->GetEndTime();
    }
    return end;
}

ULONG CArticWrk::GetEvntNum() {
    // Recounted over all tracks on each call and cached in m_EvntNum.
    ULONG n = 0;
    if (m_pTrkList) {
        for (POSITION p = m_pTrkList->GetHeadPosition(); p;) {
            CArticWrkTrk* t = m_pTrkList->GetNext(p);
            if (t) n += ULONG(t->GetEvntNum());
        }
    }
    m_EvntNum = n;
    return n;
}

int CArticWrk::GetMeasBlk(CArticWrkBlk** blk) const {
    if (!m_pMeasBlk) return 0;
    if (blk) *blk = m_pMeasBlk;
    return 1;
}

int CArticWrk::GetEvntPosArray(CArticPosArray** array) const {
    if (array) *array = m_pEvntPosArray;
    return m_pEvntPosArray ? 1 : 0;
}

int CArticWrk::GetOutArray(ULONG evntNo, CArticLongArray** array) const {
    CArticLongArray* a = GetOutArray(evntNo);
    if (a && array) *array = a;
    return a ? 1 : 0;
}

CArticLongArray* CArticWrk::GetOutArray(ULONG evntNo) const {
    // Goes through the resolved slot only, so a record whose event can't be found in its block
    // yields no array.
    CArticWrkEvnt* e = GetEvntInEvntPosArray(evntNo, 1);
    return e ? e->GetOutArray() : nullptr;
}

// Visits each event track by track and block by block in list order, passing the event's node.
// Nulls are skipped, and f returning true ends all three loops.
template <class F>
void CArticWrk::ForEachEvnt(F f) const {
    if (!m_pTrkList) return;
    for (POSITION tp = m_pTrkList->GetHeadPosition(); tp;) {
        CArticWrkTrk* trk = m_pTrkList->GetNext(tp);
        if (!trk) continue;
        for (POSITION bp = trk->GetHeadPos(); bp;) {
            CArticWrkBlk* blk = trk->GetNext(bp);
            if (!blk) continue;
            for (POSITION ep = blk->GetHeadPos(); ep;) {
                POSITION at = ep;
                CArticWrkEvnt* e = blk->GetNext(ep);
                if (e && f(trk, blk, at, e)) return;
            }
        }
    }
}

void CArticWrk::TakeForCore(CArticWrk* src) {
    // What a copy's links would name among src's part events, told as
    // CArticCoreMN::ReleasePartEvnts tells them once they are given back: a
    // processed event by its block as long as every part event names the
    // block it is in, a merged event by its address (a set made only when
    // some event links to one).
    std::vector<const CArticWrkBlk*> parts;
    bool byBlock = true;
    bool merged = false;
    // Each event taken keeps its number only when it is the event src's
    // table holds under it: then no two events share one and each takes the
    // number its copy would. Otherwise (a number held twice, or none) the
    // copy is made as ever.
    const CArticPosArray* table = src->m_pEvntPosArray;
    // The check below stops at the first event whose slot doesn't hold it. byBlock and merged are
    // settled only if the whole walk passes, which is the only case in which they are used.
    bool numbered = table != nullptr;
    if (table) {
        src->ForEachEvnt([&](CArticWrkTrk* trk, CArticWrkBlk* blk, POSITION, CArticWrkEvnt* e) {
            if (trk->GetTrkNo() != 0 && e->GetOwner() != blk) byBlock = false;
            if (e->GetSeqWrkEvnt()) merged = true;
            const ULONG n = e->GetEvntNo();
            const CArticPos* rec = int64_t(n) < table->GetSize() ? table->GetAt(int(n)) : nullptr;
            numbered = rec && rec->GetWrkEvnt() == e;
            return !numbered;
        });
    }
    if (!numbered) {
        CopyTrkListForCore(src->m_pTrkList);
        return;
    }
    // src's part blocks are gathered before the move, since links into them name blocks that leave
    // src.
    for (POSITION tp = src->GetHeadPos(); tp;) {
        CArticWrkTrk* trk = src->GetNext(tp);
        if (!trk || trk->GetTrkNo() == 0) continue;
        for (POSITION bp = trk->GetHeadPos(); bp;)
            if (CArticWrkBlk* blk = trk->GetNext(bp)) parts.push_back(blk);
    }
    CArticAddrCount given;
    // Addresses are counted only when blocks can't decide: some part event sits outside its owner
    // block, or some event links to a merged event.
    if (!byBlock || merged) {
        for (const CArticWrkBlk* blk : parts)
            for (POSITION p = blk->GetHeadPos(); p;) given.Add(blk->GetNext(p), 1);
    }
    // With takeParts, CopyTracks moves the events of each part track into the new tracks, and
    // track 0 is copied.
    CopyTracks(src->m_pTrkList, true, true);
    // The events moved are in this copy's part blocks now.
    for (POSITION tp = GetHeadPos(); tp;) {
        CArticWrkTrk* trk = GetNext(tp);
        if (!trk || trk->GetTrkNo() == 0) continue;
        for (POSITION bp = trk->GetHeadPos(); bp;)
            if (CArticWrkBlk* blk = trk->GetNext(bp)) parts.push_back(blk);
    }
    // Both src's part blocks and this copy's are sorted by address for the binary searches below.
    std::sort(parts.begin(), parts.end(), std::less<const CArticWrkBlk*>());
    ForEachEvnt([&](CArticWrkTrk*, CArticWrkBlk*, POSITION, CArticWrkEvnt* e) {
        // A processed link into any moved part event is cut, judged by its owner block or by its
        // address. A merged link is cut only by address.
        if (const CArticWrkEvnt* proc = e->GetProcWrkEvnt()) {
            const bool gone = byBlock ? std::binary_search(parts.begin(), parts.end(), proc->GetOwner(),
                                                           std::less<const CArticWrkBlk*>())
                                      : given.Get(proc) > 0;
            if (gone) e->SetProcWrkEvnt(nullptr);
        }
        if (merged && given.Get(e->GetSeqWrkEvnt()) > 0) e->SetSeqWrkEvnt(nullptr);
        return false;
    });
}

// ---- Whole-work operations

int CArticWrk::UsedPortCh(ULONG port, ULONG ch) const {
    // Returns 1 if any track after the first uses the port and channel. The first is skipped by
    // its list position, whatever its number.
    if (!m_pTrkList) return 0;
    POSITION p = m_pTrkList->GetHeadPosition();
    if (p) m_pTrkList->GetNext(p);  // the first track never counts
    while (p) {
        CArticWrkTrk* t = m_pTrkList->GetNext(p);
        if (t && t->GetPort() == port && t->GetCh() == ch) return 1;
    }
    return 0;
}

int CArticWrk::SetPortChNum(CArticPref* pref) {
    CArticPrefSep* sep = pref ? pref->GetSep() : nullptr;
    if (!sep || !m_pTrkList) return 1;
    // GetGen gives how many tracks after the first take their port and channel from the separation
    // settings, the i-th from entry i. Tracks beyond that count keep theirs.
    const BYTE strings = sep->GetGen();
    POSITION p = m_pTrkList->GetHeadPosition();
    if (p) m_pTrkList->GetNext(p);
    for (BYTE i = 0; p && i < strings; ++i) {
        CArticWrkTrk* t = m_pTrkList->GetNext(p);
        if (!t) continue;
        t->SetPort(sep->GetPort(int(i)));
        t->SetCh(sep->GetCh(int(i)));
    }
    return 1;
}

int CArticWrk::SetFngrInfo(CArticWrk* src) {
    // Matched by slot number over this table's size. src's fingering info is copied over only for
    // note events where both sides resolve and both hold fingering info.
    if (!src || !m_pEvntPosArray) return 1;
    for (int i = 0; i < m_pEvntPosArray->GetSize(); ++i) {
        CArticWrkEvnt* mine = GetEvntInEvntPosArray(ULONG(i), 1);
        CArticWrkEvnt* theirs = src->GetEvntInEvntPosArray(ULONG(i), 1);
        if (!mine || !theirs || !wrkutil::IsNoteNibble(mine) || !mine->GetFngrInfo() || !theirs->GetFngrInfo()) continue;
        *mine->GetFngrInfo() = *theirs->GetFngrInfo();
    }
    return 0;
}

int CArticWrk::SetFngrInfo(const CStringList& lines) {
    int applied = 0;
    for (POSITION p = lines.GetHeadPosition(); p;) {
        const CString& line = lines.GetNext(p);
        ULONG evntNo = 0;
        int pos = 0;
        BYTE gen = 0, fng = 0;
        char cho = 0;
        // A line that doesn't parse, or names a number whose slot doesn't resolve, is skipped. 0
        // is returned if at least one line applied and 1 otherwise, including for an empty list.
        if (CArticWrkUtil::GetFngrInfo(line, &evntNo, &pos, &gen, &fng, &cho) != 0) continue;
        CArticWrkEvnt* e = GetEvntInEvntPosArray(evntNo, 1);
        if (!e) continue;
        e->SetFngrInfo(pos, gen, fng, static_cast<signed char>(cho));
        ++applied;
    }
    return applied ? 0 : 1;
}

int CArticWrk::ClearExv() {
    // Each event's expression values, search array and chord info are cleared. The next three
    // methods clear one kind each in the same way.
    ForEachEvnt([](CArticWrkTrk*, CArticWrkBlk*, POSITION, CArticWrkEvnt* e) {
        e->ClearExvArray();
        e->ClearSearchArray();
        e->ClearChordInfo();
        return false;
    });
    return 0;
}

int CArticWrk::ClearExpStr() {
    ForEachEvnt([](CArticWrkTrk*, CArticWrkBlk*, POSITION, CArticWrkEvnt* e) {
        e->ClearExpEvntListArray();
        return false;
    });
    return 0;
}

int CArticWrk::ClearPrmExp() {
    ForEachEvnt([](CArticWrkTrk*, CArticWrkBlk*, POSITION, CArticWrkEvnt* e) {
        e->ClearPrmExpArray();
        return false;
    });
    return 0;
}

int CArticWrk::ClearFngrInfo() {
    ForEachEvnt([](CArticWrkTrk*, CArticWrkBlk*, POSITION, CArticWrkEvnt* e) {
        e->ClearFngrInfo();
        return false;
    });
    return 0;
}

int CArticWrk::RestoreProb(CArticWrk* src) {
    // Returns 1 only for a null src. Without a table there is nothing to match, and 0 is returned.
    if (!src) return 1;
    if (!m_pEvntPosArray) return 0;
    for (int i = 0; i < m_pEvntPosArray->GetSize(); ++i) {
        // One pass: no index is built for it.
        CArticWrkEvnt* mine = Slot(ULONG(i), 1);
        CArticWrkEvnt* theirs = src->Slot(ULONG(i), 1);
        if (mine && theirs) mine->RestoreProb(theirs);
    }
    return 0;
}

int CArticWrk::MergeBlk() {
    if (!m_pTrkList) return 1;
    // The first block of the first selected track other than 0 becomes the target. Notes and text
    // meta events from each other block of the selected tracks other than 0 move into it.
    CArticWrkBlk* target = nullptr;
    for (POSITION tp = m_pTrkList->GetHeadPosition(); tp;) {
        CArticWrkTrk* trk = m_pTrkList->GetNext(tp);
        if (!trk || !trk->GetSelTrk() || trk->GetTrkNo() == 0) continue;
        for (POSITION bp = trk->GetHeadPos(); bp;) {
            CArticWrkBlk* blk = trk->GetNext(bp);
            if (!blk) continue;
            if (!target) {
                target = blk;
                continue;
            }
            if (blk == target) continue;
            for (POSITION ep = blk->GetHeadPos(); ep;) {
                // GetNext moves ep on before the event's node is removed, so the walk goes on from
                // the next node.
                CArticWrkEvnt* e = blk->GetNext(ep);
                if (!e || !e->GetPosEvnt()) continue;
                bool text = e->GetStatus() == midi::kMeta && e->GetMetaType() == midi::kMetaText;
                if (!wrkutil::IsNoteNibble(e) && !text) continue;
                // The event leaves its block's list, takes the target as owner, is sorted in, and
                // has its record pointed at its new nodes. Events without a node are left in
                // place.
                blk->Remove(e->GetPosEvnt());
                e->SetOwner(target);
                target->Sort(e, 0);
                ResetEvntPos(e);
            }
        }
    }
    return 0;
}

int CArticWrk::SortTrkList() {
    if (!m_pTrkList) return 1;
    // A track without a block list, or a block without an event list, ends the sort with 1. The
    // blocks before it stay sorted.
    for (POSITION tp = m_pTrkList->GetTailPosition(); tp;) {
        CArticWrkTrk* trk = m_pTrkList->GetPrev(tp);
        if (!trk || !trk->GetBlkList()) return 1;
        for (POSITION bp = trk->GetTailPos(); bp;) {
            CArticWrkBlk* blk = trk->GetPrev(bp);
            CArticWrkEvntList* list = blk ? blk->GetEvntList() : nullptr;
            if (!list) return 1;
            // Insertion sort from the head: everything left of the cursor is in
            // order, so each event only has to pass the ones that go after it.
            for (POSITION cursor = list->GetHeadPosition(); cursor;) {
                POSITION at = cursor;
                list->GetNext(cursor);
                for (;;) {
                    POSITION before = at;
                    list->GetPrev(before);
                    if (!before) break;
                    CArticWrkEvnt* x = list->GetAt(at);
                    CArticWrkEvnt* y = list->GetAt(before);
                    if (!GoesBefore(x, y)) break;
                    // x and y change places and numbers: the numbers along the list stay.
                    list->SetAt(before, x);
                    list->SetAt(at, y);
                    // Example: (time 960, no. 5) followed by (time 480, no. 6) become (480, no. 5)
                    // then (960, no. 6). Each event's node and both records follow through
                    // ResetEvntPos.
                    x->SetPosEvnt(before);
                    y->SetPosEvnt(at);
                    ULONG xNo = x->GetEvntNo();
                    x->SetEvntNo(y->GetEvntNo());
                    y->SetEvntNo(xNo);
                    ResetEvntPos(x);
                    ResetEvntPos(y);
                    at = before;
                }
            }
        }
    }
    return 0;
}

// ---- Part assignment

int CArticWrk::DivWrkTrkList(CArticWrkTrkList* all, CArticWrkTrkList* normal, CArticWrkTrkList* drum10,
                             CArticWrkTrkList* drumOther) {
    // Tracks without a first block are skipped. That block's part mode decides normal or drum, and
    // drum tracks split by whether their number modulo 16 is kDrumTrkNo. Returns 1 when no track
    // was sorted.
    if (!all || !normal || !drum10 || !drumOther) return 1;
    int sorted = 0;
    for (POSITION p = all->GetHeadPosition(); p;) {
        CArticWrkTrk* trk = all->GetNext(p);
        CArticWrkBlk* first = trk ? trk->Get(0) : nullptr;
        if (!first) continue;
        if (first->GetPartMode() == 0)
            normal->AddTail(trk);
        else if (trk->GetTrkNo() % 16 == kDrumTrkNo)
            drum10->AddTail(trk);
        else
            drumOther->AddTail(trk);
        ++sorted;
    }
    return sorted ? 0 : 1;
}

int CArticWrk::NormalAssign(int count, CArticWrkTrkList* list, int skipDrum, int* used) {
    if (!list || !used) return 1;
    // k is the next number to give, so tracks are numbered from 0 in list order.
    ULONG k = 0;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkTrk* trk = list->GetNext(p);
        if (!trk) continue;
        // When drums exist, a number whose remainder by 16 is kDrumTrkNo is stepped over, which
        // leaves it for DrumAssign.
        ULONG index = k + ((skipDrum && k % 16 == kDrumTrkNo) ? 1 : 0);
        // Compared in 64 bits, so a count of 0 makes every index too large. On failure the dialog
        // names the number and 1 is returned, while tracks already numbered keep their new
        // numbers.
        if (int64_t(index) > int64_t(count) - 1) {
            CString detail;
            detail.Format("%s%u", kAssignDetail, unsigned(index));
            DispErrMsg(kNormalTitle, kNormalMessage, "NormalAssign", detail);
            return 1;
        }
        trk->SetTrkNo(index);
        used[index] = 1;
        k = index + 1;
    }
    return 0;
}

int CArticWrk::GetFreeDrumTrkNo(int count, int* used, ULONG* trkNo) {
    if (!used || !trkNo) return 1;
    // A drum number is kept only when the table has its slot: 26, or 10
    // with fewer than 11 parts, would mark past the end.
    if (*trkNo % 16 == kDrumTrkNo && int64_t(*trkNo) < count) return 0;
    // Otherwise the drum numbers kDrumTrkNo, kDrumTrkNo + 16 and so on below count are tried. This
    // loop leaves the marking to DrumAssign.
    for (ULONG n = kDrumTrkNo; int64_t(n) < count; n += 16) {
        if (!used[n]) {
            *trkNo = n;
            return 0;
        }
    }
    // With no drum number free, the lowest free slot of any kind is taken and marked here. Returns
    // 1 when all count slots are used.
    for (int n = 0; n < count; ++n) {
        if (!used[n]) {
            used[n] = 1;
            *trkNo = ULONG(n);
            return 0;
        }
    }
    return 1;
}

int CArticWrk::DrumAssign(int count, CArticWrkTrkList* list, int* used) {
    if (!list || !used) return 1;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkTrk* trk = list->GetNext(p);
        if (!trk) continue;
        ULONG trkNo = trk->GetTrkNo();
        if (GetFreeDrumTrkNo(count, used, &trkNo) != 0) {
            CString detail;
            detail.Format("%s%u", kAssignDetail, unsigned(trkNo));
            DispErrMsg(kDrumTitle, kDrumMessage, "DrumAssign", detail);
            return 1;
        }
        trk->SetTrkNo(trkNo);
        used[trkNo] = 1;
    }
    return 0;
}

int CArticWrk::AssignWrk() {
    if (!m_pTrkList || m_pTrkList->IsEmpty()) return 1;
    // m is the number of usable slots, the smaller of m_MaxPartNum and kMaxTrkCount. Having more
    // tracks than that, or no slots, fails at once.
    const int m = m_MaxPartNum < int(kMaxTrkCount) ? int(m_MaxPartNum) : int(kMaxTrkCount);
    if (m <= 0 || m_pTrkList->GetCount() > m) return 1;
    std::vector<int> used(size_t(m), 0);
    CArticWrkTrkList normal, drum10, drumOther;
    if (DivWrkTrkList(m_pTrkList, &normal, &drum10, &drumOther) != 0) return 1;
    // Normal tracks are numbered first so that drum tracks take what is left. Drum numbers are
    // skipped only when there are drum tracks.
    const int skipDrum = (!drum10.IsEmpty() || !drumOther.IsEmpty()) ? 1 : 0;
    if (NormalAssign(m, &normal, skipDrum, used.data()) != 0) return 1;
    if (skipDrum) {
        // A drum track already on a drum number below m keeps it. The others search as in
        // GetFreeDrumTrkNo.
        if (DrumAssign(m, &drum10, used.data()) != 0) return 1;
        if (DrumAssign(m, &drumOther, used.data()) != 0) return 1;
    }
    return 0;
}

// ---- Event-number table

int CArticWrk::GrownTableSize(int size, ULONG n) {
    // Returns size unchanged when slot n exists, and otherwise grows past n by an even step.
    // Example: size 2 and n 5 give 2 + (3 & ~1) + 2 = 6, so slot 5 exists. n 2 gives 4.
    if (int64_t(n) < size) return size;
    return int(ULONG(size) + ((n - ULONG(size)) & ~1u) + 2);
}

CArticWrkTrk* CArticWrk::FindTrk(POSITION pos) const {
    // Positions are only compared, never dereferenced, until found in this work's list, so a stale
    // or foreign node yields null.
    if (!pos || !m_pTrkList) return nullptr;
    for (POSITION p = m_pTrkList->GetHeadPosition(); p;) {
        POSITION at = p;
        CArticWrkTrk* t = m_pTrkList->GetNext(p);
        if (at == pos) return t;
    }
    return nullptr;
}

CArticWrkBlk* CArticWrk::FindBlk(CArticWrkTrk* trk, POSITION pos) const {
    const CArticWrkBlkList* blks = trk && pos ? trk->GetBlkList() : nullptr;
    if (!blks) return nullptr;
    for (POSITION p = blks->GetHeadPosition(); p;) {
        POSITION at = p;
        CArticWrkBlk* b = blks->GetNext(p);
        if (at == pos) return b;
    }
    return nullptr;
}

CArticWrkEvnt* CArticWrk::Resolve(const CArticPos* rec, CArticWrkTrk** trkOut) const {
    // A record resolves only while its track and block nodes are still in the lists. trkOut is
    // written once the block is found, even if no event is at the recorded node.
    if (!rec || !rec->GetEvnt()) return nullptr;
    CArticWrkTrk* trk = FindTrk(rec->GetTrk());
    CArticWrkBlk* blk = FindBlk(trk, rec->GetBlk());
    if (!blk) return nullptr;
    if (trkOut) *trkOut = trk;
    // The registered event normally sits where its record says; a stale
    // position is followed only after it was found in the block's list.
    CArticWrkEvnt* e = rec->GetWrkEvnt();
    if (e && e->GetPosEvnt() == rec->GetEvnt() && e->GetOwner() == blk) return e;
    // The slow path returns whatever event now sits at the recorded node, which may be a different
    // one from the event the record names.
    for (POSITION p = blk->GetHeadPos(); p;) {
        POSITION at = p;
        CArticWrkEvnt* x = blk->GetNext(p);
        if (at == rec->GetEvnt()) return x;
    }
    return nullptr;
}

int CArticWrk::GetEvnt(POSITION trkPos, POSITION blkPos, POSITION evntPos, CArticWrkEvnt** evnt) const {
    CArticWrkEvnt* e = GetEvnt(trkPos, blkPos, evntPos);
    if (e && evnt) *evnt = e;
    return e ? 1 : 0;
}

CArticWrkEvnt* CArticWrk::GetEvnt(POSITION trkPos, POSITION blkPos, POSITION evntPos) const {
    CArticPos rec(trkPos, blkPos, evntPos);
    return Resolve(&rec, nullptr);
}

int CArticWrk::SetEvntPos(CArticWrkEvnt* evnt) {
    if (!m_pEvntPosArray || !evnt) return 1;
    const ULONG n = evnt->GetEvntNo();
    // Numbers can come from a text dump: one far beyond any real event count
    // would only make the table exhaust memory, so it gets no record.
    if (n > kMaxEvntNo) return 1;
    POSITION trk = nullptr, blk = nullptr, pos = nullptr;
    // The record holds the event's current track, block and event nodes, and names the event
    // twice: as the event and as its reference.
    evnt->GetPos(&trk, &blk, &pos);
    auto* rec = new (std::nothrow) CArticPos(trk, blk, pos, evnt, evnt);
    if (!rec) return 1;
    CArticWrkEdits::Count();
    if (int64_t(n) >= m_pEvntPosArray->GetSize()) m_pEvntPosArray->SetSize(GrownTableSize(m_pEvntPosArray->GetSize(), n));
    // A free slot takes the record. m_HighEvntNo follows the highest number placed, which is where
    // GetFreeEvntNo starts looking.
    if (!m_pEvntPosArray->GetAt(int(n))) {
        m_pEvntPosArray->SetAt(int(n), rec);
        CountRecord(evnt, +1);
        if (n > m_HighEvntNo) m_HighEvntNo = n;
        return 0;
    }
    if (m_ChangeEvntNo) {
        // Example: size 4, slots 0 to 3 full, m_HighEvntNo 3, and an event numbered 2 with
        // m_ChangeEvntNo set. Slot 2 is taken, GetFreeEvntNo finds nothing above 3 and gives 4,
        // the table grows to 6, and the event becomes number 4.
        ULONG k = GetFreeEvntNo(n);
        if (k != n) {
            if (k > kMaxEvntNo) {
                delete rec;
                return 1;
            }
            if (int64_t(k) >= m_pEvntPosArray->GetSize())
                m_pEvntPosArray->SetSize(GrownTableSize(m_pEvntPosArray->GetSize(), k));
            if (!m_pEvntPosArray->GetAt(int(k))) {
                evnt->SetEvntNo(k);
                m_pEvntPosArray->SetAt(int(k), rec);
                CountRecord(evnt, +1);
                if (k > m_HighEvntNo) m_HighEvntNo = k;
                return 0;
            }
        }
    }
    // A duplicate number without renumbering, or a renumbering that found no usable slot, shows
    // the error and frees the record.
    CString detail;
    detail.Format("%s%u", kEvntNoLabel, unsigned(n));
    evnt->DispErrMsg(kSetPosTitle, kSetPosMessage, kSetPosMethod, detail);
    delete rec;
    return 1;
}

int CArticWrk::ResetEvntPos(CArticWrkEvnt* evnt) {
    // Rebinds the record under the event's number to this event and its current nodes. A number
    // past the table shows the error, while an empty slot just returns 1.
    if (!m_pEvntPosArray || !evnt) return 1;
    const ULONG n = evnt->GetEvntNo();
    if (int64_t(n) >= m_pEvntPosArray->GetSize()) {
        CString detail;
        detail.Format("%s%u    %s%d", kEvntNoLabel, unsigned(n), kTableSizeLabel, m_pEvntPosArray->GetSize());
        evnt->DispErrMsg(kResetPosTitle, kResetPosMessage, kResetPosMethod, detail);
        return 1;
    }
    CArticPos* rec = m_pEvntPosArray->GetAt(int(n));
    if (!rec) return 1;
    POSITION trk = nullptr, blk = nullptr, pos = nullptr;
    evnt->GetPos(&trk, &blk, &pos);
    rec->Set(trk, blk, pos);
    // When the slot named another event, the registered counts move from that event to this one.
    if (rec->GetWrkEvnt() != evnt) {
        CountRecord(rec->GetWrkEvnt(), -1);
        CountRecord(evnt, +1);
    }
    rec->SetWrkEvnt(evnt);
    rec->SetRefWrkEvnt(evnt);
    return 0;
}

int CArticWrk::ResetEvntPos(ULONG evntNo) {
    // Numbers from 0x80000000 up are refused so that the int index stays non-negative. The record
    // stays in its slot with every field null, so the slot counts as taken but holds no event.
    CArticPos* rec = m_pEvntPosArray && evntNo < 0x80000000u ? m_pEvntPosArray->GetAt(int(evntNo)) : nullptr;
    if (!rec) return 1;
    CountRecord(rec->GetWrkEvnt(), -1);
    rec->Set(nullptr, nullptr, nullptr, nullptr, nullptr);
    return 0;
}

int CArticWrk::ResetAllEvntPos() {
    // Drops the records that name no track and no block, which are events held only by the table,
    // and deletes those events. m_HighEvntNo ends on the highest slot kept.
    if (!m_pEvntPosArray) return 1;
    CArticWrkEdits::Count();
    m_HighEvntNo = 0;
    std::vector<CArticWrkEvnt*> freeEvnts;
    for (int i = 0; i < m_pEvntPosArray->GetSize(); ++i) {
        CArticPos* rec = m_pEvntPosArray->GetAt(i);
        if (!rec) continue;
        // A record with a track or block node still has a place in the lists and is kept.
        if (rec->GetTrk() || rec->GetBlk()) {
            m_HighEvntNo = ULONG(i);
            continue;
        }
        m_pEvntPosArray->SetAt(i, nullptr);
        CountRecord(rec->GetWrkEvnt(), -1);
        if (rec->GetWrkEvnt()) freeEvnts.push_back(rec->GetWrkEvnt());
        delete rec;
    }
    // The events are deleted after the pass, once their records are gone from the table.
    for (CArticWrkEvnt* e : freeEvnts) delete e;
    return 0;
}

int CArticWrk::GetEvntPos(ULONG evntNo, CArticWrkEvnt** evnt, CArticWrkEvnt** refEvnt) const {
    CArticPos* rec = m_pEvntPosArray && evntNo < 0x80000000u ? m_pEvntPosArray->GetAt(int(evntNo)) : nullptr;
    if (!rec) return 1;
    if (evnt) *evnt = rec->GetWrkEvnt();
    if (refEvnt) *refEvnt = rec->GetRefWrkEvnt();
    return 0;
}

int CArticWrk::GetEvntPos(ULONG evntNo, CArticWrkEvnt** evnt) const { return GetEvntPos(evntNo, evnt, nullptr); }

int CArticWrk::GetEvntPos(CArticWrkEvnt* evnt, CArticPos** record) const {
    // Only an event counted in m_Registered is looked up, by its own number.
    if (!evnt || !IsEvntPos(evnt)) return 1;
    CArticPos* rec = m_pEvntPosArray->GetAt(int(evnt->GetEvntNo()));
    if (!rec) return 1;
    if (record) *record = rec;
    return 0;
}

int CArticWrk::IsEvntPos(const CArticWrkEvnt* evnt) const {
    // Compares addresses only: the event may have been destroyed.
    if (!m_pEvntPosArray || !evnt) return 0;
    return m_Registered.Get(evnt) > 0 ? 1 : 0;
}

void CArticWrk::CountRecord(const CArticWrkEvnt* evnt, int change) {
    // m_Registered counts, by address, how many records name each event. The counts are not kept
    // while m_Dropping is set.
    if (!m_Dropping) m_Registered.Add(evnt, change);
}

int CArticWrk::DeleteEvntPos(CArticWrkEvnt* evnt) {
    if (!m_pEvntPosArray || !evnt) return 1;
    const ULONG n = evnt->GetEvntNo();
    CArticPos* rec = n < 0x80000000u ? m_pEvntPosArray->GetAt(int(n)) : nullptr;
    // The entry of another event with the same number is not this event's to delete.
    if (!rec || rec->GetWrkEvnt() != evnt) return 1;
    CArticWrkEdits::Count();
    m_pEvntPosArray->SetAt(int(n), nullptr);
    CountRecord(evnt, -1);
    delete rec;
    return 0;
}

int CArticWrk::DeleteEvnt(CArticWrkEvnt* evnt) {
    // The block that really holds the event is found by a full walk, and the event's owner is set
    // to it. Then the record and the event are deleted, and the result ORs both return codes.
    if (!evnt) return 1;
    CArticWrkBlk* home = nullptr;
    ForEachEvnt([&](CArticWrkTrk*, CArticWrkBlk* blk, POSITION, CArticWrkEvnt* e) {
        if (e != evnt) return false;
        home = blk;
        return true;
    });
    if (!home) return 1;
    if (evnt->GetOwner() != home) evnt->SetOwner(home);
    int rc = DeleteEvntPos(evnt);
    return rc | CArticWrkUtil::DelEvnt(evnt);
}

int CArticWrk::GetEvntInEvntPosArray(ULONG evntNo, CArticWrkEvnt** evnt) const {
    CArticWrkEvnt* e = GetEvntInEvntPosArray(evntNo, 1);
    if (e && evnt) *evnt = e;
    return e ? 1 : 0;
}

CArticWrkEvnt* CArticWrk::GetEvntInEvntPosArray(ULONG evntNo, int resolvedOnly) const {
    // While the index built for the note queries holds (the rule run walks
    // the table once per rule set), the slots resolve from it. Lookups build
    // it only after as many of them at one edit count as half the table:
    // short walks between edits must not rebuild it for every step.
    if (resolvedOnly) {
        const uint64_t now = CArticWrkEdits::Now();
        if (m_NoteIndexAt.Holds(now)) return Indexed(evntNo);
        if (m_pEvntPosArray) {
            // The lookup count restarts whenever the edit count has moved. Example: with 2000
            // slots, the index is built on the 1017th lookup at one edit count.
            if (!m_LookupAt.Holds(now)) {
                m_LookupAt.Take(now);
                m_Lookups = 0;
            }
            if (++m_Lookups > 16 + m_pEvntPosArray->GetSize() / 2) {
                BuildNoteIndex();
                m_NoteIndexAt.Take(now);
            }
        }
    }
    return Slot(evntNo, resolvedOnly);
}

CArticWrkEvnt* CArticWrk::Slot(ULONG evntNo, int resolvedOnly) const {
    // When the index holds, a resolved-only lookup reads it. Otherwise the record is resolved, and
    // a lookup that allows unresolved slots falls back to the event the record names, such as one
    // held only by the table.
    if (resolvedOnly && m_NoteIndexAt.Holds(CArticWrkEdits::Now())) return Indexed(evntNo);
    CArticPos* rec = m_pEvntPosArray && evntNo < 0x80000000u ? m_pEvntPosArray->GetAt(int(evntNo)) : nullptr;
    if (!rec) return nullptr;
    CArticWrkEvnt* e = Resolve(rec, nullptr);
    if (!e && !resolvedOnly) e = rec->GetWrkEvnt();
    return e;
}

CArticWrkEvnt* CArticWrk::Indexed(ULONG evntNo, bool* selected) const {
    // In check builds, each indexed answer is compared with a fresh resolve and with its track's
    // selection.
    CArticWrkEvnt* e = evntNo < m_Resolved.size() ? m_Resolved[evntNo] : nullptr;
    const bool sel = e && m_ResolvedSel[evntNo];
    if constexpr (cachecheck::kOn) {
        CArticWrkTrk* trk = nullptr;
        CArticPos* rec = m_pEvntPosArray && evntNo < 0x80000000u ? m_pEvntPosArray->GetAt(int(evntNo)) : nullptr;
        CArticWrkEvnt* walked = Resolve(rec, &trk);
        cachecheck::Expect(walked == e && (!e || sel == (trk->GetSelTrk() != 0)),
                           "GetEvntInEvntPosArray (resolved slots of the note index)");
    }
    if (selected) *selected = sel;
    return e;
}

CArticWrkEvnt* CArticWrk::SlotByWalk(ULONG evntNo) const {
    CArticPos* rec = m_pEvntPosArray && evntNo < 0x80000000u ? m_pEvntPosArray->GetAt(int(evntNo)) : nullptr;
    return Resolve(rec, nullptr);
}

CArticWrkEvnt* CArticWrk::GetEvntByNo(ULONG evntNo) const {
    // Walks the events themselves, not the table, and returns the first event carrying the number.
    CArticWrkEvnt* found = nullptr;
    ForEachEvnt([&](CArticWrkTrk*, CArticWrkBlk*, POSITION, CArticWrkEvnt* e) {
        if (e->GetEvntNo() != evntNo) return false;
        found = e;
        return true;
    });
    return found;
}

CArticWrkEvnt* CArticWrk::GetEvntBySeqNo(ULONG evntNo) const {
    // Returns the first event whose merged event carries the number.
    CArticWrkEvnt* found = nullptr;
    ForEachEvnt([&](CArticWrkTrk*, CArticWrkBlk*, POSITION, CArticWrkEvnt* e) {
        if (!e->GetSeqWrkEvnt() || e->GetSeqWrkEvnt()->GetEvntNo() != evntNo) return false;
        found = e;
        return true;
    });
    return found;
}

ULONG CArticWrk::GetFreeEvntNo() const {
    // Only slots above m_HighEvntNo are searched. If none is free, the result is the table size,
    // one past the end, which SetEvntPos grows to cover.
    if (!m_pEvntPosArray) return 0;
    for (int i = int(m_HighEvntNo) + 1; i < m_pEvntPosArray->GetSize(); ++i)
        if (!m_pEvntPosArray->GetAt(i)) return ULONG(i);
    return ULONG(m_pEvntPosArray->GetSize());
}

ULONG CArticWrk::GetFreeEvntNo(ULONG n) const {
    // Returns n itself when it is past the table or its slot is empty, and otherwise the first
    // free number above m_HighEvntNo.
    if (!m_pEvntPosArray || int64_t(n) >= m_pEvntPosArray->GetSize() || !m_pEvntPosArray->GetAt(int(n))) return n;
    return GetFreeEvntNo();
}

void CArticWrk::ClearEvntPosArray(int deleteFree) {
    // With deleteFree, events held only by the table (records without track or block) are deleted
    // after their records. Without it, only the records go. The table ends with size 0 and no
    // counts.
    if (!m_pEvntPosArray) return;
    CArticWrkEdits::Count();
    std::vector<CArticWrkEvnt*> freeEvnts;
    for (int i = 0; i < m_pEvntPosArray->GetSize(); ++i) {
        CArticPos* rec = m_pEvntPosArray->GetAt(i);
        if (!rec) continue;
        if (deleteFree && !rec->GetTrk() && !rec->GetBlk() && rec->GetWrkEvnt())
            freeEvnts.push_back(rec->GetWrkEvnt());
        m_pEvntPosArray->SetAt(i, nullptr);
        delete rec;
    }
    m_Registered.Clear();
    m_pEvntPosArray->SetSize(0);
    m_HighEvntNo = 0;
    for (CArticWrkEvnt* e : freeEvnts) delete e;
}

void CArticWrk::DeleteEvntPosArray() {
    ClearEvntPosArray(1);
    delete m_pEvntPosArray;
    m_pEvntPosArray = nullptr;
}

int CArticWrk::MakeWrkEvntList(CArticWrkEvntList* list, int copy) {
    // Returns 1 without tracks. With copy, each track builds its own copies into list. Without it,
    // the events themselves go in, merged by time.
    if (!list || !m_pTrkList || m_pTrkList->IsEmpty()) return 1;
    // The events themselves go in as each track and block would put them,
    // through one insertion that remembers where the last event went.
    CArticWrkTimeOrderedInsert merge(list);
    for (POSITION p = m_pTrkList->GetHeadPosition(); p;) {
        CArticWrkTrk* trk = m_pTrkList->GetNext(p);
        if (!trk) continue;
        if (copy) {
            int rc = trk->MakeWrkEvntList(list, copy);
            if (rc != 0) return rc;
            continue;
        }
        const CArticWrkBlkList* blks = trk->GetBlkList();
        // Without copy, a track with no blocks or a block with no event list fails the whole build
        // with 1.
        if (!blks || blks->IsEmpty()) return 1;
        for (POSITION b = blks->GetHeadPosition(); b;) {
            CArticWrkBlk* blk = blks->GetNext(b);
            const CArticWrkEvntList* evnts = blk ? blk->GetEvntList() : nullptr;
            if (!blk) continue;
            if (!evnts) return 1;
            for (POSITION e = evnts->GetHeadPosition(); e;) {
                CArticWrkEvnt* evnt = evnts->GetNext(e);
                if (evnt && !merge.Insert(evnt)) return 1;
            }
        }
    }
    // Events held only by the table are appended at the tail in slot order, and are copied when
    // copy is set.
    if (!m_pEvntPosArray) return 0;
    for (int i = 0; i < m_pEvntPosArray->GetSize(); ++i) {
        CArticPos* rec = m_pEvntPosArray->GetAt(i);
        if (!rec || !rec->GetWrkEvnt() || rec->GetTrk() || rec->GetBlk()) continue;
        CArticWrkEvnt* e = rec->GetWrkEvnt();
        if (copy) {
            auto* c = new (std::nothrow) CArticWrkEvnt(nullptr, e->GetEvntNo());
            if (!c) return 1;
            *c = *e;
            e = c;
        }
        list->AddTail(e);
    }
    return 0;
}

int CArticWrk::RemakeEvntPosArray(CArticWrkEvntList* list) {
    if (!m_pEvntPosArray || !list) return 1;
    // Records go, but events held only by the table are kept because they are in list. Numbers are
    // then given from 0 in list order and registered again.
    ClearEvntPosArray(0);
    m_pEvntPosArray->SetSize(2);
    ULONG n = 0;
    for (POSITION p = list->GetHeadPosition(); p;) {
        CArticWrkEvnt* e = list->GetNext(p);
        if (!e) continue;
        e->SetEvntNo(n++);
        SetEvntPos(e);
    }
    // Returns 1 for an empty list.
    return n ? 0 : 1;
}

int CArticWrk::Renumber() {
    // The scratch list holds the events themselves, so it is emptied before it is deleted and the
    // events survive.
    auto* scratch = new (std::nothrow) CArticWrkEvntList(10);
    if (!scratch) return 1;
    int rc = MakeWrkEvntList(scratch, 0);
    if (rc == 0) rc = RemakeEvntPosArray(scratch);
    scratch->RemoveAll();
    delete scratch;
    return rc;
}

bool CArticWrk::NumberedAsRenumberWould() const {
    // The list Renumber numbers; making it (without copies) changes nothing.
    CArticWrkEvntList order(10);
    // True only when the build succeeds, event n of the list carries number n and slot n names it,
    // and each slot past the list is empty. Example: three events numbered 0, 1, 2 in a table of
    // size 4 pass when slot 3 is empty and fail if it holds any record.
    bool same = const_cast<CArticWrk*>(this)->MakeWrkEvntList(&order, 0) == 0 && m_pEvntPosArray;
    int n = 0;
    for (POSITION p = order.GetHeadPosition(); p && same; ++n) {
        CArticWrkEvnt* e = order.GetNext(p);
        const CArticPos* rec = n < m_pEvntPosArray->GetSize() ? m_pEvntPosArray->GetAt(n) : nullptr;
        same = e && e->GetEvntNo() == ULONG(n) && rec && rec->GetWrkEvnt() == e;
    }
    for (int i = n; same && i < m_pEvntPosArray->GetSize(); ++i) same = !m_pEvntPosArray->GetAt(i);
    order.RemoveAll();
    return same;
}

// ---- Navigation

CArticWrkEvnt* CArticWrk::Visit(LONG n, bool selectedOnly, int notes) const {
    CArticWrkEvnt* e = nullptr;
    // A current index answers. Otherwise the slot is resolved and its track's selection is read
    // directly. An unresolved slot, an unselected track when asked, or a failed note filter gives
    // null.
    if (m_NoteIndexAt.Holds(CArticWrkEdits::Now())) {
        // The slot as the index resolved it, with its track's selection.
        bool sel = false;
        e = Indexed(ULONG(n), &sel);
        if (!e || (selectedOnly && !sel)) return nullptr;
    } else {
        CArticWrkTrk* trk = nullptr;
        e = Resolve(m_pEvntPosArray->GetAt(n), &trk);
        if (!e) return nullptr;
        if (selectedOnly && !trk->GetSelTrk()) return nullptr;
    }
    if (notes && !wrkutil::IsNoteNibble(e)) return nullptr;
    return e;
}

template <class F>
void CArticWrk::WalkSlots(int64_t from, int dir, bool selectedOnly, int notes, F f) const {
    if (!m_pEvntPosArray) return;
    // A start out of range visits nothing, and f returning true ends the walk.
    for (int64_t i = from; i >= 0 && i < m_pEvntPosArray->GetSize(); i += dir) {
        CArticWrkEvnt* e = Visit(LONG(i), selectedOnly, notes);
        if (e && f(e)) return;
    }
}

int CArticWrk::WalkCount(int64_t from, int dir, bool selectedOnly, int count, int notes,
                         CArticWrkEvnt** found) const {
    if (count <= 0) return 0;
    CArticWrkEvnt* hit = nullptr;
    int seen = 0;
    WalkSlots(from, dir, selectedOnly, notes, [&](CArticWrkEvnt* e) {
        // Example: count 3 returns the third matching event in walk order, and 1 is returned only
        // when it exists.
        if (++seen < count) return false;
        hit = e;
        return true;
    });
    if (!hit) return 0;
    if (found) *found = hit;
    return 1;
}

int CArticWrk::WalkList(int64_t from, int dir, bool selectedOnly, int count, int notes,
                        CArticWrkEvntList* list) const {
    if (count <= 0 || !list) return 1;
    int appended = 0;
    WalkSlots(from, dir, selectedOnly, notes, [&](CArticWrkEvnt* e) {
        list->AddTail(e);
        // Up to count events are appended. 0 is returned only when count were found, and a shorter
        // list stays filled.
        return ++appended >= count;
    });
    return appended >= count ? 0 : 1;
}

// Each walk starts one slot past n in its direction. GetNext and GetPrev look at all tracks, while
// the Wrk forms look only at selected ones. Each comes as five overloads: with a count, a single
// step, into a list, and the two pointer results.
#define VX_NUMBER_WALK(Name, dir, selectedOnly)                                                     \
    int CArticWrk::Name(ULONG n, int count, int notes, CArticWrkEvnt** evnt) const {                \
        return WalkCount(int64_t(n) + dir, dir, selectedOnly, count, notes, evnt);                                  \
    }                                                                                                \
    int CArticWrk::Name(ULONG n, int notes, CArticWrkEvnt** evnt) const {                           \
        return WalkCount(int64_t(n) + dir, dir, selectedOnly, 1, notes, evnt);                                      \
    }                                                                                                \
    int CArticWrk::Name(ULONG n, int count, int notes, CArticWrkEvntList* list) const {             \
        return WalkList(int64_t(n) + dir, dir, selectedOnly, count, notes, list);                                   \
    }                                                                                                \
    CArticWrkEvnt* CArticWrk::Name(ULONG n, int count, int notes) const {                           \
        CArticWrkEvnt* e = nullptr;                                                                  \
        WalkCount(int64_t(n) + dir, dir, selectedOnly, count, notes, &e);                                           \
        return e;                                                                                    \
    }                                                                                                \
    CArticWrkEvnt* CArticWrk::Name(ULONG n, int notes) const {                                      \
        CArticWrkEvnt* e = nullptr;                                                                  \
        WalkCount(int64_t(n) + dir, dir, selectedOnly, 1, notes, &e);                                               \
        return e;                                                                                    \
    }

VX_NUMBER_WALK(GetNextEvntInEvntPosArray, +1, false)
VX_NUMBER_WALK(GetPrevEvntInEvntPosArray, -1, false)
VX_NUMBER_WALK(GetWrkNextEvntInEvntPosArray, +1, true)
VX_NUMBER_WALK(GetWrkPrevEvntInEvntPosArray, -1, true)
#undef VX_NUMBER_WALK

CArticWrkEvnt* CArticWrk::GetFirstEvntInEvntPosArray(int notes) const {
    // Returns the first resolved event of a selected track in number order. The count-and-list
    // forms below look at all tracks.
    CArticWrkEvnt* hit = nullptr;
    WalkSlots(0, +1, true, notes, [&](CArticWrkEvnt* e) { return (hit = e) != nullptr; });
    return hit;
}

CArticWrkEvnt* CArticWrk::GetLastEvntInEvntPosArray(int notes) const {
    if (!m_pEvntPosArray) return nullptr;
    CArticWrkEvnt* hit = nullptr;
    WalkSlots(m_pEvntPosArray->GetSize() - 1, -1, true, notes, [&](CArticWrkEvnt* e) { return (hit = e) != nullptr; });
    return hit;
}

int CArticWrk::GetFirstEvntInEvntPosArray(int count, int notes, CArticWrkEvntList* list) const {
    return WalkList(0, +1, false, count, notes, list);
}

int CArticWrk::GetLastEvntInEvntPosArray(int count, int notes, CArticWrkEvntList* list) const {
    if (!m_pEvntPosArray) return 1;
    return WalkList(m_pEvntPosArray->GetSize() - 1, -1, false, count, notes, list);
}

CArticWrkEvnt* CArticWrk::FirstInBar(int dir, ULONG bar, int notes) const {
    if (!m_pEvntPosArray) return nullptr;
    CArticWrkEvnt* hit = nullptr;
    // Walks from one end of the table over selected tracks and stops at the first event in the
    // bar. An event already past the bar in the walk direction ends the search, so a match beyond
    // it is not found.
    int64_t start = dir > 0 ? 0 : m_pEvntPosArray->GetSize() - 1;
    WalkSlots(start, dir, true, notes, [&](CArticWrkEvnt* e) {
        ULONG meas = 0, beat = 0, tick = 0;
        e->GetMeas(&meas, &beat, &tick);
        if (meas == bar) {
            hit = e;
            return true;
        }
        return dir > 0 ? meas > bar : meas < bar;  // past the bar: stop
    });
    return hit;
}

CArticWrkEvnt* CArticWrk::GetFirstEvntInEvntPosArray(INT64 time, int notes) const {
    return FirstInBar(+1, BarOf(time), notes);
}

CArticWrkEvnt* CArticWrk::GetLastEvntInEvntPosArray(INT64 time, int notes) const {
    return FirstInBar(-1, BarOf(time), notes);
}

CArticWrkEvnt* CArticWrk::GetFirstEvntInEvntPosArray(const CArticWrkEvnt* evnt, int notes) const {
    if (!evnt) return nullptr;
    ULONG meas = 0, beat = 0, tick = 0;
    evnt->GetMeas(&meas, &beat, &tick);
    return FirstInBar(+1, meas, notes);
}

CArticWrkEvnt* CArticWrk::GetLastEvntInEvntPosArray(const CArticWrkEvnt* evnt, int notes) const {
    if (!evnt) return nullptr;
    ULONG meas = 0, beat = 0, tick = 0;
    evnt->GetMeas(&meas, &beat, &tick);
    return FirstInBar(-1, meas, notes);
}

CArticWrkEvnt* CArticWrk::FirstInWindow(int dir, INT64 time, INT64 margin, int notes) const {
    if (!m_pEvntPosArray) return nullptr;
    // The window is the bar holding time, from its first tick to the tick before the next bar,
    // with each end moved back by margin when it is at least margin. Example on the default grid:
    // time 2000 is in bar 2, 1920 to 3839, which becomes 1820 to 3739 with margin 100. Without a
    // measure block both ends stay 0.
    const ULONG bar = BarOf(time);
    INT64 start = 0, end = 0;
    GetEvntTime(bar, 1, 0, &start);
    GetEvntTime(bar + 1, 1, 0, &end);
    if (end > 0) end -= 1;
    if (start >= margin) start -= margin;
    if (end >= margin) end -= margin;
    CArticWrkEvnt* hit = nullptr;
    int64_t from = dir > 0 ? 0 : m_pEvntPosArray->GetSize() - 1;
    WalkSlots(from, dir, true, notes, [&](CArticWrkEvnt* e) {
        const INT64 t = e->GetTime();
        if (t >= start && t <= end) {
            hit = e;
            return true;
        }
        // Passing the window in the walk direction ends the search.
        return dir > 0 ? t > end : t < start;
    });
    return hit;
}

CArticWrkEvnt* CArticWrk::GetFirstEvntInEvntPosArray(INT64 time, INT64 margin, int notes) const {
    return FirstInWindow(+1, time, margin, notes);
}

CArticWrkEvnt* CArticWrk::GetLastEvntInEvntPosArray(INT64 time, INT64 margin, int notes) const {
    return FirstInWindow(-1, time, margin, notes);
}

int CArticWrk::GetSameMeasWrkEvntInEvntPosArray(ULONG meas, int notes, CArticWrkEvntList* list) const {
    if (!list) return 1;
    int appended = 0;
    WalkSlots(0, +1, true, notes, [&](CArticWrkEvnt* e) {
        ULONG m = 0, b = 0, t = 0;
        e->GetMeas(&m, &b, &t);
        // An event of a later bar ends the walk. Returns 1 when nothing matched.
        if (m > meas) return true;
        if (m == meas) {
            list->AddTail(e);
            ++appended;
        }
        return false;
    });
    return appended ? 0 : 1;
}

bool CArticWrk::NoteIndexReady() const {
    const uint64_t now = CArticWrkEdits::Now();
    if (m_NoteIndexAt.Holds(now)) return true;
    // Edited since the last query: answer this one by walking, and index only
    // when the next query finds the data unchanged (the rule run asks many
    // times over one state; the expression phases edit between their queries).
    const bool still = m_NoteQueryAt.Holds(now);
    // Example: after an edit, the first query returns false and the caller walks. A second query
    // at the same edit count builds the index.
    m_NoteQueryAt.Take(now);
    if (!still || !m_pEvntPosArray) return false;
    BuildNoteIndex();
    m_NoteIndexAt.Take(now);
    return true;
}

void CArticWrk::BuildNoteIndex() const {
    // One pass over the table resolves each slot. m_Resolved and m_ResolvedSel hold each slot's
    // event and track selection, and m_ResolvedSlots lists the resolved slots. m_Bends and m_Ccs
    // (by controller number, GetPost1) list (slot, event) pairs in slot order. m_NoteTimes holds
    // the notes of selected tracks, and m_NumberedNotes the note-ons flagged by their own
    // GetSelTrk. Each list gets a flag telling whether its times never fall, and m_NumbersAgree
    // tells whether each event carries its slot's number.
    m_NoteTimes.clear();
    m_NumberedNotes.clear();
    m_NumberedNotesInTimeOrder = true;
    m_Bends.clear();
    m_BendsInTimeOrder = true;
    m_NumbersAgree = true;
    m_Ccs.assign(256, {});
    m_CcsInTimeOrder.assign(256, true);
    m_Resolved.assign(size_t(m_pEvntPosArray->GetSize()), nullptr);
    m_ResolvedSel.assign(size_t(m_pEvntPosArray->GetSize()), false);
    m_ResolvedSlots.clear();
    m_SlotsInTimeOrder = true;
    for (int i = 0; i < m_pEvntPosArray->GetSize(); ++i) {
        CArticWrkTrk* trk = nullptr;
        CArticWrkEvnt* e = Resolve(m_pEvntPosArray->GetAt(i), &trk);
        if (!e) continue;
        // The order flags compare only with the previous entry, and a single fall clears them for
        // the whole build.
        if (!m_ResolvedSlots.empty() && e->GetTime() < m_Resolved[size_t(m_ResolvedSlots.back())]->GetTime())
            m_SlotsInTimeOrder = false;
        m_ResolvedSlots.push_back(LONG(i));
        m_Resolved[size_t(i)] = e;
        m_ResolvedSel[size_t(i)] = trk->GetSelTrk() != 0;
        if (e->GetEvntNo() != ULONG(i)) m_NumbersAgree = false;
        if (e->GetStatus() == midi::kPitchBend) {
            if (!m_Bends.empty() && e->GetTime() < m_Bends.back().second->GetTime()) m_BendsInTimeOrder = false;
            m_Bends.emplace_back(LONG(i), e);
        }
        if (e->GetStatus() == midi::kControlChange) {
            auto& ccs = m_Ccs[e->GetPost1()];
            if (!ccs.empty() && e->GetTime() < ccs.back().second->GetTime()) m_CcsInTimeOrder[e->GetPost1()] = false;
            ccs.emplace_back(LONG(i), e);
        }
        if (trk->GetSelTrk() && wrkutil::IsNoteNibble(e)) m_NoteTimes.push_back({e->GetTime(), LONG(i)});
        // This filter uses the event's own selection flag and compares the whole status with
        // kNoteOn. m_NoteTimes, by contrast, uses the track's selection and wrkutil::IsNoteNibble.
        if (!e->GetSelTrk() || e->GetStatus() != midi::kNoteOn) continue;
        const INT64 end = e->GetTime() + e->GetGateTime();
        if (m_NumberedNotes.empty()) {
            m_NumberedNotes.push_back({LONG(i), e, e->GetTime(), end});
            continue;
        }
        const NumberedNote& last = m_NumberedNotes.back();
        if (e->GetTime() < last.time) m_NumberedNotesInTimeOrder = false;
        // lastEnd is the latest end among this entry and all earlier ones. Example: (0, gate 960)
        // then (480, gate 240) give 960 and max(720, 960) = 960.
        m_NumberedNotes.push_back({LONG(i), e, e->GetTime(), std::max(end, last.lastEnd)});
    }
    // The sort is stable, so equal times keep slot order.
    std::stable_sort(m_NoteTimes.begin(), m_NoteTimes.end(),
                     [](const NoteTime& a, const NoteTime& b) { return a.time < b.time; });
    // m_SelectedNoteFrom[n] is the place in m_NumberedNotes of the first entry at slot n or above,
    // with one extra entry for n equal to the table size. Example: entries at slots 2, 5, 9 give 0
    // for n 0 to 2, 1 for 3 to 5, 2 for 6 to 9, and 3 after that.
    m_SelectedNoteFrom.resize(m_Resolved.size() + 1);
    size_t at = 0;
    for (size_t n = 0; n < m_SelectedNoteFrom.size(); ++n) {
        while (at < m_NumberedNotes.size() && size_t(m_NumberedNotes[at].no) < n) ++at;
        m_SelectedNoteFrom[n] = uint32_t(at);
    }
}

const std::vector<CArticWrk::NumberedNote>* CArticWrk::GetNotesInTimeOrder() const {
    // Null means the caller must walk: the index is not usable, or the times fall somewhere along
    // the numbers.
    if (!NoteIndexReady() || !m_NumberedNotesInTimeOrder) return nullptr;
    if constexpr (cachecheck::kOn) CheckNumberedNotes();
    return &m_NumberedNotes;
}

template <class F>
void CArticWrk::WalkTable(int64_t from, int dir, F f) const {
    if (!m_pEvntPosArray) return;
    const int64_t size = m_pEvntPosArray->GetSize();
    // The start is clamped to the last slot, and f is also told whether the event's track is
    // selected.
    for (int64_t i = std::min(from, size - 1); i >= 0 && i < size; i += dir) {
        CArticWrkTrk* trk = nullptr;
        CArticWrkEvnt* e = Resolve(m_pEvntPosArray->GetAt(int(i)), &trk);
        if (e && f(e, trk->GetSelTrk() != 0)) return;
    }
}

void CArticWrk::CheckNumberedNotes() const {
    static thread_local unsigned s_numberedChecks = 0;
    // Sampled like the other checks: the walk rebuilds the list and compares it entry by entry.
    if (!cachecheck::Due(s_numberedChecks, TableLength())) return;
    // Every listed note with its number, time and the latest end so far, and
    // whether the times never fall along the numbers.
    size_t k = 0;
    bool same = true, inOrder = true;
    INT64 lastEnd = 0;
    WalkTable(0, +1, [&](CArticWrkEvnt* e, bool) {
        if (!e->GetSelTrk() || e->GetStatus() != midi::kNoteOn) return false;
        const INT64 end = e->GetTime() + e->GetGateTime();
        if (k > 0 && e->GetTime() < m_NumberedNotes[k - 1].time) inOrder = false;
        lastEnd = k > 0 ? std::max(end, lastEnd) : end;
        same = k < m_NumberedNotes.size() && m_NumberedNotes[k].no == LONG(e->GetEvntNo()) &&
               m_NumberedNotes[k].evnt == e && m_NumberedNotes[k].time == e->GetTime() &&
               m_NumberedNotes[k].lastEnd == lastEnd;
        ++k;
        return !same;
    });
    cachecheck::Expect(same && k == m_NumberedNotes.size() && inOrder == m_NumberedNotesInTimeOrder,
                       "GetNotesInTimeOrder (notes by number in the note index)");
}

bool CArticWrk::GetPrevNoteEnd(ULONG n, INT64 start, bool* found, INT64* lastEnd) const {
    // False tells the caller to walk. Example: entries at slots 1, 3, 6 with times 0, 480, 960 and
    // lastEnd 960, 960, 1200. For n 6 and start 900, both entries below slot 6 start earlier, so
    // found is set and lastEnd is 960.
    if (!NoteIndexReady() || !m_NumberedNotesInTimeOrder) return false;
    const auto below = m_NumberedNotes.begin() + std::ptrdiff_t(SelectedNoteFrom(int64_t(n)));
    // Times rise along the numbers: those that start before `start` lead the list.
    const auto before = std::lower_bound(m_NumberedNotes.begin(), below, start,
                                         [](const NumberedNote& x, INT64 t) { return x.time < t; });
    *found = before != m_NumberedNotes.begin();
    if (*found) *lastEnd = std::prev(before)->lastEnd;
    static thread_local unsigned s_prevNoteEndChecks = 0;
    if (cachecheck::kOn && cachecheck::Due(s_prevNoteEndChecks, n)) {
        bool walkedFound = false;
        INT64 walkedEnd = 0;
        WalkTable(int64_t(n) - 1, -1, [&](CArticWrkEvnt* e, bool) {
            if (!e->GetSelTrk() || e->GetStatus() != midi::kNoteOn || e->GetTime() >= start) return false;
            const INT64 end = e->GetTime() + e->GetGateTime();
            walkedEnd = walkedFound ? std::max(walkedEnd, end) : end;
            walkedFound = true;
            return false;
        });
        cachecheck::Expect(walkedFound == *found && (!walkedFound || walkedEnd == *lastEnd),
                           "GetPrevNoteEnd (notes by number in the note index)");
    }
    return true;
}

bool CArticWrk::ResolvesNoBend() const {
    // Answers only from a current index, without building one, and only when it holds no bend.
    if (!m_NoteIndexAt.Holds(CArticWrkEdits::Now()) || !m_Bends.empty()) return false;
    static thread_local unsigned s_noBendChecks = 0;
    if (cachecheck::kOn && cachecheck::Due(s_noBendChecks, TableLength())) {
        bool bend = false;
        WalkTable(0, +1, [&](CArticWrkEvnt* e, bool) { return bend = e->GetStatus() == midi::kPitchBend; });
        cachecheck::Expect(!bend, "ResolvesNoBend (pitch bends in the note index)");
    }
    return true;
}

bool CArticWrk::GetPrevBend(ULONG n, INT64 time, CArticWrkEvnt** bend) const {
    // Needs numbers that match slots, since n is compared with slot numbers. A bend exactly at
    // time counts, and the check's walk agrees. Example: bends at slots 4 and 9 with times 100 and
    // 500, n 10, time 300. Both are below n, upper_bound stops at the second, and the bend at slot
    // 4 answers.
    if (!NoteIndexReady() || !m_NumbersAgree || !m_BendsInTimeOrder) return false;
    const auto below = std::lower_bound(m_Bends.begin(), m_Bends.end(), n,
                                        [](const std::pair<LONG, CArticWrkEvnt*>& b, ULONG no) { return ULONG(b.first) < no; });
    // Times rise along the numbers: the bends at or before `time` lead the list.
    const auto after = std::upper_bound(m_Bends.begin(), below, time,
                                        [](INT64 t, const std::pair<LONG, CArticWrkEvnt*>& b) { return t < b.second->GetTime(); });
    *bend = after == m_Bends.begin() ? nullptr : std::prev(after)->second;
    static thread_local unsigned s_prevBendChecks = 0;
    if (cachecheck::kOn && cachecheck::Due(s_prevBendChecks, n)) {
        CArticWrkEvnt* walked = nullptr;
        WalkTable(int64_t(n) - 1, -1, [&](CArticWrkEvnt* e, bool) {
            if (e->GetStatus() != midi::kPitchBend || e->GetTime() > time) return false;
            walked = e;
            return true;
        });
        cachecheck::Expect(walked == *bend, "GetPrevBend (pitch bends in the note index)");
    }
    return true;
}

bool CArticWrk::GetPrevCc(ULONG n, BYTE number, INT64 time, CArticWrkEvnt** cc) const {
    // A control change exactly at time doesn't count here, unlike bends. Only this controller's
    // list needs to be in time order.
    if (!NoteIndexReady() || !m_CcsInTimeOrder[number]) return false;
    const auto& ccs = m_Ccs[number];
    const auto below = std::lower_bound(ccs.begin(), ccs.end(), n,
                                        [](const std::pair<LONG, CArticWrkEvnt*>& c, ULONG no) { return ULONG(c.first) < no; });
    // Times rise along the slots: the changes before `time` lead the list.
    const auto from = std::lower_bound(ccs.begin(), below, time,
                                       [](const std::pair<LONG, CArticWrkEvnt*>& c, INT64 t) { return c.second->GetTime() < t; });
    *cc = from == ccs.begin() ? nullptr : std::prev(from)->second;
    static thread_local unsigned s_prevCcChecks = 0;
    if (cachecheck::kOn && cachecheck::Due(s_prevCcChecks, n)) {
        CArticWrkEvnt* walked = nullptr;
        WalkTable(int64_t(n) - 1, -1, [&](CArticWrkEvnt* e, bool) {
            if (e->GetStatus() != midi::kControlChange || e->GetPost1() != number || e->GetTime() >= time) return false;
            walked = e;
            return true;
        });
        cachecheck::Expect(walked == *cc, "GetPrevCc (control changes in the note index)");
    }
    return true;
}

namespace {

using BySlot = std::vector<std::pair<LONG, CArticWrkEvnt*>>;

// The first entry of a list by slot whose slot is at or above `slot`.
BySlot::const_iterator FromSlot(const BySlot& bySlot, int64_t slot) {
    return std::lower_bound(bySlot.begin(), bySlot.end(), slot,
                            [](const std::pair<LONG, CArticWrkEvnt*>& x, int64_t s) { return x.first < s; });
}

}  // namespace

CArticWrkEvnt* CArticWrk::LastBefore(const BySlot& bySlot, ULONG n, INT64 time) const {
    // Times rise along the slots: the walk stops at the first slot above n
    // whose event is at or after `time`.
    const auto above = std::upper_bound(m_ResolvedSlots.begin(), m_ResolvedSlots.end(), n,
                                        [](ULONG no, LONG slot) { return no < ULONG(slot); });
    const auto stop = std::lower_bound(above, m_ResolvedSlots.end(), time,
                                       [&](LONG slot, INT64 t) { return m_Resolved[size_t(slot)]->GetTime() < t; });
    // Example: n 10 with resolved slots 11, 12, 13 at times 100, 200, 300, and time 250, so stop
    // is 13. If bySlot ends with (5, a), (12, b), the entry before slot 13 is b at 12, which is
    // above 10, so b answers. With only (5, a), the answer is null.
    const auto last = stop == m_ResolvedSlots.end() ? bySlot.end() : FromSlot(bySlot, *stop);
    return last != bySlot.begin() && ULONG(std::prev(last)->first) > n ? std::prev(last)->second : nullptr;
}

bool CArticWrk::GetLastCcBefore(ULONG n, BYTE number, INT64 time, CArticWrkEvnt** cc) const {
    // Both forms need times rising along all resolved slots, and the bend form also needs numbers
    // that match slots.
    if (!NoteIndexReady() || !m_SlotsInTimeOrder) return false;
    *cc = LastBefore(m_Ccs[number], n, time);
    return true;
}

bool CArticWrk::GetLastBendBefore(ULONG n, INT64 time, CArticWrkEvnt** bend) const {
    if (!NoteIndexReady() || !m_SlotsInTimeOrder || !m_NumbersAgree) return false;
    *bend = LastBefore(m_Bends, n, time);
    return true;
}

// Collects the events of bySlot around slot n whose times may fall in t1..t2. Upward entries (flag
// false) lie above n, before the first resolved slot later than t2, and are taken if not earlier
// than t1. Downward entries (flag true) run from n - 1 down to the first resolved slot below n at
// or after t1, and are taken if not later than t2. Upward ones come in rising slot order and
// downward ones in falling order.
void CArticWrk::Around(const BySlot& bySlot, ULONG n, INT64 t1, INT64 t2, Met* out) const {
    const auto timeOf = [&](LONG slot) { return m_Resolved[size_t(slot)]->GetTime(); };
    const auto slots = m_ResolvedSlots.begin(), slotsEnd = m_ResolvedSlots.end();
    // Up: the slots above n before the first later than t2.
    const auto above = std::upper_bound(slots, slotsEnd, n, [](ULONG no, LONG slot) { return no < ULONG(slot); });
    const auto upStop = std::upper_bound(above, slotsEnd, t2, [&](INT64 t, LONG slot) { return t < timeOf(slot); });
    const int64_t upEnd = upStop == slotsEnd ? INT64_MAX : *upStop;
    for (auto it = FromSlot(bySlot, int64_t(n) + 1); it != bySlot.end() && it->first < upEnd; ++it)
        if (it->second->GetTime() >= t1) out->emplace_back(it->second, false);
    // Down: the slots below n from the first not earlier than t1.
    const auto below = std::lower_bound(slots, slotsEnd, n, [](LONG slot, ULONG no) { return ULONG(slot) < no; });
    const auto downFrom = std::lower_bound(slots, below, t1, [&](LONG slot, INT64 t) { return timeOf(slot) < t; });
    // With no slot below n at or after t1, downStart is n and nothing below is taken.
    const int64_t downStart = downFrom == below ? int64_t(n) : *downFrom;
    for (auto it = FromSlot(bySlot, int64_t(n)); it != bySlot.begin();) {
        --it;
        if (it->first < downStart) break;
        if (it->second->GetTime() <= t2) out->emplace_back(it->second, true);
    }
}

bool CArticWrk::GetBendsAround(ULONG n, INT64 t1, INT64 t2, Met* out) const {
    if (!NoteIndexReady() || !m_SlotsInTimeOrder || !m_NumbersAgree) return false;
    Around(m_Bends, n, t1, t2, out);
    return true;
}

bool CArticWrk::GetCcsAround(ULONG n, BYTE number, INT64 t1, INT64 t2, Met* out) const {
    if (!NoteIndexReady() || !m_SlotsInTimeOrder || !m_NumbersAgree) return false;
    Around(m_Ccs[number], n, t1, t2, out);
    return true;
}

size_t CArticWrk::FirstNoteTimeFrom(INT64 from) const {
    // The place of the first note at or after `from` (m_NoteTimes by time):
    // searched from where the last search ended, in steps that double, then
    // by halves between the last two steps.
    const size_t n = m_NoteTimes.size();
    const auto before = [&](size_t i) { return m_NoteTimes[i].time < from; };
    size_t lo = 0, hi = n;  // the place lies in (lo, hi], or is lo when lo == 0 and it fits there
    size_t at = std::min(m_AreaFirst, n);
    if (at < n && before(at)) {
        // Forward: before(at) holds, so the place is above at.
        size_t step = 1;
        lo = at + 1;
        // Example: the last answer was 40 and the place is 45. before(41) moves lo to 42,
        // before(43) moves it to 44, and before(47) fails, so hi is 47. The binary search over 44
        // to 46 returns 45, which m_AreaFirst keeps for the next call.
        while (lo + step - 1 < n && before(lo + step - 1)) {
            lo += step;
            step *= 2;
        }
        hi = std::min(n, lo + step - 1);
    } else {
        // Backward: the place is at or below at.
        size_t step = 1;
        hi = at;
        while (hi >= step && !before(hi - step)) {
            hi -= step;
            step *= 2;
        }
        lo = hi >= step ? hi - step + 1 : 0;
    }
    const auto it = std::lower_bound(m_NoteTimes.begin() + std::ptrdiff_t(lo), m_NoteTimes.begin() + std::ptrdiff_t(hi),
                                     from, [](const NoteTime& t, INT64 f) { return t.time < f; });
    m_AreaFirst = size_t(it - m_NoteTimes.begin());
    return m_AreaFirst;
}

template <class Add>
void CArticWrk::ForEachInArea(INT64 from, INT64 to, int notes, Add add) const {
    // Without a note filter or a usable index, each slot of the selected tracks is tested.
    const auto inArea = [&](const CArticWrkEvnt* e) { return e->GetTime() >= from && e->GetTime() <= to; };
    if (!notes || !NoteIndexReady()) {
        WalkSlots(0, +1, true, notes, [&](CArticWrkEvnt* e) {
            if (inArea(e)) add(e);
            return false;
        });
        return;
    }
    // The notes of the area in number order, as the walk over the numbers
    // finds them: the index holds the slots of the selected tracks' notes by
    // time, and what each slot resolves to.
    // The same area asked again over the same index (the next rule set on the
    // same note) is answered by the finds kept from the last time.
    if (!m_AreaHitsAt.Holds(m_NoteIndexAt.At(), from, to)) {
        const auto first = m_NoteTimes.begin() + std::ptrdiff_t(FirstNoteTimeFrom(from));
        m_AreaHits.clear();
        // The notes from from to to come out of the time-sorted list paired with their slots, so
        // sorting the pairs restores number order.
        for (auto it = first; it != m_NoteTimes.end() && it->time <= to; ++it)
            m_AreaHits.emplace_back(it->no, m_Resolved[size_t(it->no)]);
        // Notes by time mostly come in number order already: checking costs
        // one pass, sorting what is in order a pass per halving.
        if (!std::is_sorted(m_AreaHits.begin(), m_AreaHits.end())) std::sort(m_AreaHits.begin(), m_AreaHits.end());
        // The finds are kept for this index build and this area.
        m_AreaHitsAt.Take(m_NoteIndexAt.At(), from, to);
    }
    if constexpr (cachecheck::kOn) CheckAreaHits(from, to);
    for (const auto& hit : m_AreaHits) add(hit.second);
}

void CArticWrk::CheckAreaHits(INT64 from, INT64 to) const {
    static thread_local unsigned s_areaChecks = 0;
    if (!cachecheck::Due(s_areaChecks, TableLength())) return;
    size_t k = 0;
    bool same = true;
    WalkTable(0, +1, [&](CArticWrkEvnt* e, bool selected) {
        if (!selected || !wrkutil::IsNoteNibble(e) || e->GetTime() < from || e->GetTime() > to) return false;
        same = k < m_AreaHits.size() && m_AreaHits[k].second == e;
        ++k;
        return !same;
    });
    cachecheck::Expect(same && k == m_AreaHits.size(), "ForEachInArea (notes by time in the note index)");
}

int CArticWrk::GetAreaWrkEvntInEvntPosArray(INT64 from, INT64 to, int notes, CArticWrkEvntList* list) const {
    // Returns 1 for an inverted area or no list. Events are appended after whatever list already
    // holds.
    if (to < from || !list) return 1;
    ForEachInArea(from, to, notes, [list](CArticWrkEvnt* e) { list->AddTail(e); });
    return 0;
}

int CArticWrk::CollectAreaWrkEvnt(INT64 from, INT64 to, int notes, std::vector<CArticWrkEvnt*>* out) const {
    if (!out) return 1;
    // out is cleared first, so an inverted area leaves it empty and returns 1.
    out->clear();
    if (to < from) return 1;
    ForEachInArea(from, to, notes, [out](CArticWrkEvnt* e) { out->push_back(e); });
    return 0;
}

std::shared_ptr<const CArticWrkNoteGroup> CArticWrk::GetAreaNoteGroup(INT64 from, INT64 to) const {
    // A group kept from an earlier call is returned while the edit count and the area match, and
    // in check builds it is sampled against a walk.
    if (to < from) return nullptr;
    const uint64_t now = CArticWrkEdits::Now();
    if (m_AreaGroup && m_AreaGroupAt.Holds(now, from, to)) {
        static thread_local unsigned s_areaGroupChecks = 0;
        if (cachecheck::kOn && cachecheck::Due(s_areaGroupChecks, TableLength())) {
            std::vector<CArticWrkEvnt*> walked;
            WalkSlots(0, +1, true, 1, [&](CArticWrkEvnt* e) {
                if (e->GetTime() >= from && e->GetTime() <= to) walked.push_back(e);
                return false;
            });
            cachecheck::Expect(walked == m_AreaGroup->Notes(), "GetAreaNoteGroup (the notes of an area)");
        }
        return m_AreaGroup;
    }
    // reuse means only this work holds the group, so it can be refilled in place.
    const bool reuse = m_AreaGroup && m_AreaGroup.use_count() == 1;
    // A large area over a note index whose numbers rise along the times is
    // a run of the index's notes: taken as such, without a pass over them.
    if (m_NoteIndexAt.Holds(now)) {
        const size_t begin = FirstNoteTimeFrom(from);
        const auto end = std::upper_bound(m_NoteTimes.begin() + std::ptrdiff_t(begin), m_NoteTimes.end(), to,
                                          [](INT64 t, const NoteTime& n) { return t < n.time; });
        const size_t count = size_t(end - m_NoteTimes.begin()) - begin;
        std::shared_ptr<const CArticWrkNoteRun> run;
        // A run is tried only from kRunFrom notes, and NoteRun may still refuse.
        if (count >= CArticWrkNoteGroup::kRunFrom) run = NoteRun();
        if (run) {
            if (reuse)
                m_AreaGroup->TakeRun(std::move(run), begin, begin + count);
            else
                m_AreaGroup = std::make_shared<CArticWrkNoteGroup>(std::move(run), begin, begin + count);
            m_AreaGroupAt.Take(now, from, to);
            if constexpr (cachecheck::kOn) CheckAreaRun(from, to);
            return m_AreaGroup;
        }
    }
    // The group handed out last is gathered again in place when nobody holds it.
    std::vector<CArticWrkEvnt*> notes;
    // When reused, the group's own vector is taken over so that its capacity is kept.
    if (reuse) notes.swap(m_AreaGroup->m_Notes);
    notes.clear();
    ForEachInArea(from, to, 1, [&notes](CArticWrkEvnt* e) { notes.push_back(e); });
    if (reuse)
        m_AreaGroup->Take(std::move(notes));
    else
        m_AreaGroup = std::make_shared<CArticWrkNoteGroup>(std::move(notes));
    m_AreaGroupAt.Take(now, from, to);
    return m_AreaGroup;
}

std::shared_ptr<const CArticWrkNoteRun> CArticWrk::NoteRun() const {
    // NoteRun first records the index build and returns null. A second large area over the same
    // build makes the run, or records in m_NoteRunDenied that it can't.
    if (!m_NoteRunAt.Holds(m_NoteIndexAt.At())) {
        // Made on the second large area of an index build: one asked once
        // is gathered for less.
        m_NoteRunAt.Take(m_NoteIndexAt.At());
        m_NoteRun.reset();
        m_NoteRunDenied = false;
        return nullptr;
    }
    if (!m_NoteRun && !m_NoteRunDenied) {
        m_NoteRun = MakeNoteRun();
        m_NoteRunDenied = !m_NoteRun;
    }
    return m_NoteRun;
}

std::shared_ptr<const CArticWrkNoteRun> CArticWrk::MakeNoteRun() const {
    // The run holds what ForEachInArea gathers only when the notes by time
    // are in number order and every event carries its slot's number.
    if (!m_NumbersAgree) return nullptr;
    // Example: notes by time at slots 3, 7, 5 fail, because 5 is not above 7.
    for (size_t i = 1; i < m_NoteTimes.size(); ++i)
        if (m_NoteTimes[i].no <= m_NoteTimes[i - 1].no) return nullptr;
    // byKey[key] lists the places in notes of each key, ascending because places are pushed in
    // order. keys lists the keys present, lowest first.
    auto run = std::make_shared<CArticWrkNoteRun>();
    run->notes.reserve(m_NoteTimes.size());
    for (const NoteTime& t : m_NoteTimes) {
        CArticWrkEvnt* e = m_Resolved[size_t(t.no)];
        run->byKey[e->GetPost1()].push_back(uint32_t(run->notes.size()));
        run->notes.push_back(e);
    }
    for (int k = 0; k < 256; ++k)
        if (!run->byKey[size_t(k)].empty()) run->keys.push_back(BYTE(k));
    return run;
}

void CArticWrk::CheckAreaRun(INT64 from, INT64 to) const {
    static thread_local unsigned s_runChecks = 0;
    if (!cachecheck::Due(s_runChecks, TableLength())) return;
    std::vector<CArticWrkEvnt*> walked;
    WalkSlots(0, +1, true, 1, [&](CArticWrkEvnt* e) {
        if (e->GetTime() >= from && e->GetTime() <= to) walked.push_back(e);
        return false;
    });
    const CArticWrkNoteGroup& group = *m_AreaGroup;
    bool same = walked == group.Notes();
    std::array<size_t, 256> count{}, first{};
    for (size_t i = 0; same && i < walked.size(); ++i) {
        // The check also requires each note to be a note-on by its high nibble and the numbers to
        // rise strictly. It then compares the per-key counts and first places with the group's.
        same = (walked[i]->GetStatus() & 0xF0) == midi::kNoteOn && (i == 0 || walked[i - 1]->GetEvntNo() < walked[i]->GetEvntNo());
        if (count[walked[i]->GetPost1()]++ == 0) first[walked[i]->GetPost1()] = i;
    }
    for (int k = 0; same && k < 256; ++k)
        same = group.CountKeys(BYTE(k), BYTE(k)) == count[size_t(k)] &&
               group.FirstWithKey(BYTE(k), BYTE(k)) == (count[size_t(k)] ? first[size_t(k)] : walked.size());
    cachecheck::Expect(same, "GetAreaNoteGroup (an area as a run of the note index)");
}

CArticWrkEvnt* CArticWrk::NextByTime(INT64 time, int notes, bool selectedOnly) const {
    // Uses the event each record names without resolving it. Returns the first slot in number
    // order whose event starts after time, not the nearest in time. Selection is read through the
    // event's owner block and that block's track.
    if (!m_pEvntPosArray) return nullptr;
    for (int i = 0; i < m_pEvntPosArray->GetSize(); ++i) {
        const CArticPos* rec = m_pEvntPosArray->GetAt(i);
        CArticWrkEvnt* e = rec ? rec->GetWrkEvnt() : nullptr;
        if (!e) continue;
        if (selectedOnly) {
            CArticWrkBlk* blk = e->GetOwner();
            CArticWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
            if (!trk || !trk->GetSelTrk()) continue;
        }
        if (notes && !wrkutil::IsNoteNibble(e)) continue;
        if (e->GetTime() > time) return e;
    }
    return nullptr;
}

int CArticWrk::GetNextTimeInEvntPosArray(ULONG time, int notes, CArticWrkEvnt** evnt) const {
    CArticWrkEvnt* e = NextByTime(INT64(time), notes, true);
    if (e && evnt) *evnt = e;
    return e ? 1 : 0;
}

CArticWrkEvnt* CArticWrk::GetNextTimeInEvntPosArray(INT64 time, int notes) const {
    return NextByTime(time, notes, true);
}

int CArticWrk::GetWrkNextTimeInEvntPosArray(ULONG time, int notes, CArticWrkEvnt** evnt) const {
    CArticWrkEvnt* e = NextByTime(INT64(time), notes, false);
    if (e && evnt) *evnt = e;
    return e ? 1 : 0;
}

CArticWrkEvnt* CArticWrk::GetWrkNextTimeInEvntPosArray(INT64 time, int notes) const {
    return NextByTime(time, notes, false);
}

CArticWrkEvnt* CArticWrk::GetWrkNextChordEvntInEvntPosArray(ULONG n, INT64 window) const {
    CArticWrkEvnt* note = GetEvntInEvntPosArray(n, 1);
    // The note at slot n must resolve to a note. Later slots of selected tracks are searched for a
    // note that starts within its span and overlaps it by more than window. Example: a note at 960
    // with gate 480 spans 960 to 1440. One at 1200 with gate 480 overlaps by 1440 - 1200 = 240, a
    // hit for window 120. The walk runs on past notes outside the span.
    if (window <= 0 || !wrkutil::IsNoteNibble(note)) return nullptr;
    const INT64 start = note->GetTime(), end = start + note->GetGateTime();
    CArticWrkEvnt* hit = nullptr;
    WalkSlots(int64_t(n) + 1, +1, true, 1, [&](CArticWrkEvnt* e) {
        const INT64 t = e->GetTime();
        if (t < start || t > end) return false;
        INT64 eEnd = t + e->GetGateTime();
        INT64 overlap = (eEnd < end ? eEnd : end) - t;
        if (overlap <= window) return false;
        hit = e;
        return true;
    });
    return hit;
}

CArticWrkEvnt* CArticWrk::GetWrkPrevChordEvntInEvntPosArray(ULONG n, INT64 window) const {
    CArticWrkEvnt* note = GetEvntInEvntPosArray(n, 1);
    // Looks at earlier slots whose note starts at or before this note's start. Overlap is counted
    // from that start to the sooner end. Example: a note at 960 with gate 480 and an earlier one
    // at 720 with gate 480 overlap by 1200 - 960 = 240.
    if (window <= 0 || !wrkutil::IsNoteNibble(note)) return nullptr;
    const INT64 start = note->GetTime(), end = start + note->GetGateTime();
    CArticWrkEvnt* hit = nullptr;
    WalkSlots(int64_t(n) - 1, -1, true, 1, [&](CArticWrkEvnt* e) {
        if (e->GetTime() > start) return false;
        INT64 eEnd = e->GetTime() + e->GetGateTime();
        INT64 overlap = eEnd >= start ? (eEnd < end ? eEnd : end) - start : 0;
        if (overlap <= window) return false;
        hit = e;
        return true;
    });
    return hit;
}

int CArticWrk::GetWrkPrevRestInEvntPosArray(ULONG n, INT64* rest) const {
    if (!m_pEvntPosArray || !rest) return 1;
    *rest = 0;
    CArticWrkEvnt* note = GetEvntInEvntPosArray(n, 1);
    if (!wrkutil::IsNoteNibble(note)) return 1;
    const INT64 t = note->GetTime();
    bool found = false, sounding = false;
    INT64 smallest = 0;
    WalkSlots(int64_t(n) - 1, -1, true, 1, [&](CArticWrkEvnt* e) {
        if (e->GetTime() >= t) return false;
        INT64 gap = t - (e->GetTime() + e->GetGateTime());
        if (gap < 0) {
            sounding = true;
            return true;
        }
        if (!found || gap < smallest) smallest = gap;
        found = true;
        return false;
    });
    *rest = (sounding || !found) ? 0 : smallest;
    return 0;
}

// ---- CArticWrkNoteGroup

CArticWrkNoteGroup::CArticWrkNoteGroup(std::vector<CArticWrkEvnt*> notes) { Take(std::move(notes)); }

CArticWrkNoteGroup::~CArticWrkNoteGroup() { DropInfo(); }

CArticWrkNoteGroup::CArticWrkNoteGroup(std::shared_ptr<const CArticWrkNoteRun> run, size_t begin, size_t end) {
    TakeRun(std::move(run), begin, end);
}

void CArticWrkNoteGroup::Take(std::vector<CArticWrkEvnt*> notes) {
    // Owns a plain vector: any run is released and the flags are recomputed by Survey.
    m_Run.reset();
    m_Copied = false;
    m_Notes = std::move(notes);
    Survey();
}

void CArticWrkNoteGroup::TakeRun(std::shared_ptr<const CArticWrkNoteRun> run, size_t begin, size_t end) {
    // Holds a slice [begin, end) of a shared run without copying it. A run holds only note-ons in
    // number order, so those flags are set without a pass.
    m_Run = std::move(run);
    m_Begin = begin;
    m_End = end;
    m_Copied = false;
    m_Notes.clear();
    m_At = CArticWrkEdits::Now();
    m_AllNoteOns = m_InNumberOrder = true;  // what a run holds
    m_Indexed = false;
    m_InfoAsked = 0;
    DropInfo();
}

void CArticWrkNoteGroup::CopyRun() const {
    // Copies the run's slice into m_Notes when a plain vector is needed.
    m_Notes.assign(m_Run->notes.begin() + std::ptrdiff_t(m_Begin), m_Run->notes.begin() + std::ptrdiff_t(m_End));
    m_Copied = true;
}

size_t CArticWrkNoteGroup::RunFirst(int k) const {
    // RunFirst is the index in byKey[k] of the key's first place at or above m_Begin, and RunCount
    // counts the places in [m_Begin, m_End). Example: byKey[60] of 3, 8, 15 with begin 5 and end
    // 15 gives first 1 and count 2 - 1 = 1, the note at 8.
    const std::vector<uint32_t>& places = m_Run->byKey[size_t(k)];
    return size_t(std::lower_bound(places.begin(), places.end(), uint32_t(m_Begin)) - places.begin());
}

size_t CArticWrkNoteGroup::RunCount(int k) const {
    const std::vector<uint32_t>& places = m_Run->byKey[size_t(k)];
    return size_t(std::lower_bound(places.begin(), places.end(), uint32_t(m_End)) - places.begin()) - RunFirst(k);
}

void CArticWrkNoteGroup::Survey() {
    // Records the edit count and checks that each note is a note-on by its high nibble and that
    // numbers never fall. The key and info indexes are dropped for rebuilding.
    m_At = CArticWrkEdits::Now();
    m_AllNoteOns = m_InNumberOrder = true;
    m_Indexed = false;
    m_InfoAsked = 0;
    DropInfo();
    for (size_t i = 0; i < m_Notes.size(); ++i) {
        if ((m_Notes[i]->GetStatus() & 0xF0) != midi::kNoteOn) m_AllNoteOns = false;
        if (i > 0 && m_Notes[i]->GetEvntNo() < m_Notes[i - 1]->GetEvntNo()) m_InNumberOrder = false;
    }
}

// A group is current only while the edit count equals the one it was gathered at.
bool CArticWrkNoteGroup::Current() const { return CArticWrkEdits::Now() == m_At; }

void CArticWrkNoteGroup::IndexKeys() const {
    // Built once per gather. m_ByKey lists places sorted by key, with the places of one key in
    // order, and m_KeyFrom[k - m_MinKey] is where key k starts.
    if (m_Indexed) return;
    m_Indexed = true;
    m_ByKey.resize(m_Notes.size());
    m_MinKey = 255;
    m_MaxKey = 0;
    for (const CArticWrkEvnt* e : m_Notes) {
        m_MinKey = std::min(m_MinKey, e->GetPost1());
        m_MaxKey = std::max(m_MaxKey, e->GetPost1());
    }
    // An empty group leaves min 255 above max 0, which From treats as no keys.
    if (m_Notes.empty()) return;
    // A counting sort over the keys the notes span: the places of each key
    // stay in their order.
    const size_t span = size_t(m_MaxKey - m_MinKey) + 1;
    std::fill(m_KeyFrom.begin(), m_KeyFrom.begin() + std::ptrdiff_t(span + 1), 0u);
    for (const CArticWrkEvnt* e : m_Notes) ++m_KeyFrom[size_t(e->GetPost1() - m_MinKey) + 1];
    for (size_t k = 1; k <= span; ++k) m_KeyFrom[k] += m_KeyFrom[k - 1];
    std::array<uint32_t, 257> next;
    std::copy(m_KeyFrom.begin(), m_KeyFrom.begin() + std::ptrdiff_t(span), next.begin());
    // Example: keys 62, 60, 62 give span 3, counts shifted by one of 0, 1, 0, 2, prefix sums 0, 1,
    // 1, 3, and m_ByKey 1, 0, 2.
    for (size_t i = 0; i < m_Notes.size(); ++i) m_ByKey[next[size_t(m_Notes[i]->GetPost1() - m_MinKey)]++] = uint32_t(i);
}

size_t CArticWrkNoteGroup::From(int key) const {
    // Gives the place in m_ByKey where key starts: 0 at or below the lowest key, and the group
    // size above the highest.
    if (m_Notes.empty() || key <= m_MinKey) return 0;
    if (key > m_MaxKey) return m_Notes.size();
    return m_KeyFrom[size_t(key - m_MinKey)];
}

size_t CArticWrkNoteGroup::CountKeys(BYTE lo, BYTE hi) const {
    // An inverted range counts none. A run answers by summing its keys' counts in the slice, or by
    // its size for the full range. Otherwise the key index gives a difference of starts.
    if (lo > hi) return 0;
    if (m_Run) {
        if (lo == 0 && hi == 255) return Size();
        size_t count = 0;
        for (BYTE k : m_Run->keys)
            if (k >= lo && k <= hi) count += RunCount(k);
        return count;
    }
    IndexKeys();
    return From(int(hi) + 1) - From(lo);
}

bool CArticWrkNoteGroup::LowestKey(BYTE lo, BYTE hi, BYTE* key) const {
    // A run's keys are ascending, so the first one in range with notes in the slice is the lowest.
    // Otherwise keys are tried upward from the larger of lo and the lowest key present.
    if (m_Run) {
        for (auto it = m_Run->keys.begin(); it != m_Run->keys.end(); ++it) {
            if (*it < lo || *it > hi || RunCount(*it) == 0) continue;
            *key = *it;
            return true;
        }
        return false;
    }
    IndexKeys();
    for (int k = std::max<int>(lo, m_MinKey); k <= std::min<int>(hi, m_MaxKey); ++k) {
        if (From(k + 1) > From(k)) {
            *key = BYTE(k);
            return true;
        }
    }
    return false;
}

bool CArticWrkNoteGroup::HighestKey(BYTE lo, BYTE hi, BYTE* key) const {
    // The mirror of LowestKey: a run's keys are read from the top, and the key index downward from
    // the smaller of hi and the highest key present.
    if (m_Run) {
        for (auto it = m_Run->keys.rbegin(); it != m_Run->keys.rend(); ++it) {
            if (*it < lo || *it > hi || RunCount(*it) == 0) continue;
            *key = *it;
            return true;
        }
        return false;
    }
    IndexKeys();
    for (int k = std::min<int>(hi, m_MaxKey); k >= std::max<int>(lo, m_MinKey); --k) {
        if (From(k + 1) > From(k)) {
            *key = BYTE(k);
            return true;
        }
    }
    return false;
}

size_t CArticWrkNoteGroup::FirstWithKey(BYTE lo, BYTE hi) const {
    // Returns the smallest place in the group of any note keyed within lo..hi, or the size when
    // there is none. A run converts each key's first place in the slice by subtracting m_Begin,
    // and the key index reads each key's first entry.
    if (m_Run) {
        size_t first = Size();
        for (BYTE k : m_Run->keys) {
            if (k < lo || k > hi || RunCount(k) == 0) continue;
            first = std::min<size_t>(first, m_Run->byKey[k][RunFirst(k)] - m_Begin);
        }
        return first;
    }
    IndexKeys();
    size_t first = m_Notes.size();
    for (int k = std::max<int>(lo, m_MinKey); k <= std::min<int>(hi, m_MaxKey); ++k)
        if (From(k + 1) > From(k)) first = std::min<size_t>(first, m_ByKey[From(k)]);
    return first;
}

void CArticWrkNoteGroup::DropInfoIndexes() const {
    // Each dropped index is paired with one Unwatch, matching the Watch made when IndexInfo
    // created it.
    m_InfoIndexed = false;
    for (std::unique_ptr<InfoIndex>& index : m_Info) {
        if (!index) continue;
        index.reset();
        CArticWrkInfoLog::Unwatch();
    }
}

void CArticWrkNoteGroup::IndexInfo(int slot) const {
    // values gives each place's info value, places lists the places per value in order, and of
    // maps each note to its place. seen is the log end read at build time, so FollowInfo knows
    // where to resume.
    std::unique_ptr<InfoIndex>& index = m_Info[size_t(slot)];
    if (!index) {
        index = std::make_unique<InfoIndex>();
        m_InfoIndexed = true;
        CArticWrkInfoLog::Watch();
    }
    index->seen = CArticWrkInfoLog::End();
    index->values.resize(m_Notes.size());
    index->places.clear();
    index->of.clear();
    index->of.reserve(m_Notes.size());
    for (size_t i = 0; i < m_Notes.size(); ++i) {
        const LONG v = m_Notes[i]->GetNoteInfo(slot);
        index->values[i] = v;
        index->places[v].push_back(uint32_t(i));
        index->of.emplace(m_Notes[i], uint32_t(i));
    }
}

bool CArticWrkNoteGroup::FollowInfo(int slot) const {
    InfoIndex& index = *m_Info[size_t(slot)];
    const CArticWrkInfoLog::Write *write = nullptr, *last = nullptr;
    // Replays the writes since seen. Those for this slot or for all slots (negative), on notes in
    // this group, move the place from the old value's list to the new one's, keeping both sorted.
    // Returns false when the log can't give that span, and the caller then rebuilds.
    if (!CArticWrkInfoLog::Since(index.seen, &write, &last)) return false;
    for (; write != last; ++write) {
        if (write->slot != slot && write->slot >= 0) continue;
        const auto found = index.of.find(write->note);
        if (found == index.of.end()) continue;
        const uint32_t place = found->second;
        const LONG was = index.values[place], now = write->note->GetNoteInfo(slot);
        if (was == now) continue;
        std::vector<uint32_t>& from = index.places[was];
        from.erase(std::lower_bound(from.begin(), from.end(), place));
        if (from.empty()) index.places.erase(was);
        std::vector<uint32_t>& to = index.places[now];
        to.insert(std::lower_bound(to.begin(), to.end(), place), place);
        index.values[place] = now;
    }
    index.seen = CArticWrkInfoLog::End();
    return true;
}

bool CArticWrkNoteGroup::PlacesWithInfo(int slot, LONG lo, LONG hi, std::vector<uint32_t>* out) const {
    out->clear();
    // Returns false for groups below kInfoIndexFrom notes or a slot out of range, and the caller
    // answers another way. Otherwise out gets the places whose value lies in lo..hi, ascending.
    if (Size() < kInfoIndexFrom || slot < 0 || size_t(slot) >= m_Info.size()) return false;
    if (!m_Info[size_t(slot)] && !(m_InfoAsked & (1u << slot))) {
        // The first question of a slot is answered by a pass: a group
        // gathered for one note is mostly asked once, and its index would
        // cost many times the pass. The index pays from the second question.
        m_InfoAsked |= 1u << slot;
        const size_t size = Size();
        for (size_t i = 0; i < size; ++i) {
            const LONG v = NoteAt(i)->GetNoteInfo(slot);
            if (v >= lo && v <= hi) out->push_back(uint32_t(i));
        }
        return true;
    }
    Notes();  // a run's notes copied out for the index
    // A kept index is brought up to date from the log, or rebuilt when that fails.
    if (!m_Info[size_t(slot)] || !FollowInfo(slot)) IndexInfo(slot);
    if (lo > hi) return true;
    const InfoIndex& index = *m_Info[size_t(slot)];
    size_t values = 0;
    for (auto it = index.places.lower_bound(lo); it != index.places.end() && it->first <= hi; ++it, ++values)
        out->insert(out->end(), it->second.begin(), it->second.end());
    if (values > 1) std::sort(out->begin(), out->end());  // one value's places are in order already
    return true;
}

void CArticWrkNoteGroup::NotesWithKeys(BYTE lo, BYTE hi, std::vector<CArticWrkEvnt*>* out) const {
    // Gives the notes keyed within lo..hi in group order. The full key range copies all notes;
    // otherwise the places found per key are sorted back into group order.
    out->clear();
    if (lo > hi) return;
    if (lo == 0 && hi == 255) {
        *out = Notes();
        return;
    }
    if (m_Run) {
        std::vector<uint32_t> places;
        for (BYTE k : m_Run->keys) {
            if (k < lo || k > hi) continue;
            const std::vector<uint32_t>& byKey = m_Run->byKey[k];
            const size_t from = RunFirst(k);
            places.insert(places.end(), byKey.begin() + std::ptrdiff_t(from),
                          byKey.begin() + std::ptrdiff_t(from + RunCount(k)));
        }
        std::sort(places.begin(), places.end());
        out->reserve(places.size());
        for (uint32_t p : places) out->push_back(m_Run->notes[p]);
        return;
    }
    IndexKeys();
    std::vector<uint32_t> places(m_ByKey.begin() + std::ptrdiff_t(From(lo)), m_ByKey.begin() + std::ptrdiff_t(From(int(hi) + 1)));
    std::sort(places.begin(), places.end());
    out->reserve(places.size());
    for (uint32_t p : places) out->push_back(m_Notes[p]);
}
