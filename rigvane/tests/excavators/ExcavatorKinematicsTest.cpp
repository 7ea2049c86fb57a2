// The excavator's arm kinematics: the three angle corrections, the arm angles and fallbacks of the
// sensor pass, and the reference points against their closed forms in the machine frame and in
// grid.
#include "dovrel/implement/ExcavatorAttachment.h"
#include "rigvane/tests/excavators/ExcavatorTestSupport.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using excavatortest::ExcavatorFile;
using excavatortest::ExcavatorFileSpec;
using excavatortest::NamedAttachment;
using excavatortest::OpenExcavator;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180;
constexpr double kMetreTolerance = 1e-9;

// ---- The corrections ----

TEST(ExcavatorCorrections, MachineRollCompensationOfAKindOneReading)
{
  struct Case {
    const char* what;
    double roll, pitch, offset, expected;
  };
  const Case cases[] = {
      // Below 0.0001 rad of roll the reading is taken with its offset and not normalised.
      {"no roll, beyond pi", 0.00009, 3.2, 0.1, 3.3},
      {"no roll, negative roll", -0.00009, -3.2, -0.1, -3.3},
      // Beyond 90 degrees the arcsine is mirrored, then normalised with the offset.
      {"roll 0.3, pitch 2.0", 0.3, 2.0, 0.05,
       CExcavator::NormaliseSensorAngle(kPi - std::asin(std::sin(2.0) / std::cos(0.3)) + 0.05)},
      {"roll 0.3, pitch -2.0", 0.3, -2.0, 0.0,
       CExcavator::NormaliseSensorAngle(kPi - std::asin(std::sin(-2.0) / std::cos(0.3)))},
      {"roll 0.3, pitch 0.5", 0.3, 0.5, -0.2, std::asin(std::sin(0.5) / std::cos(0.3)) - 0.2},
      // sin p / cos r beyond 1 is clamped: the pitch is a quarter turn, never NaN.
      {"clamped", 1.5, 1.4, 0.0, kPi / 2},
      {"clamped negative", -1.5, -1.4, 0.0, -kPi / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double result = CExcavator::MachineRollCompensatedSensorPitch(123.0, c.roll, c.pitch, c.offset);
    EXPECT_NEAR(result, c.expected, 1e-12);
    EXPECT_FALSE(std::isnan(result));
  }
}

TEST(ExcavatorCorrections, RollCompensatedPitchWithAndWithoutMounting)
{
  struct Case {
    const char* what;
    double pitch, roll, mountPitch, mountRoll, expected;
  };
  const Case cases[] = {
      {"no mounting", 0.4, 0.3, 0.0, 0.0, std::atan2(std::sin(0.4), std::cos(0.3) * std::cos(0.4))},
      // Level, a mounting pitch adds to the pitch.
      {"mounting pitch only", 0.4, 0.0, 0.1, 0.0, 0.5},
      {"mounting pitch, negative", -0.7, 0.0, -0.2, 0.0, -0.9},
      // A mounting roll that cancels the roll leaves the plain pitch.
      {"mounting roll cancels the roll", 0.3, 0.2, 1e-300, -0.2, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(CExcavator::RollCompensatedSensorPitch(c.pitch, c.roll, c.mountPitch, c.mountRoll), c.expected,
                1e-12);
  }
}

// A machine whose dogbone geometry and stick angle a test sets.
class ExcavatorDogbone : public ::testing::Test {
protected:
  void Configure(WORD flags, double l1, double l2, double l3, double l4, double a2)
  {
    XMLExcavator& e = machine->Record();
    e.Flags = flags;
    e.DogboneLen1 = l1;
    e.DogboneLen2 = l2;
    e.DogboneLen3 = l3;
    e.DogboneLen4 = l4;
    e.DogboneA2 = a2;
    machine->Recompute();
  }
  std::unique_ptr<CXMLMachineFile> file = ExcavatorFile();
  std::unique_ptr<OpenExcavator> machine = OpenExcavator::FromFile(*file);
};

TEST_F(ExcavatorDogbone, CompensationAndItsFallbacks)
{
  struct Case {
    const char* what;
    WORD flags;
    double l1, l2, l3, l4, a2;
    double stick, link;
    double expected;
    bool calibrated;
  };
  // A rhombus of unit links: the bucket angle is link - 2 A2 - pi/2.
  const Case cases[] = {
      {"rhombus", 1, 1, 1, 1, 1, 0.1, -1.0, 0.2, 0.2 - 0.2 - kPi / 2, true},
      {"rhombus, other pose", 1, 1, 1, 1, 1, 0.05, -0.5, 0.9, CExcavator::NormaliseSensorAngle(0.9 - 0.1 - kPi / 2),
       true},
      {"A2 unset: the plain angle", 1, 1, 1, 1, 1, GEO_UNSET, -1.0, 0.2, 0.2, false},
      {"no dogbone flag: the plain angle", 0, 1, 1, 1, 1, 0.1, -1.0, 0.2, 0.2, true},
      {"no dogbone flag, A2 unset", 0, 1, 1, 1, 1, GEO_UNSET, -1.0, 0.2, 0.2, true},
      // The second cosine far beyond 1: uncorrected.
      {"cosine out of range", 1, 1, 1, 0.01, 1, 0.1, -1.0, 0.2, 0.2, true},
      // A diagonal of zero length: uncorrected.
      {"zero diagonal", 1, 1, 1, 1, 1, 0.0, 0.0, 0.0, 0.0, true},
      {"zero link 3", 1, 1, 1, 0, 1, 0.1, -1.0, 0.2, 0.2, true},
      {"lengths unset", 1, GEO_UNSET, 1, 1, GEO_UNSET, 0.1, -1.0, 0.2, 0.2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Configure(c.flags, c.l1, c.l2, c.l3, c.l4, c.a2);
    machine->Pose(0.0, 0.0, c.stick, 0.0);
    const double result = machine->ApplyDogboneCompensation(c.link);
    EXPECT_NEAR(result, c.expected, 1e-12);
    EXPECT_FALSE(std::isnan(result));
    EXPECT_EQ(machine->DogboneCalibratedOK(), c.calibrated);
  }
}

// ---- The reference points ----

// The machine frame to grid as the body frame is defined: pitch about the across axis (ahead
// rises with a positive pitch), then the bearing clockwise from north; no roll.
CGeoPoint GridOf(const CGeoPoint& origin, double pitch, double bearing, double n, double e, double z)
{
  const double n1 = n * std::cos(pitch) - z * std::sin(pitch);
  const double z1 = n * std::sin(pitch) + z * std::cos(pitch);
  CGeoPoint o = origin;
  return CGeoPoint(o.Northing() + n1 * std::cos(bearing) - e * std::sin(bearing),
                   o.Easting() + n1 * std::sin(bearing) + e * std::cos(bearing), o.Elevation() + z1);
}

// `p` plus `length` along an absolute angle against the horizontal, in the grid direction
// `bearing`.
CGeoPoint AlongInGrid(CGeoPoint p, double length, double angle, double bearing)
{
  return CGeoPoint(p.Northing() + length * std::cos(angle) * std::cos(bearing),
                   p.Easting() + length * std::cos(angle) * std::sin(bearing), p.Elevation() + length * std::sin(angle));
}

void ExpectPoint(CGeoPoint actual, CGeoPoint expected, const char* name)
{
  SCOPED_TRACE(name);
  EXPECT_NEAR(actual.Northing(), expected.Northing(), kMetreTolerance);
  EXPECT_NEAR(actual.Easting(), expected.Easting(), kMetreTolerance);
  EXPECT_NEAR(actual.Elevation(), expected.Elevation(), kMetreTolerance);
}

TEST(ExcavatorReferencePoints, BoomStickAndBucketMeetTheirClosedFormsInMachineFrameAndGrid)
{
  struct Case {
    const char* what;
    double pitch, bearing;
    double boom, stick, bucket; // absolute angles
    double length, width;
  };
  const Case cases[] = {
      {"level, north", 0.0, 0.0, 0.5, -0.8, -1.6, 1.5, 1.0},
      {"nose up, east-north-east", 0.1, 1.2, 0.3, -1.2, -2.5, 1.2, 0.8},
      {"nose down, south-west", -0.05, 4.0, 1.0, 0.2, 0.4, 2.0, 1.6},
      {"bucket curled past the vertical", 0.02, 5.9, -0.2, -1.5, 2.9, 1.0, 1.2},
  };
  CGeoPoint antenna(1000.0, 2000.0, 100.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XMLExcavator record; // boom 5 m, stick 3 m, main antenna 1 m above, 1 m behind, 2 m left of the pivot
    record.Attachments.push_back(NamedAttachment(L"Ditching", 0, c.length, c.width));
    record.CurrentBucket = L"Ditching";
    auto file = ExcavatorFile({.excavator = &record});
    auto machine = OpenExcavator::FromFile(*file);
    // The attachment's frame follows the main sensor's position.
    rigvanetest::MoveSimulator(*machine->UseSimulator(*file, antenna), 1000.0, 2000.0, 100.0);
    machine->SetBody(c.pitch, 0.0);
    machine->SetBearing(c.bearing);
    machine->Pose(c.boom, 0.0, c.stick, c.bucket);
    CGeoPoint position = antenna;
    machine->CalcMainCrossSlope(position);

    // Machine frame: the relative angles (absolute less the body pitch).
    const double boom = c.boom - c.pitch, stick = c.stick - c.pitch, bucket = c.bucket - c.pitch;
    CGeoPoint boomPivot(1.0, 2.0, -1.0);
    CGeoPoint stickPivot(1.0 + 5 * std::cos(boom), 2.0, -1.0 + 5 * std::sin(boom));
    CGeoPoint bucketPivot(stickPivot.Northing() + 3 * std::cos(stick), 2.0,
                                stickPivot.Elevation() + 3 * std::sin(stick));
    CGeoPoint mid(bucketPivot.Northing() + c.length * std::cos(bucket), 2.0,
                        bucketPivot.Elevation() + c.length * std::sin(bucket));
    ExpectPoint(machine->ReferencePoint(CExcavator::BoomPivotPoint), boomPivot, "boom pivot");
    ExpectPoint(machine->ReferencePoint(CExcavator::BoomJointPoint), boomPivot, "boom joint");
    ExpectPoint(machine->ReferencePoint(CExcavator::StickPivotPoint), stickPivot, "stick pivot");
    ExpectPoint(machine->ReferencePoint(CExcavator::BucketPivotPoint), bucketPivot, "bucket pivot");
    ExpectPoint(machine->ReferencePoint(CExcavator::MidEdgePoint), mid, "mid edge");
    ExpectPoint(machine->ReferencePoint(CExcavator::LeftEdgePoint),
                CGeoPoint(mid.Northing(), 2.0 - c.width / 2, mid.Elevation()), "left edge");
    ExpectPoint(machine->ReferencePoint(CExcavator::RightEdgePoint),
                CGeoPoint(mid.Northing(), 2.0 + c.width / 2, mid.Elevation()), "right edge");

    // Grid: the absolute angles along the bearing from the boom pivot in grid.
    CGeoPoint gridPivot = GridOf(antenna, c.pitch, c.bearing, 1.0, 2.0, -1.0);
    CGeoPoint gridStick = AlongInGrid(gridPivot, 5.0, c.boom, c.bearing);
    CGeoPoint gridBucket = AlongInGrid(gridStick, 3.0, c.stick, c.bearing);
    CGeoPoint gridMid = AlongInGrid(gridBucket, c.length, c.bucket, c.bearing);
    CGeoPoint boomGrid, stickGrid, bucketGrid;
    machine->GetPivotPoints(boomGrid, stickGrid, bucketGrid, true);
    ExpectPoint(boomGrid, gridPivot, "boom pivot in grid");
    ExpectPoint(stickGrid, gridStick, "stick pivot in grid");
    ExpectPoint(bucketGrid, gridBucket, "bucket pivot in grid");
    ExpectPoint(excavatortest::ToGrid(*machine, machine->ReferencePoint(CExcavator::MidEdgePoint)), gridMid,
                "cutting edge in grid");
    CGeoPoint left;
    ASSERT_TRUE(machine->Attachment()->LeftEdge(left, true, false));
    ExpectPoint(left,
                CGeoPoint(gridMid.Northing() + c.width / 2 * std::sin(c.bearing),
                          gridMid.Easting() - c.width / 2 * std::cos(c.bearing), gridMid.Elevation()),
                "the bucket's own left edge in grid");
    EXPECT_TRUE(machine->POIsValid());

    // Boom pivot to the cutting edge, in grid.
    double horizontal = 0.0, vertical = 0.0, slope = 0.0;
    machine->CalculateBoomPivotToBucket(horizontal, vertical, slope);
    const double dn = gridMid.Northing() - gridPivot.Northing(), de = gridMid.Easting() - gridPivot.Easting(),
                 dz = gridMid.Elevation() - gridPivot.Elevation();
    EXPECT_NEAR(horizontal, std::hypot(dn, de), kMetreTolerance);
    EXPECT_NEAR(vertical, dz, kMetreTolerance);
    EXPECT_NEAR(slope, std::sqrt(dn * dn + de * de + dz * dz), kMetreTolerance);
    EXPECT_EQ(machine->CompassRawHeading(), GEO_UNSET) << "no compass";
  }
}

TEST(ExcavatorReferencePoints, TwoPieceBoomAndCentreOfRotation)
{
  XMLExcavator record;
  record.Flags = CExcavator::kSecondaryBoomFlag;
  record.SecondaryBoomLength = 2.0;
  record.BoomPivotAheadOfCenterOfRotation = 0.75;
  record.BoomPivotRightOfCenterOfRotation = 0.25;
  auto file = ExcavatorFile({.excavator = &record});
  auto machine = OpenExcavator::FromFile(*file);
  machine->Pose(0.6, -0.1, -1.0, -1.5);
  machine->ComputePoints();
  CGeoPoint pivot(1.0, 2.0, -1.0);
  CGeoPoint joint(1.0 + 5 * std::cos(0.6), 2.0, -1.0 + 5 * std::sin(0.6));
  CGeoPoint stick(joint.Northing() + 2 * std::cos(-0.1), 2.0, joint.Elevation() + 2 * std::sin(-0.1));
  ExpectPoint(machine->ReferencePoint(CExcavator::BoomJointPoint), joint, "boom joint");
  ExpectPoint(machine->ReferencePoint(CExcavator::StickPivotPoint), stick, "stick pivot on the secondary boom");
  // In 3D the centre of rotation sits behind and left of the boom pivot; in 2D it is the origin.
  ExpectPoint(machine->ReferencePoint(CExcavator::CentreOfRotationPoint), CGeoPoint(0.25, 1.75, 0.0),
              "centre of rotation in 3D");
  machine->Enter2D(true);
  machine->Recompute();
  ExpectPoint(machine->ReferencePoint(CExcavator::CentreOfRotationPoint), CGeoPoint(0.0, 0.0, 0.0),
              "centre of rotation in 2D");
  ExpectPoint(machine->ReferencePoint(CExcavator::BoomPivotPoint), CGeoPoint(0.75, 0.25, 0.0), "boom pivot in 2D");
}

TEST(ExcavatorReferencePoints, SideWallsSlopeOnlyAboveFiveDegrees)
{
  struct Case {
    const char* what;
    WORD flags;
    double sideAngle;
    bool sloped;
  };
  const Case cases[] = {
      {"exactly 5 degrees", CExcavatorAttachment::kTrapezoidal, 0.0872664625997165, false},
      {"6 degrees", CExcavatorAttachment::kTrapezoidal, 6 * kDegree, true},
      {"60 degrees", CExcavatorAttachment::kTrapezoidal, 60 * kDegree, true},
      {"60 degrees without the trapezoid flag", 0, 60 * kDegree, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XMLExcavator record;
    XMLExcavatorAttachment bucket = NamedAttachment(L"Trapezoid", c.flags, 1.5, 1.0);
    bucket.SideAngle = c.sideAngle;
    record.Attachments.push_back(bucket);
    record.CurrentBucket = L"Trapezoid";
    auto file = ExcavatorFile({.excavator = &record});
    auto machine = OpenExcavator::FromFile(*file);
    machine->Pose(0.0, 0.0, -kPi / 2, -kPi / 2);
    machine->ComputePoints();
    // The angles as the file holds them.
    const XMLExcavatorAttachment& read = machine->ExcavatorRecord().Attachments[0];
    const double top = 0.5 + (c.sloped ? 0.9 * 1.5 * std::sin(read.BaseAngle) / std::tan(read.SideAngle) : 0.0);
    CGeoPoint pivot = machine->ReferencePoint(CExcavator::BucketPivotPoint);
    EXPECT_NEAR(machine->ReferencePoint(CExcavator::LeftTopPoint).Easting(), pivot.Easting() - top, kMetreTolerance);
    EXPECT_NEAR(machine->ReferencePoint(CExcavator::RightTopPoint).Easting(), pivot.Easting() + top, kMetreTolerance);
    EXPECT_NEAR(machine->ReferencePoint(CExcavator::LeftTopPoint).Elevation(), pivot.Elevation() - 0.15,
                kMetreTolerance);
  }
}

TEST(ExcavatorReferencePoints, TiltingBucketHangsFromItsTiltPivot)
{
  XMLExcavator record;
  XMLExcavatorAttachment bucket = NamedAttachment(L"Tilt", CExcavatorAttachment::kTilting, 1.4, 1.8);
  bucket.TiltPivotOffset = 0.3;
  bucket.UpdateCalculatedValues();
  record.Attachments.push_back(bucket);
  record.CurrentBucket = L"Tilt";
  auto file = ExcavatorFile({.excavator = &record});
  auto machine = OpenExcavator::FromFile(*file);
  struct Case {
    const char* what;
    double roll;
  };
  for (const Case& c : {Case{"level", 0.0}, Case{"rolled 0.2 rad", 0.2}}) {
    SCOPED_TRACE(c.what);
    machine->Pose(0.0, 0.0, -kPi / 2, -kPi / 2, c.roll);
    machine->ComputePoints();
    CGeoPoint pivot = machine->ReferencePoint(CExcavator::BucketPivotPoint);
    CGeoPoint tilt(pivot.Northing(), pivot.Easting(), pivot.Elevation() - 0.3);
    ExpectPoint(machine->ReferencePoint(CExcavator::TiltPivotPoint), tilt, "tilt pivot");
    ExpectPoint(machine->ReferencePoint(CExcavator::TiltNormalPoint),
                CGeoPoint(tilt.Northing() + 1.0, tilt.Easting(), tilt.Elevation()), "tilt normal");
    // Hanging, the edge vectors keep their attachment-frame form, turned by the roll about the
    // along axis (a positive roll raises the right end, as the body's roll does).
    const XMLExcavatorAttachment& read = machine->ExcavatorRecord().Attachments[0];
    const double along = read.CalculatedDistance * std::sin(read.CalculatedAngle);
    const double down = -read.CalculatedDistance * std::cos(read.CalculatedAngle);
    const auto rolled = [&](double across, double up) {
      return CGeoPoint(tilt.Northing() + along, tilt.Easting() + across * std::cos(c.roll) - up * std::sin(c.roll),
                       tilt.Elevation() + across * std::sin(c.roll) + up * std::cos(c.roll));
    };
    ExpectPoint(machine->ReferencePoint(CExcavator::MidEdgePoint), rolled(0.0, down), "mid edge");
    ExpectPoint(machine->ReferencePoint(CExcavator::LeftEdgePoint), rolled(-0.9, down), "left edge");
    ExpectPoint(machine->ReferencePoint(CExcavator::RightEdgePoint), rolled(0.9, down), "right edge");
  }
}

// The bucket's floor point is a point of the bucket: as the bucket turns about its pivot the point
// keeps its distance from the pivot and from the edge, and the same bucket on a tilting coupler
// held level, without offsets, has it on the same spot.
TEST(ExcavatorReferencePoints, BucketFloorPointTurnsWithTheBucket)
{
  const auto open = [](WORD flags) {
    XMLExcavator record;
    XMLExcavatorAttachment bucket = NamedAttachment(L"Floor", flags, 1.5, 1.0);
    bucket.BaseAngle = 1.0;
    bucket.UpdateCalculatedValues();
    record.Attachments.push_back(bucket);
    record.CurrentBucket = L"Floor";
    auto file = ExcavatorFile({.excavator = &record});
    return std::pair{std::move(file), OpenExcavator::FromFile(*file)};
  };
  auto [plainFile, plain] = open(0);
  auto [tiltFile, tilting] = open(CExcavatorAttachment::kTilting);
  const auto distance = [](CGeoPoint a, CGeoPoint b) {
    return std::hypot(a.Northing() - b.Northing(), a.Easting() - b.Easting(), a.Elevation() - b.Elevation());
  };
  // The floor runs from the edge at the base angle: half the length from the edge, and from the
  // pivot by the law of cosines.
  const double fromPivot = std::sqrt(1.5 * 1.5 + 0.75 * 0.75 - 2 * 1.5 * 0.75 * std::cos(1.0));
  for (double bucket : {-kPi / 2, -2.4, -1.0, 0.0, 0.8}) {
    SCOPED_TRACE(bucket);
    for (OpenExcavator* machine : {plain.get(), tilting.get()}) {
      machine->Pose(0.0, 0.0, -kPi / 2, bucket, 0.0);
      machine->ComputePoints();
    }
    CGeoPoint pivot = plain->ReferencePoint(CExcavator::BucketPivotPoint);
    CGeoPoint floor = plain->ReferencePoint(CExcavator::BucketBasePoint);
    EXPECT_NEAR(distance(floor, plain->ReferencePoint(CExcavator::MidEdgePoint)), 0.75, kMetreTolerance);
    EXPECT_NEAR(distance(floor, pivot), fromPivot, kMetreTolerance);
    ExpectPoint(floor, tilting->ReferencePoint(CExcavator::BucketBasePoint),
                "floor as on a level tilting coupler");
  }
}

// ---- The sensor pass ----

TEST(ExcavatorSensorPass, AttachmentWithoutSensorHangsPlumbWhateverItWasGiven)
{
  XMLExcavator record;
  record.Flags = CExcavator::kNoAttachmentSensorFlag;
  auto file = ExcavatorFile({.excavator = &record});
  auto machine = OpenExcavator::FromFile(*file);
  machine->Pose(0.4, 0.0, -0.9, 1.1, 0.3);
  CGeoPoint position(10.0, 20.0, 30.0);
  machine->CalcMainCrossSlope(position);
  EXPECT_EQ(machine->ExcavatorAttachmentAngle(), -kPi / 2);
  EXPECT_EQ(machine->ExcavatorAttachmentRoll(), 0.0);
  EXPECT_EQ(machine->ExcavatorBoomAngle(), 0.4) << "no sensor: the last angle stays";
  CGeoPoint pivot = machine->ReferencePoint(CExcavator::BucketPivotPoint);
  ExpectPoint(machine->ReferencePoint(CExcavator::MidEdgePoint),
              CGeoPoint(pivot.Northing(), pivot.Easting(), pivot.Elevation() - 1.5), "plumb edge");
}

TEST(ExcavatorSensorPass, OutsideAngleSourceKeepsTheBodyPitchInTheArm)
{
  struct Case {
    const char* what;
    bool external;
    double expectedBoom;
  };
  const double pitch = 0.2, boom = 0.5;
  for (const Case& c : {Case{"own sensors", false, boom - pitch}, Case{"outside source", true, boom}}) {
    SCOPED_TRACE(c.what);
    auto file = ExcavatorFile();
    auto machine = OpenExcavator::FromFile(*file);
    machine->SetExternalAngleSource(c.external);
    machine->SetBody(pitch, 0.0);
    machine->Pose(boom, 0.0, 0.0, 0.0);
    machine->ComputePoints();
    CGeoPoint pivot = machine->ReferencePoint(CExcavator::BoomPivotPoint);
    ExpectPoint(machine->ReferencePoint(CExcavator::StickPivotPoint),
                CGeoPoint(pivot.Northing() + 5 * std::cos(c.expectedBoom), pivot.Easting(),
                          pivot.Elevation() + 5 * std::sin(c.expectedBoom)),
                "stick pivot");
  }
}

TEST(ExcavatorSensorPass, FramesFollowTheArmAngles)
{
  XMLExcavator record;
  XMLExcavatorAttachment bucket = NamedAttachment(L"Offset");
  bucket.SensorRotationOffset = 0.25;
  record.Attachments.push_back(bucket);
  record.CurrentBucket = L"Offset";
  auto file = ExcavatorFile({.excavator = &record});
  auto machine = OpenExcavator::FromFile(*file);
  machine->SetBody(0.0, 0.05);
  machine->SetBearing(1.0);
  machine->Pose(0.3, 0.2, -0.7, -1.0);
  CGeoPoint position(0.0, 0.0, 0.0);
  machine->CalcMainCrossSlope(position);
  std::vector<CGeo7PTrans>& frames = machine->SegmentFrames();
  ASSERT_GE(frames.size(), 3u);
  const double angles[3] = {0.3, 0.2, -0.7};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(frames[i].RotX(), -angles[i]);
    EXPECT_DOUBLE_EQ(frames[i].RotY(), 0.05);
    EXPECT_DOUBLE_EQ(frames[i].RotZ(), 1.0);
  }
  EXPECT_DOUBLE_EQ(machine->AttachmentFrame().RotX(), 2 * kPi - geo_normalised_bearing(-1.0 + 0.25));
  EXPECT_DOUBLE_EQ(machine->AttachmentFrame().RotZ(), 0.0);
}

TEST(ExcavatorSensorPass, SimulatorPitchOffsetIsTheSimulatedBodyPitchNotAGrowingSum)
{
  auto file = ExcavatorFile();
  auto machine = OpenExcavator::FromFile(*file);
  machine->SetSimulating(true);
  machine->SetSimulatorPitchOffset(2 * kDegree);
  CGeoPoint position(0.0, 0.0, 0.0);
  for (int pass = 0; pass < 3; ++pass)
    machine->CalcMainCrossSlope(position);
  EXPECT_DOUBLE_EQ(machine->BodyPitch(), 2 * kDegree);
  machine->SetSimulating(false);
}

// ---- Angles from outside ----

TEST(ExcavatorArmAngles, PlaybackAndSiteRecordAnglesAreStoredUncorrected)
{
  XMLExcavator record;
  record.Flags = CExcavator::kDogboneFlag;
  record.DogboneLen1 = record.DogboneLen2 = record.DogboneLen3 = record.DogboneLen4 = 1.0;
  record.DogboneA2 = 0.1;
  auto file = ExcavatorFile({.excavator = &record});
  auto machine = OpenExcavator::FromFile(*file);
  machine->UpdateArmAngles(0.1, 0.2, -0.3, 3.5, -0.05);
  EXPECT_EQ(machine->ExcavatorBoomAngle(), 0.1);
  EXPECT_EQ(machine->ExcavatorSecondaryBoomAngle(), 0.2);
  EXPECT_EQ(machine->ExcavatorStickAngle(), -0.3);
  EXPECT_EQ(machine->ExcavatorAttachmentAngle(), 3.5) << "neither normalised nor through the dogbone";
  EXPECT_EQ(machine->ExcavatorAttachmentRoll(), -0.05);
}

TEST(ExcavatorArmAngles, SiteRecordCarriesTheArmToAMirroredExcavator)
{
  auto file = ExcavatorFile();
  auto machine = OpenExcavator::FromFile(*file);
  machine->SetBody(0.03, -0.02);
  machine->SetBearing(2.0);
  machine->Pose(0.45, 0.0, -0.95, -1.9, 0.0);
  CGeoPoint position(500.0, 800.0, 50.0);
  machine->UpdatePosition(position, 2.0, 0.0, -0.02, 0.03);
  qelv_vesk::VeskMachinePosition sent{};
  machine->UpdateVeskMachineData(sent);
  EXPECT_FLOAT_EQ(sent.machineValues[4], 0.45f);
  EXPECT_FLOAT_EQ(sent.machineValues[5], 0.0f);
  EXPECT_FLOAT_EQ(sent.machineValues[6], -0.95f);
  EXPECT_FLOAT_EQ(sent.machineValues[7], -1.9f);
  EXPECT_FLOAT_EQ(sent.machineValues[8], 0.0f);
  EXPECT_FLOAT_EQ(sent.machineValues[2], 0.0f);

  auto mirrorFile = ExcavatorFile();
  auto mirror = OpenExcavator::FromFile(*mirrorFile);
  sent.northing = 500.0;
  sent.easting = 800.0;
  sent.elevation = 50.0;
  mirror->UpdateFromVeskMachineData(sent);
  EXPECT_NEAR(mirror->ExcavatorStickAngle(), -0.95, 1e-6);
  EXPECT_NEAR(mirror->BodyPitch(), 0.03, 1e-6);
  EXPECT_NEAR(mirror->BodyRoll(), -0.02, 1e-6);
  CGeoPoint original, mirrored, unused1, unused2;
  machine->GetPivotPoints(unused1, unused2, original, true);
  mirror->GetPivotPoints(unused1, unused2, mirrored, true);
  EXPECT_NEAR(mirrored.Northing(), original.Northing(), 1e-5);
  EXPECT_NEAR(mirrored.Easting(), original.Easting(), 1e-5);
  EXPECT_NEAR(mirrored.Elevation(), original.Elevation(), 1e-5);
}

} // namespace
