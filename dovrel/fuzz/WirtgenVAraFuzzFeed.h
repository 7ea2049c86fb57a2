// The Wirtgen machine network's part of the frame fuzz target of the machine controllers: the
// Cycle overload the target's Feed runs between two arbitrary frames, and the Feed line its
// entry adds (`Feed<CWirtgenVAra>(data, size, file);`). Included by the target after its
// Fuzzed template.
#pragma once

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
