// Integer cell arithmetic shared by the layers, the quad tree and the TIN drawing: division
// rounding toward minus infinity, and meters turned into 32-bit cells without leaving their range.
#pragma once

#include "SurfaceCache/CellRects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace asbuilt_client_view {

using surface_cache::FloorDiv;

// floor(value) as a 32-bit cell; false when it is not finite or leaves the range, so that such a
// coordinate is skipped rather than converted.
template <typename Int> bool CellOf(double value, Int& cell)
{
  const double floored = std::floor(value);
  if (!(floored >= double(std::numeric_limits<std::int32_t>::min()) &&
        floored <= double(std::numeric_limits<std::int32_t>::max())))
    return false;
  cell = Int(floored);
  return true;
}

inline std::int32_t ClampInt32(std::int64_t value)
{
  return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

} // namespace asbuilt_client_view
