/*
 * Computes edge wear for a dozer blade and, for the six-way blade, derives the pose from two
 * measured corners. For the latter SetLeftRightEdge has to come first, as it stores the corners
 * and the middle; CalcHeading then takes heading and raw cross slope from them, and UpdateTrans
 * builds the frame from all of these.
 */
#include "dovrel/implement/DozerBlade.h"

#include "dovrel/slope/SlopeSensor.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

CDozerBlade::CDozerBlade(CString name, CXMLMachineFile& file) : CRotatingBlade(name, file)
{
  m_bitmapId = 15014;
}

CDozerBlade::~CDozerBlade() = default;

double CDozerBlade::ApplySlopeWearAdjustment(double slope)
{
  return slope - BladeSlopeWear();
}

// Does nothing here; CDozer6WayBlade overrides it to take measured corners.
void CDozerBlade::SetLeftRightEdge(CGeoPoint&, CGeoPoint&) {}

void CDozerBlade::SetBladeWear(double leftZ, double leftN, double rightZ, double rightN)
{
  m_leftWearZ = leftZ;
  m_leftWearN = -leftN;
  m_rightWearZ = rightZ;
  m_rightWearN = -rightN;
  // The registered points are laid out again so that they follow the new wear values.
  SetupPOIs();
}

double CDozerBlade::BladeSlopeWear()
{
  CGeoLine edge;
  Edge(edge, false);
  return edge.GeoidGrade();
}

double CDozerBlade::BladeWearLeftN()
{
  return m_leftWearN;
}

double CDozerBlade::BladeWearLeftZ()
{
  return m_leftWearZ;
}

double CDozerBlade::BladeWearRightN()
{
  return m_rightWearN;
}

double CDozerBlade::BladeWearRightZ()
{
  return m_rightWearZ;
}

// Takes the mean wear at the middle and adds the edge's run along N at distance x. An edge lying
// straight across has azimuth pi/2, whose cosine is 0, so only the mean remains.
double CDozerBlade::BladeWearAtPOIN(double x)
{
  CGeoLine edge;
  Edge(edge, false);
  return std::cos(edge.GridAzimuth()) * x + (m_leftWearN + m_rightWearN) * 0.5;
}

// The same line in height: with wear 0.02 left and 0.04 right, x = 0 gives 0.03, and the edge's
// grade adds tan(grade) * x away from the middle.
double CDozerBlade::BladeWearAtPOIZ(double x)
{
  CGeoLine edge;
  Edge(edge, false);
  return std::tan(edge.GeoidGrade()) * x + (m_leftWearZ + m_rightWearZ) * 0.5;
}

CDozer6WayBlade::CDozer6WayBlade(CString name, CXMLMachineFile& file) : CDozerBlade(name, file) {}

CDozer6WayBlade::~CDozer6WayBlade() = default;

void CDozer6WayBlade::SetLeftRightEdge(CGeoPoint& left, CGeoPoint& right)
{
  m_leftCorner = left;
  m_rightCorner = right;
  CGeoLine edge(left, right);
  m_width = edge.GridSlopeDistance();
  edge.GridHorzPoint(edge.GridHDistance() / 2, m_middle);
  // Spares registering the points for measuring noise: 3.000 to 3.0004 keeps them, 3.000 to 3.002
  // renews them. The first call compares with 0 and so registers any real width.
  if (std::fabs(m_width - m_previousWidth) >= kWidthChange)
    SetupPOIs();
  m_previousWidth = m_width;
}

void CDozer6WayBlade::CalcHeading(double heading)
{
  m_machineHeading = heading;
  CGeoLine edge(m_leftCorner, m_rightCorner);
  // The edge runs from left to right, a quarter turn clockwise of the facing direction: an edge
  // pointing east (pi/2) gives heading 0, north.
  m_heading = geo_normalised_bearing(edge.GridAzimuth() - std::numbers::pi / 2);
  m_rawCrossSlope = edge.GeoidGrade();
}

bool CDozer6WayBlade::GetCrossSlope(double& slope)
{
  // With slope and elevation both on automatic the design slope is reported instead of the
  // measured one; a locked sensor slope replaces it after conversion to the blade's heading.
  if (m_slopeAuto && m_elevationAuto) {
    double v = m_designCrossSlope;
    double locked = v;
    if (m_crossSensor->LockedSlope(locked, false))
      v = Perp2TrueSlope(locked, m_machineMainSlope, m_machineHeading - m_heading);
    slope = v;
    return true;
  }
  slope = m_rawCrossSlope;
  return m_rawCrossSlope != GEO_UNSET;
}

bool CDozer6WayBlade::GetRawCrossSlope(double& slope)
{
  slope = m_rawCrossSlope;
  return m_rawCrossSlope != GEO_UNSET;
}

bool CDozer6WayBlade::MidEdge(CGeoPoint& point, bool measured)
{
  if (!measured)
    return CImplement::MidEdge(point, false);
  point = m_middle;
  return true;
}

bool CDozer6WayBlade::LeftEdge(CGeoPoint& point, bool measured, bool)
{
  if (!measured)
    return CImplement::LeftEdge(point, false, false);
  point = m_leftCorner;
  return true;
}

bool CDozer6WayBlade::RightEdge(CGeoPoint& point, bool measured, bool)
{
  if (!measured)
    return CImplement::RightEdge(point, false, false);
  point = m_rightCorner;
  return true;
}

void CDozer6WayBlade::UpdateTrans(CGeoPoint&, CString, double mainSlope, double secondSlope, bool, double, double)
{
  // Stored before GetCrossSlope is called, because its conversion of a locked slope reads the
  // machine's main slope.
  m_machineMainSlope = mainSlope;
  m_secondSlope = secondSlope;
  double cross = 0.0, main = 0.0;
  GetCrossSlope(cross);
  GetMainSlope(main);
  // The unset marker must not enter the rotation, so a blade without a cross slope is treated as
  // level.
  if (cross == GEO_UNSET)
    cross = 0.0;
  m_trans.Set(m_origin, -main, cross, m_heading, m_middle.Easting(), m_middle.Northing(), m_middle.Elevation(), 1.0,
              0.0, 0.0);
}

// The points lie around the frame's origin, which UpdateTrans puts at the measured middle: a width
// of 4 gives -2 and 2.
void CDozer6WayBlade::SetupPOIs()
{
  const double w = Width();
  m_pois.Set(kLeft, kLeftStringId, CGeoPoint(0.0, -w / 2, 0.0), &m_trans, true, true);
  m_pois.Set(kMiddle, kMiddleStringId, CGeoPoint(0.0, 0.0, 0.0), &m_trans, false, true);
  m_pois.Set(kRight, kRightStringId, CGeoPoint(0.0, w / 2, 0.0), &m_trans, false, true);
}
