// The excavator's outline templates and its plan, profile and section drawing: the templates are
// built from the dimensions whenever they change (under the machine lock); the drawing places
// them with the current arm angles and reference points, each segment red while its sensor has
// failed outside simulation.
#include "rigvane/excavators/Excavator.h"

#include "dovrel/implement/ExcavatorAttachment.h"
#include "dovrel/implement/ExcavatorBucket.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/excavators/ExcavatorOutlines.h"
#include "tessam/GeoLine.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double kDrawPi = 3.14159265358979323846;
// Red does not always mean a failure: the same colour fills the control markers and draws the
// laser receiver's pixel. A marker therefore changes colour when the bucket under it is itself
// red.
constexpr COLORREF kFaultColour = RGB(255, 0, 0);
constexpr COLORREF kTrackPenColour = RGB(50, 50, 50);
constexpr DWORD kRenderCrossHair = 1u << 1;
constexpr DWORD kRenderBucketTeeth = 1u << 2;

// A segment's template placed at its pivot, turned up by its angle (machine frame).
std::vector<CGeoPoint> PlacedSegment(const std::vector<CGeoPoint>& outline, double angle, CGeoPoint pivot)
{
  // The turn is about the template's own origin and the shift to the pivot comes with it, so a
  // template must have its pivot end at 0, 0, 0. The transform takes its shift as east, north,
  // elevation, while geo_nee is filled north, east, elevation; swapping either pair would move the
  // segment sideways.
  const geo_nee origin{0.0, 0.0, 0.0};
  CGeo7PTrans place(origin, -angle, 0.0, 0.0, pivot.Easting(), pivot.Northing(), pivot.Elevation(), 1.0, 0.0, 0.0);
  std::vector<CGeoPoint> out;
  out.reserve(outline.size());
  for (CGeoPoint p : outline) {
    geo_nee g{p.Northing(), p.Easting(), p.Elevation()};
    place.Transform(g);
    out.emplace_back(g.north, g.east, g.elev);
  }
  return out;
}

// The attachment chain: the sensor's rotation offset (with the rotator's turn), the roll, the
// pitch of the pivot-to-edge line, then the move to `at` (machine frame).
struct AttachmentChain {
  // These three turn about the origin and carry no shift, so the template's origin lands exactly
  // on `at`. Their order matters, since turns about different axes do not commute: offset and
  // rotator first, then roll, then pitch.
  CGeo7PTrans first, roll, pitch;
  CGeoPoint at;
  // Cleared by the section view for a cutting wheel, whose section is placed without the pitch
  // turn.
  bool withPitch = true;
  CGeoPoint Place(CGeoPoint p)
  {
    geo_nee g{p.Northing(), p.Easting(), p.Elevation()};
    first.Transform(g);
    roll.Transform(g);
    if (withPitch)
      pitch.Transform(g);
    // The move is added after the last turn. Added earlier, it would be rotated too and swing the
    // attachment away from its reference point.
    return CGeoPoint(g.north + at.Northing(), g.east + at.Easting(), g.elev + at.Elevation());
  }
  std::vector<CGeoPoint> Place(const std::vector<CGeoPoint>& outline)
  {
    std::vector<CGeoPoint> out;
    out.reserve(outline.size());
    for (const CGeoPoint& p : outline)
      out.push_back(Place(p));
    return out;
  }
};

AttachmentChain MakeChain(double sensorRotationOffset, double rotation, double roll, double angle, CGeoPoint at)
{
  const geo_nee origin{0.0, 0.0, 0.0};
  AttachmentChain chain;
  chain.first.Set(origin, -sensorRotationOffset, 0.0, rotation, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  chain.roll.Set(origin, 0.0, roll, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  // The quarter turn sets the zero pose: at an angle of -90 degrees, with the pivot-to-edge line
  // hanging straight down, the sum is 0 and the template is not pitched. At 0 degrees the template
  // is turned by 90.
  chain.pitch.Set(origin, -geo_normalised_bearing(angle + kDrawPi / 2.0), 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  chain.at = at;
  return chain;
}

// A machine-frame point on the screen of a profile view (x from the transformed elevation, y
// from the northing, as the profile windows' transforms lay them out) or of a section view (x
// from the transformed easting, y from the northing).
enum class ViewKind { Profile, Section };

// Takes the point from the machine frame through the body transform and then the view's, in that
// order. The casts drop the fraction towards zero, so 10.9 becomes 10 and -10.9 becomes -10.
POINT ScreenPoint(CGeoPoint p, CGeo7PTrans& body, CGeo7PTrans& view, ViewKind kind = ViewKind::Profile)
{
  geo_nee g{p.Northing(), p.Easting(), p.Elevation()};
  body.Transform(g);
  view.Transform(g);
  return POINT{static_cast<LONG>(kind == ViewKind::Profile ? g.elev : g.east), static_cast<LONG>(g.north)};
}

std::vector<POINT> ScreenPoints(const std::vector<CGeoPoint>& points, CGeo7PTrans& body, CGeo7PTrans& view,
                                ViewKind kind = ViewKind::Profile)
{
  std::vector<POINT> out;
  out.reserve(points.size());
  for (const CGeoPoint& p : points)
    out.push_back(ScreenPoint(p, body, view, kind));
  return out;
}

void Fill(CDC* dc, const std::vector<POINT>& points)
{
  // BuildOutlines leaves the templates that do not apply empty; these are skipped here, as Polygon
  // needs at least two points.
  if (points.size() >= 2)
    dc->Polygon(points.data(), static_cast<int>(points.size()));
}

// The turn of three screen points: positive clockwise on a screen whose y grows downwards.
double Turn(POINT a, POINT b, POINT c)
{
  // With a (0,0), b (10,0), c (10,10) the result is 10 * 10 - 0 * 10 = 100, a clockwise turn on
  // the screen. The factors are cast to double so that far off-screen coordinates do not overflow
  // LONG when multiplied. Three points in a line give 0.
  return static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(b.y - a.y) * (c.x - a.x);
}

// A null sensor does not count as failed, so a segment with no sensor fitted keeps its normal
// colour.
bool SensorFailed(vendrak::CAttitudeSensor* sensor) { return sensor && !sensor->IsOnline(); }

} // namespace

// ---- Outlines ----

void CExcavator::BuildOutlines()
{
  // Every template is emptied first because some are refilled only under a condition: the
  // secondary boom when there is one, and either the bucket or the wheel. Without this, a switch
  // of attachment would leave the former shape behind. No lock is taken here, so the caller must
  // hold the machine lock that TakeDrawingPose copies under.
  for (auto* outline : {&m_planBodyOutline, &m_planCabOutline, &m_profileCabOutline, &m_profileUpperBodyOutline,
                        &m_boomOutline, &m_secondaryBoomOutline, &m_stickOutline, &m_bucketOutline,
                        &m_cuttingWheelOutline, &m_trackOutline, &m_sectionOpeningOutline, &m_sectionTopOutline,
                        &m_sectionBackOutline, &m_sectionLeftOutline, &m_sectionRightOutline,
                        &m_wheelSectionOutline})
    outline->clear();

  CGeoPoint pivot = m_points[BoomPivotPoint];
  ExcavatorOutlineDimensions d;
  d.pivotNorth = pivot.Northing();
  d.pivotEast = pivot.Easting();
  d.pivotElevation = pivot.Elevation();
  d.boomLength = m_excavator.BoomLength;
  // A length of zero stands for no secondary boom, whatever length the dimensions still hold.
  d.secondaryBoomLength = HasSecondaryBoom() ? m_excavator.SecondaryBoomLength : 0.0;
  d.stickLength = m_excavator.StickLength;
  d.pivotHeight = m_excavator.BoomPivotHeightAboveTracks;

  ExcavatorPlanBodyOutline(d, m_planBodyOutline);
  ExcavatorPlanCabOutline(d, m_planCabOutline);
  ExcavatorBoomOutline(d.boomLength, HasSecondaryBoom(), m_boomOutline);
  if (HasSecondaryBoom())
    ExcavatorSecondaryBoomOutline(d.secondaryBoomLength, d.boomLength, m_secondaryBoomOutline);
  ExcavatorStickOutline(d.stickLength, m_stickOutline);
  ExcavatorProfileCabOutline(d, m_profileCabOutline);
  ExcavatorProfileUpperBodyOutline(d, m_profileUpperBodyOutline);

  const XMLExcavatorAttachment record = CurrentAttachmentRecord();
  // The implement's width is kept in step with the record here; GetViewPoints reads Width() back
  // to find the edge of the attachment.
  if (m_attachment)
    m_attachment->SetWidth(record.Width);
  // A tilting attachment is outlined with its calculated distance instead of its plain length. The
  // same value goes to the bucket outline and to the section, so the two views agree on the size.
  const double f = (record.Flags & kExcavatorAttachmentTilting) ? record.CalculatedDistance : record.Length;
  const double wheelRadius = record.WheelDiameter / 2.0;
  // The wheel and bucket outlines exclude each other. The wheel is a circle about the template's
  // origin, so it is placed by its centre, whereas the section below is given the radius.
  if (record.Flags & kExcavatorAttachmentCuttingWheel)
    CreateProfileViewCircle(0.0, 0.0, wheelRadius, m_cuttingWheelOutline, 0.0);
  else
    ExcavatorBucketOutline(f, record.BaseAngle, (record.Flags & kExcavatorAttachmentMirrored) != 0, m_bucketOutline);
  ExcavatorTrackOutline(d, m_trackOutline);

  ExcavatorSectionOutlines section;
  ExcavatorSectionOutline(record.Width, f, record.BaseAngle, record.SideAngle, record.Flags, wheelRadius, section);
  // The section's edge points stand in the reference points until the next pass puts the real
  // edges there.
  m_points[LeftEdgePoint] = section.left;
  m_points[RightEdgePoint] = section.right;
  // The wheel points are written only for a cutting wheel; with another attachment they keep their
  // former values, so readers must check the flag before using them, as the plan and section views
  // do.
  if (record.Flags & kExcavatorAttachmentCuttingWheel) {
    m_points[WheelLeftPoint] = section.left;
    m_points[WheelRightPoint] = section.right;
  }
  m_sectionOpeningOutline = section.opening;
  m_sectionTopOutline = section.top;
  m_sectionBackOutline = section.back;
  m_sectionLeftOutline = section.leftSide;
  m_sectionRightOutline = section.rightSide;
  m_wheelSectionOutline = section.wheel;
}

// ---- What a drawing reads ----

// What one drawing reads of the machine, copied at once under the machine lock: the event pass
// moves the body frame, the arm and the attachment's points under it, and a switch or an edit of
// the attachment replaces its record, the outlines and the attachment itself under it. The views
// draw from the copy, each on its own thread.
struct CExcavator::DrawingPose {
  // Machine-frame points: each one still has to go through `body` before it is on the grid.
  CGeoPoint points[ExcavatorPointCount];
  CGeo7PTrans body;
  XMLExcavatorAttachment record;
  bool secondaryBoom = false;
  double boomLength = 0.0, secondaryBoomLength = 0.0, stickLength = 0.0;
  double boom = 0.0, secondary = 0.0, stick = 0.0, attachment = 0.0, roll = 0.0, rotation = 0.0;
  double mainSlope = 0.0;
  bool externalAngleSource = false;
  bool externalBodyOK = false, externalBoomOK = false, externalSecondaryBoomOK = false;
  bool externalStickOK = false, externalBucketOK = false;
  std::vector<CGeoPoint> planBody, planCab, profileCab, profileUpperBody, boomOutline, secondaryBoomOutline,
      stickOutline, bucketOutline, cuttingWheelOutline, trackOutline, sectionOpening, sectionTop, sectionBack,
      sectionLeft, sectionRight, wheelSection;
  // The attachment's primary point (the middle of the edge without one), the surface normal at
  // it when its elevation is controlled normal to the surface, and where across the edge its
  // elevation is controlled.
  CGeoPoint primary;
  // Guards surfaceNormal, which keeps its default value when this is false.
  bool normalToSurface = false;
  CGeoLine surfaceNormal;
  bool bestFit = false;
  double elevationOffset = 0.0;
};

CExcavator::DrawingPose CExcavator::TakeDrawingPose()
{
  // The lock is held until the return, so the points, angles, record and outlines all belong to
  // one state of the machine. Copying them under separate locks could pair the outline of one
  // attachment with the record of another.
  CSingleLock pass(&m_machineLock, TRUE);
  DrawingPose pose;
  std::copy(std::begin(m_points), std::end(m_points), std::begin(pose.points));
  pose.body = m_bodyTrans;
  pose.record = CurrentAttachmentRecord();
  pose.secondaryBoom = HasSecondaryBoom();
  pose.boomLength = m_excavator.BoomLength;
  pose.secondaryBoomLength = m_excavator.SecondaryBoomLength;
  pose.stickLength = m_excavator.StickLength;
  pose.boom = m_excavatorBoomAngle;
  pose.secondary = m_excavatorSecondaryBoomAngle;
  pose.stick = m_excavatorStickAngle;
  pose.attachment = m_excavatorAttachmentAngle;
  pose.roll = m_excavatorAttachmentRoll;
  pose.rotation = m_excavatorAttachmentRotation;
  pose.mainSlope = m_mainSlope;
  pose.externalAngleSource = m_externalAngleSource;
  pose.externalBodyOK = m_externalBodyOK;
  pose.externalBoomOK = m_externalBoomOK;
  pose.externalSecondaryBoomOK = m_externalSecondaryBoomOK;
  pose.externalStickOK = m_externalStickOK;
  pose.externalBucketOK = m_externalBucketOK;
  pose.planBody = m_planBodyOutline;
  pose.planCab = m_planCabOutline;
  pose.profileCab = m_profileCabOutline;
  pose.profileUpperBody = m_profileUpperBodyOutline;
  pose.boomOutline = m_boomOutline;
  pose.secondaryBoomOutline = m_secondaryBoomOutline;
  pose.stickOutline = m_stickOutline;
  pose.bucketOutline = m_bucketOutline;
  pose.cuttingWheelOutline = m_cuttingWheelOutline;
  pose.trackOutline = m_trackOutline;
  pose.sectionOpening = m_sectionOpeningOutline;
  pose.sectionTop = m_sectionTopOutline;
  pose.sectionBack = m_sectionBackOutline;
  pose.sectionLeft = m_sectionLeftOutline;
  pose.sectionRight = m_sectionRightOutline;
  pose.wheelSection = m_wheelSectionOutline;
  // The fallback is in the machine frame, like the other points of the pose, because the profile
  // view puts the primary point through the body transform with the rest of the attachment.
  if (!PrimaryPointOfInterest(pose.primary, false))
    pose.primary = m_points[MidEdgePoint];
  pose.normalToSurface = m_implement->IsElevationControlNormalToSurface();
  if (pose.normalToSurface)
    pose.surfaceNormal = m_implement->GetSurfaceIntersectAtPPOI();
  pose.bestFit = m_implement->IsBestFitElevationControl();
  pose.elevationOffset = m_implement->ElevControlOffsetFromMidPoint();
  return pose;
}

// ---- Plan view ----

void CExcavator::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc)
    return;
  DrawingPose pose = TakeDrawingPose();
  // In simulation no segment turns red, whatever the sensors or the external source report.
  const bool live = !m_simulatorActive.load();
  const COLORREF complement = _complementarycolor(background);
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, complement);
  CBrush fault;
  fault.CreateSolidBrush(kFaultColour);
  CBrush body;
  GetBodyBrush(&body);
  CBrush propulsion;
  GetPropulsionBrush(&propulsion);
  // The previous pen and brush are kept so that they can be selected back before the local ones
  // are destroyed; a GDI object must not be deleted while a device context still holds it.
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&body);
  auto brushFor = [&](bool failed) { return live && failed ? &fault : &body; };
  CGeoPoint* points = pose.points;

  // The attachment.
  const XMLExcavatorAttachment& record = pose.record;
  // Either of two sources can fail the segment: a fitted sensor that is offline, or, when the
  // angles come from outside, that source's own flag. The external flags count for nothing while
  // the external source is not in use.
  const bool bucketFailed = (SensorFailed(m_bucketInclinometer) || SensorFailed(m_tiltInclinometer)) ||
                            (pose.externalAngleSource && !pose.externalBucketOK);
  dc->SelectObject(brushFor(bucketFailed));
  if (record.Flags & kExcavatorAttachmentCuttingWheel) {
    const double r = record.WheelDiameter / 2.0;
    CGeoPoint l = points[WheelLeftPoint], rt = points[WheelRightPoint];
    // Seen from above, the wheel is a rectangle reaching one radius behind and ahead of its two
    // end points. For a diameter of 1.2 and end points at north 5.0 the corners lie at 4.4 and
    // 5.6. They are listed going round, so the polygon does not cross itself.
    std::vector<CGeoPoint> wheel = {CGeoPoint(l.Northing() - r, l.Easting(), l.Elevation()),
                                    CGeoPoint(rt.Northing() - r, rt.Easting(), rt.Elevation()),
                                    CGeoPoint(rt.Northing() + r, rt.Easting(), rt.Elevation()),
                                    CGeoPoint(l.Northing() + r, l.Easting(), l.Elevation())};
    DrawPlanViewPolygon(dc, toWindow, view, wheel, pose.body);
  } else {
    if (*RenderFlags() & kRenderBucketTeeth)
      DrawPlanViewThickDottedLine(dc, toWindow, view, points[LeftEdgePoint], points[RightEdgePoint],
                                  pose.body);
    // The top points follow in reverse, right before left, so that the outline runs round the
    // bucket. Left before right would give a bow tie.
    std::vector<CGeoPoint> bucket = {points[LeftEdgePoint], points[RightEdgePoint], points[RightTopPoint],
                                     points[LeftTopPoint]};
    DrawPlanViewPolygon(dc, toWindow, view, bucket, pose.body);
  }
  if (*RenderFlags() & kRenderCrossHair) {
    // The cross hairs find the point of interest on the attachment, which a switch replaces
    // under the machine lock.
    CSingleLock pass(&m_machineLock, TRUE);
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, pose.body);
  }

  // The arm's plan outlines are each drawing's own: several plan views may draw at once, each
  // on its own thread.
  const double L = pose.boomLength;
  // One buffer serves each arm part in turn, so a part must be drawn before the next rectangle is
  // built. Later polygons cover earlier ones: the body lies over the secondary boom, then come the
  // stick and, on top, the main boom.
  std::vector<CGeoPoint> arm;
  if (pose.secondaryBoom) {
    dc->SelectObject(brushFor(SensorFailed(m_secondaryBoomInclinometer) ||
                              (pose.externalAngleSource && !pose.externalSecondaryBoomOK)));
    // The size comes from the main boom's length, not the secondary boom's, so both boom parts are
    // drawn to the same measure: 0.9 for a boom of 6.
    ExcavatorPlanArmRectangle(points[BoomJointPoint], points[StickPivotPoint], 0.15 * L, arm);
    DrawPlanViewPolygon(dc, toWindow, view, arm, pose.body);
  }
  dc->SelectObject(
      brushFor(SensorFailed(m_bodyInclinometer) || (pose.externalAngleSource && !pose.externalBodyOK)));
  DrawPlanViewPolygon(dc, toWindow, view, pose.planBody, pose.body);
  DrawPlanViewPolygon(dc, toWindow, view, pose.planCab, pose.body);
  dc->SelectObject(
      brushFor(SensorFailed(m_stickInclinometer) || (pose.externalAngleSource && !pose.externalStickOK)));
  ExcavatorPlanArmRectangle(points[StickPivotPoint], points[BucketPivotPoint], 0.15 * pose.stickLength, arm);
  DrawPlanViewPolygon(dc, toWindow, view, arm, pose.body);
  dc->SelectObject(
      brushFor(SensorFailed(m_boomInclinometer) || (pose.externalAngleSource && !pose.externalBoomOK)));
  // The main boom ends at the joint when there is a secondary boom and otherwise runs straight to
  // the stick pivot.
  ExcavatorPlanArmRectangle(points[BoomPivotPoint],
                            pose.secondaryBoom ? points[BoomJointPoint] : points[StickPivotPoint], 0.15 * L,
                            arm);
  DrawPlanViewPolygon(dc, toWindow, view, arm, pose.body);

  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// ---- Profile view ----

void CExcavator::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  DrawingPose pose = TakeDrawingPose();
  const bool live = !m_simulatorActive.load();
  const COLORREF complement = _complementarycolor(background);
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, complement);
  CPen redPen;
  redPen.CreatePen(PS_SOLID, 1, kFaultColour);
  CBrush fault;
  fault.CreateSolidBrush(kFaultColour);
  CBrush complementBrush;
  complementBrush.CreateSolidBrush(complement);
  CBrush body;
  GetBodyBrush(&body);
  CBrush propulsion;
  GetPropulsionBrush(&propulsion);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&body);
  auto brushFor = [&](bool failed) { return live && failed ? &fault : &body; };
  CGeoPoint* points = pose.points;
  CGeo7PTrans& bodyTrans = pose.body;

  const bool external = pose.externalAngleSource;
  // An external source's angles are used as they come. The machine's own have the main slope taken
  // off, since the segments are placed in the machine frame and the body transform then moves the
  // whole machine. A boom at 40 degrees on a slope of 5 is placed at 35; leaving the 5 in would
  // count the slope twice.
  const double pitch = external ? 0.0 : pose.mainSlope;
  auto relative = [&](double angle) { return external ? angle : NormaliseSensorAngle(angle - pitch); };
  const double boom = relative(pose.boom);
  const double secondary = relative(pose.secondary);
  const double stick = relative(pose.stick);
  const double bucketAngle = relative(pose.attachment);
  const double roll = pose.roll;
  const double rotation = pose.rotation;
  const XMLExcavatorAttachment& record = pose.record;
  const bool bucketFailed = SensorFailed(m_bucketInclinometer) || SensorFailed(m_tiltInclinometer) ||
                            (external && !pose.externalBucketOK);
  const bool bodyFailed = SensorFailed(m_bodyInclinometer) || (external && !pose.externalBodyOK);

  dc->SelectObject(brushFor(bodyFailed));
  DrawProfileViewPolygon(dc, pose.profileCab, bodyTrans, viewTrans);

  // The joints from the relative angles, as the kinematics place them.
  CGeoPoint pivot = points[BoomPivotPoint];
  // Without a secondary boom the joint stays at the pivot and the main boom is the last link. A
  // boom of 6 at 30 degrees puts the stick pivot 5.196 ahead and 3.0 up; a secondary boom of 2 at
  // 0 degrees then adds 2 ahead. The easting does not change along the arm.
  CGeoPoint joint = pivot;
  if (pose.secondaryBoom)
    joint = CGeoPoint(pivot.Northing() + std::cos(boom) * pose.boomLength, pivot.Easting(),
                      pivot.Elevation() + std::sin(boom) * pose.boomLength);
  const double lastAngle = pose.secondaryBoom ? secondary : boom;
  const double lastLength = pose.secondaryBoom ? pose.secondaryBoomLength : pose.boomLength;
  CGeoPoint stickPivot(joint.Northing() + std::cos(lastAngle) * lastLength, joint.Easting(),
                       joint.Elevation() + std::sin(lastAngle) * lastLength);
  const CGeoPoint primary = pose.primary;

  const bool tilting = (record.Flags & kExcavatorAttachmentTilting) != 0;
  bool tiltDrawn = false;
  std::vector<POINT> tiltOutlines;
  // The size check also drops a tilting attachment whose bucket outline is empty; tiltOutlines
  // then stays empty and drawTilt does nothing.
  if (tilting && pose.bucketOutline.size() >= static_cast<std::size_t>(kExcavatorBucketOutlinePoints)) {
    // The same template is placed at both ends of the edge, left first, giving the two sides of
    // the bucket. Once rolled they fall on different places of the screen, which is what shows the
    // tilt.
    for (ExcavatorPoint edge : {LeftEdgePoint, RightEdgePoint}) {
      AttachmentChain chain =
          MakeChain(record.SensorRotationOffset, rotation, roll, bucketAngle, points[edge]);
      std::vector<POINT> outline = ScreenPoints(chain.Place(pose.bucketOutline), bodyTrans, viewTrans);
      // Each side is brought to exactly 20 points by repeating its last point, so the right side
      // starts at index 20, where DrawProfileTiltBucketToDC looks for it. An outline of 12 points
      // would get 8 copies of its last one; the true count is passed separately, so the copies are
      // not drawn.
      outline.resize(20, outline.empty() ? POINT{0, 0} : outline.back());
      tiltOutlines.insert(tiltOutlines.end(), outline.begin(), outline.end());
    }
  }
  auto drawTilt = [&] {
    if (tiltOutlines.size() != 40)
      return;
    CBrush* brush = brushFor(bucketFailed);
    DrawProfileTiltBucketToDC(dc, &pen, brush, tiltOutlines.data(),
                              static_cast<int>(pose.bucketOutline.size()));
    POINT marker[3];
    // The marker sits at the tooth of the left side, the first of the two outlines.
    ExcavatorMarkerTriangle(tiltOutlines[kExcavatorBucketToothIndex], marker);
    const bool failed = live && bucketFailed;
    // On a bucket painted red for a failure a red marker would not be seen, so it takes the
    // complement colour there. The pen is put back below because the segments drawn next rely on
    // it; each of them selects its own brush.
    dc->SelectObject(failed ? &pen : &redPen);
    dc->SelectObject(failed ? &complementBrush : &fault);
    dc->Polygon(marker, 3);
    dc->SelectObject(&pen);
    tiltDrawn = true;
  };
  // What is painted later covers what is there. At rolls that put the bucket behind the arm it
  // goes down first; otherwise it is drawn after the arm and the upper body, and tiltDrawn keeps
  // it from being drawn twice.
  if (tilting && ExcavatorTiltBucketDrawnBehind(roll))
    drawTilt();

  dc->SelectObject(brushFor(SensorFailed(m_stickInclinometer) || (external && !pose.externalStickOK)));
  // The stick, secondary boom, boom and upper body are painted in this order, so each overlaps the
  // one before it at their common joint.
  std::vector<CGeoPoint> placed = PlacedSegment(pose.stickOutline, stick, stickPivot);
  DrawProfileViewPolygon(dc, placed, bodyTrans, viewTrans);
  if (pose.secondaryBoom) {
    dc->SelectObject(
        brushFor(SensorFailed(m_secondaryBoomInclinometer) || (external && !pose.externalSecondaryBoomOK)));
    placed = PlacedSegment(pose.secondaryBoomOutline, secondary, joint);
    DrawProfileViewPolygon(dc, placed, bodyTrans, viewTrans);
  }
  dc->SelectObject(brushFor(SensorFailed(m_boomInclinometer) || (external && !pose.externalBoomOK)));
  placed = PlacedSegment(pose.boomOutline, boom, pivot);
  DrawProfileViewPolygon(dc, placed, bodyTrans, viewTrans);
  dc->SelectObject(brushFor(bodyFailed));
  DrawProfileViewPolygon(dc, pose.profileUpperBody, bodyTrans, viewTrans);

  if (tilting && !tiltDrawn)
    drawTilt();
  if (!tilting) {
    dc->SelectObject(brushFor(bucketFailed));
    const std::vector<CGeoPoint>& outline =
        (record.Flags & kExcavatorAttachmentCuttingWheel) ? pose.cuttingWheelOutline : pose.bucketOutline;
    // A bucket or wheel that does not tilt is placed once, at the primary point, where a tilting
    // bucket is placed at each edge.
    AttachmentChain chain = MakeChain(record.SensorRotationOffset, rotation, roll, bucketAngle, primary);
    placed = chain.Place(outline);
    DrawProfileViewPolygon(dc, placed, bodyTrans, viewTrans);
  }

  CPen trackPen;
  trackPen.CreatePen(PS_SOLID, 3, kTrackPenColour);
  dc->SelectObject(&trackPen);
  dc->SelectObject(&propulsion);
  DrawProfileViewPolygon(dc, pose.trackOutline, bodyTrans, viewTrans);

  // The receiver's point is drawn only when all three of its coordinates are valid.
  if (points[LaserReceiverPoint].Ok3DGrid())
    dc->SetPixel(ScreenPoint(points[LaserReceiverPoint], bodyTrans, viewTrans), kFaultColour);

  if (pose.normalToSurface) {
    CGeoLine& normal = pose.surfaceNormal;
    if (normal.Ok3DGrid() && normal.GridSlopeDistance() != GEO_UNSET) {
      LOGBRUSH white{BS_SOLID, RGB(255, 255, 255), 0};
      CPen dotted;
      dotted.CreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_SQUARE, 2, &white);
      dc->SelectObject(&dotted);
      // The ends go through the view transform alone, without the body's, so the line must already
      // be in grid coordinates. As in ScreenPoint's profile case, x comes from the elevation and y
      // from the northing.
      geo_nee a{normal.StartPt().Northing(), normal.StartPt().Easting(), normal.StartPt().Elevation()};
      geo_nee b{normal.EndPt().Northing(), normal.EndPt().Easting(), normal.EndPt().Elevation()};
      viewTrans.Transform(a);
      viewTrans.Transform(b);
      dc->MoveTo(static_cast<int>(a.elev), static_cast<int>(a.north));
      dc->LineTo(static_cast<int>(b.elev), static_cast<int>(b.north));
    }
  }
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// `outlines` must hold 40 points, the left side from 0 and the right side from 20; `bucketPoints`
// tells how many of each 20 are real. The caller's pen and brush are selected again at the end.
void CExcavator::DrawProfileTiltBucketToDC(CDC* dc, CPen* pen, CBrush* brush, POINT* outlines,
                                           int bucketPoints)
{
  if (!dc || !pen || !brush || !outlines)
    return;
  POINT* a = outlines;
  POINT* b = outlines + 20;
  const int n = std::min(bucketPoints, 20);
  // Index 8 is read below to find which way the sides face, so fewer than nine points cannot be
  // drawn.
  if (n < 9)
    return;
  // Both sides come from one template and wind the same way, so the turn of one settles which is
  // nearer. A side seen exactly edge on gives 0 and counts as behind.
  const bool aBehind = Turn(a[0], a[4], a[8]) <= 0.0;
  POINT* back = aBehind ? a : b;
  POINT* front = aBehind ? b : a;
  CBrush hollow;
  hollow.CreateStockObject(NULL_BRUSH);
  CPen* oldPen = dc->SelectObject(pen);
  CBrush* oldBrush = dc->SelectObject(&hollow);
  // The far side is an outline without fill; the strips and the near side painted later hide the
  // parts that should not be seen.
  dc->Polygon(back, n);
  dc->MoveTo(a[0].x, a[0].y);
  dc->LineTo(b[0].x, b[0].y);
  dc->MoveTo(a[4].x, a[4].y);
  dc->LineTo(b[4].x, b[4].y);

  LOGPEN style{};
  pen->GetLogPen(&style);
  // The tooth line runs over the edge just drawn between the two points at index 4. It takes the
  // complement of the pen's colour so that its dots stand out from that line.
  LOGBRUSH tooth{BS_SOLID, _complementarycolor(style.lopnColor), 0};
  CPen toothPen;
  toothPen.CreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_SQUARE, 3, &tooth);
  dc->SelectObject(&toothPen);
  dc->MoveTo(a[4].x, a[4].y);
  dc->LineTo(b[4].x, b[4].y);

  CPen none;
  // The strips between the sides are filled without a pen, so their joins do not show as lines
  // across the bucket.
  none.CreateStockObject(NULL_PEN);
  dc->SelectObject(&none);
  dc->SelectObject(brush);
  // Each strip joins one segment of the left side to the same segment of the right, and only
  // strips that turn clockwise on the screen, facing the viewer, are filled. With 12 points i runs
  // from 8 down to 1, so the segment from point 0 to 1 and the last ones get no strip.
  for (int i = n - 4; i >= 1; --i) {
    POINT face[4] = {a[i], a[i + 1], b[i + 1], b[i]};
    if (Turn(face[0], face[1], face[2]) > 0.0)
      dc->Polygon(face, 4);
  }
  // The near side comes last, over the strips, still filled with the brush selected before the
  // loop.
  dc->SelectObject(pen);
  dc->Polygon(front, n);
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// ---- Section view ----

void CExcavator::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc)
    return;
  DrawingPose pose = TakeDrawingPose();
  const bool live = !m_simulatorActive.load();
  const COLORREF complement = _complementarycolor(background);
  const XMLExcavatorAttachment& record = pose.record;
  const bool mirrored = (record.Flags & kExcavatorAttachmentMirrored) != 0;
  const double alpha =
      pose.externalAngleSource ? pose.attachment : ExcavatorWrapTwoPi(pose.attachment - pose.mainSlope);
  const double roll = pose.roll;
  const double omega = ExcavatorWrapTwoPi(pose.rotation);
  const double c = ExcavatorSectionRollCosine(roll);
  // The attachment's attitude with the sensor's offset added. Together with the roll's cosine and
  // the mirrored flag it decides which faces are turned to the viewer.
  const double beta = ExcavatorWrapTwoPi(record.SensorRotationOffset + alpha);
  const bool wheel = (record.Flags & kExcavatorAttachmentCuttingWheel) != 0;
  // The section templates have their origin at the middle of the edge, or at the wheel's middle
  // point for a cutting wheel, so `at` must be chosen to match.
  AttachmentChain chain = MakeChain(record.SensorRotationOffset, omega, roll, alpha,
                                    pose.points[wheel ? WheelMidPoint : MidEdgePoint]);
  CGeo7PTrans& bodyTrans = pose.body;

  CPen redPen;
  redPen.CreatePen(PS_SOLID, 1, kFaultColour);
  CBrush redBrush;
  redBrush.CreateSolidBrush(kFaultColour);
  CPen complementPen;
  complementPen.CreatePen(PS_SOLID, 1, complement);
  CBrush complementBrush;
  complementBrush.CreateSolidBrush(complement);
  CBrush body;
  GetBodyBrush(&body);
  CBrush propulsion;
  GetPropulsionBrush(&propulsion);
  const bool bucketFailed = live && (SensorFailed(m_bucketInclinometer) || SensorFailed(m_tiltInclinometer));
  CPen* oldPen = dc->SelectObject(&complementPen);
  CBrush* oldBrush = dc->SelectObject(bucketFailed ? &redBrush : &body);
  // Places one face and fills it with the pen and brush selected at the time, so a change of brush
  // must come before the call.
  auto face = [&](const std::vector<CGeoPoint>& outline) {
    Fill(dc, ScreenPoints(chain.Place(outline), bodyTrans, viewTrans, ViewKind::Section));
  };

  if (wheel) {
    chain.withPitch = false;
    face(pose.wheelSection);
  } else {
    // The sides go down first, then the top and back when they are turned to the viewer, and the
    // opening last, over them, in the propulsion brush so that it differs from the shell.
    face(pose.sectionLeft);
    face(pose.sectionRight);
    if (ExcavatorSectionTopFaceShown(beta, c, mirrored))
      face(pose.sectionTop);
    if (ExcavatorSectionBackFaceShown(beta, c, mirrored))
      face(pose.sectionBack);
    if (ExcavatorSectionOpeningShown(beta, mirrored)) {
      dc->SelectObject(&propulsion);
      face(pose.sectionOpening);
    }
    // Corners 0 and 3 of the opening are the ends of the line the squares are set along; the size
    // check keeps index 3 in range when the opening is empty.
    if ((*RenderFlags() & kRenderBucketTeeth) && pose.sectionOpening.size() == 4) {
      const POINT from =
          ScreenPoint(chain.Place(pose.sectionOpening[0]), bodyTrans, viewTrans, ViewKind::Section);
      const POINT to =
          ScreenPoint(chain.Place(pose.sectionOpening[3]), bodyTrans, viewTrans, ViewKind::Section);
      dc->SelectObject(&complementBrush);
      for (POINT centre : ExcavatorEdgeSquareCentres(from, to)) {
        POINT square[4];
        ExcavatorEdgeSquare(centre, square);
        dc->Polygon(square, 4);
      }
    }
  }

  // With best fit the elevation is not controlled at a single place across the edge, so there is
  // no point to mark.
  if (!pose.bestFit) {
    // The offset is laid along the template's east axis and goes through the same chain as the
    // faces, so the marker stays on the edge as the bucket rolls. An offset of 0 marks the middle.
    const POINT tip = ScreenPoint(chain.Place(CGeoPoint(0.0, pose.elevationOffset, 0.0)), bodyTrans,
                                  viewTrans, ViewKind::Section);
    POINT arrow[3];
    ExcavatorMarkerTriangle(tip, arrow);
    dc->SelectObject(bucketFailed ? &complementPen : &redPen);
    dc->SelectObject(bucketFailed ? &complementBrush : &redBrush);
    dc->Polygon(arrow, 3);
  }
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

// ---- View points and bearings ----

void CExcavator::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& primary)
{
  // The views ask on their own threads; the event pass moves what this reads under the lock.
  CSingleLock pass(&m_machineLock, TRUE);
  CGeoPoint poi;
  if (!PrimaryPointOfInterest(poi, false))
    poi = m_points[MidEdgePoint];
  // Turned to grid before focus is defined, since focus hands out this value as it stands when a
  // distance is missing.
  primary = poi;
  primary.GridTransform(m_bodyTrans);

  const double offset = m_implement->ElevControlOffsetFromMidPoint();
  const double halfWidth = m_implement->Width() / 2.0;
  // Only the sign of the offset counts: the view centres on the edge itself. With a width of 1.8,
  // an offset of 0.3 gives 0.9 across, -0.3 gives -0.9 and 0 gives 0.
  const double across = offset > 0.0 ? halfWidth : offset < 0.0 ? -halfWidth : 0.0;
  auto focus = [&](double distance, CGeoPoint& out) {
    // A distance may be missing in either of two forms, the geodesy library's unset value or the
    // record's null value. Letting one through would put the focus at a meaningless place.
    if (distance == GEO_UNSET || distance == XML_NULL_DOUBLE) {
      out = primary;
      return;
    }
    CGeoPoint pivot = m_points[BoomPivotPoint];
    // The distance and the shift across are added in the machine frame, so they run along and
    // across the machine; the transform to grid must follow, or they would run north and east.
    out = CGeoPoint(pivot.Northing() + distance, pivot.Easting() + across, pivot.Elevation());
    out.GridTransform(m_bodyTrans);
  };
  focus(m_excavator.PlanViewFocusDistFromExcavatorBoomPivot, plan);
  focus(m_excavator.ProfileViewFocusDistFromExcavatorBoomPivot, profile);
}

double CExcavator::SectionDrawingBearing()
{
  CSingleLock pass(&m_machineLock, TRUE);
  const double bearing = Bearing();
  const XMLExcavatorAttachment record = CurrentAttachmentRecord();
  // Without tilt the section is seen along the machine's own bearing.
  if (!(record.Flags & kExcavatorAttachmentTilting))
    return bearing;
  // Copies are transformed, so the reference points themselves stay in the machine frame.
  CGeoPoint left = m_points[LeftEdgePoint], right = m_points[RightEdgePoint];
  left.GridTransform(m_bodyTrans);
  right.GridTransform(m_bodyTrans);
  if (!left.Ok2DGrid() || !right.Ok2DGrid())
    return bearing;
  CGeoLine edge(left, right);
  // The edge runs from left to right, so a quarter turn back gives the direction the attachment
  // faces. An edge running due east, 90 degrees, gives 0; one running due north gives -90, wrapped
  // to 270.
  return ExcavatorWrapTwoPi(edge.GridAzimuth() - kDrawPi / 2.0);
}
