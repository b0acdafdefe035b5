#pragma once
// The sustain-pedal marks of a converted channel's notes across the
// write-back. The song marks a note that the file lets go after
// sustain-pedal messages of the note-off's tick (CDataManager::
// PedalsBeforeOff), and a save keeps that note-off after them: the key rings
// on under the pedal. The write-back removes the channel's notes and writes
// the engine's, which carry no mark. Each mark goes over to one new note of
// the same channel and key that ends on the same tick, so that the converted
// part rings as the song did; a note whose end the conversion moved is no
// longer let go on the pedal's tick and takes none. Notes that the part
// moves to channels of its own (a bass's strings) take none either: the song
// has no pedal there.
#include <map>
#include <tuple>
#include <vector>

#include "platform/Types.h"

class CPhrasorDoc;

class CPedalMarks {
public:
    // The marked notes of the tracks' ordinary blocks, as the song holds them now.
    void Collect(const CPhrasorDoc& doc, const std::vector<POSITION>& tracks);
    bool IsEmpty() const { return m_Marks.empty(); }
    // After the write-back, inside an open undo step: a marked note still in
    // the tracks keeps its own mark, and every other mark goes to one
    // unmarked note of its channel and key that ends at its time, if the
    // tracks hold one. The number of notes marked; -1 when the song refused
    // the edit of one.
    int Carry(CPhrasorDoc& doc, const std::vector<POSITION>& tracks);

private:
    using NoteEnd = std::tuple<LONG, int, INT64>;  // channel, key, absolute end
    std::multimap<NoteEnd, int> m_Marks;           // the count of pedal messages before the key-up
};
