// The dozer's per-position steps on the event thread: the body attitude (from the design surface
// while the simulator runs), the body transform of a receiver on the body, the control step and
// the cut/fill.
#include "rigvane/dozers/BullDozer.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/DozerBlade.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/SensorMountPoint.h"
#include "morvath/StdTransform.h"
#include "project/SiteParameters.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/Ellipsoid.h"

#include <algorithm>
#include <cmath>

namespace {

// The simulated body sits this much steeper than the design below the body antenna, on both
// axes, so that a simulated body on the design is told apart from a level one (radians).
constexpr double kSimulatedBodyTilt = 0.05;
// The latitude convergence of the body antenna's geodetic position.
constexpr double kBodyAPCTolerance = 5e-11;

bool AllSet(const geo_vector& v) { return v.x != GEO_UNSET && v.y != GEO_UNSET && v.z != GEO_UNSET; }

} // namespace

// The body's slope angles (main m, cross c) as the rotations of its transform: c' = asin(sin c cos m),
// m' = asin(sin m / cos c') with the quotient clamped to [-1, 1].
void CBullDozer::BodyRotationsFromSlopes(double main, double cross, double& mainRotation, double& crossRotation)
{
  crossRotation = std::asin(std::sin(cross) * std::cos(main));
  const double q = std::clamp(std::sin(main) / std::cos(crossRotation), -1.0, 1.0);
  mainRotation = std::asin(q);
}

void CBullDozer::CalcMainCrossSlope(CGeoPoint& point)
{
  CMachine::CalcMainCrossSlope(point);
  if (!SimulatorActive() || !m_blade || !m_positionSensor)
    return;

  CGeoSurfaceIterator& surface = m_positionSensor->ElevationIterator();
  double bearing = GEO_UNSET;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    bearing = m_heading;
  }
  if (bearing == GEO_UNSET)
    return;

  if (ReceiverOnBody()) {
    // The design below the body antenna (the right edge moved by the sensor offsets) gives the
    // body's attitude.
    m_blade->RightEdge(m_bodyPoint, false, false);
    geo_nee p{};
    m_bodyPoint.GetGrid(p);
    p.north += m_blade->SensorOffsetAhead();
    p.east += m_blade->SensorOffsetRight();
    p.elev += m_blade->SensorOffsetAbove();
    m_blade->Trans().Transform(p);
    m_bodyPoint.SetGrid(p);
    CGeoPoint hit;
    double along = GEO_UNSET, across = GEO_UNSET;
    surface.Intersection(m_bodyPoint, bearing, hit, along, across);
    if (along != GEO_UNSET && across != GEO_UNSET) {
      m_mainSlope = along + kSimulatedBodyTilt;
      m_crossSlope = across + kSimulatedBodyTilt;
    }
    UpdateBodyTrans(m_bodyPoint);
    return;
  }

  // Receiver on the blade: the design half a blade width behind the middle edge.
  CGeoPoint behind;
  m_blade->MidEdge(behind, false);
  geo_nee p{};
  behind.GetGrid(p);
  p.north -= 0.5 * m_blade->Width();
  m_blade->Trans().Transform(p);
  behind.SetGrid(p);
  CGeoPoint hit;
  double along = GEO_UNSET, across = GEO_UNSET;
  surface.Intersection(behind, bearing, hit, along, across);
  if (along != GEO_UNSET && across != GEO_UNSET) {
    m_mainSlope = along;
    m_crossSlope = across;
  }
  UpdateBodyTrans(point);
}

void CBullDozer::UpdateBodyTrans(CGeoPoint& position)
{
  if (!ReceiverOnBody()) {
    CMachine::UpdateBodyTrans(position);
    return;
  }
  double mainRotation = 0.0, crossRotation = 0.0;
  BodyRotationsFromSlopes(m_mainSlope, m_crossSlope, mainRotation, crossRotation);
  m_crossSlope = crossRotation;
  m_mainSlope = mainRotation;

  CGeoPoint body = m_bodyPoint;
  if (!SimulatorActive()) {
    if (CGPS* gps = dynamic_cast<CGPS*>(m_positionSensor)) {
      geo_vector apc{GEO_UNSET, GEO_UNSET, GEO_UNSET};
      gps->GetBodyAPC(apc);
      geo_llh llh{};
      if (AllSet(apc) && _xyz2llh(&apc, &llh, kBodyAPCTolerance)) {
        CSiteParameters* site = CSiteParameters::Instance();
        if (jp_Calvoro::CStdTransform* localization = site ? site->Localization() : nullptr)
          body.SetTransformation(*localization);
        body.SetWGS84(llh);
      }
    }
  }
  m_bodyTrans.Set(m_origin, -m_mainSlope, m_crossSlope, m_heading, body.Easting(), body.Northing(), body.Elevation(),
                  1.0, 0.0, 0.0);
}

bool CBullDozer::CalcControlData()
{
  if (!m_blade || !m_positionSensor)
    return false;
  CGeoSurfaceIterator* surface = &m_positionSensor->ElevationIterator();
  if (In2DMode())
    return m_blade->CalcControlData(surface);
  if (!m_blade->CalcControlData(surface))
    return false;
  CString reason;
  if (m_primarySensor->PositionDataValid(reason, true)) {
    m_blade->SendControlData();
    m_propulsion->SendControlData();
  }
  return true;
}

void CBullDozer::UpdateCutFill() { CMachine::UpdateCutFill(); }
double CBullDozer::LeftCutFill() { return CMachine::LeftCutFill(); }
double CBullDozer::RightCutFill() { return CMachine::RightCutFill(); }
