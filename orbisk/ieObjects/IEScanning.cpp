#include "orbisk/ieObjects/IEScanning.h"

#include "orbisk/ieObjects/IEOrientation.h"
#include "orbisk/ieObjects/IEOwnedPointer.h"
#include "orbisk/ieObjects/IETSRawData.h"

// ---- CIEScanningPoint ----

void CIEScanningPoint::SetDataName(ESPNameType type, const Text& name)
{
  if (type >= SP_NAME_0 && type <= SP_NAME_3)
    m_sDataNames[type] = name;
}

const CIEScanningPoint::Text& CIEScanningPoint::GetDataName(ESPNameType type) const
{
  return m_sDataNames[type >= SP_NAME_0 && type <= SP_NAME_3 ? type : SP_NAME_0];
}

// ---- CIEScanningSession ----

CIEScanningSession::~CIEScanningSession()
{
  delete m_pImageOrientation;
  delete m_pCameraCalibration;
  delete m_pResults;
  delete m_pSetting;
  IEDeleteAll(m_ScanningPoints);
}

void CIEScanningSession::AddControlPoint(const Text& name, double x, double y, double z)
{
  CIEStation station(2, CS_DEFAULT);
  station.SetName(name);
  station.x = x;
  station.y = y;
  station.z = z;
  m_ControlPoints.Add(station);
}

const CIEStation& CIEScanningSession::GetControlPointAt(int index) const
{
  return IEElementChecked(m_ControlPoints, index);
}

const CIEScanningPoint* CIEScanningSession::GetScanningPointAt(int index) const
{
  return IEElementInRange(m_ScanningPoints, index);
}
