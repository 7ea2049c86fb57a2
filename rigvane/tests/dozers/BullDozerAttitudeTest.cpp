// The dozer's body attitude and control step: a receiver on the blade takes the machine's own
// steps, a receiver on the body sets the body frame from the body point (or the receiver's body
// antenna phase centre), the simulated body sits on the design, and the control step sends only
// with valid positions.
#include "rigvane/tests/dozers/BullDozerTestSupport.h"

#include "dovrel/propulsion/2Track.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "morvath/StdTransform.h"
#include "project/SiteParameters.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "zentha/Ellipsoid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace dozertest;

namespace {

constexpr double kGradeNorth = 0.03;
constexpr double kGradeEast = -0.02;

// A plane through (1000, 2000, 30) rising 3 % northwards and falling 2 % eastwards.
std::unique_ptr<CGeoSurface> DesignPlane()
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 900.0, 1900.0, 1100.0, 2100.0, [](double north, double east) {
    return 30.0 + kGradeNorth * (north - 1000.0) + kGradeEast * (east - 2000.0);
  });
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

geo_nee Moved(CGeo7PTrans trans, geo_nee p)
{
  trans.Transform(p);
  return p;
}

void ExpectSameFrame(CGeo7PTrans a, CGeo7PTrans b)
{
  for (geo_nee p : {geo_nee{0.0, 0.0, 0.0}, geo_nee{3.0, -1.0, 2.0}, geo_nee{-5.0, 4.0, -0.5}}) {
    const geo_nee x = Moved(a, p), y = Moved(b, p);
    EXPECT_NEAR(x.north, y.north, 1e-9);
    EXPECT_NEAR(x.east, y.east, 1e-9);
    EXPECT_NEAR(x.elev, y.elev, 1e-9);
  }
}

// The body's transform as the machine's own step sets it from a position.
CGeo7PTrans BaseBodyFrame(double main, double cross, double heading, CGeoPoint position)
{
  CGeo7PTrans frame;
  frame.Set(geo_nee{0.0, 0.0, 0.0}, -main, cross, heading, position.Easting(), position.Northing(),
            position.Elevation(), 1.0, 0.0, 0.0);
  return frame;
}

std::unique_ptr<DozerUnderTest> DozerOn(const wchar_t* mount, std::unique_ptr<CXMLMachineFile>& file)
{
  DozerFileSpec spec;
  spec.positionSensorNames = {mount};
  file = DozerFile(spec);
  return MakeDozer(*file);
}

// ---- The body's rotations ----

TEST(BullDozerAttitude, TheBodySlopesBecomeRotationsWithTheQuotientClamped)
{
  struct Case {
    double main, cross;
  };
  const Case cases[] = {{0.0, 0.0}, {0.05, -0.03}, {-0.2, 0.4}, {0.3, std::numbers::pi / 2},
                        {-0.7, -std::numbers::pi / 2}, {std::numbers::pi / 2, 0.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.main << " " << c.cross);
    double mainRotation = 9.0, crossRotation = 9.0;
    CBullDozer::BodyRotationsFromSlopes(c.main, c.cross, mainRotation, crossRotation);
    ASSERT_FALSE(std::isnan(mainRotation));
    ASSERT_FALSE(std::isnan(crossRotation));
    EXPECT_NEAR(std::sin(crossRotation), std::sin(c.cross) * std::cos(c.main), 1e-12);
    const double q = std::sin(c.main) / std::cos(crossRotation);
    EXPECT_NEAR(mainRotation, std::asin(std::clamp(q, -1.0, 1.0)), 1e-12);
  }
  // A cross slope of a quarter turn leaves no room: the main rotation is a quarter turn too.
  double mainRotation = 0.0, crossRotation = 0.0;
  CBullDozer::BodyRotationsFromSlopes(0.3, std::numbers::pi / 2, mainRotation, crossRotation);
  EXPECT_NEAR(mainRotation, std::numbers::pi / 2, 1e-6);
}

// ---- Receiver on the blade ----

TEST(BullDozerAttitude, WithTheReceiverOnTheBladeTheStepsAreTheMachinesOwn)
{
  std::unique_ptr<CXMLMachineFile> fileA, fileB;
  auto dozer = DozerOn(L"Implement Middle", fileA);
  auto reference = DozerOn(L"Implement Middle", fileB);
  CGeoPoint at(1000.0, 2000.0, 31.0);
  for (DozerUnderTest* d : {dozer.get(), reference.get()})
    d->UpdatePosition(at, 0.7, 0.0, 0.02, -0.04);

  dozer->CalcMainCrossSlope(at);
  reference->CMachine::CalcMainCrossSlope(at);
  EXPECT_EQ(dozer->MainSlope(), reference->MainSlope());
  EXPECT_EQ(dozer->CrossSlope(), reference->CrossSlope());
  ExpectSameFrame(dozer->Body(), reference->Body());

  dozer->MainSlope() = 0.06;
  dozer->CrossSlope() = -0.01;
  dozer->UpdateBodyTrans(at);
  ExpectSameFrame(dozer->Body(), BaseBodyFrame(0.06, -0.01, 0.7, at));
  EXPECT_EQ(dozer->MainSlope(), 0.06) << "the slopes are not converted";
}

// ---- Receiver on the body ----

TEST(BullDozerAttitude, WithTheReceiverOnTheBodyTheFrameStandsAtTheBodyPointWithRotatedSlopes)
{
  std::unique_ptr<CXMLMachineFile> file;
  auto dozer = DozerOn(L"Body", file);
  dozer->BodyPoint().SetGrid(1001.0, 2002.0, 33.0);
  dozer->Heading() = 0.4;
  dozer->MainSlope() = 0.08;
  dozer->CrossSlope() = -0.05;
  CGeoPoint ignored(0.0, 0.0, 0.0);
  dozer->UpdateBodyTrans(ignored);

  double mainRotation = 0.0, crossRotation = 0.0;
  CBullDozer::BodyRotationsFromSlopes(0.08, -0.05, mainRotation, crossRotation);
  EXPECT_DOUBLE_EQ(dozer->MainSlope(), mainRotation);
  EXPECT_DOUBLE_EQ(dozer->CrossSlope(), crossRotation);
  ExpectSameFrame(dozer->Body(), BaseBodyFrame(mainRotation, crossRotation, 0.4, CGeoPoint(1001.0, 2002.0, 33.0)));
}

class BullDozerBodyAntenna : public testing::Test {
protected:
  BullDozerBodyAntenna() : localization(simtest::ScopedLocalization::Calibrated)
  {
    dozer = DozerOn(L"Body", file);
    gps = new gnsstest::TestGPS(L"Body", *file, nullptr);
    gps->ForceState(COMMS_CONNECTED);
    dozer->UseReceiver(gps);
    dozer->BodyPoint().SetGrid(1001.0, 2002.0, 33.0);
  }
  ~BullDozerBodyAntenna() override { gps->ForceState(COMMS_DISCONNECTED); }

  void FeedBody(double x, double y, double z)
  {
    gnsstest::SimDozerNav body;
    body.X = x;
    body.Y = y;
    body.Z = z;
    gps->Feed(gnsstest::DozerNavMessage("Dn", body));
  }
  geo_nee Origin()
  {
    CGeoPoint ignored(0.0, 0.0, 0.0);
    dozer->UpdateBodyTrans(ignored);
    return Moved(dozer->Body(), geo_nee{0.0, 0.0, 0.0});
  }

  simtest::ScopedLocalization localization;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<DozerUnderTest> dozer;
  gnsstest::TestGPS* gps = nullptr;
};

TEST_F(BullDozerBodyAntenna, TheReceiversBodyPhaseCentrePlacesTheFrameOnTheSite)
{
  // Before any body record the phase centre is unset: the body point stays.
  geo_nee origin = Origin();
  EXPECT_NEAR(origin.north, 1001.0, 1e-9);
  EXPECT_NEAR(origin.east, 2002.0, 1e-9);

  // A phase centre 10 m north and 3 m up of the calibration point.
  CGeoPoint target;
  target.SetTransformation(localization.Transform());
  target.SetGrid(simtest::ScopedLocalization::kNorth + 10.0, simtest::ScopedLocalization::kEast,
                 simtest::ScopedLocalization::kElevation + 3.0);
  geo_llh llh = target.WGS84();
  geo_vector xyz{};
  ASSERT_TRUE(_llh2xyz(&llh, &xyz));
  FeedBody(xyz.x, xyz.y, xyz.z);
  origin = Origin();
  EXPECT_NEAR(origin.north, simtest::ScopedLocalization::kNorth + 10.0, 1e-4);
  EXPECT_NEAR(origin.east, simtest::ScopedLocalization::kEast, 1e-4);
  EXPECT_NEAR(origin.elev, simtest::ScopedLocalization::kElevation + 3.0, 1e-4);
  EXPECT_EQ(dozer->BodyPoint().Northing(), 1001.0) << "the body point itself is kept";

  // While the simulator runs the body point holds, whatever the receiver said.
  dozer->SetSimulatorActive(true);
  origin = Origin();
  EXPECT_NEAR(origin.north, 1001.0, 1e-9);
  dozer->SetSimulatorActive(false);
}

TEST_F(BullDozerBodyAntenna, APhaseCentreWithAnUnsetComponentKeepsTheBodyPoint)
{
  for (int unset = 0; unset < 3; ++unset) {
    SCOPED_TRACE(unset);
    double c[3] = {4.3e6, 6.5e5, 4.6e6};
    c[unset] = GEO_UNSET;
    FeedBody(c[0], c[1], c[2]);
    const geo_nee origin = Origin();
    EXPECT_NEAR(origin.north, 1001.0, 1e-9);
    EXPECT_NEAR(origin.east, 2002.0, 1e-9);
    EXPECT_NEAR(origin.elev, 33.0, 1e-9);
  }
}

// ---- The simulated body on the design ----

TEST(BullDozerAttitude, InTheSimulatorTheBodySitsOnTheDesignBelowTheBodyAntennaPlusATilt)
{
  std::unique_ptr<CXMLMachineFile> file;
  auto dozer = DozerOn(L"Body", file);
  auto design = DesignPlane();
  dozer->SetElevationSurface(design.get(), false);
  dozer->Blade()->ChangeSensorOffset(2.5, -3.0, 0.4);
  CGeoPoint at(1000.0, 2000.0, 33.0);
  dozer->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  dozer->SetSimulatorActive(true);

  // Where the design is asked: the blade's right edge moved by the sensor offsets, in grid.
  CGeoPoint right;
  dozer->Blade()->RightEdge(right, false, false);
  geo_nee expected{};
  right.GetGrid(expected);
  expected.north += -3.0;
  expected.east += 0.4;
  expected.elev += 2.5;
  dozer->Blade()->Trans().Transform(expected);
  CGeoSurfaceIterator iterator;
  iterator.Set(design.get());
  CGeoPoint ask(expected), hit;
  double along = GEO_UNSET, across = GEO_UNSET;
  iterator.Intersection(ask, 0.0, hit, along, across);
  ASSERT_NE(along, GEO_UNSET);
  // Heading north the design rises 3 % along and falls 2 % across.
  EXPECT_NEAR(along, std::atan(kGradeNorth), 1e-3);
  EXPECT_NEAR(across, std::atan(kGradeEast), 1e-3);

  dozer->CalcMainCrossSlope(at);
  double mainRotation = 0.0, crossRotation = 0.0;
  CBullDozer::BodyRotationsFromSlopes(along + 0.05, across + 0.05, mainRotation, crossRotation);
  EXPECT_NEAR(dozer->MainSlope(), mainRotation, 1e-12);
  EXPECT_NEAR(dozer->CrossSlope(), crossRotation, 1e-12);
  const geo_nee origin = Moved(dozer->Body(), geo_nee{0.0, 0.0, 0.0});
  EXPECT_NEAR(origin.north, expected.north, 1e-9);
  EXPECT_NEAR(origin.east, expected.east, 1e-9);
  EXPECT_NEAR(origin.elev, expected.elev, 1e-9);
  dozer->SetSimulatorActive(false);
  dozer->SetElevationSurface(nullptr, false);
}

TEST(BullDozerAttitude, InTheSimulatorABladeReceiverTakesTheDesignHalfABladeBehindTheEdge)
{
  std::unique_ptr<CXMLMachineFile> file;
  auto dozer = DozerOn(L"Implement Middle", file);
  auto design = DesignPlane();
  dozer->SetElevationSurface(design.get(), false);
  CGeoPoint at(1000.0, 2000.0, 33.0);
  dozer->UpdatePosition(at, std::numbers::pi / 2, 0.0, 0.0, 0.0);
  dozer->SetSimulatorActive(true);
  dozer->CalcMainCrossSlope(at);
  // Heading east the design falls 2 % along and rises 3 % to the left: -3 % to the right.
  EXPECT_NEAR(dozer->MainSlope(), std::atan(kGradeEast), 1e-3);
  EXPECT_NEAR(dozer->CrossSlope(), -std::atan(kGradeNorth), 1e-3);
  // No tilt is added and the frame stands at the position given.
  ExpectSameFrame(dozer->Body(), BaseBodyFrame(dozer->MainSlope(), dozer->CrossSlope(), std::numbers::pi / 2, at));
  dozer->SetSimulatorActive(false);
  dozer->SetElevationSurface(nullptr, false);
}

// ---- The control step ----

// Tracks that count the control data sent to them.
class CountingTracks : public C2Track {
public:
  using C2Track::C2Track;
  void SendControlData() override { ++sent; }
  int sent = 0;
};

// A position sensor whose positions are valid or not as the test says.
class ValidityPlaceholder : public CNoPositionSensor {
public:
  bool PositionDataValid(CString&, bool) override { return valid; }
  bool valid = false;
};

class BullDozerControlStep : public testing::Test {
protected:
  BullDozerControlStep()
  {
    dozer = DozerOn(L"Implement Middle", file);
    tracks = std::make_unique<CountingTracks>(*file);
    dozer->SetPropulsionForTest(tracks.get());
    dozer->SetPrimarySensorForTest(&validity);
    design = DesignPlane();
    dozer->SetElevationSurface(design.get(), false);
    CGeoPoint at(1000.0, 2000.0, 33.0);
    dozer->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  }
  ~BullDozerControlStep() override
  {
    dozer->SetElevationSurface(nullptr, false);
    dozer->SetPrimarySensorForTest(dozer->PositionSensor());
    dozer->SetPropulsionForTest(dozer->Tracks());
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<DozerUnderTest> dozer;
  std::unique_ptr<CountingTracks> tracks;
  ValidityPlaceholder validity;
  std::unique_ptr<CGeoSurface> design;
};

TEST_F(BullDozerControlStep, ValidPositionsSendAndInvalidOnesStillSucceedWithoutSending)
{
  validity.valid = true;
  EXPECT_TRUE(dozer->CalcControlData());
  EXPECT_EQ(tracks->sent, 1);
  validity.valid = false;
  EXPECT_TRUE(dozer->CalcControlData());
  EXPECT_EQ(tracks->sent, 1);
}

TEST_F(BullDozerControlStep, WithoutADesignBelowTheBladeNothingIsSentAndTheStepFails)
{
  validity.valid = true;
  dozer->SetElevationSurface(nullptr, false);
  EXPECT_FALSE(dozer->CalcControlData());
  EXPECT_EQ(tracks->sent, 0);
}

TEST_F(BullDozerControlStep, In2DTheBladeAloneAnswersAndNothingIsSentToTheTracks)
{
  validity.valid = true;
  dozer->Set2DMode(true, false);
  dozer->CalcControlData();
  EXPECT_EQ(tracks->sent, 0);
  dozer->Set2DMode(false, true);
}

} // namespace
