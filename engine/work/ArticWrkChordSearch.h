#pragma once
// The notes that form a chord with every note taken before them
// (CArticWrkUtil::GetChordEvnt3), found once per chord when a script asks
// for them note after note. Built with the other chord queries (ArticWrkUtilQuery.cpp).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/work/ArticWrkEdits.h"
#include "platform/Types.h"

class CArticWrk;
class CArticWrkEvnt;
class CArticWrkNoteGroup;

class CArticWrkChordSearch {
public:
    // One search, nothing kept: appends to *members (the notes listed so far,
    // none null) the notes after evnt, in number order over all tracks, each
    // forming a chord (CArticWrkUtil::IsChord) with every note listed before
    // it; the first that does not ends the search, as does a number without
    // an event.
    static void TakeNotes(CArticWrk* wrk, CArticWrkEvnt* evnt, INT64 window, double ratio, INT64 cap,
                          std::vector<CArticWrkEvnt*>* members);

    // The chord of evnt (evnt, then the notes TakeNotes takes) into *out,
    // emptied first: 0; 1 when the work data or evnt is missing or evnt is
    // not the work data's. Asked for the second note of the chord found last,
    // with the same arguments and the work data unedited since (the edit
    // count of CArticWrkEdits), the rest of that chord is kept as it is and
    // only the notes after it are judged, so that a chord of k notes asked
    // note by note is walked once, not k times.
    int Collect(CArticWrk* wrk, CArticWrkEvnt* evnt, double window, double ratio, double cap,
                std::vector<CArticWrkEvnt*>* out);
    // The same chord as Collect, handed as a group shared from one call to
    // the next: evnt's chord is (*group)->Notes() from *first on. A chord
    // asked note by note is made into a group once, not once per note.
    int CollectGroup(CArticWrk* wrk, CArticWrkEvnt* evnt, double window, double ratio, double cap,
                     std::shared_ptr<const CArticWrkNoteGroup>* group, size_t* first);

private:
    // Finds evnt's chord: it is m_Found[m_First..] afterwards. 0; 1 as Collect.
    int Find(CArticWrk* wrk, CArticWrkEvnt* evnt, double window, double ratio, double cap);

    // Takes notes into *members from number n up, judged against
    // (*members)[first..]: the number of the note that failed, or -1 when a
    // number without an event ended the walk.
    static int64_t Walk(CArticWrk* wrk, int64_t n, INT64 window, double ratio, INT64 cap,
                        std::vector<CArticWrkEvnt*>* members, size_t first);

    // The chord found last is m_Found[m_First..]; the notes before m_First
    // are the heads of the chords asked before it.
    std::vector<CArticWrkEvnt*> m_Found;
    size_t m_First = 0;
    int64_t m_StopNo = -1;  // the note that ended it; -1: a number without an event
    // The edit count it was found at, with the work data, window, cap and
    // the ratio's bits (a ratio that is not a number matches itself).
    CArticWrkStamp<const CArticWrk*, INT64, INT64, uint64_t> m_FoundAt;
    // m_Found as a group; null when m_Found changed since it was made.
    std::shared_ptr<const CArticWrkNoteGroup> m_Group;
};
