// Cut/fill and grade offsets of the two sides of the implement, from whatever controls each side
// (a 3D or 2D slope, a 2D elevation sensor, a thickness measurement, or the 3D position against
// the design surface), and the spreading of an elevation offset typed for one position sensor to
// the other sensors on the same mount, the steering road and the site's iterator of the current
// surface. A difference formed here is the design elevation minus the implement point's
// elevation; values taken from the implement or a sensor keep their own sign.
#include "rigvane/machine/Machine.h"

#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "tessam/GeoSurfaceImpl.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/road/GeoRoadIterator.h"

#include <Poco/Logger.h>

#include <cmath>

namespace {

// Sensor combinations that change which side a slope controls.
constexpr unsigned kCutFillElevationCrossSlope = 13005; // "Elevation : Cross Slope (3D)"
constexpr unsigned kCutFillCrossSlopeElevation = 13006; // "Cross Slope : Elevation (3D)"

Poco::Logger& CutFillLog()
{
  return Poco::Logger::get("Rigvane.Machine");
}

// The site's iterator of the project's current surface becomes a copy of the primary sensor's
// design iterator, offset included. The table has one entry per surface of the project, so an
// index beyond the project's surfaces has no entry to write.
void MatchSiteSurfaceIterator(CGeoSurfaceIterator* primary)
{
  CSiteParameters* site = CSiteParameters::Instance();
  CQJ3File* project = site ? site->m_pProject : nullptr;
  if (!primary || !project || !site->m_pSurfaceIterators)
    return;
  const std::uint16_t current = project->CurrentSurfaceIndex(geosurf_None);
  if (current == qjfile_None16 || current >= project->NumberOfSurfaces(geosurf_None))
    return;
  site->m_pSurfaceIterators[current] = *primary;
}

} // namespace

void CMachine::UpdateCutFill()
{
  m_primarySensor->UpdateCut(m_implement->GetElevation(static_cast<SensorMountPoint>(m_primarySensor->MountPosition())));
}

bool CMachine::GetLatestCutFill(double& cutFill, double& enhanced)
{
  enhanced = GEO_UNSET;
  const double elevation = m_implement->GetElevation(static_cast<SensorMountPoint>(5));
  cutFill = elevation;
  m_primarySensor->EnhanceCutFill(elevation, cutFill, enhanced);
  return true;
}

C2DElevationSensor* CMachine::First2DElevationSensorOn(bool right)
{
  for (C2DElevationSensor* sensor : m_2DElevationSensors) {
    const int mount = static_cast<int>(sensor->MountPoint());
    if (right ? (mount == 2 || mount == 6) : (mount == 1 || mount == 5))
      return sensor;
  }
  return nullptr;
}

double CMachine::SideCutFill(bool right)
{
  const double width = m_implement->Width();
  const double half = right ? -0.5 : 0.5;
  double cs = 0.0;

  // 1. A 3D slope on this side, unless the combination hands this side to elevation.
  if ((right ? Slope3DOnRight() : Slope3DOnLeft()) && m_currentCombination != (right ? kCutFillElevationCrossSlope
                                                                                       : kCutFillCrossSlopeElevation)) {
    if (m_implement->FixedCrossSlopeInUse())
      return m_implement->GetCrossSlope(cs) ? width * std::tan(cs - m_implement->GetFixedCrossSlope(true)) * half
                                            : GEO_UNSET;
    if (m_implement->GetCrossSlope(cs) && m_implementRawBodyCrossSlope != GEO_UNSET)
      return width * std::tan(cs - m_implementRawBodyCrossSlope) * half;
    return GEO_UNSET;
  }
  bool fromPosition = false;
  // 2. A 2D slope on this side; without a reading the 3D position decides.
  if (right ? Slope2DOnRight() : Slope2DOnLeft()) {
    if (m_implement->GetCrossSlope(cs))
      return width * std::tan(cs - m_implement->GetFixedCrossSlope(true)) * half;
    fromPosition = true;
  }
  // 3. A 2D elevation sensor or a thickness measurement on this side.
  const bool thickness = right ? ThicknessOnRight() : ThicknessOnLeft();
  if (!fromPosition && ((right ? Elevation2DOnRight() : Elevation2DOnLeft()) || thickness)) {
    C2DElevationSensor* sensor = First2DElevationSensorOn(right);
    if (!sensor || !sensor->PositionIsValid())
      return GEO_UNSET;
    return thickness ? sensor->GetElevationError() : sensor->GetElevation();
  }

  // 4. The 3D position against the design surface.
  CString reason;
  if (!m_primarySensor->PositionDataValid(reason, true))
    return GEO_UNSET;
  CSlopeSensor* crossSensor = m_implement->CrossSlopeSensor();
  if (m_controlInterfaceName != L"None" && crossSensor && crossSensor->InUse() && !crossSensor->SlopeValid())
    return GEO_UNSET;
  const auto edgeMount = static_cast<SensorMountPoint>(right ? 6 : 5);
  if (m_implement->FixedCrossSlopeInUse()) {
    if (m_implement->RightSidePrimary() == right)
      return m_implement->GetElevation(edgeMount);
    if (!m_implement->GetCrossSlope(cs))
      return GEO_UNSET;
    const double across = width * std::tan(cs - m_implement->GetFixedCrossSlope(true));
    return right ? -across : across;
  }
  const double offset = right ? m_rightCutFillOffset : m_leftCutFillOffset;
  if (offset == GEO_UNSET)
    return m_implement->GetElevation(edgeMount);
  if (offset == 0.0) {
    CGeoLine& toSurface = right ? m_implement->GetSurfaceIntersectAtRightEdge() : m_implement->GetSurfaceIntersectAtLeftEdge();
    const double distance = toSurface.GridSlopeDistance();
    if (distance == GEO_UNSET)
      return GEO_UNSET;
    const double end = toSurface.EndPt().Elevation();
    return end != GEO_UNSET && end < toSurface.StartPt().Elevation() ? -distance : distance;
  }
  CGeoPoint left, rightEdge, along;
  m_implement->LeftEdge(left, true, false);
  m_implement->RightEdge(rightEdge, true, false);
  CGeoLine blade = right ? CGeoLine(rightEdge, left) : CGeoLine(left, rightEdge);
  blade.GridSlopePoint(offset, along);
  const double design = m_primarySensor->ElevationIterator().FastElevation(along);
  return design == GEO_UNSET ? GEO_UNSET : design - along.Elevation();
}

double CMachine::LeftCutFill() { return SideCutFill(false); }

double CMachine::RightCutFill() { return SideCutFill(true); }

double CMachine::SideGradeElevationOffset(bool right)
{
  const bool thickness = right ? ThicknessOnRight() : ThicknessOnLeft();
  if ((right ? Elevation2DOnRight() : Elevation2DOnLeft()) || thickness)
    if (C2DElevationSensor* sensor = First2DElevationSensorOn(right))
      return thickness ? sensor->LastThickness() + sensor->ThicknessOffset() : sensor->DisplayElevationOffset();
  if ((right ? SlopeOnRight() : SlopeOnLeft()) &&
      m_currentCombination != (right ? kCutFillElevationCrossSlope : kCutFillCrossSlopeElevation))
    return 0.0;
  return m_primarySensor->AdditionalElevationOffset();
}

double CMachine::LeftGradeElevationOffset() { return SideGradeElevationOffset(false); }

double CMachine::RightGradeElevationOffset() { return SideGradeElevationOffset(true); }

void CMachine::MatchPSElevationOffsetsOnImplement(CPositionSensor* sensor, double offset)
{
  if (!sensor)
    return;
  CGeoRoadIterator* road = m_propulsion->SteeringSurfaceIterator();
  if (m_implement->SharesElevationOffset()) {
    // The other sensors on the same mount take the same change; the steering road follows the
    // mean offset of all the machine's sensors.
    const CString mount = sensor->MountedOn();
    double sum = 0.0;
    int count = 0;
    for (CPositionSensor* other : m_positionSensors) {
      if (other != sensor && other->MountedOn() == mount) {
        CutFillLog().debug("CMachine::MatchPSElevationOffsetsOnImplement SetElevationOffset");
        other->SetElevationOffset(other->AdditionalElevationOffset() + offset);
      }
      sum += other->AdditionalElevationOffset();
      ++count;
    }
    if (count > 0 && road)
      road->SetAdditionalOffset(sum / count);
  } else if (sensor == m_primarySensor && road) {
    road->SetAdditionalOffset(sensor->AdditionalElevationOffset());
  }
  MatchSiteSurfaceIterator(PrimaryElevationIterator());
}
