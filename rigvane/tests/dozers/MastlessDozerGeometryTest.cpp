// The mastless dozer's geometry: antenna offsets from slant measurements and from direct offsets
// (with the receiver's antenna height and its front-to-rear vector), the wear offsets and what
// the blade takes of them, the blade angle from the receiver's two attitude reports, the body
// frame from the body antenna, the simulated body on a plane design and the track footprint.
#include "rigvane/tests/dozers/MastlessDozerTestSupport.h"

#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "morvath/StdTransform.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "project/SiteParameters.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "zentha/Ellipsoid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace mastlesstest {
namespace {

geo_nee Moved(CGeo7PTrans trans, geo_nee p)
{
  trans.Transform(p);
  return p;
}

// The attitude reports a receiver hands the dozer: the blade's ("DN") and the body's ("Dn").
struct Attitude {
  float pitch = 0.0f, roll = 0.0f, yaw = 0.0f;
};

void FeedAttitudes(gnsstest::TestGPS& gps, Attitude blade, Attitude body)
{
  gnsstest::SimDozerNav nav;
  nav.Fall = blade.pitch;
  nav.Cross = blade.roll;
  nav.Heading = blade.yaw;
  gps.Feed(gnsstest::DozerNavMessage("DN", nav));
  gnsstest::SimDozerNav bodyNav;
  bodyNav.Fall = body.pitch;
  bodyNav.Cross = body.roll;
  bodyNav.Heading = body.yaw;
  gps.Feed(gnsstest::DozerNavMessage("Dn", bodyNav));
}

// A dozer read from its file without a receiver of its own (antenna height 0), its blade 3.2 m.
std::unique_ptr<MastlessUnderTest> WithoutReceiver(const XMLMastlessDozer& record,
                                                    std::unique_ptr<CXMLMachineFile>& file)
{
  MastlessFileSpec spec;
  spec.record = record;
  file = MastlessFile(spec);
  auto dozer = MakeMastless(*file, false);
  dozer->UseReceiver(nullptr);
  dozer->UpdateParametersFromXML(*file);
  return dozer;
}

// The machine file keeps lengths to the micrometre.
constexpr double kFilePrecision = 1e-6;

} // namespace

// ---- Antenna offsets ----

TEST(MastlessDozerGeometry, SlantHeightsGiveTheBodyAntennaOverTheTracks)
{
  struct Case {
    const char* name;
    double L, R, W;
    double g;       // the height over the base
    double lateral; // Y
  };
  const double width = kBladeWidth;
  const double gDefault = std::sqrt(4.0 - 0.894 * 0.894);
  EXPECT_NEAR(gDefault, 1.7891, 1e-4);
  const Case cases[] = {
      // The record defaults: base 1.788, g about 1.7891, Y = (width - 2) / 2 + 0.894.
      {"defaults", 2.0, 2.0, 2.0, gDefault, (width - 2.0) / 2.0 + 0.894},
      // A right angle at the right end: g is R, the antenna above the right point, Y = 0.
      {"g not below R", 5.0, 4.0, 3.212, 4.0, 0.0},
      // An asymmetric triangle: g is twice its area over the base, Y from the right slant.
      {"asymmetric", 2.2, 1.9, 2.0, 1.8186411694109526, (width - 2.0) / 2.0 + 0.5500402684563765},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XMLMastlessDozer record;
    record.LeftSlantHeight = c.L;
    record.RightSlantHeight = c.R;
    record.TrackToTrack = c.W;
    record.TrackHeightLeft = 0.8;
    record.TrackHeightRight = 0.9;
    record.LeftBladeOffset = 3.8;
    record.RightBladeOffset = 4.2;
    record.RearAhead = -3.0;
    record.RearAbove = 0.2;
    record.RearRight = 0.1;
    std::unique_ptr<CXMLMachineFile> file;
    auto dozer = WithoutReceiver(record, file);
    ASSERT_EQ(dozer->MastlessBlade()->Width(), width);

    const double g = c.g, lateral = c.lateral;
    // The blade reads its offsets back from the machine file, which keeps micrometres.
    auto body = BladeAntenna(*dozer, CMastlessBlade::kBody);
    ASSERT_TRUE(body);
    EXPECT_NEAR(body->Above, g + 0.85 + 0.03, kFilePrecision);
    EXPECT_NEAR(body->Ahead, -4.0, 1e-12);
    EXPECT_NEAR(body->Right, -(lateral + 0.106), kFilePrecision);
    auto rear = BladeAntenna(*dozer, CMastlessBlade::kBodyRear);
    ASSERT_TRUE(rear);
    EXPECT_NEAR(rear->Above, body->Above + 0.2, kFilePrecision);
    EXPECT_NEAR(rear->Ahead, -7.0, 1e-12);
    EXPECT_NEAR(rear->Right, body->Right + 0.1, kFilePrecision);
    // The track edges: -ahead - 0.2 and 1.5 behind it (no propulsion or slope-system record).
    EXPECT_NEAR(dozer->FrontTrackEdge(), 4.0 - 0.2, 1e-12);
    EXPECT_NEAR(dozer->RearTrackEdge(), 4.0 - 0.2 - 1.5, 1e-12);
  }
}

TEST(MastlessDozerGeometry, SlantHeightsThatMakeNoTriangleGiveNoUndefinedOffsets)
{
  // 5 m and 1 m from two points 1.788 m apart: no such point. The height over the base is then
  // taken as 0 instead of giving an undefined antenna height.
  XMLMastlessDozer record;
  record.LeftSlantHeight = 5.0;
  record.RightSlantHeight = 1.0;
  std::unique_ptr<CXMLMachineFile> file;
  auto dozer = WithoutReceiver(record, file);
  auto body = BladeAntenna(*dozer, CMastlessBlade::kBody);
  ASSERT_TRUE(body);
  EXPECT_TRUE(std::isfinite(body->Above));
  EXPECT_TRUE(std::isfinite(body->Right));
  EXPECT_NEAR(body->Above, 0.8 + 0.03, 1e-12);
  EXPECT_NEAR(body->Right, -((kBladeWidth - 2.0) / 2.0 + 1.0 + 0.106), 1e-12);
}

TEST(MastlessDozerGeometry, DirectOffsetsGoToTheBladeAndTheFrontToRearVectorToTheReceiver)
{
  MastlessFileSpec spec;
  spec.record->MeasureSlant = false;
  auto file = MastlessFile(spec);
  auto dozer = MakeMastless(*file, false);
  auto* gps = ConnectedReceiver(*file);
  dozer->UseReceiver(gps);
  dozer->UpdateParametersFromXML(*file);
  ASSERT_NE(gps->PrimaryAntenna(), nullptr);
  const double h0 = gps->PrimaryAntenna()->VOffset();

  auto body = BladeAntenna(*dozer, CMastlessBlade::kBody);
  auto rear = BladeAntenna(*dozer, CMastlessBlade::kBodyRear);
  ASSERT_TRUE(body && rear);
  EXPECT_NEAR(body->Above, 2.03 + h0, 1e-12);
  EXPECT_NEAR(body->Ahead, 2.0, 1e-12);
  EXPECT_NEAR(body->Right, 0.894, 1e-12);
  EXPECT_NEAR(rear->Above, 2.03 + h0, 1e-12);
  EXPECT_NEAR(rear->Ahead, -1.0, 1e-12);
  EXPECT_NEAR(rear->Right, 0.894, 1e-12);
  const geo_vector vector = gps->DualAntennaVector();
  EXPECT_EQ(vector.x, 0.0);
  EXPECT_EQ(vector.y, -3.0);
  EXPECT_EQ(vector.z, 0.0);
  // The front antenna's ahead value sets the track edges.
  EXPECT_NEAR(dozer->FrontTrackEdge(), -2.0 - 0.2, 1e-12);
  gps->ForceState(COMMS_DISCONNECTED);
}

TEST(MastlessDozerGeometry, TheTrackEdgesFollowTheSlopeSystemAndPropulsionRecords)
{
  MastlessFileSpec spec;
  spec.record->MeasureSlant = false;
  auto file = MastlessFile(spec);
  XMLRazoriv slopeSystem;
  slopeSystem.IMUTrackDistance = 0.35;
  file->CreateRecord(slopeSystem);
  XMLPropulsion propulsion;
  propulsion.TrackLength = 2.6;
  file->CreateRecord(propulsion);
  auto dozer = MakeMastless(*file);
  EXPECT_NEAR(dozer->FrontTrackEdge(), -2.0 - 0.35, 1e-12);
  EXPECT_NEAR(dozer->RearTrackEdge(), -2.0 - 0.35 - 2.6, 1e-12);
}

// ---- Wear offsets ----

TEST(MastlessDozerGeometry, EachEndsWearOffsetsComeFromItsSlantLessItsActualValue)
{
  struct Case {
    const char* name;
    CMastlessDozer::BladeWear wear;
    double n, z;
  };
  const double r = std::sqrt(0.5);
  const Case cases[] = {
      {"45 degrees", {0.28, 0.30, 0.1, 0.1, false}, 0.02 * r, 0.02 * r},
      {"straight behind", {0.25, 0.30, 1.0, 0.0, false}, 0.05, 0.0},
      {"grown", {0.32, 0.30, 0.1, 0.1, false}, -0.02 * r, -0.02 * r},
      {"slant unset", {0.28, kUnset, 0.1, 0.1, true}, 0.0, 0.0},
      {"actual unset", {kUnset, 0.30, 0.1, 0.1, false}, 0.0, 0.0},
      {"nothing measured", {}, 0.0, 0.0},
      {"no direction measured", {0.28, 0.30, 0.0, 0.0, false}, 0.0, 0.0},
      {"straight down", {0.28, 0.30, 0.0, 0.1, false}, 0.0, 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double n = 9.0, z = 9.0;
    CMastlessDozer::EndWearOffsets(c.wear, n, z);
    EXPECT_NEAR(n, c.n, 1e-12);
    EXPECT_NEAR(z, c.z, 1e-12);
  }
}

TEST(MastlessDozerGeometry, TheBladeTakesTheWearOffsetsOfBothEndsOnLoading)
{
  XMLMastlessDozer record;
  record.LeftBladeWearActual = 0.28;
  record.LeftBladeWearSlant = 0.30;
  record.LeftBladeWearAbove = 0.1;
  record.LeftBladeWearBehind = 0.1;
  record.RightBladeWearActual = 0.25;
  record.RightBladeWearSlant = 0.30;
  record.RightBladeWearAbove = 1.0;
  record.RightBladeWearBehind = 0.0;
  std::unique_ptr<CXMLMachineFile> file;
  auto dozer = WithoutReceiver(record, file);
  const double r = std::sqrt(0.5);
  EXPECT_NEAR(dozer->Wear().leftN, 0.02 * r, 1e-12);
  EXPECT_NEAR(dozer->Wear().leftZ, 0.02 * r, 1e-12);
  EXPECT_NEAR(dozer->Wear().rightN, 0.05, 1e-12);
  EXPECT_NEAR(dozer->Wear().rightZ, 0.0, 1e-12);
  // The blade keeps the vertical values and the horizontal ones negated.
  CDozerBlade* blade = dozer->Blade();
  EXPECT_NEAR(blade->BladeWearLeftZ(), 0.02 * r, 1e-12);
  EXPECT_NEAR(blade->BladeWearLeftN(), -0.02 * r, 1e-12);
  EXPECT_NEAR(blade->BladeWearRightZ(), 0.0, 1e-12);
  EXPECT_NEAR(blade->BladeWearRightN(), -0.05, 1e-12);

  // Left wear with its Slant unset: nothing at the left end, whatever its other values.
  record.LeftBladeWearSlant = kUnset;
  auto other = WithoutReceiver(record, file);
  EXPECT_EQ(other->Wear().leftN, 0.0);
  EXPECT_EQ(other->Wear().leftZ, 0.0);
  EXPECT_EQ(other->Blade()->BladeWearLeftZ(), 0.0);
  EXPECT_NEAR(other->Wear().rightN, 0.05, 1e-12);
}

// ---- Blade angle ----

TEST(MastlessDozerGeometry, WithoutAReceiverTheBladeAngleIsUnset)
{
  auto file = MastlessFile({});
  auto dozer = MakeMastless(*file);
  dozer->UseReceiver(nullptr);
  EXPECT_EQ(dozer->CalculateBladeAngle(0.3), kUnset);
}

TEST(MastlessDozerGeometry, TheBladeAngleIsTheBladesYawAgainstTheBody)
{
  struct Case {
    const char* name;
    Attitude blade, body;
    double angle;
  };
  const Case cases[] = {
      {"level and equal", {}, {}, 0.0},
      {"equal, tilted and turned", {0.05f, -0.08f, 1.2f}, {0.05f, -0.08f, 1.2f}, 0.0},
      {"yawed against a level body", {0.0f, 0.0f, 0.1f}, {}, 0.1},
      {"both turned", {0.0f, 0.0f, 0.4f}, {0.0f, 0.0f, 0.7f}, -0.3},
  };
  auto file = MastlessFile({});
  auto dozer = MakeMastless(*file, false);
  auto* gps = ConnectedReceiver(*file);
  dozer->UseReceiver(gps);
  dozer->UpdateParametersFromXML(*file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FeedAttitudes(*gps, c.blade, c.body);
    EXPECT_NEAR(dozer->CalculateBladeAngle(0.0), c.angle, 1e-6);
  }
  // The yaw of the first attitude taken in the frame of the second (not the plain yaw
  // difference) once the body is tilted.
  const Attitude blade{0.0f, 0.0f, 0.3f}, body{0.0f, 0.4f, 0.0f};
  FeedAttitudes(*gps, blade, body);
  const double expected = std::asin(std::cos(0.4) * std::sin(0.3));
  EXPECT_NEAR(dozer->CalculateBladeAngle(0.0), expected, 1e-6);
  EXPECT_GT(std::fabs(expected - 0.3), 1e-3);
  gps->ForceState(COMMS_DISCONNECTED);
}

// ---- Body frame ----

class MastlessBodyFrame : public testing::Test {
protected:
  MastlessBodyFrame() : localization(simtest::ScopedLocalization::Calibrated)
  {
    file = MastlessFile({});
    dozer = MakeMastless(*file, false);
    gps = ConnectedReceiver(*file);
    dozer->UseReceiver(gps);
    dozer->UpdateParametersFromXML(*file);
    dozer->BodyPoint().SetGrid(1001.0, 2002.0, 33.0);
  }
  ~MastlessBodyFrame() override { gps->ForceState(COMMS_DISCONNECTED); }

  void FeedBodyAntenna(double x, double y, double z)
  {
    gnsstest::SimDozerNav body;
    body.X = x;
    body.Y = y;
    body.Z = z;
    gps->Feed(gnsstest::DozerNavMessage("Dn", body));
  }
  geo_nee Origin()
  {
    CGeoPoint ignored(5.0, 6.0, 7.0);
    dozer->UpdateBodyTrans(ignored);
    return Moved(dozer->Body(), geo_nee{0.0, 0.0, 0.0});
  }

  simtest::ScopedLocalization localization;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<MastlessUnderTest> dozer;
  gnsstest::TestGPS* gps = nullptr;
};

TEST_F(MastlessBodyFrame, TheBodyFrameStandsAtTheBodyAntennaWithTheSlopesAsRotations)
{
  dozer->MainSlope() = 0.08;
  dozer->CrossSlope() = -0.05;
  dozer->Heading() = 0.4;
  // Before any body record the phase centre is unset: the frame stands at the body point.
  geo_nee origin = Origin();
  EXPECT_NEAR(origin.north, 1001.0, 1e-9);
  EXPECT_NEAR(origin.east, 2002.0, 1e-9);
  EXPECT_NEAR(origin.elev, 33.0, 1e-9);
  double mainRotation = 0.0, crossRotation = 0.0;
  CBullDozer::BodyRotationsFromSlopes(0.08, -0.05, mainRotation, crossRotation);
  EXPECT_DOUBLE_EQ(dozer->MainSlope(), mainRotation);
  EXPECT_DOUBLE_EQ(dozer->CrossSlope(), crossRotation);
  CGeo7PTrans expected;
  expected.Set(geo_nee{0.0, 0.0, 0.0}, -mainRotation, crossRotation, 0.4, 2002.0, 1001.0, 33.0, 1.0, 0.0, 0.0);
  const geo_nee probe{3.0, -1.0, 2.0};
  const geo_nee a = Moved(dozer->Body(), probe), b = Moved(expected, probe);
  EXPECT_NEAR(a.north, b.north, 1e-9);
  EXPECT_NEAR(a.east, b.east, 1e-9);
  EXPECT_NEAR(a.elev, b.elev, 1e-9);

  // The receiver's body phase centre 10 m north and 3 m up of the calibration point.
  CGeoPoint target;
  target.SetTransformation(localization.Transform());
  target.SetGrid(simtest::ScopedLocalization::kNorth + 10.0, simtest::ScopedLocalization::kEast,
                 simtest::ScopedLocalization::kElevation + 3.0);
  geo_llh llh = target.WGS84();
  geo_vector xyz{};
  ASSERT_TRUE(_llh2xyz(&llh, &xyz));
  FeedBodyAntenna(xyz.x, xyz.y, xyz.z);
  origin = Origin();
  EXPECT_NEAR(origin.north, simtest::ScopedLocalization::kNorth + 10.0, 1e-4);
  EXPECT_NEAR(origin.east, simtest::ScopedLocalization::kEast, 1e-4);
  EXPECT_NEAR(origin.elev, simtest::ScopedLocalization::kElevation + 3.0, 1e-4);

  // While the simulator runs the body point holds, whatever the receiver said.
  dozer->SetSimulatorActive(true);
  origin = Origin();
  EXPECT_NEAR(origin.north, 1001.0, 1e-9);
  dozer->SetSimulatorActive(false);
}

// ---- The simulated body on the design ----

namespace {

// A plane through (1000, 2000, 30) rising 3 % northwards and falling 2 % eastwards.
std::unique_ptr<CGeoSurface> PlaneDesign()
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 900.0, 1900.0, 1100.0, 2100.0,
                            [](double north, double east) { return 30.0 + 0.03 * (north - 1000.0) - 0.02 * (east - 2000.0); });
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

// A receiver that keeps the simulator height offset it is told.
class HeightRecordingGPS : public gnsstest::TestGPS {
public:
  using gnsstest::TestGPS::TestGPS;
  void SetSimulatorHeightOffset(double offset) override { heightOffset = offset; }
  double heightOffset = 99.0;
};

} // namespace

TEST(MastlessDozerGeometry, InTheSimulatorTheBodySitsOnTheDesignBelowTheBodyAntennaWithoutATilt)
{
  auto file = MastlessFile({});
  auto dozer = MakeMastless(*file, false);
  auto* gps = new HeightRecordingGPS(L"Body", *file, nullptr);
  dozer->UseReceiver(gps);
  dozer->UpdateParametersFromXML(*file);
  auto design = PlaneDesign();
  dozer->SetElevationSurface(design.get(), false);
  CGeoPoint at(1000.0, 2000.0, 33.0);
  dozer->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  dozer->KeyPressed('q');
  dozer->KeyPressed('q');
  dozer->SetSimulatorActive(true);

  // Where the design is asked: the blade's right edge moved by the antenna offsets and raised by
  // the simulator height offset, in grid.
  CGeoPoint right;
  dozer->Blade()->RightEdge(right, false, false);
  geo_nee expected{};
  right.GetGrid(expected);
  expected.north += dozer->Blade()->SensorOffsetAhead();
  expected.east += dozer->Blade()->SensorOffsetRight();
  expected.elev += dozer->Blade()->SensorOffsetAbove() + 0.1;
  dozer->Blade()->Trans().Transform(expected);
  CGeoSurfaceIterator iterator;
  iterator.Set(design.get());
  CGeoPoint ask(expected), hit;
  double along = GEO_UNSET, across = GEO_UNSET;
  iterator.Intersection(ask, 0.0, hit, along, across);
  ASSERT_NE(along, GEO_UNSET);
  EXPECT_NEAR(along, std::atan(0.03), 1e-3);
  EXPECT_NEAR(across, std::atan(-0.02), 1e-3);

  dozer->CalcMainCrossSlope(at);
  double mainRotation = 0.0, crossRotation = 0.0;
  CBullDozer::BodyRotationsFromSlopes(along, across, mainRotation, crossRotation);
  EXPECT_NEAR(dozer->MainSlope(), mainRotation, 1e-12);
  EXPECT_NEAR(dozer->CrossSlope(), crossRotation, 1e-12);
  const geo_nee origin = Moved(dozer->Body(), geo_nee{0.0, 0.0, 0.0});
  EXPECT_NEAR(origin.north, expected.north, 1e-9);
  EXPECT_NEAR(origin.east, expected.east, 1e-9);
  EXPECT_NEAR(origin.elev, expected.elev, 1e-9);
  EXPECT_NEAR(gps->heightOffset, -0.1, 1e-12);

  // Out of the simulator, a position that is not the origin leaves the body to the base steps.
  dozer->SetSimulatorActive(false);
  gps->heightOffset = 99.0;
  CGeoPoint elsewhere(1010.0, 2000.0, 33.0);
  dozer->CalcMainCrossSlope(elsewhere);
  EXPECT_EQ(gps->heightOffset, 99.0);
  dozer->SetElevationSurface(nullptr, false);
}

// ---- Track footprint ----

TEST(MastlessDozerGeometry, TheTrackFootprintsCornersLieHalfTheTrackGaugeOutBelowTheAntenna)
{
  XMLMastlessDozer record;
  record.MeasureSlant = false;
  record.TrackToTrack = 2.0;
  std::unique_ptr<CXMLMachineFile> file;
  auto dozer = WithoutReceiver(record, file);
  const double below = -dozer->Blade()->SensorOffsetAbove();
  struct Case {
    const char* name;
    bool (CMastlessDozer::*corner)(CGeoPoint&, bool);
    double north, east;
  };
  const double front = dozer->FrontTrackEdge(), rear = dozer->RearTrackEdge();
  const Case cases[] = {
      {"front left", &CMastlessDozer::AsBuiltFrontEdgeLeft, front, -1.0},
      {"front right", &CMastlessDozer::AsBuiltFrontEdgeRight, front, 1.0},
      {"rear left", &CMastlessDozer::AsBuiltRearEdgeLeft, rear, -1.0},
      {"rear right", &CMastlessDozer::AsBuiltRearEdgeRight, rear, 1.0},
  };
  EXPECT_NEAR(front, -2.2, 1e-12);
  EXPECT_NEAR(rear, -3.7, 1e-12);
  dozer->Body().Set(geo_nee{0.0, 0.0, 0.0}, -0.02, 0.01, 0.6, 500.0, 800.0, 20.0, 1.0, 0.0, 0.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGeoPoint local, grid;
    EXPECT_TRUE((dozer.get()->*c.corner)(local, false));
    EXPECT_NEAR(local.Northing(), c.north, 1e-12);
    EXPECT_NEAR(local.Easting(), c.east, 1e-12);
    EXPECT_NEAR(local.Elevation(), below, 1e-12);
    EXPECT_TRUE((dozer.get()->*c.corner)(grid, true));
    const geo_nee expected = Moved(dozer->Body(), geo_nee{c.north, c.east, below});
    EXPECT_NEAR(grid.Northing(), expected.north, 1e-9);
    EXPECT_NEAR(grid.Easting(), expected.east, 1e-9);
    EXPECT_NEAR(grid.Elevation(), expected.elev, 1e-9);
  }
}

} // namespace mastlesstest
