#pragma once
// A note member of an event variable read with one lookup of its note: what
// CArticRulDataEvnt::ReadMember gives, whose getters each look the note up
// again. For readers that know the variable is of that very class.
#include "engine/rules/ArticRulDataEvnt.h"
#include "engine/rules/ArticRulElm.h"
#include "engine/work/ArticFngrInfo.h"
#include "engine/work/ArticWrkEvnt.h"
#include "platform/Types.h"

namespace rulmember {

// The variable's note, looked up as the member getters do: a missing one
// raises the variable's error flag.
inline CArticWrkEvnt* NoteOf(CArticRulDataEvnt* evnt) {
    if (CArticWrkEvnt* held = evnt->HeldEvnt()) return held;
    return evnt->CArticRulDataEvnt::GetEvnt(1);
}

// The set number of a Prob or Cre member: the element's Data, read only
// for those members.
inline ULONG SetNoOf(const CArticRulElm* elm) { return ULONG(elm->GetData()); }

// The member named by code (a note-member code) of note, the variable's note
// as NoteOf gives it: 0.0 without a note; a fingering member of a note
// without fingering reports the variable and reads 0.0. elm is the element
// naming the member (its Data is the set number of Prob and Cre).
inline double Read(CArticRulDataEvnt* evnt, const CArticWrkEvnt* note, BYTE code, const CArticRulElm* elm) {
    if (!note) return 0.0;
    // The members most read first.
    if (code == kElmProb) return note->GetProb(SetNoOf(elm));
    if (code == kElmTime) return double(note->GetTime());
    if (code == kElmDur) return double(note->GetGateTime());
    switch (code) {
        case kElmKey: return note->GetPost1();
        case kElmVelo: return note->GetPost2();
        case kElmCre: return note->GetOut(SetNoOf(elm));
        case kElmGen:
        case kElmFng:
        case kElmPos:
        case kElmCho: break;
        default: return 0.0;
    }
    const CArticFngrInfo* fngr = note->GetFngrInfo();
    if (!fngr) {
        evnt->SetErrStrInfo();
        return 0.0;
    }
    switch (code) {
        case kElmGen: return fngr->GetGen();
        case kElmFng: return fngr->GetFng();
        case kElmPos: return fngr->GetPos();
        default: return fngr->GetCho();
    }
}

}  // namespace rulmember
