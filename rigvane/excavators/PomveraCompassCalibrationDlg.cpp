#include "rigvane/excavators/PomveraCompassCalibrationDlg.h"

#include "dovrel/sensor/HeadingSensor.h"

PomveraCompassCalibrationDlg::PomveraCompassCalibrationDlg(CHeadingSensor* sensor, CWnd* parent)
    : CExcavatorProgressDlg(kTimerPeriodMs, parent), m_sensor(sensor)
{
}

void PomveraCompassCalibrationDlg::Started()
{
  if (m_sensor)
    m_sensor->StartCalibration();
}

void PomveraCompassCalibrationDlg::Stopped()
{
  if (m_sensor)
    m_sensor->StopCalibration();
}
