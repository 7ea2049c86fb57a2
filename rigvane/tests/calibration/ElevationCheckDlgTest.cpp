// The blade wear check run modally with real clicks and keys: the point's elevation without the
// present wear, the difference to a typed elevation, the wear limit in metres and in both kinds
// of feet, the live refresh from the GNSS simulator and its stop after a static measurement, and
// the point the dialog leaves as the machine's checking point.
#include "rigvane/calibration/ElevationCheckDlg.h"

#include "dovrel/implement/Implement.h"
#include "rigvane/tests/calibration/ChecksTestSupport.h"

#include <cmath>
#include <cwchar>

namespace {

using namespace checkstest;
using rigvanetest::MachineClock;
using rigvanetest::MachineGPSSimulator;

constexpr double kNorth = 1000.0, kEast = 2000.0;

class ElevationCheckTest : public ChecksFixture {
protected:
  void SetUp() override
  {
    ChecksFixture::SetUp();
    simulator = rigvanetest::MakeSimulator(L"Cab", *file, machine->PositionEvent(), CGeoPoint(kNorth, kEast, 30.0),
                                           &clock);
    machine->AddPositionSensor(simulator.get(), true);
  }
  void TearDown() override
  {
    machine.reset();
    simulator.reset();
    ChecksFixture::TearDown();
  }
  // The simulator carrying the checked point (the machine's drop under it) to `elevation`.
  void PointAt(double elevation) { rigvanetest::MoveSimulator(*simulator, kNorth, kEast, elevation + machine->drop); }
  CImplement& Implement() { return *machine->Implement(); }
  static bool TimerArmed(CWnd& dlg) { return ::KillTimer(dlg.m_hWnd, 69) == TRUE; }
  // Types the known elevation and moves the focus on, so the edit takes it.
  static void TypeKnown(CElevationCheckDlg& dlg, const wchar_t* text)
  {
    Enter(dlg, CElevationCheckDlg::kKnownElevation, text);
    dlgtest::Key(VK_TAB);
  }
  // What one check showed: the current elevation and the adjustment after typing, the dialog's
  // result, and whether OK left it open (it is cancelled then).
  struct Checked {
    double current = 0.0, adjustment = 0.0;
    INT_PTR result = 0;
    bool stayedOpen = false;
  };
  // Opens the dialog, types `known` as the known elevation and presses OK.
  Checked CheckWith(const wchar_t* known)
  {
    CElevationCheckDlg dlg(machine.get());
    dlg.SetTimerPeriod(3600000);
    Checked checked;
    script.Run({[&] {
                  TypeKnown(dlg, known);
                  Tick(dlg);
                  checked.current = Shown(dlg, CElevationCheckDlg::kCurrentElevation);
                  checked.adjustment = Shown(dlg, CElevationCheckDlg::kAdjustment);
                  Press(dlg.m_hWnd, CElevationCheckDlg::kOk);
                },
                [&] {
                  checked.stayedOpen = ::IsWindow(dlg.m_hWnd) && ::IsWindowVisible(dlg.m_hWnd);
                  if (checked.stayedOpen)
                    Press(dlg.m_hWnd, CElevationCheckDlg::kCancel);
                }});
    checked.result = dlg.DoModal();
    return checked;
  }
  static std::wstring LimitText(double limit)
  {
    wchar_t shown[64] = {};
    CQuantityUnits::Instance()->FormatVDistance(limit, 1, shown, 64);
    return L"Elevation adjustment must be less than " + std::wstring(shown) + L"!";
  }

  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  MachineClock clock;
  std::unique_ptr<MachineGPSSimulator> simulator;
};

TEST_F(ElevationCheckTest, TheDifferenceToTheKnownElevationBecomesTheWearWithinTheLimit)
{
  const struct {
    double point, wear;
    double current, adjustment;
    bool stored;
  } cases[] = {
      {102.430, 0.020, 102.410, 0.090, true},   // the worked case
      {102.380, 0.020, 102.360, 0.140, false},  // beyond 0.1 m
      {102.400, 0.000, 102.400, 0.100, true},   // exactly the limit
      {102.620, 0.000, 102.620, -0.120, false}, // beyond it the other way
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point << " wear " << c.wear);
    boxes.clear();
    Implement().SetWearAdjustment(c.wear);
    PointAt(c.point);
    const Checked checked = CheckWith(L"102.5");
    EXPECT_NEAR(checked.current, c.current, 1e-6);
    EXPECT_NEAR(checked.adjustment, c.adjustment, 1e-6);
    if (c.stored) {
      EXPECT_EQ(checked.result, IDOK);
      EXPECT_TRUE(boxes.empty());
      EXPECT_NEAR(Implement().GetWearAdjustment(), c.adjustment, 1e-9);
    } else {
      EXPECT_TRUE(checked.stayedOpen) << "a refused adjustment keeps the dialog open";
      EXPECT_EQ(checked.result, IDCANCEL);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, LimitText(0.1));
      EXPECT_NE(boxes[0].text.find(L"0.1"), std::wstring::npos);
      EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONSTOP));
      EXPECT_EQ(Implement().GetWearAdjustment(), c.wear) << "nothing stored";
    }
  }
}

TEST_F(ElevationCheckTest, UsSurveyFeetHaveTheirOwnLimitAndInternationalFeetKeepTheTenth)
{
  const struct {
    units_VerticalDistance unit;
    bool stored;
    double limit;
  } cases[] = {{vdist_USSurveyFeet, false, 0.3 * 1200.0 / 3937.0}, {vdist_IntFeet, true, 0.1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.unit));
    boxes.clear();
    CQuantityUnits* units = CQuantityUnits::Instance();
    units->SetVerticalDistance(c.unit);
    Implement().SetWearAdjustment(0.0);
    // 336 feet typed; the point 0.095 m below that.
    const double known = units->VDistanceToMetres(336.0);
    PointAt(known - 0.095);
    const Checked checked = CheckWith(L"336");
    if (c.stored) {
      EXPECT_EQ(checked.result, IDOK);
      EXPECT_NEAR(Implement().GetWearAdjustment(), 0.095, 1e-9);
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_TRUE(checked.stayedOpen);
      EXPECT_EQ(Implement().GetWearAdjustment(), 0.0);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, LimitText(c.limit));
    }
  }
}

// The wear limit its refusal shows in feet and inches, rounded to the inch fraction of the
// distance precision, reached as shown: 0.1 m shows as 0'4" in whole inches, halves and quarters
// and as 0'3 15/16" in sixteenths, a hair beyond 0.1 m, and a known elevation that far above the
// point is taken as the limit; a step beyond the shown limit is still refused with it.
TEST_F(ElevationCheckTest, TheWearLimitReachedAsItsRefusalShowsItInFeetAndInchesIsTaken)
{
  const struct {
    units_Precision precision;
    const wchar_t* point; // the point's elevation, in the typing form of feet and inches
    bool stored;          // of the known elevation 336'4" typed
    const wchar_t* shown; // the limit in the refusal
  } cases[] = {
      {prec_0dp, L"336", true, L"0'4\""},
      {prec_1dp, L"336", true, L"0'4\""},
      {prec_2dp, L"336", true, L"0'4\""},
      {prec_3dp, L"336.0.1/8", true, L"0'3\u215e\""},
      {prec_4dp, L"336.0.1/16", true, L"0'3 15\u204416\""},
      {prec_1dp, L"335.11.1/2", false, L"0'4\""},
      {prec_2dp, L"335.11.3/4", false, L"0'4\""},
      {prec_4dp, L"336", false, L"0'3 15\u204416\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.precision << " "
                                    << std::string(c.point, c.point + std::wcslen(c.point)));
    boxes.clear();
    CQuantityUnits* units = CQuantityUnits::Instance();
    units->SetVerticalDistance(vdist_FeetInches);
    units->SetDistancePrecision(c.precision);
    Implement().SetWearAdjustment(0.0);
    const double point = units->ParseVDistance(c.point);
    PointAt(point);
    const Checked checked = CheckWith(L"336.4");
    if (c.stored) {
      EXPECT_EQ(checked.result, IDOK);
      EXPECT_TRUE(boxes.empty());
      EXPECT_NEAR(Implement().GetWearAdjustment(), units->ParseVDistance(L"336.4") - point, 1e-9);
    } else {
      EXPECT_TRUE(checked.stayedOpen);
      EXPECT_EQ(Implement().GetWearAdjustment(), 0.0);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, L"Elevation adjustment must be less than " + std::wstring(c.shown) + L"!");
    }
  }
}

TEST_F(ElevationCheckTest, WithoutAKnownElevationOkClosesAndLeavesTheWear)
{
  Implement().SetWearAdjustment(0.02);
  PointAt(102.43);
  CElevationCheckDlg dlg(machine.get());
  dlg.SetTimerPeriod(3600000);
  std::wstring adjustment = L"?";
  double current = 0.0;
  script.Run({[&] {
    Tick(dlg);
    current = Shown(dlg, CElevationCheckDlg::kCurrentElevation);
    adjustment = ItemText(dlg, CElevationCheckDlg::kAdjustment);
    Press(dlg.m_hWnd, CElevationCheckDlg::kOk);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_NEAR(current, 102.41, 1e-6);
  EXPECT_EQ(adjustment, L"");
  EXPECT_EQ(Implement().GetWearAdjustment(), 0.02);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ElevationCheckTest, TheLiveValuesEmptyWithoutAPositionAndStayWithoutALocalization)
{
  PointAt(102.43);
  CElevationCheckDlg dlg(machine.get());
  dlg.SetTimerPeriod(3600000);
  std::wstring before, lost, uncalibrated;
  script.Run({[&] {
    TypeKnown(dlg, L"102.5");
    Tick(dlg);
    before = ItemText(dlg, CElevationCheckDlg::kCurrentElevation);
    // Without a localization the fields are not refreshed: the last values stay.
    {
      simtest::ScopedLocalization none{simtest::ScopedLocalization::Uncalibrated};
      PointAt(101.0);
      Tick(dlg);
      uncalibrated = ItemText(dlg, CElevationCheckDlg::kCurrentElevation);
    }
    // The point's sensor answers without a position: both computed fields empty.
    machine->AddPositionSensor(&sensor, true);
    sensor.position.reset();
    Tick(dlg);
    lost = ItemText(dlg, CElevationCheckDlg::kCurrentElevation) + L"|" +
           ItemText(dlg, CElevationCheckDlg::kAdjustment);
    Press(dlg.m_hWnd, CElevationCheckDlg::kCancel);
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_NE(before, L"");
  EXPECT_EQ(uncalibrated, before);
  EXPECT_EQ(lost, L"|");
}

TEST_F(ElevationCheckTest, AMeasurementHoldsItsValuesUntilAPointIsChosenAgain)
{
  machine->AddPositionSensor(&sensor, true);
  Implement().SetWearAdjustment(0.02);
  sensor.position = CGeoPoint(kNorth, kEast, 110.0);
  CElevationCheckDlg dlg(machine.get());
  dlg.SetTimerPeriod(3600000);
  double measured = 0.0, adjustment = 0.0;
  bool liveAfterFailure = false, liveAfterMeasure = true, liveAfterChoice = false;
  script.Run({[&] {
    TypeKnown(dlg, L"102.5");
    // No observation: nothing changes and the live refresh goes on.
    ClickCentre(Item(dlg, CElevationCheckDlg::kMeasure));
    dlgtest::Pump();
    liveAfterFailure = dlg.Live();
    sensor.observed = CGeoPoint(kNorth, kEast, 104.43);
    ClickCentre(Item(dlg, CElevationCheckDlg::kMeasure));
    dlgtest::Pump();
    liveAfterMeasure = dlg.Live() || TimerArmed(dlg);
    measured = Shown(dlg, CElevationCheckDlg::kCurrentElevation);
    adjustment = Shown(dlg, CElevationCheckDlg::kAdjustment);
    sorviktxtest::Pick(dlg.m_hWnd, CElevationCheckDlg::kPoints, 0);
    dlgtest::Pump();
    liveAfterChoice = dlg.Live();
    Press(dlg.m_hWnd, CElevationCheckDlg::kCancel);
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(liveAfterFailure);
  EXPECT_FALSE(liveAfterMeasure);
  EXPECT_TRUE(liveAfterChoice);
  // The observation carried 2 m down to the point, without the 0.02 m of wear.
  EXPECT_NEAR(measured, 102.41, 1e-6);
  EXPECT_NEAR(adjustment, 0.09, 1e-6);
  ASSERT_EQ(sensor.requests.size(), 2u);
  for (const auto& request : sensor.requests) {
    EXPECT_EQ(request.count, 4);
    EXPECT_EQ(request.horizontal, 0.02);
    EXPECT_EQ(request.vertical, 0.03);
    EXPECT_FALSE(request.reduce);
    EXPECT_FALSE(request.move);
  }
}

TEST_F(ElevationCheckTest, ThePointsAreListedTranslatedAndTheChosenOneIsLeftAsTheCheckingPoint)
{
  const struct {
    int pick; // -1: none
    UINT close;
    PointOfInterestName left;
  } cases[] = {{-1, CElevationCheckDlg::kCancel, {L"Blade", L"Implement Right"}},
               {0, CElevationCheckDlg::kOk, {L"Blade", L"Implement Left"}},
               {2, CElevationCheckDlg::kCancel, {L"", L"Body"}}};
  machine->points = {{L"Blade", L"Implement Left"}, {L"Blade", L"Implement Right"}, {L"", L"Body"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pick);
    machine->primaries.clear();
    CElevationCheckDlg dlg(machine.get());
    dlg.SetTimerPeriod(3600000);
    std::vector<std::wstring> items;
    int selected = -1;
    script.Run({[&] {
      auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(Item(dlg, CElevationCheckDlg::kPoints)));
      items = dlgtest::ComboItems(*combo);
      selected = combo->GetCurSel();
      if (c.pick >= 0)
        sorviktxtest::Pick(dlg.m_hWnd, CElevationCheckDlg::kPoints, c.pick);
      Press(dlg.m_hWnd, c.close);
    }});
    dlg.DoModal();
    EXPECT_EQ(items, (std::vector<std::wstring>{L"Blade: Left", L"Blade: Right", L"Body"}));
    EXPECT_EQ(selected, 1) << "the machine's checking point";
    ASSERT_EQ(machine->primaries.size(), 1u);
    EXPECT_EQ(machine->primaries[0].first, 2);
    EXPECT_EQ(machine->primaries[0].second, c.left);
  }
}

TEST_F(ElevationCheckTest, AMachineWithoutPointsMeasuresNothingAndCloses)
{
  machine->points.clear();
  machine->AddPositionSensor(&sensor, true);
  sensor.observed = CGeoPoint(kNorth, kEast, 104.43);
  CElevationCheckDlg dlg(machine.get());
  dlg.SetTimerPeriod(3600000);
  int entries = -1;
  script.Run({[&] {
    entries = static_cast<int>(::SendMessageW(Item(dlg, CElevationCheckDlg::kPoints), CB_GETCOUNT, 0, 0));
    Tick(dlg);
    ClickCentre(Item(dlg, CElevationCheckDlg::kMeasure));
    dlgtest::Pump();
    Press(dlg.m_hWnd, CElevationCheckDlg::kOk);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(entries, 0);
  EXPECT_TRUE(sensor.requests.empty());
  EXPECT_TRUE(machine->primaries.empty());
}

TEST_F(ElevationCheckTest, TheDialogShowsItsTitleAndLabels)
{
  CElevationCheckDlg dlg(machine.get());
  dlg.SetTimerPeriod(3600000);
  std::vector<std::wstring> texts;
  bool readOnly = false;
  script.Run({[&] {
    for (UINT id : {CElevationCheckDlg::kPointLabel, CElevationCheckDlg::kKnownLabel,
                    CElevationCheckDlg::kCurrentLabel, CElevationCheckDlg::kCurrentLabel2,
                    CElevationCheckDlg::kAdjustmentLabel})
      texts.push_back(ItemText(dlg, id));
    CString title;
    dlg.GetWindowText(title);
    texts.emplace_back(title.GetString());
    readOnly = ReadOnly(Item(dlg, CElevationCheckDlg::kAdjustment));
    Press(dlg.m_hWnd, CElevationCheckDlg::kCancel);
  }});
  dlg.DoModal();
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"Point:", L"Known elevation:", L"Current elevation:",
                                              L"(without adjustment)", L"Blade wear adjustment:",
                                              L"Blade Wear Check"}));
  EXPECT_TRUE(readOnly);
}

} // namespace

namespace {

TEST_F(ElevationCheckTest, ASensorThatCannotBeConnectedIsClosedAndNotObserved)
{
  machine->AddPositionSensor(&sensor, true);
  sensor.connected = false; // and it hands out no connection dialog
  sensor.observed = CGeoPoint(kNorth, kEast, 104.43);
  CElevationCheckDlg dlg(machine.get());
  dlg.SetTimerPeriod(3600000);
  std::wstring current = L"?";
  bool live = false;
  script.Run({[&] {
    ClickCentre(Item(dlg, CElevationCheckDlg::kMeasure));
    dlgtest::Pump();
    current = ItemText(dlg, CElevationCheckDlg::kCurrentElevation);
    live = dlg.Live();
    Press(dlg.m_hWnd, CElevationCheckDlg::kCancel);
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(sensor.requests.empty()) << "nothing is observed";
  EXPECT_EQ(current, L"");
  EXPECT_TRUE(live);
  EXPECT_EQ(sensor.GetCommsState(), COMMS_DISCONNECTED);
}

} // namespace
