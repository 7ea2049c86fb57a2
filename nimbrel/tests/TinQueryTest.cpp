// The TIN query against a site database of the test's own: machines whose implement edge or
// primary point drives over a design TIN, the as-built TIN that results (its points are the swept
// cells' centres at the elevations the machine's plane gives them, clipped to the design's
// regions and holes), the progress and completion the callback receives, which samples are
// skipped, and how a cancel, a destruction or a failed position query ends a run. The surface
// steps alone (cells to a trimmed, clipped TIN) are checked without the database as well.
#include "nimbrel/HalvexTIN.h"
#include "nimbrel/TarvelloQuery.h"
#include "nimbrel/TarvelloQueryCallback.h"
#include "nimbrel/TarvelloQueryImpl.h"
#include "nimbrel/TarvelloTinQuery.h"
#include "nimbrel/TarvelloTinQueryImpl.h"
#include "nimbrel/tests/OffsetMachine.h"
#include "nimbrel/tests/QueryChecks.h"
#include "nimbrel/tests/SiteDbTest.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "testsupport/KeptLog.h"
#include "testsupport/WaitFor.h"
#include "testsupport/sitedb/PositionHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace nimbreltest::tinquery {
namespace {

using namespace Nimbrel;
using testsupport::sitedb::AddPosition;
using testsupport::sitedb::PositionRow;

constexpr auto kRunLimit = std::chrono::seconds(60);
constexpr double kE0 = 1000, kN0 = 2000; // the design's south-west corner

// Records what the query reports; `onProgress` runs on the worker after each progress value.
class Recorder : public iTarvelloQueryCallback {
public:
  void OnProgress(std::int32_t percent) override
  {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_progress.push_back(percent);
    }
    if (onProgress)
      onProgress(percent);
  }
  void OnComplete(std::int32_t success) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_complete.push_back(success);
  }
  std::vector<int> Progress()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_progress;
  }
  std::vector<int> Completions()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_complete;
  }
  bool WaitCompleted(std::size_t runs = 1)
  {
    return testsupport::WaitFor([&] { return Completions().size() >= runs; }, kRunLimit);
  }
  void Clear()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_progress.clear();
    m_complete.clear();
  }
  bool Saw(int percent)
  {
    const std::vector<int> p = Progress();
    return std::find(p.begin(), p.end(), percent) != p.end();
  }

  std::function<void(int)> onProgress;

private:
  std::mutex m_mutex;
  std::vector<int> m_progress, m_complete;
};

// A design TIN of rectangles (east, north, width, height) made of two triangles each, minus the
// holes (a frame of eight triangles around each); every hole lies inside the first rectangle.
std::unique_ptr<HalvexTIN> Design(const std::vector<std::array<double, 4>>& rectangles,
                                  const std::array<double, 4>* hole = nullptr)
{
  std::vector<double> points;
  std::vector<int> triangles;
  const auto corners = [&](const std::array<double, 4>& r) {
    const int first = static_cast<int>(points.size() / 3);
    for (const auto& [e, n] : {std::pair{r[0], r[1]}, std::pair{r[0] + r[2], r[1]},
                               std::pair{r[0] + r[2], r[1] + r[3]}, std::pair{r[0], r[1] + r[3]}})
      points.insert(points.end(), {e, n, 100.0});
    return first;
  };
  for (std::size_t k = 0; k < rectangles.size(); ++k) {
    const int o = corners(rectangles[k]);
    if (k == 0 && hole) {
      const int i = corners(*hole);
      for (int s = 0; s < 4; ++s) {
        const int a = o + s, b = o + (s + 1) % 4, c = i + s, d = i + (s + 1) % 4;
        triangles.insert(triangles.end(), {a, b, d, a, d, c});
      }
    } else {
      triangles.insert(triangles.end(), {o, o + 1, o + 2, o, o + 2, o + 3});
    }
  }
  auto design = std::make_unique<HalvexTIN>();
  halvextin_Error error = halvextin_NoError;
  EXPECT_EQ(design->SetTINData(L"Design", static_cast<int>(points.size() / 3), points.data(),
                               static_cast<int>(triangles.size() / 3), triangles.data(), 0, nullptr, error),
            1);
  return design;
}

std::unique_ptr<HalvexTIN> Rectangle100By50()
{
  return Design({{kE0, kN0, 100, 50}});
}

struct Point {
  double e, n, z;
};

std::vector<Point> PointsOf(HalvexTIN& tin)
{
  std::vector<Point> points;
  for (int i = 0; i < tin.NumberOfPoints(); ++i) {
    Point p{};
    if (tin.GetNthPoint(i, p.e, p.n, p.z))
      points.push_back(p);
  }
  return points;
}

// The plan area of the TIN's live triangles.
double TriangleArea(HalvexTIN& tin, const std::function<void(const Point&)>& eachCentroid = {})
{
  double area = 0;
  for (int t = 0; t < tin.NumberOfTriangles(); ++t) {
    int a, b, c;
    if (!tin.GetNthTriangle(t, a, b, c))
      continue;
    Point p[3];
    for (int k = 0; k < 3; ++k)
      tin.GetNthPoint(k == 0 ? a : k == 1 ? b : c, p[k].e, p[k].n, p[k].z);
    area += std::fabs((p[1].e - p[0].e) * (p[2].n - p[0].n) - (p[2].e - p[0].e) * (p[1].n - p[0].n)) / 2;
    if (eachCentroid)
      eachCentroid({(p[0].e + p[1].e + p[2].e) / 3, (p[0].n + p[1].n + p[2].n) / 3, 0});
  }
  return area;
}

// The implement's cutting edge: left end at the antenna, right end `width` east of it and
// `rise` higher; the primary point `primaryRise` above the antenna.
std::vector<OffsetPoint> EdgeAndPrimary(double width = 10.4, double rise = 2.08, double primaryRise = 7)
{
  return {{{L"Blade", L"Implement Left"}, 0, 0, 0},
          {{L"Blade", L"Implement Right"}, width, 0, rise},
          {{L"", L"Primary"}, 0, 0, primaryRise}};
}

class TinQueryTest : public SiteDbTest {
protected:
  void SetUp() override
  {
    SiteDbTest::SetUp();
    ASSERT_TRUE(testsupport::sitedb::DefinePositionHistory(*db));
    OpenSiteDatabase();
    server.SelectSite(65539);
    server.Impl()->databaseVersion = 28;
    machine = EdgeAndPrimary();
  }
  // The position query of every machine; each client's machine offers `machine`'s points.
  std::unique_ptr<cTarvelloQuery> PositionQuery()
  {
    auto query = std::make_unique<cTarvelloQuery>(
        server, std::vector<std::uint32_t>{}, std::vector<cPointOfInterest>{}, 0, 0,
        std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{},
        std::vector<std::uint32_t>{}, 0, 0, 0, 0, nullptr);
    query->Impl()->SetMachineLookup(
        [this](std::uint32_t, std::int64_t) { return NewOffsetMachine(machine, primaryName); });
    return query;
  }

  // A sample of the antenna at (east, north, elevation) relative to the design's corner.
  void Sample(double e, double n, double z, int client = 7, double roll = 0, double heading = 0)
  {
    PositionRow r = SampleRow(10 * rows++, client);
    r.x = kE0 + e;
    r.y = kN0 + n;
    r.z = z;
    r.roll = roll;
    r.heading = heading;
    ASSERT_TRUE(AddPosition(*db, r));
  }
  // The antenna driven north at `e` from `n0` in steps of `step` while below `n1`.
  void DriveNorth(double e, double n0, double n1, double step, double z = 100, int client = 7)
  {
    for (double n = n0; n < n1; n += step)
      Sample(e, n, z, client);
  }
  // The antenna driven back and forth between `e0` and `e1` on rows `step` apart from `n0` while
  // below `n1`: a point that sweeps an area.
  void Mow(double e0, double e1, double n0, double n1, double step, double z = 100)
  {
    bool east = true;
    for (double n = n0; n < n1; n += step, east = !east) {
      Sample(east ? e0 : e1, n, z);
      Sample(east ? e1 : e0, n, z);
    }
  }

  // Runs a TIN query over `design` to its completion; the result (null when none).
  std::unique_ptr<HalvexTIN> RunQuery(HalvexTIN* design, double interval = 1.0)
  {
    auto query = PositionQuery();
    cTarvelloTinQuery tin(*query, design, interval, L"As built", &recorder);
    EXPECT_EQ(tin.Execute(), 0);
    EXPECT_TRUE(recorder.WaitCompleted());
    std::unique_ptr<HalvexTIN> result(tin.GetTinResult());
    EXPECT_EQ(tin.GetTinResult(), nullptr) << "handed over once";
    return result;
  }

  std::vector<OffsetPoint> machine;
  CString primaryName = L"Primary";
  Recorder recorder;
  int rows = 0;
};

const std::vector<int> kFullProgress = {0, 10, 50, 60, 70, 80, 95, 100};

TEST_F(TinQueryTest, AnEdgeDrivenNorthLeavesTheSweptCellsAtTheEdgesElevation)
{
  // The edge spans columns 60 to 70 and runs from row 36 to row 46 of the design's 1 m grid, north
  // of both diagonals of the design's two triangles; it never lies on a cell border.
  DriveNorth(60.3, 36.3, 46.4, 1.25);
  auto design = Rectangle100By50();
  auto result = RunQuery(design.get());
  EXPECT_EQ(recorder.Progress(), kFullProgress);
  EXPECT_EQ(recorder.Completions(), std::vector<int>{1});
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result->Name(), L"As built");

  // Every cell the edge passed over, except those under its last position (still held by the
  // updater), at the height of the edge's plane over the cell's centre: the edge rises 2.08 m
  // over 10.4 m eastwards and the plane leans north level.
  std::map<std::pair<int, int>, double> expected;
  for (int c = 60; c <= 70; ++c)
    for (int r = 36; r <= 45; ++r)
      expected[{c, r}] = static_cast<float>(100 + (c + 0.5 - 60.3) * 0.2);
  std::map<std::pair<int, int>, double> found;
  for (const Point& p : PointsOf(*result)) {
    const double c = p.e - kE0 - 0.5, r = p.n - kN0 - 0.5;
    ASSERT_NEAR(c, std::round(c), 1e-9) << "a cell centre";
    ASSERT_NEAR(r, std::round(r), 1e-9) << "a cell centre";
    found[{static_cast<int>(std::round(c)), static_cast<int>(std::round(r))}] = p.z;
  }
  ASSERT_EQ(found.size(), expected.size());
  for (const auto& [cell, z] : expected) {
    ASSERT_TRUE(found.count(cell)) << cell.first << "," << cell.second;
    EXPECT_NEAR(found[cell], z, 1e-5) << cell.first << "," << cell.second;
  }
  EXPECT_NEAR(TriangleArea(*result), 10.0 * 9.0, 1e-6) << "the cells' centres, all joined";
}

TEST_F(TinQueryTest, TheWorkingGridCoversTheDesignWithOneCellMoreEachWay)
{
  const struct {
    double minE, minN, maxE, maxN, interval;
    bool made;
    std::int32_t columns, rows;
  } cases[] = {
      {1000, 2000, 1100, 2050, 1.0, true, 101, 51},
      {1000, 2000, 1100, 2050, 0.5, true, 201, 101},
      {1000, 2000, 1100.9, 2050.2, 1.0, true, 101, 51},
      {0, 0, 0, 0, 1.0, true, 1, 1},
      {1000, 2000, 1100, 2050, 0.0, false, 0, 0},
      {1000, 2000, 1100, 2050, -1.0, false, 0, 0},
      {1000, 2000, 1100, 2050, std::nan(""), false, 0, 0},
      {1000, 2000, 1100, 2050, std::numeric_limits<double>::infinity(), false, 0, 0},
      {-1e300, 2000, 1e300, 2050, 1.0, false, 0, 0},
      {1000, 2000, 1100, 2050, 1e-9, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval);
    std::int32_t columns = 0, rows = 0;
    EXPECT_EQ(
        cTarvelloTinQueryImpl::WorkingGridSize(c.minE, c.minN, c.maxE, c.maxN, c.interval, columns, rows),
        c.made);
    if (c.made) {
      EXPECT_EQ(columns, c.columns);
      EXPECT_EQ(rows, c.rows);
    }
  }
}

TEST_F(TinQueryTest, TheWorkingGridReachesOneCellBeyondTheDesignsEastAndNorthSides)
{
  // The edge overhangs the design's east side, or drives past its north side; cells of column 100
  // (1100 to 1101) and row 50 (2050 to 2051) exist, so the as-built TIN reaches past the side and
  // the clipping ends it there. Without them it would end half a cell short.
  const struct {
    const char* label;
    double east, fromNorth, toNorth;
    double e0, n0, e1, n1; // the result's extents, from the design's corner
  } cases[] = {
      {"east", 95.3, 36.3, 46.4, 95.5, 36.5, 100, 45.5},
      {"north", 60.3, 44.3, 51.9, 60.5, 44.5, 70.5, 50},
  };
  auto design = Rectangle100By50();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(db->Sql("DELETE FROM slo.\"PosnHist\";"));
    DriveNorth(c.east, c.fromNorth, c.toNorth, 1.25);
    recorder.Clear();
    auto result = RunQuery(design.get());
    ASSERT_NE(result, nullptr);
    double e0, n0, e1, n1;
    result->GetExtents(e0, n0, e1, n1);
    EXPECT_NEAR(e0, kE0 + c.e0, 1e-9);
    EXPECT_NEAR(n0, kN0 + c.n0, 1e-9);
    EXPECT_NEAR(e1, kE0 + c.e1, 1e-9);
    EXPECT_NEAR(n1, kN0 + c.n1, 1e-9);
  }
}

TEST_F(TinQueryTest, TwoRegionsAndAHoleClipTheAsBuiltTinToAllThree)
{
  // The first region has a hole; the second lies apart from it. The region and hole polygons
  // each take their own points' indexes in the boundary TIN.
  const std::array<double, 4> hole{kE0 + 10, kN0 + 20, 20, 10};
  auto design = Design({{kE0, kN0, 40, 50}, {kE0 + 60, kN0, 40, 50}}, &hole);
  machine = EdgeAndPrimary(99.4, 0);
  DriveNorth(0.3, 0.3, 49.7, 1.25);
  auto result = RunQuery(design.get());
  ASSERT_NE(result, nullptr);
  // The as-built cells' centres span 0.5 ... 99.5 east and 0.5 ... 48.5 north.
  const auto inside = [](const Point& p, double e0, double n0, double e1, double n1) {
    return p.e > kE0 + e0 && p.e < kE0 + e1 && p.n > kN0 + n0 && p.n < kN0 + n1;
  };
  int inFirst = 0, inSecond = 0;
  const double area = TriangleArea(*result, [&](const Point& c) {
    EXPECT_FALSE(inside(c, 10, 20, 30, 30)) << "in the hole: " << c.e << "," << c.n;
    EXPECT_FALSE(inside(c, 40, 0, 60, 50)) << "between the regions: " << c.e << "," << c.n;
    inFirst += inside(c, 0, 0, 40, 50);
    inSecond += inside(c, 60, 0, 100, 50);
  });
  EXPECT_GT(inFirst, 0);
  EXPECT_GT(inSecond, 0);
  // The clipping leaves thin slivers along its cut lines uncovered: a few square metres.
  EXPECT_NEAR(area, 2 * 39.5 * 48 - 20 * 10, 20);
}

TEST_F(TinQueryTest, TwoClientsOverTheSameGroundShareTheGridAndTheLaterPassWins)
{
  machine = EdgeAndPrimary(10.4, 0);
  DriveNorth(60.3, 36.3, 46.4, 1.25, 100, 7);
  DriveNorth(60.3, 36.3, 46.4, 1.25, 105, 8);
  auto design = Rectangle100By50();
  auto result = RunQuery(design.get());
  ASSERT_NE(result, nullptr);
  const std::vector<Point> points = PointsOf(*result);
  EXPECT_EQ(points.size(), 110u) << "one cell each, whichever client passed";
  for (const Point& p : points)
    ASSERT_NEAR(p.z, 105, 1e-4);
}

TEST_F(TinQueryTest, OnlyBothEdgePointsSpeltExactlyMakeAnEdgeElseThePrimaryPointServes)
{
  const OffsetPoint left{{L"Blade", L"Implement Left"}, 0, 0, 0};
  const OffsetPoint right{{L"Blade", L"Implement Right"}, 1.4, 0, 0};
  const OffsetPoint primary{{L"", L"Primary"}, 0, 0, 7};
  const struct {
    const char* label;
    std::vector<OffsetPoint> points;
    const wchar_t* primaryName;
    double elevation; // of every result point; 0: no result
  } cases[] = {
      {"both edge points", {left, right, primary}, L"Primary", 100},
      {"both, of two right ends the later",
       {left, {{L"Bucket", L"Implement Right"}, 1.4, 0, 50}, right, primary},
       L"Primary",
       100},
      {"only the left end", {left, primary}, L"Primary", 107},
      {"only the right end", {right, primary}, L"Primary", 107},
      {"a name in lower case", {{{L"Blade", L"implement left"}, 0, 0, 0}, right, primary}, L"Primary", 107},
      {"a name with a trailing blank",
       {left, {{L"Blade", L"Implement Right "}, 1.4, 0, 0}, primary},
       L"Primary",
       107},
      {"no primary point and one edge end", {left}, L"Cab", 0},
  };
  auto design = Rectangle100By50();
  Mow(60.3, 66.7, 36.5, 44, 1.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    machine = c.points;
    primaryName = c.primaryName;
    recorder.Clear();
    auto result = RunQuery(design.get());
    if (c.elevation == 0) {
      EXPECT_EQ(result, nullptr);
      EXPECT_EQ(recorder.Completions(), std::vector<int>{0});
      EXPECT_EQ(recorder.Progress(), (std::vector<int>{0, 10, 50, 60, 100})) << "no cells: no triangles";
      continue;
    }
    ASSERT_NE(result, nullptr);
    const std::vector<Point> points = PointsOf(*result);
    ASSERT_GT(points.size(), 20u);
    for (const Point& p : points)
      ASSERT_NEAR(p.z, c.elevation, 1e-4);
  }
}

TEST_F(TinQueryTest, SamplesWithAnUnsetOrNonFiniteValueAreSkipped)
{
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  machine = {{{L"", L"Primary"}, 0, 0, 0}};
  const struct {
    const char* label;
    double e, n, z, roll, heading;
  } cases[] = {
      // North of the path, within a step of both halves: used, it would add cells there.
      {"elevation 0", 63, 47, 0, 0, 0},           {"roll not a number", 63, 47, 100, nan, 0},
      {"heading infinite", 63, 47, 100, 0, inf},  {"easting not a number", nan, 40, 100, 0, 0},
      {"northing infinite", 63, -inf, 100, 0, 0},
  };
  auto design = Rectangle100By50();
  // A path mown at 100 m in two halves; what it leaves without any sample between the halves.
  const auto path = [&](const std::function<void()>& between) {
    ASSERT_TRUE(db->Sql("DELETE FROM slo.\"PosnHist\";"));
    Mow(60.3, 66.7, 36.5, 40, 1.0);
    between();
    Mow(60.3, 66.7, 40.5, 44, 1.0);
  };
  const auto sorted = [](std::vector<Point> points) {
    std::vector<std::array<double, 3>> out;
    for (const Point& p : points)
      out.push_back({p.e, p.n, p.z});
    std::sort(out.begin(), out.end());
    return out;
  };
  path([] {});
  auto plain = RunQuery(design.get());
  ASSERT_NE(plain, nullptr);
  const auto expected = sorted(PointsOf(*plain));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A sample used would drag cells to another height or break the path.
    path([&] { Sample(c.e, c.n, c.z, 7, c.roll, c.heading); });
    recorder.Clear();
    auto result = RunQuery(design.get());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(sorted(PointsOf(*result)), expected);
  }
  // And a run of nothing but such samples has nothing to make a TIN of.
  ASSERT_TRUE(db->Sql("DELETE FROM slo.\"PosnHist\";"));
  for (int i = 0; i < 5; ++i)
    Sample(60 + i, 40, 0);
  recorder.Clear();
  EXPECT_EQ(RunQuery(design.get()), nullptr);
  EXPECT_EQ(recorder.Completions(), std::vector<int>{0});
}

TEST_F(TinQueryTest, ADesignWithoutATinEndsTheRunAtOnce)
{
  DriveNorth(60.3, 36.3, 46.4, 1.25);
  HalvexTIN empty;
  EXPECT_EQ(RunQuery(&empty), nullptr);
  EXPECT_EQ(recorder.Progress(), std::vector<int>{100});
  EXPECT_EQ(recorder.Completions(), std::vector<int>{0});
  ASSERT_TRUE(db->ClearCalls());
  recorder.Clear();
  EXPECT_EQ(RunQuery(nullptr), nullptr);
  EXPECT_EQ(recorder.Progress(), std::vector<int>{100});
  EXPECT_TRUE(db->Calls().empty()) << "the position query was never run";
}

TEST_F(TinQueryTest, APositionQueryWithoutRowsOrThatFailsEndsWithoutAResult)
{
  auto design = Rectangle100By50();
  EXPECT_EQ(RunQuery(design.get()), nullptr);
  EXPECT_EQ(recorder.Progress(), (std::vector<int>{0, 100}));
  EXPECT_EQ(recorder.Completions(), std::vector<int>{0});
  DriveNorth(60.3, 36.3, 46.4, 1.25);
  ASSERT_TRUE(db->Drop("uspNimqGetMachineQueryResults4"));
  recorder.Clear();
  EXPECT_EQ(RunQuery(design.get()), nullptr);
  EXPECT_EQ(recorder.Progress(), (std::vector<int>{0, 100}));
  EXPECT_EQ(recorder.Completions(), std::vector<int>{0});
}

TEST_F(TinQueryTest, AReadThatFailsPartWayEndsWithoutAResultAndTheNextWholeReadHasOne)
{
  // The set is read in blocks of two; its fifth row fails, after samples that alone would make
  // a TIN.
  const struct {
    const char* what;
    int failingRow;  // of the procedure
    bool unreadable; // the fifth row's roll is missing
  } cases[] = {{"the third block fails to arrive", 5, false}, {"the fifth row cannot be read", 0, true}};
  ReopenSiteDatabaseInBlocksOf(2);
  server.SelectSite(65539);
  server.Impl()->databaseVersion = 28;
  auto design = Rectangle100By50();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(db->Sql("TRUNCATE slo.\"PosnHist\" RESTART IDENTITY;"));
    ASSERT_TRUE(db->Define(ResultsFailingAtRow(c.failingRow)));
    // North along the design in nine samples; the fifth is changed before the sixth is added, so
    // the rows stay in their order.
    for (int k = 0; k < 9; ++k) {
      Sample(60.3, 36.3 + 1.25 * k, 100);
      if (k == 4 && c.unreadable) {
        ASSERT_TRUE(db->Sql("UPDATE slo.\"PosnHist\" SET \"Roll\" = NULL WHERE \"Seq\" = 5;"));
      }
    }
    recorder.Clear();
    EXPECT_EQ(RunQuery(design.get()), nullptr) << "the samples before the failure are no TIN of the history";
    EXPECT_EQ(recorder.Progress(), (std::vector<int>{0, 10, 100}));
    EXPECT_EQ(recorder.Completions(), std::vector<int>{0});

    // Without the failing row the next run reads to the end and has its TIN.
    ASSERT_TRUE(db->Sql("DELETE FROM slo.\"PosnHist\" WHERE \"Seq\" = 5;"));
    recorder.Clear();
    EXPECT_NE(RunQuery(design.get()), nullptr);
    EXPECT_EQ(recorder.Progress(), kFullProgress);
    EXPECT_EQ(recorder.Completions(), std::vector<int>{1});
  }
}

TEST_F(TinQueryTest, ACancelWhileSamplesAreReadCompletesWithoutAResult)
{
  DriveNorth(60.3, 36.3, 46.4, 1.25);
  auto design = Rectangle100By50();
  auto query = PositionQuery();
  cTarvelloTinQuery tin(*query, design.get(), 1.0, L"As built", &recorder);
  // The worker, about to read the samples, waits until the cancel has been asked for.
  recorder.onProgress = [&](int percent) {
    if (percent == 10) {
      EXPECT_TRUE(testsupport::WaitFor([&] { return tin.Impl()->CancelRequested(); }, kRunLimit));
    }
  };
  ASSERT_EQ(tin.Execute(), 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return recorder.Saw(10); }, kRunLimit));
  EXPECT_EQ(tin.Cancel(), 0);
  EXPECT_EQ(recorder.Progress(), (std::vector<int>{0, 10, 50, 100}));
  EXPECT_EQ(recorder.Completions(), std::vector<int>{0}) << "the cancel waited for the worker";
  EXPECT_EQ(tin.GetTinResult(), nullptr);
  // The next run reads every sample again.
  recorder.onProgress = nullptr;
  recorder.Clear();
  ASSERT_EQ(tin.Execute(), 0);
  ASSERT_TRUE(recorder.WaitCompleted());
  EXPECT_EQ(recorder.Completions(), std::vector<int>{1});
  std::unique_ptr<HalvexTIN> result(tin.GetTinResult());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->NumberOfPoints(), 110);
}

TEST_F(TinQueryTest, ACancelWaitsForTheWorkerPastTheReleaseWait)
{
  DriveNorth(60.3, 36.3, 46.4, 1.25);
  auto design = Rectangle100By50();
  auto query = PositionQuery();
  cTarvelloTinQuery tin(*query, design.get(), 1.0, L"As built", &recorder);
  tin.Impl()->SetReleaseWait(std::chrono::milliseconds(1));
  // What the query logs is kept meanwhile (its channel comes back however the test ends).
  testsupport::KeptLog logged("Nimbrel.TinQuery");
  // The worker is held in its callback until the test lets it go.
  std::atomic<bool> goOn{false};
  recorder.onProgress = [&](int percent) {
    if (percent == 10) {
      EXPECT_TRUE(testsupport::WaitFor([&] { return goOn.load(); }, kRunLimit));
    }
  };
  ASSERT_EQ(tin.Execute(), 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return recorder.Saw(10); }, kRunLimit));
  std::atomic<bool> cancelled{false};
  std::thread canceller([&] {
    tin.Cancel();
    cancelled = true;
  });
  ASSERT_TRUE(testsupport::WaitFor([&] { return tin.Impl()->CancelRequested(); }, kRunLimit));
  EXPECT_FALSE(cancelled) << "the worker still runs";
  // The release goes on past its wait, which it logs once.
  ASSERT_TRUE(testsupport::WaitFor([&] { return tin.Impl()->ReleaseIsLate(); }, kRunLimit));
  EXPECT_FALSE(cancelled);
  goOn = true;
  canceller.join();
  EXPECT_EQ(recorder.Completions(), std::vector<int>{0});
  EXPECT_EQ(recorder.Progress(), (std::vector<int>{0, 10, 50, 100}));
  EXPECT_EQ(logged.Texts(), std::vector<std::string>{
                               "TIN query: the worker has not ended 1 ms after it was stopped; still waiting"});
}

TEST_F(TinQueryTest, TheCallbackMayCancelItsOwnRunButNotStartAnother)
{
  DriveNorth(60.3, 36.3, 46.4, 1.25);
  auto design = Rectangle100By50();
  auto query = PositionQuery();
  cTarvelloTinQuery tin(*query, design.get(), 1.0, L"As built", &recorder);
  long executed = 0, cancelled = -1;
  recorder.onProgress = [&](int percent) {
    if (percent == 10) {
      executed = tin.Execute();
      cancelled = tin.Cancel();
    }
  };
  ASSERT_EQ(tin.Execute(), 0);
  ASSERT_TRUE(recorder.WaitCompleted());
  EXPECT_EQ(executed, E_UNEXPECTED);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(recorder.Progress(), (std::vector<int>{0, 10, 50, 100}));
  EXPECT_EQ(recorder.Completions(), std::vector<int>{0});
}

TEST_F(TinQueryTest, AResultNotTakenIsDroppedByTheNextExecuteAndTheDestructor)
{
  DriveNorth(60.3, 36.3, 46.4, 1.25);
  auto design = Rectangle100By50();
  auto query = PositionQuery();
  auto tin = std::make_unique<cTarvelloTinQuery>(*query, design.get(), 1.0, L"As built", &recorder);
  ASSERT_EQ(tin->Execute(), 0);
  ASSERT_TRUE(recorder.WaitCompleted(1));
  ASSERT_EQ(tin->Execute(), 0);
  ASSERT_TRUE(recorder.WaitCompleted(2));
  EXPECT_EQ(recorder.Completions(), (std::vector<int>{1, 1}));
  std::unique_ptr<HalvexTIN> second(tin->GetTinResult());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(tin->GetTinResult(), nullptr);
  ASSERT_EQ(tin->Execute(), 0);
  ASSERT_TRUE(recorder.WaitCompleted(3));
  tin.reset(); // the third result, not taken, goes with the query (a leak otherwise)
  EXPECT_EQ(second->NumberOfPoints(), 110) << "a result taken stays the caller's";
}

TEST_F(TinQueryTest, DestroyingAQueryWhoseWorkerWaitsInTheDatabaseEndsPromptly)
{
  // A result procedure that would take half a minute.
  ASSERT_TRUE(db->Define(testsupport::sitedb::ProcedureSql(
      "uspNimqGetMachineQueryResults4",
      {{"smallint"}, {"timestamp"}, {"timestamp"}, {"integer"}, {"integer"}, {"integer"}, {"integer"}},
      "\"Machine_Id\" integer", "SELECT 1 FROM pg_sleep(30)")));
  auto design = Rectangle100By50();
  auto query = PositionQuery();
  auto tin = std::make_unique<cTarvelloTinQuery>(*query, design.get(), 1.0, L"As built", &recorder);
  ASSERT_EQ(tin->Execute(), 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return recorder.Saw(0); }, kRunLimit));
  const auto started = std::chrono::steady_clock::now();
  tin.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_EQ(recorder.Progress(), (std::vector<int>{0, 100}));
  EXPECT_EQ(recorder.Completions(), std::vector<int>{0});
  std::vector<cSite> sites;
  EXPECT_EQ(server.GetSites(sites), 0) << "the connection serves the next call";
}

TEST_F(TinQueryTest, ARunWithoutACallbackLeavesItsResultAllTheSame)
{
  DriveNorth(60.3, 36.3, 46.4, 1.25);
  auto design = Rectangle100By50();
  auto query = PositionQuery();
  cTarvelloTinQuery tin(*query, design.get(), 1.0, L"As built", nullptr);
  ASSERT_EQ(tin.Execute(), 0);
  std::unique_ptr<HalvexTIN> result;
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        result.reset(tin.GetTinResult());
        return result != nullptr;
      },
      kRunLimit));
  EXPECT_EQ(result->NumberOfPoints(), 110);
}

TEST_F(TinQueryTest, ExecuteCancelAndDestructionRacingTheWorkerEndEveryRunOnce)
{
  DriveNorth(60.3, 36.3, 46.4, 1.25);
  auto design = Rectangle100By50();
  auto query = PositionQuery();
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    Recorder calls;
    auto tin = std::make_unique<cTarvelloTinQuery>(*query, design.get(), 1.0, L"As built", &calls);
    ASSERT_EQ(tin->Execute(), 0);
    int runs = 1;
    if (round % 3 == 0) {
      EXPECT_EQ(tin->Cancel(), 0);
      EXPECT_EQ(tin->GetTinResult(), nullptr) << "a cancel drops the result";
    } else if (round % 3 == 1) {
      ASSERT_EQ(tin->Execute(), 0);
      ++runs;
      ASSERT_TRUE(calls.WaitCompleted(2));
      std::unique_ptr<HalvexTIN> result(tin->GetTinResult());
      EXPECT_EQ(result != nullptr, calls.Completions().back() == 1);
    }
    tin.reset();
    // Every run started has ended with one completion, and nothing reaches the callback later.
    EXPECT_EQ(calls.Completions().size(), static_cast<std::size_t>(runs));
    const std::vector<int> progress = calls.Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
  }
}

// ---- the surface steps, without the database ----

// The plan area of the TIN's live triangles.
double PlanArea(CGeoTIN& tin)
{
  double area = 0;
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t) {
    std::uint32_t e[3], p[3];
    if (!tin.GetTriangle(t, e[0], e[1], e[2], p[0], p[1], p[2]))
      continue;
    geo_nee a, b, c;
    tin.GetNEE(p[0], a);
    tin.GetNEE(p[1], b);
    tin.GetNEE(p[2], c);
    area += std::fabs((b.east - a.east) * (c.north - a.north) - (c.east - a.east) * (b.north - a.north)) / 2;
  }
  return area;
}

TEST(TinQuerySurfaceTest, TheLongSideLimitIsAFiftiethMoreThanACellDiagonal)
{
  const struct {
    double interval, limit;
    double tolerance;
  } cases[] = {{0.5, 0.7425, 5e-5},
               {0.5, 1.05 * std::sqrt(0.5), 1e-12},
               {1.0, 1.05 * std::sqrt(2.0), 1e-12},
               {2.0, 2.1 * std::sqrt(2.0), 1e-12}};
  for (const auto& c : cases) {
    EXPECT_NEAR(cTarvelloTinQueryImpl::LongSideLimit(c.interval), c.limit, c.tolerance) << c.interval;
  }
}

// A grid of `columns` x `rows` cells of `interval`, 45 m east and 40 m north of the design's corner
// (clear of the diagonals of a 100 x 50 m rectangle's triangles), every cell at 100 m except the
// columns `gap` leaves empty.
std::unique_ptr<CGeoZGrid> FilledGrid(int columns, int rows, double interval, const std::vector<int>& gap)
{
  auto grid = std::make_unique<CGeoZGrid>();
  EXPECT_TRUE(grid->SetGrid(kE0 + 45, kN0 + 40, 0.0, interval, columns, rows));
  const float z = 100;
  for (int c = 0; c < columns; ++c)
    if (std::find(gap.begin(), gap.end(), c) == gap.end())
      for (int r = 0; r < rows; ++r)
        grid->SetValue(c, r, &z, nullptr, nullptr, nullptr, nullptr);
  return grid;
}

TEST(TinQuerySurfaceTest, AGapOfOneCellStaysOpenAndTheRestIsJoinedAtEveryInterval)
{
  for (double interval : {0.5, 1.0}) {
    SCOPED_TRACE(interval);
    auto design = Rectangle100By50();
    std::vector<int> steps;
    auto tin = cTarvelloTinQueryImpl::BuildAsBuiltTin(FilledGrid(20, 10, interval, {9}), *design->TIN(),
                                                      interval, L"Gap", [&](int p) { steps.push_back(p); });
    EXPECT_EQ(steps, (std::vector<int>{60, 70, 80, 95}));
    ASSERT_NE(tin, nullptr);
    EXPECT_EQ(tin->NumberOfPoints(), 19u * 10u);
    // Two blocks of joined centres: 9 columns wide (8 intervals) and 10 wide (9), 9 intervals high.
    EXPECT_NEAR(PlanArea(*tin), (8 + 9) * 9 * interval * interval, 1e-6);
  }
}

TEST(TinQuerySurfaceTest, CellsOutsideTheDesignLeaveNoUsefulSurface)
{
  // The design lies far east of every cell.
  auto design = Design({{kE0 + 500, kN0, 100, 50}});
  std::vector<int> steps;
  auto tin = cTarvelloTinQueryImpl::BuildAsBuiltTin(FilledGrid(10, 10, 1.0, {}), *design->TIN(), 1.0, L"Away",
                                                    [&](int p) { steps.push_back(p); });
  EXPECT_EQ(tin, nullptr);
  EXPECT_EQ(steps, (std::vector<int>{60, 70, 80, 95}));
}

TEST(TinQuerySurfaceTest, EveryBoundaryPolygonUsesThePointsItsOwnVerticesReceived)
{
  // Each design has two regions and a hole in the first; the second region and the hole come
  // after the first region's points, so they cover their own ground only over their own points'
  // indexes. Regions that share a side share its corners in the boundary TIN, whose triangles then
  // make one region of the two.
  const std::array<double, 4> hole{kE0 + 10, kN0 + 20, 20, 10};
  const struct {
    const char* label;
    std::vector<std::array<double, 4>> regions;
    std::uint32_t boundaryRegions;
    double area;
  } cases[] = {
      {"apart", {{kE0, kN0, 40, 50}, {kE0 + 60, kN0, 40, 50}}, 2, 2 * 40 * 50 - 20 * 10},
      {"sharing a side", {{kE0, kN0, 50, 50}, {kE0 + 50, kN0, 50, 50}}, 1, 100 * 50 - 20 * 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto design = Design(c.regions, &hole);
    ASSERT_EQ(design->TIN()->NumberOfRegions(), 2u);
    ASSERT_EQ(design->TIN()->NumberOfHoles(), 1u);
    auto boundary = cTarvelloTinQueryImpl::BoundaryTin(*design->TIN());
    ASSERT_NE(boundary, nullptr);
    EXPECT_EQ(boundary->NumberOfRegions(), c.boundaryRegions);
    EXPECT_EQ(boundary->NumberOfHoles(), 1u);
    EXPECT_EQ(boundary->NumberOfPoints(), c.boundaryRegions == 2 ? 12u : 10u) << "shared corners once";
    EXPECT_NEAR(PlanArea(*boundary), c.area, 1e-6);
  }
}

} // namespace
} // namespace nimbreltest::tinquery
