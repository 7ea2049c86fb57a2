// The grader in the plan, profile and section views, and its avoidance outline. The body parts
// are fixed sizes about the blade's middle edge m in machine coordinates (north ahead, east to the
// right, elevation up), drawn through the body frame; the blade is drawn from its edge points
// through its own frame.
#include "rigvane/graders/MotorGrader.h"

#include "dovrel/implement/GraderBlade.h"
#include "dovrel/implement/RotationSensor.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "tessam/GeoPolyLine.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace motor_grader_drawing {
namespace {

// The render flag that asks for the cross hairs at the primary point of interest.
constexpr DWORD kRenderCrossHair = 0x2;
constexpr int kCrossHairPenWidth = 3;
constexpr int kOutlinePenWidth = 1;
// The blade's depth in the plan view and its height (a fraction of its width) in the side views.
constexpr double kBladeDepth = 0.07;
// A blade 4 m wide is drawn 0.5 m high.
constexpr double kBladeHeightFraction = 1.0 / 8.0;
// The wheels: centres ahead of the middle edge, half-length, inner and outer easting of the right
// ones (the left ones mirrored), and the profile circles' height, radii and greatest right offset.
constexpr std::array<double, 3> kWheelAheads = {2.5, -2.5, -4.0};
// A wheel centred 2.5 ahead therefore covers 1.875 to 3.125 in the plan view.
constexpr double kWheelHalfLength = 0.625;
constexpr double kWheelInner = 0.85;
constexpr double kWheelOuter = 1.2;
// Equal to the wheel radius, so the circle's lowest point comes out at height 0; change the two
// together.
constexpr double kWheelCentreHeight = 0.7;
constexpr double kWheelRadius = 0.7;
constexpr double kHubRadius = 0.3;
constexpr double kCircleRightOffset = 0.5;
// The section view's masts and sensor heads (half-widths and head depth).
constexpr double kMastHalfWidth = 0.04;
constexpr double kHeadHalfWidth = 0.07;
constexpr double kHeadDepth = 0.03;
// The blade-control mark: a red triangle 12 pixels wide and 16 high.
constexpr COLORREF kControlMark = 255;
constexpr int kMarkHalfWidth = 6;
constexpr int kMarkHeight = 16;
// The avoidance outline behind and ahead of the middle edge, in blade widths.
constexpr double kAvoidanceRear = 1.25;
constexpr double kAvoidanceFront = 0.75;

CGeoPoint At(double north, double east, double elevation) { return CGeoPoint(north, east, elevation); }

// The pen and brushes of one drawing, selected while it draws and put back after.
class DrawingTools {
public:
  // The outline is the background's complementary colour, so it shows on light and dark views. The
  // brush stays the DC's own until the first Select.
  DrawingTools(CDC* dc, COLORREF background) : m_dc(dc), m_outline(_complementarycolor(background))
  {
    m_pen.CreatePen(PS_SOLID, kOutlinePenWidth, m_outline);
    m_oldPen = m_dc->SelectObject(&m_pen);
  }
  // The body runs before m_pen is destroyed, so the pen is already out of the DC when its GDI
  // object is deleted.
  ~DrawingTools()
  {
    m_dc->SelectObject(m_oldPen);
    if (m_oldBrush)
      m_dc->SelectObject(m_oldBrush);
  }
  // A copy would put the old pen and brush back a second time.
  DrawingTools(const DrawingTools&) = delete;
  DrawingTools& operator=(const DrawingTools&) = delete;

  void Select(CBrush* brush)
  {
    if (!brush)
      return;
    CBrush* previous = m_dc->SelectObject(brush);
    // Only the first brush replaced is the DC's own. Later calls replace brushes of this drawing,
    // which must not be remembered as the one to restore.
    if (!m_oldBrush)
      m_oldBrush = previous;
  }
  // The pen replaced here is not recorded. The caller has to call OutlinePen before its own pen
  // goes out of scope.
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

// A point through the given frames in order (null frames are skipped).
geo_nee Mapped(const CGeoPoint& point, std::initializer_list<CGeo7PTrans*> frames)
{
  // The frames are applied one after another to the same coordinates, so their order matters:
  // {&blade, &viewTrans} goes from the blade to the world and then to the view.
  geo_nee p{};
  CGeoPoint copy = point;
  copy.GetGrid(p);
  for (CGeo7PTrans* frame : frames)
    if (frame)
      frame->Transform(p);
  return p;
}

// After the view transform the elevation holds the window x and the northing the window y. The
// cast drops the fraction: 12.9 becomes 12.
POINT ProfilePixel(const geo_nee& p) { return POINT{static_cast<LONG>(p.elev), static_cast<LONG>(p.north)}; }
// The section view takes its window x from the easting instead.
POINT SectionPixel(const geo_nee& p) { return POINT{static_cast<LONG>(p.east), static_cast<LONG>(p.north)}; }

// The body parts about m in machine coordinates, the elevation of m.
std::vector<CGeoPoint> Box(CGeoPoint m, double n0, double e0, double n1, double e1)
{
  const double N = m.Northing(), E = m.Easting(), Z = m.Elevation();
  // The corners run round the outline, so the polygon does not cross itself whichever of n0 and n1
  // is greater.
  return {At(N + n0, E + e0, Z), At(N + n1, E + e0, Z), At(N + n1, E + e1, Z), At(N + n0, E + e1, Z)};
}

} // namespace
} // namespace motor_grader_drawing

using namespace motor_grader_drawing;

// Both frames are copied under a single lock, so they belong to the same position pass, and the
// slow drawing goes on without holding up the event thread.
void CMotorGrader::DrawingFrames(CGeo7PTrans& body, CGeo7PTrans& blade)
{
  // The position pass moves both frames under the machine lock.
  CSingleLock pass(&m_machineLock, TRUE);
  body = m_bodyTrans;
  // Without a blade the body frame stands in, so the caller gets a usable frame either way.
  blade = m_blade ? m_blade->Trans() : m_bodyTrans;
}

std::vector<CGeoPoint> CMotorGrader::WheelCircle(int index)
{
  // An index outside 0 to 5 gives an empty outline.
  if (index < 0 || index >= kWheelCircleCount)
    return {};
  std::lock_guard<std::mutex> hold(m_drawingLock);
  return m_wheelCircles[index];
}

// Builds the circles in a local array and takes the lock only to move them in, so a view sees
// either the old set or the new one. Without a blade the old set stays.
void CMotorGrader::CreateDrawingPolys()
{
  if (!m_blade)
    return;
  // The third of the width counts only below 1.5 m: a 1.2 m blade gives 0.4, a 3.658 m blade 0.5.
  const double right = std::min(kCircleRightOffset, m_blade->Width() / 3.0);
  std::array<std::vector<CGeoPoint>, kWheelCircleCount> circles;
  for (std::size_t i = 0; i < kWheelAheads.size(); ++i) {
    CreateProfileViewCircle(kWheelAheads[i], kWheelCentreHeight, kWheelRadius, circles[i], right);
    // Each hub lies three places after its wheel, the layout that DrawProfileToDC and WheelCircle
    // rely on.
    CreateProfileViewCircle(kWheelAheads[i], kWheelCentreHeight, kHubRadius, circles[i + 3], right);
  }
  std::lock_guard<std::mutex> hold(m_drawingLock);
  m_wheelCircles = std::move(circles);
}

// Paints from back to front: blade, cross hairs, wheels, then the body parts, where a later
// polygon covers an earlier one. The blade goes through its own frame and so shows its rotation;
// the rest follows the body.
void CMotorGrader::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !m_blade)
    return;
  CGeo7PTrans body, blade;
  DrawingFrames(body, blade);

  DrawingTools tools(dc, background);
  CBrush bodyBrush, propulsionBrush;
  tools.Select(GetBodyBrush(&bodyBrush));

  CGeoPoint left, right;
  // Edges asked for with false are in the blade's own coordinates and still need the blade frame;
  // those asked for with true are world points.
  m_blade->LeftEdge(left, false, false);
  m_blade->RightEdge(right, false, false);
  std::vector<CGeoPoint> strip = {left, right, At(right.Northing() - kBladeDepth, right.Easting(), right.Elevation()),
                                  At(left.Northing() - kBladeDepth, left.Easting(), left.Elevation())};
  DrawPlanViewPolygon(dc, toWindow, view, strip, blade);

  if (*RenderFlags() & kRenderCrossHair) {
    CPen crossHair;
    crossHair.CreatePen(PS_SOLID, kCrossHairPenWidth, tools.Outline());
    tools.SelectPen(crossHair);
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, blade);
    // The outline pen goes back before crossHair leaves its scope, since GDI does not delete a pen
    // that is still selected.
    tools.OutlinePen();
  }

  tools.Select(GetPropulsionBrush(&propulsionBrush));
  CGeoPoint m;
  m_blade->MidEdge(m, true);
  // The world position of the middle edge is taken back through the body frame. The wheels and
  // body parts are laid out from it in machine coordinates, untouched by the blade's rotation.
  m.GridUntransform(body);
  for (double ahead : {-2.5, -4.0, 2.5}) {
    for (int side : {1, -1}) {
      const double inner = side * kWheelInner, outer = side * kWheelOuter;
      // On the left side the signs swap the order: inner is -0.85 and outer -1.2, so min and max
      // keep the smaller easting first.
      std::vector<CGeoPoint> wheel = Box(m, ahead + kWheelHalfLength, std::min(inner, outer), ahead - kWheelHalfLength,
                                         std::max(inner, outer));
      DrawPlanViewPolygon(dc, toWindow, view, wheel, body);
    }
  }

  tools.Select(&bodyBrush);
  std::vector<CGeoPoint> rear = Box(m, -2.25, -0.5, -4.75, 0.5);
  std::vector<CGeoPoint> cab = Box(m, -1.0, -0.825, -2.75, 0.825);
  std::vector<CGeoPoint> frame = {At(m.Northing() - 1, m.Easting() - 0.175, m.Elevation()),
                                  At(m.Northing() - 1, m.Easting() + 0.175, m.Elevation()),
                                  At(m.Northing() + 3.2, m.Easting() + 0.175, m.Elevation()),
                                  At(m.Northing() + 3.2, m.Easting() - 0.175, m.Elevation())};
  DrawPlanViewPolygon(dc, toWindow, view, rear, body);
  // The cab reaches back to 2.75 and the rear body starts at 2.25, so the cab must come second to
  // lie on top of the overlap.
  DrawPlanViewPolygon(dc, toWindow, view, cab, body);
  DrawPlanViewPolygon(dc, toWindow, view, frame, body);
}

// Draws the side view: the blade as a quad, the body as fixed silhouettes, then the stored wheel
// circles. Frames and circles are copied first, each under its own lock, so neither lock is held
// during the GDI calls.
void CMotorGrader::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_blade)
    return;
  CGeo7PTrans body, blade;
  DrawingFrames(body, blade);
  const double raise = m_blade->Width() * kBladeHeightFraction;
  const bool unlocalised = m_primarySensor->IsLocalizationRequiredAndNotAvailable();

  DrawingTools tools(dc, background);
  CBrush bodyBrush, propulsionBrush;
  tools.Select(GetBodyBrush(&bodyBrush));

  CGeoPoint left, rightWorld, right;
  m_blade->LeftEdge(left, false, unlocalised);
  m_blade->RightEdge(rightWorld, true, false);
  m_blade->RightEdge(right, false, false);
  // The lower right corner is already a world point and needs only the view transform. The upper
  // corners are raised in blade coordinates before mapping, so the blade's top tilts with its
  // edge.
  std::array<POINT, 4> quad = {
      ProfilePixel(Mapped(left, {&blade, &viewTrans})), ProfilePixel(Mapped(rightWorld, {&viewTrans})),
      ProfilePixel(Mapped(At(right.Northing(), right.Easting(), right.Elevation() + raise), {&blade, &viewTrans})),
      ProfilePixel(Mapped(At(left.Northing(), left.Easting(), left.Elevation() + raise), {&blade, &viewTrans}))};
  dc->Polygon(quad.data(), static_cast<int>(quad.size()));

  CGeoPoint m;
  m_blade->MidEdge(m, true);
  m.GridUntransform(body);
  const double N = m.Northing(), E = m.Easting(), Z = m.Elevation();
  // Each pair is a distance ahead of and above m. The easting stays that of m, so a silhouette is
  // flat and lies in the plane through the blade's middle.
  const auto draw = [&](std::initializer_list<std::pair<double, double>> outline) {
    std::vector<POINT> window;
    for (const auto& [ahead, up] : outline)
      window.push_back(ProfilePixel(Mapped(At(N + ahead, E, Z + up), {&body, &viewTrans})));
    dc->Polygon(window.data(), static_cast<int>(window.size()));
  };
  draw({{-1, 2}, {1.7, 2}, {2.7, 1.7}, {2.7, 1.4}, {2.4, 1.4}, {2.4, 1.5}, {1.65, 1.7}, {-1, 1.7}});
  draw({{-2.3, 2.1}, {-4.7, 2.1}, {-4.7, 0.7}, {-2.3, 0.7}});
  // The cab widens upwards, from 1.6 long at 1 above the edge to 2.0 at 3 above.
  draw({{-1.1, 1}, {-0.9, 3}, {-2.9, 3}, {-2.7, 1}});

  std::array<std::vector<CGeoPoint>, kWheelCircleCount> circles;
  {
    std::lock_guard<std::mutex> hold(m_drawingLock);
    // One copy serves both loops below, so a rebuild during the drawing cannot mix wheels of one
    // set with hubs of another.
    circles = m_wheelCircles;
  }
  tools.Select(GetPropulsionBrush(&propulsionBrush));
  for (int i = 0; i < 3; ++i)
    DrawProfileViewPolygon(dc, circles[i], body, viewTrans);
  // The hubs are drawn after the wheels and in the body colour; in the other order the wheels
  // would cover them.
  tools.Select(&bodyBrush);
  for (int i = 3; i < kWheelCircleCount; ++i)
    DrawProfileViewPolygon(dc, circles[i], body, viewTrans);
}

// Draws the view along the machine: the blade, the sensor masts and heads, the blade-control mark
// and finally the edge labels. The blade's edge pixels are kept from the first step to place the
// labels in the last.
void CMotorGrader::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_blade)
    return;
  CGeo7PTrans body, blade;
  DrawingFrames(body, blade);
  const double raise = m_blade->Width() * kBladeHeightFraction;
  const bool unlocalised = m_primarySensor->IsLocalizationRequiredAndNotAvailable();
  CGeo7PTrans level;
  // Carries the section view's main slope with its sign reversed and a scale of 1. It is applied
  // last, to points that viewTrans has already mapped.
  level.Set(m_origin, -SectionViewMainSlope(), 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);

  std::vector<POINT> window;
  const auto pixel = [&](const CGeoPoint& point, bool implement) {
    // Pass false for a point that is already in world coordinates; the blade frame is then
    // skipped, as for rightWorld.
    return SectionPixel(Mapped(point, {implement ? &blade : nullptr, &viewTrans, &level}));
  };
  const auto draw = [&](std::initializer_list<CGeoPoint> points) {
    window.clear();
    for (const CGeoPoint& point : points)
      window.push_back(pixel(point, true));
    dc->Polygon(window.data(), static_cast<int>(window.size()));
  };

  // Declared outside the block because the labels need them after the tools have put the DC's pen
  // and brush back.
  POINT leftPixel{}, rightPixel{};
  {
    DrawingTools tools(dc, background);
    CBrush bodyBrush;
    tools.Select(GetBodyBrush(&bodyBrush));

    CGeoPoint left, rightWorld, right;
    m_blade->LeftEdge(left, false, unlocalised);
    m_blade->RightEdge(rightWorld, true, false);
    m_blade->RightEdge(right, false, false);
    leftPixel = pixel(left, true);
    rightPixel = pixel(rightWorld, false);
    std::array<POINT, 4> quad = {leftPixel, rightPixel,
                                 pixel(At(right.Northing(), right.Easting(), right.Elevation() + raise), true),
                                 pixel(At(left.Northing(), left.Easting(), left.Elevation() + raise), true)};
    dc->Polygon(quad.data(), static_cast<int>(quad.size()));

    if (!unlocalised) {
      // The main sensor's mast from the sensor down to the blade's top, and its head.
      const double top = -m_blade->SensorOffsetAbove() + raise;
      // The sensor is the origin of the blade frame, so the mast runs down from 0. With the sensor
      // 3.277 above the edge and a 4 m blade, top is -3.277 + 0.5 = -2.777.
      draw({At(0, -kMastHalfWidth, 0), At(0, kMastHalfWidth, 0), At(0, kMastHalfWidth, top),
            At(0, -kMastHalfWidth, top)});
      draw({At(0, -kHeadHalfWidth, -kHeadDepth), At(0, kHeadHalfWidth, -kHeadDepth), At(0, kHeadHalfWidth, 0),
            At(0, -kHeadHalfWidth, 0)});
    }

    // GEO_UNSET marks a blade without a second sensor, whose offset must not enter the sums below.
    if (m_blade->AuxSensorOffsetAbove() != GEO_UNSET && !unlocalised) {
      const double n = right.Northing();
      // The second sensor is measured from the right edge, not from the blade frame's origin.
      const double e = right.Easting() + m_blade->AuxSensorOffsetRight();
      const double z = right.Elevation() + m_blade->AuxSensorOffsetAbove();
      draw({At(n, e - kHeadHalfWidth, z - kHeadDepth), At(n, e + kHeadHalfWidth, z - kHeadDepth),
            At(n, e + kHeadHalfWidth, z), At(n, e - kHeadHalfWidth, z)});
      const double bottom = right.Elevation() + raise;
      draw({At(n, e - kMastHalfWidth, z), At(n, e + kMastHalfWidth, z), At(n, e + kMastHalfWidth, bottom),
            At(n, e - kMastHalfWidth, bottom)});
    }

    // The tip of the mark sits on the blade edge where its elevation is controlled, shifted
    // sideways from the middle by the control offset.
    if (BladeControlInUse()) {
      CGeoPoint mid;
      m_blade->MidEdge(mid, false);
      const POINT at = pixel(At(mid.Northing(), mid.Easting() + m_blade->ElevControlOffsetFromMidPoint(),
                                mid.Elevation()),
                             true);
      CPen red;
      red.CreatePen(PS_SOLID, kOutlinePenWidth, kControlMark);
      CBrush redBrush;
      redBrush.CreateSolidBrush(kControlMark);
      tools.SelectPen(red);
      tools.Select(&redBrush);
      // Window y grows downwards, so the base lies above the tip: a tip at (100, 200) gives
      // corners (94, 184) and (106, 184). The size is in pixels and does not change with the zoom.
      std::array<POINT, 3> mark = {at, POINT{at.x - kMarkHalfWidth, at.y - kMarkHeight},
                                   POINT{at.x + kMarkHalfWidth, at.y - kMarkHeight}};
      dc->Polygon(mark.data(), static_cast<int>(mark.size()));
      // The pen and brush are swapped back before red and redBrush are destroyed at the end of
      // this block.
      tools.OutlinePen();
      tools.Select(&bodyBrush);
    }
  }
  if (!In2DMode()) {
    // The labels take points, not pixels: y goes in as the northing and x as the easting, the
    // reverse of SectionPixel.
    CGeoPoint a(leftPixel.y, leftPixel.x, 0.0), b(rightPixel.y, rightPixel.x, 0.0);
    DrawSectionViewText(dc, a, b);
  }
}

bool CMotorGrader::CreateAvoidancePolygon(CGeoPolyLine& polygon, double)
{
  // Cleared before the blade check, so a false result leaves an empty outline and not the previous
  // one.
  polygon.Reset();
  if (!m_blade)
    return false;
  // The rotation counts only while its sensor calls it valid.
  double rotation = 0.0;
  if (m_rotationSensor->RotationValid()) {
    m_blade->GetRotation(rotation);
    // An unset or non-finite angle would spoil every corner through the cosine; zero gives the
    // full blade width instead.
    if (rotation == GEO_UNSET || !std::isfinite(rotation))
      rotation = 0.0;
  }
  const double W = m_blade->Width();
  // A 4 m blade gives 2.0 when square to the machine and 1.0 at 60 degrees. The direction of the
  // turn does not matter, as the cosine is the same for both signs.
  const double h = W / 2.0 * std::cos(rotation);
  CGeo7PTrans body;
  {
    CSingleLock pass(&m_machineLock, TRUE);
    // The same copy takes m into machine coordinates and the finished outline back to the world,
    // so both steps use one heading even if a position pass runs meanwhile.
    body = m_bodyTrans;
  }
  CGeoPoint m;
  m_blade->MidEdge(m, true);
  m.GridUntransform(body);
  const double N = m.Northing(), E = m.Easting(), Z = m.Elevation();
  // For a 4 m blade the outline runs from 5 m behind the middle edge to 3 m ahead; the rotation
  // narrows it but does not change this length.
  polygon.Add(At(N - kAvoidanceRear * W, E - h, Z));
  polygon.Add(At(N - kAvoidanceRear * W, E + h, Z));
  polygon.Add(At(N + kAvoidanceFront * W, E + h, Z));
  polygon.Add(At(N + kAvoidanceFront * W, E - h, Z));
  polygon.Close(1);
  polygon.GridTransform(body);
  return true;
}
