#include "dovrel/machine_controllers/Wirtgen2DSensor.h"

#include "pemvis/Navitronic2DElevationControlButton.h"

CWirtgen2DSensor::CWirtgen2DSensor(CString identifier, SensorMountPoint mount)
    : C2DStatusButtonSensor(identifier, mount)
{
}

CWirtgen2DSensor::CWirtgen2DSensor(CString identifier, SensorMountPoint mount, CXMLMachineFile&)
    : CWirtgen2DSensor(identifier, mount)
{
}

CString CWirtgen2DSensor::Identifier() const
{
  return StaticIdentifier();
}

void CWirtgen2DSensor::BuildXML(CXMLMachineFile&) {}

UINT CWirtgen2DSensor::StringID() const
{
  return IDS_WIRTGEN_2D_SENSOR;
}

CSensorButton* CWirtgen2DSensor::GetButton(CWnd* parent, UINT id)
{
  CSingleLock hold(&m_lock, TRUE);
  if (!m_buttonLocked.load())
    delete m_button;
  m_button = nullptr;
  C2DElevationControlButton* button = MakeButton(parent, id);
  m_button = button;
  m_buttonLocked.store(false);
  button->UpdateDisplayAuto(true);
  button->UpdateSet(m_elevationOffset.load());
  button->UpdateCommsStatus(m_connected.load());
  return button;
}

void CWirtgen2DSensor::NewElevation(double reading)
{
  SetConnected(true);
  C2DStatusButtonSensor::NewElevation(reading);
}

double CWirtgen2DSensor::GetElevation()
{
  CSingleLock hold(&m_lock, TRUE);
  return m_rawElevation.load();
}

bool CWirtgen2DSensor::SetElevationOffset(double offset, bool flag)
{
  WithButton([&](C2DElevationControlButton& b) { b.UpdateSet(offset); });
  return C2DStatusButtonSensor::SetElevationOffset(offset, flag);
}

C2DElevationControlButton* CWirtgen2DSensor::MakeButton(CWnd* parent, UINT id)
{
  return new CWirtgen2DElevationControlButton(parent, id);
}

void CWirtgen2DSensor::SetButtonThicknessMode(C2DElevationControlButton& button, ElevationMode reference,
                                              ThicknessAlgorithm)
{
  static_cast<CWirtgen2DElevationControlButton&>(button).SetThicknessMode(reference);
}

double CWirtgen2DSensor::OnGradeShownSet()
{
  return m_elevationOffset.load();
}

bool CWirtgen2DSensor::ThicknessShowsAuto()
{
  return true;
}
