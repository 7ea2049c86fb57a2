// The dual paver in the machine views: its body outlines made from the machine's dimensions, and
// the plan (tracks, screed outline, steering points, sensor positions, the 2D sensors' averaging
// lines, the thickness sensors and the current error), profile and section drawings.
//
// Threads: the views draw on the UI thread. The screed's and the body's frames are moved by the
// event thread inside its pass: a drawing takes them, and the points it works out from them,
// between two passes (under the event-processing lock), then draws without holding it. The
// outlines are rebuilt and read under the draw lock.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/TotalStation.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/SensorMountPoint.h"
#include "rigvane/pavers/PaverDrawingTools.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/DrawingHelpers.h"

namespace dualpaverdraw {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kLightGrey = RGB(160, 160, 160);
constexpr COLORREF kMidGrey = RGB(80, 80, 80);

// The section's triangles and the pens' widths, in device units.
constexpr int kTriangle = 7;
constexpr int kScreedPen = 4;
constexpr int kDarkPen = 3;
// The error text: its box in device units, and its size (points) by its length.
constexpr RECT kErrorBox{20, 292, 620, 432};
constexpr int kLongErrorLength = 11;
constexpr int kShortErrorPoints = 48;
constexpr int kLongErrorPoints = 36;
constexpr const wchar_t* kErrorFont = L"Arial";
constexpr const wchar_t* kZuzizoru = L"Zuzizoru";
constexpr unsigned kModeElevationElevation3D = 13007;

// A filled triangle with its tip at the point and its base `kTriangle` above it.
void Triangle(CDC* dc, POINT at)
{
  POINT corners[] = {at, {at.x - kTriangle, at.y - kTriangle}, {at.x + kTriangle, at.y - kTriangle}};
  dc->Polygon(corners, 3);
}

} // namespace dualpaverdraw

using namespace dualpaverdraw;
using namespace paverdraw;

void CDualPaver::CreateDrawingPolys()
{
  if (!m_screed)
    return;
  const double width = m_screed->Width();
  CGeoPoint l, r;
  m_screed->LeftEdge(l, false, false);
  m_screed->RightEdge(r, false, false);
  if (m_sensorMount == SMP_DUAL_SENSORS)
    r.SetGrid(r.Northing(), width - r.Easting(), r.Elevation());
  else if (m_secondarySensor->IsHeadingOnly() && m_sensorMount == SMP_IMPLEMENT_RIGHT)
    r = Moved(l, 0.0, width, 0.0);
  m_propulsion->CreateDrawingPolys(l, r, m_screed->Length());

  const double length = m_bodyLength;
  const CGeoPoint b(-(m_screed->SensorOffsetAhead() + length * 0.5), 0.0, -m_screed->SensorOffsetAbove());
  std::vector<CGeoPoint> profile = {Moved(b, 0.0, 0.0, 0.4), Moved(b, 0.0, 0.0, 1.5),
                                    Moved(b, length * 0.5, 0.0, 1.5), Moved(b, length, 0.0, 1.2),
                                    Moved(b, length, 0.0, 0.4)};
  CGeoPoint p;
  m_screed->LeftEdge(p, false, false);
  const double across = m_screedRearOffset + m_screedFrontOffset;
  const double k = (width - across) * 0.5;
  p = Moved(p, length * 0.5, k, 0.0);
  std::vector<CGeoPoint> plan = {p, Moved(p, -length, 0.0, 0.0), Moved(p, -length, across, 0.0),
                                 Moved(p, 0.0, across, 0.0), p};

  CSingleLock hold(&m_drawLock, TRUE);
  for (int i : {0, 2, 4, 5, 6, 7})
    m_drawingPolys[i].clear();
  m_drawingPolys[0] = std::move(profile);
  m_drawingPolys[6] = std::move(plan);
}

std::array<std::vector<CGeoPoint>, 8> CDualPaver::DrawingPolys()
{
  CSingleLock hold(&m_drawLock, TRUE);
  return m_drawingPolys;
}

void CDualPaver::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !toWindow || !m_screed)
    return;
  RestoreTools restore(dc);
  const COLORREF complementary = _complementarycolor(background);

  // The frames and the grid points the drawing needs, taken between two passes.
  CGeo7PTrans screedTrans, leftTrans, rightTrans;
  CGeoPoint leftSonic, rightSonic;
  bool haveLeftSonic = false, haveRightSonic = false;
  const bool thickness = CanDoThicknessControl();
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    screedTrans = m_screed->Trans();
    if (CGeo7PTrans* trans = m_screed->LeftTrans())
      leftTrans = *trans;
    if (CGeo7PTrans* trans = m_screed->RightTrans())
      rightTrans = *trans;
    if (thickness) {
      haveLeftSonic = m_screed->LeftSonicEdge(leftSonic, true);
      haveRightSonic = m_screed->RightSonicEdge(rightSonic, true);
    }
  }

  // 1 to 3.
  DrawPlanViewTransmitters(dc, background, toWindow, view);
  CPen outline;
  outline.CreatePen(PS_SOLID, 1, complementary);
  dc->SelectObject(&outline);
  DrawAverageLines(dc, toWindow, view);
  DrawPlanErrorText(dc, toWindow, view);

  // 4. The tracks.
  CBrush midGrey;
  midGrey.CreateSolidBrush(kMidGrey);
  dc->SelectObject(&midGrey);
  for (int i = 0; i < m_propulsion->NumberOfPlanParts(); ++i) {
    std::vector<CGeoPoint> part;
    if (m_propulsion->PlanPart(i, part))
      DrawPlanViewPolygon(dc, toWindow, view, part, screedTrans);
  }

  // 5. The screed's outline: its two edges and the edges moved along its length.
  const double length = m_screed->BladeControlAtFront() ? -m_screed->Length() : m_screed->Length();
  const bool bothFromLeft =
      m_sensorMount == SMP_IMPLEMENT_LEFT_AND_RIGHT && m_currentCombination == kModeElevationElevation3D;
  CGeo7PTrans& rightSide = bothFromLeft ? leftTrans : rightTrans;
  CGeoPoint left, right;
  m_screed->LeftEdge(left, false, false);
  m_screed->RightEdge(right, false, false);
  POINT corners[5]{};
  toWindow(view, left, &leftTrans, corners[0]);
  toWindow(view, right, &rightSide, corners[1]);
  toWindow(view, Moved(right, length, 0.0, 0.0), &rightSide, corners[2]);
  toWindow(view, Moved(left, length, 0.0, 0.0), &leftTrans, corners[3]);
  corners[4] = corners[0];
  CPen screedPen;
  screedPen.CreatePen(PS_SOLID, kScreedPen, kLightGrey);
  dc->SelectObject(&screedPen);
  dc->Polyline(corners, 5);

  // 6. The propulsion's steering points while it steers by a road.
  CGeoRoadIterator* road = m_propulsion->SteeringSurfaceIterator();
  if (road && road->Surface() && m_controlInterfaceName != kZuzizoru) {
    dc->SelectObject(&outline);
    for (CGeoPoint point : {m_propulsion->FrontSoftWandPoint(), m_propulsion->RearSoftWandPoint(),
                            m_propulsion->ControlPoint()}) {
      if (!point.Ok2DGrid())
        continue;
      POINT at{};
      toWindow(view, point, nullptr, at);
      Cross(dc, at, kCrossArm);
    }
  }

  // 7. The sensors: green for a total station, red otherwise.
  CPen green, red;
  green.CreatePen(PS_SOLID, 1, kGreen);
  red.CreatePen(PS_SOLID, 1, kRed);
  const auto crossAt = [&](CPositionSensor* sensor, bool choosePen) {
    if (choosePen)
      dc->SelectObject(sensor->Identifier() == CTotalStation::StaticIdentifier() ? &green : &red);
    CGeoPoint position;
    sensor->GetPosition(position);
    // A sensor with no position yet has no place to mark (its unset point is the grid origin).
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
    if (auxiliary->GetPosition(position)) {
      POINT at{};
      toWindow(view, position, nullptr, at);
      Cross(dc, at, kCrossArm);
    }
  }

  // 8. The thickness sensors.
  if (thickness) {
    CPen yellow;
    yellow.CreatePen(PS_SOLID, 1, kYellow);
    dc->SelectObject(&yellow);
    for (auto [have, point] : {std::pair{haveLeftSonic, leftSonic}, std::pair{haveRightSonic, rightSonic}}) {
      if (!have)
        continue;
      POINT at{};
      toWindow(view, point, nullptr, at);
      DiagonalCross(dc, at, kSonicArm);
    }
  }
  // 9. The pen and brush go back as the drawing leaves.
}

void CDualPaver::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  CGeo7PTrans body;
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    body = m_bodyTrans;
  }
  std::array<std::vector<CGeoPoint>, 8> polys = DrawingPolys();
  RestoreTools restore(dc);
  CPen outline;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  CBrush fill;
  fill.CreateSolidBrush(BodyFillColour());
  dc->SelectObject(&outline);
  dc->SelectObject(&fill);
  DrawProfileViewPolygon(dc, polys[0], body, viewTrans);
  DrawProfileViewPolygon(dc, polys[4], body, viewTrans);
  CBrush midGrey;
  midGrey.CreateSolidBrush(kMidGrey);
  CPen dark;
  dark.CreatePen(PS_SOLID, kDarkPen, kDarkGrey);
  dc->SelectObject(&midGrey);
  dc->SelectObject(&dark);
  DrawProfileViewPolygon(dc, polys[1], body, viewTrans);
  for (int i = 0; i < m_propulsion->NumberOfProfileParts(); ++i) {
    std::vector<CGeoPoint> part;
    if (m_propulsion->ProfilePart(i, part))
      DrawProfileViewPolygon(dc, part, body, viewTrans);
  }
}

void CDualPaver::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  RestoreTools restore(dc);
  CPen outline;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  CBrush fill;
  fill.CreateSolidBrush(BodyFillColour());
  dc->SelectObject(&outline);
  dc->SelectObject(&fill);
  SectionDrawBody(dc, viewTrans);
}

void CDualPaver::SectionDrawBody(CDC* dc, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_screed)
    return;
  CGeoPoint l, r, control;
  bool haveControl = false;
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    m_screed->LeftEdge(l, true, false);
    m_screed->RightEdge(r, true, false);
    if (BladeControlInUse()) {
      CGeoLine line(l, r);
      line.GridSlopePoint(m_screed->Width() * 0.5 + m_screed->ElevControlOffsetFromMidPoint(), control);
      haveControl = true;
    }
  }
  const double h = (m_screedRearOffset + m_screedFrontOffset) / 3.0;
  POINT body[] = {SectionPoint(l, viewTrans), SectionPoint(r, viewTrans),
                  SectionPoint(Moved(r, 0.0, 0.0, h), viewTrans),
                  SectionPoint(Moved(l, 0.0, 0.0, h), viewTrans)};
  CBrush fill;
  fill.CreateSolidBrush(BodyFillColour());
  CBrush* previousBrush = dc->SelectObject(&fill);
  dc->Polygon(body, 4);

  CPen* previousPen = dc->GetCurrentPen();
  CPen blue, red;
  CBrush blueBrush, redBrush;
  blue.CreatePen(PS_SOLID, 1, kBlue);
  blueBrush.CreateSolidBrush(kBlue);
  red.CreatePen(PS_SOLID, 1, kRed);
  redBrush.CreateSolidBrush(kRed);
  if (haveControl) {
    dc->SelectObject(&blue);
    dc->SelectObject(&blueBrush);
    Triangle(dc, SectionPoint(control, viewTrans));
  }
  dc->SelectObject(&red);
  dc->SelectObject(&redBrush);
  Triangle(dc, body[0]);
  Triangle(dc, body[1]);
  dc->SelectObject(previousPen);
  dc->SelectObject(previousBrush);
}

void CDualPaver::DrawPlanErrorText(CDC* dc, MachineToWindowFn, void*)
{
  if (!dc)
    return;
  const CString text = GetErrorMessage();
  if (text.IsEmpty())
    return;
  CFont font;
  const int points = text.GetLength() < kLongErrorLength ? kShortErrorPoints : kLongErrorPoints;
  font.CreatePointFont(points * 10, kErrorFont, dc);
  CFont* previousFont = dc->SelectObject(&font);
  const COLORREF previousColour = dc->SetTextColor(kRed);
  const int previousMode = dc->SetBkMode(TRANSPARENT);
  RECT box = kErrorBox;
  dc->DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc->SetBkMode(previousMode);
  dc->SetTextColor(previousColour);
  dc->SelectObject(previousFont);
}
