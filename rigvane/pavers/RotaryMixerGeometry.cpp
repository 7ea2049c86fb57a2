// The rotary mixer's geometry: the drum centre from the boom, the slopes under the pivot in the
// simulator, the view points, the avoidance outline, the as-built shapes and the drawing lists.
#include "rigvane/pavers/RotaryMixer.h"

#include "dovrel/implement/MixerDrum.h"
#include "dovrel/sensor/PositionSensor.h"
#include "platform/base/Sync.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurfaceIterator.h"

#include <cmath>

namespace rotary_mixer_geometry {

// In radians, about 5.7 degrees, and applied to pitch and roll separately.
constexpr double kSettleChange = 0.1;

bool IsSet(double value)
{
  return value != XML_NULL_DOUBLE && value != GEO_UNSET;
}

// A point `ahead`, `right` from `origin` at `up` above it.
CGeoPoint Offset(const CGeoPoint& origin, double ahead, double right, double up = 0.0)
{
  CGeoPoint o = origin;
  return CGeoPoint(o.Northing() + ahead, o.Easting() + right, o.Elevation() + up);
}

std::vector<CGeoPoint> Rectangle(const CGeoPoint& origin, double ahead0, double ahead1, double right0, double right1)
{
  // The corners go round the outline in order, and the first is not repeated at the end.
  return {Offset(origin, ahead0, right0), Offset(origin, ahead1, right0), Offset(origin, ahead1, right1),
          Offset(origin, ahead0, right1)};
}

} // namespace rotary_mixer_geometry

using namespace rotary_mixer_geometry;

double CRotaryMixer::BoomToBody() const
{
  // Both angles are measured from the horizontal, so their difference is the boom's angle to the
  // body: a boom at -0.5 on a body pitched 0.1 gives -0.6.
  return NormaliseSensorAngle(m_boomAngle - m_mainSlope);
}

void CRotaryMixer::Reset()
{
  // The drum centre is not recomputed here; it follows at the next UpdatePOIs.
  m_mainSlope = 0.0;
  m_crossSlope = 0.0;
  m_boomAngle = 0.0;
}

void CRotaryMixer::GetPoints(CGeoPoint& pivot, CGeoPoint& drumCentre)
{
  pivot = m_pivot;
  drumCentre = m_drumCentre;
}

void CRotaryMixer::UpdatePOIs()
{
  const double a = BoomToBody();
  // In the machine frame, which tilts with the body, so the angle to the body is used and not the
  // boom angle itself. A boom of 3.0 at -30 degrees puts the centre 2.6 ahead of the pivot and 1.5
  // below it.
  m_drumCentre = Offset(m_pivot, m_record.BoomLength * std::cos(a), 0.0, m_record.BoomLength * std::sin(a));
  if (!m_drum)
    return;
  CGeoPoint position;
  {
    // The lock covers just the copy of the position and is released before the drum's update runs.
    CSingleLock hold(&m_positionLock, TRUE);
    position = m_lastPosition;
  }
  m_drum->UpdateTrans(position, L"gps", m_mainSlope, m_crossSlope, true, m_heading, 0.0);
}

void CRotaryMixer::UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                                  double mainSlope)
{
  // The base goes first and the slopes are stored after it, so the arguments are what UpdatePOIs
  // reads from the members.
  CMachine::UpdatePosition(position, heading, implementRotation, crossSlope, mainSlope);
  m_mainSlope = mainSlope;
  m_crossSlope = crossSlope;
  UpdatePOIs();
}

void CRotaryMixer::UpdateArmAngles(double boom, double, double, double, double)
{
  // Just the first angle counts for this machine. The drum centre takes it up at the next
  // UpdatePOIs.
  m_boomAngle = boom;
}

void CRotaryMixer::KnobLeft(double step)
{
  // A positive step lowers the offset: 0.05 with a step of 0.01 becomes 0.04.
  m_primarySensor->SetElevationOffset(m_primarySensor->AdditionalElevationOffset() - step);
}

bool CRotaryMixer::KeyPressed(unsigned char key)
{
  // Keys the base handles never reach the boom, and outside the simulator the boom keys are
  // reported as not handled.
  if (CMachine::KeyPressed(key))
    return true;
  if (!m_simulatorActive.load())
    return false;
  if (key != 'q' && key != 'r')
    return false;
  // The event pass reads the angle and turns it with the body's pitch: the key's step falls
  // within none of its passes (the lock a pass and a site mirror's arm angle take).
  CSingleLock pass(&m_machineLock, TRUE);
  m_boomAngle += key == 'q' ? kBoomKeyStep : -kBoomKeyStep;
  return true;
}

void CRotaryMixer::CalcMainCrossSlope(CGeoPoint& point)
{
  // Outside the simulator the slopes stay as UpdatePosition stored them, and the method just
  // renews the body transform and the drum.
  if (m_simulatorActive.load() && m_drum) {
    CGeoPoint ground(-m_drum->SensorOffsetAhead(), -m_drum->SensorOffsetRight(),
                     -(m_drum->SensorOffsetAbove() + m_record.PivotHeight));
    // m_bodyTrans still holds the transform of the preceding pass here, since it is set again only
    // further down. The ground point under the machine is thus placed with the last known
    // attitude.
    ground.GridTransform(m_bodyTrans);
    CGeoPoint onSurface;
    double pitch = m_mainSlope, roll = m_crossSlope;
    m_primarySensor->ElevationIterator().Intersection(ground, m_heading, onSurface, pitch, roll);
    // The boom keeps its angle to the body.
    m_boomAngle += pitch - m_mainSlope;
    m_mainSlope = pitch;
    m_crossSlope = roll;
  }
  // The transform takes the pitch with its sign reversed, and easting before northing. UpdatePOIs
  // follows last because it uses the new slopes.
  m_bodyTrans.Set(m_origin, -m_mainSlope, m_crossSlope, m_heading, point.Easting(), point.Northing(),
                  point.Elevation(), 1.0, 0.0, 0.0);
  UpdatePOIs();
}

void CRotaryMixer::ChangePosition(CGeoPoint& point)
{
  // The height of the antenna over the ground: 2.0 above the pivot and a pivot height of 1.2 give
  // 3.2.
  const double heightOffset = (m_drum ? m_drum->SensorOffsetAbove() : 0.0) + m_record.PivotHeight;
  // With the simulator off, each sensor takes the point as given and no surface is searched.
  if (!m_simulatorActive.load()) {
    for (CPositionSensor* sensor : m_positionSensors) {
      sensor->ChangeSimulatorPos(point);
      sensor->SetSimulatorHeightOffset(heightOffset);
    }
    return;
  }
  double heading = GEO_UNSET;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    heading = m_heading;
  }
  m_path.Reset(true, nullptr);
  m_path.SetBearing(heading);
  // An unset heading would be a meaningless rotation, so the surface search uses 0 in its place;
  // the path estimator is given the heading as it is.
  const double rotation = heading == GEO_UNSET ? 0.0 : heading;
  double pitch = 0.0, roll = 0.0;
  CGeoPoint onSurface;
  // The attitude settles on the surface within a few passes; a surface that keeps it moving
  // gives the last pass's result.
  for (int pass = 0; pass < kMaxSettlingPasses; ++pass) {
    CGeo7PTrans attitude(geo_nee{0.0, 0.0, 0.0}, -pitch, roll, rotation, point.Easting(), point.Northing(),
                         point.Elevation(), 1.0, 0.0, 0.0);
    CGeoPoint origin(0.0, 0.0, 0.0);
    origin.GridTransform(attitude);
    // The search starts from the last pass's attitude and overwrites it. If the first pass gives a
    // pitch of 0.15 and the second 0.16, with the roll steady, the change falls from 0.15 to 0.01
    // and the second pass ends the loop.
    double newPitch = pitch, newRoll = roll;
    PrimaryElevationIterator()->Intersection(origin, rotation, onSurface, newPitch, newRoll);
    const bool settled = std::fabs(newPitch - pitch) < kSettleChange && std::fabs(newRoll - roll) < kSettleChange;
    pitch = newPitch;
    roll = newRoll;
    if (settled)
      break;
  }
  // Where no pass found a valid surface point, the machine goes to the requested point itself.
  if (!onSurface.Ok3DGrid())
    onSurface = point;
  m_primarySensor->ChangeSimulatorPos(onSurface);
  m_primarySensor->SetSimulatorHeightOffset(heightOffset);
}

bool CRotaryMixer::CalcControlData()
{
  // A null receiver has to be caught before its elevation iterator is taken.
  if (!m_drum || !m_gnss)
    return false;
  return m_drum->CalcControlData(&m_gnss->ElevationIterator());
}

void CRotaryMixer::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section)
{
  // Without a drum the three points stay as the caller passed them.
  if (!m_drum)
    return;
  CGeo7PTrans body = m_bodyTrans;
  // Fetched with false, the point is in the machine frame and still needs the body transform;
  // fetched with true, as in the focus branch below, it is used as it comes.
  m_drum->GetPrimaryPOI(section, false);
  section.GridTransform(body);
  const double offset = m_drum->ElevControlOffsetFromMidPoint();
  // The sign of the control offset picks the drum edge the view looks at. With a width of 2.6 a
  // positive offset shifts the focus 1.3 to the right, a negative one 1.3 to the left, and zero
  // keeps it on the centre line.
  const double side = offset > 0.0 ? 1.0 : (offset < 0.0 ? -1.0 : 0.0);
  const auto focusPoint = [&](double distance, CGeoPoint& out) {
    if (IsSet(distance)) {
      out = Offset(m_pivot, distance, side * m_drum->Width() / 2.0);
      out.GridTransform(body);
    } else {
      m_drum->GetPrimaryPOI(out, true);
    }
  };
  focusPoint(m_record.PlanViewFocusDistFromBoomPivot, plan);
  focusPoint(m_record.ProfileViewFocusDistFromBoomPivot, profile);
}

bool CRotaryMixer::CreateAvoidancePolygon(CGeoPolyLine& polygon, double)
{
  polygon.Reset();
  // The outline reaches one boom length ahead of and behind the pivot and is as wide as the drum,
  // at ground level: a boom of 3.0 and a drum of 2.6 give 6.0 by 2.6. The distance argument has no
  // influence. Without a drum the width is 0 and the outline collapses to a line.
  const double L = m_record.BoomLength;
  const double w = (m_drum ? m_drum->Width() : 0.0) / 2.0;
  const double down = -m_record.PivotHeight;
  polygon.Add(Offset(m_pivot, L, -w, down));
  polygon.Add(Offset(m_pivot, -L, -w, down));
  polygon.Add(Offset(m_pivot, -L, w, down));
  polygon.Add(Offset(m_pivot, L, w, down));
  polygon.Close(1);
  CGeo7PTrans body = m_bodyTrans;
  // The corners are laid out in the machine frame and moved to the grid together at the end.
  polygon.GridTransform(body);
  return true;
}

bool CRotaryMixer::GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool, bool flag)
{
  // Both lists get their size before the drum is tested, so a caller finds one shape and two
  // points even when the result is false.
  shapes.assign(1, 0x80);
  points.assign(2, CGeoPoint());
  if (!m_drum)
    return false;
  // Both edges are computed before the results are combined; joining the calls with && would skip
  // the right point whenever the left one fails.
  const bool left = m_drum->LeftEdge(points[0], flag, false);
  const bool right = m_drum->RightEdge(points[1], flag, false);
  return left && right;
}

double CRotaryMixer::RollCompensatedSensorPitch(double pitch, double roll, double pitchOffset, double rollOffset)
{
  // Without offsets the rotations below change nothing, so this shortcut gives the same angle. A
  // level roll returns the pitch itself, while a pitch of 30 degrees at a roll of 60 gives about
  // 49.1.
  if (pitchOffset == 0.0 && rollOffset == 0.0)
    return std::atan2(std::sin(pitch), std::cos(roll) * std::cos(pitch));
  // The three components form a unit vector. With roll and roll offset at 0 the rotation simply
  // adds the pitch offset: 2 degrees with an offset of 1 gives 3.
  const double gx = std::sin(pitch);
  const double gy = -std::sin(roll) * std::cos(pitch);
  const double gz = std::cos(roll) * std::cos(pitch);
  // Rx(roll offset), then Ry(pitch offset); the pitch needs only the x and z components.
  const double cr = std::cos(rollOffset), sr = std::sin(rollOffset);
  const double rx = gx;
  const double rz = sr * gy + cr * gz;
  const double cp = std::cos(pitchOffset), sp = std::sin(pitchOffset);
  const double x = cp * rx + sp * rz;
  const double z = -sp * rx + cp * rz;
  return std::atan2(x, z);
}

std::vector<CGeoPoint> CRotaryMixer::DrawingOutline(int index) const
{
  // The index is checked here because the array access below is not.
  if (index < 0 || index >= kOutlineCount)
    return {};
  return m_outlines[index];
}

void CRotaryMixer::CreateDrawingPolys()
{
  const CGeoPoint p0 = m_pivot;
  const double W = m_bodyWidth;
  const double hw = W / 2.0;
  // The unit for the body's side steps and the boom arms: a width of 2.5 gives 0.25.
  const double s = 0.1 * W;
  double M = m_bodyLength;
  CGeoPoint rearRight;
  if (m_drum && m_drum->GetPOI(L"Rear Right", rearRight, false))
    M = std::fabs(CGeoPoint(p0).Northing()) + std::fabs(rearRight.Northing());
  const double L = m_record.BoomLength;
  const double H = m_record.PivotHeight;
  double r = H / 2.0;
  // A pivot height that is missing, tiny or negative would leave no visible wheel, so the radius
  // falls back to 0.6.
  if (r < 0.01)
    r = 0.6;
  const double t = 0.6 * r;

  // The front is as wide as the body and the sides step out by s from 3s behind the pivot: for a
  // width of 2.5 the half width grows from 1.25 to 1.5 at 0.75 behind.
  m_outlines[kPlanBody] = {p0,
                           Offset(p0, 0.0, -hw),
                           Offset(p0, -3 * s, -hw - s),
                           Offset(p0, -M, -hw - s),
                           Offset(p0, -M, hw + s),
                           Offset(p0, -3 * s, hw + s),
                           Offset(p0, 0.0, hw)};
  // A fork seen from above: a solid part over the first half of the boom, then two arms of width s
  // that leave room between them.
  m_outlines[kPlanBoomFrame] = {p0,
                                Offset(p0, 0.0, hw),
                                Offset(p0, L, hw),
                                Offset(p0, L, hw - s),
                                Offset(p0, L / 2, hw - s),
                                Offset(p0, L / 2, -hw + s),
                                Offset(p0, L, -hw + s),
                                Offset(p0, L, -hw),
                                Offset(p0, 0.0, -hw)};
  m_outlines[kPlanFrontLeftWheel] = Rectangle(p0, 0.0, 2 * r, -hw - 2 * t, -hw - t);
  m_outlines[kPlanFrontRightWheel] = Rectangle(p0, 0.0, 2 * r, hw + t, hw + 2 * t);
  // The rear wheels are the front ones moved back by 0.8 M, the same distance the profile wheels
  // use.
  m_outlines[kPlanRearLeftWheel] = Rectangle(p0, -0.8 * M, 2 * r - 0.8 * M, -hw - 2 * t, -hw - t);
  m_outlines[kPlanRearRightWheel] = Rectangle(p0, -0.8 * M, 2 * r - 0.8 * M, hw + t, hw + 2 * t);

  const double S = 0.75 * M;
  // The body's reference point lies at wheel-centre height, r above the ground. With H at 1.5 and
  // r at 0.75 it is 1.125 behind the pivot and 0.75 below it.
  const CGeoPoint B = Offset(p0, -1.5 * r, 0.0, -H + r);
  const auto up = [&](double ahead, double height) { return Offset(B, ahead, 0.0, height); };
  m_outlines[kProfileBody] = {B,
                              up(0.05 * r, 0.23 * S),
                              up(0.4 * r, 0.45 * S),
                              up(-s, S),
                              up(-0.45 * M, S),
                              up(-0.45 * M, 0.65 * S),
                              up(-M, 0.55 * S),
                              up(-M, 0.1 * S),
                              up(-0.6 * M, 0.0)};
  // Pairs of ahead and up as fractions of the boom length, from the pivot and with the boom level.
  // For a boom of 3.0 the pair 0.997, 0.035 lies 2.991 ahead and 0.105 up.
  static constexpr double kBoom[11][2] = {{-0.015, -0.1}, {-0.085, -0.05}, {-0.1, 0.04}, {-0.05, 0.1},
                                          {0.3, 0.15},     {0.4, 0.15},    {0.997, 0.035}, {1.017, 0.015},
                                          {1.014, -0.015}, {0.985, -0.035}, {0.4, 0.0}};
  // This list is filled by appending, so it has to be emptied first, or a second read of the file
  // would double the outline.
  m_outlines[kProfileBoom].clear();
  for (const auto& [along, height] : kBoom)
    m_outlines[kProfileBoom].push_back(Offset(p0, along * L, 0.0, height * L));

  const double frontNorth = CGeoPoint(p0).Northing() - 0.2 * r;
  const double rearNorth = frontNorth - 0.8 * M;
  // The ground is H below the pivot, so a centre r above it makes wheels of radius r just touch
  // it. The hubs share these centres at half the radius.
  const double centreUp = CGeoPoint(p0).Elevation() - H + r;
  const double east = CGeoPoint(p0).Easting();
  CreateProfileViewCircle(frontNorth, centreUp, r, m_outlines[kProfileFrontWheel], east);
  CreateProfileViewCircle(rearNorth, centreUp, r, m_outlines[kProfileRearWheel], east);
  CreateProfileViewCircle(frontNorth, centreUp, r / 2, m_outlines[kProfileFrontHub], east);
  CreateProfileViewCircle(rearNorth, centreUp, r / 2, m_outlines[kProfileRearHub], east);
}
