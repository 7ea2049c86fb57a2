// Operations on a defined grid: coordinate conversion, cell and node searches, selection,
// trimming, fringes, cells along a polyline, comparison, rotation and transformation.
#include "tessam/GeoGrid.h"

#include "morvath/Geo7PTrans.h"
#include "zentha/Geodesy.h"
#include "zentha/Sparse2DArray.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

// A grid coordinate as an index; values beyond the int range (or not finite) become the range's
// ends, which lie outside any grid.
int ToIndex(double v)
{
  // NaN is the one value that differs from itself. It is caught first because it fails both range
  // tests below, and casting it to int, like casting a value outside the int range, is undefined.
  if (!(v == v))
    return INT_MIN;
  if (v >= 2147483647.0)
    return INT_MAX;
  if (v <= -2147483648.0)
    return INT_MIN;
  return static_cast<int>(v);
}

// Turns GEO_UNSET, the callers' marker for no value, into FLT_MAX, the marker the table entries
// hold and the getters below test for.
float ToFringe(double v)
{
  return v == GEO_UNSET ? FLT_MAX : static_cast<float>(v);
}

} // namespace

// Takes the offset from the origin, turns it by the orientation and divides by the interval, so x
// counts columns and y counts rows. Unrotated, with origin east 1000 and interval 10, east 1025
// gives x = 2.5. m_cosO and m_sinO must match m_orientation, so code that changes the angle has to
// refresh them before converting.
void CGeoGrid::TransformToGrid(double east, double north, double& x, double& y) const
{
  const double dE = east - m_origin.east;
  const double dN = north - m_origin.north;
  if (std::fabs(m_orientation) > 1e-9) {
    x = (dE * m_cosO - dN * m_sinO) / m_interval;
    y = (dN * m_cosO + dE * m_sinO) / m_interval;
  } else {
    x = dE / m_interval;
    y = dN / m_interval;
  }
}

// Inverse of TransformToGrid: scales, turns the opposite way, then adds the origin. Keep the 1e-9
// threshold the same in both, so that a point converted there and back goes through matching
// branches.
void CGeoGrid::TransformFromGrid(double x, double y, double& east, double& north) const
{
  const double d = m_interval * x;
  const double e = m_interval * y;
  if (std::fabs(m_orientation) > 1e-9) {
    east = m_origin.east + d * m_cosO + e * m_sinO;
    north = m_origin.north + e * m_cosO - d * m_sinO;
  } else {
    east = m_origin.east + d;
    north = m_origin.north + e;
  }
}

// Finds the cell that contains the point. The indices are written even when the result is false,
// and Select depends on that for corners outside the grid.
bool CGeoGrid::FindGridCell(double east, double north, int& column, int& row) const
{
  double x, y;
  TransformToGrid(east, north, x, y);
  // Rounding down, not towards zero, keeps a point just left of the grid out of column 0: x = -0.3
  // becomes -1.
  column = ToIndex(std::floor(x));
  row = ToIndex(std::floor(y));
  return column >= 0 && column < m_nCols && row >= 0 && row < m_nRows;
}

// Finds the closest node instead of the containing cell: truncates, then moves one step if the
// remainder exceeds one half. So 2.7 becomes 3, 2.5 stays 2 and -0.7 becomes -1.
bool CGeoGrid::FindNearestGridPoint(double east, double north, int& column, int& row) const
{
  double x, y;
  TransformToGrid(east, north, x, y);
  column = ToIndex(x);
  row = ToIndex(y);
  // A fraction of exactly one half keeps the truncated value.
  if (x - column > 0.5)
    ++column;
  else if (column - x > 0.5)
    --column;
  if (y - row > 0.5)
    ++row;
  else if (row - y > 0.5)
    --row;
  return column >= 0 && column < m_nCols && row >= 0 && row < m_nRows;
}

// Returns the nearest node both as indices and as ground coordinates. The in-grid result of the
// search is not passed on, so the node may lie outside the grid.
void CGeoGrid::FindNearestGridPoint2(const geo_nee& point, double& east, double& north, double& column,
                                     double& row) const
{
  int c = 0, r = 0;
  FindNearestGridPoint(point.east, point.north, c, r);
  column = c;
  row = r;
  TransformFromGrid(column, row, east, north);
}

void CGeoGrid::Select(double east1, double north1, double east2, double north2)
{
  if (!m_cells)
    return;
  // All four corners are needed because the rectangle follows the ground axes: on a rotated grid
  // the lowest or highest column can come from any of them. The selection is the index box around
  // the turned rectangle, and the two points may be given in any order.
  const double corners[4][2] = {{east1, north2}, {east2, north2}, {east1, north1}, {east2, north1}};
  int lo[2] = {INT_MAX, INT_MAX}, hi[2] = {INT_MIN, INT_MIN};
  for (const auto& p : corners) {
    int c, r;
    FindGridCell(p[0], p[1], c, r);
    lo[0] = std::min(lo[0], c);
    lo[1] = std::min(lo[1], r);
    hi[0] = std::max(hi[0], c);
    hi[1] = std::max(hi[1], r);
  }
  m_cells->Select(lo, hi);
}

// Removes the cells whose centre lies on the unwanted side of the polygon. Only the centre counts,
// so a cell cut by the boundary is kept or removed whole.
void CGeoGrid::TrimToPolygon(CGeoPolyLine& polygon, bool keepInside, ProgressCallback progress, void* context)
{
  if (progress)
    progress(context, 0.0);
  std::uint32_t examined = 0;
  for (int r = 0; r < m_nRows; ++r) {
    // A last index of -1 marks a row without data.
    if (m_rows[static_cast<std::size_t>(r)].last == -1)
      continue;
    for (int c = m_rows[static_cast<std::size_t>(r)].first; c <= m_rows[static_cast<std::size_t>(r)].last; ++c) {
      // The span from first to last can contain empty cells.
      if (!Data(c, r))
        continue;
      if (progress && m_dataCount)
        progress(context, 100.0 * examined / m_dataCount);
      ++examined;
      // CGeoPoint takes the northing before the easting.
      CGeoPoint centre(GridCellCentreNorthing(c, r), GridCellCentreEasting(c, r), 0.0);
      const bool inside = polygon.IsInside(centre, 0.0) != 0;
      if (inside != keepInside)
        SetData(c, r, nullptr);
    }
  }
  if (progress)
    progress(context, 100.0);
}

// Stores the perimeter in grid units, with row as north and column as east, because CalcFringes
// compares it directly with row and column indices. The elevation is carried over unscaled and
// serves there as the attribute. Fewer than three points return 0 and leave the present perimeter
// as it was.
int CGeoGrid::SetPerimeter(const geo_nee* points, int count)
{
  if (!points || count < 3)
    return 0;
  std::vector<geo_nee> converted(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    double x, y;
    TransformToGrid(points[i].east, points[i].north, x, y);
    converted[static_cast<std::size_t>(i)] = geo_nee{y, x, points[i].elev};
  }
  m_perimeter.Reset();
  m_perimeter.Set(converted.data(), count, 1);
  return 1;
}

// For each row and column, looks outward from the first and last entry for the perimeter and
// stores the distance to it, in ground units. Without a closed perimeter it returns 0 and keeps
// the old fringes.
int CGeoGrid::CalcFringes(bool attributes)
{
  if (!m_perimeter.IsClosed())
    return 0;
  const int n = m_perimeter.GetCount();
  std::vector<geo_nee> pts(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    m_perimeter[i].GetGrid(pts[static_cast<std::size_t>(i)]);
  const double half = std::numbers::pi / 2;

  // pass: 0 row first, 1 row last, 2 column first, 3 column last.
  auto run = [&](int pass, TableEntry& entry, int index) {
    float& distance = pass == 0 || pass == 2 ? entry.firstFringeDistance : entry.lastFringeDistance;
    float& attribute = pass == 0 || pass == 2 ? entry.firstFringeAttribute : entry.lastFringeAttribute;
    // Reset first, so that an entry for which no edge qualifies ends up marked as having no
    // fringe.
    distance = FLT_MAX;
    attribute = FLT_MAX;
    const bool rows = pass < 2;
    const double start = pass == 0 || pass == 2 ? entry.first : entry.last;
    const geo_nee from = rows ? geo_nee{double(index), start, 0} : geo_nee{start, double(index), 0};
    // Bearings run clockwise from north, so the four passes look west, east, south and north.
    const double bearing = pass == 0 ? -half : pass == 1 ? half : pass == 2 ? std::numbers::pi : 0.0;
    for (int i = 0; i < n; ++i) {
      const geo_nee& a = pts[static_cast<std::size_t>(i)];
      // The modulo joins the last point back to the first.
      const geo_nee& b = pts[static_cast<std::size_t>((i + 1) % n)];
      const double lo = rows ? std::min(a.north, b.north) : std::min(a.east, b.east);
      const double hi = rows ? std::max(a.north, b.north) : std::max(a.east, b.east);
      // Skips edges that do not span this row or column. Both ends are included, so a vertex lying
      // exactly on the index is not missed.
      if (!(index >= lo && index <= hi))
        continue;
      geo_nee crossing;
      if (!geo_grid_bb_intersect(from, a, bearing, geo_grid_bearing(a, b), crossing))
        continue;
      double difference;
      // Each difference is positive when the perimeter lies outward of the entry.
      switch (pass) {
      case 0: difference = start - crossing.east; break;
      case 1: difference = crossing.east - start; break;
      case 2: difference = start - crossing.north; break;
      default: difference = crossing.north - start; break;
      }
      // Accepts a crossing less than one interval away on either side, so a fringe can be
      // negative. With interval 10, first column 3 and a crossing at 2.4, the difference is 0.6
      // and the distance 6.
      if (!(std::fabs(difference) < 1.0))
        continue;
      distance = static_cast<float>(difference * m_interval);
      if (attributes) {
        const double edge = geo_horz_distSq(a, b);
        // The root of the ratio of squared lengths is the fraction of the edge covered. A crossing
        // a quarter of the way from elevation 10 to 20 gives 12.5. An edge without length uses the
        // elevation of its first point.
        const double t = edge > 0 ? std::sqrt(geo_horz_distSq(a, crossing) / edge) : 0.0;
        attribute = static_cast<float>(a.elev + t * (b.elev - a.elev));
      }
      // The first edge that qualifies in perimeter order wins, not the nearest.
      break;
    }
  };
  for (int r = 0; r < m_nRows; ++r) {
    run(0, m_rows[static_cast<std::size_t>(r)], r);
    run(1, m_rows[static_cast<std::size_t>(r)], r);
  }
  for (int c = 0; c < m_nCols; ++c) {
    run(2, m_cols[static_cast<std::size_t>(c)], c);
    run(3, m_cols[static_cast<std::size_t>(c)], c);
  }
  return 1;
}

void CGeoGrid::ResetFringes()
{
  for (auto* table : {&m_rows, &m_cols})
    for (TableEntry& e : *table)
      e.firstFringeDistance = e.lastFringeDistance = e.firstFringeAttribute = e.lastFringeAttribute = FLT_MAX;
}

namespace {

// Distances are reported as a pair: if either end is missing, both come back as GEO_UNSET with
// result 0.
int GetDistances(const std::vector<CGeoGrid::TableEntry>& table, int i, double& first, double& last)
{
  if (i < 0 || std::size_t(i) >= table.size()) {
    first = last = GEO_UNSET;
    return 0;
  }
  const CGeoGrid::TableEntry& e = table[static_cast<std::size_t>(i)];
  if (e.firstFringeDistance == FLT_MAX || e.lastFringeDistance == FLT_MAX) {
    first = last = GEO_UNSET;
    return 0;
  }
  first = e.firstFringeDistance;
  last = e.lastFringeDistance;
  return 1;
}

// Unlike GetDistances, this leaves the outputs untouched for a bad index and passes FLT_MAX
// through for a missing value, so callers must check the result before using them.
int GetAttributes(const std::vector<CGeoGrid::TableEntry>& table, int i, double& first, double& last)
{
  if (i < 0 || std::size_t(i) >= table.size())
    return 0;
  const CGeoGrid::TableEntry& e = table[static_cast<std::size_t>(i)];
  first = e.firstFringeAttribute;
  last = e.lastFringeAttribute;
  return e.firstFringeAttribute != FLT_MAX && e.lastFringeAttribute != FLT_MAX ? 1 : 0;
}

// Stores each end on its own. A first distance of 2.5 with an unset last is kept, yet GetDistances
// then reports neither.
int SetPair(std::vector<CGeoGrid::TableEntry>& table, int i, double first, double last, bool distances)
{
  if (i < 0 || std::size_t(i) >= table.size())
    return 0;
  CGeoGrid::TableEntry& e = table[static_cast<std::size_t>(i)];
  (distances ? e.firstFringeDistance : e.firstFringeAttribute) = ToFringe(first);
  (distances ? e.lastFringeDistance : e.lastFringeAttribute) = ToFringe(last);
  return 1;
}

} // namespace

int CGeoGrid::GetRowFringeDistances(int row, double& first, double& last) const
{
  return GetDistances(m_rows, row, first, last);
}
int CGeoGrid::GetColFringeDistances(int column, double& first, double& last) const
{
  return GetDistances(m_cols, column, first, last);
}
int CGeoGrid::GetRowFringeAttributes(int row, double& first, double& last) const
{
  return GetAttributes(m_rows, row, first, last);
}
int CGeoGrid::GetColFringeAttributes(int column, double& first, double& last) const
{
  return GetAttributes(m_cols, column, first, last);
}
int CGeoGrid::SetRowFringeDistances(int row, double first, double last)
{
  return SetPair(m_rows, row, first, last, true);
}
int CGeoGrid::SetColFringeDistances(int column, double first, double last)
{
  return SetPair(m_cols, column, first, last, true);
}
int CGeoGrid::SetRowFringeAttributes(int row, double first, double last)
{
  return SetPair(m_rows, row, first, last, false);
}
int CGeoGrid::SetColFringeAttributes(int column, double first, double last)
{
  return SetPair(m_cols, column, first, last, false);
}

void CGeoGrid::FindGridCellsOnPolyline(CGeoPolyLine& polyline, CGeoGridCellReferences& cells)
{
  // The walk advances by half an interval: an undefined grid (no positive interval) would never
  // advance.
  if (!m_cells || !(m_interval > 0) || !std::isfinite(m_interval))
    return;
  const double length = polyline.Length();
  if (!std::isfinite(length))
    return;
  // Half an interval per step keeps the samples closer together than the nodes. With interval 10
  // and length 12, the samples fall at 5, 10 and 12.
  const double step = m_interval / 2;
  double s = step;
  while (true) {
    // Capping at the length puts a sample on the end of the polyline and lets the test below end
    // the loop.
    s = std::min(s, length);
    CGeoPoint p;
    polyline.GridHorzPoint(s, p);
    int c, r;
    if (p.Ok2DGrid() && FindNearestGridPoint(p.Easting(), p.Northing(), c, r))
      cells.Insert(CGeoGridCellReference(c, r));
    if (std::fabs(s - length) < 0.001)
      break;
    s += step;
  }
}

// True when equal column and row indices mean the same ground position in both grids. Position and
// angle have a tolerance, while the counts and m_interval must match exactly.
bool CGeoGrid::IsComparable(CGeoGrid* other)
{
  if (!other)
    return false;
  // Answered before locking, so PairLock is not given the same grid twice.
  if (other == this)
    return true;
  PairLock both(*this, *other);
  return geo_dist_equal(m_origin.east, other->m_origin.east) && geo_dist_equal(m_origin.north, other->m_origin.north) &&
         geo_grid_divergence(m_orientation, other->m_orientation) < 0.00001 && m_nCols == other->m_nCols &&
         m_nRows == other->m_nRows && m_interval == other->m_interval &&
         geo_dist_equal(IntervalY(), other->IntervalY());
}

// Turns the whole grid clockwise about the coordinate origin, not about its own corner. A quarter
// turn takes an origin at east 0, north 100 to east 100, north 0.
void CGeoGrid::Rotate(double angle)
{
  AutoLock lock(*this);
  if (!m_cells)
    return;
  m_orientation += angle;
  // Both old coordinates are copied because each new one needs both.
  const double e = m_origin.east, n = m_origin.north;
  m_origin.east = std::sin(angle) * n + std::cos(angle) * e;
  m_origin.north = std::cos(angle) * n - std::sin(angle) * e;
  // The axes come first, since the later steps should work from the new angle.
  ComputeAxes();
  ComputeExtentsAndPerimeter(true);
  ComputeTables(false);
  m_modified = 1;
}

void CGeoGrid::GridTransform(CGeo7PTrans& transformation)
{
  AutoLock lock(*this);
  if (!m_cells)
    return;
  m_orientation += transformation.RotZ();
  transformation.Transform(m_origin);
  ComputeAxes();
  // Starts with the limits inverted, so a grid whose perimeter has no points ends with minimum
  // above maximum. The elevation limits are kept.
  m_maxExtent = geo_nee{-1e308, -1e308, m_maxExtent.elev};
  m_minExtent = geo_nee{1e308, 1e308, m_minExtent.elev};
  m_perimeter.GridTransform(transformation);
  if (m_perimeter.GetCount() > 0) {
    m_maxExtent.north = m_perimeter.MaxNorthing();
    m_maxExtent.east = m_perimeter.MaxEasting();
    m_minExtent.north = m_perimeter.MinNorthing();
    m_minExtent.east = m_perimeter.MinEasting();
  }
  ComputeTables(false);
  m_modified = 1;
}
