// The excavator's arm kinematics: what the body, arm and tilt sensors report, turned into the arm
// angles, the body, segment and attachment frames and the reference points of the machine frame
// (boom, stick and bucket pivots, the cutting edge and the bucket corners).
#include "rigvane/excavators/Excavator.h"

#include "dovrel/compass/TnrCompass.h"
#include "dovrel/implement/ExcavatorAttachment.h"
#include "dovrel/implement/ExcavatorBucket.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "platform/mfc/Afx.h"
#include "rigvane/machine/SensorPitch.h"
#include "tessam/GeoLine.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;
// Below this machine roll a kind-1 inclinometer's pitch is taken as it is.
constexpr double kNoRoll = 0.0001;
// Sloped side walls count only above this side angle (5 degrees).
constexpr double kMinSideAngle = 0.0872664625997165;
// The part of the bucket length at which the top corners sit.
constexpr double kTopCornerFraction = 0.1;
// The rest of the bucket length below the top corners, 1 - 0.1; the two fractions have to change
// together.
constexpr double kTopCornerSideFraction = 0.9;

bool IsSet(double value) { return value != GEO_UNSET; }

// The hub's inclinometers that deliver an absolute angle of their own (kind 2): no machine-roll
// compensation.
bool AbsoluteAngleSensor(vendrak::CAttitudeSensor* sensor)
{
  const std::string& type = sensor->GetType();
  return type == "acs360" || type == "kelvrun";
}

// A point plus a (northing, easting, elevation) triple.
CGeoPoint Offset(CGeoPoint from, double dn, double de, double dz)
{
  return CGeoPoint(from.Northing() + dn, from.Easting() + de, from.Elevation() + dz);
}

// A vector of the attachment's own frame (x across, y along, z up) turned by a pure rotation.
geo_vector Rotated(const geo_vector& v, double rotX, double rotY, double rotZ)
{
  CGeo7PTrans rotation(geo_nee{0.0, 0.0, 0.0}, rotX, rotY, rotZ, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  geo_vector out = v;
  rotation.RotateVector(out);
  return out;
}

} // namespace

// ---- Angle corrections ----

double CExcavator::NormaliseSensorAngle(double angle) { return CImplement::NormaliseSensorAngle(angle); }

// Takes the machine roll r out of a sensor pitch p, then adds the offset o. The sine of the pitch
// is divided by cos(r): p = 0.5 and r = 0.2 give 0.4794 / 0.9801 = 0.4892, an angle of 0.511. The
// first argument, the main slope, plays no part.
double CExcavator::MachineRollCompensatedSensorPitch(double, double r, double p, double o)
{
  if (std::fabs(r) < kNoRoll)
    return p + o;
  const double ratio = std::sin(p) / std::cos(r);
  // A steep pitch with a large roll can push the ratio past 1, where asin has no answer. NaN is
  // tested first because clamp would pass it through.
  const double x = std::isnan(ratio) ? 0.0 : std::clamp(ratio, -1.0, 1.0);
  double a = std::asin(x);
  // asin only answers between -pi/2 and pi/2, so a segment folded past the vertical is mirrored
  // back. Without the roll term, p = 2.5 gives asin 0.642, and pi - 0.642 is 2.5 again.
  if (std::fabs(p) > kHalfPi)
    a = kPi - a;
  return NormaliseSensorAngle(a + o);
}

double CExcavator::RollCompensatedSensorPitch(double p, double r, double mp, double mr)
{
  return MountCompensatedSensorPitch(p, r, mp, mr);
}

// Turns the angle measured on the linkage into the attachment angle through two triangles that
// share the diagonal x. With all four lengths 1, DogboneA2 = 0 and a = stick + pi/2, t is 0, x is
// 1.414, both cosines are 0.707 and the result is the stick angle. If a value is unset or a
// triangle cannot be solved, a comes back unchanged.
double CExcavator::ApplyDogboneCompensation(double a)
{
  const XMLExcavator& e = m_excavator;
  if ((e.Flags & kDogboneFlag) == 0 || !IsSet(m_dogboneSumOfSquares) || !IsSet(m_dogboneDifferenceOfSquares) ||
      !IsSet(e.DogboneA2))
    return a;
  const double t = 2.0 * e.DogboneLen1 * e.DogboneLen4 * std::cos(a - m_excavatorStickAngle - e.DogboneA2);
  if (t > m_dogboneSumOfSquares)
    return a;
  const double x = std::sqrt(m_dogboneSumOfSquares - t);
  if (x == 0.0 || e.DogboneLen3 == 0.0 || e.DogboneLen4 == 0.0)
    return a;
  const double c1 = (x * x + e.DogboneLen4 * e.DogboneLen4 - e.DogboneLen1 * e.DogboneLen1) / (2.0 * x * e.DogboneLen4);
  // Written as a negated range test so that NaN fails it too; outside the range acos has no value.
  if (!(c1 >= -1.0 && c1 <= 1.0))
    return a;
  // The angle between x and link 3, opposite link 2, by the law of cosines; the stored difference
  // supplies both squared lengths.
  const double c2 = (x * x - m_dogboneDifferenceOfSquares) / (2.0 * x * e.DogboneLen3);
  if (!(c2 >= -1.0 && c2 <= 1.0))
    return a;
  return NormaliseSensorAngle((m_excavatorStickAngle + kPi - (e.DogboneA2 + kHalfPi)) - std::acos(c1) - std::acos(c2));
}

// A machine without a dogbone counts as calibrated. With one, the lengths are judged through the
// two precomputed values, so PrecomputeDogbone must have run since they last changed.
bool CExcavator::DogboneCalibratedOK()
{
  if ((m_excavator.Flags & kDogboneFlag) == 0)
    return true;
  return IsSet(m_dogboneSumOfSquares) && IsSet(m_dogboneDifferenceOfSquares) && IsSet(m_excavator.DogboneA2);
}

// ---- Dimensions ----

void CExcavator::ResetReferencePoints()
{
  m_points[CentreOfRotationPoint].SetGrid(0.0, 0.0, 0.0);
  m_bodyPOIs[L"Center of Rotation"] = CGeoPoint(0.0, 0.0, 0.0);
  const XMLExcavator& e = m_excavator;
  m_mainAntennaOffset = {e.MainOffsetRight, e.MainOffsetAhead, e.MainOffsetAbove};
  m_auxAntennaOffset = {e.AuxOffsetRight, e.AuxOffsetAhead, e.AuxOffsetAbove};
  if (In2DMode()) {
    m_points[BoomPivotPoint].SetGrid(e.BoomPivotAheadOfCenterOfRotation, e.BoomPivotRightOfCenterOfRotation, 0.0);
    return;
  }
  // The antenna offsets are measured from the boom pivot.
  m_points[BoomPivotPoint].SetGrid(-e.MainOffsetAhead, -e.MainOffsetRight, -e.MainOffsetAbove);
  // The signs flip because the offsets lead from the pivot to the antenna: one 1.5 behind (-1.5),
  // 0.4 right and 2.0 above puts the pivot at (1.5, -0.4, -2.0). A pivot 0.3 ahead of the centre
  // of rotation then puts the centre at northing 1.2.
  CGeoPoint& pivot = m_points[BoomPivotPoint];
  m_points[CentreOfRotationPoint].SetGrid(pivot.Northing() - e.BoomPivotAheadOfCenterOfRotation,
                                          pivot.Easting() - e.BoomPivotRightOfCenterOfRotation, 0.0);
}

// Stores the parts of the dogbone formula that depend on link lengths alone. An unset length makes
// its result unset, which ApplyDogboneCompensation answers by returning its input. Links 1 and 4
// of 0.5 and 0.4 store 0.41.
void CExcavator::PrecomputeDogbone()
{
  const XMLExcavator& e = m_excavator;
  m_dogboneSumOfSquares = IsSet(e.DogboneLen1) && IsSet(e.DogboneLen4)
                              ? e.DogboneLen1 * e.DogboneLen1 + e.DogboneLen4 * e.DogboneLen4
                              : GEO_UNSET;
  m_dogboneDifferenceOfSquares = IsSet(e.DogboneLen2) && IsSet(e.DogboneLen3)
                                     ? e.DogboneLen2 * e.DogboneLen2 - e.DogboneLen3 * e.DogboneLen3
                                     : GEO_UNSET;
}

void CExcavator::CalcRawValues()
{
  ResetReferencePoints();
  BuildOutlines();
  PrecomputeDogbone();
}

// Needed after a change to the excavator's dimensions: UpdatePOIs and the dogbone step start from
// the stored values and do not rebuild them.
void CExcavator::UpdateDimensions()
{
  CSingleLock pass(&m_machineLock, TRUE);
  CalcRawValues();
}

// ---- Sensor readings ----

bool CExcavator::ReadSegmentAngle(vendrak::CAttitudeSensor* sensor, double offset, double& angle)
{
  if (!sensor || !sensor->IsOnline())
    return false;
  float pitch = 0.0f;
  // A reading that is no number (a damaged frame) is no reading: the angle keeps its last value.
  if (!sensor->GetPitch(pitch) || !std::isfinite(pitch))
    return false;
  // The compensation uses the body's roll, so m_crossSlope has to be brought up to date before a
  // segment is read.
  if (AbsoluteAngleSensor(sensor))
    angle = NormaliseSensorAngle(pitch + offset);
  else
    angle = MachineRollCompensatedSensorPitch(m_mainSlope, m_crossSlope, pitch, offset);
  return true;
}

// Runs a whole sensor pass, not just the slopes. The order matters: later steps read members that
// earlier ones set, so a step moved forward would work with values from the pass before. Slopes
// and angles persist between passes, which is how a silent sensor keeps its last value.
void CExcavator::CalcMainCrossSlope(CGeoPoint& position)
{
  // 1. Body attitude.
  if (m_bodyInclinometer && m_bodyInclinometer->IsOnline()) {
    float pitch = 0.0f;
    float roll = 0.0f;
    if (m_bodyInclinometer->GetPitchRoll(pitch, roll) && std::isfinite(pitch) && std::isfinite(roll)) {
      m_mainSlope = pitch;
      m_crossSlope = roll;
    }
  } else if (!SimulatorInPlaybackMode() && SimulatorActive()) {
    // The simulated body pitches by the operator's offset. It is the pitch itself, not added to
    // the pitch of the pass before: added on every pass it would grow without end.
    m_mainSlope = m_simulatorPitchOffset;
  }

  // 2. In 2D the position is the main sensor's; a body without an attitude source is level.
  if (In2DMode()) {
    m_primarySensor->GetPosition(position);
    const bool di2 = m_excavator.DI2;
    // With DI2 set, only the first DI2 sensor prevents levelling; a body inclinometer does not. An
    // active simulator is levelled too, whatever pitch step 1 gave it.
    if (SimulatorActive() || (!di2 && !m_bodyInclinometer && !m_do1Inclinometers[0]) || (di2 && !m_di2Sensors[0])) {
      m_mainSlope = 0.0;
      m_crossSlope = 0.0;
    }
  }

  // 3. The body frame: machine-frame points (origin at the main sensor) to grid.
  const double bearing = Bearing();
  // Set takes easting before northing, the reverse of the CGeoPoint constructor.
  m_bodyTrans.Set(geo_nee{0.0, 0.0, 0.0}, -m_mainSlope, m_crossSlope, bearing, position.Easting(),
                  position.Northing(), position.Elevation(), 1.0, 0.0, 0.0);

  // 4. The current attachment's record.
  const XMLExcavatorAttachment record = CurrentAttachmentRecord();

  // 5. The arm segments; a sensor that gives nothing leaves its angle.
  ReadSegmentAngle(m_boomInclinometer, m_excavator.BoomSensorPitchOffset, m_excavatorBoomAngle);
  ReadSegmentAngle(m_secondaryBoomInclinometer, m_excavator.SecondaryBoomSensorPitchOffset,
                   m_excavatorSecondaryBoomAngle);
  // Read twice: without the offset for m_rawStickAngle, then with it for the angle the geometry
  // uses. The stick comes before the bucket because the dogbone step works relative to the stick
  // angle.
  if (ReadSegmentAngle(m_stickInclinometer, 0.0, m_rawStickAngle))
    ReadSegmentAngle(m_stickInclinometer, m_excavator.StickSensorPitchOffset, m_excavatorStickAngle);
  // The linkage correction runs only on a fresh reading. On a kept angle it would convert an
  // already converted value again.
  if (ReadSegmentAngle(m_bucketInclinometer, m_excavator.BucketSensorPitchOffset, m_excavatorAttachmentAngle))
    m_excavatorAttachmentAngle = ApplyDogboneCompensation(m_excavatorAttachmentAngle);

  // 6. The attachment's roll.
  if (m_excavator.Flags & kNoAttachmentSensorFlag) {
    // An absolute angle of -pi/2 hangs plumb: UpdatePOIs subtracts the body pitch from it, unless
    // the angles come from outside, and the body frame puts it back.
    m_excavatorAttachmentAngle = -kHalfPi;
    m_excavatorAttachmentRoll = 0.0;
  } else if (m_attachment && m_attachment->IsTiltingAttachment()) {
    if (m_tiltInclinometer && m_tiltInclinometer->IsOnline()) {
      const XMLInclinometer config = m_attachment->TiltSensorConfig();
      if (config.Type == L"EPSON-EKF") {
        float pitch = 0.0f;
        float roll = 0.0f;
        if (m_tiltInclinometer->GetPitchRoll(pitch, roll) && std::isfinite(pitch) && std::isfinite(roll))
          m_attachment->CalcTiltingAttachmentPitchAndRoll(m_crossSlope, pitch, roll, record.TiltBucketSensorPitchOffset,
                                                          record.TiltBucketSensorRollOffset, m_excavatorAttachmentAngle,
                                                          m_excavatorAttachmentRoll);
      } else {
        float tilt = 0.0f;
        if (m_tiltInclinometer->GetPitch(tilt) && std::isfinite(tilt)) {
          m_excavatorAttachmentAngle = NormaliseSensorAngle(m_excavatorAttachmentAngle + record.TiltBucketSensorPitchOffset);
          // Both forms take the roll of the pass before as an input, so it must not be cleared
          // ahead of the call.
          if (m_attachment->IsTiltSensorDualAxis())
            m_excavatorAttachmentRoll = m_attachment->CalcTiltingAttachmentPitchAndRollDualAxis(
                m_crossSlope, m_excavatorAttachmentAngle, m_excavatorAttachmentRoll, tilt,
                record.TiltBucketSensorRollOffset);
          else
            m_excavatorAttachmentRoll = m_attachment->CalcTiltingAttachmentPitchAndRollSingleAxis(
                m_crossSlope, m_excavatorAttachmentAngle, m_excavatorAttachmentRoll, tilt,
                record.TiltBucketSensorRollOffset, record.TiltBucketSensorMountOffset - record.TiltBucketSensorPitchOffset);
        }
      }
    }
  } else {
    // Clears the roll that a tilting attachment fitted earlier may have left.
    m_excavatorAttachmentRoll = 0.0;
  }

  // 7. Points.
  m_excavatorAttachmentRotation = 0.0;
  UpdatePOIs();

  // 8. The mode's follow-up.
  if (In2DMode()) {
    CalcControlData();
    UpdateHobriskButton();
  } else {
    m_primarySensor->SetSecondarySensorsOnline(AllSensorsOnline());
    m_primarySensor->SetDogboneCalibrated(DogboneCalibratedOK());
  }

  // 9. Segment and attachment frames.
  while (m_componentFrames.size() < 3)
    m_componentFrames.emplace_back();
  // Boom, secondary boom, stick, in that order. The frames only turn, without a shift, and use the
  // absolute angles rather than those relative to the body.
  const double segments[3] = {m_excavatorBoomAngle, m_excavatorSecondaryBoomAngle, m_excavatorStickAngle};
  for (int i = 0; i < 3; ++i)
    m_componentFrames[static_cast<std::size_t>(i)].Set(geo_nee{0.0, 0.0, 0.0}, -segments[i], m_crossSlope, bearing, 0.0,
                                                       0.0, 0.0, 1.0, 0.0, 0.0);
  // 2 pi minus the angle is the negated angle, a full turn aside, the same sign rule as for the
  // segments. This frame turns by the attachment's rotation, not by the machine bearing.
  m_attachmentFrame.Set(geo_nee{0.0, 0.0, 0.0},
                        2 * kPi - geo_normalised_bearing(m_excavatorAttachmentAngle + record.SensorRotationOffset),
                        m_excavatorAttachmentRoll, m_excavatorAttachmentRotation, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
}

// ---- Reference points ----

void CExcavator::UpdatePOIs()
{
  // 1.
  SetSimulatorHeightOffset(0.0);
  const XMLExcavatorAttachment record = CurrentAttachmentRecord();
  const XMLExcavator& e = m_excavator;

  // 2. Relative angles (absolute ones from an outside source).
  const double pitch = m_externalAngleSource ? 0.0 : m_mainSlope;
  // Sensor angles are absolute, while the machine frame pitches with the body. A boom at 0.6 on a
  // body pitched 0.1 is at 0.5 here, and m_bodyTrans brings the 0.1 back on the way to the grid.
  auto relative = [&](double angle) {
    return m_externalAngleSource ? angle : NormaliseSensorAngle(angle - pitch);
  };
  const double beta = relative(m_excavatorBoomAngle);
  const double beta2 = relative(m_excavatorSecondaryBoomAngle);
  const double sigma = relative(m_excavatorStickAngle);
  const double alpha = relative(m_excavatorAttachmentAngle);
  const double rho = m_excavatorAttachmentRoll;
  const double omega = m_excavatorAttachmentRotation;

  // 3, 4. Boom, secondary boom and stick.
  m_points[BoomJointPoint] = m_points[BoomPivotPoint];
  // Without a secondary boom the joint falls on the boom pivot and the boom itself reaches the
  // stick pivot. With one, the boom ends at the joint. A boom of 6.0 at 30 degrees moves its end
  // by (5.196, 0, 3.0).
  double segmentAngle = beta;
  double segmentLength = e.BoomLength;
  if (e.Flags & kSecondaryBoomFlag) {
    m_points[BoomJointPoint] =
        Offset(m_points[BoomPivotPoint], std::cos(beta) * e.BoomLength, 0.0, std::sin(beta) * e.BoomLength);
    segmentAngle = beta2;
    segmentLength = e.SecondaryBoomLength;
  }
  m_points[StickPivotPoint] = Offset(m_points[BoomJointPoint], std::cos(segmentAngle) * segmentLength, 0.0,
                                     std::sin(segmentAngle) * segmentLength);
  m_points[BucketPivotPoint] =
      Offset(m_points[StickPivotPoint], std::cos(sigma) * e.StickLength, 0.0, std::sin(sigma) * e.StickLength);
  CGeoPoint& bucketPivot = m_points[BucketPivotPoint];

  // 5. The laser receiver on the stick.
  if (In2DMode()) {
    // Along runs from the bucket pivot back up the stick, left is square to the stick in the
    // vertical plane, and above is the sideways distance. With right-side mounting, offsets of
    // 1.0, 0.2 and 0.1 give (-1.0, 0.1, 0.2) for a level stick and (0.2, 0.1, 1.0) for one hanging
    // straight down.
    const double along = m_hobrisk.LaserOffsetAlongPivotLine;
    const double left = m_hobrisk.LaserOffsetLeftOfPivotLine;
    const double above = m_hobrisk.LaserOffsetAbovePivotLine;
    m_points[LaserReceiverPoint] =
        Offset(bucketPivot, -along * std::cos(sigma) - left * std::sin(sigma),
               m_hobrisk.LaserMountedLeftSide ? -above : above, left * std::cos(sigma) - along * std::sin(sigma));
  }

  // 6. The tilt axis.
  const bool tilting = (record.Flags & CExcavatorAttachment::kTilting) != 0;
  if (tilting) {
    const double t = record.TiltPivotOffset;
    // The normal point is one unit from the tilt pivot, so the pair gives the axis direction:
    // level and ahead when alpha is -pi/2.
    m_points[TiltPivotPoint] = Offset(bucketPivot, t * std::cos(alpha), 0.0, t * std::sin(alpha));
    m_points[TiltNormalPoint] = Offset(m_points[TiltPivotPoint], -std::sin(alpha), 0.0, std::cos(alpha));
  }

  // 7. The attachment's own frame.
  if (m_attachment) {
    CGeoPoint position;
    CString name;
    if (In2DMode()) {
      // The lock covers only the copying of the position and is released before UpdateTrans runs.
      CSingleLock hold(&m_positionLock, TRUE);
      position = m_lastPosition;
      name = L"gps";
    } else {
      m_primarySensor->GetPosition(position);
      name = m_primarySensor->Name();
    }
    m_attachment->UpdateTrans(position, name, m_mainSlope, m_crossSlope, true, Bearing(), 0.0);
  }

  const double length = record.Length;
  const double halfWidth = record.Width / 2;
  // The lower limit also keeps tan(SideAngle), a divisor below, away from zero.
  const bool sloped = (record.Flags & CExcavatorAttachment::kTrapezoidal) && record.SideAngle > kMinSideAngle;
  const bool wheel = (record.Flags & CExcavatorAttachment::kCuttingWheel) != 0;

  // 8. Cutting wheel.
  if (wheel && !tilting) {
    const double gamma = alpha + record.SensorRotationOffset;
    m_points[WheelMidPoint] = Offset(bucketPivot, length * std::cos(gamma), 0.0, length * std::sin(gamma));
    m_points[WheelLeftPoint] = Offset(m_points[WheelMidPoint], 0.0, -halfWidth, 0.0);
    m_points[WheelRightPoint] = Offset(m_points[WheelMidPoint], 0.0, halfWidth, 0.0);
    if (auto* cutter = dynamic_cast<CExcavatorCuttingWheel*>(m_attachment))
      cutter->UpdatePOI(m_points[WheelLeftPoint], m_points[WheelMidPoint], m_points[WheelRightPoint]);
  }

  if (!tilting && !wheel) {
    // 9. A bucket hanging straight from its pivot.
    const double gamma = alpha + record.SensorRotationOffset;
    m_points[MidEdgePoint] = Offset(bucketPivot, length * std::cos(gamma), 0.0, length * std::sin(gamma));
    m_points[LeftEdgePoint] = Offset(m_points[MidEdgePoint], 0.0, -halfWidth, 0.0);
    m_points[RightEdgePoint] = Offset(m_points[MidEdgePoint], 0.0, halfWidth, 0.0);
    // Sloped sides widen the top by the height above the edge over tan(SideAngle). Width 1.0,
    // length 1.5, base angle 90 degrees and side angle 80 degrees give 0.5 + 0.9 * 1.5 / 5.671 =
    // 0.738 to each side.
    double top = halfWidth;
    if (sloped)
      top += kTopCornerSideFraction * length * std::sin(record.BaseAngle) / std::tan(record.SideAngle);
    m_points[LeftTopPoint] = Offset(bucketPivot, kTopCornerFraction * length * std::cos(gamma), -top,
                                    kTopCornerFraction * length * std::sin(gamma));
    m_points[RightTopPoint] = Offset(bucketPivot, kTopCornerFraction * length * std::cos(gamma), top,
                                     kTopCornerFraction * length * std::sin(gamma));
    // The floor leaves the edge at the base angle from the line back to the pivot, and turns with
    // the bucket.
    const double delta = geo_normalised_bearing(gamma + kPi - record.BaseAngle);
    // With gamma = -pi/2 and a base angle of pi/2, delta is 0, and the point lies half a bucket
    // length ahead of the edge at the same height.
    m_points[BucketBasePoint] =
        Offset(m_points[MidEdgePoint], std::cos(delta) * length / 2, 0.0, std::sin(delta) * length / 2);
  } else if (tilting) {
    // 10. A tilting bucket: its edge vectors in its own frame, turned by rotation, tilt and pitch.
    const double theta = record.CalculatedAngle;
    // Distance and angle locate the edge from the tilt pivot: 1.2 at 0.5 rad is 0.575 along and
    // 1.053 down.
    const double edge = record.CalculatedDistance;
    const double along = edge * std::sin(theta);
    const double down = -edge * std::cos(theta);
    // The top corners sit at the height of the tilt pivot here, so the whole drop to the edge
    // counts and no length fraction is used.
    double top = halfWidth;
    if (sloped)
      top = std::sin(record.BaseAngle) * edge * std::cos(theta) / std::tan(record.SideAngle) + halfWidth;
    struct Corner {
      ExcavatorPoint point;
      geo_vector v; // x across, y along, z up
    };
    Corner corners[] = {
        {MidEdgePoint, {0.0, along, down}},
        {LeftEdgePoint, {-halfWidth, along, down}},
        {RightEdgePoint, {halfWidth, along, down}},
        {LeftTopPoint, {-top, 0.0, 0.0}},
        {RightTopPoint, {top, 0.0, 0.0}},
        {BucketBasePoint,
         {0.0, std::sin(record.BaseAngle) * length / 2 + along, std::cos(record.BaseAngle) * length / 2 + down}},
    };
    const bool rotator = (record.Flags & CExcavatorAttachment::kRotating) != 0;
    // The order of the turns matters: rotator, tilt, then pitch. The rotator offset is added after
    // the first turn, so it does not swing with omega but still follows the pitch.
    for (Corner& corner : corners) {
      geo_vector v = corner.v;
      if (rotator) {
        v = Rotated(v, 0.0, 0.0, omega);
        v.y += record.RotatorPivotOffset;
      }
      v = Rotated(v, 0.0, rho, 0.0);
      // The corners are laid out for a hanging bucket, so alpha = -pi/2 needs no turn.
      v = Rotated(v, -geo_normalised_bearing(alpha + kHalfPi), 0.0, 0.0);
      m_points[corner.point] = Offset(m_points[TiltPivotPoint], v.y, v.x, v.z);
    }
  }

  // 11. The bucket takes its points and headings.
  if (auto* bucket = dynamic_cast<CExcavatorBucket*>(m_attachment)) {
    bucket->UpdatePOI(m_points[LeftEdgePoint], m_points[MidEdgePoint], m_points[RightEdgePoint],
                      m_points[BucketBasePoint]);
    bucket->SetHeadings(SectionDrawingBearing(), Bearing());
  }

  // 12.
  m_poisValid = true;
}

// ---- Sensor health, compass, pivots ----

bool CExcavator::AllSensorsOnline()
{
  if (SimulatorActive())
    return true;
  // A present sensor that is offline fails; a missing one fails unless an outside link stands in.
  auto judge = [&](vendrak::CAttitudeSensor* sensor, int segment) {
    // In both link arrays index 0 is the body, 1 the boom, 2 the secondary boom and 3 the stick.
    if (!sensor)
      return m_do1Inclinometers[segment] != nullptr || m_di2Sensors[segment] != nullptr;
    return sensor->IsOnline();
  };
  if (!judge(m_bodyInclinometer, 0) || !judge(m_boomInclinometer, 1) || !judge(m_stickInclinometer, 3))
    return false;
  // A missing bucket or tilt sensor is accepted; one that is present must be online.
  if (m_bucketInclinometer && !m_bucketInclinometer->IsOnline())
    return false;
  if (m_attachment && m_attachment->IsTiltingAttachment() && m_tiltInclinometer && !m_tiltInclinometer->IsOnline())
    return false;
  // A secondary boom whose sensor has node ID 0 or 4294967295 is not judged at all.
  const DWORD secondaryNode = m_excavator.SecondaryBoomSensor.NodeID;
  if ((m_excavator.Flags & kSecondaryBoomFlag) && secondaryNode != 0 && secondaryNode != 4294967295u)
    return judge(m_secondaryBoomInclinometer, 2);
  return true;
}

double CExcavator::CompassRawHeading()
{
  if (m_compass && m_compass->InUse() && m_compass->Enabled() && m_compass->Online())
    return m_compass->GetRawHeading();
  return GEO_UNSET;
}

void CExcavator::BoomPivotPt(CGeoPoint& out, CGeo7PTrans* frame)
{
  out = m_points[BoomPivotPoint];
  if (frame)
    out.GridTransform(*frame);
}

// The transform works on the caller's copies; m_points has to stay in the machine frame for other
// readers.
void CExcavator::GetPivotPoints(CGeoPoint& boom, CGeoPoint& stick, CGeoPoint& bucket, bool toGrid)
{
  boom = m_points[BoomPivotPoint];
  stick = m_points[StickPivotPoint];
  bucket = m_points[BucketPivotPoint];
  if (toGrid) {
    boom.GridTransform(m_bodyTrans);
    stick.GridTransform(m_bodyTrans);
    bucket.GridTransform(m_bodyTrans);
  }
}

// The third result is the distance along the slope, not a gradient or an angle.
void CExcavator::CalculateBoomPivotToBucket(double& horizontal, double& vertical, double& slope)
{
  CGeoPoint pivot;
  BoomPivotPt(pivot, &m_bodyTrans);
  CGeoPoint mid;
  if (m_attachment)
    m_attachment->MidEdge(mid, true);
  CGeoLine line(pivot, mid);
  horizontal = line.GridHDistance();
  vertical = line.GeoidVDistance();
  slope = line.GridSlopeDistance();
}

// ---- Positions from outside: playback, simulation, a mirrored machine ----

void CExcavator::UpdateArmAngles(double boom, double secondaryBoom, double stick, double attachment,
                                 double attachmentRoll)
{
  // Only the angles change here. The points follow at the next UpdatePOIs, which UpdatePosition
  // runs, so the angles go in first.
  m_excavatorBoomAngle = boom;
  m_excavatorSecondaryBoomAngle = secondaryBoom;
  m_excavatorStickAngle = stick;
  m_excavatorAttachmentAngle = attachment;
  m_excavatorAttachmentRoll = attachmentRoll;
}

void CExcavator::UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                                double mainSlope)
{
  // Saved before the base-class call and put back after it, so that a position from outside leaves
  // the design slopes as they were.
  const double designCross = m_implement->DesignCrossSlope();
  const double designMain = m_implement->DesignMainSlope();
  CMachine::UpdatePosition(position, heading, implementRotation, crossSlope, mainSlope);
  m_mainSlope = mainSlope;
  m_crossSlope = crossSlope;
  m_implement->SetDesignSlopes(designMain, designCross);
  UpdatePOIs();
}

void CExcavator::CalcHeading(double minimumMove) { CMachine::CalcHeading(minimumMove); }

void CExcavator::UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record)
{
  CMachine::UpdateVeskMachineData(record);
  // The attitude group from the attachment's frame (rotations: -pitch, roll, heading).
  if (m_attachment) {
    CGeo7PTrans& frame = m_attachment->Trans();
    // Roll comes first and pitch second; the minus undoes the negated pitch of the frame. Slot 2
    // stays zero and slot 3 is the heading.
    record.machineValues[0] = static_cast<float>(frame.RotY());
    record.machineValues[1] = static_cast<float>(-frame.RotX());
    record.machineValues[2] = 0.0f;
    record.machineValues[3] = static_cast<float>(frame.RotZ());
  } else {
    for (int i = 0; i < 4; ++i)
      record.machineValues[i] = 0.0f;
  }
  record.machineValues[4] = static_cast<float>(m_excavatorBoomAngle);
  record.machineValues[5] = static_cast<float>(m_excavatorSecondaryBoomAngle);
  record.machineValues[6] = static_cast<float>(m_excavatorStickAngle);
  record.machineValues[7] = static_cast<float>(m_excavatorAttachmentAngle);
  record.machineValues[8] = static_cast<float>(m_excavatorAttachmentRoll);
}
