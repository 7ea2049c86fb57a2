#include "orbisk/ieObjects/IEPolyLine.h"

#include "orbisk/ieObjects/IEDrawProperties.h"

// ---- CIEPolyLine ----

CIEPolyLine::CIEPolyLine(bool usesPoints) : m_bUsesPoints(usesPoints) {}

CIEPolyLine::~CIEPolyLine()
{
  delete m_pDrawProperties;
}

CIEObject* CIEPolyLine::clone() const
{
  auto* copy = new CIEPolyLine(m_bUsesPoints);
  copyCommonData(copy);
  if (m_bUsesPoints) {
    for (CIEDesignPoint* point : m_Points)
      copy->m_Points.Add(point);
  } else {
    CopyStationsInto(copy);
  }
  copy->SetName(m_sName);
  copy->SetCloseStatus(m_bClosed);
  return copy;
}

void CIEPolyLine::CopyStationsInto(CIEPolyLine* target) const
{
  for (const CIEStation& station : m_Stations)
    target->AddStation(station);
}

void CIEPolyLine::ShiftCoords(const CIEPosition3D& origin, double sx, double sy, double sz)
{
  for (CIEStation& station : m_Stations)
    station.ShiftCoords(origin, sx, sy, sz, 0.0);
}

void CIEPolyLine::SetDrawProperties(IIEDrawProperties* properties)
{
  IEReplaceDrawProperties(m_pDrawProperties, properties);
}

bool CIEPolyLine::ChangeStation(int index, CIEStation& station)
{
  if (index < 0 || index >= m_Stations.GetSize())
    return false;
  m_Stations[index] = station;
  return true;
}

bool CIEPolyLine::RemoveStation(int index)
{
  if (index < 0 || index >= m_Stations.GetSize())
    return false;
  m_Stations.RemoveAt(index);
  return true;
}

bool CIEPolyLine::RemovePoint(int index)
{
  if (index < 0 || index >= m_Points.GetSize())
    return false;
  m_Points.RemoveAt(index);
  return true;
}

// ---- CIEBreakline ----

CIEBreakline::CIEBreakline(const Text& surfaceName) : CIEPolyLine(false), m_sSurfaceName(surfaceName) {}

CIEObject* CIEBreakline::clone() const
{
  auto* copy = new CIEBreakline(m_sSurfaceName);
  copyCommonData(copy);
  CopyStationsInto(copy);
  copy->SetName(GetName());
  return copy;
}
