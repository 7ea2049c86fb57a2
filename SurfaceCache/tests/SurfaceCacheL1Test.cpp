#include "SurfaceCache/SurfaceCacheL1.h"
#include "AsBuiltCore/tests/support/Bytes.h"
#include "AsBuiltCore/tests/support/LogRecorder.h"
#include "SurfaceCache/Log.h"
#include "SurfaceCache/SurfaceCacheL2SQLite.h"
#include "SurfaceCache/tests/support/CacheFixtures.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <future>
#include <random>
#include <shared_mutex>
#include <thread>

using namespace surface_cache;
using namespace surface_cache_test;
using asbuilt_test::LogRecorder;
using namespace std::chrono_literals;

namespace {

// 64-byte tiles: 4 x 4 cells of 4 bytes.
constexpr std::int32_t kTileBytes = 64;
constexpr std::int32_t kEdge = 4;
constexpr std::uint32_t kDefault = 0x7FFFFFFF;
constexpr auto kWaitLimit = 20s;

// The SQLite store, counting its tile writes, able to fail them, and able to refuse surface
// deletes as a busy or damaged database refuses them (nothing deleted, the surface kept).
class CountingStore : public SurfaceCacheL2SQLite {
public:
  using SurfaceCacheL2SQLite::SurfaceCacheL2SQLite;
  bool WriteTile(std::int32_t surfaceId, std::int32_t x, std::int32_t y, const unsigned char* data,
                 std::int32_t size) override
  {
    ++writes;
    if (failWrites)
      return false;
    return SurfaceCacheL2SQLite::WriteTile(surfaceId, x, y, data, size);
  }
  bool DeleteSurface(std::int32_t surfaceId) override
  {
    if (refuseDeletes > 0) {
      --refuseDeletes;
      return false;
    }
    return SurfaceCacheL2SQLite::DeleteSurface(surfaceId);
  }
  std::atomic<int> writes{0};
  std::atomic<bool> failWrites{false};
  std::atomic<int> refuseDeletes{0};
};

// A cache over a store in a test folder, with its worker thread, stopped in the owner's order
// (commit, detach, close, join).
class Cache {
public:
  Cache(const TestFolder& folder, RecordingNotify& notify, std::int32_t maxTiles = 250,
        std::int32_t threshold = 240, std::int32_t target = 185, std::int32_t signals = 4, bool create = true)
      : store(notify), l1(signals, maxTiles, threshold, target, maxTiles - target)
  {
    InitLoggers();
    if (create)
      EXPECT_TRUE(store.Create(folder.Base(), kTileBytes));
    else
      EXPECT_TRUE(store.Open(folder.Base()));
    EXPECT_TRUE(l1.AttachL2(&store));
    worker = std::thread([this] { l1.RunL2Jobs(); });
  }
  ~Cache() { Stop(); }
  void Stop()
  {
    if (!worker.joinable())
      return;
    l1.Commit(0);
    l1.DetachL2();
    store.Close();
    worker.join();
  }
  std::int32_t Surface(const std::string& name = "height", std::int32_t level = 0)
  {
    return l1.CreateSurface(name, level, 4, &kDefault, 0);
  }

  CountingStore store;
  SurfaceCacheL1 l1;
  std::thread worker;
};

std::uint32_t Cell(SurfaceCacheL1::Lock& lock, std::int32_t x, std::int32_t y)
{
  std::uint32_t value = 0;
  EXPECT_TRUE(lock.ReadRect(x, y, 1, 1, x, y, 1, 1, reinterpret_cast<unsigned char*>(&value)));
  return value;
}

class L1Cache : public ::testing::Test {
protected:
  TestFolder folder;
  RecordingNotify notify;
};

} // namespace

TEST_F(L1Cache, SurfacesAreNamedByNameAndLevelAndIdsReused)
{
  LogRecorder log({"SurfaceCache.L1"});
  Cache cache(folder, notify);
  EXPECT_EQ(cache.Surface("a"), 0);
  EXPECT_EQ(cache.Surface("b"), 1);
  EXPECT_EQ(cache.Surface("c"), 2);
  EXPECT_EQ(cache.Surface("a"), -1);
  EXPECT_TRUE(log.Has("duplicate surface", Poco::Message::PRIO_ERROR));
  EXPECT_EQ(cache.Surface("a", 1), 3);
  EXPECT_EQ(cache.l1.FindSurface("a", 1), 3);
  EXPECT_EQ(cache.l1.FindSurface("a", 2), -1);
  EXPECT_TRUE(cache.l1.DeleteSurface(1));
  EXPECT_TRUE(cache.l1.DeleteSurface(2));
  EXPECT_EQ(cache.Surface("d"), 2) << "the highest free id is reused";
  EXPECT_FALSE(cache.l1.DeleteSurface(17));
  EXPECT_TRUE(log.Has("invalid surface id", Poco::Message::PRIO_ERROR));
  SurfaceCacheL1::SurfaceDesc desc;
  ASSERT_TRUE(cache.l1.GetSurfaceInfo(2, desc));
  EXPECT_STREQ(desc.name, "d");
  EXPECT_EQ(desc.tileEdgeSize, kEdge);
  EXPECT_EQ(desc.tileBytes, kTileBytes);
  EXPECT_FALSE(cache.l1.GetSurfaceInfo(1, desc));
}

TEST_F(L1Cache, TileEdgeFollowsTheTileBytes)
{
  RecordingNotify owner;
  CountingStore store(owner);
  ASSERT_TRUE(store.Create(folder.Base(), 262144));
  SurfaceCacheL1 l1(4, 250, 240, 185, 65);
  ASSERT_TRUE(l1.AttachL2(&store));
  std::thread worker([&] { l1.RunL2Jobs(); });
  const unsigned char zeros[4] = {};
  const struct {
    std::int32_t bytes;
    std::int32_t edge;
  } cases[] = {{4, 256}, {2, 362}, {1, 512}};
  for (const auto& c : cases) {
    SurfaceCacheL1::SurfaceDesc desc;
    ASSERT_TRUE(
        l1.GetSurfaceInfo(l1.CreateSurface(std::to_string(c.bytes) + " bytes", 0, c.bytes, zeros, 0), desc));
    EXPECT_EQ(desc.tileEdgeSize, c.edge);
  }
  l1.DetachL2();
  worker.join();
}

TEST_F(L1Cache, AttachNeedsAnOpenStoreOnce)
{
  LogRecorder log({"SurfaceCache.L1"});
  CountingStore closed(notify);
  SurfaceCacheL1 l1(4, 250, 240, 185, 65);
  EXPECT_FALSE(l1.AttachL2(&closed));
  EXPECT_TRUE(log.Has("l2 cache is not open", Poco::Message::PRIO_ERROR));
  Cache cache(folder, notify);
  EXPECT_FALSE(cache.l1.AttachL2(&cache.store));
  EXPECT_TRUE(log.Has("l2 cache alrady attached", Poco::Message::PRIO_ERROR));
}

TEST_F(L1Cache, LocksOfMoreTilesThanTheCacheHoldsAreRefused)
{
  LogRecorder log({"SurfaceCache.L1"});
  Cache cache(folder, notify);
  auto surface = cache.Surface();
  EXPECT_EQ(cache.l1.LockRegion(surface, 2, 0, 0, 251 * kEdge, kEdge), nullptr);
  EXPECT_TRUE(
      log.Has("lock of 251 tiles is too big for L1 cache of 250 max tiles.", Poco::Message::PRIO_ERROR));
  auto* lock = cache.l1.LockRegion(surface, 2, 0, 0, 250 * kEdge, kEdge);
  ASSERT_NE(lock, nullptr);
  cache.l1.Unlock(lock);
  EXPECT_EQ(cache.l1.LockRegion(17, 2, 0, 0, 1, 1), nullptr);
  EXPECT_TRUE(log.Has("invalid surface", Poco::Message::PRIO_ERROR));
}

TEST_F(L1Cache, FlushEvictsTheLeastRecentlyUsedDownToTheTarget)
{
  LogRecorder log({"SurfaceCache.L1"});
  Cache cache(folder, notify);
  auto surface = cache.Surface();
  auto* all = cache.l1.LockRegion(surface, 2, 0, 0, 250 * kEdge, kEdge);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(cache.l1.ResidentTiles(), 250);
  // The tiles are acquired from the last column back, so column 0 is the most recent.
  cache.l1.Unlock(all);
  EXPECT_EQ(cache.l1.ResidentTiles(), 185);
  EXPECT_EQ(log.Count("l1 flush"), 1u);
  auto before = cache.l1.GetStatistics();
  auto* recent = cache.l1.LockRegion(surface, 2, 0, 0, 185 * kEdge, kEdge);
  ASSERT_NE(recent, nullptr);
  auto after = cache.l1.GetStatistics();
  EXPECT_EQ(after.hits - before.hits, 185) << "the 185 most recent tiles stayed";
  EXPECT_EQ(after.misses, before.misses);
  cache.l1.Unlock(recent);
}

TEST_F(L1Cache, ReadLocksShareAndWriteLocksExclude)
{
  Cache cache(folder, notify);
  auto surface = cache.Surface();
  auto* read1 = cache.l1.LockRegion(surface, 2, 0, 0, 8, 8);
  auto* read2 = cache.l1.LockRegion(surface, 2, 4, 4, 8, 8);
  ASSERT_NE(read1, nullptr);
  ASSERT_NE(read2, nullptr);
  EXPECT_EQ(cache.l1.LockRegion(surface, 1, 7, 7, 1, 1), nullptr) << "a write lock without waiting";
  // Two write locks on disjoint cells of one tile.
  auto* write1 = cache.l1.LockRegion(surface, 3, 20, 20, 1, 1);
  auto* write2 = cache.l1.LockRegion(surface, 3, 21, 20, 1, 1);
  ASSERT_NE(write1, nullptr);
  ASSERT_NE(write2, nullptr);

  std::atomic<bool> granted{false};
  std::thread waiter([&] {
    auto* write = cache.l1.LockRegion(surface, 3, 7, 7, 2, 2);
    granted = true;
    std::uint32_t value = 42;
    EXPECT_TRUE(write->WriteRect(7, 7, 1, 1, 7, 7, 1, 1, reinterpret_cast<unsigned char*>(&value)));
    cache.l1.Unlock(write);
  });
  ASSERT_TRUE(testsupport::WaitFor([&] { return cache.l1.GetStatistics().conflicts == 2; }, kWaitLimit));
  cache.l1.Unlock(read1);
  EXPECT_FALSE(granted) << "read2 still overlaps";
  cache.l1.Unlock(read2);
  waiter.join();
  EXPECT_TRUE(granted);
  auto* check = cache.l1.LockRegion(surface, 2, 7, 7, 1, 1);
  EXPECT_EQ(Cell(*check, 7, 7), 42u);
  cache.l1.Unlock(check);
  cache.l1.Unlock(write1);
  cache.l1.Unlock(write2);
}

TEST_F(L1Cache, TileAccessChecksTheLockAndItsRectangle)
{
  LogRecorder log({"SurfaceCache.L1"});
  Cache cache(folder, notify);
  auto surface = cache.Surface();
  auto* column = cache.l1.LockRegion(surface, 2, -1, 0, 1, 1);
  ASSERT_NE(column, nullptr);
  const unsigned char* tile = nullptr;
  EXPECT_TRUE(column->GetTileForRead(-1, 0, &tile)) << "cell -1 lies in tile -1";
  EXPECT_EQ(tile[0], 0xFF);
  EXPECT_FALSE(column->GetTileForRead(0, 0, &tile));
  EXPECT_TRUE(log.Has("invalid tile for lock", Poco::Message::PRIO_ERROR));
  unsigned char* writable = nullptr;
  EXPECT_FALSE(column->GetTileForWrite(-1, 0, &writable));
  EXPECT_TRUE(log.Has("not a write lock", Poco::Message::PRIO_ERROR));
  std::uint32_t value = 5;
  EXPECT_FALSE(column->WriteRect(-1, 0, 1, 1, -1, 0, 1, 1, reinterpret_cast<unsigned char*>(&value)));
  cache.l1.Unlock(column);

  auto* write = cache.l1.LockRegion(surface, 3, 0, 0, 6, 6);
  ASSERT_NE(write, nullptr);
  std::vector<std::uint32_t> raster(7 * 7, 9);
  EXPECT_FALSE(write->WriteRect(0, 0, 7, 6, 0, 0, 7, 7, reinterpret_cast<unsigned char*>(raster.data())));
  EXPECT_TRUE(log.Has("invalid copy rect", Poco::Message::PRIO_ERROR));
  EXPECT_FALSE(write->WriteRect(0, 0, 6, 6, 1, 0, 6, 6, reinterpret_cast<unsigned char*>(raster.data())))
      << "the source raster does not hold the rectangle";
  EXPECT_EQ(Cell(*write, 0, 0), kDefault) << "nothing changed";
  cache.l1.Unlock(write);
}

TEST_F(L1Cache, WriteAcrossFourTilesMarksExactlyThoseDirty)
{
  Cache cache(folder, notify);
  auto surface = cache.Surface();
  auto* lock = cache.l1.LockRegion(surface, 3, 0, 0, 3 * kEdge, 3 * kEdge);
  ASSERT_NE(lock, nullptr);
  std::vector<std::uint32_t> raster(4 * 4);
  for (std::uint32_t i = 0; i < raster.size(); ++i)
    raster[i] = i;
  EXPECT_TRUE(lock->WriteRect(2, 2, 4, 4, 2, 2, 4, 4, reinterpret_cast<unsigned char*>(raster.data())));
  std::vector<std::uint32_t> back(6 * 6, 1);
  EXPECT_TRUE(lock->ReadRect(1, 1, 6, 6, 1, 1, 6, 6, reinterpret_cast<unsigned char*>(back.data())));
  EXPECT_EQ(back[0], kDefault);
  EXPECT_EQ(back[1 * 6 + 1], 0u);
  EXPECT_EQ(back[4 * 6 + 4], 15u);
  cache.l1.Unlock(lock);
  cache.store.writes = 0;
  cache.l1.Commit(0);
  EXPECT_EQ(cache.store.writes, 4);
}

TEST_F(L1Cache, LockWithoutWaitingOnMissingTilesStartsTheirFetch)
{
  Cache cache(folder, notify);
  auto surface = cache.Surface();
  EXPECT_EQ(cache.l1.LockRegion(surface, 0, 0, 0, 8, 8), nullptr);
  cache.l1.Commit(0); // runs after the fetches
  auto* lock = cache.l1.LockRegion(surface, 0, 0, 0, 8, 8);
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(Cell(*lock, 7, 7), kDefault);
  cache.l1.Unlock(lock);
}

TEST_F(L1Cache, FifthWaiterFindsNoSignal)
{
  LogRecorder log({"SurfaceCache.L1"});
  Cache cache(folder, notify);
  auto surface = cache.Surface();
  auto* holder = cache.l1.LockRegion(surface, 3, 0, 0, 2, 2);
  ASSERT_NE(holder, nullptr);
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      auto* lock = cache.l1.LockRegion(surface, 3, 0, 0, 2, 2);
      EXPECT_NE(lock, nullptr);
      cache.l1.Unlock(lock);
    });
  ASSERT_TRUE(testsupport::WaitFor([&] { return cache.l1.GetStatistics().conflicts == 4; }, kWaitLimit));
  EXPECT_EQ(asbuilt_test::Message([&] { cache.l1.LockRegion(surface, 3, 1, 1, 1, 1); }),
            "signal pool underflow");
  EXPECT_TRUE(log.Has("signal pool underflow", Poco::Message::PRIO_CRITICAL));
  cache.l1.Unlock(holder);
  for (auto& waiter : waiters)
    waiter.join();
  auto* again = cache.l1.LockRegion(surface, 3, 1, 1, 1, 1);
  EXPECT_NE(again, nullptr) << "the refused lock left nothing behind";
  cache.l1.Unlock(again);
}

TEST_F(L1Cache, PreCommitFlushCallsBackAtOnceWithNothingToWrite)
{
  LogRecorder log({"SurfaceCache.L1"});
  Cache cache(folder, notify);
  int calls = 0;
  cache.l1.PreCommitFlush([&] { ++calls; }, 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log.Count("pre-commit flush queued 0"), 0u);
  cache.l1.PreCommitFlush([&] { ++calls; }, 5);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(log.Count("pre-commit flush queued 0"), 1u);
}

TEST_F(L1Cache, PreCommitFlushWritesDirtyTilesBeforeItCallsBack)
{
  Cache cache(folder, notify);
  auto surface = cache.Surface();
  auto* lock = cache.l1.LockRegion(surface, 3, 0, 0, 12, 4);
  std::vector<std::uint32_t> raster(12 * 4, 3);
  ASSERT_TRUE(lock->WriteRect(0, 0, 12, 4, 0, 0, 12, 4, reinterpret_cast<unsigned char*>(raster.data())));
  cache.l1.Unlock(lock);
  cache.store.writes = 0;
  std::promise<int> done;
  cache.l1.PreCommitFlush([&] { done.set_value(cache.store.writes); }, 5);
  auto result = done.get_future();
  ASSERT_EQ(result.wait_for(kWaitLimit), std::future_status::ready);
  EXPECT_EQ(result.get(), 3);
  cache.l1.Commit(0);
  EXPECT_EQ(cache.store.writes, 3) << "nothing was left dirty";
}

TEST_F(L1Cache, FailedCommitWriteLeavesTheTileDirty)
{
  Cache cache(folder, notify);
  auto surface = cache.Surface();
  auto* lock = cache.l1.LockRegion(surface, 3, 0, 0, 1, 1);
  std::uint32_t value = 77;
  ASSERT_TRUE(lock->WriteRect(0, 0, 1, 1, 0, 0, 1, 1, reinterpret_cast<unsigned char*>(&value)));
  cache.l1.Unlock(lock);
  cache.store.failWrites = true;
  cache.l1.Commit(0);
  cache.store.failWrites = false;
  cache.store.writes = 0;
  cache.l1.Commit(0);
  EXPECT_EQ(cache.store.writes, 1) << "the change is written at the next commit";
}

TEST_F(L1Cache, ThrowingStoreDoesNotHangTheCommit)
{
  static RunLengthCodec codec(0x54485257);
  auto& codecs = SurfaceCacheL2::RegisteredCodecs();
  if (std::find(codecs.begin(), codecs.end(), &codec) == codecs.end())
    codecs.push_back(&codec);
  Cache cache(folder, notify);
  auto surface = cache.l1.CreateSurface("coded", 0, 4, &kDefault, codec.GetFourCC());
  auto* lock = cache.l1.LockRegion(surface, 3, 0, 0, 1, 1);
  ASSERT_NE(lock, nullptr);
  std::uint32_t value = 5;
  ASSERT_TRUE(lock->WriteRect(0, 0, 1, 1, 0, 0, 1, 1, reinterpret_cast<unsigned char*>(&value)));
  cache.l1.Unlock(lock);
  codec.throwOnEncode = true;
  cache.l1.Commit(0);
  codec.throwOnEncode = false;
  cache.store.writes = 0;
  cache.l1.Commit(0);
  EXPECT_EQ(cache.store.writes, 1);
}

// Threads lock overlapping rectangles of a cache of 16 tiles and add to the cells they lock while
// an owner commits now and then; the cells must hold what a plain model of the adds says, in
// memory and again after the file is reopened.
TEST_F(L1Cache, ConcurrentLocksAndCommitsAgreeWithAModel)
{
  constexpr int kSide = 40; // cells: 10 x 10 tiles
  std::vector<std::atomic<std::uint32_t>> model(kSide * kSide);
  std::int32_t surface;
  {
    Cache cache(folder, notify, 16, 12, 8, 16);
    surface = cache.Surface();
    std::shared_mutex owner;
    std::atomic<bool> stop{false};
    std::thread committer([&] {
      while (!stop) {
        std::unique_lock exclusive(owner);
        cache.l1.Commit(0);
      }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&, t] {
        std::mt19937 random(t);
        for (int i = 0; i < 150; ++i) {
          int w = 1 + random() % 9, h = 1 + random() % 9;
          int x = random() % (kSide - w + 1), y = random() % (kSide - h + 1);
          std::shared_lock shared(owner);
          auto* lock = cache.l1.LockRegion(surface, 3, x, y, w, h);
          ASSERT_NE(lock, nullptr);
          std::vector<std::uint32_t> cells(w * h);
          ASSERT_TRUE(lock->ReadRect(x, y, w, h, x, y, w, h, reinterpret_cast<unsigned char*>(cells.data())));
          for (auto& cell : cells)
            cell = cell == kDefault ? 1 : cell + 1;
          ASSERT_TRUE(
              lock->WriteRect(x, y, w, h, x, y, w, h, reinterpret_cast<unsigned char*>(cells.data())));
          for (int cy = y; cy < y + h; ++cy)
            for (int cx = x; cx < x + w; ++cx)
              ++model[cy * kSide + cx];
          cache.l1.Unlock(lock);
        }
      });
    for (auto& thread : threads)
      thread.join();
    stop = true;
    committer.join();
  }
  Cache reopened(folder, notify, 16, 12, 8, 4, false);
  for (int y = 0; y < kSide; y += kEdge) {
    auto* lock = reopened.l1.LockRegion(surface, 2, 0, y, kSide, kEdge);
    ASSERT_NE(lock, nullptr);
    for (int cy = y; cy < y + kEdge; ++cy)
      for (int cx = 0; cx < kSide; ++cx) {
        std::uint32_t expected = model[cy * kSide + cx] ? model[cy * kSide + cx].load() : kDefault;
        ASSERT_EQ(Cell(*lock, cx, cy), expected) << cx << "," << cy;
      }
    reopened.l1.Unlock(lock);
  }
}

// A fetched tile is evictable as soon as its lock goes: the fetch lets go of it before the lock
// wakes, so a cache of one tile serves a second lock at once instead of waiting for room.
TEST_F(L1Cache, FetchedTileIsEvictableOnceItsLockIsReleased)
{
  Cache cache(folder, notify, 1, 0, 0);
  auto surface = cache.Surface();
  for (int i = 0; i < 50; ++i) {
    auto* lock = cache.l1.LockRegion(surface, 2, (i % 2) * kEdge, 0, 1, 1);
    ASSERT_NE(lock, nullptr);
    cache.l1.Unlock(lock);
    ASSERT_EQ(cache.l1.ResidentTiles(), 0) << i;
  }
}

// The store is attached only with surface ids below 65536: a cache already holding that many
// surfaces takes no further one, else the id it gave would keep the store from being attached
// again and every tile in it would be out of reach.
TEST_F(L1Cache, NoSurfaceTakesAnIdTheStoreCouldNotBeAttachedWith)
{
  constexpr std::int32_t kIds = 65536;
  {
    RecordingNotify owner;
    CountingStore store(owner);
    ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
    for (std::int32_t id = 0; id < kIds; ++id) {
      SurfaceInfo info;
      info.surface_id = id;
      info.name = "layer " + std::to_string(id);
      info.tileEdgeSize = kEdge;
      info.bytesPerElem = 4;
      info.defaultElem.assign(reinterpret_cast<const unsigned char*>(&kDefault),
                              reinterpret_cast<const unsigned char*>(&kDefault) + 4);
      ASSERT_TRUE(store.CreateSurface(info)) << id;
    }
    ASSERT_TRUE(store.Commit());
    store.Close();
  }
  LogRecorder log({"SurfaceCache.L1"});
  {
    Cache full(folder, notify, 250, 240, 185, 4, false);
    EXPECT_EQ(full.Surface("one more"), -1);
    EXPECT_TRUE(log.Has("no free surface id", Poco::Message::PRIO_ERROR));
    ASSERT_TRUE(full.l1.DeleteSurface(700));
    EXPECT_EQ(full.Surface("in the freed place"), 700);
  }
  Cache reopened(folder, notify, 250, 240, 185, 4, false);
  EXPECT_EQ(reopened.l1.FindSurface("in the freed place", 0), 700);
  EXPECT_EQ(reopened.l1.FindSurface("one more", 0), -1);
}

// A commit the disk refuses loses what was written since the one before; the store tells the owner
// of each tile lost, and the owner writes it again through the cache (here, as it draws or fetches
// it anew). Written again, the tile is stored by the next commit and read back after a reopen,
// whether its surface was committed before or made since.
TEST_F(L1Cache, ATileLostToACommitTheDiskRefusedIsStoredOnceTheOwnerWritesItAgain)
{
  const struct {
    const char* surface;
    bool committedFirst;
  } cases[] = {{"committed before", true}, {"made since the last commit", false}};
  using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.surface);
    notify.changed.clear();
    const std::uint32_t value = 77;
    const auto write = [&](SurfaceCacheL1& l1, std::int32_t surface) {
      auto* lock = l1.LockRegion(surface, 3, 1, 1, 1, 1);
      ASSERT_NE(lock, nullptr);
      EXPECT_TRUE(lock->WriteRect(1, 1, 1, 1, 1, 1, 1, 1, reinterpret_cast<const unsigned char*>(&value)));
      l1.Unlock(lock);
    };
    {
      Cache cache(folder, notify);
      std::int32_t surface = -1;
      if (c.committedFirst) {
        surface = cache.Surface(c.surface);
        cache.l1.Commit(0);
      }
      cache.Surface("another");
      cache.l1.Commit(0);
      if (!c.committedFirst)
        surface = cache.Surface(c.surface);
      write(cache.l1, surface);
      {
        // The write-ahead log may not grow: the commit's pages do not reach it.
        testsupport::FileSizeLimit full(std::filesystem::file_size(folder.Base() + ".db-wal"));
        cache.l1.Commit(0);
      }
      {
        std::lock_guard lock(notify.mutex);
        ASSERT_EQ(notify.changed, (std::vector<Key>{{surface, 0, 0}}))
            << "the owner is told of the lost tile";
      }
      write(cache.l1, surface);
      cache.l1.Commit(0);
    }
    Cache reopened(folder, notify, 250, 240, 185, 4, false);
    const std::int32_t surface = reopened.l1.FindSurface(c.surface, 0);
    ASSERT_NE(surface, -1) << "the surface is kept";
    auto* lock = reopened.l1.LockRegion(surface, 2, 1, 1, 1, 1);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(Cell(*lock, 1, 1), value) << "the tile written again is stored";
    reopened.l1.Unlock(lock);
  }
}

// A surface deleted just before a commit the disk refused stays deleted: the undone commit brings
// back neither it nor its cells, whether its id was left free or given to a surface made since.
TEST_F(L1Cache, ASurfaceDeletedBeforeACommitTheDiskRefusedStaysDeleted)
{
  for (const bool idReused : {false, true}) {
    SCOPED_TRACE(idReused ? "id given to a new surface" : "id left free");
    const std::uint32_t old = 5;
    {
      Cache cache(folder, notify);
      const std::int32_t deleted = cache.Surface("deleted");
      auto* lock = cache.l1.LockRegion(deleted, 3, 1, 1, 1, 1);
      ASSERT_NE(lock, nullptr);
      EXPECT_TRUE(lock->WriteRect(1, 1, 1, 1, 1, 1, 1, 1, reinterpret_cast<const unsigned char*>(&old)));
      cache.l1.Unlock(lock);
      cache.l1.Commit(0);
      ASSERT_TRUE(cache.l1.DeleteSurface(deleted));
      if (idReused) {
        ASSERT_EQ(cache.Surface("new"), deleted);
      }
      {
        // The write-ahead log may not grow: the commit's pages do not reach it.
        testsupport::FileSizeLimit full(std::filesystem::file_size(folder.Base() + ".db-wal"));
        cache.l1.Commit(0);
      }
      cache.l1.Commit(0);
    }
    Cache reopened(folder, notify, 250, 240, 185, 4, false);
    EXPECT_EQ(reopened.l1.FindSurface("deleted", 0), -1) << "the deleted surface came back";
    if (!idReused)
      continue;
    const std::int32_t surface = reopened.l1.FindSurface("new", 0);
    ASSERT_NE(surface, -1) << "the surface made since is kept";
    auto* lock = reopened.l1.LockRegion(surface, 2, 1, 1, 1, 1);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(Cell(*lock, 1, 1), kDefault) << "the new surface holds the deleted one's cells";
    reopened.l1.Unlock(lock);
  }
}

// A surface whose delete the store refused once is not kept by the store behind the cache's back:
// a surface given its id since (a layer made again under the same name, or another one) starts
// blank, and neither the deleted surface nor its cells are back after a reopen.
TEST_F(L1Cache, ASurfaceWhoseDeleteTheStoreRefusedIsDeletedAgain)
{
  for (const char* idGivenTo : {static_cast<const char*>(nullptr), "deleted", "new"}) {
    SCOPED_TRACE(idGivenTo ? std::string("id given to ") + idGivenTo : "id left free");
    const std::uint32_t old = 5;
    {
      Cache cache(folder, notify);
      const std::int32_t deleted = cache.Surface("deleted");
      auto* lock = cache.l1.LockRegion(deleted, 3, 1, 1, 1, 1);
      ASSERT_NE(lock, nullptr);
      EXPECT_TRUE(lock->WriteRect(1, 1, 1, 1, 1, 1, 1, 1, reinterpret_cast<const unsigned char*>(&old)));
      cache.l1.Unlock(lock);
      cache.l1.Commit(0);
      cache.store.refuseDeletes = 1;
      ASSERT_TRUE(cache.l1.DeleteSurface(deleted));
      EXPECT_EQ(cache.l1.FindSurface("deleted", 0), -1);
      if (idGivenTo) {
        ASSERT_EQ(cache.Surface(idGivenTo), deleted);
        lock = cache.l1.LockRegion(deleted, 2, 1, 1, 1, 1);
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(Cell(*lock, 1, 1), kDefault) << "the new surface reads the deleted one's cells";
        cache.l1.Unlock(lock);
      }
      cache.l1.Commit(0);
    }
    Cache reopened(folder, notify, 250, 240, 185, 4, false);
    const std::int32_t kept = idGivenTo ? reopened.l1.FindSurface(idGivenTo, 0) : -1;
    for (const char* name : {"deleted", "new"})
      if (!idGivenTo || std::string(name) != idGivenTo) {
        EXPECT_EQ(reopened.l1.FindSurface(name, 0), -1) << name << " is stored";
      }
    if (!idGivenTo)
      continue;
    ASSERT_NE(kept, -1) << "the surface made since is kept";
    auto* lock = reopened.l1.LockRegion(kept, 2, 1, 1, 1, 1);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(Cell(*lock, 1, 1), kDefault) << "the stored surface holds the deleted one's cells";
    reopened.l1.Unlock(lock);
  }
}

// A layer deleted and made again under its name before a commit the disk refused is a new surface
// under the old one's id: the undone commit brings the old surface back in the store, and the new
// one must not take its cells, neither while the cache runs nor after a reopen.
TEST_F(L1Cache, ASurfaceMadeAgainUnderItsNameBeforeACommitTheDiskRefusedStartsBlank)
{
  const std::uint32_t old = 5;
  {
    Cache cache(folder, notify);
    const std::int32_t first = cache.Surface("remade");
    auto* lock = cache.l1.LockRegion(first, 3, 1, 1, 1, 1);
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->WriteRect(1, 1, 1, 1, 1, 1, 1, 1, reinterpret_cast<const unsigned char*>(&old)));
    cache.l1.Unlock(lock);
    cache.l1.Commit(0);
    ASSERT_TRUE(cache.l1.DeleteSurface(first));
    ASSERT_EQ(cache.Surface("remade"), first);
    {
      // The write-ahead log may not grow: the commit's pages do not reach it.
      testsupport::FileSizeLimit full(std::filesystem::file_size(folder.Base() + ".db-wal"));
      cache.l1.Commit(0);
    }
    lock = cache.l1.LockRegion(first, 2, 1, 1, 1, 1);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(Cell(*lock, 1, 1), kDefault) << "the surface made again reads the deleted one's cells";
    cache.l1.Unlock(lock);
    cache.l1.Commit(0);
  }
  Cache reopened(folder, notify, 250, 240, 185, 4, false);
  const std::int32_t surface = reopened.l1.FindSurface("remade", 0);
  ASSERT_NE(surface, -1) << "the surface made again is kept";
  auto* lock = reopened.l1.LockRegion(surface, 2, 1, 1, 1, 1);
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(Cell(*lock, 1, 1), kDefault) << "the stored surface holds the deleted one's cells";
  reopened.l1.Unlock(lock);
}

// The store may refuse the delete of a surface again when the cache retries it before giving its
// id to a new surface. The new surface reads blank meanwhile, is made in the store once the old one
// is gone, and keeps what was written to it.
TEST_F(L1Cache, ASurfaceGivenTheIdOfOneWhoseDeleteWasRefusedTwiceIsStored)
{
  for (const char* idGivenTo : {"deleted", "new"}) {
    SCOPED_TRACE(std::string("id given to ") + idGivenTo);
    std::filesystem::remove_all(folder.path);
    std::filesystem::create_directories(folder.path);
    const std::uint32_t old = 5, written = 9;
    {
      Cache cache(folder, notify);
      const std::int32_t deleted = cache.Surface("deleted");
      auto* lock = cache.l1.LockRegion(deleted, 3, 1, 1, 1, 1);
      ASSERT_NE(lock, nullptr);
      EXPECT_TRUE(lock->WriteRect(1, 1, 1, 1, 1, 1, 1, 1, reinterpret_cast<const unsigned char*>(&old)));
      cache.l1.Unlock(lock);
      cache.l1.Commit(0);
      // Refused when deleted, and again when the id is given to the new surface.
      cache.store.refuseDeletes = 2;
      ASSERT_TRUE(cache.l1.DeleteSurface(deleted));
      ASSERT_EQ(cache.Surface(idGivenTo), deleted);
      lock = cache.l1.LockRegion(deleted, 3, 0, 0, 2, 2);
      ASSERT_NE(lock, nullptr);
      EXPECT_EQ(Cell(*lock, 1, 1), kDefault) << "the new surface reads the deleted one's cells";
      EXPECT_TRUE(lock->WriteRect(0, 0, 1, 1, 0, 0, 1, 1, reinterpret_cast<const unsigned char*>(&written)));
      cache.l1.Unlock(lock);
      cache.l1.Commit(0);
      cache.l1.Commit(0);
    }
    Cache reopened(folder, notify, 250, 240, 185, 4, false);
    if (std::string(idGivenTo) != "deleted") {
      EXPECT_EQ(reopened.l1.FindSurface("deleted", 0), -1) << "the deleted surface is stored";
    }
    const std::int32_t kept = reopened.l1.FindSurface(idGivenTo, 0);
    ASSERT_NE(kept, -1) << "the new surface is lost";
    auto* lock = reopened.l1.LockRegion(kept, 2, 0, 0, 2, 2);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(Cell(*lock, 0, 0), written) << "what was written to the new surface is lost";
    EXPECT_EQ(Cell(*lock, 1, 1), kDefault) << "the stored surface holds the deleted one's cells";
    reopened.l1.Unlock(lock);
  }
}

// A surface made while the store is detached from another thread (a layer added as the project
// closes) is either made before the detach and goes with it, or refused once the store is gone:
// the tile size and the store it is cut from are read under the surface list's lock, so the
// detach's reset of them is never seen half-way, and a detached cache holds no surface.
TEST_F(L1Cache, ASurfaceMadeWhileTheStoreIsDetachedIsNotLeftBehind)
{
  Cache cache(folder, notify);
  std::atomic<bool> detached{false};
  std::thread maker([&] {
    // Until the creating thread sees the store gone, then once more with the store gone.
    while (cache.l1.TileBytes() != 0)
      cache.Surface("late");
    detached = cache.Surface("late") == -1;
  });
  cache.Stop();
  maker.join();
  EXPECT_TRUE(detached) << "a surface was made after the store was detached";
  EXPECT_EQ(cache.l1.FindSurface("late", 0), -1) << "the detached cache kept a surface";
  EXPECT_EQ(cache.l1.TileBytes(), 0);
}
