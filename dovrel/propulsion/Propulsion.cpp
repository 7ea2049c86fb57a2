#include "dovrel/propulsion/Propulsion.h"

#include "dovrel/implement/SteeringControlInterface.h"
#include "pemrin/XMLMachineFile.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoTemplate.h"
#include "zentha/Geodesy.h"

#include <cmath>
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

} // namespace

CPropulsion::CPropulsion(CXMLMachineFile&)
{
  InitRoadFeature();
  m_steeringIterator = new CGeoRoadIterator;
  m_frontSteeringIterator = new CGeoRoadIterator;
  m_stationingIterator = new CGeoRoadIterator;
  m_elevationIterator = new CGeoSurfaceIterator;
}

CPropulsion::~CPropulsion()
{
  delete m_steerGrid;
  delete m_steeringIterator;
  delete m_frontSteeringIterator;
  delete m_stationingIterator;
  delete m_elevationIterator;
}

void CPropulsion::InitRoadFeature()
{
  m_feature = RoadFeature{kCentreLineName, -1, 3, kCentreLineType};
}

void CPropulsion::SetRoadFeature(const RoadFeature& feature)
{
  m_feature = feature;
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
  m_implementAtFront = record.ImplementAtFront;
  m_feature.name = FeatureName(record.RoadFeature.Name);
  m_feature.index = record.RoadFeature.Index;
  m_feature.side = record.RoadFeature.Side;
  m_feature.type = record.RoadFeature.Type;
  m_trackLength = record.TrackLength;

  // An unset soft wand in the file keeps the one held; with none held it becomes the type's
  // default, turned round when the implement works ahead of the machine.
  const double sign = m_implementAtFront ? -1.0 : 1.0;
  auto frontWand = [&](double fromFile, double& held) {
    if (fromFile != kUnset)
      held = fromFile;
    else if (held == kUnset) {
      const double d = SoftWandDefault();
      held = d == kUnset ? d : sign * d;
    }
  };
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
    CSingleLock lock(&m_offsetsLock, TRUE);
    m_steerOffsetAhead = record.SteerOffsetAhead;
    m_additionalSteer = record.AdditionalSteerOffset;
    m_skew = record.SteeringSkew;
  }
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
  if (!file.ModifyRecord(record, false, 0)) {
    file.RemoveRecord(record, 0);
    file.CreateRecord(record);
  }
}

void CPropulsion::ExtractOffsetData(const std::vector<XMLOffset2D>&) {}

void CPropulsion::BuildOffsetData(std::vector<XMLOffset2D>&) {}

// ---- offsets and settings ------------------------------------------------------------------

void CPropulsion::SetSteeringSkew(double skew)
{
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
  m_crossTrackOnlySetByMachine = true;
}

bool CPropulsion::IsCrossTrackOnly()
{
  return m_crossTrackOnly;
}

void CPropulsion::PermanentlyDisableSoftwand()
{
  m_crossTrackOnly = true;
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
  return m_azimuthCL;
}

double CPropulsion::StationCL()
{
  return m_stationCL;
}

bool CPropulsion::AzimuthAtCrossTrackPoint()
{
  return true;
}

// ---- design surfaces -----------------------------------------------------------------------

void CPropulsion::SetSteeringSurface(CGeoRoad* road, bool extrapolate)
{
  if (CGeoRoad* current = m_steeringIterator->Surface())
    m_lastSteeringRoad = current;
  if (road && road != m_lastSteeringRoad)
    InitRoadFeature();
  m_steeringIterator->Set(road);
  m_steeringIterator->EnableExtrapolationBeyondRoadExtents(extrapolate);
  m_extrapolate = extrapolate;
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
  if (plane == m_steerGrid)
    return;
  delete m_steerGrid;
  m_steerGrid = plane;
}

CGeoRoad* CPropulsion::UsableSteeringRoad()
{
  CGeoRoad* road = m_steeringIterator->Surface();
  return road && road->NumberHorizontalElements() > 0 ? road : nullptr;
}

// ---- steering ------------------------------------------------------------------------------

double CPropulsion::SteeringFeatureOffset(double station, bool)
{
  double feature = 0.0;
  if (m_feature.type != kCentreLineType) {
    CGeoTemplate cross;
    m_steeringIterator->CalcTemplate(m_feature.side, station, &cross);
    double h = kUnset, v = kUnset;
    cross.FeatureOffsets(m_feature.index, h, v);
    feature = h == kUnset ? 0.0 : h;
    if (m_feature.side == 1)
      feature = -feature;
  }
  return feature + AdditionalSteerOffset();
}

bool CPropulsion::StationAndCrossTrack(CGeoPoint& point, double heading, double& station, double& crossTrack)
{
  station = crossTrack = 0.0;
  if (!UsableSteeringRoad())
    return false;
  double s = kUnset, offset = kUnset, deltaZ = kUnset, azimuth = kUnset, grade = kUnset;
  m_steeringIterator->CenterlineDeltas(point, s, offset, deltaZ, azimuth, grade, nullptr);
  m_azimuthCL = azimuth;
  if (s == kUnset || offset == kUnset || azimuth == kUnset)
    return false;

  const double relative = geo_normalised_bearing(heading - azimuth);
  m_againstStationing = relative > kPi / 2 && relative < 3 * kPi / 2;

  const double lineOffset = SteeringFeatureOffset(s);
  station = s;
  crossTrack = offset - lineOffset;

  CGeoPoint onLine;
  double lineAzimuth = kUnset;
  m_steeringIterator->CenterlinePoint(s, lineOffset, 0.0, onLine, lineAzimuth, nullptr, nullptr);
  m_azimuthCL = lineAzimuth;
  m_steeringPoint = geo_nee{onLine.Northing(), onLine.Easting(), onLine.Elevation()};
  return true;
}

bool CPropulsion::OverrideHeading(CGeoPoint& point, double& heading)
{
  switch (m_headingOverride) {
  case HEADING_OVERRIDE_UP_STATIONING:
  case HEADING_OVERRIDE_DOWN_STATIONING: {
    if (!m_allowAlignmentSteering || !UsableSteeringRoad())
      return false;
    double s = kUnset, offset = kUnset, deltaZ = kUnset, azimuth = kUnset, grade = kUnset;
    m_steeringIterator->CenterlineDeltas(point, s, offset, deltaZ, azimuth, grade, nullptr);
    if (azimuth == kUnset)
      return false;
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
  angle = 0.0;
  return false;
}

double CPropulsion::SoftWandDefault()
{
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
  m_controller = controller;
}

CSteeringControlInterface* CPropulsion::SteeringControlInterface()
{
  CSingleLock lock(&m_offsetsLock, TRUE);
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
