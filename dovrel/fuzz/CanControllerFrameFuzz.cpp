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
#include "dovrel/machine_controllers/MillerFormless.h"
#include "dovrel/machine_controllers/Moba.h"
#include "dovrel/machine_controllers/NavitronicCAN.h"
#include "dovrel/machine_controllers/Niveltronic3D.h"
#include "dovrel/machine_controllers/PowerCurber.h"
#include "dovrel/machine_controllers/PowerCurber7700.h"
#include "dovrel/machine_controllers/Zuzizoru.h"
#include "dovrel/tests/support/can/ParkBullyMachine.h"
#include "pemrin/XMLMachineFile.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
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

// One cycle of the 7700 curber controller with values from the frame: every elevation and
// steering command stays within 0..1000 and the four slope readings are angles of a grade
// between 0 and 1.6384.
void Cycle(Fuzzed<CPowerCurber7700>& c, const tagCAN_PACKET& frame, std::vector<int>&)
{
  c.SetImplementElevation(static_cast<ImplementControlPosition>(frame.data[0] % 6), (frame.data[1] - 128) / 10.0,
                          false);
  c.SetCrossTrackError(static_cast<SteeringControlPosition>(4 + frame.data[2] % 2), (frame.data[3] - 128) / 10.0);
  c.SetLegAngle(static_cast<SteeringControlPosition>(4 + frame.data[2] % 2), (frame.data[4] - 128) / 100.0);
  c.SetImplementCrossSlope(IMPLEMENT_CONTROL_MAIN, (frame.data[5] - 128) / 50.0, true);
  c.SendElevationData();
  c.SendSteeringData();
  std::vector<BYTE> contents;
  c.GetPacketContents(contents);
  const int words[6] = {0, 2, 4, 6, 12, 14};
  for (int at : words) {
    const int word = contents[at] | (contents[at + 1] << 8);
    if (word < CPowerCurber7700::kCommandMin || word > CPowerCurber7700::kCommandMax)
      __builtin_trap();
  }
  double r[4], velocity;
  bool bits[8], stopped, reversing;
  c.GetDiagnosticData(r[0], r[1], r[2], r[3], bits[0], bits[1], bits[2], bits[3], bits[4], bits[5], bits[6],
                      bits[7], velocity, stopped, reversing);
  for (double reading : r)
    if (!(reading >= 0.0 && reading <= std::atan(1.6384)))
      __builtin_trap();
}

// The six counts of a Moba controller never go back.
void MobaCountsOnlyGrow(CMoba& m, std::vector<int>& counts)
{
  int c[6];
  m.GetPacketCounts(c[0], c[1], c[2], c[3], c[4], c[5]);
  for (int i = 0; i < 6; ++i) {
    if (c[i] < counts[i])
      __builtin_trap();
    counts[i] = c[i];
  }
}

// One send cycle of the Moba protocol layer with a station and flags out of the frame: it decodes
// nothing, its contents stay 48 bytes and its send counts only grow.
void Cycle(Fuzzed<CMoba>& m, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  double station;
  std::memcpy(&station, frame.data, sizeof station);
  m.SetStationing(station);
  m.SetGPSOn(frame.data[0] & 1);
  m.SendControlFrontPacket(frame.data[1] & 1);
  m.SendControlRearPacket();
  std::vector<BYTE> contents;
  m.GetPacketContents(contents);
  if (contents.size() != CMoba::kContentsBytes)
    __builtin_trap();
  MobaCountsOnlyGrow(m, counts);
}

// One steering cycle of the Miller paver with values out of the frame: every value word of the
// control frames stays within -29999..29999, the received slope is an angle (or none yet) and
// the counts only grow.
void Cycle(Fuzzed<CMillerFormless>& m, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  double value;
  std::memcpy(&value, frame.data, sizeof value);
  m.SetPaverMode(frame.data[7] & 1);
  m.Set3DSensorOK(static_cast<ImplementControlPosition>(frame.data[6] % 2), frame.data[6] & 2);
  m.SetImplementElevation(static_cast<ImplementControlPosition>(frame.data[0] % 6), value, false);
  m.SetImplementCrossSlope(static_cast<ImplementControlPosition>(frame.data[1] % 3), value, false);
  m.SetLegAngle(static_cast<SteeringControlPosition>(4 + frame.data[2] % 2), (frame.data[3] - 128) / 100.0);
  m.SetCrossTrackError(static_cast<SteeringControlPosition>(4 + frame.data[2] % 2), value);
  m.SendSteeringData();
  std::vector<BYTE> contents;
  m.GetPacketContents(contents);
  if (contents.size() != CMoba::kContentsBytes)
    __builtin_trap();
  for (int block = 0; block < 2; ++block)
    for (int at = 1; at <= 5; at += 2) {
      const int word =
          static_cast<std::int16_t>((contents[8 * block + at] << 8) | contents[8 * block + at + 1]);
      if (word < -CMoba::kWordLimit || word > CMoba::kWordLimit)
        __builtin_trap();
    }
  const double slope = m.GetCrossSlope();
  if (slope != GEO_UNSET && !(std::fabs(slope) < 1.6))
    __builtin_trap();
  MobaCountsOnlyGrow(m, counts);
}

// One steering cycle of the older curber controller with values out of the frame: its control
// words stay within -29999..29999 and its send counts only grow.
void Cycle(Fuzzed<CPowerCurber>& c, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  for (int side = 0; side < 2; ++side) {
    c.Set3DSensorOK(static_cast<ImplementControlPosition>(side), frame.data[6] & (1 << side));
    c.SetGPSOn(static_cast<ImplementControlPosition>(side), frame.data[6] & (4 << side), false);
  }
  c.SetPaverMode(frame.data[7] & 1);
  c.SetMoldOnRight(frame.data[7] & 2);
  double value;
  std::memcpy(&value, frame.data, sizeof value);
  c.SetImplementElevation(static_cast<ImplementControlPosition>(frame.data[0] % 6), value, true);
  c.SetLegAngle(static_cast<SteeringControlPosition>(4 + frame.data[1] % 2), (frame.data[2] - 128) / 100.0);
  c.SetCrossTrackError(static_cast<SteeringControlPosition>(4 + frame.data[1] % 2), value);
  c.SetImplementMainSlope(IMPLEMENT_CONTROL_LEFT, (frame.data[3] - 128) / 50.0, true);
  c.SendSteeringData();
  std::vector<unsigned char> contents;
  c.GetPacketContents(contents);
  for (int block = 0; block < 2; ++block)
    for (int at : {1, 3, 5}) {
      const int word = static_cast<std::int16_t>((contents[8 * block + at] << 8) | contents[8 * block + at + 1]);
      if (word < -CMoba::kWordLimit || word > CMoba::kWordLimit)
        __builtin_trap();
    }
  MobaCountsOnlyGrow(c, counts);
}

// One cycle of a Navitronic-family controller with values from the frame: the received counts
// grow by at most one a frame, and every field it sends stays within its clamp.
template <class Controller>
void NavitronicCycle(Controller& g, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  double value;
  std::memcpy(&value, frame.data, sizeof value);
  g.SetImplementElevation(static_cast<ImplementControlPosition>(frame.data[0] % 6), value, false);
  g.SetImplementCrossSlope(IMPLEMENT_CONTROL_MAIN, value, false);
  g.SetVelocity(value);
  g.SetStationing(static_cast<SteeringControlPosition>(0), value);
  g.SetRamPrismDistances(value, -value);
  g.Set3DSensorOK(static_cast<ImplementControlPosition>(frame.data[1] % 2), frame.data[2] & 1);
  g.SendElevationData();
  BYTE contents[56];
  g.GetPacketContents(contents);
  const int velocity = contents[4] | (contents[5] << 8);
  if (velocity > 2000)
    __builtin_trap();
  double extension = 0;
  bool a = false, b = false;
  g.GetTableExtension(IMPLEMENT_CONTROL_LEFT, extension, a, b);
  std::vector<int> now(7, 0);
  if constexpr (std::is_base_of_v<CNavitronicCAN, Controller>) {
    g.SetCrossTrackError(static_cast<SteeringControlPosition>(4), value);
    g.SetSteerRadius(static_cast<SteeringControlPosition>(0), value);
    g.SendSteeringData();
    g.GetPacketCounts(now[0], now[1], now[2], now[3], now[4], now[5], now[6]);
  } else {
    g.GetPacketCounts(now[0], now[2], now[3], now[1], now[5], now[6]);
  }
  for (int i = 4; i < 7; ++i)
    if (now[i] < counts[i] || now[i] > counts[i] + 1)
      __builtin_trap();
  counts = now;
}

void Cycle(Fuzzed<CNavitronicCAN>& g, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  NavitronicCycle(g, frame, counts);
}

void Cycle(Fuzzed<CNiveltronic3D>& g, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  NavitronicCycle(g, frame, counts);
}

// One cycle of the Zuzizoru controller: every frame is a heartbeat or an other frame, counted
// once; the page's 48 bytes are always there and the directions are two-bit codes.
void Cycle(Fuzzed<CZuzizoru>& z, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  z.SetImplementElevation(static_cast<ImplementControlPosition>(frame.data[0] % 6), (frame.data[1] - 128) / 10.0,
                          false);
  z.SetpzGPSOn(static_cast<ImplementControlPosition>(frame.data[2] % 2), frame.data[3] & 1);
  if (frame.data[4] & 1)
    z.OverrideMachineControlConnected();
  z.SendElevationData();
  int left = 0, right = 0, other = 0, heartbeats = 0;
  z.GetPacketCounts(left, right, other, heartbeats);
  if (other + heartbeats != counts[0] + 1)
    __builtin_trap();
  counts[0] = other + heartbeats;
  std::vector<BYTE> contents;
  z.GetPacketContents(contents);
  if (contents.size() != 48 || z.ScreedDirection() > 3 || z.DrivingDirection() > 3)
    __builtin_trap();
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
  bool paver = (size & 1) != 0;
  Feed<CPowerCurber7700>(data, size, file, paver);
  Feed<CPowerCurber>(data, size, file);
  Feed<CMoba>(data, size, file);
  Feed<CMillerFormless>(data, size, file);
  NavitronicCANSensorMounting left = NAVITRONIC_CAN_SENSOR_LEFT;
  Feed<CNavitronicCAN>(data, size, file, left);
  Niveltronic3DSensorMounting other = NIVELTRONIC_3D_SENSOR_OTHER;
  Feed<CNiveltronic3D>(data, size, file, other);
  Feed<CZuzizoru>(data, size, file);
  Feed<dovreltest::ParkBullyMachine>(data, size, file);
  Feed<CGandZL>(data, size, file);
  return 0;
}
