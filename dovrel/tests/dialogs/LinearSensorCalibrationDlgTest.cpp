// The linear sensor's calibration dialog on a headless screen: the live distance, the true
// distance entered in Set mode turned into a pending offset change, an empty offset refused at
// OK, the sensor going offline, and OK handing the offset and direction to the sensor.
#include "dovrel/dialogs/LinearSensorCalibrationDlg.h"
#include "DialogsTestSupport.h"
#include "dovrel/vendrak/DistanceSensor.h"
#include "pemrin/QuantityUnits.h"

#include <gtest/gtest.h>

using namespace dialogtest;

namespace {

// A hub distance sensor whose distance and online state the test sets.
class StubDistanceSensor : public vendrak::CDistanceSensor {
public:
  std::uint8_t GetNodeID() const override { return 3; }
  std::uint8_t GetSensorID() const override { return 7; }
  std::uint64_t GetCaps() const override { return 0; }
  const std::string& GetName() const override { return m_name; }
  bool IsOnline() override { return online; }
  void SetSensorInUse() override {}
  void Distance(double metres) { StoreDistance(metres); }

  bool online = true;

private:
  std::string m_name = "Linear";
};

class LinearCalibration : public DialogsFixture {
protected:
  using Dlg = CLinearSensorCalibrationDlg;
  void SetUp() override
  {
    DialogsFixture::SetUp();
    CQuantityUnits::Instance()->SetLength(length_Meters);
  }
  CLinearSensorCalibrationDlg& Make(bool applyOffset)
  {
    dlg_.emplace(&sensor, L"Boom", applyOffset, nullptr, 0);
    return *dlg_;
  }
  void TearDown() override
  {
    if (dlg_)
      Close(*dlg_);
    dlg_.reset();
    DialogsFixture::TearDown();
  }

  StubDistanceSensor sensor;
  std::optional<CLinearSensorCalibrationDlg> dlg_;
};

} // namespace

TEST_F(LinearCalibration, ATrueDistanceInSetModeBecomesAPendingOffsetChange)
{
  sensor.Distance(1.25);
  sensor.SetCalibration(0.1, false);
  CLinearSensorCalibrationDlg& dlg = Make(false);
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Sensor Calibration (Node 3, ID 7)");
  EXPECT_EQ(Text(Item(dlg, Dlg::kAttachedTo)), L"Boom");
  EXPECT_TRUE(ReadOnly(Item(dlg, Dlg::kDistance)));
  EXPECT_FALSE(Visible(dlg.SetButton())); // shown from the first tick on
  dlg.Tick();
  EXPECT_TRUE(Visible(dlg.SetButton()));
  EXPECT_NEAR(dlg.ShownDistance(), 1.25, 1e-12); // the offset is not applied
  EXPECT_NEAR(dlg.ShownOffset(), 0.1, 1e-12);

  ClickWindow(dlg.SetButton());
  EXPECT_TRUE(dlg.SetMode());
  EXPECT_FALSE(ReadOnly(Item(dlg, Dlg::kDistance)));
  EXPECT_TRUE(ReadOnly(Item(dlg, Dlg::kOffset)));
  ClickWindow(Item(dlg, Dlg::kDistance));
  Type(L"1.200");
  EXPECT_NEAR(dlg.Pending(), -0.05, 1e-9);
  EXPECT_NEAR(dlg.ShownOffset(), 0.05, 1e-9);
  sensor.Distance(1.3);
  dlg.Tick(); // in Set mode the typed distance stays
  EXPECT_NEAR(dlg.ShownDistance(), 1.2, 1e-9);
  // The entry counts against the reading when it is made (or reformatted): back to 1.250.
  sensor.Distance(1.25);

  ClickWindow(Item(dlg, Dlg::kInverted));
  ClickWindow(dlg.OkButton());
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
  // The operator's offset and direction reach the sensor; the configured offset stays, as the
  // dialog does not apply offsets.
  EXPECT_NEAR(sensor.CalibrationOffset(), 0.05, 1e-9);
  EXPECT_TRUE(sensor.DirectionInverted());
  EXPECT_NEAR(dlg.ConfiguredOffset(), 0.1, 1e-12);
}

TEST_F(LinearCalibration, WithOffsetsAppliedTheShownDistanceCarriesTheOffsetAndOkTakesIt)
{
  sensor.Distance(2.0);
  sensor.SetCalibration(-0.25, false);
  CLinearSensorCalibrationDlg& dlg = Make(true);
  Open(dlg);
  dlg.Tick();
  EXPECT_NEAR(dlg.ShownDistance(), 1.75, 1e-12);
  ClickWindow(dlg.SetButton());
  ClickWindow(Item(dlg, Dlg::kDistance));
  Type(L"1.5");
  EXPECT_NEAR(dlg.Pending(), -0.25, 1e-9);
  EXPECT_NEAR(dlg.ShownOffset(), -0.5, 1e-9);
  ClickWindow(dlg.OkButton());
  EXPECT_NEAR(dlg.ConfiguredOffset(), -0.5, 1e-9);
  EXPECT_EQ(dlg.Pending(), 0.0);
  EXPECT_NEAR(sensor.CalibrationOffset(), -0.5, 1e-9);
  EXPECT_FALSE(sensor.DirectionInverted());
}

TEST_F(LinearCalibration, AnEmptyOffsetIsRefusedAndTheDialogStaysOpen)
{
  sensor.Distance(1.0);
  CLinearSensorCalibrationDlg& dlg = Make(false);
  Open(dlg);
  dlg.Tick();
  ClickWindow(Item(dlg, Dlg::kOffset));
  ::SetWindowTextW(Item(dlg, Dlg::kOffset), L"");
  dlgtest::Pump();
  ClickWindow(dlg.OkButton());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Null value not allowed");
  EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
  EXPECT_EQ(sensor.CalibrationOffset(), 0.0);
}

TEST_F(LinearCalibration, AnOfflineSensorDisablesTheControlsAndStopsTheDistance)
{
  sensor.Distance(1.0);
  CLinearSensorCalibrationDlg& dlg = Make(false);
  Open(dlg);
  dlg.Tick();
  EXPECT_TRUE(dlg.ControlsEnabled());
  sensor.online = false;
  sensor.Distance(4.0);
  dlg.Tick();
  EXPECT_FALSE(dlg.ControlsEnabled());
  EXPECT_FALSE(Visible(dlg.OkButton()));
  EXPECT_FALSE(::IsWindowEnabled(Item(dlg, Dlg::kDistance)));
  EXPECT_NEAR(dlg.ShownDistance(), 1.0, 1e-12);
  sensor.online = true;
  dlg.Tick();
  EXPECT_TRUE(dlg.ControlsEnabled());
  EXPECT_TRUE(Visible(dlg.OkButton()));
  EXPECT_NEAR(dlg.ShownDistance(), 4.0, 1e-12);
}
