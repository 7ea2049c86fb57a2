// The Harbisk and Ilvernow conventional models.
#include "dovrel/totalstation/HalvexCableModels.h"

namespace {

// The stop-bit and parity values are Windows serial codes, not counts: 0 means one stop bit and 2
// means even parity.
constexpr unsigned char kSevenBits = 7, kOneStopBit = 0, kEvenParity = 2;

constexpr SeriesSerialProfile kHarbiskRates({1200, 2400, 4800, 9600, 14400, 19200, 38400}, 4800, kSevenBits,
                                            kOneStopBit, kEvenParity);
constexpr SeriesSerialProfile kIlvernowRates({300, 600, 1200, 2400, 4800, 9600}, 1200, kSevenBits, kOneStopBit,
                                             kEvenParity);

} // namespace

const SeriesSerialProfile& CHarbisk::Profile()
{
  return kHarbiskRates;
}

const SeriesSerialProfile& CIlvernow::Profile()
{
  return kIlvernowRates;
}

void CIlvernow::SendAckResponse()
{
  // The zero ends the one-byte command as a C string, leaving ACK as its whole text.
  const char ack[] = {0x06, 0};
  SendCommandStringWithChecksum(ack);
}
