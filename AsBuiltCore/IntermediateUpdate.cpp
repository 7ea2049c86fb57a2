/*
 * Moves raster updates between three forms: client updates, the in-memory classes and a versioned
 * binary stream. Each class reads and writes the shared base fields first and its own fields after
 * them, and its Read, Write and GetSerializedSize have to change together, because the field order
 * and the byte counts are spelled out by hand in each. Bounds are gathered point by point through
 * a common helper. For machine updates there is also a test of whether two successive ones may be
 * joined into a sweep.
 */
#include "AsBuiltCore/IntermediateUpdate.h"

#include "AsBuiltCore/ClientUpdate.h"
#include "AsBuiltCore/Log.h"
#include "AsBuiltCore/StreamIo.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace asbuilt_core {

namespace {

// A reading as a 16-bit value: negative, not a number or infinite gives no value; otherwise the
// low 16 bits of its integer part.
std::uint16_t Sixteen(double reading)
{
  // Written as a negated comparison so that NaN, for which every comparison is false, is caught
  // together with the negatives.
  if (!(reading >= 0) || std::isinf(reading))
    return IntermediateUpdateMachine::kNoValue;
  // The remainder is taken before the cast because converting a double outside the 16-bit range is
  // undefined. A reading of 70000.9 is cut to 70000 and gives 4464.
  return static_cast<std::uint16_t>(std::fmod(std::trunc(reading), 65536.0));
}

// The first point replaces the rectangle instead of widening it; otherwise the zeros from NoBounds
// would pull the origin into every result.
void Bounds(double* minimum, double* maximum, double x, double y, bool first)
{
  if (first) {
    minimum[0] = maximum[0] = x;
    minimum[1] = maximum[1] = y;
    return;
  }
  minimum[0] = std::min(minimum[0], x);
  minimum[1] = std::min(minimum[1], y);
  maximum[0] = std::max(maximum[0], x);
  maximum[1] = std::max(maximum[1], y);
}

// Also the final answer for an update without points: a zero-sized rectangle at the origin.
void NoBounds(double* minimum, double* maximum)
{
  minimum[0] = minimum[1] = maximum[0] = maximum[1] = 0;
}

} // namespace

// Must keep the field order of WriteBase; the fields carry no names or tags in the stream, so a
// swap would misread silently.
void IntermediateUpdate::ReadBase(Stream& stream)
{
  ReadVersion(stream, *this);
  ReadExtraBlock(stream);
  key = ReadLE<std::uint64_t>(stream);
  timeMs = ReadLE<std::uint64_t>(stream);
  auxA = ReadLE<std::uint32_t>(stream);
  auxB = ReadLE<std::uint32_t>(stream);
  tagA = ReadLE<std::uint32_t>(stream);
  tagB = ReadLE<std::uint32_t>(stream);
  codeA = ReadLE<std::uint16_t>(stream);
  codeB = ReadLE<std::uint16_t>(stream);
}

void IntermediateUpdate::WriteBase(Stream& stream) const
{
  WriteVersion(stream, 0);
  WriteLE<std::uint64_t>(stream, key);
  WriteLE<std::uint64_t>(stream, timeMs);
  WriteLE<std::uint32_t>(stream, auxA);
  WriteLE<std::uint32_t>(stream, auxB);
  WriteLE<std::uint32_t>(stream, tagA);
  WriteLE<std::uint32_t>(stream, tagB);
  WriteLE<std::uint16_t>(stream, codeA);
  WriteLE<std::uint16_t>(stream, codeB);
}

void IntermediateUpdate::FromClientUpdate(const ClientUpdate& update)
{
  key = update.key;
  timeMs = update.timeMs;
  tagA = update.tagA;
  tagB = update.tagB;
  codeA = update.codeA;
  codeB = update.codeB;
  // The client update supplies nothing for these two, so they are cleared rather than left over
  // from earlier use of the object.
  auxA = auxB = 0;
}

// ---- machine ----

std::uint32_t IntermediateUpdateMachine::GetSerializedSize() const
{
  // The 96 fixed bytes hold 36 of base fields, 36 of machine fields and sequence counts, and 24
  // for the two version headers. One shape code and two points give 96 + 2 + 48 = 146. The sum
  // fits version 3, the one Write produces.
  return static_cast<std::uint32_t>(96 + 2 * shapeCodes.size() + 24 * points.size());
}

std::uint32_t IntermediateUpdateMachine::GetClientTypeTag() const
{
  return ClientUpdateMachine::kTypeTag;
}

void IntermediateUpdateMachine::Read(Stream& stream)
{
  ReadBase(stream);
  // The version is read directly because several are accepted here, and it decides the layout of
  // what follows.
  const std::uint32_t version = ReadLE<std::uint32_t>(stream);
  if (version > 3) {
    VELMORA_LOG(IntermediateUpdateLogger(), Poco::Message::PRIO_CRITICAL,
                "AsBuiltCore/IntermediateUpdateMachine",
                "version mismatch reading object %s, read %u, expected 0 .. %u", std::string(kClassName),
                version, 3u);
    throw std::runtime_error("");
  }
  ReadExtraBlock(stream);
  std::uint32_t count = ReadLE<std::uint32_t>(stream);
  CheckSequence(stream, count, version < 2 ? 1 : 2);
  // Before version 2 a shape code took one byte, so each is widened while reading; the element
  // size given to CheckSequence follows the same split.
  if (version < 2)
    ReadSequence(stream, shapeCodes, count,
                 [](Stream& in) { return std::uint16_t(ReadLE<std::uint8_t>(in)); });
  else
    ReadSequence(stream, shapeCodes, count);
  count = ReadLE<std::uint32_t>(stream);
  CheckSequence(stream, count, 24);
  ReadSequence(stream, points, count, [](Stream& in) {
    // The braces matter: a braced list is evaluated left to right, so x, y and z are read in
    // stream order. Function arguments would have no such guarantee.
    return Point{ReadLE<double>(in), ReadLE<double>(in), ReadLE<double>(in)};
  });
  flags = ReadLE<std::uint32_t>(stream);
  machineKey = ReadLE<std::uint32_t>(stream);
  valueC = ReadLE<std::uint32_t>(stream);
  for (auto& code : codes)
    code = ReadLE<std::uint16_t>(stream);
  // Fields an older version lacks are not touched, so they keep what the object held, which is 0
  // in a new one and not kNoValue.
  if (version >= 1) {
    density = ReadLE<std::uint16_t>(stream);
    temperature = ReadLE<std::uint16_t>(stream);
  }
  if (version >= 3) {
    vibrationFrequency = ReadLE<std::uint16_t>(stream);
    vibrationAmplitude = ReadLE<std::uint16_t>(stream);
  }
}

void IntermediateUpdateMachine::Write(Stream& stream) const
{
  WriteBase(stream);
  WriteVersion(stream, 3);
  WriteSequence(stream, shapeCodes);
  WriteLE<std::uint32_t>(stream, static_cast<std::uint32_t>(points.size()));
  for (const Point& point : points) {
    WriteLE<double>(stream, point.x);
    WriteLE<double>(stream, point.y);
    WriteLE<double>(stream, point.z);
  }
  WriteLE<std::uint32_t>(stream, flags);
  WriteLE<std::uint32_t>(stream, machineKey);
  WriteLE<std::uint32_t>(stream, valueC);
  for (auto code : codes)
    WriteLE<std::uint16_t>(stream, code);
  // Same order as in Read, where the first pair arrived with version 1 and the second with version
  // 3.
  for (auto value : {density, temperature, vibrationFrequency, vibrationAmplitude})
    WriteLE<std::uint16_t>(stream, value);
}

void IntermediateUpdateMachine::FromClientUpdate(const ClientUpdate& update)
{
  // Checked before anything is assigned, so a wrong class throws and leaves this update unchanged.
  // Shape codes, points, flags and machineKey are not set by this method.
  const auto* machine = dynamic_cast<const ClientUpdateMachine*>(&update);
  if (!machine)
    throw std::invalid_argument("a machine update is made from a client machine update");
  IntermediateUpdate::FromClientUpdate(update);
  valueC = machine->valueC;
  codes = machine->codes;
  density = Sixteen(machine->readings[ClientUpdateMachine::kDensity]);
  temperature = Sixteen(machine->readings[ClientUpdateMachine::kTemperature]);
  vibrationFrequency = Sixteen(machine->readings[ClientUpdateMachine::kVibrationFrequency]);
  // Stored in tenths, unlike the other three readings: an amplitude of 1.25 becomes 12.5 and is
  // kept as 12.
  vibrationAmplitude = Sixteen(double(machine->readings[ClientUpdateMachine::kVibrationAmplitude]) * 10.0);
}

void IntermediateUpdateMachine::GetBounds(double* minimum, double* maximum) const
{
  NoBounds(minimum, maximum);
  for (std::size_t i = 0; i < points.size(); ++i)
    Bounds(minimum, maximum, points[i].x, points[i].y, i == 0);
}

// Walks the previous update's shape codes while p tracks where each shape's points begin. The same
// p indexes both updates, so it relies on their points being laid out alike. Codes match on their
// low four bits, and a code with no match is passed over without preventing the join.
bool IntermediateUpdateMachine::CanJoin(const IntermediateUpdateMachine& previous,
                                        const IntermediateUpdateMachine& current)
{
  if (previous.machineKey != current.machineKey || !(previous.flags & 1) || !(current.flags & 1))
    return false;
  // Also refuses finite values of magnitude 1e308 or more, along with NaN and infinity.
  const auto valid = [](double v) { return std::isfinite(v) && v > -1e308 && v < 1e308; };
  for (const auto* update : {&previous, &current})
    for (const Point& point : update->points)
      if (!valid(point.x) || !valid(point.y) || !valid(point.z))
        return false;
  std::size_t p = 0;
  for (std::uint16_t code : previous.shapeCodes) {
    const bool found = std::any_of(current.shapeCodes.begin(), current.shapeCodes.end(),
                                   [&](std::uint16_t other) { return (other & 0xF) == (code & 0xF); });
    const std::uint32_t type = code & 3;
    if (found && type == 0) {
      if (previous.points.size() <= p + 1 || current.points.size() <= p + 1)
        return false;
      const Point &a0 = previous.points[p], &a1 = previous.points[p + 1];
      const Point &b0 = current.points[p], &b1 = current.points[p + 1];
      // These are sums of end points, so each difference is twice the distance between midpoints,
      // and the limit of 10 units becomes 20 squared, or 400. Midpoints exactly 10 apart still
      // join; at 10.5 the value is 441 and they do not.
      const double dx = (a0.x + a1.x) - (b0.x + b1.x), dy = (a0.y + a1.y) - (b0.y + b1.y),
                   dz = (a0.z + a1.z) - (b0.z + b1.z);
      if (dx * dx + dy * dy + dz * dz > 400.0)
        return false;
    }
    // Advances for unmatched codes too, or later shapes would read the wrong points. Type 0 uses
    // two points, type 1 four, the others none: for codes 1 then 0, the segment is at points 4 and
    // 5.
    p += type == 0 ? 2 : type == 1 ? 4 : 0;
  }
  return true;
}

// ---- point cloud ----

std::uint32_t IntermediateUpdatePointCloud::GetSerializedSize() const
{
  // A block takes 264 bytes: two 4-byte indices and 64 floats. Two blocks give 76 + 528 = 604.
  return static_cast<std::uint32_t>(76 + 264 * blocks.size());
}

std::uint32_t IntermediateUpdatePointCloud::GetClientTypeTag() const
{
  return ClientUpdatePointCloud::kTypeTag;
}

void IntermediateUpdatePointCloud::Read(Stream& stream)
{
  ReadBase(stream);
  ReadVersion(stream, *this);
  ReadExtraBlock(stream);
  cellSize = ReadLE<double>(stream);
  const std::uint32_t count = ReadLE<std::uint32_t>(stream);
  CheckSequence(stream, count, 264);
  ReadSequence(stream, blocks, count, [](Stream& in) {
    Block block;
    block.column = ReadLE<std::int32_t>(in);
    block.row = ReadLE<std::int32_t>(in);
    for (float& height : block.heights)
      height = ReadLE<float>(in);
    return block;
  });
  options = ReadLE<std::uint32_t>(stream);
}

void IntermediateUpdatePointCloud::Write(Stream& stream) const
{
  WriteBase(stream);
  WriteVersion(stream, 0);
  WriteLE<double>(stream, cellSize);
  WriteLE<std::uint32_t>(stream, static_cast<std::uint32_t>(blocks.size()));
  for (const Block& block : blocks) {
    WriteLE<std::int32_t>(stream, block.column);
    WriteLE<std::int32_t>(stream, block.row);
    for (float height : block.heights)
      WriteLE<float>(stream, height);
  }
  WriteLE<std::uint32_t>(stream, options);
}

void IntermediateUpdatePointCloud::GetBounds(double* minimum, double* maximum) const
{
  NoBounds(minimum, maximum);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // Column and row count cells, not blocks, and give the block's lower corner. With a cell size
    // of 0.5, column 16 and row -8 cover x from 8 to 12 and y from -4 to 0.
    const double x = blocks[i].column * cellSize, y = blocks[i].row * cellSize;
    Bounds(minimum, maximum, x, y, i == 0);
    // The far corner only widens the rectangle; passing true here would discard the corner just
    // added and all earlier blocks.
    Bounds(minimum, maximum, x + 8 * cellSize, y + 8 * cellSize, false);
  }
}

// ---- TIN mesh ----

std::uint32_t IntermediateUpdateTINMesh::GetSerializedSize() const
{
  // A single triangle with three vertices, heights and indices takes 96 + 24 + 12 + 12 = 144
  // bytes.
  return static_cast<std::uint32_t>(96 + 8 * vertexOffsets.size() + 4 * heights.size() + 4 * indices.size());
}

void IntermediateUpdateTINMesh::Read(Stream& stream)
{
  ReadBase(stream);
  ReadVersion(stream, *this);
  ReadExtraBlock(stream);
  originX = ReadLE<double>(stream);
  originY = ReadLE<double>(stream);
  std::uint32_t count = ReadLE<std::uint32_t>(stream);
  CheckSequence(stream, count, 8);
  ReadSequence(stream, vertexOffsets, count, [](Stream& in) {
    return Offset{ReadLE<float>(in), ReadLE<float>(in)};
  });
  count = ReadLE<std::uint32_t>(stream);
  CheckSequence(stream, count, 4);
  ReadSequence(stream, heights, count);
  count = ReadLE<std::uint32_t>(stream);
  CheckSequence(stream, count, 4);
  ReadSequence(stream, indices, count);
  flagValue = ReadLE<std::uint16_t>(stream);
  passValue = ReadLE<std::uint16_t>(stream);
  // The flags are stored as one byte each, in the order Write uses, and any non-zero byte reads as
  // true.
  for (bool* flag : {&writeHeight, &writeTime, &writePass, &writeFlag})
    *flag = ReadLE<std::uint8_t>(stream) != 0;
}

void IntermediateUpdateTINMesh::Write(Stream& stream) const
{
  WriteBase(stream);
  WriteVersion(stream, 0);
  WriteLE<double>(stream, originX);
  WriteLE<double>(stream, originY);
  WriteLE<std::uint32_t>(stream, static_cast<std::uint32_t>(vertexOffsets.size()));
  for (const Offset& offset : vertexOffsets) {
    WriteLE<float>(stream, offset.dx);
    WriteLE<float>(stream, offset.dy);
  }
  WriteSequence(stream, heights);
  WriteSequence(stream, indices);
  WriteLE<std::uint16_t>(stream, flagValue);
  WriteLE<std::uint16_t>(stream, passValue);
  for (bool flag : {writeHeight, writeTime, writePass, writeFlag})
    WriteLE<std::uint8_t>(stream, flag ? 1 : 0);
}

void IntermediateUpdateTINMesh::GetBounds(double* minimum, double* maximum) const
{
  NoBounds(minimum, maximum);
  // Covers every vertex, including those no index refers to. Offsets are widened before the
  // addition, so a large origin keeps its double precision.
  for (std::size_t i = 0; i < vertexOffsets.size(); ++i)
    Bounds(minimum, maximum, originX + double(vertexOffsets[i].dx), originY + double(vertexOffsets[i].dy),
           i == 0);
}

} // namespace asbuilt_core
