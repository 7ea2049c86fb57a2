// The range pole's simulator switch: a simulator of the sensor's kind stands in for the real
// receiver or total station, a second start replaces only the running simulator, and one stop
// brings the real sensor back as the pole's only and primary sensor.
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/sensor/PositionSensorSimulator.h"
#include "rigvane/tests/smallmachines/RangePoleTestSupport.h"
#include "rigvane/tests/support/StoppedTickClock.h"

#include <gtest/gtest.h>

using namespace rangepoletest;

TEST(RangePoleSimulator, StartedTwiceAndStoppedOnceRestoresTheRealSensor)
{
  const struct {
    const char* what;
    PoleFileSpec spec;
  } cases[] = {
      {"plain receiver", Receiver(L"GPS")},
      {"laser-augmented receiver", Receiver(L"pzGPS")},
      {"augmented receiver", Receiver(L"HalvexAugmentedGPS")},
      {"code-differential receiver", Receiver(L"HalvexCodeDifferentialGPS")},
      {"generic receiver", Receiver(L"GenericNMEAGPS")},
      {"built-in receiver", Receiver(L"BuildInGPSSSensor")},
      {"total station", Station(kStation)},
  };
  const rigvanetest::StoppedTickClock clock;
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.TickMs = rigvanetest::StoppedTickClock::kTick;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = PoleFile(c.spec);
    auto pole = MakePole(*file);
    ASSERT_TRUE(pole);
    pole->SetSimulatorSeams(seams);
    CPositionSensor* real = pole->PrimarySensor();
    const bool prism = pole->TotalStation() != nullptr;
    ASSERT_TRUE(prism || pole->Receiver());

    pole->SimulatorRequested();
    CPositionSensor* first = pole->PrimarySensor();
    EXPECT_NE(first, real);
    EXPECT_NE(dynamic_cast<CPositionSensorSimulator*>(first), nullptr);
    EXPECT_EQ(prism ? pole->TotalStation() : static_cast<CPositionSensor*>(pole->Receiver()), first);
    ASSERT_EQ(pole->PositionSensors().size(), 1u);
    EXPECT_TRUE(pole->SimulatorActive());

    pole->SimulatorRequested();
    EXPECT_NE(pole->PrimarySensor(), real);
    EXPECT_NE(dynamic_cast<CPositionSensorSimulator*>(pole->PrimarySensor()), nullptr);

    pole->StopSimulator();
    EXPECT_EQ(pole->PrimarySensor(), real);
    ASSERT_EQ(pole->PositionSensors().size(), 1u);
    EXPECT_EQ(pole->PositionSensors()[0], real);
    EXPECT_EQ(prism ? pole->TotalStation() : static_cast<CPositionSensor*>(pole->Receiver()), real);
    EXPECT_FALSE(pole->SimulatorActive());
  }
}

TEST(RangePoleSimulator, APoleDestroyedWhileSimulatingFreesTheRealSensorToo)
{
  // Run under the address sanitizer this shows the real sensor held aside is not leaked.
  const rigvanetest::StoppedTickClock clock;
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.TickMs = rigvanetest::StoppedTickClock::kTick;
  for (const PoleFileSpec& spec : {Receiver(L"pzGPS"), Station(kStation)}) {
    auto file = PoleFile(spec);
    auto pole = MakePole(*file);
    ASSERT_TRUE(pole);
    pole->SetSimulatorSeams(seams);
    CPositionSensor* real = pole->PrimarySensor();
    pole->SimulatorRequested();
    EXPECT_NE(pole->PrimarySensor(), real);
  }
}
