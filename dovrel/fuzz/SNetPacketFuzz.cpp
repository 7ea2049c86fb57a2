// Hands arbitrary frames to the S-Net network interface as its CAN link's receive thread does
// (the input is cut into 16-byte frame records of at most 8 data bytes) and checks the received
// cross slope: the no-value marker or the tangent of a signed 16-bit value in ten-thousandths
// (a number, below a million in size: the nearest such value to a right angle is 1.5708).
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/snetpacket_fuzz), seeded with
// the frames the S-Net tests build, which `VELMORA_FUZZ_SEEDS=corpus dovrel_can_tests` leaves in
// corpus/snetpacket.
#include "dovrel/can/SNet.h"
#include "pemrin/XMLMachineFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

class FuzzedSNet : public CSNet {
public:
  explicit FuzzedSNet(CXMLMachineFile& file) : CSNet(file) {}
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static CXMLMachineFile file;
  FuzzedSNet snet(file);
  for (std::size_t at = 0; at + sizeof(tagCAN_PACKET) <= size; at += sizeof(tagCAN_PACKET)) {
    tagCAN_PACKET frame;
    std::memcpy(&frame, data + at, sizeof frame);
    if (frame.dlc > CAN_MAX_DLC)
      continue;
    snet.Receive(frame);
    const double slope = snet.GetCrossSlope();
    if (slope != 2e-308 && !(std::fabs(slope) < 1e6))
      __builtin_trap();
    snet.SetImplementCrossSlope(IMPLEMENT_CONTROL_MAIN, slope == 2e-308 ? 0.0 : slope, false);
  }
  return 0;
}
