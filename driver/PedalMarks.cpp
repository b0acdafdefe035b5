#include "driver/PedalMarks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <tuple>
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
    void Add(Held* held) { m_Held.push_back({held, int(m_Held.size())}); }
    void Sort() {
        std::stable_sort(m_Held.begin(), m_Held.end(),
                         [](const Entry& a, const Entry& b) { return a.held->start < b.held->start; });
        const int n = int(m_Held.size());
        m_Down.resize(size_t(n));
        m_Up.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const bool taken = m_Held[size_t(i)].held->taken;
            m_Down[size_t(i)] = taken ? i - 1 : i;
            m_Up[size_t(i)] = taken ? i + 1 : i;
        }
    }
    // Of the free notes whose starts lie nearest to time, the one held
    // longest, and of those the first held: its place, -1 when none is free.
    int Nearest(INT64 time) {
        const int n = int(m_Held.size());
        const int at = int(std::lower_bound(m_Held.begin(), m_Held.end(), time,
                                            [](const Entry& e, INT64 t) { return e.held->start < t; }) -
                           m_Held.begin());
        const int below = Find(m_Down, at - 1, -1), above = Find(m_Up, at, n);
        const INT64 dBelow = below >= 0 ? time - StartAt(below) : INT64_MAX;
        const INT64 dAbove = above < n ? StartAt(above) - time : INT64_MAX;
        int best = -1;
        const auto consider = [&](int i) {
            const Entry& e = m_Held[size_t(i)];
            if (best < 0 || e.held->end > m_Held[size_t(best)].held->end ||
                (e.held->end == m_Held[size_t(best)].held->end && e.order < m_Held[size_t(best)].order))
                best = i;
        };
        if (below >= 0 && dBelow <= dAbove)
            for (int i = below; i >= 0 && StartAt(i) == StartAt(below); i = Find(m_Down, i - 1, -1)) consider(i);
        if (above < n && dAbove <= dBelow)
            for (int i = above; i < n && StartAt(i) == StartAt(above); i = Find(m_Up, i + 1, n)) consider(i);
        return best;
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
        int order;  // the place among the key's notes as they were held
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
};

// a + b for distances (not below 0), stopping at the largest value.
INT64 AddDistance(INT64 a, INT64 b) { return b > INT64_MAX - a ? INT64_MAX : a + b; }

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
    bool pedal = false, marked = false;
    std::multimap<int, HeldKey> held;
    ForEachPedalSongEvent(doc, tracks, [&](const PedalSongEvent& e) {
        if (IsPedalMessage(e.info)) {
            pedal = true;
            return;
        }
        const int count = CDataManager::PedalsBeforeOff(e.info);
        marked = marked || count > 0;
        held.emplace(int(e.info.Data1), HeldKey{e.object, e.time, e.end, count, false});
    });
    if (!pedal && !marked) return;
    m_Held = std::move(held);
    ForEachPedalSongEvent(doc, AllTracks(doc), [&](const PedalSongEvent& e) {
        if (e.info.Kind == MPEVENT_KIND_NOTE) m_Before.insert(e.object);
    });
}

int CPedalMarks::Carry(CPhrasorDoc& doc) {
    if (IsEmpty()) return 0;
    // The song now: its notes, the pedal messages of each channel and the
    // strikes of each key, by time.
    const std::vector<POSITION> all = AllTracks(doc);
    std::set<const CSongEvent*> now;
    std::map<LONG, std::multiset<INT64>> pedals;
    std::map<std::pair<LONG, int>, std::multiset<INT64>> strikes;
    ForEachPedalSongEvent(doc, all, [&](const PedalSongEvent& e) {
        if (IsPedalMessage(e.info)) {
            pedals[e.channel].insert(e.time);
            return;
        }
        now.insert(e.object);
        strikes[{e.channel, int(e.info.Data1)}].insert(e.time);
    });
    // A note the write-back left in place keeps what it has.
    for (auto& h : m_Held) h.second.taken = h.second.taken || now.count(h.second.object) != 0;
    std::map<int, FreeByStart<HeldKey>> freeByKey;
    for (auto& h : m_Held) freeByKey[h.first].Add(&h.second);
    for (auto& byKey : freeByKey) byKey.second.Sort();
    // The new notes: chosen first, edited after the walk.
    std::vector<PedalSongEvent> taking;
    // Lets the new note `e` go as the song's note at `from` among its key's
    // free notes was let go, where the song still held that key there.
    const auto letGoAs = [&](const PedalSongEvent& e, FreeByStart<HeldKey>& keyFree, int from) {
        HeldKey& k = keyFree.At(from);
        const int key = int(e.info.Data1);
        // The next strike of its key from the note's end on (a strike while it
        // sounds is the song's own, a key struck again before the first
        // strike is let go: the key stays down through both).
        const std::multiset<INT64>& keyStrikes = strikes[{e.channel, key}];
        const auto struck = keyStrikes.lower_bound(std::max(e.end, e.time + 1));
        // The pedal's ticks from the note's end on, up to that strike: the
        // last where the song still held the key (a pedal let up and put down
        // again a tick or two apart, the key let go after it went down: the
        // key was down through both, and rings on).
        const std::multiset<INT64>& times = pedals[e.channel];
        INT64 letGo = -1;
        for (auto t = times.lower_bound(e.end); t != times.end() && *t <= e.end + kSlack; t = times.upper_bound(*t)) {
            const INT64 at = *t;
            if (struck != keyStrikes.end() && *struck <= at) break;
            if (at > k.end || (at == k.end && k.marked == 0)) break;
            letGo = at;
        }
        if (letGo < 0) return;
        keyFree.Take(from);
        taking.push_back(e);
        SongEventInfo& info = taking.back().info;
        info.Duration += LONG(letGo - e.end);
        CDataManager::SetPedalsBeforeOff(info, letGo < k.end ? std::min(int(times.count(letGo)), 255) : k.marked);
    };
    // Of the free notes of `key`, the one whose start lies nearest to the new
    // note's that starts by its end: its place, -1 when none.
    const auto candidate = [&](const PedalSongEvent& e, int key) {
        const auto found = freeByKey.find(key);
        const int i = found == freeByKey.end() ? -1 : found->second.Nearest(e.time);
        return i >= 0 && found->second.At(i).start <= e.end ? i : -1;
    };
    const auto sounds = [](const PedalSongEvent& e, const HeldKey& held) { return held.end >= e.time; };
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
    // The shift (a new note's key less its song note's, a whole number of
    // octaves) of the chord fresh[first, last): the one that finds a free
    // song note sounding with most of its notes, then the one whose notes lie
    // nearest to theirs in start, then in length, then the smallest, and of
    // two as small the one up from a lower key. 0 when no note finds one.
    const auto chordShift = [&](size_t first, size_t last) {
        struct Vote {
            int notes = 0;
            INT64 start = 0, length = 0;
            int shift = 0;
            auto Rank() const { return std::make_tuple(-notes, start, length, std::abs(shift), -shift); }
        };
        std::map<int, Vote> votes;
        for (size_t i = first; i < last; ++i) {
            const PedalSongEvent& e = fresh[i];
            const int key = int(e.info.Data1);
            for (int other = key % 12; other < 128; other += 12) {
                const int at = candidate(e, other);
                if (at < 0 || !sounds(e, freeByKey[other].At(at))) continue;
                const HeldKey& held = freeByKey[other].At(at);
                Vote& vote = votes[key - other];
                vote.shift = key - other;
                ++vote.notes;
                vote.start = AddDistance(vote.start, std::llabs(held.start - e.time));
                vote.length = AddDistance(vote.length, std::llabs((held.end - held.start) - (e.end - e.time)));
            }
        }
        const Vote* best = nullptr;
        for (const auto& vote : votes)
            if (!best || vote.second.Rank() < best->Rank()) best = &vote.second;
        return best ? best->shift : 0;
    };
    // A key shift moves the notes struck together the same way, and a fold
    // into a choir's or a vocal's range moves only some of them (the top
    // keys): so each chord's notes (struck within `kChordSpread` of its
    // first) that the chord's shift gives a free song note sounding with
    // them play that note, the one of that key that started nearest to them
    // (a stroke or a groove moves a start a little; a key struck again is a
    // note of its own), and of a key struck twice on one tick the one held
    // longest (a strike of no length and the held one play as the held
    // note). A note of an untouched chord plays the song's note of its own
    // key; a note of a dyad an octave apart moved an octave plays the song's
    // note it was made from, not the other key's note it lands on.
    std::vector<const PedalSongEvent*> unexplained;
    for (size_t first = 0, last = 0; first < fresh.size(); first = last) {
        while (last < fresh.size() && fresh[last].time - fresh[first].time <= kChordSpread) ++last;
        const int shift = chordShift(first, last);
        for (size_t i = first; i < last; ++i) {
            const PedalSongEvent& e = fresh[i];
            const int source = int(e.info.Data1) - shift;
            const int from = source >= 0 && source < 128 ? candidate(e, source) : -1;
            if (from >= 0 && sounds(e, freeByKey[source].At(from))) letGoAs(e, freeByKey[source], from);
            else unexplained.push_back(&e);
        }
    }
    // A note its chord's shift does not explain, once every chord has taken
    // its song notes: the free note of its own key that sounds with it; else
    // (a top key folded by octaves) the song's note of its pitch an octave or
    // more away that sounds with it, the one it was made from where that can
    // be told: the nearest start, then the length nearest to its own, then
    // the nearest in pitch (of a chord struck with its keys doubled two
    // octaves down, a top note let go before the pedal plays the top note of
    // the song, not the one held on below it). Without one, the nearest note
    // of its own key.
    for (const PedalSongEvent* note : unexplained) {
        const PedalSongEvent& e = *note;
        const int key = int(e.info.Data1);
        const int own = candidate(e, key);
        if (own >= 0 && sounds(e, freeByKey[key].At(own))) {
            letGoAs(e, freeByKey[key], own);
            continue;
        }
        const INT64 length = e.end - e.time;
        struct Source {
            int key = -1, at = -1;
            INT64 start = 0, length = 0;
            int pitch = 0;
            bool operator<(const Source& o) const {
                return std::tie(start, length, pitch) < std::tie(o.start, o.length, o.pitch);
            }
        } best;
        for (int other = key % 12; other < 128; other += 12) {
            const int i = other == key ? -1 : candidate(e, other);
            if (i < 0 || !sounds(e, freeByKey[other].At(i))) continue;
            const HeldKey& held = freeByKey[other].At(i);
            const Source found{other, i, std::llabs(held.start - e.time), std::llabs(held.end - held.start - length),
                               std::abs(other - key)};
            if (best.at < 0 || found < best) best = found;
        }
        if (best.at >= 0) {
            letGoAs(e, freeByKey[best.key], best.at);
            continue;
        }
        if (own >= 0) letGoAs(e, freeByKey[key], own);
    }
    m_Held.clear();
    m_Before.clear();
    for (const PedalSongEvent& note : taking)
        if (!doc.ReplaceEvent(note.track, note.block, note.event, note.info, EDIT_EXTENDED_TAKE)) return -1;
    return int(taking.size());
}
