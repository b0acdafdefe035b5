// Reads, walks and edits of the host services: host records are converted
// to and from the document's infos on every call.
#include <cstring>
#include <new>
#include <string>

#include "host/PhrasorDoc.h"
#include "host/PluginManager.h"
#include "platform/Memory.h"
#include "platform/Messages.h"
#include "platform/Text.h"

namespace {

// Undo-step names of the edits, by level 1..3.
constexpr UINT IDS_INSERT_STEP[] = {1103, 1000, 57900};
// Indexed by level - 1, like the insert table; ModifyTrack, ModifyBlock and ModifyEvent use
// entries 0, 1 and 2 directly.
constexpr UINT IDS_MODIFY_STEP[] = {1102, 1013, 57903};
// Indexed by level - 1 in RemoveItem.
constexpr UINT IDS_REMOVE_STEP[] = {1104, 1001, 57901};

// The levels accepted here are used as level - 1 to index the three-entry step tables and the ids
// array.
bool IsLevel(LONG level) { return level >= MP_LEVEL_TRACK && level <= MP_LEVEL_EVENT; }

// The positions a level needs: the track, the block and the event slot.
bool HasPositions(const POSITION* ids, LONG level) {
    // A level of 0, which a track walk passes, needs no position but still needs the array; a null
    // array always fails.
    if (!ids) return false;
    for (LONG i = 0; i < level; ++i)
        if (!ids[i]) return false;
    return true;
}

// A linear search from the head. A position belongs to the list only if the search reaches it, and
// null never does.
template <class List>
bool Holds(const List& list, POSITION wanted) {
    if (!wanted) return false;
    for (POSITION pos = list.GetHeadPosition(); pos; list.GetNext(pos))
        if (pos == wanted) return true;
    return false;
}

// The item at `wanted` when it is one of the list's positions; null otherwise.
template <class List>
auto ItemAt(const List& list, POSITION wanted) -> decltype(list.GetAt(wanted)) {
    // The position is saved before GetNext moves pos on, so the comparison uses the item's own
    // position. A null or unmatched position gives null, and nothing stored at that position is
    // read.
    if (!wanted) return nullptr;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        auto item = list.GetNext(pos);
        if (at == wanted) return item;
    }
    return nullptr;
}

// Kinds and masks are bit sets: a kind matches when it shares a bit with the mask. The mask's sign
// bit also asks the walks for selected items only. Mask -1 therefore matches every non-zero kind,
// but only where the item is selected, and kind 0 never matches.
bool MatchesKind(LONG kind, LONG mask) { return (DWORD(kind) & DWORD(mask)) != 0; }

// The last block the lookups of this thread found, with the document and
// the song lists' stamp it was found under: while the stamp stays, its track
// and block positions still name it.
struct PluginFoundBlock {
    const CPhrasorDoc* doc = nullptr;
    unsigned long long stamp = 0;
    POSITION track = nullptr;
    POSITION block = nullptr;
    CBlock* found = nullptr;
};
// thread_local, so threads that read at the same time each keep their own last block and never
// race on one memo.
thread_local PluginFoundBlock t_PluginFoundBlock;

// Copies length units and adds a terminator; text may be null only when length is 0. The result is
// freed with CoTaskMemFree.
char16_t* TaskWideCopy(const char16_t* text, size_t length) {
    auto* out = static_cast<char16_t*>(CoTaskMemAlloc((length + 1) * sizeof(char16_t)));
    if (!out) return nullptr;
    if (length) std::memcpy(out, text, length * sizeof(char16_t));
    out[length] = 0;
    return out;
}

// A null text has length 0.
size_t WideLength(const char16_t* text) {
    size_t n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}

// Null when memory runs out.
char16_t* TaskWideName(const CString& name) {
    try {
        const std::u16string wide = Cp932ToUtf16(name);
        return TaskWideCopy(wide.data(), wide.size());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// A null name becomes empty. The conversion may throw bad_alloc, which Insert and Modify turn into
// E_OUTOFMEMORY.
CString NarrowName(const char16_t* name) { return name ? Utf16ToCp932(std::u16string(name)) : CString(); }

// Resets the record as the type that the level names; a null record or an unknown level is left
// alone.
void ResetRecord(LONG level, void* record) {
    if (!record) return;
    switch (level) {
        case MP_LEVEL_TRACK: ResetMPTrackInfo(*static_cast<_MPTRACKINFO*>(record)); break;
        case MP_LEVEL_BLOCK: ResetMPBlockInfo(*static_cast<_MPBLOCKINFO*>(record)); break;
        case MP_LEVEL_EVENT: ResetMPEvent(*static_cast<tagMPEVENT*>(record)); break;
        default: break;
    }
}

// Opens an undo step for one edit when none is open (under the exclusive
// lock one always is, unless the history was dropped meanwhile).
class EditStep {
public:
    // A step is opened only when none is open, and m_Opened remembers whether this object opened
    // it. The destructor therefore closes only its own step and leaves the one opened by Lock to
    // Unlock.
    EditStep(CPhrasorDoc& doc, UINT nameId) : m_Doc(doc) {
        if (doc.GetUndoDepth() == 0) m_Opened = doc.BeginUndoStep(LoadResourceString(nameId));
    }
    ~EditStep() {
        if (m_Opened) m_Doc.EndUndoStep();
    }
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

private:
    CPhrasorDoc& m_Doc;
    bool m_Opened = false;
};

// One walk over a node list. The next-position argument is read, advanced
// past each item read, and left after the match; the level's slot gets the
// match, or null when the list ends first.
// `leave` learns the position the walk leaves in the next-position argument
// when that came from the list's links.
template <class List, class Holds, class Leave, class Selected, class Fill>
HRESULT WalkList(const List& list, POSITION* slot, POSITION* next, bool fromEnd, bool forward, LONG mask,
                 Holds holds, Leave leave, HRESULT readFailure, const void* record, Selected selected, Fill fill) {
    // Starting from an end reads the head for a forward walk or the tail for a backward one; an
    // empty list clears the slot and returns S_OK with *next null.
    if (fromEnd) {
        *next = forward ? list.GetHeadPosition() : list.GetTailPosition();
        if (!*next) {
            *slot = nullptr;
            return S_OK;
        }
    } else if (!holds(*next)) {
        return readFailure;
    }
    // Only the caller's position needs checking: the ones after it come from
    // the list's own links.
    for (;;) {
        // Example over A, B, C with *next = A when only C matches: A is read (next B), then B
        // (next C), then C (next null). The slot gets C and *next stays null, so a following
        // GetNext is refused with MP_E_BADPOSITION.
        const POSITION at = *next;
        // GetNext and GetPrev return the item and move *next, which is why the position read is
        // saved first.
        const auto* item = forward ? list.GetNext(*next) : list.GetPrev(*next);
        if (MatchesKind(LONG(item->GetInfo().Kind), mask) && (mask >= 0 || selected(at))) {
            *slot = at;
            leave(*next);
            // The slot and *next are already updated when a null record is refused, so the walk
            // still moves on with nothing filled.
            if (!record) return E_INVALIDARG;
            return fill(at, *item);
        }
        // The list ended with no match: the slot is cleared and the walk still succeeds.
        if (!*next) {
            *slot = nullptr;
            return S_OK;
        }
    }
}

}  // namespace

// ------------------------------------------------------------ record conversions

void WriteTrackRecord(const _MPTRACKINFO& record, DWORD mask, TrackInfo* info) {
    // Only masked fields are written, and the rest keep what info held: the track's present values
    // for ModifyTrack, and a default TrackInfo for InsertItem.
    if (mask & MP_FIELD_KIND) info->Kind = LONG(record.Kind);
    if (mask & MP_FIELD_PORT) info->Port = record.Port;
    if (mask & MP_FIELD_CHANNEL) info->Channel = record.Channel;
    if (mask & MP_FIELD_TRANSPOSE) info->Transpose = record.Transpose;
    if (mask & MP_FIELD_NUMBER) info->Number = record.Number;
    if (mask & MP_FIELD_NAME) info->Name = NarrowName(record.Name);
    if (mask & MP_FIELD_STATE1) info->StateFlag1 = (record.Flags & MPTRACK_FLAG_STATE1) ? 1 : 0;
    if (mask & MP_FIELD_STATE2) info->StateFlag2 = (record.Flags & MPTRACK_FLAG_STATE2) ? 1 : 0;
    // Cleared whatever the mask says.
    info->Reserved2 = 0;
}

HRESULT WriteBlockRecord(const _MPBLOCKINFO& record, DWORD mask, BlockInfo* info) {
    // The absent-start check comes first, so info is not written at all when it fails. A start of
    // -5 is stored as 0.
    if (mask & MP_FIELD_START) {
        // A block cannot begin at the absent time; before the song it begins at 0.
        if (record.Start == SONG_TIME_ABSENT) return E_INVALIDARG;
        info->Start = record.Start < 0 ? 0 : record.Start;
    }
    if (mask & MP_FIELD_KIND) info->Kind = LONG(record.Kind);
    if (mask & MP_FIELD_END) info->End = record.End;
    if (mask & MP_FIELD_NAME) info->Name = NarrowName(record.Name);
    if (mask & MP_FIELD_STATE2) info->StateFlag = (record.Flags & MPBLOCK_FLAG_STATE) ? 1 : 0;
    return S_OK;
}

HRESULT WriteEventRecord(const tagMPEVENT& record, SongEventInfo* info, SongClipData* clip) {
    *info = SongEventInfo();
    const DWORD kind = record.Kind;
    info->Kind = kind;
    info->Channel = record.Channel;
    // The whole 64-bit time: the absent time (the largest value) stays absent
    // and a time past 32 bits keeps its place; the document raises a negative one to 0.
    info->Time = record.Time;
    if (IsSingleKindBit(kind) && IsShortMPEventKind(kind)) {
        info->Data1 = record.Data1;
        info->Data2 = record.Data2;
        info->Data3 = record.Data3;
        info->Data4 = record.Data4;
        info->Duration = record.Duration;
        return S_OK;
    }
    if (IsVariableSongKind(kind)) {
        // A positive length needs bytes. A zero length stores null bytes, whatever the record's
        // pointer holds.
        if (record.Length > 0 && !record.Bytes) return E_POINTER;
        info->Length = record.Length;
        info->Bytes = record.Length > 0 ? record.Bytes : nullptr;
        return S_OK;
    }
    // The clip keeps the record's text pointer, and info->Bytes points at the clip itself. The
    // clip must therefore live until the document has stored the event, which is why InsertItem
    // and ModifyEvent keep it on their stack.
    if (kind == MPEVENT_KIND_CLIP) {
        clip->Name = record.Text;
        clip->ClipStart = record.ClipStart;
        clip->ClipEnd = record.ClipEnd;
        info->Bytes = reinterpret_cast<BYTE*>(clip);
        info->Length = SONG_CLIP_DATA_SIZE;
        return S_OK;
    }
    // Any kind found in neither list is refused.
    return E_FAIL;
}

// ------------------------------------------------------------ lookups

CTrack* CPluginManager::FindTrack(POSITION track) const {
    // A position counts only when the search reaches it in the document's track list.
    return m_pDoc ? ItemAt(static_cast<const CSongDocBase*>(m_pDoc)->GetTrackList(), track) : nullptr;
}

CBlock* CPluginManager::FindBlock(POSITION track, POSITION block) const {
    if (!m_pDoc) return nullptr;
    // Every read of an event asks this, mostly for the block the previous
    // read named: a block found under the lists' present stamp is taken as
    // found; otherwise the two lists are searched in line. The stamp is read
    // before the search, so a change during it makes the entry stale.
    const unsigned long long stamp = SongListsStamp();
    PluginFoundBlock& memo = t_PluginFoundBlock;
    // All five fields must agree; a stored null block is never taken as found.
    if (memo.block == block && memo.track == track && memo.stamp == stamp && memo.doc == m_pDoc && memo.found)
        return memo.found;
    const CTrack* owner = ItemAt(static_cast<const CSongDocBase*>(m_pDoc)->GetTrackList(), track);
    CBlock* found = owner ? ItemAt(owner->GetBlockList(), block) : nullptr;
    // Only hits are stored; a miss leaves the previous entry in place.
    if (found) memo = PluginFoundBlock{m_pDoc, stamp, track, block, found};
    return found;
}

// Only one link step is followed. A link that shows another link, or a shown block that is gone,
// gives null, so link chains are never walked. The lookup of the shown block also replaces the
// thread's memo.
const CBlock* CPluginManager::EventBlockOf(POSITION track, POSITION block) const {
    const CBlock* b = FindBlock(track, block);
    if (!b) return nullptr;
    if (!b->IsLink()) return b;
    const CBlock* shown = FindBlock(b->GetInfo().RefTrack, b->GetInfo().RefBlock);
    return shown && !shown->IsLink() ? shown : nullptr;
}

const CSongEvent* CPluginManager::FindEvent(POSITION track, POSITION block, POSITION event) const {
    const CBlock* shown = EventBlockOf(track, block);
    // A position handed out earlier may be gone, or be one of another block.
    if (!shown || !shown->HoldsEvent(event)) return nullptr;
    return shown->GetEventList().GetAt(event);
}

// ------------------------------------------------------------ filling records

HRESULT CPluginManager::FillTrack(POSITION pos, const CTrack& track, _MPTRACKINFO* out, LONG mask) const {
    // Every field is copied whatever the mask. The mask only decides whether a name is allocated;
    // the caller then owns it and frees it with CoTaskMemFree.
    const TrackInfo& info = track.GetInfo();
    out->Kind = DWORD(info.Kind);
    out->Port = info.Port;
    out->Channel = info.Channel;
    out->Transpose = info.Transpose;
    out->Number = info.Number;
    out->Flags = (info.StateFlag2 ? DWORD(MPTRACK_FLAG_STATE2) : 0u) | (info.StateFlag1 ? DWORD(MPTRACK_FLAG_STATE1) : 0u);
    out->Reserved = 0;
    out->Reserved2 = 0;
    out->Name = nullptr;
    if (mask & MP_MASK_NAME) {
        out->Name = TaskWideName(info.Name);
        if (!out->Name) return E_OUTOFMEMORY;
    }
    // Set after the name, so an E_OUTOFMEMORY answer lacks the current-track flag.
    if (pos == m_pDoc->GetCurrentTrack()) out->Flags |= MPTRACK_FLAG_CURRENT;
    return S_OK;
}

// Times are always given in ticks. Link positions are given only for link blocks; other blocks
// report null RefTrack and RefBlock.
HRESULT CPluginManager::FillBlock(POSITION pos, const CBlock& block, _MPBLOCKINFO* out, LONG mask) const {
    const BlockInfo& info = block.GetInfo();
    out->Kind = DWORD(info.Kind);
    out->Flags = info.StateFlag ? DWORD(MPBLOCK_FLAG_STATE) : 0u;
    out->Reserved = 0;
    out->Start = info.Start;
    out->End = info.End;
    out->TimeFormat = MPTIME_FORMAT_TICKS;
    const bool link = info.Kind == BLOCK_KIND_LINK;
    out->RefTrack = link ? info.RefTrack : nullptr;
    out->RefBlock = link ? info.RefBlock : nullptr;
    out->Name = nullptr;
    if (mask & MP_MASK_NAME) {
        out->Name = TaskWideName(info.Name);
        if (!out->Name) return E_OUTOFMEMORY;
    }
    if (m_pDoc->IsBlockSelected(pos)) out->Flags |= MPBLOCK_FLAG_SELECTED;
    return S_OK;
}

// In line in the walks: most events are of short kinds.
inline HRESULT CPluginManager::FillEvent(POSITION pos, const CSongEvent& event, tagMPEVENT* out) const {
    const SongEventInfo& info = event.GetInfo();
    const DWORD kind = info.Kind;
    out->Kind = kind;
    out->Flags = 0;
    out->Reserved = 0;
    out->Reserved2 = 0;
    out->Channel = info.Channel;
    out->Time = info.Time;
    out->TimeFormat = MPTIME_FORMAT_TICKS;
    // Short kinds are copied in place; other kinds go through FillEventData, whose allocations the
    // caller frees.
    if (IsSingleKindBit(kind) && IsShortMPEventKind(kind)) {
        out->Duration = info.Duration;
        out->Data1 = info.Data1;
        out->Data2 = info.Data2;
        out->Data3 = info.Data3;
        out->Data4 = info.Data4;
    } else {
        const HRESULT hr = FillEventData(event, out);
        if (FAILED(hr)) return hr;
    }
    // The selection flag is added only after the data is filled, so a failed fill returns without
    // it.
    if (m_pDoc->IsEventSelected(pos)) out->Flags |= MPEVENT_FLAG_SELECTED;
    return S_OK;
}

// Variable kinds get a copy of their bytes in task memory, and a clip gets its name with a
// terminator plus its clip range; any other kind is E_FAIL.
HRESULT CPluginManager::FillEventData(const CSongEvent& event, tagMPEVENT* out) const {
    const SongEventInfo& info = event.GetInfo();
    const DWORD kind = info.Kind;
    if (IsVariableSongKind(kind)) {
        out->Length = info.Length;
        out->Bytes = nullptr;
        if (info.Length > 0) {
            out->Bytes = static_cast<BYTE*>(CoTaskMemAlloc(info.Length));
            if (!out->Bytes) {
                // On failure, Length is reset so the record never claims bytes it does not hold.
                out->Length = 0;
                return E_OUTOFMEMORY;
            }
            std::memcpy(out->Bytes, info.Bytes, info.Length);
        }
    } else if (const SongClipData* clip = event.GetClip()) {
        const size_t length = WideLength(clip->Name);
        out->Text = TaskWideCopy(clip->Name, length);
        if (!out->Text) return E_OUTOFMEMORY;
        // Length counts bytes, terminator included: a five-unit name gives (5 + 1) * 2 = 12.
        out->Length = DWORD((length + 1) * sizeof(char16_t));
        out->ClipStart = clip->ClipStart;
        out->ClipEnd = clip->ClipEnd;
    } else {
        return E_FAIL;
    }
    return S_OK;
}

// ------------------------------------------------------------ reads

HRESULT CPluginManager::Get(POSITION* ids, LONG level, void* record, LONG mask) {
    // The order of checks fixes the codes. A bad level is E_INVALIDARG, and a block read without a
    // record is MP_E_BADPOSITION. For tracks and events, a null record is E_INVALIDARG only after
    // the position is found.
    if (!IsLevel(level)) return E_INVALIDARG;
    if (level == MP_LEVEL_BLOCK && !record) return MP_E_BADPOSITION;
    if (!HasPositions(ids, level)) return MP_E_BADPOSITION;
    if (!m_pDoc) return E_FAIL;
    // The record is cleared only once the arguments pass, so early failures leave it untouched.
    ResetRecord(level, record);
    switch (level) {
        case MP_LEVEL_TRACK: {
            const CTrack* track = FindTrack(ids[MP_ID_TRACK]);
            if (!track) return MP_E_BADPOSITION;
            if (!record) return E_INVALIDARG;
            return FillTrack(ids[MP_ID_TRACK], *track, static_cast<_MPTRACKINFO*>(record), mask);
        }
        case MP_LEVEL_BLOCK: {
            const CBlock* block = FindBlock(ids[MP_ID_TRACK], ids[MP_ID_BLOCK]);
            if (!block) return MP_E_BADPOSITION;
            return FillBlock(ids[MP_ID_BLOCK], *block, static_cast<_MPBLOCKINFO*>(record), mask);
        }
        default: {
            const CSongEvent* event = FindEvent(ids[MP_ID_TRACK], ids[MP_ID_BLOCK], ids[MP_ID_EVENT]);
            if (!event) return MP_E_BADPOSITION;
            if (!record) return E_INVALIDARG;
            return FillEvent(ids[MP_ID_EVENT], *event, static_cast<tagMPEVENT*>(record));
        }
    }
}

// Starts at the head and walks forward; the caller's *next is only written, not read.
HRESULT CPluginManager::GetFirst(POSITION* ids, LONG level, void* record, POSITION* next, LONG mask) {
    return Walk(ids, level, record, next, mask, WalkStart::Head, true);
}

// Starts at the tail and walks backward; the caller's *next is only written.
HRESULT CPluginManager::GetLast(POSITION* ids, LONG level, void* record, POSITION* next, LONG mask) {
    return Walk(ids, level, record, next, mask, WalkStart::Tail, false);
}

// Events take StepEvent; tracks and blocks go through Walk, continuing from *next.
HRESULT CPluginManager::GetNext(POSITION* ids, LONG level, void* record, POSITION* next, LONG mask) {
    if (level == MP_LEVEL_EVENT) return StepEvent(ids, record, next, mask, true);
    return Walk(ids, level, record, next, mask, WalkStart::Next, true);
}

HRESULT CPluginManager::GetPrev(POSITION* ids, LONG level, void* record, POSITION* next, LONG mask) {
    if (level == MP_LEVEL_EVENT) return StepEvent(ids, record, next, mask, false);
    return Walk(ids, level, record, next, mask, WalkStart::Next, false);
}

HRESULT CPluginManager::StepEvent(POSITION* ids, void* record, POSITION* next, LONG mask, bool forward) {
    if (!ids || !next) return E_INVALIDARG;
    auto* out = static_cast<tagMPEVENT*>(record);
    // Cleared before any check, unlike in Walk and Get, so every failure returns an empty record.
    if (out) ResetMPEvent(*out);
    // Only the track and block slots must be set. The event slot is output only, and *next names
    // where the step continues.
    if (!ids[MP_ID_TRACK] || !ids[MP_ID_BLOCK] || !*next) return MP_E_BADPOSITION;
    if (!m_pDoc) return E_FAIL;
    const CBlock* shown = EventBlockOf(ids[MP_ID_TRACK], ids[MP_ID_BLOCK]);
    // Only the caller's position needs checking: the ones after it come from
    // the list's own links.
    if (!shown || !shown->HoldsEvent(*next)) return MP_E_BADPOSITION;
    const CSongEventList& events = shown->GetEventList();
    for (;;) {
        const POSITION at = *next;
        const CSongEvent* item = forward ? events.GetNext(*next) : events.GetPrev(*next);
        // The match rule is the one WalkList uses: kind bits against the mask, and the current
        // selection when the mask is negative.
        if (MatchesKind(LONG(item->GetInfo().Kind), mask) && (mask >= 0 || m_pDoc->IsEventSelected(at))) {
            ids[MP_ID_EVENT] = at;
            // The position after the match is reported to the shown block, as the leave step of
            // the event walk does.
            shown->NoteLiveEvent(*next);
            // As in WalkList, the event slot and *next have already moved on when a null record is
            // refused.
            if (!out) return E_INVALIDARG;
            return FillEvent(at, *item, out);
        }
        if (!*next) {
            ids[MP_ID_EVENT] = nullptr;
            return S_OK;
        }
    }
}

HRESULT CPluginManager::Walk(POSITION* ids, LONG level, void* record, POSITION* next, LONG mask, WalkStart start,
                             bool forward) {
    // The slot written is ids[level - 1], and the positions above it must be set: none for tracks,
    // the track for blocks, and the track and block for events.
    if (!IsLevel(level) || !ids || !next) return E_INVALIDARG;
    ResetRecord(level, record);
    if (!HasPositions(ids, level - 1)) return MP_E_BADPOSITION;
    if (start == WalkStart::Next && !*next) return MP_E_BADPOSITION;
    if (!m_pDoc) return E_FAIL;
    // GetFirst and GetLast start from an end; GetNext and GetPrev continue from *next.
    const bool fromEnd = start != WalkStart::Next;
    POSITION* slot = &ids[level - 1];

    switch (level) {
        case MP_LEVEL_TRACK: {
            const CTrackList& tracks = static_cast<const CSongDocBase*>(m_pDoc)->GetTrackList();
            // For tracks, a negative mask selects only the document's current track.
            return WalkList(
                tracks, slot, next, fromEnd, forward, mask, [&](POSITION at) { return Holds(tracks, at); },
                [](POSITION) {}, MP_E_BADPOSITION, record,
                [&](POSITION at) { return at == m_pDoc->GetCurrentTrack(); },
                [&](POSITION at, const CTrack& t) { return FillTrack(at, t, static_cast<_MPTRACKINFO*>(record), mask); });
        }
        case MP_LEVEL_BLOCK: {
            const CTrack* track = FindTrack(ids[MP_ID_TRACK]);
            if (!track) return MP_E_BADPOSITION;
            const CBlockList& blocks = track->GetBlockList();
            return WalkList(
                blocks, slot, next, fromEnd, forward, mask, [&](POSITION at) { return Holds(blocks, at); },
                [](POSITION) {}, E_FAIL, record,
                [&](POSITION at) { return m_pDoc->IsBlockSelected(at) != 0; },
                [&](POSITION at, const CBlock& b) { return FillBlock(at, b, static_cast<_MPBLOCKINFO*>(record), mask); });
        }
        default: {
            // A link block walks the events of the block it shows, so the positions handed out
            // belong to that block's list.
            const CBlock* shown = EventBlockOf(ids[MP_ID_TRACK], ids[MP_ID_BLOCK]);
            if (!shown) return MP_E_BADPOSITION;
            return WalkList(
                shown->GetEventList(), slot, next, fromEnd, forward, mask,
                [&](POSITION at) { return shown->HoldsEvent(at); },
                [&](POSITION left) { shown->NoteLiveEvent(left); }, MP_E_BADPOSITION, record,
                [&](POSITION at) { return m_pDoc->IsEventSelected(at) != 0; },
                [&](POSITION at, const CSongEvent& e) { return FillEvent(at, e, static_cast<tagMPEVENT*>(record)); });
        }
    }
}

// ------------------------------------------------------------ edits

HRESULT CPluginManager::Insert(POSITION* ids, LONG level, const void* record) {
    // The exclusive lock is checked first, so a caller without it gets E_FAIL whatever else is
    // wrong. Only the parent positions must be set, because the new item's slot is written.
    if (!HoldsExclusiveLock()) return E_FAIL;
    if (!IsLevel(level) || !record) return E_INVALIDARG;
    if (!ids || !HasPositions(ids, level - 1)) return MP_E_BADPOSITION;
    if (!m_pDoc) return E_FAIL;
    // The parents must be in the song now; the event slot is output only.
    if (level == MP_LEVEL_BLOCK && !FindTrack(ids[MP_ID_TRACK])) return MP_E_BADPOSITION;
    // The block is found with FindBlock rather than EventBlockOf, so a link block passes this
    // check.
    if (level == MP_LEVEL_EVENT && !FindBlock(ids[MP_ID_TRACK], ids[MP_ID_BLOCK])) return MP_E_BADPOSITION;
    // Name conversions can throw bad_alloc, which becomes E_OUTOFMEMORY; the destructor of
    // EditStep still closes any step it opened.
    try {
        return InsertItem(ids, level, record);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CPluginManager::InsertItem(POSITION* ids, LONG level, const void* record) {
    // Made before the edit, so the whole insert lands in one undo step and the step closes on
    // every return.
    EditStep step(*m_pDoc, IDS_INSERT_STEP[level - 1]);
    switch (level) {
        case MP_LEVEL_TRACK: {
            TrackInfo info;
            // MP_FIELDS_ALL takes every field of the record into a default TrackInfo.
            WriteTrackRecord(*static_cast<const _MPTRACKINFO*>(record), MP_FIELDS_ALL, &info);
            POSITION pos = m_pDoc->InsertTrack(info);
            if (!pos) return E_FAIL;
            ids[MP_ID_TRACK] = pos;
            return S_OK;
        }
        case MP_LEVEL_BLOCK: {
            const auto& block = *static_cast<const _MPBLOCKINFO*>(record);
            BlockInfo info;
            const HRESULT hr = WriteBlockRecord(block, MP_FIELDS_ALL, &info);
            if (FAILED(hr)) return hr;
            // An end before the start is raised to the start: start 480 and end 0 insert a block
            // that ends at 480.
            if (info.End < info.Start) info.End = info.Start;
            const DWORD flags = (block.Flags & MPBLOCK_FLAG_SELECTED) ? DWORD(EDIT_SELECT_NEW) : 0u;
            POSITION pos = m_pDoc->InsertBlock(ids[MP_ID_TRACK], info, 1, flags);
            if (!pos) return E_FAIL;
            ids[MP_ID_BLOCK] = pos;
            return S_OK;
        }
        default: {
            const auto& event = *static_cast<const tagMPEVENT*>(record);
            SongEventInfo info;
            // The clip lives on this frame until InsertEvent returns.
            SongClipData clip{};
            const HRESULT hr = WriteEventRecord(event, &info, &clip);
            if (FAILED(hr)) return hr;
            const DWORD flags = (event.Flags & MPEVENT_FLAG_SELECTED) ? DWORD(EDIT_SELECT_NEW) : 0u;
            POSITION pos = m_pDoc->InsertEvent(ids[MP_ID_TRACK], ids[MP_ID_BLOCK], info, event.Reserved != 0, flags);
            if (!pos) return E_FAIL;
            // The new position is handed back in the event slot.
            ids[MP_ID_EVENT] = pos;
            return S_OK;
        }
    }
}

HRESULT CPluginManager::Modify(POSITION* ids, LONG level, const void* record, DWORD mask) {
    if (!HoldsExclusiveLock()) return E_FAIL;
    if (!IsLevel(level) || !record) return E_INVALIDARG;
    // Unlike Insert, every position of the level must be set, the item's own included.
    if (!HasPositions(ids, level)) return MP_E_BADPOSITION;
    if (!m_pDoc) return E_FAIL;
    try {
        switch (level) {
            case MP_LEVEL_TRACK: return ModifyTrack(ids, *static_cast<const _MPTRACKINFO*>(record), mask);
            case MP_LEVEL_BLOCK: return ModifyBlock(ids, *static_cast<const _MPBLOCKINFO*>(record), mask);
            default: return ModifyEvent(ids, *static_cast<const tagMPEVENT*>(record), mask);
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// A mask of exactly MP_FIELD_SELECTION changes nothing for a track and succeeds. Other fields are
// written over the track's present info, so unmasked fields stay as they were.
HRESULT CPluginManager::ModifyTrack(POSITION* ids, const _MPTRACKINFO& record, DWORD mask) {
    const CTrack* track = FindTrack(ids[MP_ID_TRACK]);
    if (!track) return MP_E_BADPOSITION;
    if (mask == MP_FIELD_SELECTION) return S_OK;
    TrackInfo info = track->GetInfo();
    WriteTrackRecord(record, mask, &info);
    // The step opens only after the record is converted, so no step is opened for an early return.
    EditStep step(*m_pDoc, IDS_MODIFY_STEP[0]);
    POSITION pos = m_pDoc->ReplaceTrack(ids[MP_ID_TRACK], info, 0);
    if (!pos) return E_FAIL;
    // The replace may answer with a different position, and the caller gets it back in its slot.
    ids[MP_ID_TRACK] = pos;
    return S_OK;
}

HRESULT CPluginManager::ModifyBlock(POSITION* ids, const _MPBLOCKINFO& record, DWORD mask) {
    const CBlock* block = FindBlock(ids[MP_ID_TRACK], ids[MP_ID_BLOCK]);
    if (!block) return MP_E_BADPOSITION;
    // The selection changes at once, outside the undo step, and stays changed even if the field
    // update below fails.
    if (mask & MP_FIELD_SELECTION) {
        if (record.Flags & MPBLOCK_FLAG_SELECTED) m_pDoc->SelectBlock(ids[MP_ID_TRACK], ids[MP_ID_BLOCK]);
        else m_pDoc->UnselectBlock(ids[MP_ID_BLOCK]);
    }
    if (mask == MP_FIELD_SELECTION) return S_OK;
    BlockInfo info = block->GetInfo();
    const HRESULT hr = WriteBlockRecord(record, mask, &info);
    if (FAILED(hr)) return hr;
    EditStep step(*m_pDoc, IDS_MODIFY_STEP[1]);
    POSITION pos = m_pDoc->ReplaceBlock(ids[MP_ID_TRACK], ids[MP_ID_BLOCK], info, 0);
    if (!pos) return E_FAIL;
    ids[MP_ID_BLOCK] = pos;
    return S_OK;
}

HRESULT CPluginManager::ModifyEvent(POSITION* ids, const tagMPEVENT& record, DWORD mask) {
    if (!FindEvent(ids[MP_ID_TRACK], ids[MP_ID_BLOCK], ids[MP_ID_EVENT])) return MP_E_BADPOSITION;
    if (mask & MP_FIELD_SELECTION) {
        if (record.Flags & MPEVENT_FLAG_SELECTED) m_pDoc->SelectEvent(ids[MP_ID_TRACK], ids[MP_ID_BLOCK], ids[MP_ID_EVENT]);
        else m_pDoc->UnselectEvent(ids[MP_ID_EVENT]);
    }
    if (mask == MP_FIELD_SELECTION) return S_OK;
    // Beyond the selection bit the mask is not consulted: every field of the event is replaced
    // from the record.
    SongEventInfo info;
    SongClipData clip{};
    const HRESULT hr = WriteEventRecord(record, &info, &clip);
    if (FAILED(hr)) return hr;
    EditStep step(*m_pDoc, IDS_MODIFY_STEP[2]);
    POSITION pos = m_pDoc->ReplaceEvent(ids[MP_ID_TRACK], ids[MP_ID_BLOCK], ids[MP_ID_EVENT], info, record.Reserved != 0);
    if (!pos) return E_FAIL;
    ids[MP_ID_EVENT] = pos;
    return S_OK;
}

HRESULT CPluginManager::Remove(LONG level, POSITION* ids) {
    if (!HoldsExclusiveLock()) return E_FAIL;
    if (!IsLevel(level)) return E_INVALIDARG;
    // Missing positions give E_FAIL for a track and MP_E_BADPOSITION for the other levels.
    if (!HasPositions(ids, level)) return level == MP_LEVEL_TRACK ? E_FAIL : MP_E_BADPOSITION;
    if (!m_pDoc) return E_FAIL;
    // Only an event is looked up here. For tracks and blocks, the document's remove call alone
    // decides, and its zero result becomes E_FAIL.
    if (level == MP_LEVEL_EVENT && !FindEvent(ids[MP_ID_TRACK], ids[MP_ID_BLOCK], ids[MP_ID_EVENT]))
        return MP_E_BADPOSITION;
    try {
        return RemoveItem(level, ids);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CPluginManager::RemoveItem(LONG level, POSITION* ids) {
    // As in the other edits, a step is opened only when none is open.
    EditStep step(*m_pDoc, IDS_REMOVE_STEP[level - 1]);
    int removed = 0;
    switch (level) {
        case MP_LEVEL_TRACK: removed = m_pDoc->RemoveTrack(ids[MP_ID_TRACK]); break;
        case MP_LEVEL_BLOCK: removed = m_pDoc->RemoveBlock(ids[MP_ID_TRACK], ids[MP_ID_BLOCK]); break;
        default: removed = m_pDoc->RemoveEvent(ids[MP_ID_TRACK], ids[MP_ID_BLOCK], ids[MP_ID_EVENT], 0); break;
    }
    return removed ? S_OK : E_FAIL;
}
