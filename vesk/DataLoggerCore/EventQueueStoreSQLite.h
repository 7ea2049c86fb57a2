// The event queue store over SQLite. One database (the storage) holds any number of named
// channels; a store serves one channel of one storage. A block is stored as one row: the events'
// serialised forms, each as 0x01, a 32-bit little-endian length and the bytes, closed by 0x00, and
// the whole deflated as one zlib stream. Block ids only grow, so id order is write order; the
// storage keeps each channel's read position in memory (after Open every channel reads from its
// oldest block again).
//
// Not thread-safe: a storage and its stores are used by one thread at a time.
#pragma once

#include "vesk/DataLoggerCore/EventQueueStore.h"

#include "RPC/MessageList.h"
#include "RPC/StreamBuffer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace serial {
template <typename T>
class StreamBufferWriteMessage;
template <typename T>
class StreamBufferReadMessage;
} // namespace serial

namespace data_logger::core {

class EventQueueStoreSQLite : public EventQueueStore {
public:
  class Storage {
  public:
    Storage();
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // Why the last Open failed.
    enum class OpenFailure {
      kNone,
      // No database there, a file SQLite finds is not a database or is corrupt, or a database
      // without the store's tables: Create may replace it (keeping it aside).
      kReplaceable,
      // Busy, locked by another connection, read-only or not to be opened: the file is good or
      // may be, so it is kept as it is and opened again later.
      kUnavailable,
    };

    // A new database at basePath + ".db" (UTF-8), readable and writable by its owner only. An
    // existing database there (one Open could not use) is renamed aside with ".unreadable"
    // appended to each of its files (".unreadable.2" and so on when one was kept aside before),
    // never deleted.
    // False (logged) when the database cannot be made or the old one cannot be moved aside; the
    // storage is then closed.
    bool Create(const std::string& basePath);
    // The existing database; false (logged) when it is missing, lacks the tables or cannot be
    // used now (LastOpenFailure tells which).
    bool Open(const std::string& basePath);
    OpenFailure LastOpenFailure() const { return m_openFailure; }
    void Close();
    bool IsOpen() const { return m_open; }

    // The most bytes the stored blocks of all channels may hold; 0 (the default) sets no limit.
    // Writing a block beyond it drops the channel's oldest unread blocks, with a warning, so that a
    // publisher that cannot deliver does not fill the disk.
    void SetSizeLimit(std::uint64_t bytes) { m_sizeLimit = bytes; }

    std::int32_t GetOrInsertChannel(const std::string& name);
    std::int64_t CountBlocks(std::int32_t channel);
    // Deflates every byte of source into a new block of the channel.
    void WriteBlock(std::int32_t channel, serial::StreamBuffer<unsigned char>& source);
    // Inflates the channel's next unread block into destination; false when there is none.
    // Throws "failed to read block" (the read position unchanged) when its blob does not inflate.
    bool ReadNextBlock(std::int32_t channel, serial::StreamBuffer<unsigned char>& destination);
    // Deletes the channel's oldest block; throws "illegal dequeue" when it was not read.
    void DeleteOldestBlock(std::int32_t channel);
    // Moves the channel's next unread block (one that cannot be read) out of the channel into the
    // table blocks_aside, kept for inspection; the next read goes on with the block after it.
    // False when there is no unread block; throws "failed to set block aside".
    bool SetAsideNextBlock(std::int32_t channel);
    // The smallest block id of the channel above blockId, 0 when there is none.
    std::int64_t FirstBlockAfter(std::int32_t channel, std::int64_t blockId);
    void ResetReadPosition(std::int32_t channel);

  private:
    enum Statement {
      kBegin,
      kCommit,
      kRollback,
      kChannelByName,
      kInsertChannel,
      kInsertBlock,
      kBlockById,
      kFirstBlockAfter,
      kDeleteBlock,
      kCountBlocks,
      kStoredBytes,
      kStatementCount
    };

    // SQLITE_OK, or the code of the first statement that could not be prepared.
    int Prepare();
    // Sorts the failure code of an Open into the two kinds of OpenFailure.
    OpenFailure Classify(int code);
    // Steps a statement that yields no row; resets it and clears its bindings.
    bool Run(Statement statement);
    // Ends a failed transaction, so that the connection is not left inside it.
    void Rollback();
    void DropOverLimit(std::int32_t channel, std::int64_t keep);
    std::int64_t ReadPosition(std::int32_t channel) const;

    std::map<std::int32_t, std::int64_t> m_readPositions;
    bool m_open = false;
    OpenFailure m_openFailure = OpenFailure::kNone;
    sqlite3* m_db = nullptr;
    std::string m_basePath;
    bool m_wal = true;
    std::uint64_t m_sizeLimit = 0;
    sqlite3_stmt* m_statements[kStatementCount] = {};
  };

  // Resolves (adding when new) the channel's id; throws "failed to get-insert channel".
  EventQueueStoreSQLite(std::shared_ptr<Storage> storage, std::shared_ptr<SerializeEvent> serializer,
                        const std::string& channel);
  ~EventQueueStoreSQLite() override;

  void Reserved() override {}
  bool IsEmpty() override;
  void BeginBlock() override;
  void AppendEvent(const EventPtr& event) override;
  void CommitBlock() override;
  void RewindRead() override;
  bool ReadBlock() override;
  EventPtr ReadEvent() override;
  void EndBlockRead() override {}
  void PopBlock() override;
  void SetAsideBlock() override;

  std::int32_t ChannelId() const { return m_channel; }
  // The blocks the channel holds; throws "failed to count blocks".
  std::int64_t CountBlocks() { return m_storage->CountBlocks(m_channel); }

private:
  // A list whose first node lies over the reused scratch buffer.
  serial::MessageList ScratchList();

  std::shared_ptr<Storage> m_storage;
  std::int32_t m_channel;
  serial::MessageList m_writeList;
  std::unique_ptr<serial::StreamBufferWriteMessage<unsigned char>> m_writeStream;
  serial::MessageList m_readList;
  std::unique_ptr<serial::StreamBufferReadMessage<unsigned char>> m_readStream;
  boost::intrusive_ptr<serial::MessageBuffer> m_scratch;
};

} // namespace data_logger::core
