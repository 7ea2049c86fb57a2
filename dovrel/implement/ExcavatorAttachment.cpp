/*
 * Poses the tool, meets its primary point with the design surface and recovers the roll of a
 * tilting tool from inclinometer angles. CalcControlData goes through PrimaryControlData, which
 * leaves the design slopes, the primary line, the elevation error and m_withinDesignArea in
 * members, so pose and heading must be in place before it runs. The tilt solutions are separate
 * from that path: they work in radians, fall back on the previous roll and leave their outcome in
 * m_converged, which the next solution overwrites. Derived constructors fill the settings through
 * CopyAttachmentRecord.
 */
#include "dovrel/implement/ExcavatorAttachment.h"

#include "dovrel/compass/3Vector.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "sabrel/LogFile.h"
#include "tessam/GeoSurfaceIterator.h"

#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// Radians in one degree; the limits below are written in degrees and scaled by it, so 10 * kDegree
// is about 0.1745.
constexpr double kDegree = 0.017453292519943295;

} // namespace

CExcavatorAttachment::CExcavatorAttachment(CString name, CXMLMachineFile& file) : CImplement(name, file)
{
  m_sensorAbove = 0.0;
  CImplement::SetupPOIs();
  CExcavatorAttachment::SetPrimaryPOI(kMiddle);
}

CExcavatorAttachment::~CExcavatorAttachment() = default;

CString CExcavatorAttachment::Identifier() const
{
  return StaticIdentifier();
}

void CExcavatorAttachment::BuildXML(CXMLMachineFile&) {}
void CExcavatorAttachment::UpdateParametersFromXML(CXMLMachineFile&) {}

double CExcavatorAttachment::PitchOffset()
{
  return m_pitchOffset;
}

// Takes over the settings that buckets and wheels share; the derived constructors read their own
// fields from the same record. It has to run before anything that depends on m_flags, such as the
// choice of a bucket's bitmap.
void CExcavatorAttachment::CopyAttachmentRecord(const XMLExcavatorAttachment& record)
{
  m_flags = record.Flags;
  m_name = record.Name;
  m_tiltSensor = record.TiltSensor;
  m_rotationSensor = record.RotationSensor;
  m_width = record.Width;
  m_length = record.Length;
  m_tiltLength = record.TiltPivotOffset;
  m_pitchOffset = record.SensorRotationOffset;
  m_calculatedAngle = record.CalculatedAngle;
  m_calculatedDistance = record.CalculatedDistance;
  m_rotatingPivotOffset = record.RotatorPivotOffset;
  m_rotatorSensorAngleOffset = record.RotatorSensorAngleOffset;
  // The excavator writes 1 for an attachment controlled normal to the surface and 0 for one
  // controlled vertically (its attachments know no other axis); the axis's own number for normal
  // reads the same, and any other value, which names no axis of an attachment, reads as vertical.
  const int axis = record.ElevControlAxis;
  m_intersectionMode =
      axis == 1 || axis == geosurf_NormalToSurface ? geosurf_NormalToSurface : geosurf_Vertical;
}

bool CExcavatorAttachment::SetPrimaryPOI(CString name)
{
  // The width is read at the time of the call, so a later change of width needs another call. With
  // a width of 2.0 the left edge gives -1.0 and the right edge 1.0; a name that is neither gives
  // 0.0, and the base decides the result.
  const double half = Width() / 2;
  m_elevControlOffset = name == kLeft ? -half : name == kRight ? half : 0.0;
  return CImplement::SetPrimaryPOI(name);
}

void CExcavatorAttachment::SetLeftEdgeAsPrimary(PointOfInterestType type)
{
  // The edge travels as a sign, -1 left, 0 middle and 1 right, matching the signs of the offsets
  // in SetPrimaryPOI.
  SetEdgeAsPrimary(-1, type);
}

void CExcavatorAttachment::SetMidEdgeAsPrimary(PointOfInterestType type)
{
  SetEdgeAsPrimary(0, type);
}

void CExcavatorAttachment::SetRightEdgeAsPrimary(PointOfInterestType type)
{
  SetEdgeAsPrimary(1, type);
}

void CExcavatorAttachment::SetElevControlOffsetFromMidPoint(double offset)
{
  SelectEdgeOfOffset(offset);
}

void CExcavatorAttachment::EnableBestFitElevationControl(bool on)
{
  m_bestFit = on;
}

// The name, the flag and the last value have no effect on the frame.
void CExcavatorAttachment::UpdateTrans(CGeoPoint& position, CString, double mainSlope, double secondSlope, bool,
                                       double c, double)
{
  SetPoseTrans(position, mainSlope, secondSlope, c);
}

// The result and `inside` answer different questions. Under best fit the result can be true while
// `inside` is false and both points are unfilled, so callers must test `inside` before they use
// primary or surface.
bool CExcavatorAttachment::PrimaryControlData(CGeoSurfaceIterator* iterator, CGeoPoint& primary, CGeoPoint& surface,
                                              bool& inside)
{
  inside = false;
  // Runs in both modes, but its result is final only under best fit; otherwise the intersection
  // below decides m_withinDesignArea anew.
  m_withinDesignArea = CalcMainFallSlopeElev(iterator);
  if (m_bestFit)
    return m_withinDesignArea;
  GetPrimaryPOI(primary, true);
  // Starting from unset keeps a slope that the intersection does not fill from being stored as a
  // level 0.
  double main = GEO_UNSET, cross = GEO_UNSET;
  iterator->Intersection(primary, m_heading, 0.0, 0.0, surface, main, cross, m_intersectionMode);
  m_designMainSlope = main;
  m_designCrossSlope = cross;
  // A hit is recognised by the elevation of the surface point. On a miss the error is stored as
  // unset, so that an error from an earlier position does not linger.
  m_withinDesignArea = surface.Elevation() != GEO_UNSET;
  if (!m_withinDesignArea) {
    StoreElevationError(GEO_UNSET);
    return false;
  }
  m_primaryLine.Set(primary, surface);
  StoreElevationError(SignedDistance(primary, surface));
  inside = true;
  return true;
}

bool CExcavatorAttachment::CalcControlData(CGeoSurfaceIterator* iterator)
{
  CGeoPoint primary, surface;
  bool inside = false;
  const bool within = PrimaryControlData(iterator, primary, surface, inside);
  if (!inside)
    return within;
  double locked = 0.0, main = 0.0;
  // LockedSlope has to stay the first operand because it also fills `locked`: with the order
  // swapped, two-dimensional mode would skip the call and convert 0.0. Outside that mode `main`
  // stays 0.0 in the conversion.
  if (m_crossSensor->LockedSlope(locked, false) || m_in2D) {
    double rotation = 0.0;
    GetRotation(rotation);
    if (m_in2D)
      GetMainSlope(main);
    m_designCrossSlope = Perp2TrueSlope(locked, main, rotation);
  }
  return within;
}

// Starts from the previous roll p3, derives the angle a from the current estimate x, and from a
// the next estimate m, until two estimates agree. An estimate that cannot be used gives p3 back;
// running out of passes gives the last estimate with the flag still false.
double CExcavatorAttachment::CalcTiltingAttachmentPitchAndRollSingleAxis(double p1, double p2, double p3, double p4,
                                                                         double p5, double p6)
{
  m_converged = false;
  // About 0.985. Keeping |v| below it holds asin at least 10 degrees away from its ends at 90. The
  // test on sin(q), which equals cos(p2), does not depend on x and so decides on the first pass:
  // p2 = 0.1 gives 0.995 and returns p3.
  const double limit = std::cos(10 * kDegree);
  const double q = p2 + kPi / 2;
  const double s = p4 + p5;
  const double k1 = std::sin(q) * std::cos(p1) * std::cos(p6);
  const double k2 = std::cos(p1) * std::cos(q);
  double x = p3;
  double best = DBL_MAX;
  for (int iterations = 0;;) {
    const double v = std::sin(x) * std::sin(p1) * std::sin(p6) - k1 - std::sin(p6) * std::cos(x) * k2;
    if (std::fabs(v) > limit || std::fabs(std::sin(q)) > limit)
      return p3;
    const double a = -std::asin(v);
    const double v0 = -std::cos(a) * std::sin(s);
    const double v1 = std::cos(a) * std::cos(p6) * std::cos(s) + std::sin(a) * std::sin(p6);
    const double r0 = -std::sin(p2) * std::cos(p1) * v0 + std::sin(p1) * v1;
    const double r1 = std::sin(p1) * v0 + std::sin(p2) * std::cos(p1) * v1;
    const double m = std::atan2(-r0, -r1);
    const double d = std::fabs(m - x);
    // A step larger than the one before means the iteration is moving away from a solution.
    // DBL_MAX lets the first step through.
    if (d > best)
      return p3;
    best = d;
    x = m;
    ++iterations;
    // The tolerance is 0.001 radians, about 0.06 degrees. Settling on the fifth pass still returns
    // m, but the flag becomes true only for four passes or fewer.
    if (d <= 0.001) {
      m_converged = iterations < 5;
      return m;
    }
    if (iterations >= 5)
      return m;
  }
}

// Looks for unit vectors perpendicular to the axis a whose vertical component is -sin(p4). There
// are up to two; each is turned into a roll by its signed angle to w about a, plus the offset p5.
double CExcavatorAttachment::CalcTiltingAttachmentPitchAndRollDualAxis(double p1, double p2, double p3, double p4,
                                                                       double p5)
{
  m_converged = false;
  const C3MatrixTransform roll = C3MatrixTransform::Rotation(static_cast<float>(-p1), C3Vector(1, 0, 0));
  const C3MatrixTransform pitch = C3MatrixTransform::Rotation(static_cast<float>(p2 + kPi / 2), C3Vector(0, 1, 0));
  const C3Vector a = roll * (pitch * C3Vector(1, 0, 0));
  const C3Vector w = roll * C3Vector(0, 1, 0);
  // An axis within 13 degrees of the vertical leaves a nearly level plane to search, where roll is
  // poorly defined. The test on a.x protects the divisions that give k and u.
  if (std::fabs(a.z) > std::cos(13 * kDegree) || a.x == 0.0f)
    return p3;
  const float sinP4 = static_cast<float>(std::sin(p4));
  const float cosP4 = static_cast<float>(std::cos(p4));
  const float k = -a.y / a.x;
  const float u = a.z * sinP4 / a.x;
  // With x = k * t + u the vector (x, t, -sinP4) is perpendicular to a for every t; requiring
  // length 1 gives this quadratic in t. For a = (1, 0, 0) and p4 = 30 degrees, k and u are 0 and t
  // is -0.866 or 0.866.
  const float qa = 1 + k * k;
  const float qb = 2 * u * k;
  const float qc = u * u - cosP4 * cosP4;
  const float discriminant = qb * qb - 4 * qa * qc;
  // No perpendicular unit vector reaches the measured inclination: with a.z = 0.8 its vertical
  // component cannot exceed 0.6.
  if (discriminant < 0)
    return p3;
  const float root = std::sqrt(discriminant);
  const float t1 = (-qb - root) / (2 * qa);
  const float t2 = (root - qb) / (2 * qa);
  const C3Vector n1(k * t1 + u, t1, -sinP4);
  const C3Vector n2(k * t2 + u, t2, -sinP4);
  const double r1 = n1.SignedAngleTo(w, a) + p5;
  const double r2 = n2.SignedAngleTo(w, a) + p5;
  m_converged = true;
  const bool in1 = std::fabs(r1) < kPi / 2, in2 = std::fabs(r2) < kPi / 2;
  // Both rolls are possible, so the one nearer the previous roll is taken, and r1 on a tie. With
  // p3 = 0.1, r1 = -0.4 and r2 = 0.3 the distances are 0.5 and 0.2, which selects r2.
  if (in1 && in2)
    return std::fabs(r2 - p3) < std::fabs(r1 - p3) ? r2 : r1;
  if (in1)
    return r1;
  if (in2)
    return r2;
  return p3;
}

void CExcavatorAttachment::CalcTiltingAttachmentPitchAndRoll(double bodyRoll, double sensorPitch, double sensorRoll,
                                                             double pitchOffset, double rollOffset, double& pitch,
                                                             double& roll)
{
  m_converged = false;
  m_converged = SolvePitchAndRoll(bodyRoll, sensorPitch, sensorRoll, pitchOffset, rollOffset, pitch, roll, m_log);
}

bool CExcavatorAttachment::SolvePitchAndRoll(double b, double sp, double sr, double po, double ro, double& pitch,
                                             double& roll, CLogFile* log)
{
  // The measured direction as a unit vector, (0, 0, 1) when both sensor angles are 0. The
  // rotations by the mounting offsets keep its length, so e needs no normalizing.
  const double d0 = std::sin(sp), d1 = -std::sin(sr) * std::cos(sp), d2 = std::cos(sr) * std::cos(sp);
  // E = Ry(po) Rx(ro) D.
  const double x0 = d0;
  const double x1 = std::cos(ro) * d1 - std::sin(ro) * d2;
  const double x2 = std::sin(ro) * d1 + std::cos(ro) * d2;
  const double e0 = std::cos(po) * x0 + std::sin(po) * x2;
  const double e1 = x1;
  const double e2 = -std::sin(po) * x0 + std::cos(po) * x2;
  const double c = std::cos(b);
  // Written as a negation so that NaN is rejected too; a plain test for > 1.0 would let it through
  // to acos. Pitch and roll are untouched on this return.
  if (!(std::fabs(e0 / c) <= 1.0))
    return false;
  // acos yields 0 to pi, and -p has the same cosine, so the sign of the pitch has to be settled
  // below. The old values are saved first because pitch and roll are both input and output.
  const double p = std::acos(e0 / c);
  const double oldPitch = pitch;
  const double oldRoll = roll;
  pitch = p;
  const double cosSr = std::cos(sr);
  // True when the sensor roll is within about 10 degrees of plus or minus 90. Pitch is still
  // updated, with the sign nearer its old value, while roll is kept; a false result therefore does
  // not mean that pitch is unchanged.
  if (cosSr * cosSr <= 0.03) {
    if (std::fabs(p + oldPitch) < std::fabs(p - oldPitch))
      pitch = -p;
    return false;
  }
  const double s = std::sin(-b);
  const auto solve = [&](double candidate) {
    const double h0 = -std::sin(candidate) * c * e1 + s * e2;
    const double h1 = s * e1 + std::sin(candidate) * c * e2;
    return std::atan2(-h0, -h1);
  };
  const double r1 = solve(p);
  const double r2 = solve(-p);
  const bool bothInside = std::fabs(r1) < kPi / 2 && std::fabs(r2) < kPi / 2;
  // The roll handed back is -r, so |r + oldRoll| is its distance from the old roll. With oldRoll =
  // 0.2, r1 = -0.25 and r2 = 0.4 the distances are 0.05 and 0.6, and p wins. Unless both
  // candidates lie within 90 degrees, the smaller angle wins.
  const bool positive = bothInside ? std::fabs(r2 + oldRoll) >= std::fabs(r1 + oldRoll) : std::fabs(r2) >= std::fabs(r1);
  bool converged = false;
  // With a level body and a pitch near 0, both arguments of atan2 shrink towards 0 and the roll
  // loses its direction. At 7 degrees or less the old roll is therefore kept, though pitch is
  // still written.
  if (std::fabs(p) > 7 * kDegree && !(std::fabs(r1) > kPi / 2 && std::fabs(r2) > kPi / 2)) {
    roll = positive ? -r1 : -r2;
    converged = true;
  }
  pitch = positive ? p : -p;
  CString line;
  line.Format(L"Roll_1=%0.3f,Roll_2=%0.3f,Old_roll=%0.3f,New pitch=%0.3f,New roll=%0.3f", r1 / kDegree, r2 / kDegree,
              oldRoll / kDegree, pitch / kDegree, roll / kDegree);
  // Reached whether or not the roll was accepted; a rejected solution logs the old roll as the new
  // one. With neither log available the line is dropped.
  if (CLogFile* target = log ? log : CLogFile::Instance())
    target->Text(line, 1);
  return converged;
}
