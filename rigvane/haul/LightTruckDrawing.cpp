// CLightTruck: its outlines, fixed shapes of a reference vehicle 1.8 m wide, 5.044 m long and
// 1.69 m high, fitted to the truck's body and placed so that the reference vehicle's front right
// bumper corner lands on the truck's bumper point; their painting in the plan, profile and section
// views, and the avoidance outline.
//
// The reference frame: x to the right, y ahead, z up; x = 0 on the centre line, y = 0 at the door
// line, z = 0 at the top of the cab.
#include "rigvane/haul/LightTruck.h"

#include "morvath/Geo7PTrans.h"
#include "platform/base/Sync.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "tessam/GeoPolyLine.h"
#include "zentha/DrawingHelpers.h"

#include <iterator>

namespace {

// The reference vehicle and its front right bumper corner.
constexpr double kReferenceWidth = 1.8;
constexpr double kReferenceLength = 5.044;
constexpr double kReferenceHeight = 1.69;
constexpr double kBumperX = 0.868;
constexpr double kBumperY = 2.4;
constexpr double kGroundZ = -1.768;
constexpr double kWheelRadius = 0.38;
constexpr double kWheelZ = -1.47;
constexpr double kFrontWheelY = 1.72;
constexpr double kRearWheelY = -1.495;
// Half an arm of the profile and section cross, in pixels.
constexpr int kCrossArm = 20;

struct Pair {
  double a, b;
};

// Profile outlines on the plane x = 0.868: (y, z).
constexpr Pair kCab[] = {{-0.494, -0.078}, {0.494, -0.078}, {0.676, -0.13},  {1.274, -0.52},  {1.742, -0.52},
                         {2.1, -0.572},    {2.366, -0.676}, {2.418, -0.936}, {2.496, -1},     {2.366, -1.3},
                         {2.158, -1.3},    {2.158, -1.04},  {2, -0.832},     {1.482, -0.832}, {1.352, -1.04},
                         {1.274, -1.3},    {-0.572, -1.3},  {-0.572, -0.338}};
constexpr Pair kBedSide[] = {{-0.572, -0.52},  {-0.572, -1.3},  {-1.066, -1.3}, {-1.118, -1.04},
                             {-1.274, -0.832}, {-1.742, -0.832}, {-1.924, -1.04}, {-1.924, -1.3},
                             {-2.496, -1.22},  {-2.548, -0.832}, {-2.496, -0.52}};
constexpr Pair kSideWindow[] = {{-0.338, -0.15}, {0.5, -0.15}, {0.676, -0.2}, {1.014, -0.52}, {-0.39, -0.52},
                                {-0.39, -0.2}};
constexpr Pair kDoorLine[] = {{0, -0.078}, {0, -1.3}};
constexpr Pair kQuarterWindow[] = {{0.676, -0.13}, {1.274, -0.52}, {1.14, -0.54}};

// Section outlines on the plane y = 2.4: (x, z). The front of the body is its right half, then
// the same mirrored in reverse order.
constexpr Pair kFrontRightHalf[] = {{0, 0},          {0.12, 0},       {0.348, -0.015}, {0.444, -0.036},
                                    {0.504, -0.072}, {0.65, -0.408},  {0.9, -0.468},   {0.936, -0.492},
                                    {0.96, -0.768},  {0.936, -1.08},  {0.96, -1.14},   {0.91, -1.236},
                                    {0.852, -1.284}, {0, -1.332}};
constexpr Pair kWindscreen[] = {{0, -0.072},      {0.37, -0.092},   {0.444, -0.156}, {0.504, -0.36},
                                {-0.504, -0.36}, {-0.444, -0.156}, {-0.37, -0.092}};
constexpr Pair kRightTyre[] = {{0.852, -1.284}, {0.852, -1.624}, {0.804, -1.734},
                               {0.612, -1.734}, {0.552, -1.658}, {0.542, -1.308}};
constexpr Pair kBonnetLine[] = {{0.65, -0.408}, {-0.65, -0.408}};
constexpr Pair kShoulderLine[] = {{0.9, -0.468}, {-0.9, -0.468}};
constexpr Pair kBumperLine[] = {{0.936, -1.08}, {-0.936, -1.08}};

// Plan outlines on the plane z = -1.768: (y, x).
constexpr Pair kBody[] = {{2.352, 0},      {2.296, 0.504}, {2.184, 0.784},  {1.764, 0.868}, {-2.688, 0.868},
                          {-2.688, -0.868}, {1.764, -0.868}, {2.184, -0.784}, {2.296, -0.504}};
constexpr Pair kBedPlan[] = {{-0.644, 0.768}, {-2.576, 0.768}, {-2.576, -0.768}, {-0.644, -0.768}};
constexpr Pair kBonnet[] = {{1.4, 0},       {1.4, 0.27},     {1.316, 0.57},   {1.12, 0.784},
                            {0.616, 0.644}, {0.672, 0.42},   {0.672, -0.42},  {0.616, -0.644},
                            {1.12, -0.784}, {1.316, -0.57},  {1.4, -0.27}};
constexpr Pair kRightStrip[] = {{0.952, 0.784}, {-0.588, 0.784}, {-0.588, 0.672}, {0.532, 0.672}};

// A point of the reference frame (x right, y ahead, z up) as a grid point.
CGeoPoint At(double x, double y, double z)
{
  return CGeoPoint(y, x, z);
}

template <size_t N> std::vector<CGeoPoint> Profile(const Pair (&points)[N])
{
  std::vector<CGeoPoint> out;
  for (const Pair& p : points)
    out.push_back(At(kBumperX, p.a, p.b));
  return out;
}

template <size_t N> std::vector<CGeoPoint> Section(const Pair (&points)[N], double sign = 1.0)
{
  std::vector<CGeoPoint> out;
  for (const Pair& p : points)
    out.push_back(At(sign * p.a, kBumperY, p.b));
  return out;
}

template <size_t N> std::vector<CGeoPoint> Plan(const Pair (&points)[N], double sign = 1.0)
{
  std::vector<CGeoPoint> out;
  for (const Pair& p : points)
    out.push_back(At(sign * p.b, p.a, kGroundZ));
  return out;
}

// The body's front: the right half, then the left half from the last point before the centre
// line at the bottom back up to the top, mirrored.
std::vector<CGeoPoint> FrontOfBody()
{
  std::vector<CGeoPoint> out = Section(kFrontRightHalf);
  for (size_t i = std::size(kFrontRightHalf) - 1; i-- > 1;)
    out.push_back(At(-kFrontRightHalf[i].a, kBumperY, kFrontRightHalf[i].b));
  return out;
}

// The window point of a machine-frame vertex: through the body, then the view transformation;
// (elevation, northing) in profile, (easting, northing) in section, each truncated.
POINT ViewPoint(CGeoPoint vertex, CGeo7PTrans& body, CGeo7PTrans& view, bool profile)
{
  geo_nee p{};
  vertex.GetGrid(p);
  body.Transform(p);
  view.Transform(p);
  return POINT{static_cast<LONG>(profile ? p.elev : p.east), static_cast<LONG>(p.north)};
}

void Shape(CDC* dc, const std::vector<CGeoPoint>& outline, CGeo7PTrans& body, CGeo7PTrans& view, bool profile,
           bool polygon)
{
  if (outline.empty())
    return;
  std::vector<POINT> window;
  window.reserve(outline.size());
  for (const CGeoPoint& vertex : outline)
    window.push_back(ViewPoint(vertex, body, view, profile));
  if (polygon)
    dc->Polygon(window.data(), static_cast<int>(window.size()));
  else
    dc->Polyline(window.data(), static_cast<int>(window.size()));
}

// The views' pens in the outline colour of the background: the 1-pixel one selected at
// once; the device context's pen and brush come back when the tools go.
class ViewTools {
public:
  ViewTools(CDC* dc, COLORREF background) : m_dc(dc)
  {
    m_thin.CreatePen(PS_SOLID, 1, _complementarycolor(background));
    m_thick.CreatePen(PS_SOLID, 3, _complementarycolor(background));
    m_oldPen = dc->SelectObject(&m_thin);
    m_oldBrush = dc->GetCurrentBrush();
  }
  ~ViewTools()
  {
    m_dc->SelectObject(m_oldPen);
    m_dc->SelectObject(m_oldBrush);
  }
  ViewTools(const ViewTools&) = delete;
  ViewTools& operator=(const ViewTools&) = delete;

  void SelectThick() { m_dc->SelectObject(&m_thick); }
  // A cross of two strokes of 20 pixels each way with the 3-pixel pen.
  void Cross(POINT c)
  {
    SelectThick();
    m_dc->MoveTo(c.x - kCrossArm, c.y);
    m_dc->LineTo(c.x + kCrossArm, c.y);
    m_dc->MoveTo(c.x, c.y - kCrossArm);
    m_dc->LineTo(c.x, c.y + kCrossArm);
  }

private:
  CDC* m_dc;
  CPen m_thin;
  CPen m_thick;
  CPen* m_oldPen = nullptr;
  CBrush* m_oldBrush = nullptr;
};

} // namespace

void CLightTruck::CreateDrawingPolys()
{
  std::array<std::vector<CGeoPoint>, kOutlineCount> outlines;
  outlines[kPlanBody] = Plan(kBody);
  outlines[kPlanLoadBed] = Plan(kBedPlan);
  outlines[kPlanBonnet] = Plan(kBonnet);
  outlines[kPlanRightStrip] = Plan(kRightStrip);
  outlines[kPlanLeftStrip] = Plan(kRightStrip, -1.0);
  outlines[kProfileCab] = Profile(kCab);
  outlines[kProfileLoadBed] = Profile(kBedSide);
  outlines[kProfileWindow] = Profile(kSideWindow);
  outlines[kProfileDoorLine] = Profile(kDoorLine);
  outlines[kProfileQuarterWindow] = Profile(kQuarterWindow);
  CreateProfileViewCircle(kFrontWheelY, kWheelZ, kWheelRadius, outlines[kProfileFrontWheel], kBumperX);
  CreateProfileViewCircle(kRearWheelY, kWheelZ, kWheelRadius, outlines[kProfileRearWheel], kBumperX);
  outlines[kSectionFront] = FrontOfBody();
  outlines[kSectionWindscreen] = Section(kWindscreen);
  outlines[kSectionRightTyre] = Section(kRightTyre);
  outlines[kSectionLeftTyre] = Section(kRightTyre, -1.0);
  outlines[kSectionBonnetLine] = Section(kBonnetLine);
  outlines[kSectionShoulderLine] = Section(kShoulderLine);
  outlines[kSectionBumperLine] = Section(kBumperLine);

  // Scaled to the body, the reference bumper corner on the truck's bumper point and the ground
  // Above under the antenna.
  const double sx = BodyWidth() / kReferenceWidth;
  const double sy = BodyLength() / kReferenceLength;
  const double sz = BodyHeight() / kReferenceHeight;
  CGeoPoint bumper = m_bumper;
  CGeo7PTrans placing(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, bumper.Easting() - kBumperX * sx,
                      bumper.Northing() - kBumperY * sy, -kGroundZ * sz - bumper.Elevation(), sx, sy, sz);
  for (std::vector<CGeoPoint>& outline : outlines)
    for (CGeoPoint& vertex : outline)
      vertex.GridTransform(placing);

  CSingleLock hold(&m_outlineLock, TRUE);
  m_outlines = std::move(outlines);
}

std::vector<CGeoPoint> CLightTruck::DrawingOutline(int index) const
{
  if (index < 0 || index >= kOutlineCount)
    return {};
  CSingleLock hold(&m_outlineLock, TRUE);
  return m_outlines[static_cast<size_t>(index)];
}

void CLightTruck::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc)
    return;
  const DWORD flags = *RenderFlags();
  CGeo7PTrans body = Body();
  CBrush bodyBrush;
  ViewTools tools(dc, background);
  dc->SelectObject(GetBodyBrush(&bodyBrush));
  std::vector<CGeoPoint> outline = DrawingOutline(kPlanBody);
  DrawPlanViewPolygon(dc, toWindow, view, outline, body);
  outline = DrawingOutline(kPlanLoadBed);
  DrawPlanViewPolygon(dc, toWindow, view, outline, body);
  if (!(flags & 1))
    dc->SelectStockObject(BLACK_BRUSH);
  for (int index : {kPlanBonnet, kPlanRightStrip, kPlanLeftStrip}) {
    outline = DrawingOutline(index);
    DrawPlanViewPolygon(dc, toWindow, view, outline, body);
  }
  if (flags & 2) {
    tools.SelectThick();
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, body);
  }
}

void CLightTruck::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  const DWORD flags = *RenderFlags();
  CGeo7PTrans body = Body();
  // The brushes outlive the tools, which put the context's own back.
  CBrush bodyBrush, wheelBrush;
  ViewTools tools(dc, background);
  dc->SelectObject(GetBodyBrush(&bodyBrush));
  Shape(dc, DrawingOutline(kProfileCab), body, viewTrans, true, true);
  Shape(dc, DrawingOutline(kProfileLoadBed), body, viewTrans, true, true);
  if (!(flags & 1))
    dc->SelectStockObject(BLACK_BRUSH);
  Shape(dc, DrawingOutline(kProfileWindow), body, viewTrans, true, true);
  Shape(dc, DrawingOutline(kProfileQuarterWindow), body, viewTrans, true, true);
  Shape(dc, DrawingOutline(kProfileDoorLine), body, viewTrans, true, false);
  dc->SelectObject(GetPropulsionBrush(&wheelBrush));
  Shape(dc, DrawingOutline(kProfileFrontWheel), body, viewTrans, true, true);
  Shape(dc, DrawingOutline(kProfileRearWheel), body, viewTrans, true, true);

  CGeoPoint reference;
  PrimaryPointOfInterest(reference, true);
  CGeo7PTrans none;
  tools.Cross(ViewPoint(reference, none, viewTrans, true));
}

void CLightTruck::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  const DWORD flags = *RenderFlags();
  CGeo7PTrans body = Body();
  // The brushes outlive the tools, which put the context's own back.
  CBrush bodyBrush, wheelBrush;
  ViewTools tools(dc, background);
  dc->SelectObject(GetBodyBrush(&bodyBrush));
  Shape(dc, DrawingOutline(kSectionFront), body, viewTrans, false, true);
  if (!(flags & 2))
    dc->SelectStockObject(BLACK_BRUSH);
  Shape(dc, DrawingOutline(kSectionWindscreen), body, viewTrans, false, true);
  dc->SelectObject(GetPropulsionBrush(&wheelBrush));
  Shape(dc, DrawingOutline(kSectionLeftTyre), body, viewTrans, false, true);
  Shape(dc, DrawingOutline(kSectionRightTyre), body, viewTrans, false, true);
  for (int index : {kSectionBonnetLine, kSectionShoulderLine, kSectionBumperLine})
    Shape(dc, DrawingOutline(index), body, viewTrans, false, false);

  CGeoPoint reference;
  PrimaryPointOfInterest(reference, true);
  CGeo7PTrans none;
  tools.Cross(ViewPoint(reference, none, viewTrans, false));
  CGeoPoint text = reference;
  DrawSectionViewText(dc, reference, text);
}

bool CLightTruck::CreateAvoidancePolygon(CGeoPolyLine& polygon, double margin)
{
  polygon.Reset();
  for (const CGeoPoint& vertex : DrawingOutline(kPlanBody))
    polygon.Add(vertex);
  polygon.Close(1);
  if (margin > 0.0)
    polygon.InflatePolygon(margin, GEO_UNSET, nullptr, nullptr);
  CGeo7PTrans body;
  {
    CSingleLock pass(&m_machineLock, TRUE);
    body = m_bodyTrans;
  }
  polygon.GridTransform(body);
  return true;
}
