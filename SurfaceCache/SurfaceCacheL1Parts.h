// The inner parts of the level-1 cache, shared by the cache and its locks: wait signals, tile
// buffers and tiles, surfaces and rectangle locks.
#pragma once

#include "SurfaceCache/CellRects.h"
#include "SurfaceCache/SurfaceCacheL1.h"
#include "SurfaceCache/SurfaceCacheL2.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace surface_cache {

// The cache's statistics counters.
enum L1Counter { kGrantedAtOnce, kConflicts, kHits, kMisses, kWaited, kNotWaited };

// An auto-reset event: Wait blocks until Set, then clears it; a Set before the Wait is kept.
class SurfaceCacheL1::Signal {
public:
  void Wait()
  {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_flag; });
    m_flag = false;
  }
  void Set()
  {
    std::lock_guard lock(m_mutex);
    m_flag = true;
    m_changed.notify_one();
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_flag = false;
};

// The bytes of one tile, shared between the tile, locks and write jobs by an atomic count.
class SurfaceCacheL1::TileBuffer {
public:
  explicit TileBuffer(std::int32_t bytes) : data(new unsigned char[std::size_t(bytes)]()), size(bytes) {}
  TileBuffer(const TileBuffer&) = delete;
  TileBuffer& operator=(const TileBuffer&) = delete;

  void AddRef() { refs.fetch_add(1, std::memory_order_relaxed); }
  void Release()
  {
    if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete this;
  }

  std::unique_ptr<unsigned char[]> data;
  std::int32_t size;
  std::atomic<std::int32_t> refs{1};
  // A write-behind of this buffer is in flight (changed under the tile lock).
  bool writing = false;
};

class SurfaceCacheL1::Tile : public ListLink<Tile> {
public:
  enum State : std::int32_t { kFetching = 0, kLoaded = 1, kWriting = 2 };

  Tile(const TileKey& key, TileBuffer* buffer) : key(key), buffer(buffer) {}
  ~Tile() override
  {
    if (buffer)
      buffer->Release();
  }

  TileKey key;
  TileBuffer* buffer;
  std::int32_t state = kFetching;
  bool dirty = false;
  // One per lock holding the tile and one per queued job naming it; a referenced tile stays.
  std::atomic<std::int32_t> refs{0};
  std::vector<LockRect*> waiters;
};

class SurfaceCacheL1::Surface {
public:
  SurfaceInfo info;
  std::vector<LockRect*> slots;
  std::mutex mutex;

  // False when a granted lock of the surface overlaps lock's cells and either is a write lock.
  bool CanGrant(const LockRect& lock) const;
};

class SurfaceCacheL1::LockRect : public SurfaceCacheL1::Lock {
public:
  LockRect(SurfaceCacheL1& cache, Surface& surface, std::int32_t x, std::int32_t y, std::int32_t width,
           std::int32_t height, bool write);
  ~LockRect() override;

  bool GetTileForWrite(std::int32_t cellX, std::int32_t cellY, unsigned char** tile) override;
  bool GetTileForRead(std::int32_t cellX, std::int32_t cellY, const unsigned char** tile) override;
  bool WriteRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t srcX,
                 std::int32_t srcY, std::int32_t srcWidth, std::int32_t srcHeight,
                 const unsigned char* src) override;
  bool ReadRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t dstX,
                std::int32_t dstY, std::int32_t dstWidth, std::int32_t dstHeight,
                unsigned char* dst) override;

  // Frees the lock's slot, grants the overlapping waiters that can now go, and deletes the lock.
  // False (and nothing done) when the slot does not hold this lock.
  bool Release();
  bool Intersects(const LockRect& other) const;
  CellRect Cells() const { return {x0, y0, x1, y1}; }

  SurfaceCacheL1& cache;
  Surface* surface;
  std::int32_t x0, y0, x1, y1;
  std::int32_t tx0, ty0, tx1, ty1;
  std::int32_t slot = -1;
  std::int64_t tileCount;
  std::vector<std::pair<std::int32_t, std::int32_t>> todo;
  std::map<std::pair<std::int32_t, std::int32_t>, std::pair<Tile*, TileBuffer*>> tiles;
  std::int32_t pending = 0;
  Signal* signal = nullptr;
  bool granted = false;
  bool write;

private:
  // The tile buffer holding the cell, or null after logging why.
  TileBuffer* TileOf(std::int32_t cellX, std::int32_t cellY, Tile** tile);
  // Walks the lock's tiles in order and hands each part of rect to copy; false at a missing tile.
  template <typename Copy> bool ForEachTilePart(const CellRect& rect, Copy copy);
};

} // namespace surface_cache
