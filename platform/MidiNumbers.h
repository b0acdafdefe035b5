#pragma once
// The numbers of the MIDI protocol the program reads and writes, named once
// for every layer: the channels of a port, the status bytes of the channel
// messages (the channel in their low four bits), of exclusive and meta
// events, the meta types, the pitch bend centre and the controller numbers,
// and the pseudo-statuses the work data gives its packed events.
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
// The status byte of a system exclusive message, and the one that ends it
// (in a file also the status of an exclusive message's continuation).
constexpr BYTE kSysEx = 0xF0;
constexpr BYTE kSysExContinue = 0xF7;
// The status byte of a meta event in a file, and the meta types read or
// written here.
constexpr BYTE kMeta = 0xFF;
constexpr BYTE kMetaText = 0x01;
constexpr BYTE kMetaCopyright = 0x02;
constexpr BYTE kMetaTrackName = 0x03;
constexpr BYTE kMetaInstrumentName = 0x04;
constexpr BYTE kMetaLyric = 0x05;
constexpr BYTE kMetaMarker = 0x06;
constexpr BYTE kMetaCuePoint = 0x07;
constexpr BYTE kMetaChannelPrefix = 0x20;
constexpr BYTE kMetaEndOfTrack = 0x2F;
constexpr BYTE kMetaTempo = 0x51;
constexpr BYTE kMetaSmpteOffset = 0x54;
constexpr BYTE kMetaTimeSignature = 0x58;
constexpr BYTE kMetaKeySignature = 0x59;
constexpr BYTE kMetaSequencer = 0x7F;

// The pseudo-statuses of the work data's packed events, below every status
// byte (a channel, where one is kept, in the low four bits): one NRPN or
// RPN run (Post1/Post2 the parameter MSB/LSB, Post3/Post4 the data entry),
// one voice choice (bank MSB, bank LSB, program), and a note whose exclusive
// data block is sent just ahead of it.
constexpr BYTE kPackedNrpn = 0x10;
constexpr BYTE kPackedRpn = 0x20;
constexpr BYTE kPackedVoice = 0x30;
constexpr BYTE kPackedSysExNote = 0x60;

// The pitch bend value that bends nothing (the middle of its 14 bits).
constexpr int kPitchBendCenter = 8192;

// Controller numbers.
constexpr BYTE kCcBankMsb = 0;
constexpr BYTE kCcModulation = 1;
constexpr BYTE kCcDataEntryMsb = 6;
constexpr BYTE kCcVolume = 7;
constexpr BYTE kCcPan = 10;
constexpr BYTE kCcExpression = 11;
constexpr BYTE kCcBankLsb = 32;
constexpr BYTE kCcDataEntryLsb = 38;
constexpr BYTE kCcSustain = 64;
constexpr BYTE kCcPortamento = 65;
// The sound controllers 2 to 9 (71 to 78) as synthesizers take them.
constexpr BYTE kCcResonance = 71;
constexpr BYTE kCcReleaseTime = 72;
constexpr BYTE kCcAttackTime = 73;
constexpr BYTE kCcBrightness = 74;
constexpr BYTE kCcVibratoDelay = 78;
constexpr BYTE kCcReverb = 91;
constexpr BYTE kCcNrpnLsb = 98;
constexpr BYTE kCcNrpnMsb = 99;
constexpr BYTE kCcRpnLsb = 100;
constexpr BYTE kCcRpnMsb = 101;
constexpr BYTE kCcAllNotesOff = 123;
constexpr BYTE kCcMonoOn = 126;

// The controllers of a parameter run: the data entries and the RPN and NRPN
// selections.
constexpr bool IsParamCc(BYTE cc) {
    return cc == kCcDataEntryMsb || cc == kCcDataEntryLsb || (cc >= kCcNrpnLsb && cc <= kCcRpnMsb);
}

}  // namespace midi
