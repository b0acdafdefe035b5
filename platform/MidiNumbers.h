#pragma once
// The numbers of the MIDI protocol the program reads and writes, named once
// for every layer: the channels of a port, the status bytes of the channel
// messages (the channel in their low four bits) and the controller numbers.
#include "platform/Types.h"

namespace midi {

// Channels of one port; channel 10 (9 here) is the drum channel, never handed
// out to a part's strings or layers.
constexpr int kChannels = 16;
constexpr int kDrumChannel = 9;

// Status bytes of channel messages, channel 0.
constexpr BYTE kNoteOff = 0x80;
constexpr BYTE kNoteOn = 0x90;
constexpr BYTE kKeyPressure = 0xA0;
constexpr BYTE kControlChange = 0xB0;
constexpr BYTE kProgramChange = 0xC0;
constexpr BYTE kChannelPressure = 0xD0;
constexpr BYTE kPitchBend = 0xE0;
// The status byte of a system exclusive message.
constexpr BYTE kSysEx = 0xF0;

// Controller numbers.
constexpr BYTE kCcBankMsb = 0;
constexpr BYTE kCcModulation = 1;
constexpr BYTE kCcDataEntryMsb = 6;
constexpr BYTE kCcBankLsb = 32;
constexpr BYTE kCcDataEntryLsb = 38;
constexpr BYTE kCcPortamento = 65;
constexpr BYTE kCcNrpnLsb = 98;
constexpr BYTE kCcNrpnMsb = 99;
constexpr BYTE kCcRpnLsb = 100;
constexpr BYTE kCcRpnMsb = 101;
constexpr BYTE kCcMonoOn = 126;

}  // namespace midi
