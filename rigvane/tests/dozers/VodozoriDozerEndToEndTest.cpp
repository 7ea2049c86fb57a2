// The Vodozori dozer from its machine file to its picture in the office: its own receiver reaches
// the receiver simulator on loopback TCP, which plays the machine's controller (the cutting-edge
// ends in "DM", the body geometry and blade type in "DI"); the event thread's passes take the
// edges over a plane design, whose closed form gives the edges' cut/fill; the plan view shows the
// maker's tracks and the blade where the body frame and the edges put them; its site records go
// through a site client and the site server to an office client, whose virtual dozer, made from
// the same file and moved by the record the office holds, draws the same pixels. Last, the
// receiver's updates against the event thread and a drawing thread, for the race checkers.
#include "rigvane/tests/dozers/BullDozerTestSupport.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/DozerBlade.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "rigvane/dozers/VodozoriDozer.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VeskMachinePositionSubscriber.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "testsupport/WaitFor.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"
#include "zentha/Ellipsoid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace vodozori_end_to_end_test {

using qelv_vesk::VeskMachinePosition;
using simtest::ScopedLocalization;

constexpr COLORREF kBackground = RGB(20, 40, 200);
constexpr double kGradeNorth = 0.02;
constexpr double kGradeEast = 0.01;

double DesignAt(double north, double east)
{
  return 30.0 + kGradeNorth * (north - 1000.0) + kGradeEast * (east - 2000.0);
}

std::unique_ptr<CGeoSurface> PlaneDesign()
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 900.0, 1900.0, 1100.0, 2100.0, &DesignAt);
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

// A grid point under the calibrated site localization.
CGeoPoint OnSite(ScopedLocalization& localization, double north, double east, double elevation)
{
  CGeoPoint p;
  p.SetTransformation(localization.Transform());
  p.SetGrid(north, east, elevation);
  return p;
}

geo_vector EarthCentred(ScopedLocalization& localization, double north, double east, double elevation)
{
  geo_llh llh = OnSite(localization, north, east, elevation).WGS84();
  geo_vector xyz{};
  EXPECT_TRUE(_llh2xyz(&llh, &xyz));
  return xyz;
}

// The controller's "DM": the two cutting-edge ends and the body antenna on the site grid.
gnsstest::SimMachineData EdgesAt(ScopedLocalization& localization, const CGeoPoint& left, const CGeoPoint& right,
                                 const CGeoPoint& bodyAntenna)
{
  gnsstest::SimMachineData data;
  const geo_vector l = EarthCentred(localization, CGeoPoint(left).Northing(), CGeoPoint(left).Easting(),
                                    CGeoPoint(left).Elevation());
  const geo_vector r = EarthCentred(localization, CGeoPoint(right).Northing(), CGeoPoint(right).Easting(),
                                    CGeoPoint(right).Elevation());
  data.Left[0] = l.x;
  data.Left[1] = l.y;
  data.Left[2] = l.z;
  data.Right[0] = r.x;
  data.Right[1] = r.y;
  data.Right[2] = r.z;
  const geo_vector b = EarthCentred(localization, CGeoPoint(bodyAntenna).Northing(), CGeoPoint(bodyAntenna).Easting(),
                                    CGeoPoint(bodyAntenna).Elevation());
  data.BodyAPC[0] = b.x;
  data.BodyAPC[1] = b.y;
  data.BodyAPC[2] = b.z;
  return data;
}

// Where the body antenna of `data` stands on the site grid once the record carried it: its third
// earth-centred component travels as a float.
CGeoPoint BodyAntennaAsSent(ScopedLocalization& localization, const gnsstest::SimMachineData& data)
{
  geo_vector sent{data.BodyAPC[0], data.BodyAPC[1], static_cast<double>(static_cast<float>(data.BodyAPC[2]))};
  geo_llh llh{};
  EXPECT_TRUE(_xyz2llh(&sent, &llh, 5e-11));
  CGeoPoint p;
  p.SetTransformation(localization.Transform());
  p.SetWGS84(llh);
  return p;
}

// The controller's "DI": the maker's default body and blade type 1.
gnsstest::SimMachineInfo MakersBody()
{
  gnsstest::SimMachineInfo info;
  const double vectors[4][3] = {{2.2, 0.94, -2.549}, {2.2, -0.94, -2.549}, {-0.545, 0.94, -2.471},
                                {-0.545, -0.94, -2.471}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      info.Vectors[i][k] = vectors[i][k];
  info.Heights[0] = info.Heights[1] = -0.45;
  info.Heights[2] = info.Heights[3] = -0.5;
  info.ShoeWidth = 0.5;
  info.BladeType = 1;
  return info;
}

// Hands every record the dozer sends to its site client and keeps the last.
class RecordPublisher : public VeskMachinePositionSubscriber {
public:
  explicit RecordPublisher(qelv_vesk::CVesk& client) : m_client(client) {}
  void OnVeskMachinePosition(const VeskMachinePosition& record, CMachine*) override
  {
    m_client.SetPosition(record);
    std::lock_guard<std::mutex> hold(m_lock);
    m_last = record;
    ++m_count;
  }
  bool Last(VeskMachinePosition& record)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    record = m_last;
    return m_count > 0;
  }

private:
  qelv_vesk::CVesk& m_client;
  std::mutex m_lock;
  VeskMachinePosition m_last{};
  int m_count = 0;
};

// The dozer that sends a site record every pass, however little it moved and however soon after
// the last, and whose grade points the test sets.
class SiteDozer : public CVodozoriDozer {
public:
  SiteDozer(const CString& name, CXMLMachineFile& file) : CVodozoriDozer(name, file)
  {
    m_veskLogDistance = 0.0;
    m_veskLogInterval = 0;
  }
  void SetGradePointOffsets(double offset)
  {
    m_leftCutFillOffset = offset;
    m_rightCutFillOffset = offset;
  }
};

// The dozer of a machine file whose receiver ("Implement Middle") reaches the simulator on
// loopback TCP, the controller reporting its body and the blade's edges; the receiver's antenna
// at the blade's middle.
class VodozoriOnSite : public ::testing::Test {
protected:
  // The blade 3 m wide, 5 m north of the calibration point, its right end 0.06 higher.
  static constexpr double kBladeNorth = 1005.0;
  static constexpr double kLeftEast = 1998.5, kRightEast = 2001.5;
  static constexpr double kLeftZ = 30.2, kRightZ = 30.26;
  // The body reference point 3.5 m behind the blade, the track bottom near the edges' height.
  static constexpr double kBodyNorth = kBladeNorth - 3.5, kBodyEast = 2000.0, kBodyZ = 33.2;

  void SetUp() override
  {
    CVodozoriDozer::ResetSharedReceiverMemory();
    gnsstest::ReceiverSimulator::Options options;
    const geo_llh antenna =
        OnSite(localization, kBladeNorth, (kLeftEast + kRightEast) / 2, (kLeftZ + kRightZ) / 2).WGS84();
    options.Latitude = antenna.lat;
    options.Longitude = antenna.lon;
    options.Height = antenna.height;
    sim = std::make_unique<gnsstest::ReceiverSimulator>(options);
    // The blade's navigation record carries the antenna's position with a fixed solution and the
    // controller's ready status. The body's record is not in the maker's message set: the body
    // antenna comes with the controller's machine data alone.
    const geo_vector middle = EarthCentred(localization, kBladeNorth, (kLeftEast + kRightEast) / 2,
                                           (kLeftZ + kRightZ) / 2);
    const geo_vector bodyAntenna = EarthCentred(localization, kBodyNorth, kBodyEast, kBodyZ);
    sim->SetBladeNav(Nav(middle), Nav(bodyAntenna));
    sim->SetMachineInfo(MakersBody());
    sim->SetMachineData(EdgesAt(localization, CGeoPoint(kBladeNorth, kLeftEast, kLeftZ),
                                CGeoPoint(kBladeNorth, kRightEast, kRightZ),
                                CGeoPoint(kBodyNorth, kBodyEast, kBodyZ)));

    dozertest::DozerFileSpec spec;
    spec.controlType = L"Komatsu";
    spec.sensorInput = L"Komatsu";
    file = dozertest::DozerFile(spec);
    XMLGPS receiver = gnsstest::TcpRecord(sim->Port(), options.Password);
    receiver.Name = L"Implement Middle";
    receiver.MountedOn = L"Implement Middle";
    // In place of the file's plain receiver record of that name.
    while (file->RemoveRecord(receiver))
      ;
    ASSERT_TRUE(file->CreateRecord(receiver));
    dozer = std::make_unique<SiteDozer>(L"Dozer 7", *file);
    dozer->UpdateParametersFromXML(*file);
    gps = dynamic_cast<CGPS*>(dozer->PositionSensor());
    ASSERT_NE(gps, nullptr);
    gps->SetWaits(gnsstest::FastWaits());
    ShortenLinkWaits(gps->Comms());
    gps->SetFarEndSilent([this] { return sim->Quiet(); });
    design = PlaneDesign();
    dozer->SetElevationSurface(design.get(), false);
    window = windows.Make();
  }
  void TearDown() override
  {
    if (dozer) {
      dozer->SetElevationSurface(nullptr, false);
      dozer->Detach(window);
      dozer.reset();
    }
    sim.reset();
    CVodozoriDozer::ResetSharedReceiverMemory();
  }
  // A navigation record at an earth-centred point: fixed solution, ready, heading north.
  static gnsstest::SimDozerNav Nav(const geo_vector& at)
  {
    gnsstest::SimDozerNav nav;
    nav.X = at.x;
    nav.Y = at.y;
    nav.Z = at.z;
    nav.First = kFixedSolution;
    nav.Second = kReadyStatus;
    nav.Heading = 0.0f;
    return nav;
  }
  static constexpr std::uint8_t kFixedSolution = 4, kReadyStatus = 2;

  // Opens the dozer's link and lets the event thread run until the receiver was configured.
  bool Run()
  {
    dozer->Attach(window);
    dozer->OpenComms();
    if (!testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); },
                                     gnsstest::kPatience))
      return false;
    return true;
  }
  // Waits until the receiver holds a left edge at `north` (and the body antenna) and then for
  // three more guidance passes at the window: one whose message was posted but not yet seen, one
  // under way when the edge came, and one that began after it and so took it.
  bool PassesTookLeftEdgeAt(double north)
  {
    const geo_vector expected = EarthCentred(localization, north, kLeftEast, kLeftZ);
    const auto held = [&] {
      geo_vector left{}, right{}, body{};
      bool automatic = false, up = false, down = false, info = false, fifth = false;
      gps->GetVodozoriData(left, right, automatic, up, down, info, fifth);
      gps->GetBodyAPC(body);
      return std::fabs(left.x - expected.x) < 1e-6 && std::fabs(left.y - expected.y) < 1e-6 &&
             std::fabs(left.z - expected.z) < 1e-6 && body.z != GEO_UNSET;
    };
    if (!windows.PumpUntil(held))
      return false;
    return PassesSeen(3);
  }
  bool PassesSeen(std::size_t passes)
  {
    const std::size_t before = windows.Count(window, MM_GUIDANCE_UPDATED);
    return windows.PumpUntil([&] { return windows.Count(window, MM_GUIDANCE_UPDATED) >= before + passes; });
  }
  // Stops the passes: what they left is read without racing them. The link stays open (the
  // receiver's position stays valid) until the dozer goes.
  void Stop() { dozer->ShutDownEventThread(false); }

  ScopedLocalization localization{ScopedLocalization::Calibrated};
  std::unique_ptr<gnsstest::ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<SiteDozer> dozer;
  CGPS* gps = nullptr;
  std::unique_ptr<CGeoSurface> design;
  rigvanetest::MachineWindows windows;
  CWnd* window = nullptr;
};

// The boxes of the tracks' and the body's colours in a plan drawing of `machine`.
struct PlanPicture {
  drawtest::Box tracks;
  drawtest::Box body;
};

PlanPicture DrawPlan(CMachine& machine, drawtest::PlanView& view, COLORREF tracks, COLORREF body)
{
  drawtest::Canvas canvas(700, 700, kBackground);
  machine.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  return PlanPicture{canvas.BoxOf(tracks), canvas.BoxOf(body)};
}

void ExpectBoxNear(drawtest::Box drawn, drawtest::Box expected, int tolerance)
{
  ASSERT_FALSE(drawn.Empty());
  EXPECT_NEAR(drawn.left, expected.left, tolerance);
  EXPECT_NEAR(drawn.right, expected.right, tolerance);
  EXPECT_NEAR(drawn.top, expected.top, tolerance);
  EXPECT_NEAR(drawn.bottom, expected.bottom, tolerance);
}

TEST_F(VodozoriOnSite, TheControllersEdgesCutToThePlaneAreDrawnWhereTheyAreAndAlikeInTheOffice)
{
  vesk_test::SiteServer server;
  server.SetProtocolVersion(12);
  vesk_test::NotificationLog machineLog, officeLog;
  auto siteClient = vesk_test::ConnectedClient(server.Port(), L"Dozer 7", L"Bulldozer", machineLog);
  auto office = vesk_test::ConnectedClient(server.Port(), L"Office", L"velmora office", officeLog);
  ASSERT_TRUE(siteClient);
  ASSERT_TRUE(office);
  const std::uint32_t machineId = siteClient->ClientId();
  RecordPublisher publisher(*siteClient);
  dozer->AddVeskMachinePositionSubscriber(&publisher);
  // However the test ends, no pass publishes to the publisher once it is gone.
  struct Unsubscribe {
    SiteDozer& dozer;
    RecordPublisher& publisher;
    ~Unsubscribe()
    {
      dozer.ShutDownEventThread(false);
      dozer.RemoveVeskMachinePositionSubscriber(&publisher);
    }
  } unsubscribe{*dozer, publisher};

  ASSERT_TRUE(Run());
  ASSERT_TRUE(PassesTookLeftEdgeAt(kBladeNorth));
  Stop();

  // The blade's corners are the controller's edges on the site grid, the body the maker's.
  CDozer6WayBlade* blade = dozer->VodozoriBlade();
  CGeoPoint left, right;
  ASSERT_TRUE(blade->LeftEdge(left, true, false));
  ASSERT_TRUE(blade->RightEdge(right, true, false));
  EXPECT_TRUE(dozer->LeftEdgeValid());
  EXPECT_TRUE(dozer->RightEdgeValid());
  EXPECT_NEAR(left.Northing(), kBladeNorth, 1e-4);
  EXPECT_NEAR(left.Easting(), kLeftEast, 1e-4);
  EXPECT_NEAR(left.Elevation(), kLeftZ, 1e-4);
  EXPECT_NEAR(right.Easting(), kRightEast, 1e-4);
  EXPECT_NEAR(right.Elevation(), kRightZ, 1e-4);
  EXPECT_EQ(dozer->BladeType(), 1);
  EXPECT_EQ(dozer->Geometry(), CVodozoriDozer::BodyGeometry{});
  // The body frame stands at the body antenna the controller's machine data carried, within the
  // float of its third component of where it was put.
  CGeoPoint bodyAntenna = BodyAntennaAsSent(
      localization, EdgesAt(localization, left, right, CGeoPoint(kBodyNorth, kBodyEast, kBodyZ)));
  EXPECT_NEAR(dozer->Body().ShiftX(), bodyAntenna.Easting(), 1e-4);
  EXPECT_NEAR(dozer->Body().ShiftY(), bodyAntenna.Northing(), 1e-4);
  EXPECT_NEAR(dozer->Body().ShiftZ(), bodyAntenna.Elevation(), 1e-4);
  EXPECT_NEAR(dozer->Body().ShiftX(), kBodyEast, 0.5);
  EXPECT_NEAR(dozer->Body().ShiftY(), kBodyNorth, 0.5);
  EXPECT_NEAR(dozer->Body().ShiftZ(), kBodyZ, 0.5);

  // The edges' cut/fill against the plane's closed form: without grade points and at a grade
  // point of 0 each edge its own; at 0.5 the points half a metre in from each edge along the blade.
  CGeoPoint middle;
  ASSERT_TRUE(blade->MidEdge(middle, true));
  const auto cutAt = [](const CGeoPoint& p) {
    CGeoPoint q = p;
    return DesignAt(q.Northing(), q.Easting()) - q.Elevation();
  };
  const auto inward = [](const CGeoPoint& from, const CGeoPoint& to, double distance) {
    CGeoPoint a = from, b = to;
    const double length = CGeoLine(a, b).GridSlopeDistance();
    const double t = distance / length;
    return CGeoPoint(a.Northing() + t * (b.Northing() - a.Northing()), a.Easting() + t * (b.Easting() - a.Easting()),
                     a.Elevation() + t * (b.Elevation() - a.Elevation()));
  };
  struct Case {
    double offset;
    double left, right;
  };
  const Case cases[] = {
      {GEO_UNSET, cutAt(left), cutAt(right)},
      {0.0, cutAt(left), cutAt(right)},
      {0.5, cutAt(inward(left, right, 0.5)), cutAt(inward(right, left, 0.5))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    dozer->SetGradePointOffsets(c.offset);
    EXPECT_NEAR(dozer->LeftCutFill(), c.left, 1e-4);
    EXPECT_NEAR(dozer->RightCutFill(), c.right, 1e-4);
  }
  dozer->SetGradePointOffsets(GEO_UNSET);
  EXPECT_GT(std::abs(cutAt(left) - cutAt(right)), 1e-2) << "the two sides differ: the test tells them apart";
  // Nor is either side the control point's (the blade's middle), which both would give were the
  // edges' own heights not used.
  EXPECT_GT(std::abs(cutAt(middle) - cutAt(left)), 1e-2);
  EXPECT_GT(std::abs(cutAt(middle) - cutAt(right)), 1e-2);

  // The plan view: the maker's tracks through the body frame, the blade's footprint along its
  // edges and, with blade type 1, the front ahead of the body.
  drawtest::PlanView view;
  view.north0 = kBladeNorth - 2.0;
  view.east0 = 2000.0;
  view.scale = 80.0;
  view.x0 = 350;
  view.y0 = 350;
  const COLORREF tracksColour = dozer->GetPropulsionColor();
  const COLORREF bodyColour = dozer->GetBodyColor();
  const PlanPicture onSite = DrawPlan(*dozer, view, tracksColour, bodyColour);
  std::vector<CGeoPoint> tracks = dozer->DrawingPolygon(5);
  for (const CGeoPoint& p : dozer->DrawingPolygon(6))
    tracks.push_back(p);
  CGeo7PTrans body = dozer->Body();
  ExpectBoxNear(onSite.tracks, drawtest::MappedBox(view, tracks, &body), 2);
  std::vector<CGeoPoint> outlines = dozer->DrawingPolygon(7);
  for (const CGeoPoint& p : dozer->DrawingPolygon(8))
    outlines.push_back(p);
  for (const CGeoPoint& p : dozer->FrontPlanOutline())
    outlines.push_back(p);
  ExpectBoxNear(onSite.body,
                drawtest::Joined(drawtest::MappedBox(view, {left, right}, nullptr),
                                 drawtest::MappedBox(view, outlines, &body)),
                3);
  // The blade's top edge is the edges' northing: the blade stands ahead of everything else.
  EXPECT_NEAR(onSite.body.top, drawtest::MappedBox(view, {left, right}, nullptr).top, 1);

  // One more record from the state the picture shows; the office holds it.
  dozer->ForceVeskLogging();
  VeskMachinePosition last{};
  ASSERT_TRUE(publisher.Last(last));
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

  // The office's virtual dozer from the dozer's own file, moved by that record: the same picture.
  CXMLMachineFile published;
  published.NewDocument();
  XMLMachine header;
  file->ExtractHeader(header, 0);
  published.CreateHeader(header);
  dozer->BuildXML(published);
  std::unique_ptr<CVirtualMachine> mirror(CMachineFactory::Instance()->CreateVirtualMachine(L"Dozer 7", &published));
  ASSERT_NE(mirror, nullptr);
  auto* virtualDozer = dynamic_cast<CVodozoriDozer*>(mirror->Machine());
  ASSERT_NE(virtualDozer, nullptr);
  mirror->UpdateFromVeskMachineData(held);
  const PlanPicture inOffice = DrawPlan(*mirror, view, tracksColour, bodyColour);
  ExpectBoxNear(inOffice.tracks, onSite.tracks, 1);
  ExpectBoxNear(inOffice.body, onSite.body, 1);

  siteClient->DisconnectFromServer();
  office->DisconnectFromServer();
}

// The receiver's read thread stores each new "DM" while the event thread's passes take the edges
// and rebuild the outlines, and a drawing thread draws every view and reads the view points and
// the avoidance outline: the race checkers watch all three. The last edges sent are the blade's.
TEST_F(VodozoriOnSite, ReceiverUpdatesMeetTheEventThreadAndTheViewsWithoutARace)
{
  ASSERT_TRUE(Run());
  std::atomic<bool> drawing{true};
  std::atomic<int> drawings{0};
  // The drawing thread ends however the test ends.
  struct Join {
    std::atomic<bool>& drawing;
    std::thread thread;
    ~Join()
    {
      drawing.store(false);
      if (thread.joinable())
        thread.join();
    }
  } views{drawing, std::thread([&] {
    CGeo7PTrans profile, section;
    drawtest::PlanView plan;
    plan.north0 = kBladeNorth;
    plan.east0 = 2000.0;
    plan.scale = 40.0;
    plan.x0 = plan.y0 = 100;
    while (drawing.load()) {
      drawtest::Canvas canvas(200, 200, kBackground);
      dozer->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &plan);
      dozer->DrawProfileToDC(canvas.Dc(), kBackground, profile);
      dozer->DrawSectionToDC(canvas.Dc(), kBackground, section);
      CGeoPoint a, b, c;
      dozer->GetViewPoints(a, b, c);
      CGeoPolyLine outline;
      dozer->CreateAvoidancePolygon(outline, 0.0);
      drawings.fetch_add(1);
    }
  })};
  // The blade moves north a centimetre an update; the body changes its shoe width once.
  constexpr int kUpdates = 12;
  for (int step = 1; step <= kUpdates; ++step) {
    const double north = kBladeNorth + 0.01 * step;
    sim->SetMachineData(EdgesAt(localization, CGeoPoint(north, kLeftEast, kLeftZ),
                                CGeoPoint(north, kRightEast, kRightZ), CGeoPoint(north - 3.5, kBodyEast, kBodyZ)));
    if (step == kUpdates / 2) {
      gnsstest::SimMachineInfo info = MakersBody();
      info.ShoeWidth = 0.6;
      sim->SetMachineInfo(info);
    }
    // A pass or two between the updates, so that the receiver and the passes interleave.
    ASSERT_TRUE(PassesSeen(2));
  }
  ASSERT_TRUE(PassesTookLeftEdgeAt(kBladeNorth + 0.01 * kUpdates));
  ASSERT_TRUE(testsupport::WaitFor([&] { return drawings.load() > 0; }, rigvanetest::kPatience));
  drawing.store(false);
  views.thread.join();
  Stop();

  CGeoPoint left;
  ASSERT_TRUE(dozer->VodozoriBlade()->LeftEdge(left, true, false));
  EXPECT_NEAR(left.Northing(), kBladeNorth + 0.01 * kUpdates, 1e-4);
  EXPECT_NEAR(dozer->Geometry().trackShoeWidth, 0.6, 1e-9);
  // The outlines were rebuilt from the new shoe width: the left track is 0.6 wide.
  const std::vector<CGeoPoint> track = dozer->DrawingPolygon(5);
  ASSERT_EQ(track.size(), 4u);
  EXPECT_NEAR(CGeoPoint(track[2]).Easting() - CGeoPoint(track[1]).Easting(), 0.6, 1e-9);
}

} // namespace vodozori_end_to_end_test
