// The dozer's outline in the plan, profile and section views and its avoidance outline. The nine
// outline polygons are kept in blade coordinates (north ahead, east to the right, elevation up)
// around the blade's middle edge and scaled by the blade width; the views draw them with the
// machine's drawing operations through the body frame, the blade's footprint through the blade
// frame when the blade rotates.
#include "rigvane/dozers/BullDozer.h"

#include "dovrel/implement/DozerBlade.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/SensorMountPoint.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPolyLine.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The outline starts at least this far behind the middle edge (metres).
constexpr double kMinimumSetBack = 0.32;
// The blade footprint's depth in the plan view (metres).
constexpr double kFootprintDepth = 0.07;
// The blade side's step behind and ahead of the cutting edge in the profile view (metres).
constexpr double kBladeSideStep = 0.15;
// The render flag that asks for the cross hairs at the primary point of interest.
constexpr DWORD kRenderCrossHair = 0x2;
constexpr int kCrossHairPenWidth = 3;
constexpr int kOutlinePenWidth = 1;
constexpr int kIntersectPenWidth = 2;
// The avoidance outline reaches this many projected blade widths behind the cutting edge.
constexpr double kAvoidanceDepthFactor = 1.1;
// The mast and antenna marks of the section view (metres).
constexpr double kMastHalfWidth = 0.03;
constexpr double kAntennaHeight = 0.04;
constexpr double kAntennaHalfWidth = 0.07;

enum PolygonIndex {
  kProfileArm = 0,   // 4 points
  kProfileTrack = 1, // 15 points
  kProfileHood = 2,  // 5 points
  kProfileCab = 3,   // 4 points
  kProfileStack = 4, // 4 points
  kPlanLeftTrack = 5,
  kPlanRightTrack = 6,
  kPlanBody = 7, // 4 points
  kPlanCab = 8,  // 6 points
};

CGeoPoint At(double north, double east, double elevation) { return CGeoPoint(north, east, elevation); }

// The pens and brushes of one drawing, selected while it draws and put back after.
class DozerDrawingTools {
public:
  DozerDrawingTools(CDC* dc, COLORREF background) : m_dc(dc), m_outline(_complementarycolor(background))
  {
    m_pen.CreatePen(PS_SOLID, kOutlinePenWidth, m_outline);
    m_oldPen = m_dc->SelectObject(&m_pen);
  }
  ~DozerDrawingTools()
  {
    m_dc->SelectObject(m_oldPen);
    if (m_oldBrush)
      m_dc->SelectObject(m_oldBrush);
  }
  DozerDrawingTools(const DozerDrawingTools&) = delete;
  DozerDrawingTools& operator=(const DozerDrawingTools&) = delete;

  void Select(CBrush* brush)
  {
    if (!brush)
      return;
    CBrush* previous = m_dc->SelectObject(brush);
    if (!m_oldBrush)
      m_oldBrush = previous;
  }
  void SelectPen(CPen& pen) { m_dc->SelectObject(&pen); }
  void OutlinePen() { m_dc->SelectObject(&m_pen); }
  COLORREF Outline() const { return m_outline; }

private:
  CDC* m_dc;
  COLORREF m_outline;
  CPen m_pen;
  CPen* m_oldPen = nullptr;
  CBrush* m_oldBrush = nullptr;
};

} // namespace

double CBullDozer::ScaleY() { return m_blade ? m_blade->Width() / 3.0 : kDefaultBladeWidth / 3.0; }

std::vector<CGeoPoint> CBullDozer::DrawingPolygon(int index)
{
  if (index < 0 || index >= kDrawingPolygonCount)
    return {};
  std::lock_guard<std::mutex> hold(m_drawingLock);
  return m_drawingPolys[index];
}

void CBullDozer::CreateDrawingPolys()
{
  if (!m_blade)
    return;
  const double W = m_blade->Width();
  const double S = ScaleY();
  CGeoPoint middle(0.0, 0.0, 0.0);
  m_blade->MidEdge(middle, false);
  const double mN = middle.Northing();
  const double mE = middle.Easting();
  const double mZ = middle.Elevation();

  // Base lengths.
  double setBack = 0.7 * S;
  if (setBack < kMinimumSetBack)
    setBack += kMinimumSetBack - setBack;
  const double radius = 0.4 * S;
  const double trackCentre = W / 2.5;
  const double trackWidth = 0.7 * W / 3.0;
  const double ground = -0.1 * S;
  double cabBack = 1.8 * S;
  double bodyLength = 2.3 * S;
  if (ReceiverOnBody()) {
    const double ahead = m_currentMountPoint == SMP_BODY_FRONT_AND_REAR ? m_blade->AuxSensorOffsetAhead()
                                                                         : m_blade->SensorOffsetAhead();
    bodyLength = -1.25 * ahead;
    cabBack = 0.8 * bodyLength;
  }

  const double front = mN - setBack;     // the front of tracks and body
  const double rear = front - bodyLength; // their rear
  const double trackOuter = trackCentre + 0.5 * trackWidth;
  const double trackInner = trackCentre - 0.5 * trackWidth;
  const double trackTop = mZ + ground + 2.0 * radius;
  const double hoodTop = trackTop + 0.5 * S;
  const double cabFront = front - 1.2 * S;

  std::array<std::vector<CGeoPoint>, kDrawingPolygonCount> polys;

  // Profile: the push arm from the blade's back to the track's front.
  polys[kProfileArm] = {At(mN - kBladeSideStep, mE, mZ + 0.25 * S), At(mN - kBladeSideStep, mE, mZ + 0.5 * S),
                        At(front - radius, mE, mZ + ground + 1.5 * radius),
                        At(front - radius, mE, mZ + ground + 0.5 * radius)};

  // Profile: the track's side, two half circles of the radius joined top and bottom, sampled
  // every 30 degrees: the front end from the top down, the rear end from the bottom up, closed.
  {
    std::vector<CGeoPoint>& track = polys[kProfileTrack];
    const double centreZ = mZ + ground + radius;
    const double frontCentre = front - radius;
    const double rearCentre = rear + radius;
    for (int step = 0; step <= 6; ++step) {
      const double angle = kPi / 2.0 - step * kPi / 6.0;
      track.push_back(At(frontCentre + radius * std::cos(angle), mE, centreZ + radius * std::sin(angle)));
    }
    for (int step = 0; step <= 6; ++step) {
      const double angle = -kPi / 2.0 - step * kPi / 6.0;
      track.push_back(At(rearCentre + radius * std::cos(angle), mE, centreZ + radius * std::sin(angle)));
    }
    track.push_back(track.front());
  }

  // Profile: the hood with its sloped front, the cab and the exhaust stack.
  polys[kProfileHood] = {At(front, mE, trackTop), At(front, mE, trackTop + 0.3 * S),
                         At(front - 0.25 * S, mE, hoodTop), At(rear, mE, hoodTop), At(rear, mE, trackTop)};
  polys[kProfileCab] = {At(cabFront, mE, hoodTop), At(cabFront, mE, hoodTop + 0.7 * S),
                        At(front - cabBack, mE, hoodTop + 0.7 * S), At(front - cabBack, mE, hoodTop)};
  polys[kProfileStack] = {At(front - 0.5 * S, mE, hoodTop), At(front - 0.5 * S, mE, hoodTop + 0.3 * S),
                          At(front - 0.5 * S - 0.1, mE, hoodTop + 0.3 * S), At(front - 0.5 * S - 0.1, mE, hoodTop)};

  // Plan: the two tracks, the body between them and the cab.
  polys[kPlanLeftTrack] = {At(front, mE - trackOuter, mZ), At(front, mE - trackInner, mZ),
                           At(rear, mE - trackInner, mZ), At(rear, mE - trackOuter, mZ)};
  polys[kPlanRightTrack] = {At(front, mE + trackInner, mZ), At(front, mE + trackOuter, mZ),
                            At(rear, mE + trackOuter, mZ), At(rear, mE + trackInner, mZ)};
  polys[kPlanBody] = {At(front - 0.1, mE - trackInner, mZ), At(front - 0.1, mE + trackInner, mZ),
                      At(rear + 0.1, mE + trackInner, mZ), At(rear + 0.1, mE - trackInner, mZ)};
  const double cabHalf = 0.5 * trackInner;
  const double chamfer = 0.3 * cabHalf;
  polys[kPlanCab] = {At(cabFront, mE - cabHalf + chamfer, mZ),    At(cabFront, mE + cabHalf - chamfer, mZ),
                     At(cabFront - chamfer, mE + cabHalf, mZ),    At(front - cabBack, mE + cabHalf, mZ),
                     At(front - cabBack, mE - cabHalf, mZ),       At(cabFront - chamfer, mE - cabHalf, mZ)};

  std::lock_guard<std::mutex> hold(m_drawingLock);
  m_drawingPolys = std::move(polys);
  m_drawingSetBack = setBack;
}

void CBullDozer::DrawingFrames(CGeo7PTrans& body, CGeo7PTrans& blade)
{
  // The position pass moves both frames under the machine lock.
  CSingleLock pass(&m_machineLock, TRUE);
  body = m_bodyTrans;
  blade = m_blade ? m_blade->Trans() : m_bodyTrans;
}

void CBullDozer::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !m_blade)
    return;
  CGeo7PTrans body, blade;
  DrawingFrames(body, blade);
  CGeo7PTrans& bladeFrame = m_blade->Rotates() ? blade : body;

  DozerDrawingTools tools(dc, background);
  CBrush bodyBrush, propulsionBrush;
  tools.Select(GetBodyBrush(&bodyBrush));

  CGeoPoint left, right;
  m_blade->LeftEdge(left, false, false);
  m_blade->RightEdge(right, false, false);
  std::vector<CGeoPoint> footprint = {
      left, right, At(right.Northing() - kFootprintDepth, right.Easting(), right.Elevation()),
      At(left.Northing() - kFootprintDepth, left.Easting(), left.Elevation())};
  DrawPlanViewPolygon(dc, toWindow, view, footprint, bladeFrame);

  if (*RenderFlags() & kRenderCrossHair) {
    CPen crossHair;
    crossHair.CreatePen(PS_SOLID, kCrossHairPenWidth, tools.Outline());
    tools.SelectPen(crossHair);
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, bladeFrame);
    tools.OutlinePen();
  }

  std::array<std::vector<CGeoPoint>, kDrawingPolygonCount> polys;
  {
    std::lock_guard<std::mutex> hold(m_drawingLock);
    polys = m_drawingPolys;
  }
  tools.Select(GetPropulsionBrush(&propulsionBrush));
  DrawPlanViewPolygon(dc, toWindow, view, polys[kPlanLeftTrack], body);
  DrawPlanViewPolygon(dc, toWindow, view, polys[kPlanRightTrack], body);
  tools.Select(&bodyBrush);
  DrawPlanViewPolygon(dc, toWindow, view, polys[kPlanBody], body);
  DrawPlanViewPolygon(dc, toWindow, view, polys[kPlanCab], body);
}

void CBullDozer::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_blade)
    return;
  CGeo7PTrans body, blade;
  DrawingFrames(body, blade);
  const double S = ScaleY();

  DozerDrawingTools tools(dc, background);
  CBrush bodyBrush, propulsionBrush;
  tools.Select(GetBodyBrush(&bodyBrush));

  // The blade's side, around the middle edge moved across to the elevation control point.
  CGeoPoint middle;
  m_blade->MidEdge(middle, false);
  const double n = middle.Northing();
  const double e = middle.Easting() + m_blade->ElevControlOffsetFromMidPoint();
  const double z = middle.Elevation();
  std::vector<CGeoPoint> side = {At(n, e, z),
                                 At(n + kBladeSideStep, e, z + 0.2 * S),
                                 At(n + kBladeSideStep, e, z + 0.5 * S),
                                 At(n, e, z + 0.7 * S),
                                 At(n - kBladeSideStep, e, z + 0.7 * S),
                                 At(n - kBladeSideStep, e, z)};
  DrawProfileViewPolygon(dc, side, blade, viewTrans);

  std::array<std::vector<CGeoPoint>, kDrawingPolygonCount> polys;
  {
    std::lock_guard<std::mutex> hold(m_drawingLock);
    polys = m_drawingPolys;
  }
  for (int index : {kProfileArm, kProfileHood, kProfileCab, kProfileStack})
    DrawProfileViewPolygon(dc, polys[index], body, viewTrans);
  tools.Select(GetPropulsionBrush(&propulsionBrush));
  DrawProfileViewPolygon(dc, polys[kProfileTrack], body, viewTrans);

  if (m_blade->IsElevationControlNormalToSurface()) {
    CGeoLine line = m_blade->GetSurfaceIntersectAtPPOI();
    if (line.GridSlopeDistance() != GEO_UNSET) {
      LOGBRUSH white{BS_SOLID, RGB(255, 255, 255), 0};
      CPen dotted;
      dotted.CreatePen(PS_GEOMETRIC | PS_DOT, kIntersectPenWidth, &white);
      tools.SelectPen(dotted);
      CGeoPoint from = line.StartPt();
      CGeoPoint to = line.EndPt();
      geo_nee a{}, b{};
      from.GetGrid(a);
      to.GetGrid(b);
      viewTrans.Transform(a);
      viewTrans.Transform(b);
      dc->MoveTo(static_cast<int>(a.elev), static_cast<int>(a.north));
      dc->LineTo(static_cast<int>(b.elev), static_cast<int>(b.north));
      tools.OutlinePen();
    }
  }
}

void CBullDozer::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_blade)
    return;
  CGeo7PTrans body, blade;
  DrawingFrames(body, blade);
  const double S = ScaleY();

  DozerDrawingTools tools(dc, background);
  CBrush bodyBrush;
  tools.Select(GetBodyBrush(&bodyBrush));

  const auto draw = [&](std::vector<CGeoPoint> points) {
    std::vector<POINT> window;
    window.reserve(points.size());
    for (CGeoPoint& point : points) {
      geo_nee p{};
      point.GetGrid(p);
      blade.Transform(p);
      viewTrans.Transform(p);
      window.push_back(POINT{static_cast<LONG>(p.east), static_cast<LONG>(p.north)});
    }
    dc->Polygon(window.data(), static_cast<int>(window.size()));
  };

  CGeoPoint left, right, middle;
  m_blade->LeftEdge(left, false, false);
  m_blade->RightEdge(right, false, false);
  m_blade->MidEdge(middle, false);
  const double n = middle.Northing();
  const double top = 0.7 * S;
  draw({left, right, At(right.Northing(), right.Easting(), right.Elevation() + top),
        At(left.Northing(), left.Easting(), left.Elevation() + top)});

  // The mast up to the antenna, and the antenna's mark.
  const double antennaN = n + m_blade->SensorOffsetAhead();
  const double antennaE = middle.Easting() + m_blade->SensorOffsetRight();
  const double antennaZ = middle.Elevation() + m_blade->SensorOffsetAbove();
  if (!ReceiverOnBody())
    draw({At(antennaN, antennaE - kMastHalfWidth, middle.Elevation() + top),
          At(antennaN, antennaE + kMastHalfWidth, middle.Elevation() + top),
          At(antennaN, antennaE + kMastHalfWidth, antennaZ), At(antennaN, antennaE - kMastHalfWidth, antennaZ)});
  draw({At(antennaN, antennaE - kAntennaHalfWidth, antennaZ), At(antennaN, antennaE + kAntennaHalfWidth, antennaZ),
        At(antennaN, antennaE + kAntennaHalfWidth, antennaZ + kAntennaHeight),
        At(antennaN, antennaE - kAntennaHalfWidth, antennaZ + kAntennaHeight)});
}

bool CBullDozer::CreateAvoidancePolygon(CGeoPolyLine& polygon, double)
{
  polygon.Reset();
  if (!m_blade)
    return false;
  double rotation = 0.0;
  if (!m_blade->GetRotation(rotation) || rotation == GEO_UNSET)
    rotation = 0.0;
  const double w = std::cos(rotation) * m_blade->Width();
  CGeoPoint middle, left, right;
  m_blade->MidEdge(middle, false);
  m_blade->LeftEdge(left, false, false);
  m_blade->RightEdge(right, false, false);
  const double backN = middle.Northing() - kAvoidanceDepthFactor * w;
  polygon.Add(At(backN, middle.Easting() - w / 2.0, middle.Elevation()));
  polygon.Add(At(backN, middle.Easting() + w / 2.0, middle.Elevation()));
  polygon.Add(right);
  polygon.Add(left);
  polygon.Close(1);
  CGeo7PTrans body;
  {
    CSingleLock pass(&m_machineLock, TRUE);
    body = m_bodyTrans;
  }
  polygon.GridTransform(body);
  return true;
}
