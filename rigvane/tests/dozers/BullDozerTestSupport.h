// What the dozer tests share: dozer machine files built from a header and a few records, a dozer
// whose protected parts a test reaches, a receiver with a dual antenna whose slope sensors the
// test owns, and slope sensors of a class of their own.
#pragma once

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/DozerBlade.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/dozers/BullDozer.h"
#include "rigvane/machine/NoPositionSensor.h"

#include <memory>
#include <vector>

namespace dozertest {

// The four current choices and the position-sensor records of a dozer file.
struct DozerFileSpec {
  CString sensorType = L"GPS";
  CString positionInput = L"Generic";
  CString controlType = L"Kordel";
  CString sensorInput = L"Kordel";
  std::vector<CString> positionSensorNames = {L"Implement Middle"};
  bool isVirtual = false;
  // Further records a test adds to the file before the dozer reads it.
  std::vector<XMLSlopeSensor> slopeSensors;
};

inline std::unique_ptr<CXMLMachineFile> DozerFile(const DozerFileSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CBullDozer::StaticIdentifier();
  header.Name = L"Dozer 7";
  header.CurrentSensorType = spec.sensorType;
  header.CurrentPositionInput = spec.positionInput;
  header.CurrentControlType = spec.controlType;
  header.CurrentSensorInput = spec.sensorInput;
  header.IsVirtual = spec.isVirtual;
  // The header's mount point is the sensor's, as the setup wizard writes it.
  for (const CString& name : spec.positionSensorNames)
    if (name != CBullDozer::kSecondReceiverName) {
      header.CurrentMountPoint = name;
      break;
    }
  file->CreateHeader(header);
  // The virtual mark is written by the header's modification (as the factory marks a file).
  file->ModifyHeader(header, 0);
  for (const CString& name : spec.positionSensorNames) {
    XMLPositionSensor record;
    record.Name = name;
    record.Type = spec.sensorType;
    record.MountedOn = name;
    file->CreateRecord(record);
  }
  for (const XMLSlopeSensor& record : spec.slopeSensors)
    file->CreateRecord(record);
  return file;
}

// A slope sensor of a class of its own (identifier `identifier`).
class NamedSlopeSensor : public CSlopeSensor {
public:
  NamedSlopeSensor(const CString& identifier, SlopeSensorAxis axis) : CSlopeSensor(identifier, axis), m_id(identifier) {}
  CString Identifier() const override { return m_id; }

private:
  CString m_id;
};

// A receiver with a dual antenna whose cross and main slope sensors the test gives (null: none).
class TwinReceiver : public CGPS {
public:
  TwinReceiver(CXMLMachineFile& file, HANDLE event) : CGPS(L"Implement Middle", file, event) {}
  bool DualAntenna() override { return true; }
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) override
  {
    asked.push_back({axis, name, mount});
    return axis == SLOPE_AXIS_CROSS ? cross : axis == SLOPE_AXIS_MAIN ? main : nullptr;
  }
  struct Ask {
    SlopeSensorAxis axis;
    CString name;
    SlopeSensorMountPoint mount;
  };
  CSlopeSensor* cross = nullptr;
  CSlopeSensor* main = nullptr;
  std::vector<Ask> asked;
};

// The dozer with its protected parts reachable.
class DozerUnderTest : public CBullDozer {
public:
  using CBullDozer::CBullDozer;
  using CBullDozer::UpdateBodyTrans;
  using CMachine::Set2DMode;
  using CMachine::SetSimulatorActive;

  CPathCalc& MachinePath() { return m_path; }
  double HeadingOffset() const { return m_twinBaselineAngle; }
  SensorMountPoint MountPoint() const { return m_currentMountPoint; }
  CString SensorInput() const { return m_sensorInput; }
  CGeoPoint& BodyPoint() { return m_bodyPoint; }
  double& MainSlope() { return m_mainSlope; }
  double& CrossSlope() { return m_crossSlope; }
  double& Heading() { return m_heading; }
  unsigned DefaultCombination() const { return m_defaultCombination; }
  // The distance a position must move before the next site record (the machine's is 1 m).
  void SetSiteLogDistance(double distance) { m_veskLogDistance = distance; }

  // Stand-ins the test owns for the propulsion and the primary sensor (put the dozer's own back
  // before the stand-ins go).
  void SetPropulsionForTest(CPropulsion* propulsion) { m_propulsion = propulsion; }
  void SetPrimarySensorForTest(CPositionSensor* sensor) { m_primarySensor = sensor; }

  // Puts `receiver` (owned from now) in place of the dozer's position sensor.
  void UseReceiver(CPositionSensor* receiver)
  {
    m_positionSensors.clear();
    m_primarySensor = m_noPositionSensor;
    delete m_positionSensor;
    m_positionSensor = receiver;
    m_positionSensors.push_back(receiver);
    m_primarySensor = receiver;
  }
};

inline std::unique_ptr<DozerUnderTest> MakeDozer(CXMLMachineFile& file, bool read = true)
{
  auto dozer = std::make_unique<DozerUnderTest>(L"Dozer 7", file);
  if (read)
    dozer->UpdateParametersFromXML(file);
  return dozer;
}

} // namespace dozertest
