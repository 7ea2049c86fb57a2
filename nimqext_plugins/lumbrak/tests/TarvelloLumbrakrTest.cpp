// The grid update's updater: its starting rules, the filter flags, the handling of one record
// (implement tips or primary point) and the counting of positions, cells and drop reasons.
#include "nimqext_plugins/lumbrak/TarvelloLumbrakr.h"

#include "GridTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using gridtest::EdgeAt;
using gridtest::kCreated;
using gridtest::kOriginEast;
using gridtest::kOriginNorth;
using Nimbrel::guLumbrakr;

// The updater over a test grid.
struct Updating : ::testing::Test {
  // Each test begins with a grid already attached; without one the updater answers kNoGrid and
  // only counts the record.
  void SetUp() override { updater.SetGrid(&grid.adapter); }
  // Drives the edge north from northing 2 to 2 + steps, 1 m a step, 1 s apart from t0.
  void DriveNorth(int steps, double z, std::uint64_t t0 = kCreated + 1000)
  {
    // The loop includes both ends, so `steps` moves take steps + 1 records: DriveNorth(8, z) sends
    // nine, from northing 2 to 10. The first only gives the run its starting edge and paints
    // nothing.
    for (int i = 0; i <= steps; ++i)
      grd_upd::ProcessGridRecord(EdgeAt(t0 + 1000u * i, 2.0 + i, z), updater);
  }
  // The updater holds a pointer to this grid's adapter, so the grid is declared first and is
  // destroyed last.
  gridtest::TestGrid grid;
  grd_upd::TarvelloLumbrakr updater;
};

// The total need not equal valid plus dropped: a record that did not move, or that came without a
// grid, adds to the total alone. The cell counters are left to the callers.
void ExpectStatistics(const grd_upd::UpdateStatistics& s, int total, int valid, int dropped,
                      std::uint32_t reasons)
{
  EXPECT_EQ(s.totalPositions, total);
  EXPECT_EQ(s.validPositions, valid);
  EXPECT_EQ(s.droppedPositions, dropped);
  EXPECT_EQ(s.dropReasons, reasons);
}

} // namespace

TEST(TarvelloLumbrakr, StartsWithEveryElevationFromNewerRecordsAndNoCounts)
{
  grd_upd::TarvelloLumbrakr updater;
  // 9 is 1 (any elevation) plus 8 (only records newer than the cell), the bits that the elevation
  // rule cases below take apart.
  EXPECT_EQ(updater.ElevationFlags(), 9u);
  EXPECT_EQ(updater.Grid(), nullptr);
  EXPECT_TRUE(updater.IsResetPending());
  ExpectStatistics(updater.Statistics(), 0, 0, 0, 0);
  EXPECT_EQ(updater.Statistics().updatedCells, 0);
  EXPECT_EQ(updater.Statistics().droppedCells, 0);
  // Without a grid every record is counted, and nothing else.
  EXPECT_EQ(grd_upd::ProcessGridRecord(EdgeAt(kCreated, 2.0, 50.0), updater), guLumbrakr::kNoGrid);
  // A missing grid is reported by the status alone: the record is neither valid nor dropped and
  // leaves no drop reason.
  ExpectStatistics(updater.Statistics(), 1, 0, 0, 0);
}

TEST_F(Updating, ResetForgetsThePositionsAndClearsTheStatistics)
{
  DriveNorth(6, 50.0);
  // The zero easting makes this point invalid, which sets a drop reason. The drive alone leaves
  // none, and the reset would then have nothing to clear in that field.
  grd_upd::ProcessGridRecord(gridtest::PrimaryRecord(kCreated, {0.0, 1.0, 1.0}), updater);
  // These preconditions make sure that there are counts, a reason and a run to forget. Otherwise
  // the checks after Reset would also hold if it did nothing.
  ASSERT_GT(updater.Statistics().updatedCells, 0);
  ASSERT_NE(updater.Statistics().dropReasons, 0u);
  ASSERT_FALSE(updater.IsResetPending());
  EXPECT_EQ(updater.Reset(), 0);
  ExpectStatistics(updater.Statistics(), 0, 0, 0, 0);
  EXPECT_EQ(updater.Statistics().updatedCells, 0);
  EXPECT_TRUE(updater.IsResetPending());
  EXPECT_EQ(updater.HeldCells().size(), 0u);
  EXPECT_EQ(updater.PreviousPosition(), guLumbrakr::Vector(0, 0, 0));
  // The edge goes back to two different points, (0, 0, 0) and (1, 1, 1), while the position goes
  // back to zero.
  EXPECT_EQ(updater.PreviousEdge().start, guLumbrakr::Vector(0, 0, 0));
  EXPECT_EQ(updater.PreviousEdge().end, guLumbrakr::Vector(1, 1, 1));
  EXPECT_EQ(updater.ElevationFlags(), 9u) << "the elevation rule is a parameter, not a statistic";
}

TEST_F(Updating, ASweepWritesTheCellsItLeftWithTheEdgesElevationAndCountsThem)
{
  // 50.25 has an exact float form, so storing it in a cell loses nothing.
  DriveNorth(8, 50.25);
  const grd_upd::UpdateStatistics& s = updater.Statistics();
  // All nine positions are valid, the first included, although it only starts the run and the
  // eight after it do the sweeping.
  ExpectStatistics(s, 9, 9, 0, 0);
  // Cells wholly inside the swept strip (columns 6, 7 and 8, rows 3 to 8) were left behind.
  for (int column = 6; column <= 8; ++column)
    for (int row = 3; row <= 8; ++row) {
      // The assertion stops the test at an empty cell, before its elevation and passes are read.
      ASSERT_TRUE(grid.Has(column, row)) << column << "," << row;
      EXPECT_FLOAT_EQ(grid.Elevation(column, row), 50.25f);
      // The strip was swept in eight steps, yet each of these cells shows a single pass: passes do
      // not grow with the number of records.
      EXPECT_EQ(grid.Passes(column, row), 1u);
    }
  // Nothing beside the strip or ahead of the edge.
  for (int row = 0; row < gridtest::kCells; ++row) {
    // Columns 3 and 11 lie clear of the strip. The cells right at its sides are not checked, as
    // the edge may touch them in part.
    EXPECT_FALSE(grid.Has(3, row));
    EXPECT_FALSE(grid.Has(11, row));
  }
  // The drive ends at northing 10, so row 12 was never reached.
  EXPECT_FALSE(grid.Has(7, 12));
  // The grid began empty, so the counter must equal the number of cells that now hold data; a cell
  // counted twice would break this.
  EXPECT_EQ(s.updatedCells, static_cast<int>(grid.grid->DataCount()));
  EXPECT_EQ(s.droppedCells, 0);
}

// The flag filter: the record's words against the run's required and excluded bits.
TEST(TarvelloLumbrakr, TheFlagFilterTestsRtkFixedAsBuiltAndReversingInThatOrder)
{
  struct Case {
    const char* what;
    // The braces give the required words first, then the excluded words. In each pair the first
    // word is tested against the record's status and the second against its positioning.
    grd_upd::FlagFilter filter;
    std::uint32_t status, positioning;
    // Zero means that the filter lets the record through; any other value is the failure that
    // processing must return.
    int expected;
  };
  const std::uint32_t fixed = grd_upd::kRtkFixed, asBuilt = grd_upd::kAsBuiltRecording,
                      reversing = grd_upd::kReversing;
  // Where several tests would fail, the case shows which is reported. With as-built and fixed both
  // required and both record words 0, both tests fail, but the result is kFailedRtkFixed because
  // RTK is tested first. In the last case the record lacks a required bit and carries excluded
  // ones, yet passes, since none of them belongs to the three tests.
  const std::vector<Case> cases = {
      {"no filter", {}, 0xFFFFFFFF, 0xFFFFFFFF, 0},
      {"fixed required, float record", {{0, fixed}, {0, 0}}, 0, 0x40000, grd_upd::kFailedRtkFixed},
      {"fixed required, fixed record", {{0, fixed}, {0, 0}}, 0, fixed, 0},
      {"fixed excluded, fixed record", {{0, 0}, {0, fixed}}, 0, fixed, grd_upd::kFailedRtkFixed},
      {"fixed in the first word is another bit", {{fixed, 0}, {0, 0}}, 0, 0, 0},
      {"as-built required, off", {{asBuilt, 0}, {0, 0}}, 0, 0, grd_upd::kFailedAsBuilt},
      {"as-built excluded, on", {{0, 0}, {asBuilt, 0}}, asBuilt, 0, grd_upd::kFailedAsBuilt},
      {"reversing required, forward", {{reversing, 0}, {0, 0}}, 0, 0, grd_upd::kFailedReversing},
      {"reversing excluded, reversing", {{0, 0}, {reversing, 0}}, reversing, 0, grd_upd::kFailedReversing},
      {"RTK fails before as-built", {{asBuilt, fixed}, {0, 0}}, 0, 0, grd_upd::kFailedRtkFixed},
      {"as-built fails before reversing", {{asBuilt | reversing, 0}, {0, 0}}, 0, 0, grd_upd::kFailedAsBuilt},
      {"other bits are not looked at", {{0x400, 0x1}, {0x1, 0x2}}, 0x1, 0x2, 0},
  };
  for (const Case& c : cases) {
    gridtest::TestGrid grid;
    // A new updater for each case keeps one case's run from changing the next one's status.
    grd_upd::TarvelloLumbrakr updater;
    updater.SetGrid(&grid.adapter);
    updater.SetFilter(c.filter);
    // The filter is already set here, but with no current record there is nothing to test, so even
    // a filter with required bits passes.
    EXPECT_EQ(updater.PassesFlagFilter(), 0) << c.what << ": no record being processed";
    const int status =
        grd_upd::ProcessGridRecord(EdgeAt(kCreated, 2.0, 50.0, 5.0, c.status, c.positioning), updater);
    // A record that passes is the first of its run, so processing returns kFirstPosition and not
    // the filter's own zero.
    EXPECT_EQ(status, c.expected == 0 ? guLumbrakr::kFirstPosition : c.expected) << c.what;
    EXPECT_EQ(updater.LastStatus(), status) << c.what;
  }
}

// Records that are dropped, with their reason; and what the next record, 1 m on from the last
// accepted one, does: a new run after a veto or coinciding tips, a sweep after invalid points.
TEST_F(Updating, DroppedRecordsCountTheirReasonAndWhatTheNextRecordDoes)
{
  struct Case {
    const char* what;
    Nimbrel::cQueryResult record;
    int status;
    std::uint32_t reason;
    // The status expected from the follow-up record at northing 7, which shows whether the drop
    // ended the run or left its reference in place.
    int next;
  };
  const double e = kOriginEast, n = kOriginNorth;
  auto zeroPrimary = gridtest::PrimaryRecord(kCreated + 5000, {e + 7.0, n + 6.0, 0.0});
  // This point is good in itself; only the index set on the next line makes the record invalid.
  // The same holds for the index of 3 below.
  auto negativePrimary = gridtest::PrimaryRecord(kCreated + 5000, {e + 7.0, n + 6.0, 50.0});
  negativePrimary.primaryIndex = -1;
  auto primaryBeyond = gridtest::PrimaryRecord(kCreated + 5000, {e + 7.0, n + 6.0, 50.0});
  primaryBeyond.primaryIndex = 3;
  auto tipsWithoutPositions = EdgeAt(kCreated + 5000, 6.0, 50.0);
  // The record still names both tips but has one coordinate left, so a tip name points past the
  // end of the coordinates.
  tipsWithoutPositions.coordinates.resize(1);
  // Each case follows a run that ended at northing 6. After invalid points the reference is still
  // 6, so the record at 7 sweeps 1 m. The long step goes to 17.5, which is 11.5 m and over the
  // limit of 10; it then serves as the reference, and going back to 7 is 10.5 m, too long again.
  const std::vector<Case> cases = {
      {"filter failure", EdgeAt(kCreated + 5000, 6.5, 50.0, 5.0, 0, grd_upd::kRtkFixed),
       grd_upd::kFailedRtkFixed, grd_upd::kDropRtkFixed, guLumbrakr::kFirstPosition},
      {"coinciding tips", gridtest::TipsRecord(kCreated + 5000, {e + 7, n + 6, 50}, {e + 7, n + 6, 50}),
       guLumbrakr::kEdgeEndsCoincide, grd_upd::kDropInvalidPoints, guLumbrakr::kFirstPosition},
      {"a tip on a zero ordinate",
       gridtest::TipsRecord(kCreated + 5000, {e + 5, n + 6, 0}, {e + 9, n + 6, 50}), grd_upd::kInvalidPoints,
       grd_upd::kDropInvalidPoints, guLumbrakr::kSwept},
      {"a primary point on a zero ordinate", zeroPrimary, grd_upd::kInvalidPoints,
       grd_upd::kDropInvalidPoints, guLumbrakr::kSwept},
      {"no primary point", negativePrimary, grd_upd::kInvalidPoints, grd_upd::kDropInvalidPoints,
       guLumbrakr::kSwept},
      {"a primary index beyond the coordinates", primaryBeyond, grd_upd::kInvalidPoints,
       grd_upd::kDropInvalidPoints, guLumbrakr::kSwept},
      {"tip names beyond the coordinates", tipsWithoutPositions, grd_upd::kInvalidPoints,
       grd_upd::kDropInvalidPoints, guLumbrakr::kSwept},
      // The long step became the reference: the next record is as far back from it.
      {"a step of more than 10 m", EdgeAt(kCreated + 5000, 17.5, 50.0), guLumbrakr::kStepTooLong,
       grd_upd::kDropDistanceTooLarge, guLumbrakr::kStepTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gridtest::TestGrid fresh;
    grd_upd::TarvelloLumbrakr u;
    u.SetGrid(&fresh.adapter);
    grd_upd::FlagFilter fixedExcluded;
    // The filter is the same for all cases, but only the first case's record carries the fixed
    // bit. RTK is tested in the second word, hence index 1.
    fixedExcluded.excluded[1] = grd_upd::kRtkFixed;
    u.SetFilter(fixedExcluded);
    for (int i = 0; i <= 4; ++i)
      grd_upd::ProcessGridRecord(EdgeAt(kCreated + 1000u * i, 2.0 + i, 50.0), u);
    // The cells painted by the five good records are the baseline: the dropped record must leave
    // this number as it is.
    const int written = u.Statistics().updatedCells;
    ASSERT_GT(written, 0);
    EXPECT_EQ(grd_upd::ProcessGridRecord(c.record, u), c.status);
    EXPECT_EQ(u.LastStatus(), c.status);
    // Five good records and the dropped one make six.
    ExpectStatistics(u.Statistics(), 6, 5, 1, c.reason);
    EXPECT_EQ(u.Statistics().updatedCells, written);
    EXPECT_EQ(grd_upd::ProcessGridRecord(EdgeAt(kCreated + 6000, 7.0, 50.0), u), c.next);
    const bool valid = c.next == guLumbrakr::kSwept || c.next == guLumbrakr::kFirstPosition;
    // A valid follow-up gives 6 valid and 1 dropped; a second long step gives 5 and 2. The reason
    // is the same either way: a later good record does not clear it, and a repeated drop adds
    // nothing to it.
    ExpectStatistics(u.Statistics(), 7, valid ? 6 : 5, valid ? 1 : 2, c.reason);
    // Only a sweep can paint. A first position is valid too, but it merely sets the start of a new
    // run.
    if (c.next == guLumbrakr::kSwept)
      EXPECT_GT(u.Statistics().updatedCells, written);
    else
      EXPECT_EQ(u.Statistics().updatedCells, written) << "nothing painted";
  }
}

TEST_F(Updating, ASweepOutsideTheGridIsDroppedAndTheNextPositionStartsANewRun)
{
  // Along the grid's west side and off it: the second step lies wholly outside.
  grd_upd::ProcessGridRecord(EdgeAt(kCreated, 2.0, 50.0, -6.0), updater);
  // The first record counted as valid although it lay off the grid: being outside is found only
  // when there is a strip to sweep.
  EXPECT_EQ(grd_upd::ProcessGridRecord(EdgeAt(kCreated + 1000, 3.0, 50.0, -6.0), updater),
            guLumbrakr::kOutsideGrid);
  ExpectStatistics(updater.Statistics(), 2, 1, 1, grd_upd::kDropOutsidePerimeter);
  // This edge is back over the grid, but it is not joined to the one outside. It starts a new run,
  // so no strip is painted between them.
  EXPECT_EQ(grd_upd::ProcessGridRecord(EdgeAt(kCreated + 2000, 4.0, 50.0), updater),
            guLumbrakr::kFirstPosition);
  ExpectStatistics(updater.Statistics(), 3, 2, 1, grd_upd::kDropOutsidePerimeter);
  EXPECT_EQ(updater.Statistics().updatedCells, 0);
}

TEST_F(Updating, ARecordThatDidNotMoveCountsNeitherWay)
{
  DriveNorth(2, 50.0);
  ExpectStatistics(updater.Statistics(), 3, 3, 0, 0);
  // 5 cm on: within the move threshold.
  EXPECT_EQ(grd_upd::ProcessGridRecord(EdgeAt(kCreated + 9000, 4.05, 50.05), updater),
            guLumbrakr::kNoMovement);
  // Here only the left tip moves, by 5 cm to the east, and the right one stays where the drive
  // left it. That is still no movement.
  EXPECT_EQ(grd_upd::ProcessGridRecord(gridtest::TipsRecord(kCreated + 9500,
                                                            {kOriginEast + 5.05, kOriginNorth + 4.0, 50.0},
                                                            {kOriginEast + 9.0, kOriginNorth + 4.0, 50.0}),
                                       updater),
            guLumbrakr::kNoMovement);
  // The two still records raise the total from 3 to 5 and leave the valid and dropped counts
  // alone.
  ExpectStatistics(updater.Statistics(), 5, 3, 0, 0);
}

TEST_F(Updating, ThePrimaryPointIsUsedWhenTheRecordHasNoTips)
{
  for (int i = 0; i <= 6; ++i) {
    auto r = gridtest::PrimaryRecord(kCreated + 1000u * i, {kOriginEast + 7.5, kOriginNorth + 2.0 + i, 40.5});
    // A left tip alone is no edge.
    r.pointsOfInterest.push_back({L"Blade", L"Implement Left"});
    // Names and coordinates are matched by their place in the two lists, so the tip's position is
    // added at the same end as its name. Adding at the end also leaves the primary point's index
    // right.
    r.coordinates.push_back({kOriginEast + 5.0, kOriginNorth + 2.0 + i, 40.5});
    const int status = grd_upd::ProcessGridRecord(r, updater);
    EXPECT_EQ(status, i == 0 ? guLumbrakr::kFirstPosition : guLumbrakr::kSwept);
  }
  ExpectStatistics(updater.Statistics(), 7, 7, 0, 0);
  // The primary point runs along easting 7.5, inside column 7, while the lone tip runs along
  // easting 5.
  ASSERT_TRUE(grid.Has(7, 4));
  EXPECT_FLOAT_EQ(grid.Elevation(7, 4), 40.5f);
  EXPECT_FALSE(grid.Has(5, 4)) << "the lone left tip was not swept";
}

TEST_F(Updating, TheLastTipOfEachNameWins)
{
  for (int i = 0; i <= 6; ++i) {
    auto r = EdgeAt(kCreated + 1000u * i, 2.0 + i, 60.0, 12.0); // the tips that win, east of 12 m
    const double n = kOriginNorth + 2.0 + i;
    // The losing tips go in front, so each name occurs twice and the edge from EdgeAt comes later.
    // Their coordinates must go in front as well, or names and positions would no longer match.
    r.pointsOfInterest.insert(r.pointsOfInterest.begin(),
                              {{L"Blade", L"Implement Left"}, {L"Blade", L"Implement Right"}});
    r.coordinates.insert(r.coordinates.begin(), {{kOriginEast + 2.0, n, 30.0}, {kOriginEast + 4.0, n, 30.0}});
    grd_upd::ProcessGridRecord(r, updater);
  }
  // Had the first tips won, column 3 would hold 30 m and column 14 would be empty.
  EXPECT_TRUE(grid.Has(14, 4));
  EXPECT_FLOAT_EQ(grid.Elevation(14, 4), 60.0f);
  EXPECT_FALSE(grid.Has(3, 4));
}

// The elevation rules over cells that hold 50 m, stored at kCreated + 20 s.
TEST_F(Updating, TheElevationRuleDecidesWhichCellsAreWrittenAndWhyOthersAreSkipped)
{
  struct Case {
    // The bits add up: 1 takes any elevation, 2 a lower one, 4 a higher one, and 8 also asks for a
    // record newer than the cell.
    std::uint32_t flags;
    double z;
    std::uint64_t t0;
    bool written;
    std::uint32_t reason;
  };
  // The drive lasts 6 s. The older one runs from 1 s to 7 s after kCreated and the newer one from
  // 60 s to 66 s, so each lies wholly on one side of the stored 20 s.
  const std::uint64_t older = kCreated + 1000, newer = kCreated + 60000;
  // With flags 6 and z 49 the lower rule alone would write over 50, but the higher rule decides
  // and the cell is skipped as lower. With flags 10 and z 49 the elevation is accepted, but the
  // time is not, so the reason is kDropOutdated.
  const std::vector<Case> cases = {
      {9, 49.0, newer, true, 0},                       // any elevation, newer
      {9, 51.0, older, false, grd_upd::kDropOutdated}, // any elevation, older
      {1, 51.0, older, true, 0},                       // no time condition
      {2, 49.0, older, true, 0},                       // lower wins
      {2, 51.0, older, false, grd_upd::kDropElevationHigher},
      {4, 51.0, older, true, 0}, // higher wins
      {4, 49.0, older, false, grd_upd::kDropElevationLower},
      {6, 49.0, older, false, grd_upd::kDropElevationLower}, // higher takes precedence
      {10, 49.0, older, false, grd_upd::kDropOutdated},      // lower, but older
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " z " << c.z);
    gridtest::TestGrid fresh;
    const float stored = 50.0f;
    const std::uint64_t storedTime = kCreated + 20000;
    // Every cell is filled, so the whole strip meets a stored value and each case has one outcome.
    // Only elevation and time are given, and the passes start at 0.
    for (int column = 0; column < gridtest::kCells; ++column)
      for (int row = 0; row < gridtest::kCells; ++row)
        fresh.grid->SetValue(column, row, &stored, nullptr, nullptr, &storedTime, nullptr);
    grd_upd::TarvelloLumbrakr u;
    u.SetGrid(&fresh.adapter);
    u.SetElevationFlags(c.flags);
    for (int i = 0; i <= 6; ++i)
      grd_upd::ProcessGridRecord(EdgeAt(c.t0 + 1000u * i, 2.0 + i, c.z), u);
    const grd_upd::UpdateStatistics& s = u.Statistics();
    // All seven positions stay valid even when no cell is written: here the reason comes from
    // skipped cells, not from a dropped record.
    ExpectStatistics(s, 7, 7, 0, c.reason);
    EXPECT_FLOAT_EQ(fresh.Elevation(7, 4), c.written ? static_cast<float>(c.z) : stored);
    // A skipped cell does not gain a pass either.
    EXPECT_EQ(fresh.Passes(7, 4), c.written ? 1u : 0u);
    EXPECT_EQ(s.updatedCells > 0, c.written);
    EXPECT_EQ(s.droppedCells > 0, !c.written);
    EXPECT_EQ(s.updatedCells == 0 || s.droppedCells == 0, true) << "one rule for the whole strip";
  }
}
