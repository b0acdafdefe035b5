#include "driver/PedalMarks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "host/Block.h"
#include "host/DataManager.h"
#include "host/PhrasorDoc.h"
#include "host/Track.h"
#include "platform/MidiNumbers.h"

namespace {

// Where an event of the song lies, and what it is.
struct PedalSongEvent {
    POSITION track, block, event;
    const CSongEvent* object;
    SongEventInfo info;  // time relative to the block
    LONG channel;        // the channel the song is saved with
    INT64 time, end;     // absolute
};

bool IsPedalMessage(const SongEventInfo& info) {
    return info.Kind == MPEVENT_KIND_CONTROL && info.Data1 == midi::kCcSustain;
}

// visit(event) for every note and pedal message of the tracks' ordinary
// blocks (a track named twice is walked once); a link block shows another
// block's events, which are not the track's own.
template <class Visit>
void ForEachPedalSongEvent(const CPhrasorDoc& doc, const std::vector<POSITION>& tracks, Visit visit) {
    std::vector<POSITION> walked;
    for (POSITION trackPos : tracks) {
        if (!trackPos || doc.TrackIndex(trackPos) < 0 ||
            std::find(walked.begin(), walked.end(), trackPos) != walked.end())
            continue;
        walked.push_back(trackPos);
        const CTrack* track = doc.GetTrackList().GetAt(trackPos);
        const LONG trackChannel = track->GetInfo().Channel;
        const CBlockList& blocks = track->GetBlockList();
        for (POSITION blockPos = blocks.GetHeadPosition(); blockPos;) {
            const POSITION thisBlock = blockPos;
            const CBlock* block = blocks.GetNext(blockPos);
            if (block->IsLink()) continue;
            const INT64 start = block->GetInfo().Start;
            const CSongEventList& events = block->GetEventList();
            for (POSITION eventPos = events.GetHeadPosition(); eventPos;) {
                const POSITION thisEvent = eventPos;
                const CSongEvent* event = events.GetNext(eventPos);
                const SongEventInfo& info = event->GetInfo();
                if (info.Kind != MPEVENT_KIND_NOTE && !IsPedalMessage(info)) continue;
                // The track's channel, when it has one, is the channel the song is saved with.
                const LONG channel = trackChannel >= 0 && trackChannel < 16 ? trackChannel : info.Channel;
                const INT64 time = AddSongTime(start, info.Time);
                const INT64 end = info.Kind == MPEVENT_KIND_NOTE ? AddSongTime(time, info.Duration) : time;
                visit(PedalSongEvent{trackPos, thisBlock, thisEvent, event, info, channel, time, end});
            }
        }
    }
}

// A key's held notes in order of their starts (a start held twice in the
// order the notes were held), with links past the notes already taken on
// both sides, so that the free notes nearest a time are found without
// passing every note of the key (a long part strikes each key many times).
template <class Held>
class FreeByStart {
public:
    void Add(Held* held) { m_Held.push_back({held}); }
    void Sort() {
        std::stable_sort(m_Held.begin(), m_Held.end(),
                         [](const Entry& a, const Entry& b) { return a.held->start < b.held->start; });
        const int n = int(m_Held.size());
        m_Down.resize(size_t(n));
        m_Up.resize(size_t(n));
        m_LastEnd.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            m_Held[size_t(i)].held->place = i;
            const bool taken = m_Held[size_t(i)].held->taken;
            m_Down[size_t(i)] = taken ? i - 1 : i;
            m_Up[size_t(i)] = taken ? i + 1 : i;
            const INT64 end = m_Held[size_t(i)].held->end;
            m_LastEnd[size_t(i)] = i > 0 ? std::max(m_LastEnd[size_t(i - 1)], end) : end;
        }
    }
    // visit(place) for each free note that sounds with a note held from time
    // to end (started by its end, lasting to its start, or struck with it:
    // from `struck` on), nearest in start first, while more(that distance)
    // holds. The walk back stops where no earlier note of the key lasts to
    // time.
    template <class More, class Visit>
    void ForEachSounding(INT64 time, INT64 end, INT64 struck, More more, Visit visit) {
        const int n = int(m_Held.size());
        const int at = int(std::lower_bound(m_Held.begin(), m_Held.end(), time,
                                            [](const Entry& e, INT64 t) { return e.held->start < t; }) -
                           m_Held.begin());
        int below = Find(m_Down, at - 1, -1), above = Find(m_Up, at, n);
        for (;;) {
            const bool back = below >= 0 && (m_LastEnd[size_t(below)] >= time || StartAt(below) >= struck);
            const bool on = above < n && StartAt(above) <= end;
            const INT64 dBelow = back ? time - StartAt(below) : INT64_MAX;
            const INT64 dAbove = on ? StartAt(above) - time : INT64_MAX;
            if (!back && !on) return;
            if (back && dBelow <= dAbove) {
                if (!more(dBelow)) return;
                if (m_Held[size_t(below)].held->end >= time || StartAt(below) >= struck) visit(below);
                below = Find(m_Down, below - 1, -1);
            } else {
                if (!more(dAbove)) return;
                visit(above);
                above = Find(m_Up, above + 1, n);
            }
        }
    }
    Held& At(int i) { return *m_Held[size_t(i)].held; }
    // Marks the note at i taken: the searches pass it from now on.
    void Take(int i) {
        m_Held[size_t(i)].held->taken = true;
        m_Down[size_t(i)] = i - 1;
        m_Up[size_t(i)] = i + 1;
    }

private:
    struct Entry {
        Held* held;
    };
    INT64 StartAt(int i) const { return m_Held[size_t(i)].held->start; }
    // The first free place from i on along the links (each shortened to the
    // place found); `end` when none.
    static int Find(std::vector<int>& link, int i, int end) {
        int root = i;
        while (root != end && link[size_t(root)] != root) root = link[size_t(root)];
        while (i != end && link[size_t(i)] != i) {
            const int next = link[size_t(i)];
            link[size_t(i)] = root;
            i = next;
        }
        return root;
    }
    std::vector<Entry> m_Held;
    std::vector<int> m_Down, m_Up;
    std::vector<INT64> m_LastEnd;  // the latest end of the notes up to each place
};

// How far a song note lies from a new note that may have been made from it,
// compared in order: its start's and its end's distances from the new
// note's together (a start within `kChordSpread` of the new note's counts as
// struck with it: a strum spreads a chord the song strikes at once), then
// the keys between them (a note a script made up, a strum's or a fret
// noise's, takes no song note from the notes it moved), then whether the
// song let it go after pedal messages on the new note's tick (a new note's
// key-up comes before them), then the keys squared (the notes of a chord
// moved together lie nearer than a note moved twice as far beside one left
// where it is), and of two as far the one up from a lower key.
struct SourceCost {
    INT64 near = 0, keys = 0, order = 0, keysSquared = 0, lower = 0;
    SourceCost operator+(const SourceCost& o) const {
        return {near + o.near, keys + o.keys, order + o.order, keysSquared + o.keysSquared, lower + o.lower};
    }
    SourceCost operator-(const SourceCost& o) const {
        return {near - o.near, keys - o.keys, order - o.order, keysSquared - o.keysSquared, lower - o.lower};
    }
    bool operator<(const SourceCost& o) const {
        return std::tie(near, keys, order, keysSquared, lower) <
               std::tie(o.near, o.keys, o.order, o.keysSquared, o.lower);
    }
};

// Song times lie far below this: distances are held under it so that sums of
// a chord's costs stay exact.
constexpr INT64 kFarTicks = INT64(1) << 40;

// How far a start lies from another, a chord's spread not counted.
INT64 StartDistance(INT64 distance) {
    return std::min(std::max(distance - CPedalMarks::kChordSpread, INT64(0)), kFarTicks);
}

template <class Held>
SourceCost CostOfSource(INT64 time, INT64 end, int key, const Held& held, int heldKey) {
    const INT64 start = StartDistance(std::llabs(held.start - time));
    const INT64 ticks = std::min(INT64(std::llabs(held.end - end)), kFarTicks);
    const INT64 order = ticks == 0 && held.marked > 0 ? 1 : 0;
    const INT64 keys = std::abs(key - heldKey);
    return {start + ticks, keys, order, keys * keys, heldKey - key};
}

// The pairing of rows with columns of least cost in all (rows <= columns),
// every row paired: the column of each row.
std::vector<int> LeastCostPairs(const std::vector<std::vector<SourceCost>>& cost) {
    const int rows = int(cost.size()), columns = rows ? int(cost[0].size()) : 0;
    const SourceCost unbounded{INT64_MAX / 4, 0, 0, 0, 0};
    // Potentials and the column each row path passes (one-based; column 0 is
    // the row being placed).
    std::vector<SourceCost> rowPotential(size_t(rows) + 1), columnPotential(size_t(columns) + 1);
    std::vector<int> rowOf(size_t(columns) + 1, 0), way(size_t(columns) + 1, 0);
    for (int row = 1; row <= rows; ++row) {
        rowOf[0] = row;
        int column = 0;
        std::vector<SourceCost> least(size_t(columns) + 1, unbounded);
        std::vector<bool> used(size_t(columns) + 1, false);
        do {
            used[size_t(column)] = true;
            const int from = rowOf[size_t(column)];
            SourceCost delta = unbounded;
            int next = 0;
            for (int j = 1; j <= columns; ++j) {
                if (used[size_t(j)]) continue;
                const SourceCost reduced =
                    cost[size_t(from - 1)][size_t(j - 1)] - rowPotential[size_t(from)] - columnPotential[size_t(j)];
                if (reduced < least[size_t(j)]) {
                    least[size_t(j)] = reduced;
                    way[size_t(j)] = column;
                }
                if (least[size_t(j)] < delta) {
                    delta = least[size_t(j)];
                    next = j;
                }
            }
            for (int j = 0; j <= columns; ++j) {
                if (used[size_t(j)]) {
                    rowPotential[size_t(rowOf[size_t(j)])] = rowPotential[size_t(rowOf[size_t(j)])] + delta;
                    columnPotential[size_t(j)] = columnPotential[size_t(j)] - delta;
                } else {
                    least[size_t(j)] = least[size_t(j)] - delta;
                }
            }
            column = next;
        } while (rowOf[size_t(column)] != 0);
        do {
            const int previous = way[size_t(column)];
            rowOf[size_t(column)] = rowOf[size_t(previous)];
            column = previous;
        } while (column != 0);
    }
    std::vector<int> columnOf(size_t(rows), -1);
    for (int j = 1; j <= columns; ++j)
        if (rowOf[size_t(j)] > 0) columnOf[size_t(rowOf[size_t(j)] - 1)] = j - 1;
    return columnOf;
}

// The song note a new note plays: its key and its place among the key's
// free notes; key -1 when none.
struct SourceMatch {
    int key = -1, at = -1;
};

// More notes of one pitch than this in one chord (no hand plays so many) are
// matched one after the other, each to its nearest free note.
constexpr size_t kMatchedTogether = 16;

// The song notes that new notes of one pitch, struck together, play: of the
// free notes of that pitch that sound with them (or were struck with them: a
// strum delays a strike of no length past its end), those nearest
// (SourceCost) in all.
template <class Held>
std::vector<SourceMatch> MatchSources(const std::vector<const PedalSongEvent*>& notes,
                                      std::map<int, FreeByStart<Held>>& freeByKey) {
    // Each note's nearest sounding free notes: as many as the notes, which is
    // enough for the least pairing (a note paired further away has one of
    // them left free).
    const size_t keep = notes.size() > kMatchedTogether ? 1 : notes.size();
    struct Candidate {
        SourceCost cost;
        SourceMatch source;
    };
    std::vector<std::vector<Candidate>> nearest(notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        const PedalSongEvent& e = *notes[i];
        const int key = int(e.info.Data1);
        std::vector<Candidate>& found = nearest[i];
        for (int other = key % 12; other < 128; other += 12) {
            const auto free = freeByKey.find(other);
            if (free == freeByKey.end()) continue;
            FreeByStart<Held>& keyFree = free->second;
            // A note whose start lies that far lies at least as far away: the
            // walk stops once that is farther than all kept.
            keyFree.ForEachSounding(
                e.time, e.end, e.time - CPedalMarks::kChordSpread,
                [&](INT64 start) { return found.size() < keep || StartDistance(start) <= found.back().cost.near; },
                [&](int at) {
                    const Candidate c{CostOfSource(e.time, e.end, key, keyFree.At(at), other), {other, at}};
                    found.insert(std::upper_bound(found.begin(), found.end(), c,
                                                  [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; }),
                                 c);
                    if (found.size() > keep) found.pop_back();
                });
        }
    }
    std::vector<SourceMatch> matches(notes.size());
    if (notes.size() > kMatchedTogether) {
        // One after the other: a note whose nearest is taken goes without.
        std::set<std::pair<int, int>> taken;
        for (size_t i = 0; i < notes.size(); ++i)
            if (!nearest[i].empty() && taken.insert({nearest[i][0].source.key, nearest[i][0].source.at}).second)
                matches[i] = nearest[i][0].source;
        return matches;
    }
    // The columns: every candidate once, then a column of its own for each
    // note, dearer than any candidate, where it goes without.
    std::vector<SourceMatch> columns;
    for (const auto& found : nearest)
        for (const Candidate& c : found)
            if (std::none_of(columns.begin(), columns.end(), [&](const SourceMatch& m) {
                    return m.key == c.source.key && m.at == c.source.at;
                }))
                columns.push_back(c.source);
    const size_t sources = columns.size();
    // Farther than any candidate, and than going without.
    const SourceCost without{kFarTicks * 8, 0, 0, 0, 0}, never{kFarTicks * 64, 0, 0, 0, 0};
    std::vector<std::vector<SourceCost>> cost(notes.size(), std::vector<SourceCost>(sources + notes.size(), never));
    for (size_t i = 0; i < notes.size(); ++i) {
        for (const Candidate& c : nearest[i])
            for (size_t j = 0; j < sources; ++j)
                if (columns[j].key == c.source.key && columns[j].at == c.source.at) cost[i][j] = c.cost;
        cost[i][sources + i] = without;
    }
    const std::vector<int> pairs = LeastCostPairs(cost);
    for (size_t i = 0; i < notes.size(); ++i)
        if (pairs[i] >= 0 && size_t(pairs[i]) < sources) matches[i] = columns[size_t(pairs[i])];
    return matches;
}

// Every track of the song.
std::vector<POSITION> AllTracks(const CPhrasorDoc& doc) {
    std::vector<POSITION> tracks;
    for (POSITION p = doc.GetTrackList().GetHeadPosition(); p; doc.GetTrackList().GetNext(p)) tracks.push_back(p);
    return tracks;
}

}  // namespace

void CPedalMarks::Collect(const CPhrasorDoc& doc, const std::vector<POSITION>& tracks) {
    m_Held.clear();
    m_Before.clear();
    m_SongPedals.clear();
    bool pedal = false, marked = false;
    std::multimap<int, HeldKey> held;
    ForEachPedalSongEvent(doc, tracks, [&](const PedalSongEvent& e) {
        if (IsPedalMessage(e.info)) {
            pedal = true;
            return;
        }
        const int count = CDataManager::PedalsBeforeOff(e.info);
        marked = marked || count > 0;
        held.emplace(int(e.info.Data1),
                     HeldKey{e.object, e.event, e.channel, int(e.info.Data1), e.time, e.end, count, false, -1});
    });
    if (!pedal && !marked) return;
    m_Held = std::move(held);
    ForEachPedalSongEvent(doc, AllTracks(doc), [&](const PedalSongEvent& e) {
        if (e.info.Kind == MPEVENT_KIND_NOTE) m_Before.insert(e.object);
        else m_SongPedals[e.channel].push_back(e.time);
    });
    for (auto& channel : m_SongPedals) std::sort(channel.second.begin(), channel.second.end());
}

int CPedalMarks::Carry(CPhrasorDoc& doc, const std::vector<std::pair<POSITION, POSITION>>& sources) {
    if (IsEmpty()) return 0;
    // The song now: its notes, the pedal messages of each channel and the
    // strikes of each key, by time.
    const std::vector<POSITION> all = AllTracks(doc);
    std::set<const CSongEvent*> now;
    std::map<LONG, std::vector<std::pair<INT64, bool>>> messages;  // each pedal message: its tick, down
    std::map<std::pair<LONG, int>, std::multiset<INT64>> strikes;
    ForEachPedalSongEvent(doc, all, [&](const PedalSongEvent& e) {
        if (IsPedalMessage(e.info)) {
            messages[e.channel].emplace_back(e.time, e.info.Data2 >= 64);
            return;
        }
        now.insert(e.object);
        strikes[{e.channel, int(e.info.Data1)}].insert(e.time);
    });
    // Each channel's pedal ticks in order (those of one tick as the song
    // sends them) and, for each message, the tick of the press that put the
    // pedal down when it leaves it down (-1 when it leaves it up).
    std::map<LONG, std::vector<INT64>> pedals;
    std::map<LONG, std::vector<INT64>> pressOf;
    for (auto& channel : messages) {
        std::stable_sort(channel.second.begin(), channel.second.end(),
                         [](const std::pair<INT64, bool>& a, const std::pair<INT64, bool>& b) { return a.first < b.first; });
        std::vector<INT64>& ticks = pedals[channel.first];
        std::vector<INT64>& presses = pressOf[channel.first];
        for (const auto& m : channel.second) {
            ticks.push_back(m.first);
            const INT64 before = presses.empty() ? -1 : presses.back();
            presses.push_back(!m.second ? -1 : before >= 0 ? before : m.first);
        }
    }
    // The tick the song had a pedal message on, from the tick of one of
    // `channel` now (a channel the part put notes on has the part's pedal,
    // `songChannel`'s): the write-back writes the pedal messages anew, in the
    // engine's ticks, which may cut a tick one way and a key-up on it the
    // other. The messages keep their order: the song's tick of the last
    // message on the tick; where their count changed, the song's tick
    // nearest to it (of two as near the later), within `kSlack`.
    const auto songTick = [&](LONG songChannel, LONG channel, INT64 at) {
        const std::vector<INT64>& was = m_SongPedals[songChannel];
        const std::vector<INT64>& ticks = pedals[channel];
        const auto after = std::upper_bound(ticks.begin(), ticks.end(), at);
        if (was.size() == ticks.size() && after != ticks.begin() && *(after - 1) == at)
            return was[size_t(after - ticks.begin()) - 1];
        const auto above = std::lower_bound(was.begin(), was.end(), at);
        INT64 best = at, distance = kSlack + 1;
        if (above != was.end() && *above - at < distance) best = *above, distance = *above - at;
        if (above != was.begin() && at - *(above - 1) < distance) best = *(above - 1);
        return best;
    };
    // A note the write-back left in place keeps what it has.
    for (auto& h : m_Held) h.second.taken = h.second.taken || now.count(h.second.object) != 0;
    std::map<int, FreeByStart<HeldKey>> freeByKey;
    for (auto& h : m_Held) freeByKey[h.first].Add(&h.second);
    for (auto& byKey : freeByKey) byKey.second.Sort();
    // The new notes: chosen first, edited after the walk.
    std::vector<PedalSongEvent> taking;
    // Lets the new note `e` go as the song's note at `from` among its key's
    // free notes was let go, where the song still held that key there.
    // A note the conversion moved from the song note (`sourced`) keeps that
    // note's pedal at any distance: moved earlier, it is held on through the
    // pedal's ticks that the song's key was still down at; moved later, past
    // a press the song's key was let go before, it is let go on the press's
    // tick, before its messages. A note matched by times keeps the window of
    // the engine's cuts.
    const auto letGoAs = [&](const PedalSongEvent& e, FreeByStart<HeldKey>& keyFree, int from, bool sourced) {
        HeldKey& k = keyFree.At(from);
        const int key = int(e.info.Data1);
        // The next strike of its key from the note's end on (a strike while it
        // sounds is the song's own, a key struck again before the first
        // strike is let go: the key stays down through both).
        const std::multiset<INT64>& keyStrikes = strikes[{e.channel, key}];
        const auto struck = keyStrikes.lower_bound(std::max(e.end, e.time + 1));
        // Whether the song still held the key at the pedal messages of a
        // tick, named as the song had it.
        const auto held = [&](INT64 was) { return was < k.end || (was == k.end && k.marked > 0); };
        // The pedal's ticks from the note's end on, up to that strike: the
        // last where the song still held the key (a pedal let up and put down
        // again a tick or two apart, the key let go after it went down: the
        // key was down through both, and rings on).
        const std::vector<INT64>& times = pedals[e.channel];
        const auto onOrAfter = [&](INT64 at) { return std::lower_bound(times.begin(), times.end(), at); };
        const auto after = [&](INT64 at) { return std::upper_bound(times.begin(), times.end(), at); };
        INT64 letGo = -1;
        // How far the conversion moved the note's start and its end from the
        // song note's (a move keeps the length; a note the script lengthened,
        // a run merged into one note, or shortened, a detached note, keeps the
        // end the script gave it).
        const INT64 startMove = e.time - k.start, endMove = e.end - k.end;
        const bool movedEarlier = sourced && startMove < 0 && endMove >= startMove - kSlack;
        for (auto t = onOrAfter(e.end); t != times.end() && (movedEarlier || *t <= e.end + kSlack); t = after(*t)) {
            const INT64 at = *t;
            if (struck != keyStrikes.end() && *struck <= at) break;
            if (!held(songTick(k.channel, e.channel, at))) break;
            letGo = at;
        }
        if (letGo >= 0) {
            keyFree.Take(from);
            taking.push_back(e);
            SongEventInfo& info = taking.back().info;
            info.Duration += LONG(letGo - e.end);
            const INT64 was = songTick(k.channel, e.channel, letGo);
            CDataManager::SetPedalsBeforeOff(info, was < k.end ? std::min(int(after(letGo) - onOrAfter(letGo)), 255) : k.marked);
            return;
        }
        // The pedal's ticks the note holds through, up to `kSlack` before its
        // end: the first that the song's key was let go before (its end cut
        // the other way than the pedal's tick) ends it as far before it as
        // the song's did, on its tick in the same place among its messages,
        // so that it stops as the song's did.
        for (auto t = onOrAfter(e.end - kSlack); t != times.end() && *t < e.end; t = after(*t)) {
            const INT64 at = *t, was = songTick(k.channel, e.channel, at);
            if (held(was)) continue;
            const INT64 end = at - (was - k.end);
            if (was - k.end > kSlack || end <= e.time) break;
            keyFree.Take(from);
            taking.push_back(e);
            SongEventInfo& info = taking.back().info;
            info.Duration -= LONG(e.end - end);
            CDataManager::SetPedalsBeforeOff(info, end == at ? k.marked : 0);
            return;
        }
        if (!sourced || endMove > std::max<INT64>(startMove, 0) + kSlack || onOrAfter(e.end) == times.begin()) return;
        // The press that holds the pedal down at the note's key-up (the
        // key-up of a new note comes before the messages of its tick), where
        // the note was struck before it and the song's key was let go before
        // it: the note is let go on the press's tick, before its messages.
        const INT64 press = pressOf[e.channel][size_t(onOrAfter(e.end) - times.begin()) - 1];
        if (press <= e.time) return;
        const INT64 was = songTick(k.channel, e.channel, press);
        if (was < k.end || held(was)) return;
        keyFree.Take(from);
        taking.push_back(e);
        SongEventInfo& info = taking.back().info;
        info.Duration -= LONG(e.end - press);
        CDataManager::SetPedalsBeforeOff(info, 0);
    };
    // The new notes, in order of their starts (of one start, in the order of
    // the song's tracks).
    std::vector<PedalSongEvent> fresh;
    ForEachPedalSongEvent(doc, all, [&](const PedalSongEvent& e) {
        if (e.info.Kind != MPEVENT_KIND_NOTE || m_Before.count(e.object) || CDataManager::PedalsBeforeOff(e.info))
            return;
        if (pedals.count(e.channel)) fresh.push_back(e);
    });
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const PedalSongEvent& a, const PedalSongEvent& b) { return a.time < b.time; });
    // A new note the conversion made from a song note (a key shift, a fold,
    // a move in time, a split) plays that note, whatever other notes of its
    // pitch lie near: no other new note takes it.
    std::unordered_map<POSITION, HeldKey*> heldAt;
    for (auto& h : m_Held) heldAt.emplace(h.second.event, &h.second);
    std::unordered_map<POSITION, HeldKey*> sourceOf;
    for (const auto& link : sources) {
        const auto source = heldAt.find(link.second);
        if (source != heldAt.end()) sourceOf.emplace(link.first, source->second);
    }
    std::vector<std::pair<const PedalSongEvent*, HeldKey*>> made;
    std::vector<PedalSongEvent> unmade;
    for (const PedalSongEvent& e : fresh) {
        const auto source = sourceOf.find(e.event);
        if (source == sourceOf.end()) {
            unmade.push_back(e);
            continue;
        }
        made.emplace_back(&e, source->second);
        freeByKey[source->second->key].Take(source->second->place);
    }
    for (const auto& note : made) letGoAs(*note.first, freeByKey[note.second->key], note.second->place, true);
    // The notes a script made up (a key noise, an added string, a fret
    // noise) play the free song notes of their pitch nearest them.
    fresh = std::move(unmade);
    // A key shift or a fold into a voice's range moves keys, not times: each
    // new note plays the free song note of its pitch (its key or an octave or
    // more away) that sounds with it and whose start and end lie nearest its
    // own (SourceCost); the notes of a chord (struck within `kChordSpread` of
    // its first) are matched together, so that their distance in all is least.
    for (size_t first = 0, last = 0; first < fresh.size(); first = last) {
        while (last < fresh.size() && fresh[last].time - fresh[first].time <= kChordSpread) ++last;
        for (int pitch = 0; pitch < 12; ++pitch) {
            std::vector<const PedalSongEvent*> notes;
            for (size_t i = first; i < last; ++i)
                if (int(fresh[i].info.Data1) % 12 == pitch) notes.push_back(&fresh[i]);
            if (notes.empty()) continue;
            const std::vector<SourceMatch> matches = MatchSources(notes, freeByKey);
            for (size_t i = 0; i < notes.size(); ++i)
                if (matches[i].key >= 0) letGoAs(*notes[i], freeByKey[matches[i].key], matches[i].at, false);
        }
    }
    m_Held.clear();
    m_Before.clear();
    m_SongPedals.clear();
    for (const PedalSongEvent& note : taking)
        if (!doc.ReplaceEvent(note.track, note.block, note.event, note.info, EDIT_EXTENDED_TAKE)) return -1;
    return int(taking.size());
}
