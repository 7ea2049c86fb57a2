// The dual paver's steering: the machine's steering followed by the controller's own run (radius
// steering, the four-track run, the front-and-rear radii, the Wirtgen SP run), the stationing and
// control point sent to the steering controller, the Gomaco G+ curvature, design elevation and
// dowel-bar inserter; the reversing test after the heading and the station of an insert point
// corrected by its offset.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/implement/NavigationData.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/machine_controllers/WirtgenSP.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/sensor/PositionSensor.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/GeoTypes.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kStraight = 2e100;
// What a curvature frame carries for a straight.
constexpr double kStraightCurvature = -327.68;
// The controller positions of the rear and the front steering point.
const auto kRear = static_cast<SteeringControlPosition>(4);
const auto kFront = static_cast<SteeringControlPosition>(5);

bool IsSet(double value) { return value != GEO_UNSET; }

// The controllers that take their stationing from their own run.
bool OwnStationing(const CString& controller)
{
  return controller == L"Wirtgen SP" || controller == L"Wirtgen PLC" || controller == L"WirtgenR" ||
         controller == L"Wirtgen";
}

} // namespace

// ---- Steering arithmetic ----

double CDualPaver::RadiusOffset(double radius, double steerOffset, double edge)
{
  if (radius == kStraight)
    return 0.0;
  return std::copysign(std::fabs(radius - steerOffset - edge), radius);
}

void CDualPaver::FrontRearRadii(double frontStation, double frontRadius, double rearStation, double rearRadius,
                                double steerOffset, double& front, double& rear)
{
  const auto less = [steerOffset](double radius) { return radius == kStraight ? 0.0 : radius - steerOffset; };
  rear = IsSet(rearStation) && IsSet(rearRadius) ? less(rearRadius) : 0.0;
  front = IsSet(frontStation) && IsSet(rearRadius) ? less(frontRadius) : frontRadius;
  if (front == kStraight)
    front = 0.0;
  // Paving against the stationing turns the radii round.
  if (IsSet(frontStation) && IsSet(rearStation) && rearStation < frontStation) {
    front = -front;
    rear = -rear;
  }
}

double CDualPaver::CurvatureRadius(double radius) { return radius == kStraight ? kStraightCurvature : radius; }

// ---- Steering run ----

bool CDualPaver::SteeringRoadAt(CGeoPoint& point, double& station, double& radius)
{
  CGeoRoadIterator* road = m_propulsion->SteeringSurfaceIterator();
  if (!road || !road->Surface() || road->Surface()->NumberHorizontalElements() == 0)
    return false;
  double offset = GEO_UNSET, deltaZ = GEO_UNSET, azimuth = GEO_UNSET, grade = GEO_UNSET;
  station = GEO_UNSET;
  radius = GEO_UNSET;
  road->CenterlineDeltas(point, station, offset, deltaZ, azimuth, grade, &radius);
  return true;
}

CGeoPoint CDualPaver::ScreedPointAhead(CGeoPoint local, double ahead)
{
  geo_nee p{local.Northing() + ahead, local.Easting(), local.Elevation()};
  m_screed->Trans().Transform(p);
  return CGeoPoint(p.north, p.east, p.elev);
}

bool CDualPaver::DoubleCrossTrackAtPOI(double& frontCrossTrack, double& rearCrossTrack, double& frontStation,
                                       double& rearStation, double& radius)
{
  CGeoPoint poi;
  PrimaryPointOfInterest(poi, true);
  double body = 0.0, bodyStation = 0.0;
  if (!m_propulsion->DoubleCrossTrack(poi, Bearing(), frontCrossTrack, body, rearCrossTrack, frontStation,
                                      bodyStation, rearStation, radius, 1.0, 1.0, 1.0, 1.0, true))
    return false;
  m_bodyCrossTrack = body;
  m_station = m_screed->BladeControlAtFront() ? frontStation : rearStation;
  return true;
}

void CDualPaver::CalcSteering(CGeoPoint& point)
{
  CMachine::CalcSteering(point);
  if (!m_screed)
    return;
  const CString& controller = m_controlInterfaceName;
  if (controller == L"Wirtgen SP")
    CalcSteeringWirtgenSP();
  else if (m_fourTrack && !m_fourTrack->RadiusSteering())
    CalcSteering4Track(point);
  else if (controller != L"Power Paver")
    CalcSteeringRadius(point);
  else
    CalcSteeringRadiusFrontRear(point);

  if (controller == L"Wirtgen")
    CalcStationingLeftRight();
  if (m_steeringControl && !OwnStationing(controller))
    m_steeringControl->SetStationing(kFront, m_station);

  if (m_propulsion->IsCrossTrackOnly()) {
    m_propulsion->SetControlPointStart(m_propulsion->ControlPointStart());
    m_propulsion->SetControlPointLength(m_propulsion->ControlPointLength());
  } else if (m_steeringControl) {
    m_propulsion->SetControlPointStart(m_steeringControl->ControlPointStart());
    m_propulsion->SetControlPointLength(m_steeringControl->ControlPointLength());
  }
  if (controller == L"Gomaco G+")
    CalcExtraSteeringGPlus();
  m_propulsion->SendControlData();
}

void CDualPaver::CalcSteeringRadius(CGeoPoint&)
{
  double frontCT = 0.0, rearCT = 0.0, frontStation = 0.0, rearStation = 0.0, radius = 0.0;
  if (!DoubleCrossTrackAtPOI(frontCT, rearCT, frontStation, rearStation, radius)) {
    if (m_steeringControl)
      m_steeringControl->SendSteeringStopPacket();
    return;
  }
  double frontOffset = 0.0, rearOffset = 0.0, roadRadius = kStraight;
  CGeoPoint mid;
  if (m_screed->MidEdge(mid, false)) {
    const double forward = m_steeringControl ? m_steeringControl->RadiusForwardPosition() : 0.0;
    CGeoPoint at = ScreedPointAhead(mid, forward);
    double station = GEO_UNSET;
    if (SteeringRoadAt(at, station, roadRadius) && IsSet(roadRadius)) {
      // The body's rear and front edges (from either propulsion; see the constructor).
      const double s = m_propulsion->AdditionalSteerOffset();
      frontOffset = RadiusOffset(roadRadius, s, m_screedRearOffset);
      rearOffset = RadiusOffset(roadRadius, s, m_screedFrontOffset);
    } else {
      roadRadius = kStraight;
    }
  }
  m_navigationDataFront->Set(frontStation, frontCT, frontOffset);
  m_navigationDataRear->Set(rearStation, rearCT, rearOffset);
  m_propulsion->ChangeXTrackRadii(frontCT, frontOffset, rearCT, rearOffset);
  m_propulsion->SetSteerRadius(roadRadius);
}

void CDualPaver::CalcSteering4Track(CGeoPoint&)
{
  CSingleLock hold(&m_steerLock, TRUE);
  CNavigationData middle;
  m_fourTrack->CalcSteering(m_implement, GetPrimaryPOIName(), Bearing(), *m_navigationDataFront, middle,
                            *m_navigationDataRear);
}

void CDualPaver::CalcSteeringRadiusFrontRear(CGeoPoint&)
{
  CString reason;
  if (!m_primarySensor->PositionDataValid(reason, true) || !m_secondarySensor->PositionDataValid(reason, true))
    return;
  const double length = m_screed->Length();
  double frontCT = 0.0, rearCT = 0.0, frontStation = 0.0, rearStation = 0.0, radius = 0.0;
  DoubleCrossTrackAtPOI(frontCT, rearCT, frontStation, rearStation, radius);
  double sf = GEO_UNSET, rf = GEO_UNSET, sr = GEO_UNSET, rr = GEO_UNSET;
  CGeoPoint mid;
  if (m_screed->MidEdge(mid, false)) {
    CGeoPoint front = ScreedPointAhead(mid, 0.0);
    CGeoPoint rear = ScreedPointAhead(mid, length);
    if (SteeringRoadAt(front, sf, rf))
      SteeringRoadAt(rear, sr, rr);
  }
  double frontOffset = 0.0, rearOffset = 0.0;
  if (!IsSet(sf) || !IsSet(sr)) {
    if (m_steeringControl)
      m_steeringControl->SendSteeringStopPacket();
    frontCT = rearCT = 0.0;
  } else {
    FrontRearRadii(sf, rf, sr, rr, m_propulsion->AdditionalSteerOffset(), frontOffset, rearOffset);
  }
  m_propulsion->ChangeXTrackRadii(frontCT, frontOffset, rearCT, rearOffset);
}

void CDualPaver::CalcSteeringWirtgenSP()
{
  auto* sp = dynamic_cast<CWirtgenSP*>(m_paverController);
  if (!sp || !m_screed)
    return;
  sp->Send3DID();
  sp->SendChassisXOffset();
  CString reason;
  if (!m_primarySensor->PositionDataValid(reason, true) || !m_secondarySensor->PositionDataValid(reason, true)) {
    // Neither side may level without its position.
    for (int position : {0, 1, 3, 4})
      sp->SetImplementElevation(static_cast<ImplementControlPosition>(position), 0.0, false);
    sp->SendElevationData();
    return;
  }
  // The controller reports no front/rear distance of its own: the screed's length stands for it.
  const double length = m_screed->Length();
  m_screed->SetFrontRearDistance(length);
  double frontCT = 0.0, rearCT = 0.0, frontStation = 0.0, rearStation = 0.0, radius = 0.0;
  DoubleCrossTrackAtPOI(frontCT, rearCT, frontStation, rearStation, radius);
  CGeoPoint mid;
  if (m_fourTrack && m_screed->MidEdge(mid, false)) {
    double sf = GEO_UNSET, rf = GEO_UNSET, sr = GEO_UNSET, rr = GEO_UNSET;
    CGeoPoint front = ScreedPointAhead(mid, 0.0);
    CGeoPoint rear = ScreedPointAhead(mid, length);
    if (SteeringRoadAt(front, sf, rf) && SteeringRoadAt(rear, sr, rr)) {
      double frontRadius = 0.0, rearRadius = 0.0;
      FrontRearRadii(sf, rf, sr, rr, m_propulsion->AdditionalSteerOffset(), frontRadius, rearRadius);
      if (IsSet(sr) && IsSet(rr)) {
        sp->SetSteerRadius(kRear, rearRadius);
        sp->SetStationing(kRear, sr);
      }
      if (IsSet(sf) && IsSet(rr)) {
        sp->SetSteerRadius(kFront, frontRadius);
        sp->SetStationing(kFront, sf);
      }
    }
  }
  m_propulsion->ChangeXTrackRadii(frontCT, 0.0, rearCT, 0.0);
}

void CDualPaver::CalcStationingLeftRight()
{
  if (!m_steeringControl || !m_screed)
    return;
  CGeoPoint left, right;
  if (!m_screed->LeftEdge(left, true, false) || !m_screed->RightEdge(right, true, false))
    return;
  double leftStation = GEO_UNSET, rightStation = GEO_UNSET, radius = GEO_UNSET;
  if (!SteeringRoadAt(left, leftStation, radius) || !SteeringRoadAt(right, rightStation, radius))
    return;
  if (IsSet(leftStation) && IsSet(rightStation)) {
    m_steeringControl->SetStationing(static_cast<SteeringControlPosition>(0), leftStation);
    m_steeringControl->SetStationing(static_cast<SteeringControlPosition>(1), rightStation);
  }
}

void CDualPaver::CalcExtraSteeringGPlus()
{
  auto* gplus = dynamic_cast<CGomacoGPlus*>(m_paverController);
  CString reason;
  if (!gplus || !m_screed || !m_primarySensor->PositionDataValid(reason, true) ||
      !m_secondarySensor->PositionDataValid(reason, true))
    return;
  // 1. Curvature ahead of and behind the left edge (the controller gives no curvature-point
  // offsets of its own: both points are the left edge).
  CGeoPoint left;
  if (m_screed->LeftEdge(left, false, false)) {
    for (SteeringControlPosition position : {kFront, kRear}) {
      CGeoPoint at = ScreedPointAhead(left, 0.0);
      double radius = kStraight, distance = 0.0;
      m_propulsion->RadiusDistanceToTransition(at, radius, distance);
      gplus->SetCurvature(position, CurvatureRadius(radius), distance);
    }
  }
  // 2. The design under the primary point.
  CGeoSurfaceIterator* surface = m_propulsion->ElevationSurfaceIterator();
  if (surface && surface->Surface()) {
    CGeoPoint poi, hit;
    PrimaryPointOfInterest(poi, true);
    double along = 0.0, across = 0.0;
    surface->Intersection(poi, Bearing(), hit, along, across);
    gplus->SetDesignElevation(kFront, hit.Elevation());
  }
  // 3. The dowel-bar inserter.
  InserterStep(m_station, m_propulsion->TravellingAgainstStationing(),
               [gplus](std::uint8_t code) { gplus->SendInsertBarsPacket(code); });
}

bool CDualPaver::IsReversingTravel(double heading, double travel)
{
  if (heading == GEO_UNSET || travel == GEO_UNSET)
    return false;
  double divergence = std::fmod(std::fabs(heading - travel), 2.0 * kPi);
  if (divergence > kPi)
    divergence = 2.0 * kPi - divergence;
  return divergence > kPi / 2.0;
}

void CDualPaver::CalcHeading(double minimumMove)
{
  CMachine::CalcHeading(minimumMove);
  double heading = GEO_UNSET;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    heading = m_heading;
  }
  const bool reversing = IsReversingTravel(heading, m_path.Bearing());
  SetDirection(reversing);
  if (m_steeringControl)
    m_steeringControl->SetReversing(reversing);
}

double CDualPaver::InserterStationingFor(int index, bool againstStationing) const
{
  if (index < 0 || index >= static_cast<int>(m_insertPoints.size()))
    return GEO_UNSET;
  const InserterPoint& point = m_insertPoints[index];
  double offset = point.code < m_insertOffsets.size() ? m_insertOffsets[point.code] : 0.0;
  if (offset == GEO_UNSET)
    offset = 0.0;
  return againstStationing ? point.station + offset : point.station - offset;
}

double CDualPaver::InserterStationing(int index) { return InserterStationingFor(index, m_insertAgainst); }

void CDualPaver::InserterStep(double station, bool againstStationing, const std::function<void(std::uint8_t)>& send)
{
  // The walk's index is the insert last passed in the paving direction: against the stationing
  // the lowest insert above the station (n: none passed yet, every insert ahead), with it the
  // highest insert below the station (-1: none passed yet). The sent index is the last insert
  // whose bar went out (or that needs none); a bar goes out when the index moves past it.
  // Only a turn (the paving direction changed since the last step) puts inserts ahead again:
  // without one the index moves back over an insert (position noise, a creep back) and forward
  // again with the sent index left where it was, so that the insert gets no second bar.
  const int n = static_cast<int>(m_insertPoints.size());
  if (n == 0)
    return;
  InserterWalk& w = m_inserter;
  const bool turned = againstStationing != m_insertAgainst;
  m_insertAgainst = againstStationing;
  // A turn starts from the place the last step left: what lay behind it before stays behind.
  if (turned)
    w.sent = w.index;
  const auto p = [&](int i) { return InserterStationingFor(i, againstStationing); };
  if (againstStationing) {
    if (w.firstPass) {
      w.index = n;
      w.sent = n;
    }
    // Turned from paving with the stationing before the first insert: the first is behind.
    if (w.index < 0) {
      w.index = 0;
      w.sent = 0;
    }
    // The place climbs to the lowest insert above the station (n beyond the last). After a turn
    // the inserts climbed over lie ahead again, and the one it stops on is behind (no bar).
    while (w.index < n && p(w.index) < station) {
      ++w.index;
      if (turned)
        w.sent = w.index;
    }
    while (w.index >= 1 && p(w.index - 1) > station) {
      --w.index;
      if (w.firstPass)
        w.sent = w.index;
    }
    w.distance = w.index > 0 && w.index <= n ? station - p(w.index - 1) : GEO_UNSET;
    if (w.index < w.sent) {
      if (!w.firstPass)
        send(m_insertPoints[w.index].code);
      w.sent = w.index;
    }
  } else {
    // Turned from paving against the stationing beyond the last insert: every insert is behind.
    if (w.index >= n) {
      w.index = n - 1;
      w.sent = w.index;
    }
    // The place drops to the highest insert below the station. After a turn the inserts dropped
    // over lie ahead again, and their bars go out as the paver passes them.
    while (w.index >= 0 && p(w.index) > station) {
      --w.index;
      if (turned)
        w.sent = w.index;
    }
    while (w.index < n - 1 && p(w.index + 1) < station)
      ++w.index;
    w.distance = w.index >= -1 && w.index < n - 1 ? p(w.index + 1) - station : GEO_UNSET;
    if (w.index > w.sent) {
      if (!w.firstPass)
        send(m_insertPoints[w.index].code);
      w.sent = w.index;
    }
  }
  w.firstPass = false;
}
