// What the grader tests share: grader machine files built from a header and a position-sensor
// record, a grader whose protected parts a test reaches, and a guard that gives the setup
// wizard's shared position input back.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/graders/MotorGrader.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/views/SensorButtonList.h"

#include <memory>

namespace gradertest {

// The current choices and the mount point of a grader file.
struct GraderFileSpec {
  CString type = CMotorGrader::StaticIdentifier();
  CString sensorType = L"GPS";
  CString positionInput = L"Generic";
  CString controlType = L"Cat CAN";
  CString sensorInput = L"Cat CAN";
  CString mountPoint = L"Implement Left";
  bool isVirtual = false;
};

inline std::unique_ptr<CXMLMachineFile> GraderFile(const GraderFileSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = spec.type;
  header.Name = L"Grader 3";
  header.CurrentSensorType = spec.sensorType;
  header.CurrentPositionInput = spec.positionInput;
  header.CurrentControlType = spec.controlType;
  header.CurrentSensorInput = spec.sensorInput;
  header.CurrentMountPoint = spec.mountPoint;
  header.IsVirtual = spec.isVirtual;
  file->CreateHeader(header);
  file->ModifyHeader(header, 0);
  XMLPositionSensor record;
  record.Name = spec.mountPoint;
  record.Type = spec.sensorType;
  record.MountedOn = spec.mountPoint;
  file->CreateRecord(record);
  return file;
}

// The grader with its protected parts reachable.
class GraderUnderTest : public CMotorGrader {
public:
  using CMotorGrader::CMotorGrader;
  using CMotorGrader::UpdateBodyTrans;
  using CMachine::Set2DMode;
  using CMachine::SetSimulatorActive;

  CPathCalc& MachinePath() { return m_path; }
  double HeadingOffset() const { return m_twinBaselineAngle; }
  SensorMountPoint MountPoint() const { return m_currentMountPoint; }
  unsigned DefaultCombination() const { return m_defaultCombination; }
  CSensorButtonList* ButtonList() const { return m_sensorButtonList; }
  double& MainSlope() { return m_mainSlope; }
  double& CrossSlope() { return m_crossSlope; }
  double& Heading() { return m_heading; }
  geo_nee& Origin() { return m_origin; }
  // A stand-in the test owns for the primary sensor (put the grader's own back before it goes).
  void SetPrimarySensorForTest(CPositionSensor* sensor) { m_primarySensor = sensor; }
};

inline std::unique_ptr<GraderUnderTest> MakeGrader(CXMLMachineFile& file, bool read = true)
{
  auto grader = std::make_unique<GraderUnderTest>(L"Grader 3", file);
  if (read)
    grader->UpdateParametersFromXML(file);
  return grader;
}

// Sets the setup wizard's position input for one test and puts the previous one back.
class PositionInputGuard {
public:
  explicit PositionInputGuard(const CString& input) : m_saved(CRigvanePage::m_positionInput)
  {
    CRigvanePage::m_positionInput = input;
  }
  ~PositionInputGuard() { CRigvanePage::m_positionInput = m_saved; }
  PositionInputGuard(const PositionInputGuard&) = delete;
  PositionInputGuard& operator=(const PositionInputGuard&) = delete;

private:
  CString m_saved;
};

} // namespace gradertest
