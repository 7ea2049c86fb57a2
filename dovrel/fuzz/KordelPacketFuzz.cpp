// Hands arbitrary bytes to the control box's packet layer as its read thread does: the input is
// cut at every ETX into packets (each begins at its STX, as the read thread keeps it) and each
// goes to the driver's DecodePacket, and to the framing alone; then checks what must hold: a
// packet that unframes round-trips through the framing, never exceeds the buffer, and the driver
// keeps its records sane (the filtered elevations either unset or finite).
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/kordelpacket_fuzz), seeded
// with the packets the control-box tests build, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_kordel_tests` leaves in corpus/kordelpacket.
#include "dovrel/kordel/Kordel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static CKordel* driver = new CKordel(); // one driver for the run, as the read thread has
  std::size_t start = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == kordel::kSTX)
      start = i;
    if (data[i] != kordel::kETX || i <= start || data[start] != kordel::kSTX)
      continue;
    if (i - start > 200)
      continue; // the read thread drops a packet this long before decoding it
    std::vector<std::uint8_t> packet(data + start, data + i + 1);
    driver->DecodePacket(packet.data(), static_cast<unsigned long>(packet.size() - 1));
    // Identifiers are 0x10 or above and travel unstuffed; a lower one reads back through the
    // unstuffing and cannot be framed again as it came.
    const auto decoded = kordel::Unframe(packet.data(), packet.size() - 1);
    if (decoded && decoded->id >= 0x10) {
      if (decoded->data.size() + 4 > kordel::kPacketCapacity)
        std::abort();
      const std::vector<std::uint8_t> again = kordel::Frame(decoded->id, decoded->data);
      const auto back = kordel::Unframe(again.data(), again.size() - 1);
      if (!back || back->id != decoded->id || back->data != decoded->data)
        std::abort();
    }
    start = i + 1;
  }
  kordel_SensorData s;
  driver->GetSensorData(s);
  for (double e : {s.leftElevation, s.rightElevation})
    if (!kordel::IsUnset(e) && !std::isfinite(e))
      std::abort();
  return 0;
}
