// What the drill tests share: drill machine files as fixtures, head records, and a drill whose
// records, body attitude, mode and sensor links a test sets directly (its members opened).
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "rigvane/drills/DrillMachine.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/views/SensorButtonList.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace drilltest {

// A machine file of a drill: its header and, when given, its "Drill" record with its heads.
struct DrillFileSpec {
  XMLMachine header{};
  const XMLDrill* drill = nullptr;
};

inline std::unique_ptr<CXMLMachineFile> DrillFile(const DrillFileSpec& spec = {})
{
  rigvanetest::MachineFileSpec machine;
  machine.header = spec.header;
  machine.header.Type = L"Drill";
  if (machine.header.Name == L"Default")
    machine.header.Name = L"Rig";
  auto file = rigvanetest::MakeMachineFile(machine);
  if (spec.drill)
    file->CreateRecord(*spec.drill);
  return file;
}

// A drill from its record, read as the factory reads it.
class OpenDrill;
std::unique_ptr<OpenDrill> DrillFromRecord(const XMLDrill& record, const XMLMachine& header = {});

inline XMLDrillHead NamedHead(const wchar_t* name, WORD flags = 0)
{
  XMLDrillHead head;
  head.Name = name;
  head.Flags = flags;
  return head;
}

// A drill with its members opened to the test.
class OpenDrill : public CDrillMachine {
public:
  OpenDrill(const CString& name, CXMLMachineFile& file) : CDrillMachine(name, file) {}

  // Made from the file as the factory makes it; `isVirtual` marks an office mirror first.
  static std::unique_ptr<OpenDrill> FromFile(CXMLMachineFile& file, bool isVirtual = false)
  {
    auto machine = std::make_unique<OpenDrill>(L"Rig", file);
    machine->m_isVirtual = isVirtual;
    machine->UpdateParametersFromXML(file);
    return machine;
  }

  XMLDrill& Record() { return m_drill; }
  void SetBody(double pitch, double roll)
  {
    m_mainSlope = pitch;
    m_crossSlope = roll;
  }
  void SetSimulating(bool on) { SetSimulatorActive(on); }
  void SetBearing(double bearing)
  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = bearing;
  }
  void Enter2D(bool on) { Set2DMode(on, !on); }
  void Recompute() { UpdateDimensions(); }
  void ComputePoints() { UpdatePOIs(); }
  void SetSwing(double swing)
  {
    std::lock_guard hold(m_drawingLock);
    m_angles.swing = swing;
  }
  bool SensorsOnline() { return AllSensorsOnline(); }
  int Feeders(MenuTree& parent, int id) { return AddFeederSubmenus(parent, id); }
  int SteerIndicationId() const { return m_steerIndicationId; }
  // A sensor button list of the machine (no window), populated by the machine.
  void MakeButtonList()
  {
    m_sensorButtonList = new CSensorButtonList(nullptr, 1000u);
    PopulateSensorButtonList();
  }
  CSensorButtonList* ButtonList() const { return m_sensorButtonList; }
  unsigned CurrentCombination() const { return m_currentCombination; }
  // The text's target as a test sets it (unset: the machine's own answer).
  std::optional<bool> targetAvailable, targetHasPlane;
  bool TextTargetAvailable() override { return targetAvailable ? *targetAvailable : CDrillMachine::TextTargetAvailable(); }
  bool TextTargetHasPlane() override { return targetHasPlane ? *targetHasPlane : CDrillMachine::TextTargetHasPlane(); }
  DrillTextLines& Lines() { return m_textLines; }
  std::recursive_mutex& TextLock() { return m_machineTextLock; }
  CString& BaseText(MachineTextSlot slot) { return m_machineTexts[slot]; }
  vendrak::CAttitudeSensor* BodySensor() const { return m_bodySensor; }
  vendrak::CAttitudeSensor* BoomSensor() const { return m_boomSensor; }
  vendrak::CAttitudeSensor* SecondaryBoomSensor() const { return m_secondaryBoomSensor; }
  vendrak::CAttitudeSensor* HeadSensor() const { return m_headSensor; }
  vendrak::CDistanceSensor* ExtensionSensor() const { return m_extensionSensor; }
  CPositionSensor* Receiver() const { return m_gps; }
  // Links the machine to sensors of the test (null: none).
  void Link(vendrak::CAttitudeSensor* body, vendrak::CAttitudeSensor* boom, vendrak::CAttitudeSensor* secondary,
            vendrak::CAttitudeSensor* head, vendrak::CDistanceSensor* extension)
  {
    m_bodySensor = body;
    m_boomSensor = boom;
    m_secondaryBoomSensor = secondary;
    m_headSensor = head;
    m_extensionSensor = extension;
  }
  std::map<CString, CGeoPoint>& NamedPoints() { return m_bodyPOIs; }
  // A test's sensor as the primary receiver in place of the machine's (the machine deletes it).
  void ReplacePrimary(CPositionSensor* sensor)
  {
    CPositionSensor* old = m_primarySensor;
    std::replace(m_positionSensors.begin(), m_positionSensors.end(), old, sensor);
    if (std::find(m_positionSensors.begin(), m_positionSensors.end(), sensor) == m_positionSensors.end())
      m_positionSensors.push_back(sensor);
    m_primarySensor = sensor;
    m_gps = sensor;
    if (old != static_cast<CPositionSensor*>(m_noPositionSensor))
      delete old;
  }
  // The navigation lines worked out into `lines`, as the text update works them out.
  void Navigate(DrillTextLines& lines) { UpdateNavigationLines(lines); }
  // What the views draw of the head and body; a test sets it before it draws.
  HeadPoints& DrawnHead() { return m_headPoints; }
  // The navigation target a test gives the machine (null: the machine's own; none at all with
  // `noNavigation`).
  CGeoNavIterator* navigation = nullptr;
  bool noNavigation = false;
  CGeoNavIterator* PrimaryNavigationIterator() override
  {
    if (noNavigation)
      return nullptr;
    return navigation ? navigation : CDrillMachine::PrimaryNavigationIterator();
  }
  CString PoiName(int kind) const { return m_poiName[kind]; }
  CString PoiImplement(int kind) const { return m_poiImplement[kind]; }
};

inline std::unique_ptr<OpenDrill> DrillFromRecord(const XMLDrill& record, const XMLMachine& header)
{
  DrillFileSpec spec;
  spec.header = header;
  spec.drill = &record;
  auto file = DrillFile(spec);
  return OpenDrill::FromFile(*file);
}

} // namespace drilltest
