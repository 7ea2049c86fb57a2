#include "dovrel/vendrak/DataMessages.h"

namespace vendrak {

namespace {

// Each fixed-size message lists its fields after the UID once, in wire order; the same list
// writes and reads the frame.
template <class IO, class T>
void Fields(IO& io, PositionDataMessageT<T>& m)
{
  io.Field(m.north);
  io.Field(m.east);
  io.Field(m.elevation);
  io.Field(m.horizontalRms);
  io.Field(m.verticalRms);
  io.Field(m.fixType);
}

template <class IO, class T>
void Fields(IO& io, AttitudeDataMessageT<T>& m)
{
  io.Field(m.heading);
  io.Field(m.pitch);
  io.Field(m.roll);
  io.Field(m.status);
}

template <class IO>
void Fields(IO& io, AmmannCompactionDataMessage& m)
{
  io.Field(m.value1);
  io.Field(m.value2);
  io.Field(m.value3);
  io.Field(m.value4);
  io.Field(m.value5);
}

template <class IO>
void Fields(IO& io, DirectionDataMessage& m)
{
  io.Field(m.direction);
}

template <class IO>
void Fields(IO& io, TrueNorthDataMessage& m)
{
  io.Field(m.tiltX);
  io.Field(m.tiltY);
  io.Field(m.magneticX);
  io.Field(m.magneticY);
  io.Field(m.magneticZ);
}

template <class IO>
void Fields(IO& io, HobriskDataMessage& m)
{
  io.Field(m.value1);
  io.Field(m.value2);
}

template <class IO>
void Fields(IO& io, TotalStationMetaDataMessage& m)
{
  for (double& coordinate : m.position)
    io.Field(coordinate);
  io.Field(m.instrumentHeight);
  io.Field(m.slopeDistance);
  io.Field(m.batteryLevel);
  io.Field(m.errorFlags);
  io.Field(m.angle1);
  io.Field(m.angle2);
  io.Field(m.status);
}

template <class IO>
void Fields(IO& io, DistanceDataMessage& m)
{
  io.Field(m.distance);
  io.Field(m.status);
}

template <class M>
bool WriteFixed(M& m, std::vector<std::uint8_t>& bytes)
{
  return m.SerializeFrame(bytes, [&](FrameWriter& writer) {
    writer.U8(m.GetSensorUID());
    Fields(writer, m);
    return true;
  });
}

// A frame passes the size test when its fields fit in it, the CRC aside.
template <class M>
int ReadFixed(M& m, const std::uint8_t* data, std::size_t length)
{
  return m.ParseFrame(data, length, m.PayloadSize(), [&](FrameReader& reader) {
    m.SetSensorUID(reader.U8());
    Fields(reader, m);
    return true;
  });
}

} // namespace

template <class T>
bool PositionDataMessageT<T>::Serialize(std::vector<std::uint8_t>& bytes)
{
  return WriteFixed(*this, bytes);
}

template <class T>
int PositionDataMessageT<T>::Parse(const std::uint8_t* data, std::size_t length)
{
  return ReadFixed(*this, data, length);
}

template <class T>
bool AttitudeDataMessageT<T>::Serialize(std::vector<std::uint8_t>& bytes)
{
  return WriteFixed(*this, bytes);
}

template <class T>
int AttitudeDataMessageT<T>::Parse(const std::uint8_t* data, std::size_t length)
{
  return ReadFixed(*this, data, length);
}

template class PositionDataMessageT<double>;
template class AttitudeDataMessageT<float>;

#define VENDRAK_FIXED_DATA_MESSAGE(Class)                                                                     \
  bool Class::Serialize(std::vector<std::uint8_t>& bytes) { return WriteFixed(*this, bytes); }               \
  int Class::Parse(const std::uint8_t* data, std::size_t length) { return ReadFixed(*this, data, length); }

VENDRAK_FIXED_DATA_MESSAGE(AmmannCompactionDataMessage)
VENDRAK_FIXED_DATA_MESSAGE(DirectionDataMessage)
VENDRAK_FIXED_DATA_MESSAGE(TrueNorthDataMessage)
VENDRAK_FIXED_DATA_MESSAGE(HobriskDataMessage)
VENDRAK_FIXED_DATA_MESSAGE(TotalStationMetaDataMessage)
VENDRAK_FIXED_DATA_MESSAGE(DistanceDataMessage)

#undef VENDRAK_FIXED_DATA_MESSAGE

bool SatellitesDataMessage::Serialize(std::vector<std::uint8_t>& bytes)
{
  if (satellites.size() > 0xFF)
    return false;
  return SerializeFrame(bytes, [&](FrameWriter& writer) {
    writer.U8(GetSensorUID());
    writer.U8(static_cast<std::uint8_t>(satellites.size()));
    for (const Satellite& s : satellites) {
      writer.Field(s.number);
      writer.Field(s.elevation);
      writer.Field(s.azimuth);
      writer.Field(s.used);
    }
    return true;
  });
}

int SatellitesDataMessage::Parse(const std::uint8_t* data, std::size_t length)
{
  satellites.clear();
  // UID and count, then the count must account for the whole body.
  return ParseFrame(data, length, 2, [&](FrameReader& reader) {
    SetSensorUID(reader.U8());
    const std::size_t count = reader.U8();
    if (18 + 5 * count != length)
      return false;
    satellites.resize(count);
    for (Satellite& s : satellites) {
      reader.Field(s.number);
      reader.Field(s.elevation);
      reader.Field(s.azimuth);
      reader.Field(s.used);
    }
    return true;
  });
}

bool AccelerometerDataMessage::Serialize(std::vector<std::uint8_t>& bytes)
{
  if (samples.size() > 0xFFFF)
    return false;
  return SerializeFrame(bytes, [&](FrameWriter& writer) {
    writer.U8(GetSensorUID());
    writer.U8(channel);
    writer.U16(static_cast<std::uint16_t>(samples.size()));
    for (std::int32_t sample : samples)
      writer.Field(sample);
    return true;
  });
}

int AccelerometerDataMessage::Parse(const std::uint8_t* data, std::size_t length)
{
  return ParseFrame(data, length, 4, [&](FrameReader& reader) {
    SetSensorUID(reader.U8());
    channel = reader.U8();
    const std::size_t count = reader.U16();
    if (20 + 4 * count != length)
      return false;
    samples.resize(count);
    for (std::int32_t& sample : samples)
      reader.Field(sample);
    return true;
  });
}

bool AsphaltCompactionDataMessage::Serialize(std::vector<std::uint8_t>& bytes)
{
  return SerializeFrame(bytes, [&](FrameWriter& writer) {
    writer.U8(GetSensorUID());
    for (float value : {temperature, compaction, frequency, amplitude, speed})
      writer.F32(value);
    writer.U8(direction);
    writer.U32(supportedMask);
    writer.U32(validMask);
    writer.F32(rearTemperature);
    writer.F32(jump);
    return true;
  });
}

int AsphaltCompactionDataMessage::Parse(const std::uint8_t* data, std::size_t length)
{
  // The 46-byte form (no optional values) is the smallest accepted frame.
  return ParseFrame(data, length, 46 - 16, [&](FrameReader& reader) {
    SetSensorUID(reader.U8());
    for (float* value : {&temperature, &compaction, &frequency, &amplitude, &speed})
      reader.Field(*value);
    reader.Field(direction);
    reader.Field(supportedMask);
    reader.Field(validMask);
    if (length > 47)
      reader.Field(rearTemperature);
    if (length > 51)
      reader.Field(jump);
    return true;
  });
}

} // namespace vendrak
