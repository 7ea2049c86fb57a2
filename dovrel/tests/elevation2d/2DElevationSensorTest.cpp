// The 2D elevation sensor base: offsets and set-points against a test controller, valve gains of
// the sensor's side, thickness control on a clock the test steps, thickness calibration and the
// averaging beam.
#include "dovrel/elevation2d/2DElevationSensor.h"

#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "dovrel/tests/support/elevation2d/TestElevationInterface.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "tessam/GeoPoint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

using elevation2dtest::Call;
using elevation2dtest::kNoValue;
using elevation2dtest::TestElevationInterface;

// The base with nothing of a concrete sensor but what the tests watch: the design-area and
// thickness calls it makes on itself.
class BareSensor : public C2DElevationSensor {
public:
  using C2DElevationSensor::C2DElevationSensor;
  // The button, string and machine-file overrides are inert, so what a test observes comes from
  // the base itself and from the two recorded calls below.
  CSensorButton* GetButton(CWnd*, UINT) override { return nullptr; }
  CSensorButton* LockButton() override { return nullptr; }
  void DeleteButton() override {}
  CString Identifier() const override { return L"Bare"; }
  void BuildXML(CXMLMachineFile&) override {}
  UINT StringID() const override { return 0; }
  // Keeps the answers in call order, repeats included, so a test can compare the whole sequence or
  // show that no answer was given.
  void SetWithinDesignArea(bool within) override { withinCalls.push_back(within); }
  void UpdateThickness(double last, double offset, double estimated) override
  {
    thickness.push_back({last, offset, estimated});
  }
  struct Thickness {
    double last, offset, estimated;
  };
  std::vector<bool> withinCalls;
  std::vector<Thickness> thickness;
};

// The controller is declared before the sensor and so is destroyed after it; the sensor is given
// its address and must not outlive it. Keep this order when adding members.
class ElevationSensorBase : public ::testing::Test {
protected:
  ElevationSensorBase() { sensor.SetControlInterface(&controller); }
  TestElevationInterface controller;
  BareSensor sensor{L"Left sonic", SMP_IMPLEMENT_LEFT};
};

TEST_F(ElevationSensorBase, StartsWithTheDefaults)
{
  // Built without arguments to pin the default name and mount point; the fixture's sensor was
  // given both.
  BareSensor plain;
  EXPECT_EQ(plain.Name(), CString());
  EXPECT_EQ(plain.MountPoint(), SMP_IMPLEMENT_LEFT);
  EXPECT_EQ(sensor.GetRawElevation(), kNoValue);
  // An offset that was never set reads as the no-value marker, while the shown offset starts at a
  // real 0. Code that does arithmetic on the own offset has to test for the marker first.
  EXPECT_EQ(sensor.ElevationOffset(false), kNoValue);
  EXPECT_EQ(sensor.DisplayElevationOffset(), 0.0);
  EXPECT_EQ(sensor.AveragingDistance(), 8.0);
  EXPECT_EQ(sensor.AveragingStep(), 0.2);
  // 8.0 / 0.2 is 40 steps, and the point at the start of the beam makes 41.
  EXPECT_EQ(sensor.NumAveragingPoints(), 41);
  EXPECT_EQ(static_cast<int>(sensor.ThicknessAlgorithmValue()), 2);
  EXPECT_TRUE(sensor.DisplayAuto());
  EXPECT_FALSE(sensor.ThicknessMode());
  EXPECT_FALSE(sensor.IsThicknessCalibrated());
  EXPECT_FALSE(sensor.PositionIsValid());
  EXPECT_FALSE(sensor.MastMovable());
  // With no event from a machine the sensor falls back on one of its own.
  EXPECT_EQ(sensor.ChangeEvent(), sensor.OwnEvent());
}

TEST_F(ElevationSensorBase, ClassifiesItsMountPoint)
{
  struct Case {
    SensorMountPoint mount;
    bool left, right, middle, body, implement;
  };
  // Two rows break the pattern: SMP_BODY answers no to all five questions, even the body one, and
  // SMP_CAB counts as body but has no side.
  const Case cases[] = {
      {SMP_BODY_MIDDLE, false, false, true, true, false},
      {SMP_BODY_LEFT, true, false, false, true, false},
      {SMP_BODY_RIGHT, false, true, false, true, false},
      {SMP_BODY, false, false, false, false, false},
      {SMP_IMPLEMENT_MIDDLE, false, false, true, false, true},
      {SMP_IMPLEMENT_LEFT, true, false, false, false, true},
      {SMP_IMPLEMENT_RIGHT, false, true, false, false, true},
      {SMP_CAB, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    BareSensor s(L"s", c.mount);
    SCOPED_TRACE(static_cast<int>(c.mount));
    EXPECT_EQ(s.MountedOnLeft(), c.left);
    EXPECT_EQ(s.MountedOnRight(), c.right);
    EXPECT_EQ(s.MountedInMiddle(), c.middle);
    EXPECT_EQ(s.MountedOnBody(), c.body);
    EXPECT_EQ(s.MountedOnImplement(), c.implement);
  }
}

TEST_F(ElevationSensorBase, ChangeEventIsTheMachinesUntilRemoved)
{
  HANDLE machine = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // From here the sensor hands out the caller's handle in place of its own. The test still owns
  // that handle, so it takes it back from the sensor before closing it.
  sensor.SetChangeEvent(machine);
  EXPECT_EQ(sensor.ChangeEvent(), machine);
  sensor.RemoveChangeEvent();
  EXPECT_EQ(sensor.ChangeEvent(), sensor.OwnEvent());
  ::CloseHandle(machine);
}

// Up to 8.0 the step stays 0.2 and the count follows the distance: 1.0 / 0.2 is 5 steps, so 6
// points. Beyond that the count stays at 41 and the step stretches instead: 8.5 / 41 is about
// 0.207. A distance of 0 still leaves one point.
TEST(ElevationAveraging, BeamFollowsTheDistance)
{
  struct Case {
    double distance;
    double step;
    int points;
  };
  // 0.6 / 0.2 is just below 3 in double precision, so 0.6 gives 3 points, not 4.
  const Case cases[] = {{8.0, 0.2, 41}, {8.5, 8.5 / 41, 41}, {0.0, 0.2, 1}, {0.6, 0.2, 3}, {1.0, 0.2, 6}};
  for (const Case& c : cases) {
    BareSensor s(L"s", SMP_IMPLEMENT_LEFT);
    s.SetAveragingDistance(c.distance);
    SCOPED_TRACE(c.distance);
    EXPECT_EQ(s.AveragingDistance(), c.distance);
    // The step may come out of a division, so it is compared within a few units in the last place;
    // the distance is stored as given and compared exactly.
    EXPECT_DOUBLE_EQ(s.AveragingStep(), c.step);
    EXPECT_EQ(s.NumAveragingPoints(), c.points);
  }
}

TEST_F(ElevationSensorBase, ElevationIsTheReadingUntilAnOffsetIsSet)
{
  sensor.NewElevation(0.25);
  // While the own offset is the no-value marker it is left out of the sum, so the elevation equals
  // the raw reading.
  EXPECT_EQ(sensor.GetElevation(), 0.25);
  EXPECT_EQ(sensor.GetRawElevation(), 0.25);

  // The first offset has nothing to move the shown offset from.
  EXPECT_TRUE(sensor.SetElevationOffset(1.0, true));
  EXPECT_EQ(sensor.DisplayElevationOffset(), 0.0);
  // The offset is added to the reading: 0.25 + 1.0.
  EXPECT_DOUBLE_EQ(sensor.GetElevation(), 1.25);
  // The next moves it by the change.
  EXPECT_TRUE(sensor.SetElevationOffset(1.3, false));
  // 1.3 - 1.0 is not exactly 0.3 in binary, hence the tolerant comparison.
  EXPECT_DOUBLE_EQ(sensor.DisplayElevationOffset(), 0.3);
  // Both offsets reach the controller under the sensor's mount point, with the caller's flag
  // passed through unchanged.
  EXPECT_EQ(controller.Calls(Call::SetOffset),
            (std::vector<Call>{{Call::SetOffset, SMP_IMPLEMENT_LEFT, 1.0, true},
                               {Call::SetOffset, SMP_IMPLEMENT_LEFT, 1.3, false}}));
}

TEST_F(ElevationSensorBase, ControllersRefusalStillMovesTheOwnOffset)
{
  TestElevationInterface::Answers refuse;
  refuse.offsetAccepted = false;
  controller.SetAnswers(refuse);
  // The result says that there was a controller to tell, not that it agreed: the call returns true
  // and the own offset becomes 0.4 although the controller answers no.
  EXPECT_TRUE(sensor.SetElevationOffset(0.4, true));
  EXPECT_EQ(sensor.ElevationOffset(false), 0.4);
  EXPECT_TRUE(sensor.SetElevationOffsetDirect(0.7));
  EXPECT_EQ(sensor.ElevationOffset(false), 0.7);
  EXPECT_EQ(controller.DirectOffset(SMP_IMPLEMENT_LEFT), 0.7);
}

TEST_F(ElevationSensorBase, WithoutControllerNothingChanges)
{
  BareSensor alone(L"alone", SMP_IMPLEMENT_RIGHT);
  alone.NewElevation(0.1);
  // The setters report failure and store nothing, which is why the elevation further down is still
  // the bare 0.1.
  EXPECT_FALSE(alone.SetElevationOffset(1.0, true));
  EXPECT_FALSE(alone.SetElevationOffsetDirect(1.0));
  EXPECT_FALSE(alone.SetElevationOnGrade(1.0));
  EXPECT_FALSE(alone.DoMatch());
  EXPECT_FALSE(alone.SetLaserElevation(1.0));
  // Asking for the controller's offset without a controller gives the marker rather than 0, so a
  // caller can tell the two apart.
  EXPECT_EQ(alone.ElevationOffset(true), kNoValue);
  EXPECT_EQ(alone.ElevationSetpoint(), kNoValue);
  EXPECT_EQ(alone.GetElevation(), 0.1);
  CGeoPoint point(0.0, 0.0, 0.0);
  EXPECT_FALSE(alone.SetThicknessElevation(point, 1.0, 0.0, kNoValue));
  // The thickness call gives up before it judges the design area, so the sensor is not told that
  // it is outside either.
  EXPECT_TRUE(alone.withinCalls.empty());
}

TEST_F(ElevationSensorBase, OffsetComesFromControllerWhenAsked)
{
  sensor.SetElevationOffset(0.5, true);
  // Changes the controller's offset behind the sensor's back, so that the two differ and the flag
  // decides which one is read.
  controller.SetElevationOffset(SMP_IMPLEMENT_LEFT, 0.8, true);
  EXPECT_EQ(sensor.ElevationOffset(true), 0.8);
  // Not stored: the sensor's own is still the one it set.
  EXPECT_EQ(sensor.ElevationOffset(false), 0.5);
  sensor.SetStandalone(true);
  // A standalone sensor answers with its own offset even when asked for the controller's.
  EXPECT_EQ(sensor.ElevationOffset(true), 0.5);
}

TEST_F(ElevationSensorBase, OnGradeTakesTheControllersOffset)
{
  TestElevationInterface::Answers answers;
  // The test controller turns a wanted value into an offset by 2.0 - value, so 0.5 gives 1.5. That
  // differs from the input, which shows that the sensor stores the answer and not its argument.
  answers.onGrade = [](SensorMountPoint, double value) { return 2.0 - value; };
  controller.SetAnswers(answers);
  EXPECT_TRUE(sensor.SetElevationOnGrade(0.5));
  EXPECT_EQ(sensor.ElevationOffset(false), 1.5);
  // The controller's answer is also sent back to it as an ordinary offset, with the flag set.
  EXPECT_EQ(controller.Calls(Call::SetOffset),
            (std::vector<Call>{{Call::SetOffset, SMP_IMPLEMENT_LEFT, 1.5, true}}));

  answers.offsetAccepted = false;
  controller.SetAnswers(answers);
  // Unlike SetElevationOffset, this passes the refusal on to the caller. The own offset has moved
  // all the same, to 2.0 - 1.0, so false does not mean that nothing changed.
  EXPECT_FALSE(sensor.SetElevationOnGrade(1.0));
  EXPECT_EQ(sensor.ElevationOffset(false), 1.0);
}

TEST_F(ElevationSensorBase, MatchMakesTheElevationReadZero)
{
  sensor.NewElevation(0.37);
  EXPECT_TRUE(sensor.DoMatch());
  // Matching a reading of 0.37 leaves an offset of -0.37, which cancels it.
  EXPECT_DOUBLE_EQ(sensor.GetElevation(), 0.0);

  TestElevationInterface::Answers refuse;
  refuse.matchAccepted = false;
  controller.SetAnswers(refuse);
  sensor.NewElevation(0.5);
  EXPECT_FALSE(sensor.DoMatch());
  // The refused match keeps the earlier offset of -0.37, so the new reading of 0.5 shows as 0.13.
  EXPECT_DOUBLE_EQ(sensor.GetElevation(), 0.5 - 0.37);
}

TEST_F(ElevationSensorBase, StandaloneKeepsItsOwnSetpoint)
{
  controller.SetSetpoint(SMP_IMPLEMENT_LEFT, 3.0);
  // While not standalone the sensor reads the set-point straight from the controller.
  EXPECT_EQ(sensor.ElevationSetpoint(), 3.0);
  // Not standalone: no set-point of its own.
  sensor.SetInitialElevationSetpoint(1.0);
  EXPECT_EQ(sensor.StandaloneElevationSetpoint(), kNoValue);

  sensor.SetStandalone(true);
  // Going standalone drops the controller's 3.0; until an initial set-point is given it reads as
  // 0.
  EXPECT_EQ(sensor.ElevationSetpoint(), 0.0);
  sensor.SetInitialElevationSetpoint(1.0);
  // The second initial value is ignored: once a set-point exists, an initial one does not
  // overwrite it.
  sensor.SetInitialElevationSetpoint(2.0);
  EXPECT_EQ(sensor.StandaloneElevationSetpoint(), 1.0);

  // No offset was set before, so this first one counts as a change from 0 and shifts by the full
  // 0.25. The second shifts by the difference, 0.75 - 0.25 = 0.5.
  sensor.SetElevationOffset(0.25, true);
  sensor.SetElevationOffset(0.75, true);
  // The controller's set-point moves by each change, the sensor's the other way.
  const auto shifts = controller.Calls(Call::OffsetSetPoint);
  ASSERT_EQ(shifts.size(), 2u);
  EXPECT_NEAR(shifts[0].value, 0.25, 1e-12);
  EXPECT_NEAR(shifts[1].value, 0.5, 1e-12);
  // Starting at 1.0, the two shifts bring the own set-point down to 0.25.
  EXPECT_NEAR(sensor.StandaloneElevationSetpoint(), 1.0 - 0.25 - 0.5, 1e-12);
  // Standalone, an offset goes to the controller as a set-point shift and not as an offset, though
  // the sensor still stores it as its own.
  EXPECT_TRUE(controller.Calls(Call::SetOffset).empty());
  EXPECT_EQ(sensor.ElevationOffset(false), 0.75);
}

// ---- valve gains ----

struct GainCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  SensorMountPoint mount;
  bool fourValve, frontRear, leftRightElevation;
  // The names the recording controller is expected to note for the lower and the raise gain.
  const char* lower;
  const char* raise;
};

class ElevationValveGains : public ::testing::TestWithParam<GainCase> {};

// Writes one gain, checks which valve it reached and reads it back through the sensor, then does
// the same for the other. The two values differ, so a getter that reads the wrong valve shows up.
TEST_P(ElevationValveGains, ReachTheValvesOfTheSensorsSide)
{
  const GainCase& c = GetParam();
  sensortest::RecordingValveController valves;
  valves.fourValve = c.fourValve;
  valves.frontRear = c.frontRear;
  valves.leftRightElevation = c.leftRightElevation;
  BareSensor s(L"s", c.mount);
  s.SetValveControlInterface(&valves);

  EXPECT_TRUE(s.SetElevationLowerValveGain(120));
  EXPECT_EQ(valves.Written(), c.lower);
  EXPECT_EQ(s.ElevationLowerValveGain(), 120);
  // Empties the record so that the next check sees the raise write alone.
  valves.Clear();
  EXPECT_TRUE(s.SetElevationRaiseValveGain(230));
  EXPECT_EQ(valves.Written(), c.raise);
  EXPECT_EQ(s.ElevationRaiseValveGain(), 230);
}

// The four-valve front-rear layout comes first: it uses the left rear and left front valves
// whatever the mount, even with separate sides switched on. Otherwise a right-hand sensor gets the
// right valves if the sides are separate, and everything else uses the common pair. Four valves
// without front-rear follow the side rule.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ElevationValveGains,
    ::testing::Values(
        GainCase{"Common", SMP_IMPLEMENT_LEFT, false, false, false, "Lower", "Raise"},
        GainCase{"CommonRightWithoutSides", SMP_IMPLEMENT_RIGHT, false, false, false, "Lower", "Raise"},
        GainCase{"LeftOfSides", SMP_IMPLEMENT_LEFT, false, false, true, "Lower", "Raise"},
        GainCase{"RightOfSides", SMP_IMPLEMENT_RIGHT, false, false, true, "RightLower", "RightRaise"},
        GainCase{"BodyRightOfSides", SMP_BODY_RIGHT, false, false, true, "RightLower", "RightRaise"},
        GainCase{"FourValveFrontRear", SMP_IMPLEMENT_LEFT, true, true, false, "LeftRear", "LeftFront"},
        GainCase{"FourValveFrontRearRight", SMP_IMPLEMENT_RIGHT, true, true, true, "LeftRear", "LeftFront"},
        GainCase{"FourValveNotFrontRear", SMP_IMPLEMENT_RIGHT, true, false, true, "RightLower",
                 "RightRaise"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ElevationValveGainResults, FollowTheValveLayout)
{
  sensortest::RecordingValveController valves;
  valves.accept = false;
  BareSensor right(L"r", SMP_IMPLEMENT_RIGHT);
  // With no valve interface the setter fails and the gain reads 0.
  EXPECT_FALSE(right.SetElevationLowerValveGain(1));
  EXPECT_EQ(right.ElevationRaiseValveGain(), 0);
  right.SetValveControlInterface(&valves);
  // The common gains count as taken whatever the controller says; the side and four-valve gains
  // give the controller's answer.
  EXPECT_TRUE(right.SetElevationLowerValveGain(1));
  EXPECT_TRUE(right.SetElevationRaiseValveGain(1));
  valves.leftRightElevation = true;
  EXPECT_FALSE(right.SetElevationLowerValveGain(1));
  EXPECT_FALSE(right.SetElevationRaiseValveGain(1));
  // Both flags are needed to reach the front-rear branch; separate sides stay on, but that branch
  // takes precedence.
  valves.fourValve = valves.frontRear = true;
  EXPECT_FALSE(right.SetElevationLowerValveGain(1));
  EXPECT_FALSE(right.SetElevationRaiseValveGain(1));
}

// ---- thickness control ----

// Design 0.10 m above the existing ground over a 100 m square; the sensor reads 0 until told.
class ThicknessControl : public ElevationSensorBase {
protected:
  ThicknessControl()
  {
    // The sensor reads its time from this counter, so a test steps milliseconds by adding to it
    // and needs no real waiting.
    sensor.SetTickSource([this] { return now.load(); });
    // The false here and on the next line turns extrapolation off, so a point beyond the square
    // has no height.
    sensor.SetElevationSurface(design.Surface(), false);
    sensor.SetExistingGroundSurface(ground.Surface(), false);
    // A reading has to exist before the first cycle, because the raw elevation starts as the
    // no-value marker.
    sensor.NewElevation(0.0);
  }
  // One control cycle at the middle of the square. With the default arguments the thickness is
  // unscaled, there is no lag, and the design height is taken from the design surface.
  bool Cycle(double factor = 1.0, double lag = 0.0, double designElevation = kNoValue)
  {
    return sensor.SetThicknessElevation(inside, factor, lag, designElevation);
  }
  std::atomic<DWORD> now{100000};
  implementtest::Design design{0, 0, 100, 100, implementtest::Plane{10.10, 0, 0}};
  implementtest::Design ground{0, 0, 100, 100, implementtest::Plane{10.0, 0, 0}};
  CGeoPoint inside{50.0, 50.0, 10.0};
};

TEST_F(ThicknessControl, SendsAtMostEveryHalfSecond)
{
  ASSERT_TRUE(design.Ok() && ground.Ok());
  EXPECT_TRUE(Cycle());
  // 10.10 - 10.0 gives 0.10. Nothing was sent before, so the first cycle sends at once.
  EXPECT_NEAR(sensor.LastThickness(), 0.10, 1e-9);
  EXPECT_NEAR(sensor.ElevationOffset(false), 0.10, 1e-9);
  ASSERT_EQ(controller.Calls(Call::SetOffset).size(), 1u);

  // 100 ms later the wanted offset moved by 0.05 m: held back.
  now += 100;
  sensor.SetThicknessOffsetDirect(0.05);
  // True means that the cycle was worked out, not that an offset was sent.
  EXPECT_TRUE(Cycle());
  EXPECT_EQ(controller.Calls(Call::SetOffset).size(), 1u);
  // The error is refreshed even when the send is held back: wanted 0.10 + 0.05, less an estimate
  // of 0.
  EXPECT_NEAR(sensor.GetElevationError(), 0.15, 1e-9);

  // 600 ms after the first it goes.
  now += 500;
  EXPECT_TRUE(Cycle());
  const auto sends = controller.Calls(Call::SetOffset);
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_NEAR(sends[1].value, 0.15, 1e-9);
  EXPECT_TRUE(sends[1].flag);
  // The controller also gets the error less the reading as its direct value.
  EXPECT_NEAR(controller.DirectOffset(SMP_IMPLEMENT_LEFT), 0.15, 1e-9);
}

TEST_F(ThicknessControl, SendsNothingWhileTheOffsetStaysPut)
{
  EXPECT_TRUE(Cycle());
  now += 5000;
  // Five seconds have passed, so the interval does not stand in the way; it is the half-millimetre
  // change that is too small to send.
  sensor.SetThicknessOffsetDirect(0.0005);
  EXPECT_TRUE(Cycle());
  EXPECT_EQ(controller.Calls(Call::SetOffset).size(), 1u);
}

TEST_F(ThicknessControl, TickCountWrapStillCountsTheInterval)
{
  // 256 ticks short of the DWORD wrap. The next step lands on 0x100, and unsigned subtraction
  // still gives 0x200, which is 512 ms; comparing the two ticks by size would hold the send back.
  now = 0xFFFFFF00u;
  EXPECT_TRUE(Cycle());
  now += 0x200; // wrapped, 512 ms later
  sensor.SetThicknessOffsetDirect(0.05);
  EXPECT_TRUE(Cycle());
  EXPECT_EQ(controller.Calls(Call::SetOffset).size(), 2u);
}

TEST_F(ThicknessControl, InhibitedDoesNothing)
{
  sensor.InhibitThicknessUpdate(true);
  EXPECT_FALSE(Cycle());
  EXPECT_EQ(sensor.LastThickness(), 0.0);
  EXPECT_EQ(sensor.EstimatedThickness(), 0.0);
  // The inhibit is tested before anything else, so neither the controller nor the design-area flag
  // is touched.
  EXPECT_TRUE(controller.Calls().empty());
  EXPECT_TRUE(sensor.withinCalls.empty());
  sensor.InhibitThicknessUpdate(false);
  EXPECT_TRUE(Cycle());
}

TEST_F(ThicknessControl, OutsideTheSurfacesLeavesTheValuesAlone)
{
  CGeoPoint outside(500.0, 500.0, 10.0);
  EXPECT_FALSE(sensor.SetThicknessElevation(outside, 1.0, 0.0, kNoValue));
  // Being outside is reported once as false and the cycle fails, while the last thickness keeps
  // its earlier value. The next cycle inside reports true without any reset.
  EXPECT_EQ(sensor.withinCalls, std::vector<bool>{false});
  EXPECT_EQ(sensor.LastThickness(), 0.0);
  EXPECT_TRUE(Cycle());
  EXPECT_EQ(sensor.withinCalls, (std::vector<bool>{false, true}));
}

TEST_F(ThicknessControl, SuppliedDesignAddsTheCalibratedThickness)
{
  // The second argument is the thickness measured at calibration. The calls that calibration makes
  // are cleared so that they don't mix with those of the cycle.
  sensor.CalcThicknessCalibrationParameters(0.0, 0.02);
  controller.ClearCalls();
  // design 10.05 + 0.02 over ground 10.0, scaled by 1.5.
  EXPECT_TRUE(Cycle(1.5, 0.0, 10.05));
  // 10.05 + 0.02 - 10.0 is 0.07, and times 1.5 is 0.105. The design surface at 10.10 plays no part
  // when a design height is supplied.
  EXPECT_NEAR(sensor.LastThickness(), 0.07 * 1.5, 1e-9);
  ASSERT_FALSE(sensor.thickness.empty());
  EXPECT_NEAR(sensor.thickness.back().last, 0.07 * 1.5, 1e-9);
}

TEST_F(ThicknessControl, EstimateAndOffsetFollowTheLag)
{
  sensor.CalcThicknessCalibrationParameters(0.02, 0.08);
  controller.ClearCalls();
  // Steps the clock well past the half-second interval, so the cycle's offset is not held back.
  now += 1000;
  sensor.NewElevation(-0.01);
  const double lag = 0.5;
  EXPECT_TRUE(Cycle(1.0, lag));
  // (reading at calibration − raw) / (lag + 1) + measured thickness.
  const double estimated = (0.02 - -0.01) / (lag + 1.0) + 0.08;
  // 0.03 / 1.5 + 0.08 comes to 0.10, the same as the wanted thickness, so the error below is 0
  // apart from rounding.
  EXPECT_NEAR(sensor.EstimatedThickness(), estimated, 1e-12);
  const double wanted = 0.10;
  EXPECT_NEAR(sensor.GetElevationError(), wanted - estimated, 1e-9);
  const auto sends = controller.Calls(Call::SetOffset);
  ASSERT_EQ(sends.size(), 1u);
  // The lag pushes the offset past the wanted thickness by its share of what the measured one
  // lacks: 0.10 + 0.5 * 0.02 = 0.11.
  EXPECT_NEAR(sends[0].value, wanted + lag * (wanted - 0.08), 1e-9);
  // Error less reading: 0 - (-0.01) = 0.01.
  EXPECT_NEAR(controller.DirectOffset(SMP_IMPLEMENT_LEFT), wanted - estimated + 0.01, 1e-9);
}

TEST_F(ThicknessControl, NewSurfaceClearsTheThicknessCorrection)
{
  // No cycle has run, so the last thickness is 0 and the whole 0.13 becomes the correction.
  sensor.SetThicknessOffset(0.13);
  EXPECT_NEAR(sensor.ThicknessOffset(), 0.13, 1e-12);
  sensor.SetElevationSurface(design.Surface(), true);
  EXPECT_EQ(sensor.ThicknessOffset(), 0.0);
  EXPECT_TRUE(sensor.ElevationIterator()->IsExtrapolationBeyondSurfaceExtentsEnabled());
  sensor.SetThicknessOffsetDirect(0.2);
  // Replacing either surface drops the correction, since it was found against the old pair. The
  // flag switches extrapolation for that surface's iterator.
  sensor.SetExistingGroundSurface(ground.Surface(), false);
  EXPECT_EQ(sensor.ThicknessOffset(), 0.0);
  EXPECT_FALSE(sensor.ExistingGroundIterator()->IsExtrapolationBeyondSurfaceExtentsEnabled());
}

TEST_F(ThicknessControl, OffsetIsTheTotalLessTheLastThickness)
{
  EXPECT_TRUE(Cycle());
  sensor.SetThicknessOffset(0.25);
  // The argument is a total, so the 0.10 of the last cycle is taken off and 0.15 is stored.
  EXPECT_NEAR(sensor.ThicknessOffset(), 0.15, 1e-9);
  sensor.ResetThicknessOffset();
  EXPECT_EQ(sensor.ThicknessOffset(), 0.0);
}

// ---- thickness calibration ----

TEST_F(ElevationSensorBase, CalibrationPutsTheOffsetOnTheTarget)
{
  // Last thickness and correction add up to 0.13, the offset that calibration must end on. The 0.5
  // set below is there to be replaced.
  sensor.SetLastThickness(0.12);
  sensor.SetThicknessOffsetDirect(0.01);
  sensor.SetElevationOffset(0.5, true);
  controller.ClearCalls();
  sensor.CalcThicknessCalibrationParameters(0.03, 0.09);

  EXPECT_TRUE(sensor.IsThicknessCalibrated());
  // The reference is the calibration reading with its sign turned.
  EXPECT_EQ(sensor.CalibrationReference(), -0.03);
  EXPECT_EQ(sensor.CalibratedThickness(), 0.09);
  const auto calls = controller.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, Call::OnGrade);
  // Comes to 0.01: the 0.13 total less the measured 0.09 and the reading 0.03.
  EXPECT_NEAR(calls[0].value, 0.01 + 0.12 - 0.09 - 0.03, 1e-12);
  EXPECT_EQ(calls[1].kind, Call::SetOffset); // the on-grade offset
  // Order matters: the on-grade call sends an offset of its own first, and this last one replaces
  // it with 0.13, this time with the flag off.
  EXPECT_EQ(calls[2], (Call{Call::SetOffset, SMP_IMPLEMENT_LEFT, 0.01 + 0.12, false}));
  EXPECT_NEAR(sensor.ElevationOffset(false), 0.13, 1e-12);
}

TEST(ElevationCalibrationAlone, MarksCalibratedWithoutController)
{
  BareSensor alone(L"alone", SMP_IMPLEMENT_LEFT);
  // Reference and thickness are taken without a controller; the offset step is left out, so the
  // own offset stays unset.
  alone.CalcThicknessCalibrationParameters(0.03, 0.09);
  EXPECT_TRUE(alone.IsThicknessCalibrated());
  EXPECT_EQ(alone.ElevationOffset(false), kNoValue);
}

TEST_F(ThicknessControl, RecordedReadingKeepsTheEstimateOnTheCalibratedThickness)
{
  sensor.CalcThicknessCalibrationParameters(0.0, 0.06);
  sensor.NewElevation(0.04);
  // Takes the current reading as the new reference and leaves the calibrated thickness at 0.06.
  sensor.RecordCalElevation();
  EXPECT_EQ(sensor.CalibrationReference(), -0.04);
  // The same reading estimates the calibrated thickness, as after the calibration itself.
  EXPECT_TRUE(Cycle(1.0, 0.3));
  // The reading equals the reference, so the lag term is 0 / 1.3 and the lag has no effect.
  EXPECT_NEAR(sensor.EstimatedThickness(), 0.06, 1e-12);
  sensor.NewElevation(0.01); // 3 cm lower
  EXPECT_TRUE(Cycle(1.0, 0.0));
  // (0.04 - 0.01) / 1 + 0.06 = 0.09: a lower reading means a thicker layer.
  EXPECT_NEAR(sensor.EstimatedThickness(), 0.09, 1e-12);
}

} // namespace
