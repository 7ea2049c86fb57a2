// Design TIN layers: height rasters the client view draws itself from the design surface's mesh.
// The manager creates, replaces and resets them, forgets the tiles drawn from an old mesh where a
// new mesh lies, keeps the drawn tiles with the layer definitions in the cache's meta data, and
// draws missing tiles one per worker job, those nearest its observers' views first.
#pragma once

#include "AsBuiltClientView/LayerManager.h"
#include "AsBuiltClientView/TileKey.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace asbuilt_client_view {

struct DesignMesh;
class SurfaceUpdaterTin;

class LayerTin : public Layer {
public:
  using Layer::Layer;

  // Tiles drawn from the current mesh.
  std::map<TileKey, bool> tileRecords;
  std::shared_ptr<SurfaceUpdaterTin> updater;
};

class LayerManagerTin : public LayerManager {
public:
  static constexpr std::uint32_t kFourCC = 0x74696E6D;       // 'tinm'
  static constexpr std::uint32_t kHeightFourCC = 0x68676874; // 'hght'

  // Enters the manager in the surface manager's registry; activation runs after the layers read
  // from the meta data are added.
  LayerManagerTin(boost::asio::io_context& worker, SurfaceManager& surfaces,
                  std::function<void()> activation);
  ~LayerManagerTin() override;

  // Reads the layers and their tile records as pending layers. Throws std::runtime_error for more
  // than 12 elements, or a string or count longer than the rest of the block.
  void Load(Poco::BinaryReader& reader) override;
  void Save(Poco::BinaryWriter& writer) override;
  void ActivateLayers() override;
  void TileChanged(std::int32_t surfaceId, std::int32_t tileX, std::int32_t tileY) override;
  // Also forgets the records of pending layers, which belong to the meta data just found unusable.
  void ClearTileRecords() override;
  void ResetLayer(const std::string& name) override;
  void SetObserverView(const std::string& name, const std::shared_ptr<SurfaceObserver>& observer,
                       const ViewMatrix& matrix, const ViewMotion& motion, int mipLevel) override;
  // One pass: draws the first missing tile of the observers' views, tells them, queues the next.
  void UpdateLayer(const std::string& name) override;

  // Any thread; throws "too many cell elements" at once.
  void PostCreateLayer(const std::string& name, const OwnedCellDescription::CellElement* elements,
                       std::uint32_t elementCount, std::uint32_t stride, double metersPerCell,
                       double globalMetersPerCell);
  void PostSetDesignSurface(const std::string& name);
  // Nothing for an empty mesh.
  void PostUpdateMesh(const std::shared_ptr<const DesignMesh>& mesh, const std::string& name);
  // The design surface changed: resets the layer and draws it from this mesh in place of every
  // mesh it held, so that nothing of an earlier surface is drawn again; an empty or null mesh
  // leaves it with none.
  void PostReplaceMesh(const std::shared_ptr<const DesignMesh>& mesh, const std::string& name);

  // Worker jobs.
  void CreateOrUpdateLayer(const std::string& name, const OwnedCellDescription& description,
                           double metersPerCell, double globalMetersPerCell);
  void UpdateMesh(const std::string& name, const std::shared_ptr<const DesignMesh>& mesh);
  void ReplaceMesh(const std::string& name, const std::shared_ptr<const DesignMesh>& mesh);
  bool ProcessTile(const TileKey& tile, LayerTin& layer);
  void RasteriseTile(const TileKey& tile, LayerTin& layer);

  // Worker (or while the worker is stopped): the added layer of the name, or null.
  std::shared_ptr<LayerTin> FindTinLayer(const std::string& name) const;
  // Layers read from the meta data and not yet added.
  std::map<std::string, std::shared_ptr<LayerTin>> pendingLayers;

private:
  SurfaceUpdaterTin& UpdaterOf(LayerTin& layer);
  void EraseRecordsUnder(LayerTin& layer, const DesignMesh& mesh);
  // The tiles of one observer's view in pass order; true when one was drawn.
  bool DrawNextTile(LayerTin& layer, const LayerObserverState& view);

  std::function<void()> m_activation;
};

} // namespace asbuilt_client_view
