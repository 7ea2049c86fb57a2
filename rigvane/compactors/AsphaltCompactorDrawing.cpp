// CAsphaltCompactor: the outlines of its drawing, fixed shapes of a roller with a 2.1154 m drum
// and a 3.4058 m body, fitted to the machine's first drum and body length, and their drawing in
// the plan, profile and section views: the drums in the propulsion colour, frame and body in the
// body colour, outlined in the complement of the view's background.
#include "rigvane/compactors/AsphaltCompactor.h"

#include "dovrel/implement/CompactorDrum.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "zentha/DrawingHelpers.h"

#include <array>
#include <mutex>

namespace {

constexpr double kPi = 3.141592653589793;
// The reference roller the outlines are drawn for.
constexpr double kReferenceDrumWidth = 2.1154;
constexpr double kReferenceBodyLength = 3.4058;
// The second drum's centre behind the first in the profile outlines.
constexpr double kSecondDrumOffset = 3.405846;
constexpr double kFrameHeight = 0.053233;

// Pens: outlines one pixel wide, cross-hairs three; the profile's cross-hair arms reach 20
// device units either side of the point of interest.
constexpr int kOutlinePen = 1;
constexpr int kCrossHairPen = 3;
constexpr int kCrossHairArm = 20;
// Render flags: bit 0 draws the machine transparent (no fill), bit 1 adds the plan cross-hair.
constexpr DWORD kRenderTransparent = 0x1;
constexpr DWORD kRenderCrossHair = 0x2;

struct XY {
  double x, y;
};
struct XZ {
  double x, z;
};

constexpr XY kPlanFirstDrum[] = {
    {0.521533, -1.057751}, {-0.521533, -1.057728}, {-0.521533, 1.057751}, {0.521469, 1.057564}};
constexpr XY kPlanSecondDrum[] = {
    {3.835738, -1.069047}, {2.792673, -1.069023}, {2.792673, 1.046456}, {3.835675, 1.046268}};
constexpr XY kPlanFrame[] = {{1.018691, -0.80591},  {0.058797, -0.80588}, {-0.187163, -0.537578},
                             {-0.186526, 0.521634}, {0.081472, 0.773767}, {1.056482, 0.773778},
                             {1.494847, 0.433948},  {1.494854, 0.155533}, {1.586006, 0.153665},
                             {1.586013, -0.145934}, {1.494863, -0.14778}, {1.49487, -0.42828}};

// A 16-gon around the drum's axle, from the point of smallest x over the top.
constexpr XZ kProfileDrum[] = {{-0.668139, 0.668139},
                               {-0.615586, 0.928069},
                               {-0.47232, 1.14046},
                               {-0.259929, 1.283726},
                               {0, 1.336278},
                               {0.259929, 1.283726},
                               {0.47232, 1.14046},
                               {0.615586, 0.928069},
                               {0.668139, 0.668139},
                               {0.615586, 0.40821},
                               {0.47232, 0.195819},
                               {0.259929, 0.052553},
                               {0, 1e-6},
                               {-0.259929, 0.052553},
                               {-0.47232, 0.195819},
                               {-0.615586, 0.40821}};

// The body over the first drum with the operator's canopy: the frame's lower edge forward, the
// rear over the drum, the canopy posts and roof, and the front of the deck.
constexpr XZ kProfileFrontBody[] = {{1.535876, 0.566224}, {1.411134, 0.566224},  {1.397274, 0.506163},
                                    {0.311551, 0.506163}, {-1.148398, 0.483063}, {-1.176119, 0.6},
                                    {-1.176119, 0.9},     {-1.1, 1.05},          {-0.95, 1.15},
                                    {-0.8, 1.2},          {-0.55, 1.25},         {-0.3, 1.3},
                                    {-0.1, 1.35},         {-0.05, 1.5},          {-0.05, 2.0},
                                    {-0.05, 2.6},         {-0.04, 2.9},          {-0.002615, 2.996393},
                                    {0.4, 2.996393},      {0.8, 2.996393},       {1.2, 2.996393},
                                    {1.69758, 2.996393},  {1.69758, 2.95},       {1.6, 2.9},
                                    {1.5, 2.85},          {1.45, 2.6},           {1.45, 2.2},
                                    {1.45, 1.8},          {1.45, 1.6},           {1.5, 1.5},
                                    {1.6, 1.45},          {1.69, 1.4},           {1.69, 1.2},
                                    {1.69, 1.0},          {1.65, 0.9},           {1.62, 0.8},
                                    {1.6, 0.7},           {1.58, 0.62},          {1.56, 0.6},
                                    {1.55, 0.58}};

// The engine hood over the second drum.
constexpr XZ kProfileRearBody[] = {
    {3.753521, 1.305439}, {3.818203, 1.416322}, {4.20629, 1.310059}, {4.501976, 1.083675}, {4.575898, 0.95},
    {4.575898, 0.8},      {4.5, 0.7},           {4.35, 0.6},         {4.2, 0.55},          {4.0, 0.52},
    {3.8, 0.5},           {3.6, 0.496923},      {3.0, 0.496923},     {2.5, 0.496923},      {2.0, 0.5},
    {1.7, 0.55},          {1.549736, 0.7},      {1.549736, 1.0},     {1.6, 1.3},           {2.2, 1.564165},
    {3.0, 1.564165}};

template <size_t N>
std::vector<CGeoPoint> Plan(const XY (&points)[N], double z, double dx, CGeo7PTrans& trans)
{
  std::vector<CGeoPoint> out;
  out.reserve(N);
  for (const XY& p : points) {
    CGeoPoint point(p.x + dx, p.y, z);
    point.GridTransform(trans);
    out.push_back(point);
  }
  return out;
}

template <size_t N> std::vector<CGeoPoint> Profile(const XZ (&points)[N], double dx, CGeo7PTrans& trans)
{
  std::vector<CGeoPoint> out;
  out.reserve(N);
  for (const XZ& p : points) {
    CGeoPoint point(p.x + dx, 0.0, p.z);
    point.GridTransform(trans);
    out.push_back(point);
  }
  return out;
}

// The pen and brush a drawing starts from, put back when it ends.
class RestoreTools {
public:
  explicit RestoreTools(CDC* dc) : m_dc(dc), m_pen(dc->GetCurrentPen()), m_brush(dc->GetCurrentBrush()) {}
  ~RestoreTools()
  {
    m_dc->SelectObject(m_pen);
    m_dc->SelectObject(m_brush);
  }
  RestoreTools(const RestoreTools&) = delete;
  RestoreTools& operator=(const RestoreTools&) = delete;

private:
  CDC* m_dc;
  CPen* m_pen;
  CBrush* m_brush;
};

CGeoPoint Raised(const CGeoPoint& point, double up)
{
  CGeoPoint p = point;
  return CGeoPoint(p.Northing(), p.Easting(), p.Elevation() + up);
}

// A grid point through a view transformation to truncated device coordinates: x from the
// easting (section views) or the elevation (profile views), y from the northing.
POINT ViewPoint(geo_nee p, CGeo7PTrans& view, bool profile)
{
  view.Transform(p);
  return POINT{static_cast<LONG>(profile ? p.elev : p.east), static_cast<LONG>(p.north)};
}

} // namespace

void CAsphaltCompactor::CreateDrawingPolys()
{
  std::array<std::vector<CGeoPoint>, kOutlineCount> outlines;
  if (m_firstDrum) {
    const geo_nee origin{0.0, 0.0, 0.0};
    CGeo7PTrans trans(origin, 0.0, 0.0, kPi, -m_firstDrum->SensorOffsetRight() - m_firstDrum->Width() / 2.0,
                      -m_firstDrum->SensorOffsetAhead(), 0.0, m_firstDrum->Width() / kReferenceDrumWidth, 0.0,
                      0.0);
    outlines[kPlanFirstDrumOutline] = Plan(kPlanFirstDrum, 0.0, 0.0, trans);
    outlines[kPlanSecondDrumOutline] = Plan(kPlanSecondDrum, 0.0, 0.0, trans);
    outlines[kPlanFrameOutline] = Plan(kPlanFrame, kFrameHeight, 0.0, trans);

    trans.Set(origin, 0.0, 0.0, kPi, 0.0, -m_firstDrum->SensorOffsetAhead(),
              -m_firstDrum->SensorOffsetAbove(), BodyLength() / kReferenceBodyLength, 0.0, 0.0);
    outlines[kProfileFirstDrumOutline] = Profile(kProfileDrum, 0.0, trans);
    outlines[kProfileSecondDrumOutline] = Profile(kProfileDrum, kSecondDrumOffset, trans);
    outlines[kProfileFrontBodyOutline] = Profile(kProfileFrontBody, 0.0, trans);
    outlines[kProfileRearBodyOutline] = Profile(kProfileRearBody, 0.0, trans);
  }
  std::lock_guard<std::mutex> hold(m_outlineLock);
  m_outlines = std::move(outlines);
}

std::vector<CGeoPoint> CAsphaltCompactor::DrawingOutline(int index)
{
  if (index < 0 || index >= kOutlineCount)
    return {};
  std::lock_guard<std::mutex> hold(m_outlineLock);
  return m_outlines[index];
}

std::array<std::vector<CGeoPoint>, CAsphaltCompactor::kOutlineCount> CAsphaltCompactor::Outlines()
{
  std::lock_guard<std::mutex> hold(m_outlineLock);
  return m_outlines;
}

void CAsphaltCompactor::DrawingFrames(CGeo7PTrans& body, CGeo7PTrans& drum)
{
  // The position pass moves both frames under the machine lock.
  CSingleLock pass(&m_machineLock, TRUE);
  body = m_bodyTrans;
  drum = m_firstDrum ? m_firstDrum->Trans() : m_bodyTrans;
}

void CAsphaltCompactor::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !m_firstDrum)
    return;
  CGeo7PTrans body, drum;
  DrawingFrames(body, drum);
  std::array<std::vector<CGeoPoint>, kOutlineCount> outlines = Outlines();
  RestoreTools restore(dc);
  const COLORREF outline = _complementarycolor(background);
  CPen pen;
  pen.CreatePen(PS_SOLID, kOutlinePen, outline);
  CBrush bodyBrush, propulsionBrush;
  dc->SelectObject(&pen);
  dc->SelectObject(GetPropulsionBrush(&propulsionBrush));
  DrawPlanViewPolygon(dc, toWindow, view, outlines[kPlanFirstDrumOutline], body);
  DrawPlanViewPolygon(dc, toWindow, view, outlines[kPlanSecondDrumOutline], body);
  dc->SelectObject(GetBodyBrush(&bodyBrush));
  DrawPlanViewPolygon(dc, toWindow, view, outlines[kPlanFrameOutline], body);

  if (*RenderFlags() & kRenderCrossHair) {
    CPen crossHair;
    crossHair.CreatePen(PS_SOLID, kCrossHairPen, outline);
    dc->SelectObject(&crossHair);
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, body);
    dc->SelectObject(&pen);
  }
}

void CAsphaltCompactor::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_firstDrum)
    return;
  CGeo7PTrans body, drum;
  DrawingFrames(body, drum);
  std::array<std::vector<CGeoPoint>, kOutlineCount> outlines = Outlines();
  RestoreTools restore(dc);
  const COLORREF outline = _complementarycolor(background);
  CPen pen, crossHair;
  pen.CreatePen(PS_SOLID, kOutlinePen, outline);
  crossHair.CreatePen(PS_SOLID, kCrossHairPen, outline);
  CBrush bodyBrush, propulsionBrush;
  dc->SelectObject(&pen);
  dc->SelectObject(GetPropulsionBrush(&propulsionBrush));
  DrawProfileViewPolygon(dc, outlines[kProfileFirstDrumOutline], body, viewTrans);
  DrawProfileViewPolygon(dc, outlines[kProfileSecondDrumOutline], body, viewTrans);
  dc->SelectObject(GetBodyBrush(&bodyBrush));
  DrawProfileViewPolygon(dc, outlines[kProfileFrontBodyOutline], body, viewTrans);
  DrawProfileViewPolygon(dc, outlines[kProfileRearBodyOutline], body, viewTrans);

  if (!(*RenderFlags() & kRenderTransparent))
    dc->SelectStockObject(BLACK_BRUSH);
  dc->SelectObject(&crossHair);
  CGeoPoint point(0.0, 0.0, 0.0);
  PrimaryPointOfInterest(point, false);
  geo_nee p{};
  point.GetGrid(p);
  body.Transform(p);
  const POINT at = ViewPoint(p, viewTrans, true);
  dc->MoveTo(at.x - kCrossHairArm, at.y);
  dc->LineTo(at.x + kCrossHairArm, at.y);
  dc->MoveTo(at.x, at.y - kCrossHairArm);
  dc->LineTo(at.x, at.y + kCrossHairArm);
}

void CAsphaltCompactor::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_firstDrum)
    return;
  CGeo7PTrans body, drum;
  DrawingFrames(body, drum);
  const double half = m_firstDrum->Width() / 2.0;
  // The first drum seen along the machine: its edge on the ground in grid, and the same edge in
  // the drum's frame raised by half the drum's width, taken to grid by the drum's frame.
  CGeoPoint lowerLeft, lowerRight, left, right;
  m_firstDrum->LeftEdge(lowerLeft, true, false);
  m_firstDrum->RightEdge(lowerRight, true, false);
  m_firstDrum->RightEdge(right, false, false);
  const bool localisationMissing =
      m_primarySensor && m_primarySensor->IsLocalizationRequiredAndNotAvailable();
  m_firstDrum->LeftEdge(left, false, localisationMissing);
  const auto raised = [&](const CGeoPoint& edge) {
    geo_nee p{};
    Raised(edge, half).GetGrid(p);
    drum.Transform(p);
    return ViewPoint(p, viewTrans, false);
  };
  const auto ground = [&](CGeoPoint edge) {
    geo_nee p{};
    edge.GetGrid(p);
    return ViewPoint(p, viewTrans, false);
  };
  {
    RestoreTools restore(dc);
    CPen pen;
    pen.CreatePen(PS_SOLID, kOutlinePen, _complementarycolor(background));
    CBrush propulsionBrush;
    dc->SelectObject(&pen);
    dc->SelectObject(GetPropulsionBrush(&propulsionBrush));
    POINT corners[] = {ground(lowerLeft), ground(lowerRight), raised(right), raised(left)};
    dc->Polygon(corners, 4);
  }
  DrawSectionViewText(dc, lowerLeft, lowerRight);
}
