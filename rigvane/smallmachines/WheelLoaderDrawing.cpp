// CWheelLoader: the outlines of its drawing, built from the body's dimensions, the boom and the
// current bucket, and their drawing in the plan, profile and section views. Boom and bucket
// follow the angles of the last pass at every paint; a part whose hub sensor is offline is
// filled red.
#include "rigvane/smallmachines/WheelLoader.h"

#include "dovrel/implement/LoaderBucket.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "zentha/DrawingHelpers.h"

#include <cmath>
#include <numbers>

namespace wheelloader_drawing {

struct Offset2 {
  double a, b; // (north, east) in plan lists, (north, elevation) in profile lists
};

// The wheel radius when half the pivot height gives too small a wheel to see.
constexpr double kSmallestHalfHeight = 0.01;
constexpr double kFallbackRadius = 0.6;
constexpr const wchar_t* kRearRight = L"Rear Right";

// The boom's side outline as parts of the boom length.
constexpr Offset2 kBoomSide[] = {{-0.015, -0.1}, {-0.085, -0.05}, {-0.1, 0.04},    {-0.05, 0.1},
                                 {0.3, 0.15},    {0.4, 0.15},     {0.997, 0.035},  {1.017, 0.015},
                                 {1.014, -0.015}, {0.985, -0.035}, {0.4, 0.0}};

// The bucket's side outline: the floor along the base angle, five rounding steps of the back,
// then the open top.
constexpr double kFloorOfLength = 0.7;
constexpr double kRoundingStepOfLength = 0.08;
constexpr double kTopStepOfLength = 0.5;
constexpr double kDegree = std::numbers::pi / 180.0;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kThinPen = 1;
constexpr int kThickPen = 3;
constexpr DWORD kRenderCrossHair = 0x2;
// The section's control marker: a triangle below its apex at the primary point.
constexpr int kMarkerHalfWidth = 6;
constexpr int kMarkerHeight = 16;

POINT Pixel(geo_nee p, CGeo7PTrans& view)
{
  view.Transform(p);
  return POINT{static_cast<LONG>(p.east), static_cast<LONG>(p.north)};
}

geo_nee Nee(CGeoPoint point)
{
  return geo_nee{point.Northing(), point.Easting(), point.Elevation()};
}

// Each point through `trans`.
std::vector<CGeoPoint> Through(const std::vector<CGeoPoint>& points, CGeo7PTrans& trans)
{
  std::vector<CGeoPoint> out;
  out.reserve(points.size());
  for (CGeoPoint p : points) {
    geo_nee n = Nee(p);
    trans.Transform(n);
    out.emplace_back(n.north, n.east, n.elev);
  }
  return out;
}

CGeo7PTrans Frame(double rotX, double rotY, double east, double north, double elevation)
{
  return CGeo7PTrans(geo_nee{0.0, 0.0, 0.0}, rotX, rotY, 0.0, east, north, elevation, 1.0, 0.0, 0.0);
}

} // namespace wheelloader_drawing

using namespace wheelloader_drawing;

// ---- Outlines ----

double CWheelLoader::WheelRadius()
{
  CSingleLock hold(&m_machineLock, TRUE);
  const double half = m_record.PivotHeight / 2.0;
  return half < kSmallestHalfHeight ? kFallbackRadius : half;
}

std::vector<CGeoPoint> CWheelLoader::DrawingPoly(int list)
{
  CSingleLock hold(&m_machineLock, TRUE);
  return list >= 0 && list < kDrawingListCount ? m_drawingPolys[list] : std::vector<CGeoPoint>();
}

void CWheelLoader::CreateDrawingPolys()
{
  CSingleLock hold(&m_machineLock, TRUE);
  for (auto& list : m_drawingPolys)
    list.clear();
  CGeoPoint pivot = m_points[kBoomPivot];
  const double n0 = pivot.Northing(), e0 = pivot.Easting(), z0 = pivot.Elevation();
  const double bw = m_bodyWidth;
  double bln = m_bodyLength;
  CGeoPoint rearRight;
  if (m_implement && m_implement->GetPOI(kRearRight, rearRight, false))
    bln = std::fabs(n0) + std::fabs(rearRight.Northing());
  const double bl = m_record.BoomLength;
  const double height = m_record.PivotHeight;
  const double r = WheelRadius();
  const double h = 0.75 * bln;
  const XMLWheelLoaderBucket bucket = CurrentBucketOrDefault();

  const auto plan = [&](int list, std::initializer_list<Offset2> offsets, double north, double east) {
    for (const Offset2& o : offsets)
      m_drawingPolys[list].emplace_back(north + o.a, east + o.b, z0);
  };
  plan(kPlanBody,
       {{0, 0}, {0, -0.3 * bw}, {-0.3 * bw, -0.4 * bw}, {-bln, -0.4 * bw}, {-bln, 0.4 * bw}, {-0.3 * bw, 0.4 * bw},
        {0, 0.3 * bw}},
       n0, e0);
  plan(kPlanBoom,
       {{0, 0}, {0, 0.3 * bw}, {bl, 0.3 * bw}, {bl, 0.2 * bw}, {bl / 2, 0.2 * bw}, {bl / 2, -0.2 * bw},
        {bl, -0.2 * bw}, {bl, -0.3 * bw}, {0, -0.3 * bw}},
       n0, e0);
  const double left = e0 - bw / 2, right = e0 + bw / 2;
  const std::initializer_list<Offset2> leftWheel = {
      {2 * r, left}, {0, left}, {0, left + 0.6 * r}, {2 * r, left + 0.6 * r}};
  const std::initializer_list<Offset2> rightWheel = {
      {2 * r, right - 0.6 * r}, {0, right - 0.6 * r}, {0, right}, {2 * r, right}};
  plan(kFrontLeftWheel, leftWheel, n0, 0.0);
  plan(kFrontRightWheel, rightWheel, n0, 0.0);
  plan(kRearLeftWheel, leftWheel, n0 - 0.8 * bln, 0.0);
  plan(kRearRightWheel, rightWheel, n0 - 0.8 * bln, 0.0);

  // Profile body from B0, the front of the body at the ground line of the wheels' centres.
  const double bn = n0 - 1.5 * r, bz = z0 - height + r;
  for (const Offset2& o : {Offset2{0, 0}, Offset2{0.05 * r, 0.23 * h}, Offset2{0.4 * r, 0.45 * h},
                           Offset2{-0.1 * bw, h}, Offset2{-0.45 * bln, h}, Offset2{-0.45 * bln, 0.65 * h},
                           Offset2{-bln, 0.55 * h}, Offset2{-bln, 0.1 * h}, Offset2{-0.6 * bln, 0}})
    m_drawingPolys[kProfileBody].emplace_back(bn + o.a, e0, bz + o.b);
  for (const Offset2& o : kBoomSide)
    m_drawingPolys[kProfileBoom].emplace_back(bl * o.a, 0.0, bl * o.b);

  // The bucket from its cutting edge: each step (s, angle) goes s cos(angle) back and s sin(angle)
  // up.
  const double l = bucket.Length, b = bucket.BaseAngle;
  double bucketNorth = l, bucketUp = 0.0;
  std::vector<CGeoPoint>& side = m_drawingPolys[kProfileBucket];
  side.emplace_back(bucketNorth, 0.0, bucketUp);
  const auto step = [&](double s, double angle) {
    bucketNorth -= s * std::cos(angle);
    bucketUp += s * std::sin(angle);
    side.emplace_back(bucketNorth, 0.0, bucketUp);
  };
  step(kFloorOfLength * l * std::cos(b), -b);
  for (int i = 1; i <= 5; ++i)
    step(kRoundingStepOfLength * l, 15.0 * i * kDegree - b);
  step(kTopStepOfLength * l, 90.0 * kDegree - b);

  const double wheelNorth = n0 - 0.2 * r, wheelUp = z0 - height + r;
  CreateProfileViewCircle(wheelNorth, wheelUp, r, m_drawingPolys[kFrontTyre], 0.0);
  CreateProfileViewCircle(wheelNorth - 0.8 * bln, wheelUp, r, m_drawingPolys[kRearTyre], 0.0);
  CreateProfileViewCircle(wheelNorth, wheelUp, r / 2, m_drawingPolys[kFrontHub], 0.0);
  CreateProfileViewCircle(wheelNorth - 0.8 * bln, wheelUp, r / 2, m_drawingPolys[kRearHub], 0.0);
}

bool CWheelLoader::ShownOffline(vendrak::CAttitudeSensor* sensor)
{
  return !SimulatorActive() && sensor && !sensor->IsOnline();
}

// ---- Views ----

void CWheelLoader::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !toWindow || !m_bucket)
    return;
  std::array<std::vector<CGeoPoint>, kDrawingListCount> polys;
  CGeo7PTrans body, bucketFrame;
  std::vector<CGeoPoint> bucketOutline;
  bool bucketRed = false, boomRed = false, bodyRed = false;
  {
    CSingleLock hold(&m_machineLock, TRUE);
    polys = m_drawingPolys;
    body = m_bodyTrans;
    bucketFrame = m_bucket->Trans();
    // The cutting edge and, behind it, the edge moved back by the bucket's depth seen from above.
    const double back = 0.9 * m_bucket->Length() * std::cos(LoaderBucketAngle(true));
    CGeoPoint l = m_points[kEdgeLeft], r = m_points[kEdgeRight];
    bucketOutline = {l, r, CGeoPoint(r.Northing() - back, r.Easting(), r.Elevation()),
                     CGeoPoint(l.Northing() - back, l.Easting(), l.Elevation())};
    // The sensors are looked up again under this lock when the file is read: read them here.
    bucketRed = ShownOffline(m_bucketInclinometer) || ShownOffline(m_tiltSensor);
    boomRed = ShownOffline(m_boomInclinometer);
    bodyRed = ShownOffline(m_bodyInclinometer);
  }

  const COLORREF outline = _complementarycolor(background);
  CPen thin, thick;
  thin.CreatePen(PS_SOLID, kThinPen, outline);
  thick.CreatePen(PS_SOLID, kThickPen, outline);
  CBrush bodyBrush, propulsionBrush, red;
  CBrush* bodyFill = GetBodyBrush(&bodyBrush);
  CBrush* propulsionFill = GetPropulsionBrush(&propulsionBrush);
  red.CreateSolidBrush(kRed);
  // The pen and brush found selected come back before the tools above go.
  const int saved = dc->SaveDC();

  dc->SelectObject(&thin);
  dc->SelectObject(propulsionFill);
  for (int wheel : {kFrontLeftWheel, kFrontRightWheel, kRearLeftWheel, kRearRightWheel})
    DrawPlanViewPolygon(dc, toWindow, view, polys[wheel], body);

  dc->SelectObject(bucketRed ? &red : bodyFill);
  DrawPlanViewPolygon(dc, toWindow, view, bucketOutline, bucketFrame);

  if (const DWORD* flags = RenderFlags(); flags && (*flags & kRenderCrossHair)) {
    dc->SelectObject(&thick);
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, bucketFrame);
    dc->SelectObject(&thin);
  }

  dc->SelectObject(boomRed ? &red : bodyFill);
  DrawPlanViewPolygon(dc, toWindow, view, polys[kPlanBoom], body);
  dc->SelectObject(bodyRed ? &red : bodyFill);
  DrawPlanViewPolygon(dc, toWindow, view, polys[kPlanBody], body);
  dc->RestoreDC(saved);
}

void CWheelLoader::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_bucket)
    return;
  std::array<std::vector<CGeoPoint>, kDrawingListCount> polys;
  CGeo7PTrans body;
  CGeoPoint tiltPivot;
  bool tilting = false;
  bool bucketRed = false, boomRed = false, bodyRed = false;
  {
    CSingleLock hold(&m_machineLock, TRUE);
    polys = m_drawingPolys;
    body = m_bodyTrans;
    CGeoPoint pivot = m_points[kBoomPivot], tip = m_points[kBoomTip];
    tiltPivot = m_points[kTiltPivot];
    tilting = m_bucket->IsTiltBucket();
    // The boom turned about its pivot by its angle against the body.
    const double a = NormaliseSensorAngle(m_boomAngle - m_mainSlope);
    CGeo7PTrans boomFrame = Frame(-a, 0.0, pivot.Easting(), pivot.Northing(), pivot.Elevation());
    polys[kProfileBoom] = Through(polys[kProfileBoom], boomFrame);
    // The bucket rolled (a tilting bucket), pitched along the line to its edge, and moved to the
    // bucket pivot, beside it by the control offset.
    if (tilting) {
      CGeo7PTrans roll = Frame(0.0, m_bucketRoll, 0.0, 0.0, 0.0);
      polys[kProfileBucket] = Through(polys[kProfileBucket], roll);
    }
    const double c = NormaliseSensorAngle(LoaderBucketAngle(true) - m_mainSlope);
    CGeo7PTrans pitch = Frame(-c, 0.0, 0.0, 0.0, 0.0);
    polys[kProfileBucket] = Through(polys[kProfileBucket], pitch);
    CGeo7PTrans place = Frame(0.0, 0.0, tip.Easting() + m_bucket->ElevControlOffsetFromMidPoint(), tip.Northing(),
                              tip.Elevation());
    polys[kProfileBucket] = Through(polys[kProfileBucket], place);
    bucketRed = ShownOffline(m_bucketInclinometer) || (tilting && ShownOffline(m_tiltSensor));
    boomRed = ShownOffline(m_boomInclinometer);
    bodyRed = ShownOffline(m_bodyInclinometer);
  }

  CPen thin;
  thin.CreatePen(PS_SOLID, kThinPen, _complementarycolor(background));
  CBrush bodyBrush, propulsionBrush, red;
  CBrush* bodyFill = GetBodyBrush(&bodyBrush);
  CBrush* propulsionFill = GetPropulsionBrush(&propulsionBrush);
  red.CreateSolidBrush(kRed);
  const int saved = dc->SaveDC();
  dc->SelectObject(&thin);

  dc->SelectObject(boomRed ? &red : bodyFill);
  DrawProfileViewPolygon(dc, polys[kProfileBoom], body, viewTrans);
  dc->SelectObject(bodyRed ? &red : bodyFill);
  DrawProfileViewPolygon(dc, polys[kProfileBody], body, viewTrans);
  if (tilting) {
    // As the profile polygons are placed: the view's elevation across, its north down.
    geo_nee p = Nee(tiltPivot);
    body.Transform(p);
    viewTrans.Transform(p);
    dc->SetPixel(static_cast<int>(p.elev), static_cast<int>(p.north), kWhite);
  }
  dc->SelectObject(bucketRed ? &red : bodyFill);
  DrawProfileViewPolygon(dc, polys[kProfileBucket], body, viewTrans);
  dc->SelectObject(propulsionFill);
  DrawProfileViewPolygon(dc, polys[kFrontTyre], body, viewTrans);
  DrawProfileViewPolygon(dc, polys[kRearTyre], body, viewTrans);
  dc->SelectObject(bodyFill);
  DrawProfileViewPolygon(dc, polys[kFrontHub], body, viewTrans);
  DrawProfileViewPolygon(dc, polys[kRearHub], body, viewTrans);
  dc->RestoreDC(saved);
}

void CWheelLoader::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_bucket)
    return;
  CGeoPoint leftGrid, rightGrid, left, right, primary;
  CGeo7PTrans frame, body;
  double roll = 0.0, d = 0.0;
  {
    CSingleLock hold(&m_machineLock, TRUE);
    d = m_bucket->Width() / 3.0;
    roll = m_bucketRoll;
    m_bucket->LeftEdge(leftGrid, true, false);
    m_bucket->RightEdge(rightGrid, true, false);
    m_bucket->LeftEdge(left, false, false);
    m_bucket->RightEdge(right, false, false);
    m_bucket->GetPrimaryPOI(primary, false);
    frame = m_bucket->Trans();
    body = m_bodyTrans;
  }
  // A point d above an edge end, across the rolled bucket, carried by the implement's frame.
  const auto above = [&](CGeoPoint end) {
    CGeo7PTrans rolled = Frame(0.0, roll, end.Easting(), end.Northing(), end.Elevation());
    geo_nee p{0.0, 0.0, d};
    rolled.Transform(p);
    frame.Transform(p);
    return Pixel(p, viewTrans);
  };

  CPen thin, redPen;
  thin.CreatePen(PS_SOLID, kThinPen, _complementarycolor(background));
  redPen.CreatePen(PS_SOLID, kThinPen, kRed);
  CBrush bodyBrush, red;
  red.CreateSolidBrush(kRed);
  const int saved = dc->SaveDC();
  dc->SelectObject(&thin);
  dc->SelectObject(GetBodyBrush(&bodyBrush));
  POINT edge[] = {Pixel(Nee(leftGrid), viewTrans), Pixel(Nee(rightGrid), viewTrans), above(right), above(left)};
  dc->Polygon(edge, 4);

  if (BladeControlInUse()) {
    geo_nee apex = Nee(primary);
    body.Transform(apex);
    const POINT a = Pixel(apex, viewTrans);
    dc->SelectObject(&redPen);
    dc->SelectObject(&red);
    POINT marker[] = {a, {a.x - kMarkerHalfWidth, a.y - kMarkerHeight}, {a.x + kMarkerHalfWidth, a.y - kMarkerHeight}};
    dc->Polygon(marker, 3);
  }
  dc->RestoreDC(saved);
}
