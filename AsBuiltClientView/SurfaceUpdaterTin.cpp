/*
 * Copies incoming triangles into one mesh and files the usable ones in a quad tree by their
 * bounding box in global level-0 cells. Drawing a tile locks its rectangle in the level-1 cache,
 * turns the tile into a global cell box, and rasterises the triangles the tree returns for that
 * box. A stamp per triangle, shared by both paths, keeps a triangle found through several tree
 * nodes from being drawn twice in one pass. A mesh passed in directly goes past the tree and the
 * stamps.
 */
#include "AsBuiltClientView/SurfaceUpdaterTin.h"

#include "AsBuiltClientView/CellMath.h"
#include "AsBuiltClientView/LayerManager.h"
#include "AsBuiltClientView/RasteriseTriangle.h"
#include "AsBuiltClientView/SurfaceManager.h"
#include "SurfaceCache/SurfaceCacheL1.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <shared_mutex>
#include <stdexcept>

namespace asbuilt_client_view {

SurfaceUpdaterTin::SurfaceUpdaterTin(SurfaceManager& surfaces, Layer& layer)
    : m_globalMetersPerCell(layer.globalMetersPerCell), m_tree(layer.tileEdge), m_surfaces(surfaces),
      m_layer(layer)
{
  if (layer.tileEdge > kMaxTileEdge)
    throw std::runtime_error("Error: SurfaceUpdaterTin::UpdateTree lock edge too large! Must be <= 2048.");
  if (layer.tileEdge % 8 != 0)
    throw std::runtime_error("Error: Tin Tile width must be a multiple of 8 to be rasterized into");
  // Negated so that a NaN cell size is refused as well.
  if (!(layer.metersPerCell >= kMinMetersPerCell))
    throw std::runtime_error(
        "Error: SurfaceUpdaterTin::UpdateTree m_metersPerCell too small, may cause integer overflow");
}

void SurfaceUpdaterTin::AddMesh(const DesignMesh& mesh)
{
  const std::size_t firstTriangle = m_mesh.triangles.size();
  // Taken before the append: with 100 vertices held, an incoming triangle (0, 1, 2) is stored as
  // (100, 101, 102).
  const std::uint32_t vertexBase = std::uint32_t(m_mesh.vertices.size());
  m_mesh.triangles.reserve(firstTriangle + mesh.triangles.size());
  m_mesh.vertices.reserve(m_mesh.vertices.size() + mesh.vertices.size());
  m_mesh.triangles.insert(m_mesh.triangles.end(), mesh.triangles.begin(), mesh.triangles.end());
  m_mesh.vertices.insert(m_mesh.vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
  const double inv = 1.0 / m_globalMetersPerCell;
  for (std::size_t t = firstTriangle; t < m_mesh.triangles.size(); ++t) {
    auto& triangle = m_mesh.triangles[t];
    bool valid = true;
    // Starts inverted, so the first vertex sets all four sides.
    CellRect box{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
                 std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()};
    for (std::uint32_t& index : triangle) {
      // Tested before the shift, against the incoming mesh's own count. Once valid is false the &&
      // below no longer reads the vertex array, so a bad index is never followed.
      valid = valid && index < mesh.vertices.size();
      index += vertexBase;
      std::int32_t cx = 0, cy = 0;
      valid =
          valid && CellOf(m_mesh.vertices[index][0] * inv, cx) && CellOf(m_mesh.vertices[index][1] * inv, cy);
      box = {std::min(box.x0, cx), std::min(box.y0, cy), std::max(box.x1, cx), std::max(box.y1, cy)};
    }
    if (!valid)
      continue;
    // The tree grows only for a box outside its root; if it cannot, the triangle stays in the mesh
    // unfiled.
    if (!box.Inside(m_tree.RootBounds()) && !m_tree.Grow(box))
      continue;
    m_tree.Insert(std::int32_t(t), box);
  }
  // New triangles take the stamp of the last pass; the next pass uses another value, so they count
  // as not yet drawn.
  m_stamps.resize(m_mesh.triangles.size(), std::uint8_t(m_currentStamp));
}

void SurfaceUpdaterTin::UpdateTile(std::int32_t x, std::int32_t y, int level, const DesignMesh* mesh)
{
  if (level < 0 || level >= Layer::kMaxLevels || m_layer.surfaceIds[level] < 0)
    return;
  // Held until return, so it covers the use of the level-1 cache up to Unlock.
  std::shared_lock lock(m_surfaces.surfacesLock);
  surface_cache::SurfaceCacheL1& cache = *m_surfaces.level1;
  const std::int32_t edge = m_layer.tileEdge;
  surface_cache::SurfaceCacheL1::Lock* rect = cache.LockRegion(
      m_layer.surfaceIds[level],
      surface_cache::SurfaceCacheL1::kLockWrite | surface_cache::SurfaceCacheL1::kLockWait, x, y, edge, edge);
  if (!rect)
    return;
  unsigned char* tile = nullptr;
  if (rect->GetTileForWrite(x, y, &tile)) {
    const std::int32_t rowStride = edge * std::int32_t(m_layer.cellDescription.description.stride);
    // Each level doubles the cell edge: 0.05 m cells at level 3 are 0.4 m wide, giving 2.5 cells
    // per metre.
    const double cellsPerMeter = 1.0 / (m_layer.metersPerCell * double(1 << level));
    if (mesh) {
      for (std::size_t t = 0; t < mesh->triangles.size(); ++t)
        RasteriseTriangle(*mesh, t, x, y, edge, tile, rowStride, cellsPerMeter);
    } else {
      DrawFiled(x, y, level, tile, rowStride, cellsPerMeter);
    }
  }
  // Reached even when GetTileForWrite gave no tile, because the rectangle is locked by then.
  cache.Unlock(rect);
}

void SurfaceUpdaterTin::DrawFiled(std::int32_t x, std::int32_t y, int level, unsigned char* tile,
                                  std::int32_t rowStride, double cellsPerMeter)
{
  // Stamps are bytes, so passes run from 1 to 255. At the wrap all stamps are cleared to 0, which
  // no pass uses; otherwise marks from 255 passes ago would look current.
  if (++m_currentStamp > 255) {
    m_currentStamp = 1;
    std::fill(m_stamps.begin(), m_stamps.end(), std::uint8_t(0));
  }
  // Brings tile cells to the tree's global grid. With a shift of 3, a 256-cell tile at x = 256
  // covers global cells 2048 to 4095, both ends included.
  const int shift = (level + m_layer.globalLevelOffset) & 31;
  const std::int64_t gx = std::int64_t(x) << shift, gy = std::int64_t(y) << shift;
  const std::int64_t extent = std::int64_t(m_layer.tileEdge) << shift;
  const CellRect box{ClampInt32(gx), ClampInt32(gy), ClampInt32(gx + extent - 1),
                     ClampInt32(gy + extent - 1)};
  IndexQuadTree::Query query = m_tree.Find(box);
  while (query.Next())
    for (std::int32_t t : query.Indices()) {
      if (m_stamps[t] == m_currentStamp)
        continue;
      m_stamps[t] = std::uint8_t(m_currentStamp);
      RasteriseTriangle(m_mesh, std::size_t(t), x, y, m_layer.tileEdge, tile, rowStride, cellsPerMeter);
    }
}

} // namespace asbuilt_client_view
