// The range pole's measurement and drawing: observations at the tip of the tilted pole (or
// straight below the antenna when the receiver gives no tilt), the tilt limits, the motion
// limits of an augmented receiver, and the upright pole, its antenna and controller box in
// plan view and the cross at the tip in section view, read back from a raster device context.
#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/implement/NavigationDetails.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/tests/smallmachines/RangePoleTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/ViewsTestSupport.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace rangepolemeasuretest {

using namespace rangepoletest;

// Marks a reading that carries no tilt magnitude. It is also the test receiver's starting value,
// so a test that sets angles alone exercises the case without one.
constexpr int kNoMagnitude = CRangePole::kNoTiltMagnitude;

// A receiver whose antenna position and tilt the test sets; observations return the antenna.
class TiltingReceiver : public CGPS {
public:
  TiltingReceiver(CXMLMachineFile& file, HANDLE event) : CGPS(CRangePole::kSensorName, file, event) {}
  double GetELCTiltRotX() const override { return x; }
  double GetELCTiltRotY() const override { return y; }
  double GetELCTiltRotZ() const override { return z; }
  int GetELCTiltMagnitude() const override { return magnitude; }
  // The reading the observation ended with: the current one unless the test sets its own.
  TiltReading ObservationTilt() const override { return measured.value_or(TiltReading{x, y, z, magnitude}); }
  // Reports success with the antenna as it is, whatever the tilt, so a point that differs from it
  // has been moved by the pole.
  bool GetPosition(CGeoPoint& out) override
  {
    out = antenna;
    return true;
  }
  bool MakeObservation(SensorObservation& observation) override
  {
    observation.point = antenna;
    return true;
  }
  bool AllowAutoTopo() override { return true; }
  bool AutoTopoDisabled() override { return false; }
  bool HorzPrecisionWithinTolerance() override { return precise; }
  bool VertPrecisionWithinTolerance() override { return precise; }

  // Leaves the output alone when no heading is set; the false result is what sends the pole to its
  // path for a heading.
  bool GetHeading(double& out) override
  {
    if (heading == kNoValue)
      return false;
    out = heading;
    return true;
  }

  bool CommsConnected() override { return connected; }
  double PosHorzRMS() override { return 0.012; }
  double PosVertRMS() override { return 0.021; }
  bool CheckAcceptablePositionQuality() override { return true; }
  WORD PosFix() override { return 4; }
  int LinkCorrectionAge() override { return 2; }
  // The item's raw status byte and the status derived from it differ: the navigation takes the
  // derived one.
  int GetELCTiltFlags() const override { return 0x86; }
  // Read back as the quality count; 0x86 would show as 134 if the raw byte were passed on instead.
  int GetELCTiltStatus() const override { return 3; }

  bool precise = true;
  bool connected = true;
  double heading = kNoValue;

  // With no angle and no magnitude a fresh receiver reports no tilt, and the pole then measures
  // straight down; tests that never touch these fields count on it.
  double x = kNoValue, y = kNoValue, z = kNoValue;
  int magnitude = kNoMagnitude;
  // Empty means that the observation's tilt follows the four fields above. Once assigned, even
  // with a default reading, it hides them.
  std::optional<TiltReading> measured;
  // Northing, easting and elevation. Several tests write 5000, 3000 and 120 out in their expected
  // values, so a change here has to be made there too.
  CGeoPoint antenna{5000.0, 3000.0, 120.0};
};

// The pole with its receiver replaced by the test's and the site rotation set by the test.
class OpenPole : public CRangePole {
public:
  using CRangePole::CRangePole;
  // Replaces the receiver the pole built from the file. The pole keeps the new one in m_receiver;
  // the caller gets the pointer to set readings and must not delete it.
  TiltingReceiver* UseTiltingReceiver(CXMLMachineFile& file)
  {
    auto* receiver = new TiltingReceiver(file, m_positionEvent);
    // The old receiver is freed before its pointer is overwritten, which would otherwise leak it.
    // UseOnly then gets the new one, since the old address is no longer valid.
    delete m_receiver;
    m_receiver = receiver;
    UseOnly(receiver);
    return receiver;
  }
  CPathCalc& Path() { return m_path; }
  double Heading()
  {
    CSingleLock hold(&m_positionLock, TRUE);
    return m_heading;
  }
  // Sets the stored position directly, under the position lock, so that a test of the topo points
  // needs no position to arrive first.
  void SetLatestPosition(const CGeoPoint& point)
  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_lastPosition = point;
  }
  DWORD& Flags() { return *RenderFlags(); }
  // The pole asks for this through SiteRotation at the time of use, so a test can change it
  // between two observations of the same pole.
  double rotation = kNoValue;

protected:
  double SiteRotation() override { return rotation; }
};

std::unique_ptr<OpenPole> MakeOpenPole(CXMLMachineFile& file)
{
  auto pole = std::make_unique<OpenPole>(kPoleName, file);
  pole->UpdateParametersFromXML(file);
  return pole;
}

double Horizontal(CGeoPoint a, CGeoPoint b)
{
  return std::hypot(a.Northing() - b.Northing(), a.Easting() - b.Easting());
}

} // namespace rangepolemeasuretest

using namespace rangepolemeasuretest;

// Checks how far the tip lies from under the antenna and how far below it, as fractions of the tip
// offset h. At 14.9 degrees sin is about 0.257 and cos about 0.966, so a pole with h = 2 puts the
// tip 0.514 m aside and 1.933 m down.
TEST(RangePoleMeasure, ObservationsFollowTheTiltWithinItsLimits)
{
  constexpr double kDegree = rangepoletest::kDegree;
  const struct {
    const char* what;
    double x, y, z;
    int magnitude;
    // The limits as the cases pin them: an angle of 14.9 degrees is taken and 15 is not, while a
    // magnitude of 15 passes and 91 fails even with the angles at zero.
    bool accepted;
    double horizontal; // of the tip from under the antenna, over the tip offset h
    double drop;       // of the tip below the antenna, over h
  } cases[] = {
      {"no tilt reported: straight down", kNoValue, kNoValue, kNoValue, kNoMagnitude, true, 0.0, 1.0},
      {"one angle missing: straight down", 0.1, kNoValue, 0.0, kNoMagnitude, true, 0.0, 1.0},
      {"zero tilt", 0.0, 0.0, 0.0, 5, true, 0.0, 1.0},
      {"14.9 degrees", 14.9 * kDegree, 0.0, 0.3, kNoMagnitude, true, std::sin(14.9 * kDegree),
       std::cos(14.9 * kDegree)},
      {"14.9 degrees on the other axis, magnitude 15", 0.0, -14.9 * kDegree, 2.0, 15, true,
       std::sin(14.9 * kDegree), std::cos(14.9 * kDegree)},
      {"15 degrees", 15.0 * kDegree, 0.0, 0.0, kNoMagnitude, false, 0.0, 0.0},
      {"magnitude 91", 0.0, 0.0, 0.0, 91, false, 0.0, 0.0},
  };
  PoleFileSpec spec = Receiver(L"GPS");
  XMLRangePoleDimensions dimensions;
  dimensions.Height = 2.0;
  spec.dimensions = dimensions;
  auto file = PoleFile(spec);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pole = MakeOpenPole(*file);
    TiltingReceiver* receiver = pole->UseTiltingReceiver(*file);
    receiver->x = c.x;
    receiver->y = c.y;
    receiver->z = c.z;
    receiver->magnitude = c.magnitude;
    const double h = pole->Implement()->SensorOffsetAbove();
    // With a zero offset the expected distances would all be zero, and a pole that ignored the
    // tilt would pass.
    ASSERT_GT(h, 1.0);
    SensorObservation observation;
    observation.reduceBySensorHeight = true;
    ASSERT_EQ(pole->MakeObservation(observation), c.accepted);
    if (!c.accepted)
      continue;
    // The plan distance alone is compared, so the sign of the angle and the turn z do not matter
    // here; the direction is checked in the test of the site rotation.
    EXPECT_NEAR(Horizontal(observation.point, receiver->antenna), c.horizontal * h, 1e-9);
    EXPECT_NEAR(receiver->antenna.Elevation() - observation.point.Elevation(), c.drop * h, 1e-9);
  }
}

// The receiver resumes positioning on the move before the pole reduces the observed point, and
// its current reading then belongs to the moving epochs: the point goes by the tilt of the
// observation's own epochs.
TEST(RangePoleMeasure, AnObservationGoesByTheTiltItWasMeasuredWith)
{
  constexpr double kDegree = rangepoletest::kDegree;
  // Just inside the 15 degree limit, so that a lean applied at the wrong time moves the tip by
  // about 0.257 h, far more than the tolerance.
  const double a = 14.9 * kDegree;
  const struct {
    const char* what;
    double currentX;                // the receiver's reading once the observation is over
    CGPS::TiltReading measured;     // the reading of the observation's epochs
    double horizontal, drop;        // of the tip, over h
  } cases[] = {
      {"leant while observing, none reported since", kNoValue, {a, 0.0, 0.0, kNoMagnitude}, std::sin(a),
       std::cos(a)},
      {"upright while observing, leant since", a, {}, 0.0, 1.0},
  };
  auto file = PoleFile(Receiver(L"GPS"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pole = MakeOpenPole(*file);
    TiltingReceiver* receiver = pole->UseTiltingReceiver(*file);
    receiver->x = c.currentX;
    // The three angles are set or missing together, because one missing angle already counts as no
    // tilt.
    receiver->y = receiver->z = c.currentX == kNoValue ? kNoValue : 0.0;
    // The second case assigns a default reading, which still fills the optional: ObservationTilt
    // then returns that reading and not the lean the receiver has now.
    receiver->measured = c.measured;
    const double h = pole->Implement()->SensorOffsetAbove();
    SensorObservation observation;
    observation.reduceBySensorHeight = true;
    ASSERT_TRUE(pole->MakeObservation(observation));
    // Taking the current reading instead would exchange the two expected results: straight down
    // for the first case, 0.257 h aside for the second.
    EXPECT_NEAR(Horizontal(observation.point, receiver->antenna), c.horizontal * h, 1e-9);
    EXPECT_NEAR(receiver->antenna.Elevation() - observation.point.Elevation(), c.drop * h, 1e-9);
  }
}

// Keeps one pole through the cases and changes the rotation between observations. The expected
// point comes from CompensatedTip with that rotation, so the test shows that the rotation reaches
// the calculation, not that the formula is right.
TEST(RangePoleMeasure, TheTipTurnsWithTheSiteRotation)
{
  auto file = PoleFile(Receiver(L"GPS"));
  auto pole = MakeOpenPole(*file);
  TiltingReceiver* receiver = pole->UseTiltingReceiver(*file);
  receiver->x = 0.2;
  receiver->y = 0.05;
  receiver->z = 1.0;
  const double h = pole->Implement()->SensorOffsetAbove();
  const struct {
    const char* what;
    // No value and zero are separate inputs: an unset rotation must not be used as an angle.
    double rotation;
  } cases[] = {{"none", kNoValue}, {"zero", 0.0}, {"a quarter turn", 1.5707963267948966}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pole->rotation = c.rotation;
    SensorObservation observation;
    observation.reduceBySensorHeight = true;
    ASSERT_TRUE(pole->MakeObservation(observation));
    const CGeoPoint expected = CRangePole::CompensatedTip(receiver->antenna, 0.2, 0.05, 1.0, h, c.rotation);
    CGeoPoint want = expected;
    EXPECT_NEAR(observation.point.Northing(), want.Northing(), 1e-9);
    EXPECT_NEAR(observation.point.Easting(), want.Easting(), 1e-9);
  }
}

// The navigation is stricter than the observations in one way and looser in another: angles
// without a magnitude are ignored here though an observation uses them, and 20 degrees is followed
// though an observation refuses it.
TEST(RangePoleMeasure, NavigationFollowsTheTiltOnlyWithAReportedMagnitude)
{
  constexpr double kDegree = rangepoletest::kDegree;
  const struct {
    const char* what;
    double x;
    int magnitude;
    bool tilted;
  } cases[] = {
      {"no magnitude: upright", 10.0 * kDegree, kNoMagnitude, false},
      {"magnitude 91: upright", 10.0 * kDegree, 91, false},
      {"magnitude 10", 10.0 * kDegree, 10, true},
      // The navigation has no 15 degree limit.
      {"20 degrees, magnitude 20", 20.0 * kDegree, 20, true},
  };
  auto file = PoleFile(Receiver(L"GPS"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pole = MakeOpenPole(*file);
    TiltingReceiver* receiver = pole->UseTiltingReceiver(*file);
    receiver->x = c.x;
    receiver->y = 0.0;
    receiver->z = 0.4;
    receiver->magnitude = c.magnitude;
    const double h = pole->Implement()->SensorOffsetAbove();
    CGeoPoint ignored;
    pole->CalcSteering(ignored);
    CNavigationDetails details;
    pole->GetNavigationDataFront()->GetNavigationDetails(details);
    // kNoValue is the rotation the pole reports unless a test sets another, so both sides use the
    // same one. The upright tip is the antenna lowered by h.
    CGeoPoint want = c.tilted ? CRangePole::CompensatedTip(receiver->antenna, c.x, 0.0, 0.4, h, kNoValue)
                              : CGeoPoint(receiver->antenna.Northing(), receiver->antenna.Easting(),
                                          receiver->antenna.Elevation() - h);
    EXPECT_NEAR(details.PositionGrid.north, want.Northing(), 1e-9);
    EXPECT_NEAR(details.PositionGrid.east, want.Easting(), 1e-9);
    EXPECT_NEAR(details.PositionGrid.elev, want.Elevation(), 1e-9);
  }
}

// Ten metres north and ten east of the plane's corner the design height is 118 + 0.2 - 0.1 =
// 118.1. Cut/fill is that height minus the tip's, so it is positive when the tip is below the
// design: with h = 2 the tip is at 118 and the result 0.1.
TEST(RangePoleMeasure, CutFillAtTheTipOverAPlane)
{
  // z = 118 + 0.02 (north - 4990) - 0.01 (east - 2990) around the antenna at (5000, 3000, 120).
  CGeoSurface plane(viewstest::PlaneTIN(4990.0, 2990.0, 5010.0, 3010.0, 118.0, 0.02, -0.01), geosurf_TIN);
  auto file = PoleFile(Receiver(L"GPS"));
  auto pole = MakeOpenPole(*file);
  TiltingReceiver* receiver = pole->UseTiltingReceiver(*file);
  // The surface is given to the receiver, not to the pole; the pole's cut/fill has to reach it
  // from there.
  receiver->SetElevationSurface(&plane, false);
  const double h = pole->Implement()->SensorOffsetAbove();
  const double surface = 118.0 + 0.02 * 10.0 - 0.01 * 10.0;
  ASSERT_TRUE(pole->CalcControlData());
  EXPECT_NEAR(pole->LeftCutFill(), surface - (120.0 - h), 1e-6);
  // Compared exactly, since the pole has one tip and both sides must carry the same figure.
  EXPECT_EQ(pole->RightCutFill(), pole->LeftCutFill());
  EXPECT_NEAR(pole->GetNavigationDataFront()->GetSurfaceCutFill(), surface - (120.0 - h), 1e-6);
  EXPECT_NEAR(pole->CalcSurfaceCutFill(), surface - (120.0 - h), 1e-6);

  // Off the plane: no surface, no cut/fill.
  receiver->antenna = CGeoPoint(6000.0, 3000.0, 120.0);
  // North 6000 is far past the plane's edge at 5010. The good result of the first call must be
  // cleared to no value, not left standing.
  EXPECT_FALSE(pole->CalcControlData());
  EXPECT_EQ(pole->LeftCutFill(), kNoValue);
  EXPECT_EQ(pole->RightCutFill(), kNoValue);
  receiver->SetElevationSurface(nullptr, false);
}

TEST(RangePoleMeasure, CutFillOfATiltedPoleIsTakenWhereTheNavigationPutsTheTip)
{
  // z = 118 + 0.02 (north - 4990) - 0.01 (east - 2990) around the antenna at (5000, 3000, 120).
  CGeoSurface plane(viewstest::PlaneTIN(4990.0, 2990.0, 5010.0, 3010.0, 118.0, 0.02, -0.01), geosurf_TIN);
  // The plane's height at a given place, for a tip that no longer lies under the antenna; at
  // (5000, 3000) it gives 118.1.
  const auto design = [](double north, double east) {
    return 118.0 + 0.02 * (north - 4990.0) - 0.01 * (east - 2990.0);
  };
  constexpr double kDegree = rangepoletest::kDegree;
  const struct {
    const char* what;
    double x, y, z;
    int magnitude;
    bool tilted; // the navigation's tip, and so the cut/fill's, follows the tilt
  } cases[] = {
      {"no tilt reported", kNoValue, kNoValue, kNoValue, kNoMagnitude, false},
      {"14.9 degrees about x, magnitude 15", 14.9 * kDegree, 0.0, 0.0, 15, true},
      {"leaning north-east, magnitude 12", 0.12, -0.15, 0.7, 12, true},
      // Beyond the observations' limit the navigation still follows the tilt.
      {"20 degrees, magnitude 20", 20.0 * kDegree, 0.0, 1.0, 20, true},
      {"no magnitude: upright like the navigation", 14.9 * kDegree, 0.0, 0.0, kNoMagnitude, false},
      {"magnitude 91: upright like the navigation", 14.9 * kDegree, 0.0, 0.0, 91, false},
  };
  auto file = PoleFile(Receiver(L"GPS"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pole = MakeOpenPole(*file);
    TiltingReceiver* receiver = pole->UseTiltingReceiver(*file);
    receiver->SetElevationSurface(&plane, false);
    receiver->x = c.x;
    receiver->y = c.y;
    receiver->z = c.z;
    receiver->magnitude = c.magnitude;
    const double h = pole->Implement()->SensorOffsetAbove();
    CGeoPoint tip = c.tilted ? CRangePole::CompensatedTip(receiver->antenna, c.x, c.y, c.z, h, kNoValue)
                             : CGeoPoint(5000.0, 3000.0, 120.0 - h);
    // A lean changes both terms. With h = 2 and 14.9 degrees the tip rises by 2 - 1.933 = 0.067 m,
    // while the plane varies by at most about 0.012 m over the 0.514 m the tip moves aside.
    const double want = design(tip.Northing(), tip.Easting()) - tip.Elevation();
    ASSERT_TRUE(pole->CalcControlData());
    EXPECT_NEAR(pole->LeftCutFill(), want, 1e-6);
    EXPECT_EQ(pole->RightCutFill(), pole->LeftCutFill());
    EXPECT_NEAR(pole->GetNavigationDataFront()->GetSurfaceCutFill(), want, 1e-6);
    EXPECT_NEAR(pole->GetNavigationDataFront()->GetSurfaceElevation(), design(tip.Northing(), tip.Easting()),
                1e-6);

    // The navigation shows the same tip.
    CGeoPoint ignored;
    pole->CalcSteering(ignored);
    CNavigationDetails details;
    pole->GetNavigationDataFront()->GetNavigationDetails(details);
    EXPECT_NEAR(details.PositionGrid.north, tip.Northing(), 1e-9);
    EXPECT_NEAR(details.PositionGrid.east, tip.Easting(), 1e-9);
    EXPECT_NEAR(details.PositionGrid.elev, tip.Elevation(), 1e-9);
    receiver->SetElevationSurface(nullptr, false);
  }
}

// Topo points follow the observations' tilt rules and not the navigation's: 14.9 degrees without a
// magnitude gives a tilted point. An imprecise position gives none even for a pole that reports no
// tilt.
TEST(RangePoleMeasure, TopoPointsAtTheTipWithinTheTiltLimits)
{
  constexpr double kDegree = rangepoletest::kDegree;
  const struct {
    const char* what;
    double x, y, z;
    int magnitude;
    bool precise;
    bool taken;
    bool tilted;
  } cases[] = {
      {"no tilt: straight down", kNoValue, kNoValue, kNoValue, kNoMagnitude, true, true, false},
      {"14.9 degrees, no magnitude: tilted", 14.9 * kDegree, 0.0, 0.2, kNoMagnitude, true, true, true},
      {"15 degrees", 0.0, 15.0 * kDegree, 0.2, kNoMagnitude, true, false, false},
      {"magnitude 91", 0.0, 0.0, 0.0, 91, true, false, false},
      {"imprecise position", kNoValue, kNoValue, kNoValue, kNoMagnitude, false, false, false},
  };
  auto file = PoleFile(Receiver(L"GPS"));
  const CGeoPoint latest(5000.0, 3000.0, 120.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pole = MakeOpenPole(*file);
    TiltingReceiver* receiver = pole->UseTiltingReceiver(*file);
    receiver->x = c.x;
    receiver->y = c.y;
    receiver->z = c.z;
    receiver->magnitude = c.magnitude;
    receiver->precise = c.precise;
    pole->SetLatestPosition(latest);
    const double h = pole->Implement()->SensorOffsetAbove();
    std::vector<CGeoPoint> points;
    ASSERT_EQ(pole->GetTopoPoints(points), c.taken);
    // A refusal must leave the list empty as well as return false.
    ASSERT_EQ(points.size(), c.taken ? 1u : 0u);
    if (!c.taken)
      continue;
    CGeoPoint want = c.tilted ? CRangePole::CompensatedTip(latest, c.x, c.y, c.z, h, kNoValue)
                              : CGeoPoint(5000.0, 3000.0, 120.0 - h);
    EXPECT_NEAR(points[0].Northing(), want.Northing(), 1e-9);
    EXPECT_NEAR(points[0].Easting(), want.Easting(), 1e-9);
    EXPECT_NEAR(points[0].Elevation(), want.Elevation(), 1e-9);
  }
}

// A tilt angle the receiver reports as no number or as infinite (a corrupt level-compass record)
// puts the tip nowhere: observations and topo points at it are refused as those beyond the
// limits, and the navigation and the cut/fill take the pole as upright.
TEST(RangePoleMeasure, ATiltAngleThatIsNoFiniteNumberGivesNoPointAndAnUprightNavigation)
{
  // Ordered comparisons with a NaN are false, so a check written as angle over limit would let it
  // through. It equals nothing either, so it would not be taken for a missing angle.
  const double nan = std::nan("");
  const double inf = INFINITY;
  const struct {
    const char* what;
    // Each angle is spoiled in turn while the others stay small. In the z cases the lean itself is
    // within the limits, but its direction is unknown.
    double x, y, z;
  } cases[] = {
      {"x not a number", nan, 0.0, 0.2},    {"y not a number", 0.0, nan, 0.2},
      {"z not a number", 0.05, 0.0, nan},   {"x infinite", inf, 0.0, 0.2},
      {"y minus infinite", 0.0, -inf, 0.2}, {"z infinite", 0.05, 0.0, inf},
  };
  CGeoSurface plane(viewstest::PlaneTIN(4990.0, 2990.0, 5010.0, 3010.0, 118.0, 0.02, -0.01), geosurf_TIN);
  auto file = PoleFile(Receiver(L"GPS"));
  const CGeoPoint latest(5000.0, 3000.0, 120.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pole = MakeOpenPole(*file);
    TiltingReceiver* receiver = pole->UseTiltingReceiver(*file);
    receiver->SetElevationSurface(&plane, false);
    receiver->x = c.x;
    receiver->y = c.y;
    receiver->z = c.z;
    // A magnitude the pole accepts, so that the refusal and the upright navigation are due to the
    // angle alone.
    receiver->magnitude = 10;
    pole->SetLatestPosition(latest);
    const double h = pole->Implement()->SensorOffsetAbove();

    SensorObservation observation;
    observation.reduceBySensorHeight = true;
    EXPECT_FALSE(pole->MakeObservation(observation));
    std::vector<CGeoPoint> points;
    EXPECT_FALSE(pole->GetTopoPoints(points));
    EXPECT_TRUE(points.empty());

    // This comes to 118.1 - 120 + h, the upright cut/fill: the bad angle must neither turn the
    // result into a NaN nor make the calculation fail.
    const double upright = 118.0 + 0.02 * 10.0 - 0.01 * 10.0 - (120.0 - h);
    ASSERT_TRUE(pole->CalcControlData());
    EXPECT_NEAR(pole->LeftCutFill(), upright, 1e-6);
    CGeoPoint ignored;
    pole->CalcSteering(ignored);
    CNavigationDetails details;
    pole->GetNavigationDataFront()->GetNavigationDetails(details);
    EXPECT_NEAR(details.PositionGrid.north, 5000.0, 1e-9);
    EXPECT_NEAR(details.PositionGrid.east, 3000.0, 1e-9);
    EXPECT_NEAR(details.PositionGrid.elev, 120.0 - h, 1e-9);
    receiver->SetElevationSurface(nullptr, false);
  }
}

TEST(RangePoleMeasure, HeadingFromTheReceiverElseThePath)
{
  auto file = PoleFile(Receiver(L"GPS"));
  const struct {
    const char* what;
    double receiverHeading;
  } cases[] = {{"the receiver's heading", 1.25}, {"none: the path's bearing", kNoValue}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pole = MakeOpenPole(*file);
    TiltingReceiver* receiver = pole->UseTiltingReceiver(*file);
    receiver->heading = c.receiverHeading;
    // The path's bearing differs from the receiver's heading, so the result tells which source was
    // used. It has to be set before CalcHeading, which stores the heading.
    pole->Path().SetBearing(0.75);
    pole->CalcHeading(0.0);
    EXPECT_EQ(pole->Heading(), c.receiverHeading == kNoValue ? 0.75 : c.receiverHeading);
    // The compass heading stays the path's bearing in both cases, also when the receiver gives
    // 1.25.
    EXPECT_EQ(pole->CompassHeading(), 0.75);
  }
}

TEST(RangePoleMeasure, ViewPointsAreTheSensorAndTheReducedTipIsBelowIt)
{
  PoleFileSpec spec = Receiver(L"GPS");
  XMLRangePoleDimensions dimensions;
  dimensions.Height = 1.6;
  spec.dimensions = dimensions;
  auto file = PoleFile(spec);
  auto pole = MakeOpenPole(*file);
  TiltingReceiver* receiver = pole->UseTiltingReceiver(*file);
  // This offset shows up in VerticalOffset alone: the view points and the tip expected below do
  // not include the 0.25.
  receiver->ElevationIterator().SetAdditionalOffset(0.25);
  CGeoPoint plan, profile, section, tip;
  pole->GetViewPoints(plan, profile, section);
  for (CGeoPoint* p : {&plan, &profile, &section}) {
    EXPECT_EQ(p->Northing(), 5000.0);
    EXPECT_EQ(p->Easting(), 3000.0);
    EXPECT_EQ(p->Elevation(), 120.0);
  }
  ASSERT_TRUE(pole->PrimaryPointOfInterest(tip, true));
  EXPECT_EQ(tip.Northing(), 5000.0);
  EXPECT_EQ(tip.Easting(), 3000.0);
  EXPECT_NEAR(tip.Elevation(), 120.0 - pole->Implement()->SensorOffsetAbove(), 1e-12);
  EXPECT_EQ(pole->VerticalOffset(), 0.25);
}

// A lost connection blanks the quality in the text update but not after an observation. The RMS
// values and the acceptable flag come through in each of the three cases.
TEST(RangePoleMeasure, ReceiverQualityGoesToTheNavigationWithTheConnectionTest)
{
  auto file = PoleFile(Receiver(L"GPS"));
  const struct {
    const char* what;
    bool connected;
    bool observation; // by an observation, which tests no connection, else by the text update
    bool quality;     // a quality text and the tilt status as its count
  } cases[] = {
      {"connected, text update", true, false, true},
      {"not connected, text update: no fix", false, false, false},
      {"not connected, observation: the receiver's quality", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pole = MakeOpenPole(*file);
    TiltingReceiver* receiver = pole->UseTiltingReceiver(*file);
    receiver->connected = c.connected;
    if (c.observation) {
      SensorObservation observation;
      observation.reduceBySensorHeight = true;
      ASSERT_TRUE(pole->MakeObservation(observation));
    } else {
      pole->DoMachineTextUpdate(false);
    }
    CNavigationDetails details;
    pole->GetNavigationDataFront()->GetNavigationDetails(details);
    EXPECT_TRUE(details.AcceptablePositionQuality);
    EXPECT_EQ(details.HorizontalRMS, 0.012);
    EXPECT_EQ(details.VerticalRMS, 0.021);
    EXPECT_EQ(details.QualityCount, c.quality ? 3 : 0) << "the tilt status, not the raw status byte";
    EXPECT_EQ(details.QualityText.IsEmpty(), !c.quality);
  }
}

// The receiver is not swapped here, because the tolerance depends on the sensor type written in
// the file.
TEST(RangePoleMeasure, MotionLimitsOfAnAugmentedReceiverAreWider)
{
  const struct {
    const wchar_t* type;
    double tolerance;
  } cases[] = {{L"GPS", 0.6}, {L"pzGPS", 0.6}, {L"HalvexAugmentedGPS", 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.type)));
    auto file = PoleFile(Receiver(c.type));
    auto pole = MakeOpenPole(*file);
    EXPECT_EQ(pole->Path().MinPosTolerance(), c.tolerance);
  }
}

// Window y grows downward, so a pole drawn upward from the tip has its top at tip.y minus its
// length. Short poles are drawn as 0.2 m: at 100 pixels a metre a 0.1 m pole gives 20 pixels
// instead of 10.
TEST(RangePoleDrawing, PlanViewDrawsThePoleUprightAtLeastTwentyCentimetresLong)
{
  // A dark background: the outline is then white, apart from the controller box's grey.
  const COLORREF background = RGB(0, 0, 0);
  const COLORREF line = _complementarycolor(background);
  const struct {
    const char* what;
    double height;
    int pixels; // the drawn pole at 100 pixels a metre, between window points rounded
    double heading;
  } cases[] = {{"a 1.5 m pole", 1.5, 150, 0.0},
               {"a 0.1 m pole drawn 0.2 m", 0.1, 20, 0.0},
               {"0.2 m", 0.2, 20, 0.0},
               {"upright whatever the heading", 1.5, 149, 2.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PoleFileSpec spec = Receiver(L"GPS");
    XMLRangePoleDimensions dimensions;
    dimensions.Height = c.height;
    spec.dimensions = dimensions;
    auto file = PoleFile(spec);
    auto pole = MakeOpenPole(*file);
    pole->Body().Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, c.heading, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    drawtest::Canvas canvas(400, 400, background);
    drawtest::PlanView view = drawtest::PlanViewAt(0.0, 0.0, 100.0, 200, 300);
    POINT tip{};
    // The tip is mapped with the function the drawing is given, so that both round to the same
    // pixel and the checks can count from it.
    drawtest::PlanView::Map(&view, CGeoPoint(0.0, 0.0, -pole->Implement()->SensorOffsetAbove()), &pole->Body(), tip);
    pole->DrawPlanToDC(canvas.Dc(), background, &drawtest::PlanView::Map, &view);

    // Two one-pixel lines from the tip upward, the pole's length on screen.
    for (int dx : {0, -1}) {
      // The lines fill the columns tip.x and tip.x - 1. The highest row checked is one short of
      // the full length, just below the antenna.
      EXPECT_TRUE(canvas.Is(tip.x + dx, tip.y - 1, line));
      EXPECT_TRUE(canvas.Is(tip.x + dx, tip.y - c.pixels + 1, line));
    }
    // A third line would light this column near the tip and at half height alike, so the check
    // fails only when both pixels have the line's colour.
    EXPECT_FALSE(canvas.Is(tip.x + 1, tip.y - c.pixels / 2, line) && canvas.Is(tip.x + 1, tip.y - 1, line));

    // The antenna: a disc of 0.4 m radius on top; the controller box, 0.35 by 0.7 m, beside the
    // pole's middle; both at the pole's own pixels a metre.
    const double perMetre = c.pixels / std::max(c.height, 0.2);
    // Truncated, not rounded: 149 pixels over 1.5 m are 99.3 a metre, giving a radius of 39. The
    // 0.1 m pole is divided by 0.2, the length it is drawn at, and keeps 100 a metre.
    const int r = static_cast<int>(0.4 * perMetre);
    const drawtest::Box antenna = canvas.BoxOf(CRangePole::kAntennaColor);
    ASSERT_FALSE(antenna.Empty());
    // The coloured area is twice as wide as it is high: 2 r across, and r from the pole's top
    // upward. The tolerances allow for the way a curve falls on pixels.
    EXPECT_NEAR(antenna.left, tip.x - r, 1);
    EXPECT_NEAR(antenna.right, tip.x + r, 2);
    EXPECT_NEAR(antenna.top, tip.y - c.pixels - r, 1);
    EXPECT_NEAR(antenna.bottom, tip.y - c.pixels, 2);
    const drawtest::Box box = canvas.BoxOf(CRangePole::kControllerColor);
    ASSERT_FALSE(box.Empty());
    // The grey is the inside of the box's one-pixel outline.
    const int boxWidth = static_cast<int>(0.35 * perMetre);
    // For the turned 1.5 m pole 0.7 * 99.3 / 2 gives 34, so the box reaches 34 pixels above and
    // below row tip.y - 74, and the checks below expect 2 * 34 - 2 = 66 for its grey inside.
    const int boxHalf = static_cast<int>(0.7 * perMetre / 2.0);
    EXPECT_EQ(box.left, tip.x + 3);
    EXPECT_EQ(box.right - box.left, boxWidth - 2);
    EXPECT_EQ(box.top, tip.y - c.pixels / 2 - boxHalf + 1);
    EXPECT_EQ(box.bottom - box.top, 2 * boxHalf - 2);
  }
}

TEST(RangePoleDrawing, PlanViewShapesOutsideTheDrawingAreaAreLeftOut)
{
  const COLORREF background = RGB(255, 255, 255);
  auto file = PoleFile(Receiver(L"GPS"));
  auto pole = MakeOpenPole(*file);
  drawtest::Canvas canvas(400, 400, background);
  // The tip near the top: the antenna disc would cross the top edge, the pole stays inside.
  drawtest::PlanView view = drawtest::PlanViewAt(0.0, 0.0, 100.0, 200, 230);
  pole->DrawPlanToDC(canvas.Dc(), background, &drawtest::PlanView::Map, &view);
  // The disc is dropped whole, not clipped at the edge: not one pixel of its colour may appear.
  EXPECT_TRUE(canvas.BoxOf(CRangePole::kAntennaColor).Empty());
  EXPECT_FALSE(canvas.BoxOf(_complementarycolor(background)).Empty());
}

TEST(RangePoleDrawing, CrossHairsOnlyWhenTheRenderFlagAsks)
{
  const COLORREF background = RGB(0, 0, 0);
  auto file = PoleFile(Receiver(L"GPS"));
  auto pole = MakeOpenPole(*file);
  // The bit is added to the flags the pole already has. The picture is then judged by the
  // antenna's and the controller's own colours, which must both be missing.
  pole->Flags() |= 2;
  drawtest::Canvas canvas(400, 400, background);
  drawtest::PlanView view = drawtest::PlanViewAt(0.0, 0.0, 100.0, 200, 300);
  pole->DrawPlanToDC(canvas.Dc(), background, &drawtest::PlanView::Map, &view);
  EXPECT_TRUE(canvas.BoxOf(CRangePole::kAntennaColor).Empty());
  EXPECT_TRUE(canvas.BoxOf(CRangePole::kControllerColor).Empty());
}

TEST(RangePoleDrawing, SectionViewCrossAtTheTip)
{
  const COLORREF background = RGB(0, 0, 0);
  const COLORREF line = _complementarycolor(background);
  auto file = PoleFile(Receiver(L"GPS"));
  auto pole = MakeOpenPole(*file);
  TiltingReceiver* receiver = pole->UseTiltingReceiver(*file);
  // With the elevation at 0 the northing and easting alone place the cross, and the default
  // transformation leaves them as they are, so the expected pixels can be read off directly.
  receiver->antenna = CGeoPoint(100.0, 150.0, 0.0);
  drawtest::Canvas canvas(300, 300, background);
  CGeo7PTrans identity;
  pole->DrawSectionToDC(canvas.Dc(), background, identity);
  // The tip maps to window (east, north) = (150, 100): two 20-pixel strokes, 2 pixels wide.
  const drawtest::Box cross = canvas.BoxOf(line);
  ASSERT_FALSE(cross.Empty());
  EXPECT_NEAR(cross.left, 140, 1);
  EXPECT_NEAR(cross.right, 160, 1);
  EXPECT_NEAR(cross.top, 90, 1);
  EXPECT_NEAR(cross.bottom, 110, 1);
  EXPECT_TRUE(canvas.Is(150, 100, line));
  // This pixel lies on the diagonal from the centre: it stays dark when the strokes run along the
  // axes and would be lit by a diagonal cross or a filled square.
  EXPECT_FALSE(canvas.Is(143, 93, line));
}

TEST(RangePoleDrawing, SectionViewCrossOfATipFarOffTheViewIsLeftOut)
{
  const COLORREF background = RGB(0, 0, 0);
  const COLORREF line = _complementarycolor(background);
  auto file = PoleFile(Receiver(L"GPS"));
  auto pole = MakeOpenPole(*file);
  TiltingReceiver* receiver = pole->UseTiltingReceiver(*file);
  // A tip beside the view's rows or columns but past the int range of window pixels (as the view
  // maps east and north here), or one with no number: its cross has nothing in the view.
  const double nan = std::nan("");
  const struct {
    const char* what;
    // 1e10 is beyond 2147483647, the largest 32-bit int. Converting such a value or a NaN to int
    // is undefined in C++, so the range has to be tested on the double before the conversion.
    double north, east;
  } cases[] = {{"far to the right", 100.0, 1e10}, {"far to the left", 100.0, -1e10},
               {"far below", 1e10, 150.0},        {"far above", -1e10, 150.0},
               {"no number across", 100.0, nan},  {"no number down", nan, 150.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    receiver->antenna = CGeoPoint(c.north, c.east, 0.0);
    drawtest::Canvas canvas(300, 300, background);
    CGeo7PTrans identity;
    pole->DrawSectionToDC(canvas.Dc(), background, identity);
    EXPECT_TRUE(canvas.BoxOf(line).Empty());
  }
}
