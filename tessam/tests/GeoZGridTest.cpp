// The elevation grid's cells, merging and comparison, and its evaluator against analytic planes.
#include "tessam/GeoZGrid.h"
#include "tessam/GeoZGridIterator.h"

#include "tessam/GeoSection.h"

#include "zentha/EpochTime.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>

namespace {

// z = a + b * east + c * north
struct Plane {
  double a, b, c;
  double At(double east, double north) const { return a + b * east + c * north; }
  // Grade angle along a bearing (clockwise from north).
  double Slope(double bearing) const { return std::atan(b * std::sin(bearing) + c * std::cos(bearing)); }
};

void FillPlane(CGeoZGrid& g, const Plane& p)
{
  for (int c = 0; c < g.NCols(); ++c)
    for (int r = 0; r < g.NRows(); ++r) {
      const float z = static_cast<float>(p.At(g.GridCellCentreEasting(c, r), g.GridCellCentreNorthing(c, r)));
      ASSERT_TRUE(g.SetValue(c, r, &z, nullptr, nullptr, nullptr, nullptr));
    }
}

// A point inside the square of cell centres (where every cell has four corners).
CGeoPoint InnerPoint(CGeoZGrid& g, std::mt19937& rng)
{
  std::uniform_real_distribution<double> ux(0.5, g.NCols() - 0.5), uy(0.5, g.NRows() - 0.5);
  double e, n;
  g.TransformFromGrid(ux(rng), uy(rng), e, n);
  return CGeoPoint(n, e, 0.0);
}

bool SetZ(CGeoZGrid& g, int c, int r, float z)
{
  return g.SetValue(c, r, &z, nullptr, nullptr, nullptr, nullptr);
}

} // namespace

TEST(CGeoZGrid, ValuesOfOneCell)
{
  CGeoZGrid g;
  EXPECT_EQ(g.GetType(), geogrid_TriColorDifferences);
  EXPECT_FALSE(g.IsAUsefulSurface());
  ASSERT_TRUE(g.SetGrid(0, 0, 0, 1, 4, 4));
  EXPECT_EQ(g.RecordSize(), 20);
  EXPECT_EQ(g.DataFields()[3], gd3def_UpdateTime);
  const std::uint64_t before = _currentjavatime();
  const float z = 12.5f;
  ASSERT_TRUE(g.SetValue(1, 2, &z, nullptr, nullptr, nullptr, nullptr));
  const std::uint64_t after = _currentjavatime();
  float e = 0, a = 0;
  std::uint32_t f = 9, v = 9;
  std::uint64_t t = 0;
  ASSERT_TRUE(g.GetValue(1, 2, &e, &f, &v, &t, &a));
  EXPECT_EQ(e, 12.5f);
  EXPECT_EQ(f, 0u);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(a, FLT_MAX);
  EXPECT_GE(t + 10, before);
  EXPECT_LE(t, after);
  EXPECT_TRUE(g.IsAUsefulSurface());
  // An empty cell inside the grid reads as unset and false; outside nothing is written.
  ASSERT_FALSE(g.GetValue(0, 0, &e, &f, &v, &t, &a));
  EXPECT_EQ(e, FLT_MAX);
  EXPECT_EQ(f, 0u);
  EXPECT_EQ(t, 0u);
  EXPECT_EQ(a, FLT_MAX);
  e = 1;
  EXPECT_FALSE(g.GetValue(4, 0, &e, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(e, 1.0f);
  EXPECT_EQ(g.GridElevation(0, 0), GEO_UNSET);
  EXPECT_EQ(g.GridElevation(-1, 0), GEO_UNSET);
  const std::uint64_t when = g.Created() + 12340;
  const std::uint32_t flags = 0x81;
  ASSERT_TRUE(g.SetValue(3, 3, nullptr, &flags, nullptr, &when, nullptr));
  EXPECT_EQ(g.GridCellUpdateTime(3, 3), when);
  EXPECT_EQ(g.GridFlags(3, 3), 0x81u);
  EXPECT_EQ(g.GridElevation(3, 3), GEO_UNSET); // stored without an elevation
  const geo_nee centre = g.GridCellCentreNEZ(1, 2);
  EXPECT_DOUBLE_EQ(centre.north, 2.5);
  EXPECT_DOUBLE_EQ(centre.east, 1.5);
  EXPECT_DOUBLE_EQ(centre.elev, 12.5);
}

TEST(CGeoZGrid, CellUpdateTimesLongAfterTheGridWasCreatedKeepTheirDay)
{
  // A cell's update time is kept in hundredths of a second after the grid's creation, which
  // holds some 497 days: a cell updated 50 or 400 days on reads back that day, not one some
  // 49.7 days earlier (the 32-bit millisecond count's span), and a time from before the
  // grid was made (a cell copied from an older grid) reads as the grid's creation.
  CGeoZGrid g;
  ASSERT_TRUE(g.SetGrid(0, 0, 0, 1, 4, 4));
  constexpr std::uint64_t kDay = 86400000;
  const std::uint64_t created = 1798000000000ull; // a day in 2026, ms since 1970
  g.RestoreTimes(created, 0);
  const struct {
    std::int64_t after; // ms after the grid's creation
    std::uint64_t read;
  } cases[] = {{12340, created + 12340},
               {50 * kDay + 1230, created + 50 * kDay + 1230},
               {400 * kDay + 70, created + 400 * kDay + 70},
               {-3 * static_cast<std::int64_t>(kDay), created}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    const std::uint64_t when = created + c.after;
    const float z = 1.0f;
    ASSERT_TRUE(g.SetValue(2, 2, &z, nullptr, nullptr, &when, nullptr));
    EXPECT_EQ(g.GridCellUpdateTime(2, 2), c.read);
  }
  // A cell stamped with the present of a grid made 60 days ago reads as the present.
  g.RestoreTimes(_currentjavatime() - 60 * kDay, 0);
  const std::uint64_t before = _currentjavatime();
  ASSERT_TRUE(SetZ(g, 1, 1, 2.0f));
  const std::uint64_t after = _currentjavatime();
  EXPECT_GE(g.GridCellUpdateTime(1, 1) + 10, before);
  EXPECT_LE(g.GridCellUpdateTime(1, 1), after);
}

TEST(CGeoZGrid, ElevationRangeIsNeverNarrowed)
{
  CGeoZGrid g;
  ASSERT_TRUE(g.SetGrid(0, 0, 0, 1, 4, 4));
  EXPECT_EQ(g.MinElevation(), GEO_UNSET);
  EXPECT_EQ(g.MaxElevation(), GEO_UNSET);
  SetZ(g, 0, 0, 5);
  SetZ(g, 1, 0, 3);
  g.SetData(1, 0, nullptr);
  EXPECT_EQ(g.MinElevation(), 3);
  EXPECT_EQ(g.MaxElevation(), 5);
  g.Rotate(0.3); // turning the grid keeps the range of its data
  EXPECT_EQ(g.MinElevation(), 3);
  g.SetData(0, 0, nullptr);
  EXPECT_EQ(g.MinElevation(), GEO_UNSET);
}

TEST(CGeoZGrid, MergeTypesDecideWhichRecordStays)
{
  struct Case {
    geogrid_MergeType type;
    float expected; // at the shared cell: this grid 10 (older), other 8 (newer)
  } cases[] = {{geogrid_MergeLatest, 8}, {geogrid_MergeHighest, 10}, {geogrid_MergeLowest, 8},
               {geogrid_MergeType(3), 10}};
  for (const Case& c : cases) {
    CGeoZGrid mine, other;
    ASSERT_TRUE(mine.SetGrid(0, 0, 0, 1, 5, 5));
    ASSERT_TRUE(other.SetGrid(0, 0, 0, 1, 5, 5));
    const float ten = 10, eight = 8, six = 6;
    const std::uint64_t old = mine.Created() + 1000, recent = mine.Created() + 5000;
    mine.SetValue(2, 2, &ten, nullptr, nullptr, &old, nullptr);
    other.SetValue(2, 2, &eight, nullptr, nullptr, &recent, nullptr);
    other.SetValue(4, 1, &six, nullptr, nullptr, &recent, nullptr);
    std::vector<double> progress;
    mine.Merge(&other, c.type, [](void* ctx, double p) { return static_cast<std::vector<double>*>(ctx)->push_back(p), true; },
               &progress);
    EXPECT_EQ(mine.GridElevation(2, 2), c.expected) << c.type;
    EXPECT_EQ(mine.GridElevation(4, 1), 6.0) << "a cell only in the other grid is always copied";
    EXPECT_EQ(mine.DataCount(), 2u);
    EXPECT_FALSE(progress.empty());
    // An incomparable grid is ignored.
    CGeoZGrid apart;
    ASSERT_TRUE(apart.SetGrid(0, 0, 0, 2, 5, 5));
    SetZ(apart, 0, 0, 1);
    mine.Merge(&apart, c.type, nullptr, nullptr);
    EXPECT_EQ(mine.GridElevation(0, 0), GEO_UNSET);
  }
}

// A grid merging a list that names the grid itself takes its own cells in as those of an equal
// grid, wherever it stands in the list.
TEST(CGeoZGrid, MergingAListThatNamesTheGridItselfKeepsItsCells)
{
  for (bool itselfFirst : {true, false}) {
    SCOPED_TRACE(itselfFirst);
    CGeoZGrid mine, other;
    ASSERT_TRUE(mine.SetGrid(0, 0, 0, 1, 5, 5));
    ASSERT_TRUE(other.SetGrid(0, 0, 0, 1, 5, 5));
    ASSERT_TRUE(SetZ(mine, 1, 1, 4));
    ASSERT_TRUE(SetZ(other, 3, 3, 9));
    CGeoZGrid equal(mine), expected;
    expected.Merge(itselfFirst ? std::vector<CGeoZGrid*>{&equal, &other}
                               : std::vector<CGeoZGrid*>{&other, &equal},
                   geogrid_MergeLatest, nullptr, nullptr);
    mine.Merge(itselfFirst ? std::vector<CGeoZGrid*>{&mine, &other} : std::vector<CGeoZGrid*>{&other, &mine},
               geogrid_MergeLatest, nullptr, nullptr);
    ASSERT_EQ(expected.DataCount(), 2u);
    EXPECT_EQ(mine.DataCount(), 2u);
    EXPECT_EQ(mine.GridElevation(1, 1), 4.0);
    EXPECT_EQ(mine.GridElevation(3, 3), 9.0);
    EXPECT_EQ(mine.NCols(), expected.NCols());
    EXPECT_EQ(mine.NRows(), expected.NRows());
  }
}

TEST(CGeoZGrid, CopiesKeepTypeAndColouring)
{
  CGeoZGrid a;
  a.SetType(geogrid_Type7);
  ASSERT_TRUE(a.SetGrid(0, 0, 0, 1, 3, 3));
  a.SetType7Value(0, 2.5);
  a.SetType7Value(3, 7.5);
  a.PassColors()[3] = 0x123456;
  SetZ(a, 1, 1, 4);
  CGeoZGrid b(a);
  EXPECT_EQ(b.GetType(), geogrid_Type7);
  EXPECT_EQ(b.Type7Values()[0], 2.5);
  EXPECT_EQ(b.Type7Values()[3], 7.5);
  EXPECT_EQ(b.PassColors()[3], 0x123456u);
  EXPECT_EQ(b.GridElevation(1, 1), 4.0);
  EXPECT_EQ(b.ExpectedSignature(), std::string("Halvex GD3"));
  // Merging a list of type-7 grids gives a type-7 grid.
  CGeoZGrid c;
  c.SetType(geogrid_Type7);
  ASSERT_TRUE(c.SetGrid(0, 0, 0, 1, 3, 3));
  SetZ(c, 2, 2, 9);
  CGeoZGrid merged;
  merged.Merge(std::vector<CGeoZGrid*>{&a, &c}, geogrid_MergeLatest, nullptr, nullptr);
  EXPECT_EQ(merged.GetType(), geogrid_Type7);
  EXPECT_EQ(merged.DataCount(), 2u);
  merged.Merge(std::vector<CGeoZGrid*>{}, geogrid_MergeLatest, nullptr, nullptr);
  EXPECT_EQ(merged.DataCount(), 0u);
  // The colour lists hold 13 entries by default.
  CGeoZGrid d;
  EXPECT_EQ(d.CutFillColors().size(), 13u);
  EXPECT_EQ(d.CutFillColors()[1], 0x82004Bu);
  EXPECT_EQ(d.CutFillColors()[12], 0xFFFFFFFFu);
  EXPECT_EQ(d.BandColors()[10], 0x00FFFFu);
}

TEST(CGeoZGrid, VolumeComparisonOfTwoGridsAMetreApart)
{
  // Ten cells of interval 2, factor 1.2: 40 square units compared.
  for (bool secondLower : {true, false}) {
    CGeoZGrid first, second;
    ASSERT_TRUE(first.SetGrid(0, 0, 0, 2, 10, 1));
    ASSERT_TRUE(second.SetGrid(0, 0, 0, 2, 10, 1));
    for (int c = 0; c < 10; ++c) {
      SetZ(first, c, 0, 50);
      SetZ(second, c, 0, secondLower ? 49 : 51);
    }
    CGeoSurfaceComparison cmp;
    cmp.firstSurfaceId = 4;
    ASSERT_TRUE(first.CalcVolumeDifferences(&second, cmp, 1.2, nullptr, nullptr));
    EXPECT_EQ(cmp.firstSurfaceId, 4);
    EXPECT_DOUBLE_EQ(cmp.comparedArea, 40);
    if (secondLower) {
      EXPECT_DOUBLE_EQ(cmp.areaAbove, 40);
      EXPECT_DOUBLE_EQ(cmp.volumeAbove, 48);
      EXPECT_DOUBLE_EQ(cmp.netVolume, 48);
      EXPECT_DOUBLE_EQ(cmp.areaBelow, 0);
    } else {
      EXPECT_DOUBLE_EQ(cmp.areaBelow, 40);
      EXPECT_DOUBLE_EQ(cmp.volumeBelow, 40);
      EXPECT_DOUBLE_EQ(cmp.netVolume, -40);
      EXPECT_DOUBLE_EQ(cmp.volumeAbove, 0);
    }
  }
  CGeoSurfaceComparison fresh;
  EXPECT_EQ(fresh.firstSurfaceId, 0xFFFF);
  EXPECT_EQ(fresh.secondSurfaceId, 0xFFFF);
  EXPECT_EQ(fresh.netVolume, 0.0);
  CGeoZGrid a;
  EXPECT_FALSE(a.CalcVolumeDifferences(nullptr, fresh, 1, nullptr, nullptr));
}

TEST(CGeoZGrid, VolumeComparisonCountsEachCellAtItsOwnArea)
{
  // Rows spaced at scalarY times the interval: a cell covers interval x interval·scalarY, as the
  // grid's own data area counts it. Ten cells of interval 2 a metre apart.
  for (double scalarY : {1.0, 0.5, std::sqrt(3.0) / 2, 2.0}) {
    CGeoZGrid first, second;
    ASSERT_TRUE(first.SetGrid(0, 0, 0, 2, 5, 2, scalarY, 0.0));
    ASSERT_TRUE(second.SetGrid(0, 0, 0, 2, 5, 2, scalarY, 0.0));
    for (int c = 0; c < 5; ++c)
      for (int r = 0; r < 2; ++r) {
        SetZ(first, c, r, 50);
        SetZ(second, c, r, r == 0 ? 49 : 51);
      }
    const double cell = 2 * 2 * scalarY;
    CGeoSurfaceComparison cmp;
    ASSERT_TRUE(first.CalcVolumeDifferences(&second, cmp, 1.0, nullptr, nullptr));
    EXPECT_DOUBLE_EQ(cmp.comparedArea, first.DataArea()) << scalarY;
    EXPECT_DOUBLE_EQ(cmp.comparedArea, 10 * cell) << scalarY;
    EXPECT_DOUBLE_EQ(cmp.areaAbove, 5 * cell) << scalarY;
    EXPECT_DOUBLE_EQ(cmp.areaBelow, 5 * cell) << scalarY;
    EXPECT_DOUBLE_EQ(cmp.volumeAbove, 5 * cell) << scalarY;
    EXPECT_DOUBLE_EQ(cmp.volumeBelow, 5 * cell) << scalarY;
    EXPECT_NEAR(cmp.netVolume, 0.0, 1e-9) << scalarY;
  }
}

TEST(CGeoZGrid, TwoGridOperationsInBothDirectionsDoNotDeadlock)
{
  CGeoZGrid a, b;
  ASSERT_TRUE(a.SetGrid(0, 0, 0, 1, 30, 30));
  ASSERT_TRUE(b.SetGrid(0, 0, 0, 1, 30, 30));
  for (int c = 0; c < 30; ++c)
    for (int r = 0; r < 30; ++r) {
      SetZ(a, c, r, 1);
      SetZ(b, c, r, 2);
    }
  std::thread one([&] {
    for (int i = 0; i < 50; ++i) {
      CGeoSurfaceComparison cmp;
      a.CalcVolumeDifferences(&b, cmp, 1, nullptr, nullptr);
    }
  });
  std::thread two([&] {
    for (int i = 0; i < 50; ++i)
      b.Merge(&a, geogrid_MergeHighest, nullptr, nullptr);
  });
  one.join();
  two.join();
  EXPECT_EQ(b.GridElevation(5, 5), 2.0);
}

TEST(CGeoZGridIterator, AnalyticPlaneOnRotatedAndUnrotatedGrids)
{
  const Plane plane{10.0, 0.02, -0.03};
  for (double orientation : {0.0, 0.7, 2.9}) {
    CGeoZGrid g;
    ASSERT_TRUE(g.SetGrid(500.0, 300.0, orientation, 1.5, 20, 16));
    FillPlane(g, plane);
    CGeoZGridIterator it(&g, 0.0);
    std::mt19937 rng(5);
    for (int i = 0; i < 200; ++i) {
      CGeoPoint p = InnerPoint(g, rng);
      const double expected = plane.At(p.Easting(), p.Northing());
      ASSERT_NEAR(it.Elevation(p), expected, 2e-5) << orientation;
      const double azimuth = std::uniform_real_distribution<double>(0, 2 * std::numbers::pi)(rng);
      CGeoPoint at(p.Northing(), p.Easting(), 50.0), result;
      double along = 9, across = 9;
      it.Intersection(at, azimuth, result, along, across);
      EXPECT_NEAR(result.Elevation(), expected, 2e-5);
      EXPECT_NEAR(result.Northing(), p.Northing(), 1e-12);
      EXPECT_NEAR(along, plane.Slope(azimuth), 2e-6) << orientation << " " << azimuth;
      EXPECT_NEAR(across, plane.Slope(azimuth + std::numbers::pi / 2), 2e-6) << orientation << " " << azimuth;
    }
    // A section: every sample lies on the plane.
    double e0, n0, e1, n1;
    g.TransformFromGrid(0.7, 1.1, e0, n0);
    g.TransformFromGrid(18.2, 14.6, e1, n1);
    CGeoSection s(geo_nee{n0, e0, 0}, geo_nee{n1, e1, 0});
    it.Section(s);
    ASSERT_GT(s.NumberOfSegments(), 15);
    const double az = s.Azimuth();
    for (int k = 0; k < s.NumberOfSegments(); ++k) {
      ASSERT_EQ(s.NthSegmentType(k), geosect_OnSurface);
      const double st = s.NthStation(k);
      EXPECT_NEAR(s.NthElevation(k), plane.At(e0 + st * std::sin(az), n0 + st * std::cos(az)), 2e-5);
    }
    // The volume between two planes is the prism's.
    CGeoZGrid lower;
    ASSERT_TRUE(lower.SetGrid(500.0, 300.0, orientation, 1.5, 20, 16));
    const Plane below{7.0, 0.01, -0.01};
    FillPlane(lower, below);
    CGeoSurfaceComparison cmp;
    ASSERT_TRUE(g.CalcVolumeDifferences(&lower, cmp, 1.0, nullptr, nullptr));
    double ce, cn;
    g.TransformFromGrid(10, 8, ce, cn); // the centre of the grid
    const double prism = g.TotalArea() * (plane.At(ce, cn) - below.At(ce, cn));
    EXPECT_NEAR(cmp.volumeAbove, prism, prism * 1e-6);
    EXPECT_DOUBLE_EQ(cmp.comparedArea, g.TotalArea());
  }
}

TEST(CGeoZGridIterator, MissingCornerLeavesOnlyThePresentHalf)
{
  const Plane plane{5.0, 0.1, 0.2};
  CGeoZGrid g;
  ASSERT_TRUE(g.SetGrid(0, 0, 0, 1, 4, 4));
  FillPlane(g, plane);
  g.SetData(2, 2, nullptr); // upper-right corner (centre 2.5, 2.5) of cell (1, 1)'s square
  CGeoZGridIterator it(&g, 0.0);
  // Lower-left half of the square between centres 1.5 and 2.5: the plane of the other corners.
  for (auto [e, n] : {std::pair{1.6, 1.6}, {2.3, 1.6}, {1.6, 2.3}, {1.9, 2.05}}) {
    CGeoPoint p(n, e, 0);
    EXPECT_NEAR(it.Elevation(p), plane.At(e, n), 1e-5) << e << " " << n;
  }
  for (auto [e, n] : {std::pair{2.4, 2.4}, {2.2, 2.0}}) {
    CGeoPoint p(n, e, 0);
    EXPECT_EQ(it.Elevation(p), GEO_UNSET) << e << " " << n;
  }
  // Two missing corners: nothing in that square.
  g.SetData(1, 1, nullptr);
  CGeoPoint p(1.6, 2.3, 0);
  EXPECT_EQ(it.Elevation(p), GEO_UNSET);
}

TEST(CGeoZGridIterator, EdgesOffsetAndNodes)
{
  CGeoZGrid g;
  ASSERT_TRUE(g.SetGrid(0, 0, 0, 1, 3, 3));
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      SetZ(g, c, r, float(10 * c + r));
  CGeoZGridIterator it(&g, 0.0);
  CGeoPoint last(2.5, 2.5, 0);
  EXPECT_DOUBLE_EQ(it.Elevation(last), 22.0); // the last centre uses the last interval
  CGeoPoint outside(3.5, 1, 0);
  EXPECT_EQ(it.Elevation(outside), GEO_UNSET);
  it.SetAdditionalOffset(0.5);
  EXPECT_DOUBLE_EQ(it.Elevation(last), 22.5);
  EXPECT_EQ(it.Elevation(outside), GEO_UNSET);
  // The evaluator's nearest node rounds a fraction of one half up (the grid's keeps it).
  int c = -7, r = -7;
  CGeoPoint half(1.5, 1.5, 0);
  EXPECT_NE(it.FindNearestGridPoint(half, c, r), 0);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(r, 2);
  EXPECT_TRUE(g.FindNearestGridPoint(1.5, 1.5, c, r));
  EXPECT_EQ(c, 1);
  c = r = -7;
  EXPECT_EQ(it.FindNearestGridPoint(outside, c, r), 0);
  EXPECT_EQ(c, -7);
  CGeoZGridIterator none;
  EXPECT_EQ(none.Elevation(last), GEO_UNSET);
}

// The evaluator covers the square of cell centres: the outer half of each edge cell has no
// elevation on the west and south edges as on the east and north ones, here on a grid lying
// west and south of the site's origin.
TEST(CGeoZGridIterator, OuterHalfCellsHaveNoElevationOnEverySide)
{
  CGeoZGrid g;
  ASSERT_TRUE(g.SetGrid(-30.0, -20.0, 0, 2.0, 3, 3)); // centres at east -29 .. -25, north -19 .. -15
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      SetZ(g, c, r, float(100 + 10 * c + r));
  CGeoZGridIterator it(&g, 0.0);
  struct Case {
    const char* edge;
    double east, north;
  } cases[] = {
      {"west", -29.6, -17.6},
      {"east", -24.4, -17.6},
      {"south", -27.6, -19.6},
      {"north", -27.6, -14.4},
      {"south-west corner", -29.6, -19.6},
  };
  for (const Case& k : cases) {
    CGeoPoint p(k.north, k.east, 0.0);
    ASSERT_NE(g.IsInside(p, 0.0), 0) << k.edge;
    EXPECT_EQ(it.Elevation(p), GEO_UNSET) << k.edge;
    CGeoPoint at(k.north, k.east, 150.0), result;
    double along = 9, across = 9;
    it.Intersection(at, 0.0, result, along, across);
    EXPECT_EQ(result.Elevation(), GEO_UNSET) << k.edge;
  }
  // The first and last centres themselves are on the surface.
  CGeoPoint first(-19.0, -29.0, 0.0), last(-15.0, -25.0, 0.0);
  EXPECT_DOUBLE_EQ(it.Elevation(first), 100.0);
  EXPECT_DOUBLE_EQ(it.Elevation(last), 122.0);
}

TEST(CGeoZGridIterator, SlopesOfSimplePlanes)
{
  struct Case {
    Plane plane;
    double azimuth, along, across;
  } cases[] = {
      {{0, 0, 1}, 0, std::atan(1.0), 0},
      {{0, 0, 1}, std::numbers::pi, -std::atan(1.0), 0},
      {{0, 0, 1}, std::numbers::pi / 2, 0, -std::atan(1.0)},
      {{0, 1, 0}, 3 * std::numbers::pi / 2, -std::atan(1.0), 0},
      {{0, 1, 0}, std::numbers::pi / 2, std::atan(1.0), 0},
  };
  for (const Case& k : cases) {
    CGeoZGrid g;
    ASSERT_TRUE(g.SetGrid(0, 0, 0, 1, 6, 6));
    FillPlane(g, k.plane);
    CGeoZGridIterator it(&g, 0);
    CGeoPoint at(2.2, 3.1, 0), result;
    double along = 0, across = 0;
    it.Intersection(at, k.azimuth, result, along, across);
    EXPECT_NEAR(along, k.along, 1e-6);
    EXPECT_NEAR(across, k.across, 1e-6);
  }
  // An unset position leaves result unset and the slopes untouched.
  CGeoZGrid g;
  ASSERT_TRUE(g.SetGrid(0, 0, 0, 1, 6, 6));
  FillPlane(g, Plane{1, 1, 1});
  CGeoZGridIterator it(&g, 0);
  CGeoPoint unset, result(1, 1, 1);
  double along = 7, across = 7;
  it.Intersection(unset, 0, result, along, across);
  EXPECT_EQ(result.Elevation(), GEO_UNSET);
  EXPECT_EQ(along, 7);
}

TEST(CGeoZGridIterator, SectionsAcrossGapsAndWithinOneCell)
{
  CGeoZGrid g;
  ASSERT_TRUE(g.SetGrid(0, 0, 0, 1, 12, 3));
  for (int c = 0; c < 12; ++c)
    for (int r = 0; r < 3; ++r)
      if (c < 4 || c > 7)
        SetZ(g, c, r, 20);
  CGeoZGridIterator it(&g, 0);
  // Along a line of constant row coordinate the samples step along X only.
  CGeoSection s(geo_nee{1.5, 0.5, 0}, geo_nee{1.5, 11.5, 0});
  it.Section(s);
  int gaps = 0;
  for (int k = 0; k < s.NumberOfSegments(); ++k)
    gaps += s.NthSegmentType(k) == geosect_Gap;
  EXPECT_EQ(gaps, 2); // one where the data stops, one where it resumes
  EXPECT_DOUBLE_EQ(s.NthStation(0), 0.0);
  EXPECT_DOUBLE_EQ(s.NthElevation(s.NumberOfSegments() - 1), 20.0);
  EXPECT_DOUBLE_EQ(s.NthStation(s.NumberOfSegments() - 1), 11.0);
  // Start and end in one cell: the start point and the end sample.
  CGeoSection short1(geo_nee{1.6, 1.6, 0}, geo_nee{1.8, 1.9, 0});
  it.Section(short1);
  EXPECT_EQ(short1.NumberOfSegments(), 2);
  CGeoZGridIterator none;
  CGeoSection untouched(geo_nee{1.6, 1.6, 0}, geo_nee{1.8, 1.9, 0});
  none.Section(untouched);
  EXPECT_EQ(untouched.NumberOfSegments(), 0);
}
