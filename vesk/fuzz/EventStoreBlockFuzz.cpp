// Fuzz target for the event queue store's reader: any blob found in a block row, however
// damaged, is inflated and walked event by event without a fault, a read beyond its bytes or an
// allocation the blob's own length fields ask for; the only outcomes are events, a
// std::runtime_error ("unexpected delimiter") or the byte stream's StreamException.
//
// Built by `make fuzz` (clang, libFuzzer) as eventstoreblock_fuzz; seeded from the block rows the
// store's tests leave with VELMORA_FUZZ_SEEDS=<folder>. The database lives in /dev/shm when there
// is one, so that the store's syncs cost little (else in $TMPDIR), and goes with the process:
//   VELMORA_FUZZ_SEEDS=corpus build/bin/vesk_tests && build-fuzz/bin/eventstoreblock_fuzz -max_total_time=120 corpus/vesk-eventstore
#include "testsupport/FuzzScratch.h"
#include "vesk/DataLoggerCore/EventQueueStoreSQLite.h"
#include "vesk/DataLoggerCore/SerializeEventBinary.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

using data_logger::core::EventQueueStoreSQLite;

namespace {

// The database's folder, removed with its files when the process ends.
struct Folder {
  std::string path;
  ~Folder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::string& Base()
{
  static const Folder folder{[] {
    char templ[] = "/dev/shm/velmora-storefuzz-XXXXXX";
    std::string fallback = fuzz::TempFolder() + "/velmora-storefuzz-XXXXXX";
    const char* made = ::mkdtemp(templ);
    if (!made)
      made = ::mkdtemp(fallback.data());
    if (!made)
      std::abort();
    return std::string(made);
  }()};
  static const std::string base = [] {
    const std::string path = folder.path + "/store";
    EventQueueStoreSQLite::Storage storage;
    if (!storage.Create(path))
      std::abort();
    EventQueueStoreSQLite store(std::shared_ptr<EventQueueStoreSQLite::Storage>(&storage, [](auto*) {}),
                                std::make_shared<data_logger::core::SerializeEventBinary>(), "fuzz");
    return path;
  }();
  return base;
}

// Replaces every block by the input, written outside the store as a damaged file would hold it.
void PutBlob(const std::uint8_t* data, std::size_t size)
{
  sqlite3* db = nullptr;
  if (sqlite3_open((Base() + ".db").c_str(), &db) != SQLITE_OK)
    std::abort();
  sqlite3_exec(db, "PRAGMA synchronous=OFF; DELETE FROM blocks;", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO blocks (channel_id, block) VALUES (1, ?1);", -1, &insert, nullptr);
  sqlite3_bind_blob64(insert, 1, data, size, SQLITE_STATIC);
  if (sqlite3_step(insert) != SQLITE_DONE)
    std::abort();
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  PutBlob(data, size);
  auto storage = std::make_shared<EventQueueStoreSQLite::Storage>();
  if (!storage->Open(Base()))
    std::abort();
  EventQueueStoreSQLite store(storage, std::make_shared<data_logger::core::SerializeEventBinary>(), "fuzz");
  bool read = false;
  try {
    read = store.ReadBlock();
    for (int i = 0; read && i < 100000 && store.ReadEvent(); ++i) {
    }
  } catch (const std::runtime_error&) {
  } catch (const serial::StreamBuffer<unsigned char>::StreamException&) {
  }
  // A block that was read can always be deleted; one whose bytes did not inflate stays unread.
  if (read) {
    store.PopBlock();
    if (!store.IsEmpty())
      std::abort();
  }
  return 0;
}
