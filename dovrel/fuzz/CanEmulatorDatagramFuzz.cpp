// Reads arbitrary bytes as one datagram received on the UDP CAN emulator's port, as the CAN
// link's receive thread does, and checks what a frame handed on must satisfy: a whole 17-byte
// datagram with a matching checksum and at most 8 data bytes, whose frame sends back as the
// same bytes.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/canemulatordatagram_fuzz),
// seeded with the datagrams the emulator tests build, which
// `VELMORA_FUZZ_SEEDS=corpus dovrel_tests` leaves in corpus/canemulatordatagram.
#include "dovrel/can/EmulatorDatagram.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  tagCAN_PACKET frame;
  if (halvex_can::ParseEmulatorDatagram(data, size, frame) != halvex_can::EmulatorDatagramStatus::Frame)
    return 0;
  const halvex_can::EmulatorDatagram again = halvex_can::MakeEmulatorDatagram(frame);
  if (size != again.size() || frame.dlc > CAN_MAX_DLC || std::memcmp(again.data(), data, size) != 0)
    __builtin_trap();
  return 0;
}
