// CDrillMachine: body attitude and arm angles from the hub's tilt sensors, the boom chain and the
// head's points, the simulator's keys and moves, and the arm angles in the site record and the
// position log.
#include "rigvane/drills/DrillMachine.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/DrillHead.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/DistanceSensor.h"
#include "rigvane/machine/MachineLogOutput.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/machine/SensorPitch.h"
#include "tessam/GeoNavIterator.h"

#include <cmath>

namespace drill_geometry {

// Angles in this file are radians, and half turns and quarter turns are built from this one value.
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;
constexpr double kFiveDegrees = 0.0872664625997165;
constexpr double kTwoDegrees = 0.0349065850398866;
// ChangePosition settles the body on the design in at most this many passes, and stops once both
// slopes change by less than this (radians).
constexpr int kSettlePasses = 10;
constexpr double kSettleTolerance = 0.1;
// The as-built shape of the head's two edges.
constexpr WORD kAsBuiltHeadShape = 128;
constexpr const wchar_t* kSensorName = L"gps";

// The local points and the world points use the same axis order, so this one helper moves either
// kind: north first, then east, then up. In the body's own frame north means ahead and east means
// right.
CGeoPoint Offset(CGeoPoint from, double dn, double de, double dz)
{
  return CGeoPoint(from.Northing() + dn, from.Easting() + de, from.Elevation() + dz);
}

// (east, north, up) of `v` from `from`.
CGeoPoint Plus(CGeoPoint from, const geo_vector& v) { return Offset(from, v.y, v.x, v.z); }

// A seven-parameter transformation with zero shifts and scale 1 leaves a pure turn about the
// origin, so the vector keeps its length. The angles are the turns about the X, Y and Z axes in
// that order.
void Rotate(geo_vector& v, double rotX, double rotY, double rotZ)
{
  CGeo7PTrans rotation(geo_nee{0.0, 0.0, 0.0}, rotX, rotY, rotZ, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  rotation.RotateVector(v);
}

// A null pointer counts as offline, which lets callers pass sensors that were never set up.
bool Online(vendrak::CSensorInterface* sensor) { return sensor && sensor->IsOnline(); }

} // namespace drill_geometry

// Brings an angle back into the range from -pi to pi by adding or taking away at most one full
// turn, so the input has to lie within three pi of zero. An angle of 3.5 becomes 3.5 - 6.2832 =
// -2.7832, while exactly pi or -pi stays as it is.
double CDrillMachine::NormaliseSensorAngle(double angle)
{
  if (angle > drill_geometry::kPi)
    angle -= 2 * drill_geometry::kPi;
  if (angle < -drill_geometry::kPi)
    angle += 2 * drill_geometry::kPi;
  return angle;
}

double CDrillMachine::RollCompensatedSensorPitch(double p, double r, double po, double ro)
{
  return MountCompensatedSensorPitch(p, r, po, ro);
}

// Runs one measuring cycle in a fixed order: body slopes, body frame, arm angles, then UpdatePOIs,
// which reads all three. The point becomes the origin of the body frame. Readings that fail leave
// the previous value standing, so the chain can still be computed while a sensor is silent.
void CDrillMachine::CalcMainCrossSlope(CGeoPoint& point)
{
  // 1. Body attitude: the body sensor, else the design surface below the boom pivot.
  if (drill_geometry::Online(m_bodySensor)) {
    float pitch = 0.0f;
    float roll = 0.0f;
    // An online sensor that delivers no usable pair leaves both slopes at their last values. The
    // design surface is not asked then, because that branch belongs to the online test above.
    if (m_bodySensor->GetData(pitch, roll) && std::isfinite(pitch) && std::isfinite(roll)) {
      m_mainSlope = pitch + m_drill.BodySensorPitchOffset;
      // The offset is added before the sign is turned: a roll of 0.03 with an offset of 0.01 gives
      // a cross slope of -0.04.
      m_crossSlope = -(roll + m_drill.BodySensorRollOffset);
    }
  } else {
    CGeoSurfaceIterator* design = &m_primarySensor->ElevationIterator();
    // In body coordinates the origin is the position point, so the offsets enter negated. The boom
    // pivot's height is taken off as well, which brings the point down to track level: 2.0 above
    // and a pivot height of 1.5 give 3.5 below the origin.
    CGeoPoint below(-m_drill.MainOffsetAhead, -m_drill.MainOffsetRight,
                    -m_drill.MainOffsetAbove - m_drill.BoomPivotHeightAboveTracks);
    // This uses the body frame as the last update left it; step 2 renews the frame only after the
    // slopes are known.
    below.GridTransform(m_bodyTrans);
    CGeoPoint hit;
    double along = GEO_UNSET;
    double across = GEO_UNSET;
    design->Intersection(below, Bearing(), hit, along, across);
    // Both results start as GEO_UNSET, so a missing intersection can be told from a slope of zero.
    // Unless both slopes arrive as finite numbers, neither is taken.
    if (along != GEO_UNSET && across != GEO_UNSET && std::isfinite(along) && std::isfinite(across)) {
      m_mainSlope = along;
      m_crossSlope = across;
    }
  }
  // 2. The body frame, which the views read under the drawing lock.
  {
    std::lock_guard hold(m_drawingLock);
    // The main slope enters with its sign turned, as the rotation about X, and the shifts go in as
    // easting, northing, elevation, unlike the northing-first order of CGeoPoint.
    m_bodyTrans.Set(geo_nee{0.0, 0.0, 0.0}, -m_mainSlope, m_crossSlope, Bearing(), point.Easting(),
                    point.Northing(), point.Elevation(), 1.0, 0.0, 0.0);
  }
  // 3. The current head.
  const XMLDrillHead head = CurrentHeadRecord();
  // The sensors write into this local copy without the lock. An angle that no sensor renews goes
  // back unchanged when the copy is stored.
  ArmAngles angles = Angles();
  // 4, 5. Boom and secondary boom; a sensor that gives nothing leaves its angle.
  auto boomAngle = [this](vendrak::CAttitudeSensor* sensor, double pitchOffset, double rollOffset, double& angle) {
    float p = 0.0f;
    if (!drill_geometry::Online(sensor) || !sensor->GetPitch(p) || !std::isfinite(p))
      return;
    // Pitch type 1 needs the roll to correct the pitch, except under the one control interface
    // named here, which takes the plain sum of pitch and offset like the other pitch types.
    if (sensor->GetPitchType() == 1 && m_controlInterfaceName != L"Atlas Copco") {
      float r = 0.0f;
      sensor->GetRoll(r);
      // A roll that is no number would make the compensated angle none either: no reading.
      if (!std::isfinite(r))
        return;
      angle = RollCompensatedSensorPitch(p, r, pitchOffset, rollOffset);
    } else {
      // The offset can push the sum past pi, hence the wrap: 3.1 + 0.2 = 3.3 becomes -2.983.
      angle = NormaliseSensorAngle(p + pitchOffset);
    }
  };
  boomAngle(m_boomSensor, m_drill.BoomSensorPitchOffset, m_drill.BoomSensorRollOffset, angles.boom);
  boomAngle(m_secondaryBoomSensor, m_drill.SecondaryBoomSensorPitchOffset, m_drill.SecondaryBoomSensorRollOffset,
            angles.secondaryBoom);
  // 6. The head.
  if (drill_geometry::Online(m_headSensor)) {
    float p = 0.0f;
    float r = 0.0f;
    if (m_headSensor->GetData(p, r) && std::isfinite(p) && std::isfinite(r)) {
      // A tilting head works out pitch and roll together, with the offsets of the head's own
      // record. A fixed head uses the offsets of the drill record and leaves headRoll alone, which
      // does no harm to the points because UpdatePOIs uses a roll of zero unless the tilting flag
      // is set.
      if (m_head && m_head->IsTilting()) {
        m_head->CalcTiltHeadPitchAndRoll(m_crossSlope, p, r, head.HeadSensorPitchOffset, head.HeadSensorRollOffset,
                                         angles.head, angles.headRoll);
        // The tilting head's pitch is turned by a quarter turn, then wrapped: 2.0 + 1.5708 =
        // 3.5708 becomes -2.7124.
        angles.head = NormaliseSensorAngle(angles.head + drill_geometry::kHalfPi);
      } else {
        angles.head = RollCompensatedSensorPitch(p, r, m_drill.HeadSensorPitchOffset, m_drill.HeadSensorRollOffset);
      }
    }
  }
  {
    std::lock_guard hold(m_drawingLock);
    // No sensor here measures the swing. It is taken from the live angles under the lock, so a key
    // press that changed it since the copy was made is not lost.
    const double swing = m_angles.swing;
    m_angles = angles;
    m_angles.swing = swing;
  }
  // 7, 8.
  UpdatePOIs();
  // The receiver is told last, after the points have been renewed from this cycle's readings.
  if (m_gps)
    m_gps->SetSecondarySensorsOnline(AllSensorsOnline());
}

// Computes the whole chain from boom pivot to drill tip in body coordinates, using locals, and
// then hands it to the head and the views. It relies on m_mainSlope, m_crossSlope and m_bodyTrans
// being current, so callers set the slopes first.
void CDrillMachine::UpdatePOIs()
{
  // 1, 2.
  SetSimulatorHeightOffset(0.0);
  const XMLDrillHead head = CurrentHeadRecord();
  const XMLDrill& d = m_drill;
  const bool tilting = (head.Flags & kTiltingHeadFlag) != 0;
  const bool extending = (head.Flags & kExtendingHeadFlag) != 0;
  const bool reversed = (head.Flags & kReversedExtensionFlag) != 0;
  const ArmAngles angles = Angles();

  // 3. Angles relative to the body.
  const double boomRel = NormaliseSensorAngle(angles.boom - m_mainSlope);
  // The stored angles include the body's main slope, so it is taken off before they are used in
  // the body frame: 0.50 with a main slope of 0.10 leaves 0.40.
  const double secRel = NormaliseSensorAngle(angles.secondaryBoom - m_mainSlope);
  const double headRel = NormaliseSensorAngle(angles.head - m_mainSlope);
  const double roll = tilting ? angles.headRoll : 0.0;

  // 4, 5. Boom pivot, secondary boom pivot, head pivot.
  std::array<CGeoPoint, kPointCount> points;
  points[kOrigin].SetGrid(0.0, 0.0, 0.0);
  // The stored offset runs from the boom pivot to the antenna, which is the local origin, so its
  // negative is the pivot as seen from the antenna.
  CGeoPoint P(-m_mainAntennaOffset.y, -m_mainAntennaOffset.x, -m_mainAntennaOffset.z);
  CGeoPoint S = P;
  // The boom is split into a part ahead and a part up. A length of 4 at 30 degrees gives 3.46
  // ahead and 2 up.
  double dN = std::cos(boomRel) * d.BoomLength;
  double dZ = std::sin(boomRel) * d.BoomLength;
  // With a secondary boom, the first section ends at S and dN and dZ are then reused for the
  // second section. Its angle is relative to the body and not to the first boom, so the two angles
  // are not added. Without it, S stays on the boom pivot and the single boom leads straight to the
  // head pivot.
  if (d.Flags & kSecondaryBoomFlag) {
    S = drill_geometry::Offset(P, dN, 0.0, dZ);
    dN = std::cos(secRel) * d.SecondaryBoomLength;
    dZ = std::sin(secRel) * d.SecondaryBoomLength;
  }
  CGeoPoint V = drill_geometry::Offset(S, dN, 0.0, dZ);

  // 6. The rod's extension.
  double e = 0.0;
  if (extending && drill_geometry::Online(m_extensionSensor)) {
    // A distance that is no number (a damaged frame) is no reading, as an offline sensor's.
    const double distance = m_extensionSensor->GetDistance();
    if (std::isfinite(distance)) {
      // A reading of 1.2 with an offset of -0.2 gives an extension of 1.0, or -1.0 when the
      // direction is reversed. Without the flag or a usable reading the extension stays 0.
      e = distance + head.ExtendingOffset;
      if (reversed)
        e = -e;
    }
  }

  // 7. Head vectors from the tilt pivot (east, north, up).
  geo_vector A{-head.ShaftOffsetX, head.ShaftOffsetY, -(head.HeadPivotToTip + e)};
  geo_vector B = A;
  // The extension shifts both ends of the frame the same way, so its length does not change. With
  // 3 to the tip, 5 to the top and an extension of 1, the ends lie at -4 and +4, still 8 apart.
  geo_vector C{-head.ShaftOffsetX, head.ShaftOffsetY, head.HeadPivotToTopOfFrame - e};

  // 8. Tilt pivot.
  CGeoPoint T = V;
  // At a relative head angle of zero the whole pivot offset points up; at a quarter turn it points
  // straight back.
  if (tilting)
    T = drill_geometry::Offset(V, -std::sin(headRel) * head.TiltPivotOffset, 0.0,
                               std::cos(headRel) * head.TiltPivotOffset);

  // 9, 10. Roll, then pitch; the points.
  for (geo_vector* v : {&A, &B, &C}) {
    // The order matters, since turns about different axes do not commute: pitching first would put
    // the tip, collar and top elsewhere whenever both angles are nonzero.
    drill_geometry::Rotate(*v, 0.0, roll, 0.0);
    drill_geometry::Rotate(*v, -headRel, 0.0, 0.0);
  }
  CGeoPoint tip = drill_geometry::Plus(T, A);
  CGeoPoint collar = drill_geometry::Plus(T, B);
  CGeoPoint top = drill_geometry::Plus(T, C);

  // 11. The swing about its pivot.
  CGeoPoint W = P;
  if (d.Flags & kSwingFlag) {
    // The swing pivot is found by going back from the boom pivot, at the same height. Without a
    // swing, W remains equal to the boom pivot.
    W = drill_geometry::Offset(P, -d.BoomPivotAheadOfSwingPivot, -d.BoomPivotRightOfSwingPivot, 0.0);
    geo_nee pivot{};
    W.GetGrid(pivot);
    // The turn is about the vertical axis through W, so W itself needs no transformation.
    CGeo7PTrans swing(pivot, 0.0, 0.0, angles.swing, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    // Turning the points by the same angle about the same pivot keeps the distances between them.
    for (CGeoPoint* p : {&P, &S, &V, &tip, &collar, &top})
      p->GridTransform(swing);
    if (tilting)
      T.GridTransform(swing);
  }
  points[kSwingPivot] = W;
  points[kBoomPivot] = P;
  points[kSecondaryBoomPivot] = S;
  points[kHeadPivot] = V;
  points[kTiltPivot] = T;
  points[kDrillTip] = tip;
  points[kCollar] = collar;
  points[kHeadTopOfFrame] = top;

  // 12, 13. The head's frame and points.
  HeadPoints drawn;
  drawn.body = m_bodyTrans;
  drawn.bodyPitch = m_mainSlope;
  // P may have been swung by now, so the unswung pivot is derived afresh from the antenna offset.
  drawn.unswungBoomPivot = CGeoPoint(-m_mainAntennaOffset.y, -m_mainAntennaOffset.x, -m_mainAntennaOffset.z);
  if (m_head) {
    CGeoPoint position(m_bodyTrans.ShiftY(), m_bodyTrans.ShiftX(), m_bodyTrans.ShiftZ());
    // The head gets its frame first and its points second; heading, dip, collar and tip are read
    // after that, so that they describe this cycle.
    m_head->UpdateTrans(position, drill_geometry::kSensorName, m_mainSlope, m_crossSlope, true, Bearing(), 0.0);
    m_head->UpdatePOIs(collar, tip, top);
    // 14. The receiver learns the feeder's attitude.
    if (auto* gps = dynamic_cast<CGPS*>(m_gps))
      gps->UpdateImplementAttitude(m_head->Heading(), m_head->DipAngle(), 0.0, 0.0);
    drawn.valid = true;
    drawn.topOfFrame = m_head->Feeder().StartPt();
    drawn.collar = m_head->Collar();
    drawn.tip = m_head->DrillTip();
    drawn.primaryOk = m_head->GetPrimaryPOI(drawn.primary, true);
  }

  // 16. Published together: the views never see half a chain.
  std::lock_guard hold(m_drawingLock);
  // This pass does not compute the design collar, so the previous one is carried over; otherwise
  // assigning the whole array would wipe it out.
  points[kDesignCollar] = m_points[kDesignCollar];
  m_points = points;
  m_poisValid = true;
  // The surface line comes from CalcControlData and is likewise kept across the replacement of the
  // record.
  drawn.surface = m_headPoints.surface;
  m_headPoints = drawn;
}

// When the primary point is asked for, the sensor makes the observation and its point is then
// replaced. If that point cannot be had, the sensor's own point stands and the call still
// succeeds.
bool CDrillMachine::MakeObservation(SensorObservation& observation)
{
  if (!observation.moveToPrimaryPOI)
    return CMachine::MakeObservation(observation);
  if (!m_primarySensor->MakeObservation(observation))
    return false;
  CGeoPoint point;
  if (PrimaryPointOfInterest(point, true))
    observation.point = point;
  return true;
}

// The argument plays no part: the height comes from the drill's dimensions, and it is sent only
// while the simulator runs and a receiver exists.
void CDrillMachine::SetSimulatorHeightOffset(double)
{
  if (SimulatorActive() && m_gps)
    m_gps->SetSimulatorHeightOffset(m_drill.MainOffsetAbove + m_drill.BoomPivotHeightAboveTracks);
}

bool CDrillMachine::AllSensorsOnline()
{
  if (SimulatorActive())
    return true;
  // Body, boom and head sensors are required, so a null pointer fails here.
  if (!drill_geometry::Online(m_bodySensor) || !drill_geometry::Online(m_boomSensor) ||
      !drill_geometry::Online(m_headSensor))
    return false;
  const DWORD secondaryNode = m_drill.SecondaryBoomSensor.NodeID;
  // A secondary node of 0 or 4294967295 exempts that boom from the check.
  if (secondaryNode != 0 && secondaryNode != 4294967295u && !drill_geometry::Online(m_secondaryBoomSensor))
    return false;
  // The extension sensor counts only if there is one; a null pointer does not fail the test,
  // unlike the three above.
  if (m_extensionSensor && !m_extensionSensor->IsOnline())
    return false;
  return true;
}

void CDrillMachine::UpdatePosition(CGeoPoint& point, double heading, double implementRotation, double roll,
                                   double pitch)
{
  double headCross = 0.0;
  double headMain = 0.0;
  // The head's slopes are read before the base class handles the position and put back afterwards,
  // so whatever the base does to them does not last. A slope that could not be read is not
  // restored.
  const bool hadCross = m_head && m_head->GetCrossSlope(headCross);
  const bool hadMain = m_head && m_head->GetMainSlope(headMain);
  CMachine::UpdatePosition(point, heading, implementRotation, roll, pitch);
  if (hadCross)
    m_head->SetCrossSlope(headCross);
  if (hadMain)
    m_head->SetMainSlope(headMain);
  // The slopes must be stored before UpdatePOIs, which subtracts the main slope from the arm
  // angles.
  m_mainSlope = pitch;
  m_crossSlope = roll;
  UpdatePOIs();
}

// Replaces the four angles in one locked step and leaves the swing as it was.
void CDrillMachine::UpdateArmAngles(double boom, double secondaryBoom, double head, double headRoll)
{
  std::lock_guard hold(m_drawingLock);
  m_angles.boom = boom;
  m_angles.secondaryBoom = secondaryBoom;
  m_angles.head = head;
  m_angles.headRoll = headRoll;
}

// The third angle is dropped; the others go to the four-angle overload, which does the locking.
void CDrillMachine::UpdateArmAngles(double boom, double secondaryBoom, double, double head, double headRoll)
{
  UpdateArmAngles(boom, secondaryBoom, head, headRoll);
}

bool CDrillMachine::CalcControlData()
{
  if (!m_head)
    return true;
  // A navigation target plane takes precedence over the elevation design of the primary sensor.
  CGeoNavIterator* navigation = PrimaryNavigationIterator();
  if (navigation && navigation->TargetPlane())
    m_head->CalcControlData(navigation->TargetPlane());
  else
    m_head->CalcControlData(&m_primarySensor->ElevationIterator());
  const CGeoLine surface = m_head->GetSurfaceIntersectAtPPOI();
  // The calculation runs before the lock is taken, so the views wait only for the copy.
  std::lock_guard hold(m_drawingLock);
  m_headPoints.surface = surface;
  return true;
}

void CDrillMachine::GetPOINames(std::vector<PointOfInterestName>& list)
{
  // The list is emptied before the test for a head, so a machine without one reports no names
  // instead of leaving old entries.
  list.clear();
  if (!m_head)
    return;
  std::vector<CString> names;
  m_head->GetPOINames(names);
  for (const CString& name : names)
    list.push_back({CDrillHead::StaticIdentifier(), name});
}

bool CDrillMachine::GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool,
                                     bool flag)
{
  // One shape and two points are set up even when the call fails, so the caller's arrays have a
  // fixed size.
  shapes.assign(1, drill_geometry::kAsBuiltHeadShape);
  points.assign(2, CGeoPoint());
  if (!m_head)
    return false;
  // Both edges are fetched before the results are combined, so a failure on the left does not skip
  // the right.
  const bool left = m_head->LeftEdge(points[0], flag, false);
  const bool right = m_head->RightEdge(points[1], flag, false);
  return left && right;
}

bool CDrillMachine::KeyPressed(unsigned char key)
{
  if (!SimulatorActive())
    return CMachine::KeyPressed(key);
  // The base class has first claim on a key; the arm sees only what it leaves.
  if (CMachine::KeyPressed(key))
    return true;
  using drill_geometry::kFiveDegrees;
  using drill_geometry::kTwoDegrees;
  std::lock_guard hold(m_drawingLock);
  ArmAngles& a = m_angles;
  switch (key) {
  case 'M': a.swing += kFiveDegrees; break;
  case 'N': a.swing -= kFiveDegrees; break;
  // Since the angles are not relative to one another, moving the boom must move all that hangs on
  // it by the same step. With the boom at 0.20 and the head at 0.50, one press gives 0.287 and
  // 0.587, still 0.30 apart. Keys 's' and 't' start one joint further out.
  case 'q': a.boom += kFiveDegrees; a.secondaryBoom += kFiveDegrees; a.head += kFiveDegrees; break;
  case 'r': a.boom -= kFiveDegrees; a.secondaryBoom -= kFiveDegrees; a.head -= kFiveDegrees; break;
  case 's': a.secondaryBoom += kFiveDegrees; a.head += kFiveDegrees; break;
  case 't': a.secondaryBoom -= kFiveDegrees; a.head -= kFiveDegrees; break;
  case 'u': a.head += kTwoDegrees; break;
  case 'v': a.head -= kTwoDegrees; break;
  case 'w': a.headRoll += kTwoDegrees; break;
  case 'x': a.headRoll -= kTwoDegrees; break;
  default: return false;
  }
  return true;
}

void CDrillMachine::ChangePosition(CGeoPoint& point)
{
  const double heightOffset = m_drill.MainOffsetAbove + m_drill.BoomPivotHeightAboveTracks;
  // Without the simulator machine, the new place is simply passed on to the position sensors.
  if (!SimulatorActive()) {
    for (CPositionSensor* sensor : m_positionSensors) {
      sensor->ChangeSimulatorPos(point);
      sensor->SetSimulatorHeightOffset(heightOffset);
    }
    return;
  }
  if (!m_gps)
    return;
  m_path.Reset(true, nullptr);
  const double heading = Bearing();
  CGeoPoint pivotLocal = Point(kBoomPivot);
  double pitch = 0.0;
  double roll = 0.0;
  CGeoPoint target = point;
  if (CGeoSurfaceIterator* design = PrimaryElevationIterator()) {
    for (int pass = 0; pass < drill_geometry::kSettlePasses; ++pass) {
      CGeo7PTrans body(geo_nee{0.0, 0.0, 0.0}, -pitch, roll, heading, point.Easting(), point.Northing(),
                       point.Elevation(), 1.0, 0.0, 0.0);
      // The pass starts again from the unturned local pivot, so turns do not pile up from one pass
      // to the next.
      CGeoPoint pivot = pivotLocal;
      pivot.GridTransform(body);
      double along = GEO_UNSET;
      double across = GEO_UNSET;
      design->Intersection(pivot, heading, target, along, across);
      if (along == GEO_UNSET || across == GEO_UNSET || !std::isfinite(along) || !std::isfinite(across))
        break;
      // The new slopes are compared with those of the last pass, starting from zero. A slope of
      // 0.05 settles at once; 0.15 needs a second pass, and if that yields 0.16 the loop ends with
      // 0.16.
      const bool settled = std::fabs(along - pitch) < drill_geometry::kSettleTolerance &&
                           std::fabs(across - roll) < drill_geometry::kSettleTolerance;
      pitch = along;
      roll = across;
      if (settled)
        break;
    }
  }
  // If the surface gave no usable 3D point, the requested one is used.
  if (!target.Ok3DGrid())
    target = point;
  double headMain = 0.0;
  double headCross = 0.0;
  if (m_head) {
    m_head->GetMainSlope(headMain);
    m_head->GetCrossSlope(headCross);
  }
  CGeo7PTrans body(geo_nee{0.0, 0.0, 0.0}, -headMain, headCross, heading, target.Easting(), target.Northing(),
                   target.Elevation(), 1.0, 0.0, 0.0);
  // Seen from the boom pivot, the antenna lies at the negated local pivot. A pivot 3 ahead of and
  // 1.5 below the antenna puts the antenna 3 behind and 1.5 above the target before the frame is
  // turned.
  CGeoPoint antenna(-pivotLocal.Northing(), -pivotLocal.Easting(), -pivotLocal.Elevation());
  antenna.GridTransform(body);
  m_gps->ChangeSimulatorPos(antenna);
  m_gps->SetSimulatorHeightOffset(heightOffset);
}

void CDrillMachine::UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record)
{
  CMachine::UpdateVeskMachineData(record);
  // The base class fills the record first and these values overwrite its slots. Without a head,
  // slots 0 to 3 stay as the base left them.
  if (m_head) {
    CGeo7PTrans& frame = m_head->Trans();
    record.machineValues[0] = static_cast<float>(frame.RotY());
    record.machineValues[1] = static_cast<float>(-frame.RotX());
    record.machineValues[2] = 0.0f;
    record.machineValues[3] = static_cast<float>(frame.RotZ());
  }
  const ArmAngles a = Angles();
  record.machineValues[4] = static_cast<float>(a.boom);
  record.machineValues[5] = static_cast<float>(a.secondaryBoom);
  record.machineValues[6] = 0.0f;
  record.machineValues[7] = static_cast<float>(a.head);
  record.machineValues[8] = static_cast<float>(a.headRoll);
}

void CDrillMachine::OnDoMachineLogging(mblog_Position* record)
{
  CMachine::OnDoMachineLogging(record);
  if (!record)
    return;
  const ArmAngles a = Angles();
  // Slot 2 is passed over; OnSimulatorPlaybackUpdate reads the same four slots back, so the two
  // must change together.
  record->componentAngles[0] = a.boom;
  record->componentAngles[1] = a.secondaryBoom;
  record->componentAngles[3] = a.head;
  record->componentAngles[4] = a.headRoll;
}

void CDrillMachine::OnSimulatorPlaybackUpdate()
{
  const mblog_Position& record = PlaybackRecord();
  // The angles are put in place before the base class handles the record, so work it triggers
  // finds the arm of the same record.
  UpdateArmAngles(record.componentAngles[0], record.componentAngles[1], record.componentAngles[3],
                  record.componentAngles[4]);
  CMachine::OnSimulatorPlaybackUpdate();
}
