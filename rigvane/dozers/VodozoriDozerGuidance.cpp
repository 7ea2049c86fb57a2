// The Vodozori dozer's guidance steps on the event thread: the receiver step of each position
// (body data, status texts and alarm, blade edges, step flags), the simulated body, the heading
// with its reversing test, the body transform and the cut/fill at the blade sides.
#include "rigvane/dozers/VodozoriDozer.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/DozerBlade.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/StdTransform.h"
#include "pemrin/FeedbackSounds.h"
#include "project/SiteParameters.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/Ellipsoid.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <mutex>
#include <optional>

namespace {

constexpr double kLLHTolerance = 5e-11;
constexpr double kQuarterTurn = 1.5707963267948966;

// What the receiver step remembers across calls, for every Vodozori dozer of the process (the
// controller is one per machine, and the process runs one machine).
struct SharedReceiverMemory {
  // Guards the fields below. ReceiverStep takes it twice for short stretches and releases it
  // before sounding, notifying, drawing or saving.
  std::mutex lock;
  // Empty until the first receiver step or after a reset; that step then takes the dozer's current
  // geometry as its baseline.
  std::optional<CVodozoriDozer::BodyGeometry> previousBody;
  // Levels seen at the last step, kept so that a signal acts when it rises and not for as long as
  // it is held.
  bool alarmBit = false;
  bool stepUp = false;
  bool stepDown = false;
};

SharedReceiverMemory& Shared()
{
  static SharedReceiverMemory memory;
  return memory;
}

CVodozoriDozer::MakerPoint FromVector(const geo_vector& v) { return {v.x, v.y, v.z}; }

// An earth-centred point on the site grid; false when a component is unset or it does not
// convert.
bool ToSitePoint(const geo_vector& v, CGeoPoint& point)
{
  // An unset component must be caught here, before the conversion would treat it as a coordinate.
  if (v.x == GEO_UNSET || v.y == GEO_UNSET || v.z == GEO_UNSET)
    return false;
  geo_llh llh{};
  if (!_xyz2llh(&v, &llh, kLLHTolerance))
    return false;
  CSiteParameters* site = CSiteParameters::Instance();
  // Without a site or a localization the point keeps the transformation it was constructed with.
  if (jp_Calvoro::CStdTransform* localization = site ? site->Localization() : nullptr)
    point.SetTransformation(*localization);
  point.SetWGS84(llh);
  return point.Ok3DGrid();
}

} // namespace

// After a reset, an alarm or step flag that is still set counts as a new rise at the next receiver
// step.
void CVodozoriDozer::ResetSharedReceiverMemory()
{
  SharedReceiverMemory& shared = Shared();
  std::lock_guard hold(shared.lock);
  shared.previousBody.reset();
  shared.alarmBit = false;
  shared.stepUp = false;
  shared.stepDown = false;
}

void CVodozoriDozer::SoundAlarmBeep() { _successbeep(); }

void CVodozoriDozer::CalcMainCrossSlope(CGeoPoint& point)
{
  // Runs before the base calculation so that this position's blade edges and offsets are already
  // in place. The cast gives null when the sensor is no CGPS, which ReceiverStep accepts. The
  // simulated body comes last and overwrites the blade edges set here.
  ReceiverStep(dynamic_cast<CGPS*>(m_positionSensor));
  CBullDozer::CalcMainCrossSlope(point);
  if (SimulatorActive())
    SimulatedBody(point);
}

// Works in two halves. The first compares body data, texts and alarm with the previous step and
// acts on the differences; the second takes the blade edges and step flags. With a null receiver
// just the geometry comparison runs, so a change made to m_geometry elsewhere is still drawn and
// saved.
void CVodozoriDozer::ReceiverStep(CGPS* gps)
{
  SharedReceiverMemory& shared = Shared();
  bool bodyChanged = false;
  bool beep = false;
  bool notify = false;
  {
    std::lock_guard hold(shared.lock);
    if (!shared.previousBody)
      shared.previousBody = m_geometry;

    if (gps) {
      geo_vector il{}, ir{}, sl{}, sr{};
      BodyGeometry body;
      gps->GetVodozoriBodyData(il, ir, sl, sr, body.idlerToGroundLeftZ, body.idlerToGroundRightZ,
                               body.sprocketToGroundLeftZ, body.sprocketToGroundRightZ, body.trackShoeWidth);
      body.idlerLeft = FromVector(il);
      body.idlerRight = FromVector(ir);
      body.sprocketLeft = FromVector(sl);
      body.sprocketRight = FromVector(sr);
      m_geometry = body;

      // Set back to unset before each getter, so that a default the receiver does not report
      // leaves the member as it was and does not pick up the preceding value.
      double value = GEO_UNSET;
      gps->GetVodozoriCuttingEdgeDefaultLength(value);
      if (value != GEO_UNSET)
        m_cuttingEdgeLengthDefault = value;
      value = GEO_UNSET;
      gps->GetVodozoriTrackRollerLinkageDefaultHeight(value);
      if (value != GEO_UNSET)
        m_trackRollerLinkageHeightDefault = value;
      value = GEO_UNSET;
      gps->GetVodozoriPitchingRodDefaultLength(value);
      if (value != GEO_UNSET)
        m_pitchingRodLengthDefault = value;

      CString systemError, cylinder;
      bool errorBeep = false;
      gps->GetVodozoriSystemError(systemError, errorBeep);
      gps->GetVodozoriCylinderResetting(cylinder);
      std::uint8_t alarm = 0;
      gps->GetVodozoriAlarmSignal(alarm);
      const bool alarmBit = (alarm & 0x01) != 0;
      // Beeps on the rise of bit 0 alone: for alarm values 0, 1, 3, 2, 1 in turn it sounds at the
      // second and the fifth.
      beep = alarmBit && !shared.alarmBit;
      shared.alarmBit = alarmBit;

      const bool errorChanged = systemError != m_lastSystemError;
      const bool cylinderChanged = cylinder != m_lastCylinderResetting;
      // With the error text unchanged, the cylinder text decides. A new non-empty error notifies.
      // An error that clears notifies only if a cylinder text was or is present: going from an
      // error to two empty texts sends nothing.
      if (!errorChanged)
        notify = cylinderChanged;
      else if (!systemError.IsEmpty())
        notify = true;
      else
        notify = !m_lastCylinderResetting.IsEmpty() || !cylinder.IsEmpty();
      // Stored after the comparisons above, which need the previous texts.
      m_lastSystemError = systemError;
      m_lastCylinderResetting = cylinder;
    }
    bodyChanged = !(*shared.previousBody == m_geometry);
    shared.previousBody = m_geometry;
  }
  // The effects run outside the lock, so whatever they call may take the shared memory again
  // without deadlock.
  if (beep)
    SoundAlarmBeep();
  if (notify)
    NotifyAll(kStatusChangedMessage, 0, 0);
  if (bodyChanged) {
    CreateDrawingPolys();
    SaveXML(false);
  }
  if (!gps)
    return;

  // Preset to unset so that an edge left unfilled is rejected by ToSitePoint.
  geo_vector left{GEO_UNSET, GEO_UNSET, GEO_UNSET}, right{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  bool automatic = false, stepUp = false, stepDown = false, infoFlag = false, fifth = false;
  gps->GetVodozoriData(left, right, automatic, stepUp, stepDown, infoFlag, fifth);
  SetAuto(automatic, automatic);
  bool upEdge = false, downEdge = false;
  {
    std::lock_guard hold(shared.lock);
    // A flag held over several positions moves the offset once; it must drop before it counts
    // again.
    upEdge = stepUp && !shared.stepUp;
    downEdge = stepDown && !shared.stepDown;
    shared.stepUp = stepUp;
    shared.stepDown = stepDown;
  }
  for (const auto& [edge, sign] : {std::pair{upEdge, 1.0}, std::pair{downEdge, -1.0}}) {
    if (!edge)
      continue;
    // With an increment of 0.05, a step up applies +0.05 and a step down -0.05. The implement's
    // offsets get the same signed change as the primary sensor's.
    const double increment = sign * GradeSetPointIncrement();
    m_primarySensor->SetElevationOffset(m_primarySensor->AdditionalElevationOffset() + increment);
    MatchPSElevationOffsetsOnImplement(m_primarySensor, increment);
  }
  m_bladeType = gps->GetVodozoriBladeType();

  CGeoPoint leftPoint, rightPoint;
  // The two validity flags are refreshed separately, but the blade takes the edges only as a pair;
  // with one edge invalid it keeps its earlier ones.
  m_leftEdgeValid = ToSitePoint(left, leftPoint);
  m_rightEdgeValid = ToSitePoint(right, rightPoint);
  if (m_leftEdgeValid && m_rightEdgeValid && m_vodozoriBlade)
    m_vodozoriBlade->SetLeftRightEdge(leftPoint, rightPoint);
}

void CVodozoriDozer::SimulatedBody(CGeoPoint& point)
{
  if (!m_vodozoriBlade)
    return;
  double heading = 0.0;
  {
    // Held just long enough to copy the heading, not during the transforms.
    CSingleLock hold(&m_positionLock, TRUE);
    heading = m_heading;
  }
  if (heading == GEO_UNSET)
    return;
  CGeo7PTrans frame(m_origin, -m_mainSlope, 0.0, heading, point.Easting(), point.Northing(), point.Elevation(), 1.0,
                    0.0, 0.0);
  // Edges 1.25 to either side of the point, so the simulated blade is 2.5 wide whatever the
  // implement's width.
  geo_nee left{0.0, -1.25, 0.0}, right{0.0, 1.25, 0.0};
  frame.Transform(left);
  frame.Transform(right);
  CGeoPoint leftPoint(left), rightPoint(right);
  m_vodozoriBlade->SetLeftRightEdge(leftPoint, rightPoint);
  // Puts the body behind and below the blade. With idlerLeft.x 0.5, idlerLeft.z 0.3 and a ground
  // distance of 0.4, the offset is -1.5 along and -0.7 in height before the frame turns it.
  geo_nee body{-(m_geometry.idlerLeft.x + 1.0), 0.0, -(m_geometry.idlerLeft.z + m_geometry.idlerToGroundLeftZ)};
  frame.Transform(body);
  m_bodyPoint.SetGrid(body);
  UpdateBodyTrans(m_bodyPoint);
}

void CVodozoriDozer::UpdateBodyTrans(CGeoPoint&)
{
  // The argument is ignored: the shift comes from BodyReferencePoint().
  CGeoPoint body = BodyReferencePoint();
  m_bodyTrans.Set(m_origin, -m_mainSlope, m_crossSlope, m_heading, body.Easting(), body.Northing(), body.Elevation(),
                  1.0, 0.0, 0.0);
}

bool CVodozoriDozer::ReversingByDivergence(double implementHeading, double travelBearing)
{
  const double divergence = geo_grid_divergence(implementHeading, travelBearing);
  // An unset divergence counts as forward, and so does exactly a quarter turn. A divergence of 2.9
  // is reversing, 1.2 is not.
  return divergence != GEO_UNSET && divergence > kQuarterTurn;
}

void CVodozoriDozer::CalcHeading(double interval)
{
  double heading = 0.0;
  // With no heading from the primary sensor the base machine derives it, and nothing below runs.
  if (!m_primarySensor->GetHeading(heading)) {
    CMachine::CalcHeading(interval);
    return;
  }
  if (SimulatorActive()) {
    m_reversing = m_primarySensor->SimReversing();
  } else {
    double implementHeading = 0.0;
    CString reason;
    CGeoPoint position;
    {
      CSingleLock hold(&m_positionLock, TRUE);
      position = m_lastPosition;
    }
    // If a condition fails, m_reversing keeps its last value, so a short loss of position does not
    // flip the direction.
    if (m_implement->GetHeading(implementHeading) && m_primarySensor->PositionDataValid(reason, true) &&
        position.Ok3DGrid()) {
      CGeoPoint ahead;
      // When the extrapolation fails the path is not advanced, and the test uses the bearing it
      // already has.
      if (m_primarySensor->ExtrapolatePosition(0, 0.0, ahead))
        m_path.UpdatePosition(ahead, interval);
      m_reversing = ReversingByDivergence(implementHeading, m_path.Bearing());
    }
  }
  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = heading;
  }
  m_implement->CalcHeading(heading);
}

// ---- Cut/fill ----

double CVodozoriDozer::SideCutFill(bool right)
{
  CString reason;
  if (!m_primarySensor->PositionDataValid(reason, true))
    return GEO_UNSET;
  // With a fixed cross slope the side away from the reference is derived from the measured one.
  const bool leftReference = !m_implement->RightSidePrimary();
  // True for the right side when the left is the reference, and for the left when the right is.
  if (m_implement->FixedCrossSlopeInUse() && leftReference == right && m_vodozoriBlade) {
    double raw = GEO_UNSET;
    if (!m_vodozoriBlade->GetRawCrossSlope(raw) || raw == GEO_UNSET)
      return GEO_UNSET;
    const double offset = right ? m_rightCutFillOffset : m_leftCutFillOffset;
    const double width = m_implement->Width() - (offset != GEO_UNSET ? offset : 0.0);
    // Asks for the reference side, for which the test above is false, so the two sides do not call
    // each other endlessly.
    const double other = right ? LeftCutFill() : RightCutFill();
    if (other == GEO_UNSET)
      return GEO_UNSET;
    // Example: width 4.0 with offset 0.5 leaves 3.5; a difference of 0.02 rad gives about 0.07.
    // With 0.10 at the reference side, the right gets 0.03 or the left 0.17.
    const double across = std::tan(raw - m_implement->GetFixedCrossSlope(true)) * width;
    return right ? other - across : other + across;
  }
  const double offset = right ? m_rightCutFillOffset : m_leftCutFillOffset;
  if (offset == GEO_UNSET) {
    // No grade point: the edge's own height over the design. (The blade's value by mount point is
    // its control point's, the same for both edges, which would hide a blade tilted against a
    // cross-sloped design.)
    CGeoPoint edge;
    const bool held = right ? m_implement->RightEdge(edge, true, false) : m_implement->LeftEdge(edge, true, false);
    if (!held || !edge.Ok3DGrid())
      return GEO_UNSET;
    const double design = m_primarySensor->ElevationIterator().FastElevation(edge);
    // Positive when the design lies above the edge: design 101.2 over an edge at 101.0 gives 0.2.
    return design == GEO_UNSET ? GEO_UNSET : design - edge.Elevation();
  }
  if (offset == 0.0) {
    CGeoLine& toSurface =
        right ? m_implement->GetSurfaceIntersectAtRightEdge() : m_implement->GetSurfaceIntersectAtLeftEdge();
    const double end = toSurface.EndPt().Elevation();
    if (end == GEO_UNSET)
      return GEO_UNSET;
    const double distance = toSurface.GridSlopeDistance();
    if (distance == GEO_UNSET)
      return GEO_UNSET;
    // The distance carries no direction of its own here, so the sign comes from the heights:
    // negative when the line ends below its start, as in design minus edge.
    return end < toSurface.StartPt().Elevation() ? -distance : distance;
  }
  CGeoPoint left, rightEdge, along;
  m_implement->LeftEdge(left, true, false);
  m_implement->RightEdge(rightEdge, true, false);
  // The line starts at the side asked for, so the offset is measured from that edge towards the
  // other one.
  CGeoLine blade = right ? CGeoLine(rightEdge, left) : CGeoLine(left, rightEdge);
  blade.GridSlopePoint(offset, along);
  const double design = m_primarySensor->ElevationIterator().FastElevation(along);
  return design == GEO_UNSET ? GEO_UNSET : design - along.Elevation();
}

double CVodozoriDozer::LeftCutFill() { return SideCutFill(false); }

double CVodozoriDozer::RightCutFill() { return SideCutFill(true); }

void CVodozoriDozer::UpdateCutFill()
{
  // The base dozer stores no blade cut value of its own: it stays unset.
  constexpr double kStoredBladeCut = GEO_UNSET;
  if (BladeControlInUse() && m_vodozoriBlade) {
    CGeo7PTrans frame = m_vodozoriBlade->Trans();
    double raw = GEO_UNSET;
    // Puts the measured cross slope into the frame in place of its own; without a reading the
    // blade's frame is used as it stands.
    if (m_vodozoriBlade->GetRawCrossSlope(raw) && raw != GEO_UNSET)
      frame.Set(frame.Origin(), frame.RotX(), raw, frame.RotZ(), frame.ShiftX(), frame.ShiftY(), frame.ShiftZ(), 1.0,
                0.0, 0.0);
    CGeoPoint middle;
    m_vodozoriBlade->MidEdge(middle, true);
    geo_nee p{};
    middle.GetGrid(p);
    // The offset is added in the blade's own frame and turned back, so it runs along the blade and
    // not along grid east.
    frame.Untransform(p);
    p.east += m_vodozoriBlade->ElevControlOffsetFromMidPoint();
    frame.Transform(p);
    CGeoPoint control(p);
    const double design = m_primarySensor->ElevationIterator().FastElevation(control);
    m_primarySensor->UpdateCut(design != GEO_UNSET ? design - control.Elevation() : kStoredBladeCut);
    return;
  }
  const double left = LeftCutFill();
  const double right = RightCutFill();
  double cut = kStoredBladeCut;
  // The greater side wins and a tie takes the right value. When neither exceeds the unset
  // constant, the cut stays unset.
  if (left != GEO_UNSET && left > kStoredBladeCut && left > right)
    cut = left;
  else if (right != GEO_UNSET && right > kStoredBladeCut)
    cut = right;
  m_primarySensor->UpdateCut(cut);
}

// A blade 3.0 wide gives 1.0, one of 4.5 gives 1.5.
double CVodozoriDozer::ScaleY() { return m_implement->Width() / 3.0; }

bool CVodozoriDozer::CalcRazorivControlData(CGPS&)
{
  double cross = GEO_UNSET;
  // Puts back the unset mark in case a failed read changed the value. With no blade it is still
  // unset, so the result is false.
  if (m_vodozoriBlade && !m_vodozoriBlade->GetRawCrossSlope(cross))
    cross = GEO_UNSET;
  m_qelvtoWE.values[12] = cross;
  m_qelvtoWE.values[13] = LeftCutFill();
  m_qelvtoWE.values[14] = RightCutFill();
  // The three slots are written even when this returns false, so they may then hold unset values.
  return cross != GEO_UNSET && m_qelvtoWE.values[13] != GEO_UNSET && m_qelvtoWE.values[14] != GEO_UNSET;
}
