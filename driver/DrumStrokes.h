#pragma once
// A drum channel's note that the song never lets go keeps the shortest length
// a song holds, one of its ticks (CDataManager::DrumStrokeLength), which a
// save writes as the load read it. The engine reads a song in ticks twice as
// long and would cut that length to none: the converted stroke would be let
// go on its own tick, which a synthesizer that honours a drum's note-off may
// not play. Before the engine reads a channel, each such stroke of the blocks
// it converts (the song's selected ordinary blocks) takes the length the
// load marked it with, that of a stroke the file lets go one of its own ticks
// later, so that it converts as that stroke does. The other blocks, and every
// note with a note-off of its own, stay as they are.
class CPhrasorDoc;

// The number of strokes lengthened (in one undo step); -1 when the song
// refused an edit or memory ran out.
int LengthenDrumStrokes(CPhrasorDoc& doc);
