// CScreed: the named points in each sensor's frame, the three transformations that place them on
// the grid, the lookups that substitute assist points or points derived from the other side, and
// the antenna offsets exchanged with the machine file.
#include "dovrel/implement/Screed.h"

#include "pemrin/XMLMachineFile.h"

#include <utility>

namespace {

bool Set(double value)
{
  return value != GEO_UNSET;
}

XMLOffset3D Offset(const wchar_t* name, double above, double ahead, double right)
{
  XMLOffset3D offset;
  offset.Name = name;
  offset.Above = above;
  offset.Ahead = ahead;
  offset.Right = right;
  return offset;
}

} // namespace

// ---- Points ----------------------------------------------------------------------------------

void CScreed::SetPoint(const wchar_t* name, UINT id, double ahead, double right, double up, CGeo7PTrans* trans,
                       bool primary, bool listed)
{
  m_pois.Set(name, id, CGeoPoint(ahead, right, up), trans, primary, listed);
}

void CScreed::RemoveScreedPOIs()
{
  for (const wchar_t* name : {kLeftElevation, kRightElevation, kRightFromLeft, kLeftFromRight, kLeftAssist,
                              kRightAssist, kMidAssist, kLeftSonic, kRightSonic})
    m_pois.Remove(name);
}

void CScreed::SetSonicPOIs(double width)
{
  const auto& s = m_sonicOffsets;
  if (Set(s[0]) && Set(s[1]))
    SetPoint(kLeftSonic, kLeftSonicStringId, -s[0], -s[1], -m_leftAbove, &m_trans, false, true);
  if (Set(s[2]) && Set(s[3]))
    SetPoint(kRightSonic, kRightSonicStringId, m_leftAhead - m_rightAhead - s[2],
             m_rightRight - m_leftRight + width - s[3], -m_rightAbove, &m_trans, false, true);
}

void CScreed::SetTwoSensorPOIs()
{
  const double w = Width();
  const bool moved = Set(m_overrideFrontRear[0]) && Set(m_overrideFrontRear[1]);
  const double leftAhead = moved ? m_overrideFrontRear[0] - m_leftAhead : -m_leftAhead;
  const double rightAhead = moved ? m_overrideFrontRear[1] - m_rightAhead : -m_rightAhead;
  SetPoint(kLeft, kLeftStringId, -m_leftAhead, -m_leftRight, -m_leftAbove, &m_trans, false, true);
  SetPoint(kRight, kRightStringId, -m_rightAhead, -m_rightRight, -m_rightAbove, &m_rightTrans, false, true);
  SetPoint(kMiddle, kMiddleStringId, -m_leftAhead, w / 2 - m_leftRight, -m_leftAbove, &m_trans, true, true);
  SetPoint(kLeftElevation, 0, leftAhead, -m_leftRight, -m_leftAbove, &m_trans, false, false);
  SetPoint(kRightElevation, 0, rightAhead, -m_rightRight, -m_rightAbove, &m_rightTrans, false, false);
  SetPoint(kRightFromLeft, 0, -m_rightAhead, w - m_leftRight, -m_rightAbove, &m_trans, false, false);
  // The mirror of "Right from Left": the left edge one width left of the right edge, in the right
  // sensor's frame, at the left side's own ahead and height.
  SetPoint(kLeftFromRight, 0, -m_leftAhead, -w - m_rightRight, -m_leftAbove, &m_rightTrans, false, false);
  SetPoint(kLeftAssist, 0, -m_midAhead, -m_midRight, -m_midAbove, &m_midTrans, false, false);
  SetPoint(kRightAssist, 0, -m_midAhead, w - m_midRight, -m_midAbove, &m_midTrans, false, false);
  SetPoint(kMidAssist, 0, -m_midAhead, w / 2 - m_midRight, -m_midAbove, &m_midTrans, false, false);
}

void CScreed::SetMiddleOffsetPOIs()
{
  m_sensorAbove = m_midAbove;
  m_sensorAhead = m_midAhead;
  m_sensorRight = m_midRight;
  const double up = m_wearAdjustment - m_midAbove;
  for (auto [name, id] : {std::pair{kLeft, kLeftStringId}, {kMiddle, kMiddleStringId}, {kRight, kRightStringId}})
    SetPoint(name, id, -m_midAhead, -m_midRight, up, &m_trans, true, true);
}

void CScreed::SetBasePOIs()
{
  CImplement::SetupPOIs();
  if (m_leftSensorName != kLeftAndRight)
    return;
  CGeoPoint p;
  if (!m_pois.Get(kLeft, p, false))
    return;
  const double along = Set(m_overrideFrontRear[1]) ? m_overrideFrontRear[1] : 0.0;
  SetPoint(kLeftElevation, 0, p.Northing(), p.Easting(), p.Elevation(), &m_trans, false, false);
  SetPoint(kRightElevation, 0, p.Northing() - m_rightAhead + along, p.Easting() + Width() - m_rightRight,
           p.Elevation(), &m_trans, false, false);
}

void CScreed::SetupPOIs()
{
  RemoveScreedPOIs();
  SetSonicPOIs(Width());
  if (TwoSensorMode() && m_leftSensorName != kLeftAndRight)
    SetTwoSensorPOIs();
  else if (m_useMiddleOffsets)
    SetMiddleOffsetPOIs();
  else
    SetBasePOIs();
}

void CScreed::ChangeSensorOffset(double lA, double lH, double lR, double rA, double rH, double rR)
{
  m_leftAbove = lA, m_leftAhead = lH, m_leftRight = lR;
  m_rightAbove = rA, m_rightAhead = rH, m_rightRight = rR;
  SetupPOIs();
}

void CScreed::DualCalibrationComplete(double lA, double lH, double lR, double rA, double rH, double rR)
{
  ChangeSensorOffset(lA, lH, lR, rA, rH, rR);
}

void CScreed::GetDualCalibrationOffsets(double& lA, double& lH, double& lR, double& rA, double& rH, double& rR)
{
  lA = m_leftAbove, lH = m_leftAhead, lR = m_leftRight;
  rA = m_rightAbove, rH = m_rightAhead, rR = m_rightRight;
}

void CScreed::SetOverrideFrontRear(double leftPoint, double rightPoint, double leftEdge, double rightEdge)
{
  m_overrideFrontRear = {leftPoint, rightPoint, leftEdge, rightEdge};
  SetupPOIs();
}

void CScreed::SetSonicOffsets(double leftAhead, double leftRight, double rightAhead, double rightRight)
{
  m_sonicOffsets = {leftAhead, leftRight, rightAhead, rightRight};
  SetupPOIs();
}

bool CScreed::GetSonicOffsets(double& leftAhead, double& leftRight, double& rightAhead, double& rightRight)
{
  for (double value : m_sonicOffsets)
    if (!Set(value))
      return false;
  leftAhead = m_sonicOffsets[0], leftRight = m_sonicOffsets[1];
  rightAhead = m_sonicOffsets[2], rightRight = m_sonicOffsets[3];
  return true;
}

void CScreed::SetPositionSensorNames(CString left, CString right)
{
  m_leftSensorName = left;
  m_rightSensorName = right;
}

void CScreed::SetMiddlePositionSensorName(CString name)
{
  m_middleSensorName = name;
}

// ---- Lookups ---------------------------------------------------------------------------------

CString CScreed::AssistName(const CString& name) const
{
  if (name == kLeft)
    return kLeftAssist;
  if (name == kRight)
    return kRightAssist;
  if (name == kMiddle)
    return kMidAssist;
  return name;
}

bool CScreed::GetPrimaryPOI(CGeoPoint& point, bool transform)
{
  if (m_useAssist && transform)
    return m_pois.Get(AssistName(GetPrimaryPOIName()), point, true);
  return CImplement::GetPrimaryPOI(point, transform);
}

bool CScreed::GetPOI(CString name, CGeoPoint& point, bool transform)
{
  if (m_useAssist && transform)
    return m_pois.Get(AssistName(name), point, true);
  return CImplement::GetPOI(name, point, transform);
}

bool CScreed::GetPOIandID(CString name, UINT& id, CGeoPoint& point, bool transform)
{
  if (m_useAssist && transform)
    return m_pois.Get(AssistName(name), id, point, true);
  return CImplement::GetPOIandID(name, id, point, transform);
}

bool CScreed::MidEdge(CGeoPoint& point, bool transform)
{
  if (m_useAssist && transform)
    return m_pois.Get(kMidAssist, point, true);
  return CImplement::MidEdge(point, transform);
}

bool CScreed::LeftEdge(CGeoPoint& point, bool transform, bool fromOther)
{
  if (m_useAssist && transform)
    return m_pois.Get(kLeftAssist, point, true);
  if (fromOther)
    return LeftEdgeFromRight(point, transform);
  return CImplement::LeftEdge(point, transform, false);
}

bool CScreed::RightEdge(CGeoPoint& point, bool transform, bool fromOther)
{
  if (m_useAssist && transform)
    return m_pois.Get(kRightAssist, point, true);
  if (m_in2D && !m_singlePositionSensorControl)
    return RightEdgeFromLeft(point, transform);
  return CImplement::RightEdge(point, transform, fromOther);
}

bool CScreed::RightEdgeFromLeft(CGeoPoint& point, bool transform)
{
  if (m_singlePositionSensorControl && m_rightSidePrimary)
    return CImplement::RightEdge(point, transform, false);
  return CImplement::RightEdgeFromLeft(point, transform);
}

bool CScreed::LeftSonicEdge(CGeoPoint& point, bool transform)
{
  return m_pois.Get(kLeftSonic, point, transform);
}

bool CScreed::RightSonicEdge(CGeoPoint& point, bool transform)
{
  return m_pois.Get(kRightSonic, point, transform);
}

CString CScreed::ProcessPOIName(PointOfInterestType type, CString name)
{
  if (type != POI_TYPE_GUIDANCE && type != POI_TYPE_VIEW)
    return name;
  if (name == kRight)
    return kRightFromLeft;
  if (name == kLeft)
    return kLeftFromRight;
  return name;
}

CString CScreed::GetPOINames(std::vector<CString>& names)
{
  const CString primary = CImplement::GetPOINames(names);
  if (primary == kRightFromLeft)
    return kRight;
  if (primary == kLeftFromRight)
    return kLeft;
  return primary;
}

// ---- Transformations -------------------------------------------------------------------------

CGeo7PTrans* CScreed::LeftTrans()
{
  return &m_trans;
}

CGeo7PTrans* CScreed::MidTrans()
{
  return &m_midTrans;
}

CGeo7PTrans* CScreed::RightTrans()
{
  if (m_rightSidePrimary)
    return &m_rightTrans;
  if (m_singlePositionSensorControl || m_secondarySensorForHeading || m_in2D)
    return &m_trans;
  return &m_rightTrans;
}

CGeo7PTrans* CScreed::GetTransForPOI(CString name)
{
  return name == kRight ? &m_rightTrans : &m_trans;
}

void CScreed::SetSideTrans(CGeo7PTrans& trans, CGeoPoint& position, double mainSlope, double crossSlope)
{
  trans.Set(m_origin, -mainSlope, crossSlope, m_heading, position.Easting(), position.Northing(),
            position.Elevation(), 1.0, 0.0, 0.0);
}

void CScreed::UpdateTrans(CGeoPoint& position, CString name, double mainSlope, double secondSlope, bool flag,
                          double c, double d)
{
  m_machineMainSlope = mainSlope;
  m_secondSlope = secondSlope;
  double left = 0.0, cross = 0.0;
  GetMainSlope(left);
  double right = left;
  if (!GetMainSlopeRight(right))
    right = left;
  GetCrossSlope(cross);
  const bool isLeft = name == m_leftSensorName || name == m_leftSecondaryName;
  const bool isRight = name == m_rightSensorName || name == m_rightSecondaryName;
  if (m_rightSidePrimary) {
    if (isRight) {
      SetSideTrans(m_trans, position, right, cross);
      SetSideTrans(m_rightTrans, position, right, cross);
    }
  } else if (isLeft) {
    SetSideTrans(m_trans, position, left, cross);
  } else if (isRight) {
    SetSideTrans(m_rightTrans, position, right, cross);
  } else if (!m_middleSensorName.IsEmpty() && name == m_middleSensorName) {
    SetSideTrans(m_midTrans, position, left, cross);
  } else {
    CImplement::UpdateTrans(position, name, mainSlope, secondSlope, flag, c, d);
  }
}

// ---- Antenna offsets -------------------------------------------------------------------------

void CScreed::SetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  for (const XMLOffset3D& offset : offsets) {
    if (offset.Name == kLeft)
      m_leftAbove = offset.Above, m_leftAhead = offset.Ahead, m_leftRight = offset.Right;
    else if (offset.Name == kRight)
      m_rightAbove = offset.Above, m_rightAhead = offset.Ahead, m_rightRight = offset.Right;
    else if (offset.Name == kMiddle)
      m_midAbove = offset.Above, m_midAhead = offset.Ahead, m_midRight = offset.Right;
  }
}

void CScreed::GetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  const XMLOffset3D left = Offset(kLeft, m_leftAbove, m_leftAhead, m_leftRight);
  const XMLOffset3D right = Offset(kRight, m_rightAbove, m_rightAhead, m_rightRight);
  const XMLOffset3D middle = Offset(kMiddle, m_midAbove, m_midAhead, m_midRight);
  const bool twoNames = !m_leftSensorName.IsEmpty() && !m_rightSensorName.IsEmpty() &&
                        m_leftSensorName != m_rightSensorName;
  if (twoNames || m_leftSensorName == kLeftAndRight || m_secondarySensorForHeading) {
    offsets.push_back(left);
    offsets.push_back(right);
  } else if (m_useMiddleOffsets) {
    offsets.push_back(middle);
  } else {
    offsets.push_back(m_rightSidePrimary ? right : left);
  }
}
