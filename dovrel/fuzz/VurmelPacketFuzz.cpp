// Hands arbitrary frames to the Vurmel controller as its CAN link's receive thread does (the
// input is cut into 16-byte frame records; the link hands over only frames of at most 8 data
// bytes), between them runs a control cycle, and checks what the controller must keep: every
// flow at most 250, slope counts that only grow, and switch records that stay present.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/vurmelpacket_fuzz), seeded
// with the frames the Vurmel tests build, which `VELMORA_FUZZ_SEEDS=corpus dovrel_can_tests`
// leaves in corpus/vurmelpacket.
#include "dovrel/can/Vurmel.h"
#include "pemrin/XMLMachineFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

class FuzzedVurmel : public CVurmel {
public:
  explicit FuzzedVurmel(CXMLMachineFile& file) : CVurmel(L"CMI", file, true, true) {}
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static CXMLMachineFile file;
  FuzzedVurmel vurmel(file);
  vurmel.SetLeftRearElevationValveGain(100);
  int slopes = 0;
  for (std::size_t at = 0; at + sizeof(tagCAN_PACKET) <= size; at += sizeof(tagCAN_PACKET)) {
    tagCAN_PACKET frame;
    std::memcpy(&frame, data + at, sizeof frame);
    if (frame.dlc > CAN_MAX_DLC)
      continue;
    vurmel.Receive(frame);
    vurmel.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, (frame.data[0] - 128) / 100.0, false);
    vurmel.SetCrossTrackError(static_cast<SteeringControlPosition>(CVurmel::kSteerFront),
                              (frame.data[1] - 128) / 100.0);
    if (vurmel.LeftRearFlowRate() > 250 || vurmel.FrontFlowRate() > 250)
      __builtin_trap();
    double a, b, c, d;
    int count = 0;
    vurmel.GetSlopeData(a, b, c, d, count);
    if (count < slopes)
      __builtin_trap();
    slopes = count;
    if (!vurmel.AutoLeftSwitch().Available() || !vurmel.SurveyRightSwitch().Available())
      __builtin_trap();
  }
  return 0;
}
