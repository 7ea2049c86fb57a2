// The event queue store over SQLite, checked through its operations and, after Close, through the
// database file itself.
#include "vesk/DataLoggerCore/EventQueueStoreSQLite.h"
#include "vesk/DataLoggerCore/SerializeEventBinary.h"
#include "vesk/DataLoggerCore/StreamBufferDeflate.h"
#include "vesk/tests/support/DataLoggerBytes.h"

#include "RPC/StreamBufferMessage.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace qelv_vesk::test;
using data_logger::core::Event;
using data_logger::core::EventPtr;
using data_logger::core::EventQueueStoreSQLite;
using Storage = EventQueueStoreSQLite::Storage;
using Exception = serial::StreamBuffer<unsigned char>::StreamException;

// A few lines of SQL on a closed database, outside the store.
struct Database {
  // sqlite3_open creates the file when there is none, so tests also use this to put a foreign
  // database in the store's place. The connection lasts as long as the object; the inner scopes in
  // the tests close it before the store opens the file.
  explicit Database(const std::string& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK); }
  ~Database() { sqlite3_close(db); }
  void Exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
  std::vector<std::string> Column(const std::string& sql)
  {
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      // SQLite gives a null pointer for an empty blob, which becomes an empty string here. The
      // byte count keeps zero bytes inside a blob.
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 0));
      values.emplace_back(bytes ? bytes : "", sqlite3_column_bytes(statement, 0));
    }
    sqlite3_finalize(statement);
    return values;
  }
  sqlite3* db = nullptr;
};

// The same seed gives the same text, so a test can make the expected value again instead of
// keeping it. Such text hardly shrinks when deflated, so the stored size stays close to n, on
// which the tests with size limits rely.
std::string RandomText(std::size_t n, std::uint32_t seed)
{
  std::string text(n, '\0');
  for (auto& c : text) {
    // The product wraps at 32 bits, as unsigned arithmetic does. The top byte is used because the
    // low bits of such a generator repeat after a few steps.
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return text;
}

// Gives each test a folder and a base path without the ".db" ending, which the storage adds. The
// usual course is OpenOrCreate, Store, some operations and CloseAll; then the file can be looked
// at or changed through Database and opened again. Stores made during a test share the one
// storage.
struct StoreTest : ::testing::Test {
  StoreTest()
  {
    std::string folder = testsupport::SyncFreeTempRoot() + "/velmora-eventstore-XXXXXX";
    EXPECT_TRUE(::mkdtemp(folder.data()));
    dir = folder;
    base = dir + "/store";
  }
  ~StoreTest() override
  {
    stores.clear();
    storage.reset();
    std::filesystem::remove_all(dir);
  }

  void OpenOrCreate()
  {
    // In a fresh folder Open fails and Create makes the database; later calls open what is there.
    // The storage is new each time, so a size limit has to be set again after reopening.
    storage = std::make_shared<Storage>();
    if (!storage->Open(base)) {
      ASSERT_TRUE(storage->Create(base));
    }
  }
  EventQueueStoreSQLite& Store(const std::string& channel = "tarvello_datalog_live")
  {
    // Each call makes a further store and the fixture keeps it. The vector holds pointers, so
    // references handed out earlier stay valid when it grows. CloseAll ends them all.
    stores.push_back(std::make_unique<EventQueueStoreSQLite>(storage, serializer, channel));
    return *stores.back();
  }
  static void WriteBlock(EventQueueStoreSQLite& store, const std::vector<std::string>& payloads)
  {
    // An exception from the commit passes to the caller. The tests with refused inserts count on
    // that, and on BeginBlock starting cleanly afterwards.
    store.BeginBlock();
    for (const auto& p : payloads)
      store.AppendEvent(EventPtr(new Event(p)));
    store.CommitBlock();
  }
  static std::vector<std::string> ReadBlock(EventQueueStoreSQLite& store)
  {
    std::vector<std::string> payloads;
    // Reads the next block to its end but does not pop it: the block stays in the store and counts
    // as read, which is what PopBlock asks for.
    EXPECT_TRUE(store.ReadBlock());
    while (EventPtr event = store.ReadEvent())
      payloads.push_back(event->Payload());
    store.EndBlockRead();
    return payloads;
  }
  void CloseAll()
  {
    // The stores go before the storage they work on is closed. The storage object itself remains
    // and can be opened again.
    stores.clear();
    storage->Close();
  }

  std::string dir;
  std::string base;
  std::shared_ptr<data_logger::core::SerializeEventBinary> serializer =
      std::make_shared<data_logger::core::SerializeEventBinary>();
  std::shared_ptr<Storage> storage;
  std::vector<std::unique_ptr<EventQueueStoreSQLite>> stores;
};

TEST_F(StoreTest, CreateSetsUpTheSchemaInWalMode)
{
  OpenOrCreate();
  Store();
  CloseAll();
  Database db(base + ".db");
  auto names = db.Column("SELECT type || ' ' || name FROM sqlite_master ORDER BY name;");
  std::set<std::string> found(names.begin(), names.end());
  // Only the presence of these names is checked, so further tables, such as the one for blocks set
  // aside, do no harm.
  for (const char* expected : {"table channel", "index channdl_idx", "table blocks", "index blocks_idx"})
    EXPECT_TRUE(found.count(expected)) << expected;
  // The WAL mode is kept in the file itself, so a new connection reports it. The value 1 of
  // auto_vacuum means that SQLite gives freed pages back at each commit.
  EXPECT_EQ(db.Column("PRAGMA journal_mode;"), std::vector<std::string>{"wal"});
  EXPECT_EQ(db.Column("PRAGMA auto_vacuum;"), std::vector<std::string>{"1"});
  EXPECT_EQ(db.Column("SELECT name FROM channel;"), std::vector<std::string>{"tarvello_datalog_live"});
}

TEST_F(StoreTest, BlockRoundTripsAndIsStoredAsOneDeflatedRow)
{
  OpenOrCreate();
  auto& store = Store();
  EXPECT_TRUE(store.IsEmpty());
  // Covers an empty payload, which must not be taken for the end of the block, and one above 65535
  // bytes, whose length needs more than two bytes.
  const std::vector<std::string> payloads = {"first", "", RandomText(70000, 7), "last"};
  WriteBlock(store, payloads);
  EXPECT_FALSE(store.IsEmpty());
  EXPECT_EQ(ReadBlock(store), payloads);
  EXPECT_THROW(store.ReadEvent(), Exception) << "nothing follows the closing 0x00";
  CloseAll();

  Database db(base + ".db");
  auto blobs = db.Column("SELECT block FROM blocks;");
  ASSERT_EQ(blobs.size(), 1u);
  // A block row as the store's fuzz target (EventStoreBlockFuzz) starts from.
  testsupport::LeaveFuzzSeed("vesk-eventstore", "block-of-four", blobs[0]);
  Bytes expected;
  for (const auto& p : payloads) {
    const auto n = static_cast<std::uint32_t>(p.size());
    // A record is the byte 1, the length in four bytes with the lowest first, and the payload; a 0
    // closes the block. The length 70000 is 0x00011170 and is stored as 70 11 01 00 in
    // hexadecimal.
    expected.insert(expected.end(), {1, static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                     static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)});
    expected.insert(expected.end(), p.begin(), p.end());
  }
  expected.push_back(0);
  EXPECT_EQ(Inflate(AsBytes(blobs[0])), expected);
  EXPECT_EQ(static_cast<unsigned char>(blobs[0][0]), 0x78);
}

TEST_F(StoreTest, EmptyBlockIsOneZeroByteAndReadsAsNoEvents)
{
  OpenOrCreate();
  auto& store = Store();
  store.BeginBlock();
  store.CommitBlock();
  // A block without events is still a block: ReadBlock says true, and only the null from the first
  // ReadEvent shows that it is empty.
  EXPECT_TRUE(store.ReadBlock());
  EXPECT_EQ(store.ReadEvent(), nullptr);
  CloseAll();
  Database db(base + ".db");
  EXPECT_EQ(Inflate(AsBytes(db.Column("SELECT block FROM blocks;").at(0))), Bytes{0});
}

TEST_F(StoreTest, BlocksArePoppedOnlyAfterTheyWereRead)
{
  OpenOrCreate();
  auto& store = Store();
  for (const char* p : {"5", "6", "7"})
    WriteBlock(store, {p});
  try {
    store.PopBlock();
    FAIL() << "an unread block was popped";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "illegal dequeue");
  }
  EXPECT_EQ(ReadBlock(store), std::vector<std::string>{"5"});
  EXPECT_EQ(ReadBlock(store), std::vector<std::string>{"6"});
  // Two blocks were read, so two pops succeed. The third would take "7", which has not been read,
  // and is refused; after its read it can go.
  store.PopBlock();
  store.PopBlock();
  EXPECT_THROW(store.PopBlock(), std::runtime_error);
  EXPECT_EQ(ReadBlock(store), std::vector<std::string>{"7"});
  store.PopBlock();
  EXPECT_TRUE(store.IsEmpty());
}

TEST_F(StoreTest, NoNewerBlockLeavesTheReadPositionAndAnEmptyReadStream)
{
  OpenOrCreate();
  auto& store = Store();
  WriteBlock(store, {"a"});
  ReadBlock(store);
  // Finding nothing newer does not move the position, so the block written next is the one read
  // next. The earlier block's stream is gone, though, and ReadEvent throws instead of giving null.
  EXPECT_FALSE(store.ReadBlock());
  EXPECT_THROW(store.ReadEvent(), Exception);
  WriteBlock(store, {"b"});
  EXPECT_EQ(ReadBlock(store), std::vector<std::string>{"b"});
}

TEST_F(StoreTest, RewindAndReopenReadFromTheOldestBlockAgain)
{
  OpenOrCreate();
  auto& store = Store();
  WriteBlock(store, {"5"});
  WriteBlock(store, {"6"});
  ReadBlock(store);
  ReadBlock(store);
  // Rewinding also forgets that the blocks were read, so neither may be popped until it has been
  // read again.
  store.RewindRead();
  EXPECT_THROW(store.PopBlock(), std::runtime_error);
  EXPECT_EQ(ReadBlock(store), std::vector<std::string>{"5"});

  CloseAll();
  OpenOrCreate();
  auto& reopened = Store();
  // The channel's row is found by its name and not added a second time, so the blocks written
  // before still belong to it.
  EXPECT_EQ(reopened.ChannelId(), 1);
  EXPECT_THROW(reopened.PopBlock(), std::runtime_error);
  EXPECT_EQ(ReadBlock(reopened), std::vector<std::string>{"5"});
  EXPECT_EQ(ReadBlock(reopened), std::vector<std::string>{"6"});
}

TEST_F(StoreTest, ChannelsShareTheDatabaseAndSkipEachOthersBlocks)
{
  OpenOrCreate();
  auto& live = Store("tarvello_datalog_live");
  auto& host = Store("tarvello_hostobject");
  EXPECT_NE(live.ChannelId(), host.ChannelId());
  WriteBlock(live, {"L1"});
  WriteBlock(host, {"H1"});
  WriteBlock(live, {"L2"});
  EXPECT_EQ(ReadBlock(host), std::vector<std::string>{"H1"});
  EXPECT_EQ(ReadBlock(live), std::vector<std::string>{"L1"});
  EXPECT_EQ(ReadBlock(live), std::vector<std::string>{"L2"});
  // L1 and L2 lie on either side of H1 in the table. The pops of one channel take its own rows and
  // leave H1 in place.
  live.PopBlock();
  live.PopBlock();
  EXPECT_TRUE(live.IsEmpty());
  EXPECT_FALSE(host.IsEmpty());

  // Two stores of one channel share its rows and read position.
  auto& same = Store("tarvello_hostobject");
  EXPECT_EQ(same.ChannelId(), host.ChannelId());
  // The block was read through host and is popped through same, which works only because the read
  // position belongs to the channel and not to the store object.
  same.PopBlock();
  EXPECT_TRUE(host.IsEmpty());
}

// A block row of channel 1 holding blob, written into the file outside the store.
void PutBlob(const std::string& file, const Bytes& blob)
{
  // Needs a closed database in which a store has already been made: that creates the table and the
  // channel with id 1.
  Database db(file);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.db, "INSERT INTO blocks (channel_id, block) VALUES (1, ?1);", -1, &statement, nullptr),
            SQLITE_OK);
  // SQLITE_STATIC makes SQLite use the bytes where they are, without a copy. They have to stay
  // until the step is done, as the caller's blob does.
  sqlite3_bind_blob(statement, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
  EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
  sqlite3_finalize(statement);
}

// A block whose record is broken, deflated as the store deflates its blocks.
void PutRawBlock(const std::string& file, const Bytes& raw)
{
  serial::MessageList list;
  {
    serial::StreamBufferWriteMessage<unsigned char> message(list);
    serial::StreamBufferDeflate deflater(message);
    deflater.Write(raw.data(), raw.size());
    deflater.Finish(false);
  }
  PutBlob(file, ListBytes(list));
}

TEST_F(StoreTest, BrokenRecordsThrow)
{
  struct Case {
    Bytes raw;
    const char* message; // null: the stream runs out
  };
  // In order: a first byte that is neither 1 nor 0; a record that promises 10 bytes and holds 2; a
  // length of 4294967295 with nothing behind it; a whole record after which the next delimiter is
  // missing, so the first ReadEvent succeeds and the second fails.
  const Case cases[] = {
      {{2, 0, 0, 0, 0}, "unexpected delimiter"},
      {{1, 10, 0, 0, 0, 'a', 'b'}, nullptr},
      {{1, 0xFF, 0xFF, 0xFF, 0xFF}, nullptr},
      {{1, 1, 0, 0, 0, 'x'}, nullptr}, // no closing 0x00
  };
  for (const auto& c : cases) {
    OpenOrCreate();
    Store();
    CloseAll();
    PutRawBlock(base + ".db", c.raw);
    OpenOrCreate();
    auto& store = Store();
    ASSERT_TRUE(store.ReadBlock());
    try {
      while (store.ReadEvent()) {
      }
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message ? c.message : "");
    } catch (const Exception&) {
      EXPECT_EQ(c.message, nullptr);
    }
    CloseAll();
    // Removes the database so that the next case creates an empty one, in which the broken block
    // is the first to be read.
    std::filesystem::remove(base + ".db");
  }
}

TEST_F(StoreTest, OpenWithoutTablesFailsAndCreateKeepsTheOldFileAside)
{
  {
    // A sound SQLite file that lacks the store's tables. It could be somebody's data, so Create
    // must move it aside and not overwrite it; the value 42 is looked for at the end.
    Database db(base + ".db");
    db.Exec("CREATE TABLE other (x int); INSERT INTO other VALUES (42);");
  }
  storage = std::make_shared<Storage>();
  EXPECT_FALSE(storage->Open(base));
  EXPECT_FALSE(storage->IsOpen());
  EXPECT_THROW(Store(), std::runtime_error);
  ASSERT_TRUE(storage->Create(base));
  EXPECT_FALSE(storage->Create(base)) << "already open";
  WriteBlock(Store(), {"new"});
  CloseAll();
  Database aside(base + ".db.unreadable");
  EXPECT_EQ(aside.Column("SELECT x FROM other;"), std::vector<std::string>{"42"});
}

TEST_F(StoreTest, EveryUnusableDatabaseIsKeptAsideUnderANameOfItsOwn)
{
  for (int value : {1, 2, 3}) {
    {
      Database db(base + ".db");
      db.Exec("CREATE TABLE other (x int); INSERT INTO other VALUES (" + std::to_string(value) + ");");
    }
    storage = std::make_shared<Storage>();
    ASSERT_FALSE(storage->Open(base));
    ASSERT_TRUE(storage->Create(base));
    CloseAll();
    // Clears the path for the next foreign database but leaves the files kept aside where they
    // are, so the second and third find the earlier names taken and get the endings .2 and .3.
    std::filesystem::rename(base + ".db", dir + "/good" + std::to_string(value) + ".db");
  }
  const std::pair<const char*, const char*> kept[] = {
      {".db.unreadable", "1"}, {".db.unreadable.2", "2"}, {".db.unreadable.3", "3"}};
  for (const auto& [suffix, value] : kept) {
    Database aside(base + suffix);
    EXPECT_EQ(aside.Column("SELECT x FROM other;"), std::vector<std::string>{value}) << suffix;
  }
}

// Blobs a damaged file may hold in place of a deflated block.
TEST_F(StoreTest, BlobThatDoesNotInflateFailsTheReadAndKeepsTheReadPosition)
{
  const std::vector<Bytes> blobs = {
      AsBytes("not a zlib stream"),
      {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // a header, then an invalid block type
      {0x78, 0x02},                               // a header whose check bits are wrong
  };
  for (const auto& blob : blobs) {
    OpenOrCreate();
    auto& store = Store();
    WriteBlock(store, {"before"});
    CloseAll();
    PutBlob(base + ".db", blob);
    OpenOrCreate();
    auto& reopened = Store();
    EXPECT_EQ(ReadBlock(reopened), std::vector<std::string>{"before"});
    // Tried twice, as a failed read must not step over the block: the second attempt meets the
    // same blob and fails in the same way.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        reopened.ReadBlock();
        ADD_FAILURE() << "a damaged blob was read";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "failed to read block");
      }
    }
    // Still only the first block counts as read: it goes, the damaged one does not.
    reopened.PopBlock();
    EXPECT_THROW(reopened.PopBlock(), std::runtime_error);
    // The one left is the damaged block. A failed read alone does not remove it; that takes
    // SetAsideBlock.
    EXPECT_EQ(storage->CountBlocks(reopened.ChannelId()), 1);
    CloseAll();
    std::filesystem::remove(base + ".db");
  }
}

TEST_F(StoreTest, MissingFolderFailsBothWays)
{
  storage = std::make_shared<Storage>();
  // SQLite creates a missing file but not a missing folder, so both ways fail and the storage
  // stays closed.
  EXPECT_FALSE(storage->Open(dir + "/missing/store"));
  EXPECT_FALSE(storage->Create(dir + "/missing/store"));
  EXPECT_FALSE(storage->IsOpen());
}

TEST_F(StoreTest, PathKeepsCharactersBeyondAscii)
{
  // The two bytes are the UTF-8 form of a capital A with diaeresis. The file is looked up under
  // the same bytes afterwards, so a conversion of the path on its way to SQLite would show.
  std::filesystem::create_directory(dir + "/\xC3\x84rger");
  base = dir + "/\xC3\x84rger/33221100-5544-7766-8899-aabbccddeeff";
  OpenOrCreate();
  WriteBlock(Store(), {"kept"});
  CloseAll();
  EXPECT_TRUE(std::filesystem::exists(base + ".db"));
  ASSERT_TRUE(storage->Open(base));
  EXPECT_EQ(ReadBlock(Store()), std::vector<std::string>{"kept"});
}

TEST_F(StoreTest, FailedInsertIsRolledBackSoTheNextOneWorks)
{
  OpenOrCreate();
  Store();
  CloseAll();
  {
    Database db(base + ".db");
    // The 5000 random bytes stay above 500 when deflated and are refused, while "small" passes.
    // RAISE(ABORT) undoes the statement but leaves the transaction open, so the store has to roll
    // back itself or its next BEGIN would fail.
    db.Exec("CREATE TRIGGER refuse_large BEFORE INSERT ON blocks WHEN length(NEW.block) > 500 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  }
  OpenOrCreate();
  auto& store = Store();
  try {
    WriteBlock(store, {RandomText(5000, 3)});
    FAIL() << "the insert was not refused";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "failed to write block");
  }
  WriteBlock(store, {"small"});
  EXPECT_EQ(ReadBlock(store), std::vector<std::string>{"small"});
  store.PopBlock();
  EXPECT_TRUE(store.IsEmpty());
}

TEST_F(StoreTest, FailedDeleteIsRolledBackSoTheNextWriteWorks)
{
  OpenOrCreate();
  WriteBlock(Store(), {"kept"});
  CloseAll();
  {
    Database db(base + ".db");
    db.Exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON blocks BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  }
  OpenOrCreate();
  auto& store = Store();
  EXPECT_EQ(ReadBlock(store), std::vector<std::string>{"kept"});
  try {
    store.PopBlock();
    FAIL() << "the delete was not refused";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "failed dequeue");
  }
  // A transaction left open would make this block's BEGIN fail.
  WriteBlock(store, {"after"});
  CloseAll();
  OpenOrCreate();
  auto& reopened = Store();
  EXPECT_EQ(ReadBlock(reopened), std::vector<std::string>{"kept"});
  EXPECT_EQ(ReadBlock(reopened), std::vector<std::string>{"after"});
}

TEST_F(StoreTest, SizeLimitDropsTheOldestUnreadBlocks)
{
  OpenOrCreate();
  storage->SetSizeLimit(2500);
  auto& store = Store();
  WriteBlock(store, {"read ahead"});
  EXPECT_EQ(ReadBlock(store), std::vector<std::string>{"read ahead"});
  // The small block counts as read. With the third large one the sum is a little over 3000 against
  // the limit of 2500, so the oldest unread block, made with seed 1, is dropped. Three rows
  // remain: the one in delivery and those of seeds 2 and 3.
  for (std::uint32_t i = 1; i <= 3; ++i)
    WriteBlock(store, {RandomText(1000, i)});
  // The block in delivery stays; of the unread ones the oldest went.
  EXPECT_EQ(storage->CountBlocks(store.ChannelId()), 3);
  store.PopBlock();
  EXPECT_EQ(ReadBlock(store), std::vector<std::string>{RandomText(1000, 2)});
  EXPECT_EQ(ReadBlock(store), std::vector<std::string>{RandomText(1000, 3)});
}

// The new block is committed before the oldest unread one is dropped. A drop that fails leaves
// the store over its limit, but the block is stored: reporting it as not written would make the
// writer store the same events again, and deliver them twice.
TEST_F(StoreTest, ABlockStoredWhenTheOldestCannotBeDroppedIsStoredOnce)
{
  OpenOrCreate();
  Store();
  CloseAll();
  {
    Database db(base + ".db");
    db.Exec(
        "CREATE TRIGGER refuse_delete BEFORE DELETE ON blocks BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  }
  OpenOrCreate();
  // One block of about 1000 bytes fits and a second does not, so the second write tries to drop
  // the first, which the trigger refuses.
  storage->SetSizeLimit(1500);
  auto& store = Store();
  WriteBlock(store, {RandomText(1000, 1)});
  EXPECT_NO_THROW(WriteBlock(store, {RandomText(1000, 2)})) << "the block is stored";
  EXPECT_EQ(store.CountBlocks(), 2);
  EXPECT_EQ(ReadBlock(store), std::vector<std::string>{RandomText(1000, 1)});
  EXPECT_EQ(ReadBlock(store), std::vector<std::string>{RandomText(1000, 2)});
  EXPECT_FALSE(store.ReadBlock());
  // The connection is not left inside the failed drop: the next write is stored after reopening.
  WriteBlock(store, {"after"});
  CloseAll();
  OpenOrCreate();
  EXPECT_EQ(Store().CountBlocks(), 3);
}

// ---- stores that cannot be used now, or cannot be used at all --------------------------------

namespace fs = std::filesystem;

// The names in a folder, sorted.
std::set<std::string> Names(const std::string& folder)
{
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

std::string FileBytes(const std::string& file)
{
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBlocks(EventQueueStoreSQLite& store, int n)
{
  for (int i = 0; i < n; ++i)
    StoreTest::WriteBlock(store, {"block " + std::to_string(i)});
}

TEST_F(StoreTest, AStoreInUseIsKeptAndOpensOnceReleased)
{
  struct Case {
    const char* what;
    // Holds the database as another program would, until the returned release runs.
    std::function<std::function<void()>(const std::string& file)> hold;
  };
  const Case cases[] = {
      {"another storage has it open",
       [](const std::string& file) -> std::function<void()> {
         auto other = std::make_shared<Storage>();
         // Open takes the path without its ending, so the three characters of ".db" are cut off.
         EXPECT_TRUE(other->Open(file.substr(0, file.size() - 3)));
         auto store = std::make_shared<EventQueueStoreSQLite>(
             other, std::make_shared<data_logger::core::SerializeEventBinary>(), "tarvello_datalog_live");
         EXPECT_EQ(store->CountBlocks(), 200);
         // The captured pointers keep the other storage open after hold has returned. The store is
         // let go before its storage is closed.
         return [other, store]() mutable {
           store.reset();
           other->Close();
         };
       }},
      {"another connection holds an exclusive lock",
       [](const std::string& file) -> std::function<void()> {
         auto db = std::make_shared<Database>(file);
         // In this locking mode SQLite keeps its lock after the commit until the connection
         // closes. The lock is taken with the first access, hence the DELETE, which finds no
         // channel of that name and changes nothing.
         db->Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM channel WHERE name = 'none'; "
                  "COMMIT;");
         return [db]() mutable { db.reset(); };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenOrCreate();
    WriteBlocks(Store(), 200);
    CloseAll();
    auto release = c.hold(base + ".db");
    // Taken after the holder has opened the database, since the journal files SQLite puts beside
    // it belong to the comparison.
    const auto before = Names(dir);
    storage = std::make_shared<Storage>();
    EXPECT_FALSE(storage->Open(base));
    EXPECT_EQ(storage->LastOpenFailure(), Storage::OpenFailure::kUnavailable);
    EXPECT_FALSE(storage->IsOpen());
    EXPECT_EQ(Names(dir), before) << "nothing moved aside, nothing added";
    release();
    // The same storage object opens after the refusal, and its last failure goes back to kNone. A
    // caller can thus simply try again later.
    ASSERT_TRUE(storage->Open(base));
    EXPECT_EQ(storage->LastOpenFailure(), Storage::OpenFailure::kNone);
    EXPECT_EQ(Store().CountBlocks(), 200);
    CloseAll();
    fs::remove_all(dir);
    fs::create_directory(dir);
  }
}

// Runs check in a child process that holds no root rights (as the unprivileged user when the tests
// run as root, where file permissions do not bind); the check's text, when not empty, is its
// failure.
void AsUnprivileged(const std::string& dir, const std::function<std::string()>& check)
{
  // A fresh run of this test in the child, not a fork: a fork taken while another thread of the
  // program holds a lock (a logger's) would hang the child on it.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In this style the child runs the test anew up to this statement, so it has its own fixture and
  // its own folder, and the check works on that one.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 &&
            (::chown(dir.c_str(), 65534, 65534) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
          // The folder is given away first and the user id changed last, because both the chown
          // and the change of group need the rights that setuid gives up. The exit code 2 tells
          // this apart from a failed check, which ends with 1.
          std::fputs("cannot give up root's rights", stderr);
          std::_Exit(2);
        }
        const std::string failure = check();
        std::fputs(failure.c_str(), stderr);
        std::fflush(stderr);
        // The child leaves by _Exit, past its fixture's clean-up: it removes its own folder.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        std::_Exit(failure.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(StoreTest, AReadOnlyStoreIsKeptAndOpensOnceWritable)
{
  struct Case {
    const char* what;
    bool folder; // the folder is read-only, else the database file
  };
  for (const Case c : {Case{"read-only file", false}, Case{"read-only folder", true}}) {
    SCOPED_TRACE(c.what);
    const std::string base = this->base;
    const std::string dir = this->dir;
    AsUnprivileged(dir, [&]() -> std::string {
      {
        auto storage = std::make_shared<Storage>();
        if (!storage->Create(base))
          return "cannot create";
        EventQueueStoreSQLite store(storage, std::make_shared<data_logger::core::SerializeEventBinary>(),
                                    "live");
        WriteBlocks(store, 200);
      }
      const auto before = Names(dir);
      const fs::path locked = c.folder ? fs::path(dir) : fs::path(base + ".db");
      // The store and its storage ended with the scope above, so the write permission is taken
      // from a closed database.
      fs::permissions(locked, fs::perms::owner_write, fs::perm_options::remove);
      Storage storage;
      if (storage.Open(base))
        return "a read-only store was opened for writing";
      if (storage.LastOpenFailure() != Storage::OpenFailure::kUnavailable)
        return "a read-only store was taken for an unusable one";
      // A not-a-database file beside it may be replaced, but not in a read-only folder.
      if (c.folder && storage.Create(base))
        return "a store was created in a read-only folder";
      if (Names(dir) != before)
        return "files were moved or added";
      fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);
      if (!storage.Open(base))
        return "the store does not open once writable";
      // The store wants a shared pointer, but the storage lives on this stack, so the deleter does
      // nothing. The storage is declared earlier and therefore outlives the store.
      auto shared = std::shared_ptr<Storage>(&storage, [](Storage*) {});
      EventQueueStoreSQLite store(shared, std::make_shared<data_logger::core::SerializeEventBinary>(),
                                  "live");
      return store.CountBlocks() == 200 ? "" : "blocks were lost";
    });
    fs::remove_all(dir);
    fs::create_directory(dir);
  }
}

TEST_F(StoreTest, OnlyAFileThatIsNotADatabaseOrIsCorruptIsReplaced)
{
  struct Case {
    const char* what;
    std::function<void(const std::string& file)> damage;
  };
  const Case cases[] = {
      {"not a database",
       [](const std::string& file) {
         std::ofstream(file, std::ios::binary | std::ios::trunc) << RandomText(8192, 7);
       }},
      {"schema page overwritten",
       [](const std::string& file) {
         std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
         // The first 100 bytes are SQLite's file header and stay as they are. The file still looks
         // like a database, and only reading its schema shows the damage.
         f.seekp(100);
         const std::string junk = RandomText(3000, 9);
         f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenOrCreate();
    WriteBlocks(Store(), 3);
    CloseAll();
    c.damage(base + ".db");
    // Read before Open and Create touch the file, so the comparison at the end shows that neither
    // changed the damaged content.
    const std::string damaged = FileBytes(base + ".db");
    storage = std::make_shared<Storage>();
    EXPECT_FALSE(storage->Open(base));
    EXPECT_EQ(storage->LastOpenFailure(), Storage::OpenFailure::kReplaceable);
    ASSERT_TRUE(storage->Create(base));
    EXPECT_TRUE(Store().IsEmpty());
    CloseAll();
    EXPECT_EQ(FileBytes(base + ".db.unreadable"), damaged) << "kept aside as it was";
    fs::remove_all(dir);
    fs::create_directory(dir);
  }
}

TEST_F(StoreTest, DatabaseAndJournalAreReadableByTheOwnerOnly)
{
  OpenOrCreate();
  WriteBlocks(Store(), 1);
  // The store stays open here because SQLite removes the "-wal" file when the last connection
  // closes. The mask leaves just the permission bits of the mode.
  for (const char* suffix : {".db", ".db-wal"}) {
    struct stat info {};
    ASSERT_EQ(::stat((base + suffix).c_str(), &info), 0) << suffix;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << suffix;
  }
}

TEST_F(StoreTest, AnUnreadableBlockIsSetAsideAndTheNextOneRead)
{
  OpenOrCreate();
  WriteBlock(Store(), {"a"});
  CloseAll();
  PutBlob(base + ".db", AsBytes("not a zlib stream"));
  OpenOrCreate();
  WriteBlock(Store(), {"c"});
  auto& store = Store();
  EXPECT_EQ(ReadBlock(store), std::vector<std::string>{"a"});
  EXPECT_THROW(store.ReadBlock(), std::runtime_error);
  // The read position stands after "a", so the block set aside is the one behind it, whose read
  // just failed, and the next read gets "c".
  store.SetAsideBlock();
  EXPECT_EQ(ReadBlock(store), std::vector<std::string>{"c"});
  // Both "a" and "c" have been read but not popped; the damaged block no longer counts.
  EXPECT_EQ(store.CountBlocks(), 2);
  store.PopBlock();
  store.PopBlock();
  EXPECT_TRUE(store.IsEmpty());
  EXPECT_FALSE(store.ReadBlock());
  store.SetAsideBlock(); // nothing unread: nothing happens
  CloseAll();
  Database db(base + ".db");
  EXPECT_EQ(db.Column("SELECT block FROM blocks_aside;"), std::vector<std::string>{"not a zlib stream"});
}

} // namespace
