// The tow scraper's simulator start: which simulators replace which receivers, their mounts,
// their order in the machine's list and the rear one's motion limits; simulators held still on
// a clock that never ticks.
#include "rigvane/tests/graders/TowScraperTestSupport.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/totalstation/TotalStationSimulator.h"

#include <gtest/gtest.h>

namespace towscrapersimulatortest {

using towscrapertest::HeldTickClock;
using towscrapertest::MakeTowScraper;
using towscrapertest::TowScraperFile;
using towscrapertest::TowScraperFileSpec;

// Starts the simulator on a machine with real receivers and checks what stands in their place.
// With a station in front the rear receiver is dropped, and the front sensor becomes the primary
// one.
TEST(TowScraperSimulator, TheReceiversBecomeSimulatorsOfTheirKindAndAFrontStationGoesAlone)
{
  enum class Kind { Plain, Precision, Station, None };
  // The plain kind is asked last, so a simulator that also passes as a CGPSSimulator is still
  // reported by its narrower kind. A receiver that was not replaced comes out as None and fails
  // its case.
  const auto kindOf = [](CPositionSensor* sensor) {
    if (!sensor)
      return Kind::None;
    if (dynamic_cast<CTotalStationSimulator*>(sensor))
      return Kind::Station;
    if (dynamic_cast<CpzGPSSimulator*>(sensor))
      return Kind::Precision;
    return dynamic_cast<CGPSSimulator*>(sensor) ? Kind::Plain : Kind::None;
  };
  struct Case {
    CString front;
    CString rear;
    Kind frontKind;
    Kind rearKind;
  };
  const Case cases[] = {
      {L"GPS", L"", Kind::Plain, Kind::None},
      {L"GPS", L"GPS", Kind::Plain, Kind::Plain},
      {L"pzGPS", L"pzGPS", Kind::Precision, Kind::Precision},
      {L"GPS", L"pzGPS", Kind::Plain, Kind::Precision},
      // A total station on the front bowl: the rear receiver is closed and deleted, not simulated.
      {L"TotalStation", L"GPS", Kind::Station, Kind::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.front + L"+" + c.rear).GetString());
    TowScraperFileSpec spec;
    spec.frontType = c.front;
    spec.rearType = c.rear;
    auto file = TowScraperFile(spec);
    // Declared before the machine and so destroyed after it, because the seams hand the machine's
    // simulators a pointer to this clock.
    HeldTickClock clock;
    auto machine = MakeTowScraper(*file);
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.TickMs = HeldTickClock::kTickMs;
    // Has to come before StartSimulator, which makes the simulators that use the clock.
    machine->SetSimulatorSeams(seams);
    ASSERT_TRUE(machine->StartSimulator());
    // Fetched only after the start: the start puts other objects in place of the receivers, and an
    // earlier pointer would be stale.
    CPositionSensor* front = machine->FrontSensor();
    EXPECT_EQ(kindOf(front), c.frontKind);
    EXPECT_EQ(kindOf(machine->RearSensor()), c.rearKind);
    EXPECT_EQ(front->Name(), CString(CTowScraper::kFrontName));
    EXPECT_EQ(front->MountPosition(), SMP_IMPLEMENT_LEFT);
    EXPECT_EQ(machine->PrimarySensor(), c.rearKind == Kind::None ? front : machine->RearSensor());
    std::vector<CPositionSensor*> expected{front};
    if (c.rearKind != Kind::None) {
      CPositionSensor* rear = machine->RearSensor();
      expected.push_back(rear);
      EXPECT_EQ(rear->Name(), CString(CTowScraper::kRearName));
      EXPECT_EQ(rear->MountPosition(), SMP_IMPLEMENT_RIGHT);
      // Tighter than the 0.015 that a real rear receiver is given.
      EXPECT_DOUBLE_EQ(rear->SensorPath().MinPosTolerance(), 0.005);
      auto* motion = dynamic_cast<CPositionSensorSimulator*>(rear);
      ASSERT_NE(motion, nullptr);
      EXPECT_TRUE(motion->OnIndependentBlade());
    }
    EXPECT_EQ(machine->PositionSensors(), expected);
    // The cast gives null for a sensor that is no simulator, and the flag is not checked for a
    // station.
    if (auto* motion = dynamic_cast<CPositionSensorSimulator*>(front);
        motion && c.frontKind != Kind::Station) {
      EXPECT_TRUE(motion->OnIndependentBlade());
    }
  }
}

} // namespace towscrapersimulatortest
