#include "vesk/client/DataLoggerRecords.h"

#include "vesk/DataLoggerCore/StreamBufferDeflate.h"
#include "vesk/DataLoggerCore/StreamBufferWriteMemory.h"
#include "vesk/protocol/ProtoWorkItem.h"

#include "RPC/StreamBufferMessage.h"

namespace qelv_vesk {

namespace {

template <typename T>
void PutLittle(serial::StreamBuffer<unsigned char>& stream, T value)
{
  unsigned char bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bytes[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * i));
  stream.Write(bytes, sizeof bytes);
}

constexpr std::uint16_t kRecordVersion = 13;

} // namespace

data_logger::core::EventPtr MakeWorkItemEvent(std::uint16_t version, std::uint32_t clientId, std::uint64_t time,
                                              const CProtoWorkItem& item)
{
  data_logger::core::EventPtr event(new data_logger::core::Event);
  const std::uint16_t length = item.GetLength();
  std::string& record = event->Payload();
  record.resize(18u + length);
  serial::StreamBufferWriteMemory<unsigned char> stream(reinterpret_cast<unsigned char*>(record.data()), record.size());
  PutLittle(stream, version);
  PutLittle(stream, clientId);
  PutLittle(stream, time);
  PutLittle(stream, item.GetType());
  PutLittle(stream, length);
  stream.Write(item.GetData(), length);
  return event;
}

std::string HostObjectRecord(std::uint32_t clientId, std::uint64_t now, const std::uint8_t md5[16],
                             const std::uint8_t* bytes, std::uint32_t length)
{
  serial::MessageList list;
  {
    serial::StreamBufferWriteMessage<unsigned char> stream(list);
    PutLittle(stream, kRecordVersion);
    PutLittle(stream, clientId);
    PutLittle(stream, now);
    stream.Write(md5, 16);
    PutLittle(stream, length);
    serial::StreamBufferDeflate deflater(stream);
    deflater.Write(bytes, length);
    deflater.Sync(true);
  }
  std::string record;
  record.reserve(list.ByteCount());
  for (auto* node = list.first; node; node = node->next)
    record.append(reinterpret_cast<const char*>(node->Data()), node->Size());
  return record;
}

data_logger::core::EventPtr MakeHostObjectEvent(std::uint32_t clientId, std::uint64_t now, const std::uint8_t md5[16],
                                                const std::uint8_t* bytes, std::uint32_t length)
{
  std::string record = HostObjectRecord(clientId, now, md5, bytes, length);
  if (record.size() > kMaxHostObjectRecord)
    return nullptr;
  return new data_logger::core::Event(std::move(record));
}

} // namespace qelv_vesk
