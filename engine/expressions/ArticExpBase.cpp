/*
 * Defines four expression kinds on CArticExpEvnt that differ only in the note argument they keep,
 * plus a type byte for CArticExpCre. Each constructor hands the owner block and number to the
 * base, and each assignment runs the base assignment first, then copies its own fields.
 */
#include "engine/expressions/ArticExpBase.h"

// Registers each class for runtime class information, with CArticExpEvnt as its base.
VX_IMPLEMENT_CLASS(CArticExpArray, CArticExpEvnt);
VX_IMPLEMENT_CLASS(CArticExpStres, CArticExpEvnt);
VX_IMPLEMENT_CLASS(CArticExpCre, CArticExpEvnt);
VX_IMPLEMENT_CLASS(CArticExpDebug, CArticExpEvnt);

CArticExpArray::CArticExpArray(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes)
    : CArticExpEvnt(owner, evntNo), m_Notes(notes) {}

CArticExpArray& CArticExpArray::operator=(const CArticExpArray& src) {
    CArticExpEvnt::operator=(src);
    m_Notes = src.m_Notes;
    return *this;
}

CArticExpStres::CArticExpStres(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes)
    : CArticExpEvnt(owner, evntNo), m_Notes(notes) {}

CArticExpStres& CArticExpStres::operator=(const CArticExpStres& src) {
    CArticExpEvnt::operator=(src);
    m_Notes = src.m_Notes;
    return *this;
}

CArticExpCre::CArticExpCre(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes, BYTE type)
    : CArticExpEvnt(owner, evntNo), m_Notes(notes), m_Type(type) {}

// Copies m_Type as well, so an assigned CArticExpCre keeps the source's type byte along with its
// notes.
CArticExpCre& CArticExpCre::operator=(const CArticExpCre& src) {
    CArticExpEvnt::operator=(src);
    m_Notes = src.m_Notes;
    m_Type = src.m_Type;
    return *this;
}

CArticExpDebug::CArticExpDebug(CArticExpBlk* owner, ULONG evntNo, CArticExpNoteArg notes)
    : CArticExpEvnt(owner, evntNo), m_Notes(notes) {}

CArticExpDebug& CArticExpDebug::operator=(const CArticExpDebug& src) {
    CArticExpEvnt::operator=(src);
    m_Notes = src.m_Notes;
    return *this;
}
