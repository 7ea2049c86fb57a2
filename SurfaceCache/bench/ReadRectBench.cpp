// Reading a 256 x 256 rectangle of 4-byte cells through the surface cache, with the tile resident
// (hit) and fetched from the SQLite store on every read (miss), against a plain SQLite read of the
// same bytes as one blob from a table of its own, measured in the same run. Each benchmark reports
// "vs_sqlite_blob": its time per read divided by the plain read's.
#include "SurfaceCache/Log.h"
#include "SurfaceCache/SurfaceCacheL1.h"
#include "SurfaceCache/SurfaceCacheL2SQLite.h"

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace surface_cache;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int32_t kSide = 256;
constexpr std::int32_t kTileBytes = kSide * kSide * 4;

class QuietOwner : public SurfaceCacheL2::Notify {
public:
  void TileChanged(std::int32_t, std::int32_t, std::int32_t) override {}
  void SetSequence(std::int64_t) override {}
  bool ReadUserMetaData(Poco::BinaryReader&) override { return true; }
  bool WriteUserMetaData(Poco::BinaryWriter&) override { return true; }
};

std::filesystem::path Folder()
{
  static std::filesystem::path folder = [] {
    auto path =
        std::filesystem::temp_directory_path() / ("surface_cache_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

std::vector<unsigned char> Pattern()
{
  std::vector<unsigned char> bytes(kTileBytes);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<unsigned char>(i * 7 + (i >> 10));
  return bytes;
}

template <typename Work> double SecondsPer(Work work, int count)
{
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    auto start = Clock::now();
    for (int i = 0; i < count; ++i)
      work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / count);
  }
  return best;
}

// One blob in a plain table, read with a prepared statement and copied out.
double PlainBlobSeconds()
{
  static const double seconds = [] {
    const auto path = (Folder() / "plain.db").string();
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t (id int, b blob); CREATE INDEX i ON t (id);", nullptr, nullptr, nullptr);
    auto bytes = Pattern();
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (1, ?);", -1, &insert, nullptr);
    sqlite3_bind_blob(insert, 1, bytes.data(), int(bytes.size()), SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_finalize(insert);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT b FROM t WHERE id=?;", -1, &select, nullptr);
    std::vector<unsigned char> out(kTileBytes);
    double result = SecondsPer(
        [&] {
          sqlite3_bind_int(select, 1, 1);
          if (sqlite3_step(select) == SQLITE_ROW)
            std::memcpy(out.data(), sqlite3_column_blob(select, 0),
                        std::size_t(sqlite3_column_bytes(select, 0)));
          sqlite3_reset(select);
        },
        200);
    sqlite3_finalize(select);
    sqlite3_close(db);
    return result;
  }();
  return seconds;
}

// A cache of one stored 256 x 256 tile; with maxTiles 1 and a flush threshold of 0 every unlock
// evicts it, so every read fetches it again.
struct CacheWithTile {
  explicit CacheWithTile(bool evictEveryTime)
      : l1(4, evictEveryTime ? 1 : 4, evictEveryTime ? 0 : 2, 0, 1), path((Folder() / "cache").string())
  {
    InitLoggers();
    store.Create(path, kTileBytes);
    l1.AttachL2(&store);
    worker = std::thread([this] { l1.RunL2Jobs(); });
    const std::uint32_t none = 0;
    surface = l1.CreateSurface("bench", 0, 4, &none, 0);
    auto bytes = Pattern();
    auto* lock = l1.LockRegion(surface, 3, 0, 0, kSide, kSide);
    lock->WriteRect(0, 0, kSide, kSide, 0, 0, kSide, kSide, bytes.data());
    l1.Unlock(lock);
    l1.Commit(0);
  }
  ~CacheWithTile()
  {
    l1.Commit(0);
    l1.DetachL2();
    store.Close();
    worker.join();
  }
  void Read(std::vector<unsigned char>& out)
  {
    auto* lock = l1.LockRegion(surface, 2, 0, 0, kSide, kSide);
    lock->ReadRect(0, 0, kSide, kSide, 0, 0, kSide, kSide, out.data());
    l1.Unlock(lock);
  }

  QuietOwner owner;
  SurfaceCacheL2SQLite store{owner};
  SurfaceCacheL1 l1;
  std::string path;
  std::thread worker;
  std::int32_t surface = -1;
};

void ReadRect(benchmark::State& state, bool miss)
{
  const double reference = PlainBlobSeconds();
  CacheWithTile cache(miss);
  std::vector<unsigned char> out(kTileBytes);
  for (auto _ : state) {
    cache.Read(out);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != Pattern())
    state.SkipWithError("the cells read differ from those written");
  const auto before = cache.l1.GetStatistics();
  state.counters["vs_sqlite_blob"] = SecondsPer([&] { cache.Read(out); }, 100) / reference;
  const auto after = cache.l1.GetStatistics();
  state.counters["fetches_per_read"] = double(after.misses - before.misses) / 300.0;
}

void ReadRectHit(benchmark::State& state)
{
  ReadRect(state, false);
}
void ReadRectMiss(benchmark::State& state)
{
  ReadRect(state, true);
}

} // namespace

BENCHMARK(ReadRectHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadRectMiss)->Unit(benchmark::kMicrosecond);
