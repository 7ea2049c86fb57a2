// The records and tables the CAN back-ends hand to drivers and adapter libraries: the bit rate
// of each bit-rate index, the bus-timing bytes of the adapters that take them, the
// configuration records of the control boxes' controller drivers, the zazivad frame record
// and the flag mapping between tagCAN_PACKET and each back-end's own frame flags.
//
// Bit-rate index: 1 = 1 Mbit/s, 2 = 800, 3 = 500, 4 = 250, 5 = 125, 6 = 100, 7 = 50, 8 = 20,
// 9 = 10 kbit/s; 0 means disabled.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>

namespace halvex_can {

// The bit rate in bit/s of an index; 0 outside 1-9.
DWORD BitRateOfIndex(int index);

// BTR0/BTR1 of a 16 MHz SJA1000.
struct BusTiming {
  BYTE btr0 = 0;
  BYTE btr1 = 0;
};

// The timing tables by index; false outside 1-9 and, for PEAK, at index 2 (800 kbit/s),
// which that adapter does not run.
bool IxxatBusTiming(int index, BusTiming& timing);
bool SystecBusTiming(int index, BusTiming& timing);
// The PEAK word is BTR0 in the high byte and BTR1 in the low byte.
bool PeakBusTimingWord(int index, WORD& word);

#pragma pack(push, 1)

// One message object of the 82527 controller.
struct CAN82527MessageObject {
  DWORD id = 0;
  BYTE idLength = 0; // 11 or 29
  BYTE kind = 0;     // 0, 1 or 2, as the driver defines them
  WORD unused = 0;
};

// The 82527 driver's configuration record, sent once at opening.
struct CAN82527Config {
  WORD constant0 = 0xFFFF;
  WORD unused0 = 0;
  DWORD constant4 = 0x0000FFFF;
  DWORD acceptanceFilter1 = 0;
  CAN82527MessageObject objects[15];
  DWORD bitRateIndex = 0;
  BYTE constant136 = 1;
  BYTE constant137 = 0;
  WORD unused1 = 0;
  DWORD constant140 = 64;
  DWORD constant144 = 64;
};
static_assert(sizeof(CAN82527Config) == 148 && offsetof(CAN82527Config, bitRateIndex) == 132);

// The SJA1000 driver's configuration record.
struct CANSJA1000Config {
  DWORD acceptanceFilter1 = 0;
  DWORD acceptanceFilter2 = 0;
  WORD constant8 = 0xFFFF;
  WORD constant10 = 0;
  BYTE constant12 = 0;
  BYTE constant13 = 0;
  BYTE constant14 = 1;
  BYTE unused15 = 0;
  DWORD bitRateIndex = 0;
  BYTE constant20 = 0;
  BYTE constant21 = 0;
  WORD unused22 = 0;
  DWORD constant24 = 64;
  DWORD constant28 = 64;
};
static_assert(sizeof(CANSJA1000Config) == 32 && offsetof(CANSJA1000Config, bitRateIndex) == 16);

// The 32-byte frame record of the zazivad kernel driver and the Welbarn channel library.
struct ZaziVADRecord {
  BYTE unused0 = 0;
  BYTE flags = 0; // ZAZIVAD_FLAG_*
  BYTE unused2 = 0;
  BYTE length = 0;
  DWORD id = 0;
  BYTE unused8[16]{};
  BYTE data[8]{};
};
static_assert(sizeof(ZaziVADRecord) == 32 && offsetof(ZaziVADRecord, data) == 24);

#pragma pack(pop)

constexpr BYTE ZAZIVAD_FLAG_EXTENDED = 0x04;
constexpr BYTE ZAZIVAD_FLAG_REMOTE_A = 0x02;
constexpr BYTE ZAZIVAD_FLAG_REMOTE_B = 0x01;

CAN82527Config Make82527Config(DWORD acceptanceFilter1, int bitRateIndex, bool extendedIds);
CANSJA1000Config MakeSJA1000Config(DWORD acceptanceFilter1, DWORD acceptanceFilter2, int bitRateIndex);

// Flag mapping, tagCAN_PACKET `flags` to and from each back-end's frame flags.
BYTE ZaziVADFlagsOf(WORD flags);
WORD FlagsOfZaziVAD(BYTE zazivadFlags);
BYTE WelbarnFlagsOf(WORD flags);
WORD FlagsOfWelbarn(BYTE zazivadFlags);
BYTE SystecFrameFormatOf(WORD flags);
WORD FlagsOfSystecFrameFormat(BYTE frameFormat);
UINT KvaserFlagOf(WORD flags);
WORD FlagsOfKvaserFlag(UINT flag);
BYTE PeakMessageTypeOf(WORD flags);
WORD FlagsOfPeakMessageType(BYTE messageType);
BYTE IxxatMessageFlagsOf(WORD flags);
WORD FlagsOfIxxatMessageFlags(BYTE messageFlags);

} // namespace halvex_can
