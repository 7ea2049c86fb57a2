// The Wirtgen machine network's and slope and elevation interface's part of the frame fuzz target
// of the machine controllers: the Cycle overloads the target's Feed runs between two arbitrary
// frames, and the Feed lines its entry adds (`Feed<CWirtgenVAra>(data, size, file);` and
// `Feed<CWirtgenLT>(data, size, file);`). Included by the target after its Fuzzed template.
#pragma once

#include "dovrel/machine_controllers/WirtgenLT.h"
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "dovrel/slope/SlopeSensor.h"

#include <cmath>
#include <cstring>
#include <vector>

// One cycle of the Wirtgen network with values out of the frame: its contents stay 48 bytes,
// every received count only grows, each slope is an angle of a grade of at most 3.2768 (a
// signed 16-bit word over 10000), and the track index stays within 1..4.
template <template <class> class Fuzzed>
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
template <template <class> class Fuzzed>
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
