// The dozer production's push grid: the prism volume of a triangle against numerical integration,
// the volume sums by pivot side, the run's periods and totals, the pivot line from a road's
// centre line, and the changed cells shared with the views.
#include "velmora/production/DozerPushGrid.h"

#include "platform/mfc/AfxExceptions.h"
#include "platform/mfc/WinApp.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadTestSupport.h"
#include "zentha/GeoTypes.h"

#include "PushGridFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Fill and cut of the prism over the right triangle with the corner of height b at the right
// angle and a, c at the ends of its legs of length w, by summing the linear surface over a fine
// subdivision into small triangles (centroid rule, exact inside each small triangle the zero line
// misses).
CDozerPushGrid::Prism Integrated(double a, double b, double c, double w)
{
  constexpr int n = 400;
  const double h = w / n;
  const double smallArea = h * h / 2.0;
  auto height = [&](double x, double y) { return b + (a - b) * x / w + (c - b) * y / w; };
  CDozerPushGrid::Prism p;
  for (int i = 0; i < n; ++i)
    for (int j = 0; i + j < n; ++j) {
      const double x = i * h, y = j * h;
      const double lower = height(x + h / 3.0, y + h / 3.0);
      (lower > 0 ? p.fill : p.cut) += std::fabs(lower) * smallArea;
      if (i + j + 1 < n) {
        const double upper = height(x + 2.0 * h / 3.0, y + 2.0 * h / 3.0);
        (upper > 0 ? p.fill : p.cut) += std::fabs(upper) * smallArea;
      }
    }
  return p;
}

struct PrismCase {
  const char* branch;
  double a, b, c, w;
};

// A flat grid of `x` x `y` cells of `w` metres at elevation z, no rotation, origin (east 0, north 0).
using pushgridtest::FlatGrid;

void SetElevation(CGeoZGrid& grid, int i, int j, float z)
{
  grid.SetValue(i, j, &z, nullptr, nullptr, nullptr, nullptr);
}

// A straight centre line from (east, north) along `azimuth` (radians from north, clockwise).
void StraightLine(CGeoRoad& road, double east, double north, double azimuth, double length)
{
  roadtest::RoadBuilder(road, north, east, azimuth).Line(length);
}

// Records the message boxes shown while it lives.
struct MessageBoxes {
  MessageBoxes()
  {
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      shown.emplace_back(text);
      return IDOK;
    });
  }
  ~MessageBoxes() { platform::mfc::SetMessageBoxHook({}); }
  std::vector<std::wstring> shown;
};

} // namespace

TEST(DozerPushPrism, EveryBranchAgreesWithTheIntegratedPrism)
{
  const PrismCase cases[] = {
      {"all zero", 0, 0, 0, 1},          {"all positive", 1, 1, 1, 1},
      {"all negative", -1, -1, -1, 1},   {"non-negative mixed", 2, 0, 1, 1.5},
      {"non-positive mixed", 0, -2, -1, 2},
      {"a positive, b c negative", 1, -1, -2, 1}, {"a positive, b zero", 1, 0, -2, 1},
      {"a positive, c zero", 1.5, -0.5, 0, 2},    {"b positive, a zero", 0, 1, -1, 1},
      {"b positive, c zero", -1, 2, 0, 1},        {"b positive, a c negative", -1, 2, -3, 1},
      {"c positive, b zero", -1, 0, 1, 1},        {"c positive, a b negative", -2, -1, 1, 1.2},
      {"c positive, a zero", 0, -1, 2, 1},        {"two positive, c negative", 1, 1, -1, 1},
      {"two positive, b negative", 2, -1, 3, 0.5}, {"two positive, a negative", -1, 1, 1, 1},
      {"two positive, b negative, wide cell", 0.5, -2, 0.25, 3},
  };
  for (const PrismCase& k : cases) {
    const CDozerPushGrid::Prism got = CDozerPushGrid::TrianglePrism(k.a, k.b, k.c, k.w, k.w * k.w / 2.0);
    const CDozerPushGrid::Prism want = Integrated(k.a, k.b, k.c, k.w);
    const double scale = k.w * k.w * (std::fabs(k.a) + std::fabs(k.b) + std::fabs(k.c) + 1.0);
    EXPECT_NEAR(got.fill, want.fill, 1e-4 * scale) << k.branch;
    EXPECT_NEAR(got.cut, want.cut, 1e-4 * scale) << k.branch;
    EXPECT_GE(got.fill, 0.0) << k.branch;
    EXPECT_GE(got.cut, 0.0) << k.branch;
  }
  // The values the production's reports rest on, exactly.
  const auto unitFill = CDozerPushGrid::TrianglePrism(1, 1, 1, 1, 0.5);
  EXPECT_DOUBLE_EQ(unitFill.fill, 0.5);
  EXPECT_DOUBLE_EQ(unitFill.cut, 0.0);
  EXPECT_DOUBLE_EQ(CDozerPushGrid::TrianglePrism(-1, -1, -1, 1, 0.5).cut, 0.5);
}

TEST(DozerPushGrid, ConstructionSetsTheVolumeTermsAndSwellScalesThem)
{
  CGeoZGrid source = FlatGrid(4, 3, 2.0, 10.0f);
  CDozerPushGrid push(source);
  EXPECT_EQ(push.NCols(), 4);
  EXPECT_EQ(push.NRows(), 3);
  EXPECT_DOUBLE_EQ(push.GridElevation(3, 2), 10.0) << "the elevations are copied";
  EXPECT_DOUBLE_EQ(push.VolumeFactor(), 1.0);
  EXPECT_DOUBLE_EQ(push.ReciprocalCellSize(), 0.5);
  EXPECT_DOUBLE_EQ(push.HalfCellArea(), 2.0);
  EXPECT_EQ(push.Differences().X(), 5);
  EXPECT_EQ(push.Differences().Y(), 4);
  EXPECT_NEAR(push.RotationSine(), 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(push.RotationCosine(), 1.0);

  push.SetSwellPercentage(25.0);
  EXPECT_DOUBLE_EQ(push.VolumeFactor(), 0.8);
  push.SetSwellPercentage(-1.0);
  EXPECT_DOUBLE_EQ(push.VolumeFactor(), 0.8) << "a negative swell is not the query's";
}

TEST(DozerPushGrid, SameGeometryComparesEveryTermExactly)
{
  const CGeoZGrid a = FlatGrid(4, 3, 2.0, 1.0f);
  CGeoZGrid b = FlatGrid(4, 3, 2.0, 5.0f);
  EXPECT_TRUE(CDozerPushGrid::SameGeometry(a, b)) << "elevations do not count";
  CGeoZGrid shifted;
  shifted.SetGrid(0.0, 1e-9, 0.0, 2.0, 4, 3);
  EXPECT_FALSE(CDozerPushGrid::SameGeometry(a, shifted));
  CGeoZGrid wider;
  wider.SetGrid(0.0, 0.0, 0.0, 2.0, 5, 3);
  EXPECT_FALSE(CDozerPushGrid::SameGeometry(a, wider));
}

TEST(DozerPushGrid, VolumesWithoutAPivotLineAreAllOnTheOtherSide)
{
  CGeoZGrid source = FlatGrid(3, 3, 1.0, 0.0f);
  CDozerPushGrid push(source);
  PushGridArray d;
  d.Resize(4, 4, 1.0);  // one metre of fill at every node of the array
  const PushVolumes v = push.Volumes(d);
  EXPECT_DOUBLE_EQ(v.fillOtherSide, 9.0) << "nine cells of one square metre filled one metre";
  EXPECT_DOUBLE_EQ(v.cutOtherSide, 0.0);
  EXPECT_DOUBLE_EQ(v.fillPivotSide, 0.0);
  EXPECT_DOUBLE_EQ(v.cutPivotSide, 0.0);

  d.Resize(2, 2, -2.0);  // outside the array counts 0: the corner cells taper to nothing
  const PushVolumes small = push.Volumes(d);
  EXPECT_GT(small.cutOtherSide, 0.0);
  EXPECT_LT(small.cutOtherSide, 8.0);
}

TEST(DozerPushGrid, ATriangleSplitsByItsCornersOnThePivotSide)
{
  // One cell whose first column lies on the pivot side: each triangle has one or two of its
  // corners there, and its volume splits by thirds.
  CGeoZGrid source = FlatGrid(2, 1, 1.0, 0.0f);
  const std::uint32_t pivot = kPushCellPivotLine | kPushCellPivotSide;
  const std::uint32_t other = kPushCellPivotLine;
  source.SetValue(0, 0, nullptr, &pivot, nullptr, nullptr, nullptr);
  source.SetValue(1, 0, nullptr, &other, nullptr, nullptr, nullptr);
  CDozerPushGrid push(source);
  EXPECT_TRUE(push.InPivotMode());
  PushGridArray d;
  d.Resize(3, 2, 1.0);
  // Cell (0, 0): corners (0,0) pivot, (0,1) -> clamped (0,0) pivot, (1,1) -> (1,0) other: 2/3;
  // second triangle (1,1) other, (1,0) other, (0,0) pivot: 1/3. Cell (1, 0): corners clamp to
  // column 1 (other) except none: 0/3 twice.
  const PushVolumes v = push.Volumes(d);
  const double triangle = 0.5;
  EXPECT_NEAR(v.fillPivotSide, triangle * (2.0 / 3.0 + 1.0 / 3.0), 1e-12);
  EXPECT_NEAR(v.fillOtherSide, triangle * (1.0 / 3.0 + 2.0 / 3.0) + 2 * triangle, 1e-12);
}

TEST(DozerPushGrid, PeriodsAndTotalsFollowTheElevationsAndTheDozersRecords)
{
  CGeoZGrid source = FlatGrid(4, 4, 1.0, 10.0f);
  CDozerPushGrid push(source);
  push.SetSwellPercentage(25.0);
  push.PrepareRun(2);
  ASSERT_EQ(push.PeriodRecords().rowCount, 2);
  ASSERT_EQ(push.PeriodRecords().columnCount, 2);
  push.StartPeriod();

  tCalcData dozer;
  dozer.moveSamples = 3;
  dozer.productionMoveSeconds = 40;
  dozer.productionMoveDistance = 12.5;
  dozer.runStarts = 1;
  dozer.cutOtherSide = 2.0;
  dozer.fillOtherSide = 1.0;
  dozer.staticSeconds = 7;
  push.AddDozerPeriod(0, dozer);
  EXPECT_DOUBLE_EQ(dozer.cutOtherSide, 1.6) << "the dozer's record is scaled in place";
  push.AddDozerPeriod(0, dozer);
  const tCalcData& sum = *GridCellAt(push.PeriodRecords(), 0, 0);
  EXPECT_EQ(sum.moveSamples, 6);
  EXPECT_EQ(sum.productionMoveSeconds, 80);
  EXPECT_EQ(sum.staticSeconds, 14);
  EXPECT_EQ(sum.runStarts, 2);
  EXPECT_DOUBLE_EQ(sum.productionMoveDistance, 25.0);
  EXPECT_DOUBLE_EQ(sum.cutOtherSide, 1.6 + 1.28);

  // The blade lowers one inner cell by a metre during the period.
  SetElevation(push, 1, 1, 9.0f);
  push.ClosePeriod(0);
  const tCalcData& withGrid = *GridCellAt(push.PeriodRecords(), 0, 1);
  EXPECT_EQ(withGrid.moveSamples, 6) << "the grid's record takes the dozers' counts";
  EXPECT_EQ(withGrid.productionMoveSeconds, 80);
  // A node one metre down under six triangles of half a square metre, each a pyramid: 6 x 0.5/3,
  // times the volume factor.
  EXPECT_NEAR(withGrid.cutOtherSide, 6 * 0.5 / 3.0 * 0.8, 1e-9);
  EXPECT_DOUBLE_EQ(withGrid.fillOtherSide, 0.0);

  push.StartPeriod();
  SetElevation(push, 3, 3, 11.0f);  // no triangle holds both changed nodes
  push.ClosePeriod(1);
  EXPECT_DOUBLE_EQ(GridCellAt(push.PeriodRecords(), 1, 1)->cutOtherSide, 0.0)
      << "a period counts from its own start";
  EXPECT_NEAR(GridCellAt(push.PeriodRecords(), 1, 1)->fillOtherSide, 6 * 0.5 / 3.0 * 0.8, 1e-9);

  push.ComputeTotals();
  EXPECT_NEAR(push.Totals().cutOtherSide, 0.8, 1e-9) << "the run's totals count from its start";
  EXPECT_NEAR(push.Totals().fillOtherSide, 0.8, 1e-9);
  EXPECT_DOUBLE_EQ(push.Totals().cutPivotSide, 0.0);
}

TEST(DozerPushGrid, ComparisonCountsOnlyCellsBothGridsHave)
{
  CGeoZGrid source = FlatGrid(3, 3, 1.0, 10.0f);
  CDozerPushGrid push(source);
  push.SetSwellPercentage(25.0);
  CGeoZGrid other = FlatGrid(3, 3, 1.0, 12.0f);
  CGeoZGrid holed;
  holed.SetGrid(0.0, 0.0, 0.0, 1.0, 3, 3);  // no elevations at all
  const PushVolumes v = push.ComparisonVolumes(other);
  // Two metres up over the nodes inside the array; the sums are scaled on the other side only
  // (no pivot line), which holds everything.
  EXPECT_GT(v.fillOtherSide, 0.0);
  EXPECT_DOUBLE_EQ(v.fillPivotSide, 0.0);
  const PushVolumes unscaled = push.Volumes([&] {
    PushGridArray d;
    d.Resize(3, 3, 2.0);
    return d;
  }());
  EXPECT_NEAR(v.fillOtherSide, unscaled.fillOtherSide * 0.8, 1e-12);
  const PushVolumes none = push.ComparisonVolumes(holed);
  EXPECT_DOUBLE_EQ(none.fillOtherSide + none.cutOtherSide, 0.0);
}

TEST(DozerPushGrid, AChangedCellIsListedOnceAndTakenAway)
{
  CGeoZGrid source = FlatGrid(3, 3, 1.0, 0.0f);
  CDozerPushGrid push(source);
  push.AddChangedCell(1, 2);
  push.AddChangedCell(0, 0);
  push.AddChangedCell(1, 2);
  const auto cells = push.TakeChangedCells();
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0], std::make_pair(1, 2));
  EXPECT_EQ(cells[1], std::make_pair(0, 0));
  EXPECT_TRUE(push.TakeChangedCells().empty());
  bool refused = false;
  try {
    push.AddChangedCell(3, 0);
  } catch (CInvalidArgException* e) {
    e->Delete();
    refused = true;
  }
  EXPECT_TRUE(refused) << "a cell outside the grid";
}

TEST(DozerPushGrid, OutlineHoldsTheFourCornerCells)
{
  CGeoZGrid source = FlatGrid(5, 3, 2.0, 0.0f);
  CDozerPushGrid push(source);
  push.StoreOutline();
  const geo_nee* o = push.Outline();
  EXPECT_DOUBLE_EQ(o[0].east, 0.0);
  EXPECT_DOUBLE_EQ(o[1].east, 8.0);
  EXPECT_DOUBLE_EQ(o[2].north, 4.0);
  EXPECT_DOUBLE_EQ(o[3].east, 0.0);
  EXPECT_DOUBLE_EQ(o[3].north, 4.0);
}

namespace {

// Which cells of the grid the pivot line put on the pivot side, as rows of '#' (pivot side) and
// '.' (other side), north at the top; '?' for a cell without the pivot-line flag.
std::string Sides(CGeoZGrid& grid)
{
  std::string text;
  for (int j = grid.NRows() - 1; j >= 0; --j) {
    for (int i = 0; i < grid.NCols(); ++i) {
      const std::uint32_t f = grid.GridFlags(i, j);
      text += !(f & kPushCellPivotLine) ? '?' : (f & kPushCellPivotSide) ? '#' : '.';
    }
    text += '\n';
  }
  return text;
}

} // namespace

TEST(DozerPivotLine, ALineAcrossTheGridSplitsItsCellsAndKeepsTheirElevations)
{
  struct Case {
    const char* what;
    double east, north, azimuth, length;
  };
  // A line due north at east 2.5 over a 6 x 4 grid of 1 m cells: long enough to cross, ending
  // inside (carried out past the boundary), or pointing due north from inside.
  const Case cases[] = {
      {"crossing the whole grid", 2.5, -10.0, 0.0, 30.0},
      {"ending inside at both ends", 2.5, 1.0, 0.0, 1.5},
      {"one end inside", 2.5, -10.0, 0.0, 12.0},
  };
  for (const Case& k : cases) {
    MessageBoxes boxes;
    CGeoZGrid grid = FlatGrid(6, 4, 1.0, 7.0f);
    CGeoRoad road;
    StraightLine(road, k.east, k.north, k.azimuth, k.length);
    ASSERT_TRUE(CDozerPushGrid::SetPivotLine(grid, road)) << k.what;
    EXPECT_TRUE(boxes.shown.empty()) << k.what;
    const std::string sides = Sides(grid);
    // Every row splits between column 2 (east 2) and column 3 (east 3).
    const std::string split = sides.substr(0, 7);
    EXPECT_TRUE(split == "###...\n" || split == "...###\n") << k.what << "\n" << sides;
    EXPECT_EQ(sides, split + split + split + split) << k.what << "\n" << sides;
    EXPECT_DOUBLE_EQ(grid.GridElevation(5, 3), 7.0) << k.what;
  }
}

TEST(DozerPivotLine, ALineOutsideTheGridIsRefusedAndLeavesItAsItWas)
{
  MessageBoxes boxes;
  CGeoZGrid grid = FlatGrid(6, 4, 1.0, 7.0f);
  CGeoRoad road;
  StraightLine(road, 50.0, -10.0, 0.0, 30.0);
  EXPECT_FALSE(CDozerPushGrid::SetPivotLine(grid, road));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0], L"Pivot Line Does Not Intercept Grid! Create New Pivot Line");
  EXPECT_EQ(grid.GridFlags(0, 0), 0u);

  boxes.shown.clear();
  EXPECT_EQ(CDozerPushGrid::CreateFromGrid(grid, &road), nullptr);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1], L"Pivot line not imported");

  CDozerPushGrid* plain = CDozerPushGrid::CreateFromGrid(grid, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->InPivotMode());
  delete plain;
}

TEST(DozerPivotLine, APushGridWithAPivotLineSplitsItsVolumes)
{
  MessageBoxes boxes;
  CGeoZGrid grid = FlatGrid(6, 4, 1.0, 0.0f);
  CGeoRoad road;
  StraightLine(road, 2.5, -10.0, 0.0, 30.0);
  CDozerPushGrid* push = CDozerPushGrid::CreateFromGrid(grid, &road);
  ASSERT_NE(push, nullptr);
  EXPECT_TRUE(push->InPivotMode());
  PushGridArray d;
  d.Resize(7, 5, 1.0);
  const PushVolumes v = push->Volumes(d);
  EXPECT_GT(v.fillPivotSide, 0.0);
  EXPECT_GT(v.fillOtherSide, 0.0);
  EXPECT_NEAR(v.fillPivotSide + v.fillOtherSide, 24.0, 1e-9) << "every cell filled once";
  delete push;
}
