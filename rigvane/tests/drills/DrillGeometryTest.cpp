// The drill's sensor geometry: the angle wrap and the roll-compensated pitch, the boom chain and
// the head's tip, collar and top of frame against their closed forms for given lengths and
// angles, the simulator's arm keys, and the arm angles in the site record and the position log.
#include "dovrel/implement/DrillHead.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "rigvane/machine/MachineLogOutput.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/tests/drills/DrillTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace drill_geometry_test {

using drilltest::DrillFile;
using drilltest::DrillFileSpec;
using drilltest::NamedHead;
using drilltest::OpenDrill;

constexpr double kPi = 3.14159265358979323846;
// Tight enough for values of a few metres or radians held in doubles; the test that works at grid
// coordinates in the thousands uses 1e-9, since doubles there are already about 2e-13 apart.
constexpr double kTolerance = 1e-12;

// An offset in the machine's own axes. As an antenna offset it runs from the boom pivot to the
// main antenna; as an expected point it runs from the antenna, so an antenna at (1, 2, 3) puts the
// boom pivot at (-1, -2, -3).
struct Chain {
  double ahead, right, up;
};

// Reads northing as ahead, easting as right and elevation as up. That holds only while the rig has
// no grid position or bearing, as after ComputePoints alone; once a position is given, the points
// have to be compared in grid.
void ExpectAt(CGeoPoint point, const Chain& expected, const char* what)
{
  EXPECT_NEAR(point.Northing(), expected.ahead, kTolerance) << what;
  EXPECT_NEAR(point.Easting(), expected.right, kTolerance) << what;
  EXPECT_NEAR(point.Elevation(), expected.up, kTolerance) << what;
}

// A rig with a 4 m boom, a 2 m secondary boom (used only with the flag), and one head with the
// new record's dimensions (tip 2.5 below the pivot, top of frame 5.0 above, shaft 0.5 left and
// 0.5 ahead, tilt pivot 0.3).
std::unique_ptr<OpenDrill> Rig(WORD drillFlags, WORD headFlags, Chain mainOffset = {0.0, 0.0, 0.0})
{
  XMLDrill record;
  record.BoomLength = 4.0;
  record.SecondaryBoomLength = 2.0;
  record.Flags = drillFlags;
  record.MainOffsetAhead = mainOffset.ahead;
  record.MainOffsetRight = mainOffset.right;
  record.MainOffsetAbove = mainOffset.up;
  // Counts only in the swing case (drill flag 4): it puts the swing pivot 1 m behind the boom
  // pivot, so a swing moves the boom pivot as well as turning the boom.
  record.BoomPivotAheadOfSwingPivot = 1.0;
  record.Heads = {NamedHead(L"Feeder", headFlags)};
  record.CurrentHead = L"Feeder";
  return drilltest::DrillFromRecord(record);
}

} // namespace drill_geometry_test

using namespace drill_geometry_test;

TEST(DrillAngles, OneWrapEachWay)
{
  struct Case {
    double in, expected;
  };
  // One turn at most is added or taken away, so 14.0 comes out as about 7.72, still above pi. The
  // limits pi and -pi stay as they are, and 3.5, just past the limit, becomes about -2.78.
  const Case cases[] = {
      {7.0, 7.0 - 2 * kPi}, {14.0, 14.0 - 2 * kPi}, {-7.0, -7.0 + 2 * kPi}, {-14.0, -14.0 + 2 * kPi},
      {kPi, kPi},           {-kPi, -kPi},           {3.5, 3.5 - 2 * kPi},   {0.25, 0.25},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CDrillMachine::NormaliseSensorAngle(c.in), c.expected, kTolerance) << c.in;
  // The same wrap against a written-out number, so that this check does not lean on kPi.
  EXPECT_NEAR(CDrillMachine::NormaliseSensorAngle(7.0), 0.7168146928204138, 1e-12);
}

TEST(DrillAngles, RollCompensatedPitchWithAndWithoutMounting)
{
  struct Case {
    double p, r, po, ro;
  };
  // The pitch comes from gravity's share along the sensor against its share through it. Roll
  // shrinks only the second, so pitch 0.4 with roll 0.3 reads about 0.417. The 2.5 case is past
  // the vertical: its cosine is negative, and atan2 keeps the quadrant that a plain arctangent
  // would fold back.
  const Case withoutMounting[] = {{0.4, 0.3, 0.0, 0.0}, {-1.2, 0.7, 0.0, 0.0}, {2.5, -0.2, 0.0, 0.0}};
  for (const Case& c : withoutMounting)
    EXPECT_NEAR(CDrillMachine::RollCompensatedSensorPitch(c.p, c.r, c.po, c.ro),
                std::atan2(std::sin(c.p), std::cos(c.r) * std::cos(c.p)), kTolerance)
        << c.p;
  // A pitch mounting offset alone: the gravity vector turned about the sensor's y axis.
  const Case pitchMounting[] = {{0.4, 0.3, 0.1, 0.0}, {-0.6, -0.2, -0.25, 0.0}};
  for (const Case& c : pitchMounting) {
    const double gx = std::sin(c.p);
    const double gz = std::cos(c.r) * std::cos(c.p);
    // Without roll these two reduce to the sine and cosine of p + po, so the offset simply adds:
    // 0.4 and 0.1 would give 0.5. With roll the sum no longer holds and the vector has to be
    // turned.
    const double m0 = std::cos(c.po) * gx + std::sin(c.po) * gz;
    const double m2 = -std::sin(c.po) * gx + std::cos(c.po) * gz;
    EXPECT_NEAR(CDrillMachine::RollCompensatedSensorPitch(c.p, c.r, c.po, c.ro), std::atan2(m0, m2), kTolerance)
        << c.p;
  }
  // A roll mounting offset: the vector turned about x, then y.
  const double p = 0.3, r = 0.2, po = 0.05, ro = 0.1;
  // The sideways share gy matters only here, because the turn about x mixes it into z. The result
  // is the same as adding ro to the roll: zy equals cos(p) * cos(r + ro). The turn about y then
  // leaves the y share alone, so yy plays no part in the pitch.
  const double gx = std::sin(p), gy = -std::sin(r) * std::cos(p), gz = std::cos(r) * std::cos(p);
  const double xy = gx, yy = std::cos(ro) * gy - std::sin(ro) * gz, zy = std::sin(ro) * gy + std::cos(ro) * gz;
  (void)yy;
  EXPECT_NEAR(CDrillMachine::RollCompensatedSensorPitch(p, r, po, ro),
              std::atan2(std::cos(po) * xy + std::sin(po) * zy, -std::sin(po) * xy + std::cos(po) * zy), kTolerance);
}

TEST(DrillChain, TipCollarAndTopOfFrameAgainstTheClosedForm)
{
  const double h = kPi / 2;
  // The angles are in radians. Drill flag 2 brings in the secondary boom and 4 the swing; head
  // flag 1 makes the head tilt and 2 makes it extend.
  struct Case {
    const char* what;
    WORD drillFlags, headFlags;
    Chain mainOffset;
    double boom, secondary, head, roll, bodyPitch, swing;
    Chain headPivot, tip, top, boomPivot;
  };
  // Worked from the level case: the 4 m boom puts the pivot at 4, the shaft adds 0.5 ahead and 0.5
  // left, and the tip hangs 2.5 below. Turning the head a quarter swings that 2.5 ahead (4 + 2.5 =
  // 6.5), the top's 5.0 behind (4 - 5 = -1), and the shaft's 0.5 ahead becomes 0.5 up. In the
  // swing case the boom pivot circles from 1 m ahead of the swing pivot to 1 m right of it, and
  // the boom then reaches 4 m further right.
  const Case cases[] = {
      {"level boom, level head", 0, 0, {0, 0, 0}, 0, 0, 0, 0, 0, 0, {4, 0, 0}, {4.5, -0.5, -2.5}, {4.5, -0.5, 5}, {0, 0, 0}},
      {"boom straight up", 0, 0, {0, 0, 0}, h, 0, 0, 0, 0, 0, {0, 0, 4}, {0.5, -0.5, 1.5}, {0.5, -0.5, 9}, {0, 0, 0}},
      {"secondary boom hanging down", 2, 0, {0, 0, 0}, 0, -h, 0, 0, 0, 0, {4, 0, -2}, {4.5, -0.5, -4.5}, {4.5, -0.5, 3},
       {0, 0, 0}},
      {"secondary angle ignored without the flag", 0, 0, {0, 0, 0}, 0, -h, 0, 0, 0, 0, {4, 0, 0}, {4.5, -0.5, -2.5},
       {4.5, -0.5, 5}, {0, 0, 0}},
      {"head turned a quarter", 0, 0, {0, 0, 0}, 0, 0, h, 0, 0, 0, {4, 0, 0}, {6.5, -0.5, 0.5}, {-1, -0.5, 0.5}, {0, 0, 0}},
      {"angles relative to the body", 0, 0, {0, 0, 0}, 0.1, 0, 0.1, 0, 0.1, 0, {4, 0, 0}, {4.5, -0.5, -2.5},
       {4.5, -0.5, 5}, {0, 0, 0}},
      {"antenna offsets place the pivot", 0, 0, {1, 2, 3}, 0, 0, 0, 0, 0, 0, {3, -2, -3}, {3.5, -2.5, -5.5},
       {3.5, -2.5, 2}, {-1, -2, -3}},
      {"tilting head rolled a quarter", 0, 1, {0, 0, 0}, 0, 0, 0, h, 0, 0, {4, 0, 0}, {4.5, 2.5, -0.2}, {4.5, -5, -0.2},
       {0, 0, 0}},
      {"roll of a head that does not tilt", 0, 0, {0, 0, 0}, 0, 0, 0, h, 0, 0, {4, 0, 0}, {4.5, -0.5, -2.5},
       {4.5, -0.5, 5}, {0, 0, 0}},
      {"extending head without its sensor", 0, 2, {0, 0, 0}, 0, 0, 0, 0, 0, 0, {4, 0, 0}, {4.5, -0.5, -2.5},
       {4.5, -0.5, 5}, {0, 0, 0}},
      {"swung a quarter about a pivot 1 m behind", 4, 0, {0, 0, 0}, 0, 0, 0, 0, 0, h, {-1, 5, 0}, {-0.5, 5.5, -2.5},
       {-0.5, 5.5, 5}, {-1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new rig for each case, so no angle or swing carries over from the one before.
    const auto drill = Rig(c.drillFlags, c.headFlags, c.mainOffset);
    // Body, arm and swing are all set before ComputePoints, which builds the points from the
    // angles held at that moment. The arm's angles are measured from level, not from the body:
    // boom and body both at 0.1 give a boom in line with the machine.
    drill->SetBody(c.bodyPitch, 0.0);
    drill->UpdateArmAngles(c.boom, c.secondary, c.head, c.roll);
    drill->SetSwing(c.swing);
    drill->ComputePoints();
    ExpectAt(drill->Point(CDrillMachine::kHeadPivot), c.headPivot, "head pivot");
    ExpectAt(drill->Point(CDrillMachine::kDrillTip), c.tip, "tip");
    ExpectAt(drill->Point(CDrillMachine::kCollar), c.tip, "the collar is the tip");
    ExpectAt(drill->Point(CDrillMachine::kHeadTopOfFrame), c.top, "top of frame");
    ExpectAt(drill->Point(CDrillMachine::kBoomPivot), c.boomPivot, "boom pivot");
    EXPECT_TRUE(drill->POIsValid());
    EXPECT_NEAR(drill->DrillHeadRoll(), c.roll, kTolerance) << "the roll is kept either way";
  }
}

TEST(DrillChain, TheHeadIsGivenItsPointsInGrid)
{
  const auto drill = Rig(0, 0);
  CGeoPoint at(1000.0, 2000.0, 50.0);
  drill->UpdateArmAngles(0.0, 0.0, 0.0, 0.0);
  // Takes the position and hands the head its points in grid, so the arm angles have to be in
  // place first. The tip is then 1000 + 4.5, 2000 - 0.5 and 50 - 2.5.
  drill->CalcMainCrossSlope(at);
  // Heading 0 and a level body: grid = position + machine-local.
  CGeoPoint tip = drill->Head()->DrillTip();
  EXPECT_NEAR(tip.Northing(), 1004.5, 1e-9);
  EXPECT_NEAR(tip.Easting(), 1999.5, 1e-9);
  EXPECT_NEAR(tip.Elevation(), 47.5, 1e-9);
  EXPECT_NEAR(drill->Head()->Collar().Elevation(), 47.5, 1e-9);
  EXPECT_NEAR(drill->Head()->DipAngle(), 0.0, 1e-9) << "a plumb feeder";
  EXPECT_FALSE(drill->SensorsOnline()) << "no hub sensors";
}

TEST(DrillChain, TheHeadAngleWithoutItsOffset)
{
  const auto drill = Rig(0, 0);
  drill->Record().HeadSensorPitchOffset = 0.5;
  drill->UpdateArmAngles(0.0, 0.0, -3.0, 0.0);
  // The angle is stored as it was given; the mounting offset comes off only when it is read with
  // false. There -3.0 - 0.5 = -3.5 falls below -pi and is wrapped to about 2.78.
  EXPECT_EQ(drill->DrillHeadAngle(true), -3.0);
  EXPECT_NEAR(drill->DrillHeadAngle(false), -3.5 + 2 * kPi, kTolerance);
}

TEST(DrillSimulator, ArmKeysMoveTheAnglesWhileSimulating)
{
  // Five and two degrees in radians, the steps of the keys.
  constexpr double five = 0.0872664625997165;
  constexpr double two = 0.0349065850398866;
  struct Case {
    unsigned char key;
    double boom, secondary, head, roll, swing;
  };
  // Since the arm's angles are measured from level, a key that raises the boom also turns what
  // hangs on it: 'q' and 'r' move boom, secondary boom and head together, 's' and 't' the last
  // two, 'u' and 'v' the head alone.
  const Case cases[] = {
      {'M', 0, 0, 0, 0, five},     {'N', 0, 0, 0, 0, -five},     {'q', five, five, five, 0, 0},
      {'r', -five, -five, -five, 0, 0}, {'s', 0, five, five, 0, 0}, {'t', 0, -five, -five, 0, 0},
      {'u', 0, 0, two, 0, 0},      {'v', 0, 0, -two, 0, 0},      {'w', 0, 0, 0, two, 0},
      {'x', 0, 0, 0, -two, 0},
  };
  for (const Case& c : cases) {
    const auto drill = Rig(0, 0);
    drill->UpdateArmAngles(0.1, 0.2, 0.3, 0.4);
    // Outside simulation the key is refused and the angles stay put, so a key cannot override what
    // the sensors report.
    EXPECT_FALSE(drill->KeyPressed(c.key)) << "not simulating: " << c.key;
    EXPECT_EQ(drill->DrillBoomAngle(), 0.1);
    drill->SetSimulating(true);
    EXPECT_TRUE(drill->KeyPressed(c.key)) << c.key;
    const CDrillMachine::ArmAngles a = drill->Angles();
    EXPECT_NEAR(a.boom, 0.1 + c.boom, kTolerance) << c.key;
    EXPECT_NEAR(a.secondaryBoom, 0.2 + c.secondary, kTolerance) << c.key;
    EXPECT_NEAR(a.head, 0.3 + c.head, kTolerance) << c.key;
    EXPECT_NEAR(a.headRoll, 0.4 + c.roll, kTolerance) << c.key;
    // The swing starts from zero, as UpdateArmAngles does not set it.
    EXPECT_NEAR(a.swing, c.swing, kTolerance) << c.key;
    drill->SetSimulating(false);
  }
  const auto drill = Rig(0, 0);
  drill->SetSimulating(true);
  EXPECT_FALSE(drill->KeyPressed('z'));
  drill->UpdateArmAngles(0.1, -0.2, 0.3, 0.0);
  // Opposite keys cancel, but adding and taking away a step can leave a rounding error in the last
  // digit, hence a tolerance rather than equality.
  ASSERT_TRUE(drill->KeyPressed('q'));
  ASSERT_TRUE(drill->KeyPressed('r'));
  EXPECT_NEAR(drill->DrillBoomAngle(), 0.1, 1e-15);
  EXPECT_NEAR(drill->DrillSecondaryBoomAngle(), -0.2, 1e-15);
  EXPECT_NEAR(drill->DrillHeadAngle(true), 0.3, 1e-15);
  drill->SetSimulating(false);
}

TEST(DrillSimulator, EveryBusSensorCountsWhileSimulating)
{
  const auto drill = Rig(0, 0);
  // This rig has no hub sensors at all, so only simulating can make them count as online.
  EXPECT_FALSE(drill->SensorsOnline());
  drill->SetSimulating(true);
  EXPECT_TRUE(drill->SensorsOnline());
  drill->SetSimulating(false);
}

TEST(DrillRecords, TheArmAnglesGoIntoTheSiteRecordAndTheLog)
{
  const auto drill = Rig(0, 0);
  CGeoPoint at(10.0, 20.0, 3.0);
  drill->SetBody(0.05, -0.02);
  drill->UpdateArmAngles(0.3, -0.4, 0.5, 0.06);
  drill->CalcMainCrossSlope(at);

  qelv_vesk::VeskMachinePosition site{};
  drill->UpdateVeskMachineData(site);
  EXPECT_FLOAT_EQ(site.machineValues[0], static_cast<float>(drill->BodyRoll()));
  EXPECT_FLOAT_EQ(site.machineValues[1], static_cast<float>(drill->BodyPitch()));
  EXPECT_EQ(site.machineValues[2], 0.0f);
  EXPECT_FLOAT_EQ(site.machineValues[3], static_cast<float>(drill->Bearing()));
  // The order of slots 4 to 8: boom, secondary boom, a slot that stays zero for a drill, head,
  // head roll.
  const float arm[5] = {0.3f, -0.4f, 0.0f, 0.5f, 0.06f};
  for (int i = 0; i < 5; ++i)
    EXPECT_FLOAT_EQ(site.machineValues[4 + i], arm[i]) << i;

  mblog_Position log{};
  // A marker that shows logging leaves this field alone instead of clearing it. The log keeps
  // doubles, so its angles are compared exactly, while the site record's are floats.
  log.componentAngles[2] = 7.0;
  drill->OnDoMachineLogging(&log);
  EXPECT_EQ(log.componentAngles[0], 0.3);
  EXPECT_EQ(log.componentAngles[1], -0.4);
  EXPECT_EQ(log.componentAngles[2], 7.0) << "the eleventh field is not the drill's";
  EXPECT_EQ(log.componentAngles[3], 0.5);
  EXPECT_EQ(log.componentAngles[4], 0.06);
}

TEST(DrillRecords, TheOfficeMirrorTakesTheArmFromTheSiteRecord)
{
  const auto drill = Rig(0, 0);
  // The five-angle form follows the order of the site record's arm slots. Its third value is the
  // one a drill does not use, so 99.0 must not turn up in the head, which takes the fourth.
  drill->UpdateArmAngles(0.3, -0.4, 99.0, 0.5, 0.06);
  const CDrillMachine::ArmAngles a = drill->Angles();
  EXPECT_EQ(a.boom, 0.3);
  EXPECT_EQ(a.secondaryBoom, -0.4);
  EXPECT_EQ(a.head, 0.5);
  EXPECT_EQ(a.headRoll, 0.06);
}

TEST(DrillPoints, TheHeadsNamesAndTheAsBuiltShape)
{
  const auto drill = Rig(0, 0);
  std::vector<PointOfInterestName> list;
  const PointOfInterestName steering = drill->GetPOINames(POI_TYPE_GUIDANCE, list);
  // The head offers the points it lists (the collar), each under the feeder's name.
  std::vector<CString> offered;
  drill->Head()->GetPOINames(offered);
  ASSERT_EQ(list.size(), offered.size());
  ASSERT_FALSE(list.empty());
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].implementName, CString(L"Drill Feeder"));
    EXPECT_EQ(list[i].poiName, offered[i]);
  }
  EXPECT_EQ(steering.poiName, CString(CDrillHead::kTip));
  // The list is passed in again here, so its entries had to be checked before this call.
  EXPECT_EQ(drill->GetPOINames(POI_TYPE_LOG, list).poiName, CString(CDrillHead::kTip));

  // Filled beforehand to show that the call replaces what the caller's list holds: one shape must
  // remain, not four.
  std::vector<WORD> shapes = {1, 2, 3};
  std::vector<CGeoPoint> points;
  drill->ComputePoints();
  drill->GetAsBuiltShapes(shapes, points, false, true);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0], 128u);
  EXPECT_EQ(points.size(), 2u);
}

TEST(DrillChain, ViewsReadWholePosesWhileTheEventThreadWritesThem)
{
  const auto drill = Rig(0, 0);
  // Two poses: boom level (tip 2.5 below the pivot's height) and boom straight up (tip 1.5 up).
  std::atomic<bool> done{false};
  std::thread events([&] {
    for (int pass = 0; pass < 300; ++pass) {
      // Even passes lay the boom level, odd ones stand it upright. The head stays plumb, so the
      // tip is 2.5 below the head pivot in both: 0 - 2.5 = -2.5 or 4 - 2.5 = 1.5. Another height
      // would mean a pose read half written.
      drill->UpdateArmAngles(pass % 2 ? kPi / 2 : 0.0, 0.0, 0.0, 0.0);
      drill->ComputePoints();
    }
    done = true;
  });
  int reads = 0;
  // Reads go on until the writer ends, and to at least 50 even if it ends first. The loop uses
  // EXPECT and not ASSERT, because returning early would destroy a thread not yet joined and end
  // the program.
  while (!done || reads < 50) {
    CGeoPoint tip = drill->Point(CDrillMachine::kDrillTip);
    const double up = tip.Elevation();
    // Zero is allowed for a read that comes before the first ComputePoints.
    EXPECT_TRUE(std::fabs(up + 2.5) < 1e-9 || std::fabs(up - 1.5) < 1e-9 || up == 0.0) << up;
    // Taken in a separate call, so it may belong to a later pass than the tip above; the two are
    // therefore checked apart and not against each other.
    const CDrillMachine::ArmAngles angles = drill->Angles();
    EXPECT_TRUE(angles.boom == 0.0 || angles.boom == kPi / 2);
    EXPECT_EQ(drill->OutlinePoints(CDrillMachine::kBoomSide).size(), 9u);
    ++reads;
  }
  // The thread uses the rig and the flag by reference, so it has to end before they go out of
  // scope.
  events.join();
}

TEST(DrillPoints, AnObservationTheReceiverCannotMakeLeavesThePoint)
{
  const auto drill = Rig(0, 0);
  drill->ComputePoints();
  SensorObservation observation;
  // Asks for the point to be moved to the primary point of interest, so a changed coordinate would
  // show that the failed call had written to it.
  observation.moveToPrimaryPOI = true;
  observation.point = CGeoPoint(1.0, 2.0, 3.0);
  EXPECT_FALSE(drill->MakeObservation(observation)) << "the receiver has no position";
  EXPECT_EQ(observation.point.Northing(), 1.0);
  EXPECT_EQ(observation.point.Elevation(), 3.0);
}
