/*
 * Turns observers' views into lists of 256-aligned server tiles for each layer's remote updater,
 * and keeps the sequences of received tiles across runs. SetObserverView rewrites one observer's
 * tile list and queues UpdateLayer, which joins the lists and queries the updater. Load parks
 * layers in loadedLayers until ActivateLayers enters them through AddLayer. A sequence stands for
 * cells held in the cache, so InvalidateTile, ResetLayer and ClearTileRecords erase it when those
 * cells go. The layers map belongs to the worker; the Post methods and TileChanged bring work
 * there from other threads.
 */
#include "AsBuiltClientView/LayerManagerAsBuilt.h"

#include "AsBuiltClientView/CellMath.h"
#include "AsBuiltClientView/MetaDataReader.h"
#include "AsBuiltClientView/SurfaceManager.h"
#include "AsBuiltClientView/SurfaceUpdaterRemote.h"
#include "SurfaceCache/SurfaceCacheL1.h"

#include <Poco/BinaryWriter.h>

#include <shared_mutex>
#include <stdexcept>

namespace asbuilt_client_view {

namespace {

// Bytes a layer record takes at least: a one-byte name length, the two cell sizes, the id, the
// stride and the two counts.
constexpr std::int64_t kMinLayerBytes = 1 + 8 + 8 + 4 + 4 + 4 + 4;
// x, y and level take 4 bytes each and the sequence 8. Load passes the sum to Count as the size of
// one record.
constexpr std::int64_t kSequenceBytes = 12 + 8;

std::shared_ptr<LayerAsBuilt> AsBuilt(const std::shared_ptr<Layer>& layer)
{
  // The cast is unchecked, so the manager's map must hold nothing but LayerAsBuilt objects. A null
  // pointer stays null, which FindAsBuiltLayer relies on for an unknown name.
  return std::static_pointer_cast<LayerAsBuilt>(layer);
}

// The first 256-aligned coordinate at or below value.
std::int32_t ServerTileOrigin(std::int32_t value)
{
  // Negative cells round down too: 300 gives 256, and -1 gives -256 where plain integer division
  // would give 0.
  return FloorDiv(value, LayerManagerAsBuilt::kServerTileEdge) * LayerManagerAsBuilt::kServerTileEdge;
}

// The updater an observer of this element is counted in or out of: none for a layer without an
// updater or a server layer; throws "cell not found" when the layer lacks the element.
SurfaceUpdaterRemote* UpdaterOfObserved(const LayerAsBuilt& layer, std::uint32_t elementId,
                                        std::uint32_t componentType)
{
  if (!layer.updater || layer.layerId == 0)
    return nullptr;
  const auto& description = layer.cellDescription.description;
  // Code and type must both match the same element; a right code with another type counts as
  // lacking it.
  for (std::uint32_t e = 0; e < description.elementCount; ++e)
    if (description.elements[e].fourcc == elementId && description.elements[e].type == componentType)
      return layer.updater.get();
  throw std::runtime_error("cell not found");
}

} // namespace

const LayerTemplate& FindLayerTemplate(const LayerTemplates& templates, const std::string& id)
{
  auto found = templates.find(id);
  if (found == templates.end())
    throw std::runtime_error("No layer template found matching id: " + id);
  // The reference points into templates and lasts no longer than the entry there.
  return found->second;
}

LayerManagerAsBuilt::LayerManagerAsBuilt(boost::asio::io_context& worker, SurfaceManager& surfaces)
    : LayerManager(worker, surfaces)
{
  // The registry keeps a plain pointer, so the destructor has to take it out again.
  surfaces.layerManagers[kFourCC] = this;
}

LayerManagerAsBuilt::~LayerManagerAsBuilt()
{
  surfaces.layerManagers.erase(kFourCC);
  ClearTileRecords();
}

void LayerManagerAsBuilt::Load(Poco::BinaryReader& reader)
{
  // The reads follow the order of the writes in Save, so the two have to change together.
  const MetaDataReader in(reader, "as-built");
  serverCacheId = in.String();
  const std::uint32_t layerCount = in.Count(kMinLayerBytes);
  for (std::uint32_t i = 0; i < layerCount; ++i) {
    const std::string name = in.String();
    double metersPerCell = 0, globalMetersPerCell = 0;
    std::uint32_t layerId = 0, stride = 0, elementCount = 0;
    reader >> metersPerCell >> globalMetersPerCell >> layerId >> stride >> elementCount;
    in.Check();
    // Has to come before the loop, which fills an array of fixed size up to this count.
    if (elementCount > asbuilt_core::InterleavedCellDescription::kMaxElements)
      throw std::runtime_error("too many cell elements");
    OwnedCellDescription::CellElement elements[asbuilt_core::InterleavedCellDescription::kMaxElements];
    for (std::uint32_t e = 0; e < elementCount; ++e)
      reader >> elements[e].type >> elements[e].count >> elements[e].offset >> elements[e].fourcc;
    in.Check();
    auto layer = std::make_shared<LayerAsBuilt>(OwnedCellDescription::Copy(elements, elementCount, stride), name,
                                                layerId, metersPerCell, globalMetersPerCell);
    // Entered before its sequences are read: when a later read throws, the layer stays here with
    // part of them, and ClearTileRecords reaches it. A repeated name replaces the earlier layer.
    loadedLayers[name] = layer;
    const std::uint32_t sequences = in.Count(kSequenceBytes);
    for (std::uint32_t s = 0; s < sequences; ++s) {
      TileKey key;
      std::uint64_t sequence = 0;
      reader >> key.x >> key.y >> key.level >> sequence;
      layer->tileSequences[key] = sequence;
    }
    in.Check();
  }
}

void LayerManagerAsBuilt::Save(Poco::BinaryWriter& writer)
{
  // Layers still waiting in loadedLayers are not written. The tag is also this manager's key in
  // the registry.
  writer << kFourCC << serverCacheId << std::uint32_t(layers.size());
  for (const auto& [name, base] : layers) {
    const auto& layer = static_cast<const LayerAsBuilt&>(*base);
    const auto& description = layer.cellDescription.description;
    writer << name << layer.metersPerCell << layer.globalMetersPerCell << layer.layerId << description.stride
           << description.elementCount;
    for (std::uint32_t e = 0; e < description.elementCount; ++e) {
      const auto& element = description.elements[e];
      writer << element.type << element.count << element.offset << element.fourcc;
    }
    writer << std::uint32_t(layer.tileSequences.size());
    for (const auto& [key, sequence] : layer.tileSequences)
      writer << key.x << key.y << key.level << sequence;
  }
}

void LayerManagerAsBuilt::ActivateLayers()
{
  // The map is emptied after the loop, so a throw from AddLayer leaves every loaded layer in it.
  for (const auto& [name, layer] : loadedLayers)
    AddLayer(layer);
  loadedLayers.clear();
}

void LayerManagerAsBuilt::TileChanged(std::int32_t surfaceId, std::int32_t tileX, std::int32_t tileY)
{
  Post([this, surfaceId, tileX, tileY] { InvalidateTile(surfaceId, tileX, tileY); });
}

void LayerManagerAsBuilt::InvalidateTile(std::int32_t surfaceId, std::int32_t tileX, std::int32_t tileY)
{
  for (const auto& [name, base] : layers) {
    int level = 0;
    // The levels are searched up to the first id of -1; surfaces are made from level 0 upward, so
    // no later level is expected to have one.
    while (level < Layer::kMaxLevels && base->surfaceIds[level] != -1 && base->surfaceIds[level] != surfaceId)
      ++level;
    // The end test comes first, because surfaceIds has no entry at kMaxLevels.
    if (level == Layer::kMaxLevels || base->surfaceIds[level] != surfaceId)
      continue;
    const std::shared_ptr<LayerAsBuilt> layer = AsBuilt(base);
    // 64 bits keep the products below from overflowing before they are clamped. With an edge of
    // 128, tile 3 covers cells 384 to 511 and touches the server tile at 256; with an edge of 512,
    // tile -1 covers -512 to -1 and touches those at -512 and -256.
    const std::int64_t edge = layer->tileEdge;
    const std::int32_t x0 = ClampInt32(tileX * edge), x1 = ClampInt32((tileX + 1) * edge - 1);
    const std::int32_t y0 = ClampInt32(tileY * edge), y1 = ClampInt32((tileY + 1) * edge - 1);
    // The counters are 64-bit as well: from the last origin below the 32-bit limit, one more step
    // of 256 would overflow an int32 and the loop would not end properly.
    for (std::int64_t y = ServerTileOrigin(y0); y <= y1; y += kServerTileEdge)
      for (std::int64_t x = ServerTileOrigin(x0); x <= x1; x += kServerTileEdge) {
        const TileKey key{std::int32_t(x), std::int32_t(y), level};
        // The record goes even without an updater, so that Save does not list a tile whose cells
        // are gone.
        layer->tileSequences.erase(key);
        if (layer->updater)
          layer->updater->RequeryTile(key, layer);
      }
    // A surface id stands for one level of one layer, so the search ends at the first match.
    return;
  }
}

void LayerManagerAsBuilt::ClearTileRecords()
{
  for (const auto& [name, layer] : layers)
    AsBuilt(layer)->tileSequences.clear();
  // Meta data the store refuses leaves it empty: the layers read from it before the damage come
  // into service holding none of the tiles their sequences name.
  for (const auto& [name, layer] : loadedLayers)
    layer->tileSequences.clear();
}

void LayerManagerAsBuilt::ResetLayer(const std::string& name)
{
  const std::shared_ptr<LayerAsBuilt> layer = FindAsBuiltLayer(name);
  if (!layer)
    return;
  // Taken before the lock and before anything is deleted: if it throws, the layer keeps its
  // surfaces.
  const SurfaceTemplate cells = SurfaceTemplateOf(*layer);
  {
    // Exclusive, because surfaces are deleted; EnsureSurfaces expects the lock to be held already.
    std::unique_lock lock(surfaces.surfacesLock);
    for (int& id : layer->surfaceIds) {
      if (id >= 0)
        surfaces.level1->DeleteSurface(id);
      // A level not re-created names no deleted surface.
      id = -1;
    }
    EnsureSurfaces(*layer, cells);
  }
  // The sequences described cells of the deleted surfaces. They go before the sessions are
  // restarted, so that the new sessions begin with no tile on record. An updater with a retry
  // pending keeps its sessions as they are.
  layer->tileSequences.clear();
  if (layer->updater && !layer->updater->RetryPending()) {
    layer->updater->CloseAllSessions();
    layer->updater->ConnectSessions();
  }
}

void LayerManagerAsBuilt::OnObserverAdded(const std::shared_ptr<Layer>& base, std::uint32_t elementId,
                                          std::uint32_t componentType, bool)
{
  const std::shared_ptr<LayerAsBuilt> layer = AsBuilt(base);
  // OnObserverRemoved uses the same test, so a layer is attached and detached under the same
  // conditions.
  if (SurfaceUpdaterRemote* updater = UpdaterOfObserved(*layer, elementId, componentType))
    updater->AttachLayer(layer);
}

void LayerManagerAsBuilt::OnObserverRemoved(const std::shared_ptr<Layer>& base, std::uint32_t elementId,
                                            std::uint32_t componentType, bool)
{
  const std::shared_ptr<LayerAsBuilt> layer = AsBuilt(base);
  if (SurfaceUpdaterRemote* updater = UpdaterOfObserved(*layer, elementId, componentType))
    updater->DetachLayer(layer);
}

void LayerManagerAsBuilt::SetObserverView(const std::string& name, const std::shared_ptr<SurfaceObserver>& observer,
                                          const ViewMatrix& matrix, const ViewMotion& motion, int mipLevel)
{
  const std::shared_ptr<LayerAsBuilt> layer = FindAsBuiltLayer(name);
  if (!layer)
    throw std::runtime_error("Layer not found");
  if (layer->layerId == 0)
    return;
  layer->SetObserverView(observer, matrix, motion, mipLevel);
  // The base class ignores an observer without an entry, and the lookup keeps such an observer
  // from gaining a tile list. A view the layer refuses leaves the earlier bounds in place, so the
  // list comes out as before.
  auto entry = layer->observers.find(observer);
  if (entry != layer->observers.end()) {
    const LayerObserverState& state = entry->second;
    std::vector<TileKey>& tiles = layer->observerTiles[observer];
    tiles.clear();
    const auto& [x0, y0, x1, y1] = state.bounds;
    // The bounds are cells of the view's own mip level. For x from -10 to 300 the origins are
    // -256, 0 and 256; the tiles at the rim are taken whole.
    for (std::int64_t y = ServerTileOrigin(y0); y <= y1; y += kServerTileEdge)
      for (std::int64_t x = ServerTileOrigin(x0); x <= x1; x += kServerTileEdge)
        tiles.push_back({std::int32_t(x), std::int32_t(y), state.mipLevel});
  }
  // Views set before the queued job runs share that one job.
  QueueUpdate(*layer);
}

void LayerManagerAsBuilt::UpdateLayer(const std::string& name)
{
  const std::shared_ptr<LayerAsBuilt> layer = FindAsBuiltLayer(name);
  if (!layer)
    throw std::runtime_error("Layer not found");
  // Cleared ahead of the early return below; left set, it would stop QueueUpdate from queueing
  // this layer again.
  layer->updatePending = false;
  if (layer->layerId == 0)
    return;
  layer->visibleTiles.clear();
  // Walking observers rather than observerTiles leaves out lists whose observer has no entry. A
  // tile seen by two observers is listed twice.
  for (const auto& [observer, state] : layer->observers) {
    const std::vector<TileKey>& tiles = layer->observerTiles[observer];
    layer->visibleTiles.insert(layer->visibleTiles.end(), tiles.begin(), tiles.end());
  }
  if (layer->updater)
    layer->updater->QueryTiles(layer->visibleTiles, layer);
}

void LayerManagerAsBuilt::PostEnsureLayer(double metersPerCell, const std::string& name,
                                          const OwnedCellDescription::CellElement* elements,
                                          std::uint32_t elementCount, std::uint32_t stride,
                                          double globalMetersPerCell, std::uint32_t layerId)
{
  // Copied on the calling thread, so the caller's array need not outlive the call.
  OwnedCellDescription description = OwnedCellDescription::Copy(elements, elementCount, stride);
  Post([this, name, description, metersPerCell, globalMetersPerCell, layerId] {
    EnsureLayer(name, description, metersPerCell, globalMetersPerCell, layerId);
  });
}

void LayerManagerAsBuilt::PostSetLayerUpdater(const std::string& name,
                                              const std::shared_ptr<SurfaceUpdaterRemote>& updater)
{
  Post([this, name, updater] { SetLayerUpdater(name, updater); });
}

void LayerManagerAsBuilt::EnsureLayer(const std::string& name, const OwnedCellDescription& description,
                                      double metersPerCell, double globalMetersPerCell, std::uint32_t layerId)
{
  const std::shared_ptr<LayerAsBuilt> layer = FindAsBuiltLayer(name);
  // The id is compared first; a layer with another id does not reach KeepOrRemoveLayer. When that
  // returns false, it has already removed the old layer.
  if (layer && layer->layerId == layerId &&
      KeepOrRemoveLayer(layer, description, metersPerCell, globalMetersPerCell))
    return;
  AddLayer(std::make_shared<LayerAsBuilt>(description, name, layerId, metersPerCell, globalMetersPerCell));
}

void LayerManagerAsBuilt::SetLayerUpdater(const std::string& name, const std::shared_ptr<SurfaceUpdaterRemote>& updater)
{
  // An unknown name drops the updater without a word, so this job has to run after the EnsureLayer
  // that makes the layer. A newly made layer starts without an updater.
  if (const std::shared_ptr<LayerAsBuilt> layer = FindAsBuiltLayer(name))
    layer->updater = updater;
}

std::shared_ptr<LayerAsBuilt> LayerManagerAsBuilt::FindAsBuiltLayer(const std::string& name) const
{
  return AsBuilt(FindLayer(name));
}

} // namespace asbuilt_client_view
