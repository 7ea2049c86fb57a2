// The grid updater on small elevation grids: statuses of point and edge updates, which cells a
// sweep samples and writes, the running mean of a cell the machine stands in, the mode rules,
// the begin-hook veto, the machine plane, non-finite and far-away positions, and the fields it
// hands the grid.
#include "nimbrel/Lumbrakr.h"
#include "nimbrel/GridUpdaterGrid.h"

#include "tessam/GeoZGrid.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Nimbrel::guGeoZGrid;
using Nimbrel::guIGrid;
using Nimbrel::guLumbrakr;
using Vector = guLumbrakr::Vector;
using Cell = std::pair<int, int>;

// x = easting, y = elevation, z = northing.
Vector V(double x, double y, double z)
{
  return Vector(x, y, z);
}

// A derived updater as the queries' callers may write one: it sets the mode flags and the
// maximum step, may veto an update from a begin hook, and records what it writes and skips.
class Probe : public guLumbrakr {
public:
  explicit Probe(std::uint32_t flags = 1, double maximumStep = 10.0)
  {
    m_modeFlags = flags;
    m_maximumStep = maximumStep;
  }

  struct Veto {
    bool edge;
    int phase;
    int status;
  };
  void VetoNext(const Veto& veto) { m_veto = veto; }

  void OnBeginEdgeUpdate(int phase, const Line& edge) override
  {
    guLumbrakr::OnBeginEdgeUpdate(phase, edge);
    Apply(true, phase);
  }
  void OnBeginPointUpdate(int phase, const Vector& position) override
  {
    guLumbrakr::OnBeginPointUpdate(phase, position);
    Apply(false, phase);
  }
  void WriteCell(int column, int row, float elevation, std::uint32_t flags, std::uint32_t passCount,
                 std::uint64_t time, float elevationChange) override
  {
    ++writes[{column, row}];
    guLumbrakr::WriteCell(column, row, elevation, flags, passCount, time, elevationChange);
  }
  void OnCellSkipped(int column, int row, int reason) override { skips.push_back({column, row, reason}); }

  std::set<Cell> Held() const
  {
    std::set<Cell> cells;
    for (irr::u32 i = 0; i < HeldCells().size(); ++i)
      cells.insert({HeldCells()[i].column, HeldCells()[i].row});
    return cells;
  }

  struct Skip {
    int column, row, reason;
  };
  std::map<Cell, int> writes;
  std::vector<Skip> skips;

private:
  void Apply(bool edge, int phase)
  {
    if (m_veto && m_veto->edge == edge && m_veto->phase == phase) {
      m_status = m_veto->status;
      m_veto.reset();
    }
  }
  std::optional<Veto> m_veto;
};

// A plain grid: origin (0, 0), not turned, 1 m cells.
struct Site {
  explicit Site(int columns = 30, int rows = 30, double east = 0.0, double north = 0.0,
                double orientation = 0.0, double interval = 1.0)
  {
    grid.SetGrid(east, north, orientation, interval, columns, rows);
    updater.SetGrid(&view);
  }

  struct Record {
    bool found;
    float elevation;
    float change;
    std::uint32_t passes;
    std::uint64_t time;
  };
  Record Read(int column, int row)
  {
    Record r{};
    std::uint32_t flags = 0;
    r.found = grid.GetValue(column, row, &r.elevation, &flags, &r.passes, &r.time, &r.change);
    return r;
  }
  std::set<Cell> Written()
  {
    std::set<Cell> cells;
    for (int c = 0; c < grid.DimensionX(); ++c)
      for (int r = 0; r < grid.DimensionY(); ++r)
        if (Read(c, r).found)
          cells.insert({c, r});
    return cells;
  }
  // A time the grid keeps exactly (it stores 10 ms steps after its creation).
  std::uint64_t Time(std::uint64_t tenMs) const { return grid.Created() + 10 * tenMs; }

  CGeoZGrid grid;
  guGeoZGrid view{&grid};
  Probe updater;
};

std::set<Cell> Rect(int c0, int c1, int r0, int r1)
{
  std::set<Cell> cells;
  for (int c = c0; c <= c1; ++c)
    for (int r = r0; r <= r1; ++r)
      cells.insert({c, r});
  return cells;
}

TEST(GridUpdater, ConstructionAndBaseOperations)
{
  Probe u;
  EXPECT_EQ(u.Grid(), nullptr);
  EXPECT_EQ(u.LastStatus(), -1);
  EXPECT_TRUE(u.IsResetPending());
  EXPECT_EQ(guLumbrakr().ModeFlags(), 1u);
  EXPECT_EQ(guLumbrakr().MaximumStep(), 10.0);
  EXPECT_EQ(u.MinimumMovement(), 0.1);
  EXPECT_EQ(u.PreviousPosition(), V(0, 0, 0));
  EXPECT_EQ(u.PreviousEdge().start, V(0, 0, 0));
  EXPECT_EQ(u.PreviousEdge().end, V(1, 1, 1));
  EXPECT_EQ(u.ExitCodeText(0), L"Unspecified exit code");
  EXPECT_EQ(u.ExitCodeText(6), L"Unspecified exit code");
  EXPECT_EQ(u.Reset(), 0);
  // No grid: status 1 for either update, nothing else changes.
  EXPECT_EQ(u.UpdatePoint(V(5, 0, 5), 0, 0, 0, 1), 1);
  EXPECT_EQ(u.UpdateEdge(V(5, 0, 5), V(7, 0, 5), 0, 0, 0, 1), 1);
  EXPECT_EQ(u.LastStatus(), 1);
  EXPECT_TRUE(u.IsResetPending());
}

TEST(GridUpdater, AnotherGridResetsTheUpdaterAndTheSameOneDoesNot)
{
  Site site;
  CGeoZGrid other;
  other.SetGrid(0, 0, 0, 1, 30, 30);
  guGeoZGrid otherView(&other);
  ASSERT_EQ(site.updater.UpdatePoint(V(2.5, 0, 2.5), 0, 0, 0, site.Time(1)), 4);
  site.updater.SetGrid(&site.view);
  EXPECT_FALSE(site.updater.IsResetPending());
  EXPECT_EQ(site.updater.UpdatePoint(V(3.5, 0, 2.5), 0, 0, 0, site.Time(2)), 0);
  EXPECT_FALSE(site.updater.HeldCells().empty());
  site.updater.SetGrid(&otherView);
  EXPECT_EQ(site.updater.Grid(), &otherView);
  EXPECT_TRUE(site.updater.IsResetPending());
  EXPECT_TRUE(site.updater.HeldCells().empty());
  EXPECT_EQ(site.updater.PreviousPosition(), V(0, 0, 0));
  EXPECT_EQ(site.updater.UpdatePoint(V(4.5, 0, 2.5), 0, 0, 0, site.Time(3)), 4);
}

TEST(GridUpdater, PointUpdateStatuses)
{
  struct Step {
    Vector position;
    int status;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    Vector reference;
  };
  const Case cases[] = {
      {"within 0.1 of the origin right after construction",
       {{V(0.05, 0.1, -0.1), 3}, {V(5, 0, 5), 4}},
       V(5, 0, 5)},
      {"a step of exactly 10.0 is swept", {{V(1, 0, 1), 4}, {V(11, 0, 1), 0}}, V(11, 0, 1)},
      {"10.0 across all three axes is swept", {{V(1, 0, 1), 4}, {V(7, 8, 1), 0}}, V(7, 8, 1)},
      {"just beyond 10.0 becomes the new reference",
       {{V(1, 0, 1), 4}, {V(11.000001, 0, 1), 5}, {V(12, 0, 1), 0}},
       V(12, 0, 1)},
      {"a long step becomes the new reference",
       {{V(1, 0, 1), 4}, {V(20, 0, 1), 5}, {V(25, 0, 1), 0}},
       V(25, 0, 1)},
      // Had the unmoved position become the reference, 2.15 would lie within 0.1 of it.
      {"no movement leaves the reference",
       {{V(2, 0, 2), 4}, {V(2.05, 0.1, 1.95), 3}, {V(2.15, 0, 2), 0}},
       V(2.15, 0, 2)},
      {"wholly outside: 6, the reference stays", {{V(-20, 0, -20), 4}, {V(-15, 0, -20), 6}}, V(-20, 0, -20)},
      {"after 6 the next position is a reference",
       {{V(-20, 0, -20), 4}, {V(-15, 0, -20), 6}, {V(-14, 0, -20), 4}, {V(-10, 0, -20), 6}},
       V(-14, 0, -20)},
      {"partly outside is swept", {{V(-3, 0, 1), 4}, {V(2, 0, 1), 0}}, V(2, 0, 1)},
  };
  for (const Case& c : cases) {
    Site site;
    std::uint64_t t = 1;
    for (const Step& step : c.steps) {
      EXPECT_EQ(site.updater.UpdatePoint(step.position, 0, 0, 0, site.Time(t++)), step.status) << c.what;
      EXPECT_EQ(site.updater.LastStatus(), step.status) << c.what;
    }
    EXPECT_EQ(site.updater.PreviousPosition(), c.reference) << c.what;
  }
}

TEST(GridUpdater, EdgeUpdateStatuses)
{
  struct Step {
    Vector left, right;
    int status;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    bool resetPending;
  };
  const Case cases[] = {
      {"ends within 1e-6 coincide", {{V(3, 0, 3), V(3.0000005, 0.0000005, 3), 2}}, true},
      {"after coinciding ends the next edge is a reference",
       {{V(2, 0, 2), V(6, 0, 2), 4}, {V(2, 0, 3), V(2, 0, 3), 2}, {V(2, 0, 4), V(6, 0, 4), 4}},
       false},
      {"ends 2e-6 apart do not coincide", {{V(3, 0, 3), V(3.000002, 0, 3), 4}}, false},
      {"the default edge counts as the previous one", {{V(0.05, 0.05, 0.05), V(0.95, 1, 1), 3}}, true},
      {"both ends within 0.1 is no movement",
       {{V(2, 0, 2), V(6, 0, 2), 4}, {V(2.05, 0, 2), V(6, 0, 2.05), 3}},
       false},
      {"one end moving is movement", {{V(2, 0, 2), V(6, 0, 2), 4}, {V(2.05, 0, 2), V(6, 0, 2.5), 0}}, false},
      {"an end moving exactly 10.0 is swept",
       {{V(2, 0, 2), V(6, 0, 2), 4}, {V(2, 0, 12), V(6, 0, 3), 0}},
       false},
      {"an end moving beyond 10.0 is a new reference",
       {{V(2, 0, 2), V(6, 0, 2), 4}, {V(2, 0, 3), V(6, 0, 12.00001), 5}, {V(2, 0, 4), V(6, 0, 13), 0}},
       false},
      {"wholly outside: 6 and a reference next",
       {{V(-20, 0, -20), V(-16, 0, -20), 4},
        {V(-20, 0, -19), V(-16, 0, -19), 6},
        {V(-20, 0, -18), V(-16, 0, -18), 4}},
       false},
  };
  for (const Case& c : cases) {
    Site site;
    std::uint64_t t = 1;
    for (const Step& step : c.steps)
      EXPECT_EQ(site.updater.UpdateEdge(step.left, step.right, 0, 0, 0, site.Time(t++)), step.status)
          << c.what;
    EXPECT_EQ(site.updater.IsResetPending(), c.resetPending) << c.what;
  }
}

TEST(GridUpdater, FirstWriteCarriesNoChangeAndOnePass)
{
  Site site;
  ASSERT_EQ(site.updater.UpdatePoint(V(0.5, 7, 2.5), 0, 0, 0, site.Time(10)), 4);
  ASSERT_EQ(site.updater.UpdatePoint(V(4.5, 7, 2.5), 0, 0, 0, site.Time(20)), 0);
  // The cells passed over are written; the one under the machine is held.
  EXPECT_EQ(site.Written(), Rect(0, 3, 2, 2));
  EXPECT_EQ(site.updater.Held(), (std::set<Cell>{{4, 2}}));
  for (int c = 0; c <= 3; ++c) {
    const auto r = site.Read(c, 2);
    EXPECT_EQ(r.elevation, 7.0f);
    EXPECT_EQ(r.change, 3.4028235e38f);
    EXPECT_EQ(r.passes, 1u);
    EXPECT_EQ(r.time, site.Time(20));
  }
  // A second pass, 1 m higher, going back: the change and the pass count follow.
  ASSERT_EQ(site.updater.UpdatePoint(V(0.5, 8, 2.5), 0, 0, 0, site.Time(30)), 0);
  for (int c = 1; c <= 3; ++c) {
    const auto r = site.Read(c, 2);
    EXPECT_EQ(r.elevation, 8.0f) << c;
    EXPECT_EQ(r.change, 1.0f) << c;
    EXPECT_EQ(r.passes, 2u) << c;
  }
  // The cell left last (4, 2) is written once, first time.
  EXPECT_EQ(site.Read(4, 2).passes, 1u);
  EXPECT_EQ(site.updater.writes[Cell(4, 2)], 1);
}

TEST(GridUpdater, StandingInOneCellWritesItOnceOnLeavingWithTheMean)
{
  Site site;
  const float before = 10.0f;
  const std::uint32_t passes = 4;
  ASSERT_TRUE(site.view.SetCellData(2, 2, &before, nullptr, &passes, nullptr, nullptr));
  const struct {
    Vector position;
    int status;
  } steps[] = {
      {V(2.2, 10, 2.2), 4},
      {V(2.2, 10.5, 2.5), 0},
      {V(2.5, 11, 2.7), 0},
      {V(2.7, 12, 2.3), 0},
  };
  std::uint64_t t = 1;
  for (const auto& step : steps)
    ASSERT_EQ(site.updater.UpdatePoint(step.position, 0, 0, 0, site.Time(t++)), step.status);
  EXPECT_TRUE(site.updater.writes.empty());
  ASSERT_EQ(site.updater.HeldCells().size(), 1u);
  EXPECT_EQ(site.updater.HeldCells()[0].sampleCount, 3u);
  EXPECT_DOUBLE_EQ(site.updater.HeldCells()[0].elevation, (10.5 + 11 + 12) / 3);
  EXPECT_EQ(site.Read(2, 2).elevation, before);

  // Leaving: the exit sample joins the mean and the cell is written once.
  ASSERT_EQ(site.updater.UpdatePoint(V(3.5, 13, 2.3), 0, 0, 0, site.Time(t++)), 0);
  ASSERT_EQ(site.updater.UpdatePoint(V(4.5, 13, 2.3), 0, 0, 0, site.Time(t++)), 0);
  EXPECT_EQ(site.updater.writes[Cell(2, 2)], 1);
  const auto r = site.Read(2, 2);
  EXPECT_EQ(r.elevation, 11.625f); // (10.5 + 11 + 12 + 13) / 4
  EXPECT_EQ(r.change, 1.625f);
  EXPECT_EQ(r.passes, passes + 1);
}

TEST(GridUpdater, APointOnACellBorderIsHeldInEveryCellItTouches)
{
  const struct {
    const char* what;
    Vector position;
    std::set<Cell> held;
  } cases[] = {
      {"inside", V(2.5, 5, 2.5), {{2, 2}}},
      {"on a column border", V(3, 5, 2.5), {{2, 2}, {3, 2}}},
      {"on a row border", V(2.5, 5, 3), {{2, 2}, {2, 3}}},
      {"on a corner", V(3, 5, 3), {{2, 2}, {3, 2}, {2, 3}, {3, 3}}},
  };
  for (const auto& c : cases) {
    Site site;
    // Coming from the south-west, so the index box reaches the cells below the borders too.
    ASSERT_EQ(site.updater.UpdatePoint(c.position - V(0.3, 0, 0.2), 0, 0, 0, site.Time(1)), 4);
    ASSERT_EQ(site.updater.UpdatePoint(c.position, 0, 0, 0, site.Time(2)), 0);
    EXPECT_EQ(site.updater.Held(), c.held) << c.what;
    for (const Cell& cell : c.held)
      EXPECT_FALSE(site.Read(cell.first, cell.second).found) << c.what;
  }
}

TEST(GridUpdater, ModeRulesDecideWhetherAPassIsWritten)
{
  struct Case {
    const char* what;
    std::uint32_t flags;
    bool stored; // the cell holds an elevation
    float storedElevation;
    std::int64_t storedTimeOffset; // 10 ms steps, relative to the pass's time
    double newElevation;
    bool written;
    int reason;
  };
  const Case cases[] = {
      {"latest wins", 0x1, true, 5, -10, 4, true, 0},
      {"latest wins, also higher", 0x0, true, 5, 10, 6, true, 0},
      {"keep lowest: lower", 0x2, true, 5, -10, 4, true, 0},
      {"keep lowest: higher", 0x2, true, 5, -10, 6, false, 0},
      {"keep lowest: equal", 0x2, true, 5, -10, 5, false, 0},
      {"keep lowest: empty cell", 0x2, false, 0, -10, 6, true, 0},
      {"keep highest: higher", 0x4, true, 5, -10, 6, true, 0},
      {"keep highest: lower", 0x4, true, 5, -10, 4, false, 1},
      {"keep highest: empty cell", 0x4, false, 0, -10, 4, true, 0},
      {"highest takes precedence", 0x6, true, 5, -10, 6, true, 0},
      {"highest takes precedence, lower", 0x6, true, 5, -10, 4, false, 1},
      {"newer only: older stored", 0x8, true, 5, -10, 4, true, 0},
      {"newer only: same time", 0x8, true, 5, 0, 4, false, 2},
      {"newer only: newer stored", 0x8, true, 5, 10, 4, false, 2},
      {"newer only over keep lowest", 0xA, true, 5, 0, 4, false, 2},
      {"newer only over keep highest", 0xC, true, 5, 0, 4, false, 2},
      {"keep highest, newer", 0xC, true, 5, -10, 4, false, 1},
  };
  for (const Case& c : cases) {
    Site site;
    Probe updater(c.flags);
    updater.SetGrid(&site.view);
    const std::uint64_t t = site.Time(100000);
    if (c.stored) {
      const std::uint64_t storedTime = t + 10 * c.storedTimeOffset;
      ASSERT_TRUE(site.view.SetCellData(2, 2, &c.storedElevation, nullptr, nullptr, &storedTime, nullptr));
    }
    // Across cell (2, 2) along row 2; it is written (or skipped) on the third update.
    ASSERT_EQ(updater.UpdatePoint(V(1.5, c.newElevation, 2.5), 0, 0, 0, t), 4);
    ASSERT_EQ(updater.UpdatePoint(V(2.5, c.newElevation, 2.5), 0, 0, 0, t), 0);
    ASSERT_EQ(updater.UpdatePoint(V(3.5, c.newElevation, 2.5), 0, 0, 0, t), 0);
    const auto r = site.Read(2, 2);
    if (c.written) {
      EXPECT_EQ(updater.writes[Cell(2, 2)], 1) << c.what;
      EXPECT_EQ(r.elevation, static_cast<float>(c.newElevation)) << c.what;
      EXPECT_TRUE(updater.skips.empty()) << c.what;
    } else {
      EXPECT_EQ(updater.writes.count(Cell(2, 2)), 0u) << c.what;
      EXPECT_EQ(r.elevation, c.storedElevation) << c.what;
      ASSERT_EQ(updater.skips.size(), 1u) << c.what;
      EXPECT_EQ(updater.skips[0].column, 2) << c.what;
      EXPECT_EQ(updater.skips[0].row, 2) << c.what;
      EXPECT_EQ(updater.skips[0].reason, c.reason) << c.what;
    }
  }
}

TEST(GridUpdater, ABeginHookVetoSetsResetPending)
{
  const struct {
    bool edge;
    int phase;
  } cases[] = {{false, 0}, {false, 1}, {true, 0}, {true, 1}};
  for (const auto& c : cases) {
    Site site;
    const auto update = [&](double z, std::uint64_t t) {
      return c.edge ? site.updater.UpdateEdge(V(2.5, 1, z), V(6.5, 1, z), 0, 0, 0, site.Time(t))
                    : site.updater.UpdatePoint(V(2.5, 1, z), 0, 0, 0, site.Time(t));
    };
    ASSERT_EQ(update(2.5, 1), 4);
    site.updater.VetoNext({c.edge, c.phase, 77});
    EXPECT_EQ(update(3.5, 2), 77) << c.edge << c.phase;
    EXPECT_EQ(site.updater.LastStatus(), 77);
    EXPECT_TRUE(site.updater.IsResetPending());
    EXPECT_TRUE(site.Written().empty());
    // The vetoed position did not become the reference: the next one does.
    EXPECT_EQ(update(4.5, 3), 4) << c.edge << c.phase;
    EXPECT_EQ(update(5.5, 4), 0) << c.edge << c.phase;
  }
}

TEST(GridUpdater, APhaseZeroVetoComesBeforeTheReferenceIsTaken)
{
  Site site;
  site.updater.VetoNext({false, 0, 9});
  EXPECT_EQ(site.updater.UpdatePoint(V(2.5, 0, 2.5), 0, 0, 0, site.Time(1)), 9);
  EXPECT_EQ(site.updater.PreviousPosition(), V(0, 0, 0));
  // A long step is checked after phase 0: a veto there wins over status 5.
  ASSERT_EQ(site.updater.UpdatePoint(V(2.5, 0, 2.5), 0, 0, 0, site.Time(2)), 4);
  site.updater.VetoNext({false, 0, 8});
  EXPECT_EQ(site.updater.UpdatePoint(V(25, 0, 2.5), 0, 0, 0, site.Time(3)), 8);
}

TEST(GridUpdater, PointPlaneFollowsRollPitchAndHeading)
{
  const double a = 0.1;
  const struct {
    const char* what;
    double roll, pitch, heading;
    double eastSlope, northSlope; // rise per metre towards the east and the north
  } cases[] = {
      {"level", 0, 0, 0, 0, 0},
      {"rolled: the right side rises", a, 0, 0, std::tan(a), 0},
      {"pitched: the front rises", 0, a, 0, 0, std::tan(a)},
      {"heading east, pitched", 0, a, std::numbers::pi / 2, std::tan(a), 0},
      {"heading south, rolled", a, 0, std::numbers::pi, -std::tan(a), 0},
  };
  for (const auto& c : cases) {
    Site site;
    // Down column 5 and along row 2, so both slopes show in the cells passed.
    ASSERT_EQ(site.updater.UpdatePoint(V(5.5, 10, 7.5), c.roll, c.pitch, c.heading, site.Time(1)), 4);
    ASSERT_EQ(site.updater.UpdatePoint(V(5.5, 10, 2.5), c.roll, c.pitch, c.heading, site.Time(2)), 0);
    ASSERT_EQ(site.updater.UpdatePoint(V(9.5, 10, 2.5), c.roll, c.pitch, c.heading, site.Time(3)), 0);
    ASSERT_EQ(site.updater.UpdatePoint(V(9.5, 10, 7.5), c.roll, c.pitch, c.heading, site.Time(4)), 0);
    const struct {
      int column, row;
      Vector c;
    } checks[] = {
        {5, 5, V(5.5, 10, 2.5)},
        {5, 3, V(5.5, 10, 2.5)},
        {6, 2, V(9.5, 10, 2.5)},
        {8, 2, V(9.5, 10, 2.5)},
    };
    for (const auto& k : checks) {
      const double expected =
          k.c.Y + c.eastSlope * (k.column + 0.5 - k.c.X) + c.northSlope * (k.row + 0.5 - k.c.Z);
      EXPECT_NEAR(site.Read(k.column, k.row).elevation, expected, 1e-5)
          << c.what << " " << k.column << "," << k.row;
    }
  }
}

TEST(GridUpdater, ACellOfARotatedGridIsTheOneTheGridFinds)
{
  Site site(30, 30, 100.0, 200.0, 0.3, 2.0);
  for (const Vector& p : {V(110.3, 4, 215.1), V(120.7, 4, 207.6), V(112.2, 4, 230.9)}) {
    site.updater.Reset();
    ASSERT_EQ(site.updater.UpdatePoint(p + V(0.2, 0, 0.1), 0, 0, 0, site.Time(1)), 4);
    ASSERT_EQ(site.updater.UpdatePoint(p, 0, 0, 0, site.Time(2)), 0);
    int column = -1, row = -1;
    ASSERT_TRUE(site.view.FindCell(p.X, p.Z, &column, &row));
    EXPECT_EQ(site.updater.Held(), (std::set<Cell>{{column, row}})) << p.X << "," << p.Z;
  }
  // The sweep works in the grid's frame: positions turned about its origin exactly as the
  // vector's own rotation does.
  site.updater.Reset();
  const Vector left = V(110.3, 4, 215.1), right = V(113.9, 4.5, 216.2);
  ASSERT_EQ(site.updater.UpdateEdge(left, right, 0, 0, 0, site.Time(1)), 4);
  ASSERT_EQ(site.updater.UpdateEdge(left + V(0.7, 0, 0.4), right + V(0.7, 0, 0.4), 0, 0, 0, site.Time(2)), 0);
  const auto turned = [&](Vector v) {
    v.rotateXZBy(site.view.OrientationDegrees(), V(100.0, 0, 200.0));
    return v;
  };
  const auto& t1 = site.updater.SweepTriangle(0);
  const std::set<std::pair<double, double>> corners = {
      {t1.pointA.X, t1.pointA.Z}, {t1.pointB.X, t1.pointB.Z}, {t1.pointC.X, t1.pointC.Z}};
  for (const Vector& v : {turned(left + V(0.7, 0, 0.4)), turned(right + V(0.7, 0, 0.4)), turned(left)})
    EXPECT_TRUE(corners.count({v.X, v.Z})) << v.X << "," << v.Z;
}

TEST(GridUpdater, ATranslatedEdgeSweepsTheQuadrilateralSplitAlongADiagonal)
{
  Site site;
  // The edge rises from 1 m on the left to 3 m on the right and moves 2 m north.
  ASSERT_EQ(site.updater.UpdateEdge(V(2.5, 1, 2.5), V(6.5, 3, 2.5), 0, 0, 0, site.Time(1)), 4);
  ASSERT_EQ(site.updater.UpdateEdge(V(2.5, 1, 4.5), V(6.5, 3, 4.5), 0, 0, 0, site.Time(2)), 0);
  const auto& t1 = site.updater.SweepTriangle(0);
  const auto& t2 = site.updater.SweepTriangle(1);
  // T1 = (L, Rt, PL), T2 = (PL, Rt, PR), already facing up.
  EXPECT_EQ(t1.pointA, V(2.5, 1, 4.5));
  EXPECT_EQ(t1.pointB, V(6.5, 3, 4.5));
  EXPECT_EQ(t1.pointC, V(2.5, 1, 2.5));
  EXPECT_EQ(t2.pointA, V(2.5, 1, 2.5));
  EXPECT_EQ(t2.pointB, V(6.5, 3, 4.5));
  EXPECT_EQ(t2.pointC, V(6.5, 3, 2.5));
  EXPECT_EQ(site.Written(), Rect(2, 6, 2, 3));
  EXPECT_EQ(site.updater.Held(), Rect(2, 6, 4, 4));
  // The plane through the edge: 1 m at x 2.5 rising 0.5 m per metre east.
  for (int c = 2; c <= 6; ++c)
    EXPECT_EQ(site.Read(c, 3).elevation, static_cast<float>(1.0 + 0.5 * (c + 0.5 - 2.5))) << c;
}

TEST(GridUpdater, ABackwardEdgeGetsTheSameWinding)
{
  Site site;
  ASSERT_EQ(site.updater.UpdateEdge(V(2.5, 1, 4.5), V(6.5, 1, 4.5), 0, 0, 0, site.Time(1)), 4);
  ASSERT_EQ(site.updater.UpdateEdge(V(2.5, 1, 2.5), V(6.5, 1, 2.5), 0, 0, 0, site.Time(2)), 0);
  // (L, Rt, PL) would face down: its first and third corners are exchanged, and T2's likewise.
  const auto& t1 = site.updater.SweepTriangle(0);
  const auto& t2 = site.updater.SweepTriangle(1);
  EXPECT_EQ(t1.pointA, V(2.5, 1, 4.5));
  EXPECT_EQ(t1.pointC, V(2.5, 1, 2.5));
  EXPECT_EQ(t2.pointA, V(6.5, 1, 4.5));
  EXPECT_EQ(t2.pointC, V(2.5, 1, 4.5));
  EXPECT_GT(t1.getNormal().Y, 0.0);
  EXPECT_GT(t2.getNormal().Y, 0.0);
  EXPECT_EQ(site.Written(), Rect(2, 6, 3, 4));
}

TEST(GridUpdater, AnEdgeTurningAboutOneEndSweepsTheBowTie)
{
  Site site;
  // The left end stays at (2.5, 2.5); the right end swings from east to north-east.
  const Vector pivot = V(2.5, 0, 2.5);
  ASSERT_EQ(site.updater.UpdateEdge(pivot, V(8.5, 0, 2.5), 0, 0, 0, site.Time(1)), 4);
  const Vector right = V(2.5 + 6 * std::cos(0.5), 0, 2.5 + 6 * std::sin(0.5));
  ASSERT_EQ(site.updater.UpdateEdge(pivot, right, 0, 0, 0, site.Time(2)), 0);
  const auto& t1 = site.updater.SweepTriangle(0);
  const auto& t2 = site.updater.SweepTriangle(1);
  // The new edge's line crosses the old edge at the pivot: T1 shrinks to it, T2 is the fan.
  EXPECT_EQ(t1.pointA, pivot);
  EXPECT_EQ(t1.pointB, pivot);
  EXPECT_EQ(t1.pointC, pivot);
  EXPECT_EQ(t2.pointA, V(8.5, 0, 2.5));
  EXPECT_EQ(t2.pointB, pivot);
  EXPECT_EQ(t2.pointC, right);
  // Written: the cells of the fan off the new edge; the old edge's far cell is among them.
  const std::set<Cell> written = site.Written();
  EXPECT_TRUE(written.count({8, 2}));
  EXPECT_TRUE(written.count({6, 3}));
  EXPECT_FALSE(written.count({2, 2})); // under the new edge: held
  EXPECT_FALSE(written.count({9, 4})); // beyond the fan
  EXPECT_FALSE(written.count({3, 4}));
  for (const Cell& cell : site.updater.Held())
    EXPECT_FALSE(written.count(cell));
}

TEST(GridUpdater, AnEdgeTurningAboutItsMiddleSweepsTwoTriangles)
{
  Site site;
  ASSERT_EQ(site.updater.UpdateEdge(V(2.5, 0, 5.5), V(8.5, 0, 5.5), 0, 0, 0, site.Time(1)), 4);
  const double a = 0.4;
  const Vector left = V(5.5 - 3 * std::cos(a), 0, 5.5 - 3 * std::sin(a));
  const Vector right = V(5.5 + 3 * std::cos(a), 0, 5.5 + 3 * std::sin(a));
  ASSERT_EQ(site.updater.UpdateEdge(left, right, 0, 0, 0, site.Time(2)), 0);
  const auto& t1 = site.updater.SweepTriangle(0);
  const auto& t2 = site.updater.SweepTriangle(1);
  // Both triangles meet at the crossing (5.5, 5.5); each has one end of the old and the new edge.
  EXPECT_NEAR(t1.pointB.X, 5.5, 1e-12);
  EXPECT_NEAR(t1.pointB.Z, 5.5, 1e-12);
  EXPECT_NEAR(t2.pointB.X, 5.5, 1e-12);
  EXPECT_NEAR(t2.pointB.Z, 5.5, 1e-12);
  const std::set<std::pair<double, double>> t1Ends = {{t1.pointA.X, t1.pointA.Z}, {t1.pointC.X, t1.pointC.Z}};
  EXPECT_TRUE(t1Ends.count({2.5, 5.5}));
  EXPECT_TRUE(t1Ends.count({left.X, left.Z}));
  const std::set<std::pair<double, double>> t2Ends = {{t2.pointA.X, t2.pointA.Z}, {t2.pointC.X, t2.pointC.Z}};
  EXPECT_TRUE(t2Ends.count({8.5, 5.5}));
  EXPECT_TRUE(t2Ends.count({right.X, right.Z}));
  const std::set<Cell> written = site.Written();
  EXPECT_TRUE(written.count({2, 5}));  // the old left end's cell, swept by T1
  EXPECT_TRUE(written.count({8, 5}));  // the old right end's cell, swept by T2
  EXPECT_FALSE(written.count({3, 6})); // above the old edge on the left: not swept
  EXPECT_FALSE(written.count({7, 4})); // below it on the right: not swept
}

TEST(GridUpdater, NonFinitePositionsAndAnglesWriteNothingAbsurd)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The edge runs from the position 0.5 m east; at 1e300 east that is the same value, so its
  // ends coincide.
  const struct {
    const char* what;
    Vector to;
    double roll;
    int pointStatus, edgeStatus;
  } cases[] = {
      // No plan position: nothing of the grid is swept, and the next position is a reference.
      {"NaN position", V(nan, 0, nan), 0, 6, 6},
      {"NaN easting only", V(nan, 0, 2.5), 0, 6, 6},
      {"infinite easting", V(inf, 0, 2.5), 0, 6, 2},
      {"infinite northing", V(2.5, 0, inf), 0, 6, 6},
      // Far but finite: the index box is clamped, the cells' planes give no finite elevation.
      {"far east", V(1e300, 0, 2.5), 0, 0, 2},
      {"far north", V(2.5, 0, 1e300), 0, 0, 0},
      {"far west and south", V(-1e300, 0, -1e300), 0, 0, 2},
      {"far up", V(3.5, 1e300, 2.5), 0, 0, 0},
      {"NaN elevation", V(3.5, nan, 2.5), 0, 0, 0},
      {"NaN roll", V(5.5, 0, 2.5), nan, 0, 0},
  };
  for (const auto& c : cases) {
    for (bool edge : {false, true}) {
      const std::string what = std::string(c.what) + (edge ? " (edge)" : " (point)");
      Site site;
      // An unbounded step lets these positions reach the sweep.
      Probe updater(1, inf);
      updater.SetGrid(&site.view);
      const Vector side = V(0.5, 0, 0);
      const auto update = [&](const Vector& p, double roll, std::uint64_t t) {
        return edge ? updater.UpdateEdge(p, p + side, roll, 0, 0, site.Time(t))
                    : updater.UpdatePoint(p, roll, 0, 0, site.Time(t));
      };
      ASSERT_EQ(update(V(2.5, 0, 2.5), 0, 1), 4) << what;
      EXPECT_EQ(update(c.to, c.roll, 2), edge ? c.edgeStatus : c.pointStatus) << what;
      EXPECT_TRUE(site.Written().empty()) << what;
      if ((edge ? c.edgeStatus : c.pointStatus) == 6) {
        EXPECT_EQ(update(V(4.5, 0, 6.5), 0, 3), 4) << what;
        EXPECT_EQ(update(V(4.5, 0, 8.5), 0, 4), 0) << what;
        EXPECT_FALSE(site.Written().empty()) << what;
      }
      for (const Cell& cell : site.Written())
        EXPECT_TRUE(std::isfinite(site.Read(cell.first, cell.second).elevation)) << what;
    }
  }
}

TEST(GridUpdater, FarFromTheOriginTheSameTrackWritesTheSameElevations)
{
  // An edge track with a tilted machine near a grid at the origin, and the same track and grid
  // 500,000 m east: double arithmetic throughout, one rounding to single precision per cell.
  const struct {
    Vector left, right;
    double roll, pitch, heading;
  } track[] = {
      {V(2.2371, 100.4829, 2.5133), V(6.2417, 100.7561, 2.7389), 0.05, 0.02, 0.1},
      {V(2.5093, 100.6247, 3.7718), V(6.5129, 100.8803, 4.0061), 0.06, 0.03, 0.12},
      {V(2.7519, 100.5113, 5.2467), V(6.7483, 101.0071, 5.3779), 0.04, -0.02, 0.2},
      {V(3.5037, 100.2561, 6.4981), V(7.2533, 101.1217, 7.2473), 0.03, -0.04, 0.35},
      {V(4.2519, 100.0037, 7.7531), V(7.7477, 101.2519, 9.0029), 0.02, -0.05, 0.5},
      {V(4.7513, 100.0071, 9.4983), V(8.5021, 101.4967, 10.5037), 0.01, -0.06, 0.55},
  };
  const double east = 500000.0;
  for (const double orientation : {0.0, 0.3}) {
    Site near(20, 20, 0.0, 0.0, orientation, 0.5);
    Site far(20, 20, east, 0.0, orientation, 0.5);
    std::uint64_t t = 1;
    for (const auto& step : track) {
      const int a =
          near.updater.UpdateEdge(step.left, step.right, step.roll, step.pitch, step.heading, near.Time(t));
      const int b = far.updater.UpdateEdge(step.left + V(east, 0, 0), step.right + V(east, 0, 0), step.roll,
                                           step.pitch, step.heading, far.Time(t));
      ++t;
      EXPECT_EQ(a, b) << orientation;
    }
    const std::set<Cell> written = near.Written();
    EXPECT_GT(written.size(), 40u) << orientation;
    EXPECT_EQ(far.Written(), written) << orientation;
    for (const Cell& cell : written)
      EXPECT_EQ(far.Read(cell.first, cell.second).elevation, near.Read(cell.first, cell.second).elevation)
          << orientation << ": " << cell.first << "," << cell.second;
  }
}

// ---- what the updater hands its grid ----

// A guIGrid that keeps its cells in a map and records every call by slot number.
class RecordingGrid : public guIGrid {
public:
  struct Fields {
    float elevation;
    float change;
    std::uint32_t passes;
    std::uint64_t time;
    bool flagsGiven;
  };
  struct Call {
    int slot;
    int column, row;
    Fields fields; // as handed in
  };

  double OriginX() override { return Log(1), 0.0; }
  double OriginY() override { return Log(2), 0.0; }
  double OrientationDegrees() override { return Log(3), 0.0; }
  double Orientation() override { return Log(4), 0.0; }
  int FirstColumn() override { return Log(5), 0; }
  int ColumnLimit() override { return Log(6), 10; }
  int FirstRow() override { return Log(7), 0; }
  int RowLimit() override { return Log(8), 10; }
  int DimensionX() override { return Log(9), 10; }
  int DimensionY() override { return Log(10), 10; }
  double Interval() override { return Log(11), 1.0; }
  double CellEasting(int, int, bool) override { return Log(12), 0.0; }
  double CellNorthing(int, int, bool) override { return Log(13), 0.0; }
  void CellPosition(int, int, double*, double*, bool) override { Log(14); }
  int ColumnAt(double, double) override { return Log(15), 0; }
  int RowAt(double, double) override { return Log(16), 0; }
  bool FindCell(double, double, int*, int*) override { return Log(17), false; }
  bool GetCellData(int column, int row, float* elevation, float* change, std::uint32_t* passes,
                   std::uint64_t* time, std::uint32_t* flags) override
  {
    calls.push_back({18, column, row, {*elevation, *change, *passes, *time, flags != nullptr}});
    const auto it = cells.find({column, row});
    if (it == cells.end())
      return false;
    *elevation = it->second.elevation;
    *change = it->second.change;
    *passes = it->second.passes;
    *time = it->second.time;
    return true;
  }
  bool SetCellData(int column, int row, const float* elevation, const float* change,
                   const std::uint32_t* passes, const std::uint64_t* time,
                   const std::uint32_t* flags) override
  {
    const Fields f{*elevation, *change, *passes, *time, flags != nullptr};
    calls.push_back({19, column, row, f});
    cells[{column, row}] = f;
    return true;
  }

  std::vector<Call> CellCalls() const
  {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.slot >= 12)
        out.push_back(c);
    return out;
  }

  std::map<Cell, Fields> cells;
  std::vector<Call> calls;

private:
  void Log(int slot) { calls.push_back({slot, 0, 0, {}}); }
};

TEST(GridUpdaterFields, EachCellIsReadThenWrittenWithTheInterfacesFieldOrder)
{
  RecordingGrid grid;
  // Distinct values in every field, so a field taken from the wrong place shows.
  grid.cells[{1, 2}] = {5.0f, 99.0f, 7, 1234, false};
  Probe updater;
  updater.SetGrid(&grid);
  ASSERT_EQ(updater.UpdatePoint(V(0.5, 6.5, 2.5), 0, 0, 0, 5000), 4);
  ASSERT_EQ(updater.UpdatePoint(V(3.5, 6.5, 2.5), 0, 0, 0, 6000), 0);
  const auto calls = grid.CellCalls();
  // Cells (0, 2), (1, 2), (2, 2) were passed over: each read, then written.
  ASSERT_EQ(calls.size(), 6u);
  for (std::size_t i = 0; i < calls.size(); i += 2) {
    EXPECT_EQ(calls[i].slot, 18);
    EXPECT_EQ(calls[i + 1].slot, 19);
    EXPECT_EQ(calls[i].column, static_cast<int>(i / 2));
    EXPECT_EQ(calls[i + 1].column, static_cast<int>(i / 2));
    EXPECT_EQ(calls[i].row, 2);
    // The read starts from an empty cell's values and asks for no flags.
    EXPECT_EQ(calls[i].fields.elevation, 3.4028235e38f);
    EXPECT_EQ(calls[i].fields.change, 0.0f);
    EXPECT_EQ(calls[i].fields.passes, 0u);
    EXPECT_EQ(calls[i].fields.time, 0u);
    EXPECT_FALSE(calls[i].fields.flagsGiven);
    // The write hands no flags: the grid's default applies.
    EXPECT_FALSE(calls[i + 1].fields.flagsGiven);
    EXPECT_EQ(calls[i + 1].fields.elevation, 6.5f);
    EXPECT_EQ(calls[i + 1].fields.time, 6000u);
  }
  // The cell that held data: the change against its elevation, its pass count plus one.
  EXPECT_EQ(grid.cells[Cell(1, 2)].change, 1.5f);
  EXPECT_EQ(grid.cells[Cell(1, 2)].passes, 8u);
  // An empty cell: the change as the read left it, one pass.
  EXPECT_EQ(grid.cells[Cell(0, 2)].change, 0.0f);
  EXPECT_EQ(grid.cells[Cell(0, 2)].passes, 1u);
}

TEST(GridUpdaterFields, WriteCellPassesItsFieldsButNotItsFlags)
{
  RecordingGrid grid;
  guLumbrakr updater;
  updater.SetGrid(&grid);
  updater.WriteCell(4, 3, 2.5f, 0x55u, 9u, 777u, -0.5f);
  ASSERT_EQ(grid.CellCalls().size(), 1u);
  const auto call = grid.CellCalls()[0];
  EXPECT_EQ(call.slot, 19);
  EXPECT_EQ(call.column, 4);
  EXPECT_EQ(call.row, 3);
  EXPECT_EQ(call.fields.elevation, 2.5f);
  EXPECT_EQ(call.fields.change, -0.5f);
  EXPECT_EQ(call.fields.passes, 9u);
  EXPECT_EQ(call.fields.time, 777u);
  EXPECT_FALSE(call.fields.flagsGiven);
}

// A derived class computing its own cell elevations; a cell it gives none is dropped.
class OwnElevations : public guLumbrakr {
public:
  bool ComputeCellElevation(CellProxy& cell, const Vector& centre, const Plane&) override
  {
    if (cell.column == 2)
      return false;
    cell.elevation = 10.0 * cell.column + centre.Z;
    return true;
  }
};

TEST(GridUpdater, ADerivedClassComputesTheElevationsAndDropsCells)
{
  Site site;
  OwnElevations updater;
  updater.SetGrid(&site.view);
  ASSERT_EQ(updater.UpdatePoint(V(0.5, 0, 3.5), 0, 0, 0, site.Time(1)), 4);
  ASSERT_EQ(updater.UpdatePoint(V(5.5, 0, 3.5), 0, 0, 0, site.Time(2)), 0);
  ASSERT_EQ(updater.UpdatePoint(V(6.5, 0, 3.5), 0, 0, 0, site.Time(3)), 0);
  EXPECT_EQ(site.Written(), (std::set<Cell>{{0, 3}, {1, 3}, {3, 3}, {4, 3}, {5, 3}}));
  for (const int c : {0, 1, 3, 4, 5})
    EXPECT_EQ(site.Read(c, 3).elevation, static_cast<float>(10.0 * c + 3.5)) << c;
}

TEST(GridUpdaterFields, APlaneContainingTheVerticalGivesNoElevation)
{
  guLumbrakr updater;
  guLumbrakr::CellProxy cell{1, 1, 1, 0, 42.0};
  const guLumbrakr::Plane wall(V(0, 0, 0), V(1, 0, 0)); // the vertical plane x = 0
  EXPECT_FALSE(updater.ComputeCellElevation(cell, V(0.5, 0, 0.5), wall));
  EXPECT_EQ(cell.elevation, 42.0);
  const guLumbrakr::Plane tilted(V(0, 10, 0), V(-0.6, 0.8, 0).normalize());
  // 10 + 2.3 * 0.75 = 11.725 has no single-precision form: the cell keeps the rounded value.
  ASSERT_TRUE(updater.ComputeCellElevation(cell, V(2.3, 0, 7), tilted));
  const double exact = 10.0 + 2.3 * 0.75;
  EXPECT_NE(exact, static_cast<double>(static_cast<float>(exact)));
  EXPECT_NEAR(cell.elevation, exact, 1e-6);
  EXPECT_EQ(cell.elevation, static_cast<double>(static_cast<float>(cell.elevation)));
}

} // namespace
