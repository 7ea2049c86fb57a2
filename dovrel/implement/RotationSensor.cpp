#include "dovrel/implement/RotationSensor.h"

#include "dovrel/implement/RotationControlInterface.h"

namespace {
constexpr double kNoValue = 2e-308;
}

CRotationSensor::CRotationSensor(CXMLMachineFile&) {}

void CRotationSensor::NewRotation(double rotation)
{
  CSingleLock lock(&m_lock, TRUE);
  if (rotation != m_rotation)
    m_rotation = rotation;
}

bool CRotationSensor::GetRotation(double& rotation)
{
  CRotationControlInterface* controller = nullptr;
  {
    CSingleLock lock(&m_lock, TRUE);
    rotation = m_rotation - m_offset.load();
    controller = m_controller;
  }
  if (!m_simulatorMode.load() && (!controller || controller->ControlCommsState() != COMMS_CONNECTED))
    return false;
  return m_valid.load();
}

void CRotationSensor::SetControlInterface(CRotationControlInterface* controller)
{
  CSingleLock lock(&m_lock, TRUE);
  m_controller = controller;
}

CRotationControlInterface* CRotationSensor::Controller()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_controller;
}

void CRotationSensor::SetSimulatorMode(bool on)
{
  m_simulatorMode.store(on);
}

void CRotationSensor::BuildXML(CXMLMachineFile&) {}

bool CRotationSensor::SetRotationSensorOffset(double offset)
{
  m_offset.store(offset);
  return true;
}

bool CRotationSensor::GetRotationSensorOffset(double& offset)
{
  offset = m_offset.load();
  return m_valid.load();
}

void CRotationSensor::SetRotationValid(bool valid)
{
  m_valid.store(valid);
}

bool CRotationSensor::RotationValid()
{
  return m_valid.load();
}

CommsState CRotationSensor::GetCommsState()
{
  CRotationControlInterface* controller = Controller();
  return controller ? controller->ControlCommsState() : COMMS_DISCONNECTED;
}

CNoRotationSensor::CNoRotationSensor(CXMLMachineFile& file) : CRotationSensor(file) {}

void CNoRotationSensor::NewRotation(double) {}

bool CNoRotationSensor::GetRotation(double& rotation)
{
  rotation = kNoValue;
  return false;
}

void CNoRotationSensor::SetControlInterface(CRotationControlInterface*) {}

void CNoRotationSensor::BuildXML(CXMLMachineFile&) {}

bool CNoRotationSensor::OpenComms()
{
  return false;
}

bool CNoRotationSensor::CloseComms()
{
  return false;
}
