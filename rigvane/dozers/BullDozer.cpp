// The dozer model: construction from the machine file, its records, the slope sources of the
// blade, the sensor-button combinations, the key it takes and its capability answers.
#include "rigvane/dozers/BullDozer.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/DozerBlade.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/vendrak/GPS.h"
#include "dovrel/vendrak/HubSensors.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/AsBuiltUpdateParameters.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/Wnd.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/views/SensorButtonList.h"

namespace {

constexpr const wchar_t* kKordel = L"Kordel";
constexpr const wchar_t* kOrvanSquared = L"Orvan Squared";
constexpr const wchar_t* kKomatsu = L"Komatsu";
constexpr const wchar_t* kMastlessBlade = L"Mastless Blade";
constexpr const wchar_t* kDO1 = L"DO1";
constexpr const wchar_t* kVendrak = L"Vendrak";
constexpr const wchar_t* kDostrelSLR4 = L"Dostrel-SLR4";
constexpr const wchar_t* kHublenSLR4 = L"Hublen-SLR4";
constexpr const wchar_t* kNone = L"None";
constexpr const wchar_t* kBladeCross = L"Blade Cross";
constexpr const wchar_t* kDefaultSensorName = L"Implement Middle";
constexpr const wchar_t* kBodySensorName = L"Body";

// The hub's GNSS position sensor a dozer on the hub uses.
constexpr std::uint8_t kHubGPSSensorUid = 205;

// Motion limits of the position sensor and the path: (horizontal m/s, vertical m/s, update ms,
// regression count, sensor tolerance m).
struct DozerMotion {
  double horizontal;
  double vertical;
  DWORD updateMs;
  int regression;
  double tolerance;
};
constexpr DozerMotion kDozerMotion{15.0, 3.0, 100, 20, 0.015};
constexpr DozerMotion kCodeCorrectedMotion{1000.0, 1000.0, 100, 20, 0.15};
constexpr DWORD kPathUpdateRate = 100;
constexpr int kPathRegressionCount = 6;
constexpr double kPathTolerance = 0.6;
constexpr double kPathToleranceSBAS = 1.5;
constexpr double kPathToleranceCodeDifferential = 0.75;

// The sensor-button combinations the dozer drops, and its default.
constexpr unsigned kComboSlopeElevation2D = 13016;
constexpr unsigned kComboElevation3DElevation2D = 13018;
constexpr unsigned kComboElevation2DElevation3D = 13019;
constexpr unsigned kComboCrossSlopeElevation3D = 13006;
constexpr unsigned kComboElevationElevation2D = 13013;
constexpr unsigned kComboElevationSlope2D = 13015;
constexpr unsigned kComboElevationCrossSlope3D = 13005;

// The sensor inputs whose own slope sensing stays with the blade in 2D (and whose main-slope
// sensor stays without a receiver's).
bool KeepsOwnCrossSlope(const CString& input)
{
  return input == kKordel || input == kDO1 || input == kVendrak || input == kDostrelSLR4;
}
bool KeepsOwnMainSlope(const CString& input) { return input == kDO1 || input == kVendrak || input == kDostrelSLR4; }

bool ControlBoxPositionInput(const CString& input) { return input == kDostrelSLR4 || input == kHublenSLR4; }

// A slope sensor's identifier and locked-slope state, remembered across a change of source.
struct SlopeSourceState {
  CString identifier;
  bool locked = false;
  double value = 0.0;
  CSlopeSensor* sensor = nullptr;
};

SlopeSourceState Remember(CSlopeSensor* sensor)
{
  SlopeSourceState state;
  state.sensor = sensor;
  if (sensor) {
    state.identifier = sensor->Identifier();
    state.locked = sensor->LockedSlope(state.value, false);
  }
  return state;
}

// The slope sensor was a real one and the blade now holds another.
bool RealSensorReplaced(const SlopeSourceState& before, CSlopeSensor* now)
{
  return before.sensor && before.identifier != CNoSlopeSensor::StaticIdentifier() && before.sensor != now;
}

} // namespace

// ---- Construction ----

CBullDozer::CBullDozer(const CString& name, CXMLMachineFile& file)
    : CMachine(name, file), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  m_secondReceiverEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  try {
    // The first position-sensor record, or the one after it when the first is the second
    // receiver's.
    XMLPositionSensor record;
    file.ExtractRecord(record, 0);
    if (record.Name == kSecondReceiverName) {
      record = XMLPositionSensor();
      file.ExtractRecord(record, 1);
    }
    CString sensorName = record.Name.IsEmpty() ? CString(kDefaultSensorName) : record.Name;
    if (m_sensorInput == kMastlessBlade)
      sensorName = kBodySensorName;
    m_currentMountPoint = SensorMountPointFromIdentifier(sensorName);

    m_positionSensor = CreateDozerPositionSensor(file, m_currentMountPoint);
    const bool sbas = m_controlSystemName == CHalvexSBASGPS::StaticIdentifier();
    const bool codeDifferential = m_controlSystemName == CHalvexCodeDifferentialGPS::StaticIdentifier();
    const DozerMotion& motion = sbas || codeDifferential ? kCodeCorrectedMotion : kDozerMotion;
    if (m_positionSensor) {
      m_positionSensor->SetMountPosition(SMP_IMPLEMENT_LEFT);
      m_positionSensor->UpdateDisplayAuto(m_controlInterfaceName != kNone);
      m_positionSensors.push_back(m_positionSensor);
      m_primarySensor = m_positionSensor;
      m_positionSensor->SetMotionParameters(motion.horizontal, motion.vertical, motion.updateMs, motion.regression,
                                            motion.tolerance);
    }

    m_tracks = new C2Track(file);
    m_tracks->SetSoftWandEnabled(false);
    m_propulsion = m_tracks;
    m_blade = new CDozerBlade(kBladeName, file);
    m_implement = m_blade;
    m_blade->OverrideRotates(m_positionSensor && m_positionSensor->TwinSensors());
    m_blade->SetWidth(kDefaultBladeWidth);
    m_blade->SetUseVirtualAntenna(SensorMountPointOnBody(m_currentMountPoint));

    m_path.SetMaxExpectedVelocities(motion.horizontal, motion.vertical);
    m_path.SetExpectedUpdateRate(kPathUpdateRate);
    m_path.SetMaxRegressionCount(kPathRegressionCount);
    m_path.SetMinPosTolerance(sbas ? kPathToleranceSBAS : codeDifferential ? kPathToleranceCodeDifferential : kPathTolerance);
    // The dozer's heading is the azimuth of the travelled line itself.
    m_twinBaselineAngle = 0.0;
  } catch (...) {
    ReleaseDozerParts();
    throw;
  }
}

CBullDozer::CBullDozer() : m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  m_secondReceiverEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

CPositionSensor* CBullDozer::CreateDozerPositionSensor(CXMLMachineFile& file, SensorMountPoint mountPoint)
{
  const CString name = IdentifierFromSensorMountPoint(mountPoint);
  const CString& type = m_controlSystemName;
  if (type == CpzGPS::StaticIdentifier())
    return new CpzGPS(name, file, m_positionEvent);
  if (type == CHalvexSBASGPS::StaticIdentifier())
    return new CHalvexSBASGPS(name, file, m_positionEvent, &CHalvexSBASGPS::CreateButton);
  if (type == CHalvexCodeDifferentialGPS::StaticIdentifier())
    return new CHalvexCodeDifferentialGPS(name, file, m_positionEvent, &CHalvexCodeDifferentialGPS::CreateButton);
  if (type == CTotalStation::StaticIdentifier()) {
    if (m_sensorInput == kOrvanSquared) {
      m_secondReceiver = new CGPS(kSecondReceiverName, file, m_secondReceiverEvent);
      m_positionSensors.push_back(m_secondReceiver);
      AddEvent(m_secondReceiverEvent);
    }
    // The control box brings a total station on these inputs: no sensor of the dozer's own.
    if (ControlBoxPositionInput(m_positionInput))
      return nullptr;
    return new CKorvelmMC(name, file, m_positionEvent);
  }
  if (m_positionInput == kVendrak)
    return new vendrak::CGPS(name, file, m_positionEvent, kHubGPSSensorUid);
  return new CGPS(name, file, m_positionEvent);
}

void CBullDozer::ReleaseDozerParts()
{
  m_primarySensor = m_noPositionSensor;
  m_secondarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_propulsion = m_noPropulsion;
  m_implement = m_noImplement;
  delete m_positionSensor;
  m_positionSensor = nullptr;
  delete m_tracks;
  m_tracks = nullptr;
  delete m_blade;
  m_blade = nullptr;
  if (m_secondReceiver) {
    if (m_secondReceiver->CommsConnected())
      m_secondReceiver->CloseComms();
    delete m_secondReceiver;
    m_secondReceiver = nullptr;
  }
  for (auto& dialog : m_cabMenuDialogs)
    dialog.reset();
}

CBullDozer::~CBullDozer()
{
  // The playback, the workers and the event thread reach the sensors, the blade and the tracks:
  // they stop before those go.
  EndSimulatorPlayback();
  StopAvoidanceThread();
  StopDesignTransitionThread();
  ShutDownEventThread(false);
  ReleaseDozerParts();
  if (m_secondReceiverEvent) {
    CloseHandle(m_secondReceiverEvent);
    m_secondReceiverEvent = nullptr;
  }
}

void CBullDozer::SetSimulatorSeams(const GPSSimulatorSeams& seams) { *m_simulatorSeams = seams; }

void CBullDozer::SetTiltOffsets(double pitch, double roll)
{
  m_tiltPitchOffset = pitch;
  m_tiltRollOffset = roll;
}

bool CBullDozer::ReceiverOnBody() { return SensorMountPointOnBody(m_currentMountPoint); }

// ---- Persistence ----

CString CBullDozer::UpgradeLegacySensorInput(const CString& slopeSensorType)
{
  if (slopeSensorType == L"Kor-del")
    return kKordel;
  if (slopeSensorType == L"Razoriv")
    return kOrvanSquared;
  if (slopeSensorType == L"Vodozori")
    return kKomatsu;
  if (slopeSensorType == L"Brelnik")
    return kDO1;
  return slopeSensorType;
}

void CBullDozer::BuildXML(CXMLMachineFile& file)
{
  CMachine::BuildXML(file);
  file.ModifyRecord(m_inclinometer, true, 0);

  XMLTiltOffset tilt;
  tilt.Name = kTiltSensorName;
  tilt.Pitch = m_tiltPitchOffset;
  tilt.Roll = m_tiltRollOffset;
  if (!file.ModifyRecord(tilt, 0)) {
    while (file.RemoveRecord(XMLTiltOffset(), 0)) {
    }
    file.CreateRecord(tilt);
  }

  XMLJDID model;
  if (!m_jdModel.IsEmpty())
    model.Model = m_jdModel;
  file.ModifyRecord(model, true, 0);
}

void CBullDozer::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLInclinometer inclinometer;
  if (file.ExtractRecord(inclinometer, 0))
    m_inclinometer = inclinometer;
  XMLTiltOffset tilt;
  tilt.Name = kTiltSensorName;
  if (file.ExtractRecord(tilt, 0)) {
    m_tiltPitchOffset = tilt.Pitch;
    m_tiltRollOffset = tilt.Roll;
  } else {
    m_tiltPitchOffset = 0.0;
    m_tiltRollOffset = 0.0;
  }
  XMLJDID model;
  if (file.ExtractRecord(model, 0))
    m_jdModel = model.Model;

  XMLMachine header;
  header.Name = m_name;
  file.ExtractHeader(header, true);
  CString sensorInput = header.CurrentSensorInput;
  const bool upgraded = sensorInput.IsEmpty();
  if (upgraded) {
    XMLSlopeSensor bladeCross;
    bladeCross.Name = kBladeCross;
    sensorInput = file.ExtractRecord(bladeCross, 0) ? UpgradeLegacySensorInput(bladeCross.Type) : CString(kKordel);
    m_sensorInput = sensorInput;
  }
  SetupSlopeSensor(sensorInput);
  CMachine::UpdateParametersFromXML(file);
  // The base reads the header's choices again and upgrades fewer legacy names: an older file
  // keeps the dozer's reading.
  if (upgraded)
    m_sensorInput = sensorInput;

  if (!m_isVirtual && (m_positionInput == kVendrak || m_sensorInput == kVendrak))
    vendrak::CSensorFactory::Instance().Enable2DMode(false, true);

  if (m_blade)
    m_blade->OverrideRotates(false);
  CreateDrawingPolys();
}

// ---- Slope sources ----

void CBullDozer::SetupSlopeSensor(const CString& sensorInput)
{
  if (m_isVirtual || !m_blade)
    return;
  const SlopeSourceState cross = Remember(m_blade->CrossSlopeSensor());
  const SlopeSourceState main = Remember(m_blade->MainSlopeSensor());

  if (sensorInput == kVendrak) {
    vendrak::CInclinometerSensor* inclinometer =
        vendrak::CSensorFactory::Instance().GetInclinometerSensorByNodeID(m_inclinometer, false);
    if (inclinometer)
      inclinometer->SetFilterOrientationOffsets(m_inclinometer.FilterLevel,
                                                static_cast<std::uint8_t>(m_inclinometer.Orientation),
                                                m_tiltPitchOffset, m_tiltRollOffset);
  }

  CGPS* gps = dynamic_cast<CGPS*>(m_positionSensor);
  const bool untouched = (sensorInput == kOrvanSquared && m_secondReceiver) ||
                         ((sensorInput == kOrvanSquared || sensorInput == kKomatsu || sensorInput == kMastlessBlade) && gps);
  if (!untouched) {
    if (In2DMode()) {
      if (!KeepsOwnCrossSlope(sensorInput)) {
        // The placeholder the implement then holds marks the blade as one without a
        // cross-slope sensor.
        m_blade->SetCrossSlopeSensor(nullptr);
      }
      m_blade->SetMainSlopeSensor(nullptr);
    } else if (gps && gps->DualAntenna()) {
      CSlopeSensor* crossSensor = gps->GetSlopeSensor(SLOPE_AXIS_CROSS, kBladeCross, SLOPE_MOUNT_ANY);
      if (crossSensor)
        m_blade->SetCrossSlopeSensor(crossSensor);
      else if (!KeepsOwnCrossSlope(sensorInput))
        m_blade->SetCrossSlopeSensor(nullptr);
      CSlopeSensor* mainSensor = gps->GetSlopeSensor(SLOPE_AXIS_MAIN, kBladeCross, SLOPE_MOUNT_ANY);
      if (mainSensor)
        m_blade->SetMainSlopeSensor(mainSensor);
      else if (!KeepsOwnMainSlope(sensorInput))
        m_blade->SetMainSlopeSensor(nullptr);
    }
  }

  if (RealSensorReplaced(cross, m_blade->CrossSlopeSensor()) || RealSensorReplaced(main, m_blade->MainSlopeSensor())) {
    NotifyAll(MM_SENSORS_CHANGED, 0, 0);
    m_blade->CrossSlopeSensor()->SetLockedSlope(cross.locked, cross.value);
    m_blade->MainSlopeSensor()->SetLockedSlope(main.locked, main.value);
  }
  m_blade->CrossSlopeSensor()->UpdateDisplayAuto(m_controlInterfaceName != kNone);
}

// ---- Capabilities and hooks ----

bool CBullDozer::SensorLeftAndRightMountOK(const CString& sensor) { return sensor == CGPS::StaticIdentifier(); }
bool CBullDozer::SensorBodyMastlessMountOK(const CString& sensor) { return sensor == CGPS::StaticIdentifier(); }
bool CBullDozer::SensorBodyFrontAndRearMountOK(const CString& sensor) { return sensor == CGPS::StaticIdentifier(); }

bool CBullDozer::OpenComms() { return CMachine::OpenComms(); }
bool CBullDozer::CloseComms() { return CMachine::CloseComms(); }

bool CBullDozer::KeyPressed(unsigned char key)
{
  if (CMachine::KeyPressed(key))
    return true;
  // 'T' is the dozer's, though it switches nothing yet.
  return key == kTakenKey;
}

bool CBullDozer::GetSensorAdjustDialog(CSensorButton*, CSensorAdjustDlg**, CWnd*, unsigned) { return false; }
void CBullDozer::EndSensorAdjust(CSensorButton* button, CSensorAdjustDlg* dialog)
{
  CMachine::EndSensorAdjust(button, dialog);
}
void CBullDozer::GetDiagnosticPages(std::vector<VU21TabDialog*>&, VU21GenericDlg*) {}
void CBullDozer::EndDiagnostics() { CMachine::EndDiagnostics(); }
UINT CBullDozer::GetSurveyMenuFlags() { return CMachine::GetSurveyMenuFlags() | kSurveyMenuFlag; }
void CBullDozer::CalcHeading(double minimumMove) { CMachine::CalcHeading(minimumMove); }
void CBullDozer::EventOccurred(HANDLE) {}

void CBullDozer::SetDefaultAsBuiltUpdateParameters(AsBuiltUpdateParameters& parameters)
{
  parameters.AddConfiguration(AsBuiltUpdateParameters::Configuration());
  AsBuiltUpdateParameters::Configuration cut(L"Earthworks (cut)");
  cut.elevation = AsBuiltUpdateParameters::ElevationLower;
  parameters.AddConfiguration(cut);
  AsBuiltUpdateParameters::Configuration fill(L"Earthworks (fill)");
  fill.elevation = AsBuiltUpdateParameters::ElevationHigher;
  parameters.AddConfiguration(fill);
}

void CBullDozer::PopulateSensorButtonList()
{
  CMachine::PopulateSensorButtonList();
  if (!m_sensorButtonList)
    return;
  for (unsigned id : {kComboSlopeElevation2D, kComboElevation3DElevation2D, kComboElevation2DElevation3D,
                      kComboCrossSlopeElevation3D})
    m_sensorButtonList->RemoveButtonCombination(id);
  if (m_positionInput == kDostrelSLR4)
    for (unsigned id : {kComboElevationElevation2D, kComboElevationSlope2D})
      m_sensorButtonList->RemoveButtonCombination(id);
  m_defaultCombination = kComboElevationCrossSlope3D;
  m_sensorButtonList->SetDefaultCombination(kComboElevationCrossSlope3D);
}

void CBullDozer::ComboIDChange(unsigned combination)
{
  CMachine::ComboIDChange(combination);
  SetupSlopeSensor(m_sensorInput);
}

CGeo7PTrans& CBullDozer::AttitudeReferenceFrame()
{
  if (ReceiverOnBody())
    return m_bodyTrans;
  return CMachine::AttitudeReferenceFrame();
}

bool CBullDozer::CalcRazorivControlData(CGPS&) { return false; }
