// The wheel loader's kinematics against their closed forms: the sensor pitch compensations, the
// body attitude from the body inclinometer, the boom tip, the cutting edge of a fixed and of a
// tilting bucket, the resting pose, the view points and the avoidance area.
#include "rigvane/tests/smallmachines/WheelLoaderTestSupport.h"

#include "morvath/Geo7PTrans.h"
#include "tessam/GeoPolyLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace wheelloader_kinematics_test {

using namespace loadertest;

constexpr double kPi = std::numbers::pi;
constexpr double kTight = 1e-9;
// The hub's readings are 32-bit floats.
constexpr double kFloat = 1e-6;

struct Expected {
  double north, east, elevation;
};

void ExpectPoint(CGeoPoint point, Expected e, double tolerance = kTight)
{
  EXPECT_NEAR(point.Northing(), e.north, tolerance);
  EXPECT_NEAR(point.Easting(), e.east, tolerance);
  EXPECT_NEAR(point.Elevation(), e.elevation, tolerance);
}

std::unique_ptr<OwningLoader> MakeLoader(std::vector<XMLWheelLoaderBucket> buckets = {}, const wchar_t* current = L"",
                                         XMLWheelLoader record = {})
{
  return MountedLoader(std::move(buckets), current, std::move(record));
}

TEST(WheelLoaderKinematics, TheRollCompensatedPitchKeepsTheQuadrantOfABackwardSensor)
{
  struct Case {
    double roll, pitch, expected;
  };
  const Case cases[] = {
      // Below the threshold the pitch comes back unchanged.
      {5e-5, 0.3, 0.3},
      {-5e-5, 2.0, 2.0},
      {0.0, -1.0, -1.0},
      {0.1, 0.3, std::asin(std::sin(0.3) / std::cos(0.1))},
      {0.01, 2.0, kPi - std::asin(std::sin(2.0) / std::cos(0.01))},
      {-0.2, -2.5, kPi - std::asin(std::sin(-2.5) / std::cos(-0.2))},
      // A reading the roll cannot explain is clamped to a right angle.
      {1.4, 1.2, kPi / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.roll << " " << c.pitch);
    EXPECT_NEAR(CWheelLoader::MachineRollCompensatedSensorPitch(c.roll, c.pitch), c.expected, kTight);
  }
}

TEST(WheelLoaderKinematics, TheMountedSensorsPitchTurnsTheGravityVectorByTheMounting)
{
  struct Case {
    double p, r, m1, m2;
  };
  const Case cases[] = {{0.3, 0.1, 0.0, 0.0}, {0.3, 0.1, 0.2, 0.0}, {0.3, 0.1, 0.0, 0.2}, {-0.4, 0.25, 0.1, -0.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p << " " << c.r << " " << c.m1 << " " << c.m2);
    // Ry(m1) Rx(m2) (sin p, -sin r cos p, cos r cos p), written out.
    const double x = std::sin(c.p), y = -std::sin(c.r) * std::cos(c.p), z = std::cos(c.r) * std::cos(c.p);
    const double y2 = std::cos(c.m2) * y - std::sin(c.m2) * z, z2 = std::sin(c.m2) * y + std::cos(c.m2) * z;
    const double x3 = std::cos(c.m1) * x + std::sin(c.m1) * z2, z3 = -std::sin(c.m1) * x + std::cos(c.m1) * z2;
    (void)y2;
    EXPECT_NEAR(CWheelLoader::RollCompensatedSensorPitch(c.p, c.r, c.m1, c.m2), std::atan2(x3, z3), kTight);
  }
  // Without a mounting it is the sensor's own compensation.
  EXPECT_NEAR(CWheelLoader::RollCompensatedSensorPitch(0.3, 0.1, 0.0, 0.0),
              std::atan2(std::sin(0.3), std::cos(0.1) * std::cos(0.3)), kTight);
}

TEST(WheelLoaderKinematics, TheRestingPoseFindsTheFirstStepThatPutsTheBucketPivotOnTheGround)
{
  struct Case {
    double boom, pivot;
    double expected; // the boom angle
  };
  const Case cases[] = {
      {2.0, 1.0, -0.52098},
      // Only the 0.05 degree steps count: the first whose pivot is within 5 mm of the ground.
      {2.0, 0.0, 0.0},
      // sin a > -0.995 until past -84.27 degrees: the next step, -84.30.
      {1.0, 1.0, -84.30 * 0.017453292519943295},
      // The pivot higher than the boom reaches: no step qualifies.
      {1.0, 1.5, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boom << " " << c.pivot);
    XMLWheelLoader record;
    record.BoomLength = c.boom;
    record.PivotHeight = c.pivot;
    auto loader = MakeLoader({}, L"", record);
    loader->UpdateArmAngles(0.7, 0.4, 0.1, 0.0, 0.0);
    loader->SetBodySlopes(0.2, 0.1);
    loader->RestingPose();
    EXPECT_NEAR(loader->LoaderBoomAngle(), c.expected, 5e-5);
    EXPECT_DOUBLE_EQ(loader->RawBucketAngle(), 0.0);
    EXPECT_DOUBLE_EQ(loader->LoaderBucketRoll(), 0.0);
    EXPECT_DOUBLE_EQ(loader->BodyPitch(), 0.0);
    EXPECT_DOUBLE_EQ(loader->BodyRoll(), 0.0);
    if (c.expected != 0.0) {
      EXPECT_LT(std::fabs(std::sin(loader->LoaderBoomAngle()) * c.boom + c.pivot), 0.005);
    }
  }
}

TEST(WheelLoaderKinematics, TheBodyInclinometerGivesTheBodyAttitudeAndTheBoomTipFollows)
{
  struct Case {
    float pitch, roll;          // the body sensor's reading
    double pitchOff, rollOff;   // the record's body offsets
    float boom;                 // the boom sensor's pitch
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0.0, 0.0, 0.0f},
      // The boom level against the body: the tip straight ahead of the pivot.
      {0.1f, 0.0f, 0.0, 0.0, 0.1f},
      {0.05f, 0.08f, 0.01, -0.02, 0.4f},
      {-0.2f, -0.1f, 0.0, 0.03, -0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pitch << " " << c.roll << " " << c.boom);
    XMLWheelLoader record;
    record.BodySensorPitchOffset = c.pitchOff;
    record.BodySensorRollOffset = c.rollOff;
    record.BoomLength = 2.5;
    auto loader = MakeLoader({}, L"", record);
    ScriptedInclinometer body(3), boom(4);
    body.Set(c.pitch, c.roll);
    boom.Set(c.boom, 0.0f);
    loader->UseSensors(&body, &boom, nullptr);
    loader->UpdatePOIs();

    const double p = c.pitch, r = c.roll;
    const double phi = -std::asin(std::sin(r + c.rollOff) * std::cos(p));
    const double theta = std::asin(std::sin(p) / std::cos(phi)) + c.pitchOff;
    EXPECT_NEAR(loader->BodyPitch(), theta, kTight);
    EXPECT_NEAR(loader->BodyRoll(), phi, kTight);
    EXPECT_NEAR(loader->LoaderBoomAngle(), static_cast<double>(c.boom), kTight);
    const double a = c.boom - theta;
    CGeoPoint pivot, tip, tilt;
    loader->GetPoints(pivot, tip, tilt);
    ExpectPoint(pivot, {1.5, 0.0, -2.0});
    ExpectPoint(tip, {1.5 + std::cos(a) * 2.5, 0.0, -2.0 + std::sin(a) * 2.5});
  }
}

TEST(WheelLoaderKinematics, TheAngleSensorsApplyTheirOffsetsAndPitchTypeOneReadsAgainstTheBodyRoll)
{
  XMLWheelLoader record;
  record.BoomSensorPitchOffset = 0.02;
  record.BucketSensorPitchOffset = -0.03;
  auto loader = MakeLoader({}, L"", record);
  ScriptedInclinometer body(3), boom(4), bucket(5);
  body.Set(0.0f, 0.2f);
  boom.Set(0.5f, 0.0f);
  bucket.Set(-0.6f, 0.0f);
  boom.pitchType = vendrak::CAttitudeSensor::SlopeOne;
  loader->UseSensors(&body, &boom, &bucket);
  loader->UpdatePOIs();
  const double phi = -std::asin(std::sin(static_cast<double>(0.2f)));
  EXPECT_NEAR(loader->LoaderBoomAngle(), CWheelLoader::MachineRollCompensatedSensorPitch(phi, 0.5f) + 0.02, kTight);
  EXPECT_NEAR(loader->RawBucketAngle(), static_cast<double>(-0.6f) - 0.03, kTight);

  // Offline or absent sensors leave every angle as the last pass left it.
  const double boomBefore = loader->LoaderBoomAngle(), bucketBefore = loader->RawBucketAngle();
  const double pitchBefore = loader->BodyPitch();
  body.Set(0.3f, 0.0f);
  boom.Set(0.1f, 0.0f);
  bucket.Set(0.1f, 0.0f);
  body.online = boom.online = bucket.online = false;
  loader->UpdatePOIs();
  EXPECT_DOUBLE_EQ(loader->LoaderBoomAngle(), boomBefore);
  EXPECT_DOUBLE_EQ(loader->RawBucketAngle(), bucketBefore);
  EXPECT_DOUBLE_EQ(loader->BodyPitch(), pitchBefore);
  loader->UseSensors(nullptr, nullptr, nullptr);
  loader->UpdatePOIs();
  EXPECT_DOUBLE_EQ(loader->LoaderBoomAngle(), boomBefore);
  EXPECT_DOUBLE_EQ(loader->RawBucketAngle(), bucketBefore);
}

TEST(WheelLoaderKinematics, AFixedBucketsEdgeLiesAlongTheBucketAngleFromTheBoomTip)
{
  struct Case {
    double bodyPitch;
    double bucketAngle;
    double rotation;
  };
  const Case cases[] = {
      // The bucket angle equal to the body pitch: the edge 1.0 m straight ahead of the tip.
      {0.0, 0.0, 0.0},
      {0.1, 0.1, 0.0},
      {0.05, -0.4, 0.3},
      {-0.1, 2.9, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bodyPitch << " " << c.bucketAngle << " " << c.rotation);
    auto loader = MakeLoader({Bucket(L"Fixed", 1.0, 3.0, c.rotation)}, L"Fixed");
    loader->UpdateArmAngles(c.bodyPitch, c.bucketAngle, 0.0, 0.0, 0.0);
    loader->SetBodySlopes(c.bodyPitch, 0.0);
    loader->UpdatePOIs();
    CGeoPoint pivot, tip, tilt;
    loader->GetPoints(pivot, tip, tilt);
    ExpectPoint(tip, {3.5, 0.0, -2.0});
    const double cAngle = CWheelLoader::NormaliseSensorAngle(
        CWheelLoader::NormaliseSensorAngle(c.rotation + c.bucketAngle) - c.bodyPitch);
    const double n = 3.5 + std::cos(cAngle), z = -2.0 + std::sin(cAngle);
    ExpectPoint(loader->BodyFramePoint(CWheelLoader::kEdgeCentre), {n, 0.0, z});
    ExpectPoint(loader->BodyFramePoint(CWheelLoader::kEdgeLeft), {n, -1.5, z});
    ExpectPoint(loader->BodyFramePoint(CWheelLoader::kEdgeRight), {n, 1.5, z});
    ExpectPoint(loader->BodyFramePoint(CWheelLoader::kBackLeft),
                {3.5 + 0.1 * std::cos(cAngle), -1.5, -2.0 + 0.9 * std::sin(cAngle)});
    ExpectPoint(loader->BodyFramePoint(CWheelLoader::kBackRight),
                {3.5 + 0.1 * std::cos(cAngle), 1.5, -2.0 + 0.9 * std::sin(cAngle)});
    // The points of interest are the edge's three points.
    CGeoPoint left, middle, right;
    ASSERT_TRUE(loader->Bucket()->LeftEdge(left, false, false));
    ASSERT_TRUE(loader->Bucket()->MidEdge(middle, false));
    ASSERT_TRUE(loader->Bucket()->RightEdge(right, false, false));
    ExpectPoint(left, {n, -1.5, z});
    ExpectPoint(middle, {n, 0.0, z});
    ExpectPoint(right, {n, 1.5, z});
    EXPECT_DOUBLE_EQ(loader->LoaderBucketRoll(), 0.0);
  }
}

TEST(WheelLoaderKinematics, ATiltingBucketsEdgeTurnsAboutTheTiltPivotByRollThenPitch)
{
  struct Case {
    double bucketAngle;
    double roll;
  };
  const Case cases[] = {{0.0, 0.0}, {0.3, 0.0}, {0.0, 0.2}, {-0.5, -0.15}};
  const double length = 1.2, width = 2.4, rotation = 0.25, tiltOffset = 0.3;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bucketAngle << " " << c.roll);
    XMLWheelLoaderBucket tilting = Bucket(L"Tilt", length, width, rotation, 1, tiltOffset);
    auto loader = MakeLoader({tilting}, L"Tilt");
    ASSERT_TRUE(loader->Bucket()->IsTiltBucket());
    // No tilt sensor: the roll stays as it was set.
    loader->UpdateArmAngles(0.0, c.bucketAngle, c.roll, 0.0, 0.0);
    loader->UpdatePOIs();
    EXPECT_DOUBLE_EQ(loader->LoaderBucketRoll(), c.roll);

    const double b = c.bucketAngle;
    CGeoPoint pivot, tip, tilt;
    loader->GetPoints(pivot, tip, tilt);
    ExpectPoint(tilt, {3.5 - std::sin(b) * tiltOffset, 0.0, -2.0 + std::cos(b) * tiltOffset});
    // Written out: roll about the north axis (east and elevation turn), then pitch about the
    // east axis by -b (north and elevation turn).
    const auto turned = [&](double east, double north, double up) {
      CGeo7PTrans roll({0.0, 0.0, 0.0}, 0.0, c.roll, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
      CGeo7PTrans pitch({0.0, 0.0, 0.0}, -b, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
      geo_vector v{east, north, up};
      roll.RotateVector(v);
      pitch.RotateVector(v);
      return Expected{tilt.Northing() + v.y, tilt.Easting() + v.x, tilt.Elevation() + v.z};
    };
    const double u = length * std::sin(rotation) - tiltOffset;
    ExpectPoint(loader->BodyFramePoint(CWheelLoader::kEdgeCentre), turned(0.0, length * std::cos(rotation), u));
    ExpectPoint(loader->BodyFramePoint(CWheelLoader::kEdgeLeft), turned(-1.2, length * std::cos(rotation), u));
    ExpectPoint(loader->BodyFramePoint(CWheelLoader::kEdgeRight), turned(1.2, length * std::cos(rotation), u));
    ExpectPoint(loader->BodyFramePoint(CWheelLoader::kBackLeft), turned(-1.2, 0.12, u + 0.84));
    ExpectPoint(loader->BodyFramePoint(CWheelLoader::kBackRight), turned(1.2, 0.12, u + 0.84));
  }
  // With no roll and no pitch the rotations are the identity: the edge's closed form.
  auto level = MakeLoader({Bucket(L"Tilt", length, width, rotation, 1, tiltOffset)}, L"Tilt");
  level->UpdatePOIs();
  ExpectPoint(level->BodyFramePoint(CWheelLoader::kEdgeRight),
              {3.5 + length * std::cos(rotation), 1.2, -2.0 + tiltOffset + length * std::sin(rotation) - tiltOffset});
}

TEST(WheelLoaderKinematics, ATiltSensorGivesTheTiltingBucketsRollWithinItsLimits)
{
  // A single-axis tilt sensor (roll type 0) gives the roll from its pitch; a dual-axis one (roll
  // type 1) gives angle and roll, both as the bucket implement solves them.
  struct Case {
    vendrak::CAttitudeSensor::SlopeType rollType;
    float pitch, roll;
  };
  const Case cases[] = {
      {vendrak::CAttitudeSensor::SlopeNone, 0.2f, 0.0f},
      {vendrak::CAttitudeSensor::SlopeNone, -0.1f, 0.05f},
      {vendrak::CAttitudeSensor::SlopeOne, 0.3f, 0.1f},
      // Within 7 degrees of straight up or down the dual-axis reading changes nothing.
      {vendrak::CAttitudeSensor::SlopeOne, 1.50f, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.rollType) << " " << c.pitch << " " << c.roll);
    auto loader = MakeLoader({Bucket(L"Tilt", 1.0, 2.0, 0.0, 1, 0.3)}, L"Tilt");
    ScriptedInclinometer tilt(6);
    tilt.rollType = c.rollType;
    tilt.Set(c.pitch, c.roll);
    loader->UpdateArmAngles(0.0, 0.4, 0.05, 0.0, 0.0);
    loader->UseSensors(nullptr, nullptr, nullptr, &tilt);

    // The same solution worked by a bucket of the same record.
    CXMLMachineFile scratch;
    scratch.NewDocument();
    CLoaderBucket reference(L"Reference", scratch);
    XMLWheelLoaderBucket record;
    ASSERT_TRUE(loader->GetCurrentBucket(record));
    reference.UpdateBucketParam(record);
    double angle = 0.4, roll = 0.05;
    if (c.rollType == vendrak::CAttitudeSensor::SlopeNone)
      reference.CalcTiltBucketPitchAndRollSingleAxis(0.0, angle, c.pitch, roll);
    else
      reference.CalcTiltBucketPitchAndRoll(0.0, c.pitch, c.roll, angle, roll);
    loader->UpdatePOIs();
    EXPECT_NEAR(loader->LoaderBucketRoll(), roll, kFloat);
    EXPECT_NEAR(loader->RawBucketAngle(), angle, kFloat);
    if (c.pitch == 1.50f) {
      EXPECT_DOUBLE_EQ(loader->LoaderBucketRoll(), 0.05);
      EXPECT_DOUBLE_EQ(loader->RawBucketAngle(), 0.4);
    }
    // Offline, the tilt sensor changes nothing more.
    tilt.online = false;
    loader->UpdateArmAngles(0.0, 0.4, 0.07, 0.0, 0.0);
    loader->UpdatePOIs();
    EXPECT_DOUBLE_EQ(loader->LoaderBucketRoll(), 0.07);
  }
  // A fixed bucket has no roll, whatever was set.
  auto fixed = MakeLoader({Bucket(L"Fixed", 1.0, 2.0)}, L"Fixed");
  fixed->UpdateArmAngles(0.0, 0.4, 0.3, 0.0, 0.0);
  fixed->UpdatePOIs();
  EXPECT_DOUBLE_EQ(fixed->LoaderBucketRoll(), 0.0);
}

TEST(WheelLoaderKinematics, TheViewsCentreOnThePrimaryPointOrAheadOfThePivotByTheFocusDistance)
{
  XMLWheelLoader record;
  auto loader = MakeLoader({Bucket(L"Fixed", 1.0, 3.0)}, L"Fixed", record);
  loader->Pose();
  CGeoPoint plan, profile, section, primary;
  loader->GetViewPoints(plan, profile, section);
  ASSERT_TRUE(loader->Bucket()->GetPrimaryPOI(primary, true));
  ExpectPoint(plan, {primary.Northing(), primary.Easting(), primary.Elevation()});
  ExpectPoint(profile, {primary.Northing(), primary.Easting(), primary.Elevation()});
  ExpectPoint(section, {primary.Northing(), primary.Easting(), primary.Elevation()});

  struct Case {
    double offset; // the elevation control offset
    double side;
  };
  const Case cases[] = {{1.5, 1.5}, {-1.5, -1.5}, {0.0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    XMLWheelLoader focused;
    focused.PlanViewFocusDistFromBoomPivot = 3.0;
    focused.ProfileViewFocusDistFromBoomPivot = 1.0;
    auto other = MakeLoader({Bucket(L"Fixed", 1.0, 3.0)}, L"Fixed", focused);
    other->SetElevControlOffsetFromMidPoint(c.offset);
    other->Pose();
    other->GetViewPoints(plan, profile, section);
    // Heading north from the grid origin, the body frame is the grid.
    ExpectPoint(plan, {1.5 + 3.0, c.side, -2.0});
    ExpectPoint(profile, {1.5 + 1.0, c.side, -2.0});
  }
}

TEST(WheelLoaderKinematics, TheAvoidanceAreaReachesFromBehindThePivotToTheBucketsEdgeOnTheGround)
{
  XMLWheelLoader record;
  record.BoomLength = 2.2;
  record.PivotHeight = 0.8;
  auto loader = MakeLoader({Bucket(L"Fixed", 1.1, 3.0)}, L"Fixed", record);
  loader->Pose();
  CGeoPolyLine polygon;
  ASSERT_TRUE(loader->CreateAvoidancePolygon(polygon, 99.0));
  ASSERT_EQ(polygon.GetSize(), 4);
  EXPECT_TRUE(polygon.IsClosed());
  const double ahead = 1.5 + 2.2 + 1.1, behind = 1.5 - 2.2, z = -2.0 - 0.8;
  const Expected corners[] = {{ahead, -1.5, z}, {behind, -1.5, z}, {behind, 1.5, z}, {ahead, 1.5, z}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ExpectPoint(polygon.GetAt(i), corners[i]);
  }
}

TEST(WheelLoaderKinematics, APositionPassSetsTheBodySlopesAndPlacesTheEdgeInTheGrid)
{
  auto loader = MakeLoader({Bucket(L"Fixed", 1.0, 3.0)}, L"Fixed");
  CGeoPoint antenna(5000.0, 2000.0, 100.0);
  loader->UpdateArmAngles(0.0, 0.0, 0.0, 0.0, 0.0);
  loader->UpdatePosition(antenna, kPi / 2, 0.0, 0.0, 0.0);
  EXPECT_DOUBLE_EQ(loader->BodyPitch(), 0.0);
  // Heading east: ahead is east.
  CGeoPoint middle;
  ASSERT_TRUE(loader->Bucket()->MidEdge(middle, true));
  EXPECT_NEAR(middle.Northing(), 5000.0, 1e-6);
  EXPECT_NEAR(middle.Easting(), 2000.0 + 4.5, 1e-6);
  EXPECT_NEAR(middle.Elevation(), 98.0, 1e-6);
}

} // namespace wheelloader_kinematics_test
