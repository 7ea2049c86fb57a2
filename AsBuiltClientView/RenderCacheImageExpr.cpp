/*
 * Supplies image expressions with cells from a layer of the surface cache. Prepare binds a leaf to
 * its layer manager, registers the observer and records the surface ids by mip level. SetView then
 * fixes the level, LockSources locks the matching area for one block and stores the lock in the
 * evaluation instance, and Evaluate reads through that lock. The calls have to come in this order,
 * because the later ones use fields and slots that the earlier ones fill.
 */
#include "AsBuiltClientView/RenderCacheImageExpr.h"

#include "AsBuiltClientView/CellMath.h"
#include "AsBuiltClientView/SurfaceManager.h"
#include "AsBuiltCore/Json.h"
#include "SurfaceCache/SurfaceCacheL1.h"

#include <json/value.h>

#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>

namespace asbuilt_client_view {

using asbuilt_core::image_expr::EvaluationInstance;
using asbuilt_core::image_expr::ImageRect;
using asbuilt_core::image_expr::ImageRegion;
using asbuilt_core::image_expr::RasterRef;

namespace {

surface_cache::SurfaceCacheL1::Lock* CacheLock(void* lock)
{
  return static_cast<surface_cache::SurfaceCacheL1::Lock*>(lock);
}

// A world coordinate in cells of level 0, rounded to nearest (ties to even), then at level.
std::int32_t CellAtLevel(double meters, double cellsPerMeter, int level)
{
  // The first clamp keeps llrint within 64 bits, the second brings the cell into 32. The shift
  // then rounds down to the coarser cell: 10.3 m at 4 cells per meter is cell 41, and cell 10 at
  // level 2.
  return ClampInt32(std::llrint(std::clamp(meters * cellsPerMeter, -4e18, 4e18))) >> level;
}

} // namespace

LayerManager* FindLayerManager(std::uint32_t layerType, SurfaceManager& surfaces)
{
  auto found = surfaces.layerManagers.find(layerType);
  return found == surfaces.layerManagers.end() ? nullptr : found->second;
}

RenderCacheImageExprSCSurface::SourceRasterLockSurface::SourceRasterLockSurface(SurfaceManager& surfaces,
                                                                                std::int32_t surfaceId,
                                                                                std::int32_t x, std::int32_t y,
                                                                                std::int32_t width,
                                                                                std::int32_t height)
    : surfaces(surfaces)
{
  // Taken by hand because it must last as long as this object. The destructor does not run when
  // the constructor throws, so the failure path below releases it itself.
  surfaces.surfacesLock.lock_shared();
  lock = surfaces.level1 ? surfaces.level1->LockRegion(surfaceId, surface_cache::SurfaceCacheL1::kLockWait, x, y,
                                                      width, height)
                         : nullptr;
  if (!lock) {
    surfaces.surfacesLock.unlock_shared();
    throw std::runtime_error("could not lock tile memory");
  }
}

RenderCacheImageExprSCSurface::SourceRasterLockSurface::~SourceRasterLockSurface()
{
  // Reverse of the order of locking: level1 is still used here, so surfacesLock has to be held
  // until the tiles are released.
  surfaces.level1->Unlock(CacheLock(lock));
  surfaces.surfacesLock.unlock_shared();
}

RenderCacheImageExprSCSurface::RenderCacheImageExprSCSurface(std::uint32_t layerType, std::string layerName,
                                                             std::uint32_t function, std::uint32_t componentType,
                                                             double metersPerCell)
    : layerType(layerType), layerName(std::move(layerName)), function(function), componentType(componentType),
      metersPerCell(metersPerCell)
{
  surfaceIds.fill(-1);
}

RenderCacheImageExprSCSurface::~RenderCacheImageExprSCSurface()
{
  // A leaf whose Prepare failed before registering has nothing to remove.
  if (layerManager && registered)
    layerManager->PostRemoveObserver(layerName, observer);
}

// Reads the members both leaf types share. The layer type is not among them: it is left to the
// Leaf class, whose constructor is not given one.
template <typename Leaf>
asbuilt_core::Ptr<asbuilt_core::image_expr::ImageExpr> RenderCacheImageExprSCSurface::CreateLeaf(
    const Json::Value& object)
{
  std::string name = asbuilt_core::JsonGetString(object, "layerName");
  const std::uint32_t function = asbuilt_core::JsonGetFunctionFourCC(object);
  const std::uint32_t type = asbuilt_core::ComponentTypeFromName(asbuilt_core::JsonGetString(object, "componentType"));
  const double metersPerCell = asbuilt_core::JsonGetReal(object, "metersPerCell");
  return asbuilt_core::Ptr<ImageExpr>(new Leaf(std::move(name), function, type, metersPerCell));
}

asbuilt_core::Ptr<asbuilt_core::image_expr::ImageExpr> RenderCacheImageExprSCSurfaceAsBuilt::Create(
    const Json::Value& object, asbuilt_core::image_expr::ImageExprFactory&)
{
  return CreateLeaf<RenderCacheImageExprSCSurfaceAsBuilt>(object);
}

asbuilt_core::Ptr<asbuilt_core::image_expr::ImageExpr> RenderCacheImageExprSCSurfaceTin::Create(
    const Json::Value& object, asbuilt_core::image_expr::ImageExprFactory&)
{
  return CreateLeaf<RenderCacheImageExprSCSurfaceTin>(object);
}

// Binds the leaf to its layer or throws. The observer is registered before the later checks, and
// registered is set at once, so that the destructor undoes the registration if one of them fails.
bool RenderCacheImageExprSCSurface::Prepare(RCExprContext& context, int& sourceCount)
{
  ImageExpr::Prepare(context, sourceCount);
  observer = context.renderCache;
  surfaceManager = context.surfaceManager;
  layerManager = surfaceManager ? FindLayerManager(layerType, *surfaceManager) : nullptr;
  if (!layerManager)
    throw std::runtime_error("No layer manager exists for ID: " + std::to_string(layerType));
  layerInfo = layerManager->GetLayerInfo(layerName);
  layerManager->PostAddObserver(layerName, observer, function, componentType, context.observerFlag);
  registered = true;

  const asbuilt_core::InterleavedCellDescription& cells = layerInfo.cellDescription.description;
  const CellElement* element = nullptr;
  // Stops at the first element that matches both function and component type; a match on one alone
  // is not enough.
  for (std::uint32_t i = 0; i < cells.elementCount && !element; ++i)
    if (cells.elements[i].fourcc == function && cells.elements[i].type == componentType)
      element = &cells.elements[i];
  if (!element)
    throw std::runtime_error("cell element not found");
  // Uses the stride of the layer's whole interleaved cell, so that Evaluate can hand out tile
  // memory without repacking it.
  SetLayout(element, 1, cells.stride);

  if (sourceCount >= asbuilt_core::image_expr::EvaluationInstance::kMaxSources)
    throw std::runtime_error("source raster lock count exceeded");
  // Numbers the leaves across the tree: the first gets slot 0, the next slot 1, so their locks do
  // not overwrite each other in an instance.
  lockSlot = sourceCount++;

  {
    std::shared_lock lock(surfaceManager->surfacesLock);
    // The table holds kMaxMipLevels levels; the surface managers of this program have no more.
    mipLevelCount = std::min(surfaceManager->mipLevelCount, kMaxMipLevels);
    for (int level = 0; level < mipLevelCount; ++level) {
      surfaceIds[std::size_t(level)] = surfaceManager->level1 ? surfaceManager->level1->FindSurface(layerName, level) : -1;
      if (surfaceIds[std::size_t(level)] < 0)
        throw std::runtime_error("could not find surface cache surface");
    }
    surface_cache::SurfaceCacheL1::SurfaceDesc desc;
    if (mipLevelCount == 0 || !surfaceManager->level1->GetSurfaceInfo(surfaceIds[0], desc))
      throw std::runtime_error("couldn't get surface info");
    tileEdge = desc.tileEdgeSize;
    tilePitch = desc.tileEdgeSize * desc.bytesPerElem;
  }

  mipOffset = 0;
  // Levels between this leaf's cells and the coarsest leaf's. With 0.25 m here and 1 m there, the
  // ratio 4 gives an offset of 2, so view mip 0 reads this layer at level 2, where its cells are
  // also 1 m.
  double ratio = context.maxMetersPerCell / metersPerCell;
  // Bounded: a ratio that is not finite would otherwise halve for ever.
  while (ratio > 1.99 && mipOffset < 64) {
    ratio /= 2;
    ++mipOffset;
  }
  return true;
}

void RenderCacheImageExprSCSurface::SetView(const ViewMatrix& matrix, const ViewMotion& motion, int mip)
{
  // Kept for LockSources. The layer manager is told the layer's own level, which is the view's mip
  // plus this leaf's offset.
  viewMip = mip;
  if (layerManager)
    layerManager->PostSetObserverView(layerName, observer, matrix, motion, viewMip + mipOffset);
}

void RenderCacheImageExprSCSurface::LockSources(RCExprContext&, const ImageRegion& region, EvaluationInstance& instance)
{
  const int level = mipOffset + viewMip;
  if (level >= mipLevelCount || level < 0)
    throw std::runtime_error(
        "mip level not supported. RenderCache should not have selected a viewMip that is >= maxMipLevels - mipOffset");
  // Converts the block from meters to this layer's cells. With 0.25 m cells at level 2, an edge of
  // 256 m is 1024 cells at level 0 and 256 after the shift, the same count as in the block.
  const double s = 1.0 / metersPerCell;
  const std::int32_t x = CellAtLevel(region.x, s, level);
  const std::int32_t y = CellAtLevel(region.y, s, level);
  const std::int32_t edge = CellAtLevel(region.edge, s, level);
  instance.slots[std::size_t(lockSlot)] =
      new SourceRasterLockSurface(*surfaceManager, surfaceIds[std::size_t(level)], x, y, edge, edge);
}

// Gives the cells without copying when the rectangle lies in one tile, and otherwise copies them
// into destination. Callers must therefore read from result, with its own pitch, and only while
// the instance holds the lock.
void RenderCacheImageExprSCSurface::Evaluate(const ImageRegion& region, EvaluationInstance& instance,
                                             const ImageRect& rect, const RasterRef& destination, RasterRef& result)
{
  auto* held = static_cast<SourceRasterLockSurface*>(instance.slots[std::size_t(lockSlot)].get());
  if (!held)
    throw std::runtime_error("could not get tile memory for read");
  auto* lock = CacheLock(held->lock);
  const std::int32_t x0 = region.cellX + rect.x, y0 = region.cellY + rect.y;
  // Corner of the tile that holds the first cell. FloorDiv keeps this right for negative cells:
  // with a tile edge of 128, cell -5 belongs to the tile at -128, at offset 123.
  const std::int32_t tx = FloorDiv(x0, tileEdge) * tileEdge, ty = FloorDiv(y0, tileEdge) * tileEdge;
  const std::uint32_t stride = layout.stride;
  if (std::int64_t(x0) + rect.width <= std::int64_t(tx) + tileEdge &&
      std::int64_t(y0) + rect.height <= std::int64_t(ty) + tileEdge) {
    const unsigned char* tile = nullptr;
    if (!lock->GetTileForRead(tx, ty, &tile) || !tile)
      throw std::runtime_error("could not get tile memory for read");
    result.pitch = tilePitch;
    // The const is dropped only to fit RasterRef; writing through this pointer would change the
    // cached tile itself.
    result.data = const_cast<unsigned char*>(tile) + std::ptrdiff_t(x0 - tx) * stride +
                  std::ptrdiff_t(y0 - ty) * tilePitch;
    return;
  }
  // Across tiles the cells are copied, at the destination's own row pitch.
  bool copied = true;
  // ReadRect takes no pitch, so one call is enough only when destination rows follow each other
  // without a gap. In a wider raster, such as the ring, each row is read on its own.
  if (destination.pitch == std::int32_t(rect.width * stride))
    copied = lock->ReadRect(x0, y0, rect.width, rect.height, x0, y0, rect.width, rect.height, destination.data);
  else
    for (std::int32_t row = 0; row < rect.height && copied; ++row)
      copied = lock->ReadRect(x0, y0 + row, rect.width, 1, x0, y0 + row, rect.width, 1,
                              destination.data + std::ptrdiff_t(row) * destination.pitch);
  if (!copied)
    throw std::runtime_error("could not get tile memory for read");
  result = destination;
}

} // namespace asbuilt_client_view
