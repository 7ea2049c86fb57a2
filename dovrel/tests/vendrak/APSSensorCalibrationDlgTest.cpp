// The hub inclinometer's calibration dialog on a headless screen, with clicks and keys: without a
// sensor (the twelve orientations, filter "2", the buttons shown by the first tick), and with an
// inclinometer of the test hub on loopback TCP and UDP (the offsets held at zero in the sensor in
// software-offset mode, the offsets written to the sensor otherwise, the lists by sensor type,
// the wrapped pitch, "Set" pitch, an emptied offset that blocks OK, and Cancel's question).
#include "dovrel/dialogs/APSSensorCalibrationDlg.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/vendrak/HubInclinometerRig.h"
#include "pemrin/BitmapButton.h"
#include "testsupport/NoNumbers.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vendraktest::TestHub;

constexpr double kApsDegree = 0.017453292519943295;
constexpr double kApsTurn = 6.283185307179586;
constexpr std::uint8_t kApsUid = vendraktest::HubInclinometerRig::kUid;

using ApsItem = vendraktest::ComboItem;
using vendraktest::ComboItems;

ApsItem ApsSelected(HWND combo)
{
  return vendraktest::ComboSelected(combo);
}

std::vector<ApsItem> ApsItems(HWND combo)
{
  return ComboItems(combo);
}

class APSSensorCalibration : public dialogtest::DialogsFixture {
protected:
  static void Press(VU21BitmapButton* button)
  {
    ASSERT_NE(button, nullptr);
    ClickWindow(button->m_hWnd);
  }
  // Empties the edit the test clicked into, then types `text`.
  static void Retype(HWND edit, const wchar_t* text)
  {
    ClickWindow(edit);
    for (int i = 0; i < 12; ++i)
      dlgtest::Key(VK_BACK);
    Type(text);
  }
};

TEST_F(APSSensorCalibration, WithoutASensorShowsTheGeneralListsAndOnlyShowsTheButtonsOnATick)
{
  CAPSSensorCalibrationDlg dlg(static_cast<vendrak::CInclinometerSensor*>(nullptr), L"Blade", false, nullptr, 0);
  Open(dlg);
  const std::vector<ApsItem> orientations = ApsItems(Item(dlg, CAPSSensorCalibrationDlg::kOrientation));
  ASSERT_EQ(orientations.size(), 12u);
  EXPECT_EQ(orientations[0], (ApsItem{L"Label up / arrow forward", 12}));
  EXPECT_EQ(orientations[11], (ApsItem{L"Label front / arrow right", 21}));
  EXPECT_EQ(ApsSelected(Item(dlg, CAPSSensorCalibrationDlg::kOrientation)),
            (ApsItem{L"Label right / arrow forward", 16}));
  const std::vector<ApsItem> filters = ApsItems(Item(dlg, CAPSSensorCalibrationDlg::kFilter));
  const std::vector<ApsItem> expectedFilters{
      {L"0 (Off)", 0}, {L"1 (Light)", 10}, {L"2", 5}, {L"3", 2}, {L"4 (Heavy)", 1}};
  EXPECT_EQ(filters, expectedFilters);
  EXPECT_EQ(ApsSelected(Item(dlg, CAPSSensorCalibrationDlg::kFilter)), (ApsItem{L"2", 5}));
  EXPECT_TRUE(::IsWindowVisible(Item(dlg, CAPSSensorCalibrationDlg::kTerminate)));
  EXPECT_EQ(Text(dlg.m_hWnd), L"Sensor Calibration ()");
  EXPECT_EQ(Text(Item(dlg, CAPSSensorCalibrationDlg::kSerial)), L"000-00000");
  EXPECT_EQ(Text(Item(dlg, CAPSSensorCalibrationDlg::kName)), L"Blade");
  EXPECT_TRUE(dlg.Active());
  EXPECT_FALSE(Visible(dlg.SetPitchButton()));
  dlg.Tick();
  EXPECT_TRUE(Visible(dlg.SetPitchButton()));
  EXPECT_TRUE(Visible(dlg.SetRollButton()));
  EXPECT_EQ(dlg.ShownPitch(), CAPSSensorCalibrationDlg::kEmpty);
  Close(dlg);
  EXPECT_FALSE(dlg.Active());
}

TEST_F(APSSensorCalibration, AnEmptiedOffsetBlocksOk)
{
  CAPSSensorCalibrationDlg dlg(static_cast<vendrak::CInclinometerSensor*>(nullptr), L"Blade", false, nullptr, 0);
  Open(dlg);
  Retype(Item(dlg, CAPSSensorCalibrationDlg::kPitchOffset), L"");
  EXPECT_EQ(dlg.ShownPitchOffset(), CAPSSensorCalibrationDlg::kEmpty);
  ClickWindow(dlg.OkButton());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Null value not allowed");
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd)) << "the dialog stays open";
  Retype(Item(dlg, CAPSSensorCalibrationDlg::kPitchOffset), L"2");
  EXPECT_NEAR(dlg.ShownPitchOffset(), 2 * kApsDegree, 1e-12);
  ClickWindow(dlg.OkButton());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd)) << "closed";
  EXPECT_NEAR(dlg.Configuration().pitchOffset, 2.0, 1e-5);
}

// One inclinometer of the test hub.
class APSSensorCalibrationOnAHub : public APSSensorCalibration {
protected:
  void Start(const std::string& type, float pitchOffset = 1.5f, float rollOffset = -0.5f, std::uint8_t orientation = 2)
  {
    rig.Start({type, pitchOffset, rollOffset, orientation});
    sensor = rig.sensor;
  }
  void TearDown() override
  {
    rig.factory.reset();
    APSSensorCalibration::TearDown();
  }
  void Attitude(float pitch, float roll) { rig.Attitude(pitch, roll); }
  std::optional<vendrak::InclinometerConfig> LastSet() const { return rig.LastSet(); }

  vendraktest::HubInclinometerRig rig;
  vendraktest::TestHub& hub = rig.hub;
  vendrak::CInclinometerSensor* sensor = nullptr;
};

TEST_F(APSSensorCalibrationOnAHub, SoftwareOffsetModeHoldsTheSensorsOffsetsAtZero)
{
  Start("do1");
  CAPSSensorCalibrationDlg dlg(sensor, L"Blade", true, nullptr, 0);
  Open(dlg);
  // Loading zeroed the sensor's offsets on the hub.
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return hub.InclinometerConfigOf(kApsUid)->pitchOffset == 0.0f; }, 20s));
  EXPECT_EQ(hub.InclinometerConfigOf(kApsUid)->rollOffset, 0.0f);
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, CAPSSensorCalibrationDlg::kTerminate)));
  EXPECT_EQ(Text(dlg.m_hWnd), L"Sensor Calibration (Node 5, ID 2)");
  EXPECT_EQ(Text(Item(dlg, CAPSSensorCalibrationDlg::kSerial)), L"012-34567");
  // Controls come on with the first tick that sees the sensor online.
  EXPECT_FALSE(dlg.ControlsEnabled());
  dlg.Tick();
  EXPECT_TRUE(dlg.ControlsEnabled());
  // "do1" has no filter levels of its own.
  EXPECT_EQ(ApsItems(Item(dlg, CAPSSensorCalibrationDlg::kFilter)).size(), 1u);

  // A typed offset lives in the dialog and is added to the readings.
  Retype(Item(dlg, CAPSSensorCalibrationDlg::kPitchOffset), L"3");
  hub.ClearRequests();
  ClickWindow(dlg.OkButton());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd)) << "closed";
  EXPECT_NEAR(dlg.SoftwarePitchOffset(), 3 * kApsDegree, 1e-12);
  EXPECT_EQ(dlg.Configuration().pitchOffset, 0.0);
  const auto set = LastSet();
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(set->pitchOffset.value_or(-1.0f), 0.0f);
  EXPECT_EQ(set->rollOffset.value_or(-1.0f), 0.0f);
}

TEST_F(APSSensorCalibrationOnAHub, PitchIsWrappedIntoOneTurnAndRollIsNot)
{
  Start("do1");
  CAPSSensorCalibrationDlg dlg(sensor, L"Blade", false, nullptr, 0);
  Open(dlg);
  Attitude(3.5f, 3.5f);
  dlg.Tick();
  EXPECT_NEAR(dlg.ShownPitch(), 3.5 - kApsTurn, 1e-6);
  EXPECT_NEAR(dlg.ShownRoll(), 3.5, 1e-6);
  Close(dlg);
}

TEST_F(APSSensorCalibrationOnAHub, SetPitchMakesTheOffsetFromTheTrueAngle)
{
  Start("acs80", 0.0f, 0.0f);
  CAPSSensorCalibrationDlg dlg(sensor, L"Blade", false, nullptr, 0);
  Open(dlg);
  dlg.Tick();
  // "acs80" lists its four orientations and the hub's filter levels.
  const std::vector<ApsItem> expected{{L"Label up, arrow forward", 0},
                                      {L"Label up, arrow left", 1},
                                      {L"Label up, arrow right", 2},
                                      {L"Label up, arrow backward", 3}};
  EXPECT_EQ(ApsItems(Item(dlg, CAPSSensorCalibrationDlg::kOrientation)), expected);
  EXPECT_EQ(ApsSelected(Item(dlg, CAPSSensorCalibrationDlg::kOrientation)).data, 2u);
  EXPECT_EQ(ApsSelected(Item(dlg, CAPSSensorCalibrationDlg::kFilter)), (ApsItem{L"2", 130}));

  Attitude(static_cast<float>(2 * kApsDegree), 0.0f);
  dlg.Tick();
  Press(dlg.SetPitchButton());
  EXPECT_TRUE(dlg.SettingPitch());
  EXPECT_FALSE(ReadOnly(Item(dlg, CAPSSensorCalibrationDlg::kPitch)));
  EXPECT_TRUE(ReadOnly(Item(dlg, CAPSSensorCalibrationDlg::kPitchOffset)));
  Retype(Item(dlg, CAPSSensorCalibrationDlg::kPitch), L"0");
  EXPECT_NEAR(dlg.ShownPitchOffset(), -2 * kApsDegree, 1e-6);
  ClickWindow(dlg.OkButton());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd)) << "closed";
  EXPECT_NEAR(dlg.Configuration().pitchOffset, -2.0, 1e-4);
  const auto set = LastSet();
  ASSERT_TRUE(set.has_value());
  EXPECT_NEAR(set->pitchOffset.value_or(0.0f), -2.0f, 1e-4);
}

// A reading that is no number or infinite (a damaged frame flagged valid) is no reading: the angles
// show empty, rather than the pitch being wrapped into one turn for good, and a true angle typed
// against it makes no offset for OK to write to the sensor.
TEST_F(APSSensorCalibrationOnAHub, AReadingThatIsNoNumberIsNoReading)
{
  Start("acs80", 0.0f, 0.0f);
  CAPSSensorCalibrationDlg dlg(sensor, L"Blade", false, nullptr, 0);
  Open(dlg);
  dlg.Tick();
  for (const float angle : testsupport::kNoNumbers<float>) {
    SCOPED_TRACE(angle);
    Attitude(angle, angle);
    dlg.Tick();
    EXPECT_EQ(dlg.ShownPitch(), CAPSSensorCalibrationDlg::kEmpty);
    EXPECT_EQ(dlg.ShownRoll(), CAPSSensorCalibrationDlg::kEmpty);
    Press(dlg.SetPitchButton());
    ASSERT_TRUE(dlg.SettingPitch());
    Retype(Item(dlg, CAPSSensorCalibrationDlg::kPitch), L"1");
    EXPECT_EQ(dlg.ShownPitchOffset(), 0.0);
    Press(dlg.SetPitchButton());
    ASSERT_FALSE(dlg.SettingPitch());
  }
  ClickWindow(dlg.OkButton());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd)) << "closed";
  EXPECT_EQ(dlg.Configuration().pitchOffset, 0.0);
  EXPECT_EQ(rig.OnHub().pitchOffset.value_or(-1.0f), 0.0f);
}

// The offsets the sensor holds are shown and, after a change answered No, written back as they
// were rather than zeroed.
TEST_F(APSSensorCalibrationOnAHub, CancelAnsweredNoPutsBackTheOpeningConfiguration)
{
  Start("acs360", 1.5f, -0.5f, 1);
  CAPSSensorCalibrationDlg dlg(sensor, L"Blade", false, nullptr, 0);
  Open(dlg);
  dlg.Tick();
  EXPECT_NEAR(dlg.ShownPitchOffset(), 1.5 * kApsDegree, 1e-6);
  EXPECT_NEAR(dlg.ShownRollOffset(), -0.5 * kApsDegree, 1e-6);
  Retype(Item(dlg, CAPSSensorCalibrationDlg::kRollOffset), L"4");
  // The filter combo's choice is written at once.
  HWND filter = Item(dlg, CAPSSensorCalibrationDlg::kFilter);
  ::SendMessageW(filter, CB_SETCURSEL, 4, 0);
  ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(CAPSSensorCalibrationDlg::kFilter, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(filter));
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return hub.InclinometerConfigOf(kApsUid)->filterLevel == 250.0f; }, 20s));
  EXPECT_NEAR(*hub.InclinometerConfigOf(kApsUid)->rollOffset, 4.0f, 1e-4);
  answer = IDNO;
  ClickWindow(dlg.CancelButton());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Save changes ?");
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return hub.InclinometerConfigOf(kApsUid)->filterLevel == 130.0f; }, 20s));
  EXPECT_NEAR(*hub.InclinometerConfigOf(kApsUid)->pitchOffset, 1.5f, 1e-5);
  EXPECT_NEAR(*hub.InclinometerConfigOf(kApsUid)->rollOffset, -0.5f, 1e-5);
  EXPECT_EQ(*hub.InclinometerConfigOf(kApsUid)->orientation, 1);
}

} // namespace
