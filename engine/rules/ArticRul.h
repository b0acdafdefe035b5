#pragma once
// The loaded rule program of one conversion: the rule sets in script order,
// the subroutines, the two init blocks, the global values and the shared
// rule-data event array, with the processing order the driver reads and a
// counter of free event numbers handed out.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/rules/ArticRulDataEvnt.h"
#include "engine/work/ArticWrkEvnt.h"
#include "engine/work/ArticWrkRunInfo.h"
#include "platform/Collections.h"
#include "platform/MidiNumbers.h"
#include "platform/Object.h"
#include "platform/String.h"
#include "platform/Types.h"

class CArticRulInit;
class CArticRulSet;
class CArticRulSub;
class CArticTimeInfo;
class CArticWrk;
class CArticWrkNoteGroup;
class CKPSManager;

using CArticRulSetList = CTypedPtrList<CObList, CArticRulSet*>;
using CArticRulSubList = CTypedPtrList<CObList, CArticRulSub*>;
// The global values by number, held in place (0.0 for a slot never written).
using CArticGlobalArray = std::vector<double>;

class CArticRul : public CObject {
    VX_DECLARE_CLASS(CArticRul)
public:
    explicit CArticRul(CArticWrk* wrk = nullptr, CKPSManager* editor = nullptr);
    ~CArticRul() override;
    CArticRul(const CArticRul&) = delete;
    CArticRul& operator=(const CArticRul&) = delete;

    // ---- Fields. The out-parameter getters always return 1.
    virtual int GetWrk(CArticWrk** wrk) const final;
    virtual CArticWrk* GetWrk() const final { return m_pWrk; }
    virtual int GetRul(CArticRul** rul) const final;
    virtual CArticRul* GetRul() const final { return m_pRul; }
    virtual CArticTimeInfo* GetTimeInfo() const final { return m_pTimeInfo; }
    virtual int GetCEditor(CKPSManager** editor) const final;
    virtual CKPSManager* GetCEditor() const final { return m_pCEditor; }
    virtual int GetProcNestFlag() const final { return m_ProcNestFlag; }
    virtual int GetProcNest() const final { return m_ProcNest; }
    virtual int GetDirection() const final { return m_Direction; }
    virtual ULONG GetEvntCount() const final { return m_EvntCount; }
    virtual void SetWrk(CArticWrk* wrk) final { m_pWrk = wrk; }
    virtual void SetRul(CArticRul* rul) final { m_pRul = rul; }
    virtual void SetTimeInfo(CArticTimeInfo* info) final { m_pTimeInfo = info; }
    virtual void SetCEditor(CKPSManager* editor) final { m_pCEditor = editor; }
    virtual void SetProcNestFlag(int flag) final { m_ProcNestFlag = flag; }
    virtual void SetProcNest(int nest) final { m_ProcNest = nest; }
    virtual void SetDirection(int dir) final { m_Direction = dir; }
    virtual void SetEvntCount(ULONG count) final { m_EvntCount = count; }

    // ---- Global values
    // 0.0 for an index never written.
    virtual double GetGlobal(ULONG index) const final;
    // 1 when stored; 0 without array, or (reported) for an index past kMaxRulIndex.
    virtual int SetGlobal(ULONG index, double value) final;

    // ---- Rule-data event array
    virtual CArticRulDataEvnt* GetRulDataEvnt(ULONG index) const final;
    // Appends the note of every element that has one: 0; 1 when nothing was appended.
    virtual int GetRulDataEvntAll(CArticWrkEvntList* list) const final;
    // Highest index whose element has a note; -1 when none.
    virtual int GetTailElmNoRulDataEvnt() const final;
    virtual int GetRulDataEvntArray(CArticRulDataEvntArray** array) const final;
    virtual CArticRulDataEvntArray* GetRulDataEvntArray() const final;
    // Puts a note (note-ons only; null empties the slot) at index: 1; 0
    // without array, or (reported) for an index past kMaxRulIndex.
    virtual int SetRulDataEvnt(ULONG index, CArticWrkEvnt* note) final;
    // Puts notes[0..count) at first, first + 1, ... just as SetRulDataEvnt
    // does one at a time (the array growing as those stores grow it), in one
    // pass: the number stored before a refusal (count when none).
    virtual int SetRulDataEvntRun(ULONG first, CArticWrkEvnt* const* notes, int count) final;
    // Makes the slot a copy of src's note, base and relation (null empties it).
    virtual int SetRulDataEvnt(ULONG index, const CArticRulDataEvnt* src) final;
    // Makes the array exactly notes.size() slots holding notes in order: the
    // same as ClearRulDataEvntArray, SetSize(notes.size()), then
    // SetRulDataEvnt(i, notes[i]) for each i, but elements already in the
    // array are set again in place. The number of notes.
    virtual int FillRulDataEvnt(const std::vector<CArticWrkEvnt*>& notes) final;
    // Keeps the notes the array holds (index order, slots without a note-on
    // skipped) that keep (a bool(const CArticWrkEvnt*) callable) passes:
    // the same as FillRulDataEvnt of those notes, in one pass that moves
    // each kept note's element to its new index. Their number.
    template <class Keep>
    int FilterRulDataEvnt(const Keep& keep);
    // ---- A gathered group held whole
    // An empty array can hold a gathered group of note-ons without an
    // element per note: it reads as the group appended from index 0 and,
    // after key filters, as the notes of the kept keys stored from 0. The
    // calls below answer from the group (scripts gather one time's notes for
    // each of them, then count, filter by key or take the first); every other
    // use of the array stores the notes first, making what the appends and
    // filters would have made.
    // Holds the group's notes from place first on when the array is empty
    // and they are not, the group holds only note-ons and they fit the
    // array: true; false, nothing changed, otherwise.
    bool HoldNoteGroup(std::shared_ptr<const CArticWrkNoteGroup> group, size_t first = 0);
    // Whether the array is empty, so that HoldNoteGroup may take a group.
    bool CanHoldNoteGroup() const;
    // The number of notes the array holds as a group; -1 when it holds none.
    int HeldNoteCount() const;
    // The note at index of the held group into *note (null past its end):
    // true; false when no group is held or the index is not answered from it.
    bool HeldNoteAt(ULONG index, CArticWrkEvnt** note) const;
    // Keeps the held notes whose key lies in lo..hi, as FilterRulDataEvnt
    // would, and *kept = their number: true; false, nothing changed, when no
    // group is held from its first place or anything was edited since it
    // was gathered.
    bool KeepHeldKeys(BYTE lo, BYTE hi, int* kept);
    // Keeps the held notes whose note-information slot holds a value in
    // lo..hi, as FilterRulDataEvnt would, and *kept = their number: true;
    // false, nothing changed, when no group is held from its first place,
    // anything was edited since it was gathered or neither the group nor
    // its run keeps an index of its notes' slots
    // (CArticWrkNoteGroup::PlacesWithInfo, CArticWrkRunInfo).
    bool KeepHeldInfo(int slot, LONG lo, LONG hi, int* kept);
    // Keeps the held notes whose bit `bit` of note-information slot slot
    // is set (clear when !set), as FilterRulDataEvnt would, and *kept =
    // their number: true; false, nothing changed, when no group is held
    // from its first place, anything was edited since it was gathered or
    // the group's run keeps no index of those bits (CArticWrkRunInfo).
    bool KeepHeldInfoBit(int slot, int bit, bool set, int* kept);
    // The highest (lowest) key of the held notes: true; false when no group
    // is held from its first place, it holds no note, or anything was edited
    // since it was gathered.
    bool HeldKeyBound(bool highest, BYTE* key) const;
    // A sort (greater: a goes after b) of the held notes when they are
    // note-ons already in its order: they stay held, stored as a sort's
    // rebuild stores them, and their number. -1, nothing changed, when no
    // group is held, it holds no note or the notes are not so.
    template <class Greater>
    int SortHeldInOrder(const Greater& greater);

    // ---- Sorting, filtering, searching and evaluating the event array.
    // Sorts rebuild the array from the notes it holds (empty slots and
    // elements without a note drop out; equal keys keep their order) and
    // return the new count.
    virtual int SortFwdKeyRulDataEvntArray() final;
    virtual int SortRvsKeyRulDataEvntArray() final;
    // New elements in (Time, Key) order into out (the caller owns them); array unchanged.
    virtual int SortFwdTimeRulDataEvntArray(CTypedPtrList<CObList, CArticRulDataEvnt*>& out) final;
    virtual int SortFwdTimeRulDataEvntArray() final;
    virtual int SortRvsTimeRulDataEvntArray() final;
    virtual int SortFwdNoRulDataEvntArray() final;
    virtual int SortRvsNoRulDataEvntArray() final;
    virtual int SortFwdDurRulDataEvntArray() final;
    virtual int SortRvsDurRulDataEvntArray() final;
    virtual int SortFwdOffRulDataEvntArray() final;
    virtual int SortRvsOffRulDataEvntArray() final;
    virtual int SortFwdGenRulDataEvntArray() final;
    virtual int SortRvsGenRulDataEvntArray() final;
    virtual int SortFwdNoteInfoRulDataEvntArray(int k) final;
    virtual int SortRvsNoteInfoRulDataEvntArray(int k) final;
    virtual int ClearDupRulDataEvntArray() final;
    virtual int ClearExvRulDataEvntArray(CArticWrkEvntList* notes) final;
    virtual int RmvTimeCmpRulDataEvntArray(ULONG range) final;
    virtual int RmvAttriRulDataEvntArray(int kind, int value) final;
    // *out = the first (last) matching note or null: 0; 1 without array.
    virtual int SearchFwdKeyRulDataEvntArray(BYTE key, CArticWrkEvnt** out) final;
    virtual int SearchRvsKeyRulDataEvntArray(BYTE key, CArticWrkEvnt** out) final;
    virtual int SearchFwdTimeRulDataEvntArray(ULONG time, CArticWrkEvnt** out) final;
    virtual int SearchRvsTimeRulDataEvntArray(ULONG time, CArticWrkEvnt** out) final;
    virtual int SearchFwdGenRulDataEvntArray(BYTE gen, CArticWrkEvnt** out) final;
    virtual int SearchRvsGenRulDataEvntArray(BYTE gen, CArticWrkEvnt** out) final;
    // 1 when every consecutive pair in (Time, Key) order passes; 0 otherwise
    // or for fewer than two notes.
    virtual int GapTimeRulDataEvntArray(ULONG gap) final;
    virtual int IntervalTimeRulDataEvntArray(ULONG interval) final;
    virtual int IntervalKeyRulDataEvntArray(BYTE interval) final;

    // A new event number above every number the work data uses, one per call;
    // 2147483647 without work data.
    virtual ULONG GetFreeEvntNo() final;

    using CObject::GetClassNameA;
    virtual void GetClassNameA(CString* name) const final;

    // Zeroes the settings and the event counter, then empties the init
    // blocks, the sets, the subroutines, the globals and the event array.
    virtual void Clear() final;
    virtual void ClearRulSetList() final;
    virtual void ClearRulSubList() final;
    virtual void ClearRulInit() final;
    virtual void ClearGlobalArray() final;
    virtual void ClearRulDataEvntArray() final;
    // Unlinks and deletes the first set numbered setNo; the result is 1 only
    // when an empty node was passed before (or there is no list).
    virtual int RemoveRulSetNo(int setNo);

    // ---- The set list
    virtual CArticRulSetList* GetRulSetList() const final { return m_pRulSetList; }
    virtual int GetCount() const final;
    virtual POSITION GetHeadPos() const final;
    virtual POSITION GetTailPos() const final;
    virtual POSITION GetPos(int index) const final;
    virtual int GetNext(POSITION& pos, CArticRulSet** set) const final;
    virtual CArticRulSet* GetNext(POSITION& pos) const final;
    virtual int GetPrev(POSITION& pos, CArticRulSet** set) const final;
    virtual CArticRulSet* GetPrev(POSITION& pos) const final;
    virtual int Get(int index, CArticRulSet** set) const final;
    virtual int Get(POSITION pos, CArticRulSet** set) const final;
    virtual CArticRulSet* Get(int index) const final;
    virtual CArticRulSet* Get(POSITION pos) const final;
    virtual int GetBySetNo(int setNo, CArticRulSet** set) const final;
    virtual CArticRulSet* GetBySetNo(int setNo) const final;
    // 0 also when there is no such set (0 is a valid number too).
    virtual ULONG GetSetNo(int index) const final;
    virtual POSITION AddHead(CArticRulSet* set) final;
    virtual POSITION AddTail(CArticRulSet* set) final;

    // ---- The subroutine list
    virtual CArticRulSubList* GetRulSubList() const final { return m_pRulSubList; }
    virtual int GetSubCount() const final;
    virtual POSITION GetSubHeadPos() const final;
    virtual POSITION GetSubTailPos() const final;
    virtual POSITION GetSubPos(int index) const final;
    virtual int GetSubNext(POSITION& pos, CArticRulSub** sub) const final;
    virtual CArticRulSub* GetSubNext(POSITION& pos) const final;
    virtual int GetSubPrev(POSITION& pos, CArticRulSub** sub) const final;
    virtual CArticRulSub* GetSubPrev(POSITION& pos) const final;
    virtual int GetSub(int index, CArticRulSub** sub) const final;
    virtual int GetSub(POSITION pos, CArticRulSub** sub) const final;
    virtual CArticRulSub* GetSub(int index) const final;
    virtual CArticRulSub* GetSub(POSITION pos) const final;
    virtual int GetBySubNo(int subNo, CArticRulSub** sub) const final;
    virtual CArticRulSub* GetBySubNo(int subNo) const final;
    virtual ULONG GetSubNo(int index) const final;
    virtual POSITION AddSubHead(CArticRulSub* sub) final;
    virtual POSITION AddSubTail(CArticRulSub* sub) final;
    // Replaces the subroutines by copies of src's: each a new subroutine of
    // this program on its work data, assigned from the source.
    virtual void CopyRulSubList(const CArticRulSubList* src) final;

    // ---- Init blocks 0 and 1: 0 (out untouched) for any other index.
    virtual int GetInit(int index, CArticRulInit** init) const final;
    virtual CArticRulInit* GetInit(int index) const final;

protected:
    virtual void NewRulSetList() final;
    virtual void NewRulSubList() final;
    virtual void NewRulInit() final;
    virtual void NewGlobalArray() final;
    virtual void NewRulDataEvntArray() final;
    virtual void DeleteRulSetList() final;
    virtual void DeleteRulSubList() final;
    virtual void DeleteRulInit() final;
    virtual void DeleteGlobalArray() final;
    virtual void DeleteRulDataEvntArray() final;
    // Replaces the sets by copies of src's: each a new set of this program
    // on its work data, assigned from the source set.
    virtual void CopyRulSetList(const CArticRulSetList* src) final;
    virtual void CopyGlobalArray(const CArticGlobalArray* src) final;
    virtual void CopyRulDataEvntArray(const CArticRulDataEvntArray* src) final;
    virtual void DispErrMsg(const CString& caption, const CString& message, const CString& function,
                            const CString& detail);

private:
    void ReportIndex(const char* function, ULONG index);
    // Keeps the elements whose note (a note-on) passes keep, in order and
    // renumbered from 0; the others leave the array: the number kept.
    int KeepRulDataEvnt(const std::function<bool(CArticWrkEvnt*)>& keep);
    // Stores the held group's notes as elements, as the appends (and
    // filters) would have; nothing when none is held. The group is how the
    // array keeps its notes, not what it holds: const readers settle too.
    void Settle() const;
    // The notes the held group stands for, in their order.
    void HeldNotes(std::vector<CArticWrkEvnt*>* notes) const;
    // Hands f the same notes, read in place when no key filter ran.
    template <class F>
    void ForEachHeldNote(const F& f) const;
    // All notes of the held group (from its place 0).
    const std::vector<CArticWrkEvnt*>& HeldGroupNotes() const;
    // Keeps the held notes that pass add, the filters by note information
    // before it included, as a selection of the group's run answered from
    // the run's index (CArticWrkRunInfo), and *kept = their number: true;
    // false, nothing changed but a selection listed, when the index cannot
    // answer.
    bool KeepHeldSelected(const CArticWrkRunInfo::Filter& add, const char* query, int* kept);
    // Whether the held group is a selection that answers from its run's
    // index, once brought up to date with the writes since; one that can
    // no longer answer is listed.
    bool Selected() const { return m_Held.selected && FollowSelection(); }
    bool FollowSelection() const;
    // A held selection becomes the list of its notes (m_HeldNotes).
    void ListSelected() const {
        if (m_Held.selected) ListHeldSelection();
    }
    void ListHeldSelection() const;
    void TakeListed() const;
    // In the checked-cache mode: the selection's count and first note
    // against a walk of the group, sampled.
    void CheckSelected(const char* query) const;
    // After a filter of the held group left its kept notes in m_HeldNotes:
    // holds them as its list, stored exactly, or empties the array when
    // none was kept, as FillRulDataEvnt of them would. Their number.
    int HoldKeptNotes();

    // A group held in place of the elements (the array itself then is empty).
    struct HeldGroup {
        std::shared_ptr<const CArticWrkNoteGroup> group;
        size_t first = 0;       // the place of the first note held (the keys are filtered only from 0)
        BYTE lo = 0, hi = 255;  // the keys the filters kept
        // Stored exactly as long as its notes (a filter ran last), not as
        // the appends grow the array.
        bool exact = false;
        // The notes a filter by note information or by a pass kept, in the
        // group's order, are m_HeldNotes (the place and keys above no longer
        // count): the array reads as them stored from index 0.
        bool listed = false;
        // Filters by note information that ran over the group from its first
        // place, kept as a selection of the group's run answered from its
        // index: the notes of the kept keys that pass them. Listed (listed
        // above) as soon as anything else is asked of its notes.
        std::unique_ptr<CArticWrkRunInfo::Selection> selected;
    };

    CArticWrk* m_pWrk;                   // not owned
    CArticRul* m_pRul = nullptr;         // not owned
    CArticTimeInfo* m_pTimeInfo = nullptr;  // not owned
    CKPSManager* m_pCEditor;             // not owned
    CArticRulInit* m_pInit[2] = {nullptr, nullptr};  // owned
    CArticRulSetList* m_pRulSetList = nullptr;       // owned, with its sets
    CArticRulSubList* m_pRulSubList = nullptr;       // owned, with its subroutines
    int m_ProcNestFlag = 0;
    int m_ProcNest = 0;
    int m_Direction = 0;
    ULONG m_EvntCount = 0;
    // Owned. Emptying it keeps its storage: a script that sets globals again
    // after every clear allocates nothing.
    CArticGlobalArray* m_pGlobalArray = nullptr;
    CArticRulDataEvntArray* m_pRulDataEvntArray = nullptr;  // owned, with its elements
    // Elements that left the array, for reuse: scripts clear and refill the
    // array for nearly every note.
    CArticRulDataEvntSpares m_SpareElms;
    mutable HeldGroup m_Held;
    // The held notes when they are stored (its storage serves the next time).
    mutable std::vector<CArticWrkEvnt*> m_HeldNotes;
};

template <class F>
void CArticRul::ForEachHeldNote(const F& f) const {
    ListSelected();
    if (m_Held.listed) {
        for (CArticWrkEvnt* note : m_HeldNotes) f(note);
        return;
    }
    if (m_Held.lo == 0 && m_Held.hi == 255) {
        const std::vector<CArticWrkEvnt*>& all = HeldGroupNotes();
        for (size_t i = m_Held.first; i < all.size(); ++i) f(all[i]);
        return;
    }
    std::vector<CArticWrkEvnt*> notes;
    HeldNotes(&notes);
    for (CArticWrkEvnt* note : notes) f(note);
}

template <class Greater>
int CArticRul::SortHeldInOrder(const Greater& greater) {
    if (!m_Held.group) return -1;
    ListSelected();
    const auto inOrder = [&](const CArticWrkEvnt* prev, const CArticWrkEvnt* note) {
        return (note->GetStatus() & 0xF0) == midi::kNoteOn && !(prev && greater(prev, note));
    };
    int n = 0;
    if (m_Held.listed) {
        for (size_t i = 0; i < m_HeldNotes.size(); ++i)
            if (!inOrder(i ? m_HeldNotes[i - 1] : nullptr, m_HeldNotes[i])) return -1;
        n = int(m_HeldNotes.size());
    } else {
        bool ordered = true;
        const CArticWrkEvnt* prev = nullptr;
        ForEachHeldNote([&](const CArticWrkEvnt* note) {
            if (!ordered) return;
            ordered = inOrder(prev, note);
            prev = note;
            ++n;
        });
        if (!ordered) return -1;
    }
    if (n == 0) return -1;
    // Stored as the appends store them: the rebuild's size.
    m_Held.exact = false;
    return n;
}

template <class Keep>
int CArticRul::FilterRulDataEvnt(const Keep& keep) {
    CArticRulDataEvntArray* array = m_pRulDataEvntArray;
    if (!array) return 0;
    const auto pass = [&keep](const CArticWrkEvnt* note) {
        return note && (note->GetStatus() & 0xF0) == midi::kNoteOn && keep(note);
    };
    if (m_Held.group) {
        // The kept notes stay held as a list (none kept: the array is emptied).
        ListSelected();
        std::vector<CArticWrkEvnt*>& kept = m_HeldNotes;
        if (m_Held.listed) {
            kept.erase(std::remove_if(kept.begin(), kept.end(), [&](CArticWrkEvnt* note) { return !pass(note); }),
                       kept.end());
        } else {
            kept.clear();
            ForEachHeldNote([&](CArticWrkEvnt* note) {
                if (pass(note)) kept.push_back(note);
            });
        }
        return HoldKeptNotes();
    }
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the elements leave and come back the long way
    // (see FillRulDataEvnt).
    std::vector<CArticWrkEvnt*> notes;
    for (int i = 0; i < array->GetSize(); ++i) {
        CArticRulDataEvnt* elm = array->GetAt(i);
        CArticWrkEvnt* note = elm ? elm->GetEvnt(0) : nullptr;
        if (pass(note)) notes.push_back(note);
    }
    return FillRulDataEvnt(notes);
#else
    const int size = array->GetSize();
    int kept = 0;
    for (int i = 0; i < size; ++i) {
        CArticRulDataEvnt* elm = array->GetAt(i);
        if (!elm) continue;
        CArticWrkEvnt* note = elm->GetEvnt(0);
        array->SetAt(i, nullptr);
        if (!pass(note)) {
            m_SpareElms.Drop(elm);
            continue;
        }
        // Just as FillRulDataEvnt sets the element at the note's index.
        elm->CArticRulDataEvnt::SetRulSet(nullptr);
        elm->CArticRulDataEvnt::SetDataNo(ULONG(kept));
        elm->CArticRulDataEvnt::SetEvnt(note, 1);
        array->SetAt(kept++, elm);
    }
    array->SetSize(kept);
    return kept;
#endif
}
