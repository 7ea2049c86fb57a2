// The grading report's grid updater: which results count, how their time steps add up to the
// report's times (idle, speed ranges, automatic, tolerance, reverse), and which cells end on
// grade with how many passes.
#include "nimqext_plugins/duskel/DuskelLumbrakr.h"

#include "GradingTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gradingtest;
using gra_rpt::DuskelLumbrakr;
using gra_rpt::GradingReport;
using Nimbrel::guLumbrakr;

namespace {

// Times near the present, so the first result of a run is always a step of more than 22 s.
constexpr std::int64_t kT0 = 1'767'000'000'000;

// The edge driven north one metre per second from northing n0 for `steps` seconds, at elevation z.
void DriveNorth(GradingRig& rig, std::int64_t& t, double& n, int steps, double z = 100.0,
                std::uint32_t flags = 0)
{
  // Time and northing advance before each feed, so the caller's variables name the last fed
  // position afterwards and consecutive calls join without feeding a position twice.
  for (int i = 0; i < steps; ++i) {
    t += 1000;
    n += 1.0;
    rig.Feed(EdgeAt(t, n, z, flags));
  }
}

} // namespace

TEST(DuskelLumbrakr, MoveThresholdFollowsThePositioningFlags)
{
  struct ThresholdCase {
    std::uint32_t flags;
    double threshold;
  };
  using namespace gra_rpt;
  // With the GNSS flag set the best quality flag wins: fixed before float, float before
  // differential, differential before autonomous. Local positioning gives 0.05 only without the
  // GNSS flag, and quality flags without it fall back to 0.1.
  const ThresholdCase cases[] = {
      {kGnssPosition | kRtkFixed, 0.1},
      {kGnssPosition | kRtkFixed | kRtkFloat | kDifferential | kAutonomous, 0.1},
      {kGnssPosition | kRtkFloat, 0.5},
      {kGnssPosition | kRtkFloat | kDifferential | kAutonomous, 0.5},
      {kGnssPosition | kDifferential, 2.0},
      {kGnssPosition | kDifferential | kAutonomous, 2.0},
      {kGnssPosition | kAutonomous, 10.0},
      {kGnssPosition, 0.1},
      {kGnssPosition | kLocalPositioningA, 0.1},
      {kLocalPositioningA, 0.05},
      {kLocalPositioningB, 0.05},
      {kLocalPositioningA | kRtkFixed | kAutonomous, 0.05},
      {kRtkFixed | kAutonomous, 0.1},
      {0, 0.1},
  };
  // The threshold the base asks for while it handles each result.
  class Probe : public DuskelLumbrakr {
  public:
    using DuskelLumbrakr::DuskelLumbrakr;
    // The override passes the derived class's answer on unchanged and records it, so the test sees
    // the value the base really used during a step.
    double MinimumMovement() override { return asked = DuskelLumbrakr::MinimumMovement(); }
    double asked = -1.0;
  };
  for (const ThresholdCase& c : cases) {
    GradingReport report;
    gra_rpt::guSparseGrid grid(1.0);
    Probe probe(&report);
    probe.SetGrid(&grid);
    EXPECT_EQ(probe.MinimumMovement(), 0.1) << "no result";
    gra_rpt::ProcessGradingResult(EdgeResult(kT0, {10, 10, 100}, {12, 10, 100}, 0, c.flags), probe);
    // Clearing the record makes sure that the value checked below was asked for while the second
    // result was handled, not left over from the first or from the direct call.
    probe.asked = -1.0;
    gra_rpt::ProcessGradingResult(EdgeResult(kT0 + 1000, {10, 11, 100}, {12, 11, 100}, 0, c.flags), probe);
    EXPECT_EQ(probe.asked, c.threshold) << std::hex << c.flags;
    EXPECT_EQ(probe.CurrentResult(), nullptr) << "no result kept past the call";
  }
}

// The step length lies between the two thresholds, so the flags alone decide the status. The
// second counts towards the total time either way, because standing still is still time spent.
TEST(DuskelLumbrakr, TheThresholdDecidesWhetherASmallStepIsMovement)
{
  // 0.3 m north in one second: movement for RTK fixed (0.1 m), none for RTK float (0.5 m).
  struct StepCase {
    std::uint32_t logFlags;
    int status;
  };
  const StepCase cases[] = {{gra_rpt::kGnssPosition | gra_rpt::kRtkFixed, guLumbrakr::kSwept},
                            {gra_rpt::kGnssPosition | gra_rpt::kRtkFloat, guLumbrakr::kNoMovement}};
  for (const StepCase& c : cases) {
    GradingRig rig;
    rig.Feed(EdgeResult(kT0, {10, 10, 100}, {12, 10, 100}, 0, c.logFlags));
    rig.Feed(EdgeResult(kT0 + 1000, {10, 10.3, 100}, {12, 10.3, 100}, 0, c.logFlags));
    EXPECT_EQ(rig.Status(), c.status) << std::hex << c.logFlags;
    EXPECT_EQ(rig.report.totals.totalTime, 1000u);
  }
}

TEST(DuskelLumbrakr, FirstResultOnlyStoresAndTheNextOnePaintsFromIt)
{
  GradingRig rig;
  rig.Feed(EdgeAt(kT0, 10.0));
  EXPECT_EQ(rig.Status(), guLumbrakr::kFirstPosition);
  EXPECT_FALSE(rig.updater->StepValid());
  EXPECT_FALSE(rig.updater->IsResetPending()) << "the stored edge is the next step's start";
  // The vector's order is easting, elevation, northing, which is why the 100 stands in the middle.
  EXPECT_EQ(rig.updater->PreviousEdge().start, guLumbrakr::Vector(10, 100, 10));
  EXPECT_EQ(rig.report.totals.totalTime, 0u);
  EXPECT_EQ(rig.report.totals.validPositions, 1);

  rig.Feed(EdgeAt(kT0 + 1000, 11.0));
  EXPECT_EQ(rig.Status(), guLumbrakr::kSwept);
  EXPECT_EQ(rig.report.totals.totalTime, 1000u);
  EXPECT_EQ(rig.report.totals.withinToleranceTime, 1000u);
}

TEST(DuskelLumbrakr, AStepOf22SecondsOrMoreAddsNoTimeAndRestartsTheSweep)
{
  struct GapCase {
    std::int64_t gap;
    int status;
    std::uint64_t addedTime;
  };
  // The step is far (30 m) but valid steps past the maximum step are refused by the base (5);
  // an invalid one just becomes the new start (4) and counts as valid.
  const GapCase cases[] = {
      {21999, guLumbrakr::kStepTooLong, 0},
      {22000, guLumbrakr::kFirstPosition, 0},
      {60000, guLumbrakr::kFirstPosition, 0},
      {-1000, guLumbrakr::kFirstPosition, 0}, // back in time
  };
  // Before the gap each rig has driven to northing 3 and collected 2000 ms. The far position adds
  // nothing in any case: at 21999 ms the step is refused for its length, and from 22000 ms, or
  // back in time, it is no step at all.
  for (const GapCase& c : cases) {
    GradingRig rig;
    std::int64_t t = kT0;
    double n = 1.0;
    rig.Feed(EdgeAt(t, n));
    DriveNorth(rig, t, n, 2);
    const std::uint64_t before = rig.report.totals.totalTime;
    t += c.gap;
    n += 30.0;
    rig.Feed(EdgeAt(t, n));
    EXPECT_EQ(rig.Status(), c.status) << c.gap;
    EXPECT_EQ(rig.report.totals.totalTime, before + c.addedTime) << c.gap;
    // The next step sweeps from the gap's position: one second, one metre.
    DriveNorth(rig, t, n, 1);
    // A restart counts as valid, giving 1 + 2 + 1 + 1 = 5 positions. The refused step is dropped
    // instead, yet its edge still becomes the next start: measured from the last swept edge, the
    // following step would be 31 m and be refused again.
    if (c.status == guLumbrakr::kFirstPosition) {
      EXPECT_EQ(rig.Status(), guLumbrakr::kSwept) << c.gap;
      EXPECT_EQ(rig.report.totals.totalTime, before + 1000) << c.gap;
      EXPECT_EQ(rig.report.totals.validPositions, 5) << c.gap;
      EXPECT_EQ(rig.report.totals.droppedPositions, 0) << c.gap;
    } else {
      EXPECT_EQ(rig.Status(), guLumbrakr::kSwept) << c.gap;
      EXPECT_EQ(rig.report.totals.droppedPositions, 1) << c.gap;
      EXPECT_EQ(rig.report.totals.dropReasons, gra_rpt::kDropDistanceTooLarge) << c.gap;
    }
  }
}

// Each case follows one good result that is only stored, so a refused second result must leave one
// valid position, no time and no cells.
TEST(DuskelLumbrakr, UnusableImplementPointsAreDroppedAsInvalidPoints)
{
  struct PointsCase {
    const char* what;
    Nimbrel::cQueryResult result;
    int status;
  };
  const std::int64_t t = kT0 + 1000;
  std::vector<PointsCase> cases;
  // Coinciding ends have usable coordinates and get their own status from the base updater; the
  // cases below report missing implement points. Both end up as the same drop reason.
  cases.push_back({"coinciding", EdgeResult(t, {10, 11, 100}, {10, 11, 100}), guLumbrakr::kEdgeEndsCoincide});
  // One near-zero coordinate on either end is enough to refuse the edge. The sign does not matter,
  // and 5e-9 and 9e-9 count as zero.
  cases.push_back(
      {"zero easting", EdgeResult(t, {0.0, 11, 100}, {12, 11, 100}), gra_rpt::kNoImplementPoints});
  cases.push_back(
      {"tiny northing", EdgeResult(t, {10, 11, 100}, {12, 5e-9, 100}), gra_rpt::kNoImplementPoints});
  cases.push_back(
      {"tiny elevation", EdgeResult(t, {10, 11, -9e-9}, {12, 11, 100}), gra_rpt::kNoImplementPoints});
  {
    Nimbrel::cQueryResult r = EdgeAt(t, 11);
    r.pointsOfInterest.clear();
    r.coordinates.clear();
    cases.push_back({"no points", r, gra_rpt::kNoImplementPoints});
  }
  {
    Nimbrel::cQueryResult r = EdgeAt(t, 11);
    r.pointsOfInterest[1].name = L"Implement Middle";
    cases.push_back({"no right point", r, gra_rpt::kNoImplementPoints});
  }
  {
    Nimbrel::cQueryResult r = EdgeAt(t, 11);
    r.pointsOfInterest[0].name = L"implement left";
    cases.push_back({"name differs in case", r, gra_rpt::kNoImplementPoints});
  }
  {
    Nimbrel::cQueryResult r = EdgeAt(t, 11);
    // Names and coordinates are parallel lists, so a name without an entry at its index counts as
    // a missing point.
    r.coordinates.pop_back();
    cases.push_back({"point without a coordinate", r, gra_rpt::kNoImplementPoints});
  }
  for (const PointsCase& c : cases) {
    GradingRig rig;
    rig.Feed(EdgeAt(kT0, 10));
    rig.Feed(c.result);
    EXPECT_EQ(rig.Status(), c.status) << c.what;
    EXPECT_EQ(rig.report.totals.totalPositions, 2) << c.what;
    EXPECT_EQ(rig.report.totals.validPositions, 1) << c.what;
    EXPECT_EQ(rig.report.totals.droppedPositions, 1) << c.what;
    EXPECT_EQ(rig.report.totals.dropReasons, gra_rpt::kDropInvalidPoints) << c.what;
    EXPECT_EQ(rig.report.totals.totalTime, 0u) << c.what;
    EXPECT_EQ(rig.grid.CellCount(), 0u) << c.what;
  }
}

TEST(DuskelLumbrakr, LaterPointsOfTheSameNameReplaceEarlierOnes)
{
  GradingRig rig;
  Nimbrel::cQueryResult first = EdgeAt(kT0, 10);
  Nimbrel::cQueryResult second = EdgeAt(kT0 + 1000, 11);
  // A first pair of implement points at zero would be refused; the later pair is the one used.
  for (Nimbrel::cQueryResult* r : {&first, &second}) {
    // The pair goes to the front of both lists, which keeps names and coordinates aligned. Right
    // stands before left here, so the lookup must go by name and not by position.
    r->pointsOfInterest.insert(r->pointsOfInterest.begin(), {{L"Blade", kRight}, {L"Blade", kLeft}});
    r->coordinates.insert(r->coordinates.begin(), {{0, 0, 0}, {0, 0, 0}});
  }
  rig.Feed(first);
  rig.Feed(second);
  EXPECT_EQ(rig.Status(), guLumbrakr::kSwept);
  EXPECT_EQ(rig.report.totals.droppedPositions, 0);
}

TEST(DuskelLumbrakr, StatesAreCountedAndDropReasonsCollected)
{
  GradingRig rig;
  std::int64_t t = kT0;
  double n = 1.0;
  rig.Feed(EdgeAt(t, n));   // 4, valid
  DriveNorth(rig, t, n, 2); // 0, 0
  t += 1000;
  rig.Feed(EdgeAt(t, n)); // 3, valid
  t += 1000;
  rig.Feed(EdgeResult(t, {10, n, 100}, {10, n, 100})); // 2, dropped: invalid points
  DriveNorth(rig, t, n, 1);                            // 4 after the coincidence, valid
  t += 1000;
  n += 40.0;
  rig.Feed(EdgeAt(t, n)); // 5, dropped: distance
  const gra_rpt::GradingTotals& totals = rig.report.totals;
  // Seven results: the first, two sweeps, the still one and the restart after the coincidence are
  // valid, which makes five; the coinciding edge and the 40 m jump are the two drops.
  EXPECT_EQ(totals.totalPositions, 7);
  EXPECT_EQ(totals.validPositions, 5);
  EXPECT_EQ(totals.droppedPositions, 2);
  EXPECT_EQ(totals.dropReasons, gra_rpt::kDropInvalidPoints | gra_rpt::kDropDistanceTooLarge);
  EXPECT_EQ(totals.totalTime, 3000u) << "two sweeps and one still step";

  // A new grid resets the updater and the position counts, not the times.
  gra_rpt::guSparseGrid other(1.0);
  // The reference taken above points into the rig's report, so the checks below read the counters
  // as the grid change left them.
  rig.updater->SetGrid(&other);
  EXPECT_EQ(totals.totalPositions, 0);
  EXPECT_EQ(totals.validPositions, 0);
  EXPECT_EQ(totals.droppedPositions, 0);
  EXPECT_EQ(totals.dropReasons, 0u);
  EXPECT_EQ(totals.totalTime, 3000u);
  EXPECT_TRUE(rig.updater->IsResetPending());
  // The same grid again changes nothing.
  rig.Feed(EdgeAt(t + 1000, n + 1));
  // If the same grid reset the counters too, the position just fed would be lost and the total
  // would read 0.
  rig.updater->SetGrid(&other);
  EXPECT_EQ(totals.totalPositions, 1);
}

// Feeds still positions less than 22 s apart, so that every step is valid and only the idle
// trigger decides what is counted.
TEST(DuskelLumbrakr, IdleTimeStartsWhenTheTriggerIsReachedAndStopsOnMovement)
{
  GradingRig rig;
  rig.report.parameters.idleTriggerMs = 60000;
  std::int64_t t = kT0;
  double n = 1.0;
  rig.Feed(EdgeAt(t, n));
  DriveNorth(rig, t, n, 1); // moving; stands still from here
  const std::int64_t stop = t;
  struct IdleStep {
    std::int64_t at; // seconds after the stop
    std::uint64_t idle;
    int state;
  };
  // Nothing is counted while waiting. When the trigger is reached the whole wait is added at once,
  // from 0 at 59 s to 60000 ms at 60 s; after that each step adds its own length, so 71 s gives
  // 71000.
  const IdleStep still[] = {
      {10, 0, DuskelLumbrakr::kWaiting},  {20, 0, DuskelLumbrakr::kWaiting},
      {30, 0, DuskelLumbrakr::kWaiting},  {40, 0, DuskelLumbrakr::kWaiting},
      {50, 0, DuskelLumbrakr::kWaiting},  {59, 0, DuskelLumbrakr::kWaiting},
      {60, 60000, DuskelLumbrakr::kIdle}, {70, 70000, DuskelLumbrakr::kIdle},
      {71, 71000, DuskelLumbrakr::kIdle},
  };
  for (const IdleStep& s : still) {
    t = stop + s.at * 1000;
    rig.Feed(EdgeAt(t, n));
    EXPECT_EQ(rig.Status(), guLumbrakr::kNoMovement) << s.at;
    EXPECT_EQ(rig.report.totals.idleTime, s.idle) << s.at;
    EXPECT_EQ(rig.updater->Idle(), s.state) << s.at;
    // The wait is measured from the last moving result, not from the first still one, and its
    // start stays put while the edge rests.
    EXPECT_EQ(rig.updater->IdleStart(), static_cast<std::uint64_t>(stop)) << s.at;
  }
  DriveNorth(rig, t, n, 1);
  EXPECT_EQ(rig.updater->Idle(), DuskelLumbrakr::kMoving);
  EXPECT_EQ(rig.report.totals.idleTime, 71000u);
  // Still again: the wait starts over from the last moving result.
  const std::int64_t secondStop = t;
  t += 20000;
  rig.Feed(EdgeAt(t, n));
  EXPECT_EQ(rig.updater->Idle(), DuskelLumbrakr::kWaiting);
  EXPECT_EQ(rig.updater->IdleStart(), static_cast<std::uint64_t>(secondStop));
  EXPECT_EQ(rig.report.totals.idleTime, 71000u);
  // A gap of 22 s ends the wait as well.
  t += 22000;
  rig.Feed(EdgeAt(t, n));
  EXPECT_EQ(rig.updater->Idle(), DuskelLumbrakr::kMoving);
  // One second of driving, 71 s still, one more second of driving and 20 s still make 93000 ms;
  // the 22 s gap adds nothing.
  EXPECT_EQ(rig.report.totals.totalTime, 1000u + 71000u + 1000u + 20000u);
}

TEST(DuskelLumbrakr, ZeroIdleTriggerMakesTheFirstStillStepIdle)
{
  GradingRig rig;
  std::int64_t t = kT0;
  double n = 1.0;
  rig.Feed(EdgeAt(t, n));
  DriveNorth(rig, t, n, 1);
  for (int i = 0; i < 3; ++i)
    rig.Feed(EdgeAt(t += 5000, n));
  // Three still steps of 5 s are all idle time, the first included, since there is no wait to
  // complete.
  EXPECT_EQ(rig.report.totals.idleTime, 15000u);
  EXPECT_EQ(rig.updater->Idle(), DuskelLumbrakr::kIdle);
}

// Range 1 takes squared speeds below the trigger, range 2 those equal or above, so a trigger of 0
// puts every forward step into range 2. The trigger itself is not squared: at 2 m/s the mean is 4,
// which is above 2.1, while 2.1 squared would be 4.41 and give range 1.
TEST(DuskelLumbrakr, SpeedRangeCompareTheMeanSquaredSpeedWithTheTrigger)
{
  struct SpeedCase {
    double metresPerSecond;
    float trigger;
    std::uint32_t veskFlags;
    std::uint64_t range1, range2;
  };
  // Every end of the edge moves as far as the middle: the mean squared speed is the squared speed.
  const SpeedCase cases[] = {
      {1.0, 1.0f, 0, 0, 1000},
      {1.0, 1.01f, 0, 1000, 0},
      {2.0, 3.9f, 0, 0, 1000},
      {2.0, 4.1f, 0, 1000, 0},
      {2.0, 2.1f, 0, 0, 1000},
      {1.0, 0.0f, 0, 0, 1000},
      {1.0, 5.0f, gra_rpt::kReversing, 0, 0}, // reversing: no speed range
  };
  for (const SpeedCase& c : cases) {
    GradingRig rig;
    rig.report.parameters.speedRangeDivide = c.trigger;
    rig.Feed(EdgeAt(kT0, 1.0, 100.0, c.veskFlags));
    rig.Feed(EdgeAt(kT0 + 1000, 1.0 + c.metresPerSecond, 100.0, c.veskFlags));
    ASSERT_EQ(rig.Status(), guLumbrakr::kSwept);
    EXPECT_EQ(rig.report.totals.speedRange1Time, c.range1) << c.metresPerSecond << " " << c.trigger;
    EXPECT_EQ(rig.report.totals.speedRange2Time, c.range2) << c.metresPerSecond << " " << c.trigger;
  }
  // The ends moving differently: left 3 m, right 1 m, the middle 2 m in 1 s give (9 + 4 + 1) / 3.
  for (const auto& [trigger, range1] : {std::pair{4.6f, 0u}, std::pair{4.7f, 1000u}}) {
    GradingRig rig;
    rig.report.parameters.speedRangeDivide = trigger;
    rig.Feed(EdgeResult(kT0, {10, 1, 100}, {12, 1, 100}));
    rig.Feed(EdgeResult(kT0 + 1000, {10, 4, 100}, {12, 2, 100}));
    // The mean is 14 / 3, about 4.67, which lies between the two triggers. Using the middle alone
    // would give 4 and put the step into range 1 for both.
    EXPECT_EQ(rig.report.totals.speedRange1Time, range1) << trigger;
    EXPECT_EQ(rig.report.totals.speedRange1Time + rig.report.totals.speedRange2Time, 1000u);
  }
}

TEST(DuskelLumbrakr, SweptStepsAddToAutomaticToleranceAndReverseTimes)
{
  struct TimeCase {
    const char* what;
    double z;
    std::uint32_t veskFlags;
    std::uint64_t automatic, within, outside, reverse;
  };
  const TimeCase cases[] = {
      {"on grade", 100.04, 0, 0, 2000, 0, 0},
      {"below tolerance", 99.94, 0, 0, 0, 2000, 0},
      {"above tolerance", 100.06, 0, 0, 0, 2000, 0},
      {"automatic", 100.0, gra_rpt::kAutomaticControl, 2000, 2000, 0, 0},
      {"reversing", 100.5, gra_rpt::kReversing, 0, 0, 2000, 2000},
      {"both", 100.0, gra_rpt::kAutomaticControl | gra_rpt::kReversing, 2000, 2000, 0, 2000},
  };
  // Two swept seconds and one still second make 3000 ms in total, but the other times get at most
  // 2000. Each swept step goes to exactly one of the within and outside times, while automatic and
  // reverse time are added independently of that and of each other.
  for (const TimeCase& c : cases) {
    GradingRig rig;
    std::int64_t t = kT0;
    double n = 1.0;
    rig.Feed(EdgeAt(t, n, c.z, c.veskFlags));
    DriveNorth(rig, t, n, 2, c.z, c.veskFlags);
    // A still step adds to the total time only.
    rig.Feed(EdgeAt(t + 1000, n, c.z, c.veskFlags));
    const gra_rpt::GradingTotals& totals = rig.report.totals;
    EXPECT_EQ(totals.totalTime, 3000u) << c.what;
    EXPECT_EQ(totals.automaticTime, c.automatic) << c.what;
    EXPECT_EQ(totals.withinToleranceTime, c.within) << c.what;
    EXPECT_EQ(totals.outsideToleranceTime, c.outside) << c.what;
    EXPECT_EQ(totals.reverseTime, c.reverse) << c.what;
    // This is read after the still step, so the state has to agree with the sweeps before it.
    EXPECT_EQ(rig.updater->OnGrade(), c.within != 0) << c.what;
  }
}

TEST(DuskelLumbrakr, SurfaceOffsetShiftsTheOnGradeBand)
{
  struct OffsetCase {
    double offset, z;
    bool onGrade;
  };
  // The band is centred on the surface plus the offset. With -0.2 the centre is 99.8, so 99.82 is
  // 0.02 m away and on grade, while the bare surface height of 100 is 0.2 m away and off grade.
  const OffsetCase cases[] = {
      {0.5, 100.5, true}, {0.5, 100.0, false}, {-0.2, 99.82, true}, {-0.2, 100.0, false}};
  for (const OffsetCase& c : cases) {
    GradingRig rig;
    rig.report.parameters.elevationOffset = c.offset;
    rig.Feed(EdgeAt(kT0, 1.0, c.z));
    rig.Feed(EdgeAt(kT0 + 1000, 2.0, c.z));
    EXPECT_EQ(rig.updater->OnGrade(), c.onGrade) << c.offset << " " << c.z;
  }
}

TEST(DuskelLumbrakr, OneEdgePointOnGradeIsEnough)
{
  // The edge tilted across: left end 0.2 m high, right end 0.2 m low, the middle on the surface.
  GradingRig rig;
  rig.Feed(EdgeResult(kT0, {10, 1, 100.2}, {12, 1, 99.8}));
  rig.Feed(EdgeResult(kT0 + 1000, {10, 2, 100.2}, {12, 2, 99.8}));
  EXPECT_TRUE(rig.updater->OnGrade());
  // Off the surface's perimeter every point reads no elevation: never on grade.
  GradingRig outside;
  outside.Feed(EdgeResult(kT0, {5000, 1, 100}, {5002, 1, 100}));
  outside.Feed(EdgeResult(kT0 + 1000, {5000, 2, 100}, {5002, 2, 100}));
  // A missing surface elevation does not stop the sweep; the step keeps its status and its second
  // goes to the time outside tolerance.
  ASSERT_EQ(outside.Status(), guLumbrakr::kSwept);
  EXPECT_FALSE(outside.updater->OnGrade());
  EXPECT_EQ(outside.report.totals.outsideToleranceTime, 1000u);
}

TEST(DuskelLumbrakr, ACellOnceOnGradeStaysOnGradeAndCountsEveryPass)
{
  struct PassCase {
    double firstZ, secondZ;
    std::uint64_t flags;
  };
  // Both orders of a good and a bad pass are tried: a flag that was overwritten would fail the
  // second case, one fixed by the first pass would fail the first. Two bad passes must leave it at
  // 0.
  const PassCase cases[] = {{100.5, 100.0, 1}, {100.0, 100.5, 1}, {100.5, 100.5, 0}, {100.0, 100.0, 1}};
  for (const PassCase& c : cases) {
    GradingRig rig;
    std::int64_t t = kT0;
    double n = 1.0;
    rig.Feed(EdgeAt(t, n, c.firstZ));
    DriveNorth(rig, t, n, 10, c.firstZ);
    // A gap, then the same strip again from the start.
    t += 30000;
    // The 30 s gap makes the jump back to the start a new first position, so it paints nothing and
    // the cell gets exactly one pass from each drive.
    n = 1.0;
    rig.Feed(EdgeAt(t, n, c.secondZ));
    DriveNorth(rig, t, n, 10, c.secondZ);
    const gra_rpt::guSparseGrid::Cell* cell = rig.grid.FindCellRecord(10, 5);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->value, c.flags) << c.firstZ << " then " << c.secondZ;
    EXPECT_EQ(cell->passes, 2) << c.firstZ << " then " << c.secondZ;
    // The elevation stays at the cell's default, since the grading sweep stores flags and passes
    // but no height.
    EXPECT_EQ(cell->z, 0.0f);
  }
}

TEST(DuskelLumbrakr, CellsWestAndSouthOfTheOriginAreSweptLikeOthers)
{
  GradingRig rig;
  std::int64_t t = kT0;
  double n = -20.0;
  rig.Feed(EdgeAt(t, n, 100.0, 0, -31.0));
  for (int i = 0; i < 10; ++i) {
    t += 1000;
    n += 1.0;
    rig.Feed(EdgeAt(t, n, 100.0, 0, -31.0));
  }
  // Northing -20 ... -10, easting -31 ... -29: rows -20 ... -11 behind the edge, columns -31, -30.
  for (int row = -19; row <= -12; ++row)
    for (int column : {-31, -30}) {
      // The first and last row behind the edge are left out of the loop, so the check does not
      // depend on how the sweep treats its two ends.
      const gra_rpt::guSparseGrid::Cell* cell = rig.grid.FindCellRecord(column, row);
      ASSERT_NE(cell, nullptr) << column << "," << row;
      EXPECT_EQ(cell->value, 1u);
      EXPECT_EQ(cell->passes, 1);
    }
  // The first lookup is the column just west of the strip. The second mirrors a swept cell to
  // positive indexes and would find something if the sign were lost on the way.
  EXPECT_EQ(rig.grid.FindCellRecord(-32, -15), nullptr);
  EXPECT_EQ(rig.grid.FindCellRecord(31, 15), nullptr);
  std::vector<std::uint64_t> histogram(2, 0);
  const std::uint64_t onGrade = gra_rpt::CountOnGradeCells(rig.grid.Blocks(), histogram);
  EXPECT_EQ(onGrade, rig.grid.CellCount());
  // Each cell was passed once, so all of them fall into the first entry, which stands for one
  // pass.
  EXPECT_EQ(histogram[0], onGrade);
}

TEST(DuskelLumbrakr, CountOnGradeCellsBuildsTheHistogramUpToItsLength)
{
  struct Written {
    int column, row;
    std::uint32_t passes;
    std::uint64_t value;
  };
  // Seven of the nine cells have a flag bit set. The cell without a pass counts as on grade but
  // belongs to no histogram entry, and the last value has only bit 32 set, which a test of the
  // lower 32 bits would miss.
  const Written cells[] = {
      {0, 0, 1, 1},
      {1, 0, 1, 1},
      {-5, 7, 2, 1},
      {40, -40, 3, 1},
      {41, -40, 4, 1}, // on grade
      {2, 0, 0, 1},    // no pass
      {3, 0, 2, 0},
      {-1, -1, 1, 0},            // off grade
      {9, 9, 1, 0x100000000ull}, // any bit set
  };
  gra_rpt::guSparseGrid grid(1.0);
  for (const Written& w : cells)
    grid.SetCellData(w.column, w.row, nullptr, nullptr, &w.passes, &w.value, nullptr);
  struct CountCase {
    std::size_t length;
    std::vector<std::uint64_t> histogram;
  };
  // Entry i counts on-grade cells with i + 1 passes: three with one pass, then one each with two,
  // three and four. Passes beyond the length are left out of the histogram but not out of the
  // returned 7, which is the same even for length 0.
  const CountCase cases[] = {{0, {}}, {1, {3}}, {3, {3, 1, 1}}, {5, {3, 1, 1, 1, 0}}};
  for (const CountCase& c : cases) {
    std::vector<std::uint64_t> histogram(c.length, 0);
    EXPECT_EQ(gra_rpt::CountOnGradeCells(grid.Blocks(), histogram), 7u) << c.length;
    EXPECT_EQ(histogram, c.histogram) << c.length;
  }
}

TEST(DuskelLumbrakr, HooksKeepTheBaseTexts)
{
  GradingRig rig;
  // The text is the same for known states such as 0 and 4 and for a negative code, so callers
  // cannot tell states apart by it.
  for (int code : {0, 4, 32, -1})
    EXPECT_EQ(rig.updater->ExitCodeText(code), L"Unspecified exit code");
}
