// CTrencher: its outlines in machine coordinates (x ahead, y right, z up from the boom pivot),
// the points the views centre on, the footprint the avoidance checks test and the edges the
// as-built recording cuts.
#include "rigvane/trenchers/Trencher.h"

#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/propulsion/2Track.h"
#include "platform/mfc/Dc.h"
#include "rigvane/trenchers/TrencherModels.h"
#include "tessam/GeoPolyLine.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The as-built shape words: the attachment's pair, then the front and rear track pairs.
constexpr WORD kAttachmentShape = 160;
constexpr WORD kFrontTracksShape = 0;
constexpr WORD kRearTracksShape = 32;
// The mark of the rear track pair.
constexpr WORD kRearPairBit = 4;

// The plan and profile focus values that move a view's point.
constexpr int kFocusOnAntenna = 1;
// Any other focus value leaves the point as CMachine::GetViewPoints set it.
constexpr int kFocusOnTracksFront = 2;

constexpr COLORREF kUntrustworthy = RGB(255, 0, 0);
// The render flag that asks for the emphasised cross hairs.
constexpr DWORD kRenderCrossHairs = 2;
// Cross-hair arms (pixels), plain and emphasised.
constexpr int kCrossArm = 10;
constexpr int kEmphasisedCrossArm = 20;
// The elevation control marker in the section: its base this far above the tip and this wide.
constexpr int kMarkerHeight = 16;
// An even width, so that half of it falls on each side of the tip: 6 pixels left and 6 right.
constexpr int kMarkerWidth = 12;

enum class ViewKind { Profile, Section };

// A point of a part's frame through that frame and the view's: profile windows take x from the
// elevation, section windows from the easting; both take y from the northing.
POINT ViewPoint(CGeoPoint point, CGeo7PTrans& frame, CGeo7PTrans& view, ViewKind kind)
{
  // The order of the two steps matters: the frame turns the part's own coordinates into grid ones,
  // and the view's transform takes those on to the window. The casts cut off the fraction of a
  // pixel.
  geo_nee p{point.Northing(), point.Easting(), point.Elevation()};
  frame.Transform(p);
  view.Transform(p);
  return POINT{static_cast<LONG>(kind == ViewKind::Profile ? p.elev : p.east), static_cast<LONG>(p.north)};
}

// Fills and outlines with whatever pen and brush the caller has selected. An outline that was
// never built is empty and draws nothing. GDI closes the polygon itself, so the first point is not
// repeated.
void ViewPolygon(CDC* dc, const std::vector<CGeoPoint>& points, CGeo7PTrans& frame, CGeo7PTrans& view, ViewKind kind)
{
  if (points.empty())
    return;
  std::vector<POINT> window;
  window.reserve(points.size());
  for (const CGeoPoint& point : points)
    window.push_back(ViewPoint(point, frame, view, kind));
  dc->Polygon(window.data(), static_cast<int>(window.size()));
}

void Cross(CDC* dc, POINT at, int arm)
{
  dc->MoveTo(at.x, at.y - arm);
  // LineTo leaves out its end pixel, so one is added to make the arms equal: an arm of 10 covers
  // 10 pixels on each side of the centre, 21 in all.
  dc->LineTo(at.x, at.y + arm + 1);
  dc->MoveTo(at.x - arm, at.y);
  dc->LineTo(at.x + arm + 1, at.y);
}

} // namespace

// ---- drawing ----

void CTrencher::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !toWindow || !m_tracks || !m_chain || !m_attachment)
    return;
  const COLORREF complement = _complementarycolor(background);
  CPen outline, emphasis;
  outline.CreatePen(PS_SOLID, 1, complement);
  emphasis.CreatePen(PS_SOLID, 3, complement);
  CBrush body, propulsion, red;
  GetBodyBrush(&body);
  GetPropulsionBrush(&propulsion);
  red.CreateSolidBrush(kUntrustworthy);
  std::vector<CGeoPoint> leftTrack, rightTrack, bodyPlan;
  CGeo7PTrans bodyFrame;
  {
    // The outlines and the body frame are copied under one lock, so they belong together and the
    // drawing below runs without holding up the event thread.
    std::lock_guard<std::mutex> hold(m_drawingLock);
    leftTrack = m_outlines[kLeftTrackPlan];
    rightTrack = m_outlines[kRightTrackPlan];
    bodyPlan = m_outlines[kBodyPlan];
    bodyFrame = m_bodyTrans;
  }
  CPen* oldPen = dc->SelectObject(&outline);
  CBrush* oldBrush = dc->SelectObject(&propulsion);

  // 1. Tracks, 2. body.
  DrawPlanViewPolygon(dc, toWindow, view, leftTrack, bodyFrame);
  DrawPlanViewPolygon(dc, toWindow, view, rightTrack, bodyFrame);
  // Red takes the place of the usual fill while the body's orientation is invalid; the shape is
  // still drawn where the last frame put it. The boom below is treated alike on its own test.
  dc->SelectObject(BodyOrientationInvalid() ? &red : &body);
  DrawPlanViewPolygon(dc, toWindow, view, bodyPlan, bodyFrame);

  // 3. The boom, never wider than half the body.
  dc->SelectObject(BoomOrientationInvalid() ? &red : &propulsion);
  const double W = m_attachment->Width();
  const double R = m_attachment->Radius();
  // An attachment 3.0 wide on a body 2.0 wide gives a boom drawn 1.0 wide; an attachment 0.6 wide
  // keeps its 0.6. The attachment itself is drawn at its full width.
  const double w = std::min(W, BodyWidth() / 2.0);
  // One copy serves the boom, the attachment and the alignment point, so a pass of the event
  // thread in the middle of the drawing cannot pull them apart.
  DrawnPose pose = DrawnPoseCopy();
  CGeoPoint& pivot = pose.boomPivot;
  CGeoPoint& attach = pose.attachPoint;
  // The corners run round the outline, across at the pivot and back across at the attach point.
  // With the last two swapped the sides would cross and the polygon would be drawn as a bow tie.
  std::vector<CGeoPoint> boom = {{pivot.Northing(), pivot.Easting() - w / 2.0, pivot.Elevation()},
                                 {pivot.Northing(), pivot.Easting() + w / 2.0, pivot.Elevation()},
                                 {attach.Northing(), attach.Easting() + w / 2.0, attach.Elevation()},
                                 {attach.Northing(), attach.Easting() - w / 2.0, attach.Elevation()}};
  DrawPlanViewPolygon(dc, toWindow, view, boom, pose.chain);

  // 4. The attachment.
  dc->SelectObject(&propulsion);
  // Seen from above it is a rectangle about the origin of the attachment's frame: its radius ahead
  // and behind, half its width to each side.
  std::vector<CGeoPoint> attachment = {{-R, -W / 2.0, 0.0}, {-R, W / 2.0, 0.0}, {R, W / 2.0, 0.0}, {R, -W / 2.0, 0.0}};
  DrawPlanViewPolygon(dc, toWindow, view, attachment, pose.attachment);

  // 5. Cross hairs.
  const bool emphasised = (*RenderFlags() & kRenderCrossHairs) != 0;
  // This model has a cross at the origin of the attachment's frame at all times, and the flag
  // merely makes it larger and thicker. Other models get cross hairs only when the flag asks for
  // them.
  if (m_model == Tesmec885RSConfiguration::StaticIdentifier()) {
    POINT origin{0, 0};
    toWindow(view, CGeoPoint(0.0, 0.0, 0.0), &pose.attachment, origin);
    dc->SelectObject(emphasised ? &emphasis : &outline);
    Cross(dc, origin, emphasised ? kEmphasisedCrossArm : kCrossArm);
  } else if (emphasised) {
    dc->SelectObject(&emphasis);
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, pose.attachment);
  }

  // 6. The alignment point the tracks steer by.
  if (m_tracks->SteeringSurfaceIterator()) {
    const geo_nee at = pose.alignmentPoint;
    // The point is drawn only once steering has found one. It is handed over with no frame, unlike
    // the attachment's points above, which come with theirs.
    if (at.north != GEO_UNSET && at.east != GEO_UNSET) {
      POINT window{0, 0};
      toWindow(view, CGeoPoint(at.north, at.east, at.elev), nullptr, window);
      const bool tesmec = ControlType() == L"Tesmec";
      dc->SelectObject(tesmec ? &emphasis : &outline);
      Cross(dc, window, tesmec ? kEmphasisedCrossArm : kCrossArm);
    }
  }

  // 7.
  dc->SelectObject(oldPen);
  // The caller's pen and brush go back before the local ones are destroyed on return, because a
  // GDI object must not be deleted while a device context still has it selected. A return added
  // above must do the same.
  dc->SelectObject(oldBrush);
}

// Later shapes cover earlier ones, so the order sets what is seen in front: body, cab, boom,
// attachment and, last, the track. The frame of the boom and attachment comes from the drawn pose,
// that of the rest from the body.
void CTrencher::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_chain || !m_attachment)
    return;
  CPen outline;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  CBrush body, propulsion, red;
  GetBodyBrush(&body);
  GetPropulsionBrush(&propulsion);
  red.CreateSolidBrush(kUntrustworthy);
  std::vector<CGeoPoint> bodySide, cab, trackSide, boomSide;
  CGeo7PTrans bodyFrame;
  {
    std::lock_guard<std::mutex> hold(m_drawingLock);
    bodySide = m_outlines[kBodySide];
    cab = m_outlines[kCab];
    trackSide = m_outlines[kTrackSide];
    boomSide = m_outlines[kBoomSide];
    bodyFrame = m_bodyTrans;
  }
  CPen* oldPen = dc->SelectObject(&outline);
  CBrush* oldBrush = dc->SelectObject(BodyOrientationInvalid() ? &red : &body);
  ViewPolygon(dc, bodySide, bodyFrame, viewTrans, ViewKind::Profile);
  ViewPolygon(dc, cab, bodyFrame, viewTrans, ViewKind::Profile);
  dc->SelectObject(BoomOrientationInvalid() ? &red : &propulsion);
  DrawnPose pose = DrawnPoseCopy();
  ViewPolygon(dc, boomSide, pose.chain, viewTrans, ViewKind::Profile);

  // The attachment seen from the side, its corners turned back by its roll.
  dc->SelectObject(&propulsion);
  const double R = m_attachment->Radius();
  const double roll = pose.roll;
  auto unrolled = [&](double x, double y, double z) {
    const double a = -roll;
    return CGeoPoint(x, y * std::cos(a) - z * std::sin(a), y * std::sin(a) + z * std::cos(a));
  };
  // Two opposite corners of the square round the attachment. With a roll of 0.1 and R = 1 the
  // first becomes (-1, 0.0998, 0.995); the frame then rolls it forward by the same angle, so the
  // roll does not flatten the circle.
  const POINT a = ViewPoint(unrolled(-R, 0.0, R), pose.attachment, viewTrans, ViewKind::Profile);
  const POINT b = ViewPoint(unrolled(R, 0.0, -R), pose.attachment, viewTrans, ViewKind::Profile);
  // Which corner ends up left or on top depends on the view, so the two are sorted into the left,
  // top, right and bottom that Ellipse takes.
  dc->Ellipse(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));

  ViewPolygon(dc, trackSide, bodyFrame, viewTrans, ViewKind::Profile);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// Tests only the device context, since the two helpers each test for the parts they need: without
// tracks the arm is still drawn, and without an attachment the body is. The arm comes second and
// covers the body.
void CTrencher::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  CPen outline;
  outline.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  CBrush body, propulsion, red;
  GetBodyBrush(&body);
  GetPropulsionBrush(&propulsion);
  red.CreateSolidBrush(kUntrustworthy);
  CPen* oldPen = dc->SelectObject(&outline);
  CBrush* oldBrush = dc->SelectObject(BodyOrientationInvalid() ? &red : &body);
  SectionDrawBody(dc, viewTrans);
  dc->SelectObject(BoomOrientationInvalid() ? &red : &propulsion);
  SectionDrawArm(dc, background, viewTrans);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// Draws with the pen and brush selected by the caller, which is how an untrustworthy body turns
// red here.
void CTrencher::SectionDrawBody(CDC* dc, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_tracks)
    return;
  const double rL = m_tracks->LeftLeg().right, rR = m_tracks->RightLeg().right;
  const double zb = CalcBodyBottom(), zt = CalcBodyTop();
  CGeo7PTrans bodyFrame;
  {
    std::lock_guard<std::mutex> hold(m_drawingLock);
    bodyFrame = m_bodyTrans;
  }
  ViewPolygon(dc, {{0.0, rL, zb}, {0.0, rR, zb}, {0.0, rR, zt}, {0.0, rL, zt}}, bodyFrame, viewTrans, ViewKind::Section);
}

// The attachment is drawn with the caller's brush, standing on its middle edge point: W = 2, R =
// 0.5 and an edge at y = 0, z = -0.5 give a rectangle from -1 to 1 across and from -0.5 to 0.5 in
// height. The background is needed for the marker's own pen.
void CTrencher::SectionDrawArm(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_attachment)
    return;
  DrawnPose pose = DrawnPoseCopy();
  CGeoPoint& m = pose.midEdge;
  const double W = m_attachment->Width(), R = m_attachment->Radius();
  const double x = m.Northing(), y = m.Easting(), z = m.Elevation();
  CGeo7PTrans& frame = pose.attachment;
  ViewPolygon(dc, {{x, y - W / 2.0, z}, {x, y - W / 2.0, z + 2.0 * R}, {x, y + W / 2.0, z + 2.0 * R}, {x, y + W / 2.0, z}},
              frame, viewTrans, ViewKind::Section);

  // The elevation control point: a red triangle standing on its tip.
  const POINT tip =
      ViewPoint(CGeoPoint(x, y + m_attachment->ElevControlOffsetFromMidPoint(), z), frame, viewTrans, ViewKind::Section);
  // Window y grows downwards, so the base has the smaller y: a tip at (100, 200) has its base from
  // (94, 184) to (106, 184). The size is in pixels and does not follow the view's scale.
  POINT marker[3] = {tip, {tip.x - kMarkerWidth / 2, tip.y - kMarkerHeight}, {tip.x + kMarkerWidth / 2, tip.y - kMarkerHeight}};
  CPen edge;
  edge.CreatePen(PS_SOLID, 1, _complementarycolor(background));
  CBrush fill;
  fill.CreateSolidBrush(kUntrustworthy);
  CPen* oldPen = dc->SelectObject(&edge);
  CBrush* oldBrush = dc->SelectObject(&fill);
  dc->Polygon(marker, 3);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// A drawn size derived from the pivot height, not a measured one: a pivot 1.2 above the ground
// gives a radius of 0.2.
double CTrencher::CalcTrackRadius()
{
  return m_pivotHeight / 6.0;
}

// One track radius above the ground, level with the middle of the track's rounded ends: for a
// pivot height of 1.2 this is -1.0, where the ground is at -1.2.
double CTrencher::CalcBodyBottom()
{
  return -5.0 / 6.0 * m_pivotHeight;
}

double CTrencher::CalcBodyTop()
{
  return std::max(BodyHeight() - m_pivotHeight, m_pivotHeight / 4.0);
}

// Builds everything in local vectors and takes the lock only to hand them over, so a view never
// sees half a set. The sizes are read once here: a change to them shows only after another call.
// Without tracks the outlines, except the avoidance one, become empty; without chain or attachment
// just the boom's does.
void CTrencher::CreateDrawingPolys()
{
  std::vector<CGeoPoint> outlines[kOutlineCount];
  if (m_tracks) {
    const double H = m_pivotHeight;
    const double BL = BodyLength();
    const double Y = m_offsetRight;
    const double TL = m_tracks->TrackLength();
    const double TW = m_tracks->TrackWidth();
    const C2Track::Leg left = m_tracks->LeftLeg();
    const C2Track::Leg right = m_tracks->RightLeg();
    const double r = CalcTrackRadius();
    const double zb = CalcBodyBottom();
    const double zt = CalcBodyTop();
    // The right leg places both tracks along the machine. A leg 0.5 ahead with a track length of 3
    // gives a rear end at -1 and a front end at 2, and the body's rear is then put at -0.5.
    const double xr = right.ahead - TL / 2.0;
    const double xf = xr + TL;
    // The track ends are drawn every 30 degrees.
    const double s = r * std::sin(std::numbers::pi / 6.0);
    // At 30 degrees up from the bottom the arc has gone s outwards and e upwards; at 60 degrees it
    // has gone r - e outwards and s upwards, as the sine and cosine change places. For r = 0.2, s
    // is 0.1 and e about 0.027.
    const double e = r - r * std::cos(std::numbers::pi / 6.0);
    const double bodyRear = xr / 2.0;
    const double bodyFront = bodyRear + BL;

    outlines[kBodySide] = {{bodyRear, Y, zt}, {bodyFront, Y, zt}, {bodyFront, Y, zb}, {bodyRear, Y, zb}};

    const double h = zt - zb;
    // The cab reaches one body height above the body's top, and its foot lies a quarter of the way
    // up the body. With zb = -1.0 and zt = 0.8 it runs from -0.55 to 2.6.
    const double zc = zb + 2.0 * h;
    const double xm = (bodyRear + bodyFront) / 2.0;
    const double xt = (xf + xr) / 2.0;
    outlines[kCab] = {{xm, Y, zc}, {xt, Y, zc}, {xt, Y, zb + h / 4.0}, {xm, Y, zb + h / 4.0}};

    // Runs along the ground, up round the front end, back along the top and down round the rear
    // end; the order must be kept for the polygon to be a simple one.
    outlines[kTrackSide] = {{xr, Y, -H},
                            {xf, Y, -H},
                            {xf + s, Y, -H + e},
                            {xf + r - e, Y, -H + s},
                            {xf + r, Y, r - H},
                            {xf + r - e, Y, r - H + s},
                            {xf + s, Y, 2 * r - H - e},
                            {xf, Y, 2 * r - H},
                            {xr, Y, 2 * r - H},
                            {xr - s, Y, 2 * r - H - e},
                            {xr - r + e, Y, r - H + s},
                            {xr - r, Y, r - H},
                            {xr - r + e, Y, -H + s},
                            {xr - s, Y, -H + e}};

    outlines[kBodyPlan] = {
        {bodyRear, left.right - Y, zb}, {bodyFront, left.right - Y, zb}, {bodyFront, right.right - Y, zb},
        {bodyRear, right.right - Y, zb}};
    // Each track is a rectangle at ground level, centred on its leg and one track width across;
    // the two share the same ends.
    auto trackPlan = [&](double legRight) {
      const double y = legRight - Y;
      return std::vector<CGeoPoint>{
          {xr, y - TW / 2.0, -H}, {xr, y + TW / 2.0, -H}, {xf, y + TW / 2.0, -H}, {xf, y - TW / 2.0, -H}};
    };
    outlines[kLeftTrackPlan] = trackPlan(left.right);
    outlines[kRightTrackPlan] = trackPlan(right.right);

    if (m_chain && m_attachment) {
      const double L = m_chain->Length();
      const double R = m_attachment->Radius();
      // The boom runs backwards from the pivot at the origin. With H = 1.2, L = 4 and R = 0.5 it
      // is 0.3 high at the pivot, its underside falls to -0.5 at x = -2, and it is 1.0 high at x =
      // -4.
      outlines[kBoomSide] = {{0.0, 0.0, -H / 8.0}, {-L / 2.0, 0.0, -R}, {-L, 0.0, -R}, {-L, 0.0, R}, {0.0, 0.0, H / 8.0}};
    }
  }
  std::lock_guard<std::mutex> hold(m_drawingLock);
  // The avoidance outline is the avoidance polygon's own.
  outlines[kAvoidance] = std::move(m_outlines[kAvoidance]);
  // The avoidance entry goes out and comes back in this loop; left out above, its empty local
  // vector would wipe what CreateAvoidancePolygon stored.
  for (int i = 0; i < kOutlineCount; ++i)
    m_outlines[i] = std::move(outlines[i]);
}

// Returns a copy made while the lock is held, so the caller may keep it. An index outside the
// enumeration, kOutlineCount included, gives an empty list.
std::vector<CGeoPoint> CTrencher::OutlinePoints(Outline outline) const
{
  if (outline < 0 || outline >= kOutlineCount)
    return {};
  std::lock_guard<std::mutex> hold(m_drawingLock);
  return m_outlines[outline];
}

void CTrencher::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section)
{
  // The base fills in all three points first. The section point stays as it is, and without tracks
  // so do the other two.
  CMachine::GetViewPoints(plan, profile, section);
  if (!m_tracks)
    return;
  CGeo7PTrans body;
  {
    std::lock_guard<std::mutex> hold(m_drawingLock);
    body = m_bodyTrans;
  }
  // The points are set at ground level in the body's frame. With a track length of 3 and the left
  // leg 0.5 ahead, the tracks' front is 2.0 ahead.
  auto focus = [&](int which, CGeoPoint& point) {
    if (which == kFocusOnAntenna)
      point = CGeoPoint(m_mainOffsetAhead, -m_offsetRight, -m_pivotHeight);
    else if (which == kFocusOnTracksFront)
      point = CGeoPoint(m_tracks->TrackLength() / 2.0 + m_tracks->LeftLeg().ahead, -m_offsetRight, -m_pivotHeight);
    else
      return;
    // Reached only by a point just set in body coordinates; the early return keeps the base's own
    // point from being transformed as well.
    point.GridTransform(body);
  };
  focus(m_planFocus, plan);
  focus(m_profileFocus, profile);
}

bool CTrencher::CreateAvoidancePolygon(CGeoPolyLine& polygon, double)
{
  // Without an attachment, chain or tracks the polygon ends up with no points, the stored outline
  // is emptied too, and the result is still true, so a caller cannot tell this case from the
  // return value.
  polygon.Reset();
  std::vector<CGeoPoint> outline;
  if (m_attachment && m_chain && m_tracks) {
    CGeoPoint m;
    m_attachment->MidEdge(m, false);
    double a = std::numbers::pi / 2.0;
    if (!m_attachment->GetMainSlope(a))
      a = std::numbers::pi / 2.0;
    const double R = m_attachment->Radius();
    // The footprint is as wide as the distance between the two tracks' centres, whatever the
    // attachment's width: legs at -1 and 1 give 2, half of it on each side of the middle edge
    // point.
    const double g = m_tracks->RightLeg().right - m_tracks->LeftLeg().right;
    const double turned = std::numbers::pi / 2.0 - a;
    const double x1 = m.Northing() - 2.0 * R * std::cos(turned);
    const double y1 = m.Easting() - g / 2.0;
    const double z1 = m.Elevation() - 2.0 * R * std::sin(turned);
    const double x3 = x1 - m_chain->PlanLength();
    const double z3 = z1 + m_chain->Length() * std::sin(a);
    const CGeoPoint p1(x1, y1, z1), p2(x1, y1 + g, z1), p3(x3, y1 + g, z3), p4(x3, y1, z3);
    outline = {p1, p2, p3, p4};
  }
  CGeo7PTrans body;
  {
    // The outline is kept in machine coordinates for OutlinePoints; only the caller's polygon is
    // moved to the grid, with the frame copied here.
    std::lock_guard<std::mutex> hold(m_drawingLock);
    m_outlines[kAvoidance] = outline;
    body = m_bodyTrans;
  }
  for (const CGeoPoint& point : outline)
    polygon.Add(point);
  polygon.Close(1);
  polygon.GridTransform(body);
  return true;
}

// With grid false the point stays in machine coordinates and no lock is taken. The lock is not
// recursive, so a caller must not hold it when asking for a grid point.
bool CTrencher::TrackEdge(double ahead, double right, CGeoPoint& point, bool grid)
{
  point = CGeoPoint(ahead, right, -(m_mainOffsetAbove + m_pivotHeight));
  if (grid) {
    std::lock_guard<std::mutex> hold(m_drawingLock);
    point.GridTransform(m_bodyTrans);
  }
  return true;
}

// The front end is half a track length ahead of the leg: 3 / 2 + 0.5 = 2.0. Without tracks a
// default leg and a half length of 0 are used, and the result is still true.
bool CTrencher::AsBuiltFrontEdgeLeft(CGeoPoint& point, bool grid)
{
  const double half = m_tracks ? m_tracks->TrackLength() / 2.0 : 0.0;
  const C2Track::Leg leg = m_tracks ? m_tracks->LeftLeg() : C2Track::Leg{};
  return TrackEdge(half + leg.ahead, leg.right, point, grid);
}

bool CTrencher::AsBuiltFrontEdgeRight(CGeoPoint& point, bool grid)
{
  const double half = m_tracks ? m_tracks->TrackLength() / 2.0 : 0.0;
  const C2Track::Leg leg = m_tracks ? m_tracks->RightLeg() : C2Track::Leg{};
  return TrackEdge(half + leg.ahead, leg.right, point, grid);
}

// The rear end lies half a track length behind the leg: 0.5 - 3 / 2 = -1.0.
bool CTrencher::AsBuiltRearEdgeLeft(CGeoPoint& point, bool grid)
{
  const double half = m_tracks ? m_tracks->TrackLength() / 2.0 : 0.0;
  const C2Track::Leg leg = m_tracks ? m_tracks->LeftLeg() : C2Track::Leg{};
  return TrackEdge(leg.ahead - half, leg.right, point, grid);
}

bool CTrencher::AsBuiltRearEdgeRight(CGeoPoint& point, bool grid)
{
  const double half = m_tracks ? m_tracks->TrackLength() / 2.0 : 0.0;
  const C2Track::Leg leg = m_tracks ? m_tracks->RightLeg() : C2Track::Leg{};
  return TrackEdge(leg.ahead - half, leg.right, point, grid);
}

// Shape i owns the points 2i and 2i + 1, left before right, so the two lists must be changed
// together.
bool CTrencher::GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool, bool grid)
{
  shapes = {kAttachmentShape, kFrontTracksShape, kRearTracksShape};
  // All six points exist from the start, so the indexing below holds and a missing attachment
  // leaves its pair at the default.
  points.assign(6, CGeoPoint());
  if (m_attachment) {
    m_attachment->LeftEdge(points[0], grid, false);
    m_attachment->RightEdge(points[1], grid, false);
  }
  // Read once, so that the places of the pairs and the mark below agree even if the direction
  // changes meanwhile.
  const bool reversing = IsReversing();
  // The pair that leads in the direction of travel takes the second place. Going forwards the
  // words are 160, 0 and 36, with the front ends second; reversing they are 160, 4 and 32, with
  // the rear ends second.
  CGeoPoint* front = reversing ? &points[4] : &points[2];
  CGeoPoint* rear = reversing ? &points[2] : &points[4];
  AsBuiltFrontEdgeLeft(front[0], grid);
  AsBuiltFrontEdgeRight(front[1], grid);
  AsBuiltRearEdgeLeft(rear[0], grid);
  AsBuiltRearEdgeRight(rear[1], grid);
  // The rear pair is marked wherever it stands.
  shapes[reversing ? 1 : 2] |= kRearPairBit;
  return true;
}
