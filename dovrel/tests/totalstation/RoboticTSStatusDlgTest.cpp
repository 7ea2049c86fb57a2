// The robotic total station's status dialog on a headless screen, driven by real clicks on its
// tabs, edits and buttons and by typed keys, over a station that records every setting the
// dialog sends: the pages a robotic and a conventional station get, the checks of the search
// window and wait time, OK sending nothing when nothing changed, and the Position page's target.
#include "dovrel/implement/FixedBlade.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/RoboticTSStatusDlg.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/mfc/WinApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tstest;

namespace {

// Radians in one degree. The station's limits and the window it receives are in radians, while the
// tests write their values in degrees.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// A robotic (or conventional) station that records the settings it is sent.
class SearchSettingsStation : public CTotalStation {
public:
  using CTotalStation::CTotalStation;
  bool IsRobotic() override { return robotic; }
  bool IsMireloTS() override { return sisterBrand; }
  bool IsUseRC() override { return remoteController; }
  bool CommsConnected() override { return connected; }
  bool FastPositioningActive() override { return tracking; }
  // The comma expression records the call, sets the flag and returns the flag's new value, true.
  // StopFastPositioning negates its assignment so that it also returns true after clearing the
  // flag.
  bool StartFastPositioning() override { return sent.push_back("start"), tracking = true; }
  bool StopFastPositioning() override { return sent.push_back("stop"), !(tracking = false); }
  bool CanSetSearchWaitTime() override { return true; }
  bool SearchLimitsSymmetrical() override { return symmetrical; }
  bool IsSearchSpiral() override { return spiral; }
  // Keeps the window in the order left, right, down, up, which the tests index as 0 to 3. The base
  // is not called and the m_dSearchLimit members stay as they were, so a dialog opened later
  // starts from the limits given to SetLimits.
  bool SetSearchWindow(double l, double r, double d, double u, bool s) override
  {
    window = {l, r, d, u};
    return sent.push_back(s ? "window spiral" : "window snake"), true;
  }
  // Unlike the other recorded setters, this one also passes the value on to the base class.
  void SetSearchControlledByTS(bool on) override
  {
    sent.push_back(on ? "instrument area" : "own area");
    CTotalStation::SetSearchControlledByTS(on);
  }
  bool SetSearchWaitTime(int seconds) override { return sent.push_back("wait " + std::to_string(seconds)), true; }
  bool SetTrackingSensitivity(int n) override { return sent.push_back("sensitivity " + std::to_string(n)), true; }
  bool SetTrackingSpeed(int n) override { return sent.push_back("speed " + std::to_string(n)), true; }
  bool SetTrackingIndicator(bool on) override { return sent.push_back(on ? "light on" : "light off"), true; }
  // Hands out the angles the test put in `pointing` and counts the call, so a test can tell a read
  // that happened from one that did not.
  bool ReadHV(geo_hvd& hvd) override
  {
    ++reads;
    hvd = pointing;
    return true;
  }
  // Gives the station a measured position and its raw angles and distance without any instrument;
  // call it before Open so that the dialog finds them.
  void Measure(const geo_nee& target, const geo_hvd& hvd)
  {
    SetCurrentGrid(target);
    SetTargetHVD(hvd);
  }
  // Angles in radians. Their meaning depends on `symmetrical`: when it is true, down and up are
  // openings to each side; when it is false, they are zenith angles, where the lower direction has
  // the larger number.
  void SetLimits(double left, double right, double down, double up)
  {
    m_dSearchLimitL.store(left);
    m_dSearchLimitR.store(right);
    m_dSearchLimitD.store(down);
    m_dSearchLimitU.store(up);
  }

  bool robotic = true;
  bool sisterBrand = false;
  bool remoteController = true;
  bool connected = true;
  bool tracking = false;
  bool symmetrical = true;
  bool spiral = true;
  geo_hvd pointing{0.0, 0.0, 0.0};
  int reads = 0;
  // Stays empty until SetSearchWindow is called, so a size of 4 proves that a window was sent.
  std::vector<double> window;
  // One entry for each recorded call, in call order, so comparing the whole vector checks the
  // order and that nothing extra was sent.
  std::vector<std::string> sent;
};

class RoboticStatusDialog : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    // Created before the unit settings below are changed, and released at the very end of
    // TearDown.
    units.emplace();
    CQuantityUnits* u = CQuantityUnits::Instance();
    u->EnablePopUps(0);
    u->SetHorizontalDistance(hdist_Meters);
    u->SetVerticalDistance(vdist_Meters);
    // Message boxes are answered with OK at once and their text and type kept, so a refusal cannot
    // block the test waiting for a user.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      boxes.emplace_back(text ? text : L"");
      types.push_back(type);
      return IDOK;
    });
    file.NewDocument();
    file.CreateRecord(Record(L"TS1", L"Serial Cable"));
    station = std::make_unique<SearchSettingsStation>(CString(L"TS1"), file, nullptr);
    // 20° each way vertically and 45° horizontally, a five-second wait: the defaults.
    station->SetLimits(45 * kDegree, 45 * kDegree, 20 * kDegree, 20 * kDegree);
  }
  void TearDown() override
  {
    // The hook captures this fixture, so it is removed before anything else is taken down.
    platform::mfc::SetMessageBoxHook({});
    // The dialog was given a bare pointer to the station, so it must go before station.reset().
    if (dlg) {
      if (dlg->m_hWnd)
        dlg->DestroyWindow();
      dlg.reset();
    }
    DialogFixture::TearDown();
    station.reset();
    units.reset();
  }
  // Opens a new dialog over the current station settings. The previous dialog object is destroyed
  // by the assignment, so a reference returned by an earlier call must not be used after the next
  // one.
  CRoboticTSStatusDlg& Open(CImplement* implement = nullptr)
  {
    dlg = std::make_unique<CRoboticTSStatusDlg>(station.get(), implement, nullptr, 0);
    EXPECT_TRUE(dlg->Create());
    dlg->ShowWindow(SW_SHOW);
    dlg->SetActiveWindow();
    dlgtest::Pump();
    return *dlg;
  }
  static void ClickWindow(HWND window)
  {
    // A fatal assertion in a helper leaves the helper only; the test that called it goes on and is
    // marked as failed.
    ASSERT_TRUE(window && ::IsWindow(window));
    RECT r{};
    ::GetClientRect(window, &r);
    dlgtest::Click(window, r.right / 2, r.bottom / 2);
  }
  // Clicks the tab at `index` of the page set.
  void ClickTab(int index)
  {
    // Index 0 is the Position page, 1 the Search page and 2 the Track page; the last two exist
    // just for a robotic station.
    CRect item;
    ASSERT_TRUE(dlg->Pages().GetItemRect(index, &item));
    dlgtest::Click(dlg->Pages().m_hWnd, item.CenterPoint().x, item.CenterPoint().y);
  }
  // Clicks into an edit of the Search page, clears it and types `text`.
  void TypeInto(UINT id, const wchar_t* text)
  {
    ClickWindow(::GetDlgItem(dlg->SearchPage().m_hWnd, static_cast<int>(id)));
    // A single Delete empties the edit only because the click before it leaves the old text
    // selected.
    dlgtest::Key(VK_DELETE);
    // Key takes virtual key codes. Digits have the same code as their characters, but the
    // character '.' has the code of VK_DELETE, so it has to be mapped to the period key.
    for (const wchar_t* c = text; *c; ++c)
      dlgtest::Key(*c == L'.' ? VK_OEM_PERIOD : static_cast<int>(*c));
  }
  void PressOk() { ClickWindow(dlg->OkButton()->m_hWnd); }
  // Tests visibility, not existence: it is true for a dialog that OK has hidden, and also for one
  // whose window is gone.
  bool Closed() const { return !::IsWindowVisible(dlg->m_hWnd); }
  std::wstring PageText(CWnd& page, UINT id)
  {
    // The zeroed buffer makes the result an empty string when the control is not found; longer
    // texts are cut at 127 characters.
    wchar_t text[128] = {};
    ::GetWindowTextW(::GetDlgItem(page.m_hWnd, static_cast<int>(id)), text, 128);
    return text;
  }
  int ActivePage() { return dlg->Pages().GetActiveTab(); }

  std::optional<dlgtest::KeptUnits> units;
  std::vector<std::wstring> boxes;
  std::vector<UINT> types;
  CXMLMachineFile file;
  std::unique_ptr<SearchSettingsStation> station;
  std::unique_ptr<CRoboticTSStatusDlg> dlg;
};

// Compared as a whole with the box's text, so the "\n\r" order and the spacing must match the
// dialog's exactly.
const wchar_t* const kLimitsNotValid = L"Search limits not valid!\n\r(0° < Vert < 90° && 0° < Horz < 180°)";

} // namespace

TEST_F(RoboticStatusDialog, ARoboticStationGetsThreePagesAndAConventionalOneOnlyThePosition)
{
  CRoboticTSStatusDlg& robotic = Open();
  EXPECT_EQ(robotic.Pages().GetItemCount(), 3);
  EXPECT_EQ(robotic.Pages().GetTabDialogCaption(1), L"Search");
  EXPECT_EQ(robotic.Pages().GetTabDialogCaption(2), L"Track");
  EXPECT_EQ(PageText(robotic.PositionPage(), CRoboticTSStatusDlgPositionTab::kStatus), L"Connected !");
  EXPECT_EQ(robotic.InfoButtonString(), CString(L"TS info..."));
  // The window is destroyed here because the next Open replaces the dialog object that `robotic`
  // refers to.
  robotic.DestroyWindow();

  // Set before Open, since the set of pages follows from the station's kind when the dialog is
  // created.
  station->robotic = false;
  CRoboticTSStatusDlg& conventional = Open();
  EXPECT_EQ(conventional.Pages().GetItemCount(), 1);
  PressOk();
  EXPECT_TRUE(Closed());
  EXPECT_TRUE(station->sent.empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(RoboticStatusDialog, TheStatusLineTellsTheConnectionAndTracking)
{
  const struct {
    bool connected;
    bool tracking;
    const wchar_t* text;
  } cases[] = {{false, false, L"Not connected"}, {true, false, L"Connected !"}, {true, true, L"Not tracking..."}};
  for (const auto& c : cases) {
    station->connected = c.connected;
    station->tracking = c.tracking;
    CRoboticTSStatusDlg& d = Open();
    EXPECT_EQ(PageText(d.PositionPage(), CRoboticTSStatusDlgPositionTab::kStatus), c.text);
    // A tracking station's first new position brings the tracking text.
    ::PostMessageW(d.m_hWnd, PSM_NEW_POSITION, 0, 0);
    // The message was posted, not sent, so the queue has to be pumped before the status text can
    // change.
    dlgtest::Pump();
    // A new position changes the text in the third case alone, from "Not tracking..." to "Tracking
    // OK"; a connected station that does not track keeps "Connected !".
    EXPECT_EQ(PageText(d.PositionPage(), CRoboticTSStatusDlgPositionTab::kStatus),
              !c.connected ? L"Not connected" : c.tracking ? L"Tracking OK" : L"Connected !");
    d.DestroyWindow();
  }
}

TEST_F(RoboticStatusDialog, OkWithoutChangesSendsNothing)
{
  Open();
  // Visiting the Search and Track pages shows them without an edit, which must not count as a
  // change when OK is pressed.
  ClickTab(1);
  EXPECT_EQ(ActivePage(), 1);
  ClickTab(2);
  PressOk();
  EXPECT_TRUE(Closed());
  EXPECT_TRUE(station->sent.empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(RoboticStatusDialog, AVerticalWindowOf95DegreesIsRefusedAnd90Taken)
{
  Open();
  ClickTab(1);
  // With symmetrical limits this one edit stands for both vertical sides, which is why the 90
  // typed below arrives as both down and up.
  TypeInto(CRoboticTSStatusDlgSearchTab::kDown, L"95");
  PressOk();
  EXPECT_FALSE(Closed());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], kLimitsNotValid);
  // The mask 0xF0 leaves the icon part of the box type, so the buttons it was shown with do not
  // matter.
  EXPECT_EQ(types[0] & 0xF0u, static_cast<UINT>(MB_ICONERROR));
  EXPECT_TRUE(station->sent.empty());
  EXPECT_EQ(ActivePage(), 1);

  TypeInto(CRoboticTSStatusDlgSearchTab::kDown, L"90");
  PressOk();
  EXPECT_TRUE(Closed());
  // Still the one box of the first attempt: the second OK raised none.
  EXPECT_EQ(boxes.size(), 1u);
  // Only the window changed: it goes with the search-area switch (the box is clear), nothing else.
  EXPECT_EQ(station->sent, (std::vector<std::string>{"window spiral", "own area"}));
  ASSERT_EQ(station->window.size(), 4u);
  // The horizontal limits were not typed, so they come back almost exactly; the typed ones get a
  // wider tolerance for the conversion from text.
  EXPECT_NEAR(station->window[0], 45 * kDegree, 1e-12);
  EXPECT_NEAR(station->window[1], 45 * kDegree, 1e-12);
  EXPECT_NEAR(station->window[2], 90 * kDegree, 1e-9);
  EXPECT_NEAR(station->window[3], 90 * kDegree, 1e-9);
}

// The window's limits of a quarter turn down and a half turn across, typed in each angle unit:
// the limit itself is taken (100 gons down is 90 degrees, even when the gons reach radians a
// hair past it) and a value beyond it refused.
TEST_F(RoboticStatusDialog, TheLimitsOfTheWindowTypedInEachAngleUnitAreTaken)
{
  // A full circle is 400 gons, so 100 gons are 90° and 200 gons are 180°, while 100.1 gons are
  // 90.09° and 200.1 gons are 180.09°, both just past their limit.
  const struct {
    units_Angles unit;
    UINT id;
    const wchar_t* typed;
    bool taken;
    double sent; // radians of the limit the window gets, when taken
  } cases[] = {
      {angles_Gons, CRoboticTSStatusDlgSearchTab::kDown, L"100", true, 90 * kDegree},
      {angles_Gons, CRoboticTSStatusDlgSearchTab::kDown, L"100.1", false, 0.0},
      {angles_Gons, CRoboticTSStatusDlgSearchTab::kRight, L"200", true, 180 * kDegree},
      {angles_Gons, CRoboticTSStatusDlgSearchTab::kRight, L"200.1", false, 0.0},
      {angles_Degrees, CRoboticTSStatusDlgSearchTab::kDown, L"90", true, 90 * kDegree},
      {angles_Degrees, CRoboticTSStatusDlgSearchTab::kDown, L"90.01", false, 0.0},
      {angles_Degrees, CRoboticTSStatusDlgSearchTab::kRight, L"180", true, 180 * kDegree},
      {angles_DMS, CRoboticTSStatusDlgSearchTab::kDown, L"90", true, 90 * kDegree},
      {angles_DMS, CRoboticTSStatusDlgSearchTab::kDown, L"90.0001", false, 0.0},
  };
  for (const auto& c : cases) {
    // Names the failing row in the output. Copying the wide text character by character is enough
    // because it holds digits and a point.
    SCOPED_TRACE(std::to_string(c.unit) + " " + std::string(c.typed, c.typed + std::wcslen(c.typed)));
    // The unit is set before Open so that the dialog shows and reads its angles in it; the
    // expected values stay in radians whatever the unit.
    CQuantityUnits::Instance()->SetAngles(c.unit);
    // One station serves all rows, so what the previous row recorded is cleared first, or the
    // checks on counts and on nothing sent would see it.
    boxes.clear();
    station->sent.clear();
    station->window.clear();
    Open();
    ClickTab(1);
    TypeInto(c.id, c.typed);
    PressOk();
    EXPECT_EQ(Closed(), c.taken);
    if (c.taken) {
      EXPECT_TRUE(boxes.empty());
      ASSERT_EQ(station->window.size(), 4u);
      // Picks the typed limit from the left, right, down, up order: index 2 for down, 1 for right.
      // A row with 200 gons to the right expects window[1] to be pi.
      const std::size_t at = c.id == CRoboticTSStatusDlgSearchTab::kDown ? 2 : 1;
      EXPECT_NEAR(station->window[at], c.sent, 1e-9);
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], kLimitsNotValid);
      EXPECT_TRUE(station->sent.empty());
    }
    // A refused row leaves its dialog open, so the window is destroyed here before the next row
    // opens another.
    dlg->DestroyWindow();
  }
}

TEST_F(RoboticStatusDialog, AWaitOfOneSecondIsRefusedAndTwoTaken)
{
  Open();
  ClickTab(1);
  TypeInto(CRoboticTSStatusDlgSearchTab::kWaitTime, L"1");
  PressOk();
  EXPECT_FALSE(Closed());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], L"Search time (sec) must be >= 2 sec.");
  EXPECT_TRUE(station->sent.empty());

  TypeInto(CRoboticTSStatusDlgSearchTab::kWaitTime, L"2");
  PressOk();
  EXPECT_TRUE(Closed());
  // The refused 1 left no trace, and the unchanged window is not sent along with the wait time.
  EXPECT_EQ(station->sent, std::vector<std::string>{"wait 2"});
}

TEST_F(RoboticStatusDialog, AnEmptyLimitIsRefusedWithoutLeavingThePage)
{
  Open();
  ClickTab(1);
  ClickWindow(::GetDlgItem(dlg->SearchPage().m_hWnd, CRoboticTSStatusDlgSearchTab::kRight));
  dlgtest::Key(VK_DELETE);
  // Leaving the Search page first is what lets the check below see whether the refusal switches
  // pages.
  ClickTab(0);
  PressOk();
  EXPECT_FALSE(Closed());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], kLimitsNotValid);
  EXPECT_EQ(ActivePage(), 0) << "an empty limit does not bring the Search page up";
  EXPECT_TRUE(station->sent.empty());
}

TEST_F(RoboticStatusDialog, WhileTrackingChangesAreSentBetweenAStopAndAStart)
{
  // Tracking is on before the dialog opens, so OK has to wrap its changes in a stop and a start;
  // without changes neither would be expected.
  station->tracking = true;
  Open();
  ClickTab(1);
  // The snake pattern's button, then the Track page's speed.
  ClickWindow(dlg->SearchPage().Button(CRoboticTSStatusDlgSearchTab::kPatternButton1)->m_hWnd);
  EXPECT_EQ(dlg->SearchPage().Pattern(), 1);
  ClickTab(2);
  CComboBox& speed = dlg->TrackPage().m_speed;
  // The index in the box is the number the station is sent: index 2 arrives as "speed 2".
  speed.SetCurSel(2);
  PressOk();
  EXPECT_TRUE(Closed());
  // Choosing pattern 1 changes the window call to the snake form, and the search-area switch
  // follows the window here too, before the Track page's speed.
  EXPECT_EQ(station->sent,
            (std::vector<std::string>{"stop", "window snake", "own area", "speed 2", "start"}));
}

TEST_F(RoboticStatusDialog, PerSideLimitsWithDownBelowUpAreRefusedAndOthersSentWhole)
{
  // Chosen before Open: with per-side limits the Search page also shows the left edit and the
  // buttons that read the instrument.
  station->symmetrical = false;
  // Zenith angles: down 80° lies above up 85°.
  station->SetLimits(30 * kDegree, 40 * kDegree, 80 * kDegree, 85 * kDegree);
  Open();
  ClickTab(1);
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dlg->SearchPage().m_hWnd, CRoboticTSStatusDlgSearchTab::kLeft)));
  EXPECT_TRUE(dlg->SearchPage().Button(CRoboticTSStatusDlgSearchTab::kReadUp)->IsWindowVisible());
  // Nothing has been edited yet, but OK still checks the limits that came from the station: 80°
  // for down is smaller than 85° for up, so they are refused.
  PressOk();
  EXPECT_FALSE(Closed());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], kLimitsNotValid);
  EXPECT_TRUE(station->sent.empty());

  // The instrument's own search area is on: the limits cannot be edited until it is cleared.
  CRoboticTSStatusDlgSearchTab& page = dlg->SearchPage();
  const HWND down = ::GetDlgItem(page.m_hWnd, CRoboticTSStatusDlgSearchTab::kDown);
  EXPECT_FALSE(::IsWindowEnabled(down));
  EXPECT_FALSE(page.Button(CRoboticTSStatusDlgSearchTab::kReadDown)->IsWindowEnabled());
  ClickWindow(::GetDlgItem(page.m_hWnd, CRoboticTSStatusDlgSearchTab::kUseInstrumentArea));
  EXPECT_TRUE(::IsWindowEnabled(down));
  EXPECT_TRUE(page.Button(CRoboticTSStatusDlgSearchTab::kReadDown)->IsWindowEnabled());
  // As a zenith angle 95° lies below the 85° of the upper limit, so it is taken here, although 95
  // is refused as a symmetrical opening.
  TypeInto(CRoboticTSStatusDlgSearchTab::kDown, L"95");
  PressOk();
  EXPECT_TRUE(Closed());
  // Just the area box and the down limit were changed, yet the wait time and the tracking settings
  // go out as well, in this order.
  EXPECT_EQ(station->sent, (std::vector<std::string>{"window spiral", "wait 5", "own area", "sensitivity 2",
                                                     "speed 1", "light on"}));
  ASSERT_EQ(station->window.size(), 4u);
  EXPECT_NEAR(station->window[2], 95 * kDegree, 1e-9);
  EXPECT_NEAR(station->window[3], 85 * kDegree, 1e-12);
}

TEST_F(RoboticStatusDialog, TheTargetIsLoweredToTheImplementUnlessReflectorless)
{
  CFixedBlade blade(L"Blade", file);
  // The 1.5 is the height of the sensor above the blade: the measured elevation 101.5 less 1.5
  // gives the 100.0 expected below, while the northing stays as measured.
  blade.ChangeSensorOffset(1.5, 0.0, 0.0);
  // The third value of the angles and distance, 25.0, is what the page shows as the slope
  // distance.
  station->Measure(geo_nee{1200.0, 3400.0, 101.5}, geo_hvd{1.0, 1.5, 25.0});
  CRoboticTSStatusDlg& d = Open(&blade);
  geo_nee shown{};
  CGeoPoint target = d.TargetPoint();
  target.GetGrid(shown);
  EXPECT_DOUBLE_EQ(shown.elev, 100.0);
  EXPECT_DOUBLE_EQ(shown.north, 1200.0);
  EXPECT_EQ(PageText(d.PositionPage(), CRoboticTSStatusDlgPositionTab::kElevation), L"100.000m");
  EXPECT_EQ(PageText(d.PositionPage(), CRoboticTSStatusDlgPositionTab::kSlopeDistance), L"25.000m");
  EXPECT_EQ(PageText(d.PositionPage(), CRoboticTSStatusDlgPositionTab::kHorizontalLabel), L"HZ");
}

TEST_F(RoboticStatusDialog, TheReadButtonsTakeTheInstrumentsAnglesIntoTheirLimits)
{
  station->symmetrical = false;
  station->SetLimits(30 * kDegree, 40 * kDegree, 100 * kDegree, 80 * kDegree);
  Open();
  ClickTab(1);
  CRoboticTSStatusDlgSearchTab& page = dlg->SearchPage();
  // The read buttons are disabled while the instrument's own area is in use, so the box is cleared
  // before they are clicked.
  ClickWindow(::GetDlgItem(page.m_hWnd, CRoboticTSStatusDlgSearchTab::kUseInstrumentArea));
  // The rows build on each other: each press changes one limit and the others keep what earlier
  // rows left. Left and right take the horizontal angle, down and up the vertical one, so the 95
  // of the first two rows must not show up in down.
  const struct {
    UINT button;
    double h, v;
    double left, right, down, up; // degrees, after the press
  } cases[] = {
      {CRoboticTSStatusDlgSearchTab::kReadLeft, 350, 95, 350, 40, 100, 80},
      {CRoboticTSStatusDlgSearchTab::kReadRight, 12, 95, 350, 12, 100, 80},
      {CRoboticTSStatusDlgSearchTab::kReadDown, 12, 104, 350, 12, 104, 80},
      {CRoboticTSStatusDlgSearchTab::kReadUp, 12, 76, 350, 12, 104, 76},
  };
  for (const auto& c : cases) {
    station->pointing = geo_hvd{c.h * kDegree, c.v * kDegree, 0.0};
    ClickWindow(page.Button(c.button)->m_hWnd);
    EXPECT_NEAR(page.Left() / kDegree, c.left, 1e-9) << c.button;
    EXPECT_NEAR(page.Right() / kDegree, c.right, 1e-9) << c.button;
    EXPECT_NEAR(page.Down() / kDegree, c.down, 1e-9) << c.button;
    EXPECT_NEAR(page.Up() / kDegree, c.up, 1e-9) << c.button;
  }
  // One read for each press, four in all.
  EXPECT_EQ(station->reads, 4);
  PressOk();
  EXPECT_TRUE(Closed());
  ASSERT_EQ(station->window.size(), 4u);
  // A left limit of 350° with a right limit of 12° is accepted: the window may run across the zero
  // direction, so left need not be the smaller number.
  EXPECT_NEAR(station->window[0], 350 * kDegree, 1e-9);
  EXPECT_NEAR(station->window[3], 76 * kDegree, 1e-9);

  // A station that is not connected is asked to connect and reads nothing yet.
  station->connected = false;
  station->reads = 0;
  Open();
  ClickTab(1);
  ClickWindow(::GetDlgItem(dlg->SearchPage().m_hWnd, CRoboticTSStatusDlgSearchTab::kUseInstrumentArea));
  ClickWindow(dlg->SearchPage().Button(CRoboticTSStatusDlgSearchTab::kReadLeft)->m_hWnd);
  EXPECT_EQ(station->reads, 0);
  // The left limit is the station's 30° again, not the 350° sent before, because the recording
  // station does not store the window it is sent.
  EXPECT_NEAR(dlg->SearchPage().Left() / kDegree, 30, 1e-9);
  // The press may have started a connect, which is ended here before TearDown destroys the
  // station.
  station->CloseComms();
}

TEST_F(RoboticStatusDialog, ASisterBrandStationKeepsItsOwnTrackingSensitivityAndSpeed)
{
  station->sisterBrand = true;
  Open();
  CRoboticTSStatusDlgSearchTab& search = dlg->SearchPage();
  CRoboticTSStatusDlgTrackTab& track = dlg->TrackPage();
  // Its pattern buttons offer the remote controller's search and the snake.
  CString face;
  search.Button(CRoboticTSStatusDlgSearchTab::kPatternButton1)->GetWindowText(face);
  EXPECT_EQ(face, CString(L"RC"));
  search.Button(CRoboticTSStatusDlgSearchTab::kPatternButton0)->GetWindowText(face);
  EXPECT_EQ(face, CString(L"Snake"));
  // The sensitivity and speed controls still exist on the page but are hidden together with their
  // labels.
  for (UINT id : {CRoboticTSStatusDlgTrackTab::kSensitivity, CRoboticTSStatusDlgTrackTab::kSpeed,
                  CRoboticTSStatusDlgTrackTab::kSensitivityLabel, CRoboticTSStatusDlgTrackTab::kSpeedLabel})
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(track.m_hWnd, static_cast<int>(id)))) << id;
  ClickTab(2);
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(track.m_hWnd, CRoboticTSStatusDlgTrackTab::kLight)));
  // The selection is changed in the hidden box by code, which no user could do, to show that a
  // speed set there is still not sent.
  track.m_speed.SetCurSel(2);
  track.m_light.SetCurSel(1); // "Off"
  PressOk();
  EXPECT_TRUE(Closed());
  // The light is the one Track setting left to this kind of station, and the changed speed does
  // not appear beside it.
  EXPECT_EQ(station->sent, std::vector<std::string>{"light off"});
}
