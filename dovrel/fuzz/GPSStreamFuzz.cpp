// Fuzz target for the receiver driver's message handling: every message identifier of the table
// (and some outside it) with bodies the input gives, handed to the driver as its read thread
// does, in every link state and with the blade-sensor and two-receiver modes off. Half of the
// messages get a good checksum so that the handlers read their records; none may read outside
// the body that arrived or fault.
//
// Input: a byte choosing the link state, then messages: an identifier index byte, a length byte
// pair, a checksum flag and the body bytes. Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_gnss_tests`
// leaves the tests' messages in corpus/gpsstream.
#include "dovrel/fuzz/FuzzReceiver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void Deliver(FuzzGPS& gps, const std::string& id, const std::uint8_t* body, std::size_t count, std::size_t length,
             bool goodChecksum)
{
  // The message as the framer leaves it: header, the bytes that arrived and one spare byte.
  std::vector<std::uint8_t> buffer(JGPS_HeaderLength + count + 1);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03X", static_cast<unsigned>(length & 0xFFF));
  buffer[0] = static_cast<std::uint8_t>(id[0]);
  buffer[1] = static_cast<std::uint8_t>(id[1]);
  std::copy(digits, digits + 3, buffer.begin() + 2);
  std::copy(body, body + count, buffer.begin() + JGPS_HeaderLength);
  if (goodChecksum && count == length && count > 0)
    buffer[JGPS_HeaderLength + count - 1] = gps_JCheckSum(buffer.data(), length + 4);
  gps.ParseJGPSData(buffer.data(), buffer.data() + JGPS_HeaderLength + count, length & 0xFFF);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzGPS& gps = FuzzReceiver();
  if (size == 0)
    return 0;
  static const CommsState kStates[] = {COMMS_DISCONNECTED, COMMS_CONNECTING, COMMS_CONNECTED};
  gps.Force(kStates[data[0] % 3]);
  std::size_t at = 1;
  while (at + 4 <= size) {
    const int index = data[at] % (JGPS_UnknownResponse + 2);
    const std::size_t length = (static_cast<std::size_t>(data[at + 1]) << 4 | data[at + 2]) % 300;
    const bool good = data[at + 3] & 1;
    // Sometimes fewer bytes than the header says arrive.
    const bool truncated = data[at + 3] & 2;
    at += 4;
    const std::size_t available = std::min(size - at, length);
    const std::size_t count = truncated ? available / 2 : available;
    std::string id(JGPSMessageId(index));
    if (id.empty())
      id = index % 2 ? "Zz" : "%%";
    Deliver(gps, id, data + at, count, length, good);
    at += available;
  }
  gps.Force(COMMS_DISCONNECTED);
  return 0;
}
