// Hands arbitrary bytes to the serial paver controller's status reader as its read thread does:
// the input arrives in reads of the sizes its first byte chooses (1 to 100 bytes, as much as the
// buffer has room for), every packet the framing delivers goes to the controller's decoder, and
// then checks what must hold: the buffer never holds more than its capacity, a delivered packet
// has the length its header announces, is a status packet and ends in 0xFF, every packet counted
// was delivered, and the decoded copies are finite.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/navitronicstatus_fuzz),
// seeded with the packets and streams the controller's tests build, which
// `VELMORA_FUZZ_SEEDS=corpus dovrel_machine_controllers_tests` leaves in corpus/navitronicstatus.
#include "dovrel/machine_controllers/Navitronic.h"
#include "pemrin/XMLMachineFile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class Fuzzed : public CNavitronic {
public:
  using CNavitronic::CNavitronic;
  void Receive(const BYTE* packet, int length) { NewCyclicRxPacket(packet, length); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static CXMLMachineFile file;
  static Fuzzed* controller = new Fuzzed(file); // one controller for the run, as the read thread has
  if (size == 0)
    return 0;
  const std::size_t readSize = data[0] % CNavitronicStatusReader::kCapacity + 1;
  int delivered = 0;
  const auto deliver = [&](const BYTE* packet, int length) {
    if (length < 12 || length > 17 ||
        static_cast<std::size_t>(length) != static_cast<std::size_t>(packet[0] >> 4) + 2 ||
        !CNavitronicStatusReader::IsStatusHeader(packet[0]) || packet[length - 1] != 0xFF)
      std::abort();
    ++delivered;
    controller->Receive(packet, length);
  };
  int before = 0, ignored = 0;
  double d[18];
  bool single = false;
  controller->GetDiagnostics(before, ignored, d[0], d[1], d[2], d[3], d[4], d[5], d[6], ignored, ignored,
                             ignored, ignored, ignored, d[7], d[8], d[9], d[10], d[11], d[12], d[13], ignored,
                             ignored, ignored, ignored, d[14], d[15], d[16], ignored, single);
  CNavitronicStatusReader reader;
  std::size_t at = 1;
  while (at < size || reader.Complete()) {
    if (reader.Complete()) {
      reader.Next(deliver);
      continue;
    }
    const std::size_t chunk = std::min(readSize, size - at);
    const std::size_t taken = reader.Append(data + at, chunk);
    if (taken == 0 || reader.Count() > CNavitronicStatusReader::kCapacity)
      std::abort();
    at += taken;
  }
  int after = 0;
  controller->GetDiagnostics(after, ignored, d[0], d[1], d[2], d[3], d[4], d[5], d[6], ignored, ignored,
                             ignored, ignored, ignored, d[7], d[8], d[9], d[10], d[11], d[12], d[13], ignored,
                             ignored, ignored, ignored, d[14], d[15], d[16], ignored, single);
  if (after - before != delivered)
    std::abort();
  for (int i = 0; i < 7; ++i)
    if (!std::isfinite(d[i]))
      std::abort();
  return 0;
}
