#include "SurfaceCache/Log.h"
#include "SurfaceCache/SurfaceCacheL1.h"
#include "SurfaceCache/SurfaceCacheL1Parts.h"

#define L1_LOG(prio, ...)                                                                                    \
  VELMORA_LOG(L1Logger(), Poco::Message::PRIO_##prio, "SurfaceCache/SurfaceCacheL1", __VA_ARGS__)

namespace surface_cache {

SurfaceCacheL1::LockRect::LockRect(SurfaceCacheL1& cache, Surface& surface, std::int32_t x, std::int32_t y,
                                   std::int32_t width, std::int32_t height, bool write)
    : cache(cache), surface(&surface), x0(x), y0(y), x1(std::int32_t(std::int64_t(x) + width - 1)),
      y1(std::int32_t(std::int64_t(y) + height - 1)), write(write)
{
  const std::int32_t edge = surface.info.tileEdgeSize;
  tx0 = std::int32_t(FloorDiv(x0, edge));
  ty0 = std::int32_t(FloorDiv(y0, edge));
  tx1 = std::int32_t(FloorDiv(x1, edge));
  ty1 = std::int32_t(FloorDiv(y1, edge));
  tileCount = (std::int64_t(tx1) - tx0 + 1) * (std::int64_t(ty1) - ty0 + 1);
}

SurfaceCacheL1::LockRect::~LockRect()
{
  for (auto& [position, held] : tiles) {
    held.second->Release();
    --held.first->refs;
  }
}

bool SurfaceCacheL1::LockRect::Intersects(const LockRect& other) const
{
  return x1 >= other.x0 && y1 >= other.y0 && other.x1 >= x0 && other.y1 >= y0;
}

bool SurfaceCacheL1::Surface::CanGrant(const LockRect& lock) const
{
  for (const LockRect* other : slots)
    if (other && other != &lock && other->granted && other->Intersects(lock) && (other->write || lock.write))
      return false;
  return true;
}

bool SurfaceCacheL1::LockRect::Release()
{
  std::lock_guard guard(surface->mutex);
  if (slot < 0 || std::size_t(slot) >= surface->slots.size() || surface->slots[slot] != this) {
    L1_LOG(ERROR, "invalid lock rect");
    return false;
  }
  surface->slots[slot] = nullptr;
  for (LockRect* other : surface->slots)
    if (other && other->Intersects(*this) && !other->granted && surface->CanGrant(*other)) {
      other->granted = true;
      other->signal->Set();
    }
  delete this;
  return true;
}

SurfaceCacheL1::Lock* SurfaceCacheL1::LockRegion(std::int32_t surfaceId, std::int32_t flags, std::int32_t x,
                                                 std::int32_t y, std::int32_t width, std::int32_t height)
{
  const bool wait = flags & kLockWait;
  LockRect* lock = nullptr;
  {
    std::shared_lock surfaces(m_surfaceListLock);
    Surface* surface = SurfaceAt(surfaceId);
    if (!surface) {
      L1_LOG(ERROR, "invalid surface");
      return nullptr;
    }
    // An empty rectangle, or one whose far corner leaves the cell coordinates, locks nothing.
    if (width <= 0 || height <= 0 || std::int64_t(x) + width - 1 > INT32_MAX ||
        std::int64_t(y) + height - 1 > INT32_MAX) {
      L1_LOG(ERROR, "invalid lock rect");
      return nullptr;
    }
    auto candidate = std::make_unique<LockRect>(*this, *surface, x, y, width, height, flags & kLockWrite);
    if (candidate->tileCount > m_maxTiles) {
      L1_LOG(ERROR, "lock of %d tiles is too big for L1 cache of %d max tiles.",
             int(std::min<std::int64_t>(candidate->tileCount, INT32_MAX)), m_maxTiles);
      return nullptr;
    }
    std::lock_guard guard(surface->mutex);
    candidate->granted = surface->CanGrant(*candidate);
    Count(candidate->granted ? kGrantedAtOnce : kConflicts);
    if (candidate->granted || wait) {
      // The signal first: a pool that has none throws before the lock is stored anywhere.
      if (!candidate->granted)
        candidate->signal = AcquireSignal();
      auto free = std::find(surface->slots.begin(), surface->slots.end(), nullptr);
      if (free == surface->slots.end())
        free = surface->slots.insert(free, nullptr);
      *free = candidate.get();
      candidate->slot = std::int32_t(free - surface->slots.begin());
      lock = candidate.release();
    }
  }
  if (!lock)
    return nullptr;
  bool waited = false;
  if (lock->signal) {
    lock->signal->Wait();
    ReleaseSignal(lock->signal);
    waited = true;
  }
  for (std::int32_t tx = lock->tx0; tx <= lock->tx1; ++tx)
    for (std::int32_t ty = lock->ty0; ty <= lock->ty1; ++ty)
      lock->todo.emplace_back(tx, ty);

  try {
    if (!AcquireLockTiles(lock, wait, waited))
      return nullptr;
  } catch (...) {
    // No signal left in the pool: the lock is given up whole, holding nothing.
    lock->Release();
    throw;
  }
  Count(waited ? kWaited : kNotWaited);
  return lock;
}

bool SurfaceCacheL1::AcquireLockTiles(LockRect* lock, bool wait, bool& waited)
{
  bool ready = false;
  {
    std::lock_guard tileLock(m_tileLock);
    if (m_spaceWaiters.empty() && AcquireTiles(*lock)) {
      ready = LockReady(*lock);
    } else if (wait) {
      lock->signal = AcquireSignal();
      m_spaceWaiters.push_back(lock);
    }
  }
  if (lock->signal) {
    L1Flush();
    lock->signal->Wait();
    ReleaseSignal(lock->signal);
    waited = true;
  }
  if (!wait) {
    if (!lock->todo.empty() || !ready) {
      lock->Release();
      return false;
    }
    return true;
  }
  if (ready)
    return true;
  {
    std::lock_guard tileLock(m_tileLock);
    bool fetching = false;
    for (auto& [position, held] : lock->tiles)
      fetching = fetching || held.first->state == Tile::kFetching;
    if (!fetching)
      return true;
    lock->signal = AcquireSignal();
    for (auto& [position, held] : lock->tiles)
      if (held.first->state == Tile::kFetching) {
        held.first->waiters.push_back(lock);
        ++lock->pending;
      }
  }
  lock->signal->Wait();
  ReleaseSignal(lock->signal);
  waited = true;
  return true;
}

bool SurfaceCacheL1::Unlock(Lock* lock)
{
  bool released = static_cast<LockRect*>(lock)->Release();
  L1Flush();
  return released;
}

SurfaceCacheL1::TileBuffer* SurfaceCacheL1::LockRect::TileOf(std::int32_t cellX, std::int32_t cellY,
                                                             Tile** tile)
{
  const std::int32_t edge = surface->info.tileEdgeSize;
  auto tx = std::int32_t(FloorDiv(cellX, edge));
  auto ty = std::int32_t(FloorDiv(cellY, edge));
  if (tx < tx0 || tx > tx1 || ty < ty0 || ty > ty1) {
    L1_LOG(ERROR, "invalid tile for lock");
    return nullptr;
  }
  auto found = tiles.find({tx, ty});
  if (found == tiles.end()) {
    L1_LOG(ERROR, "invalid tile for handle");
    return nullptr;
  }
  *tile = found->second.first;
  return found->second.second;
}

bool SurfaceCacheL1::LockRect::GetTileForWrite(std::int32_t cellX, std::int32_t cellY, unsigned char** out)
{
  const std::int32_t edge = surface->info.tileEdgeSize;
  auto tx = FloorDiv(cellX, edge), ty = FloorDiv(cellY, edge);
  if (tx < tx0 || tx > tx1 || ty < ty0 || ty > ty1) {
    L1_LOG(ERROR, "invalid tile for lock");
    return false;
  }
  if (!write) {
    L1_LOG(ERROR, "not a write lock");
    return false;
  }
  Tile* tile = nullptr;
  TileBuffer* buffer = TileOf(cellX, cellY, &tile);
  if (!buffer)
    return false;
  {
    std::lock_guard tileLock(cache.m_tileLock);
    tile->dirty = true;
  }
  *out = buffer->data.get();
  return true;
}

bool SurfaceCacheL1::LockRect::GetTileForRead(std::int32_t cellX, std::int32_t cellY,
                                              const unsigned char** out)
{
  Tile* tile = nullptr;
  TileBuffer* buffer = TileOf(cellX, cellY, &tile);
  if (!buffer)
    return false;
  *out = buffer->data.get();
  return true;
}

template <typename Copy> bool SurfaceCacheL1::LockRect::ForEachTilePart(const CellRect& rect, Copy copy)
{
  const std::int32_t edge = surface->info.tileEdgeSize;
  for (std::int32_t tx = tx0; tx <= tx1; ++tx)
    for (std::int32_t ty = ty0; ty <= ty1; ++ty) {
      auto found = tiles.find({tx, ty});
      if (found == tiles.end()) {
        L1_LOG(ERROR, "invalid tile for handle");
        return false;
      }
      const std::int64_t cx = std::int64_t(tx) * edge, cy = std::int64_t(ty) * edge;
      CellRect tileCells{std::int32_t(std::max<std::int64_t>(cx, INT32_MIN)),
                         std::int32_t(std::max<std::int64_t>(cy, INT32_MIN)),
                         std::int32_t(std::min<std::int64_t>(cx + edge - 1, INT32_MAX)),
                         std::int32_t(std::min<std::int64_t>(cy + edge - 1, INT32_MAX))};
      CellRect part;
      if (IntersectCellRects(tileCells, rect, part))
        copy(*found->second.first, *found->second.second, part, std::int32_t(cx), std::int32_t(cy));
    }
  return true;
}

namespace {

// The copy rectangle must lie in the lock's cells and in the caller's raster.
bool CopyRectValid(const CellRect& lockCells, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height, std::int32_t rasterX, std::int32_t rasterY, std::int32_t rasterWidth,
                   std::int32_t rasterHeight, CellRect& rect)
{
  if (width <= 0 || height <= 0 || rasterWidth <= 0 || rasterHeight <= 0)
    return false;
  const std::int64_t x1 = std::int64_t(x) + width - 1, y1 = std::int64_t(y) + height - 1;
  const std::int64_t rx1 = std::int64_t(rasterX) + rasterWidth - 1,
                     ry1 = std::int64_t(rasterY) + rasterHeight - 1;
  if (x1 > lockCells.x1 || y1 > lockCells.y1 || x < lockCells.x0 || y < lockCells.y0)
    return false;
  if (x < rasterX || y < rasterY || x1 > rx1 || y1 > ry1)
    return false;
  rect = {x, y, std::int32_t(x1), std::int32_t(y1)};
  return true;
}

} // namespace

bool SurfaceCacheL1::LockRect::WriteRect(std::int32_t x, std::int32_t y, std::int32_t width,
                                         std::int32_t height, std::int32_t srcX, std::int32_t srcY,
                                         std::int32_t srcWidth, std::int32_t srcHeight,
                                         const unsigned char* src)
{
  if (!write) {
    L1_LOG(ERROR, "not a write lock");
    return false;
  }
  CellRect rect;
  if (!CopyRectValid(Cells(), x, y, width, height, srcX, srcY, srcWidth, srcHeight, rect)) {
    L1_LOG(ERROR, "invalid copy rect");
    return false;
  }
  const std::int32_t edge = surface->info.tileEdgeSize, bytes = surface->info.bytesPerElem;
  return ForEachTilePart(
      rect, [&](Tile& tile, TileBuffer& buffer, const CellRect& part, std::int32_t cx, std::int32_t cy) {
        CopyCellBlock(part, buffer.data.get(), cx, cy, edge, src, srcX, srcY, srcWidth, bytes);
        std::lock_guard tileLock(cache.m_tileLock);
        tile.dirty = true;
      });
}

bool SurfaceCacheL1::LockRect::ReadRect(std::int32_t x, std::int32_t y, std::int32_t width,
                                        std::int32_t height, std::int32_t dstX, std::int32_t dstY,
                                        std::int32_t dstWidth, std::int32_t dstHeight, unsigned char* dst)
{
  CellRect rect;
  if (!CopyRectValid(Cells(), x, y, width, height, dstX, dstY, dstWidth, dstHeight, rect)) {
    L1_LOG(ERROR, "invalid copy rect");
    return false;
  }
  const std::int32_t edge = surface->info.tileEdgeSize, bytes = surface->info.bytesPerElem;
  return ForEachTilePart(
      rect, [&](Tile&, TileBuffer& buffer, const CellRect& part, std::int32_t cx, std::int32_t cy) {
        CopyCellBlock(part, dst, dstX, dstY, dstWidth, buffer.data.get(), cx, cy, edge, bytes);
      });
}

} // namespace surface_cache
