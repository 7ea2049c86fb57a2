// The asphalt paver at work: made from its file ("Implement Left", "GPS", "NavitronicCAN"), its
// GNSS simulator drives it north over a sloped triangulated design along a straight road read
// back from its RD3 image, on the machine's event thread paced by the test clock. The controller's
// frames on the CAN emulator's link, read at the controller's end, carry the ram-to-prism
// distances of a left-mounted sensor, the front cross-track of the table's reference point, the
// straight road's radius and the reference point's station, each the closed form of where the
// simulator put the antenna. While it runs, the plan window and the profile and section views
// show its outlines where its screed stands, the parts that stand for the controller's link to
// this system red while the controller is silent and back in their colours once it is heard.
// Published through the site server, the office's virtual machine of its file is an asphalt
// paver where it stands, drawn alike.
#include "rigvane/tests/pavers/AsphaltPaverTestSupport.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/dozers/DozerRunSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/tests/support/PlanWndTestSupport.h"
#include "testsupport/WaitFor.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <tuple>
#include <memory>
#include <optional>
#include <vector>

// Named, not anonymous: the file shares a compilation batch with other tests whose anonymous
// namespaces hold constants of the same names.
namespace asphalt_paver_run {

using namespace asphalttest;

// The design: z = kZ0 + kGradeNorth * (north - kN0), rising along the road and level across it.
constexpr double kZ0 = 40.0, kGradeNorth = 0.02;
double DesignAt(double north, double) { return kZ0 + kGradeNorth * (north - steeringtest::kN0); }

// The antenna starts at station 20, kOffset right of the road's line, kAbove over the design.
constexpr double kStartStation = 20.0, kOffset = 0.8, kAbove = 2.0;
constexpr double kVelocity = 0.5;
constexpr int kTicks = 6;

std::int16_t Int16At(const tagCAN_PACKET& frame, int at)
{
  return static_cast<std::int16_t>(frame.data[at] | (frame.data[at + 1] << 8));
}
std::int32_t Int32At(const tagCAN_PACKET& frame, int at)
{
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(frame.data[at]) |
                                   (static_cast<std::uint32_t>(frame.data[at + 1]) << 8) |
                                   (static_cast<std::uint32_t>(frame.data[at + 2]) << 16) |
                                   (static_cast<std::uint32_t>(frame.data[at + 3]) << 24));
}

// The paver with the simulator's switch the program's Start simulator sets.
class RunPaver : public TestAsphaltPaver {
public:
  using TestAsphaltPaver::TestAsphaltPaver;
  using CMachine::SetSimulatorActive;
  CGeo7PTrans& BodyFrame() { return m_bodyTrans; }
  // The distance a pass must move before the machine sends its site record.
  void SetSiteLogDistance(double distance) { m_veskLogDistance = distance; }
};

class AsphaltPaverRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    pavertest::PaverFileSpec spec = Spec(L"NavitronicCAN", SMP_IMPLEMENT_LEFT);
    file = pavertest::PaverFile(spec);
    // The file names its machine's kind, as the office reads it back.
    XMLMachine header;
    ASSERT_TRUE(file->ExtractHeader(header, 0));
    header.Type = CAsphaltPaver::StaticIdentifier();
    ASSERT_TRUE(file->ModifyHeader(header, 0));
    paver = std::make_unique<RunPaver>(L"Paver 3", *file);
    paver->UpdateParametersFromXML(*file);
    can = paver->UseController<BusNavitronicCAN>(*file);
    can->SetClock(clock);
    ASSERT_TRUE(bus.Bound());
    can->UsePortBase(bus.PortBase());
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.Random = [] { return 0; };
    paver->SetSimulatorSeams(seams);
    ASSERT_TRUE(paver->StartSimulator());
    simulator = dynamic_cast<CGPSSimulator*>(paver->Primary());
    ASSERT_NE(simulator, nullptr);
    paver->SetSteeringSurface(road.get(), false);
    paver->SetElevationSurface(design.get(), false);
    paver->CurrentPropulsion()->SetElevationSurface(design.get(), false);
    paver->SetSimulatorActive(true);
    simulator->SetSteadyElevation(true);
    const double north = steeringtest::kN0 + kStartStation, east = steeringtest::kE0 + kOffset;
    CGeoPoint start(north, east, DesignAt(north, east) + kAbove);
    simulator->ChangeSimulatorPos(start);
    simulator->SetSimHeading(0.0);
    simulator->SetSimulatorVelocity(kVelocity);
  }
  void TearDown() override
  {
    if (!paver)
      return;
    paver->ShutDownEventThread(false);
    paver->CloseComms();
    paver->SetSteeringSurface(nullptr, false);
    paver->SetElevationSurface(nullptr, false);
    paver->CurrentPropulsion()->SetElevationSurface(nullptr, false);
    paver.reset();
  }

  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  std::unique_ptr<CGeoRoad> road = steeringtest::StraightRoad();
  std::unique_ptr<CGeoSurface> design = simtest::PlaneTIN(kZ0 - kGradeNorth * steeringtest::kN0, kGradeNorth, 0.0,
                                                          2.0 * (steeringtest::kN0 + steeringtest::kE0));
  dovreltest::SteppedClock clock;
  dovreltest::ControllerBusPeer bus;
  rigvanetest::MachineWindows windows;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<RunPaver> paver;
  BusNavitronicCAN* can = nullptr;
  CGPSSimulator* simulator = nullptr;
};

TEST_F(AsphaltPaverRun, TheControllersFramesCarryTheDistancesAndTheSteeringOfTheClosedForm)
{
  CWnd* window = windows.Make();
  ASSERT_TRUE(rigvanetest::DriveSimulatorOnEventThread(*paver, *simulator, clock, windows, window, kTicks));
  paver->Detach(window);
  // The passes have stopped: every frame they sent is on its way to the controller's end.
  std::vector<tagCAN_PACKET> status, steering, elevation, stationing;
  for (const tagCAN_PACKET& frame : bus.Drain()) {
    switch (frame.id & 0x7FF) {
    case 0x263:
      status.push_back(frame);
      break;
    case 0x223:
      steering.push_back(frame);
      break;
    case 0x323:
      elevation.push_back(frame);
      break;
    case 0x243:
      stationing.push_back(frame);
      break;
    default:
      break;
    }
  }
  CGeoPoint antenna;
  ASSERT_TRUE(simulator->GetPosition(antenna));
  const double travelled = antenna.Northing() - (steeringtest::kN0 + kStartStation);
  EXPECT_NEAR(travelled, kTicks * kVelocity / 5.0, 0.11) << "the run went north, five positions a second";
  EXPECT_NEAR(antenna.Easting(), steeringtest::kE0 + kOffset, 1e-9);

  // The distances and the stationing take turns, one frame per pass, the distances first.
  ASSERT_GE(status.size(), 2u);
  ASSERT_GE(stationing.size(), 2u);
  EXPECT_LE(stationing.size(), status.size());
  // A sensor on the table's left: 0.2 m to the ram on its own side, 2.7 m to the other, in
  // centimetres; the mounting byte says left.
  for (const tagCAN_PACKET& frame : status) {
    EXPECT_EQ(Int16At(frame, 3), -20);
    EXPECT_EQ(Int16At(frame, 5), 270);
    EXPECT_EQ(frame.data[2], 0);
  }
  // The station (tenths of a metre) of the table's reference point at a pass before the frame:
  // the antenna's own, heading north along the road, between the start and where it stands now.
  const std::int32_t lastStation = Int32At(stationing.back(), 2);
  EXPECT_GE(lastStation, static_cast<std::int32_t>(kStartStation * 10.0));
  EXPECT_LE(lastStation, static_cast<std::int32_t>(std::lround((kStartStation + travelled) * 10.0)));

  // The file gives no antenna offsets: the antenna stands over the table's left edge, the 3 m
  // table runs east of it and its reference point lies the left extension (1.25 m) in. Heading
  // north along the straight, the front cross-track is the reference point's offset right of
  // the road's line (millimetres), the left edge's offset from its feature (the line) is the
  // antenna's, and the right edge's goes negated.
  ASSERT_FALSE(steering.empty());
  const tagCAN_PACKET& last = steering.back();
  EXPECT_EQ(Int16At(last, 0), std::lround((kOffset + 1.25) * 1000.0));
  EXPECT_EQ(Int16At(last, 2), std::lround(kOffset * 1000.0));
  EXPECT_EQ(Int16At(last, 4), -std::lround((kOffset + 3.0) * 1000.0));
  EXPECT_NEAR(paver->BodyCrossTrack(), kOffset + 1.25, 1e-6);
  EXPECT_NEAR(paver->Stationing(), kStartStation + travelled, 1e-6);
  // A straight road: radius 0 in the elevation frame's last field.
  ASSERT_FALSE(elevation.empty());
  EXPECT_EQ(Int16At(elevation.back(), 6), 0);
}

} // namespace asphalt_paver_run

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
}

namespace asphalt_paver_run {

constexpr COLORREF kBackground = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBody = RGB(10, 200, 30);
constexpr COLORREF kPropulsion = RGB(90, 60, 220);

CGeoPoint Mean(std::vector<CGeoPoint> points)
{
  double n = 0.0, e = 0.0, z = 0.0;
  for (CGeoPoint& p : points)
    n += p.Northing(), e += p.Easting(), z += p.Elevation();
  const double k = 1.0 / static_cast<double>(points.size());
  return CGeoPoint(n * k, e * k, z * k);
}

// A profile (rotX 0) or section (rotX pi/2) view about the antenna's start, 20 units a metre
// about (200, 200).
CGeo7PTrans ViewAbout(double rotX, double north, double east, double up)
{
  const geo_nee origin{north, east, up};
  CGeo7PTrans view;
  view.Set(origin, rotX, 0.0, 0.0, 200.0, 200.0, 200.0, 20.0, 0.0, 0.0);
  // The shift moves the origin's image: shifted once more by what it lacks, the origin lands on
  // (200, 200, 200).
  geo_nee at = origin;
  view.Transform(at);
  view.Set(origin, rotX, 0.0, 0.0, 400.0 - at.east, 400.0 - at.north, 400.0 - at.elev, 20.0, 0.0, 0.0);
  return view;
}

POINT Through(CGeoPoint point, std::initializer_list<CGeo7PTrans*> frames, bool profile)
{
  geo_nee p{};
  point.GetGrid(p);
  for (CGeo7PTrans* frame : frames)
    frame->Transform(p);
  return profile ? POINT{static_cast<LONG>(p.elev), static_cast<LONG>(p.north)}
                 : POINT{static_cast<LONG>(p.east), static_cast<LONG>(p.north)};
}

class AsphaltPaverRunViews : public AsphaltPaverRun {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    AsphaltPaverRun::SetUp();
    paver->SetBodyColor(kBody);
    paver->SetPropulsionColor(kPropulsion);
    ASSERT_TRUE(window.ShowAt(400, 400, kEast0, kNorth0, 20.0, kBackground));
    // The passes run until the test stops them; the simulator moves only when the clock ticks.
    paver->OpenComms();
    ASSERT_TRUE(clock.AwaitWaits(1));
  }
  void TearDown() override
  {
    window.SetMachine(nullptr);
    AsphaltPaverRun::TearDown();
  }
  // One position: a status frame from the controller first when it `talks` (taken before the
  // clock moves), then the tick, until the pass of the new position has steered (its steering
  // frame comes after the link's state is taken). False when a wait ran out.
  bool Tick(bool talks)
  {
    const auto counts = [&] {
      int c[7] = {};
      can->GetPacketCounts(c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
      return std::array<int, 2>{c[1], c[6]};
    };
    const std::array<int, 2> before = counts();
    if (talks) {
      tagCAN_PACKET status{};
      status.id = 0x3C3;
      status.dlc = 8;
      status.data[0] = 0x85;
      if (!bus.Send(status) || !testsupport::WaitFor([&] { return counts()[1] > before[1]; }, rigvanetest::kPatience))
        return false;
      heardAt = clock.TickCount();
    }
    if (!clock.Cycle())
      return false;
    CGeoPoint driven;
    return simulator->GetPosition(driven) && testsupport::WaitFor(
                                                 [&] {
                                                   CGeoPoint p;
                                                   double b = 0.0;
                                                   paver->GetPositionAndBearing(p, b);
                                                   return p.Northing() == driven.Northing() &&
                                                          counts()[0] > before[0];
                                                 },
                                                 rigvanetest::kPatience);
  }
  // The plan window, the profile and the section as they show the paver now, each part where its
  // outline puts it: the screed in the propulsion's colour, the body's middle in `middleColour`,
  // the cab, hood, hopper and the section's body in `bodyColour`.
  void ExpectViews(COLORREF middleColour, COLORREF bodyColour)
  {
    window.Fill(kBackground);
    window.SetMachine(paver.get());
    window.DrawMachines();
    window.SetMachine(nullptr);
    CGeo7PTrans own = paver->AsphaltTable()->Trans();
    const AsphaltPaverOutlines o = paver->Outlines();
    drawtest::PlanView view = drawtest::PlanViewAt(kNorth0, kEast0, 20.0, 200, 200);
    CGeoPoint left, right;
    paver->AsphaltTable()->LeftEdge(left, false, false);
    paver->AsphaltTable()->RightEdge(right, false, false);
    // The screed, the tracks and the rear share the propulsion's colour.
    std::vector<CGeoPoint> running{left, right, CGeoPoint(left.Northing() - 0.5, left.Easting(), 0.0),
                                   CGeoPoint(right.Northing() - 0.5, right.Easting(), 0.0)};
    for (const std::vector<CGeoPoint>* part : {&o.planLeftTrack, &o.planRightTrack, &o.planRear})
      running.insert(running.end(), part->begin(), part->end());
    const struct {
      const char* what;
      COLORREF colour;
      std::vector<CGeoPoint> points;
    } plan[] = {
        {"screed, tracks and rear", kPropulsion, running},
        {"middle", middleColour, o.planMiddle},
        {"front", kBody, o.planFront},
    };
    for (const auto& part : plan) {
      SCOPED_TRACE(part.what);
      const CRect shown = window.BoxOf(part.colour);
      ASSERT_LE(shown.left, shown.right) << "nothing in that colour";
      drawtest::Box expected = drawtest::MappedBox(view, part.points, &own);
      if (part.colour == kRed) {
        // The receiver's cross (10-pixel arms at its position) is red too.
        CGeoPoint at;
        ASSERT_TRUE(simulator->GetPosition(at));
        POINT c{};
        drawtest::PlanView::Map(&view, at, nullptr, c);
        expected.left = std::min<int>(expected.left, c.x - 10);
        expected.right = std::max<int>(expected.right, c.x + 10);
        expected.top = std::min<int>(expected.top, c.y - 10);
        expected.bottom = std::max<int>(expected.bottom, c.y + 10);
      }
      EXPECT_NEAR(shown.left, expected.left, 2);
      EXPECT_NEAR(shown.right, expected.right, 2);
      EXPECT_NEAR(shown.top, expected.top, 2);
      EXPECT_NEAR(shown.bottom, expected.bottom, 2);
    }

    CGeoPoint antenna;
    ASSERT_TRUE(simulator->GetPosition(antenna));
    drawtest::Canvas profile(400, 400, kBackground), section(400, 400, kBackground);
    CGeo7PTrans side = ViewAbout(0.0, antenna.Northing(), antenna.Easting(), antenna.Elevation());
    CGeo7PTrans across = ViewAbout(std::numbers::pi / 2, antenna.Northing(), antenna.Easting(), antenna.Elevation());
    paver->DrawProfileToDC(profile.Dc(), kBackground, side);
    paver->DrawSectionToDC(section.Dc(), kBackground, across);
    CGeo7PTrans body = paver->BodyFrame();
    for (const auto& [what, points] : {std::pair{"cab", o.profileCab}, std::pair{"hood", o.profileHood},
                                       std::pair{"hopper", o.profileHopper}}) {
      const POINT p = Through(Mean(points), {&body, &side}, true);
      EXPECT_TRUE(profile.Is(p.x, p.y, bodyColour)) << "profile " << what << " at " << p.x << "," << p.y;
    }
    // The section's body between the screed's edges, a third of the body's width high.
    CGeoPoint l, r;
    paver->AsphaltTable()->LeftEdge(l, true, false);
    paver->AsphaltTable()->RightEdge(r, true, false);
    const double third = paver->BodyWidth() / 3.0;
    const CGeoPoint inside = Mean({l, r, CGeoPoint(l.Northing(), l.Easting(), l.Elevation() + third),
                                   CGeoPoint(r.Northing(), r.Easting(), r.Elevation() + third)});
    const POINT s = Through(inside, {&across}, false);
    EXPECT_TRUE(section.Is(s.x, s.y, bodyColour)) << "section body at " << s.x << "," << s.y;
  }

  static constexpr double kNorth0 = steeringtest::kN0 + kStartStation, kEast0 = steeringtest::kE0 + kOffset;
  planwndtest::TestPlanWnd window;
  // The test clock's tick when the controller was last heard.
  DWORD heardAt = 0;
};

TEST_F(AsphaltPaverRunViews, TheWindowsShowTheOutlinesRedWhileTheControllerIsSilent)
{
  // The controller talks: the outlines in their colours where the screed stands.
  for (int tick = 0; tick < 3; ++tick) {
    ASSERT_TRUE(Tick(true)) << tick;
    EXPECT_FALSE(paver->PCCommsLost()) << tick;
  }
  {
    SCOPED_TRACE("talking");
    ExpectViews(kYellow, kBody);
  }
  // It falls silent: a second of the clock is within its rate, the first position past it finds
  // the link down.
  int silent = 0;
  for (; clock.TickCount() - heardAt <= 1000; ++silent) {
    ASSERT_LT(silent, 50) << "the clock does not move";
    ASSERT_TRUE(Tick(false)) << silent;
    EXPECT_EQ(paver->PCCommsLost(), clock.TickCount() - heardAt > 1000) << silent;
  }
  EXPECT_GE(silent, 2) << "the positions come more than once a second";
  ASSERT_TRUE(paver->PCCommsLost());
  {
    SCOPED_TRACE("silent");
    ExpectViews(kRed, kRed);
  }
  // Heard again: the next position brings the colours back.
  ASSERT_TRUE(Tick(true));
  EXPECT_FALSE(paver->PCCommsLost());
  {
    SCOPED_TRACE("heard again");
    ExpectViews(kYellow, kBody);
  }
  paver->ShutDownEventThread(false);
}

// The run published: every pass's site record goes from the machine's site client through the
// site server to an office client, whose virtual machine of the paver's file is an asphalt paver
// standing where the paver stands and drawing its outlines alike.
class AsphaltPaverSiteRun : public AsphaltPaverRun, protected dozerrun::SiteLink {
protected:
  void TearDown() override
  {
    AsphaltPaverRun::TearDown();
    CMachineFactory::DestroyInstance();
    DisconnectClients();
  }
};

TEST_F(AsphaltPaverSiteRun, TheOfficesVirtualMachineIsAnAsphaltPaverWhereTheSiteOneIsAndDrawsItAlike)
{
  server.SetProtocolVersion(12); // positions go straight to the server
  siteClient = vesk_test::ConnectedClient(server.Port(), L"Paver 3", L"asphalt paver", machineLog);
  office = vesk_test::ConnectedClient(server.Port(), L"Office", L"velmora office", officeLog);
  ASSERT_TRUE(siteClient);
  ASSERT_TRUE(office);
  const std::uint32_t machineId = siteClient->ClientId();
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(office.get());
        return office->GetVeskMachineFromClientId(machineId) != nullptr;
      },
      rigvanetest::kPatience));
  // Every pass that moves sends a record, so that the last record is the last pass's.
  paver->SetSiteLogDistance(0.0);
  dozerrun::RecordForwarder forwarder(*siteClient);
  paver->AddVeskMachinePositionSubscriber(&forwarder);
  CWnd* window = windows.Make();
  const bool ran = rigvanetest::DriveSimulatorOnEventThread(*paver, *simulator, clock, windows, window, kTicks);
  paver->Detach(window);
  paver->RemoveVeskMachinePositionSubscriber(&forwarder);
  ASSERT_TRUE(ran);
  CGeoPoint antenna;
  double bearing = 0.0;
  paver->GetPositionAndBearing(antenna, bearing);

  const std::vector<qelv_vesk::VeskMachinePosition> sent = forwarder.Sent();
  ASSERT_FALSE(sent.empty());
  const qelv_vesk::VeskMachinePosition last = sent.back();
  qelv_vesk::VeskMachinePosition held{};
  ASSERT_TRUE(dozerrun::WaitForOfficeRecord(*office, machineId, last, held, rigvanetest::kPatience));
  EXPECT_EQ(held.northing, antenna.Northing());
  EXPECT_EQ(held.easting, antenna.Easting());

  // The office's virtual machine of the paver's file, moved by the record it holds.
  auto officeFile = std::make_unique<CXMLMachineFile>();
  ASSERT_TRUE(officeFile->ReadFromString(file->WriteToStringW(false)));
  std::unique_ptr<CVirtualMachine> mirror(
      CMachineFactory::Instance()->CreateVirtualMachine(L"Paver 3", officeFile.get()));
  ASSERT_NE(mirror, nullptr);
  auto* officePaver = dynamic_cast<CAsphaltPaver*>(mirror->Machine());
  ASSERT_NE(officePaver, nullptr) << "the office's virtual machine is an asphalt paver";
  mirror->UpdateFromVeskMachineData(held);
  CGeoPoint there;
  double heading = 1.0;
  officePaver->GetPositionAndBearing(there, heading);
  EXPECT_NEAR(there.Northing(), antenna.Northing(), 1e-6);
  EXPECT_NEAR(there.Easting(), antenna.Easting(), 1e-6);
  EXPECT_NEAR(there.Elevation(), antenna.Elevation(), 1e-3);
  EXPECT_NEAR(heading, bearing, 1e-6);

  // Both draw the body at the same pixels of one plan.
  drawtest::PlanView plan = drawtest::PlanViewAt(antenna.Northing(), antenna.Easting(), 20.0, 300, 300);
  drawtest::Canvas onSite(600, 600, RGB(0, 0, 0)), inOffice(600, 600, RGB(0, 0, 0));
  paver->DrawPlanToDC(onSite.Dc(), RGB(0, 0, 0), &drawtest::PlanView::Map, &plan);
  mirror->DrawPlanToDC(inOffice.Dc(), RGB(0, 0, 0), &drawtest::PlanView::Map, &plan);
  for (const auto& [what, site, office] : {std::tuple{"body", paver->GetBodyColor(), officePaver->GetBodyColor()},
                                          std::tuple{"running gear", paver->GetPropulsionColor(),
                                                     officePaver->GetPropulsionColor()}}) {
    SCOPED_TRACE(what);
    const drawtest::Box expected = onSite.BoxOf(site);
    ASSERT_FALSE(expected.Empty());
    dozerrun::ExpectBoxNear(inOffice.BoxOf(office), expected, 1);
  }
}

} // namespace asphalt_paver_run
