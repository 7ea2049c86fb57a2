// The curber's diagnostics tab on the headless screen: the values it shows, copied between two of
// the event thread's passes; only its own timer refreshes it and only changed displays are
// redrawn; no steering road gives a next element distance of 0; the option boxes write through
// at once and the cross-track box cannot be changed; the curber's tab replaces the one before.
#include "rigvane/curbers/Curber.h"

#include "dovrel/implement/NavigationData.h"
#include "dovrel/propulsion/Propulsion.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "rigvane/curbers/CurberDiagnosticsDlg.h"
#include "rigvane/tests/curbers/CurberTestSupport.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace curbertest;

namespace {

using Tab = CCurberDiagnosticsDlg;

std::wstring Shown(HWND page, UINT id)
{
  wchar_t text[256] = {};
  ::GetDlgItemTextW(page, static_cast<int>(id), text, 256);
  return text;
}

// A curber whose values the test sets, and which notes whether its radius was read while
// another thread could not run a pass.
class ScriptedCurber : public CCurber {
public:
  explicit ScriptedCurber(CXMLMachineFile& file) : CCurber(L"Curber 2", file) { UpdateParametersFromXML(file); }
  double BodyMainSlope() override { return bodyMainSlope; }
  double BodyCrossSlope() override { return bodyCrossSlope; }
  double GetDesignMainSlope() override { return designMainSlope; }
  double GetDesignCrossSlope() override { return designCrossSlope; }
  double GetFrontElevation() override { return frontElevation; }
  double GetRearElevation() override { return rearElevation; }
  double GetCurrentRadius() override
  {
    bool passCouldRun = false;
    std::thread pass([&] {
      if (TryEnterCriticalSection(EventProcessingLock())) {
        passCouldRun = true;
        LeaveCriticalSection(EventProcessingLock());
      }
    });
    pass.join();
    radiusReadsDuringAPass.push_back(passCouldRun);
    return currentRadius;
  }
  void SetFront(double station, double crossTrack, double angle) { m_navigationDataFront->Set(station, crossTrack, angle); }
  void SetRear(double station, double crossTrack, double angle) { m_navigationDataRear->Set(station, crossTrack, angle); }

  double bodyMainSlope = 0.01;
  double bodyCrossSlope = -0.02;
  double designMainSlope = 0.03;
  double designCrossSlope = -0.04;
  double frontElevation = 101.25;
  double rearElevation = 99.5;
  double currentRadius = 250.0;
  std::vector<bool> radiusReadsDuringAPass;
};

class CurberDiagnosticsTabTest : public rigvanetest::MachineFactoryFixture {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    file = MakeCurberFile(CurberFileSpec{});
    curber = std::make_unique<ScriptedCurber>(*file);
    host = ::CreateWindowExW(0, L"#32770", L"Diagnostics", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 900, 560,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
  }
  void TearDown() override
  {
    if (tab && tab->GetSafeHwnd())
      tab->DestroyWindow();
    curber->EndDiagnostics();
    tab = nullptr;
    if (host)
      ::DestroyWindow(host);
    dlgtest::Pump();
    curber.reset();
    CQuantityUnits::DestroyInstance();
    rigvanetest::MachineFactoryFixture::TearDown();
  }
  void Open()
  {
    if (tab && tab->GetSafeHwnd())
      tab->DestroyWindow();
    std::vector<VU21TabDialog*> pages;
    curber->GetDiagnosticPages(pages, nullptr);
    tab = curber->DiagnosticsPage();
    ASSERT_NE(tab, nullptr);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front(), static_cast<VU21TabDialog*>(tab));
    ASSERT_TRUE(tab->Create(Tab::IDD, CWnd::FromHandle(host)));
    tab->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  void Timer(UINT_PTR id) { ::SendMessageW(tab->m_hWnd, WM_TIMER, id, 0); }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<ScriptedCurber> curber;
  HWND host = nullptr;
  Tab* tab = nullptr;
};

} // namespace

TEST_F(CurberDiagnosticsTabTest, ItShowsTheCurbersValuesCopiedBetweenPasses)
{
  curber->SetFront(120.5, 0.25, 0.05);
  curber->SetRear(112.0, -0.125, -0.03);
  Open();
  EXPECT_EQ(tab->TabName(), L"Curber");
  EXPECT_DOUBLE_EQ(tab->m_bodyMainSlope.m_value, 0.01);
  EXPECT_DOUBLE_EQ(tab->m_bodyCrossSlope.m_value, -0.02);
  EXPECT_DOUBLE_EQ(tab->m_frontStation.m_value, 120.5);
  EXPECT_DOUBLE_EQ(tab->m_frontCrossTrack.m_value, 0.25);
  EXPECT_DOUBLE_EQ(tab->m_frontAngle.m_value, 0.05);
  EXPECT_DOUBLE_EQ(tab->m_rearStation.m_value, 112.0);
  EXPECT_DOUBLE_EQ(tab->m_rearCrossTrack.m_value, -0.125);
  EXPECT_DOUBLE_EQ(tab->m_rearAngle.m_value, -0.03);
  EXPECT_DOUBLE_EQ(tab->m_frontElevation.m_value, 101.25);
  EXPECT_DOUBLE_EQ(tab->m_rearElevation.m_value, 99.5);
  EXPECT_DOUBLE_EQ(tab->m_designMainSlope.m_value, 0.03);
  EXPECT_DOUBLE_EQ(tab->m_designCrossSlope.m_value, -0.04);
  EXPECT_DOUBLE_EQ(tab->m_currentRadius.m_value, 250.0);
  EXPECT_EQ(tab->m_nextRadius.m_value, curber->GetPropulsion()->RadiusAtTransition());
  EXPECT_EQ(Shown(tab->m_hWnd, Tab::kFrontElevation), L"101.250m");
  EXPECT_FALSE(Shown(tab->m_hWnd, Tab::kFrontStation).empty());
  // The labels and groups.
  EXPECT_EQ(Shown(tab->m_hWnd, 14627), L"Sensor pitch :");
  EXPECT_EQ(Shown(tab->m_hWnd, 14334), L"Leg Angle :");
  EXPECT_EQ(Shown(tab->m_hWnd, 14288), L"Next Element Distance");
  EXPECT_EQ(Shown(tab->m_hWnd, 14179), L"Body");
  // The event thread's values are read only while no pass can run.
  ASSERT_FALSE(curber->radiusReadsDuringAPass.empty());
  for (bool couldRun : curber->radiusReadsDuringAPass)
    EXPECT_FALSE(couldRun);
}

TEST_F(CurberDiagnosticsTabTest, OnlyItsOwnTimerRefreshesAndOnlyChangedDisplaysAreRedrawn)
{
  curber->SetRear(112.0, -0.125, -0.03);
  Open();
  Timer(Tab::kTimer);
  EXPECT_EQ(tab->LastRedraws(), 0) << "nothing changed";
  curber->frontElevation = 102.5;
  curber->SetRear(113.0, -0.125, -0.03);
  Timer(Tab::kTimer + 1);
  EXPECT_DOUBLE_EQ(tab->m_frontElevation.m_value, 101.25) << "another timer refreshes nothing";
  EXPECT_EQ(Shown(tab->m_hWnd, Tab::kFrontElevation), L"101.250m");
  Timer(Tab::kTimer);
  EXPECT_EQ(tab->LastRedraws(), 2) << "the elevation and the rear stationing";
  EXPECT_DOUBLE_EQ(tab->m_frontElevation.m_value, 102.5);
  EXPECT_EQ(Shown(tab->m_hWnd, Tab::kFrontElevation), L"102.500m");
  EXPECT_DOUBLE_EQ(tab->m_rearStation.m_value, 113.0);
  // A value that goes away is shown blank.
  curber->frontElevation = GEO_UNSET;
  Timer(Tab::kTimer);
  EXPECT_EQ(tab->LastRedraws(), 1);
  EXPECT_EQ(Shown(tab->m_hWnd, Tab::kFrontElevation), L"");
}

TEST_F(CurberDiagnosticsTabTest, WithoutASteeringRoadTheNextElementDistanceIsZero)
{
  ASSERT_NE(curber->GetPropulsion(), nullptr);
  Open();
  EXPECT_EQ(tab->m_nextDistance.m_value, 0.0);
  EXPECT_FALSE(Shown(tab->m_hWnd, Tab::kNextDistance).empty());
}

TEST_F(CurberDiagnosticsTabTest, TheOptionBoxesWriteThroughAndTheCrossTrackBoxIsOnlyShown)
{
  struct Case {
    UINT box;
    bool (CCurber::*read)();
    void (CCurber::*write)(bool);
  };
  const Case cases[] = {
      {Tab::kElevation0WhenVelocity0, &CCurber::Elevation0WhenVelocity0, &CCurber::SetElevation0WhenVelocity0},
      {Tab::kSteering0WhenVelocity0, &CCurber::Steering0WhenVelocity0, &CCurber::SetSteering0WhenVelocity0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    ((*curber).*c.write)(true);
    Open();
    HWND box = ::GetDlgItem(tab->m_hWnd, static_cast<int>(c.box));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    RECT r{};
    ::GetClientRect(box, &r);
    dlgtest::Click(box, 6, (r.bottom - r.top) / 2);
    EXPECT_FALSE(((*curber).*c.read)()) << "unchecking writes the option at once";
    // The box follows the option only when the tab is opened again.
    ((*curber).*c.write)(true);
    Timer(Tab::kTimer);
    EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    Open();
    box = ::GetDlgItem(tab->m_hWnd, static_cast<int>(c.box));
    EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  }

  for (bool crossTrackOnly : {true, false}) {
    SCOPED_TRACE(crossTrackOnly);
    curber->GetPropulsion()->SetCrossTrackOnly(crossTrackOnly);
    Open();
    HWND box = ::GetDlgItem(tab->m_hWnd, static_cast<int>(Tab::kCrossTrackOnly));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(::IsWindowEnabled(box));
    EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), crossTrackOnly ? BST_CHECKED : BST_UNCHECKED);
    RECT r{};
    ::GetClientRect(box, &r);
    dlgtest::Click(box, 6, (r.bottom - r.top) / 2);
    EXPECT_EQ(curber->GetPropulsion()->IsCrossTrackOnly(), crossTrackOnly);
    EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), crossTrackOnly ? BST_CHECKED : BST_UNCHECKED);
  }
}

TEST_F(CurberDiagnosticsTabTest, ANewRequestReplacesTheTabAndTheEndLetsItGo)
{
  std::vector<VU21TabDialog*> first;
  curber->GetDiagnosticPages(first, nullptr);
  ASSERT_NE(curber->DiagnosticsPage(), nullptr);
  std::vector<VU21TabDialog*> second;
  curber->GetDiagnosticPages(second, nullptr);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.front(), static_cast<VU21TabDialog*>(curber->DiagnosticsPage()));
  EXPECT_EQ(first.size(), second.size());
  curber->EndDiagnostics();
  EXPECT_EQ(curber->DiagnosticsPage(), nullptr);
}
