// What the mastless dozer's tests share: a mastless dozer file built from its mount point and a
// few records, and a mastless dozer whose protected parts a test reaches.
#pragma once

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/MastlessBlade.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/dozers/MastlessDozer.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/views/SensorButtonList.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mastlesstest {

inline constexpr double kUnset = 2e-308;
inline constexpr double kBladeWidth = 3.2;

struct MastlessFileSpec {
  CString type = CMastlessDozer::StaticIdentifier();
  CString mountPoint = L"Body Front and Rear";
  CString sensorType = L"GPS";
  CString controlType = L"Kordel";
  CString sensorInput = L"Mastless Blade";
  bool isVirtual = false;
  // The dozer's own record; none: a file written before the record existed.
  std::optional<XMLMastlessDozer> record = XMLMastlessDozer();
  // The blade's record with its antenna mounts; none: no blade record at all.
  std::optional<std::vector<XMLOffset3D>> mounts = std::vector<XMLOffset3D>{};
  double bladeWidth = kBladeWidth;
  CString jdModel;
  // The receiver's record (named "Body"); none: a plain one of the sensor type.
  std::optional<XMLGPS> receiver;
};

inline std::unique_ptr<CXMLMachineFile> MastlessFile(const MastlessFileSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = spec.type;
  header.Name = L"Mastless 3";
  header.CurrentSensorType = spec.sensorType;
  header.CurrentPositionInput = L"Generic";
  header.CurrentControlType = spec.controlType;
  header.CurrentSensorInput = spec.sensorInput;
  header.CurrentMountPoint = spec.mountPoint;
  header.IsVirtual = spec.isVirtual;
  file->CreateHeader(header);
  file->ModifyHeader(header, 0);
  XMLGPS gps = spec.receiver.value_or(XMLGPS());
  gps.Name = L"Body";
  gps.Type = spec.sensorType;
  gps.MountedOn = L"Body";
  file->CreateRecord(gps);
  if (spec.mounts) {
    XMLImplement blade;
    blade.Name = CBullDozer::kBladeName;
    blade.Width = spec.bladeWidth;
    blade.PointsOfInterest = *spec.mounts;
    file->CreateRecord(blade);
  }
  if (spec.record)
    file->CreateRecord(*spec.record);
  if (!spec.jdModel.IsEmpty()) {
    XMLJDID model;
    model.Model = spec.jdModel;
    file->CreateRecord(model);
  }
  return file;
}

// The mastless dozer with its protected parts reachable.
class MastlessUnderTest : public CMastlessDozer {
public:
  using CMastlessDozer::CalcBladeOffsets;
  using CMastlessDozer::CMastlessDozer;
  using CMastlessDozer::StartSimulator;
  using CMastlessDozer::UpdateBodyTrans;
  using CMachine::SetSimulatorActive;

  CGeoPoint& BodyPoint() { return m_bodyPoint; }
  double& MainSlope() { return m_mainSlope; }
  double& CrossSlope() { return m_crossSlope; }
  double& Heading() { return m_heading; }
  double RearAbove() const { return m_rearAbove; }
  void SetRearAbove(double value) { m_rearAbove = value; }
  void SetMeasureSlant(bool on) { m_measureSlant = on; }
  void SetSlant(double left, double right, double trackLeft, double trackRight, double trackToTrack)
  {
    m_leftSlantHeight = left;
    m_rightSlantHeight = right;
    m_trackHeightLeft = trackLeft;
    m_trackHeightRight = trackRight;
    m_trackToTrack = trackToTrack;
  }
  void SetGravenorStatus(BYTE status) { m_gravenorStatus = status; }
  // The distance a position must move before the next site record (the machine's is 1 m).
  void SetSiteLogDistance(double distance) { m_veskLogDistance = distance; }
  unsigned DefaultCombination() const { return m_defaultCombination; }
  unsigned CurrentCombination() const { return m_currentCombination; }
  void SetButtonList(CSensorButtonList* list) { m_sensorButtonList = list; }

  // Puts `receiver` (owned from now) in place of the dozer's position sensor; null leaves the
  // placeholder as the primary sensor.
  void UseReceiver(CPositionSensor* receiver)
  {
    m_positionSensors.clear();
    m_primarySensor = m_noPositionSensor;
    delete m_positionSensor;
    m_positionSensor = receiver;
    if (receiver) {
      m_positionSensors.push_back(receiver);
      m_primarySensor = receiver;
    }
  }
};

inline std::unique_ptr<MastlessUnderTest> MakeMastless(CXMLMachineFile& file, bool read = true)
{
  auto dozer = std::make_unique<MastlessUnderTest>(L"Mastless 3", file);
  if (read)
    dozer->UpdateParametersFromXML(file);
  return dozer;
}

// A connected receiver taking the messages a test hands it (its state reachable), which the
// dozer owns once given.
inline gnsstest::TestGPS* ConnectedReceiver(CXMLMachineFile& file)
{
  auto* gps = new gnsstest::TestGPS(L"Body", file, nullptr);
  gps->ForceState(COMMS_CONNECTED);
  return gps;
}

// The blade's antenna offset of that name, as the blade reports its offsets.
inline std::optional<XMLOffset3D> BladeAntenna(CMastlessDozer& dozer, const CString& name)
{
  std::vector<XMLOffset3D> offsets;
  dozer.MastlessBlade()->GetAntennaOffsets(offsets);
  for (const XMLOffset3D& offset : offsets)
    if (offset.Name == name)
      return offset;
  return std::nullopt;
}

} // namespace mastlesstest
