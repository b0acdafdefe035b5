// Track and block edits of the song document. Each needs an open undo step,
// records what it did, keeps removed objects alive in the side lists and
// makes every stored position (undo items, selections, link blocks) follow an
// object that moves.
#include <algorithm>
#include <memory>
#include <new>

#include "host/PhrasorDoc.h"
#include "platform/Messages.h"

namespace {

// The text a block takes when it is given an empty name.
constexpr UINT IDS_DEFAULT_BLOCK_NAME = 3037;

// Compares only the fields ReplaceTrack treats as extended: Transposable and each listed Ext
// member, with SubId element by element. A change in Transposable alone therefore shows up as
// HINT_CHANGED_EXTENDED, and only when ReplaceTrack is called with full set.
bool SameExtended(const TrackInfo& a, const TrackInfo& b) {
    const TrackExtInfo& x = a.Ext;
    const TrackExtInfo& y = b.Ext;
    return a.Transposable == b.Transposable && x.Ext1 == y.Ext1 && x.Ext2 == y.Ext2 && x.Ext3 == y.Ext3 &&
           x.SubValue1 == y.SubValue1 && x.SubValue2 == y.SubValue2 && x.SubText == y.SubText &&
           x.SubValue3 == y.SubValue3 && std::equal(std::begin(x.SubId), std::end(x.SubId), std::begin(y.SubId)) &&
           x.Ext64 == y.Ext64 && x.Ext4 == y.Ext4;
}

// Where a block starting at `start` goes in the list: after the last block
// (other than `skip`) whose start is not later; null for the head.
POSITION BlockInsertionPoint(const CBlockList& blocks, INT64 start, POSITION skip) {
    // Walks from the tail, so blocks with an equal start stay ahead of the new one. Example:
    // starts 0, 480, 480, 960 and a start of 480 give the second 480 block, so the new block goes
    // after both. The skipped node is the moving block's own old node, so a block never anchors on
    // itself. Null means every other block starts later and the caller adds at the head.
    for (POSITION pos = blocks.GetTailPosition(); pos;) {
        POSITION at = pos;
        const CBlock* block = blocks.GetPrev(pos);
        if (at != skip && block->GetInfo().Start <= start) return at;
    }
    return nullptr;
}

// Turns an allocation failure of AddTail into a null result, so callers can take back the undo
// item they have just added.
template <class T, class List>
POSITION AddToSideList(List& list, T* object) {
    try {
        return list.AddTail(object);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Packs up to six undo words; any word not given is 0.
UndoWords Words(UndoWord w1, UndoWord w2, UndoWord w3 = 0, UndoWord w4 = 0, UndoWord w5 = 0, UndoWord w6 = 0) {
    UndoWords words;
    words.W1 = w1;
    words.W2 = w2;
    words.W3 = w3;
    words.W4 = w4;
    words.W5 = w5;
    words.W6 = w6;
    return words;
}

}  // namespace

// Protection keeps a track's existence, port and channel: MIDI tracks under
// bit 0, clip tracks too under mode 3.
bool CPhrasorDoc::IsTrackGuarded(LONG trackKind) const {
    // Example: mode 1 guards MIDI tracks only, mode 2 guards neither kind here (MoveTrack checks
    // bit 1 on its own), and mode 3 guards both.
    if ((m_ProtectMode & 1) && trackKind == TRACK_KIND_MIDI) return true;
    return m_ProtectMode == 3 && trackKind == TRACK_KIND_CLIP;
}

// ------------------------------------------------------------ tracks

POSITION CPhrasorDoc::InsertTrack(const TrackInfo& info) {
    if (!CanEdit()) return nullptr;
    if (IsTrackGuarded(info.Kind)) {
        Refuse(EDIT_REFUSED_PROTECTED);
        return nullptr;
    }
    // Nothing goes before the conductor track.
    int index = std::max<LONG>(info.Number, 1);
    // The track stays owned by the unique_ptr until the list holds it, so an allocation failure in
    // SetInfo or the insert frees it. A Number of 0 or below has already become 1.
    std::unique_ptr<CTrack> track;
    POSITION pos = nullptr;
    try {
        track.reset(new CTrack(this));
        track->SetInfo(info, 1);
        // An index inside the list puts the new track in front of the one there, so it takes that
        // index. An index past the end appends instead. Example: with 10 tracks and Number 15, the
        // index becomes 10, so the undo item records the place the track really took.
        if (index < m_TrackList.GetCount()) {
            pos = m_TrackList.InsertBefore(m_TrackList.FindIndex(index), track.get());
        } else {
            index = m_TrackList.GetCount();
            pos = m_TrackList.AddTail(track.get());
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    CTrack* added = track.release();
    // If the undo item can't be added, the track is taken out of the list and deleted, so the list
    // is as it was before the call.
    if (!AddUndoItem(UNDO_INSERT_TRACK, Words(PosWord(pos), UndoWord(index)))) {
        NoteSongListsChange();
        m_TrackList.RemoveAt(pos);
        delete added;
        return nullptr;
    }
    // Every track after the insertion point has moved up one place, so the stored numbers are set
    // again from the list order.
    RenumberTracks();
    Notify(HINT_SONG_CHANGED, HINT_LEVEL_TRACK, HINT_CODE_INSERTED, pos);
    return pos;
}

int CPhrasorDoc::RemoveTrack(POSITION track) {
    if (!CanEdit()) return 0;
    CTrack* object = TrackAt(track);
    if (!object) return 0;
    if (IsTrackGuarded(object->GetInfo().Kind)) {
        Refuse(EDIT_REFUSED_PROTECTED);
        return 0;
    }
    // Each plain block of this track that is shown elsewhere loses its link blocks in other tracks
    // first. The flag 1 skips this track, whose own links go with it. If one removal fails, the
    // track stays and links removed so far stay removed.
    const CBlockList& blocks = object->GetBlockList();
    for (POSITION pos = blocks.GetHeadPosition(); pos;) {
        POSITION blockPos = pos;
        const CBlock* block = blocks.GetNext(pos);
        if (block->IsLink() || !IsBlockReferenced(track, blockPos)) continue;
        m_EditFlags |= EDIT_LINKED_BLOCK_REMOVED;
        if (!RemoveLinkBlocks(track, blockPos, 1)) return 0;
    }
    const int index = TrackIndex(track);
    // The undo item comes before the side list entry; if the side list can't take the track, the
    // item is dropped again so nothing is recorded for a removal that didn't happen.
    if (!AddUndoItem(UNDO_REMOVE_TRACK, Words(PosWord(track), UndoWord(index)))) return 0;
    POSITION side = AddToSideList(m_RemovedTracks, object);
    if (!side) {
        DropLastUndoItem();
        return 0;
    }
    // Everything that names the old node follows the track before the node goes.
    RemapTrackPosition(track, side);
    // Link blocks of the removed track that show its own blocks go with it.
    for (POSITION pos = blocks.GetHeadPosition(); pos;) {
        CBlock* block = blocks.GetNext(pos);
        // The track object moves whole, so its block nodes stay valid and only the track node a
        // link names has to change to the side node.
        if (block->IsLink() && block->GetInfo().RefTrack == track) {
            BlockInfo info = block->GetInfo();
            info.RefTrack = side;
            block->SetInfo(info, 1);
        }
    }
    if (m_CurrentTrack == track) m_CurrentTrack = nullptr;
    // The hint is built while the old node still exists and carries both the old node and the side
    // node; it is sent only after renumbering.
    const UpdateHint hint = MakeHint(HINT_SONG_CHANGED, HINT_LEVEL_TRACK, HINT_CODE_REMOVED, track, nullptr, nullptr, side);
    NoteSongListsChange();
    m_TrackList.RemoveAt(track);
    RenumberTracks();
    // Both selections are dropped whole, since either may name blocks or events of the removed
    // track.
    ClearBlockSelection();
    ClearEventSelection();
    NotifyViews(hint);
    return 1;
}

POSITION CPhrasorDoc::MoveTrack(POSITION track, POSITION after) {
    if (!CanEdit()) return nullptr;
    // Bit 1 of the protection mode refuses every track move, whatever the kind.
    if (m_ProtectMode & 2) {
        Refuse(EDIT_REFUSED_PROTECTED);
        return nullptr;
    }
    CTrack* object = TrackAt(track);
    if (!object || !TrackAt(after)) return nullptr;
    const int oldIndex = TrackIndex(track);
    POSITION moved = nullptr;
    try {
        // The track is put after `after` as a second node before its old node goes. An allocation
        // failure therefore leaves the list untouched, and for a short time the same track object
        // sits in the list twice.
        moved = m_TrackList.InsertAfter(after, object);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The undo item holds the new node and the old index; if it can't be added, the extra node is
    // removed and the track stays where it was.
    if (!AddUndoItem(UNDO_MOVE_TRACK, Words(PosWord(moved), UndoWord(oldIndex)))) {
        NoteSongListsChange();
        m_TrackList.RemoveAt(moved);
        return nullptr;
    }
    // Everything that names the old node follows the track before the node goes.
    FollowTrack(track, moved);
    const UpdateHint hint = MakeHint(HINT_SONG_CHANGED, HINT_LEVEL_TRACK, HINT_CODE_TRACK_MOVED, track, nullptr, nullptr, moved);
    NoteSongListsChange();
    m_TrackList.RemoveAt(track);
    RenumberTracks();
    NotifyViews(hint);
    return moved;
}

void CPhrasorDoc::FollowTrack(POSITION from, POSITION to) {
    // Undo items and selections are remapped first. Then every link block that names the old track
    // node is pointed at the new one, and the current track follows too.
    RemapTrackPosition(from, to);
    for (POSITION t = m_TrackList.GetHeadPosition(); t;) {
        const CBlockList& blocks = m_TrackList.GetNext(t)->GetBlockList();
        for (POSITION b = blocks.GetHeadPosition(); b;) {
            CBlock* block = blocks.GetNext(b);
            if (!block->IsLink() || block->GetInfo().RefTrack != from) continue;
            BlockInfo info = block->GetInfo();
            info.RefTrack = to;
            block->SetInfo(info, 1);
        }
    }
    ReplaceTrackInBlocks(from, to);
    ReplaceTrackInEvents(from, to);
    if (m_CurrentTrack == from) m_CurrentTrack = to;
}

// Moves the track so that it ends up at the index: a track that moves down
// the list goes after the track now at that index, one that moves up goes
// before it.
POSITION CPhrasorDoc::MoveTrackToIndex(POSITION track, int index) {
    // Example with tracks 0 to 9: moving track 3 to index 6 puts it after the track at 6; once the
    // old node goes, the others shift down and it sits at 6. Moving track 3 to index 1 puts it
    // after the conductor. An index at or past the end finds no track and the move fails.
    index = std::max(index, 1);  // nothing goes before the conductor track
    const int current = TrackIndex(track);
    if (current < 0) return nullptr;
    if (index == current) return track;
    POSITION after = m_TrackList.FindIndex(index < current ? index - 1 : index);
    return after ? MoveTrack(track, after) : nullptr;
}

POSITION CPhrasorDoc::ReplaceTrack(POSITION track, const TrackInfo& info, int full) {
    if (!CanEdit()) return nullptr;
    CTrack* object = TrackAt(track);
    if (!object) return nullptr;
    const TrackInfo old = object->GetInfo();
    TrackInfo next = info;
    DWORD code = 0;
    const bool guarded = IsTrackGuarded(old.Kind);
    // A field left unchanged is skipped. A refused change is put back to the old value and
    // reported through Refuse, once for each refused field. An allowed change adds its bit to the
    // code.
    auto compare = [&](auto& nextValue, const auto& oldValue, DWORD bit, bool refused) {
        if (nextValue == oldValue) return;
        if (refused) {
            Refuse(EDIT_REFUSED_PROTECTED);
            nextValue = oldValue;
        } else {
            code |= bit;
        }
    };
    // The kind is refused under either protection bit, port and channel only when the old kind is
    // guarded, and the number under bit 1.
    compare(next.Kind, old.Kind, HINT_CHANGED_KIND, (m_ProtectMode & 3) != 0);
    compare(next.Port, old.Port, HINT_CHANGED_PORT_OR_START, guarded);
    compare(next.Channel, old.Channel, HINT_CHANGED_CHANNEL_OR_END, guarded);
    compare(next.Reserved2, old.Reserved2, HINT_CHANGED_RESERVED, false);
    compare(next.Transpose, old.Transpose, HINT_CHANGED_TRANSPOSE, false);
    compare(next.Name, old.Name, HINT_CHANGED_NAME, false);
    compare(next.StateFlag1, old.StateFlag1, HINT_CHANGED_STATE1, false);
    compare(next.StateFlag2, old.StateFlag2, HINT_CHANGED_STATE2, false);
    compare(next.Number, old.Number, HINT_CHANGED_NUMBER, (m_ProtectMode & 2) != 0);
    // The extended fields count only when full is set; otherwise a difference there adds no bit.
    if (full && !SameExtended(next, old)) code |= HINT_CHANGED_EXTENDED;

    POSITION pos = track;
    // A new number is carried out as a move through MoveTrack, which records its own undo step.
    // The CTrack object stays the same, only its node changes, so `object` stays valid.
    if (code & HINT_CHANGED_NUMBER) {
        pos = MoveTrackToIndex(track, next.Number);
        if (!pos) return nullptr;
    }
    const DWORD changes = code & ~DWORD(HINT_CHANGED_NUMBER);
    if (changes) {
        // The stored number is the index the track actually took, which may differ from the one
        // asked for. No undo item is added here for the changed fields.
        next.Number = TrackIndex(pos);  // the number is the place the track took
        object->SetInfo(next, full);
        m_Modified = 1;
    }
    Notify(HINT_SONG_CHANGED, HINT_LEVEL_TRACK, HINT_CODE_CHANGED | changes, pos);
    return pos;
}

void CPhrasorDoc::RenumberTracks() {
    // The conductor track is 0 and each following track is one more; SetNumber is called only for
    // tracks whose number is out of step.
    LONG index = 0;
    for (POSITION pos = m_TrackList.GetHeadPosition(); pos; ++index) {
        CTrack* track = m_TrackList.GetNext(pos);
        if (track->GetInfo().Number != index) track->SetNumber(index);
    }
}

// ------------------------------------------------------------ blocks

POSITION CPhrasorDoc::InsertBlock(POSITION track, const BlockInfo& info, int full, DWORD flags) {
    if (!CanEdit()) return nullptr;
    CTrack* owner = TrackAt(track);
    // The conductor track never takes blocks through this path.
    if (!owner || IsConductor(track)) return nullptr;
    // A link block may only be added when the block it names exists.
    if (info.Kind == BLOCK_KIND_LINK && !ShownBlock(info.RefTrack, info.RefBlock)) return nullptr;
    const LONG trackKind = owner->GetInfo().Kind;
    const bool makeMidiTrack = trackKind != TRACK_KIND_MIDI && trackKind != TRACK_KIND_CLIP;
    if (makeMidiTrack) {
        if (owner->GetBlockCount() > 0) return nullptr;
        if (m_ProtectMode & 3) {
            Refuse(EDIT_REFUSED_PROTECTED);
            return nullptr;
        }
    }
    std::unique_ptr<CBlock> block;
    bool named = false;
    try {
        block.reset(new CBlock(this));
        BlockInfo next = info;
        // Example: an empty name with the counter at 7 becomes "Block7". The counter goes to 8
        // only once the undo item exists, so a failed insert uses up no number.
        if (next.Name.IsEmpty()) {
            next.Name.Format("Block%d", m_BlockNameCounter);
            named = true;
        }
        block->SetInfo(next, full);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    POSITION pos = owner->AddBlock(block.get());
    if (!pos) return nullptr;
    CBlock* added = block.release();
    // The undo item records the track kind from before the conversion to MIDI, along with the
    // link's reference.
    if (!AddUndoItem(UNDO_INSERT_BLOCK, Words(PosWord(track), PosWord(pos), PosWord(info.RefTrack),
                                              PosWord(info.RefBlock), UndoWord(trackKind), 0))) {
        owner->RemoveBlock(pos);
        delete added;
        return nullptr;
    }
    if (named) ++m_BlockNameCounter;
    if (makeMidiTrack) {
        TrackInfo ti = owner->GetInfo();
        ti.Kind = TRACK_KIND_MIDI;
        owner->SetInfo(ti, 0);
        Notify(HINT_SONG_CHANGED, HINT_LEVEL_TRACK, HINT_CODE_TRACK_KIND_SET, track);
    }
    Notify(HINT_SONG_CHANGED, HINT_LEVEL_BLOCK, HINT_CODE_BLOCK_INSERTED, track, pos);
    if (flags & EDIT_SELECT_NEW) SelectBlock(track, pos);
    return pos;
}

int CPhrasorDoc::RemoveBlock(POSITION track, POSITION block) {
    if (!CanEdit()) return 0;
    CTrack* owner = TrackAt(track);
    CBlock* object = BlockAt(track, block);
    if (!object || IsConductor(track)) return 0;
    // A plain block that is shown elsewhere loses all of its link blocks first, including those in
    // its own track, because flag 0 skips no track.
    if (!object->IsLink() && IsBlockReferenced(track, block)) {
        m_EditFlags |= EDIT_LINKED_BLOCK_REMOVED;
        if (!RemoveLinkBlocks(track, block, 0)) return 0;
    }
    return DetachBlock(track, owner, block, object);
}

// Moves a block into the removed blocks, recording and announcing it.
int CPhrasorDoc::DetachBlock(POSITION track, CTrack* owner, POSITION block, CBlock* object) {
    const BlockInfo& info = object->GetInfo();
    // The undo item keeps the block's reference and its owner's kind. If the side list can't take
    // the block, the item is dropped and the block stays in the song.
    if (!AddUndoItem(UNDO_REMOVE_BLOCK, Words(PosWord(track), PosWord(block), PosWord(info.RefTrack),
                                              PosWord(info.RefBlock), UndoWord(owner->GetInfo().Kind), 0)))
        return 0;
    POSITION side = AddToSideList(m_RemovedBlocks, object);
    if (!side) {
        DropLastUndoItem();
        return 0;
    }
    owner->RemoveBlock(block);
    RemapBlockPosition(block, side);
    // If the block itself was selected, the whole event selection is cleared; otherwise only the
    // events of this block are unselected.
    if (UnselectBlock(block)) ClearEventSelection();
    else UnselectEventsOfBlock(block);  // they are no longer events of the song
    // The hint carries the old block node and the side node that now holds the block.
    Notify(HINT_SONG_CHANGED, HINT_LEVEL_BLOCK, HINT_CODE_REMOVED, track, block, nullptr, nullptr, side);
    return 1;
}

int CPhrasorDoc::RemoveLinkBlocks(POSITION track, POSITION block, int skipOwnTrack) {
    if (!CanEdit()) return 0;
    for (POSITION t = m_TrackList.GetHeadPosition(); t;) {
        POSITION trackPos = t;
        const CBlockList& blocks = m_TrackList.GetNext(t)->GetBlockList();
        // With skipOwnTrack set, the block's own track is left alone. The rest of the tracks are
        // still searched.
        if (skipOwnTrack && trackPos == track) continue;
        for (POSITION b = blocks.GetHeadPosition(); b;) {
            POSITION blockPos = b;
            const BlockInfo& info = blocks.GetNext(b)->GetInfo();
            if (info.Kind != BLOCK_KIND_LINK || info.RefTrack != track || info.RefBlock != block) continue;
            // `b` has already moved past blockPos, so removing that node lets the walk go on from
            // the next block. A failure stops the walk and leaves earlier removals done and
            // recorded.
            if (!RemoveBlock(trackPos, blockPos)) return 0;
        }
    }
    return 1;
}

int CPhrasorDoc::IsBlockReferenced(POSITION track, POSITION block) const {
    for (POSITION t = m_TrackList.GetHeadPosition(); t;) {
        const CBlockList& blocks = m_TrackList.GetNext(t)->GetBlockList();
        for (POSITION b = blocks.GetHeadPosition(); b;) {
            const BlockInfo& info = blocks.GetNext(b)->GetInfo();
            // A link names its shown block by the pair of track node and block node, and both must
            // match.
            if (info.Kind == BLOCK_KIND_LINK && info.RefTrack == track && info.RefBlock == block) return 1;
        }
    }
    return 0;
}

POSITION CPhrasorDoc::MoveBlock(POSITION track, POSITION block, POSITION target, INT64 newStart) {
    if (!CanEdit()) return nullptr;
    CTrack* owner = TrackAt(track);
    CBlock* object = BlockAt(track, block);
    CTrack* destination = TrackAt(target);
    if (!object || !destination || IsConductor(track) || IsConductor(target)) return nullptr;
    // Example: a block at 480..1440 moved to 960 keeps its length of 960 and ends at 1920. The sum
    // is done in 128 bits so it can't overflow before ClampSongTime.
    newStart = std::max<INT64>(newStart, 0);
    const BlockInfo old = object->GetInfo();
    BlockInfo moved = old;
    moved.Start = newStart;
    moved.End = ClampSongTime(__int128(newStart) + (__int128(old.End) - old.Start));

    // The new place is taken before the old one is given up, so that a failure changes nothing.
    POSITION after = BlockInsertionPoint(destination->GetBlockList(), newStart, block);
    // Within one track the old node is still in the list, and BlockInsertionPoint skips it.
    // Example: blocks A at 0, B at 480, C at 960, with B moved to 500, give A, new B, old B, C
    // until the old node goes.
    POSITION pos = after ? destination->InsertBlockAfter(after, object) : destination->AddBlockHead(object);
    if (!pos) return nullptr;
    // The undo item holds both old and new nodes, the target's kind and the old start; a failed
    // item removes the new node again.
    if (!AddUndoItem(UNDO_MOVE_BLOCK, Words(PosWord(track), PosWord(block), PosWord(target), PosWord(pos),
                                            UndoWord(destination->GetInfo().Kind), TimeWord(old.Start)))) {
        destination->RemoveBlock(pos);
        return nullptr;
    }
    owner->RemoveBlock(block);
    object->SetInfo(moved, 1);
    FollowBlock(track, block, target, pos);
    // A clip block on the target takes its end from its clip event rather than from the kept
    // length.
    FixClipBlockEnd(target, pos);
    Notify(HINT_SONG_CHANGED, HINT_LEVEL_BLOCK, HINT_CODE_BLOCK_MOVED, track, block, nullptr, target, pos);
    return pos;
}

void CPhrasorDoc::FollowBlock(POSITION fromTrack, POSITION fromBlock, POSITION toTrack, POSITION toBlock) {
    // Undo items and selections are remapped first, then every link naming the old track and block
    // pair is pointed at the new pair. The two following calls carry the same pair change further.
    RemapBlockPosition(fromBlock, toBlock);
    for (POSITION t = m_TrackList.GetHeadPosition(); t;) {
        const CBlockList& blocks = m_TrackList.GetNext(t)->GetBlockList();
        for (POSITION b = blocks.GetHeadPosition(); b;) {
            CBlock* link = blocks.GetNext(b);
            const BlockInfo& info = link->GetInfo();
            if (!link->IsLink() || info.RefTrack != fromTrack || info.RefBlock != fromBlock) continue;
            BlockInfo next = info;
            next.RefTrack = toTrack;
            next.RefBlock = toBlock;
            link->SetInfo(next, 1);
        }
    }
    RekeyBlock(fromBlock, toTrack, toBlock);
    ReplaceBlockInEvents(fromBlock, toTrack, toBlock);
}

POSITION CPhrasorDoc::ReplaceBlock(POSITION track, POSITION block, const BlockInfo& info, int full) {
    if (!CanEdit()) return nullptr;
    CBlock* object = BlockAt(track, block);
    if (!object || IsConductor(track)) return nullptr;
    const BlockInfo old = object->GetInfo();
    BlockInfo next = info;
    DWORD code = 0;
    bool unlink = false;
    if (next.Kind != old.Kind) {
        // The only change of kind allowed is from link to plain, which is an unlink; any other
        // kind change refuses the whole edit.
        if (old.Kind != BLOCK_KIND_LINK || next.Kind != BLOCK_KIND_PLAIN) return nullptr;
        unlink = true;
        code |= HINT_CHANGED_KIND;
    }
    if (next.Start != old.Start) code |= HINT_CHANGED_PORT_OR_START;
    if (next.End != old.End) code |= HINT_CHANGED_CHANNEL_OR_END;
    if (next.StateFlag != old.StateFlag) code |= HINT_CHANGED_STATE2;
    // Outside an unlink, a changed reference refuses the whole edit.
    if (!unlink && (next.RefTrack != old.RefTrack || next.RefBlock != old.RefBlock)) return nullptr;
    if (next.Name.IsEmpty()) next.Name = LoadResourceString(IDS_DEFAULT_BLOCK_NAME);
    // Only a name change, or a colour change when full is set, marks the song modified here.
    // Start, end and unlink go through their own calls, which record their own undo items.
    const bool described = next.Name != old.Name || (full && next.Color != old.Color);
    if (next.Name != old.Name) code |= HINT_CHANGED_NAME;
    if (full && next.Color != old.Color) code |= HINT_CHANGED_EXTENDED;

    POSITION pos = block;
    if (code & HINT_CHANGED_PORT_OR_START) {
        // A new start is done as a move within the same track, which keeps the block's length.
        // Unlink and end then work on the node the move returned. A failure in a later step leaves
        // earlier steps done.
        pos = MoveBlock(track, block, track, next.Start);
        if (!pos) return nullptr;
    }
    if (unlink && !UnlinkBlock(track, pos)) return nullptr;
    if ((code & HINT_CHANGED_CHANNEL_OR_END) && !SetBlockEnd(track, pos, next.End)) return nullptr;
    if (code) {
        // Start and end are as the move and the end rule left them (a moved
        // block keeps its length unless a new end was asked for); an unlinked
        // block shows nothing any more.
        BlockInfo applied = object->GetInfo();
        // The CBlock object is the same after the move, so `object` still reaches it. Start, end
        // and references are taken from it rather than from `next`.
        applied.Kind = next.Kind;
        applied.StateFlag = next.StateFlag;
        applied.Name = next.Name;
        applied.Color = next.Color;
        object->SetInfo(applied, full);
        if (described) m_Modified = 1;
        Notify(HINT_SONG_CHANGED, HINT_LEVEL_BLOCK, HINT_CODE_CHANGED | code, track, block, nullptr, track, pos);
    }
    return pos;
}

int CPhrasorDoc::UnlinkBlock(POSITION track, POSITION block) {
    if (!CanEdit()) return 0;
    CBlock* object = BlockAt(track, block);
    if (!object || !object->IsLink()) return 0;
    const POSITION refTrack = object->GetInfo().RefTrack;
    const POSITION refBlock = object->GetInfo().RefBlock;
    const CBlock* shown = ShownBlock(refTrack, refBlock);
    // A reference to a missing block or to the block itself can't be undone into a copy, so the
    // call does nothing.
    if (!shown || shown == object) return 0;
    // The undo item keeps the old reference before it is cleared.
    if (!AddUndoItem(UNDO_UNLINK_BLOCK, Words(PosWord(track), PosWord(block), PosWord(refTrack), PosWord(refBlock))))
        return 0;
    BlockInfo info = object->GetInfo();
    info.Kind = BLOCK_KIND_PLAIN;
    info.RefTrack = nullptr;
    info.RefBlock = nullptr;
    object->SetInfo(info, 1);
    Notify(HINT_SONG_CHANGED, HINT_LEVEL_BLOCK, HINT_CODE_UNLINKED, track, block);

    // The block now holds its own copies of what it showed.
    CSingleLock lock(&m_ListSection, true);
    // A failed copy sets the result to 0, but the loop goes on, so every event that can be copied
    // is copied. The lock taken above is held until the function returns.
    int result = 1;
    const CSongEventList& events = shown->GetEventList();
    for (POSITION pos = events.GetHeadPosition(); pos;) {
        if (!InsertEvent(track, block, events.GetNext(pos)->GetInfo(), 0, 0)) result = 0;
    }
    return result;
}

int CPhrasorDoc::SetBlockEnd(POSITION track, POSITION block, INT64 end) {
    if (!CanEdit()) return 0;
    CBlock* object = BlockAt(track, block);
    // Link blocks and conductor blocks have no end of their own to set.
    if (!object || object->IsLink() || IsConductor(track)) return 0;
    BlockInfo info = object->GetInfo();
    const INT64 extent = object->GetEndTime();
    // The block never ends before its events do.
    const INT64 newEnd = __int128(end) - info.Start >= extent ? end : AddSongTime(info.Start, extent);
    if (!AddUndoItem(UNDO_BLOCK_END, Words(PosWord(track), PosWord(block), PosWord(info.RefTrack),
                                           PosWord(info.RefBlock), 0, TimeWord(info.End))))
        return 0;
    info.End = newEnd;
    object->SetInfo(info, 1);
    // Links showing this block take the new length; the result of that resize is what the call
    // returns.
    const int resized = ResizeLinkBlocks(track, block, ClampSongTime(__int128(newEnd) - info.Start));
    Notify(HINT_SONG_CHANGED, HINT_LEVEL_BLOCK, HINT_CODE_BLOCK_END, track, block);
    return resized;
}

int CPhrasorDoc::ResizeLinkBlocks(POSITION track, POSITION block, INT64 length) {
    if (!CanEdit()) return 0;
    for (POSITION t = m_TrackList.GetHeadPosition(); t;) {
        POSITION trackPos = t;
        const CBlockList& blocks = m_TrackList.GetNext(t)->GetBlockList();
        for (POSITION b = blocks.GetHeadPosition(); b;) {
            POSITION blockPos = b;
            CBlock* link = blocks.GetNext(b);
            BlockInfo info = link->GetInfo();
            // Only links naming exactly this track and block pair are resized, each with its old
            // end recorded first.
            if (info.Kind != BLOCK_KIND_LINK || info.RefTrack != track || info.RefBlock != block) continue;
            if (!AddUndoItem(UNDO_BLOCK_END, Words(PosWord(trackPos), PosWord(blockPos), PosWord(info.RefTrack),
                                                   PosWord(info.RefBlock), 0, TimeWord(info.End))))
                return 0;
            // A link never ends before the time GetEndTime gives for it, even when the new length
            // is shorter.
            info.End = AddSongTime(info.Start, std::max(length, link->GetEndTime()));
            link->SetInfo(info, 1);
            Notify(HINT_SONG_CHANGED, HINT_LEVEL_BLOCK, HINT_CODE_BLOCK_END, trackPos, blockPos);
        }
    }
    return 1;
}

void CPhrasorDoc::GrowBlockForEvent(POSITION track, POSITION block, CBlock* blockObject, const CSongEvent* event) {
    // An event parked at the absent time is outside the song's time: growing
    // the block to it would leave an end that nothing can write out.
    if (!blockObject || !event || event->GetTime() == SONG_TIME_ABSENT) return;
    BlockInfo info = blockObject->GetInfo();
    // Example: with Start 960, an event at 480 lasting 240 ends at 1680. If End is 1440 it grows
    // to 1680, and the links take a length of 720. A block never shrinks here, and no undo item is
    // added.
    const INT64 end = AddSongTime(AddSongTime(info.Start, event->GetTime()), event->GetDuration());
    if (end <= info.End) return;
    info.End = end;
    blockObject->SetInfo(info, 1);
    Notify(HINT_SONG_CHANGED, HINT_LEVEL_BLOCK, HINT_CODE_BLOCK_END, track, block);
    ResizeLinkBlocks(track, block, ClampSongTime(__int128(end) - info.Start));
}

void CPhrasorDoc::FixClipBlockEnd(POSITION track, POSITION block) {
    CBlock* object = BlockAt(track, block);
    if (!object) return;
    const CSongEventList& events = object->GetEventList();
    // Only the first event that has clip data counts; the function returns after it whether or not
    // the end changed. A block without clip events is left as it is.
    for (POSITION pos = events.GetHeadPosition(); pos;) {
        const CSongEvent* event = events.GetNext(pos);
        const SongClipData* clip = event->GetClip();
        if (!clip) continue;
        BlockInfo info = object->GetInfo();
        const INT64 startTick = AddSongTime(info.Start, event->GetTime());
        // The end is the clock at the event's start plus the clip's length, turned back into
        // ticks. The sum is kept in 128 bits before it is clamped.
        const INT64 clock = ClampSongTime(__int128(TicksToClock(startTick)) + (__int128(clip->ClipEnd) - clip->ClipStart));
        const INT64 endTick = ClockToTicks(clock);
        if (endTick != info.End) {
            info.End = endTick;
            object->SetInfo(info, 1);
            Notify(HINT_SONG_CHANGED, HINT_LEVEL_BLOCK, HINT_CODE_BLOCK_END, track, block);
        }
        return;
    }
}
