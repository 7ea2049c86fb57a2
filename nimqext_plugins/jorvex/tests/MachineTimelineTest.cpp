// The machine status report's per-record work: the movement box chosen by the positioning flags,
// the idle state machine behind the trigger, the three condition totals and the drop that
// restarts a machine's time line.
#include "nimqext_plugins/jorvex/MachineTimeline.h"
#include "TimelineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace jorvextest;
using mst_rpt::MachineTimeline;
using mst_rpt::RunStatistics;

TEST(MachineStatusTolerance, TheFirstMatchingRowOfThePositioningFlagsChoosesTheBox)
{
  using namespace mst_rpt;
  // The rows are tried in order: with a GNSS position, fixed beats float, float beats
  // differential, differential beats autonomous. A GNSS position without a quality bit ends at
  // 0.01 even if a local positioning bit is set too; the 0.05 box is reached only without the GNSS
  // bit, and a stray RTK bit does not change it.
  struct Case {
    std::uint32_t flags;
    double tolerance;
  } cases[] = {
      {kGnssPosition | kRtkFixed, 0.1},
      {kGnssPosition | kRtkFixed | kRtkFloat | kDifferential | kAutonomous, 0.1},
      {kGnssPosition | kRtkFloat, 0.5},
      {kGnssPosition | kRtkFloat | kDifferential | kAutonomous, 0.5},
      {kGnssPosition | kDifferential, 2.0},
      {kGnssPosition | kDifferential | kAutonomous, 2.0},
      {kGnssPosition | kAutonomous, 10.0},
      {kGnssPosition, 0.01},
      {kGnssPosition | kLocalPositioningA | kPrecisionGnss, 0.01},
      {kLocalPositioningA, 0.05},
      {kLocalPositioningB, 0.05},
      {kLocalPositioningB | kRtkFixed, 0.05},
      {kRtkFixed, 0.01}, // quality bits without a GNSS position
      {0, 0.01},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MovementTolerance(c.flags), c.tolerance) << std::hex << c.flags;
}

TEST(MachineStatusTolerance, APointOnTheBoxEdgeHasNotMovedOnePastItOnAnyAxisHas)
{
  // All edge values here are exact in binary, so 100.25 against 100.0 differs by exactly 0.25 and
  // the test really lands on the edge: the comparison must include equality. With a box of 0 a
  // point still matches itself.
  const Nimbrel::cCoordinate previous{100.0, 200.0, 50.0};
  EXPECT_TRUE(mst_rpt::WithinBox({100.25, 199.75, 50.25}, previous, 0.25));
  EXPECT_TRUE(mst_rpt::WithinBox(previous, previous, 0.0));
  // Each point leaves the box by 0.01 on one axis only, and the northing does so downwards
  // (199.74), so every axis must be checked and by its absolute difference.
  for (const Nimbrel::cCoordinate& p :
       {Nimbrel::cCoordinate{100.26, 200.0, 50.0}, Nimbrel::cCoordinate{100.0, 199.74, 50.0},
        Nimbrel::cCoordinate{100.0, 200.0, 50.26}})
    EXPECT_FALSE(mst_rpt::WithinBox(p, previous, 0.25))
        << p.easting << " " << p.northing << " " << p.elevation;
}

namespace {

// Feeds the records and says which of them reached the host.
std::vector<bool> Feed(MachineTimeline& timeline, RunStatistics& statistics,
                       const std::vector<Nimbrel::cQueryResult>& records)
{
  // One entry per record, in feeding order. The caller owns the time line and the statistics, so a
  // second call goes on from where the first stopped.
  std::vector<bool> passed;
  for (const Nimbrel::cQueryResult& r : records)
    passed.push_back(timeline.Process(r, statistics));
  return passed;
}

} // namespace

TEST(MachineStatusTimeline, ASingleRecordOnlyStartsTheTimeLine)
{
  MachineTimeline timeline;
  RunStatistics statistics;
  // False has two meanings: the record started a time line, or it was dropped. The counts tell
  // them apart: this one is valid, and no drop is recorded.
  EXPECT_FALSE(timeline.Process(PrimaryAt(7000, 10.0), statistics)) << "the host hears of no interval";
  EXPECT_EQ(timeline.Totals().totalTime, 0u);
  EXPECT_EQ(timeline.Totals().firstTime, 7000);
  EXPECT_EQ(timeline.Totals().lastTime, 7000);
  EXPECT_EQ(statistics.totalPositions, 1);
  EXPECT_EQ(statistics.validPositions, 1);
  EXPECT_EQ(statistics.droppedPositions, 0);
}

TEST(MachineStatusTimeline, IdleTimeCountsOnceAStandstillReachesTheTrigger)
{
  // Records one second apart; a position per record (easting), 1 m apart when moving.
  struct Case {
    // The standstill is measured from its first record and is credited whole once it reaches the
    // trigger. With trigger 2000 and five still records at 1000 to 5000, the second interval adds
    // 2000 and the next two add 1000 each, giving 4000. With trigger 5000 the 4000 ms never
    // qualify, so idle stays 0 and the state stays Candidate.
    const char* what;
    std::uint32_t trigger;
    std::vector<double> eastings;
    std::uint64_t idle;
    mst_rpt::IdleState state;
  } cases[] = {
      {"still below the trigger", 5000, {0, 0, 0, 0, 0}, 0, mst_rpt::IdleState::Candidate},
      {"still exactly the trigger", 4000, {0, 0, 0, 0, 0}, 4000, mst_rpt::IdleState::Idle},
      {"later intervals count as they come", 2000, {0, 0, 0, 0, 0}, 4000, mst_rpt::IdleState::Idle},
      {"trigger 0: from the first interval", 0, {0, 0}, 1000, mst_rpt::IdleState::Idle},
      {"trigger 0 around a movement", 0, {0, 0, 1, 1}, 2000, mst_rpt::IdleState::Idle},
      {"a movement ends idling", 0, {0, 0, 0, 1}, 2000, mst_rpt::IdleState::Moving},
      {"the standstill starts at the last moving record", 2000, {0, 1, 1, 1}, 2000, mst_rpt::IdleState::Idle},
      {"a movement restarts the candidate", 2000, {0, 0, 1, 1, 2, 2}, 0, mst_rpt::IdleState::Candidate},
      {"moving all the way", 0, {0, 1, 2, 3}, 0, mst_rpt::IdleState::Moving},
      {"drift inside the box is no movement", 0, {0, 0.05, 0.1, 0.15}, 3000, mst_rpt::IdleState::Idle},
  };
  for (const Case& c : cases) {
    MachineTimeline timeline;
    timeline.SetIdleTrigger(c.trigger);
    RunStatistics statistics;
    std::vector<Nimbrel::cQueryResult> records;
    // Record i gets the time 1000 * (i + 1). In {0, 1, 1, 1} the machine arrives at 2000 and
    // stands until 4000, which is just the trigger of 2000.
    for (std::size_t i = 0; i < c.eastings.size(); ++i)
      records.push_back(PrimaryAt(1000 * static_cast<std::int64_t>(i + 1), c.eastings[i]));
    Feed(timeline, statistics, records);
    EXPECT_EQ(timeline.Totals().idleTime, c.idle) << c.what;
    EXPECT_EQ(timeline.State(), c.state) << c.what;
    // The total ignores idling and movement alike: n records give n - 1 intervals, so five records
    // make 4000 whatever the trigger.
    EXPECT_EQ(timeline.Totals().totalTime, 1000u * (c.eastings.size() - 1)) << c.what;
  }
}

TEST(MachineStatusTimeline, AConditionAddsTheIntervalsBetweenRecordsThatBothHoldIt)
{
  using namespace mst_rpt;
  struct Case {
    // Fixed RTK and precision enhancement are read from logFlags, automatic control from
    // veskFlags; a bit in the other word must not count. The conditions are timed independently,
    // so one interval may be added to all three. Both flag lists of a case need the same length,
    // as one index walks them together.
    const char* what;
    std::vector<std::uint32_t> logFlags;
    std::vector<std::uint32_t> veskFlags;
    std::uint64_t rtk, enhanced, automatic;
  } cases[] = {
      {"one isolated record", {kGnssPosition, kRtkGnss, kGnssPosition}, {0, kAutomaticControl, 0}, 0, 0, 0},
      {"two in a row",
       {kRtkGnss, kRtkGnss, kGnssPosition},
       {kAutomaticControl, kAutomaticControl, 0},
       1000,
       0,
       1000},
      {"a gap breaks the run", {kRtkGnss, kGnssPosition, kRtkGnss, kRtkGnss}, {0, 0, 0, 0}, 1000, 0, 0},
      {"each bit in its word",
       {kGnssPosition | kPrecisionGnss, kGnssPosition | kPrecisionGnss | kAutomaticControl},
       {kRtkFixed, kRtkFixed | kPrecisionGnss},
       0,
       1000,
       0},
      {"all three together",
       {kRtkGnss | kPrecisionGnss, kRtkGnss | kPrecisionGnss, kRtkGnss | kPrecisionGnss},
       {kAutomaticControl, kAutomaticControl, kAutomaticControl},
       2000,
       2000,
       2000},
  };
  for (const Case& c : cases) {
    MachineTimeline timeline;
    RunStatistics statistics;
    // A first record holding nothing sets the time base.
    timeline.Process(PrimaryAt(0, 0.0, mst_rpt::kGnssPosition), statistics);
    // The records follow the base at 1000, 2000 and so on. In the gap case those at 1000, 3000 and
    // 4000 hold RTK fixed, and only 3000 to 4000 has it at both ends, hence 1000. The machine
    // moves 5 m each time, so condition time does not depend on standing still.
    for (std::size_t i = 0; i < c.logFlags.size(); ++i)
      EXPECT_TRUE(timeline.Process(PrimaryAt(1000 * static_cast<std::int64_t>(i + 1),
                                             5.0 * static_cast<double>(i + 1), c.logFlags[i], c.veskFlags[i]),
                                   statistics));
    const MachineTotals& t = timeline.Totals();
    EXPECT_EQ(t.conditionTime[kConditionRtkFixed], c.rtk) << c.what;
    EXPECT_EQ(t.conditionTime[kConditionPrecisionEnhanced], c.enhanced) << c.what;
    EXPECT_EQ(t.conditionTime[kConditionAutomatic], c.automatic) << c.what;
  }
}

TEST(MachineStatusTimeline, BothImplementTipsMustStayInsideTheirBoxes)
{
  struct Case {
    // Each tip is compared with its own earlier position. Swapped tips cover the same two places,
    // yet each has moved 2 m, so the machine is not idle.
    const char* what;
    double left, right;
    bool idle;
  } cases[] = {
      {"both still", 10.0, 12.0, true},      {"both on their box edges", 10.1, 11.9, true},
      {"the left moved", 10.2, 12.0, false}, {"the right moved", 10.0, 12.2, false},
      {"swapped tips", 12.0, 10.0, false},
  };
  for (const Case& c : cases) {
    MachineTimeline timeline;
    RunStatistics statistics;
    timeline.Process(TipsAt(0, 10.0, 12.0), statistics);
    // No trigger is set here, so the expected 1000 also relies on the default trigger being
    // reached by a single one-second interval.
    EXPECT_TRUE(timeline.Process(TipsAt(1000, c.left, c.right), statistics)) << c.what;
    EXPECT_EQ(timeline.Totals().idleTime, c.idle ? 1000u : 0u) << c.what;
  }
}

TEST(MachineStatusTimeline, TheTipsWinOverThePrimaryPointAndTheLastOfANameCounts)
{
  MachineTimeline timeline;
  RunStatistics statistics;
  // Left named twice: the second one (index 2) is the tip; the primary point jumps but is not
  // looked at.
  Nimbrel::cQueryResult r = TipsAt(0, 10.0, 12.0);
  r.pointsOfInterest = {{L"Blade", kLeft}, {L"Blade", kRight}, {L"Blade", kLeft}, {L"", L"Primary"}};
  r.coordinates = {{0.0, 0.0, 0.0}, {12.0, 200.0, 50.0}, {10.0, 200.0, 50.0}, {0.0, 0.0, 0.0}};
  r.primaryIndex = 3;
  timeline.Process(r, statistics);
  // The same record is sent again with only indexes 0 and 3 moved to 99. The tips in use, indexes
  // 2 and 1, stand still, so the second counts as idle.
  r.time = 1000;
  r.coordinates[0] = {99.0, 0.0, 0.0};
  r.coordinates[3] = {99.0, 0.0, 0.0};
  timeline.Process(r, statistics);
  EXPECT_EQ(timeline.Totals().idleTime, 1000u);
  // Tips named without coordinates fall back to the primary point, which moved.
  r.time = 2000;
  // Four names remain but only two coordinates, so the left tip at index 2 has none. The primary
  // index must move to 0 as well, since 3 would now be out of range and the record would be
  // dropped. Easting 50 is far from both the old tip and the old primary point.
  r.coordinates.resize(2);
  r.coordinates[0] = {50.0, 0.0, 0.0};
  r.primaryIndex = 0;
  EXPECT_TRUE(timeline.Process(r, statistics));
  EXPECT_EQ(timeline.State(), mst_rpt::IdleState::Moving);
  EXPECT_EQ(statistics.droppedPositions, 0);
}

TEST(MachineStatusTimeline, ARecordWithoutAPointIsDroppedAndRestartsTheTimeLine)
{
  MachineTimeline timeline;
  timeline.SetIdleTrigger(0);
  RunStatistics statistics;
  Nimbrel::cQueryResult outOfRange = PrimaryAt(4000, 0.0);
  outOfRange.primaryIndex = 1; // no coordinate there
  const std::vector<bool> passed =
      Feed(timeline, statistics,
           {PrimaryAt(1000, 0.0, kRtkGnss, mst_rpt::kAutomaticControl),
            PrimaryAt(2000, 0.0, kRtkGnss, mst_rpt::kAutomaticControl), NoPoint(3000), outOfRange,
            PrimaryAt(11000, 0.0, kRtkGnss, mst_rpt::kAutomaticControl),
            PrimaryAt(12000, 0.0, kRtkGnss, mst_rpt::kAutomaticControl),
            PrimaryAt(13000, 0.0, kRtkGnss, mst_rpt::kAutomaticControl)});
  // The record at 11000 is valid but returns false like the very first one, because the drops took
  // away the time base. That is why five are valid and only three passed.
  EXPECT_EQ(passed, (std::vector<bool>{false, true, false, false, false, true, true}));
  EXPECT_EQ(statistics.totalPositions, 7);
  EXPECT_EQ(statistics.validPositions, 5);
  EXPECT_EQ(statistics.droppedPositions, 2);
  // A record without points and one whose primary index has no coordinate share the same reason
  // bit.
  EXPECT_EQ(statistics.dropReasons, mst_rpt::kDropInvalidPoints);
  const mst_rpt::MachineTotals& t = timeline.Totals();
  // The intervals are 1000 to 2000, 11000 to 12000 and 12000 to 13000. The restart keeps the
  // totals gathered before it.
  EXPECT_EQ(t.totalTime, 3000u) << "the gap over the drops adds nothing";
  EXPECT_EQ(t.idleTime, 3000u);
  // A condition needs two records in a row after a time base: the first at 2000 and the first
  // after the restart (12000) only mark it seen.
  EXPECT_EQ(t.conditionTime[mst_rpt::kConditionAutomatic], 1000u);
  EXPECT_EQ(t.conditionTime[mst_rpt::kConditionRtkFixed], 1000u);
  // The first time survives the restart, so last minus first (12000) is not the total time (3000).
  EXPECT_EQ(t.firstTime, 1000);
  EXPECT_EQ(t.lastTime, 13000);
}

TEST(MachineStatusTimeline, ARecordOutOfOrderAddsNoTime)
{
  MachineTimeline timeline;
  RunStatistics statistics;
  // The step from 5000 back to 4000 adds nothing, but 4000 becomes the new base, so the step to
  // 6000 adds 2000. Subtracting the step back, or keeping 5000 as the base, would give 1000.
  Feed(timeline, statistics, {PrimaryAt(5000, 0.0), PrimaryAt(4000, 1.0), PrimaryAt(6000, 2.0)});
  EXPECT_EQ(timeline.Totals().totalTime, 2000u);
}

TEST(MachineStatusTimeline, TheNextMachineStartsItsOwnTimeLine)
{
  MachineTimeline timeline;
  timeline.SetIdleTrigger(0);
  RunStatistics statistics;
  Feed(timeline, statistics,
       {PrimaryAt(1000, 0.0, kRtkGnss, mst_rpt::kAutomaticControl),
        PrimaryAt(2000, 0.0, kRtkGnss, mst_rpt::kAutomaticControl)});
  // The reset clears the totals, the idle state, the time base and the conditions seen so far. The
  // run statistics live outside the time line and are not touched.
  timeline.ResetMachine();
  EXPECT_EQ(timeline.Totals().totalTime, 0u);
  EXPECT_EQ(timeline.Totals().firstTime, 0);
  EXPECT_EQ(timeline.State(), mst_rpt::IdleState::Moving);
  // The second machine's first record only sets its time base, whatever it holds.
  EXPECT_FALSE(timeline.Process(PrimaryAt(9000, 0.0, kRtkGnss, mst_rpt::kAutomaticControl), statistics));
  EXPECT_TRUE(timeline.Process(PrimaryAt(9500, 0.0, kRtkGnss, mst_rpt::kAutomaticControl), statistics));
  EXPECT_TRUE(timeline.Process(PrimaryAt(10000, 0.0, kRtkGnss, mst_rpt::kAutomaticControl), statistics));
  const mst_rpt::MachineTotals& t = timeline.Totals();
  EXPECT_EQ(t.firstTime, 9000);
  EXPECT_EQ(t.lastTime, 10000);
  EXPECT_EQ(t.totalTime, 1000u);
  // Both 500 ms intervals count as idle, though the trigger was not set again after the reset. The
  // condition gets only the second: the record at 9500 marks it seen, and the one at 10000 adds
  // 500.
  EXPECT_EQ(t.idleTime, 1000u);
  EXPECT_EQ(t.conditionTime[mst_rpt::kConditionAutomatic], 500u)
      << "nothing held over from the first machine";
  EXPECT_EQ(statistics.validPositions, 5) << "the run's counts go on";
}
