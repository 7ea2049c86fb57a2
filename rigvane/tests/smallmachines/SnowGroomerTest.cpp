// The snow groomer model: its geometry from the machine file (boom pivot, blade length and rest
// pitch, the points of both ploughs), the primary implement, the pose of boom and blade with and
// without attitude sensors, the view points, the as-built and topo points, the avoidance outline
// and what it writes back to the file.
#include "rigvane/tests/smallmachines/SnowGroomerTestSupport.h"

#include "dovrel/comms/AsciiIO.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/machinefile/AsBuiltUpdateParameters.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"
#include "rigvane/views/TopoUI.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "testsupport/FuzzSeeds.h"
#include "platform/base/CodePage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace groomer_model_test {

using namespace groomertest;

// No machine file value stands behind this constant; the tests use it for headings, rest pitches
// and angle limits, and all of those are in radians.
constexpr double kPi = std::numbers::pi;
// One nanometre for coordinates in metres. Points near (1000, 2000, 100) have been through sums
// and rotations, so their last digits may differ; scalars that repeat the model's own arithmetic
// are compared with EXPECT_DOUBLE_EQ or exactly instead.
constexpr double kTight = 1e-9;
// The antenna's grid position in the pose tests.
constexpr double kNorth = 1000.0;
// The three antenna coordinates all differ, so a swapped northing, easting or elevation shows up
// in every grid check.
constexpr double kEast = 2000.0;
constexpr double kElevation = 100.0;

// Compares the three coordinates one by one without stopping, so one run shows each coordinate
// that is off.
void ExpectPoint(CGeoPoint actual, double north, double east, double elevation, const char* what)
{
  // The failing line is the same for every caller; the trace tells which point was being compared.
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.Northing(), north, kTight);
  EXPECT_NEAR(actual.Easting(), east, kTight);
  EXPECT_NEAR(actual.Elevation(), elevation, kTight);
}

// The pose tests place the machine by this point, so their expected grid positions are these
// coordinates plus offsets in the body frame.
CGeoPoint Antenna()
{
  return CGeoPoint(kNorth, kEast, kElevation);
}

// A design plane rising `grade` per metre northwards through (1000, 2000, 98), 200 m around it.
std::unique_ptr<CGeoSurface> DesignPlane(double grade)
{
  // The surface is built from this raw pointer and the type tag geosurf_TIN; the two must agree,
  // as the tag tells what kind of surface the pointer holds.
  auto* tin = new CGeoTIN;
  // The height depends on northing alone; the lambda ignores the easting. With grade 0.02 the
  // plane runs from 94 at northing 800 to 102 at northing 1200, and is level from west to east.
  surfacetest::RectangleTIN(*tin, 800.0, 1800.0, 1200.0, 2200.0,
                            [grade](double north, double) { return 98.0 + grade * (north - kNorth); });
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}


TEST(SnowGroomerModel, TheRecordDefaultsGiveABladeOfThirtyCentimetresRestingOnThePivotHeight)
{
  const XMLSnowGroomer fresh;
  EXPECT_EQ(fresh.BodySensor.MountedOn, CString(L"Body"));
  EXPECT_EQ(fresh.BoomSensor.MountedOn, CString(L"Boom"));
  EXPECT_EQ(fresh.BladeSensor.MountedOn, CString(L"Blade"));
  // Unset focus distances are the system's unset value, exactly.
  EXPECT_EQ(fresh.PlanViewFocusDistFromBoomPivot, 2e-308);
  EXPECT_EQ(fresh.ProfileViewFocusDistFromBoomPivot, 2e-308);

  // An empty specification leaves the file with the defaults the record was just checked for: a
  // pivot height of 0.2, a boom of 1.0 and a pivot 2.0 ahead.
  auto file = GroomerFile({});
  TestGroomer groomer(kGroomerName, *file);
  EXPECT_EQ(groomer.ToFront(), 3.3);
  // The blade gets what is left of the distance to the front after the pivot distance and the
  // boom. The subtraction is repeated step by step because its rounded result lies slightly below
  // 0.3. The rest pitch is then -asin(0.2 / 0.3), about -0.73 rad.
  const double length = 3.3 - 1.0 - 2.0;
  EXPECT_DOUBLE_EQ(groomer.Blade()->Length(), length);
  EXPECT_DOUBLE_EQ(groomer.GetKinematics().bladeRestPitch, -std::asin(0.2 / length));
}

TEST(SnowGroomerModel, ThePivotHeightSetsTheBladeRestPitchOnlyWhenItLiesBetweenZeroAndTheBladeLength)
{
  struct Case {
    double pivotHeight;
    double toFront;
    double expected; // NaN: -asin(height / length)
  };
  // The fallback of 45 degrees downwards, expected whenever the pivot height is no usable sine:
  // zero, negative, equal to the blade length or above it.
  const double quarter = -kPi / 4.0;
  // Both ends of the range are excluded. At to front 4.0 the blade is 1 m long, so height 0.6
  // gives -asin(0.6), about -0.64 rad, while height 1.0 falls back to the quarter. At 3.3 the
  // height 0.15 is half the blade length and gives -asin(0.5).
  const Case cases[] = {
      {0.0, 3.3, quarter},   {-0.1, 3.3, quarter}, {0.3, 3.3, quarter}, // not below 3.3 - 1 - 2
      {0.5, 3.3, quarter},   {0.15, 3.3, NAN},     {0.6, 4.0, NAN},     // the blade is 1 m long
      {1.0, 4.0, quarter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pivot height " << c.pivotHeight << ", to front " << c.toFront);
    GroomerFileSpec spec;
    XMLSnowGroomer record;
    record.BoomPivotHeight = c.pivotHeight;
    spec.record = record;
    spec.toFront = c.toFront;
    auto file = GroomerFile(spec);
    TestGroomer groomer(kGroomerName, *file);
    const double length = c.toFront - 1.0 - 2.0;
    EXPECT_DOUBLE_EQ(groomer.Blade()->Length(), length);
    // NaN never compares equal to anything, itself included, so the marker has to be found with
    // isnan.
    const double expected = std::isnan(c.expected) ? -std::asin(c.pivotHeight / length) : c.expected;
    EXPECT_DOUBLE_EQ(groomer.GetKinematics().bladeRestPitch, expected);
  }
}

TEST(SnowGroomerModel, TheBoomPivotStandsAheadOfTheRightAntennaByThePivotDistances)
{
  struct Case {
    std::optional<XMLOffset3D> antenna;
    bool earlierEntry; // another entry of the same name stands before it
    double north, east, elevation; // the pivot after the factory's set-up (body width 2.5 m)
  };
  // The pivot is measured from the antenna, so each antenna offset is subtracted: the distance
  // ahead from 2.0, the distance to the right and half the 2.5 m body width from zero, the height
  // from 0.2. The second row gives (1.5, -1.5, -1.3). Without an antenna entry the offsets count
  // as zero.
  const Case cases[] = {
      {std::nullopt, false, 2.0, -1.25, 0.2},
      {RightAntenna(1.5, 0.5, 0.25), false, 2.0 - 0.5, -0.25 - 1.25, 0.2 - 1.5},
      // The last entry of the name counts.
      {RightAntenna(2.0, -0.4, -0.5), true, 2.0 + 0.4, 0.5 - 1.25, 0.2 - 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.antenna ? "with the antenna" : "without the antenna");
    GroomerFileSpec spec;
    spec.rightAntenna = c.antenna;
    auto file = GroomerFile(spec);
    if (c.earlierEntry) {
      XMLImplement blade;
      blade.Name = CSnowGroomer::kBladeName;
      ASSERT_TRUE(file->ExtractRecord(blade, 0));
      // The decoy goes in front of the real entry. Were the first match used, the pivot would land
      // at 2.0 - 9.0 = -7.0 north, far from the expected 2.4.
      blade.PointsOfInterest.insert(blade.PointsOfInterest.begin(), RightAntenna(9.0, 9.0, 9.0));
      ASSERT_TRUE(file->ModifyRecord(blade, false, 0));
    }
    TestGroomer groomer(kGroomerName, *file);
    ExpectPoint(groomer.GetKinematics().boomPivot, c.north, c.east, c.elevation, "pivot");
    // The body then takes the blade's width; the next set-up measures the pivot from the width
    // the file's dimensions give again.
    EXPECT_EQ(groomer.BodyWidthInForce(), 3.6);
    // Length and height follow from the width now in force: 2.16 and 1.8, and the body implement
    // is 0.4 of that height, 0.72.
    EXPECT_DOUBLE_EQ(groomer.BodyLength(), 0.6 * 3.6);
    EXPECT_DOUBLE_EQ(groomer.BodyHeight(), 0.5 * 3.6);
    EXPECT_DOUBLE_EQ(groomer.BodyImplement()->Height(), 0.4 * 0.5 * 3.6);
    // A pivot taken from the 3.6 m width in force would move 0.55 m further left, from half of 2.5
    // to half of 3.6. Repeating the set-up on the same object shows that it gives the same result
    // each time.
    groomer.UpdateParametersFromXML(*file);
    ExpectPoint(groomer.GetKinematics().boomPivot, c.north, c.east, c.elevation, "pivot again");
  }
}

TEST(SnowGroomerModel, BothPloughsHaveTheirThreePointsInTheirOwnFrames)
{
  GroomerFileSpec spec;
  spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
  auto file = GroomerFile(spec);
  TestGroomer groomer(kGroomerName, *file);
  const double l = groomer.Blade()->Length();
  double above = 0.0, ahead = 0.0, right = 0.0;
  groomer.Blade()->GetSensorOffset(above, ahead, right);
  // The three offsets are asserted first because the body rows below are built from these same
  // numbers.
  ASSERT_EQ(above, 1.5);
  ASSERT_EQ(ahead, 0.5);
  ASSERT_EQ(right, 0.25);

  struct Case {
    const wchar_t* implement;
    const wchar_t* point;
    double north, east, elevation;
  };
  // The blade's frame starts at its rear joint: the points lie one blade length ahead, 1.8 m to
  // either side. The body's frame starts at the antenna, so its right edge is at -0.25 and the
  // left edge a full width further, at -3.85, with the ground 1.5 m down.
  const Case cases[] = {
      {L"Blade", L"Implement Left", l, -1.8, 0.0},
      {L"Blade", L"Implement Middle", l, 0.0, 0.0},
      {L"Blade", L"Implement Right", l, 1.8, 0.0},
      {L"Body", L"Implement Left", -0.5, -0.25 - 3.6, -1.5},
      {L"Body", L"Implement Middle", -0.5, -0.25 - 1.8, -1.5},
      {L"Body", L"Implement Right", -0.5, -0.25, -1.5},
      // An implement the groomer does not know is the body.
      {L"Cab", L"Implement Right", -0.5, -0.25, -1.5},
  };
  for (const Case& c : cases) {
    CGeoPoint p;
    // The last argument false asks for the implement's own frame, so no pose is needed here; the
    // tests that pass true get grid coordinates.
    ASSERT_TRUE(groomer.GetPointOfInterest(c.implement, c.point, p, false));
    ExpectPoint(p, c.north, c.east, c.elevation, CStringA(CString(c.implement) + L" " + c.point).GetString());
  }
  EXPECT_EQ(groomer.Blade()->GetPrimaryPOIName(), CString(L"Implement Middle"));
  EXPECT_EQ(groomer.BodyImplement()->GetPrimaryPOIName(), CString(L"Implement Middle"));

  // The names: the blade's, then the body's, each with its implement.
  std::vector<PointOfInterestName> names;
  groomer.GetPOINames(names);
  // Stops the test if the list is short, as the loop below indexes six entries.
  ASSERT_GE(names.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(names[i].implementName, CString(i < 3 ? L"Blade" : L"Body")) << i;
}

TEST(SnowGroomerModel, TheBodyIsPrimaryOnlyWhenTheFileNamesIt)
{
  struct Case {
    const wchar_t* elevationImplement;
    bool bladePrimary;
  };
  // The match is exact and depends on case: "body" in small letters, an empty name and an unknown
  // name all leave the blade primary.
  const Case cases[] = {{L"", true}, {L"Blade", true}, {L"Plough", true}, {L"body", true}, {L"Body", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.elevationImplement).GetString());
    GroomerFileSpec spec;
    spec.elevationImplement = c.elevationImplement;
    auto file = GroomerFile(spec);
    TestGroomer groomer(kGroomerName, *file);
    EXPECT_EQ(groomer.BladeCenterPrimary(), c.bladePrimary);
    const CString primary = c.bladePrimary ? L"Blade" : L"Body";
    // The general accessor for the working implement must agree with the flag, since other code
    // paths ask it instead of the flag.
    EXPECT_EQ(groomer.Implement()->Name(), primary);
    // Elevation and steering give the elevation pair.
    for (int type : {0, 1}) {
      std::vector<PointOfInterestName> list;
      const PointOfInterestName chosen = groomer.GetPOINames(static_cast<PointOfInterestType>(type), list);
      EXPECT_EQ(chosen.implementName, primary) << type;
      EXPECT_EQ(chosen.poiName, CString(L"Implement Middle")) << type;
    }
  }
}

TEST(SnowGroomerModel, ItsPartsAndAnswersAsBuilt)
{
  struct Case {
    const wchar_t* positionInput;
    std::size_t controllers; // the ASCII output only in both cases: the groomer adds none
  };
  for (const Case& c : {Case{L"Generic", 1u}, Case{L"DOSTREL-SLR4", 1u}}) {
    SCOPED_TRACE(CStringA(c.positionInput).GetString());
    GroomerFileSpec spec;
    spec.positionInput = c.positionInput;
    auto file = GroomerFile(spec);
    TestGroomer groomer(kGroomerName, *file);
    // Asserted and not just expected, because the next line calls front(), which is undefined on
    // an empty list.
    ASSERT_EQ(groomer.ControlInterfaces().size(), c.controllers);
    EXPECT_NE(dynamic_cast<CAsciiIO*>(groomer.ControlInterfaces().front()), nullptr);
    EXPECT_EQ(groomer.GetBodyColor(), 200u);
    EXPECT_EQ(groomer.GetPropulsionColor(), 5263440u);
    EXPECT_EQ(groomer.Implement(L"Blade"), groomer.Blade());
    EXPECT_EQ(groomer.Implement(L"Body"), groomer.BodyImplement());
    // The lookup by name gives null for an unknown implement, unlike GetPointOfInterest, which
    // falls back to the body for the same name "Cab". Callers of this one have to check the
    // result.
    EXPECT_EQ(groomer.Implement(L"Cab"), nullptr);
    EXPECT_EQ(groomer.GetImplement(nullptr), groomer.BodyImplement());
    EXPECT_EQ(groomer.PrimarySensor(), groomer.GNSSSensor());
    EXPECT_EQ(groomer.PositionSensors().size(), 1u);
    EXPECT_FALSE(groomer.CalcControlData());
    EXPECT_EQ(groomer.GetOptionsPage(L"GPS", SMP_BODY), nullptr);
    EXPECT_EQ(groomer.MenuIconID(), 13288u);
  }
}

TEST(SnowGroomerModel, RollCompensationOfTheBoomPitch)
{
  struct Case {
    double roll, pitch, expected;
  };
  // The compensated pitch is asin(sin(pitch) / cos(roll)): 0.3 at roll 0.2 becomes about 0.3063.
  // In the first two rows the roll is so small that the pitch must come back unchanged. In the 1.4
  // row the quotient is about 5.87, and asin of that would be NaN without the limit.
  const Case cases[] = {
      {0.00005, 0.3, 0.3},
      {-0.00005, 2.5, 2.5},
      {0.2, 0.3, std::asin(std::sin(0.3) / std::cos(0.2))},
      {-0.2, -0.3, std::asin(std::sin(-0.3) / std::cos(-0.2))},
      // Beyond a quarter turn the pitch stays on its side.
      {0.2, 2.0, kPi - std::asin(std::sin(2.0) / std::cos(0.2))},
      // The quotient is held to [-1, 1].
      {1.4, 1.5, kPi / 2.0},
      {1.4, -1.5, -kPi / 2.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(TestGroomer::MachineRollCompensatedSensorPitch(99.0, c.roll, c.pitch), c.expected)
        << c.roll << " " << c.pitch;
}

TEST(SnowGroomerModel, WithoutSensorsTheBladeRestsOnTheGroundBelowTheAntenna)
{
  GroomerFileSpec spec;
  spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
  auto file = GroomerFile(spec);
  TestGroomer groomer(kGroomerName, *file);
  // A heading of 0 points north, so body offsets can be added to the grid position directly.
  groomer.Pose(Antenna(), 0.0);
  auto k = groomer.GetKinematics();
  EXPECT_EQ(k.boomPitch, 0.0);
  EXPECT_DOUBLE_EQ(k.bladePitch, k.bladeRestPitch);
  EXPECT_EQ(k.bladeTwist, 0.0);
  // The boom lies level: its tip is the boom length ahead of the pivot.
  ExpectPoint(k.boomTip, k.boomPivot.Northing() + 1.0, k.boomPivot.Easting(), k.boomPivot.Elevation(), "tip");
  // The rest pitch takes the blade's front down by the pivot height: the ground below the antenna.
  CGeoPoint middle;
  ASSERT_TRUE(groomer.GetPointOfInterest(L"Blade", L"Implement Middle", middle, true));
  const double l = groomer.Blade()->Length();
  // With this antenna the tip is at (2.5, -1.5, -1.3) from it. The blade drops 0.2 over its 0.3 m
  // length and reaches about 0.22 m further ahead, so its middle ends at about (1002.72, 1998.5,
  // 98.5).
  ExpectPoint(middle, kNorth + k.boomTip.Northing() + l * std::cos(k.bladeRestPitch), kEast + k.boomTip.Easting(),
              kElevation - 1.5, "blade middle");
  CGeoPoint body;
  ASSERT_TRUE(groomer.BodyCenterPOI(body, true));
  ExpectPoint(body, kNorth - 0.5, kEast - 0.25 - 1.8, kElevation - 1.5, "body middle");

  // Turned to the east the body frame's ahead is the grid's east.
  groomer.Pose(Antenna(), kPi / 2.0);
  ASSERT_TRUE(groomer.BodyCenterPOI(body, true));
  EXPECT_NEAR(body.Easting(), kEast - 0.5, kTight);
  // Only the size of the sideways shift is checked, 2.05 m, not on which side of the antenna it
  // falls.
  EXPECT_NEAR(std::fabs(body.Northing() - kNorth), 0.25 + 1.8, kTight);
}

TEST(SnowGroomerModel, AttitudeSensorsReplaceTheBodySlopesTheBoomPitchAndTheBladeAttitude)
{
  GroomerFileSpec spec;
  XMLSnowGroomer record;
  record.BoomSensorPitchOffset = 0.02;
  record.BladeSensorPitchOffset = 0.01;
  record.BladeSensorRollOffset = 0.03;
  spec.record = record;
  auto file = GroomerFile(spec);
  TestGroomer groomer(kGroomerName, *file);
  // The groomer works with the addresses of these locals and sees later changes to them. They are
  // destroyed before the groomer, which was declared earlier, so the test ends by setting the
  // pointers to null.
  ScriptedAttitudeSensor body, boom, blade;
  body.Set(0.1f, 0.05f);
  boom.Set(0.3f, 0.0f);
  blade.Set(0.2f, 0.1f);
  groomer.SetAttitudeSensors(&body, &boom, &blade);

  CGeoPoint antenna = Antenna();
  groomer.CalcMainCrossSlope(antenna);
  const double p = 0.1f, r = 0.05f;
  // The cosine is taken in single precision and then widened, as the readings are floats. A cosine
  // in double would differ at about the eighth digit, which EXPECT_DOUBLE_EQ does not accept. With
  // these readings cross is about -0.0497 and main about 0.1001.
  const double cross = -std::asin(static_cast<double>(std::cos(0.1f)) * std::sin(r));
  const double main = std::asin(std::sin(p) / std::cos(cross));
  // The body stores the main slope with its sign reversed but the cross slope as it is.
  EXPECT_DOUBLE_EQ(groomer.Body().RotX(), -main);
  EXPECT_DOUBLE_EQ(groomer.Body().RotY(), cross);

  auto k = groomer.GetKinematics();
  // The sensor's offset is added to the plain reading, as this pitch type gets no roll
  // compensation.
  EXPECT_DOUBLE_EQ(k.boomPitch, static_cast<double>(0.3f) + 0.02);
  // The order of the offsets matters: the roll offset goes in before the trigonometry and so
  // affects the pitch too, while the pitch offset is added to the finished pitch.
  const double bladeRoll = static_cast<double>(0.1f) + 0.03;
  const double bp = 0.2f;
  const double q = std::asin(std::sin(bladeRoll) * std::cos(bp));
  const double bladePitch = std::asin(std::sin(bp) / std::cos(q)) + 0.01;
  EXPECT_DOUBLE_EQ(k.bladePitch, bladePitch);
  EXPECT_DOUBLE_EQ(k.bladeRoll, -q);
  EXPECT_DOUBLE_EQ(k.bladeTwist, std::atan2(std::sin(bladePitch - k.bladeRestPitch) * std::cos(q) * std::sin(bladeRoll),
                                            std::cos(bladeRoll)));
  // The boom angle against the body sets the tip.
  const double a = k.boomPitch - main;
  ExpectPoint(k.boomTip, k.boomPivot.Northing() + std::cos(a), k.boomPivot.Easting(),
              k.boomPivot.Elevation() + std::sin(a), "tip");
  EXPECT_TRUE(groomer.AllSensorsOnline());

  // A boom sensor of the roll-compensated kind is compensated by the body's roll.
  boom.pitchType = vendrak::CAttitudeSensor::SlopeOne;
  groomer.CalcMainCrossSlope(antenna);
  EXPECT_DOUBLE_EQ(groomer.GetKinematics().boomPitch,
                   TestGroomer::MachineRollCompensatedSensorPitch(main, cross, static_cast<double>(0.3f)) + 0.02);

  // Offline sensors are not read: the boom and blade follow the last body slopes.
  body.online = boom.online = blade.online = false;
  EXPECT_FALSE(groomer.AllSensorsOnline());
  groomer.CalcMainCrossSlope(antenna);
  k = groomer.GetKinematics();
  // No sensor offset is added in this state. The values of main and cross are still those of the
  // earlier calls, so this block depends on the steps before it.
  EXPECT_DOUBLE_EQ(k.boomPitch, main);
  EXPECT_DOUBLE_EQ(k.bladePitch, main + k.bladeRestPitch);
  EXPECT_DOUBLE_EQ(k.bladeRoll, cross);
  EXPECT_EQ(k.bladeTwist, 0.0);

  // Absent sensors count as online.
  groomer.SetAttitudeSensors(nullptr, nullptr, &blade);
  EXPECT_FALSE(groomer.AllSensorsOnline());
  groomer.SetAttitudeSensors(nullptr, nullptr, nullptr);
  EXPECT_TRUE(groomer.AllSensorsOnline());
}

TEST(SnowGroomerModel, PlanAndProfileViewsCentreOnTheBladeOrAheadOfTheBoomPivot)
{
  struct Case {
    double planFocus, profileFocus, control;
    double planSide, profileSide; // the shift across, in half blade widths
  };
  // Zero is a real distance and puts the view on the pivot itself; only 2e-308 means unset and
  // selects the blade. The last two rows move the control point by half a blade width, 1.8 m, to
  // either side, and the view must move with it.
  const Case cases[] = {
      {2e-308, 2e-308, 0.0, 0.0, 0.0},
      {0.0, 2e-308, 0.0, 0.0, 0.0},
      {0.0, 1.5, 1.8, 1.0, 1.0},
      {2.0, 0.0, -1.8, -1.0, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.planFocus << " " << c.profileFocus << " " << c.control);
    GroomerFileSpec spec;
    spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
    XMLSnowGroomer record;
    record.PlanViewFocusDistFromBoomPivot = c.planFocus;
    record.ProfileViewFocusDistFromBoomPivot = c.profileFocus;
    spec.record = record;
    auto file = GroomerFile(spec);
    TestGroomer groomer(kGroomerName, *file);
    groomer.Blade()->SetElevControlOffsetFromMidPoint(c.control);
    groomer.Pose(Antenna(), 0.0);
    CGeoPoint plan, profile, section, blade, primary;
    groomer.GetViewPoints(plan, profile, section);
    ASSERT_TRUE(groomer.Blade()->GetPrimaryPOI(blade, true));
    ASSERT_TRUE(groomer.Implement()->GetPrimaryPOI(primary, true));
    // The section view ignores both focus distances and stays on the primary implement's point.
    ExpectPoint(section, primary.Northing(), primary.Easting(), primary.Elevation(), "section");
    CGeoPoint pivot = groomer.GetKinematics().boomPivot;
    const auto expect = [&](CGeoPoint actual, double focus, double side, const char* what) {
      // An exact comparison is right here, since the unset value is stored and passed on, never
      // computed.
      if (focus == 2e-308)
        ExpectPoint(actual, blade.Northing(), blade.Easting(), blade.Elevation(), what);
      else
        ExpectPoint(actual, kNorth + pivot.Northing() + focus,
                    kEast + pivot.Easting() + side * 1.8, kElevation + pivot.Elevation(), what);
    };
    expect(plan, c.planFocus, c.planSide, "plan");
    expect(profile, c.profileFocus, c.profileSide, "profile");
  }
}

TEST(SnowGroomerModel, AsBuiltShapesCarryTheElevationPredicateAndTheBodyEdges)
{
  struct Case {
    AsBuiltUpdateParameters::ElevationPredicate predicate;
    WORD flags;
  };
  const Case cases[] = {{AsBuiltUpdateParameters::ElevationAlways, 0},
                        {AsBuiltUpdateParameters::ElevationLower, 0x80},
                        {AsBuiltUpdateParameters::ElevationHigher, 0x100}};
  GroomerFileSpec spec;
  spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
  auto file = GroomerFile(spec);
  TestGroomer groomer(kGroomerName, *file);
  groomer.Pose(Antenna(), 0.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    AsBuiltUpdateParameters parameters;
    AsBuiltUpdateParameters::Configuration configuration(L"snow");
    configuration.elevation = c.predicate;
    parameters.AddConfiguration(configuration);
    parameters.SelectConfiguration(L"snow");
    groomer.SetAsBuiltUpdateParameters(parameters);
    std::vector<WORD> shapes;
    std::vector<CGeoPoint> points;
    ASSERT_TRUE(groomer.GetAsBuiltShapes(shapes, points, false, true));
    // One flag entry covers both points: it describes the edge pair as one shape, not each point.
    EXPECT_EQ(shapes, std::vector<WORD>{c.flags});
    ASSERT_EQ(points.size(), 2u);
    // The body's edges at ground level: from the antenna 0.5 back, 1.5 down, and 0.25 or 3.85 to
    // the left.
    ExpectPoint(points[0], kNorth - 0.5, kEast - 0.25 - 3.6, kElevation - 1.5, "left");
    ExpectPoint(points[1], kNorth - 0.5, kEast - 0.25, kElevation - 1.5, "right");
  }
  // Without a selected configuration the flag entry is there all the same.
  groomer.SetAsBuiltUpdateParameters(AsBuiltUpdateParameters());
  std::vector<WORD> shapes;
  std::vector<CGeoPoint> points;
  EXPECT_TRUE(groomer.GetAsBuiltShapes(shapes, points, false, true));
  EXPECT_EQ(shapes, std::vector<WORD>{0});
}

TEST(SnowGroomerModel, TopoPointsAreTheBodyEdgesOnlyWithinBothPrecisions)
{
  struct Case {
    bool horizontal, vertical;
    std::size_t points;
  };
  // Either precision failing is enough to withhold both points; there is no half result.
  const Case cases[] = {{true, true, 2}, {false, true, 0}, {true, false, 0}, {false, false, 0}};
  GroomerFileSpec spec;
  spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
  auto file = GroomerFile(spec);
  TestGroomer groomer(kGroomerName, *file);
  // The sensor belongs to the groomer's set-up from here on; the test keeps the pointer to switch
  // the two precisions between calls.
  PrecisionSensor* sensor = groomer.UsePrecisionSensor();
  groomer.Pose(Antenna(), 0.0);
  for (const Case& c : cases) {
    sensor->horizontal = c.horizontal;
    sensor->vertical = c.vertical;
    std::vector<CGeoPoint> points;
    // The call succeeds even when it yields nothing, so a caller must look at the number of points
    // and not at the return value.
    EXPECT_TRUE(groomer.GetTopoPoints(points));
    ASSERT_EQ(points.size(), c.points) << c.horizontal << c.vertical;
    if (c.points) {
      ExpectPoint(points[0], kNorth - 0.5, kEast - 0.25 - 3.6, kElevation - 1.5, "left");
      ExpectPoint(points[1], kNorth - 0.5, kEast - 0.25, kElevation - 1.5, "right");
    }
  }
}

TEST(SnowGroomerModel, TheAvoidanceOutlineReachesBehindTheBodyCentre)
{
  GroomerFileSpec spec;
  spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
  auto file = GroomerFile(spec);
  TestGroomer groomer(kGroomerName, *file);
  groomer.Pose(Antenna(), 0.0);
  CGeoPolyLine outline;
  ASSERT_TRUE(groomer.CreateAvoidancePolygon(outline, 5.0));
  ASSERT_EQ(outline.GetSize(), 4);
  EXPECT_TRUE(outline.IsClosed());
  // The outline starts at the body's middle and runs 1.3 blade widths back, 4.68 m, from northing
  // 999.5 to 994.82. The 5.0 passed in does not appear in any expected corner.
  const double n = kNorth - 0.5, e = kEast - 0.25 - 1.8, z = kElevation - 1.5, l = 1.3 * 3.6;
  // The corners run front left, rear left, rear right, front right. The first is not repeated at
  // the end; the closed flag joins the last to it.
  ExpectPoint(outline.GetAt(0), n, e - 1.8, z, "0");
  ExpectPoint(outline.GetAt(1), n - l, e - 1.8, z, "1");
  ExpectPoint(outline.GetAt(2), n - l, e + 1.8, z, "2");
  ExpectPoint(outline.GetAt(3), n, e + 1.8, z, "3");
}

TEST(SnowGroomerModel, WritesItsRecordsBackAndNoSecondAntennaUnlessOneIsFitted)
{
  for (bool secondAntenna : {false, true}) {
    SCOPED_TRACE(secondAntenna);
    GroomerFileSpec spec;
    // The fields set here are given values of their own so that the comparison after writing shows
    // any that is dropped. The blade keeps a positive length: 4.4 - 1.25 - 2.5 = 0.65.
    XMLSnowGroomer record;
    record.OstrevelUsed = secondAntenna;
    record.DO1Used = true;
    record.BoomLength = 1.25;
    record.BoomPivotAhead = 2.5;
    record.BladeSensor.NodeID = 12;
    record.BoomSensorRollOffset = 0.04;
    record.PlanViewFocusDistFromBoomPivot = 0.75;
    spec.record = record;
    spec.toFront = 4.4;
    auto file = GroomerFile(spec);
    XMLTiltOffset tilt;
    tilt.Name = L"TiltSensor";
    tilt.Pitch = 0.01;
    tilt.Roll = -0.02;
    // The tilt record is put only into the input file, so finding it in the output shows that the
    // groomer read it, kept it and wrote it.
    ASSERT_TRUE(file->CreateRecord(tilt));
    XMLGPS gps;
    gps.Name = L"Body";
    gps.SecondAntenna.Name = L"Snow Groomer Left Antenna";
    gps.SecondAntenna.Type = L"Rover";
    ASSERT_TRUE(file->CreateRecord(gps));
    TestGroomer groomer(kGroomerName, *file);
    EXPECT_EQ(groomer.GroomerRecord(), record);

    CXMLMachineFile out;
    out.NewDocument();
    XMLMachine header;
    header.Type = CSnowGroomer::StaticIdentifier();
    header.Name = kGroomerName;
    out.CreateHeader(header);
    // The output already holds the second antenna before the groomer writes. In the round without
    // one, BuildXML therefore has to clear the entry; merely not adding it would leave the name in
    // place.
    out.CreateRecord(gps);
    groomer.BuildXML(out);
    XMLSnowGroomer written;
    ASSERT_TRUE(out.ExtractRecord(written, 0));
    EXPECT_EQ(written, record);
    double toFront = 0.0;
    ASSERT_TRUE(out.ExtractDoubleElement(L"ToFront", toFront));
    EXPECT_EQ(toFront, 4.4);
    XMLTiltOffset writtenTilt;
    writtenTilt.Name = L"TiltSensor";
    ASSERT_TRUE(out.ExtractRecord(writtenTilt, 0));
    EXPECT_EQ(writtenTilt, tilt);
    XMLGPS writtenGps;
    writtenGps.Name = L"Body";
    ASSERT_TRUE(out.ExtractRecord(writtenGps, 0));
    EXPECT_EQ(writtenGps.SecondAntenna.Name.IsEmpty(), !secondAntenna);
    // The elevation point written is the body's primary point.
    XMLMachine writtenHeader;
    writtenHeader.Name = kGroomerName;
    ASSERT_TRUE(out.ExtractHeader(writtenHeader, true));
    EXPECT_EQ(writtenHeader.ElevationPOI, CString(L"Implement Middle"));
    // The fixture file and the one the groomer wrote seed the machine file's fuzz target.
    const std::string suffix = secondAntenna ? "-two-antennas.xml" : "-one-antenna.xml";
    testsupport::LeaveFuzzSeed("pemrin-machinefile", "snowgroomer-fixture" + suffix,
                               platform::ToUtf8(file->WriteToStringW(false)));
    testsupport::LeaveFuzzSeed("pemrin-machinefile", "snowgroomer-written" + suffix,
                               platform::ToUtf8(out.WriteToStringW(false)));
  }
}

} // namespace groomer_model_test

namespace groomer_model_test {

TEST(SnowGroomerModel, TheSnowHeightIsTakenAtTheBodyCentreAndAtTheBladeWhileTheBladeIsPrimary)
{
  const double grade = 0.02;
  // The plane is declared outside the loop, so it outlives both groomers, which only get a raw
  // pointer to it.
  auto design = DesignPlane(grade);
  for (const wchar_t* elevationImplement : {L"Blade", L"Body"}) {
    SCOPED_TRACE(CStringA(elevationImplement).GetString());
    GroomerFileSpec spec;
    spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
    spec.elevationImplement = elevationImplement;
    auto file = GroomerFile(spec);
    TestGroomer groomer(kGroomerName, *file);
    PrecisionSensor* sensor = groomer.UsePrecisionSensor();
    groomer.SetElevationSurface(design.get(), false);
    // The surface is set and the machine posed before the cut and fill are updated, because the
    // heights are read from the surface at the posed points.
    groomer.Pose(Antenna(), 0.0);
    EXPECT_FALSE(groomer.CalcControlData());
    groomer.UpdateCutFill();

    // Both centres lie on the ground below the antenna, about half a metre above the design; the
    // snow height is the design's elevation less the point's (negative above the design).
    CGeoPoint body, blade;
    ASSERT_TRUE(groomer.BodyCenterPOI(body, true));
    ASSERT_TRUE(groomer.Blade()->GetPrimaryPOI(blade, true));
    // At the body's northing 999.5 the plane is at 97.99 and the point at 98.5, which gives -0.51.
    // At the blade's northing of about 1002.72 it gives about -0.446.
    const auto height = [&](CGeoPoint p) { return 98.0 + grade * (p.Northing() - kNorth) - p.Elevation(); };
    EXPECT_NEAR(sensor->cut, height(body), 1e-6);
    const bool bladePrimary = CString(elevationImplement) == L"Blade";
    // The entry must exist even when it holds the unset value. Checking first matters because
    // indexing a map creates a missing entry.
    ASSERT_EQ(sensor->custom.count(0), 1u);
    if (bladePrimary)
      EXPECT_NEAR(sensor->custom[0], height(blade), 1e-6);
    else
      EXPECT_EQ(sensor->custom[0], 2e-308);
    // The edges of the primary plough.
    const double edge = bladePrimary ? height(blade) : height(body);
    // Both edges share the centre's value: the heading is north, so they have the same northing,
    // and the plane does not change from west to east.
    EXPECT_NEAR(groomer.LeftCutFill(), edge, 1e-6);
    EXPECT_NEAR(groomer.RightCutFill(), edge, 1e-6);
    // Guards the test itself: on a level plane both centres would give the same height and a
    // mix-up of the two would pass unseen. Here they differ by about 0.064.
    EXPECT_GT(std::fabs(height(blade) - height(body)), 0.01) << "the two centres stand apart along the grade";
    // The groomer lets go of the plane before the next round builds a new one.
    groomer.SetElevationSurface(nullptr, false);
  }
}

} // namespace groomer_model_test


namespace groomer_model_test {

// The other tests build the groomer directly; this fixture supplies the factory, so that the
// choice of class and the set-up are tested together.
class SnowGroomerFromTheFactory : public rigvanetest::MachineFactoryFixture {};

TEST_F(SnowGroomerFromTheFactory, TheFactoryMakesTheGroomerOfItsFileAndSetsItUp)
{
  GroomerFileSpec spec;
  spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
  spec.elevationImplement = L"Body";
  auto file = GroomerFile(spec);
  std::unique_ptr<CMachine> machine(Factory().CreateMachine(kGroomerName, file.get()));
  // The unique_ptr keeps ownership through the base class; this pointer only gives access to the
  // groomer's own methods and is null if the factory made another machine.
  auto* groomer = dynamic_cast<CSnowGroomer*>(machine.get());
  ASSERT_NE(groomer, nullptr);
  // Set up from the file: the body primary, the blade at its length, the body at its width.
  EXPECT_FALSE(groomer->BladeCenterPrimary());
  EXPECT_DOUBLE_EQ(groomer->Blade()->Length(), 3.3 - 1.0 - 2.0);
  EXPECT_EQ(groomer->BodyImplement()->Width(), 3.6);
  EXPECT_EQ(groomer->DrawingPoly(CSnowGroomer::kBodyOutline).size(), 9u);
}

TEST(SnowGroomerModel, TheTopoChoiceIsTheBodyEdgePairSelected)
{
  auto file = GroomerFile({});
  TestGroomer groomer(kGroomerName, *file);
  CTopoUI ui;
  groomer.SetupTopoUI(&ui);
  ASSERT_EQ(ui.POIs().size(), 1u);
  // The implement name is empty because the choice stands for a pair of edges and not for one
  // point of a named implement.
  EXPECT_EQ(ui.POIs()[0].implement, CString());
  EXPECT_EQ(ui.POIs()[0].name, CString(L"Left and Right Edge"));
  CString implement, name;
  // Nothing was selected by the test, so the name returned shows that the set-up itself made the
  // selection.
  ui.GetSelectedPOI(implement, name);
  EXPECT_EQ(name, CString(L"Left and Right Edge"));
  // A null interface has to be accepted without effect; the check is that the call returns.
  groomer.SetupTopoUI(nullptr);
}

} // namespace groomer_model_test
