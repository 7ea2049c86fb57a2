// A bulldozer from its machine file to its picture in the office: its simulator drives it over a
// plane design on the event thread, the blade edges' cut/fill is the plane's closed form, the plan
// view shows the blade and tracks where the body and blade frames put them, and its site records
// go through a site client and the site server to an office client, whose virtual bulldozer,
// made from the same file and moved by the record the office holds, draws the same pixels.
#include "rigvane/tests/dozers/BullDozerTestSupport.h"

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

#include <algorithm>
#include <mutex>

namespace {

using qelv_vesk::VeskMachinePosition;

constexpr double kDozerRunGradeNorth = 0.02;
constexpr double kDozerRunGradeEast = 0.01;
constexpr COLORREF kDozerRunBackground = RGB(20, 40, 200);

double DozerRunDesignAt(double north, double east)
{
  return 30.0 + kDozerRunGradeNorth * (north - 1000.0) + kDozerRunGradeEast * (east - 2000.0);
}

std::unique_ptr<CGeoSurface> DozerRunDesign()
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 900.0, 1900.0, 1100.0, 2100.0, &DozerRunDesignAt);
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

using DozerRecordForwarder = dozerrun::RecordForwarder;
using DozerPicture = dozerrun::Picture;

DozerPicture DrawDozerPlan(CMachine& machine, drawtest::PlanView& view, COLORREF tracks, COLORREF body)
{
  return dozerrun::DrawPlan(machine, view, tracks, body, kDozerRunBackground);
}

drawtest::Box DozerMappedBox(drawtest::PlanView& view, std::vector<CGeoPoint> points, CGeo7PTrans* frame)
{
  drawtest::Box box;
  for (CGeoPoint& p : points) {
    POINT w{};
    drawtest::PlanView::Map(&view, p, frame, w);
    box.left = std::min<int>(box.left, w.x);
    box.right = std::max<int>(box.right, w.x);
    box.top = std::min<int>(box.top, w.y);
    box.bottom = std::max<int>(box.bottom, w.y);
  }
  return box;
}

void ExpectDozerBoxNear(drawtest::Box drawn, drawtest::Box expected, int tolerance)
{
  dozerrun::ExpectBoxNear(drawn, expected, tolerance);
}

TEST(BullDozerEndToEnd, TheSimulatedDozerCutsToThePlaneIsDrawnWhereItIsAndIsDrawnAlikeInTheOffice)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  vesk_test::SiteServer server;
  server.SetProtocolVersion(12);
  vesk_test::NotificationLog machineLog, officeLog;
  auto siteClient = vesk_test::ConnectedClient(server.Port(), L"Dozer 7", L"Bulldozer", machineLog);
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

  // The dozer of a GNSS file, its receiver on the blade, without valves.
  dozertest::DozerFileSpec spec;
  spec.controlType = L"None";
  auto file = dozertest::DozerFile(spec);
  // The clock outlives the dozer, whose simulator's thread waits on it until the dozer ends.
  dovreltest::SteppedClock clock;
  auto dozer = dozertest::MakeDozer(*file);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  dozer->SetSimulatorSeams(seams);
  ASSERT_TRUE(dozer->StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(dozer->PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  EXPECT_EQ(dozer->PositionSensor(), simulator);
  auto design = DozerRunDesign();
  dozer->SetElevationSurface(design.get(), false);
  dozer->SetSimulatorActive(true);
  simulator->SetSteadyElevation(true);
  CGeoPoint start(1000.0, 2000.0, 31.0);
  simulator->ChangeSimulatorPos(start);
  simulator->SetSimHeading(0.3);
  simulator->SetSimulatorVelocity(0.5);

  // Every pass that moves sends a record, so that the last record is the last pass's.
  dozer->SetSiteLogDistance(0.0);
  DozerRecordForwarder forwarder(*siteClient);
  dozer->AddVeskMachinePositionSubscriber(&forwarder);
  rigvanetest::MachineWindows windows;
  CWnd* window = windows.Make();
  ASSERT_TRUE(rigvanetest::DriveSimulatorOnEventThread(*dozer, *simulator, clock, windows, window, 6));
  dozer->RemoveVeskMachinePositionSubscriber(&forwarder);
  dozer->Detach(window);

  // The blade edges' cut/fill: the plane's elevation below each edge minus the edge's.
  CGeoPoint left, right;
  ASSERT_TRUE(dozer->Blade()->LeftEdge(left, true, false));
  ASSERT_TRUE(dozer->Blade()->RightEdge(right, true, false));
  ASSERT_TRUE(left.Ok3DGrid());
  const double leftCutFill = DozerRunDesignAt(left.Northing(), left.Easting()) - left.Elevation();
  const double rightCutFill = DozerRunDesignAt(right.Northing(), right.Easting()) - right.Elevation();
  EXPECT_NEAR(dozer->LeftCutFill(), leftCutFill, 1e-6);
  EXPECT_NEAR(dozer->RightCutFill(), rightCutFill, 1e-6);
  EXPECT_GT(std::abs(leftCutFill), 1e-3) << "the edges are not on the plane: the test tells signs apart";

  // The plan view: tracks in the body frame, the blade's footprint along its edges.
  CGeoPoint position;
  double bearing = 0.0;
  dozer->GetPositionAndBearing(position, bearing);
  drawtest::PlanView view;
  view.north0 = position.Northing();
  view.east0 = position.Easting() - 1.0;
  view.scale = 80.0;
  view.x0 = 350;
  view.y0 = 300;
  const COLORREF tracksColour = dozer->GetPropulsionColor();
  const COLORREF bodyColour = dozer->GetBodyColor();
  const DozerPicture onSite = DrawDozerPlan(*dozer, view, tracksColour, bodyColour);
  std::vector<CGeoPoint> tracks = dozer->DrawingPolygon(5);
  for (const CGeoPoint& p : dozer->DrawingPolygon(6))
    tracks.push_back(p);
  CGeo7PTrans body = dozer->Body();
  ExpectDozerBoxNear(onSite.tracks, DozerMappedBox(view, tracks, &body), 2);
  std::vector<CGeoPoint> edges = {left, right};
  const drawtest::Box blade = DozerMappedBox(view, edges, nullptr);
  drawtest::Box bodyExpected = DozerMappedBox(view, dozer->DrawingPolygon(7), &body);
  bodyExpected.left = std::min(bodyExpected.left, blade.left);
  bodyExpected.right = std::max(bodyExpected.right, blade.right);
  bodyExpected.top = std::min(bodyExpected.top, blade.top);
  bodyExpected.bottom = std::max(bodyExpected.bottom, blade.bottom);
  ExpectDozerBoxNear(onSite.body, bodyExpected, 3);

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
  EXPECT_EQ(held.easting, position.Easting());
  EXPECT_EQ(held.northing, position.Northing());

  // The office's virtual bulldozer from the dozer's own file, moved by that record.
  CXMLMachineFile published;
  published.NewDocument();
  XMLMachine header;
  file->ExtractHeader(header, 0);
  published.CreateHeader(header);
  dozer->BuildXML(published);
  std::unique_ptr<CVirtualMachine> mirror(CMachineFactory::Instance()->CreateVirtualMachine(L"Dozer 7", &published));
  ASSERT_NE(mirror, nullptr);
  ASSERT_NE(dynamic_cast<CBullDozer*>(mirror->Machine()), nullptr);
  mirror->UpdateFromVeskMachineData(held);
  const DozerPicture inOffice = DrawDozerPlan(*mirror, view, tracksColour, bodyColour);
  ExpectDozerBoxNear(inOffice.tracks, onSite.tracks, 1);
  ExpectDozerBoxNear(inOffice.body, onSite.body, 1);

  dozer->SetElevationSurface(nullptr, false);
  dozer.reset();
  siteClient->DisconnectFromServer();
  office->DisconnectFromServer();
}

} // namespace
