#include "dovrel/vendrak/BaseMessage.h"

#include "runtime_client/PortPacket.h"

namespace vendrak {

namespace {

constexpr std::size_t kHeaderEnd = 6;
constexpr std::size_t kDataHeaderEnd = kHeaderEnd + 8;
constexpr std::size_t kControlHeaderEnd = kHeaderEnd + 2;

std::uint16_t ReadU16(const std::uint8_t* p)
{
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

bool IsKnownMessageId(std::uint16_t id)
{
  return id <= kGetRequestId || (id >= kFirstDataId && id <= kLastDataId);
}

std::uint16_t FrameCrc(const std::uint8_t* frame, std::size_t total)
{
  return McLib::Crc16Xmodem(frame + 2, total - 4);
}

unsigned FindFrame(const std::uint8_t* data, std::size_t length, std::size_t& offset, std::uint16_t& id,
  std::size_t& frameLength)
{
  offset = 0;
  id = 0xFFFF;
  frameLength = length;
  std::size_t p = 0;
  for (;; ++p) {
    if (length < kFrameOverhead || p > length - kFrameOverhead)
      return kFrameNoSync;
    if (data[p] == kSyncByte && data[p + 1] == kSyncByte)
      break;
  }
  const std::size_t bodyLength = ReadU16(data + p + 4);
  if (bodyLength + kFrameOverhead > length - p)
    return kFrameBroken;
  offset = p;
  id = ReadU16(data + p + 2);
  frameLength = bodyLength + kFrameOverhead;
  if (!IsKnownMessageId(id))
    return kFrameUnknownId;
  const std::uint8_t* frame = data + p;
  return FrameCrc(frame, frameLength) == ReadU16(frame + frameLength - 2) ? kFrameFound : kFrameBroken;
}

BaseMessage::~BaseMessage() = default;

std::size_t BaseMessage::GetFrameSize() const
{
  return kFrameOverhead;
}

int BaseMessage::WriteHeader(std::vector<std::uint8_t>& bytes, std::size_t total)
{
  if (total < kFrameOverhead || total - kFrameOverhead > 0xFFFF)
    return kHeaderFailed;
  bytes.assign(total, 0);
  FrameWriter writer(bytes, 0);
  writer.U8(kSyncByte);
  writer.U8(kSyncByte);
  writer.U16(m_messageId);
  writer.U16(static_cast<std::uint16_t>(total - kFrameOverhead));
  return static_cast<int>(kHeaderEnd);
}

int BaseMessage::ReadHeader(const std::uint8_t* data, std::size_t length)
{
  if (length < kFrameOverhead)
    return kHeaderFailed;
  m_messageId = ReadU16(data + 2);
  m_bodyLength = ReadU16(data + 4);
  if (length != m_bodyLength + kFrameOverhead)
    return kHeaderFailed;
  m_crc[0] = data[length - 2];
  m_crc[1] = data[length - 1];
  return static_cast<int>(kHeaderEnd);
}

int BaseMessage::ReadHeaderSized(const std::uint8_t* data, std::size_t length, std::size_t expected)
{
  if (length < kFrameOverhead || expected < kFrameOverhead || length < expected)
    return kHeaderFailed;
  m_messageId = ReadU16(data + 2);
  if (ReadU16(data + 4) != expected - kFrameOverhead)
    return kHeaderFailed;
  m_bodyLength = static_cast<std::uint16_t>(expected - kFrameOverhead);
  m_crc[0] = data[expected - 2];
  m_crc[1] = data[expected - 1];
  return static_cast<int>(kHeaderEnd);
}

void BaseMessage::StoreCrc(std::vector<std::uint8_t>& bytes)
{
  const std::uint16_t crc = FrameCrc(bytes.data(), bytes.size());
  bytes[bytes.size() - 2] = static_cast<std::uint8_t>(crc);
  bytes[bytes.size() - 1] = static_cast<std::uint8_t>(crc >> 8);
}

std::size_t BaseDataMessage::GetFrameSize() const
{
  return kDataHeaderEnd + 2;
}

int BaseDataMessage::WriteHeader(std::vector<std::uint8_t>& bytes, std::size_t total)
{
  const int pos = BaseMessage::WriteHeader(bytes, total);
  if (pos < 0 || total < kDataHeaderEnd + 2)
    return kHeaderFailed;
  FrameWriter writer(bytes, static_cast<std::size_t>(pos));
  writer.U64(m_timestamp);
  return static_cast<int>(writer.Pos());
}

int BaseDataMessage::ReadHeader(const std::uint8_t* data, std::size_t length)
{
  const int pos = BaseMessage::ReadHeader(data, length);
  if (pos < 0 || length < static_cast<std::size_t>(pos) + 8)
    return kHeaderFailed;
  FrameReader reader(data, length, static_cast<std::size_t>(pos));
  m_timestamp = reader.U64();
  return static_cast<int>(reader.Pos());
}

std::size_t BaseControlMessage::GetFrameSize() const
{
  return kControlHeaderEnd + 2;
}

int BaseControlMessage::WriteHeader(std::vector<std::uint8_t>& bytes, std::size_t total)
{
  const int pos = BaseMessage::WriteHeader(bytes, total);
  if (pos < 0 || total < kControlHeaderEnd + 2)
    return kHeaderFailed;
  FrameWriter writer(bytes, static_cast<std::size_t>(pos));
  writer.U8(m_command);
  writer.U8(m_sequence);
  return static_cast<int>(writer.Pos());
}

int BaseControlMessage::ReadHeader(const std::uint8_t* data, std::size_t length)
{
  const int pos = BaseMessage::ReadHeader(data, length);
  if (pos < 0 || GetBodyLength() < 2)
    return kHeaderFailed;
  m_command = data[pos];
  m_sequence = data[pos + 1];
  return static_cast<int>(kControlHeaderEnd);
}

int BaseControlMessage::ReadHeaderSized(const std::uint8_t* data, std::size_t length, std::size_t expected)
{
  const int pos = BaseMessage::ReadHeaderSized(data, length, expected);
  if (pos < 0 || GetBodyLength() < 2)
    return kHeaderFailed;
  m_command = data[pos];
  m_sequence = data[pos + 1];
  return static_cast<int>(kControlHeaderEnd);
}

int BaseControlMessage::GetPayloadLength() const
{
  return GetBodyLength() < 2 ? kHeaderFailed : GetBodyLength() - 2;
}

} // namespace vendrak
