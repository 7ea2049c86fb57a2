// The PL3 file of a plane: the design-file header (signature "Halvex PL3", version 1.4), then the
// plane parameters (block 4), the flat (2) or sloping (3) definition and the perimeter as a chain
// of chunks of 100 point slots (5). Little-endian, field by field.
#include "tessam/GeoPlane.h"

#include "tessam/DesignFileBytes.h"
#include "tessam/GeoGrid.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/File.h"
#include "platform/base/Handle.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace designfile;

namespace {

constexpr char kSignature[] = "Halvex PL3";
constexpr std::uint32_t kMajor = 1, kMinor = 4;
constexpr std::uint16_t kFlat = 2, kSloping = 3, kParameters = 4, kPerimeter = 5;
constexpr std::uint32_t kParametersSize = 36, kFlatSize = 24, kSlopingSize = 48;
constexpr std::uint32_t kPointsPerChunk = 100;
constexpr std::uint32_t kChunkSize = 12 + kPointsPerChunk * 24; // 2412

void SetError(geoplane_Error* error, geoplane_Error value)
{
  if (error)
    *error = value;
}

bool AtLeast(std::uint32_t major, std::uint32_t minor, std::uint32_t wantMinor)
{
  return major > 1 || minor >= wantMinor;
}

} // namespace

int geoplane_GetInternalName(const wchar_t* path, wchar_t* name, wchar_t* description)
{
  CString n, d;
  if (!geogrid_ReadInternalName(path, kSignature, n, d))
    return 0;
  if (name) {
    std::wcsncpy(name, n.GetString(), 32);
    name[std::min<std::size_t>(std::size_t(n.GetLength()), 32)] = 0;
  }
  if (description) {
    std::wcsncpy(description, d.GetString(), 64);
    description[std::min<std::size_t>(std::size_t(d.GetLength()), 64)] = 0;
  }
  return 1;
}

int CGeoPlane::Read(const wchar_t* path, geoplane_Error* error)
{
  Reset();
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    SetError(error, geoplane_ReadError);
    return 0;
  }
  geogrid_FileSource source(file);
  const int result = ReadSource(source, path, error);
  CloseHandle(file);
  return result;
}

int CGeoPlane::ReadFromMemory(const std::uint8_t* data, std::size_t size, geoplane_Error* error)
{
  geogrid_MemorySource source(data, size);
  return ReadSource(source, nullptr, error);
}

int CGeoPlane::ReadSource(geogrid_Source& source, const wchar_t* path, geoplane_Error* error)
{
  AutoLock lock(*this);
  Reset();
  gd3def_FileHeader header;
  if (!geogrid_ReadHeader(source, kSignature, &header)) {
    SetError(error, geoplane_ReadError);
    return 0;
  }
  if (path)
    SetFilePath(CString(path));
  SetName(TextOf(header.name, 32));
  SetDescription(TextOf(header.description, 64));
  // The file replaces the plane: an earlier perimeter does not survive a file without one.
  m_perimeter.Reset();
  const std::uint32_t major = header.majorVersion, minor = header.minorVersion;
  bool failed = false;
  auto block = [&](const gd3def_DirEntry& entry, std::uint8_t* bytes, std::uint32_t size) {
    // A block shorter than its record is short; a longer one is read for its record.
    if (entry.size < size || !source.ReadAt(entry.offset, bytes, size)) {
      SetError(error, geoplane_ReadError);
      failed = true;
      return false;
    }
    return true;
  };
  for (int e = 0; e < header.entryCount; ++e) {
    const gd3def_DirEntry& entry = header.directory[e];
    std::uint8_t b[kSlopingSize];
    switch (entry.type) {
    case kFlat:
      if (block(entry, b, kFlatSize))
        SetFlatPlane(geo_nee{GetF64(b), GetF64(b + 8), GetF64(b + 16)});
      break;
    case kSloping:
      if (block(entry, b, kSlopingSize))
        SetSlopingPlane(geo_nee{GetF64(b), GetF64(b + 8), GetF64(b + 16)}, GetF64(b + 24), GetF64(b + 32),
                        GetF64(b + 40));
      break;
    case kParameters: {
      // Older versions hold fewer fields: 1.0 the interval only, 1.1 the cut/fill values, 1.2 the
      // flags, 1.3 the cross interval.
      std::uint32_t need = 8;
      if (AtLeast(major, minor, 1))
        need = 24;
      if (AtLeast(major, minor, 2))
        need = 28;
      if (AtLeast(major, minor, 3))
        need = 36;
      if (!block(entry, b, need))
        break;
      m_gridInterval = GetF64(b);
      if (need >= 24) {
        m_cutFillRatio = GetF64(b + 8);
        m_extraImportVolume = GetF64(b + 16);
      }
      if (need >= 28)
        m_flags = GetU32(b + 24);
      if (need >= 36)
        m_gridIntervalCross = GetF64(b + 28);
      if (m_gridIntervalCross == GEO_UNSET)
        m_gridIntervalCross = m_gridInterval;
      break;
    }
    case kPerimeter: {
      std::vector<geo_nee> points;
      std::uint64_t offset = entry.offset;
      // Every chunk needs its bytes in the file: a longer chain loops.
      const std::uint64_t maxChunks = source.Size() / kChunkSize + 1;
      std::vector<std::uint8_t> chunk(kChunkSize);
      bool ok = entry.size >= 12;
      for (std::uint64_t k = 0; ok; ++k) {
        const std::uint32_t want = std::min(entry.size, kChunkSize);
        if (k >= maxChunks || !source.ReadAt(offset, chunk.data(), want)) {
          ok = false;
          break;
        }
        const auto next = static_cast<std::int32_t>(GetU32(chunk.data()));
        const std::uint32_t count = GetU32(chunk.data() + 8);
        if (count < 1 || count > kPointsPerChunk || 12 + count * 24 > want) {
          ok = false;
          break;
        }
        try {
          for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* p = chunk.data() + 12 + 24 * i;
            points.push_back(geo_nee{GetF64(p), GetF64(p + 8), GetF64(p + 16)});
          }
        } catch (const std::bad_alloc&) {
          SetError(error, geoplane_OutOfMemory);
          failed = true;
          points.clear();
          break;
        }
        if (next == -2)
          break;
        if (next < 0) {
          ok = false;
          break;
        }
        offset = static_cast<std::uint32_t>(next);
      }
      if (!ok) {
        SetError(error, geoplane_ReadError);
        failed = true;
      } else if (!points.empty()) {
        m_perimeter.Set(points.data(), static_cast<int>(points.size()), 1);
      }
      break;
    }
    default:
      break;
    }
  }
  if (m_gridInterval == GEO_UNSET)
    m_gridInterval = 30.48;
  if (m_gridIntervalCross == GEO_UNSET)
    m_gridIntervalCross = 30.48;
  m_modified = 0;
  if (failed) {
    Reset();
    return 0;
  }
  return 1;
}

int CGeoPlane::Write(const wchar_t* path, geoplane_Error* error)
{
  platform::AtomicFile out;
  if (!out.Open(path)) {
    SetError(error, geoplane_CreateError);
    return 0;
  }
  AutoLock lock(*this);
  gd3def_FileHeader header;
  std::memcpy(header.signature, kSignature, sizeof kSignature);
  header.majorVersion = kMajor;
  header.minorVersion = kMinor;
  geogrid_SetHeaderText(header, Name(), Description());

  // The whole file is laid out in memory, then written in one piece.
  std::vector<std::uint8_t> file(GD3_HEADER_SIZE, 0);
  int entry = 0;
  auto append = [&](std::uint16_t type, std::uint32_t size, const std::uint8_t* bytes, std::size_t n) {
    header.directory[entry++] = gd3def_DirEntry{type, size, static_cast<std::uint32_t>(file.size())};
    file.insert(file.end(), bytes, bytes + n);
  };
  std::uint8_t b[kSlopingSize] = {};
  PutF64(b, m_gridInterval);
  PutF64(b + 8, m_cutFillRatio);
  PutF64(b + 16, m_extraImportVolume);
  PutU32(b + 24, m_flags);
  PutF64(b + 28, m_gridIntervalCross == GEO_UNSET ? m_gridInterval : m_gridIntervalCross);
  append(kParameters, kParametersSize, b, kParametersSize);
  if (m_method == geoplane_Flat || m_method == geoplane_Sloping) {
    PutF64(b, m_point.north);
    PutF64(b + 8, m_point.east);
    PutF64(b + 16, m_point.elev);
    PutF64(b + 24, m_orientation);
    PutF64(b + 32, m_mainfall);
    PutF64(b + 40, m_crossfall);
    if (m_method == geoplane_Flat)
      append(kFlat, kFlatSize, b, kFlatSize);
    else
      append(kSloping, kSlopingSize, b, kSlopingSize);
  }
  const int count = m_perimeter.GetCount();
  if (count > 0) {
    header.directory[entry++] = gd3def_DirEntry{kPerimeter, kChunkSize, static_cast<std::uint32_t>(file.size())};
    std::int32_t previous = -2;
    for (int first = 0; first < count; first += int(kPointsPerChunk)) {
      const std::size_t at = file.size();
      if (at > 0x7FFFFFFF)
        return 0;
      if (previous != -2)
        PutU32(&file[std::size_t(previous)], static_cast<std::uint32_t>(at)); // link the previous chunk
      file.resize(at + kChunkSize, 0);
      const int k = std::min(count - first, int(kPointsPerChunk));
      PutU32(&file[at], static_cast<std::uint32_t>(-2));
      PutU32(&file[at + 4], static_cast<std::uint32_t>(previous));
      PutU32(&file[at + 8], static_cast<std::uint32_t>(k));
      for (int i = 0; i < k; ++i) {
        geo_nee p;
        m_perimeter[first + i].GetGrid(p);
        PutF64(&file[at + 12 + 24 * std::size_t(i)], p.north);
        PutF64(&file[at + 20 + 24 * std::size_t(i)], p.east);
        PutF64(&file[at + 28 + 24 * std::size_t(i)], p.elev);
      }
      previous = static_cast<std::int32_t>(at);
    }
  }
  std::uint8_t head[GD3_HEADER_SIZE];
  geogrid_EncodeHeader(header, head);
  std::copy(std::begin(head), std::end(head), file.begin());
  if (!out.Write(file.data(), file.size()) || !out.Commit())
    return 0; // the error variable is left as it was; an earlier file stays
  SetFilePath(CString(path));
  m_modified = 0;
  return 1;
}
