// As-built layers: rasters of what the machines recorded on site, delivered by the site server in
// tiles of 256 x 256 cells. The manager creates them from the projects' requests, keeps them with
// the sequence of every server tile received in the cache's meta data, turns its observers' views
// into the list of visible server tiles for the layer's remote updater, and has tiles the cache
// dropped fetched again.
#pragma once

#include "AsBuiltClientView/LayerManager.h"
#include "AsBuiltClientView/TileKey.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace asbuilt_client_view {

class SurfaceUpdaterRemote;

class LayerAsBuilt : public Layer {
public:
  LayerAsBuilt(const OwnedCellDescription& description, const std::string& name, std::uint32_t layerId,
               double metersPerCell, double globalMetersPerCell)
      : Layer(description, name, metersPerCell, globalMetersPerCell), layerId(layerId)
  {
  }

  // The sequence of each server tile's last received state.
  std::map<TileKey, std::uint64_t> tileSequences;
  // The server tiles of each observer's view.
  std::map<std::shared_ptr<SurfaceObserver>, std::vector<TileKey>, std::owner_less<>> observerTiles;
  // All observers' tiles, in observer order; handed to the updater.
  std::vector<TileKey> visibleTiles;
  // The site service's id of the layer; 0: no server layer (made from a template).
  std::uint32_t layerId = 0;
  std::shared_ptr<SurfaceUpdaterRemote> updater;
};

// A kind of as-built layer a project may use without the site service: one layer per element.
struct LayerTemplate {
  std::vector<OwnedCellDescription::CellElement> elements;
};

using LayerTemplates = std::map<std::string, LayerTemplate>;

// Throws std::runtime_error "No layer template found matching id: " + id.
const LayerTemplate& FindLayerTemplate(const LayerTemplates& templates, const std::string& id);

class LayerManagerAsBuilt : public LayerManager {
public:
  static constexpr std::uint32_t kFourCC = 0x61626C74; // 'ablt'
  static constexpr std::int32_t kServerTileEdge = 256;

  // Enters the manager in the surface manager's registry.
  LayerManagerAsBuilt(boost::asio::io_context& worker, SurfaceManager& surfaces);
  ~LayerManagerAsBuilt() override;

  // Reads the layers as loaded layers. Throws std::runtime_error "too many cell elements" for more
  // than 12 elements, or for a string or count longer than the rest of the block.
  void Load(Poco::BinaryReader& reader) override;
  void Save(Poco::BinaryWriter& writer) override;
  void ActivateLayers() override;
  // Queues InvalidateTile.
  void TileChanged(std::int32_t surfaceId, std::int32_t tileX, std::int32_t tileY) override;
  void ClearTileRecords() override;
  void ResetLayer(const std::string& name) override;
  // Throws "cell not found" when the layer has an updater and an id but no such element.
  void OnObserverAdded(const std::shared_ptr<Layer>& layer, std::uint32_t elementId, std::uint32_t componentType,
                       bool flag) override;
  void OnObserverRemoved(const std::shared_ptr<Layer>& layer, std::uint32_t elementId,
                         std::uint32_t componentType, bool flag) override;
  void SetObserverView(const std::string& name, const std::shared_ptr<SurfaceObserver>& observer,
                       const ViewMatrix& matrix, const ViewMotion& motion, int mipLevel) override;
  void UpdateLayer(const std::string& name) override;

  // Any thread; throws "too many cell elements" at once.
  void PostEnsureLayer(double metersPerCell, const std::string& name,
                       const OwnedCellDescription::CellElement* elements, std::uint32_t elementCount,
                       std::uint32_t stride, double globalMetersPerCell, std::uint32_t layerId);
  void PostSetLayerUpdater(const std::string& name, const std::shared_ptr<SurfaceUpdaterRemote>& updater);

  // Worker jobs.
  void EnsureLayer(const std::string& name, const OwnedCellDescription& description, double metersPerCell,
                   double globalMetersPerCell, std::uint32_t layerId);
  void SetLayerUpdater(const std::string& name, const std::shared_ptr<SurfaceUpdaterRemote>& updater);
  // Forgets the server tiles over a cache tile the store changed or dropped and has them fetched
  // again: the 256-aligned keys of that level which the cache tile's cells touch.
  void InvalidateTile(std::int32_t surfaceId, std::int32_t tileX, std::int32_t tileY);

  // Worker (or while the worker is stopped): the layer of the name, or null.
  std::shared_ptr<LayerAsBuilt> FindAsBuiltLayer(const std::string& name) const;

  // Layers read from the meta data, waiting for ActivateLayers.
  std::map<std::string, std::shared_ptr<LayerAsBuilt>> loadedLayers;
  // The site server's cache id the tile sequences belong to (worker).
  std::string serverCacheId;
  // Scratch of the tile decoding; grows only (worker).
  std::vector<unsigned char> decodeBuffer;
};

} // namespace asbuilt_client_view
