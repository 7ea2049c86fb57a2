// The regular, possibly rotated grid surface: NCols x NRows cells laid out from an origin along
// two axes, each cell with data holding one fixed-size record of up to 32 four-byte fields, and
// its GD3 design file.
//
// Geometry: the grid's Y axis points along the orientation (a bearing), its X axis 90 degrees
// clockwise from it. Row r starts at origin + r * IntervalY along Y (plus the stagger along X on
// odd rows); column c lies c * Interval along X from a row start. Cells are addressed (column,
// row) from 0; a cell number (in the file) is column * NRows + row.
//
// Locking: the surface lock guards the cell store and the tables in SetGrid, Reset, Empty,
// GetData, SetData, Read, Write, assignment, Rotate, GridTransform and the iterations; plain
// accessors and Data take none. Two-grid operations take both grids' locks in one fixed order
// (by address), so two threads combining the same grids the other way round cannot deadlock.
#pragma once

#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurfaceImpl.h"

#include "platform/base/WinTypes.h"
#include "zentha/GeoTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qelv_util {
class Sparse2DArray;
}

// Type codes of a grid record's data fields (the elevation grid's meanings).
enum gd3def_DataType : std::int32_t {
  gd3def_Elevation = 0,  // float
  gd3def_UpdateTime = 1, // uint32
  gd3def_CellValue = 2,  // uint32
  gd3def_Flags = 3,      // uint32
  gd3def_Attribute = 4,  // float
  gd3def_Value5 = 5,
  gd3def_Value6 = 6,
  gd3def_None = 0xFFFF, // an unused field slot
};

// The GD3 header as read and written (fields, not a memory image of the file).
struct gd3def_DirEntry {
  std::uint16_t type = 0;
  std::uint32_t size = 0;
  std::uint32_t offset = 0;
};
struct gd3def_FileHeader {
  char signature[16] = {};
  std::uint32_t majorVersion = 0;
  std::uint32_t minorVersion = 0;
  std::uint32_t kind = 0;
  std::uint16_t nameLength = 0;
  char16_t name[33] = {};
  std::uint16_t entryCount = 0;
  gd3def_DirEntry directory[20];
  char16_t description[65] = {};
};

inline constexpr std::size_t GD3_HEADER_SIZE = 428;
inline constexpr std::uint32_t GD3_PARAMETER_SIZE = 202;
inline constexpr std::uint32_t GD3_CHUNK_HEADER_SIZE = 12;
inline constexpr std::uint32_t GD3_CHUNK_ITEMS = 1024;
inline constexpr int GD3_MAX_FIELDS = 32;
// The most columns or rows a grid takes (the row and column tables are allocated whole).
inline constexpr std::int32_t GD3_MAX_DIMENSION = 1 << 20;

// Encodes a header into its 428 bytes.
void geogrid_EncodeHeader(const gd3def_FileHeader& header, std::uint8_t (&bytes)[GD3_HEADER_SIZE]);
// Reads and checks the header of an open file at its current position: false on a short read, a
// signature other than `signature` (compared as a zero-terminated string), a name field longer
// than its 33 characters or more than 20 directory entries.
bool geogrid_ReadHeader(HANDLE file, const char* signature, gd3def_FileHeader* header);
// The header's version as one value: major + minor / 100 (1.5 gives 1.05, 1.10 gives 1.1).
double geogrid_HeaderVersion(const gd3def_FileHeader& header);

// A chunk header of the GD3 chains.
struct geogrid_ChunkHeader {
  std::int32_t next = -2;
  std::int32_t previous = -2;
  std::int32_t count = 0;
};

// State of one write of the cell chains, handed to geogrid_WriteRecord for every stored cell.
struct geogrid_WriteContext {
  HANDLE* file = nullptr;
  std::int32_t* firstRecordChunk = nullptr;
  std::int32_t* firstIndexChunk = nullptr;
  std::int32_t firstDimensionCount = 0;
  std::int32_t stride = 0;
  std::uint16_t recordLength = 0;
  std::uint16_t recordsPerChunk = 0;
  geogrid_ChunkHeader recordHeader;
  geogrid_ChunkHeader lastRecordHeader;
  std::int32_t lastRecordChunk = -2;
  geogrid_ChunkHeader indexHeader;
  geogrid_ChunkHeader lastIndexHeader;
  std::int32_t lastIndexChunk = -2;
  std::uint16_t countInChunk = 0;
  std::uint8_t* recordBuffer = nullptr;
  std::uint32_t* indexBuffer = nullptr;
  std::int32_t remaining = 0;
  // Set when a seek or a write failed (the callback itself always answers true).
  bool failed = false;
};
// Gathers one cell's record and, when a chunk is full or the last record has come, writes a
// record chunk and its index chunk, patching the previous chunk of each chain on disk.
bool geogrid_WriteRecord(int first, int second, void* record, void* context);

// An address of one cell; orders by column, then row.
struct CGeoGridCellReference {
  std::int32_t column = -1;
  std::int32_t row = -1;
  CGeoGridCellReference() = default;
  CGeoGridCellReference(std::int32_t c, std::int32_t r) : column(c), row(r) {}
  bool operator==(const CGeoGridCellReference& o) const { return column == o.column && row == o.row; }
  bool operator<(const CGeoGridCellReference& o) const
  {
    return column < o.column || (column == o.column && row < o.row);
  }
};

// An ordered list of cell references without duplicates (as FindGridCellsOnPolyline keeps it).
class CGeoGridCellReferences {
public:
  CGeoGridCellReferences() = default;
  CGeoGridCellReferences(const CGeoGridCellReferences&) = default;
  CGeoGridCellReferences& operator=(const CGeoGridCellReferences&) = default;

  // Inserts at the ordered place; false when an equal reference is already there.
  bool Insert(const CGeoGridCellReference& ref);
  int GetCount() const { return static_cast<int>(m_refs.size()); }
  const CGeoGridCellReference& operator[](int i) const { return m_refs[static_cast<std::size_t>(i)]; }
  const std::vector<CGeoGridCellReference>& References() const { return m_refs; }
  void RemoveAll() { m_refs.clear(); }
  // A copy of this list without every reference of other.
  CGeoGridCellReferences operator-(const CGeoGridCellReferences& other) const;

private:
  std::vector<CGeoGridCellReference> m_refs;
};

// Byte source the GD3 reader takes its file from (a file, or memory).
class geogrid_Source {
public:
  virtual ~geogrid_Source() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads n bytes at offset; false when they are not all there.
  virtual bool ReadAt(std::uint64_t offset, void* buffer, std::size_t n) = 0;
};

// The bytes of an open file, read where asked (the file stays the caller's).
class geogrid_FileSource : public geogrid_Source {
public:
  explicit geogrid_FileSource(HANDLE file);
  std::uint64_t Size() const override { return m_size; }
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override;

private:
  HANDLE m_file;
  std::uint64_t m_size = 0;
};

// The bytes of a block of memory (the block stays the caller's).
class geogrid_MemorySource : public geogrid_Source {
public:
  geogrid_MemorySource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  std::uint64_t Size() const override { return m_size; }
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override;

private:
  const std::uint8_t* m_data;
  std::size_t m_size;
};

// The header at the start of a source, checked as geogrid_ReadHeader checks it.
bool geogrid_ReadHeader(geogrid_Source& source, const char* signature, gd3def_FileHeader* header);
// The name and description of the file at path whose header carries `signature`; false when the
// file cannot be opened or its header is not one.
bool geogrid_ReadInternalName(const wchar_t* path, const char* signature, CString& name, CString& description);
// Sets a header's name and description fields from texts, cut to 32 and 64 characters.
void geogrid_SetHeaderText(gd3def_FileHeader& header, const CString& name, const CString& description);

class CGeoGrid : public CGeoSurfaceImpl {
public:
  // Per-cell callback of the iterations: column, row, record, caller context; false stops.
  using CellCallback = bool (*)(int column, int row, void* record, void* context);
  // Progress of long operations: context, percent; the result is not used.
  using ProgressCallback = bool (*)(void* context, double percent);

  // One entry of the row table (per row) or of the column table (per column).
  struct TableEntry {
    std::int32_t first; // smallest column (row) with data; NCols (NRows) when none
    std::int32_t last;  // largest; -1 when none
    double east;        // row: world east of the row start; column: east offset from a row start
    double north;
    float firstFringeDistance, lastFringeDistance;
    float firstFringeAttribute, lastFringeAttribute;
  };

  CGeoGrid();
  CGeoGrid(double originEast, double originNorth, double orientation, double interval, std::int32_t nCols,
           std::int32_t nRows, std::int32_t fieldCount, const std::int32_t* fieldTypes, double scalarY = 1.0,
           double staggerX = 0.0);
  CGeoGrid(const CGeoGrid& other);
  CGeoGrid& operator=(const CGeoGrid& other);
  ~CGeoGrid() override;

  // --- Surface ---
  int GetSurfaceType() override { return geosurf_Grid; }
  CString GetFileExtension() override { return CString(L"GD3"); }
  void Reset() override;
  void GridTransform(CGeo7PTrans& transformation) override;
  bool IsAUsefulSurface() override { return true; }

  // --- File ---
  virtual bool Read(const wchar_t* path);
  // Writes the grid through a temporary file renamed over path when complete: a failed write
  // leaves an earlier file as it was. chunkCapacity below 1024 counts as 1024. A grid holding
  // data with more cells than 32-bit cell numbers count is refused.
  virtual bool Write(const wchar_t* path, int chunkCapacity = GD3_CHUNK_ITEMS);
  // Replaces the grid by a GD3 image held in memory (the file path is left as it was).
  bool ReadFromMemory(const std::uint8_t* data, std::size_t size);

  // --- Geometry and cells (slots 17-22 of the surface) ---
  virtual double GridEasting(int column, int row);
  virtual double GridNorthing(int column, int row);
  virtual double GridCellCentreEasting(int column, int row);
  virtual double GridCellCentreNorthing(int column, int row);
  virtual bool GetData(int column, int row, void* record);
  virtual bool SetData(int column, int row, const void* record);

  // False for dimensions outside 0 ... GD3_MAX_DIMENSION or a field count outside 0 ... 32
  // (the grid is then left reset).
  bool SetGrid(double originEast, double originNorth, double orientation, double interval, std::int32_t nCols,
               std::int32_t nRows, std::int32_t fieldCount, const std::int32_t* fieldTypes, double scalarY = 1.0,
               double staggerX = 0.0);
  void Empty();
  // The stored record of a cell, or null (no lock, no bounds test beyond the store).
  void* Data(int column, int row);

  // --- Accessors ---
  std::int32_t DimensionX() const { return m_nCols; }
  std::int32_t DimensionY() const { return m_nRows; }
  std::int32_t NCols() const { return m_nCols; }
  std::int32_t NRows() const { return m_nRows; }
  double Interval() const { return m_interval; }
  double IntervalY() const { return m_scalarY * m_interval; }
  double ScalarY() const { return m_scalarY; }
  double StaggerX() const { return m_staggerX; }
  double Orientation() const { return m_orientation; }
  double SinO() const { return m_sinO; }
  double CosO() const { return m_cosO; }
  const geo_nee& Origin() const { return m_origin; }
  double OriginX() const { return m_origin.east; }
  double OriginY() const { return m_origin.north; }
  double MaxEasting() const { return m_maxExtent.east; }
  double MaxNorthing() const { return m_maxExtent.north; }
  double MinEasting() const { return m_minExtent.east; }
  double MinNorthing() const { return m_minExtent.north; }
  double TotalArea() const { return double(m_nRows) * m_nCols * m_interval * m_interval * m_scalarY; }
  double DataArea() const { return double(m_dataCount) * m_interval * m_interval * m_scalarY; }
  std::int32_t MinRowDataIndex(int row) const { return m_rows[static_cast<std::size_t>(row)].first; }
  std::int32_t MaxRowDataIndex(int row) const { return m_rows[static_cast<std::size_t>(row)].last; }
  std::int32_t MinColDataIndex(int column) const { return m_cols[static_cast<std::size_t>(column)].first; }
  std::int32_t MaxColDataIndex(int column) const { return m_cols[static_cast<std::size_t>(column)].last; }
  void CalcCellOriginWorld(int column, int row, double& east, double& north) const;
  const std::int32_t* DataFields() const { return m_fields; }
  std::int32_t DataFieldCount() const { return m_fieldCount; }
  std::int32_t RecordSize() const { return m_recordSize; }
  std::uint32_t DataCount() const { return m_dataCount; }
  std::uint64_t Created() const { return m_created; }
  std::uint64_t LastCellUpdate() const { return m_created + 100ull * m_lastCellUpdate; }
  // Puts back the creation time and the last cell update (units of 100 ms after it) of a grid
  // whose cells were restored from a file; setting cells stamps the update with the present.
  void RestoreTimes(std::uint64_t created, std::uint32_t lastCellUpdate)
  {
    m_created = created;
    m_lastCellUpdate = lastCellUpdate;
  }
  void SetModifiedFlag(int modified) { m_modified = modified; }
  int IsModified() const { return m_modified; }
  void SetPerimeter(const CGeoPolyLine& perimeter) { m_perimeter = perimeter; }
  CGeoPolyLine& GetPerimeter() { return m_perimeter; }
  int IsInside(CGeoPoint& point, double tolerance) { return m_perimeter.IsInside(point, tolerance); }
  bool IsSelectionDirty();
  void SetSelectionDirty(bool dirty);
  void IterateAllActiveCells(CellCallback callback, void* context);
  const char* ExpectedSignature() const { return m_signature; }
  const TableEntry* RowTable() const { return m_rows.data(); }
  const TableEntry* ColumnTable() const { return m_cols.data(); }

  // --- Operations ---
  void TransformToGrid(double east, double north, double& x, double& y) const;
  void TransformFromGrid(double x, double y, double& east, double& north) const;
  bool FindGridCell(double east, double north, int& column, int& row) const;
  bool FindNearestGridPoint(double east, double north, int& column, int& row) const;
  void FindNearestGridPoint2(const geo_nee& point, double& east, double& north, double& column, double& row) const;
  void Select(double east1, double north1, double east2, double north2);
  void IterateAllSelectedCells(CellCallback callback, void* context);
  void TrimToPolygon(CGeoPolyLine& polygon, bool keepInside, ProgressCallback progress, void* context);
  int SetPerimeter(const geo_nee* points, int count);
  int CalcFringes(bool attributes);
  void ResetFringes();
  int GetRowFringeDistances(int row, double& first, double& last) const;
  int GetColFringeDistances(int column, double& first, double& last) const;
  int GetRowFringeAttributes(int row, double& first, double& last) const;
  int GetColFringeAttributes(int column, double& first, double& last) const;
  int SetRowFringeDistances(int row, double first, double last);
  int SetColFringeDistances(int column, double first, double last);
  int SetRowFringeAttributes(int row, double first, double last);
  int SetColFringeAttributes(int column, double first, double last);
  void FindGridCellsOnPolyline(CGeoPolyLine& polyline, CGeoGridCellReferences& cells);
  bool IsComparable(CGeoGrid* other);
  void Rotate(double angle);

protected:
  // The grid part of a GD3 file from a source; false (grid reset) when anything is wrong. The
  // file path (when given) is set once the header has been accepted.
  virtual bool ReadSource(geogrid_Source& source, const wchar_t* path);
  // Blocks a derived grid appends behind the grid part, with the header's directory and kind to
  // complete; the header is written again afterwards.
  virtual bool WriteExtraBlocks(HANDLE file, gd3def_FileHeader& header);

  char m_signature[16] = {};
  // North/east bounds of the perimeter; the elevation members hold the range of the stored
  // elevations of a derived grid (never narrowed).
  geo_nee m_maxExtent{-1e308, -1e308, -1e308};
  geo_nee m_minExtent{1e308, 1e308, 1e308};

private:
  bool ParseParameters(const std::uint8_t* block, const gd3def_FileHeader& header, std::vector<std::uint8_t>& records,
                       std::uint32_t& recordCount, std::uint32_t& lastCellUpdate, std::uint64_t fileSize);
  void ComputeAxes();
  // keepElevations: a rotation keeps the elevation range of the data.
  void ComputeExtentsAndPerimeter(bool keepElevations);
  void ComputeTables(bool resetIndices);
  void NarrowEntry(std::vector<TableEntry>& table, int index, int removed, bool alongRow);
  bool WriteGridPart(HANDLE file, gd3def_FileHeader& header, int chunkCapacity);

  std::uint64_t m_created = 0;
  double m_interval = GEO_UNSET;
  double m_scalarY = 1.0;
  double m_staggerX = 0.0;
  double m_orientation = GEO_UNSET;
  geo_nee m_origin{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  std::int32_t m_nCols = 0;
  std::int32_t m_nRows = 0;
  CGeoPolyLine m_perimeter;
  std::unique_ptr<qelv_util::Sparse2DArray> m_cells;
  std::uint32_t m_dataCount = 0;
  std::uint32_t m_lastCellUpdate = 0;
  std::int32_t m_recordSize = 0;
  std::int32_t m_fields[GD3_MAX_FIELDS];
  std::int32_t m_fieldCount = 0;
  double m_sinO = 0.0, m_cosO = 1.0;
  double m_axisSteps[4] = {0, 0, 0, 0};
  double m_centreOffsetEast = 0.0, m_centreOffsetNorth = 0.0;
  std::vector<TableEntry> m_rows;
  std::vector<TableEntry> m_cols;
  int m_modified = 0;
};
