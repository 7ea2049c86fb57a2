// The dual paver's diagnostics tab on the headless screen: its labels by the kind of steering, the
// screed sides' orientation (the right one unset without a right frame), the straight-element
// radius shown as 0, refreshed by its own timer only, and the elevation-0-when-velocity-0 box
// with a real click.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "morvath/Geo7PTrans.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "rigvane/pavers/DualPaverDiagnosticsDlg.h"
#include "rigvane/tests/support/GuidanceRemaindersTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace dual_paver_diagnostics_test {

using namespace pavertest;
using Tab = CDualPaverDiagnosticsDlg;

std::wstring Shown(HWND page, UINT id)
{
  wchar_t text[256] = {};
  ::GetDlgItemTextW(page, static_cast<int>(id), text, 256);
  return text;
}

class DualPaverDiagnosticsTabTest : public testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    made = MakePaverFromFile(PaverFileSpec{});
    host = ::CreateWindowExW(0, L"#32770", L"Diagnostics", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 900,
                             560, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
  }
  void TearDown() override
  {
    if (tab && tab->GetSafeHwnd())
      tab->DestroyWindow();
    tab.reset();
    if (host)
      ::DestroyWindow(host);
    dlgtest::Pump();
    made.paver.reset();
  }
  void Open(bool radiusFlag)
  {
    tab = std::make_unique<Tab>(made.paver.get(), radiusFlag, nullptr);
    ASSERT_TRUE(tab->Create(Tab::IDD, CWnd::FromHandle(host)));
    tab->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }

  MadePaver made;
  HWND host = nullptr;
  std::unique_ptr<Tab> tab;
};

TEST_F(DualPaverDiagnosticsTabTest, TheLabelsFollowTheKindOfSteering)
{
  const struct {
    bool radius;
    const wchar_t* front;
    const wchar_t* rear;
  } cases[] = {{true, L"Left Radius", L"Right Radius"}, {false, L"Leg Angle :", L"Leg Angle :"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    Open(c.radius);
    EXPECT_EQ(Shown(tab->m_hWnd, Tab::kFrontThirdLabel), c.front);
    EXPECT_EQ(Shown(tab->m_hWnd, Tab::kRearThirdLabel), c.rear);
    EXPECT_EQ(Shown(tab->m_hWnd, 14342), L"Front Cross Track");
    EXPECT_EQ(Shown(tab->m_hWnd, 14561), L"Rear Cross Track");
    EXPECT_FALSE(Shown(tab->m_hWnd, 14339).empty());
    EXPECT_FALSE(Shown(tab->m_hWnd, 14290).empty());
    tab->DestroyWindow();
    tab.reset();
  }
}

TEST_F(DualPaverDiagnosticsTabTest, ItsTimerShowsTheSidesOrientationAndStraightRadiiAsZero)
{
  Open(true);
  TestPaver& paver = *made.paver;
  CGeo7PTrans left;
  left.Set(geo_nee{}, 0.02, -0.03, 1.25, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  paver.recording->leftTrans = left;
  paver.recording->withoutRightTrans = true;
  // Another timer's tick shows nothing new.
  ::SendMessageW(tab->m_hWnd, WM_TIMER, Tab::kTimer + 1, 0);
  EXPECT_NE(tab->m_leftBearing.m_value, 1.25);
  ::SendMessageW(tab->m_hWnd, WM_TIMER, Tab::kTimer, 0);
  EXPECT_DOUBLE_EQ(tab->m_leftPitch.m_value, -0.02);
  EXPECT_DOUBLE_EQ(tab->m_leftRoll.m_value, -0.03);
  EXPECT_DOUBLE_EQ(tab->m_leftBearing.m_value, 1.25);
  // Without a right frame the right side's three fields are unset and blank.
  ASSERT_EQ(paver.Screed()->RightTrans(), nullptr);
  for (const CAngleEdit* edit : {static_cast<const CAngleEdit*>(&tab->m_rightPitch),
                                 static_cast<const CAngleEdit*>(&tab->m_rightRoll),
                                 static_cast<const CAngleEdit*>(&tab->m_rightBearing)})
    EXPECT_EQ(edit->m_value, GEO_UNSET);
  for (UINT id : {Tab::kRightPitch, Tab::kRightRoll, Tab::kRightBearing})
    EXPECT_EQ(Shown(tab->m_hWnd, id), L"") << id;
  // A fresh propulsion is on a straight: its radii read 0, not 2e100.
  ASSERT_EQ(paver.Propulsion()->RadiusAtSoftwand(), 2e100);
  EXPECT_EQ(tab->m_radiusAtSoftwand.m_value, 0.0);
  EXPECT_EQ(tab->m_radiusAtTransition.m_value, 0.0);
  // A right frame set later is shown on the next tick.
  CGeo7PTrans right;
  right.Set(geo_nee{}, -0.01, 0.04, 2.5, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  paver.recording->rightTrans = right;
  paver.recording->withoutRightTrans = false;
  ::SendMessageW(tab->m_hWnd, WM_TIMER, Tab::kTimer, 0);
  EXPECT_DOUBLE_EQ(tab->m_rightPitch.m_value, 0.01);
  EXPECT_DOUBLE_EQ(tab->m_rightRoll.m_value, 0.04);
  EXPECT_DOUBLE_EQ(tab->m_rightBearing.m_value, 2.5);
}

TEST_F(DualPaverDiagnosticsTabTest, TheBoxShowsAndSwitchesElevation0WhenVelocity0)
{
  for (bool initially : {false, true}) {
    SCOPED_TRACE(initially);
    made.paver->SetElevation0WhenVelocity0(initially);
    Open(false);
    EXPECT_EQ(tab->m_elevation0WhenVelocity0.GetCheck() == BST_CHECKED, initially);
    HWND box = ::GetDlgItem(tab->m_hWnd, static_cast<int>(Tab::kElevation0WhenVelocity0));
    ASSERT_NE(box, nullptr);
    RECT r{};
    ::GetClientRect(box, &r);
    // Each click well away from the one before: two quick clicks on one spot are a double click.
    int x = 6;
    for (bool expected : {!initially, initially}) {
      dlgtest::Click(box, x, (r.bottom - r.top) / 2);
      x = x == 6 ? (r.right - r.left) / 2 : 6;
      EXPECT_EQ(made.paver->Elevation0WhenVelocity0(), expected);
    }
    tab->DestroyWindow();
    tab.reset();
  }
}

// The box clicked on the UI thread while the event thread runs its passes on a millisecond
// time-out, over a valid position with the site's control on: each pass's speed step reads the
// screed's flag the click sets, and the thread checker's run shows that the two do not meet. A
// click sets the flag in an instant: it is clicked many times, so that some clicks land while a
// pass is between reading the flag and telling the windows. Between two passes the flag is the
// box's.
TEST_F(DualPaverDiagnosticsTabTest, TheBoxSwitchesElevation0WhenVelocity0BetweenTwoPasses)
{
  const rigvanetest::ScopedSiteControlFlag control(true);
  TestPaver& paver = *made.paver;
  paver.UseFixedReceivers(*made.file);
  ASSERT_NE(paver.fixedPrimary, nullptr);
  paver.fixedPrimary->valid = true;
  paver.fixedPrimary->position = CGeoPoint(1000.0, 2000.0, 100.0);
  paver.SetElevation0WhenVelocity0(false);
  Open(false);
  HWND box = ::GetDlgItem(tab->m_hWnd, static_cast<int>(Tab::kElevation0WhenVelocity0));
  ASSERT_NE(box, nullptr);
  RECT r{};
  ::GetClientRect(box, &r);
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  paver.SetEventTiming(timing);
  rigvanetest::MachineWindows windows;
  CWnd* window = windows.Make();
  paver.Attach(window);
  ASSERT_TRUE(paver.OpenComms() || paver.EventThreadRunning());
  const auto passes = [&] { return windows.Count(window, MM_GUIDANCE_UPDATED); };
  ASSERT_TRUE(windows.PumpUntil([&] { return passes() > 2; }));

  // Each click well away from the one before: two quick clicks on one spot are a double click.
  int x = 6;
  for (int click = 0; click < 500; ++click) {
    const bool expected = click % 2 == 0;
    SCOPED_TRACE(click);
    const size_t seen = passes();
    dlgtest::Click(box, x, (r.bottom - r.top) / 2);
    x = x == 6 ? (r.right - r.left) / 2 : 6;
    ASSERT_TRUE(windows.PumpUntil([&] { return passes() > seen + 1; }));
    CSingleLock between(&paver.EventProcessingLock(), TRUE);
    ASSERT_EQ(paver.Elevation0WhenVelocity0(), expected);
  }
  paver.ShutDownEventThread(false);
  paver.Detach(window);
}

} // namespace dual_paver_diagnostics_test
