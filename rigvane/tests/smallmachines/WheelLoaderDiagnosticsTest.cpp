// The wheel loader's diagnostics tab on the headless screen: its labels and name, the six sensor
// pitch and roll fields blank whatever the inclinometers read, and the bearing and the three arm
// points of the loader's kinematics refreshed by the tab's own timer only.
#include "rigvane/smallmachines/WheelLoaderDiagnosticsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "rigvane/tests/smallmachines/WheelLoaderTestSupport.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wheelloader_diagnostics_test {

using namespace loadertest;
using Tab = CWheelLoaderDiagnosticsDlg;

// Reads the text from the window and not from the tab's members, so it shows what has really
// reached the screen. A control that does not exist also reads as empty.
std::wstring Shown(HWND page, UINT id)
{
  wchar_t text[256] = {};
  ::GetDlgItemTextW(page, static_cast<int>(id), text, 256);
  return text;
}

class WheelLoaderDiagnosticsTab : public testing::Test {
protected:
  void SetUp() override
  {
    // Has to come before the first window is created, so that the test needs no real screen.
    platform::gui::UseHeadlessDisplay(1024, 768);
    // The units object is shared by the whole process, so the old setting is kept and put back in
    // TearDown for the tests that follow.
    m_previousUnit = CQuantityUnits::Instance()->HorizontalDistance();
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    XMLWheelLoader record;
    record.BoomLength = 2.5;
    // A tilting bucket, so that the tilt pivot is placed too.
    loader = MountedLoader({Bucket(L"Bucket", 1.2, 3.0, 0.0, 1, 0.3)}, L"Bucket", record);
    // The loader reads these fixture members on later passes. They are declared before it and so
    // outlive it.
    loader->UseSensors(&body, &boom, &bucket);
    host = ::CreateWindowExW(0, L"#32770", L"Diagnostics", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 900,
                             560, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    // The tab has no window yet; Open creates it. A test can therefore set the sensors or replace
    // the tab first.
    tab = std::make_unique<Tab>(loader.get(), nullptr);
  }
  void TearDown() override
  {
    // The order matters: the tab's window goes before its object, both go before the host window,
    // and the loader goes last because the tab was given a plain pointer to it.
    if (tab && tab->GetSafeHwnd())
      tab->DestroyWindow();
    tab.reset();
    if (host)
      ::DestroyWindow(host);
    // Handles messages still waiting from the destroyed windows while the loader exists.
    dlgtest::Pump();
    loader.reset();
    CQuantityUnits::Instance()->SetHorizontalDistance(m_previousUnit);
  }
  void Open()
  {
    ASSERT_TRUE(tab->Create(Tab::IDD, CWnd::FromHandle(host)));
    tab->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  // A position pass at the antenna position and heading with the inclinometers as set.
  void Pass(double north, double east, double heading)
  {
    // The loader takes its new position and heading first, and the points are then worked out from
    // them.
    CGeoPoint antenna(north, east, 100.0);
    loader->UpdatePosition(antenna, heading, 0.0, 0.0, 0.0);
    loader->UpdatePOIs();
  }

  ScriptedInclinometer body{3}, boom{4}, bucket{5};
  std::unique_ptr<OwningLoader> loader;
  HWND host = nullptr;
  std::unique_ptr<Tab> tab;

private:
  units_HorizontalDistance m_previousUnit{};
};

TEST_F(WheelLoaderDiagnosticsTab, TheLabelsAreSetAndTheSensorFieldsStayBlank)
{
  // The angles are non-zero, so a blank field below cannot be explained by a sensor reading
  // nothing.
  body.Set(0.05f, 0.08f);
  boom.Set(0.4f, 0.02f);
  bucket.Set(-0.3f, 0.01f);
  Open();
  const struct {
    UINT control;
    const wchar_t* text;
  } labels[] = {
      {14512, L"Orientation :"}, {14627, L"Sensor pitch :"}, {14634, L"Sensor pitch :"},
      {14635, L"Sensor roll :"}, {14640, L"Sensor roll :"},  {14201, L"Northing :"},
      {14198, L"Northing :"},    {14257, L"Northing :"},     {14199, L"Easting :"},
      {14196, L"Easting :"},     {14255, L"Easting :"},      {14200, L"Elevation :"},
      {14197, L"Elevation :"},   {14256, L"Elevation :"},
  };
  for (const auto& label : labels)
    EXPECT_EQ(Shown(tab->m_hWnd, label.control), label.text) << label.control;
  Pass(1000.0, 2000.0, 0.4);
  ::SendMessageW(tab->m_hWnd, WM_TIMER, Tab::kTimer, 0);
  // Checks both the text and the value behind it, since a set value might not have been shown yet.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Shown(tab->m_hWnd, Tab::kAttitudeFields[i]), L"") << Tab::kAttitudeFields[i];
    EXPECT_EQ(tab->m_attitude[i].m_value, GEO_UNSET);
  }
  EXPECT_EQ(tab->TabName(), L"Wheel Loader");
}

TEST_F(WheelLoaderDiagnosticsTab, OnlyItsOwnTimerShowsTheBearingAndTheThreeArmPoints)
{
  Open();
  const struct {
    UINT_PTR timer;
    double north, east, heading;
    float boomPitch;
    // The second tick moves the loader but carries another timer's number, so the fields must keep
    // the first tick's values. The third repeats that pose with the tab's own timer and must show
    // it.
    bool refreshed;
  } ticks[] = {
      {Tab::kTimer, 1000.0, 2000.0, 0.4, 0.3f, true},
      {58, 1010.0, 2020.0, 1.2, -0.2f, false},
      {Tab::kTimer, 1010.0, 2020.0, 1.2, -0.2f, true},
  };
  // The expected values live outside the loop and are renewed on refreshing ticks alone. During
  // the tick of timer 58 they still hold the first pose, while the loader has already moved on.
  double bearing = GEO_UNSET;
  CGeoPoint points[3];
  for (const auto& t : ticks) {
    SCOPED_TRACE(t.timer);
    // The boom angle is set before the pass, because the pass is what reads the inclinometers.
    boom.Set(t.boomPitch, 0.0f);
    Pass(t.north, t.east, t.heading);
    ::SendMessageW(tab->m_hWnd, WM_TIMER, t.timer, 0);
    if (t.refreshed) {
      bearing = loader->Bearing();
      loader->GetPoints(points[0], points[1], points[2]);
    }
    EXPECT_DOUBLE_EQ(tab->m_bearing.m_value, bearing);
    for (int p = 0; p < 3; ++p) {
      SCOPED_TRACE(p);
      // The horizontal fields hold the easting first and the northing second, the reverse of
      // CGeoPoint's constructor.
      EXPECT_DOUBLE_EQ(tab->m_horizontal[p][0].m_value, points[p].Easting());
      EXPECT_DOUBLE_EQ(tab->m_horizontal[p][1].m_value, points[p].Northing());
      EXPECT_DOUBLE_EQ(tab->m_elevation[p].m_value, points[p].Elevation());
    }
  }
  // The boom turned between the refreshes: the tip moved, and each point reached its own fields.
  EXPECT_NE(points[1].Elevation(), points[0].Elevation());
  EXPECT_NE(Shown(tab->m_hWnd, Tab::kPointFields[1][2]), Shown(tab->m_hWnd, Tab::kPointFields[0][2]));
  EXPECT_NE(Shown(tab->m_hWnd, Tab::kPointFields[2][2]), Shown(tab->m_hWnd, Tab::kPointFields[1][2]));
}

TEST_F(WheelLoaderDiagnosticsTab, WithoutItsLoaderTheTabKeepsItsFieldsAndIsNamedForTheType)
{
  // Replaces the fixture's tab, which has no window yet, by one without a loader. The timer
  // message then has to be handled without a loader to ask.
  tab = std::make_unique<Tab>(nullptr, nullptr);
  Open();
  ::SendMessageW(tab->m_hWnd, WM_TIMER, Tab::kTimer, 0);
  EXPECT_EQ(tab->m_bearing.m_value, GEO_UNSET);
  EXPECT_EQ(Shown(tab->m_hWnd, Tab::kBearing), L"");
  EXPECT_EQ(tab->TabName(), L"Wheel Loader");
}

} // namespace wheelloader_diagnostics_test
