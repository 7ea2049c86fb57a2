/*
 * Brings one mesh triangle from metres into cells counted from the tile's corner, clips it there
 * and passes the remaining polygon to the shared block filler as a fan. The filler reports back
 * through two small objects: one writes heights into cells, the other ignores the block events.
 * Where triangles overlap, the one drawn last wins.
 */
#include "AsBuiltClientView/RasteriseTriangle.h"

#include "AsBuiltClientView/DesignMesh.h"
#include "AsBuiltCore/ClipRect.h"
#include "AsBuiltCore/Rasterize.h"

#include <cstring>

namespace asbuilt_client_view {

namespace {

// Stores the height, replacing the cell (no depth test).
class StoreHeight : public asbuilt_core::AttributeCellUpdate {
public:
  bool Update(unsigned char* cell, const float* values) override
  {
    std::memcpy(cell, values, sizeof(float));
    return true;
  }
};

class NoBlocks : public asbuilt_core::RasterizeTarget {
public:
  void BeginUpdate(const asbuilt_core::IntermediateUpdate*, const asbuilt_core::IntermediateUpdate*) override
  {
  }
  void BeginBlock(int, int, unsigned char*, int, int) override {}
  void EndBlock(int, int, unsigned char*, int, int, const std::uint64_t*) override {}
  void EndUpdate(unsigned char*, int, int) override {}
};

} // namespace

void RasteriseTriangle(const DesignMesh& mesh, std::size_t triangle, std::int32_t tileX, std::int32_t tileY,
                       std::int32_t edge, unsigned char* tile, std::int32_t rowStride, double cellsPerMeter)
{
  float corners[3][2];
  float heights[3];
  for (int k = 0; k < 3; ++k) {
    const auto& vertex = mesh.vertices[mesh.triangles[triangle][k]];
    // The tile's origin is subtracted in double and only the small remainder becomes a float. A
    // coordinate of 20000000.25 cells would lose its fraction as a float, but less a tileX of
    // 20000000 it is exactly 0.25.
    corners[k][0] = float(vertex[0] * cellsPerMeter - tileX);
    corners[k][1] = float(vertex[1] * cellsPerMeter - tileY);
    heights[k] = float(vertex[2]);
  }
  // Twice the signed area, taken from the unclipped corners: (0,0), (8,0), (0,8) give 64, and
  // swapping the last two gives -64. One sign serves the whole fan, so clipping must keep the
  // order of the corners.
  const float orientation = (corners[2][1] - corners[0][1]) * (corners[1][0] - corners[0][0]) -
                            (corners[2][0] - corners[0][0]) * (corners[1][1] - corners[0][1]);
  asbuilt_core::ClipRect clip{std::uint32_t(edge), std::uint32_t(edge)};
  const int count = asbuilt_core::ClipTriangleToRect(corners, clip, heights);
  if (count < 3)
    return;
  const float(*points)[2] = clip.ResultPoints();
  const float* z = clip.ResultAttributes();
  const asbuilt_core::RasterView view{tile, 4, rowStride, std::uint32_t(edge), std::uint32_t(edge)};
  NoBlocks target;
  StoreHeight store;
  // The block filler takes the apex, then the second and the first point of each fan triangle
  // running clockwise, the winding for which its edge functions are positive inside.
  for (int k = 1; k + 1 < count; ++k) {
    // With five points k runs from 1 to 3. For k = 1 a negative orientation passes points 0, 2, 1
    // and any other passes 0, 1, 2.
    const int p1 = orientation < 0 ? k : k + 1;
    const int p2 = orientation < 0 ? k + 1 : k;
    asbuilt_core::RasterizeTriangleAttributes(points[0], points[p2], points[p1], &z[0], &z[p2], &z[p1], 1,
                                              view, target, store);
  }
}

} // namespace asbuilt_client_view
