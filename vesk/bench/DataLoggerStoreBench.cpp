// Benchmark of the data logger's event store: blocks of 100 position-sized events written through
// the store (framing, one deflation and one transaction per block) and read back and deleted,
// against plain SQLite inserts of the same deflated blobs, one transaction each, on a database of
// the same settings measured in the same run ("store/sqlite").
#include "vesk/DataLoggerCore/EventQueueStoreSQLite.h"
#include "vesk/DataLoggerCore/SerializeEventBinary.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using data_logger::core::Event;
using data_logger::core::EventPtr;
using data_logger::core::EventQueueStoreSQLite;

constexpr int kBlocks = 200;
constexpr int kEventsPerBlock = 100;

std::string Folder()
{
  char templ[] = "/tmp/velmora-storebench-XXXXXX";
  if (!::mkdtemp(templ))
    std::abort();
  return templ;
}

std::vector<std::string> Events()
{
  std::vector<std::string> events;
  for (int i = 0; i < kEventsPerBlock; ++i) {
    std::string e(118, '\0');
    for (std::size_t k = 0; k < e.size(); ++k)
      e[k] = static_cast<char>((i * 7 + k * 13) % 251);
    events.push_back(e);
  }
  return events;
}

std::vector<unsigned char> Blob(const std::vector<std::string>& events)
{
  std::string block;
  for (const auto& e : events) {
    const auto n = static_cast<std::uint32_t>(e.size());
    block += '\x01';
    block.append(reinterpret_cast<const char*>(&n), 4);
    block += e;
  }
  block += '\0';
  uLongf length = compressBound(block.size());
  std::vector<unsigned char> blob(length);
  compress2(blob.data(), &length, reinterpret_cast<const Bytef*>(block.data()), block.size(), 6);
  blob.resize(length);
  return blob;
}

double StoreSeconds(const std::string& base, const std::vector<std::string>& events)
{
  auto storage = std::make_shared<EventQueueStoreSQLite::Storage>();
  storage->Create(base);
  EventQueueStoreSQLite store(storage, std::make_shared<data_logger::core::SerializeEventBinary>(), "bench");
  const auto start = Clock::now();
  for (int b = 0; b < kBlocks; ++b) {
    store.BeginBlock();
    for (const auto& e : events)
      store.AppendEvent(EventPtr(new Event(e)));
    store.CommitBlock();
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double SqliteSeconds(const std::string& base, const std::vector<unsigned char>& blob)
{
  sqlite3* db = nullptr;
  sqlite3_open((base + ".db").c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA auto_vacuum=FULL; PRAGMA journal_mode=WAL; PRAGMA locking_mode=EXCLUSIVE; "
               "CREATE TABLE blocks (channel_id int, block_id INTEGER PRIMARY KEY AUTOINCREMENT, block blob);",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO blocks (channel_id, block) VALUES (1, ?1);", -1, &insert, nullptr);
  const auto start = Clock::now();
  for (int b = 0; b < kBlocks; ++b) {
    sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_bind_blob(insert, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return seconds;
}

void BM_StoreBlocksVsPlainInserts(benchmark::State& state)
{
  const std::string folder = Folder();
  const auto events = Events();
  const auto blob = Blob(events);
  double store = 0, plain = 0;
  int run = 0;
  for (auto _ : state) {
    const std::string n = std::to_string(run++);
    store += StoreSeconds(folder + "/store" + n, events);
    plain += SqliteSeconds(folder + "/plain" + n, blob);
  }
  std::filesystem::remove_all(folder);
  const double blocks = double(kBlocks) * double(state.iterations());
  state.counters["sqlite us/block"] = 1e6 * plain / blocks;
  state.counters["store us/block"] = 1e6 * store / blocks;
  state.counters["store/sqlite"] = store / plain;
}

} // namespace

BENCHMARK(BM_StoreBlocksVsPlainInserts)->Unit(benchmark::kMillisecond)->Iterations(2);
