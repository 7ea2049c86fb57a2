// The asphalt paver in the machine views: its side and top outlines in the screed's frame, built
// once whenever the geometry changes, and the plan, profile and section drawings made from them,
// the screed's edges and frames and the two outside-controller link flags (a dropped link turns
// its parts red).
//
// Threads: the views draw on the UI thread. The screed's frames and the propulsion's steering
// point are moved by the event thread inside its pass: a drawing takes them, and the points it
// works out from them, between two passes (under the event-processing lock), then draws without
// holding it. The outlines are rebuilt and read under the draw lock. The link flags are atomics
// the steering writes; a stale value only colours one frame.
#include "rigvane/pavers/AsphaltPaver.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/AsphaltTable.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/TotalStation.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/SensorMountPoint.h"
#include "rigvane/pavers/PaverDrawingTools.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "zentha/DrawingHelpers.h"

#include <cmath>
#include <numbers>

namespace asphaltpaverdraw {

using namespace paverdraw;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The section's control-point triangle and the thick pens' width, in device units.
constexpr int kMarkerHalfWidth = 6;
constexpr int kMarkerHeight = 16;
constexpr int kThickPen = 3;

// The plan's screed rectangle reaches this far behind the screed's edges (metres).
constexpr double kScreedDepth = 0.5;
// The profile's screed bar is this high (metres).
constexpr double kScreedBarHeight = 0.9;
// The section's masts and their heads: half widths and the head's height (metres).
constexpr double kMastHalfWidth = 0.04;
constexpr double kHeadHalfWidth = 0.07;
constexpr double kHeadHeight = 0.03;

// Render flag bit that asks for the cross hairs at the primary point of interest.
constexpr DWORD kRenderCrossHair = 2;

// A point of the screed's frame through the body frame and the profile view: x the transformed
// elevation, y the transformed northing (as the outlines are drawn).
POINT ProfilePoint(CGeoPoint point, CGeo7PTrans& body, CGeo7PTrans& view)
{
  geo_nee p{};
  point.GetGrid(p);
  body.Transform(p);
  view.Transform(p);
  return POINT{static_cast<LONG>(p.elev), static_cast<LONG>(p.north)};
}

// The leg values the outlines are placed by: the right offsets of the left and right track lines
// and the left track's distance ahead.
struct TrackLine {
  double leftRight = 0.0;
  double rightRight = 0.0;
  double leftAhead = 0.0;
};

// A four-track paver's track lines: the mean of its front and rear legs on each side.
TrackLine FourTrackLine(const C4Track& four)
{
  TrackLine line;
  line.leftRight = (four.FrontLeftLeg().right + four.RearLeftLeg().right) * 0.5;
  line.rightRight = (four.FrontRightLeg().right + four.RearRightLeg().right) * 0.5;
  line.leftAhead = (four.FrontLeftLeg().ahead + four.RearLeftLeg().ahead) * 0.5;
  return line;
}

using Outline = std::vector<std::pair<double, double>>;

// The outline's (ahead, up) steps from R in the profile, or (ahead, right) from P in the plan.
std::vector<CGeoPoint> ProfileOutline(const CGeoPoint& r, const Outline& steps)
{
  std::vector<CGeoPoint> points;
  points.reserve(steps.size());
  for (auto [ahead, up] : steps)
    points.push_back(Moved(r, ahead, 0.0, up));
  return points;
}

std::vector<CGeoPoint> PlanOutline(const CGeoPoint& p, const Outline& steps)
{
  std::vector<CGeoPoint> points;
  points.reserve(steps.size());
  for (auto [ahead, right] : steps)
    points.push_back(Moved(p, ahead, right, 0.0));
  return points;
}

// The crawler track's side: a straight bottom on R's level from the rear wheel to the front one,
// a half circle of 0.38 m about (2.01, 0.38) at the rear and of 0.27 m about (4.913, 0.27) at the
// front, each through points 30 degrees apart, and the straight top between them.
Outline TrackSide()
{
  constexpr double kRear = 2.01, kFront = 4.913;
  constexpr double kRearRadius = 0.38, kFrontRadius = 0.27;
  const double s30 = std::sin(std::numbers::pi / 6.0), c30 = std::cos(std::numbers::pi / 6.0);
  const double a = kRearRadius * s30, b = kRearRadius * (1.0 - c30);
  const double c = kFrontRadius * s30, d = kFrontRadius * (1.0 - c30);
  const double top = 2.0 * kFrontRadius;
  return {{kFront, 0.0},
          {kRear, 0.0},
          {kRear - a, b},
          {kRear - kRearRadius + b, a},
          {kRear - kRearRadius, kRearRadius},
          {kRear - kRearRadius + b, kRearRadius + a},
          {kRear - a, 2.0 * kRearRadius - b},
          {kRear, 2.0 * kRearRadius},
          {kFront, top},
          {kFront + c, top - d},
          {kFront + kFrontRadius - d, top - c},
          {kFront + kFrontRadius, kFrontRadius},
          {kFront + kFrontRadius - d, c},
          {kFront + c, d}};
}

} // namespace asphaltpaverdraw

using namespace asphaltpaverdraw;

void CAsphaltPaver::CreateDrawingPolys()
{
  if (!m_asphaltTable)
    return;
  // The table's offsets and its mid edge, taken between two passes (the event thread moves the
  // table's points as its extensions change).
  CGeoPoint r, p(0.0, 0.0, 0.0);
  TrackLine legs;
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    // Profile: R is the screed's reference seen from the sensor.
    r = CGeoPoint(-m_asphaltTable->SensorOffsetAhead(), 0.0, -m_asphaltTable->SensorOffsetAbove());
    // Plan: P is the screed's mid edge moved sideways onto a track line.
    if (m_twoTrack)
      legs = TrackLine{LeftTrackOffset(), RightTrackOffset(), m_twoTrack->LeftLeg().ahead};
    else if (m_fourTrack)
      legs = FourTrackLine(*m_fourTrack);
    m_asphaltTable->MidEdge(p, false);
    const bool fromRight = m_secondarySensor->IsHeadingOnly() && m_sensorMount == SMP_IMPLEMENT_RIGHT;
    p.SetGrid(p.Northing(), p.Easting() + (fromRight ? -legs.rightRight : legs.leftRight), p.Elevation());
  }
  const double l = BodyLength(), w = BodyWidth();
  const double g = legs.leftAhead, a = g / 5.0, h = 0.4 * l;

  CSingleLock hold(&m_drawLock, TRUE);
  m_profileFrame = ProfileOutline(
      r, {{1.148, 0.191}, {1.148, 0.989}, {3.796, 0.989}, {3.796, 0.702}, {5.615, 0.574}, {5.615, 0.16}});
  m_profileRear = ProfileOutline(r, {{0.0, 0.0},
                                     {0.0, 1.18},
                                     {0.447, 1.4},
                                     {1.244, 1.4},
                                     {1.244, 0.989},
                                     {0.957, 0.989},
                                     {0.957, 0.0}});
  m_profileHood = ProfileOutline(r, {{1.244, 0.989}, {1.244, 1.531}, {3.796, 1.531}, {3.796, 0.989}});
  m_profileHopper =
      ProfileOutline(r, {{3.796, 1.531}, {5.71, 1.371}, {5.806, 1.276}, {5.806, 0.542}, {3.796, 0.702}});
  m_profileCab = ProfileOutline(r, {{2.775, 1.531}, {2.839, 1.946}, {3.764, 1.946}, {3.796, 1.531}});
  m_profileTrack = ProfileOutline(r, TrackSide());

  m_planFront = PlanOutline(p, {{l / 2.0, 0.0}, {l / 2.0, w}, {l, w}, {l, 0.0}});
  m_planMiddle = PlanOutline(p, {{a, 0.0}, {a, w}, {l / 2.0, w}, {l / 2.0, 0.0}});
  m_planExtra.clear();
  m_planFrontLine = PlanOutline(p, {{l - 0.1, 0.0}, {l - 0.1, w}});
  m_planLeftTrack = PlanOutline(p, {{g - h, -0.2}, {g - h, 0.0}, {g + h, 0.0}, {g + h, -0.2}});
  m_planRightTrack = PlanOutline(p, {{g - h, w + 0.2}, {g - h, w}, {g + h, w}, {g + h, w + 0.2}});
  m_planRear = PlanOutline(p, {{a, 0.0}, {a, w}, {0.0, w}, {0.0, 0.0}});
}

AsphaltPaverOutlines CAsphaltPaver::Outlines()
{
  CSingleLock hold(&m_drawLock, TRUE);
  AsphaltPaverOutlines copy;
  copy.profileFrame = m_profileFrame;
  copy.profileHood = m_profileHood;
  copy.profileHopper = m_profileHopper;
  copy.profileCab = m_profileCab;
  copy.profileRear = m_profileRear;
  copy.profileTrack = m_profileTrack;
  copy.planFront = m_planFront;
  copy.planMiddle = m_planMiddle;
  copy.planExtra = m_planExtra;
  copy.planFrontLine = m_planFrontLine;
  copy.planLeftTrack = m_planLeftTrack;
  copy.planRightTrack = m_planRightTrack;
  copy.planRear = m_planRear;
  return copy;
}

void CAsphaltPaver::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !toWindow || !m_asphaltTable)
    return;
  RestoreTools restore(dc);
  const COLORREF complementary = _complementarycolor(background);
  const bool leftThreeD = Elevation3DOnLeft(), rightThreeD = Elevation3DOnRight();
  const bool rightOnly = rightThreeD && !leftThreeD;
  const bool thickness = CanDoThicknessControl();
  const bool niveltronicLost = m_niveltronicCommsLost.load();
  const bool pcLost = m_pcCommsLost.load();

  // The frames and the grid points the drawing needs, taken between two passes.
  CGeo7PTrans own, left, right;
  CGeoPoint steerPoint, leftSonic, rightSonic;
  bool haveLeftSonic = false, haveRightSonic = false;
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    own = m_asphaltTable->Trans();
    CGeo7PTrans* leftTrans = m_asphaltTable->LeftTrans();
    CGeo7PTrans* rightTrans = m_asphaltTable->RightTrans();
    left = leftTrans ? *leftTrans : own;
    right = rightTrans ? *rightTrans : own;
    steerPoint = m_propulsion->SteerPoint();
    if (thickness) {
      haveLeftSonic = m_asphaltTable->LeftSonicEdge(leftSonic, true);
      haveRightSonic = m_asphaltTable->RightSonicEdge(rightSonic, true);
    }
  }
  AsphaltPaverOutlines parts = Outlines();
  // The frame of the screed's left and right corners, and of the body.
  CGeo7PTrans& leftCorners = leftThreeD && rightThreeD ? left : rightOnly ? right : own;
  CGeo7PTrans& rightCorners = rightThreeD ? right : own;
  CGeo7PTrans body = rightOnly ? right : own;

  // 1. The outline pen and the error text.
  CPen outline;
  outline.CreatePen(PS_SOLID, 1, complementary);
  dc->SelectObject(&outline);
  DrawPlanErrorText(dc, toWindow, view);

  // 2. The screed: red while the leveling controller's link is down.
  CBrush red, yellow, bodyBrush, propulsionBrush;
  red.CreateSolidBrush(kRed);
  yellow.CreateSolidBrush(kYellow);
  GetBodyBrush(&bodyBrush);
  GetPropulsionBrush(&propulsionBrush);
  dc->SelectObject(niveltronicLost ? &red : &propulsionBrush);
  CGeoPoint leftEdge, rightEdge;
  m_asphaltTable->LeftEdge(leftEdge, false, false);
  m_asphaltTable->RightEdge(rightEdge, false, false);
  POINT screed[4]{};
  toWindow(view, leftEdge, &leftCorners, screed[0]);
  toWindow(view, Moved(leftEdge, -kScreedDepth, 0.0, 0.0), &leftCorners, screed[1]);
  toWindow(view, Moved(rightEdge, -kScreedDepth, 0.0, 0.0), &rightCorners, screed[2]);
  toWindow(view, rightEdge, &rightCorners, screed[3]);
  dc->Polygon(screed, 4);

  // 3 to 5. The tracks and the rear, the front, the middle, and the lines.
  dc->SelectObject(&propulsionBrush);
  DrawPlanViewPolygon(dc, toWindow, view, parts.planLeftTrack, body);
  DrawPlanViewPolygon(dc, toWindow, view, parts.planRightTrack, body);
  DrawPlanViewPolygon(dc, toWindow, view, parts.planRear, body);
  dc->SelectObject(&bodyBrush);
  DrawPlanViewPolygon(dc, toWindow, view, parts.planFront, body);
  dc->SelectObject(pcLost ? &red : &yellow);
  DrawPlanViewPolygon(dc, toWindow, view, parts.planMiddle, body);
  DrawPlanViewPolyline(dc, toWindow, view, parts.planExtra, body);
  DrawPlanViewPolyline(dc, toWindow, view, parts.planFrontLine, body);

  // 6. The steering point, while the machine knows its heading in 3D.
  double heading = 0.0;
  const bool headingKnown = (HasSecondarySensor() && m_secondarySensor->Installed()) ||
                            m_primarySensor->GetHeading(heading);
  CPen crossPen;
  crossPen.CreatePen(PS_SOLID, 1, complementary);
  if (headingKnown && !In2DMode() && steerPoint.Ok2DGrid()) {
    dc->SelectObject(&crossPen);
    POINT at{};
    toWindow(view, steerPoint, nullptr, at);
    Cross(dc, at, kCrossArm);
  }

  // 7. The cross hairs at the primary point of interest.
  if (*RenderFlags() & kRenderCrossHair) {
    CPen thick;
    thick.CreatePen(PS_SOLID, kThickPen, complementary);
    dc->SelectObject(&thick);
    CGeo7PTrans poi = own;
    {
      CSingleLock pass(&m_eventProcessingLock, TRUE);
      if (CGeo7PTrans* trans = GetTransForPOI(m_poiName[1]))
        poi = *trans;
    }
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, poi);
  }

  // 8. The sensors: green for a total station, red otherwise.
  CPen green, redPen;
  green.CreatePen(PS_SOLID, 1, kGreen);
  redPen.CreatePen(PS_SOLID, 1, kRed);
  const auto crossAt = [&](CPositionSensor* sensor, bool choosePen) {
    if (choosePen)
      dc->SelectObject(sensor->Identifier() == CTotalStation::StaticIdentifier() ? &green : &redPen);
    CGeoPoint position;
    sensor->GetPosition(position);
    if (!position.Ok2DGrid())
      return;
    POINT at{};
    toWindow(view, position, nullptr, at);
    Cross(dc, at, kCrossArm);
  };
  crossAt(m_primarySensor, true);
  if (HasSecondarySensor() && m_secondarySensor->Installed()) {
    crossAt(m_secondarySensor, true);
  } else if (CGPS* auxiliary = m_primarySensor->GetAuxiliaryGPS()) {
    CGeoPoint position;
    if (auxiliary->GetPosition(position) && position.Ok2DGrid()) {
      POINT at{};
      toWindow(view, position, nullptr, at);
      Cross(dc, at, kCrossArm);
    }
  }

  // 9. The thickness sensors.
  dc->SelectObject(&outline);
  if (thickness) {
    CPen yellowPen;
    yellowPen.CreatePen(PS_SOLID, 1, kYellow);
    dc->SelectObject(&yellowPen);
    for (auto [have, point] : {std::pair{haveLeftSonic, leftSonic}, std::pair{haveRightSonic, rightSonic}}) {
      if (!have)
        continue;
      POINT at{};
      toWindow(view, point, nullptr, at);
      DiagonalCross(dc, at, kSonicArm);
    }
    dc->SelectObject(&outline);
  }
  // 10. The pen and brush go back as the drawing leaves.
}

void CAsphaltPaver::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_asphaltTable)
    return;
  CGeo7PTrans body;
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    body = m_bodyTrans;
  }
  AsphaltPaverOutlines parts = Outlines();
  RestoreTools restore(dc);
  const bool pcLost = m_pcCommsLost.load();
  CPen outline, grey, whiteThick, whiteThin;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  grey.CreatePen(PS_SOLID, kThickPen, kDarkGrey);
  whiteThick.CreatePen(PS_SOLID, kThickPen, kWhite);
  whiteThin.CreatePen(PS_SOLID, 1, kWhite);
  CBrush red, bodyBrush, propulsionBrush;
  red.CreateSolidBrush(kRed);
  GetBodyBrush(&bodyBrush);
  GetPropulsionBrush(&propulsionBrush);

  // 1 to 3. The body (red while the link to this system is down), the rear, the frame, the track.
  dc->SelectObject(&outline);
  dc->SelectObject(pcLost ? &red : &bodyBrush);
  DrawProfileViewPolygon(dc, parts.profileCab, body, viewTrans);
  DrawProfileViewPolygon(dc, parts.profileHood, body, viewTrans);
  DrawProfileViewPolygon(dc, parts.profileHopper, body, viewTrans);
  dc->SelectObject(&propulsionBrush);
  DrawProfileViewPolygon(dc, parts.profileRear, body, viewTrans);
  DrawProfileViewPolygon(dc, parts.profileFrame, body, viewTrans);
  dc->SelectObject(&grey);
  DrawProfileViewPolygon(dc, parts.profileTrack, body, viewTrans);

  // 4. The screed bar: its edges and the edges raised.
  CGeoPoint left, right, mid(0.0, 0.0, 0.0);
  m_asphaltTable->LeftEdge(left, false, false);
  m_asphaltTable->RightEdge(right, false, false);
  m_asphaltTable->MidEdge(mid, false);
  POINT bar[] = {ProfilePoint(left, body, viewTrans), ProfilePoint(right, body, viewTrans),
                 ProfilePoint(Moved(left, 0.0, 0.0, kScreedBarHeight), body, viewTrans),
                 ProfilePoint(Moved(right, 0.0, 0.0, kScreedBarHeight), body, viewTrans)};
  dc->SelectObject(&whiteThick);
  dc->SelectObject(&bodyBrush);
  dc->Polygon(bar, 4);

  // 5. The screed's side: six points stepped (ahead, up) from the mid edge.
  const auto stepped = [&](CGeoPoint start, const Outline& steps) {
    std::vector<POINT> points;
    CGeoPoint at = start;
    for (auto [ahead, up] : steps) {
      at = Moved(at, ahead, 0.0, up);
      points.push_back(ProfilePoint(at, body, viewTrans));
    }
    return points;
  };
  std::vector<POINT> side =
      stepped(mid, {{-0.4, 0.5}, {0.0, 0.8}, {-1.2, 0.0}, {0.0, 0.7}, {-1.0, 0.0}, {0.0, -1.5}});
  dc->SelectObject(&whiteThin);
  dc->Polygon(side.data(), static_cast<int>(side.size()));

  // 6. The screed's frame: 2.2 by 0.85 with 0.25 chamfers, closed on its first point.
  std::vector<POINT> frame = stepped(mid, {{-0.45, 0.0},
                                           {0.25, 0.25},
                                           {0.0, 0.35},
                                           {-0.25, 0.25},
                                           {-1.7, 0.0},
                                           {-0.25, -0.25},
                                           {0.0, -0.35},
                                           {0.25, -0.25}});
  frame.push_back(frame.front());
  dc->SelectObject(&whiteThick);
  dc->Polyline(frame.data(), static_cast<int>(frame.size()));
  // 7. The pen and brush go back as the drawing leaves.
}

void CAsphaltPaver::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_asphaltTable)
    return;
  RestoreTools restore(dc);
  CPen outline, redPen;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  redPen.CreatePen(PS_SOLID, 1, kRed);
  CBrush bodyBrush, red;
  GetBodyBrush(&bodyBrush);
  red.CreateSolidBrush(kRed);
  dc->SelectObject(&outline);
  dc->SelectObject(&bodyBrush);

  CGeo7PTrans own, right;
  bool rightFrame = false;
  CGeoPoint control(0.0, 0.0, 0.0);
  const bool bladeControl = BladeControlInUse();
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    own = m_asphaltTable->Trans();
    if (CGeo7PTrans* trans = m_asphaltTable->RightTrans()) {
      right = *trans;
      rightFrame = true;
    }
    if (bladeControl) {
      m_asphaltTable->MidEdge(control, false);
      control = Moved(control, 0.0, m_asphaltTable->ElevControlOffsetFromMidPoint(), 0.0);
      control.GridTransform(own);
    }
  }

  // 2 and 3. The masts: the first antenna's, and the second one's on its own frame or relative
  // to the first.
  const bool twoAntennas = m_sensorMount == SMP_IMPLEMENT_LEFT_AND_RIGHT;
  CScreed& table = *m_asphaltTable;
  if (Elevation3DOnLeft() || twoAntennas)
    SectionDrawPole(dc, table.SensorOffsetAbove(), own, viewTrans, 0.0, 0.0, 0.0);
  if (Elevation3DOnRight())
    SectionDrawPole(dc, table.AuxSensorOffsetAbove(), rightFrame ? right : own, viewTrans, 0.0, 0.0, 0.0);
  else if (twoAntennas)
    SectionDrawPole(dc, table.AuxSensorOffsetAbove(), own, viewTrans,
                    table.AuxSensorOffsetRight() - table.SensorOffsetRight(),
                    table.AuxSensorOffsetAhead() - table.SensorOffsetAhead(),
                    table.AuxSensorOffsetAbove() - table.SensorOffsetAbove());

  // 4. The body, red while the link to this system is down.
  if (m_pcCommsLost.load())
    dc->SelectObject(&red);
  SectionDrawBody(dc, viewTrans);

  // 5. The elevation control point.
  if (bladeControl) {
    const POINT at = SectionPoint(control, viewTrans);
    POINT marker[] = {at,
                      {at.x - kMarkerHalfWidth, at.y - kMarkerHeight},
                      {at.x + kMarkerHalfWidth, at.y - kMarkerHeight}};
    dc->SelectObject(&redPen);
    dc->SelectObject(&red);
    dc->Polygon(marker, 3);
  }
  // 6. The pen and brush go back as the drawing leaves.
}

void CAsphaltPaver::SectionDrawPole(CDC* dc, double height, CGeo7PTrans& first, CGeo7PTrans& second, double right,
                                    double ahead, double up)
{
  if (!dc)
    return;
  const auto at = [&](double east, double elevation) {
    CGeoPoint point(ahead, east, elevation);
    point.GridTransform(first);
    return SectionPoint(point, second);
  };
  POINT mast[] = {at(right - kMastHalfWidth, up), at(right + kMastHalfWidth, up),
                  at(right + kMastHalfWidth, up - height), at(right - kMastHalfWidth, up - height)};
  dc->Polygon(mast, 4);
  POINT head[] = {at(right - kHeadHalfWidth, up - kHeadHeight), at(right + kHeadHalfWidth, up - kHeadHeight),
                  at(right + kHeadHalfWidth, up), at(right - kHeadHalfWidth, up)};
  dc->Polygon(head, 4);
}

void CAsphaltPaver::SectionDrawBody(CDC* dc, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_asphaltTable)
    return;
  CGeoPoint left, right;
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    // While the site's localization is missing the left edge is taken from the right side;
    // a screed placed by one sensor has no such point, and keeps its own left edge.
    const bool fromRight = !m_primarySensor || m_primarySensor->IsLocalizationRequiredAndNotAvailable();
    if (!m_asphaltTable->LeftEdge(left, true, fromRight) && fromRight)
      m_asphaltTable->LeftEdge(left, true, false);
    m_asphaltTable->RightEdge(right, true, false);
  }
  const double raised = BodyWidth() / 3.0;
  POINT body[] = {SectionPoint(left, viewTrans), SectionPoint(right, viewTrans),
                  SectionPoint(Moved(right, 0.0, 0.0, raised), viewTrans),
                  SectionPoint(Moved(left, 0.0, 0.0, raised), viewTrans)};
  dc->Polygon(body, 4);
}
