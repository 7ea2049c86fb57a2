#include "dovrel/elevation2d/Navitronic2DSensor.h"

#include "pemvis/Navitronic2DElevationControlButton.h"

CNavitronic2DSensor::CNavitronic2DSensor(CString identifier, SensorMountPoint mount)
    : C2DStatusButtonSensor(identifier, mount)
{
}

CNavitronic2DSensor::CNavitronic2DSensor(CString identifier, SensorMountPoint mount, CXMLMachineFile&)
    : CNavitronic2DSensor(identifier, mount)
{
}

CString CNavitronic2DSensor::Identifier() const
{
  return StaticIdentifier();
}

void CNavitronic2DSensor::BuildXML(CXMLMachineFile&) {}

UINT CNavitronic2DSensor::StringID() const
{
  return 16107;
}

void CNavitronic2DSensor::NewElevation(double reading)
{
  SetConnected(true);
  C2DStatusButtonSensor::NewElevation(reading);
}

double CNavitronic2DSensor::GetElevation()
{
  CSingleLock hold(&m_lock, TRUE);
  return m_rawElevation.load();
}

bool CNavitronic2DSensor::SetElevationOffset(double offset, bool flag)
{
  WithButton([&](C2DElevationControlButton& b) { b.UpdateSet(offset); });
  return C2DStatusButtonSensor::SetElevationOffset(offset, flag);
}

C2DElevationControlButton* CNavitronic2DSensor::MakeButton(CWnd* parent, UINT id)
{
  return new CNavitronic2DElevationControlButton(parent, id);
}

void CNavitronic2DSensor::SetButtonThicknessMode(C2DElevationControlButton& button, ElevationMode reference,
                                                 ThicknessAlgorithm algorithm)
{
  static_cast<CNavitronic2DElevationControlButton&>(button).SetThicknessMode(reference, algorithm);
}

double CNavitronic2DSensor::OnGradeShownSet()
{
  return m_elevationOffset.load();
}

bool CNavitronic2DSensor::ThicknessShowsAuto()
{
  return false;
}
