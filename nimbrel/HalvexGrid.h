// HalvexGrid: an elevation grid handed across the library's interface in plain types, so that
// callers need none of the geometry library's headers. It owns one sparse elevation grid from
// construction to destruction; cells that never received data take no memory. The grid query
// hands its as-built grid over in one.
//
// Cell data, in the order of the cell operations' arguments: elevation (float; an empty cell
// reads 3.4028235e38), flags, pass count, time (milliseconds since 1970 UTC, kept at 10 ms),
// elevation change (float; empty 3.4028235e38). Cell indexes are 16-bit. A copy is deep. One
// thread at a time uses an object (the grid locks its own cell store).
#pragma once

#include "platform/base/String.h"

#include <cstdint>
#include <memory>

class CGeoZGrid;

namespace Nimbrel {

class HalvexGrid {
public:
  HalvexGrid();
  HalvexGrid(double originX, double originY, double orientation, double interval, unsigned short dimensionX,
             unsigned short dimensionY);
  HalvexGrid(const HalvexGrid& other);
  HalvexGrid& operator=(const HalvexGrid& other);
  ~HalvexGrid();

  // Resets and sizes the grid (Y scale 1, no stagger); origin easting and northing, orientation
  // in radians, cell size, columns and rows.
  bool SetGrid(double originX, double originY, double orientation, double interval, unsigned short dimensionX,
               unsigned short dimensionY);
  // Stores a cell; a null pointer gives the grid's default for that field.
  bool SetCellData(unsigned short column, unsigned short row, const float* elevation, const unsigned* flags,
                   const unsigned* passCount, const std::uint64_t* time, const float* elevationChange);
  // True when the cell holds data; else false with the empty-cell values. Null pointers are skipped.
  bool GetCellData(unsigned short column, unsigned short row, float* elevation, unsigned* flags,
                   unsigned* passCount, std::uint64_t* time, float* elevationChange);
  // The cell's elevation, the unset value 2e-308 for a cell without one.
  double GetCellElevation(unsigned short column, unsigned short row);
  double MinElevation();
  double MaxElevation();
  double OriginX();
  double OriginY();
  double Orientation();
  double Interval();
  // The column and row counts, cut to 16 bits.
  unsigned short DimensionX();
  unsigned short DimensionY();
  void SetName(const wchar_t* name);
  // The grid's own name string.
  const CString& Name();
  // The GD3 file.
  bool Write(const wchar_t* path);
  bool Read(const wchar_t* path);
  // Removes every cell's data; the grid keeps its size.
  void Reset();

  // The grid, for the library's queries (null only when its allocation failed); it stays this
  // object's.
  CGeoZGrid* Grid() const { return m_grid.get(); }
  // Takes another grid in place of the held one, which is deleted (null is refused).
  void ReplaceGrid(std::unique_ptr<CGeoZGrid> grid);

private:
  std::unique_ptr<CGeoZGrid> m_grid;
};

} // namespace Nimbrel
