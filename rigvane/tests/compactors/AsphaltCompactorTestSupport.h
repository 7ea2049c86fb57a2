// What the compactor tests share: fixture machine files, a compaction sensor whose readings the
// test sets, and the compactor with its protected setters opened for the tests.
#pragma once

#include "dovrel/implement/CompactorDrum.h"
#include "dovrel/vendrak/CompactionSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/compactors/AsphaltCompactor.h"
#include "rigvane/views/SensorButtonList.h"

#include <memory>
#include <mutex>
#include <string>

namespace compactortest {

struct CompactorFileSpec {
  CString positionInput = L"Generic";
  CString sensorInput = L"None";
  CString sensorType = L"GPS"; // the receiver type of the header
  CString sensorName;          // the position-sensor record's name; none when empty
  bool isVirtual = false;
};

inline std::unique_ptr<CXMLMachineFile> CompactorFile(const CompactorFileSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CAsphaltCompactor::StaticIdentifier();
  header.Name = L"Roller 3";
  header.CurrentPositionInput = spec.positionInput;
  header.CurrentSensorInput = spec.sensorInput;
  header.CurrentSensorType = spec.sensorType;
  header.CurrentMountPoint = L"Body";
  header.IsVirtual = spec.isVirtual;
  file->CreateHeader(header);
  // The virtual mark is written by the header's modification (as the factory marks a file).
  file->ModifyHeader(header, 0);
  if (!spec.sensorName.IsEmpty()) {
    XMLPositionSensor record;
    record.Name = spec.sensorName;
    record.Type = spec.sensorType;
    record.MountedOn = spec.sensorName;
    file->CreateRecord(record);
  }
  return file;
}

// A compaction sensor of the test's: each quantity's reading is what the test last set.
class ScriptedCompactionSensor : public vendrak::CAsphaltCompactionSensor {
public:
  std::uint8_t GetSensorID() const override { return 200; }
  std::uint64_t GetCaps() const override { return 0; }
  const std::string& GetName() const override { return m_name; }
  bool IsOnline() override { return online; }
  void SetSensorInUse() override {}

  void Set(Quantity quantity, float value, bool supported, bool valid)
  {
    std::lock_guard<std::recursive_mutex> hold(InterfaceLock());
    StoreQuantity(quantity, value, supported, valid);
  }
  void SetForward(bool forward, bool supported, bool valid)
  {
    std::lock_guard<std::recursive_mutex> hold(InterfaceLock());
    StoreForward(forward, supported, valid);
  }
  bool online = true;

private:
  std::string m_name = "compaction";
};

// The compactor with the tests' access to its sensor and its trackers.
class TestCompactor : public CAsphaltCompactor {
public:
  using CAsphaltCompactor::CAsphaltCompactor;
  using CAsphaltCompactor::SetCompactionSensor;
  double Smoothed(int quantity) const { return Tracker(quantity)->smoothed; }
  double Value(int quantity) const { return Tracker(quantity)->value; }
  bool Good(int quantity) const { return Tracker(quantity)->good; }
  CReverseSwitch* Switch() const { return m_reverseSwitch; }
  void Reading() { EventOccurred(DataEvent()); }
  CSensorButtonList* ButtonList() const { return m_sensorButtonList; }
  bool AdjustOpen() const { return m_sensorAdjustOpen.load(); }
  void SetDrumWidthAndBodyLength(double width, double length)
  {
    m_firstDrum->SetWidth(width);
    // The drum's edges are laid out again for the new width.
    double above = 0.0, ahead = 0.0, right = 0.0;
    m_firstDrum->GetSensorOffset(above, ahead, right);
    m_firstDrum->ChangeSensorOffset(above, ahead, right);
    m_bodyLength = length;
  }
};

} // namespace compactortest
