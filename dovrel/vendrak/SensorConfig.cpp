#include "dovrel/vendrak/SensorConfig.h"

#include "dovrel/vendrak/WireBytes.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"

#include <vector>

namespace vendrak {

namespace {

template <class T>
constexpr std::size_t ValueSize(const std::optional<T>&)
{
  return sizeof(T);
}

template <class T>
void WriteValue(FrameWriter& writer, const T& value)
{
  writer.Field(value);
}

template <class T, std::size_t N>
void WriteValue(FrameWriter& writer, const std::array<T, N>& values)
{
  for (const T& value : values)
    writer.Field(value);
}

template <class T>
void ReadValue(FrameReader& reader, T& value)
{
  reader.Field(value);
}

template <class T, std::size_t N>
void ReadValue(FrameReader& reader, std::array<T, N>& values)
{
  for (T& value : values)
    reader.Field(value);
}

template <class T>
std::size_t ItemSize(const std::optional<T>& item)
{
  return item ? 2 + ValueSize(item) : 0;
}

template <class T>
void WriteItem(FrameWriter& writer, std::uint8_t tag, const std::optional<T>& item)
{
  if (!item)
    return;
  writer.U8(tag);
  writer.U8(static_cast<std::uint8_t>(ValueSize(item)));
  WriteValue(writer, *item);
}

// Reads the value of an item at the reader's position: taken only when its fixed width fits in
// the record, whatever the item's length byte says.
template <class T>
void ReadItem(FrameReader& reader, std::optional<T>& item)
{
  T value{};
  ReadValue(reader, value);
  if (reader.Ok())
    item = value;
}

// Walks the items of a record of `recordLength` bytes from `offset`, each a tag, a length and
// the value; `readTag` reads the value of a known tag.
template <class ReadTag>
void WalkItems(const std::uint8_t* data, std::size_t recordLength, std::size_t offset, ReadTag&& readTag)
{
  while (offset < recordLength && recordLength - offset >= 2) {
    const std::uint8_t tag = data[offset];
    const std::size_t itemLength = data[offset + 1];
    FrameReader reader(data, recordLength, offset + 2);
    readTag(tag, reader);
    offset += itemLength + 2;
  }
}

// Writes a record of `length` bytes built by `fill` into `out`, field by field.
template <class Fill>
std::size_t WriteRecord(std::uint8_t* out, std::size_t capacity, std::size_t length, Fill&& fill)
{
  if (capacity < length)
    return 0;
  std::vector<std::uint8_t> bytes(length);
  FrameWriter writer(bytes, 0);
  fill(writer);
  if (!writer.Ok() || writer.Pos() != length)
    return 0;
  for (std::size_t i = 0; i < length; ++i)
    out[i] = bytes[i];
  return length;
}

} // namespace

SensorConfigBase::~SensorConfigBase() = default;

InclinometerConfig::InclinometerConfig(const XMLInclinometer& entry)
  : nodeId(static_cast<std::uint8_t>(entry.NodeID)), serialNumber(entry.SerialNumber),
    filterLevel(static_cast<float>(entry.FilterLevel)), orientation(static_cast<std::uint8_t>(entry.Orientation))
{
}

std::size_t InclinometerConfig::GetRecordLength() const
{
  return kHeadSize + ItemSize(filterLevel) + ItemSize(orientation) + ItemSize(weight) + ItemSize(pitchOffset) +
    ItemSize(rollOffset);
}

bool InclinometerConfig::HasItems() const
{
  return filterLevel || orientation || weight || pitchOffset || rollOffset;
}

std::size_t InclinometerConfig::Serialize(std::uint8_t* out, std::size_t capacity)
{
  const std::size_t length = GetRecordLength();
  const std::size_t written = WriteRecord(out, capacity, length, [&](FrameWriter& writer) {
    writer.U8(uid);
    writer.U8(static_cast<std::uint8_t>(length));
    writer.U8(nodeId);
    writer.U8(flag);
    writer.U32(serialNumber);
    WriteItem(writer, 0, filterLevel);
    WriteItem(writer, 1, orientation);
    WriteItem(writer, 2, weight);
    WriteItem(writer, 3, pitchOffset);
    WriteItem(writer, 4, rollOffset);
  });
  if (written)
    recordLength = static_cast<std::uint8_t>(length);
  return written;
}

std::size_t InclinometerConfig::Parse(const std::uint8_t* data, std::size_t length)
{
  if (length < kHeadSize)
    return 0;
  FrameReader head(data, length, 0);
  uid = head.U8();
  recordLength = head.U8();
  nodeId = head.U8();
  flag = head.U8();
  serialNumber = head.U32();
  filterLevel.reset();
  orientation.reset();
  weight.reset();
  pitchOffset.reset();
  rollOffset.reset();
  if (length < recordLength)
    return 0;
  WalkItems(data, recordLength, kHeadSize, [&](std::uint8_t tag, FrameReader& reader) {
    switch (tag) {
    case 0: ReadItem(reader, filterLevel); break;
    case 1: ReadItem(reader, orientation); break;
    case 2: ReadItem(reader, weight); break;
    case 3: ReadItem(reader, pitchOffset); break;
    case 4: ReadItem(reader, rollOffset); break;
    default: break; // unknown tags are stepped over
    }
  });
  return recordLength;
}

std::size_t TotalStationConfig::GetRecordLength() const
{
  return kHeadSize + ItemSize(enabled) + ItemSize(coordinates) + ItemSize(pair2) + ItemSize(pair3) + ItemSize(pair4);
}

bool TotalStationConfig::HasItems() const
{
  return enabled || coordinates || pair2 || pair3 || pair4;
}

std::size_t TotalStationConfig::Serialize(std::uint8_t* out, std::size_t capacity)
{
  const std::size_t length = GetRecordLength();
  const std::size_t written = WriteRecord(out, capacity, length, [&](FrameWriter& writer) {
    writer.U8(uid);
    writer.U8(static_cast<std::uint8_t>(length));
    WriteItem(writer, 0, enabled);
    WriteItem(writer, 1, coordinates);
    WriteItem(writer, 2, pair2);
    WriteItem(writer, 3, pair3);
    WriteItem(writer, 4, pair4);
  });
  if (written)
    recordLength = static_cast<std::uint8_t>(length);
  return written;
}

std::size_t TotalStationConfig::Parse(const std::uint8_t* data, std::size_t length)
{
  if (length < kHeadSize)
    return 0;
  uid = data[0];
  recordLength = data[1];
  enabled.reset();
  coordinates.reset();
  pair2.reset();
  pair3.reset();
  pair4.reset();
  if (length < recordLength)
    return 0;
  WalkItems(data, recordLength, kHeadSize, [&](std::uint8_t tag, FrameReader& reader) {
    switch (tag) {
    case 0: ReadItem(reader, enabled); break;
    case 1: ReadItem(reader, coordinates); break;
    case 2: ReadItem(reader, pair2); break;
    case 3: ReadItem(reader, pair3); break;
    case 4: ReadItem(reader, pair4); break;
    default: break;
    }
  });
  return recordLength;
}

} // namespace vendrak
