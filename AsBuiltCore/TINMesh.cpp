#include "AsBuiltCore/TINMesh.h"

#include "AsBuiltCore/StreamIo.h"

namespace asbuilt_core {

std::uint32_t TINMesh::GetSerializedSize() const
{
  return static_cast<std::uint32_t>(24 + 16 * vertices.size() + 4 * heights.size() + 4 * indices.size());
}

void TINMesh::Read(Stream& stream)
{
  ReadVersion(stream, *this);
  ReadExtraBlock(stream);
  std::uint32_t count = ReadLE<std::uint32_t>(stream);
  CheckSequence(stream, count, 16);
  ReadSequence(stream, vertices, count, [](Stream& in) {
    return Vertex{ReadLE<double>(in), ReadLE<double>(in)};
  });
  count = ReadLE<std::uint32_t>(stream);
  CheckSequence(stream, count, 4);
  ReadSequence(stream, heights, count);
  count = ReadLE<std::uint32_t>(stream);
  CheckSequence(stream, count, 4);
  ReadSequence(stream, indices, count);
}

void TINMesh::Write(Stream& stream) const
{
  WriteVersion(stream, 0);
  WriteLE<std::uint32_t>(stream, static_cast<std::uint32_t>(vertices.size()));
  for (const Vertex& vertex : vertices) {
    WriteLE<double>(stream, vertex.x);
    WriteLE<double>(stream, vertex.y);
  }
  WriteSequence(stream, heights);
  WriteSequence(stream, indices);
}

void MachineConfig::Read(Stream& stream)
{
  ReadVersion(stream, *this);
  ReadExtraBlock(stream);
  keyA = ReadLE<std::uint64_t>(stream);
  keyB = ReadLE<std::uint64_t>(stream);
  valueA = ReadLE<std::uint32_t>(stream);
  valueB = ReadLE<std::uint32_t>(stream);
  code = ReadLE<std::uint16_t>(stream);
}

void MachineConfig::Write(Stream& stream) const
{
  WriteVersion(stream, 0);
  WriteLE<std::uint64_t>(stream, keyA);
  WriteLE<std::uint64_t>(stream, keyB);
  WriteLE<std::uint32_t>(stream, valueA);
  WriteLE<std::uint32_t>(stream, valueB);
  WriteLE<std::uint16_t>(stream, code);
}

} // namespace asbuilt_core
