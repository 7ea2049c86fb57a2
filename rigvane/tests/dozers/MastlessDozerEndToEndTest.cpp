// A mastless dozer from its machine file to its picture in the office: its simulator drives it
// over a plane design on the event thread, the body takes the plane's slopes below the body
// antenna and the track footprint follows the body frame, and its site records go through a site
// client and the site server to an office client, whose virtual mastless dozer, made from the
// same configuration and moved by the record the office holds, draws the same pixels.
#include "rigvane/tests/dozers/MastlessDozerTestSupport.h"

#include "rigvane/tests/dozers/DozerRunSupport.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VeskMachinePositionSubscriber.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "testsupport/WaitFor.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mastlesstest {
namespace {

using qelv_vesk::VeskMachinePosition;

constexpr double kGradeNorth = 0.02;
constexpr double kGradeEast = 0.01;
constexpr COLORREF kBackground = RGB(20, 40, 200);

double PlaneAt(double north, double east) { return 30.0 + kGradeNorth * (north - 1000.0) + kGradeEast * (east - 2000.0); }

std::unique_ptr<CGeoSurface> Plane()
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 900.0, 1900.0, 1100.0, 2100.0, &PlaneAt);
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

// The stepped clock for the simulator's ticks only: any other wait (a command's reply time-out
// while the simulated receiver takes the configuration, before its link is open) ends at once.
class SteppedTicks : public dovreltest::SteppedClock {
public:
  static constexpr DWORD kTickMs = 777;
  DWORD Wait(HANDLE event, DWORD ms) const override
  {
    if (ms == kTickMs)
      return dovreltest::SteppedClock::Wait(event, ms);
    return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
};

dozerrun::Picture DrawPlan(CMachine& machine, drawtest::PlanView& view, COLORREF tracks, COLORREF body)
{
  return dozerrun::DrawPlan(machine, view, tracks, body, kBackground);
}

} // namespace

TEST(MastlessDozerEndToEnd, TheSimulatedDozerSitsOnThePlaneAndIsDrawnAlikeInTheOffice)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  vesk_test::SiteServer server;
  server.SetProtocolVersion(12);
  vesk_test::NotificationLog machineLog, officeLog;
  auto siteClient = vesk_test::ConnectedClient(server.Port(), L"Mastless 3", L"Bulldozer", machineLog);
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

  // The mastless dozer of a file with the front and rear antennas, without valves.
  MastlessFileSpec spec;
  spec.controlType = L"None";
  spec.record->MeasureSlant = false;
  auto file = MastlessFile(spec);
  auto dozer = MakeMastless(*file);
  SteppedTicks clock;
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.TickMs = SteppedTicks::kTickMs;
  dozer->SetSimulatorSeams(seams);
  ASSERT_TRUE(dozer->StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(dozer->PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  EXPECT_EQ(dozer->JDStatus(), 1);
  auto design = Plane();
  dozer->SetElevationSurface(design.get(), false);
  dozer->SetSimulatorActive(true);
  simulator->SetSteadyElevation(true);
  CGeoPoint start(1000.0, 2000.0, 31.0);
  simulator->ChangeSimulatorPos(start);
  simulator->SetSimHeading(0.3);
  simulator->SetSimulatorVelocity(0.5);

  dozer->SetSiteLogDistance(0.0);
  dozerrun::RecordForwarder forwarder(*siteClient);
  dozer->AddVeskMachinePositionSubscriber(&forwarder);
  rigvanetest::MachineWindows windows;
  CWnd* window = windows.Make();
  ASSERT_TRUE(rigvanetest::DriveSimulatorOnEventThread(*dozer, *simulator, clock, windows, window, 6));
  dozer->RemoveVeskMachinePositionSubscriber(&forwarder);
  dozer->Detach(window);

  // The body's attitude: the plane's slopes along and across the machine's heading, as the body's
  // rotations.
  CGeoPoint position;
  double bearing = 0.0;
  dozer->GetPositionAndBearing(position, bearing);
  bearing = dozer->Heading();
  const double along = std::atan(kGradeNorth * std::cos(bearing) + kGradeEast * std::sin(bearing));
  const double across = std::atan(-kGradeNorth * std::sin(bearing) + kGradeEast * std::cos(bearing));
  double mainRotation = 0.0, crossRotation = 0.0;
  CBullDozer::BodyRotationsFromSlopes(along, across, mainRotation, crossRotation);
  EXPECT_NEAR(dozer->MainSlope(), mainRotation, 1e-3);
  EXPECT_NEAR(dozer->CrossSlope(), crossRotation, 1e-3);
  EXPECT_GT(std::fabs(dozer->MainSlope()), 5e-3) << "the plane tilts the body: the test tells it from level";

  // The track footprint's corners lie in the body frame below the body antenna.
  CGeoPoint corner;
  ASSERT_TRUE(dozer->AsBuiltFrontEdgeLeft(corner, true));
  geo_nee expected{dozer->FrontTrackEdge(), -1.0, -dozer->MastlessBlade()->SensorOffsetAbove()};
  dozer->Body().Transform(expected);
  EXPECT_NEAR(corner.Northing(), expected.north, 1e-9);
  EXPECT_NEAR(corner.Easting(), expected.east, 1e-9);
  EXPECT_NEAR(corner.Elevation(), expected.elev, 1e-9);

  // The plan view of the dozer on the site.
  drawtest::PlanView view;
  view.north0 = position.Northing();
  view.east0 = position.Easting() - 1.0;
  view.scale = 60.0;
  view.x0 = 350;
  view.y0 = 350;
  const COLORREF tracksColour = dozer->GetPropulsionColor();
  const COLORREF bodyColour = dozer->GetBodyColor();
  const dozerrun::Picture onSite = DrawPlan(*dozer, view, tracksColour, bodyColour);
  ASSERT_FALSE(onSite.tracks.Empty());

  // The office holds the dozer's last record.
  const std::vector<VeskMachinePosition> sent = forwarder.Sent();
  ASSERT_FALSE(sent.empty());
  const VeskMachinePosition last = sent.back();
  VeskMachinePosition held{};
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(office.get());
        qelv_vesk::CVeskClient* client = office->GetVeskMachineFromClientId(machineId);
        if (!client)
          return false;
        client->GetPosition(&held);
        return held.timeStamp == last.timeStamp && held.easting == last.easting && held.northing == last.northing;
      },
      rigvanetest::kPatience));

  // The office's virtual dozer from the dozer's configuration, moved by that record: a mastless
  // dozer again, drawn where the dozer on the site is.
  CXMLMachineFile published;
  published.NewDocument();
  XMLMachine header;
  file->ExtractHeader(header, 0);
  published.CreateHeader(header);
  dozer->BuildXML(published);
  std::unique_ptr<CVirtualMachine> mirror(CMachineFactory::Instance()->CreateVirtualMachine(L"Mastless 3", &published));
  ASSERT_NE(mirror, nullptr);
  auto* copy = dynamic_cast<CMastlessDozer*>(mirror->Machine());
  ASSERT_NE(copy, nullptr);
  mirror->UpdateFromVeskMachineData(held);
  CGeoPoint left, copyLeft;
  ASSERT_TRUE(dozer->Blade()->LeftEdge(left, true, false));
  ASSERT_TRUE(copy->Blade()->LeftEdge(copyLeft, true, false));
  EXPECT_NEAR(copyLeft.Easting(), left.Easting(), 1e-3);
  EXPECT_NEAR(copyLeft.Northing(), left.Northing(), 1e-3);
  const dozerrun::Picture inOffice = DrawPlan(*mirror, view, tracksColour, bodyColour);
  dozerrun::ExpectBoxNear(inOffice.tracks, onSite.tracks, 1);
  dozerrun::ExpectBoxNear(inOffice.body, onSite.body, 1);

  dozer->SetElevationSurface(nullptr, false);
  dozer.reset();
  siteClient->DisconnectFromServer();
  office->DisconnectFromServer();
}

} // namespace mastlesstest
