#include "orbisk/ieObjects/IEPoints.h"

// ---- CIEDesignPoint ----

CIEDesignPoint::~CIEDesignPoint()
{
  delete m_pDrawProperties;
}

CIEObject* CIEDesignPoint::clone() const
{
  auto* copy = new CIEDesignPoint;
  copyCommonData(copy);
  return copy;
}

void CIEDesignPoint::ShiftCoords(const CIEPosition3D& origin, double sx, double sy, double sz)
{
  m_Station.ShiftCoords(origin, sx, sy, sz, 0.0);
}

void CIEDesignPoint::copyCommonData(CIEObject* target) const
{
  CIEObject::copyCommonData(target);
  if (auto* point = dynamic_cast<CIEDesignPoint*>(target); point && point != this)
    point->SetStation(m_Station);
}

void CIEDesignPoint::SetDrawProperties(IIEDrawProperties* properties)
{
  IEReplaceDrawProperties(m_pDrawProperties, properties);
}

void CIEDesignPoint::SetStation(const CIEStation& station)
{
  IECoords::AssignKeepingName(m_Station, station);
}

void CIEDesignPoint::SetCoords(double x, double y, double z, double geoidHeight)
{
  m_Station.x = x;
  m_Station.y = y;
  m_Station.z = z;
  m_Station.SetGeoidHeight(geoidHeight);
}

// ---- CIEPTLPoint ----

CIEPTLPoint::CIEPTLPoint(const Text& firstIDs, const Text& secondIDs, ECOORD_TYPE type)
    : m_sFirstIDs(firstIDs), m_sSecondIDs(secondIDs), m_eCoordType(type)
{
}

CIEObject* CIEPTLPoint::clone() const
{
  auto* copy = new CIEPTLPoint(m_sFirstIDs, m_sSecondIDs, m_eCoordType);
  copyCommonData(copy);
  return copy;
}

void CIEPTLPoint::SetPTLParams(const Text& firstIDs, const Text& secondIDs, ECOORD_TYPE type)
{
  m_sFirstIDs = firstIDs;
  m_sSecondIDs = secondIDs;
  m_eCoordType = type;
}

// ---- CIESheetPoint ----

CIESheetPoint::~CIESheetPoint()
{
  for (CIEOffsetStation* station : m_Stations)
    delete station;
  delete m_pDrawProperties;
}

CIEObject* CIESheetPoint::clone() const
{
  auto* copy = new CIESheetPoint;
  CIEObject::copyCommonData(copy);
  for (const CIEOffsetStation* station : m_Stations) {
    auto* stationCopy = new CIEOffsetStation(2, CS_DEFAULT);
    *stationCopy = *station;
    copy->AddStation(stationCopy);
  }
  copy->SetName(m_sName);
  return copy;
}

void CIESheetPoint::ShiftCoords(const CIEPosition3D& origin, double sx, double sy, double sz)
{
  for (CIEOffsetStation* station : m_Stations)
    station->ShiftCoords(origin, sx, sy, sz, 0.0);
}

void CIESheetPoint::SetDrawProperties(IIEDrawProperties* properties)
{
  IEReplaceDrawProperties(m_pDrawProperties, properties);
}

void CIESheetPoint::AddStation(CIEOffsetStation* station)
{
  if (station)
    m_Stations.Add(station);
}

const CIEOffsetStation* CIESheetPoint::GetStation(int index) const
{
  return IsStation(index) ? m_Stations[index] : nullptr;
}

bool CIESheetPoint::ChangeStation(int index, const CIEOffsetStation* station)
{
  if (!IsStation(index) || !station)
    return false;
  *m_Stations[index] = *station;
  return true;
}

bool CIESheetPoint::RemoveStation(int index)
{
  if (!IsStation(index))
    return false;
  delete m_Stations[index];
  m_Stations.RemoveAt(index);
  return true;
}
