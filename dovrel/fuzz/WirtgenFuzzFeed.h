// The slipform paver controller's share of the fuzz target that hands arbitrary frames to the
// other makers' CAN controllers: one control cycle with values out of each frame, and what the
// controller must keep whatever arrives.
//
// The target includes dovrel/machine_controllers/WirtgenSP.h with its other headers, and this
// file inside its unnamed namespace after its `Fuzzed` wrapper and its `Feed` template (the
// Cycle overload is found when Feed is instantiated); its entry then calls
// FeedWirtgenControllers(data, size, file) once.
#pragma once

#include "dovrel/machine_controllers/WirtgenSP.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <cstring>
#include <vector>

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

inline void FeedWirtgenControllers(const std::uint8_t* data, std::size_t size, CXMLMachineFile& file)
{
  Feed<CWirtgenSP>(data, size, file);
}
