// The compass calibration run modally on the headless screen over a heading sensor that records
// its calibration: the calibration runs while the dialog is up, the bar of 60 steps fills one
// step per tick and the tick after the last ends with OK; Cancel (or any early close) ends it and
// the calibration stops in every case. The test sends the ticks; the dialog's own timer is set
// out of reach.
#include "rigvane/excavators/PomveraCompassCalibrationDlg.h"

#include "dovrel/sensor/HeadingSensor.h"
#include "pemrin/BitmapButton.h"
#include "rigvane/tests/dialogs/MachineDialogsTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

namespace compass_calibration_test {

using Dlg = PomveraCompassCalibrationDlg;
constexpr UINT kOutOfReach = 0x7FFFFFFF;

// A heading sensor that counts its calibration's starts and stops.
class RecordingCompass : public CHeadingSensor {
public:
  void StartCalibration() override
  {
    ++starts;
    CHeadingSensor::StartCalibration();
  }
  void StopCalibration() override
  {
    ++stops;
    CHeadingSensor::StopCalibration();
  }
  int starts = 0;
  int stops = 0;
};

class CompassCalibrationDlgTest : public dialogtest::DialogsFixture {
protected:
  static void Tick(Dlg& dlg, UINT_PTR id = Dlg::kTimer)
  {
    ::SendMessageW(dlg.m_hWnd, WM_TIMER, id, 0);
    dlgtest::Pump();
  }
  testsupport::ModalScript script{500, testsupport::ModalScript::Start::Dialog};
  RecordingCompass compass;
};

TEST_F(CompassCalibrationDlgTest, TheCalibrationRunsSixtyStepsAndEndsWithOk)
{
  Dlg dlg(&compass, nullptr);
  dlg.SetTimerPeriod(kOutOfReach);
  bool calibratingWhileUp = false;
  int upper = -1, atSixty = -1;
  bool upAtSixty = false;
  script.Run({[&] {
    calibratingWhileUp = compass.starts == 1 && compass.stops == 0;
    PBRANGE range{};
    ::SendMessageW(::GetDlgItem(dlg.m_hWnd, Dlg::kProgress), PBM_GETRANGE, FALSE,
                   reinterpret_cast<LPARAM>(&range));
    upper = range.iHigh;
    for (unsigned i = 0; i < Dlg::kSteps; ++i)
      Tick(dlg);
    atSixty = dlg.Progress().GetPos();
    upAtSixty = ::IsWindowVisible(dlg.m_hWnd) != FALSE;
    Tick(dlg);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_TRUE(calibratingWhileUp);
  EXPECT_EQ(upper, 60);
  EXPECT_EQ(atSixty, 60);
  EXPECT_TRUE(upAtSixty) << "61 ticks: the one that finds the bar full ends it";
  EXPECT_EQ(compass.starts, 1);
  EXPECT_EQ(compass.stops, 1);
}

TEST_F(CompassCalibrationDlgTest, AnEarlyCloseStillStopsTheCalibration)
{
  const struct {
    const char* how;
    int ticks;
    bool cancelButton;
  } cases[] = {{"Cancel at once", 0, true}, {"Cancel half way", 30, true}, {"closed by its owner", 5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    RecordingCompass sensor;
    Dlg dlg(&sensor, nullptr);
    dlg.SetTimerPeriod(kOutOfReach);
    script.Run({[&] {
      for (int i = 0; i < c.ticks; ++i)
        Tick(dlg);
      if (c.cancelButton)
        ClickWindow(dlg.CancelBitmapButton());
      else
        ::SendMessageW(dlg.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(sensor.starts, 1);
    EXPECT_EQ(sensor.stops, 1);
  }
}

TEST_F(CompassCalibrationDlgTest, WithoutASensorTheDialogStillPaces)
{
  Dlg dlg(nullptr, nullptr);
  dlg.SetTimerPeriod(kOutOfReach);
  script.Run({[&] {
    for (unsigned i = 0; i <= Dlg::kSteps; ++i)
      Tick(dlg);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
}

} // namespace compass_calibration_test
