// The soil compactor from a machine file as its setup wizard writes it (the receiver, the drum with
// the antenna as its one point): its GNSS simulator drives it over a plane design on the event
// thread, the drum's cut/fill is the plane's height less the drum edge's elevation that the
// antenna's offset gives, and the plan and section drawings put the drum at the pixels those
// edges map to. Published, its site records reach an office client through the site server, and
// the office's virtual compactor stands where it stands and draws its drum alike.
#include "rigvane/compactors/Compactor.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/CompactorBlade.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/compactors/SoilCompactorWizardFile.h"
#include "rigvane/tests/dozers/DozerRunSupport.h"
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
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace compactor_run_test {
namespace {

using namespace soilcompactorfile;

constexpr COLORREF kBackground = RGB(20, 40, 200);
constexpr double kPixelsPerMetre = 50.0;
// Fills lie a pixel inside their one-pixel outline.
constexpr int kPixelSlack = 3;
// The plane's grades: rising north and east.
constexpr double kGradeNorth = 0.06, kGradeEast = 0.03;

double DesignAt(double north, double east)
{
  return 30.0 + kGradeNorth * (north - 1000.0) + kGradeEast * (east - 2000.0);
}

// A section seen from behind, about where the run ends.
CGeo7PTrans SectionTrans()
{
  CGeo7PTrans section;
  section.Set(geo_nee{1003.0, 1999.0, 28.0}, std::numbers::pi / 2, 0.0, 0.0, -1999.0, -500.0, -28.0,
              kPixelsPerMetre, 0.0, 0.0);
  return section;
}

std::unique_ptr<CGeoSurface> Design()
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 900.0, 1900.0, 1100.0, 2100.0, &DesignAt);
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

// The compactor with the simulator's switch the program's Start simulator sets, and its site
// record's distance.
class SimulatedCompactor : public CCompactor {
public:
  using CCompactor::CCompactor;
  using CCompactor::SetSimulatorActive;
  // The distance a pass must move before the machine sends its site record.
  void SetSiteLogDistance(double distance) { m_veskLogDistance = distance; }
};

// The grid offset from the antenna of a point `ahead`, `right` and `up` of it in the drum's frame,
// the drum standing on the plane at heading 0: pitched by the plane's grade along, then rolled by
// its grade across.
CGeoPoint Tilted(double ahead, double right, double up)
{
  const double pitch = std::atan(kGradeNorth), roll = std::atan(kGradeEast);
  const double north = std::cos(pitch) * ahead - std::sin(pitch) * up;
  const double pitchedUp = std::sin(pitch) * ahead + std::cos(pitch) * up;
  return CGeoPoint(north, std::cos(roll) * right - std::sin(roll) * pitchedUp,
                   std::sin(roll) * right + std::cos(roll) * pitchedUp);
}

CGeoPoint Plus(CGeoPoint a, CGeoPoint b)
{
  return CGeoPoint(a.Northing() + b.Northing(), a.Easting() + b.Easting(), a.Elevation() + b.Elevation());
}

drawtest::Box BoxAround(const std::vector<POINT>& points)
{
  drawtest::Box box;
  for (const POINT& w : points) {
    box.left = std::min<int>(box.left, w.x);
    box.right = std::max<int>(box.right, w.x);
    box.top = std::min<int>(box.top, w.y);
    box.bottom = std::max<int>(box.bottom, w.y);
  }
  return box;
}

void ExpectBoxNear(const drawtest::Box& drawn, const drawtest::Box& expected, int tolerance)
{
  ASSERT_FALSE(drawn.Empty());
  EXPECT_NEAR(drawn.left, expected.left, tolerance);
  EXPECT_NEAR(drawn.right, expected.right, tolerance);
  EXPECT_NEAR(drawn.top, expected.top, tolerance);
  EXPECT_NEAR(drawn.bottom, expected.bottom, tolerance);
}

// The compactor of the wizard's file on its simulator, driven north over the plane on the event
// thread until its passes have stopped.
class SoilCompactorRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    file = WizardFile();
    compactor = std::make_unique<SimulatedCompactor>(L"Soil 1", *file);
    compactor->UpdateParametersFromXML(*file);
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    compactor->SetSimulatorSeams(seams);
    ASSERT_TRUE(compactor->StartSimulator());
    simulator = dynamic_cast<CGPSSimulator*>(compactor->Receiver());
    ASSERT_NE(simulator, nullptr);
    compactor->SetElevationSurface(design.get(), false);
    compactor->SetSimulatorActive(true);
    simulator->SetSteadyElevation(true);
    CGeoPoint start(1000.0, 2000.0, 31.0);
    simulator->ChangeSimulatorPos(start);
    simulator->SetSimHeading(0.0);
    simulator->SetSimulatorVelocity(0.5);
    ASSERT_NO_FATAL_FAILURE(BeforeRun());
    CWnd* window = windows.Make();
    ASSERT_TRUE(rigvanetest::DriveSimulatorOnEventThread(*compactor, *simulator, clock, windows, window, 6));
    compactor->Detach(window);
    AfterRun();
    compactor->GetPositionAndBearing(antenna, bearing);
  }
  // What a fixture sets up before the passes start and takes down when they have stopped.
  virtual void BeforeRun() {}
  virtual void AfterRun() {}
  void TearDown() override
  {
    if (compactor)
      compactor->SetElevationSurface(nullptr, false);
    compactor.reset();
  }

  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  std::unique_ptr<CGeoSurface> design = Design();
  std::unique_ptr<CXMLMachineFile> file;
  dovreltest::SteppedClock clock;
  rigvanetest::MachineWindows windows;
  std::unique_ptr<SimulatedCompactor> compactor;
  CGPSSimulator* simulator = nullptr;
  CGeoPoint antenna;
  double bearing = 0.0;
};

TEST_F(SoilCompactorRun, TheDrumsCutFillIsThePlanesHeightLessTheEdgeTheAntennaOffsetGives)
{
  // The simulator holds the antenna the drum's height above the plane, on its heading.
  EXPECT_NEAR(antenna.Northing(), 1000.0 + 6 * 0.5 / 5.0, 0.5) << "the run went north";
  EXPECT_NEAR(bearing, 0.0, 1e-9);
  // The design's triangles hold their elevations to a few parts in ten million.
  EXPECT_NEAR(antenna.Elevation(), DesignAt(antenna.Northing(), antenna.Easting()) + kAbove, 1e-6);

  // The drum's edge where the antenna's offset puts it: ahead of and right of the antenna by the
  // offset's negation, the other edge a drum's width to the right, the middle half way.
  CGeoPoint leftEdge = Plus(antenna, Tilted(-kAhead, -kRight, -kAbove));
  CGeoPoint rightEdge = Plus(antenna, Tilted(-kAhead, -kRight + kDrum, -kAbove));
  CGeoPoint left, right, middle;
  ASSERT_TRUE(compactor->Implement()->LeftEdge(left, true, false));
  ASSERT_TRUE(compactor->Implement()->MidEdge(middle, true));
  ASSERT_TRUE(compactor->Implement()->RightEdge(right, true, false));
  CGeoPoint middleEdge = Plus(antenna, Tilted(-kAhead, -kRight + kDrum / 2.0, -kAbove));
  const struct {
    const char* name;
    CGeoPoint& drawn;
    CGeoPoint& expected;
  } points[] = {{"left", left, leftEdge}, {"middle", middle, middleEdge}, {"right", right, rightEdge}};
  for (const auto& p : points) {
    SCOPED_TRACE(p.name);
    EXPECT_NEAR(p.drawn.Northing(), p.expected.Northing(), 1e-6);
    EXPECT_NEAR(p.drawn.Easting(), p.expected.Easting(), 1e-6);
    EXPECT_NEAR(p.drawn.Elevation(), p.expected.Elevation(), 1e-6);
  }

  // The drum has one cut/fill, both sides show it: the plane's height less the edge's elevation.
  const double cutFill = DesignAt(leftEdge.Northing(), leftEdge.Easting()) - leftEdge.Elevation();
  EXPECT_GT(std::abs(cutFill), 1e-3) << "the edge is off the plane: the test tells a wrong sign apart";
  EXPECT_NEAR(compactor->LeftCutFill(), cutFill, 1e-6);
  EXPECT_NEAR(compactor->RightCutFill(), cutFill, 1e-6);
}

TEST_F(SoilCompactorRun, ThePlanAndSectionDrawTheDrumAtTheEdgesPixels)
{
  CGeoPoint leftEdge = Plus(antenna, Tilted(-kAhead, -kRight, -kAbove));
  CGeoPoint rightEdge = Plus(antenna, Tilted(-kAhead, -kRight + kDrum, -kAbove));

  // The plan, north up at 50 pixels a metre: the drum strip's front and ends, the tyres under its
  // ends and the body one and a half body lengths back from the drum.
  drawtest::PlanView plan =
      drawtest::PlanViewAt(antenna.Northing(), antenna.Easting(), kPixelsPerMetre, 200, 300);
  drawtest::Canvas top(700, 700, kBackground);
  compactor->DrawPlanToDC(top.Dc(), kBackground, &drawtest::PlanView::Map, &plan);
  CGeoPoint rear = Plus(antenna, Tilted(-kAhead - 1.5 * CCompactor::kDefaultLength, -kRight, -kAbove));
  std::vector<POINT> planCorners;
  for (CGeoPoint* p : {&leftEdge, &rightEdge, &rear}) {
    POINT w{};
    drawtest::PlanView::Map(&plan, *p, nullptr, w);
    planCorners.push_back(w);
  }
  {
    SCOPED_TRACE("plan");
    ExpectBoxNear(top.BoxOf(compactor->GetBodyColor()), BoxAround(planCorners), kPixelSlack);
  }

  // The section seen from behind: the drum between its edges, a quarter of its width high.
  CGeo7PTrans section = SectionTrans();
  drawtest::Canvas back(700, 700, kBackground);
  compactor->DrawSectionToDC(back.Dc(), kBackground, section);
  std::vector<POINT> sectionCorners;
  for (double right : {-kRight, -kRight + kDrum})
    for (double up : {-kAbove, -kAbove + kDrum / 4.0}) {
      geo_nee p{};
      Plus(antenna, Tilted(-kAhead, right, up)).GetGrid(p);
      section.Transform(p);
      sectionCorners.push_back(POINT{static_cast<LONG>(p.east), static_cast<LONG>(p.north)});
    }
  {
    SCOPED_TRACE("section");
    ExpectBoxNear(back.BoxOf(compactor->GetBodyColor()), BoxAround(sectionCorners), kPixelSlack);
  }
}

// The same run published: every pass's site record goes from the machine's site client through
// the site server to an office client.
class SoilCompactorSiteRun : public SoilCompactorRun, protected dozerrun::SiteLink {
protected:
  void BeforeRun() override
  {
    server.SetProtocolVersion(12); // positions go straight to the server
    siteClient = vesk_test::ConnectedClient(server.Port(), L"Soil 1", L"compactor", machineLog);
    office = vesk_test::ConnectedClient(server.Port(), L"Office", L"velmora office", officeLog);
    ASSERT_TRUE(siteClient);
    ASSERT_TRUE(office);
    machineId = siteClient->ClientId();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          qelv_vesk::CVeskListsLock lock(office.get());
          return office->GetVeskMachineFromClientId(machineId) != nullptr;
        },
        rigvanetest::kPatience));
    // Every pass that moves sends a record, so that the last record is the last pass's.
    compactor->SetSiteLogDistance(0.0);
    forwarder = std::make_unique<dozerrun::RecordForwarder>(*siteClient);
    compactor->AddVeskMachinePositionSubscriber(forwarder.get());
  }
  void AfterRun() override { compactor->RemoveVeskMachinePositionSubscriber(forwarder.get()); }
  void TearDown() override
  {
    SoilCompactorRun::TearDown();
    CMachineFactory::DestroyInstance();
    DisconnectClients();
  }
  std::uint32_t machineId = 0;
  std::unique_ptr<dozerrun::RecordForwarder> forwarder;
};

TEST_F(SoilCompactorSiteRun, TheOfficesVirtualMachineIsACompactorWhereTheSiteOneIsAndDrawsItsDrumAlike)
{
  const std::vector<qelv_vesk::VeskMachinePosition> sent = forwarder->Sent();
  ASSERT_FALSE(sent.empty());
  const qelv_vesk::VeskMachinePosition last = sent.back();
  qelv_vesk::VeskMachinePosition held{};
  ASSERT_TRUE(dozerrun::WaitForOfficeRecord(*office, machineId, last, held, rigvanetest::kPatience));
  EXPECT_EQ(held.northing, antenna.Northing());
  EXPECT_EQ(held.easting, antenna.Easting());

  // The office's virtual machine of the machine's file, moved by the record it holds.
  auto officeFile = WizardFile();
  std::unique_ptr<CVirtualMachine> mirror(
      CMachineFactory::Instance()->CreateVirtualMachine(L"Soil 1", officeFile.get()));
  ASSERT_NE(mirror, nullptr);
  auto* officeCompactor = dynamic_cast<CCompactor*>(mirror->Machine());
  ASSERT_NE(officeCompactor, nullptr) << "the office's virtual machine is a compactor";
  mirror->UpdateFromVeskMachineData(held);
  CGeoPoint there;
  double heading = 1.0;
  officeCompactor->GetPositionAndBearing(there, heading);
  EXPECT_NEAR(there.Northing(), antenna.Northing(), 1e-6);
  EXPECT_NEAR(there.Easting(), antenna.Easting(), 1e-6);
  EXPECT_NEAR(there.Elevation(), antenna.Elevation(), 1e-3);
  EXPECT_NEAR(heading, bearing, 1e-6);

  // Both draw the drum at the same pixels of one plan.
  drawtest::PlanView plan =
      drawtest::PlanViewAt(antenna.Northing(), antenna.Easting(), kPixelsPerMetre, 200, 300);
  drawtest::Canvas onSite(700, 700, kBackground), inOffice(700, 700, kBackground);
  compactor->DrawPlanToDC(onSite.Dc(), kBackground, &drawtest::PlanView::Map, &plan);
  mirror->DrawPlanToDC(inOffice.Dc(), kBackground, &drawtest::PlanView::Map, &plan);
  ExpectBoxNear(inOffice.BoxOf(officeCompactor->GetBodyColor()), onSite.BoxOf(compactor->GetBodyColor()), 1);
}

} // namespace
} // namespace compactor_run_test
