// Draws a design mesh into the height tiles of a TIN layer: keeps its own copy of the mesh, files
// every triangle in a quad tree of the client view's global grid, and draws into a tile, under the
// level-1 cache's rectangle lock, every triangle that may touch it, each once.
#pragma once

#include "AsBuiltClientView/DesignMesh.h"
#include "AsBuiltClientView/IndexQuadTree.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace asbuilt_client_view {

class Layer;
class SurfaceManager;

class SurfaceUpdaterTin {
public:
  static constexpr std::int32_t kMaxTileEdge = 2048;
  static constexpr double kMinMetersPerCell = 0.02;

  // Throws std::runtime_error for a layer it cannot draw: a tile edge not positive, above 2048 or
  // not a multiple of 8, or cells smaller than 2 cm.
  SurfaceUpdaterTin(SurfaceManager& surfaces, Layer& layer);

  // Appends the mesh (vertex indices shifted past the vertices held) and files its triangles.
  // Triangles with a vertex outside the mesh, or coordinates that are not finite or leave the
  // 32-bit cell range, are kept but not filed, so they are never drawn.
  void AddMesh(const DesignMesh& mesh);
  // Draws the tile whose first cell is (x, y) on the surface of the level: every triangle of mesh
  // when one is given, otherwise the filed triangles that may touch the tile. A tile that cannot
  // be locked is left as it is.
  void UpdateTile(std::int32_t x, std::int32_t y, int level, const DesignMesh* mesh);

  const DesignMesh& Mesh() const { return m_mesh; }
  const IndexQuadTree& Tree() const { return m_tree; }
  int CurrentStamp() const { return m_currentStamp; }
  const std::vector<std::uint8_t>& Stamps() const { return m_stamps; }

private:
  void DrawFiled(std::int32_t x, std::int32_t y, int level, unsigned char* tile, std::int32_t rowStride,
                 double cellsPerMeter);

  double m_globalMetersPerCell;
  DesignMesh m_mesh;
  IndexQuadTree m_tree;
  SurfaceManager& m_surfaces;
  Layer& m_layer;
  std::vector<std::uint8_t> m_stamps;
  int m_currentStamp = 0;
};

} // namespace asbuilt_client_view
