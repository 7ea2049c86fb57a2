// The paver and trencher controllers of the frame fuzz target: their control cycles between
// arbitrary frames and what each must keep. Included by the target after its Fuzzed template;
// its entry feeds them with
//   Feed<CVolvo>(data, size, file);
//   Feed<CTesmec>(data, size, file);
#pragma once

#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/Tesmec.h"
#include "dovrel/machine_controllers/Volvo.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <vector>

namespace {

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

} // namespace
