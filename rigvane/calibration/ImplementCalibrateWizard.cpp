/*
 * Turns measured grid positions of sensors, edges and tracks into offsets in the machine's own
 * axes. Calculate picks one of two ways by mode: from the sensors, with a heading taken from a
 * reference point or the default, or from the two edges, whose connecting line gives heading and
 * slope. Both store sensor offsets and width, then hand the edges and the inverse rotation to
 * CalculateTrackOffsets. Sensor positions must have been read beforehand, and a calculation that
 * fails leaves the stored offsets and width untouched. Angles are in radians.
 */
#include "rigvane/calibration/ImplementCalibrateWizard.h"

#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/V21MessageBox.h"
#include "zentha/Geodesy.h"

#include <cmath>

namespace {

// Distances and angles below this count as none.
constexpr double kThreshold = 0.0001;
constexpr double kHalfPi = 1.57079632679489661923;

void Warn(const wchar_t* caption, const wchar_t* text)
{
  VU21MessageBox box(caption, text, MB_OK | MB_ICONEXCLAMATION, nullptr);
  box.DoModal();
}

void Warning(const wchar_t* text)
{
  Warn(L"Warning", text);
}

// An offset that was never entered counts as none: left unset it would make the whole vector
// pass a transformation untouched and come out as a position.
double Component(double value)
{
  return value == GEO_UNSET ? 0.0 : value;
}

// An unset value is not significant, and neither is exactly 0.0001, as the comparison is strict.
bool Significant(double value)
{
  return std::fabs(Component(value)) > kThreshold;
}

// Treats the machine as heading north: ahead becomes north, right becomes east. Note that above is
// the second argument but the last field.
geo_nee Vector(double ahead, double above, double right)
{
  return geo_nee{Component(ahead), Component(right), Component(above)};
}

geo_nee GridOf(CGeoPoint point)
{
  geo_nee grid{};
  point.GetGrid(grid);
  return grid;
}

// The frame at `p` with these rotations: turns grid coordinates into offsets from p.
CGeo7PTrans LocalFrame(const geo_nee& p, double rotX, double rotY, double rotZ)
{
  // Subtracting p makes p itself the zero point. The shifts are passed east first, while geo_nee
  // starts with north.
  return CGeo7PTrans(p, rotX, rotY, rotZ, -p.east, -p.north, -p.elev, 1.0, 0.0, 0.0);
}

// The vector turned by the rotations and placed at `at`.
geo_nee Placed(geo_nee vector, double rotX, double rotY, double rotZ, const geo_nee& at)
{
  CGeo7PTrans t(geo_nee{0.0, 0.0, 0.0}, rotX, rotY, rotZ, at.east, at.north, at.elev, 1.0, 0.0, 0.0);
  t.Transform(vector);
  return vector;
}

// Passes north, elevation, east, the order of Vector's arguments.
ImplementOffsets OffsetsOf(const geo_nee& local)
{
  return ImplementOffsets{local.north, local.elev, local.east};
}

} // namespace

CImplementCalibrateWizard::CImplementCalibrateWizard(int mode) : m_mode(mode) {}

CImplementCalibrateWizard::~CImplementCalibrateWizard() = default;

// The results of both calculations are dropped, so callers learn of a failure only through the
// warning the user sees.
void CImplementCalibrateWizard::Calculate()
{
  if (m_mode == implcal_RearPerpendicular) {
    CalculateFromEdges();
    return;
  }
  // Both edges then fall on one point. Their distance is 0, below the threshold, so
  // CalculateFromSensors keeps the width the sheet already has.
  if (m_mode == implcal_SingleEdge)
    m_measurements[implcal_RightEdge] = m_measurements[implcal_LeftEdge];
  CalculateFromSensors();
}

// A null sensor is passed over without a message, and the former position stays.
void CImplementCalibrateWizard::ReadLeftSensorPosition(CPositionSensor* sensor)
{
  if (sensor)
    ReadSensorPosition(sensor, m_leftSensorPosition);
}

void CImplementCalibrateWizard::ReadRightSensorPosition(CPositionSensor* sensor)
{
  if (sensor)
    ReadSensorPosition(sensor, m_rightSensorPosition);
}

// The rotations come in the order Z, X, Y here, unlike the X, Y, Z of Placed and LocalFrame;
// swapped arguments would still compile.
geo_nee CImplementCalibrateWizard::OffsetMeasuredPoint(int index, double rotZ, double rotX, double rotY)
{
  ImplementMeasurement& m = m_measurements[index];
  const geo_nee position = GridOf(m.position);
  if (!Significant(m.ahead) && !Significant(m.above) && !Significant(m.right))
    return position;
  return Placed(Vector(m.ahead, m.above, m.right), rotX, rotY, rotZ, position);
}

// Expects the rotations that lead from the grid into the machine's axes, the same ones used for
// the sensor offsets.
void CImplementCalibrateWizard::CalculateTrackOffsets(const geo_nee& leftEdge, const geo_nee& rightEdge,
                                                      double rotX, double rotY, double rotZ)
{
  struct Track {
    int measurement;
    int offset;
    bool fromLeft;
  };
  static constexpr Track kTracks[] = {
      {implcal_Track1, implcal_Track1Offset, true},
      {implcal_Track2, implcal_Track2Offset, false},
      {implcal_Track3, implcal_Track3Offset, true},
      {implcal_Track4, implcal_Track4Offset, false},
  };
  for (const Track& track : kTracks) {
    ImplementMeasurement& m = m_measurements[track.measurement];
    // A track that was not measured keeps the offset the sheet already holds.
    if (!m.position.Ok2DGrid())
      continue;
    CGeo7PTrans frame = LocalFrame(track.fromLeft ? leftEdge : rightEdge, rotX, rotY, rotZ);
    // The measured point in the edge's frame, then the measurement's own local offset, which is
    // already in that frame (turning it by the frame's rotation would turn it the wrong way
    // whenever the machine does not head grid north).
    geo_nee local = GridOf(m.position);
    frame.Transform(local);
    // With the measured point 3.0 behind the edge and an entered ahead of 0.5, north goes from
    // -3.0 to -2.5, which is stored as the track's ahead.
    local.north += Component(m.ahead);
    local.east += Component(m.right);
    local.elev += Component(m.above);
    m_offsets[track.offset] = OffsetsOf(local);
  }
}

bool CImplementCalibrateWizard::CalculateFromSensors()
{
  const geo_nee left = GridOf(m_leftSensorPosition);
  const geo_nee right = GridOf(m_rightSensorPosition);

  double heading = m_defaultHeading;
  ImplementMeasurement& reference = m_measurements[implcal_HeadingReference];
  if (reference.position.Ok2DGrid()) {
    // Given the left sensor's elevation, the reference differs from it only in plan, so the
    // distance test ignores height. Two points closer than the threshold give no usable bearing.
    const geo_nee p{reference.position.Northing(), reference.position.Easting(), left.elev};
    if (geo_slope_dist(left, p) < kThreshold) {
      Warning(L"Invalid input: Heading measurement to close to original. Please measure again!");
      return false;
    }
    heading = geo_grid_bearing(left, p);
  }
  // h turns machine axes into the grid, hn turns the grid back into machine axes.
  const double h = geo_normalised_bearing(heading);
  const double hn = geo_normalised_bearing(-heading);

  // An edge that was measured gives the sensor's offsets from it; one that was not is placed
  // from the sensor by the offsets the sheet holds (the inverse of the same frame).
  auto edge = [&](int measurement, int offset, const geo_nee& sensor) {
    if (m_measurements[measurement].position.Ok3DGrid()) {
      const geo_nee e = OffsetMeasuredPoint(measurement, h, 0.0, 0.0);
      geo_nee local = sensor;
      // Heading north with the edge at north 100, east 200 and the sensor at north 101.5, east
      // 202, the offsets become 1.5 ahead and 2.0 right.
      LocalFrame(e, 0.0, 0.0, hn).Transform(local);
      m_offsets[offset] = OffsetsOf(local);
      return e;
    }
    // The same case backwards: 101.5 less an ahead of 1.5 puts the edge at north 100. Offsets
    // never entered count as 0, which puts the edge on the sensor.
    const ImplementOffsets& o = m_offsets[offset];
    const geo_nee turned = Placed(Vector(o.ahead, o.above, o.right), 0.0, 0.0, h, geo_nee{0.0, 0.0, 0.0});
    return geo_nee{sensor.north - turned.north, sensor.east - turned.east, sensor.elev - turned.elev};
  };
  // With neither edge measured, both would be derived from stored offsets, and their distance must
  // not replace the width the sheet holds.
  const bool measured = m_measurements[implcal_LeftEdge].position.Ok3DGrid() ||
                        m_measurements[implcal_RightEdge].position.Ok3DGrid();
  const geo_nee leftEdge = edge(implcal_LeftEdge, implcal_LeftSensor, left);
  const geo_nee rightEdge = edge(implcal_RightEdge, implcal_RightSensor, right);
  if (measured) {
    const double d = geo_slope_dist(leftEdge, rightEdge);
    if (d > kThreshold)
      m_width = d;
  }
  CalculateTrackOffsets(leftEdge, rightEdge, 0.0, 0.0, hn);
  return true;
}

// Takes the raw measured points in a and b and replaces them with the true edges. After a false
// return they may be partly moved and must not be used.
bool CImplementCalibrateWizard::LevelEdgePoints(geo_nee& a, geo_nee& b)
{
  const ImplementMeasurement& m0 = m_measurements[implcal_LeftEdge];
  const ImplementMeasurement& m1 = m_measurements[implcal_RightEdge];
  // The line from left to right lies across the machine, so the heading is a quarter turn less: a
  // bearing of 90 degrees gives 0.
  const double h0 = geo_normalised_bearing(geo_grid_bearing(a, b) - kHalfPi);

  const double d = geo_slope_dist(a, b);
  const double aheadDifference = Component(m0.ahead) - Component(m1.ahead);
  // An ahead difference longer than the edges are apart has no angle: too close as well.
  if (d < kThreshold || std::fabs(aheadDifference) > d) {
    Warning(L"Invalid input: Measurements are to close together. Please measure again!");
    return false;
  }
  // Unequal ahead offsets skew the measured line. With 1.0 on the left, 0 on the right and the
  // points 10 apart, asin(0.1) adds about 5.7 degrees. The check above keeps the argument within
  // asin's range.
  double h = h0;
  if (std::fabs(aheadDifference) > kThreshold)
    h += std::asin(aheadDifference / d);

  // These moves serve only to find the distance across and the roll. At a heading of 90 degrees an
  // ahead of 2 adds 2 to the easting.
  a.north += Component(m0.ahead) * std::cos(h);
  a.east += Component(m0.ahead) * std::sin(h);
  b.north += Component(m1.ahead) * std::cos(h);
  b.east += Component(m1.ahead) * std::sin(h);

  // The change in width due to the right offsets: 0.3 on the right point and -0.2 on the left
  // widen it by 0.5.
  const double s = Component(m1.right) - Component(m0.right);
  if (m_width != GEO_UNSET && m_width + s < kThreshold) {
    Warning(
        L"Invalid input: Offsets on the measurements overlap. Please measure again with reduced offsets!");
    return false;
  }
  const double across = geo_slope_dist(a, b) + s;
  const double aboveDifference = Component(m1.above) - Component(m0.above);
  // Rules out a zero divisor in the roll and an asin argument beyond 1.
  if (across < kThreshold || std::fabs(aboveDifference) > across) {
    Warning(L"Invalid input: Offset measurements have moved to close together. Please measure again with "
            L"reduced offsets!");
    return false;
  }
  double roll = std::atan(geo_vert_dist(a, b) / across);
  if (std::fabs(aboveDifference) > kThreshold)
    roll += std::asin(aboveDifference / across);

  const bool offsets = Significant(m0.ahead) || Significant(m0.above) || Significant(m0.right) ||
                       Significant(m1.ahead) || Significant(m1.above) || Significant(m1.right);
  if (offsets) {
    // Starts again from the measured positions, because the full vector includes the ahead part
    // already added to a and b; placing it on those would count it twice.
    a = Placed(Vector(m0.ahead, m0.above, m0.right), roll, 0.0, h, GridOf(m0.position));
    b = Placed(Vector(m1.ahead, m1.above, m1.right), roll, 0.0, h, GridOf(m1.position));
  }
  return true;
}

bool CImplementCalibrateWizard::CalculateFromEdges()
{
  geo_nee a = GridOf(m_measurements[implcal_LeftEdge].position);
  geo_nee b = GridOf(m_measurements[implcal_RightEdge].position);
  // Nothing has been stored yet, so a failure leaves the sheet's results as they were.
  if (!LevelEdgePoints(a, b))
    return false;
  // This is the negated heading, the counterpart of hn: a bearing of 120 degrees means a heading
  // of 30 and gives -30 before normalising.
  const double hr = geo_normalised_bearing(kHalfPi - geo_grid_bearing(a, b));
  const double g = geo_gradient(a, b);

  geo_nee left = GridOf(m_leftSensorPosition);
  // Each sensor is expressed in the frame of its own edge, so the two offsets do not depend on the
  // width.
  LocalFrame(a, 0.0, -g, hr).Transform(left);
  geo_nee right = GridOf(m_rightSensorPosition);
  LocalFrame(b, 0.0, -g, hr).Transform(right);
  m_offsets[implcal_LeftSensor] = OffsetsOf(left);
  m_offsets[implcal_RightSensor] = OffsetsOf(right);
  m_width = geo_slope_dist(a, b);
  CalculateTrackOffsets(a, b, 0.0, -g, hr);
  return true;
}

CImplementCalibrateTSWizard::CImplementCalibrateTSWizard(int mode) : CImplementCalibrateWizard(mode) {}

CImplementCalibrateTSWizard::~CImplementCalibrateTSWizard() = default;

// Changes the target only when the observation succeeds; after either error message the former
// position remains.
void ReadSensorPosition(CPositionSensor* sensor, CGeoPoint& into)
{
  if (!sensor) {
    Warn(L"Error", L"Internal error: sensor not set");
    return;
  }
  SensorObservation observation;
  observation.requiredCount = 3;
  observation.maxHorizontalPrecision = sensor->MaxAllowableStaticHorzPrecisions();
  observation.maxVerticalPrecision = sensor->MaxAllowableStaticVertPrecisions();
  // Whatever these two settings alter in the point would pass straight into the offsets, as the
  // calculations take it for the sensor's position.
  observation.reduceBySensorHeight = false;
  observation.moveToPrimaryPOI = false;
  if (!sensor->MakeObservation(observation)) {
    Warn(L"Error", L"Sensor Observation did not work");
    return;
  }
  into = observation.point;
}
