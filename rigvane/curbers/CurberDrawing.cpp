// The curber in the machine views: in plan the spare stations' message, the track outlines, the
// mold outline, the propulsion's steering points and the sensors' crosses; in section a marker at
// the mold with the design cross slope. The initial track outlines are made here; the steering
// turns them with the leg angles.
//
// Threads: the views draw on the UI thread. The mold's frame and the propulsion's points are
// written by the event thread inside its pass: a drawing copies them between two passes (under
// the event-processing lock) and draws from the copies. The track outlines are rebuilt by the
// steering on the event thread under the drawing lock, which the plan drawing and
// CreateDrawingPolys hold too (never while holding the event-processing lock).
#include "rigvane/curbers/Curber.h"

#include "dovrel/implement/Mold.h"
#include "dovrel/propulsion/3Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/TotalStation.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "zentha/DrawingHelpers.h"

namespace curberdraw {

constexpr COLORREF kBodyBrush = RGB(240, 175, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kMoldGrey = RGB(160, 160, 160);
constexpr int kCrossArm = 10;
constexpr int kTriangle = 7;
constexpr int kMoldPen = 3;
constexpr int kRedPen = 2;
// A track outline's half length and half width about its leg (m).
constexpr double kTrackHalfLength = 0.5;
constexpr double kTrackHalfWidth = 0.15;
// The error text's box (window pixels) and its size (points) by its length.
constexpr RECT kErrorBox{20, 292, 620, 432};
constexpr int kShortErrorLength = 10;
constexpr int kShortErrorPoints = 48;
constexpr int kLongErrorPoints = 36;
constexpr const wchar_t* kErrorFont = L"Arial";
// Below this a mold has no length or width of its own (m); a narrower one is drawn this wide.
constexpr double kMinimumMoldSize = 0.01;
constexpr double kReplacementWidth = 0.3;
// The section marker stands this far below the mold point (m); its text box ends here (pixels).
constexpr double kSectionMarkerDepth = 4.5;
constexpr LONG kSectionTextEdge = 180;

void Cross(CDC* dc, POINT at)
{
  dc->MoveTo(at.x - kCrossArm, at.y);
  dc->LineTo(at.x + kCrossArm + 1, at.y);
  dc->MoveTo(at.x, at.y - kCrossArm);
  dc->LineTo(at.x, at.y + kCrossArm + 1);
}

CGeoPoint Moved(CGeoPoint point, double ahead, double right, double up)
{
  return CGeoPoint(point.Northing() + ahead, point.Easting() + right, point.Elevation() + up);
}

POINT SectionPoint(CGeoPoint point, CGeo7PTrans& view)
{
  geo_nee p{};
  point.GetGrid(p);
  view.Transform(p);
  return POINT{static_cast<LONG>(p.east), static_cast<LONG>(p.north)};
}

} // namespace curberdraw

using namespace curberdraw;

void CCurber::CreateDrawingPolys()
{
  if (!m_Mold)
    return;
  CGeoPoint l;
  m_Mold->GetPrimaryPOI(l, false);
  // The steering rebuilds the outlines under this lock on the event thread.
  CSingleLock hold(&m_DrawingLock, TRUE);
  m_TrackPolygon1.clear();
  m_TrackPolygon2.clear();
  m_TrackPolygon3.clear();
  if (m_HasFourTracks) {
    if (m_FourTrack) {
      CGeoPoint r = l;
      m_FourTrack->CreateDrawingPolys(l, r, m_Mold->Length());
    }
    return;
  }
  if (!m_ThreeTrack)
    return;
  double dAhead = 0.0, dRight = 0.0;
  if (const auto mold = m_Molds.find(m_CurrentMold); mold != m_Molds.end()) {
    dAhead = mold->second.Ahead;
    dRight = mold->second.Right;
  }
  const auto outline = [&](std::vector<CGeoPoint>& polygon, double& angle, const C3Track::Leg& leg) {
    const CGeoPoint c(l.Northing() + leg.ahead + dAhead, l.Easting() + leg.right + dRight, 0.0);
    polygon = {Moved(c, -kTrackHalfLength, -kTrackHalfWidth, 0.0), Moved(c, -kTrackHalfLength, kTrackHalfWidth, 0.0),
               Moved(c, kTrackHalfLength, kTrackHalfWidth, 0.0), Moved(c, kTrackHalfLength, -kTrackHalfWidth, 0.0)};
    // The outline stands unturned now: the steering turns it again at the next angle other than 0.
    angle = 0.0;
  };
  outline(m_TrackPolygon1, m_TrackAngle1, m_ThreeTrack->FrontLeftLeg());
  outline(m_TrackPolygon3, m_TrackAngle3, m_ThreeTrack->RightLeg());
  outline(m_TrackPolygon2, m_TrackAngle2, m_ThreeTrack->RearLeftLeg());
}

void CCurber::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !toWindow || !m_Mold)
    return;
  // 1. The transmitters.
  DrawPlanViewTransmitters(dc, background, toWindow, view);

  // The mold's frame and the propulsion's points, taken between two passes.
  CGeo7PTrans moldTrans;
  CGeoPoint steerPoint, controlPoint, softWandPoint;
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    moldTrans = m_Mold->Trans();
    steerPoint = m_propulsion->SteerPoint();
    controlPoint = m_propulsion->ControlPoint();
    softWandPoint = m_propulsion->FrontSoftWandPoint();
  }

  // 2 and 3.
  CSingleLock hold(&m_DrawingLock, TRUE);
  CPen outline, red, green;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  red.CreatePen(PS_SOLID, kRedPen, kRed);
  green.CreatePen(PS_SOLID, 1, kGreen);
  CBrush body;
  body.CreateSolidBrush(kBodyBrush);
  CPen* previousPen = dc->SelectObject(&outline);
  CBrush* previousBrush = dc->SelectObject(&body);

  // 4. The spare stations' message.
  const CString text = GetErrorMessage();
  if (!text.IsEmpty()) {
    CFont font;
    font.CreatePointFont((text.GetLength() <= kShortErrorLength ? kShortErrorPoints : kLongErrorPoints) * 10,
                         kErrorFont, dc);
    const COLORREF previousColour = dc->SetTextColor(kRed);
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    CFont* previousFont = dc->SelectObject(&font);
    RECT box = kErrorBox;
    dc->DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_NOCLIP);
    dc->SetTextColor(previousColour);
    dc->SetBkMode(previousMode);
    dc->SelectObject(previousFont);
  }

  // 5. The tracks.
  if (m_HasFourTracks) {
    if (m_FourTrack)
      for (int part = 0; part < 4; ++part) {
        std::vector<CGeoPoint> points;
        if (m_FourTrack->PlanPart(part, points))
          DrawPlanViewPolygon(dc, toWindow, view, points, moldTrans);
      }
  } else {
    for (std::vector<CGeoPoint>* polygon : {&m_TrackPolygon1, &m_TrackPolygon2, &m_TrackPolygon3})
      if (!polygon->empty())
        DrawPlanViewPolygon(dc, toWindow, view, *polygon, moldTrans);
  }

  // 6. The mold outline, for a mold with a length.
  const double length = m_Mold->Length();
  CPen moldPen;
  if (length > kMinimumMoldSize) {
    double width = m_Mold->Width();
    if (width < kMinimumMoldSize)
      width = kReplacementWidth;
    CGeoPoint a;
    m_Mold->GetPrimaryPOI(a, false);
    POINT corners[5]{};
    toWindow(view, a, &moldTrans, corners[0]);
    toWindow(view, Moved(a, 0.0, width, 0.0), &moldTrans, corners[1]);
    toWindow(view, Moved(a, length, width, 0.0), &moldTrans, corners[2]);
    toWindow(view, Moved(a, length, 0.0, 0.0), &moldTrans, corners[3]);
    corners[4] = corners[0];
    moldPen.CreatePen(PS_SOLID, kMoldPen, kMoldGrey);
    dc->SelectObject(&moldPen);
    dc->Polyline(corners, 5);
  }

  // 7. The propulsion's steering points; a point mold joins the control point to the soft wand.
  dc->SelectObject(&outline);
  POINT control{}, softWand{};
  toWindow(view, controlPoint, nullptr, control);
  toWindow(view, softWandPoint, nullptr, softWand);
  POINT steer{};
  toWindow(view, steerPoint, nullptr, steer);
  Cross(dc, steer);
  Cross(dc, control);
  Cross(dc, softWand);
  if (length <= kMinimumMoldSize) {
    dc->MoveTo(control.x, control.y);
    dc->LineTo(softWand.x, softWand.y);
  }

  // 8. The sensors: green for a total station, red otherwise.
  for (CPositionSensor* sensor : {m_primarySensor, m_secondarySensor}) {
    if (!sensor)
      continue;
    dc->SelectObject(sensor->Identifier() == CTotalStation::StaticIdentifier() ? &green : &red);
    CGeoPoint position;
    sensor->GetPosition(position);
    POINT at{};
    toWindow(view, position, nullptr, at);
    Cross(dc, at);
  }

  // 9.
  dc->SelectObject(previousPen);
  dc->SelectObject(previousBrush);
}

void CCurber::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  CPen outline;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  CBrush body;
  body.CreateSolidBrush(kBodyBrush);
  CPen* previousPen = dc->SelectObject(&outline);
  CBrush* previousBrush = dc->SelectObject(&body);
  SectionDrawBody(dc, viewTrans);
  dc->SelectObject(previousPen);
  dc->SelectObject(previousBrush);
}

void CCurber::SectionDrawBody(CDC* dc, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_Mold)
    return;
  CGeoPoint p;
  double slope = 0.0;
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    m_Mold->GetPrimaryPOI(p, true);
    slope = m_Mold->GetDesignXSlopePrimaryPOI(PrimaryElevationIterator());
  }
  const POINT at = SectionPoint(p, viewTrans);
  const POINT below = SectionPoint(Moved(p, 0.0, 0.0, -kSectionMarkerDepth), viewTrans);
  const POINT top = SectionPoint(Moved(p, 0.0, 0.0, BodyWidth()), viewTrans);

  // The text box keeps its fixed right and bottom edges; unclipped, the text starts at its corner.
  if (const CQuantityUnits* units = CQuantityUnits::Instance()) {
    wchar_t buffer[64] = {};
    const CString grade = units->FormatGrade(slope, units->GradientPrecision(), buffer, 64);
    RECT box{below.x, below.y, kSectionTextEdge, kSectionTextEdge};
    dc->DrawText(grade, &box, DT_NOCLIP | DT_BOTTOM);
  }
  dc->MoveTo(at.x, at.y);
  dc->LineTo(top.x, top.y);
  CBrush redBrush;
  redBrush.CreateSolidBrush(kRed);
  CBrush* previous = dc->SelectObject(&redBrush);
  POINT corners[] = {at, {at.x - kTriangle, at.y - kTriangle}, {at.x + kTriangle, at.y - kTriangle}};
  dc->Polygon(corners, 3);
  dc->SelectObject(previous);
}
