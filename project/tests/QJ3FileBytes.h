// Byte-level helpers of the QJ3 file tests: fields of a written file, its directory and chunk
// chains, and a full header rewritten as an older version.
#pragma once

#include "project/DesignFile.h"
#include "project/QJ3File.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qj3_test {

using Bytes = std::vector<std::uint8_t>;

inline std::uint16_t U16(const Bytes& b, std::size_t at) { return designfile::GetU16(b.data() + at); }
inline std::uint32_t U32(const Bytes& b, std::size_t at) { return designfile::GetU32(b.data() + at); }
inline void PutU32(Bytes& b, std::size_t at, std::uint32_t v) { designfile::PutU32(b.data() + at, v); }
inline void PutU16(Bytes& b, std::size_t at, std::uint16_t v) { designfile::PutU16(b.data() + at, v); }

inline Bytes WriteBytes(CQJ3File& f)
{
  Bytes out;
  qjfile_Error error = qjfile_NoError;
  EXPECT_EQ(1, f.WriteToMemory(out, &error));
  return out;
}

// The file offset of the directory entry of a block type, or 0.
inline std::uint32_t BlockOffset(const Bytes& file, std::uint16_t type)
{
  for (std::size_t i = 0; i < 30; ++i)
    if (U16(file, 194 + 10 * i) == type)
      return U32(file, 194 + 10 * i + 6);
  return 0;
}

// Record counts of the chunks of a block, in chain order.
inline std::vector<std::uint16_t> ChunkCounts(const Bytes& file, std::uint16_t type)
{
  std::vector<std::uint16_t> counts;
  std::int64_t at = BlockOffset(file, type);
  if (at == 0)
    return counts;
  while (at != -2 && counts.size() < 100000) {
    EXPECT_EQ(type, U16(file, at));
    counts.push_back(U16(file, at + 6));
    at = static_cast<std::int32_t>(U32(file, at + 10));
  }
  return counts;
}

// The header count of a block type (offsets as stored).
inline std::uint32_t HeaderCount(const Bytes& file, std::uint16_t type)
{
  static const std::size_t kAt[] = {0,   494, 498, 502, 506, 510, 518, 522, 526,  530,  534,  514,  538,
                                    542, 546, 550, 554, 558, 562, 566, 570, 576,  0,    1096, 1100, 1104,
                                    1378, 0,  1512, 1516, 1660, 1664, 1670, 1674, 1680, 1814, 1818};
  return U32(file, kAt[type]);
}

// The written file with its layer block (11) grown to `total` records by chunks of empty records
// chained after its own; each reads as a layer without a name. The file grows by 18 bytes a chunk.
inline Bytes WithLayerRecords(Bytes file, std::uint32_t total)
{
  constexpr std::uint16_t kLayers = 11;
  std::uint32_t last = BlockOffset(file, kLayers);
  EXPECT_NE(0u, last) << "the file has no layer block";
  if (last == 0)
    return file;
  std::uint32_t records = U16(file, last + 6);
  while (static_cast<std::int32_t>(U32(file, last + 10)) != designfile_NoChunk) {
    last = U32(file, last + 10);
    records += U16(file, last + 6);
  }
  qj3def_BlockHeader chunk;
  chunk.type = kLayers;
  chunk.capacity = U16(file, last + 4);
  while (records < total) {
    chunk.count = static_cast<std::uint16_t>(std::min<std::uint32_t>(chunk.capacity, total - records));
    chunk.previous = static_cast<std::int32_t>(last);
    const auto at = static_cast<std::uint32_t>(file.size());
    PutU32(file, last + 10, at);
    std::uint8_t bytes[designfile_ChunkHeaderSize];
    designfile::EncodeBlockHeader(bytes, chunk);
    file.insert(file.end(), std::begin(bytes), std::end(bytes));
    last = at;
    records += chunk.count;
  }
  PutU32(file, 514, total); // the header's layer count
  return file;
}

inline std::wstring TempPath(const char* name)
{
  const std::filesystem::path p = std::filesystem::temp_directory_path() /
                                  ("qj3io_" + std::to_string(::getpid()) + "_" + name);
  return p.wstring();
}

inline Bytes LoadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Checks the writer against a file of tests/data that it produced when the file was checked in:
// the file read and written again, both to a file (through the temporary beside it) and to
// memory, must give exactly its bytes.
inline void ExpectRewritesCheckedInFile(const char* name)
{
  const std::filesystem::path checkedIn = std::filesystem::path(VELMORA_TEST_DATA) / name;
  const Bytes expected = LoadFile(checkedIn);
  ASSERT_FALSE(expected.empty()) << checkedIn;
  CQJ3File project;
  qjfile_Error error = qjfile_NoError;
  ASSERT_EQ(1, project.Read(checkedIn.wstring().c_str(), &error, nullptr)) << error;
  const std::wstring path = TempPath(name);
  ASSERT_EQ(1, project.Write(path.c_str(), &error)) << error;
  EXPECT_TRUE(LoadFile(path) == expected) << name << " read and written to a file differs";
  std::filesystem::remove(std::filesystem::path(path));
  EXPECT_TRUE(WriteBytes(project) == expected) << name << " read and written to memory differs";
}

// Header fields that only later versions carry: (offset, width, minor version, late rule).
struct OptionalField {
  std::size_t offset, width;
  std::uint32_t minor;
  bool late;
};
inline const OptionalField kOptional[] = {
    {570, 4, 4, false},   {574, 2, 4, false},   {576, 4, 7, false},   {580, 514, 8, false},  {1094, 2, 12, false},
    {1096, 4, 14, false}, {1100, 4, 14, false}, {1104, 4, 14, false}, {1108, 2, 14, false},  {1110, 130, 15, false},
    {1240, 130, 15, false}, {1370, 8, 15, false}, {1378, 4, 15, false}, {1382, 130, 4, true}, {1512, 4, 5, true},
    {1516, 4, 5, true},   {1520, 66, 8, true},  {1586, 66, 9, true},  {1652, 8, 15, true},   {1660, 4, 18, true},
    {1664, 4, 20, true},  {1668, 2, 21, true},  {1670, 4, 22, true}, {1674, 4, 22, true}, {1678, 2, 22, true},
    {1680, 4, 26, true},  {1684, 130, 27, true}, {1814, 4, 29, true}, {1818, 4, 30, true},
};

// The bytes of a full header rewritten as version major.minor: the fields that version lacks are
// taken out and the later ones move up.
inline Bytes AsVersion(const Bytes& full, std::uint32_t major, std::uint32_t minor)
{
  Bytes out(full.begin(), full.begin() + 570);
  PutU32(out, 16, major);
  PutU32(out, 20, minor);
  for (const OptionalField& f : kOptional) {
    const bool present = f.late ? (major > 2 || (major == 2 && minor >= f.minor)) : (major >= 2 || minor >= f.minor);
    if (present)
      out.insert(out.end(), full.begin() + f.offset, full.begin() + f.offset + f.width);
  }
  out.insert(out.end(), full.begin() + 1822, full.end());
  return out;
}

// A whole written file as version major.minor: its header rewritten by AsVersion and padded back
// to 1822 bytes, so that every block keeps its offset.
inline Bytes FileAsVersion(const Bytes& full, std::uint32_t major, std::uint32_t minor)
{
  Bytes out = AsVersion(Bytes(full.begin(), full.begin() + 1822), major, minor);
  out.resize(1822, 0);
  out.insert(out.end(), full.begin() + 1822, full.end());
  return out;
}

} // namespace qj3_test
