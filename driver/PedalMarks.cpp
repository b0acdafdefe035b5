#include "driver/PedalMarks.h"

#include <algorithm>

#include "host/Block.h"
#include "host/DataManager.h"
#include "host/PhrasorDoc.h"
#include "host/Track.h"

namespace {

// Where a note of the song lies, and what it is.
struct PedalSongNote {
    POSITION track, block, event;
    SongEventInfo info;  // time relative to the block
    std::tuple<LONG, int, INT64> end;
};

// visit(note) for every note of the tracks' ordinary blocks (a track named
// twice is walked once); a link block shows another block's notes, which are
// not the converted channel's own.
template <class Visit>
void ForEachPedalSongNote(const CPhrasorDoc& doc, const std::vector<POSITION>& tracks, Visit visit) {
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
                const SongEventInfo& info = events.GetNext(eventPos)->GetInfo();
                if (info.Kind != MPEVENT_KIND_NOTE) continue;
                // The track's channel, when it has one, is the channel the song is saved with.
                const LONG channel = trackChannel >= 0 && trackChannel < 16 ? trackChannel : info.Channel;
                const INT64 end = AddSongTime(AddSongTime(start, info.Time), info.Duration);
                visit(PedalSongNote{trackPos, thisBlock, thisEvent, info, {channel, int(info.Data1), end}});
            }
        }
    }
}

}  // namespace

void CPedalMarks::Collect(const CPhrasorDoc& doc, const std::vector<POSITION>& tracks) {
    m_Marks.clear();
    ForEachPedalSongNote(doc, tracks, [&](const PedalSongNote& note) {
        if (const int count = CDataManager::PedalsBeforeOff(note.info)) m_Marks.emplace(note.end, count);
    });
}

int CPedalMarks::Carry(CPhrasorDoc& doc, const std::vector<POSITION>& tracks) {
    if (m_Marks.empty()) return 0;
    // The notes that were not removed keep their marks, and need none of the others.
    ForEachPedalSongNote(doc, tracks, [&](const PedalSongNote& note) {
        const int count = CDataManager::PedalsBeforeOff(note.info);
        if (!count) return;
        const auto range = m_Marks.equal_range(note.end);
        const auto same = std::find_if(range.first, range.second, [&](const auto& m) { return m.second == count; });
        if (same != range.second) m_Marks.erase(same);
        else if (range.first != range.second) m_Marks.erase(range.first);
    });
    // The new notes: chosen first, edited after the walk.
    std::vector<PedalSongNote> taking;
    ForEachPedalSongNote(doc, tracks, [&](const PedalSongNote& note) {
        if (CDataManager::PedalsBeforeOff(note.info)) return;
        const auto mark = m_Marks.find(note.end);
        if (mark == m_Marks.end()) return;
        taking.push_back(note);
        CDataManager::SetPedalsBeforeOff(taking.back().info, mark->second);
        m_Marks.erase(mark);
    });
    m_Marks.clear();
    for (const PedalSongNote& note : taking)
        if (!doc.ReplaceEvent(note.track, note.block, note.event, note.info, EDIT_EXTENDED_TAKE)) return -1;
    return int(taking.size());
}
