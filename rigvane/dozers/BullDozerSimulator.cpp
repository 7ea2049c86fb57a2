// The dozer's simulator start: its real position sensor (and the second receiver of a total-station
// dozer on the "Orvan Squared" slope system) swapped for simulators of the matching kind, made
// from a snapshot of the dozer's own configuration, placed at the blade's middle edge, with the
// simulated antenna line and slope sensors wired into the blade. Stopping is the base class's.
#include "rigvane/dozers/BullDozer.h"

#include "dovrel/gnss/DifferentialGPSSimulators.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/DozerBlade.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/totalstation/TotalStationSimulator.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "tessam/GeoLine.h"
#include "zentha/Geodesy.h"

#include <vector>

namespace {

constexpr const wchar_t* kOrvanSquared = L"Orvan Squared";
constexpr const wchar_t* kBladeCross = L"Blade Cross";
constexpr double kHalfPi = 1.5707963267948966;

bool ControlBoxPositionInput(const CString& input) { return input == L"Dostrel-SLR4" || input == L"Hublen-SLR4"; }

bool GnssType(const CString& type)
{
  return type == CpzGPS::StaticIdentifier() || type == CGPS::StaticIdentifier() ||
         type == CHalvexSBASGPS::StaticIdentifier() || type == CHalvexCodeDifferentialGPS::StaticIdentifier();
}

// The turn of the simulated antenna line for a blade carried by two antennas: the second antenna
// moved across by the blade width, in (northing = ahead, easting = right).
double AntennaHeadingOffset(const XMLOffset3D& first, const XMLOffset3D& second, double bladeWidth)
{
  CGeoLine line(CGeoPoint(first.Ahead, first.Right, 0.0), CGeoPoint(second.Ahead, second.Right + bladeWidth, 0.0));
  return geo_normalised_bearing(kHalfPi - line.GridAzimuth());
}

} // namespace

bool CBullDozer::StartSimulator()
{
  if (!m_blade)
    return false;
  m_primarySensor->CloseComms();
  // The event thread reads the sensors between its wake-ups: the swap happens within none.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  m_primarySensor = m_noPositionSensor;

  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);

  // A total station on the control box has no sensor of the dozer's own: it is simulated under
  // the name of its mount point, as the kind the current sensor type names.
  const bool ownSensor = m_positionSensor != nullptr;
  const CString name = ownSensor ? m_positionSensor->Name() : IdentifierFromSensorMountPoint(m_currentMountPoint);
  m_blade->SetCrossSlopeSensor(nullptr);
  m_blade->SetMainSlopeSensor(nullptr);
  m_positionSensors.clear();
  delete m_positionSensor;
  m_positionSensor = nullptr;

  // The record of that name exactly (the reader falls back to another sensor's record).
  XMLPositionSensor record;
  record.Name = name;
  const bool found = document.ExtractRecord(record, 0) && record.Name == name;
  const CString type = found ? record.Type : ownSensor ? CString() : m_controlSystemName;
  CGeoPoint start;
  const bool placed = m_blade->MidEdge(start, true);

  CGeoPoint origin(0.0, 0.0, 0.0);
  const bool playback = SimulatorInPlaybackMode();
  CPositionSensor* simulator = nullptr;
  CGPSSimulator* gnss = nullptr;
  const bool totalStation = type == CTotalStation::StaticIdentifier();
  if (type == CHalvexSBASGPS::StaticIdentifier()) {
    gnss = new CSBASGPSSimulator(name, document, m_positionEvent, origin, {}, false);
  } else if (type == CHalvexCodeDifferentialGPS::StaticIdentifier()) {
    gnss = new CHalvexCodeDiffGPSSimulator(name, document, m_positionEvent, origin, {});
  } else if (type == CpzGPS::StaticIdentifier()) {
    gnss = new CpzGPSSimulator(name, document, m_positionEvent, origin, {}, playback, *m_simulatorSeams);
  } else if (totalStation) {
    auto* station = new CTotalStationSimulator(name, document, m_positionEvent, origin, {},
                                               CHalvexRoboticTS::StaticIdentifier());
    if (ControlBoxPositionInput(m_positionInput))
      station->SetHasRadio(false);
    simulator = station;
  } else {
    gnss = new CGPSSimulator(name, document, m_positionEvent, origin, {}, playback, CGPS::ButtonFactory{},
                             CGPS::AdjustmentDlgFactory{}, *m_simulatorSeams);
  }
  if (gnss)
    simulator = gnss;
  if (placed)
    simulator->SetSimPosition(start);

  // Two antennas on the blade: the simulated antenna line follows them, and the simulated
  // receiver's slope sensors feed the blade.
  if (gnss && GnssType(type)) {
    XMLImplement blade;
    blade.Name = m_blade->Name();
    if (document.ExtractRecord(blade, 0) && blade.PointsOfInterest.size() > 1) {
      gnss->SetOstrevelOrientationOffset(
          AntennaHeadingOffset(blade.PointsOfInterest[0], blade.PointsOfInterest[1], blade.Width));
      CGPS& receiver = *gnss;
      CSlopeSensor* cross = receiver.GetSlopeSensor(SLOPE_AXIS_CROSS, kBladeCross, SLOPE_MOUNT_ANY);
      m_blade->SetCrossSlopeSensor(cross);
      if (!cross)
        m_blade->SetMainSlopeSensor(receiver.GetSlopeSensor(SLOPE_AXIS_MAIN, kBladeCross, SLOPE_MOUNT_ANY));
    }
  }

  m_positionSensor = simulator;
  m_positionSensors.push_back(simulator);
  m_primarySensor = simulator;

  // The second receiver of the "Orvan Squared" total-station dozer is simulated too, after it.
  if (totalStation && m_sensorInput == kOrvanSquared) {
    if (m_secondReceiver) {
      m_secondReceiver->CloseComms();
      delete m_secondReceiver;
      m_secondReceiver = nullptr;
    }
    auto* second = new CGPSSimulator(kSecondReceiverName, document, m_secondReceiverEvent, origin, {}, playback,
                                     CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, *m_simulatorSeams);
    m_secondReceiver = second;
    m_positionSensors.push_back(second);
  }

  m_positionSensor->OpenComms(true);
  m_positionSensor->UpdateDisplayAuto(m_controlInterfaceName != L"None");
  return true;
}
