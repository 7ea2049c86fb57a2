/*
 * Works out how far the blade's control point and its two edges lie from the design, and which
 * slopes the blade is taken to have. CalcControlData runs the cycle: it has the edge lines built,
 * intersects the control point with the design, stores the slopes and error found, and turns the
 * edge lines into the elevations GetElevation hands out. With no sensor the slope getters answer
 * with the stored design slopes, so the intersections use the values held before the control
 * point's results replace them. The pose has to be up to date before a cycle starts.
 */
#include "dovrel/implements/SnowPlough.h"

#include "dovrel/slope/NoSlopeSensor.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "tessam/GeoSurfaceIterator.h"

CSnowPlough::CSnowPlough(CString name, CXMLMachineFile& file) : CFixedBlade(name, file)
{
  m_bitmapId = 15046;
  m_bestFit = false;
  m_bladeControlEnabled = false;
}

CSnowPlough::~CSnowPlough() = default;

CString CSnowPlough::Identifier() const
{
  return StaticIdentifier();
}

void CSnowPlough::UpdateTrans(CGeoPoint& position, CString, double s1, double s2, bool, double angle, double)
{
  SetPoseTrans(position, s1, s2, angle);
}

void CSnowPlough::UpdateParametersFromXML(CXMLMachineFile& file)
{
  CFixedBlade::UpdateParametersFromXML(file);
  // Set after the base has read the file, so that this mode holds whatever the base chose.
  SetSurfaceIntersectionMode(geosurf_AlongAxis);
}

bool CSnowPlough::GetCrossSlope(double& slope)
{
  CSlopeSensor* sensor = m_crossSensor;
  double s = m_designCrossSlope;
  double locked = 0.0;
  // A locked slope takes the place of the design slope. It is converted with the machine's main
  // slope and the angle between the machine's and the blade's headings, which can differ.
  if (sensor->LockedSlope(locked, false))
    s = Perp2TrueSlope(locked, m_machineMainSlope, m_machineHeading - m_heading);
  // With no sensor, or with slope and elevation both on automatic, the target slope is returned
  // instead of a reading. The result is true even if that slope is GEO_UNSET, so callers check the
  // value too.
  if (sensor == m_noCrossSensor || (m_slopeAuto && m_elevationAuto)) {
    slope = s;
    return true;
  }
  double reading = 0.0;
  if (!sensor->GetSlope(reading))
    return false;
  slope = reading - m_crossOffset.GetSlopeOffset();
  return true;
}

bool CSnowPlough::GetMainSlope(double& slope)
{
  CSlopeSensor* sensor = m_mainSensor;
  double locked = 0.0;
  // A locked main slope goes before the design and the reading, and is returned without conversion
  // or offset.
  if (sensor->LockedSlope(locked, false)) {
    slope = locked;
    return true;
  }
  if (sensor == m_noMainSensor) {
    slope = m_designMainSlope;
    return true;
  }
  double reading = 0.0;
  if (!sensor->GetSlope(reading))
    return false;
  slope = reading + m_mainOffset.GetSlopeOffset();
  return true;
}

double CSnowPlough::GetElevation(SensorMountPoint mountPoint)
{
  switch (mountPoint) {
  case SMP_IMPLEMENT_MIDDLE:
    return ElevationError();
  case SMP_IMPLEMENT_LEFT:
  case SMP_IMPLEMENT_LEFT_AND_RIGHT:
    return m_leftElevation;
  case SMP_IMPLEMENT_RIGHT:
    return m_rightElevation;
  default:
    return GEO_UNSET;
  }
}

void CSnowPlough::IntersectionSlopes(double& main, double& cross)
{
  main = cross = 0.0;
  if (SurfaceIntersectionMode() == geosurf_Vertical)
    return;
  main = m_machineMainSlope;
  // A cross slope that cannot be read or is unset counts as level, so GEO_UNSET does not enter the
  // intersection as a cross slope.
  if (!GetCrossSlope(cross) || cross == GEO_UNSET)
    cross = 0.0;
}

bool CSnowPlough::CalcMainFallSlopeElev(CGeoSurfaceIterator* iterator)
{
  const bool within = CImplement::CalcMainFallSlopeElev(iterator);
  double main = 0.0, cross = 0.0;
  IntersectionSlopes(main, cross);
  const geosurf_IntersectionType mode = SurfaceIntersectionMode();
  // The line is emptied before anything can fail. An edge without a point, or without design along
  // its axis, then leaves no line from the last cycle behind.
  const auto edgeLine = [&](const wchar_t* name, CGeoLine& line) {
    CGeoPoint edge, surface;
    line = CGeoLine();
    if (!m_pois.Get(name, edge, true))
      return;
    double designMain = GEO_UNSET, designCross = GEO_UNSET;
    iterator->Intersection(edge, m_heading, main, cross, surface, designMain, designCross, mode);
    if (surface.Elevation() != GEO_UNSET)
      line.Set(edge, surface);
  };
  edgeLine(kLeft, m_leftLine);
  edgeLine(kRight, m_rightLine);
  return within;
}

double CSnowPlough::EdgeElevation(CGeoLine& line)
{
  if (!line.Ok3DGrid())
    return GEO_UNSET;
  return SignedDistance(line.StartPt(), line.EndPt());
}

bool CSnowPlough::CalcControlData(CGeoSurfaceIterator* iterator)
{
  m_leftElevation = m_rightElevation = GEO_UNSET;
  CalcMainFallSlopeElev(iterator);
  CGeoPoint control;
  // Fetched in the blade's own frame, so that the offset shifts the point along the blade before
  // the transform places it on the grid.
  m_pois.Get(kMiddle, control, false);
  control.SetGrid(control.Northing(), control.Easting() + ElevControlOffsetFromMidPoint(), control.Elevation());
  control.GridTransform(m_trans);
  double main = 0.0, cross = 0.0;
  IntersectionSlopes(main, cross);
  CGeoPoint surface;
  double designMain = GEO_UNSET, designCross = GEO_UNSET;
  iterator->Intersection(control, m_heading, main, cross, surface, designMain, designCross, SurfaceIntersectionMode());
  m_designMainSlope = designMain;
  m_designCrossSlope = designCross;
  const bool within = surface.Elevation() != GEO_UNSET;
  StoreElevationError(within ? SignedDistance(control, surface) : GEO_UNSET);
  CSlopeSensor* crossSensor = m_crossSensor;
  CSlopeSensor* mainSensor = m_mainSensor;
  // Outside the design the cross sensor keeps its earlier design slope, but both sensors are told
  // that the design is left.
  if (within)
    crossSensor->SetDesignSlope(m_designCrossSlope);
  mainSensor->SetWithinDesignArea(within);
  crossSensor->SetWithinDesignArea(within);
  if (within) {
    m_leftElevation = EdgeElevation(m_leftLine);
    m_rightElevation = EdgeElevation(m_rightLine);
  }
  m_withinDesignArea = within;
  return within;
}

void CSnowPlough::SetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  m_rightSidePrimary = false;
  if (SetNoneOrOneAntenna(offsets))
    return;
  // The right antenna becomes the primary and the left the auxiliary, in whichever order the list
  // holds them; other names are passed over.
  for (const XMLOffset3D& offset : offsets) {
    if (offset.Name == kRightAntenna) {
      m_primaryAntennaName = offset.Name;
      m_rightSidePrimary = true;
      SetPrimaryOffset(offset);
    } else if (offset.Name == kLeftAntenna) {
      SetAuxiliaryOffset(offset);
    }
  }
}

void CSnowPlough::GetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  GetNamedAntennaOffsets(offsets, kRightAntenna, kLeftAntenna);
}
