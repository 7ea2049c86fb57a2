/*
 * Keeps blocks of events as deflated blobs in a SQLite database, one row for each block, with
 * channels told apart by an id. Events are framed into a block in memory, and CommitBlock passes
 * the whole to Storage, which writes it in one transaction; reading inflates one row back into
 * memory, from which ReadEvent cuts single events. Storage holds a read position for each channel
 * in memory only: reading moves it forward while deletion follows from the oldest row, so rows up
 * to it are read but perhaps not delivered. The database must be open before a store is
 * constructed, since the constructor already looks up its channel.
 */
#include "vesk/DataLoggerCore/EventQueueStoreSQLite.h"

#include "vesk/DataLoggerCore/SerializeEvent.h"
#include "vesk/DataLoggerCore/StreamBufferDeflate.h"

#include "RPC/StreamBufferInflate.h"
#include "RPC/StreamBufferMessage.h"

#include <Poco/Logger.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace data_logger::core {

namespace {

Poco::Logger& Log()
{
  return Poco::Logger::get("DataLoggerCore.EventQueueStore");
}

// Prepare compiles entry i into m_statements[i], and the Statement values index that array, so the
// order here must follow theirs. MIN yields one row even without a match, holding NULL. The last
// query sums over all channels.
const char* const kStatementTexts[] = {
    "BEGIN;",
    "COMMIT;",
    "ROLLBACK;",
    "SELECT channel_id FROM channel WHERE name = ?1;",
    "INSERT INTO channel (name) VALUES (?1);",
    "INSERT INTO blocks (channel_id, block) VALUES (?1, ?2);",
    "SELECT block FROM blocks WHERE channel_id = ?1 AND block_id = ?2;",
    "SELECT MIN(block_id) FROM blocks WHERE channel_id = ?1 AND block_id > ?2;",
    "DELETE FROM blocks WHERE channel_id = ?1 AND block_id = ?2;",
    "SELECT COUNT(*) FROM blocks WHERE channel_id = ?1;",
    "SELECT COALESCE(SUM(LENGTH(block)), 0) FROM blocks;",
};

// Resets a statement and clears its bindings however its use ends.
class Use {
public:
  explicit Use(sqlite3_stmt* statement) : m_statement(statement) {}
  ~Use()
  {
    // A statement left unreset can hold its locks and keep a transaction from finishing. Clearing
    // matters too: values bound with SQLITE_STATIC are pointers into memory of the caller that may
    // soon be gone.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  sqlite3_stmt* operator*() const { return m_statement; }

private:
  sqlite3_stmt* m_statement;
};

// The first column of the one row a query yields, which must then be done.
bool StepInteger(sqlite3_stmt* statement, std::int64_t& value)
{
  if (sqlite3_step(statement) != SQLITE_ROW)
    return false;
  // SQLite converts NULL to 0 here, which is how an empty MIN(block_id) comes to mean that there
  // is no block.
  value = sqlite3_column_int64(statement, 0);
  // The second step confirms that there is no further row and runs the query to its end. On false,
  // value may already have been overwritten.
  return sqlite3_step(statement) == SQLITE_DONE;
}

// The order matters: code for databases without WAL takes entries 0 and 1, the database and its
// rollback journal, and skips the other two by comparing pointers.
const char* const kSuffixes[] = {".db", ".db-journal", ".db-wal", ".db-shm"};

// The mark added to the names of the files of an unusable database kept aside: ".unreadable",
// or ".unreadable.2", ".unreadable.3" ... when a database was kept aside there before.
std::string AsideMark(const std::string& basePath, bool wal)
{
  for (unsigned n = 1;; ++n) {
    const std::string mark = n == 1 ? ".unreadable" : ".unreadable." + std::to_string(n);
    bool used = false;
    for (const char* suffix : kSuffixes) {
      if (!wal && suffix != kSuffixes[0] && suffix != kSuffixes[1])
        continue;
      std::error_code error;
      // One taken name rules the mark out for the whole set: if only the journal was kept under
      // ".unreadable", the database file also gets ".unreadable.2".
      used = used || std::filesystem::exists(basePath + suffix + mark, error);
    }
    if (!used)
      return mark;
  }
}

} // namespace

// ---- storage ---------------------------------------------------------------------------------

EventQueueStoreSQLite::Storage::Storage() = default;

EventQueueStoreSQLite::Storage::~Storage()
{
  Close();
}

// The tables must exist by now, as SQLite resolves names while compiling; a missing table gives
// SQLITE_ERROR, which Classify looks into. Stopping part-way is fine because Close finalizes
// whatever was compiled.
int EventQueueStoreSQLite::Storage::Prepare()
{
  for (int i = 0; i < kStatementCount; ++i) {
    const int code = sqlite3_prepare_v2(m_db, kStatementTexts[i], -1, &m_statements[i], nullptr);
    if (code != SQLITE_OK)
      return code;
  }
  return SQLITE_OK;
}

EventQueueStoreSQLite::Storage::OpenFailure EventQueueStoreSQLite::Storage::Classify(int code)
{
  // Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267,
  // and 267 & 0xFF is 11, SQLITE_CORRUPT.
  switch (code & 0xFF) {
  case SQLITE_NOTADB:
  case SQLITE_CORRUPT:
    return OpenFailure::kReplaceable;
  case SQLITE_ERROR: {
    // A statement names a table the schema lacks: replaceable only when the schema itself could
    // be read and really has no store in it.
    sqlite3_stmt* statement = nullptr;
    // Starts at the count of a complete schema, so that only a real answer can make the file
    // replaceable. With just one of the two tables present the answer is 1, and the file may be
    // replaced.
    std::int64_t tables = 2;
    const bool read =
        sqlite3_prepare_v2(
            m_db,
            "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('channel', 'blocks');", -1,
            &statement, nullptr) == SQLITE_OK &&
        StepInteger(statement, tables);
    sqlite3_finalize(statement);
    return read && tables < 2 ? OpenFailure::kReplaceable : OpenFailure::kUnavailable;
  }
  default:
    // Codes such as SQLITE_BUSY or SQLITE_READONLY say nothing against the content, so the file
    // must not be replaced because of them.
    return OpenFailure::kUnavailable;
  }
}

bool EventQueueStoreSQLite::Storage::Create(const std::string& basePath)
{
  if (m_open) {
    Log().error("storage already open");
    return false;
  }
  Log().notice("creating event queue storage");

  // What is there cannot be used (Open failed on it): keep it aside for inspection instead of
  // deleting what may be the only copy of undelivered events. An empty file holds nothing. The
  // files of one database keep one mark, and a mark already used by an earlier database is
  // never reused, so that nothing kept aside before is overwritten.
  const std::string mark = AsideMark(basePath, m_wal);
  // Every file has to be out of the way before a new database is made: SQLite could otherwise take
  // an old journal beside it as its own and replay it.
  for (const char* suffix : kSuffixes) {
    if (!m_wal && suffix != kSuffixes[0] && suffix != kSuffixes[1])
      continue;
    const std::filesystem::path file(basePath + suffix);
    std::error_code error;
    if (!std::filesystem::exists(file, error))
      continue;
    if (std::filesystem::is_regular_file(file, error) && std::filesystem::file_size(file, error) == 0 &&
        !error) {
      std::filesystem::remove(file, error);
    } else {
      std::filesystem::path aside = file;
      aside += mark;
      Log().warning("keeping the unusable database file " + file.string() + " as " + aside.string());
      std::filesystem::rename(file, aside, error);
    }
    if (error) {
      Log().error("cannot move the unusable database file " + file.string() + " aside: " + error.message());
      return false;
    }
  }

  m_basePath = basePath;
  bool result = false;
  // Made empty and private before SQLite opens it: the journal files it adds take the mode of
  // the database, and events name sites, machines and operators.
  const std::string file = basePath + ".db";
  {
    std::ofstream made(file, std::ios::binary);
  }
  std::error_code error;
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace, error);
  if (error) {
    Log().error("failed to create database");
  } else if (sqlite3_open(file.c_str(), &m_db) != SQLITE_OK) {
    Log().error("failed to create database");
  } else {
    // Comes first because SQLite can turn auto_vacuum on without a full VACUUM only while the
    // database has no tables.
    std::vector<std::string> schema = {"PRAGMA auto_vacuum=FULL; "};
    if (m_wal) {
      schema.push_back("PRAGMA journal_mode=WAL; ");
      schema.push_back("PRAGMA locking_mode=EXCLUSIVE; ");
    }
    // SQLite does not enforce the varchar length, so a longer channel name is stored whole.
    schema.push_back(std::string("CREATE TABLE channel ") + " (channel_id INTEGER PRIMARY KEY AUTOINCREMENT, name varchar(" +
                     std::to_string(65) + "));");
    schema.push_back("CREATE UNIQUE INDEX channdl_idx ON channel (name ASC) ");
    // AUTOINCREMENT keeps ids from being reused, and the read positions depend on it. Without it,
    // a table emptied after block 7 would number the next block 1, and a reader standing at 7
    // would not find it.
    schema.push_back("CREATE TABLE blocks  (channel_id int, block_id INTEGER PRIMARY KEY AUTOINCREMENT, block blob);");
    schema.push_back("CREATE INDEX blocks_idx ON blocks (channel_id ASC, block_id ASC); ");
    bool created = true;
    for (const auto& statement : schema) {
      if (sqlite3_exec(m_db, statement.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        Log().error("unable to create one or more SQL table/s");
        created = false;
        break;
      }
    }
    // Compiled only after the schema is in place, since most of the statements name its tables.
    result = created && Prepare() == SQLITE_OK;
  }
  m_open = result;
  if (!result)
    Close();
  return result;
}

bool EventQueueStoreSQLite::Storage::Open(const std::string& basePath)
{
  if (m_open) {
    Log().error("cache already open");
    return false;
  }
  m_openFailure = OpenFailure::kNone;
  m_basePath = basePath;
  const std::string file = basePath + ".db";
  std::error_code missing;
  if (!std::filesystem::exists(file, missing)) {
    // Nothing there to keep, or a folder that cannot be looked into now.
    Log().error("failed to open database");
    m_openFailure = missing ? OpenFailure::kUnavailable : OpenFailure::kReplaceable;
    Close();
    return false;
  }
  // Never created here: a file that cannot be opened is left for a later attempt.
  int code = sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
  // WAL mode is recorded in the database file, but the locking mode belongs to the connection, so
  // it has to be set again on each open.
  if (code == SQLITE_OK && m_wal)
    code = sqlite3_exec(m_db, "PRAGMA locking_mode=EXCLUSIVE; ", nullptr, nullptr, nullptr);
  if (code == SQLITE_OK)
    code = Prepare();
  // SQLite falls back to reading only a file it may not write.
  if (code == SQLITE_OK && sqlite3_db_readonly(m_db, "main") == 1)
    code = SQLITE_READONLY;
  if (code != SQLITE_OK) {
    // Taken before Classify, whose own query on this connection would replace the message. When
    // there is no connection to ask, the code alone gives the text.
    const std::string reason = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
    // Needs the connection, so it runs before Close. The result outlives Close, which leaves
    // m_openFailure alone.
    m_openFailure = Classify(code);
    if (m_openFailure == OpenFailure::kUnavailable)
      Log().error("failed to open database " + file + " (" + reason + "): kept, to be opened again later");
    else
      Log().error("failed to open database " + file + " (" + reason + ")");
    Close();
    return false;
  }
  m_open = true;
  return true;
}

// Also cleans up after a failed Open or Create, and may be called repeatedly: finalizing a null
// statement does nothing. A failed sqlite3_open can still leave a handle that must be closed.
void EventQueueStoreSQLite::Storage::Close()
{
  m_readPositions.clear();
  m_basePath.clear();
  m_open = false;
  // Statements go before the connection, because sqlite3_close refuses with SQLITE_BUSY while any
  // of them remain.
  for (auto*& statement : m_statements) {
    sqlite3_finalize(statement);
    statement = nullptr;
  }
  if (m_db) {
    sqlite3_close(m_db);
    m_db = nullptr;
  }
}

// For statements without parameters or result rows; a returned row would count as failure.
bool EventQueueStoreSQLite::Storage::Run(Statement statement)
{
  if (!m_statements[statement])
    return false;
  Use use(m_statements[statement]);
  return sqlite3_step(*use) == SQLITE_DONE;
}

void EventQueueStoreSQLite::Storage::Rollback()
{
  // Autocommit is off only inside a transaction. SQLite ends the transaction itself on some
  // errors, such as a full disk, and a ROLLBACK would then fail.
  if (m_db && sqlite3_get_autocommit(m_db) == 0)
    Run(kRollback);
}

std::int64_t EventQueueStoreSQLite::Storage::ReadPosition(std::int32_t channel) const
{
  auto found = m_readPositions.find(channel);
  // Ids start at 1, so 0 stands before the first block and makes FirstBlockAfter return the oldest
  // one.
  return found == m_readPositions.end() ? 0 : found->second;
}

std::int32_t EventQueueStoreSQLite::Storage::GetOrInsertChannel(const std::string& name)
{
  auto fail = [] { return std::runtime_error("failed to get-insert channel"); };
  if (!m_statements[kChannelByName] || !m_statements[kInsertChannel])
    throw fail();
  // The first pass looks the name up and inserts it if absent; the second pass looks it up again
  // to get the new id. A name still missing then is an error.
  for (int attempt = 0; attempt < 2; ++attempt) {
    {
      Use use(m_statements[kChannelByName]);
      if (sqlite3_bind_text(*use, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC) != SQLITE_OK)
        throw fail();
      const int step = sqlite3_step(*use);
      if (step == SQLITE_ROW)
        return sqlite3_column_int(*use, 0);
      if (step != SQLITE_DONE || attempt == 1)
        throw fail();
    }
    // The lookup's Use has ended with its scope, so that statement is reset before the insert
    // runs.
    Use use(m_statements[kInsertChannel]);
    if (sqlite3_bind_text(*use, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC) != SQLITE_OK ||
        sqlite3_step(*use) != SQLITE_DONE)
      throw fail();
  }
  throw fail();
}

std::int64_t EventQueueStoreSQLite::Storage::CountBlocks(std::int32_t channel)
{
  if (!m_statements[kCountBlocks])
    throw std::runtime_error("failed to count blocks");
  Use use(m_statements[kCountBlocks]);
  std::int64_t count = 0;
  if (sqlite3_bind_int(*use, 1, channel) != SQLITE_OK || !StepInteger(*use, count))
    throw std::runtime_error("failed to count blocks");
  return count;
}

// Returns the smallest id strictly above blockId, or 0 when there is none. Gaps left by dropped or
// set-aside blocks are skipped over.
std::int64_t EventQueueStoreSQLite::Storage::FirstBlockAfter(std::int32_t channel, std::int64_t blockId)
{
  if (!m_statements[kFirstBlockAfter])
    throw std::runtime_error("failed to get min block id");
  Use use(m_statements[kFirstBlockAfter]);
  std::int64_t first = 0;
  if (sqlite3_bind_int(*use, 1, channel) != SQLITE_OK || sqlite3_bind_int64(*use, 2, blockId) != SQLITE_OK ||
      !StepInteger(*use, first))
    throw std::runtime_error("failed to get min block id");
  return first;
}

// Compresses the whole block in memory before the transaction begins, so the database is locked
// only for the insert itself.
void EventQueueStoreSQLite::Storage::WriteBlock(std::int32_t channel, serial::StreamBuffer<unsigned char>& source)
{
  serial::MessageList list;
  {
    serial::StreamBufferWriteMessage<unsigned char> message(list);
    serial::StreamBufferDeflate deflater(message);
    for (;;) {
      if (source.readPos == source.readEnd && source.Refill() == 0)
        break;
      deflater.Write(source.readPos, source.readEnd - source.readPos);
      source.readPos = source.readEnd;
    }
    // Finish comes before Sync so that the last compressed bytes are in the message when it is
    // flushed into the list.
    deflater.Finish(false);
    message.Sync(true);
  }
  // A blob is bound as one contiguous piece, so the list's nodes are joined first. The vector must
  // outlive the binding, which does not copy it.
  std::vector<unsigned char> block;
  block.reserve(list.ByteCount());
  for (auto* node = list.first; node; node = node->next)
    block.insert(block.end(), node->Data(), node->Data() + node->Size());

  bool written = false;
  std::int64_t id = 0;
  if (m_statements[kInsertBlock] && Run(kBegin)) {
    {
      Use use(m_statements[kInsertBlock]);
      written = sqlite3_bind_int(*use, 1, channel) == SQLITE_OK &&
                sqlite3_bind_blob64(*use, 2, block.data(), block.size(), SQLITE_STATIC) == SQLITE_OK &&
                sqlite3_step(*use) == SQLITE_DONE;
    }
    // block_id is the table's INTEGER PRIMARY KEY and so the same as its rowid. DropOverLimit uses
    // this id to spare the block just written.
    id = sqlite3_last_insert_rowid(m_db);
    written = written && Run(kCommit);
  }
  if (!written) {
    Rollback();
    throw std::runtime_error("failed to write block");
  }
  if (m_sizeLimit == 0)
    return;
  // The block is committed: a drop that fails leaves the store over its limit for now, and is
  // not reported as a failed write, which the writer would answer by storing the events again.
  try {
    DropOverLimit(channel, id);
  } catch (const std::runtime_error& e) {
    Log().error(std::string("event queue store over its size limit, dropping failed: ") + e.what());
  }
}

// The limit covers the compressed bytes of all channels, but only blocks of the writing channel
// are dropped. Take a limit of 100, blocks 5, 6 and 7 of 40 bytes each, 7 just written and 5
// already read: 120 is too much, block 6 goes, and 80 ends the loop. Had 6 been read as well, only
// 7 would be left to drop, and the store would stay at 120.
void EventQueueStoreSQLite::Storage::DropOverLimit(std::int32_t channel, std::int64_t keep)
{
  for (;;) {
    std::int64_t stored = 0;
    {
      Use use(m_statements[kStoredBytes]);
      if (!StepInteger(*use, stored))
        throw std::runtime_error("failed to write block");
    }
    if (static_cast<std::uint64_t>(stored) <= m_sizeLimit)
      return;
    // Blocks already read may be in delivery; the oldest unread one goes.
    const std::int64_t oldest = FirstBlockAfter(channel, ReadPosition(channel));
    if (oldest == 0 || oldest == keep)
      return;
    Log().warning("event queue store over its size limit of " + std::to_string(m_sizeLimit) +
                  " bytes: dropping block " + std::to_string(oldest));
    bool deleted = false;
    if (Run(kBegin)) {
      {
        Use use(m_statements[kDeleteBlock]);
        deleted = sqlite3_bind_int(*use, 1, channel) == SQLITE_OK && sqlite3_bind_int64(*use, 2, oldest) == SQLITE_OK &&
                  sqlite3_step(*use) == SQLITE_DONE;
      }
      // Each drop is its own transaction, so earlier drops stand if a later one fails.
      deleted = deleted && Run(kCommit);
    }
    if (!deleted) {
      Rollback();
      throw std::runtime_error("failed dequeue");
    }
  }
}

bool EventQueueStoreSQLite::Storage::ReadNextBlock(std::int32_t channel, serial::StreamBuffer<unsigned char>& destination)
{
  const std::int64_t next = FirstBlockAfter(channel, ReadPosition(channel));
  if (next == 0)
    return false;
  if (!m_statements[kBlockById])
    throw std::runtime_error("failed to read block");
  {
    Use use(m_statements[kBlockById]);
    if (sqlite3_bind_int(*use, 1, channel) != SQLITE_OK || sqlite3_bind_int64(*use, 2, next) != SQLITE_OK ||
        sqlite3_step(*use) != SQLITE_ROW)
      throw std::runtime_error("failed to read block");
    // The pointer belongs to SQLite and lasts only until the statement is stepped or reset, so
    // inflating has to finish before the step below.
    const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(*use, 0));
    const int length = sqlite3_column_bytes(*use, 0);
    serial::StreamBufferReadMemory<unsigned char> source(blob, blob + length);
    try {
      serial::StreamBufferInflate inflater(source);
      while (inflater.Refill() > 0)
        destination.Write(inflater.readPos, inflater.readEnd - inflater.readPos);
    } catch (const serial::StreamBuffer<unsigned char>::StreamException&) {
      // A damaged blob: the block cannot be read, and the read position stays where it was.
      throw std::runtime_error("failed to read block");
    }
    if (sqlite3_step(*use) != SQLITE_DONE)
      throw std::runtime_error("failed to read block");
  }
  // Moved last, so after a failure the next call tries the same block again, and SetAsideNextBlock
  // picks that same block.
  m_readPositions[channel] = next;
  return true;
}

void EventQueueStoreSQLite::Storage::DeleteOldestBlock(std::int32_t channel)
{
  const std::int64_t read = ReadPosition(channel);
  const std::int64_t oldest = FirstBlockAfter(channel, 0);
  // Only a block at or before the read position may go. With blocks 4, 5 and 6 and a read position
  // of 5, two calls delete 4 and 5, and a third throws because 6 is unread. The read position
  // stays at 5 and remains usable, although its row is gone.
  if (oldest <= 0 || read <= 0 || read < oldest)
    throw std::runtime_error("illegal dequeue");
  bool deleted = false;
  if (m_statements[kDeleteBlock] && Run(kBegin)) {
    {
      Use use(m_statements[kDeleteBlock]);
      deleted = sqlite3_bind_int(*use, 1, channel) == SQLITE_OK && sqlite3_bind_int64(*use, 2, oldest) == SQLITE_OK &&
                sqlite3_step(*use) == SQLITE_DONE;
    }
    deleted = deleted && Run(kCommit);
  }
  if (!deleted) {
    Rollback();
    throw std::runtime_error("failed dequeue");
  }
}

bool EventQueueStoreSQLite::Storage::SetAsideNextBlock(std::int32_t channel)
{
  // The same lookup as in ReadNextBlock, so this is the block whose read failed. The read position
  // need not change: once the row is gone, the next lookup finds the one after it.
  const std::int64_t next = FirstBlockAfter(channel, ReadPosition(channel));
  if (next == 0)
    return false;
  const std::string where =
      " WHERE channel_id = " + std::to_string(channel) + " AND block_id = " + std::to_string(next) + ";";
  // Copy and delete share one transaction, so the block ends up in exactly one of the tables. The
  // aside table is made on first use, which also serves databases created without it. Its blocks
  // no longer count for IsEmpty or the size limit. The semicolon that ends the condition closes
  // both statements using it.
  const std::string sql =
      "BEGIN; "
      "CREATE TABLE IF NOT EXISTS blocks_aside (channel_id int, block_id INTEGER PRIMARY KEY, block blob); "
      "INSERT INTO blocks_aside SELECT channel_id, block_id, block FROM blocks" +
      where + " DELETE FROM blocks" + where + " COMMIT;";
  // sqlite3_exec stops at the first error and can leave the transaction open, hence the rollback.
  if (!m_db || sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    Rollback();
    throw std::runtime_error("failed to set block aside");
  }
  Log().notice("block " + std::to_string(next) + " of channel " + std::to_string(channel) +
               " set aside in blocks_aside");
  return true;
}

void EventQueueStoreSQLite::Storage::ResetReadPosition(std::int32_t channel)
{
  m_readPositions.erase(channel);
}

// ---- store -----------------------------------------------------------------------------------

EventQueueStoreSQLite::EventQueueStoreSQLite(std::shared_ptr<Storage> storage, std::shared_ptr<SerializeEvent> serializer,
                                             const std::string& channel)
    : EventQueueStore(std::move(serializer)), m_storage(std::move(storage)),
      m_channel(m_storage->GetOrInsertChannel(channel)),
      m_readStream(std::make_unique<serial::StreamBufferReadMessage<unsigned char>>(nullptr)),
      m_scratch(new serial::MessageBufferFixedT<32768>)
{
}

EventQueueStoreSQLite::~EventQueueStoreSQLite() = default;

// Lends the one scratch buffer to a new list, so that short events need no buffer of their own.
// Two such lists must not be in use at once, as they would write over each other.
serial::MessageList EventQueueStoreSQLite::ScratchList()
{
  serial::MessageList list;
  auto* node = new serial::MessageListNode;
  node->buffer = m_scratch;
  node->first = 1;
  list.first = node;
  return list;
}

bool EventQueueStoreSQLite::IsEmpty()
{
  // Blocks that were read but not yet deleted still count, so reading ahead does not make the
  // store look empty.
  return m_storage->CountBlocks(m_channel) == 0;
}

void EventQueueStoreSQLite::BeginBlock()
{
  // The old stream writes into m_writeList, so it goes before the list is made anew.
  m_writeStream.reset();
  serial::MessageList::Create(m_writeList);
  m_writeStream = std::make_unique<serial::StreamBufferWriteMessage<unsigned char>>(m_writeList);
  m_serializer->BeginWrite();
}

void EventQueueStoreSQLite::AppendEvent(const EventPtr& event)
{
  if (!m_writeStream)
    throw std::runtime_error("failed to write block");
  // Serialized aside first, because the length has to be written ahead of the bytes.
  serial::MessageList serialized = ScratchList();
  {
    serial::StreamBufferWriteMessage<unsigned char> stream(serialized);
    m_serializer->Write(stream, *event);
    stream.Sync(true);
  }
  const std::uint64_t n = serialized.ByteCount();
  if (n > 0xFFFFFFFFu)
    throw std::runtime_error("failed to write block");
  // Each event is framed as a byte 1, its length in four bytes with the lowest first, then its
  // bytes. An event of 300 bytes (0x12C) starts with 1, 44, 1, 0, 0.
  const unsigned char header[5] = {1, static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                   static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
  m_writeStream->Write(header, sizeof header);
  for (auto* node = serialized.first; node; node = node->next)
    m_writeStream->Write(node->Data(), node->Size());
}

void EventQueueStoreSQLite::CommitBlock()
{
  if (!m_writeStream)
    throw std::runtime_error("failed to write block");
  // A 0 where the next event's 1 would stand marks the end of the block. A block committed without
  // events is this single byte, and reads back as zero events.
  const unsigned char end = 0;
  m_writeStream->Write(&end, 1);
  m_writeStream->Sync(true);
  serial::StreamBufferReadMessage<unsigned char> source(m_writeList);
  m_storage->WriteBlock(m_channel, source);
}

void EventQueueStoreSQLite::RewindRead()
{
  m_storage->ResetReadPosition(m_channel);
}

bool EventQueueStoreSQLite::ReadBlock()
{
  // Filled aside, so if reading throws, the half-inflated bytes are discarded and the previously
  // loaded block stays as it was.
  serial::MessageList fresh;
  bool found = false;
  {
    serial::StreamBufferWriteMessage<unsigned char> destination(fresh);
    found = m_storage->ReadNextBlock(m_channel, destination);
    destination.Sync(true);
  }
  // The reader refers to m_readList and must be gone before the list is replaced.
  m_readStream.reset();
  m_readList = std::move(fresh);
  m_readStream = std::make_unique<serial::StreamBufferReadMessage<unsigned char>>(m_readList);
  if (found)
    m_serializer->BeginRead();
  return found;
}

EventPtr EventQueueStoreSQLite::ReadEvent()
{
  unsigned char delimiter = 0;
  m_readStream->Read(&delimiter, 1);
  if (delimiter == 0)
    return nullptr;
  if (delimiter != 1)
    throw std::runtime_error("unexpected delimiter");
  unsigned char length[4];
  m_readStream->Read(length, 4);
  // Undoes the framing of AppendEvent: 44, 1, 0, 0 gives 44 + 256 = 300. The casts keep a high
  // last byte from being shifted into the sign bit of an int.
  std::uint64_t n = length[0] | std::uint32_t(length[1]) << 8 | std::uint32_t(length[2]) << 16 |
                    std::uint32_t(length[3]) << 24;
  // The copy holds this event's bytes alone, so the serializer cannot read on into the next event,
  // and m_readStream already stands at the next delimiter.
  serial::MessageList bytes = ScratchList();
  {
    serial::StreamBufferWriteMessage<unsigned char> stream(bytes);
    // Copied window by window: a length beyond the block's bytes runs out of input (and throws)
    // before anything of that size is allocated.
    while (n > 0) {
      if (m_readStream->readPos == m_readStream->readEnd && m_readStream->Refill() == 0)
        throw serial::StreamBuffer<unsigned char>::StreamException();
      const std::size_t take = std::min<std::uint64_t>(n, m_readStream->readEnd - m_readStream->readPos);
      stream.Write(m_readStream->readPos, take);
      m_readStream->readPos += take;
      n -= take;
    }
  }
  EventPtr event(new Event);
  serial::StreamBufferReadMessage<unsigned char> reader(bytes);
  m_serializer->Read(reader, *event);
  return event;
}

void EventQueueStoreSQLite::PopBlock()
{
  m_storage->DeleteOldestBlock(m_channel);
}

void EventQueueStoreSQLite::SetAsideBlock()
{
  m_storage->SetAsideNextBlock(m_channel);
}

} // namespace data_logger::core
