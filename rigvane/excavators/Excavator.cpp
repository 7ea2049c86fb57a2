// The excavator machine model: identity, construction and destruction, the parameter records and
// their XML, the attachment list and the switch of the current attachment, the capability answers
// and the sensor buttons with the 2D/3D modes.
#include "rigvane/excavators/Excavator.h"
#include "rigvane/excavators/KomatsuExcavator.h"

#include "dovrel/comms/AsciiIO.h"
#include "dovrel/compass/TnrCompass.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "rigvane/machine/HubInclinometer.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSElevationAdjustDlg.h"
#include "dovrel/implement/ExcavatorAttachment.h"
#include "dovrel/implement/ExcavatorBucket.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/sensor/PositionSensorFactory.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/HobriskSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/Afx.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "pemvis/SensorButton.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/GeoTIN.h"

#include <memory>

namespace {

// The path calculator's expectations of an excavator's main sensor.
constexpr double kExcavatorMaxHorizontalVelocity = 5.0; // m/s
constexpr double kExcavatorMaxVerticalVelocity = 3.0;   // m/s
constexpr DWORD kExcavatorUpdateRateMs = 100;
constexpr int kExcavatorRegressionCount = 5;
constexpr double kExcavatorMinPosTolerance = 0.1; // m
// Site-client logging thresholds.
constexpr double kExcavatorVeskLogDistance = 0.5; // m
constexpr DWORD kExcavatorVeskLogInterval = 10000; // ms
// The hub's address on the machine's private network and its two ports.
constexpr const wchar_t* kVendrakDefaultAddress = L"192.168.137.10";
constexpr int kVendrakTcpPort = 3000;
constexpr int kVendrakUdpPort = 3001;
// The laser receiver the hub serves.
constexpr std::uint8_t kHobriskAddress = 255;
// The project's current surface of the slope designs (the design kind the 2D modes clear).
constexpr int kSlopeSurfaceKind = 5;
constexpr std::uint16_t kNoIndex = 0xFFFF;

bool HubInput(const CString& input) { return input == L"Vendrak" || input == L"Dostrel-SLR4"; }

// The hub node id of a link, 0 when there is none.
unsigned long NodeIdOf(vendrak::CAttitudeSensor* sensor)
{
  auto* inclinometer = dynamic_cast<vendrak::CInclinometerSensor*>(sensor);
  return inclinometer ? inclinometer->GetNodeID() : 0;
}

// Clears the project's current slope design (alignment and slope surface).
void ClearCurrentSlopeDesign()
{
  CSiteParameters* site = CSiteParameters::Instance();
  if (!site || !site->m_pProject)
    return;
  site->m_pProject->SetCurrentAlignmentIndex(kNoIndex);
  site->m_pProject->SetCurrentSurfaceIndex(kNoIndex, kSlopeSurfaceKind);
}

} // namespace

// ---- Family chooser ----

bool CExcavator::NamesMachineInterface(CXMLMachineFile& file)
{
  XMLMachine header;
  XMLExcavator excavator;
  const bool headed = file.ExtractMachineParameters(header);
  const bool recorded = file.ExtractRecord(excavator);
  return (headed && (header.CurrentControlType == L"Komatsu" || header.CurrentSensorInput == L"Komatsu")) ||
         (recorded && excavator.KomatsuInterface);
}

CMachine* CExcavator::CreateExcavatorFamily(const CString& name, CXMLMachineFile* file, bool bare)
{
  if (bare)
    return new CExcavator();
  if (file && NamesMachineInterface(*file))
    return new CKomatsuExcavator(name, *file);
  if (file)
    return new CExcavator(name, *file);
  CXMLMachineFile temporary;
  temporary.NewDocument();
  return new CExcavator(name, temporary);
}

// ---- Construction and destruction ----

void CExcavator::SetRecordDefaults()
{
  m_hobrisk.Use2DMode = false;
  m_hobrisk.Use3DMode = true;
  m_hobrisk.LaserMountedLeftSide = true;
  m_hobrisk.LaserSensorRotationOffset = 0.0;
  m_hobrisk.LaserOffsetAlongPivotLine = 1.0;
  m_hobrisk.LaserOffsetLeftOfPivotLine = 0.0;
  m_hobrisk.LaserOffsetAbovePivotLine = 0.15;
  m_hobrisk.LaserConnectionType.Empty();
  m_hobrisk.LastElevation = 0.0;
  m_vendrak.IpAddr = kVendrakDefaultAddress;
  m_vendrak.TcpPort = kVendrakTcpPort;
  m_vendrak.UdpPort = kVendrakUdpPort;
  for (CGeoPoint& point : m_points)
    point.SetGrid(0.0, 0.0, 0.0);
}

CExcavator::CExcavator() { SetRecordDefaults(); }

CExcavator::CExcavator(const CString& name, CXMLMachineFile& file) : CMachine(name, file)
{
  SetRecordDefaults();
  m_transformedTIN = new CGeoTIN();

  // The file's parameter record serves only the antenna offsets here; the members keep their
  // defaults until UpdateParametersFromXML.
  XMLExcavator read;
  file.ExtractRecord(read, 0);

  while (m_componentFrames.size() < 3)
    m_componentFrames.emplace_back();
  m_mainAntennaOffset = {read.MainOffsetRight, read.MainOffsetAhead, read.MainOffsetAbove};
  m_auxAntennaOffset = {read.AuxOffsetRight, read.AuxOffsetAhead, read.AuxOffsetAbove};

  CreatePosition(file, SMP_CAB);

  m_path.SetMaxExpectedVelocities(kExcavatorMaxHorizontalVelocity, kExcavatorMaxVerticalVelocity);
  m_path.SetExpectedUpdateRate(kExcavatorUpdateRateMs);
  m_path.SetMaxRegressionCount(kExcavatorRegressionCount);
  m_path.SetMinPosTolerance(kExcavatorMinPosTolerance);

  m_track = new C2Track(file);
  m_propulsion = m_track;
  m_track->SetAllowAlignmentSteering(false);

  m_attachment = ExcavatorAttachmentFactory::CreateAttachment(XMLExcavatorAttachment());
  if (m_attachment)
    m_implement = m_attachment;

  m_veskLogDistance = kExcavatorVeskLogDistance;
  m_veskLogInterval = kExcavatorVeskLogInterval;
  m_dogboneSumOfSquares = GEO_UNSET;
  m_dogboneDifferenceOfSquares = GEO_UNSET;

  CalcRawValues();
  m_bucketAddEditMenuID = 0;
}

CExcavator::~CExcavator()
{
  // The playback, the workers and the event thread reach the sensors, the track and the
  // attachment: they stop before those go.
  EndSimulatorPlayback();
  StopAvoidanceThread();
  StopDesignTransitionThread();
  ShutDownEventThread(true);

  if (m_compass) {
    if (m_headingSensor == m_compass)
      m_headingSensor = nullptr;
    m_compass = nullptr;
  }
  DeleteCabDialogs();

  m_implement = m_noImplement;
  delete m_attachment;
  m_attachment = nullptr;
  m_propulsion = m_noPropulsion;
  delete m_track;
  m_track = nullptr;

  delete m_subSurfaceTIN;
  m_subSurfaceTIN = nullptr;
  delete m_transformedTIN;
  m_transformedTIN = nullptr;
  DeleteVendrakSensors();

  // The position sensors the excavator made (its primary sensor and any simulator in its place).
  std::vector<CPositionSensor*> sensors = m_positionSensors;
  m_positionSensors.clear();
  m_primarySensor = m_noPositionSensor;
  m_secondarySensor = m_noPositionSensor;
  for (CPositionSensor* sensor : sensors)
    if (sensor != static_cast<CPositionSensor*>(m_noPositionSensor))
      delete sensor;
}

CPositionSensor* CExcavator::CreatePosition(CXMLMachineFile& file, SensorMountPoint mountPoint)
{
  return CMachine::CreatePosition(file, mountPoint);
}

// ---- Attachments ----

void CExcavator::InstallAttachment(const XMLExcavatorAttachment& record)
{
  CExcavatorAttachment* made = ExcavatorAttachmentFactory::CreateAttachment(record);
  if (!made)
    return; // no attachment class registered: the previous one stays
  m_implement = made;
  delete m_attachment;
  m_attachment = made;
}

XMLExcavatorAttachment CExcavator::CurrentAttachmentRecord()
{
  XMLExcavatorAttachment record;
  if (!GetExcavatorAttachment(m_excavator.CurrentBucket, record))
    record = XMLExcavatorAttachment();
  return record;
}

bool CExcavator::SetExcavatorAttachment(const CString& name, XMLExcavatorAttachment& record)
{
  // The event passes read the list (the current record): it changes between two of them.
  CSingleLock wakeUp(&m_eventProcessingLock, TRUE);
  CSingleLock pass(&m_machineLock, TRUE);
  for (XMLExcavatorAttachment& stored : m_excavator.Attachments) {
    if (stored.Name != name)
      continue;
    stored = record;
    if (name == m_excavator.CurrentBucket)
      UpdateDimensions();
    return true;
  }
  return false;
}

bool CExcavator::GetExcavatorAttachment(const CString& name, XMLExcavatorAttachment& record)
{
  for (const XMLExcavatorAttachment& stored : m_excavator.Attachments) {
    if (stored.Name == name) {
      record = stored;
      return true;
    }
  }
  return false;
}

void CExcavator::SetCurrentExcavatorAttachment(const CString& name)
{
  // Between two event passes, and under the lock a pass computes under, so that no pass meets
  // the attachment while it is replaced.
  CSingleLock wakeUp(&m_eventProcessingLock, TRUE);
  CSingleLock pass(&m_machineLock, TRUE);
  for (const XMLExcavatorAttachment& record : m_excavator.Attachments) {
    if (record.Name != name)
      continue;
    m_excavator.CurrentBucket = name;
    InstallAttachment(record);
  }
  if (m_attachment)
    m_attachment->SetPrimaryPOI(m_excavator.BucketPOI);
  UpdateDimensions();
  // A posed machine poses the new attachment and its arm points at once (the dimensions step
  // starts them afresh), so that nothing reads them, the avoidance shapes among them, in that
  // state until the next pass.
  if (m_poisValid)
    UpdatePOIs();
}

void CExcavator::AddAttachment(XMLExcavatorAttachment record)
{
  CSingleLock wakeUp(&m_eventProcessingLock, TRUE);
  CSingleLock pass(&m_machineLock, TRUE);
  m_excavator.Attachments.push_back(std::move(record));
}

void CExcavator::DeleteAttachment(const CString& name)
{
  CSingleLock wakeUp(&m_eventProcessingLock, TRUE);
  CSingleLock pass(&m_machineLock, TRUE);
  auto& list = m_excavator.Attachments;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->Name == name) {
      list.erase(it);
      return;
    }
  }
}

void CExcavator::GetTiltSensorIDs(unsigned long& body, unsigned long& boom, unsigned long& stick, unsigned long& bucket,
                                  unsigned long& secondaryBoom, unsigned long& tilt, bool& flag)
{
  body = NodeIdOf(m_bodyInclinometer);
  boom = NodeIdOf(m_boomInclinometer);
  stick = NodeIdOf(m_stickInclinometer);
  bucket = NodeIdOf(m_bucketInclinometer);
  secondaryBoom = NodeIdOf(m_secondaryBoomInclinometer);
  tilt = static_cast<unsigned long>(CurrentAttachmentRecord().TiltSensor.NodeID);
  flag = false;
}

void CExcavator::DeleteVendrakSensors()
{
  m_bodyInclinometer = nullptr;
  m_boomInclinometer = nullptr;
  m_secondaryBoomInclinometer = nullptr;
  m_stickInclinometer = nullptr;
  m_bucketInclinometer = nullptr;
  m_tiltInclinometer = nullptr;
  m_hobriskSensor = nullptr;
}

void CExcavator::SetDO1Parameters(CAPSInclinometer*, XMLInclinometer&) {}
void CExcavator::SetDI2Parameters(IGravitySensor*, XMLInclinometer&) {}
void CExcavator::UpdateSlewSensor() {}
void CExcavator::DoAxiomaticTest() {}
void CExcavator::DoDI2Test() {}
void CExcavator::ReadHobriskData() {}
void CExcavator::UpdateHobriskButton() {}

// ---- Persistence ----

void CExcavator::ReadArmRecords(CXMLMachineFile& file)
{
  // One missing from the file leaves the copy as it was.
  XMLExcavator excavator;
  if (file.ExtractRecord(excavator, 0)) {
    CSingleLock pass(&m_machineLock, TRUE);
    m_excavator = excavator;
  }
  XMLHobrisk hobrisk = m_hobrisk;
  if (file.ExtractRecord(hobrisk, 0))
    m_hobrisk = hobrisk;
}

void CExcavator::ReadHubRecords(CXMLMachineFile& file)
{
  XMLVendrak vendrakRecord = m_vendrak;
  if (file.ExtractRecord(vendrakRecord, 0))
    m_vendrak = vendrakRecord;
  XMLImuCompass imu = m_imuCompass;
  if (file.ExtractRecord(imu, 0))
    m_imuCompass = imu;
}

void CExcavator::InstallCurrentAttachment()
{
  CSingleLock pass(&m_machineLock, TRUE);
  for (const XMLExcavatorAttachment& record : m_excavator.Attachments)
    if (record.Name == m_excavator.CurrentBucket)
      InstallAttachment(record);
  if (m_attachment)
    m_attachment->SetPrimaryPOI(m_excavator.BucketPOI);
}

void CExcavator::UpdateAntennaAndTrackGeometry()
{
  geo_vector dual{m_auxAntennaOffset.x - m_mainAntennaOffset.x, m_auxAntennaOffset.y - m_mainAntennaOffset.y,
                  m_auxAntennaOffset.z - m_mainAntennaOffset.z};
  m_primarySensor->SetDualAntennaVector(dual);
  if (m_track) {
    // The tracks' reference points half the body width either side, half the body length back.
    const double length = BodyLength();
    const double width = BodyWidth();
    CGeoPoint left(-length / 2, -width / 2, 0.0);
    CGeoPoint right(-length / 2, width / 2, 0.0);
    m_track->CreateDrawingPolys(left, right, length);
  }
}

void CExcavator::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // Between two event passes (no pass sees a machine half read), and the whole reload under the
  // parameters lock. The event-processing lock comes first: the switches and saves that reload
  // the machine already hold it.
  CSingleLock wakeUp(&m_eventProcessingLock, TRUE);
  CSingleLock parameters(&m_parametersLock, TRUE);

  // 1, 2. The records (one missing from the file leaves the copy as it was).
  XMLMachine header;
  if (file.ExtractHeader(header, true))
    m_header = header;
  {
    XMLTotalStation station = m_totalStation;
    station.Name = m_primarySensor->Name();
    station.Type = m_primarySensor->GetSensorType();
    if (file.ExtractRecord(station, 0))
      m_totalStation = station;
    XMLGPS gps = m_gps;
    gps.Name = m_primarySensor->Name();
    if (file.ExtractRecord(gps, 0))
      m_gps = gps;
  }
  ReadArmRecords(file);
  ReadHubRecords(file);

  // 3, 4. The current attachment (the last record of that name wins) and its primary point.
  InstallCurrentAttachment();

  // 5. The machine base.
  CMachine::UpdateParametersFromXML(file);

  // 6. The hub follows the machine's 2D mode.
  if (!IsVirtualMachine() && (m_positionInput == L"Vendrak" || m_sensorInput == L"Vendrak"))
    vendrak::CSensorFactory::Instance().Enable2DMode(In2DMode(), true);

  // 7, 8, 9. Dimensions, dual-antenna vector, track geometry.
  UpdateDimensions();
  UpdateAntennaAndTrackGeometry();

  // 10. Hub sensors, laser receiver and compass.
  if (!IsVirtualMachine()) {
    DeleteVendrakSensors();
    if (m_sensorInput == L"Vendrak") {
      m_bodyInclinometer = HubInclinometer(m_excavator.BodySensor);
      m_boomInclinometer = HubInclinometer(m_excavator.BoomSensor);
      m_secondaryBoomInclinometer = HubInclinometer(m_excavator.SecondaryBoomSensor);
      m_stickInclinometer = HubInclinometer(m_excavator.StickSensor);
      m_bucketInclinometer = HubInclinometer(m_excavator.BucketSensor);
      if (m_attachment && m_attachment->IsTiltingAttachment())
        m_tiltInclinometer = HubInclinometer(m_attachment->TiltSensorConfig());
      if (m_bodyInclinometer)
        m_bodyInclinometer->SetDataEventHandle(m_positionEvent);
    }
    if (HubInput(m_sensorInput)) {
      m_hobriskSensor = vendrak::CSensorFactory::Instance().GetHobriskSensor(kHobriskAddress, true);
      if (m_hobriskSensor)
        m_hobriskSensor->SetDataEventHandle(m_positionEvent);
    }

    XMLTnrCompass compassRecord;
    if (file.ExtractRecord(compassRecord, 0)) {
      m_compass = CPositionSensorFactory::Instance()->GetTnrCompass(&file);
      if (m_compass) {
        m_compass->SetChangeEvent(m_positionEvent);
        m_compass->SetInUse(compassRecord.InUse);
        m_compass->SetEnabled(compassRecord.Enabled);
      }
    }
    if (m_compass && compassRecord.InUse) {
      m_headingSensor = m_compass;
    } else {
      m_headingSensor = nullptr;
      CSiteParameters* site = CSiteParameters::Instance();
      CGeoRoad* road = site && site->m_pProject ? site->m_pProject->CurrentAlignment() : nullptr;
      if (In2DMode() && road && road->IsDualSlope()) {
        InhibitControlLoop(true);
        SetElevationSurface(nullptr, false);
        SetSteeringSurface(nullptr, false);
        ClearCurrentSlopeDesign();
        m_projectChangedRequest.store(true);
        InhibitControlLoop(false);
      }
    }
  }

  // 11. The heading override.
  if (m_track) {
    m_track->SetHeadingOverride(HEADING_OVERRIDE_NONE, 0.0);
    if (In2DMode() && !HasCompass()) {
      m_track->SetHeadingOverride(HEADING_OVERRIDE_FIXED_AZIMUTH, 0.0);
      CSingleLock hold(&m_positionLock, TRUE);
      m_heading = 0.0;
    }
  }
}

void CExcavator::BuildXML(CXMLMachineFile& file)
{
  CSingleLock wakeUp(&m_eventProcessingLock, TRUE);
  CSingleLock parameters(&m_parametersLock, TRUE);
  CMachine::BuildXML(file);

  if (m_attachment) {
    std::vector<CString> names;
    m_excavator.BucketPOI = m_attachment->GetPOINames(names);
    for (XMLExcavatorAttachment& record : m_excavator.Attachments) {
      if (record.Name != m_excavator.CurrentBucket)
        continue;
      record.ElevControlAxis = m_attachment->IsElevationControlNormalToSurface() ? 1 : 0;
      record.ElevControlBestFit = m_attachment->IsBestFitElevationControl();
    }
  }

  if (!file.ModifyRecord(m_excavator, true, 0)) {
    while (file.RemoveRecord(m_excavator, 0)) {
    }
    file.CreateRecord(m_excavator);
  }
  if (!file.ModifyRecord(m_hobrisk, true, 0)) {
    while (file.RemoveRecord(m_hobrisk, 0)) {
    }
    file.CreateRecord(m_hobrisk);
  }
  if (m_compass)
    m_compass->BuildXML(file);
  if (!file.ModifyRecord(m_imuCompass, 0))
    file.CreateRecord(m_imuCompass);
  if (!file.ModifyRecord(m_vendrak, true, 0)) {
    while (file.RemoveRecord(m_vendrak, 0)) {
    }
    file.CreateRecord(m_vendrak);
  }
}

// ---- Capability answers ----

bool CExcavator::RequiredFirmware(CString&, int&, int&) { return false; }

bool CExcavator::SensorMachineBodyOK(const CString& sensor)
{
  return sensor.Find(CGPS::StaticIdentifier()) >= 0 || sensor.Find(CTotalStation::StaticIdentifier()) >= 0;
}

bool CExcavator::SensorBodyLeftAndRightMountOK(const CString&) { return false; }

bool CExcavator::SensorLeftOK(const CString&) { return false; }

// ---- Setup, diagnostics, sensor adjustment ----

// GetSetupPages and GetOptionsPage: ExcavatorSetupPages.cpp.

bool CExcavator::GetSensorAdjustDialog(CSensorButton* button, CSensorAdjustDlg** out, CWnd* parent, unsigned dialogId)
{
  return CMachine::GetSensorAdjustDialog(button, out, parent, dialogId);
}

void CExcavator::EndSensorAdjust(CSensorButton* button, CSensorAdjustDlg* dialog)
{
  if (SimulatorActive() && dialog && button && dialog->Changed() && button->Identifier() == CGPS::StaticIdentifier()) {
    auto* adjust = dynamic_cast<CGPSElevationAdjustDlg*>(dialog);
    if (adjust && adjust->Matched())
      m_primarySensor->SetElevationOffset(-(m_excavator.MainOffsetAbove + m_excavator.BoomPivotHeightAboveTracks));
  }
  CMachine::EndSensorAdjust(button, dialog);
}

void CExcavator::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent)
{
  CMachine::GetDiagnosticPages(pages, parent);
}

void CExcavator::EndDiagnostics() { CMachine::EndDiagnostics(); }

void CExcavator::GetSensorConnectionDlgs(CString title, std::vector<CConnectingToSensorDlg*>& dialogs, CWnd* parent)
{
  if (In2DMode()) {
    dialogs.clear();
    return;
  }
  CMachine::GetSensorConnectionDlgs(title, dialogs, parent);
}

void CExcavator::SensorConnectFinished() {}

// ---- Sensor buttons and modes ----

void CExcavator::PopulateSensorButtonList()
{
  if (!m_sensorButtonList)
    return;
  if (m_hobrisk.Use3DMode) {
    std::vector<SensorButtonID> buttons(1);
    buttons[0].identifier = m_primarySensor->Name();
    buttons[0].mountPoint = m_currentMountPoint;
    buttons[0].is3D = true; // the combination guides against the design
    m_sensorButtonList->AddButtonCombination(kCombination3D, buttons);
  }
  if (m_hobrisk.Use2DMode) {
    std::vector<SensorButtonID> buttons(1);
    buttons[0].identifier.Empty();
    buttons[0].mountPoint = SMP_LEFT;
    m_sensorButtonList->AddButtonCombination(kCombination2D, buttons);
  }
  if (m_hobrisk.Use2DMode)
    m_defaultCombination = kCombination2D;
  if (m_hobrisk.Use3DMode)
    m_defaultCombination = kCombination3D;
  if (m_currentCombination == 0)
    m_currentCombination = m_defaultCombination;
}

CSensorButton* CExcavator::FindSensorButton(const SensorButtonID& id)
{
  if (!m_sensorButtonList || id.identifier != m_primarySensor->Name())
    return nullptr;
  CSensorButton* button = m_primarySensor->GetButton(m_sensorButtonList->Parent(), id.controlId);
  if (button) {
    button->SetIdentifier(id.identifier);
    button->SetMountPoint(id.mountPoint);
  }
  return button;
}

void CExcavator::ComboIDChange(unsigned combination)
{
  CSingleLock wakeUp(&m_eventProcessingLock, TRUE);

  // 1. The base switch; the compass runs only in 2D.
  const bool was2D = In2DMode();
  CMachine::ComboIDChange(combination);
  const bool now2D = In2DMode();
  if (m_compass)
    m_compass->Inhibit(!now2D);

  // 2. Entering 2D: the position sensors run virtual at the last elevation.
  if (now2D && !was2D) {
    m_primarySensor->GoVirtual();
    if (CGPS* aux = m_primarySensor->GetAuxiliaryGPS())
      aux->GoVirtual();
    CGeoPoint start(0.0, 0.0, m_hobrisk.LastElevation);
    m_primarySensor->ChangeSimulatorPos(start);
    ClearCurrentSlopeDesign();
    m_projectChangedRequest.store(true);
    if (HubInput(m_sensorInput))
      vendrak::CSensorFactory::Instance().Enable2DMode(true, false);
  }

  // 3. The boom pivot and the heading of the mode.
  if ((now2D || now2D == was2D) && !m_externalAngleSource) {
    if (now2D) {
      {
        CSingleLock hold(&m_positionLock, TRUE);
        m_heading = 0.0;
      }
      if (m_compass) {
        m_headingSensor = m_compass;
        if (m_track)
          m_track->SetHeadingOverride(HEADING_OVERRIDE_NONE, 0.0);
      } else {
        m_headingSensor = nullptr;
        if (m_track)
          m_track->SetHeadingOverride(HEADING_OVERRIDE_FIXED_AZIMUTH, 0.0);
      }
    } else {
      m_headingSensor = nullptr;
    }
    UpdateDimensions();
  }

  // 4. Leaving 2D: the sensors are real again; their last elevation is kept in the file.
  if (was2D && !now2D) {
    if (HubInput(m_sensorInput))
      vendrak::CSensorFactory::Instance().Enable2DMode(false, false);
    m_primarySensor->LeaveVirtual();
    if (CGPS* aux = m_primarySensor->GetAuxiliaryGPS())
      aux->LeaveVirtual();
    CGeoPoint position;
    if (m_primarySensor->GetPosition(position) && position.Ok3DGrid()) {
      m_hobrisk.LastElevation = position.Elevation();
      SaveXML(true);
    }
    ClearCurrentSlopeDesign();
    m_projectChangedRequest.store(true);
    NotifyAll(MM_EXCAVATOR_MODE, 0, 0);
  }
}

// ---- Event thread, project, light bars ----

void CExcavator::EventTimeout()
{
  CMachine::EventTimeout();
  if (SimulatorActive() && !ControlLoopInhibited())
    UpdateHobriskButton();
}

void CExcavator::PostloadProject()
{
  CMachine::PostloadProject();
  if (m_asciiIO)
    m_asciiIO->OpenComms();
}

void CExcavator::UpdateLightBars(bool) {}
