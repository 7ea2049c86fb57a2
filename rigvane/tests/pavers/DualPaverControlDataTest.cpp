// The dual paver's control step: the speed and stopped state from the receiver's velocity or
// from the stationing, the slope modes' elevation differences, the early return of the 2D left
// side on a dual machine and the cross-slope display offset.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/implement/ImplementOffsetControl.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/SlopeSensor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace {

using namespace pavertest;

// The display offset a slope sensor was given (a protected member of the sensor).
struct DisplayOffsetOf : CSlopeSensor {
  static double Get(CSlopeSensor* sensor)
  {
    auto member = &DisplayOffsetOf::m_displayOffset;
    return (sensor->*member).load();
  }
};

struct ControlPaver {
  MadePaver made;
  TestPaver& paver() { return *made.paver; }
};

ControlPaver MakeControlPaver(PaverFileSpec spec = PaverFileSpec{})
{
  ControlPaver f{MakePaverFromFile(spec)};
  f.made.paver->UseFixedReceivers(*f.made.file);
  return f;
}

TEST(DualPaverControlData, SpeedIsTheMeanVelocityOfTheLastTenCalls)
{
  auto f = MakeControlPaver();
  FixedReceiver& receiver = *f.paver().fixedPrimary;
  f.paver().SetElevation0WhenVelocity0(true);
  // Twelve calls: the first two drop out of the mean.
  for (int i = 0; i < 12; ++i) {
    receiver.velocityN = i < 2 ? 100.0 : 0.3;
    receiver.velocityE = i < 2 ? -100.0 : 0.4;
    f.paver().CalcControlData();
  }
  EXPECT_DOUBLE_EQ(f.paver().ControlSpeed(), 0.5);
  EXPECT_EQ(f.paver().recording->lastStopped, 0);

  struct Case {
    double east;
    bool stopped;
  };
  for (const Case& c : {Case{0.0, true}, Case{0.0099, true}, Case{0.01, false}}) {
    SCOPED_TRACE(c.east);
    auto g = MakeControlPaver();
    g.paver().SetElevation0WhenVelocity0(true);
    g.paver().fixedPrimary->velocityE = c.east;
    g.paver().CalcControlData();
    EXPECT_DOUBLE_EQ(g.paver().ControlSpeed(), c.east);
    EXPECT_EQ(g.paver().recording->lastStopped, c.stopped ? 1 : 0);
  }
  // Without the screed's stop-at-rest flag the paver is never stopped.
  auto h = MakeControlPaver();
  h.paver().SetElevation0WhenVelocity0(false);
  h.paver().CalcControlData();
  EXPECT_EQ(h.paver().recording->lastStopped, 0);
}

TEST(DualPaverControlData, StationingGivesTheSpeedWithoutReceivers)
{
  PaverFileSpec spec;
  spec.sensorFamily = L"TotalStation";
  auto made = MakePaverFromFile(spec);
  TestPaver& paver = *made.paver;
  PaverClock clock;
  paver.SetEventClock(&clock);
  struct Step {
    DWORD tick;
    double station;
    double speed; // 2e-308: none given yet
  };
  const Step steps[] = {
      {1000, 0.0, 2e-308},  // first sample taken, no speed
      {1200, 10.0, 2e-308}, // the previous stationing was 0.0: no sample, but this one is taken
      {1400, 12.0, 10.0},   // 2 m in 200 ms
      {1490, 13.0, 10.0},   // not more than 90 ms: no sample, the time is still taken
      {1690, 14.0, 7.5},    // 1 m in 200 ms from 1490: mean of 10 and 5
      {1890, 0.0, 7.5},     // a stationing of 0.0: no sample
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.tick);
    clock.tick = s.tick;
    paver.SetStation(s.station);
    paver.CalcControlData();
    EXPECT_EQ(paver.ControlSpeed(), s.speed);
  }
  paver.SetEventClock(nullptr);

  // Without receivers the network controller leaves the speed alone.
  spec.controlType = L"Zuzizoru";
  auto zuzizoru = MakePaverFromFile(spec);
  zuzizoru.paver->SetEventClock(&clock);
  for (const Step& s : steps) {
    clock.tick = s.tick;
    zuzizoru.paver->SetStation(s.station);
    zuzizoru.paver->CalcControlData();
  }
  EXPECT_EQ(zuzizoru.paver->ControlSpeed(), 2e-308);
  EXPECT_EQ(zuzizoru.paver->recording->lastStopped, -1);
  zuzizoru.paver->SetEventClock(nullptr);
}

TEST(DualPaverControlData, SlopeModesGiveTheElevationDifferenceOfTheSlopeError)
{
  struct Case {
    unsigned mode;
    double measured, locked;
  };
  for (const Case& c : {Case{13008, 0.02, -0.01}, Case{13009, 0.02, -0.01}, Case{13008, -0.03, 0.015}}) {
    SCOPED_TRACE(c.mode);
    auto f = MakeControlPaver();
    TestPaver& paver = f.paver();
    paver.Screed()->SetWidth(4.0);
    CSlopeSensor* cross = paver.Screed()->CrossSlopeSensor();
    ASSERT_NE(cross, nullptr);
    cross->NewSlope(c.measured);
    cross->SetLockedSlope(true, c.locked);
    paver.CurrentMode() = c.mode;
    EXPECT_TRUE(paver.CalcControlData());
    RecordingScreed& screed = *paver.recording;
    ASSERT_FALSE(screed.leftElevations.empty());
    ASSERT_FALSE(screed.rightElevations.empty());
    if (c.mode == 13009) {
      EXPECT_EQ(screed.rightElevations.front(), 0.0);
      EXPECT_DOUBLE_EQ(screed.leftElevations.back(), std::tan(c.measured - c.locked) * 4.0);
    } else {
      EXPECT_EQ(screed.leftElevations.front(), 0.0);
      EXPECT_DOUBLE_EQ(screed.rightElevations.back(), std::tan(c.locked - c.measured) * 4.0);
    }
  }
}

TEST(DualPaverControlData, TwoDLeftOnADualMachineReturnsAfterTheScreed)
{
  for (unsigned mode : {13019u, 13007u}) {
    SCOPED_TRACE(mode);
    auto f = MakeControlPaver();
    f.paver().CurrentMode() = mode;
    f.paver().LeftDesignCross() = 0.125;
    f.paver().CalcControlData();
    // The edges' design cross slope is worked out only on the full road.
    if (mode == 13019)
      EXPECT_EQ(f.paver().LeftDesignCross(), 0.125);
    else
      EXPECT_EQ(f.paver().LeftDesignCross(), 2e-308);
  }
}

TEST(DualPaverControlData, HeightOffsetGivesTheCrossSlopeDisplayOffset)
{
  struct Case {
    ImplementOffsetType type;
    double slope, height;
    double expected;
  };
  const double h = 0.06;
  for (const Case& c : {Case{IMPLEMENT_OFFSET_HEIGHT, 0.01, h, std::tan(h / 2.5)},
                        Case{IMPLEMENT_OFFSET_SLOPE, 0.01, h, 0.01}, Case{IMPLEMENT_OFFSET_FIXED, 0.02, h, 0.02}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    auto f = MakeControlPaver();
    f.paver().Screed()->SetWidth(2.5);
    CImplementOffsetControl& offset = f.paver().Screed()->GetCrossOffsetControl();
    offset.SetControlType(c.type);
    offset.SetSlopeOffset(c.slope);
    offset.SetHeightOffset(c.height);
    f.paver().CalcControlData();
    EXPECT_DOUBLE_EQ(DisplayOffsetOf::Get(f.paver().Screed()->CrossSlopeSensor()), c.expected);
  }
}

} // namespace
