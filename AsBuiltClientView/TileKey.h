// The key of a tile of a layer surface: the cells (x, y) of its first cell on the surface of its
// mip level, ordered by x, then y, then level.
#pragma once

#include <compare>
#include <cstdint>

namespace asbuilt_client_view {

struct TileKey {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t level = 0;
  auto operator<=>(const TileKey&) const = default;
};

} // namespace asbuilt_client_view
