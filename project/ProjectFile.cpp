// The GC3 file of a CProject: header, blocks, the record chains with their 14-byte link prefix,
// the writer and the reader (format notes in Project.h).
#include "project/Project.h"

#include "morvath/RedUruvoformation.h"
#include "morvath/StdTransform.h"
#include "platform/base/AtomicFile.h"
#include "project/ControlRecords.h"
#include "project/DesignFile.h"
#include "zentha/TextConversions.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

constexpr char kSignature[] = "Halvex GC3";
constexpr std::uint32_t kMajor = 2, kMinor = 6;
// The directory starts at 170 and takes 10 entries of 10 bytes, which gives 270. The writer counts
// block offsets from here, so the encoded header must come to exactly this length.
constexpr std::size_t kHeaderSize = 270;
constexpr std::size_t kDirectoryCapacity = 10;
constexpr std::uint32_t kLinkPrefix = 14;
// Directory offsets are unsigned, so the "none" link of -2 appears there as 0xFFFFFFFE.
constexpr std::uint32_t kNoLink = static_cast<std::uint32_t>(designfile_NoChunk);

// These numbers are stored in the directory and in the link prefixes; changing one makes existing
// files unreadable.
enum Block : std::uint16_t {
  kCalibrationPoints = 1,
  kScaleAndRotation = 2,
  kAlmanac = 3,
  kStations = 4,
  kCoordinateSystem = 5,
};

constexpr std::uint32_t kScaleAndRotationSize = 16;
// Four texts of 65 16-bit characters (520 bytes), two float64 values (16) and 8 bytes that are
// written as zero.
constexpr std::uint32_t kCoordinateSystemSize = 544;
constexpr std::uint32_t kAlmanacSize = 96;
constexpr std::uint32_t kPointSize = 278;
// Prefix, texts and a gap take 14 + 33 + 65 + 6 = 118 bytes here and 14 + 66 + 130 = 210 in the
// current layout. Both leave 68 bytes for the values, so one decoder serves the two.
constexpr std::uint32_t kOldPointSize = 186;
constexpr std::uint32_t kStationSize = 228;

struct Gc3Header {
  designfile_HeaderPrefix prefix;
  char16_t seedName[33] = {};
  std::uint32_t storedValue = 0;
  std::uint16_t entryCount = 0;
  std::vector<designfile_DirEntry> directory;

  // Version gates of this format compare major and minor as integers.
  bool AtLeast(std::uint32_t major, std::uint32_t minor) const
  {
    // For a gate of 2.3, version 2.6 passes on its minor number and 3.0 on its major number, while
    // 1.9 fails although 9 is above 3.
    return prefix.majorVersion > major || (prefix.majorVersion == major && prefix.minorVersion >= minor);
  }
};

// Reads and checks the header; a name field wider than its 33 characters or a directory of more
// than 10 entries would not fit the header and is refused.
bool ReadGc3Header(designfile::ByteSource& in, Gc3Header& h)
{
  if (!designfile::ReadHeaderPrefix(in, kSignature, h.prefix))
    return false;
  std::uint8_t bytes[6];
  // The buffer serves twice: first for the width of the name field, then, after the name, for the
  // stored value (4 bytes) and the entry count (2 bytes).
  if (!in.Read(bytes, 2) || !designfile::ReadTextField(in, designfile::GetU16(bytes), 33, h.seedName) ||
      !in.Read(bytes, 6))
    return false;
  h.storedValue = designfile::GetU32(bytes);
  h.entryCount = designfile::GetU16(bytes + 4);
  if (h.entryCount > kDirectoryCapacity)
    return false;
  return designfile::ReadDirectory(in, h.entryCount, kDirectoryCapacity, h.directory);
}

// Reads `size` bytes at `offset` into a buffer of `layout` bytes, zero beyond what was read.
bool ReadStructure(designfile::ByteSource& in, std::uint32_t offset, std::uint32_t size, std::uint32_t layout,
                   std::vector<std::uint8_t>& out)
{
  // A block shorter than its layout is accepted and its absent fields decode as zero, so decoders
  // can always run over the full layout. A longer one is refused before anything is read.
  out.assign(layout, 0);
  return size <= layout && in.Seek(offset) && in.Read(out.data(), size);
}

void CopyText(const CString& text, wchar_t* out, std::size_t capacity)
{
  // The capacity includes the terminator: a text of 40 characters copied into 33 keeps its first
  // 32.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(text.GetLength()), capacity - 1);
  std::wmemcpy(out, text.GetString(), n);
  out[n] = 0;
}

void Link(designfile::Encoder& e, std::uint16_t type, std::uint32_t size, std::int32_t next, std::int32_t previous)
{
  e.U16(type);
  e.U32(size);
  e.I32(next);
  e.I32(previous);
}

} // namespace

int project_GetInternalName(const wchar_t* path, wchar_t* name)
{
  designfile::InputFile file(path);
  Gc3Header header;
  if (!file.IsOpen() || !ReadGc3Header(file.Source(), header))
    return 0;
  // With a null name the call serves as a mere check of the header. On failure the buffer is left
  // untouched.
  if (name)
    CopyText(designfile::TextOf(header.prefix.name, 32), name, 33);
  return 1;
}

// --- Writing ---

int CProject::Write(const wchar_t* path, project_Error* error)
{
  // No error code is set in this case; the caller sees only the 0.
  if (!m_transformation)
    return 0;
  CRedUruvoformation& t = *m_transformation;
  platform::AtomicFile file;
  if (!path || !file.Open(path)) {
    if (error)
      *error = project_CreateError;
    return 0;
  }
  m_filePath = path;

  designfile::Directory directory(kDirectoryCapacity);
  // The blocks are gathered in memory first, since the header in front of them carries the
  // directory, which is complete only when every block has been placed.
  designfile::Encoder body;
  // Must run before the block's bytes are encoded, as it takes the present end of the body for the
  // offset. The first block lands at 270, the second at 270 + 544 = 814 and whatever follows at
  // 830.
  auto place = [&](std::uint16_t type, std::uint32_t size) {
    directory.Add(type, size, static_cast<std::uint32_t>(kHeaderSize + body.Size()));
  };

  // Coordinate system.
  std::uint32_t flags = t.IsWGS84SystemUsed() ? project_WGS84Used : 0;
  CString projection, datum, snakeGrid;
  if (t.IsProjectionSet()) {
    if (t.IsProjectionUsed())
      flags |= project_ProjectionUsed;
    auto* standard = dynamic_cast<jp_Calvoro::CStdTransform*>(&t);
    if (standard && standard->GetProjection()) {
      projection = standard->GetProjection()->GetProjectionID();
      datum = standard->GetProjection()->GetDatumName();
    } else {
      t.GetProjectionName(projection, datum);
    }
    snakeGrid = t.GetSnakeGridDataFileName();
  }
  // The geoid's name is stored even when it is switched off; the header flag alone tells whether
  // it is in use.
  const CString geoid = t.GetGeoidFileName();
  if (!geoid.IsEmpty() && t.IsGeoidUsed())
    flags |= project_GeoidUsed;
  place(kCoordinateSystem, kCoordinateSystemSize);
  body.Text16(projection, 65);
  body.Text16(geoid, 65);
  body.F64(t.DefaultGridGroundScaleFactor());
  body.F64(t.DefaultGridGroundElevation());
  body.Zeros(8);
  body.Text16(datum, 65);
  body.Text16(snakeGrid, 65);

  place(kScaleAndRotation, kScaleAndRotationSize);
  body.F64(t.DefaultRotation());
  body.F64(t.DefaultScale());

  // Chains of single records, back to back: each links the one behind it.
  auto chain = [&](std::uint16_t type, std::uint32_t size, std::size_t count, auto&& encode) {
    // An empty chain gets no directory entry, which the reader takes as a valid chain without
    // records.
    if (count == 0)
      return;
    place(type, size);
    for (std::size_t i = 0; i < count; ++i) {
      // Links are offsets from the start of the file. Three points from 830 on link as follows:
      // the first to 1108 with no previous, the second to 1386 and back to 830, the third to none
      // and back to 1108.
      const auto here = static_cast<std::int32_t>(kHeaderSize + body.Size());
      Link(body, type, size, i + 1 < count ? here + static_cast<std::int32_t>(size) : designfile_NoChunk,
           i == 0 ? designfile_NoChunk : here - static_cast<std::int32_t>(size));
      // The callback must write exactly size - 14 bytes, because the next record's offset has
      // already been worked out from the size.
      encode(i);
    }
  };

  std::vector<const gps_AlmanacData*> almanac;
  // Going by number gives ascending order and leaves out entries outside 1 to 32. The pointers
  // stay valid because the map is not changed while writing.
  for (std::int16_t prn = 1; prn <= 32; ++prn)
    if (const auto found = m_almanac.find(prn); found != m_almanac.end())
      almanac.push_back(&found->second);
  chain(kAlmanac, kAlmanacSize, almanac.size(), [&](std::size_t i) {
    designfile::EncodeAlmanacEntry(body, *almanac[i]);
  });

  // A negative count would turn into a huge unsigned one, hence the floor of 0.
  chain(kCalibrationPoints, kPointSize, static_cast<std::size_t>(std::max(0, t.NumberOfPoints())), [&](std::size_t i) {
    morvath_CalibrationPoint p{};
    t.GetNthPoint(static_cast<int>(i), &p);
    designfile::EncodeCalibrationPoint(body, p, {p.wgs84.lat, p.wgs84.lon, p.wgs84.height});
  });

  chain(kStations, kStationSize, m_stations.size(), [&](std::size_t i) {
    const CSorvikTransmitterParams& s = m_stations[i];
    // The order of these fields is a contract with the station reader, which finds the name at
    // byte 38 and the identifier at byte 191 of the record.
    designfile::EncodeStationSetUp(body, s);
    body.I32(s.m_channel);
    designfile::EncodeAnsi(body, s.m_name, 33);
    designfile::EncodeStationSurvey(body, s);
    designfile::EncodeAnsi(body, s.m_identifier, 32);
    body.U8(static_cast<std::uint8_t>(s.m_type));
    body.U32(s.m_slantHeight ? 1 : 0);
  });

  designfile::Encoder header(kHeaderSize);
  designfile::EncodePrefix(header, kSignature, kMajor, kMinor, flags, m_name);
  header.U16(33);
  // Taken from the transformation; m_seedPointName keeps what the last read found and is not
  // brought up to date by a write.
  header.Text16(t.SeedPointName(), 33);
  header.U32(m_storedValue);
  header.U16(static_cast<std::uint16_t>(kDirectoryCapacity));
  directory.Encode(header);

  // Links are signed 32-bit offsets, so a file of more than 0x7FFFFFFF bytes could not be
  // addressed. Commit comes last in the chain and is not reached when a write fails.
  const bool ok = header.Size() + body.Size() <= 0x7FFFFFFFu && file.Write(header.Data(), header.Size()) &&
                  file.Write(body.Data(), body.Size()) && file.Commit();
  if (!ok) {
    if (error)
      *error = project_CreateError;
    return 0;
  }
  m_filePath = path;
  return 1;
}

// --- Reading ---

int CProject::Read(const wchar_t* path, project_Error* error)
{
  if (!m_transformation)
    return 0;
  // The reset comes before the file is opened, so a path that does not open still costs the
  // calibration held so far, while name, stations and almanac stay.
  m_transformation->Reset();
  designfile::InputFile file(path);
  if (!file.IsOpen()) {
    if (error)
      *error = project_ReadError;
    return 0;
  }
  return ReadFrom(file.Source(), error, path);
}

int CProject::ReadFromMemory(const std::uint8_t* data, std::size_t size, project_Error* error)
{
  if (!m_transformation)
    return 0;
  m_transformation->Reset();
  designfile::MemorySource in(data, size);
  // The null path tells ReadFrom to keep the file path.
  return ReadFrom(in, error, nullptr);
}

// Works in stages: header, fixed blocks, stations, calibration points, almanac. A failure ends the
// read there and keeps what earlier stages have set. *error is written only when something goes
// wrong, so the caller must set it to project_NoError beforehand.
int CProject::ReadFrom(designfile::ByteSource& in, project_Error* error, const wchar_t* path)
{
  auto fail = [&](project_Error code) {
    if (error)
      *error = code;
    return 0;
  };
  CRedUruvoformation& t = *m_transformation;
  Gc3Header h;
  if (!ReadGc3Header(in, h))
    return 0; // the header's failures carry no code
  if (path)
    m_filePath = path;
  m_name = designfile::TextOf(h.prefix.name, 33);
  m_seedPointName = designfile::TextOf(h.seedName, 33);
  m_storedValue = h.storedValue;

  // Before 2.05 the WGS84 system is always on and every point's WGS84 position is valid.
  const bool before205 = designfile_VersionCode(h.prefix.majorVersion, h.prefix.minorVersion) < 205;
  t.SetUseWGS84System(before205 || (h.prefix.flags & project_WGS84Used) != 0);
  // Off until a coordinate-system block says otherwise, so a file without that block leaves no
  // projection in use.
  t.SetUseProjection(0);
  t.ResetGeoid(1);

  // One buffer serves every block and chain below, and each read overwrites it; whatever is needed
  // longer must be copied out first.
  std::vector<std::uint8_t> record;
  for (const designfile_DirEntry& e : h.directory) {
    if (e.type == kScaleAndRotation) {
      if (!ReadStructure(in, e.offset, e.size, kScaleAndRotationSize, record))
        return fail(project_ReadError);
      designfile::Decoder d(record.data(), record.size());
      const double rotation = d.F64(), scale = d.F64();
      // The file holds rotation before scale, but the setter takes scale first.
      t.SetDefaultScaleAndRotation(scale, rotation);
    } else if (e.type == kCoordinateSystem) {
      if (!ReadStructure(in, e.offset, e.size, kCoordinateSystemSize, record))
        return fail(project_ReadError);
      designfile::Decoder d(record.data(), record.size());
      const CString projection = d.Text16(65);
      const CString geoid = d.Text16(65);
      const double groundScale = d.F64(), groundElevation = d.F64();
      d.Skip(8);
      const CString datum = d.Text16(65);
      const CString snakeGrid = d.Text16(65);
      // The datum counts only from version 2.3 on; for older files an empty name is passed,
      // whatever the bytes hold.
      t.SetProjection(projection, h.AtLeast(2, 3) ? datum : CString());
      t.SetUseProjection((h.prefix.flags & project_ProjectionUsed) ? 1 : 0);
      if (!geoid.IsEmpty())
        t.SetGeoidFile(geoid, (h.prefix.flags & project_GeoidUsed) ? 1 : 0);
      if (h.AtLeast(2, 4))
        t.SetDefaultGridGroundValues(groundScale, groundElevation);
      if (h.AtLeast(2, 6))
        if (auto* standard = dynamic_cast<jp_Calvoro::CStdTransform*>(&t))
          standard->SetSnakeGridDataFileName(snakeGrid);
    }
  }

  // Walks a chain of single records from the first entry of `type`; `take` gets each record
  // (zero-filled to `layout`). False: the chain is short, loops or leaves the file.
  auto walk = [&](std::uint16_t type, std::uint32_t layout, auto&& take) -> int {
    // The result is 1 when the chain ends properly or does not exist, 0 when it is damaged, and a
    // negative value when the callback turns a record down.
    const designfile_DirEntry* e = designfile::FindFirstEntry(h.directory, type);
    if (!e || e->offset == kNoLink)
      return 1;
    // A record must at least hold its link prefix, since the next link is read from it, and must
    // not outgrow the buffer.
    if (e->size < kLinkPrefix || e->size > layout)
      return 0;
    designfile::ChainGuard guard(in.Size());
    // Going through the signed type keeps a damaged negative offset negative instead of turning it
    // into a large position.
    std::int64_t offset = static_cast<std::int32_t>(e->offset);
    while (true) {
      if (!guard.Step(offset, e->size) || !ReadStructure(in, static_cast<std::uint32_t>(offset), e->size, layout, record))
        return 0;
      const int taken = take(offset, guard);
      if (taken <= 0)
        return taken;
      // The next link stands at byte 6, behind the type (2) and the size (4). It is read after the
      // callback, which may have put a later record into the buffer.
      const auto next = static_cast<std::int32_t>(designfile::GetU32(record.data() + 6));
      if (next == designfile_NoChunk)
        return 1;
      offset = next;
    }
  };

  // Transmitter stations.
  m_stations.clear();
  const int stations = walk(kStations, kStationSize, [&](std::int64_t, designfile::ChainGuard&) {
    // The decoder starts behind the link prefix, whereas the two texts are taken by their position
    // in the whole record. The skips of 33 and 32 bytes keep the decoder in step with them.
    designfile::Decoder d(record.data() + kLinkPrefix, kStationSize - kLinkPrefix);
    CSorvikTransmitterParams s;
    designfile::DecodeStationSetUp(d, s);
    s.m_channel = d.I32();
    s.m_name = designfile::AnsiText(record.data() + 38, 33);
    d.Skip(33);
    designfile::DecodeStationSurvey(d, s);
    const CString identifier = designfile::AnsiText(record.data() + 191, 32);
    d.Skip(32);
    const std::uint8_t type = d.U8();
    const std::uint32_t slant = d.U32();
    if (h.AtLeast(2, 1)) {
      s.m_identifier = identifier;
      s.m_type = sorvik_TransmitterType(type);
    }
    // Files before 2.2 do not count as storing this choice, so their stations are given 1.
    s.m_slantHeight = h.AtLeast(2, 2) ? static_cast<std::int32_t>(slant) : 1;
    m_stations.push_back(s);
    return 1;
  });
  if (!stations)
    return fail(project_ReadError);

  // Calibration points.
  const bool oldLayout = h.prefix.majorVersion == 1 && h.prefix.minorVersion == 0;
  const int points = walk(kCalibrationPoints, oldLayout ? kOldPointSize : kPointSize,
                          [&](std::int64_t, designfile::ChainGuard&) {
                            morvath_CalibrationPoint p{};
                            // Unset rather than zero, because zero would pass for a real
                            // coordinate.
                            p.alternate = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
                            p.projected = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
                            designfile::Decoder d(record.data(), record.size());
                            d.Skip(kLinkPrefix);
                            if (oldLayout) {
                              CopyText(designfile::AnsiText(record.data() + 14, 33), p.name, 33);
                              CopyText(designfile::AnsiText(record.data() + 47, 65), p.description, 65);
                              d.Skip(33 + 65 + 6);
                            } else {
                              CopyText(d.Text16(33), p.name, 33);
                              CopyText(d.Text16(65), p.description, 65);
                            }
                            double wgs84[3];
                            designfile::DecodeCalibrationValues(d, p, wgs84);
                            p.wgs84 = geo_llh{wgs84[0], wgs84[1], wgs84[2]};
                            if (!oldLayout && before205)
                              p.flags |= CALPT_HAS_WGS84;
                            morvath_Error refused = morvath_NoMemory;
                            // The -1 keeps a refused point apart from a damaged chain, which gives
                            // 0. Points accepted before it remain in the transformation.
                            return t.AddPoint(&p, &refused) ? 1 : -1;
                          });
  if (points < 0)
    return fail(project_PointRefused);
  if (!points)
    return fail(project_ReadError);

  t.SetSeedPointName(m_seedPointName);

  // Almanac. A record of a satellite outside 1 to 32 is skipped and the bytes behind it are taken
  // in its place. Failures here are reported but do not fail the read.
  const int almanac = walk(kAlmanac, kAlmanacSize, [&](std::int64_t offset, designfile::ChainGuard& guard) {
    const designfile_DirEntry* e = designfile::FindFirstEntry(h.directory, kAlmanac);
    std::int64_t at = offset;
    while (true) {
      const auto prn = static_cast<std::int16_t>(designfile::GetU16(record.data() + kLinkPrefix));
      if (prn >= 1 && prn <= 32)
        break;
      // Moves to the bytes directly behind, not along the link: a record at 830 that is skipped
      // leads to 926. The walk then goes on from the link of the record finally taken.
      at += e->size;
      if (!guard.Step(at, e->size) || !ReadStructure(in, static_cast<std::uint32_t>(at), e->size, kAlmanacSize, record))
        return 0;
    }
    designfile::Decoder d(record.data() + kLinkPrefix, kAlmanacSize - kLinkPrefix);
    const gps_AlmanacData a = designfile::DecodeAlmanacEntry(d);
    // A later record for the same satellite replaces the earlier one.
    m_almanac[a.satellite] = a;
    return 1;
  });
  // The caller can therefore get 1 together with project_ReadError: the project is loaded, but its
  // almanac is incomplete.
  if (!almanac && error)
    *error = project_ReadError;
  return 1;
}
