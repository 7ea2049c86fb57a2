// CWheelLoader: the body attitude, the boom and bucket angles, the eight body-frame points and the
// cutting edge's points of interest; the resting pose, the view points and the avoidance area.
#include "rigvane/smallmachines/WheelLoader.h"

#include "dovrel/implement/LoaderBucket.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "morvath/GeoMatrix.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurfaceIterator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wheelloader_kinematics {

// Below this roll a sensor's pitch needs no compensation (radians).
constexpr double kRollCompensationThreshold = 0.0001;
// The resting pose's search: steps of 0.05 degrees down from level to a quarter turn, the first
// that puts the bucket pivot within 5 mm of the ground.
constexpr double kRestStepDegrees = 0.05;
constexpr double kRestLimitDegrees = -90.0;
constexpr double kRestGroundTolerance = 0.005;
constexpr double kDegree = 0.017453292519943295;
// The bucket's back points: along and up the edge line as parts of the bucket length.
constexpr double kBackAlong = 0.1;
constexpr double kBackUp = 0.9;
// Unlike kBackUp, which scales the edge's own rise, this part of the bucket length is added to the
// edge's height before the bucket is rolled and pitched.
constexpr double kTiltBackUp = 0.7;

// Rounding, or a steep pitch on a rolled machine, can push a sine ratio past 1, where asin gives
// NaN: sin(1.5) / cos(0.2) is about 1.018 and becomes 1, a quarter turn.
double ClampUnit(double x)
{
  return std::clamp(x, -1.0, 1.0);
}

CGeoPoint Offset(CGeoPoint from, double north, double east, double elevation)
{
  return CGeoPoint(from.Northing() + north, from.Easting() + east, from.Elevation() + elevation);
}

// Rotations about the origin with no shift and scale 1.
CGeo7PTrans Rotation(double rotX, double rotY)
{
  const geo_nee origin{0.0, 0.0, 0.0};
  return CGeo7PTrans(origin, rotX, rotY, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
}

} // namespace wheelloader_kinematics

using namespace wheelloader_kinematics;

// ---- Sensor pitch compensation ----

double CWheelLoader::MachineRollCompensatedSensorPitch(double roll, double pitch)
{
  if (std::fabs(roll) < kRollCompensationThreshold)
    return pitch;
  const double a = std::asin(ClampUnit(std::sin(pitch) / std::cos(roll)));
  // asin answers only within a quarter turn of level, so a pitch beyond that is mirrored back:
  // pitch 2.0 with roll 0.1 gives an a of about 1.153 and a result of about 1.989.
  return std::fabs(pitch) > std::numbers::pi / 2.0 ? std::numbers::pi - a : a;
}

// Builds a unit vector from the sensor's pitch p and roll r, turns it by m2 about the first axis
// and then by m1 about the second, and takes the pitch from its first and third components. With
// m1 and m2 both zero the rotations change nothing, so the shortcut gives the same angle without
// matrices.
double CWheelLoader::RollCompensatedSensorPitch(double p, double r, double m1, double m2)
{
  if (m1 == 0.0 && m2 == 0.0)
    return std::atan2(std::sin(p), std::cos(r) * std::cos(p));
  CGeoMatrix ry(3, 3), rx(3, 3), v(3, 1);
  ry.Set(0, 0, std::cos(m1)), ry.Set(0, 2, std::sin(m1)), ry.Set(1, 1, 1.0);
  ry.Set(2, 0, -std::sin(m1)), ry.Set(2, 2, std::cos(m1));
  rx.Set(0, 0, 1.0), rx.Set(1, 1, std::cos(m2)), rx.Set(1, 2, -std::sin(m2));
  rx.Set(2, 1, std::sin(m2)), rx.Set(2, 2, std::cos(m2));
  v.Set(0, 0, std::sin(p)), v.Set(1, 0, -std::sin(r) * std::cos(p)), v.Set(2, 0, std::cos(r) * std::cos(p));
  CGeoMatrix g = ry;
  g *= rx;
  g *= v;
  return std::atan2(g.Get(0, 0), g.Get(2, 0));
}

// ---- Pose ----

void CWheelLoader::GetPoints(CGeoPoint& boomPivot, CGeoPoint& boomTip, CGeoPoint& tiltPivot)
{
  // One lock covers the three copies, so they belong to the same pass.
  CSingleLock hold(&m_machineLock, TRUE);
  boomPivot = m_points[kBoomPivot];
  boomTip = m_points[kBoomTip];
  tiltPivot = m_points[kTiltPivot];
}

CGeoPoint CWheelLoader::BodyFramePoint(BodyPoint which)
{
  CSingleLock hold(&m_machineLock, TRUE);
  return which >= 0 && which < kBodyPointCount ? m_points[which] : CGeoPoint();
}

// Levels the angles only: the body-frame points and the body transform keep their values until
// they are next worked out.
void CWheelLoader::Reset()
{
  CSingleLock hold(&m_machineLock, TRUE);
  m_mainSlope = 0.0;
  m_crossSlope = 0.0;
  m_boomAngle = 0.0;
  m_bucketAngle = 0.0;
  m_bucketRoll = 0.0;
}

void CWheelLoader::RestingPose()
{
  Reset();
  // Integer steps keep the search free of accumulated rounding.
  for (int step = 0;; ++step) {
    const double degrees = -kRestStepDegrees * step;
    if (degrees <= kRestLimitDegrees)
      break;
    const double alpha = degrees * kDegree;
    if (std::fabs(std::sin(alpha) * m_record.BoomLength + m_record.PivotHeight) < kRestGroundTolerance) {
      m_boomAngle = alpha;
      break;
    }
  }
}

void CWheelLoader::UpdatePOIs()
{
  // UpdatePosition and CalcMainCrossSlope already hold this lock when they call, so it has to be
  // one that the same thread can take again.
  CSingleLock hold(&m_machineLock, TRUE);
  const XMLWheelLoaderBucket bucket = CurrentBucketOrDefault();

  // Body attitude from the body inclinometer (its 32-bit readings widened).
  float p = 0.0f, r = 0.0f;
  if (m_bodyInclinometer && m_bodyInclinometer->IsOnline() && m_bodyInclinometer->GetData(p, r)) {
    // The roll is worked out first because the pitch below is divided by its cosine. Its sign is
    // turned round: with no pitch, a reading of 0.02 and an offset of 0.01 give a cross slope of
    // -0.03. Without a reading both slopes stay as they were.
    const double roll = -std::asin(std::sin(static_cast<double>(r) + m_record.BodySensorRollOffset) *
                                   std::cos(static_cast<double>(p)));
    m_crossSlope = roll;
    m_mainSlope =
        std::asin(ClampUnit(std::sin(static_cast<double>(p)) / std::cos(roll))) + m_record.BodySensorPitchOffset;
  }
  const double theta = m_mainSlope;
  const double phi = m_crossSlope;

  // Boom and bucket angles; a sensor of pitch type 1 reads against the body's roll.
  const auto sensorAngle = [phi](vendrak::CInclinometerSensor* sensor, double offset, double& angle) {
    // Without a reading the angle keeps its last value. The offset is added after the roll
    // compensation, which works on the sensor's own reading.
    float pitch = 0.0f;
    if (!sensor || !sensor->IsOnline() || !sensor->GetPitch(pitch))
      return;
    angle = pitch;
    if (sensor->GetPitchType() == vendrak::CAttitudeSensor::SlopeOne)
      angle = MachineRollCompensatedSensorPitch(phi, angle);
    angle += offset;
  };
  sensorAngle(m_boomInclinometer, m_record.BoomSensorPitchOffset, m_boomAngle);
  sensorAngle(m_bucketInclinometer, m_record.BucketSensorPitchOffset, m_bucketAngle);

  // Bucket roll from the tilt sensor of a tilting bucket.
  const bool tilting = m_bucket && m_bucket->IsTiltBucket();
  if (tilting) {
    if (m_tiltSensor && m_tiltSensor->IsOnline()) {
      // A sensor without a roll type supplies one angle, so the bucket angle set above goes in
      // with it; otherwise both readings are used. While the sensor is offline the last roll
      // stays.
      if (m_tiltSensor->GetRollType() == vendrak::CAttitudeSensor::SlopeNone) {
        float t = 0.0f;
        if (m_tiltSensor->GetPitch(t))
          m_bucket->CalcTiltBucketPitchAndRollSingleAxis(phi, m_bucketAngle, t, m_bucketRoll);
      } else {
        float tp = 0.0f, tr = 0.0f;
        if (m_tiltSensor->GetData(tp, tr))
          m_bucket->CalcTiltBucketPitchAndRoll(phi, tp, tr, m_bucketAngle, m_bucketRoll);
      }
    }
  } else {
    // Clears the roll that a tilting bucket may have left behind.
    m_bucketRoll = 0.0;
  }

  // Boom tip: the boom angle is against the horizontal, the body frame pitched by theta.
  const double a = NormaliseSensorAngle(m_boomAngle - theta);
  const double boom = m_record.BoomLength;
  // With the body pitched 0.1, the boom at 0.6 and 4 m long, a is 0.5 and the tip lies 3.51 m
  // ahead of the pivot and 1.92 m above it in the body frame.
  m_points[kBoomTip] = Offset(m_points[kBoomPivot], std::cos(a) * boom, 0.0, std::sin(a) * boom);
  const CGeoPoint tip = m_points[kBoomTip];

  if (tilting) {
    const double b = NormaliseSensorAngle(m_bucketAngle - theta);
    const double t = bucket.TiltPivotOffset;
    // The tilt pivot stands off the boom tip at right angles to the bucket's pitch: at b = 0 it is
    // t straight above the tip.
    m_points[kTiltPivot] = Offset(tip, -std::sin(b) * t, 0.0, std::cos(b) * t);
    const double l = bucket.Length, w = bucket.Width, s = bucket.SensorRotationOffset;
    // Height of the cutting edge against the tilt pivot. With s = 0 it is -t, which cancels the
    // pivot's own offset, so an unrolled bucket at b = 0 has its edge level with the boom tip and
    // l ahead of it.
    const double u = l * std::sin(s) - t;
    // (east, north, elevation) from the tilt pivot, turned by the roll, then by the pitch.
    geo_vector vectors[5] = {{0.0, l * std::cos(s), u},
                             {-w / 2.0, l * std::cos(s), u},
                             {w / 2.0, l * std::cos(s), u},
                             {-w / 2.0, kBackAlong * l, u + kTiltBackUp * l},
                             {w / 2.0, kBackAlong * l, u + kTiltBackUp * l}};
    CGeo7PTrans rollTrans = Rotation(0.0, m_bucketRoll);
    CGeo7PTrans pitchTrans = Rotation(-b, 0.0);
    // Roll must come before pitch, because the two rotations do not give the same result the other
    // way round. The order of the vectors must match the points from kEdgeCentre on: centre, left,
    // right, back left, back right.
    for (int i = 0; i < 5; ++i) {
      rollTrans.RotateVector(vectors[i]);
      pitchTrans.RotateVector(vectors[i]);
      m_points[kEdgeCentre + i] = Offset(m_points[kTiltPivot], vectors[i].y, vectors[i].x, vectors[i].z);
    }
  } else {
    const double c = NormaliseSensorAngle(LoaderBucketAngle(true) - theta);
    const double l = bucket.Length;
    const double w = m_bucket ? m_bucket->Width() : bucket.Width;
    const double ahead = std::cos(c) * l, up = std::sin(c) * l;
    m_points[kEdgeCentre] = Offset(tip, ahead, 0.0, up);
    m_points[kEdgeLeft] = Offset(tip, ahead, -w / 2.0, up);
    m_points[kEdgeRight] = Offset(tip, ahead, w / 2.0, up);
    // The back points stay close to the tip in plan but rise almost as far as the edge: with ahead
    // 2.0 and up 0.5 they lie 0.2 ahead and 0.45 up.
    m_points[kBackLeft] = Offset(tip, kBackAlong * ahead, -w / 2.0, kBackUp * up);
    m_points[kBackRight] = Offset(tip, kBackAlong * ahead, w / 2.0, kBackUp * up);
  }

  // The body-frame points are complete by now; what follows passes them on to the bucket.
  if (!m_bucket)
    return;
  CGeoPoint position;
  double heading = 0.0;
  {
    // Taken inside the machine lock and held just for the copy. Code that needs both locks must
    // take them in this order, or two threads could block each other.
    CSingleLock pose(&m_positionLock, TRUE);
    position = m_lastPosition;
    heading = m_heading;
  }
  m_bucket->UpdateTrans(position, L"gps", theta, phi, true, heading, 0.0);
  m_bucket->UpdatePOI(m_points[kEdgeLeft], m_points[kEdgeCentre], m_points[kEdgeRight]);
  m_gnss->SetSecondarySensorsOnline(AllSensorsOnline());
}

void CWheelLoader::UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                                  double mainSlope)
{
  CSingleLock hold(&m_machineLock, TRUE);
  // The machine's pose would give the bucket the body's slopes: the bucket keeps its own.
  double bucketCross = 0.0, bucketMain = 0.0;
  CSlopeSensor* crossSensor = m_implement->CrossSlopeSensor();
  CSlopeSensor* mainSensor = m_implement->MainSlopeSensor();
  // A slope that could not be read is not written back below, so the starting 0.0 does not reach
  // the sensor as if it were a reading.
  const bool haveCross = crossSensor && crossSensor->GetSlope(bucketCross);
  const bool haveMain = mainSensor && mainSensor->GetSlope(bucketMain);
  CMachine::UpdatePosition(position, heading, implementRotation, crossSlope, mainSlope);
  // UpdatePOIs works from these slopes when the body inclinometer gives no reading; a reading
  // replaces them.
  m_mainSlope = mainSlope;
  m_crossSlope = crossSlope;
  if (haveCross)
    crossSensor->SetDynamicSimulatedSlope(bucketCross);
  if (haveMain)
    mainSensor->SetDynamicSimulatedSlope(bucketMain);
  UpdatePOIs();
}

void CWheelLoader::CalcMainCrossSlope(CGeoPoint& point)
{
  CSingleLock hold(&m_machineLock, TRUE);
  const double heading = Bearing();
  if (SimulatorActive() && m_bucket) {
    // The simulated ground under the boom pivot gives the body its slopes; boom and bucket keep
    // their attitude against the body.
    geo_nee ground{-m_bucket->SensorOffsetAhead(), -m_bucket->SensorOffsetRight(),
                   -(m_bucket->SensorOffsetAbove() + m_record.PivotHeight)};
    // The body transform still holds the pose set before this call, since it is renewed only
    // further down.
    m_bodyTrans.Transform(ground);
    CGeoPoint under(ground.north, ground.east, ground.elev);
    CGeoPoint surface;
    // Both slopes start unset, and unless both are filled in the pose is left alone.
    double along = GEO_UNSET, across = GEO_UNSET;
    m_gnss->ElevationIterator().Intersection(under, heading, surface, along, across);
    if (along != GEO_UNSET && across != GEO_UNSET) {
      // Taken before m_mainSlope is overwritten. Boom and bucket angles are against the
      // horizontal, so they move with the body: a slope going from 0.02 to 0.05 takes a boom angle
      // of 0.30 to 0.33, still 0.28 against the body.
      const double change = along - m_mainSlope;
      m_boomAngle += change;
      m_bucketAngle += change;
      m_mainSlope = along;
      m_crossSlope = across;
    }
  }
  // Set after the simulated slopes are in place, so that the transform carries them. The main
  // slope goes in negated, like the pitch angle b in UpdatePOIs.
  m_bodyTrans.Set(m_origin, -m_mainSlope, m_crossSlope, heading, point.Easting(), point.Northing(), point.Elevation(),
                  1.0, 0.0, 0.0);
  UpdatePOIs();
}

// ---- View points and avoidance ----

void CWheelLoader::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section)
{
  CSingleLock hold(&m_machineLock, TRUE);
  if (!m_bucket) {
    CMachine::GetViewPoints(plan, profile, section);
    return;
  }
  m_bucket->GetPrimaryPOI(section, false);
  section.GridTransform(m_bodyTrans);

  const double w = m_bucket->Width();
  const double control = m_bucket->ElevControlOffsetFromMidPoint();
  // The sign of the control offset picks the bucket's end: a width of 2.4 and an offset of 0.3
  // give 1.2, the right end; an offset of zero gives the middle.
  const double side = control > 0.0 ? w / 2.0 : control < 0.0 ? -w / 2.0 : 0.0;
  const auto focus = [&](double distance, CGeoPoint& out) {
    // A record without a focus distance looks at the bucket's primary point instead. That point is
    // used as it comes, while the one worked out below is in the body frame and still needs the
    // transform.
    if (distance == XML_NULL_DOUBLE) {
      m_bucket->GetPrimaryPOI(out, true);
      return;
    }
    out = Offset(m_points[kBoomPivot], distance, side, 0.0);
    out.GridTransform(m_bodyTrans);
  };
  focus(m_record.PlanViewFocusDistFromBoomPivot, plan);
  focus(m_record.ProfileViewFocusDistFromBoomPivot, profile);
}

// A rectangle as wide as the bucket, at the height of the ground under the boom pivot. It reaches
// a boom and a bucket length ahead and a boom length behind: boom 3 and bucket 1.2 give 4.2 ahead
// and 3 behind. Without a bucket the polygon comes back empty.
bool CWheelLoader::CreateAvoidancePolygon(CGeoPolyLine& polygon, double)
{
  polygon.Reset();
  CSingleLock hold(&m_machineLock, TRUE);
  if (!m_bucket)
    return false;
  const double w = m_bucket->Width();
  const double behind = m_record.BoomLength;
  const double ahead = behind + m_bucket->Length();
  CGeoPoint pivot = m_points[kBoomPivot];
  const double n = pivot.Northing(), e = pivot.Easting(), z = pivot.Elevation() - m_record.PivotHeight;
  polygon.Add(CGeoPoint(n + ahead, e - w / 2.0, z));
  polygon.Add(CGeoPoint(n - behind, e - w / 2.0, z));
  polygon.Add(CGeoPoint(n - behind, e + w / 2.0, z));
  polygon.Add(CGeoPoint(n + ahead, e + w / 2.0, z));
  polygon.Close(1);
  // The corners were laid out in the body frame; this turns and moves them with the machine.
  polygon.GridTransform(m_bodyTrans);
  return true;
}
