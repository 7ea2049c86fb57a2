// The RD3 road file: a 348-byte header with name, description and a directory of 20 blocks; the
// blocks are chains of records, each behind an 18-byte record header that links the next and
// previous record of its block. Every field is read and written one by one, little-endian.
//
// The reader accepts every older record form; it refuses a header it cannot lay out (a name
// length other than 33, more than 20 directory entries), follows record chains only within the
// file and never into the bytes of a record read before (its trailing array included), reads
// no more of a record, or of an entry of its trailing array, than its layout (skipping the
// rest), refuses an alignment start that follows elements, and refuses values no road can have:
// non-finite numbers, coordinates, stations, elevations or template dimensions beyond
// kFarthest, elements longer than kLongestElement, arcs sweeping more than a full turn, spirals
// turning through more than their circle. Such values would make the road's caches and indices
// sample or grow without end.
#include "tessam/road/GeoRoad.h"

#include "tessam/DesignFileBytes.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoadGeometryCache.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoSpiral.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/File.h"
#include "platform/base/Handle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

using namespace designfile;

namespace {
constexpr char kSignature[] = "Halvex RD3";
constexpr std::size_t kHeaderSize = 348;
constexpr std::size_t kNameOffset = 30;
constexpr std::size_t kDirectoryOffset = 98;
constexpr std::size_t kDescriptionOffset = 218;
constexpr std::uint16_t kNameChars = 33;
constexpr std::uint16_t kDirectoryEntries = 20;
constexpr std::size_t kRecordHeaderSize = 18;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kMajorVersion = 3;
constexpr std::uint32_t kMinorVersion = 2;
// Output goes to the file in pieces of this size.
constexpr std::size_t kWriteBuffer = 1 << 20;
constexpr std::size_t kElementRecordSize = 102;
constexpr std::size_t kApplicationRecordSize = 78;
// No element of a road is longer than this (10,000 km).
constexpr double kLongestElement = 1e7;
// Grid coordinates, stations, elevations and template dimensions lie within this of zero.
constexpr double kFarthest = 1e9;
constexpr double kPi = std::numbers::pi;

enum Block : std::uint16_t {
  kHorizontalBlock = 1,
  kVerticalBlock = 2,
  kApplicationBlock = 3,
  kTemplateBlock = 5,
};

enum Record : std::uint16_t {
  kStartRecord = 1,
  kLineRecord = 2,
  kSpiralRecord = 3,
  kArcRecord = 4,
  kProfileStart = 10,
  kVerticalPoint = 11,
  kParabola = 12,
  kCircular = 13,
  kOneApplication = 20,
  kTemplateRecord = 21,
  kFeatureName = 25,
  kMarkerRecord = 28,
  kFullElement = 29,
  kApplications = 31,
};

// The stored size of each record's own layout (what the reader takes of a record at most).
std::size_t layoutSize(std::uint16_t type)
{
  switch (type) {
  case kStartRecord:
    return 48;
  case kLineRecord:
    return 16;
  case kSpiralRecord:
    return 40;
  case kArcRecord:
    return 28;
  case kProfileStart:
    return 8;
  case kVerticalPoint:
    return 16;
  case kParabola:
  case kCircular:
    return 24;
  case kOneApplication:
    return 78;
  case kTemplateRecord:
    return 70;
  case geotemp_Grade:
  case geotemp_HVDist:
  case geotemp_OffsetFromCL:
    return 16;
  case geotemp_SideSlope:
    return 24;
  case geotemp_Curb:
    return 40;
  case kFeatureName:
    return 82;
  case kFullElement:
    return kElementRecordSize;
  case kApplications:
    return 4;
  default:
    return 0;
  }
}

// The size of one entry of the array that follows a record of this type: the size the record
// states, when it is at least the entry's layout (a newer writer's longer entries, each read as
// its layout and the rest skipped), else the layout's own.
std::size_t entrySize(std::uint16_t type, const std::uint8_t* record)
{
  if (type == kTemplateRecord)
    return std::max<std::size_t>(GetU16(record + 68), kElementRecordSize);
  if (type == kApplications)
    return std::max<std::size_t>(GetU16(record + 2), kApplicationRecordSize);
  return 0;
}

// The bytes of the array that follows a record of this type with these own bytes.
std::size_t trailingSize(std::uint16_t type, const std::uint8_t* record)
{
  if (type == kTemplateRecord)
    return GetU16(record + 66) * entrySize(type, record);
  if (type == kApplications)
    return GetU16(record) * entrySize(type, record);
  return 0;
}

struct RD3Header {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  CString name;
  CString description;
  std::uint16_t entries = 0;
  std::uint16_t blockType[kDirectoryEntries] = {};
  std::uint32_t blockOffset[kDirectoryEntries] = {};
};

std::uint64_t versionNumber(const RD3Header& h)
{
  return 100ull * h.major + h.minor;
}

// Lays out the header from bytes; false when it is not an RD3 header this reader can lay out.
bool parseHeader(const std::uint8_t* data, std::size_t size, RD3Header& h)
{
  if (size < kNameOffset || std::memcmp(data, kSignature, sizeof kSignature) != 0)
    return false;
  h.major = GetU32(data + 16);
  h.minor = GetU32(data + 20);
  if (GetU16(data + 28) != kNameChars || size < kDirectoryOffset)
    return false;
  h.name = GetText(data + kNameOffset, kNameChars, kNameChars - 1);
  h.entries = GetU16(data + 96);
  if (h.entries > kDirectoryEntries || size < kDirectoryOffset + 6u * h.entries)
    return false;
  for (int i = 0; i < h.entries; ++i) {
    h.blockType[i] = GetU16(data + kDirectoryOffset + 6 * i);
    h.blockOffset[i] = GetU32(data + kDirectoryOffset + 6 * i + 2);
  }
  if (versionNumber(h) >= 220) {
    const std::size_t at = kDirectoryOffset + 6u * h.entries;
    if (size < at + 130)
      return false;
    h.description = GetText(data + at, 65, 64);
  }
  return true;
}

bool finite(std::initializer_list<double> values)
{
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Finite and within kFarthest of zero.
bool near(std::initializer_list<double> values)
{
  return std::all_of(values.begin(), values.end(), [](double v) { return std::fabs(v) <= kFarthest; });
}

// A template element whose dimensions a road can have.
bool plausible(const rd3def_TemplateElement& e)
{
  return near({e.params[0], e.params[1], e.params[2]});
}

bool readWholeFile(const wchar_t* path, std::vector<std::uint8_t>& bytes)
{
  HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) != 0 && size.QuadPart >= 0 && size.QuadPart < (1ll << 31);
  if (ok) {
    try {
      bytes.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    DWORD got = 0;
    ok = ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr) && got > 0;
    done += got;
  }
  CloseHandle(file);
  return ok;
}

void setError(georoad_Error* error, georoad_Error value)
{
  if (error)
    *error = value;
}
} // namespace

// Reads the blocks of an RD3 image into a road (a friend of the road, for its lists).
class RD3Reader {
public:
  RD3Reader(CGeoRoad& road, const std::uint8_t* data, std::size_t size) : m_road(road), m_data(data), m_size(size) {}

  bool ReadBlocks(const RD3Header& header)
  {
    for (int i = 0; i < header.entries; ++i) {
      const std::uint16_t type = header.blockType[i];
      if (type < 1 || type > 5)
        continue;
      if (!ReadBlock(header.blockOffset[i]))
        return false;
    }
    return true;
  }

private:
  bool ReadBlock(std::uint32_t offset)
  {
    m_template = CGeoTemplate();
    m_pending = false;
    if (offset == kEndOfChain)
      return true;
    // The bytes of the records read so far, trailing arrays included.
    TakenRanges taken;
    while (offset != 0) {
      // A chain that leaves the file is damaged.
      if (std::size_t(offset) + kRecordHeaderSize > m_size)
        return false;
      const std::uint8_t* head = m_data + offset;
      const std::uint16_t type = GetU16(head);
      const std::uint32_t recordSize = GetU32(head + 6);
      const std::uint32_t next = GetU32(head + 10);
      // A known record of another kind ends the template being built; an unknown one is passed
      // over, so the elements after it stay in their template.
      if (m_pending && (type < geotemp_Grade || type > kFullElement) && layoutSize(type) > 0)
        FlushTemplate();
      const std::size_t body = std::size_t(offset) + kRecordHeaderSize;
      if (body + recordSize > m_size)
        return false;
      m_trailing = body + recordSize;
      std::uint8_t record[kElementRecordSize] = {};
      Defaults(type, record);
      std::memcpy(record, m_data + body, std::min<std::size_t>(recordSize, layoutSize(type)));
      // So is one that comes back to a record or into the bytes of one read before.
      if (!taken.Take(offset, m_trailing + trailingSize(type, record)))
        return false;
      if (!Handle(type, record))
        return false;
      if (next == kEndOfChain)
        break;
      offset = next;
    }
    if (m_pending)
      FlushTemplate();
    return true;
  }

  // The values a short record of an older form leaves in place.
  void Defaults(std::uint16_t type, std::uint8_t* record)
  {
    const double azimuth = m_road.endAzimuthHorz;
    if (type == kArcRecord) {
      PutF64(record + 20, azimuth);
    } else if (type == kSpiralRecord) {
      PutF64(record + 24, azimuth);
      PutF64(record + 32, 2e100);
    }
  }

  void FlushTemplate()
  {
    m_road.AddTemplate(&m_template);
    m_pending = false;
  }

  // False for a station no road has: one that is not a number would sort nowhere in the side
  // lists and interpolate every template around it into values that are not numbers.
  bool AddApplication(const std::uint8_t* at)
  {
    const CString name = GetText(at, 33, 32);
    const double station = GetF64(at + 66);
    const std::int32_t side = static_cast<std::int32_t>(GetU32(at + 74));
    if (!near({station}))
      return false;
    m_road.templateApps.emplace_back(station, side, name, -1, 0.0001);
    return true;
  }

  bool AddElement(std::uint16_t type, const std::uint8_t* record, int params)
  {
    rd3def_TemplateElement e{};
    e.type = type;
    e.flags = 3;
    for (int i = 0; i < params; ++i)
      e.params[i] = GetF64(record + 8 * i);
    if (!plausible(e))
      return false;
    m_template.AddElement(e);
    return true;
  }

  bool Handle(std::uint16_t type, const std::uint8_t* r)
  {
    CGeoRoad& road = m_road;
    switch (type) {
    case kStartRecord: {
      const double n = GetF64(r), e = GetF64(r + 8), z = GetF64(r + 16);
      const double azimuth = GetF64(r + 24), station = GetF64(r + 32), interval = GetF64(r + 40);
      // The start comes before the elements: one after them would move a built alignment.
      if (!finite({z, azimuth, interval}) || !near({n, e, station}) || !road.horzElements.empty())
        return false;
      road.startPtHorz.SetGrid(n, e, z);
      road.startAzimuthHorz = azimuth;
      road.startStationHorz = station;
      road.stationInterval = interval;
      road.endPtHorz = road.startPtHorz;
      road.endStationHorz = station;
      road.endAzimuthHorz = azimuth;
      return true;
    }
    case kLineRecord: {
      const double azimuth = GetF64(r), length = GetF64(r + 8);
      if (!finite({azimuth, length}) || std::fabs(length) > kLongestElement)
        return false;
      CGeoLine line(road.EndPtHorizontal(), azimuth, length, 0.0);
      if (!line.Ok2DGrid())
        return true;
      return road.AddHorizontal(georoad_HorzLine, &line) != 0;
    }
    case kArcRecord: {
      const int direction = GetU32(r) != 0 ? geodef_TurnRight : geodef_TurnLeft;
      const double radius = GetF64(r + 4), length = GetF64(r + 12), azimuth = GetF64(r + 20);
      if (!finite({radius, length, azimuth}) || std::fabs(length) > kLongestElement ||
          std::fabs(length) > 2 * kPi * std::fabs(radius))
        return false;
      CGeoArc arc(road.EndPtHorizontal(), azimuth, radius, length, direction, 0.0);
      if (!arc.Ok2DGrid())
        return true;
      return road.AddHorizontal(georoad_HorzArc, &arc) != 0;
    }
    case kSpiralRecord: {
      const bool entry = GetU32(r) != 0;
      const int direction = GetU32(r + 4) != 0 ? geodef_TurnRight : geodef_TurnLeft;
      const double radius = GetF64(r + 8), length = GetF64(r + 16), azimuth = GetF64(r + 24),
                   radius2 = GetF64(r + 32);
      if (!finite({radius, length, azimuth, radius2}) || std::fabs(length) > kLongestElement ||
          std::fabs(length) > 2 * kPi * std::min(std::fabs(radius), std::fabs(radius2)))
        return false;
      if (entry) {
        CGeoEntrySpiral spiral(road.EndPtHorizontal(), azimuth, direction, radius, length, radius2);
        return road.AddHorizontal(georoad_HorzEntrySpiral, &spiral) != 0;
      }
      CGeoExitSpiral spiral(road.EndPtHorizontal(), azimuth, direction, radius, length, radius2);
      return road.AddHorizontal(georoad_HorzExitSpiral, &spiral) != 0;
    }
    case kVerticalPoint:
    case kParabola:
    case kCircular: {
      const double station = GetF64(r), elevation = GetF64(r + 8), length = type == kVerticalPoint ? 0.0 : GetF64(r + 16);
      if (!near({station, elevation, length}))
        return false;
      const int kind = type == kVerticalPoint ? georoad_VertPoint
                       : type == kParabola    ? georoad_VertSymParabola
                                              : georoad_VertCircular;
      return road.AddVertical(kind, station, elevation, length, nullptr) != 0;
    }
    case kOneApplication:
      return AddApplication(r);
    case kApplications: {
      const std::size_t count = GetU16(r), size = entrySize(type, r);
      if (m_trailing + count * size > m_size)
        return false;
      for (std::size_t i = 0; i < count; ++i)
        if (!AddApplication(m_data + m_trailing + i * size))
          return false;
      return true;
    }
    case kTemplateRecord: {
      m_template.Reset();
      m_template.SetName(GetText(r, 33, 32));
      const std::size_t count = GetU16(r + 66), size = entrySize(type, r);
      if (count > 0) {
        if (m_trailing + count * size > m_size)
          return false;
        for (std::size_t i = 0; i < count; ++i) {
          rd3def_TemplateElement e;
          rd3def_DecodeTemplateElement(m_data + m_trailing + i * size, e);
          if (!plausible(e))
            return false;
          m_template.AddElement(e);
        }
      }
      m_pending = true;
      return true;
    }
    case geotemp_Grade:
    case geotemp_HVDist:
    case geotemp_OffsetFromCL:
      return AddElement(type, r, 2);
    case geotemp_SideSlope:
    case geotemp_Curb:
      return AddElement(type, r, 3);
    case kFullElement: {
      rd3def_TemplateElement e;
      rd3def_DecodeTemplateElement(r, e);
      if (!plausible(e))
        return false;
      m_template.AddElement(e);
      return true;
    }
    case kFeatureName:
      // Names the last element of the template being built; only a template record begins one.
      if (m_template.NumberElements() > 0)
        m_template.SetElementFeatureName(m_template.NumberElements() - 1, GetText(r, 41, 32));
      return true;
    default:
      return true; // the profile start, markers and unknown records carry nothing to read
    }
  }

  CGeoRoad& m_road;
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_trailing = 0; // where a record's trailing array starts
  CGeoTemplate m_template;
  bool m_pending = false;
};

int CGeoRoad::ReadFromMemory(const std::uint8_t* data, std::size_t size, georoad_Error* error)
{
  RD3Header header;
  if (!data || !parseHeader(data, size, header)) {
    setError(error, georoad_ErrorOpen);
    return 0;
  }
  Reset();
  AutoLock lock(*this);
  SetName(header.name);
  SetDescription(header.description);
  RD3Reader reader(*this, data, size);
  if (!reader.ReadBlocks(header)) {
    Reset();
    return 0;
  }
  geometryCache->Set(this, 0.005);
  RebuildSideLists();
  if (header.major < 2) {
    // Older files carried the last template of each side on to the end of the road.
    const double end = Max3DCLStationing();
    const std::vector<CGeoTemplateApplication> lists[2] = {leftApps, rightApps};
    for (int k = 0; k < 2; ++k) {
      if (lists[k].empty() || end == GEO_UNSET || !(end > lists[k].back().station))
        continue;
      AddTemplateApplication(lists[k].back().templateName, end, k == 0 ? geodef_LeftSide : geodef_RightSide);
    }
  }
  modified = 0;
  return 1;
}

int CGeoRoad::Read(const wchar_t* path, georoad_Error* error)
{
  std::vector<std::uint8_t> bytes;
  if (!path || !readWholeFile(path, bytes)) {
    setError(error, georoad_ErrorOpen);
    return 0;
  }
  RD3Header header;
  if (!parseHeader(bytes.data(), bytes.size(), header)) {
    setError(error, georoad_ErrorOpen);
    return 0;
  }
  Reset();
  AutoLock lock(*this);
  SetFilePath(CString(path));
  return ReadFromMemory(bytes.data(), bytes.size(), error);
}

bool CGeoRoad::WriteToMemory(std::vector<std::uint8_t>& file)
{
  AutoLock lock(*this);
  file.assign(kHeaderSize, 0);
  std::uint8_t* h = file.data();
  std::memcpy(h, kSignature, sizeof kSignature);
  PutU32(h + 16, kMajorVersion);
  PutU32(h + 20, kMinorVersion);
  PutU16(h + 28, kNameChars);
  PutText(h + kNameOffset, kNameChars, m_name, kNameChars - 1);
  PutU16(h + 96, kDirectoryEntries);
  PutText(h + kDescriptionOffset, 65, m_description, 64);

  int entries = 0;
  std::size_t last = 0; // offset of the block's last record header
  bool open = false;
  auto startBlock = [&](std::uint16_t type) {
    PutU16(&file[kDirectoryOffset + 6 * entries], type);
    PutU32(&file[kDirectoryOffset + 6 * entries + 2], static_cast<std::uint32_t>(file.size()));
    ++entries;
    open = false;
  };
  // Appends a record with `size` bytes of its own and `trailing` more; returns where they go.
  auto record = [&](std::uint16_t type, std::size_t size, std::size_t trailing) -> std::uint8_t* {
    const std::size_t at = file.size();
    file.resize(at + kRecordHeaderSize + size + trailing, 0);
    std::uint8_t* p = &file[at];
    PutU16(p, type);
    PutU32(p + 2, kRecordHeaderSize);
    PutU32(p + 6, static_cast<std::uint32_t>(size));
    PutU32(p + 10, static_cast<std::uint32_t>(file.size()));
    PutU32(p + 14, open ? static_cast<std::uint32_t>(last) : kEndOfChain);
    last = at;
    open = true;
    return p + kRecordHeaderSize;
  };
  auto endBlock = [&]() { PutU32(&file[last + 10], kEndOfChain); };

  if (!horzElements.empty()) {
    startBlock(kHorizontalBlock);
    std::uint8_t* p = record(kStartRecord, 48, 0);
    geo_nee start;
    startPtHorz.GetGrid(start);
    PutF64(p, start.north);
    PutF64(p + 8, start.east);
    PutF64(p + 16, start.elev);
    PutF64(p + 24, startAzimuthHorz);
    PutF64(p + 32, startStationHorz);
    PutF64(p + 40, stationInterval);
    for (const HorzElementRecord& r : horzElements) {
      switch (r.type) {
      case georoad_HorzLine: {
        auto* line = static_cast<CGeoLine*>(r.element);
        p = record(kLineRecord, 16, 0);
        PutF64(p, line->GridAzimuth());
        PutF64(p + 8, line->GridHDistance());
        break;
      }
      case georoad_HorzArc: {
        auto* arc = static_cast<CGeoArc*>(r.element);
        p = record(kArcRecord, 28, 0);
        PutU32(p, arc->Direction() == geodef_TurnRight ? 1 : 0);
        PutF64(p + 4, arc->Radius());
        PutF64(p + 12, arc->GridArcLength());
        PutF64(p + 20, arc->EntryAzimuth());
        break;
      }
      default: {
        const bool entry = r.type == georoad_HorzEntrySpiral;
        auto* e = static_cast<CGeoEntrySpiral*>(r.element);
        auto* x = static_cast<CGeoExitSpiral*>(r.element);
        p = record(kSpiralRecord, 40, 0);
        PutU32(p, entry ? 1 : 0);
        PutU32(p + 4, (entry ? e->Direction() : x->Direction()) == geodef_TurnRight ? 1 : 0);
        PutF64(p + 8, entry ? e->Radius() : x->Radius());
        PutF64(p + 16, entry ? e->Length() : x->Length());
        PutF64(p + 24, entry ? e->EntryAzimuth() : x->EntryAzimuth());
        PutF64(p + 32, entry ? e->Radius2() : x->Radius2());
        break;
      }
      }
    }
    endBlock();
  }
  if (!vertElements.empty()) {
    startBlock(kVerticalBlock);
    PutF64(record(kProfileStart, 8, 0), 0.0);
    for (const VertElementRecord& r : vertElements) {
      const bool point = r.type == georoad_VertPoint;
      std::uint8_t* p = record(point ? kVerticalPoint : r.type == georoad_VertSymParabola ? kParabola : kCircular,
                               point ? 16 : 24, 0);
      PutF64(p, r.pviStation);
      PutF64(p + 8, r.pviElevation);
      if (!point)
        PutF64(p + 16, r.CurveLength());
    }
    endBlock();
  }
  if (!templates.empty()) {
    startBlock(kTemplateBlock);
    for (const CGeoTemplate& t : templates) {
      const int count = t.NumberElements();
      if (count > 0xFFFF)
        return false; // more elements than the record can count
      std::uint8_t* p = record(kTemplateRecord, 70, kElementRecordSize * std::size_t(count));
      PutText(p, 33, t.Name(), 32);
      PutU16(p + 66, static_cast<std::uint16_t>(count));
      PutU16(p + 68, kElementRecordSize);
      for (int i = 0; i < count; ++i) {
        rd3def_TemplateElement e;
        t.GetElement(i, e);
        rd3def_EncodeTemplateElement(e, p + 70 + kElementRecordSize * std::size_t(i));
      }
    }
    endBlock();
  }
  if (!templateApps.empty()) {
    if (templateApps.size() > 0xFFFF)
      return false;
    startBlock(kApplicationBlock);
    std::uint8_t* p = record(kApplications, 4, kApplicationRecordSize * templateApps.size());
    PutU16(p, static_cast<std::uint16_t>(templateApps.size()));
    PutU16(p + 2, kApplicationRecordSize);
    p += 4;
    for (const CGeoTemplateApplication& a : templateApps) {
      PutText(p, 33, a.templateName, 32);
      PutF64(p + 66, a.station);
      PutU32(p + 74, static_cast<std::uint32_t>(a.side));
      p += kApplicationRecordSize;
    }
    endBlock();
  }
  return file.size() < 0xFFFFFFFEull; // offsets are 32-bit
}

int CGeoRoad::Write(const wchar_t* path, georoad_Error* error)
{
  platform::AtomicFile out;
  if (!path || !out.Open(path)) {
    setError(error, georoad_ErrorCreate);
    return 0;
  }
  AutoLock lock(*this);
  std::vector<std::uint8_t> file;
  if (!WriteToMemory(file))
    return 0;
  for (std::size_t at = 0; at < file.size(); at += kWriteBuffer)
    if (!out.Write(file.data() + at, std::min(kWriteBuffer, file.size() - at)))
      return 0;
  if (!out.Commit())
    return 0; // an earlier file stays as it was
  SetFilePath(CString(path));
  modified = 0;
  return 1;
}

int georoad_GetInternalName(const wchar_t* path, wchar_t* name, wchar_t* description)
{
  std::vector<std::uint8_t> bytes;
  RD3Header header;
  if (!path || !readWholeFile(path, bytes) || !parseHeader(bytes.data(), bytes.size(), header))
    return 0;
  auto copy = [](const CString& text, wchar_t* out, std::size_t room) {
    if (!out)
      return;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(text.GetLength()), room - 1);
    std::wmemcpy(out, text.GetString(), n);
    out[n] = 0;
  };
  copy(header.name, name, 33);
  copy(header.description, description, 65);
  return 1;
}
