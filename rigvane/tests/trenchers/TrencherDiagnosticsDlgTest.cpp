// The trencher's diagnostics tab on the headless screen, as the trencher hands it out: its labels,
// the attitude fields blank whatever the sensors say, the bearing and the three arm points
// refreshed by its own timer only, and the box that switches cross-track-only steering at once
// with a real click.
#include "rigvane/trenchers/TrencherDiagnosticsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "rigvane/tests/trenchers/TrencherTestSupport.h"
#include "rigvane/trenchers/Trencher.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace trencher_diagnostics_test {

using namespace trenchertest;
using Tab = CTrencherDiagnosticsDlg;

std::wstring Shown(HWND page, UINT id)
{
  wchar_t text[256] = {};
  ::GetDlgItemTextW(page, static_cast<int>(id), text, 256);
  return text;
}

class TrencherDiagnosticsTabTest : public testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    m_previousUnit = CQuantityUnits::Instance()->HorizontalDistance();
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    built = BuildDriven(Mount(L"Boom", L"Boom"));
    host = ::CreateWindowExW(0, L"#32770", L"Diagnostics", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 900,
                             560, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    std::vector<VU21TabDialog*> pages;
    built.trencher->GetDiagnosticPages(pages, nullptr);
    tab = built.trencher->DiagnosticsPage();
    ASSERT_NE(tab, nullptr);
  }
  void TearDown() override
  {
    if (tab && tab->GetSafeHwnd())
      tab->DestroyWindow();
    if (built.trencher)
      built.trencher->EndDiagnostics();
    if (host)
      ::DestroyWindow(host);
    dlgtest::Pump();
    built.trencher.reset();
    CQuantityUnits::Instance()->SetHorizontalDistance(m_previousUnit);
  }
  void Open()
  {
    ASSERT_TRUE(tab->Create(Tab::IDD, CWnd::FromHandle(host)));
    tab->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  // Poses the machine at the antenna position and heading (what a record moves it to).
  void Pose(double north, double east, double up, double heading)
  {
    CGeoPoint antenna(north, east, up);
    built.trencher->UpdatePosition(antenna, heading, 0.0, 0.0, 0.0);
  }

  Built built;
  HWND host = nullptr;
  Tab* tab = nullptr;

private:
  units_HorizontalDistance m_previousUnit{};
};

TEST_F(TrencherDiagnosticsTabTest, TheLabelsAreSetAndTheAttitudeFieldsStayBlank)
{
  Open();
  const struct {
    UINT control;
    const wchar_t* text;
  } labels[] = {
      {14512, L"Orientation :"}, {14518, L"Pitch :"},     {14600, L"Roll :"},     {14627, L"Sensor pitch :"},
      {14635, L"Sensor roll :"}, {14201, L"Northing :"},  {14198, L"Northing :"}, {14257, L"Northing :"},
      {14199, L"Easting :"},     {14196, L"Easting :"},   {14255, L"Easting :"},  {14200, L"Elevation :"},
      {14197, L"Elevation :"},   {14256, L"Elevation :"},
  };
  for (const auto& label : labels)
    EXPECT_EQ(Shown(tab->m_hWnd, label.control), label.text) << label.control;
  Pose(1000.0, 2000.0, 100.0, 0.4);
  ::SendMessageW(tab->m_hWnd, WM_TIMER, Tab::kTimer, 0);
  for (UINT id : {Tab::kPitch, Tab::kRoll, Tab::kSensorPitch, Tab::kSensorRoll})
    EXPECT_EQ(Shown(tab->m_hWnd, id), L"") << id;
  EXPECT_EQ(tab->m_pitch.m_value, GEO_UNSET);
  EXPECT_EQ(tab->m_sensorRoll.m_value, GEO_UNSET);
  EXPECT_EQ(tab->TabName(), L"Trencher");
}

TEST_F(TrencherDiagnosticsTabTest, OnlyItsOwnTimerShowsTheBearingAndTheArmPoints)
{
  Open();
  const struct {
    UINT_PTR timer;
    double north, east, heading;
    bool refreshed;
  } ticks[] = {
      {Tab::kTimer, 1000.0, 2000.0, 0.4, true},
      {58, 1010.0, 2020.0, 1.2, false},
      {Tab::kTimer, 1010.0, 2020.0, 1.2, true},
  };
  CGeoPoint pivot, attach, contact;
  double bearing = GEO_UNSET;
  for (const auto& t : ticks) {
    SCOPED_TRACE(t.timer);
    Pose(t.north, t.east, 100.0, t.heading);
    ::SendMessageW(tab->m_hWnd, WM_TIMER, t.timer, 0);
    if (t.refreshed)
      built.trencher->ReadArmPointsBetweenPasses(bearing, pivot, attach, contact);
    EXPECT_DOUBLE_EQ(tab->m_bearing.m_value, bearing);
    EXPECT_DOUBLE_EQ(tab->m_pivotNorthing.m_value, pivot.Northing());
    EXPECT_DOUBLE_EQ(tab->m_pivotEasting.m_value, pivot.Easting());
    EXPECT_DOUBLE_EQ(tab->m_pivotElevation.m_value, pivot.Elevation());
    EXPECT_DOUBLE_EQ(tab->m_attachNorthing.m_value, attach.Northing());
    EXPECT_DOUBLE_EQ(tab->m_attachEasting.m_value, attach.Easting());
    EXPECT_DOUBLE_EQ(tab->m_attachElevation.m_value, attach.Elevation());
    EXPECT_DOUBLE_EQ(tab->m_contactNorthing.m_value, contact.Northing());
    EXPECT_DOUBLE_EQ(tab->m_contactElevation.m_value, contact.Elevation());
  }
  // The pivot stands near the antenna the record placed, and is shown in its edit.
  EXPECT_NEAR(pivot.Northing(), 1010.0, 5.0);
  EXPECT_NE(Shown(tab->m_hWnd, Tab::kPivotNorthing), L"");
}

TEST_F(TrencherDiagnosticsTabTest, TheBoxSwitchesCrossTrackOnlySteeringAtOnce)
{
  built.trencher->SetCrossTrackOnlyMode(true);
  Open();
  HWND box = ::GetDlgItem(tab->m_hWnd, static_cast<int>(Tab::kCrossTrackOnly));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(tab->m_crossTrackOnly.GetCheck(), BST_CHECKED) << "the trencher's state as the tab opened";
  RECT r{};
  ::GetClientRect(box, &r);
  // Each click well away from the one before: two quick clicks on one spot are a double click,
  // which the box takes as one.
  int x = 6;
  for (bool expected : {false, true, false}) {
    dlgtest::Click(box, x, (r.bottom - r.top) / 2);
    x = x == 6 ? (r.right - r.left) / 2 : 6;
    EXPECT_EQ(built.trencher->InCrossTrackOnlyMode(), expected);
  }
  // The box does not follow a change made elsewhere while the tab is open.
  built.trencher->SetCrossTrackOnlyMode(true);
  ::SendMessageW(tab->m_hWnd, WM_TIMER, Tab::kTimer, 0);
  EXPECT_EQ(tab->m_crossTrackOnly.GetCheck(), BST_UNCHECKED);
}

} // namespace trencher_diagnostics_test
