// The generic inclinometer calibration dialog bound to an inclinometer of the test hub, on a
// headless screen with clicks and keys: the orientation and filter lists by type, the offsets
// zeroed on the hub when the configuration is read (and left alone when it cannot be), "Set"
// pitch from a true angle, an offline sensor, Cancel's question and an unknown orientation.
#include "dovrel/dialogs/InclinometerCalibrationDlg.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/vendrak/HubInclinometerRig.h"
#include "pemrin/BitmapButton.h"
#include "testsupport/NoNumbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Ids = inclinometerdlg::CalibrationControls;

using VendrakIncItem = vendraktest::ComboItem;

std::vector<VendrakIncItem> VendrakIncItems(HWND combo)
{
  return vendraktest::ComboItems(combo);
}

// The result is the selected item's data value, not its position: with the third filter selected,
// it gives 130 rather than 2.
DWORD_PTR VendrakIncSelected(HWND combo)
{
  return vendraktest::ComboSelected(combo).data;
}

// Each test starts a rig, opens a dialog on the rig's sensor and drives it with clicks, keys and
// explicit Tick calls. The dialog is a local of the test body, so it is gone before TearDown
// releases the factory.
class VendrakInclinometerCalibration : public dialogtest::DialogsFixture {
protected:
  void TearDown() override
  {
    // Members are destroyed only after TearDown has returned, so without this reset the factory
    // would still be alive while the base class tears down.
    rig.factory.reset();
    DialogsFixture::TearDown();
  }
  // Replaces the text of an edit field by keyboard, as a user would. Backspace deletes a selection
  // or what stands left of the caret, so this clears at most 12 characters; surplus presses on an
  // empty field do nothing.
  static void Retype(HWND edit, const wchar_t* text)
  {
    ClickWindow(edit);
    for (int i = 0; i < 12; ++i)
      dlgtest::Key(VK_BACK);
    Type(text);
  }
  // Picks a list item by zero-based position, not by its data value. CB_SETCURSEL sends the parent
  // no notification, so the WM_COMMAND has to be sent by hand or the dialog would never learn of
  // the choice.
  void Choose(CWnd& dlg, UINT comboId, int index)
  {
    HWND combo = Item(dlg, comboId);
    ::SendMessageW(combo, CB_SETCURSEL, index, 0);
    ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
    dlgtest::Pump();
  }

  vendraktest::HubInclinometerRig rig;
};

TEST_F(VendrakInclinometerCalibration, Acs80ListsItsOrientationCodesAndReadingZeroesTheHubsOffsets)
{
  // The offsets start nonzero, so finding zero on the hub later proves that opening the dialog
  // wrote them.
  rig.Start({"acs80", 1.5f, -0.5f, 0});
  CVendrakInclinometerCalibrationDlg dlg(*rig.sensor, L"Bucket", nullptr, 0);
  Open(dlg);
  // List order differs from code order: the first item carries code 1, while code 0 sits third.
  // Text and code must therefore be checked as pairs.
  const std::vector<VendrakIncItem> expected{{L"Label up, arrow forward", 1},
                                             {L"Label up, arrow left", 3},
                                             {L"Label up, arrow right", 0},
                                             {L"Label up, arrow backward", 2}};
  EXPECT_EQ(VendrakIncItems(Item(dlg, Ids::kOrientation)), expected);
  EXPECT_EQ(VendrakIncSelected(Item(dlg, Ids::kOrientation)), 0u);
  const std::vector<VendrakIncItem> filters{
      {L"0 (Off)", 0}, {L"1 (Light)", 50}, {L"2", 130}, {L"3", 190}, {L"4 (Heavy)", 250}};
  EXPECT_EQ(VendrakIncItems(Item(dlg, Ids::kFilter)), filters);
  EXPECT_EQ(VendrakIncSelected(Item(dlg, Ids::kFilter)), 130u);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Sensor Calibration (Node 5, ID 2)");
  EXPECT_EQ(Text(Item(dlg, Ids::kSerial)), L"012-34567");
  EXPECT_EQ(Text(Item(dlg, Ids::kName)), L"Bucket");
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, Ids::kCheck)));
  // The write reaches the hub with a delay, hence the wait. An offset that is absent does not
  // compare equal to 0.0f, so only a real zero ends it.
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.OnHub().pitchOffset == 0.0f; }, 20s));
  EXPECT_EQ(rig.OnHub().rollOffset, 0.0f);
  Close(dlg);
}

TEST_F(VendrakInclinometerCalibration, TwoWayTypesAndOtherTypesHaveTheirOwnLists)
{
  struct Case {
    const char* type;
    std::size_t count;
    VendrakIncItem first;
  };
  const Case cases[] = {{"acs360", 2, {L"Label front / arrow right", 0}},
                        {"kelvrun", 2, {L"Label front / arrow right", 0}},
                        {"do1", 12, {L"Label up / arrow forward", 12}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Each type gets its own rig, since TearDown looks after the fixture's rig only; that is why
    // the factory is also reset at the end of each pass.
    vendraktest::HubInclinometerRig own;
    own.Start({c.type, 0.0f, 0.0f, 1});
    CVendrakInclinometerCalibrationDlg dlg(*own.sensor, L"Bucket", nullptr, 0);
    Open(dlg);
    const auto items = VendrakIncItems(Item(dlg, Ids::kOrientation));
    // A wrong count must stop the test here, because indexing an empty list on the next line would
    // be undefined.
    ASSERT_EQ(items.size(), c.count);
    EXPECT_EQ(items[0], c.first);
    // An orientation code that no item carries selects the first item.
    if (c.count == 12) {
      EXPECT_EQ(VendrakIncSelected(Item(dlg, Ids::kOrientation)), 12u);
    }
    Close(dlg);
    own.factory.reset();
  }
}

// A sensor without a hub to answer: reading its configuration fails and its offsets stay.
TEST(VendrakInclinometerCalibrationAlone, AFailedRefreshLeavesTheOffsets)
{
  vendrak::sensor::CInclinometerSensor sensor(nullptr,
                                              vendrak::SensorInfo(3, true, vendrak::kCapAttitude, "tilt", "acs80", true));
  // Both values are exact in binary floating point, so the equality checks below need no
  // tolerance.
  sensor.SetPitchOffset(1.25f, false);
  sensor.SetRollOffset(-0.75f, false);
  CVendrakInclinometerCalibrationDlg dlg(sensor, L"Bucket", nullptr, 0);
  CInclinometerCalibrationDlg::Config config;
  // The dialog is never opened; the configuration is read directly. On failure the output argument
  // must also stay at its defaults.
  EXPECT_FALSE(dlg.GetSensorConfig(config));
  EXPECT_EQ(sensor.GetPitchOffset(), 1.25f);
  EXPECT_EQ(sensor.GetRollOffset(), -0.75f);
  EXPECT_EQ(config, CInclinometerCalibrationDlg::Config{});
}

TEST_F(VendrakInclinometerCalibration, SetPitchTurnsTheTrueAngleIntoTheOffset)
{
  rig.Start({"acs80", 0.0f, 0.0f, 0});
  CVendrakInclinometerCalibrationDlg dlg(*rig.sensor, L"Bucket", nullptr, 0);
  Open(dlg);
  rig.Attitude(0.010f, 0.0f);
  // The new attitude shows in the dialog only after a Tick.
  dlg.Tick();
  EXPECT_NEAR(dlg.ShownPitch(), 0.010, 1e-6);
  ClickWindow(dlg.SetPitchButton()->m_hWnd);
  EXPECT_TRUE(dlg.SettingPitch());
  // The offset is the true angle minus the reading: 0 - 0.010 = -0.010.
  Retype(Item(dlg, Ids::kPitch), L"0");
  EXPECT_NEAR(dlg.ShownPitchOffset(), -0.010, 1e-6);
  ClickWindow(dlg.OkButton());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
  EXPECT_NEAR(dlg.InclinometerConfig().pitchOffset, -0.010, 1e-6);
  // The sensor itself keeps no offset.
  EXPECT_EQ(rig.OnHub().pitchOffset.value_or(-1.0f), 0.0f);
}

// A reading that is no number or infinite (a damaged frame flagged valid) measures nothing: a true
// angle typed against it leaves the offsets as they were, so OK keeps no such offset.
TEST_F(VendrakInclinometerCalibration, ATrueAngleAgainstAReadingThatIsNoNumberMakesNoOffset)
{
  rig.Start({"acs80", 0.0f, 0.0f, 0});
  CVendrakInclinometerCalibrationDlg dlg(*rig.sensor, L"Bucket", nullptr, 0);
  Open(dlg);
  dlg.Tick();
  for (const float angle : testsupport::kNoNumbers<float>) {
    SCOPED_TRACE(angle);
    rig.Attitude(angle, angle);
    dlg.Tick();
    for (bool pitch : {true, false}) {
      VU21BitmapButton* set = pitch ? dlg.SetPitchButton() : dlg.SetRollButton();
      ClickWindow(set->m_hWnd);
      ASSERT_TRUE(pitch ? dlg.SettingPitch() : dlg.SettingRoll());
      Retype(Item(dlg, pitch ? Ids::kPitch : Ids::kRoll), L"1");
      // Plain arithmetic would give 1 - NaN = NaN or 1 - infinity = -infinity, and neither equals
      // 0.0.
      EXPECT_EQ(pitch ? dlg.ShownPitchOffset() : dlg.ShownRollOffset(), 0.0) << pitch;
      // The second click leaves the setting mode, so that the next round's first click turns it on
      // again.
      ClickWindow(set->m_hWnd);
    }
  }
  ClickWindow(dlg.OkButton());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
  EXPECT_EQ(dlg.InclinometerConfig().pitchOffset, 0.0);
  EXPECT_EQ(dlg.InclinometerConfig().rollOffset, 0.0);
}

TEST_F(VendrakInclinometerCalibration, AnOfflineSensorDisablesTheControlsAndHidesOk)
{
  rig.Start({"acs80", 0.0f, 0.0f, 0});
  CVendrakInclinometerCalibrationDlg dlg(*rig.sensor, L"Bucket", nullptr, 0);
  Open(dlg);
  EXPECT_TRUE(dlg.ControlsEnabled());
  // Same sensor, now reported offline. The change passes from the hub through the refreshed list
  // to the sensor object, and the dialog picks it up at the next Tick.
  rig.hub.SetSensor(vendrak::SensorInfo(rig.kUid, true, vendrak::kCapAttitude, "tilt", "acs80", false, 5));
  rig.factory->ForceRefreshSensorList();
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !rig.sensor->IsOnline(); }, 20s));
  dlg.Tick();
  EXPECT_FALSE(dlg.ControlsEnabled());
  EXPECT_FALSE(Visible(dlg.OkButton()));
  EXPECT_FALSE(::IsWindowEnabled(Item(dlg, Ids::kPitchOffset)));
  rig.hub.SetSensor(vendrak::SensorInfo(rig.kUid, true, vendrak::kCapAttitude, "tilt", "acs80", true, 5));
  rig.factory->ForceRefreshSensorList();
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.sensor->IsOnline(); }, 20s));
  dlg.Tick();
  EXPECT_TRUE(dlg.ControlsEnabled());
  EXPECT_TRUE(Visible(dlg.OkButton()));
  Close(dlg);
}

TEST_F(VendrakInclinometerCalibration, CancelAfterAFilterChangeAsksAndNoWritesTheOpeningBack)
{
  rig.Start({"acs80", 0.0f, 0.0f, 0});
  CVendrakInclinometerCalibrationDlg dlg(*rig.sensor, L"Bucket", nullptr, 0);
  Open(dlg);
  // Position 4 is the item with data 250. The level reaches the hub at once, without OK, so Cancel
  // has something to undo.
  Choose(dlg, Ids::kFilter, 4);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.OnHub().filterLevel == 250.0f; }, 20s));
  // The reply must be set before the click, because the question is raised and answered while the
  // click is handled.
  answer = IDNO;
  ClickWindow(dlg.CancelButton());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Save changes ?");
  // 130 is the level the dialog opened with, and the dialog's own configuration must return to it
  // as well.
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.OnHub().filterLevel == 130.0f; }, 20s));
  EXPECT_EQ(dlg.InclinometerConfig().filterLevel, 130.0);
}

TEST_F(VendrakInclinometerCalibration, CancelWithoutAChangeAsksNothing)
{
  rig.Start({"acs80", 0.0f, 0.0f, 0});
  CVendrakInclinometerCalibrationDlg dlg(*rig.sensor, L"Bucket", nullptr, 0);
  Open(dlg);
  ClickWindow(dlg.CancelButton());
  // Filling the lists and selecting their items on opening must not count as a change.
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
}

} // namespace
