// CSnowGroomer: the outlines of its drawing, fixed shapes of a reference groomer 3.6 m wide whose
// antenna stands 2.9 m above the ground, fitted to the machine's body width, boom pivot distance
// and antenna offsets, and their drawing in the plan, profile and section views. The boom and the
// blade follow the boom and blade attitude at every redraw; a part whose attitude sensor is
// offline is outlined with the warning pen.
#include "rigvane/smallmachines/SnowGroomer.h"

#include "dovrel/implements/SnowPlough.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "tessam/GeoLine.h"
#include "zentha/DrawingHelpers.h"

#include <cmath>

namespace snowgroomer_drawing {

// A plan template point in metres, with north ahead and east to the right of the machine's
// centreline.
struct NE {
  double north, east;
};
// A side template point in metres; elevation counts up from the ground line, not from the antenna.
struct NZ {
  double north, elevation;
};

// The reference machine of the templates.
constexpr double kReferenceWidth = 3.6;
constexpr double kReferenceAntennaHeight = 2.9;
constexpr double kReferencePivotAhead = 4.138; // twice the pivot distance the templates are drawn for
// Added to each plan template's north before scaling, which moves the template from its own origin
// to the one the antenna's ahead offset is counted from.
constexpr double kPlanNorthShift = 0.619;
constexpr double kSideNorthShift = 2.253358;

// Points run round the outline in order and the first is not repeated at the end. East values are
// symmetric about 0, the centreline, which the lateral shift in CreateDrawingPolys relies on.
constexpr NE kTemplateBodyOutline[] = {{1.46, 0},      {1.46, 0.27},    {1.376, 0.57},   {1.18, 0.868}, {-2.688, 0.868},
                               {-2.688, -0.868}, {1.18, -0.868}, {1.376, -0.57}, {1.46, -0.27}};
constexpr NE kTemplateBodyTop[] = {{-0.644, 0.768}, {-2.576, 0.768}, {-2.576, -0.768}, {-0.644, -0.768}};
constexpr NE kTemplateRearTiller[] = {{-3.8, -1.8}, {-4.8, -1.8}, {-4.8, 1.8}, {-3.8, 1.8}};
constexpr NE kTemplateRightTrack[] = {{1.45, 0.72}, {1.45, 1.8}, {-2.688, 1.8}, {-2.688, 0.72}};
constexpr NE kTemplateLeftTrack[] = {{1.45, -0.72}, {1.45, -1.8}, {-2.688, -1.8}, {-2.688, -0.72}};
constexpr NE kTemplateCab[] = {{1.4, 0},        {1.4, 0.27},     {1.316, 0.57},  {1.12, 0.784},
                       {0.616, 0.644},  {0.672, 0.42},   {0.672, -0.42}, {0.616, -0.644},
                       {1.12, -0.784},  {1.316, -0.57},  {1.4, -0.27}};
constexpr NE kTemplateRightCabSide[] = {{0.952, 0.784}, {-0.588, 0.784}, {-0.588, 0.672}, {0.532, 0.672}};
constexpr NE kTemplateLeftCabSide[] = {{0.952, -0.784}, {-0.588, -0.784}, {-0.588, -0.672}, {0.532, -0.672}};

// Side templates: positive north is the machine's rear.
constexpr NZ kTemplateLowerBody[] = {{-2.414194, 1.18517}, {-0.798176, 1.18517}, {-0.001656, 1.277076},
                             {1.09356, 1.269417},  {1.537774, 1.001357}, {1.706269, 0.932427},
                             {1.69861, 0.58012},   {-2.2457, 0.58012}};
constexpr NZ kTemplateWindows[] = {{-2.031457, 2.81801},  {-0.914724, 2.801481}, {-0.912485, 1.959267},
                           {-1.802944, 1.474556}, {-1.998536, 1.647819}, {-2.352052, 1.616743}};
// The cab and engine cover from the front of the roof over the rear down to the deck.
constexpr NZ kTemplateUpperBody[] = {{-2.046569, 2.900753}, {-0.9, 2.9},   {0.2, 2.75},   {0.8, 2.2},
                             {1.3, 1.9},            {1.9, 1.6},    {2.3, 1.35},   {2.410883, 1.139216},
                             {2.2, 1.108},          {1.6, 1.12},   {1.0, 1.15},   {0.3, 1.2},
                             {-0.5, 1.2},           {-1.2, 1.2},   {-1.8, 1.25},  {-2.2, 1.3},
                             {-2.414, 1.5},         {-2.35, 2.1},  {-2.2, 2.6},   {-2.077205, 2.808847}};
// The track from its rear idler round the ground line and back over the top run.
constexpr NZ kTemplateTrack[] = {{1.989646, 0.894133}, {2.327, 0.6},    {2.2, 0.25},    {1.9, 0.0057}, {0.5, 0.0057},
                         {-1.0, 0.0057},       {-1.9, 0.0057},  {-2.215, 0.3},  {-2.1, 0.7},   {-1.7, 0.9937},
                         {-0.5, 0.9937},       {0.6, 0.9937},   {1.407573, 0.993698}};
constexpr NZ kTemplateTillerArm[] = {{1.930686, 0.894134}, {2.2, 1.07}, {2.9, 1.07}, {3.6, 1.0},  {3.87, 0.85},
                             {3.87, 0.6},          {3.6, 0.48}, {2.9, 0.55}, {2.3, 0.65}, {2.007284, 0.740956}};
constexpr NZ kTemplateTiller[] = {{3.689912, 1.100922}, {4.3, 1.1},  {5.0, 1.0},  {5.4, 0.8},   {5.551, 0.5},
                          {5.45, 0.2},          {5.2, -0.04}, {4.5, -0.04}, {4.0, 0.1}, {3.8, 0.4},
                          {3.789477, 0.672026}};

// Pens and colours.
constexpr COLORREF kWarningColor = 8447; // RGB 255, 32, 0
constexpr COLORREF kLightGrey = RGB(120, 120, 120);
constexpr COLORREF kDarkGrey = RGB(60, 60, 60);
constexpr COLORREF kSectionGrey = RGB(80, 80, 80);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kThinPen = 1;
constexpr int kThickPen = 3;
constexpr int kSurfaceLinePen = 2;
constexpr DWORD kRenderCrossHair = 0x2;

// Device point of a grid point through a view transform: east and north truncated (the section
// view's axes).
POINT SectionPoint(geo_nee p, CGeo7PTrans& view)
{
  // The point is a by-value copy, so transforming it leaves the caller's point alone. The casts
  // cut towards zero: 120.9 becomes 120 and -0.5 becomes 0.
  view.Transform(p);
  return POINT{static_cast<LONG>(p.east), static_cast<LONG>(p.north)};
}

geo_nee Grid(CGeoPoint point)
{
  geo_nee p{};
  point.GetGrid(p);
  return p;
}

// A point of a frame carried to grid by the frame.
geo_nee Through(CGeo7PTrans& frame, double north, double east, double elevation)
{
  geo_nee p{north, east, elevation};
  frame.Transform(p);
  return p;
}

// Restores the pen and brush a drawing found selected.
class KeepTools {
public:
  // The device context is borrowed and must outlive this object. Copying is disabled because a
  // second instance would restore the tools a second time, at a moment of its own.
  explicit KeepTools(CDC* dc) : m_dc(dc), m_pen(dc->GetCurrentPen()), m_brush(dc->GetCurrentBrush()) {}
  ~KeepTools()
  {
    m_dc->SelectObject(m_pen);
    m_dc->SelectObject(m_brush);
  }
  KeepTools(const KeepTools&) = delete;
  KeepTools& operator=(const KeepTools&) = delete;

private:
  CDC* m_dc;
  CPen* m_pen;
  CBrush* m_brush;
};

} // namespace snowgroomer_drawing

using namespace snowgroomer_drawing;

// ---- Outlines ----

void CSnowGroomer::CreateDrawingPolys()
{
  // Held for the whole rebuild, so a view copying the outlines cannot catch lists that are cleared
  // or half filled.
  CSingleLock hold(&m_machineLock, TRUE);
  for (auto& list : m_drawingPolys)
    list.clear();
  // The antenna offsets come from the blade, so without one, as on the bare prototype, the
  // outlines stay empty.
  if (!m_blade)
    return;
  const double w = m_bodyWidth;
  double above = 0.0, ahead = 0.0, right = 0.0;
  m_blade->GetSensorOffset(above, ahead, right);
  // Length scale along the machine. The templates are drawn for a pivot 2.069 m ahead, half the
  // reference constant, so a recorded 2.069 gives 1.0 and 2.4828 gives 1.2.
  const double s = 2.0 * m_record.BoomPivotAhead / kReferencePivotAhead;

  // Width scales by body width and length by the pivot distance, independently. The term right + w
  // / 2 is the antenna's distance from the centreline: with w = 4.5 and right = -2.25 it is 0, and
  // the right track's outer edge at 1.8 lands at 1.8 * 1.25 = 2.25. Along the machine, with s = 1
  // and ahead = 0.5, the body front at 1.46 lands at 1.46 - (0.5 - 0.619) = 1.579. Every point
  // gets elevation -above, the ground level below the antenna.
  const auto plan = [&](int list, const auto& points) {
    for (const NE& p : points)
      m_drawingPolys[list].emplace_back(s * p.north - (ahead - kPlanNorthShift * s),
                                        w / kReferenceWidth * p.east - (right + w / 2.0), -above);
  };
  plan(kRightTrack, kTemplateRightTrack);
  plan(kLeftTrack, kTemplateLeftTrack);
  plan(kBodyOutline, kTemplateBodyOutline);
  plan(kRearTiller, kTemplateRearTiller);
  plan(kBodyTop, kTemplateBodyTop);
  plan(kCab, kTemplateCab);
  plan(kRightCabSide, kTemplateRightCabSide);
  plan(kLeftCabSide, kTemplateLeftCabSide);

  // The side templates face backwards: their ground line lands on the ground below the antenna
  // and their reference height at the antenna.
  const double elevationScale = above / kReferenceAntennaHeight;
  // North of the template origin in the body frame. With a pivot 2.069 ahead, s = 1 and ahead =
  // 0.5 it is 2.069 - 2.753358 = -0.684.
  const double sideNorth = m_record.BoomPivotAhead - (ahead + kSideNorthShift * s);
  // Subtracting the template's north flips it to face forwards: from a template origin at -0.684,
  // the lower body's front at -2.414 lands at 1.730 and the tiller's rear at 5.551 lands at
  // -6.235. With the antenna 3.48 m up the elevation scale is 1.2, so template height 2.9 maps to
  // 0 and height 0 to -3.48. All points share one east, the centreline's.
  const auto side = [&](int list, const auto& points) {
    for (const NZ& p : points)
      m_drawingPolys[list].emplace_back(sideNorth - s * p.north, -(right + w / 2.0),
                                        elevationScale * p.elevation - above);
  };
  side(kUpperBody, kTemplateUpperBody);
  side(kLowerBody, kTemplateLowerBody);
  side(kWindows, kTemplateWindows);
  side(kTrack, kTemplateTrack);
  side(kTillerArm, kTemplateTillerArm);
  side(kTiller, kTemplateTiller);

  // The boom in its own frame.
  const double bl = m_record.BoomLength;
  // The points are fractions of the boom length with the pivot at 0, so thickness grows with
  // length. A 2 m boom reaches from -0.2 to 2.034 along its axis and is 0.2 m thick.
  for (const NZ& p : {NZ{-0.015, -0.05}, NZ{-0.085, -0.025}, NZ{-0.1, 0.025}, NZ{-0.05, 0.05}, NZ{0.997, 0.05},
                      NZ{1.017, 0.025}, NZ{1.014, -0.025}, NZ{0.985, -0.05}})
    m_drawingPolys[kBoom].emplace_back(p.north * bl, 0.0, p.elevation * bl);

  // The blade side, drawn upright and turned by the rest pitch into the blade frame.
  const double l = m_blade->Length();
  const double rho = m_bladeRestPitch;
  // Chosen so that the template's foremost point, 0.949697 * u, lies exactly one blade length
  // ahead of the origin before turning.
  const double u = l / 0.949697;
  // Height scale of the blade side. With a rest pitch of 0 it is 1 / 1.506842, which puts the
  // highest point exactly 1 m above the origin.
  const double v = 1.0 / (1.506842 - l * std::sin(rho));
  const geo_nee origin{0.0, 0.0, 0.0};
  CGeo7PTrans turn;
  // The translation is zero, so the points are only turned about the boom tip. The rest pitch is
  // baked into the outline here: it must be known before this method runs, and a later change
  // shows only once the outlines are rebuilt.
  turn.Set(origin, rho, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  // The third point sits at -0.05 * bl, the same value as the underside of the boom outline, so
  // the blade joins the boom there whatever its length; for a 2 m boom that is -0.1.
  for (const NZ& p : {NZ{0.451872 * u, 1.491524 * v}, NZ{0.107224 * u, 0.763933 * v}, NZ{0.0, -0.05 * bl},
                      NZ{0.827155 * u, l * std::sin(rho)}, NZ{0.949697 * u, 0.91711 * v},
                      NZ{0.536119 * u, 1.506842 * v}}) {
    geo_nee q{p.north, 0.0, p.elevation};
    turn.Transform(q);
    m_drawingPolys[kBladeSide].emplace_back(q.north, q.east, q.elev);
  }
}

std::vector<CGeoPoint> CSnowGroomer::DrawingPoly(int list)
{
  if (list < 0 || list >= kDrawingListCount)
    return {};
  CSingleLock hold(&m_machineLock, TRUE);
  return m_drawingPolys[list];
}

CGeoPoint CSnowGroomer::BodyCenterDrawn()
{
  CSingleLock hold(&m_machineLock, TRUE);
  // The value is written by DrawPlanToDC only while an anchor is set; otherwise it keeps the last
  // anchored position, or zeros if there was none.
  return m_bodyCenter;
}

bool CSnowGroomer::SensorDrawnNormally(vendrak::CAttitudeSensor* sensor)
{
  // The order matters: a running simulator settles the answer whatever the sensor's state, and the
  // null test must come before IsOnline.
  return SimulatorActive() || !sensor || sensor->IsOnline();
}

// ---- Views ----

void CSnowGroomer::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !toWindow || !m_blade || !m_body)
    return;
  // What the position passes move, copied under the lock they hold.
  std::array<std::vector<CGeoPoint>, kDrawingListCount> polys;
  CGeo7PTrans body, blade, primary;
  CGeoPoint left, right, centre;
  double width = 0.0;
  {
    CSingleLock hold(&m_machineLock, TRUE);
    polys = m_drawingPolys;
    body = m_bodyTrans;
    blade = m_blade->Trans();
    primary = Implement()->Trans();
    // The edges are asked for in the blade's own frame, not in grid, because the outline built
    // from them below is carried to grid by the copied blade frame.
    m_blade->LeftEdge(left, false, false);
    m_blade->RightEdge(right, false, false);
    width = m_blade->Width();
    // Without an anchor the local centre is never assigned, and the Ok2DGrid test at the end of
    // this method then leaves the cable out.
    if (IsAnchored()) {
      m_body->MidEdge(m_bodyCenter, true);
      centre = m_bodyCenter;
    }
  }
  // One offline sensor of the three is enough to mark the blade, because its position depends on
  // the body, boom and blade attitude together. The profile view instead tests the sensor
  // belonging to each part.
  const bool warning = !SensorDrawnNormally(m_bodySensor) || !SensorDrawnNormally(m_boomSensor) ||
                       !SensorDrawnNormally(m_bladeSensor);

  KeepTools keep(dc);
  const COLORREF outline = _complementarycolor(background);
  CPen normal, warn;
  normal.CreatePen(PS_SOLID, kThinPen, outline);
  warn.CreatePen(PS_SOLID, kThinPen, kWarningColor);
  CBrush bodyBrush, propulsionBrush;
  CBrush* bodyFill = GetBodyBrush(&bodyBrush);
  CBrush* propulsionFill = GetPropulsionBrush(&propulsionBrush);

  // Polygons drawn later cover earlier ones, so the parts go from bottom to top: tracks, blade,
  // body and tiller, then engine cover and cab.
  dc->SelectObject(&normal);
  dc->SelectObject(propulsionFill);
  DrawPlanViewPolygon(dc, toWindow, view, polys[kRightTrack], body);
  DrawPlanViewPolygon(dc, toWindow, view, polys[kLeftTrack], body);

  // The blade with its two wings, in the blade frame.
  const double ln = left.Northing(), le = left.Easting(), lz = left.Elevation();
  const double rn = right.Northing(), re = right.Easting(), rz = right.Elevation();
  // The points run from the left wing's inner front corner out to the left edge, back along the
  // rear and round to the right wing. With a width of 5 and edges at north 0, the rear line lies
  // 0.4 behind the edges, its corners 1.0 in from each side, and the front corners lie 0.2 behind
  // the edges, 1.25 in.
  std::vector<CGeoPoint> bladeOutline = {
      CGeoPoint(ln - 0.08 * width + 0.2, le + 0.25 * width, lz), CGeoPoint(ln, le, lz),
      CGeoPoint(ln - 0.08, le, lz),                              CGeoPoint(ln - 0.08 * width, le + 0.2 * width, lz),
      CGeoPoint(rn - 0.08 * width, re - 0.2 * width, rz),        CGeoPoint(rn - 0.08, re, rz),
      CGeoPoint(rn, re, rz),                                     CGeoPoint(rn - 0.08 * width + 0.2, re - 0.25 * width, rz)};
  dc->SelectObject(warning ? &warn : &normal);
  DrawPlanViewPolygon(dc, toWindow, view, bladeOutline, blade);

  dc->SelectObject(&normal);
  dc->SelectObject(bodyFill);
  DrawPlanViewPolygon(dc, toWindow, view, polys[kBodyOutline], body);
  DrawPlanViewPolygon(dc, toWindow, view, polys[kRearTiller], body);
  dc->SelectObject(propulsionFill);
  DrawPlanViewPolygon(dc, toWindow, view, polys[kBodyTop], body);
  DrawPlanViewPolygon(dc, toWindow, view, polys[kCab], body);
  DrawPlanViewPolygon(dc, toWindow, view, polys[kLeftCabSide], body);
  DrawPlanViewPolygon(dc, toWindow, view, polys[kRightCabSide], body);

  if (*RenderFlags() & kRenderCrossHair) {
    CPen crossHair;
    crossHair.CreatePen(PS_SOLID, kThickPen, outline);
    dc->SelectObject(&crossHair);
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, primary);
    // The thin pen is selected again before crossHair goes out of scope, since a pen should not be
    // deleted while the device context still holds it.
    dc->SelectObject(&normal);
  }

  // The winch cable from the body centre to the anchor.
  if (centre.Ok2DGrid()) {
    LOGBRUSH white{BS_SOLID, kWhite, 0};
    CPen cable;
    cable.CreatePen(PS_GEOMETRIC | PS_SOLID, kThickPen, &white);
    dc->SelectObject(&cable);
    POINT from{}, to{};
    // Both ends of the cable are grid points already, so no frame is passed to the conversion.
    toWindow(view, centre, nullptr, from);
    toWindow(view, AnchorPoint(), nullptr, to);
    dc->MoveTo(from.x, from.y);
    dc->LineTo(to.x, to.y);
    dc->SelectObject(&normal);
  }
}

void CSnowGroomer::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_blade || !m_body)
    return;
  std::array<std::vector<CGeoPoint>, kDrawingListCount> polys;
  CGeo7PTrans body, blade;
  CGeoLine surfaceLine;
  bool surfaceLineShown = false;
  {
    CSingleLock hold(&m_machineLock, TRUE);
    polys = m_drawingPolys;
    body = m_bodyTrans;
    blade = m_blade->Trans();
    // The boom into the body frame: turned by its angle against the body about the pivot.
    const double c = NormaliseSensorAngle(m_boomPitch - m_mainSlope);
    // The boom pitch is absolute, while drawing through the body frame adds the body's slope, so
    // the slope is subtracted first. With pitch 0.30 and main slope 0.10 the angle is 0.20, and a
    // point 2 m along the boom lands 1.960 ahead of and 0.397 above the pivot. Only the local copy
    // is turned; the stored outline stays in the boom frame, so redraws do not add up.
    for (CGeoPoint& p : polys[kBoom]) {
      const double n = p.Northing(), z = p.Elevation();
      p = CGeoPoint(m_boomPivot.Northing() + n * std::cos(c) - z * std::sin(c), m_boomPivot.Easting(),
                    m_boomPivot.Elevation() + n * std::sin(c) + z * std::cos(c));
    }
    CImplement* primary = Implement();
    if (primary->SurfaceIntersectionMode() != 0) {
      surfaceLine = primary->GetSurfaceIntersectAtPPOI();
      // An unset horizontal distance means no usable intersection line, so nothing is drawn even
      // though the mode is on.
      surfaceLineShown = surfaceLine.GridHDistance() != GEO_UNSET;
    }
  }

  KeepTools keep(dc);
  const COLORREF outline = _complementarycolor(background);
  CPen normal, thick, warn;
  normal.CreatePen(PS_SOLID, kThinPen, outline);
  thick.CreatePen(PS_SOLID, kThickPen, outline);
  warn.CreatePen(PS_SOLID, kThinPen, kWarningColor);
  CBrush bodyBrush, propulsionBrush, lightGrey, darkGrey;
  CBrush* bodyFill = GetBodyBrush(&bodyBrush);
  CBrush* propulsionFill = GetPropulsionBrush(&propulsionBrush);
  lightGrey.CreateSolidBrush(kLightGrey);
  darkGrey.CreateSolidBrush(kDarkGrey);

  dc->SelectObject(&normal);
  dc->SelectObject(bodyFill);
  if (SensorDrawnNormally(m_boomSensor))
    dc->SelectObject(&darkGrey);
  else
    dc->SelectObject(&warn);
  // The body frame serves here because the boom's points were moved into it above; the blade side
  // further down goes through its own frame.
  DrawProfileViewPolygon(dc, polys[kBoom], body, viewTrans);
  dc->SelectObject(&darkGrey);
  DrawProfileViewPolygon(dc, polys[kTiller], body, viewTrans);
  DrawProfileViewPolygon(dc, polys[kLowerBody], body, viewTrans);
  if (SensorDrawnNormally(m_bodySensor))
    dc->SelectObject(bodyFill);
  else
    dc->SelectObject(&warn);
  DrawProfileViewPolygon(dc, polys[kUpperBody], body, viewTrans);
  dc->SelectObject(&lightGrey);
  DrawProfileViewPolygon(dc, polys[kWindows], body, viewTrans);
  dc->SelectObject(&thick);
  dc->SelectObject(propulsionFill);
  DrawProfileViewPolygon(dc, polys[kTrack], body, viewTrans);
  dc->SelectObject(&normal);
  if (SensorDrawnNormally(m_bladeSensor))
    dc->SelectObject(&darkGrey);
  else
    dc->SelectObject(&warn);
  DrawProfileViewPolygon(dc, polys[kBladeSide], blade, viewTrans);
  dc->SelectObject(&darkGrey);
  // Drawn after the track and the tiller so that the arm stays visible where it overlaps them.
  DrawProfileViewPolygon(dc, polys[kTillerArm], body, viewTrans);

  if (surfaceLineShown) {
    LOGBRUSH white{BS_SOLID, kWhite, 0};
    CPen dotted;
    // A geometric pen is needed because a dotted pen made the simple way turns solid when wider
    // than one pixel.
    dotted.CreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_SQUARE, kSurfaceLinePen, &white);
    dc->SelectObject(&dotted);
    std::vector<CGeoPoint> line = {surfaceLine.StartPt(), surfaceLine.EndPt()};
    // The surface line belongs to no machine frame, so a default-constructed transform takes the
    // frame's place.
    CGeo7PTrans none;
    DrawProfileViewPolyline(dc, line, none, viewTrans);
    dc->SelectObject(&normal);
  }
}

void CSnowGroomer::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_blade || !m_body)
    return;
  CGeoPoint leftGrid, rightGrid, left, right;
  CGeo7PTrans frame;
  bool isBlade = false;
  double t = 0.0, scoopWidth = 0.0, scoopHeight = 0.0, bodyHeight = 0.0, bodyWidth = 0.0;
  {
    CSingleLock hold(&m_machineLock, TRUE);
    // Anything other than the blade being primary falls to the body, so the section always shows
    // exactly one plough.
    CSnowPlough* plough = Implement() == m_blade ? m_blade : m_body;
    isBlade = plough == m_blade;
    t = plough->Height();
    scoopWidth = m_blade->ScoopWidth();
    scoopHeight = m_blade->ScoopHeight();
    bodyHeight = m_bodyHeight;
    bodyWidth = m_bodyWidth;
    plough->LeftEdge(leftGrid, true, false);
    plough->RightEdge(rightGrid, true, false);
    plough->LeftEdge(left, false, false);
    plough->RightEdge(right, false, false);
    frame = plough->Trans();
  }
  // The offsets are added in the plough's frame before the transform, so the shapes tilt with the
  // plough instead of standing upright on the screen.
  const auto inFrame = [&](CGeoPoint edge, double east, double elevation) {
    return SectionPoint(Through(frame, edge.Northing(), edge.Easting() + east, edge.Elevation() + elevation), viewTrans);
  };
  {
    // This inner block ends before the text is drawn, which gives the text the pen and brush that
    // were selected on entry.
    KeepTools keep(dc);
    CPen normal;
    normal.CreatePen(PS_SOLID, kThinPen, _complementarycolor(background));
    CBrush grey;
    grey.CreateSolidBrush(kSectionGrey);
    dc->SelectObject(&normal);
    dc->SelectObject(&grey);
    // The corners go round the shape: bottom left, bottom right, top right, top left. Exchanging
    // the last two would make the sides cross.
    POINT plough[] = {SectionPoint(Grid(leftGrid), viewTrans), SectionPoint(Grid(rightGrid), viewTrans),
                      inFrame(right, 0.0, t), inFrame(left, 0.0, t)};
    dc->Polygon(plough, 4);
    if (isBlade) {
      // The scoop wings either side of the blade.
      const double sh = (t - scoopHeight) / 2.0;
      // The wing's outer edge is centred on the blade's height. With t = 1.0 and a scoop height of
      // 0.6, sh is 0.2 and the outer edge runs from 0.2 to 0.8, while the inner edge keeps the
      // full height.
      POINT rightWing[] = {inFrame(right, 0.0, 0.0), inFrame(right, scoopWidth, sh),
                           inFrame(right, scoopWidth, t - sh), inFrame(right, 0.0, t)};
      dc->Polygon(rightWing, 4);
      POINT leftWing[] = {inFrame(left, -scoopWidth, sh), inFrame(left, 0.0, 0.0), inFrame(left, 0.0, t),
                          inFrame(left, -scoopWidth, t - sh)};
      dc->Polygon(leftWing, 4);
    } else {
      // The cab block on the body.
      CBrush bodyBrush;
      dc->SelectObject(GetBodyBrush(&bodyBrush));
      // The height left above the plough, so that the cab's top, t + t2, comes out at the body
      // height.
      const double t2 = bodyHeight - t;
      // Inset of the cab from each edge: with a body width of 4 and edges 4 m apart it is 1.2,
      // which leaves a cab 1.6 wide.
      const double o = 0.3 * bodyWidth;
      POINT cab[] = {inFrame(left, o, t), inFrame(right, -o, t), inFrame(right, -o, t + t2), inFrame(left, o, t + t2)};
      dc->Polygon(cab, 4);
    }
  }
  DrawSectionViewText(dc, leftGrid, rightGrid);
}
