// The elevation grid: a grid whose cells carry one 20-byte record each (elevation, flags, an
// integer value, an update time and a second real value), with the colouring settings the views
// draw it with, two extra GD3 blocks (10: base value and colour offset and interval; 12: the
// four values of a type-7 grid), merging and volume comparison.
#pragma once

#include "tessam/GeoGrid.h"

#include <cstdint>
#include <vector>

// The result of comparing two elevation grids (filled by CGeoZGrid::CalcVolumeDifferences).
struct CGeoSurfaceComparison {
  std::uint16_t firstSurfaceId = 0xFFFF;
  std::uint16_t secondSurfaceId = 0xFFFF;
  double comparedArea = 0.0;
  double areaBelow = 0.0;   // where the second grid lies above the first
  double areaAbove = 0.0;   // where the second grid lies below the first
  double volumeBelow = 0.0;
  double volumeAbove = 0.0; // multiplied by the comparison factor
  double netVolume = 0.0;   // volume above minus volume below
};

// What an elevation grid shows (the library tests only type 7).
enum geogrid_GridType : std::int32_t {
  geogrid_MultiColorDifferences = 0,
  geogrid_TriColorDifferences = 1,
  geogrid_NumberOfPasses = 2,
  geogrid_PreviousPassHeightDiff = 3,
  geogrid_DozerProductivity = 4,
  geogrid_MultiColorElevations = 6,
  geogrid_Type7 = 7,
};

// Which record wins where both merged grids have one.
enum geogrid_MergeType : std::int32_t {
  geogrid_MergeLatest = 0,
  geogrid_MergeHighest = 1,
  geogrid_MergeLowest = 2,
};

// One cell record as its fields.
struct geozgrid_Record {
  float elevation;
  std::uint32_t flags;
  std::uint32_t value;
  std::uint32_t updateTime; // hundredths of a second after the grid's created time
  float attribute;
};
inline constexpr int GEOZGRID_RECORD_SIZE = 20;
void geozgrid_EncodeRecord(const geozgrid_Record& record, std::uint8_t* bytes);
geozgrid_Record geozgrid_DecodeRecord(const std::uint8_t* bytes);

// Name (at most 32 characters) and description (at most 64) from a GD3 file's header.
bool geozgrid_GetInternalName(const wchar_t* path, CString& name, CString& description);

class CGeoZGrid : public CGeoGrid {
public:
  static constexpr int kColorListSize = 13;
  static constexpr int kBandColors = 11;
  static constexpr int kUserAreaSize = 126;

  CGeoZGrid();
  // A full copy, type and every colouring value included.
  CGeoZGrid(const CGeoZGrid& other);
  CGeoZGrid& operator=(const CGeoZGrid& other);
  ~CGeoZGrid() override;

  // --- Surface ---
  void Reset() override;
  bool IsAUsefulSurface() override;
  bool Write(const wchar_t* path, int chunkCapacity = GD3_CHUNK_ITEMS) override;
  bool SetData(int column, int row, const void* record) override;

  // --- Cells ---
  bool SetGrid(double originEast, double originNorth, double orientation, double interval, std::int32_t nCols,
               std::int32_t nRows, double scalarY = 1.0, double staggerX = 0.0);
  bool GetValue(int column, int row, float* elevation, std::uint32_t* flags, std::uint32_t* value,
                std::uint64_t* updateTime, float* attribute);
  bool SetValue(int column, int row, const float* elevation, const std::uint32_t* flags,
                const std::uint32_t* value, const std::uint64_t* updateTime, const float* attribute);
  double GridElevation(int column, int row);
  geo_nee GridCellCentreNEZ(int column, int row);
  std::uint64_t GridCellUpdateTime(int column, int row);
  std::uint32_t GridFlags(int column, int row);
  double MinElevation() const;
  double MaxElevation() const;
  void SetType(geogrid_GridType type) { m_type = type; }
  geogrid_GridType GetType() const { return m_type; }

  // --- Colouring (stored, copied, saved where the file has room; drawn by the views) ---
  double BaseValue() const { return m_baseValue; }
  void SetBaseValue(double v) { m_baseValue = v; }
  double ColorInterval() const { return m_colorInterval; }
  void SetColorInterval(double v) { m_colorInterval = v; }
  double ColorOffset() const { return m_colorOffset; }
  void SetColorOffset(double v) { m_colorOffset = v; }
  const double* Type7Values() const { return m_type7; }
  void SetType7Value(int i, double v) { m_type7[i] = v; }
  std::vector<std::uint32_t>& PassColors() { return m_passColors; }
  std::vector<std::uint32_t>& PassDifferenceColors() { return m_passDifferenceColors; }
  std::vector<std::uint32_t>& CutFillColors() { return m_cutFillColors; }
  double FirstTolerance() const { return m_firstTolerance; }
  double SecondTolerance() const { return m_secondTolerance; }
  void SetTolerances(double first, double second)
  {
    m_firstTolerance = first;
    m_secondTolerance = second;
  }
  std::uint32_t* BandColors() { return m_bandColors; }
  std::uint8_t* UserArea() { return m_userArea; }
  std::uint8_t& UserByte() { return m_userByte; }

  // --- Combination ---
  void Merge(CGeoZGrid* other, geogrid_MergeType type, ProgressCallback progress, void* context);
  void Merge(const std::vector<CGeoZGrid*>& grids, geogrid_MergeType type, ProgressCallback progress, void* context);
  bool CalcVolumeDifferences(CGeoZGrid* other, CGeoSurfaceComparison& comparison, double factor,
                             ProgressCallback progress, void* context);

protected:
  void ResetColoring();
  bool ReadSource(geogrid_Source& source, const wchar_t* path) override;
  bool WriteExtraBlocks(HANDLE file, gd3def_FileHeader& header) override;

private:
  void CopyColoring(const CGeoZGrid& other);

  double m_baseValue = 0.0;
  double m_colorInterval = 1.0;
  double m_colorOffset = 0.0;
  double m_type7[4] = {0.0, 0.0, GEO_UNSET, GEO_UNSET};
  std::vector<std::uint32_t> m_passColors;
  std::vector<std::uint32_t> m_passDifferenceColors;
  std::vector<std::uint32_t> m_cutFillColors;
  double m_firstTolerance = 0.06096;
  double m_secondTolerance = 0.01524;
  std::uint32_t m_bandColors[kBandColors] = {};
  std::uint8_t m_userArea[kUserAreaSize] = {};
  std::uint8_t m_userByte = 0;
  geogrid_GridType m_type = geogrid_TriColorDifferences;
};
