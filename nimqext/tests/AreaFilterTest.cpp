// The area filter: points inside and outside closed areas of several shapes, and which results
// it removes.
#include "nimqext/AreaFilter.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using nimq_ext::AreaPolygon;

TEST(AreaFilter, PointsInsideAndOutsideAreas)
{
  // The first corner is not repeated at the end: the edge from the last corner back to the first
  // is implied.
  const AreaPolygon square{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}};
  // A "U": the notch between its arms (4..6 east, above 5 north) is outside.
  const AreaPolygon u{
      {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {6, 10, 0}, {6, 5, 0}, {4, 5, 0}, {4, 10, 0}, {0, 10, 0}}};
  const AreaPolygon triangle{{{0, 0, 5}, {10, 0, 5}, {5, 10, 5}}};
  const AreaPolygon line{{{0, 0, 0}, {10, 10, 0}}};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The point level with a vertex lies on the line of the square's lower edge, where a crossing
  // count could go wrong. At 9 north the triangle spans only 4.5 to 5.5 east, so 2 is beside it.
  const struct {
    const char* what;
    const AreaPolygon& area;
    double e, n;
    bool inside;
  } cases[] = {
      {"square centre", square, 5, 5, true},
      {"square east of it", square, 11, 5, false},
      {"square north of it", square, 5, 10.5, false},
      {"square level with a vertex", square, -1, 0, false},
      {"u left arm", u, 2, 8, true},
      {"u notch", u, 5, 8, false},
      {"u base", u, 5, 2, true},
      {"u right arm", u, 8, 9.9, true},
      {"triangle inside", triangle, 5, 5, true},
      {"triangle beside the apex", triangle, 2, 9, false},
      {"two vertices hold nothing", line, 5, 5, false},
      {"no number", square, nan, 5, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(nimq_ext::InsideArea(c.area, c.e, c.n), c.inside) << c.what;
}

TEST(AreaFilter, RemovesResultsOutsideEveryAreaOrWithoutAPrimaryPoint)
{
  const std::vector<AreaPolygon> areas = {AreaPolygon{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
                                          AreaPolygon{{{10, 10, 0}, {12, 10, 0}, {12, 12, 0}}}};
  Nimbrel::cQueryResult r;
  // Point 0 is outside both areas, 1 is in the square and 2 in the triangle. Point 3 lies within
  // the square's bounds but its easting is below the smallest normal double, and it is expected to
  // be removed. Indexes -1 and 4 name no point.
  r.coordinates = {{50, 50, 0}, {0.5, 0.5, 0}, {11.5, 10.5, 0}, {2e-308, 0.5, 0}};
  const struct {
    int primary;
    bool removed;
  } cases[] = {{0, true}, {1, false}, {2, false}, {-1, true}, {3, true}, {4, true}};
  for (const auto& c : cases) {
    r.primaryIndex = c.primary;
    EXPECT_EQ(nimq_ext::FilteredByPolyLines(areas, r), c.removed) << c.primary;
  }
  r.primaryIndex = 1;
  // The same point passed with the square present, so an empty list of areas removes results
  // rather than letting them all through.
  EXPECT_TRUE(nimq_ext::FilteredByPolyLines({}, r));
}

} // namespace
