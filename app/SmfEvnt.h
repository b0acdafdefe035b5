#pragma once
// One event of the song model, at an absolute time in the song's ticks.
#include <vector>

#include "platform/MidiNumbers.h"
#include "platform/Types.h"

// Status values of the model's events: channel messages keep the status with
// the channel bits cleared, the channel apart (the MIDI values from
// platform/MidiNumbers.h).
constexpr BYTE SMF_NOTE_OFF = midi::kNoteOff;
constexpr BYTE SMF_NOTE_ON = midi::kNoteOn;
constexpr BYTE SMF_KEY_PRESSURE = midi::kKeyPressure;
constexpr BYTE SMF_CONTROL = midi::kControlChange;
constexpr BYTE SMF_PROGRAM = midi::kProgramChange;
constexpr BYTE SMF_CHANNEL_PRESSURE = midi::kChannelPressure;
constexpr BYTE SMF_PITCH_BEND = midi::kPitchBend;
constexpr BYTE SMF_SYSEX = midi::kSysEx;
constexpr BYTE SMF_SYSEX_ESCAPE = midi::kSysExContinue;
constexpr BYTE SMF_META = midi::kMeta;
constexpr BYTE SMF_META_END_OF_TRACK = midi::kMetaEndOfTrack;

class CEvnt {
public:
    CEvnt() = default;
    virtual ~CEvnt() = default;
    CEvnt(const CEvnt&) = delete;
    CEvnt& operator=(const CEvnt&) = delete;

    BYTE GetStatus() const { return m_Status; }
    void SetStatus(BYTE status) { m_Status = status; }
    BYTE GetChannel() const { return m_Channel; }
    void SetChannel(BYTE channel) { m_Channel = channel; }
    BYTE GetMetaType() const { return m_MetaType; }
    void SetMetaType(BYTE type) { m_MetaType = type; }
    DWORD GetTime() const { return m_Time; }
    void SetTime(DWORD time) { m_Time = time; }
    // A length in ticks; nothing in the model sets it, so it stays 0.
    DWORD GetGate() const { return m_Gate; }

    // The data bytes of a channel message: key, controller, program,
    // pressure or bend LSB first, then velocity, value or bend MSB (0 for
    // program change and channel pressure). The last two are always 0.
    void GetDataBytes(BYTE& d1, BYTE& d2, BYTE& d3, BYTE& d4) const;
    void SetDataBytes(BYTE d1, BYTE d2, BYTE d3 = 0, BYTE d4 = 0);
    BYTE GetData1() const { return m_Data[0]; }
    BYTE GetData2() const { return m_Data[1]; }

    // The variable data: system exclusive bytes after the length (with the
    // closing F7 when the file has it), or a meta event's bytes.
    DWORD GetDataLength() const { return DWORD(m_Bytes.size()); }
    const std::vector<BYTE>& GetData() const { return m_Bytes; }
    // 0x80000001 for null bytes with a non-zero length, 0x80000003 when the
    // copy cannot be allocated (the old data then stays).
    int SetData(const BYTE* bytes, DWORD length);

    // Every field and a copy of the data; 0x80000001 for a null event, the
    // data's failure otherwise.
    int CopyFrom(const CEvnt* other);

    bool IsChannelMessage() const { return m_Status >= SMF_NOTE_OFF && m_Status < SMF_SYSEX; }
    bool IsMeta(BYTE type) const { return m_Status == SMF_META && m_MetaType == type; }
    bool IsEndOfTrack() const { return IsMeta(SMF_META_END_OF_TRACK); }
    // A note-on that sounds: one of velocity 0 is a note-off.
    bool IsSoundingNoteOn() const { return m_Status == SMF_NOTE_ON && m_Data[1] != 0; }

private:
    BYTE m_Status = 0;
    BYTE m_Channel = 0;
    BYTE m_MetaType = 0;
    DWORD m_Time = 0;
    DWORD m_Gate = 0;
    BYTE m_Data[4] = {0, 0, 0, 0};
    std::vector<BYTE> m_Bytes;
};
