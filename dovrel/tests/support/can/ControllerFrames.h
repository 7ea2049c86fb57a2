// What the CAN machine-controller tests share to look at frames and to name positions: a frame's
// eight data bytes as one comparable value, and the implement and steering positions by number.
#pragma once

#include "dovrel/can/CanPacket.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace dovreltest {

using FrameBytes = std::array<BYTE, 8>;

inline FrameBytes DataOf(const tagCAN_PACKET& frame)
{
  FrameBytes bytes;
  std::copy(std::begin(frame.data), std::end(frame.data), bytes.begin());
  return bytes;
}

inline ImplementControlPosition At(int position)
{
  return static_cast<ImplementControlPosition>(position);
}

inline SteeringControlPosition Steer(int position)
{
  return static_cast<SteeringControlPosition>(position);
}

} // namespace dovreltest
