#include "dovrel/vendrak/ControlMessages.h"

#include <algorithm>
#include <cstdio>

namespace vendrak {

namespace {

constexpr std::size_t kEntryHead = 12; // UID, length, enabled, capabilities, name length
constexpr std::size_t kMaxEntryLength = 255;

std::size_t CountedPayload(const BaseControlMessage& message)
{
  const int payload = message.GetPayloadLength();
  return payload < 0 ? 0 : static_cast<std::size_t>(payload);
}

// Walks `count` length-prefixed items (length byte at item offset 1) filling exactly
// `remaining` bytes from `data`, without decoding them; each needs more than `minLeft` bytes
// left. Returns the items' offsets, or nothing when the walk does not come out even.
std::optional<std::vector<std::size_t>> WalkEntries(const std::uint8_t* data, std::size_t remaining,
  std::size_t count, std::size_t minLeft)
{
  std::vector<std::size_t> offsets;
  std::size_t p = 0;
  while (remaining > 0) {
    if (remaining <= minLeft)
      return std::nullopt;
    const std::size_t length = data[p + 1];
    // An item running past the payload would make its decoding read beyond the frame.
    if (length == 0 || length > remaining)
      return std::nullopt;
    offsets.push_back(p);
    remaining -= length;
    p += length;
  }
  if (offsets.size() != count)
    return std::nullopt;
  return offsets;
}

// A payload of a count byte and that many length-prefixed items: their offsets after the count.
std::optional<std::vector<std::size_t>> WalkCountedPayload(const BaseControlMessage& message, FrameReader& reader,
  std::size_t minLeft)
{
  const std::size_t payload = CountedPayload(message);
  if (payload == 0)
    return std::nullopt;
  const std::uint8_t* first = reader.Data() + reader.Pos() + 1;
  const std::size_t count = reader.U8();
  return WalkEntries(first, payload - 1, count, minLeft);
}

bool DecodeEntry(const std::uint8_t* entry, SensorInfo& info)
{
  const std::size_t length = entry[1];
  FrameReader reader(entry, length, 0);
  info.uid = reader.U8();
  info.entryLength = reader.U8();
  info.enabled = reader.U8() != 0;
  info.capabilities = reader.U64();
  const std::size_t nameLength = reader.U8();
  if (!reader.Ok() || length < kEntryHead + nameLength + 1)
    return false;
  info.name.assign(reinterpret_cast<const char*>(entry + kEntryHead), nameLength);
  const std::size_t typeLength = entry[kEntryHead + nameLength];
  const std::size_t typeEnd = kEntryHead + nameLength + 1 + typeLength;
  if (length < typeEnd)
    return false;
  info.type.assign(reinterpret_cast<const char*>(entry + kEntryHead + nameLength + 1), typeLength);
  info.online = length > typeEnd && entry[typeEnd] != 0;
  info.nodeId = length > typeEnd + 1 ? entry[typeEnd + 1] : 0;
  return true;
}

bool EncodeEntry(FrameWriter& writer, const SensorInfo& info)
{
  const std::string name = info.name.substr(0, kMaxSensorNameLength);
  const std::size_t typeEnd = kEntryHead + name.size() + 1 + info.type.size();
  if (info.entryLength < typeEnd)
    return false;
  const std::size_t start = writer.Pos();
  writer.U8(info.uid);
  writer.U8(info.entryLength);
  writer.U8(info.enabled ? 1 : 0);
  writer.U64(info.capabilities);
  writer.U8(static_cast<std::uint8_t>(name.size()));
  writer.Bytes(name.data(), name.size());
  writer.U8(static_cast<std::uint8_t>(info.type.size()));
  writer.Bytes(info.type.data(), info.type.size());
  if (info.entryLength > typeEnd)
    writer.U8(info.online ? 1 : 0);
  if (info.entryLength > typeEnd + 1)
    writer.U8(info.nodeId);
  writer.Advance(start + info.entryLength - writer.Pos());
  return true;
}

} // namespace

SensorInfo::SensorInfo(std::uint8_t uid, bool enabled, std::uint64_t capabilities, std::string name, std::string type,
  bool online, std::optional<std::uint8_t> nodeId)
  : uid(uid), enabled(enabled), capabilities(capabilities), name(std::move(name)), type(std::move(type)), online(online),
    nodeId(nodeId.value_or(0))
{
  if (this->name.size() > kMaxSensorNameLength)
    this->name.resize(kMaxSensorNameLength);
  const std::size_t fixed = this->name.size() + 14 + (nodeId ? 1 : 0); // all but the type
  if (fixed + this->type.size() > kMaxEntryLength)
    this->type.resize(kMaxEntryLength - fixed);
  entryLength = static_cast<std::uint8_t>(fixed + this->type.size());
}

SetEnableDataFrameMessage::SetEnableDataFrameMessage(std::uint16_t dataMessageId, std::uint8_t sensorUID, bool enabled,
  std::uint8_t sequence)
  : BaseSetGetMessage(kSetRequestId, kCmdEnableDataFrame, sequence), dataMessageId(dataMessageId),
    sensorUID(sensorUID), enabled(enabled ? 1 : 0)
{
}

bool SetEnableDataFrameMessage::Serialize(std::vector<std::uint8_t>& bytes)
{
  return SerializeFrame(bytes, [&](FrameWriter& writer) {
    writer.U16(dataMessageId);
    writer.U8(sensorUID);
    writer.U8(enabled);
    return true;
  });
}

int SetEnableDataFrameMessage::Parse(const std::uint8_t* data, std::size_t length)
{
  const int result = ParseFrameSized(data, length, 4, [&](FrameReader& reader) {
    dataMessageId = reader.U16();
    sensorUID = reader.U8();
    enabled = reader.U8();
    return true;
  });
  if (result == kParseOk)
    std::printf("DataMsgID %u, sensorUID %u, isEnabed %d\n", unsigned(dataMessageId), unsigned(sensorUID), int(enabled));
  return result;
}

template <std::uint16_t Id, std::uint8_t Command>
bool SensorUIDMessageT<Id, Command>::Serialize(std::vector<std::uint8_t>& bytes)
{
  return this->SerializeFrame(bytes, [&](FrameWriter& writer) {
    writer.U8(sensorUID);
    return true;
  });
}

template <std::uint16_t Id, std::uint8_t Command>
int SensorUIDMessageT<Id, Command>::Parse(const std::uint8_t* data, std::size_t length)
{
  return this->ParseFrameSized(data, length, 1, [&](FrameReader& reader) {
    sensorUID = reader.U8();
    return true;
  });
}

template class SensorUIDMessageT<kGetRequestId, kCmdGetSensor>;
template class SensorUIDMessageT<kGetRequestId, kCmdGetInclinometerConfig>;
template class SensorUIDMessageT<kSetRequestId, kCmdEnableSensor>;
template class SensorUIDMessageT<kSetRequestId, kCmdDisableSensor>;

bool GetSensorListMessage::Serialize(std::vector<std::uint8_t>& bytes)
{
  return SerializeFrame(bytes, [&](FrameWriter& writer) {
    writer.U64(capabilityFilter);
    return true;
  });
}

int GetSensorListMessage::Parse(const std::uint8_t* data, std::size_t length)
{
  return ParseFrameSized(data, length, 8, [&](FrameReader& reader) {
    capabilityFilter = reader.U64();
    return true;
  });
}

std::size_t SetAddNewSensorsMessage::GetFrameSize() const
{
  std::size_t total = 11;
  for (const auto& [nodeId, record] : records)
    total += record->GetRecordLength();
  return total;
}

bool SetAddNewSensorsMessage::Serialize(std::vector<std::uint8_t>& bytes)
{
  if (records.size() > 0xFF)
    return false;
  return SerializeFrame(bytes, [&](FrameWriter& writer) {
    writer.U8(static_cast<std::uint8_t>(records.size()));
    for (const auto& [nodeId, record] : records) {
      const std::size_t written = record->Serialize(bytes.data() + writer.Pos(), bytes.size() - writer.Pos());
      if (written == 0)
        return false;
      writer.Advance(written);
    }
    return true;
  });
}

int SetAddNewSensorsMessage::Parse(const std::uint8_t* data, std::size_t length)
{
  records.clear();
  return ParseFrame(data, length, 0, [&](FrameReader& reader) {
    const std::uint8_t* first = data + reader.Pos() + 1;
    const auto offsets = WalkCountedPayload(*this, reader, InclinometerConfig::kHeadSize - 1);
    if (!offsets)
      return false;
    for (std::size_t offset : *offsets) {
      auto record = std::make_unique<InclinometerConfig>();
      if (record->Parse(first + offset, first[offset + 1]) == 0)
        return false;
      const std::uint8_t nodeId = record->nodeId;
      records[nodeId] = std::move(record);
    }
    return true;
  });
}

bool GetFWVersionMessage::Serialize(std::vector<std::uint8_t>& bytes)
{
  return SerializeFrame(bytes, [](FrameWriter&) { return true; });
}

int GetFWVersionMessage::Parse(const std::uint8_t* data, std::size_t length)
{
  return ParseFrameSized(data, length, 0, [](FrameReader&) { return true; });
}

bool GetFWVersionAckMessage::Serialize(std::vector<std::uint8_t>& bytes)
{
  if (version.size() > 0xFF)
    return false;
  return SerializeFrame(bytes, [&](FrameWriter& writer) {
    writer.U8(static_cast<std::uint8_t>(version.size()));
    writer.Bytes(version.data(), version.size());
    return true;
  });
}

int GetFWVersionAckMessage::Parse(const std::uint8_t* data, std::size_t length)
{
  version.clear();
  return ParseFrame(data, length, 0, [&](FrameReader& reader) {
    const std::size_t payload = CountedPayload(*this);
    if (payload == 0)
      return false;
    const std::size_t textLength = reader.U8();
    if (textLength + 1 != payload)
      return false;
    version.assign(reinterpret_cast<const char*>(data + reader.Pos()), textLength);
    return true;
  });
}

std::optional<std::string> GetFWVersionAckMessage::GetVersion() const
{
  if (version.empty())
    return std::nullopt;
  return version;
}

bool SetAckMessage::Serialize(std::vector<std::uint8_t>& bytes)
{
  return SerializeFrame(bytes, [](FrameWriter&) { return true; });
}

int SetAckMessage::Parse(const std::uint8_t* data, std::size_t length)
{
  return ParseFrameSized(data, length, 0, [](FrameReader&) { return true; });
}

std::size_t BaseGetSensorListAckMessage::GetFrameSize() const
{
  std::size_t total = 11;
  for (const SensorInfo& info : sensors)
    total += info.entryLength;
  return total;
}

bool BaseGetSensorListAckMessage::Serialize(std::vector<std::uint8_t>& bytes)
{
  if (sensors.size() > 0xFF)
    return false;
  return SerializeFrame(bytes, [&](FrameWriter& writer) {
    writer.U8(static_cast<std::uint8_t>(sensors.size()));
    return std::all_of(sensors.begin(), sensors.end(), [&](const SensorInfo& info) { return EncodeEntry(writer, info); });
  });
}

int BaseGetSensorListAckMessage::Parse(const std::uint8_t* data, std::size_t length)
{
  sensors.clear();
  return ParseFrame(data, length, 0, [&](FrameReader& reader) {
    const std::uint8_t* first = data + reader.Pos() + 1;
    const auto offsets = WalkCountedPayload(*this, reader, kEntryHead);
    if (!offsets)
      return false;
    sensors.resize(offsets->size());
    for (std::size_t i = 0; i < offsets->size(); ++i)
      if (!DecodeEntry(first + (*offsets)[i], sensors[i]))
        return false;
    return true;
  });
}

template <class Config, std::uint16_t Id, std::uint8_t Command>
bool SensorConfigMessageT<Config, Id, Command>::Serialize(std::vector<std::uint8_t>& bytes)
{
  return this->SerializeFrame(bytes, [&](FrameWriter& writer) {
    const std::size_t written = config.Serialize(bytes.data() + writer.Pos(), bytes.size() - writer.Pos());
    writer.Advance(written);
    return written != 0;
  });
}

template <class Config, std::uint16_t Id, std::uint8_t Command>
int SensorConfigMessageT<Config, Id, Command>::Parse(const std::uint8_t* data, std::size_t length)
{
  return this->ParseFrame(data, length, 0, [&](FrameReader& reader) {
    return config.Parse(data + reader.Pos(), CountedPayload(*this)) != 0;
  });
}

template class SensorConfigMessageT<InclinometerConfig, kReplyId, kCmdGetInclinometerConfig>;
template class SensorConfigMessageT<InclinometerConfig, kSetRequestId, kCmdSetInclinometerConfig>;
template class SensorConfigMessageT<TotalStationConfig, kSetRequestId, kCmdSetTotalStationConfig>;

} // namespace vendrak
