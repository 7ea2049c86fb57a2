// What the machine-interface excavator's tests share: its fixture files (the header's control
// type, sensor and position inputs, the record's interface flag) and the model with its members
// opened to the test.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "rigvane/excavators/KomatsuExcavator.h"
#include "rigvane/tests/excavators/ExcavatorTestSupport.h"

#include <memory>

namespace komatsutest {

// An excavator file; `record` gives the excavator record (the main antenna at the origin by
// default).
inline std::unique_ptr<CXMLMachineFile> File(const wchar_t* controlType, const wchar_t* sensorInput, bool flag,
                                             const wchar_t* positionInput = L"", const XMLExcavator* record = nullptr)
{
  excavatortest::ExcavatorFileSpec spec;
  spec.header.CurrentControlType = controlType;
  spec.header.CurrentSensorInput = sensorInput;
  spec.header.CurrentPositionInput = positionInput;
  XMLExcavator excavator;
  if (record) {
    excavator = *record;
  } else {
    excavator.MainOffsetAhead = 0.0;
    excavator.MainOffsetRight = 0.0;
    excavator.MainOffsetAbove = 0.0;
  }
  excavator.KomatsuInterface = flag;
  spec.excavator = &excavator;
  return excavatortest::ExcavatorFile(spec);
}

// The model with its excavator record, pose and modes open to the test.
class OpenKomatsu : public CKomatsuExcavator {
public:
  using CKomatsuExcavator::CKomatsuExcavator;
  using CKomatsuExcavator::CalcControlData;
  using CMachine::EventTimeout;
  using CMachine::SetSimulatorActive;

  XMLExcavator& Record() { return m_excavator; }
  void SetBody(double pitch, double roll)
  {
    m_mainSlope = pitch;
    m_crossSlope = roll;
  }
  void SetBearing(double bearing)
  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = bearing;
  }
  void SetSimulatorPitchOffset(double offset) { m_simulatorPitchOffset = offset; }
  void SetBodyAngleValid(bool valid) { m_externalBodyOK = valid; }
  void SetSiteLogDistance(double distance) { m_veskLogDistance = distance; }
  // The machine's compass (the sensor factory's; taken back with null before it goes).
  void LendCompass(CTnrCompass* compass) { m_compass = compass; }
  CTnrCompass* Compass() const { return m_compass; }
  void Enter2D(bool on) { Set2DMode(on, !on); }
  // Poses the arm as a controller link gives its angles, and its points with it.
  void Pose(double boom, double stick, double attachment)
  {
    CSingleLock pass(&m_machineLock, TRUE);
    UpdateArmAngles(boom, 0.0, stick, attachment, 0.0);
    UpdatePOIs();
  }
};

} // namespace komatsutest
