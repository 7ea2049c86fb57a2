// Fuzz target for the readers of the laser transmitter's replies: the reply is handed over with
// exactly the input's bytes, as the driver passes what arrived on the link, and must never be
// read past or fault; a calibration reply never counts more fields than it has, and an
// identity read yields a text only when it says so.
//
// Input: one byte naming the reader ('P' identity, 'Z' calibration block, 'M' or 'K' level
// adjustment, 'J' acknowledgement; any other byte runs them all), then the reply bytes.
//
// Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_laser_tests` leaves corpus/sorviktransmitterreply.
#include "dovrel/laser/SorvikTransmitterReplies.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  const char reader = static_cast<char>(data[0]);
  // A copy of exactly the reply bytes, so that a read past them is caught.
  const std::vector<std::uint8_t> reply(data + 1, data + size);
  const std::uint8_t* bytes = reply.empty() ? nullptr : reply.data();
  const bool all = reader != 'P' && reader != 'Z' && reader != 'M' && reader != 'K' && reader != 'J';
  if (all || reader == 'P') {
    CString firmware;
    const sorvik_tx::IdentityReply r = sorvik_tx::ReadIdentity(bytes, reply.size(), firmware);
    if (r == sorvik_tx::IdentityReply::Read && firmware.IsEmpty())
      __builtin_trap();
    if (r != sorvik_tx::IdentityReply::Read && !firmware.IsEmpty())
      __builtin_trap();
  }
  if (all || reader == 'Z') {
    sorvik_tx::CalibrationReply r;
    const bool read = sorvik_tx::ReadCalibration(bytes, reply.size(), r);
    if (r.fields < 0 || r.fields > 12 || read != (r.fields == 12))
      __builtin_trap();
  }
  if (all || reader == 'M' || reader == 'K') {
    std::int16_t a = 0, b = 0;
    sorvik_tx::ReadAdjustment(reader == 'K' ? 'K' : 'M', bytes, reply.size(), a, b);
  }
  if (all || reader == 'J')
    sorvik_tx::ReadAcknowledgement(bytes, reply.size());
  return 0;
}
