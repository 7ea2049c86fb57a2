// The host's area filter: a result is kept when its primary coordinate lies inside one of the
// chosen closed areas (closed polylines or TIN outlines of the project, as AreaPolygon).
#pragma once

#include "nimqext/QueryObject.h"

#include <vector>

namespace nimq_ext {

// Whether (easting, northing) lies inside the polygon (even-odd rule; the closing edge from the
// last vertex back to the first is implied). A polygon of fewer than three vertices holds no
// point.
bool InsideArea(const AreaPolygon& area, double easting, double northing);

// True when the result is filtered away: it has no primary coordinate (none, or one the machine
// model could not compute), or that coordinate lies in none of the areas. No area at all keeps nothing.
bool FilteredByPolyLines(const std::vector<AreaPolygon>& areas, const Nimbrel::cQueryResult& result);

} // namespace nimq_ext
