/*
 * Turns the notifications of an attitude sensor on the hub into slope reports. ChangeInclinometer
 * attaches one observer for data and one for the online state; a data notification runs through
 * OnVendrakDataUpdate to CanOpenDataUpdate, which reads the angles and passes one of them to
 * NewSlope. The hub sensor pointer is an atomic shared by the owner's calls and the notifications.
 * Switching to another sensor, clearing and destruction all go through Detach.
 */
#include "dovrel/slope/APSSlopeSensor.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "pemvis/SlopeControlButton.h"

#include <cmath>

CAPSSlopeSensor::CAPSSlopeSensor(CAPSInclinometer* inclinometer, CString name, SlopeSensorAxis axis)
    : CSlopeSensor(name, axis), m_legacy(inclinometer)
{
  m_canSetSlope.store(false);
}

CAPSSlopeSensor::~CAPSSlopeSensor()
{
  // Without this a later notification would call into a destroyed object. The hub sensor must
  // still exist at this point.
  Detach();
}

CString CAPSSlopeSensor::Identifier() const
{
  return StaticIdentifier();
}

void CAPSSlopeSensor::ChangeName(CString name)
{
  SetName(name);
}

Observer1<CAPSSlopeSensor, int> CAPSSlopeSensor::DataObserver()
{
  return Observer1<CAPSSlopeSensor, int>(this, &CAPSSlopeSensor::OnVendrakDataUpdate);
}

Observer1<CAPSSlopeSensor, bool> CAPSSlopeSensor::StatusObserver()
{
  return Observer1<CAPSSlopeSensor, bool>(this, &CAPSSlopeSensor::OnVendrakStatusUpdate);
}

void CAPSSlopeSensor::Detach()
{
  vendrak::CAttitudeSensor* sensor = m_hubSensor.load();
  if (!sensor)
    return;
  // Both events are detached while the pointer is still set, so a notification running meanwhile
  // still finds its sensor.
  sensor->DataEvent().Detach(DataObserver());
  sensor->OnlineEvent().Detach(StatusObserver());
  m_hubSensor.store(nullptr);
}

void CAPSSlopeSensor::ChangeInclinometer(CAPSInclinometer* inclinometer)
{
  Detach();
  m_legacy.store(inclinometer);
}

void CAPSSlopeSensor::ChangeInclinometer(vendrak::CAttitudeSensor* sensor)
{
  if (m_hubSensor.load() != sensor)
    Detach();
  // Stored before attaching, so that a notification arriving at once finds a sensor to read.
  m_hubSensor.store(sensor);
  if (!sensor)
    return;
  sensor->DataEvent().Attach(DataObserver());
  bool online = sensor->IsOnline();
  OnVendrakStatusUpdate(online);
  sensor->OnlineEvent().Attach(StatusObserver());
}

void CAPSSlopeSensor::ClearInclinometer()
{
  Detach();
  m_legacy.store(nullptr);
}

void CAPSSlopeSensor::OnVendrakDataUpdate(int&)
{
  CanOpenDataUpdate();
}

void CAPSSlopeSensor::OnVendrakStatusUpdate(bool& online)
{
  CanOpenOnlineUpdate(online);
}

void CAPSSlopeSensor::CanOpenDataUpdate()
{
  vendrak::CAttitudeSensor* sensor = m_hubSensor.load();
  if (!sensor && !m_legacy.load())
    return;
  CSingleLock lock(&m_updateLock, TRUE);
  float pitch = 0, roll = 0;
  // An angle flagged valid that is no number or infinite is no reading: the last slope stays.
  const bool pitchValid = sensor && sensor->GetPitch(pitch) && std::isfinite(pitch);
  const bool rollValid = sensor && sensor->GetRoll(roll) && std::isfinite(roll);
  // With a pitch of 0.02 and a roll of 0.05 the main axis reports 0.02 and the cross axis -0.05.
  // With only the older handle both flags are false and nothing is reported.
  const SlopeSensorAxis axis = Axis();
  if (axis == SLOPE_AXIS_CROSS && rollValid)
    NewSlope(-static_cast<double>(roll));
  else if (axis == SLOPE_AXIS_MAIN && pitchValid)
    NewSlope(static_cast<double>(pitch));
}

void CAPSSlopeSensor::CanOpenOnlineUpdate(bool) {}

bool CAPSSlopeSensor::SetOffset(double)
{
  return true;
}

double CAPSSlopeSensor::GetOffset(bool)
{
  return 0.0;
}

CSensorButton* CAPSSlopeSensor::GetButton(CWnd* parent, UINT id, bool second)
{
  return GetSlopeButton(parent, id, second);
}

CSensorAdjustDlg* CAPSSlopeSensor::GetAdjustmentDlg(CImplement*, CWnd*, UINT)
{
  return nullptr;
}

void CAPSSlopeSensor::EndSensorAdjust() {}

bool CAPSSlopeSensor::PassiveSlopeUpdate()
{
  return true;
}

bool CAPSSlopeSensor::OpenComms()
{
  return true;
}
