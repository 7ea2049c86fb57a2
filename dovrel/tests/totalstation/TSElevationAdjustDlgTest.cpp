// The total station's elevation adjust dialog on a headless screen, driven by real clicks on its
// buttons and on the on-screen knob, over a station that keeps the gains and the offset it is
// given: the knob's gain limit, the first knob message after a target change, the mast's upper
// limit, Cancel taking everything back, a single-edge implement, the edge elevations of a new
// position, Match, an offset left alone, and the status page behind the info button.
#include "dovrel/totalstation/TSElevationAdjustDlg.h"
#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/implement/FixedBlade.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/mfc/WinApp.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tstest;

namespace {

constexpr double kNoElevation = 2e-308;
// The Cancel button of the connecting dialog.
constexpr int kConnectingCancel = 19529;

// A station that keeps its offset and valve gains, reports the mast and position the test sets, and
// answers observations with the elevation the test gives.
class AdjustedStation : public CTotalStation {
public:
  using CTotalStation::CTotalStation;
  using CTotalStation::Cancelled;
  // The offset is kept here: the station's own keeps it in its surface iterator, which needs a
  // surface.
  double AdditionalElevationOffset() override { return offset; }
  bool SetElevationOffset(double value) override { return offset = value, true; }
  bool HasElevationValveControl() override { return valves; }
  WORD ElevationLowerValveGain() override { return lower; }
  WORD ElevationRaiseValveGain() override { return raise; }
  bool SetElevationLowerValveGain(WORD gain) override { return lower = gain, lowerSent.push_back(gain), true; }
  bool SetElevationRaiseValveGain(WORD gain) override { return raise = gain, raiseSent.push_back(gain), true; }
  bool MastMovable() override { return mastMovable; }
  bool ElevationAtMax() override { return atMax; }
  bool ElevationAtMin() override { return atMin; }
  bool CommsConnected() override { return connected; }
  bool GetPosition(CGeoPoint& out) override
  {
    if (!position)
      return false;
    out.SetGrid(*position);
    return true;
  }
  bool MakeObservation(SensorObservation& observation) override
  {
    ++observations;
    if (!observed)
      return false;
    observation.point.SetGrid(geo_nee{0.0, 0.0, *observed});
    return true;
  }

  double offset = 0.25;
  bool valves = true;
  WORD lower = 120, raise = 130;
  bool mastMovable = false, atMax = false, atMin = false;
  bool connected = true;
  std::optional<geo_nee> position;
  std::optional<double> observed;
  int observations = 0;
  std::vector<WORD> lowerSent, raiseSent;
};

// A blade whose edges, point of interest and elevation at the mount are the test's.
class AdjustedBlade : public CFixedBlade {
public:
  using CFixedBlade::CFixedBlade;
  bool SingleEdge() override { return single; }
  bool LeftEdge(CGeoPoint& point, bool, bool) override { return Give(point, left); }
  bool RightEdge(CGeoPoint& point, bool, bool) override { return Give(point, right); }
  bool GetPrimaryPOI(CGeoPoint& point, bool) override { return Give(point, poi); }
  double GetElevation(SensorMountPoint) override { return mountElevation; }

  bool single = false;
  std::optional<double> left, right, poi;
  double mountElevation = 0.0;

private:
  static bool Give(CGeoPoint& point, const std::optional<double>& z)
  {
    if (!z)
      return false;
    point.SetGrid(geo_nee{10.0, 20.0, *z});
    return true;
  }
};

// A status page that records being shown and closes itself with OK.
class AdjustStatusPage : public CSensorStatusDlg {
public:
  AdjustStatusPage() : CSensorStatusDlg(nullptr, 15047, nullptr, 0) {}
  CString InfoButtonString() override { return L"TS info..."; }
  BOOL OnInitDialog() override
  {
    CSensorStatusDlg::OnInitDialog();
    ++shown;
    PostMessage(WM_COMMAND, IDOK, 0);
    return TRUE;
  }
  int shown = 0;
};

// The station's pauses last until the station is closed (at most their length): the pause after a
// failed open keeps the connecting dialog up until the operator gives up, then ends with the close.
class PausedUntilClosed : public CStationClock {
public:
  explicit PausedUntilClosed(const AdjustedStation& station) : m_station(station) {}
  void Sleep(DWORD ms) const override
  {
    testsupport::WaitForQuickly([&] { return m_station.Cancelled(); }, std::chrono::milliseconds(ms),
                                std::chrono::milliseconds(1));
  }

private:
  const AdjustedStation& m_station;
};

class TSElevationAdjust : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    // The tests announce the on-screen knob's count themselves (Tick): its timer, left on, could
    // announce first at a moment of the machine's load, and the dialog would take the tests'
    // first turn for the knob's first announcement after a change of target, which it only
    // remembers.
    CKnobEmuButtonDlg::SetTimerAnnounces(false);
    units.emplace();
    CQuantityUnits::Instance()->EnablePopUps(0);
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      questions.emplace_back(text ? text : L"");
      return answer;
    });
    file.NewDocument();
    file.CreateRecord(Record(L"TS1", L"Serial Cable"));
    station = std::make_unique<AdjustedStation>(CString(L"TS1"), file, nullptr);
    blade = std::make_unique<AdjustedBlade>(L"Blade", file);
  }
  void TearDown() override
  {
    platform::mfc::SetMessageBoxHook({});
    DialogFixture::TearDown();
    CKnobEmuButtonDlg::SetTimerAnnounces(true);
    station.reset();
    pauses.reset();
    units.reset();
  }
  void Open(CTSElevationAdjustDlg& dlg)
  {
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  static void Close(CWnd& dlg)
  {
    if (dlg.m_hWnd)
      dlg.DestroyWindow();
    dlgtest::Pump();
  }
  static void ClickWindow(HWND window)
  {
    ASSERT_TRUE(window && ::IsWindow(window));
    RECT r{};
    ::GetClientRect(window, &r);
    dlgtest::Click(window, r.right / 2, r.bottom / 2);
  }
  static void Press(CTSElevationAdjustDlg& dlg, UINT id)
  {
    VU21BitmapButton* button = dlg.Button(id);
    ASSERT_NE(button, nullptr) << id;
    ClickWindow(button->m_hWnd);
  }
  static HWND Item(CWnd& dlg, UINT id) { return ::GetDlgItem(dlg.m_hWnd, static_cast<int>(id)); }
  static std::wstring Text(HWND item)
  {
    wchar_t text[128] = {};
    ::GetWindowTextW(item, text, 128);
    return text;
  }
  static bool Visible(HWND item) { return item && ::IsWindowVisible(item); }
  static bool ReadOnly(HWND edit) { return (::GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0; }
  // The knob at its running count `count`, as the knob's message tells the dialog.
  static void KnobAt(CWnd& dlg, int count)
  {
    ::SendMessageW(dlg.m_hWnd, CKnobEmuButtonDlg::kKnobMessage, reinterpret_cast<WPARAM>(&count), 0);
    dlgtest::Pump();
  }
  // Clicks the on-screen knob's up or down button `clicks` times and lets it announce its count.
  static void TurnKnob(CTSElevationAdjustDlg& dlg, int clicks)
  {
    CKnobEmuButtonDlg* knob = dlg.Knob();
    ASSERT_NE(knob, nullptr);
    const UINT button = clicks > 0 ? CKnobEmuButtonDlg::kUp : CKnobEmuButtonDlg::kDown;
    for (int i = 0; i < (clicks > 0 ? clicks : -clicks); ++i)
      ClickWindow(::GetDlgItem(knob->m_hWnd, static_cast<int>(button)));
    knob->Tick();
    dlgtest::Pump();
  }

  std::optional<dlgtest::KeptUnits> units;
  std::vector<std::wstring> questions;
  int answer = IDNO;
  CXMLMachineFile file;
  std::unique_ptr<AdjustedStation> station;
  std::unique_ptr<PausedUntilClosed> pauses; // outlives the station it paces
  std::unique_ptr<AdjustedBlade> blade;
};

} // namespace

TEST_F(TSElevationAdjust, OpensOnTheOffsetWithTheGainsOfTheStation)
{
  CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Adjust elevation");
  EXPECT_EQ(Text(Item(dlg, CTSElevationAdjustDlg::kLeftLabel)), L"Elevation (left edge)");
  EXPECT_EQ(Text(Item(dlg, CTSElevationAdjustDlg::kRightLabel)), L"Elevation (right edge)");
  EXPECT_EQ(Text(Item(dlg, CTSElevationAdjustDlg::kLowerGainLabel)), L"Elev gain (lower)");
  EXPECT_EQ(Text(Item(dlg, CTSElevationAdjustDlg::kOffsetEdit)), L"0.250m");
  EXPECT_EQ(Text(Item(dlg, CTSElevationAdjustDlg::kLowerGainEdit)), L"120");
  EXPECT_EQ(Text(Item(dlg, CTSElevationAdjustDlg::kRaiseGainEdit)), L"130");
  EXPECT_EQ(dlg.Target(), CTSElevationAdjustDlg::TARGET_OFFSET);
  EXPECT_TRUE(dlg.Selected(CTSElevationAdjustDlg::kOffsetSet));
  EXPECT_TRUE(ReadOnly(Item(dlg, CTSElevationAdjustDlg::kLowerGainEdit)));
  EXPECT_FALSE(ReadOnly(Item(dlg, CTSElevationAdjustDlg::kOffsetEdit)));
  EXPECT_TRUE(Visible(dlg.Knob()->m_hWnd));
  // The knob sits 55 pixels left of and 27 above the offset edit.
  CRect edit, knob;
  ::GetWindowRect(Item(dlg, CTSElevationAdjustDlg::kOffsetEdit), &edit);
  dlg.Knob()->GetWindowRect(&knob);
  EXPECT_EQ(knob.left, edit.left - 55);
  EXPECT_EQ(knob.top, edit.top - 27);
  // Without a status page the info button is there but hidden; the receivers' one never shows.
  EXPECT_FALSE(Visible(dlg.Button(CTSElevationAdjustDlg::kInfo)->m_hWnd));
  EXPECT_FALSE(Visible(Item(dlg, CTSElevationAdjustDlg::kAuxInfo)));
  EXPECT_TRUE(Visible(dlg.Button(CTSElevationAdjustDlg::kMatch)->m_hWnd));
  Close(dlg);
}

TEST_F(TSElevationAdjust, TheKnobDialsAGainWithinZeroTo350)
{
  const struct {
    const char* name;
    UINT set;
    WORD start;
    int delta;
    WORD stored;
  } cases[] = {
      {"lower gain up by 5 from 348", CTSElevationAdjustDlg::kLowerGainSet, 348, 5, 350},
      {"lower gain down by 400 from 20", CTSElevationAdjustDlg::kLowerGainSet, 20, -400, 0},
      {"raise gain up by 3 from 100", CTSElevationAdjustDlg::kRaiseGainSet, 100, 3, 103},
  };
  for (const auto& c : cases) {
    station->lower = station->raise = c.start;
    station->lowerSent.clear();
    station->raiseSent.clear();
    CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
    Open(dlg);
    Press(dlg, c.set);
    const bool lower = c.set == CTSElevationAdjustDlg::kLowerGainSet;
    EXPECT_TRUE(dlg.Selected(c.set)) << c.name;
    EXPECT_FALSE(dlg.Selected(CTSElevationAdjustDlg::kOffsetSet)) << c.name;
    EXPECT_FALSE(ReadOnly(Item(dlg, lower ? CTSElevationAdjustDlg::kLowerGainEdit : CTSElevationAdjustDlg::kRaiseGainEdit)))
        << c.name;
    EXPECT_TRUE(ReadOnly(Item(dlg, CTSElevationAdjustDlg::kOffsetEdit))) << c.name;
    // The first message after the change only tells the dialog where the knob stands.
    KnobAt(dlg, 1000);
    EXPECT_TRUE((lower ? station->lowerSent : station->raiseSent).empty()) << c.name;
    KnobAt(dlg, 1000 + c.delta);
    EXPECT_EQ(lower ? station->lower : station->raise, c.stored) << c.name;
    EXPECT_EQ(Text(Item(dlg, lower ? CTSElevationAdjustDlg::kLowerGainEdit : CTSElevationAdjustDlg::kRaiseGainEdit)),
              std::to_wstring(c.stored))
        << c.name;
    EXPECT_TRUE(dlg.Changed()) << c.name;
    Close(dlg);
  }
}

TEST_F(TSElevationAdjust, FiveClicksOnTheKnobTakeTheLowerGainFrom348To350)
{
  station->lower = 348;
  CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
  Open(dlg);
  Press(dlg, CTSElevationAdjustDlg::kLowerGainSet);
  // The knob's first announcement after the target changed is only remembered.
  dlg.Knob()->Tick();
  dlgtest::Pump();
  EXPECT_TRUE(station->lowerSent.empty());
  TurnKnob(dlg, 5);
  EXPECT_EQ(station->lower, 350);
  EXPECT_EQ(Text(Item(dlg, CTSElevationAdjustDlg::kLowerGainEdit)), L"350");
  Close(dlg);
}

TEST_F(TSElevationAdjust, ClickingTheSelectedSetButtonLetsGoOfTheKnob)
{
  CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
  Open(dlg);
  Press(dlg, CTSElevationAdjustDlg::kOffsetSet);
  EXPECT_EQ(dlg.Target(), CTSElevationAdjustDlg::TARGET_NONE);
  EXPECT_FALSE(dlg.Selected(CTSElevationAdjustDlg::kOffsetSet));
  EXPECT_FALSE(Visible(dlg.Knob()->m_hWnd));
  EXPECT_TRUE(ReadOnly(Item(dlg, CTSElevationAdjustDlg::kOffsetEdit)));
  KnobAt(dlg, 0);
  KnobAt(dlg, 7);
  EXPECT_DOUBLE_EQ(station->AdditionalElevationOffset(), 0.25) << "no target: the knob changes nothing";
  Close(dlg);
}

TEST_F(TSElevationAdjust, AMastAtItsTopStopsTheKnobGoingUpButNotDown)
{
  station->mastMovable = true;
  station->atMax = true;
  CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
  Open(dlg);
  EXPECT_FALSE(Visible(dlg.Button(CTSElevationAdjustDlg::kMatch)->m_hWnd)) << "a movable mast has nothing to match";
  EXPECT_DOUBLE_EQ(dlg.KnobStep(), 0.001);
  KnobAt(dlg, 10);
  KnobAt(dlg, 13);
  EXPECT_DOUBLE_EQ(station->AdditionalElevationOffset(), 0.25);
  KnobAt(dlg, 11);
  EXPECT_NEAR(station->AdditionalElevationOffset(), 0.248, 1e-12);
  EXPECT_EQ(Text(Item(dlg, CTSElevationAdjustDlg::kOffsetEdit)), L"0.248m");
  EXPECT_NEAR(dlg.OffsetDelta(), -0.002, 1e-12);
  // A mast that is not movable has no limits to respect.
  station->mastMovable = false;
  KnobAt(dlg, 14);
  EXPECT_NEAR(station->AdditionalElevationOffset(), 0.251, 1e-12);
  Close(dlg);
}

TEST_F(TSElevationAdjust, CancelAnsweredNoGivesBackBothGainsAndTheOffset)
{
  CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
  Open(dlg);
  KnobAt(dlg, 0);
  KnobAt(dlg, 20);
  Press(dlg, CTSElevationAdjustDlg::kRaiseGainSet);
  KnobAt(dlg, 0);
  KnobAt(dlg, 15);
  ASSERT_EQ(station->raise, 145);
  ASSERT_NEAR(station->AdditionalElevationOffset(), 0.27, 1e-12);
  answer = IDNO;
  ClickWindow(dlg.CancelButton()->m_hWnd);
  EXPECT_EQ(questions, std::vector<std::wstring>{L"Save changes ?"});
  EXPECT_EQ(station->raise, 130);
  EXPECT_EQ(station->lower, 120);
  EXPECT_EQ(station->lowerSent, std::vector<WORD>{120}) << "the lower gain is given back too";
  EXPECT_DOUBLE_EQ(station->AdditionalElevationOffset(), 0.25);
  EXPECT_FALSE(dlg.Changed());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
  Close(dlg);
}

TEST_F(TSElevationAdjust, CancelKeepsChangesAnsweredYesAndAsksNothingWhenNothingChanged)
{
  {
    CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
    Open(dlg);
    ClickWindow(dlg.CancelButton()->m_hWnd);
    EXPECT_TRUE(questions.empty());
    Close(dlg);
  }
  {
    CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
    Open(dlg);
    Press(dlg, CTSElevationAdjustDlg::kZero);
    EXPECT_EQ(Text(Item(dlg, CTSElevationAdjustDlg::kOffsetEdit)), L"0.000m");
    answer = IDYES;
    ClickWindow(dlg.CancelButton()->m_hWnd);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_DOUBLE_EQ(station->AdditionalElevationOffset(), 0.0);
    EXPECT_TRUE(dlg.Changed());
    Close(dlg);
  }
}

TEST_F(TSElevationAdjust, ASingleEdgeShowsOneElevationAndNoLoweringGain)
{
  blade->single = true;
  CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
  Open(dlg);
  EXPECT_EQ(Text(Item(dlg, CTSElevationAdjustDlg::kLeftLabel)), L"Elevation");
  for (UINT id : {CTSElevationAdjustDlg::kRightLabel, CTSElevationAdjustDlg::kRightEdit,
                  CTSElevationAdjustDlg::kLowerGainLabel, CTSElevationAdjustDlg::kLowerGainEdit})
    EXPECT_FALSE(Visible(Item(dlg, id))) << id;
  EXPECT_FALSE(Visible(dlg.Button(CTSElevationAdjustDlg::kLowerGainSet)->m_hWnd));
  // The station drives the valves: raising stays.
  EXPECT_TRUE(Visible(Item(dlg, CTSElevationAdjustDlg::kRaiseGainEdit)));
  EXPECT_TRUE(Visible(dlg.Button(CTSElevationAdjustDlg::kRaiseGainSet)->m_hWnd));
  // A new position shows the point of interest's elevation.
  blade->poi = 101.5;
  station->position = geo_nee{10.0, 20.0, 103.0};
  ::PostMessageW(dlg.m_hWnd, PSM_NEW_POSITION, 0, 0);
  dlgtest::Pump();
  EXPECT_DOUBLE_EQ(dlg.LeftElevation(), 101.5);
  EXPECT_EQ(Text(Item(dlg, CTSElevationAdjustDlg::kLeftEdit)), L"101.500m");
  Close(dlg);
}

TEST_F(TSElevationAdjust, WithoutValveControlNoGainShows)
{
  station->valves = false;
  CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
  Open(dlg);
  for (UINT id : {CTSElevationAdjustDlg::kLowerGainLabel, CTSElevationAdjustDlg::kLowerGainEdit,
                  CTSElevationAdjustDlg::kRaiseGainLabel, CTSElevationAdjustDlg::kRaiseGainEdit})
    EXPECT_FALSE(Visible(Item(dlg, id))) << id;
  for (UINT id : {CTSElevationAdjustDlg::kLowerGainSet, CTSElevationAdjustDlg::kRaiseGainSet})
    EXPECT_FALSE(Visible(dlg.Button(id)->m_hWnd)) << id;
  Close(dlg);
}

TEST_F(TSElevationAdjust, NewPositionsShowTheEdgesAndNoPositionClearsThem)
{
  CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
  Open(dlg);
  blade->left = 99.25;
  blade->right = 99.75;
  station->position = geo_nee{10.0, 20.0, 101.0};
  // The station tells the windows attached to it.
  station->NotifyAll(PSM_NEW_POSITION, 0, 0);
  dlgtest::Pump();
  EXPECT_DOUBLE_EQ(dlg.LeftElevation(), 99.25);
  EXPECT_DOUBLE_EQ(dlg.RightElevation(), 99.75);
  EXPECT_EQ(Text(Item(dlg, CTSElevationAdjustDlg::kRightEdit)), L"99.750m");
  // An edge the implement cannot give keeps what it showed.
  blade->right.reset();
  blade->left = 98.0;
  station->NotifyAll(PSM_NEW_POSITION, 0, 0);
  dlgtest::Pump();
  EXPECT_DOUBLE_EQ(dlg.LeftElevation(), 98.0);
  EXPECT_DOUBLE_EQ(dlg.RightElevation(), 99.75);
  station->position.reset();
  station->NotifyAll(PSM_NEW_POSITION, 0, 0);
  dlgtest::Pump();
  EXPECT_EQ(dlg.LeftElevation(), kNoElevation);
  EXPECT_EQ(dlg.RightElevation(), kNoElevation);
  Close(dlg);
  // Closed, the dialog is no longer attached: a message to it goes nowhere.
  station->NotifyAll(PSM_NEW_POSITION, 0, 0);
  dlgtest::Pump();
}

TEST_F(TSElevationAdjust, MatchMovesTheOffsetByTheDifferenceToTheObservation)
{
  // base = 0.25 - 0.05 = 0.20; the position reads 0.30 above the observed point: 0.20 - 0.30.
  blade->mountElevation = 0.05;
  station->position = geo_nee{10.0, 20.0, 100.30};
  station->observed = 100.0;
  CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
  Open(dlg);
  Press(dlg, CTSElevationAdjustDlg::kMatch);
  EXPECT_EQ(station->observations, 1);
  EXPECT_NEAR(station->AdditionalElevationOffset(), -0.10, 1e-9);
  EXPECT_EQ(Text(Item(dlg, CTSElevationAdjustDlg::kOffsetEdit)), L"-0.100m");
  EXPECT_TRUE(dlg.Changed());
  Close(dlg);

  // A failed observation, or no position, leaves the offset as it was.
  for (bool observes : {false, true}) {
    station->offset = 0.25;
    station->observed = observes ? std::optional<double>(100.0) : std::nullopt;
    station->position = observes ? std::nullopt : std::optional<geo_nee>(geo_nee{10.0, 20.0, 100.3});
    CTSElevationAdjustDlg again(station.get(), blade.get(), nullptr, 0);
    Open(again);
    Press(again, CTSElevationAdjustDlg::kMatch);
    EXPECT_DOUBLE_EQ(station->AdditionalElevationOffset(), 0.25) << observes;
    EXPECT_FALSE(again.Changed()) << observes;
    Close(again);
  }
}

TEST_F(TSElevationAdjust, TypingAnOffsetGivesItToTheStationAndAnEmptyOneIsZero)
{
  CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
  Open(dlg);
  ClickWindow(Item(dlg, CTSElevationAdjustDlg::kOffsetEdit));
  for (int key : {static_cast<int>(VK_OEM_PERIOD), static_cast<int>('4'), static_cast<int>('2')})
    dlgtest::Key(key);
  EXPECT_NEAR(station->AdditionalElevationOffset(), 0.42, 1e-12);
  EXPECT_TRUE(dlg.Changed());
  for (int i = 0; i < 4; ++i)
    dlgtest::Key(VK_BACK);
  EXPECT_DOUBLE_EQ(station->AdditionalElevationOffset(), 0.0);
  Close(dlg);
}

// The offset shows three decimals and puts up four on taking the focus. A click into it and OK,
// with nothing typed, leave the station's offset as it was.
TEST_F(TSElevationAdjust, AnOffsetLeftAloneKeepsTheStationsOffset)
{
  for (const auto& c : dialogtest::kUntypedOffsetCases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.unit << ", offset " << c.offset);
    CQuantityUnits::Instance()->SetVerticalDistance(c.unit);
    station->offset = c.offset;
    CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
    Open(dlg);
    dialogtest::ClickInAndOk(Item(dlg, CTSElevationAdjustDlg::kOffsetEdit), dlg.OkButton()->m_hWnd);
    EXPECT_DOUBLE_EQ(station->AdditionalElevationOffset(), c.offset);
    EXPECT_DOUBLE_EQ(dlg.ShownOffset(), c.offset);
    EXPECT_EQ(dlg.OffsetDelta(), 0.0);
    EXPECT_FALSE(dlg.Changed());
    Close(dlg);
  }

  // Typed, the shown decimals are the offset.
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  station->offset = 0.2504;
  CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
  Open(dlg);
  dialogtest::TypeInAndOk(Item(dlg, CTSElevationAdjustDlg::kOffsetEdit), L"0.250", dlg.OkButton()->m_hWnd);
  EXPECT_DOUBLE_EQ(station->AdditionalElevationOffset(), 0.25);
  EXPECT_TRUE(dlg.Changed());
  Close(dlg);
}

TEST_F(TSElevationAdjust, TheInfoButtonShowsTheStatusPageOfAConnectedStation)
{
  AdjustStatusPage page;
  CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
  dlg.SetStatusDlg(&page);
  Open(dlg);
  VU21BitmapButton* info = dlg.Button(CTSElevationAdjustDlg::kInfo);
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(Visible(info->m_hWnd));
  CString caption;
  info->GetWindowText(caption);
  EXPECT_EQ(caption, CString(L"TS info..."));
  ClickWindow(info->m_hWnd);
  EXPECT_EQ(page.shown, 1);
  EXPECT_EQ(dlg.LaunchStatusDlg(), IDOK);
  EXPECT_EQ(page.shown, 2);
  Close(dlg);
}

TEST_F(TSElevationAdjust, AStationThatDoesNotConnectShowsNoStatusPage)
{
  station->connected = false;
  pauses = std::make_unique<PausedUntilClosed>(*station);
  station->SetStationClock(pauses.get());
  AdjustStatusPage page;
  CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
  dlg.SetStatusDlg(&page);
  Open(dlg);
  // The connecting dialog comes up; the operator gives up on it.
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[] {
    const HWND connecting = ::GetActiveWindow();
    HWND cancel = nullptr;
    for (HWND child = ::GetWindow(connecting, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      if (::GetDlgCtrlID(child) == kConnectingCancel && ::IsWindowVisible(child))
        cancel = child;
    ClickWindow(cancel);
  }});
  EXPECT_EQ(dlg.LaunchStatusDlg(), CSensorAdjustDlg::kCancelledResult);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(page.shown, 0);
  EXPECT_FALSE(station->Connecting());
  Close(dlg);
}

TEST_F(TSElevationAdjust, ATypedGainIsKeptWithin350)
{
  CTSElevationAdjustDlg dlg(station.get(), blade.get(), nullptr, 0);
  Open(dlg);
  Press(dlg, CTSElevationAdjustDlg::kRaiseGainSet);
  ClickWindow(Item(dlg, CTSElevationAdjustDlg::kRaiseGainEdit));
  for (int key : {static_cast<int>('4'), static_cast<int>('0'), static_cast<int>('0')})
    dlgtest::Key(key);
  EXPECT_EQ(station->raise, 350);
  EXPECT_EQ(Text(Item(dlg, CTSElevationAdjustDlg::kRaiseGainEdit)), L"350");
  EXPECT_TRUE(dlg.Changed());
  Close(dlg);
}
