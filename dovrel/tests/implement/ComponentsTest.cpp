// The component chains and orientation sources: a body posed from its sensor, a boom posed on
// its pivot, relative boom angles, the estimator's pitch from an antenna's height, the floating
// component's benchmark, the design-surface fallback, the slope simulator and the adapter.
#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/OrientationSensor.h"
#include "dovrel/implement/SlopeSimulator.h"
#include "dovrel/tests/support/implement/FixedPositionSensor.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemrin/machinefile/XMLBoomRecords.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace implementtest;

namespace {

// A source with the slopes the test gives, absolute or relative to its carrier; a slope it does
// not have answers false.
class GivenOrientation : public OrientationSensor {
public:
  GivenOrientation(bool relative, bool hasMain, double main, bool hasCross, double cross)
      : m_relative(relative), m_hasMain(hasMain), m_main(main), m_hasCross(hasCross), m_cross(cross)
  {
  }
  // Decides how a boom combines the slopes: relative ones are added to the carrier's, absolute
  // ones replace it.
  bool AnglesAreRelative() override { return m_relative; }
  bool Online() override { return true; }

protected:
  // The && stops before the assignment when the slope is missing, so the caller's variable keeps
  // its value; otherwise the comma expression stores the slope and yields true, even for a slope
  // of 0.
  bool GetSensorMainSlope(double& slope) override { return m_hasMain && (slope = m_main, true); }
  bool GetSensorCrossSlope(double& slope) override { return m_hasCross && (slope = m_cross, true); }

private:
  bool m_relative, m_hasMain;
  double m_main;
  bool m_hasCross;
  double m_cross;
};

// Test locals are given the address of sensor_ and are gone before the fixture's members, so the
// sensor outlives the components that point to it.
class Components : public ::testing::Test {
protected:
  std::unique_ptr<CXMLMachineFile> file_ = EmptyMachineFile();
  XMLTrencher record_;
  FixedPositionSensor sensor_;
};

} // namespace

TEST(PointNames, TheFiveNamesComeInTheirOrder)
{
  const POI_Names& names = POIs();
  EXPECT_EQ(names.BodyPivot, L"BODY_PIVOT");
  EXPECT_EQ(names.BoomPivot, L"BOOM_PIVOT");
  EXPECT_EQ(names.MainAntenna, L"MAIN_ANTENNA");
  EXPECT_EQ(names.AuxAntenna, L"AUX_ANTENNA");
  EXPECT_EQ(names.ImplementAttachPoint, L"IMPLEMENT_ATTACH_POINT");
  EXPECT_EQ(&names, &POIs());
}

TEST_F(Components, ABoomAtASlopeHangsItsAttachPointBehindAndBelowItsPivot)
{
  for (double length : {2.0, 3.5})
    for (double slope : {-0.4, 0.0, 0.3}) {
      auto* body = new BodyComponent(record_, &sensor_, new GivenOrientation(false, true, 0, true, 0));
      Boom boom(length, body);
      boom.SetBoomOrientationSensor(new GivenOrientation(false, true, slope, true, 0));
      boom.UpdateParametersFromXML(*file_);
      // Set again after the read, so that the expected values rest on this length whatever the
      // file gave.
      boom.SetLength(length);
      CGeoPoint pivot(100, 200, 10);
      boom.PropogatePose(pivot, 0.0, POIs().BodyPivot);
      CGeoPoint attach;
      ASSERT_TRUE(boom.GetPOI(attach, POIs().ImplementAttachPoint, ImplementComponent::FRAME_GRID));
      // A positive slope lowers the attach point, which lies south of the pivot at heading 0. For
      // length 2 and slope 0.3 it is at northing 100 - 1.911 = 98.089 and elevation 10 - 0.591 =
      // 9.409.
      EXPECT_NEAR(attach.Northing(), 100 - length * std::cos(slope), kTight) << length << " " << slope;
      EXPECT_NEAR(attach.Easting(), 200, kTight);
      EXPECT_NEAR(attach.Elevation(), 10 - length * std::sin(slope), kTight);
      EXPECT_NEAR(boom.PlanLength(), length * std::cos(slope), kTight);
      // In the body's frame the attach point is where the boom puts it.
      CGeoPoint inBody;
      ASSERT_TRUE(boom.GetPOI(inBody, POIs().ImplementAttachPoint, ImplementComponent::FRAME_ATTACHED));
      EXPECT_NEAR(inBody.Northing(), -length * std::cos(slope), kTight);
      // The components do not own their sources, so the test frees them, fetching the body's
      // source before the body itself goes.
      delete body->GetBodyOrientation();
      delete boom.GetBoomOrientation();
      delete body;
    }
}

TEST_F(Components, RelativeBoomAnglesAddToTheCarrier)
{
  GivenOrientation* bodySource = new GivenOrientation(false, true, 0.1, true, 0.0);
  BodyComponent body(record_, &sensor_, bodySource);
  Boom boom(2.0, &body);
  boom.SetBoomOrientationSensor(new GivenOrientation(true, true, 0.2, true, 0.05));
  double main = 0, cross = 0;
  ASSERT_TRUE(boom.GetMainSlope(main));
  // The carrier's 0.1 and the boom's own 0.2 add up to 0.3; the cross slope is 0.0 + 0.05 in the
  // same way.
  EXPECT_NEAR(main, 0.3, kTight);
  ASSERT_TRUE(boom.GetCrossSlope(cross));
  EXPECT_NEAR(cross, 0.05, kTight);
  // Absolute angles stand alone; without a boom source the carrier's slope stands.
  boom.SetBoomOrientationSensor(new GivenOrientation(false, true, 0.2, true, 0.0));
  ASSERT_TRUE(boom.GetMainSlope(main));
  EXPECT_NEAR(main, 0.2, kTight);
  boom.SetBoomOrientationSensor(nullptr);
  ASSERT_TRUE(boom.GetMainSlope(main));
  EXPECT_NEAR(main, 0.1, kTight);
  delete bodySource;
}

TEST_F(Components, ABoomWithoutCarrierDoesNothingAndHasNoAttachedFrame)
{
  Boom boom(2.0, nullptr);
  CGeoPoint at(1, 2, 3);
  boom.PropogatePose(at, 0.0, POIs().BodyPivot);
  EXPECT_TRUE(boom.Trans().IsNullTransform());
  CGeoPoint p(7, 7, 7);
  EXPECT_FALSE(boom.GetPOI(p, POIs().ImplementAttachPoint, ImplementComponent::FRAME_ATTACHED));
  // A failed lookup leaves the caller's point alone, which the recognisable 7 shows.
  EXPECT_EQ(p.Northing(), 7);
  double slope = 0;
  EXPECT_FALSE(boom.GetMainSlope(slope));
  EXPECT_EQ(Boom::CreateInstance(record_, nullptr, nullptr), nullptr);
}

TEST_F(Components, ABodyWithoutTheNamedPointKeepsItsPose)
{
  BodyComponent body(record_, &sensor_, nullptr);
  body.UpdateParametersFromXML(*file_); // no position-sensor record: no main antenna point
  CGeoPoint at(10, 10, 10);
  Design design(0, 0, 20, 20, Plane{0, 0, 0});
  // With no orientation source the body takes its slopes from the design under the sensor, so
  // surface and position are both put in place before the first pose.
  sensor_.Iterator().Set(design.Surface());
  sensor_.SetPosition(at);
  body.PropogatePose(at, 0.0, POIs().BodyPivot);
  CGeoPoint before;
  ASSERT_TRUE(body.GetPOI(before, POIs().BodyPivot, ImplementComponent::FRAME_GRID));
  CGeoPoint elsewhere(50, 50, 50);
  // Posing by a point the body does not have must be ignored as a whole, although both place and
  // heading differ from the first pose.
  body.PropogatePose(elsewhere, 1.0, POIs().MainAntenna);
  CGeoPoint after;
  ASSERT_TRUE(body.GetPOI(after, POIs().BodyPivot, ImplementComponent::FRAME_GRID));
  EXPECT_EQ(after.Northing(), before.Northing());
  EXPECT_EQ(after.Elevation(), before.Elevation());
}

TEST_F(Components, ABodyWithoutOrientationTakesItsSlopesFromTheDesignBelowItsSensor)
{
  Design design(0, 0, 20, 20, Plane{5, 0.1, 0.05});
  sensor_.Iterator().Set(design.Surface());
  CGeoPoint at(10, 10, 7);
  sensor_.SetPosition(at);
  BodyComponent body(record_, &sensor_, nullptr);
  double main = 0, cross = 0;
  ASSERT_TRUE(body.GetMainSlope(main));
  ASSERT_TRUE(body.GetCrossSlope(cross));
  // The plane's grades become angles: a rise of 0.1 per metre gives atan(0.1), about 0.0997,
  // rather than 0.1 itself.
  EXPECT_NEAR(main, std::atan(0.1), kTight);
  EXPECT_NEAR(cross, std::atan(0.05), kTight);
  // Without a position there is no place to look up on the surface, so the slope cannot be found
  // even though the design is still set.
  sensor_.ClearPosition();
  EXPECT_FALSE(body.GetMainSlope(main));
}

TEST_F(Components, TheSurfaceFillsOnlyTheSlopeASourceDoesNotDeliver)
{
  Design design(0, 0, 20, 20, Plane{5, 0.1, 0.05});
  sensor_.Iterator().Set(design.Surface());
  CGeoPoint at(10, 10, 7);
  sensor_.SetPosition(at);
  GivenOrientation mainOnly(false, true, 0.3, false, 0.0);
  double main = 0, cross = 0;
  ASSERT_TRUE(GetOrientationOrSurfaceSlopes(&mainOnly, &sensor_, 0.0, main, cross));
  EXPECT_EQ(main, 0.3);
  EXPECT_NEAR(cross, std::atan(0.05), kTight);
  // The source lacks a cross slope, and without a sensor there is no surface to fill it from, so
  // the call fails. When the source delivers both slopes, as below, the null sensor does not
  // matter.
  EXPECT_FALSE(GetOrientationOrSurfaceSlopes(&mainOnly, nullptr, 0.0, main, cross));
  GivenOrientation both(false, true, 0.3, true, 0.2);
  EXPECT_TRUE(GetOrientationOrSurfaceSlopes(&both, nullptr, 0.0, main, cross));
  EXPECT_EQ(cross, 0.2);
}

TEST_F(Components, TheEstimatorTakesTheBoomPitchFromTheAntennaHeight)
{
  OrientationEstimator estimator(&sensor_);
  estimator.SetFixedGeometry(geo_vector{0.7, 2.0, 0.0}, 0.0); // 2 m level arm; the sideways part is dropped
  double main = 0;
  EXPECT_FALSE(estimator.GetMainSlope(main)); // no benchmark yet
  estimator.SetBenchmark(100.0);
  EXPECT_TRUE(estimator.Online());
  const struct {
    double elevation, slope;
  } cases[] = {{101.0, kPi / 6}, {100.0, 0.0}, {99.0, -kPi / 6}, {103.5, kPi / 2}, {96.0, -kPi / 2}};
  // The pitch is the arcsine of the antenna's rise above the benchmark over the 2 m arm: 101 gives
  // asin(1 / 2) = pi/6. At 103.5 the ratio would be 1.75, beyond the arcsine's range, so it is
  // held at 1 and gives pi/2; 96 is held at -1 likewise.
  for (const auto& c : cases) {
    sensor_.SetPosition(CGeoPoint(0, 0, c.elevation));
    ASSERT_TRUE(estimator.GetMainSlope(main)) << c.elevation;
    EXPECT_NEAR(main, c.slope, kTight) << c.elevation;
  }
  // The benchmark is still set here, so the refusal comes from the sensor; the next step reverses
  // the two.
  sensor_.SetValid(false);
  EXPECT_FALSE(estimator.GetMainSlope(main));
  sensor_.SetValid(true);
  estimator.SetBenchmark(kUnset);
  EXPECT_FALSE(estimator.Online());
  EXPECT_FALSE(estimator.GetMainSlope(main));
  estimator.EnterSimulationMode(true);
  EXPECT_FALSE(estimator.SimulationActive());
  // An arm that points backwards from a boom at 0.1 at its zero: the antenna 1 m higher turns
  // the boom down, by the other-side solution of the arm's angle.
  estimator.SetFixedGeometry(geo_vector{0.0, -2.0, 0.0}, 0.1);
  estimator.SetBenchmark(100.0);
  sensor_.SetPosition(CGeoPoint(0, 0, 101.0));
  ASSERT_TRUE(estimator.GetMainSlope(main));
  // The 1 m rise over the 2 m arm gives 0.5, less sin(0.1) = 0.0998 for the boom's angle at its
  // zero: -asin(0.4002), about -0.412.
  EXPECT_NEAR(main, -std::asin(0.5 - std::sin(0.1)), kTight);
}

TEST_F(Components, AFloatingBoomOnABodyTakesItsBenchmarkFromTheAuxiliaryAntenna)
{
  // These offsets give the boom its main antenna point; the bare record further down leaves them
  // unset.
  record_.MainOffsetAbove = 0.5;
  record_.MainOffsetRight = 0.0;
  BodyComponent body(record_, &sensor_, new GivenOrientation(false, true, 0.0, true, 0.0));
  FloatingComponent floating(record_, &sensor_, &body);
  floating.UpdateParametersFromXML(*file_);
  // On a carrier the boom gets its benchmark through the pose, so none has to be given from
  // outside; the boom without a carrier at the end does need one.
  EXPECT_FALSE(floating.Estimator().NeedsBenchmark());
  CGeoPoint aux(50, 50, 20);
  floating.PropogatePose(aux, 0.0, POIs().AuxAntenna);
  EXPECT_TRUE(floating.Estimator().Online());
  // Without its main antenna point the benchmark is the no-value marker: offline.
  XMLTrencher bare;
  FloatingComponent bareFloating(bare, &sensor_, &body);
  bareFloating.PropogatePose(aux, 0.0, POIs().AuxAntenna);
  EXPECT_FALSE(bareFloating.Estimator().Online());
  FloatingComponent alone(record_, &sensor_, nullptr);
  EXPECT_TRUE(alone.Estimator().NeedsBenchmark());
  delete body.GetBodyOrientation();
}

TEST(Orientation, TheBaseMirrorsEachSlopeIntoItsOwnSensorAndSimulates)
{
  GivenOrientation source(false, true, 0.2, false, 0.0);
  double main = 0, cross = 0;
  EXPECT_TRUE(source.GetMainSlope(main));
  EXPECT_TRUE(source.GetMainSlopeSensor()->SlopeValid());
  double mirrored = 0;
  // The mirror is looked at after the slope has been asked for, and it takes validity as well as
  // value: the missing cross slope leaves its own sensor invalid.
  source.GetMainSlopeSensor()->GetSlope(mirrored);
  EXPECT_EQ(mirrored, 0.2);
  EXPECT_FALSE(source.GetCrossSlope(cross));
  EXPECT_FALSE(source.GetCrossSlopeSensor()->SlopeValid());
  EXPECT_EQ(source.GetCrossSlopeSensor()->Name(), L"orientation");
  EXPECT_FALSE(source.GetCrossSlopeSensor()->CanSetSlope());
  source.EnterSimulationMode(true);
  source.SetSimulatedCrossSlope(-0.4);
  // In simulation the set value is delivered although the source itself has no cross slope.
  EXPECT_TRUE(source.GetCrossSlope(cross));
  EXPECT_EQ(cross, -0.4);
}

TEST(Orientation, SourcesWithoutValuesAnswerNothingAndLeaveTheOutputAlone)
{
  XMLInclinometer record;
  EXPECT_EQ(InclinometerOrientation::CreateInstance(record), nullptr);
  EXPECT_EQ(CraneOrientation::CreateInstance(record, nullptr, true), nullptr);
  CraneOrientation crane(nullptr, false);
  EXPECT_FALSE(crane.Online());
  EXPECT_TRUE(crane.AnglesAreRelative());
  EXPECT_EQ(crane.GetNodeID(), 0);
  double slope = 0.77;
  EXPECT_FALSE(crane.GetMainSlope(slope));
  EXPECT_FALSE(crane.GetCrossSlope(slope));
  SimulatedOrientation simulated;
  EXPECT_TRUE(simulated.Online());
  EXPECT_TRUE(simulated.GetMainSlope(slope));
  XMLInclinometer config;
  config.Name = L"Body";
  config.PitchOffset = 0.01;
  simulated.SetupFromXML(config);
  XMLInclinometer back;
  simulated.BuildXML(back);
  // Whole records are compared, so fields left at their defaults must come back unchanged too,
  // besides the name and the pitch offset.
  EXPECT_EQ(back, config);
}

TEST(SlopeSources, TheSimulatorIsAlwaysConnectedAndSignalsOnlyAChange)
{
  CSlopeSimulator simulator(L"Sim", SLOPE_AXIS_CROSS);
  // Auto-reset and initially unsignalled: a successful wait clears it, so the second wait sees
  // only what the second NewSlope does. The zero timeouts poll, so the waits do not block.
  HANDLE event = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
  simulator.SetSlopeChangeEvent(event);
  double slope = 1;
  EXPECT_TRUE(simulator.GetSlope(slope));
  EXPECT_EQ(slope, 0.0);
  simulator.SetCommsState(COMMS_DISCONNECTED);
  simulator.NewSlope(0.1);
  EXPECT_EQ(::WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  simulator.NewSlope(0.1);
  EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(simulator.GetSlope(slope));
  EXPECT_EQ(slope, 0.1);
  EXPECT_TRUE(simulator.SlopeValid());
  // Setting the state to disconnected had no effect; the simulator goes on reporting a connection.
  EXPECT_EQ(simulator.GetCommsState(), COMMS_CONNECTED);
  ::CloseHandle(event);
}

TEST(SlopeSources, TheAdapterAnswersFromItsSourceByAxis)
{
  GivenOrientation source(false, true, 0.2, true, -0.1);
  CString name = L"OrientationAdapter";
  const struct {
    SlopeSensorAxis axis;
    bool ok;
    double slope;
  } cases[] = {{SLOPE_AXIS_MAIN, true, 0.2}, {SLOPE_AXIS_CROSS, true, -0.1}, {SLOPE_AXIS_NONE, false, 9.0}};
  for (const auto& c : cases) {
    SlopeFromOrientationAdapter adapter(&source, name, c.axis);
    EXPECT_EQ(adapter.Identifier(), L"SlopeFromOrientationAdapter");
    double slope = 9.0;
    EXPECT_EQ(adapter.GetSlope(slope), c.ok) << c.axis;
    // For SLOPE_AXIS_NONE the adapter fails and leaves the caller's 9.0 in place.
    EXPECT_EQ(slope, c.slope);
  }
}

TEST_F(Components, AFloatingBoomFindsItsCarriersPointsInEachFrame)
{
  record_.OffsetRight = 0.4;
  BodyComponent body(record_, &sensor_, new GivenOrientation(false, true, 0.0, true, 0.0));
  FloatingComponent floating(record_, &sensor_, &body);
  floating.UpdateParametersFromXML(*file_);
  CGeoPoint at(10, 20, 5);
  body.PropogatePose(at, 0.0, POIs().BodyPivot);
  // The boom's frame is set by hand so that it differs from both the grid and the body's frame; a
  // lookup in the wrong frame then gives other numbers.
  floating.Trans() = CGeo7PTrans(1.0, 2.0, 3.0); // the boom's frame 1 m east, 2 m north, 3 m up
  // The carrier's own point, in grid and in this boom's frame.
  CGeoPoint grid, own, carrier;
  ASSERT_TRUE(floating.GetPOI(grid, POIs().BoomPivot, ImplementComponent::FRAME_GRID)); // its own pivot
  ASSERT_TRUE(floating.GetPOI(carrier, POIs().BodyPivot, ImplementComponent::FRAME_ATTACHED));
  EXPECT_NEAR(carrier.Easting(), 0.0, kTight);
  ASSERT_TRUE(floating.GetPOI(own, POIs().BodyPivot, ImplementComponent::FRAME_OWN));
  EXPECT_NEAR(own.Northing(), 10 - 2, kTight);
  EXPECT_NEAR(own.Easting(), 20 - 1, kTight);
  EXPECT_NEAR(own.Elevation(), 5 - 3, kTight);
  // A point only the boom has, asked for in the carrier's frame.
  CGeoPoint attach;
  ASSERT_TRUE(floating.GetPOI(attach, POIs().ImplementAttachPoint, ImplementComponent::FRAME_ATTACHED));
  // In the boom's frame the point is at northing -2; adding the frame's 2 gives 0 in the grid, and
  // taking off the body's 10 gives -10.
  EXPECT_NEAR(attach.Northing(), -2.0 + 2 - 10, kTight);
  CGeoPoint nowhere;
  // Neither the boom nor its carrier has a point of this name, so the search through both ends in
  // false.
  EXPECT_FALSE(floating.GetPOI(nowhere, L"NOWHERE", ImplementComponent::FRAME_GRID));
  delete body.GetBodyOrientation();
}
