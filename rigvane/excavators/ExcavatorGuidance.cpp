// The excavator's points of interest, cut/fill and control data, its design surfaces and 2D
// slope reference, its slew limits and avoidance shapes.
#include "rigvane/excavators/Excavator.h"

#include "platform/mfc/Afx.h"
#include "tessam/GeoPointArray.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"

// ---- Points of interest, cut/fill, control data ----

PointOfInterestName CExcavator::GetPOINames(PointOfInterestType type, std::vector<PointOfInterestName>& list)
{
  // filled by the guidance work
  return CMachine::GetPOINames(type, list);
}

void CExcavator::SetLeftEdgeAsPrimary(PointOfInterestType type)
{
  // filled by the guidance work
  CMachine::SetLeftEdgeAsPrimary(type);
}

void CExcavator::SetMidEdgeAsPrimary(PointOfInterestType type)
{
  // filled by the guidance work
  CMachine::SetMidEdgeAsPrimary(type);
}

void CExcavator::SetRightEdgeAsPrimary(PointOfInterestType type)
{
  // filled by the guidance work
  CMachine::SetRightEdgeAsPrimary(type);
}

void CExcavator::SetElevControlOffsetFromMidPoint(double offset)
{
  // filled by the guidance work
  CMachine::SetElevControlOffsetFromMidPoint(offset);
}

bool CExcavator::CanMoveElevationControlPoint()
{
  // filled by the guidance work
  return CMachine::CanMoveElevationControlPoint();
}

double CExcavator::LeftCutFill()
{
  // filled by the guidance work
  return CMachine::LeftCutFill();
}

double CExcavator::RightCutFill()
{
  // filled by the guidance work
  return CMachine::RightCutFill();
}

bool CExcavator::GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool edgeFlag, bool grid)
{
  // filled by the guidance work
  return CMachine::GetAsBuiltShapes(shapes, points, edgeFlag, grid);
}

bool CExcavator::SlopeProfilesOnly()
{
  // filled by the guidance work
  return CMachine::SlopeProfilesOnly();
}

bool CExcavator::CalcControlData()
{
  // filled by the guidance work
  return CMachine::CalcControlData();
}

bool CExcavator::GetRawHobriskLaserHeight(double&)
{
  // filled by the guidance work
  return false;
}

// ---- Design surfaces and 2D slope reference ----

void CExcavator::SetElevationSurface(CGeoSurface* surface, bool extend)
{
  // filled by the guidance work
  CMachine::SetElevationSurface(surface, extend);
}

void CExcavator::SetSteeringSurface(CGeoRoad* road, bool extend)
{
  // filled by the guidance work
  CMachine::SetSteeringSurface(road, extend);
}

bool CExcavator::GetTransformedTIN(CGeoTIN&)
{
  // filled by the guidance work
  return false;
}

void CExcavator::GetSubSurface(CGeoTIN*)
{
  // filled by the guidance work
}

void CExcavator::ReferenceToBucket(CGeoRoad*)
{
  // filled by the guidance work
}

void CExcavator::Adjust2DSurfaceProfile(CGeoPoint, CGeoPoint, bool)
{
  // filled by the guidance work
}

// ---- Slew limits and avoidance shapes ----

bool CExcavator::CreateAvoidancePolygon(CGeoPolyLine& polygon, double distance)
{
  // filled by the guidance work
  return CMachine::CreateAvoidancePolygon(polygon, distance);
}

void CExcavator::CreateAvoidancePoints(CGeoPointArray& points)
{
  // filled by the guidance work
  CMachine::CreateAvoidancePoints(points);
}

void CExcavator::GetSlewData(int& i0, int& i1, int& i2, int& i3, int& i4, double& d0, double& d1, double& d2,
                             double& d3, double& d4)
{
  // filled by the guidance work
  i0 = m_slewInts[0];
  i1 = m_slewInts[1];
  i2 = m_slewInts[2];
  i3 = m_slewInts[3];
  i4 = m_slewInts[4];
  d0 = m_slewDoubles[0];
  d1 = m_slewDoubles[1];
  d2 = m_slewDoubles[2];
  d3 = m_slewDoubles[3];
  d4 = m_slewDoubles[4];
}

void CExcavator::CalcSlewLimits(double& limitA, double& limitB)
{
  // filled by the guidance work
  limitA = GEO_UNSET;
  limitB = GEO_UNSET;
}
