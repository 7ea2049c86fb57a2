// A dozer's push data: its dimensions from the settings, the body and swept footprints, the
// blade pushed into a production grid (elevations, cut and fill classes, volumes), and the times
// and distances the positions add to the statistics.
#include "velmora/production/DozerData.h"

#include "velmora/AppSettings.h"
#include "velmora/production/DozerPushGrid.h"
#include "zentha/GeoTypes.h"

#include "PushGridFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// Moves a dozer over small grids and compares what it leaves in two places: the grid's nodes and
// the dozer's statistics cells. A push test prepares the grid with StoreOutline and PrepareRun,
// sets positions with At, then lets ApplyToPushGrid carry the current position into both. At keeps
// the position before it as the previous one, so the movement tests call it twice before applying.
// The classification of a node is also tested alone, as a table, and SweptNodes wraps the whole
// sequence for the band between two positions.
constexpr double kPi = std::numbers::pi;

using pushgridtest::FlatGrid;

// A dozer of half width 1 m and length 2 m, tolerance 0.1 m, with one report period over one
// grid; its positions head north.
int AddDozer(CAppSettings& settings, double halfWidth, double length)
{
  DozerDimensions d;
  settings.AddDozer(d);
  // The six distances are from the ground, left, right, from the blade, from the rear, and the
  // height. Equal halves put the reference in the middle: half width 1 and length 2 give 1 + 1
  // across and 1 + 1 along.
  d.dimensions = {0.0, halfWidth, halfWidth, length / 2.0, length / 2.0, 2.0};
  settings.UpdateDozer(d);
  return d.number;
}

struct Dozer {
  explicit Dozer(double halfWidth = 1.0, double length = 2.0)
      : number(AddDozer(settings, halfWidth, length)), data(number)
  {
    EXPECT_TRUE(data.LoadDimensions(0.1, settings));
    // Sets up the single statistics cell, Cell(0, 0), that the tests read after a push.
    data.ResetCalcData(1, 1);
  }
  // Times are in milliseconds. The new record starts blank, so a test that wants another heading
  // has to set it after this call and rebuild the footprint it needs, as SweptNodes does.
  void At(double east, double north, double z, std::uint32_t flags, std::int64_t time = 0)
  {
    // Has to come before the reset below, which clears the same record through r. Movement times,
    // distances and the swept footprint are measured from this copy.
    data.Previous() = data.Current();
    tDozerData& r = data.Current();
    r = tDozerData{};
    r.easting = east;
    r.northing = north;
    r.elevation = z;
    r.flags = flags;
    r.time = time;
    // Comes last because the corners follow from the position just set. The swept footprint is not
    // rebuilt here.
    data.UpdateBodyFootprint();
  }
  // The declaration order matters: members are initialised in this order, AddDozer needs the
  // finished settings, and data needs the number that AddDozer returns.
  CAppSettings settings;
  int number = 0;
  CDozerData data;
};

} // namespace

TEST(DozerData, DimensionsComeFromTheSettingsOrStayAtTheirDefaults)
{
  CAppSettings settings;
  DozerDimensions d;
  settings.AddDozer(d);
  d.dimensions = {1.0, 1.0, 2.0, 1.5, 3.0, 2.5};  // 3 m wide, the receiver 1 m from the left
  settings.UpdateDozer(d);
  CDozerData found(d.number);
  EXPECT_TRUE(found.LoadDimensions(0.2, settings));
  // The sides 1 + 2 make 3 m, half of it 1.5, wherever the receiver sits between them. The length
  // is the sum 1.5 from the blade + 3 from the rear = 4.5.
  EXPECT_DOUBLE_EQ(found.HalfWidth(), 1.5);
  EXPECT_DOUBLE_EQ(found.Length(), 4.5);
  EXPECT_DOUBLE_EQ(found.RehandleTolerance(), 0.2);

  // A number the settings do not hold. The load reports false and leaves the default dimensions,
  // yet still takes over the tolerance passed with it.
  CDozerData missing(d.number + 40);
  EXPECT_FALSE(missing.LoadDimensions(0.3, settings));
  EXPECT_DOUBLE_EQ(missing.HalfWidth(), CDozerData::kDefaultHalfWidth);
  EXPECT_DOUBLE_EQ(missing.Length(), CDozerData::kDefaultLength);
  EXPECT_DOUBLE_EQ(missing.RehandleTolerance(), 0.3);
}

TEST(DozerData, TheBodyFootprintRunsBackFromTheBladeAcrossTheHeading)
{
  CDozerData dozer(1);  // the defaults: half width 2.5, length 6
  tDozerData& r = dozer.Current();
  r.easting = 100.0;
  r.northing = 200.0;
  r.elevation = 50.0;
  r.heading = kPi / 2.0;  // east
  // Chosen for round heights: the sine is 0.2, so an end of the blade 2.5 m from the middle lies
  // 2.5 * 0.2 = 0.5 m higher or lower.
  r.roll = std::asin(0.2);
  dozer.UpdateBodyFootprint();
  // The rolled half width as seen in plan, about 2.449 m instead of 2.5.
  const double wc = 2.5 * std::cos(r.roll);
  // Heading east, the left side is north of the reference point and the rear lies west.
  EXPECT_NEAR(r.bodyFootprint[0][0], 100.0, 1e-12);
  EXPECT_NEAR(r.bodyFootprint[0][1], 200.0 + wc, 1e-12);
  // A positive roll lowers the left end and raises the right one.
  EXPECT_NEAR(r.bodyFootprint[0][2], 50.0 - 0.5, 1e-12);
  EXPECT_NEAR(r.bodyFootprint[1][1], 200.0 - wc, 1e-12);
  EXPECT_NEAR(r.bodyFootprint[1][2], 50.0 + 0.5, 1e-12);
  // The rear corners lie the default length of 6 m behind the blade: 100 - 6 = 94.
  EXPECT_NEAR(r.bodyFootprint[2][0], 94.0, 1e-12);
  EXPECT_NEAR(r.bodyFootprint[2][1], 200.0 - wc, 1e-12);
  EXPECT_NEAR(r.bodyFootprint[3][0], 94.0, 1e-12);
  EXPECT_NEAR(r.bodyFootprint[3][1], 200.0 + wc, 1e-12);
  // The fifth point is the reference point itself, not a corner.
  EXPECT_DOUBLE_EQ(r.bodyFootprint[4][0], 100.0);
  EXPECT_DOUBLE_EQ(r.bodyFootprint[4][2], 50.0);

  dozer.Previous() = r;
  // The copied record still holds body corners computed at east 100. The swept corners are
  // nevertheless expected at 90, so they have to come from the previous position and not from its
  // stored footprint.
  dozer.Previous().easting = 90.0;
  dozer.UpdateSweptFootprint();
  // The ring starts at the left current end and returns over the previous blade from right to
  // left, so the outline does not cross itself.
  EXPECT_NEAR(r.sweptFootprint[0][1], 200.0 + wc, 1e-12) << "left current";
  EXPECT_NEAR(r.sweptFootprint[2][0], 90.0, 1e-12) << "right previous";
  EXPECT_NEAR(r.sweptFootprint[2][1], 200.0 - wc, 1e-12);
  EXPECT_NEAR(r.sweptFootprint[3][1], 200.0 + wc, 1e-12) << "left previous";
}

TEST(DozerData, AFootprintTouchesAGridWhenACornerLiesInItsOutline)
{
  CGeoZGrid source = FlatGrid(10, 10, 1.0, 10.0f);
  CDozerPushGrid grid(source);
  grid.StoreOutline();
  Dozer dozer;
  // The corners are at east 4 and 6, north 3 and 5, well inside the grid. The second position has
  // them at east -21 and -19, all off its west side.
  dozer.At(5.0, 5.0, 10.0, 0);
  EXPECT_TRUE(dozer.data.BodyFootprintTouches(grid));
  dozer.At(-20.0, 5.0, 10.0, 0);
  EXPECT_FALSE(dozer.data.BodyFootprintTouches(grid));
}

TEST(DozerNodeClass, EveryRowOfTheTable)
{
  // One call of ClassifyNode and its expected result: the node's flags before, the height
  // difference (above zero a fill, below zero a cut), whether new flags are written, which ones,
  // and whether the reference elevation moves. On the pivot side a cut moves the reference;
  // elsewhere a fill does.
  struct Row {
    std::uint32_t G;
    double Y;
    bool write;
    std::uint32_t flags;
    bool reference;
  };
  // Differences of 0.5 lie past this tolerance and 0.05 within it. From flags 12 a fill of 0.5
  // gives 13, but a fill of 0.05 leaves the flags as they are.
  const double t = 0.1;
  const Row rows[] = {
      // Pivot side (12).
      {12, 0.5, true, 13, false},  {13, 0.5, false, 13, false}, {13, 0.05, true, 15, false},
      {12, 0.05, false, 15, false}, {12, 0.0, false, 0, false},  {12, -0.05, true, 15, true},
      {15, -0.05, false, 15, true},
      // Other side of a pivot line (4).
      {4, 0.5, true, 5, true}, {5, 0.5, false, 5, true}, {4, 0.0, false, 0, false},
      {4, -0.5, true, 7, false},       {7, -0.5, false, 7, false}, {7, -0.05, true, 5, false},
      {4, -0.05, false, 5, false},
      // No pivot line (0) and the pivot side bit alone (8).
      {0, 0.5, true, 1, true},   {1, 0.5, false, 1, true},  {8, 0.5, true, 9, true},
      {0, -0.5, true, 3, false}, {11, -0.5, false, 11, false}, {0, -0.05, false, 0, false},
      {0, 0.0, false, 0, false},
  };
  for (const Row& row : rows) {
    const CDozerData::NodeClass n = CDozerData::ClassifyNode(row.G, row.Y, t);
    EXPECT_EQ(n.write, row.write) << "G " << row.G << " Y " << row.Y;
    // Where nothing is to be written the flags returned are not compared, so the flags column of
    // those rows is for the reader.
    if (row.write) {
      EXPECT_EQ(n.flags, row.flags) << "G " << row.G << " Y " << row.Y;
    }
    EXPECT_EQ(n.resetReference, row.reference) << "G " << row.G << " Y " << row.Y;
  }
}

TEST(DozerPush, TheBladeCutsTheNodesUnderItAndCountsTheirVolume)
{
  CGeoZGrid source = FlatGrid(20, 20, 1.0, 10.0f);
  CDozerPushGrid grid(source);
  grid.StoreOutline();
  grid.PrepareRun(1);
  grid.StartPeriod();
  Dozer dozer;
  // A level blade 0.5 m below the ground over east 8.5 ... 10.5, north 8.5 ... 10.5 (half
  // width 1, length 2 behind a reference at north 10.5): nodes 9 and 10 on both axes.
  dozer.At(9.5, 10.5, 9.5, dozerflag::kPushVolumes);
  dozer.data.ApplyToPushGrid(grid, 0, false, 0);
  int lowered = 0;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      const double z = grid.GridElevation(i, j);
      const bool under = i >= 9 && i <= 10 && j >= 9 && j <= 10;
      EXPECT_DOUBLE_EQ(z, under ? 9.5 : 10.0) << i << "," << j;
      // Flags 3 are what ClassifyNode gives for a node without a pivot line cut by 0.5, five times
      // the tolerance.
      EXPECT_EQ(grid.GridFlags(i, j), under ? 3u : 0u) << "cut past the tolerance: " << i << "," << j;
      lowered += under;
    }
  EXPECT_EQ(lowered, 4);
  EXPECT_EQ(grid.TakeChangedCells().size(), 4u);
  // Four interior nodes 0.5 m down, each in six triangles of half a square metre.
  const tCalcData& cell = dozer.data.Cell(0, 0);
  // A triangle with one corner lowered by 0.5 loses 0.5 * 0.5 / 3 m³. Six of them make 0.5 m³ for
  // a node, and four nodes make 2 m³.
  EXPECT_NEAR(cell.cutOtherSide, 4 * 6 * (0.5 * 0.5 / 3.0), 1e-9);
  EXPECT_DOUBLE_EQ(cell.fillOtherSide, 0.0);
  // A second way to the same figure: the totals come from the grid and the cell from the push, so
  // a push window that missed a changed node would make them differ.
  grid.ComputeTotals();
  EXPECT_NEAR(grid.Totals().cutOtherSide, cell.cutOtherSide, 1e-9) << "the window holds the whole change";
}

TEST(DozerPush, AFillRaisesTheReferenceAndAPushElsewhereClearsTheLastWindow)
{
  CGeoZGrid source = FlatGrid(20, 20, 1.0, 10.0f);
  CDozerPushGrid grid(source);
  grid.StoreOutline();
  grid.PrepareRun(1);
  Dozer dozer;
  // This position asks for a push without volumes. Its footprint, east and north 3.5 ... 5.5,
  // covers nodes 4 and 5 on both axes.
  dozer.At(4.5, 5.5, 10.25, dozerflag::kPush);
  dozer.data.ApplyToPushGrid(grid, 0, false, 0);
  EXPECT_EQ(grid.GridFlags(4, 4), 1u) << "filled";
  EXPECT_DOUBLE_EQ(grid.ReferenceElevations()[4][4], 10.25) << "a fill moves the reference up";
  EXPECT_DOUBLE_EQ(grid.Differences().At(4, 4), 0.25);

  dozer.At(14.5, 15.5, 9.0, dozerflag::kPushVolumes);
  dozer.data.ApplyToPushGrid(grid, 0, false, 0);
  EXPECT_DOUBLE_EQ(grid.Differences().At(4, 4), 0.0) << "the earlier window was cleared";
  EXPECT_DOUBLE_EQ(grid.Differences().At(14, 14), -1.0);
  // Four nodes a metre down make 4 m³. Differences left from the first push would appear as fill
  // or disturb this sum.
  EXPECT_NEAR(dozer.data.Cell(0, 0).cutOtherSide, 4 * 6 * (1.0 * 0.5 / 3.0), 1e-9)
      << "the second push's volumes hold nothing of the first";
  EXPECT_DOUBLE_EQ(dozer.data.Cell(0, 0).fillOtherSide, 0.0) << "the first push added no volumes";
}

TEST(DozerPush, ARaisedBladeChangesNoNodeButStillCountsItsMovement)
{
  CGeoZGrid source = FlatGrid(10, 10, 1.0, 10.0f);
  CDozerPushGrid grid(source);
  grid.StoreOutline();
  grid.PrepareRun(1);
  Dozer dozer;
  dozer.At(4.5, 5.5, 10.0, 0, 0);
  // The blade is 1 m below the ground over node (4, 5), so without the raised flag this position
  // would cut it.
  dozer.At(4.5, 6.5, 9.0,
           dozerflag::kPushVolumes | dozerflag::kBladeRaised | dozerflag::kMoved | dozerflag::kContinuous |
               dozerflag::kProduction,
           1000);
  dozer.data.ApplyToPushGrid(grid, 0, false, 0);
  EXPECT_DOUBLE_EQ(grid.GridElevation(4, 5), 10.0);
  EXPECT_EQ(grid.GridFlags(4, 5), 0u);
  const tCalcData& cell = dozer.data.Cell(0, 0);
  EXPECT_DOUBLE_EQ(cell.cutOtherSide + cell.fillOtherSide, 0.0);
  EXPECT_EQ(cell.moveSamples, 1);
  EXPECT_EQ(cell.productionMoveSeconds, 1);
  // The distance is measured in space: 1 m north and 1 m down give the square root of 2.
  EXPECT_NEAR(cell.productionMoveDistance, std::sqrt(2.0), 1e-12);
  EXPECT_TRUE(dozer.data.Current().flags & dozerflag::kProcessed);
}

TEST(DozerPush, ANodeFirstTouchedTakesTheBladeEverywhereAndKeepsItsFlags)
{
  CGeoZGrid source;
  source.SetGrid(0.0, 0.0, 0.0, 1.0, 10, 10);  // no elevations
  CDozerPushGrid grid(source);
  grid.StoreOutline();
  grid.PrepareRun(1);
  Dozer dozer;
  dozer.At(4.5, 5.5, 8.0, dozerflag::kPushVolumes);
  dozer.data.ApplyToPushGrid(grid, 0, false, 0);
  // With no ground to compare against, the blade's elevation becomes the start, period start and
  // reference as well. The difference is therefore zero, and neither volume nor flags result.
  EXPECT_DOUBLE_EQ(grid.GridElevation(4, 4), 8.0);
  EXPECT_DOUBLE_EQ(grid.StartElevations()[4][4], 8.0);
  EXPECT_DOUBLE_EQ(grid.PeriodStartElevations()[4][4], 8.0);
  EXPECT_DOUBLE_EQ(grid.ReferenceElevations()[4][4], 8.0);
  EXPECT_DOUBLE_EQ(grid.Differences().At(4, 4), 0.0);
  EXPECT_EQ(grid.GridFlags(4, 4), 0u);
  EXPECT_DOUBLE_EQ(dozer.data.Cell(0, 0).cutOtherSide, 0.0);
}

TEST(DozerPush, AFootprintOnNodeCoordinatesStartsItsWindowOneNodeBefore)
{
  CGeoZGrid source = FlatGrid(10, 10, 1.0, 10.0f);
  CDozerPushGrid grid(source);
  grid.StoreOutline();
  grid.PrepareRun(1);
  Dozer dozer;
  // Corners on east 3 and 5, north 3 and 5: the window runs over nodes 2 ... 4.
  dozer.At(4.0, 5.0, 9.0, dozerflag::kPush);
  dozer.data.ApplyToPushGrid(grid, 0, false, 0);
  // Node 4 lies inside the footprint. Node 5 lies exactly on its edge, and the window ends before
  // it.
  EXPECT_DOUBLE_EQ(grid.GridElevation(4, 4), 9.0) << "inside";
  EXPECT_DOUBLE_EQ(grid.GridElevation(5, 4), 10.0) << "node 5 is past the window";
}

TEST(DozerPush, AGridTurnedHalfRoundTakesTheFootprintOnItsOwnCells)
{
  // Cell (i, j) of a grid turned 180 degrees about its origin (east 20, north 20) lies at
  // (20 - i, 20 - j).
  CGeoZGrid source = FlatGrid(10, 10, 1.0, 10.0f, kPi, 20.0, 20.0);
  CDozerPushGrid grid(source);
  grid.StoreOutline();
  grid.PrepareRun(1);
  Dozer dozer;
  // Nodes at east 15 and 16 are columns 5 and 4 here, and the rows run the same way, so the four
  // cells from (4, 4) to (5, 5) are lowered.
  dozer.At(15.5, 16.5, 9.0, dozerflag::kPush);  // over east 14.5 ... 16.5, north 14.5 ... 16.5
  ASSERT_TRUE(dozer.data.BodyFootprintTouches(grid));
  dozer.data.ApplyToPushGrid(grid, 0, false, 0);
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      const bool under = 20 - i >= 15 && 20 - i <= 16 && 20 - j >= 15 && 20 - j <= 16;
      EXPECT_DOUBLE_EQ(grid.GridElevation(i, j), under ? 9.0 : 10.0) << i << "," << j;
    }
}

TEST(DozerMovement, TimesAndDistancesByTheFlags)
{
  struct Case {
    const char* what;
    std::int64_t previous, current;
    double distance;
    std::uint32_t flags;
    int samples;
    std::int64_t production, other, still;
    bool processed;
  };
  using namespace dozerflag;
  // The steps at 3 and 15 m/s are processed and the one at 25 m/s is not, though it still counts
  // as a sample. A delay is processed but adds neither sample nor time.
  const Case cases[] = {
      {"production step", 0, 10'000, 30.0, kMoved | kContinuous | kProduction, 1, 10, 0, 0, true},
      {"other step rounds to the second", 0, 2'499, 2.0, kMoved | kContinuous, 1, 0, 2, 0, true},
      {"25 m/s counts the sample only", 0, 10'000, 250.0, kMoved | kContinuous | kProduction, 1, 0, 0, 0, false},
      {"same time: speed over one second", 5'000, 5'000, 15.0, kMoved | kContinuous, 1, 0, 0, 0, true},
      {"previous later: no time", 9'000, 5'000, 1.0, kMoved | kContinuous, 1, 0, 0, 0, true},
      {"standing", 0, 4'000, 0.0, 0, 0, 0, 0, 4, true},
      {"a gap adds nothing", 0, 4'000, 3.0, kMoved, 0, 0, 0, 0, false},
      {"in a delay", 0, 4'000, 3.0, kMoved | kContinuous | kDelay, 0, 0, 0, 0, true},
  };
  for (const Case& k : cases) {
    CGeoZGrid source = FlatGrid(200, 10, 1.0, 10.0f);
    CDozerPushGrid grid(source);
    grid.StoreOutline();
    grid.PrepareRun(1);
    Dozer dozer;
    dozer.At(5.0, 5.0, 10.0, 0, k.previous);
    // The raised blade leaves the grid alone, while the push flag takes the position through the
    // movement count and not the idle count of the next test.
    dozer.At(5.0 + k.distance, 5.0, 10.0, k.flags | kPush | kBladeRaised, k.current);
    dozer.data.ApplyToPushGrid(grid, 0, false, 0);
    const tCalcData& cell = dozer.data.Cell(0, 0);
    EXPECT_EQ(cell.moveSamples, k.samples) << k.what;
    EXPECT_EQ(cell.productionMoveSeconds, k.production) << k.what;
    EXPECT_EQ(cell.otherMoveSeconds, k.other) << k.what;
    EXPECT_EQ(cell.staticSeconds, k.still) << k.what;
    EXPECT_EQ((dozer.data.Current().flags & kProcessed) != 0, k.processed) << k.what;
  }
}

TEST(DozerMovement, AnUnpushedPositionCountsIdleTimeAndARunStart)
{
  CGeoZGrid source = FlatGrid(10, 10, 1.0, 10.0f);
  CDozerPushGrid grid(source);
  grid.StoreOutline();
  grid.PrepareRun(1);
  Dozer dozer;
  dozer.At(5.0, 5.0, 10.0, 0, 10'000);
  dozer.At(5.0, 5.0, 10.0, dozerflag::kRunStart, 2'500);  // earlier: the magnitude counts
  dozer.data.ApplyToPushGrid(grid, 0, false, 0);
  // The times differ by 7,500 ms, which counts as 7 whole seconds: the half is dropped.
  EXPECT_EQ(dozer.data.Cell(0, 0).staticSeconds, 7);
  EXPECT_EQ(dozer.data.Cell(0, 0).runStarts, 1);
  EXPECT_TRUE(dozer.data.Current().flags & dozerflag::kProcessed);

  dozer.At(5.0, 5.0, 10.0, dozerflag::kDelay, 20'000);
  dozer.data.ApplyToPushGrid(grid, 0, false, 0);
  EXPECT_EQ(dozer.data.Cell(0, 0).staticSeconds, 7) << "a delay adds no idle time";
}

TEST(DozerPush, ANodeKeepsItsPivotSideAndItsStoredValuesWhenTheBladeWritesIt)
{
  CGeoZGrid source = FlatGrid(10, 10, 1.0, 10.0f);
  const std::uint32_t pivotSide = kPushCellPivotLine | kPushCellPivotSide;
  const std::uint32_t value = 77;
  const float attribute = 2.5f;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      const float z = 10.0f;
      // The pivot flags, value and attribute go into the source before the push grid is built from
      // it, so that the push grid starts with them.
      source.SetValue(i, j, &z, &pivotSide, &value, nullptr, &attribute);
    }
  CDozerPushGrid grid(source);
  grid.StoreOutline();
  grid.PrepareRun(1);
  Dozer dozer;
  dozer.At(4.5, 5.5, 9.95, dozerflag::kPushVolumes);  // 5 cm down: within the tolerance of 0.1
  dozer.data.ApplyToPushGrid(grid, 0, false, 0);
  std::uint32_t flags = 0, kept = 0;
  float keptAttribute = 0.0f;
  grid.GetValue(4, 4, nullptr, &flags, &kept, nullptr, &keptAttribute);
  EXPECT_EQ(flags, 15u) << "a cut on the pivot side (12) is a fill rehandle class, 15";
  EXPECT_EQ(kept, value);
  EXPECT_EQ(keptAttribute, attribute);
  // Compared within a margin because 9.95 has no exact binary form, unlike the 9.5 or 10.25 of
  // other tests.
  EXPECT_NEAR(grid.ReferenceElevations()[4][4], 9.95, 1e-6) << "a cut on the pivot side moves the reference";
  // The tolerance decides the class only; the 5 cm still count as cut volume, on the pivot side.
  EXPECT_GT(dozer.data.Cell(0, 0).cutPivotSide, 0.0);
  EXPECT_DOUBLE_EQ(dozer.data.Cell(0, 0).cutOtherSide, 0.0);
}

namespace {

// The nodes a swept blade lowers when it moves from (9.5, 9.5) to `east`, `north` with the
// heading `heading` on a flat 20 x 20 grid of 1 m cells.
std::vector<std::pair<int, int>> SweptNodes(double east, double north, double heading)
{
  CGeoZGrid source = FlatGrid(20, 20, 1.0, 10.0f);
  CDozerPushGrid grid(source);
  grid.StoreOutline();
  grid.PrepareRun(1);
  Dozer dozer;
  // This position is never applied. It serves as the previous end of the band, so the nodes found
  // belong to the sweep alone.
  dozer.At(9.5, 9.5, 9.0, dozerflag::kPush);
  dozer.At(east, north, 9.0, dozerflag::kPush | dozerflag::kSwept);
  // Set after At, which blanks the record, and before the swept footprint, which is built from it.
  dozer.data.Current().heading = heading;
  dozer.data.UpdateSweptFootprint();
  dozer.data.ApplyToPushGrid(grid, 0, true, 0);
  std::vector<std::pair<int, int>> lowered;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j)
      if (grid.GridElevation(i, j) < 10.0)
        lowered.emplace_back(i, j);
  return lowered;
}

} // namespace

TEST(DozerPush, ASweptBladeRunningFarOffTheGridPushesTheNodesItCrossesInIt)
{
  // A move to a place far off (a bad position) sweeps a long thin band; its part over the grid
  // is pushed the same however far past the int range of node numbers the band runs on.
  const struct {
    // Each case pairs a far end with a near one in the same direction. The heading lies along the
    // line of travel, so the blade stands across it and the band is 2 m wide.
    const char* what;
    double east, north, nearEast, nearNorth, heading;
  } cases[] = {
      {"south", 9.5, -1e10, 9.5, -1e3, 0.0},
      {"west", -1e10, 9.5, -1e3, 9.5, kPi / 2},
      {"north", 9.5, 1e10, 9.5, 1e3, 0.0},
      {"east", 1e10, 9.5, 1e3, 9.5, kPi / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With 1 m cells an end 1,000 m away still has a node number that fits an int, while 1e10 is
    // beyond its limit of about 2.1e9. The near result is therefore the measure for the far one.
    const auto near = SweptNodes(c.nearEast, c.nearNorth, c.heading);
    // Keeps the comparison below from passing on two empty lists.
    ASSERT_GE(near.size(), 10u) << "the band over the grid is pushed";
    EXPECT_EQ(SweptNodes(c.east, c.north, c.heading), near);
  }
}
