// The file-transfer records: the request list (request id -> request with its destinations)
// and the transfers in progress (transfer id -> progress). Records are held by value.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qelv_vesk {

class CVeskFileTransferDest {
public:
  CVeskFileTransferDest() = default;
  CVeskFileTransferDest(std::uint32_t clientId, std::int32_t value, std::uint64_t firstTime, std::uint64_t secondTime)
      : clientId(clientId), value(value), firstTime(firstTime), secondTime(secondTime)
  {
  }
  CVeskFileTransferDest(const CVeskFileTransferDest&) = default;
  CVeskFileTransferDest& operator=(const CVeskFileTransferDest&) = default;
  virtual ~CVeskFileTransferDest();

  std::uint32_t clientId = 0;
  std::int32_t value = 0;
  std::uint64_t firstTime = 0;
  std::uint64_t secondTime = 0;
};

class CVeskFileTransfer {
public:
  CVeskFileTransfer() = default;
  CVeskFileTransfer(const CVeskFileTransfer&) = default;
  CVeskFileTransfer& operator=(const CVeskFileTransfer&) = default;
  virtual ~CVeskFileTransfer();

  std::uint32_t requestId = 0;
  std::uint32_t firstValue = 0;
  std::uint64_t secondValue = 0;
  std::wstring fileName;
  std::wstring secondText;
  std::uint32_t thirdValue = 0; // 0 from peers with the older entry layout
  std::vector<CVeskFileTransferDest> destinations;
};

class CVeskCurrentFileTransfer {
public:
  CVeskCurrentFileTransfer() = default;
  CVeskCurrentFileTransfer(std::uint32_t transferId, std::int32_t percentComplete, std::uint64_t completionTime,
                           std::uint64_t failureTime)
      : transferId(transferId), percentComplete(percentComplete), completionTime(completionTime),
        failureTime(failureTime)
  {
  }
  CVeskCurrentFileTransfer(const CVeskCurrentFileTransfer&) = default;
  CVeskCurrentFileTransfer& operator=(const CVeskCurrentFileTransfer&) = default;
  virtual ~CVeskCurrentFileTransfer();

  std::uint32_t transferId = 0;
  std::uint32_t requestId = 0;
  std::wstring fileName;
  std::int32_t percentComplete = 0;
  std::uint64_t completionTime = 0;
  std::uint64_t failureTime = 0;
};

// A map of records by value whose add/update inserts a copy of a new key's record and assigns
// the given record to a known key's one.
template <class Record, std::uint32_t Record::*Key> class CVeskRecordMap : public std::map<std::uint32_t, Record> {
public:
  virtual ~CVeskRecordMap() = default;
  virtual long AddUpdate(const Record& record)
  {
    (*this)[record.*Key] = record;
    return 0;
  }
};

class CVeskCurrentFileTransfers : public CVeskRecordMap<CVeskCurrentFileTransfer, &CVeskCurrentFileTransfer::transferId> {
};

class CVeskFileTransfers : public CVeskRecordMap<CVeskFileTransfer, &CVeskFileTransfer::requestId> {
public:
  // Empties the map; version and server version become 0.
  void Clear()
  {
    this->clear();
    m_version = 0;
    m_serverVersion = 0;
  }
  std::uint32_t GetVersion() const { return m_version; }
  std::uint32_t GetServerVersion() const { return m_serverVersion; }
  void SetVersion(std::uint32_t version) { m_version = version; }
  void SetServerVersion(std::uint32_t version) { m_serverVersion = version; }

private:
  std::uint32_t m_version = 0;       // the request id of the last entry taken in
  std::uint32_t m_serverVersion = 0; // the request list's version the server last reported
};

} // namespace qelv_vesk
