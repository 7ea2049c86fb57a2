// The status and adjust dialogs over a robotic station that tracks the instrument peer: the
// station's read and event threads publish positions and post their notifications to the
// attached dialogs while the dialogs, on the UI thread, read the station's position, tracking
// record and state for every new-position message. Run under ThreadSanitizer this shows the
// dialogs and the station's threads share nothing unguarded.
#include "dovrel/tests/support/totalstation/StationClocks.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/tests/support/totalstation/TotalStationPeer.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/LPSStatusDlg.h"
#include "dovrel/totalstation/RoboticTSStatusDlg.h"
#include "dovrel/totalstation/TSElevationAdjustDlg.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "project/LN3File.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

using namespace tstest;

namespace {

// A tracking station whose notifications reach the windows attached to it (the rig's stations
// only record them).
class StationThreadDialogs : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    units.emplace();
    CQuantityUnits::Instance()->EnablePopUps(0);
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    file.NewDocument();
    file.CreateRecord(Record(L"TS1", L"Serial Cable"));
    station = std::make_unique<CHalvexRoboticTS>(CString(L"TS1"), file, nullptr);
    station->SetWaits(FastWaits());
    station->SetStationClock(&clock);
  }
  void TearDown() override
  {
    DialogFixture::TearDown();
    station->CloseComms();
    station.reset();
    units.reset();
  }
  bool Connect()
  {
    station->OpenComms(true);
    return testsupport::WaitForQuickly([&] { return station->CommsConnected() && !station->Connecting(); },
                                       kPatience, std::chrono::milliseconds(1));
  }
  // The peer's prism, level with the instrument, at `horizontal` and `distance`.
  TotalStationPeer::Target Aim(double horizontal, double distance)
  {
    TotalStationPeer::Target target;
    target.horizontal = horizontal;
    target.vertical = std::numbers::pi / 2.0;
    target.distance = distance;
    peer.SetTarget(target);
    return target;
  }
  template <class Dlg> static void Show(Dlg& dlg)
  {
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  // Pumps the UI thread, asking the dialogs to redraw from the station, until `done`.
  template <class Done> bool PumpUntil(std::initializer_list<CWnd*> dialogs, Done done)
  {
    return testsupport::WaitFor(
        [&] {
          for (CWnd* d : dialogs)
            ::PostMessageW(d->m_hWnd, PSM_NEW_POSITION, 0, 0);
          dlgtest::Pump();
          return done();
        },
        kPatience, std::chrono::milliseconds(1));
  }

  std::optional<dlgtest::KeptUnits> units;
  testsupport::PtyLine line;
  testsupport::ScopedComName name{kPort, line.SlavePath()};
  TotalStationPeer peer{line, TotalStationPeer::Model::Robotic};
  CXMLMachineFile file;
  RecordingClock clock;
  std::unique_ptr<CHalvexRoboticTS> station;
};

} // namespace

TEST_F(StationThreadDialogs, TheSearchPageFollowsATrackingStation)
{
  ASSERT_TRUE(Connect());
  const TotalStationPeer::Target target = Aim(std::numbers::pi / 4.0, 40.0);

  CLPSStatusDlg lps(station.get(), nullptr, nullptr, 0);
  Show(lps);
  CRect tab;
  ASSERT_TRUE(lps.Tabs().GetItemRect(1, &tab));
  dlgtest::Click(lps.Tabs().m_hWnd, tab.CenterPoint().x, tab.CenterPoint().y);
  ASSERT_EQ(lps.Tabs().GetCurSel(), 1);
  // The adjust dialog beside it, attached to the same station.
  CTSElevationAdjustDlg adjust(station.get(), nullptr, nullptr, 0);
  Show(adjust);
  adjust.SetWindowPos(nullptr, 300, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  lps.SetActiveWindow();

  ASSERT_TRUE(station->StartFastPositioning());
  // The page copies the tracking record and draws the beam to the prism once the station locks.
  ASSERT_TRUE(PumpUntil({&lps, &adjust}, [&] {
    CLN3File* lines = lps.Linework();
    return lps.StatusText() == CString(L"LPS tracking") && lps.Measurement().slopeDistance > 39.0 &&
           (lines->LayerState(lps.BeamLayer()) & lnfile_LayerVisible) != 0 &&
           lines->PLineVCount(lps.BeamLayer(), 0) == 2 &&
           std::abs(lines->PLineNEZ(lps.BeamLayer(), 0, 1).north - lines->PLineNEZ(lps.BeamLayer(), 0, 0).north) > 1.0;
  }));
  EXPECT_NEAR(lps.Measurement().horizontalAngle, target.horizontal, 1e-3);
  CGeoPoint prism;
  ASSERT_TRUE(station->GetPosition(prism));
  EXPECT_NEAR(lps.Linework()->PLineNEZ(lps.BeamLayer(), 0, 1).north, prism.Northing(), 0.5);
  EXPECT_EQ(adjust.LeftElevation(), 2e-308) << "without an implement no edge is shown";

  // Tracking stops from the page's button; the beam goes.
  VU21BitmapButton* tracking = lps.Button(CLPSStatusDlg::kTracking);
  ASSERT_NE(tracking, nullptr);
  RECT r{};
  ::GetClientRect(tracking->m_hWnd, &r);
  dlgtest::Click(tracking->m_hWnd, r.right / 2, r.bottom / 2);
  EXPECT_FALSE(station->FastPositioningActive());
  EXPECT_EQ(lps.Linework()->LayerState(lps.BeamLayer()) & lnfile_LayerVisible, 0);
  ASSERT_TRUE(PumpUntil({&lps}, [&] { return lps.StatusText() == CString(L"LPS not tracking"); }));
  adjust.DestroyWindow();
  lps.DestroyWindow();
  dlgtest::Pump();
}

TEST_F(StationThreadDialogs, TheRoboticStatusDialogShowsTheTrackedTarget)
{
  ASSERT_TRUE(Connect());
  Aim(std::numbers::pi / 3.0, 25.0);
  CRoboticTSStatusDlg status(station.get(), nullptr, nullptr, 0);
  Show(status);
  ASSERT_TRUE(station->StartFastPositioning());
  ASSERT_TRUE(PumpUntil({&status}, [&] {
    geo_nee shown{};
    CGeoPoint point = status.TargetPoint();
    point.GetGrid(shown);
    return shown.north != 2e-308 && status.PositionPage().m_slope.m_value > 24.0;
  }));
  wchar_t text[64] = {};
  ::GetWindowTextW(::GetDlgItem(status.PositionPage().m_hWnd, CRoboticTSStatusDlgPositionTab::kStatus), text, 64);
  EXPECT_EQ(std::wstring(text), L"Tracking OK");
  ASSERT_TRUE(station->StopFastPositioning());
  status.DestroyWindow();
  dlgtest::Pump();
}
