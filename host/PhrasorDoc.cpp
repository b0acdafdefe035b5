/*
 * Builds, initialises and tears down the song document, and resolves track and block positions to
 * objects. It also keeps the block and event selections, sends update hints to the views and
 * reports resource messages. The constructor runs Initialize, which makes the host interface
 * parts, copies the application's port maps and indexes their usable ports, then resets the song.
 * Any of these failing sets m_InitFailed instead of throwing. Incoming positions are checked by
 * walking the owning list before GetAt, so a stale position yields null or -1. Selections are two
 * maps keyed by block or event position whose entries also carry the owning track and block; the
 * rekey and replace methods keep those entries in step after edits move things.
 */
#include "host/PhrasorDoc.h"

#include <new>

#include "host/KPSManager.h"
#include "host/PhrasorApp.h"
#include "platform/Messages.h"

VX_IMPLEMENT_CLASS(CPhrasorDoc, CSongDocBase);

namespace {

// A port the document may play through: plain kind and switched on.
bool IsIndexedPort(const MidiPortInfo& info) { return info.PortKind == 1 && info.Enabled1 != 0 && info.Enabled2 != 0; }

// Walks the list, comparing each position with the wanted one, so GetAt is only ever called with a
// position that is in this list. A null position is false without walking.
template <class List>
bool HoldsPosition(const List& list, POSITION wanted) {
    if (!wanted) return false;
    for (POSITION pos = list.GetHeadPosition(); pos; list.GetNext(pos))
        if (pos == wanted) return true;
    return false;
}

}  // namespace

// Failures inside Initialize become m_InitFailed = 1 rather than an exception, so a caller must
// check GetInitFailed after construction.
CPhrasorDoc::CPhrasorDoc() { m_InitFailed = Initialize() ? 0 : 1; }

// Only an allocation failure of the document itself gives null. A document whose Initialize failed
// is still returned.
CPhrasorDoc* CPhrasorDoc::CreateObject() {
    try {
        return new CPhrasorDoc();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Selections hold only positions, so clearing them after the tracks are gone frees the CPosObj
// entries without touching any track or block.
CPhrasorDoc::~CPhrasorDoc() {
    DeleteAllTracks();
    ClearUndo();
    m_MeterMap.RemoveAll();
    m_TempoMap.RemoveAll();
    m_KeySigMap.RemoveAll();
    m_SelectedBlocks.clear();
    m_SelectedEvents.clear();
    ClearMessages();
    DeleteHostInterface();
    m_OutputPortIndex.RemoveAll();
    m_InputPortIndex.RemoveAll();
}

// Each part uses nothrow, so a failed allocation leaves that member null and the later parts are
// still attempted, receiving the null manager or parts. Parts that were made stay in place and are
// freed by DeleteHostInterface; true only when all six exist.
bool CPhrasorDoc::CreateHostInterface() {
    m_pPluginManager = new (std::nothrow) CPluginManager(this);
    m_pEventListPart = new (std::nothrow) CMPEventList(m_pPluginManager);
    m_pTimeInfoPart = new (std::nothrow) CMPTimeInfo(m_pPluginManager);
    m_pClientInfoPart = new (std::nothrow) CMPClientInfo(m_pPluginManager);
    m_pClientServicesPart = new (std::nothrow) CMPClientServices(m_pPluginManager);
    m_pHostInterface = new (std::nothrow)
        CKPSManager(m_pEventListPart, m_pTimeInfoPart, m_pClientInfoPart, m_pClientServicesPart);
    return m_pPluginManager && m_pEventListPart && m_pTimeInfoPart && m_pClientInfoPart && m_pClientServicesPart &&
           m_pHostInterface;
}

// delete on null does nothing, so this is fine after a partial CreateHostInterface. Nulling the
// members lets it run a second time without harm.
void CPhrasorDoc::DeleteHostInterface() {
    delete m_pPluginManager;
    delete m_pEventListPart;
    delete m_pTimeInfoPart;
    delete m_pClientInfoPart;
    delete m_pClientServicesPart;
    delete m_pHostInterface;
    m_pPluginManager = nullptr;
    m_pEventListPart = nullptr;
    m_pTimeInfoPart = nullptr;
    m_pClientInfoPart = nullptr;
    m_pClientServicesPart = nullptr;
    m_pHostInterface = nullptr;
}

// m_UndoDepth 0 means no undo step is open, so every edit is refused until BeginUndoStep. Returns
// 1 on success, and 0 when the host interface or the port maps failed.
int CPhrasorDoc::Initialize() {
    bool failed = false;
    m_FileKind = FILE_KIND_NONE;
    if (!CreateHostInterface()) failed = true;
    m_UndoDepth = 0;
    m_UndoIndex = -1;
    InitSettings();
    // CopyPortMaps only ever sets the flag to true, so an earlier failure survives it.
    CopyPortMaps(&failed);
    ResetSong();
    ClearMessages();
    m_BatchTotal = 0;
    m_BatchIndex = 0;
    return failed ? 0 : 1;
}

// Both maps are made fresh; if either allocation fails, nothing is copied or indexed. An
// application map that is absent leaves the document's map, and so its index, empty.
void CPhrasorDoc::CopyPortMaps(bool* failed) {
    const CPhrasorApp& app = GetPhrasorApp();
    m_pOutputPortMap.reset(new (std::nothrow) CMidiPortMap());
    m_pInputPortMap.reset(new (std::nothrow) CMidiPortMap());
    if (!m_pOutputPortMap || !m_pInputPortMap) {
        *failed = true;
        return;
    }
    try {
        if (const CMidiPortMap* out = app.GetOutputPortMap()) {
            if (!m_pOutputPortMap->CopyFrom(*out)) *failed = true;
        }
        if (const CMidiPortMap* in = app.GetInputPortMap()) {
            if (!m_pInputPortMap->CopyFrom(*in)) *failed = true;
        }
        for (POSITION pos = m_pOutputPortMap->GetStartPosition(); pos;) {
            WORD number = 0;
            const CMidiPort* port = nullptr;
            // GetNextAssoc advances pos and makes it null after the last association, which ends
            // the loop.
            m_pOutputPortMap->GetNextAssoc(pos, number, port);
            // The output index is keyed by port pointer, which CMapPtrToWord stores as a non-const
            // void pointer, hence the const_cast.
            if (IsIndexedPort(port->GetInfo())) m_OutputPortIndex.SetAt(const_cast<CMidiPort*>(port), number);
        }
        for (POSITION pos = m_pInputPortMap->GetStartPosition(); pos;) {
            WORD number = 0;
            const CMidiPort* port = nullptr;
            m_pInputPortMap->GetNextAssoc(pos, number, port);
            if (IsIndexedPort(port->GetInfo())) m_InputPortIndex.SetAt(number, port);
        }
    } catch (const std::bad_alloc&) {
        *failed = true;
    }
}

// The conductor maps are rebuilt only after the default song is in place. Both selections are
// cleared because their keys are positions in the replaced lists.
void CPhrasorDoc::ResetSong() {
    ClearUndo();
    MakeDefaultSong();
    RebuildMeterMap();
    RebuildTempoMap();
    RebuildKeySigMap();
    ClearBlockSelection();
    ClearEventSelection();
}

// ------------------------------------------------------------ lookups

CTrack* CPhrasorDoc::TrackAt(POSITION track) const {
    return HoldsPosition(m_TrackList, track) ? m_TrackList.GetAt(track) : nullptr;
}

CBlock* CPhrasorDoc::BlockAt(POSITION track, POSITION block) const {
    const CTrack* owner = TrackAt(track);
    // Both positions are checked, so a block position taken from another track gives null.
    if (!owner || !HoldsPosition(owner->GetBlockList(), block)) return nullptr;
    return owner->GetBlockList().GetAt(block);
}

bool CPhrasorDoc::IsConductor(POSITION track) const {
    // An empty list's head is also null, so without the null check a null track would count as the
    // conductor.
    return track != nullptr && track == m_TrackList.GetHeadPosition();
}

CBlock* CPhrasorDoc::ShownBlock(POSITION refTrack, POSITION refBlock) const {
    CBlock* shown = BlockAt(refTrack, refBlock);
    // A link block is rejected, so resolving a link goes one level only.
    return shown && !shown->IsLink() ? shown : nullptr;
}

// *start is written before any link is followed, so for a link block it holds the link's own
// start, not the shown block's. start may be null. The result is null when the link's target is
// missing or is itself a link.
const CBlock* CPhrasorDoc::EventBlockOf(POSITION track, POSITION block, INT64* start) const {
    const CBlock* b = BlockAt(track, block);
    if (!b) return nullptr;
    if (start) *start = b->GetInfo().Start;
    if (!b->IsLink()) return b;
    return ShownBlock(b->GetInfo().RefTrack, b->GetInfo().RefBlock);
}

// Zero-based with the conductor at 0; for example the third track gives 2. A null or unknown
// position gives -1.
int CPhrasorDoc::TrackIndex(POSITION track) const {
    int index = 0;
    for (POSITION pos = m_TrackList.GetHeadPosition(); pos; m_TrackList.GetNext(pos), ++index)
        if (pos == track) return index;
    return -1;
}

int CPhrasorDoc::BlockIndex(POSITION track, POSITION block) const {
    const CTrack* owner = TrackAt(track);
    if (!owner) return -1;
    int index = 0;
    const CBlockList& blocks = owner->GetBlockList();
    for (POSITION pos = blocks.GetHeadPosition(); pos; blocks.GetNext(pos), ++index)
        if (pos == block) return index;
    return -1;
}

// ------------------------------------------------------------ selections

int CPhrasorDoc::SelectChannelTrack(int channel) {
    // The selection is cleared even when no track matches, so a result of 0 always means an empty
    // block selection. Only the first matching track is used, and its link blocks are skipped.
    m_SelectedBlocks.clear();
    POSITION pos = m_TrackList.GetHeadPosition();
    if (!pos) return 0;
    m_TrackList.GetNext(pos);  // the conductor track carries no channel
    while (pos) {
        POSITION trackPos = pos;
        const CTrack* track = m_TrackList.GetNext(pos);
        if (track->GetInfo().Channel != channel) continue;
        const CBlockList& blocks = track->GetBlockList();
        for (POSITION b = blocks.GetHeadPosition(); b;) {
            POSITION blockPos = b;
            if (!blocks.GetNext(b)->IsLink()) SelectBlock(trackPos, blockPos);
        }
        return 1;
    }
    return 0;
}

void CPhrasorDoc::SelectBlock(POSITION track, POSITION block) {
    try {
        // Reselecting replaces the entry, so each block has at most one. If operator[] or new
        // throws, the erase removes the node, including any empty one just inserted, so the block
        // ends up unselected.
        m_SelectedBlocks[block].reset(new CPosObj(track, block, nullptr));
    } catch (const std::bad_alloc&) {
        m_SelectedBlocks.erase(block);
    }
}

void CPhrasorDoc::SelectEvent(POSITION track, POSITION block, POSITION event) {
    try {
        m_SelectedEvents[event].reset(new CPosObj(track, block, event));
    } catch (const std::bad_alloc&) {
        m_SelectedEvents.erase(event);
    }
}

int CPhrasorDoc::IsBlockSelected(POSITION block) const { return m_SelectedBlocks.count(block) ? 1 : 0; }
int CPhrasorDoc::UnselectBlock(POSITION block) { return m_SelectedBlocks.erase(block) ? 1 : 0; }
int CPhrasorDoc::UnselectEvent(POSITION event) { return m_SelectedEvents.erase(event) ? 1 : 0; }

// Matches on the block position alone; the track is not compared. erase returns the following
// iterator, so the walk continues safely.
int CPhrasorDoc::UnselectEventsOfBlock(POSITION block) {
    int removed = 0;
    for (auto it = m_SelectedEvents.begin(); it != m_SelectedEvents.end();) {
        if (it->second->Block == block) {
            it = m_SelectedEvents.erase(it);
            removed = 1;
        } else {
            ++it;
        }
    }
    return removed;
}

int CPhrasorDoc::ClearBlockSelection() {
    const int had = m_SelectedBlocks.empty() ? 0 : 1;
    m_SelectedBlocks.clear();
    return had;
}

int CPhrasorDoc::ClearEventSelection() {
    const int had = m_SelectedEvents.empty() ? 0 : 1;
    m_SelectedEvents.clear();
    return had;
}

// The pointer is owned by the map and stays valid until that entry is unselected, reselected or
// cleared.
const CPosObj* CPhrasorDoc::GetSelectedBlock(POSITION block) const {
    auto it = m_SelectedBlocks.find(block);
    return it == m_SelectedBlocks.end() ? nullptr : it->second.get();
}

const CPosObj* CPhrasorDoc::GetSelectedEvent(POSITION event) const {
    auto it = m_SelectedEvents.find(event);
    return it == m_SelectedEvents.end() ? nullptr : it->second.get();
}

namespace {

// Moves the entry under `from` to `to`; false when there is none (or no memory).
bool MoveEntry(std::map<POSITION, std::unique_ptr<CPosObj>>& map, POSITION from, POSITION to, CPosObj** moved) {
    // The entry is taken out before it is reinserted, so from == to works. An existing entry under
    // `to` is replaced and deleted. *moved is set before the insert, and callers use it only when
    // true comes back; on bad_alloc the entry is dropped.
    auto it = map.find(from);
    if (it == map.end()) return false;
    std::unique_ptr<CPosObj> entry = std::move(it->second);
    map.erase(it);
    try {
        *moved = entry.get();
        map[to] = std::move(entry);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

// Selected events of the old block are not touched here; ReplaceBlockInEvents moves them.
int CPhrasorDoc::RekeyBlock(POSITION oldBlock, POSITION newTrack, POSITION newBlock) {
    CPosObj* entry = nullptr;
    if (!MoveEntry(m_SelectedBlocks, oldBlock, newBlock, &entry)) return 0;
    if (newTrack) entry->Track = newTrack;
    entry->Block = newBlock;
    return 1;
}

int CPhrasorDoc::RekeyEvent(POSITION oldEvent, POSITION newEvent) {
    CPosObj* entry = nullptr;
    if (!MoveEntry(m_SelectedEvents, oldEvent, newEvent, &entry)) return 0;
    // Track and Block of the event entry stay as they were.
    entry->Event = newEvent;
    return 1;
}

// Keys stay the same because the map is keyed by block, not by track. Returns 1 when any entry
// changed.
int CPhrasorDoc::ReplaceTrackInBlocks(POSITION oldTrack, POSITION newTrack) {
    int changed = 0;
    for (auto& entry : m_SelectedBlocks) {
        if (entry.second->Track != oldTrack) continue;
        entry.second->Track = newTrack;
        changed = 1;
    }
    return changed;
}

int CPhrasorDoc::ReplaceTrackInEvents(POSITION oldTrack, POSITION newTrack) {
    int changed = 0;
    for (auto& entry : m_SelectedEvents) {
        if (entry.second->Track != oldTrack) continue;
        entry.second->Track = newTrack;
        changed = 1;
    }
    return changed;
}

// Unlike RekeyBlock, a null newTrack is written as it is.
int CPhrasorDoc::ReplaceBlockInEvents(POSITION oldBlock, POSITION newTrack, POSITION newBlock) {
    int changed = 0;
    for (auto& entry : m_SelectedEvents) {
        if (entry.second->Block != oldBlock) continue;
        entry.second->Track = newTrack;
        entry.second->Block = newBlock;
        changed = 1;
    }
    return changed;
}

HRESULT CPhrasorDoc::SelectByKind(LONG mask, const POSITION* pair) {
    // The pair is checked before anything changes, so an invalid pair leaves the selection alone
    // and sends no hint.
    if (pair && (!pair[0] || !pair[1])) return E_INVALIDARG;
    const bool select = mask < 0;
    auto apply = [&](POSITION track, POSITION block) {
        if (select) SelectBlock(track, block);
        else UnselectBlock(block);
    };
    if (pair) {
        apply(pair[0], pair[1]);
    } else {
        // The walk includes the conductor. Blocks of kind 0 never match, and a mask of 0 matches
        // nothing.
        for (POSITION t = m_TrackList.GetHeadPosition(); t;) {
            POSITION trackPos = t;
            const CBlockList& blocks = m_TrackList.GetNext(t)->GetBlockList();
            for (POSITION b = blocks.GetHeadPosition(); b;) {
                POSITION blockPos = b;
                // The DWORD cast makes a negative mask such as -1 into 0xFFFFFFFF, so selecting
                // with -1 matches every block of nonzero kind.
                if ((DWORD(blocks.GetNext(b)->GetInfo().Kind) & DWORD(mask)) != 0) apply(trackPos, blockPos);
            }
        }
    }
    // Without a pair, Track and Block keep UpdateHint's defaults. The views are told even when
    // nothing changed.
    UpdateHint hint;
    hint.Guid = HINT_SELECTION;
    hint.Mask = mask;
    hint.Level = HINT_LEVEL_BLOCK;
    hint.Code = 0;
    if (pair) {
        hint.Track = pair[0];
        hint.Block = pair[1];
    }
    NotifyViews(hint);
    return S_OK;
}

// ------------------------------------------------------------ notifications and messages

void CPhrasorDoc::NotifyViews(const UpdateHint& hint) {
    // The hint is stored first, so anything reading GetLastHint during UpdateAllViews or in the
    // observer sees it. The GUID is nulled afterwards.
    m_LastHint = hint;
    UpdateAllViews(nullptr, 1, this);
    if (m_HintObserver) m_HintObserver(m_LastHint);
    m_LastHint.Guid = GUID_NULL;
}

void CPhrasorDoc::Notify(const GUID& guid, LONG level, DWORD code, POSITION track, POSITION block, POSITION event,
                         POSITION newTrack, POSITION newBlock, POSITION newEvent) {
    NotifyViews(MakeHint(guid, level, code, track, block, event, newTrack, newBlock, newEvent));
}

UpdateHint CPhrasorDoc::MakeHint(const GUID& guid, LONG level, DWORD code, POSITION track, POSITION block,
                                 POSITION event, POSITION newTrack, POSITION newBlock, POSITION newEvent) {
    UpdateHint hint;
    hint.Guid = guid;
    hint.Level = level;
    hint.Code = code;
    hint.Track = track;
    hint.Block = block;
    hint.Event = event;
    hint.NewTrack = newTrack;
    hint.NewBlock = newBlock;
    hint.NewEvent = newEvent;
    return hint;
}

int CPhrasorDoc::ReportMessage(UINT id, UINT style, WORD /*language*/) {
    const CString text = LoadResourceString(id);
    if (m_CollectMessages) {
        CString kind;
        // The label comes from the low byte of style; any other value leaves it empty, logging "
        // : text". For example, MB_ICONERROR alone gives "    Error : text".
        switch (style & 0xFF) {
            case MB_ICONERROR: kind = "Error"; break;
            case MB_ICONQUESTION:
            case MB_ICONEXCLAMATION:
            case MB_ICONINFORMATION: kind = "Warning"; break;
            default: break;
        }
        try {
            m_MessageLog.AddTail("    " + kind + " : " + text);
        } catch (const std::bad_alloc&) {
            // The line is lost; the message is still shown below.
        }
        // The recorded flag is set even when appending the line failed.
        m_MessageRecorded = 1;
        // Only a warning is kept out of the box, and only while collecting with warnings-log-only
        // set; errors and unlabelled messages are still shown.
        if (m_WarningsLogOnly && kind == "Warning") return 0;
    }
    // The engine has no window to put a box over: the program's message box
    // gets the text alone, with an OK button.
    return ShowMessage(text, CString(), MB_OK);
}

void CPhrasorDoc::ClearMessages() {
    m_MessageLog.RemoveAll();
    // The recorded flag is reset with the log, so GetMessageRecorded covers only messages reported
    // since.
    m_MessageRecorded = 0;
}

void CPhrasorDoc::SetPathName(const CString& path) {
    CSongDocBase::SetPathName(path);
    // Numbering is one-based: for example, index 0 of 5 gives "name  (1/5)".
    if (!m_CollectMessages) return;
    CString title = GetTitle();
    title.AppendFormat("  (%d/%d)", m_BatchIndex + 1, m_BatchTotal);
    SetTitle(title);
}

void CPhrasorDoc::SetTempoSettings(LONG mode, LONG fixedTempo, float factor) {
    // Fields of TempoRule not set here keep whatever the default-constructed rule holds.
    TempoRule rule;
    rule.Mode = mode;
    rule.FixedTempo = fixedTempo;
    rule.Factor = factor;
    SetTempoRule(rule);
}
