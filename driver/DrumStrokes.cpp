/*
 * Collects every drum stroke carrying a marked length in the song's selected ordinary blocks. Each
 * is then replaced by a copy whose duration is that length and whose mark is cleared, with all
 * replacements inside one undo step.
 */
#include "driver/DrumStrokes.h"

#include <new>
#include <vector>

#include "host/Block.h"
#include "host/DataManager.h"
#include "host/PhrasorDoc.h"
#include "host/Track.h"

namespace {

// A marked stroke of the converted blocks and the record it takes.
struct DrumStroke {
    POSITION track, block, event;
    SongEventInfo lengthened;
};

// The marked strokes of the song's selected ordinary blocks (a link block
// shows another block's events, which are not its own).
std::vector<DrumStroke> MarkedStrokes(const CPhrasorDoc& doc) {
    std::vector<DrumStroke> strokes;
    const CTrackList& tracks = doc.GetTrackList();
    for (POSITION t = tracks.GetHeadPosition(); t;) {
        const POSITION trackPos = t;
        const CBlockList& blocks = tracks.GetNext(t)->GetBlockList();
        for (POSITION b = blocks.GetHeadPosition(); b;) {
            const POSITION blockPos = b;
            const CBlock* block = blocks.GetNext(b);
            if (block->IsLink() || !doc.IsBlockSelected(blockPos)) continue;
            const CSongEventList& events = block->GetEventList();
            for (POSITION e = events.GetHeadPosition(); e;) {
                const POSITION eventPos = e;
                SongEventInfo info = events.GetNext(e)->GetInfo();
                const LONG length = CDataManager::DrumStrokeLength(info);
                if (length <= 0) continue;
                info.Duration = length;
                // The replacement record no longer carries a marked length.
                CDataManager::SetDrumStrokeLength(info, 0);
                strokes.push_back({trackPos, blockPos, eventPos, info});
            }
        }
    }
    return strokes;
}

}  // namespace

int LengthenDrumStrokes(CPhrasorDoc& doc) {
    std::vector<DrumStroke> strokes;
    try {
        // All strokes are gathered before the first edit, so no list is walked while ReplaceEvent
        // changes the song.
        strokes = MarkedStrokes(doc);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // With no marked strokes this returns 0 without opening an undo step.
    if (strokes.empty()) return 0;
    if (!doc.BeginUndoStep(CString())) return -1;
    int lengthened = 0;
    for (const DrumStroke& s : strokes) {
        if (!doc.ReplaceEvent(s.track, s.block, s.event, s.lengthened, EDIT_EXTENDED_TAKE)) {
            // A refused edit stops the loop and makes the result -1, but EndUndoStep still runs,
            // so the step opened above is closed.
            lengthened = -1;
            break;
        }
        ++lengthened;
    }
    doc.EndUndoStep();
    return lengthened;
}
