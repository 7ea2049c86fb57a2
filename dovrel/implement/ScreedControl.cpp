// CScreed: the control cycle -- the per-side calculations against the design surface (no blade
// control, best fit, a single point on the screed), the senders by side and position with their
// averaging, the readers and the per-side sensor status.
#include "dovrel/implement/Screed.h"

#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/SensorMountPoint.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Turns the two elevation points of the screed into height errors and slopes for the sides and
// passes them to the controller. CalcControlData picks one of three algorithms and leaves its
// results in the left and right members; CalcControlDataRight completes the right side and has to
// follow it, because with blade control on it merely reads flags the first call has set. The
// senders then take those members, drop what Sendable rejects, add the offsets and write by side
// and position. SetStatus reports from the same in-design flags, so it too belongs after the
// calculation.
constexpr double kPi = std::numbers::pi;

bool Set(double value)
{
  // An exact comparison works because the marker is assigned and not calculated. Arithmetic
  // destroys it: the marker plus 0.03 is simply 0.03 and passes as a set value, so test first and
  // add afterwards.
  return value != GEO_UNSET;
}

// A point met with the design: the point, the design point below it and the design slopes there.
struct Hit {
  CGeoPoint point;
  CGeoPoint design;
  double along = GEO_UNSET;
  double across = GEO_UNSET;
  bool in = false;
  // Positive when the design lies above the point: design 10.05 over a point at 10.00 gives 0.05,
  // so the screed has to rise.
  double Dz() { return in ? design.Elevation() - point.Elevation() : GEO_UNSET; }
};

// Meets `hit.point` with the design along `bearing`; a point that was not found meets nothing.
void Meet(CGeoSurfaceIterator* iterator, Hit& hit, double bearing, bool found = true)
{
  // Cleared first so that a point that was not found, or a missing iterator, cannot keep the
  // slopes of an earlier meeting.
  hit.along = hit.across = GEO_UNSET;
  hit.in = false;
  if (!found || !iterator)
    return;
  iterator->Intersection(hit.point, geo_normalised_bearing(bearing), hit.design, hit.along, hit.across);
  // The design point may be used just when this flag is true, as the intersection can come back
  // without an elevation or without a usable grid position.
  hit.in = Set(hit.design.Elevation()) && hit.design.Ok3DGrid();
}

// The end of the line from `start` along `bearing` of slope length `length` and grade `grade`.
CGeoPoint LineEnd(CGeoPoint& start, double bearing, double length, double grade)
{
  // The length may be negative, which runs the line backwards along the bearing. The best fit uses
  // that to reach the left end with the same bearing and grade as the right end.
  CGeoLine line;
  line.SetSlope(start, geo_normalised_bearing(bearing), length, grade);
  return line.EndPt();
}

} // namespace

// ---- Geometry of the cycle --------------------------------------------------------------------

double CScreed::ScreedHeading()
{
  CGeoPoint left, right;
  if (m_pois.Get(kLeftElevation, left, true) && m_pois.Get(kRightElevation, right, true)) {
    // The line runs from left to right, so a quarter turn back gives the direction of travel: an
    // azimuth of 90 degrees gives heading 0. Points that coincide have no azimuth, and the
    // implement's heading is used for them.
    CGeoLine line(left, right);
    if (line.GridHDistance() > 1e-9)
      return geo_normalised_bearing(line.GridAzimuth() - kPi / 2);
  }
  return geo_normalised_bearing(m_heading);
}

double CScreed::OtherEdgeDepth(bool left) const
{
  const double point = m_overrideFrontRear[left ? 0 : 1];
  const double edge = m_overrideFrontRear[left ? 2 : 3];
  // The override counts when both positions are set. A point at 0.5 and an edge at 2.0 give a
  // depth of 1.5; with one of them unset the screed length is used.
  return Set(point) && Set(edge) ? edge - point : Length();
}

CGeoPoint CScreed::OtherEdgePoint(bool left)
{
  CGeoPoint p;
  m_pois.Get(left ? kLeftElevation : kRightElevation, p, false);
  const double depth = OtherEdgeDepth(left);
  // The shift is made in the screed's own frame, before the transformation, where northing runs
  // along track. With the blade control at the front the other edge lies behind the point, hence
  // the minus sign.
  p.SetGrid(p.Northing() + (m_bladeControlAtFront ? -depth : depth), p.Easting(), p.Elevation());
  // The left side uses the base transformation. The right side has its own when two sensors are in
  // use or when the left sensor carries the combined name; otherwise it shares the base one.
  const bool throughBase = left || (m_leftSensorName != kLeftAndRight && !TwoSensorMode());
  p.GridTransform(throughBase ? m_trans : m_rightTrans);
  return p;
}

void CScreed::FrontRearOfSide(CGeoSurfaceIterator* iterator, bool left, CGeoPoint& edge, double bearing)
{
  Hit hit;
  hit.point = edge;
  Meet(iterator, hit, bearing);
  (left ? m_leftFrontRearInDesign : m_rightFrontRearInDesign) = hit.in;
  (left ? m_leftFrontRearElevation : m_rightFrontRearElevation) = hit.Dz();
}

void CScreed::SetImplementSlopes(CGeoPoint& leftDesign, double leftCross, double leftMain, CGeoPoint& rightDesign,
                                 double rightCross, double rightMain)
{
  const bool leftValid = leftDesign.Ok3DGrid() && Set(leftDesign.Elevation());
  const bool rightValid = rightDesign.Ok3DGrid() && Set(rightDesign.Elevation());
  if (leftValid && rightValid) {
    CGeoLine line(leftDesign, rightDesign);
    // The slope across both design points is what the whole screed must take, which can differ
    // from the slope found at either side. Design heights of 10.00 and 10.08 four metres apart
    // give 0.02 even when the surface breaks in between.
    m_designCrossSlope = line.GeoidGrade();
    m_designMainSlope = Set(leftMain) && Set(rightMain) ? (leftMain + rightMain) / 2 : GEO_UNSET;
  } else if (leftValid) {
    m_designCrossSlope = leftCross, m_designMainSlope = leftMain;
  } else if (rightValid) {
    m_designCrossSlope = rightCross, m_designMainSlope = rightMain;
  } else {
    m_designCrossSlope = 0.0, m_designMainSlope = 0.0;
  }
}

// ---- The three algorithms ---------------------------------------------------------------------

void CScreed::NoBladeControl(CGeoSurfaceIterator* iterator, bool left)
{
  NoBladeControlSides(iterator, left, !left);
}

// Both elevation points meet the design in every pass; the sides asked for take their values
// from it, so that a cycle of both sides meets them once.
void CScreed::NoBladeControlSides(CGeoSurfaceIterator* iterator, bool left, bool right)
{
  if (Length() > 0.01) {
    for (const bool side : {true, false}) {
      if (side ? !left : !right)
        continue;
      CGeoPoint edge = OtherEdgePoint(side);
      FrontRearOfSide(iterator, side, edge, m_heading);
    }
  }
  const double h = ScreedHeading();
  Hit l, r;
  const bool lFound = m_pois.Get(kLeftElevation, l.point, true);
  const bool rFound = m_pois.Get(kRightElevation, r.point, true);
  Meet(iterator, l, h, lFound);
  Meet(iterator, r, h, rFound);
  // Both flags are refreshed even when one side was asked for, because the within-design flag and
  // the implement's slopes below need both sides.
  m_leftInDesign = l.in;
  m_rightInDesign = r.in;
  if (left) {
    m_leftElevation = l.Dz();
    m_leftDesignCrossSlope = l.in ? l.across : GEO_UNSET;
    m_leftDesignMainSlope = l.in ? l.along : GEO_UNSET;
  }
  if (right) {
    m_rightElevation = r.Dz();
    m_rightDesignCrossSlope = r.in ? r.across : GEO_UNSET;
    m_rightDesignMainSlope = r.in ? r.along : GEO_UNSET;
  }
  if (TwoSensorMode())
    m_withinDesignArea = m_leftInDesign && m_rightInDesign;
  // An empty point makes SetImplementSlopes leave that side out, so its slopes, which may be
  // unset, do not enter the average.
  CGeoPoint none;
  SetImplementSlopes(l.in ? l.design : none, l.across, l.along, r.in ? r.design : none, r.across, r.along);
}

void CScreed::BestFitAlgorithm(CGeoSurfaceIterator* iterator, CGeoPoint& mid)
{
  const bool deep = Length() > 0.01;
  CGeoPoint fl, fr;
  if (deep)
    fl = OtherEdgePoint(true), fr = OtherEdgePoint(false);
  const double h = ScreedHeading();
  const double a = geo_normalised_bearing(h + kPi / 2);
  const double w = Width();
  Hit m, l, r;
  m.point = mid;
  const bool lFound = m_pois.Get(kLeftElevation, l.point, true);
  const bool rFound = m_pois.Get(kRightElevation, r.point, true);
  Meet(iterator, m, h);
  Meet(iterator, l, h, lFound);
  Meet(iterator, r, h, rFound);
  m_leftInDesign = l.in;
  m_rightInDesign = r.in;

  bool haveLine = false;
  CGeoPoint leftEnd, rightEnd;
  // The three helpers each lay one straight line across the full width and take both errors from
  // its ends, so the screed gets a single plane even where the surface breaks. They differ in
  // which design point and cross slope carry the line, and they set haveLine, which the other-edge
  // part below depends on.
  const auto fromMid = [&] {
    leftEnd = LineEnd(m.design, a, -w / 2, m.across);
    rightEnd = LineEnd(m.design, a, w / 2, m.across);
    m_leftElevation = leftEnd.Elevation() - l.point.Elevation();
    m_rightElevation = rightEnd.Elevation() - r.point.Elevation();
    haveLine = true;
  };
  const auto fromLeft = [&] {
    leftEnd = l.design;
    rightEnd = LineEnd(l.design, a, w, l.across);
    m_leftElevation = l.Dz();
    m_rightElevation = rightEnd.Elevation() - r.point.Elevation();
    haveLine = true;
  };
  const auto fromRight = [&] {
    rightEnd = r.design;
    leftEnd = LineEnd(r.design, a, -w, r.across);
    m_leftElevation = leftEnd.Elevation() - l.point.Elevation();
    m_rightElevation = r.Dz();
    haveLine = true;
  };
  // Looks for the slope that covers most of the width. If left and right agree, each side keeps
  // its own design height. With 0.02 at the left and the middle but -0.02 at the right, the break
  // lies in the right half, so the left slope is carried across. If the middle matches neither
  // side, its own slope is used.
  if (l.in && r.in) {
    m_leftDesignMainSlope = l.along, m_rightDesignMainSlope = r.along;
    if (slope_equal(l.across, r.across)) {
      m_leftElevation = l.Dz(), m_rightElevation = r.Dz();
    } else if (slope_equal(l.across, m.across)) {
      fromLeft();
    } else if (slope_equal(r.across, m.across)) {
      fromRight();
    } else if (m.in && Set(m.across)) {
      fromMid();
    } else {
      m_leftElevation = l.Dz(), m_rightElevation = r.Dz();
    }
  } else if (l.in) {
    m_leftDesignMainSlope = l.along;
    fromLeft();
    // The right point has no design below it, but the extended left line gives it a target, so it
    // counts as in design and its elevation will be sent. The local r.in stays false for the slope
    // choice further down.
    m_rightInDesign = true;
  } else if (r.in) {
    m_rightDesignMainSlope = r.along;
    fromRight();
    m_leftInDesign = true;
  } else if (!m.in || !Set(m.across)) {
    m_designMainSlope = GEO_UNSET;
    StoreElevationError(GEO_UNSET);
    // Neither side nor the middle supplies a usable slope, so there is no line to control to and
    // both errors are unset.
    m_leftElevation = m_rightElevation = GEO_UNSET;
  } else {
    fromMid();
    m_leftInDesign = m_rightInDesign = true;
  }
  // Both sides were met through one iterator, so the right error is moved from that iterator's
  // offset to the right side's own. With 0.05 stored and 0.02 in the iterator, 0.03 is added. An
  // unset error is left alone, because adding to it would make it look like a real value.
  const double correction = m_rightAdditionalOffset - (iterator ? iterator->AdditionalOffset() : 0.0);
  if (Set(m_rightElevation))
    m_rightElevation += correction;

  if (deep) {
    CGeoLine line(leftEnd, rightEnd);
    // There is no line when both sides kept their own design heights, and one without horizontal
    // length is of no use; the other edges then meet the design separately.
    if (haveLine && line.Ok3DGrid() && line.GridHDistance() > 2e-308) {
      // The design at the right other edge is the left one's design point carried along the
      // cross-section line: its rise is added to the design point, not to the screed point. Both
      // other edges hang on that one design point, and so are in design with it.
      Hit f;
      f.point = fl;
      Meet(iterator, f, h);
      m_leftFrontRearElevation = f.Dz();
      m_leftFrontRearInDesign = m_rightFrontRearInDesign = f.in;
      // With 10.00 as the design at the left other edge, a line rising 0.08 and the right other
      // edge at 10.05, the error is 0.03.
      m_rightFrontRearElevation = f.in ? f.design.Elevation() + line.GeoidVDistance() - fr.Elevation() : GEO_UNSET;
    } else {
      FrontRearOfSide(iterator, true, fl, h);
      FrontRearOfSide(iterator, false, fr, h);
    }
    if (Set(m_rightFrontRearElevation))
      m_rightFrontRearElevation += correction;
  }

  // Uses the local hits and not the members, since the members may by now mark a side as in design
  // that only has an extended line.
  if (l.in && r.in) {
    SetImplementSlopes(l.design, l.across, m_leftDesignMainSlope, r.design, r.across, m_rightDesignMainSlope);
  } else if (l.in) {
    m_designCrossSlope = l.across, m_designMainSlope = m_leftDesignMainSlope;
  } else if (r.in) {
    m_designCrossSlope = r.across, m_designMainSlope = m_rightDesignMainSlope;
  } else if (m.in) {
    m_designCrossSlope = m.across, m_designMainSlope = m.along;
  } else {
    m_designCrossSlope = m_designMainSlope = GEO_UNSET;
  }
  // Both sides get the same cross slope because the fitted screed is one plane.
  m_leftDesignCrossSlope = m_rightDesignCrossSlope = m_designCrossSlope;
}

void CScreed::SinglePointOnScreedAlgorithm(CGeoSurfaceIterator* iterator)
{
  const bool deep = Length() > 0.01;
  CGeoPoint fl, fr;
  if (deep)
    fl = OtherEdgePoint(true), fr = OtherEdgePoint(false);
  const double h = ScreedHeading();
  const double o = ElevControlOffsetFromMidPoint();
  const double w = Width();
  CGeoPoint middle;
  m_pois.Get(kMiddle, middle, false);
  Hit c, l, r;
  // The offset is applied in the screed's frame before the transformation, so it stays square to
  // the direction of travel whatever the heading.
  c.point.SetGrid(middle.Northing(), middle.Easting() + o, middle.Elevation());
  c.point.GridTransform(m_trans);
  Meet(iterator, c, h);
  m_designMainSlope = c.in ? c.along : GEO_UNSET;
  m_designCrossSlope = c.in ? c.across : GEO_UNSET;
  m_leftDesignCrossSlope = m_rightDesignCrossSlope = m_designCrossSlope;
  const bool lFound = m_pois.Get(kLeftElevation, l.point, true);
  const bool rFound = m_pois.Get(kRightElevation, r.point, true);
  Meet(iterator, l, h, lFound);
  Meet(iterator, r, h, rFound);
  m_leftDesignMainSlope = l.in ? l.along : GEO_UNSET;
  m_rightDesignMainSlope = r.in ? r.along : GEO_UNSET;
  // The single control point decides for the whole screed: a side whose own point misses the
  // design still counts as in design while this point meets it.
  m_withinDesignArea = m_leftInDesign = m_rightInDesign = c.in;

  const auto edgesFrom = [&](CGeoPoint& centre, CGeoPoint& leftOut, CGeoPoint& rightOut) {
    // Both ends hang on the design at the control point, which lies o to the right of the middle,
    // so the left run is longer. With a width of 4, o 0.5 and a cross slope of 0.02, the runs are
    // 2.5 and 1.5: the left end lies about 0.05 lower and the right end about 0.03 higher. The
    // grade is negated for the left because that line runs the other way.
    leftOut = LineEnd(centre, h - kPi / 2, w / 2 + o, -c.across);
    rightOut = LineEnd(centre, h + kPi / 2, w / 2 - o, c.across);
  };
  if (c.in && Set(c.across)) {
    StoreElevationError(SignedDistance(c.point, c.design));
    CGeoPoint ql, qr;
    edgesFrom(c.design, ql, qr);
    m_leftElevation = ql.Elevation() - l.point.Elevation();
    m_rightElevation = qr.Elevation() - r.point.Elevation();
  } else {
    StoreElevationError(GEO_UNSET);
    m_leftElevation = m_rightElevation = GEO_UNSET;
  }
  const double correction = m_rightAdditionalOffset - (iterator ? iterator->AdditionalOffset() : 0.0);
  if (Set(m_rightElevation))
    m_rightElevation += correction;
  if (!deep || !c.in || !Set(c.across))
    return;
  const double depth = OtherEdgeDepth(true);
  Hit g;
  g.point.SetGrid(middle.Northing() + (m_bladeControlAtFront ? -depth : depth), middle.Easting() + o,
                  middle.Elevation());
  g.point.GridTransform(m_trans);
  Meet(iterator, g, h);
  if (!g.in)
    return;
  CGeoPoint qlf, qrf;
  edgesFrom(g.design, qlf, qrf);
  m_leftFrontRearElevation = qlf.Elevation() - fl.Elevation();
  m_rightFrontRearElevation = qrf.Elevation() - fr.Elevation() + correction;
}

// ---- The cycle --------------------------------------------------------------------------------

bool CScreed::CalcControlData(CGeoSurfaceIterator* iterator)
{
  if (!m_bladeControlEnabled) {
    NoBladeControl(iterator, true);
  } else if (m_bestFit) {
    CGeoPoint mid;
    MidEdge(mid, true);
    BestFitAlgorithm(iterator, mid);
  } else {
    SinglePointOnScreedAlgorithm(iterator);
  }
  // With one controlling sensor the base calculation has the last word on the left side: its error
  // and flag replace those of the algorithm that has just run.
  if (!TwoSensorMode()) {
    const bool within = CImplement::CalcControlData(iterator);
    m_leftElevation = ElevationError();
    m_leftInDesign = within;
    return within;
  }
  m_withinDesignArea = m_leftInDesign && m_rightInDesign;
  m_mainSensor->SetWithinDesignArea(m_withinDesignArea);
  m_crossSensor->SetWithinDesignArea(m_withinDesignArea);
  return m_leftInDesign;
}

bool CScreed::CalcControlDataRight(CGeoSurfaceIterator* iterator)
{
  // With blade control on, CalcControlData has already worked out both sides, so nothing is met
  // with the design here. With it off, the right values are still to be calculated.
  if (m_bladeControlEnabled) {
    if (TwoSensorMode()) {
      m_withinDesignArea = m_leftInDesign && m_rightInDesign;
      // Kept for the next CalcControlData, whose blade-control algorithms use it to correct the
      // right heights.
      m_rightAdditionalOffset = iterator ? iterator->AdditionalOffset() : 0.0;
    }
    if (m_rightSidePrimary && m_secondarySensorForHeading)
      return m_leftInDesign;
  } else {
    NoBladeControl(iterator, false);
    if (TwoSensorMode())
      m_withinDesignArea = m_leftInDesign && m_rightInDesign;
  }
  return m_rightInDesign;
}

void CScreed::RunBasicCalcControl(CGeoSurfaceIterator* iterator)
{
  NoBladeControlSides(iterator, true, true);
  CSlopeSensor* cross = m_crossSensor;
  double held = 0.0;
  // A locked slope takes precedence over the design slope. In 2D the held value is used even
  // without a lock, so the design cross slope does not reach the sensor there.
  if (cross->LockedSlope(held, false) || m_in2D)
    cross->SetDesignSlope(held);
  else
    cross->SetDesignSlope(m_designCrossSlope);
}

// ---- Sending ----------------------------------------------------------------------------------

void CScreed::SetSendElevationOnly(bool left, bool right)
{
  // In two-sensor mode 3 sends elevation to the left alone, 4 to the right alone and 5 to neither
  // side. None of these four modes sends slopes; that is left to modes 0 and 1, which this method
  // does not select.
  m_sendMode = left ? (right ? 2 : 3) : (right ? 4 : 5);
}

bool CScreed::CrossSlopeToSend(bool inDesign, double design, double& value)
{
  // A locked slope goes out even when the side is out of design, because it does not depend on the
  // surface.
  if (m_crossSensor->LockedSlope(value, false))
    return true;
  value = design;
  return inDesign;
}

bool CScreed::MainSlopeToSend(bool inDesign, double design, CSlopeSensor* sensor, double& value)
{
  // The lock is asked of the implement's main sensor for both sides; the sensor passed in supplies
  // the measured slope alone. A side out of design sends nothing unless the lock is on.
  if (m_mainSensor->LockedSlope(value, false))
    return true;
  if (!inDesign)
    return false;
  value = design;
  if (m_mainSlopeFromSensor && !sensor->GetSlope(value))
    return false;
  return true;
}

bool CScreed::SendControlData()
{
  const int mode = m_sendMode;
  if (!TwoSensorMode() && mode != 4) {
    if (!CImplement::SendControlData())
      return false;
    double main = m_designMainSlope;
    if (m_mainSlopeFromSensor && !m_mainSensor->GetSlope(main))
      return false;
    return SetMainSlope(main);
  }
  // Two-sensor control goes through the left sender, and the right side is sent by its own call.
  // In 2D, or in mode 1, the implement's cross slope is sent in place of the left side's values.
  if (!m_in2D && mode != 1)
    return SendControlDataLeft();
  const bool ok = CImplement::SetCrossSlope(m_designCrossSlope);
  if (CImplementControlInterface* controller = ConnectedController())
    controller->SendElevationData();
  return ok;
}

bool CScreed::SendControlDataLeft()
{
  const int mode = m_sendMode;
  if (!TwoSensorMode() && mode != 4) {
    if (mode == 0 || mode == 1) {
      double main = 0.0;
      if (m_mainSensor->LockedSlope(main, false) ||
          (m_withinDesignArea && MainSlopeToSend(true, m_designMainSlope, m_mainSensor, main)))
        SetMainSlopeLeft(main);
    }
    return CImplement::SendControlData();
  }
  bool ok = true;
  if (mode == 0 || mode == 1) {
    double cross = 0.0, main = 0.0;
    // The running result stands last in the chain, so a cross slope that could not be sent does
    // not stop the main slope below from being tried. Moving it to the front would skip the later
    // sends.
    ok = CrossSlopeToSend(m_leftInDesign, m_leftDesignCrossSlope, cross) && SetCrossSlopeLeft(cross) && ok;
    ok = MainSlopeToSend(m_leftInDesign, m_leftDesignMainSlope, m_mainSensor, main) && SetMainSlopeLeft(main) && ok;
  }
  if (mode == 0 || mode == 2 || mode == 3 || mode == 4) {
    // In mode 4 the left error is sent to the right position, which SetElevationLeft would refuse
    // in that mode.
    if (!m_leftInDesign)
      ok = false;
    else if (mode == 4)
      ok = SetElevationRight(m_leftElevation) && ok;
    else
      ok = SetElevationLeft(m_leftElevation) && ok;
  }
  if (CImplementControlInterface* controller = ConnectedController())
    controller->SendElevationData();
  return ok;
}

bool CScreed::SendControlDataRight()
{
  const int mode = m_sendMode;
  // One sensor serves both sides here, and in mode 4 the left sender has already written the right
  // position. What remains is to have the secondary data sent.
  if (m_singlePositionSensorControl && mode == 4) {
    if (CImplementControlInterface* controller = ConnectedController())
      controller->SendSecondaryElevationData();
    return true;
  }
  bool ok = true;
  if (mode == 0 || mode == 1) {
    double cross = 0.0, main = 0.0;
    ok = CrossSlopeToSend(m_rightInDesign, m_rightDesignCrossSlope, cross) && SetCrossSlopeRight(cross) && ok;
    ok = MainSlopeToSend(m_rightInDesign, m_rightDesignMainSlope, m_rightMainSensor, main) &&
         SetMainSlopeRight(main) && ok;
  }
  if (mode == 0 || mode == 2 || mode == 4)
    ok = m_rightInDesign && SetElevationRight(m_rightElevation) && ok;
  if (CImplementControlInterface* controller = ConnectedController())
    controller->SendSecondaryElevationData();
  return ok;
}

bool CScreed::SendCrossSlope(ImplementControlPosition side, double slope, double& last)
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller || !Sendable(slope))
    return false;
  // The value is kept as sent, with the offset in it, except in 2D where the slope goes out
  // unchanged. A refused slope leaves the last one standing.
  last = m_in2D ? slope : m_crossOffset.ApplySlopeOffset(slope, Width());
  controller->SetImplementCrossSlope(side, last, m_crossSlopeAsSetpoint);
  return true;
}

bool CScreed::SendMainSlope(ImplementControlPosition side, CImplementOffsetControl& offset, double slope,
                            double& last)
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller || !Sendable(slope))
    return false;
  last = offset.ApplySlopeOffset(slope, Length());
  controller->SetImplementMainSlope(side, last, m_mainSlopeSendFlag);
  return true;
}

bool CScreed::SetCrossSlopeLeft(double slope)
{
  return SendCrossSlope(IMPLEMENT_CONTROL_LEFT, slope, m_lastCrossSlopeLeft);
}

bool CScreed::SetCrossSlopeRight(double slope)
{
  return SendCrossSlope(IMPLEMENT_CONTROL_RIGHT, slope, m_lastCrossSlopeRight);
}

bool CScreed::SetMainSlopeLeft(double slope)
{
  return SendMainSlope(IMPLEMENT_CONTROL_LEFT, m_mainOffset, slope, m_lastMainSlopeLeft);
}

bool CScreed::SetMainSlopeRight(double slope)
{
  return SendMainSlope(IMPLEMENT_CONTROL_RIGHT, m_secondaryMainOffset, slope, m_lastMainSlopeRight);
}

void CScreed::ClearSamples(bool left)
{
  (left ? m_leftSamples : m_rightSamples).clear();
  (left ? m_leftSampleSum : m_rightSampleSum) = 0.0;
}

double CScreed::Average(bool left, double sample)
{
  // A changed count or averaging switched off or on starts both sides afresh: samples from
  // before the change are not the ones the operator asked to average.
  if (m_samplesStale.exchange(false)) {
    ClearSamples(true);
    ClearSamples(false);
  }
  const int count = left ? m_leftAverageCount.load() : m_rightAverageCount.load();
  // The side's samples are dropped while it is not averaging, so old heights cannot enter the mean
  // when averaging resumes.
  if (!m_canDoAveraging || !m_averagingEnabled || count <= 1) {
    ClearSamples(left);
    return sample;
  }
  std::deque<double>& samples = left ? m_leftSamples : m_rightSamples;
  double& sum = left ? m_leftSampleSum : m_rightSampleSum;
  samples.push_back(sample);
  sum += sample;
  // Keeps the newest samples up to the count. With a count of 3 and samples 0.01, 0.02, 0.03 and
  // 0.06, the first is dropped and the result is 0.11 / 3, about 0.037. Until the window is full
  // the mean is taken over the samples present.
  while (samples.size() > static_cast<std::size_t>(count)) {
    sum -= samples.front();
    samples.pop_front();
  }
  return sum / static_cast<double>(samples.size());
}

void CScreed::SendElevation(CImplementControlInterface* controller, ImplementControlPosition position,
                            double value)
{
  if (Sendable(value))
    controller->SetImplementElevation(position, value, m_elevationSendFlag);
}

bool CScreed::SetElevationLeft(double error)
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller)
    ClearSamples(true); // what was averaged before the link went is stale after it returns
  if (!controller || m_sendMode == 4 || !Sendable(error))
    return false;
  // Averaged after the refusals above, so an error that cannot be sent does not enter the mean.
  const double x = Average(true, error);
  const double a = m_mainOffset.GetAppliedElevationOffset(Length());
  const double b = m_mainOffset.GetBaseElevationOffset();
  const bool frontAndRear = controller->FrontAndRearControl();
  const double other = m_leftFrontRearElevation;
  // The applied offset a belongs to the front edge alone, the base offset b to both edges. Take x
  // 0.020, a 0.005, b 0.010 and an other-edge error of 0.030. With the blade control at the front,
  // the front gets 0.035 and the left position 0.040; otherwise the left position gets 0.030 and
  // the front 0.045.
  if (m_bladeControlAtFront) {
    if (frontAndRear)
      SendElevation(controller, IMPLEMENT_CONTROL_LEFT, m_sameFrontRearElevation ? x + a + b : other + b);
    SendElevation(controller, IMPLEMENT_CONTROL_FRONT, x + a + b);
  } else {
    if (frontAndRear)
      SendElevation(controller, IMPLEMENT_CONTROL_FRONT, m_sameFrontRearElevation ? x + b : other + a + b);
    SendElevation(controller, IMPLEMENT_CONTROL_LEFT, x + b);
  }
  return true;
}

bool CScreed::SetElevationRight(double error)
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller)
    ClearSamples(false);
  if (!controller || m_sendMode == 3 || !Sendable(error))
    return false;
  const double x = Average(false, error);
  const double a = m_secondaryMainOffset.GetAppliedElevationOffset(Length());
  const double b = m_mainOffset.GetBaseElevationOffset();
  const bool frontAndRear = controller->FrontAndRearControl();
  const double other = m_rightFrontRearElevation;
  // The right side writes the right and rear positions where the left side writes left and front.
  // Its applied offset comes from the secondary main offset, while the base offset is shared with
  // the left.
  if (m_bladeControlAtFront) {
    if (frontAndRear)
      SendElevation(controller, IMPLEMENT_CONTROL_RIGHT, m_sameFrontRearElevation ? x + a + b : other + b);
    SendElevation(controller, IMPLEMENT_CONTROL_REAR, x + a + b);
    return true;
  }
  SendElevation(controller, IMPLEMENT_CONTROL_RIGHT, x + b);
  if (!frontAndRear)
    return true;
  if (m_sameFrontRearElevation) {
    SendElevation(controller, IMPLEMENT_CONTROL_REAR, x + b);
  } else if (m_leftSensorName == kLeftAndRight) {
    double s = 0.0;
    // Without a usable reading the screed is taken as level.
    if (!m_rightMainSensor->GetSlope(s) || !Sendable(s))
      s = 0.0;
    const double slope = m_secondaryMainOffset.ApplySlopeOffset(m_rightDesignMainSlope, Length());
    // The other edge follows from the angle still to be turned over the screed length: a length of
    // 2, a wanted slope of 0.03 and a measured 0.01 add about 0.04 to x.
    SendElevation(controller, IMPLEMENT_CONTROL_REAR, x + Length() * std::tan(slope - s));
  } else {
    SendElevation(controller, IMPLEMENT_CONTROL_REAR, other + a + b);
  }
  return true;
}

bool CScreed::SetElevation(double error)
{
  if (m_leftSensorName == kLeftAndRight && !m_thicknessMode) {
    const bool left = SetElevationLeft(error);
    double s = 0.0;
    if (!m_crossSensor->GetSlope(s) || !Sendable(s))
      s = 0.0;
    const double c = m_in2D ? m_designCrossSlope : m_crossOffset.ApplySlopeOffset(m_designCrossSlope, Width());
    // The right side is driven by the cross slope still missing over the width: 4 wide, 0.02
    // wanted and 0.005 measured give about 0.06. Both results are stored before they are combined,
    // so a refused left elevation does not prevent the right one from being sent.
    const bool right = SetElevationRight(Width() * std::tan(c - s));
    return left && right;
  }
  const bool ok = CImplement::SetElevation(error);
  CImplementControlInterface* controller = ConnectedController();
  // The base has sent the implement's elevation; a controller that handles front and rear also
  // needs the other edge of both sides, which the base does not know.
  if (controller && controller->FrontAndRearControl() && !m_bladeControlAtFront) {
    const double a = m_mainOffset.GetAppliedElevationOffset(Length());
    const double b = m_mainOffset.GetBaseElevationOffset();
    SendElevation(controller, IMPLEMENT_CONTROL_FRONT, m_leftFrontRearElevation + a + b);
    SendElevation(controller, IMPLEMENT_CONTROL_REAR, m_rightFrontRearElevation + a + b);
  }
  return ok;
}

// ---- Readers ----------------------------------------------------------------------------------

bool CScreed::GetCrossSlope(double& slope)
{
  if (!m_crossSlopeFromImplement)
    return CImplement::GetCrossSlope(slope);
  slope = m_crossOffset.ApplySlopeOffset(m_designCrossSlope, Width());
  return true;
}

bool CScreed::GetCrossSlopeRight(double& slope)
{
  // The design slope with its offset is used when so configured or when no real cross sensor is
  // fitted; otherwise the sensor's reading decides, including whether there is one.
  if (m_crossSlopeFromImplement) {
    slope = m_crossOffset.ApplySlopeOffset(m_rightDesignCrossSlope, Width());
    return true;
  }
  CSlopeSensor* sensor = m_crossSensor;
  if (sensor != m_noCrossSensor)
    return sensor->GetSlope(slope);
  slope = m_in2D ? m_rightDesignCrossSlope : m_crossOffset.ApplySlopeOffset(m_rightDesignCrossSlope, Width());
  return true;
}

bool CScreed::GetMainSlopeRight(double&)
{
  return false;
}

double CScreed::GetLeftElevation()
{
  return m_leftElevation;
}

double CScreed::GetRightElevation()
{
  return m_rightElevation;
}

double CScreed::GetElevation(SensorMountPoint mountPoint)
{
  // One controlling sensor means one error, whatever the mount point. With two sensors, a mount
  // point that belongs to neither side gets the unset mark and not a zero, which would read as
  // being on grade.
  if (!TwoSensorMode())
    return ElevationError();
  switch (mountPoint) {
  case SMP_IMPLEMENT_LEFT:
  case SMP_IMPLEMENT_LEFT_AND_RIGHT:
  case SMP_DUAL_SENSORS:
    return m_leftElevation;
  case SMP_IMPLEMENT_RIGHT:
    return m_rightElevation;
  default:
    return GEO_UNSET;
  }
}

// ---- Sensor status ----------------------------------------------------------------------------

void CScreed::SetStatus(CPositionSensor* sensor, bool left)
{
  CImplementControlInterface* controller = Controller();
  if (!sensor || !controller)
    return;
  sensor->SetStatus(controller);
  // A side is good when both its elevation point and its other edge are in design. Without
  // two-sensor control the sides are not judged separately, and the implement's own flag replaces
  // this result.
  bool inDesign = left ? m_leftInDesign && m_leftFrontRearInDesign : m_rightInDesign && m_rightFrontRearInDesign;
  if (!TwoSensorMode())
    inDesign = m_withinDesignArea;
  bool ok = true;
  // A sensor that is not installed is reported as OK, so that an unused side does not hold up the
  // controller.
  if (sensor->Installed()) {
    CString reason;
    ok = sensor->PositionDataValid(reason, true) && inDesign;
  }
  controller->Set3DSensorOK(left ? IMPLEMENT_CONTROL_LEFT : IMPLEMENT_CONTROL_RIGHT, ok);
}
