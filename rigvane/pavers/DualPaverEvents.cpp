// The dual paver's comms, its right-side position event on the machine's event thread, the
// sensor-button combinations (control modes), the mode change and the sensor-position check.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/totalstation/KorvelmMC.h"

bool CDualPaver::OpenComms() { return CMachine::OpenComms(); }

bool CDualPaver::CloseComms() { return CMachine::CloseComms(); }

void CDualPaver::EventOccurred(HANDLE event)
{
  if (event != m_rightPositionEvent)
    return;
}

void CDualPaver::EventTimeout() { CMachine::EventTimeout(); }

void CDualPaver::EventFailedConditions() { CMachine::EventFailedConditions(); }

void CDualPaver::ComboIDChange(unsigned combination) { CMachine::ComboIDChange(combination); }

void CDualPaver::PopulateSensorButtonList() { CMachine::PopulateSensorButtonList(); }

void CDualPaver::Send3DStatusToSlopeButton() { CMachine::Send3DStatusToSlopeButton(); }

void CDualPaver::SetElevationSurface(CGeoSurface* surface, bool extend) { CMachine::SetElevationSurface(surface, extend); }

void CDualPaver::SetSteeringSurface(CGeoRoad* road, bool extend) { CMachine::SetSteeringSurface(road, extend); }

bool CDualPaver::GetTopoPoints(std::vector<CGeoPoint>& points) { return CMachine::GetTopoPoints(points); }

void CDualPaver::EndSlopeAdjustDlg() { CMachine::EndSlopeAdjustDlg(); }

CPositionSensor* CDualPaver::PrimarySensor() { return CMachine::PrimarySensor(); }

bool CDualPaver::CheckSensorPosition() { return false; }
double CDualPaver::GetSensorDistance() { return m_sensorDistance; }
double CDualPaver::GetSensorOffset() { return m_sensorOffset; }
double CDualPaver::GetSensorDistortion() { return m_sensorDistortion; }

void CDualPaver::SetElevation0WhenVelocity0(bool on)
{
  if (m_screed)
    m_screed->m_bElev0Vel0 = on;
}

bool CDualPaver::Elevation0WhenVelocity0() { return m_screed && m_screed->m_bElev0Vel0; }

void CDualPaver::ResetSecondaryLeftLPS()
{
  if (m_rightTS) {
    m_rightTS->CloseComms();
    m_rightTS->OpenComms(true);
  }
}

void CDualPaver::ResetSecondaryRightLPS()
{
  if (m_rightStandbyTS) {
    m_rightStandbyTS->CloseComms();
    m_rightStandbyTS->OpenComms(true);
  }
}
