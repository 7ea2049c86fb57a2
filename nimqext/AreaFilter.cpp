#include "nimqext/AreaFilter.h"

#include <cmath>

namespace nimq_ext {

namespace {

// The machine model's value for a coordinate it could not compute.
constexpr double kUnsetCoordinate = 2e-308;

} // namespace

bool InsideArea(const AreaPolygon& area, double easting, double northing)
{
  const std::vector<Nimbrel::cCoordinate>& v = area.vertices;
  if (v.size() < 3 || !std::isfinite(easting) || !std::isfinite(northing))
    return false;
  bool inside = false;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const double ei = v[i].easting, ni = v[i].northing;
    const double ej = v[j].easting, nj = v[j].northing;
    // The edge crosses the horizontal line through the point (half-open in northing, so a
    // vertex on the line is counted once), and the crossing lies east of the point.
    if ((ni > northing) != (nj > northing)) {
      const double crossing = ei + (northing - ni) * (ej - ei) / (nj - ni);
      if (easting < crossing)
        inside = !inside;
    }
  }
  return inside;
}

bool FilteredByPolyLines(const std::vector<AreaPolygon>& areas, const Nimbrel::cQueryResult& result)
{
  if (result.primaryIndex < 0 || static_cast<std::size_t>(result.primaryIndex) >= result.coordinates.size())
    return true;
  const Nimbrel::cCoordinate& c = result.coordinates[static_cast<std::size_t>(result.primaryIndex)];
  if (c.easting == kUnsetCoordinate || c.northing == kUnsetCoordinate)
    return true;
  for (const AreaPolygon& area : areas)
    if (InsideArea(area, c.easting, c.northing))
      return false;
  return true;
}

} // namespace nimq_ext
