// The dump truck's position pass: the cut or fill under its reference point with the surface's
// slopes as the truck's, the body frame, the navigation data's receiver quality, and the names of
// its points of interest.
#include "rigvane/haul/DumpTruck.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "tessam/GeoSurfaceIterator.h"

namespace {

// The receiver quality shown for a receiver that is not connected.
constexpr unsigned short kNoFix = 0xFFFF;

} // namespace

void CDumpTruck::SetBodyFrame(CGeoPoint at)
{
  m_bodyTrans.Set(m_origin, -m_mainSlope, m_crossSlope, Bearing(), at.Easting(), at.Northing(), at.Elevation(), 1.0,
                  0.0, 0.0);
}

bool CDumpTruck::CalcControlData()
{
  CGeoPoint poi;
  PrimaryPointOfInterest(poi, true);

  CGeoPoint surface;
  double along = GEO_UNSET;
  double across = GEO_UNSET;
  m_primarySensor->ElevationIterator().Intersection(poi, Bearing(), surface, along, across);
  bool found = surface.Elevation() != GEO_UNSET && poi.Elevation() != GEO_UNSET;
  double cutFill = GEO_UNSET;
  if (found) {
    m_mainSlope = along == GEO_UNSET ? 0.0 : along;
    m_crossSlope = across == GEO_UNSET ? 0.0 : across;
    cutFill = surface.Elevation() - poi.Elevation();
  } else {
    m_mainSlope = 0.0;
    m_crossSlope = 0.0;
  }
  m_cutFill = cutFill;
  m_implement->SetElevation(cutFill);

  CGeoPoint last;
  {
    CSingleLock position(&m_positionLock, TRUE);
    last = m_lastPosition;
  }
  SetBodyFrame(last);
  m_implement->Trans() = m_bodyTrans;
  return found;
}

void CDumpTruck::CalcMainCrossSlope(CGeoPoint& point)
{
  m_implement->UpdateTrans(point, m_primarySensor->Name(), m_mainSlope, m_crossSlope, m_primarySensor->TwinSensors(),
                           Bearing(), 0.0);
  SetBodyFrame(point);
}

void CDumpTruck::DoMachineTextUpdate(bool)
{
  CNavigationData* navigation = m_navigationDataFront.get();
  if (!navigation)
    return;
  CPositionSensor* sensor = m_primarySensor;
  navigation->SetAcceptablePositionQuality(sensor->CheckAcceptablePositionQuality());
  if (sensor->GetSensorType() != L"GPS")
    return;
  auto* receiver = dynamic_cast<CGPS*>(sensor);
  if (!receiver)
    return;
  navigation->SetRMSValues(receiver->PosHorzRMS(), receiver->PosVertRMS());
  const unsigned short fix = receiver->CommsConnected() ? receiver->PosFix() : kNoFix;
  navigation->SetGPSQuality(fix, receiver->LinkCorrectionAge(), 0);
}

PointOfInterestName CDumpTruck::GetPOINames(PointOfInterestType type, std::vector<PointOfInterestName>& list)
{
  // The base's current choice for the type; the list is the truck's own body points only.
  PointOfInterestName selection = CMachine::GetPOINames(type, list);
  list.clear();
  for (const auto& body : m_bodyPOIs)
    list.push_back({CString(), body.first});
  selection.implementName.Empty();
  return selection;
}
