/*
 * Implements a circular arc by passing position work to its center station and keeping radius and
 * angles in an array indexed by EADataType.
 */
#include "orbisk/ieObjects/IEArc.h"

#include "orbisk/ieObjects/IEDrawProperties.h"
#include "orbisk/ieObjects/IEFixedValues.h"

CIEArc::~CIEArc()
{
  delete m_pDrawProperties;
}

// The caller owns the new object. Values are copied kind by kind, so a kind added to the enum must
// join this list or copies lose it.
CIEObject* CIEArc::clone() const
{
  auto* copy = new CIEArc;
  copyCommonData(copy);
  copy->SetStation(m_Center);
  for (auto type : {ARC_RADIUS, ARC_START_ANGLE, ARC_END_ANGLE})
    copy->SetData(type, GetData(type));
  return copy;
}

void CIEArc::ShiftCoords(const CIEPosition3D& origin, double sx, double sy, double sz)
{
  m_Center.ShiftCoords(origin, sx, sy, sz, 0.0);
}

void CIEArc::SetDrawProperties(IIEDrawProperties* properties)
{
  IEReplaceDrawProperties(m_pDrawProperties, properties);
}

void CIEArc::SetCenter(double x, double y, double z, double geoidHeight)
{
  m_Center.SetPosition(x, y, z, geoidHeight);
}

void CIEArc::SetData(EADataType type, double value)
{
  IEFixedValues::Set(m_Data, type, value);
}

double CIEArc::GetData(EADataType type) const
{
  return IEFixedValues::Get(m_Data, type);
}
