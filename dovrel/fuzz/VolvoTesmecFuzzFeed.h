// The paver and trencher controllers of the frame fuzz target: their control cycles between
// arbitrary frames and what each must keep. Included by the target after its Fuzzed template;
// its entry feeds them with
//   Feed<CVolvo>(data, size, file);
#pragma once

#include "dovrel/can/ControllerValues.h"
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

} // namespace
