// PomveraCompassCalibrationDlg: the compass calibration: the heading sensor calibrates while the
// dialog is up, about 30 seconds (60 steps of 500 ms, and the tick that finds the bar full ends
// the dialog with OK); Cancel ends it early. The calibration stops when the window goes, however
// it ended. The sensor is the caller's and outlives the dialog.
#pragma once

#include "rigvane/excavators/ExcavatorProgressDlg.h"

class CHeadingSensor;

class PomveraCompassCalibrationDlg : public CExcavatorProgressDlg {
public:
  static constexpr UINT kTimerPeriodMs = 500;
  static constexpr unsigned int kSteps = 60;

  PomveraCompassCalibrationDlg(CHeadingSensor* sensor, CWnd* parent);

protected:
  unsigned int Steps() const override { return kSteps; }
  void Started() override;
  void Stopped() override;

private:
  CHeadingSensor* m_sensor;
};
