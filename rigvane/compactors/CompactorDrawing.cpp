// CCompactor: its outlines, built in plan around the drum's mid edge from the drum's width and
// the body length, and in profile from a side view of a reference machine whose drum and rear
// wheel centres are 3.214 m apart, fitted to the body length; and their drawing in the plan,
// profile and section views, outlined in the complement of the view's background.
#include "rigvane/compactors/Compactor.h"

#include "dovrel/implement/CompactorBlade.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/compactors/DrawingTools.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "zentha/DrawingHelpers.h"

#include <mutex>

namespace compactor_drawing {

constexpr double kPi = 3.141592653589793;
constexpr double kReferenceWheelBase = 3.214;
// The plan body's neck, flare and shoulder and the tyres' length and width, as shares of the
// drum's width; a drum too narrow for a tyre of 1 cm gets 1.2 m tyres.
constexpr double kNeck = 0.225;
constexpr double kFlare = 0.06;
constexpr double kShoulder = 0.18;
constexpr double kTyreLength = 0.2;
constexpr double kTyreWidth = 0.305;
constexpr double kNarrowTyreLength = 1.2;
constexpr double kDrumStripDepth = 0.3;
// The rear tyres behind the front ones, as a share of the body length.
constexpr double kRearTyresBack = 0.7;

constexpr int kOutlinePen = 1;
constexpr int kCrossHairPen = 3;
constexpr int kCrossHairArm = 20;
constexpr DWORD kRenderCrossHair = 0x2;
// The elevation control point's marker in the section view.
constexpr int kMarkerHalfWidth = 6;
constexpr int kMarkerHeight = 16;

struct XZ {
  double x, z;
};

constexpr XZ kDrum[] = {{0.803966, 0.802469},  {0.694161, 1.207887},  {0.405776, 1.496272},
                        {0.000358, 1.606077},  {-0.405061, 1.496272}, {-0.693446, 1.207887},
                        {-0.803251, 0.802469}, {-0.693445, 0.39705},  {-0.405061, 0.108666},
                        {0.000358, -0.001139}, {0.405776, 0.108666},  {0.694161, 0.397051}};
constexpr XZ kRearWheel[] = {{4.017505, 0.802469},  {3.9077, 1.207887},   {3.619315, 1.496272},
                             {3.213897, 1.606077},  {2.808478, 1.496272}, {2.520093, 1.207887},
                             {2.410288, 0.802469},  {2.520094, 0.39705},  {2.808478, 0.108666},
                             {3.213897, -0.001139}, {3.619315, 0.108666}, {3.9077, 0.397051}};
constexpr XZ kRearBody[] = {{2.674987, 3.372904}, {0.495945, 3.320667}, {0.525795, 3.20873},
                            {0.682507, 3.193805}, {0.906381, 1.88041},  {1.77949, 1.716235},
                            {1.772028, 0.641639}, {4.354043, 0.604327}, {5.197302, 1.193862},
                            {2.667524, 2.641582}};
constexpr XZ kFrontFrame[] = {{-1.103204, 1.042667}, {0.870305, 0.631079}, {1.303, 0.620525},
                              {1.545731, 0.726061},  {1.524624, 1.675878}, {0.500932, 1.707539},
                              {0.068237, 2.09802},   {-1.145419, 1.211523}};
constexpr XZ kCabWindow[] = {
    {1.925898, 2.494549}, {1.925898, 3.042527}, {0.817199, 3.049216}, {0.932841, 2.309465}};
constexpr XZ kBlade[] = {{-1.5, 0}, {-1.5, 0.9}, {-1.3, 0.9}, {-1.3, 0}};

template <size_t N> std::vector<CGeoPoint> Side(const XZ (&points)[N], CGeo7PTrans& trans)
{
  std::vector<CGeoPoint> out;
  out.reserve(N);
  for (const XZ& p : points) {
    CGeoPoint point(p.x, 0.0, p.z);
    point.GridTransform(trans);
    out.push_back(point);
  }
  return out;
}

// A plan outline at the drum's elevation: on a slope the body frame's tilt moves a point
// sideways by its height, so an outline at the antenna's height would be drawn off the drum.
std::vector<CGeoPoint> Plan(double elevation, std::initializer_list<std::pair<double, double>> points)
{
  std::vector<CGeoPoint> out;
  out.reserve(points.size());
  for (const auto& [north, east] : points)
    out.emplace_back(north, east, elevation);
  return out;
}

std::vector<CGeoPoint> MovedBack(const std::vector<CGeoPoint>& points, double back)
{
  std::vector<CGeoPoint> out;
  out.reserve(points.size());
  for (CGeoPoint p : points)
    out.emplace_back(p.Northing() - back, p.Easting(), p.Elevation());
  return out;
}

using compactor_drawing_tools::KeepTools;

// A grid point through a view transformation to device coordinates: x from the easting (section
// views) or the elevation (profile views), y from the northing.
POINT ViewPoint(CGeoPoint point, CGeo7PTrans& view, bool profile)
{
  geo_nee p{};
  point.GetGrid(p);
  view.Transform(p);
  return POINT{static_cast<LONG>(profile ? p.elev : p.east), static_cast<LONG>(p.north)};
}

} // namespace compactor_drawing

using namespace compactor_drawing;

void CCompactor::CreateDrawingPolys()
{
  std::array<std::vector<CGeoPoint>, kOutlineCount> outlines;
  const double w = m_implement->Width();
  const double length = m_bodyLength;
  CGeoPoint mid;
  m_implement->MidEdge(mid, false);
  const double mn = mid.Northing(), me = mid.Easting(), mz = mid.Elevation();

  outlines[kPlanDrum] = Plan(mz, {{mn, me},
                                  {mn, me - w / 2.0},
                                  {mn - kDrumStripDepth, me - w / 2.0},
                                  {mn - kDrumStripDepth, me + w / 2.0},
                                  {mn, me + w / 2.0}});
  const double cn = mn - length / 2.0, ce = me;
  const double neck = kNeck * w, flare = kFlare * w, shoulder = kShoulder * w;
  outlines[kPlanBody] = Plan(mz, {{cn, ce},
                                  {cn, ce - neck},
                                  {cn - shoulder, ce - neck - flare},
                                  {cn - length, ce - neck - flare},
                                  {cn - length, ce + neck + flare},
                                  {cn - shoulder, ce + neck + flare},
                                  {cn, ce + neck}});
  const double r = kTyreLength * w < 0.01 ? kNarrowTyreLength : 2.0 * kTyreLength * w;
  const double k = kTyreWidth * w;
  outlines[kPlanLeftTyre] = Plan(
      mz, {{cn + r, ce - w / 2.0}, {cn + r, ce - w / 2.0 + k}, {cn, ce - w / 2.0 + k}, {cn, ce - w / 2.0}});
  outlines[kPlanRightTyre] = Plan(
      mz, {{cn + r, ce + w / 2.0}, {cn + r, ce + w / 2.0 - k}, {cn, ce + w / 2.0 - k}, {cn, ce + w / 2.0}});
  outlines[kPlanRearLeftTyre] = MovedBack(outlines[kPlanLeftTyre], kRearTyresBack * length);
  outlines[kPlanRearRightTyre] = MovedBack(outlines[kPlanRightTyre], kRearTyresBack * length);

  CGeo7PTrans side(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, kPi, 0.0, -m_implement->SensorOffsetAhead(),
                   -m_implement->SensorOffsetAbove(), length / kReferenceWheelBase, 0.0, 0.0);
  outlines[kProfileDrum] = Side(kDrum, side);
  outlines[kProfileRearWheel] = Side(kRearWheel, side);
  outlines[kProfileRearBody] = Side(kRearBody, side);
  outlines[kProfileFrontFrame] = Side(kFrontFrame, side);
  outlines[kProfileCabWindow] = Side(kCabWindow, side);
  outlines[kProfileBlade] = Side(kBlade, side);

  std::lock_guard<std::mutex> hold(m_outlineLock);
  m_outlines = std::move(outlines);
}

std::vector<CGeoPoint> CCompactor::DrawingOutline(int index) const
{
  if (index < 0 || index >= kOutlineCount)
    return {};
  std::lock_guard<std::mutex> hold(m_outlineLock);
  return m_outlines[index];
}

std::array<std::vector<CGeoPoint>, CCompactor::kOutlineCount> CCompactor::Outlines() const
{
  std::lock_guard<std::mutex> hold(m_outlineLock);
  return m_outlines;
}

void CCompactor::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc)
    return;
  CGeo7PTrans body = BodyFrame();
  auto outlines = Outlines();
  KeepTools keep(dc);
  const COLORREF outline = _complementarycolor(background);
  CPen pen;
  pen.CreatePen(PS_SOLID, kOutlinePen, outline);
  CBrush bodyBrush;
  dc->SelectObject(&pen);
  dc->SelectObject(GetBodyBrush(&bodyBrush));
  for (int index :
       {kPlanLeftTyre, kPlanRightTyre, kPlanRearLeftTyre, kPlanRearRightTyre, kPlanDrum, kPlanBody})
    DrawPlanViewPolygon(dc, toWindow, view, outlines[index], body);
  if (*RenderFlags() & kRenderCrossHair) {
    CPen crossHair;
    crossHair.CreatePen(PS_SOLID, kCrossHairPen, outline);
    dc->SelectObject(&crossHair);
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, body);
    dc->SelectObject(&pen);
  }
}

void CCompactor::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  CGeo7PTrans body = BodyFrame();
  auto outlines = Outlines();
  KeepTools keep(dc);
  const COLORREF outline = _complementarycolor(background);
  CPen pen;
  pen.CreatePen(PS_SOLID, kOutlinePen, outline);
  CBrush bodyBrush, propulsionBrush;
  dc->SelectObject(&pen);
  dc->SelectObject(GetBodyBrush(&bodyBrush));
  for (int index : {kProfileRearBody, kProfileFrontFrame, kProfileBlade})
    DrawProfileViewPolygon(dc, outlines[index], body, viewTrans);
  dc->SelectObject(GetPropulsionBrush(&propulsionBrush));
  for (int index : {kProfileCabWindow, kProfileDrum, kProfileRearWheel})
    DrawProfileViewPolygon(dc, outlines[index], body, viewTrans);

  if (*RenderFlags() & kRenderCrossHair) {
    CPen crossHair;
    crossHair.CreatePen(PS_SOLID, kCrossHairPen, outline);
    dc->SelectObject(&crossHair);
    CGeoPoint point(0.0, 0.0, 0.0);
    PrimaryPointOfInterest(point, false);
    point.GridTransform(body);
    const POINT at = ViewPoint(point, viewTrans, true);
    dc->MoveTo(at.x - kCrossHairArm, at.y);
    dc->LineTo(at.x + kCrossHairArm, at.y);
    dc->MoveTo(at.x, at.y - kCrossHairArm);
    dc->LineTo(at.x, at.y + kCrossHairArm);
    dc->SelectObject(&pen);
  }
}

void CCompactor::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  CGeo7PTrans drum;
  {
    CSingleLock pass(&m_machineLock, TRUE);
    drum = m_implement->Trans();
  }
  const double w = m_implement->Width();
  // The drum seen along the machine: W wide, a quarter of that high.
  CGeoPoint lowerLeft, lowerRight, left, right;
  m_implement->LeftEdge(lowerLeft, true, false);
  m_implement->RightEdge(lowerRight, true, false);
  m_implement->RightEdge(right, false, false);
  m_implement->LeftEdge(left, false, false);
  const auto raised = [&](CGeoPoint edge) {
    CGeoPoint up(edge.Northing(), edge.Easting(), edge.Elevation() + w / 4.0);
    up.GridTransform(drum);
    return ViewPoint(up, viewTrans, false);
  };
  {
    KeepTools keep(dc);
    CPen pen;
    pen.CreatePen(PS_SOLID, kOutlinePen, _complementarycolor(background));
    CBrush bodyBrush;
    dc->SelectObject(&pen);
    dc->SelectObject(GetBodyBrush(&bodyBrush));
    POINT corners[] = {ViewPoint(lowerLeft, viewTrans, false), ViewPoint(lowerRight, viewTrans, false),
                       raised(right), raised(left)};
    dc->Polygon(corners, 4);

    if (BladeControlInUse()) {
      CGeoPoint mid;
      m_implement->MidEdge(mid, false);
      CGeoPoint control(mid.Northing(), mid.Easting() + m_implement->ElevControlOffsetFromMidPoint(),
                        mid.Elevation());
      control.GridTransform(drum);
      const POINT at = ViewPoint(control, viewTrans, false);
      CPen red;
      red.CreatePen(PS_SOLID, kOutlinePen, RGB(255, 0, 0));
      CBrush redBrush;
      redBrush.CreateSolidBrush(RGB(255, 0, 0));
      dc->SelectObject(&red);
      dc->SelectObject(&redBrush);
      POINT marker[] = {at,
                        {at.x - kMarkerHalfWidth, at.y - kMarkerHeight},
                        {at.x + kMarkerHalfWidth, at.y - kMarkerHeight}};
      dc->Polygon(marker, 3);
    }
  }
  DrawSectionViewText(dc, lowerLeft, lowerRight);
}
