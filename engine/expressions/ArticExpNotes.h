#pragma once
// The note list an expression takes as its first parameter: an owned list of
// references to work events (never the events themselves). Every note-list
// family base keeps one and forwards its list operations to it.
#include <vector>

#include "engine/work/ArticWrkEvnt.h"

class CArticWrk;
class CArticWrkBlk;

// The note references a class loader reads off a fired text, in order, for
// the expression to copy: most texts name one note, so a few are kept in
// place and only a longer list takes heap memory. Null entries are never
// added (the reader refuses an unknown number).
class CArticExpNoteRefs {
public:
    CArticExpNoteRefs() = default;
    CArticExpNoteRefs(const CArticExpNoteRefs&) = delete;
    CArticExpNoteRefs& operator=(const CArticExpNoteRefs&) = delete;
    void Add(CArticWrkEvnt* e) {
        if (m_Count < kInPlace) {
            m_InPlace[m_Count] = e;
        } else {
            if (m_Count == kInPlace) m_More.assign(m_InPlace, m_InPlace + kInPlace);
            m_More.push_back(e);
        }
        ++m_Count;
    }
    void Clear() {
        m_Count = 0;
        m_More.clear();
    }
    int GetCount() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }
    CArticWrkEvnt* const* begin() const { return m_Count <= kInPlace ? m_InPlace : m_More.data(); }
    CArticWrkEvnt* const* end() const { return begin() + m_Count; }

private:
    static constexpr int kInPlace = 4;
    CArticWrkEvnt* m_InPlace[kInPlace] = {};
    std::vector<CArticWrkEvnt*> m_More;  // every reference once there are more than kInPlace
    int m_Count = 0;
};

// The note list an expression is made with: a list whose references the
// expression copies (any list, null for none); through Moved, a list the
// caller drops afterwards (the list-reading text loaders'), whose references
// the expression takes and which is left empty; or the references a class
// loader read (the most fired classes'), copied.
class CArticExpNoteArg {
public:
    CArticExpNoteArg(const CArticWrkEvntList* list = nullptr) : m_pList(list) {}
    // The references a class loader read (copied, null entries skipped).
    CArticExpNoteArg(const CArticExpNoteRefs& refs) : m_pList(nullptr), m_pRefs(&refs) {}
    static CArticExpNoteArg Moved(CArticWrkEvntList* list) {
        CArticExpNoteArg arg(list);
        arg.m_pMoved = list;
        return arg;
    }
    const CArticWrkEvntList* List() const { return m_pList; }
    CArticWrkEvntList* MovedList() const { return m_pMoved; }
    const CArticExpNoteRefs* Refs() const { return m_pRefs; }

private:
    const CArticWrkEvntList* m_pList;
    CArticWrkEvntList* m_pMoved = nullptr;
    const CArticExpNoteRefs* m_pRefs = nullptr;
};

class CArticExpNotes {
public:
    // An empty list, then src's references in order (none for a null src);
    // a moved src is emptied as well.
    explicit CArticExpNotes(CArticExpNoteArg src = CArticExpNoteArg());
    ~CArticExpNotes();
    CArticExpNotes(const CArticExpNotes&) = delete;
    // Clears the list and copies src's references.
    CArticExpNotes& operator=(const CArticExpNotes& src);

    int Get(CArticWrkEvntList** list) const;
    CArticWrkEvntList* Get() const { return m_pList; }
    // Takes ownership of list (null allowed); the previous list object is
    // released: deleted when an earlier Set gave it, emptied when the notes' own.
    void Set(CArticWrkEvntList* list);
    // Empties the list; the events are untouched.
    void Clear();
    // Appends src's non-null references.
    void Copy(const CArticWrkEvntList* src);
    // Clears and releases the list object (as Set does): Get gives null after.
    void Delete();
    // Replaces every reference by wrk's event of the same number (dropped
    // when wrk has none): 0; 1 without wrk.
    int ReLink(CArticWrk* wrk);

private:
    // Releases the current list object: a list taken by Set is deleted, the
    // notes' own one emptied.
    void Release();

    // The notes' own list: most expressions never swap theirs, so it lives
    // in the expression instead of in a heap block of its own.
    CArticWrkEvntList m_Own;
    CArticWrkEvntList* m_pList;  // m_Own, a list object taken by Set (owned), or null; the events are not owned
};

// Runs step on every entry of list in order (empty entries included, for the
// step to refuse) until one fails: 0; the failure; 1 for a missing or empty list.
template <class F>
int ForEachListed(const CArticWrkEvntList* list, F step) {
    if (!list || list->IsEmpty()) return 1;
    for (POSITION p = list->GetHeadPosition(); p;)
        if (int rc = step(list->GetNext(p))) return rc;
    return 0;
}

// The block of the first listed event that data still holds (compared by
// address: an event already removed is never read); none without data.
CArticWrkBlk* FirstHeldNoteBlk(const CArticWrk* data, const CArticWrkEvntList* list);
