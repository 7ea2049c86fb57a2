// The client data log: a store-and-forward log of work items (positions, events and other
// messages that must reach the site server across connection losses).
//
// Items are written as records into day files "yyyymmdd_nnnn.dat" in the log folder; the
// oldest unacknowledged record is handed out with a record id, and the server's
// acknowledgement marks exactly that record. Files roll over on a new local day and past
// 0xFFFFF bytes, survive restarts (the index is rebuilt from the folder) and are deleted when
// fully acknowledged, empty or too old.
//
// File format, big-endian. Header: 0 version (3), 2 header length L (multiple of 8), 6 first
// unacknowledged offset (0 = L, all ones = none), 10 pending count (version 2 on), 14 (10 in
// version 1) three texts of a 16-bit length and UTF-8 bytes, zeros to L. Records start on the
// 8-byte grid: 0 kind (1), 1 flags (1 written, 3 acknowledged), 2 64-bit time, 10 type id,
// 12 payload length n, 14 payload, then (version 3 on) the CRC-32 of bytes 2 .. 13 + n; the
// record is n + 18 (n + 14 before version 3) rounded up to 8. Kind 2 records (a 32-bit length
// at 10) are recognised and stepped over.
//
// In-place updates (acknowledgement marks, header counts, appended records) are the format's
// nature: the log is written through the platform's file calls, not replaced as a whole.
//
// The local date and clock, the UTC clock and the folder's free space come through seams
// (DataLogEnvironment) so rollover at midnight and the purge rules can be tested.
#pragma once

#include "platform/base/WinTypes.h"


#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qelv_vesk {

class CProtoWorkItem;

struct DataLogLocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

struct DataLogEnvironment {
  // The local date and time now.
  std::function<DataLogLocalTime()> localNow;
  // Milliseconds since 1970-01-01 UTC now.
  std::function<std::uint64_t()> utcNowMillis;
  // All free bytes of the volume of a folder; false when they cannot be read.
  std::function<bool(const std::wstring& folder, std::uint64_t& freeBytes)> freeSpace;
  // The system's clocks and the platform's free-space call.
  static DataLogEnvironment System();
};

class CClientDataLogFile {
public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  CClientDataLogFile() = default;
  ~CClientDataLogFile();
  CClientDataLogFile(const CClientDataLogFile&) = delete;
  CClientDataLogFile& operator=(const CClientDataLogFile&) = delete;

  bool Create(const std::wstring& name, const std::wstring& folder, const std::wstring& first,
              const std::wstring& second, const std::wstring& kind);
  bool OpenExisting(const std::wstring& folder, const std::wstring& name);
  void Close();
  bool IsOpen() const { return m_file != nullptr; }
  bool ReadHeader();
  bool WriteHeader();
  bool WriteCounts();
  bool IsValidRecord(std::uint32_t offset);
  bool IsUnacknowledged(std::uint32_t offset);
  // A work item (kind 1) without the acknowledgement mark: a record the log hands out. Kind 2
  // records are stepped over, never sent.
  bool IsUnsentItem(std::uint32_t offset);
  bool ReadRecord(std::uint32_t offset, std::uint16_t& type, std::uint16_t& length, std::uint64_t& time,
                  std::vector<std::uint8_t>& payload);
  bool AppendRecord(std::uint64_t time, const CProtoWorkItem& item);
  bool MarkAcknowledged(std::uint32_t offset);
  // The next valid record after the one at `offset`; all ones when none follows; 0 on error.
  std::uint32_t NextRecord(std::uint32_t offset);
  // The first record without the acknowledgement mark; all ones for none; 0 on error.
  std::uint32_t FirstUnacknowledged();

  const std::wstring& Name() const { return m_name; }
  std::uint16_t Version() const { return m_version; }
  std::uint32_t HeaderLength() const { return m_headerLength; }
  std::uint32_t Size() const { return m_size; }
  std::uint32_t FirstUnacknowledgedOffset() const { return m_firstUnacknowledged; }
  std::uint32_t PendingCount() const { return m_pending; }
  std::uint32_t WritePosition() const { return m_writePosition; }
  const std::wstring& FirstText() const { return m_first; }
  const std::wstring& SecondText() const { return m_second; }
  const std::wstring& KindText() const { return m_kind; }
  DWORD LastError() const { return m_lastError; }
  // Lets the log give appended records a time when the caller gives none.
  void SetClock(std::function<std::uint64_t()> clock) { m_clock = std::move(clock); }

private:
  // Closes, then opens folder\name for reading and writing, shared.
  bool OpenHandle(const std::wstring& folder, const std::wstring& name, DWORD disposition);
  bool Seek(std::uint32_t offset);
  bool ReadAt(std::uint32_t offset, void* bytes, std::uint32_t count);
  bool WriteAt(std::uint32_t offset, const void* bytes, std::uint32_t count);
  // Whether the record at `offset` is valid, with its length on the grid.
  bool RecordAt(std::uint32_t offset, std::uint8_t header[14], std::uint32_t& recordLength);
  std::uint32_t NextRecordLocked(std::uint32_t offset);
  bool WriteCountsLocked();
  bool WriteHeaderLocked();
  bool ReadHeaderLocked();
  std::uint32_t TextsStart() const { return m_version == 1 ? 10 : 14; }

  std::recursive_mutex m_lock;
  std::wstring m_name;
  std::wstring m_path;
  HANDLE m_file = nullptr;
  bool m_createdHere = false;
  DWORD m_lastError = 0;
  std::uint16_t m_version = 0;
  std::uint32_t m_headerLength = 0;
  std::uint32_t m_size = 0;
  std::uint32_t m_firstUnacknowledged = 0;
  std::uint32_t m_pending = 0;
  std::wstring m_first, m_second, m_kind;
  std::uint32_t m_writePosition = 0;
  std::function<std::uint64_t()> m_clock;
};

// An object-level lock in the shape of the usual object-level lockable policy: a nested Lock
// that holds the object's mutex for its scope.
template <class Host> class ObjectLevelLockable {
public:
  class Lock {
  public:
    explicit Lock(const ObjectLevelLockable& host) : m_guard(host.m_mutex) {}

  private:
    std::lock_guard<std::mutex> m_guard;
  };

private:
  mutable std::mutex m_mutex;
};

class CClientDataLog : public ObjectLevelLockable<CClientDataLog> {
public:
  static constexpr std::uint32_t kRolloverSize = 0xFFFFF;
  static constexpr std::uint64_t kLowFreeSpace = 31457280; // 30 MiB
  explicit CClientDataLog(DataLogEnvironment environment = DataLogEnvironment::System());
  virtual ~CClientDataLog();

  // A trailing backslash is removed.
  void SetFolder(const std::wstring& folder);
  bool OpenLog(const std::wstring& kind, const std::wstring& first, const std::wstring& second);
  // `time` 0: the current time.
  bool WriteItem(std::uint64_t time, const CProtoWorkItem& item);
  bool GetNextRecord(std::uint16_t& type, std::uint16_t& length, std::uint64_t& time,
                     std::vector<std::uint8_t>& payload, std::uint32_t& recordId);
  bool Acknowledge(std::uint32_t recordId);
  std::uint64_t GetOldestPendingTime();
  std::uint32_t GetPendingCount() const;
  bool HasPendingRecords();

  // For tests and the interface's status: the write file's name ("" when none).
  std::wstring WriteFileName() const { return m_writeFile.Name(); }

private:
  using Index = std::map<std::wstring, std::pair<std::uint32_t, std::int32_t>>;
  bool OpenLogLocked(const std::wstring& kind, const std::wstring& first, const std::wstring& second);
  bool GetNextRecordLocked(std::uint16_t& type, std::uint16_t& length, std::uint64_t& time,
                           std::vector<std::uint8_t>& payload, std::uint32_t& recordId);
  void RebuildFileIndex();
  void PurgeOldFiles();
  std::vector<std::pair<std::wstring, std::uint64_t>> FolderFiles(const std::wstring& pattern) const;
  std::uint32_t RegistryNumber(const std::wstring& name, std::int32_t pending);
  bool OpenAsReadFile(const std::wstring& name);

  DataLogEnvironment m_env;
  std::wstring m_folder;
  CClientDataLogFile m_writeFile;
  std::wstring m_writeFileName;
  DataLogLocalTime m_writeFileCreated;
  std::wstring m_readFileName;
  CClientDataLogFile m_readFile;
  std::uint32_t m_readCursor = 0;
  std::wstring m_kind, m_first, m_second;
  Index m_registry;
  std::uint32_t m_nextFileNumber = 1;
  Index m_index;
  std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> m_sent;
  std::uint32_t m_nextRecordId = 1;
};

} // namespace qelv_vesk
