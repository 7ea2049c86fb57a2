// The drill's simulator start: the receiver replaced by a GNSS simulator of the same name, the
// only position sensor, placed about the boom pivot; a rig positioned through the hub has none to
// replace. The sensor button list's one combination.
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "rigvane/tests/drills/DrillTestSupport.h"
#include "rigvane/tests/support/HubFixture.h"

#include <gtest/gtest.h>

#include <atomic>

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

// The process's hub factory, which a rig positioned through the hub makes, pointed at a test hub
// on loopback for the test's time and gone after it.
class HubOnLoopback {
public:
  HubOnLoopback()
  {
    vendrak::CSensorFactory::SetInstanceSettings(vendraktest::FastSettings(m_now));
    vendrak::CSensorFactory::Instance().UpdateParameters(vendraktest::TestHub::Address(), m_hub.ControlPort(),
                                                         m_dataPort);
  }
  // The record a machine file names this hub with (reading the file then keeps the link).
  XMLVendrak Link() const { return rigvanetest::TestHubLink(m_hub, m_dataPort); }
  ~HubOnLoopback()
  {
    vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings({});
  }

private:
  std::atomic<std::int64_t> m_now{1000};
  vendraktest::TestHub m_hub;
  std::uint16_t m_dataPort = vendraktest::FreeUdpPort();
};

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
  const HubOnLoopback hub;
  drilltest::DrillFileSpec contents;
  contents.header.CurrentPositionInput = L"Vendrak";
  const XMLDrill record = AntennaRecord();
  contents.drill = &record;
  auto file = drilltest::DrillFile(contents);
  file->CreateRecord(hub.Link());
  const auto drill = drilltest::OpenDrill::FromFile(*file);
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
