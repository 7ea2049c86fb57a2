/*
 * Draws design meshes into cache tiles, one tile for each run of UpdateLayer. UpdateMesh and
 * ReplaceMesh give triangles to the layer's updater, erase the records of tiles that no longer
 * match and queue an update. UpdateLayer looks for an undrawn tile around the centre of each view,
 * draws it, tells the observers at that level and queues itself again, until no view lacks a tile.
 * The link between the steps is tileRecords: a key in it means the tile is drawn, so whatever
 * changes a tile's content has to erase its key. The layers map is used by worker jobs, which the
 * Post methods queue.
 */
#include "AsBuiltClientView/LayerManagerTin.h"

#include "AsBuiltClientView/CellMath.h"
#include "AsBuiltClientView/DesignMesh.h"
#include "AsBuiltClientView/MetaDataReader.h"
#include "AsBuiltClientView/RectSet.h"
#include "AsBuiltClientView/SurfaceManager.h"
#include "AsBuiltClientView/SurfaceUpdaterTin.h"

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace asbuilt_client_view {

namespace {

// Bytes a layer takes in the meta data at least: a one-byte name length, the two cell sizes, the
// stride and the two counts.
constexpr std::int64_t kMinLayerBytes = 1 + 8 + 8 + 4 + 4 + 4;
// x, y and level at 4 bytes each. The drawn flag is not stored, since Load sets it to true for
// every record it reads.
constexpr std::int64_t kRecordBytes = 12;

// The look-ahead step along one axis: toward the motion when it dominates the other axis.
int LookAhead(double along, double across)
{
  // An axis counts when its motion is more than half that of the other. Motion (3, 4) steps on
  // both axes, as 3 > 2 and 4 > 1.5; motion (1, 4) steps in y alone, as 1 is not above 2. No
  // motion gives 0.
  if (along > 0 && along > std::fabs(across) * 0.5)
    return 1;
  if (along < 0 && -along > std::fabs(across) * 0.5)
    return -1;
  return 0;
}

} // namespace

LayerManagerTin::LayerManagerTin(boost::asio::io_context& worker, SurfaceManager& surfaces,
                                 std::function<void()> activation)
    : LayerManager(worker, surfaces), m_activation(std::move(activation))
{
  // A plain pointer, which the destructor removes from the registry.
  surfaces.layerManagers[kFourCC] = this;
}

LayerManagerTin::~LayerManagerTin()
{
  surfaces.layerManagers.erase(kFourCC);
  ClearTileRecords();
}

void LayerManagerTin::Load(Poco::BinaryReader& reader)
{
  const MetaDataReader in(reader, "TIN");
  const std::uint32_t layerCount = in.Count(kMinLayerBytes);
  for (std::uint32_t i = 0; i < layerCount; ++i) {
    const std::string name = in.String();
    double metersPerCell = 0, globalMetersPerCell = 0;
    std::uint32_t stride = 0;
    reader >> metersPerCell >> globalMetersPerCell >> stride;
    in.Check();
    std::uint32_t elementCount = 0;
    reader >> elementCount;
    in.Check();
    // Checked before the loop, which writes into an array of fixed size.
    if (elementCount > asbuilt_core::InterleavedCellDescription::kMaxElements)
      throw std::runtime_error("too many cell elements");
    OwnedCellDescription::CellElement elements[asbuilt_core::InterleavedCellDescription::kMaxElements];
    for (std::uint32_t e = 0; e < elementCount; ++e) {
      std::int32_t type = 0;
      reader >> type >> elements[e].count >> elements[e].offset >> elements[e].fourcc;
      // The type is stored signed and used unsigned; Save casts the other way, so the value comes
      // back unchanged.
      elements[e].type = std::uint32_t(type);
    }
    in.Check();
    auto layer = std::make_shared<LayerTin>(OwnedCellDescription::Copy(elements, elementCount, stride), name,
                                            metersPerCell, globalMetersPerCell);
    // Entered before its records are read, so that ClearTileRecords also reaches a layer whose
    // reading broke off.
    pendingLayers[name] = layer;
    const std::uint32_t records = in.Count(kRecordBytes);
    for (std::uint32_t r = 0; r < records; ++r) {
      TileKey key;
      reader >> key.x >> key.y >> key.level;
      layer->tileRecords.emplace(key, true);
    }
    in.Check();
  }
}

void LayerManagerTin::Save(Poco::BinaryWriter& writer)
{
  // Save and Load have to keep the same field order. Layers still pending are not written.
  writer << kFourCC << std::uint32_t(layers.size());
  for (const auto& [name, base] : layers) {
    const auto& layer = static_cast<const LayerTin&>(*base);
    const auto& description = layer.cellDescription.description;
    writer << name << layer.metersPerCell << layer.globalMetersPerCell << description.stride
           << description.elementCount;
    for (std::uint32_t e = 0; e < description.elementCount; ++e) {
      const auto& element = description.elements[e];
      writer << std::int32_t(element.type) << element.count << element.offset << element.fourcc;
    }
    writer << std::uint32_t(layer.tileRecords.size());
    for (const auto& [key, drawn] : layer.tileRecords)
      writer << key.x << key.y << key.level;
  }
}

void LayerManagerTin::ActivateLayers()
{
  while (!pendingLayers.empty()) {
    // Each layer leaves the pending map after AddLayer has returned, so a throw keeps the failing
    // layer and those behind it pending.
    AddLayer(pendingLayers.begin()->second);
    pendingLayers.erase(pendingLayers.begin());
  }
  if (!m_activation)
    throw std::bad_function_call();
  // Called last, when the loaded layers are in service.
  m_activation();
}

void LayerManagerTin::TileChanged(std::int32_t surfaceId, std::int32_t tileX, std::int32_t tileY)
{
  Post([this, surfaceId, tileX, tileY] {
    for (const auto& [name, base] : layers) {
      auto& layer = static_cast<LayerTin&>(*base);
      for (int level = 0; level < Layer::kMaxLevels && layer.surfaceIds[level] != -1; ++level)
        if (layer.surfaceIds[level] == surfaceId) {
          // Records are keyed by a tile's lowest cell, not its index: with an edge of 256, tile
          // (2, -1) has the key (512, -256). No update is queued here; the tile is drawn when a
          // later UpdateLayer comes to it.
          layer.tileRecords.erase({tileX * layer.tileEdge, tileY * layer.tileEdge, level});
          return;
        }
    }
  });
}

void LayerManagerTin::ClearTileRecords()
{
  for (const auto& [name, layer] : layers)
    static_cast<LayerTin&>(*layer).tileRecords.clear();
  // Pending layers are cleared too, or they would enter service claiming tiles the store does not
  // hold.
  for (const auto& [name, layer] : pendingLayers)
    layer->tileRecords.clear();
}

void LayerManagerTin::ResetLayer(const std::string& name)
{
  std::shared_ptr<LayerTin> layer = FindTinLayer(name);
  if (!layer)
    return;
  // The local pointer keeps the layer alive while it is out of the map. The same object goes back
  // in, so its updater and mesh survive the reset; the records go because the new surfaces have
  // nothing drawn on them.
  RemoveLayer(name);
  AddLayer(layer);
  layer->tileRecords.clear();
}

void LayerManagerTin::PostCreateLayer(const std::string& name,
                                      const OwnedCellDescription::CellElement* elements,
                                      std::uint32_t elementCount, std::uint32_t stride, double metersPerCell,
                                      double globalMetersPerCell)
{
  OwnedCellDescription description = OwnedCellDescription::Copy(elements, elementCount, stride);
  Post([this, name, description, metersPerCell, globalMetersPerCell] {
    CreateOrUpdateLayer(name, description, metersPerCell, globalMetersPerCell);
  });
}

void LayerManagerTin::PostSetDesignSurface(const std::string& name)
{
  Post([this, name] { ResetLayer(name); });
}

void LayerManagerTin::PostUpdateMesh(const std::shared_ptr<const DesignMesh>& mesh, const std::string& name)
{
  // Adding no triangles would change nothing. PostReplaceMesh has no such test, since a null or
  // empty mesh there empties the layer.
  if (!mesh || mesh->triangles.empty())
    return;
  Post([this, name, mesh] { UpdateMesh(name, mesh); });
}

void LayerManagerTin::PostReplaceMesh(const std::shared_ptr<const DesignMesh>& mesh, const std::string& name)
{
  Post([this, name, mesh] { ReplaceMesh(name, mesh); });
}

void LayerManagerTin::CreateOrUpdateLayer(const std::string& name, const OwnedCellDescription& description,
                                          double metersPerCell, double globalMetersPerCell)
{
  std::shared_ptr<SurfaceUpdaterTin> oldUpdater;
  if (std::shared_ptr<LayerTin> existing = FindTinLayer(name)) {
    // Taken before KeepOrRemoveLayer can remove the layer, so that the mesh outlives it.
    oldUpdater = existing->updater;
    if (KeepOrRemoveLayer(existing, description, metersPerCell, globalMetersPerCell))
      return;
  }
  auto layer = std::make_shared<LayerTin>(description, name, metersPerCell, globalMetersPerCell);
  AddLayer(layer);
  if (oldUpdater && !oldUpdater->Mesh().triangles.empty()) {
    // The old updater was made for the old layer, so the new layer gets its own and the mesh is
    // copied across.
    auto updater = std::make_shared<SurfaceUpdaterTin>(surfaces, *layer);
    updater->AddMesh(oldUpdater->Mesh());
    layer->updater = updater;
  }
}

SurfaceUpdaterTin& LayerManagerTin::UpdaterOf(LayerTin& layer)
{
  if (!layer.updater)
    layer.updater = std::make_shared<SurfaceUpdaterTin>(surfaces, layer);
  return *layer.updater;
}

void LayerManagerTin::UpdateMesh(const std::string& name, const std::shared_ptr<const DesignMesh>& mesh)
{
  std::shared_ptr<LayerTin> layer = FindTinLayer(name);
  if (!layer)
    return;
  UpdaterOf(*layer).AddMesh(*mesh);
  // Tiles away from the new triangles keep their records and are not drawn again.
  EraseRecordsUnder(*layer, *mesh);
  QueueUpdate(*layer);
}

void LayerManagerTin::ReplaceMesh(const std::string& name, const std::shared_ptr<const DesignMesh>& mesh)
{
  // Clears every tile record but leaves the old updater in place; dropping that below is what
  // discards the old mesh.
  ResetLayer(name);
  std::shared_ptr<LayerTin> layer = FindTinLayer(name);
  if (!layer)
    return;
  layer->updater.reset();
  if (mesh && !mesh->triangles.empty())
    UpdaterOf(*layer).AddMesh(*mesh);
  // The views draw their tiles again, from this mesh alone or empty.
  QueueUpdate(*layer);
}

void LayerManagerTin::EraseRecordsUnder(LayerTin& layer, const DesignMesh& mesh)
{
  const std::int64_t edge = layer.tileEdge;
  // The edge is the divisor below, and a layer starts with an edge of 0.
  if (edge <= 0)
    return;
  for (const auto& triangle : mesh.triangles) {
    // A triangle that names a vertex the mesh does not have is skipped before any vertex is read.
    if (std::any_of(triangle.begin(), triangle.end(),
                    [&](std::uint32_t v) { return v >= mesh.vertices.size(); }))
      continue;
    // The bounding box stands in for the triangle, so tiles near a slanted side may be drawn again
    // without need, but none that it touches is missed.
    double minX = mesh.vertices[triangle[0]][0], maxX = minX;
    double minY = mesh.vertices[triangle[0]][1], maxY = minY;
    for (std::uint32_t v : triangle) {
      minX = std::min(minX, mesh.vertices[v][0]), maxX = std::max(maxX, mesh.vertices[v][0]);
      minY = std::min(minY, mesh.vertices[v][1]), maxY = std::max(maxY, mesh.vertices[v][1]);
    }
    for (int level = 0; level < Layer::kMaxLevels; ++level) {
      // Cells per meter at this level. With 0.5 meters per cell, level 2 has cells of 2 meters, so
      // s is 0.5 and 10 meters fall in cell 5.
      const double s = 1.0 / (double(1 << level) * layer.metersPerCell);
      std::int64_t cx0, cy0, cx1, cy1;
      if (!CellOf(minX * s, cx0) || !CellOf(minY * s, cy0) || !CellOf(maxX * s, cx1) ||
          !CellOf(maxY * s, cy1))
        continue;
      // The start is aligned down to a tile and the end stays a cell. With an edge of 256, cells
      // -10 to 300 give tx0 = -256 and 556 / 256 + 1 = 3 tiles: -256, 0 and 256.
      const std::int64_t tx0 = edge * FloorDiv(cx0, edge), ty0 = edge * FloorDiv(cy0, edge);
      // Walk the records rather than the tiles when the triangle spans more tiles than are drawn.
      const std::int64_t tiles = ((cx1 - tx0) / edge + 1) * ((cy1 - ty0) / edge + 1);
      // Both ways erase the same aligned keys; this one keeps a huge triangle from costing more
      // than one pass over the records.
      if (tiles > std::int64_t(layer.tileRecords.size())) {
        std::erase_if(layer.tileRecords, [&](const auto& record) {
          const TileKey& key = record.first;
          return key.level == level && key.x >= tx0 && key.x <= cx1 && key.y >= ty0 && key.y <= cy1;
        });
        continue;
      }
      for (std::int64_t x = tx0; x <= cx1; x += edge)
        for (std::int64_t y = ty0; y <= cy1; y += edge)
          layer.tileRecords.erase({std::int32_t(x), std::int32_t(y), level});
    }
  }
}

void LayerManagerTin::SetObserverView(const std::string& name,
                                      const std::shared_ptr<SurfaceObserver>& observer,
                                      const ViewMatrix& matrix, const ViewMotion& motion, int mipLevel)
{
  std::shared_ptr<Layer> layer = FindLayer(name);
  if (!layer)
    throw std::runtime_error("Layer not found");
  layer->SetObserverView(observer, matrix, motion, mipLevel);
  QueueUpdate(*layer);
}

void LayerManagerTin::UpdateLayer(const std::string& name)
{
  std::shared_ptr<LayerTin> layer = FindTinLayer(name);
  if (!layer)
    throw std::runtime_error("Layer not found");
  // Cleared before drawing: RasteriseTile queues the next run, and with the flag still set
  // QueueUpdate would skip it and the drawing would stop after one tile.
  layer->updatePending = false;
  UpdaterOf(*layer);
  // One tile a run lets other worker jobs in between. The views are served in map order, a later
  // one when those before it have no tile left. Returning at once also ends the walk before a
  // callback's changes to the map could matter.
  for (const auto& [observer, view] : layer->observers)
    if (view.mipLevel != -1 && DrawNextTile(*layer, view))
      return;
}

bool LayerManagerTin::DrawNextTile(LayerTin& layer, const LayerObserverState& view)
{
  const std::int64_t edge = layer.tileEdge;
  if (edge <= 0)
    return false;
  const int level = view.mipLevel;
  const std::int64_t x0 = view.bounds[0], y0 = view.bounds[1], x1 = view.bounds[2], y1 = view.bounds[3];
  // The tile under the view's centre comes first. For x from 100 to 900 and an edge of 256, the
  // middle cell is 500 and its tile starts at 256.
  const std::int64_t cx = edge * FloorDiv((x0 + x1) >> 1, edge), cy = edge * FloorDiv((y0 + y1) >> 1, edge);
  auto process = [&](std::int64_t x, std::int64_t y) {
    return ProcessTile({ClampInt32(x), ClampInt32(y), level}, layer);
  };
  if (process(cx, cy))
    return true;
  const int dx = LookAhead(view.motion[0], view.motion[1]), dy = LookAhead(view.motion[1], view.motion[0]);
  // The tile ahead of the motion comes before the rings and is drawn even when it lies outside the
  // view.
  if ((dx || dy) && process(cx + dx * edge, cy + dy * edge))
    return true;
  auto tryTile = [&](std::int64_t x, std::int64_t y) {
    // Ring tiles that do not overlap the view are passed over before the record lookup.
    return x + edge - 1 >= x0 && y + edge - 1 >= y0 && x <= x1 && y <= y1 && process(x, y);
  };
  // Half the longer side in tiles, plus one because the centre tile need not sit in the middle.
  // For 100 to 900 that is 400 / 256 + 1 = 2, and the tile at 768 is indeed reached by the second
  // ring.
  const std::int64_t rings = (std::max(x1 - x0 + 1, y1 - y0 + 1) >> 1) / edge + 1;
  for (std::int64_t k = 1; k <= rings; ++k) {
    // The two rows leave out the corners and the two columns below include them, so each tile of a
    // ring is tried once: 2 + 6 = 8 for the first ring.
    for (std::int64_t y : {cy - k * edge, cy + k * edge})
      for (std::int64_t x = cx - (k - 1) * edge; x <= cx + (k - 1) * edge; x += edge)
        if (tryTile(x, y))
          return true;
    for (std::int64_t x : {cx - k * edge, cx + k * edge})
      for (std::int64_t y = cy - k * edge; y <= cy + k * edge; y += edge)
        if (tryTile(x, y))
          return true;
  }
  // Nothing was drawn, so this view queues no further run.
  return false;
}

bool LayerManagerTin::ProcessTile(const TileKey& tile, LayerTin& layer)
{
  if (layer.tileRecords.count(tile))
    return false;
  RasteriseTile(tile, layer);
  // Recorded after the drawing, so a throw leaves the tile undrawn and open to another try.
  layer.tileRecords[tile] = true;
  return true;
}

void LayerManagerTin::RasteriseTile(const TileKey& tile, LayerTin& layer)
{
  UpdaterOf(layer).UpdateTile(tile.x, tile.y, tile.level, nullptr);
  // The shift takes cells of this level to the global grid. With an offset of 1 and level 2 it is
  // 3: a tile at x = 256 with an edge of 256 becomes 2048 to 4095, the end being inclusive.
  const int shift = (layer.globalLevelOffset + tile.level) & 31;
  const std::int64_t x = std::int64_t(tile.x) << shift, y = std::int64_t(tile.y) << shift;
  const std::int64_t extent = std::int64_t(layer.tileEdge) << shift;
  RectSet region;
  region.Add({ClampInt32(x), ClampInt32(y), ClampInt32(x + extent - 1), ClampInt32(y + extent - 1)});
  // Copied before the calls, so that a callback may change the layer's observers without breaking
  // the loop over the map, and each observer stays alive until it has been told.
  std::vector<std::shared_ptr<SurfaceObserver>> told;
  for (const auto& [observer, view] : layer.observers)
    if (view.mipLevel == tile.level)
      told.push_back(observer);
  for (const auto& observer : told)
    observer->OnSurfaceChanged(region);
  // Keeps the drawing going: the next run looks for the next missing tile.
  QueueUpdate(layer);
}

std::shared_ptr<LayerTin> LayerManagerTin::FindTinLayer(const std::string& name) const
{
  // Unchecked, so this manager's map must hold LayerTin objects; null stays null.
  return std::static_pointer_cast<LayerTin>(FindLayer(name));
}

} // namespace asbuilt_client_view
