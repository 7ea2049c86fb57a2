// From a machine on site to its mirror in the office: a "Generic Elevation" machine file makes the
// machine, its simulator drives it, its site records go through a position subscriber into a site
// client, over loopback UDP through the site server to an office client, and the record the office
// holds moves a second machine to the grid point and heading the first one reported.
#include "rigvane/machine/GenericElevation.h"
#include "rigvane/machine/VeskMachinePositionSubscriber.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "testsupport/FuzzSeeds.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

using namespace rigvanetest;

namespace {

using qelv_vesk::VeskMachinePosition;

// Hands every record the machine sends to the machine's site client.
class SiteClientForwarder : public VeskMachinePositionSubscriber {
public:
  explicit SiteClientForwarder(qelv_vesk::CVesk& client) : m_client(client) {}
  void OnVeskMachinePosition(const VeskMachinePosition& record, CMachine*) override
  {
    const long result = m_client.SetPosition(record);
    std::lock_guard<std::mutex> hold(m_lock);
    m_results.push_back(result);
    m_sent.push_back(record);
  }
  std::vector<VeskMachinePosition> Sent()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_sent;
  }
  std::vector<long> Results()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_results;
  }

private:
  qelv_vesk::CVesk& m_client;
  std::mutex m_lock;
  std::vector<VeskMachinePosition> m_sent;
  std::vector<long> m_results;
};

// A "Generic Elevation" machine file with its "Cab" receiver, and the machine it names.
std::unique_ptr<CXMLMachineFile> SiteRecordGenericFile(const wchar_t* name)
{
  MachineFileSpec spec;
  spec.header.Name = name;
  spec.header.Type = CGenericElevation::StaticIdentifier();
  auto file = MakeMachineFile(spec);
  file->CreateRecord(simtest::Record(CGenericElevation::kReceiverName, 13));
  return file;
}

std::unique_ptr<CGenericElevation> SiteRecordMachineNamedBy(CXMLMachineFile& file)
{
  XMLMachine header;
  if (!file.ExtractHeader(header, 0) || header.Type != CGenericElevation::StaticIdentifier())
    return nullptr;
  return std::make_unique<CGenericElevation>(header.Name, file);
}

TEST(MachineSiteRecordEndToEnd, AMachinesRecordsMoveItsMirrorInTheOfficeToTheSamePointAndHeading)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  // Positions travel over the site protocol while the data logger is off (below version 13).
  vesk_test::SiteServer server;
  server.SetProtocolVersion(12);
  vesk_test::NotificationLog machineLog, officeLog;
  auto siteClient = vesk_test::ConnectedClient(server.Port(), L"Grader 7", L"grader", machineLog);
  auto office = vesk_test::ConnectedClient(server.Port(), L"Office", L"velmora office", officeLog);
  ASSERT_TRUE(siteClient);
  ASSERT_TRUE(office);
  const std::uint32_t machineId = siteClient->ClientId();
  // The office takes a position only for a client on its list: the machine must be there first.
  auto officeKnowsTheMachine = [&] {
    qelv_vesk::CVeskListsLock lock(office.get());
    return office->GetVeskMachineFromClientId(machineId) != nullptr;
  };
  ASSERT_TRUE(testsupport::WaitFor(officeKnowsTheMachine, kPatience));

  auto file = SiteRecordGenericFile(L"Grader 7");
  dovreltest::SteppedClock clock;
  auto machine = SiteRecordMachineNamedBy(*file);
  ASSERT_TRUE(machine);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  machine->SetSimulatorSeams(seams);
  ASSERT_TRUE(machine->StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(machine->PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  CGeoPoint start(1000.0, 2000.0, 30.0);
  simulator->ChangeSimulatorPos(start);
  simulator->SetSimHeading(0.7);
  simulator->SetSimulatorVelocity(1.5);

  SiteClientForwarder forwarder(*siteClient);
  machine->AddVeskMachinePositionSubscriber(&forwarder);
  machine->OpenComms();
  ASSERT_TRUE(clock.AwaitWaits(1));
  // The first pass sends. The event thread reads the simulator's latest position whenever it
  // gets to run, so the test lets the simulator move on only once that first record is out:
  // otherwise a late first pass could already see the last position and have nothing to add.
  ASSERT_TRUE(clock.Cycle());
  ASSERT_TRUE(testsupport::WaitFor([&] { return !forwarder.Sent().empty(); }, kPatience));
  // The machine then moves more than the log distance, and a later pass sends where it got to
  // (a change of state can send another record from the start before that).
  for (int tick = 0; tick < 5; ++tick)
    ASSERT_TRUE(clock.Cycle());
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        const std::vector<VeskMachinePosition> sent = forwarder.Sent();
        return std::any_of(sent.begin(), sent.end(), [&](const VeskMachinePosition& r) { return r.northing > start.Northing(); });
      },
      kPatience));
  machine->ShutDownEventThread(false);
  machine->RemoveVeskMachinePositionSubscriber(&forwarder);
  for (long result : forwarder.Results())
    EXPECT_EQ(result, 0);
  const VeskMachinePosition sent = forwarder.Sent().back();
  EXPECT_EQ(sent.clientId, 0u); // no machine-side site client exists in this test
  EXPECT_NEAR(sent.machineValues[3], 0.7, 1e-3);
  EXPECT_GT(sent.northing, start.Northing());

  // The office's client list holds the last record under the machine's client id.
  VeskMachinePosition held{};
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(office.get());
        qelv_vesk::CVeskClient* client = office->GetVeskMachineFromClientId(machineId);
        if (!client)
          return false;
        client->GetPosition(&held);
        // Records of one millisecond share a time stamp: the position tells them apart.
        return held.timeStamp == sent.timeStamp && held.easting == sent.easting && held.northing == sent.northing;
      },
      kPatience));
  EXPECT_EQ(held.clientId, machineId);
  EXPECT_EQ(held.easting, sent.easting);
  EXPECT_EQ(held.northing, sent.northing);
  EXPECT_EQ(held.elevation, sent.elevation);
  EXPECT_EQ(held.machineValues[3], sent.machineValues[3]);
  testsupport::LeaveFuzzSeed("veskmachinedata", "office.bin",
                             std::string(reinterpret_cast<const char*>(&held), sizeof held));

  // The office's mirror of the machine goes where the machine said it was.
  auto mirrorFile = SiteRecordGenericFile(L"Grader 7 (office)");
  auto mirror = SiteRecordMachineNamedBy(*mirrorFile);
  ASSERT_TRUE(mirror);
  mirror->UpdateFromVeskMachineData(held);
  CGeoPoint at;
  double bearing = 0.0;
  mirror->GetPositionAndBearing(at, bearing);
  EXPECT_EQ(at.Easting(), sent.easting);
  EXPECT_EQ(at.Northing(), sent.northing);
  EXPECT_EQ(at.Elevation(), sent.elevation);
  EXPECT_EQ(mirror->Bearing(), static_cast<double>(sent.machineValues[3]));
  EXPECT_FALSE(mirror->IsReversing());

  siteClient->DisconnectFromServer();
  office->DisconnectFromServer();
}

} // namespace
