/*
 * Streams the two kinds of update field by field. A record is the base part followed by the
 * derived part, and each part opens with a version of its own. Read and Write must keep the same
 * field order and widths, since no field carries a mark of its own.
 */
#include "AsBuiltCore/ClientUpdate.h"

#include "AsBuiltCore/StreamIo.h"

namespace asbuilt_core {

void ClientUpdate::ReadBase(Stream& stream)
{
  ReadVersion(stream, *this);
  ReadExtraBlock(stream);
  key = ReadLE<std::uint64_t>(stream);
  timeMs = ReadLE<std::uint64_t>(stream);
  tagA = ReadLE<std::uint32_t>(stream);
  tagB = ReadLE<std::uint32_t>(stream);
  codeA = ReadLE<std::uint16_t>(stream);
  codeB = ReadLE<std::uint16_t>(stream);
}

void ClientUpdate::WriteBase(Stream& stream) const
{
  WriteVersion(stream, 0);
  WriteLE<std::uint64_t>(stream, key);
  WriteLE<std::uint64_t>(stream, timeMs);
  WriteLE<std::uint32_t>(stream, tagA);
  WriteLE<std::uint32_t>(stream, tagB);
  WriteLE<std::uint16_t>(stream, codeA);
  WriteLE<std::uint16_t>(stream, codeB);
}

void ClientUpdateMachine::Read(Stream& stream)
{
  ReadBase(stream);
  // This version belongs to the derived part and is separate from the one ReadBase has consumed.
  ReadVersion(stream, *this);
  ReadExtraBlock(stream);
  valueA = ReadLE<std::uint32_t>(stream);
  valueB = ReadLE<std::uint32_t>(stream);
  valueC = ReadLE<std::uint32_t>(stream);
  for (auto& code : codes)
    code = ReadLE<std::uint16_t>(stream);
  // Position follows codes in the stream although it is declared ahead of them.
  for (auto& coordinate : position)
    coordinate = ReadLE<double>(stream);
  for (auto& reading : readings)
    reading = ReadLE<float>(stream);
}

void ClientUpdateMachine::Write(Stream& stream) const
{
  WriteBase(stream);
  WriteVersion(stream, 0);
  WriteLE<std::uint32_t>(stream, valueA);
  WriteLE<std::uint32_t>(stream, valueB);
  WriteLE<std::uint32_t>(stream, valueC);
  for (auto code : codes)
    WriteLE<std::uint16_t>(stream, code);
  for (auto coordinate : position)
    WriteLE<double>(stream, coordinate);
  for (auto reading : readings)
    WriteLE<float>(stream, reading);
}

std::uint32_t ClientUpdatePointCloud::GetSerializedSize() const
{
  // 69 is 40 for the base, 12 for the second version, 1 for option, 12 for the three values and 4
  // for the count; ten points make 129.
  return static_cast<std::uint32_t>(69 + 6 * points.size());
}

void ClientUpdatePointCloud::Read(Stream& stream)
{
  ReadBase(stream);
  ReadVersion(stream, *this);
  ReadExtraBlock(stream);
  option = ReadLE<std::uint8_t>(stream);
  valueA = ReadLE<std::uint32_t>(stream);
  valueB = ReadLE<std::uint32_t>(stream);
  valueC = ReadLE<std::uint32_t>(stream);
  const std::uint32_t count = ReadLE<std::uint32_t>(stream);
  // The count comes from the stream, so it is checked at 6 bytes a point before the points are
  // read.
  CheckSequence(stream, count, 6);
  ReadSequence(stream, points, count, [](Stream& in) {
    // Braces evaluate their items from left to right, which keeps the coordinates in stream order;
    // function arguments would not promise that.
    return Point{ReadLE<std::uint16_t>(in), ReadLE<std::uint16_t>(in), ReadLE<std::uint16_t>(in)};
  });
}

void ClientUpdatePointCloud::Write(Stream& stream) const
{
  WriteBase(stream);
  WriteVersion(stream, 0);
  WriteLE<std::uint8_t>(stream, option);
  WriteLE<std::uint32_t>(stream, valueA);
  WriteLE<std::uint32_t>(stream, valueB);
  WriteLE<std::uint32_t>(stream, valueC);
  WriteLE<std::uint32_t>(stream, static_cast<std::uint32_t>(points.size()));
  for (const Point& point : points)
    for (auto coordinate : point)
      WriteLE<std::uint16_t>(stream, coordinate);
}

} // namespace asbuilt_core
