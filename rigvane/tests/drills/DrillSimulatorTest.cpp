// The drill's simulator start: the receiver replaced by a GNSS simulator of the same name, the
// only position sensor, placed about the boom pivot; a rig positioned through the hub has none to
// replace. The sensor button list's one combination.
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "rigvane/tests/drills/DrillTestSupport.h"

#include <gtest/gtest.h>

namespace drill_simulator_test {

using drilltest::DrillFromRecord;

XMLDrill AntennaRecord()
{
  XMLDrill record;
  record.BoomLength = 4.0;
  record.MainOffsetAhead = -1.0;
  record.MainOffsetRight = 0.5;
  record.MainOffsetAbove = 1.5;
  record.AuxOffsetAhead = -1.0;
  record.AuxOffsetRight = -1.5;
  record.AuxOffsetAbove = 1.5;
  return record;
}

} // namespace drill_simulator_test

using namespace drill_simulator_test;

TEST(DrillSimulatorStart, TheReceiverBecomesASimulatorOfTheSameName)
{
  const auto drill = DrillFromRecord(AntennaRecord());
  dovreltest::SteppedClock clock;
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  drill->SetSimulatorSeams(seams);
  const CString name = drill->PrimarySensor()->Name();
  ASSERT_TRUE(drill->StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(drill->PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  EXPECT_EQ(simulator->Name(), name);
  EXPECT_EQ(drill->Receiver(), simulator);
  ASSERT_EQ(drill->PositionSensors().size(), 1u);
  EXPECT_EQ(drill->PositionSensors()[0], simulator);
  // Started again, the simulator itself is replaced: one sensor still.
  ASSERT_TRUE(drill->StartSimulator());
  EXPECT_EQ(drill->PositionSensors().size(), 1u);
  drill->PrimarySensor()->CloseComms();
}

TEST(DrillSimulatorStart, ARigOnTheHubHasNoReceiverToReplace)
{
  XMLMachine header;
  header.CurrentPositionInput = L"Vendrak";
  const auto drill = DrillFromRecord(AntennaRecord(), header);
  EXPECT_FALSE(drill->StartSimulator());
  EXPECT_TRUE(drill->PositionSensors().empty());
}

TEST(DrillButtons, OneCombinationOfTheReceiversButton)
{
  const auto drill = DrillFromRecord(AntennaRecord());
  drill->MakeButtonList();
  std::vector<unsigned> ids;
  drill->ButtonList()->Combinations(ids);
  ASSERT_EQ(ids, std::vector<unsigned>{13010u});
  EXPECT_EQ(drill->CurrentCombination(), 13010u);
  unsigned id = 13010;
  std::vector<SensorButtonID> buttons;
  drill->ButtonList()->GetButtonList(id, buttons);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].identifier, drill->PrimarySensor()->Name());
  EXPECT_TRUE(buttons[0].is3D);
}
