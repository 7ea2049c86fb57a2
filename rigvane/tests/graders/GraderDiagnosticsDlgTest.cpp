// The motor grader's diagnostics tab on the headless screen, as the grader hands it out ahead of
// the machine's own pages: its labels and name, the body's and the blade's attitude with pitch
// shown at the opposite sign and roll as held, the rotation edit moved only by a blade that
// reports a rotation, the antenna and the blade edges in site coordinates, and nothing changed by
// a timer of another id. A grader made anew gives a new page in place of the old.
#include "rigvane/graders/GraderDiagnosticsDlg.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/GraderBlade.h"
#include "dovrel/implement/RotationSensor.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "rigvane/tests/graders/MotorGraderTestSupport.h"
#include "rigvane/tests/haul/DumpTruckTestSupport.h"
#include "rigvane/tests/support/MachineGuidanceTestSupport.h"
#include "testsupport/WaitFor.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace grader_diagnostics_test {

using namespace gradertest;
using Tab = CGraderDiagnosticsDlg;

constexpr double Deg(double degrees)
{
  return degrees * std::numbers::pi / 180.0;
}

std::wstring Shown(HWND page, UINT id)
{
  wchar_t text[256] = {};
  ::GetDlgItemTextW(page, static_cast<int>(id), text, 256);
  return text;
}

class GraderDiagnosticsTab : public testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    m_previousUnit = CQuantityUnits::Instance()->HorizontalDistance();
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    file = GraderFile({});
    grader = MakeGrader(*file);
    host = ::CreateWindowExW(0, L"#32770", L"Diagnostics", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 900,
                             560, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    grader->GetDiagnosticPages(pages, nullptr);
    tab = grader->DiagnosticsPage();
    ASSERT_NE(tab, nullptr);
  }
  void TearDown() override
  {
    if (tab && tab->GetSafeHwnd())
      tab->DestroyWindow();
    if (grader)
      grader->EndDiagnostics();
    if (host)
      ::DestroyWindow(host);
    dlgtest::Pump();
    grader.reset();
    CQuantityUnits::Instance()->SetHorizontalDistance(m_previousUnit);
  }
  void Open()
  {
    ASSERT_TRUE(tab->Create(Tab::IDD, CWnd::FromHandle(host)));
    tab->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  void Tick(UINT_PTR id = Tab::kTimer) { ::SendMessageW(tab->m_hWnd, WM_TIMER, id, 0); }
  // What a position record moves the grader to.
  void Pose(double north, double east, double heading, double cross, double main)
  {
    CGeoPoint antenna(north, east, 100.0);
    grader->UpdatePosition(antenna, heading, 0.0, cross, main);
  }

  // The clock of a simulator the test starts: it outlives the grader that owns the simulator.
  dumptrucktest::HeldTickClock held;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<GraderUnderTest> grader;
  std::vector<VU21TabDialog*> pages;
  HWND host = nullptr;
  Tab* tab = nullptr;

private:
  units_HorizontalDistance m_previousUnit{};
};

TEST_F(GraderDiagnosticsTab, GoesAheadOfTheMachinesPagesAndANewListReplacesIt)
{
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.front(), tab);
  EXPECT_EQ(tab->TabName(), L"Motor grader");
  std::vector<VU21TabDialog*> again;
  grader->GetDiagnosticPages(again, nullptr);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.front(), grader->DiagnosticsPage());
  EXPECT_EQ(again.size(), pages.size());
  tab = grader->DiagnosticsPage();
}

TEST_F(GraderDiagnosticsTab, SetsItsLabelsAndStartsItsTimer)
{
  Open();
  const struct {
    UINT control;
    const wchar_t* text;
  } labels[] = {
      {14024, L"Heading :"}, {14025, L"Heading :"}, {14060, L"Pitch :"},    {14061, L"Pitch :"},
      {14098, L"Roll :"},    {14099, L"Roll :"},    {14100, L"Rotation :"}, {13012, L"Body:"},
      {13008, L"Blade"},     {13004, L"Antenna"},   {14037, L"Left edge"},  {14095, L"Right edge"},
  };
  for (const auto& label : labels)
    EXPECT_EQ(Shown(tab->m_hWnd, label.control), label.text) << label.control;
  // The coordinate rows are labelled by the unit system's order, each row alike.
  for (int column = 0; column < 3; ++column) {
    const std::wstring antenna = Shown(tab->m_hWnd, Tab::kAntennaLabels[column]);
    EXPECT_FALSE(antenna.empty()) << column;
    EXPECT_EQ(Shown(tab->m_hWnd, Tab::kLeftLabels[column]), antenna);
    EXPECT_EQ(Shown(tab->m_hWnd, Tab::kRightLabels[column]), antenna);
  }
  // Its refresh timer runs: the first kill finds it, a second finds none.
  EXPECT_TRUE(::KillTimer(tab->m_hWnd, Tab::kTimer));
  EXPECT_FALSE(::KillTimer(tab->m_hWnd, Tab::kTimer));
}

TEST_F(GraderDiagnosticsTab, ShowsPitchAtTheOppositeSignAndRollAsHeld)
{
  Open();
  const struct {
    double heading, cross, main;
  } poses[] = {{Deg(20), 0.01, 0.02}, {Deg(300), -0.03, -0.015}};
  for (const auto& p : poses) {
    SCOPED_TRACE(p.heading);
    Pose(1000.0, 2000.0, p.heading, p.cross, p.main);
    Tick();
    const CGeo7PTrans& body = grader->Body();
    const CGeo7PTrans& blade = grader->Blade()->Trans();
    EXPECT_DOUBLE_EQ(tab->m_bodyHeading.m_value, grader->Bearing());
    EXPECT_DOUBLE_EQ(tab->m_bodyPitch.m_value, -body.RotX());
    EXPECT_DOUBLE_EQ(tab->m_bodyRoll.m_value, body.RotY());
    EXPECT_NEAR(tab->m_bodyPitch.m_value, p.main, 1e-12) << "the grader holds the main slope negated";
    double bladeHeading = GEO_UNSET;
    ASSERT_TRUE(grader->Blade()->GetHeading(bladeHeading));
    EXPECT_DOUBLE_EQ(tab->m_bladeHeading.m_value, bladeHeading);
    EXPECT_DOUBLE_EQ(tab->m_bladePitch.m_value, -blade.RotX());
    EXPECT_DOUBLE_EQ(tab->m_bladeRoll.m_value, blade.RotY());
  }
}

TEST_F(GraderDiagnosticsTab, TheRotationEditMovesOnlyForABladeThatReportsARotation)
{
  Open();
  Pose(1000.0, 2000.0, 0.3, 0.0, 0.0);
  Tick();
  EXPECT_EQ(tab->m_bladeRotation.m_value, GEO_UNSET) << "no rotation reported: as the tab opened";
  const std::wstring before = Shown(tab->m_hWnd, Tab::kBladeRotation);
  CRotationSensor* rotation = grader->BladeRotationSensor();
  rotation->SetSimulatorMode(true);
  rotation->SetRotationValid(true);
  rotation->NewRotation(Deg(25));
  Tick();
  double reported = GEO_UNSET;
  ASSERT_TRUE(grader->Blade()->GetRotation(reported));
  EXPECT_DOUBLE_EQ(tab->m_bladeRotation.m_value, reported);
  EXPECT_NE(Shown(tab->m_hWnd, Tab::kBladeRotation), before);
  rotation->SetSimulatorMode(false);
}

TEST_F(GraderDiagnosticsTab, OnlyItsOwnTimerShowsTheAntennaAndTheEdgesInSiteCoordinates)
{
  // The tab on a sensor whose position the test sets, in place of the grader's (which has none
  // without a receiver behind it).
  rigvanetest::ScriptedPositionSensor sensor;
  Tab own(grader.get(), grader->Blade(), &sensor, nullptr);
  tab = &own;
  Open();
  const struct {
    UINT_PTR timer;
    double north, east, heading;
    bool refreshed;
  } ticks[] = {
      {Tab::kTimer, 1000.0, 2000.0, 0.4, true},
      {68, 1010.0, 2020.0, 1.2, false},
      {Tab::kTimer, 1010.0, 2020.0, 1.2, true},
  };
  CGeoPoint antenna(GEO_UNSET, GEO_UNSET, GEO_UNSET), left = antenna, right = antenna;
  double bearing = GEO_UNSET, pitch = GEO_UNSET;
  for (const auto& t : ticks) {
    SCOPED_TRACE(t.timer);
    sensor.position = CGeoPoint(t.north, t.east, 100.0);
    Pose(t.north, t.east, t.heading, 0.01, 0.02 * t.heading);
    Tick(t.timer);
    if (t.refreshed) {
      ASSERT_TRUE(sensor.GetPosition(antenna));
      ASSERT_TRUE(grader->Blade()->LeftEdge(left, true, false));
      ASSERT_TRUE(grader->Blade()->RightEdge(right, true, false));
      bearing = grader->Bearing();
      pitch = -grader->Body().RotX();
    }
    EXPECT_DOUBLE_EQ(tab->m_bodyHeading.m_value, bearing);
    EXPECT_DOUBLE_EQ(tab->m_bodyPitch.m_value, pitch);
    const struct {
      CGeoPoint &shown, &expected;
    } points[] = {
        {tab->m_antennaPoint, antenna}, {tab->m_leftEdgePoint, left}, {tab->m_rightEdgePoint, right}};
    for (const auto& p : points) {
      EXPECT_DOUBLE_EQ(p.shown.Northing(), p.expected.Northing());
      EXPECT_DOUBLE_EQ(p.shown.Easting(), p.expected.Easting());
      EXPECT_DOUBLE_EQ(p.shown.Elevation(), p.expected.Elevation());
    }
  }
  // The edges lie a blade's width apart about the antenna's place, and their rows show them.
  EXPECT_NEAR(std::hypot(left.Northing() - right.Northing(), left.Easting() - right.Easting()),
              CMotorGrader::kDefaultBladeWidth, 0.01);
  EXPECT_NEAR(antenna.Northing(), 1010.0, 1e-9);
  for (UINT id : {Tab::kAntennaNorthing, Tab::kAntennaEasting, Tab::kLeftNorthing, Tab::kLeftEasting,
                  Tab::kRightNorthing, Tab::kRightEasting})
    EXPECT_NE(Shown(tab->m_hWnd, id), L"") << id;
  own.DestroyWindow();
  tab = nullptr;
}

TEST_F(GraderDiagnosticsTab, OnAGraderDrivenByItsSimulatorTheAntennaIsTheSimulatorsPosition)
{
  // The simulator never ticks by itself: each position is the one the test gives it. Its clock
  // is the fixture's, which outlives the grader (the simulator's thread waits on it until the
  // grader goes in TearDown).
  GPSSimulatorSeams seams;
  seams.Clock = &held;
  seams.TickMs = dumptrucktest::HeldTickClock::kTickMs;
  grader->SetSimulatorSeams(seams);
  ASSERT_TRUE(grader->StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(grader->PositionSensor());
  ASSERT_NE(simulator, nullptr);
  // The page made before the start reads the simulator that replaced (and deleted) the grader's
  // receiver.
  Open();
  for (const CGeoPoint& place : {CGeoPoint(5000.0, 2000.0, 50.0), CGeoPoint(5012.5, 1990.25, 51.5)}) {
    CGeoPoint at = place;
    simulator->ChangeSimulatorPos(at);
    CGeoPoint reported;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          return simulator->GetPosition(reported) && std::abs(reported.Northing() - at.Northing()) < 1e-6;
        },
        std::chrono::seconds(10)));
    Tick();
    EXPECT_DOUBLE_EQ(tab->m_antennaPoint.Northing(), reported.Northing());
    EXPECT_DOUBLE_EQ(tab->m_antennaPoint.Easting(), reported.Easting());
    EXPECT_DOUBLE_EQ(tab->m_antennaPoint.Elevation(), reported.Elevation());
    EXPECT_NEAR(tab->m_antennaPoint.Easting(), at.Easting(), 1e-6);
  }
  grader->ShutDownEventThread(false);
}

} // namespace grader_diagnostics_test
