#pragma once
// The sustain-pedal marks of a converted channel's notes across the
// write-back. The song marks a note that the file lets go after
// sustain-pedal messages of the note-off's tick (CDataManager::
// PedalsBeforeOff), and a save keeps that note-off after them: the key rings
// on under the pedal. The write-back removes the channel's notes and writes
// the engine's, which carry no mark. The engine reads a song in coarser
// ticks than the song's and cuts a note's start and length to them, so a
// key-up a tick after the pedal's change, or on its tick after it, can come
// back a few ticks early, before the pedal's change or on its tick; a script
// may also end a note early on the pedal's tick. So after the write-back a
// new note (on the channel, or on a channel the part put it on, a bass's
// string, which the engine gives the part's pedal too) whose key the song
// still held on a tick with pedal messages of the note's channel, at its end
// or up to `kSlack` ticks after it, is let go on the last such tick after
// those messages (all of them when the song's key-up came later, as many as
// the song had before it when it came on that tick): the key was down when
// the pedal changed (through a pedal let up and put down again a tick or two
// later too), and rings on as the song has it. A note is never taken past
// a later strike of its key (one while it sounds is the song's own: a key
// struck again and let go twice on one tick rings for both strikes). The
// write-back writes the pedal messages anew in the engine's ticks too, so a
// pedal's tick is read as the song had it: a key-up the engine's cut takes
// past a pedal tick that the song let the key go before ends as far before
// it as the song's did, and stops. A new note the conversion made from a
// song note (a key shift, a fold into a voice's range, a move in time, a
// split: the write-back names the song note each was read from) plays that
// note, whatever other notes of its pitch lie near, and keeps its pedal
// however far it was moved with its length: a note whose end the move took
// past a pedal press that the song's key was let go before is let go on the
// press's tick, before its messages (it stops there, as the song's note
// did), and a note moved earlier is held on through the pedal's ticks the
// song's key was still down at (it rings on as the song's note did). A note
// the script lengthened (a run merged into one bent note) or shortened keeps
// the end the script gave it. Only a note a script
// made up (a key noise, a string it adds, a fret noise) is matched by times:
// it plays the free song note of its pitch (its own key, or an octave or
// more away) that no note made from the song plays, that sounds with it (or
// was struck with it) and whose start and end lie nearest its own (a strum's
// spread not counted), then nearest in keys, the notes of a chord matched
// together so that their distance in all is least. Untouched notes, on the
// channel or elsewhere, keep what they have.
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/Types.h"

class CPhrasorDoc;
class CSongEvent;

class CPedalMarks {
public:
    // What the tracks' ordinary blocks hold now, when they have pedal
    // messages or marked notes: their notes, and every note of the song (to
    // tell the write-back's new notes from the others).
    void Collect(const CPhrasorDoc& doc, const std::vector<POSITION>& tracks);
    bool IsEmpty() const { return m_Held.empty(); }
    // After the write-back, inside an open undo step: the new notes are let
    // go as above. The number of notes marked; -1 when the song refused the
    // edit of one.
    // `sources` pairs the place of each note the write-back wrote from a
    // song note with the place that song note had.
    int Carry(CPhrasorDoc& doc, const std::vector<std::pair<POSITION, POSITION>>& sources);

    // How far (ticks of the song) a new note's end may lie before the tick
    // it is let go on: the engine's cuts of the start and the length. The
    // engine reads a song at 480 ticks a quarter and cuts a note's start and
    // length to them: at 960 a quarter a key-up one tick after the pedal's
    // change can come back onto or before the change's tick, and at 384 a
    // key-up on the pedal's tick after its messages can come back before
    // them. Each cut loses less than one engine tick, two ticks at 960 (the
    // resolution the engine writes a song at), so the two lose at most four.
    static constexpr INT64 kSlack = 4;
    // How far (ticks of the song) after the first note of a chord its other
    // notes may start, struck together: a 64th note at 960 a quarter (a
    // stroke's spread).
    static constexpr INT64 kChordSpread = 60;

private:
    // A note of the tracks before the write-back.
    struct HeldKey {
        const CSongEvent* object;
        POSITION event;  // its place in its block
        LONG channel;    // the channel the song is saved with
        int key;
        INT64 start, end;
        int marked;  // the pedal messages its key-up came after on its tick
        bool taken;  // a new note was let go on its pedal
        int place;   // among its key's notes in order of their starts
    };
    std::multimap<int, HeldKey> m_Held;    // by key
    std::set<const CSongEvent*> m_Before;  // every note of the song before the write-back
    std::map<LONG, std::vector<INT64>> m_SongPedals;  // the ticks of each channel's pedal messages then, in order
};
