// The in-memory first level of the surface cache: surfaces cut into square tiles, at most a fixed
// number of them resident, handed out under rectangle locks, fetched from the level-2 store and
// written back to it by one worker thread (write-behind when memory runs short, before a commit
// and at commit), evicted least recently used first.
#pragma once

#include "SurfaceCache/ListLink.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

namespace surface_cache {

class SurfaceCacheL2;
struct SurfaceInfo;

class SurfaceCacheL1 {
public:
  // Access to the cells of a locked rectangle. Cells are row-major, bytesPerElem bytes each.
  class Lock {
  public:
    // The first byte of the buffer of the tile that holds the cell; write locks only; marks the
    // tile dirty.
    virtual bool GetTileForWrite(std::int32_t cellX, std::int32_t cellY, unsigned char** tile) = 0;
    virtual bool GetTileForRead(std::int32_t cellX, std::int32_t cellY, const unsigned char** tile) = 0;
    // Copies the destination rectangle (x, y, width, height) from a raster whose first cell is
    // (srcX, srcY) and which is srcWidth x srcHeight cells.
    virtual bool WriteRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                           std::int32_t srcX, std::int32_t srcY, std::int32_t srcWidth,
                           std::int32_t srcHeight, const unsigned char* src) = 0;
    virtual bool ReadRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                          std::int32_t dstX, std::int32_t dstY, std::int32_t dstWidth, std::int32_t dstHeight,
                          unsigned char* dst) = 0;
    virtual ~Lock() = default;
  };

  enum LockFlags : std::int32_t { kLockWrite = 1, kLockWait = 2 };

  struct SurfaceDesc {
    std::int32_t surfaceId = -1;
    const char* name = nullptr;
    std::int32_t level = 0;
    std::int32_t tileEdgeSize = 0;
    std::int32_t bytesPerElem = 0;
    std::int32_t tileBytes = 0;
    const unsigned char* defaultElem = nullptr;
    std::uint32_t codecFourCC = 0;
  };

  struct Statistics {
    std::int32_t grantedAtOnce = 0;
    std::int32_t conflicts = 0;
    std::int32_t hits = 0;
    std::int32_t misses = 0;
    std::int32_t waited = 0;
    std::int32_t notWaited = 0;
  };

  // Surface ids lie below this: a store holding another is not attached, and a cache with every
  // id in use creates no further surface.
  static constexpr std::int32_t kMaxSurfaceId = 1 << 16;

  SurfaceCacheL1(std::int32_t signalCount, std::int32_t maxTiles, std::int32_t flushThreshold,
                 std::int32_t flushTarget, std::int32_t writeBehindLimit);
  SurfaceCacheL1(const SurfaceCacheL1&) = delete;
  SurfaceCacheL1& operator=(const SurfaceCacheL1&) = delete;
  virtual ~SurfaceCacheL1();

  bool AttachL2(SurfaceCacheL2* store);
  // Stops the worker after every job queued before; throws while a lock is still held.
  bool DetachL2();
  // Body of the worker thread; returns when it takes the stop entry.
  void RunL2Jobs();

  std::int32_t CreateSurface(const std::string& name, std::int32_t level, std::int32_t bytesPerElem,
                             const void* defaultElem, std::uint32_t codecFourCC);
  bool DeleteSurface(std::int32_t surfaceId);
  std::int32_t FindSurface(const std::string& name, std::int32_t level);
  bool GetSurfaceInfo(std::int32_t surfaceId, SurfaceDesc& desc);
  // Bytes of every tile of the attached store (0 without one): no surface has larger cells.
  std::int32_t TileBytes();

  // flags: kLockWrite, kLockWait. Null for a bad surface, a rectangle of more tiles than the cache
  // holds, or, without waiting, a conflict or tiles not loaded yet.
  Lock* LockRegion(std::int32_t surfaceId, std::int32_t flags, std::int32_t x, std::int32_t y,
                   std::int32_t width, std::int32_t height);
  // Releases the lock (it must not be used afterwards) and flushes.
  bool Unlock(Lock* lock);

  // The callback runs with the tile lock held, on this thread or on the worker.
  void PreCommitFlush(std::function<void()> callback, std::int32_t passes);
  // Returns once every dirty tile is written and the store committed (evicted down to limit
  // bytes first when limit is not 0).
  void Commit(std::uint64_t limit);
  void L1Flush();

  Statistics GetStatistics() const;
  std::int32_t ResidentTiles() const;

  struct TileKey {
    std::int32_t surfaceId, x, y;
    auto operator<=>(const TileKey&) const = default;
  };

private:
  class Signal;
  class TileBuffer;
  class Tile;
  class Surface;
  class LockRect;
  class L2Job;
  class L2JobFetch;
  class L2JobWriteBehind;
  class L2JobCommitWrite;
  class L2JobFlush;
  class L2JobPreCommitFlush;
  class L2JobCommit;
  class L2JobCreateSurface;
  class L2JobDeleteSurface;

  bool AcquireTiles(LockRect& lock);
  // Acquires the tiles of a granted lock and waits for room and fetches as the flags ask; false
  // (the lock released) when a lock that does not wait is not ready.
  bool AcquireLockTiles(LockRect* lock, bool wait, bool& waited);
  void QueueJob(L2Job* job);
  // After a failed commit: a commit the store undid took with it the surfaces made since the one
  // before, which this cache still holds and writes tiles to, and brought back those deleted since;
  // the store is given the surfaces this cache holds again.
  void RestoreLostSurfaces(SurfaceCacheL2& store);
  // Deletes from the store a surface it refused to delete before; the id is settled once the
  // store no longer lists it.
  void DeleteKeptSurface(SurfaceCacheL2& store, std::int32_t surfaceId);
  // Fills a tile of a held surface with its default cell.
  void FillHeldTile(std::int32_t surfaceId, unsigned char* data, std::int32_t size);
  Signal* AcquireSignal();
  void ReleaseSignal(Signal*& signal);
  void FlushLocked();
  void QueueWriteBehind(Tile& tile);
  void DeleteTile(Tile& tile);
  bool LockReady(const LockRect& lock) const;
  void ServeSpaceWaiters();
  Surface* SurfaceAt(std::int32_t surfaceId) const;
  void Count(int counter) { ++m_stats[counter]; }

  std::int32_t m_tileBytes = 0;
  const std::int32_t m_maxTiles;
  const std::int32_t m_flushThreshold;
  const std::int32_t m_flushTarget;
  const std::int32_t m_writeBehindLimit;
  SurfaceCacheL2* m_l2 = nullptr;

  std::mutex m_signalLock;
  std::deque<Signal*> m_freeSignals;
  std::vector<Signal*> m_usedSignals;
  std::vector<std::unique_ptr<Signal>> m_signals;

  mutable std::mutex m_tileLock;
  std::int32_t m_inFlightWriteBehinds = 0;
  std::map<TileKey, Tile*> m_tiles;
  std::deque<LockRect*> m_spaceWaiters;
  ListLink<Tile> m_lru;

  std::shared_mutex m_surfaceListLock;
  std::vector<Surface*> m_surfaces;
  // Surfaces this cache deleted and the store kept; used by the worker alone.
  std::set<std::int32_t> m_keptByStore;
  // Surfaces made since the last commit the store took; used by the worker alone. A surface the
  // store lists under one of these ids after it undid a commit is an older one, whatever its name.
  std::set<std::int32_t> m_madeSinceCommit;
  // Surfaces made under the id of one the store still keeps; used by the worker alone. The store
  // makes them once the kept one is gone; until then their tiles read blank and are not written
  // to the kept surface.
  std::set<std::int32_t> m_heldCreates;

  std::mutex m_jobLock;
  std::condition_variable m_jobWake;
  std::deque<L2Job*> m_jobs;
  std::unique_ptr<Signal> m_workerStopped;

  std::atomic<std::int32_t> m_stats[6] = {};
};

} // namespace surface_cache
