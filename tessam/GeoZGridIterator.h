// Evaluates an elevation grid at arbitrary positions: the elevation at a point (bilinear inside a
// cell, the plane of the three present corners on the present half of a cell with one missing
// corner), the nearest grid node, the elevation with main and cross slope along an azimuth, and a
// vertical section along a line. Every elevation returned has the additional offset added. The
// evaluator holds no lock; each cell read takes the grid's lock.
//
// Grid coordinates are in units of the grid's X interval along both axes (scalar Y and stagger do
// not enter them), so the evaluator reads a grid of scalar Y 1 exactly.
#pragma once

#include <cstdint>

class CGeoZGrid;
class CGeoPoint;
class CGeoSection;

class CGeoZGridIterator {
public:
  CGeoZGridIterator() = default;
  CGeoZGridIterator(CGeoZGrid* grid, double additionalOffset);
  CGeoZGridIterator(const CGeoZGridIterator& other) = default;
  CGeoZGridIterator& operator=(const CGeoZGridIterator& other) = default;
  virtual ~CGeoZGridIterator() = default;

  void Set(CGeoZGrid* grid) { m_grid = grid; }
  CGeoZGrid* Grid() const { return m_grid; }
  void SetAdditionalOffset(double offset) { m_offset = offset; }
  double AdditionalOffset() const { return m_offset; }

  // GEO_UNSET outside the grid's perimeter or where the cell has no elevation.
  double Elevation(CGeoPoint& point);
  // The nearest grid node (a cell corner; a fraction of one half rounds up); 0 with column and
  // row untouched when the point lies outside the perimeter.
  int FindNearestGridPoint(CGeoPoint& point, int& column, int& row);
  // The surface point below or above position, with the slopes (radians) along the azimuth and
  // square to its right. The azimuth is a grid bearing; it is turned into the grid's own frame,
  // so rotated grids give the same slopes as unrotated ones.
  void Intersection(CGeoPoint& position, double azimuth, CGeoPoint& result, double& mainSlope,
                    double& crossSlope);
  // Samples the grid along the section's line, one sample per cell-centre line crossed.
  void Section(CGeoSection& section);

protected:
  // The interpolation at grid coordinates (gx, gy).
  double Elevation(double gx, double gy);

private:
  struct Cell;
  bool Locate(double gx, double gy, Cell& cell);

  CGeoZGrid* m_grid = nullptr;
  double m_offset = 0.0;
};
