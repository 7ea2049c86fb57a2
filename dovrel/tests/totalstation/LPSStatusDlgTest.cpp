// The robotic station's status dialog with search control on a headless screen, driven by real
// clicks on its tabs and buttons, over a robotic station that records what the dialog asks of it:
// the Search tab only for the generic total-station sensor type, the search window's limits, the
// status text and tracking button, the head turns, the placeholder position texts, and the side
// view's pixels (the window outline, the home line and the instrument picture).
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/LPSStatusDlg.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "project/LN3File.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tstest;

namespace {

constexpr double kPiLps = 3.14159265358979323846;
constexpr double kDegreeLps = kPiLps / 180.0;

// A robotic station whose search window, home, tracking state and angles the test sets, and
// which records the turns and search ranges it is asked for.
class SearchControlStation : public CHalvexRoboticTS {
public:
  using CHalvexRoboticTS::CHalvexRoboticTS;
  CString GetSensorType() override { return sensorType; }
  bool IsTracking() override { return tracking; }
  bool IsSearching() override { return searching; }
  bool CommsConnected() override { return connected; }
  bool FastPositioningActive() override { return fast; }
  bool StartFastPositioning() override { return calls.push_back("start"), fast = true; }
  bool StopFastPositioning() override { return calls.push_back("stop"), !(fast = false); }
  double SearchRangeH() override { return rangeH; }
  double SearchRangeV() override { return rangeV; }
  double HomeH() override { return homeH; }
  double HomeV() override { return homeV; }
  bool SetSearchRange(TS_SearchMode mode, double vertical, double horizontal) override
  {
    ranges.push_back({static_cast<char>(mode), vertical, horizontal});
    rangeV = vertical;
    rangeH = horizontal;
    return true;
  }
  bool RotateHead(double horizontal, double vertical, bool absolute, bool track) override
  {
    turns.push_back({horizontal, vertical, absolute, track});
    return turnsWork;
  }
  bool GetPosition(CGeoPoint& out) override
  {
    if (!position)
      return false;
    out.SetGrid(*position);
    return true;
  }
  // The instrument tracks with this zenith angle (the dialog copies it while fast positioning).
  void Track(double zenith)
  {
    TS_Measurement m;
    m.verticalAngle = zenith;
    SetTrackMeasurement(m);
  }
  void PlaceAt(const geo_nee& p)
  {
    std::lock_guard<std::mutex> hold(m_targetLock);
    m_station = p;
  }

  struct Range {
    char mode;
    double vertical, horizontal;
  };
  struct Turn {
    double horizontal, vertical;
    bool absolute, track;
  };
  CString sensorType = L"TotalStation";
  bool connected = false, tracking = false, searching = false, fast = false, turnsWork = true;
  double rangeH = 30 * kDegreeLps, rangeV = 10 * kDegreeLps;
  double homeH = 0.0, homeV = kPiLps / 2;
  std::optional<geo_nee> position;
  std::vector<Range> ranges;
  std::vector<Turn> turns;
  std::vector<std::string> calls;
};

class LPSStatusDialog : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    units.emplace();
    CQuantityUnits::Instance()->EnablePopUps(0);
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetCoords(coords_NEE);
    file.NewDocument();
    file.CreateRecord(Record(L"TS1", L"Serial Cable"));
    station = std::make_unique<SearchControlStation>(CString(L"TS1"), file, nullptr);
    station->PlaceAt(geo_nee{5000.0, 2000.0, 100.0});
  }
  void TearDown() override
  {
    // The screen is saved (on failure) with the dialog still up.
    DialogFixture::TearDown();
    if (dlg) {
      if (dlg->m_hWnd)
        dlg->DestroyWindow();
      dlgtest::Pump();
      dlg.reset();
    }
    station->CloseComms();
    station.reset();
    units.reset();
  }
  CLPSStatusDlg& Open()
  {
    dlg = std::make_unique<CLPSStatusDlg>(station.get(), nullptr, nullptr, 0);
    EXPECT_TRUE(dlg->Create());
    dlg->ShowWindow(SW_SHOW);
    dlg->SetActiveWindow();
    dlgtest::Pump();
    return *dlg;
  }
  void ClickTab(int index)
  {
    CRect item;
    ASSERT_TRUE(dlg->Tabs().GetItemRect(index, &item));
    dlgtest::Click(dlg->Tabs().m_hWnd, item.CenterPoint().x, item.CenterPoint().y);
  }
  void Press(UINT id)
  {
    VU21BitmapButton* button = dlg->Button(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(::IsWindowVisible(button->m_hWnd)) << id;
    RECT r{};
    ::GetClientRect(button->m_hWnd, &r);
    dlgtest::Click(button->m_hWnd, r.right / 2, r.bottom / 2);
  }
  std::wstring ButtonText(UINT id)
  {
    CString text;
    dlg->Button(id)->GetWindowText(text);
    return text.GetString();
  }
  static bool Orange(COLORREF c) { return c == RGB(255, 128, 0); }

  std::optional<dlgtest::KeptUnits> units;
  CXMLMachineFile file;
  std::unique_ptr<SearchControlStation> station;
  std::unique_ptr<CLPSStatusDlg> dlg;
};

} // namespace

TEST_F(LPSStatusDialog, TheSearchTabIsThereOnlyForTheTotalStationSensorType)
{
  const struct {
    const wchar_t* type;
    int tabs;
  } cases[] = {{L"TotalStation", 2}, {L"LPS", 1}, {L"totalstation", 1}};
  for (const auto& c : cases) {
    station->sensorType = c.type;
    CLPSStatusDlg& d = Open();
    EXPECT_EQ(d.Tabs().GetItemCount(), c.tabs);
    EXPECT_EQ(d.InfoButtonString(), CString(L"TS info..."));
    // The Position tab comes up first, with the search controls hidden.
    EXPECT_FALSE(::IsWindowVisible(d.Plan().m_hWnd));
    ASSERT_NE(d.Button(CLPSStatusDlg::kWidenH), nullptr);
    EXPECT_FALSE(::IsWindowVisible(d.Button(CLPSStatusDlg::kWidenH)->m_hWnd));
    d.DestroyWindow();
  }
}

TEST_F(LPSStatusDialog, TheSearchTabShowsThePlanAndTheButtons)
{
  Open();
  ClickTab(1);
  EXPECT_EQ(dlg->Tabs().GetCurSel(), 1);
  EXPECT_TRUE(::IsWindowVisible(dlg->Plan().m_hWnd));
  for (UINT id : {CLPSStatusDlg::kTracking, CLPSStatusDlg::kLeft, CLPSStatusDlg::kNarrowV, CLPSStatusDlg::kGoLast})
    EXPECT_TRUE(::IsWindowVisible(dlg->Button(id)->m_hWnd)) << id;
  EXPECT_EQ(ButtonText(CLPSStatusDlg::kGoHome), L"Go home");
  EXPECT_EQ(ButtonText(CLPSStatusDlg::kSetHome), L"Set home");
  // The plan: the sector and home lines start at the station; no beam until a position comes.
  CLN3File* lines = dlg->Linework();
  ASSERT_NE(lines, nullptr);
  // The sector, closed at the station: 300 m out along H + W, an arc back to H - W (H = 0 and
  // W = 30° here).
  const std::uint16_t sweep = dlg->SweepLayer();
  ASSERT_EQ(lines->PLineVCount(sweep, 0), 3);
  EXPECT_NE(lines->PLineFlags(sweep, 0) & lnfile_PLClosed, 0);
  EXPECT_DOUBLE_EQ(lines->PLineNEZ(sweep, 0, 0).north, 5000.0);
  EXPECT_NEAR(lines->PLineNEZ(sweep, 0, 1).east, 2000.0 + 300.0 * std::sin(30 * kDegreeLps), 1e-6);
  EXPECT_NEAR(lines->PLineNEZ(sweep, 0, 2).east, 2000.0 - 300.0 * std::sin(30 * kDegreeLps), 1e-6);
  EXPECT_NEAR(lines->PLineBulgeAngle(sweep, 0, 1), 60 * kDegreeLps, 1e-6);
  EXPECT_NEAR(lines->PLineBulgeRadius(sweep, 0, 1), 300.0, 1e-3);
  EXPECT_NEAR(lines->PLineNEZ(dlg->HomeLayer(), 0, 1).north, 5300.0, 1e-9) << "home bearing 0: due north";
  EXPECT_EQ(lines->LayerState(dlg->BeamLayer()) & lnfile_LayerVisible, 0);
  EXPECT_DOUBLE_EQ(dlg->ViewScale(), 2.0 / 3.0);
  // A position draws the beam and the prism.
  station->position = geo_nee{5010.0, 2010.0, 101.0};
  ::PostMessageW(dlg->m_hWnd, PSM_NEW_POSITION, 0, 0);
  dlgtest::Pump();
  EXPECT_NE(lines->LayerState(dlg->BeamLayer()) & lnfile_LayerVisible, 0);
  EXPECT_DOUBLE_EQ(lines->PLineNEZ(dlg->BeamLayer(), 0, 1).east, 2010.0);
  EXPECT_NE(dlg->ViewFlags() & CLPSStatusDlg::kCurrentPositionFlag, 0u);
  ::PostMessageW(dlg->m_hWnd, PSM_NO_POSITION, 0, 0);
  dlgtest::Pump();
  EXPECT_EQ(lines->LayerState(dlg->BeamLayer()) & lnfile_LayerVisible, 0);
  EXPECT_EQ(dlg->ViewFlags() & CLPSStatusDlg::kCurrentPositionFlag, 0u);
}

TEST_F(LPSStatusDialog, TheSearchWindowWidensTo180AndNarrowsTo0AndStopsThere)
{
  const struct {
    const char* name;
    UINT button;
    double startH, startV;
    double expectedH, expectedV;
  } cases[] = {
      {"widen H at 178°", CLPSStatusDlg::kWidenH, 178, 10, 180, 10},
      {"widen H at 180°", CLPSStatusDlg::kWidenH, 180, 10, 180, 10},
      {"narrow H at 30°", CLPSStatusDlg::kNarrowH, 30, 10, 25, 10},
      {"narrow H at 2°", CLPSStatusDlg::kNarrowH, 2, 10, 0, 10},
      {"narrow V at 3°", CLPSStatusDlg::kNarrowV, 30, 3, 30, 0},
      {"widen V at 88°", CLPSStatusDlg::kWidenV, 30, 88, 30, 90},
      {"widen V at 20°", CLPSStatusDlg::kWidenV, 30, 20, 30, 25},
  };
  Open();
  ClickTab(1);
  for (const auto& c : cases) {
    station->rangeH = c.startH * kDegreeLps;
    station->rangeV = c.startV * kDegreeLps;
    station->ranges.clear();
    station->calls.clear();
    Press(c.button);
    ASSERT_EQ(station->ranges.size(), 1u) << c.name;
    EXPECT_EQ(station->ranges[0].mode, '1') << c.name;
    EXPECT_NEAR(station->ranges[0].horizontal / kDegreeLps, c.expectedH, 1e-9) << c.name;
    EXPECT_NEAR(station->ranges[0].vertical / kDegreeLps, c.expectedV, 1e-9) << c.name;
    EXPECT_EQ(station->calls, std::vector<std::string>{"stop"}) << c.name << ": tracking stops first";
  }
}

TEST_F(LPSStatusDialog, TheStatusAndTrackingButtonFollowTheStationAndDoNotFlicker)
{
  const struct {
    bool tracking, searching;
    const wchar_t* status;
    const wchar_t* button;
    COLORREF face;
  } cases[] = {
      {true, false, L"LPS tracking", L"Stop tracking", RGB(0, 255, 0)},
      {false, true, L"LPS searching...", L"Stop tracking", RGB(255, 128, 0)},
      {false, false, L"LPS not tracking", L"Start tracking", RGB(255, 0, 0)},
  };
  Open();
  ClickTab(1);
  for (const auto& c : cases) {
    station->tracking = c.tracking;
    station->searching = c.searching;
    ::PostMessageW(dlg->m_hWnd, PSM_NO_POSITION, 0, 0);
    dlgtest::Pump();
    EXPECT_EQ(std::wstring(dlg->StatusText().GetString()), c.status);
    EXPECT_EQ(ButtonText(CLPSStatusDlg::kTracking), c.button);
    EXPECT_EQ(dlg->Button(CLPSStatusDlg::kTracking)->FaceColor(), c.face);
    // The same state again rewrites nothing.
    const int writes = dlg->StatusWrites();
    for (int i = 0; i < 3; ++i)
      ::PostMessageW(dlg->m_hWnd, PSM_NO_POSITION, 0, 0);
    dlgtest::Pump();
    EXPECT_EQ(dlg->StatusWrites(), writes) << c.status;
  }
}

TEST_F(LPSStatusDialog, TheTrackingButtonStartsAndStopsFastPositioning)
{
  Open();
  ClickTab(1);
  Press(CLPSStatusDlg::kTracking);
  EXPECT_EQ(station->calls, std::vector<std::string>{"start"});
  station->position = geo_nee{5010.0, 2010.0, 101.0};
  ::PostMessageW(dlg->m_hWnd, PSM_NEW_POSITION, 0, 0);
  dlgtest::Pump();
  Press(CLPSStatusDlg::kTracking);
  EXPECT_EQ(station->calls, (std::vector<std::string>{"start", "stop"}));
  EXPECT_EQ(dlg->Linework()->LayerState(dlg->BeamLayer()) & lnfile_LayerVisible, 0) << "stopping hides the beam";
}

TEST_F(LPSStatusDialog, TurningTheHeadMovesTheDialogsAnglesWithinOneTurn)
{
  Open();
  ClickTab(1);
  Press(CLPSStatusDlg::kLeft);
  ASSERT_EQ(station->turns.size(), 1u);
  EXPECT_DOUBLE_EQ(station->turns[0].horizontal, -0.1);
  EXPECT_DOUBLE_EQ(station->turns[0].vertical, 0.0);
  EXPECT_FALSE(station->turns[0].absolute);
  EXPECT_FALSE(station->turns[0].track);
  // From 0 the horizontal angle wraps to just under a full turn.
  EXPECT_NEAR(dlg->Measurement().horizontalAngle, 2 * kPiLps - 0.1, 1e-12);
  Press(CLPSStatusDlg::kUp);
  EXPECT_DOUBLE_EQ(station->turns[1].vertical, 0.1);
  EXPECT_NEAR(dlg->Measurement().verticalAngle, 2 * kPiLps - 0.1, 1e-12) << "up lowers the zenith angle";
  Press(CLPSStatusDlg::kDown);
  EXPECT_NEAR(dlg->Measurement().verticalAngle, 0.0, 1e-12);
  // A turn the station refuses leaves the dialog's angles.
  station->turnsWork = false;
  Press(CLPSStatusDlg::kRight);
  EXPECT_NEAR(dlg->Measurement().horizontalAngle, 2 * kPiLps - 0.1, 1e-12);
}

TEST_F(LPSStatusDialog, WithoutAPositionThePositionTextsShowQuestionMarks)
{
  Open();
  ::PostMessageW(dlg->m_hWnd, PSM_NO_POSITION, 0, 0);
  dlgtest::Pump();
  wchar_t text[128] = {};
  ::GetWindowTextW(::GetDlgItem(dlg->m_hWnd, CLPSStatusDlg::kPositionFirst), text, 128);
  EXPECT_EQ(std::wstring(text), L"N=?\r\nE=?\r\nZ=?");
  // Outside the control-box program the Position tab stays empty.
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dlg->m_hWnd, CLPSStatusDlg::kPositionFirst)));
}

TEST_F(LPSStatusDialog, TheSideViewDrawsTheWindowOutlineTheHomeLineAndTheInstrument)
{
  const struct {
    const char* name;
    double zenith;
    double range;
    double homeZenith;
  } cases[] = {
      {"level, 0.1 rad window", kPiLps / 2, 0.1, kPiLps / 2},
      {"5.7° up, 0.2 rad window", kPiLps / 2 - 0.1, 0.2, kPiLps / 2 + 0.05},
      {"face two, 4.8 rad", 4.8, 0.1, kPiLps / 2},
  };
  for (const auto& c : cases) {
    station->rangeV = c.range;
    station->homeV = c.homeZenith;
    station->connected = station->fast = true;
    station->Track(c.zenith);
    CLPSStatusDlg& d = Open();
    ClickTab(1);
    ::PostMessageW(d.m_hWnd, PSM_NO_POSITION, 0, 0);
    dlgtest::Pump();
    ASSERT_NEAR(d.Measurement().verticalAngle, c.zenith, 1e-12) << c.name;

    const CRect rect = d.SideViewRect();
    const int w = rect.Width(), h = rect.Height();
    ASSERT_GT(w, 40) << c.name;
    const CLPSStatusDlg::SideView view = d.SideViewGeometry();
    // The geometry: a face-two zenith angle is mirrored before it becomes an elevation.
    const double mirrored = c.zenith > kPiLps ? 2 * kPiLps - c.zenith : c.zenith;
    const double e = kPiLps / 2 - mirrored;
    const int bw = view.origin.x;
    EXPECT_EQ(view.origin.y, h / 2) << c.name;
    EXPECT_EQ(view.windowUpper.x, w - 10) << c.name;
    EXPECT_EQ(view.windowUpper.y, static_cast<int>(h / 2 + std::tan(-e - c.range) * (w - bw))) << c.name;
    EXPECT_EQ(view.windowLower.y, static_cast<int>(h / 2 + std::tan(c.range - e) * (w - bw))) << c.name;
    EXPECT_EQ(view.home.y, static_cast<int>(h / 2 + std::tan(-(kPiLps / 2 - c.homeZenith)) * (w - bw))) << c.name;

    // The pixels: the window's far corners and far edge orange, the home line's far end white,
    // the inside of the window black.
    EXPECT_TRUE(Orange(d.SideViewPixel(view.windowUpper.x, view.windowUpper.y))) << c.name;
    EXPECT_TRUE(Orange(d.SideViewPixel(view.windowLower.x, view.windowLower.y))) << c.name;
    const int middle = (view.windowUpper.y + view.windowLower.y) / 2;
    if (middle != view.home.y) {
      EXPECT_TRUE(Orange(d.SideViewPixel(w - 10, middle))) << c.name;
    }
    EXPECT_EQ(d.SideViewPixel(view.home.x - 1, view.home.y), RGB(255, 255, 255)) << c.name;
    const int insideY = (view.windowUpper.y + 2 * view.windowLower.y) / 3;
    if (std::abs(insideY - view.home.y) > 2) {
      EXPECT_EQ(d.SideViewPixel(w - 20, insideY), RGB(0, 0, 0)) << c.name;
    }
    // The instrument's body at (0, 10), its see-through olive left black.
    EXPECT_EQ(d.SideViewPixel(8, 10 + 6), RGB(230, 200, 40)) << c.name;
    EXPECT_EQ(d.SideViewPixel(0, 10), RGB(0, 0, 0)) << c.name;
    EXPECT_EQ(d.SideViewPixel(w - 1, 0), RGB(0, 0, 0)) << c.name;
    // The dialog shows the side view at its rectangle.
    EXPECT_TRUE(Orange(dlgtest::ClientPixel(d.m_hWnd, rect.left + view.windowLower.x, rect.top + view.windowLower.y)))
        << c.name;
    EXPECT_EQ(dlgtest::ClientPixel(d.m_hWnd, rect.left + 8, rect.top + 16), RGB(230, 200, 40)) << c.name;
    d.DestroyWindow();
  }
}

TEST_F(LPSStatusDialog, AWindowEdgeNearTheVerticalStaysInsideThePixelRange)
{
  // Looking almost straight up with a wide window: the tangent of the far edge is huge.
  station->rangeV = kPiLps / 2;
  station->connected = station->fast = true;
  station->Track(0.0);
  CLPSStatusDlg& d = Open();
  ClickTab(1);
  const CLPSStatusDlg::SideView view = d.SideViewGeometry();
  EXPECT_GE(view.windowUpper.y, -100000);
  EXPECT_LE(view.windowLower.y, 100000);
  EXPECT_EQ(d.SideViewPixel(8, 16), RGB(230, 200, 40));
}
