// The position check run modally with real clicks and keys: the elevation bias within ±0.06 m
// typed or matched, cut and fill against a plane TIN under the GNSS simulator, the typed
// elevation and the alignment as references, the rows of each reference tab, a measurement that
// leaves the live refresh, and the point saved into the design file.
#include "rigvane/machine/PositionCheckDlg.h"

#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/tests/calibration/ChecksTestSupport.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"

#include <cmath>
#include <optional>
#include <memory>

namespace {

using namespace checkstest;
using rigvanetest::MachineClock;
using rigvanetest::MachineGPSSimulator;

// A spot 52 m north and 1.3 m west of the start of the road AddAlignment makes, so station and
// offset get distinct, non-zero values.
constexpr double kNorth = 1052.0, kEast = 1998.7;
// An hour in milliseconds, longer than a test runs: a refresh then comes from the script's Tick,
// not from the timer at a moment the script does not control.
constexpr UINT kNever = 3600000;

// The dialog with the point details answered by the test.
class TestPositionCheckDlg : public CPositionCheckDlg {
public:
  using CPositionCheckDlg::CPositionCheckDlg;
  // Counts the question and keeps the proposals before it looks at the answer, so a declined
  // question is recorded too. Both parameters go in as proposals and come out as choices; on false
  // they stay as they came.
  bool AskPointDetails(std::uint16_t& layer, CString& description) override
  {
    ++asked;
    proposedLayer = layer;
    proposedDescription = description;
    if (!answerLayer)
      return false;
    layer = *answerLayer;
    description = answerDescription;
    return true;
  }
  int asked = 0;
  std::uint16_t proposedLayer = 0;
  CString proposedDescription;
  // Empty stands for a declined question. It has to be set before the script clicks Save.
  std::optional<std::uint16_t> answerLayer;
  CString answerDescription = L"Check shot";
};

// Puts the simulator over a level plane at 100.0 and makes an empty project the site's project. A
// test sets the height with PointAt, calls Tick to bring it into the dialog, and reads the bias
// back from the simulator.
class PositionCheckTest : public ChecksFixture {
protected:
  // The site parameters are one object shared by the whole process, so the project pointer and the
  // last layer name are kept here for TearDown. The base SetUp goes first because the file and the
  // machine used below come from it.
  void SetUp() override
  {
    ChecksFixture::SetUp();
    CSiteParameters* site = CSiteParameters::Instance();
    m_previousProject = site->m_pProject;
    m_previousLayer = site->m_strLastPointLayer;
    project = std::make_unique<CQJ3File>();
    site->m_pProject = project.get();
    // The start height of 30 lies far below the plane; tests that check heights from the simulator
    // call PointAt first.
    simulator = rigvanetest::MakeSimulator(L"Cab", *file, machine->PositionEvent(), CGeoPoint(kNorth, kEast, 30.0),
                                           &clock);
    plane = simtest::PlaneTIN(100.0, 0.0, 0.0, 5000.0);
    // The simulator gets a raw pointer and the fixture stays the owner, so the plane has to live
    // as long as the simulator uses it.
    simulator->SetElevationSurface(plane.get(), false);
    machine->AddPositionSensor(simulator.get(), true);
  }
  void TearDown() override
  {
    // The machine goes before the simulator because it was given the simulator's raw pointer. The
    // site's project pointer is put back while the fixture's project still exists, so it is not
    // left pointing at a destroyed project.
    machine.reset();
    simulator.reset();
    CSiteParameters::Instance()->m_pProject = m_previousProject;
    CSiteParameters::Instance()->m_strLastPointLayer = m_previousLayer;
    ChecksFixture::TearDown();
  }
  // The simulator carrying the checked point (the machine's drop under it) to `elevation`.
  void PointAt(double elevation) { rigvanetest::MoveSimulator(*simulator, kNorth, kEast, elevation + machine->drop); }
  // Makes a 200 m straight road with a level profile at 100.0 the current alignment. A failed
  // assertion here leaves this helper and not the calling test.
  void AddAlignment()
  {
    auto* road = new CGeoRoad;
    roadtest::RoadBuilder(*road, 1000, 2000, 0.0).Line(200.0);
    road->AddVertical(georoad_VertPoint, 0.0, 100.0, 0, nullptr);
    road->AddVertical(georoad_VertPoint, 200.0, 100.0, 0, nullptr);
    ASSERT_NE(project->AddAlignment(road, 0, 0, 0, 0), 0);
    project->SetCurrentAlignmentIndex(0);
  }
  static void ChooseTab(CPositionCheckDlg& dlg, int tab)
  {
    HWND tabs = Item(dlg, CPositionCheckDlg::kTabs);
    ::SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
    // TCM_SETCURSEL moves the selection without sending TCN_SELCHANGE, so the notification a real
    // click would cause is sent by hand; without it the dialog would not hear of the new tab.
    NMHDR header{tabs, CPositionCheckDlg::kTabs, TCN_SELCHANGE};
    ::SendMessageW(dlg.m_hWnd, WM_NOTIFY, CPositionCheckDlg::kTabs, reinterpret_cast<LPARAM>(&header));
    dlgtest::Pump();
  }
  // The bias edit given a whole text at once, as the keypad or a paste gives it.
  static void SetBiasText(CPositionCheckDlg& dlg, const wchar_t* text)
  {
    ::SetWindowTextW(Item(dlg, CPositionCheckDlg::kBias), text);
    dlgtest::Pump();
  }
  // Read from the simulator and not from the dialog, so a check on it proves that the bias reached
  // the sensor.
  double Bias() { return simulator->ElevationBias(); }

  // Declared before the simulator, which holds its address: members are destroyed in reverse
  // order, so the clock outlives it.
  MachineClock clock;
  std::unique_ptr<MachineGPSSimulator> simulator;
  std::unique_ptr<CGeoSurface> plane;
  std::unique_ptr<CQJ3File> project;

private:
  // Not owned, just put back by TearDown.
  CQJ3File* m_previousProject = nullptr;
  CString m_previousLayer;
};

// The limit itself is accepted on both sides and a tenth of a millimetre more is refused. A
// refused text leaves the bias at the 0.0 each run starts from.
TEST_F(PositionCheckTest, ABiasWithinSixCentimetresIsTakenAndAnyOtherRefused)
{
  const struct {
    const wchar_t* typed;
    double bias; // after the change
    // "limit" is a marker that the check below swaps for limitText, since that message contains a
    // formatted length.
    const wchar_t* message; // nullptr: none
  } cases[] = {
      {L"0.06", 0.06, nullptr},
      {L"-0.06", -0.06, nullptr},
      {L"0.0601", 0.0, L"limit"},
      {L"-0.0601", 0.0, L"limit"},
      {L"", 0.0, L"Null value not allowed"},
  };
  wchar_t limit[64] = {};
  CQuantityUnits::Instance()->FormatLength(0.06, 2, limit, 64);
  const std::wstring limitText = L"Elevation adjustment cannot exceed " + std::wstring(limit);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes.clear();
    // The simulator lives through all rows, so the bias taken in one row would otherwise carry
    // over into the next.
    simulator->SetElevationBias(0.0);
    PointAt(100.5);
    TestPositionCheckDlg dlg(machine.get());
    dlg.SetTimerPeriod(kNever);
    double pointBefore = 0.0, pointAfter = 0.0;
    // The script is handed over before DoModal, which returns only when the dialog has ended.
    // Readings therefore go into locals captured by reference and are checked after it.
    script.Run({[&] {
      Tick(dlg);
      pointBefore = dlg.CurrentPoint().Elevation();
      SetBiasText(dlg, c.typed);
      // Read without another Tick: the shown point has to follow the typed bias by itself, not
      // with the next position.
      pointAfter = dlg.CurrentPoint().Elevation();
      Press(dlg.m_hWnd, CPositionCheckDlg::kOk);
    }});
    // A refusal does not keep the dialog open: OK still ends it with IDOK in the refused rows.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_NEAR(Bias(), c.bias, kTight);
    // The shown point moves with the bias it takes.
    EXPECT_NEAR(pointAfter - pointBefore, c.bias, 1e-9);
    if (!c.message) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, std::wstring(c.message) == L"limit" ? limitText : std::wstring(c.message));
      // The mask keeps the icon bits of the message box type, so the check does not depend on its
      // buttons.
      EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONSTOP));
    }
  }
  EXPECT_NE(limitText.find(L"0.06"), std::wstring::npos);
}

// The limit its refusal shows, rounded to two decimals of the length unit, typed as shown into
// the bias in feet or in metres: 0.06 m shows as 0.20 ft, and 0.20 ft (0.06096 m) is taken as
// the limit; a step beyond the shown limit is still refused with it.
TEST_F(PositionCheckTest, TheBiasLimitTypedAsItsRefusalShowsItIsTaken)
{
  // The two units are set separately because they do different jobs: the refusal is written in the
  // length unit, while the typed bias is converted with the vertical distance unit. In feet,
  // -0.201 is about -0.0613 m, just past the shown limit of 0.20 ft or 0.0610 m, and is refused.
  const struct {
    units_Length length;
    units_VerticalDistance vertical;
    const wchar_t* typed;
    bool taken;
  } cases[] = {
      {length_Feet, vdist_USSurveyFeet, L"0.20", true},    {length_Feet, vdist_USSurveyFeet, L"-0.20", true},
      {length_Feet, vdist_IntFeet, L"0.20", true},         {length_Feet, vdist_USSurveyFeet, L"0.21", false},
      {length_Feet, vdist_USSurveyFeet, L"-0.201", false}, {length_Meters, vdist_Meters, L"0.06", true},
      {length_Meters, vdist_Meters, L"-0.06", true},       {length_Meters, vdist_Meters, L"0.061", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.vertical) + " " + std::string(c.typed, c.typed + std::wcslen(c.typed)));
    CQuantityUnits* units = CQuantityUnits::Instance();
    units->SetLength(c.length);
    units->SetVerticalDistance(c.vertical);
    // Written out here instead of formatted, so the rounding is checked as well: 0.06 m is 0.19685
    // ft, which shows as 0.20'.
    const std::wstring limitText = std::wstring(L"Elevation adjustment cannot exceed ") +
                                   (c.length == length_Feet ? L"0.20'" : L"0.06m");
    boxes.clear();
    simulator->SetElevationBias(0.0);
    PointAt(100.5);
    TestPositionCheckDlg dlg(machine.get());
    dlg.SetTimerPeriod(kNever);
    script.Run({[&] {
      Tick(dlg);
      SetBiasText(dlg, c.typed);
      Press(dlg.m_hWnd, CPositionCheckDlg::kOk);
    }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    if (c.taken) {
      EXPECT_TRUE(boxes.empty());
      // The typed value is kept as converted, not cut back to 0.06 m: 0.20 ft gives a bias of
      // about 0.06096 m.
      EXPECT_NEAR(Bias(), units->VDistanceToMetres(std::wcstod(c.typed, nullptr)), kTight);
    } else {
      EXPECT_NEAR(Bias(), 0.0, kTight);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, limitText);
    }
  }
}

// Match adds the opposite of the height above the plane to the bias. A point at 100.04 has a cut
// of 0.04 and gets -0.04; one at 99.97 has a fill of 0.03 and gets +0.03.
TEST_F(PositionCheckTest, MatchOnTheSurfaceRemovesTheCutOrTheFill)
{
  const struct {
    double point;
    const wchar_t* label;
    // The shown amount is positive for a fill too; the label tells the direction.
    double cut;
    double bias;
  } cases[] = {
      {100.04, L"Cut to design surface :", 0.04, -0.04},
      {99.97, L"Fill to design surface :", 0.03, 0.03},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    boxes.clear();
    simulator->SetElevationBias(0.0);
    PointAt(c.point);
    TestPositionCheckDlg dlg(machine.get());
    dlg.SetTimerPeriod(kNever);
    std::wstring startLabel, label, labelAfter;
    // The two values expected to be zero start at 1.0, so a script that never reached them fails
    // the checks.
    double cut = 0.0, cutAfter = 1.0, cutLive = 1.0, biasShown = 0.0;
    int tab = -1;
    script.Run({[&] {
      // Read before the first Tick, when the dialog has no position yet: the label then reads as a
      // cut.
      startLabel = ItemText(dlg, CPositionCheckDlg::kCutLabel);
      tab = dlg.CurrentTab();
      Tick(dlg);
      label = ItemText(dlg, CPositionCheckDlg::kCutLabel);
      cut = Shown(dlg, CPositionCheckDlg::kCut);
      ClickCentre(Item(dlg, CPositionCheckDlg::kMatch));
      dlgtest::Pump();
      // No Tick comes between the click and this reading, so the dialog must apply the new bias to
      // the point it already shows.
      cutAfter = dlg.Cut();
      labelAfter = dlg.CutLabelText().GetString();
      biasShown = Shown(dlg, CPositionCheckDlg::kBias);
      // The receiver's next position carries the bias.
      PointAt(c.point);
      Tick(dlg);
      cutLive = dlg.Cut();
      Press(dlg.m_hWnd, CPositionCheckDlg::kOk);
    }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(tab, CPositionCheckDlg::kTabSurface);
    EXPECT_EQ(startLabel, L"Cut to design surface :");
    EXPECT_EQ(label, c.label);
    EXPECT_NEAR(cut, c.cut, 1e-6);
    EXPECT_NEAR(Bias(), c.bias, 1e-9);
    EXPECT_NEAR(biasShown, c.bias, 1e-6);
    EXPECT_NEAR(cutAfter, 0.0, 1e-9);
    EXPECT_NEAR(cutLive, 0.0, 1e-9);
    // With no difference left the label reads as a cut, also in the row that began as a fill.
    EXPECT_EQ(labelAfter, L"Cut to design surface :");
    EXPECT_TRUE(boxes.empty());
  }
}

TEST_F(PositionCheckTest, TheOtherReferencesGiveTheirDifferencesAndMatchByThem)
{
  AddAlignment();
  // A bias other than zero at the start tells adding from replacing: Match on the known elevation
  // has to give 0.01 - 0.04 = -0.03, not -0.04.
  simulator->SetElevationBias(0.01);
  PointAt(100.05);
  TestPositionCheckDlg dlg(machine.get());
  dlg.SetTimerPeriod(kNever);
  double station = 0.0, offset = 0.0, deltaZ = 0.0, biasAfterElevation = 0.0, biasAfterAlignment = 0.0;
  script.Run({[&] {
    Tick(dlg);
    ChooseTab(dlg, CPositionCheckDlg::kTabAlignment);
    station = dlg.Station();
    offset = dlg.Offset();
    ChooseTab(dlg, CPositionCheckDlg::kTabElevation);
    Enter(dlg, CPositionCheckDlg::kKnown, L"100.02");
    // Tab takes the focus out of the edit before DisplayData works out the difference from the
    // typed elevation.
    dlgtest::Key(VK_TAB);
    dlg.DisplayData();
    deltaZ = dlg.DeltaZ();
    ClickCentre(Item(dlg, CPositionCheckDlg::kMatch));
    dlgtest::Pump();
    biasAfterElevation = Bias();
    // Match on the alignment tab clears the bias: the tab has no Match button of its own, the
    // handler answers its command.
    ChooseTab(dlg, CPositionCheckDlg::kTabAlignment);
    ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(CPositionCheckDlg::kMatch, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Item(dlg, CPositionCheckDlg::kMatch)));
    dlgtest::Pump();
    biasAfterAlignment = Bias();
    Press(dlg.m_hWnd, CPositionCheckDlg::kOk);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // The road runs north from 1000, 2000: 1052.0 - 1000 gives the station 52.0, and 1998.7 - 2000
  // gives -1.3, negative to the left of the line.
  EXPECT_NEAR(station, 52.0, 1e-6);
  EXPECT_NEAR(offset, -1.3, 1e-6);
  // The point shows 100.05 + 0.01 of bias; the known elevation is 0.04 below it.
  EXPECT_NEAR(deltaZ, -0.04, 1e-9);
  EXPECT_NEAR(biasAfterElevation, -0.03, 1e-9);
  // Cleared means zero, not the 0.01 the simulator had when the dialog opened.
  EXPECT_NEAR(biasAfterAlignment, 0.0, 1e-12);
}

TEST_F(PositionCheckTest, EachReferenceTabShowsItsOwnRows)
{
  using D = CPositionCheckDlg;
  const struct {
    int tab;
    std::vector<UINT> shown;
  } cases[] = {
      {D::kTabSurface, {D::kCutLabel, D::kCut, D::kMatch}},
      {D::kTabAlignment, {D::kStationLabel, D::kStation, D::kOffsetLabel, D::kOffset}},
      {D::kTabControl,
       {D::kControlLabel, D::kControl, D::kDelta1Label, D::kDelta1, D::kDelta2Label, D::kDelta2, D::kDeltaZLabel,
        D::kDeltaZ, D::kMatch}},
      {D::kTabPoints,
       {D::kDesignPointLabel, D::kDelta1Label, D::kDelta1, D::kDelta2Label, D::kDelta2, D::kDeltaZLabel, D::kDeltaZ,
        D::kPointPick, D::kMatch}},
      {D::kTabElevation, {D::kKnownLabel, D::kKnown, D::kDeltaZLabel, D::kDeltaZ, D::kMatch}},
  };
  // All the controls that depend on the tab. Visibility is collected for the whole list, so a row
  // left over from the previous tab shows up as a difference and not just a missing one.
  const std::vector<UINT> rows = {D::kCutLabel,    D::kCut,      D::kStationLabel, D::kStation,  D::kOffsetLabel,
                                  D::kOffset,      D::kControlLabel, D::kControl,  D::kDesignPointLabel,
                                  D::kKnownLabel,  D::kKnown,    D::kDelta1Label,  D::kDelta1,   D::kDelta2Label,
                                  D::kDelta2,      D::kDeltaZLabel, D::kDeltaZ,    D::kPointPick, D::kMatch};
  TestPositionCheckDlg dlg(machine.get());
  dlg.SetTimerPeriod(kNever);
  std::vector<std::vector<UINT>> seen;
  std::wstring designLabel, title;
  script.Run({[&] {
    for (const auto& c : cases) {
      ChooseTab(dlg, c.tab);
      std::vector<UINT> visible;
      for (UINT id : rows)
        if (::IsWindowVisible(Item(dlg, id)))
          visible.push_back(id);
      seen.push_back(visible);
    }
    // The label's text can be read although the elevation tab, the last one chosen, hides it. The
    // question mark stands while no design point is chosen.
    designLabel = ItemText(dlg, D::kDesignPointLabel);
    CString text;
    dlg.GetWindowText(text);
    title = text.GetString();
    Press(dlg.m_hWnd, D::kOk);
  }});
  dlg.DoModal();
  // Fatal, because the loop below uses the index of a seen tab to look up its case.
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    // Rebuilt in the order of rows, the order in which the visible ids were collected, so the
    // order inside a case does not matter to the comparison.
    std::vector<UINT> expected;
    for (UINT id : rows)
      if (std::find(cases[i].shown.begin(), cases[i].shown.end(), id) != cases[i].shown.end())
        expected.push_back(id);
    EXPECT_EQ(seen[i], expected) << "tab " << cases[i].tab;
  }
  EXPECT_EQ(designLabel, L"Point: ?");
  EXPECT_EQ(title, L"Position Check");
}

TEST_F(PositionCheckTest, WithoutAPositionEveryValueIsEmptyAfterOneTick)
{
  // Without an alignment, station and offset would have nothing to show before the position is
  // lost.
  AddAlignment();
  PointAt(100.04);
  TestPositionCheckDlg dlg(machine.get());
  dlg.SetTimerPeriod(kNever);
  // A bar follows each value, so two bars in a row mean an empty one, and six empty values give
  // exactly six bars.
  std::wstring before, after;
  // Station and offset are read without choosing their tab: the dialog fills controls that are
  // hidden as well.
  const std::vector<UINT> values = {CPositionCheckDlg::kFirst, CPositionCheckDlg::kSecond, CPositionCheckDlg::kZ,
                                    CPositionCheckDlg::kCut,   CPositionCheckDlg::kStation, CPositionCheckDlg::kOffset};
  script.Run({[&] {
    Tick(dlg);
    for (UINT id : values)
      before += ItemText(dlg, id) + L"|";
    // The point's sensor answers without a position.
    sensor.position.reset();
    // Takes the simulator's place as the source of the point, so the next Tick finds no position
    // and has to clear the old values.
    machine->AddPositionSensor(&sensor, true);
    Tick(dlg);
    for (UINT id : values)
      after += ItemText(dlg, id) + L"|";
    Press(dlg.m_hWnd, CPositionCheckDlg::kOk);
  }});
  dlg.DoModal();
  EXPECT_EQ(before.find(L"||"), std::wstring::npos) << before;
  EXPECT_EQ(after, L"||||||");
}

// A failed measurement keeps the refresh running, a successful one stops it so the measured point
// stays, and picking an entry of the points list starts it again.
TEST_F(PositionCheckTest, AMeasurementLeavesTheLiveRefreshUntilAPointIsChosen)
{
  machine->AddPositionSensor(&sensor, true);
  sensor.position = CGeoPoint(kNorth, kEast, 110.0);
  TestPositionCheckDlg dlg(machine.get());
  dlg.SetTimerPeriod(kNever);
  // Each flag starts as the opposite of what is expected, so a step the script missed cannot pass.
  bool liveAfterFailure = false, liveAfterMeasure = true, liveAfterChoice = false;
  double measured = 0.0, cut = 0.0;
  script.Run({[&] {
    // No observation has been given to the sensor yet in this test, so this click is the failing
    // measurement.
    ClickCentre(Item(dlg, CPositionCheckDlg::kMeasure));
    dlgtest::Pump();
    liveAfterFailure = dlg.Live();
    // The live position is at 110.0 and the observation at 102.04. The measured point comes out 2
    // m under the observation, at 100.04, which shows that it does not come from the live
    // position.
    sensor.observed = CGeoPoint(kNorth, kEast, 102.04);
    // The cut of the measured point needs a design surface on this sensor: 100.04 over the plane
    // at 100.0 gives 0.04.
    sensor.ElevationIterator().Set(plane.get());
    ClickCentre(Item(dlg, CPositionCheckDlg::kMeasure));
    dlgtest::Pump();
    liveAfterMeasure = dlg.Live();
    measured = dlg.CurrentPoint().Elevation();
    cut = dlg.Cut();
    sorviktxtest::Pick(dlg.m_hWnd, CPositionCheckDlg::kPoints, 0);
    dlgtest::Pump();
    liveAfterChoice = dlg.Live();
    Press(dlg.m_hWnd, CPositionCheckDlg::kOk);
  }});
  dlg.DoModal();
  EXPECT_TRUE(liveAfterFailure);
  EXPECT_FALSE(liveAfterMeasure);
  EXPECT_TRUE(liveAfterChoice);
  EXPECT_NEAR(measured, 100.04, 1e-9);
  EXPECT_NEAR(cut, 0.04, 1e-9);
  // The failed click asked the sensor too, so the request of the successful measurement is the
  // second one, at index 1.
  ASSERT_EQ(sensor.requests.size(), 2u);
  EXPECT_EQ(sensor.requests[1].count, 4);
  EXPECT_EQ(sensor.requests[1].horizontal, 0.02);
  EXPECT_EQ(sensor.requests[1].vertical, 0.03);
}

TEST_F(PositionCheckTest, SaveWritesTheCurrentPointIntoTheChosenLayer)
{
  // The layer's own point name and description are what Save proposes: the first point in it
  // becomes P1 with "Kerb" offered as its description.
  const std::uint16_t topo = project->CreateNewLayer(L"Topo", 1, L"P1", L"Kerb");
  const std::uint16_t other = project->CreateNewLayer(L"Other", 1, L"Q7", L"");
  CSiteParameters::Instance()->m_strLastPointLayer = L"Topo";
  const struct {
    const char* name;
    bool position;
    std::optional<std::uint16_t> answer;
    int asked;
    // Totals, not points added by the row: the project is shared by all rows, so the point saved
    // in the third row still counts in the fourth. The rows depend on their order.
    std::uint32_t topoPoints, otherPoints;
    const wchar_t* lastLayer;
  } cases[] = {
      {"no position: nothing asked", false, topo, 0, 0, 0, L"Topo"},
      {"declined", true, std::nullopt, 1, 0, 0, L"Topo"},
      {"into the proposed layer", true, topo, 1, 1, 0, L"Topo"},
      {"into another layer", true, other, 1, 1, 1, L"Other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PointAt(100.25);
    TestPositionCheckDlg dlg(machine.get());
    dlg.SetTimerPeriod(kNever);
    dlg.answerLayer = c.answer;
    bool liveAfter = false;
    CGeoPoint saved;
    script.Run({[&] {
      // Without this Tick the dialog has no current point, and Save then returns before asking for
      // layer and description.
      if (c.position)
        Tick(dlg);
      // Taken before the click, to compare the stored coordinates with the point that was on show.
      saved = dlg.CurrentPoint();
      ClickCentre(Item(dlg, CPositionCheckDlg::kSave));
      dlgtest::Pump();
      liveAfter = dlg.Live();
      Press(dlg.m_hWnd, CPositionCheckDlg::kOk);
    }});
    dlg.DoModal();
    EXPECT_EQ(dlg.asked, c.asked);
    // Unlike a measurement, saving does not stop the refresh, whether the point was stored or
    // declined.
    EXPECT_TRUE(liveAfter);
    EXPECT_EQ(project->NumberOfPoints(topo, 0), c.topoPoints);
    EXPECT_EQ(project->NumberOfPoints(other, 0), c.otherPoints);
    // The layer is remembered after a save, so the next proposal starts from it; a declined
    // question leaves the old name.
    EXPECT_EQ(CString(CSiteParameters::Instance()->m_strLastPointLayer), CString(c.lastLayer));
    if (c.asked > 0 && std::string(c.name) == "into the proposed layer") {
      EXPECT_EQ(dlg.proposedLayer, topo);
      EXPECT_EQ(dlg.proposedDescription, CString(L"Kerb"));
      EXPECT_EQ(CString(project->PointName(topo, 0)), CString(L"P1"));
      EXPECT_EQ(project->PointDescription(topo, 0), CString(L"Check shot"));
      // Both bits of the mask have to be set; the other flags are left open.
      EXPECT_EQ(project->PointFlags(topo, 0) & 9u, 9u);
      const geo_nee& nez = project->PointNEZ(topo, 0);
      EXPECT_NEAR(nez.north, saved.Northing(), 1e-9);
      EXPECT_NEAR(nez.east, saved.Easting(), 1e-9);
      // The height of the checked point is stored, not that of the simulator, which PointAt puts
      // higher by the machine's drop.
      EXPECT_NEAR(nez.elev, 100.25, 1e-9);
    }
    if (std::string(c.name) == "into another layer") {
      EXPECT_EQ(CString(project->PointName(other, 0)), CString(L"Q7"));
    }
  }
}

// The machine's point details dialog as the position check runs it: it is shown the proposed
// layer and description; OK here gives the test's layer and description back.
class AnsweringDetailsDlg : public CTopoPointDetailsDlg {
public:
  AnsweringDetailsDlg(CMachine* machine, CWnd* parent, std::optional<std::int16_t> answer)
      : CTopoPointDetailsDlg(machine, parent, 0), m_answer(answer)
  {
  }
  BOOL OnInitDialog() override
  {
    const BOOL result = CTopoPointDetailsDlg::OnInitDialog();
    shownLayer = m_layer;
    shownDescription = m_description;
    // Posted and not sent, so the dialog finishes its initialisation before the command ends it.
    PostMessage(WM_COMMAND, m_answer ? IDOK : IDCANCEL);
    return result;
  }
  // Static because the test reads it after the machine has taken the dialog back, when the object
  // may no longer be used.
  static inline std::int16_t shownLayer = -1;
  static inline CString shownDescription;

protected:
  void OnOK() override
  {
    // Dereferencing is valid because OK is posted only when there is an answer. The dialog is
    // ended directly, without the base class's OnOK.
    m_layer = *m_answer;
    m_description = L"From the details";
    EndDialog(IDOK);
  }

private:
  std::optional<std::int16_t> m_answer;
};

// Save runs the machine's point details dialog: the proposed layer and description go in, the
// chosen ones come out, and the machine takes the dialog back however it ended.
TEST_F(PositionCheckTest, SaveAsksTheMachinesPointDetailsDialog)
{
  const std::uint16_t topo = project->CreateNewLayer(L"Topo", 1, L"P1", L"Kerb");
  const std::uint16_t other = project->CreateNewLayer(L"Other", 1, L"Q7", L"");
  CSiteParameters::Instance()->m_strLastPointLayer = L"Topo";
  // Cancel runs first, so the other layer still holds no point then and one point after OK.
  for (const std::optional<std::int16_t> answer : {std::optional<std::int16_t>{}, std::optional<std::int16_t>(other)}) {
    SCOPED_TRACE(answer ? "OK" : "Cancel");
    machine->detailsEnded.clear();
    machine->details = [&](CWnd* parent) { return new AnsweringDetailsDlg(machine.get(), parent, answer); };
    PointAt(100.25);
    // The plain dialog class and not the test's subclass, whose override would answer in place of
    // the machine's dialog.
    CPositionCheckDlg dlg(machine.get());
    dlg.SetTimerPeriod(kNever);
    script.Run({[&] {
      Tick(dlg);
      ClickCentre(Item(dlg, CPositionCheckDlg::kSave));
      dlgtest::Pump();
      Press(dlg.m_hWnd, CPositionCheckDlg::kOk);
    }});
    dlg.DoModal();
    ASSERT_EQ(machine->detailsEnded.size(), 1u);
    EXPECT_EQ(machine->detailsEnded[0], unsigned(answer ? IDOK : IDCANCEL));
    EXPECT_EQ(AnsweringDetailsDlg::shownLayer, static_cast<std::int16_t>(topo));
    EXPECT_EQ(AnsweringDetailsDlg::shownDescription, CString(L"Kerb"));
    EXPECT_EQ(project->NumberOfPoints(topo, 0), 0u);
    EXPECT_EQ(project->NumberOfPoints(other, 0), answer ? 1u : 0u);
    if (answer) {
      EXPECT_EQ(project->PointDescription(other, 0), CString(L"From the details"));
    }
  }
  // The function refers to a loop variable that no longer exists, so it must not stay on the
  // machine.
  machine->details = nullptr;
}

} // namespace

namespace {

TEST_F(PositionCheckTest, ADesignPointGivesItsDifferencesInTheUnitSystemsOrder)
{
  const std::uint16_t layer = project->CreateNewLayer(L"Design", 1, L"D1", L"");
  CGeoPoint design(kNorth + 3.0, kEast - 4.0, 100.02);
  ASSERT_NE(project->AddPoint(L"D1", L"Kerb", design, layer, 9, 0, 6, nullptr,
                              static_cast<std::vector<CString>*>(nullptr)),
            0);
  // The unit system decides which difference comes first. The south azimuth order has north first
  // and keeps both signs.
  const struct {
    units_Coords order;
    double first, second;
  } cases[] = {{coords_NEE, 3.0, -4.0}, {coords_ENE, -4.0, 3.0}, {coords_XYZSouthAzimuth, 3.0, -4.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.order));
    CQuantityUnits::Instance()->SetCoords(c.order);
    // Match left -0.03 in the previous row; without the reset the height difference would start
    // from there.
    simulator->SetElevationBias(0.0);
    PointAt(100.05);
    TestPositionCheckDlg dlg(machine.get());
    dlg.SetTimerPeriod(kNever);
    // Chosen before DoModal, so the window does not exist yet: the dialog has to remember the
    // point and open on its tab.
    dlg.ChooseDesignPoint(layer, 0);
    int tab = -1;
    std::wstring label;
    double first = 0.0, second = 0.0, deltaZ = 0.0;
    script.Run({[&] {
      tab = dlg.CurrentTab();
      label = ItemText(dlg, CPositionCheckDlg::kDesignPointLabel);
      Tick(dlg);
      first = Shown(dlg, CPositionCheckDlg::kDelta1);
      second = Shown(dlg, CPositionCheckDlg::kDelta2);
      deltaZ = dlg.DeltaZ();
      ClickCentre(Item(dlg, CPositionCheckDlg::kMatch));
      dlgtest::Pump();
      Press(dlg.m_hWnd, CPositionCheckDlg::kOk);
    }});
    dlg.DoModal();
    EXPECT_EQ(tab, CPositionCheckDlg::kTabPoints) << "a chosen design point opens its tab";
    EXPECT_EQ(label, L"Point: D1 (Kerb)");
    EXPECT_NEAR(first, c.first, 1e-6);
    EXPECT_NEAR(second, c.second, 1e-6);
    EXPECT_NEAR(deltaZ, -0.03, 1e-9);
    EXPECT_NEAR(Bias(), -0.03, 1e-9) << "Match adds the height difference";
  }
}

} // namespace
