// What the implement sends its controller, against the recording controller: cross slope to
// both sides and to the primary side, the error and its sign when the cross slope is not a
// set-point, the offset controls, the send modes, nothing while disconnected, and a controller
// swapped on another thread while the event thread sends.
#include "dovrel/implement/Implement.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "dovrel/tests/support/implement/FixedPositionSensor.h"
#include "dovrel/tests/support/implement/RecordingController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

using namespace implementtest;

namespace {

class Sending : public ::testing::Test {
protected:
  void SetUp() override
  {
    implement_ = std::make_unique<PlainImplement>(L"Blade", *file_);
    implement_->SetWidth(2.0);
    implement_->SetControlInterface(&controller_);
  }
  std::unique_ptr<CXMLMachineFile> file_ = EmptyMachineFile();
  RecordingController controller_;
  std::unique_ptr<PlainImplement> implement_;
};

// Runs `events` whole position events (pose, calculation, send) of `implement` across `design` on
// a thread of their own, as the machine's event thread does, while this thread calls `change`
// with a running count until they are done.
void EventsWhileChanging(CImplement& implement, Design& design, int events, const std::function<void(int)>& change)
{
  std::atomic<bool> done{false};
  std::thread thread([&] {
    for (int i = 0; i < events; ++i) {
      CGeoPoint sensor(10.0 + 0.01 * i, 10.0, 10.8);
      implement.UpdateTrans(sensor, L"", 0.0, 0.0, false, 0.0, 0.0);
      implement.CalcControlData(design.Iterator());
      implement.SendControlData();
    }
    done.store(true);
  });
  for (int i = 0; !done.load(); ++i)
    change(i);
  thread.join();
}

} // namespace

TEST_F(Sending, ACrossSlopeSetpointGoesToBothSidesAndThenThePrimarySide)
{
  for (bool right : {false, true}) {
    controller_.Clear();
    implement_->SetRightSidePrimary(right);
    EXPECT_TRUE(implement_->SetCrossSlope(0.02));
    const std::vector<Send> expected = {{Send::CrossSlope, IMPLEMENT_CONTROL_MAIN, 0.02, true},
                                        {Send::CrossSlope, right ? 1 : 0, 0.02, true}};
    EXPECT_EQ(controller_.Sends(), expected) << right;
  }
}

TEST_F(Sending, WithoutSetpointsTheCrossSlopeErrorIsSentWithTheSignTheImplementAsks)
{
  CSlopeSensor sensor(L"Cross", SLOPE_AXIS_CROSS);
  sensor.NewSlope(0.05);
  implement_->SetCrossSlopeSensor(&sensor);
  implement_->SetSendFlags(false, true, true);
  const struct {
    bool negate;
    double error;
  } cases[] = {{false, 0.05 - 0.02}, {true, 0.02 - 0.05}};
  for (const auto& c : cases) {
    controller_.Clear();
    implement_->NegateDeltaSlope(c.negate);
    EXPECT_TRUE(implement_->SetCrossSlope(0.02));
    const auto sends = controller_.Sends(Send::CrossSlope);
    ASSERT_EQ(sends.size(), 2u);
    for (const Send& s : sends) {
      EXPECT_NEAR(s.value, c.error, 1e-15) << c.negate;
      EXPECT_FALSE(s.flag);
    }
  }
}

TEST_F(Sending, TheOffsetControlsAdjustTheSlopesOverWidthAndLength)
{
  implement_->GetCrossOffsetControl().SetControlType(IMPLEMENT_OFFSET_HEIGHT);
  implement_->GetCrossOffsetControl().SetHeightOffset(0.2); // over 2 m
  implement_->SetLength(0.5);
  implement_->GetMainOffsetControl().SetControlType(IMPLEMENT_OFFSET_FIXED);
  implement_->GetMainOffsetControl().SetFixedOffset(0.07);
  EXPECT_TRUE(implement_->SetCrossSlope(0.0));
  EXPECT_TRUE(implement_->SetMainSlope(0.3));
  const auto cross = controller_.Sends(Send::CrossSlope);
  ASSERT_EQ(cross.size(), 2u);
  EXPECT_NEAR(cross[0].value, std::atan(0.1), 1e-12);
  const auto main = controller_.Sends(Send::MainSlope);
  ASSERT_EQ(main.size(), 2u);
  EXPECT_EQ(main[0].value, 0.07);
  // In two-dimensional mode the cross target goes out unchanged.
  controller_.Clear();
  implement_->Set2DMode(true, false, false, false);
  EXPECT_TRUE(implement_->SetCrossSlope(0.0));
  EXPECT_EQ(controller_.Sends(Send::CrossSlope)[0].value, 0.0);
}

TEST_F(Sending, NothingGoesToADisconnectedOrMissingController)
{
  for (CommsState state : {COMMS_DISCONNECTED, COMMS_CONNECTING}) {
    controller_.SetState(state);
    EXPECT_FALSE(implement_->SetCrossSlope(0.1));
    EXPECT_FALSE(implement_->SetMainSlope(0.1));
    EXPECT_FALSE(implement_->SetElevation(0.1));
    EXPECT_FALSE(implement_->SetElevationLeft(0.1));
    EXPECT_FALSE(implement_->SetElevationRight(0.1));
    double perpendicular = 0;
    EXPECT_FALSE(implement_->GetPerpSlope(perpendicular));
  }
  EXPECT_EQ(controller_.Count(), 0u);
  implement_->SetControlInterface(nullptr);
  EXPECT_EQ(implement_->GetCommsState(), COMMS_DISCONNECTED);
  implement_->SetWithin(true);
  EXPECT_FALSE(implement_->SendControlData());
  EXPECT_EQ(controller_.Count(), 0u);
}

TEST_F(Sending, TheSendModeChoosesTheElevationPosition)
{
  const struct {
    int mode;
    bool slopeSensorMode;
    int position; // -1: nothing sent
  } cases[] = {{0, false, 2}, {2, false, 2}, {3, false, 0}, {4, false, 1}, {1, false, 2}, {1, true, -1}, {3, true, 0}};
  for (const auto& c : cases) {
    controller_.Clear();
    implement_->SetSendModeValue(c.mode);
    implement_->SetVerevedodTeskar(c.slopeSensorMode);
    EXPECT_TRUE(implement_->SetElevation(0.04));
    const auto sends = controller_.Sends(Send::Elevation);
    if (c.position < 0) {
      EXPECT_TRUE(sends.empty()) << c.mode;
      continue;
    }
    ASSERT_EQ(sends.size(), 1u) << c.mode;
    EXPECT_EQ(sends[0].position, c.position) << c.mode;
    EXPECT_EQ(sends[0].value, 0.04);
  }
}

TEST_F(Sending, ControlDataInsideTheDesignGoOutWithTheElevationData)
{
  implement_->SetWithin(true);
  implement_->SetDesign(0.01, 0.02);
  implement_->SetError(0.15);
  EXPECT_TRUE(implement_->SendControlData());
  const std::vector<Send> expected = {{Send::CrossSlope, 2, 0.01, true},
                                      {Send::CrossSlope, 0, 0.01, true},
                                      {Send::Elevation, 2, 0.15, true},
                                      {Send::ElevationData}};
  EXPECT_EQ(controller_.Sends(), expected);
}

TEST_F(Sending, OutsideTheDesignOnlyALockedCrossSlopeGoesOut)
{
  implement_->SetWithin(false);
  implement_->SetDesign(0.01, 0.02);
  EXPECT_FALSE(implement_->SendControlData());
  EXPECT_EQ(controller_.Sends(), (std::vector<Send>{{Send::ElevationData}}));

  controller_.Clear();
  CSlopeSensor sensor(L"Cross", SLOPE_AXIS_CROSS);
  sensor.SetLockedSlope(true, 0.03);
  implement_->SetCrossSlopeSensor(&sensor);
  EXPECT_FALSE(implement_->SendControlData()); // still no elevation
  EXPECT_EQ(controller_.Sends(Send::CrossSlope).size(), 2u);
  EXPECT_TRUE(controller_.Sends(Send::Elevation).empty());
}

TEST_F(Sending, DepthControlAndTwoDimensionalModeReplaceTheElevationError)
{
  implement_->SetWithin(true);
  implement_->SetError(0.15);
  implement_->SetDepthError(-0.25);
  implement_->SetDepthControlActive(true);
  EXPECT_TRUE(implement_->SendControlData());
  EXPECT_EQ(controller_.Sends(Send::Elevation)[0].value, -0.25);

  controller_.Clear();
  implement_->Set2DMode(true, false, false, false);
  EXPECT_TRUE(implement_->SendControlData());
  EXPECT_EQ(controller_.Sends(Send::Setpoint2D).size(), 1u);
  EXPECT_TRUE(controller_.Sends(Send::Elevation).empty());

  // Slopes only: a zero elevation keeps the controller's elevation loop quiet.
  controller_.Clear();
  implement_->Set2DMode(false, false, false, false);
  implement_->SetSendSlopeOnly();
  EXPECT_TRUE(implement_->SendControlData());
  const auto elevations = controller_.Sends(Send::Elevation);
  ASSERT_EQ(elevations.size(), 1u);
  EXPECT_EQ(elevations[0].value, 0.0);
}

TEST_F(Sending, TwoDimensionalModeLocksTheCrossSlopeAndLeavingRestoresTheLockOfBefore)
{
  CSlopeSensor sensor(L"Cross", SLOPE_AXIS_CROSS);
  implement_->SetCrossSlopeSensor(&sensor);
  double v = 0;
  implement_->Set2DMode(true, false, false, false);
  EXPECT_TRUE(sensor.LockedSlope(v, true));
  implement_->Set2DMode(true, true, false, false); // a second entry keeps the first saved state
  implement_->Set2DMode(false, false, false, false);
  EXPECT_FALSE(sensor.LockedSlope(v, true));
  EXPECT_TRUE(implement_->FixedCrossSlopeInUse() == false);
}

TEST_F(Sending, SensorHealthAndStopReachTheController)
{
  FixedPositionSensor sensor;
  const struct {
    bool installed, valid, within, left, ok;
  } cases[] = {{true, true, true, true, true},    {true, true, false, false, false},
               {true, false, true, true, false},  {false, false, false, false, true}};
  for (const auto& c : cases) {
    controller_.Clear();
    sensor.SetInstalled(c.installed);
    sensor.SetValid(c.valid);
    implement_->SetWithin(c.within);
    implement_->SetStatus(&sensor, c.left);
    EXPECT_EQ(controller_.Sends(), (std::vector<Send>{{Send::SensorOK, c.left ? 0 : 1, 0.0, c.ok}}))
        << c.installed << c.valid << c.within;
  }
  controller_.Clear();
  implement_->SetStopped(true);
  EXPECT_EQ(controller_.Sends(), (std::vector<Send>{{Send::Stopped, -1, 0.0, true}}));
  implement_->SetStatus(nullptr, true);
  EXPECT_EQ(controller_.Count(), 1u);
}

// The event thread sends while the user-interface thread swaps the controller between two: each
// send reaches one controller whole, and no send is lost.
TEST_F(Sending, AControllerSwappedDuringSendsGetsWholeSends)
{
  RecordingController other;
  implement_->SetWithin(true);
  implement_->SetError(0.1);
  constexpr int kSends = 3000;
  std::atomic<bool> done{false};
  std::thread sender([&] {
    for (int i = 0; i < kSends; ++i)
      implement_->SendControlData();
    done.store(true);
  });
  for (int swap = 0; !done.load(); ++swap)
    implement_->SetControlInterface(swap % 2 ? static_cast<CImplementControlInterface*>(&other) : &controller_);
  sender.join();
  const auto count = [&](Send::Kind kind) {
    return controller_.Sends(kind).size() + other.Sends(kind).size();
  };
  EXPECT_EQ(count(Send::CrossSlope), 2u * kSends);
  EXPECT_EQ(count(Send::Elevation), std::size_t{kSends});
  EXPECT_EQ(count(Send::ElevationData), std::size_t{kSends});
}

// The user-interface thread changes the control choices (as the blade control dialog and the cab
// buttons do) while the event thread runs whole position events: every send is a number.
TEST_F(Sending, ControlChoicesChangedDuringEventsGiveWholeSends)
{
  Design design(0, 0, 40, 40, Plane{10.1, 0.01, 0.02});
  ASSERT_TRUE(design.Ok());
  implement_->ChangeSensorOffset(0.5, 0.0, 0.0);
  constexpr int kEvents = 1500;
  EventsWhileChanging(*implement_, design, kEvents, [&](int i) {
    implement_->EnableBestFitElevationControl(i % 2 == 0);
    implement_->SetElevControlOffsetFromMidPoint((i % 5) * 0.2 - 0.4);
    implement_->SetSurfaceIntersectionMode(i % 3 == 0 ? geosurf_NormalToSurface : geosurf_Vertical);
    implement_->SetSlopeAuto(i % 2 == 1);
    implement_->SetElevationAuto(i % 4 == 1);
    if (i % 7 == 0)
      implement_->SetSendSlopeOnly();
    else
      implement_->SetSendAll();
  });
  EXPECT_EQ(controller_.Sends(Send::ElevationData).size(), std::size_t{kEvents});
  for (const Send& send : controller_.Sends())
    EXPECT_TRUE(std::isfinite(send.value));
}

// The user-interface thread attaches and detaches the slope sensors (as the sensor set-up does)
// while the event thread runs whole position events: every send is a number, and the implement
// works from the sensors attached last.
TEST_F(Sending, SlopeSensorsSwappedDuringEventsGiveWholeSends)
{
  Design design(0, 0, 40, 40, Plane{10.1, 0.01, 0.02});
  ASSERT_TRUE(design.Ok());
  implement_->ChangeSensorOffset(0.5, 0.0, 0.0);
  CSlopeSensor cross(L"Cross", SLOPE_AXIS_CROSS), main(L"Main", SLOPE_AXIS_MAIN);
  cross.NewSlope(0.03);
  main.NewSlope(0.01);
  constexpr int kEvents = 1500;
  EventsWhileChanging(*implement_, design, kEvents, [&](int i) {
    implement_->SetCrossSlopeSensor(i % 2 ? &cross : nullptr);
    implement_->SetMainSlopeSensor(i % 3 ? &main : nullptr);
  });
  EXPECT_EQ(controller_.Sends(Send::ElevationData).size(), std::size_t{kEvents});
  for (const Send& send : controller_.Sends())
    EXPECT_TRUE(std::isfinite(send.value));

  implement_->SetCrossSlopeSensor(&cross);
  implement_->SetMainSlopeSensor(&main);
  double slope = 0.0;
  ASSERT_TRUE(implement_->GetMainSlope(slope));
  EXPECT_EQ(slope, 0.01);
}

// The user-interface thread changes the slope offsets and enters and leaves two-dimensional mode
// (as the slope adjust dialog and the cab buttons do) while the event thread runs whole position
// events: every send is a number, and leaving the mode restores the lock of before.
TEST_F(Sending, OffsetsAndModesChangedDuringEventsGiveWholeSends)
{
  Design design(0, 0, 40, 40, Plane{10.1, 0.01, 0.02});
  ASSERT_TRUE(design.Ok());
  implement_->ChangeSensorOffset(0.5, 0.0, 0.0);
  constexpr int kEvents = 1500;
  EventsWhileChanging(*implement_, design, kEvents, [&](int i) {
    CImplementOffsetControl& cross = implement_->GetCrossOffsetControl();
    cross.SetControlType(static_cast<ImplementOffsetType>(i % 4));
    cross.SetSlopeOffset(0.001 * (i % 10));
    cross.SetHeightOffset(0.01 * (i % 5) - 0.02);
    cross.SetFixedOffset(0.03);
    CImplementOffsetControl& main = implement_->GetMainOffsetControl();
    main.SetControlType(static_cast<ImplementOffsetType>((i + 1) % 4));
    main.SetSlopeOffset(0.002 * (i % 3));
    implement_->Set2DMode(i % 5 == 0, false, false, false);
    implement_->SetFixedCrossSlope(0.01 * (i % 3));
  });
  EXPECT_EQ(controller_.Sends(Send::ElevationData).size(), std::size_t{kEvents});
  for (const Send& send : controller_.Sends())
    EXPECT_TRUE(std::isfinite(send.value));
  implement_->Set2DMode(false, false, false, false);
  EXPECT_FALSE(implement_->FixedCrossSlopeInUse());
}
