// Hands arbitrary frames to every CAN machine controller of machine_controllers/ as its link's
// receive thread does (the input is cut into 16-byte frame records; the link hands over only
// frames of at most 8 data bytes), runs a control cycle between them, and checks what each
// controller must keep. A new controller adds its Cycle overload and one line in the entry.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/cancontrollerframe_fuzz),
// seeded with the frames the controllers' tests build, which
// `VELMORA_FUZZ_SEEDS=corpus dovrel_machine_controllers_tests` leaves in corpus/cancontrollerframe.
#include "dovrel/machine_controllers/GKD.h"
#include "dovrel/machine_controllers/GandZL.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/tests/support/can/ParkBullyMachine.h"
#include "pemrin/XMLMachineFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

template <class Controller> class Fuzzed : public Controller {
public:
  using Controller::Controller;
  void Receive(tagCAN_PACKET frame) { this->HandlePacket(frame); }
};

// One control cycle of the G+ with values from the frame; every elevation word stays within its
// limits and the received counts only grow.
void Cycle(Fuzzed<CGomacoGPlus>& g, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  g.SetImplementElevation(static_cast<ImplementControlPosition>(frame.data[0] % 6),
                          (frame.data[1] - 128) / 10.0, false);
  g.SetLegAngle(static_cast<SteeringControlPosition>(4 + frame.data[2] % 2), (frame.data[3] - 128) / 100.0);
  g.SendElevationData();
  g.SendSteeringData();
  std::vector<BYTE> contents;
  g.GetPacketContents(contents);
  for (int i = 0; i < 4; ++i) {
    const int word = contents[2 * i] | (contents[2 * i + 1] << 8);
    if (word < CGomacoGPlus::kElevationMin || word > CGomacoGPlus::kElevationMax)
      __builtin_trap();
  }
  std::vector<int> now(15);
  g.GetPacketCounts(now[0], now[1], now[2], now[3], now[4], now[5], now[6], now[7], now[8], now[9], now[10],
                    now[11], now[12], now[13], now[14]);
  for (size_t i = 8; i < now.size(); ++i)
    if (now[i] < counts[i])
      __builtin_trap();
  counts = now;
  double v[11];
  g.GetRxDiagnosticData(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
}

// One cycle of the slew unit: its frame count grows by at most one a frame, and its limits
// frame is built from values out of the frame.
void Cycle(Fuzzed<CGKD>& g, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  unsigned char s[4];
  double angle = 0, reading = 0;
  int count = 0;
  g.GetSlewSensorData(s[0], s[1], s[2], s[3], angle, reading, count);
  if (count < counts[0] || count > counts[0] + 1)
    __builtin_trap();
  counts[0] = count;
  double limit;
  std::memcpy(&limit, frame.data, sizeof limit);
  g.SetSlewLimits(limit, -limit, frame.data[0] & 1, frame.data[1] & 1);
}

// Every command word the Park Bully frames carry stays within 265..665.
void CheckCommandWords(const std::vector<BYTE>& contents)
{
  for (int i = 0; i < 6; ++i) {
    const int word = contents[2 * i] | (contents[2 * i + 1] << 8);
    if (word < park_bully::kCommandMin || word > park_bully::kCommandMax)
      __builtin_trap();
  }
}

// One control cycle of a controller on the Park Bully frames with values from the frame.
template <class Controller> void CommandCycle(Controller& g, const tagCAN_PACKET& frame)
{
  g.SetImplementElevation(static_cast<ImplementControlPosition>(frame.data[0] % 6),
                          (frame.data[1] - 128) / 10.0, false);
  g.SetCrossTrackError(static_cast<SteeringControlPosition>(4 + frame.data[4] % 2),
                       (frame.data[5] - 128) / 10.0);
  g.SetLegAngle(static_cast<SteeringControlPosition>(4 + frame.data[2] % 2), (frame.data[3] - 128) / 100.0);
  g.Set3DSensorOK(static_cast<ImplementControlPosition>(frame.data[6] % 2), frame.data[7] & 1);
  g.SendElevationData();
  g.SendSteeringData();
  std::vector<BYTE> contents;
  g.GetPacketContents(contents);
  CheckCommandWords(contents);
}

void Cycle(Fuzzed<dovreltest::ParkBullyMachine>& g, const tagCAN_PACKET& frame, std::vector<int>&)
{
  CommandCycle(g, frame);
}

// The G and Z controller also decodes slope frames: its received counts only grow, by at most
// one a frame, and its slopes stay finite.
void Cycle(Fuzzed<CGandZL>& g, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  CommandCycle(g, frame);
  std::vector<int> now(5);
  g.GetPacketCounts(now[0], now[1], now[2], now[3], now[4]);
  if (now[3] + now[4] < counts[3] + counts[4] || now[3] + now[4] > counts[3] + counts[4] + 1)
    __builtin_trap();
  counts[3] = now[3];
  counts[4] = now[4];
  double v[7];
  bool stopped = false, reversing = false;
  g.GetDiagnosticData(v[0], v[1], v[2], v[3], v[4], v[5], v[6], stopped, reversing);
  if (!std::isfinite(v[4]) || !std::isfinite(v[5]))
    __builtin_trap();
}

template <class Controller, class... Made>
void Feed(const std::uint8_t* data, std::size_t size, Made&... made)
{
  Fuzzed<Controller> controller(made...);
  std::vector<int> counts(15, 0);
  for (std::size_t at = 0; at + sizeof(tagCAN_PACKET) <= size; at += sizeof(tagCAN_PACKET)) {
    tagCAN_PACKET frame;
    std::memcpy(&frame, data + at, sizeof frame);
    if (frame.dlc > CAN_MAX_DLC)
      continue;
    controller.Receive(frame);
    Cycle(controller, frame, counts);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static CXMLMachineFile file;
  Feed<CGomacoGPlus>(data, size, file);
  Feed<CGKD>(data, size);
  Feed<dovreltest::ParkBullyMachine>(data, size, file);
  Feed<CGandZL>(data, size, file);
  return 0;
}
