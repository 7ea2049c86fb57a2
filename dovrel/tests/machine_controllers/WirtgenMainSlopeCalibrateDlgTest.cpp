// The main-slope calibration dialog on a headless screen: its texts, the readings less their
// offsets in degrees on each refresh tick, OK (a real click) taking the present readings as level
// for the sensors that have one, Cancel changing nothing, and a missing sensor left "Static".
#include "dovrel/machine_controllers/WirtgenMainSlopeCalibrateDlg.h"

#include "dovrel/sensor/CommsState.h"
#include "dovrel/sensor/SlopeControlInterface.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace wirtgen_slope_calibrate_test {

// Keeps an offset per sensor, as a machine controller does.
class OffsetKeeper : public CSlopeControlInterface {
public:
  // Reports a connected link although there is none, so the sensors attached to it belong to a
  // controller that is up.
  OffsetKeeper() { SetControlCommsState(COMMS_CONNECTED); }
  bool OpenComms() override { return true; }
  bool CloseComms() override { return true; }
  CString Identifier() const override { return L"Offsets"; }
  UINT StringID() const override { return 0; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override { return nullptr; }
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>&) override {}
  void SetSlopeOffset(CSlopeSensor* sensor, double offset) override { offsets[sensor] = offset; }
  // Asking for a sensor that has no offset gives 0.0 and also creates its entry, so the map can
  // fill up through reading alone.
  double GetSlopeOffset(CSlopeSensor* sensor, bool) override { return offsets[sensor]; }
  // Keyed by the sensor's address; the keeper does not own the sensors.
  std::map<CSlopeSensor*, double> offsets;
};

std::wstring ItemText(CWnd& dialog, UINT id)
{
  CString text;
  dialog.GetDlgItemText(id, text);
  return text.GetString();
}

// Clicks the middle of the button: a client rectangle starts at 0,0, so half of right and bottom
// is its centre. The function returns void because ASSERT_NE needs that.
void ClickButton(CWnd& dialog, UINT id)
{
  CWnd* button = dialog.GetDlgItem(id);
  ASSERT_NE(button, nullptr);
  RECT r;
  button->GetClientRect(&r);
  dlgtest::Click(button->GetSafeHwnd(), r.right / 2, r.bottom / 2);
}

class WirtgenMainSlopeCalibrateDlgTest : public dlgtest::DialogFixture {
protected:
  // Both sensors start attached and valid, and a test takes away what it wants to see missing.
  WirtgenMainSlopeCalibrateDlgTest()
  {
    for (CSlopeSensor* s : {&left_, &right_}) {
      s->SetControlInterface(&keeper_);
      s->SetSlopeValid(true);
    }
  }
  ~WirtgenMainSlopeCalibrateDlgTest() override
  {
    // The dialog was given pointers to the sensors, so it goes first; the sensors then let go of
    // the keeper.
    dialog_.reset();
    for (CSlopeSensor* s : {&left_, &right_})
      s->SetControlInterface(nullptr);
  }
  // The dialog belongs to the fixture. A second call destroys the first dialog, so a reference
  // from an earlier call must not be used afterwards.
  CWirtgenMainSlopeCalibrateDlg& Show(CSlopeSensor* left, CSlopeSensor* right)
  {
    dialog_ = std::make_unique<CWirtgenMainSlopeCalibrateDlg>(left, right, nullptr);
    EXPECT_TRUE(dialog_->Create());
    dialog_->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return *dialog_;
  }
  void Tick() { dialog_->SendMessage(WM_TIMER, CWirtgenMainSlopeCalibrateDlg::kTimer, 0); }

  dlgtest::KeptUnits units_;
  OffsetKeeper keeper_;
  CSlopeSensor left_{L"Wirtgen", SLOPE_AXIS_MAIN};
  CSlopeSensor right_{L"Wirtgen", SLOPE_AXIS_MAIN};
  std::unique_ptr<CWirtgenMainSlopeCalibrateDlg> dialog_;
};

TEST_F(WirtgenMainSlopeCalibrateDlgTest, ShowsItsTextsAndTheReadingsLessTheOffsetsInDegrees)
{
  CWirtgenMainSlopeCalibrateDlg& dialog = Show(&left_, &right_);
  EXPECT_EQ(ItemText(dialog, 16273), L"Set Left and Right Long Slope to Level and press 'OK' to calibrate");
  EXPECT_EQ(ItemText(dialog, 16236), L"Raw Values");
  EXPECT_EQ(ItemText(dialog, 16155), L"Left");
  EXPECT_EQ(ItemText(dialog, 16250), L"Right");
  EXPECT_EQ(ItemText(dialog, 16156), L"Static");
  EXPECT_EQ(ItemText(dialog, 16251), L"Static");
  CString title;
  dialog.GetWindowText(title);
  EXPECT_EQ(title, CString(L"Main Slope Calibration"));

  // The factor is one degree in radians. The left sensor has no offset, so its reading is shown as
  // it is.
  left_.NewSlope(0.0174532925199433 * 1.5); // 1.5 degrees
  right_.NewSlope(-0.0174532925199433 * 2.0);
  // The right one shows -2.00 less -2.25, which is 0.25 degrees.
  keeper_.offsets[&right_] = 0.0174532925199433 * -2.25;
  Tick();
  EXPECT_EQ(ItemText(dialog, 16156), L"1.50\u00b0");
  EXPECT_EQ(ItemText(dialog, 16251), L"0.25\u00b0");

  right_.SetSlopeValid(false);
  // The left reading changes in the same tick, so its new text proves that the refresh ran while
  // the right one was left alone.
  left_.NewSlope(0.0);
  Tick();
  EXPECT_EQ(ItemText(dialog, 16156), L"0.00\u00b0");
  EXPECT_EQ(ItemText(dialog, 16251), L"0.25\u00b0") << "an invalid reading leaves the last text";
}

TEST_F(WirtgenMainSlopeCalibrateDlgTest, NullRightSensorStaysStaticAndOkCalibratesTheLeftOnly)
{
  // The dialog is not given this sensor; the offset is set so that a change to it would be seen.
  keeper_.offsets[&right_] = 0.5;
  CWirtgenMainSlopeCalibrateDlg& dialog = Show(&left_, nullptr);
  left_.NewSlope(0.03);
  keeper_.offsets[&left_] = 0.01;
  Tick();
  EXPECT_EQ(ItemText(dialog, 16251), L"Static");
  EXPECT_NE(ItemText(dialog, 16156), L"Static");
  ClickButton(dialog, CWirtgenMainSlopeCalibrateDlg::kOk);
  dlgtest::Pump();
  // OK stores the reading less the old offset, negated: 0.03 less 0.01 becomes -0.02. The old
  // offset counts, so the result is not simply -0.03.
  EXPECT_DOUBLE_EQ(keeper_.offsets[&left_], -(0.03 - 0.01));
  EXPECT_EQ(keeper_.offsets[&right_], 0.5);
  EXPECT_EQ(dialog.Result(), IDOK);
}

TEST_F(WirtgenMainSlopeCalibrateDlgTest, OkSkipsAnInvalidSensorAndCancelChangesNothing)
{
  left_.NewSlope(0.02);
  right_.NewSlope(0.04);
  // The sensor keeps its 0.04 but is marked invalid, so OK has a number it could take and must
  // leave.
  right_.SetSlopeValid(false);
  CWirtgenMainSlopeCalibrateDlg& dialog = Show(&left_, &right_);
  ClickButton(dialog, CWirtgenMainSlopeCalibrateDlg::kCancel);
  dlgtest::Pump();
  // Both outcomes mean that nothing was stored: the map is empty, or showing the readings has
  // created entries of 0.0.
  EXPECT_TRUE(keeper_.offsets.empty() || (keeper_.offsets[&left_] == 0.0 && keeper_.offsets[&right_] == 0.0));
  EXPECT_EQ(dialog.Result(), IDCANCEL);

  // The first dialog is gone from here on; only the new reference may be used.
  CWirtgenMainSlopeCalibrateDlg& again = Show(&left_, &right_);
  dlgtest::Key(VK_RETURN); // Enter is OK
  dlgtest::Pump();
  // With an old offset of 0, the reading of 0.02 is stored as -0.02.
  EXPECT_DOUBLE_EQ(keeper_.offsets[&left_], -0.02);
  EXPECT_EQ(keeper_.offsets[&right_], 0.0) << "no valid reading";
  EXPECT_EQ(again.Result(), IDOK);
}

} // namespace wirtgen_slope_calibrate_test
