// The box's slope and rotation sensors: offsets and gains go to the driver, values come from it.
#include "dovrel/kordel/KordelSensors.h"

#include "dovrel/kordel/Kordel.h"
#include "pemrin/XMLMachineFile.h"
#include "pemvis/SlopeControlButton.h"

CKordelSlopeSensor::CKordelSlopeSensor(CKordel* driver, CString name, SlopeSensorAxis axis)
    : CSlopeSensor(name, axis), m_driver(driver)
{
  SetControlInterface(driver);
}

CKordelSlopeSensor::CKordelSlopeSensor(CKordel* driver, CString name, SlopeSensorAxis axis, CXMLMachineFile& file)
    : CSlopeSensor(name, axis, file), m_driver(driver)
{
  SetControlInterface(driver);
}

CString CKordelSlopeSensor::StaticIdentifier() { return L"Kordel"; }

CString CKordelSlopeSensor::Identifier() const
{
  return m_imuEnhanced.load() ? CString(L"IMU Enhanced Kordel") : StaticIdentifier();
}

CommsState CKordelSlopeSensor::GetDriverCommsState() const
{
  return m_driver ? m_driver->ControlCommsState() : COMMS_DISCONNECTED;
}

CString CKordelSlopeSensor::AxisName(int axis)
{
  switch (axis) {
  case SLOPE_AXIS_MAIN: return L"MainSlope";
  case SLOPE_AXIS_CROSS: return L"CrossSlope";
  default: return L"NoAxis";
  }
}

CString CKordelSlopeSensor::MountPointName(int mount)
{
  switch (mount) {
  case SLOPE_MOUNT_BODY: return L"Body";
  case SLOPE_MOUNT_IMPLEMENT: return L"Implement";
  case SLOPE_MOUNT_BODY_SECONDARY: return L"Body Secondary";
  case SLOPE_MOUNT_IMPLEMENT_SECONDARY: return L"Implement Secondary";
  default: return L"Any";
  }
}

bool CKordelSlopeSensor::SetOffset(double radians)
{
  if (!m_driver)
    return false;
  if (m_axis.load() == SLOPE_AXIS_CROSS)
    return m_driver->SetCrossfallSensorOffset(radians);
  if (m_axis.load() == SLOPE_AXIS_MAIN)
    return m_mountPoint.load() == SLOPE_MOUNT_IMPLEMENT ? m_driver->SetBladeMainfallSensorOffset(radians)
                                                        : m_driver->SetMainfallSensorOffset(radians);
  return false;
}

double CKordelSlopeSensor::GetOffset(bool query)
{
  if (!m_driver || (query && !m_driver->CommsIsOpen()))
    return 0.0;
  if (m_axis.load() == SLOPE_AXIS_CROSS)
    return m_driver->CrossfallSensorOffset(query);
  if (m_axis.load() == SLOPE_AXIS_MAIN)
    return m_mountPoint.load() == SLOPE_MOUNT_IMPLEMENT ? m_driver->BladeMainfallSensorOffset(query)
                                                        : m_driver->MainfallSensorOffset(query);
  return 0.0;
}

void CKordelSlopeSensor::UpdateParametersFromXML(CXMLMachineFile& file)
{
  CSlopeSensor::UpdateParametersFromXML(file);
  XMLSlopeSensor record;
  record.Name = m_name;
  record.Axis = AxisName(m_axis.load());
  record.MountPoint = MountPointName(m_mountPoint.load());
  if (file.ExtractRecord(record, 0, nullptr))
    m_imuEnhanced.store(record.Type == L"IMU Enhanced Kordel");
}

CSensorButton* CKordelSlopeSensor::GetButton(CWnd* parent, UINT id, bool second)
{
  CSlopeControlButton* button = GetSlopeButton(parent, id, second);
  SetButtonParameters(button);
  return button;
}

bool CKordelSlopeSensor::InUse()
{
  if (m_axis.load() == SLOPE_AXIS_MAIN && m_mountPoint.load() == SLOPE_MOUNT_IMPLEMENT && !Simulating())
    return m_driver && m_driver->UsingIMUAugmentation();
  return true;
}

bool CKordelSlopeSensor::SetSlopeValveGain(unsigned short gain)
{
  if (!m_driver || !m_driver->CommsIsOpen())
    return false;
  m_gain.store(gain);
  return m_driver->SetSlopeValveGain(gain);
}

unsigned short CKordelSlopeSensor::SlopeValveGain()
{
  return (m_driver && m_driver->CommsIsOpen()) ? m_driver->SlopeValveGain() : 0;
}

void CKordelSlopeSensor::SetSlopeMode(bool)
{
  CSlopeSensor::SetSlopeMode(true);
  CSlopeControlButton *first = nullptr, *second = nullptr;
  {
    CSingleLock lock(&m_buttonLock, TRUE);
    first = m_firstButton;
    second = m_secondButton;
  }
  SetButtonParameters(first);
  SetButtonParameters(second);
}

void CKordelSlopeSensor::SetButtonParameters(CSlopeControlButton* button)
{
  if (!button)
    return;
  {
    CSingleLock lock(&m_buttonLock, TRUE);
    button->UpdateRazorivConnected(true);
    button->SetRazorivMode(m_imuEnhanced.load());
    button->SetIMUEnhancedMode(m_imuEnhanced.load());
  }
  CSlopeSensor::SetButtonParameters(button);
}

void CKordelSlopeSensor::SetIMUEnhanced(bool enhanced) { m_imuEnhanced.store(enhanced); }

void CKordelSlopeSensor::SetIMUStatus(bool augmentation, unsigned int status)
{
  CSingleLock lock(&m_buttonLock, TRUE);
  if (!m_firstButton)
    return;
  for (CSlopeControlButton* button : {m_firstButton, m_secondButton}) {
    if (!button)
      continue;
    button->SetIMUEnhancedMode(augmentation);
    if (!(status & 0x08)) {
      button->UpdateRazorivConnected(false);
      continue;
    }
    button->UpdateRazorivConnected(true);
    const unsigned state = (status >> 8) & 0xFF;
    button->UpdateRazorivInitialising(state == 1);
    button->UpdateRazorivReady(state > 1);
  }
}

CKordelRotationSensor::CKordelRotationSensor(CKordel* driver) : m_driver(driver) { SetControlInterface(driver); }

CKordelRotationSensor::CKordelRotationSensor(CKordel* driver, CXMLMachineFile& file)
    : CRotationSensor(file), m_driver(driver)
{
  SetControlInterface(driver);
}

bool CKordelRotationSensor::SetRotationSensorOffset(double radians)
{
  return m_driver && m_driver->CommsIsOpen() && m_driver->SetRotationSensorOffset(radians);
}

bool CKordelRotationSensor::GetRotationSensorOffset(double& radians)
{
  if (!m_driver)
    radians = 0.0;
  else
    radians = m_driver->RotationSensorOffset(m_driver->CommsIsOpen());
  return RotationValid();
}

bool CKordelRotationSensor::GetRotation(double& radians)
{
  radians = StoredRotation();
  if (InSimulatorMode())
    return true;
  return Controller() && m_driver && m_driver->ControlCommsState() == COMMS_CONNECTED && RotationValid();
}
