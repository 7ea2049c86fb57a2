// The grader model: construction from the machine file, its reading, its answers, the
// sensor-button combinations, the simulator's blade keys and joystick buttons, the per-position
// steps and what it adds to the position log and the site record.
#include "rigvane/graders/MotorGrader.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/GraderBlade.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/implement/RotationSensor.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/vendrak/GPS.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/AsBuiltUpdateParameters.h"
#include "platform/audio/MmSystem.h"
#include "platform/mfc/Afx.h"
#include "rigvane/graders/GraderDiagnosticsDlg.h"
#include "rigvane/machine/MachineLogOutput.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/GeoSurfaceIterator.h"
#include "vesk/data/VeskMachinePosition.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace motor_grader {
namespace {

constexpr const wchar_t* kVendrak = L"Vendrak";
constexpr const wchar_t* kDostrelSLR4 = L"Dostrel-SLR4";
constexpr const wchar_t* kHublenSLR4 = L"Hublen-SLR4";
constexpr const wchar_t* kNone = L"None";
constexpr const wchar_t* kOrvanSquared = L"Orvan Squared";

// The hub's GNSS position sensor a grader on the hub uses.
constexpr std::uint8_t kHubGPSSensorUid = 205;

// Motion limits of the position sensor and the path: horizontal and vertical speed (m/s), the
// expected update period (ms), the sensor's regression count and tolerance (m), the path's
// regression count and tolerance (m).
constexpr double kMaxHorizontalSpeed = 15.0;
constexpr double kMaxVerticalSpeed = 3.0;
constexpr DWORD kUpdateMs = 100;
constexpr int kSensorRegression = 20;
constexpr double kSensorTolerance = 0.015;
constexpr int kPathRegressionCount = 6;
constexpr double kPathTolerance = 0.6;

// The receiver's dozer-system numbers: the blade system, and the same with the squared sensors.
constexpr int kGraderSystem = 4;
constexpr int kGraderSquaredSystem = 5;

// The sensor-button combinations the sensor's side chooses between, and the two the grader adds.
constexpr unsigned kComboElevationCrossSlope3D = 13005; // "Elevation : Cross Slope (3D)"
constexpr unsigned kComboCrossSlopeElevation3D = 13006; // "Cross Slope : Elevation (3D)"
constexpr unsigned kComboElevation3DElevation2D = 13018;
constexpr unsigned kComboElevation2DElevation3D = 13019;
constexpr unsigned kComboElevation2DSlope3D = 13020;
constexpr unsigned kComboSlope3DElevation2D = 13021;

// The blade keys' step and limits, in degrees; a bound compares with this much slack (radians)
// so that a rotation reached by whole steps meets it.
constexpr double kKeyStepDegrees = 5.0;
constexpr double kBoundSlack = 1e-9;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

bool ControlBoxPositionInput(const CString& input) { return input == kDostrelSLR4 || input == kHublenSLR4; }

SensorButtonID Button(const wchar_t* identifier, SensorMountPoint mount, bool enabled, bool is3D, bool second)
{
  SensorButtonID id;
  id.identifier = identifier;
  id.mountPoint = mount;
  id.enabled = enabled;
  id.is3D = is3D;
  id.secondButton = second;
  return id;
}

// The blade rotation a key gives from `rotation` (radians, [0, 2 pi)): 'O'/F12 turn by -5 degrees
// unless the rotation is at or beyond -80 degrees or lies in [90, 280] degrees; F11 by +5 unless it
// lies in [80, 270]. Nothing for another key or at a limit.
std::optional<double> KeyRotation(unsigned char key, double rotation)
{
  const double deg = rotation * 180.0 / std::numbers::pi;
  const double slack = kBoundSlack * 180.0 / std::numbers::pi;
  if (key == CMotorGrader::kKeyTurnLeft || key == CMotorGrader::kKeyTurnLeftF12) {
    if (deg <= -80.0 + slack || (deg >= 90.0 - slack && deg <= 280.0 + slack))
      return std::nullopt;
    return geo_normalised_bearing(rotation - Radians(kKeyStepDegrees));
  }
  if (key == CMotorGrader::kKeyTurnRight) {
    if (deg >= 80.0 - slack && deg <= 270.0 + slack)
      return std::nullopt;
    return geo_normalised_bearing(rotation + Radians(kKeyStepDegrees));
  }
  return std::nullopt;
}

} // namespace
} // namespace motor_grader

using namespace motor_grader;

// ---- Construction ----

CMotorGrader::CMotorGrader(const CString& name, CXMLMachineFile& file)
    : CMachine(name, file), m_rotationSensor(std::make_unique<CRotationSensor>()),
      m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  try {
    m_positionSensor = CreateGraderPositionSensor(file);
    if (m_positionSensor) {
      m_positionSensor->SetMountPosition(SensorMountPointIsRight(m_currentMountPoint) ? SMP_IMPLEMENT_RIGHT
                                                                                        : SMP_IMPLEMENT_LEFT);
      m_positionSensors.push_back(m_positionSensor);
      m_primarySensor = m_positionSensor;
      m_positionSensor->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kSensorRegression,
                                            kSensorTolerance);
      m_positionSensor->UpdateDisplayAuto(m_controlInterfaceName != kNone);
    }

    m_wheels = new CWheels(file);
    m_wheels->SetSoftWandEnabled(false);
    m_propulsion = m_wheels;
    m_blade = new CGraderBlade(kBladeName, file);
    m_blade->SetRotationSensor(m_rotationSensor.get());
    m_implement = m_blade;
    m_blade->SetWidth(kDefaultBladeWidth);

    m_twinBaselineAngle = 0.0;
    m_path.SetMaxExpectedVelocities(kMaxHorizontalSpeed, kMaxVerticalSpeed);
    m_path.SetExpectedUpdateRate(kUpdateMs);
    m_path.SetMaxRegressionCount(kPathRegressionCount);
    m_path.SetMinPosTolerance(kPathTolerance);
  } catch (...) {
    // No destructor runs for a constructor that failed: what it made goes here.
    ReleaseGraderParts();
    throw;
  }
}

CMotorGrader::CMotorGrader()
    : m_rotationSensor(std::make_unique<CRotationSensor>()), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  // The base's placeholders stay in place of the propulsion and the slope sensors: the base's
  // steps reach them through their pointers.
}

CPositionSensor* CMotorGrader::CreateGraderPositionSensor(CXMLMachineFile& file)
{
  const CString name = IdentifierFromSensorMountPoint(m_currentMountPoint);
  const CString& type = m_controlSystemName;
  if (type == CpzGPS::StaticIdentifier())
    return new CpzGPS(name, file, m_positionEvent);
  if (type == CTotalStation::StaticIdentifier()) {
    // The control box brings the total station on these inputs: no sensor of the grader's own.
    if (ControlBoxPositionInput(m_positionInput))
      return nullptr;
    return new CKorvelmMC(name, file, m_positionEvent);
  }
  if (m_positionInput == kVendrak)
    return new vendrak::CGPS(name, file, m_positionEvent, kHubGPSSensorUid);
  if (m_positionInput == kDostrelSLR4)
    return nullptr;
  return new CGPS(name, file, m_positionEvent);
}

void CMotorGrader::ReleaseGraderParts()
{
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_propulsion = m_noPropulsion;
  m_implement = m_noImplement;
  delete m_positionSensor;
  m_positionSensor = nullptr;
  delete m_wheels;
  m_wheels = nullptr;
  if (m_blade)
    m_blade->SetRotationSensor(nullptr);
  delete m_blade;
  m_blade = nullptr;
}

CMotorGrader::~CMotorGrader()
{
  // The playback, the workers and the event thread reach the sensor, the blade and the wheels:
  // they stop before those go; so does the diagnostics page that reads them.
  m_diagnosticsPage.reset();
  EndSimulatorPlayback();
  StopAvoidanceThread();
  StopDesignTransitionThread();
  ShutDownEventThread(false);
  ReleaseGraderParts();
}

void CMotorGrader::SetSimulatorSeams(const GPSSimulatorSeams& seams) { *m_simulatorSeams = seams; }

// ---- Persistence ----

void CMotorGrader::UpdateParametersFromXML(CXMLMachineFile& file)
{
  CMachine::UpdateParametersFromXML(file);
  if (!m_isVirtual && (m_positionInput == kVendrak || m_sensorInput == kVendrak))
    vendrak::CSensorFactory::Instance().Enable2DMode(false, true);
  CGPS* gps = dynamic_cast<CGPS*>(m_positionSensor);
  // A plain receiver only: the hub's and the laser-augmented receivers keep their own system.
  if (gps && gps->Identifier() == CGPS::StaticIdentifier() && !dynamic_cast<vendrak::CGPS*>(gps) &&
      gps->CommsConnected()) {
    const bool squared = m_sensorInput == kOrvanSquared;
    gps->SetDozerSystem(squared ? kGraderSquaredSystem : kGraderSystem);
    gps->SetRazorivMode(squared);
  }
  CreateDrawingPolys();
}

void CMotorGrader::SetDefaultAsBuiltUpdateParameters(AsBuiltUpdateParameters& parameters)
{
  parameters.AddConfiguration(AsBuiltUpdateParameters::Configuration());
  AsBuiltUpdateParameters::Configuration cut(L"Earthworks (cut)");
  cut.elevation = AsBuiltUpdateParameters::ElevationLower;
  parameters.AddConfiguration(cut);
  AsBuiltUpdateParameters::Configuration fill(L"Earthworks (fill)");
  fill.elevation = AsBuiltUpdateParameters::ElevationHigher;
  parameters.AddConfiguration(fill);
}

// ---- Answers and hooks ----

void CMotorGrader::SetupSlopeSensor(const CString&) {}

bool CMotorGrader::InterfaceIsVerevedod()
{
  const CString& type = ControlType();
  return type == L"Cat CAN" || type == L"HBM" || type == L"Plus1" || type == L"Farnook CAT";
}

bool CMotorGrader::ElevationInterfaceIsVerevedod()
{
  const CString& type = ControlType();
  return type == L"Cat CAN" || type == L"HBM" || type == L"Farnook CAT";
}

bool CMotorGrader::SensorLeftAndRightMountOK(const CString& sensor) { return sensor == CGPS::StaticIdentifier(); }
CMachineOptionsDlg* CMotorGrader::GetOptionsPage(const CString&, SensorMountPoint) { return nullptr; }
UINT CMotorGrader::GetSurveyMenuFlags() { return CMachine::GetSurveyMenuFlags() | kSurveyMenuFlag; }
void CMotorGrader::EndSlopeAdjustDlg() { CMachine::EndSlopeAdjustDlg(); }

void CMotorGrader::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent)
{
  // The page made last goes first: the diagnostics dialog asks again each time it opens.
  m_diagnosticsPage.reset();
  m_diagnosticsPage = std::make_unique<CGraderDiagnosticsDlg>(this, m_blade, m_positionSensor, parent);
  // A page up while the simulator starts reads the simulated receiver, not the deleted one.
  m_diagnosticsPage->FollowSensor([this] { return m_positionSensor; });
  pages.push_back(m_diagnosticsPage.get());
  CMachine::GetDiagnosticPages(pages, parent);
}

void CMotorGrader::EndDiagnostics() { CMachine::EndDiagnostics(); }

// ---- Sensor buttons ----

void CMotorGrader::PopulateSensorButtonList()
{
  CMachine::PopulateSensorButtonList();
  if (!m_sensorButtonList)
    return;
  const bool right = m_positionSensor && m_positionSensor->MountPosition() == SMP_IMPLEMENT_RIGHT;
  const unsigned defaultCombination = right ? kComboCrossSlopeElevation3D : kComboElevationCrossSlope3D;
  if (right) {
    m_sensorButtonList->RemoveButtonCombination(kComboElevationCrossSlope3D);
    m_sensorButtonList->RemoveButtonCombination(kComboElevation3DElevation2D);
  } else {
    m_sensorButtonList->RemoveButtonCombination(kComboCrossSlopeElevation3D);
    m_sensorButtonList->RemoveButtonCombination(kComboElevation2DElevation3D);
  }
  m_defaultCombination = defaultCombination;
  m_sensorButtonList->SetDefaultCombination(defaultCombination);

  const SensorButtonID slope = Button(L"ImplementCrossSlope", SMP_IMPLEMENT_MIDDLE, true, true, false);
  std::vector<SensorButtonID> leftElevation{Button(L"2DSensor", SMP_IMPLEMENT_LEFT, true, false, false), slope};
  m_sensorButtonList->AddButtonCombination(kComboElevation2DSlope3D, leftElevation);
  std::vector<SensorButtonID> rightElevation{slope, Button(L"2DSensor", SMP_IMPLEMENT_RIGHT, true, false, false)};
  m_sensorButtonList->AddButtonCombination(kComboSlope3DElevation2D, rightElevation);
}

void CMotorGrader::ComboIDChange(unsigned combination)
{
  CMachine::ComboIDChange(combination);
  SetupSlopeSensor(m_sensorInput);
}

// ---- Simulator keys ----

bool CMotorGrader::TurnBladeByKey(unsigned char key)
{
  double rotation = 0.0;
  m_rotationSensor->GetRotation(rotation);
  const std::optional<double> turned = KeyRotation(key, rotation);
  if (!turned)
    return true;
  m_rotationSensor->NewRotation(*turned);
  return false;
}

bool CMotorGrader::KeyPressed(unsigned char key)
{
  const bool bladeKey = key == kKeyTurnLeft || key == kKeyTurnLeftF12 || key == kKeyTurnRight;
  if (bladeKey && SimulatorActive() && TurnBladeByKey(key))
    return true; // at a limit: taken, the base does not see it
  return CMachine::KeyPressed(key);
}

void CMotorGrader::Joy1Moved(JOYINFO& info)
{
  CMachine::Joy1Moved(info);
  if (info.wButtons & kJoystickButton4)
    KeyPressed(kKeyTurnLeft);
  else if (info.wButtons & kJoystickButton5)
    KeyPressed(kKeyTurnRight);
}

// ---- Per-position steps ----

bool CMotorGrader::CalcControlData()
{
  if (!m_blade || !m_positionSensor)
    return false;
  CGeoSurfaceIterator* surface = &m_positionSensor->ElevationIterator();
  if (In2DMode())
    return m_blade->CalcControlData(surface);
  if (!m_blade->CalcControlData(surface))
    return false;
  if (m_primarySensor->PositionDataValid(true))
    m_blade->SendControlData();
  return true;
}

void CMotorGrader::CalcSteering(CGeoPoint& point)
{
  CMachine::CalcSteering(point);
  const double distance = m_bodyCrossTrack;
  if (distance == GEO_UNSET)
    return;
  m_propulsion->ChangeXTrackRadii(distance, 0.0, distance, 0.0);
  if (m_primarySensor->PositionDataValid(true))
    m_propulsion->SendControlData();
}

void CMotorGrader::UpdateBodyTrans(CGeoPoint& position)
{
  if (!m_blade) {
    CMachine::UpdateBodyTrans(position);
    return;
  }
  CGeoPoint mid;
  m_blade->MidEdge(mid, true);
  double heading = GEO_UNSET;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    heading = m_heading;
  }
  if (SimulatorActive() && heading != GEO_UNSET) {
    CGeoPoint hit;
    double along = GEO_UNSET, across = GEO_UNSET;
    m_primarySensor->ElevationIterator().Intersection(mid, heading, hit, along, across);
    if (along != GEO_UNSET) {
      m_bodyMainSlopeSensor->SetDynamicSimulatedSlope(along);
      double slope = 0.0;
      if (!m_bodyMainSlopeSensor->GetSlope(slope) || !m_bodyMainSlopeSensor->SlopeValid() ||
          !m_bodyMainSlopeSensor->InUse())
        m_mainSlope = along;
    }
  }
  m_bodyTrans.Set(m_origin, -m_mainSlope, m_crossSlope, heading == GEO_UNSET ? 0.0 : heading, mid.Easting(),
                  mid.Northing(), mid.Elevation(), 1.0, 0.0, 0.0);
}

void CMotorGrader::UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                                  double mainSlope)
{
  CMachine::UpdatePosition(position, heading, implementRotation, crossSlope, mainSlope);
  geo_nee pivot = m_origin;
  double rotation = 0.0;
  if (m_blade && m_blade->GetRotation(rotation) && rotation != GEO_UNSET) {
    // The pivot moves by sin(rotation) times half the blade width on both plan axes.
    const double s = std::sin(rotation) * m_blade->Width() / 2.0;
    pivot.north += s;
    pivot.east += s;
  }
  m_bodyTrans.Set(pivot, -mainSlope, crossSlope, heading, position.Easting(), position.Northing(),
                  position.Elevation(), 1.0, 0.0, 0.0);
}

void CMotorGrader::UpdateArmAngles(double a1, double, double, double, double)
{
  if (m_blade)
    m_blade->SetHeading(a1);
}

// ---- Logging and site data ----

void CMotorGrader::OnDoMachineLogging(mblog_Position* record)
{
  if (!record)
    return;
  double rotation = 0.0;
  m_rotationSensor->GetRotation(rotation);
  record->componentAngles[0] = rotation;
}

void CMotorGrader::OnSimulatorPlaybackUpdate()
{
  m_rotationSensor->NewRotation(geo_normalised_bearing(PlaybackRecord().componentAngles[0]));
  CMachine::OnSimulatorPlaybackUpdate();
}

void CMotorGrader::UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record)
{
  CMachine::UpdateVeskMachineData(record);
  // The blade's reading whether or not a controller vouches for it; the no-value marker is 0.
  double rotation = 0.0;
  if (m_blade)
    m_blade->GetRotation(rotation);
  if (rotation == GEO_UNSET || !std::isfinite(rotation))
    rotation = 0.0;
  // The first machine-specific angle, after the heading; the slopes before it stay the base's.
  record.machineValues[kSiteBladeRotation] = static_cast<float>(rotation);
}
