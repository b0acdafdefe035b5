#include "driver/PedalMarks.h"

#include <algorithm>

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
    // The new notes: chosen first, edited after the walk.
    std::vector<PedalSongEvent> taking;
    ForEachPedalSongEvent(doc, all, [&](const PedalSongEvent& e) {
        if (e.info.Kind != MPEVENT_KIND_NOTE || m_Before.count(e.object) || CDataManager::PedalsBeforeOff(e.info))
            return;
        const auto channelPedals = pedals.find(e.channel);
        if (channelPedals == pedals.end()) return;
        const int key = int(e.info.Data1);
        // The song's note the new one plays: of the notes of its key, the one
        // that started nearest to it (a stroke or a groove moves a start a
        // little; a key struck again is a note of its own), and of a key
        // struck twice on one tick the one held longest (a strike of no length
        // and the held one play as the held note).
        const auto keyHeld = m_Held.equal_range(key);
        const auto distance = [&](const HeldKey& k) { return k.start > e.time ? k.start - e.time : e.time - k.start; };
        const auto nearer = [&](const HeldKey& a, const HeldKey& b) {
            return distance(a) != distance(b) ? distance(a) < distance(b) : a.end > b.end;
        };
        auto from = keyHeld.second;
        for (auto h = keyHeld.first; h != keyHeld.second; ++h)
            if (!h->second.taken && (from == keyHeld.second || nearer(h->second, from->second))) from = h;
        if (from == keyHeld.second || from->second.start > e.end) return;
        HeldKey& k = from->second;
        const std::multiset<INT64>& keyStrikes = strikes[{e.channel, key}];
        const auto struck = keyStrikes.upper_bound(e.time);
        // The pedal's ticks from the note's end on, up to the next strike of
        // its key: the first where the song still held the key.
        const std::multiset<INT64>& times = channelPedals->second;
        for (auto t = times.lower_bound(e.end); t != times.end() && *t <= e.end + kSlack; t = times.upper_bound(*t)) {
            const INT64 at = *t;
            if (struck != keyStrikes.end() && *struck <= at) break;
            if (at > k.end || (at == k.end && k.marked == 0)) break;
            k.taken = true;
            taking.push_back(e);
            SongEventInfo& info = taking.back().info;
            info.Duration += LONG(at - e.end);
            CDataManager::SetPedalsBeforeOff(info, at < k.end ? std::min(int(times.count(at)), 255) : k.marked);
            break;
        }
    });
    m_Held.clear();
    m_Before.clear();
    for (const PedalSongEvent& note : taking)
        if (!doc.ReplaceEvent(note.track, note.block, note.event, note.info, EDIT_EXTENDED_TAKE)) return -1;
    return int(taking.size());
}
