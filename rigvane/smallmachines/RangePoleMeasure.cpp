// CRangePole: the point on the ground under the pole tip. Observations, topo points and the
// navigation update put the tip where the tilted pole stands when the receiver reports its tilt;
// the cut/fill is taken at the navigation's tip, and the plan view draws the pole upright whatever
// its heading.
#include "rigvane/smallmachines/RangePole.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/HeadingSensor.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "dovrel/totalstation/TotalStation.h"
#include "morvath/Geo7PTrans.h"
#include "morvath/StdTransform.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "project/SiteParameters.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace rangepole_measure {

// Marks a missing value. The code compares against it with == and !=, so it has to be passed on
// untouched and tested before any arithmetic.
constexpr double kNoValue = 2e-308;
constexpr DWORD kCrossHairsOnly = 2;
constexpr int kCrossHalf = 10;
constexpr double kAntennaRadiusOfMetre = 0.4;
constexpr double kBoxWidthOfMetre = 0.35;
constexpr double kBoxHeightOfMetre = 0.7;
constexpr WORD kNoFix = 0xFFFF;

// Restores the pen and brush a drawing found selected.
class KeepTools {
public:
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

bool Inside(const POINT& p, int width, int height)
{
  return p.x >= 0 && p.x < width && p.y >= 0 && p.y <= height;
}

// Whether the three tilt angles are numbers that place a tip: a corrupt record can hold one
// that is not a number or infinite, which the limits do not catch.
bool FiniteAngles(double x, double y, double z)
{
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

} // namespace rangepole_measure

// ---- Tilt ----

CGeoPoint CRangePole::CompensatedTip(CGeoPoint antenna, double x, double y, double z, double offset,
                                     double siteRotation)
{
  // The receiver's bearing is turned into the site's grid by taking off the site rotation: z 30
  // with a rotation of 10 gives 20. With no localization, or a rotation of zero, z is used as it
  // came.
  double heading = z;
  if (siteRotation != rangepole_measure::kNoValue && siteRotation != 0.0)
    heading = geo_normalised_bearing(z) - geo_normalised_bearing(siteRotation);
  // The pole is modelled from the antenna down: its tip lies at (0, 0, -offset), which the
  // transform rotates by the negated angles and shifts to the antenna. With no tilt, an antenna at
  // elevation 102 and an offset of 2 give a tip at 100.
  CGeo7PTrans tilt(geo_nee{0.0, 0.0, 0.0}, -x, -y, -heading, antenna.Easting(), antenna.Northing(),
                   antenna.Elevation(), 1.0, 0.0,
                   0.0);
  CGeoPoint tip(0.0, 0.0, -offset);
  tip.GridTransform(tilt);
  return tip;
}

// A tilt of exactly kMaxTiltAngle is refused, while a magnitude equal to kMaxTiltMagnitude passes;
// without a magnitude the angles alone decide. Callers run FiniteAngles first, since comparisons
// with a NaN are false and would let it through.
bool CRangePole::TiltAccepted(double x, double y, int magnitude)
{
  if (std::fabs(x) >= kMaxTiltAngle || std::fabs(y) >= kMaxTiltAngle)
    return false;
  return magnitude == kNoTiltMagnitude || magnitude <= kMaxTiltMagnitude;
}

// Null for a missing sensor, for a total station and for anything that is not a CGPS; callers then
// take the route without tilt. The pointer still belongs to whoever owns m_primarySensor.
CGPS* CRangePole::PrimaryReceiver()
{
  if (!m_primarySensor || m_primarySensor->GetSensorType() == CTotalStation::StaticIdentifier())
    return nullptr;
  return dynamic_cast<CGPS*>(m_primarySensor);
}

// False means no receiver, with tilt left untouched, or a missing angle. The magnitude is not part
// of that test and may still be kNoTiltMagnitude; range and finiteness are not checked either, so
// each caller applies its own limits.
bool CRangePole::ReadTilt(Tilt& tilt)
{
  CGPS* receiver = PrimaryReceiver();
  if (!receiver)
    return false;
  tilt.x = receiver->GetELCTiltRotX();
  tilt.y = receiver->GetELCTiltRotY();
  tilt.z = receiver->GetELCTiltRotZ();
  tilt.magnitude = receiver->GetELCTiltMagnitude();
  using rangepole_measure::kNoValue;
  return tilt.x != kNoValue && tilt.y != kNoValue && tilt.z != kNoValue;
}

double CRangePole::SiteRotation()
{
  CSiteParameters* site = CSiteParameters::Instance();
  jp_Calvoro::CStdTransform* localization = site ? site->Localization() : nullptr;
  return localization ? localization->HorizontalRotation() : rangepole_measure::kNoValue;
}

// Copies the primary sensor's state to the front navigation data in stages: acceptability for any
// sensor, the rest only for the exact CGPS type. With connectionTest set, a dropped link is shown
// as no fix; CalcSteering and DoMachineTextUpdate ask for that, MakeObservation does not.
void CRangePole::UpdateReceiverQuality(bool connectionTest)
{
  CNavigationData* navigation = m_navigationDataFront.get();
  if (!navigation || !m_primarySensor)
    return;
  navigation->SetAcceptablePositionQuality(m_primarySensor->CheckAcceptablePositionQuality());
  if (m_primarySensor->GetSensorType() != CGPS::StaticIdentifier())
    return;
  navigation->SetRMSValues(m_primarySensor->PosHorzRMS(), m_primarySensor->PosVertRMS());
  CGPS* receiver = dynamic_cast<CGPS*>(m_primarySensor);
  if (!receiver)
    return;
  if (connectionTest && !receiver->CommsConnected())
    navigation->SetGPSQuality(rangepole_measure::kNoFix, receiver->LinkCorrectionAge(), 0);
  else
    navigation->SetGPSQuality(receiver->PosFix(), receiver->LinkCorrectionAge(), receiver->GetELCTiltStatus());
}

// ---- Points ----

bool CRangePole::PrimaryPointOfInterest(CGeoPoint& point, bool reduced)
{
  // Unreduced, the point is in machine coordinates with the antenna as origin, so the tip is
  // simply offset below it. Reduced, it is the sensor's position lowered by the offset. Tilt is
  // not applied here, which is why CalcSteering and CalcControlData call FollowNavigationTilt
  // afterwards.
  const double offset = m_implement->SensorOffsetAbove();
  if (!reduced) {
    point = CGeoPoint(0.0, 0.0, -offset);
    return true;
  }
  m_primarySensor->GetPosition(point);
  m_primarySensor->ReduceObservation(point, offset);
  return true;
}

void CRangePole::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section)
{
  m_primarySensor->GetPosition(plan);
  profile = plan;
  section = plan;
}

double CRangePole::VerticalOffset()
{
  CGeoSurfaceIterator* iterator = PrimaryElevationIterator();
  return iterator ? iterator->AdditionalOffset() : GEO_UNSET;
}

CGeoPoint CRangePole::CalculatePOIPosition(const CString&, const CString& name)
{
  CGeoPoint point;
  m_implement->GetPOI(name, point, true);
  return point;
}

bool CRangePole::MakeObservation(SensorObservation& observation)
{
  // The base class handles observations that need no height reduction and sensors that are not GPS
  // receivers. The rest are reduced here in exactly one of two ways: straight down without a tilt,
  // or along the tilted pole.
  CGPS* receiver = PrimaryReceiver();
  if (!observation.reduceBySensorHeight || !receiver)
    return CMachine::MakeObservation(observation);

  if (!receiver->MakeObservation(observation))
    return false;
  const double offset = m_implement->SensorOffsetAbove();
  // The tilt the receiver measured the point with: by now it positions on the move again, and
  // its current reading belongs to the moving epochs (none).
  const CGPS::TiltReading measured = receiver->ObservationTilt();
  const Tilt tilt{measured.x, measured.y, measured.z, measured.magnitude};
  using rangepole_measure::kNoValue;
  if (tilt.x == kNoValue || tilt.y == kNoValue || tilt.z == kNoValue) {
    receiver->ReduceObservation(observation, offset);
  } else {
    // A refused tilt fails the whole observation instead of falling back to a vertical pole, which
    // would misplace the point. The navigation data is updated only after this test, so a refused
    // point does not reach it.
    if (!rangepole_measure::FiniteAngles(tilt.x, tilt.y, tilt.z) ||
        !TiltAccepted(tilt.x, tilt.y, tilt.magnitude))
      return false;
    observation.point = CompensatedTip(observation.point, tilt.x, tilt.y, tilt.z, offset, SiteRotation());
  }
  UpdateReceiverQuality(false);
  if (m_navigationDataFront)
    m_navigationDataFront->CalculateNavigationVariables(observation.point, Propulsion(), Bearing(),
                                                       PrimaryElevationIterator(), true);
  return true;
}

bool CRangePole::GetTopoPoints(std::vector<CGeoPoint>& points)
{
  if (!CanDoAutoTopoSurvey() || AutoTopoDisabled())
    return false;
  CGeoPoint latest;
  double bearing = 0.0;
  if (!GetPositionAndBearing(latest, bearing))
    return false;
  if (!m_primarySensor->HorzPrecisionWithinTolerance() || !m_primarySensor->VertPrecisionWithinTolerance())
    return false;
  const double offset = m_implement->SensorOffsetAbove();
  Tilt tilt{};
  // Reads the receiver's current tilt, unlike MakeObservation, to go with the latest position. A
  // refused tilt adds no point, while a missing one means the plain vertical reduction.
  if (ReadTilt(tilt)) {
    if (!rangepole_measure::FiniteAngles(tilt.x, tilt.y, tilt.z) ||
        !TiltAccepted(tilt.x, tilt.y, tilt.magnitude))
      return false;
    latest = CompensatedTip(latest, tilt.x, tilt.y, tilt.z, offset, SiteRotation());
  } else {
    m_primarySensor->ReduceObservation(latest, offset);
  }
  points.push_back(latest);
  return true;
}

// Changes point in place, or leaves it as it was when the tilt cannot be used. Unlike TiltAccepted
// it refuses a missing magnitude and does not apply kMaxTiltAngle.
void CRangePole::FollowNavigationTilt(CGeoPoint& point)
{
  Tilt tilt{};
  // The navigation follows the tilt only when the receiver also reports a magnitude in range
  // (and angles that place a tip).
  if (!ReadTilt(tilt) || tilt.magnitude == kNoTiltMagnitude || tilt.magnitude > kMaxTiltMagnitude ||
      !rangepole_measure::FiniteAngles(tilt.x, tilt.y, tilt.z))
    return;
  const double offset = m_implement->SensorOffsetAbove();
  // The point came in already lowered by the offset, so adding it back gives the antenna position
  // that CompensatedTip starts from: elevation 100 with an offset of 2 becomes 102. CGeoPoint
  // takes northing before easting.
  CGeoPoint antenna(point.Northing(), point.Easting(), point.Elevation() + offset);
  point = CompensatedTip(antenna, tilt.x, tilt.y, tilt.z, offset, SiteRotation());
}

void CRangePole::CalcSteering(CGeoPoint&)
{
  CGeoPoint point;
  // A point of interest found for slot 1 wins; without one the pole's own tip is used. The method
  // works on this local point and ignores its argument.
  if (!GetPointOfInterest(m_poiImplement[1], m_poiName[1], point, true))
    PrimaryPointOfInterest(point, true);
  FollowNavigationTilt(point);
  UpdateReceiverQuality(true);
  if (m_navigationDataFront)
    m_navigationDataFront->CalculateNavigationVariables(point, Propulsion(), Bearing(), PrimaryElevationIterator(),
                                                       false);
}

void CRangePole::DoMachineTextUpdate(bool failed)
{
  UpdateReceiverQuality(true);
  CMachine::DoMachineTextUpdate(failed);
}

// Settles the heading by precedence: an override from the propulsion, a heading sensor that is in
// use, enabled and online, the primary sensor, and last the bearing of the path travelled. The
// result goes both to m_heading and to the implement.
void CRangePole::CalcHeading(double time)
{
  double heading = GEO_UNSET;
  CGeoPoint latest;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    latest = m_lastPosition;
  }
  CString reason;
  if (latest.Ok3DGrid() && m_primarySensor->PositionDataValid(reason, m_primarySensor->NeedAPreciseFixForHeadingCalcs())) {
    CSingleLock hold(&m_positionLock, TRUE);
    m_path.UpdatePosition(latest, time);
  }
  CGeoPoint point;
  PrimaryPointOfInterest(point, true);
  if (m_propulsion->OverrideHeading(point, heading)) {
    m_primarySensor->SetSimHeading(heading);
  } else if (m_headingSensor && m_headingSensor->InUse() && m_headingSensor->Enabled() && m_headingSensor->Online()) {
    heading = m_headingSensor->GetHeading();
  } else if (!m_primarySensor->GetHeading(heading)) {
    heading = m_path.Bearing();
  }
  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = heading;
  }
  m_implement->SetHeading(heading);
}

// ---- Cut/fill ----

bool CRangePole::CalcControlData()
{
  using rangepole_measure::kNoValue;
  CGeoPoint tip;
  PrimaryPointOfInterest(tip, true);
  // The design is compared at the ground under the tip the navigation shows: where the tilted
  // pole stands, not straight below its antenna (a 2 m pole leaning 15 degrees stands half a
  // metre away and 7 cm higher).
  FollowNavigationTilt(tip);
  CGeoSurfaceIterator* iterator = PrimaryElevationIterator();
  // Cut/fill is the design elevation minus the tip's: 101.2 over a tip at 100.9 gives 0.3,
  // positive when the tip is below the design. With no iterator or no surface there, kNoValue goes
  // to implement and navigation alike and the result is false.
  const double surface = iterator ? iterator->FastElevation(tip) : kNoValue;
  const bool found = surface != kNoValue;
  const double cutFill = found ? surface - tip.Elevation() : kNoValue;
  m_implement->SetElevation(cutFill);
  if (m_navigationDataFront) {
    m_navigationDataFront->SetSurfaceElevation(surface);
    m_navigationDataFront->SetSurfaceCutFill(cutFill);
  }
  return found;
}

// The pole has a single point, so left and right report the same value. Neither recalculates;
// CalcSurfaceCutFill is the one that runs CalcControlData first.
double CRangePole::LeftCutFill()
{
  return m_implement->GetLastCalcDz();
}

double CRangePole::RightCutFill()
{
  return m_implement->GetLastCalcDz();
}

double CRangePole::CalcSurfaceCutFill()
{
  CalcControlData();
  return m_implement->GetLastCalcDz();
}

// ---- Drawing ----

void CRangePole::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  using namespace rangepole_measure;
  if (!dc || !toWindow)
    return;
  const double offset = m_implement->SensorOffsetAbove();
  POINT tip{};
  toWindow(view, CGeoPoint(0.0, 0.0, -offset), &m_bodyTrans, tip);

  KeepTools keep(dc);
  const COLORREF outline = _complementarycolor(background);
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, outline);
  CBrush antennaBrush, boxBrush;
  antennaBrush.CreateSolidBrush(CRangePole::kAntennaColor);
  boxBrush.CreateSolidBrush(CRangePole::kControllerColor);
  dc->SelectObject(&pen);
  dc->SelectObject(&antennaBrush);

  if (*RenderFlags() & kCrossHairsOnly) {
    CPen thick;
    thick.CreatePen(PS_SOLID, 2, outline);
    dc->SelectObject(&thick);
    DrawPlanViewCrossHairsAtPPOI(dc, toWindow, view, m_bodyTrans);
    return;
  }

  // The drawing limits come from the bitmap selected in the DC; the screen size serves only when
  // no bitmap can be read.
  int width = ::GetSystemMetrics(SM_CXFULLSCREEN);
  int height = ::GetSystemMetrics(SM_CYFULLSCREEN);
  if (CBitmap* bitmap = dc->GetCurrentBitmap()) {
    BITMAP info{};
    if (bitmap->GetBitmap(&info)) {
      width = info.bmWidth;
      height = info.bmHeight;
    }
  }

  // The pole is drawn upright at its true length on screen, from the tip up.
  const double length = std::max(m_poleHeight, kMinDrawnPole);
  POINT top{};
  // A second point, one pole length ahead of the tip at the same level, is projected only for the
  // scale: its pixel distance becomes the drawn length, whichever way the view is turned. A length
  // of 2 spanning 100 pixels gives 50 pixels per metre.
  toWindow(view, CGeoPoint(length, 0.0, -offset), &m_bodyTrans, top);
  const int l = static_cast<int>(geo_horz_dist(geo_nee{double(tip.x), double(tip.y), 0.0},
                                               geo_nee{double(top.x), double(top.y), 0.0}));
  const double perMetre = l / length;
  const int x = tip.x;
  const int y = tip.y;

  // Two lines side by side make the pole two pixels wide. Pole, head and box are each tested on
  // their own and left out whole when a tested corner falls outside.
  const POINT pole[] = {{x, y}, {x, y - l}, {x - 1, y}, {x - 1, y - l}};
  if (std::all_of(std::begin(pole), std::end(pole), [&](const POINT& p) { return Inside(p, width, height); })) {
    dc->MoveTo(x, y);
    dc->LineTo(x, y - l);
    dc->MoveTo(x - 1, y);
    dc->LineTo(x - 1, y - l);
  }

  const int r = static_cast<int>(kAntennaRadiusOfMetre * perMetre);
  const POINT head[] = {{x - r, y - l - r}, {x + r, y - l}};
  if (Inside(head[0], width, height) && Inside(head[1], width, height))
    dc->Ellipse(x - r, y - l - r, x + r, y - l);

  // The box sits to the right of the pole at mid-height: 50 pixels per metre give a width of 17
  // and a half-height of 17, both cut down from 17.5.
  const int boxWidth = static_cast<int>(kBoxWidthOfMetre * perMetre);
  const int boxHalf = static_cast<int>(kBoxHeightOfMetre * perMetre / 2.0);
  const int middle = y - l / 2;
  const POINT box[] = {{x + 2, middle - boxHalf},
                       {x + 2 + boxWidth, middle - boxHalf},
                       {x + 2 + boxWidth, middle + boxHalf},
                       {x + 2, middle + boxHalf}};
  if (std::all_of(std::begin(box), std::end(box), [&](const POINT& p) { return Inside(p, width, height); })) {
    dc->SelectObject(&boxBrush);
    dc->Polygon(box, 4);
  }
}

void CRangePole::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  using rangepole_measure::kCrossHalf;
  if (!dc)
    return;
  CGeoPoint tip;
  PrimaryPointOfInterest(tip, true);
  // From here on easting and northing are window pixels, so FarOffWindow can test them before the
  // casts to int.
  tip.GridTransform(viewTrans);
  // A tip far off the view, or one without a number, has no cross in it; its window pixels past
  // the int range would wrap round and draw the cross's arms across the whole view.
  if (qelv_util::FarOffWindow(tip.Easting(), tip.Northing()))
    return;
  rangepole_measure::KeepTools keep(dc);
  CPen pen;
  pen.CreatePen(PS_SOLID, 2, _complementarycolor(background));
  dc->SelectObject(&pen);
  const int x = static_cast<int>(tip.Easting());
  const int y = static_cast<int>(tip.Northing());
  dc->MoveTo(x - kCrossHalf, y);
  dc->LineTo(x + kCrossHalf, y);
  dc->MoveTo(x, y - kCrossHalf);
  dc->LineTo(x, y + kCrossHalf);
}
