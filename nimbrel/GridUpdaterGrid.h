// guIGrid: the grid as the grid updater (guLumbrakr) sees it: its frame (origin, orientation,
// interval), its index ranges, cell positions and the reading and writing of one cell record.
// guGeoZGrid answers it over a sparse elevation grid of the geometry library that it does not own.
//
// The cell record's fields cross this interface in the order elevation, elevation change, pass
// count, time, flags; the elevation grid keeps them as elevation, flags, pass count, time,
// elevation change, and guGeoZGrid reorders them.
#pragma once

#include <cstdint>

class CGeoZGrid;

namespace Nimbrel {

class guIGrid {
public:
  virtual ~guIGrid() = default;

  // The grid frame: origin easting and northing, orientation (a bearing) in degrees and radians.
  virtual double OriginX() = 0;
  virtual double OriginY() = 0;
  virtual double OrientationDegrees() = 0;
  virtual double Orientation() = 0;
  // Valid columns are FirstColumn ... ColumnLimit - 1, valid rows FirstRow ... RowLimit - 1.
  virtual int FirstColumn() = 0;
  virtual int ColumnLimit() = 0;
  virtual int FirstRow() = 0;
  virtual int RowLimit() = 0;
  virtual int DimensionX() = 0;
  virtual int DimensionY() = 0;
  // The cell size in metres.
  virtual double Interval() = 0;
  // A cell's centre (centre true) or its origin corner (centre false).
  virtual double CellEasting(int column, int row, bool centre) = 0;
  virtual double CellNorthing(int column, int row, bool centre) = 0;
  virtual void CellPosition(int column, int row, double* easting, double* northing, bool centre) = 0;
  // The cell under a position, also for a position outside the grid.
  virtual int ColumnAt(double easting, double northing) = 0;
  virtual int RowAt(double easting, double northing) = 0;
  // False when the position lies outside the grid; the indexes are set either way.
  virtual bool FindCell(double easting, double northing, int* column, int* row) = 0;
  // One cell record; a null pointer skips that field. GetCellData is false for a cell outside
  // the grid or without data (elevation and change then read 3.4028235e38, the rest 0).
  virtual bool GetCellData(int column, int row, float* elevation, float* elevationChange,
                           std::uint32_t* passCount, std::uint64_t* time, std::uint32_t* flags) = 0;
  // Stores one cell record; a null pointer leaves that field to the grid's default.
  virtual bool SetCellData(int column, int row, const float* elevation, const float* elevationChange,
                           const std::uint32_t* passCount, const std::uint64_t* time,
                           const std::uint32_t* flags) = 0;
};

// guIGrid over a CGeoZGrid. The grid must outlive this object; its owner deletes both.
class guGeoZGrid : public guIGrid {
public:
  explicit guGeoZGrid(CGeoZGrid* grid) : m_grid(grid) {}

  CGeoZGrid* Grid() const { return m_grid; }

  double OriginX() override;
  double OriginY() override;
  double OrientationDegrees() override;
  double Orientation() override;
  int FirstColumn() override { return 0; }
  int ColumnLimit() override;
  int FirstRow() override { return 0; }
  int RowLimit() override;
  int DimensionX() override;
  int DimensionY() override;
  double Interval() override;
  double CellEasting(int column, int row, bool centre) override;
  double CellNorthing(int column, int row, bool centre) override;
  void CellPosition(int column, int row, double* easting, double* northing, bool centre) override;
  int ColumnAt(double easting, double northing) override;
  int RowAt(double easting, double northing) override;
  bool FindCell(double easting, double northing, int* column, int* row) override;
  bool GetCellData(int column, int row, float* elevation, float* elevationChange, std::uint32_t* passCount,
                   std::uint64_t* time, std::uint32_t* flags) override;
  bool SetCellData(int column, int row, const float* elevation, const float* elevationChange,
                   const std::uint32_t* passCount, const std::uint64_t* time,
                   const std::uint32_t* flags) override;

private:
  bool Inside(int column, int row) const;
  void CentreOrCorner(int column, int row, bool centre, double& easting, double& northing);
  void CentreOrFrameCorner(int column, int row, bool centre, double& easting, double& northing);

  CGeoZGrid* m_grid;
};

} // namespace Nimbrel
