// The machine-interface excavator from its fixture file, run: the chooser makes it, it starts its
// own GNSS simulator turned to the antenna pair, its event thread's passes follow the simulator
// as it drives, the site records it sends say it moves (bit 0x10000), it gives its track line and
// bucket edge, and the records reach the office through the site server, where the office's
// virtual excavator of the same file stands in the pose the machine sent.
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/dozers/DozerRunSupport.h"
#include "rigvane/tests/excavators/KomatsuExcavatorTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "testsupport/WaitFor.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>
#include <numbers>

namespace komatsu_run_test {

constexpr double kPi = std::numbers::pi;

// The auxiliary antenna a metre ahead and a metre right of the main one: the simulator heads π/4.
XMLExcavator RunRecord()
{
  XMLExcavator record;
  record.MainOffsetAhead = record.MainOffsetRight = record.MainOffsetAbove = 0.0;
  record.AuxOffsetAhead = 1.0;
  record.AuxOffsetRight = 1.0;
  record.AuxOffsetAbove = 0.0;
  record.BoomLength = 5.0;
  record.StickLength = 3.0;
  record.BoomPivotHeightAboveTracks = 1.5;
  record.KomatsuBoomPivotAboveZeroPoint = 0.8795;
  record.Attachments = {excavatortest::NamedAttachment(L"Ditch", 0, 1.2, 1.0)};
  record.CurrentBucket = L"Ditch";
  return record;
}

TEST(KomatsuExcavatorRun, ItDrivesOnItsSimulatorReportsItsTravelAndShapesAndTheOfficeShowsItsPose)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  vesk_test::SiteServer server;
  server.SetProtocolVersion(12); // positions go straight to the server
  vesk_test::NotificationLog machineLog, officeLog;
  auto siteClient = vesk_test::ConnectedClient(server.Port(), L"Digger", L"excavator", machineLog);
  auto office = vesk_test::ConnectedClient(server.Port(), L"Office", L"velmora office", officeLog);
  ASSERT_TRUE(siteClient);
  ASSERT_TRUE(office);
  const std::uint32_t machineId = siteClient->ClientId();
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(office.get());
        return office->GetVeskMachineFromClientId(machineId) != nullptr;
      },
      rigvanetest::kPatience));

  // The fixture names the interface as control type: the chooser makes the interface's model.
  const XMLExcavator record = RunRecord();
  auto file = komatsutest::File(L"Komatsu", L"", false, L"", &record);
  {
    std::unique_ptr<CMachine> chosen(CExcavator::CreateExcavatorFamily(L"Digger", file.get(), false));
    EXPECT_NE(dynamic_cast<CKomatsuExcavator*>(chosen.get()), nullptr);
  }
  // Its simulator's clock, which outlives the machine whose simulator waits on it.
  dovreltest::SteppedClock clock;
  auto machine = std::make_unique<komatsutest::OpenKomatsu>(L"Digger", *file);
  machine->UpdateParametersFromXML(*file);
  machine->setMovementThreshold(0.01);

  // Its own simulator, paced by the test's clock, placed and set going.
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  machine->SetSimulatorSeams(seams);
  ASSERT_TRUE(machine->StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(machine->PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  machine->SetSimulatorActive(true);
  simulator->SetSteadyElevation(true);
  // Turned to the antenna pair by the model, then put down where the run starts.
  CGeoPoint start(5000.0, 3000.0, 100.0);
  machine->SetKomatsuPosition(start, 0.0);
  simulator->ChangeSimulatorPos(start);
  simulator->SetSimulatorVelocity(0.5);
  // The arm as a controller link poses it.
  machine->Pose(0.4, -0.8, -1.6);

  // Every pass that moves sends a record.
  machine->SetSiteLogDistance(0.0);
  dozerrun::RecordForwarder forwarder(*siteClient);
  machine->AddVeskMachinePositionSubscriber(&forwarder);
  rigvanetest::MachineWindows windows;
  CWnd* window = windows.Make();
  ASSERT_TRUE(rigvanetest::DriveSimulatorOnEventThread(*machine, *simulator, clock, windows, window, 6));
  machine->RemoveVeskMachinePositionSubscriber(&forwarder);
  machine->Detach(window);

  // It travelled on the antenna pair's bearing, and its path says so.
  CGeoPoint position;
  double bearing = 0.0;
  machine->GetPositionAndBearing(position, bearing);
  const double dn = position.Northing() - start.Northing();
  const double de = position.Easting() - start.Easting();
  ASSERT_GT(std::hypot(dn, de), 0.1);
  EXPECT_NEAR(std::atan2(de, dn), kPi / 4, 1e-6);
  ASSERT_EQ(machine->Path().Count(), 2);
  EXPECT_NEAR(machine->Path().PathHeading(), kPi / 4, 1e-6);

  // The records it sent while moving carry the moving bit.
  const std::vector<qelv_vesk::VeskMachinePosition> sent = forwarder.Sent();
  ASSERT_GE(sent.size(), 2u);
  const qelv_vesk::VeskMachinePosition last = sent.back();
  EXPECT_NE(last.statusFlags & CKomatsuExcavator::kMovingFlag, 0u);

  // Its two shapes: the track line across the travel under the zero point, the bucket edge.
  std::vector<WORD> kinds;
  std::vector<CGeoPoint> track, edge;
  ASSERT_TRUE(machine->GetAsBuiltShapes(kinds, track, true, true));
  EXPECT_EQ(kinds, std::vector<WORD>{0});
  CGeoPoint origin = machine->Path().LatestPoint();
  EXPECT_NEAR((track[0].Northing() + track[1].Northing()) / 2, origin.Northing(), 1e-9);
  EXPECT_NEAR((track[0].Easting() + track[1].Easting()) / 2, origin.Easting(), 1e-9);
  EXPECT_NEAR(track[0].Elevation(), origin.Elevation() - (1.5 - 0.8795), 1e-9);
  EXPECT_NEAR(std::atan2(track[1].Easting() - track[0].Easting(), track[1].Northing() - track[0].Northing()),
              kPi / 4 + kPi / 2, 1e-6)
      << "square to the travel";
  ASSERT_TRUE(machine->GetAsBuiltShapes(kinds, edge, false, true));
  EXPECT_EQ(kinds, std::vector<WORD>{CKomatsuExcavator::kBucketEdgeShape});
  CGeoPoint left = excavatortest::ToGrid(*machine, machine->ReferencePoint(CExcavator::LeftEdgePoint));
  EXPECT_NEAR(edge[0].Northing(), left.Northing(), 1e-9);
  EXPECT_NEAR(edge[0].Easting(), left.Easting(), 1e-9);
  EXPECT_NEAR(edge[0].Elevation(), left.Elevation(), 1e-9);
  std::list<geo_nee> pastLeft, pastRight;
  machine->GetAsBuiltPastShapes(pastLeft, pastRight);
  EXPECT_EQ(pastLeft.size(), 2u);
  EXPECT_EQ(pastRight.size(), 2u);

  // The office holds the last record the machine sent.
  qelv_vesk::VeskMachinePosition held{};
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(office.get());
        qelv_vesk::CVeskClient* client = office->GetVeskMachineFromClientId(machineId);
        if (!client)
          return false;
        client->GetPosition(&held);
        return held.timeStamp == last.timeStamp && held.northing == last.northing && held.easting == last.easting;
      },
      rigvanetest::kPatience));
  EXPECT_NE(held.statusFlags & CKomatsuExcavator::kMovingFlag, 0u);

  // The office's virtual excavator of the machine's own file, posed by that record.
  CXMLMachineFile published;
  published.NewDocument();
  XMLMachine header;
  ASSERT_TRUE(file->ExtractHeader(header, 0));
  published.CreateHeader(header);
  machine->BuildXML(published);
  std::unique_ptr<CVirtualMachine> mirror(CMachineFactory::Instance()->CreateVirtualMachine(L"Digger", &published));
  ASSERT_NE(mirror, nullptr);
  auto* officeExcavator = dynamic_cast<CKomatsuExcavator*>(mirror->Machine());
  ASSERT_NE(officeExcavator, nullptr) << "the saved file names the interface";
  mirror->UpdateFromVeskMachineData(held);
  CGeoPoint shown;
  double shownBearing = 0.0;
  officeExcavator->GetPositionAndBearing(shown, shownBearing);
  EXPECT_EQ(shown.Northing(), position.Northing());
  EXPECT_EQ(shown.Easting(), position.Easting());
  EXPECT_EQ(shown.Elevation(), position.Elevation());
  EXPECT_EQ(officeExcavator->ExcavatorBoomAngle(), static_cast<double>(static_cast<float>(0.4)));
  EXPECT_EQ(officeExcavator->ExcavatorStickAngle(), static_cast<double>(static_cast<float>(-0.8)));
  EXPECT_EQ(officeExcavator->ExcavatorAttachmentAngle(), static_cast<double>(static_cast<float>(-1.6)));
  for (CExcavator::ExcavatorPoint point :
       {CExcavator::StickPivotPoint, CExcavator::BucketPivotPoint, CExcavator::MidEdgePoint}) {
    CGeoPoint there = machine->ReferencePoint(point);
    CGeoPoint here = officeExcavator->ReferencePoint(point);
    EXPECT_NEAR(here.Northing(), there.Northing(), 1e-6) << point;
    EXPECT_NEAR(here.Easting(), there.Easting(), 1e-6) << point;
    EXPECT_NEAR(here.Elevation(), there.Elevation(), 1e-6) << point;
  }
  siteClient->DisconnectFromServer();
  office->DisconnectFromServer();
}

} // namespace komatsu_run_test
