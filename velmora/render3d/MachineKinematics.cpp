/*
 * Works out the numbers behind the machine models, without touching a scene node or keeping state
 * between calls. The Fit functions compare real sizes with distances between model markers and
 * give scales, positions and scroll factors; the others turn angles and travelled distances into
 * rotations, texture offsets and animation frames. A size ratio that can't be formed becomes an
 * empty optional, which passes through the later divisions and products and leaves the dependent
 * results unset.
 */
#include "velmora/render3d/MachineKinematics.h"

#include <cmath>

namespace qelv_3d_render {

namespace {

// Scroll constants of the kinds' tracks: texture turns per metre for a model track of unit size.
constexpr float kExcavatorTrackScroll = 0.4296875f;
constexpr float kGraderTrackScroll = 0.3828125f;
constexpr float kDozerTrackScroll = 0.23148147761821747f;
constexpr float kPaverTrackScroll = 13.75f;
constexpr float kGroomerTrackScroll = 0.4296875f;

// An empty factor stays empty, so a missing scale can't turn into a scroll factor.
std::optional<float> Times(std::optional<float> a, float b)
{
  if (!a)
    return std::nullopt;
  return *a * b;
}

// −(r × s + offset), when there is a scale.
std::optional<Vec3> PlaceBy(const Vec3& r, std::optional<float> s, const Vec3& offset)
{
  if (!s)
    return std::nullopt;
  // Brings the scaled marker to minus the offset from the parent's origin. On one axis, with r =
  // 2, s = 1.5 and an offset of 0.5, the position is -3.5 and the marker lands at 3 - 3.5 = -0.5.
  return -(r * *s + offset);
}

} // namespace

std::optional<float> Ratio(double num, double den)
{
  if (den == 0.0)
    return std::nullopt;
  const double q = num / den;
  // Catches NaN and infinite operands as well as a quotient too large for a double.
  if (!std::isfinite(q))
    return std::nullopt;
  return static_cast<float>(q);
}

std::optional<float> Ratio(std::optional<float> num, std::optional<float> den)
{
  if (!num || !den)
    return std::nullopt;
  return Ratio(static_cast<double>(*num), static_cast<double>(*den));
}

// Absolute, so the order of the two markers doesn't matter. Axis 0 is X, 1 is Y and any other
// value Z.
float AxisSpan(const Vec3& a, const Vec3& b, int axis)
{
  switch (axis) {
  case 0:
    return std::fabs(a.X - b.X);
  case 1:
    return std::fabs(a.Y - b.Y);
  default:
    return std::fabs(a.Z - b.Z);
  }
}

std::optional<float> SignedTravel(const Vec3& p, const Vec3& q, float headingRadians)
{
  const float now = p.X * p.X + p.Z * p.Z;
  const float before = q.X * q.X + q.Z * q.Z;
  // Written as a negation so that NaN coordinates also give no travel.
  if (!(std::fabs(now - before) > 1e-6f))
    return std::nullopt;
  Vec3 heading(0.0f, 0.0f, 1.0f);
  // Heading 0 points along +Z and a quarter turn along +X. Moving from Z = 1 to Z = 3 gives +2
  // with heading 0, and -2 with a heading of half a turn, which is driving backwards.
  heading.rotateXZBy(-(headingRadians * kDegreesPerRadian));
  heading.normalize();
  Vec3 travel(p.X - q.X, 0.0f, p.Z - q.Z);
  const float d = travel.getLength();
  travel.normalize();
  return travel.dotProduct(heading) < 0.0f ? -d : d;
}

float ScrollTexture(float u, float amount)
{
  // fmod keeps the sign: 0.9 + 0.3 gives 0.2, while 0.1 - 0.3 stays at -0.2.
  return std::fmod(u + amount, 1.0f);
}

// The joints are nested, so each joint's scale is the wanted scale divided by that of its parent.
// With a body scale of 2 and a boom scale of 3, the boom joint gets 1.5, as 2 × 1.5 = 3.
ExcavatorFit FitExcavator(const ExcavatorMarkers& markers, const ExcavatorSizes& sizes,
                          const ExcavatorBucketSizes& bucket, float trackLength)
{
  const Vec3* m = markers.m;
  ExcavatorFit fit;
  const std::optional<float> s = Ratio(sizes.boomPivotHeight, std::fabs(m[1].Y - m[0].Y));
  fit.bodyScale = s;
  fit.bodyPosition = PlaceBy(m[1], s, sizes.sensorOffset);
  const std::optional<float> b = Ratio(sizes.boomLength, AxisSpan(m[2], m[3], 2));
  fit.boomJointScale = Ratio(b, s);
  const float stickReference = AxisSpan(m[4], m[5], 2);
  const std::optional<float> c = Ratio(sizes.secondaryBoomLength, stickReference);
  fit.secondaryBoomJointScale = Ratio(c, b);
  const std::optional<float> k = Ratio(sizes.stickLength, stickReference);
  // The stick hangs on the secondary boom when there is one, otherwise on the boom, and must
  // cancel that parent's scale.
  fit.stickJointScale = Ratio(k, sizes.hasSecondaryBoom ? c : b);
  fit.attachmentJointScale = Ratio(std::optional<float>(1.0f), k);
  if (bucket.isBucket) {
    // For a bucket that doesn't tilt, the stick's scale k is divided out here; a tilting one takes
    // its ratios undivided. The height has no measured size and gets the mean of the width and
    // length factors.
    const std::optional<float> divisor = bucket.tilting ? std::optional<float>(1.0f) : k;
    const std::optional<float> w = Ratio(Ratio(bucket.width, AxisSpan(m[8], m[9], 0)), divisor);
    const std::optional<float> l = Ratio(Ratio(bucket.length, AxisSpan(m[6], m[7], 2)), divisor);
    if (w && l)
      fit.attachmentPivotScale = Vec3(*w, (*w + *l) * 0.5f, *l);
  }
  fit.trackScrollFactor = Ratio(std::optional<float>(kExcavatorTrackScroll), Times(s, trackLength));
  return fit;
}

// The angles come in absolute, but each joint needs its rotation relative to its parent. With boom
// 40, stick -30 and attachment -90 degrees and no secondary boom, the joints get -40, 70 and 60,
// which add up to 90, the negated attachment angle.
ExcavatorJointRotations PoseExcavator(const ExcavatorAngles& angles)
{
  const float B = angles.boom * kDegreesPerRadian;
  const float S = angles.secondaryBoom * kDegreesPerRadian;
  const float W = angles.hasSecondaryBoom ? S : B;
  const float T = angles.stick * kDegreesPerRadian;
  const float A = angles.attachment * kDegreesPerRadian;
  const float flip = angles.invertedBucket ? 180.0f : 0.0f;
  ExcavatorJointRotations r;
  r.boom = Vec3(-B, 0.0f, 0.0f);
  r.secondaryBoom = Vec3(-(S - B), 0.0f, 0.0f);
  r.stick = Vec3(-(T - W), 0.0f, 0.0f);
  // A tilting attachment pitches at the joint and rolls at the pivot beneath it; otherwise the
  // pivot does the pitching and the roll isn't used.
  if (angles.tilting) {
    r.attachmentJoint = Vec3(-(A - T), 0.0f, 0.0f);
    r.attachmentPivot = Vec3(0.0f, angles.attachmentRoll * kDegreesPerRadian, flip);
  } else {
    r.attachmentPivot = Vec3(-(A - T), 0.0f, flip);
  }
  return r;
}

LoaderFit FitWheelLoader(const LoaderMarkers& markers, const LoaderSizes& sizes)
{
  const Vec3* m = markers.m;
  LoaderFit fit;
  // The marker's own height above the model's origin, as the model is built on its wheels.
  const std::optional<float> c = Ratio(sizes.boomPivotHeight, m[0].Y);
  fit.bodyScale = c;
  fit.bodyPosition = PlaceBy(m[0], c, sizes.sensorOffset);
  // Measured in space, not along one axis, so the model's boom may slope. With c = 1.25 and b =
  // 1.5, the boom joint gets 1.2 and the bucket joint 0.667, and the three multiply to 1: the
  // bucket joint cancels the scale it inherits.
  const std::optional<float> b = Ratio(sizes.boomLength, (m[0] - m[1]).getLength());
  fit.boomJointScale = Ratio(b, c);
  fit.bucketJointScale = Ratio(std::optional<float>(1.0f), b);
  const std::optional<float> w = Ratio(Ratio(sizes.bucketWidth, std::fabs(m[3].X - m[2].X)), b);
  const std::optional<float> l = Ratio(Ratio(sizes.bucketLength, (m[2] - m[1]).getLength()), b);
  if (w && l)
    fit.bucketScale = Vec3(*w, (*w + *l) * 0.5f, *l);
  return fit;
}

LoaderJointRotations PoseWheelLoader(float boomAngle, float bucketAngle, float bucketRoll)
{
  const float P = boomAngle * kDegreesPerRadian + kLoaderBoomRest;
  const float Q = bucketAngle * kDegreesPerRadian + kLoaderBucketRest;
  LoaderJointRotations r;
  r.boom = Vec3(-P, 0.0f, 0.0f);
  // The boom already turns the bucket by -P, so only the difference is added. With P = 30 and Q =
  // 10 the joints get -30 and 20, together -10.
  r.bucket = Vec3(-(Q - P), 0.0f, 0.0f);
  r.roll = Vec3(0.0f, 0.0f, bucketRoll * kDegreesPerRadian);
  return r;
}

// Converts degrees to rolled distance, adds the travel, drops whole turns and converts back. From
// 270 degrees, half a circumference gives 1.25 turns, kept as 90 degrees. Rolling backwards from 0
// gives negative degrees.
float TurnWheel(float rotationX, float travel)
{
  float r = (rotationX / 360.0f) * kLoaderWheelCircumference;
  r = std::fmod(r + travel, kLoaderWheelCircumference);
  return r / kLoaderWheelCircumference * 360.0f;
}

BodyFit FitBullDozer(const Vec3& m11, const Vec3& m12, double width, bool rightSidePrimary,
                     const Vec3& sensorOffset)
{
  BodyFit fit;
  fit.scale = Ratio(width, AxisSpan(m12, m11, 0));
  // The marker on the primary side is the reference point, so changing sides moves the body but
  // not its scale. A width of 4 over a marker span of 3.2 gives a scale of 1.25.
  fit.position = PlaceBy(rightSidePrimary ? m12 : m11, fit.scale, sensorOffset);
  fit.scrollFactor = Ratio(std::optional<float>(kDozerTrackScroll), fit.scale);
  return fit;
}

BodyFit FitMotorGrader(const Vec3& m11, const Vec3& m12, double width, bool rightSidePrimary,
                       const Vec3& sensorOffset, float frontTrackHeight)
{
  BodyFit fit;
  fit.scale = Ratio(width, AxisSpan(m12, m11, 0));
  fit.position = PlaceBy(rightSidePrimary ? m12 : m11, fit.scale, sensorOffset);
  // The track's drawn size grows with the body, so a larger scale means fewer texture turns per
  // metre.
  fit.scrollFactor = Ratio(std::optional<float>(kGraderTrackScroll), Times(fit.scale, frontTrackHeight));
  return fit;
}

BodyFit FitSnowGroomer(const Vec3& m11, const Vec3& m12, const Vec3& m13, double width,
                       const Vec3& sensorOffset, float trackLength)
{
  BodyFit fit;
  fit.scale = Ratio(width, AxisSpan(m12, m11, 0));
  // The first two markers only give the width; the third is the reference point for the position.
  fit.position = PlaceBy(m13, fit.scale, sensorOffset);
  fit.scrollFactor = Ratio(std::optional<float>(kGroomerTrackScroll), Times(fit.scale, trackLength));
  return fit;
}

BodyFit FitAsphaltPaver(const Vec3& m11, const Vec3& m12, const Vec3& m13, double width,
                        const Vec3& sensorOffset, float trackLength)
{
  BodyFit fit;
  // The width is measured between the second and third markers here, as the first supplies just
  // the elevation.
  fit.scale = Ratio(width, AxisSpan(m13, m12, 0));
  // The screed's marker gives the plan position, the height marker the elevation.
  fit.position = PlaceBy(Vec3(m12.X, m11.Y, m12.Z), fit.scale, sensorOffset);
  fit.scrollFactor = Ratio(std::optional<float>(kPaverTrackScroll), Times(fit.scale, trackLength));
  return fit;
}

BodyFit FitCompactor(const Vec3& m11, const Vec3& m12, double width, const Vec3& sensorOffset)
{
  BodyFit fit;
  // The sign is kept, so m12 must lie at the greater X for a positive scale. No scroll factor is
  // set for this kind.
  fit.scale = Ratio(width, m12.X - m11.X);
  fit.position = PlaceBy(m12, fit.scale, sensorOffset);
  return fit;
}

PoleFit FitRangePole(const Vec3& m11, const Vec3& m12, const Vec3& m13, double poleHeight)
{
  PoleFit fit;
  const std::optional<float> d = Ratio(poleHeight, AxisSpan(m11, m12, 1));
  if (!d)
    return fit;
  fit.poleScale = Vec3(1.0f, *d, 1.0f);
  // Undoes the pole's stretch for the top, which keeps its own height. A pole height of 2.4 over a
  // span of 2 gives 1.2 for the pole and 0.833 for the top.
  if (const std::optional<float> top = Ratio(std::optional<float>(1.0f), d))
    fit.topScale = Vec3(1.0f, *top, 1.0f);
  // Only Y is multiplied, matching a pole that is stretched in height alone.
  fit.polePosition = Vec3(m13.X - m11.X, (m13.Y - m11.Y) * *d, m13.Z - m11.Z);
  return fit;
}

TruckFit FitLightTruck(const Vec3& m11, const Vec3& m12, double bodyWidth, double bodyHeight,
                       double bodyLength, double offsetNorth, double offsetEast, double offsetElevation,
                       float wheelHeight)
{
  TruckFit fit;
  const std::optional<float> sx = Ratio(bodyWidth, AxisSpan(m12, m11, 0));
  const std::optional<float> sy = Ratio(bodyHeight, AxisSpan(m12, m11, 1));
  const std::optional<float> sz = Ratio(bodyLength, AxisSpan(m12, m11, 2));
  // All three axes or nothing: one missing ratio leaves the whole fit unset.
  if (!sx || !sy || !sz)
    return fit;
  fit.scale = Vec3(*sx, *sy, *sz);
  // Puts the scaled m11 at (east offset, -elevation offset, north offset), with X as east and Z as
  // north.
  fit.position =
      Vec3(static_cast<float>(offsetEast) - *sx * m11.X, -(static_cast<float>(offsetElevation) + *sy * m11.Y),
           static_cast<float>(offsetNorth) - *sz * m11.Z);
  fit.wheelFactor = Ratio(std::optional<float>(1.0f), Times(sy, wheelHeight));
  return fit;
}

float NextDrumFrame(float frame, float endFrame, float travel, float scaleX)
{
  const double circumference = kCompactorDrumCircumference * scaleX;
  if (endFrame == 0.0f || circumference == 0.0)
    return frame;
  // One circumference of travel plays the whole animation. With 100 frames, a quarter
  // circumference takes frame 90 to 115, wrapped to 15; the same distance backwards takes frame 10
  // to -15, wrapped to 85.
  float f = frame + static_cast<float>(endFrame * travel / circumference);
  if (f > endFrame)
    f = std::fmod(f, endFrame);
  else if (f < 0.0f)
    f = endFrame + std::fmod(f, endFrame);
  return f;
}

TruckWheels TurnTruckWheels(TruckWheels wheels, float s)
{
  wheels.u = std::fmod(wheels.u + s, 1.0f);
  // v advances at a quarter of the rate of u. With s = 0.4, u = 0.9 wraps to 0.3 and v = 0.5
  // becomes 0.6.
  wheels.v = std::fmod(wheels.v + s * 0.25f, 1.0f);
  return wheels;
}

float TruckWheelRotation(float v)
{
  constexpr float kTurn = 6.2831854820251465f;
  // v counts turns and the result is in radians with the opposite sign: 0.25 gives about -1.571.
  return -std::fmod(v * kTurn, kTurn);
}

float GraderFrontTurn(float bearing, float implementHeading)
{
  // Not reduced to half a turn: a bearing of 3.1 and a heading of -3.1 give about 355 degrees,
  // which a rotation shows the same as -5.
  return (bearing - implementHeading) * kDegreesPerRadian;
}

} // namespace qelv_3d_render
