#include "dovrel/can/CanRecords.h"

#include "dovrel/can/CanLibraryApi.h"
#include "dovrel/can/CanPacket.h"

#include <array>
#include <initializer_list>

namespace halvex_can {
namespace {

constexpr std::array<DWORD, 9> kBitRates{1000000, 800000, 500000, 250000, 125000,
                                         100000,  50000,  20000,  10000};

// The common CiA values of a 16 MHz SJA1000.
constexpr std::array<BusTiming, 9> kIxxatTiming{{{0x00, 0x14},
                                                 {0x00, 0x16},
                                                 {0x00, 0x1C},
                                                 {0x01, 0x1C},
                                                 {0x03, 0x1C},
                                                 {0x04, 0x1C},
                                                 {0x09, 0x1C},
                                                 {0x18, 0x1C},
                                                 {0x31, 0x1C}}};
// Sample point 75 %.
constexpr std::array<BusTiming, 9> kSystecTiming{{{0x00, 0x14},
                                                  {0x00, 0x16},
                                                  {0x00, 0x3A},
                                                  {0x01, 0x3A},
                                                  {0x03, 0x3A},
                                                  {0x43, 0x4D},
                                                  {0x47, 0x4D},
                                                  {0x53, 0x4D},
                                                  {0x67, 0x4D}}};
// 0: the adapter does not run that rate (800 kbit/s).
constexpr std::array<WORD, 9> kPeakTiming{0x0014, 0, 0x001C, 0x011C, 0x031C, 0x432F, 0x472F, 0x532F, 0x672F};

bool InRange(int index)
{
  return index >= 1 && index <= 9;
}

bool TimingOf(const std::array<BusTiming, 9>& table, int index, BusTiming& timing)
{
  if (!InRange(index))
    return false;
  timing = table[static_cast<size_t>(index - 1)];
  return true;
}

// One flag of tagCAN_PACKET and the back-end's flag it maps to.
struct BitPair {
  WORD ours;
  UINT theirs;
};
using BitMap = std::initializer_list<BitPair>;

UINT TheirsOf(WORD flags, BitMap map)
{
  UINT theirs = 0;
  for (const BitPair& pair : map)
    if (flags & pair.ours)
      theirs |= pair.theirs;
  return theirs;
}

WORD OursOf(UINT theirs, BitMap map)
{
  WORD flags = 0;
  for (const BitPair& pair : map)
    if (theirs & pair.theirs)
      flags = static_cast<WORD>(flags | pair.ours);
  return flags;
}

// The mapping of each back-end; where reading maps a flag back to another bit than writing
// took it from, the two directions have their own lists.
constexpr BitMap kZaziVADBits{{CAN_FLAG_EXTENDED, ZAZIVAD_FLAG_EXTENDED},
                              {CAN_FLAG_REMOTE1, ZAZIVAD_FLAG_REMOTE_A},
                              {CAN_FLAG_REMOTE2, ZAZIVAD_FLAG_REMOTE_B}};
constexpr BitMap kWelbarnBits{{CAN_FLAG_EXTENDED, ZAZIVAD_FLAG_EXTENDED}};
constexpr BitMap kSystecWrite{{CAN_FLAG_EXTENDED, UCAN_FRAME_EXTENDED},
                              {CAN_FLAG_REMOTE1, UCAN_FRAME_REMOTE}};
constexpr BitMap kSystecRead{{CAN_FLAG_EXTENDED, UCAN_FRAME_EXTENDED}, {CAN_FLAG_REMOTE2, UCAN_FRAME_REMOTE}};
constexpr BitMap kKvaserWrite{{CAN_FLAG_EXTENDED, KVASER_MSG_EXTENDED},
                              {CAN_FLAG_REMOTE1, KVASER_MSG_REMOTE}};
constexpr BitMap kKvaserRead{{CAN_FLAG_EXTENDED, KVASER_MSG_EXTENDED}, {CAN_FLAG_REMOTE2, KVASER_MSG_REMOTE}};
constexpr BitMap kPeakBits{{CAN_FLAG_EXTENDED, PEAK_MSGTYPE_EXTENDED},
                           {CAN_FLAG_REMOTE2, PEAK_MSGTYPE_REMOTE}};
constexpr BitMap kIxxatWrite{{CAN_FLAG_EXTENDED, VCI_MSGFLAG_EXTENDED},
                             {CAN_FLAG_REMOTE2, VCI_MSGFLAG_REMOTE}};
constexpr BitMap kIxxatRead{{CAN_FLAG_EXTENDED, VCI_MSGFLAG_EXTENDED},
                            {CAN_FLAG_REMOTE1, VCI_MSGFLAG_REMOTE}};

} // namespace

DWORD BitRateOfIndex(int index)
{
  return InRange(index) ? kBitRates[static_cast<size_t>(index - 1)] : 0;
}

bool IxxatBusTiming(int index, BusTiming& timing)
{
  return TimingOf(kIxxatTiming, index, timing);
}

bool SystecBusTiming(int index, BusTiming& timing)
{
  return TimingOf(kSystecTiming, index, timing);
}

bool PeakBusTimingWord(int index, WORD& word)
{
  if (!InRange(index) || kPeakTiming[static_cast<size_t>(index - 1)] == 0)
    return false;
  word = kPeakTiming[static_cast<size_t>(index - 1)];
  return true;
}

CAN82527Config Make82527Config(DWORD acceptanceFilter1, int bitRateIndex, bool extendedIds)
{
  CAN82527Config config;
  config.acceptanceFilter1 = acceptanceFilter1;
  config.bitRateIndex = static_cast<DWORD>(bitRateIndex);
  config.objects[0] = {0, 29, 1, 0};
  for (DWORD i = 0; i < 5; ++i)
    config.objects[1 + i] = {0x100 * (i + 1), 29, 0, 0};
  for (DWORD i = 0; i < 4; ++i) {
    config.objects[6 + i] = {i, 11, 0, 0};
    config.objects[10 + i] = {i, 29, 0, 0};
  }
  config.objects[14] = {0, static_cast<BYTE>(extendedIds ? 29 : 11), 2, 0};
  return config;
}

CANSJA1000Config MakeSJA1000Config(DWORD acceptanceFilter1, DWORD acceptanceFilter2, int bitRateIndex)
{
  CANSJA1000Config config;
  config.acceptanceFilter1 = acceptanceFilter1;
  config.acceptanceFilter2 = acceptanceFilter2;
  config.bitRateIndex = static_cast<DWORD>(bitRateIndex);
  return config;
}

BYTE ZaziVADFlagsOf(WORD flags)
{
  return static_cast<BYTE>(TheirsOf(flags, kZaziVADBits));
}

WORD FlagsOfZaziVAD(BYTE zazivadFlags)
{
  return OursOf(zazivadFlags, kZaziVADBits);
}

BYTE WelbarnFlagsOf(WORD flags)
{
  return static_cast<BYTE>(TheirsOf(flags, kWelbarnBits));
}

WORD FlagsOfWelbarn(BYTE zazivadFlags)
{
  return OursOf(zazivadFlags, kWelbarnBits);
}

BYTE SystecFrameFormatOf(WORD flags)
{
  return static_cast<BYTE>(TheirsOf(flags, kSystecWrite));
}

WORD FlagsOfSystecFrameFormat(BYTE frameFormat)
{
  return OursOf(frameFormat, kSystecRead);
}

UINT KvaserFlagOf(WORD flags)
{
  // A frame is either extended or standard for this library.
  return TheirsOf(flags, kKvaserWrite) | ((flags & CAN_FLAG_EXTENDED) ? 0u : KVASER_MSG_STANDARD);
}

WORD FlagsOfKvaserFlag(UINT flag)
{
  return OursOf(flag, kKvaserRead);
}

BYTE PeakMessageTypeOf(WORD flags)
{
  return static_cast<BYTE>(TheirsOf(flags, kPeakBits));
}

WORD FlagsOfPeakMessageType(BYTE messageType)
{
  return OursOf(messageType, kPeakBits);
}

BYTE IxxatMessageFlagsOf(WORD flags)
{
  return static_cast<BYTE>(TheirsOf(flags, kIxxatWrite));
}

WORD FlagsOfIxxatMessageFlags(BYTE messageFlags)
{
  return OursOf(messageFlags, kIxxatRead);
}

} // namespace halvex_can
