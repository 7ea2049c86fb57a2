// The GNSS receiver's elevation adjust dialog, its two "NoGPS" forms and the receiver's
// diagnostics page on a headless screen, driven by real clicks on their buttons and on the
// on-screen knob: the gain labels by valve placement, the knob's running count, the gain limits,
// Match, Zero, a typed set point and one left alone, Cancel's question, a single-point
// implement, and the status dialog run from the info button and from the "NoGPS" form over a
// receiver on a pseudo-terminal.
#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/gnss/GPSDiagnosticsDlg.h"
#include "dovrel/gnss/GPSElevationAdjustDlg.h"
#include "dovrel/gnss/GPSStatusDlg.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/support/implement/EdgeBlade.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/mfc/WinApp.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The Cancel button of the connecting dialog.
constexpr int kAdjustConnectingCancel = 19529;

// A driver whose valve placement, valve control, observation and position the test sets; its
// gains and offset are the driver's own.
class AdjustedGPS : public gnsstest::TestGPS {
public:
  using TestGPS::TestGPS;
  using CGPS::StoreWGS84;
  bool ValveRaiseLowerIsFrontRear() override { return frontRear; }
  bool ValveRaiseLowerIsLeftRight() override { return leftRight; }
  bool HasElevationValveControl() override { return valves; }
  // With noGains set, both getters answer 0xFFFF whatever the driver holds, while the setters
  // below still store. The Cancel test uses this to see that an unchanged dialog neither asks nor
  // alters that answer.
  WORD ElevationLowerValveGain() override { return noGains ? 0xFFFF : TestGPS::ElevationLowerValveGain(); }
  WORD ElevationRaiseValveGain() override { return noGains ? 0xFFFF : TestGPS::ElevationRaiseValveGain(); }
  // The gain is noted before the driver gets it, so lowerSent holds each value the dialog tried to
  // send, also when the driver's own setter answers false.
  bool SetElevationLowerValveGain(WORD gain) override
  {
    lowerSent.push_back(gain);
    return TestGPS::SetElevationLowerValveGain(gain);
  }
  bool SetElevationRaiseValveGain(WORD gain) override
  {
    raiseSent.push_back(gain);
    return TestGPS::SetElevationRaiseValveGain(gain);
  }
  // The call is counted and the asked precision noted before the outcome is decided, so an
  // observation that fails still shows up in both. An empty `observed` plays the cancelled
  // observation.
  bool MakeObservation(SensorObservation& observation) override
  {
    ++observations;
    horizontalAsked = observation.horizontalPrecision;
    if (!observed)
      return false;
    observation.point.SetGrid(geo_nee{0.0, 0.0, *observed});
    return true;
  }
  // The position lies 5 north and 5 east of the observed point at 0, 0. The offset Match is
  // expected to give uses the two elevations alone, so this distance must not enter it.
  bool GetPosition(CGeoPoint& out) override
  {
    if (!position)
      return false;
    out.SetGrid(geo_nee{5.0, 5.0, *position});
    return true;
  }
  // Counted only: the driver has no transport to send the rates on.
  bool StartFastPositioning() override { return ++fastStarts, true; }

  // Valve control is on by default, so the gain rows are there unless a test clears `valves`.
  bool frontRear = false, leftRight = false, valves = true, noGains = false;
  // Both start empty, which makes MakeObservation and GetPosition fail until a test gives them an
  // elevation.
  std::optional<double> observed, position;
  int observations = 0, fastStarts = 0;
  double horizontalAsked = 0.0;
  std::vector<WORD> lowerSent, raiseSent;
};

using GPSAdjustBlade = implementtest::EdgeBlade;

// Gives each test its own machine file, driver and blade. The driver's state is forced to
// connected with no line opened, its offset is 0.25 and its gains are 120 and 130. The expected
// texts and sums in the tests start from these numbers.
class GPSElevationAdjust : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    // Texts such as "0.250m" hold in meters only. The units object is shared by the whole process
    // and one test below switches its unit, so it is set again for each test.
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    XMLGPS record;
    record.Name = L"Body";
    file = gnsstest::MachineFileWith(record);
    gps = std::make_unique<AdjustedGPS>(L"Body", *file, nullptr);
    gps->SetWaits(gnsstest::FastWaits());
    gps->ForceState(COMMS_CONNECTED);
    gps->SetElevationOffset(0.25);
    gps->SetElevationLowerValveGain(120);
    gps->SetElevationRaiseValveGain(130);
    // The two gains set just above went through the recording overrides. Emptied here, the lists
    // hold only what a dialog sends later.
    gps->lowerSent.clear();
    gps->raiseSent.clear();
    blade = std::make_unique<GPSAdjustBlade>(L"Blade", *file);
  }
  void TearDown() override
  {
    DialogsFixture::TearDown();
    // The driver may be missing if SetUp stopped before building it.
    if (gps)
      gps->ForceState(COMMS_DISCONNECTED);
    // The driver is destroyed here, ahead of the blade and of the file it was built from, which
    // both last until the fixture itself goes.
    gps.reset();
  }
  using DialogsFixture::Visible;
  // A null handle counts as not visible, so EXPECT_FALSE(Visible(...)) also passes for a control
  // that does not exist. The using-declaration above keeps the base's overloads, which this one
  // would otherwise hide.
  static bool Visible(HWND item) { return item && ::IsWindowVisible(item); }
  static void Press(CGPSElevationAdjustDlg& dlg, UINT id)
  {
    VU21BitmapButton* button = dlg.Button(id);
    // A failed ASSERT returns from Press only. The calling test runs on without the click.
    ASSERT_NE(button, nullptr) << id;
    ClickWindow(button->m_hWnd);
  }
  // The texts of the message boxes recorded in `boxes`, in the order shown. A test that looks more
  // than once clears `boxes` in between.
  std::vector<std::wstring> Questions() const
  {
    std::vector<std::wstring> texts;
    for (const dialogtest::ShownBox& box : boxes)
      texts.push_back(box.text);
    return texts;
  }

  // Declared first and so destroyed last: the driver and the blade are both built from this file.
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<AdjustedGPS> gps;
  std::unique_ptr<GPSAdjustBlade> blade;
};

// With both placements reported, front and rear win: the third row expects the same labels as the
// first. With neither, the labels name the direction of movement instead.
TEST_F(GPSElevationAdjust, LabelsTheGainsByWhereTheValvesSit)
{
  struct Case {
    bool frontRear, leftRight;
    const wchar_t* lower;
    const wchar_t* raise;
  };
  const Case cases[] = {
      {true, false, L"Gain Rear", L"Gain Front"},
      {false, true, L"Gain Right", L"Gain Left"},
      {true, true, L"Gain Rear", L"Gain Front"},
      {false, false, L"Elev gain (lower)", L"Elev gain (raise)"},
  };
  for (const Case& c : cases) {
    // The placement is set before the dialog is built, and each row gets a dialog of its own, so
    // no label is left over from the row before.
    gps->frontRear = c.frontRear;
    gps->leftRight = c.leftRight;
    CGPSElevationAdjustDlg dlg(gps.get(), nullptr, blade.get(), nullptr, 0);
    Open(dlg);
    EXPECT_EQ(Text(Item(dlg, CGPSElevationAdjustDlg::kLowerGainLabel)), c.lower);
    EXPECT_EQ(Text(Item(dlg, CGPSElevationAdjustDlg::kRaiseGainLabel)), c.raise);
    Close(dlg);
  }
}

// Checks the untouched dialog against the fixture's values: offset 0.25 shows as "0.250m" with
// three decimals, and the gains as plain whole numbers. The set point is the active value from the
// start, so the knob is visible without a press.
TEST_F(GPSElevationAdjust, OpensOnTheSetPointWithTheReceiversGains)
{
  CGPSElevationAdjustDlg dlg(gps.get(), nullptr, blade.get(), nullptr, 0);
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Adjust elevation");
  EXPECT_EQ(Text(Item(dlg, CGPSElevationAdjustDlg::kLeftLabel)), L"Elevation (left edge)");
  EXPECT_EQ(Text(Item(dlg, CGPSElevationAdjustDlg::kRightLabel)), L"Elevation (right edge)");
  EXPECT_EQ(Text(Item(dlg, CGPSElevationAdjustDlg::kSetPointLabel)), L"Elevation set point");
  EXPECT_EQ(Text(Item(dlg, CGPSElevationAdjustDlg::kSetPoint)), L"0.250m");
  EXPECT_EQ(Text(Item(dlg, CGPSElevationAdjustDlg::kLowerGain)), L"120");
  EXPECT_EQ(Text(Item(dlg, CGPSElevationAdjustDlg::kRaiseGain)), L"130");
  EXPECT_TRUE(dlg.SetPointActive());
  EXPECT_EQ(dlg.Button(CGPSElevationAdjustDlg::kSetSetPoint)->FaceColor(), CGPSElevationAdjustDlg::kSelectedFace);
  // The set point's "Set" button is drawn red, the gains' ones are not.
  const auto facePixel = [&](UINT id) {
    VU21BitmapButton* button = dlg.Button(id);
    // Reads a pixel of the drawn button, 8 in from the left at half height. FaceColor() tells only
    // which color is set, not that the button was painted with it.
    return dlgtest::BitmapPixel(*button, 8, button->Rect().Height() / 2);
  };
  EXPECT_EQ(facePixel(CGPSElevationAdjustDlg::kSetSetPoint), CGPSElevationAdjustDlg::kSelectedFace);
  EXPECT_NE(facePixel(CGPSElevationAdjustDlg::kSetLowerGain), CGPSElevationAdjustDlg::kSelectedFace);
  EXPECT_TRUE(ReadOnly(Item(dlg, CGPSElevationAdjustDlg::kLowerGain)));
  EXPECT_TRUE(ReadOnly(Item(dlg, CGPSElevationAdjustDlg::kRaiseGain)));
  EXPECT_EQ(Text(dlg.Button(CGPSElevationAdjustDlg::kMatch)->m_hWnd), L"Match");
  // Without status dialogs both info buttons are hidden.
  EXPECT_FALSE(Visible(dlg.Button(CGPSElevationAdjustDlg::kInfo)->m_hWnd));
  EXPECT_FALSE(Visible(dlg.Button(CGPSElevationAdjustDlg::kAuxInfo)->m_hWnd));
  // The knob sits 55 pixels left of and 27 above the set-point edit.
  ASSERT_NE(dlg.Knob(), nullptr);
  EXPECT_TRUE(Visible(dlg.Knob()->m_hWnd));
  // Both rectangles are in screen coordinates, so their corners can be subtracted directly.
  CRect edit, knob;
  ::GetWindowRect(Item(dlg, CGPSElevationAdjustDlg::kSetPoint), &edit);
  dlg.Knob()->GetWindowRect(&knob);
  EXPECT_EQ(knob.left, edit.left - 55);
  EXPECT_EQ(knob.top, edit.top - 27);
  Close(dlg);

  // Without valve control the gain rows are hidden.
  gps->valves = false;
  // A second dialog is opened for the changed driver. The first one was built and closed while
  // valve control was still reported.
  CGPSElevationAdjustDlg plain(gps.get(), nullptr, blade.get(), nullptr, 0);
  Open(plain);
  EXPECT_FALSE(Visible(Item(plain, CGPSElevationAdjustDlg::kLowerGain)));
  EXPECT_FALSE(Visible(Item(plain, CGPSElevationAdjustDlg::kRaiseGainLabel)));
  EXPECT_FALSE(Visible(plain.Button(CGPSElevationAdjustDlg::kSetLowerGain)->m_hWnd));
  Close(plain);
}

TEST_F(GPSElevationAdjust, TheKnobMovesTheSetPointByItsRunningCount)
{
  CGPSElevationAdjustDlg dlg(gps.get(), nullptr, blade.get(), nullptr, 0);
  Open(dlg);
  // The sums below count in steps of this size, so a different step ends the test here: from 10 to
  // 13 is three steps, 3 * 0.001 = 0.003, and 0.25 becomes 0.253.
  ASSERT_DOUBLE_EQ(dlg.KnobStep(), 0.001);
  // The first message only tells where the knob stands.
  Knob(dlg, 10);
  EXPECT_EQ(gps->AdditionalElevationOffset(), 0.25);
  EXPECT_FALSE(dlg.Changed());
  // A jump of three detents moves three steps.
  Knob(dlg, 13);
  EXPECT_NEAR(gps->AdditionalElevationOffset(), 0.253, 1e-12);
  EXPECT_NEAR(dlg.OffsetDelta(), 0.003, 1e-12);
  EXPECT_EQ(Text(Item(dlg, CGPSElevationAdjustDlg::kSetPoint)), L"0.253m");
  EXPECT_TRUE(dlg.Changed());
  // The same count again is a difference of 0 and moves nothing.
  Knob(dlg, 13);
  EXPECT_NEAR(gps->AdditionalElevationOffset(), 0.253, 1e-12);
  // The knob reports a running count, not a movement: from 13 to 11 is two steps down, 0.253 -
  // 0.002 = 0.251.
  Knob(dlg, 11);
  EXPECT_NEAR(gps->AdditionalElevationOffset(), 0.251, 1e-12);
  Close(dlg);
}

// Works the knob window itself with clicks instead of handing the dialog a count. Three clicks up
// and one down after the base give 0.25 + 0.003 - 0.001 = 0.252.
TEST_F(GPSElevationAdjust, TheOnScreenKnobsClicksReachTheDialog)
{
  CGPSElevationAdjustDlg dlg(gps.get(), nullptr, blade.get(), nullptr, 0);
  Open(dlg);
  // The knob's first announcement sets the base, the next ones move the set point.
  TurnKnob(dlg, 2);
  EXPECT_EQ(gps->AdditionalElevationOffset(), 0.25);
  TurnKnob(dlg, 3);
  EXPECT_NEAR(gps->AdditionalElevationOffset(), 0.253, 1e-12);
  TurnKnob(dlg, -1);
  EXPECT_NEAR(gps->AdditionalElevationOffset(), 0.252, 1e-12);
  Close(dlg);
}

// A gain dialled past either end stops at the limit: 349 + 5 = 354 is stored as 350, and 2 - 5 =
// -3 as 0. A gain is an unsigned WORD, so -3 stored without the lower limit would become 65533.
TEST_F(GPSElevationAdjust, TheKnobKeepsAGainWithinZeroTo350)
{
  struct Case {
    UINT set;
    WORD start;
    int delta;
    WORD stored;
  };
  const Case cases[] = {
      {CGPSElevationAdjustDlg::kSetLowerGain, 349, 5, 350},
      {CGPSElevationAdjustDlg::kSetLowerGain, 2, -5, 0},
      {CGPSElevationAdjustDlg::kSetRaiseGain, 349, 5, 350},
      {CGPSElevationAdjustDlg::kSetRaiseGain, 2, -5, 0},
  };
  for (const Case& c : cases) {
    const bool lower = c.set == CGPSElevationAdjustDlg::kSetLowerGain;
    // Both gains get the start value, whichever one the row dials, and the lists are emptied after
    // that so that these two calls do not count as sent by the dialog.
    gps->SetElevationLowerValveGain(c.start);
    gps->SetElevationRaiseValveGain(c.start);
    gps->lowerSent.clear();
    gps->raiseSent.clear();
    CGPSElevationAdjustDlg dlg(gps.get(), nullptr, blade.get(), nullptr, 0);
    Open(dlg);
    Press(dlg, c.set);
    EXPECT_EQ(lower ? dlg.LowerGainActive() : dlg.RaiseGainActive(), true);
    // One value at a time takes the knob: choosing a gain releases the set point, makes the gain's
    // edit writable and the set point's read-only.
    EXPECT_FALSE(dlg.SetPointActive());
    EXPECT_EQ(dlg.Button(c.set)->FaceColor(), CGPSElevationAdjustDlg::kSelectedFace);
    EXPECT_NE(dlg.Button(CGPSElevationAdjustDlg::kSetSetPoint)->FaceColor(), CGPSElevationAdjustDlg::kSelectedFace);
    EXPECT_FALSE(ReadOnly(Item(dlg, lower ? CGPSElevationAdjustDlg::kLowerGain : CGPSElevationAdjustDlg::kRaiseGain)));
    EXPECT_TRUE(ReadOnly(Item(dlg, CGPSElevationAdjustDlg::kSetPoint)));
    Knob(dlg, 500);
    // The first count only sets the base, however large it is. Taken as a movement, 500 would have
    // driven the gain straight to 350.
    EXPECT_TRUE((lower ? gps->lowerSent : gps->raiseSent).empty());
    Knob(dlg, 500 + c.delta);
    EXPECT_EQ(lower ? gps->ElevationLowerValveGain() : gps->ElevationRaiseValveGain(), c.stored);
    // The edit must show the limited value, not the sum that was dialled.
    EXPECT_EQ(Text(Item(dlg, lower ? CGPSElevationAdjustDlg::kLowerGain : CGPSElevationAdjustDlg::kRaiseGain)),
              std::to_wstring(c.stored));
    // The set point stays where it was while a gain is dialled.
    EXPECT_EQ(gps->AdditionalElevationOffset(), 0.25);
    // A second press ends the gain mode and hides the knob.
    Press(dlg, c.set);
    // After the second press no value is active. The set point does not become active again by
    // itself.
    EXPECT_FALSE(dlg.LowerGainActive() || dlg.RaiseGainActive() || dlg.SetPointActive());
    EXPECT_FALSE(Visible(dlg.Knob()->m_hWnd));
    Close(dlg);
  }
}

TEST_F(GPSElevationAdjust, TypedValuesGoToTheReceiverAtOnce)
{
  CGPSElevationAdjustDlg dlg(gps.get(), nullptr, blade.get(), nullptr, 0);
  Open(dlg);
  ::SetWindowTextW(Item(dlg, CGPSElevationAdjustDlg::kLowerGain), L"400");
  dlgtest::Pump();
  // The typed 400 is limited to 350 just as a dialled gain is, and the edit's own text is
  // corrected to match.
  EXPECT_EQ(gps->ElevationLowerValveGain(), 350);
  EXPECT_EQ(Text(Item(dlg, CGPSElevationAdjustDlg::kLowerGain)), L"350");
  // An emptied gain edit sends nothing (not the largest gain).
  gps->lowerSent.clear();
  ::SetWindowTextW(Item(dlg, CGPSElevationAdjustDlg::kLowerGain), L"");
  dlgtest::Pump();
  EXPECT_TRUE(gps->lowerSent.empty());
  EXPECT_EQ(gps->ElevationLowerValveGain(), 350);
  ::SetWindowTextW(Item(dlg, CGPSElevationAdjustDlg::kSetPoint), L"1.5");
  dlgtest::Pump();
  // OK has not been pressed: the driver's offset follows the text as soon as it changes.
  EXPECT_DOUBLE_EQ(gps->AdditionalElevationOffset(), 1.5);
  // An empty set point counts as 0.
  ::SetWindowTextW(Item(dlg, CGPSElevationAdjustDlg::kSetPoint), L"");
  dlgtest::Pump();
  EXPECT_EQ(gps->AdditionalElevationOffset(), 0.0);
  // The emptied edit is filled again with the value that was taken, so text and offset agree.
  EXPECT_EQ(Text(Item(dlg, CGPSElevationAdjustDlg::kSetPoint)), L"0.000m");
  EXPECT_TRUE(dlg.Changed());
  Close(dlg);
}

// The set point shows three decimals and puts up four on taking the focus. A click into it and OK,
// with nothing typed, leave the receiver's offset as it was.
TEST_F(GPSElevationAdjust, ASetPointLeftAloneKeepsTheReceiversOffset)
{
  for (const auto& c : dialogtest::kUntypedOffsetCases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.unit << ", offset " << c.offset);
    // The unit and the offset are set before the dialog opens, so its first text is already in the
    // row's unit.
    CQuantityUnits::Instance()->SetVerticalDistance(c.unit);
    gps->SetElevationOffset(c.offset);
    CGPSElevationAdjustDlg dlg(gps.get(), nullptr, blade.get(), nullptr, 0);
    Open(dlg);
    dialogtest::ClickInAndOk(Item(dlg, CGPSElevationAdjustDlg::kSetPoint), dlg.OkButton()->m_hWnd);
    // The offset must come back with all its digits. Reading the shown text back on OK would round
    // it: 0.2504 m shows as 0.250 and would be stored as 0.25.
    EXPECT_DOUBLE_EQ(gps->AdditionalElevationOffset(), c.offset);
    EXPECT_DOUBLE_EQ(dlg.ShownSetPoint(), c.offset);
    EXPECT_EQ(dlg.OffsetDelta(), 0.0);
    EXPECT_FALSE(dlg.Changed());
    Close(dlg);
  }

  // Typed, the shown decimals are the set point.
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  // The edit shows 0.2504 as 0.250. Typing those same digits is still an entry, so the offset
  // moves by 0.0004 to 0.25 and the dialog counts as changed.
  gps->SetElevationOffset(0.2504);
  CGPSElevationAdjustDlg dlg(gps.get(), nullptr, blade.get(), nullptr, 0);
  Open(dlg);
  dialogtest::TypeInAndOk(Item(dlg, CGPSElevationAdjustDlg::kSetPoint), L"0.250", dlg.OkButton()->m_hWnd);
  EXPECT_DOUBLE_EQ(gps->AdditionalElevationOffset(), 0.25);
  EXPECT_TRUE(dlg.Changed());
  Close(dlg);
}

// Match compares the elevation the receiver gives with the one observed, here 100.4 against 100.0,
// and takes the 0.4 between them off the offset less the blade's mount elevation.
TEST_F(GPSElevationAdjust, MatchSetsTheOffsetFromAStaticObservation)
{
  gps->observed = 100.0;
  gps->position = 100.4;
  gps->SetMaxAllowableStaticHorzPrecisions(0.02);
  blade->mountElevation = 0.05;
  CGPSElevationAdjustDlg dlg(gps.get(), nullptr, blade.get(), nullptr, 0);
  Open(dlg);
  Press(dlg, CGPSElevationAdjustDlg::kMatch);
  EXPECT_EQ(gps->observations, 1);
  // The observation is asked for with the driver's own static horizontal limit, set to 0.02 above.
  EXPECT_EQ(gps->horizontalAsked, 0.02);
  // base = 0.25 - 0.05; offset = base - (100.4 - 100.0).
  EXPECT_NEAR(gps->AdditionalElevationOffset(), 0.2 - 0.4, 1e-9);
  // 0.25 - 0.05 - 0.4 = -0.2: a negative set point is allowed and is shown as it is.
  EXPECT_NEAR(dlg.ShownSetPoint(), -0.2, 1e-9);
  EXPECT_TRUE(dlg.Matched());
  EXPECT_TRUE(dlg.Changed());
  // Zero takes the match back.
  Press(dlg, CGPSElevationAdjustDlg::kZero);
  EXPECT_EQ(gps->AdditionalElevationOffset(), 0.0);
  EXPECT_FALSE(dlg.Matched());
  // A cancelled observation or a missing position changes nothing.
  gps->observed.reset();
  Press(dlg, CGPSElevationAdjustDlg::kMatch);
  gps->observed = 100.0;
  gps->position.reset();
  Press(dlg, CGPSElevationAdjustDlg::kMatch);
  EXPECT_EQ(gps->AdditionalElevationOffset(), 0.0);
  EXPECT_FALSE(dlg.Matched());
  Close(dlg);
}

// In the rows with a change the knob moves the set point by 10 steps, 0.25 + 0.010 = 0.26, and the
// lower gain by 5, 120 + 5 = 125. No must undo both, although each had already reached the driver.
TEST_F(GPSElevationAdjust, CancelAsksOnlyAfterAChange)
{
  struct Case {
    int answer;
    bool noGains;
    bool change;
    bool asked;
    double offset;
    WORD lower;
  };
  const Case cases[] = {
      {IDNO, false, true, true, 0.25, 120},   // No puts everything back
      {IDYES, false, true, true, 0.26, 125},  // Yes keeps the changes
      {IDNO, false, false, false, 0.25, 120}, // nothing changed: no question
      {IDNO, true, false, false, 0.25, 0xFFFF},
  };
  for (const Case& c : cases) {
    answer = c.answer;
    // The rows share one list of boxes. Without this the question of an earlier row would count
    // for a later one.
    boxes.clear();
    gps->noGains = c.noGains;
    gps->SetElevationOffset(0.25);
    gps->SetElevationLowerValveGain(120);
    CGPSElevationAdjustDlg dlg(gps.get(), nullptr, blade.get(), nullptr, 0);
    Open(dlg);
    if (c.change) {
      Knob(dlg, 0);
      Knob(dlg, 10);
      Press(dlg, CGPSElevationAdjustDlg::kSetLowerGain);
      // Changing the active value starts the knob's count anew, so this 0 is a base again.
      // Measured from the 10 before it, it would lower the gain to 110 and the next turn would end
      // at 115, not 125.
      Knob(dlg, 0);
      Knob(dlg, 5);
    }
    ClickWindow(dlg.CancelButton()->m_hWnd);
    EXPECT_EQ(Questions(), c.asked ? std::vector<std::wstring>{L"Save changes ?"} : std::vector<std::wstring>{})
        << c.answer << c.change;
    EXPECT_NEAR(gps->AdditionalElevationOffset(), c.offset, 1e-12);
    EXPECT_EQ(gps->ElevationLowerValveGain(), c.lower);
    // After No the dialog reports no change, since the old values are back. Only Yes after a real
    // change leaves it reporting one.
    EXPECT_EQ(dlg.Changed(), c.answer == IDYES && c.change);
    Close(dlg);
  }
}

TEST_F(GPSElevationAdjust, ASinglePointImplementShowsOneElevation)
{
  blade->single = true;
  blade->poi = 12.345;
  // The left edge differs from the blade's single point, so 12.345 in the left field shows that
  // the point was used and not the edge.
  blade->left = 1.0;
  CGPSElevationAdjustDlg dlg(gps.get(), nullptr, blade.get(), nullptr, 0);
  Open(dlg);
  EXPECT_EQ(Text(Item(dlg, CGPSElevationAdjustDlg::kLeftLabel)), L"Elevation");
  EXPECT_FALSE(Visible(Item(dlg, CGPSElevationAdjustDlg::kRightLabel)));
  EXPECT_FALSE(Visible(Item(dlg, CGPSElevationAdjustDlg::kRight)));
  // The elevations are looked at after the driver's new-position notice, once the pending messages
  // have been handled.
  gps->NotifyUI_NewPosition(false);
  dlgtest::Pump();
  EXPECT_DOUBLE_EQ(dlg.ShownLeft(), 12.345);
  EXPECT_EQ(Text(Item(dlg, CGPSElevationAdjustDlg::kLeft)), L"12.345m");
  Close(dlg);

  blade->single = false;
  blade->left = 3.5;
  blade->right = 4.25;
  // The blade has changed its kind, so the two-edge layout is checked on a newly built dialog.
  CGPSElevationAdjustDlg edges(gps.get(), nullptr, blade.get(), nullptr, 0);
  Open(edges);
  gps->NotifyUI_NewPosition(false);
  dlgtest::Pump();
  EXPECT_DOUBLE_EQ(edges.ShownLeft(), 3.5);
  EXPECT_DOUBLE_EQ(edges.ShownRight(), 4.25);
  Close(edges);
}

TEST_F(GPSElevationAdjust, ThePositionInfoFormHasNoSetPoint)
{
  CNoGPSElevationAdjustDualDlg dlg(gps.get(), nullptr, blade.get(), nullptr, 0);
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Position Info");
  EXPECT_EQ(Text(Item(dlg, CGPSElevationAdjustDlg::kSetPointLabel)), L"");
  EXPECT_FALSE(Visible(Item(dlg, CGPSElevationAdjustDlg::kSetPoint)));
  EXPECT_FALSE(Visible(dlg.Button(CGPSElevationAdjustDlg::kZero)->m_hWnd));
  EXPECT_FALSE(Visible(dlg.Button(CGPSElevationAdjustDlg::kMatch)->m_hWnd));
  EXPECT_FALSE(Visible(dlg.Knob()->m_hWnd));
  EXPECT_TRUE(Visible(Item(dlg, CGPSElevationAdjustDlg::kLowerGain)));
  // The set point still counts as the active value although its edit, its buttons and the knob are
  // hidden.
  EXPECT_TRUE(dlg.SetPointActive());
  Close(dlg);
}

TEST_F(GPSElevationAdjust, TheInfoButtonRunsTheReceiversStatusDialog)
{
  CGPSElevationAdjustDlg dlg(gps.get(), nullptr, blade.get(), nullptr, 0);
  CGPSStatusMainDlg status(gps.get(), blade.get(), &dlg, 0);
  // Given before the dialog opens: the info button is visible only when there is a status dialog
  // to run.
  dlg.SetStatusDlg(&status);
  Open(dlg);
  VU21BitmapButton* info = dlg.Button(CGPSElevationAdjustDlg::kInfo);
  EXPECT_TRUE(Visible(info->m_hWnd));
  EXPECT_EQ(Text(info->m_hWnd), L"GPS info...");
  // Shown twice: the status dialog builds its pages anew each time.
  for (int shown = 1; shown <= 2; ++shown) {
    // Filled in by the script while the status dialog is up. When the click on the info button
    // returns, the window and its tabs are gone.
    size_t tabs = 0;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    // The script has to be set before the click below, since that click does not return until the
    // status dialog is closed and only the script closes it.
    script.Run({[&] {
      ASSERT_TRUE(status.m_hWnd && status.OkButton());
      tabs = static_cast<size_t>(status.Tabs().GetItemCount());
      ClickWindow(status.OkButton()->m_hWnd);
    }});
    ClickWindow(info->m_hWnd);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(tabs, 6u);
    // Each run of the status dialog starts fast positioning once, so the count equals the number
    // of times it was shown.
    EXPECT_EQ(gps->fastStarts, shown);
    EXPECT_EQ(status.m_hWnd, nullptr);
  }
  Close(dlg);
}

TEST_F(GPSElevationAdjust, NoGPSFormWithoutAStatusDialogAnswersCancelled)
{
  CNoGPSElevationAdjustDlg dlg(gps.get(), nullptr, blade.get(), nullptr, 0);
  // With no status dialog set there is nothing to run modally: DoModal returns by itself, and no
  // script is needed to close a window.
  EXPECT_EQ(dlg.DoModal(), CSensorAdjustDlg::kCancelledResult);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(GPSElevationAdjust, AReceiverThatDoesNotConnectShowsNoStatusDialog)
{
  // Nothing listens on this port, so the connection cannot come about and the connecting dialog
  // stays up until its Cancel is clicked.
  auto refusing = gnsstest::MachineFileWith(gnsstest::TcpRecord(gnsstest::RefusingPort(), "x"));
  AdjustedGPS closed(L"Body", *refusing, nullptr);
  closed.SetWaits(gnsstest::FastWaits());
  CGPSStatusMainDlg status(&closed, nullptr, nullptr, 0);
  CNoGPSElevationAdjustDlg dlg(&closed, nullptr, blade.get(), nullptr, 0);
  dlg.SetStatusDlg(&status);
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[] {
    // While this step runs the connecting dialog is the active window. Its Cancel is looked for
    // among the direct children by its id, passing over a hidden control with the same id.
    const HWND connecting = ::GetActiveWindow();
    HWND cancel = nullptr;
    for (HWND child = ::GetWindow(connecting, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      if (::GetDlgCtrlID(child) == kAdjustConnectingCancel && ::IsWindowVisible(child))
        cancel = child;
    ClickWindow(cancel);
  }});
  EXPECT_EQ(dlg.DoModal(), CSensorAdjustDlg::kCancelledResult);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(status.m_hWnd, nullptr);
  // The form gave up before the status dialog, so its start of fast positioning was never reached.
  EXPECT_EQ(closed.fastStarts, 0);
  EXPECT_FALSE(closed.CommsConnected());
}

// The "NoGPS" form over a receiver connected to the receiver simulator on a pseudo-terminal runs
// the status dialog straight away.
TEST(GPSElevationAdjustOnALine, NoGPSFormRunsTheStatusDialogOfAConnectedReceiver)
{
  dlgtest::KeptUnits units;
  platform::gui::UseHeadlessDisplay(800, 600);
  // The line, its port name and the simulator are declared before the driver, so they are
  // destroyed after it and the driver never outlives its receiver.
  testsupport::PtyLine line;
  // Port number 8 stands for the pseudo-terminal's slave end in this test. The record below names
  // the same number, which is how the driver comes to open the simulator's line.
  testsupport::ScopedComName com(8, line.SlavePath());
  gnsstest::ReceiverSimulator sim(line, gnsstest::ReceiverSimulator::Options{});
  auto file = gnsstest::MachineFileWith(gnsstest::SerialRecord(8, {115200}));
  gnsstest::TestGPS gps(L"Body", *file, nullptr);
  gps.SetWaits(gnsstest::FastWaits());
  gps.OpenComms(true);
  // The driver may report a connection while it is still connecting, so both conditions are waited
  // for, for up to 30 seconds, before the dialog is run.
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps.CommsConnected() && !gps.Connecting(); }, 30s));
  CGPSStatusMainDlg status(&gps, nullptr, nullptr, 0);
  CNoGPSElevationAdjustDlg dlg(&gps, nullptr, nullptr, nullptr, 0);
  dlg.SetStatusDlg(&status);
  std::wstring firstTab;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] {
    // The caption is read inside the script, while the tabs still exist, and compared after
    // DoModal has returned.
    firstTab = status.Tabs().GetTabDialogCaption(0);
    HWND ok = ::GetDlgItem(status.m_hWnd, CGPSStatusMainDlg::kOk);
    RECT r{};
    ::GetClientRect(ok, &r);
    dlgtest::Click(ok, r.right / 2, r.bottom / 2);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(firstTab, L"Fix");
  // The dialog itself never opened.
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  gps.CloseComms();
}

// The receiver's diagnostics page.
class GPSDiagnosticsPage : public GPSElevationAdjust {};

TEST_F(GPSDiagnosticsPage, ShowsTheWGS84PositionWhileConnected)
{
  // The page is a child window and needs a parent, so a plain dialog made from the status dialog's
  // template stands in for the real one.
  dlgtest::CSampleDlg* host = dlgtest::DialogFixture::Open(CGPSStatusMainDlg::IDD);
  ASSERT_NE(host, nullptr);
  CGPSDiagnosticsDlg page(gps.get(), host);
  ASSERT_TRUE(page.Create(CGPSDiagnosticsDlg::IDD, host));
  dlgtest::Pump();
  EXPECT_EQ(page.TabName(), L"GPS");
  EXPECT_EQ(Text(Item(page, CGPSDiagnosticsDlg::kLatitudeLabel)), L"WGS84 latitude:");
  EXPECT_EQ(Text(Item(page, CGPSDiagnosticsDlg::kStatusGroup)), L"Status");
  EXPECT_EQ(Text(Item(page, CGPSDiagnosticsDlg::kSettingsGroup)), L"Settings");
  gps->StoreWGS84(geo_llh{0.5, 0.25, 123.5}, 8, 6, 2);
  gps->NotifyUI_NewPosition(false);
  dlgtest::Pump();
  // The edits' values are compared as numbers, equal to what was stored. Only the height's text is
  // checked, with its unit and three decimals.
  EXPECT_DOUBLE_EQ(page.m_editLatitude.m_value, 0.5);
  EXPECT_DOUBLE_EQ(page.m_editLongitude.m_value, 0.25);
  EXPECT_DOUBLE_EQ(page.m_editHeight.m_value, 123.5);
  EXPECT_EQ(Text(Item(page, CGPSDiagnosticsDlg::kHeight)), L"123.500m");
  // Not connected: the last values stay.
  gps->ForceState(COMMS_DISCONNECTED);
  // The new height of 1.0 is stored in the driver and announced, so the 123.5 still on the page
  // shows that the page left the update out because the receiver is not connected.
  gps->StoreWGS84(geo_llh{0.1, 0.1, 1.0}, 8, 6, 2);
  gps->NotifyUI_NewPosition(false);
  dlgtest::Pump();
  EXPECT_DOUBLE_EQ(page.m_editHeight.m_value, 123.5);
  page.DestroyWindow();
  dlgtest::Pump();
}

} // namespace
