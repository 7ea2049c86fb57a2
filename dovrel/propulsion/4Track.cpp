/*
 * Steers and draws a machine on four legs. CalcSteering locates the point of interest across the
 * implement, gets cross-track errors and a radius from DoubleCrossTrack, and has PairAngles reduce
 * the legs to one front and one rear angle. PairAngles goes through CorrectedAngle to LegAngle,
 * which also stores its uncorrected result, so CalcSteering stores the final pair afterwards. The
 * outlines are rebuilt from the leg offsets, straight or turned, and are written and copied under
 * m_drawingLock.
 */
#include "dovrel/propulsion/4Track.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/propulsion/LegGeometry.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"

#include <cmath>

namespace {

// A drawn leg: 1.0 long and 0.3 wide about its centre.
constexpr double kHalfLength = 0.5;
constexpr double kHalfWidth = 0.15;
// The straight run of a leg's side outline.
constexpr double kSideStraight = 1.0;
// A turned leg's corners: their distance from the centre and their azimuths from the leg's
// heading, in drawing order.
constexpr double kCornerDistance = 0.522;
// These follow from the half sizes above: sqrt(0.5 * 0.5 + 0.15 * 0.15) = 0.522 and atan(0.15 /
// 0.5) = 0.291, the others being pi or two pi plus or minus 0.291. The order is rear left, front
// left, front right, rear right. A change to the half sizes must be carried over here, or turned
// legs are drawn in another size than straight ones.
constexpr double kCornerAzimuths[4] = {3.433, 5.992, 0.291, 2.85};

} // namespace

C4Track::C4Track(CXMLMachineFile& file) : CPropulsion(file)
{
  CPropulsion::UpdateParametersFromXML(file);
}

C4Track::~C4Track() = default;

CString C4Track::Identifier() const
{
  return StaticIdentifier();
}

UINT C4Track::StringID() const
{
  return kStringId;
}

double C4Track::SoftWandDefault()
{
  return m_frontLeft.ahead;
}

double C4Track::RearSoftWandDefault()
{
  return m_rearLeft.ahead;
}

void C4Track::SetLegImagesRotate(bool rotate)
{
  m_rotateImages = rotate;
}

bool C4Track::LegAngle(CString leg, double radius, double& angle, double lateral, double ahead)
{
  angle = 0.0;
  const Leg* chosen = legs::FindLeg(Legs(), leg);
  if (!chosen)
    return false;
  const OperatorOffsets offsets = ReadOffsets();
  const double across = chosen->right + offsets.additional + lateral + m_additionalLateral;
  double along = chosen->ahead + m_additionalAhead;
  double bend = 0.0;
  // Ignoring the offset drops the shift along and the bend together, and with them the caller's
  // ahead. Otherwise a leg at 4 with an operator offset of 1.5 and ahead 0 has 2.5 along.
  if (!m_ignoreOffsetAhead) {
    along -= offsets.ahead - ahead;
    bend = legs::SteerOffsetBend(offsets.ahead, radius);
  }
  // The leg runs inside the curve when the road turns left along the stationing or right against it.
  const bool inside = (radius < 0.0 && !m_againstStationing) || (radius > 0.0 && m_againstStationing);
  // With across 3 and the stationing followed forwards, radius -50 gives a reach of 47 and radius
  // 50 gives 53; against the stationing the two swap.
  const double reach = inside ? std::fabs(radius) - across : std::fabs(radius) + across;
  if (!legs::IsStraight(radius)) {
    // Only magnitudes go in here, so the turn's direction is applied once, by the negation that
    // follows.
    angle = legs::AngleOver(along, std::fabs(reach - std::fabs(bend)));
    if (radius < 0.0)
      angle = -angle;
  }
  // Kept before the cross-track reduction, so the kept angle is the full one. Left and right share
  // one value, and the leg asked for last wins.
  if (chosen == &m_frontLeft || chosen == &m_frontRight)
    m_frontAngle = angle;
  else
    m_rearAngle = angle;
  if (m_crossTrackOnly)
    angle = legs::CrossTrackOnlyAngle(angle);
  return true;
}

bool C4Track::CorrectedAngle(const wchar_t* leg, double radius, double lateral, double& angle)
{
  if (!LegAngle(leg, radius, angle, lateral, 0.0))
    return false;
  // LegAngle has already stored its own result, so the kept angles lack this correction until
  // CalcSteering overwrites them.
  angle += RadiusLegAngleCorrectionScaled(leg, radius, lateral, 0.0);
  return true;
}

bool C4Track::PairAngles(double radius, double lateral, double& frontAngle, double& rearAngle)
{
  // The right legs are worked out with the lateral shift negated.
  const double right = -lateral;
  // The mean of each pair: front angles of 0.10 and 0.14 give 0.12. The outputs are written only
  // after all four legs have succeeded.
  if (m_useCentreLegAngle) {
    double fl = 0.0, fr = 0.0, rl = 0.0, rr = 0.0;
    if (!CorrectedAngle(kFrontLeftLeg, radius, lateral, fl) || !CorrectedAngle(kFrontRightLeg, radius, right, fr) ||
        !CorrectedAngle(kRearLeftLeg, radius, lateral, rl) || !CorrectedAngle(kRearRightLeg, radius, right, rr))
      return false;
    frontAngle = (fl + fr) / 2;
    rearAngle = (rl + rr) / 2;
    return true;
  }
  // A negative radius, here or at the soft wand, selects the left legs, so radius 30 with a
  // soft-wand radius of -40 still uses them. Otherwise the right legs are used, unless the
  // left-only setting is on.
  if (m_useLeftLegAngleOnly || radius < 0.0 || m_radiusAtSoftwand < 0.0)
    return CorrectedAngle(kFrontLeftLeg, radius, lateral, frontAngle) &&
           CorrectedAngle(kRearLeftLeg, radius, lateral, rearAngle);
  return CorrectedAngle(kFrontRightLeg, radius, right, frontAngle) &&
         CorrectedAngle(kRearRightLeg, radius, right, rearAngle);
}

bool C4Track::CalcSteering(CImplement* implement, CString poi, double heading, CNavigationData& front,
                           CNavigationData& middle, CNavigationData& rear)
{
  if (!implement)
    return false;
  CGeoPoint left, right, at;
  implement->LeftEdge(left, false, false);
  implement->RightEdgeFromLeft(right, false);
  if (!implement->GetPOI(poi, at, true))
    return false;
  // A copy is taken back to the implement's own frame, where its easting can be compared with the
  // left edge's; the original point is still needed for the cross-track below.
  geo_nee local{at.Northing(), at.Easting(), at.Elevation()};
  implement->Trans().Untransform(local);
  const double w0 = local.east - left.Easting();

  double fe = 0.0, me = 0.0, re = 0.0, fs = 0.0, ms = 0.0, rs = 0.0, radius = 0.0;
  if (!DoubleCrossTrack(at, heading, fe, me, re, fs, ms, rs, radius, 1.0, 1.0, 1.0, 1.0, true))
    return false;
  // Against the stationing the distance is measured from the other edge: a point 3 from the left
  // on a width of 8 gives 5.
  const double lateral = m_againstStationing ? implement->Width() - w0 : w0;
  double frontAngle = 0.0, rearAngle = 0.0;
  if (!PairAngles(radius, lateral, frontAngle, rearAngle))
    return false;

  // The outputs are touched only from here on, after the last step that can fail.
  front.Set(fs, fe, frontAngle);
  middle.Set(ms, me, 0.0);
  rear.Set(rs, re, rearAngle);
  front.m_filled = middle.m_filled = rear.m_filled = true;
  // Replaces what LegAngle left behind during PairAngles, which was the uncorrected angle of
  // whichever leg ran last.
  m_frontAngle = frontAngle;
  m_rearAngle = rearAngle;
  m_stationCL = rs;
  if (m_rotateImages)
    RotateTracks(frontAngle, rearAngle, left, right);
  ChangeXTrackLegAngles(fe, frontAngle, re, rearAngle);
  return true;
}

CGeoPoint C4Track::LegCentre(const Leg& leg, CGeoPoint& reference)
{
  return CGeoPoint(reference.Northing() + leg.ahead + m_additionalAhead,
                   reference.Easting() + leg.right + m_additionalLateral, reference.Elevation());
}

void C4Track::CreateDrawingPolys(CGeoPoint& left, CGeoPoint& right, double)
{
  CSingleLock lock(&m_drawingLock, TRUE);
  // This order is that of the plan part numbers, not that of Legs(). The loop relies on it: even
  // indices are left legs and take the left reference point.
  const Leg* legs[4] = {&m_frontLeft, &m_frontRight, &m_rearLeft, &m_rearRight};
  for (int i = 0; i < 4; ++i) {
    CGeoPoint centre = LegCentre(*legs[i], i % 2 == 0 ? left : right);
    const double n = centre.Northing(), e = centre.Easting(), z = centre.Elevation();
    m_plan[i] = {CGeoPoint(n - kHalfLength, e - kHalfWidth, z), CGeoPoint(n - kHalfLength, e + kHalfWidth, z),
                 CGeoPoint(n + kHalfLength, e + kHalfWidth, z), CGeoPoint(n + kHalfLength, e - kHalfWidth, z)};
  }
  const double ground = left.Elevation();
  const double half = kSideStraight / 2;
  // The left and right legs of a pair share one side outline, placed by the right leg's ahead
  // offset from the left point's northing.
  m_profile[0] = legs::SideOutline(left.Northing() + m_frontRight.ahead + half, kSideStraight, ground);
  m_profile[1] = legs::SideOutline(left.Northing() + m_rearRight.ahead + half, kSideStraight, ground);
}

void C4Track::RotateTracks(double frontAngle, double rearAngle, CGeoPoint& left, CGeoPoint& right)
{
  CSingleLock lock(&m_drawingLock, TRUE);
  const Leg* legs[4] = {&m_frontLeft, &m_frontRight, &m_rearLeft, &m_rearRight};
  for (int i = 0; i < 4; ++i) {
    CGeoPoint centre = LegCentre(*legs[i], i % 2 == 0 ? left : right);
    // Relies on the front pair coming first in the array above.
    const double angle = i < 2 ? frontAngle : rearAngle;
    // The corners are built afresh from the leg's centre instead of turning the previous outline,
    // so angles do not add up from one update to the next.
    m_plan[i].clear();
    for (double corner : kCornerAzimuths)
      m_plan[i].push_back(CGeoPoint(centre.Northing() + kCornerDistance * std::cos(angle + corner),
                                    centre.Easting() + kCornerDistance * std::sin(angle + corner), 0.0));
  }
}

int C4Track::NumberOfPlanParts()
{
  return 4;
}

int C4Track::NumberOfProfileParts()
{
  return 2;
}

bool C4Track::PlanPart(int index, std::vector<CGeoPoint>& part)
{
  CSingleLock lock(&m_drawingLock, TRUE);
  return legs::CopyPart(m_plan, index, part);
}

bool C4Track::ProfilePart(int index, std::vector<CGeoPoint>& part)
{
  CSingleLock lock(&m_drawingLock, TRUE);
  return legs::CopyPart(m_profile, index, part);
}

void C4Track::ExtractOffsetData(const std::vector<XMLOffset2D>& offsets)
{
  legs::ReadLegs(Legs(), offsets);
}

void C4Track::BuildOffsetData(std::vector<XMLOffset2D>& offsets)
{
  legs::WriteLegs(Legs(), offsets);
}

bool C4Track::SetLeg(const CString& name, const Leg& leg)
{
  // Points at the member itself, so the assignment below replaces both of the leg's offsets at
  // once; the outlines keep the old place until they are next rebuilt.
  Leg* found = legs::FindLeg(Legs(), name);
  if (!found)
    return false;
  *found = leg;
  return true;
}
