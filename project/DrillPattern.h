// Drill patterns: where blast holes are to be drilled, as a named grid or line of holes laid out
// from an origin, with the holes themselves as lines from the collar (top) to the bottom, indexed
// for nearest-hole searches; and the header of the DP3 file that carries a pattern.
//
// DP3 format notes
// ----------------
// The DP3 file shares the design files' header prefix and 10-byte directory entries (see
// DesignFile.h) but keeps its holes in chunks of its own. Header, 676 bytes (little-endian,
// packed, text UTF-16 with terminator and zero fill):
//   0   16  signature "Halvex DP3"          16  4 uint32 major, written 1
//   20   4  uint32 minor, written 2          24  4 uint32 the pattern's flags word
//   28   2  uint16 name capacity, 33         30 66 name, 32 characters at most
//   96   2  uint16 description capacity, 65  98 130 description, 64 characters at most
//   228  2  uint16 directory count, 20      230 200 directory (entry layout of DesignFile.h)
//   430  2  uint16 size of a hole record, 122
//   432  4  uint32 number of holes          436 24 origin north, east, elevation (float64)
//   460  2  uint16 row count                 462  2 uint16 column count
//   464  2  uint16 row origin offset         466  2 uint16 column origin offset
//   468  8  burden  476 8 spacing  484 8 orientation  492 8 hole direction  500 8 hole angle
//   508  8  hole depth  516 8 hole extension (float64 each)
//   524  2  uint16 alignment reference       526  2 uint16 elevation reference
//   528 66  row start label                  594 66 column start label (32 characters each)
//   660  8  hole diameter                    668  8 hole reduced level (from version 1.2 on)
// Version 1.1 headers end at 668. The counts and offsets are stored as 16 bits; a stored 0xFFFF
// row or column count reads back as "no value" (0x7FFFFFFF), the value that truncates to it.
// Hole block: directory type 1, size 12 (its chunk header), offset of the first chunk. A chunk
// is int32 offset of the next chunk (-2 in the last), an int32 not used, int32 number of records
// n, then n hole records of the size at offset 430; a writer puts at most 256 records in one.
// Hole records are checked against the header's count but not converted: the pattern's holes
// live in memory and in the project files, and `Read` leaves them as they are.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "project/DesignFile.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPoint.h"
#include "zentha/GeoTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class CGeo7PTrans;
class CGeoQuadTree;

inline constexpr std::uint32_t dpattern_DefaultFlags = 0x04440001;
inline constexpr std::uint32_t dpattern_PatternTypeMask = 0x0000000F;
inline constexpr std::uint32_t dpattern_HoleDirectionTypeMask = 0x000F0000;
inline constexpr std::uint32_t dpattern_HoleDepthTypeMask = 0x01C00000;
inline constexpr std::uint32_t dpattern_HoleNumberingTypeMask = 0x3C000000;
inline constexpr std::size_t dpattern_HeaderSize = 676;
inline constexpr std::size_t dpattern_HeaderSizeBefore12 = 668;
inline constexpr std::uint16_t dpattern_HoleRecordSize = 122;
inline constexpr std::uint16_t dpattern_HoleBlock = 1;
inline constexpr std::uint16_t dpattern_HoleChunkHeader = 12;

// The DP3 header as read: every field, with the directory's first 20 entries.
struct dp3def_FileHeader {
  designfile_HeaderPrefix prefix;
  std::uint16_t descriptionCapacity = 65;
  char16_t description[65] = {};
  std::uint16_t entryCount = 0;
  std::vector<designfile_DirEntry> directory;
  std::uint16_t holeRecordSize = 0;
  std::uint32_t holeCount = 0;
  geo_nee origin{};
  std::uint16_t rowCount = 0, columnCount = 0, rowOriginOffset = 0, columnOriginOffset = 0;
  double burden = 0, spacing = 0, orientation = 0, holeDirection = 0, holeAngle = 0, holeDepth = 0,
         holeExtension = 0;
  std::uint16_t alignmentReference = 0, elevationReference = 0;
  char16_t rowStartLabel[33] = {};
  char16_t columnStartLabel[33] = {};
  double holeDiameter = 0;
  double holeRL = GEO_UNSET; // no value in files before version 1.2
};

// Reads and checks a DP3 header from the file's current position. False for an invalid handle, a
// wrong signature, a short read, or a name or description field larger than the header holds.
bool dpattern_ReadHeader(HANDLE file, const char* signature, dp3def_FileHeader* header);
bool dpattern_ReadHeader(designfile::ByteSource& in, const char* signature, dp3def_FileHeader* header);
// The pattern's name (buffer of 33 characters) and description (65) from the file's header.
bool dpattern_GetInternalName(const wchar_t* path, wchar_t* name, wchar_t* description);

class CDrillHole {
public:
  CDrillHole();
  CDrillHole(const CString& name, const CGeoPoint& start, const CGeoPoint& end, double diameter);
  CDrillHole(const CDrillHole& other) = default;
  CDrillHole& operator=(const CDrillHole& other) = default;

  const CString& Name() const { return m_name; }
  CString& Name() { return m_name; }
  CGeoPoint& StartPt() { return m_line.StartPt(); }
  CGeoPoint& EndPt() { return m_line.EndPt(); }
  const CGeoLine& Line() const { return m_line; }
  double& Diameter() { return m_diameter; }
  double Diameter() const { return m_diameter; }
  // The line's grid slope distance.
  double Depth() const;
  // The line's grid azimuth.
  double Direction() const;
  // The line's grade turned by a quarter turn, in [0, 2 pi).
  double DipAngle() const;

private:
  CString m_name;
  CGeoLine m_line; // collar to bottom
  double m_diameter = GEO_UNSET;
};

class CDrillPattern : public std::vector<CDrillHole> {
public:
  using FilterCallback = int (*)(std::uint32_t hole, void* context);

  CDrillPattern();
  CDrillPattern(const CDrillPattern& other);
  CDrillPattern& operator=(const CDrillPattern& other);
  virtual ~CDrillPattern();

  // Empties names and labels, makes new hole indexes, sets every member to its "no value"
  // default and removes all holes. The file path stays.
  virtual void Reset();
  // Takes the header of a DP3 file into the pattern; checks the hole chain against the header's
  // count. The holes and the file path are left as they are.
  virtual bool Read(const wchar_t* path);
  // Rewrites the header of an existing DP3 file from the pattern; the rest of the file stays as it
  // was. The file is replaced as a whole, so a failure leaves it unchanged. False when no file
  // exists (nothing is created) or the file cannot be replaced.
  virtual bool Write(const wchar_t* path);
  virtual const CString& FilePath() const { return m_filePath; }
  virtual void ResetFilePath() { m_filePath.Empty(); }
  virtual void SetFilePath(const CString& path) { m_filePath = path; }
  virtual const CString& Name() const { return m_name; }
  virtual void SetName(const CString& name) { m_name = name; }
  virtual void ResetName() { m_name.Empty(); }
  virtual const CString& Description() const { return m_description; }
  virtual void SetDescription(const CString& description) { m_description = description; }
  virtual void ResetDescription() { m_description.Empty(); }
  // Appends a copy of the hole and enters it in both hole indexes.
  virtual void push_back(const CDrillHole& hole);

  // Reads a header from memory as `Read` does from a file (for tests and fuzzing).
  bool ReadFromMemory(const std::uint8_t* data, std::size_t size);

  // The hole nearest to `position` within `radius` that `filter` accepts, as the top-of-hole or
  // bottom-of-hole index finds it; 0xFFFFFFFF when none.
  std::uint32_t FindClosestTopOfHole(const geo_nee& position, double radius, FilterCallback filter, void* context,
                                     int flag);
  std::uint32_t FindClosestBottomOfHole(const geo_nee& position, double radius, FilterCallback filter,
                                        void* context, int flag);
  double TotalHoleLength() const;
  double TotalVolume() const { return 0.0; }
  void GridTransform(CGeo7PTrans&) {}

  std::uint32_t Flags() const { return m_flags; }
  void SetFlags(std::uint32_t flags) { m_flags = flags; }
  // The masked bits in place (not shifted); setters take the value already in place.
  std::uint32_t PatternType() const { return m_flags & dpattern_PatternTypeMask; }
  void SetPatternType(std::uint32_t type) { SetField(dpattern_PatternTypeMask, type); }
  bool IsRectangularGrid() const { return (m_flags & 0x1) != 0; }
  bool IsLinear() const { return (m_flags & 0x2) != 0; }
  bool IsStaggered() const { return (m_flags & 0x4) != 0; }
  std::uint32_t HoleDirectionType() const { return m_flags & dpattern_HoleDirectionTypeMask; }
  void SetHoleDirectionType(std::uint32_t type) { SetField(dpattern_HoleDirectionTypeMask, type); }
  std::uint32_t HoleDepthType() const { return m_flags & dpattern_HoleDepthTypeMask; }
  void SetHoleDepthType(std::uint32_t type) { SetField(dpattern_HoleDepthTypeMask, type); }
  std::uint32_t HoleNumberingType() const { return m_flags & dpattern_HoleNumberingTypeMask; }
  void SetHoleNumberingType(std::uint32_t type) { SetField(dpattern_HoleNumberingTypeMask, type); }

  CGeoPoint& Origin() { return m_origin; }
  double& HoleBurden() { return m_holeBurden; }
  double& HoleSpacing() { return m_holeSpacing; }
  std::int32_t& RowCount() { return m_rowCount; }
  std::int32_t& ColCount() { return m_colCount; }
  std::int32_t& RowOriginOffset() { return m_rowOriginOffset; }
  std::int32_t& ColOriginOffset() { return m_colOriginOffset; }
  double& Orientation() { return m_orientation; }
  double& HoleDirection() { return m_holeDirection; }
  double& HoleAngle() { return m_holeAngle; }
  double& HoleDepth() { return m_holeDepth; }
  double& HoleRL() { return m_holeRL; }
  double& HoleExtension() { return m_holeExtension; }
  std::uint16_t& AlignmentReference() { return m_alignmentReference; }
  std::uint16_t& ElevationReference() { return m_elevationReference; }
  CString& RowStartLabel() { return m_rowStartLabel; }
  CString& ColStartLabel() { return m_colStartLabel; }
  double& HoleDiameter() { return m_holeDiameter; }

  // Position callbacks of point indexes over the holes (caller data: the pattern): the grid
  // position of a hole's top or bottom; 0 for a number beyond the holes.
  static int TopOfHole(std::uint32_t hole, geo_nee& out, void* pattern);
  static int BottomOfHole(std::uint32_t hole, geo_nee& out, void* pattern);

  // The 676-byte header of this pattern as `Write` stores it.
  std::vector<std::uint8_t> EncodeHeader() const;

private:
  void SetField(std::uint32_t mask, std::uint32_t value) { m_flags = (m_flags & ~mask) | (value & mask); }
  void NewIndexes();
  void ResetMembers();
  bool ReadFrom(designfile::ByteSource& in);

  CString m_filePath;
  CString m_description;
  CString m_name;
  std::unique_ptr<CGeoQuadTree> m_topIndex;
  std::unique_ptr<CGeoQuadTree> m_bottomIndex;
  std::uint32_t m_flags = dpattern_DefaultFlags;
  CGeoPoint m_origin;
  double m_holeBurden = GEO_UNSET;
  double m_holeSpacing = GEO_UNSET;
  std::int32_t m_rowCount = 0x7FFFFFFF;
  std::int32_t m_colCount = 0x7FFFFFFF;
  std::int32_t m_rowOriginOffset = 1;
  std::int32_t m_colOriginOffset = 1;
  double m_orientation = GEO_UNSET;
  double m_holeDirection = GEO_UNSET;
  double m_holeAngle = GEO_UNSET;
  double m_holeDepth = GEO_UNSET;
  double m_holeRL = GEO_UNSET;
  double m_holeExtension = GEO_UNSET;
  std::uint16_t m_alignmentReference = 0xFFFF;
  std::uint16_t m_elevationReference = 0xFFFF;
  CString m_rowStartLabel;
  CString m_colStartLabel;
  double m_holeDiameter = GEO_UNSET;
};
