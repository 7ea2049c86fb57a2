// The grader's simulator start: its real position sensor swapped for a simulator of the matching
// kind, made from a snapshot of the grader's own configuration, riding on the turning blade
// (its centre of rotation at the blade's middle edge), with the simulated antenna line and the
// simulated "Blade Cross" slope sensor wired into the blade. Stopping is the base class's.
#include "rigvane/graders/MotorGrader.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/GraderBlade.h"
#include "dovrel/implement/RotationSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/totalstation/TotalStationSimulator.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "tessam/GeoLine.h"
#include "zentha/Geodesy.h"

#include <numbers>

namespace motor_grader_simulator {
namespace {

constexpr const wchar_t* kBladeCross = L"Blade Cross";

} // namespace
} // namespace motor_grader_simulator

double MotorGraderAntennaOrientation(const XMLOffset3D& first, const XMLOffset3D& second, double bladeWidth)
{
  CGeoLine line(CGeoPoint(first.Ahead, first.Right, first.Above),
                CGeoPoint(second.Ahead, second.Right + bladeWidth, second.Above));
  return geo_normalised_bearing(std::numbers::pi / 2 - line.GridAzimuth());
}

bool CMotorGrader::StartSimulator()
{
  using namespace motor_grader_simulator;
  if (!m_blade)
    return false;
  m_primarySensor->CloseComms();
  {
    // The event thread reads the sensors between its wake-ups: the swap happens within none.
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    m_primarySensor = m_noPositionSensor;

    CXMLMachineFile document;
    document.NewDocument();
    BuildXML(document);

    // A sensor on the control box is not the grader's own: it is simulated under the name of its
    // mount point, as the kind the current sensor type names.
    const CString name =
        m_positionSensor ? m_positionSensor->Name() : IdentifierFromSensorMountPoint(m_currentMountPoint);
    m_blade->SetCrossSlopeSensor(nullptr);
    m_blade->SetMainSlopeSensor(nullptr);
    m_positionSensors.clear();
    delete m_positionSensor;
    m_positionSensor = nullptr;

    CGeoPoint mid;
    m_blade->MidEdge(mid, false);

    CGeoPoint origin(0.0, 0.0, 0.0);
    const bool playback = SimulatorInPlaybackMode();
    CPositionSensorSimulator* simulator = nullptr;
    CPositionSensor* sensor = nullptr;
    CGPSSimulator* gnss = nullptr;
    if (m_controlSystemName == CpzGPS::StaticIdentifier()) {
      gnss = new CpzGPSSimulator(name, document, m_positionEvent, origin, {}, playback, *m_simulatorSeams);
    } else if (m_controlSystemName == CTotalStation::StaticIdentifier()) {
      auto* station = new CTotalStationSimulator(name, document, m_positionEvent, origin, {},
                                                 CHalvexRoboticTS::StaticIdentifier());
      simulator = station;
      sensor = station;
    } else {
      gnss = new CGPSSimulator(name, document, m_positionEvent, origin, {}, playback, CGPS::ButtonFactory{},
                               CGPS::AdjustmentDlgFactory{}, *m_simulatorSeams);
    }
    if (gnss) {
      simulator = gnss;
      sensor = gnss;
    }
    simulator->SetOffsetToCentreOfRotation(mid.Northing(), mid.Easting(), mid.Elevation());

    if (gnss) {
      gnss->SetOnRotatingBlade(true);
      XMLImplement blade;
      blade.Name = m_blade->Name();
      if (document.ExtractRecord(blade, 0) && blade.PointsOfInterest.size() >= 2) {
        gnss->SetOstrevelOrientationOffset(
            MotorGraderAntennaOrientation(blade.PointsOfInterest[0], blade.PointsOfInterest[1], blade.Width));
        CGPS& receiver = *gnss;
        if (CSlopeSensor* cross = receiver.GetSlopeSensor(SLOPE_AXIS_CROSS, kBladeCross, SLOPE_MOUNT_ANY))
          m_blade->SetCrossSlopeSensor(cross);
        else if (CSlopeSensor* main = receiver.GetSlopeSensor(SLOPE_AXIS_MAIN, kBladeCross, SLOPE_MOUNT_ANY))
          m_blade->SetMainSlopeSensor(main);
      }
    }

    m_positionSensor = sensor;
    m_positionSensors.push_back(sensor);
    m_primarySensor = sensor;
    m_positionSensor->OpenComms(true);

    // The blade keys turn the simulated blade: its rotation is known from now on.
    m_rotationSensor->SetSimulatorMode(true);
    m_rotationSensor->SetRotationValid(true);
    m_positionSensor->UpdateDisplayAuto(m_controlInterfaceName != L"None");
  }
  ComboIDChange(m_currentCombination);
  return true;
}
