// Hands arbitrary bytes to the control box's packet layer as its read thread does: the input is
// cut into packets by the read thread's framer, read as one block and again in blocks of sizes the
// input gives (the same packets must come out, within the framer's bound), and each packet goes
// to the driver's DecodePacket, and to the framing alone; then checks what must hold: a packet
// that unframes round-trips through the framing, never exceeds the buffer, and the driver keeps
// its records sane (the filtered elevations either unset or finite).
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/kordelpacket_fuzz), seeded
// with the packets the control-box tests build, which `VELMORA_FUZZ_SEEDS=corpus
// dovrel_kordel_tests` leaves in corpus/kordelpacket.
#include "dovrel/kordel/Kordel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The packets the read thread's framer cuts out of `data`, read in blocks of the sizes `sizes`
// gives in turn (0: the whole input as one block).
std::vector<std::vector<std::uint8_t>> Cut(const std::uint8_t* data, std::size_t size, const std::uint8_t* sizes,
                                           std::size_t sizeCount)
{
  std::vector<std::vector<std::uint8_t>> packets;
  kordel::PacketFramer framer;
  std::size_t from = 0, turn = 0;
  while (from < size) {
    const std::size_t block =
        sizeCount == 0 ? size - from : std::min<std::size_t>(size - from, 1u + sizes[turn++ % sizeCount] % 64u);
    std::size_t at = 0;
    for (auto e = framer.Next(data + from, block, at); e != kordel::PacketFramer::Event::None;
         e = framer.Next(data + from, block, at)) {
      if (at > block)
        std::abort();
      if (e != kordel::PacketFramer::Event::Packet)
        continue;
      if (framer.Etx() >= kordel::PacketFramer::kCapacity)
        std::abort();
      const std::uint8_t* bytes = framer.Bytes();
      if (bytes[0] != kordel::kSTX || bytes[framer.Etx()] != kordel::kETX)
        std::abort();
      packets.emplace_back(bytes, bytes + framer.Etx() + 1);
    }
    from += block;
  }
  return packets;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static CKordel* driver = new CKordel(); // one driver for the run, as the read thread has
  const auto packets = Cut(data, size, nullptr, 0);
  // However the link's reads cut the bytes, the same packets come out.
  if (Cut(data, size, data, std::min<std::size_t>(size, 16)) != packets)
    std::abort();
  for (std::vector<std::uint8_t> packet : packets) {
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
  }
  kordel_SensorData s;
  driver->GetSensorData(s);
  for (double e : {s.leftElevation, s.rightElevation})
    if (!kordel::IsUnset(e) && !std::isfinite(e))
      std::abort();
  return 0;
}
