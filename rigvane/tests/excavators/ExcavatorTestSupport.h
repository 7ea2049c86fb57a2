// What the excavator tests share: excavator machine files as fixtures, an excavator whose records,
// angles, body attitude and mode a test sets directly (its members opened), with the GNSS
// simulator of the machine tests as its primary sensor when a test asks for one.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "rigvane/excavators/Excavator.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/views/SensorButtonList.h"

#include <memory>
#include <utility>
#include <vector>

namespace excavatortest {

// A machine file of an excavator: its header and, when given, its "Excavator" record (with its
// attachments) and its laser-receiver record.
struct ExcavatorFileSpec {
  XMLMachine header{};
  const XMLExcavator* excavator = nullptr;
  const XMLHobrisk* hobrisk = nullptr;
};

inline std::unique_ptr<CXMLMachineFile> ExcavatorFile(const ExcavatorFileSpec& spec = {})
{
  rigvanetest::MachineFileSpec machine;
  machine.header = spec.header;
  machine.header.Type = L"Excavator";
  if (machine.header.Name == L"Default")
    machine.header.Name = L"Digger";
  auto file = rigvanetest::MakeMachineFile(machine);
  if (spec.excavator)
    file->CreateRecord(*spec.excavator);
  if (spec.hobrisk)
    file->CreateRecord(*spec.hobrisk);
  return file;
}

inline XMLExcavatorAttachment NamedAttachment(const wchar_t* name, WORD flags = 0, double length = 1.5,
                                              double width = 1.0)
{
  XMLExcavatorAttachment record;
  record.Name = name;
  record.Flags = flags;
  record.Length = length;
  record.Width = width;
  record.UpdateCalculatedValues();
  return record;
}

// An excavator with its members opened to the test.
class OpenExcavator : public CExcavator {
public:
  OpenExcavator(const CString& name, CXMLMachineFile& file) : CExcavator(name, file) {}

  // Made from the file as the factory makes it.
  static std::unique_ptr<OpenExcavator> FromFile(CXMLMachineFile& file)
  {
    auto machine = std::make_unique<OpenExcavator>(L"Digger", file);
    machine->UpdateParametersFromXML(file);
    return machine;
  }

  // Replaces the primary sensor with the machine tests' GNSS simulator (owned by the machine).
  rigvanetest::MachineGPSSimulator* UseSimulator(CXMLMachineFile& file, CGeoPoint start,
                                                 const CSensorClock* clock = nullptr)
  {
    auto simulator = rigvanetest::MakeSimulator(m_primarySensor->Name(), file, m_positionEvent, start, clock);
    for (CPositionSensor* sensor : m_positionSensors)
      delete sensor;
    m_positionSensors.clear();
    m_primarySensor = simulator.get();
    m_positionSensors.push_back(simulator.get());
    return simulator.release();
  }

  // A sensor button list of the machine (no window), populated by the machine.
  void MakeButtonList()
  {
    m_sensorButtonList = new CSensorButtonList(nullptr, 1000u);
    PopulateSensorButtonList();
  }

  XMLExcavator& Record() { return m_excavator; }
  XMLHobrisk& Hobrisk() { return m_hobrisk; }
  // The reference points again after a change of the records or the mode.
  void Recompute() { UpdateDimensions(); }
  void Pose(double boom, double secondaryBoom, double stick, double attachment, double roll = 0.0)
  {
    UpdateArmAngles(boom, secondaryBoom, stick, attachment, roll);
  }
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
  void SetExternalAngleSource(bool on) { m_externalAngleSource = on; }
  void SetSimulatorPitchOffset(double offset) { m_simulatorPitchOffset = offset; }
  void SetSimulating(bool on) { SetSimulatorActive(on); }
  // The body's pitch and the boom's angle between two event passes.
  std::pair<double, double> PitchAndBoomBetweenPasses()
  {
    CSingleLock between(&EventProcessingLock(), TRUE);
    return {m_mainSlope, m_excavatorBoomAngle};
  }
  void SetLastPosition(const CGeoPoint& position) { StorePosition(position); }
  void ComputePoints() { UpdatePOIs(); }
  void Enter2D(bool on) { Set2DMode(on, !on); }
  unsigned CurrentCombination() const { return m_currentCombination; }
  unsigned DefaultCombination() const { return m_defaultCombination; }
  CSensorButtonList* ButtonList() const { return m_sensorButtonList; }
  std::vector<CGeo7PTrans>& Frames() { return m_componentFrames; }
  VU21BitmapButton* BucketReferenceButton() const { return m_bucketReferenceButton; }
};

// A machine-frame point in grid coordinates through the machine's body frame.
inline CGeoPoint ToGrid(CExcavator& machine, CGeoPoint point)
{
  point.GridTransform(machine.Body());
  return point;
}

} // namespace excavatortest
