/*
 * Stores a grid of elevation cells, each a packed record of elevation, flags, value, update time
 * and attribute, on top of the general storage and file handling of CGeoGrid. SetValue packs a
 * record and passes it to SetData, which also widens the elevation range; GetValue unpacks it, and
 * the merge and volume routines work through these cell accessors. FLT_MAX marks a missing
 * elevation inside a record and becomes GEO_UNSET in GridElevation. In the file, coloring settings
 * and the grid kind travel beside the cells, in extra blocks appended by WriteExtraBlocks and
 * picked up again by ReadSource.
 */
#include "tessam/GeoZGrid.h"

#include "tessam/DesignFileBytes.h"

#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "zentha/EpochTime.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

using namespace designfile;

namespace {

constexpr char kSignature[] = "Halvex GD3";
constexpr std::uint16_t kColoringBlock = 10, kType7Block = 12;
// The coloring block is three doubles, 24 bytes. The other block is four doubles, 32 bytes,
// followed by 4 bytes that are written as zero and ignored on reading.
constexpr std::uint32_t kColoringSize = 24, kType7Size = 36;
constexpr std::int32_t kFields[5] = {gd3def_Elevation, gd3def_Flags, gd3def_CellValue, gd3def_UpdateTime,
                                     gd3def_Attribute};
constexpr std::int32_t kType7Fields[5] = {gd3def_Elevation, gd3def_Flags, gd3def_Value5, gd3def_Value6, gd3def_None};

// A short write counts as failure, and zero bytes succeed without touching the file. The length is
// narrowed to a DWORD, so one call must stay below 4 GB.
bool WriteAll(HANDLE file, const void* data, std::size_t n)
{
  DWORD done = 0;
  return n == 0 || (WriteFile(file, data, static_cast<DWORD>(n), &done, nullptr) && done == n);
}

} // namespace

// Fields are placed at fixed offsets 0, 4, 8, 12 and 16 instead of copying the struct, so padding
// can't change the stored layout. The buffer must have room for 20 bytes, and
// geozgrid_DecodeRecord has to use the same offsets.
void geozgrid_EncodeRecord(const geozgrid_Record& r, std::uint8_t* b)
{
  PutF32(b, r.elevation);
  PutU32(b + 4, r.flags);
  PutU32(b + 8, r.value);
  PutU32(b + 12, r.updateTime);
  PutF32(b + 16, r.attribute);
}

geozgrid_Record geozgrid_DecodeRecord(const std::uint8_t* b)
{
  // The initializer is positional: its order must follow the member order of geozgrid_Record.
  return geozgrid_Record{GetF32(b), GetU32(b + 4), GetU32(b + 8), GetU32(b + 12), GetF32(b + 16)};
}

bool geozgrid_GetInternalName(const wchar_t* path, CString& name, CString& description)
{
  return geogrid_ReadInternalName(path, kSignature, name, description);
}

// --- Construction ---

CGeoZGrid::CGeoZGrid()
{
  // The copy takes 11 bytes with the terminator, so m_signature must be at least that large.
  std::strcpy(m_signature, kSignature);
  ResetColoring();
  CGeoZGrid::Reset();
}

// Delegating to the default constructor gives every member its starting state before the
// assignment copies over it.
CGeoZGrid::CGeoZGrid(const CGeoZGrid& other) : CGeoZGrid()
{
  *this = other;
}

CGeoZGrid& CGeoZGrid::operator=(const CGeoZGrid& other)
{
  if (&other == this)
    return *this;
  CGeoGrid::operator=(other);
  CopyColoring(other);
  return *this;
}

CGeoZGrid::~CGeoZGrid()
{
  CGeoZGrid::Reset();
}

// Copies what this class adds to the grid part; a new member of this class has to be added here,
// or copies and merges will lose it.
void CGeoZGrid::CopyColoring(const CGeoZGrid& other)
{
  m_baseValue = other.m_baseValue;
  m_colorInterval = other.m_colorInterval;
  m_colorOffset = other.m_colorOffset;
  std::copy(std::begin(other.m_type7), std::end(other.m_type7), m_type7);
  m_type = other.m_type;
  m_firstTolerance = other.m_firstTolerance;
  m_secondTolerance = other.m_secondTolerance;
  std::copy(std::begin(other.m_bandColors), std::end(other.m_bandColors), m_bandColors);
  m_passColors = other.m_passColors;
  m_passDifferenceColors = other.m_passDifferenceColors;
  m_cutFillColors = other.m_cutFillColors;
  std::copy(std::begin(other.m_userArea), std::end(other.m_userArea), m_userArea);
  m_userByte = other.m_userByte;
}

void CGeoZGrid::ResetColoring()
{
  m_colorInterval = 1.0;
  m_colorOffset = 0.0;
  m_firstTolerance = 0.06096;
  m_secondTolerance = 0.01524;
  const std::uint32_t bands[kBandColors] = {0x00FF00, 0x0000FF, 0xFF0000, 0x00FFFF, 0x0000FF, 0x0080FF,
                                            0x00FF80, 0x00FF80, 0x0080FF, 0x0000FF, 0x00FFFF};
  std::copy(std::begin(bands), std::end(bands), m_bandColors);
  // Pads each list to kColorListSize with 0xFFFFFFFF, so the lists have the same length whatever
  // the number of colors given. A list of four colors, for instance, has 0xFFFFFFFF from index 4
  // on.
  auto fill = [](std::vector<std::uint32_t>& list, std::initializer_list<std::uint32_t> colors) {
    list.assign(colors);
    list.resize(kColorListSize, 0xFFFFFFFF);
  };
  fill(m_passColors, {0xFFFFFFFF, 0x00FFFF, 0x0000FF, 0x0080FF, 0x00FF80});
  fill(m_passDifferenceColors, {0x00FF80, 0x0080FF, 0x0000FF, 0x00FFFF});
  fill(m_cutFillColors, {0xD30094, 0x82004B, 0xFF0000, 0x00FF00, 0x00FFFF, 0x008CFF, 0x0000FF});
}

// Clears the cells through the base class and zeroes the user data, but leaves the coloring
// settings and m_type as they are. The constructor therefore calls ResetColoring separately.
void CGeoZGrid::Reset()
{
  AutoLock lock(*this);
  CGeoGrid::Reset();
  std::fill(std::begin(m_userArea), std::end(m_userArea), 0);
  m_userByte = 0;
}

bool CGeoZGrid::IsAUsefulSurface()
{
  return DataCount() > 0;
}

// --- Cells ---

bool CGeoZGrid::SetGrid(double originEast, double originNorth, double orientation, double interval,
                        std::int32_t nCols, std::int32_t nRows, double scalarY, double staggerX)
{
  // The field list is chosen from m_type at this moment, so the type has to be set before the grid
  // is laid out. Both lists start with the elevation, which lets SetData and GridElevation read
  // the first four bytes of a record in either layout.
  return CGeoGrid::SetGrid(originEast, originNorth, orientation, interval, nCols, nRows, 5,
                           m_type == geogrid_Type7 ? kType7Fields : kFields, scalarY, staggerX);
}

bool CGeoZGrid::SetData(int column, int row, const void* record)
{
  AutoLock lock(*this);
  if (!CGeoGrid::SetData(column, row, record))
    return false;
  // The range is touched only once the base class has accepted the record, and a null record has
  // no elevation to count. FLT_MAX must be kept out, since it would otherwise become the maximum.
  // The range only widens here; overwriting a cell doesn't narrow it.
  if (record && RecordSize() >= 4) {
    const float z = GetF32(static_cast<const std::uint8_t*>(record));
    if (z != FLT_MAX) {
      m_minExtent.elev = std::min(m_minExtent.elev, double(z));
      m_maxExtent.elev = std::max(m_maxExtent.elev, double(z));
    }
  }
  return true;
}

// Each output pointer may be null. A cell outside the grid returns false and leaves the outputs
// untouched, while an empty cell inside it returns false with the defaults filled in: FLT_MAX, or
// 0 for the integers.
bool CGeoZGrid::GetValue(int column, int row, float* elevation, std::uint32_t* flags, std::uint32_t* value,
                         std::uint64_t* updateTime, float* attribute)
{
  if (column < 0 || row < 0 || column >= NCols() || row >= NRows())
    return false;
  AutoLock lock(*this);
  const auto* stored = static_cast<const std::uint8_t*>(Data(column, row));
  geozgrid_Record r{FLT_MAX, 0, 0, 0, FLT_MAX};
  std::uint64_t time = 0;
  if (stored && RecordSize() >= GEOZGRID_RECORD_SIZE) {
    r = geozgrid_DecodeRecord(stored);
    // The record counts in units of 10 ms from the grid's creation. With a creation time of 1000,
    // a cell set at 1057 stores 5 and reads back as 1050.
    time = Created() + 10ull * r.updateTime;
  }
  if (elevation)
    *elevation = r.elevation;
  if (flags)
    *flags = r.flags;
  if (value)
    *value = r.value;
  if (updateTime)
    *updateTime = time;
  if (attribute)
    *attribute = r.attribute;
  return stored && RecordSize() >= GEOZGRID_RECORD_SIZE;
}

bool CGeoZGrid::SetValue(int column, int row, const float* elevation, const std::uint32_t* flags,
                         const std::uint32_t* value, const std::uint64_t* updateTime, const float* attribute)
{
  // Hundredths of a second after the grid's creation, counted on the full millisecond times (on
  // their low 32 bits the count would wrap 49.7 days after it); a time before the creation is
  // the creation.
  const std::uint64_t created = Created();
  const auto since = [created](std::uint64_t time) {
    return time > created ? static_cast<std::uint32_t>((time - created) / 10u) : 0u;
  };
  // These defaults apply to each null argument, and the whole record is replaced: passing only an
  // elevation resets the flags, value and attribute of an existing cell and stamps it with the
  // current time.
  geozgrid_Record r{FLT_MAX, 0, 0, since(_currentjavatime()), FLT_MAX};
  if (elevation)
    r.elevation = *elevation;
  if (flags)
    r.flags = *flags;
  if (value)
    r.value = *value;
  if (updateTime)
    r.updateTime = since(*updateTime);
  if (attribute)
    r.attribute = *attribute;
  if (RecordSize() < GEOZGRID_RECORD_SIZE)
    return false; // not an elevation grid's record layout
  std::uint8_t bytes[GEOZGRID_RECORD_SIZE];
  geozgrid_EncodeRecord(r, bytes);
  return SetData(column, row, bytes);
}

// Needs only the first four bytes of a record, so it also works on records too short for GetValue.
// Outside the grid, in an empty cell, or where FLT_MAX is stored, the result is GEO_UNSET.
double CGeoZGrid::GridElevation(int column, int row)
{
  if (column < 0 || row < 0 || column >= NCols() || row >= NRows())
    return GEO_UNSET;
  AutoLock lock(*this);
  const auto* stored = static_cast<const std::uint8_t*>(Data(column, row));
  if (!stored || RecordSize() < 4)
    return GEO_UNSET;
  const float z = GetF32(stored);
  return z == FLT_MAX ? GEO_UNSET : double(z);
}

geo_nee CGeoZGrid::GridCellCentreNEZ(int column, int row)
{
  return geo_nee{GridCellCentreNorthing(column, row), GridCellCentreEasting(column, row), GridElevation(column, row)};
}

std::uint64_t CGeoZGrid::GridCellUpdateTime(int column, int row)
{
  // The start value matters: GetValue doesn't write to t when the cell lies outside the grid.
  std::uint64_t t = 0;
  GetValue(column, row, nullptr, nullptr, nullptr, &t, nullptr);
  return t;
}

std::uint32_t CGeoZGrid::GridFlags(int column, int row)
{
  std::uint32_t f = 0;
  GetValue(column, row, nullptr, &f, nullptr, nullptr, nullptr);
  return f;
}

double CGeoZGrid::MinElevation() const
{
  // An extent of 1e308 is taken to mean that no elevation has been recorded. That can happen with
  // cells present, because SetData doesn't count FLT_MAX.
  return DataCount() > 0 && m_minExtent.elev != 1e308 ? m_minExtent.elev : GEO_UNSET;
}

double CGeoZGrid::MaxElevation() const
{
  return DataCount() > 0 && m_maxExtent.elev != -1e308 ? m_maxExtent.elev : GEO_UNSET;
}

// --- File ---

bool CGeoZGrid::Write(const wchar_t* path, int chunkCapacity)
{
  return CGeoGrid::Write(path, chunkCapacity);
}

// Appends the extra blocks to a file whose grid part is already written, then rewrites the header
// at the start. The header comes last because the new directory entries and the kind exist only in
// memory until then.
bool CGeoZGrid::WriteExtraBlocks(HANDLE file, gd3def_FileHeader& header)
{
  int n = 0;
  while (n < 20 && header.directory[n].type != 0)
    ++n;
  // Entry n stays empty; the blocks take the entries after it.
  const int needed = m_type == geogrid_Type7 ? n + 2 : n + 1;
  // The directory has 20 entries, 0 to 19. With n = 18 the coloring block still fits at 19, but a
  // geogrid_Type7 grid would need entry 20 and is refused before anything is written.
  if (needed >= 20)
    return false;
  LARGE_INTEGER zero{}, end{};
  // Seeking to the end yields the offset of the first new block and also positions the file for
  // the appends below. The limit keeps that offset within the 32-bit directory field.
  if (!SetFilePointerEx(file, zero, &end, FILE_END) || end.QuadPart > 0x7FFFFFFF)
    return false;
  std::uint8_t coloring[kColoringSize];
  PutF64(coloring, m_baseValue);
  PutF64(coloring + 8, m_colorOffset);
  PutF64(coloring + 16, m_colorInterval);
  header.directory[n + 1] = gd3def_DirEntry{kColoringBlock, kColoringSize, static_cast<std::uint32_t>(end.QuadPart)};
  if (!WriteAll(file, coloring, sizeof coloring))
    return false;
  if (m_type == geogrid_Type7) {
    std::uint8_t values[kType7Size] = {};
    for (int i = 0; i < 4; ++i)
      PutF64(values + 8 * i, m_type7[i]);
    header.directory[n + 2] =
        gd3def_DirEntry{kType7Block, kType7Size, static_cast<std::uint32_t>(end.QuadPart + kColoringSize)};
    if (!WriteAll(file, values, sizeof values))
      return false;
  }
  header.kind = static_cast<std::uint32_t>(m_type);
  std::uint8_t head[GD3_HEADER_SIZE];
  geogrid_EncodeHeader(header, head);
  LARGE_INTEGER start{};
  return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && WriteAll(file, head, sizeof head);
}

// Blocks are found by type, not by position, and unknown types are skipped. Where a block is
// absent, the settings keep the values they had before the call.
bool CGeoZGrid::ReadSource(geogrid_Source& source, const wchar_t* path)
{
  if (!CGeoGrid::ReadSource(source, path))
    return false;
  // The grid part accepted this header; read it again for the kind and the directory.
  gd3def_FileHeader header;
  if (!geogrid_ReadHeader(source, kSignature, &header))
    return false;
  m_type = static_cast<geogrid_GridType>(header.kind);
  for (int e = 0; e < header.entryCount; ++e) {
    const gd3def_DirEntry& entry = header.directory[e];
    if (entry.type == kColoringBlock) {
      std::uint8_t block[kColoringSize] = {};
      // A block larger than expected is read only up to the known size, and a shorter one leaves
      // the zeroed remainder: with 16 bytes, the interval becomes 0.
      if (!source.ReadAt(entry.offset, block, std::min(entry.size, kColoringSize)))
        return false;
      m_baseValue = GetF64(block);
      m_colorOffset = GetF64(block + 8);
      m_colorInterval = GetF64(block + 16);
    } else if (entry.type == kType7Block) {
      std::uint8_t block[kType7Size] = {};
      if (!source.ReadAt(entry.offset, block, std::min(entry.size, kType7Size)))
        return false;
      for (int i = 0; i < 4; ++i)
        m_type7[i] = GetF64(block + 8 * i);
    }
  }
  return true;
}

// --- Combination ---

void CGeoZGrid::Merge(CGeoZGrid* other, geogrid_MergeType type, ProgressCallback progress, void* context)
{
  if (!other || other == this || !IsComparable(other))
    return;
  if (progress)
    progress(context, 0.0);
  // Both grids stay locked for the whole pass. The cell accessors lock again inside it, so the
  // lock has to be one its owner can take repeatedly.
  PairLock both(*this, *other);
  const std::uint32_t total = other->DataCount();
  std::uint32_t handled = 0;
  for (int r = 0; r < other->NRows(); ++r) {
    if (other->MaxRowDataIndex(r) < 0)
      continue;
    for (int c = other->MinRowDataIndex(r); c <= other->MaxRowDataIndex(r); ++c) {
      if (progress && total)
        progress(context, 100.0 * handled / total);
      float z2, a2, z1;
      std::uint32_t f2, v2;
      std::uint64_t t2, t1;
      if (!other->GetValue(c, r, &z2, &f2, &v2, &t2, &a2))
        continue;
      ++handled;
      // When this grid has no record here, the cell is copied whatever the type, and the
      // comparison with z1 and t1 is skipped.
      bool copy = !GetValue(c, r, &z1, nullptr, nullptr, &t1, nullptr);
      if (!copy) {
        switch (type) {
        case geogrid_MergeLatest: copy = t2 > t1; break;
        case geogrid_MergeHighest: copy = z2 > z1; break;
        case geogrid_MergeLowest: copy = z2 < z1; break;
        default: break;
        }
      }
      if (copy)
        SetValue(c, r, &z2, &f2, &v2, &t2, &a2);
    }
  }
}

void CGeoZGrid::Merge(const std::vector<CGeoZGrid*>& grids, geogrid_MergeType type, ProgressCallback progress,
                      void* context)
{
  if (std::find(grids.begin(), grids.end(), this) != grids.end()) {
    // The merge empties this grid first: where the list names it, a copy of it takes its place.
    CGeoZGrid self(*this);
    std::vector<CGeoZGrid*> list(grids);
    // Since the new list no longer names this grid, the call below takes the ordinary path and
    // doesn't recurse again.
    std::replace(list.begin(), list.end(), this, &self);
    Merge(list, type, progress, context);
    return;
  }
  // The first grid supplies the layout and coloring as well as its cells; the later ones
  // contribute cells only. A null first entry leaves this grid empty, while later null entries are
  // skipped. Progress starts again at 0 for each merged grid.
  Reset();
  if (grids.empty() || !grids.front())
    return;
  *this = *grids.front();
  for (std::size_t i = 1; i < grids.size(); ++i)
    Merge(grids[i], type, progress, context);
}

bool CGeoZGrid::CalcVolumeDifferences(CGeoZGrid* other, CGeoSurfaceComparison& comparison, double factor,
                                      ProgressCallback progress, void* context)
{
  if (!other || !IsComparable(other))
    return false;
  if (progress)
    progress(context, 0.0);
  PairLock both(*this, *other);
  // Totals are cleared only after the checks above, so a refused call leaves the caller's figures
  // unchanged.
  comparison.comparedArea = comparison.areaBelow = comparison.areaAbove = 0.0;
  comparison.volumeBelow = comparison.volumeAbove = comparison.netVolume = 0.0;
  // A cell spans one interval across and the row spacing (interval times the row scale) along.
  const double cellArea = Interval() * IntervalY();
  const std::uint32_t total = DataCount();
  std::uint32_t counted = 0;
  for (int r = 0; r < NRows(); ++r) {
    if (MaxRowDataIndex(r) < 0)
      continue;
    for (int c = MinRowDataIndex(r); c <= MaxRowDataIndex(r); ++c) {
      if (progress && total)
        progress(context, 100.0 * counted / total);
      const double e1 = GridElevation(c, r);
      const double e2 = other->GridElevation(c, r);
      if (e1 == GEO_UNSET || e2 == GEO_UNSET)
        continue;
      comparison.comparedArea += cellArea;
      ++counted;
      // The factor applies only where this grid is the higher one. With a cell area of 6,
      // elevations 10 and 9.5 and a factor of 1.2, v is 3, so volumeAbove and netVolume grow by
      // 3.6; with the elevations swapped, volumeBelow grows by 3 and netVolume drops by 3. Equal
      // elevations add to comparedArea alone.
      const double v = cellArea * std::fabs(e1 - e2);
      if (e2 < e1) {
        comparison.areaAbove += cellArea;
        comparison.volumeAbove += v * factor;
        comparison.netVolume += v * factor;
      } else if (e2 > e1) {
        comparison.areaBelow += cellArea;
        comparison.volumeBelow += v;
        comparison.netVolume -= v;
      }
    }
  }
  // Cells without an elevation in both grids aren't counted, so the loop can end short of 100;
  // this call completes the progress.
  if (progress)
    progress(context, 100.0);
  return true;
}
