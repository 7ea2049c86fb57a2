// CSnowGroomer: construction, persistence, the components and the simulator start.
#include "rigvane/smallmachines/SnowGroomer.h"

#include "dovrel/comms/AsciiIO.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSElevationAdjustDlg.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/implements/SnowPlough.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/GPS.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "pemvis/GPSButtonFamily.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/views/SensorButtonList.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace snowgroomer_model {

constexpr const wchar_t* kVendrak = L"Vendrak";
// The control box's position input: the machine then has no controller of its own.
constexpr const wchar_t* kControlBoxInput = L"DOSTREL-SLR4";
constexpr const wchar_t* kTiltSensor = L"TiltSensor";
constexpr const wchar_t* kToFront = L"ToFront";
constexpr const wchar_t* kLeftAndRightType = L"Implement Left and Right";

// Motion limits of the body receiver and of the path calculator.
constexpr double kMaxHorizontalSpeed = 15.0; // m/s
constexpr double kMaxVerticalSpeed = 3.0;    // m/s
constexpr DWORD kExpectedUpdateMs = 100;
constexpr int kMotionRegression = 20;
constexpr double kMotionTolerance = 0.015;
constexpr int kPathRegressionCount = 6;
constexpr double kPathMinTolerance = 0.6;

constexpr COLORREF kBodyColor = 200;           // RGB 200, 0, 0
constexpr COLORREF kPropulsionColor = 5263440; // RGB 80, 80, 80

// The body's length and height as parts of its width, and the body plough's height as a part of
// the body height.
constexpr double kBodyLengthOfWidth = 0.6;
constexpr double kBodyHeightOfWidth = 0.5;
constexpr double kPloughHeightOfBody = 0.4;

// The blade's pitch against the body without a blade sensor when the pivot height gives none.
constexpr double kDefaultRestPitch = -std::numbers::pi / 4.0;

} // namespace snowgroomer_model

using namespace snowgroomer_model;

// ---- Construction ----

CSnowGroomer::CSnowGroomer(const CString& name, CXMLMachineFile& file, const CSensorClock* outputClock)
    : CMachine(name, file), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  try {
    // The data output on the given clock takes the place of the machine's (closed, not yet in
    // use by any thread), in the controller list too.
    if (outputClock && m_asciiIO) {
      auto* output = new CAsciiIO(file, outputClock);
      // The list gets the new output before the old one is deleted, so it does not hold a dead
      // pointer. Both casts give std::replace one common type to compare and assign.
      std::replace(m_controlInterfaces.begin(), m_controlInterfaces.end(),
                   static_cast<CControlInterface*>(m_asciiIO), static_cast<CControlInterface*>(output));
      delete m_asciiIO;
      m_asciiIO = output;
    }
    // The control box is the machine's only link: no controller of the machine's own remains
    // (the ASCII output is no controller and stays).
    if (m_positionInput.CompareNoCase(kControlBoxInput) == 0)
      std::erase_if(m_controlInterfaces, [this](CControlInterface* c) {
        // This runs after the swap above, so the output kept is the one now in use.
        return c != static_cast<CControlInterface*>(m_asciiIO);
      });

    XMLMachine header;
    header.Name = m_name;
    // When the header cannot be read, the sensor type, mount point and control name stay as
    // CMachine left them.
    if (file.ExtractHeader(header, true)) {
      m_controlSystemName = header.CurrentSensorType;
      m_currentMountPoint = SensorMountPointFromIdentifier(header.CurrentMountPoint);
      m_controlInterfaceName = header.CurrentControlType;
    }

    // The receiver is named after its mount point, so the header has to be read before the
    // receiver is made.
    const CString sensorName = IdentifierFromSensorMountPoint(m_currentMountPoint);
    if (m_positionInput == kVendrak) {
      m_gnss = new vendrak::CGPS(sensorName, file, m_positionEvent, 0);
    } else {
      // The button factory captures this machine, so the receiver must not outlive it;
      // ReleaseParts deletes it while the machine still exists.
      m_gnss = new CGPS(
          sensorName, file, m_positionEvent,
          [this](CRedUruvoformation* t, CWnd* parent, UINT id) { return MakeGPSButton(t, parent, id); },
          [](CGPS* gps, CGPS* aux, CImplement* implement, CWnd* parent, UINT id) -> CSensorAdjustDlg* {
            return new CNoGPSElevationAdjustDlg(gps, aux, implement, parent, id);
          });
    }
    // The list and the primary pointer refer to the same receiver as m_gnss. ReleaseParts deletes
    // it through m_gnss alone and resets the other two.
    m_positionSensors.push_back(m_gnss);
    m_primarySensor = m_gnss;
    m_gnss->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kExpectedUpdateMs, kMotionRegression,
                                kMotionTolerance);

    m_tracks = new C2Track(file);
    m_propulsion = m_tracks;

    m_blade = new CSnowPlough(kBladeName, file);
    m_blade->SetCanDoBladeControl(false);
    m_blade->SetSurfaceIntersectionMode(geosurf_AlongAxis);
    // Another name for the blade and not a second owner, as m_propulsion is for the tracks.
    m_implement = m_blade;
    m_body = new CSnowPlough(kBodyName, file);
    m_body->SetCanDoBladeControl(false);
    m_body->SetSurfaceIntersectionMode(geosurf_AlongAxis);
    PrepareDataOutput();

    m_path.SetMaxExpectedVelocities(kMaxHorizontalSpeed, kMaxVerticalSpeed);
    m_path.SetExpectedUpdateRate(kExpectedUpdateMs);
    m_path.SetMaxRegressionCount(kPathRegressionCount);
    m_path.SetMinPosTolerance(kPathMinTolerance);

    m_bodyCenter = CGeoPoint(0.0, 0.0, 0.0);
    m_bodyColor = kBodyColor;
    m_propulsionColor = kPropulsionColor;
  } catch (...) {
    // No destructor runs for a constructor that failed: what it made goes here.
    ReleaseParts();
    throw;
  }
}

// Makes no receiver, tracks or ploughs; UpdateParametersFromXML and other methods test for missing
// ones.
CSnowGroomer::CSnowGroomer() : m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  m_bodyColor = kBodyColor;
  m_propulsionColor = kPropulsionColor;
}

CSnowGroomer::~CSnowGroomer()
{
  // The event thread and the workers call this class's overrides: they stop before its members
  // go, and one pass through the machine lock lets a pass that still holds it end.
  EndSimulatorPlayback();
  StopAvoidanceThread();
  StopDesignTransitionThread();
  ShutDownEventThread(false);
  {
    CSingleLock pass(&m_machineLock, TRUE);
  }
  delete m_focusKeypad;
  m_focusKeypad = nullptr;
  ReleaseParts();
}

void CSnowGroomer::ReleaseParts()
{
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_propulsion = m_noPropulsion;
  m_implement = m_noImplement;
  delete m_tracks;
  m_tracks = nullptr;
  delete m_blade;
  m_blade = nullptr;
  delete m_body;
  m_body = nullptr;
  delete m_gnss;
  m_gnss = nullptr;
}

CGPSElevationControlButton* CSnowGroomer::MakeGPSButton(CRedUruvoformation* transformation, CWnd* parent, UINT id)
{
  return new CSnowGroomerGPSButton(transformation, parent, id);
}

double CSnowGroomer::NormaliseSensorAngle(double angle)
{
  return CImplement::NormaliseSensorAngle(angle);
}

// ---- Anchor ----

void CSnowGroomer::SetAnchorPoint(const CGeoPoint& point)
{
  // Setting and reading the anchor share this lock, so a reader cannot see a point that is half
  // written.
  CSingleLock hold(&m_positionLock, TRUE);
  m_anchor = point;
}

bool CSnowGroomer::IsAnchored()
{
  CSingleLock hold(&m_positionLock, TRUE);
  // There is no separate flag: a point that fails this test, once passed to SetAnchorPoint, leaves
  // the machine unanchored.
  return m_anchor.Ok2DGrid();
}

CGeoPoint CSnowGroomer::AnchorPoint()
{
  CSingleLock hold(&m_positionLock, TRUE);
  return m_anchor;
}

// ---- Components ----

CImplement* CSnowGroomer::Implement(const CString& name)
{
  if (name == kBladeName)
    return m_blade;
  if (name == kBodyName)
    return m_body;
  // A lookup by name gives null for an unknown name, unlike the overload without a name, which
  // falls back to m_implement.
  return nullptr;
}

CImplement* CSnowGroomer::Implement()
{
  // Follows the choice UpdateParametersFromXML took from the header, so the answer can change when
  // the parameters are loaded again.
  CImplement* primary = m_bladeCenterPrimary ? m_blade : m_body;
  return primary ? primary : m_implement;
}

CImplement* CSnowGroomer::GetImplement(CPositionSensor*)
{
  // The sensor passed in makes no difference: the machine has one receiver, and it belongs with
  // the body.
  return m_body ? static_cast<CImplement*>(m_body) : m_implement;
}

void CSnowGroomer::SetBodyCenterAsPrimary(PointOfInterestType type)
{
  CMachine::SetPrimaryPOI(type, CImplement::kMiddle, kBodyName);
}

void CSnowGroomer::SetBladeCenterAsPrimary(PointOfInterestType type)
{
  CMachine::SetPrimaryPOI(type, CImplement::kMiddle, kBladeName);
}

// ---- Persistence ----

void CSnowGroomer::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // No pass runs while the geometry changes; the views read it under the machine lock.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  // The event-processing lock is taken before the machine lock, here and in StartSimulator. Taking
  // them in the opposite order in one place could leave two threads waiting for each other.
  CSingleLock hold(&m_machineLock, TRUE);

  file.ExtractRecord(m_record, 0);
  CMachine::UpdateParametersFromXML(file);
  if (!IsVirtualMachine() && (m_positionInput == kVendrak || m_sensorInput == kVendrak))
    vendrak::CSensorFactory::Instance().Enable2DMode(false, true);

  file.ExtractDoubleElement(kToFront, m_toFront);
  file.ExtractRecord(m_inclinometer, 0);
  XMLTiltOffset tilt;
  tilt.Name = kTiltSensor;
  if (file.ExtractRecord(tilt, 0)) {
    m_tiltPitch = tilt.Pitch;
    m_tiltRoll = tilt.Roll;
  } else {
    // A file without the record resets both angles, so those of an earlier load do not linger.
    m_tiltPitch = m_tiltRoll = 0.0;
  }

  XMLPositionSensor sensor;
  file.ExtractRecord(sensor, 0);
  // The hub nodes come from m_record, so this has to follow its extraction above.
  SetupSlopeSensor(m_sensorInput, sensor.Type == kLeftAndRightType);

  // Without both ploughs the loading ends here; the record, tilt and slope sensors are already
  // set, the geometry is not.
  if (!m_blade || !m_body)
    return;

  // The boom pivot from the right antenna's place on the blade record.
  XMLImplement implement;
  implement.Name = m_blade->Name();
  if (file.ExtractRecord(implement, 0)) {
    XMLOffset3D antenna;
    for (const XMLOffset3D& point : implement.PointsOfInterest)
      if (point.Name == CSnowPlough::kRightAntenna)
        antenna = point;
    m_boomPivot = CGeoPoint(m_record.BoomPivotAhead - antenna.Ahead, -antenna.Right - m_bodyWidth / 2.0,
                            m_record.BoomPivotHeight - antenna.Above);
  }

  // The body follows the blade's width.
  const double width = m_blade->Width();
  // A blade 5 m wide gives a body 3 m long and 2.5 m high, and a body plough 1 m high.
  m_bodyWidth = width;
  m_bodyLength = kBodyLengthOfWidth * width;
  m_bodyHeight = kBodyHeightOfWidth * width;
  m_body->SetWidth(width);
  m_body->SetLength(kBodyLengthOfWidth * width);
  m_body->SetHeight(kPloughHeightOfBody * m_bodyHeight);

  // What remains of the reach to the front after the boom and its pivot's distance ahead: 6.0 -
  // 2.5 - 0.5 leaves a blade length of 3.0.
  const double length = m_toFront - m_record.BoomLength - m_record.BoomPivotAhead;
  m_blade->SetLength(length);
  m_bladeRestPitch = kDefaultRestPitch;
  // A pivot height above zero and below the length keeps the sine between 0 and 1 and rules out
  // dividing by zero. With height 1.5 and length 3.0 the pitch is -asin(0.5), or -30 degrees;
  // otherwise the default of -45 degrees stays.
  if (m_record.BoomPivotHeight > 0.0 && m_record.BoomPivotHeight < length)
    m_bladeRestPitch = -std::asin(m_record.BoomPivotHeight / length);

  // The blade's points lie at its front edge, with left negative: length 3 and width 4 give (3,
  // -2), (3, 0) and (3, 2).
  const double half = m_blade->Width() / 2.0;
  const double l = m_blade->Length();
  m_blade->UpdatePOI(CGeoPoint(l, -half, 0.0), CGeoPoint(l, 0.0, 0.0), CGeoPoint(l, half, 0.0));
  m_blade->SetPrimaryPOI(CImplement::kMiddle);

  double above = 0.0, ahead = 0.0, right = 0.0;
  m_blade->GetSensorOffset(above, ahead, right);
  // The blade's sensor offset is negated, so the points are measured from the sensor, and the body
  // reaches left from there. With width 4 and an offset of 0.5 to the right, they lie at -4.5,
  // -2.5 and -0.5 across.
  m_body->UpdatePOI(CGeoPoint(-ahead, -right - width, -above), CGeoPoint(-ahead, -right - width / 2.0, -above),
                    CGeoPoint(-ahead, -right, -above));
  m_body->SetPrimaryPOI(CImplement::kMiddle);

  XMLMachine header;
  header.Name = m_name;
  file.ExtractHeader(header, true);
  // Just the body's name selects the body; any other elevation implement in the header means the
  // blade.
  m_bladeCenterPrimary = header.ElevationImplement != kBodyName;
  for (PointOfInterestType type : {static_cast<PointOfInterestType>(0), static_cast<PointOfInterestType>(1)}) {
    if (m_bladeCenterPrimary)
      SetBladeCenterAsPrimary(type);
    else
      SetBodyCenterAsPrimary(type);
  }

  // Parameters can be loaded more than once, so the old light bars go before new ones are set up.
  m_blade->RemoveLightBars();
  SetupLightBars();
  // The outlines and points are refreshed last, once the sizes, the pivot and the primary points
  // have their new values.
  CreateDrawingPolys();
  UpdatePOIs();
}

void CSnowGroomer::BuildXML(CXMLMachineFile& file)
{
  CMachine::BuildXML(file);
  if (m_body) {
    std::vector<CString> names;
    m_poiName[0] = m_body->GetPOINames(names);
    CMachine::BuildXML(file);
  }

  // Without the second antenna the file holds none.
  if (!m_record.OstrevelUsed) {
    XMLGPS gps;
    gps.Name = kBodyName;
    // Just an existing receiver record is changed; a missing one is not created.
    if (file.ExtractRecord(gps, 0)) {
      gps.SecondAntenna.Type.Empty();
      gps.SecondAntenna.Name.Empty();
      file.ModifyRecord(gps, 0);
    }
  }

  file.ModifyRecord(m_record, true, 0);
  file.ModifyRecord(m_inclinometer, true, 0);

  XMLTiltOffset tilt;
  tilt.Name = kTiltSensor;
  tilt.Pitch = m_tiltPitch;
  tilt.Roll = m_tiltRoll;
  // If the record cannot be modified, those that match are removed until none is left, and one new
  // record is written.
  if (!file.ModifyRecord(tilt, 0)) {
    while (file.RemoveRecord(tilt, 0)) {
    }
    file.CreateRecord(tilt);
  }
  file.ModifyDoubleElement(kToFront, m_toFront, true);
}

// ---- Sensors ----

vendrak::CAttitudeSensor* CSnowGroomer::HubAttitudeSensor(DWORD node)
{
  // The lookup takes a one-byte node. Without this test the cast would cut 0x105 down to 5 and
  // pick another node's sensor.
  if (node > 0xFF)
    return nullptr;
  return vendrak::CSensorFactory::Instance().GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(node));
}

void CSnowGroomer::SetupSlopeSensor(const CString& sensorInput, bool)
{
  // Cleared first, so a change to another input does not leave the hub sensors of the old one in
  // use. The hub's factory hands these pointers out, and this class does not delete them.
  m_bodySensor = m_boomSensor = m_bladeSensor = nullptr;
  // The hub's sensors that the boom page chose, by the nodes it stored; a virtual machine mirrors
  // another one and reads no hub.
  if (sensorInput == kVendrak && !IsVirtualMachine()) {
    m_bodySensor = HubAttitudeSensor(m_record.BodySensor.NodeID);
    m_boomSensor = HubAttitudeSensor(m_record.BoomSensor.NodeID);
    m_bladeSensor = HubAttitudeSensor(m_record.BladeSensor.NodeID);
  }
  if (m_implement)
    if (CSlopeSensor* cross = m_implement->CrossSlopeSensor())
      cross->UpdateDisplayAuto(true);
}

// A sensor that was not found or not configured is passed over, so a machine without hub sensors
// counts as online. While simulating, the hub is not asked at all.
bool CSnowGroomer::AllSensorsOnline()
{
  if (SimulatorActive())
    return true;
  for (vendrak::CAttitudeSensor* sensor : {m_bodySensor, m_boomSensor, m_bladeSensor})
    if (sensor && !sensor->IsOnline())
      return false;
  return true;
}

void CSnowGroomer::PopulateSensorButtonList()
{
  if (!m_sensorButtonList || !m_gnss)
    return;
  SensorButtonID receiver;
  receiver.identifier = m_gnss->Name();
  receiver.mountPoint = static_cast<SensorMountPoint>(m_gnss->MountPosition());
  receiver.enabled = true;
  receiver.is3D = true;
  std::vector<SensorButtonID> buttons{receiver};
  m_sensorButtonList->AddButtonCombination(kComboElevation, buttons);
  m_currentCombination = kComboElevation;
  // Zero means no default has been chosen yet; a later call leaves an existing default alone.
  if (m_defaultCombination == 0) {
    m_defaultCombination = kComboElevation;
    m_sensorButtonList->SetDefaultCombination(kComboElevation);
  }
}

void CSnowGroomer::PreloadProject()
{
  CMachine::PreloadProject();
  // The data output stays closed while a project loads; PostloadProject opens it again, so the two
  // calls belong together.
  if (m_asciiIO)
    m_asciiIO->CloseComms();
}

void CSnowGroomer::PostloadProject()
{
  CMachine::PostloadProject();
  if (m_asciiIO)
    m_asciiIO->OpenComms();
}

// ---- Simulator ----

void CSnowGroomer::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  *m_simulatorSeams = seams;
}

// Replaces the receiver with a simulated one of the same name. The seams are read here, so a
// change through SetSimulatorSeams takes effect at the next start.
bool CSnowGroomer::StartSimulator()
{
  // The link is closed before either lock is taken and while the receiver still exists.
  m_primarySensor->CloseComms();
  // The event thread reads the sensors in its passes: the swap happens within none.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CSingleLock hold(&m_machineLock, TRUE);

  CXMLMachineFile document;
  document.NewDocument();
  // The simulator is built from the machine's present settings and not from the saved file. They
  // are written out before the old receiver goes.
  BuildXML(document);

  const CString name = m_gnss ? m_gnss->Name() : IdentifierFromSensorMountPoint(m_currentMountPoint);
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  delete m_gnss;
  m_gnss = nullptr;
  CGeoPoint origin(0.0, 0.0, 0.0);
  auto* gnss = new CGPSSimulator(
      name, document, m_positionEvent, origin, {}, SimulatorInPlaybackMode(),
      [this](CRedUruvoformation* t, CWnd* parent, UINT id) { return MakeGPSButton(t, parent, id); },
      [](CGPS* gps, CGPS* aux, CImplement* implement, CWnd* parent, UINT id) -> CSensorAdjustDlg* {
        return new CNoGPSElevationAdjustDlg(gps, aux, implement, parent, id);
      },
      *m_simulatorSeams);
  // From here m_gnss owns the simulator, and ReleaseParts deletes it like the real receiver.
  m_gnss = gnss;
  m_primarySensor = gnss;
  m_positionSensors.push_back(gnss);
  SetupSlopeSensor(m_sensorInput, false);
  gnss->OpenComms(true);
  return true;
}
