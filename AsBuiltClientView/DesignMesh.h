// A design TIN as the layers draw it: triangles of three vertex indices, vertices of x, y, z in
// world meters.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace asbuilt_client_view {

struct DesignMesh {
  std::vector<std::array<std::uint32_t, 3>> triangles;
  std::vector<std::array<double, 3>> vertices;
};

} // namespace asbuilt_client_view
