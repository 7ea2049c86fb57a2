// Fixtures of the grid update's tests: an elevation grid of 1 m cells, its updater adapter, and
// records of a machine whose implement edge runs across easting.
#pragma once

#include "nimbrel/GridUpdaterGrid.h"
#include "nimbrel/Records.h"
#include "project/QJ3File.h"
#include "tessam/GeoZGrid.h"

#include <cstdint>
#include <memory>

namespace gridtest {

// The grid's frame: 20 x 20 cells of 1 m from (1000 E, 2000 N), not rotated.
constexpr double kOriginEast = 1000.0;
constexpr double kOriginNorth = 2000.0;
constexpr int kCells = 20;
// The grid's creation time (ms since 1970): the cells' times are kept relative to it.
constexpr std::uint64_t kCreated = 1714550400000ull;

inline CGeoZGrid* NewGrid()
{
  auto* grid = new CGeoZGrid();
  grid->SetGrid(kOriginEast, kOriginNorth, 0.0, 1.0, kCells, kCells);
  grid->RestoreTimes(kCreated, 0);
  return grid;
}

// Adds a new test grid to the project as its current grid; returns the grid (the project's).
inline CGeoZGrid* AddCurrentGrid(CQJ3File& project)
{
  CGeoZGrid* grid = NewGrid();
  project.AddGrid(grid, 0xFFFF, qjfile_Visible, 0, 0);
  project.SetCurrentGridIndex(static_cast<std::uint16_t>(project.NumberOfGrids() - 1));
  return grid;
}

// A grid and the updater's view of it.
struct TestGrid {
  std::unique_ptr<CGeoZGrid> grid{NewGrid()};
  Nimbrel::guGeoZGrid adapter{grid.get()};

  bool Has(int column, int row)
  {
    return grid->GetValue(column, row, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  float Elevation(int column, int row)
  {
    float z = 0;
    grid->GetValue(column, row, &z, nullptr, nullptr, nullptr, nullptr);
    return z;
  }
  std::uint32_t Passes(int column, int row)
  {
    std::uint32_t n = 0;
    grid->GetValue(column, row, nullptr, nullptr, &n, nullptr, nullptr);
    return n;
  }
  std::uint64_t Time(int column, int row)
  {
    std::uint64_t t = 0;
    grid->GetValue(column, row, nullptr, nullptr, nullptr, &t, nullptr);
    return t;
  }
};

// A record with the implement's tips at the given positions (easting, northing, elevation).
inline Nimbrel::cQueryResult TipsRecord(std::uint64_t time, Nimbrel::cCoordinate left,
                                        Nimbrel::cCoordinate right, std::uint32_t veskFlags = 0,
                                        std::uint32_t logFlags = 0)
{
  Nimbrel::cQueryResult r;
  r.time = static_cast<std::int64_t>(time);
  r.veskFlags = veskFlags;
  r.logFlags = logFlags;
  r.pointsOfInterest = {{L"Blade", L"Implement Left"}, {L"Blade", L"Implement Right"}};
  r.coordinates = {left, right};
  r.primaryIndex = -1;
  return r;
}

// The edge from easting kOriginEast + e0 to + e0 + 4 at northing kOriginNorth + n, elevation z.
inline Nimbrel::cQueryResult EdgeAt(std::uint64_t time, double n, double z, double e0 = 5.0,
                                    std::uint32_t veskFlags = 0, std::uint32_t logFlags = 0)
{
  return TipsRecord(time, {kOriginEast + e0, kOriginNorth + n, z},
                    {kOriginEast + e0 + 4.0, kOriginNorth + n, z}, veskFlags, logFlags);
}

// A record with only its primary point, at `point`.
inline Nimbrel::cQueryResult PrimaryRecord(std::uint64_t time, Nimbrel::cCoordinate point)
{
  Nimbrel::cQueryResult r;
  r.time = static_cast<std::int64_t>(time);
  r.pointsOfInterest = {{L"", L"Machine Reference"}};
  r.coordinates = {point};
  r.primaryIndex = 0;
  return r;
}

} // namespace gridtest
