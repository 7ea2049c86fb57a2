// CSnowGroomer: the pose of body, boom and blade, the points of interest, the snow height, the
// view points, the as-built and topo points and the avoidance outline.
#include "rigvane/smallmachines/SnowGroomer.h"

#include "dovrel/implements/SnowPlough.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/machinefile/AsBuiltUpdateParameters.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/views/TopoUI.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurfaceIterator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace snowgroomer_geometry {

// Names such as this one are stored as a chosen point. GetPOINames turns this one and the next
// into a plain edge name, and SetupTopoUI offers the third.
constexpr const wchar_t* kRightFromLeft = L"Right from Left";
constexpr const wchar_t* kLeftFromRight = L"Left from Right";
constexpr const wchar_t* kLeftAndRightEdge = L"Left and Right Edge";

// These kinds are indexes into m_poiImplement and m_poiName, so their values must match the layout
// of those arrays.
constexpr int kElevationType = 0;
constexpr int kPositionCheckType = 2;
constexpr int kTopoType = 3;

// As-built flag bits of the elevation predicate.
constexpr WORD kAsBuiltLower = 0x80;
constexpr WORD kAsBuiltHigher = 0x100;

// The avoidance outline's length behind the body centre, as a part of the body width.
constexpr double kAvoidanceLengthOfWidth = 1.3;

// The roll below which the boom sensor's pitch needs no compensation (radians).
constexpr double kRollCompensationThreshold = 0.0001;

// Keeps a ratio inside the domain of asin, which gives NaN beyond 1. A pitch of 0.8 with a roll of
// 0.9 gives 0.717 / 0.622 = 1.154, which becomes 1 and so a right angle.
double ClampUnit(double x)
{
  return std::clamp(x, -1.0, 1.0);
}

// Takes a point in the frame of the given transform. For m_bodyTrans north runs ahead along the
// machine and east to its right. Transform works in place, so a local copy is converted and the
// arguments stay as they were.
CGeoPoint ToGrid(CGeo7PTrans& trans, double north, double east, double elevation)
{
  geo_nee p{north, east, elevation};
  trans.Transform(p);
  return CGeoPoint(p.north, p.east, p.elev);
}

} // namespace snowgroomer_geometry

using namespace snowgroomer_geometry;

// ---- Body points ----

bool CSnowGroomer::BodyLeftPOI(CGeoPoint& point, bool grid)
{
  // With no body the call on it is skipped, the result is false and the point keeps the caller's
  // value.
  return m_body && m_body->LeftEdge(point, grid, false);
}

bool CSnowGroomer::BodyRightPOI(CGeoPoint& point, bool grid)
{
  return m_body && m_body->RightEdge(point, grid, false);
}

bool CSnowGroomer::BodyCenterPOI(CGeoPoint& point, bool grid)
{
  return m_body && m_body->MidEdge(point, grid);
}

// ---- Pose ----

double CSnowGroomer::MachineRollCompensatedSensorPitch(double, double roll, double pitch)
{
  // Below the threshold cos(roll) differs from 1 by less than 1e-8, so the division would change
  // nothing that matters.
  if (std::fabs(roll) < kRollCompensationThreshold)
    return pitch;
  // A pitch of 0.2 with a roll of 0.3 gives 0.1987 / 0.9553 = 0.2080, and so a compensated pitch
  // of 0.2095.
  const double p = std::asin(ClampUnit(std::sin(pitch) / std::cos(roll)));
  // asin returns angles up to a right angle only, so a steeper pitch is mirrored back: a pitch of
  // 2.0 with a roll of 0.3 gives p = 1.259 and the result 1.883.
  return std::fabs(pitch) > std::numbers::pi / 2.0 ? std::numbers::pi - p : p;
}

bool CSnowGroomer::BodySensorSlopes(double& mainSlope, double& crossSlope)
{
  // On either false return the two slopes stay untouched, which lets CalcMainCrossSlope keep the
  // ones it already has.
  if (!m_bodySensor || !m_bodySensor->IsOnline())
    return false;
  float pitch = 0.0f, roll = 0.0f;
  if (!m_bodySensor->GetData(pitch, roll))
    return false;
  // The sensor's cosine of pitch is taken in single precision, as the hub's own compensation.
  const float cosPitch = std::cos(pitch);
  // The cross slope comes first because the main slope divides by its cosine. Pitch 0.1 and roll
  // 0.2 give a cross slope of -0.1990 and a main slope of 0.1020.
  crossSlope = -std::asin(static_cast<double>(cosPitch) * std::sin(static_cast<double>(roll)));
  mainSlope = std::asin(ClampUnit(std::sin(static_cast<double>(pitch)) / std::cos(crossSlope)));
  return true;
}

void CSnowGroomer::UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                                  double mainSlope)
{
  // Held to the end of the method, because UpdatePOIs takes no lock itself and relies on its
  // caller to hold this one.
  CSingleLock hold(&m_machineLock, TRUE);
  // The machine's pose would give the blade the body's slopes: the blade keeps its own.
  double bladeCross = 0.0, bladeMain = 0.0;
  CSlopeSensor* crossSensor = m_blade ? m_blade->CrossSlopeSensor() : nullptr;
  CSlopeSensor* mainSensor = m_blade ? m_blade->MainSlopeSensor() : nullptr;
  const bool haveCross = crossSensor && crossSensor->GetSlope(bladeCross);
  const bool haveMain = mainSensor && mainSensor->GetSlope(bladeMain);
  CMachine::UpdatePosition(position, heading, implementRotation, crossSlope, mainSlope);
  // Only a slope that was really read goes back. After a failed read the variable still holds 0.0,
  // which would level the blade.
  if (haveCross)
    crossSensor->SetDynamicSimulatedSlope(bladeCross);
  if (haveMain)
    mainSensor->SetDynamicSimulatedSlope(bladeMain);
  // Both slopes must be stored before UpdatePOIs, which derives the boom and blade angles from the
  // members and not from the arguments.
  m_mainSlope = mainSlope;
  m_crossSlope = crossSlope;
  UpdatePOIs();
}

// Settles the body's slopes, builds the body transform at the given antenna position and then
// poses boom and blade from it. Slopes come from the simulated ground when the simulator runs, and
// a body sensor that delivers data overrides them.
void CSnowGroomer::CalcMainCrossSlope(CGeoPoint& point)
{
  CSingleLock hold(&m_machineLock, TRUE);
  const double heading = Bearing();
  if (SimulatorActive() && m_blade) {
    // The simulated ground below the antenna gives the body its slopes; boom and blade follow.
    double above = 0.0, ahead = 0.0, right = 0.0;
    m_blade->GetSensorOffset(above, ahead, right);
    // The offsets are negated to step from the antenna to the ground: above 2.0, ahead 1.5, right
    // 0.2 and a pivot height of 0.8 give (-1.5, -0.2, -2.8). m_bodyTrans is still the transform
    // from before this call, as it is set further down.
    CGeoPoint ground = ToGrid(m_bodyTrans, -ahead, -right, -(above + m_record.BoomPivotHeight));
    CGeoPoint surface;
    double along = GEO_UNSET, across = GEO_UNSET;
    m_primarySensor->ElevationIterator().Intersection(ground, heading, surface, along, across);
    // Both slopes start as GEO_UNSET, so a surface that yields only one of them, or none, leaves
    // the pose's slopes as they were.
    if (along != GEO_UNSET && across != GEO_UNSET) {
      // The difference must be taken before m_mainSlope is overwritten: from 0.05 to 0.08 it is
      // 0.03. With both blade and body present, UpdatePOIs later works out the two pitches afresh
      // from m_mainSlope.
      const double change = along - m_mainSlope;
      m_boomPitch += change;
      m_bladePitch += change;
      m_mainSlope = along;
      m_crossSlope = across;
      if (CSlopeSensor* cross = m_blade->CrossSlopeSensor())
        cross->SetExtraSimulatedSlope(across);
      if (m_body)
        if (CSlopeSensor* cross = m_body->CrossSlopeSensor())
          cross->SetExtraSimulatedSlope(across);
    }
  }
  double main = 0.0, cross = 0.0;
  if (BodySensorSlopes(main, cross)) {
    m_mainSlope = main;
    m_crossSlope = cross;
  }
  // The main slope goes in negated, and easting comes before northing here, while geo_nee and
  // CGeoPoint take north first. Swapping them would misplace the machine.
  m_bodyTrans.Set(m_origin, -m_mainSlope, m_crossSlope, heading, point.Easting(), point.Northing(), point.Elevation(),
                  1.0, 0.0, 0.0);
  if (m_blade)
    m_blade->SetBodyMainSlope(m_mainSlope);
  if (m_body) {
    if (CSlopeSensor* bodyCross = m_body->CrossSlopeSensor())
      bodyCross->SetDynamicSimulatedSlope(m_crossSlope);
    if (CSlopeSensor* bodyMain = m_body->MainSlopeSensor())
      bodyMain->SetDynamicSimulatedSlope(m_mainSlope);
  }
  // Has to come last, since it reads m_bodyTrans and both slopes.
  UpdatePOIs();
}

// Poses the chain from body to boom tip to blade. The caller must hold m_machineLock. Without a
// blade or a body nothing changes.
void CSnowGroomer::UpdatePOIs()
{
  if (!m_blade || !m_body)
    return;
  const double heading = Bearing();
  // These are the values used when a sensor is absent, offline or gives no data: the boom lies
  // parallel to the body and the blade stands at its rest pitch without twist.
  m_boomPitch = m_mainSlope;
  m_bladePitch = m_mainSlope + m_bladeRestPitch;
  m_bladeRoll = m_crossSlope;
  m_bladeTwist = 0.0;

  // The boom sensor gives the boom's own pitch.
  float sensed = 0.0f;
  if (m_boomSensor && m_boomSensor->IsOnline() && m_boomSensor->GetPitch(sensed)) {
    m_boomPitch = sensed;
    // Only this pitch type is compensated for the body's roll. The mounting offset is added
    // afterwards, so it is never part of the compensation.
    if (m_boomSensor->GetPitchType() == vendrak::CAttitudeSensor::SlopeOne)
      m_boomPitch = MachineRollCompensatedSensorPitch(m_mainSlope, m_crossSlope, sensed);
    m_boomPitch += m_record.BoomSensorPitchOffset;
  }
  // The blade sensor gives the blade's pitch, roll and twist.
  float p = 0.0f, r = 0.0f;
  if (m_bladeSensor && m_bladeSensor->IsOnline() && m_bladeSensor->GetData(p, r)) {
    // The roll offset goes in before the trigonometry, the pitch offset after it, so the two can't
    // be handled alike.
    const double roll = r + m_record.BladeSensorRollOffset;
    const double q = std::asin(std::sin(roll) * std::cos(static_cast<double>(p)));
    const double pitch =
        std::asin(ClampUnit(std::sin(static_cast<double>(p)) / std::cos(q))) + m_record.BladeSensorPitchOffset;
    // Twist is the turn about the vertical that a rolled blade gains when pitched away from its
    // rest pitch. It is zero at zero roll. With sensor values p 0.1 and roll 0.2, no offsets and a
    // rest pitch of 0, it is 0.0202.
    m_bladeTwist = std::atan2(std::sin(pitch - m_bladeRestPitch) * std::cos(q) * std::sin(roll), std::cos(roll));
    m_bladePitch = pitch;
    // Negated to give the blade roll the same sign as the body's cross slope, which is its
    // fallback above.
    m_bladeRoll = -q;
  }

  // m_boomPivot lies in the body's frame, so the boom angle must be relative to the body. A boom
  // pitch of 0.25 on a main slope of 0.05 gives 0.2, and a boom of length 2.0 then reaches 1.960
  // ahead and 0.397 up.
  const double a = NormaliseSensorAngle(m_boomPitch - m_mainSlope);
  m_boomTip = CGeoPoint(m_boomPivot.Northing() + std::cos(a) * m_record.BoomLength, m_boomPivot.Easting(),
                        m_boomPivot.Elevation() + std::sin(a) * m_record.BoomLength);
  // The copy is transformed in place, which keeps m_boomTip in the body's frame while tip becomes
  // the grid position.
  geo_nee tip{m_boomTip.Northing(), m_boomTip.Easting(), m_boomTip.Elevation()};
  m_bodyTrans.Transform(tip);
  m_boomTipGrid[0] = tip.north;
  m_boomTipGrid[1] = tip.east;
  m_boomTipGrid[2] = tip.elev;

  const geo_nee origin{0.0, 0.0, 0.0};
  // The blade's frame has its origin at the boom tip in grid coordinates, so this must follow the
  // transform of tip. The heading set below has to carry the same twist as the frame.
  m_blade->Trans().Set(origin, -m_bladePitch, m_bladeRoll, heading - m_bladeTwist, tip.east, tip.north, tip.elev, 1.0,
                       0.0, 0.0);
  m_blade->SetHeading(heading - m_bladeTwist);
  // The body gets its own copy of the transform, which must be renewed here whenever m_bodyTrans
  // has changed.
  m_body->Trans() = m_bodyTrans;
  m_body->SetBodyMainSlope(m_mainSlope);
  m_body->SetCrossSlope(m_crossSlope);
  m_body->SetHeading(heading);
  if (m_gnss)
    m_gnss->SetSecondarySensorsOnline(AllSensorsOnline());
}

CSnowGroomer::Kinematics CSnowGroomer::GetKinematics()
{
  // The lock makes all seven values belong to one pose. Their order in the braces must match the
  // fields of Kinematics.
  CSingleLock hold(&m_machineLock, TRUE);
  return {m_boomPitch, m_bladePitch, m_bladeRestPitch, m_bladeRoll, m_bladeTwist, m_boomPivot, m_boomTip};
}

// ---- Snow height ----

bool CSnowGroomer::CalcControlData()
{
  if (!m_blade || !m_body)
    return false;
  // Blade and body are measured against the same design surface, whichever of them is the active
  // implement. The return value is false on both paths, so it does not tell whether they were
  // updated.
  CGeoSurfaceIterator* design = &m_primarySensor->ElevationIterator();
  m_blade->CalcControlData(design);
  m_body->CalcControlData(design);
  return false;
}

void CSnowGroomer::UpdateCutFill()
{
  if (!m_gnss || !m_body || !m_blade)
    return;
  // The cut is read at the body's middle. The blade's height goes out as custom value 0 only while
  // the blade is the active implement, and as GEO_UNSET otherwise.
  m_gnss->UpdateCut(m_body->GetElevation(SMP_IMPLEMENT_MIDDLE));
  m_gnss->UpdateCustomFloatValue(0, Implement() == m_blade ? m_blade->GetElevation(SMP_IMPLEMENT_MIDDLE) : GEO_UNSET);
}

double CSnowGroomer::LeftCutFill()
{
  // Follows the active implement, unlike the cut in UpdateCutFill, and needs Implement() to be
  // non-null.
  return Implement()->GetElevation(SMP_IMPLEMENT_LEFT);
}

double CSnowGroomer::RightCutFill()
{
  return Implement()->GetElevation(SMP_IMPLEMENT_RIGHT);
}

// ---- Points of interest ----

CGeo7PTrans* CSnowGroomer::GetTransForPOI(CString name)
{
  if (name == kBladeName && m_blade)
    return m_blade->GetTransForPOI(name);
  if (name == kBodyName && m_body)
    return m_body->GetTransForPOI(name);
  // Any other name, or the name of an implement that does not exist, falls back to the body's
  // transform.
  return &m_bodyTrans;
}

bool CSnowGroomer::GetPointOfInterest(const CString& implement, const CString& name, CGeoPoint& point, bool grid)
{
  // An empty implement name marks a point of the machine itself, as GetPOINames lists them, and is
  // left to the base class.
  if (implement.IsEmpty() || !m_blade || !m_body)
    return CMachine::GetPointOfInterest(implement, name, point, grid);
  CSingleLock hold(&m_machineLock, TRUE);
  if (implement == kBladeName)
    return m_blade->GetPOI(name, point, grid);
  // Every non-empty name other than the blade's ends here, not just the body's.
  return m_body->GetPOI(name, point, grid);
}

void CSnowGroomer::GetPOINames(std::vector<PointOfInterestName>& list)
{
  // This overload appends and does not clear the list. The one that takes a type clears it first.
  std::vector<CString> names;
  if (m_blade)
    m_blade->GetPOINames(names);
  for (const CString& name : names)
    list.push_back({CString(kBladeName), name});
  names.clear();
  if (m_body)
    m_body->GetPOINames(names);
  for (const CString& name : names)
    list.push_back({CString(kBodyName), name});
  for (const auto& body : m_bodyPOIs)
    list.push_back({CString(), body.first});
}

PointOfInterestName CSnowGroomer::GetPOINames(PointOfInterestType type, std::vector<PointOfInterestName>& list)
{
  list.clear();
  GetPOINames(list);
  const int kind = static_cast<int>(type);
  // Any kind other than these two is answered with the elevation selection, which also keeps the
  // array index in range.
  if (kind == kPositionCheckType || kind == kTopoType)
    return {m_poiImplement[kind], m_poiName[kind]};
  PointOfInterestName selection{m_poiImplement[kElevationType], m_poiName[kElevationType]};
  // The two derived names are reported as the plain edge they lead to: "Right from Left" comes
  // back as the right edge.
  if (selection.poiName == kRightFromLeft)
    selection.poiName = CImplement::kRight;
  else if (selection.poiName == kLeftFromRight)
    selection.poiName = CImplement::kLeft;
  return selection;
}

bool CSnowGroomer::PositionCheck(CGeoPoint& point, const CString& implement, const CString& name)
{
  // The event thread poses the machine too: the check poses it between two passes.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  // The inhibition has to be lifted again below, so no return may be added between the two calls.
  InhibitControlLoop(true);
  // The antenna position is copied first, because point is both the input and the place where the
  // wanted point is written.
  CGeoPoint antenna = point;
  CalcMainCrossSlope(antenna);
  GetPointOfInterest(implement, name, point, true);
  InhibitControlLoop(false);
  return true;
}

void CSnowGroomer::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section)
{
  if (!m_blade || !m_body) {
    CMachine::GetViewPoints(plan, profile, section);
    return;
  }
  CSingleLock hold(&m_machineLock, TRUE);
  // The section view uses the active implement's primary point, whereas the fallback for plan and
  // profile uses the blade's.
  Implement()->GetPrimaryPOI(section, true);
  // A focus distance puts the view ahead of the boom pivot, at the blade edge of the elevation
  // control side.
  const double control = m_blade->ElevControlOffsetFromMidPoint();
  // Only the sign of the offset counts. With -0.4 and a blade 4.0 wide the focus lies 2.0 left of
  // the pivot, and with 0 it stays in line with it.
  const double side = control > 0.0 ? 1.0 : control < 0.0 ? -1.0 : 0.0;
  const auto focus = [&](double distance, CGeoPoint& out) {
    // GEO_UNSET means that no distance was chosen, and the view then centres on the blade.
    if (distance == GEO_UNSET) {
      m_blade->GetPrimaryPOI(out, true);
      return;
    }
    out = ToGrid(m_bodyTrans, m_boomPivot.Northing() + distance,
                 m_boomPivot.Easting() + side * m_blade->Width() / 2.0, m_boomPivot.Elevation());
  };
  focus(m_record.PlanViewFocusDistFromBoomPivot, plan);
  focus(m_record.ProfileViewFocusDistFromBoomPivot, profile);
}

// ---- Survey, as-built and avoidance ----

void CSnowGroomer::SetupTopoUI(CTopoUI* ui)
{
  if (ui)
    ui->AddPOI(CString(), kLeftAndRightEdge, true);
}

bool CSnowGroomer::GetTopoPoints(std::vector<CGeoPoint>& points)
{
  if (!m_gnss || !m_body)
    return true;
  // Both precisions must be within tolerance. If not, nothing is appended and the result is still
  // true, so callers must look at the list to know whether points were taken.
  if (m_gnss->HorzPrecisionWithinTolerance() && m_gnss->VertPrecisionWithinTolerance()) {
    CSingleLock hold(&m_machineLock, TRUE);
    CGeoPoint left, right;
    m_body->LeftEdge(left, true, false);
    m_body->RightEdge(right, true, false);
    points.push_back(left);
    points.push_back(right);
  }
  return true;
}

bool CSnowGroomer::GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool, bool grid)
{
  WORD flags = 0;
  {
    // This lock ends with the block, before m_machineLock is taken, so the two are never held
    // together here.
    std::lock_guard<std::mutex> hold(m_asBuiltLock);
    try {
      const auto elevation = m_asBuiltParameters->GetSelectedConfiguration().elevation;
      if (elevation == AsBuiltUpdateParameters::ElevationLower)
        flags |= kAsBuiltLower;
      else if (elevation == AsBuiltUpdateParameters::ElevationHigher)
        flags |= kAsBuiltHigher;
    } catch (const std::exception&) {
      // No configuration selected: the edges are recorded whatever their elevation.
    }
  }
  // There is one flag word for the pair of edges. It stays 0 when the configuration asks for
  // neither lower nor higher.
  shapes.assign(1, flags);
  points.clear();
  CGeoPoint left, right;
  CSingleLock hold(&m_machineLock, TRUE);
  const bool haveLeft = AsBuiltEdgeLeft(left, grid);
  const bool haveRight = AsBuiltEdgeRight(right, grid);
  // Both points are added even if an edge failed, so the list has two entries, left first. The
  // return value tells whether both are valid.
  points.push_back(left);
  points.push_back(right);
  return haveLeft && haveRight;
}

bool CSnowGroomer::CreateAvoidancePolygon(CGeoPolyLine& polygon, double)
{
  polygon.Reset();
  CSingleLock hold(&m_machineLock, TRUE);
  CGeoPoint c;
  // The centre is taken in the body's own frame, because the whole outline is transformed to the
  // grid at the end. On failure the polygon has already been emptied.
  if (!BodyCenterPOI(c, false))
    return false;
  const double w = m_bodyWidth;
  const double l = kAvoidanceLengthOfWidth * w;
  const double n = c.Northing(), e = c.Easting(), z = c.Elevation();
  // Corners run front left, rear left, rear right, front right. A width of 2.0 gives a length of
  // 2.6, so they lie 1.0 to each side, at the centre line and 2.6 behind it.
  polygon.Add(CGeoPoint(n, e - w / 2.0, z));
  polygon.Add(CGeoPoint(n - l, e - w / 2.0, z));
  polygon.Add(CGeoPoint(n - l, e + w / 2.0, z));
  polygon.Add(CGeoPoint(n, e + w / 2.0, z));
  polygon.Close(1);
  // Must come after the last corner is added, as the corners are in body coordinates until this
  // point.
  polygon.GridTransform(m_bodyTrans);
  return true;
}
