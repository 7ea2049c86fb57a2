/*
 * Adapts a terrain grid to the updater's interface by forwarding to m_grid, adding bounds checks,
 * unit conversion and optional output pointers. Positions of cells come from the grid's cell
 * tables or from its frame, and the two private-style helpers CentreOrCorner and
 * CentreOrFrameCorner decide which. Cell reads are checked against the grid's dimensions first,
 * while searches by coordinate are left to the grid.
 */
#include "nimbrel/GridUpdaterGrid.h"

#include "tessam/GeoZGrid.h"

#include <numbers>

namespace Nimbrel {

double guGeoZGrid::OriginX()
{
  return m_grid->OriginX();
}

double guGeoZGrid::OriginY()
{
  return m_grid->OriginY();
}

// Converts the grid's radians, so an orientation of pi / 2 is returned as 90.
double guGeoZGrid::OrientationDegrees()
{
  return m_grid->Orientation() * 180.0 / std::numbers::pi;
}

double guGeoZGrid::Orientation()
{
  return m_grid->Orientation();
}

// An exclusive bound, equal to DimensionX: with a limit of 10 the last column is 9.
int guGeoZGrid::ColumnLimit()
{
  return m_grid->DimensionX();
}

int guGeoZGrid::RowLimit()
{
  return m_grid->DimensionY();
}

int guGeoZGrid::DimensionX()
{
  return m_grid->DimensionX();
}

int guGeoZGrid::DimensionY()
{
  return m_grid->DimensionY();
}

double guGeoZGrid::Interval()
{
  return m_grid->Interval();
}

// On a grid of 10 columns and 5 rows, cell 9, 4 is inside, while 10, 4 and -1, 0 are not.
bool guGeoZGrid::Inside(int column, int row) const
{
  return column >= 0 && column < m_grid->DimensionX() && row >= 0 && row < m_grid->DimensionY();
}

// The grid's own cell tables answer for cells inside it; they hold no entry for a cell outside,
// whose corner (and centre, offset as cell 0, 0's) comes from the grid frame instead.
void guGeoZGrid::CentreOrCorner(int column, int row, bool centre, double& easting, double& northing)
{
  if (Inside(column, row)) {
    if (centre) {
      easting = m_grid->GridCellCentreEasting(column, row);
      northing = m_grid->GridCellCentreNorthing(column, row);
    } else {
      easting = m_grid->GridEasting(column, row);
      northing = m_grid->GridNorthing(column, row);
    }
    return;
  }
  m_grid->CalcCellOriginWorld(column, row, easting, northing);
  // The step from corner to centre is the same for every cell of a regular grid, so cell 0, 0
  // supplies it. If that cell has its corner at 100, 200 and its centre at 100.5, 200.5, an
  // outside corner at 95, 200 gives 95.5, 200.5. A grid without cells has no such step, and the
  // corner is returned.
  if (centre && Inside(0, 0)) {
    easting += m_grid->GridCellCentreEasting(0, 0) - m_grid->GridEasting(0, 0);
    northing += m_grid->GridCellCentreNorthing(0, 0) - m_grid->GridNorthing(0, 0);
  }
}

// The centre as CellPosition gives it, the corner from the grid frame.
void guGeoZGrid::CentreOrFrameCorner(int column, int row, bool centre, double& easting, double& northing)
{
  if (centre)
    CentreOrCorner(column, row, true, easting, northing);
  else
    m_grid->CalcCellOriginWorld(column, row, easting, northing);
}

double guGeoZGrid::CellEasting(int column, int row, bool centre)
{
  double east = 0.0, north = 0.0;
  CentreOrFrameCorner(column, row, centre, east, north);
  return east;
}

double guGeoZGrid::CellNorthing(int column, int row, bool centre)
{
  double east = 0.0, north = 0.0;
  CentreOrFrameCorner(column, row, centre, east, north);
  return north;
}

// Either pointer may be null when the caller wants one coordinate.
void guGeoZGrid::CellPosition(int column, int row, double* easting, double* northing, bool centre)
{
  double east = 0.0, north = 0.0;
  CentreOrCorner(column, row, centre, east, north);
  if (easting)
    *easting = east;
  if (northing)
    *northing = north;
}

int guGeoZGrid::ColumnAt(double easting, double northing)
{
  int column = 0, row = 0;
  m_grid->FindGridCell(easting, northing, column, row);
  return column;
}

int guGeoZGrid::RowAt(double easting, double northing)
{
  int column = 0, row = 0;
  m_grid->FindGridCell(easting, northing, column, row);
  return row;
}

// The outputs are written even when the result is false, so check the result before using them.
bool guGeoZGrid::FindCell(double easting, double northing, int* column, int* row)
{
  int c = 0, r = 0;
  const bool inside = m_grid->FindGridCell(easting, northing, c, r);
  if (column)
    *column = c;
  if (row)
    *row = r;
  return inside;
}

bool guGeoZGrid::GetCellData(int column, int row, float* elevation, float* elevationChange,
                             std::uint32_t* passCount, std::uint64_t* time, std::uint32_t* flags)
{
  if (!Inside(column, row)) {
    // The grid leaves the fields as they were for a cell beyond it; they read as an empty cell's.
    const float none = 3.4028235e38f;
    // The generic lambda serves the float, 32-bit and 64-bit fields alike and skips null pointers.
    const auto set = [](auto* field, auto value) {
      if (field)
        *field = value;
    };
    set(elevation, none);
    set(elevationChange, none);
    set(passCount, 0u);
    set(time, std::uint64_t{0});
    set(flags, 0u);
    return false;
  }
  // The grid takes its arguments in another order than this method. Flags and passCount have the
  // same pointer type, so swapping them would still compile.
  return m_grid->GetValue(column, row, elevation, flags, passCount, time, elevationChange);
}

bool guGeoZGrid::SetCellData(int column, int row, const float* elevation, const float* elevationChange,
                             const std::uint32_t* passCount, const std::uint64_t* time,
                             const std::uint32_t* flags)
{
  return m_grid->SetValue(column, row, elevation, flags, passCount, time, elevationChange);
}

} // namespace Nimbrel
