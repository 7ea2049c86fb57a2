// The excavator's points of interest, cut/fill and control data, its design surfaces and 2D
// slope reference, its slew limits and avoidance shapes. The rules themselves live in
// ExcavatorEdgeChoice, ExcavatorDesignSurface and ExcavatorSlewLimits; this file binds them to
// the machine's members. The attachment is reached as the machine's implement, which it is, so
// that a bare machine (the factory's prototype, without attachment) answers from its null
// implement instead of a null pointer.
#include "rigvane/excavators/Excavator.h"

#include "dovrel/compass/TnrCompass.h"
#include "dovrel/implement/ExcavatorAttachment.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/sensor/PositionSensor.h"
#include "platform/mfc/Afx.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "project/SiteParameters.h"
#include "rigvane/excavators/ExcavatorDesignSurface.h"
#include "rigvane/excavators/ExcavatorEdgeChoice.h"
#include "rigvane/excavators/ExcavatorSlewLimits.h"
#include "tessam/GeoPointArray.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"

namespace {

constexpr SensorMountPoint k2DElevationCode = static_cast<SensorMountPoint>(5);
constexpr WORD kAsBuiltEdgeShape = 128;

// The point moved by (north, 0, elevation).
CGeoPoint Shifted(CGeoPoint point, double north, double elevation)
{
  return CGeoPoint(point.Northing() + north, point.Easting(), point.Elevation() + elevation);
}

} // namespace

// ---- Points of interest, cut/fill, control data ----

PointOfInterestName CExcavator::GetPOINames(PointOfInterestType type, std::vector<PointOfInterestName>& list)
{
  // Only the attachment's points: the excavator offers none on its body.
  list.clear();
  std::vector<CString> names;
  m_implement->GetPOINames(names);
  const CString owner = m_implement->Name();
  for (const CString& name : names)
    list.push_back({owner, name});
  const int kind = static_cast<int>(type);
  if (kind == 2 || kind == 3)
    return {m_poiImplement[kind], m_poiName[kind]};
  return {m_poiImplement[1], m_poiName[1]};
}

namespace {

// An edge choice for `type`, and with the record's flag 8 the same choice for the other types.
template <class Choose> void ChooseEdge(WORD flags, PointOfInterestType type, Choose choose)
{
  choose(type);
  if (flags & CExcavator::kEdgeForAllPOIsFlag)
    for (PointOfInterestType other : excavator::EdgeSpreadOrder(type))
      choose(other);
}

} // namespace

void CExcavator::SetLeftEdgeAsPrimary(PointOfInterestType type)
{
  ChooseEdge(m_excavator.Flags, type, [this](PointOfInterestType t) { CMachine::SetLeftEdgeAsPrimary(t); });
}

void CExcavator::SetMidEdgeAsPrimary(PointOfInterestType type)
{
  ChooseEdge(m_excavator.Flags, type, [this](PointOfInterestType t) { CMachine::SetMidEdgeAsPrimary(t); });
}

void CExcavator::SetRightEdgeAsPrimary(PointOfInterestType type)
{
  ChooseEdge(m_excavator.Flags, type, [this](PointOfInterestType t) { CMachine::SetRightEdgeAsPrimary(t); });
}

void CExcavator::SetElevControlOffsetFromMidPoint(double offset)
{
  CMachine::SetElevControlOffsetFromMidPoint(offset);
  // Through the excavator's own setters, so that an edge for all types spreads.
  switch (excavator::EdgeForControlOffset(m_implement->Width(), offset)) {
  case 0:
    SetMidEdgeAsPrimary(POI_TYPE_CONTROL);
    break;
  case 1:
    SetRightEdgeAsPrimary(POI_TYPE_CONTROL);
    break;
  default:
    SetLeftEdgeAsPrimary(POI_TYPE_CONTROL);
    break;
  }
}

bool CExcavator::CanMoveElevationControlPoint()
{
  return m_attachment && !m_attachment->IsBestFitElevationControl();
}

double CExcavator::LeftCutFill()
{
  if (In2DMode())
    return m_implement->GetElevation(k2DElevationCode);
  return excavator::EdgeCutFill(m_implement->GetSurfaceIntersectAtLeftEdge());
}

double CExcavator::RightCutFill()
{
  // The right side has no 2D reading of its own: the line to the design in both modes.
  return excavator::EdgeCutFill(m_implement->GetSurfaceIntersectAtRightEdge());
}

bool CExcavator::GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool, bool grid)
{
  shapes.assign(1, kAsBuiltEdgeShape);
  points.assign(2, CGeoPoint());
  if (!m_attachment)
    return false;
  const bool left = m_attachment->LeftEdge(points[0], grid, false);
  const bool right = m_attachment->RightEdge(points[1], grid, false);
  return left && right;
}

bool CExcavator::SlopeProfilesOnly()
{
  return m_currentCombination == kCombination2D;
}

bool CExcavator::CalcControlData()
{
  const bool result = m_implement->CalcControlData(&m_primarySensor->ElevationIterator());
  // The excavator guides; it never drives the valves: automatic control stays off everywhere.
  m_primarySensor->UpdateAuto(false);
  m_primarySensor->UpdateDisplayAuto(false);
  m_implement->SetElevationAuto(false);
  m_implement->SetSlopeAuto(false);
  return result;
}

bool CExcavator::GetRawHobriskLaserHeight(double& height)
{
  return excavator::UsableLaserHeight(m_hobriskSensor, height);
}

// ---- Design surfaces and 2D slope reference ----

void CExcavator::SetElevationSurface(CGeoSurface* surface, bool extend)
{
  CMachine::SetElevationSurface(surface, extend);
  if (!surface)
    return;
  if (m_externalAngleSource && surface->Type() == geosurf_TIN)
    GetSubSurface(static_cast<CGeoTIN*>(surface->Child()));
  if (!In2DMode() || surface->Type() != geosurf_Road || !m_compass)
    return;
  auto* road = static_cast<CGeoRoad*>(surface->Child());
  if (!road)
    return;
  const bool compassReady = m_compass->InUse() && m_compass->Enabled();
  switch (excavator::HeadingForSlope(*road, compassReady)) {
  case excavator::SlopeHeading::Free:
    m_track->SetHeadingOverride(HEADING_OVERRIDE_NONE, 0.0);
    break;
  case excavator::SlopeHeading::FixedNorth: {
    m_track->SetHeadingOverride(HEADING_OVERRIDE_FIXED_AZIMUTH, 0.0);
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = 0.0;
    break;
  }
  case excavator::SlopeHeading::Keep:
    break;
  }
}

void CExcavator::SetSteeringSurface(CGeoRoad* road, bool extend)
{
  if (road) {
    // A 2D slope design follows the bucket once, when it becomes the steering road.
    if (In2DMode() && m_poisValid && road != m_lastSteeringSurface)
      ReferenceToBucket(road);
    m_lastSteeringSurface = road;
  }
  CMachine::SetSteeringSurface(road, extend);
}

bool CExcavator::GetTransformedTIN(CGeoTIN& out)
{
  CSingleLock hold(&m_tinLock, TRUE);
  if (!m_transformedTIN)
    return false;
  out = *m_transformedTIN;
  return true;
}

void CExcavator::GetSubSurface(CGeoTIN* tin)
{
  if (!tin)
    return;
  CGeoPoint centre;
  m_implement->MidEdge(centre, true);
  m_subSurfaceCentre = centre;
  if (!m_subSurfaceTIN)
    m_subSurfaceTIN = new CGeoTIN;
  excavator::CutSubSurface(*tin, centre, *m_subSurfaceTIN);
}

void CExcavator::ReferenceToBucket(CGeoRoad* road)
{
  if (!road)
    return;
  const excavator::SlopeReference slope = excavator::ReadSlopeReference(*road);
  const excavator::SlopeShift shift = excavator::ReferenceShift(slope);
  CGeoPoint bucket;
  m_implement->GetPrimaryPOI(bucket, true);
  CGeoPoint reference = Shifted(bucket, shift.north, shift.elevation);
  road->UpdatePointOnSlopeSurface(reference);
}

void CExcavator::Adjust2DSurfaceProfile(CGeoPoint reference, CGeoPoint second, bool complexProfile)
{
  CSiteParameters* site = CSiteParameters::Instance();
  CQJ3File* project = site ? site->m_pProject : nullptr;
  CGeoRoad* alignment = project ? project->CurrentAlignment() : nullptr;
  if (!alignment)
    return;
  const excavator::SlopeReference slope = excavator::ReadSlopeReference(*alignment);
  const excavator::SlopeShift shift = excavator::ReferenceShift(slope);
  CGeoPoint through = excavator::ProfileReferencePoint(reference, second, slope, shift, complexProfile,
                                                       alignment->IsComplexSlope());

  // No pass computes against a design that is half moved.
  InhibitControlLoop(true);
  SetElevationSurface(nullptr, false);
  SetSteeringSurface(nullptr, false);
  alignment->UpdatePointOnSlopeSurface(through);
  m_projectChangedRequest.store(true);
  SetElevationSurface(project->CurrentSurface(), false);
  CMachine::SetSteeringSurface(alignment, false);
  InhibitControlLoop(false);
}

// ---- Slew limits and avoidance shapes ----

namespace {

// What the shapes are built from, read at once by the caller under the machine lock: the event
// pass moves the points and may replace the attachment under it.
struct ShapeReading {
  excavator::ArmShapeInput arm;
  CGeo7PTrans body;
};

ShapeReading ReadShapes(CExcavator& machine)
{
  ShapeReading reading;
  excavator::ArmShapeInput& arm = reading.arm;
  arm.boomPivot = machine.ReferencePoint(CExcavator::BoomPivotPoint);
  arm.boomJoint = machine.ReferencePoint(CExcavator::BoomJointPoint);
  arm.stickPivot = machine.ReferencePoint(CExcavator::StickPivotPoint);
  arm.bucketPivot = machine.ReferencePoint(CExcavator::BucketPivotPoint);
  arm.secondaryBoom = machine.HasSecondaryBoom();
  arm.attachmentAngle = machine.ExcavatorAttachmentAngle();
  CImplement* attachment = machine.Implement(); // the attachment (the null implement of a bare machine)
  arm.width = attachment->Width();
  attachment->LeftEdge(arm.leftEdge, false, false);
  attachment->MidEdge(arm.midEdge, false);
  attachment->RightEdge(arm.rightEdge, false, false);
  const geo_vector& main = machine.MainAntennaOffset(); // right, ahead, above
  const geo_vector& aux = machine.AuxAntennaOffset();
  arm.mainAhead = main.y;
  arm.mainRight = main.x;
  arm.auxAhead = aux.y;
  arm.auxRight = aux.x;
  arm.boomPivotHeightAboveTracks = machine.BoomPivotHeightAboveTracks();
  reading.body = machine.Body();
  return reading;
}

} // namespace

bool CExcavator::CreateAvoidancePolygon(CGeoPolyLine& polygon, double)
{
  BuildAvoidancePolygon(polygon, nullptr);
  return true;
}

void CExcavator::BuildAvoidancePolygon(CGeoPolyLine& polygon, const geo_vector* shiftReduction)
{
  ShapeReading reading;
  {
    CSingleLock pass(&m_machineLock, TRUE);
    reading = ReadShapes(*this);
  }
  if (shiftReduction)
    reading.body = excavator::ShiftReducedFrame(reading.body, *shiftReduction);
  excavator::BuildAvoidanceOutline(reading.arm, reading.body, polygon);
}

void CExcavator::CreateAvoidancePoints(CGeoPointArray& points)
{
  ShapeReading reading;
  {
    CSingleLock pass(&m_machineLock, TRUE);
    reading = ReadShapes(*this);
  }
  excavator::BuildAvoidancePoints(reading.arm, reading.body, points);
}

void CExcavator::GetSlewData(int& i0, int& i1, int& i2, int& i3, int& i4, double& d0, double& d1, double& d2,
                             double& d3, double& d4)
{
  i0 = m_slewInts[0];
  i1 = m_slewInts[1];
  i2 = m_slewInts[2];
  i3 = m_slewInts[3];
  i4 = m_slewInts[4];
  d0 = m_slewDoubles[0];
  d1 = m_slewDoubles[1];
  d2 = m_slewDoubles[2];
  d3 = m_slewDoubles[3];
  d4 = m_slewDoubles[4];
}

void CExcavator::CalcSlewLimits(double& limitA, double& limitB)
{
  limitA = GEO_UNSET;
  limitB = GEO_UNSET;
  // Between two passes (a pass steers along the same road iterator) and on one pose.
  CSingleLock between(&m_eventProcessingLock, TRUE);
  CSingleLock pass(&m_machineLock, TRUE);
  CGeoPoint left, right;
  if (!m_implement->LeftEdge(left, true, false) || !m_implement->RightEdge(right, true, false))
    return;
  CGeoRoadIterator* steering = PrimarySteeringIterator();
  if (!steering)
    return;
  CGeoPoint centre = m_points[CentreOfRotationPoint];
  centre.GridTransform(m_bodyTrans);
  const excavator::SlewLimits limits = excavator::FindSlewLimits(centre, left, right, Bearing(), *steering);
  limitA = limits.limitA;
  limitB = limits.limitB;
}
