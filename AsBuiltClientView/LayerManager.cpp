/*
 * Keeps named layers, their surfaces in the level 1 cache and the observers watching them in step.
 * AddLayer finds or creates one surface per mip level before it publishes the layer; RemoveLayer
 * takes the same things down again. Layer descriptions are also kept in m_layerInfos under
 * m_infoLock, so they can be read without touching layers. The Post methods wrap observer changes
 * as tasks, and each task finds its layer by name when it runs.
 */
#include "AsBuiltClientView/LayerManager.h"

#include "AsBuiltClientView/CellMath.h"
#include "AsBuiltClientView/CodecTable.h"
#include "AsBuiltClientView/SurfaceManager.h"
#include "AsBuiltCore/AffineMatrix.h"
#include "AsBuiltCore/InterleavedRasterInitialize.h"
#include "SurfaceCache/SurfaceCacheL1.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <shared_mutex>
#include <stdexcept>
#include <vector>

namespace asbuilt_client_view {

OwnedCellDescription OwnedCellDescription::Copy(const CellElement* elements, std::uint32_t count,
                                                std::uint32_t stride)
{
  // Checked before allocating, so an oversized count costs no memory.
  if (count > asbuilt_core::InterleavedCellDescription::kMaxElements)
    throw std::runtime_error("too many cell elements");
  std::shared_ptr<CellElement[]> copy(new CellElement[count ? count : 1]);
  std::copy(elements, elements + count, copy.get());
  OwnedCellDescription owned;
  owned.owner = copy;
  // The description holds a plain pointer into the array that owner keeps alive; copies of the
  // result share that array. With no elements the pointer is null, though one unused element is
  // allocated.
  owned.description.elements = count ? copy.get() : nullptr;
  owned.description.elementCount = count;
  owned.description.stride = stride;
  return owned;
}

Layer::Layer(const OwnedCellDescription& description, const std::string& name, double metersPerCell,
             double globalMetersPerCell)
    : name(name), cellDescription(description), metersPerCell(metersPerCell)
{
  // -1 means no surface at that level; RemoveLayer skips such ids.
  surfaceIds.fill(-1);
  SetGlobalMetersPerCell(globalMetersPerCell);
}

void Layer::SetGlobalMetersPerCell(double globalMetersPerCell)
{
  this->globalMetersPerCell = globalMetersPerCell;
  globalLevelOffset = 0;
  // Counts the halvings that bring the layer's cell size near the global one: 0.4 over 0.1 is 4,
  // then 2, then 1, so the offset is 2. The limit of 1.99 still catches a ratio that rounding left
  // just under 2. Ratios below that, and NaN, give 0.
  double ratio = metersPerCell / globalMetersPerCell;
  // Bounded, so that a cell size of zero or one not a number cannot keep this going.
  while (ratio > 1.99 && globalLevelOffset < 31) {
    ratio *= 0.5;
    ++globalLevelOffset;
  }
}

// Stores the view together with the cells it covers. An unknown observer is ignored, and the state
// is written only after all four bounds convert, so a failed conversion leaves the previous view
// whole.
void Layer::SetObserverView(const std::shared_ptr<SurfaceObserver>& observer, const ViewMatrix& matrix,
                            const ViewMotion& motion, int mipLevel)
{
  auto entry = observers.find(observer);
  if (entry == observers.end())
    return;
  // The corners of the view square, -1..1 on both axes at z 0, as four x, y, z triples.
  const double corners[12] = {-1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0};
  double world[12];
  asbuilt_core::Matrix3x4d::Multiply(matrix.data(), corners, world);
  double minX = world[0], maxX = world[0], minY = world[1], maxY = world[1];
  for (int k = 1; k < 4; ++k)
    for (double shift : {0.0, 1.0}) {
      const double x = world[3 * k] + shift * motion[0], y = world[3 * k + 1] + shift * motion[1];
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  const double inv = 1.0 / metersPerCell;
  std::array<std::int32_t, 4> bounds;
  if (!CellOf(minX * inv, bounds[0]) || !CellOf(minY * inv, bounds[1]) || !CellOf(maxX * inv, bounds[2]) ||
      !CellOf(maxY * inv, bounds[3]))
    return;
  if (mipLevel > 0)
    for (auto& bound : bounds)
      bound >>= std::min(mipLevel, 31);
  LayerObserverState& state = entry->second;
  state.matrix = matrix;
  state.motion = motion;
  state.mipLevel = mipLevel;
  state.bounds = bounds;
}

LayerManager::LayerManager(boost::asio::io_context& worker, SurfaceManager& surfaces)
    : surfaces(surfaces), worker(worker)
{
}

// Prepares what every level's surface shares: the bytes of one initial cell and the codec, chosen
// from the element count and the first element's type.
LayerManager::SurfaceTemplate LayerManager::SurfaceTemplateOf(const Layer& layer)
{
  const asbuilt_core::InterleavedCellDescription& description = layer.cellDescription.description;
  // The stride comes from the meta data file or a peer: one of gigabytes would be made and filled
  // here only for the cache to refuse it, as it refuses any cell larger than its tiles.
  {
    // Held for this check only. AddLayer takes the same lock after this call, and one thread must
    // not lock a shared_mutex twice.
    std::shared_lock lock(surfaces.surfacesLock);
    if (!surfaces.level1 || std::int64_t(description.stride) > surfaces.level1->TileBytes())
      throw std::runtime_error("could not create surface cache surface");
  }
  asbuilt_core::InterleavedRasterInitialize plan;
  asbuilt_core::InitializeRaster(description, plan);
  SurfaceTemplate cells;
  // At least one byte, so that data() has storage behind it even for a stride of zero.
  cells.initialCell.resize(std::max<std::uint32_t>(description.stride, 1));
  asbuilt_core::InterleavedRasterInitialize::Apply(plan, cells.initialCell.data(), 1);
  cells.codec =
      CodecForElements(description.elementCount, description.elementCount ? description.elements[0].type : 0);
  return cells;
}

// The caller must hold surfacesLock, as AddLayer does.
void LayerManager::EnsureSurfaces(Layer& layer, const SurfaceTemplate& cells)
{
  surface_cache::SurfaceCacheL1& cache = *surfaces.level1;
  const int levels = std::min(surfaces.mipLevelCount, Layer::kMaxLevels);
  for (int level = 0; level < levels; ++level) {
    // A surface already in the cache under this name and level is reused; only a missing one is
    // created.
    int id = cache.FindSurface(layer.name, level);
    if (id < 0)
      id = cache.CreateSurface(layer.name, level, std::int32_t(layer.cellDescription.description.stride),
                               cells.initialCell.data(), cells.codec);
    if (id < 0)
      throw std::runtime_error("could not create surface cache surface");
    layer.surfaceIds[level] = id;
  }
}

void LayerManager::AddLayer(const std::shared_ptr<Layer>& layer)
{
  const SurfaceTemplate cells = SurfaceTemplateOf(*layer);
  std::shared_lock lock(surfaces.surfacesLock);
  EnsureSurfaces(*layer, cells);
  surface_cache::SurfaceCacheL1::SurfaceDesc level0;
  if (!surfaces.level1->GetSurfaceInfo(layer->surfaceIds[0], level0))
    throw std::runtime_error("mip 0 surface not found");
  layer->tileEdge = level0.tileEdgeSize;
  // Published last, so a throw above leaves both maps as they were. A layer of the same name is
  // replaced.
  layers[layer->name] = layer;
  // Taken while surfacesLock is held; code that needs both must keep this order. RemoveLayer holds
  // them one after the other.
  std::lock_guard info(m_infoLock);
  m_layerInfos[layer->name] = {layer->metersPerCell, layer->cellDescription};
}

LayerManager::LayerInfo LayerManager::GetLayerInfo(const std::string& name)
{
  std::lock_guard info(m_infoLock);
  auto found = m_layerInfos.find(name);
  if (found == m_layerInfos.end())
    throw std::runtime_error("layer not found");
  // Returned by value, so the caller's copy stays usable after the layer is removed.
  return found->second;
}

void LayerManager::GetLayerInfos(std::map<std::string, LayerInfo>& infos)
{
  std::lock_guard info(m_infoLock);
  infos = m_layerInfos;
}

bool LayerManager::KeepOrRemoveLayer(const std::shared_ptr<Layer>& layer,
                                     const OwnedCellDescription& description, double metersPerCell,
                                     double globalMetersPerCell)
{
  // Cell sizes are compared exactly. A new global cell size alone does not cost the layer its
  // surfaces; only its level offset is worked out again.
  if (layer->metersPerCell == metersPerCell &&
      asbuilt_core::InterleavedCellDescription::Equals(layer->cellDescription.description,
                                                       description.description)) {
    layer->SetGlobalMetersPerCell(globalMetersPerCell);
    return true;
  }
  // After false the layer, its surfaces and its observers are gone, and the caller has to add a
  // layer anew.
  RemoveLayer(layer->name);
  return false;
}

void LayerManager::RemoveLayer(const std::string& name)
{
  // This reference keeps the layer alive to the end, which matters because name may be the layer's
  // own string, as when KeepOrRemoveLayer calls.
  std::shared_ptr<Layer> layer = FindLayer(name);
  if (!layer)
    return;
  {
    // The info goes first, so GetLayerInfo stops finding the layer before its surfaces disappear.
    std::lock_guard info(m_infoLock);
    m_layerInfos.erase(name);
  }
  {
    // Deleting needs the lock exclusively, which waits for holders of the shared lock to finish.
    std::unique_lock lock(surfaces.surfacesLock);
    for (int id : layer->surfaceIds)
      if (id >= 0)
        surfaces.level1->DeleteSurface(id);
  }
  for (const auto& [observer, state] : layer->observers)
    OnObserverRemoved(layer, state.elementId, state.componentType, state.flag);
  layers.erase(name);
}

void LayerManager::AddObserver(const std::string& name, const std::shared_ptr<SurfaceObserver>& observer,
                               std::uint32_t elementId, std::uint32_t componentType, bool flag)
{
  std::shared_ptr<Layer> layer = FindLayer(name);
  if (!layer)
    throw std::runtime_error("Layer not found");
  LayerObserverState& state = layer->observers[observer];
  state.elementId = elementId;
  state.componentType = componentType;
  state.flag = flag;
  // Stays -1 until SetObserverView stores the level of a first view.
  state.mipLevel = -1;
  OnObserverAdded(layer, elementId, componentType, flag);
}

// Unlike AddObserver, a missing layer or observer is no error here: a posted removal may run after
// the layer has gone.
void LayerManager::RemoveObserver(const std::string& name, const std::shared_ptr<SurfaceObserver>& observer)
{
  std::shared_ptr<Layer> layer = FindLayer(name);
  if (!layer)
    return;
  auto entry = layer->observers.find(observer);
  if (entry == layer->observers.end())
    return;
  // Copied, because the erase destroys the entry and its values are still needed.
  const LayerObserverState state = entry->second;
  layer->observers.erase(entry);
  OnObserverRemoved(layer, state.elementId, state.componentType, state.flag);
  QueueUpdate(*layer);
}

void LayerManager::PostAddObserver(const std::string& name, const std::shared_ptr<SurfaceObserver>& observer,
                                   std::uint32_t elementId, std::uint32_t componentType, bool flag)
{
  // Captured by value, since the task can run after the caller's arguments are gone; the shared
  // pointer keeps the observer alive until then.
  Post([this, name, observer, elementId, componentType, flag] {
    AddObserver(name, observer, elementId, componentType, flag);
  });
}

void LayerManager::PostSetObserverView(const std::string& name,
                                       const std::shared_ptr<SurfaceObserver>& observer,
                                       const ViewMatrix& matrix, const ViewMotion& motion, int mipLevel)
{
  Post([this, name, observer, matrix, motion, mipLevel] {
    SetObserverView(name, observer, matrix, motion, mipLevel);
  });
}

void LayerManager::PostRemoveObserver(const std::string& name,
                                      const std::shared_ptr<SurfaceObserver>& observer)
{
  Post([this, name, observer] { RemoveObserver(name, observer); });
}

std::shared_ptr<Layer> LayerManager::FindLayer(const std::string& name) const
{
  auto found = layers.find(name);
  return found == layers.end() ? nullptr : found->second;
}

// Folds repeated requests into one: while updatePending is set, further calls post nothing.
void LayerManager::QueueUpdate(Layer& layer)
{
  if (layer.updatePending)
    return;
  layer.updatePending = true;
  // Carries the name and not the Layer reference, which could dangle if the layer is removed
  // before the task runs.
  Post([this, name = layer.name] { UpdateLayer(name); });
}

} // namespace asbuilt_client_view
