// The asphalt paver's heading from its two screed sensors and its steering through an outside
// leveling and steering controller of the Navitronic family: the ram-to-prism distances, the
// controller link flags, the table extensions and the cross-track and radius of the table's
// reference point. Both run on the machine's event thread after a new position.
#include "rigvane/pavers/AsphaltPaver.h"

#include "dovrel/implement/AsphaltTable.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/machine_controllers/Navitronic.h"
#include "dovrel/machine_controllers/NavitronicCAN.h"
#include "dovrel/machine_controllers/Niveltronic3D.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/SensorMountPoint.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/Geodesy.h"

#include <cmath>

namespace {

// Two sensors closer than this, sideways or in the plan, give no heading of their own.
constexpr double kMinimumSpacing = 0.01;
// The radius of a straight.
constexpr double kStraight = 2e100;
// The CAN controllers keep one station, whatever the position named.
constexpr auto kStationingPosition = static_cast<SteeringControlPosition>(0);

bool IsSet(double value) { return value != GEO_UNSET; }

} // namespace

void CAsphaltPaver::CalcHeading(double time)
{
  if (!m_secondarySensor->Installed()) {
    CMachine::CalcHeading(time);
    return;
  }

  double heading = GEO_UNSET;
  CGeoPoint point;
  CString reason;
  bool located = false;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    located = m_lastPosition.Ok3DGrid();
  }
  if (located && m_primarySensor->PositionDataValid(reason, true)) {
    m_primarySensor->ExtrapolatePosition(0, 0.0, point);
    // The path is read by other threads under the position lock.
    CSingleLock hold(&m_positionLock, TRUE);
    m_path.UpdatePosition(point, time);
    heading = m_path.Bearing();
  }

  const StoredOffsets o = TableOffsets();
  const double dRight = std::fabs(o.rightRight - o.leftRight);
  CGeoPoint primary, secondary;
  if (dRight > kMinimumSpacing && m_secondarySensor->GetPosition(secondary) && m_primarySensor->GetPosition(primary)) {
    CGeoLine baseline(primary, secondary);
    if (baseline.GridHDistance() > kMinimumSpacing) {
      // The masts lean with the main slope of their side: the difference of the two leans
      // turns the line between the antennas against the line between the sensors' feet.
      const double lean = std::sin(m_networkSlopes[1]) * o.leftAbove - std::sin(m_networkSlopes[3]) * o.rightAbove;
      const double correction = std::atan(lean / dRight);
      heading = geo_normalised_bearing(baseline.GridAzimuth() - m_twinBaselineAngle + correction);
    }
  }

  if (m_propulsion->OverrideHeading(point, heading))
    m_primarySensor->SetSimHeading(heading);

  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = heading;
  }
  m_implement->SetHeading(heading);
}

void CAsphaltPaver::RamPrismDistances(double& first, double& second, bool& fixed)
{
  if (m_sensorMount == SMP_IMPLEMENT_LEFT) {
    first = kRamPrismSensorSide;
    second = kRamPrismOtherSide;
    fixed = true;
  } else if (m_sensorMount == SMP_IMPLEMENT_RIGHT) {
    first = kRamPrismOtherSide;
    second = kRamPrismSensorSide;
    fixed = true;
  } else {
    const StoredOffsets o = TableOffsets();
    first = m_asphaltTable ? m_asphaltTable->LeftExtension() + o.leftRight : o.leftRight;
    second = (m_asphaltTable ? m_asphaltTable->Width() : 0.0) - o.leftRight;
    fixed = false;
  }
}

void CAsphaltPaver::CalcSteering(CGeoPoint& position)
{
  const CString& control = ControlType();
  double first = 0.0, second = 0.0;
  bool fixed = false;
  if (control == L"Navitronic") {
    auto* navitronic = dynamic_cast<CNavitronic*>(m_paverController);
    if (!navitronic) {
      m_propulsion->SendControlData();
      return;
    }
    // The serial link takes one message per two seconds of the machine's clock at most.
    const DWORD now = Now();
    if (static_cast<DWORD>(now - m_lastSteeringSendTick) > kSerialSendInterval) {
      RamPrismDistances(first, second, fixed);
      navitronic->SendSingleData(first, second, m_station, fixed);
      m_lastSteeringSendTick = now;
    }
    m_niveltronicCommsLost.store(!navitronic->NiveltronicCommsOK());
    m_pcCommsLost.store(!navitronic->PCCommsOK());
  } else if (control == L"NavitronicCAN") {
    auto* navitronic = dynamic_cast<CNavitronicCAN*>(m_paverController);
    if (!navitronic) {
      m_propulsion->SendControlData();
      return;
    }
    RamPrismDistances(first, second, fixed);
    // The station goes out in the stationing frame, which takes turns with the distances' status
    // frame: the machine's station of the pass before, as the serial message carries it.
    navitronic->SetStationing(kStationingPosition, m_station);
    navitronic->SetRamPrismDistances(first, second);
    m_niveltronicCommsLost.store(!navitronic->NiveltronicCommsOK());
    m_pcCommsLost.store(!navitronic->PCCommsOK());
  } else if (control == L"Niveltronic3D") {
    auto* niveltronic = dynamic_cast<CNiveltronic3D*>(m_paverController);
    if (!niveltronic) {
      m_propulsion->SendControlData();
      return;
    }
    RamPrismDistances(first, second, fixed);
    niveltronic->SetStationing(kStationingPosition, m_station);
    niveltronic->SetRamPrismDistances(first, second);
    // This controller reports one link only: it stands for both; a controller that fell silent
    // has lost it too.
    const bool lost = !niveltronic->NiveltronicCommsOK() || !niveltronic->ControllerHeard();
    m_niveltronicCommsLost.store(lost);
    m_pcCommsLost.store(lost);
  } else {
    CDualPaver::CalcSteering(position);
    return;
  }

  CGeoRoadIterator* road = m_propulsion->SteeringSurfaceIterator();
  if (!m_asphaltTable || !road || !road->Surface() || road->Surface()->NumberHorizontalElements() == 0) {
    m_propulsion->SendControlData();
    return;
  }

  double heading = GEO_UNSET;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    heading = m_heading;
  }
  CGeoPoint point;
  double leftOffset = 0.0, rightOffset = 0.0, leftStation = 0.0, rightStation = 0.0;
  if (!m_asphaltTable->CrossTracks(road, m_propulsion->AdditionalSteerOffset(), heading, point, leftOffset, rightOffset,
                                   leftStation, rightStation)) {
    m_propulsion->SendControlData();
    return;
  }

  CString reason;
  if (m_secondarySensor->Installed() && !m_secondarySensor->PositionDataValid(reason, true)) {
    m_asphaltTable->SetTableExtensionOffsetLeft(0.0, false);
    m_asphaltTable->SetTableExtensionOffsetRight(0.0, false);
  } else {
    m_asphaltTable->SetTableExtensionOffsetLeft(leftOffset, false);
    m_asphaltTable->SetTableExtensionOffsetRight(rightOffset, false);
  }

  double frontCrossTrack = GEO_UNSET, crossTrack = GEO_UNSET, frontStation = GEO_UNSET, station = GEO_UNSET;
  double radius = GEO_UNSET;
  if (m_propulsion->CrossTrack(point, heading, frontCrossTrack, crossTrack, frontStation, station, radius, 1.0, 1.0) &&
      IsSet(frontStation) && IsSet(frontCrossTrack) && IsSet(radius)) {
    if (radius == kStraight)
      radius = 0.0;
    m_navigationDataFront->Set(frontStation, frontCrossTrack, GEO_UNSET);
    m_navigationDataRear->Set(station, crossTrack, radius);
    m_bodyCrossTrack = frontCrossTrack;
    m_station = station;
    m_propulsion->ChangeXTrackLegAngles(frontCrossTrack, 0.0, 0.0, 0.0);
    m_propulsion->SetSteerRadius(radius);
  }
  m_propulsion->SendControlData();
}
