// Sampling a TIN on regular grids.
#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"
#include "tessam/ProgressBar.h"

#include "morvath/Geo7PTrans.h"
#include "zentha/Geodesy.h"

#include <climits>
#include <cmath>

// Samples TIN elevations at regular steps, either along north and east into a grid cached in the
// object, or on a grid turned about a given origin into the caller's vector. Both walks go column
// by column in easting, northward within each, and drop nodes where the iterator returns
// GEO_UNSET. The step count here only sizes their progress bars.
int CGeoTIN::GridStepCount(double northSpan, double eastSpan, double spacing)
{
  if (!(spacing > 0.0) || !(northSpan >= 0.0) || !(eastSpan >= 0.0))
    return 0; // also an empty TIN, whose extents are inverted
  // Multiplied as doubles so that a huge grid reaches the clamp below instead of overflowing an
  // int; spans 10 and 7 at spacing 2 give 5 * 3 = 15.
  const double steps = std::trunc(northSpan / spacing) * std::trunc(eastSpan / spacing);
  if (!(steps > 0.0))
    return 0;
  return steps >= double(INT_MAX) ? INT_MAX : static_cast<int>(steps);
}

void CGeoTIN::BuildGrid(double spacing, CProgressCtrl* progress)
{
  AutoLock lock(*this);
  // The cached grid is kept while the spacing is exactly the same and nothing has asked for a
  // rebuild.
  if (!m_gridNeedsRebuilding && spacing == m_gridSpacing)
    return;
  m_gridPoints.clear();
  if (spacing < 0.001)
    return;
  m_gridSpacing = spacing;
  geo_SetBarRange(progress, 0,
                  GridStepCount(m_maxNorthing - m_minNorthing, m_maxEasting - m_minEasting, spacing));
  CGeoTINIterator iterator(this, 0.0);
  for (double e = m_minEasting; e <= m_maxEasting; e += spacing) {
    CGeoLine line(geo_nee{m_minNorthing, e, 0}, geo_nee{m_maxNorthing, e, 0});
    const double length = line.GridHDistance();
    for (double d = 0; d <= length; d += spacing) {
      CGeoPoint p;
      line.GridHorzPoint(d, p);
      const double z = iterator.Elevation(p);
      if (z != GEO_UNSET) {
        if (m_gridPoints.size() % 100 == 0)
          m_gridPoints.reserve(m_gridPoints.size() + 100);
        m_gridPoints.push_back(geo_nee{p.Northing(), p.Easting(), z});
      }
      geo_StepBar(progress);
    }
  }
  m_gridNeedsRebuilding = 0;
}

// Samples a transformed copy, so this TIN keeps its coordinates. Results are appended: points
// already in the vector stay.
void CGeoTIN::CalcPointsOnGrid(CGeoPoint& origin, double rotation, double spacing,
                               std::vector<geo_nee>& points, CProgressCtrl* progress)
{
  AutoLock lock(*this);
  if (!(spacing >= 0.001) || m_triangleCount == 0)
    return; // a step that small never ends the walk
  geo_nee o;
  origin.GetGrid(o);
  if (o.north == GEO_UNSET || o.east == GEO_UNSET)
    return;
  if (o.elev == GEO_UNSET)
    o.elev = 0.0;
  CGeoTIN copy;
  copy = *this;
  CGeo7PTrans transform(o, 0.0, 0.0, -rotation, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  copy.GridTransform(transform);
  geo_SetBarPos(progress, 0);
  geo_SetBarRange(
      progress, 0,
      GridStepCount(copy.MaxNorthing() - copy.MinNorthing(), copy.MaxEasting() - copy.MinEasting(), spacing));
  // Whole steps back from the origin keep it on the grid lines: origin 103, minimum 10 and spacing
  // 10 give 9 steps and a start at 13.
  const double i0 = std::trunc((o.north - copy.MinNorthing()) / spacing);
  const double j0 = std::trunc((o.east - copy.MinEasting()) / spacing);
  const double n0 = o.north - i0 * spacing;
  CGeoTINIterator iterator(&copy, 0.0);
  for (double e = o.east - j0 * spacing; e <= copy.MaxEasting(); e += spacing) {
    const geo_nee base{n0, e, 0.0};
    for (double d = 0;; d += spacing) {
      geo_nee p;
      geo_grid_follow(base, 0.0, d, 0.0, p);
      if (p.north > copy.MaxNorthing())
        break;
      CGeoPoint q(p);
      const double z = iterator.Elevation(q);
      if (z != GEO_UNSET) {
        p.elev = z;
        // Takes the sample, elevation included, back to the original coordinates.
        transform.Untransform(p);
        points.push_back(p);
      }
      geo_StepBar(progress);
    }
  }
}
