/*
 * Exercises the SQLite-backed second-level tile cache end to end: each test drives a store over a
 * fresh folder through create, write, read, commit, evict and reopen, and checks what survives.
 * Two side channels observe the store: the notify object, which carries the byte total, the user
 * payload and the list of tiles reported as changed, and a log recorder for error texts. Faults
 * are planted by running SQL on the file between sessions, often as triggers that refuse a
 * statement, so a store must be closed before that happens. Most tests therefore use nested
 * scopes, where leaving the scope closes one session before the next opens the same file.
 */
#include "SurfaceCache/SurfaceCacheL2SQLite.h"
#include "AsBuiltCore/tests/support/LogRecorder.h"
#include "SurfaceCache/Log.h"
#include "SurfaceCache/tests/support/CacheFixtures.h"
#include "testsupport/FileSizeLimit.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace surface_cache;
using namespace surface_cache_test;
using asbuilt_test::LogRecorder;

namespace {

// One full tile of the test surfaces: 32 * 32 elements of 4 bytes = 4096. Budgets and expected
// totals below are multiples of it, so it has to change together with Surface().
constexpr std::int32_t kTileBytes = 4096;
// The code under which the run-length codec is registered. A surface carrying it has its tiles
// stored coded, while the default 0 stores them as they are.
constexpr std::uint32_t kRunLength = 0x52554C45;

// Describes a surface the store accepts. The name is derived from the id, and the other fields are
// the same for every id so that tests can compare or spoil one field at a time.
SurfaceInfo Surface(std::int32_t id, std::uint32_t codec = 0)
{
  SurfaceInfo info;
  info.surface_id = id;
  info.name = "surface " + std::to_string(id);
  info.level = 1;
  info.tileEdgeSize = 32;
  info.bytesPerElem = 4;
  // Must hold exactly bytesPerElem bytes. Its last byte is the marker for a blank tile: tests
  // check read[3] == 0x7F, which no tile they write there has at that index.
  info.defaultElem = {0xFF, 0xFF, 0xFF, 0x7F};
  info.codecFourCC = codec;
  return info;
}

// Builds a tile of 64 runs of 64 equal bytes, the values counting up from the seed. Tile(3) holds
// 3 in bytes 0 to 63, 4 in bytes 64 to 127, and so on up to 66. Different seeds give different
// first bytes, so mixed-up tiles are noticed, and the runs make the coded size predictable.
std::vector<unsigned char> Tile(unsigned char seed)
{
  std::vector<unsigned char> bytes(kTileBytes);
  // The cast wraps at 256: with seed 0xEE the 19th run is 0 again. Only the first byte matters to
  // the tests that use that seed.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<unsigned char>(seed + i / 64);
  return bytes;
}

// Gives each test its own folder and notify object. Stores are locals of the test bodies, so they
// are closed before these members are destroyed.
class L2Store : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    InitLoggers();
    // Static because the registry keeps a plain pointer to the codec, which has to outlive this
    // function and every store.
    static RunLengthCodec codec(kRunLength);
    auto& codecs = SurfaceCacheL2::RegisteredCodecs();
    // Suite set-up can run more than once in a process, for example with repeated test runs. The
    // check keeps the codec from being registered twice.
    if (std::find(codecs.begin(), codecs.end(), &codec) == codecs.end())
      codecs.push_back(&codec);
  }

  // Runs SQL on the closed cache file directly.
  void Sql(const std::string& sql)
  {
    // Needs every store on this file to be closed, as an open one holds the database locked. An
    // ASSERT here only leaves this helper; the calling test goes on with its failure recorded.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder.Base() + ".db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  TestFolder folder;
  RecordingNotify notify;
};

} // namespace

// Round trip through a second store object: tiles, surface descriptions, the create parameter and
// the owner's payload must all come from the file. One surface is stored raw and one coded, and
// negative coordinates are included in both.
TEST_F(L2Store, TilesAndSurfacesPersistAcrossACommitAndReopen)
{
  auto written = Tile(3);
  {
    SurfaceCacheL2SQLite store(notify);
    ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
    EXPECT_EQ(store.GetCreateParameter(), kTileBytes);
    ASSERT_TRUE(store.CreateSurface(Surface(0)));
    ASSERT_TRUE(store.CreateSurface(Surface(5, kRunLength)));
    EXPECT_TRUE(store.WriteTile(0, -1, 2, written.data(), kTileBytes));
    EXPECT_TRUE(store.WriteTile(5, 7, -7, written.data(), kTileBytes));
    // The raw tile adds 4096. The coded one has 64 runs at two bytes each, 128, for a total of
    // 4224.
    EXPECT_EQ(notify.sequence, kTileBytes + 2 * 64) << "the coded tile counts with its coded size";
    // Set just before the commit because the commit is what asks the owner for its payload; the
    // open below hands the same value back in payloadRead.
    notify.payload = 99;
    ASSERT_TRUE(store.Commit());
  }
  SurfaceCacheL2SQLite store(notify);
  ASSERT_TRUE(store.Open(folder.Base()));
  EXPECT_EQ(notify.payloadRead, 99);
  EXPECT_EQ(store.GetCreateParameter(), kTileBytes);
  std::vector<SurfaceInfo*> surfaces;
  ASSERT_TRUE(store.GetSurfaces(surfaces));
  ASSERT_EQ(surfaces.size(), 2u);
  EXPECT_EQ(surfaces[1]->surface_id, 5);
  // The file can only hold the codec's code, so the pointer has to be looked up again among the
  // registered codecs on opening.
  EXPECT_NE(surfaces[1]->codec, nullptr);
  EXPECT_EQ(surfaces[0]->defaultElem, Surface(0).defaultElem);
  for (auto [id, x, y] : {std::tuple{0, -1, 2}, std::tuple{5, 7, -7}}) {
    std::vector<unsigned char> read(kTileBytes);
    EXPECT_TRUE(store.ReadTile(id, x, y, read.data(), kTileBytes));
    EXPECT_EQ(read, written);
  }
  // Successful reads and writes are not changes the owner has to hear about.
  EXPECT_TRUE(notify.changed.empty());
}

// A tile that was never written is a successful read, unlike one whose data is damaged: the result
// is true, the buffer is filled with the default element and nothing is reported.
TEST_F(L2Store, UnwrittenTilesReadAsDefaultCells)
{
  SurfaceCacheL2SQLite store(notify);
  ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
  ASSERT_TRUE(store.CreateSurface(Surface(0)));
  // The buffer is three bytes longer than 1024 whole elements. The 0xAB filling shows whether the
  // store writes into that remainder: bytes 4096 to 4098 must keep it.
  std::vector<unsigned char> read(kTileBytes + 3, 0xAB);
  EXPECT_TRUE(store.ReadTile(0, 4, 4, read.data(), kTileBytes + 3));
  for (std::size_t i = 0; i < std::size_t(kTileBytes); i += 4)
    ASSERT_EQ(read[i + 3], 0x7F) << i;
  EXPECT_EQ(read[kTileBytes], 0xAB) << "bytes after the last whole element are left";
  EXPECT_TRUE(notify.changed.empty());
}

// Closing a store, here by its destructor, drops what was written since the last commit.
TEST_F(L2Store, UncommittedWritesAreLostOnClose)
{
  {
    SurfaceCacheL2SQLite store(notify);
    ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
    ASSERT_TRUE(store.CreateSurface(Surface(0)));
    // Commits the surface alone, so that after the reopen the read fails to find only the tile and
    // not its surface.
    ASSERT_TRUE(store.Commit());
    auto tile = Tile(9);
    ASSERT_TRUE(store.WriteTile(0, 0, 0, tile.data(), kTileBytes));
  }
  SurfaceCacheL2SQLite store(notify);
  ASSERT_TRUE(store.Open(folder.Base()));
  std::vector<unsigned char> read(kTileBytes);
  EXPECT_TRUE(store.ReadTile(0, 0, 0, read.data(), kTileBytes));
  // The lost tile would have 9 here.
  EXPECT_EQ(read[3], 0x7F);
}

// Overwriting replaces the stored tile at once, yet the running byte total adds both writes. It is
// an upper estimate until a commit works it out anew.
TEST_F(L2Store, WritingATileTwiceKeepsOneRowAndCountsBothUntilCommit)
{
  SurfaceCacheL2SQLite store(notify);
  ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
  ASSERT_TRUE(store.CreateSurface(Surface(0)));
  auto first = Tile(1), second = Tile(2);
  ASSERT_TRUE(store.WriteTile(0, 1, 1, first.data(), kTileBytes));
  ASSERT_TRUE(store.WriteTile(0, 1, 1, second.data(), kTileBytes));
  EXPECT_EQ(notify.sequence, 2 * kTileBytes);
  std::vector<unsigned char> read(kTileBytes);
  EXPECT_TRUE(store.ReadTile(0, 1, 1, read.data(), kTileBytes));
  EXPECT_EQ(read, second);
  ASSERT_TRUE(store.Commit());
  ASSERT_TRUE(store.WriteTile(0, 2, 1, first.data(), kTileBytes));
  // The commit brought the total down from 8192 to 4096, the size of the one tile kept; this write
  // adds 4096 again.
  EXPECT_EQ(notify.sequence, 2 * kTileBytes) << "the commit recomputed the total";
  store.Close();
  std::int64_t rows = -1;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder.Base() + ".db").c_str(), &db), SQLITE_OK);
  // Packs both counts into one number, index rows in the tens and blobs in the units. An overwrite
  // that left its old blob behind would give 12, and the uncommitted second tile would give 22 if
  // closing had stored it.
  sqlite3_exec(
      db, "SELECT (SELECT COUNT(*) FROM scTileIndex) * 10 + (SELECT COUNT(*) FROM scTileBlob);",
      [](void* out, int, char** values, char**) {
        *static_cast<std::int64_t*>(out) = std::stoll(values[0]);
        // A non-zero result would make sqlite3_exec stop with an abort.
        return 0;
      },
      &rows, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(rows, 11) << "one index row and one blob, the second tile never committed";
}

// The argument of EvictLRU is the number of bytes that may stay, not the number to free. Reads
// count as uses, so the order of eviction can differ from the order of writing.
TEST_F(L2Store, EvictLRUDeletesOldestFirstAndReportsEachTile)
{
  SurfaceCacheL2SQLite store(notify);
  ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
  ASSERT_TRUE(store.CreateSurface(Surface(0)));
  auto tile = Tile(4);
  for (int x = 0; x < 4; ++x)
    ASSERT_TRUE(store.WriteTile(0, x, 0, tile.data(), kTileBytes));
  std::vector<unsigned char> read(kTileBytes);
  ASSERT_TRUE(store.ReadTile(0, 0, 0, read.data(), kTileBytes)); // tile 0 is now the most recent
  // Four tiles fit the budget exactly, so nothing goes.
  EXPECT_TRUE(store.EvictLRU(4 * kTileBytes));
  EXPECT_TRUE(notify.changed.empty());
  // Two of the four must go. Tile 0 was read last, which leaves the order 1, 2, 3, 0, and so 1 and
  // 2 are evicted.
  EXPECT_TRUE(store.EvictLRU(2 * kTileBytes));
  using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
  EXPECT_EQ(notify.changed, (std::vector<Key>{{0, 1, 0}, {0, 2, 0}}));
  notify.changed.clear();
  // A budget of zero empties the store, still in order of use: 3 first, then 0.
  EXPECT_TRUE(store.EvictLRU(0));
  EXPECT_EQ(notify.changed, (std::vector<Key>{{0, 3, 0}, {0, 0, 0}}));
  // An evicted tile reads like one that was never written: success with default cells.
  EXPECT_TRUE(store.ReadTile(0, 0, 0, read.data(), kTileBytes));
  EXPECT_EQ(read[3], 0x7F);
}

// Covers the reasons to refuse a surface and the id's reuse after a delete. Each refusal must
// leave the surface list as it was.
TEST_F(L2Store, SurfacesNeedKnownCodecsAndUniqueIdsAndDeleteWithTheirTiles)
{
  LogRecorder log({"SurfaceCache.L2"});
  SurfaceCacheL2SQLite store(notify);
  ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
  EXPECT_FALSE(store.CreateSurface(Surface(0, 0x4E4F4E45)));
  // The message prints the code in decimal: 0x4E4F4E45 is 1313820229.
  EXPECT_TRUE(log.Has("CreateSurface : surface id 0 references non-existing codec fourcc 1313820229",
                      Poco::Message::PRIO_ERROR));
  std::vector<SurfaceInfo*> surfaces;
  store.GetSurfaces(surfaces);
  EXPECT_TRUE(surfaces.empty());
  ASSERT_TRUE(store.CreateSurface(Surface(0)));
  EXPECT_FALSE(store.CreateSurface(Surface(0)));
  EXPECT_TRUE(log.Has("CreateSurface : duplicate surface", Poco::Message::PRIO_ERROR));
  auto broken = Surface(1);
  // Leaves three bytes for an element of four, which could not fill a tile evenly.
  broken.defaultElem.pop_back();
  EXPECT_FALSE(store.CreateSurface(broken));

  auto tile = Tile(5);
  ASSERT_TRUE(store.WriteTile(0, 0, 0, tile.data(), kTileBytes));
  EXPECT_TRUE(store.DeleteSurface(0));
  EXPECT_FALSE(store.DeleteSurface(0));
  EXPECT_TRUE(log.Has("unknown surface", Poco::Message::PRIO_ERROR));
  // Reuses the id on purpose: tiles are found by surface id, so any left over from the deleted
  // surface would show up under the new one.
  ASSERT_TRUE(store.CreateSurface(Surface(0)));
  std::vector<unsigned char> read(kTileBytes);
  EXPECT_TRUE(store.ReadTile(0, 0, 0, read.data(), kTileBytes));
  EXPECT_EQ(read[3], 0x7F) << "the old surface's tiles went with it";
}

TEST_F(L2Store, OpenRefusesOtherVersionsAndMissingFiles)
{
  LogRecorder log({"SurfaceCache.L2"});
  {
    SurfaceCacheL2SQLite store(notify);
    // A failed open must leave the store closed but usable, as the same object creates the cache
    // next.
    EXPECT_FALSE(store.Open(folder.Base()));
    EXPECT_FALSE(store.IsOpen());
    ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
    ASSERT_TRUE(store.Commit());
    // Create on a store that is already open is refused before it touches the file it has in use.
    EXPECT_FALSE(store.Create(folder.Base(), kTileBytes));
    EXPECT_TRUE(log.Has("cache already open", Poco::Message::PRIO_ERROR));
  }
  // Marks the file as written with version 1, while the store expects 2. The schema itself is
  // unchanged, so only the version check can refuse it.
  Sql("PRAGMA user_version = 1;");
  SurfaceCacheL2SQLite store(notify);
  EXPECT_FALSE(store.Open(folder.Base()));
  EXPECT_FALSE(store.IsOpen());
  EXPECT_TRUE(
      log.Has("user_version mismatch - current version: 2, database version: 1", Poco::Message::PRIO_ERROR));
}

// Two ways for a file with the right version to be refused: the owner rejects its own payload, or
// a surface row breaks a rule that CreateSurface would have enforced.
TEST_F(L2Store, OpenRefusesBadMetaDataAndBadSurfaceRows)
{
  {
    SurfaceCacheL2SQLite store(notify);
    ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
    ASSERT_TRUE(store.CreateSurface(Surface(0)));
    ASSERT_TRUE(store.Commit());
  }
  notify.acceptRead = false;
  {
    LogRecorder log({"SurfaceCache.L2"});
    SurfaceCacheL2SQLite store(notify);
    EXPECT_FALSE(store.Open(folder.Base()));
    EXPECT_TRUE(log.Has("error reading user meta data", Poco::Message::PRIO_ERROR));
  }
  notify.acceptRead = true;
  // Rows are checked again on opening since the file can hold values that did not pass through
  // CreateSurface.
  Sql("UPDATE scSurface SET bytesPerElem = 0;");
  SurfaceCacheL2SQLite store(notify);
  EXPECT_FALSE(store.Open(folder.Base())) << "a surface without whole elements cannot be filled";
}

// SQLite reads a journal or write-ahead log lying next to a database as part of it. Leftovers from
// an earlier cache must be gone before the new file is made under the same name.
TEST_F(L2Store, CreateRemovesStaleSiblingFiles)
{
  const std::string junk(100, 'j');
  for (const char* extension : {".db", ".db-wal", ".db-shm", ".db-journal"})
    std::ofstream(folder.Base() + extension) << junk;
  SurfaceCacheL2SQLite store(notify);
  ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
  for (const char* extension : {".db-wal", ".db-shm", ".db-journal"}) {
    // A file that does not exist reads as an empty string and passes. The store may have made its
    // own side files by now, so the test asks only that the junk is gone, not that the names are.
    std::ifstream in(folder.Base() + extension);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(content, junk) << extension;
  }
  ASSERT_TRUE(store.CreateSurface(Surface(0)));
  EXPECT_TRUE(store.Commit());
}

// The owner can veto a commit by refusing to write its payload. The tiles must then stay
// uncommitted too, or the file would pair new tiles with an old payload.
TEST_F(L2Store, RefusedMetaDataWriteDoesNotCommit)
{
  SurfaceCacheL2SQLite store(notify);
  ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
  ASSERT_TRUE(store.CreateSurface(Surface(0)));
  ASSERT_TRUE(store.Commit());
  auto tile = Tile(6);
  ASSERT_TRUE(store.WriteTile(0, 0, 0, tile.data(), kTileBytes));
  notify.acceptWrite = false;
  {
    LogRecorder log({"SurfaceCache.L2"});
    EXPECT_FALSE(store.Commit());
    EXPECT_TRUE(log.Has("failed to writer user meta data", Poco::Message::PRIO_ERROR));
  }
  // Drops the transaction that the refused commit left pending, so the reopen sees the first
  // commit only: the surface without the tile.
  store.Close();
  notify.acceptWrite = true;
  ASSERT_TRUE(store.Open(folder.Base()));
  std::vector<unsigned char> read(kTileBytes);
  EXPECT_TRUE(store.ReadTile(0, 0, 0, read.data(), kTileBytes));
  EXPECT_EQ(read[3], 0x7F);
}

// A tile whose row exists but whose data cannot be used is a failed read. The buffer is still
// filled with default cells and the owner is told, so it can produce the tile again.
TEST_F(L2Store, ShortOrUndecodableBlobIsAFailedReadOfDefaultCells)
{
  {
    SurfaceCacheL2SQLite store(notify);
    ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
    ASSERT_TRUE(store.CreateSurface(Surface(0)));
    ASSERT_TRUE(store.CreateSurface(Surface(1, kRunLength)));
    auto tile = Tile(7);
    ASSERT_TRUE(store.WriteTile(0, 0, 0, tile.data(), kTileBytes));
    ASSERT_TRUE(store.WriteTile(1, 0, 0, tile.data(), kTileBytes));
    ASSERT_TRUE(store.Commit());
  }
  // Five bytes are too few for the raw surface's 4096, and do not decode to a full tile for the
  // coded one.
  Sql("UPDATE scTileBlob SET tile = x'0102030405';");
  LogRecorder log({"SurfaceCache.L2"});
  SurfaceCacheL2SQLite store(notify);
  ASSERT_TRUE(store.Open(folder.Base()));
  for (std::int32_t surface : {0, 1}) {
    // Cleared to zero so that 0x7F can only come from the default fill.
    std::vector<unsigned char> read(kTileBytes, 0);
    EXPECT_FALSE(store.ReadTile(surface, 0, 0, read.data(), kTileBytes)) << surface;
    EXPECT_EQ(read[3], 0x7F) << surface;
  }
  using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
  EXPECT_EQ(notify.changed, (std::vector<Key>{{0, 0, 0}, {1, 0, 0}}));
  EXPECT_TRUE(log.Has("Decompression failed! - 1,0,0", Poco::Message::PRIO_ERROR));
  // Both surfaces log this line; the decompression error above belongs to the coded one alone.
  EXPECT_EQ(log.Count("failed to read tile"), 2u);
}

// Create removes old files, so it must notice that the cache is in use before it deletes anything.
// The directory listing is compared to show that no file of the first store vanished or was added.
TEST_F(L2Store, ASecondOpenerOfACacheInUseGetsAnErrorAndTheFirstKeepsItsFiles)
{
  auto names = [this] {
    std::set<std::string> out;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(folder.Base()).parent_path()))
      out.insert(entry.path().filename().string());
    return out;
  };
  const auto written = Tile(9);
  SurfaceCacheL2SQLite first(notify);
  ASSERT_TRUE(first.Create(folder.Base(), kTileBytes));
  ASSERT_TRUE(first.CreateSurface(Surface(0)));
  ASSERT_TRUE(first.WriteTile(0, 1, 1, written.data(), kTileBytes));
  ASSERT_TRUE(first.Commit());
  // Taken after a commit, when the first store's side files are already there, so a difference
  // later on is the second store's doing.
  const auto before = names();
  {
    LogRecorder log({"SurfaceCache.L2"});
    SurfaceCacheL2SQLite second(notify);
    EXPECT_FALSE(second.Open(folder.Base()));
    EXPECT_FALSE(second.Create(folder.Base(), kTileBytes)) << "a cache in use is not re-created";
    EXPECT_FALSE(second.IsOpen());
    const auto lines = log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
      return line.text ==
                 "the surface cache file is in use or cannot be written and is kept: database is locked" &&
             line.priority == Poco::Message::PRIO_ERROR;
    })) << (lines.empty() ? "" : lines.back().text);
  }
  EXPECT_EQ(names(), before);
  // The first one carries on with its files, and what it wrote is there after it closed.
  ASSERT_TRUE(first.WriteTile(0, 2, 2, written.data(), kTileBytes));
  ASSERT_TRUE(first.Commit());
  ASSERT_TRUE(first.Close());
  SurfaceCacheL2SQLite reopened(notify);
  ASSERT_TRUE(reopened.Open(folder.Base()));
  std::vector<unsigned char> read(kTileBytes);
  for (int xy : {1, 2}) {
    ASSERT_TRUE(reopened.ReadTile(0, xy, xy, read.data(), kTileBytes)) << xy;
    EXPECT_EQ(read, written) << xy;
  }
}

namespace {

// Makes the database refuse every tile blob that begins with the byte 0xEE, as a full disk or a
// blob too large for it would: the index row of a new tile goes in, its blob does not.
constexpr unsigned char kRefusedFirstByte = 0xEE;
// RAISE(ABORT) undoes just the refused statement and keeps the transaction open, so rows from
// earlier statements remain. The trigger is part of the file's schema and acts in every later
// session. It looks at the stored bytes, which start with the tile's seed only on a surface
// without a codec.
const char* const kRefuseBlobs =
    "CREATE TRIGGER refuse BEFORE INSERT ON scTileBlob WHEN "
    "substr(NEW.tile, 1, 1) = x'EE' BEGIN SELECT RAISE(ABORT, 'disk full'); END;";

} // namespace

// After the refusal the index has a row for the tile with no blob behind it. The next write has to
// insert the blob; a plain update of the blob table would match no row and lose the cells while
// reporting success.
TEST_F(L2Store, ATileWhoseBlobWasRefusedIsStoredByItsNextWrite)
{
  {
    SurfaceCacheL2SQLite store(notify);
    ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
    ASSERT_TRUE(store.CreateSurface(Surface(0)));
    ASSERT_TRUE(store.Commit());
  }
  Sql(kRefuseBlobs);
  SurfaceCacheL2SQLite store(notify);
  ASSERT_TRUE(store.Open(folder.Base()));
  EXPECT_FALSE(store.WriteTile(0, 1, 0, Tile(kRefusedFirstByte).data(), kTileBytes));
  // The level-1 cache keeps the tile dirty and writes it again, with what it holds by then.
  const auto rewritten = Tile(4);
  EXPECT_TRUE(store.WriteTile(0, 1, 0, rewritten.data(), kTileBytes));
  std::vector<unsigned char> read(kTileBytes);
  EXPECT_TRUE(store.ReadTile(0, 1, 0, read.data(), kTileBytes));
  EXPECT_EQ(read, rewritten);
  ASSERT_TRUE(store.Commit());
  store.Close();
  ASSERT_TRUE(store.Open(folder.Base()));
  // Clears the cells of the earlier read, so the comparison proves that the reopened file delivers
  // them.
  std::fill(read.begin(), read.end(), 0);
  EXPECT_TRUE(store.ReadTile(0, 1, 0, read.data(), kTileBytes));
  EXPECT_EQ(read, rewritten);
  EXPECT_TRUE(notify.changed.empty());
}

// New ids must be counted from the index and not from the blobs alone. Here tile (0, 0) has id 1
// with a blob and tile (1, 0) id 2 without one. Counting from the blobs would give id 2 to tile
// (2, 0), and both places would then share one blob.
TEST_F(L2Store, ANewTileAfterReopenTakesNoIdOfAnIndexRowWithoutItsBlob)
{
  const auto first = Tile(3), later = Tile(5);
  {
    SurfaceCacheL2SQLite store(notify);
    ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
    ASSERT_TRUE(store.CreateSurface(Surface(0)));
    ASSERT_TRUE(store.WriteTile(0, 0, 0, first.data(), kTileBytes));
    ASSERT_TRUE(store.Commit());
  }
  Sql(kRefuseBlobs);
  {
    // Tile (1, 0) is refused after its index row went in; the commit keeps what succeeded.
    SurfaceCacheL2SQLite store(notify);
    ASSERT_TRUE(store.Open(folder.Base()));
    EXPECT_FALSE(store.WriteTile(0, 1, 0, Tile(kRefusedFirstByte).data(), kTileBytes));
    ASSERT_TRUE(store.Commit());
  }
  SurfaceCacheL2SQLite store(notify);
  ASSERT_TRUE(store.Open(folder.Base()));
  ASSERT_TRUE(store.WriteTile(0, 2, 0, later.data(), kTileBytes));
  std::vector<unsigned char> read(kTileBytes);
  // With a shared id this read would succeed and return the cells of tile (2, 0).
  EXPECT_FALSE(store.ReadTile(0, 1, 0, read.data(), kTileBytes)) << "tile (1, 0) was never stored";
  EXPECT_EQ(read[3], 0x7F);
  using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
  EXPECT_EQ(notify.changed, (std::vector<Key>{{0, 1, 0}}));
  // Read after it, the other two leave tile (1, 0) the least recently used; evicting it leaves
  // their cells where they were.
  const auto readOthers = [&] {
    for (auto [x, expected] : {std::pair{0, &first}, std::pair{2, &later}}) {
      EXPECT_TRUE(store.ReadTile(0, x, 0, read.data(), kTileBytes)) << x;
      EXPECT_EQ(read, *expected) << x;
    }
  };
  readOthers();
  notify.changed.clear();
  // The budget has room for the two stored tiles, so only the row without a blob should go. Had it
  // shared an id, its eviction would take a neighbour's blob along.
  ASSERT_TRUE(store.EvictLRU(2 * kTileBytes));
  EXPECT_EQ(notify.changed, (std::vector<Key>{{0, 1, 0}}));
  readOthers();
}

// The use order lives on in the file from one session to the next: a cache whose uses have passed
// the 32-bit range still evicts its least recently used tiles first, not those it used last.
TEST_F(L2Store, EvictionKeepsTheLatestTileOnceTheUseOrderPassesThirtyTwoBits)
{
  const auto tile = Tile(6);
  {
    SurfaceCacheL2SQLite store(notify);
    ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
    ASSERT_TRUE(store.CreateSurface(Surface(0)));
    ASSERT_TRUE(store.WriteTile(0, 0, 0, tile.data(), kTileBytes));
    ASSERT_TRUE(store.Commit());
  }
  // One below the largest signed 32-bit number. The uses in the first session pass that limit, and
  // the second session starts from a stored value already beyond it. Kept in 32 bits, the newest
  // uses would turn negative and sort as the oldest.
  Sql("UPDATE scTileIndex SET lru=2147483646;");
  using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
  for (int session = 0; session < 2; ++session) {
    SurfaceCacheL2SQLite store(notify);
    ASSERT_TRUE(store.Open(folder.Base()));
    ASSERT_TRUE(store.WriteTile(0, 1, 0, tile.data(), kTileBytes));
    ASSERT_TRUE(store.WriteTile(0, 2, 0, tile.data(), kTileBytes));
    std::vector<unsigned char> read(kTileBytes);
    ASSERT_TRUE(store.ReadTile(0, 0, 0, read.data(), kTileBytes)); // tile 0 is now the most recent
    notify.changed.clear();
    // Leaves room for one of three tiles. Tiles 1 and 2 are evicted in each session and written
    // anew in the next, so both rounds expect the same list.
    ASSERT_TRUE(store.EvictLRU(kTileBytes));
    EXPECT_EQ(notify.changed, (std::vector<Key>{{0, 1, 0}, {0, 2, 0}})) << session;
    ASSERT_TRUE(store.ReadTile(0, 0, 0, read.data(), kTileBytes)) << session;
    EXPECT_TRUE(read == tile) << "the tile used last was evicted, session " << session;
    ASSERT_TRUE(store.Commit());
  }
}

// Tile ids are never reused, and the last one lives on in the file: once the ids have passed the
// 32-bit range, tiles written in two later sessions still take ids of their own and each reads back
// its own cells.
TEST_F(L2Store, TilesWrittenAfterTheIdsPassThirtyTwoBitsKeepIdsOfTheirOwn)
{
  {
    SurfaceCacheL2SQLite store(notify);
    ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
    ASSERT_TRUE(store.CreateSurface(Surface(0)));
    ASSERT_TRUE(store.WriteTile(0, 0, 0, Tile(1).data(), kTileBytes));
    ASSERT_TRUE(store.Commit());
  }
  // Sets the largest signed 32-bit number as the last id. Both tables must change alike, since the
  // id links an index row to its blob; without a WHERE clause this works because the file holds a
  // single tile.
  Sql("UPDATE scTileIndex SET tileId=2147483647; UPDATE scTileBlob SET tileId=2147483647;");
  // One tile per session: the first takes an id just past the limit, the second has to read that
  // id back from the file and go on from it. A shortened value in either step could lead to an id
  // already in use.
  for (std::int32_t x = 1; x <= 2; ++x) {
    SurfaceCacheL2SQLite store(notify);
    ASSERT_TRUE(store.Open(folder.Base()));
    ASSERT_TRUE(store.WriteTile(0, x, 0, Tile(static_cast<unsigned char>(x + 1)).data(), kTileBytes));
    ASSERT_TRUE(store.Commit());
  }
  SurfaceCacheL2SQLite store(notify);
  ASSERT_TRUE(store.Open(folder.Base()));
  std::vector<unsigned char> read(kTileBytes);
  for (std::int32_t x = 0; x <= 2; ++x) {
    EXPECT_TRUE(store.ReadTile(0, x, 0, read.data(), kTileBytes)) << x;
    // Tile x was written with seed x + 1, so a tile that received another's blob is told apart.
    EXPECT_TRUE(read == Tile(static_cast<unsigned char>(x + 1))) << "tile " << x << " lost its cells";
  }
  EXPECT_TRUE(notify.changed.empty());
}

// A commit that cannot reach the disk (it is full, or the write fails) is undone by SQLite: the
// store then holds, and reports, what its file holds, and the commits after it go through.
TEST_F(L2Store, ACommitTheDiskRefusesLeavesWhatTheFileHoldsAndLaterCommitsStore)
{
  const auto kept = Tile(1), lost = Tile(2), later = Tile(3);
  SurfaceCacheL2SQLite store(notify);
  ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
  ASSERT_TRUE(store.CreateSurface(Surface(0)));
  ASSERT_TRUE(store.WriteTile(0, 0, 0, kept.data(), kTileBytes));
  ASSERT_TRUE(store.Commit());
  // The tile and the surface after it belong to the transaction that will fail; both must vanish
  // from the store's memory as well as from the file.
  ASSERT_TRUE(store.WriteTile(0, 1, 0, lost.data(), kTileBytes));
  ASSERT_TRUE(store.CreateSurface(Surface(1)));
  {
    // The write-ahead log may not grow: the commit's pages do not reach it.
    testsupport::FileSizeLimit full(std::filesystem::file_size(folder.Base() + ".db-wal"));
    EXPECT_FALSE(store.Commit());
  }
  std::vector<SurfaceInfo*> surfaces;
  ASSERT_TRUE(store.GetSurfaces(surfaces));
  ASSERT_FALSE(surfaces.empty());
  EXPECT_EQ(surfaces.size(), 1u) << "the surface made in the undone transaction is not kept";
  EXPECT_EQ(surfaces[0]->surface_id, 0);
  EXPECT_EQ(notify.sequence, kTileBytes) << "only the committed tile is stored";
  EXPECT_EQ(notify.changed, (decltype(notify.changed){{0, 1, 0}})) << "the owner is told of the lost tile";
  std::vector<unsigned char> read(kTileBytes);
  // The read succeeds with default cells: the lost tile counts as never written, not as damaged.
  EXPECT_TRUE(store.ReadTile(0, 1, 0, read.data(), kTileBytes));
  EXPECT_EQ(read[3], 0x7F);

  ASSERT_TRUE(store.WriteTile(0, 2, 0, later.data(), kTileBytes));
  EXPECT_TRUE(store.Commit()) << "the store is in a transaction again";
  ASSERT_TRUE(store.Close());
  ASSERT_TRUE(store.Open(folder.Base()));
  for (auto [x, expected] : {std::pair{0, &kept}, std::pair{2, &later}}) {
    EXPECT_TRUE(store.ReadTile(0, x, 0, read.data(), kTileBytes)) << x;
    EXPECT_EQ(read, *expected) << x;
  }
}

// An eviction the database stops part way (a delete refused, as a full disk or a damaged page
// refuses it) fails, and the commit after it keeps every tile it did not report: a tile is
// either read back with its cells or the owner is told it is gone, never silently blank.
TEST_F(L2Store, AnEvictionStoppedPartWayLosesNoTileUnreported)
{
  // Of the three tiles, the first two (ids 1 and 2) are the least recently used.
  const struct {
    const char* refusal;
    const char* trigger;
  } cases[] = {
      {"every tile data delete", "BEFORE DELETE ON scTileBlob"},
      {"the second tile's data delete", "BEFORE DELETE ON scTileBlob WHEN OLD.tileId = 2"},
      {"the second tile's index delete", "BEFORE DELETE ON scTileIndex WHEN OLD.tileId = 2"},
  };
  using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
  // Every case starts from an empty folder. All stores of the previous round are closed by then,
  // and its trigger goes with its file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    std::filesystem::remove_all(folder.path);
    std::filesystem::create_directories(folder.path);
    notify.changed.clear();
    {
      SurfaceCacheL2SQLite store(notify);
      ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
      ASSERT_TRUE(store.CreateSurface(Surface(0)));
      for (std::int32_t x = 0; x < 3; ++x)
        ASSERT_TRUE(store.WriteTile(0, x, 0, Tile(static_cast<unsigned char>(x + 1)).data(), kTileBytes));
      ASSERT_TRUE(store.Commit());
    }
    Sql(std::string("CREATE TRIGGER refuse ") + c.trigger + " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    {
      SurfaceCacheL2SQLite store(notify);
      ASSERT_TRUE(store.Open(folder.Base()));
      // Three tiles with room for one: tiles 0 and 1, ids 1 and 2, are due, and the trigger stops
      // one of those deletes.
      EXPECT_FALSE(store.EvictLRU(kTileBytes));
      // Writing and committing afterwards makes permanent whatever the failed eviction left
      // behind, which is the state the next session checks.
      ASSERT_TRUE(store.WriteTile(0, 3, 0, Tile(4).data(), kTileBytes));
      ASSERT_TRUE(store.Commit()) << "the store is still in its transaction";
    }
    SurfaceCacheL2SQLite store(notify);
    ASSERT_TRUE(store.Open(folder.Base()));
    std::vector<unsigned char> read(kTileBytes);
    for (std::int32_t x = 0; x < 4; ++x) {
      // Evaluated before the report is looked up, because a failed read may itself report the
      // tile. The list is cleared only at the start of a case, so reports from the eviction
      // session count as well.
      const bool readBack =
          store.ReadTile(0, x, 0, read.data(), kTileBytes) && read == Tile(static_cast<unsigned char>(x + 1));
      const bool reported = std::count(notify.changed.begin(), notify.changed.end(), Key{0, x, 0}) > 0;
      EXPECT_TRUE(readBack || reported) << "tile " << x << " is blank and its owner was not told";
    }
  }
}

// A surface delete the database stops part way (as a full disk or a damaged page stops it) fails
// and keeps the surface whole: once committed, the file neither lists a surface without its cells
// nor holds cells that a surface given the id in a later session reads as its own.
TEST_F(L2Store, ASurfaceDeleteStoppedPartWayKeepsTheSurfaceWhole)
{
  // One case for each table the delete touches. Whatever order the store deletes in, some case
  // stops it after an earlier delete has gone through, and that one has to be undone.
  const struct {
    const char* refusal;
    const char* trigger;
  } cases[] = {
      {"the surface row delete", "BEFORE DELETE ON scSurface"},
      {"the tile data delete", "BEFORE DELETE ON scTileBlob"},
      {"the tile index delete", "BEFORE DELETE ON scTileIndex"},
  };
  const auto written = Tile(9);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    std::filesystem::remove_all(folder.path);
    std::filesystem::create_directories(folder.path);
    {
      SurfaceCacheL2SQLite store(notify);
      ASSERT_TRUE(store.Create(folder.Base(), kTileBytes));
      ASSERT_TRUE(store.CreateSurface(Surface(0)));
      // Row triggers fire only when there is a row to delete, so without this tile the two tile
      // cases would refuse nothing.
      ASSERT_TRUE(store.WriteTile(0, 1, 0, written.data(), kTileBytes));
      ASSERT_TRUE(store.Commit());
    }
    Sql(std::string("CREATE TRIGGER refuse ") + c.trigger + " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    {
      SurfaceCacheL2SQLite store(notify);
      ASSERT_TRUE(store.Open(folder.Base()));
      EXPECT_FALSE(store.DeleteSurface(0));
      // Commits right after the failure, so a half-done delete would reach the file and be seen by
      // the next session.
      ASSERT_TRUE(store.Commit());
    }
    SurfaceCacheL2SQLite store(notify);
    ASSERT_TRUE(store.Open(folder.Base()));
    std::vector<SurfaceInfo*> surfaces;
    ASSERT_TRUE(store.GetSurfaces(surfaces));
    ASSERT_EQ(surfaces.size(), 1u) << "the surface whose delete failed is not listed";
    std::vector<unsigned char> read(kTileBytes);
    EXPECT_TRUE(store.ReadTile(0, 1, 0, read.data(), kTileBytes));
    EXPECT_EQ(read, written) << "the surface kept lost its cells";
  }
}
