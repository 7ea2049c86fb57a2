/*
 * Holds the resident tiles in a map and a least-recently-used list under one tile lock, and moves
 * store traffic through a first-in, first-out queue of jobs that the worker runs. A miss queues a
 * fetch, and the fetch wakes the locks that wait for it; changed tiles go back through
 * write-behinds from a flush or through the writes of a commit. References keep a tile from
 * eviction while a lock or a job uses it. Much rests on queue order: a create precedes the tile
 * jobs of its surface, and a commit follows its writes. A store must be attached before the worker
 * takes its first job.
 */
#include "SurfaceCache/SurfaceCacheL1.h"

#include "SurfaceCache/Log.h"
#include "SurfaceCache/SurfaceCacheL1Parts.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <stdexcept>

#define L1_LOG(prio, ...)                                                                                    \
  VELMORA_LOG(L1Logger(), Poco::Message::PRIO_##prio, "SurfaceCache/SurfaceCacheL1", __VA_ARGS__)

namespace surface_cache {

namespace {

// Runs one level-2 call; an exception is logged and counts as a failure, so that the job's own
// book-keeping (and the wake-up of whoever waits for it) always happens.
template <typename Call> bool Guarded(Call call)
{
  try {
    return call();
  } catch (const std::exception& error) {
    L1_LOG(ERROR, "level-2 call failed: %s", std::string(error.what()));
  } catch (...) {
    L1_LOG(ERROR, "level-2 call failed");
  }
  return false;
}

// Largest e with e * e <= n.
std::int32_t IntegerSqrt(std::int64_t n)
{
  // Counts up from 0: for n = 10 it stops at 3, because 4 * 4 is 16. A negative n gives 0.
  std::int64_t e = 0;
  while ((e + 1) * (e + 1) <= n)
    ++e;
  return std::int32_t(e);
}

} // namespace

// ---- level-2 jobs ----

class SurfaceCacheL1::L2Job {
public:
  virtual ~L2Job() = default;
  // Called on the worker with neither the job lock nor the tile lock held; a job takes the tile
  // lock itself where it needs it.
  virtual void Execute(SurfaceCacheL1& cache, SurfaceCacheL2& store) = 0;
};

class SurfaceCacheL1::L2JobFetch : public L2Job {
public:
  // The reference is taken at queueing, so no flush can evict the tile before its cells arrive.
  explicit L2JobFetch(Tile& tile) : m_tile(tile) { ++tile.refs; }
  ~L2JobFetch() override
  {
    // Still unreleased only when Execute did not get as far as its own release, for instance when
    // the job is deleted unrun.
    if (!m_released)
      --m_tile.refs;
  }
  void Execute(SurfaceCacheL1& cache, SurfaceCacheL2& store) override
  {
    // Under a held id the store still has the older surface, and a read would bring in that
    // surface's cells.
    if (cache.m_heldCreates.count(m_tile.key.surfaceId))
      cache.FillHeldTile(m_tile.key.surfaceId, m_tile.buffer->data.get(), m_tile.buffer->size);
    else
      Guarded([&] {
        return store.ReadTile(m_tile.key.surfaceId, m_tile.key.x, m_tile.key.y, m_tile.buffer->data.get(),
                              m_tile.buffer->size);
      });
    std::lock_guard lock(cache.m_tileLock);
    m_tile.state = Tile::kLoaded;
    // The job lets go of the tile before it wakes the waiters: a lock released at once then
    // leaves the tile evictable by its own flush, and a lock waiting for room is not left
    // waiting on a reference that no later flush would see go.
    --m_tile.refs;
    m_released = true;
    // Each fetched tile takes one off pending, so a lock waiting for three tiles is woken by the
    // third fetch alone.
    for (LockRect* waiter : m_tile.waiters)
      if (--waiter->pending == 0 && waiter->signal)
        waiter->signal->Set();
    m_tile.waiters.clear();
  }

private:
  Tile& m_tile;
  bool m_released = false;
};

class SurfaceCacheL1::L2JobWriteBehind : public L2Job {
public:
  L2JobWriteBehind(Tile& tile, TileBuffer& buffer) : m_tile(tile), m_buffer(buffer)
  {
    ++tile.refs;
    // The buffer needs a reference of its own, apart from the tile's: a write lock may give the
    // tile a copy while this write is queued or running.
    buffer.AddRef();
  }
  ~L2JobWriteBehind() override
  {
    m_buffer.Release();
    --m_tile.refs;
  }
  void Execute(SurfaceCacheL1& cache, SurfaceCacheL2& store) override
  {
    // For a held surface the write is skipped and counts as not done, so the tile turns dirty
    // again below and waits for a later write.
    bool written = !cache.m_heldCreates.count(m_tile.key.surfaceId) && Guarded([&] {
      return store.WriteTile(m_tile.key.surfaceId, m_tile.key.x, m_tile.key.y, m_buffer.data.get(),
                             m_buffer.size);
    });
    std::lock_guard lock(cache.m_tileLock);
    m_tile.state = Tile::kLoaded;
    // With the mark gone, a write lock may use this buffer directly again instead of copying it.
    m_buffer.writing = false;
    --cache.m_inFlightWriteBehinds;
    // A change that did not reach the store stays to be written.
    if (!written)
      m_tile.dirty = true;
  }

private:
  Tile& m_tile;
  TileBuffer& m_buffer;
};

// Looks up the tile's buffer when it runs, not when it is queued, so a copy swapped in meanwhile
// is the one written.
class SurfaceCacheL1::L2JobCommitWrite : public L2Job {
public:
  explicit L2JobCommitWrite(Tile& tile) : m_tile(tile) { ++tile.refs; }
  ~L2JobCommitWrite() override { --m_tile.refs; }
  void Execute(SurfaceCacheL1& cache, SurfaceCacheL2& store) override
  {
    TileBuffer* buffer;
    {
      std::lock_guard lock(cache.m_tileLock);
      buffer = m_tile.buffer;
      // The tile lock is let go during the write, and a write lock may then swap the tile's
      // buffer; this reference keeps the old one alive until the write ends.
      buffer->AddRef();
    }
    bool written = !cache.m_heldCreates.count(m_tile.key.surfaceId) && Guarded([&] {
      return store.WriteTile(m_tile.key.surfaceId, m_tile.key.x, m_tile.key.y, buffer->data.get(),
                             buffer->size);
    });
    buffer->Release();
    // The commit cleared the mark when it queued this job, so it must be set again here or the
    // change would never be written.
    if (!written) {
      std::lock_guard lock(cache.m_tileLock);
      m_tile.dirty = true;
    }
  }

private:
  Tile& m_tile;
};

// Stands in the queue behind the write-behinds of the flush that made it; when it runs, the tiles
// they wrote can be evicted.
class SurfaceCacheL1::L2JobFlush : public L2Job {
public:
  void Execute(SurfaceCacheL1& cache, SurfaceCacheL2&) override { cache.L1Flush(); }
};

// Carries the callback and the number of passes left to the next round, which runs after the
// writes queued by the round before.
class SurfaceCacheL1::L2JobPreCommitFlush : public L2Job {
public:
  L2JobPreCommitFlush(std::function<void()> callback, std::int32_t passes)
      : m_callback(std::move(callback)), m_passes(passes)
  {
  }
  void Execute(SurfaceCacheL1& cache, SurfaceCacheL2&) override
  {
    cache.PreCommitFlush(m_callback, m_passes);
  }

private:
  std::function<void()> m_callback;
  std::int32_t m_passes;
};

class SurfaceCacheL1::L2JobCommit : public L2Job {
public:
  L2JobCommit(Signal& signal, std::uint64_t limit) : m_signal(signal), m_limit(limit) {}
  void Execute(SurfaceCacheL1& cache, SurfaceCacheL2& store) override
  {
    // Walks a copy, because DeleteKeptSurface erases from the set itself. The deletes come before
    // the store's commit so that this commit covers them.
    for (std::int32_t id : std::set(cache.m_keptByStore))
      cache.DeleteKeptSurface(store, id);
    if (m_limit != 0)
      Guarded([&] { return store.EvictLRU(std::int64_t(m_limit)); });
    if (Guarded([&] { return store.Commit(); }))
      cache.m_madeSinceCommit.clear();
    else
      cache.RestoreLostSurfaces(store);
    // Set after success and failure alike, since the thread in Commit waits for it and would
    // otherwise stay blocked.
    m_signal.Set();
  }

private:
  Signal& m_signal;
  std::uint64_t m_limit;
};

class SurfaceCacheL1::L2JobCreateSurface : public L2Job {
public:
  // The job has its own copy of the description and does not depend on the cache's surface object
  // living until it runs.
  explicit L2JobCreateSurface(SurfaceInfo info) : m_info(std::move(info)) {}
  void Execute(SurfaceCacheL1& cache, SurfaceCacheL2& store) override
  {
    // The new surface is not held yet, so this call only tries the delete; the create is decided
    // below.
    if (cache.m_keptByStore.count(m_info.surface_id))
      cache.DeleteKeptSurface(store, m_info.surface_id);
    cache.m_madeSinceCommit.insert(m_info.surface_id);
    // Refused again, the kept surface still has the id: the new one waits for its delete.
    if (cache.m_keptByStore.count(m_info.surface_id))
      cache.m_heldCreates.insert(m_info.surface_id);
    else
      Guarded([&] { return store.CreateSurface(m_info); });
  }

private:
  SurfaceInfo m_info;
};

class SurfaceCacheL1::L2JobDeleteSurface : public L2Job {
public:
  L2JobDeleteSurface(Signal& signal, std::int32_t surfaceId) : m_signal(signal), m_surfaceId(surfaceId) {}
  void Execute(SurfaceCacheL1& cache, SurfaceCacheL2& store) override
  {
    // The waiter only needs the jobs queued earlier to be finished, as they refer to tiles it is
    // about to delete. It need not wait for the store's own delete.
    m_signal.Set();
    // A held surface never reached the store: the store's surface under the id is the kept one.
    cache.m_heldCreates.erase(m_surfaceId);
    // The cache drops the surface whatever the store does; one the store refused to delete is
    // deleted again before its id is given to another and at the next commit.
    if (!Guarded([&] { return store.DeleteSurface(m_surfaceId); }))
      cache.m_keptByStore.insert(m_surfaceId);
  }

private:
  Signal& m_signal;
  std::int32_t m_surfaceId;
};

// ---- the cache ----

SurfaceCacheL1::SurfaceCacheL1(std::int32_t signalCount, std::int32_t maxTiles, std::int32_t flushThreshold,
                               std::int32_t flushTarget, std::int32_t writeBehindLimit)
    : m_maxTiles(maxTiles), m_flushThreshold(flushThreshold), m_flushTarget(flushTarget),
      m_writeBehindLimit(writeBehindLimit), m_workerStopped(new Signal)
{
  // The pool never grows: signalCount bounds how many signals can be in use at the same time.
  // m_signals owns them, the other two lists only point to them.
  for (std::int32_t i = 0; i < signalCount; ++i) {
    m_signals.emplace_back(new Signal);
    m_freeSignals.push_back(m_signals.back().get());
  }
  // The list is a ring with m_lru as its head: walks start at Next() and end on coming back to the
  // head.
  m_lru.MakeHead();
}

SurfaceCacheL1::~SurfaceCacheL1()
{
  if (m_l2)
    L1_LOG(CRITICAL, "Level2 not detached");
  // Jobs go before tiles, because their destructors still drop references on tiles and buffers. A
  // leftover stop entry is null, which delete accepts.
  for (L2Job* job : m_jobs)
    delete job;
  for (auto& [key, tile] : m_tiles)
    delete tile;
  for (Surface* surface : m_surfaces)
    delete surface;
}

// The caller must hold the surface list's lock. A freed id gives null just as one out of range
// does.
SurfaceCacheL1::Surface* SurfaceCacheL1::SurfaceAt(std::int32_t surfaceId) const
{
  if (surfaceId < 0 || std::size_t(surfaceId) >= m_surfaces.size())
    return nullptr;
  return m_surfaces[surfaceId];
}

SurfaceCacheL1::Statistics SurfaceCacheL1::GetStatistics() const
{
  // The counters are read one after another without a lock, so the result may mix values from
  // slightly different moments.
  return {m_stats[0], m_stats[1], m_stats[2], m_stats[3], m_stats[4], m_stats[5]};
}

std::int32_t SurfaceCacheL1::ResidentTiles() const
{
  std::lock_guard lock(m_tileLock);
  return std::int32_t(m_tiles.size());
}

bool SurfaceCacheL1::AttachL2(SurfaceCacheL2* store)
{
  L1_LOG(NOTICE, "attaching surface cache L2 to L1");
  if (m_l2) {
    L1_LOG(ERROR, "l2 cache alrady attached");
    return false;
  }
  // The whole list is checked before any member changes, so a refused store leaves the cache as it
  // was.
  std::vector<SurfaceInfo*> stored;
  if (!store || !store->IsOpen() || !store->GetSurfaces(stored)) {
    L1_LOG(ERROR, "l2 cache is not open");
    return false;
  }
  const std::int32_t tileBytes = store->GetCreateParameter();
  // Tiles are indexed by the stored geometry: each surface's tiles must fit the tile buffers,
  // and its id sizes the surface vector.
  for (const SurfaceInfo* info : stored) {
    // With 65536-byte tiles, an edge of 128 and 4-byte cells take exactly 128 * 128 * 4 = 65536
    // bytes and fit; 5-byte cells would take 81920 and do not.
    bool fits = tileBytes > 0 && info->bytesPerElem > 0 && info->tileEdgeSize > 0 && info->surface_id >= 0 &&
                info->surface_id < kMaxSurfaceId &&
                std::int64_t(info->tileEdgeSize) * info->tileEdgeSize * info->bytesPerElem <= tileBytes &&
                info->defaultElem.size() == std::size_t(info->bytesPerElem);
    if (!fits) {
      L1_LOG(ERROR, "stored surface %d does not fit the tile buffers", info->surface_id);
      return false;
    }
  }
  std::unique_lock surfaces(m_surfaceListLock);
  m_l2 = store;
  m_tileBytes = tileBytes;
  for (const SurfaceInfo* info : stored) {
    // Gaps between stored ids become null slots, which CreateSurface reuses before the vector
    // grows: ids 0 and 3 leave slots 1 and 2 free.
    if (std::size_t(info->surface_id) >= m_surfaces.size())
      m_surfaces.resize(std::size_t(info->surface_id) + 1, nullptr);
    auto* surface = new Surface;
    surface->info = *info;
    delete m_surfaces[info->surface_id];
    m_surfaces[info->surface_id] = surface;
  }
  return true;
}

bool SurfaceCacheL1::DetachL2()
{
  L1_LOG(NOTICE, "detaching surface cache L2 from L1");
  // Null is the stop entry. A worker must be in RunL2Jobs to take it and set the signal awaited
  // next. Tiles still dirty are dropped further down without being written, so a commit belongs
  // before the detach.
  QueueJob(nullptr);
  m_workerStopped->Wait();
  {
    std::unique_lock surfaces(m_surfaceListLock);
    for (Surface*& surface : m_surfaces) {
      if (!surface)
        continue;
      {
        // This guard's scope ends before the surface is deleted, as the mutex must be unlocked by
        // the time it is destroyed.
        std::lock_guard lock(surface->mutex);
        for (LockRect* held : surface->slots)
          if (held) {
            L1_LOG(CRITICAL, "There are still locks on the surface");
            throw std::runtime_error("There are still locks on the surface");
          }
        surface->slots.clear();
      }
      delete surface;
      surface = nullptr;
    }
    m_surfaces.clear();
    // Surface creation and the tile size are read under the list's lock: the store goes with the
    // surfaces, so that no surface is made after them.
    m_l2 = nullptr;
    m_tileBytes = 0;
  }
  {
    std::lock_guard lock(m_tileLock);
    m_inFlightWriteBehinds = 0;
    m_spaceWaiters.clear();
    for (auto& [key, tile] : m_tiles)
      delete tile;
    m_tiles.clear();
  }
  // These sets belong to the worker, which has stopped by now, so this thread can clear them
  // without a lock.
  m_keptByStore.clear();
  m_madeSinceCommit.clear();
  m_heldCreates.clear();
  for (auto& counter : m_stats)
    counter = 0;
  return true;
}

void SurfaceCacheL1::RestoreLostSurfaces(SurfaceCacheL2& store)
{
  std::vector<SurfaceInfo*> stored;
  if (!Guarded([&] { return store.GetSurfaces(stored); }))
    return;
  std::shared_lock surfaces(m_surfaceListLock);
  // A surface the store lists that this cache has since deleted, or whose id it gave to another
  // (one made again under the same name too), came back with the undone commit, cells and all: it
  // goes again.
  std::vector<std::int32_t> returned;
  std::set<std::int32_t> ids;
  for (const SurfaceInfo* info : stored) {
    const Surface* own = SurfaceAt(info->surface_id);
    if (own && own->info.name == info->name && own->info.level == info->level &&
        !m_madeSinceCommit.count(info->surface_id))
      ids.insert(info->surface_id);
    else
      returned.push_back(info->surface_id);
  }
  // Deletes come before the creates below, because a returned surface may occupy an id that now
  // belongs to a new one.
  for (std::int32_t id : returned) {
    L1_LOG(WARNING, "the store kept deleted surface %d, it is deleted again", id);
    if (Guarded([&] { return store.DeleteSurface(id); }))
      m_keptByStore.erase(id);
  }
  for (const Surface* surface : m_surfaces)
    if (surface && !ids.count(surface->info.surface_id)) {
      L1_LOG(WARNING, "the store lost surface %d, it is created again", surface->info.surface_id);
      m_madeSinceCommit.insert(surface->info.surface_id);
      // Once the create succeeds the surface is no longer held, and its tiles are read from and
      // written to the store again.
      if (Guarded([&] { return store.CreateSurface(surface->info); }))
        m_heldCreates.erase(surface->info.surface_id);
    }
}

void SurfaceCacheL1::DeleteKeptSurface(SurfaceCacheL2& store, std::int32_t surfaceId)
{
  std::vector<SurfaceInfo*> stored;
  if (!Guarded([&] { return store.GetSurfaces(stored); }))
    return;
  const bool listed = std::any_of(stored.begin(), stored.end(),
                                  [&](const SurfaceInfo* info) { return info->surface_id == surfaceId; });
  if (listed) {
    L1_LOG(WARNING, "the store kept deleted surface %d, it is deleted again", surfaceId);
    // On failure the id stays in m_keptByStore, so the next create under it or the next commit
    // tries again.
    if (!Guarded([&] { return store.DeleteSurface(surfaceId); }))
      return;
  }
  m_keptByStore.erase(surfaceId);
  if (m_heldCreates.erase(surfaceId) == 0)
    return;
  std::shared_lock surfaces(m_surfaceListLock);
  if (const Surface* held = SurfaceAt(surfaceId))
    Guarded([&] { return store.CreateSurface(held->info); });
}

void SurfaceCacheL1::FillHeldTile(std::int32_t surfaceId, unsigned char* data, std::int32_t size)
{
  std::shared_lock surfaces(m_surfaceListLock);
  const Surface* held = SurfaceAt(surfaceId);
  // An empty cell would never advance the loop below.
  if (!held || held->info.defaultElem.empty())
    return;
  const std::vector<unsigned char>& cell = held->info.defaultElem;
  // Writes whole cells only: with 4-byte cells a 10-byte buffer is filled up to byte 8 and its
  // last 2 bytes are left alone.
  for (std::size_t at = 0; at + cell.size() <= std::size_t(std::max(size, 0)); at += cell.size())
    std::memcpy(data + at, cell.data(), cell.size());
}

// Hands the job over to the queue; the worker deletes it after running it. Callers may hold the
// tile lock, so code holding the job lock must never ask for the tile lock.
void SurfaceCacheL1::QueueJob(L2Job* job)
{
  std::lock_guard lock(m_jobLock);
  m_jobs.push_back(job);
  m_jobWake.notify_one();
}

void SurfaceCacheL1::RunL2Jobs()
{
  for (;;) {
    L2Job* job;
    {
      std::unique_lock lock(m_jobLock);
      m_jobWake.wait(lock, [this] { return !m_jobs.empty(); });
      job = m_jobs.front();
      m_jobs.pop_front();
    }
    if (!job) {
      m_workerStopped->Set();
      return;
    }
    try {
      // Runs outside the job lock, since a flush job queues further jobs and would block on it.
      job->Execute(*this, *m_l2);
    } catch (const std::exception& error) {
      L1_LOG(ERROR, "level-2 job failed: %s", std::string(error.what()));
    }
    // Deleting the job drops its references before the next job starts; DeleteSurface relies on
    // that when it deletes tiles after its wait.
    delete job;
  }
}

SurfaceCacheL1::Signal* SurfaceCacheL1::AcquireSignal()
{
  std::lock_guard lock(m_signalLock);
  // An empty pool throws instead of waiting.
  if (m_freeSignals.empty()) {
    L1_LOG(CRITICAL, "signal pool underflow");
    throw std::runtime_error("signal pool underflow");
  }
  Signal* signal = m_freeSignals.front();
  m_freeSignals.pop_front();
  m_usedSignals.push_back(signal);
  return signal;
}

void SurfaceCacheL1::ReleaseSignal(Signal*& signal)
{
  std::lock_guard lock(m_signalLock);
  auto found = std::find(m_usedSignals.begin(), m_usedSignals.end(), signal);
  if (found == m_usedSignals.end()) {
    L1_LOG(CRITICAL, "sema pool error");
    throw std::runtime_error("Semaphore pool error");
  }
  m_usedSignals.erase(found);
  m_freeSignals.push_back(signal);
  // With the caller's pointer nulled, releasing it a second time finds nothing in the used list
  // and throws.
  signal = nullptr;
}

bool SurfaceCacheL1::AcquireTiles(LockRect& lock)
{
  while (!lock.todo.empty()) {
    auto [x, y] = lock.todo.back();
    TileKey key{lock.surface->info.surface_id, x, y};
    auto found = m_tiles.find(key);
    Tile* tile;
    if (found != m_tiles.end()) {
      Count(kHits);
      tile = found->second;
      // A write lock never shares a buffer with a write-behind in flight: it gets a copy.
      if (tile->state == Tile::kWriting && lock.write && tile->buffer->writing) {
        auto* copy = new TileBuffer(tile->buffer->size);
        std::memcpy(copy->data.get(), tile->buffer->data.get(), std::size_t(tile->buffer->size));
        // Only the tile's reference goes; the write-behind's own keeps the old buffer alive until
        // its write ends.
        tile->buffer->Release();
        tile->buffer = copy;
      }
      m_lru.PushBack(*tile);
    } else {
      Count(kMisses);
      if (std::int32_t(m_tiles.size()) >= m_maxTiles)
        return false;
      tile = new Tile(key, new TileBuffer(m_tileBytes));
      m_tiles.emplace(key, tile);
      m_lru.PushBack(*tile);
      QueueJob(new L2JobFetch(*tile));
    }
    ++tile->refs;
    tile->buffer->AddRef();
    // The buffer is kept beside the tile because the tile may later get a copy, while this lock
    // goes on with the buffer it was given.
    lock.tiles[{x, y}] = {tile, tile->buffer};
    lock.todo.pop_back();
  }
  return true;
}

// A tile being written back counts as ready, since its cells are in memory; only a fetch in
// progress holds a lock up.
bool SurfaceCacheL1::LockReady(const LockRect& lock) const
{
  for (const auto& [position, held] : lock.tiles)
    if (held.first->state == Tile::kFetching)
      return false;
  return true;
}

void SurfaceCacheL1::QueueWriteBehind(Tile& tile)
{
  ++m_inFlightWriteBehinds;
  tile.state = Tile::kWriting;
  // Cleared at queueing and not after the write, so a change made in between marks the tile again
  // and is not lost.
  tile.dirty = false;
  tile.buffer->writing = true;
  QueueJob(new L2JobWriteBehind(tile, *tile.buffer));
}

// The tile's links and map entry go with it, so a caller walking the list or the map must step
// past the tile first.
void SurfaceCacheL1::DeleteTile(Tile& tile)
{
  tile.Unlink();
  m_tiles.erase(tile.key);
  delete &tile;
}

void SurfaceCacheL1::L1Flush()
{
  std::lock_guard lock(m_tileLock);
  FlushLocked();
}

void SurfaceCacheL1::FlushLocked()
{
  // The threshold must lie below m_maxTiles; otherwise a full cache would return here and locks
  // waiting for room would get none.
  if (std::int32_t(m_tiles.size()) <= m_flushThreshold)
    return;
  L1_LOG(INFORMATION, "l1 flush");
  std::int64_t target = m_flushTarget;
  // Room is made for the first waiter too: with 100 tiles, a target of 80 and 30 positions to go,
  // the target falls to 70; with 10 to go it stays 80.
  if (!m_spaceWaiters.empty())
    target = std::min<std::int64_t>(target, std::int64_t(m_tiles.size()) -
                                                std::int64_t(m_spaceWaiters.front()->todo.size()));
  bool queued = false, evicted = false;
  for (auto* link = m_lru.Next(); link != &m_lru;) {
    Tile& tile = link->Node();
    link = link->Next();
    if (tile.refs != 0 || tile.state != Tile::kLoaded)
      continue;
    if (!tile.dirty) {
      DeleteTile(tile);
      evicted = true;
      if (std::int64_t(m_tiles.size()) <= target)
        break;
    } else if (m_inFlightWriteBehinds < m_writeBehindLimit) {
      QueueWriteBehind(tile);
      queued = true;
    }
  }
  // A round that queued no write asks for no further flush, so the chain of flushes ends by
  // itself.
  if (queued)
    QueueJob(new L2JobFlush);
  if (evicted)
    ServeSpaceWaiters();
}

// A front waiter that still lacks room stays in place with the tiles it has gained and goes on at
// the next eviction.
void SurfaceCacheL1::ServeSpaceWaiters()
{
  // The waiters are served in order; each one served makes room for nothing, so the next is tried
  // at once rather than left for an eviction that may never come.
  while (!m_spaceWaiters.empty() && AcquireTiles(*m_spaceWaiters.front())) {
    LockRect* served = m_spaceWaiters.front();
    m_spaceWaiters.pop_front();
    served->signal->Set();
  }
}

void SurfaceCacheL1::PreCommitFlush(std::function<void()> callback, std::int32_t passes)
{
  std::lock_guard lock(m_tileLock);
  L1_LOG(INFORMATION, "l1 pre-commit flush");
  if (passes < 1) {
    // A callback that called Commit or L1Flush would block on the tile lock held here.
    callback();
    return;
  }
  std::int32_t count = 0;
  for (auto* link = m_lru.Next(); link != &m_lru; link = link->Next()) {
    Tile& tile = link->Node();
    if (tile.refs != 0 || tile.state != Tile::kLoaded || !tile.dirty)
      continue;
    if (m_inFlightWriteBehinds >= m_writeBehindLimit)
      break;
    QueueWriteBehind(tile);
    ++count;
  }
  // Zero means that no idle dirty tile was found or that the write-behind limit left no room.
  // Otherwise the next round follows these writes: passes = 2 allows two rounds of writes, and the
  // third call, with 0, runs the callback.
  if (count == 0)
    callback();
  else
    QueueJob(new L2JobPreCommitFlush(std::move(callback), passes - 1));
  L1_LOG(INFORMATION, "pre-commit flush queued %d", count);
}

void SurfaceCacheL1::Commit(std::uint64_t limit)
{
  Signal* signal = AcquireSignal();
  {
    std::lock_guard lock(m_tileLock);
    L1_LOG(INFORMATION, "commit");
    for (auto* link = m_lru.Next(); link != &m_lru; link = link->Next()) {
      Tile& tile = link->Node();
      if (tile.dirty) {
        QueueJob(new L2JobCommitWrite(tile));
        // The tile lock covers both queueing and clearing. A failed write sets the mark under the
        // same lock, so this line cannot wipe it out afterwards.
        tile.dirty = false;
      }
    }
    QueueJob(new L2JobCommit(*signal, limit));
  }
  // Waits without the tile lock, which the queued jobs need. The worker itself must not call this,
  // as it would wait for its own work.
  signal->Wait();
  ReleaseSignal(signal);
}

std::int32_t SurfaceCacheL1::CreateSurface(const std::string& name, std::int32_t level,
                                           std::int32_t bytesPerElem, const void* defaultElem,
                                           std::uint32_t codecFourCC)
{
  L1_LOG(INFORMATION, "creating surface");
  std::unique_lock surfaces(m_surfaceListLock);
  // Tiles are cut from the attached store's tile size: without it, or without whole cells, a
  // surface has no tiles.
  if (!m_l2 || bytesPerElem <= 0 || bytesPerElem > m_tileBytes || !defaultElem) {
    L1_LOG(ERROR, "invalid surface");
    return -1;
  }
  std::int64_t free = -1;
  for (std::size_t id = 0; id < m_surfaces.size(); ++id) {
    const Surface* surface = m_surfaces[id];
    if (!surface) {
      // The search goes on past a free slot because a duplicate may stand behind it. The last free
      // slot wins: with 1 and 3 free, the new id is 3.
      free = std::int64_t(id);
      continue;
    }
    if (surface->info.name == name && surface->info.level == level) {
      L1_LOG(ERROR, "duplicate surface");
      return -1;
    }
  }
  // An id past the range an attached store may hold would keep the store from being attached again.
  if (free < 0 && m_surfaces.size() >= std::size_t(kMaxSurfaceId)) {
    L1_LOG(ERROR, "no free surface id");
    return -1;
  }
  if (free < 0) {
    free = std::int64_t(m_surfaces.size());
    m_surfaces.push_back(nullptr);
  }
  auto* surface = new Surface;
  SurfaceInfo& info = surface->info;
  info.surface_id = std::int32_t(free);
  info.name = name;
  info.level = level;
  info.bytesPerElem = bytesPerElem;
  // For 65536-byte tiles and 12-byte cells, 5461 cells fit and the edge is 73, as 74 * 74 is 5476;
  // the tile uses 63948 bytes and the rest stays unused.
  info.tileEdgeSize = IntegerSqrt(m_tileBytes / bytesPerElem);
  auto* bytes = static_cast<const unsigned char*>(defaultElem);
  info.defaultElem.assign(bytes, bytes + bytesPerElem);
  info.codecFourCC = codecFourCC;
  m_surfaces[free] = surface;
  // Queued under the list's lock, before another thread can find the surface, so its create
  // precedes any fetch or write of its tiles.
  QueueJob(new L2JobCreateSurface(info));
  return info.surface_id;
}

bool SurfaceCacheL1::DeleteSurface(std::int32_t surfaceId)
{
  L1_LOG(INFORMATION, "deleting surface");
  {
    // Clean tiles give a flush or commit no reason to queue more writes for the surface.
    std::lock_guard lock(m_tileLock);
    for (auto& [key, tile] : m_tiles)
      if (key.surfaceId == surfaceId)
        tile->dirty = false;
  }
  Signal* signal = AcquireSignal();
  QueueJob(new L2JobDeleteSurface(*signal, surfaceId));
  signal->Wait();
  ReleaseSignal(signal);
  {
    std::lock_guard lock(m_tileLock);
    // Keys sort by surface id first, so the surface's tiles lie together, starting at the smallest
    // possible x and y. They are deleted whatever their reference count: no lock may be held on
    // the surface.
    for (auto it = m_tiles.lower_bound({surfaceId, INT32_MIN, INT32_MIN});
         it != m_tiles.end() && it->first.surfaceId == surfaceId;) {
      Tile* tile = it->second;
      ++it;
      DeleteTile(*tile);
    }
  }
  // Taken only after the wait, since jobs ahead in the queue may need this lock and the worker
  // would never reach the signal.
  std::unique_lock surfaces(m_surfaceListLock);
  Surface* surface = SurfaceAt(surfaceId);
  if (!surface) {
    L1_LOG(ERROR, "invalid surface id");
    return false;
  }
  delete surface;
  m_surfaces[surfaceId] = nullptr;
  return true;
}

std::int32_t SurfaceCacheL1::FindSurface(const std::string& name, std::int32_t level)
{
  std::shared_lock surfaces(m_surfaceListLock);
  for (const Surface* surface : m_surfaces)
    if (surface && surface->info.name == name && surface->info.level == level)
      return surface->info.surface_id;
  return -1;
}

bool SurfaceCacheL1::GetSurfaceInfo(std::int32_t surfaceId, SurfaceDesc& desc)
{
  std::shared_lock surfaces(m_surfaceListLock);
  const Surface* surface = SurfaceAt(surfaceId);
  if (!surface)
    return false;
  const SurfaceInfo& info = surface->info;
  // The name and default cell are pointers into the surface, not copies, so they are valid only
  // until it is deleted or the store detached.
  desc = {info.surface_id, info.name.c_str(),       info.level,      info.tileEdgeSize, info.bytesPerElem,
          m_tileBytes,     info.defaultElem.data(), info.codecFourCC};
  return true;
}

std::int32_t SurfaceCacheL1::TileBytes()
{
  std::shared_lock surfaces(m_surfaceListLock);
  return m_tileBytes;
}

} // namespace surface_cache
