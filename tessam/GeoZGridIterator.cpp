/*
 * Interpolates elevations between the centres of a grid's cells. A position is turned into grid
 * coordinates, Locate finds the four centres around it, and the height comes from all four corners
 * or from the triangle left when one is missing. GEO_UNSET marks a missing elevation throughout,
 * so it is tested before values are combined or offset. Section repeats that lookup along a line
 * and records the results as surface segments and gaps.
 */
#include "tessam/GeoZGridIterator.h"

#include "tessam/GeoLine.h"
#include "tessam/GeoSection.h"
#include "tessam/GeoZGrid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kSampleTag = 0x10000000;

// An exact comparison: it recognises the marker only while nothing has been added to it.
bool Unset(double v)
{
  return v == GEO_UNSET;
}

// The value in the triangle P, Q, R (Q along the first axis from P, R along the second) at
// fractions u, v; unset beyond the triangle's diagonal.
double TriangleValue(double p, double q, double r, double u, double v)
{
  // A second missing corner of a cell is caught here, since callers choose the triangle by the
  // first missing corner alone.
  if (Unset(p) || Unset(q) || Unset(r))
    return GEO_UNSET;
  // At v = 1 the division below would be by zero; only R itself lies there.
  if (v == 1.0)
    return u == 0.0 ? r : GEO_UNSET;
  if (u / (1.0 - v) > 1.0)
    return GEO_UNSET;
  // With P 10, Q 12, R 14, u 0.25 and v 0.5 this gives 10 + 0.5 + 2 = 12.5.
  return p + u * (q - p) + v * (r - p);
}

} // namespace

struct CGeoZGridIterator::Cell {
  int i, j;
  // x and y count from the first cell centre; fx and fy are the fractions, 0 to 1, within the
  // interval.
  double x, y, fx, fy;
  double a, b, c, d; // corners (i, j), (i+1, j), (i+1, j+1), (i, j+1)
};

CGeoZGridIterator::CGeoZGridIterator(CGeoZGrid* grid, double additionalOffset)
{
  Set(grid);
  SetAdditionalOffset(additionalOffset);
}

bool CGeoZGridIterator::Locate(double gx, double gy, Cell& cell)
{
  if (!m_grid || !std::isfinite(gx) || !std::isfinite(gy))
    return false;
  const int nCols = m_grid->NCols(), nRows = m_grid->NRows();
  // Elevations belong to cell centres, so centre (0, 0) lies at grid coordinates (0.5, 0.5). A gx
  // of 3.2 gives x 2.7, i 2 and fx 0.7.
  cell.x = gx - 0.5;
  cell.y = gy - 0.5;
  // Keeps the casts to int below within range.
  if (!(std::fabs(cell.x) < 2e9) || !(std::fabs(cell.y) < 2e9))
    return false;
  // Floored: a point between the grid's west or south edge and the first centres lies before the
  // first interval, as one beyond the last centres lies after the last.
  cell.i = static_cast<int>(std::floor(cell.x));
  cell.j = static_cast<int>(std::floor(cell.y));
  // A point on the last column or row of centres uses the last interval.
  if (cell.i == nCols - 1 && cell.x == cell.i)
    cell.i = nCols - 2;
  if (cell.j == nRows - 1 && cell.y == cell.j)
    cell.j = nRows - 2;
  // A grid of one column or row has no interval between centres and fails here.
  if (!(cell.i >= 0 && cell.i < nCols - 1 && cell.j >= 0 && cell.j < nRows - 1))
    return false;
  cell.a = m_grid->GridElevation(cell.i, cell.j);
  cell.b = m_grid->GridElevation(cell.i + 1, cell.j);
  cell.c = m_grid->GridElevation(cell.i + 1, cell.j + 1);
  cell.d = m_grid->GridElevation(cell.i, cell.j + 1);
  // On the last column i was stepped back, so fx is 1 there: x 9 of 10 columns gives i 8.
  cell.fx = cell.x - cell.i;
  cell.fy = cell.y - cell.j;
  return true;
}

double CGeoZGridIterator::Elevation(double gx, double gy)
{
  Cell k;
  if (!Locate(gx, gy, k))
    return GEO_UNSET;
  // With one corner missing, P is the corner opposite it, and u and v are measured from P towards
  // its two neighbours. With a missing, P is c and u is 1 - fx.
  double z;
  if (Unset(k.a))
    z = TriangleValue(k.c, k.d, k.b, (k.i + 1) - k.x, (k.j + 1) - k.y);
  else if (Unset(k.b))
    z = TriangleValue(k.d, k.c, k.a, k.x - k.i, (k.j + 1) - k.y);
  else if (Unset(k.c))
    z = TriangleValue(k.a, k.b, k.d, k.x - k.i, k.y - k.j);
  else if (Unset(k.d))
    z = TriangleValue(k.b, k.a, k.c, (k.i + 1) - k.x, k.y - k.j);
  else
    z = k.a + (k.b - k.a) * k.fx + (k.d - k.a) * k.fy + k.fx * k.fy * (k.a - k.b - k.d + k.c);
  // Adding the offset to an unset value would hide the marker from later tests.
  return Unset(z) ? GEO_UNSET : z + m_offset;
}

double CGeoZGridIterator::Elevation(CGeoPoint& point)
{
  // A point inside the perimeter but nearer than half an interval to the edge still comes back
  // unset, because Locate finds no centres around it.
  if (!m_grid || !m_grid->IsInside(point, 0.0))
    return GEO_UNSET;
  double gx, gy;
  m_grid->TransformToGrid(point.Easting(), point.Northing(), gx, gy);
  return Elevation(gx, gy);
}

int CGeoZGridIterator::FindNearestGridPoint(CGeoPoint& point, int& column, int& row)
{
  if (!m_grid)
    return 0;
  const int inside = m_grid->IsInside(point, 0.0);
  if (!inside)
    return 0;
  double gx, gy;
  m_grid->TransformToGrid(point.Easting(), point.Northing(), gx, gy);
  if (!(std::fabs(gx) < 2e9) || !(std::fabs(gy) < 2e9))
    return 0;
  // No half-cell shift here, unlike Locate: these are cell corners, not centres. A gx of 9.7 gives
  // 10, which in a grid of 10 columns is the outer edge and no cell index.
  column = static_cast<int>(gx);
  row = static_cast<int>(gy);
  if (gx - column >= 0.5)
    ++column;
  if (gy - row >= 0.5)
    ++row;
  return inside;
}

void CGeoZGridIterator::Intersection(CGeoPoint& position, double azimuth, CGeoPoint& result, double& mainSlope,
                                     double& crossSlope)
{
  const double north = position.Northing(), east = position.Easting(), elevation = position.Elevation();
  result = position;
  // From here on an early return leaves the result unset and both slopes untouched.
  result.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  if (Unset(north) || Unset(east) || Unset(elevation))
    return;
  if (!m_grid || !m_grid->IsInside(position, 0.0))
    return;
  double gx, gy;
  m_grid->TransformToGrid(east, north, gx, gy);
  Cell k;
  if (!Locate(gx, gy, k))
    return;
  // The differences run towards rising X and Y whichever corner is missing, using only edges of
  // the triangle present.
  double z, dx, dy; // elevation and change per interval along the grid's X and Y axes
  if (Unset(k.a)) {
    z = TriangleValue(k.c, k.d, k.b, (k.i + 1) - k.x, (k.j + 1) - k.y);
    dx = k.c - k.d;
    dy = k.c - k.b;
  } else if (Unset(k.b)) {
    z = TriangleValue(k.d, k.c, k.a, k.x - k.i, (k.j + 1) - k.y);
    dx = k.c - k.d;
    dy = k.d - k.a;
  } else if (Unset(k.c)) {
    z = TriangleValue(k.a, k.b, k.d, k.x - k.i, k.y - k.j);
    dx = k.b - k.a;
    dy = k.d - k.a;
  } else if (Unset(k.d)) {
    z = TriangleValue(k.b, k.a, k.c, (k.i + 1) - k.x, k.y - k.j);
    dx = k.b - k.a;
    dy = k.c - k.b;
  } else {
    z = k.a + (k.b - k.a) * k.fx + (k.d - k.a) * k.fy + k.fx * k.fy * (k.a - k.b - k.d + k.c);
    // Each slope blends the two opposite edges: at fy 0.25, dx takes 0.75 of edge a-b and 0.25 of
    // edge d-c.
    dx = (1 - k.fy) * (k.b - k.a) + k.fy * (k.c - k.d);
    dy = (1 - k.fx) * (k.d - k.a) + k.fx * (k.c - k.b);
  }
  if (Unset(z))
    return;
  result.SetGrid(north, east, z + m_offset);
  // From change per interval to change per unit of distance; the offset shifts the height only.
  dx /= m_grid->Interval();
  dy /= m_grid->Interval();
  // The gradients lie along the grid's own axes: measure the azimuth from the grid's Y axis.
  const double relative = azimuth - (std::isfinite(m_grid->Orientation()) ? m_grid->Orientation() : 0.0);
  const double s = std::sin(relative), c = std::cos(relative);
  // At a relative azimuth of 0 the main slope is that of dy and the cross slope that of dx; at a
  // quarter turn they are dx and -dy.
  mainSlope = std::atan(c * dy + s * dx);
  crossSlope = std::atan(c * dx - s * dy);
}

void CGeoZGridIterator::Section(CGeoSection& section)
{
  if (!m_grid)
    return;
  const geo_nee start = section.Start(), end = section.End();
  double sx, sy, ex, ey;
  m_grid->TransformToGrid(start.east, start.north, sx, sy);
  m_grid->TransformToGrid(end.east, end.north, ex, ey);
  const bool upX = ex >= sx, upY = ey >= sy;
  // A line along the grid's Y axis has no finite slope m, so it is stepped by Y alone.
  const bool vertical = std::fabs(ex - sx) < 0.0001;
  const double m = vertical ? 0.0 : (ey - sy) / (ex - sx);
  const double b = vertical ? 0.0 : sy - sx * m;
  const double lastX = m_grid->NCols() - 1, lastY = m_grid->NRows() - 1;
  auto next = [](double value, bool up, double last, double endCoordinate) {
    double k;
    if (up) {
      k = std::ceil(value) + 0.5;
      if (k < 0)
        k = 0;
      else if (k > last)
        k = endCoordinate;
      return std::min(k, endCoordinate);
    }
    k = std::floor(value) - 0.5;
    if (k > last)
      k = last;
    else if (k < 0)
      k = endCoordinate;
    return std::max(k, endCoordinate);
  };

  const double z0 = Elevation(sx, sy);
  section.Start().elev = z0;
  section.End().elev = GEO_UNSET;
  // Whether the last sample had an elevation; it decides between surface and gap below.
  bool inData = !Unset(z0);
  if (inData)
    section.AddSegment(0.0, z0, kSampleTag, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  CGeoLine line(start, end);
  const double length = line.GridHDistance();
  const double interval = m_grid->Interval();
  double x = sx, y = sy, station = 0.0, previous = -1.0;
  // Each step crosses a cell-centre line or reaches the end; the bound only guards rounding.
  const double steps = 2.0 * (std::fabs(ex - sx) + std::fabs(ey - sy)) + 16.0;
  for (double n = 0; length - 0.0001 > station && n < steps; ++n) {
    if (vertical) {
      y = next(y, upY, lastY, ey);
    } else {
      const double xn = next(x, upX, lastX, ex), yA = m * xn + b;
      const double yn = next(y, upY, lastY, ey), xB = m != 0.0 ? (yn - b) / m : HUGE_VAL;
      const double dA = (xn - x) * (xn - x) + (yA - y) * (yA - y);
      const double dB = (xB - x) * (xB - x) + (yn - y) * (yn - y);
      // Takes the nearer crossing unless it falls outside the centres; a line along X has no Y
      // crossing, so xB is infinite and A is taken.
      const bool takeA = dB > dA ? (0 <= yA && yA <= lastY) || !std::isfinite(xB) : !(0 <= xB && xB <= lastX);
      if (takeA) {
        x = xn;
        y = yA;
      } else {
        x = xB;
        y = yn;
      }
    }
    const double z = Elevation(x, y);
    station = std::sqrt((x - sx) * (x - sx) + (y - sy) * (y - sy)) * interval;
    // No progress since the last sample, so further steps would repeat it.
    if (!(station != previous))
      break;
    previous = station;
    if (!Unset(z)) {
      // The first sample after a hole is added as a gap, later ones as surface.
      section.AddSegment(station, z, kSampleTag, L"", inData ? geosect_OnSurface : geosect_Gap, GEO_UNSET, 0.0001,
                         false);
      inData = true;
    } else if (inData) {
      // Only the first unset sample of a hole is recorded.
      section.AddSegment(station, GEO_UNSET, kSampleTag, L"", geosect_Gap, GEO_UNSET, 0.0001, false);
      inData = false;
    }
  }
}
