// CRangePole: construction, the machine file, the choice of its one sensor and the type's own
// answers. The measurement and drawing are in RangePoleMeasure.cpp.
#include "rigvane/smallmachines/RangePole.h"

#include "dovrel/gnss/BuiltInGPSSensor.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/sensor/HeadingSensor.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/smallmachines/SetupTotalStationRangepoleDlg.h"
#include "dovrel/sensor/PositionSensorFactory.h"
#include "dovrel/slope/HavrettSensors.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "zentha/PlatformInfo.h"

namespace rangepole {

// Motion limits of a walking pole, and the wider ones of a receiver on satellite-based
// augmentation, whose positions jump more.
struct MotionLimits {
  double horizontal, vertical, tolerance, filter;
};
constexpr MotionLimits kWalking{15.0, 3.0, 0.6, 0.005};
constexpr MotionLimits kAugmented{1000.0, 1000.0, 1.0, 0.15};
constexpr DWORD kExpectedUpdateMs = 1000;
constexpr int kMaxRegressionCount = 6;
constexpr DWORD kSensorUpdateMs = 200;
constexpr int kSensorRegressionCount = 20;
constexpr double kDefaultPoleHeight = 2.0;

bool IsReceiverType(const CString& type)
{
  return type == CGPS::StaticIdentifier() || type == CpzGPS::StaticIdentifier() ||
         type == CHalvexSBASGPS::StaticIdentifier() || type == CHalvexCodeDifferentialGPS::StaticIdentifier() ||
         type == CGenericNMEAGPS::StaticIdentifier() || type == CBuiltInGPSSensor::StaticIdentifier();
}

bool IsStationType(const CString& type)
{
  return !type.IsEmpty() && CPositionSensorFactory::Instance()->TotalStationIdentifier(type) != static_cast<UINT>(-1);
}

} // namespace rangepole

CRangePole::CRangePole() : m_simulatorSeams(std::make_unique<GPSSimulatorSeams>()) {}

CRangePole::CRangePole(const CString& name, CXMLMachineFile& file)
    : CMachine(name, file), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  using namespace rangepole;
  m_polePropulsion = new CNoPropulsion(file);
  m_propulsion = m_polePropulsion;
  m_poleImplement = new CNoImplement(file);
  m_implement = m_poleImplement;
  m_crossTilt = new CHavrettSlopeSensor(SLOPE_AXIS_CROSS);
  m_mainTilt = new CHavrettSlopeSensor(SLOPE_AXIS_MAIN);
  // Named as the record that plugs them in: the implement writes its slope sensors' records on
  // each save, and a nameless one took over the "Pole Tilt" record's name, so the pole read from
  // its own saved file had lost its tilt sensors.
  m_crossTilt->SetName(kTiltRecordName);
  m_mainTilt->SetName(kTiltRecordName);
  m_tiltCompass = new CHavrettCompassSensor();
  m_implement->ChangeSensorOffset(kDefaultPoleHeight, 0.0, 0.0);

  // The first position sensor of the file decides the motion limits.
  XMLPositionSensor first;
  first.Name.Empty();
  first.Type.Empty();
  file.ExtractRecord(first, 0);
  const MotionLimits& limits = first.Type == CHalvexSBASGPS::StaticIdentifier() ? kAugmented : kWalking;
  m_path.SetMaxExpectedVelocities(limits.horizontal, limits.vertical);
  m_path.SetExpectedUpdateRate(kExpectedUpdateMs);
  m_path.SetMaxRegressionCount(kMaxRegressionCount);
  m_path.SetMinPosTolerance(limits.tolerance);
  if (m_primarySensor)
    m_primarySensor->SetMotionParameters(limits.horizontal, limits.vertical, kSensorUpdateMs,
                                         kSensorRegressionCount, limits.filter);
}

CRangePole::~CRangePole()
{
  // The event thread calls the pole's overrides: it stops before any part goes.
  StopAvoidanceThread();
  ShutDownEventThread(false);
  // The last prism dialog it made is the pole's; it refers to the station, which goes below.
  m_setupDialog.reset();
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_implement = m_noImplement;
  m_propulsion = m_noPropulsion;
  // The implement holds the tilt sensors: it goes first.
  delete m_poleImplement;
  delete m_mainTilt;
  delete m_crossTilt;
  delete m_tiltCompass;
  delete m_polePropulsion;
  delete m_receiver;
  delete m_savedReceiver;
  delete m_totalStation;
  // A real total station held aside while simulating is the pole's too.
  delete m_savedTotalStation;
}

bool CRangePole::PlatformOK() const
{
  return _handheldVersion() == kRangePoleHandheld;
}

UINT CRangePole::GetSurveyMenuFlags()
{
  return CMachine::GetSurveyMenuFlags() | kSurveyMenuBits;
}

UINT CRangePole::GetSetupMenuFlags()
{
  UINT flags = 0;
  for (CPositionSensor* sensor : m_positionSensors)
    flags |= sensor->GetSetupMenuFlags();
  return flags;
}

// ---- Persistence ----

void CRangePole::BuildXML(CXMLMachineFile& file)
{
  CMachine::BuildXML(file);
  XMLRangePoleDimensions dimensions;
  dimensions.MeasureToBase = m_measureMode;
  dimensions.Height = m_poleHeight;
  if (!file.ModifyRecord(dimensions, false, 0)) {
    while (file.RemoveRecord(dimensions, 0)) {
    }
    file.CreateRecord(dimensions);
  }
  if (m_navigationDataFront)
    m_navigationDataFront->BuildXML(file);
}

void CRangePole::UseOnly(CPositionSensor* sensor)
{
  m_positionSensors.clear();
  m_primarySensor = sensor ? sensor : m_noPositionSensor;
  m_positionSensors.push_back(m_primarySensor);
}

CGPS* CRangePole::CreateReceiver(const CString& type, CXMLMachineFile& file)
{
  if (type == CpzGPS::StaticIdentifier()) {
    auto* receiver = new CpzGPS(kSensorName, file, m_positionEvent);
    receiver->SetApplySorvikBiasToRTK(false);
    return receiver;
  }
  if (type == CHalvexSBASGPS::StaticIdentifier())
    return new CHalvexSBASGPS(kSensorName, file, m_positionEvent);
  if (type == CHalvexCodeDifferentialGPS::StaticIdentifier())
    return new CHalvexCodeDifferentialGPS(kSensorName, file, m_positionEvent);
  if (type == CGenericNMEAGPS::StaticIdentifier())
    return new CGenericNMEAGPS(kSensorName, file, m_positionEvent);
  if (type == CBuiltInGPSSensor::StaticIdentifier())
    return new CBuiltInGPSSensor(kSensorName, file, m_positionEvent);
  return new CGPS(kSensorName, file, m_positionEvent);
}

void CRangePole::UpdateParametersFromXML(CXMLMachineFile& file)
{
  using namespace rangepole;
  // The event thread reads the sensor in its passes: none runs while it is replaced.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  XMLPositionSensor sensor;
  sensor.Name = kSensorName;
  if (!file.ExtractRecord(sensor, 0))
    return;

  const bool receiverMode = IsReceiverType(sensor.Type);
  const bool stationMode = !receiverMode && IsStationType(sensor.Type);
  CGPS* oldReceiver = nullptr;
  CPositionSensor* oldStation = nullptr;
  bool baseRead = false;

  if (!IsVirtualMachine() && receiverMode) {
    XMLGPS record;
    record.Name = kSensorName;
    if (sensor.Type != CGPS::StaticIdentifier())
      record.Type = sensor.Type;
    // Both the name and the type must have been read for the record to count.
    if (file.ExtractRecord(record, 0) && record.PresentFields == 3) {
      if (m_totalStation) {
        m_positionSensors.clear();
        CMachine::UpdateParametersFromXML(file);
        baseRead = true;
        oldStation = m_totalStation;
      }
      bool keep = false;
      if (m_receiver) {
        CGNSSAntenna* antenna = m_receiver->PrimaryAntenna();
        keep = antenna && CString(antenna->Identifier().c_str()) == record.Antenna.Type &&
               m_receiver->Identifier() == record.Type;
        if (!keep) {
          m_positionSensors.clear();
          if (!baseRead)
            CMachine::UpdateParametersFromXML(file);
          baseRead = true;
          oldReceiver = m_receiver;
        }
      }
      if (!keep) {
        // A new receiver asks for no high-dynamics mode at set-up (its default).
        m_receiver = CreateReceiver(record.Type, file);
        UseOnly(m_receiver);
      }
    }
  }

  if (!IsVirtualMachine() && stationMode) {
    XMLTotalStation record;
    record.Name = kSensorName;
    if (file.ExtractRecord(record, 0) && record.PresentFields == 3 && IsStationType(record.Type)) {
      if (m_receiver) {
        m_positionSensors.clear();
        oldReceiver = m_receiver;
      }
      auto* station = dynamic_cast<CTotalStation*>(m_totalStation);
      if (!station || !station->IsSameType(record)) {
        m_positionSensors.clear();
        oldStation = m_totalStation;
        m_totalStation = CPositionSensorFactory::Instance()->CreateTotalStation(kSensorName, &file, m_positionEvent);
        UseOnly(m_totalStation);
      }
    }
  }

  XMLSlopeSensor tilt;
  tilt.Name = kTiltRecordName;
  if (!file.ExtractRecord(tilt, 0)) {
    tilt.Type = L"None";
    tilt.Axis = L"CrossSlope";
  }
  SetupSlopeSensor(tilt.Type);

  CMachine::UpdateParametersFromXML(file);

  // The sensors replaced above go only now that nothing refers to them.
  if (oldStation) {
    delete oldStation;
    if (oldStation == m_totalStation)
      m_totalStation = nullptr;
  }
  if (oldReceiver) {
    delete oldReceiver;
    if (oldReceiver == m_receiver)
      m_receiver = nullptr;
  }

  XMLRangePoleDimensions dimensions;
  file.ExtractRecord(dimensions, 0);
  m_poleHeight = dimensions.Height;
  m_measureMode = dimensions.MeasureToBase;
  CGNSSAntenna* antenna = m_receiver ? m_receiver->PrimaryAntenna() : nullptr;
  double actual = 0.0;
  if (m_measureMode == 1) {
    actual = m_primarySensor->BaseHeightToActual(m_poleHeight);
    if (antenna)
      antenna->SetVertDist(m_poleHeight);
  } else {
    actual = m_primarySensor->SlopeHeightToActual(m_poleHeight);
    if (antenna)
      antenna->SetSlopeDist(m_poleHeight);
  }
  m_implement->ChangeSensorOffset(actual, 0.0, 0.0);

  if (m_navigationDataFront) {
    m_navigationDataFront->UpdateParametersFromXML(file);
    double height = m_implement->SensorOffsetAbove();
    if (antenna && antenna->VertDist() != GEO_UNSET)
      height = antenna->VertDist();
    m_navigationDataFront->SetAntennaHeight(height);
  }
}

void CRangePole::SetupSlopeSensor(const CString& identifier)
{
  CSlopeSensor* cross = m_implement->CrossSlopeSensor();
  CSlopeSensor* main = m_implement->MainSlopeSensor();
  const bool same = cross && main && cross->Identifier() == identifier && main->Identifier() == identifier;
  if (same)
    return;
  if (identifier == CHavrettSlopeSensor::StaticIdentifier()) {
    m_implement->SetCrossSlopeSensor(m_crossTilt);
    m_implement->SetMainSlopeSensor(m_mainTilt);
  } else {
    // Null gives the implement back its own sensors.
    m_implement->SetCrossSlopeSensor(nullptr);
    m_implement->SetMainSlopeSensor(nullptr);
  }
}

void CRangePole::SetupHeadingSensor(const CString&)
{
  delete m_headingSensor;
  m_headingSensor = nullptr;
}
