// Layers and layer managers: a layer is one named raster kept in the surface cache with one surface
// per mip level; a manager owns the layers of one kind, creates, replaces and removes them on the
// worker, and keeps each layer's observers with the views they set.
#pragma once

#include "AsBuiltCore/InterleavedCellDescription.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Poco {
class BinaryReader;
class BinaryWriter;
} // namespace Poco

namespace asbuilt_client_view {

class RectSet;
class SurfaceManager;

// A cell description that owns its elements; copies share them.
struct OwnedCellDescription {
  using CellElement = asbuilt_core::InterleavedCellDescription::CellElement;

  // Copies count elements; throws std::runtime_error "too many cell elements" above 12.
  static OwnedCellDescription Copy(const CellElement* elements, std::uint32_t count, std::uint32_t stride);

  std::shared_ptr<const CellElement[]> owner;
  asbuilt_core::InterleavedCellDescription description;
};

// What learns of the cells a layer changed.
class SurfaceObserver {
public:
  virtual ~SurfaceObserver() = default;
  // region: inclusive rectangles of the global level-0 grid.
  virtual void OnSurfaceChanged(const RectSet& region) = 0;
};

using ViewMatrix = std::array<double, 16>;
using ViewMotion = std::array<double, 2>;

// One observer's view of a layer.
struct LayerObserverState {
  // Row-major transform from the view square (corners at +-1) to world meters.
  ViewMatrix matrix{};
  // World offset in the direction the view moves.
  ViewMotion motion{};
  // -1: no view yet.
  int mipLevel = -1;
  // Inclusive cell rectangle of the view at mipLevel: x0, y0, x1, y1.
  std::array<std::int32_t, 4> bounds{};
  std::uint32_t elementId = 0;
  std::uint32_t componentType = 0;
  bool flag = false;
};

class Layer {
public:
  static constexpr int kMaxLevels = 7;

  Layer(const OwnedCellDescription& description, const std::string& name, double metersPerCell,
        double globalMetersPerCell);
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;
  virtual ~Layer() = default;

  // Also sets globalLevelOffset: the halvings from metersPerCell down to it (ratio above 1.99).
  void SetGlobalMetersPerCell(double globalMetersPerCell);
  // Stores the view and the cell rectangle it covers; nothing for an observer without an entry or
  // for a view whose corners are not finite or leave the 32-bit cell range.
  void SetObserverView(const std::shared_ptr<SurfaceObserver>& observer, const ViewMatrix& matrix,
                       const ViewMotion& motion, int mipLevel);

  const std::string name;
  OwnedCellDescription cellDescription;
  double metersPerCell = 0;
  double globalMetersPerCell = 0;
  int globalLevelOffset = 0;
  // Ordered by owner, so that every copy of one observer's pointer finds one entry.
  std::map<std::shared_ptr<SurfaceObserver>, LayerObserverState, std::owner_less<>> observers;
  std::array<int, kMaxLevels> surfaceIds;
  int tileEdge = 0;
  bool updatePending = false;
};

class LayerManager {
public:
  struct LayerInfo {
    double metersPerCell = 0;
    OwnedCellDescription cellDescription;
  };

  LayerManager(boost::asio::io_context& worker, SurfaceManager& surfaces);
  LayerManager(const LayerManager&) = delete;
  LayerManager& operator=(const LayerManager&) = delete;
  virtual ~LayerManager() = default;

  // Called by the surface manager: the manager's chunk of the cache's meta data, opening, tiles
  // the store lost, and forgetting which tiles are done. Save and ClearTileRecords read the
  // worker's maps from the surface manager's threads without a lock of their own: the store
  // writes the meta data only in a commit, which the worker waits for in SurfaceManager::Commit
  // or which runs after the worker has stopped (Close), and reads it while the cache is opened,
  // before any layer is added; the waits order these calls after the worker's changes.
  virtual void Load(Poco::BinaryReader& reader) = 0;
  virtual void Save(Poco::BinaryWriter& writer) = 0;
  virtual void ActivateLayers() = 0;
  virtual void TileChanged(std::int32_t surfaceId, std::int32_t tileX, std::int32_t tileY) = 0;
  virtual void ClearTileRecords() = 0;
  // Worker: creates or finds the layer's surface of every mip level and enters the layer. Throws
  // std::runtime_error, leaving the maps unchanged.
  virtual void AddLayer(const std::shared_ptr<Layer>& layer);
  virtual void ResetLayer(const std::string& name) = 0;
  virtual void OnObserverAdded(const std::shared_ptr<Layer>&, std::uint32_t /*elementId*/,
                               std::uint32_t /*componentType*/, bool /*flag*/)
  {
  }
  virtual void SetObserverView(const std::string& name, const std::shared_ptr<SurfaceObserver>& observer,
                               const ViewMatrix& matrix, const ViewMotion& motion, int mipLevel) = 0;
  virtual void OnObserverRemoved(const std::shared_ptr<Layer>&, std::uint32_t /*elementId*/,
                                 std::uint32_t /*componentType*/, bool /*flag*/)
  {
  }
  virtual void UpdateLayer(const std::string& name) = 0;

  SurfaceManager& Surfaces() const { return surfaces; }
  boost::asio::io_context& Worker() const { return worker; }

  // Any thread. Throws std::runtime_error "layer not found".
  LayerInfo GetLayerInfo(const std::string& name);
  void GetLayerInfos(std::map<std::string, LayerInfo>& infos);

  // Worker: true (only the global cell size taken over) when the layer has this cell size and
  // layout; otherwise removes it and returns false.
  bool KeepOrRemoveLayer(const std::shared_ptr<Layer>& layer, const OwnedCellDescription& description,
                         double metersPerCell, double globalMetersPerCell);
  // Worker: deletes the layer's surfaces and forgets it; nothing for an unknown name.
  void RemoveLayer(const std::string& name);
  // Worker jobs.
  void AddObserver(const std::string& name, const std::shared_ptr<SurfaceObserver>& observer,
                   std::uint32_t elementId, std::uint32_t componentType, bool flag);
  void RemoveObserver(const std::string& name, const std::shared_ptr<SurfaceObserver>& observer);

  // Any thread: queue the jobs above on the worker.
  void PostAddObserver(const std::string& name, const std::shared_ptr<SurfaceObserver>& observer,
                       std::uint32_t elementId, std::uint32_t componentType, bool flag);
  void PostSetObserverView(const std::string& name, const std::shared_ptr<SurfaceObserver>& observer,
                           const ViewMatrix& matrix, const ViewMotion& motion, int mipLevel);
  void PostRemoveObserver(const std::string& name, const std::shared_ptr<SurfaceObserver>& observer);

protected:
  // The initial cell and the codec of a layer's cache surfaces.
  struct SurfaceTemplate {
    std::vector<unsigned char> initialCell;
    std::uint32_t codec = 0;
  };
  // Throws std::runtime_error "could not create surface cache surface" for a cell larger than the
  // cache's tiles, before a cell of that size is made.
  SurfaceTemplate SurfaceTemplateOf(const Layer& layer);
  // With surfacesLock held (either mode): finds or creates the layer's surface of every mip level
  // and stores their ids. Throws std::runtime_error "could not create surface cache surface",
  // leaving the ids of the levels before the failing one.
  void EnsureSurfaces(Layer& layer, const SurfaceTemplate& cells);

  template <typename Job> void Post(Job&& job) { boost::asio::post(worker, std::forward<Job>(job)); }
  // The layer of the name in the layers map, or null.
  std::shared_ptr<Layer> FindLayer(const std::string& name) const;
  // Queues UpdateLayer for the layer unless one is queued already.
  void QueueUpdate(Layer& layer);

  SurfaceManager& surfaces;
  boost::asio::io_context& worker;
  // Worker only.
  std::map<std::string, std::shared_ptr<Layer>> layers;

private:
  std::mutex m_infoLock;
  std::map<std::string, LayerInfo> m_layerInfos;
};

} // namespace asbuilt_client_view
