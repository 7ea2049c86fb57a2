// The mastless dozer's geometry: the antenna offsets from the installer's body measurements, the
// blade-wear offsets, the blade angle from the receiver's two attitudes, the body frame from the
// body antenna, the simulated body on the design surface and the track footprint's corners.
#include "rigvane/dozers/MastlessDozer.h"

#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/MastlessBlade.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "project/SiteParameters.h"
#include "tessam/GeoSurfaceIterator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// GEO_UNSET is a sentinel compared exactly, so a value must be tested before any arithmetic
// touches it. NaN and infinity count as set here, which is why callers add their own isfinite
// test.
bool Set(double v) { return v != GEO_UNSET; }

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix Multiply(const Matrix& a, const Matrix& b)
{
  // The loops accumulate with +=, so the matrix has to start at zero.
  Matrix m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k)
        m[r][c] += a[r][k] * b[k][c];
  return m;
}

Matrix Transpose(const Matrix& a)
{
  Matrix m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      m[r][c] = a[c][r];
  return m;
}

// Rz(yaw) * Ry(pitch) * Rx(roll).
Matrix Attitude(double pitch, double roll, double yaw)
{
  const double cr = std::cos(roll), sr = std::sin(roll);
  const double cp = std::cos(pitch), sp = std::sin(pitch);
  const double cy = std::cos(yaw), sy = std::sin(yaw);
  const Matrix rx{{{1.0, 0.0, 0.0}, {0.0, cr, -sr}, {0.0, sr, cr}}};
  const Matrix ry{{{cp, 0.0, sp}, {0.0, 1.0, 0.0}, {-sp, 0.0, cp}}};
  const Matrix rz{{{cy, -sy, 0.0}, {sy, cy, 0.0}, {0.0, 0.0, 1.0}}};
  // Reading right to left, roll acts first, then pitch, then yaw; swapping factors gives a
  // different attitude.
  return Multiply(rz, Multiply(ry, rx));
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

// ---- Antenna and wear offsets ----

void CMastlessDozer::EndWearOffsets(const BladeWear& wear, double& n, double& z)
{
  // Zeroed before the first return, so an end with missing measurements reports no wear instead of
  // keeping its last offsets.
  n = 0.0;
  z = 0.0;
  if (!Set(wear.slant) || !Set(wear.actual))
    return;
  // With above 0 and a positive behind, the quotient is infinite and atan still yields a quarter
  // turn, so that case passes the finite test below.
  const double a = std::atan(wear.behind / wear.above);
  const double s = wear.slant - wear.actual;
  // Neither above nor behind measured (0 and 0) gives no direction: no offsets rather than
  // undefined ones reaching the blade.
  if (!std::isfinite(a) || !std::isfinite(s))
    return;
  n = std::cos(a) * s;
  z = std::sin(a) * s;
}

void CMastlessDozer::ComputeWearOffsets()
{
  // This refreshes the stored offsets only; the blade sees them once ApplyWearOffsetsToBlade runs,
  // so the menu code calls the two in this order.
  EndWearOffsets(m_leftWear, m_wearOffsets.leftN, m_wearOffsets.leftZ);
  EndWearOffsets(m_rightWear, m_wearOffsets.rightN, m_wearOffsets.rightZ);
}

void CMastlessDozer::ApplyWearOffsetsToBlade()
{
  // The blade takes each end's vertical value before its horizontal one.
  if (m_blade)
    m_blade->SetBladeWear(m_wearOffsets.leftZ, m_wearOffsets.leftN, m_wearOffsets.rightZ, m_wearOffsets.rightN);
}

// Works out the front body antenna's offsets from the blade, either from slant heights or from
// direct measurements, hands them to the blade and receiver and returns the ahead offset in d.
void CMastlessDozer::CalcBladeOffsets(double& d)
{
  CGPS* gps = Receiver();
  const double h0 = gps && gps->PrimaryAntenna() ? gps->PrimaryAntenna()->VOffset() : 0.0;

  double above = 0.0, ahead = 0.0, right = 0.0;
  if (m_measureSlant) {
    const double L = m_leftSlantHeight, R = m_rightSlantHeight;
    const double B = m_trackToTrack - kSlantBaseInset;
    // The height over the base B of the point L from one end and R from the other.
    const double product = (L + R - B) * (L + R + B) * (L - R + B) * (-L + R + B);
    // Heron's formula: the product is 16 times the squared triangle area, and the area is B * g /
    // 2. With L = R = 2.5 and B = 3 the product is 144, and 144 / 36 gives g = 2. Lengths that
    // form no triangle give a product of zero or less and a height of 0.
    const double g = B != 0.0 && product > 0.0 ? std::sqrt(product / (4.0 * B * B)) : 0.0;
    above = g + (m_trackHeightLeft + m_trackHeightRight) / 2.0 + h0 + kAntennaHeight;
    const double bladeWidth = m_blade ? m_blade->Width() : 0.0;
    // Half the blade's overhang beyond the tracks plus the level distance from the right end to
    // the foot of the height. R = 2.5 and g = 2 give 1.5; a 4.0 blade over 3.4 tracks adds 0.3,
    // making 1.8.
    const double Y = g < R ? (bladeWidth - m_trackToTrack) / 2.0 + std::sqrt(R * R - g * g) : 0.0;
    ahead = -(m_leftBladeOffset + m_rightBladeOffset) / 2.0;
    // The offset counts from the blade's right edge, so a point towards the left is negative.
    right = -(Y + kAntennaSideInset);
  } else {
    above = m_above + h0 + kAntennaHeight;
    ahead = m_ahead;
    right = m_right - kAntennaSideInset;
  }
  d = ahead;

  std::vector<XMLOffset3D> offsets{
      Offset(CMastlessBlade::kBody, above, ahead, right),
      Offset(CMastlessBlade::kBodyRear, above + m_rearAbove, ahead + m_rearAhead, right + m_rearRight)};
  if (m_blade)
    m_blade->SetAntennaOffsets(offsets);
  if (gps) {
    // The order is right, ahead, above, unlike Offset. The vector must equal the difference
    // between the two antenna offsets given to the blade.
    geo_vector front_to_rear{m_rearRight, m_rearAhead, m_rearAbove};
    gps->SetDualAntennaVector(front_to_rear);
  }
  ComputeWearOffsets();
}

// ---- Blade angle ----

double CMastlessDozer::CalculateBladeAngle(double)
{
  CGPS* gps = dynamic_cast<CGPS*>(m_primarySensor);
  if (!gps)
    return kUnset;
  double pPitch = 0.0, pRoll = 0.0, pYaw = 0.0, sPitch = 0.0, sRoll = 0.0, sYaw = 0.0;
  gps->GetMastlessParameters(pPitch, pRoll, pYaw, sPitch, sRoll, sYaw);
  for (double v : {pPitch, pRoll, pYaw, sPitch, sRoll, sYaw})
    if (!Set(v) || !std::isfinite(v))
      return kUnset;
  // A rotation's transpose is its inverse, so m is the primary attitude expressed in the secondary
  // one's frame.
  const Matrix m = Multiply(Transpose(Attitude(sPitch, sRoll, sYaw)), Attitude(pPitch, pRoll, pYaw));
  // For pure yaws of 0.5 and 0.2 radians, m[1][0] is sin(0.3) and the result is 0.3. The clamp
  // stops rounding just past 1 from turning asin into NaN.
  return std::asin(std::clamp(m[1][0], -1.0, 1.0));
}

// ---- Body attitude ----

void CMastlessDozer::UpdateBodyTrans(CGeoPoint&)
{
  // The two slope members hold slopes on entry and rotations on return, so a further call needs
  // fresh slopes first.
  double mainRotation = 0.0, crossRotation = 0.0;
  BodyRotationsFromSlopes(m_mainSlope, m_crossSlope, mainRotation, crossRotation);
  m_crossSlope = crossRotation;
  m_mainSlope = mainRotation;
  CGeoPoint body = BodyReferencePoint();
  double heading = 0.0;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    heading = m_heading;
  }
  m_bodyTrans.Set(m_origin, -m_mainSlope, m_crossSlope, heading, body.Easting(), body.Northing(), body.Elevation(), 1.0,
                  0.0, 0.0);
}

void CMastlessDozer::CalcMainCrossSlope(CGeoPoint& position)
{
  CBullDozer::CalcMainCrossSlope(position);
  geo_nee at{};
  position.GetGrid(at);
  const bool origin = at.north == 0.0 && at.east == 0.0 && at.elev == 0.0;
  // Outside the simulator, a position other than exactly 0, 0, 0 keeps the base class's result.
  if (!SimulatorActive() && !origin)
    return;
  if (!m_blade || !m_positionSensor)
    return;

  // Read once, so the amount added to the body point and the amount negated for the sensor agree
  // even if the setting changes meanwhile.
  const double heightOffset = m_simulatorHeightOffset.load();
  m_blade->RightEdge(m_bodyPoint, false, false);
  geo_nee p{};
  m_bodyPoint.GetGrid(p);
  p.north += m_blade->SensorOffsetAhead();
  p.east += m_blade->SensorOffsetRight();
  p.elev += m_blade->SensorOffsetAbove() + heightOffset;
  // The sensor offsets are in the blade's frame, so they must be added before this transform takes
  // the point to grid.
  m_blade->Trans().Transform(p);
  m_bodyPoint.SetGrid(p);
  m_primarySensor->SetSimulatorHeightOffset(-heightOffset);

  double bearing = GEO_UNSET;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    bearing = m_heading;
  }
  if (Set(bearing)) {
    CGeoPoint hit;
    double along = GEO_UNSET, across = GEO_UNSET;
    m_positionSensor->ElevationIterator().Intersection(m_bodyPoint, bearing, hit, along, across);
    // Both slopes are replaced together or not at all, so the pair never mixes two surface hits.
    if (Set(along) && Set(across)) {
      m_mainSlope = along;
      m_crossSlope = across;
    }
  }
  UpdateBodyTrans(m_bodyPoint);
}

// ---- Track footprint ----

bool CMastlessDozer::TrackFootprintCorner(CGeoPoint& point, double northing, double sign, bool toGrid)
{
  const double above = m_blade ? m_blade->SensorOffsetAbove() : 0.0;
  // The corner lies half the track spacing to either side and the antenna height below the frame's
  // origin: a spacing of 2.0 and a height of 3.0 give east -1.0 or 1.0 and elevation -3.0.
  point.SetGrid(northing, sign * m_trackToTrack / 2.0, -above);
  // Grid output depends on the body frame last set by UpdateBodyTrans; otherwise the point stays
  // in machine coordinates.
  if (toGrid)
    point.GridTransform(m_bodyTrans);
  return true;
}

// The four corner methods differ only in northing and in the sign of the side, negative for left.
// GetAsBuiltShapes joins their points into the footprint.
bool CMastlessDozer::AsBuiltFrontEdgeLeft(CGeoPoint& point, bool toGrid)
{
  return TrackFootprintCorner(point, m_frontTrackEdge, -1.0, toGrid);
}

bool CMastlessDozer::AsBuiltFrontEdgeRight(CGeoPoint& point, bool toGrid)
{
  return TrackFootprintCorner(point, m_frontTrackEdge, 1.0, toGrid);
}

bool CMastlessDozer::AsBuiltRearEdgeLeft(CGeoPoint& point, bool toGrid)
{
  return TrackFootprintCorner(point, m_rearTrackEdge, -1.0, toGrid);
}

bool CMastlessDozer::AsBuiltRearEdgeRight(CGeoPoint& point, bool toGrid)
{
  return TrackFootprintCorner(point, m_rearTrackEdge, 1.0, toGrid);
}
