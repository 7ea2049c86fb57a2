// The per-item screen cache that the plan window fills in points, polylines and labels: the
// item's last screen position and its clip code. The design-file objects only hold and copy it;
// an item that is made or copied starts with clip code 0xFF (not drawn yet).
#pragma once

#include <cstdint>

struct geo_clip {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint8_t code = 0xFF;
};
