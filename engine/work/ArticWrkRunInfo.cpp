/*
 * Keeps, for one note run, an index of one note-information slot's values and one slot's bit, so
 * that live selections (a slice of the run, a key range and a filter) are answered without a pass
 * over their notes. StartFollowing lays the run's notes out key by key (m_KeyFrom, m_AtPlace) and
 * watches CArticWrkInfoLog; Follow then replays the logged writes into m_Values, m_Bits and their
 * per-key Fenwick trees. A selection whose answer a write would change, or whose filter the index
 * can no longer answer, is listed: its notes are copied out and it leaves the index. Prepare must
 * run before a filter on a new slot is answered.
 */
#include "engine/work/ArticWrkRunInfo.h"

#include <algorithm>

#include "engine/work/ArticWrkEvnt.h"
#include "engine/work/ArticWrkInfoLog.h"
#include "engine/work/ArticWrkNoteGroup.h"

namespace {

// Prefix-count trees (Fenwick trees), one per key over that key's notes,
// kept side by side in one array: the key's tree is tree[from..from + length).

void RunTreeAdd(std::vector<int32_t>& tree, size_t from, size_t length, size_t j, int32_t delta) {
    // i & (~i + 1) is the lowest set bit of i; positions are 1-based inside, so element j is node
    // j + 1, and the loop climbs to every node covering it.
    for (size_t i = j + 1; i <= length; i += i & (~i + 1)) tree[from + i - 1] += delta;
}

// The sum of the first j elements.
int32_t RunTreePrefix(const std::vector<int32_t>& tree, size_t from, size_t j) {
    int32_t sum = 0;
    // Each step strips the lowest set bit, summing disjoint nodes that together cover elements
    // 0..j-1.
    for (size_t i = j; i > 0; i -= i & (~i + 1)) sum += tree[from + i - 1];
    return sum;
}

// Makes the tree of the elements tree[from..from + length) in place.
void RunTreeBuild(std::vector<int32_t>& tree, size_t from, size_t length) {
    // A linear build: each node, already complete, adds itself into the next node up that covers
    // it, so the raw elements must be in place first.
    for (size_t i = 1; i <= length; ++i) {
        const size_t up = i + (i & (~i + 1));
        if (up <= length) tree[from + up - 1] += tree[from + i - 1];
    }
}

// Over elements of 0 and 1: the place of the count-th (from 1) element
// equal to one (to zero when !ones); length when there are fewer.
size_t RunTreeNth(const std::vector<int32_t>& tree, size_t from, size_t length, size_t count, bool ones) {
    // step starts at the largest power of two not above length; descending steps locate the
    // element by binary lifting.
    size_t at = 0, step = 1;
    while (step * 2 <= length) step *= 2;
    for (; step > 0; step /= 2) {
        if (at + step > length) continue;
        const size_t node = size_t(tree[from + at + step - 1]);
        // A node at at + step covers exactly step elements, so its zeros are step minus its ones.
        const size_t here = ones ? node : step - node;
        if (here < count) {
            at += step;
            count -= here;
        }
    }
    // at is the number of elements before the one sought, its 0-based place; for ones 1,0,1,1 and
    // count 2 the steps give at 2.
    return at;
}

}  // namespace

// ---- Filter

bool CArticWrkRunInfo::Filter::Add(const Filter& other) {
    // Works on a copy so that *this is left as it was when the filters cannot be joined.
    Filter sum = *this;
    if (other.valueSlot >= 0) {
        if (sum.valueSlot >= 0 && sum.valueSlot != other.valueSlot) return false;
        if (sum.valueSlot < 0) {
            sum.lo = other.lo;
            sum.hi = other.hi;
        } else {
            // Two ranges on one slot keep their overlap: 2..10 with 5..20 gives 5..10.
            sum.lo = std::max(sum.lo, other.lo);
            sum.hi = std::min(sum.hi, other.hi);
        }
        sum.valueSlot = other.valueSlot;
    }
    if (other.bitSlot >= 0) {
        // Bit conditions do not combine: a second one must be the same slot, bit and sense.
        if (sum.bitSlot >= 0 && (sum.bitSlot != other.bitSlot || sum.bit != other.bit || sum.set != other.set))
            return false;
        sum.bitSlot = other.bitSlot;
        sum.bit = other.bit;
        sum.set = other.set;
    }
    *this = sum;
    return true;
}

// ---- The index

CArticWrkRunInfo::CArticWrkRunInfo(const CArticWrkNoteRun& run) : m_Run(run) {}

CArticWrkRunInfo::~CArticWrkRunInfo() {
    // Detaches the selections still following, so that their destructors do not reach this index.
    for (Selection* s : m_Selections) s->m_pInfo = nullptr;
    if (m_Watching) CArticWrkInfoLog::Unwatch();
}

CArticWrkRunInfo& CArticWrkRunInfo::Of(const CArticWrkNoteRun& run) {
    // Made on the first request and owned by the run; run.info is mutable, so a const run can hold
    // it.
    if (!run.info) run.info = std::make_unique<CArticWrkRunInfo>(run);
    return *run.info;
}

void CArticWrkRunInfo::StartFollowing() {
    // Done once: the layout depends only on the run, which never changes.
    if (m_Watching) return;
    m_Watching = true;
    CArticWrkInfoLog::Watch();
    m_Length = m_Run.notes.size();
    m_KeyFrom.assign(257, 0);
    // Prefix sums of each key's note count: with 3 notes of key 60 and 2 of key 62,
    // m_KeyFrom[60..63] are 0, 3, 3, 5.
    for (int k = 0; k < 256; ++k) m_KeyFrom[size_t(k) + 1] = m_KeyFrom[size_t(k)] + uint32_t(m_Run.byKey[size_t(k)].size());
    m_AtPlace.assign(m_Length, 0);
    for (int k = 0; k < 256; ++k) {
        const std::vector<uint32_t>& places = m_Run.byKey[size_t(k)];
        // Run place to the place in the key-by-key layout where m_Values, m_Bits and the trees
        // keep that note.
        for (size_t j = 0; j < places.size(); ++j) m_AtPlace[places[j]] = m_KeyFrom[size_t(k)] + uint32_t(j);
    }
    m_ByAddress.resize(m_Length);
    for (size_t p = 0; p < m_Length; ++p) m_ByAddress[p] = {m_Run.notes[p], uint32_t(p)};
    // Sorted by address so that PlaceOf finds a logged note with a binary search.
    std::sort(m_ByAddress.begin(), m_ByAddress.end());
}

bool CArticWrkRunInfo::PlaceOf(const CArticWrkEvnt* note, size_t* at, uint32_t* key) const {
    const auto it = std::lower_bound(m_ByAddress.begin(), m_ByAddress.end(), note,
                                     [](const std::pair<const CArticWrkEvnt*, uint32_t>& a, const CArticWrkEvnt* b) {
                                         // std::less gives a total order over unrelated pointers,
                                         // which the relational operator does not promise.
                                         return std::less<const CArticWrkEvnt*>()(a.first, b);
                                     });
    if (it == m_ByAddress.end() || it->first != note) return false;
    *at = m_AtPlace[it->second];
    *key = uint32_t(std::upper_bound(m_KeyFrom.begin(), m_KeyFrom.end(), uint32_t(*at)) - m_KeyFrom.begin()) - 1;
    return true;
}

void CArticWrkRunInfo::SetDescent(uint32_t key, uint32_t j) {
    const size_t from = m_KeyFrom[key], length = m_KeyFrom[key + 1] - from;
    if (j >= length) return;
    const int32_t was = int32_t(m_DescentFlags[from + j]);
    // A descent marks a value above its successor in the same key; the key's last note never has
    // one.
    const int32_t now = j + 1 < length && m_Values[from + j] > m_Values[from + j + 1] ? 1 : 0;
    if (was == now) return;
    m_DescentFlags[from + j] = uint8_t(now);
    RunTreeAdd(m_Descents, from, length, j, now - was);
}

void CArticWrkRunInfo::IndexValues(int slot) {
    m_ValueSlot = slot;
    m_Values.resize(m_Length);
    // The value of run place p is stored at its key-layout place.
    for (size_t p = 0; p < m_Length; ++p) m_Values[m_AtPlace[p]] = m_Run.notes[p]->GetNoteInfo(slot);
    m_DescentFlags.assign(m_Length, 0);
    m_Descents.assign(m_Length, 0);
    for (size_t k = 0; k < 256; ++k) {
        const size_t from = m_KeyFrom[k], length = m_KeyFrom[k + 1] - from;
        for (size_t j = 0; j + 1 < length; ++j) {
            // Flags are copied into the tree array before RunTreeBuild turns it into prefix
            // counts.
            m_DescentFlags[from + j] = m_Values[from + j] > m_Values[from + j + 1] ? 1 : 0;
            m_Descents[from + j] = m_DescentFlags[from + j];
        }
        RunTreeBuild(m_Descents, from, length);
    }
}

void CArticWrkRunInfo::IndexBits(int slot, int bit) {
    m_BitSlot = slot;
    m_Bit = bit;
    m_Bits.resize(m_Length);
    for (size_t p = 0; p < m_Length; ++p)
        m_Bits[m_AtPlace[p]] = uint8_t((uint32_t(m_Run.notes[p]->GetNoteInfo(slot)) >> bit) & 1u);
    m_BitTree.assign(m_Bits.begin(), m_Bits.end());
    for (size_t k = 0; k < 256; ++k) RunTreeBuild(m_BitTree, m_KeyFrom[k], m_KeyFrom[k + 1] - m_KeyFrom[k]);
}

void CArticWrkRunInfo::DropValues() {
    std::vector<Selection*> reading;
    for (Selection* s : m_Selections)
        if (s->m_Filter.valueSlot >= 0) reading.push_back(s);
    // Selections reading the slot about to be replaced are listed first, while their values still
    // stand.
    for (Selection* s : reading) s->List();
    m_ValueSlot = -1;
}

void CArticWrkRunInfo::DropBits() {
    std::vector<Selection*> reading;
    for (Selection* s : m_Selections)
        if (s->m_Filter.bitSlot >= 0) reading.push_back(s);
    for (Selection* s : reading) s->List();
    m_BitSlot = -1;
}

bool CArticWrkRunInfo::Prepare(const Filter& filter) {
    const bool values = filter.valueSlot >= 0 && filter.valueSlot != m_ValueSlot;
    const bool bits = filter.bitSlot >= 0 && (filter.bitSlot != m_BitSlot || filter.bit != m_Bit);
    if (!values && !bits) return true;
    // A new slot is indexed only once m_Walked has reached the run's note count; it is then set
    // back to zero.
    if (m_Walked < m_Run.notes.size()) return false;
    m_Walked = 0;
    // Brings the slot still indexed up to date, so that selections listed by the drops below list
    // present values.
    Follow();  // the slot kept indexed comes up to the present write
    StartFollowing();
    if (values) {
        DropValues();
        IndexValues(filter.valueSlot);
    }
    if (bits) {
        DropBits();
        IndexBits(filter.bitSlot, filter.bit);
    }
    // Writes up to now are already in the fresh index and need no replay.
    m_Seen = CArticWrkInfoLog::End();
    return true;
}

void CArticWrkRunInfo::Follow() {
    if (!m_Watching) return;
    const CArticWrkInfoLog::Write *write = nullptr, *last = nullptr;
    // Since fails once the log has been cleared past m_Seen; the writes in between are lost.
    if (!CArticWrkInfoLog::Since(m_Seen, &write, &last)) {
        // Too many writes to follow: every selection is listed from the
        // values as they were, and the slots are indexed again.
        std::vector<Selection*> all = m_Selections;
        for (Selection* s : all) s->List();
        if (m_ValueSlot >= 0) IndexValues(m_ValueSlot);
        if (m_BitSlot >= 0) IndexBits(m_BitSlot, m_Bit);
        m_Seen = CArticWrkInfoLog::End();
        return;
    }
    struct Change {
        size_t at;
        uint32_t key;
        LONG value;
        bool bit;
    };
    // Kept across calls on the thread to spare an allocation per Follow.
    static thread_local std::vector<Change> changes;
    changes.clear();
    for (; write != last; ++write) {
        const bool value = m_ValueSlot >= 0 && (write->slot < 0 || write->slot == m_ValueSlot);
        const bool bit = m_BitSlot >= 0 && (write->slot < 0 || write->slot == m_BitSlot);
        if (!value && !bit) continue;
        Change c{0, 0, 0, false};
        // Notes outside this run are skipped.
        if (!PlaceOf(write->note, &c.at, &c.key)) continue;
        // The value is read from the note now, not as written, so several writes to one note yield
        // the same change, and the later ones find nothing left to apply.
        c.value = m_ValueSlot >= 0 ? write->note->GetNoteInfo(m_ValueSlot) : 0;
        c.bit = m_BitSlot >= 0 && ((uint32_t(write->note->GetNoteInfo(m_BitSlot)) >> m_Bit) & 1u) != 0;
        const bool valueChanged = m_ValueSlot >= 0 && c.value != m_Values[c.at];
        const bool bitChanged = m_BitSlot >= 0 && c.bit != (m_Bits[c.at] != 0);
        if (valueChanged || bitChanged) changes.push_back(c);
    }
    m_Seen = CArticWrkInfoLog::End();
    if (changes.empty()) return;
    // A selection whose notes a change would alter is listed from the values as they were.
    std::vector<Selection*> altered;
    for (Selection* s : m_Selections) {
        for (const Change& c : changes) {
            if (c.key < s->m_Lo || c.key > s->m_Hi) continue;
            // Turns the key-layout place back into a run place to test it against the selection's
            // slice.
            const uint32_t place = m_Run.byKey[c.key][c.at - m_KeyFrom[c.key]];
            if (place < s->m_Begin || place >= s->m_End) continue;
            const Filter& f = s->m_Filter;
            const bool was = Passes(c.at, f);
            const bool now = f.PassValue(m_ValueSlot >= 0 ? c.value : 0) && f.PassBit(c.bit);
            if (was != now) {
                altered.push_back(s);
                break;
            }
        }
    }
    // Listed before m_Values is updated, so each altered selection keeps the notes its filter
    // chose before the writes.
    for (Selection* s : altered) s->List();
    for (const Change& c : changes) {
        if (m_ValueSlot >= 0 && m_Values[c.at] != c.value) {
            m_Values[c.at] = c.value;
            const uint32_t j = uint32_t(c.at - m_KeyFrom[c.key]);
            // A change at j alters the comparisons on both sides of it: j - 1 with j, and j with j
            // + 1.
            if (j > 0) SetDescent(c.key, j - 1);
            SetDescent(c.key, j);
        }
        if (m_BitSlot >= 0 && (m_Bits[c.at] != 0) != c.bit) {
            m_Bits[c.at] = c.bit ? 1 : 0;
            // The bit tree takes +1 or -1 at the note's place within its key.
            RunTreeAdd(m_BitTree, m_KeyFrom[c.key], m_KeyFrom[c.key + 1] - m_KeyFrom[c.key], c.at - m_KeyFrom[c.key],
                       c.bit ? 1 : -1);
        }
    }
}

bool CArticWrkRunInfo::Passes(size_t at, const Filter& filter) const {
    // Decides from the indexed copies, not from the notes, so it gives the answer as of the last
    // Follow.
    return filter.PassValue(filter.valueSlot >= 0 ? m_Values[at] : 0) && filter.PassBit(filter.bitSlot >= 0 && m_Bits[at] != 0);
}

void CArticWrkRunInfo::Spans(size_t begin, size_t end, BYTE lo, BYTE hi, std::vector<Span>* out) const {
    out->clear();
    // m_Run.keys is rising, so the spans come out by key; from and to are places within byKey[k],
    // not run places.
    for (BYTE k : m_Run.keys) {
        if (k < lo || k > hi) continue;
        const std::vector<uint32_t>& places = m_Run.byKey[k];
        const auto from = std::lower_bound(places.begin(), places.end(), uint32_t(begin));
        const auto to = std::lower_bound(from, places.end(), uint32_t(end));
        if (from != to) out->push_back({k, uint32_t(from - places.begin()), uint32_t(to - places.begin())});
    }
}

bool CArticWrkRunInfo::Rising(const Span& span) const {
    if (span.to - span.from < 2) return true;
    const size_t from = m_KeyFrom[span.key];
    // Flags from through to - 2 compare every adjacent pair of the span: for from 2, to 5 they are
    // flags 2 and 3.
    return RunTreePrefix(m_Descents, from, span.to - 1) == RunTreePrefix(m_Descents, from, span.from);
}

bool CArticWrkRunInfo::Answers(const std::vector<Span>& spans, const Filter& filter) const {
    // The bit index answers only for its exact slot and bit; a value filter also needs every span
    // rising, for the binary searches of InRange.
    if (filter.bitSlot >= 0 && (filter.bitSlot != m_BitSlot || filter.bit != m_Bit)) return false;
    if (filter.valueSlot < 0) return true;
    if (filter.valueSlot != m_ValueSlot) return false;
    for (const Span& s : spans)
        if (!Rising(s)) return false;
    return true;
}

CArticWrkRunInfo::Span CArticWrkRunInfo::InRange(const Span& span, const Filter& filter) const {
    if (filter.valueSlot < 0) return span;
    // An empty range yields an empty span at its start.
    if (filter.lo > filter.hi) return {span.key, span.from, span.from};
    const auto first = m_Values.begin() + std::ptrdiff_t(m_KeyFrom[span.key]);
    // Valid only for a rising span (Answers): values in lo..hi are then a run of it.
    const auto lo = std::lower_bound(first + span.from, first + span.to, filter.lo);
    const auto hi = std::upper_bound(lo, first + span.to, filter.hi);
    return {span.key, uint32_t(lo - first), uint32_t(hi - first)};
}

size_t CArticWrkRunInfo::BitsSet(uint32_t key, uint32_t from, uint32_t to) const {
    const size_t at = m_KeyFrom[key];
    // Bits set among places from..to-1 of the key.
    return size_t(RunTreePrefix(m_BitTree, at, to) - RunTreePrefix(m_BitTree, at, from));
}

uint32_t CArticWrkRunInfo::FirstWithBit(uint32_t key, uint32_t from, uint32_t to, bool set) const {
    if (from >= to) return to;
    const size_t at = m_KeyFrom[key], length = m_KeyFrom[key + 1] - at;
    const size_t setBefore = size_t(RunTreePrefix(m_BitTree, at, from));
    // The matching notes before from; the next one after them is the first at or after from.
    const size_t before = set ? setBefore : from - setBefore;
    const size_t j = RunTreeNth(m_BitTree, at, length, before + 1, set);
    // RunTreeNth may find one past to, or none (length); either way to means none in the span.
    return j < to ? uint32_t(j) : to;
}

bool CArticWrkRunInfo::CanSelect(size_t begin, size_t end, BYTE lo, BYTE hi, const Filter& filter) {
    Follow();
    std::vector<Span> spans;
    Spans(begin, end, lo, hi, &spans);
    // Follows first, so the spans are judged on present values.
    return Answers(spans, filter);
}

std::unique_ptr<CArticWrkRunInfo::Selection> CArticWrkRunInfo::Select(size_t begin, size_t end, BYTE lo, BYTE hi,
                                                                      const Filter& filter) {
    std::unique_ptr<Selection> s(new Selection(this, begin, end, lo, hi, filter));
    // Registers the selection without checking Answers; the caller holds it, and its destructor
    // unregisters it.
    m_Selections.push_back(s.get());
    return s;
}

// ---- Selection

CArticWrkRunInfo::Selection::Selection(CArticWrkRunInfo* info, size_t begin, size_t end, BYTE lo, BYTE hi,
                                       const Filter& filter)
    : m_pInfo(info), m_Begin(begin), m_End(end), m_Lo(lo), m_Hi(hi), m_Filter(filter) {}

CArticWrkRunInfo::Selection::~Selection() {
    // Only a selection still following is in m_Selections.
    if (!m_pInfo) return;
    std::vector<Selection*>& all = m_pInfo->m_Selections;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void CArticWrkRunInfo::Selection::List() {
    if (m_Listed || !m_pInfo) return;
    // Notes must run before m_Listed is set: it reads the index only while the selection is
    // unlisted.
    Notes(&m_Notes);
    m_Listed = true;
    std::vector<Selection*>& all = m_pInfo->m_Selections;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    m_pInfo = nullptr;
}

bool CArticWrkRunInfo::Selection::Follow() {
    if (m_Listed || !m_pInfo) return false;
    m_pInfo->Follow();
    // Following the writes may have listed this selection.
    if (m_Listed) return false;
    std::vector<Span> spans;
    m_pInfo->Spans(m_Begin, m_End, m_Lo, m_Hi, &spans);
    if (!m_pInfo->Answers(spans, m_Filter)) {
        List();
        return false;
    }
    return true;
}

bool CArticWrkRunInfo::Selection::Narrow(const Filter& add) {
    if (m_Listed || !m_pInfo) return false;
    Filter sum = m_Filter;
    // Prepare may index a new slot, dropping the old one and listing this selection.
    if (!sum.Add(add) || !m_pInfo->Prepare(sum) || m_Listed) return false;
    std::vector<Span> spans;
    m_pInfo->Spans(m_Begin, m_End, m_Lo, m_Hi, &spans);
    // On false the filter stays as it was; any slot Prepare indexed stays indexed.
    if (!m_pInfo->Answers(spans, sum)) return false;
    m_Filter = sum;
    return true;
}

size_t CArticWrkRunInfo::Selection::Count() const {
    if (m_Listed || !m_pInfo) return m_Notes.size();
    const CArticWrkRunInfo& info = *m_pInfo;
    std::vector<Span> spans;
    info.Spans(m_Begin, m_End, m_Lo, m_Hi, &spans);
    size_t count = 0;
    for (const Span& s : spans) {
        const Span in = info.InRange(s, m_Filter);
        const size_t length = in.to - in.from;
        if (m_Filter.bitSlot < 0) {
            count += length;
            continue;
        }
        const size_t set = info.BitsSet(in.key, in.from, in.to);
        // Within a rising span the value filter is a range, and the bit filter counts set, or
        // unset as length minus set, notes in it.
        count += m_Filter.set ? set : length - set;
    }
    return count;
}

CArticWrkEvnt* CArticWrkRunInfo::Selection::First() const {
    if (m_Listed || !m_pInfo) return m_Notes.empty() ? nullptr : m_Notes.front();
    const CArticWrkRunInfo& info = *m_pInfo;
    std::vector<Span> spans;
    info.Spans(m_Begin, m_End, m_Lo, m_Hi, &spans);
    size_t first = m_End;
    for (const Span& s : spans) {
        const Span in = info.InRange(s, m_Filter);
        const uint32_t j = m_Filter.bitSlot < 0 ? in.from : info.FirstWithBit(in.key, in.from, in.to, m_Filter.set);
        // Each key's first match is the lowest run place of that key; the least over all keys is
        // the selection's first note, m_End standing for none.
        if (j < in.to) first = std::min<size_t>(first, info.m_Run.byKey[in.key][j]);
    }
    return first < m_End ? info.m_Run.notes[first] : nullptr;
}

void CArticWrkRunInfo::Selection::Notes(std::vector<CArticWrkEvnt*>* out) const {
    out->clear();
    if (m_Listed || !m_pInfo) {
        *out = m_Notes;
        return;
    }
    const CArticWrkRunInfo& info = *m_pInfo;
    std::vector<Span> spans;
    info.Spans(m_Begin, m_End, m_Lo, m_Hi, &spans);
    std::vector<uint32_t> places;
    for (const Span& s : spans) {
        const size_t from = info.m_KeyFrom[s.key];
        for (uint32_t j = s.from; j < s.to; ++j)
            if (info.Passes(from + j, m_Filter)) places.push_back(info.m_Run.byKey[s.key][j]);
    }
    // Places of different keys interleave; one span's places already rise.
    if (spans.size() > 1) std::sort(places.begin(), places.end());
    out->reserve(places.size());
    for (uint32_t p : places) out->push_back(info.m_Run.notes[p]);
}

bool CArticWrkRunInfo::Selection::InOrderBy(int slot) const {
    if (m_Listed || !m_pInfo || slot != m_pInfo->m_ValueSlot) return false;
    const CArticWrkRunInfo& info = *m_pInfo;
    std::vector<Span> spans;
    info.Spans(m_Begin, m_End, m_Lo, m_Hi, &spans);
    const Span* held = nullptr;
    for (const Span& s : spans) {
        const Span in = info.InRange(s, m_Filter);
        const size_t length = in.to - in.from;
        const size_t count =
            m_Filter.bitSlot < 0 ? length
                                 : (m_Filter.set ? info.BitsSet(in.key, in.from, in.to) : length - info.BitsSet(in.key, in.from, in.to));
        if (count == 0) continue;
        // More than one key holding matches cannot be in value order by key layout alone.
        if (held) return false;
        held = &s;
    }
    // The one key holding matches must rise by the slot over its whole span, so its notes in run
    // order are in value order.
    return !held || info.Rising(*held);
}
