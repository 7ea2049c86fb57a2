// What the curber controllers' tests share: positions from numbers, a frame's data as an array.
#pragma once

#include "dovrel/can/CanPacket.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace curber_test {

using Bytes = std::array<BYTE, 8>;

inline ImplementControlPosition At(int p)
{
  return static_cast<ImplementControlPosition>(p);
}

inline SteeringControlPosition Steer(int p)
{
  return static_cast<SteeringControlPosition>(p);
}

inline Bytes DataOf(const tagCAN_PACKET& frame)
{
  Bytes bytes;
  std::copy(std::begin(frame.data), std::end(frame.data), bytes.begin());
  return bytes;
}

} // namespace curber_test
