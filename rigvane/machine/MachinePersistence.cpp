// The machine in its machine file: the header and the base records in the order every machine
// writes them, the reading steps with their defaults and conversions, saving to the machine's
// own file, the copy sent to the site service, and the name of a file's machine.
//
// Both directions run between two wake-ups of the event thread (under the event-processing
// lock), so that no guidance pass sees a machine half read; the locks taken inside follow it in
// the machine's lock order.
#include "rigvane/machine/Machine.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/ReverseSwitch.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/ControlInterface.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/AudibleGuidance.h"
#include "pemrin/AudioReporter.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/AsBuiltUpdateParameters.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/MachineSiteLink.h"

#include <cmath>
#include <cstdint>
#include <mutex>

namespace {

// The sensor hub's address when the machine file names none.
constexpr const wchar_t* kHubFactoryAddress = L"192.168.100.1";
constexpr int kHubControlPort = 3000;
constexpr int kHubDataPort = 3001;

// Sensor input of a blade whose position sensors sit on the body.
constexpr const wchar_t* kMastlessBlade = L"Mastless Blade";
constexpr int kBodyMountPoint = 3;

// Bits of the render flags kept in the machine file.
constexpr DWORD kRenderTransparent = 0x1;
constexpr DWORD kRenderCrossHair = 0x2;
constexpr DWORD kRenderImplementHighlights = 0x4;

// The elements that carry secrets in a machine file: no copy leaves the machine with them.
constexpr const wchar_t* kSecretElements = L"//Password | //LRBluetoothPIN";

// Writes a single record: rewritten where it stands, else every record of its kind removed and
// one created.
template <class Record> void StoreRecord(CXMLMachineFile& file, const Record& record)
{
  if (file.ModifyRecord(record, false, 0))
    return;
  while (file.RemoveRecord(record, 0)) {
  }
  file.CreateRecord(record);
}

// Removes every record of the record's kind.
template <class Record> void RemoveAll(CXMLMachineFile& file, const Record& record)
{
  while (file.RemoveRecord(record, 0)) {
  }
}

bool Bit(DWORD flags, DWORD bit)
{
  return (flags & bit) != 0;
}

void SetBit(DWORD& flags, DWORD bit, bool on)
{
  flags = on ? flags | bit : flags & ~bit;
}

std::uint16_t Port(int port)
{
  // A port outside the range is refused by the hub's settings (0), never folded into range.
  return port > 0 && port <= 0xFFFF ? static_cast<std::uint16_t>(port) : 0;
}

// The steering and grade indicator settings as their records hold them.
XMLSteeringButton SteeringRecord(const CMachine& m)
{
  XMLSteeringButton r;
  r.SetPointOffset = m.SteeringSetPointOffset();
  r.Extents = m.SteeringExtents();
  r.Zone1 = m.SteeringZone1();
  r.Zone2 = m.SteeringZone2();
  r.Flags = m.SteeringFlags();
  return r;
}

XMLGradeIndicator GradeRecord(const CMachine& m)
{
  XMLGradeIndicator r;
  r.LeftLateralOffset = m.LeftGradeLateralOffset();
  r.RightLateralOffset = m.RightGradeLateralOffset();
  r.Extents = m.GradeIndicatorExtents();
  r.Deadband = m.GradeIndicatorDeadband();
  r.SetPointIncrement = m.GradeSetPointIncrement();
  r.SetPointSteeringIncrement = m.SteeringSetPointIncrement();
  r.SetPointArrowsLeftEnabled = m.GradeSetPointArrowsLeftEnabled();
  r.SetPointArrowsRightEnabled = m.GradeSetPointArrowsRightEnabled();
  r.SetPointArrowsSteeringEnabled = m.SteeringSetPointArrowsEnabled();
  r.InvertColors = m.GradeIndicatorInverted();
  r.ArrowStyle = m.GradeIndicatorArrowStyle() != 0;
  return r;
}

// A view of a machine file that shares its document, to reach every element of the document.
class SharedMachineDocument : public CXMLMachineFile {
public:
  explicit SharedMachineDocument(const CXMLMachineFile& file) : CXMLMachineFile(&file) {}

  // Empties the text of every element the query selects.
  void BlankEvery(const wchar_t* query)
  {
    if (!m_pXMLDoc || !m_pRoot)
      return;
    IXMLDOMNodeListPtr nodes = m_pRoot->selectNodes(_bstr_t(query));
    if (!nodes)
      return;
    for (LONG i = 0; i < nodes->Getlength(); ++i) {
      try {
        nodes->Getitem(i)->Puttext(_bstr_t(L""));
      } catch (const _com_error&) {
        // a node whose text cannot be set keeps nothing worth protecting: it has no text
      }
    }
  }
};

} // namespace

// ---- writing --------------------------------------------------------------------------------

void CMachine::BuildXML(CXMLMachineFile& file)
{
  // Between two wake-ups of the event thread, whose passes change what is written here.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  XMLMachine header;
  header.Name = m_name;
  header.Type = Identifier();
  header.ElevationImplement = m_poiImplement[0];
  header.ElevationPOI = m_poiName[0];
  header.SteeringImplement = m_poiImplement[1];
  header.SteeringPOI = m_poiName[1];
  header.TopoImplement = m_poiImplement[3];
  header.TopoPOI = m_poiName[3];
  header.PositionCheckImplement = m_poiImplement[2];
  header.PositionCheckPOI = m_poiName[2];
  header.CurrentSensorType = m_controlSystemName;
  header.CurrentMountPoint = IdentifierFromSensorMountPoint(m_currentMountPoint);
  header.CurrentPositionInput = m_positionInput;
  header.CurrentControlType = m_controlInterfaceName;
  header.CurrentSensorInput = m_sensorInput;
  header.Last2D3DButtonCombo = m_currentCombination;
  header.SetPointIndex = m_activePresetSetPoint;
  DWORD* texts[10] = {&header.SectionViewTextLeft, &header.SectionViewTextMid, &header.SectionViewTextRight,
                      &header.ProfileViewTextLeft, &header.ProfileViewTextMid, &header.ProfileViewTextRight,
                      &header.PlanViewTextLeft,    &header.PlanViewTextMid,    &header.PlanViewTextRight,
                      &header.TextViewTextLeft};
  for (int i = 0; i < 10; ++i)
    *texts[i] = m_contextMenuFlags[i];
  header.CrossHairVisible = Bit(m_renderFlags, kRenderCrossHair);
  // The machine never changes whether it is virtual: the file keeps what it said.
  header.IsVirtual = m_isVirtual;
  header.ImplementHighlightsVisible = Bit(m_renderFlags, kRenderImplementHighlights);
  header.PathRegressionPointCount = m_path.MaxRegressionCount();
  header.PathRegressionPointSeparation = m_path.MinPosTolerance();
  if (!file.ModifyHeader(header, true)) {
    while (file.RemoveMachine(m_name)) {
    }
    // A created header lacks the fields only a modify writes (the virtual flag): written now, so
    // that the next save, which modifies the header, finds them where they stay.
    file.CreateHeader(header);
    file.ModifyHeader(header, true);
  }

  double heading = 0.0;
  {
    CSingleLock lock(&m_positionLock, TRUE);
    heading = m_heading;
  }
  file.ModifyDoubleElement(L"LastKnownHeading", heading, true, 0);

  if (CanDoAudibleGuidance())
    if (CAudibleGuidance* guidance = CAudioReporter::Instance()->AudibleGuidance())
      guidance->SaveToMachineXML(&file);

  XMLColor color;
  color.Red = static_cast<BYTE>(m_bodyColor & 0xFF);
  color.Green = static_cast<BYTE>((m_bodyColor >> 8) & 0xFF);
  color.Blue = static_cast<BYTE>((m_bodyColor >> 16) & 0xFF);
  color.Transparent = Bit(m_renderFlags, kRenderTransparent);
  StoreRecord(file, color);

  XMLVehicleDimensions dimensions;
  dimensions.Length = m_bodyLength;
  dimensions.Width = m_bodyWidth;
  dimensions.Height = m_bodyHeight;
  StoreRecord(file, dimensions);

  XMLTarvello tarvello;
  tarvello.PosUpdateTriggerDistanceOverride = m_tarvelloDistance;
  tarvello.PosUpdateMaxTimeIntervalOverride = m_tarvelloInterval;
  StoreRecord(file, tarvello);

  m_implement->BuildXML(file);
  m_propulsion->BuildXML(file);
  m_bodyCrossSlopeSensor->BuildXML(file);
  m_bodyMainSlopeSensor->BuildXML(file);

  StoreRecord(file, SteeringRecord(*this));
  StoreRecord(file, GradeRecord(*this));

  {
    CSingleLock lock(&m_lightBarLock, TRUE);
    RemoveAll(file, XMLLightBar());
    for (const LightBarEntry& entry : m_lightBars)
      if (entry.lightBar)
        file.CreateRecord(entry.settings);
  }

  for (CPositionSensor* sensor : m_positionSensors)
    sensor->BuildXML(file);
  for (CControlInterface* controller : m_controlInterfaces)
    controller->BuildXML(file);

  // The three set-point presets are rewritten where they stand when the file holds them;
  // otherwise they are written anew at the end. Written anew on every save, they moved
  // behind the records a derived machine creates after them on a first save, so a file read and
  // written again changed its order.
  XMLGradeSetPoint presets[3];
  for (int i = 0; i < 3; ++i) {
    const PresetSetPoint& preset = m_presetSetPoints[i];
    presets[i].Index = i;
    presets[i].ComboID = preset.combination;
    presets[i].ElevationOffset2DLeft = preset.leftElevationOffset;
    presets[i].ElevationOffset2DRight = preset.rightElevationOffset;
    presets[i].ElevationOffset3D = preset.additionalElevationOffset;
    presets[i].Slope = preset.lockedCrossSlope;
  }
  // Records past the three (a damaged or hand-edited file) go first.
  while (file.RemoveRecord(XMLGradeSetPoint(), 3)) {
  }
  bool inPlace = true;
  for (int i = 0; i < 3 && inPlace; ++i)
    inPlace = file.ModifyRecord(presets[i], i);
  if (!inPlace) {
    RemoveAll(file, XMLGradeSetPoint());
    for (const XMLGradeSetPoint& record : presets)
      file.CreateRecord(record);
  }

  // The switch's record follows the set-point presets: when those were written anew, an old
  // record is removed first so that a file written twice keeps its order.
  if (m_reverseSwitch) {
    if (!inPlace)
      RemoveAll(file, XMLReverseSwitch());
    m_reverseSwitch->BuildXML(file);
  }

  std::lock_guard<std::mutex> lock(m_asBuiltLock);
  // The as-built record's removal takes every set at once.
  if (m_asBuiltParameters && !file.ModifyRecord(*m_asBuiltParameters)) {
    file.RemoveRecord(*m_asBuiltParameters);
    file.CreateRecord(*m_asBuiltParameters);
  }
  if (m_transitionSettings)
    StoreRecord(file, *m_transitionSettings);
}

// ---- reading --------------------------------------------------------------------------------

namespace {

// The stored point of interest is taken when the named implement lists it; a topographic
// selection of both edges needs no implement.
bool StoredPOIAcceptable(CMachine& machine, PointOfInterestType type, const CString& implementName,
                         const CString& poiName)
{
  if (type == POI_TYPE_LOG && implementName.IsEmpty() &&
      (poiName == L"Left and Right Edge" || poiName == L"Left Right Sonic Edge"))
    return true;
  CImplement* implement = machine.Implement(implementName);
  if (!implement)
    return false;
  std::vector<CString> names;
  implement->GetPOINames(names);
  for (const CString& name : names)
    if (name == poiName)
      return true;
  return false;
}

} // namespace

void CMachine::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // Between two wake-ups of the event thread: its passes read the settings and components read
  // here, which would otherwise change under a running pass.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  // 1. The header of this machine.
  XMLMachine header;
  header.Name = m_name;
  file.ExtractHeader(header, true);
  m_controlSystemName = header.CurrentSensorType;
  m_currentMountPoint = SensorMountPointFromIdentifier(header.CurrentMountPoint);
  m_positionInput = header.CurrentPositionInput;
  m_controlInterfaceName = header.CurrentControlType;
  m_sensorInput = header.CurrentSensorInput;
  if (m_sensorInput == kMastlessBlade)
    m_currentMountPoint = static_cast<SensorMountPoint>(kBodyMountPoint);

  // 2. The audible guidance of the audio reporter.
  if (CanDoAudibleGuidance() && !m_isVirtual)
    if (CAudibleGuidance* guidance = CAudioReporter::Instance()->AudibleGuidance())
      guidance->LoadFromMachineXML(&file);

  // 3, 4. Inputs that older files leave empty.
  if (m_sensorInput.IsEmpty()) {
    XMLSlopeSensor blade;
    blade.Name = L"Blade Cross";
    if (file.ExtractRecord(blade, 0)) {
      m_sensorInput = blade.Type;
      if (m_sensorInput == L"Razoriv")
        m_sensorInput = L"Orvan Squared";
      else if (m_sensorInput == L"Brelnik")
        m_sensorInput = L"DO1";
    }
  }
  if (m_positionInput.IsEmpty())
    m_positionInput = L"Generic";

  // 5. The implement.
  m_implement->UpdateParametersFromXML(file);

  // 6. The selected points of interest, in the order elevation, steering, topo, position check.
  const CString storedImplement[4] = {header.ElevationImplement, header.SteeringImplement,
                                      header.PositionCheckImplement, header.TopoImplement};
  const CString storedPOI[4] = {header.ElevationPOI, header.SteeringPOI, header.PositionCheckPOI,
                                header.TopoPOI};
  for (int type : {0, 1, 3, 2}) {
    const auto poiType = static_cast<PointOfInterestType>(type);
    if (!storedPOI[type].IsEmpty() &&
        StoredPOIAcceptable(*this, poiType, storedImplement[type], storedPOI[type])) {
      m_poiImplement[type] = storedImplement[type];
      m_poiName[type] = storedPOI[type];
    } else {
      m_poiName[type] = DefaultPOIName(poiType);
    }
  }
  SetPrimaryPOI(POI_TYPE_CONTROL, m_poiName[0], m_poiImplement[0]);

  // 7. The heading, only while the machine has none.
  bool headingUnset = false;
  {
    CSingleLock lock(&m_positionLock, TRUE);
    headingUnset = m_heading == GEO_UNSET;
  }
  if (headingUnset) {
    double heading = 0.0;
    const bool stored = file.ExtractDoubleElement(L"LastKnownHeading", heading);
    {
      CSingleLock lock(&m_positionLock, TRUE);
      m_heading = stored ? heading : 0.0;
    }
    if (stored) {
      m_path.Reset(true, nullptr);
      m_path.SetBearing(heading);
      for (CPositionSensor* sensor : m_positionSensors)
        sensor->SetInitialHeading(heading);
    }
  }

  // 8, 9. Combination, set point, texts, drawing flags and the path estimator.
  ComboIDChange(header.Last2D3DButtonCombo);
  // The index selects one of the three presets: a file's other value would reach past them.
  m_activePresetSetPoint = header.SetPointIndex >= 0 && header.SetPointIndex <= 2 ? header.SetPointIndex : 0;
  const DWORD texts[10] = {header.SectionViewTextLeft, header.SectionViewTextMid, header.SectionViewTextRight,
                           header.ProfileViewTextLeft, header.ProfileViewTextMid, header.ProfileViewTextRight,
                           header.PlanViewTextLeft,    header.PlanViewTextMid,    header.PlanViewTextRight,
                           header.TextViewTextLeft};
  for (int i = 0; i < 10; ++i)
    m_contextMenuFlags[i] = texts[i];
  SetBit(m_renderFlags, kRenderCrossHair, header.CrossHairVisible);
  SetBit(m_renderFlags, kRenderImplementHighlights, header.ImplementHighlightsVisible);
  if (header.PathRegressionPointCount > 0)
    m_path.SetMaxRegressionCount(header.PathRegressionPointCount);
  if (header.PathRegressionPointSeparation > 0)
    m_path.SetMinPosTolerance(header.PathRegressionPointSeparation);

  // 10-13. Body colour and size, the site log overrides, steering and grade indicators.
  XMLColor color;
  if (file.ExtractRecord(color, 0)) {
    m_bodyColor = color.Red + color.Green * 256u + color.Blue * 65536u;
    SetBit(m_renderFlags, kRenderTransparent, color.Transparent);
  }
  XMLVehicleDimensions dimensions;
  file.ExtractRecord(dimensions, 0);
  m_bodyLength = dimensions.Length;
  m_bodyWidth = dimensions.Width;
  m_bodyHeight = dimensions.Height;

  XMLTarvello tarvello;
  file.ExtractRecord(tarvello, 0);
  m_tarvelloDistance = tarvello.PosUpdateTriggerDistanceOverride;
  m_tarvelloInterval = tarvello.PosUpdateMaxTimeIntervalOverride;
  if (m_tarvelloDistance >= 0)
    m_veskLogDistance = m_tarvelloDistance;
  if (m_tarvelloInterval >= 0)
    m_veskLogInterval = static_cast<DWORD>(m_tarvelloInterval);

  XMLSteeringButton steering = SteeringRecord(*this);
  file.ExtractRecord(steering, 0);
  m_steeringSetPointOffset = steering.SetPointOffset;
  m_steeringExtents = steering.Extents;
  m_steeringZone1 = steering.Zone1;
  m_steeringZone2 = steering.Zone2;
  m_steeringFlags = steering.Flags;

  XMLGradeIndicator grade = GradeRecord(*this);
  file.ExtractRecord(grade, 0);
  m_leftGradeLateralOffset = grade.LeftLateralOffset;
  m_rightGradeLateralOffset = grade.RightLateralOffset;
  m_gradeIndicatorExtents = grade.Extents;
  m_gradeIndicatorDeadband = grade.Deadband;
  m_gradeSetPointIncrement = grade.SetPointIncrement;
  m_steeringSetPointIncrement = grade.SetPointSteeringIncrement;
  m_gradeSetPointArrowsLeftEnabled = grade.SetPointArrowsLeftEnabled;
  m_gradeSetPointArrowsRightEnabled = grade.SetPointArrowsRightEnabled;
  m_steeringSetPointArrowsEnabled = grade.SetPointArrowsSteeringEnabled;
  m_gradeIndicatorInverted = grade.InvertColors;
  // The record keeps only whether an arrow style is chosen; a chosen style is kept as it is.
  if (!grade.ArrowStyle)
    m_gradeIndicatorArrowStyle = 0;
  else if (m_gradeIndicatorArrowStyle == 0)
    m_gradeIndicatorArrowStyle = 1;

  // 14. Light bars: the set-up places them; the file's records are not turned into entries.
  {
    CSingleLock lock(&m_lightBarLock, TRUE);
    m_lightBars.clear();
  }
  if (!m_isVirtual)
    SetupLightBars();

  // 15-17. Body slope sensors, propulsion, position sensors and controllers.
  m_bodyCrossSlopeSensor->UpdateParametersFromXML(file);
  m_bodyMainSlopeSensor->UpdateParametersFromXML(file);
  m_propulsion->UpdateParametersFromXML(file);
  for (CPositionSensor* sensor : m_positionSensors) {
    bool changed = false;
    sensor->UpdateParametersFromXML(file, changed);
    if (changed && !In2DMode())
      sensor->CancelComms();
  }
  for (CControlInterface* controller : m_controlInterfaces)
    controller->UpdateParametersFromXML(file);

  // 18. The three set-point presets; other indices are not the machine's.
  XMLGradeSetPoint preset;
  for (int i = 0; file.ExtractRecord(preset, i); ++i) {
    if (preset.Index < 0 || preset.Index > 2)
      continue;
    PresetSetPoint& target = m_presetSetPoints[preset.Index];
    target.combination = preset.ComboID;
    target.leftElevationOffset = preset.ElevationOffset2DLeft;
    target.rightElevationOffset = preset.ElevationOffset2DRight;
    target.additionalElevationOffset = preset.ElevationOffset3D;
    target.lockedCrossSlope = preset.Slope;
  }

  // 19. The reverse switch comes anew from the machine factory: the kind the file's record
  // names ("None" without a record).
  delete m_reverseSwitch;
  m_reverseSwitch = nullptr;
  m_reverseSwitch = CMachineFactory::Instance()->CreateReverseSwitch(&file);

  // 20, 21. Heading estimator and soft wand.
  m_primarySensor->SetHeadingEstimator(&m_path);
  if (!(SensorDualOK(CString()) || SensorCurberMountOK(CString()) || UsesSoftwand()))
    m_propulsion->PermanentlyDisableSoftwand();

  // 22. The simulator's slope sensors; playback runs while a position log is set to play.
  if (m_simulatorActive.load()) {
    const bool playback = SimulatorInPlaybackMode();
    for (CSlopeSensor* sensor : {m_implement->CrossSlopeSensor(), m_implement->MainSlopeSensor(),
                                 m_bodyCrossSlopeSensor, m_bodyMainSlopeSensor})
      if (sensor)
        sensor->EnterSimulationMode(true, playback);
  }

  // 23. The file this machine came from.
  if (!file.FilePath().IsEmpty())
    m_machineFilePath = file.FilePath();

  // 24. A dual-antenna receiver with its own main slope corrects the antenna offsets.
  if (auto* gps = dynamic_cast<CGPS*>(m_primarySensor)) {
    if (gps->DualAntenna() && gps->GetSlopeSensor(static_cast<SlopeSensorAxis>(0), CString(),
                                                  static_cast<SlopeSensorMountPoint>(4))) {
      const double a = gps->EbriskOrientationOffset();
      m_implement->SetLorquinOffsets(0.16 * std::cos(a), 0.16 * std::sin(a));
    }
  }

  // 25. The sensor hub, for the inputs that come through it.
  if (!m_isVirtual) {
    auto other = [](const CString& s) { return s != L"Dostrel-Teskar" && s != L"Farnook CAT"; };
    const bool hub = m_positionInput == L"Vendrak" || m_sensorInput == L"Vendrak" ||
                     (m_positionInput == L"Dostrel" && other(m_sensorInput) && other(m_controlInterfaceName));
    if (hub) {
      XMLVendrak record;
      record.IpAddr = kHubFactoryAddress;
      record.TcpPort = kHubControlPort;
      record.UdpPort = kHubDataPort;
      file.ExtractRecord(record, 0);
      vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
      factory.UpdateParameters(record.IpAddr.GetString(), Port(record.TcpPort), Port(record.UdpPort));
      factory.FindSensor(10, "corrections_uhf", 0, true);
      factory.FindSensor(110, "corrections_m3_tr9", 0, true);
    } else if (vendrak::CSensorFactory::HasInstance()) {
      // Without a factory there is no hub connection to close.
      vendrak::CSensorFactory::Instance().CloseConnections();
    }
  }

  // 26, 27. Design transitions and as-built conditions, made when the file has none.
  std::lock_guard<std::mutex> lock(m_asBuiltLock);
  if (m_transitionSettings && !file.ExtractRecord(*m_transitionSettings, 0)) {
    XMLDesignTransitions fresh;
    fresh.Flags = 0;
    for (double* d : {&fresh.MinSurfaceSwitchSeparationAny, &fresh.MinSurfaceSwitchTravelDistance,
                      &fresh.MinSurfaceSwitchSeparationHigher, &fresh.MinSurfaceSwitchSeparationLower,
                      &fresh.MinTargetPointSwitchProximity, &fresh.MinTargetPointSwitchViewDistance,
                      &fresh.MinTargetPointSwitchViewDeadband})
      *d = GEO_UNSET;
    *m_transitionSettings = fresh;
    RemoveAll(file, fresh);
    file.CreateRecord(fresh);
  }
  if (m_asBuiltParameters && !file.ExtractRecord(*m_asBuiltParameters)) {
    file.RemoveRecord(*m_asBuiltParameters);
    *m_asBuiltParameters = AsBuiltUpdateParameters();
    SetDefaultAsBuiltUpdateParameters(*m_asBuiltParameters);
    file.CreateRecord(*m_asBuiltParameters);
  }
}

// ---- saving and copies ----------------------------------------------------------------------

bool CMachine::SaveXML(bool reapply)
{
  if (m_machineFilePath.IsEmpty() || m_dontSaveXML)
    return false;
  CXMLMachineFile file;
  if (!file.ReadFromFile(m_machineFilePath))
    file.NewDocument();
  BuildXML(file);
  // A failed write is not reported: the machine goes on with what it holds.
  file.WriteToFile(m_machineFilePath, true);
  // The site client publishes the saved machine as this client's host object.
  if (CMachineSiteLink* site = CMachineSiteLink::Instance())
    site->SetMachineHostObject(this);
  if (reapply)
    UpdateParametersFromXML(file);
  return true;
}

bool CMachine::SaveXML(const CString& path, bool reapply)
{
  m_machineFilePath = path;
  return SaveXML(reapply);
}

void CMachine::PrepareXMLForTarvello(CXMLMachineFile& file)
{
  file.ModifyDoubleElement(L"LastKnownHeading", 0.0, true, 0);
  // The copy reaches every site client as a host object: no password or PIN goes with it.
  SharedMachineDocument(file).BlankEvery(kSecretElements);
}

bool CMachine::GetNameFromFile(CString path, CString& name)
{
  CXMLMachineFile file;
  if (!file.ReadFromFile(path))
    return false;
  XMLMachine header;
  if (!file.ExtractHeader(header, 0))
    return false;
  name = header.Name;
  return true;
}
