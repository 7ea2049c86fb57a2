// The trencher controller's part of the frame fuzz target: one control cycle with values out of
// the frame after each frame its receive thread would hand over. Included by the target after its
// `Fuzzed<Controller>` wrapper; the target's entry feeds it with
//   Feed<CTrencor>(data, size, file);
// What it checks: both rates stay within 0..250, a zero rate carries the zero-mode bits or a
// direction bit of a forced flow, the status count grows by at most one a frame and the send
// counts never go back.
#pragma once

#include "dovrel/machine_controllers/Trencor.h"

#include <vector>

inline void Cycle(Fuzzed<CTrencor>& t, const tagCAN_PACKET& frame, std::vector<int>& counts)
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
  // A zeroed steering output always carries Failsafe | ZeroMode (no forced flow reaches it).
  if (t.SteeringFlowRate() == 0 && t.SteeringFlowMode() != (t.Failsafe() | t.ZeroMode()))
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
