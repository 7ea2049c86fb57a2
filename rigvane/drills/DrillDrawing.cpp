// CDrillMachine in the plan, profile, section and bullseye views, the points the views centre on
// and the outline the avoidance areas are tested against.
//
// Each drawing takes one copy of the rig's pose under the drawing lock (angles, geometry points,
// body frame, the head's grid points, the design intersection, the target-offset lines) and
// draws from it, so the event thread may move the rig meanwhile and several views may draw at
// once: the plan builds its two boom outlines in lists of its own rather than in the machine's.
// Parts drawn over a tilt sensor that exists and is offline are red unless the simulator runs.
#include "rigvane/drills/DrillMachine.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "tessam/GeoNavIterator.h"
#include "tessam/GeoPolyLine.h"
#include "zentha/DrawingHelpers.h"

#include <cmath>

namespace drill_drawing {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kLightGreen = RGB(153, 255, 0);
constexpr COLORREF kDarkGrey = RGB(50, 50, 50);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// The render flag that asks for the target marks and the cross hairs.
constexpr DWORD kRenderTargetMarks = 0x2;
// Pen widths and mark sizes, in pixels.
constexpr int kFeederPen = 7;
constexpr int kIntersectionPen = 2;
constexpr int kTargetCirclePen = 2;
constexpr int kMarkPen = 3;
constexpr int kTargetCircleRadius = 15;
constexpr int kCrossArm = 20;
constexpr int kBullseyeRing = 25;
constexpr int kBullseyeDisc = 18;
// The rod is drawn only when collar and tip are further apart than this (metres).
constexpr double kRodTolerance = 0.01;
// The markers at the machine origin and below the main antenna: diamonds of this half-diagonal.
constexpr double kMarkerHalfDiagonal = 0.1;
constexpr double kNoValue = 2e-308;

CGeoPoint At(double ahead, double right, double up)
{
  return CGeoPoint(ahead, right, up);
}

// A grid point through a view transformation: window x from the given axis, y from north (the
// profile view carries its horizontal axis in the elevation), in doubles: a point far off the view
// lies past the int range, and becomes window pixels only once cut (ViewLine) or checked
// (ViewCircle, ViewCross).
qelv_util::WindowPoint ViewPixel(CGeoPoint point, CGeo7PTrans& view, bool profile)
{
  geo_nee p{};
  point.GetGrid(p);
  view.Transform(p);
  return {profile ? p.elev : p.east, p.north};
}

// The window pixel of a view point that is not far off, truncated towards zero.
POINT Truncated(qelv_util::WindowPoint p)
{
  return POINT{static_cast<LONG>(p.x), static_cast<LONG>(p.y)};
}

POINT PlanPixel(MachineToWindowFn toWindow, void* view, const CGeoPoint& point, CGeo7PTrans* trans)
{
  POINT window{0, 0};
  if (toWindow)
    toWindow(view, point, trans, window);
  return window;
}

void Line(CDC* dc, POINT a, POINT b)
{
  dc->MoveTo(a.x, a.y);
  dc->LineTo(b.x, b.y);
}

// A circle about a centre far off (the small radii drawn here cannot reach a view from there) is
// left out: its bounds would wrap round past the int range.
void Circle(CDC* dc, POINT c, int radius)
{
  if (qelv_util::FarOffWindow(c))
    return;
  dc->Ellipse(c.x - radius, c.y - radius, c.x + radius, c.y + radius);
}

void ViewCircle(CDC* dc, qelv_util::WindowPoint c, int radius)
{
  if (!qelv_util::FarOffWindow(c.x, c.y))
    Circle(dc, Truncated(c), radius);
}

// A view line cut at a box far about any view in doubles first, so that it keeps its direction
// toward an end far off.
void ViewLine(CDC* dc, qelv_util::WindowPoint a, qelv_util::WindowPoint b)
{
  constexpr double kFar = qelv_util::kFarWindowPixels;
  if (qelv_util::ClipWindowLine(a.x, a.y, b.x, b.y, -kFar, -kFar, kFar, kFar))
    Line(dc, Truncated(a), Truncated(b));
}

// A cross of arms `arm` long about a view point; none about a point far off, whose arms would
// wrap round past the int range.
void ViewCross(CDC* dc, qelv_util::WindowPoint c, int arm)
{
  if (qelv_util::FarOffWindow(c.x, c.y))
    return;
  const POINT w = Truncated(c);
  Line(dc, POINT{w.x, w.y - arm}, POINT{w.x, w.y + arm});
  Line(dc, POINT{w.x - arm, w.y}, POINT{w.x + arm, w.y});
}

// The pen and brush selected on entry, selected again when the drawing ends.
class EntrySelection {
public:
  explicit EntrySelection(CDC* dc) : m_dc(dc), m_pen(dc->GetCurrentPen()), m_brush(dc->GetCurrentBrush()) {}
  ~EntrySelection()
  {
    if (m_pen)
      m_dc->SelectObject(m_pen);
    if (m_brush)
      m_dc->SelectObject(m_brush);
  }
  EntrySelection(const EntrySelection&) = delete;
  EntrySelection& operator=(const EntrySelection&) = delete;

private:
  CDC* m_dc;
  CPen* m_pen;
  CBrush* m_brush;
};

// A dotted geometric pen with square ends in one colour.
void DottedPen(CPen& pen, int width, COLORREF colour)
{
  LOGBRUSH brush{BS_SOLID, colour, 0};
  pen.CreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_SQUARE, width, &brush);
}

bool Offline(vendrak::CAttitudeSensor* sensor)
{
  return sensor && !sensor->IsOnline();
}

// The outline pen and the part brushes of the plan and the profile: the outline pen and the
// body brush selected from the start.
class PartTools {
public:
  PartTools(CDC* dc, COLORREF outline, CMachine& machine) : m_dc(dc)
  {
    outlinePen.CreatePen(PS_SOLID, 1, outline);
    dc->SelectObject(&outlinePen);
    m_red.CreateSolidBrush(kRed);
    m_body = machine.GetBodyBrush(&m_bodyBrush);
    m_propulsion = machine.GetPropulsionBrush(&m_propulsionBrush);
    Select(m_body);
  }
  PartTools(const PartTools&) = delete;
  PartTools& operator=(const PartTools&) = delete;

  // The brush of a part: red over an offline sensor, else the body's.
  void Part(bool red) { Select(red ? &m_red : m_body); }
  void Propulsion() { Select(m_propulsion); }

  CPen outlinePen;

private:
  void Select(CBrush* brush)
  {
    if (brush)
      m_dc->SelectObject(brush);
  }

  CDC* m_dc;
  CBrush m_red, m_bodyBrush, m_propulsionBrush;
  CBrush* m_body = nullptr;
  CBrush* m_propulsion = nullptr;
};

} // namespace drill_drawing

// What one drawing reads of the machine, copied under the drawing lock.
struct CDrillMachine::DrawingPose {
  ArmAngles angles;
  std::array<CGeoPoint, kPointCount> points;
  std::array<std::vector<CGeoPoint>, kOutlineCount> outlines;
  HeadPoints head;
  CGeoLine offsets[2];
  // The drill record's dimensions the views use.
  WORD flags = 0;
  double boomLength = 0.0;
  double secondaryBoomLength = 0.0;
  double mainOffsetAhead = 0.0, mainOffsetRight = 0.0, auxOffsetAhead = 0.0, auxOffsetRight = 0.0;
  double boomPivotHeight = 0.0, planFocus = 0.0, profileFocus = 0.0;
  // The brushes of body, boom and secondary boom: red for an offline sensor.
  bool redBody = false, redBoom = false, redSecondary = false;
};

CDrillMachine::DrawingPose CDrillMachine::TakeDrawingPose()
{
  using drill_drawing::Offline;
  DrawingPose pose;
  {
    std::lock_guard hold(m_drawingLock);
    pose.angles = m_angles;
    pose.points = m_points;
    pose.outlines = m_outlines;
    pose.head = m_headPoints;
    pose.offsets[0] = m_offsetLines[0];
    pose.offsets[1] = m_offsetLines[1];
    // The record is replaced under the drawing lock as well when the machine file is read.
    const XMLDrill& d = m_drill;
    pose.flags = d.Flags;
    pose.boomLength = d.BoomLength;
    pose.secondaryBoomLength = d.SecondaryBoomLength;
    pose.mainOffsetAhead = d.MainOffsetAhead;
    pose.mainOffsetRight = d.MainOffsetRight;
    pose.auxOffsetAhead = d.AuxOffsetAhead;
    pose.auxOffsetRight = d.AuxOffsetRight;
    pose.boomPivotHeight = d.BoomPivotHeightAboveTracks;
    pose.planFocus = d.PlanViewFocusDistFromBoomPivot;
    pose.profileFocus = d.ProfileViewFocusDistFromBoomPivot;
  }
  const bool simulating = SimulatorActive();
  pose.redBody = !simulating && Offline(m_bodySensor);
  pose.redBoom = !simulating && Offline(m_boomSensor);
  pose.redSecondary = !simulating && Offline(m_secondaryBoomSensor);
  return pose;
}

std::array<std::vector<CGeoPoint>, 2> CDrillMachine::BoomPlanOutlines(const DrawingPose& pose)
{
  using drill_drawing::At;
  std::array<std::vector<CGeoPoint>, 2> out;
  const double boom = NormaliseSensorAngle(pose.angles.boom);
  const double secondary = NormaliseSensorAngle(pose.angles.secondaryBoom);
  const double L = pose.boomLength;
  const double w = 0.15 * L;
  const double t = 0.1 * w;
  const double b = L * std::cos(boom);
  const bool hasSecondary = (pose.flags & kSecondaryBoomFlag) != 0;
  const double s = hasSecondary ? pose.secondaryBoomLength * std::cos(secondary) : 0.0;

  // The swing turns the boom about its pivot; the boom starts at the pivot before the swing,
  // which the swing then carries to where the feeder hangs.
  geo_nee swingPivot{};
  CGeoPoint(pose.points[kSwingPivot]).GetGrid(swingPivot);
  CGeo7PTrans swing(swingPivot, 0.0, 0.0, pose.angles.swing, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);

  CGeoPoint P = pose.head.unswungBoomPivot;
  const double c = std::cos(pose.head.bodyPitch);
  const double E = P.Easting();
  const double N0 = c * P.Northing();
  const double N1 = c * (P.Northing() + b);
  const double h = w / 2;
  out[0] = {At(N0, E - h - t, 0.0),         At(N0 + b + t, E - h - t, 0.0), At(N0 + b + t, E - h, 0.0),
            At(N0 + b + t - w, E - h, 0.0), At(N0 + b + t - w, E + h, 0.0), At(N0 + b + t, E + h, 0.0),
            At(N0 + b + t, E + h + t, 0.0), At(N0, E + h + t, 0.0)};
  if (hasSecondary) {
    out[1] = {At(N1, E - h, 0.0),
              At(N1 + t, E - h, 0.0),
              At(N1 + t, E - h - t, 0.0),
              At(N1 + t + s, E - h - t, 0.0),
              At(N1 + t + s, E - h, 0.0),
              At(N1 + t + s - w, E - h, 0.0),
              At(N1 + t + s - w, E + h, 0.0),
              At(N1 + t + s, E + h, 0.0),
              At(N1 + t + s, E + h + t, 0.0),
              At(N1 + t, E + h + t, 0.0),
              At(N1 + t, E + h, 0.0),
              At(N1, E + h, 0.0)};
  }
  for (std::vector<CGeoPoint>& outline : out)
    for (CGeoPoint& p : outline)
      p.GridTransform(swing);
  return out;
}

std::array<std::vector<CGeoPoint>, 2> CDrillMachine::BoomPlanOutlines()
{
  return BoomPlanOutlines(TakeDrawingPose());
}

void CDrillMachine::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  using namespace drill_drawing;
  if (!dc)
    return;
  DrawingPose pose = TakeDrawingPose();
  EntrySelection entry(dc);
  const COLORREF outline = _complementarycolor(background);

  // 1. Pens and brushes.
  PartTools tools(dc, outline, *this);
  CPen& outlinePen = tools.outlinePen;

  // 2-5. The frames: the body without its pitch, for the booms laid flat in plan.
  CGeo7PTrans& bodyTrans = pose.head.body;
  CGeo7PTrans level(bodyTrans.Origin(), bodyTrans.RotX() + pose.head.bodyPitch, bodyTrans.RotY(),
                    bodyTrans.RotZ(), bodyTrans.ShiftX(), bodyTrans.ShiftY(), bodyTrans.ShiftZ(), 1.0, 0.0,
                    0.0);
  std::array<std::vector<CGeoPoint>, 2> booms = BoomPlanOutlines(pose);

  // 6. The secondary boom.
  if (pose.flags & kSecondaryBoomFlag) {
    tools.Part(pose.redSecondary);
    DrawPlanViewPolygon(dc, toWindow, view, booms[1], level);
  }
  // 7. Body, then cab.
  tools.Part(pose.redBody);
  DrawPlanViewPolygon(dc, toWindow, view, pose.outlines[kBodyPlan], bodyTrans);
  DrawPlanViewPolygon(dc, toWindow, view, pose.outlines[kCabPlan], bodyTrans);
  // 8. The main boom.
  tools.Part(pose.redBoom);
  DrawPlanViewPolygon(dc, toWindow, view, booms[0], level);

  if (pose.head.valid) {
    // 9. The feeder.
    CPen feeder;
    feeder.CreatePen(PS_SOLID, kFeederPen, outline);
    dc->SelectObject(&feeder);
    Line(dc, PlanPixel(toWindow, view, pose.head.topOfFrame, nullptr),
         PlanPixel(toWindow, view, pose.head.collar, nullptr));
    dc->SelectObject(&outlinePen);
    // 10. The rod, when the tip has left the collar.
    if (!pose.head.collar.Is3DGridEqual(pose.head.tip, kRodTolerance)) {
      CPen rod;
      DottedPen(rod, kFeederPen, outline);
      dc->SelectObject(&rod);
      Line(dc, PlanPixel(toWindow, view, pose.head.collar, nullptr),
           PlanPixel(toWindow, view, pose.head.tip, nullptr));
      dc->SelectObject(&outlinePen);
    }
  }
  // 11. Where the feeder meets the design, when it does.
  CGeoLine& surface = pose.head.surface;
  if (surface.EndPt().Ok3DGrid()) {
    CPen dotted;
    DottedPen(dotted, kIntersectionPen, outline);
    dc->SelectObject(&dotted);
    Line(dc, PlanPixel(toWindow, view, surface.StartPt(), nullptr),
         PlanPixel(toWindow, view, surface.EndPt(), nullptr));
    dc->SelectObject(&outlinePen);
  }

  // 12. The target marks.
  CGeoNavIterator* navigation = PrimaryNavigationIterator();
  const bool plane = navigation && navigation->TargetPlane();
  if ((*RenderFlags() & kRenderTargetMarks) || plane) {
    const POINT designCollar = PlanPixel(toWindow, view, pose.points[kDesignCollar], nullptr);
    if (plane) {
      CPen circle;
      circle.CreatePen(PS_SOLID, kTargetCirclePen, outline);
      dc->SelectObject(&circle);
      CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
      Circle(dc, designCollar, kTargetCircleRadius);
      if (brush)
        dc->SelectObject(brush);
      dc->SelectObject(&outlinePen);
    }
    CPen marks;
    marks.CreatePen(PS_SOLID, kMarkPen, outline);
    dc->SelectObject(&marks);
    // The cross hairs at the primary point of interest, from the copy in grid.
    if (pose.head.primaryOk) {
      // A plan view cuts a point past the int range to the end of that range, where the arms
      // would wrap round and cross the whole view; a point that far off draws no cross.
      const POINT w = PlanPixel(toWindow, view, pose.head.primary, nullptr);
      if (!qelv_util::FarOffWindow(w)) {
        Line(dc, POINT{w.x, w.y + kCrossArm}, POINT{w.x, w.y - kCrossArm});
        Line(dc, POINT{w.x - kCrossArm, w.y}, POINT{w.x + kCrossArm, w.y});
      }
    }
    if (plane) {
      const POINT w = PlanPixel(toWindow, view, surface.EndPt(), nullptr);
      if (!qelv_util::FarOffWindow(w)) {
        Line(dc, POINT{w.x - kCrossArm, w.y}, POINT{w.x + kCrossArm, w.y});
        Line(dc, POINT{w.x, w.y - kCrossArm}, POINT{w.x, w.y + kCrossArm});
      }
    }
    dc->SelectObject(&outlinePen);
  }

  // 13. Markers at the machine origin and at the point below the main antenna's offsets.
  CBrush green;
  green.CreateSolidBrush(kGreen);
  dc->SelectObject(&green);
  const double d = kMarkerHalfDiagonal;
  for (const CGeoPoint& centre :
       {At(0.0, 0.0, 0.0), At(-pose.mainOffsetAhead, -pose.mainOffsetRight, 0.0)}) {
    const double n = CGeoPoint(centre).Northing();
    const double e = CGeoPoint(centre).Easting();
    std::vector<CGeoPoint> diamond = {At(n + d, e, 0.0), At(n, e + d, 0.0), At(n - d, e, 0.0),
                                      At(n, e - d, 0.0)};
    DrawPlanViewPolygon(dc, toWindow, view, diamond, bodyTrans);
  }
}

void CDrillMachine::DrawTargetAndHead(CDC* dc, COLORREF outline, CGeo7PTrans& viewTrans, DrawingPose& pose,
                                      bool section, bool head)
{
  using namespace drill_drawing;
  const bool profile = !section;
  if (!head) {
    CGeoNavIterator* navigation = PrimaryNavigationIterator();
    // The navigation target: circles about the design collar and the target line's end, joined
    // between their rims.
    if (!navigation || !navigation->TargetPlane())
      return;
    CPen* previous = dc->GetCurrentPen();
    CPen circle;
    circle.CreatePen(PS_SOLID, kTargetCirclePen, outline);
    dc->SelectObject(&circle);
    CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
    CGeoPoint collar = pose.points[kDesignCollar];
    CGeoPoint end = navigation->TargetLine().EndPt();
    ViewCircle(dc, ViewPixel(collar, viewTrans, profile), kTargetCircleRadius);
    ViewCircle(dc, ViewPixel(end, viewTrans, profile), kTargetCircleRadius);
    if (brush)
      dc->SelectObject(brush);
    const double k = std::sqrt(viewTrans.GetScaleSquared());
    if (k > 0.0) {
      CGeoLine between(collar, end);
      const double length = between.GridSlopeDistance();
      CGeoPoint from, to;
      between.GridSlopePoint(kTargetCircleRadius / k, from);
      between.GridSlopePoint(length - kTargetCircleRadius / k, to);
      CPen green;
      green.CreatePen(PS_SOLID, kMarkPen, kGreen);
      dc->SelectObject(&green);
      ViewLine(dc, ViewPixel(from, viewTrans, profile), ViewPixel(to, viewTrans, profile));
      dc->SelectObject(&circle);
    }
    if (previous)
      dc->SelectObject(previous);
    return;
  }
  CPen* previous = dc->GetCurrentPen();
  if (pose.head.valid) {
    // The feeder, top of frame to collar.
    CPen feeder;
    feeder.CreatePen(PS_SOLID, kFeederPen, outline);
    dc->SelectObject(&feeder);
    ViewLine(dc, ViewPixel(pose.head.topOfFrame, viewTrans, profile),
             ViewPixel(pose.head.collar, viewTrans, profile));
    if (previous)
      dc->SelectObject(previous);
  }
  // The cross at the primary point of interest.
  if ((*RenderFlags() & kRenderTargetMarks) && pose.head.primaryOk) {
    CPen marks;
    marks.CreatePen(PS_SOLID, kMarkPen, outline);
    dc->SelectObject(&marks);
    if (section)
      dc->SetTextColor(outline);
    ViewCross(dc, ViewPixel(pose.head.primary, viewTrans, profile), kCrossArm);
    if (previous)
      dc->SelectObject(previous);
  }
  // The rod.
  if (pose.head.valid && !pose.head.collar.Is3DGridEqual(pose.head.tip, kRodTolerance)) {
    CPen rod;
    DottedPen(rod, kFeederPen, outline);
    dc->SelectObject(&rod);
    ViewLine(dc, ViewPixel(pose.head.collar, viewTrans, profile),
             ViewPixel(pose.head.tip, viewTrans, profile));
    if (previous)
      dc->SelectObject(previous);
  }
  // Where the feeder meets the design: always, in white, and a cross at its end.
  CGeoLine& surface = pose.head.surface;
  CPen dotted;
  DottedPen(dotted, kIntersectionPen, kWhite);
  dc->SelectObject(&dotted);
  const qelv_util::WindowPoint end = ViewPixel(surface.EndPt(), viewTrans, profile);
  ViewLine(dc, ViewPixel(surface.StartPt(), viewTrans, profile), end);
  CPen marks;
  marks.CreatePen(PS_SOLID, kMarkPen, outline);
  dc->SelectObject(&marks);
  ViewCross(dc, end, kCrossArm);
  if (previous)
    dc->SelectObject(previous);
}

void CDrillMachine::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  using namespace drill_drawing;
  if (!dc)
    return;
  DrawingPose pose = TakeDrawingPose();
  EntrySelection entry(dc);
  const COLORREF outline = _complementarycolor(background);

  // 1. Pens and brushes.
  PartTools tools(dc, outline, *this);
  CPen& outlinePen = tools.outlinePen;

  // 2. The navigation target.
  DrawTargetAndHead(dc, outline, viewTrans, pose, false, false);

  // 3. The cab.
  dc->SelectObject(&outlinePen);
  tools.Part(pose.redBody);
  CGeo7PTrans& bodyTrans = pose.head.body;
  DrawProfileViewPolygon(dc, pose.outlines[kCabSide], bodyTrans, viewTrans);

  // 4-6. The booms about their pivots at their angles to the body.
  const double pitch = pose.head.bodyPitch;
  const auto drawBoom = [&](std::vector<CGeoPoint>& outlinePoints, double relative,
                            const CGeoPoint& pivotPoint) {
    CGeoPoint pivot = pivotPoint;
    CGeo7PTrans boomTrans(geo_nee{0.0, 0.0, 0.0}, -relative, 0.0, 0.0, pivot.Easting(), pivot.Northing(),
                          pivot.Elevation(), 1.0, 0.0, 0.0);
    std::vector<CGeoPoint> placed = outlinePoints;
    for (CGeoPoint& p : placed)
      p.GridTransform(boomTrans);
    DrawProfileViewPolygon(dc, placed, bodyTrans, viewTrans);
  };
  if (pose.flags & kSecondaryBoomFlag) {
    tools.Part(pose.redSecondary);
    drawBoom(pose.outlines[kSecondaryBoomSide], NormaliseSensorAngle(pose.angles.secondaryBoom - pitch),
             pose.points[kSecondaryBoomPivot]);
  }
  tools.Part(pose.redBoom);
  drawBoom(pose.outlines[kBoomSide], NormaliseSensorAngle(pose.angles.boom - pitch), pose.points[kBoomPivot]);

  // 7. The body.
  tools.Part(pose.redBody);
  DrawProfileViewPolygon(dc, pose.outlines[kBodySide], bodyTrans, viewTrans);

  // 8. The tracks.
  CPen trackPen;
  trackPen.CreatePen(PS_SOLID, kMarkPen, kDarkGrey);
  dc->SelectObject(&trackPen);
  tools.Propulsion();
  DrawProfileViewPolygon(dc, pose.outlines[kTrackSide], bodyTrans, viewTrans);
  dc->SelectObject(&outlinePen);

  // 9-12. Feeder, primary point, rod and design intersection.
  DrawTargetAndHead(dc, outline, viewTrans, pose, false, true);
}

void CDrillMachine::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  DrawingPose pose = TakeDrawingPose();
  drill_drawing::EntrySelection entry(dc);
  const COLORREF outline = _complementarycolor(background);
  DrawTargetAndHead(dc, outline, viewTrans, pose, true, false);
  DrawTargetAndHead(dc, outline, viewTrans, pose, true, true);
}

void CDrillMachine::DrawBullseyeToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans, bool onTarget)
{
  using namespace drill_drawing;
  if (!dc)
    return;
  CGeoLine offsets[2];
  {
    std::lock_guard hold(m_drawingLock);
    offsets[0] = m_offsetLines[0];
    offsets[1] = m_offsetLines[1];
  }
  EntrySelection entry(dc);
  const auto offsetPixel = [&](CGeoLine& line) {
    return ViewPixel(CGeoPoint(-line.GridDeltaNorth(), line.GridDeltaEast(), 0.0), viewTrans, false);
  };
  // 1. The ring about the bottom offset.
  CPen ringPen;
  ringPen.CreatePen(PS_SOLID, kMarkPen, _complementarycolor(background));
  dc->SelectObject(&ringPen);
  dc->SelectStockObject(NULL_BRUSH);
  ViewCircle(dc, offsetPixel(offsets[1]), kBullseyeRing);
  // 2. The disc about the collar offset, light green on target.
  const COLORREF colour = onTarget ? kLightGreen : kRed;
  CPen discPen;
  discPen.CreatePen(PS_SOLID, 1, colour);
  CBrush disc;
  disc.CreateSolidBrush(colour);
  dc->SelectObject(&discPen);
  dc->SelectObject(&disc);
  ViewCircle(dc, offsetPixel(offsets[0]), kBullseyeDisc);
}

void CDrillMachine::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& primary)
{
  DrawingPose pose = TakeDrawingPose();
  primary = pose.head.primaryOk ? pose.head.primary : CGeoPoint();
  const auto focus = [&](double distance) {
    if (distance == drill_drawing::kNoValue)
      return primary;
    CGeoPoint pivot = pose.points[kBoomPivot];
    CGeoPoint ahead(pivot.Northing() + distance, pivot.Easting(), pivot.Elevation());
    ahead.GridTransform(pose.head.body);
    return ahead;
  };
  plan = focus(pose.planFocus);
  profile = focus(pose.profileFocus);
}

bool CDrillMachine::CreateAvoidancePolygon(CGeoPolyLine& polygon, double)
{
  DrawingPose pose = TakeDrawingPose();
  polygon.Reset();
  CGeoPoint H = pose.points[kHeadPivot];
  CGeoPoint P = pose.points[kBoomPivot];
  const double W = 1.2 * (std::fabs(pose.auxOffsetRight) + std::fabs(pose.mainOffsetRight));
  const double D = std::fabs(pose.auxOffsetAhead) + std::fabs(pose.mainOffsetAhead);
  const double G = P.Elevation() - pose.boomPivotHeight;
  const double N = P.Northing();
  const double E = P.Easting();
  polygon.Add(H);
  for (const CGeoPoint& p :
       {CGeoPoint(N + D, H.Easting(), G), CGeoPoint(N + D, E - W / 2, G), CGeoPoint(N - D, E - W / 2, G),
        CGeoPoint(N - D, E + W / 2, G), CGeoPoint(N + D, E + W / 2, G), CGeoPoint(N + D, E, G)})
    polygon.Add(p);
  polygon.Add(H);
  polygon.Close(1);
  polygon.GridTransform(pose.head.body);
  return true;
}

void CDrillMachine::SetTargetOffsetLines(const CGeoLine& collar, const CGeoLine& bottom)
{
  {
    std::lock_guard hold(m_drawingLock);
    m_offsetLines[0] = collar;
    m_offsetLines[1] = bottom;
  }
  // The machine's own navigation deltas are written under the machine text lock, as the
  // machine's text update writes them; a reader on another thread holds that lock or takes the
  // views' copy (TargetOffsetLines). The two locks are never held together here.
  std::lock_guard hold(m_machineTextLock);
  m_primaryNavTargetDeltas = collar;
  m_secondaryNavTargetDeltas = bottom;
}

std::array<CGeoLine, 2> CDrillMachine::TargetOffsetLines() const
{
  std::lock_guard hold(m_drawingLock);
  return {m_offsetLines[0], m_offsetLines[1]};
}

void CDrillMachine::SetDesignCollar(const CGeoPoint& grid)
{
  std::lock_guard hold(m_drawingLock);
  m_points[kDesignCollar] = grid;
}
