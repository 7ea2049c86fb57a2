/*
 * Works out how far a machine is from its steering line on a road design, and forwards errors, leg
 * angles and radii to a connected steering controller. DoubleCrossTrack is the centre of it: it
 * places the control point on the road, lays look-ahead points along the heading, and leaves the
 * azimuth, element, radii and travel direction in members. The transition methods read those
 * members, so they must run after it in the same cycle. The value kUnset marks what the road could
 * not answer. One lock guards the operator's offsets and the controller pointer.
 */
#include "dovrel/propulsion/Propulsion.h"

#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/propulsion/LegGeometry.h"
#include "pemrin/XMLMachineFile.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoTemplate.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// The road iterators look the station up afresh this often (ms).
constexpr DWORD kReassessmentInterval = 3000;

// The feature name as the record holds it: at most 33 characters.
CString FeatureName(const CString& name)
{
  const int most = CPropulsion::kFeatureNameLength - 1;
  return name.GetLength() > most ? name.Left(most) : name;
}

// The last steering road, one value for the whole process. A machine is rebuilt from its file
// when the operator reloads or switches machines; kept per process, the rebuilt propulsion sees
// the road the old one steered by and keeps the road feature it read from the file when it is
// given that same road again. Kept per object it would reset the feature on its first road. The
// road is known by what it is as well as where: a road freed and another built at the same address
// is a different road unless it is the same design (name, element count and end station). A
// lock guards it since two machines' event threads may set their roads at once.
struct RoadIdentity {
  const CGeoRoad* address = nullptr;
  CString name;
  int elements = 0;
  double end = 0.0;

  static RoadIdentity Of(CGeoRoad* road)
  {
    // A null road gives the default identity, the same value that ForgetLastSteeringRoad stores.
    if (!road)
      return {};
    return {road, road->Name(), road->NumberHorizontalElements(), road->EndStationHorizontal()};
  }
  bool operator==(const RoadIdentity& other) const
  {
    return address == other.address && name == other.name && elements == other.elements && end == other.end;
  }
};

// The lock must be held for each read or write of the road, and across a comparison and the
// replacement that follows it.
struct SharedSteeringRoad {
  std::mutex lock;
  RoadIdentity road;
};

SharedSteeringRoad& LastSteeringRoad()
{
  // A function-local static is built once on first use, even when two threads arrive together.
  static SharedSteeringRoad shared;
  return shared;
}

using legs::IsStraight;

bool IsUnset(double value)
{
  // The comparison is exact, so test a value before doing arithmetic on it: a marker that was
  // negated or offset may no longer be recognised.
  return value == CPropulsion::kUnset;
}

// The point `length` from `from` along `azimuth` (behind it for a negative length), at its height.
CGeoPoint Along(const CGeoPoint& from, double azimuth, double length)
{
  // Azimuths run clockwise from north, so the cosine moves north and the sine east: a length of 10
  // at a quarter turn adds 10 to the easting.
  CGeoPoint p = from;
  return CGeoPoint(p.Northing() + length * std::cos(azimuth), p.Easting() + length * std::sin(azimuth),
                   p.Elevation());
}

double HorizontalDistance(const CGeoPoint& a, const CGeoPoint& b)
{
  // Heights are ignored: points 3 apart in northing and 4 in easting are 5 apart whatever their
  // elevations.
  CGeoPoint p = a, q = b;
  return std::hypot(p.Northing() - q.Northing(), p.Easting() - q.Easting());
}

// What CenterlineDeltas answers for a point.
struct Deltas {
  double station = CPropulsion::kUnset;
  double offset = CPropulsion::kUnset;
  double azimuth = CPropulsion::kUnset;
  double radius = CPropulsion::kUnset;
};

Deltas DeltasAt(CGeoRoadIterator& iterator, CGeoPoint& point)
{
  // Each output starts as kUnset, so one that the iterator leaves unwritten still reads as unset.
  // The call also makes the iterator settle on the element of this point, so the order of calls on
  // one iterator matters.
  Deltas d;
  double deltaZ = CPropulsion::kUnset, grade = CPropulsion::kUnset;
  iterator.CenterlineDeltas(point, d.station, d.offset, deltaZ, d.azimuth, grade, &d.radius);
  return d;
}

double NegatedUnlessUnset(double value)
{
  // Negating the marker would turn it into an ordinary-looking number.
  return IsUnset(value) ? value : -value;
}

// A failed cross-track calculation gives zero for every output; single mode has no middle.
void ZeroCrossTrack(double& frontError, double& middleError, double& rearError, double& frontStation,
                    double& middleStation, double& rearStation, double& radius, bool frontAndRear)
{
  // In single mode the middle outputs are left as the caller had them.
  frontError = rearError = frontStation = rearStation = radius = 0.0;
  if (frontAndRear)
    middleError = middleStation = 0.0;
}

} // namespace

CPropulsion::CPropulsion(CXMLMachineFile&)
{
  // The file is not read here; the parameters arrive through UpdateParametersFromXML. The
  // iterators exist from now until the destructor, so other methods use them without a null test.
  InitRoadFeature();
  m_steeringIterator = new CGeoRoadIterator;
  m_frontSteeringIterator = new CGeoRoadIterator;
  m_stationingIterator = new CGeoRoadIterator;
  m_elevationIterator = new CGeoSurfaceIterator;
}

CPropulsion::~CPropulsion()
{
  // The grid given to SetSteerGrid belongs to this object and goes with it.
  delete m_steerGrid;
  delete m_steeringIterator;
  delete m_frontSteeringIterator;
  delete m_stationingIterator;
  delete m_elevationIterator;
}

void CPropulsion::InitRoadFeature()
{
  // With the centre-line type FeatureOffset answers 0 before it looks at index or side, so the -1
  // is not used to look a feature up.
  m_feature = RoadFeature{kCentreLineName, -1, 3, kCentreLineType};
}

void CPropulsion::SetRoadFeature(const RoadFeature& feature)
{
  m_feature = feature;
  // Cut after the copy, because a caller may pass a name longer than the record holds.
  m_feature.name = FeatureName(feature.name);
}

// ---- persistence ---------------------------------------------------------------------------

void CPropulsion::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // A missing record leaves the record's own defaults, which are copied all the same.
  XMLPropulsion record;
  file.ExtractRecord(record, 0);
  ExtractOffsetData(record.Offsets);

  m_radiusSteering = record.RadiusSteering;
  if (!m_crossTrackOnlySetByMachine)
    m_crossTrackOnly = record.CrossTrackOnly;
  // Set before the sign below is derived from it; in the other order a default wand would be
  // turned by the previous setting.
  m_implementAtFront = record.ImplementAtFront;
  m_feature.name = FeatureName(record.RoadFeature.Name);
  m_feature.index = record.RoadFeature.Index;
  m_feature.side = record.RoadFeature.Side;
  m_feature.type = record.RoadFeature.Type;
  m_trackLength = record.TrackLength;

  // An unset soft wand in the file keeps the one held; with none held it becomes the type's
  // default, turned round when the implement works ahead of the machine.
  const double sign = m_implementAtFront ? -1.0 : 1.0;
  // The file's value comes first, then the value already held, then the default. With both unset,
  // a default of 4 becomes -4 for an implement at the front.
  auto frontWand = [&](double fromFile, double& held) {
    if (fromFile != kUnset)
      held = fromFile;
    else if (held == kUnset) {
      // The marker is passed on unsigned, so a type without a default leaves the wand recognisably
      // unset.
      const double d = SoftWandDefault();
      held = d == kUnset ? d : sign * d;
    }
  };
  // The rear default is taken as it is, without the sign that the front one gets.
  auto rearWand = [&](double fromFile, double& held) {
    if (fromFile != kUnset)
      held = fromFile;
    else if (held == kUnset)
      held = RearSoftWandDefault();
  };
  frontWand(record.SoftWand, m_softWand);
  frontWand(record.SoftWandInRadius, m_softWandInRadius);
  rearWand(record.RearSoftWand, m_rearSoftWand);
  rearWand(record.RearSoftWandInRadius, m_rearSoftWandInRadius);

  {
    // All three change under one lock, so ReadOffsets cannot return a mix of old and new values.
    CSingleLock lock(&m_offsetsLock, TRUE);
    m_steerOffsetAhead = record.SteerOffsetAhead;
    m_additionalSteer = record.AdditionalSteerOffset;
    m_skew = record.SteeringSkew;
  }
  // The current length starts at the maximum; AutoAdjustTransitionLengths may later change the
  // current one and leaves the maximum alone.
  m_entryMaxLength = m_entryCurrentLength = record.TransitionEntryLength;
  m_entryRatio = record.TransitionEntryRatio;
  m_exitMaxLength = m_exitCurrentLength = record.TransitionExitLength;
  m_exitRatio = record.TransitionExitRatio;
  m_entryMaxError = record.TransitionEntryMaxError;
  m_exitMaxError = record.TransitionExitMaxError;
  m_autoAdjust = record.TransitionAutoAdjustEnabled;
  m_headingOverride = record.HeadingOverride;
  m_overrideAzimuth = record.OverrideAzimuth;
  m_trackWidth = record.TrackWidth;
  m_frontAxleAhead = record.FrontAxleAhead;
}

void CPropulsion::BuildXML(CXMLMachineFile& file)
{
  XMLPropulsion record;
  record.Type = Identifier();
  record.RadiusSteering = m_radiusSteering;
  record.CrossTrackOnly = m_crossTrackOnly;
  record.ImplementAtFront = m_implementAtFront;
  record.RoadFeature.ApplysTo = Identifier();
  record.RoadFeature.Name = m_feature.name;
  record.RoadFeature.Index = m_feature.index;
  record.RoadFeature.Side = m_feature.side;
  record.RoadFeature.Type = m_feature.type;
  record.TrackLength = m_trackLength;
  record.SoftWand = m_softWand;
  record.SoftWandInRadius = m_softWandInRadius;
  record.SteerOffsetAhead = SteerOffsetAhead();
  record.AdditionalSteerOffset = AdditionalSteerOffset();
  record.SteeringSkew = SteeringSkew();
  record.RearSoftWand = m_rearSoftWand;
  record.RearSoftWandInRadius = m_rearSoftWandInRadius;
  // The maximum is saved, not the current length. Saving an adjusted length would make it the
  // limit at the next load, and the limit could shrink with each save.
  record.TransitionEntryLength = m_entryMaxLength;
  record.TransitionEntryRatio = m_entryRatio;
  record.TransitionExitLength = m_exitMaxLength;
  record.TransitionExitRatio = m_exitRatio;
  record.TransitionEntryMaxError = m_entryMaxError;
  record.TransitionExitMaxError = m_exitMaxError;
  record.TransitionAutoAdjustEnabled = m_autoAdjust;
  record.HeadingOverride = m_headingOverride;
  record.OverrideAzimuth = m_overrideAzimuth;
  record.TrackWidth = m_trackWidth;
  record.FrontAxleAhead = m_frontAxleAhead;
  BuildOffsetData(record.Offsets);
  // When the record cannot be changed in place, the one at index 0 is removed before the new one
  // is created, so that no stale record stays beside it.
  if (!file.ModifyRecord(record, false, 0)) {
    file.RemoveRecord(record, 0);
    file.CreateRecord(record);
  }
}

// A hook for models that have legs to store; here the offsets in the file are ignored, and
// BuildOffsetData adds none.
void CPropulsion::ExtractOffsetData(const std::vector<XMLOffset2D>&) {}

void CPropulsion::BuildOffsetData(std::vector<XMLOffset2D>&) {}

// ---- offsets and settings ------------------------------------------------------------------

void CPropulsion::SetSteeringSkew(double skew)
{
  // This is the lock ReadOffsets takes, so a steering cycle works with either the old skew or the
  // new one throughout.
  CSingleLock lock(&m_offsetsLock, TRUE);
  m_skew = skew;
}

double CPropulsion::SteeringSkew()
{
  CSingleLock lock(&m_offsetsLock, TRUE);
  return m_skew;
}

void CPropulsion::SetAdditionalSteerOffset(double offset)
{
  CSingleLock lock(&m_offsetsLock, TRUE);
  m_additionalSteer = offset;
}

double CPropulsion::AdditionalSteerOffset()
{
  CSingleLock lock(&m_offsetsLock, TRUE);
  return m_additionalSteer;
}

void CPropulsion::SetSteerOffsetAhead(double offset)
{
  CSingleLock lock(&m_offsetsLock, TRUE);
  m_steerOffsetAhead = offset;
}

double CPropulsion::SteerOffsetAhead()
{
  CSingleLock lock(&m_offsetsLock, TRUE);
  return m_steerOffsetAhead;
}

void CPropulsion::SetCrossTrackOnly(bool on)
{
  m_crossTrackOnly = on;
  // From now on a file load leaves the flag alone, because UpdateParametersFromXML tests this mark
  // first.
  m_crossTrackOnlySetByMachine = true;
}

bool CPropulsion::IsCrossTrackOnly()
{
  return m_crossTrackOnly;
}

void CPropulsion::PermanentlyDisableSoftwand()
{
  m_crossTrackOnly = true;
  // Zero lengths put both look-ahead points on the control point, and clearing the flag below
  // keeps the smoothing from giving them a length again.
  m_softWand = m_softWandInRadius = m_rearSoftWand = m_rearSoftWandInRadius = 0.0;
  m_softWandEnabled = false;
}

void CPropulsion::SetEnforceFixedAzimuth(bool enforce)
{
  m_enforceFixedAzimuth = enforce;
  if (m_headingOverride == HEADING_OVERRIDE_NONE)
    m_headingOverride = HEADING_OVERRIDE_FIXED_AZIMUTH;
}

bool CPropulsion::EnforceFixedAzimuth()
{
  return m_enforceFixedAzimuth;
}

void CPropulsion::SetAllowAlignmentSteering(bool allow)
{
  m_allowAlignmentSteering = allow;
}

bool CPropulsion::AllowAlignmentSteering()
{
  return m_allowAlignmentSteering;
}

void CPropulsion::SetIgnoreOffsetAheadForLegAngle(bool ignore)
{
  m_ignoreOffsetAhead = ignore;
}

void CPropulsion::SetAdditionalOffsets(double ahead, double lateral, CGeoPoint& left, CGeoPoint& right,
                                       double size)
{
  // Stored before the drawing call, so that a model which draws can use the new values.
  m_additionalAhead = ahead;
  m_additionalLateral = lateral;
  CreateDrawingPolys(left, right, size);
}

void CPropulsion::SetControlPointStart(double start)
{
  m_controlPointStart = start;
}

void CPropulsion::SetControlPointLength(double length)
{
  m_controlPointLength = length;
}

void CPropulsion::SetHeadingOverride(MachineHeadingOverride kind, double azimuth)
{
  // OverrideHeading uses the azimuth for the fixed kind only; the two stationing kinds take theirs
  // from the road.
  m_headingOverride = kind;
  m_overrideAzimuth = azimuth;
}

void CPropulsion::GetHeadingOverride(MachineHeadingOverride& kind, double& azimuth) const
{
  kind = m_headingOverride;
  azimuth = m_overrideAzimuth;
}

double CPropulsion::AzimuthCL()
{
  // The value of the last calculation. After StationAndCrossTrack it follows the stationing; after
  // a successful DoubleCrossTrack it follows the direction of travel. It is kUnset when the road
  // gave no azimuth.
  return m_azimuthCL;
}

double CPropulsion::StationCL()
{
  // Set by DoubleCrossTrack once the control point is placed; a failed calculation leaves the
  // earlier station standing.
  return m_stationCL;
}

bool CPropulsion::AzimuthAtCrossTrackPoint()
{
  // An answer of false makes DoubleCrossTrack take the steering azimuth from the steer point
  // whenever a steer offset is set.
  return true;
}

// ---- design surfaces -----------------------------------------------------------------------

void CPropulsion::ForgetLastSteeringRoad()
{
  SharedSteeringRoad& shared = LastSteeringRoad();
  std::lock_guard<std::mutex> lock(shared.lock);
  // The empty identity has a null address and so equals no real road: the next road given resets
  // the feature.
  shared.road = {};
}

void CPropulsion::SetSteeringSurface(CGeoRoad* road, bool extrapolate)
{
  // Stays false for a null road, which also leaves the shared identity alone. Giving road A, then
  // null, then A again therefore keeps the road feature.
  bool changed = false;
  {
    SharedSteeringRoad& shared = LastSteeringRoad();
    std::lock_guard<std::mutex> lock(shared.lock);
    // Only the road being given is read: the one held before may already be freed.
    if (road) {
      // Comparison and replacement happen under one hold of the lock; otherwise another machine
      // could store its road between the two.
      const RoadIdentity given = RoadIdentity::Of(road);
      changed = !(given == shared.road);
      shared.road = given;
    }
  }
  // Done after the lock is released, since it touches only this object's own members.
  if (changed)
    InitRoadFeature();
  m_steeringIterator->Set(road);
  m_steeringIterator->EnableExtrapolationBeyondRoadExtents(extrapolate);
  m_extrapolate = extrapolate;
  // The front iterator does not extrapolate, whatever was asked for the steering iterator.
  m_frontSteeringIterator->Set(road);
  m_frontSteeringIterator->EnableExtrapolationBeyondRoadExtents(false);
  m_frontSteeringIterator->ForceStationReassessment(kReassessmentInterval);
}

void CPropulsion::SetStationingSurface(CGeoRoad* road, bool extrapolate)
{
  m_stationingIterator->Set(road);
  m_stationingIterator->EnableExtrapolationBeyondRoadExtents(extrapolate);
  m_stationingIterator->ForceStationReassessment(kReassessmentInterval);
}

void CPropulsion::SetElevationSurface(CGeoSurface* surface, bool extrapolate)
{
  m_elevationIterator->Set(surface);
  m_elevationIterator->EnableExtrapolationBeyondSurfaceExtents(extrapolate);
}

CGeoPlane* CPropulsion::SteerGrid()
{
  return m_steerGrid;
}

void CPropulsion::SetSteerGrid(CGeoPlane* plane)
{
  // Without this test the delete below would destroy the very plane that is to be kept. Any other
  // plane passes into this object's ownership, and null just drops the old one.
  if (plane == m_steerGrid)
    return;
  delete m_steerGrid;
  m_steerGrid = plane;
}

CGeoRoad* CPropulsion::UsableSteeringRoad()
{
  CGeoRoad* road = m_steeringIterator->Surface();
  // A road without horizontal elements counts as no road, since no station could be found on it.
  return road && road->NumberHorizontalElements() > 0 ? road : nullptr;
}

// ---- steering ------------------------------------------------------------------------------

CPropulsion::OperatorOffsets CPropulsion::ReadOffsets()
{
  // One copy of all three for a whole cycle, so a change by the operator takes effect between
  // cycles and not in the middle of one.
  CSingleLock lock(&m_offsetsLock, TRUE);
  return OperatorOffsets{m_skew, m_additionalSteer, m_steerOffsetAhead};
}

double CPropulsion::FeatureOffset(double station)
{
  if (m_feature.type == kCentreLineType)
    return 0.0;
  CGeoTemplate cross;
  m_steeringIterator->CalcTemplate(m_feature.side, station, &cross);
  double h = kUnset, v = kUnset;
  cross.FeatureOffsets(m_feature.index, h, v);
  // A feature missing from the cross-section counts as lying on the centre line. On side 1 the
  // offset is negated: 3.5 becomes -3.5, while on another side it stays 3.5.
  const double feature = h == kUnset ? 0.0 : h;
  return m_feature.side == 1 ? -feature : feature;
}

double CPropulsion::SteeringFeatureOffset(double station, bool)
{
  // StationAndCrossTrack uses this sum, while DoubleCrossTrack adds its own copy of the additional
  // offset to FeatureOffset. A change to how the line is found has to be made in both.
  return FeatureOffset(station) + AdditionalSteerOffset();
}

bool CPropulsion::StationAndCrossTrack(CGeoPoint& point, double heading, double& station, double& crossTrack)
{
  // Both outputs are zero whenever the result is false, so zeros alone do not mean that the
  // machine is on the line.
  station = crossTrack = 0.0;
  if (!UsableSteeringRoad())
    return false;
  double s = kUnset, offset = kUnset, deltaZ = kUnset, azimuth = kUnset, grade = kUnset;
  m_steeringIterator->CenterlineDeltas(point, s, offset, deltaZ, azimuth, grade, nullptr);
  m_azimuthCL = azimuth;
  if (s == kUnset || offset == kUnset || azimuth == kUnset)
    return false;

  // A heading of 200 degrees on an azimuth of 10 gives 190, between 90 and 270, so the machine
  // runs against the stationing. Exactly 90 or 270 counts as running with it.
  const double relative = geo_normalised_bearing(heading - azimuth);
  m_againstStationing = relative > kPi / 2 && relative < 3 * kPi / 2;

  // With offset 5, feature 3 and additional 0.5 the cross-track is 1.5. Unlike in
  // DoubleCrossTrack, the sign is not turned when travelling against the stationing.
  const double lineOffset = SteeringFeatureOffset(s);
  station = s;
  crossTrack = offset - lineOffset;

  CGeoPoint onLine;
  double lineAzimuth = kUnset;
  // Finds the foot of the point on the steered line; the azimuth there replaces the centre-line
  // azimuth stored above.
  m_steeringIterator->CenterlinePoint(s, lineOffset, 0.0, onLine, lineAzimuth, nullptr, nullptr);
  m_azimuthCL = lineAzimuth;
  m_steeringPoint = geo_nee{onLine.Northing(), onLine.Easting(), onLine.Elevation()};
  return true;
}

bool CPropulsion::OverrideHeading(CGeoPoint& point, double& heading)
{
  // The heading is written only when the result is true, so on false the caller still has its own.
  switch (m_headingOverride) {
  case HEADING_OVERRIDE_UP_STATIONING:
  case HEADING_OVERRIDE_DOWN_STATIONING: {
    if (!m_allowAlignmentSteering || !UsableSteeringRoad())
      return false;
    double s = kUnset, offset = kUnset, deltaZ = kUnset, azimuth = kUnset, grade = kUnset;
    m_steeringIterator->CenterlineDeltas(point, s, offset, deltaZ, azimuth, grade, nullptr);
    if (azimuth == kUnset)
      return false;
    // Down the stationing is half a turn from the road's azimuth: 30 degrees becomes 210.
    heading = m_headingOverride == HEADING_OVERRIDE_DOWN_STATIONING ? geo_normalised_bearing(azimuth + kPi)
                                                                    : azimuth;
    return true;
  }
  case HEADING_OVERRIDE_FIXED_AZIMUTH:
    heading = m_overrideAzimuth;
    return true;
  case HEADING_OVERRIDE_NONE:
  default:
    return false;
  }
}

bool CPropulsion::LegAngle(CString, double, double& angle, double, double)
{
  // Without legs the angle is 0, so the transition corrections, which use the angle without
  // testing the result, also come to zero.
  angle = 0.0;
  return false;
}

double CPropulsion::SoftWandDefault()
{
  // With no default a wand missing from the file stays unset after loading.
  return kUnset;
}

double CPropulsion::RearSoftWandDefault()
{
  return 0.0;
}

// ---- steering controller -------------------------------------------------------------------

void CPropulsion::SetControlInterface(CSteeringControlInterface* controller)
{
  CSingleLock lock(&m_offsetsLock, TRUE);
  // The pointer is kept but not owned: neither this method nor the destructor deletes the
  // controller.
  m_controller = controller;
}

CSteeringControlInterface* CPropulsion::SteeringControlInterface()
{
  CSingleLock lock(&m_offsetsLock, TRUE);
  // The lock covers only the reading of the pointer. Calls on the controller run after it is
  // released, so the controller must outlive them.
  return m_controller;
}

int CPropulsion::GetCommsState()
{
  CSteeringControlInterface* controller = SteeringControlInterface();
  return controller ? static_cast<int>(controller->ControlCommsState()) : 0;
}

namespace {

CSteeringControlInterface* Connected(CSteeringControlInterface* controller)
{
  // A missing controller and a disconnected one are treated alike, so the senders need only one
  // null test before they send or report false.
  return controller && controller->ControlCommsState() == COMMS_CONNECTED ? controller : nullptr;
}

SteeringControlPosition Position(int position)
{
  return static_cast<SteeringControlPosition>(position);
}

} // namespace

void CPropulsion::SendControlData()
{
  if (CSteeringControlInterface* controller = Connected(SteeringControlInterface()))
    controller->SendSteeringData();
}

bool CPropulsion::ChangeXTrackLegAngles(double frontError, double frontAngle, double rearError,
                                        double rearAngle)
{
  CSteeringControlInterface* controller = Connected(SteeringControlInterface());
  if (!controller)
    return false;
  controller->SetCrossTrackError(Position(kFrontPosition), frontError);
  controller->SetLegAngle(Position(kFrontPosition), frontAngle);
  controller->SetCrossTrackError(Position(kRearPosition), rearError);
  controller->SetLegAngle(Position(kRearPosition), rearAngle);
  return true;
}

bool CPropulsion::ChangeXTrackRadii(double frontError, double leftRadius, double rearError,
                                    double rightRadius)
{
  CSteeringControlInterface* controller = Connected(SteeringControlInterface());
  if (!controller)
    return false;
  controller->SetLeftAndRightRadii(leftRadius, rightRadius);
  controller->SetCrossTrackError(Position(kRearPosition), rearError);
  controller->SetCrossTrackError(Position(kFrontPosition), frontError);
  return true;
}

bool CPropulsion::SetSteerRadius(double radius)
{
  CSteeringControlInterface* controller = Connected(SteeringControlInterface());
  if (!controller)
    return false;
  controller->SetSteerRadius(Position(kRearPosition), radius);
  return true;
}

bool CPropulsion::SetVelocity(double velocity)
{
  CSteeringControlInterface* controller = Connected(SteeringControlInterface());
  if (!controller)
    return false;
  controller->SetVelocity(velocity);
  return true;
}

void CPropulsion::SetStopped(bool stopped)
{
  // Goes to any controller that is set, connected or not, unlike the senders above.
  if (CSteeringControlInterface* controller = SteeringControlInterface())
    controller->SetSteeringStopped(stopped);
}

// ---- drawing and light bars ----------------------------------------------------------------

void CPropulsion::CreateDrawingPolys(CGeoPoint&, CGeoPoint&, double) {}

int CPropulsion::NumberOfPlanParts()
{
  return 0;
}

int CPropulsion::NumberOfProfileParts()
{
  return 0;
}

int CPropulsion::NumberOfSectionParts()
{
  return 0;
}

bool CPropulsion::PlanPart(int, std::vector<CGeoPoint>& part)
{
  // Emptied even though there is nothing to draw, so a caller that reuses its vector does not draw
  // the previous part again.
  part.clear();
  return false;
}

bool CPropulsion::ProfilePart(int, std::vector<CGeoPoint>& part)
{
  part.clear();
  return false;
}

bool CPropulsion::SectionPart(int, std::vector<CGeoPoint>& part)
{
  part.clear();
  return false;
}

void CPropulsion::RemoveLightBars() {}

void CPropulsion::AddSteeringLightBar(ILightBar*) {}

void CPropulsion::UpdateLightBars() {}

void CPropulsion::TurnOffLightBars() {}

// ---- transition lengths --------------------------------------------------------------------

void CPropulsion::SetTransitionEntryMaxLength(double length)
{
  // Also discards any earlier automatic adjustment, since the current length restarts at the new
  // maximum.
  m_entryMaxLength = m_entryCurrentLength = length;
}

void CPropulsion::SetTransitionExitMaxLength(double length)
{
  m_exitMaxLength = m_exitCurrentLength = length;
}

// ---- front and rear cross-track ------------------------------------------------------------

double CPropulsion::ElementRadius(int element)
{
  return ElementRadius(*m_steeringIterator, element);
}

// The same on another iterator of the road: a probe leaves the element the steering iterator
// holds alone.
double CPropulsion::ElementRadius(CGeoRoadIterator& iterator, int element)
{
  CGeoRoad* road = iterator.Surface();
  // An element off either end of the road counts as straight, so callers may ask for a neighbour
  // that does not exist.
  if (!road || element < 0 || element >= road->NumberHorizontalElements())
    return kStraight;
  // The small step keeps the station inside the element: one starting at 100 is read at 100.00001,
  // not on the boundary it shares with the element before.
  return iterator.RadiusAtStation(road->HorzElementStartStation(static_cast<unsigned>(element)) + 1e-5);
}

int CPropulsion::ElementAt(CGeoPoint& point)
{
  CGeoRoad* road = m_steeringIterator->Surface();
  if (!road)
    return -1;
  // The iterator places the point from the element it holds, which is the element the point lies
  // in; only a point it cannot place takes the search over every element of the road.
  const Deltas at = DeltasAt(*m_steeringIterator, point);
  const int current = m_steeringIterator->CurrentHorizontalElement();
  if (!IsUnset(at.station) && current >= 0 && current < road->NumberHorizontalElements())
    return current;
  double offset = 0.0;
  int element = -1;
  road->FindStationWithClosestOffset(point, offset, 0.001, m_extrapolate, &element);
  // Stays -1 when the search names no element, and becomes -1 for an index past the last one.
  return element < road->NumberHorizontalElements() ? element : -1;
}

bool CPropulsion::CrossTrack(CGeoPoint& point, double heading, double& frontError, double& referenceError,
                             double& frontStation, double& referenceStation, double& radius, double frontScale,
                             double frontRadiusScale)
{
  // Single mode has no middle outputs, so these only fill the argument list. The reference error
  // and station use the rear places, which then hold the values of the control point itself.
  double middleError = 0.0, middleStation = 0.0;
  return DoubleCrossTrack(point, heading, frontError, middleError, referenceError, frontStation, middleStation,
                          referenceStation, radius, frontScale, frontRadiusScale, 1.0, 1.0, false);
}

bool CPropulsion::DoubleCrossTrack(CGeoPoint& point, double heading, double& frontError, double& middleError,
                                   double& rearError, double& frontStation, double& middleStation,
                                   double& rearStation, double& radius, double frontScale,
                                   double frontRadiusScale, double rearScale, double rearRadiusScale,
                                   bool frontAndRear)
{
  // A true result means that the control point was placed. A look-ahead point off the road can
  // still leave its own station, or with cross-track only its error, at kUnset.
  if (!UsableSteeringRoad()) {
    m_stationAtSoftwand = kUnset;
    ZeroCrossTrack(frontError, middleError, rearError, frontStation, middleStation, rearStation, radius,
                   frontAndRear);
    return false;
  }
  const OperatorOffsets offsets = ReadOffsets();
  CGeoRoadIterator& road = *m_steeringIterator;

  // The control point, moved ahead along the heading near curves.
  double move = 0.0;
  // SmoothControlPointTransistion leaves the move at 0 when it has nothing to apply, and the
  // control point is then the given point.
  if (m_moveControlPoint != 0.0)
    SmoothControlPointTransistion(move, m_controlPointStart, m_controlPointLength, m_moveControlPoint, point);
  m_controlPoint = Along(point, heading, move);

  // The stations start unset, because a look-ahead point may get no answer from the road.
  frontStation = rearStation = kUnset;
  if (frontAndRear)
    middleStation = kUnset;
  m_azimuthCL = kUnset;

  // Station, offset and radius at the control point; the steering azimuth there or at the steer
  // point ahead of it.
  Deltas at;
  const double ahead = offsets.ahead;
  if (AzimuthAtCrossTrackPoint() || ahead == 0.0) {
    m_steerPoint = m_controlPoint;
    at = DeltasAt(road, m_controlPoint);
    m_azimuthCL = at.azimuth;
  } else if (ahead > 0.0) {
    // The control point has already gone forward by the move, so it is taken off here: with 3
    // ahead and a move of 1 the steer point lies 2 beyond the control point and still 3 from the
    // given point.
    m_steerPoint = Along(m_controlPoint, heading, ahead - move);
    m_azimuthCL = DeltasAt(road, m_steerPoint).azimuth;
    // Placed after the steer point, so that the iterator ends on the control point's element,
    // which is stored below.
    at = DeltasAt(road, m_controlPoint);
  } else {
    // The minus makes a length of the negative offset: -2 puts the steer point 2 beyond the
    // control point. The azimuth is then the chord of the steered line between the two stations.
    m_steerPoint = Along(m_controlPoint, heading, -ahead);
    const double s2 = DeltasAt(road, m_steerPoint).station;
    at = DeltasAt(road, m_controlPoint);
    m_azimuthCL = IsUnset(s2) || IsUnset(at.station) ? kUnset : LineAzimuth(at.station, s2, offsets.additional);
  }
  // Stored before the look-ahead points are placed, since those move the iterator on, possibly
  // into the next element.
  m_currentElement = road.CurrentHorizontalElement();
  radius = at.radius;

  // A station exactly at the end of the road already fails, unless extrapolation is on.
  const double end = road.Surface()->EndStationHorizontal();
  if (IsUnset(at.station) || IsUnset(at.offset) || IsUnset(m_azimuthCL) || IsUnset(radius) ||
      (at.station >= end && !m_extrapolate))
    return FailCrossTrack(point, heading, frontError, middleError, rearError, frontStation, middleStation,
                          rearStation, radius, frontScale, rearScale, frontAndRear);

  const double s = at.station;
  m_stationCL = s;
  // This stays measured from the road's own azimuth, although m_azimuthCL may be turned round
  // further down. GeometricError relies on that, together with the change of sign at the end.
  const double relative = geo_normalised_bearing(heading - m_azimuthCL);
  m_againstStationing = relative > kPi / 2 && relative < 3 * kPi / 2;
  const double lineOffset = FeatureOffset(s) + offsets.additional;
  const double e0 = at.offset - lineOffset;
  if (!m_crossTrackOnly)
    calculateRadiusAtTransition(m_controlPoint);

  // The look-ahead lengths, their curve values in a curve, smoothed near the boundaries.
  double f = m_softWand * frontScale, r = m_rearSoftWand * rearScale;
  // A curve has its own pair of look-ahead lengths.
  if (!IsStraight(radius)) {
    f = m_softWandInRadius * frontRadiusScale;
    r = m_rearSoftWandInRadius * rearRadiusScale;
    // Changes the radius from the centre line's to the steered line's: radius 100 with the line at
    // offset 2 gives 98. The straight marker never gets here, as it must keep its exact value.
    radius -= lineOffset;
  }
  if (m_softWandEnabled && m_controlPointStart >= 0.001) {
    // One span serves both wands, so both are smoothed against the same element and the element is
    // looked up once.
    const ElementSpan span = SpanAt(m_controlPoint);
    SmoothSoftWandWithin(span, f, m_controlPointStart, m_controlPointLength, m_softWand * frontScale,
                         m_softWandInRadius * frontRadiusScale, s, radius);
    SmoothSoftWandWithin(span, r, m_controlPointStart, m_controlPointLength, m_rearSoftWand * rearScale,
                         m_rearSoftWandInRadius * rearRadiusScale, s, radius);
  }
  m_frontSoftWandPoint = Along(m_controlPoint, heading, f);
  // In single mode a negative rear length is not turned behind the control point.
  m_rearSoftWandPoint = Along(m_controlPoint, heading, frontAndRear ? r : std::fabs(r));

  // From here azimuth and radius follow the direction of travel: a curve to one side becomes a
  // curve to the other. A straight keeps its positive marker.
  if (m_againstStationing) {
    m_azimuthCL = geo_normalised_bearing(m_azimuthCL + kPi);
    if (!IsStraight(radius))
      radius = -radius;
  }

  LookAhead front{f, m_frontSoftWandPoint}, rear{r, m_rearSoftWandPoint};
  // With cross-track only the error is measured on the road at the look-ahead point; otherwise it
  // is worked out from heading and azimuth.
  if (m_crossTrackOnly) {
    frontError = MeasuredError(front, frontStation, offsets, +1.0);
    if (frontAndRear)
      rearError = MeasuredError(rear, rearStation, offsets, -1.0);
  } else {
    // Must come before GeometricError, which lays its comparison point along the azimuth that this
    // call may turn.
    BendAzimuthToFeature(s, f, lineOffset, offsets.additional);
    frontError = GeometricError(front, e0, relative, offsets.skew, frontStation);
    if (frontAndRear)
      rearError = GeometricError(rear, e0, relative, offsets.skew, rearStation);
  }
  m_frontRadius = front.radius;
  m_frontAzimuth = front.azimuth;
  if (frontAndRear) {
    middleError = e0;
    middleStation = s;
    m_rearRadius = rear.radius;
    m_rearAzimuth = rear.azimuth;
  } else {
    // Without a rear look-ahead the rear outputs describe the control point.
    rearError = e0;
    rearStation = s;
    m_rearAzimuth = m_azimuthCL;
    m_rearRadius = radius;
  }
  // The errors were formed in the road's own sense; here 0.4 becomes -0.4, so that the sign
  // follows the direction of travel. An unset error stays recognisable.
  if (m_againstStationing) {
    frontError = NegatedUnlessUnset(frontError);
    rearError = NegatedUnlessUnset(rearError);
    if (frontAndRear)
      middleError = NegatedUnlessUnset(middleError);
  }
  // With cross-track only there is no transition correction, so no station is kept for one.
  if (m_crossTrackOnly)
    m_stationAtSoftwand = kUnset;
  else
    RecordRadiusAtSoftwand(s, offsets.additional);
  return true;
}

double CPropulsion::LineAzimuth(double from, double to, double additional)
{
  CGeoPoint a, b;
  double azimuth = kUnset;
  // The feature offset is looked up at each station separately, so the chord follows a feature
  // line that moves away from the centre line. The azimuth that the call returns is not used.
  m_steeringIterator->CenterlinePoint(from, FeatureOffset(from) + additional, 0.0, a, azimuth, nullptr, nullptr);
  m_steeringIterator->CenterlinePoint(to, FeatureOffset(to) + additional, 0.0, b, azimuth, nullptr, nullptr);
  CGeoPoint p = a, q = b;
  if (!p.Ok2DGrid() || !q.Ok2DGrid())
    return kUnset;
  // From north 0, east 0 to north 10, east 10 this gives 45 degrees.
  return geo_normalised_bearing(std::atan2(q.Easting() - p.Easting(), q.Northing() - p.Northing()));
}

bool CPropulsion::FailCrossTrack(CGeoPoint& point, double heading, double& frontError, double& middleError,
                                 double& rearError, double& frontStation, double& middleStation,
                                 double& rearStation, double& radius, double frontScale, double rearScale,
                                 bool frontAndRear)
{
  m_stationAtSoftwand = kUnset;
  ZeroCrossTrack(frontError, middleError, rearError, frontStation, middleStation, rearStation, radius,
                 frontAndRear);
  // The look-ahead points are still laid out, from the given point with the straight-line lengths,
  // so they follow the machine instead of staying where the last good cycle left them.
  m_frontSoftWandPoint = Along(point, heading, m_softWand * frontScale);
  const double r = m_rearSoftWand * rearScale;
  m_rearSoftWandPoint = Along(point, heading, frontAndRear ? r : std::fabs(r));
  return false;
}

// What the road answers at the end of a look-ahead line: its radius and azimuth are kept with
// the line, the azimuth turned round when travelling against the stationing.
void CPropulsion::LookAheadDeltas(LookAhead& look, double& station, double& offset)
{
  const Deltas d = DeltasAt(*m_steeringIterator, look.point);
  station = d.station;
  offset = d.offset;
  look.radius = d.radius;
  look.azimuth = d.azimuth;
  // An unset azimuth is left alone, since adding half a turn would hide the marker.
  if (m_againstStationing && !IsUnset(look.azimuth))
    look.azimuth = geo_normalised_bearing(look.azimuth + kPi);
}

// Cross-track only: the error the road measures at the look-ahead point, with the skew added
// ahead (sign +1) and taken off behind (sign -1).
double CPropulsion::MeasuredError(LookAhead& look, double& station, const OperatorOffsets& offsets, double sign)
{
  double offset = kUnset;
  LookAheadDeltas(look, station, offset);
  if (IsUnset(offset) || IsUnset(station))
    return kUnset;
  return offset - (FeatureOffset(station) + offsets.additional) + sign * offsets.skew;
}

// Towards a feature line that moves away from or towards the centre line ahead, the steering
// azimuth turns by the tangent of the offset change over the look-ahead length.
void CPropulsion::BendAzimuthToFeature(double station, double f, double lineOffset, double additional)
{
  // The centre line has no offset that could change, and a zero length would divide by zero.
  if (m_feature.type == kCentreLineType || f == 0.0)
    return;
  // With the line at offset 3 here and 4 at a distance of 10, the azimuth turns by tan(0.1), about
  // 0.1003 radians.
  const double y = FeatureOffset(station + f) + additional;
  if (y > lineOffset)
    m_azimuthCL = geo_normalised_bearing(m_azimuthCL + std::tan((y - lineOffset) / f));
  else if (y < lineOffset)
    m_azimuthCL = geo_normalised_bearing(m_azimuthCL - std::tan((lineOffset - y) / f));
}

// The heading geometry: how far the look-ahead point lies from where it would be on the steering
// azimuth, signed by the side the heading turns to, combined with the control point's error.
double CPropulsion::GeometricError(LookAhead& look, double e0, double relative, double skew, double& station)
{
  // Take a length of 10, a heading 0.1 radians right of the azimuth, no skew and a control point
  // error of 0.5. The two points are about 1.0 apart and the error is about 1.5. A rear length of
  // -4 gives a gap of 0.4 on the other side and so an error of about 0.1.
  const CGeoPoint onLine = Along(m_controlPoint, m_azimuthCL, look.length);
  double error = HorizontalDistance(onLine, look.point) + skew;
  if (relative < kPi)
    error = -error;
  error = look.length >= 0.0 ? e0 - error : error + e0;
  double offset = kUnset;
  // The error does not depend on this lookup; it fills in the station and the line's radius and
  // azimuth.
  LookAheadDeltas(look, station, offset);
  return error;
}

void CPropulsion::RecordRadiusAtSoftwand(double station, double additional)
{
  // Zero, negative and unset lengths all end here, as does a value that is not a number, because
  // the comparison is written as a negation.
  if (!(m_softWandInRadius > 0.0) || IsUnset(m_softWandInRadius)) {
    m_stationAtSoftwand = kUnset; // no station of this cycle to measure the element distances from
    return;
  }
  // Ahead means lower stations when travelling against the stationing, so a wand of 5 then looks
  // at the station minus 5.
  const double w = m_againstStationing ? -m_softWandInRadius : m_softWandInRadius;
  double r = m_steeringIterator->RadiusAtStation(station + w);
  if (!IsStraight(r)) {
    r -= FeatureOffset(station + w) + additional;
    if (m_againstStationing)
      r = -r;
  }
  m_radiusAtSoftwand = r;
  // The stored station is the control point's, while the radius was read one wand length ahead.
  // CalcElementDistances measures from this station.
  m_stationAtSoftwand = station;
}

// ---- smoothing near element boundaries -----------------------------------------------------

CPropulsion::ElementSpan CPropulsion::SpanAt(CGeoPoint& point)
{
  ElementSpan span;
  const int element = ElementAt(point);
  // A point without an element returns a span that is not found, which callers must test before
  // they use its stations.
  if (element < 0)
    return span;
  CGeoRoad* road = m_steeringIterator->Surface();
  span.found = true;
  span.start = road->HorzElementStartStation(static_cast<unsigned>(element));
  span.end = road->HorzElementEndStation(static_cast<unsigned>(element));
  // A step of 0.01 past each boundary reads the neighbours' radii: an element from 100 to 150 is
  // probed at 99.99 and 150.01. Which of them is ahead depends on the direction of travel.
  const double beyondEnd = span.end + 0.01, beforeStart = span.start - 0.01;
  span.radiusAhead = m_steeringIterator->RadiusAtStation(m_againstStationing ? beforeStart : beyondEnd);
  span.radiusBehind = m_steeringIterator->RadiusAtStation(m_againstStationing ? beyondEnd : beforeStart);
  return span;
}

double CPropulsion::ElementSpan::ToEnd(double station, bool against) const
{
  // Measured in the direction of travel: at station 110 of an element from 100 to 150, the end is
  // 40 away going up and 10 away going down.
  return against ? std::fabs(station - start) : std::fabs(end - station);
}

double CPropulsion::ElementSpan::FromStart(double station, bool against) const
{
  return against ? std::fabs(end - station) : std::fabs(station - start);
}

void CPropulsion::SmoothControlPointTransistion(double& move, double zoneStart, double, double nominal,
                                                CGeoPoint& point)
{
  // A zone start below 0.001 switches the smoothing off and leaves the move as the caller set it.
  if (zoneStart < 0.001)
    return;
  const ElementSpan span = SpanAt(point);
  if (!span.found)
    return;
  const Deltas at = DeltasAt(*m_steeringIterator, point);
  if (IsUnset(at.station))
    return;
  const bool curveAhead = !IsStraight(span.radiusAhead);
  const double toEnd = span.ToEnd(at.station, m_againstStationing);
  // Before a curve the move stops at the boundary: nominal 2 with 0.5 left gives 0.5. In a curve
  // that leads to a straight it builds up instead: 0.5 before the end it is 1.5, and it reaches 2
  // at the boundary.
  if (IsStraight(at.radius))
    move = curveAhead ? std::min(nominal, toEnd) : nominal;
  else if (!curveAhead && nominal > toEnd)
    move = nominal - toEnd;
}

void CPropulsion::SmoothSoftWandTransistion(double& length, double zoneStart, double zoneLength, double nominal,
                                            double inRadius, CGeoPoint& point, double station, double radius)
{
  // Tested here as well, so that a switched-off zone costs no element lookup.
  if (zoneStart < 0.001)
    return;
  SmoothSoftWandWithin(SpanAt(point), length, zoneStart, zoneLength, nominal, inRadius, station, radius);
}

void CPropulsion::SmoothSoftWandWithin(const ElementSpan& span, double& length, double zoneStart,
                                       double zoneLength, double nominal, double inRadius, double station,
                                       double radius)
{
  const double delta = std::fabs(nominal - inRadius);
  if (zoneStart < 0.001 || !span.found)
    return;
  // Stands for the distance to a curve that is not there. With a zone start of 5 it is 105, so a
  // real boundary closer than that wins the minimum below.
  const double far = zoneStart + 100.0;
  const bool onStraight = IsStraight(radius);
  bool curveAhead = false, curveBehind = false;
  double x = far, y = far;
  if (onStraight) {
    curveAhead = !IsStraight(span.radiusAhead);
    curveBehind = !IsStraight(span.radiusBehind);
    if (curveAhead)
      x = span.ToEnd(station, m_againstStationing);
    if (curveBehind)
      y = span.FromStart(station, m_againstStationing);
    // A straight between straights needs no smoothing, and the length stays as given.
    if (!curveAhead && !curveBehind)
      return;
  } else {
    // Only the way from a curve out to a straight is smoothed; between two curves the in-curve
    // length is kept.
    if (!IsStraight(span.radiusAhead))
      return;
    y = span.ToEnd(station, m_againstStationing); // leaving the curve
  }

  if (!m_crossTrackOnly) {
    const double m = curveAhead ? std::min(x, y) : y;
    // Equal lengths make delta 0 and always end in this branch, since the distance is never
    // negative. That keeps the division below from dividing by zero.
    if (delta <= m) {
      if (curveAhead && nominal > m)
        length = m;
    } else if (curveAhead && inRadius > m) {
      // The in-curve length already reaches past the boundary, so it is used outright instead of a
      // blend.
      length = inRadius;
    } else {
      // With nominal 6 and in-curve 1, delta is 5. On a straight 2 before the curve t is 0.4, and
      // the length is 0.4 * 6 + 0.6 * 1 = 3.
      const double t = m / delta;
      length = onStraight ? t * nominal + (1 - t) * inRadius : (1 - t) * nominal + t * inRadius;
    }
    return;
  }

  // Cross-track only. A zone of no length has no ramp: the length is then left as it is.
  if (curveAhead && nominal > x) {
    // The look-ahead stops at the start of the curve until the in-curve length reaches further.
    // With nominal 6 and in-curve 2, a distance of 4 gives 4 and a distance of 1 gives 2.
    length = x;
    if (inRadius > x)
      length = inRadius;
  }
  if (curveAhead && !curveBehind)
    return;
  if (!onStraight) {
    if (inRadius < zoneStart && zoneLength != 0.0)
      length = std::min(nominal, y + (zoneStart - inRadius) * delta / zoneLength);
    return;
  }
  if (curveAhead && x <= y) {
    if (y < zoneStart && zoneLength != 0.0)
      length = y * zoneStart / zoneLength;
  } else if (y < zoneLength - zoneStart && zoneStart < zoneLength) {
    // Grows with the distance from the curve behind, up to the nominal length. With zone start 2,
    // zone length 10, nominal 6, in-curve 2 and distance 4 it is 2 + 0.8 + 2 = 4.8. The condition
    // above keeps both divisors positive.
    length = std::min(nominal, inRadius + zoneStart * delta / zoneLength + y * delta / (zoneLength - zoneStart));
  }
}

// ---- transitions ---------------------------------------------------------------------------

void CPropulsion::calculateRadiusAtTransition(CGeoPoint& point)
{
  // Remains straight when the point cannot be placed, when it already lies in a curve, or when the
  // element distances are unknown.
  m_radiusAtTransition = kStraight;
  const Deltas at = DeltasAt(*m_steeringIterator, point);
  if (IsUnset(at.station) || !IsStraight(m_steeringIterator->RadiusAtStation(at.station)))
    return;
  double toEnd = kUnset, fromStart = kUnset;
  // Inside DoubleCrossTrack these distances rest on the station recorded by the cycle before,
  // since the new one is recorded at its end.
  CalcElementDistances(toEnd, fromStart);
  if (IsUnset(toEnd) || IsUnset(fromStart))
    return;
  const double s = at.station;
  // Reads the radius 0.1 past the nearer boundary. At station 140 of an element from 100 to 150,
  // going up, 10 is less than 40 and the radius is read at 150.1. Going down, steps and sign are
  // reversed.
  double r;
  if (toEnd < fromStart)
    r = m_againstStationing ? -m_steeringIterator->RadiusAtStation(s - toEnd - 0.1)
                            : m_steeringIterator->RadiusAtStation(s + toEnd + 0.1);
  else
    r = m_againstStationing ? -m_steeringIterator->RadiusAtStation(s + fromStart + 0.1)
                            : m_steeringIterator->RadiusAtStation(s - fromStart - 0.1);
  // Brings a negated straight marker back to the positive one.
  m_radiusAtTransition = IsStraight(r) ? kStraight : r;
}

void CPropulsion::CalcElementDistances(double& toEnd, double& fromStart)
{
  CGeoRoad* road = m_steeringIterator->Surface();
  // On these exits both outputs stay untouched, so callers set them to kUnset beforehand and test
  // them afterwards.
  if (!road || IsUnset(m_stationAtSoftwand) || m_currentElement < 0 ||
      m_currentElement >= road->NumberHorizontalElements())
    return;
  const auto element = static_cast<unsigned>(m_currentElement);
  toEnd = road->HorzElementEndStation(element) - m_stationAtSoftwand;
  fromStart = m_stationAtSoftwand - road->HorzElementStartStation(element);
  // After the swap the end is the boundary ahead of the machine, whichever way it travels.
  if (m_againstStationing)
    std::swap(toEnd, fromStart);
}

void CPropulsion::RadiusDistanceToTransition(CGeoPoint& point, double& radius, double& distance)
{
  // Without a road neither output is written; with one, the distance is still left alone when the
  // point has no element or station.
  if (!m_steeringIterator->Surface())
    return;
  const Deltas at = DeltasAt(*m_steeringIterator, point);
  radius = at.radius;
  const ElementSpan span = SpanAt(point);
  if (!span.found || IsUnset(at.station))
    return;
  distance = m_againstStationing ? at.station - span.start : span.end - at.station;
  // The sign follows the direction of travel, while straight and unset keep their exact markers.
  if (m_againstStationing && !IsStraight(radius) && !IsUnset(radius))
    radius = -radius;
}

double CPropulsion::RadiusLegAngleCorrectionScaled(CString leg, double radius, double lateral, double ahead)
{
  if (m_crossTrackOnly)
    return 0.0;
  CGeoRoad* road = m_steeringIterator->Surface();
  double te = kUnset, ts = kUnset;
  CalcElementDistances(te, ts);
  if (!road || IsUnset(te) || IsUnset(ts)) {
    m_inTransition = false; // no station to place the machine in a transition
    return 0.0;
  }
  // The nearer boundary decides which transition applies, and a tie counts as the start.
  const bool nearEnd = te < ts;
  const bool curved = !IsStraight(radius);
  // Near the end of a curve, or near the start of a straight, the machine is on an exit. Near the
  // end of a straight, or near the start of a curve, it is on an entry.
  const bool exit = nearEnd == curved;
  const double length = exit ? m_exitCurrentLength : m_entryCurrentLength;
  const double ratio = exit ? m_exitRatio : m_entryRatio;
  m_inTransition = false;
  // The ratio divides the length about the boundary: length 10 with ratio 0.6 covers 6 before it
  // and 4 after. Written as negations, the tests also put a distance that is not a number outside
  // the transition.
  if (nearEnd ? !(te <= ratio * length) : !(ts <= (1 - ratio) * length))
    return 0.0;
  m_inTransition = true;

  const int count = road->NumberHorizontalElements();
  const int step = m_againstStationing ? -1 : 1;
  // Next and previous follow the direction of travel. They stop at 0, so at the first element of
  // the road a neighbour can be the element itself.
  const int next = std::max(0, m_currentElement + step), previous = std::max(0, m_currentElement - step);
  const double sign = m_againstStationing ? -1.0 : 1.0;
  // Equal radii on both sides need no correction, though m_inTransition already says true at this
  // point.
  if (nearEnd ? (next >= count || sign * ElementRadius(next) == radius) : sign * ElementRadius(previous) == radius)
    return 0.0;
  // The leg angle to scale belongs to the curve: this element when it is curved, otherwise the
  // neighbour across the nearer boundary.
  const int curve = curved ? m_currentElement : nearEnd ? next : previous;
  const double rc = sign * ElementRadius(curve);
  // The distance already covered within the transition. With length 10 and ratio 0.6 it is 4 at 2
  // before the boundary and 7 at 1 after it.
  const double d = nearEnd ? ratio * length - te : ratio * length + ts;
  if (IsStraight(rc))
    return 0.0;

  // The first radius is that of the element beyond the boundary in the direction of travel, the
  // second that of the element before it.
  const double ra = ElementRadius(nearEnd ? next : m_currentElement);
  const double rb = ElementRadius(nearEnd ? m_currentElement : previous);
  if (!IsStraight(ra) && !IsStraight(rb))
    return CompoundCorrection(leg, ra, rb, nearEnd, te, ts, lateral, ahead);

  // One side straight: the square law over an entry, the logarithmic one over an exit. With a
  // transition of no length the factor of the last ramp is kept.
  double q = m_transitionFactor;
  if (length != 0.0) {
    // Both laws run from 0 to 1 over the length. Halfway, an entry has 0.25 and an exit
    // log10(5.5), about 0.74.
    const double g = exit ? std::log10(9.0 * d / length + 1.0) : (d / length) * (d / length);
    // A logarithm of zero or less is not finite, and then the factor of the last ramp stays. Past
    // the boundary the factor is what remains of the change.
    if (std::isfinite(g))
      q = nearEnd ? std::fabs(g) : 1.0 - std::fabs(g);
  }
  m_transitionFactor = q;
  double alpha = 0.0;
  LegAngle(leg, rc, alpha, lateral, ahead);
  // On a straight the correction adds part of the curve's angle, and in the curve it takes part
  // away. Halfway along an entry centred on the boundary, the straight side adds 0.25 of the angle
  // and the curve side removes 0.75, so both leave a quarter and the leg does not jump.
  return curved ? -q * alpha : q * alpha;
}

// Both sides curved: the leg angle moves linearly from one curve's angle to the other's over one
// entry length centred on the boundary.
double CPropulsion::CompoundCorrection(CString leg, double ra, double rb, bool nearEnd, double te, double ts,
                                       double lateral, double ahead)
{
  const double entry = m_entryCurrentLength;
  const double h = nearEnd ? 0.5 * entry - te : 0.5 * entry + ts;
  // Before the transition begins there is no correction, and a zero length leaves here before it
  // would divide.
  if (h < 0.0 || entry == 0.0)
    return 0.0;
  const double s = h / entry;
  double alphaA = 0.0, alphaB = 0.0;
  LegAngle(leg, ra, alphaA, lateral, ahead);
  LegAngle(leg, rb, alphaB, lateral, ahead);
  // With an entry length of 10 and 2 left to the boundary, h is 3 and 30 percent of the difference
  // is added. At 2 past the boundary h is 7, and 30 percent of the difference back to the earlier
  // curve remains.
  if (nearEnd)
    return s * (alphaA - alphaB);
  const double factor = s <= 0.0 ? -(1.0 - s) : 1.0 - s;
  return factor * (alphaB - alphaA);
}

void CPropulsion::AutoAdjustTransitionLengths(double radius, double legAhead)
{
  CGeoRoad* road = m_steeringIterator->Surface();
  if (!m_autoAdjust || !road)
    return;
  // The distances come from the last DoubleCrossTrack; a cycle that recorded no station leaves the
  // lengths as they are.
  double toEnd = kUnset, fromStart = kUnset;
  CalcElementDistances(toEnd, fromStart);
  if (IsUnset(toEnd) || IsUnset(fromStart))
    return;
  const int count = road->NumberHorizontalElements();
  // Kept within the road's elements, so at either end of the road the element can be its own
  // neighbour.
  const int neighbour = std::clamp(m_currentElement + (fromStart > toEnd ? 1 : -1), 0, std::max(0, count - 1));

  // A probe of its own: the steering iterator keeps the element it placed the machine in.
  CGeoRoadIterator probe(road);
  const double r = ElementRadius(probe, neighbour);
  const OperatorOffsets offsets = ReadOffsets();
  double rr = 0.0;
  if (!IsStraight(r)) {
    rr = r - offsets.additional;
    // An offset larger than the radius would carry the line past the centre of the curve: radius 5
    // with offset 8 gives -3, which becomes 0.
    if (r * rr < 0.0)
      rr = 0.0;
    if (m_againstStationing)
      rr = -rr;
  }
  // From a straight the whole radius of the neighbour counts as the change; from a curve it is the
  // difference between the two.
  const double change = IsStraight(radius) ? std::fabs(rr) : std::fabs(rr - radius);
  // A leg at the steer offset ahead gives no length to spread the change over: the lengths stay.
  const double reach = legAhead - offsets.ahead;
  if (reach == 0.0)
    return;
  // Turns a permitted error into a length: a change of 20 over a reach of 4 gives 300, so a
  // maximum error of 0.01 allows a length of 3.
  const double q = 3.0 * change * change / reach;
  // A quarter turn on the present radius, about 31.4 for radius 20. On a straight the marker makes
  // it so large that another limit decides.
  const double quarter = std::fabs(radius) * kPi / 2;
  // The smallest limit wins. The entry is also held to the reach, the exit is not.
  const double entry = std::min({quarter, m_entryMaxLength, reach, m_entryMaxError * q});
  const double exit = std::min({quarter, m_exitMaxLength, m_exitMaxError * q});
  // A result that is not finite leaves the length of the previous cycle in use, tested for entry
  // and exit separately.
  if (std::isfinite(entry))
    m_entryCurrentLength = entry;
  if (std::isfinite(exit))
    m_exitCurrentLength = exit;
}
