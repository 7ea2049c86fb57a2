// Hands arbitrary frames to the CAN machine controllers of the other makers as their link's
// receive thread does (the input is cut into 16-byte frame records; the link hands over only
// frames of at most 8 data bytes), runs a control cycle with values out of each frame between
// them, and checks what each controller must keep; the same bytes also go to the serial PLC's
// reply reader. A new controller adds its Cycle overload and one Feed line in the entry.
//
// Built with the other fuzz targets by `make fuzz` (build-fuzz/bin/othermakerscontroller_fuzz),
// seeded with the frames the controllers' tests build, which
// `VELMORA_FUZZ_SEEDS=corpus dovrel_machine_controllers_tests` leaves in corpus/othermakerscontroller.
#include "dovrel/can/ControllerValues.h"
#include "dovrel/fuzz/RoadtecFuzzFeed.h"
#include "dovrel/fuzz/WirtgenPLCFuzzFeed.h"
#include "dovrel/machine_controllers/PowerPaver.h"
#include "dovrel/machine_controllers/Tesmec.h"
#include "dovrel/machine_controllers/Trencor.h"
#include "dovrel/machine_controllers/Volvo.h"
#include "dovrel/machine_controllers/WirtgenLT.h"
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/machine_controllers/Roadtec.h"
#include "dovrel/machine_controllers/WirtgenSP.h"
#include "pemrin/XMLMachineFile.h"
#include "zentha/GeoTypes.h"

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

// One control cycle of the Power Paver with values (any double, NaN and infinities included) out
// of the frame: every word it reports stays within 100..900, the stopped flag makes the four
// elevation words neutral, and the three counts only grow.
void Cycle(Fuzzed<CPowerPaver>& p, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  double value;
  std::memcpy(&value, frame.data, sizeof value);
  const BYTE flags = frame.data[7];
  p.SetUsingpzGPS(flags & 1, flags & 2);
  p.SetpzGPSOn(static_cast<ImplementControlPosition>(frame.data[6] % 3), flags & 4);
  p.Set3DSensorOK(static_cast<ImplementControlPosition>(frame.data[5] % 3), flags & 8);
  p.SetStopped(flags & 16);
  p.SetReversing(flags & 32);
  p.SetSteeringStopped(flags & 64);
  p.SetNopzTimeout(frame.data[4] * 10u);
  p.SetImplementElevation(static_cast<ImplementControlPosition>(frame.data[0] % 6), value, false);
  p.SetCrossTrackError(static_cast<SteeringControlPosition>(frame.data[1] % 6), value);
  p.SetLegAngle(static_cast<SteeringControlPosition>(frame.data[2] % 6), value);
  p.SetSteerRadius(static_cast<SteeringControlPosition>(frame.data[3] % 6), value);
  p.SendElevationData();
  p.SendSteeringData();
  std::vector<unsigned char> contents;
  p.GetPacketContents(contents);
  if (contents.size() != 16)
    __builtin_trap();
  for (int at = 0; at < 12; at += 2) {
    const int word = contents[at] | (contents[at + 1] << 8);
    if (word < CPowerPaver::kWordMin || word > CPowerPaver::kWordMax)
      __builtin_trap();
    if ((flags & 16) && at < 8 && word != CPowerPaver::kNeutral)
      __builtin_trap();
  }
  int now[3];
  p.GetPacketCounts(now[0], now[1], now[2]);
  for (int i = 0; i < 3; ++i) {
    if (now[i] < counts[i])
      __builtin_trap();
    counts[i] = now[i];
  }
}

// Every word the controller sends stays within +-29999, the error byte carries only its two
// bits, the lateral positions are none or 0..65.535 m, the slopes are angles, and the slope
// count grows by at most one a frame.
void Cycle(Fuzzed<CWirtgenSP>& sp, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  double value;
  std::memcpy(&value, frame.data, sizeof value);
  for (int side = 0; side < 2; ++side) {
    sp.Set3DSensorOK(static_cast<ImplementControlPosition>(side), frame.data[6] & (1 << side));
    sp.SetpzGPSOn(static_cast<ImplementControlPosition>(side), frame.data[6] & (4 << side));
  }
  sp.SetUsingpzGPS(frame.data[7] & 1, frame.data[7] & 2);
  sp.SetPaverMode(frame.data[7] & 4);
  sp.SetStopped(frame.data[7] & 8);
  sp.SetSteeringStopped(frame.data[7] & 16);
  sp.SetUseLegAngleInDeviation(frame.data[7] & 32);
  if (frame.data[7] & 64)
    sp.SendElevationStopPacket();
  sp.SetImplementElevation(static_cast<ImplementControlPosition>(frame.data[0] % 6), value, false);
  sp.SetImplementCrossSlope(IMPLEMENT_CONTROL_MAIN, value, false);
  const auto end = static_cast<SteeringControlPosition>(4 + frame.data[1] % 2);
  sp.SetLegAngle(end, (frame.data[2] - 128) / 100.0);
  sp.SetCrossTrackError(end, value);
  sp.SetSteerRadius(end, value);
  sp.SetStationing(end, -value);
  sp.SetChassisXOffset(value);
  sp.SendElevationData();
  sp.SendSteeringData();
  std::vector<unsigned char> contents;
  sp.GetPacketContents(contents);
  if (contents.size() != CWirtgenSP::kPacketBytes)
    __builtin_trap();
  for (int at : {0, 2, 4, 6, 8, 10, 12}) {
    const int word = static_cast<std::int16_t>((contents[at] << 8) | contents[at + 1]);
    if (word < -CWirtgenSP::kWordLimit || word > CWirtgenSP::kWordLimit)
      __builtin_trap();
  }
  if (contents[17] & ~(CWirtgenSP::kErrorFault | CWirtgenSP::kErrorStoppedRecently))
    __builtin_trap();
  for (double y : {sp.YPositionLeft(), sp.YPositionRight()})
    if (y != GEO_UNSET && !(y >= 0.0 && y <= 65.535))
      __builtin_trap();
  for (double slope : {sp.LeftSlope(), sp.RightSlope()})
    if (!(std::fabs(slope) < 1.5708))
      __builtin_trap();
  int c[8];
  sp.GetPacketCounts(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
  if (c[6] < counts[6] || c[6] > counts[6] + 1)
    __builtin_trap();
  counts[6] = c[6];
}

// One cycle of the Volvo controller with values from the frame: every sent word stays within its
// limits, the page's 32 bytes are there and the received slope is a number or no value.
void Cycle(Fuzzed<CVolvo>& v, const tagCAN_PACKET& frame, std::vector<int>&)
{
  const BYTE* d = frame.data;
  const auto side = static_cast<ImplementControlPosition>(d[0] % 6);
  const auto end = static_cast<SteeringControlPosition>(3 + d[0] % 4);
  v.SetImplementElevation(side, (d[1] - 128) / 4.0, false);
  v.SetImplementCrossSlope(side, (d[2] - 128) / 40.0, false);
  v.SetpzGPSOn(side, d[3] & 1);
  v.Set3DSensorOK(side, d[3] & 2);
  v.SetCrossTrackError(end, (d[4] - 128) / 4.0);
  v.SetLegAngle(end, (d[5] - 128) / 20.0);
  if (d[6] & 1)
    v.SetLeftAndRightRadii((d[6] - 128) * 20.0, (d[7] - 128) * 20.0);
  v.SetStopped(d[7] & 1);
  v.SendElevationData();
  v.SendSecondaryElevationData();
  v.SendSteeringData();
  std::vector<BYTE> bytes;
  v.GetPacketContents(bytes);
  if (bytes.size() != 32)
    __builtin_trap();
  using controller_values::GetInt16;
  for (size_t at : {0, 2, 4, 8, 10, 12, 16, 20})
    if (GetInt16(bytes.data() + at) < -9999 || GetInt16(bytes.data() + at) > 9999)
      __builtin_trap();
  const double slope = v.GetCrossSlope();
  if (slope != GEO_UNSET && !std::isfinite(slope))
    __builtin_trap();
}

// One cycle of the Tesmec controller: each frame is counted at most once as a boom and once as
// a body frame, the angles are numbers in range or no value, and the page's 32 bytes are there.
void Cycle(Fuzzed<CTesmec>& t, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  const BYTE* d = frame.data;
  t.SetImplementElevation(static_cast<ImplementControlPosition>(d[0] % 6), (d[1] - 128) / 2.0, false);
  t.SetCrossTrackError(static_cast<SteeringControlPosition>(3 + d[0] % 4), (d[2] - 128) / 2.0);
  t.SetDepthOfCut((d[3] - 128) / 2.0);
  t.SetElevationMultiplier((d[4] - 128) * 100);
  t.SetStatus(d[5] & 1, d[5] & 2, d[5] & 4, d[5] & 8, d[5] & 16, d[5] & 32);
  t.Set3DSensorOK(static_cast<ImplementControlPosition>(d[6] % 2), d[6] & 2);
  t.SendSteeringData();
  t.SendElevationData();
  int command = 0, depth = 0, boom = 0, body = 0;
  t.GetPacketCounts(command, depth, boom, body);
  if (boom < counts[0] || boom > counts[0] + 1 || body < counts[1] || body > counts[1] + 1)
    __builtin_trap();
  counts[0] = boom;
  counts[1] = body;
  const double boomPitch = t.GetBoomPitch();
  if (boomPitch != GEO_UNSET && !(boomPitch >= 0.0 && boomPitch < 2 * 3.14159265358979323846))
    __builtin_trap();
  const double roll = t.GetBodyRoll();
  if (roll != GEO_UNSET && !(std::fabs(roll) < 6.0))
    __builtin_trap();
  std::vector<BYTE> bytes;
  t.GetPacketContents(bytes);
  if (bytes.size() != 32 || bytes[7] != 0)
    __builtin_trap();
}

// One control cycle of the trencher controller: both rates stay within 0..250, a zero rate
// carries the zero-mode bits or a direction bit of a forced flow, the status count grows by at
// most one a frame and the send counts never go back.
void Cycle(Fuzzed<CTrencor>& t, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  const BYTE* d = frame.data;
  t.SetFailsafe(d[4] & 1 ? CTrencor::kFailsafeFloat : CTrencor::kFailsafeBlock);
  t.SetZeroMode(static_cast<BYTE>(d[4] >> 1 & 3));
  t.SetRaiseElevationValveGain(static_cast<WORD>(d[5] * 3));
  t.SetLowerElevationValveGain(static_cast<WORD>(d[6] * 3));
  t.SetSideShiftValveGain(VALVE_RIGHT, static_cast<WORD>(d[7] * 3));
  t.SetSideShiftDeadband(static_cast<WORD>(d[3]));
  switch (d[2] % 8) {
  case 1:
    t.StartCalibrationRaise(static_cast<ValveLocation>(d[3] & 1));
    break;
  case 2:
    t.StartCalibrationLower(static_cast<ValveLocation>(d[3] & 1));
    break;
  case 3:
    t.StopCalibration();
    break;
  default:
    break;
  }
  t.SetImplementElevation(static_cast<ImplementControlPosition>(d[0] % 5), (d[1] - 128) / 100.0, false);
  t.SetCrossTrackError(static_cast<SteeringControlPosition>(4 + d[0] % 2), (d[3] - 128) / 1000.0);
  if (t.ElevationFlowRate() > 250 || t.SteeringFlowRate() > 250)
    __builtin_trap();
  // A steering output written this cycle (position 4 only) and zeroed carries Failsafe | ZeroMode
  // as they are now (no forced flow reaches it); position 5 writes nothing, so the last output
  // keeps the settings it was made with.
  const bool steered = 4 + d[0] % 2 == 4;
  if (steered && t.SteeringFlowRate() == 0 && t.SteeringFlowMode() != (t.Failsafe() | t.ZeroMode()))
    __builtin_trap();
  unsigned char data[8];
  int status = 0;
  t.GetAutoData(data, status);
  int elevation = 0, steering = 0;
  t.GetPacketCounts(elevation, steering);
  if (status < counts[0] || status > counts[0] + 1 || elevation < counts[1] || steering < counts[2])
    __builtin_trap();
  counts[0] = status;
  counts[1] = elevation;
  counts[2] = steering;
  // The switch queries the machine and the page make.
  t.AutoLeftSwitch();
  t.AutoSideShiftSwitch();
  t.RaiseLeftSwitch();
  t.LowerRightSwitch();
  t.MomentaryLeftSwitch();
  t.SurveyRightSwitch();
}

// One cycle of the Wirtgen network with values out of the frame: its contents stay 48 bytes,
// every received count only grows, each slope is an angle of a grade of at most 3.2768 (a
// signed 16-bit word over 10000), and the track index stays within 1..4.
void Cycle(Fuzzed<CWirtgenVAra>& w, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  double value;
  std::memcpy(&value, frame.data, sizeof value);
  w.SetTrackConfiguration(static_cast<WirtgenTrackOffset>(1 + frame.data[0] % 5), value, -value);
  w.SetImplementElevation(static_cast<ImplementControlPosition>(frame.data[1] % 6), value, false);
  w.SetSlopeControlInUse(frame.data[2] & 1, frame.data[2] & 2);
  w.SetStationing(static_cast<SteeringControlPosition>(frame.data[3] % 3), value);
  w.SetNEZ(value, -value, value);
  w.SendElevationData();
  w.SendConfigPacket();
  if (w.ConfigIndex() < 1 || w.ConfigIndex() > 4)
    __builtin_trap();
  std::vector<BYTE> contents;
  w.GetRxPacketContents(contents);
  if (contents.size() != 48)
    __builtin_trap();
  int now[6];
  w.GetRxPacketCounts(now[0], now[1], now[2], now[3], now[4], now[5]);
  for (int i = 0; i < 6; ++i) {
    if (now[i] < counts[i])
      __builtin_trap();
    counts[i] = now[i];
  }
  double a, b, c, d;
  w.GetSlope(a, b, c, d);
  for (double slope : {a, b, c, d})
    if (!(std::fabs(slope) <= std::atan(3.2768)))
      __builtin_trap();
  unsigned short depth;
  BYTE byte2, byte5;
  w.DepthOfCutLeft(depth, byte2, byte5);
}

// One cycle of the slope and elevation interface with values out of the frame: both elevation
// words stay within -9999..9999, the received slope is an angle of a grade of at most 3.2768 and
// the received counts only grow.
void Cycle(Fuzzed<CWirtgenLT>& w, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  double value;
  std::memcpy(&value, frame.data, sizeof value);
  const auto position = static_cast<ImplementControlPosition>(frame.data[0] % 6);
  w.SetImplementElevation(position, value, false);
  w.SetImplementCrossSlope(position, value, false);
  w.Set3DSensorOK(static_cast<ImplementControlPosition>(frame.data[1] % 3), frame.data[2] & 1);
  w.SetStopped(frame.data[2] & 2);
  w.SendElevationData();
  for (auto f : {CWirtgenLT::FRAME_LEFT_ELEVATION, CWirtgenLT::FRAME_RIGHT_ELEVATION}) {
    const tagCAN_PACKET p = w.FrameCopy(f);
    const int word = static_cast<std::int16_t>((p.data[1] << 8) | p.data[2]);
    if (word < -9999 || word > 9999)
      __builtin_trap();
  }
  int now[6];
  w.GetPacketCounts(now[0], now[1], now[2], now[3], now[4], now[5]);
  for (int i = 4; i < 6; ++i) {
    if (now[i] < counts[i])
      __builtin_trap();
    counts[i] = now[i];
  }
  double slope;
  bool error;
  w.GetSlope(slope, error);
  if (!(std::fabs(slope) <= std::atan(3.2768)))
    __builtin_trap();
}

// The road-machine flow controller's cycle, shared with its tests.
void Cycle(Fuzzed<CRoadtec>& r, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  roadtec_fuzz::Cycle(r, frame, counts);
}

template <class Controller, class... Made>
void Feed(const std::uint8_t* data, std::size_t size, Made&... made)
{
  Fuzzed<Controller> controller(made...);
  std::vector<int> counts(16, 0);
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
  Feed<CPowerPaver>(data, size, file);
  Feed<CWirtgenSP>(data, size, file);
  Feed<CRoadtec>(data, size, file);
  Feed<CVolvo>(data, size, file);
  Feed<CTesmec>(data, size, file);
  Feed<CTrencor>(data, size, file);
  Feed<CWirtgenVAra>(data, size, file);
  Feed<CWirtgenLT>(data, size, file);
  wirtgen_plc_fuzz::FeedWirtgenPLCReplies(data, size); // the serial PLC's reply reader
  return 0;
}
