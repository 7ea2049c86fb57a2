#include "vesk/protocol/TransferItems.h"

#include "vesk/data/FileTransfers.h"
#include "vesk/data/Strings.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace qelv_vesk {

namespace {
constexpr std::uint16_t kRequestLengths[] = {4, 5};
constexpr std::uint16_t kAdviceLengths[] = {28, 29};
constexpr std::uint16_t kRequestListLengths[] = {16, 17};
} // namespace

std::uint32_t ChunkChecksum(const std::uint8_t* bytes, std::uint32_t length)
{
  const uLong start = adler32(0, nullptr, 0);
  if (!bytes || length == 0)
    return static_cast<std::uint32_t>(start);
  return static_cast<std::uint32_t>(adler32(start, bytes, length));
}

CWIFileTransferRequest::CWIFileTransferRequest() : CProtoWorkItem(m_payload, sizeof(m_payload))
{
  for (std::uint16_t at : kRequestLengths)
    Put8(at, 1);
}

CProtoWorkItem::VariableFields CWIFileTransferRequest::Fields() const
{
  return {kRequestLengths, 2, 12};
}

std::uint16_t CWIFileTransferRequest::GetLength() const
{
  return ClampLength(12u + FieldsLength(Fields()) + 4u * Get16(6));
}

void CWIFileTransferRequest::SetRecipients(const std::vector<std::uint32_t>& ids)
{
  if (GetAvailable() != GetCapacity())
    return; // a received item is not written
  const std::uint32_t start = FieldOffset(Fields(), 2);
  const std::uint32_t oldCount = Get16(6);
  const std::uint32_t count = std::min<std::size_t>(ids.size(), kMaxRecipients);
  for (std::uint32_t i = 0; i < count; ++i)
    Put32(start + 4 * i, ids[i]);
  for (std::uint32_t i = count; i < oldCount; ++i)
    Put32(start + 4 * i, 0);
  Put16(6, static_cast<std::uint16_t>(count));
}

void CWIFileTransferRequest::GetRecipients(std::vector<std::uint32_t>& ids) const
{
  ids.clear();
  const std::uint32_t start = FieldOffset(Fields(), 2);
  for (std::uint32_t i = 0, n = Get16(6); i < n && start + 4 * (i + 1) <= GetAvailable(); ++i)
    ids.push_back(Get32(start + 4 * i));
}

bool CWIFileTransferData::SetChunk(const std::uint8_t* bytes, std::uint16_t length)
{
  if (!bytes || length == 0 || length > kMaxChunk || GetAvailable() != GetCapacity())
    return false;
  const std::uint16_t old = GetChunkLength();
  PutBytes(26, bytes, length);
  for (std::uint32_t at = 26u + length; at < 26u + old; ++at)
    Put8(at, 0);
  Put16(24, length);
  return true;
}

std::uint16_t CWIFileTransferData::GetChunk(std::uint8_t* buffer, std::uint32_t capacity) const
{
  const std::uint16_t length = GetChunkLength();
  if (capacity == 0)
    return length;
  if (capacity < length || !buffer)
    return 0;
  return GetBytes(26, buffer, length) ? length : 0;
}

bool CWIFileTransferData::IsNextChunk(std::uint32_t fileSize, const std::uint8_t digest[kDigestSize],
                                      std::uint32_t received) const
{
  std::uint8_t own[kDigestSize];
  GetDigest(own);
  return GetFileSize() == fileSize && digest && std::memcmp(own, digest, kDigestSize) == 0 &&
         GetChunkOffset() == received;
}

CWIFileTransferAdvice::CWIFileTransferAdvice(bool withOptions)
    : CProtoWorkItem(m_payload, sizeof(m_payload)), m_withOptions(withOptions)
{
  for (std::uint16_t at : kAdviceLengths)
    Put8(at, 1);
}

CProtoWorkItem::VariableFields CWIFileTransferAdvice::Fields() const
{
  return {kAdviceLengths, 2, static_cast<std::uint16_t>(m_withOptions ? 34 : 30)};
}

std::uint16_t CWIFileTransferAdvice::GetLength() const
{
  return static_cast<std::uint16_t>((m_withOptions ? 34 : 30) + FieldsLength(Fields()));
}

CWIFileTransferRequestListAddUpdate::CWIFileTransferRequestListAddUpdate(bool withThirdValue)
    : CProtoWorkItem(m_payload, sizeof(m_payload)), m_withThird(withThirdValue)
{
  for (std::uint16_t at : kRequestListLengths)
    Put8(at, 1);
}

CProtoWorkItem::VariableFields CWIFileTransferRequestListAddUpdate::Fields() const
{
  return {kRequestListLengths, 2, TextStart()};
}

std::uint16_t CWIFileTransferRequestListAddUpdate::GetLength() const
{
  return ClampLength(TextStart() + FieldsLength(Fields()) + 4u * GetDestinationCount());
}

void CWIFileTransferRequestListAddUpdate::GetDestinations(std::vector<std::uint32_t>& ids) const
{
  ids.clear();
  const std::uint32_t start = FieldOffset(Fields(), 2);
  for (std::uint32_t i = 0, n = GetDestinationCount(); i < n && start + 4 * (i + 1) <= GetAvailable(); ++i)
    ids.push_back(Get32(start + 4 * i));
}

std::uint16_t CWIDataTransfer::SetChunk(const std::uint8_t* source, std::uint32_t total, std::uint32_t offset,
                                        std::uint32_t clientId, std::uint64_t dataId)
{
  if (!source || total == 0 || offset >= total || GetAvailable() != GetCapacity())
    return 0;
  const std::uint16_t length = static_cast<std::uint16_t>(std::min<std::uint32_t>(total - offset, kMaxChunk));
  Put32(0, clientId);
  Put32(4, total);
  Put16(8, length);
  Put32(10, offset);
  Put64(14, dataId);
  Put32(22, ChunkChecksum(source + offset, length));
  PutBytes(26, source + offset, length);
  return length;
}

std::uint16_t CWISimpleLaserScanData::SetData(const std::uint8_t* data, std::uint32_t length)
{
  if (!data || length == 0 || GetAvailable() != GetCapacity())
    return 0;
  const std::uint16_t count = static_cast<std::uint16_t>(std::min<std::uint32_t>(length, kMaxData));
  Put16(4, count);
  Put32(14, ChunkChecksum(data, count));
  PutBytes(18, data, count);
  return count;
}

void TakeRequestListEntry(const CWIFileTransferRequestListAddUpdate& entry, CVeskFileTransfers& requests,
                          CVeskCurrentFileTransfers& current)
{
  CVeskFileTransfer request;
  request.requestId = entry.GetRequestId();
  request.firstValue = entry.GetFirstValue();
  request.secondValue = entry.GetSecondValue();
  request.fileName = Utf8ToString(entry.GetFileName());
  request.secondText = Utf8ToString(entry.GetSecondText());
  request.thirdValue = entry.GetThirdValue();
  std::vector<std::uint32_t> ids;
  entry.GetDestinations(ids);
  for (std::uint32_t id : ids)
    request.destinations.emplace_back(id, 0, 0, 0);
  requests.AddUpdate(request);
  requests.SetVersion(request.requestId);
  for (auto& [id, transfer] : current)
    if (transfer.requestId == request.requestId)
      transfer.fileName = request.fileName;
}

void TakeProgress(const CWIFileTransferProgress& progress, const CVeskFileTransfers& requests,
                  CVeskCurrentFileTransfers& current, std::uint64_t now)
{
  CVeskCurrentFileTransfer transfer(progress.GetTransferId(), progress.GetPercent(), 0, 0);
  transfer.requestId = progress.GetRequestId();
  if (auto request = requests.find(transfer.requestId); request != requests.end())
    transfer.fileName = request->second.fileName;
  if (progress.GetPercent() == 100)
    transfer.completionTime = now;
  if (progress.GetPercent() == kTransferFailed) {
    transfer.percentComplete = 0;
    transfer.failureTime = now;
  }
  current.AddUpdate(transfer);
}

} // namespace qelv_vesk
