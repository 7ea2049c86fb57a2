// Reading a render cache's published image in tests.
#pragma once

#include "AsBuiltClientView/RenderCache.h"

#include <cstdint>
#include <cstring>

namespace asbuilt_view_test {

// The 32-bit pixel of the front image at window cell (x, y), when a window whose first cell lies
// at the world's origin is published; 0 before (nothing published, or another window).
inline std::uint32_t OriginWindowPixel(asbuilt_client_view::RenderCache& cache, int x, int y)
{
  asbuilt_client_view::RenderCache::FrontReadLock front(cache);
  if (front.Extent()[2] < front.Extent()[0] || front.Extent()[0] != 0 || front.Extent()[1] != 0)
    return 0;
  std::uint32_t value = 0;
  std::memcpy(&value, front.Surface().buffer.get() + front.Surface().Offset(x, y), 4);
  return value;
}

} // namespace asbuilt_view_test
