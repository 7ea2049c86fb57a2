// The road-machine flow controller's part of the machine-controller frame fuzz target: one
// command cycle with values out of each arbitrary frame the controller was handed. Included by
// the target after its own headers; the target's entry feeds it with
//   Feed<CRoadtec>(data, size, file);
// What it keeps: every flow rate within 0..250, a rate of 0 whenever a command is beyond its
// window, the switch-frame count growing by at most one a frame.
#pragma once

#include "dovrel/machine_controllers/Roadtec.h"

#include <cmath>
#include <concepts>
#include <cstring>
#include <vector>

namespace roadtec_fuzz {

template <class Fuzzed>
  requires std::derived_from<Fuzzed, CRoadtec>
void Cycle(Fuzzed& r, const tagCAN_PACKET& frame, std::vector<int>& counts)
{
  BYTE panel[8];
  int received = 0;
  r.GetAutoData(panel, received);
  if (received < counts[0] || received > counts[0] + 1)
    __builtin_trap();
  counts[0] = received;

  double value = 0.0;
  std::memcpy(&value, frame.data, sizeof value); // any double, NaN and infinities included
  r.SetRaiseElevationValveGain(static_cast<WORD>(frame.data[0] | (frame.data[1] << 8)));
  r.SetLowerElevationValveOffset(VALVE_LEFT, static_cast<WORD>(frame.data[2] << 4));
  r.SetSlopeElevationConfig(frame.data[3] & 1, frame.data[3] & 2);
  r.SetImplementElevation(static_cast<ImplementControlPosition>(frame.data[4] % 2), value, false);
  if (!(std::fabs(value) <= CRoadtec::kElevationWindow) && r.ValveCalibrateMode() == ROADTEC_CALIBRATE_OFF &&
      (frame.data[4] % 2 == 0 ? r.LeftFlowRate() : r.RightFlowRate()) != 0)
    __builtin_trap();
  r.SetImplementCrossSlope(static_cast<ImplementControlPosition>(2), value, false);
  r.SetLegAngle(static_cast<SteeringControlPosition>(4 + frame.data[5] % 2), (frame.data[6] - 128) / 100.0);
  r.SetCrossTrackError(static_cast<SteeringControlPosition>(4 + frame.data[7] % 2), value);
  if (frame.data[7] & 0x80)
    r.StartCalibrationLower(static_cast<ValveLocation>(frame.data[6] & 1));
  else if (frame.data[7] & 0x40)
    r.StopCalibration();

  const int rates[] = {r.LeftFlowRate(), r.RightFlowRate(), r.FrontFlowRate(), r.RearFlowRate()};
  for (int rate : rates)
    if (rate < 0 || rate > 250)
      __builtin_trap();
  std::vector<BYTE> contents;
  r.GetPacketContents(contents);
  if (contents.size() != 32)
    __builtin_trap();
  for (int f = 0; f < 4; ++f)
    if (contents[8 * f] > 250)
      __builtin_trap();
  // The switch queries the machine polls.
  r.AutoLeftSwitch();
  r.RaiseLeftSwitch();
  r.SurveyRightSwitch();
}

} // namespace roadtec_fuzz
