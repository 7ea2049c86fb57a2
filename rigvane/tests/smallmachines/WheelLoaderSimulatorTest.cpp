// The wheel loader's simulator: the start (the receiver becomes a GNSS simulator on the test's
// clock, the only position sensor), the keys that move boom, bucket and roll of silent sensors,
// placing the machine, and the position passes moving the points while the views draw them.
#include "rigvane/tests/smallmachines/WheelLoaderTestSupport.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/StoppedTickClock.h"
#include "rigvane/tests/support/ViewsTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace wheelloader_simulator_test {

using namespace loadertest;

constexpr double kFive = 0.0872664625997164739;
constexpr double kTwo = 0.03490658503988659;

using rigvanetest::StoppedTickClock;

// A receiver that keeps where the simulator placement put it and takes no key.
class PlacedSensor : public sensortest::TestSensor {
public:
  void ChangeSimulatorPos(CGeoPoint& position) override
  {
    placed = position;
    ++placements;
  }
  void SetSimulatorHeightOffset(double offset) override { heightOffset = offset; }
  bool KeyPressed(unsigned char) override { return false; }
  CGeoPoint placed;
  int placements = 0;
  double heightOffset = -1.0;
};

TEST(WheelLoaderSimulator, TheReceiverBecomesAGNSSSimulatorAndTheOnlyPositionSensor)
{
  for (int antennas : {1, 2}) {
    SCOPED_TRACE(antennas);
    StoppedTickClock clock;
    LoaderFileSpec spec;
    spec.antennas = {Antenna(CLoaderBucket::kMainAntenna, 2.0, -1.5, 0.0)};
    if (antennas == 2)
      spec.antennas.push_back(Antenna(CLoaderBucket::kAuxAntenna, 2.0, -1.5, 1.0));
    auto loader = MakeOwningLoader(spec);
    loader->SetEventClock(&clock);
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.TickMs = StoppedTickClock::kTick;
    loader->SetSimulatorSeams(seams);
    const double width = loader->Bucket()->Width();

    ASSERT_TRUE(loader->StartSimulator());
    auto* simulator = dynamic_cast<CGPSSimulator*>(loader->PrimarySensor());
    ASSERT_NE(simulator, nullptr);
    EXPECT_EQ(loader->GNSSSensor(), loader->PrimarySensor());
    ASSERT_EQ(loader->PositionSensors().size(), 1u);
    EXPECT_EQ(loader->PositionSensors()[0], loader->PrimarySensor());
    EXPECT_EQ(simulator->Name(), CString(L"Body"));
    // The model is unchanged by the swap.
    EXPECT_DOUBLE_EQ(loader->Bucket()->Width(), width);
    simulator->CloseComms();
  }
}

TEST(WheelLoaderSimulator, TheKeysMoveOnlyTheAnglesOfSilentSensors)
{
  // Sensor states: 0 absent, 1 online, 2 offline.
  struct Case {
    unsigned char key;
    int boom, bucket, tilt;
    bool simulator;
    bool taken;
    double boomChange, bucketChange, rollChange;
  };
  const Case cases[] = {
      {113, 0, 1, 0, true, true, kFive, kFive, 0.0},
      {113, 2, 1, 0, true, true, kFive, kFive, 0.0},
      // An online boom sensor: taken, nothing moves.
      {113, 1, 0, 0, true, true, 0.0, 0.0, 0.0},
      {114, 0, 0, 0, true, true, -kFive, -kFive, 0.0},
      {117, 1, 0, 0, true, true, 0.0, kTwo, 0.0},
      {118, 1, 2, 0, true, true, 0.0, -kTwo, 0.0},
      {117, 0, 1, 0, true, true, 0.0, 0.0, 0.0},
      // The roll follows the bucket inclinometer, not the tilt sensor.
      {119, 1, 0, 1, true, true, 0.0, 0.0, kTwo},
      {120, 1, 2, 1, true, true, 0.0, 0.0, -kTwo},
      {119, 1, 1, 2, true, true, 0.0, 0.0, 0.0},
      // Another key, or no simulator: not the loader's.
      {116, 0, 0, 0, true, false, 0.0, 0.0, 0.0},
      {113, 0, 0, 0, false, false, 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.key) << " " << c.boom << c.bucket << c.tilt << " sim " << c.simulator);
    auto loader = MountedLoader({Bucket(L"T", 1.0, 2.0, 0.0, 1, 0.3)}, L"T");
    loader->UseReceiver(new PlacedSensor());
    ScriptedInclinometer boom(4), bucket(5), tilt(6);
    boom.online = c.boom == 1;
    bucket.online = c.bucket == 1;
    tilt.online = c.tilt == 1;
    loader->UseSensors(nullptr, c.boom ? &boom : nullptr, c.bucket ? &bucket : nullptr, c.tilt ? &tilt : nullptr);
    loader->SetSimulator(c.simulator);
    loader->UpdateArmAngles(0.1, 0.2, 0.3, 0.0, 0.0);
    EXPECT_EQ(loader->KeyPressed(c.key), c.taken);
    EXPECT_NEAR(loader->LoaderBoomAngle(), 0.1 + c.boomChange, 1e-12);
    EXPECT_NEAR(loader->RawBucketAngle(), 0.2 + c.bucketChange, 1e-12);
    EXPECT_NEAR(loader->LoaderBucketRoll(), 0.3 + c.rollChange, 1e-12);
  }
}

TEST(WheelLoaderSimulator, PlacingTheMachineMovesTheReceiverToThePointAboveTheGround)
{
  for (bool simulator : {false, true}) {
    SCOPED_TRACE(simulator);
    XMLWheelLoader record;
    record.PivotHeight = 1.25;
    auto loader = MountedLoader({}, L"", record);
    auto* sensor = loader->UseReceiver(new PlacedSensor());
    loader->SetSimulator(simulator);
    // No design surface: the given point is kept.
    CGeoPoint point(1200.0, 3400.0, 55.0);
    loader->ChangePosition(point);
    EXPECT_EQ(sensor->placements, 1);
    EXPECT_NEAR(sensor->placed.Northing(), 1200.0, 1e-9);
    EXPECT_NEAR(sensor->placed.Easting(), 3400.0, 1e-9);
    EXPECT_NEAR(sensor->placed.Elevation(), 55.0, 1e-9);
    // The antenna above the ground by the bucket's sensor height and the pivot height.
    EXPECT_DOUBLE_EQ(sensor->heightOffset, loader->Bucket()->SensorOffsetAbove() + 1.25);
  }
}

TEST(WheelLoaderSimulator, OnASlopeTheBodyFollowsTheGroundAndBoomAndBucketKeepTheirAttitudeToIt)
{
  // A plane rising 10 % to the north and 5 % to the east under the machine.
  CGeoSurface plane(viewstest::PlaneTIN(900.0, 1900.0, 1100.0, 2100.0, 20.0, 0.10, 0.05), geosurf_TIN);
  auto loader = MountedLoader({Bucket(L"Fixed", 1.0, 3.0)}, L"Fixed");
  loader->GNSSSensor()->ElevationIterator().Set(&plane);
  loader->UpdateArmAngles(0.3, -0.2, 0.0, 0.0, 0.0);
  CGeoPoint antenna(1000.0, 2000.0, 30.0);
  loader->UpdatePosition(antenna, 0.0, 0.0, 0.0, 0.0);
  CGeoPoint tipBefore = loader->BodyFramePoint(CWheelLoader::kBoomTip);
  CGeoPoint edgeBefore = loader->BodyFramePoint(CWheelLoader::kEdgeCentre);

  // Outside the simulator the ground is not read.
  loader->CalcMainCrossSlope(antenna);
  EXPECT_DOUBLE_EQ(loader->BodyPitch(), 0.0);

  loader->SetSimulator(true);
  loader->CalcMainCrossSlope(antenna);
  const double pitch = loader->BodyPitch();
  EXPECT_GT(std::fabs(pitch), 0.05) << "the body pitched with the ground";
  EXPECT_GT(std::fabs(loader->BodyRoll()), 0.02);
  // Boom and bucket turned with the body: their angles moved by the body's pitch ...
  EXPECT_NEAR(loader->LoaderBoomAngle(), 0.3 + pitch, 1e-12);
  EXPECT_NEAR(loader->RawBucketAngle(), -0.2 + pitch, 1e-12);
  // ... so in the body frame the boom tip and the cutting edge stay where they were.
  CGeoPoint tipAfter = loader->BodyFramePoint(CWheelLoader::kBoomTip);
  CGeoPoint edgeAfter = loader->BodyFramePoint(CWheelLoader::kEdgeCentre);
  EXPECT_NEAR(tipAfter.Northing(), tipBefore.Northing(), 1e-9);
  EXPECT_NEAR(tipAfter.Elevation(), tipBefore.Elevation(), 1e-9);
  EXPECT_NEAR(edgeAfter.Northing(), edgeBefore.Northing(), 1e-9);
  EXPECT_NEAR(edgeAfter.Elevation(), edgeBefore.Elevation(), 1e-9);
  // A second pass on the same ground changes nothing more.
  loader->CalcMainCrossSlope(antenna);
  EXPECT_NEAR(loader->BodyPitch(), pitch, 1e-12);
  EXPECT_NEAR(loader->LoaderBoomAngle(), 0.3 + pitch, 1e-12);
  loader->GNSSSensor()->ElevationIterator().Set(nullptr);
}

TEST(WheelLoaderSimulator, PositionPassesAndTheViewsShareThePoints)
{
  auto loader = MountedLoader({Bucket(L"T", 1.0, 2.0, 0.0, 1, 0.3)}, L"T");
  ScriptedInclinometer body(3), boom(4), bucket(5), tilt(6);
  loader->UseSensors(&body, &boom, &bucket, &tilt);
  constexpr int kPasses = 300;
  std::atomic<bool> done{false};
  // The passes begin once the views draw, so the two overlap however the threads are scheduled.
  std::atomic<bool> drawing{false};
  std::thread passes([&] {
    while (!drawing.load())
      std::this_thread::yield();
    for (int i = 0; i < kPasses; ++i) {
      body.Set(0.001f * static_cast<float>(i % 20), 0.0005f * static_cast<float>(i % 10));
      boom.Set(0.002f * static_cast<float>(i % 100), 0.0f);
      bucket.Set(-0.002f * static_cast<float>(i % 50), 0.0f);
      tilt.Set(0.1f, 0.001f * static_cast<float>(i % 30));
      CGeoPoint at(1000.0 + 0.01 * i, 2000.0, 30.0);
      loader->UpdatePosition(at, 0.001 * i, 0.0, 0.0, 0.0);
      loader->CalcMainCrossSlope(at);
    }
    done = true;
  });
  drawtest::PlanView plan = drawtest::PlanViewAt(1000.0, 2000.0, 20.0, 100, 100);
  CGeo7PTrans view;
  int frames = 0;
  while (!done.load() || frames == 0) {
    drawing = true;
    drawtest::Canvas canvas(200, 200, RGB(220, 220, 160));
    loader->DrawPlanToDC(canvas.Dc(), RGB(220, 220, 160), &drawtest::PlanView::Map, &plan);
    loader->DrawProfileToDC(canvas.Dc(), RGB(220, 220, 160), view);
    loader->DrawSectionToDC(canvas.Dc(), RGB(220, 220, 160), view);
    CGeoPoint a, b, c;
    loader->GetViewPoints(a, b, c);
    loader->GetPoints(a, b, c);
    (void)loader->LoaderBucketAngle(true);
    ++frames;
  }
  passes.join();
  EXPECT_GT(frames, 0);
  // The last pass left the boom at its sensor's angle.
  EXPECT_NEAR(loader->LoaderBoomAngle(), 0.002f * static_cast<float>((kPasses - 1) % 100), 1e-6);
}

} // namespace wheelloader_simulator_test
